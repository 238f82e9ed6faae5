// Tests of the table data comparer: value texts, the statements a merge makes, and round trips on
// real databases (compare, run the statements on the target, compare again: nothing left and
// every value bit-identical), in script mode and in the immediate mode.
#include "src/common/dbcTableDataComparer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcIBSQLExec.h"
#include "tests/support/test_database.h"

using namespace dravik;
using kelb::test::TestDatabase;

namespace {

// One side of a comparison: a connection of the comparer on a test database.
struct Side {
    // Declared before the connection that points to it, so it is built first and destroyed last.
    plat::db::Database database;
    TDBCConnectionIBX conn;

    Side(const QString& path, const QStringList& params) : database(path, params) {
        conn.setDatabase(&database);
    }
    explicit Side(const TestDatabase& db) : Side(db.path(), TestDatabase::params()) {}
    // The connection is closed and then detached while the database object still exists. A test
    // that stops halfway may leave it open, hence the check.
    ~Side() {
        if (conn.Connected())
            conn.setConnected(false);
        conn.setDatabase(nullptr);
    }
};

struct AddedStatement {
    QString sql;
    TStatType type;
};

// A comparer between two sides with every line, error and statement it reports collected.
struct Comparison {
    // First member, so it is destroyed last: the folder with the script file is removed only after
    // the comparer and both connections are gone.
    QTemporaryDir dir;
    Side master;
    Side target;
    // Declared after the two sides because it holds pointers to their connections and must go
    // before them.
    TTableDataComparer cmp;
    QStringList log;
    QStringList errors;
    std::vector<AddedStatement> added;

    Comparison(const TestDatabase& m, const TestDatabase& t, const QString& table = QStringLiteral("T"))
        : Comparison(m.path(), t.path(), TestDatabase::params(), table) {}
    Comparison(const QString& m, const QString& t, const QStringList& params, const QString& table)
        : master(m, params), target(t, params) {
        cmp.setDBCConnectionMaster(&master.conn);
        cmp.setDBCConnectionTarget(&target.conn);
        cmp.setTableNameMaster(table);
        cmp.setTableNameTarget(table);
        cmp.setScriptFileName(dir.filePath(QStringLiteral("Result.SQL")));
        // Leaves the CONNECT line out of the script, so the expected texts do not depend on the
        // path of a temporary database. The header test turns it on again.
        cmp.ScriptOptions().Connect = false;
        cmp.OnLogNextLine = [this](QObject*, const QString& s) { log << s; };
        cmp.OnErrorMessage = [this](QObject*, const QString& s) { errors << s; };
        // The flag passed by reference is left as it came; the handler only copies the text and
        // the type.
        cmp.OnAddResultSQL = [this](QObject*, bool&, const QString& sql, TStatType typ, const QString&,
                                    TDbObject, TDbOperation) {
            added.push_back({sql, typ});
        };
    }
    // Keeps just the statements that change rows, so the expected lists do not have to name header
    // statements such as the character set.
    QStringList dml() const {
        QStringList out;
        for (const AddedStatement& a : added)
            if (a.type == stInsert || a.type == stUpdate || a.type == stDelete)
                out << a.sql;
        return out;
    }
    // The closing line of a run with its totals. An empty text means that the run logged none,
    // which is what a rolled-back run is checked for.
    QString countsLine() const {
        const QStringList l = log.filter(QStringLiteral("Equal: "));
        return l.isEmpty() ? QString() : l.last();
    }
    // A file that cannot be opened gives an empty text, the same as an empty file. A test that
    // must tell them apart asks whether the file exists.
    QString scriptText() const {
        QFile f(cmp.ScriptFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Every row of a select as one text per row, each value written so that two values give the same
// text only when they are bit-identical (doubles by their bits, exact numbers by their stored
// integer, texts and blobs by their bytes, time stamps to the millisecond).
QStringList rows(plat::db::Database& db, const QString& select) {
    plat::db::Transaction t(&db);
    plat::db::Statement st(&t, select);
    QStringList out;
    for (st.open(); !st.eof(); st.next()) {
        QStringList cells;
        for (int i = 0; i < st.fieldCount(); ++i) {
            plat::db::Field f = st.field(i);
            if (f.isNull()) {
                // Angle brackets do not occur in the number, time or hex texts written below, so a
                // null cannot be mistaken for a value.
                cells << QStringLiteral("<null>");
                continue;
            }
            switch (f.info().type) {
            case plat::db::FieldType::Double:
            case plat::db::FieldType::Float: {
                const double d = f.asDouble();
                quint64 bits = 0;
                // Copies the bits instead of comparing numbers: 0.0 and -0.0 are equal as doubles
                // but have different bits. A FLOAT widens to a double without loss, so both types
                // can share this branch.
                std::memcpy(&bits, &d, sizeof bits);
                cells << QString::number(bits, 16);
                break;
            }
            case plat::db::FieldType::Numeric:
                // Stored integer and scale together: -0.01 in a column with two decimals becomes
                // "-1e-2". Going through a double would blur the last digits of an 18-digit
                // number.
                cells << QString::number(f.asScaledInt64()) + u'e' + QString::number(f.info().scale);
                break;
            case plat::db::FieldType::Timestamp:
            case plat::db::FieldType::Date:
            case plat::db::FieldType::Time:
                // QDateTime holds whole milliseconds, so .1236 and .1237 would both read .123. The
                // value in tenths of a millisecond is appended to keep them apart.
                cells << f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                             QString::number(f.asTimeTenthMs());
                break;
            default:
                // Hex keeps unprintable bytes visible and keeps a bar inside a text from looking
                // like the separator between cells.
                cells << QString::fromLatin1(f.asBytes().toHex());
            }
        }
        out << cells.join(u'|');
    }
    t.commit();
    return out;
}

// The values of a select as texts, one line per row.
QStringList values(TestDatabase& db, const QString& select) {
    // Meant for short expected lists in a test: blanks are trimmed, so CHAR padding disappears.
    // Use rows() where padding or exact bits matter.
    plat::db::Transaction t(&db.database());
    plat::db::Statement st(&t, select);
    QStringList out;
    for (st.open(); !st.eof(); st.next()) {
        QStringList cells;
        for (int i = 0; i < st.fieldCount(); ++i)
            cells << (st.isNull(i) ? QStringLiteral("<null>") : st.asString(i).trimmed());
        out << cells.join(u'|');
    }
    t.commit();
    return out;
}

QStringList rows(TestDatabase& db, const QString& select) {
    return rows(db.database(), select);
}

void runScriptFile(const QString& path, const QStringList& params, const QString& scriptFile,
                   QStringList& errors) {
    // Opens its own database object, so the script is run from the file alone, with nothing
    // carried over from the comparer that wrote it.
    plat::db::Database database(path, params);
    TDBCConnectionIBX conn;
    conn.setDatabase(&database);
    TIBSQLExec exec;
    exec.setDBCConnection(&conn);
    // Errors are gathered in the caller's list; the return value of ExecuteScript is not used
    // here, so the caller has to check that list.
    exec.OnErrorMessage = [&errors](QObject*, const QString& s) { errors << s; };
    exec.LoadFromFile(scriptFile);
    exec.ExecuteScript();
    // A script may leave the connection open. It has to be closed and detached before the local
    // database object goes out of scope.
    if (conn.Connected())
        conn.setConnected(false);
    conn.setDatabase(nullptr);
}

const QString kSimpleTable =
    QStringLiteral("create table T (ID integer not null primary key, NAME varchar(20))");

} // namespace

// ---------------------------------------------------------------------------------------------
// Value texts

TEST(FloatText, WritesTextsTheServerReadsBackAsTheSameDouble) {
    struct Case {
        double x;
        const char* text;
    };
    // A positive number in scientific form begins with a blank where a negative one has its sign.
    // 0.1 + 0.2 needs 17 digits, so it is written as an integer times a power of two:
    // 1351079888211149 / 2^52 is the exact double, and the integer, being below 2^53, loses
    // nothing. Negative zero takes the scientific form because a plain 0 would drop its sign.
    const Case cases[] = {
        {42.0, "42"},
        {-7.0, "-7"},
        {0.0, "0"},
        // Whole numbers below 2147483647 are integers; from it on the scientific form.
        {2147483646.0, "2147483646"},
        {2147483647.0, " 2.147483647E9"},
        {2147483646.5, " 2.1474836465E9"},
        {2147483648.0, " 2.147483648E9"},
        {-2147483647.0, "-2147483647"},
        {-2147483648.0, "-2.147483648E9"},
        {0.5, " 5.E-1"},
        {1000.5, " 1.0005E3"},
        {0.1, " 1.E-1"},
        {1.5, " 1.5"},
        // More than 15 digits: the server would read the digits inexactly.
        {0.1 + 0.2, " (1351079888211149 * power(2, -52))"},
        {1.2345678901234567, " (5559999489923579 * power(2, -52))"},
        {-300.0 / 7.0, "-(6031606643799771 * power(2, -47))"},
        {123456789012345.0, " 1.23456789012345E14"},
        {-1e20, "-1.E20"},
        {-0.0, "-0.E0"},
        {5e-324, " 5.E-324"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatText(c.x), QString::fromLatin1(c.text)) << c.x;
    // The third argument asks for the plain decimal form, without the leading blank and the
    // exponent.
    EXPECT_EQ(FloatText(0.5, {}, true), QStringLiteral("0.5"));
    // NaN has no literal in SQL and is written as Null.
    EXPECT_EQ(FloatText(std::nan("")), QStringLiteral("Null"));
    // A format text replaces the exact form, so digits are lost: 3.14159 becomes 3.14. Such a text
    // does not bring back the same double.
    EXPECT_EQ(FloatText(3.14159, QStringLiteral("0.00")), QStringLiteral("3.14"));
}

TEST(ScaledIntText, GivesTheExactDecimalOfAStoredInteger) {
    EXPECT_EQ(ScaledIntText(12345, -2), QStringLiteral("123.45"));
    // The value has fewer digits than decimals and must be filled with zeros. Its whole part is 0,
    // which has no sign of its own, so the minus must be carried separately.
    EXPECT_EQ(ScaledIntText(-5, -3), QStringLiteral("-0.005"));
    EXPECT_EQ(ScaledIntText(0, -2), QStringLiteral("0.00"));
    EXPECT_EQ(ScaledIntText(77, 0), QStringLiteral("77"));
    // The smallest qint64 has no positive counterpart in its type, so simply negating it to get
    // the digits would overflow.
    EXPECT_EQ(ScaledIntText(std::numeric_limits<qint64>::min(), -4), QStringLiteral("-922337203685477.5808"));
    // Both numbers are written in hex and filled up to eight digits. The second example has a
    // nine-digit first number, which shows that eight is a minimum and that longer values are not
    // cut.
    EXPECT_EQ(BlobRefText(0, 10), QStringLiteral(":h00000000_0000000A"));
    EXPECT_EQ(BlobRefText(0x1ABCDEF12LL, 255), QStringLiteral(":h1ABCDEF12_000000FF"));
}

// ---------------------------------------------------------------------------------------------
// Checks before a run

TEST(TTableDataComparer, RefusesToStartWhenConnectionsOrListsDoNotFit) {
    TestDatabase m, t;
    {
        // Built without the helper, because Comparison would assign both connections itself.
        TTableDataComparer cmp;
        QStringList errors;
        cmp.OnErrorMessage = [&errors](QObject*, const QString& s) { errors << s; };
        cmp.setTableNameMaster(QStringLiteral("T"));
        EXPECT_FALSE(cmp.CompareData());
        EXPECT_EQ(errors, QStringList{"Error: TTableDataComparer: Master connection not assigned..."});
    }
    {
        Comparison c(m, t);
        // The target table name is still set here. A missing connection is an error only in that
        // case; with an empty name as well, the comparer runs without a target.
        c.cmp.setDBCConnectionTarget(nullptr);
        EXPECT_FALSE(c.cmp.CompareData());
        EXPECT_EQ(c.errors, QStringList{"Error: TTableDataComparer: Target connection not assigned..."});
    }
    {
        Comparison c(m, t);
        // Fields are paired by position, so three against two cannot be matched. The check comes
        // before connecting, as the last expectation of this block shows.
        c.cmp.TableOptionsMaster().setDataFields({"A", "B", "C"});
        c.cmp.TableOptionsTarget().setDataFields({"A", "B"});
        EXPECT_FALSE(c.cmp.CompareData());
        EXPECT_EQ(c.errors,
                  QStringList{"Error: The number of data fields in Master and Target do not match.\r\n"
                              "Please correct: TableOptionsMaster.DataFields, TableOptionsTarget.DataFields "
                              "properties."});
        EXPECT_FALSE(c.master.conn.Connected()) << "nothing was opened";
    }
}

TEST(TTableDataComparer, AMissingTableOrAFieldNameNotOfTheTableStopsBeforeTheMerge) {
    TestDatabase m, t;
    m.exec(kSimpleTable);
    t.exec(kSimpleTable);
    m.exec(QStringLiteral("insert into T values (1, 'a')"));
    {
        Comparison c(m, t, QStringLiteral("NOPE"));
        // CompareData returns true here although an error was reported. In script mode the caller
        // has to look at the errors or at the "Errors:" line of the log, not only at the result.
        EXPECT_TRUE(c.cmp.CompareData());
        ASSERT_EQ(c.errors.size(), 1);
        EXPECT_TRUE(c.errors[0].startsWith("Error: Table: NOPE not exists.\r\nDatabase: "))
            << c.errors[0].toStdString();
        EXPECT_TRUE(c.dml().isEmpty());
        EXPECT_TRUE(c.log.contains(QStringLiteral("Errors: 1")));
    }
    // A typed list cannot smuggle SQL into the select or the statements; in dialect 1 a quoted
    // name would be a text, not a column.
    for (const char* key : {"ID from RDB$DATABASE; --", "\"ID\"", "\"ID\", 1"}) {
        Comparison c(m, t);
        // The names are looked up among the table's fields before any select is built, and the
        // refused text is repeated in the message. A quoted ID is refused too, although the column
        // ID exists.
        c.cmp.CustomKeyFields = QStringList{QString::fromUtf8(key)};
        EXPECT_TRUE(c.cmp.CompareData());
        ASSERT_EQ(c.errors.size(), 1) << key;
        EXPECT_TRUE(c.errors[0].contains(QStringLiteral("Key fields not found in table T: ") +
                                         QString::fromUtf8(key)))
            << c.errors[0].toStdString();
        EXPECT_TRUE(c.dml().isEmpty());
    }
    {
        // Lower-case names of a dialect-1 table are its upper-case names.
        Comparison c(m, t, QStringLiteral("t"));
        c.cmp.CustomKeyFields = QStringList{"id"};
        EXPECT_TRUE(c.cmp.CompareData());
        EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("\n").toStdString();
        // The target table is empty, so the single master row must be inserted; this shows that
        // the lower-case names did lead to the table and its key.
        EXPECT_EQ(c.cmp.RecInserted(), 1);
    }
}

TEST(TTableDataComparer, AConnectionThatDoesNotOpenEndsTheRunWithoutReadingAnything) {
    TestDatabase t;
    QTemporaryDir dir;
    // Only the folder exists, not the database file, so opening the master must fail while the
    // target can still be opened.
    Comparison c(dir.filePath(QStringLiteral("missing.fdb")), t.path(), TestDatabase::params(),
                 QStringLiteral("T"));
    // The connection reports its own failure through its own event, so it is routed into the same
    // list as the comparer's errors.
    c.master.conn.OnErrorMessage = [&c](QObject*, const QString& s) { c.errors << s; };
    EXPECT_FALSE(c.cmp.CompareData());
    EXPECT_EQ(c.log.filter(QStringLiteral("Connecting to master-database...: ")).size(), 1);
    EXPECT_EQ(c.log.filter(QStringLiteral("Connecting: Successfull...")).size(), 1) << "the target's only";
    EXPECT_FALSE(c.errors.isEmpty());
}

TEST(TTableDataComparer, CatalogListsLeaveOutExcludedNamesAndProgressCountsTheRows) {
    TestDatabase m, t;
    // No primary key on purpose: rows are then ordered and paired by the compared fields
    // themselves, which is why the select ends with "Order by A, C".
    const QString table = QStringLiteral("create table T (A integer, B integer, C varchar(3))");
    m.exec(table);
    t.exec(table);
    m.exec(QStringList{"insert into T values (1, 1, 'x')", "insert into T values (2, 2, 'y')"});
    t.exec(QStringList{"insert into T values (1, 9, 'x')"});
    Comparison c(m, t);
    // Given in lower case, it still excludes column B. Without B the rows (1, 1, 'x') and (1, 9,
    // 'x') are the same, so only the second master row is left to insert.
    c.cmp.ExcludeDataFields = QStringList{"b"};
    std::vector<std::pair<int, int>> progress;
    c.cmp.OnProgressUpdateMaster = [&progress](QObject*, int v, int max) { progress.emplace_back(v, max); };
    EXPECT_TRUE(c.cmp.CompareData());
    EXPECT_TRUE(
        c.log.contains(QStringLiteral("Select-SQL for master table:\r\nselect A, C\r\nfrom T\r\n Order by A, "
                                      "C\r\n")))
        << c.log.join("\n").toStdString();
    EXPECT_EQ(c.dml(), QStringList{"INSERT INTO T (A, C)\r\nVALUES(2, 'y')"}) << "B differs but is excluded";
    ASSERT_FALSE(progress.empty());
    // The first report comes before the number of rows is known, so it says 0 of 1. The maximum
    // changes to 2 later, and a display must follow it.
    EXPECT_EQ(progress.front(), std::make_pair(0, 1));
    EXPECT_EQ(progress.back().second, 2) << "the count query gives the maximum";
}

// ---------------------------------------------------------------------------------------------
// The merge

TEST(TTableDataComparer, MergesByThePrimaryKeyIntoOneInsertUpdateAndDelete) {
    TestDatabase m, t;
    m.exec(kSimpleTable);
    t.exec(kSimpleTable);
    // Both sides are read in key order and walked together. Key 1 is on the master only and is
    // inserted, 2 is equal, 3 is on the target only and is deleted, 4 differs in its name and is
    // updated.
    m.exec(QStringList{"insert into T values (1, 'one')", "insert into T values (2, 'two')",
                       "insert into T values (4, 'fo''ur')"});
    t.exec(QStringList{"insert into T values (2, 'two')", "insert into T values (3, 'three')",
                       "insert into T values (4, 'four')"});
    {
        Comparison c(m, t);
        TIBSQLExec exec;
        c.cmp.setSQLExec(&exec);
        EXPECT_TRUE(c.cmp.CompareData());
        EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("\n").toStdString();
        // The statements come in key order, not grouped by kind: the DELETE for key 3 stands
        // before the UPDATE for key 4.
        EXPECT_EQ(c.dml(),
                  (QStringList{"INSERT INTO T (ID, NAME)\r\nVALUES(1, 'one')", "DELETE FROM T WHERE ID = 3",
                               "UPDATE T SET \r\nNAME='fo''ur'\r\nWHERE ID = 4"}));
        EXPECT_EQ(c.countsLine(), QStringLiteral("Equal: 1, Inserted: 1, Updated: 1, Deleted: 1, All: 4."));
        EXPECT_EQ(exec.StatementsCount(), 4) << "the character set first";
        EXPECT_EQ(c.scriptText(),
                  QStringLiteral("SET NAMES WIN1252;\r\nINSERT INTO T (ID, NAME)\r\nVALUES(1, 'one');\r\n"
                                 "DELETE FROM T WHERE ID = 3;\r\n"
                                 "UPDATE T SET \r\nNAME='fo''ur'\r\nWHERE ID = 4;\r\n"));
        EXPECT_FALSE(c.target.conn.Connected()) << "the run closes what it opened";
    }
    {
        // The script was only written, not run, so the target still has its first rows and the
        // same differences are found again.
        Comparison c(m, t);
        // An operation that is not allowed is neither carried out nor counted: row 3 is missing
        // from the deletes and from the total, which falls from 4 to 3.
        c.cmp.AllowedOperations = {dcopInsert, dcopUpdate};
        c.cmp.setUpdateImmediately(true);
        c.cmp.setSQLExec(nullptr);
        EXPECT_TRUE(c.cmp.CompareData());
        // Immediate mode uses parameters instead of value texts. They are numbered by the field's
        // position, so NAME is :DATA1 in the INSERT and in the UPDATE alike; key values have their
        // own KEY series.
        EXPECT_EQ(c.dml(), (QStringList{"INSERT INTO T (ID, NAME)\r\nVALUES(:DATA0, :DATA1)",
                                        "UPDATE T SET \r\nNAME=:DATA1\r\nWHERE ID = :KEY0"}));
        EXPECT_EQ(c.countsLine(), QStringLiteral("Equal: 1, Inserted: 1, Updated: 1, Deleted: 0, All: 3."));
        EXPECT_FALSE(QFile::exists(c.cmp.ScriptFileName())) << "no script in the immediate mode";
    }
    EXPECT_EQ(values(t, "select ID, NAME from T order by ID"),
              (QStringList{"1|one", "2|two", "3|three", "4|fo'ur"}))
        << "row 3 stays: deletes were not allowed";
}

TEST(TTableDataComparer, WithoutATargetEveryMasterRowBecomesAnInsertIntoTheMasterTable) {
    TestDatabase m, t;
    m.exec(kSimpleTable);
    m.exec(QStringList{"insert into T values (1, null)", "insert into T values (2, 'b')"});
    Comparison c(m, t);
    // Connection and table name are both taken away. With the name left in place the run would be
    // refused for want of a connection.
    c.cmp.setDBCConnectionTarget(nullptr);
    c.cmp.setTableNameTarget(QString());
    EXPECT_TRUE(c.cmp.CompareData());
    // With nothing to compare against, each row is an insert into the table named for the master,
    // and a null is written as the word Null.
    EXPECT_EQ(c.dml(), (QStringList{"INSERT INTO T (ID, NAME)\r\nVALUES(1, Null)",
                                    "INSERT INTO T (ID, NAME)\r\nVALUES(2, 'b')"}));
}

TEST(TTableDataComparer, NullKeysBlobKeysAndBlobsLeftOutOfTheComparison) {
    TestDatabase m, t;
    const QString table = QStringLiteral("create table T (B blob sub_type 0, K varchar(5), V integer)");
    m.exec(table);
    t.exec(table);
    m.exec(QStringList{"insert into T values ('x', 'a', 1)", "insert into T values ('y', 'b', 2)"});
    t.exec(QStringList{"insert into T values ('x', null, 9)", "insert into T values ('z', 'a', 1)",
                       "insert into T values ('z', 'b', 3)"});
    Comparison c(m, t);
    // The blob B cannot serve as a key, so the rows are paired by K alone.
    c.cmp.CustomKeyFields = QStringList{"B", "K"};
    c.cmp.CompareBlobs = false;
    // The null key sorts first and has no partner, so it is deleted. Key 'a' differs only in the
    // blob, which is ignored here, and counts as equal. Key 'b' differs in V, 2 against 3, and is
    // updated.
    EXPECT_TRUE(c.cmp.CompareData());
    EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("\n").toStdString();
    const QStringList dml = c.dml();
    ASSERT_EQ(dml.size(), 2) << dml.join("\n").toStdString();
    EXPECT_EQ(dml[0], QStringLiteral("DELETE FROM T WHERE K is Null"))
        << "a blob key is left out, without ' and '";
    EXPECT_EQ(dml[1], QStringLiteral("UPDATE T SET \r\nB=:h00000000_00000001,\r\nV=2\r\nWHERE K = 'b'"))
        << "a row that differs in the blob alone is equal; one that differs elsewhere sets the blob too";
    EXPECT_EQ(c.cmp.RecEqual(), 1);
}

TEST(TTableDataComparer, RowsOutOfTheMergeOrderStopTheRunAndDiscardItsStatements) {
    TestDatabase m, t;
    // A case-insensitive collation sorts 'a' before 'B', the character codes the other way.
    const QString table = QStringLiteral("create table T (K varchar(5) character set win1252 not null "
                                         "primary key collate PXW_INTL, V integer)");
    m.exec(table);
    t.exec(table);
    // The server returns 'a' before 'B', but their codes are 97 and 66. The merge expects rising
    // keys, sees a step down and must stop, since going on would pair the wrong rows.
    m.exec(QStringList{"insert into T values ('a', 1)", "insert into T values ('B', 2)"});
    t.exec(QStringList{"insert into T values ('B', 2)"});
    for (bool immediate : {false, true}) {
        Comparison c(m, t);
        TIBSQLExec exec;
        c.cmp.setSQLExec(&exec);
        c.cmp.setUpdateImmediately(immediate);
        // The same error gives a different result in each mode: script mode still returns true,
        // immediate mode false.
        EXPECT_EQ(c.cmp.CompareData(), !immediate);
        ASSERT_EQ(c.errors.size(), 1);
        EXPECT_TRUE(c.errors[0].contains("do not come in the order of their key fields"))
            << c.errors[0].toStdString();
        // Statements already made are thrown away as well, so neither the executor nor the file is
        // left with part of a script.
        EXPECT_EQ(exec.StatementsCount(), 0);
        EXPECT_TRUE(c.scriptText().isEmpty());
        EXPECT_EQ(values(t, "select K from T"), QStringList{QStringLiteral("B")})
            << "the target is unchanged";
    }
}

TEST(TTableDataComparer, TextKeysCompareAsTheServerSortsThemWithoutTrailingBlanks) {
    TestDatabase m, t;
    // CHAR pads with blanks; the primary key's index leaves trailing blanks out, so 'a' comes
    // before 'a' and a tab, although the tab is below the blank.
    m.exec(QStringLiteral("create table T (K char(3) not null primary key, V integer)"));
    t.exec(QStringLiteral("create table T (K char(3) not null primary key, V integer)"));
    // The second key is 'a' with a tab, code 9, where the first has a padding blank, code 32.
    // Compared with the padding, the second would sort before the first and the run would stop as
    // out of order.
    m.exec(QStringList{"insert into T values ('a', 1)", "insert into T values ('a' || ascii_char(9), 2)",
                       "insert into T values ('b', 3)"});
    t.exec(QStringList{"insert into T values ('a', 1)", "insert into T values ('a' || ascii_char(9), 5)",
                       "insert into T values ('b', 3)"});
    Comparison c(m, t);
    EXPECT_TRUE(c.cmp.CompareData());
    EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("\n").toStdString();
    EXPECT_EQ(c.countsLine(), QStringLiteral("Equal: 2, Inserted: 0, Updated: 1, Deleted: 0, All: 3."));
}

TEST(TTableDataComparer, KeysOfDifferentNumberTypesPairTheSameRows) {
    TestDatabase m, t;
    // Both columns differ in type between the sides: the key is an integer against a NUMERIC, the
    // value a NUMERIC against a double. Values have to be compared as numbers, not by their stored
    // form or text.
    m.exec(QStringLiteral("create table T (ID integer not null primary key, V numeric(9,2))"));
    t.exec(QStringLiteral("create table T (ID numeric(18,0) not null primary key, V double precision)"));
    m.exec(QStringList{"insert into T values (1, 1.25)", "insert into T values (2, 2.5)"});
    t.exec(QStringList{"insert into T values (1, 1.25)", "insert into T values (2, 7)"});
    Comparison c(m, t);
    EXPECT_TRUE(c.cmp.CompareData());
    // The value is written with the two decimals of the master's column, so 2.5 appears as 2.50.
    EXPECT_EQ(c.dml(), QStringList{"UPDATE T SET \r\nV=2.50\r\nWHERE ID = 2"});
    EXPECT_EQ(c.cmp.RecEqual(), 1);
}

TEST(TTableDataComparer, ImmediateFailureRollsBackEverythingAndReportsFailure) {
    TestDatabase m, t;
    m.exec(kSimpleTable);
    // The check exists on the target only, so a row that is valid on the master fails when it is
    // inserted.
    t.exec(QStringLiteral(
        "create table T (ID integer not null primary key, NAME varchar(20) check (NAME <> 'bad'))"));
    m.exec(QStringList{"insert into T values (1, 'good')", "insert into T values (2, 'bad')",
                       "insert into T values (3, 'fine')"});
    t.exec(QStringList{"insert into T values (5, 'old')"});
    Comparison c(m, t);
    c.cmp.setUpdateImmediately(true);
    // Row 1 goes in, row 2 breaks the check and the run ends there. Undoing the whole transaction
    // removes row 1 again, and row 5, which would have been deleted, stays.
    EXPECT_FALSE(c.cmp.CompareData());
    // One error only: row 3 is not tried after the failure.
    EXPECT_EQ(c.errors.size(), 1) << c.errors.join("\n").toStdString();
    EXPECT_TRUE(c.log.contains(QStringLiteral("Rolled back: the target table was not changed.")));
    EXPECT_TRUE(c.countsLine().isEmpty());
    EXPECT_EQ(values(t, "select ID from T"), QStringList{QStringLiteral("5")});
}

TEST(TTableDataComparer, ScriptHeaderWritesABomAndMasksThePasswordOnlyInTheFile) {
    TestDatabase m, t;
    m.exec(kSimpleTable);
    t.exec(kSimpleTable);
    m.exec(QStringLiteral("insert into T values (1, 'a')"));
    Comparison c(m, t);
    TIBSQLExec exec;
    c.cmp.setSQLExec(&exec);
    // Asks for the CONNECT statement, which carries the password. The file and the executor
    // receive different versions of it.
    c.cmp.ScriptOptions().Connect = true;
    c.cmp.Encode = encUTF8;
    EXPECT_TRUE(c.cmp.CompareData());
    QFile f(c.cmp.ScriptFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("PASSWORD '*****'")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("masterkey"));
    ASSERT_GE(exec.StatementsCount(), 2);
    // The place of the CONNECT among the statements is not fixed by this test, so all of them are
    // searched.
    bool realPassword = false;
    for (int i = 0; i < exec.StatementsCount(); ++i)
        realPassword = realPassword || exec.GetStatement(i)->Text.join("").contains("masterkey");
    EXPECT_TRUE(realPassword) << "the executor keeps the password it needs to connect";
}

// ---------------------------------------------------------------------------------------------
// Round trips over every column type

namespace {

// This is a dialect-1 table: DATE also holds a time of day, and a NUMERIC of more than nine digits
// is stored as a double. Exact 64-bit numerics are therefore covered by the dialect-3 test further
// down.
const QString kAllTypes = QStringLiteral(
    "create table T (ID integer not null primary key, S smallint, I integer, BI numeric(18,0), "
    "N92 numeric(9,2), N184 numeric(18,4), F float, D double precision, C char(6), V varchar(40), "
    "DT date, BL blob sub_type 0, TX blob sub_type 1, BO boolean)");

// Fills the two sides so that a run needs each kind of change: the master has rows 1, 2, 3 and 5,
// the target 2, 3, 4 and 5. That makes one insert, three updates and one delete, and no row is
// equal. Tests relying on these totals must change with the data.
void fillAllTypes(TestDatabase& m, TestDatabase& t) {
    m.exec(kAllTypes);
    t.exec(kAllTypes);
    // Row 1 holds limits and texts with quotes, a semicolon and a colon, which could break a
    // script. Row 2 is null except for its key, row 3 has empty texts and very small and large
    // numbers, and row 5 has line breaks and characters above 127.
    m.exec(QStringList{
        "insert into T values (1, -32768, 2147483647, 999999999999999999, -1234567.89, 12345678901234.5678, "
        "0.1, 0.30000000000000004, 'ab''c', 'semi;colon '' quote :colon \"dq\"', '31.12.2024 23:59:58.1237', "
        "'raw', 'text ''blob''', true)",
        "insert into T values (2, null, null, null, null, null, null, null, null, null, null, null, null, "
        "null)",
        "insert into T values (3, 1, -1, -999999999999999999, 0.01, -0.0001, -2.5e-10, "
        "1.7976931348623157e308, "
        "'', '', '01.01.1900 00:00:00', '', '', false)",
        "insert into T values (5, 5, 5, 5, 5, 5, 5, 123456789012345678, 'x', 'line1' || ascii_char(13) || "
        "ascii_char(10) || 'line2' || ascii_char(10) || 'lf', '29.02.2024 12:00:00', 'b', 'Gr' || "
        "ascii_char(252) || 'n "
        "' || ascii_char(128), true)"});
    // Row 3 differs in every column, row 4 exists on the target only, row 5 differs in some.
    t.exec(
        QStringList{"insert into T values (2, 1, 1, 1, 1, 1, 1, 1, 'a', 'a', '01.01.2000', 'a', 'a', true)",
                    "insert into T values (3, 2, 2, 2, 2, 2, 2, 2, 'b', 'b', '02.01.2000', 'b', 'b', true)",
                    "insert into T values (4, 4, 4, 4, 4, 4, 4, 4, 'd', 'd', '04.01.2000', 'd', 'd', true)",
                    "insert into T values (5, 5, 5, 5, 5.01, 5, 5, 123456789012345679, 'x', 'line1', "
                    "'29.02.2024 12:00:00.001', "
                    "'c', 'Grn', true)"});
    // A blob larger than a segment.
    m.exec(QStringLiteral("update T set BL = lpad('', 32000, 'xy') || lpad('', 32000, 'z') where ID = 5"));
}

// The order is needed because the two lists are compared position by position.
const QString kAllRows = QStringLiteral("select * from T order by ID");

} // namespace

TEST(TTableDataComparer, ScriptRoundTripMakesTheTargetBitIdentical) {
    // The script runs as a file read back by the executor, and as the statements the comparer
    // gave the executor.
    for (bool fromFile : {true, false}) {
        // New databases for each way, because running the statements changes the target.
        TestDatabase m, t;
        fillAllTypes(m, t);
        {
            // The inner block ends this comparison, with its connections and its folder, before
            // the second one opens the same databases.
            Comparison c(m, t);
            TIBSQLExec exec;
            c.cmp.setSQLExec(&exec);
            EXPECT_TRUE(c.cmp.CompareData());
            EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("\n").toStdString();
            EXPECT_EQ(c.countsLine(),
                      QStringLiteral("Equal: 0, Inserted: 1, Updated: 3, Deleted: 1, All: 5."));
            QStringList errors;
            if (fromFile) {
                runScriptFile(t.path(), TestDatabase::params(), c.cmp.ScriptFileName(), errors);
            } else {
                // The comparer has closed the target connection at the end of its run, so the
                // executor can take it over and open it itself.
                exec.setDBCConnection(&c.target.conn);
                exec.OnErrorMessage = [&errors](QObject*, const QString& s) { errors << s; };
                EXPECT_TRUE(exec.ExecuteScript());
                if (c.target.conn.Connected())
                    c.target.conn.setConnected(false);
            }
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString() << "\n"
                                          << c.scriptText().toStdString();
            // Checked on the databases directly and not through the comparer, so a difference that
            // the comparer overlooks would still show up here.
            EXPECT_EQ(rows(t, kAllRows), rows(m, kAllRows)) << c.scriptText().toStdString();
        }
        Comparison again(m, t);
        EXPECT_TRUE(again.cmp.CompareData());
        // A second run must find nothing. Values that changed on their way through a text would
        // appear again as updates.
        EXPECT_TRUE(again.dml().isEmpty()) << again.dml().join("\n").toStdString();
        EXPECT_EQ(again.countsLine(),
                  QStringLiteral("Equal: 4, Inserted: 0, Updated: 0, Deleted: 0, All: 4."));
    }
}

TEST(TTableDataComparer, DoublesWhoseShortestTextTheServerReadsWronglyStillRoundTripBitForBit) {
    // The server reads a literal of 16 or 17 significant digits through a double that rounds on
    // the way (300/7 comes back one unit in the last place off): such values must still arrive
    // as the very bits the master holds.
    TestDatabase m, t;
    const QString table =
        QStringLiteral("create table T (ID integer not null primary key, D double precision)");
    m.exec(table);
    t.exec(table);
    // 600 quotients by seven, most of which have no short decimal form, then a third, a tiny
    // negative number and the largest finite double.
    m.exec(QStringLiteral(
        "execute block as declare i integer = 1; begin while (i <= 600) do begin "
        "insert into T values (:i, :i / 7.0); i = i + 1; end "
        "insert into T values (601, 1.0 / 3.0); insert into T values (602, -2.0 / 3.0 / 7.0e200); "
        "insert into T values (603, 1.7976931348623157e308); end"));
    {
        Comparison c(m, t);
        TIBSQLExec exec;
        c.cmp.setSQLExec(&exec);
        EXPECT_TRUE(c.cmp.CompareData());
        EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("\n").toStdString();
        // Runs the statements handed to the executor, not the file, so the test is about the value
        // texts themselves.
        exec.setDBCConnection(&c.target.conn);
        EXPECT_TRUE(exec.ExecuteScript());
        if (c.target.conn.Connected())
            c.target.conn.setConnected(false);
    }
    const QString all = QStringLiteral("select ID, D from T order by ID");
    EXPECT_EQ(rows(t, all), rows(m, all));
    Comparison again(m, t);
    EXPECT_TRUE(again.cmp.CompareData());
    EXPECT_TRUE(again.dml().isEmpty()) << again.dml().join("\n").toStdString();
}

TEST(TTableDataComparer, ImmediateRoundTripMakesTheTargetBitIdentical) {
    TestDatabase m, t;
    fillAllTypes(m, t);
    {
        Comparison c(m, t);
        TIBSQLExec exec;
        c.cmp.setSQLExec(&exec);
        c.cmp.setUpdateImmediately(true);
        EXPECT_TRUE(c.cmp.CompareData());
        EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("\n").toStdString();
        EXPECT_EQ(c.countsLine(), QStringLiteral("Equal: 0, Inserted: 1, Updated: 3, Deleted: 1, All: 5."));
        // An executor is assigned, yet it stays empty: in this mode the changes go straight to the
        // target, and running the executor afterwards must not apply them twice.
        EXPECT_EQ(exec.StatementsCount(), 0) << "nothing reaches the executor";
    }
    EXPECT_EQ(rows(t, kAllRows), rows(m, kAllRows));
    Comparison again(m, t);
    EXPECT_TRUE(again.cmp.CompareData());
    EXPECT_TRUE(again.dml().isEmpty()) << again.dml().join("\n").toStdString();
}

namespace {

// A dialect-3 database: exact 64-bit numerics, BIGINT, TIME and quoted names.
struct Dialect3Database {
    // The order of the members matters: the path needs the folder, and the database object,
    // declared last, is destroyed first, before the folder and its file are removed.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("d3.fdb"));
    // Starts from the common test settings and changes the dialect only. This works as long as the
    // setting is spelled exactly like the text that is replaced.
    QStringList params = [] {
        QStringList p = TestDatabase::params();
        p.replaceInStrings(QStringLiteral("sql_dialect=1"), QStringLiteral("sql_dialect=3"));
        return p;
    }();
    std::unique_ptr<plat::db::Database> db;

    Dialect3Database() {
        plat::db::CreateOptions options;
        // The dialect is set twice: here for the database being created, and in the parameters for
        // the connections that use it.
        options.dialect = 3;
        plat::db::Database::createDatabase(path, params, options);
        db = std::make_unique<plat::db::Database>(path, params);
        db->connect();
    }
    void exec(const QStringList& statements) {
        for (const QString& sql : statements) {
            // One transaction per statement: the new table has to be committed before the inserts
            // that follow can use it.
            plat::db::Transaction t(db.get());
            t.executeImmediate(sql);
            t.commit();
        }
    }
};

} // namespace

TEST(TTableDataComparer, Dialect3RoundTripsKeepExactNumericsTimesAndQuotedNames) {
    Dialect3Database m;
    // The table name and one column are in mixed or lower case, so they exist only under their
    // quoted names. A statement written without the quotes would not find them.
    const QString table = QStringLiteral(
        "create table \"Mixed\" (ID bigint not null primary key, N184 numeric(18,4), N92 numeric(9,2), "
        "TS timestamp, TM time, DA date, \"lower\" varchar(10), D double precision)");
    // The keys include the largest and the smallest 64-bit integer, which a double could not tell
    // from their neighbours.
    m.exec(
        {table,
         "insert into \"Mixed\" values (9223372036854775807, 12345678901234.5677, -0.01, "
         "'31.12.2024 23:59:58.1237', '10:20:30.4567', '29.02.2024', 'it''s', 0.1)",
         "insert into \"Mixed\" values (-9223372036854775808, -99999999999999.9999, null, null, null, null, "
         "null, null)",
         "insert into \"Mixed\" values (3, 1, 1, '01.01.2000 00:00:00', '00:00:00', '01.01.2000', 'x', 1)"});
    for (bool immediate : {false, true}) {
        // Each mode starts from the same target rows; they differ from the master only in the last
        // digit a double could not hold, and in the tenth of a millisecond.
        Dialect3Database target;
        // The first row has the master's key but another last digit in N184. Stored as an integer,
        // 123456789012345677 lies far above 2^53, where neighbouring doubles are 16 apart, so
        // comparing as doubles would call the two equal.
        target.exec({table,
                     "insert into \"Mixed\" values (9223372036854775807, 12345678901234.5678, -0.01, "
                     "'31.12.2024 23:59:58.1236', '10:20:30.4566', '28.02.2024', 'its', 0.1)",
                     "insert into \"Mixed\" values (4, 4, 4, null, null, null, null, null)"});
        {
            Comparison c(m.path, target.path, m.params, QStringLiteral("Mixed"));
            c.cmp.setUpdateImmediately(immediate);
            EXPECT_TRUE(c.cmp.CompareData()) << c.errors.join("\n").toStdString();
            EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("\n").toStdString();
            // In key order: the smallest integer and 3 are on the master only and are inserted, 4
            // is on the target only and is deleted, and the largest integer is on both sides with
            // different values and is updated.
            EXPECT_EQ(c.countsLine(),
                      QStringLiteral("Equal: 0, Inserted: 2, Updated: 1, Deleted: 1, All: 4."));
            // Only script mode leaves a file to look at and to run; in immediate mode the target
            // has already been changed at this point.
            if (!immediate) {
                EXPECT_TRUE(c.scriptText().contains(QStringLiteral("N184=12345678901234.5677")))
                    << c.scriptText().toStdString();
                EXPECT_TRUE(c.scriptText().contains(QStringLiteral("TS='31.12.2024 23:59:58.1237'")));
                EXPECT_TRUE(c.scriptText().contains(QStringLiteral("UPDATE \"Mixed\" SET")));
                QStringList errors;
                // The script needs the dialect-3 parameters as well, because in dialect 1 a quoted
                // name would be read as a text.
                runScriptFile(target.path, target.params, c.cmp.ScriptFileName(), errors);
                EXPECT_TRUE(errors.isEmpty())
                    << errors.join("\n").toStdString() << c.scriptText().toStdString();
            }
        }
        const QString all = QStringLiteral("select * from \"Mixed\" order by ID");
        // Read through rows(), which shows the stored integers and the tenths of a millisecond, so
        // the differences this test is about cannot be hidden by rounding.
        EXPECT_EQ(rows(*target.db, all), rows(*m.db, all)) << (immediate ? "immediate" : "script");
    }
}
