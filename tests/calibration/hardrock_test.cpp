// The percent-hardrock form, headless: Calculate with its report and stored percent (a pending
// edit stored first, a hole without layers explained), the layer grid's editable flags, Add
// Record for the hole it was pressed for, the layer filter, and the guards while the hole is
// being edited.
#include "calibration/hardrock.h"

#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "tests/calibration/case_tools_fixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Operates the form through its own widgets and checks what reaches the database, what the widgets
// then show and which messages were raised. The tests insert their holes and layers before opening
// the form, then select a hole, type or click, and compare. Messages accumulate over the clicks of
// a test, so an expected list covers everything raised since the start or the last clearShown.
// Modal dialogs are replaced by a callback where a test needs to know whether one would open.
class HardRockFormTest : public kelb::test::CaseToolsTest {
protected:
    int addHole(const QString& code) { return addCase(kelb::DrillholeCases(), code); }
    // The hard flag defaults to 0, so a layer counts as hard only after the test ticks it in the
    // grid.
    void addLayer(int hole, double start, double thickness, const QString& description, int hard = 0) {
        insert("DRILLHOLE_DATA", "DD_ID",
               {{"DD_DH_ID", hole},
                {"DD_PR_ID", projectId},
                {"DD_START_DEPTH", start},
                {"DD_THICKNESS", thickness},
                {"DD_DESCRIPTION", description},
                {"DD_HR_OPT", hard}});
    }
    /// The descriptions the layer grid shows, in order.
    static QStringList shownLayers(TfrmHardRock& form) {
        // Column 2 of the grid model holds the description; the text is trimmed so that padding
        // does not affect the comparison.
        QStringList out;
        QAbstractItemModel* model = form.cxGrid3DrillHoleData->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 2).data().toString().trimmed();
        return out;
    }
    // The result is dereferenced unchecked, so the code must be one that has a text. The tests
    // below use 3 for an action refused during an edit and 4 for one refused on an empty list.
    QString standard(int code) { return *kelb::StandardMessageText(code, QStringLiteral("Drillhole")); }
};

} // namespace

TEST_F(HardRockFormTest, CalculateStoresThePercentOfTheFlaggedLayersAndReportsIt) {
    const int hole = addHole("Hole01");
    addLayer(hole, 0, 10, "Shale");
    addLayer(hole, 10, 30, "Sandstone");
    addLayer(hole, 40, 10, "Limestone");
    auto form = openForm<TfrmHardRock>();
    // The lookup by context must return the form already open, not a second one.
    EXPECT_EQ(kelb::frmHardRock(*context), form.get());
    // isHidden reports the group's own state; isVisible would also be false merely because a
    // parent or its tab page is not showing.
    EXPECT_TRUE(form->grpHoleInfo->isHidden());
    EXPECT_EQ(shownLayers(*form), (QStringList{"Shale", "Sandstone", "Limestone"}));

    // Only Description and "Sum as HR" are editable; ticking a layer stores it at once.
    QAbstractItemModel* layers = form->cxGrid3DrillHoleData->model();
    EXPECT_FALSE(layers->flags(layers->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(layers->flags(layers->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(layers->flags(layers->index(0, 2)) & Qt::ItemIsEditable);
    // Ticks Sandstone (30) and Limestone (10) through the check state role, as a click on the box
    // would. With Shale (10) left out, the calculation below gets 40 of 50, which is 80 percent.
    EXPECT_TRUE(layers->setData(layers->index(1, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(layers->setData(layers->index(2, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(scalar("select count(*) from DRILLHOLE_DATA where DD_HR_OPT = 1"), 2);

    // An unposted collar edit is stored with the calculation.
    type(*form, form->DBEdit4, "1234.5");
    form->btnCalculate->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(number(QStringLiteral("select DH_HR from DRILLHOLES where DH_ID = %1").arg(hole)), 80.0);
    EXPECT_EQ(number(QStringLiteral("select DH_X from DRILLHOLES where DH_ID = %1").arg(hole)), 1234.5);
    // The edit must show the new percent without the form being reopened, so the calculation has
    // to refresh the hole's row as well as store it.
    EXPECT_EQ(form->DBEdit3->text(), "80.00");
    EXPECT_EQ(form->memProgress->toPlainText().split('\n'),
              (QStringList{"HARDROCK CALCULATIONS", "Total Length of Hole:   50.00",
                           "Total Length of Hard Formations:   40.00", "Percent Hardrock:   80.00"}));
    // That refresh must leave the form on the same hole.
    EXPECT_EQ(form->QDH->field("DH_ID").asInteger(), hole);
    savePicture(form.get(), "hardrock_form");
    // The layer page has to be the current one for its grid to appear in the second picture.
    form->PageControl1->setCurrentWidget(form->tsDrillholeData);
    savePicture(form.get(), "hardrock_layers");
}

TEST_F(HardRockFormTest, AHoleWithoutLayersGetsNoPercentAndAMessage) {
    // The hole starts with a percent of 42, so the checks below can tell a cleared value from one
    // that was not touched.
    const int hole = addCase(kelb::DrillholeCases(), "Hole01", {{"DH_HR", 42.0}});
    auto form = openForm<TfrmHardRock>();
    form->btnCalculate->click();
    EXPECT_EQ(messages(), QStringList{kelb::PercentHardrockUndefinedMessage("Hole01")});
    EXPECT_TRUE(
        std::isnan(number(QStringLiteral("select DH_HR from DRILLHOLES where DH_ID = %1").arg(hole))));
    // The edit is empty rather than 0.00, since zero would be a valid result for a hole of soft
    // layers.
    EXPECT_EQ(form->DBEdit3->text(), "");
}

TEST_F(HardRockFormTest, AddRecordAppendsToTheHoleItWasPressedFor) {
    const int first = addHole("Hole01");
    const int second = addHole("Hole02");
    addLayer(first, 0, 10, "Clay");
    auto form = openForm<TfrmHardRock>();
    choose(*form, "Hole01");
    form->PageControl1->setCurrentWidget(form->tsDrillholeData);
    form->btnAddRecord->click();
    // Stops the test here if the entry group did not open, because the inputs below would then
    // prove nothing.
    ASSERT_FALSE(form->grpHoleInfo->isHidden());
    // Moves to another hole between Add Record and OK. The layer must still go to the hole that
    // was current when the button was pressed, so its identity has to be kept from that moment and
    // not read again on OK.
    choose(*form, "Hole02");
    form->edtThickness->setText("7.5");
    form->edtDescr->setText("Coal");
    form->btnOK->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_TRUE(form->grpHoleInfo->isHidden());
    // Coal starts at 10, the bottom of Clay (0 + 10).
    EXPECT_EQ(
        rows(QStringLiteral("select DD_START_DEPTH, DD_THICKNESS, DD_DESCRIPTION from DRILLHOLE_DATA where "
                            "DD_DH_ID = %1 order by DD_START_DEPTH")
                 .arg(first)),
        (std::vector<QVariantList>{{0.0, 10.0, "Clay"}, {10.0, 7.5, "Coal"}}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DRILLHOLE_DATA where DD_DH_ID = %1").arg(second)),
              0);
    // After the add the form is back on the hole that received the layer, and its grid shows the
    // new row.
    EXPECT_EQ(form->QDH->field("DH_ID").asInteger(), first);
    EXPECT_EQ(shownLayers(*form), (QStringList{"Clay", "Coal"}));

    // A thickness that is no number adds nothing.
    form->btnAddRecord->click();
    form->edtThickness->setText("ten");
    form->btnOK->click();
    EXPECT_EQ(messages(), QStringList{kelb::kMsgThicknessNotNumber});
    // Empties the recorded messages so that the next comparison sees the negative thickness
    // message alone.
    dialogs.clearShown();
    form->btnAddRecord->click();
    // A negative value parses as a number, so it is refused by a check of its own with a different
    // message.
    form->edtThickness->setText("-5");
    form->btnOK->click();
    EXPECT_EQ(messages(), QStringList{kelb::kMsgThicknessNegative});
    // Still Clay and Coal: neither refused entry wrote a row.
    EXPECT_EQ(scalar("select count(*) from DRILLHOLE_DATA"), 2);
}

TEST_F(HardRockFormTest, TheFilterShowsTheHolesLayersHoldingTheTextInAnyCase) {
    const int hole = addHole("Hole01");
    const int other = addHole("Hole02");
    addLayer(hole, 0, 1, "Sandstone");
    addLayer(hole, 1, 1, "shale");
    addLayer(hole, 2, 1, "clayey SAND");
    // Matches the filter text but belongs to the other hole, so it would show up if the filter
    // replaced the restriction to the current hole.
    addLayer(other, 0, 1, "sand");
    auto form = openForm<TfrmHardRock>();
    choose(*form, "Hole01");
    form->Edit2->setText("sAnD");
    // Lets pending events run, so that the grid is read after the filter has been applied.
    QApplication::processEvents();
    EXPECT_EQ(shownLayers(*form), (QStringList{"Sandstone", "clayey SAND"}));
    // A quote in the filter is only text.
    form->Edit2->setText("'");
    QApplication::processEvents();
    // No description contains a quote, so the grid is empty. Had the text been pasted into the
    // statement, the quote would have ended the literal and caused a database error.
    EXPECT_TRUE(shownLayers(*form).isEmpty());
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    form->Edit2->clear();
    QApplication::processEvents();
    EXPECT_EQ(shownLayers(*form).size(), 3);
}

TEST_F(HardRockFormTest, ImportAndAddRecordAreRefusedWhileTheHoleIsEdited) {
    addHole("Hole01");
    auto form = openForm<TfrmHardRock>();
    bool opened = false;
    // Stands in for running the dialog, which would block a headless test. It notes the call and
    // returns 0, the value of QDialog::Rejected.
    form->execModal = [&](QDialog&) {
        opened = true;
        return 0;
    };
    // Typing puts the hole's row into edit state, which is what both buttons must detect.
    type(*form, form->DBEdit5, "10");
    form->btnImportHole->click();
    form->btnAddRecord->click();
    EXPECT_EQ(messages(), (QStringList{standard(3), standard(3)}));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(form->grpHoleInfo->isHidden());
    // Ends the edit without storing it. The same click then opens the dialog, which shows that the
    // edit alone caused the refusal.
    form->QDH->cancel();
    form->btnImportHole->click();
    EXPECT_TRUE(opened);
}

TEST_F(HardRockFormTest, AnEmptyListRefusesCalculateAddAndImport) {
    auto form = openForm<TfrmHardRock>();
    bool opened = false;
    form->execModal = [&](QDialog&) {
        opened = true;
        return 0;
    };
    form->btnCalculate->click();
    form->btnAddRecord->click();
    form->btnImportHole->click();
    // One message per click: with no hole in the list, all three actions stop before doing any
    // work.
    EXPECT_EQ(messages(), (QStringList{standard(4), standard(4), standard(4)}));
    EXPECT_FALSE(opened);
}
