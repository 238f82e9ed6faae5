// "Import Polygonal Parcel Points" driven headless from the scenario editor's button: the vertices
// replace the parcel's outline in the sheet's order, X with all its digits, and a refusal leaves the
// outline as it was.
#include "scenarios/imports/import_poly_points.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "tests/scenarios/import_fixture.h"

namespace {

using kelb::test::ImportTest;

// Both parcels start with a closed outline whose fourth vertex repeats the first. The form works
// on pp, while other must come through untouched, which shows that the import is limited to one
// parcel.
class ImportPolyPointsForm : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (HasFatalFailure())
            return;
        sc = addScenario("S1", 1, 1);
        pp = addParcel(sc, "P1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
        other = addParcel(sc, "P2", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 0, 0}});
    }
    // Sorted by PPP_ORDER, so comparing the list checks the order as well as the values; PPP_ID
    // settles equal orders.
    std::vector<QVariantList> vertices(int parcel) {
        return rows(
            QStringLiteral("select PPP_X, PPP_Y, PPP_Z, PPP_SC_ID, PPP_ACTIVE_OPT from POLY_PANEL_POINTS "
                           "where PPP_PP_ID = %1 order by PPP_ORDER, PPP_ID")
                .arg(parcel));
    }
    int sc = 0, pp = 0, other = 0;
};

TEST_F(ImportPolyPointsForm, ReplacesTheOutlineOfTheCurrentParcel) {
    if (!workbooksMade())
        return;
    auto form = openEditor();
    ASSERT_TRUE(drive<TfrmImportPolyPoints>(*form, form->btnImportPolyPoints, [&](TfrmImportPolyPoints& f) {
        EXPECT_EQ(f.windowTitle(), "Import Polygonal Parcel Points-Scenario: S1, Polygonal Parcel: P1");
        // isVisibleTo() tells whether the box itself is hidden, whatever the state of the window.
        // This form offers no appending.
        EXPECT_FALSE(f.chkAppend->isVisibleTo(&f));
        dialogs.queuePath(workbook("vertices.xlsx"));
        f.btnSelectFile->click();
        // One header row and five vertices.
        EXPECT_EQ(f.lblRows->text(), "No Rows: 6");
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{"Data Rows Read: 5\r\nData Rows Imported: 5"});
    }));
    // A closed square, 100 on each side, whose fifth vertex repeats the first. X keeps its four
    // decimals, and each row carries the scenario's ID and the active flag 1.
    const std::vector<QVariantList> expected{{1234.5678, 100.35, -350.13, sc, 1},
                                             {1334.5678, 100.35, -350.13, sc, 1},
                                             {1334.5678, 200.35, -350.13, sc, 1},
                                             {1234.5678, 200.35, -350.13, sc, 1},
                                             {1234.5678, 100.35, -350.13, sc, 1}};
    EXPECT_EQ(vertices(pp), expected);
    EXPECT_EQ(vertices(other).size(), 4u);
    EXPECT_TRUE(form->memProgressPoly->toPlainText().endsWith("Imported started\nImported ended"));
    // The editor shows the new outline; a vertex added afterwards goes at its end.
    EXPECT_EQ(column(form->cxGrid9->view(), 0).size(), 5);
    form->btnNewPolyPoint->click();
    EXPECT_EQ(vertices(pp).size(), 6u);
    // back() is the last in PPP_ORDER, so the new vertex was placed after the five imported ones;
    // its null X tells it from them.
    EXPECT_TRUE(vertices(pp).back()[0].isNull());
}

TEST_F(ImportPolyPointsForm, ARefusalKeepsTheOutline) {
    if (!workbooksMade())
        return;
    // Taken before the editor opens, so opening it must not change the data either.
    const QString before = dump();
    auto form = openEditor();
    drive<TfrmImportPolyPoints>(*form, form->btnImportPolyPoints, [&](TfrmImportPolyPoints& f) {
        dialogs.queuePath(workbook("points.xlsx"));
        f.btnSelectFile->click();
        takeShown();
        // The point IDs of the first column are no X.
        f.btnImport->click();
        EXPECT_EQ(takeShown(),
                  (QStringList{"Excel file has more than 3 columns. Extra columns will be ignored!",
                               "Polygonal Parcel Points Import: Error while importing data from "
                               "Excel file on line 1: 'P01' is not a valid floating point value"}));
    });
    EXPECT_EQ(dump(), before);
}

} // namespace
