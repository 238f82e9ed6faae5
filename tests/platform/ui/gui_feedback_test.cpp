// Tests of the feedback adapter that shows a run on its form.
#include "platform/ui/gui_feedback.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QThread>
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

TEST(GuiFeedback, PumpsEventsAtMostEveryInterval) {
    plat::ui::GuiFeedback feedback(nullptr, nullptr, nullptr, 30);
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    while (clock.elapsed() < 200) {
        feedback.pushInfo("line");
        ++calls;
    }
    EXPECT_GT(calls, 100);
    EXPECT_TRUE(timerFired); // the window was kept alive
    EXPECT_GE(feedback.pumpCount(), 3);
    EXPECT_LE(feedback.pumpCount(), 200 / 30 + 1);
}

TEST(GuiFeedback, SurvivesItsWidgetsGoingAway) {
    auto* memo = new QPlainTextEdit;
    plat::ui::GuiFeedback feedback(memo);
    delete memo;
    feedback.pushInfo("after the form closed");
    SUCCEED();
}
