// Data-bound controls on a small table: showing the record, a user's change putting it into edit,
// text that is no number kept out of the record, display-only fields, and what the record writes;
// and each control kind on its own.
#include "app/field_bindings.h"

#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "tests/support/test_database.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every control is bound in SetUp while the query is still closed, and a test fills them by
// opening it. Row 1 holds a value in every column, while row 2 is NULL except for its key, CODE
// and FLAG, so one step of the query covers both cases. The tests never post: edits live in the
// record until a cancel or the close in TearDown, and the table keeps its rows.
class FieldBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec(QStringLiteral(
            "create table T (ID integer not null primary key, CODE varchar(6), V double precision, "
            "N integer, FLAG integer, OPT integer, MEMO varchar(200), AVG_V double precision)"));
        db.exec(QStringLiteral("insert into T values (1, 'A', 2.5, 7, 1, 2, 'note', 9.125)"));
        db.exec(QStringLiteral("insert into T values (2, 'B', null, null, 0, null, null, null)"));
        query.setSql(QStringLiteral("select * from T order by ID"));
        query.setUpdateObject(&update);
        update.setModifySql(QStringLiteral("update T set CODE = :CODE, V = :V where ID = :OLD_ID"));
        // The expression gives each button its number as id: for opt2 it is 0 + 2 * 1 = 2, for
        // opt0 it is 0. The ids are the values OPT stores.
        for (QRadioButton* b : {&opt0, &opt1, &opt2})
            group.addButton(b, int(b == &opt1) + 2 * int(b == &opt2));
        bindings.addText(&code, "CODE");
        bindings.addNumber(&value, "V", 2);
        bindings.addInteger(&integer, "N");
        bindings.addCheck(&flag, "FLAG");
        bindings.addChoice(&group, "OPT");
        bindings.addMemo(&memo, "MEMO");
        bindings.addDisplay(&average, "AVG_V", 1);
    }
    // Closes the query while the bindings and the controls still exist, as the members are
    // destroyed only after TearDown.
    void TearDown() override { query.close(); }

    // Declaration order matters: the query takes the transaction of db, so db comes first. The
    // bindings come last and are therefore destroyed first, before the controls and the query they
    // point to.
    kelb::test::TestDatabase db;
    plat::db::Query query{&db.transaction()};
    plat::db::UpdateSql update;
    QLineEdit code, value, integer, average;
    QCheckBox flag;
    QPlainTextEdit memo;
    QButtonGroup group;
    QRadioButton opt0, opt1, opt2;
    kelb::FieldBindings bindings{&query, nullptr};
};

TEST_F(FieldBindingsTest, ControlsShowTheCurrentRecord) {
    query.open();
    EXPECT_EQ(code.text(), "A");
    // The limit was not set on the edit here; it follows from CODE being a varchar(6).
    EXPECT_EQ(code.maxLength(), 6);
    EXPECT_EQ(value.text(), "2.50");
    EXPECT_EQ(integer.text(), "7");
    EXPECT_TRUE(flag.isChecked());
    EXPECT_TRUE(opt2.isChecked());
    EXPECT_EQ(memo.toPlainText(), "note");
    // The display binding asked for one decimal, so 9.125 shows as 9.1; V with its two decimals
    // shows 2.5 as 2.50.
    EXPECT_EQ(average.text(), "9.1");
    EXPECT_TRUE(average.isReadOnly());
    query.next();
    EXPECT_TRUE(value.text().isEmpty());
    EXPECT_FALSE(flag.isChecked());
    // NULL ticks no button of a group.
    EXPECT_EQ(group.checkedId(), -1);
    // Display-only fields are never written back.
    EXPECT_EQ(bindings.writableFields(), (QStringList{"CODE", "V", "N", "FLAG", "OPT", "MEMO"}));
}

TEST_F(FieldBindingsTest, TypingEditsTheRecordAndTextThatIsNoNumberStaysOut) {
    QStringList changed;
    bindings.setChanged([&](const QString& field, const QVariant&) { changed << field; });
    query.open();
    // The key lands behind the text shown, turning "2.50" into "2.505". The two decimals of the
    // binding apply to showing the value and do not round what is typed.
    QTest::keyClicks(&value, "5");
    EXPECT_EQ(query.state(), plat::db::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(query.field("V").asDouble(), 2.505);
    value.selectAll();
    QTest::keyClicks(&value, "x1");
    EXPECT_DOUBLE_EQ(query.field("V").asDouble(), 2.505); // "x1" is no number: the record keeps its value
    const auto bad = bindings.invalidText();
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->control, &value);
    EXPECT_EQ(bad->message, "'x1' is not a valid floating point value");
    // An emptied edit means NULL and does not count as invalid text, so the complaint about "x1"
    // goes away with it.
    value.selectAll();
    QTest::keyClick(&value, Qt::Key_Delete);
    EXPECT_TRUE(query.field("V").isNull());
    EXPECT_FALSE(bindings.invalidText().has_value());
    opt0.click();
    EXPECT_EQ(query.field("OPT").asInteger(), 0);
    flag.click();
    EXPECT_EQ(query.field("FLAG").asInteger(), 0);
    EXPECT_TRUE(changed.contains("OPT"));
    EXPECT_TRUE(changed.contains("FLAG"));
    // Setting a text from code writes nothing; writeText does.
    code.setText("ZZ");
    EXPECT_EQ(query.field("CODE").asString(), "A");
    bindings.writeText(&code, "QQ");
    EXPECT_EQ(query.field("CODE").asString(), "QQ");
    // The cancel must bring back the controls as well as the record: the edits typed or written
    // into and the button that was ticked before the click on opt0.
    query.cancel();
    EXPECT_EQ(value.text(), "2.50");
    EXPECT_EQ(code.text(), "A");
    EXPECT_TRUE(opt2.isChecked());
}

TEST_F(FieldBindingsTest, AChangeTheStarterRefusesIsUndoneOnScreen) {
    bool allow = false;
    // The starter is asked before a change may put the record into edit. Answering false leaves
    // the query browsing and makes the control show the record again, so the "9" typed behind
    // "2.50" disappears.
    bindings.setEditStarter([&] { return allow; });
    query.open();
    QTest::keyClicks(&value, "9");
    EXPECT_EQ(query.state(), plat::db::DataSetState::Browse);
    EXPECT_EQ(value.text(), "2.50");
    // With the query closed there is no record to show, so the typed letter has to vanish and
    // leave the edit empty.
    query.close();
    QTest::keyClicks(&code, "x");
    EXPECT_TRUE(code.text().isEmpty());
}

TEST_F(FieldBindingsTest, ASpinBoxShowsItsIntegerAndTheUsersStepWritesIt) {
    QSpinBox spin;
    // The lower bound matters below: a spin box has no empty state, so NULL appears as 0.
    spin.setRange(0, 9);
    bindings.addSpin(&spin, "N");
    query.open();
    EXPECT_EQ(spin.value(), 7);
    query.next();
    // NULL shows the lowest value and writes nothing until the user steps.
    EXPECT_EQ(spin.value(), 0);
    EXPECT_EQ(query.state(), plat::db::DataSetState::Browse);
    // The step goes from the 0 shown for NULL to 1, and this is what turns the NULL into a stored
    // number.
    spin.stepUp();
    EXPECT_EQ(query.state(), plat::db::DataSetState::Edit);
    EXPECT_EQ(query.field("N").asInteger(), 1);
    query.cancel();
    EXPECT_EQ(spin.value(), 0);
    EXPECT_TRUE(bindings.writableFields().contains("N"));
}

} // namespace

// Uses only the database of the fixture and brings its own table, query and bindings, since T has
// no date column.
TEST_F(FieldBindingsTest, ATypedDateIsWrittenAndTextThatIsNoDateStaysOut) {
    query.close();
    db.exec(QStringLiteral("create table D (ID integer not null primary key, WHEN_DONE date)"));
    db.exec(QStringLiteral("insert into D values (1, '2023-03-15')"));
    plat::db::UpdateSql dateUpdate;
    dateUpdate.setModifySql(QStringLiteral("update D set WHEN_DONE = :WHEN_DONE where ID = :OLD_ID"));
    plat::db::Query dates{&db.transaction()};
    dates.setSql(QStringLiteral("select * from D"));
    dates.setUpdateObject(&dateUpdate);
    kelb::FieldBindings dateBindings{&dates, nullptr};
    QLineEdit when;
    dateBindings.addDateInput(&when, "WHEN_DONE");
    dates.open();
    EXPECT_EQ(when.text(), "2023-03-15");
    EXPECT_FALSE(when.isReadOnly());
    when.selectAll();
    // The keys arrive one by one, so the binding also sees "2024-02-3" on the way. That must not
    // pass for 3 February, or the record would no longer hold its old date.
    QTest::keyClicks(&when, "2024-02-30");
    // Typing starts the edit even though the text is refused; only the value is held back.
    EXPECT_EQ(dates.state(), plat::db::DataSetState::Edit);
    // No such day: the record keeps its date and the text is named.
    EXPECT_EQ(dates.field("WHEN_DONE").asDateTime().date(), QDate(2023, 3, 15));
    const auto bad = dateBindings.invalidText();
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->control, &when);
    EXPECT_EQ(bad->message, "'2024-02-30' is not a valid date (yyyy-mm-dd)");
    when.selectAll();
    // 2024 is a leap year, so this day exists and is written once the last digit is in.
    QTest::keyClicks(&when, "2024-02-29");
    EXPECT_EQ(dates.field("WHEN_DONE").asDateTime().date(), QDate(2024, 2, 29));
    EXPECT_FALSE(dateBindings.invalidText().has_value());
    when.selectAll();
    QTest::keyClick(&when, Qt::Key_Delete);
    EXPECT_TRUE(dates.field("WHEN_DONE").isNull());
    dates.cancel();
    dates.close();
}

namespace {

// One control of every kind the bindings know, made afresh for each kind's case.
struct Controls {
    // Shared by seven kinds, from plain text to the display-only ones; a case binds just one of
    // them.
    QLineEdit edit;
    QCheckBox check;
    QPlainTextEdit memo;
    // The buttons stand before the group so that the group is destroyed first.
    QRadioButton opt0, opt1, opt2;
    QButtonGroup group;
    QSpinBox spin;
    QComboBox combo;
    Controls() {
        group.addButton(&opt0, 0);
        group.addButton(&opt1, 1);
        group.addButton(&opt2, 2);
        spin.setRange(0, 9);
        // The number is the item's data and is what the lookup field stores; the text is only
        // shown. A field of 20 therefore selects "Twenty".
        combo.addItem("Ten", 10);
        combo.addItem("Twenty", 20);
    }
};

// What a control shows, as text.
QString shownBy(QObject* control) {
    // The parameter is a QObject because a button group is no widget. None of these classes
    // derives from another, so the order of the casts does not matter.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked() ? "ticked" : "unticked";
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return memo->toPlainText();
    // Gives -1 when no button is ticked, which is the text expected for NULL.
    if (auto* group = qobject_cast<QButtonGroup*>(control))
        return QString::number(group->checkedId());
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return QString::number(spin->value());
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentIndex() < 0 ? "(none)" : combo->currentText();
    return "?";
}

void retype(QLineEdit& edit, const char* text) {
    // Selecting everything makes the first key replace the old text. Each further key is a change
    // of its own, so "-8" passes through "-", which is no integer yet.
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

enum class Kind {
    Text,
    Number,
    Integer,
    DateInput,
    Date,
    Display,
    DisplayInteger,
    Check,
    Memo,
    Choice,
    Spin,
    Lookup
};

// Binds the control of \p kind among \p w to \p field and answers it.
QObject* bind(Kind kind, kelb::FieldBindings& b, Controls& w, const QString& field) {
    // There is no default, so a compiler that checks enum switches can point out a kind added
    // without a case here.
    switch (kind) {
    case Kind::Text:
        b.addText(&w.edit, field);
        return &w.edit;
    case Kind::Number:
        b.addNumber(&w.edit, field, 2);
        return &w.edit;
    case Kind::Integer:
        b.addInteger(&w.edit, field);
        return &w.edit;
    case Kind::DateInput:
        b.addDateInput(&w.edit, field);
        return &w.edit;
    case Kind::Date:
        b.addDate(&w.edit, field);
        return &w.edit;
    case Kind::Display:
        b.addDisplay(&w.edit, field, 1);
        return &w.edit;
    case Kind::DisplayInteger:
        // Same call as for Display, but with -1 in place of a number of decimals: the integer 7
        // shows as "7".
        b.addDisplay(&w.edit, field, -1);
        return &w.edit;
    case Kind::Check:
        b.addCheck(&w.check, field);
        return &w.check;
    case Kind::Memo:
        b.addMemo(&w.memo, field);
        return &w.memo;
    case Kind::Choice:
        b.addChoice(&w.group, field);
        return &w.group;
    case Kind::Spin:
        b.addSpin(&w.spin, field);
        return &w.spin;
    case Kind::Lookup:
        b.addLookup(&w.combo, field);
        return &w.combo;
    }
    return nullptr;
}

// One row of the table below. An empty change marks a kind as read-only, and the test then expects
// its field to be missing from the writable ones. badText and message are given together or not at
// all, and only for kinds bound to the line edit.
struct KindCase {
    const char* name;
    Kind kind;
    const char* field;
    const char* shown;     // of the first row
    const char* shownNull; // of the row of NULLs
    /// The user's change of the control; none for kinds the user cannot change.
    std::function<void(Controls&)> change;
    // Compared as text, so the number type the field returns need not match the one written here.
    QVariant written;
    /// A text the field cannot take, put into the edit, and the message naming it.
    const char* badText = nullptr;
    const char* message = nullptr;
};

// Midnight, because a date typed without a time is expected to come back from the field as the
// start of that day.
const QDateTime kLeapDay(QDate(2024, 2, 29), QTime(0, 0));

void memoTyped(Controls& w) {
    w.memo.selectAll();
    QTest::keyClicks(&w.memo, "memo");
}

// clang-format off
const KindCase kKindCases[] = {
    {"text", Kind::Text, "T", "abc", "", [](Controls& w) { retype(w.edit, "xyz"); }, QString("xyz")},
    {"number", Kind::Number, "R", "2.50", "", [](Controls& w) { retype(w.edit, "4.25"); }, 4.25,
     "inf", "'inf' is not a valid floating point value"},
    {"integer", Kind::Integer, "I", "7", "", [](Controls& w) { retype(w.edit, "-8"); }, -8,
     "3000000000", "'3000000000' is not a valid integer value"},
    {"date input", Kind::DateInput, "DT", "2023-03-15", "", [](Controls& w) { retype(w.edit, "2024-02-29"); },
     kLeapDay, "2023-02-29", "'2023-02-29' is not a valid date (yyyy-mm-dd)"},
    {"date", Kind::Date, "DT", "2023-03-15", "", {}, {}},
    {"display", Kind::Display, "DS", "9.1", "", {}, {}},
    {"display integer", Kind::DisplayInteger, "I", "7", "", {}, {}},
    {"check", Kind::Check, "F", "ticked", "unticked", [](Controls& w) { w.check.click(); }, 0},
    {"memo", Kind::Memo, "M", "note", "", memoTyped, QString("memo")},
    {"choice", Kind::Choice, "C", "2", "-1", [](Controls& w) { w.opt0.click(); }, 0},
    {"spin", Kind::Spin, "S", "3", "0", [](Controls& w) { w.spin.stepUp(); }, 4},
    {"lookup", Kind::Lookup, "L", "Twenty", "(none)", [](Controls& w) { QTest::keyClick(&w.combo, Qt::Key_Up); }, 10},
};
// clang-format on

} // namespace

// Every kind of control shows a record and a record of NULLs, writes the user's change (and only
// the user's), shows the record again after a cancel, and keeps out the texts its field cannot take.
TEST(FieldBindingKinds, EachKindShowsWritesAndRefusesItsOwnWay) {
    kelb::test::TestDatabase db;
    db.exec(
        QStringLiteral("create table K (ID integer not null primary key, T varchar(8), R double precision, "
                       "I integer, DT date, DS double precision, F integer, M varchar(40), C integer, "
                       "S integer, L integer)"));
    db.exec(
        QStringLiteral("insert into K values (1, 'abc', 2.5, 7, '2023-03-15', 9.125, 1, 'note', 2, 3, 20)"));
    // Naming only the key leaves all other columns NULL, which gives the row for shownNull.
    db.exec(QStringLiteral("insert into K (ID) values (2)"));
    plat::db::UpdateSql update;
    update.setModifySql(
        QStringLiteral("update K set T = :T, R = :R, I = :I, DT = :DT, F = :F, M = :M, C = :C, "
                       "S = :S, L = :L where ID = :OLD_ID"));
    plat::db::Query query{&db.transaction()};
    // The order makes the full row the first and the row of NULLs the second, as the steps in the
    // loop rely on.
    query.setSql(QStringLiteral("select * from K order by ID"));
    query.setUpdateObject(&update);
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.name);
        // New controls and bindings for each case keep one kind from affecting the next. The
        // bindings are declared after the controls and so go first at the end of each pass.
        Controls w;
        kelb::FieldBindings bindings{&query, nullptr};
        QObject* control = bind(c.kind, bindings, w, c.field);
        query.open();
        EXPECT_EQ(shownBy(control), c.shown);
        query.next();
        EXPECT_EQ(shownBy(control), c.shownNull);
        // Back to the full row, since the changes in the table start from its values: the spin box
        // steps from 3 to 4, and the Up key moves the combo from "Twenty" to "Ten", writing 10.
        query.first();
        EXPECT_EQ(bindings.writableFields().contains(c.field), bool(c.change));
        if (c.change) {
            c.change(w);
            EXPECT_EQ(query.state(), plat::db::DataSetState::Edit);
            EXPECT_EQ(query.field(c.field).value().toString(), c.written.toString());
            query.cancel();
            EXPECT_EQ(shownBy(control), c.shown);
        } else {
            // Kinds without a change are all shown in the line edit, the one control whose
            // read-only state is checked next.
            ASSERT_NE(qobject_cast<QLineEdit*>(control), nullptr);
            EXPECT_TRUE(w.edit.isReadOnly());
        }
        if (c.badText) {
            // Kept to prove that the refused text leaves the value alone. The three texts fail for
            // different reasons: "inf" is not accepted as a number, 3000000000 exceeds the 32-bit
            // maximum of 2147483647, and 2023 has no 29 February.
            const QString stored = query.field(c.field).value().toString();
            // As if pasted: the whole text at once.
            bindings.writeText(&w.edit, c.badText);
            EXPECT_EQ(query.state(), plat::db::DataSetState::Edit);
            EXPECT_EQ(query.field(c.field).value().toString(), stored);
            const auto bad = bindings.invalidText();
            ASSERT_TRUE(bad.has_value());
            EXPECT_EQ(bad->control, &w.edit);
            EXPECT_EQ(bad->message, c.message);
            // Shows the stored value again in place of the refused text, so the check for invalid
            // text after this block holds for every kind.
            query.cancel();
        }
        EXPECT_FALSE(bindings.invalidText().has_value());
        // The query outlives the controls of this pass, so it is closed while they still exist.
        // The next case then binds to a closed query and opens it on the first row.
        query.close();
    }
}
