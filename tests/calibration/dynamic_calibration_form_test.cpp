// The calibration form's dynamic run driven headless on a scenario further down the list, with
// the point chosen further down its point list: the form ends on that scenario and that point with
// the results listed.
#include "calibration/dynamic_calibration_form.h"

#include "app/dataset_list.h"
#include "calibration/calibrate.h"
#include "calibration/calibration_results.h"
#include "platform/db/query.h"
#include "tests/calibration/dynamic_calibration_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Clicks the dynamic calibration button on a form whose chosen scenario and point are both not the
// first in their lists. The run refreshes the form's data, and a refresh that fell back to the
// first rows would go unnoticed if the choice were already there. The test therefore compares
// current rows, open queries and result counts with the choice made before the click.
class DynamicCalibrationFormTest : public kelb::test::DynamicCalibrationTest {};

TEST_F(DynamicCalibrationFormTest, ARunOnALaterScenarioEndsWithItsPointAndResultsListed) {
    dynamicScenarioAtItsTanb("DYN1");
    // Each scenario helper overwrites spId, so the point's key is saved before the second call.
    const int firstPoint = spId;
    const int second = dynamicScenarioAtItsTanb("DYN2");
    const int secondPoint = spId;
    ASSERT_NE(firstPoint, secondPoint);
    addPoint(second, "D0", 100, 100, 400.0, 0); // listed first, no measurements

    TfrmCalibrate form(*context);
    auto* results = new kelb::CalibrationResults(form);
    new kelb::DynamicCalibrationCommands(form);
    form.show();
    int row = -1;
    for (int r = 0; r < form.cxGridTV1->model()->rowCount(); ++r)
        if (form.cxGridTV1->model()->index(r, 0).data().toString().trimmed() == "DYN2")
            row = r;
    // The row starts at -1, so this stops the test both when the scenario is not listed and when
    // it is first.
    ASSERT_GT(row, 0) << "the calibrated scenario is not the first of the list";
    form.cxGrid1->chooseRow(row);
    ASSERT_EQ(form.currentScenarioId(), second);
    // Row 0 is D0, so row 1 is the point that has the measurements.
    form.cxGrid6->chooseRow(1);
    ASSERT_EQ(form.QSP->field("SP_ID").asInteger(), secondPoint);

    // Answers the question raised because the scenario has two points.
    dialogs.queueYes();
    form.btnCalibrateDynamic->click();

    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith("There are multiple surface points defined in this scenario."));
    EXPECT_EQ(dialogs.texts()[1], "75 Calibration runs completed");
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from DYNAM_CALIB_RESULTS where DBR_SC_ID = %1").arg(second)),
        75);
    EXPECT_EQ(form.currentScenarioId(), second);
    ASSERT_TRUE(form.QSP->active());
    ASSERT_FALSE(form.QSP->isEmpty());
    EXPECT_EQ(form.QSP->field("SP_ID").asInteger(), secondPoint);
    for (plat::db::Query* q : {form.QRP, form.QSPD_Grid, form.QDBR, form.QDBRD, form.QSBR})
        EXPECT_TRUE(q->active()) << q->objectName().toStdString();
    ASSERT_FALSE(form.QDBR->isEmpty());
    EXPECT_EQ(form.QDBR->field("DBR_SC_ID").asInteger(), second);
    EXPECT_EQ(results->lblCountDBR->text(), "75");
    // The upper list counts the 75 sets of the run, 1 x 5 x 3 x 5; the lower one counts the 15
    // measurements of the current set.
    EXPECT_EQ(results->lblCountDBRD->text(), "15");
    EXPECT_EQ(form.QSPD_Grid->recordCount(), 15);
    EXPECT_EQ(form.cxGridTV1->currentIndex().row(), row);
    EXPECT_EQ(form.cxGrid6_QSP->currentIndex().row(), 1);
}

} // namespace
