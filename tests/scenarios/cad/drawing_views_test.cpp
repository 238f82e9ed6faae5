// Drawing work off the GUI thread: the form keeps painting and running its timers but takes no
// input while the work runs, shows its progress, gets its controls back and receives the work's
// error with its own type.
#include "scenarios/cad/drawing_views.h"

#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/ui/busy_guard.h"

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

} // namespace
