// "Import Dynamic Measurements" driven headless from the scenario editor's button: dates shown and
// stored month first, an empty date cell as day zero, the refusals leaving the point's
// measurements as they were.
#include "scenarios/imports/import_dynamic_meas.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <gtest/gtest.h>

#include "tests/scenarios/import_fixture.h"

namespace {

using kelb::test::ImportTest;

class ImportDynamicMeasForm : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (HasFatalFailure())
            return;
        sc = addScenario("S1", 0, 1);
        sp = addPoint(sc, "SP1", 0, 0, 1.0, 1, {{"SP_DYNAMIC_OPT", 1}});
        other = addPoint(sc, "SP2", 0, 0, 1.0, 2, {{"SP_DYNAMIC_OPT", 1}});
        for (int point : {sp, other})
            insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
                   {{"SPD_SP_ID", point}, {"SPD_SC_ID", sc}, {"SPD_SU", -9.0}});
    }
    std::vector<QVariantList> measurements(int point) {
        return rows(
            QStringLiteral("select SPD_DATE, SPD_DIST_TO_FACE, SPD_SU, SPD_VX, SPD_EG, SPD_SC_ID, "
                           "SPD_ACTIVE_OPT from SCAT_POINTS_DYNAMIC where SPD_SP_ID = %1 order by SPD_ID")
                .arg(point));
    }
    int sc = 0, sp = 0, other = 0;
};

TEST_F(ImportDynamicMeasForm, ReplacesTheMeasurementsOfTheCurrentPoint) {
    if (!workbooksMade())
        return;
    auto form = openEditor();
    ASSERT_TRUE(drive<TfrmImportDynamicMeas>(*form, form->btnImportDynamic, [&](TfrmImportDynamicMeas& f) {
        EXPECT_EQ(f.windowTitle(), "Import Dynamic Measurements-Prediction Point: SP1");
        EXPECT_FALSE(f.chkAppend->isVisibleTo(&f));
        EXPECT_FALSE(f.chkAppend->isEnabled());
        EXPECT_TRUE(f.chkSU->isChecked());
        dialogs.queuePath(workbook("measurements.xlsx"));
        f.btnSelectFile->click();
        // The empty date cell is day zero and does not end the rows.
        EXPECT_EQ(f.lblRows->text(), "No Rows: 4");
        const QAbstractItemModel* m = f.StringGrid1->model();
        EXPECT_EQ(m->index(0, 0).data().toString(), "Date");
        EXPECT_EQ(m->index(1, 0).data().toString(), "03/15/2023");
        EXPECT_EQ(m->index(2, 0).data().toString(), "12/30/1899");
        EXPECT_EQ(m->index(1, 1).data().toString(), "-120.25");
        f.chkEG->setChecked(true);
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(),
                  (QStringList{"Excel file has more than 4 columns. Extra columns will be ignored!",
                               "Data Rows Read: 3\r\nData Rows Imported: 3"}));
    }));
    const auto day = [](int y, int m, int d) { return QVariant(QDateTime(QDate(y, m, d), QTime(0, 0))); };
    EXPECT_EQ(measurements(sp),
              (std::vector<QVariantList>{{day(2023, 3, 15), -120.25, -0.01, 0.0, 0.4, sc, 1},
                                         {day(1899, 12, 30), -60.0, -0.25, 0.0, 1.4, sc, 1},
                                         {day(2023, 4, 1), 15.5, -0.75, 0.0, 2.4, sc, 1}}));
    // The other point keeps its own.
    EXPECT_EQ(measurements(other).size(), 1u);
}

TEST_F(ImportDynamicMeasForm, RefusalsKeepTheMeasurements) {
    if (!workbooksMade())
        return;
    const QString before = dump();
    auto form = openEditor();
    drive<TfrmImportDynamicMeas>(*form, form->btnImportDynamic, [&](TfrmImportDynamicMeas& f) {
        dialogs.queuePath(workbook("measurements.xlsx"));
        f.btnSelectFile->click();
        f.chkSU->setChecked(false);
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{"At least one import parameter needs to specified"});
        f.chkSU->setChecked(true);
        f.cxSpinEdit2->setValue(2);
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(),
                  QStringList{"Dynamic Measurements Import: Error while importing data from Excel "
                              "file on line 2: 'soon' is not a valid date"});
    });
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(measurements(sp).size(), 1u);
    EXPECT_EQ(measurements(sp)[0][2], -9.0);
}

} // namespace
