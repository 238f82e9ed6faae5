// Tests of the database connection: embedded and created databases, parameters, sharing.
#include "platform/db/database.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace plat::db;

TEST(Database, CreatesDialectOneDatabaseAndReadsItBack) {
    kelb::test::TestDatabase db;
    ASSERT_TRUE(db.database().connected());
    EXPECT_EQ(db.database().sqlDialect(), 1);
    Transaction t(&db.database());
    Statement s(&t, QStringLiteral("select mon$sql_dialect, mon$page_size from mon$database"));
    s.open();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.field(QStringLiteral("MON$SQL_DIALECT")).asInteger(), 1);
    EXPECT_EQ(s.field(QStringLiteral("mon$page_size")).asInteger(), 8192);
}

TEST(Database, ConnectionParametersAreChecked) {
    kelb::test::TestDatabase db;
    Database other(db.path(), {QStringLiteral("user_name=SYSDBA"), QStringLiteral("frobnicate=secret")});
    try {
        other.connect();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("frobnicate")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("secret"))) << "a parameter's value is never shown";
    }
    EXPECT_FALSE(other.connected());

    Database missing(db.dir() + QStringLiteral("/missing.fdb"), kelb::test::TestDatabase::params());
    try {
        missing.connect();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.fdb"))) << e.message().toStdString();
    }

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

namespace {

// The private server the test command starts; skipped without one, except in CI.
bool serverConfigured(QString* server, QString* password, QString* dataDir) {
    *server = qEnvironmentVariable("KELB_TEST_FB_SERVER");
    *password = qEnvironmentVariable("KELB_TEST_FB_PASSWORD");
    *dataDir = qEnvironmentVariable("KELB_TEST_FB_DATA_DIR");
    return !server->isEmpty() && !dataDir->isEmpty();
}

} // namespace

#define REQUIRE_SERVER(server, password, dataDir)                                                            \
    if (!serverConfigured(&server, &password, &dataDir)) {                                                   \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                             \
            FAIL() << "KELB_TEST_FB_SERVER is not set: scripts/test-server.sh must run before CI tests";     \
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";                            \
    }

TEST(DatabaseServer, ConnectsWithTheRightPasswordAndRunsTheBasicCalls) {
    QString server, password, dataDir;
    REQUIRE_SERVER(server, password, dataDir);
    const QString name =
        server + u':' + dataDir + QStringLiteral("/basic_%1.fdb").arg(QCoreApplication::applicationPid());
    const QStringList params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + password,
                                QStringLiteral("sql_dialect=1")};
    ASSERT_TRUE(Database::isRemoteName(name));
    Database db(name, params);
    db.createDatabase();
    ASSERT_TRUE(db.connected());
    {
        Transaction ddl(&db);
        ddl.executeImmediate(
            QStringLiteral("create table T (ID integer not null primary key, S varchar(50), D date)"));
        ddl.commit();
        Transaction t(
            &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        Statement ins(&t, QStringLiteral("insert into T values (:ID, :S, :D)"));
        const QDateTime when(QDate(2025, 6, 7), QTime(8, 9, 10));
        for (int i = 0; i < 10; ++i) {
            ins.param(QStringLiteral("ID")).setInteger(i);
            ins.param(QStringLiteral("S")).setString(QStringLiteral("ø'%1").arg(i));
            ins.param(QStringLiteral("D")).setDateTime(when);
            ins.execute();
        }
        t.commit();
        Statement sel(&t, QStringLiteral("select count(*), max(S), max(D) from T"));
        sel.open();
        EXPECT_EQ(sel.asInt64(0), 10);
        EXPECT_EQ(sel.asString(1), QStringLiteral("ø'9"));
        EXPECT_EQ(sel.field(2).asDateTime(), when);
        t.commit();
    }
    db.dropDatabase();
    EXPECT_FALSE(db.connected());
}

TEST(DatabaseServer, WrongPasswordIsRefusedWithAClearMessage) {
    QString server, password, dataDir;
    REQUIRE_SERVER(server, password, dataDir);
    const QString wrong = QStringLiteral("not-") + password;
    Database db(server + u':' + dataDir + QStringLiteral("/nothing.fdb"),
                {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + wrong});
    try {
        db.connect();
        FAIL() << "a wrong password must be refused";
    } catch (const plat::DbError& e) {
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
    original.disconnect();
    kelb::test::TestDatabase copy(original.path());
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
        EXPECT_TRUE(e.message().contains(QStringLiteral("line 2"))) << e.message().toStdString();
    }
}
