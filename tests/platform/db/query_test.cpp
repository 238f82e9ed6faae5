// Tests of the buffered dataset: browsing, editing through update SQL, hooks, locate, master-detail.
#include "platform/db/query.h"

#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"
#include "tests/support/test_database.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// Drives a buffered Query against a small test database and checks its state, current row and row
// counts as well as what reaches the tables. The fixture fills P and S, gives an UpdateSql its
// statements and ties both to one Query in the database's default transaction. Tests then open,
// move, edit and post through that Query. Stored results are read through separate transactions,
// so work done in the default transaction has to be committed before it shows there. A second
// fixture swaps in one transaction for browsing and another for writing, where a post commits by
// itself unless the write transaction is already running.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trigger overwrites PR_STAMP on each insert into P, so a client can learn that value
        // only by reading the row back. GEN_P is used only when no key was given.
        db.exec(
            {QStringLiteral("create table P (PR_ID integer not null primary key, PR_NAME varchar(40),"
                            " PR_STAMP date, PR_VALUE numeric(15,2))"),
             QStringLiteral(
                 "create table S (SC_ID integer not null primary key, PR_ID integer, SC_NAME varchar(40))"),
             QStringLiteral("create generator GEN_P"),
             QStringLiteral("create trigger P_BI for P before insert as begin"
                            " if (new.PR_ID is null) then new.PR_ID = gen_id(GEN_P, 100);"
                            " new.PR_STAMP = '2001-02-03 04:05:06'; end")});
        // The arg call fills each %1 in the text, so i = 3 inserts (3, 'Project 3', 3.25).
        for (int i = 1; i <= 5; ++i)
            db.exec(
                QStringLiteral("insert into P (PR_ID, PR_NAME, PR_VALUE) values (%1, 'Project %1', %1.25)")
                    .arg(i));
        // Project 1 has two rows in S, project 2 has one and projects 3 to 5 have none. The
        // master-detail tests count on these numbers.
        db.exec({QStringLiteral("insert into S values (1, 1, 'a')"),
                 QStringLiteral("insert into S values (2, 1, 'b')"),
                 QStringLiteral("insert into S values (3, 2, 'c')")});
        // PR_ID is only in the where clause, as OLD_PR_ID, so an edit that changed the key field
        // would not change the key in the table.
        update.setModifySql(
            QStringLiteral("update P set PR_NAME = :PR_NAME, PR_VALUE = :PR_VALUE where PR_ID = :OLD_PR_ID"));
        update.setInsertSql(
            QStringLiteral("insert into P (PR_ID, PR_NAME, PR_VALUE) values (:PR_ID, :PR_NAME, :PR_VALUE)"));
        update.setDeleteSql(QStringLiteral("delete from P where PR_ID = :OLD_PR_ID"));
        // This select also returns PR_STAMP, which neither the insert nor the update statement
        // writes.
        update.setRefreshSql(QStringLiteral("select * from P where PR_ID = :PR_ID"));
        q.setSql(QStringLiteral("select * from P order by PR_ID"));
        q.setUpdateObject(&update);
    }

    QString stored(int id) {
        Transaction t(&db.database());
        Statement s(&t, QStringLiteral("select PR_NAME from P where PR_ID = :ID"));
        s.param(QStringLiteral("ID")).setInteger(id);
        s.open();
        return s.eof() ? QStringLiteral("<none>") : s.asString(0);
    }

    // Members are destroyed in reverse order, so q goes first, then the UpdateSql it points to,
    // and the database last. Keep db declared ahead of the others.
    kelb::test::TestDatabase db;
    UpdateSql update;
    Query q{&db.transaction()};
};

} // namespace

TEST_F(QueryTest, BrowsesBothWaysAndReadsFieldsByName) {
    q.open();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_FALSE(q.eof());
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.field(QStringLiteral("pr_name")).asString();
    EXPECT_EQ(names.size(), 5);
    // Row numbers start at 0. The call to next that reached the end left the fifth row current, so
    // recNo is 4 and not 5.
    EXPECT_EQ(q.recNo(), 4);
    q.prior();
    // One step back from row 4 is row 3, which holds PR_ID 4.
    EXPECT_EQ(q.fieldByName(QStringLiteral("PR_ID")).asInteger(), 4);
    q.first();
    EXPECT_TRUE(q.bof());
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("PR_VALUE")).asDouble(), 1.25);
    q.last();
    // Moving to the last row sets eof at once, without a further next, while the row's fields stay
    // readable.
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field(QStringLiteral("PR_ID")).asInteger(), 5);
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_THROW(q.field(QStringLiteral("NOPE")), plat::DbError);
}

TEST_F(QueryTest, EditPostRefreshesFromTheDatabase) {
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("PR_ID"), 3));
    EXPECT_THROW(q.field(QStringLiteral("PR_NAME")).setString(QStringLiteral("x")), plat::Error)
        << "fields are written in edit state only";
    q.edit();
    // The semicolon and the SQL words must arrive as plain data, which holds because the value is
    // bound to :PR_NAME and not placed in the statement text.
    q.field(QStringLiteral("PR_NAME")).setString(QStringLiteral("Renamed; drop table P"));
    // Text assigned to a numeric field is converted, with a point as the decimal separator.
    q.field(QStringLiteral("PR_VALUE")).setString(QStringLiteral("7.5"));
    EXPECT_TRUE(q.modified());
    q.post();
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_EQ(q.rowsAffected(), 1);
    EXPECT_DOUBLE_EQ(q.field(QStringLiteral("PR_VALUE")).asDouble(), 7.5);
    // stored() looks from another transaction, so the posted row has to be committed first.
    db.transaction().commit();
    EXPECT_EQ(stored(3), QStringLiteral("Renamed; drop table P"));
}

TEST_F(QueryTest, InsertTakesValuesTheDatabaseMadeAndCancelDropsIt) {
    q.open();
    q.append();
    EXPECT_EQ(q.state(), DataSetState::Insert);
    // With a key supplied, the trigger leaves PR_ID alone, so the row can be looked up as 50
    // later.
    q.field(QStringLiteral("PR_ID")).setInteger(50);
    q.field(QStringLiteral("PR_NAME")).setString(QStringLiteral("New"));
    q.post();
    EXPECT_EQ(q.recordCount(), 6);
    EXPECT_EQ(q.field(QStringLiteral("PR_STAMP")).asDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)))
        << "the refresh statement read the trigger's value back";

    q.first();
    // Unlike append, insert puts the new row before the current one. It takes row 0 and counts at
    // once, which makes 6 + 1 = 7 before anything is posted.
    q.insert();
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_EQ(q.recordCount(), 7);
    q.cancel();
    EXPECT_EQ(q.recordCount(), 6);
    // Cancelling removes the pending row and makes the row that was current before the insert
    // current again.
    EXPECT_EQ(q.field(QStringLiteral("PR_ID")).asInteger(), 1);
    db.transaction().commit();
    EXPECT_EQ(stored(50), QStringLiteral("New"));
}

TEST_F(QueryTest, BeforePostHookRefusesAndLeavesTheRecordInEdit) {
    // The hook runs before the update statement, and an exception thrown from it stops the post
    // and reaches the caller of post().
    q.setBeforePost([](Query& ds) {
        if (ds.field(QStringLiteral("PR_NAME")).asString().isEmpty())
            throw plat::Error(QStringLiteral("A name is required"));
    });
    q.open();
    q.edit();
    q.field(QStringLiteral("PR_NAME")).setString(QString());
    try {
        q.post();
        // FAIL returns from the test without throwing, so the handler below cannot swallow it.
        FAIL();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A name is required"));
    }
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_EQ(stored(1), QStringLiteral("Project 1"));
    // The record is still in edit state, so the value can be corrected and posted without calling
    // edit again.
    q.field(QStringLiteral("PR_NAME")).setString(QStringLiteral("Fine"));
    q.post();
    EXPECT_EQ(q.state(), DataSetState::Browse);
}

TEST_F(QueryTest, FailedPostKeepsTheEditAndTheEngineText) {
    q.open();
    q.append();
    q.field(QStringLiteral("PR_ID")).setInteger(1); // duplicate key
    try {
        q.post();
        FAIL();
    } catch (const plat::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PRIMARY or UNIQUE KEY")))
            << e.message().toStdString();
    }
    EXPECT_EQ(q.state(), DataSetState::Insert);
    // The refused insert is still pending, so a new key and a second post finish it. No new append
    // is needed, and the transaction must still be usable after the engine's error.
    q.field(QStringLiteral("PR_ID")).setInteger(60);
    q.post();
    EXPECT_EQ(q.state(), DataSetState::Browse);
}

TEST_F(QueryTest, RemoveDeletesTheCurrentRecord) {
    q.open();
    // The field name is matched without regard to case, and the option does the same for the
    // value, so "project 2" finds "Project 2".
    ASSERT_TRUE(q.locate(QStringList{QStringLiteral("pr_name")}, QVariantList{QStringLiteral("project 2")},
                         int(LocateOption::CaseInsensitive)));
    q.remove();
    EXPECT_EQ(q.field(QStringLiteral("PR_ID")).asInteger(), 3) << "the next record becomes current";
    // recordCount counts only the rows fetched so far, so the rest are read before the total of 4
    // is checked.
    q.fetchAll();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_FALSE(q.locate(QStringLiteral("PR_ID"), 2));
    EXPECT_EQ(q.field(QStringLiteral("PR_ID")).asInteger(), 3) << "a failed locate does not move";
    // With PartialKey the value need only match the start of the field: "Proj" finds "Project 1".
    EXPECT_TRUE(q.locate(QStringLiteral("PR_NAME"), QStringLiteral("Proj"), int(LocateOption::PartialKey)));
    db.transaction().commit();
    EXPECT_EQ(stored(2), QStringLiteral("<none>"));
}

TEST_F(QueryTest, ReadOnlyWithoutUpdateObject) {
    // Without an update object there are no statements to write with, so edit, append and remove
    // each throw at once instead of failing later in post.
    Query ro(&db.transaction());
    ro.setSql(QStringLiteral("select * from P"));
    ro.open();
    EXPECT_THROW(ro.edit(), plat::Error);
    EXPECT_THROW(ro.append(), plat::Error);
    EXPECT_THROW(ro.remove(), plat::Error);
}

TEST_F(QueryTest, DetailFollowsTheMastersCurrentRow) {
    Query detail(&db.transaction());
    detail.setSql(QStringLiteral("select * from S where PR_ID = :PR_ID order by SC_ID"));
    // From here the detail's :PR_ID takes its value from the master's field of the same name, so
    // the test never sets the parameter itself.
    detail.setMasterSource(&q);
    q.open();
    detail.open();
    detail.fetchAll();
    EXPECT_EQ(detail.recordCount(), 2);
    // Moving the master to project 2 runs the detail's select again with the new key. The detail
    // then has to be fetched to the end again before its rows are counted.
    q.next();
    detail.fetchAll();
    EXPECT_EQ(detail.recordCount(), 1);
    EXPECT_EQ(detail.field(QStringLiteral("SC_NAME")).asString(), QStringLiteral("c"));
    q.next();
    // Project 3 has no rows in S. The detail is then empty and at its end, which is not the same
    // as closed.
    EXPECT_TRUE(detail.isEmpty());
    EXPECT_TRUE(detail.eof());
    // Closing the master closes the detail too, since there is no current row left to take the key
    // from.
    q.close();
    EXPECT_FALSE(detail.active());
}

TEST_F(QueryTest, FetchesLazilyAndParametersReopen) {
    // Rows 6 to 1000 join the five from the fixture, so PR_ID runs from 1 to 1000 without gaps and
    // row n holds PR_ID n + 1.
    for (int i = 6; i <= 1000; ++i)
        db.exec(QStringLiteral("insert into P (PR_ID, PR_NAME) values (%1, 'x')").arg(i));
    Query big(&db.transaction());
    big.setSql(QStringLiteral("select * from P where PR_ID >= :LO order by PR_ID"));
    big.param(QStringLiteral("LO")).setInteger(1);
    big.open();
    EXPECT_EQ(big.recordCount(), 1) << "only the first row is fetched on open";
    EXPECT_FALSE(big.fetchedAll());
    // The result is the number of rows added by this call, so 101 are now buffered.
    EXPECT_EQ(big.fetchMore(100), 100);
    // Row 499 lies beyond the 101 rows buffered, so setRecNo has to fetch further before it can
    // move there.
    EXPECT_TRUE(big.setRecNo(499));
    EXPECT_EQ(big.field(QStringLiteral("PR_ID")).asInteger(), 500);
    big.fetchAll();
    EXPECT_EQ(big.recordCount(), 1000);
    big.close();
    // The new value takes effect with the next open. Keys 990 to 1000 make 11 rows.
    big.param(QStringLiteral("LO")).setInteger(990);
    big.open();
    big.fetchAll();
    EXPECT_EQ(big.recordCount(), 11);
}

TEST_F(QueryTest, ExecSqlRunsStatementsWithParameters) {
    Query cmd(&db.transaction());
    cmd.setSql(QStringLiteral("update P set PR_VALUE = :V where PR_ID <= :MAXID"));
    cmd.param(QStringLiteral("V")).setDouble(0.5);
    cmd.param(QStringLiteral("MAXID")).setInteger(3);
    cmd.execSql();
    EXPECT_EQ(cmd.rowsAffected(), 3);
}

TEST_F(QueryTest, NullsBlobsAndRetainingCommit) {
    db.exec(QStringLiteral(
        "create table BL (ID integer not null primary key, DATA blob sub_type 0, NOTE varchar(10))"));
    db.exec(QStringLiteral("insert into BL (ID) values (1)"));
    // Only the modify and refresh statements are given, because this test edits and posts but
    // neither appends nor removes.
    UpdateSql blobUpdate(QStringLiteral("update BL set DATA = :DATA, NOTE = :NOTE where ID = :OLD_ID"),
                         QString(), QString(), QStringLiteral("select * from BL where ID = :ID"));
    Query b(&db.transaction());
    b.setSql(QStringLiteral("select * from BL"));
    b.setUpdateObject(&blobUpdate);
    b.open();
    // The row was inserted with its ID alone, so DATA and NOTE are NULL. Reading a NULL does not
    // throw: it gives an empty string, 0 or an invalid date, and isNull tells it apart from a real
    // value.
    EXPECT_TRUE(b.field(QStringLiteral("DATA")).isNull());
    EXPECT_EQ(b.field(QStringLiteral("NOTE")).asString(), QString());
    EXPECT_EQ(b.field(QStringLiteral("NOTE")).asInteger(), 0);
    EXPECT_FALSE(b.field(QStringLiteral("NOTE")).asDateTime().isValid());

    // This is more than one blob segment of at most 65535 bytes can carry, so writing and reading
    // must both work in pieces. The zero byte shows that the data is not handled as a C string.
    QByteArray bytes(200000, 'k');
    bytes[12345] = '\0';
    b.edit();
    b.field(QStringLiteral("DATA")).setBytes(bytes);
    b.field(QStringLiteral("NOTE")).setString(QStringLiteral("ø"));
    b.post();
    db.transaction().commitRetaining();
    EXPECT_TRUE(b.active()) << "a retaining commit keeps datasets open";
    // Reading the rows again makes the comparison below test what was stored, not what the buffer
    // still held from the edit.
    b.reopen();
    EXPECT_EQ(b.field(QStringLiteral("DATA")).asBytes(), bytes);
    EXPECT_EQ(b.field(QStringLiteral("NOTE")).asString(), QStringLiteral("ø"));
    b.edit();
    b.field(QStringLiteral("NOTE")).setNull();
    b.post();
    EXPECT_TRUE(b.field(QStringLiteral("NOTE")).isNull());
}

TEST_F(QueryTest, RefreshReadsTheCurrentRecordAgain) {
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("PR_ID"), 2));
    db.exec(QStringLiteral("update P set PR_NAME = 'Changed elsewhere' where PR_ID = 2"));
    // The buffer keeps the value read earlier. A change made by another statement shows only after
    // a refresh or a reopen.
    EXPECT_EQ(q.field(QStringLiteral("PR_NAME")).asString(), QStringLiteral("Project 2"));
    q.refresh();
    // Only the current record is read again, and it keeps its place at row 1.
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.field(QStringLiteral("PR_NAME")).asString(), QStringLiteral("Changed elsewhere"));
}

TEST_F(QueryTest, DetailPostsItsPendingEditBeforeFollowingTheMaster) {
    // Moving the master must not drop what the user typed into the detail.
    UpdateSql detailUpdate;
    detailUpdate.setModifySql(QStringLiteral("update S set SC_NAME = :SC_NAME where SC_ID = :OLD_SC_ID"));
    Query detail(&db.transaction());
    detail.setSql(QStringLiteral("select * from S where PR_ID = :PR_ID order by SC_ID"));
    detail.setUpdateObject(&detailUpdate);
    detail.setMasterSource(&q);
    q.open();
    detail.open();
    detail.edit();
    detail.field(QStringLiteral("SC_NAME")).setString(QStringLiteral("typed"));
    // The order inside this call matters: the detail's edit of SC_ID 1 has to be posted while its
    // old rows are still loaded, and only then may the select run for project 2.
    q.next();
    EXPECT_EQ(detail.state(), DataSetState::Browse);
    EXPECT_EQ(detail.field(QStringLiteral("SC_NAME")).asString(), QStringLiteral("c"));
    db.transaction().commit();
    // A separate transaction shows that the typed text was committed to the table and did not just
    // stay in the buffer.
    Transaction t(&db.database());
    Statement s(&t, QStringLiteral("select SC_NAME from S where SC_ID = 1"));
    s.open();
    EXPECT_EQ(s.asString(0), QStringLiteral("typed"));
}

TEST_F(QueryTest, AnIntegerFieldRefusesValuesItCannotHold) {
    // Cutting 5000000000 down to 32 bits would store 705032704 without a word.
    q.open();
    q.edit();
    Field id = q.field(QStringLiteral("PR_ID"));
    EXPECT_THROW(id.setInt64(5000000000LL), plat::DbError);
    EXPECT_THROW(id.setDouble(1e30), plat::DbError);
    EXPECT_THROW(id.setDouble(std::nan("")), plat::DbError);
    // 3000000000 would fit an unsigned 32-bit number but exceeds the signed limit of 2147483647,
    // so the text is refused like the other values.
    EXPECT_THROW(id.setString(QStringLiteral("3000000000")), plat::DbError);
    EXPECT_EQ(id.asInteger(), 1) << "a refused value leaves the field as it was";
    // A fraction is cut toward zero, not rounded: -7.9 becomes -7.
    id.setDouble(-7.9);
    EXPECT_EQ(id.asInteger(), -7);
    // The lowest signed 32-bit value is still inside the accepted range.
    id.setInt64(-2147483648LL);
    EXPECT_EQ(id.asInt64(), -2147483648LL);
    q.cancel();
}

TEST_F(QueryTest, AFieldKeptAcrossANarrowerReopenIsRefused) {
    q.open();
    // This is the fourth column, index 3. After the reopen below the select has one column, so the
    // kept field points past the end of the row.
    Field last = q.field(q.fieldCount() - 1);
    q.close();
    q.setSql(QStringLiteral("select PR_ID from P order by PR_ID"));
    q.open();
    // Being in edit state rules out the other reason for refusing a write, so the DbError must
    // come from the missing column.
    q.edit();
    EXPECT_THROW(last.setString(QStringLiteral("1.5")), plat::DbError);
    EXPECT_THROW(last.asString(), plat::DbError);
    q.cancel();
}

TEST_F(QueryTest, ADatasetBeingDestroyedSignalsNothing) {
    // A form's slots must not run while the form's children, its datasets among them, are torn down.
    int emitted = 0;
    {
        Query doomed(&db.transaction());
        doomed.setSql(QStringLiteral("select * from P order by PR_ID"));
        doomed.setUpdateObject(&update);
        doomed.open();
        doomed.edit();
        // The slots are connected after open and edit, so anything counted can only come from the
        // destructor, which runs at the closing brace with an edit still pending.
        QObject::connect(&doomed, &Query::stateChanged, [&] { ++emitted; });
        QObject::connect(&doomed, &Query::currentChanged, [&] { ++emitted; });
    }
    EXPECT_EQ(emitted, 0);
}

namespace {

// The data module's wiring: datasets browse read-only in snapshots and post through a write
// transaction of their own.
class BrowseQueryTest : public QueryTest {
protected:
    void SetUp() override {
        // The base version has to run first: it creates the tables and ties q to its statements.
        // Only then is q moved to the browsing transaction, before any test opens it.
        QueryTest::SetUp();
        browse.setSnapshotReads(true);
        browse.setWriteTransaction(&write);
        q.setTransaction(&browse);
    }
    Transaction browse{&db.database(), browseParams()};
    Transaction write{&db.database(), writeParams()};
};

TEST_F(BrowseQueryTest, APostIsCommittedAtOnceInTheWriteTransaction) {
    q.open();
    EXPECT_FALSE(browse.inTransaction()) << "a browsing dataset holds no transaction open";
    q.edit();
    q.field(QStringLiteral("PR_NAME")).setString(QStringLiteral("Posted"));
    q.post();
    // With no write transaction running, the post started one, committed it and ended it again.
    EXPECT_FALSE(write.inTransaction());
    EXPECT_EQ(stored(1), QStringLiteral("Posted")) << "another transaction sees it";
    EXPECT_EQ(q.field(QStringLiteral("PR_NAME")).asString(), QStringLiteral("Posted"));
    // A command that holds the write transaction keeps the post in its own work.
    write.start();
    q.edit();
    q.field(QStringLiteral("PR_NAME")).setString(QStringLiteral("Joined"));
    q.post();
    EXPECT_TRUE(write.inTransaction());
    // The post had joined the transaction started above, so the rollback undoes it and the earlier
    // committed name remains.
    write.rollback();
    EXPECT_EQ(stored(1), QStringLiteral("Posted"));
    // A removal follows the same rule as a post: with no write transaction running it is committed
    // at once.
    q.remove();
    EXPECT_EQ(stored(1), QStringLiteral("<none>"));
}

TEST_F(BrowseQueryTest, APostOverARowGoneOrHeldElsewhereKeepsTheEditAndWritesNothing) {
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("PR_ID"), 2));
    // The row is gone from the table but still in q's buffer, so it can be edited and only the
    // post finds out.
    db.exec(QStringLiteral("delete from P where PR_ID = 2"));
    q.edit();
    q.field(QStringLiteral("PR_NAME")).setString(QStringLiteral("Typed"));
    try {
        q.post();
        // ADD_FAILURE records the failure and lets the test go on to the second conflict, where
        // FAIL would end it here.
        ADD_FAILURE() << "a post that hit no row counted as written";
    } catch (const ConcurrentChangeError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The record was not saved")));
    }
    EXPECT_EQ(q.state(), DataSetState::Edit);
    EXPECT_EQ(q.field(QStringLiteral("PR_NAME")).asString(), QStringLiteral("Typed"));
    EXPECT_FALSE(write.inTransaction());
    q.cancel();

    // Row 3 is being changed by another transaction that has not committed.
    Transaction other(&db.database(), writeParams());
    Statement pending(&other, QStringLiteral("update P set PR_NAME = 'theirs' where PR_ID = 3"));
    // The update is left uncommitted, so this transaction holds row 3 while q tries to post over
    // it.
    pending.execute();
    ASSERT_TRUE(q.locate(QStringLiteral("PR_ID"), 3));
    q.edit();
    q.field(QStringLiteral("PR_NAME")).setString(QStringLiteral("mine"));
    try {
        q.post();
        ADD_FAILURE() << "no conflict";
    } catch (const ConcurrentChangeError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The record was not saved")));
        // Here the engine itself reported the conflict, so the exception carries its text in
        // addition to the message for the user.
        EXPECT_FALSE(e.detail().isEmpty()) << "the engine's text";
    }
    EXPECT_EQ(q.state(), DataSetState::Edit);
    other.commit();
    EXPECT_EQ(stored(3), QStringLiteral("theirs"));
}

TEST_F(BrowseQueryTest, RowsReadAtOpenShowOneStateWhateverIsCommittedMeanwhile) {
    // Adds rows 6 to 600, which leaves most of the 600 rows unfetched after open. Only then can a
    // change made between open and fetchAll tell a snapshot from later reads.
    db.exec(QStringLiteral("execute block as declare i integer = 6; begin while (i <= 600) do begin "
                           "insert into P (PR_ID, PR_NAME) values (:i, 'old'); i = i + 1; end end"));
    q.open();
    db.exec(QStringLiteral("update P set PR_NAME = 'new'"));
    q.fetchAll();
    int stale = 0;
    // Each row that does not read 'new' adds one. Comparing with 'new' covers both the 'old' rows
    // and the fixture's "Project n" rows.
    for (int row = 0; row < q.recordCount(); ++row)
        stale += q.valueAt(row, q.fieldIndex(QStringLiteral("PR_NAME"))).toString() != QStringLiteral("new");
    EXPECT_EQ(stale, q.recordCount()) << "every row from before the other commit";
    q.reopen();
    EXPECT_EQ(q.field(QStringLiteral("PR_NAME")).asString(), QStringLiteral("new"));
    db.database().disconnect();
    EXPECT_FALSE(q.active()) << "the rows go with the connection";
}

TEST_F(QueryTest, ADetailThatCannotFollowSaysSoThroughItsErrorSignalAndTriesAgainLater) {
    // The failing detail's select breaks on the master's second row only.
    Query failing(&db.transaction());
    // For project 2 the case yields 'x', which cannot be cast to an integer, so the select fails.
    // For other projects it yields '1' and the condition holds.
    failing.setSql(QStringLiteral("select * from S where PR_ID = :PR_ID and "
                                  "cast(case when :PR_ID = 2 then 'x' else '1' end as integer) = 1"));
    Query following(&db.transaction());
    following.setSql(QStringLiteral("select * from S where PR_ID = :PR_ID order by SC_ID"));
    failing.setMasterSource(&q);
    following.setMasterSource(&q);
    QStringList errors;
    QObject::connect(&failing, &Query::error, [&](const QString& m) { errors << m; });
    q.open();
    failing.open();
    following.open();
    q.next(); // no exception may leave the master's signal
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(failing.active());
    // One detail's failure must not keep the other detail of the same master from following.
    EXPECT_EQ(following.field(QStringLiteral("SC_NAME")).asString(), QStringLiteral("c"));
    q.prior();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(failing.active()) << "the next master row reopens it";
    failing.fetchAll();
    EXPECT_EQ(failing.recordCount(), 2);
}

} // namespace
