// The runs of a window driven headless: what stays usable while a run pumps, what comes back
// however it ends, and a cancel reaching a step inside a longer run.
#include "platform/ui/run_host.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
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

} // namespace
