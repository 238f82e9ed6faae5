// Drawing work off the GUI thread: the form keeps painting and running its timers but takes no
// input while the work runs, shows its progress, gets its controls back and receives the work's
// error with its own type.
#include "scenarios/cad/drawing_views.h"

#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/ui/busy_guard.h"
#include "platform/ui/handler_boundary.h"
#include "platform/ui/run_host.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

TEST(RunOffGuiThread, TheFormStaysAliveButTakesNoInputWhileTheWorkRuns) {
    QWidget form;
    auto* button = new QPushButton(QStringLiteral("Load"), &form);
    auto* bar = new QStatusBar(&form);
    form.show();
    QApplication::processEvents();

    // A timer of the GUI thread watches the form while the worker waits for it: the worker only
    // finishes in time when the waiting GUI thread keeps its events going.
    std::atomic<bool> seen{false};
    bool busy = false, buttonOff = false, barOn = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (bar->currentMessage() != QLatin1String("Reading site.dxf: 50 %"))
            return;
        busy = plat::ui::BusyGuard::busy(&form);
        buttonOff = !button->isEnabled();
        barOn = bar->isEnabled();
        seen = true;
    });
    watch.start(5);
    int polls = 0;
    bool pollsOnGuiThread = true;
    kelb::runOffGuiThread(
        &form, bar, QStringLiteral("Reading site.dxf"),
        [&](plat::Feedback& feedback) {
            feedback.setProgress(50);
            for (int i = 0; i < 1000 && !seen; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [&] {
            ++polls;
            pollsOnGuiThread = pollsOnGuiThread && QThread::currentThread() == form.thread();
        });
    watch.stop();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(buttonOff);
    EXPECT_TRUE(barOn);
    EXPECT_GE(polls, 2);
    EXPECT_TRUE(pollsOnGuiThread);
    // Afterwards the form is its own again.
    EXPECT_FALSE(plat::ui::BusyGuard::busy(&form));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(bar->currentMessage().isEmpty());
}

TEST(RunOffGuiThread, TheWorksErrorArrivesWithItsOwnType) {
    QWidget form;
    auto* button = new QPushButton(&form);
    try {
        kelb::runOffGuiThread(&form, nullptr, QStringLiteral("Reading"), [](plat::Feedback&) {
            throw plat::FormatError(QStringLiteral("site.dxf"), 12,
                                    QStringLiteral("a group code is missing"));
        });
        ADD_FAILURE() << "nothing was thrown";
    } catch (const plat::FormatError& e) {
        EXPECT_EQ(e.line(), 12);
    }
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(plat::ui::BusyGuard::busy(&form));
}

// The window's Cancel (RunHost::cancel(), as its Cancel button or the end of the session calls it)
// reaches the work on the worker thread, which stops at its next check.
TEST(RunOffGuiThread, TheWindowsCancelReachesTheWork) {
    QWidget form;
    new QPushButton(QStringLiteral("Load"), &form);
    bool askedToStop = false;
    bool cancelSent = false;
    QElapsedTimer clock;
    clock.start();
    kelb::runOffGuiThread(
        &form, nullptr, QStringLiteral("Reading"),
        [&](plat::Feedback& feedback) {
            while (!feedback.isCanceled() && clock.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            askedToStop = feedback.isCanceled();
        },
        [&] {
            if (!cancelSent) {
                cancelSent = true;
                plat::ui::RunHost::of(&form).cancel();
            }
        });
    EXPECT_TRUE(askedToStop);
    EXPECT_LT(clock.elapsed(), 5000);
}

// Whatever the work throws comes back to the window's thread and is shown by the handler boundary
// the command runs in; nothing ends the program, and the window is its own again.
TEST(RunOffGuiThread, EveryErrorOfTheWorkIsShownOnTheWindowsThread) {
    struct Odd {};
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString shown;
    };
    const Case cases[] = {
        {"no standard exception", [] { throw Odd{}; }, QStringLiteral("Error: Unknown error")},
        {"a number", [] { throw 42; }, QStringLiteral("Error: Unknown error")},
        {"standard", [] { throw std::runtime_error("disk full"); }, QStringLiteral("Error: disk full")},
        {"program's own",
         [] { throw plat::FormatError(QStringLiteral("site.dxf"), 3, QStringLiteral("no section")); },
         QStringLiteral("Error: ") +
             plat::FormatError(QStringLiteral("site.dxf"), 3, QStringLiteral("no section")).message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        auto* button = new QPushButton(&form);
        kelb::test::ScriptedDialogs dialogs;
        std::atomic<bool> onWorker{false};
        const std::thread::id gui = std::this_thread::get_id();
        const bool completed = plat::ui::runGuarded(dialogs, {}, [&] {
            kelb::runOffGuiThread(&form, nullptr, QStringLiteral("Reading"), [&](plat::Feedback&) {
                onWorker = std::this_thread::get_id() != gui;
                c.fail();
            });
        });
        EXPECT_FALSE(completed);
        EXPECT_TRUE(onWorker);
        EXPECT_EQ(dialogs.texts(), QStringList{c.shown});
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(plat::ui::BusyGuard::busy(&form));
    }
}

// A failure on the window's thread while the work runs (the form's poll) asks the work to stop, so
// the error is shown without waiting for the work to finish on its own.
TEST(RunOffGuiThread, AFailureOnTheWindowsThreadStopsTheWork) {
    QWidget form;
    QElapsedTimer clock;
    clock.start();
    bool workStopped = false;
    EXPECT_THROW(kelb::runOffGuiThread(
                     &form, nullptr, QStringLiteral("Reading"),
                     [&](plat::Feedback& feedback) {
                         while (!feedback.isCanceled() && clock.elapsed() < 10000)
                             std::this_thread::sleep_for(std::chrono::milliseconds(2));
                         workStopped = feedback.isCanceled();
                     },
                     [] { throw std::runtime_error("the view failed"); }),
                 std::runtime_error);
    EXPECT_TRUE(workStopped);
    EXPECT_LT(clock.elapsed(), 5000);
}

} // namespace
