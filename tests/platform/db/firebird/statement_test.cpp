// Tests of prepared statements: dialect-1 types, named parameters, blobs, text verbatim.
#include "platform/db/statement.h"

#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/support/test_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// Binds values to prepared statements on a live Firebird database and checks that they read back
// unchanged, or that an error names the cause. GoogleTest builds a new fixture for each test, so
// SetUp creates T anew in dialect 1, with columns chosen for the types that behave specially
// there. Most tests insert through parameters or db.exec(), then select in the fixture's
// transaction, where open() stands on the first row and next() moves on until eof(). The two tests
// at the end work without the fixture: one only casts literals, the other needs a dialect-3 file
// of its own.
class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // In dialect 1 DATE holds a time of day as well, NUMERIC(15,2) is stored as a double and
        // NUMERIC(9,2) as a scaled 32-bit integer, so N and N9 take different paths.
        db.exec(QStringLiteral("create table T (ID integer not null primary key, D date, N numeric(15,2),"
                               " N9 numeric(9,2), F double precision, S varchar(10000), C char(5),"
                               " B blob sub_type 0, TB blob sub_type 1)"));
    }
    kelb::test::TestDatabase db;
};

} // namespace

TEST_F(StatementTest, DialectOneTypesRoundTrip) {
    Transaction& t = db.transaction();
    Statement ins(
        &t, QStringLiteral("insert into T (ID, D, N, N9, F, S, C) values (:ID, :D, :N, :N9, :F, :S, :C)"));
    const QDateTime when(QDate(2024, 3, 15), QTime(13, 45, 30, 250));
    // 9990 + 4 = 9994 characters, just under the 10000 of S. The last four lie outside ASCII but
    // each has a single byte in WIN1252.
    const QString text = QString(9990, u'x') + QStringLiteral("ø€Æå");
    // Parameter names ignore case: "id" finds :ID, and "d" finds column D further down.
    ins.param(QStringLiteral("id")).setInteger(1);
    ins.param(QStringLiteral("D")).setDateTime(when);
    ins.param(QStringLiteral("N")).setDouble(1234567890123.45);
    // Two decimals are kept, so 12.345 is stored as the integer 1235 and reads back as 12.35.
    ins.param(QStringLiteral("N9")).setDouble(12.345);
    ins.param(QStringLiteral("F")).setDouble(1.0 / 3.0);
    ins.param(QStringLiteral("S")).setString(text);
    ins.param(QStringLiteral("C")).setString(QStringLiteral("ab"));
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    t.commit();

    // The transaction was just committed and nobody calls start(): running a statement begins it
    // again. Reading after the commit shows what was stored.
    Statement sel(&t, QStringLiteral("select * from T where ID = :ID"));
    sel.param(QStringLiteral("ID")).setInteger(1);
    sel.open();
    ASSERT_FALSE(sel.eof());
    EXPECT_EQ(sel.field(QStringLiteral("d")).asDateTime(), when) << "dialect-1 DATE keeps the time of day";
    EXPECT_EQ(sel.fieldInfo(sel.fieldIndex(QStringLiteral("D"))).type, FieldType::Timestamp);
    EXPECT_EQ(sel.fieldInfo(sel.fieldIndex(QStringLiteral("N"))).type, FieldType::Double);
    EXPECT_DOUBLE_EQ(sel.field(QStringLiteral("N")).asDouble(), 1234567890123.45);
    EXPECT_DOUBLE_EQ(sel.field(QStringLiteral("N9")).asDouble(), 12.35)
        << "scaled numeric rounds to its scale";
    // 12.35 becomes 12 whether the fraction is cut or rounded, so this line does not settle which
    // of the two asInteger() does.
    EXPECT_EQ(sel.field(QStringLiteral("N9")).asInteger(), 12);
    EXPECT_DOUBLE_EQ(sel.field(QStringLiteral("F")).asDouble(), 1.0 / 3.0);
    EXPECT_EQ(sel.field(QStringLiteral("S")).asString(), text);
    EXPECT_EQ(sel.field(QStringLiteral("S")).asBytes().size(), text.size()) << "one byte per char in WIN1252";
    // CHAR(5) comes back padded with blanks to its length, and asString() does not trim them: "ab"
    // gains three.
    EXPECT_EQ(sel.field(QStringLiteral("C")).asString(), QStringLiteral("ab   "));
    // ID is the primary key, so one row matches; stepping past it returns false and sets eof().
    EXPECT_FALSE(sel.next());
    EXPECT_TRUE(sel.eof());
}

TEST_F(StatementTest, NullReadsAsZeroOrEmpty) {
    db.exec(QStringLiteral("insert into T (ID) values (7)"));
    // The four columns left out of the insert are null, and the loop below reaches them by their
    // position in this list.
    Statement sel(&db.transaction(), QStringLiteral("select D, N, S, B from T"));
    sel.open();
    ASSERT_FALSE(sel.eof());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(sel.field(i).isNull());
    // A null and a stored 0 give the same number here; isNull() is what tells them apart.
    EXPECT_EQ(sel.field(QStringLiteral("N")).asInteger(), 0);
    EXPECT_EQ(sel.field(QStringLiteral("N")).asDouble(), 0.0);
    EXPECT_EQ(sel.field(QStringLiteral("S")).asString(), QString());
    EXPECT_FALSE(sel.field(QStringLiteral("D")).asDateTime().isValid());
    EXPECT_TRUE(sel.field(QStringLiteral("B")).asBytes().isEmpty());
    // Unlike the typed readers, value() keeps the difference between null and empty: a null gives
    // an invalid value.
    EXPECT_FALSE(sel.field(QStringLiteral("S")).value().isValid());
}

TEST_F(StatementTest, BlobsLargerThanSixtyFourKilobytes) {
    // 307217 bytes is over four times 64 KB and no multiple of it, so the blob cannot travel in
    // one segment and the last piece is a short one.
    QByteArray bytes(300 * 1024 + 17, Qt::Uninitialized);
    // 7919 is odd, so each run of 256 bytes holds all 256 values, zero included; a reader that
    // stopped at a zero byte would fail at once.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) % 256);
    // 100003 characters also exceed one segment, and the "end" at the tail shows up a text that
    // was cut short.
    const QString longText = QString(100000, u'ø') + QStringLiteral("end");
    Statement ins(&db.transaction(), QStringLiteral("insert into T (ID, B, TB) values (1, :B, :TB)"));
    ins.param(QStringLiteral("B")).setBytes(bytes);
    ins.param(QStringLiteral("TB")).setString(longText);
    ins.execute();
    db.transaction().commit();

    Statement sel(&db.transaction(), QStringLiteral("select B, TB from T"));
    sel.open();
    EXPECT_EQ(sel.field(QStringLiteral("B")).asBytes(), bytes);
    EXPECT_EQ(sel.field(QStringLiteral("TB")).asString(), longText);
}

TEST_F(StatementTest, TextParametersAreStoredVerbatimNeverExecuted) {
    // Quotes, semicolons, comment marks and even a :NAME and a ? stand in the values. They are
    // bound apart from the statement's text, so neither the engine nor the search for parameters
    // may interpret them.
    const QStringList hostile = {
        QStringLiteral("O'Brien"),
        QStringLiteral("'); drop table T; --"),
        QStringLiteral("a;b;c"),
        QStringLiteral("select * from rdb$database"),
        QStringLiteral("\"quoted\" :NAME ? --comment"),
        QStringLiteral("1' or '1'='1"),
    };
    Statement ins(&db.transaction(), QStringLiteral("insert into T (ID, S) values (:ID, :S)"));
    for (int i = 0; i < hostile.size(); ++i) {
        ins.param(QStringLiteral("ID")).setInteger(i);
        ins.param(QStringLiteral("S")).setString(hostile[i]);
        ins.execute();
    }
    db.transaction().commit();
    // The IDs were given in list order, so sorting by ID lets the whole list be compared at once.
    // Had the drop been executed, this select would find no table.
    Statement sel(&db.transaction(), QStringLiteral("select S from T order by ID"));
    QStringList back;
    for (sel.open(); !sel.eof(); sel.next())
        back << sel.asString(0);
    EXPECT_EQ(back, hostile);
}

TEST_F(StatementTest, SameNameTwiceAndColonsInLiteralsStayText) {
    db.exec(QStringLiteral("insert into T (ID, S) values (5, 'x')"));
    // Dialect 1 takes double quotes as a string literal too, so :NOPE and :ALSO are text and :C is
    // part of a comment, which the line break ends. Only :K is a parameter.
    Statement sel(
        &db.transaction(),
        QStringLiteral("select ':NOPE' || S || \":ALSO\", ID from T where ID = :K or ID + 0 = :K -- :C\n"));
    EXPECT_EQ(sel.paramNames(), QStringList{QStringLiteral("K")});
    // K stands in two places of the statement, and setting it once by name fills both.
    sel.param(QStringLiteral("k")).setInteger(5);
    sel.open();
    ASSERT_FALSE(sel.eof());
    EXPECT_EQ(sel.asString(0), QStringLiteral(":NOPEx:ALSO"));
}

TEST_F(StatementTest, PreparedOnceExecutedMany) {
    // Plain question marks have no names; they are set by position, counted from 0.
    Statement ins(&db.transaction(), QStringLiteral("insert into T (ID, F, S) values (?, ?, ?)"));
    ins.prepare();
    for (int i = 0; i < 1000; ++i) {
        ins.setInt64(0, i);
        ins.setDouble(1, i * 0.5);
        ins.setString(2, QString::number(i));
        ins.execute();
    }
    db.transaction().commit();
    Statement sum(&db.transaction(), QStringLiteral("select count(*), sum(F) from T"));
    sum.open();
    EXPECT_EQ(sum.asInt64(0), 1000);
    // The sum of i * 0.5 for i from 0 to 999 is 0.5 * 499500 = 249750, so a lost, repeated or
    // stale row would change it.
    EXPECT_DOUBLE_EQ(sum.asDouble(1), 0.5 * 999 * 1000 / 2);
}

TEST_F(StatementTest, ValuesOfOtherKindsAreConverted) {
    Statement ins(&db.transaction(),
                  QStringLiteral("insert into T (ID, F, S, D, N9) values (:ID, :F, :S, :D, :N9)"));
    // Each value is given in another type than its column has: text for a number or a date, a
    // number for text, an integer for a scaled numeric.
    ins.param(QStringLiteral("ID")).setString(QStringLiteral("3"));
    ins.param(QStringLiteral("F")).setString(QStringLiteral("2.5"));
    ins.param(QStringLiteral("S")).setDouble(0.1);
    ins.param(QStringLiteral("D")).setString(QStringLiteral("2020-02-29 10:11:12"));
    ins.param(QStringLiteral("N9")).setInteger(4);
    ins.execute();
    Statement sel(&db.transaction(), QStringLiteral("select ID, F, S, D, N9 from T"));
    sel.open();
    EXPECT_EQ(sel.asInt64(0), 3);
    EXPECT_DOUBLE_EQ(sel.asDouble(1), 2.5);
    // The shortest form of the number is expected, not a row of digits such as
    // 0.10000000000000001.
    EXPECT_EQ(sel.asString(2), QStringLiteral("0.1"));
    EXPECT_EQ(sel.field(3).asDateTime(), QDateTime(QDate(2020, 2, 29), QTime(10, 11, 12)));
    EXPECT_DOUBLE_EQ(sel.asDouble(4), 4.0);

    Statement bad(&db.transaction(), QStringLiteral("insert into T (ID) values (:ID)"));
    // Setting the text succeeds; the refusal comes when the statement is executed, which is why
    // only that call stands in the try block.
    bad.param(QStringLiteral("ID")).setString(QStringLiteral("abc"));
    try {
        bad.execute();
        FAIL() << "a text that is no number must be refused";
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("conversion error"))) << e.message().toStdString();
    }
}

TEST_F(StatementTest, EngineErrorsCarryItsTextAndSqlCode) {
    // The unknown column is found when the engine prepares the statement, which open() does here
    // as nobody called prepare().
    Statement bad(&db.transaction(), QStringLiteral("select NOPE from T"));
    try {
        bad.open();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Column unknown"))) << e.message().toStdString();
        EXPECT_EQ(e.sqlCode(), -206);
        EXPECT_NE(e.gdsCode(), 0);
    }
    // The failed select has not spoiled the connection: further statements run, and the second
    // insert of ID 1 breaks the primary key.
    db.exec(QStringLiteral("insert into T (ID) values (1)"));
    Statement dup(&db.transaction(), QStringLiteral("insert into T (ID) values (1)"));
    try {
        dup.execute();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PRIMARY or UNIQUE KEY")))
            << e.message().toStdString();
        EXPECT_EQ(e.sqlCode(), -803);
    }
    // This statement has no parameters, so asking for one by name throws instead of handing out a
    // dummy.
    EXPECT_THROW(dup.param(QStringLiteral("X")), plat::DbError);
}

TEST_F(StatementTest, RowsAffectedAndReturning) {
    db.exec({QStringLiteral("insert into T (ID, F) values (1, 1)"),
             QStringLiteral("insert into T (ID, F) values (2, 2)"),
             QStringLiteral("insert into T (ID, F) values (3, 3)")});
    Statement upd(&db.transaction(), QStringLiteral("update T set F = F * 10 where ID >= :LO"));
    // Rows 2 and 3 match and become 20 and 30; row 1 stays, hence two rows affected.
    upd.param(QStringLiteral("LO")).setInteger(2);
    upd.execute();
    EXPECT_EQ(upd.rowsAffected(), 2);
    Statement del(&db.transaction(), QStringLiteral("delete from T where ID = 3 returning F"));
    // The returned row is read straight after execute(), with no open(). Row 3 had 3 * 10 = 30
    // from the update before.
    del.execute();
    EXPECT_DOUBLE_EQ(del.field(QStringLiteral("F")).asDouble(), 30.0);
}

TEST_F(StatementTest, HandleSurvivesCommitAndReconnect) {
    Statement ins(&db.transaction(), QStringLiteral("insert into T (ID) values (:ID)"));
    ins.param(QStringLiteral("ID")).setInteger(1);
    ins.execute();
    db.transaction().commit();
    ins.param(QStringLiteral("ID")).setInteger(2);
    ins.execute();
    db.transaction().commit();
    // Disconnecting ends what the server had prepared for this statement, so the next execute()
    // must prepare it again on the new connection. Everything is committed first, so the count
    // does not depend on how disconnect() ends a transaction.
    db.database().disconnect();
    db.database().connect();
    ins.param(QStringLiteral("ID")).setInteger(3);
    ins.execute();
    db.transaction().commit();
    Statement count(&db.transaction(), QStringLiteral("select count(*) from T"));
    count.open();
    EXPECT_EQ(count.asInt64(0), 3);
}

TEST_F(StatementTest, UnicodeConnectionReadsSingleByteColumns) {
    // The second connection below can see this row only because exec() commits its work.
    db.exec(QStringLiteral("insert into T (ID, S) values (1, 'Brønnøy €')"));
    QStringList params = kelb::test::TestDatabase::params();
    // If the entry were not in the list this would change nothing without a word; the charset
    // check below guards against that.
    params.replaceInStrings(QStringLiteral("lc_ctype=WIN1252"), QStringLiteral("lc_ctype=UTF8"));
    Database utf8(db.path(), params);
    utf8.connect();
    EXPECT_EQ(utf8.charset(), Charset::Utf8);
    Transaction t(&utf8);
    Statement s(&t, QStringLiteral("select S from T where S = :S"));
    // The comparison runs on the server, so the parameter must be converted correctly on the way
    // in as well as the column on the way out.
    s.param(QStringLiteral("S")).setString(QStringLiteral("Brønnøy €"));
    s.open();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.asString(0), QStringLiteral("Brønnøy €"));
}

TEST_F(StatementTest, TextBeyondTheMessageLimitIsRefusedWithAMessage) {
    // Longer than any text parameter the engine takes: a clear error, no crash, and the statement
    // stays usable with a value that fits.
    Transaction& t = db.transaction();
    Statement ins(&t, QStringLiteral("insert into T (ID, S) values (:ID, :S)"));
    ins.param(QStringLiteral("ID")).setInteger(1);
    // 40000 characters exceed both the 10000 of S and the 32765 bytes a Firebird VARCHAR can hold.
    ins.param(QStringLiteral("S")).setString(QString(40000, u'x'));
    EXPECT_THROW(ins.execute(), plat::DbError);
    // Only S is set again: ID keeps its value across the failed call, or the not-null key would
    // refuse this insert.
    ins.param(QStringLiteral("S")).setString(QStringLiteral("fits"));
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
}

TEST(StatementTimes, TenthsOfAMillisecondAreReadBesideTheDateTime) {
    kelb::test::TestDatabase db;
    Transaction& t = db.transaction();
    // Firebird counts time in tenths of a millisecond while QTime stops at milliseconds: .1237 s
    // splits into 123 ms and 7 tenths, .5 s into 500 ms and 0. A null and a plain integer give 0
    // tenths.
    Statement s(&t, QStringLiteral("select cast('31.12.2024 23:59:58.1237' as timestamp), "
                                   "cast('31.12.2024 10:00:00.5' as timestamp), cast(null as timestamp), 7 "
                                   "from rdb$database"));
    s.open();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.field(0).asDateTime().time().msec(), 123);
    EXPECT_EQ(s.field(0).asTimeTenthMs(), 7);
    EXPECT_EQ(s.field(1).asTimeTenthMs(), 0);
    EXPECT_EQ(s.field(2).asTimeTenthMs(), 0);
    EXPECT_EQ(s.field(3).asTimeTenthMs(), 0);
    t.commit();
}

TEST(StatementScaledNumerics, StoredIntegerIsExactWhereADoubleIsNot) {
    // Dialect 3 keeps NUMERIC(18,4) as a 64-bit integer: digits beyond a double's 15 to 17 must
    // survive, and so must the small scaled types and negative values.
    QTemporaryDir dir;
    // dir is declared before the database object, so it is destroyed after it and removes a file
    // no longer in use.
    const QString file = dir.filePath(QStringLiteral("d3.fdb"));
    QStringList params = kelb::test::TestDatabase::params();
    // The connection's dialect and that of the new file are set separately; both must be 3 for
    // NUMERIC(18,4) to be an exact integer.
    params.replaceInStrings(QStringLiteral("sql_dialect=1"), QStringLiteral("sql_dialect=3"));
    CreateOptions options;
    options.dialect = 3;
    Database::createDatabase(file, params, options);
    Database db(file, params);
    db.connect();
    Transaction t(&db);
    t.executeImmediate(
        QStringLiteral("create table N (A numeric(18,4), B numeric(4,1), C numeric(9,3), I integer)"));
    // The table must be committed before statements can use it.
    t.commit();
    t.executeImmediate(QStringLiteral("insert into N values (12345678901234.5677, -123.4, -0.001, 7)"));
    Statement s(&t, QStringLiteral("select A, B, C, I from N"));
    s.open();
    ASSERT_FALSE(s.eof());
    // The value times 10^4. Doubles of this size lie 16 apart, so an odd number such as this one
    // cannot pass through a double unchanged.
    EXPECT_EQ(s.field(0).asScaledInt64(), 123456789012345677LL);
    EXPECT_EQ(s.fieldInfo(0).scale, -4);
    // One decimal: -123.4 is stored as -1234. Likewise -0.001 with three decimals is stored as -1.
    EXPECT_EQ(s.field(1).asScaledInt64(), -1234);
    EXPECT_EQ(s.field(2).asScaledInt64(), -1);
    EXPECT_EQ(s.field(3).asScaledInt64(), 7) << "a column without a scale gives its value";
    t.commit();
    db.disconnect();
}
