// Tests of the Firebird executor on real databases: what a run executes and reports, break on
// error, CONNECT statements and their passwords, descriptions, row statements and blob slices,
// and targets that fail: a file that is no database, a wrong password, a server that stops.
#include "src/common/dbcIBSQLExec.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcConnection_IBX.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/recording_feedback.h"
#include "tests/support/test_database.h"

using namespace dravik;

namespace {

// An executor on a connection to one database, with every line it reports collected.
struct Target {
    // Declared ahead of the connection and the executor, so it is built before them and destroyed
    // after them; both depend on it through the pointers the constructor sets.
    plat::db::Database database;
    TDBCConnectionIBX conn;
    TIBSQLExec exec;
    QStringList log;
    QStringList errors;
    QStringList connectionLines;

    // Linking opens nothing: the attach is left to the run, which some tests count or expect to
    // fail. The callbacks capture this, so a Target has to stay where it was built. The
    // connection's messages go to a list of their own, which lets the tests compare the executor's
    // errors and log lines exactly.
    Target(const QString& aName, const QStringList& aParams) : database(aName, aParams) {
        conn.setObjectName(QStringLiteral("DBCConnection2"));
        exec.setObjectName(QStringLiteral("IBSQLExec"));
        conn.setDatabase(&database);
        conn.OnLogNextLine = [this](QObject*, const QString& t) { connectionLines << t; };
        conn.OnErrorMessage = [this](QObject*, const QString& t) { connectionLines << t; };
        exec.setDBCConnection(&conn);
        exec.OnLogNextLine = [this](QObject*, const QString& t) { log << t; };
        exec.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
    }
    // The body runs while all members still exist: a connection that a test left open is closed
    // first, and only then is the database unlinked from it.
    ~Target() {
        if (conn.Connected())
            conn.setConnected(false);
        conn.setDatabase(nullptr);
    }
    /// The "< Exec SQL >" lines, in order.
    QStringList executed() const { return log.filter(QStringLiteral("< Exec SQL >")); }
    /// Everything shown or logged, the rendered script included.
    QStringList everything() {
        QStringList lines;
        exec.GetScript(lines, false);
        return lines + log + errors + connectionLines;
    }
};

// Reads the first column of every row of a select on a database file, through its own attachment.
QStringList column(const QString& aName, const QStringList& aParams, const QString& aSelect) {
    // Firebird has no dirty reads, so a separate attachment sees committed work only. That makes
    // the result proof of what a run really left behind, not of what its own transaction saw.
    plat::db::Database db(aName, aParams);
    db.connect();
    plat::db::Transaction t(&db);
    plat::db::Statement st(&t, aSelect);
    QStringList values;
    // A NULL becomes the text <null> so that it differs from an empty string. Trimming removes the
    // blanks that pad the CHAR names in the system tables; without it "T1" would not compare
    // equal.
    for (st.open(); !st.eof(); st.next())
        values << (st.isNull(0) ? QStringLiteral("<null>") : st.asString(0).trimmed());
    t.commit();
    return values;
}

// The flag leaves out the engine's own tables, and the sort gives the fixed order that the
// expected lists are written in.
QStringList relations(const QString& aName, const QStringList& aParams) {
    return column(aName, aParams,
                  QStringLiteral("select rdb$relation_name from rdb$relations where rdb$system_flag = 0 "
                                 "order by 1"));
}

// No filter on system objects here, so an expected list has to name every procedure in the
// database.
QStringList procedures(const QString& aName, const QStringList& aParams) {
    return column(aName, aParams, QStringLiteral("select rdb$procedure_name from rdb$procedures order by 1"));
}

// The script of the run tests: SET TERM blocks, a comment between two procedures, a statement
// that fails because its table exists, and statements after it.
void addRunScript(TIBSQLExec& aExec) {
    // The tests address these statements by position: 0 creates T1, 1 creates P1, 2 is the
    // comment, 3 creates P2, 4 repeats the CREATE TABLE and fails, 5 creates T2 and 6 inserts the
    // row. Moving one changes the indexes and counts expected below.
    aExec.Add(QStringLiteral("CREATE TABLE T1 (ID INTEGER)"), stStatement, QStringLiteral("T1"), dboTable,
              odbCreate);
    aExec.Add(QStringLiteral(
                  "CREATE PROCEDURE P1 RETURNS (X INTEGER) AS\r\nBEGIN\r\n  X = 1;\r\n  SUSPEND;\r\nEND"),
              stProcedure, QStringLiteral("P1"), dboProcedure, odbCreate);
    aExec.AddComment(QStringLiteral("/* Between the procedures */"));
    // The body selects from T1, and Firebird resolves that name when the procedure is created, so
    // statement 0 has to be in effect by now.
    aExec.Add(QStringLiteral(
                  "CREATE PROCEDURE P2 RETURNS (X INTEGER) AS\r\nBEGIN\r\n  FOR SELECT ID FROM T1 INTO :X "
                  "DO\r\n    SUSPEND;\r\nEND"),
              stProcedure, QStringLiteral("P2"), dboProcedure, odbCreate);
    aExec.Add(QStringLiteral("CREATE TABLE T1 (ID INTEGER)"), stStatement, QStringLiteral("T1"), dboTable,
              odbCreate);
    aExec.Add(QStringLiteral("CREATE TABLE T2 (ID INTEGER)"), stStatement, QStringLiteral("T2"), dboTable,
              odbCreate);
    aExec.Add(QStringLiteral("INSERT INTO T1 (ID) VALUES (7)"), stInsert, QStringLiteral("T1"), dboTable,
              odbInsert);
}

} // namespace

// Runs the same seven statements in four ways on a fresh database each time. What came before the
// failing statement 4 has to be there in all four; break on error decides only whether statements
// 5 and 6 run.
TEST(TIBSQLExec, RunsTheScriptAndReportsExactlyWhatRanWithAndWithoutBreakOnError) {
    struct Case {
        bool breakOnError;
        bool loadedFromText;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(
            QStringLiteral("break %1, loaded %2").arg(c.breakOnError).arg(c.loadedFromText).toStdString());
        kelb::test::TestDatabase db;
        // From here on the file is reached only through the target's connection and the short
        // attachments made by column().
        db.disconnect();
        Target t(db.path(), kelb::test::TestDatabase::params());
        t.exec.setBreakOnError(c.breakOnError);
        addRunScript(t.exec);
        if (c.loadedFromText) {
            // The rendered script, loaded back: what a script file holds runs the same way.
            QStringList text;
            t.exec.GetScript(text, false);
            t.exec.LoadScript(text);
            // Still seven after the reload: loading replaces the statements instead of adding to
            // them, the comment remains a statement, and the SET TERM lines of the text do not
            // count. The positions used below therefore hold for both ways of filling the script.
            ASSERT_EQ(t.exec.StatementsCount(), 7) << text.join(u'\n').toStdString();
            EXPECT_EQ(t.log,
                      (QStringList{QStringLiteral("Loading script..."), QStringLiteral("Script loaded.")}));
            // Drops the two loading lines, so that the first log line checked below belongs to the
            // run.
            t.log.clear();
        }

        // One failed statement makes the whole run return false, even when break on error is off
        // and the remaining statements succeed.
        EXPECT_FALSE(t.exec.ExecuteScript());
        EXPECT_EQ(t.exec.Errors(), 1);
        ASSERT_EQ(t.errors.size(), 1);
        EXPECT_TRUE(t.errors.first().contains(QStringLiteral("T1"))) << t.errors.first().toStdString();
        // The message is also kept on the statement that caused it, word for word as reported,
        // while the statement before it stays without one.
        EXPECT_EQ(t.exec.GetStatement(4)->ErrMsg, t.errors.first());
        EXPECT_TRUE(t.exec.GetStatement(3)->ErrMsg.isEmpty());
        EXPECT_EQ(t.log.first(), QStringLiteral("Updating target database..."));
        EXPECT_EQ(t.log.last(), QStringLiteral("< Script executed: 1 errors... >"));
        EXPECT_FALSE(t.log.contains(QStringLiteral("< Script executed succesfully! >")));
        EXPECT_FALSE(t.conn.Connected()) << "closed again, as before the run";

        // Both procedures come before the failure, so they exist in every case: breaking off does
        // not undo what had already run.
        EXPECT_EQ(procedures(db.path(), kelb::test::TestDatabase::params()),
                  (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
        if (c.breakOnError) {
            EXPECT_TRUE(t.log.contains(QStringLiteral("< Break on Error! >")));
            // Positions 0 to 4 give five lines: the comment at 2 is logged like a statement, and
            // so is the failing one at 4.
            EXPECT_EQ(t.executed().size(), 5) << t.log.join(u'\n').toStdString();
            EXPECT_EQ(relations(db.path(), kelb::test::TestDatabase::params()),
                      QStringList{QStringLiteral("T1")});
            // T1 itself was made, but the insert at position 6 was never reached.
            EXPECT_TRUE(
                column(db.path(), kelb::test::TestDatabase::params(), QStringLiteral("select ID from T1"))
                    .isEmpty());
        } else {
            EXPECT_FALSE(t.log.contains(QStringLiteral("< Break on Error! >")));
            // All seven positions are logged, the failed one among them.
            EXPECT_EQ(t.executed().size(), 7);
            EXPECT_EQ(relations(db.path(), kelb::test::TestDatabase::params()),
                      (QStringList{QStringLiteral("T1"), QStringLiteral("T2")}));
            EXPECT_EQ(
                column(db.path(), kelb::test::TestDatabase::params(), QStringLiteral("select ID from T1")),
                QStringList{QStringLiteral("7")});
        }
    }
}

// Three results that must not be mixed up: a script that ran, a script with nothing to run, which
// also counts as success, and a script that has no connection to run on.
TEST(TIBSQLExec, AScriptWithoutErrorsSucceedsAndAnEmptyOneTouchesNoConnection) {
    kelb::test::TestDatabase db;
    db.disconnect();
    {
        Target t(db.path(), kelb::test::TestDatabase::params());
        t.exec.Add(QStringLiteral("CREATE TABLE OK1 (ID INTEGER)"), stStatement);
        EXPECT_TRUE(t.exec.ExecuteScript());
        EXPECT_EQ(t.exec.Errors(), 0);
        EXPECT_EQ(t.log.last(), QStringLiteral("< Script executed succesfully! >"));
    }
    // An empty script: no attach at all (the database named does not even exist).
    QTemporaryDir dir;
    Target empty(dir.filePath(QStringLiteral("missing.fdb")), kelb::test::TestDatabase::params());
    int connects = 0;
    // Counts attempts to connect. The file named does not exist, so an attach would also show up
    // as an error.
    empty.conn.OnBeforeConnect = [&](QObject*) { ++connects; };
    EXPECT_TRUE(empty.exec.ExecuteScript());
    EXPECT_EQ(empty.log, QStringList{QStringLiteral("Update script is empty.")});
    EXPECT_EQ(connects, 0);
    EXPECT_TRUE(empty.errors.isEmpty());

    TIBSQLExec unbound;
    unbound.setObjectName(QStringLiteral("IBSQLExec"));
    QStringList errors;
    unbound.OnErrorMessage = [&](QObject*, const QString& e) { errors << e; };
    // With a statement in the script, the false result comes from the unassigned connection and
    // not from there being nothing to run. The object name set above appears in the expected
    // message.
    unbound.Add(QStringLiteral("CREATE TABLE X (ID INTEGER)"), stStatement);
    EXPECT_FALSE(unbound.ExecuteScript());
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("TIBSQLExec(IBSQLExec): Connection property not assigned.")});
}

// Values are found by keyword and not by position, so a statement may leave out any of USER,
// PASSWORD and ROLE.
TEST(TIBSQLExec, ReadsConnectStatementsByTheirKeywords) {
    struct Case {
        const char* text;
        const char* database;
        const char* user;
        const char* password;
        const char* role;
    };
    // The second case skips USER and still finds the other two; its doubled quote 'o''brien' is
    // read as o'brien. The third has lower-case keywords, no quotes and a closing semicolon that
    // must not become part of the password.
    const Case cases[] = {
        {"CONNECT 'srv:/data/a.fdb' USER 'SYSDBA' PASSWORD 'pw' ROLE 'ADMIN'", "srv:/data/a.fdb", "SYSDBA",
         "pw", "ADMIN"},
        {"CONNECT '/data/a.fdb' PASSWORD 'o''brien' ROLE 'R'", "/data/a.fdb", "", "o'brien", "R"},
        {"connect /data/b.fdb user sysdba password masterkey;", "/data/b.fdb", "sysdba", "masterkey", ""},
        {"CONNECT '/data/c.fdb'", "/data/c.fdb", "", "", ""},
    };
    for (const Case& c : cases) {
        TIBSQLExec exec;
        // A value left from an earlier statement must not survive: the second and fourth cases
        // have no USER, and both expect an empty user name instead of this one.
        exec.ConnectionOptions().UserName = QStringLiteral("stale");
        exec.ParseConnect(QString::fromUtf8(c.text));
        EXPECT_EQ(exec.ConnectionOptions().DatabaseName, QString::fromUtf8(c.database)) << c.text;
        EXPECT_EQ(exec.ConnectionOptions().UserName, QString::fromUtf8(c.user)) << c.text;
        EXPECT_EQ(exec.ConnectionOptions().Password, QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(exec.ConnectionOptions().RoleName, QString::fromUtf8(c.role)) << c.text;
    }
    // What the options write, the statement reads back.
    TIBSQLExec exec;
    // The path and the password each contain a single quote, which the writer has to escape and
    // the parser has to undo for the comparison to hold.
    TConnectionOptions o;
    o.DatabaseName = QStringLiteral("/data/it's.fdb");
    o.Password = QStringLiteral("a'b");
    o.RoleName = QStringLiteral("R");
    exec.ParseConnect(exec.IBServerOptions().ConnectDatabaseDef(o));
    EXPECT_EQ(exec.ConnectionOptions().DatabaseName, o.DatabaseName);
    EXPECT_EQ(exec.ConnectionOptions().Password, o.Password);
    EXPECT_EQ(exec.ConnectionOptions().RoleName, o.RoleName);
}

// Runs a CONNECT followed by a CREATE TABLE, once with the right password and once with a wrong
// one, and searches all the output for the password in both cases, since an error path could print
// it as well.
TEST(TIBSQLExec, ConnectStatementsRunThroughTheServerAndTheirPasswordIsShownNowhere) {
    REQUIRE_TEST_SERVER(server);
    // The process id keeps test processes that run at the same time from using the same database
    // on the server.
    const QString name =
        server.databaseName(QStringLiteral("exec_connect_%1.fdb").arg(QCoreApplication::applicationPid()));
    plat::db::Database::createDatabase(name, server.params());
    struct Case {
        QString password;
        bool succeeds;
    };
    for (const Case& c :
         {Case{server.password, true}, Case{QStringLiteral("wrong-") + server.password, false}}) {
        // The owner fills the linked database from the connection's options, as the window does.
        Target t({}, {});
        // The target starts with no database name at all. The CONNECT statement's values are in
        // the connection's options by the time this is called, just before the attach, and copying
        // them here is what gives the attach a database and a login.
        t.conn.OnBeforeConnect = [&t](QObject*) {
            t.database.setDatabaseName(t.conn.ConnectionOptions().DatabaseName);
            t.database.setParams({QStringLiteral("user_name=") + t.conn.ConnectionOptions().UserName,
                                  QStringLiteral("password=") + t.conn.ConnectionOptions().Password});
        };
        // Without the break the run would go on to the CREATE TABLE after a failed CONNECT, and
        // the count of one executed line below would not hold.
        t.exec.setBreakOnError(true);
        TConnectionOptions options;
        options.DatabaseName = name;
        options.UserName = QStringLiteral("SYSDBA");
        options.Password = c.password;
        t.exec.Add(t.exec.IBServerOptions().ConnectDatabaseDef(options), stConnect);
        t.exec.Add(QStringLiteral("CREATE TABLE VIA_CONNECT (ID INTEGER)"), stStatement,
                   QStringLiteral("VIA_CONNECT"), dboTable, odbCreate);
        EXPECT_EQ(t.exec.ExecuteScript(), c.succeeds);
        if (c.succeeds) {
            EXPECT_TRUE(t.log.contains(QStringLiteral("Connect: \"") + name + u'"'))
                << t.log.join(u'\n').toStdString();
            // The test sets neither a dialect nor a character set, so this line shows the values
            // that apply without them.
            EXPECT_TRUE(t.log.contains(QStringLiteral("Dialect: 1. DBCharSet: WIN1252.")));
            EXPECT_TRUE(relations(name, server.params()).contains(QStringLiteral("VIA_CONNECT")));
        } else {
            ASSERT_EQ(t.errors.size(), 1);
            EXPECT_TRUE(t.errors.first().contains(QStringLiteral("user name and password are not defined")))
                << t.errors.first().toStdString();
            EXPECT_EQ(t.executed().size(), 1) << "nothing runs after the failed connect";
        }
        const QStringList shown = t.everything();
        // Requiring the masked form keeps the search below from passing merely because the CONNECT
        // statement was not shown at all.
        EXPECT_TRUE(shown.filter(QStringLiteral("PASSWORD '*****'")).size() >= 2)
            << shown.join(u'\n').toStdString();
        for (const QString& line : shown)
            EXPECT_FALSE(line.contains(c.password)) << line.toStdString();
        // Only the output is masked. The statement's own text has to keep the real password, or
        // the run could not connect with it.
        EXPECT_TRUE(t.exec.GetStatement(0)->Text.join(QString()).contains(c.password))
            << "kept for execution";
    }
    // This database lives on the server and not in a temporary folder, so it has to be dropped by
    // hand, and dropping needs an attachment.
    plat::db::Database drop(name, server.params());
    drop.connect();
    drop.dropDatabase();
}

// Builds a table and a field in an object list, lets the executor turn their descriptions into
// statements, and then reads back what the engine stored for each.
TEST(TIBSQLExec, DescriptionsAreWrittenAsCommentOnAndNeverIntoSystemTables) {
    kelb::test::TestDatabase db;
    db.exec(QStringLiteral("create table ORDERS (ID integer)"));
    db.disconnect();
    TObjs objs;
    objs.setDatabaseType(dbInterBase);
    objs.IBServerOptions().SQLServerVersion = st_Firebird_30;
    objs.IBServerOptions().SQLDialect = 1;
    auto table = std::make_unique<TTblData>(&objs);
    table->setObjName(QStringLiteral("ORDERS"));
    // The list takes ownership of the table, and the table's Flds takes the field; the raw
    // pointers returned stay usable only while objs lives.
    TTblData* tbl = objs.AddObj(std::move(table));
    // The apostrophe tests the quoting: it has to be escaped in the statement and arrive as a
    // single one in the database.
    tbl->setDescription(QStringLiteral("It's the orders"));
    auto fld = std::make_unique<TFldData>(&objs, tbl);
    fld->setObjName(QStringLiteral("ID"));
    fld->OwnName = QStringLiteral("ORDERS");
    fld->setDescription(QStringLiteral("Key"));
    TFldData* id = tbl->Flds.add(QStringLiteral("ID"), std::move(fld));

    Target t(db.path(), kelb::test::TestDatabase::params());
    // States the premise: the option in force asks for system table updates, and COMMENT ON has to
    // come out all the same.
    ASSERT_EQ(t.exec.IBServerOptions().IBCompareOptions.UpdateDescriptionMode, udSysTables);
    TStatement* st = t.exec.AddDescription(tbl);
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->Text.join(QString()).startsWith(QStringLiteral("COMMENT ON TABLE ORDERS IS")));
    ASSERT_NE(t.exec.AddDescription(id), nullptr);
    EXPECT_TRUE(t.exec.ExecuteScript()) << t.errors.join(u'\n').toStdString();
    EXPECT_EQ(t.log.filter(QStringLiteral("<Update Description>")).size(), 2);
    EXPECT_EQ(column(db.path(), kelb::test::TestDatabase::params(),
                     QStringLiteral(
                         "select rdb$description from rdb$relations where rdb$relation_name = 'ORDERS'")),
              QStringList{QStringLiteral("It's the orders")});
    EXPECT_EQ(
        column(db.path(), kelb::test::TestDatabase::params(),
               QStringLiteral("select rdb$description from rdb$relation_fields where rdb$field_name = 'ID'")),
        QStringList{QStringLiteral("Key")});
}

// Break on error is not switched on, so the run passes both failures: the second row with key 1
// and the second CREATE TABLE R. Neither may take the rows inserted around it along.
TEST(TIBSQLExec, AFailingRowOrStatementUndoesOnlyItselfAndRowsAreCommittedAtTheEnd) {
    kelb::test::TestDatabase db;
    db.disconnect();
    Target t(db.path(), kelb::test::TestDatabase::params());
    t.exec.Add(QStringLiteral("CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY)"), stStatement);
    // With the CREATE TABLE at position 0, these are positions 1 to 4, and the repeated key 1
    // fails at position 3.
    for (int id : {1, 2, 1, 3})
        t.exec.Add(QStringLiteral("INSERT INTO R VALUES (%1)").arg(id), stInsert);
    t.exec.Add(QStringLiteral("CREATE TABLE R (ID INTEGER)"), stStatement);
    t.exec.Add(QStringLiteral("INSERT INTO R VALUES (4)"), stInsert);
    EXPECT_FALSE(t.exec.ExecuteScript());
    EXPECT_EQ(t.exec.Errors(), 2) << t.errors.join(u'\n').toStdString();
    EXPECT_FALSE(t.exec.GetStatement(3)->ErrMsg.isEmpty());
    // Rows 1 and 2 came before a failure and row 3 between two. Row 4 follows the last CREATE
    // TABLE, so only the end of the run is left to commit it.
    EXPECT_EQ(
        column(db.path(), kelb::test::TestDatabase::params(), QStringLiteral("select ID from R order by ID")),
        (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
}

// A parameter named H, eight hex digits, an underscore and eight more stands for a slice of the
// blob file: the first number is the offset, the second the length. Other parameters get their
// value from OnGetParamValue.
TEST(TIBSQLExec, RowStatementsTakeBlobSlicesFromTheBlobFileBesideTheScript) {
    kelb::test::TestDatabase db;
    db.exec(QStringLiteral("create table B (ID integer, DATA blob sub_type 0)"));
    db.disconnect();
    QTemporaryDir dir;
    {
        // Both files are local to this block, so they are flushed and closed before the executor
        // reads them.
        QFile blobs(dir.filePath(QStringLiteral("rows.lob")));
        ASSERT_TRUE(blobs.open(QIODevice::WriteOnly));
        // Sixteen bytes in which each character is the hex digit of its own offset, so a slice
        // shows where it was taken from.
        blobs.write("0123456789abcdef");
        QFile scriptFile(dir.filePath(QStringLiteral("rows.sql")));
        ASSERT_TRUE(scriptFile.open(QIODevice::WriteOnly));
        // Offset 2 with length 5 gives 23456. Offset 10 with length 0 gives an empty blob, here
        // with a lower-case h. Offset 14 with length 9 would end at 23, past the 16 bytes, so that
        // insert fails.
        scriptFile.write("SET BLOBFILE 'rows.lob';\n"
                         "INSERT INTO B (ID, DATA) VALUES (:ID, :H00000002_00000005);\n"
                         "INSERT INTO B (ID, DATA) VALUES (2, :h0000000A_00000000);\n"
                         "INSERT INTO B (ID, DATA) VALUES (3, :H0000000E_00000009);\n");
    }
    Target t(db.path(), kelb::test::TestDatabase::params());
    t.exec.OnGetParamValue = [](QObject*, TParam* p) {
        if (p->Name == QLatin1String("ID"))
            p->setAsInteger(1);
    };
    // Loading from a file also records the script's name, and its folder is where the bare name
    // rows.lob is looked up.
    t.exec.LoadFromFile(dir.filePath(QStringLiteral("rows.sql")));
    EXPECT_EQ(t.exec.ScriptFileName(), dir.filePath(QStringLiteral("rows.sql")));
    // SET BLOBFILE is a statement of its own ahead of the three inserts.
    ASSERT_EQ(t.exec.StatementsCount(), 4);
    EXPECT_FALSE(t.exec.ExecuteScript());
    EXPECT_EQ(t.exec.BlobFileName(), dir.path() + QStringLiteral("/rows.lob"));
    ASSERT_EQ(t.errors.size(), 1) << "the slice past the end of the file";
    EXPECT_TRUE(t.errors.first().contains(QStringLiteral("H0000000E_00000009")));
    // The result 2: shows that a slice of length zero is stored as an empty blob, since a NULL
    // would read 2:<null>. Row 3 is missing because its slice failed, and the 1 of the first row
    // came from the callback.
    EXPECT_EQ(
        column(db.path(), kelb::test::TestDatabase::params(),
               QStringLiteral(
                   "select ID || ':' || coalesce(cast(DATA as varchar(20)), '<null>') from B order by ID")),
        (QStringList{QStringLiteral("1:23456"), QStringLiteral("2:")}));

    // Without the file the statement fails and names it; without a script name a bare file name
    // has no folder to be found in.
    Target missing(db.path(), kelb::test::TestDatabase::params());
    // Nothing is loaded here; the name alone supplies the folder in which gone.lob is looked for.
    missing.exec.setScriptFileName(dir.filePath(QStringLiteral("rows.sql")));
    missing.exec.Add(QStringLiteral("SET BLOBFILE 'gone.lob'"), stSetBlobFile, QStringLiteral("gone.lob"));
    EXPECT_FALSE(missing.exec.ExecuteScript());
    EXPECT_EQ(missing.errors,
              QStringList{QStringLiteral("BlobFile not found: ") + dir.path() + QStringLiteral("/gone.lob")});
    missing.exec.setScriptFileName({});
    // The same executor runs again, so the first run's message is cleared to leave only the second
    // one for the comparison.
    missing.errors.clear();
    EXPECT_FALSE(missing.exec.ExecuteScript());
    EXPECT_EQ(missing.errors, QStringList{QStringLiteral("ScriptFileName not specified (for BlobFile).")});

    Target noFile(db.path(), kelb::test::TestDatabase::params());
    // A missing script file is reported through OnErrorMessage, like the errors of a run.
    noFile.exec.LoadFromFile(dir.filePath(QStringLiteral("none.sql")));
    EXPECT_EQ(noFile.errors,
              QStringList{QStringLiteral("File not found: ") + dir.filePath(QStringLiteral("none.sql"))});
}

// Shows how the two entry points meet: ExecuteStatement marks its statement as disabled, and
// ExecuteScript later logs such a statement as skipped instead of creating the table a second
// time.
TEST(TIBSQLExec, AStatementRunOnItsOwnIsSkippedByTheNextRunAndAStopEndsARunAsNotDone) {
    kelb::test::TestDatabase db;
    db.disconnect();
    Target t(db.path(), kelb::test::TestDatabase::params());
    TStatement* first = t.exec.Add(QStringLiteral("CREATE TABLE S1 (ID INTEGER)"), stStatement,
                                   QStringLiteral("S1"), dboTable, odbCreate);
    t.exec.Add(QStringLiteral("CREATE TABLE S2 (ID INTEGER)"), stStatement, QStringLiteral("S2"), dboTable,
               odbCreate);
    t.exec.Add(QStringLiteral("CREATE TABLE S3 (ID INTEGER)"), stStatement, QStringLiteral("S3"), dboTable,
               odbCreate);
    t.exec.ExecuteStatement(first);
    EXPECT_TRUE(first->Disabled);
    // Running a single statement closes the connection it opened and commits its work, as the
    // separate read on the next line shows.
    EXPECT_FALSE(t.conn.Connected());
    EXPECT_EQ(relations(db.path(), kelb::test::TestDatabase::params()), QStringList{QStringLiteral("S1")});

    // A stop request, made after the second statement, ends the run there.
    kelb::test::RecordingFeedback run;
    t.exec.setFeedback(&run);
    // The index is the position in the script, not a count of what ran: S2 has index 1 although S1
    // is skipped. The stop takes effect before S3.
    t.exec.OnAfterStatementExecute = [&run](QObject*, int index) {
        if (index == 1)
            run.cancel();
    };
    const bool done = t.exec.ExecuteScript();
    // No statement failed here; being cut short is enough for the result to be false.
    EXPECT_FALSE(done);
    EXPECT_TRUE(t.log.contains(QStringLiteral("< Skipping statement >: S1: create")));
    EXPECT_EQ(t.log.last(), QStringLiteral("< Script execution stopped before its end! >"));
    EXPECT_EQ(relations(db.path(), kelb::test::TestDatabase::params()),
              (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
}

// A stop (the program asked to end) between the statements of a run: what the run had not yet
// committed goes back, and the log says what stays. The rows and tables a run can leave are read
// through an attachment of their own.
TEST(TIBSQLExec, AStoppedRunCommitsNothingItHadNotCommittedAndTellsWhatStays) {
    struct Case {
        const char* what;
        bool grouped;
        bool breakOnError;
        int stopAfter;   // the index of the statement after which the stop is asked for
        bool failAtStop; // the stop comes while that statement runs, and it fails (as one does
                         // when the engine shuts down on the signal that asked for the stop)
        int committed;   // statements committed before the stop
    };
    // The script: a table made, rows inserted, changed and deleted, another table made. Run
    // grouped (the schema update) or not (a table data update holds rows only).
    const Case cases[] = {
        {"grouped, after the first statement", true, true, 0, false, 0},
        {"grouped, after the rows", true, true, 3, false, 0},
        {"grouped, after the last statement, before the commit", true, true, 4, false, 0},
        {"grouped, as a statement failed", true, true, 3, true, 0},
        {"one by one, rows after a committed table", false, true, 3, false, 1},
        {"one by one, rows as a row statement failed", false, true, 2, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kelb::test::TestDatabase db;
        db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(5))"));
        // These two rows must read 1a and 2b at the end of every case, because the stop comes
        // before any row change is committed.
        db.exec(QStringLiteral("INSERT INTO T VALUES (1, 'a')"));
        db.exec(QStringLiteral("INSERT INTO T VALUES (2, 'b')"));
        db.disconnect();
        Target t(db.path(), kelb::test::TestDatabase::params());
        t.exec.setGroupStatements(c.grouped);
        t.exec.setBreakOnError(c.breakOnError);
        t.exec.Add(QStringLiteral("CREATE TABLE N1 (ID INTEGER)"), stStatement, QStringLiteral("N1"),
                   dboTable, odbCreate);
        t.exec.Add(QStringLiteral("INSERT INTO T VALUES (3, 'c')"), stInsert);
        // The failing form gives row 1 the key that row 2 already has, which breaks the primary
        // key.
        t.exec.Add(c.failAtStop && c.stopAfter == 2 ? QStringLiteral("UPDATE T SET ID = 2 WHERE ID = 1")
                                                    : QStringLiteral("UPDATE T SET V = 'x' WHERE ID = 1"),
                   stUpdate);
        // The failing form creates T, which exists already. The statement type is switched along
        // with the text, so that it is not run as a delete.
        t.exec.Add(c.failAtStop && c.stopAfter == 3 ? QStringLiteral("CREATE TABLE T (ID INTEGER)")
                                                    : QStringLiteral("DELETE FROM T WHERE ID = 2"),
                   c.failAtStop && c.stopAfter == 3 ? stStatement : stDelete);
        t.exec.Add(QStringLiteral("CREATE TABLE N2 (ID INTEGER)"), stStatement, QStringLiteral("N2"),
                   dboTable, odbCreate);
        kelb::test::RecordingFeedback run;
        t.exec.setFeedback(&run);
        // A statement that fails at the stop is one the stop came during.
        (c.failAtStop ? t.exec.OnBeforeStatementExecute : t.exec.OnAfterStatementExecute) = [&](QObject*,
                                                                                                int index) {
            // In the hook before execution the request comes ahead of the statement, which still
            // runs and fails. Either way the statement at stopAfter is the last one executed: 3
            // gives four lines in the log.
            if (index == c.stopAfter)
                run.cancel();
        };
        EXPECT_FALSE(t.exec.ExecuteScript());
        EXPECT_EQ(t.exec.Errors(), c.failAtStop ? 1 : 0);
        EXPECT_EQ(t.executed().size(), c.stopAfter + 1);
        EXPECT_TRUE(t.exec.Stopped());
        EXPECT_EQ(t.exec.CommittedStatements(), c.committed);
        EXPECT_EQ(relations(db.path(), kelb::test::TestDatabase::params()),
                  c.committed > 0 ? (QStringList{QStringLiteral("N1"), QStringLiteral("T")})
                                  : QStringList{QStringLiteral("T")});
        EXPECT_EQ(column(db.path(), kelb::test::TestDatabase::params(),
                         QStringLiteral("select ID || V from T order by ID")),
                  (QStringList{QStringLiteral("1a"), QStringLiteral("2b")}));
        // Keeps the index of the last line but one valid; the stop message comes last and the
        // account of what was committed just before it.
        ASSERT_GE(t.log.size(), 2);
        EXPECT_EQ(t.log.last(), QStringLiteral("< Script execution stopped before its end! >"));
        EXPECT_EQ(t.log[t.log.size() - 2],
                  c.committed == 0 ? QStringLiteral("< Nothing the script ran was committed. >")
                                   : QStringLiteral("< %1 statement(s) had been committed before the stop; "
                                                    "nothing the script ran after them was committed. >")
                                         .arg(c.committed))
            << t.log.join(u'\n').toStdString();
        // Break on error is set in every case, also where a statement failed, yet the run has to
        // report the stop and not a break.
        EXPECT_FALSE(t.log.contains(QStringLiteral("< Break on Error! >")));
    }
}

// The file exists but its content is no database, so the failure comes from the attach. It counts
// as one error for the whole run, not one for each of the two statements.
TEST(TIBSQLExec, ATargetThatIsNoDatabaseFailsTheRunAndNothingRuns) {
    QTemporaryDir dir;
    const QString bogus = dir.filePath(QStringLiteral("KELB7.FDB"));
    {
        QFile f(bogus);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(16384, '\x5a'));
    }
    Target t(bogus, kelb::test::TestDatabase::params());
    t.exec.setBreakOnError(true);
    t.exec.Add(QStringLiteral("CREATE TABLE A (ID INTEGER)"), stStatement);
    t.exec.Add(QStringLiteral("CREATE TABLE B (ID INTEGER)"), stStatement);
    EXPECT_FALSE(t.exec.ExecuteScript());
    EXPECT_EQ(t.exec.Errors(), 1);
    ASSERT_EQ(t.errors.size(), 1);
    EXPECT_TRUE(t.errors.first().contains(QStringLiteral("not a valid database")))
        << t.errors.first().toStdString();
    EXPECT_TRUE(t.executed().isEmpty());
    EXPECT_EQ(t.log.last(), QStringLiteral("< Script executed: 1 errors... >"));
    EXPECT_FALSE(t.conn.Connected());
}

// Kills the server after the second of four tables. The third is the first to meet the dead
// connection and carries the error; the fourth must not be tried.
TEST(TIBSQLExec, AServerThatStopsMidScriptFailsTheRunAndNothingRunsAfterTheBreak) {
    if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")))
        GTEST_SKIP() << "no Firebird server program";
    // A server of its own, because killing a shared one would break other tests.
    test::OwnServer own;
    ASSERT_TRUE(own.started());
    const QString file = own.server.dataDir + QStringLiteral("/stops.fdb");
    const QString name = own.server.databaseName(QStringLiteral("stops.fdb"));
    plat::db::Database::createDatabase(name, own.server.params());
    {
        Target t(name, own.server.params());
        t.exec.setBreakOnError(true);
        for (const char* table : {"A", "B", "C", "D"})
            t.exec.Add(QStringLiteral("CREATE TABLE %1 (ID INTEGER)").arg(QLatin1String(table)), stStatement,
                       QLatin1String(table), dboTable, odbCreate);
        // Index 1 is table B, so A and B are done and C, at index 2, runs into the missing server.
        // That makes three executed lines.
        t.exec.OnAfterStatementExecute = [&own](QObject*, int index) {
            if (index == 1)
                own.kill();
        };
        EXPECT_FALSE(t.exec.ExecuteScript());
        // Only a lower bound: what follows a lost connection may add errors of its own, which is
        // also why the summary line is checked by its beginning.
        EXPECT_GE(t.exec.Errors(), 1);
        ASSERT_FALSE(t.errors.isEmpty());
        EXPECT_EQ(t.exec.GetStatement(2)->ErrMsg, t.errors.first());
        EXPECT_TRUE(t.log.contains(QStringLiteral("< Break on Error! >"))) << t.log.join(u'\n').toStdString();
        EXPECT_EQ(t.executed().size(), 3);
        EXPECT_FALSE(t.log.contains(QStringLiteral("< Exec SQL >: D: create")));
        EXPECT_TRUE(t.log.last().startsWith(QStringLiteral("< Script executed: ")));
        for (const QString& line : t.everything())
            EXPECT_FALSE(line.contains(own.server.password));
    }
    // With the server gone, the file itself tells what was done.
    EXPECT_EQ(relations(file, kelb::test::TestDatabase::params()),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(TIBSQLExec, ADatabaseThatCannotBeCreatedFailsTheRun) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("created.fdb"));
    // The order matters: the first pass creates the file and the second finds it there, since the
    // folder outlives both.
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        Target t(path, {});
        t.conn.ConnectionOptions().DatabaseName = path;
        t.conn.ConnectionOptions().UserName = QStringLiteral("SYSDBA");
        t.exec.setBreakOnError(true);
        t.exec.Add(QStringLiteral("CREATE DATABASE '") + path + u'\'', stCreateDb);
        t.exec.Add(QStringLiteral("CREATE TABLE MADE (ID INTEGER)"), stStatement, QStringLiteral("MADE"),
                   dboTable, odbCreate);
        EXPECT_EQ(t.exec.ExecuteScript(), !exists);
        if (exists) {
            ASSERT_EQ(t.errors.size(), 1);
            EXPECT_TRUE(t.errors.first().startsWith(QStringLiteral("Cann't create database.\r\n")))
                << t.errors.first().toStdString();
            // The one line is the CREATE DATABASE itself; the break keeps CREATE TABLE from
            // following it.
            EXPECT_EQ(t.executed().size(), 1) << "nothing runs in a database that was not made";
        }
        // Holds in both passes: the failed second attempt leaves the database of the first one as
        // it was.
        EXPECT_EQ(relations(path, kelb::test::TestDatabase::params()), QStringList{QStringLiteral("MADE")});
    }
}
