// Tests of transactions: isolation by parameter words, lock conflicts, savepoints, auto-stop.
#include "platform/db/transaction.h"

#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/error.h"
#include "tests/support/test_database.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// Runs several transactions side by side on one connection and checks what each sees of the
// others, how conflicts are reported and what ends a transaction or undoes part of it. SetUp
// commits one row, (1, 10), so every count starts from 1. A transaction begins when a statement
// first runs in it and can be used again after it ends. All of them share one thread, so the lists
// here say nowait: a wait for a lock held by the same thread could never be satisfied.
const QStringList kReadCommitted = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                    QStringLiteral("nowait")};
// Fixes the view of the data at the start of the transaction, where read_committed follows later
// commits.
const QStringList kConcurrency = {QStringLiteral("concurrency"), QStringLiteral("nowait")};

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec(QStringLiteral("create table T (ID integer not null primary key, V integer)"));
        // Separate from the create, as a table must be committed before rows can go in. exec()
        // commits, so the tests' own transactions see this row.
        db.exec(QStringLiteral("insert into T (ID, V) values (1, 10)"));
    }

    // Counts the rows of T as the given transaction sees them. This starts the transaction if it
    // is not running and leaves it running, so a snapshot stays the same from one call to the
    // next.
    qint64 count(Transaction& t) {
        Statement s(&t, QStringLiteral("select count(*) from T"));
        s.open();
        return s.asInt64(0);
    }

    kelb::test::TestDatabase db;
};

} // namespace

TEST_F(TransactionTest, IsolationDecidesWhatOtherTransactionsSee) {
    Transaction writer(&db.database(), kReadCommitted);
    Transaction readCommitted(&db.database(), kReadCommitted);
    Transaction snapshot(&db.database(), kConcurrency);
    // Started before the insert: begun only after the writer's commit, the snapshot would already
    // hold two rows.
    snapshot.start();
    EXPECT_EQ(count(snapshot), 1);

    Statement ins(&writer, QStringLiteral("insert into T (ID, V) values (2, 20)"));
    ins.execute();
    EXPECT_EQ(count(writer), 2) << "a transaction sees its own rows";
    EXPECT_EQ(count(readCommitted), 1) << "uncommitted rows are never visible to others";
    EXPECT_EQ(count(snapshot), 1);

    writer.commit();
    EXPECT_EQ(count(readCommitted), 2) << "read_committed sees rows once committed";
    EXPECT_EQ(count(snapshot), 1) << "concurrency keeps the snapshot of its start";
    // Ending the transaction gives up its snapshot; the next count starts a new one.
    snapshot.commit();
    EXPECT_EQ(count(snapshot), 2) << "a new snapshot sees them";
}

TEST_F(TransactionTest, NoWaitLockConflictRaisesAtOnceWithEngineText) {
    Transaction first(&db.database(), kReadCommitted);
    Transaction second(&db.database(), kReadCommitted);
    Statement upd1(&first, QStringLiteral("update T set V = 11 where ID = 1"));
    // Left uncommitted on purpose: the pending version of row 1 is what the second update and the
    // strict reader run into.
    upd1.execute();
    Statement upd2(&second, QStringLiteral("update T set V = 12 where ID = 1"));
    QElapsedTimer timer;
    timer.start();
    try {
        upd2.execute();
        FAIL() << "the second update must conflict";
    } catch (const plat::DbError& e) {
        EXPECT_LT(timer.elapsed(), 2000) << "nowait must not wait for the other transaction";
        // The engine may word the conflict in either way, so both texts are accepted; the SQL code
        // is the same.
        EXPECT_TRUE(e.message().contains(QStringLiteral("lock conflict on no wait transaction")) ||
                    e.message().contains(QStringLiteral("update conflicts with concurrent update")))
            << e.message().toStdString();
        EXPECT_EQ(e.sqlCode(), -913);
    }
    // A no_rec_version reader cannot pass the uncommitted version either.
    Transaction strict(&db.database(), {QStringLiteral("read_committed"), QStringLiteral("no_rec_version"),
                                        QStringLiteral("nowait")});
    EXPECT_THROW(count(strict), plat::DbError);
    // With the pending version gone the same transaction can read, although its earlier statement
    // failed.
    first.rollback();
    EXPECT_EQ(count(strict), 1);
}

TEST_F(TransactionTest, SavepointGuardRollsBackUnlessReleased) {
    Transaction& t = db.transaction();
    Statement ins(&t, QStringLiteral("insert into T (ID, V) values (:ID, 0)"));
    ins.param(QStringLiteral("ID")).setInteger(2);
    ins.execute();
    {
        // Leaving the block without release() rolls back to this point. Work done earlier in the
        // transaction, such as row 2, is not touched.
        Savepoint guard(t);
        ins.param(QStringLiteral("ID")).setInteger(3);
        ins.execute();
        EXPECT_EQ(count(t), 3);
    } // not released: row 3 goes, row 2 stays
    EXPECT_EQ(count(t), 2);
    {
        Savepoint guard(t);
        ins.param(QStringLiteral("ID")).setInteger(4);
        ins.execute();
        // Releasing gives up the way back and keeps row 4 as part of the transaction; it is stored
        // only by the commit below.
        guard.release();
    }
    try {
        Savepoint guard(t);
        ins.param(QStringLiteral("ID")).setInteger(5);
        ins.execute();
        // The exception leaves the block before any release, so the guard's destructor takes row 5
        // back while the stack unwinds.
        throw plat::Abort();
    } catch (const plat::Abort&) {
    }
    t.commit();
    // The commit has to keep rows 1, 2 and 4. One text with all IDs shows which rows survived, not
    // just how many.
    Statement ids(&t, QStringLiteral("select list(ID) from (select ID from T order by ID)"));
    ids.open();
    EXPECT_EQ(ids.asString(0), QStringLiteral("1,2,4"));
}

TEST_F(TransactionTest, RetainingKeepsTheTransactionActive) {
    Transaction& t = db.transaction();
    Transaction other(&db.database(), kReadCommitted);
    Statement ins(&t, QStringLiteral("insert into T (ID, V) values (2, 0)"));
    ins.execute();
    // Stores row 2 for others to see, yet the transaction goes on without a new start.
    t.commitRetaining();
    EXPECT_TRUE(t.inTransaction());
    EXPECT_EQ(count(other), 2);
    Statement ins3(&t, QStringLiteral("insert into T (ID, V) values (3, 0)"));
    ins3.execute();
    // Goes back to the last retaining commit, not to the start: row 3 is undone and row 2 stays,
    // so the count is 2.
    t.rollbackRetaining();
    EXPECT_TRUE(t.inTransaction());
    EXPECT_EQ(count(t), 2);
    t.rollback();
    EXPECT_FALSE(t.inTransaction());
}

TEST_F(TransactionTest, AutoStopCommitsWhenTheLastDataSetCloses) {
    Transaction t(&db.database(), kReadCommitted);
    t.setAutoStopAction(AutoStopAction::Commit);
    Statement ins(&t, QStringLiteral("insert into T (ID, V) values (2, 0)"));
    ins.execute();
    // Two datasets on one transaction: auto-stop acts when the last open one closes, so closing
    // the first must leave the second its transaction.
    Query a(&t), b(&t);
    a.setSql(QStringLiteral("select * from T"));
    b.setSql(QStringLiteral("select * from T"));
    a.open();
    b.open();
    a.close();
    EXPECT_TRUE(t.inTransaction()) << "another dataset is still open";
    b.close();
    EXPECT_FALSE(t.inTransaction());
    // A separate transaction sees row 2 only if the auto-stop committed; a rollback would leave a
    // count of 1.
    Transaction other(&db.database(), kReadCommitted);
    EXPECT_EQ(count(other), 2) << "the auto-stop committed";
}

TEST_F(TransactionTest, CommitClosesDataSetsAndDisconnectEndsByDefaultAction) {
    Transaction& t = db.transaction();
    Query q(&t);
    q.setSql(QStringLiteral("select * from T"));
    q.open();
    t.commit();
    // The dataset's cursor belongs to the transaction, so the commit closes the dataset too.
    EXPECT_FALSE(q.active());

    // Not committed here, so the row survives the disconnect only through the transaction's
    // default action.
    Statement ins(&t, QStringLiteral("insert into T (ID, V) values (2, 0)"));
    ins.execute();
    db.database().disconnect(); // default action: commit
    db.database().connect();
    EXPECT_EQ(count(t), 2);
}

TEST_F(TransactionTest, UnknownWordIsRefused) {
    // The constructor accepts any words; they are checked when the transaction starts, and the
    // message names the one refused.
    Transaction t(&db.database(), {QStringLiteral("read_committed"), QStringLiteral("sometimes")});
    try {
        t.start();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("sometimes")));
    }
    // Words may also carry the engine's isc_tpb_ prefix, and lock_timeout takes a value and goes
    // with wait. "read" makes the transaction read-only, which the update below runs into.
    Transaction prefixed(&db.database(),
                         {QStringLiteral("isc_tpb_read"), QStringLiteral("isc_tpb_consistency"),
                          QStringLiteral("lock_timeout=3"), QStringLiteral("wait")});
    EXPECT_NO_THROW(prefixed.start());
    Statement upd(&prefixed, QStringLiteral("update T set V = 1"));
    EXPECT_THROW(upd.execute(), plat::DbError) << "a read-only transaction refuses writes";
}

TEST_F(TransactionTest, SavepointNamesAreIdentifiersOnly) {
    // The name becomes part of the statement text: anything but an identifier is refused unrun.
    Transaction& t = db.transaction();
    EXPECT_THROW(t.setSavepoint(QStringLiteral("A; delete from T")), plat::Error);
    // A trailing blank is refused, not trimmed.
    EXPECT_THROW(t.rollbackToSavepoint(QStringLiteral("A ")), plat::Error);
    EXPECT_THROW(t.releaseSavepoint(QString()), plat::Error);
    t.setSavepoint(QStringLiteral("Run_1"));
    t.releaseSavepoint(QStringLiteral("Run_1"));
    // The row is still there, so the delete hidden in the first name never ran.
    EXPECT_EQ(count(t), 1);
}

TEST_F(TransactionTest, StatementsAndDatasetsOutlivingTheirTransactionRefuseToRun) {
    // A statement or dataset kept after its transaction is gone must not reach into freed memory.
    auto t = std::make_unique<Transaction>(&db.database(), kReadCommitted);
    Statement s(t.get(), QStringLiteral("select ID from T"));
    Query q(t.get());
    q.setSql(QStringLiteral("select ID, V from T"));
    s.open();
    q.open();
    EXPECT_FALSE(s.eof());
    EXPECT_TRUE(q.active());
    // Destroyed while both cursors are open. It must detach its users: their transaction() turns
    // null and the dataset becomes inactive, so later calls throw.
    t.reset();
    EXPECT_EQ(s.transaction(), nullptr);
    EXPECT_EQ(q.transaction(), nullptr);
    EXPECT_FALSE(q.active());
    EXPECT_THROW(s.open(), plat::Error);
    EXPECT_THROW(s.execute(), plat::Error);
    EXPECT_THROW(q.open(), plat::Error);
    // Given a new transaction they work again.
    Transaction other(&db.database(), kReadCommitted);
    // The same statement object is reused with its text; only the transaction is replaced.
    s.setTransaction(&other);
    s.open();
    EXPECT_EQ(s.asInt64(0), 1);
    q.setTransaction(&other);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
}
