// Tests of the feedback adapter that shows a run on its form.
#include "platform/ui/gui_feedback.h"
#include "tests/support/scripted_dialogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

TEST(GuiFeedback, FillsMemoBarAndLabel) {
    QPlainTextEdit memo;
    QProgressBar bar;
    QLabel label;
    plat::ui::GuiFeedback feedback(&memo, &bar, &label);
    QStringList sunk;
    feedback.setLineSink([&](const QString& line) { sunk << line; });
    feedback.pushInfo("Calculating point 1");
    feedback.reportError("Point 2 has no elevation");
    feedback.setProgress(42.4);
    feedback.setProgressText("Grid 1");
    EXPECT_EQ(memo.toPlainText(), "Calculating point 1\nPoint 2 has no elevation");
    EXPECT_EQ(sunk, QStringList({"Calculating point 1", "Point 2 has no elevation"}));
    EXPECT_EQ(bar.value(), 42);
    EXPECT_EQ(label.text(), "Grid 1");
}

TEST(GuiFeedback, PumpsEventsOncePerIntervalWhateverTheNumberOfCalls) {
    plat::ui::GuiFeedback feedback(nullptr, nullptr, nullptr, 30);
    qint64 now = 1000;
    feedback.setClock([&] { return now; });
    int timersFired = 0;
    QObject timers; // the timers still waiting at the end go with it, not into the next test
    // Ten calls a millisecond over 100 ms: a pump at 30, 60 and 90 ms, no more.
    for (int ms = 0; ms < 100; ++ms, ++now) {
        QTimer::singleShot(0, &timers, [&] { ++timersFired; });
        for (int i = 0; i < 10; ++i)
            feedback.pushInfo("line");
    }
    EXPECT_EQ(feedback.pumpCount(), 3);
    EXPECT_EQ(timersFired, 91); // the events posted up to the last pump, at 90 ms, have run
    // Every kind of report keeps the window alive, not only lines.
    now += 30;
    feedback.setProgress(50);
    now += 30;
    feedback.setProgressText("Grid 2");
    now += 30;
    feedback.reportError("Point 7 has no elevation");
    EXPECT_EQ(feedback.pumpCount(), 6);
    // Nothing is pumped before the interval has passed since the last pump.
    now += 29;
    feedback.pump();
    EXPECT_EQ(feedback.pumpCount(), 6);
    now += 1;
    feedback.pump();
    EXPECT_EQ(feedback.pumpCount(), 7);
}

TEST(GuiFeedback, BatchedLinesReachTheMemoAtEachPumpAndTheSinkAtOnce) {
    QPlainTextEdit memo;
    plat::ui::GuiFeedback feedback(&memo, nullptr, nullptr, 30);
    qint64 now = 1000;
    feedback.setClock([&] { return now; });
    QStringList sunk;
    feedback.setLineSink([&](const QString& line) { sunk << line; });
    feedback.batchMemoLines(4);
    feedback.pushInfo("line 1");
    feedback.pushInfo("line 2");
    EXPECT_EQ(memo.toPlainText(), "");
    // When events are processed the window shows every line so far.
    QString shownAtPump;
    QTimer::singleShot(0, [&] { shownAtPump = memo.toPlainText(); });
    now += 30;
    feedback.pushInfo("line 3");
    EXPECT_EQ(feedback.pumpCount(), 1);
    EXPECT_EQ(shownAtPump, "line 1\nline 2\nline 3");
    for (int i = 4; i <= 6; ++i)
        feedback.pushInfo(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(memo.toPlainText(), "line 1\nline 2\nline 3");
    // An error comes after the lines before it; the memo keeps its newest four lines.
    feedback.reportError("an error after line 6");
    EXPECT_EQ(memo.toPlainText(), "line 4\nline 5\nline 6\nan error after line 6");
    for (int i = 7; i <= 20; ++i)
        feedback.pushInfo(QStringLiteral("line %1").arg(i));
    feedback.flushLines();
    EXPECT_EQ(memo.toPlainText(), "line 17\nline 18\nline 19\nline 20");
    // The sink has had every line, each as it came.
    EXPECT_EQ(sunk.size(), 21);
    EXPECT_EQ(sunk.mid(5, 2), QStringList({"line 6", "an error after line 6"}));
    EXPECT_EQ(sunk.last(), "line 20");
}

TEST(GuiFeedback, SurvivesItsWidgetsGoingAway) {
    auto* memo = new QPlainTextEdit;
    plat::ui::GuiFeedback feedback(memo);
    delete memo;
    feedback.pushInfo("after the form closed");
    SUCCEED();
}

TEST(GuiFeedback, DebugLinesAreAskedForOnlyWhereTheFormShowsThem) {
    QPlainTextEdit memo;
    QStringList logged;
    {
        plat::ui::GuiFeedback feedback(&memo);
        // Until the form asks, a routine builds no debug lines and those it sends are dropped.
        EXPECT_FALSE(feedback.wantsDebug());
        feedback.pushDebug("dropped");
        feedback.setDebugSink([&](const QString& line) { logged << line; });
        EXPECT_TRUE(feedback.wantsDebug());
        feedback.pushInfo("line 1");
        feedback.pushDebug("statement 1");
        EXPECT_EQ(memo.toPlainText(), "line 1");
        EXPECT_EQ(logged, QStringList{"statement 1"});
    }
    memo.clear();
    // Shown in the memo, they keep their place among the lines, batched or not; a step of a run
    // asks for them as its run does.
    plat::ui::GuiFeedback feedback(&memo);
    feedback.showDebugLines();
    plat::StepFeedback step(&feedback, 0, 50);
    EXPECT_TRUE(step.wantsDebug());
    step.pushInfo("line 1");
    step.pushDebug("entity 1");
    feedback.batchMemoLines(10);
    feedback.pushInfo("line 2");
    step.pushDebug("entity 2");
    feedback.flushLines();
    EXPECT_EQ(memo.toPlainText(), "line 1\nentity 1\nline 2\nentity 2");
    EXPECT_EQ(logged, QStringList{"statement 1"});
}

TEST(GuiFeedback, LogLinesReachTheProgramLogAloneAlsoFromAStep) {
    QPlainTextEdit memo;
    plat::ui::GuiFeedback feedback(&memo);
    QStringList sunk;
    feedback.setLineSink([&](const QString& line) { sunk << line; });
    // Without a log sink they are dropped: neither the memo nor the line sink shows them.
    feedback.pushLog("dropped");
    QStringList logged;
    feedback.setLogSink([&](const QString& line) { logged << line; });
    plat::StepFeedback step(&feedback, 0, 50);
    feedback.pushInfo("line 1");
    feedback.pushLog("statement 1");
    step.pushLog("statement 2");
    EXPECT_EQ(memo.toPlainText(), "line 1");
    EXPECT_EQ(sunk, QStringList{"line 1"});
    EXPECT_EQ(logged, QStringList({"statement 1", "statement 2"}));
}

TEST(GuiFeedback, QuestionsGoToTheWindowsDialogsAfterTheLinesBeforeThem) {
    QPlainTextEdit memo;
    plat::ui::GuiFeedback feedback(&memo, nullptr, nullptr, 1000000);
    feedback.batchMemoLines(100);
    plat::StepFeedback step(&feedback, 0, 50);
    // Nobody to ask yet: the routine's own answer for a run without a window.
    EXPECT_TRUE(step.askYesNo("Go on?", true));
    EXPECT_FALSE(feedback.askYesNo("Go on?", false));
    // The dialogs note what the memo shows while they ask.
    struct Dialogs : kelb::test::ScriptedDialogs {
        QPlainTextEdit* memo = nullptr;
        QStringList memoWhenAsked;
        plat::ui::DialogButton messageDialog(const QString& text, plat::ui::MessageType type,
                                             plat::ui::DialogButtons buttons, const QStringList& captions,
                                             const QString& title) override {
            memoWhenAsked << memo->toPlainText();
            return ScriptedDialogs::messageDialog(text, type, buttons, captions, title);
        }
    } dialogs;
    dialogs.memo = &memo;
    feedback.askThrough(&dialogs);
    feedback.pushInfo("Point E has no measurements.");
    dialogs.queueYes();
    EXPECT_TRUE(step.askYesNo("Continue with more points (if any)?", false));
    dialogs.queueNo();
    EXPECT_FALSE(feedback.askYesNo("Once more?", true));
    EXPECT_EQ(dialogs.texts(), QStringList({"Continue with more points (if any)?", "Once more?"}));
    EXPECT_EQ(dialogs.memoWhenAsked,
              QStringList({"Point E has no measurements.", "Point E has no measurements."}));
}

TEST(GuiFeedback, ARoutineThatWaitsKeepsTheWindowAliveAtTheSamePace) {
    plat::ui::GuiFeedback feedback(nullptr, nullptr, nullptr, 30);
    qint64 now = 1000;
    feedback.setClock([&] { return now; });
    plat::StepFeedback step(&feedback, 50, 100);
    int timersFired = 0;
    QObject timers; // the timers still waiting at the end go with it
    for (int ms = 0; ms < 100; ms += 5, now += 5) {
        QTimer::singleShot(0, &timers, [&] { ++timersFired; });
        step.keepAlive();
    }
    EXPECT_EQ(feedback.pumpCount(), 3);
    EXPECT_EQ(timersFired, 19); // posted up to the last pump, at 90 ms
}

TEST(GuiFeedback, AShortStepOnAnEnabledFormLeavesTheEventLoopAlone) {
    QPlainTextEdit memo;
    QLabel label;
    plat::ui::GuiFeedback feedback(&memo, nullptr, &label, plat::ui::GuiFeedback::kNoPump);
    qint64 now = 1000;
    feedback.setClock([&] { return now; });
    bool fired = false;
    QObject timers; // the timer still waits at the end and goes with it
    QTimer::singleShot(0, &timers, [&] { fired = true; });
    for (int i = 0; i < 10; ++i, now += 100) {
        feedback.pushInfo(QStringLiteral("line %1").arg(i));
        feedback.setProgressText("Imported Lines: 10");
        feedback.keepAlive();
    }
    EXPECT_EQ(feedback.pumpCount(), 0);
    EXPECT_FALSE(fired);
    EXPECT_EQ(memo.document()->blockCount(), 10);
    EXPECT_EQ(label.text(), "Imported Lines: 10");
}
