// Tests that a termination signal reaches the GUI thread as a call of the installed handler.
#include "platform/ui/termination_signals.h"
#include "platform/ui/qt_dialog_service.h"

#include <QApplication>
#include <QWidget>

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
    EXPECT_TRUE(plat::ui::terminationRequested());

    // After the request no question is put up: each returns the answer of a closed box at once.
    bool boxShown = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxShown = true;
            box->close();
        }
    });
    guard.start(200);
    plat::ui::QtDialogService dialogs;
    dialogs.showMessage(QStringLiteral("not shown"));
    EXPECT_EQ(dialogs.messageDialog(QStringLiteral("Go on?"), plat::ui::MessageType::Confirmation,
                                    plat::ui::DialogButton::Yes | plat::ui::DialogButton::No),
              plat::ui::DialogButton::No);
    EXPECT_FALSE(
        dialogs.inputText(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("x")).has_value());
    EXPECT_FALSE(boxShown);
    guard.stop();

    plat::ui::onTerminationSignal({});
    EXPECT_FALSE(plat::ui::terminationRequested()); // a new handler starts without a request
    std::raise(SIGHUP);                             // with an empty handler the signal is only drained
    QEventLoop drain;
    QTimer::singleShot(50, &drain, &QEventLoop::quit);
    drain.exec();
    EXPECT_EQ(calls, 1);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        std::signal(s, SIG_DFL);
}
