// Data-bound controls on a small table: showing the record, a user's change putting it into edit,
// text that is no number kept out of the record, display-only fields, and what the record writes.
#include "app/field_bindings.h"

#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "tests/support/test_database.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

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
    void TearDown() override { query.close(); }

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
    EXPECT_EQ(code.maxLength(), 6);
    EXPECT_EQ(value.text(), "2.50");
    EXPECT_EQ(integer.text(), "7");
    EXPECT_TRUE(flag.isChecked());
    EXPECT_TRUE(opt2.isChecked());
    EXPECT_EQ(memo.toPlainText(), "note");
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
    query.cancel();
    EXPECT_EQ(value.text(), "2.50");
    EXPECT_EQ(code.text(), "A");
    EXPECT_TRUE(opt2.isChecked());
}

TEST_F(FieldBindingsTest, AChangeTheStarterRefusesIsUndoneOnScreen) {
    bool allow = false;
    bindings.setEditStarter([&] { return allow; });
    query.open();
    QTest::keyClicks(&value, "9");
    EXPECT_EQ(query.state(), plat::db::DataSetState::Browse);
    EXPECT_EQ(value.text(), "2.50");
    query.close();
    QTest::keyClicks(&code, "x");
    EXPECT_TRUE(code.text().isEmpty());
}

TEST_F(FieldBindingsTest, ASpinBoxShowsItsIntegerAndTheUsersStepWritesIt) {
    QSpinBox spin;
    spin.setRange(0, 9);
    bindings.addSpin(&spin, "N");
    query.open();
    EXPECT_EQ(spin.value(), 7);
    query.next();
    // NULL shows the lowest value and writes nothing until the user steps.
    EXPECT_EQ(spin.value(), 0);
    EXPECT_EQ(query.state(), plat::db::DataSetState::Browse);
    spin.stepUp();
    EXPECT_EQ(query.state(), plat::db::DataSetState::Edit);
    EXPECT_EQ(query.field("N").asInteger(), 1);
    query.cancel();
    EXPECT_EQ(spin.value(), 0);
    EXPECT_TRUE(bindings.writableFields().contains("N"));
}

} // namespace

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
    QTest::keyClicks(&when, "2024-02-30");
    EXPECT_EQ(dates.state(), plat::db::DataSetState::Edit);
    // No such day: the record keeps its date and the text is named.
    EXPECT_EQ(dates.field("WHEN_DONE").asDateTime().date(), QDate(2023, 3, 15));
    const auto bad = dateBindings.invalidText();
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->control, &when);
    EXPECT_EQ(bad->message, "'2024-02-30' is not a valid date (yyyy-mm-dd)");
    when.selectAll();
    QTest::keyClicks(&when, "2024-02-29");
    EXPECT_EQ(dates.field("WHEN_DONE").asDateTime().date(), QDate(2024, 2, 29));
    EXPECT_FALSE(dateBindings.invalidText().has_value());
    when.selectAll();
    QTest::keyClick(&when, Qt::Key_Delete);
    EXPECT_TRUE(dates.field("WHEN_DONE").isNull());
    dates.cancel();
    dates.close();
}
