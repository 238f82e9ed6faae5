// Tests of the Firebird connection on real databases: the facts it reads, the character set and
// dialect it adopts, its queries, and what it does with a database it cannot open.
#include "src/common/dbcConnection_IBX.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcDB_IBX.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/test_database.h"

using namespace dravik;

namespace {

// A connection linked to a database of the database layer, with its messages collected.
struct Linked {
    // Declared before conn and so destroyed after it: conn is given a pointer to this object.
    plat::db::Database database;
    TDBCConnectionIBX conn;
    QStringList errors;
    QStringList log;
    // The pair tells a failed attempt from a completed one: a failure leaves afterConnect at 0, a
    // success brings both to 1.
    int beforeConnect = 0;
    int afterConnect = 0;

    // Only links and hooks. Nothing is attached until the test calls setConnected(true), so the
    // collected messages and counts belong to that attempt.
    Linked(const QString& aName, const QStringList& aParams) : database(aName, aParams) {
        conn.setObjectName(QStringLiteral("DBCConnection2"));
        conn.setDatabase(&database);
        // The callbacks capture this and write into the lists of this very object, so a Linked has
        // to stay where it was built.
        conn.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        conn.OnLogNextLine = [this](QObject*, const QString& t) { log << t; };
        conn.OnBeforeConnect = [this](QObject*) { ++beforeConnect; };
        conn.OnAfterConnect = [this](QObject*) { ++afterConnect; };
    }
    // A destructor's body runs before the members are destroyed, so the link is cut while both
    // objects still exist.
    ~Linked() { conn.setDatabase(nullptr); }
};

// Takes the first line whose part before the first '=' equals the key, in any case of letters:
// "lc_ctype=UTF8" gives "UTF8". Further '=' characters stay in the value.
QString paramOf(const QStringList& aParams, const QString& aKey) {
    for (const QString& line : aParams)
        if (line.section(u'=', 0, 0).compare(aKey, Qt::CaseInsensitive) == 0)
            return line.section(u'=', 1);
    // A null QString compares equal to an empty one, so callers cannot tell a missing key from a
    // key without a value.
    return {};
}

// The process id keeps the databases of two test runs on one server apart. Process 1234 makes
// "facts1_4096" into "facts1_4096_1234.fdb".
QString uniqueName(const QString& aStem) {
    return aStem + QStringLiteral("_%1.fdb").arg(QCoreApplication::applicationPid());
}

} // namespace

TEST(TDBCConnectionIBX, ReadsTheFactsOfDialectOneAndDialectThreeDatabasesEmbeddedAndThroughTheServer) {
    // Without a server the remote rows are skipped. Where CI is "true" that counts as a failure,
    // and FAIL returns at once, so the embedded rows do not run there either.
    const std::optional<test::TestServer> server = test::testServer();
    if (!server && qEnvironmentVariable("CI") == QLatin1String("true"))
        FAIL() << "KELB_TEST_FB_SERVER is not set";
    struct Case {
        int dialect;
        const char* charset;
        int pageSize;
        bool remote;
    };
    // No single dialect, character set or page size fits all four rows, so a connection that
    // answered with a constant would fail in at least one.
    const Case cases[] = {{1, "WIN1252", 8192, false},
                          {3, "UTF8", 16384, false},
                          {1, "WIN1252", 4096, true},
                          {3, "NONE", 8192, true}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        if (c.remote && !server)
            continue; // the embedded cases still ran
        SCOPED_TRACE(QStringLiteral("dialect %1, %2, %3")
                         .arg(c.dialect)
                         .arg(QLatin1String(c.charset))
                         .arg(c.remote ? QStringLiteral("server") : QStringLiteral("embedded"))
                         .toStdString());
        // Dialect and page size together differ in every row: facts1_8192, facts3_16384,
        // facts1_4096, facts3_8192.
        const QString file = uniqueName(QStringLiteral("facts%1_%2").arg(c.dialect).arg(c.pageSize));
        const QString name = c.remote ? server->databaseName(file) : dir.filePath(file);
        const QStringList params = c.remote ? server->params() : kelb::test::TestDatabase::params();
        plat::db::CreateOptions options;
        options.dialect = c.dialect;
        options.pageSize = c.pageSize;
        options.defaultCharset = QString::fromLatin1(c.charset);
        // Created through the database layer alone, so the connection meets a database it did not
        // make and has to read its facts from there.
        plat::db::Database::createDatabase(name, params, options);

        // The owner fills the linked database before connecting, with no character set.
        QStringList connectParams =
            c.remote ? server->params() : QStringList{QStringLiteral("user_name=SYSDBA")};
        Linked l(name, connectParams);
        l.conn.setConnected(true);
        // Ends the test on failure, since the checks below compare facts that are read while
        // connecting.
        ASSERT_TRUE(l.conn.Connected()) << l.errors.join(u'\n').toStdString();
        EXPECT_TRUE(l.errors.isEmpty());
        EXPECT_EQ(l.beforeConnect, 1);
        EXPECT_EQ(l.afterConnect, 1);
        // The test has started no transaction: connecting leaves one open by itself.
        EXPECT_TRUE(l.conn.InTransaction());

        const TIBEngineOptions& o = l.conn.IBServerOptions();
        const TIBDatabaseOptions& f = o.IBDatabaseOptions;
        EXPECT_TRUE(f.ServerVersion.contains(QStringLiteral("Firebird 3.0")))
            << f.ServerVersion.toStdString();
        EXPECT_EQ(o.SQLServerVersion, st_Firebird_30) << "the version the server reports";
        // 12.0 is the on-disk structure of Firebird 3.0, so these two numbers belong with the
        // server version checked above and change with it.
        EXPECT_EQ(f.ODSMajorVersion, 12);
        EXPECT_EQ(f.ODSMinorVersion, 0);
        EXPECT_EQ(f.PageSize, c.pageSize);
        // Neither this nor the sweep interval was set in CreateOptions. Both are the values
        // Firebird gives a new database.
        EXPECT_EQ(f.ForcedWrites, 1);
        EXPECT_EQ(f.SweepInterval, 20000);
        EXPECT_EQ(f.ReadOnly, 0);
        // The buffer count depends on the server's configuration and the implementation number on
        // its platform, so they are only required to be filled.
        EXPECT_GT(f.NumBuffers, 0);
        EXPECT_GT(f.DBImplementationNo, 0);
        EXPECT_EQ(f.DBSQLDialect, c.dialect);
        // The database's own character set and dialect are adopted ...
        EXPECT_EQ(o.SQLDialect, c.dialect);
        EXPECT_EQ(o.DBCharSet(), QString::fromLatin1(c.charset));
        // ... the attachment took that character set, and kept the dialect it sends statements in.
        EXPECT_EQ(paramOf(l.database.params(), QStringLiteral("lc_ctype")), QString::fromLatin1(c.charset));
        // In the dialect 3 rows the two values differ: the options say 3 while the attachment
        // still says 1.
        EXPECT_EQ(l.database.sqlDialect(), 1);
        // The test set the name and the user only on the linked database, so the connection must
        // have taken them over into its options.
        EXPECT_EQ(l.conn.ConnectionOptions().DatabaseName, name);
        EXPECT_EQ(l.conn.ConnectionOptions().UserName, QStringLiteral("SYSDBA"));

        const QString info = l.conn.TestConnectInfo(false);
        // Whole lines are compared, with the padded label and the CR LF at the end, so a change of
        // the layout fails here too.
        EXPECT_TRUE(info.contains(QStringLiteral("ODS version   : 12.0\r\n"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("SQL Dialect   : %1\r\n").arg(c.dialect)));
        EXPECT_TRUE(info.contains(QStringLiteral("Page size     : %1\r\n").arg(c.pageSize)));
        EXPECT_TRUE(info.contains(QStringLiteral("Forced writes : On\r\n")));
        EXPECT_TRUE(info.contains(QStringLiteral("Read-only     : False\r\n")));
        EXPECT_TRUE(l.log.contains(QStringLiteral("Server version: ") + f.ServerVersion))
            << l.log.join(u'\n').toStdString();
        // Only the server rows have a password that could turn up. The log and the errors are both
        // searched.
        if (c.remote) {
            for (const QString& line : l.log + l.errors)
                EXPECT_FALSE(line.contains(server->password)) << "no password in the log";
        }

        // The drop needs an attachment, but the connection has to be closed first. The database
        // layer therefore attaches once more on its own and drops the database, which on a server
        // would not vanish with the temporary folder.
        l.conn.setConnected(false);
        EXPECT_FALSE(l.conn.Connected());
        l.database.connect();
        l.database.dropDatabase();
    }
}

TEST(TDBCConnectionIBX, AttachesAgainWithTheDatabaseCharacterSetSoTextsReadRight) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("utf8.fdb"));
    {
        // The scope destroys the writer's statement, transaction and database, in that order,
        // before the connection under test opens the file.
        plat::db::CreateOptions options;
        options.defaultCharset = QStringLiteral("UTF8");
        const QStringList utf8 = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};
        plat::db::Database db(name, utf8);
        db.createDatabase(options);
        plat::db::Transaction t(&db);
        t.executeImmediate(QStringLiteral("create table PLACES (NAME varchar(20))"));
        // Firebird makes a new table usable for other statements once its creation is committed,
        // so this commit has to come before the insert.
        t.commit();
        plat::db::Statement ins(&t, QStringLiteral("insert into PLACES values (:N)"));
        // Windows-1252 has no Ł, ź or Ω. The text can be read back whole only if the attachment
        // really changed from the WIN1252 asked for to UTF8.
        ins.param(QStringLiteral("N")).setString(QStringLiteral("Łódź Ωmega"));
        ins.execute();
        t.commit();
    }
    // Asked for WIN1252, the database answers UTF8: the connection takes UTF8.
    Linked l(name, {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=WIN1252")});
    l.conn.setConnected(true);
    ASSERT_TRUE(l.conn.Connected()) << l.errors.join(u'\n').toStdString();
    // Changing the character set takes a second attachment, but OnBeforeConnect is raised just
    // once.
    EXPECT_EQ(l.beforeConnect, 1);
    EXPECT_EQ(l.conn.IBServerOptions().DBCharSet(), QStringLiteral("UTF8"));
    // Declared after l, so the query is destroyed before the connection that made it.
    std::unique_ptr<TDBCQuery> q = l.conn.CreateQuery();
    q->setSQLText(QStringLiteral("select NAME from PLACES"));
    q->Open();
    ASSERT_FALSE(q->Eof());
    // The column is NAME and is asked for in lower case: the lookup ignores case.
    EXPECT_EQ(q->FieldByName(QStringLiteral("name")).asString(), QStringLiteral("Łódź Ωmega"));
    q->Close();

    // A reconnect with another character set rebuilds the parameters from the options and keeps
    // the connection usable for the same query.
    l.conn.ReConnect(QStringLiteral("NONE"));
    EXPECT_TRUE(l.conn.Connected());
    EXPECT_EQ(paramOf(l.database.params(), QStringLiteral("lc_ctype")), QStringLiteral("NONE"));
    EXPECT_EQ(paramOf(l.database.params(), QStringLiteral("user_name")), QStringLiteral("SYSDBA"));
    EXPECT_EQ(l.conn.IBServerOptions().DBCharSet(), QStringLiteral("UTF8")) << "the option is not touched";
    // The query made before the reconnect opens again without being given its text a second time.
    q->Open();
    EXPECT_FALSE(q->Eof());
    q->Close();
    l.conn.setConnected(false);
}

TEST(TDBCConnectionIBX, QueryParametersFollowTheTextAndBindEveryReference) {
    kelb::test::TestDatabase db;
    db.exec({QStringLiteral("create table T (A integer, B integer, S varchar(20))"),
             QStringLiteral("insert into T values (1, 1, 'one')"),
             QStringLiteral("insert into T values (2, 1, 'two')"),
             QStringLiteral("insert into T values (2, 2, 'both')")});
    // Closes the helper's attachment before the connection opens the same file by its path.
    db.disconnect();
    Linked l(db.path(), kelb::test::TestDatabase::params());
    l.conn.setConnected(true);
    ASSERT_TRUE(l.conn.Connected());

    std::unique_ptr<TDBCQuery> q = l.conn.CreateQuery();
    q->setSQLText(QStringLiteral("select S from T where A = :V and B = :V and S <> ':V'"));
    // Each reference outside quotes has its own entry, so V counts twice, and the quoted ':V' is
    // plain text.
    ASSERT_EQ(q->Params()->Count(), 2);
    // Set once, the value must reach both entries. With 2 in each, only the row (2, 2, 'both')
    // fits; an entry left null would match no row.
    q->ParamByName(QStringLiteral("v"))->setAsInteger(2);
    q->Open();
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("S")).asString(), QStringLiteral("both"));
    q->Next();
    EXPECT_TRUE(q->Eof());
    q->Close();

    // A new text keeps the value of a name that survives and drops the others.
    q->ParamByName(QStringLiteral("V"))->setAsInteger(1);
    q->setSQLText(QStringLiteral("select count(*) from T where B = :V or S = :W"));
    EXPECT_EQ(q->ParamByName(QStringLiteral("V"))->Value.toInt(), 1);
    EXPECT_TRUE(q->ParamByName(QStringLiteral("W"))->IsNull());
    q->Open();
    // B = 1 finds the rows 'one' and 'two'. W is null, so S = :W is true for no row, and the count
    // is 2.
    EXPECT_EQ(q->Fields(0).asInteger(), 2);
    EXPECT_EQ(q->FieldCount(), 1);
    // Indexes start at 0, so 1 is already past the single column. A bad index and an unknown name
    // both raise.
    EXPECT_THROW(q->Fields(1), plat::Error);
    EXPECT_THROW(q->FieldByName(QStringLiteral("NOPE")), plat::Error);
    q->Close();

    // Without parameter checking a routine body keeps its ":x" for its own variables.
    q->setParamCheck(false);
    // The list entries are the lines of one statement, whose suspend hands out a single row with R
    // = 5.
    q->setSQL({QStringLiteral("execute block returns (R integer) as"),
               QStringLiteral("declare x integer = 5;"), QStringLiteral("begin r = :x; suspend; end")});
    q->Open();
    EXPECT_EQ(q->Fields(0).asInteger(), 5);
    q->Close();

    // A failing statement raises the server's text to the caller.
    q->setSQLText(QStringLiteral("select * from NO_SUCH_TABLE"));
    // A try block instead of EXPECT_THROW, because the text of the exception is checked as well.
    try {
        q->Open();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.message().toStdString();
    }
    // Ends the transaction in which the statement failed, so that closing the connection has only
    // the insert below to commit.
    l.conn.Rollback();

    // Closing the connection commits what its transaction still holds.
    q->setSQLText(QStringLiteral("insert into T values (9, 9, 'kept')"));
    q->ExecSQL();
    EXPECT_TRUE(l.conn.InTransaction());
    l.conn.setConnected(false);
    // A second attachment sees committed rows only, so finding A = 9 proves that closing did not
    // roll back.
    plat::db::Database check(db.path(), kelb::test::TestDatabase::params());
    check.connect();
    plat::db::Transaction t(&check);
    plat::db::Statement kept(&t, QStringLiteral("select S from T where A = 9"));
    kept.open();
    ASSERT_FALSE(kept.eof());
    EXPECT_EQ(kept.asString(0), QStringLiteral("kept"));
}

TEST(TDBCConnectionIBX, CreatesTheDatabaseOfItsOptionsAndLeavesItAttached) {
    // Declared first and so destroyed last, after the objects that work on the file in it.
    QTemporaryDir dir;
    plat::db::Database database;
    TDBCConnectionIBX conn;
    conn.setDatabase(&database);
    // The linked database is given no name or parameters here, so CreateDatabase has to take them
    // from the options.
    conn.ConnectionOptions().DatabaseName = dir.filePath(QStringLiteral("new.fdb"));
    conn.ConnectionOptions().UserName = QStringLiteral("SYSDBA");
    conn.IBServerOptions().SQLDialect = 3;
    conn.IBServerOptions().IBDatabaseOptions.PageSize = 4096;
    conn.IBServerOptions().setDBCharSet(QStringLiteral("utf8"));
    QStringList errors;
    conn.OnErrorMessage = [&](QObject*, const QString& t) { errors << t; };
    ASSERT_TRUE(conn.CreateDatabase()) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(database.connected());
    // Asked of the created database, because the connection's options hold just what the test
    // itself put there.
    const plat::db::DatabaseInfo info = database.databaseInfo();
    EXPECT_EQ(info.sqlDialect, 3);
    EXPECT_EQ(info.pageSize, 4096);
    // Creating it again fails with the server's text and reports it.
    EXPECT_FALSE(conn.CreateDatabase());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.first().isEmpty());
    conn.setDatabase(nullptr);

    TDBCConnectionIBX unlinked;
    unlinked.setObjectName(QStringLiteral("DBCConnection1"));
    unlinked.OnErrorMessage = [&](QObject*, const QString& t) { errors << t; };
    EXPECT_FALSE(unlinked.CreateDatabase());
    unlinked.setConnected(true);
    EXPECT_FALSE(unlinked.Connected());
    // mid(1) passes over the message of the repeated creation. Of the two left, one comes from
    // CreateDatabase and one from setConnected.
    EXPECT_EQ(errors.mid(1),
              (QStringList{QStringLiteral("TDBCConnectionIBX(DBCConnection1): Database not assigned."),
                           QStringLiteral("TDBCConnectionIBX(DBCConnection1): Database not assigned.")}));
}

TEST(TDBCConnectionIBX, AFileThatIsNoDatabaseOrAWrongPasswordIsReportedAndLeavesItClosed) {
    QTemporaryDir dir;
    const QString bogus = dir.filePath(QStringLiteral("notes.fdb"));
    {
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
    }
    struct Case {
        QString name;
        QStringList params;
        QString expected;
        // The password to look for in the messages. It is empty in the embedded rows, which skip
        // that check.
        QString secret;
    };
    std::vector<Case> cases = {
        {bogus, kelb::test::TestDatabase::params(), QStringLiteral("not a valid database"), {}},
        {dir.filePath(QStringLiteral("missing.fdb")),
         kelb::test::TestDatabase::params(),
         QStringLiteral("missing.fdb"),
         {}}};
    if (const std::optional<test::TestServer> server = test::testServer()) {
        // The prefix makes sure that the password differs from the server's.
        const QString wrong = QStringLiteral("wrong-") + server->password;
        // This test creates no any.fdb: the login is refused first, and so the expected text
        // speaks of user name and password.
        cases.push_back({server->databaseName(QStringLiteral("any.fdb")),
                         {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + wrong},
                         QStringLiteral("user name and password are not defined"),
                         wrong});
    }
    for (const Case& c : cases) {
        // Built anew for each row, so its lists and counters start out empty.
        Linked l(c.name, c.params);
        l.conn.setConnected(true);
        EXPECT_FALSE(l.conn.Connected());
        EXPECT_FALSE(l.database.connected());
        ASSERT_EQ(l.errors.size(), 1) << c.name.toStdString();
        EXPECT_TRUE(l.errors.first().contains(c.expected)) << l.errors.first().toStdString();
        EXPECT_EQ(l.afterConnect, 0);
        if (!c.secret.isEmpty()) {
            for (const QString& line : l.errors + l.log)
                EXPECT_FALSE(line.contains(c.secret)) << "the password is never shown";
        }
    }
}
