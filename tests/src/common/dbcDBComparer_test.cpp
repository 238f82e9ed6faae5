// Tests of the comparison driver on real Firebird 3 databases: pairs of databases built from DDL,
// the target filled with rows; the script extracted, compared and run on the target through the
// executor must bring it to the master's schema with its rows, so that a second comparison finds
// nothing left to do. Also: identical and empty masters, the step order and texts as whole
// scripts, and the project's own master against a damaged copy of it.
#include "src/common/dbcDBComparer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcIBSQLExec.h"
#include "src/common/sql_text.h"
#include "tests/support/test_database.h"

using namespace dravik;

namespace {

// The rows of a select on a database file through an attachment of its own, each row's values
// trimmed and joined by "|", NULL as "<null>".
QStringList rowsOf(const QString& aPath, const QString& aSql) {
    // The select runs outside the attachments that the extractors and the executor use, in a fresh
    // transaction, so it sees what they have committed and nothing still pending in them.
    plat::db::Database db(aPath, kelb::test::TestDatabase::params());
    db.connect();
    QStringList result;
    {
        // The inner block ends the statement and then the transaction, in reverse order of
        // declaration, before disconnect() is called on the attachment they both use.
        plat::db::Transaction t(&db);
        plat::db::Statement st(&t, aSql);
        st.open();
        while (!st.eof()) {
            QStringList row;
            for (int i = 0; i < st.fieldCount(); ++i)
                row << (st.isNull(i) ? QStringLiteral("<null>") : trimText(st.asString(i)));
            // A row with ID 1 and NAME 'one' becomes "1|one". Because values are trimmed, the
            // padding of a CHAR column does not count as a changed row when the column becomes
            // VARCHAR. The number of columns in the select fixes the number of parts.
            result << row.join(u'|');
            st.next();
        }
        st.close();
        t.commit();
    }
    db.disconnect();
    return result;
}

// One database of a comparison: a file built from DDL and rows, and the attachment, connection,
// structure and extractor the comparer reads it through.
struct Side {
    // Members are destroyed in reverse order, so the order here matters: the extractor goes before
    // the structure and connection it points to, the connection before the attachment, and the
    // database file last, when nothing of this object uses it any more.
    std::unique_ptr<kelb::test::TestDatabase> file;
    std::unique_ptr<plat::db::Database> database;
    TDBCConnectionIBX connection;
    TDBStructure structure;
    TIBDBExtract extractor;
    QStringList errors;

    // A new database, or a copy of aCopyOf, with the statements run on it.
    explicit Side(const QStringList& aStatements, const QString& aCopyOf = {}) {
        // An empty aCopyOf selects a new database. Otherwise the statements below run on a private
        // copy, so the file named by aCopyOf keeps its contents.
        file = aCopyOf.isEmpty() ? std::make_unique<kelb::test::TestDatabase>()
                                 : std::make_unique<kelb::test::TestDatabase>(aCopyOf);
        file->exec(aStatements);
        // The file's own attachment would hold the tables in use while the script changes them.
        file->disconnect();
        // This second attachment is created but not connected in this constructor, which is why
        // the destructor asks connected() before it disconnects.
        database = std::make_unique<plat::db::Database>(file->path(), kelb::test::TestDatabase::params());
        connection.setDatabase(database.get());
        // Both callbacks capture this, so a Side has to stay at the address where it was built.
        // Update keeps its two sides as direct members and builds them in place.
        connection.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        structure.setDatabaseType(dbInterBase);
        extractor.setDBCConnection(&connection);
        extractor.setDBStructure(&structure);
        extractor.setOnErrorMessage([this](QObject*, const QString& t) { errors << t; });
    }
    ~Side() {
        // A destructor is noexcept by default, so an exception leaving it would end the whole test
        // program. A failing disconnect is therefore caught here.
        try {
            if (database->connected())
                database->disconnect();
        } catch (const plat::Error&) {
            // An attachment the server has ended is dropped all the same.
        }
        // The connection holds a plain pointer to the attachment and does not own it here, so the
        // pointer is cleared before the members are torn down.
        connection.setDatabase(nullptr);
    }

    QString path() const { return file->path(); }
    // Reads through an attachment of its own, so it can be called before, between and after
    // comparisons without touching the state of the member database.
    QStringList rows(const QString& aSql) const { return rowsOf(path(), aSql); }
    TObjs& objs() { return *structure.Metadata(); }
};

// A master and a target database, the comparer over their structures and the executor on the
// target, with every error they report collected.
struct Update {
    // Both sides come first because the later members refer to them: the comparer and executor get
    // pointers to their structures and connection, and updateRun binds references to their
    // extractors.
    Side master;
    Side target;
    TIBSQLExec exec;
    TDBComparer comparer;
    QStringList errors;
    QStringList log;
    // This initializer runs in declaration order, so it has to stay below comparer, target and
    // master. The target's extractor is passed before the master's; both have the same type, so
    // the compiler would not notice a swap, and the run would then treat the master as the
    // database to change.
    TSchemaUpdateRun updateRun{comparer, target.extractor, master.extractor};

    // The statement lists run on top of the optional copies. An empty list with a copy path gives
    // an exact copy, and an empty list without one gives a database that has no tables.
    Update(const QStringList& aMaster, const QStringList& aTarget, const QString& aMasterCopyOf = {},
           const QString& aTargetCopyOf = {})
        : master(aMaster, aMasterCopyOf), target(aTarget, aTargetCopyOf) {
        // The executor works on the target's connection alone, so a script that is run changes the
        // target and leaves the master as it is.
        exec.setDBCConnection(&target.connection);
        exec.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        exec.OnLogNextLine = [this](QObject*, const QString& t) { log << t; };
        comparer.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        comparer.setDBStructureMaster(&master.structure);
        comparer.setDBStructureTarget(&target.structure);
        comparer.setSQLExec(&exec);
    }

    // Extracts both databases and compares them; the update script's statements stay in exec.
    bool compare() {
        // The steps depend on one another, and && stops at the first that fails, so a comparison
        // never starts from a half-read schema. Both databases are read again on each call, which
        // is what lets a second call judge the result of an executed script.
        const bool ok = updateRun.ExtractTarget() && updateRun.ExtractMaster() && updateRun.Compare();
        if (!ok)
            ADD_FAILURE() << updateRun.ErrorText().toStdString() << "\n" << allErrors();
        // ADD_FAILURE records the texts but does not leave the function, so the result is still
        // returned and the caller's ASSERT_TRUE can end the test.
        return ok;
    }

    // The script as the window shows it.
    QStringList script() {
        QStringList lines;
        exec.GetScript(lines, false);
        return lines;
    }
    // The statements that change the database, one text each.
    QStringList updates() const {
        // Statements are picked by type, so comments, SET lines and other framing are left out.
        // The texts are used in failure messages and to look for object names. A type listed
        // neither here nor in headerOnly() is skipped by this function but makes headerOnly()
        // return false.
        QStringList r;
        for (int i = 0; i < exec.StatementsCount(); ++i) {
            const TStatement* st = exec.GetStatement(i);
            switch (st->Typ) {
            case stStatement:
            case stProcedure:
            case stTrigger:
            case stDescription:
            case stPackage:
                r << st->Text.join(u'\n');
                break;
            default:
                break;
            }
        }
        return r;
    }
    std::string allErrors() const {
        // The executor's and comparer's messages come first, then what the master's and the
        // target's connection and extractor reported.
        return (errors + master.errors + target.errors).join(u'\n').toStdString();
    }
};

// The whole road twice: the first comparison's script run on the target, then a second
// comparison of both databases read again, which must find nothing to change; the checks, run
// on the target before and after, must give the same rows.
void expectFixPoint(Update& u, const QStringList& aChecks, const QStringList& aExpectInScript = {}) {
    // The rows are taken before the first comparison, so the baseline is the untouched target. A
    // check may therefore name just the columns that exist both before and after the update: the
    // first case selects ID and NAME and leaves out OLD_NAME and EXTRA, which the script drops.
    QList<QStringList> before;
    for (const QString& c : aChecks)
        before << u.target.rows(c);
    // An ASSERT in this helper leaves the helper, not the test that called it. Code placed after a
    // call to expectFixPoint would still run after a fatal failure.
    ASSERT_TRUE(u.compare());
    // The text is kept in a variable because the second comparison below puts its own result into
    // the same executor, while the failure message still has to show what was run.
    const QString script = u.script().join(u'\n');
    for (const QString& s : aExpectInScript)
        EXPECT_TRUE(script.contains(s)) << s.toStdString() << "\nin:\n" << script.toStdString();
    // A failed run ends the helper, since comparing a half-updated target would add only follow-on
    // errors to the output.
    ASSERT_TRUE(u.updateRun.Execute()) << u.allErrors() << "\n" << script.toStdString();
    ASSERT_TRUE(u.compare());
    // Comments must not count as an update. In the case TypesNarrowedAreLeftAlone the target keeps
    // VARCHAR(40) against the master's VARCHAR(10), so the second comparison meets the same
    // difference again, and this check still expects no work to be left.
    EXPECT_FALSE(u.exec.IsUpdateScript()) << "left to do:\n"
                                          << u.updates().join(u'\n').toStdString() << "\nafter:\n"
                                          << script.toStdString();
    // The loop runs over the same list as the first one, so index i pairs each select with its own
    // earlier result. Row order is compared too, hence the ORDER BY in selects that return several
    // rows.
    for (int i = 0; i < aChecks.size(); ++i)
        EXPECT_EQ(u.target.rows(aChecks[i]), before[i]) << aChecks[i].toStdString();
}

// KELB_BIN_DIR has to be a string literal supplied by the build, since QStringLiteral takes
// nothing else. The tests that use this path need the master database to have been built there
// first.
QString masterFile() {
    return QDir(QStringLiteral(KELB_BIN_DIR)).filePath(QStringLiteral("KELB7_Master.FDB"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The fix point: after the script ran, nothing is left to do, and the rows are still there.

struct FixPointCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores, as gtest requires of parameter names.
    const char* name;
    // DDL for the schema to reach. It holds no rows, because just the schema is compared.
    QStringList master;
    // DDL for the schema to start from, followed by the INSERT statements. Their values follow the
    // column order of this older table, not that of the master.
    QStringList target;
    /// Selects that give the same rows on the target before and after the update.
    QStringList checks;
    /// Texts the first script holds.
    QStringList inScript;
};

// gtest finds this overload through the argument's namespace, so it must stay in the same
// namespace as FixPointCase. Without it, a failing case would be shown as a dump of the struct's
// bytes.
void PrintTo(const FixPointCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state: each case builds its own pair of databases in the test body, so cases do not
// depend on each other or on their order.
class FixPointTest : public ::testing::TestWithParam<FixPointCase> {};

// The schema statements reach the databases while Update is constructed. A mistake in a case's DDL
// therefore shows up before any comparison has begun.
TEST_P(FixPointTest, ScriptBringsTargetToMasterAndKeepsRows) {
    const FixPointCase& c = GetParam();
    Update u(c.master, c.target);
    expectFixPoint(u, c.checks, c.inScript);
}

// The master's form of P_NAMES. Its output is 80 wide, like T.NAME in that master, and it does not
// mention GONE. The target's procedure is 30 wide and reads GONE, so it has to be dealt with
// before that column can be dropped.
const QString kProcSelect = QStringLiteral("CREATE PROCEDURE P_NAMES RETURNS (N VARCHAR(80)) AS BEGIN FOR "
                                           "SELECT NAME FROM T INTO :N DO SUSPEND; END");

// Several cases are about order. With the primary key moving from CODE to ID, FK_CHILD must go
// before the old key and return after the new one. P_EVEN and P_ODD call each other, so the DDL
// creates P_EVEN as a stub first and alters it once P_ODD exists; both also read the column OLD
// that the update drops. In DefaultsAndNotNull the new default of A must not fill the NULL already
// stored in row 2. TypesNarrowedAreLeftAlone expects warnings, since 100000 does not fit a
// SMALLINT.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixPointTest,
    ::testing::Values(
        FixPointCase{"ColumnsAddedDroppedRenamed",
                     {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20), NEW_NAME VARCHAR(20), "
                      "QTY INTEGER DEFAULT 3 NOT NULL, NOTE VARCHAR(10) DEFAULT 'x')"},
                     {"CREATE TABLE T (ID INTEGER NOT NULL, OLD_NAME VARCHAR(20), NAME VARCHAR(20), EXTRA "
                      "INTEGER)",
                      "INSERT INTO T VALUES (1, 'a', 'one', 10)", "INSERT INTO T VALUES (2, 'b', 'two', 20)"},
                     {"SELECT ID, NAME FROM T ORDER BY ID"},
                     {"ALTER TABLE T ADD NEW_NAME VARCHAR(20)", "ALTER TABLE T DROP OLD_NAME",
                      "ALTER TABLE T DROP EXTRA"}},
        FixPointCase{"TypesWidened",
                     {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(60), S INTEGER, "
                      "N NUMERIC(15,2), F DOUBLE PRECISION, C VARCHAR(10))"},
                     {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20), S SMALLINT, "
                      "N NUMERIC(9,2), F FLOAT, C CHAR(5))",
                      "INSERT INTO T VALUES (1, 'alpha', 7, 1234567.89, 1.5, 'ab')",
                      "INSERT INTO T VALUES (2, NULL, -7, -0.01, -2.25, NULL)"},
                     {"SELECT ID, NAME, S, N, F, TRIM(C) FROM T ORDER BY ID"},
                     {"ALTER TABLE T ALTER COLUMN NAME TYPE VARCHAR(60)",
                      "ALTER TABLE T ALTER COLUMN S TYPE INTEGER",
                      "ALTER TABLE T ALTER COLUMN N TYPE NUMERIC(15,2)"}},
        FixPointCase{"TypesNarrowedAreLeftAlone",
                     {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(10), S SMALLINT, F FLOAT)"},
                     {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(40), S INTEGER, F DOUBLE PRECISION)",
                      "INSERT INTO T VALUES (1, 'a name longer than ten', 100000, 1.0e100)"},
                     {"SELECT ID, NAME, S, F FROM T ORDER BY ID"},
                     {"String-length truncation not supported:", "Cannot perform safe conversion of T.S"}},
        FixPointCase{
            "DefaultsAndNotNull",
            {"CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER DEFAULT 1, B INTEGER DEFAULT 5, "
             "C INTEGER, D VARCHAR(10) NOT NULL, E VARCHAR(10))"},
            {"CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER, B INTEGER DEFAULT 4, C INTEGER DEFAULT 9, "
             "D VARCHAR(10), E VARCHAR(10) NOT NULL)",
             "INSERT INTO T VALUES (1, 11, 12, 13, 'd1', 'e1')",
             "INSERT INTO T VALUES (2, NULL, NULL, NULL, 'd2', 'e2')"},
            {"SELECT ID, A, B, C, D, E FROM T ORDER BY ID"},
            {"ALTER TABLE T ALTER COLUMN A SET DEFAULT 1", "ALTER TABLE T ALTER COLUMN C DROP DEFAULT",
             "ALTER TABLE T ALTER D SET NOT NULL", "ALTER TABLE T ALTER E DROP NOT NULL"}},
        FixPointCase{
            "ChangedPrimaryKeyWithForeignKeysOnIt",
            {"CREATE TABLE PARENT (ID INTEGER NOT NULL, CODE VARCHAR(10) NOT NULL, "
             "CONSTRAINT PK_PARENT PRIMARY KEY (ID))",
             "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT_ID INTEGER, PARENT_CODE "
             "VARCHAR(10), CONSTRAINT FK_CHILD FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID))",
             "CREATE TABLE OTHER (ID INTEGER NOT NULL, V INTEGER, CONSTRAINT PK_OTHER PRIMARY KEY (ID), "
             "CONSTRAINT UQ_OTHER UNIQUE (V), CONSTRAINT CK_OTHER CHECK (V > 0))"},
            {"CREATE TABLE PARENT (ID INTEGER NOT NULL, CODE VARCHAR(10) NOT NULL, "
             "CONSTRAINT PK_PARENT PRIMARY KEY (CODE))",
             "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, PARENT_ID INTEGER, PARENT_CODE "
             "VARCHAR(10), CONSTRAINT FK_CHILD FOREIGN KEY (PARENT_CODE) REFERENCES PARENT (CODE))",
             "CREATE TABLE OTHER (ID INTEGER NOT NULL, V INTEGER, CONSTRAINT CK_OTHER CHECK (V > -10))",
             "INSERT INTO PARENT VALUES (1, 'P1')", "INSERT INTO PARENT VALUES (2, 'P2')",
             "INSERT INTO CHILD VALUES (10, 1, 'P1')", "INSERT INTO CHILD VALUES (11, 2, 'P2')",
             "INSERT INTO OTHER VALUES (1, 5)"},
            {"SELECT ID, CODE FROM PARENT ORDER BY ID",
             "SELECT ID, PARENT_ID, PARENT_CODE FROM CHILD ORDER BY ID",
             "SELECT ID, V FROM OTHER ORDER BY ID"},
            {"ALTER TABLE PARENT ADD CONSTRAINT PK_PARENT PRIMARY KEY (ID)",
             "ALTER TABLE CHILD ADD CONSTRAINT FK_CHILD FOREIGN KEY (PARENT_ID) REFERENCES PARENT (ID)"}},
        FixPointCase{"Indices",
                     {"CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER, B VARCHAR(30))",
                      "CREATE INDEX IX_A ON T (A)", "CREATE INDEX IX_AB ON T (A, B)",
                      "CREATE DESCENDING INDEX IX_B ON T (B)"},
                     {"CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER, B VARCHAR(20))",
                      "CREATE INDEX IX_AB ON T (B, A)", "CREATE INDEX IX_GONE ON T (ID)",
                      "INSERT INTO T VALUES (1, 2, 'x')"},
                     {"SELECT ID, A, B FROM T"},
                     {"CREATE INDEX IX_A ON T(A)", "DROP INDEX IX_GONE"}},
        FixPointCase{"ViewsProceduresAndTriggersOverChangedColumns",
                     {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(80), CODE VARCHAR(12), N INTEGER)",
                      "CREATE VIEW V_T (ID, NAME) AS SELECT ID, NAME FROM T",
                      "CREATE VIEW V_V (NAME) AS SELECT NAME FROM V_T WHERE ID > 0", kProcSelect,
                      "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.CODE = UPPER(NEW.CODE); "
                      "NEW.N = COALESCE(NEW.N, 0) + 1; END"},
                     {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(30), CODE VARCHAR(12), N SMALLINT, "
                      "GONE INTEGER)",
                      "CREATE VIEW V_T (ID, NAME) AS SELECT ID, NAME FROM T",
                      "CREATE VIEW V_V (NAME) AS SELECT NAME FROM V_T WHERE ID > 0",
                      "CREATE PROCEDURE P_NAMES RETURNS (N VARCHAR(30)) AS BEGIN FOR SELECT NAME FROM T "
                      "WHERE GONE IS NULL INTO :N DO SUSPEND; END",
                      "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.CODE = UPPER(NEW.CODE); "
                      "NEW.GONE = NEW.N; END",
                      "INSERT INTO T VALUES (1, 'first', 'ab', 1, NULL)",
                      "INSERT INTO T VALUES (2, 'second', 'cd', 2, NULL)"},
                     {"SELECT ID, NAME, CODE, N FROM T ORDER BY ID", "SELECT NAME FROM V_V ORDER BY NAME"},
                     {"ALTER TABLE T DROP GONE", "ALTER TABLE T ALTER COLUMN N TYPE INTEGER"}},
        FixPointCase{
            "DependencyCycle",
            {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(50))",
             "CREATE PROCEDURE P_EVEN (K INTEGER) RETURNS (R VARCHAR(50)) AS BEGIN R = ''; SUSPEND; END",
             "CREATE PROCEDURE P_ODD (K INTEGER) RETURNS (R VARCHAR(50)) AS BEGIN IF (K <= 0) THEN "
             "SELECT FIRST 1 NAME FROM T INTO :R; ELSE SELECT R FROM P_EVEN(:K - 1) INTO :R; SUSPEND; END",
             "ALTER PROCEDURE P_EVEN (K INTEGER) RETURNS (R VARCHAR(50)) AS BEGIN IF (K <= 0) THEN "
             "SELECT FIRST 1 NAME FROM T INTO :R; ELSE SELECT R FROM P_ODD(:K - 1) INTO :R; SUSPEND; END"},
            {"CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20), OLD INTEGER)",
             "CREATE PROCEDURE P_EVEN (K INTEGER) RETURNS (R VARCHAR(20)) AS BEGIN R = ''; SUSPEND; END",
             "CREATE PROCEDURE P_ODD (K INTEGER) RETURNS (R VARCHAR(20)) AS BEGIN IF (K <= 0) THEN "
             "SELECT FIRST 1 NAME FROM T WHERE OLD IS NULL INTO :R; ELSE SELECT R FROM P_EVEN(:K - 1) "
             "INTO :R; SUSPEND; END",
             "ALTER PROCEDURE P_EVEN (K INTEGER) RETURNS (R VARCHAR(20)) AS BEGIN IF (K <= 0) THEN "
             "SELECT FIRST 1 NAME FROM T WHERE OLD IS NULL INTO :R; ELSE SELECT R FROM P_ODD(:K - 1) "
             "INTO :R; SUSPEND; END",
             "INSERT INTO T VALUES (1, 'cycle', NULL)"},
            {"SELECT ID, NAME FROM T"},
            {"ALTER TABLE T DROP OLD"}},
        FixPointCase{
            "TablesCreatedAndDropped",
            {"CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))",
             "CREATE TABLE NEWT (ID INTEGER NOT NULL PRIMARY KEY, KEEP_ID INTEGER REFERENCES KEEP(ID), "
             "TOTAL COMPUTED BY (ID * 2))"},
            {"CREATE TABLE KEEP (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))",
             "CREATE TABLE OLDT (ID INTEGER NOT NULL PRIMARY KEY, KEEP_ID INTEGER REFERENCES KEEP(ID))",
             "INSERT INTO KEEP VALUES (1, 'k')", "INSERT INTO OLDT VALUES (1, 1)"},
            {"SELECT ID, V FROM KEEP"},
            {"DROP TABLE OLDT", "CREATE TABLE NEWT"}}),
    [](const ::testing::TestParamInfo<FixPointCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Identical, empty and unreadable masters.

// The statement types a script of a database that needs nothing holds: its header.
bool headerOnly(const TIBSQLExec& aExec) {
    // Returns false at the first statement of another type. An executor with no statements also
    // gives true, so this does not prove that a header was written.
    for (int i = 0; i < aExec.StatementsCount(); ++i)
        switch (aExec.GetStatement(i)->Typ) {
        case stComment:
        case stSetNames:
        case stSqlDialect:
        case stConnect:
        case stSet:
            break;
        default:
            return false;
        }
    return true;
}

TEST(DBComparerTest, TheMasterAgainstItsOwnCopyNeedsNothing) {
    // Both sides are copies of the same file, and the target gets one more row. Rows are not part
    // of a schema, so this must not produce a difference.
    Update u({}, {QStringLiteral("INSERT INTO REGIONS (RG_ID, RG_REGION) VALUES (901, 'Copy')")},
             masterFile(), masterFile());
    ASSERT_TRUE(u.compare());
    EXPECT_FALSE(u.exec.IsUpdateScript()) << u.updates().join(u'\n').toStdString();
    EXPECT_TRUE(headerOnly(u.exec)) << u.script().join(u'\n').toStdString();
    // Asks the run object itself, which must agree with the executor's view checked just above.
    EXPECT_FALSE(u.updateRun.NeedsUpdate());
    // Nothing to run is a success that touches nothing.
    EXPECT_TRUE(u.updateRun.Execute());
    // The extra row is still there, so the target was neither rebuilt nor replaced by the master's
    // contents.
    EXPECT_EQ(u.target.rows(QStringLiteral("SELECT RG_REGION FROM REGIONS WHERE RG_ID = 901")),
              QStringList{QStringLiteral("Copy")});
}

TEST(DBComparerTest, AnEmptyOrUnreadableMasterDropsNothing) {
    // One object of several kinds plus a row, so that a script made from an empty master would
    // have something of each to drop.
    const QStringList targetSchema = {
        QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"),
        QStringLiteral("CREATE INDEX IX_T_NAME ON T (NAME)"), QStringLiteral("CREATE GENERATOR G_T"),
        QStringLiteral("CREATE VIEW V_T (NAME) AS SELECT NAME FROM T"),
        QStringLiteral("INSERT INTO T VALUES (1, 'kept')")};
    // RDB$DATABASE has one row, so the four sub-selects come back as one line. An untouched target
    // gives "2|1|1|kept": two user relations, because RDB$RELATIONS lists the view V_T beside the
    // table T, one index, one generator, and the stored name.
    const QString check = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0), (SELECT COUNT(*) FROM "
        "RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_T_NAME'), (SELECT COUNT(*) FROM RDB$GENERATORS WHERE "
        "RDB$GENERATOR_NAME = 'G_T'), (SELECT NAME FROM T) FROM RDB$DATABASE");
    {
        SCOPED_TRACE("empty master");
        // No statements and no copy path: the master is a valid, readable database without tables
        // of its own.
        Update u({}, targetSchema);
        // Run() must fail on the schema it has read, before a script exists. The statement count
        // of 0 below shows that the refusal came before the comparison wrote even its header.
        EXPECT_FALSE(u.updateRun.Run());
        EXPECT_TRUE(u.updateRun.ErrorText().contains(QStringLiteral("holds no tables")))
            << u.updateRun.ErrorText().toStdString();
        EXPECT_EQ(u.exec.StatementsCount(), 0);
        // Compared directly, the driver refuses as well: no statement, an error said.
        u.comparer.CompareDatabases();
        // The comparer has its own guard, because a caller can reach CompareDatabases() without
        // going through the run object. The message arrives in u.errors through the callback set
        // in Update's constructor.
        EXPECT_EQ(u.exec.StatementsCount(), 0);
        EXPECT_TRUE(u.comparer.MsgManager().IsErr());
        EXPECT_TRUE(
            QStringList(u.errors).join(u'\n').contains(QStringLiteral("The master schema holds no tables")));
        EXPECT_EQ(u.target.rows(check), QStringList{QStringLiteral("2|1|1|kept")});
    }
    {
        SCOPED_TRACE("unreadable master");
        // The master starts as a proper database because Side has to be able to build and fill it.
        // It is swapped for the unreadable file afterwards.
        Update u({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)")}, targetSchema);
        const QString garbage = QDir(u.master.file->dir()).filePath(QStringLiteral("garbage.fdb"));
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 16384 bytes of 'x' make a file that exists and is not empty but is no database, so
        // opening it fails on the contents and not on a missing path.
        f.write(QByteArray(16384, 'x'));
        // Closing flushes the bytes to disk before the database server is asked to open the file.
        f.close();
        // The assignment destroys the previous attachment object, so the connection has to be
        // given the new pointer on the next line before anything uses it again.
        u.master.database = std::make_unique<plat::db::Database>(garbage, kelb::test::TestDatabase::params());
        u.master.connection.setDatabase(u.master.database.get());
        // The callback passed to Run() returns true whenever it is called, so it would never hold
        // the update back. A count of 0 afterwards thus shows that the run stopped earlier, when
        // it failed to read the master.
        int beforeExecute = 0;
        EXPECT_FALSE(u.updateRun.Run([&] { return ++beforeExecute > 0; }));
        EXPECT_TRUE(u.updateRun.ErrorText().startsWith(
            QStringLiteral("The master database's schema could not be read")))
            << u.updateRun.ErrorText().toStdString();
        EXPECT_EQ(beforeExecute, 0);
        EXPECT_EQ(u.exec.StatementsCount(), 0);
        EXPECT_EQ(u.target.rows(check), QStringList{QStringLiteral("2|1|1|kept")});
    }
}

TEST(DBComparerTest, AMaskedComparisonComparesTheIndicesAndConstraintsOfTheTablesItKeepsOnly) {
    // The target lacks an index and two constraints of T1, named apart from their table, and an
    // index of X2; with the masks keeping T1 only, T1's are made and X2 is left as it is.
    const QStringList tables{
        QStringLiteral("CREATE TABLE X2 (ID INTEGER NOT NULL, CONSTRAINT T_PK PRIMARY KEY (ID))"),
        QStringLiteral("CREATE TABLE T1 (ID INTEGER NOT NULL, CODE VARCHAR(10) NOT NULL, REF_ID INTEGER, "
                       "CONSTRAINT PK_MAIN PRIMARY KEY (ID))")};
    // The names are chosen to mislead a filter that looks at the object's own name. XI_ON_T and
    // UQ_CODE do not begin with T, and FK_X fits the exclude mask, yet they belong to T1 and must
    // be made. T_IX_X begins with T but belongs to X2, so it must be left out.
    const QStringList extras{QStringLiteral("CREATE INDEX XI_ON_T ON T1 (REF_ID)"),
                             QStringLiteral("ALTER TABLE T1 ADD CONSTRAINT UQ_CODE UNIQUE (CODE)"),
                             QStringLiteral("ALTER TABLE T1 ADD CONSTRAINT FK_X FOREIGN KEY (REF_ID) "
                                            "REFERENCES X2 (ID)"),
                             QStringLiteral("CREATE DESCENDING INDEX T_IX_X ON X2 (ID)")};
    const QString check = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'XI_ON_T'), (SELECT COUNT(*) FROM "
        "RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME IN ('UQ_CODE', 'FK_X')), (SELECT COUNT(*) FROM "
        "RDB$INDICES WHERE RDB$INDEX_NAME = 'T_IX_X') FROM RDB$DATABASE");
    // Both databases share the two tables, so the extras are the whole difference. X2 exists in
    // the target as well, which lets FK_X be created although the masks hide X2.
    Update u(tables + extras, tables);
    // Both extractors get the same masks. If only one side were filtered, X2 would be seen on the
    // other side alone and would look like a table to create or to drop.
    for (Side* side : {&u.master, &u.target}) {
        side->extractor.setIncludeObjsNames({QStringLiteral("T%")});
        // T1 begins with T and does not end in X, so it passes both masks. X2 already fails the
        // include mask.
        side->extractor.setExcludeObjsNames({QStringLiteral("%_X")});
    }
    ASSERT_TRUE(u.compare());
    const QString updates = u.updates().join(u'\n');
    EXPECT_TRUE(updates.contains(QStringLiteral("XI_ON_T"))) << updates.toStdString();
    EXPECT_TRUE(updates.contains(QStringLiteral("UQ_CODE"))) << updates.toStdString();
    EXPECT_TRUE(updates.contains(QStringLiteral("FK_X"))) << updates.toStdString();
    EXPECT_FALSE(updates.contains(QStringLiteral("T_IX_X"))) << updates.toStdString();
    ASSERT_TRUE(u.updateRun.Execute()) << u.allErrors();
    // Read from the target's system tables: XI_ON_T is there once, both constraints UQ_CODE and
    // FK_X are there, and T_IX_X was not created.
    EXPECT_EQ(u.target.rows(check), QStringList{QStringLiteral("1|2|0")});
}

// ---------------------------------------------------------------------------------------------
// The project's own case: the built master against a damaged, filled copy of it, end to end.

TEST(DBComparerTest, TheProjectMasterRepairsADamagedCopyWithItsRows) {
    // The order matters. The rows go in while the schema is still whole, since they fill CT_F20,
    // CT_GRIDY, RG_ORDER and VERSION_DB, and only then are these dropped. The values in them are
    // lost through the damage itself, not through the repair.
    const QStringList damage = {
        QStringLiteral("INSERT INTO PROJECTS (PR_ID, PR_CODE, PR_DESCR, PR_HARDROCK) VALUES (901, 'P-901', "
                       "'Mine A', 12.5)"),
        QStringLiteral("INSERT INTO SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_MAP_FILE_DESCR) VALUES (901, "
                       "901, 'S-1', 'map')"),
        QStringLiteral("INSERT INTO REGIONS (RG_ID, RG_ORDER, RG_REGION) VALUES (901, 4, 'North')"),
        QStringLiteral("INSERT INTO CHART_OPTS (CT_ID, CT_CODE, CT_DESCR, CT_F20, CT_GRIDY) VALUES (901, "
                       "'C1', 'chart', 'f', 1)"),
        QStringLiteral(
            "INSERT INTO VERSION_DB (VS_COMMENT, VS_VERSION_APP, VS_VERSION_DB) VALUES ('old', '1.0', 1)"),
        QStringLiteral("ALTER TABLE CHART_OPTS DROP CT_F20"),
        QStringLiteral("ALTER TABLE CHART_OPTS DROP CT_GRIDY"),
        QStringLiteral("ALTER TABLE REGIONS DROP RG_ORDER"),
        QStringLiteral("DROP TABLE VERSION_DB"),
        QStringLiteral("ALTER PROCEDURE DELETE_PROF_PANEL (PF_ID INTEGER) AS BEGIN EXIT; END"),
        QStringLiteral("CREATE INDEX IX_EXTRA ON CHART_OPTS (CT_CODE)")};
    // Both sides start as copies of the same master, so the damage statements are the whole
    // difference between them.
    Update u({}, damage, masterFile(), masterFile());
    // These rows are read after the damage, so the selects name only columns that survived it: no
    // RG_ORDER, CT_F20 or CT_GRIDY, and nothing from VERSION_DB. STATE_PARAMS is not touched by
    // the damage and shows that the rows copied from the master survive as well.
    const QStringList checks = {
        QStringLiteral("SELECT PR_ID, PR_CODE, PR_DESCR, PR_HARDROCK FROM PROJECTS ORDER BY PR_ID"),
        QStringLiteral("SELECT SC_ID, SC_PR_ID, SC_CODE, SC_MAP_FILE_DESCR FROM SCENARIOS ORDER BY SC_ID"),
        QStringLiteral("SELECT RG_ID, RG_REGION FROM REGIONS ORDER BY RG_ID"),
        QStringLiteral("SELECT CT_ID, CT_CODE, CT_DESCR FROM CHART_OPTS ORDER BY CT_ID"),
        QStringLiteral("SELECT ST_ID, ST_STATE, ST_TANB FROM STATE_PARAMS ORDER BY ST_ID")};
    QList<QStringList> before;
    for (const QString& c : checks)
        before << u.target.rows(c);

    // What the automatic run does: extract the target, then the master, compare, then (after the
    // step before the update) run the script.
    int beforeExecute = 0;
    // The callback returns true on its first call and lets the script run. A second call would
    // return false, and the check below requires that exactly one call was made.
    ASSERT_TRUE(u.updateRun.Run([&] { return ++beforeExecute == 1; }))
        << u.updateRun.ErrorText().toStdString() << "\n"
        << u.allErrors() << "\n"
        << u.script().join(u'\n').toStdString();
    EXPECT_EQ(beforeExecute, 1);
    // The executor still holds the statements after they were run, so the script can be read here.
    const QString script = u.script().join(u'\n');
    // Covers a table, two columns, an index and a procedure: what was dropped is made again, the
    // extra index goes, and the changed procedure is altered in place.
    for (const char* expected : {"CREATE TABLE VERSION_DB", "ALTER TABLE CHART_OPTS ADD CT_F20 VARCHAR(30)",
                                 "ALTER TABLE REGIONS ADD RG_ORDER INTEGER", "DROP INDEX IX_EXTRA",
                                 "ALTER PROCEDURE DELETE_PROF_PANEL"})
        EXPECT_TRUE(script.contains(QLatin1String(expected))) << expected << "\nin:\n"
                                                              << script.toStdString();

    for (int i = 0; i < checks.size(); ++i)
        EXPECT_EQ(u.target.rows(checks[i]), before[i]) << checks[i].toStdString();
    // The damage left DELETE_PROF_PANEL with a body that just exits, so equal source on both sides
    // shows that the master's body was restored and the procedure was not merely present.
    const QString source = QStringLiteral(
        "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'DELETE_PROF_PANEL'");
    // The script writes its line breaks as CR LF.
    EXPECT_EQ(u.target.rows(source).join(u'\n').remove(u'\r'),
              u.master.rows(source).join(u'\n').remove(u'\r'));
    // The table is back but empty: its row 'old' went with the DROP TABLE in the damage, and the
    // repair restores schema, not data.
    EXPECT_EQ(u.target.rows(QStringLiteral("SELECT COUNT(*) FROM VERSION_DB")),
              QStringList{QStringLiteral("0")});

    ASSERT_TRUE(u.compare());
    EXPECT_FALSE(u.exec.IsUpdateScript()) << "left to do:\n" << u.updates().join(u'\n').toStdString();
}

// ---------------------------------------------------------------------------------------------
// Step order and texts, as whole scripts after their header (which ends with SET AUTODDL ON): of
// hand-built schemas (Firebird 3.0 unless told, dialect 1), and of one pair of real databases.

namespace {

// An aggregate filled by position. {"ID"} alone is a nullable INTEGER without default, and a
// computed column has to spell out the fields before its expression, as in {"CALC", iftInteger, 0,
// nullptr, true, "(WIDER * 3)"}. Reordering the fields would change the meaning of these lists.
struct Column {
    const char* name;
    TDBFieldType type = iftInteger;
    int length = 0;
    const char* defValue = nullptr;
    bool nullable = true;
    const char* computed = nullptr;
};

// Runs the comparer on structures filled in memory. No connection is set on the executor, so the
// script is read as text and not run, and servers of several versions can be tested without having
// them.
struct HandBuilt {
    TDBStructure masterStructure;
    TDBStructure targetStructure;
    TIBSQLExec exec;
    TDBComparer comparer;
    QStringList errors;

    explicit HandBuilt(TIBSQLServerVersionType aVersion = st_Firebird_30) {
        // Both sides get the same server version and dialect, so neither counts as a difference.
        // The version decides which form of SQL the comparer writes.
        for (TDBStructure* s : {&masterStructure, &targetStructure}) {
            s->setDatabaseType(dbInterBase);
            s->IBServerOptions()->SQLServerVersion = aVersion;
            s->IBServerOptions()->SQLDialect = 1;
        }
        comparer.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        comparer.setDBStructureMaster(&masterStructure);
        comparer.setDBStructureTarget(&targetStructure);
        comparer.setSQLExec(&exec);
    }
    TObjs& master() { return *masterStructure.Metadata(); }
    TObjs& target() { return *targetStructure.Metadata(); }

    // Adds a table with its columns to one side. The object list takes ownership, and the returned
    // plain pointer is there for further settings, such as GlobalTemporary, and stays usable as
    // long as the list keeps the table.
    static TTblData* table(TObjs& aObjs, const QString& aName, std::initializer_list<Column> aColumns) {
        auto owned = std::make_unique<TTblData>(&aObjs);
        owned->setObjName(aName);
        TTblData* t = aObjs.AddObj(std::move(owned));
        for (const Column& c : aColumns) {
            auto f = std::make_unique<TFldData>(&aObjs, t);
            f->setObjName(QString::fromLatin1(c.name));
            f->OwnName = aName;
            f->FieldType = c.type;
            f->CharLength = c.length;
            f->Nullable = c.nullable;
            // Taken before the column is added, so positions count from 0: the first column gets
            // 0, the second 1. The POSITION clauses in the expected scripts count from 1.
            f->Position = t->Flds.count();
            // A null pointer means that the column has no default and the setter is not called at
            // all. The computed expression below is handled in the same way.
            if (c.defValue)
                f->setDefValue(QString::fromLatin1(c.defValue));
            if (c.computed)
                f->setBody(QString::fromLatin1(c.computed));
            // The name is copied out first. In a single call, f could be moved from before
            // f->ObjName() is evaluated, as the order of arguments is not fixed.
            const QString name = f->ObjName();
            t->Flds.add(name, std::move(f));
        }
        return t;
    }

    // The script's lines after the header (which ends with SET AUTODDL ON), without its empty
    // lines.
    QStringList body() {
        // Each call runs a new comparison, so a test calls this once and checks side effects, such
        // as errors or changed objects, after it.
        comparer.CompareDatabases();
        QStringList lines;
        exec.GetScript(lines, false);
        // Blank lines are layout, and removing them lets the expected lists hold just the lines
        // that carry text.
        lines.removeAll(QString());
        // Searches for the whole line. If it is missing, the result is -1, the check below fails,
        // and mid(0) returns the complete script, so the caller's comparison shows everything that
        // was written.
        const qsizetype headerEnd = lines.indexOf(QStringLiteral("SET AUTODDL ON;"));
        EXPECT_GE(headerEnd, 0) << lines.join(u'\n').toStdString();
        return lines.mid(headerEnd + 1);
    }
};

} // namespace

TEST(DBComparerScriptTest, ColumnAlterationsInTheirOrder) {
    HandBuilt h;
    // Each column is named after the one change it goes through. The lists on both sides have the
    // same order, so the order of columns adds no difference of its own.
    HandBuilt::table(h.master(), QStringLiteral("T"),
                     {{"WIDE", iftVarchar, 40},
                      {"SHORT", iftVarchar, 10},
                      {"NARROW", iftSmallInt},
                      {"WIDER", iftInteger},
                      {"NUL"},
                      {"NOTNUL", iftInteger, 0, nullptr, false},
                      {"DEF", iftInteger, 0, "2"},
                      {"NODEF"},
                      {"CALC", iftInteger, 0, nullptr, true, "(WIDER * 3)"}});
    HandBuilt::table(h.target(), QStringLiteral("T"),
                     {{"WIDE", iftVarchar, 20},
                      {"SHORT", iftVarchar, 40},
                      {"NARROW", iftInteger},
                      {"WIDER", iftSmallInt},
                      {"NUL", iftInteger, 0, nullptr, false},
                      {"NOTNUL"},
                      {"DEF", iftInteger, 0, "1"},
                      {"NODEF", iftInteger, 0, "3"},
                      {"CALC", iftInteger, 0, nullptr, true, "(WIDER * 2)"}});
    // The changes follow the order of the columns. SHORT and NARROW yield comments only, since 40
    // to 10 and INTEGER to SMALLINT could lose data. CALC cannot be altered here and is dropped
    // and added. It was last before and is last again, yet the positions of all nine columns are
    // written.
    EXPECT_EQ(h.body(), (QStringList{
                            "/* Alter Field (Length): from 20 to 40... */",
                            "ALTER TABLE T ALTER COLUMN WIDE TYPE VARCHAR(40);",
                            "/* Alter Field (Length): from 40 to 10... */",
                            "/* String-length truncation not supported:",
                            "ALTER TABLE T ALTER COLUMN SHORT TYPE VARCHAR(10) */",
                            "/* WARNING:",
                            "Cannot perform safe conversion of T.NARROW datatype from INTEGER to SMALLINT */",
                            "ALTER TABLE T ALTER COLUMN WIDER TYPE INTEGER;",
                            "/* Alter Field (Null / Not Null)... */",
                            "ALTER TABLE T ALTER NUL DROP NOT NULL;",
                            "/* Alter Field (Null / Not Null)... */",
                            "ALTER TABLE T ALTER NOTNUL SET NOT NULL;",
                            "ALTER TABLE T ALTER COLUMN DEF SET DEFAULT 2;",
                            "ALTER TABLE T ALTER COLUMN NODEF DROP DEFAULT;",
                            "/* Alter Field (Computed)... */",
                            "ALTER TABLE T DROP CALC;",
                            "ALTER TABLE T ADD CALC COMPUTED BY (WIDER * 3);",
                            // The computed column was added again at the end: the table's order is written.
                            "ALTER TABLE T ALTER COLUMN WIDE POSITION 1;",
                            "ALTER TABLE T ALTER COLUMN SHORT POSITION 2;",
                            "ALTER TABLE T ALTER COLUMN NARROW POSITION 3;",
                            "ALTER TABLE T ALTER COLUMN WIDER POSITION 4;",
                            "ALTER TABLE T ALTER COLUMN NUL POSITION 5;",
                            "ALTER TABLE T ALTER COLUMN NOTNUL POSITION 6;",
                            "ALTER TABLE T ALTER COLUMN DEF POSITION 7;",
                            "ALTER TABLE T ALTER COLUMN NODEF POSITION 8;",
                            "ALTER TABLE T ALTER COLUMN CALC POSITION 9;",
                        }));
    // A conversion that is refused is told in the script and is not reported as an error.
    EXPECT_TRUE(h.errors.isEmpty()) << h.errors.join(u'\n').toStdString();
}

TEST(DBComparerScriptTest, TablesAreCreatedExtendedAndDroppedInStepOrder) {
    HandBuilt h;
    HandBuilt::table(h.master(), QStringLiteral("KEEP"),
                     {{"ID"}, {"NAME", iftVarchar, 20}, {"ADDED", iftInteger, 0, "0"}});
    HandBuilt::table(h.master(), QStringLiteral("NEWT"),
                     {{"ID"}, {"TWICE", iftInteger, 0, nullptr, true, "(ID * 2)"}});
    // GONE stands between ID and NAME. Adding ADDED gives ID, GONE, NAME, ADDED, and dropping GONE
    // leaves ID, NAME, ADDED, which already is the master's order. The position lines are written
    // all the same.
    HandBuilt::table(h.target(), QStringLiteral("KEEP"), {{"ID"}, {"GONE"}, {"NAME", iftVarchar, 20}});
    HandBuilt::table(h.target(), QStringLiteral("OLDT"), {{"ID"}});
    // New tables come first and dropped tables after the column changes. NEWT is created with its
    // plain column alone, and the computed TWICE follows in a statement of its own.
    EXPECT_EQ(h.body(), (QStringList{
                            "/* Create Table... */",
                            "CREATE TABLE NEWT(ID INTEGER);",
                            "ALTER TABLE NEWT ADD TWICE COMPUTED BY (ID * 2);",
                            "ALTER TABLE KEEP ADD ADDED INTEGER DEFAULT 0;",
                            "/* Drop table-fields... */",
                            "ALTER TABLE KEEP DROP GONE;",
                            "RECONNECT;",
                            "/* Drop tables... */",
                            "DROP TABLE OLDT;",
                            "ALTER TABLE KEEP ALTER COLUMN ID POSITION 1;",
                            "ALTER TABLE KEEP ALTER COLUMN NAME POSITION 2;",
                            "ALTER TABLE KEEP ALTER COLUMN ADDED POSITION 3;",
                            // Adding the computed column to the new table raised its flag too.
                            "ALTER TABLE NEWT ALTER COLUMN ID POSITION 1;",
                            "ALTER TABLE NEWT ALTER COLUMN TWICE POSITION 2;",
                        }));
}

TEST(DBComparerScriptTest, TheDefaultCharacterSetByServerVersion) {
    struct Case {
        TIBSQLServerVersionType version;
        const char* masterSet;
        const char* targetSet;
        QStringList expected;
    };
    // On 2.5 the set is changed by an UPDATE of RDB$DATABASE, later by ALTER DATABASE. A change
    // ends with SET NAMES and RECONNECT, so that the statements after it run with the new set.
    // Equal sets give no lines.
    const Case cases[] = {
        {st_Firebird_25,
         "WIN1252",
         "",
         {"UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = 'WIN1252';", "SET NAMES WIN1252;", "RECONNECT;"}},
        {st_Firebird_25,
         "",
         "WIN1252",
         {"UPDATE RDB$DATABASE SET RDB$CHARACTER_SET_NAME = Null;", "SET NAMES NONE;", "RECONNECT;"}},
        // Firebird 3.0 and later refuse writes to RDB$DATABASE.
        {st_Firebird_30,
         "UTF8",
         "WIN1252",
         {"ALTER DATABASE SET DEFAULT CHARACTER SET UTF8;", "/* Database charset: UTF8 */", "SET NAMES UTF8;",
          "RECONNECT;"}},
        {st_Firebird_40,
         "",
         "WIN1252",
         {"ALTER DATABASE SET DEFAULT CHARACTER SET NONE;", "/* Database charset: <none> */",
          "SET NAMES NONE;", "RECONNECT;"}},
        {st_Firebird_30, "WIN1252", "WIN1252", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        HandBuilt h(c.version);
        h.master().IBServerOptions().setDBCharSet(QString::fromLatin1(c.masterSet));
        h.target().IBServerOptions().setDBCharSet(QString::fromLatin1(c.targetSet));
        // The same table on both sides adds no statement of its own, but the master needs one: the
        // comparer refuses a master without tables.
        HandBuilt::table(h.master(), QStringLiteral("T"), {{"ID"}});
        HandBuilt::table(h.target(), QStringLiteral("T"), {{"ID"}});
        TIBCompareOptions options;
        // The character set is compared under this option, so it is switched on before body()
        // starts the comparison.
        options.DbCharsetCompare = true;
        h.comparer.setIBCompareOptions(options);
        EXPECT_EQ(h.body(), c.expected);
    }
}

TEST(DBComparerScriptTest, TemporaryKindAndColumnOrder) {
    struct Case {
        const char* name;
        bool masterTemporary;
        bool targetTemporary;
        bool reordered;
        bool updatePositions;
        QStringList expected;
    };
    // The two directions differ on purpose. Rows of a global temporary table do not outlive their
    // session, so it can be dropped and created as a regular one. A regular table's rows are
    // lasting and would be lost. The last two cases have the same tables and differ in the option
    // alone, which decides between two position lines and none.
    const Case cases[] = {
        {"a global temporary table becomes a regular one",
         false,
         true,
         false,
         true,
         {"DROP TABLE T;", "CREATE TABLE T(ID INTEGER,", "NAME VARCHAR(20));"}},
        // Its rows would be lost: the table stays as it is and the script says so.
        {"a regular table is not made global temporary",
         true,
         false,
         false,
         true,
         {"/* WARNING: T stays a regular table: making it a global temporary table would lose its rows */"}},
        {"the same columns in another order",
         false,
         false,
         true,
         true,
         {"ALTER TABLE T ALTER COLUMN ID POSITION 1;", "ALTER TABLE T ALTER COLUMN NAME POSITION 2;"}},
        {"the same columns in another order, positions not updated", false, false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandBuilt h;
        TTblData* m = HandBuilt::table(h.master(), QStringLiteral("T"), {{"ID"}, {"NAME", iftVarchar, 20}});
        // The reordered target holds NAME before ID, while the master is always ID, NAME. The
        // column definitions are the same, so the order is the single difference.
        TTblData* t =
            c.reordered
                ? HandBuilt::table(h.target(), QStringLiteral("T"), {{"NAME", iftVarchar, 20}, {"ID"}})
                : HandBuilt::table(h.target(), QStringLiteral("T"), {{"ID"}, {"NAME", iftVarchar, 20}});
        // The flags are set through the returned pointers because table() has no parameter for
        // them. This has to happen before body(), which runs the comparison.
        m->GlobalTemporary = c.masterTemporary;
        t->GlobalTemporary = c.targetTemporary;
        TIBCompareOptions options;
        options.UpdateFieldPosition = c.updatePositions;
        h.comparer.setIBCompareOptions(options);
        EXPECT_EQ(h.body(), c.expected);
    }
}

TEST(DBComparerDriverTest, GatesExecutorsAndKinds) {
    // Gives the target a missing column, so that a comparison that does run has something to
    // write. Without a difference, the checks for an untouched executor or a bare header would
    // prove nothing.
    auto differing = [](HandBuilt& h) {
        HandBuilt::table(h.master(), QStringLiteral("T"), {{"ID"}, {"ADDED"}});
        HandBuilt::table(h.target(), QStringLiteral("T"), {{"ID"}});
    };
    {
        SCOPED_TRACE("AllowCompare off: the executor is left as it was");
        HandBuilt h;
        differing(h);
        // A statement from before the call. It would be gone or joined by others if the comparison
        // had gone ahead, so a count of still 1 shows that the executor was not touched.
        h.exec.Add(QStringLiteral("SELECT 1 FROM RDB$DATABASE"), stStatement);
        h.comparer.AllowCompare = false;
        h.comparer.CompareDatabases();
        EXPECT_EQ(h.exec.StatementsCount(), 1);
    }
    {
        SCOPED_TRACE("no executor assigned: one of its own, kept for the next run");
        HandBuilt h;
        differing(h);
        h.comparer.setSQLExec(nullptr);
        // Clearing the executor does not create a replacement at once; that happens when a
        // comparison needs one.
        EXPECT_EQ(h.comparer.SQLExec(), nullptr);
        h.comparer.CompareDatabases();
        TCustomSQLExec* own = h.comparer.SQLExec();
        ASSERT_NE(own, nullptr);
        // The missing column ADDED must be in the comparer's own executor, as h.exec is no longer
        // connected to it.
        EXPECT_TRUE(own->IsUpdateScript());
        h.comparer.CompareDatabases();
        // The same pointer after a second comparison means that callers may keep using the
        // executor they were given the first time.
        EXPECT_EQ(h.comparer.SQLExec(), own);
    }
    {
        SCOPED_TRACE("no kinds to compare: the header alone");
        HandBuilt h;
        differing(h);
        h.comparer.setCompareObjects({});
        // An empty set of kinds hides the missing column, yet the header must still be written,
        // since body() also checks for its last line.
        EXPECT_EQ(h.body(), QStringList{});
    }
    {
        SCOPED_TRACE("structures not assigned");
        HandBuilt h;
        // The object name becomes part of the error text, so it is set to make the expected
        // messages exact.
        h.comparer.setObjectName(QStringLiteral("DBComparer1"));
        h.comparer.setDBStructureTarget(nullptr);
        h.comparer.CompareDatabases();
        // The target is assigned again before the master is taken away, so each comparison lacks
        // one structure and reports one message.
        h.comparer.setDBStructureTarget(&h.targetStructure);
        h.comparer.setDBStructureMaster(nullptr);
        h.comparer.CompareDatabases();
        EXPECT_EQ(h.errors,
                  (QStringList{"TDBComparer(DBComparer1): property DBStructureTarget not assigned.",
                               "TDBComparer(DBComparer1): property DBStructureMaster not assigned."}));
        // Both comparisons ended before the header was written to the executor.
        EXPECT_EQ(h.exec.StatementsCount(), 0);
    }
}

TEST(DBComparerDriverTest, TheLetterCaseOfWithCheckOptionIsNoChange) {
    HandBuilt h;
    HandBuilt::table(h.master(), QStringLiteral("T"), {{"ID"}});
    HandBuilt::table(h.target(), QStringLiteral("T"), {{"ID"}});
    // Adds a view named V to one side and returns a plain pointer; the object list owns the view.
    // The pointer lets the test look at the target's view after the comparison.
    auto view = [](TObjs& aObjs, const char* aBody) {
        auto owned = std::make_unique<TViwData>(&aObjs);
        owned->setObjName(QStringLiteral("V"));
        owned->setBody(QString::fromLatin1(aBody));
        return aObjs.AddObj(std::move(owned));
    };
    view(h.master(), "SELECT ID FROM T WHERE ID > 0 with check option");
    TViwData* target = view(h.target(), "SELECT ID FROM T WHERE ID > 0 WITH CHECK OPTION");
    EXPECT_EQ(h.body(), QStringList{});
    // The comparison writes to the target's structure: the view's body there takes over the
    // master's spelling. Code that reads the target structure after a comparison therefore may not
    // find the text that was extracted. This check has to follow body(), which runs the
    // comparison.
    EXPECT_EQ(target->Body(), QStringLiteral("SELECT ID FROM T WHERE ID > 0 with check option"));
}

TEST(DBComparerScriptTest, StepsOfSeveralKindsOnRealDatabases) {
    // The target lacks A, IX_B, G_T and E_T, has a narrower B, and holds GONE, IX_GONE and G_OLD
    // in excess. V_T is the same on both sides and appears in the script just because it reads B.
    Update u({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B VARCHAR(40))",
              "CREATE INDEX IX_B ON T (B)", "CREATE GENERATOR G_T",
              "CREATE VIEW V_T (ID, B) AS SELECT ID, B FROM T", "CREATE EXCEPTION E_T 'no T'"},
             {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, B VARCHAR(20), GONE INTEGER)",
              "CREATE INDEX IX_GONE ON T (GONE)", "CREATE VIEW V_T (ID, B) AS SELECT ID, B FROM T",
              "CREATE GENERATOR G_OLD"});
    ASSERT_TRUE(u.compare());
    // The script is cut after its header in the same way as in HandBuilt::body(), here on
    // databases that were extracted and not built by hand.
    QStringList lines = u.script();
    lines.removeAll(QString());
    const qsizetype headerEnd = lines.indexOf(QStringLiteral("SET AUTODDL ON;"));
    // Fatal, unlike the check in HandBuilt::body(), because the script is about to be run and has
    // to be the expected one.
    ASSERT_GE(headerEnd, 0);
    // Steps 25 (indices dropped), 32 to 34 (columns added, altered, dropped), 37, 40, 42, 43, 52
    // and 59 (column order); the view on the widened column is dropped before it and made again.
    EXPECT_EQ(lines.mid(headerEnd + 1), (QStringList{
                                            "/* Drop Index... */",
                                            "RECONNECT;",
                                            "/* Drop: IX_GONE (TIdxData) */",
                                            "DROP INDEX IX_GONE;",
                                            "ALTER TABLE T ADD A INTEGER;",
                                            "/* Alter Field (Length): from 20 to 40... */",
                                            "DROP VIEW V_T;",
                                            "ALTER TABLE T ALTER COLUMN B TYPE VARCHAR(40);",
                                            "/* Drop table-fields... */",
                                            "ALTER TABLE T DROP GONE;",
                                            "/* Create view: V_T (ViwData.CreateDependDef) */",
                                            "CREATE VIEW V_T(",
                                            "ID,",
                                            "B)",
                                            " AS ",
                                            "SELECT ID, B FROM T",
                                            ";",
                                            "/* Create index... */",
                                            "CREATE INDEX IX_B ON T(B);",
                                            "/* Create generator... */",
                                            "CREATE GENERATOR G_T;",
                                            "/* Create Exception... */",
                                            "CREATE EXCEPTION E_T 'no T';",
                                            "/* Drop generator... */",
                                            "DROP GENERATOR G_OLD;",
                                            "ALTER TABLE T ALTER COLUMN ID POSITION 1;",
                                            "ALTER TABLE T ALTER COLUMN A POSITION 2;",
                                            "ALTER TABLE T ALTER COLUMN B POSITION 3;",
                                        }));
    // The position lines are needed here. Adding A and dropping GONE leaves ID, B, A, while the
    // master has ID, A, B. Running the script and comparing again shows that the text is valid for
    // a real server and complete.
    ASSERT_TRUE(u.updateRun.Execute()) << u.allErrors();
    ASSERT_TRUE(u.compare());
    EXPECT_FALSE(u.exec.IsUpdateScript()) << u.updates().join(u'\n').toStdString();
}

TEST(DBComparerScriptTest, ColumnChangesThatNeedTheSystemTables) {
    struct Case {
        const char* name;
        TIBSQLServerVersionType version;
        // Goes into AllowDataTypeConversion. Cases that differ in nothing else show what the
        // option adds: on Firebird 2.5 the comment stays alone without it and gets its UPDATE with
        // it.
        bool allowConversion;
        Column master;
        Column target;
        QStringList expected;
    };
    // On InterBase 7.5 a default is carried over by way of a domain: IBCXXX is created with
    // DEFAULT 1, its source and compiled value are copied to the row of column C in
    // RDB$RELATION_FIELDS, and the domain is dropped. The copy has to come before the drop.
    // Firebird 2.5 has ALTER COLUMN SET DEFAULT and needs neither the domain nor the option.
    const Case cases[] = {
        // A server before 3.0 changes nullability only through its system tables, written only when
        // the conversion is allowed.
        {"nullability on Firebird 2.5",
         st_Firebird_25,
         false,
         {"C", iftInteger, 0, nullptr, false},
         {"C"},
         {"/* Alter Field (Null / Not Null)... */"}},
        {"nullability on Firebird 2.5, conversion allowed",
         st_Firebird_25,
         true,
         {"C", iftInteger, 0, nullptr, false},
         {"C"},
         {"/* Alter Field (Null / Not Null)... */", "UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = 1 WHERE "
                                                    "RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T';"}},
        {"default on InterBase 7.5", st_InterBase_75, false, {"C", iftInteger, 0, "1"}, {"C"}, {}},
        {"default on InterBase 7.5, conversion allowed",
         st_InterBase_75,
         true,
         {"C", iftInteger, 0, "1"},
         {"C"},
         {"CREATE DOMAIN IBCXXX INTEGER DEFAULT 1;", "UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE=",
          "(SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS where RDB$FIELD_NAME='IBCXXX'),",
          "RDB$DEFAULT_VALUE=", "(SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS where RDB$FIELD_NAME='IBCXXX')",
          "WHERE RDB$FIELD_NAME='C' AND RDB$RELATION_NAME='T';", "DROP DOMAIN IBCXXX;",
          "UPDATE RDB$FIELDS SET RDB$DEFAULT_VALUE = NULL,", "RDB$DEFAULT_SOURCE = '' WHERE RDB$FIELD_NAME =",
          "(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS",
          "WHERE RDB$FIELD_NAME = 'C' AND RDB$RELATION_NAME = 'T');"}},
        {"default on Firebird 2.5",
         st_Firebird_25,
         false,
         {"C", iftInteger, 0, "1"},
         {"C"},
         {"ALTER TABLE T ALTER COLUMN C SET DEFAULT 1;"}},
        // Firebird 3.0 refuses system-table writes whatever the option says: the script tells what
        // stays unchanged.
        {"blob sub-type on Firebird 3.0",
         st_Firebird_30,
         true,
         {"C", iftBlob},
         {"C", iftBlob},
         {"/* BLOB-datatype conversion not supported:",
          "ALTER TABLE T ALTER COLUMN C TYPE BLOB SUB_TYPE 1 */",
          "/* WARNING: DataType conversion: Blob SUB_TYPE /T(C)/: not changed, the server refuses writes to "
          "its system tables */"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandBuilt h(c.version);
        // The braces make a list of one, so the table consists of the single column C and the
        // script shows that column's change alone.
        TTblData* m = HandBuilt::table(h.master(), QStringLiteral("T"), {c.master});
        HandBuilt::table(h.target(), QStringLiteral("T"), {c.target});
        // Column has no field for a blob sub-type, so both sides are built alike and the master's
        // column gets sub-type 1 here. Without this line the blob case would have no difference to
        // find.
        if (c.master.type == iftBlob)
            m->Flds.object(0)->BlobSubType = 1;
        TIBCompareOptions options;
        options.AllowDataTypeConversion = c.allowConversion;
        h.comparer.setIBCompareOptions(options);
        // The comparison covers the whole body, so an unexpected extra statement fails the case
        // just as a missing one does.
        EXPECT_EQ(h.body(), c.expected);
    }
}
