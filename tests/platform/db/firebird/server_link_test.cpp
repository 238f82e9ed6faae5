// Tests of a server connection whose route goes silent or is reset: the call ends with a message
// that names the server, nothing is stored, and the next command connects again; a busy server is
// waited for. Through a relay on 127.0.0.1 in front of the test server.
#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace plat::db;
using namespace std::chrono_literals;

namespace {

// Limits short enough for a test: a silent server is asked about after 1 s and given 1 s to reply.
Database::ServerSilence shortLimits() {
    Database::ServerSilence limits;
    limits.askAfter = 1000ms;
    limits.askTimeout = 1000ms;
    limits.askAgain = 500ms;
    limits.connectTimeout = 2s;
    return limits;
}

// A database made on the test server for one test, reached directly or through a relay, with a
// table R (ID, V); dropped at the end. The test's thread waits for its calls as a GUI thread does
// (unless told otherwise); the default limits and waits are restored at the end.
class RelayedDatabase {
public:
    RelayedDatabase(const dravik::test::TestServer& server, const QString& file,
                    const Database::ServerSilence& limits, bool waitsAsTheGuiDoes = true)
        : mServer(server), mRelay(server.server.section(u'/', 1).toInt()) {
        Database::setServerSilence(limits);
        if (waitsAsTheGuiDoes)
            Database::setWaitHandler([] {});
        mPath =
            server.dataDir + u'/' + file + QStringLiteral("_%1.fdb").arg(QCoreApplication::applicationPid());
        QStringList params = server.params();
        params << QStringLiteral("sql_dialect=1");
        mDirect = std::make_unique<Database>(server.server + u':' + mPath, params);
        mDirect->createDatabase();
        Transaction ddl(mDirect.get());
        ddl.executeImmediate(
            QStringLiteral("create table R (ID integer not null primary key, V double precision)"));
        ddl.commit();
        relayed = std::make_unique<Database>(mRelay.server() + u':' + mPath, params);
    }
    ~RelayedDatabase() {
        relayed.reset();
        mRelay.resetAll();
        kelb::test::dropOnceReleased(*mDirect);
        Database::setServerSilence({});
        Database::setWaitHandler({});
    }
    kelb::test::TcpRelay& relay() { return mRelay; }
    /// Rows of R, read directly.
    qint64 rows() {
        Transaction t(mDirect.get());
        Statement s(&t, QStringLiteral("select count(*) from R"));
        s.open();
        const qint64 n = s.asInt64(0);
        s.close();
        t.commit();
        return n;
    }

    /// The database reached through the relay (not connected at first).
    std::unique_ptr<Database> relayed;

private:
    dravik::test::TestServer mServer;
    kelb::test::TcpRelay mRelay;
    QString mPath;
    std::unique_ptr<Database> mDirect;
};

// Ends whatever still waits on the relay after \p limit by resetting its connections, so that a
// call the layer does not end fails this test instead of hanging it.
class Fallback {
public:
    Fallback(kelb::test::TcpRelay& relay, std::chrono::seconds limit)
        : mThread([this, &relay, limit] {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, limit, [this] { return mEnded; }))
                  relay.resetAll();
          }) {}
    ~Fallback() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mEnded = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mEnded = false;
    std::thread mThread;
};

void insert(Transaction& t, int id) {
    Statement s(&t, QStringLiteral("insert into R values (:ID, 0.5)"));
    s.param(QStringLiteral("ID")).setInteger(id);
    s.execute();
}

} // namespace

TEST(ServerLink, ACallWhoseServerFallsSilentEndsWithAMessageAndNothingIsStored) {
    REQUIRE_TEST_SERVER(server);
    // The relay holds the connection open and forwards nothing from the moment the call goes.
    const struct {
        const char* name;
        std::function<void(Transaction&)> call;
        bool commit;
    } calls[] = {
        {"a statement", [](Transaction& t) { insert(t, 2); }, false},
        {"a read",
         [](Transaction& t) {
             Statement s(&t, QStringLiteral("select count(*) from R"));
             s.open();
         },
         false},
        {"blocks of rows",
         [](Transaction& t) {
             BulkWriter w(t, QStringLiteral("insert into R values (?, ?)"), 4);
             for (int id = 10; id < 30; ++id)
                 w.addRow({id, 1.5});
             w.flush();
         },
         false},
        {"a commit", [](Transaction& t) { t.commit(); }, true},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        RelayedDatabase db(server, QStringLiteral("silent"), shortLimits());
        db.relayed->connect();
        QString message;
        QElapsedTimer timer;
        {
            Transaction t(db.relayed.get(), writeParams());
            insert(t, 1);
            db.relay().stall();
            timer.start();
            Fallback fallback(db.relay(), 20s);
            try {
                c.call(t);
                ADD_FAILURE() << "the call ended without its server's answer";
            } catch (const plat::DbError& e) {
                message = e.message();
            }
        }
        EXPECT_LT(timer.elapsed(), 8000) << "asked after 1 s, given 1 s to reply";
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("The database server %1 did not answer for").arg(db.relay().server())))
            << message.toStdString();
        EXPECT_TRUE(message.contains(
            c.commit ? QStringLiteral("The work was being committed: whether it was stored is "
                                      "not known.")
                     : QStringLiteral("Nothing was stored.")))
            << message.toStdString();
        // The route is back: the next command connects again.
        db.relay().resume();
        EXPECT_TRUE(db.relayed->connected());
        Transaction next(db.relayed.get(), writeParams());
        insert(next, 100);
        next.commit();
        if (!c.commit) {
            EXPECT_EQ(db.rows(), 1) << "only the next command's row";
        }
    }
}

TEST(ServerLink, AConnectionResetUnderACommandIsReportedAndTheNextCommandConnectsAgain) {
    // On the thread that waits as a GUI thread does, and on any other.
    REQUIRE_TEST_SERVER(server);
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "waiting as the GUI does" : "calling in place");
        RelayedDatabase db(server, QStringLiteral("reset"), shortLimits(), waits);
        db.relayed->connect();
        QString message;
        {
            Transaction t(db.relayed.get(), writeParams());
            insert(t, 1);
            db.relay().resetAll();
            Fallback fallback(db.relay(), 20s);
            try {
                insert(t, 2);
                t.commit();
                ADD_FAILURE() << "a reset connection went unnoticed";
            } catch (const plat::DbError& e) {
                message = e.message();
            }
        }
        // The client's words (which socket operation met the reset) are left out: one cut, one text.
        EXPECT_EQ(message.toStdString(),
                  QStringLiteral("The connection to the database server %1 was lost. Nothing "
                                 "was stored. The next command connects again.")
                      .arg(db.relay().server())
                      .toStdString());
        for (int command = 0; command < 2; ++command) {
            Transaction next(db.relayed.get(), writeParams());
            insert(next, 10 + command);
            next.commit();
        }
        EXPECT_EQ(db.rows(), 2);
        EXPECT_EQ(db.relay().connectionsTaken(), 2) << "one connection again, kept";
    }
}

TEST(ServerLink, ABusyServerIsWaitedForAndNotCutShort) {
    REQUIRE_TEST_SERVER(server);
    Database::ServerSilence limits = shortLimits();
    limits.askAfter = 300ms;
    limits.askAgain = 300ms;
    RelayedDatabase db(server, QStringLiteral("busy"), limits);
    db.relayed->connect();
    Transaction t(db.relayed.get(), writeParams());
    QElapsedTimer timer;
    timer.start();
    // A few seconds of the server's own work, with no word on the connection meanwhile.
    t.executeImmediate(QStringLiteral("execute block as declare i integer = 0; begin "
                                      "while (i < 30000000) do i = i + 1; "
                                      "insert into R values (1, 0.5); end"));
    t.commit();
    EXPECT_GT(timer.elapsed(), 1000) << "the server was not busy long enough to be asked about";
    EXPECT_EQ(db.rows(), 1);
    EXPECT_GE(db.relay().connectionsTaken(), 3) << "the server was asked whether it still answers";
}

TEST(ServerLink, ConnectingThroughASilentRouteEndsWithAMessage) {
    REQUIRE_TEST_SERVER(server);
    RelayedDatabase db(server, QStringLiteral("connect"), shortLimits());
    db.relay().stall();
    QElapsedTimer timer;
    timer.start();
    Fallback fallback(db.relay(), 20s);
    try {
        db.relayed->connect();
        ADD_FAILURE() << "connected through a silent route";
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("The database server %1 did not answer for").arg(db.relay().server())))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" s. Nothing was stored.")))
            << e.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 8000);
    EXPECT_FALSE(db.relayed->connected());
    db.relay().resume();
    db.relayed->connect();
    EXPECT_TRUE(db.relayed->connected());
}

TEST(ServerLink, WithTheDefaultLimitsASilentServerEndsTheCallWithinAMinute) {
    // The limits the programs use; this test waits for them (about 50 s).
    REQUIRE_TEST_SERVER(server);
    RelayedDatabase db(server, QStringLiteral("default_limits"), {});
    db.relayed->connect();
    Transaction t(db.relayed.get(), writeParams());
    insert(t, 1);
    db.relay().stall();
    QElapsedTimer timer;
    timer.start();
    Fallback fallback(db.relay(), 90s);
    EXPECT_THROW(insert(t, 2), plat::DbError);
    EXPECT_LT(timer.elapsed(), 60000 + 5000);
    EXPECT_GE(timer.elapsed(), 40000) << "a server is given 40 s before it is asked about";
}
