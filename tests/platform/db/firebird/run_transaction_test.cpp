// Tests of the run transaction and the one-shot consistent read: one state, one commit, lost races.
#include "platform/db/run_transaction.h"

#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/log/daily_log.h"
#include "tests/support/test_database.h"

#include <functional>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

class RunTransactionTest : public ::testing::Test {
public:
    void SetUp() override {
        db.exec(QStringLiteral("create table T (ID integer not null primary key, V integer)"));
        db.exec(QStringLiteral("insert into T values (1, 10)"));
        db.exec(QStringLiteral("insert into T values (2, 20)"));
    }
    // Reads in a transaction of its own, so it sees only what has been committed and not the
    // pending changes of a run. A row that does not exist gives -1, a value the tests never store.
    qint64 value(int id) {
        Transaction t(&db.database(), writeParams());
        Statement s(&t, QStringLiteral("select V from T where ID = %1").arg(id));
        s.open();
        return s.eof() ? -1 : s.asInt64(0);
    }
    // The sum covers the whole table, so in these tests a row added or changed by someone else
    // would show in it. The starting rows give 10 + 20 = 30.
    qint64 sumIn(Transaction& t) {
        Statement s(&t, QStringLiteral("select sum(V) from T"));
        s.open();
        return s.asInt64(0);
    }
    void update(Transaction& t, const QString& sql) {
        Statement s(&t, sql);
        s.execute();
    }
    static const QString kLost;
    // GoogleTest builds a new fixture for each test, so every test starts with its own database
    // and the two rows from SetUp().
    kelb::test::TestDatabase db;
};

// The first words are those given to RunTransaction, and the rest is added to them. The text ends
// in a line break because the detail follows on a line of its own.
const QString RunTransactionTest::kLost =
    QStringLiteral("Scenario S1 could not be calculated because another user changed it at the same time. "
                   "Nothing was stored.\n");

TEST_F(RunTransactionTest, ReadsOneStateCommitsOnceAndRollsBackWhatItDidNotCommit) {
    {
        RunTransaction run(db.database(), QStringLiteral("Scenario S1 could not be calculated"));
        EXPECT_EQ(sumIn(run.transaction()), 30);
        db.exec(QStringLiteral("insert into T values (3, 30)")); // another user's commit meanwhile
        // If the run saw the new row, the sum would be 60.
        EXPECT_EQ(sumIn(run.transaction()), 30) << "the run keeps the state it began with";
        // The run changes row 1 and the other user added row 3, so the two do not collide and the
        // commit goes through.
        update(run.transaction(), QStringLiteral("update T set V = 11 where ID = 1"));
        run.commit();
        EXPECT_TRUE(run.committed());
        EXPECT_FALSE(run.transaction().inTransaction()) << "a hard commit, nothing retained";
    }
    EXPECT_EQ(value(1), 11);
    {
        RunTransaction run(db.database(), QStringLiteral("Scenario S1 could not be calculated"));
        update(run.transaction(), QStringLiteral("update T set V = 12 where ID = 1"));
    } // a refusal, a "No", an exception: the scope ends without commit
    // The 12 was written but not committed, so the 11 of the first run stands.
    EXPECT_EQ(value(1), 11);
}

TEST_F(RunTransactionTest, ALostRaceNamesWhatCouldNotBeDoneAndKeepsNothing) {
    // Each race is run inside the guard, after the run's own first update and before its commit.
    // The detail is the text expected after the fixed message.
    const struct {
        const char* what;
        std::function<void(RunTransactionTest&, RunTransaction&)> race;
        QString detail; // empty: the engine's text
    } cases[] = {
        {"row deleted after the run began",
         [](RunTransactionTest& t, RunTransaction& run) {
             // The run's state still holds row 2, but the newest version of it is a committed
             // delete. The engine therefore reports a conflict on the update, where a missing row
             // would simply match nothing.
             t.sumIn(run.transaction());
             t.db.exec(QStringLiteral("delete from T where ID = 2"));
             t.update(run.transaction(), QStringLiteral("update T set V = 21 where ID = 2"));
         },
         {}},
        {"row gone before the run began",
         [](RunTransactionTest&, RunTransaction& run) {
             Statement s(&run.transaction(), QStringLiteral("update T set V = 0 where ID = 99"));
             s.execute();
             // An update that matches no row is no error to the engine. Only this comparison of
             // the row count, 0 against 1, turns it into a lost race.
             run.requireRows(s, 1, QStringLiteral("T"));
         },
         QStringLiteral("0 of 1 rows of T found")},
        {"row held by another user's pending change",
         [](RunTransactionTest& t, RunTransaction& run) {
             // The other transaction stays open with its change pending while the run tries the
             // same row. Both live in this thread, so a run that waited for the row to come free
             // would never return.
             Transaction other(&t.db.database(), writeParams());
             t.update(other, QStringLiteral("update T set V = 0 where ID = 2"));
             try {
                 t.update(run.transaction(), QStringLiteral("update T set V = 22 where ID = 2"));
             } catch (...) {
                 // The pending change is undone so that row 2 is free and unchanged for the next
                 // case; the error then goes on to the guard.
                 other.rollback();
                 throw;
             }
         },
         {}},
        {"record to lock held by another user's pending change",
         [](RunTransactionTest& t, RunTransaction& run) {
             Transaction other(&t.db.database(), writeParams());
             t.update(other, QStringLiteral("update T set V = 0 where ID = 2"));
             try {
                 // The holder is the same as in the case before, but the conflict must already
                 // show when the row is locked, before the run changes it.
                 run.lockRow(QStringLiteral("T"), QStringLiteral("ID"), 2);
             } catch (...) {
                 other.rollback();
                 throw;
             }
         },
         {}},
        {"record to lock gone",
         [](RunTransactionTest&, RunTransaction& run) {
             // A row that is not there cannot be locked, and the detail has the same form as that
             // of requireRows().
             run.lockRow(QStringLiteral("T"), QStringLiteral("ID"), 99);
         },
         QStringLiteral("0 of 1 rows of T found")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunTransaction run(db.database(), QStringLiteral("Scenario S1 could not be calculated"));
        try {
            run.guard([&] {
                // The run first makes a change that succeeds, 10 to 110 in row 1. The check for 10
                // at the end would mean little if there were nothing to undo.
                update(run.transaction(), QStringLiteral("update T set V = V + 100 where ID = 1"));
                c.race(*this, run);
                // A race that goes as expected has thrown before this commit; it is reached only
                // if the conflict was missed.
                run.commit();
            });
            ADD_FAILURE() << "no lost race";
        } catch (const ConcurrentChangeError& e) {
            EXPECT_TRUE(e.message().startsWith(kLost)) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(e.detail()));
            // The day log removes CR LF pairs: the engine's text must stay on a line of its own there.
            EXPECT_TRUE(plat::log::DailyLog::formatLine(QDateTime::currentDateTime(), e.message(), "; Msg: ")
                            .endsWith(QStringLiteral("Nothing was stored.\n") + e.detail()));
            // Cases that count rows know their exact detail; for the others only one word of the
            // engine's text is required.
            if (!c.detail.isEmpty())
                EXPECT_EQ(e.detail(), c.detail);
            else
                EXPECT_TRUE(e.detail().contains(QStringLiteral("concurrent"))) << e.detail().toStdString();
        }
        // The run object is still in scope here, so it was the failure that ended the transaction
        // and not the destructor.
        EXPECT_FALSE(run.transaction().inTransaction());
        EXPECT_EQ(value(1), 10) << "nothing of the run was kept";
        // The first case deletes row 2 for good. The statement finds the row by its primary key
        // and inserts or resets it, so each case starts with the same two rows.
        db.exec(QStringLiteral("update or insert into T values (2, 20)"));
    }
}

TEST_F(RunTransactionTest, OtherFailuresPassTheGuardUnchanged) {
    RunTransaction run(db.database(), QStringLiteral("Scenario S1 could not be calculated"));
    try {
        // The unknown column makes the engine refuse the statement, an error that has nothing to
        // do with other users and must keep its own type and text.
        run.guard([&] { update(run.transaction(), QStringLiteral("update T set NOPE = 1")); });
        ADD_FAILURE() << "no error";
    } catch (const ConcurrentChangeError&) {
        ADD_FAILURE() << "a syntax error is no lost race";
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOPE"))) << e.message().toStdString();
    }
}

TEST_F(RunTransactionTest, ARecordRemovedOverAnotherUsersChangeOrAfterItsDeleteIsALostRace) {
    const QString lost = QStringLiteral(
        "Row 2 could not be deleted because another user changed it at the same time. Nothing was stored.\n");
    // The query reads in one transaction and its deletes go through the other, so the listing can
    // stay open while a removal is committed or rolled back.
    Transaction read(&db.database(), browseParams());
    Transaction write(&db.database(), writeParams());
    UpdateSql statements = UpdateSql::forTable(QStringLiteral("T"), QStringLiteral("ID"), {"ID", "V"});
    Query q(&read);
    q.setSql(QStringLiteral("select * from T order by ID"));
    q.setUpdateObject(&statements);
    q.setUpdateTransaction(&write);
    // Opens the query afresh and moves from row 1 to row 2. Reopening matters because the second
    // part must start from a newly read record.
    const auto atRow2 = [&] {
        q.close();
        q.open();
        q.next();
        ASSERT_EQ(q.field(QStringLiteral("ID")).asInteger(), 2);
    };
    // Another user's pending change holds the row.
    atRow2();
    {
        Transaction other(&db.database(), writeParams());
        update(other, QStringLiteral("update T set V = 0 where ID = 2"));
        try {
            // The other transaction still holds row 2, so the delete meets the engine's conflict
            // and the detail is the engine's text.
            removeRecord(q, QStringLiteral("Row 2 could not be deleted"), QStringLiteral("T"));
            ADD_FAILURE() << "no lost race";
        } catch (const ConcurrentChangeError& e) {
            EXPECT_TRUE(e.message().startsWith(lost)) << e.message().toStdString();
            EXPECT_TRUE(e.detail().contains(QStringLiteral("concurrent"))) << e.detail().toStdString();
        }
        other.rollback();
    }
    // Both sides have rolled back by now, so neither the pending 0 nor the delete has left a
    // trace.
    EXPECT_EQ(value(2), 20);
    EXPECT_EQ(q.field(QStringLiteral("ID")).asInteger(), 2) << "the record is still listed";
    // Another user deleted the row after it was read.
    atRow2();
    // The query already stands on row 2 when it goes. The delete then matches no row, so the
    // detail is the row count and not an engine text.
    db.exec(QStringLiteral("delete from T where ID = 2"));
    try {
        removeRecord(q, QStringLiteral("Row 2 could not be deleted"), QStringLiteral("T"));
        ADD_FAILURE() << "no lost race";
    } catch (const ConcurrentChangeError& e) {
        EXPECT_EQ(e.message(), lost + QStringLiteral("0 of 1 rows of T found"));
    }
    // A record that is there is deleted and stored at once.
    q.close();
    q.open();
    // After reopening, the query stands on its first record, row 1. The test does not commit, so
    // the two checks below hold only if removeRecord() does; -1 means the row is gone.
    removeRecord(q, QStringLiteral("Row 1 could not be deleted"), QStringLiteral("T"));
    EXPECT_FALSE(write.inTransaction());
    EXPECT_EQ(value(1), -1);
}

TEST_F(RunTransactionTest, AReadSnapshotSeesOneStateAndEndsWithItsScope) {
    {
        ReadSnapshot read(db.database());
        EXPECT_EQ(sumIn(read.transaction()), 30);
        // This change is committed while the snapshot is open; a snapshot that followed it would
        // give 0 instead of 30.
        db.exec(QStringLiteral("update T set V = 0"));
        EXPECT_EQ(sumIn(read.transaction()), 30);
        EXPECT_THROW(update(read.transaction(), QStringLiteral("update T set V = 1")), plat::DbError)
            << "read-only";
    }
    // A new snapshot takes up the present state, 0 + 0. Had the refused update been stored, the
    // sum would be 2.
    ReadSnapshot again(db.database());
    EXPECT_EQ(sumIn(again.transaction()), 0);
}

} // namespace
