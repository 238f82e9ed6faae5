// Tests that a termination signal reaches the GUI thread as a call of the installed handler.
#include "platform/ui/termination_signals.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

TEST(TerminationSignals, SigtermRunsTheHandlerOnTheEventLoop) {
    int calls = 0;
    QEventLoop loop;
    plat::ui::onTerminationSignal([&] {
        ++calls;
        loop.quit();
    });
    std::raise(SIGTERM);
    EXPECT_EQ(calls, 0); // nothing runs inside the signal handler itself
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(calls, 1);
    plat::ui::onTerminationSignal({});
    std::raise(SIGHUP); // with an empty handler the signal is only drained
    QEventLoop drain;
    QTimer::singleShot(50, &drain, &QEventLoop::quit);
    drain.exec();
    EXPECT_EQ(calls, 1);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        std::signal(s, SIG_DFL);
}
