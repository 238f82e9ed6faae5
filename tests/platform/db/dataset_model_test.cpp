// Tests of the table model over a dataset: lazy fetch, headers, edits through the dataset.
#include "platform/db/dataset_model.h"

#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"
#include "tests/support/test_database.h"

#include <QSignalSpy>
#include <memory>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// Gives each test a database of its own with 2000 committed rows and a query that is set up but
// not yet open, so a test can still attach a model, an update object or a hook first. The query is
// declared after the database because it uses its transaction and must be destroyed before it.
class DataSetModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec(QStringLiteral(
            "create table G (ID integer not null primary key, V double precision, NAME varchar(20))"));
        Statement ins(&db.transaction(), QStringLiteral("insert into G values (?, ?, ?)"));
        for (int i = 0; i < 2000; ++i) {
            ins.setInt64(0, i);
            // Quarters are exact in binary, so the expected values carry no rounding: row 3 holds
            // 0.75, row 4 holds 1.0.
            ins.setDouble(1, i / 4.0);
            ins.setString(2, QStringLiteral("n%1").arg(i));
            ins.execute();
        }
        db.transaction().commit();
        // The order makes the model's row number equal to the ID; the tests below address rows by
        // that.
        query.setSql(QStringLiteral("select * from G order by ID"));
    }

    kelb::test::TestDatabase db;
    Query query{&db.transaction()};
};

} // namespace

TEST_F(DataSetModelTest, FetchesLazilyInBatches) {
    DataSetModel model(&query);
    model.setFetchBatchSize(500);
    query.open();
    // Opening fetches just the first row; the first batch of 500 then makes 501.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 501);
    // The counts go on to 1001 and 1501, and the last batch brings only the 499 rows left.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 2000);
    EXPECT_DOUBLE_EQ(model.data(model.index(1999, 1)).toDouble(), 1999 / 4.0);
    query.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DataSetModelTest, ChosenColumnsWithCaptions) {
    DataSetModel model(&query);
    // There are fewer captions than columns: the second column falls back to its field name. Model
    // columns follow this list, not the select, so column 0 is NAME.
    model.setColumns({QStringLiteral("NAME"), QStringLiteral("ID")}, {QStringLiteral("Name (m)")});
    query.open();
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name (m)"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("n0"));
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(DataSetModelTest, EditsPostThroughTheDatasetAndRefusalsAreReported) {
    UpdateSql update(QStringLiteral("update G set V = :V, NAME = :NAME where ID = :OLD_ID"), QString(),
                     QString());
    query.setUpdateObject(&update);
    // The hook refuses a post by throwing; its text must come back as the argument of postFailed.
    query.setBeforePost([](Query& q) {
        if (q.field(QStringLiteral("V")).asDouble() < 0)
            throw plat::Error(QStringLiteral("No negative values"));
    });
    DataSetModel model(&query);
    // The lower-case name must still match the column V.
    model.setEditableFields({QStringLiteral("v")});
    query.open();
    // Row 3 is not there after opening alone, so a batch is fetched before it is addressed.
    model.fetchMore(QModelIndex());
    ASSERT_TRUE(model.flags(model.index(3, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(3, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(3, 1), 42.5));
    EXPECT_DOUBLE_EQ(model.data(model.index(3, 1)).toDouble(), 42.5);

    QSignalSpy failed(&model, &DataSetModel::postFailed);
    EXPECT_FALSE(model.setData(model.index(4, 1), -1.0));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("No negative values"));
    // A refusal by the hook undoes the edit: the cell shows 4 / 4.0 again and the dataset is back
    // in browse state, ready for the next edit.
    EXPECT_DOUBLE_EQ(model.data(model.index(4, 1)).toDouble(), 1.0);
    EXPECT_EQ(query.state(), DataSetState::Browse);

    // The value is read back in a second transaction, which can see it only once this one has
    // committed.
    db.transaction().commit();
    Transaction t(&db.database());
    Statement check(&t, QStringLiteral("select V from G where ID = 3"));
    check.open();
    EXPECT_DOUBLE_EQ(check.asDouble(0), 42.5);
}

TEST_F(DataSetModelTest, AModelOutlivingItsDatasetShowsNothing) {
    // A grid may still ask its model for cells while a form is torn down after the dataset.
    auto q = std::make_unique<Query>(&db.transaction());
    q->setSql(QStringLiteral("select * from G order by ID"));
    DataSetModel model(q.get());
    q->open();
    // Rows must be there first, or the zero count after the reset would prove nothing.
    ASSERT_GT(model.rowCount(), 0);
    // The query goes while the model still refers to it; the model has to notice and report no
    // query.
    q.reset();
    EXPECT_EQ(model.query(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

TEST_F(DataSetModelTest, AValueTypedOverARowAnotherUserDeletedStaysOnScreen) {
    UpdateSql update(QStringLiteral("update G set V = :V where ID = :OLD_ID"), QString(), QString());
    query.setUpdateObject(&update);
    DataSetModel model(&query);
    model.setEditableFields({QStringLiteral("V")});
    query.open();
    model.fetchMore(QModelIndex());
    // The row is deleted after it was fetched, so the model still shows it while the update finds
    // no record with ID 5.
    db.exec(QStringLiteral("delete from G where ID = 5"));
    QSignalSpy failed(&model, &DataSetModel::postFailed);
    EXPECT_FALSE(model.setData(model.index(5, 1), 7.25));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QStringLiteral("The record was not saved")));
    // Unlike a refusal by the hook, this failure leaves the dataset in edit state, and the cell
    // keeps the typed 7.25 instead of going back to 1.25.
    EXPECT_EQ(query.state(), DataSetState::Edit);
    EXPECT_DOUBLE_EQ(model.data(model.index(5, 1)).toDouble(), 7.25);
}
