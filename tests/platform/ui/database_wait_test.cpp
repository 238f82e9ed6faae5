// Tests of the GUI's wait for the database: a window is painted while a call waits for a server
// that has gone silent, and no timer runs meanwhile; a call that an event delivered during a wait
// makes on the waiting connection is refused and leaves the waiting call whole. Through a relay in
// front of the test server, and on the embedded engine where a block of rows waits on a row lock.
#include "platform/ui/database_wait.h"

#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/test_database.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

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

namespace {

// How long a held call waits for its answer: well past the 100 ms after which the wait processes
// events.
constexpr auto kHold = 600ms;

const QString kBusy = QStringLiteral(
    "The database is still busy with the command before, so this command was not run and stored nothing.");

// A connection whose next call can be made to wait, with a table R (ID integer primary key, V double
// precision).
class Route {
public:
    virtual ~Route() = default;
    virtual const char* name() const = 0;
    virtual Database& db() = 0;
    /// Makes the next call on db() that reaches the engine (or, embedded, waits for the connection)
    /// wait about kHold for its answer.
    virtual void holdNextCall() = 0;
    /// Ends what holdNextCall() set up, once the held call has returned.
    virtual void release() = 0;
    /// Rows of R with \p value in V that another attachment sees.
    virtual qint64 committedRows(double value) = 0;

    /// Runs \p sql in a transaction of its own on db() and commits.
    void exec(const QString& sql) {
        Transaction t(&db(), writeParams());
        t.executeImmediate(sql);
        t.commit();
    }
};

qint64 countRows(Database& db, double value) {
    Transaction t(&db, readSnapshotParams());
    Statement s(&t, QStringLiteral("select count(*) from R where V = :V"));
    s.param(QStringLiteral("V")).setValue(value);
    s.open();
    const qint64 n = s.asInt64(0);
    s.close();
    t.commit();
    return n;
}

// Through a relay in front of the test server, which stops forwarding for kHold.
class ServerRoute : public Route {
public:
    explicit ServerRoute(const dravik::test::TestServer& server)
        : mRelay(server.server.section(u'/', 1).toInt()) {
        const QString path =
            server.dataDir + QStringLiteral("/wait_turn_%1.fdb").arg(QCoreApplication::applicationPid());
        QStringList params = server.params();
        params << QStringLiteral("sql_dialect=1");
        mDirect = std::make_unique<Database>(server.server + u':' + path, params);
        mDirect->createDatabase();
        Transaction ddl(mDirect.get());
        ddl.executeImmediate(
            QStringLiteral("create table R (ID integer not null primary key, V double precision)"));
        ddl.commit();
        mRelayed = std::make_unique<Database>(mRelay.server() + u':' + path, params);
        mRelayed->connect();
    }
    ~ServerRoute() override {
        release();
        mRelayed.reset();
        mRelay.resetAll();
        kelb::test::dropOnceReleased(*mDirect);
    }
    const char* name() const override { return "through a server"; }
    Database& db() override { return *mRelayed; }
    void holdNextCall() override {
        mRelay.stall();
        std::this_thread::sleep_for(50ms); // the relay stalls on its own thread
        mResume = std::thread([this] {
            std::this_thread::sleep_for(kHold);
            mRelay.resume();
        });
    }
    void release() override {
        if (mResume.joinable())
            mResume.join();
    }
    qint64 committedRows(double value) override { return countRows(*mDirect, value); }

private:
    kelb::test::TcpRelay mRelay;
    std::unique_ptr<Database> mDirect;
    std::unique_ptr<Database> mRelayed;
    std::thread mResume;
};

// Another attachment of \p path that changes row \p id of table \p table, holds it for kHold and then
// rolls back, on a thread of its own; made once the row is held.
class RowHolder {
public:
    RowHolder(const QString& path, const QString& table, int id) {
        std::promise<void> held;
        std::future<void> heldFuture = held.get_future();
        mThread = std::thread([path, table, id, &held] {
            try {
                Database other(path, kelb::test::TestDatabase::params());
                other.connect();
                Transaction t(&other, writeParams());
                t.executeImmediate(QStringLiteral("update %1 set V = V where ID = %2").arg(table).arg(id));
                held.set_value();
                std::this_thread::sleep_for(kHold);
                t.rollback();
            } catch (...) {
                held.set_exception(std::current_exception());
            }
        });
        heldFuture.get();
    }
    ~RowHolder() { mThread.join(); }

private:
    std::thread mThread;
};

// The embedded engine, where the connection's next call waits for a block of rows on its way, and the
// block waits for a row another attachment holds.
class EmbeddedRoute : public Route {
public:
    EmbeddedRoute() {
        mDb.exec({QStringLiteral("create table R (ID integer not null primary key, V double precision)"),
                  QStringLiteral("create table L (ID integer not null primary key, V integer)")});
        mDb.exec(QStringLiteral("insert into L values (1, 0)"));
    }
    ~EmbeddedRoute() override { release(); }
    const char* name() const override { return "embedded"; }
    Database& db() override { return mDb.database(); }
    void holdNextCall() override {
        mHolder = std::make_unique<RowHolder>(mDb.path(), QStringLiteral("L"), 1);
        mWaiter = std::make_unique<Transaction>(
            &db(), QStringList{QStringLiteral("write"), QStringLiteral("read_committed"),
                               QStringLiteral("rec_version"), QStringLiteral("wait")});
        mWriter =
            std::make_unique<BulkWriter>(*mWaiter, QStringLiteral("update L set V = :V where ID = 1"), 2);
        // A full block goes at once, and waits for the held row.
        mWriter->addRow({1});
        mWriter->addRow({2});
    }
    void release() override {
        if (!mWriter)
            return;
        mWriter->flush();
        mWriter.reset();
        mWaiter->rollback();
        mWaiter.reset();
        mHolder.reset();
    }
    qint64 committedRows(double value) override {
        Database other(mDb.path(), kelb::test::TestDatabase::params());
        other.connect();
        return countRows(other, value);
    }
    QString path() const { return mDb.path(); }

private:
    kelb::test::TestDatabase mDb;
    std::unique_ptr<RowHolder> mHolder;
    std::unique_ptr<Transaction> mWaiter;
    std::unique_ptr<BulkWriter> mWriter;
};

// Runs \p test on each route: embedded, and through the test server when the test command started
// one.
void forEachRoute(const std::function<void(Route&)>& test) {
    {
        EmbeddedRoute embedded;
        SCOPED_TRACE(embedded.name());
        test(embedded);
    }
    const std::optional<dravik::test::TestServer> server = dravik::test::testServer();
    if (!server) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            ADD_FAILURE()
                << "KELB_TEST_FB_SERVER is not set: scripts/test-server.sh must run before CI tests";
        return;
    }
    ServerRoute relayed(*server);
    SCOPED_TRACE(relayed.name());
    test(relayed);
}

// The GUI thread's wait for the database, with a window shown, and a call posted to the GUI thread
// (as a queued signal, invokeMethod or QTimer::singleShot(0) posts one): it runs at the next
// processing of events, here the wait of the call made after it.
class GuiWait {
public:
    GuiWait() {
        plat::ui::keepWindowsPaintedWhileWaiting();
        mWindow.resize(300, 60);
        mWindow.setText(QStringLiteral("Working"));
        mWindow.show();
        QCoreApplication::processEvents();
    }
    ~GuiWait() { Database::setWaitHandler({}); }

    /// Posts \p call, which also asks the window to close.
    void post(std::function<void()> call) {
        QMetaObject::invokeMethod(
            &mWindow,
            [this, call] {
                mRan = true;
                mWindow.setText(QStringLiteral("A queued call ran"));
                // The window is needed by the call that waits.
                mWindow.close();
                try {
                    call();
                } catch (const plat::Error& e) {
                    refusal = e.message();
                }
            },
            Qt::QueuedConnection);
        mWindow.waiting = true;
    }

    /// Checks, once the waiting call has returned, that the posted call ran during the wait and
    /// that the window stayed open.
    void checkThePostedCallRanDuringTheWait() {
        mWindow.waiting = false;
        EXPECT_TRUE(mRan) << "the posted call did not run during the wait";
        EXPECT_TRUE(mWindow.isVisible()) << "a window closed during the wait";
    }
    /// Checks that the posted call ran during the wait and was refused, and that the window was
    /// painted after it and stayed open.
    void checkThePostedCallWasRefused() {
        checkThePostedCallRanDuringTheWait();
        EXPECT_TRUE(mWindow.paintedWhileWaiting.contains(QStringLiteral("A queued call ran")))
            << mWindow.paintedWhileWaiting.join(u',').toStdString();
        EXPECT_EQ(refusal, kBusy);
    }

    /// What the posted call's database call threw (empty when nothing).
    QString refusal;

private:
    WatchedLabel mWindow;
    bool mRan = false;
};

} // namespace

TEST(DatabaseWait, ACommitPostedWhileACommitWaitsIsRefusedAndTheWaitingCommitStoresEveryRow) {
    forEachRoute([](Route& route) {
        Transaction t(&route.db(), writeParams());
        for (int id = 1; id <= 3; ++id)
            t.executeImmediate(QStringLiteral("insert into R values (%1, 0.5)").arg(id));
        GuiWait wait;
        wait.post([&] { t.commit(); });
        route.holdNextCall();
        t.commit();
        route.release();
        wait.checkThePostedCallWasRefused();
        EXPECT_FALSE(t.inTransaction());
        EXPECT_EQ(route.committedRows(0.5), 3);
    });
}

TEST(DatabaseWait, AFetchPostedWhileAFetchWaitsIsRefusedAndTheWaitingLoopReadsEveryRowOnce) {
    forEachRoute([](Route& route) {
        constexpr int kRows = 20000;
        route.exec(
            QStringLiteral("execute block as declare i integer = 0; begin "
                           "while (i < %1) do begin insert into R values (:i, 0.5); i = i + 1; end end")
                .arg(kRows));
        Transaction t(&route.db(), browseParams());
        Statement s(&t, QStringLiteral("select ID from R order by ID"));
        std::vector<qint64> read;
        std::vector<qint64> readByThePostedCall;
        GuiWait wait;
        for (s.open(); !s.eof(); s.next()) {
            read.push_back(s.asInt64(0));
            if (read.size() == kRows / 4) {
                wait.post([&] {
                    if (s.next())
                        readByThePostedCall.push_back(s.asInt64(0));
                });
                route.holdNextCall();
            }
        }
        route.release();
        wait.checkThePostedCallWasRefused();
        EXPECT_TRUE(readByThePostedCall.empty()) << "the posted call read ID " << readByThePostedCall.front();
        ASSERT_EQ(read.size(), size_t(kRows)) << "the waiting loop missed rows";
        for (int i = 0; i < kRows; ++i)
            if (read[size_t(i)] != i) {
                ADD_FAILURE() << "row " << i << " of the waiting loop is ID " << read[size_t(i)];
                break;
            }
        t.commit();
    });
}

TEST(DatabaseWait, AStartPostedWhileAStartWaitsIsRefusedAndTheAttachmentHasOneTransaction) {
    forEachRoute([](Route& route) {
        Transaction t(&route.db(), writeParams());
        GuiWait wait;
        wait.post([&] { t.ensureStarted(); });
        route.holdNextCall();
        t.start();
        route.release();
        wait.checkThePostedCallWasRefused();
        Statement s(&t, QStringLiteral("select count(*) from MON$TRANSACTIONS "
                                       "where MON$ATTACHMENT_ID = current_connection"));
        s.open();
        EXPECT_EQ(s.asInt64(0), 1) << "a second transaction was started on the attachment";
        s.close();
        t.commit();
    });
}

TEST(DatabaseWait, ACommitPostedWhileItsTransactionsBlockWaitsOnARowLockStoresAllRowsOrNone) {
    // Embedded, a full block of a writer goes on the connection's own thread, and a call that
    // needs the connection waits for it: here for a row another attachment holds.
    const struct {
        const char* name;
        bool flushFirst; // the waiting call is the writer's flush, then the transaction commits
    } cases[] = {{"the waiting call commits", false}, {"the waiting call flushes the writer", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmbeddedRoute route;
        for (int id = 1; id <= 8; ++id)
            route.exec(QStringLiteral("insert into R values (%1, 0)").arg(id));
        Transaction t(&route.db(), {QStringLiteral("write"), QStringLiteral("read_committed"),
                                    QStringLiteral("rec_version"), QStringLiteral("wait")});
        {
            GuiWait wait;
            RowHolder holder(route.path(), QStringLiteral("R"), 8);
            BulkWriter writer(t, QStringLiteral("update R set V = :V where ID = :ID"), 4);
            // Two full blocks: the second waits for row 8.
            for (int id = 1; id <= 8; ++id)
                writer.addRow({1.0, id});
            wait.post([&] { t.commit(); });
            if (c.flushFirst) {
                writer.flush();
                EXPECT_EQ(route.committedRows(1.0), 0) << "rows were committed before their transaction was";
            }
            t.commit();
            wait.checkThePostedCallWasRefused();
        }
        EXPECT_FALSE(t.inTransaction());
        EXPECT_EQ(route.committedRows(1.0), 8);
    }
}

TEST(DatabaseWait, DuringAWaitObjectsOfItsConnectionMayGoAndOtherConnectionsWorkWhileGridsAskForNoRows) {
    forEachRoute([](Route& route) {
        route.exec(QStringLiteral("insert into R values (1, 0)"));
        route.exec(QStringLiteral("insert into R values (2, 0)"));
        Transaction browse(&route.db(), browseParams());
        // A grid over a list of which one row is fetched.
        Query list(&browse);
        list.setSql(QStringLiteral("select ID from R order by ID"));
        list.open();
        DataSetModel grid(&list);
        ASSERT_TRUE(grid.canFetchMore({}));
        // A dataset and a transaction with a row of its own, gone during the wait.
        auto dataset = std::make_unique<Query>(&browse);
        dataset->setSql(QStringLiteral("select ID from R"));
        dataset->open();
        auto other = std::make_unique<Transaction>(&route.db(), writeParams());
        other->executeImmediate(QStringLiteral("insert into R values (3, 0.25)"));
        kelb::test::TestDatabase elsewhere;

        Transaction t(&route.db(), writeParams());
        GuiWait wait;
        bool gridAsked = true;
        qint64 readElsewhere = -1;
        wait.post([&] {
            gridAsked = grid.canFetchMore({});
            dataset.reset();
            other.reset(); // its default action commits
            Transaction read(&elsewhere.database(), readSnapshotParams());
            Statement s(&read, QStringLiteral("select count(*) from RDB$DATABASE"));
            s.open();
            readElsewhere = s.asInt64(0);
        });
        route.holdNextCall();
        // What goes waits for the answer to this call (no window is painted meanwhile), then lets go.
        t.executeImmediate(QStringLiteral("insert into R values (4, 0.5)"));
        route.release();
        wait.checkThePostedCallRanDuringTheWait();
        EXPECT_EQ(wait.refusal, QString());
        EXPECT_FALSE(gridAsked) << "a grid would have fetched rows from the waiting connection";
        EXPECT_TRUE(grid.canFetchMore({}));
        EXPECT_EQ(readElsewhere, 1);
        EXPECT_EQ(route.committedRows(0.25), 1) << "the transaction destroyed during the wait lost its row";
        t.commit();
        EXPECT_EQ(route.committedRows(0.5), 1);
    });
}
