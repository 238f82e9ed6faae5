// Tests of the GUI's wait for a database server: a window is painted while a call waits for a
// server that has gone silent, and no timer runs meanwhile. Through a relay in front of the test
// server.
#include "platform/ui/database_wait.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/tcp_relay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace plat::db;
using namespace std::chrono_literals;

namespace {

// A label that notes the texts it painted while a call was on its way.
class WatchedLabel : public QLabel {
public:
    bool waiting = false;
    QStringList paintedWhileWaiting;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (waiting)
            paintedWhileWaiting << text();
    }
};

} // namespace

TEST(DatabaseWait, AWindowIsPaintedWhileACallWaitsForASilentServerAndNoTimerRuns) {
    REQUIRE_TEST_SERVER(server);
    plat::ui::keepWindowsPaintedWhileWaiting();
    Database::ServerSilence limits;
    limits.askAfter = 1500ms;
    limits.askTimeout = 1000ms;
    Database::setServerSilence(limits);

    kelb::test::TcpRelay relay(server.server.section(u'/', 1).toInt());
    const QString path =
        server.dataDir + QStringLiteral("/painted_%1.fdb").arg(QCoreApplication::applicationPid());
    QStringList params = server.params();
    params << QStringLiteral("sql_dialect=1");
    Database direct(server.server + u':' + path, params);
    direct.createDatabase();
    {
        Database db(relay.server() + u':' + path, params);
        db.connect();
        Transaction t(&db, writeParams());
        t.start();

        WatchedLabel label;
        label.resize(300, 60);
        label.show();
        QCoreApplication::processEvents();
        bool timerRan = false;
        QTimer::singleShot(1, &label, [&] { timerRan = true; });
        label.setText(QStringLiteral("Calculating"));
        label.waiting = true;
        // A text set from elsewhere while the call waits, as a progress line would be.
        std::thread later([&] {
            std::this_thread::sleep_for(500ms);
            QMetaObject::invokeMethod(&label, [&] { label.setText(QStringLiteral("Still waiting")); });
        });
        relay.stall();
        // A call the layer does not end is ended by a reset after 20 s, failing the test.
        std::atomic<bool> returned{false};
        std::thread fallback([&] {
            for (int i = 0; i < 200 && !returned; ++i)
                std::this_thread::sleep_for(100ms);
            if (!returned)
                relay.resetAll();
        });
        QString message;
        try {
            t.executeImmediate(QStringLiteral("create table R (ID integer)"));
        } catch (const plat::DbError& e) {
            message = e.message();
        }
        returned = true;
        label.waiting = false;
        later.join();
        fallback.join();
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("The database server %1 did not answer").arg(relay.server())))
            << message.toStdString();
        EXPECT_TRUE(label.paintedWhileWaiting.contains(QStringLiteral("Calculating")))
            << label.paintedWhileWaiting.join(u',').toStdString();
        EXPECT_TRUE(label.paintedWhileWaiting.contains(QStringLiteral("Still waiting")))
            << label.paintedWhileWaiting.join(u',').toStdString();
        EXPECT_FALSE(timerRan) << "a timer ran inside the wait";
        QCoreApplication::processEvents();
        EXPECT_TRUE(timerRan);
        relay.resume();
    }
    direct.dropDatabase();
    Database::setServerSilence({});
    Database::setWaitHandler({});
}
