// The shared list pieces on a small table: the grid and the dataset follow each other, a move the
// guard refuses goes back, First/Last, the search, selections, grid mode, number cells and the
// navigator's buttons.
#include "app/dataset_list.h"

#include "app/grid_models.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/update_sql.h"
#include "tests/support/test_database.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QValidator>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives the list and the navigator both as a user and as the dataset would, against a real table,
// and checks that the two sides agree afterwards. The fixture fills 600 rows but leaves the query
// closed, so a test builds its widgets first and opens the query itself. Data then flows from the
// query through the list's model to the view, while clicks and picks pass the owner's guards and
// runner, where set, before they reach the query. Record numbers start at 0 and IDs at 1, so
// record n holds ID n + 1.
class DataSetListTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec(QStringLiteral("create table T (ID integer not null primary key, CODE varchar(10), V double "
                               "precision, FLAG integer)"));
        // One block on the server inserts all rows. Row i = 4, for example, is (4, 'C4', 6.0, 0):
        // V is one and a half times the ID, and FLAG is 1 for odd IDs, 0 for even ones.
        db.exec(
            QStringLiteral("execute block as declare i integer = 1; begin while (i <= 600) do begin "
                           "insert into T values (:i, 'C' || :i, :i * 1.5, mod(:i, 2)); i = i + 1; end end"));
        query.setSql(QStringLiteral("select ID, CODE, V, FLAG from T order by ID"));
        // Only V and FLAG are written back, to the row found by the key it was read with.
        update.setModifySql(QStringLiteral("update T set V = :V, FLAG = :FLAG where ID = :OLD_ID"));
        update.setRefreshSql(QStringLiteral("select * from T where ID = :ID"));
        query.setUpdateObject(&update);
    }
    void TearDown() override { query.close(); }

    // Declared first because the query is built on its transaction. Members are destroyed in
    // reverse order, so the database goes last.
    kelb::test::TestDatabase db;
    plat::db::Query query{&db.transaction()};
    plat::db::UpdateSql update;
};

TEST_F(DataSetListTest, TheGridAndTheDatasetFollowEachOther) {
    // Declared before the list, so the list is destroyed first and leaves its parent. In the other
    // order the parent would delete a child that lives on the stack.
    QWidget parent;
    kelb::DataSetList list(&query, QStringLiteral("grid"), &parent);
    list.setColumns({{"CODE", "Code"}, {"V", "Value", kelb::ListColumn::Kind::Number, 1}});
    list.addFirstLast(QStringLiteral("first"), QStringLiteral("last"));
    int moves = 0;
    list.setMoved([&] { ++moves; });
    // The view needs a real size and a processed layout before the fetch count means anything: 400
    // pixels show only a small part of the 600 rows.
    parent.resize(300, 400);
    list.resize(300, 400);
    parent.show();
    query.open();
    QApplication::processEvents();
    EXPECT_EQ(list.view()->objectName(), "grid");
    EXPECT_EQ(list.view()->model()->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(list.view()->model()->index(0, 1).data().toString(), "1.5");
    // Grid mode: only what a grid shows is fetched.
    EXPECT_LT(query.recordCount(), 600);

    list.view()->selectionModel()->setCurrentIndex(
        list.view()->model()->index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(query.recNo(), 3);
    EXPECT_EQ(moves, 1);
    query.setRecNo(5);
    EXPECT_EQ(list.view()->currentIndex().row(), 5);
    EXPECT_EQ(moves, 1); // a move of the dataset is not the user's

    bool allow = false;
    // Captures allow by reference, so the test can change the answer later without setting a new
    // guard.
    list.setMoveGuard([&] { return allow; });
    list.view()->selectionModel()->setCurrentIndex(
        list.view()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(query.recNo(), 5);
    EXPECT_EQ(list.view()->currentIndex().row(), 5);
    allow = true;
    list.lastButton()->click();
    // Last can only land on record 599 after fetching the rows that grid mode had left out.
    EXPECT_TRUE(query.fetchedAll());
    EXPECT_EQ(query.recNo(), 599);
    list.firstButton()->click();
    EXPECT_EQ(query.recNo(), 0);
    // One pick, one Last and one First. The dataset's own move to row 5 and the refused pick of
    // row 1 add nothing.
    EXPECT_EQ(moves, 3);
}

TEST_F(DataSetListTest, SelectionsAndGridModeOff) {
    QWidget parent;
    kelb::DataSetList list(&query, QStringLiteral("grid"), &parent);
    list.setColumns({{"CODE", "Code"}, {"FLAG", "Flag", kelb::ListColumn::Kind::Check}});
    // Switched off before the query opens, so that opening it reads all 600 rows.
    list.setGridMode(false);
    list.setMultiSelect(true);
    query.open();
    EXPECT_TRUE(query.fetchedAll());
    EXPECT_EQ(list.selectedValues("ID"), (QVariantList{1})); // the current row
    auto* selection = list.view()->selectionModel();
    // Row 4 is selected before row 2, yet the list reports rows in ascending order and the values
    // follow it: rows 2 and 4 give IDs 3 and 5.
    selection->select(list.view()->model()->index(4, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(list.view()->model()->index(2, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list.selectedRows(), (QList<int>{2, 4}));
    EXPECT_EQ(list.selectedValues("ID"), (QVariantList{3, 5}));
    // A check column shows check boxes, not numbers.
    EXPECT_EQ(list.view()->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // FLAG is 1 for ID 1, so the box above is checked; the display text must be empty or the 1
    // would be drawn beside it.
    EXPECT_TRUE(list.view()->model()->index(0, 1).data().toString().isEmpty());
}

TEST_F(DataSetListTest, EditableCellsTakeNumbersOnlyAndWriteThrough) {
    QWidget parent;
    kelb::DataSetList list(&query, QStringLiteral("grid"), &parent);
    list.setColumns({{"CODE", "Code"},
                     {"V", "Value", kelb::ListColumn::Kind::Number, 2, true},
                     {"FLAG", "Flag", kelb::ListColumn::Kind::Check, 0, true}});
    EXPECT_EQ(list.editableFields(), (QStringList{"V", "FLAG"}));
    list.setGridMode(false);
    query.open();
    QAbstractItemModel* model = list.view()->model();
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsUserCheckable);

    // Owned here although the viewport is its parent: declared after the list, the editor is
    // destroyed first and removes itself from the viewport.
    std::unique_ptr<QWidget> editor(
        list.delegate()->createEditor(list.view()->viewport(), QStyleOptionViewItem(), model->index(0, 1)));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    list.delegate()->setEditorData(edit, model->index(0, 1));
    EXPECT_EQ(edit->text(), "1.5"); // the stored value, not its display
    // Invalid, unlike Intermediate, makes a line edit reject the text as it is typed. A decimal
    // comma is refused too.
    for (const char* bad : {"abc", "1.2.3", "1,5", "nan"}) {
        QString text = QString::fromLatin1(bad);
        int pos = 0;
        EXPECT_EQ(edit->validator()->validate(text, pos), QValidator::Invalid) << bad;
    }
    // Exponent form is accepted: -2.25e1 is -22.5. The query stands on record 0 after opening, so
    // its field shows what was written to row 0.
    edit->setText("-2.25e1");
    list.delegate()->setModelData(edit, model, model->index(0, 1));
    EXPECT_DOUBLE_EQ(query.field("V").asDouble(), -22.5);
    // Empty text is stored as null, not as 0.
    edit->setText("");
    list.delegate()->setModelData(edit, model, model->index(0, 1));
    EXPECT_TRUE(query.field("V").isNull());
    EXPECT_TRUE(model->setData(model->index(1, 2), Qt::Checked, Qt::CheckStateRole));
    // Reads the table itself instead of the dataset, in the same transaction, where uncommitted
    // work is visible. FLAG of ID 2 started as mod(2, 2) = 0, so a 1 can only come from the box
    // checked in row 1.
    plat::db::Statement check(&db.transaction(), QStringLiteral("select FLAG from T where ID = 2"));
    check.open();
    EXPECT_EQ(check.asInt64(0), 1);
    check.close();
}

TEST_F(DataSetListTest, TheNavigatorFollowsTheDatasetsStateAndLeavesTheWorkToItsOwner) {
    QWidget parent;
    kelb::DataSetNavigator nav(
        &query, kelb::DataSetNavigator::Edit | kelb::DataSetNavigator::Post | kelb::DataSetNavigator::Cancel,
        QStringLiteral("nav"), &parent);
    EXPECT_EQ(nav.button(kelb::DataSetNavigator::Delete), nullptr);
    QToolButton* edit = nav.button(kelb::DataSetNavigator::Edit);
    QToolButton* post = nav.button(kelb::DataSetNavigator::Post);
    EXPECT_EQ(post->objectName(), "navPost");
    EXPECT_FALSE(edit->isEnabled());
    query.open();
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(post->isEnabled());
    int posts = 0;
    // The handler only counts, so the query is still being edited after the click. That is why the
    // test has to cancel the query itself before Post goes off.
    nav.setHandler(kelb::DataSetNavigator::Post, [&] { ++posts; });
    query.edit();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(post->isEnabled());
    post->click();
    EXPECT_EQ(posts, 1);
    query.cancel();
    EXPECT_FALSE(post->isEnabled());

    QWidget button;
    kelb::markNotAvailable(&button);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), kelb::notAvailableText());
}

TEST_F(DataSetListTest, EveryNavigatorButtonHasItsNameCaptionStateAndWork) {
    using Nav = kelb::DataSetNavigator;
    // The table serves twice: its order is the order expected in the layout, and its fields are
    // the expectations for each button.
    struct ButtonCase {
        Nav::Button button;
        const char* name;
        const char* caption;
        const char* tooltip;
        bool enabledBrowsing;
        bool enabledEditing;
        int rowAfterClick; // from row 5; -1: the button moves nothing
    };
    const ButtonCase cases[] = {
        {Nav::First, "navFirst", "|<", "First", true, true, 0},
        {Nav::Prior, "navPrior", "<", "Prior", true, true, 4},
        {Nav::Next, "navNext", ">", "Next", true, true, 6},
        {Nav::Last, "navLast", ">|", "Last", true, true, 599},
        {Nav::Delete, "navDelete", "Delete", "", true, false, -1},
        {Nav::Edit, "navEdit", "Edit", "", true, false, -1},
        {Nav::Post, "navPost", "Post", "", false, true, -1},
        {Nav::Cancel, "navCancel", "Cancel", "", false, true, -1},
    };
    QWidget parent;
    Nav nav(&query, Nav::kMoveButtons | Nav::Delete | Nav::Edit | Nav::Post | Nav::Cancel,
            QStringLiteral("nav"), &parent);
    int runs = 0;
    // Counts the navigator's built-in moves. It has to call body, or the move would never happen.
    nav.setRunner([&](const std::function<void()>& body) {
        ++runs;
        body();
    });
    // One row, the moves first.
    QStringList row;
    for (int i = 0; i < nav.layout()->count(); ++i)
        if (QWidget* w = nav.layout()->itemAt(i)->widget())
            row << w->objectName();
    QStringList expected;
    for (const ButtonCase& c : cases)
        expected << c.name;
    EXPECT_EQ(row, expected);
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        QToolButton* b = nav.button(c.button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), c.name);
        EXPECT_EQ(b->text(), c.caption);
        EXPECT_EQ(b->toolTip(), c.tooltip);
        // The comparison includes 0, because row 0 is a real target, that of First.
        const bool moves = c.rowAfterClick >= 0;
        // Closed, a move does nothing and the others are off.
        EXPECT_EQ(b->isEnabled(), moves);
        b->click();
        EXPECT_FALSE(query.active());
        query.open();
        EXPECT_EQ(b->isEnabled(), c.enabledBrowsing);
        ASSERT_TRUE(query.setRecNo(5));
        // Taken after the click on the closed query, so only the click from row 5 is counted.
        // Delete and Edit are enabled by then but have no handler, so they must neither use the
        // runner nor move the query.
        const int runsBefore = runs;
        b->click();
        EXPECT_EQ(query.recNo(), moves ? c.rowAfterClick : 5);
        EXPECT_EQ(runs - runsBefore, moves ? 1 : 0);
        query.edit();
        EXPECT_EQ(b->isEnabled(), c.enabledEditing);
        // The next button must again start from a closed query, so the edit is undone and the
        // query closed.
        query.cancel();
        query.close();
    }
    // A move the owner handles is the owner's alone.
    int nexts = 0;
    nav.setHandler(Nav::Next, [&] { ++nexts; });
    // Opening puts the query on record 0; a built-in move running beside the handler would leave
    // it on record 1.
    query.open();
    nav.button(Nav::Next)->click();
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(query.recNo(), 0);

    // Without a dataset (a list of the owner's own) only the owner's handlers do anything.
    Nav own(nullptr, Nav::kMoveButtons, QStringLiteral("btn"), &parent);
    EXPECT_EQ(own.button(Nav::Edit), nullptr);
    own.button(Nav::First)->click();
    int lasts = 0;
    own.setHandler(Nav::Last, [&] { ++lasts; });
    own.button(Nav::Last)->click();
    EXPECT_EQ(lasts, 1);
    EXPECT_TRUE(own.button(Nav::Prior)->isEnabled());
}

TEST_F(DataSetListTest, WhileTheGuardsRefuseNeitherFirstLastNorTheSearchMoveAway) {
    // As while a record below the list is edited: the owner's guards answer from a plain flag.
    QWidget parent;
    kelb::DataSetList list(&query, QStringLiteral("grid"), &parent);
    list.setColumns({{"CODE", "Code"}});
    QLineEdit* search = list.addSearch(QStringLiteral("search"));
    list.addFirstLast(QStringLiteral("first"), QStringLiteral("last"));
    // Both guards read this one flag by reference, so a change counts from the next move or search
    // text on.
    bool mayLeave = true;
    int runs = 0;
    int moved = 0;
    QStringList searches;
    list.setMoveGuard([&] { return mayLeave; });
    list.setSearchGuard([&] { return mayLeave; });
    list.setRunner([&](const std::function<void()>& body) {
        ++runs;
        body();
    });
    list.setMoved([&] { ++moved; });
    QObject::connect(&list, &kelb::DataSetList::searchChanged,
                     [&](const QString& text) { searches << text; });
    query.open();
    parent.show();
    list.lastButton()->click();
    EXPECT_TRUE(query.fetchedAll());
    EXPECT_EQ(query.recNo(), 599);
    list.firstButton()->click();
    EXPECT_EQ(query.recNo(), 0);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(runs, 3); // Last's fetch and both moves run inside the owner's boundary

    mayLeave = false;
    list.lastButton()->click();
    EXPECT_EQ(query.recNo(), 0);
    EXPECT_EQ(list.view()->currentIndex().row(), 0);
    EXPECT_EQ(moved, 2);
    // A row the user picks in the grid goes back, and the dataset stays.
    list.view()->selectRow(3);
    EXPECT_EQ(query.recNo(), 0);
    EXPECT_EQ(list.view()->currentIndex().row(), 0);
    EXPECT_EQ(moved, 2);

    // A refused search text gives way to the text taken last, without a change signal.
    search->setText(QStringLiteral("C1"));
    EXPECT_EQ(search->text(), "");
    mayLeave = true;
    search->setText(QStringLiteral("C1"));
    mayLeave = false;
    // The text returns to C1, the last one accepted, and not to empty. If putting it back counted
    // as a change, searches would hold a second entry.
    search->setText(QStringLiteral("C2"));
    EXPECT_EQ(search->text(), "C1");
    EXPECT_EQ(searches, QStringList{"C1"});
}

} // namespace
