// Tests of the EXECUTE BLOCK batch: every row written, partial last block, values bound.
#include "platform/db/batch.h"

#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/requests_sent.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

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

TEST(BulkWriter, CountsTheRowsEachKindOfStatementHitsRowByRowAndInBlocks) {
    // An insert of one row of values stores its row or fails, so its hits are its rows; any other
    // statement's hits are what the engine counted.
    // Row by row, hits that are not required are not counted unless they come for free.
    const struct {
        const char* sql;
        qint64 hits; // of the rows 1, 2 and 3 (rows 1 and 2 exist beforehand)
        bool countedRowByRow;
    } cases[] = {
        {"insert into R (ID, V) values (:ID + 10, :V)", 3, true},
        {"update or insert into R (ID, V) values (:ID, :V) matching (ID)", 3, true},
        {"update R set V = :V where ID = :ID", 2, false},
        {"delete from R where ID = :ID and V <> :V", 2, false},
        {"insert into R (ID, V) select ID + 20, :V from R where ID = :ID", 2, false},
    };
    for (const auto& c : cases) {
        for (const int rowsPerBlock : {1, 4}) {
            if (rowsPerBlock == 1 && !c.countedRowByRow)
                continue;
            kelb::test::TestDatabase db;
            db.exec(QStringLiteral("create table R (ID integer not null primary key, V double precision)"));
            db.exec(QStringLiteral("insert into R values (1, 0)"));
            db.exec(QStringLiteral("insert into R values (2, 0)"));
            Transaction& t = db.transaction();
            BulkWriter writer(t, QString::fromLatin1(c.sql), rowsPerBlock);
            for (int i = 1; i <= 3; ++i)
                writer.addRow({i, i}); // the key and the value alike, whichever comes first
            writer.flush();
            EXPECT_EQ(writer.rowsSent(), 3) << c.sql;
            EXPECT_EQ(writer.rowsHit(), c.hits) << c.sql << ", " << rowsPerBlock << " rows a block";
            t.rollback();
        }
    }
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

namespace {

// A table whose rows are imported without results, then get them: every kind of column the
// suite stores, a computed one, and a trigger that fills a missing key.
void makeResultTable(kelb::test::TestDatabase& db) {
    db.exec({QStringLiteral("create table R (ID integer not null primary key, X double precision, "
                            "N integer, S varchar(20) character set WIN1252, M numeric(15,2), D date, "
                            "B blob sub_type text, R1 double precision, R2 double precision, "
                            "T computed by (X * 2))"),
             QStringLiteral("create generator GEN_R"),
             QStringLiteral("create trigger R_BI for R active before insert position 0 as begin "
                            "if (new.ID is null) then new.ID = gen_id(GEN_R, 1); end")});
    for (int i = 1; i <= 6; ++i)
        db.exec(QStringLiteral("insert into R (ID, X, N, S, M, D, B) values (%1, %1 / 3.0, %1, 'æøå %1', "
                               "%1.25, '2021-03-04 05:06:07', 'text of %1')")
                    .arg(i));
}

// Where the row's record is stored (its 8 bytes, as numbers): it changes only when the row is
// stored anew.
QString dbKey(Transaction& t, int id) {
    QStringList bytes;
    for (int b = 1; b <= 8; ++b)
        bytes << QStringLiteral("ascii_val(substring(RDB$DB_KEY from %1 for 1))").arg(b);
    Statement s(&t, QStringLiteral("select %1 from R where ID = :ID").arg(bytes.join(QStringLiteral(", "))));
    s.param(QStringLiteral("ID")).setInteger(id);
    s.open();
    QStringList out;
    for (int b = 0; !s.eof() && b < 8; ++b)
        out << QString::number(s.asInt64(b));
    return out.join(u'.');
}

// The run reads its inputs: its snapshot is taken from here on.
void beginSnapshot(Transaction& t) {
    Statement s(&t, QStringLiteral("select count(*) from R"));
    s.open();
    s.close();
}

} // namespace

TEST(BulkWriter, GrownRowsAreStoredAnewWholeWithTheirOtherColumnsAsTheyWere) {
    for (const int rowsPerBlock : {1, 4}) {
        kelb::test::TestDatabase db;
        makeResultTable(db);
        Transaction& t = db.transaction();
        t.start();
        QStringList before, keys;
        {
            Statement s(&t, QStringLiteral("select ID, X, N, S, M, D, B, T from R order by ID"));
            for (s.open(); !s.eof(); s.next()) {
                QStringList row;
                for (int c = 0; c < s.fieldCount(); ++c)
                    row << s.field(c).asString();
                before << row.join(u'|');
            }
        }
        for (int i = 1; i <= 6; ++i)
            keys << dbKey(t, i);
        t.commit();

        RunTransaction run(db.database(), QStringLiteral("Scenario S could not be calculated"));
        BulkWriter writer(run.transaction(),
                          KeyedUpdate{QStringLiteral("R"), {"R1", "R2"}, QStringLiteral("ID")}, rowsPerBlock);
        writer.setRequireHits(true);
        for (int i = 1; i <= 6; ++i) {
            writer.setDouble(0, 1.0 / (3.0 * i));
            if (i == 2)
                writer.setNull(1);
            else
                writer.setDouble(1, -6.02214076e23 / i);
            writer.setInt64(2, i);
            if (i == 5)
                writer.addRow(); // a row that does not grow is updated in place
            else
                writer.addGrownRow();
        }
        writer.flush();
        EXPECT_EQ(writer.rowsSent(), 6);
        EXPECT_EQ(writer.rowsHit(), 6);
        EXPECT_EQ(writer.rowsStoredAnew(), 5);
        run.commit();

        t.start();
        Statement s(&t, QStringLiteral("select ID, X, N, S, M, D, B, T, R1, R2 from R order by ID"));
        int i = 0;
        for (s.open(); !s.eof(); s.next()) {
            ++i;
            QStringList row;
            for (int c = 0; c < 8; ++c)
                row << s.field(c).asString();
            EXPECT_EQ(row.join(u'|'), before[i - 1]) << "row " << i;
            EXPECT_EQ(s.asDouble(8), 1.0 / (3.0 * i));
            if (i == 2)
                EXPECT_TRUE(s.isNull(9));
            else
                EXPECT_EQ(s.asDouble(9), -6.02214076e23 / i);
        }
        s.close();
        EXPECT_EQ(i, 6);
        for (int k = 1; k <= 6; ++k) {
            if (k == 5)
                EXPECT_EQ(dbKey(t, k), keys[k - 1]) << "updated in place";
            else
                EXPECT_NE(dbKey(t, k), keys[k - 1]) << "stored anew";
        }
        t.commit();
    }
}

TEST(BulkWriter, AGrownRowAnotherUserDeletedIsAConcurrentChangeAndNotStoredAgain) {
    // Row by row, and in blocks of rows as a server gets them.
    for (const int rowsPerBlock : {1, 4}) {
        kelb::test::TestDatabase db;
        makeResultTable(db);
        RunTransaction run(db.database(), QStringLiteral("Scenario S could not be calculated"));
        beginSnapshot(run.transaction());
        db.exec(QStringLiteral("delete from R where ID = 3"));
        BulkWriter writer(run.transaction(), KeyedUpdate{QStringLiteral("R"), {"R1"}, QStringLiteral("ID")},
                          rowsPerBlock);
        writer.setRequireHits(true);
        try {
            run.guard([&] {
                for (int i = 1; i <= 6; ++i) {
                    writer.setDouble(0, i);
                    writer.setInt64(1, i);
                    writer.addGrownRow();
                }
                writer.flush();
                run.commit();
            });
            ADD_FAILURE() << "a deleted row went unnoticed, " << rowsPerBlock << " rows a block";
        } catch (const ConcurrentChangeError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Scenario S could not be calculated because another user "
                               "changed it at the same time. Nothing was "
                               "stored.")))
                << e.message().toStdString();
        }
        Transaction& t = db.transaction();
        Statement s(&t, QStringLiteral("select count(*), count(R1) from R"));
        s.open();
        EXPECT_EQ(s.asInt64(0), 5) << "the deleted row stays deleted";
        EXPECT_EQ(s.asInt64(1), 0) << "nothing stored";
    }
}

TEST(BulkWriter, AGrownRowAnotherUserChangedSinceTheSnapshotIsAConcurrentChange) {
    kelb::test::TestDatabase db;
    makeResultTable(db);
    RunTransaction run(db.database(), QStringLiteral("Scenario S could not be calculated"));
    beginSnapshot(run.transaction());
    db.exec(QStringLiteral("update R set X = 99 where ID = 4")); // an elevation edited meanwhile
    BulkWriter writer(run.transaction(), KeyedUpdate{QStringLiteral("R"), {"R1"}, QStringLiteral("ID")});
    bool lost = false;
    try {
        for (int i = 1; i <= 6; ++i) {
            writer.setDouble(0, i);
            writer.setInt64(1, i);
            writer.addGrownRow();
        }
    } catch (const plat::DbError& e) {
        lost = isConcurrentChange(e);
    }
    EXPECT_TRUE(lost) << "the row stored anew would have kept the old value of X";
    run.rollback();
    Statement s(&db.transaction(), QStringLiteral("select X from R where ID = 4"));
    s.open();
    EXPECT_EQ(s.asDouble(0), 99.0);
}

TEST(BulkWriter, RowsOfATableOthersReferenceOrWhoseTriggersActAreUpdatedInPlace) {
    for (const QString& rule :
         {QStringLiteral("create table C (ID integer not null primary key, R_ID integer references R (ID) "
                         "on delete cascade)"),
          QStringLiteral("create trigger R_AD for R active after delete as begin end")}) {
        kelb::test::TestDatabase db;
        makeResultTable(db);
        db.exec(rule);
        Transaction& t = db.transaction();
        const QString key = dbKey(t, 2);
        t.commit();
        RunTransaction run(db.database(), QStringLiteral("S"));
        BulkWriter writer(run.transaction(), KeyedUpdate{QStringLiteral("R"), {"R1"}, QStringLiteral("ID")});
        writer.setRequireHits(true);
        writer.setDouble(0, 0.5);
        writer.setInt64(1, 2);
        writer.addGrownRow();
        writer.flush();
        EXPECT_EQ(writer.rowsHit(), 1);
        EXPECT_EQ(writer.rowsStoredAnew(), 0) << rule.toStdString();
        run.commit();
        EXPECT_EQ(dbKey(t, 2), key);
        Statement s(&t, QStringLiteral("select R1 from R where ID = 2"));
        s.open();
        EXPECT_EQ(s.asDouble(0), 0.5);
        s.close();
        t.commit();
    }
}

TEST(BulkWriter, OnlyAWriterOfAKeyedUpdateStoresRowsAnew) {
    kelb::test::TestDatabase db;
    makeResultTable(db);
    BulkWriter writer(db.transaction(), QStringLiteral("update R set R1 = :R1 where ID = :ID"));
    writer.setDouble(0, 1);
    writer.setInt64(1, 1);
    EXPECT_THROW(writer.addGrownRow(), plat::Error);
}

namespace {

// How a caller may go on after a block of its writer failed on its way, whether or not it has
// heard of the failure yet. Each ends in a commit of some kind, and none may store a row.
enum class Then {
    MoreRows,        // more rows (the writer reports the failure), then a commit
    Flush,           // a flush (which reports it), then a commit
    Commit,          // a commit at once (refused), then a rollback
    WriterDropped,   // the writer dropped unheard, then a commit
    CommitAgain,     // a commit (refused), then a second one
    CommitRetaining, // a commit retaining (refused), then a commit
    Destroyed,       // a commit (refused), then the transaction destroyed: its default action commits
    Disconnected,    // a commit (refused), then the database disconnected: the same default
};
const struct {
    Then then;
    const char* name;
} kEveryWayOn[] = {{Then::MoreRows, "more rows, then commit"},
                   {Then::Flush, "flush, then commit"},
                   {Then::Commit, "commit at once"},
                   {Then::WriterDropped, "writer dropped, then commit"},
                   {Then::CommitAgain, "commit twice"},
                   {Then::CommitRetaining, "commit retaining, then commit"},
                   {Then::Destroyed, "commit, then the transaction destroyed"},
                   {Then::Disconnected, "commit, then disconnect"}};

// The database the writer tests below write to: a fresh embedded one, or one made on the test
// server (dropped at the end).
class WriteTarget {
public:
    WriteTarget() : mEmbedded(std::make_unique<kelb::test::TestDatabase>()) {}
    WriteTarget(const dravik::test::TestServer& server, const QString& file) {
        QStringList params = server.params();
        params << QStringLiteral("sql_dialect=1");
        mServer = std::make_unique<Database>(
            server.databaseName(
                QStringLiteral("%1_%2.fdb").arg(file).arg(QCoreApplication::applicationPid())),
            params);
        mServer->createDatabase();
    }
    ~WriteTarget() {
        if (mServer && mServer->connected())
            mServer->dropDatabase();
    }
    Database& database() { return mEmbedded ? mEmbedded->database() : *mServer; }
    void exec(const QString& sql) {
        Transaction t(&database());
        t.executeImmediate(sql);
        t.commit();
    }

private:
    std::unique_ptr<kelb::test::TestDatabase> mEmbedded;
    std::unique_ptr<Database> mServer;
};

// What the caller of a writer whose block failed heard, and what was stored in the end.
struct AfterTheFailure {
    QStringList reports; // the messages of the calls that threw, in order
    qint64 stored = 0;   // what the count reads afterwards
};

// Writes `firstRows` through a writer of `sql` (blocks of 4 rows) in a transaction of its own,
// whose default action is the default (commit); one of those blocks fails on its way. Goes on as
// `then` says (`moreRows` are the more rows), rolls back what is left active, as a caller does
// once it has heard, and counts with `countSql` in a fresh transaction.
AfterTheFailure writeAndGoOn(Database& db, Then then, const QString& sql, bool requireHits,
                             const std::function<void(BulkWriter&)>& firstRows,
                             const std::function<void(BulkWriter&)>& moreRows, const QString& countSql) {
    AfterTheFailure out;
    const auto attempt = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const plat::DbError& e) {
            out.reports << e.message();
        }
    };
    auto t = std::make_unique<Transaction>(&db);
    const auto commit = [&] { t->commit(); };
    auto writer = std::make_unique<BulkWriter>(*t, sql, 4);
    writer->setRequireHits(requireHits);
    attempt([&] { firstRows(*writer); });
    switch (then) {
    case Then::MoreRows:
        attempt([&] { moreRows(*writer); });
        attempt(commit);
        break;
    case Then::Flush:
        attempt([&] { writer->flush(); });
        attempt(commit);
        break;
    case Then::Commit:
        attempt(commit);
        break;
    case Then::WriterDropped:
        writer.reset();
        attempt(commit);
        break;
    case Then::CommitAgain:
        attempt(commit);
        attempt(commit);
        break;
    case Then::CommitRetaining:
        attempt([&] { t->commitRetaining(); });
        attempt(commit);
        break;
    case Then::Destroyed:
        attempt(commit);
        writer.reset();
        t.reset();
        break;
    case Then::Disconnected:
        attempt(commit);
        writer.reset();
        attempt([&] { db.disconnect(); });
        db.connect();
        break;
    }
    writer.reset();
    if (t && t->inTransaction())
        t->rollback();
    t.reset();
    Transaction read(&db);
    Statement s(&read, countSql);
    s.open();
    out.stored = s.asInt64(0);
    s.close();
    read.commit();
    return out;
}

// A block that repeats a key fails on its way; nothing of its transaction may be stored.
void checkAFailedBlockKeepsItsTransactionFromCommitting(WriteTarget& target) {
    for (const auto& way : kEveryWayOn) {
        SCOPED_TRACE(way.name);
        target.exec(QStringLiteral("recreate table R (ID integer not null primary key, V double precision)"));
        const AfterTheFailure after = writeAndGoOn(
            target.database(), way.then, QStringLiteral("insert into R values (?, ?)"), false,
            [](BulkWriter& w) {
                // The second block repeats the key 1.
                for (const int id : {0, 1, 2, 3, 4, 5, 6, 1})
                    w.addRow({id, id * 0.5});
            },
            [](BulkWriter& w) {
                for (int id = 10; id < 30; ++id)
                    w.addRow({id, 0.0});
            },
            QStringLiteral("select count(*) from R"));
        ASSERT_FALSE(after.reports.isEmpty()) << "the caller never heard of the failed block";
        EXPECT_TRUE(after.reports.first().contains(QLatin1String("PRIMARY or UNIQUE"), Qt::CaseInsensitive) ||
                    after.reports.first().contains(QLatin1String("unique"), Qt::CaseInsensitive))
            << after.reports.first().toStdString();
        EXPECT_EQ(after.stored, 0) << "rows of the blocks that arrived were committed";
    }
}

// A block that misses a row it must find is a lost race on its way; nothing of its transaction
// may be stored.
void checkALostRaceOnItsWayKeepsItsTransactionFromCommitting(WriteTarget& target) {
    for (const auto& way : kEveryWayOn) {
        SCOPED_TRACE(way.name);
        target.exec(QStringLiteral("recreate table R (ID integer not null primary key, V double precision)"));
        target.exec(
            QStringLiteral("execute block as declare i integer = 0; begin "
                           "while (i < 7) do begin insert into R values (:i, 0); i = i + 1; end end"));
        const AfterTheFailure after = writeAndGoOn(
            target.database(), way.then, QStringLiteral("update R set V = ? where ID = ?"), true,
            [](BulkWriter& w) {
                // The second block names a row that is not there.
                for (const int id : {0, 1, 2, 3, 4, 5, 6, 99})
                    w.addRow({1.5, id});
            },
            [](BulkWriter& w) {
                for (int k = 0; k < 8; ++k)
                    w.addRow({2.5, k % 7});
            },
            QStringLiteral("select count(*) from R where V <> 0"));
        ASSERT_FALSE(after.reports.isEmpty()) << "the caller never heard of the lost race";
        EXPECT_TRUE(after.reports.first().contains(QLatin1String("3 of 4 rows of R found")))
            << after.reports.first().toStdString();
        EXPECT_EQ(after.stored, 0) << "the rows found were committed as a success";
    }
}

} // namespace

TEST(BulkWriter, ABlockThatFailsOnItsWayIsReportedAndNothingOfItsTransactionIsCommitted) {
    // A full block goes while the caller gathers the next rows, so its failure may come later than
    // the row that filled it; however the caller goes on, heard or not, nothing is committed
    // without the block's rows until the transaction has been rolled back.
    WriteTarget target;
    checkAFailedBlockKeepsItsTransactionFromCommitting(target);
}

TEST(BulkWriter, ABlockOnItsWayThatMissesRowsItMustFindIsALostRaceBeforeAnythingIsCommitted) {
    // Rows another user deleted while the block was on its way: however the caller goes on, the
    // lost race is heard of and the rows that were found are never committed.
    WriteTarget target;
    checkALostRaceOnItsWayKeepsItsTransactionFromCommitting(target);
}

TEST(BulkWriterServer, ABlockThatFailsOnItsWayIsReportedAndNothingOfItsTransactionIsCommitted) {
    REQUIRE_TEST_SERVER(server);
    WriteTarget target(server, QStringLiteral("failed_block"));
    checkAFailedBlockKeepsItsTransactionFromCommitting(target);
}

TEST(BulkWriterServer, ABlockOnItsWayThatMissesRowsItMustFindIsALostRaceBeforeAnythingIsCommitted) {
    REQUIRE_TEST_SERVER(server);
    WriteTarget target(server, QStringLiteral("lost_race_block"));
    checkALostRaceOnItsWayKeepsItsTransactionFromCommitting(target);
}

namespace {

// Full blocks are on their way when the caller goes on; whatever it runs next in the transaction
// comes after them, as if each block had been written when it filled. Tables R and S (ID, V) are
// empty on \p db.
void checkFullBlocksComeBeforeTheNextStatement(Database& db) {
    Transaction t(&db);
    BulkWriter r(t, QStringLiteral("insert into R values (?, ?)"), 4);
    BulkWriter s(t, QStringLiteral("insert into S values (?, ?)"), 4);
    Statement count(&t, QStringLiteral("select (select count(*) from R), (select count(*) from S), "
                                       "(select sum(V) from R) from RDB$DATABASE"));
    for (int i = 0; i < 10; ++i) {
        r.addRow({i, i * 0.5});
        s.addRow({i, -i * 0.5});
    }
    count.open();
    EXPECT_EQ(count.asInt64(0), 8);
    EXPECT_EQ(count.asInt64(1), 8);
    EXPECT_DOUBLE_EQ(count.asDouble(2), 0.5 * 7 * 8 / 2);
    count.close();
    r.flush();
    s.flush();
    count.open();
    EXPECT_EQ(count.asInt64(0), 10);
    EXPECT_EQ(count.asInt64(1), 10);
    count.close();
    EXPECT_EQ(r.rowsSent(), 10);
    EXPECT_EQ(r.rowsHit(), 10);
    t.commit();
}

const QStringList kTwoTables{
    QStringLiteral("create table R (ID integer not null primary key, V double precision)"),
    QStringLiteral("create table S (ID integer not null primary key, V double precision)")};

} // namespace

TEST(BulkWriter, TheTransactionsNextStatementSeesTheRowsOfEveryFullBlock) {
    kelb::test::TestDatabase db;
    db.exec(kTwoTables);
    checkFullBlocksComeBeforeTheNextStatement(db.database());
}

TEST(BulkWriterServer, TheTransactionsNextStatementSeesTheRowsOfEveryFullBlock) {
    REQUIRE_TEST_SERVER(server);
    QStringList params = server.params();
    params << QStringLiteral("sql_dialect=1");
    Database db(server.databaseName(QStringLiteral("order_%1.fdb").arg(QCoreApplication::applicationPid())),
                params);
    db.createDatabase();
    for (const QString& ddl : kTwoTables) {
        Transaction t(&db);
        t.executeImmediate(ddl);
        t.commit();
    }
    checkFullBlocksComeBeforeTheNextStatement(db);
    db.dropDatabase();
}

TEST(BulkWriterServer, ResultRowsReachTheServerInFewRequestsAndArriveWhole) {
    // What a run's result writer sends a server: a key and 18 values a row. Every request costs a
    // round trip, so rows go many to a block and each block as one request.
    REQUIRE_TEST_SERVER(server);
    const QString name =
        server.databaseName(QStringLiteral("blocks_%1.fdb").arg(QCoreApplication::applicationPid()));
    QStringList params = server.params();
    params << QStringLiteral("sql_dialect=1");
    Database db(name, params);
    db.createDatabase();
    QStringList columns, values;
    for (int c = 0; c < 18; ++c) {
        columns << QStringLiteral("V%1").arg(c);
        values << QStringLiteral(":V%1").arg(c);
    }
    {
        Transaction ddl(&db);
        ddl.executeImmediate(
            QStringLiteral("create table R (ID integer not null primary key, %1 double precision)")
                .arg(columns.join(QStringLiteral(" double precision, "))));
        ddl.commit();
    }
    constexpr int kRows = 1000;
    const int port = server.server.section(u'/', 1).toInt();
    Transaction t(&db);
    const qint64 before = kelb::test::requestsSentTo(port);
    {
        BulkWriter w(t, QStringLiteral("insert into R (ID, %1) values (:ID, %2)")
                            .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        for (int i = 0; i < kRows; ++i) {
            w.setInt64(0, i);
            for (int c = 0; c < 18; ++c)
                w.setDouble(1 + c, i + c / 32.0 + 1e-13);
            w.addRow();
        }
        w.flush();
        EXPECT_GE(w.rowsPerBlock(), 25);
    }
    const qint64 requests = kelb::test::requestsSentTo(port) - before;
    // 40 blocks of 25 rows, and preparing the statement and its block.
    EXPECT_LE(requests, 60) << "rows of 19 values went in " << requests << " requests";
    t.commit();
    Statement s(&t, QStringLiteral("select count(*), sum(V0), sum(V17), min(V5) from R"));
    s.open();
    EXPECT_EQ(s.asInt64(0), kRows);
    EXPECT_DOUBLE_EQ(s.asDouble(1), kRows * (kRows - 1) / 2.0 + kRows * 1e-13);
    EXPECT_DOUBLE_EQ(s.asDouble(2), kRows * (kRows - 1) / 2.0 + kRows * (17 / 32.0 + 1e-13));
    EXPECT_EQ(s.asDouble(3), 5 / 32.0 + 1e-13);
    s.close();
    t.commit();
    db.dropDatabase();
}
