// The runs of a window driven headless: what stays usable while a run pumps, what comes back
// however it ends, and a cancel reaching a step inside a longer run.
#include "platform/ui/run_host.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/ui/busy_guard.h"

namespace {

struct Window {
    QWidget window;
    QPushButton* start = new QPushButton("Start", &window);
    QPushButton* cancel = new QPushButton("Cancel", &window);
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
    QProgressBar* bar = new QProgressBar(&window);
    QLabel* label = new QLabel(&window);
    plat::ui::RunHost& runs = plat::ui::RunHost::of(start);
};

TEST(RunHost, WhileARunPumpsOnlyItsViewAndKeptControlsAreUsableAndAllComesBackAfterAnError) {
    Window w;
    bool ran = false;
    EXPECT_THROW(w.runs.run({w.memo, w.bar, w.label, {w.cancel}},
                            [&](plat::ui::GuiFeedback& feedback) {
                                ran = true;
                                EXPECT_TRUE(w.runs.running());
                                EXPECT_EQ(w.runs.feedback(), &feedback);
                                EXPECT_TRUE(plat::ui::BusyGuard::busy(&w.window));
                                EXPECT_FALSE(w.start->isEnabled());
                                for (QWidget* kept :
                                     {static_cast<QWidget*>(w.cancel), static_cast<QWidget*>(w.memo),
                                      static_cast<QWidget*>(w.bar), static_cast<QWidget*>(w.label)})
                                    EXPECT_TRUE(kept->isEnabled());
                                feedback.setProgressText("Reading");
                                feedback.setProgress(50);
                                feedback.batchMemoLines(10);
                                feedback.pushInfo("first line");
                                throw std::runtime_error("failed");
                            }),
                 std::runtime_error);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(w.runs.running());
    EXPECT_EQ(w.runs.feedback(), nullptr);
    EXPECT_FALSE(plat::ui::BusyGuard::busy(&w.window));
    EXPECT_TRUE(w.start->isEnabled());
    // The held line reached the memo before the window came back.
    EXPECT_EQ(w.memo->toPlainText(), "first line");
    EXPECT_EQ(w.label->text(), "Reading");
    EXPECT_EQ(w.bar->value(), 50);
}

TEST(RunHost, AStepThatProcessesNoEventsLeavesTheWindowAsItIs) {
    Window w;
    w.runs.run({.memo = w.memo, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump},
               [&](plat::ui::GuiFeedback& feedback) {
                   EXPECT_TRUE(w.runs.running());
                   EXPECT_FALSE(plat::ui::BusyGuard::busy(&w.window));
                   EXPECT_TRUE(w.start->isEnabled());
                   feedback.pushInfo("a line");
               });
    EXPECT_EQ(w.memo->toPlainText(), "a line");
}

TEST(RunHost, AStepInsideALongerRunIsTheFeedbackOfTheWindowAndACancelStopsBoth) {
    Window w;
    w.runs.run({.memo = w.memo, .keepEnabled = {w.cancel}}, [&](plat::ui::GuiFeedback& outer) {
        w.runs.run({.label = w.label}, [&](plat::ui::GuiFeedback& inner) {
            EXPECT_EQ(w.runs.feedback(), &inner);
            w.runs.cancel();
            EXPECT_TRUE(inner.isCanceled());
        });
        EXPECT_EQ(w.runs.feedback(), &outer);
        EXPECT_TRUE(outer.isCanceled());
        EXPECT_TRUE(w.cancel->isEnabled());
    });
    EXPECT_FALSE(w.runs.running());
    w.runs.cancel(); // no run: nothing to cancel
    EXPECT_EQ(&plat::ui::RunHost::of(&w.window), &w.runs);
}

// A longer run keeps its Cancel, and a step inside it keeps the step's own Cancel, which the outer
// run had taken out of use: a click on the step's Cancel, as a user makes it, stops the step.
TEST(RunHost, TheInnermostRunsCancelWorksWhenTheOuterRunHadDisabledIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outerCancel = new QPushButton("Cancel", &window);
    auto* step = new QGroupBox("Step", &window);
    auto* stepLayout = new QVBoxLayout(step);
    auto* stepCancel = new QPushButton("Cancel step", step);
    auto* stepStart = new QPushButton("Start step", step);
    stepLayout->addWidget(stepCancel);
    stepLayout->addWidget(stepStart);
    layout->addWidget(outerCancel);
    layout->addWidget(step);
    plat::ui::RunHost& runs = plat::ui::RunHost::of(&window);
    QObject::connect(outerCancel, &QPushButton::clicked, &runs, &plat::ui::RunHost::cancel);
    QObject::connect(stepCancel, &QPushButton::clicked, &runs, &plat::ui::RunHost::cancel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    bool stepCancelUsable = false;
    bool stepCanceled = false;
    runs.run({.keepEnabled = {outerCancel}, .pumpIntervalMs = 0}, [&](plat::ui::GuiFeedback& outer) {
        EXPECT_FALSE(stepCancel->isEnabled());
        runs.run({.keepEnabled = {stepCancel}, .pumpIntervalMs = 0}, [&](plat::ui::GuiFeedback& inner) {
            stepCancelUsable = stepCancel->isEnabled();
            EXPECT_FALSE(stepStart->isEnabled());
            QTimer::singleShot(0, stepCancel, [&] { QTest::mouseClick(stepCancel, Qt::LeftButton); });
            for (int i = 0; i < 400 && !inner.isCanceled(); ++i) {
                QThread::msleep(5);
                inner.keepAlive();
            }
            stepCanceled = inner.isCanceled();
        });
        // Back in the longer run: its own Cancel is usable, the step's is not.
        EXPECT_TRUE(outerCancel->isEnabled());
        EXPECT_FALSE(stepCancel->isEnabled());
        EXPECT_TRUE(outer.isCanceled());
    });
    EXPECT_TRUE(stepCancelUsable);
    EXPECT_TRUE(stepCanceled);
    EXPECT_TRUE(stepCancel->isEnabled());
    EXPECT_TRUE(stepStart->isEnabled());
}

// The end of the session cancels the runs of every window, each at its innermost step.
TEST(RunHost, CancelEverywhereReachesTheRunsOfEveryWindow) {
    QWidget first, second, idle;
    first.show();
    second.show();
    idle.show();
    plat::ui::RunHost& firstRuns = plat::ui::RunHost::of(&first);
    plat::ui::RunHost& secondRuns = plat::ui::RunHost::of(&second);
    bool firstCanceled = false, secondCanceled = false;
    firstRuns.run({}, [&](plat::ui::GuiFeedback& outer) {
        secondRuns.run({}, [&](plat::ui::GuiFeedback& inner) {
            plat::ui::RunHost::cancelEverywhere();
            secondCanceled = inner.isCanceled();
        });
        firstCanceled = outer.isCanceled();
    });
    EXPECT_TRUE(firstCanceled);
    EXPECT_TRUE(secondCanceled);
    plat::ui::RunHost::cancelEverywhere(); // nothing under way: nothing happens
}

} // namespace
