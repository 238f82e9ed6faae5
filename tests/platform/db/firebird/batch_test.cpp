// Tests of the EXECUTE BLOCK batch: every row written, partial last block, values bound.
#include "platform/db/batch.h"

#include "platform/db/run_transaction.h"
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

TEST(BulkWriter, ARowItMustHitButFindsNotIsAConcurrentChange) {
    // Results written onto points another user deleted meanwhile must not count as stored.
    kelb::test::TestDatabase db;
    db.exec(QStringLiteral("create table R (ID integer not null primary key, V double precision)"));
    for (int i = 0; i < 10; ++i)
        db.exec(QStringLiteral("insert into R values (%1, 0)").arg(i));
    db.exec(QStringLiteral("delete from R where ID = 7"));
    Transaction& t = db.transaction();
    for (const bool require : {false, true}) {
        BulkWriter writer(t, QStringLiteral("update R set V = :V where ID = :ID"), 4);
        writer.setRequireHits(require);
        auto writeAll = [&] {
            for (int i = 0; i < 10; ++i) {
                writer.setDouble(0, 0.1 * i);
                writer.setInt64(1, i);
                writer.addRow();
            }
            writer.flush();
        };
        if (!require) {
            writeAll();
            EXPECT_EQ(writer.rowsSent(), 10);
            EXPECT_EQ(writer.rowsHit(), 9) << "the block counts what its statements changed";
            continue;
        }
        try {
            writeAll();
            ADD_FAILURE() << "a missing row went unnoticed";
        } catch (const ConcurrentChangeError& e) {
            EXPECT_EQ(e.detail(), QStringLiteral("3 of 4 rows of R found"));
        }
    }
    t.rollback();
}

TEST(BulkWriter, ValuesBoundByIndexArriveBitForBit) {
    kelb::test::TestDatabase db;
    db.exec(
        QStringLiteral("create table R (ID integer not null primary key, V double precision, N integer)"));
    Transaction& t = db.transaction();
    BulkWriter writer(t, QStringLiteral("insert into R (ID, V, N) values (:ID, :V, :N)"));
    const double values[] = {1.0 / 3.0, -2.5e-300, 6.02214076e23, 0.1 + 0.2};
    for (int i = 0; i < 4; ++i) {
        writer.setInt64(0, i);
        writer.setDouble(1, values[i]);
        if (i % 2)
            writer.setNull(2); // an unset value is NULL too
        writer.addRow();
    }
    writer.flush();
    Statement s(&t, QStringLiteral("select V, N from R order by ID"));
    int i = 0;
    for (s.open(); !s.eof(); s.next(), ++i) {
        EXPECT_EQ(s.asDouble(0), values[i]);
        EXPECT_TRUE(s.isNull(1));
    }
    EXPECT_EQ(i, 4);
}
