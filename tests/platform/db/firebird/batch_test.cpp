// Tests of the EXECUTE BLOCK batch: every row written, partial last block, values bound.
#include "platform/db/batch.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

using namespace plat::db;

TEST(BulkWriter, WritesEveryRowIncludingAPartialLastBlock) {
    kelb::test::TestDatabase db;
    db.exec(QStringLiteral(
        "create table R (ID integer not null primary key, V double precision, S varchar(30), D date)"));
    Transaction& t = db.transaction();
    BulkWriter batch(t, QStringLiteral("insert into R (ID, V, S, D) values (:ID, :V, :S, :D)"), 40);
    EXPECT_EQ(batch.paramCount(), 4);
    const QDateTime when(QDate(2020, 1, 2), QTime(3, 4, 5));
    for (int i = 0; i < 1003; ++i)
        batch.addRow({i, i * 0.25, QStringLiteral("it's ;%1").arg(i), when});
    batch.flush();
    t.commit();
    Statement s(&t, QStringLiteral("select count(*), sum(V), max(S), min(D) from R"));
    s.open();
    EXPECT_EQ(s.asInt64(0), 1003);
    EXPECT_DOUBLE_EQ(s.asDouble(1), 0.25 * 1002 * 1003 / 2);
    EXPECT_EQ(s.asString(2), QStringLiteral("it's ;999"));
    EXPECT_EQ(s.field(3).asDateTime(), when);
}

TEST(BulkWriter, UpdatesByKeyWithARepeatedParameter) {
    kelb::test::TestDatabase db;
    db.exec(QStringLiteral("create table R (ID integer not null primary key, V double precision)"));
    Transaction& t = db.transaction();
    Statement ins(&t, QStringLiteral("insert into R values (?, 0)"));
    for (int i = 0; i < 120; ++i) {
        ins.setInt64(0, i);
        ins.execute();
    }
    BulkWriter batch(t, QStringLiteral("update R set V = :ID * 2 + :ID where ID = :ID"));
    EXPECT_EQ(batch.paramCount(), 1);
    for (int i = 0; i < 120; ++i)
        batch.addRow({i});
    batch.flush();
    Statement s(&t, QStringLiteral("select sum(V) from R"));
    s.open();
    EXPECT_DOUBLE_EQ(s.asDouble(0), 3.0 * 119 * 120 / 2);
}

TEST(BulkWriter, WideRowsStayWithinTheMessageLimit) {
    kelb::test::TestDatabase db;
    db.exec(QStringLiteral("create table W (ID integer not null primary key, S varchar(10000))"));
    Transaction& t = db.transaction();
    BulkWriter batch(t, QStringLiteral("insert into W values (:ID, :S)"), 50);
    const QString text = QString(9999, u'ø') + u'!';
    for (int i = 0; i < 30; ++i)
        batch.addRow({i, text});
    batch.flush();
    EXPECT_LT(batch.rowsPerBlock(), 50);
    Statement s(&t, QStringLiteral("select count(*), min(S) from W"));
    s.open();
    EXPECT_EQ(s.asInt64(0), 30);
    EXPECT_EQ(s.asString(1), text);
}
