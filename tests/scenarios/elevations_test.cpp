// Elevations and slopes driven through the editor: the parcel averages, one elevation for the
// selected points, and the slope commands of a point, of all points and of a grid's nodes.
#include "scenarios/elevations.h"

#include "scenarios/elevations_core.h"
#include "tests/scenarios/scenario_editor_fixture.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kelb::test::ScenarioEditorTest;
namespace el = kelb::elevations;

QString msg(const char* text) {
    return QString::fromLatin1(text);
}

class ElevationCommandsTest : public ScenarioEditorTest {};

TEST_F(ElevationCommandsTest, ParcelAveragesOfOneParcelAndOfAll) {
    // The records are written straight to the database, so they have to be there before the editor
    // opens and reads them.
    const int sc = addScenario("S1", 1, 1);
    const int p1 = addParcel(sc, "P1", {{0, 0, 10}, {10, 0, 20}, {10, 10, 30}, {0, 0, 10}});
    const int p2 = addParcel(sc, "P2", {{0, 0, 100}, {10, 0, 200}, {10, 10, 300}});
    const int p3 = addParcel(sc, "P3", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{"PP_ELEVATION", 5.0}});
    exec(QStringLiteral("update POLY_PANEL_POINTS set PPP_Z = null where PPP_PP_ID = %1").arg(p3));
    auto form = openEditor();
    // P1 is the current parcel when the editor opens. Its closing vertex counts once, so the
    // average is 60 / 3 = 20; the message pads the number to ten characters after one space.
    form->btnCalcAvgParcElev->click();
    EXPECT_EQ(takeShown(), QStringList{"Elevation updated to      20.00"});
    EXPECT_EQ(scalar(QStringLiteral("select PP_ELEVATION from POLY_PANELS where PP_ID = %1").arg(p1)), 20);
    EXPECT_EQ(form->dbPP_ELEVATION->text(), "20.00");
    // The command posts the parcel itself and leaves no edit open.
    EXPECT_FALSE(editing(form->QPP));
    EXPECT_TRUE(form->memProgressPoly->toPlainText().contains("Calculate Average Parcel Elevation"));

    choose(form->cxGrid8, "P3");
    // With no vertex elevation there is nothing to store, so the whole database has to stay as it
    // is here.
    const QString before = dump();
    form->btnCalcAvgParcElev->click();
    EXPECT_EQ(takeShown(),
              QStringList{"No vertex of parcel P3 has an elevation: the average parcel elevation was "
                          "not calculated."});
    EXPECT_EQ(dump(), before);

    // The question comes up inside the click, so its answer has to be queued beforehand.
    dialogs.queueYes();
    form->btnCalcAvgElevAll->click();
    EXPECT_EQ(takeShown(), QStringList{msg(el::kMsgAllParcelsQuestion)});
    // P2 is an open outline: (100 + 200 + 300) / 3 = 200. P3 is passed over and keeps its 5.
    EXPECT_EQ(scalar(QStringLiteral("select PP_ELEVATION from POLY_PANELS where PP_ID = %1").arg(p2)), 200);
    EXPECT_EQ(scalar(QStringLiteral("select PP_ELEVATION from POLY_PANELS where PP_ID = %1").arg(p3)), 5);
    // The flag has to be down again once the run over the parcels has ended.
    EXPECT_FALSE(form->UpdateAllParcelsActive);
    // The parcel a parcel check refuses keeps the refusal: the average goes through the record's checks.
    exec(QStringLiteral("update POLY_PANELS set PP_TANB = 0 where PP_ID = %1").arg(p1));
    // The update went past the editor, which would otherwise go on with the tangent it had read
    // before.
    form->ReopenDatasets();
    form->btnCalcAvgParcElev->click();
    EXPECT_EQ(takeShown(), QStringList{"The tangent of the influence angle should be positive."});
    // A refused post leaves the parcel in edit mode, so the edit is cancelled before the form goes
    // away.
    EXPECT_TRUE(editing(form->QPP));
    form->navQPP->button(kelb::DataSetNavigator::Cancel)->click();
}

TEST_F(ElevationCommandsTest, AnElevationForTheSelectedPoints) {
    const int sc = addScenario("S1", 0, 1);
    addPoint(sc, "A", 0, 0, 10.0, 1);
    addPoint(sc, "B", 0, 0, 20.0, 2);
    addPoint(sc, "C", 0, 0, 30.0, 3);
    auto form = openEditor();
    auto* view = form->cxGrid5QSP_Grid;
    // Rows 0 and 2 are A and C; B stays unselected between them to show that the selection
    // decides, not a range.
    for (int row : {0, 2})
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString before = dump();
    dialogs.queueInput(QStringLiteral("abc"));
    form->btnAssignElevScat->click();
    // Text that is no number ends the command after the prompt: the confirmation is not asked and
    // nothing is stored.
    EXPECT_EQ(takeShown(), (QStringList{msg(el::kMsgPointElevationPrompt), msg(el::kMsgInvalidValue)}));
    EXPECT_EQ(dump(), before);
    // takeShown also empties the list of dialogs, so the next check starts from nothing.
    EXPECT_EQ(dialogs.shown().size(), 0u);

    // The answers are queued in the order in which the dialogs appear, the input box first and
    // then the question.
    dialogs.queueInput(QStringLiteral("15.25"));
    dialogs.queueYes();
    form->btnAssignElevScat->click();
    EXPECT_EQ(takeShown(), (QStringList{msg(el::kMsgPointElevationPrompt), msg(el::kMsgAssignQuestion)}));
    EXPECT_EQ(
        rows(QStringLiteral("select SP_Z from SCAT_POINTS where SP_SC_ID = %1 order by SP_ORDER").arg(sc)),
        (std::vector<QVariantList>{{15.25}, {20.0}, {15.25}}));
    // (15.25 + 20 + 15.25) / 3 = 16.83. The form shows the new average without being reopened.
    EXPECT_EQ(form->dbSC_SP_ELEVATION_AVG->text(), "16.83");
}

TEST_F(ElevationCommandsTest, SlopeCommandsOfPointsAndOfAGrid) {
    const int sc = addScenario("S1", 0, 2);
    // On the grid made below, which spans 0 to 40 both ways, A lies inside a cell, B lies halfway
    // along one in both directions, and C lies far outside at x = 900.
    const int a = addPoint(sc, "A", 12.5, 17.5, 210.0, 1);
    const int b = addPoint(sc, "B", 25.0, 5.0, 210.0, 2);
    const int c = addPoint(sc, "C", 900.0, 5.0, 210.0, 3);
    auto form = openEditor();
    form->btnCalcSlopeScat->click();
    EXPECT_EQ(takeShown(), QStringList{msg(el::kMsgNoTopoGrid)});

    // The surface grid falls towards +Y by 1 in 4.
    const int grid = addGrid(sc, "GRID01", 5, 5, 0, 0, 10, 0,
                             {{"GP_XMIN", 0.0}, {"GP_YMIN", 0.0}, {"GP_XSTEP", 10.0}, {"GP_YSTEP", 10.0}});
    // The gradient of 0.25 gives atan(0.25) = 14.04 degrees, and a fall towards +Y is aspect 0.
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = 300 - 0.25 * GPD_Y where GPD_GP_ID = %1")
             .arg(grid));
    // The editor was opened before the grid existed and has to read the database again to find it.
    form->ReopenDatasets();
    form->btnCalcSlopeScat->click();
    EXPECT_EQ(takeShown(), QStringList{msg(el::kMsgSlopeDone)});
    EXPECT_EQ(field(form->QSP, "SP_CODE"), "A");
    EXPECT_EQ(form->dbSP_SLOPE_ASPECT_ANGLE->text(), "0.00");
    EXPECT_EQ(form->dbSP_SLOPE_ANGLE->text(), "14.04");
    // The log keeps the text of the cell query with its arguments, the scenario's id and the
    // point's own x and y.
    EXPECT_TRUE(form->memScat->toPlainText().contains(
        QStringLiteral(" Select * from GET_GRID_CELL_COORDS ( %1,12.5,17.5)").arg(sc)));
    EXPECT_TRUE(form->memScat->toPlainText().contains("Point: A"));

    choose(form->cxGrid4, "C");
    form->btnCalcSlopeScat->click();
    EXPECT_EQ(takeShown(),
              QStringList{"The point lies outside the surface grid: its slope parameters were not changed."});

    dialogs.queueYes();
    form->btnCalcSlopeAll->click();
    // A and B are computed and C is outside. The count of points outside follows the closing
    // message in the same dialog, after a line break.
    EXPECT_EQ(takeShown(),
              (QStringList{msg(el::kMsgSlopeAllQuestion),
                           msg(el::kMsgSlopeAllDone) + "\r\n1 of 3 points lie outside the surface "
                                                       "grid: their slope parameters were not changed."}));
    // The slope correction is switched on for C as well, although its angles could not be computed
    // and stay null.
    EXPECT_EQ(scalar(QStringLiteral(
                         "select count(*) from SCAT_POINTS where SP_SC_ID = %1 and SP_SLOPE_CORR_OPT = 1")
                         .arg(sc)),
              3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCAT_POINTS where SP_ID in (%1, %2) and "
                                    "SP_SLOPE_ASPECT_ANGLE = 0 and SP_SLOPE_ANGLE > 14")
                         .arg(a)
                         .arg(b)),
              2);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from SCAT_POINTS where SP_ID = %1 and SP_SLOPE_ANGLE is null")
                   .arg(c)),
        1);

    dialogs.queueYes();
    form->btnCalcSlopeGrid->click();
    EXPECT_EQ(takeShown(), (QStringList{msg(el::kMsgSlopeGridQuestion), msg(el::kMsgSlopeDone)}));
    // The command also ticks the box for the grid points and opens their dataset, so the new
    // slopes can be seen at once.
    EXPECT_TRUE(form->chkShowGridPoints->isChecked());
    EXPECT_TRUE(form->QGPD_Grid->active());
    EXPECT_EQ(scalar(QStringLiteral(
                         "select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1 and "
                         "GPD_SLOPE_ASPECT_ANGLE = 0 and GPD_SLOPE_ANGLE > 14.03 and GPD_SLOPE_ANGLE < 14.05")
                         .arg(grid)),
              25);
    // The nodes are logged by column and row counted from 1, so this is the last corner of the 5 x
    // 5 grid.
    EXPECT_TRUE(form->memGridProgress->toPlainText().contains("Grid Point: column 5, row 5"));
}

} // namespace
