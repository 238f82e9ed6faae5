// Tests of the database connection: embedded and created databases, parameters, sharing.
#include "platform/db/database.h"

#include "platform/db/engine.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::db;

// The dialect is checked twice, once as the connection states it and once as the engine reports it
// in mon$database, so a dialect kept only on the client's side would not pass.
TEST(Database, CreatesDialectOneDatabaseAndReadsItBack) {
    kelb::test::TestDatabase db;
    ASSERT_TRUE(db.database().connected());
    EXPECT_EQ(db.database().sqlDialect(), 1);
    Transaction t(&db.database());
    Statement s(&t, QStringLiteral("select mon$sql_dialect, mon$page_size from mon$database"));
    s.open();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.field(QStringLiteral("MON$SQL_DIALECT")).asInteger(), 1);
    // Firebird returns unquoted column names in upper case, so this lookup in lower case succeeds
    // only if field() ignores case.
    EXPECT_EQ(s.field(QStringLiteral("mon$page_size")).asInteger(), 8192);
}

TEST(Database, ConnectionParametersAreChecked) {
    kelb::test::TestDatabase db;
    // The unknown parameter has a value that is easy to recognise, so the message can be checked
    // for naming the one and leaving out the other.
    Database other(db.path(), {QStringLiteral("user_name=SYSDBA"), QStringLiteral("frobnicate=secret")});
    try {
        other.connect();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("frobnicate")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("secret"))) << "a parameter's value is never shown";
    }
    EXPECT_FALSE(other.connected());

    // The directory is the fixture's own and exists, so the file itself is all that is absent.
    Database missing(db.dir() + QStringLiteral("/missing.fdb"), kelb::test::TestDatabase::params());
    try {
        missing.connect();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.fdb"))) << e.message().toStdString();
    }

    // The fixture still holds its own attachment, so this is a second one to the same file from
    // one process.
    Database second(db.path(), kelb::test::TestDatabase::params());
    second.connect();
    EXPECT_TRUE(second.connected());
    EXPECT_TRUE(second.serverVersion().contains(QStringLiteral("Firebird 3")));
    second.disconnect();
    EXPECT_FALSE(second.connected());
    second.disconnect(); // twice is harmless
}

TEST(Database, RemoteNamesAreToldFromLocalPaths) {
    struct Case {
        const char* name;
        bool remote;
    };
    const Case cases[] = {{"/home/u/Documents/MyKELB7/KELB7.FDB", false},
                          {"KELB7.FDB", false},
                          {"server:/data/KELB7.FDB", true},
                          {"127.0.0.1/3051:/data/x.fdb", true},
                          {"C:\\Data\\KELB7.FDB", false},
                          {"./a:b.fdb", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Database::isRemoteName(QString::fromUtf8(c.name)), c.remote) << c.name;
}

TEST(DatabaseServer, ConnectsWithTheRightPasswordAndRunsTheBasicCalls) {
    REQUIRE_TEST_SERVER(server);
    // The process id in the name keeps test programs that run at the same time from creating the
    // same file on the server.
    const QString name =
        server.databaseName(QStringLiteral("basic_%1.fdb").arg(QCoreApplication::applicationPid()));
    const QStringList params = server.params() << QStringLiteral("sql_dialect=1");
    // With a local name the embedded engine would do the work and the server would go untested.
    ASSERT_TRUE(Database::isRemoteName(name));
    Database db(name, params);
    db.createDatabase();
    ASSERT_TRUE(db.connected());
    {
        Transaction ddl(&db);
        ddl.executeImmediate(
            QStringLiteral("create table T (ID integer not null primary key, S varchar(50), D date)"));
        // The table must be committed before the next transaction prepares statements on it,
        // because Firebird shows new tables to others only after the commit.
        ddl.commit();
        Transaction t(
            &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        // The statement is built once and executed ten times; each round only gives its parameters
        // new values.
        Statement ins(&t, QStringLiteral("insert into T values (:ID, :S, :D)"));
        const QDateTime when(QDate(2025, 6, 7), QTime(8, 9, 10));
        for (int i = 0; i < 10; ++i) {
            ins.param(QStringLiteral("ID")).setInteger(i);
            // The letter outside ASCII shows whether the character set survives the way to the
            // server and back, and the quote would break the statement if values were pasted into
            // its text.
            ins.param(QStringLiteral("S")).setString(QStringLiteral("ø'%1").arg(i));
            ins.param(QStringLiteral("D")).setDateTime(when);
            ins.execute();
        }
        t.commit();
        // The same Transaction serves again after its commit, with no start() in between. The
        // strings differ only in their last digit, 0 to 9, so the largest is the one ending in 9.
        // A date in dialect 1 carries the time of day, so 08:09:10 must come back as well.
        Statement sel(&t, QStringLiteral("select count(*), max(S), max(D) from T"));
        sel.open();
        EXPECT_EQ(sel.asInt64(0), 10);
        EXPECT_EQ(sel.asString(1), QStringLiteral("ø'9"));
        EXPECT_EQ(sel.field(2).asDateTime(), when);
        t.commit();
    }
    // The scope above has already ended the statements and transactions, so nothing still uses the
    // attachment when the database is dropped.
    db.dropDatabase();
    EXPECT_FALSE(db.connected());
}

TEST(DatabaseServer, WrongPasswordIsRefusedWithAClearMessage) {
    REQUIRE_TEST_SERVER(server);
    // A prefix on the real password gives a wrong one whatever the real one is, and a text that
    // can be searched for in the message.
    const QString wrong = QStringLiteral("not-") + server.password;
    Database db(server.databaseName(QStringLiteral("nothing.fdb")),
                {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + wrong});
    try {
        db.connect();
        FAIL() << "a wrong password must be refused";
    } catch (const plat::DbError& e) {
        // This test creates no such database, so the text about the login also shows that the
        // password is refused before the absent file is reported.
        EXPECT_TRUE(e.message().contains(QStringLiteral("user name and password are not defined")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(wrong));
    }
    EXPECT_FALSE(db.connected());
}

TEST(Database, FixtureCopiesAGivenFile) {
    kelb::test::TestDatabase original;
    original.exec(
        {QStringLiteral("create table T (ID integer)"), QStringLiteral("insert into T values (42)")});
    // The original is closed before it is copied, so the file is at rest and holds the committed
    // row.
    original.disconnect();
    kelb::test::TestDatabase copy(original.path());
    // If both paths were the same, reading 42 below would prove nothing about copying.
    EXPECT_NE(copy.path(), original.path());
    Statement s(&copy.transaction(), QStringLiteral("select ID from T"));
    s.open();
    EXPECT_EQ(s.asInt64(0), 42);
}

TEST(Database, AParameterLineWithoutEqualsSignIsNotShown) {
    // "password:secret" is a mistyped line whose whole text may be the secret.
    kelb::test::TestDatabase db;
    Database other(db.path(), {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password:secret")});
    try {
        other.connect();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("secret"))) << e.message().toStdString();
        // The position, counted from one, is what the message can give in place of the text: the
        // mistyped entry is the second in the list.
        EXPECT_TRUE(e.message().contains(QStringLiteral("line 2"))) << e.message().toStdString();
    }
}

namespace {

// Runs gfix on a local database through the same embedded engine set-up as this process.
void runGfix(const QStringList& args, const QString& path) {
    QProcess gfix;
    // Without this environment gfix would start with the system's engine settings instead of the
    // private configuration and lock directory.
    gfix.setProcessEnvironment(childProcessEnvironment());
    gfix.start(QStringLiteral("gfix"),
               QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} << args << path);
    // The limit is 30 seconds; the call also returns false when gfix cannot be started. ASSERT
    // needs a function that returns void, and a failure here leaves this helper and not the
    // calling test.
    ASSERT_TRUE(gfix.waitForFinished(30000));
    ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();
}

} // namespace

TEST(Database, InfoReportsTheFactsOfTheAttachedDatabase) {
    kelb::test::TestDatabase db;
    DatabaseInfo info = db.database().databaseInfo();
    EXPECT_TRUE(info.version.contains(QStringLiteral("Firebird 3.0"))) << info.version.toStdString();
    // On-disk structure 12.0 is the file format of Firebird 3.0.
    EXPECT_EQ(info.odsMajor, 12);
    EXPECT_EQ(info.odsMinor, 0);
    EXPECT_EQ(info.pageSize, 8192);
    EXPECT_TRUE(info.forcedWrites);
    // This is Firebird's default interval for a new database.
    EXPECT_EQ(info.sweepInterval, 20000);
    EXPECT_FALSE(info.readOnly);
    // The number of buffers and the implementation number depend on configuration and platform, so
    // they are only required to be positive.
    EXPECT_GT(info.numBuffers, 0);
    EXPECT_GT(info.implementationNo, 0);
    EXPECT_EQ(info.sqlDialect, 1);

    // Every fact that can differ from a fresh database's, changed at once, so no two are mixed up.
    db.disconnect();
    runGfix({QStringLiteral("-write"), QStringLiteral("async")}, db.path());
    runGfix({QStringLiteral("-housekeeping"), QStringLiteral("1234")}, db.path());
    runGfix({QStringLiteral("-buffers"), QStringLiteral("777")}, db.path());
    // Read-only comes last because a database in that mode refuses the other changes. The mode
    // change needs the database to itself, which is why the fixture disconnected first.
    runGfix({QStringLiteral("-mode"), QStringLiteral("read_only")}, db.path());
    Database again(db.path(), kelb::test::TestDatabase::params());
    again.connect();
    info = again.databaseInfo();
    EXPECT_FALSE(info.forcedWrites);
    EXPECT_EQ(info.sweepInterval, 1234);
    EXPECT_EQ(info.numBuffers, 777);
    EXPECT_TRUE(info.readOnly);
    EXPECT_EQ(info.pageSize, 8192);
    // The attachment must be gone before gfix can switch the mode back.
    again.disconnect();
    runGfix({QStringLiteral("-mode"), QStringLiteral("read_write")}, db.path());

    QTemporaryDir dir;
    const QString path3 = dir.filePath(QStringLiteral("d3.fdb"));
    // Both options differ from the dialect 1 and the 8192-byte pages seen above, so neither value
    // can pass by being a default.
    CreateOptions options;
    options.dialect = 3;
    options.pageSize = 16384;
    Database::createDatabase(path3, kelb::test::TestDatabase::params(), options);
    Database d3(path3, kelb::test::TestDatabase::params());
    d3.connect();
    info = d3.databaseInfo();
    // Two dialects are in play: the one in the info belongs to the database and is 3, while the
    // connection's own stays 1.
    EXPECT_EQ(info.sqlDialect, 3);
    EXPECT_EQ(d3.sqlDialect(), 1) << "the connection keeps the dialect it asked for";
    EXPECT_EQ(info.pageSize, 16384);
    d3.dropDatabase();

    // This object never connects, and asking it for facts must throw instead of returning an empty
    // record.
    Database closed(path3);
    EXPECT_THROW(closed.databaseInfo(), plat::Error);
}

TEST(DatabaseServer, InfoComesThroughTheServer) {
    REQUIRE_TEST_SERVER(server);
    const QString name =
        server.databaseName(QStringLiteral("info_%1.fdb").arg(QCoreApplication::applicationPid()));
    Database db(name, server.params());
    CreateOptions options;
    options.dialect = 3;
    // Creating leaves the object attached, so the info can be read without a connect(). Only the
    // dialect is set here; the page size checked below is the default one.
    db.createDatabase(options);
    const DatabaseInfo info = db.databaseInfo();
    EXPECT_TRUE(info.version.contains(QStringLiteral("Firebird 3.0"))) << info.version.toStdString();
    EXPECT_EQ(info.odsMajor, 12);
    EXPECT_EQ(info.pageSize, 8192);
    EXPECT_EQ(info.sqlDialect, 3);
    EXPECT_TRUE(info.forcedWrites);
    EXPECT_FALSE(info.readOnly);
    db.dropDatabase();
}

TEST(DatabaseServer, AProgramThatLostOneServerConnectsToServersAgain) {
    // A server that ends under a connection (a crash, a pulled cable) fails that connection's
    // work; the program's other and later connections must not suffer for it.
    REQUIRE_TEST_SERVER(server);
    // This test kills a server, so it starts one of its own and leaves the shared one running for
    // the rest.
    dravik::test::OwnServer own;
    ASSERT_TRUE(own.started());
    const qint64 pid = QCoreApplication::applicationPid();
    const QStringList ownParams = own.server.params() << QStringLiteral("sql_dialect=1");
    Database lost(own.server.databaseName(QStringLiteral("lost_%1.fdb").arg(pid)), ownParams);
    lost.createDatabase();
    {
        Transaction t(&lost);
        t.executeImmediate(QStringLiteral("create table T (ID integer)"));
        t.commit();
    }
    const QStringList params = server.params() << QStringLiteral("sql_dialect=1");
    // This connection is made while both servers are alive, so it lives through the loss of the
    // other one.
    Database kept(server.databaseName(QStringLiteral("kept_%1.fdb").arg(pid)), params);
    kept.createDatabase();

    // The connection is not closed first, so the client learns of the loss only when it next uses
    // the connection.
    own.kill();
    // The whole piece of work stands inside the check because the failure may show at the start,
    // the statement or the commit.
    EXPECT_THROW(
        {
            Transaction t(&lost);
            t.executeImmediate(QStringLiteral("insert into T values (1)"));
            t.commit();
        },
        plat::Error);
    try {
        // Disconnecting from a dead server may throw or not, and both are accepted; what counts is
        // that connected() is false afterwards.
        lost.disconnect();
    } catch (const plat::Error&) {
        // The attachment is dropped either way.
    }
    EXPECT_FALSE(lost.connected());

    // One full round trip: start, prepare, fetch and commit. RDB$DATABASE holds exactly one row,
    // so the query yields a single 42.
    const auto works = [](Database& db) {
        Transaction t(&db);
        Statement s(&t, QStringLiteral("select 42 from RDB$DATABASE"));
        s.open();
        const qint64 answer = s.asInt64(0);
        s.close();
        t.commit();
        return answer == 42;
    };
    EXPECT_TRUE(works(kept)) << "a connection to another server goes on";
    Database later(server.databaseName(QStringLiteral("later_%1.fdb").arg(pid)), params);
    later.createDatabase();
    EXPECT_TRUE(works(later)) << "a new connection is made";
    later.dropDatabase();
    kept.dropDatabase();
}
