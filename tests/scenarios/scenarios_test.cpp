// The scenario editor driven headless through its real form: layout by options, unit captions,
// searches, grid mode, posts and their checks, the commands with their refusals, closing, and a
// scenario built through the editor alone and calculated by the calculation form.
#include "scenarios/scenarios.h"

#include "app/field_bindings.h"
#include "app/kelb_utils.h"
#include "app/placeholder_form.h"
#include "calc/calculate.h"
#include "scenarios/scenarios_core.h"
#include "scenarios/scenarios_forms.h"
#include "tests/scenarios/scenario_editor_fixture.h"
#include "tests/support/peer_process.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

namespace {

using kelb::test::ScenarioEditorTest;
namespace ed = kelb::scenario_editor;

// Expected texts are looked up by code and subject in the application's own message source, so the
// tests fail on a wrong code or a wrong subject but not on a reworded message.
QString msg(int code, const QString& subject = {}) {
    return kelb::StandardMessageText(code, subject).value();
}

// Tells whether the page's tab is offered in the tab bar, which is not the same as being the
// current page. A widget that is not a page of pages gives index -1, and Qt reports such a tab as
// not visible, so it counts as hidden.
bool tabShown(QTabWidget* pages, QWidget* page) {
    return pages->isTabVisible(pages->indexOf(page));
}

// Adds three helpers to the shared editor fixture. The tests combine them with its record builders
// (addRect, addPoint and so on), its form opener and its recorded dialogs: answers are queued
// before a click, and takeShown() hands over the texts shown since it was last called.
class ScenarioEditorFormTest : public ScenarioEditorTest {
protected:
    /// Clicks \p button, answers its question Yes, and gives the last text shown (the outcome).
    QString clickYes(QAbstractButton* button) {
        // The answer has to be queued before the click, because click() runs the command's handler
        // to its end and the question is asked inside it. The recorded texts then hold the
        // question first and the outcome last. A command that shows nothing at all must not be
        // tested with this helper, since last() needs a non-empty list.
        dialogs.queueYes();
        button->click();
        return takeShown().last();
    }

    /// Selects exactly the first and the third point in the summary of points.
    static void selectFirstAndThirdPoint(TfrmScenarios& form) {
        // Works on the selection model directly, so no mouse position or visible page matters. The
        // list must hold at least three rows. Leaving the second row out makes a gap, so a command
        // that takes a range or just the current row gives a different result from one that
        // honours the selection.
        QItemSelectionModel* selection = form.cxGrid5QSP_Grid->selectionModel();
        QAbstractItemModel* model = form.cxGrid5QSP_Grid->model();
        // ClearAndSelect drops whatever an earlier step left selected, and Rows extends the
        // selection across the columns.
        selection->select(model->index(0, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Plain Select adds this row to the first one; ClearAndSelect here would leave the third
        // row alone.
        selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    /// A scenario with one of each record its options use.
    int fullScenario(const QString& code, int minePlan, int predPoints) {
        // Rectangles, a parcel, points and a grid are all added whatever minePlan and predPoints
        // say. A test can therefore switch an option and find records on the page that appears, or
        // check that a hidden page's list is still filled.
        const int sc = addScenario(code, minePlan, predPoints);
        addRect(sc, "R1", 0, 100, 0, 100);
        addRect(sc, "R2", 200, 300, 0, 100);
        // The ring is closed by repeating its first corner, so this triangle has four stored
        // vertices, numbered 1 to 4.
        addParcel(sc, "P1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
        addPoint(sc, "A", 1, 2, 3.0, 1);
        addPoint(sc, "B", 1, 2, 3.0, 2);
        addPoint(sc, "C", 1, 2, 3.0, 3);
        // Two by two nodes, so this grid brings four rows of node details.
        addGrid(sc, "G1", 2, 2, 0, 0, 10, 5);
        return sc;
    }
};

// Walks through all six combinations of the two scenario options in one open editor, so each
// layout also has to undo what the previous scenario left behind.
TEST_F(ScenarioEditorFormTest, PagesAndListsFollowTheScenariosOptions) {
    // The first option picks the rectangular (0) or the polygonal (1) page, never both. The second
    // shows the grid page (0), the scattered page (1) or both (2). With both, the grid serves as
    // surface topography and its tab takes another caption; a null caption marks the cases where
    // the grid page is hidden and there is none to check.
    struct Case {
        int minePlan, predPoints;
        bool rect, poly, grid, scat;
        const char* gridCaption;
    } cases[] = {
        {0, 0, true, false, true, false, "Gridded Points"},
        {0, 1, true, false, false, true, nullptr},
        {0, 2, true, false, true, true, "Surface Topo (Terrain Calculations)"},
        {1, 0, false, true, true, false, "Gridded Points"},
        {1, 1, false, true, false, true, nullptr},
        {1, 2, false, true, true, true, "Surface Topo (Terrain Calculations)"},
    };
    // The code spells out the options, for example S12 for a polygonal plan with both kinds of
    // points, so the scenario can be found again by its case.
    for (const Case& c : cases)
        fullScenario(QStringLiteral("S%1%2").arg(c.minePlan).arg(c.predPoints), c.minePlan, c.predPoints);
    auto form = openEditor();
    EXPECT_EQ(form->windowTitle(), "Scenarios for Project: P1");
    EXPECT_EQ(column(form->cxGridTV1), (QStringList{"S00", "S01", "S02", "S10", "S11", "S12"}));
    EXPECT_EQ(form->lblCountSC1->text(), "6");
    for (const Case& c : cases) {
        const QString code = QStringLiteral("S%1%2").arg(c.minePlan).arg(c.predPoints);
        SCOPED_TRACE(code.toStdString());
        choose(form->cxGrid1, code);
        EXPECT_EQ(field(form->QSC, "SC_CODE"), code);
        EXPECT_EQ(tabShown(form->PageControl2, form->tabRect), c.rect);
        EXPECT_EQ(tabShown(form->PageControl2, form->tabPoly), c.poly);
        EXPECT_EQ(tabShown(form->PageControl4, form->tabGrid), c.grid);
        EXPECT_EQ(tabShown(form->PageControl4, form->tabScat), c.scat);
        if (c.gridCaption) {
            EXPECT_EQ(form->PageControl4->tabText(form->PageControl4->indexOf(form->tabGrid)), c.gridCaption);
        }
        // isHidden() reads the widget's own flag. isVisible() would also be false for a widget
        // that merely lies on a page behind another one, and so could not tell a layout rule from
        // an unopened tab.
        EXPECT_EQ(form->btnCalcSlopeScat->isHidden(), c.predPoints == 1);
        EXPECT_EQ(form->chkPlotSurfGrid->isEnabled(), c.predPoints == 2);
        // Hidden by a polygonal plan, and by a rectangular panel without dynamic analysis.
        EXPECT_TRUE(form->chkDBPlotAdvSteps->isHidden());
        // Every list holds the rows of the current scenario only.
        EXPECT_EQ(column(form->cxGrid2_QRP_Grid), (QStringList{"R1", "R2"}));
        // The six scenarios hold rows with identical codes, so a list that ignored the current
        // scenario would show P1 six times instead of once.
        EXPECT_EQ(column(form->cxGrid8_QPP_Grid), (QStringList{"P1"}));
        EXPECT_EQ(column(form->cxGrid9_QPPD, 0), (QStringList{"1", "2", "3", "4"}));
        EXPECT_EQ(column(form->cxGrid4QSP_Grid), (QStringList{"A", "B", "C"}));
        EXPECT_EQ(column(form->cxGrid13_QGP_Grid), (QStringList{"G1"}));
        // After a change of scenario the detail datasets stand on their first row, not on a row
        // remembered from the scenario before.
        EXPECT_EQ(field(form->QRP, "RP_CODE"), "R1");
        EXPECT_EQ(field(form->QSP, "SP_CODE"), "A");
    }
}

// Checks both halves of an option change: the pages react to the click while the record is still
// in edit, and the values reach the table with the post.
TEST_F(ScenarioEditorFormTest, OptionControlsChangeTheLayoutAtOnceAndThePostStoresThem) {
    const int sc = fullScenario("S1", 1, 2);
    auto form = openEditor();
    EXPECT_FALSE(tabShown(form->PageControl2, form->tabRect));
    // Clicking the button writes into the dataset and so puts the scenario in edit without a
    // separate edit command.
    form->bgMinePlan->button(0)->click();
    EXPECT_TRUE(editing(form->QSC));
    EXPECT_TRUE(tabShown(form->PageControl2, form->tabRect));
    EXPECT_FALSE(tabShown(form->PageControl2, form->tabPoly));
    form->bgPredPoints->button(0)->click();
    EXPECT_EQ(form->PageControl4->tabText(form->PageControl4->indexOf(form->tabGrid)), "Gridded Points");
    EXPECT_FALSE(tabShown(form->PageControl4, form->tabScat));
    form->btnNavPost->click();
    EXPECT_FALSE(editing(form->QSC));
    // Both options are read as one number. The scenario started with 1 and 2, which gives 1 * 10 +
    // 2 = 12; 0 is reached only if both new values were stored.
    EXPECT_EQ(scalar(QStringLiteral(
                         "select SC_MINE_PLAN_OPT * 10 + SC_PRED_POINTS_OPT from SCENARIOS where SC_ID = %1")
                         .arg(sc)),
              0);
    EXPECT_TRUE(takeShown().isEmpty());
}

// Opens the editor once for feet and once for metres and checks that length captions carry the
// unit exactly once.
TEST_F(ScenarioEditorFormTest, UnitCaptionsFollowTheProjectsUnits) {
    // Captions without their unit. A caption added to the form with a length in it belongs here
    // too, or nothing checks that it gets its suffix.
    const QStringList lengths{"Average Surface Elevation",
                              "Parcel Boundaries and Edge Effect Offset",
                              "Avg Effect Offset",
                              "Average Parcel Elevation",
                              "Extraction Thickness",
                              "Avg Panel Depth for Edge Effect",
                              "Avg Edge Effect",
                              "West Boundary",
                              "East Boundary",
                              "South Boundary",
                              "North Boundary",
                              "West Bound Edge Offset",
                              "East Bound Edge Offset",
                              "South Bound Edge Offset",
                              "North Bound Edge Offset",
                              "Step Increment",
                              "Starting Face Coordinate",
                              "X-Coordinate",
                              "Y-Coordinate",
                              "Z-Coordinate",
                              "Z-Coordinate-Seam",
                              "Subsidence",
                              "Horiz. Displ. X",
                              "Horiz. Displ. Y",
                              "X-Coordinate Minimum",
                              "X-Coordinate Maximum",
                              "Y-Coordinate Minimum",
                              "Y-Coordinate Maximum",
                              "X-Coordinate Step Size",
                              "Y-Coordinate Step Size",
                              "Average Elevation",
                              "Panel Width",
                              "Panel Depth"};
    // The unit is written to the project before the editor opens, and each pass opens a fresh
    // editor, so the second pass starts from untouched captions.
    for (int units : {0, 1}) {
        SCOPED_TRACE(units);
        exec(QStringLiteral("update PROJECTS set PR_UNITS = %1 where PR_ID = %2").arg(units).arg(projectId));
        auto form = openEditor();
        const QString length = units == 0 ? " (ft)" : " (m)";
        QStringList captions;
        for (QLabel* l : form->findChildren<QLabel*>())
            captions << l->text();
        // Titles of group boxes go into the same list as labels, so the check does not depend on
        // which kind of widget carries a caption.
        for (QGroupBox* g : form->findChildren<QGroupBox*>())
            captions << g->title();
        // contains() compares whole strings, so a missing unit fails, and so does a caption whose
        // unit was appended twice.
        for (const QString& base : lengths)
            EXPECT_TRUE(captions.contains(base + length)) << base.toStdString();
        // The mining rate is a length per day and takes its unit in another form, which is why it
        // is checked apart from the list.
        EXPECT_EQ(form->lblMiningRate->text(), units == 0 ? "Mining Rate (ft/d)" : "Mining Rate (m/d)");
        EXPECT_EQ(form->lblWestBoundary->text(), "West Boundary" + length);
        // The dynamic measurement grid's headers carry it too.
        const std::pair<const char*, const char*> headers[] = {{"SPD_DIST_TO_FACE", "Distance To Face"},
                                                               {"SPD_SU", "Subsidence"},
                                                               {"SPD_VX", "VX"},
                                                               {"SPD_VY", "VY"}};
        // The column is looked up by field name, so the check survives a change in the order of
        // the columns.
        for (const auto& [field, base] : headers)
            EXPECT_EQ(form->cxGrid6_QSPD_Grid->model()
                          ->headerData(form->cxGrid6->columnOf(field), Qt::Horizontal)
                          .toString(),
                      QString::fromLatin1(base) + length);
        // Only once, however often the editor shows.
        form->ApplyUnitCaptions();
        // A second call must start from the bare caption. Appending to the current text would give
        // "West Boundary (ft) (ft)".
        EXPECT_EQ(form->lblWestBoundary->text(), "West Boundary" + length);
    }
}

// The editor must still open when the current project cannot be found, and must report that once.
TEST_F(ScenarioEditorFormTest, AMissingProjectIsARangeErrorNotACrash) {
    // The id is set before the form is made, since the editor looks up its project while it opens.
    g().CurrentProjectID = 999999;
    auto form = openEditor();
    // -1 stands for units that could not be read; it differs from both valid values, 0 for feet
    // and 1 for metres.
    EXPECT_EQ(form->ProjectUnits, -1);
    EXPECT_EQ(takeShown(), (QStringList{"Error: Range check error"}));
    // The form stays usable enough to refuse: a new scenario needs a project to belong to, so the
    // command names what is missing.
    form->btnNew->click();
    EXPECT_EQ(takeShown(), (QStringList{msg(4, "Project")}));
}

// Checks how the edge effect, dynamic and subsidence factor options of a rectangular parcel show,
// hide and disable its fields, first for two stored parcels and then while one of them is being
// edited.
TEST_F(ScenarioEditorFormTest, RectangularLayoutFollowsTheParcelsOptions) {
    const int sc = addScenario("S1", 0, 1);
    // The first parcel has its options off and is the current one when the editor opens, so the
    // simple layout is checked first.
    addRect(sc, "R1", 0, 100, 0, 100,
            {{"RP_EDGE_EFFECT_OPT", 0}, {"RP_DYNAMIC_OPT", 0}, {"RP_SUBS_FACTOR_OPT", 0}});
    // The second parcel switches everything on. Edge effect option 3 means one average for all
    // four sides, here 25.
    const int rp = addRect(sc, "R2", 0, 300, 0, 300,
                           {{"RP_EDGE_EFFECT_OPT", 3},
                            {"RP_EDGE_EFFECT_AVERAGE", 25.0},
                            {"RP_DYNAMIC_OPT", 1},
                            {"RP_DYNAMIC_RATE", 5.0},
                            {"RP_DYNAMIC_TIME_FACTOR", 1.0},
                            {"RP_DYNAMIC_FACE_START_LOC", 0.0},
                            {"RP_SUBS_FACTOR_OPT", 1}});
    auto form = openEditor();
    EXPECT_TRUE(form->grpDynamicParameters->isHidden());
    EXPECT_TRUE(form->DBRGAdvDirection->isHidden());
    EXPECT_TRUE(form->lblWestEdge->isHidden());
    EXPECT_TRUE(form->DBEdit33->isHidden());
    EXPECT_FALSE(form->dbRP_SUBS_FACTOR->isHidden());
    EXPECT_TRUE(form->dbRP_SUBS_FACTOR_AUTO_CALC->isHidden());

    // Only the current parcel changes here, not the scenario, so the layout has to follow the
    // parcel's own row.
    choose(form->cxGrid2, "R2");
    EXPECT_FALSE(form->grpDynamicParameters->isHidden());
    EXPECT_FALSE(form->grpDynamicOptions->isHidden());
    EXPECT_TRUE(form->dbRP_SUBS_FACTOR->isHidden());
    EXPECT_FALSE(form->dbRP_SUBS_FACTOR_AUTO_CALC->isHidden());
    EXPECT_FALSE(form->dbRP_SUBS_FACTOR_PANEL_OPT->isHidden());
    // Average on all sides: the four offsets show the average, disabled, and are stored with it.
    for (QLineEdit* e : {form->dbRP_WEST_BOUNDARY_EDGE, form->dbRP_EAST_BOUNDARY_EDGE,
                         form->dbRP_SOUTH_BOUNDARY_EDGE, form->dbRP_NORTH_BOUNDARY_EDGE}) {
        // The offsets are shown for information but disabled, because in this mode their value
        // comes from the average.
        EXPECT_FALSE(e->isHidden());
        EXPECT_FALSE(e->isEnabled());
        // A stored 25 is displayed with two decimals.
        EXPECT_EQ(e->text(), "25.00");
    }
    EXPECT_FALSE(form->lblAvgEdgeEffect->isHidden());
    EXPECT_TRUE(form->dbRP_WEST_BOUNDARY_EDGE_AUTO->isHidden());
    EXPECT_TRUE(form->DBRGWestRib->isHidden());
    // While the average is being typed, the text goes to the four offsets as it stands, so the
    // next line expects "30" and not "30.00".
    type(form->DBEdit33, "30");
    EXPECT_EQ(form->dbRP_NORTH_BOUNDARY_EDGE->text(), "30");
    form->navQRP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_EQ(takeShown(), QStringList());
    // One sum covers four columns: 4 * 30 = 120. A side that was shown with the average but not
    // stored with it would make the sum differ.
    EXPECT_EQ(scalar(QStringLiteral(
                         "select RP_WEST_BOUNDARY_EDGE + RP_EAST_BOUNDARY_EDGE + RP_SOUTH_BOUNDARY_EDGE + "
                         "RP_NORTH_BOUNDARY_EDGE from RECT_PANELS where RP_ID = %1")
                         .arg(rp)),
              120);

    // Auto calculation shows the rib conditions and the automatic offsets instead.
    form->bgRectEdgeEffect->button(1)->click();
    EXPECT_FALSE(form->DBRGWestRib->isHidden());
    EXPECT_FALSE(form->DBRGEdgeEstimate->isHidden());
    EXPECT_TRUE(form->dbRP_WEST_BOUNDARY_EDGE->isHidden());
    EXPECT_FALSE(form->dbRP_WEST_BOUNDARY_EDGE_AUTO->isHidden());
    // Option 2 takes one offset for each side, so the same edits that were disabled under the
    // average become editable and the average itself disappears.
    form->bgRectEdgeEffect->button(2)->click();
    EXPECT_FALSE(form->dbRP_WEST_BOUNDARY_EDGE->isHidden());
    EXPECT_TRUE(form->dbRP_WEST_BOUNDARY_EDGE->isEnabled());
    EXPECT_TRUE(form->DBEdit33->isHidden());
    // The parcel was stored with dynamic analysis on, so this click switches it off, and the
    // parameters go at once, before any post.
    form->dbRP_DYNAMIC_OPT->click();
    EXPECT_TRUE(form->grpDynamicParameters->isHidden());
    // Cancel brings back the stored option, and the layout has to return with it although no
    // button was clicked for that.
    form->navQRP->button(kelb::DataSetNavigator::Cancel)->click();
    EXPECT_FALSE(editing(form->QRP));
    EXPECT_FALSE(form->grpDynamicParameters->isHidden());
}

// Uses two points and two grids that differ in their options alone, so each change in the layout
// can be traced to the record that became current.
TEST_F(ScenarioEditorFormTest, PointAndGridLayoutFollowTheirOptions) {
    const int sc = addScenario("S1", 0, 2);
    // Point A has its three options on and B has the same three off. A is current when the editor
    // opens.
    addPoint(sc, "A", 0, 0, 1.0, 1,
             {{"SP_DYNAMIC_OPT", 1}, {"SP_SLOPE_CORR_OPT", 1}, {"SP_ANGLE_DRAW_OPT", 1}});
    addPoint(sc, "B", 0, 0, 1.0, 2,
             {{"SP_DYNAMIC_OPT", 0}, {"SP_SLOPE_CORR_OPT", 0}, {"SP_ANGLE_DRAW_OPT", 0}});
    addGrid(sc, "G1", 2, 2, 0, 0, 10, 5, {{"GP_SLOPE_CORR_OPT", 1}});
    addGrid(sc, "G2", 2, 2, 0, 0, 10, 5, {{"GP_SLOPE_CORR_OPT", 0}});
    auto form = openEditor();
    EXPECT_TRUE(tabShown(form->PageControl10, form->tsManageDynamic));
    EXPECT_FALSE(form->grpSlopeAngles->isHidden());
    EXPECT_FALSE(form->dbSP_Z_COAL->isHidden());
    EXPECT_FALSE(form->btnCalcSlopeGrid->isHidden());
    choose(form->cxGrid4, "B");
    EXPECT_FALSE(tabShown(form->PageControl10, form->tsManageDynamic));
    EXPECT_FALSE(tabShown(form->PageControl10, form->tsChartDynamic));
    EXPECT_TRUE(form->grpSlopeAngles->isHidden());
    EXPECT_TRUE(form->lblZCoal->isHidden());
    // Ticking the option on B shows the measurement page before anything is stored.
    form->dbSP_DYNAMIC_OPT->click();
    EXPECT_TRUE(tabShown(form->PageControl10, form->tsManageDynamic));
    // The edit is dropped here so that no unposted record is left when another grid is chosen.
    form->navQSP->button(kelb::DataSetNavigator::Cancel)->click();
    choose(form->cxGrid13, "G2");
    EXPECT_TRUE(form->btnCalcSlopeGrid->isHidden());
}

// Bringing the page to the front belongs to adding a grid. It must not happen again at later
// reloads, or the user would be thrown off the page he works on.
TEST_F(ScenarioEditorFormTest, AnAddedGridBringsTheGridPageToTheFrontOnce) {
    addScenario("S1", 0, 2);
    auto form = openEditor();
    // The scattered page is put in front first; otherwise the grid page might already be there and
    // the check would prove nothing.
    form->PageControl4->setCurrentWidget(form->tabScat);
    form->btnAddGridPoints->click();
    EXPECT_EQ(column(form->cxGrid13_QGP_Grid), (QStringList{"GRID01"}));
    EXPECT_EQ(field(form->QGP, "GP_CODE"), "GRID01");
    EXPECT_EQ(form->PageControl4->currentWidget(), form->tabGrid);
    // The user goes back and adds a point. If the request to show the grid page were still
    // pending, this second command would carry it out.
    form->PageControl4->setCurrentWidget(form->tabScat);
    form->btnAddScatPoint->click();
    EXPECT_EQ(form->PageControl4->currentWidget(), form->tabScat);
}

// Covers search texts with characters that mean something in SQL, the commands that are disabled
// while a list is narrowed, and their return when the search is cleared.
TEST_F(ScenarioEditorFormTest, SearchesBindTheirTextAndDisableAdding) {
    // The codes are chosen for the search: one holds an apostrophe, one holds both wildcards of
    // LIKE, and XY holds neither.
    addScenario("ab'c", 0, 1);
    const int sc = addScenario("XY", 0, 1);
    addScenario("50%_off", 0, 1);
    addPoint(sc, "P1", 0, 0, 1.0, 1);
    addPoint(sc, "Q1", 0, 0, 1.0, 2);
    auto form = openEditor();
    // A lone apostrophe would end a string literal if the text were pasted into the statement; as
    // a bound value it is an ordinary character that matches one code.
    QTest::keyClicks(form->Edit1, "'");
    EXPECT_EQ(column(form->cxGridTV1), (QStringList{"ab'c"}));
    // Adding is disabled during a search, since a new record's code need not match the search and
    // the record would then be missing from the list.
    EXPECT_FALSE(form->btnNew->isEnabled());
    form->Edit1->clear();
    // Taken as wildcards, "%_" would match each code of at least one character, so all three.
    // Taken literally it is found in one.
    QTest::keyClicks(form->Edit1, "%_");
    EXPECT_EQ(column(form->cxGridTV1), (QStringList{"50%_off"}));
    // The whole text is one search value, quote and comment sign included. No code contains it, so
    // the list is empty and its count is 0.
    form->Edit1->setText("zz' or 1=1 --");
    EXPECT_TRUE(column(form->cxGridTV1).isEmpty());
    EXPECT_EQ(form->lblCountSC1->text(), "0");
    // An empty list leaves no current scenario, so a command that needs one is refused with the
    // usual message.
    form->btnNewRectPanel->click();
    EXPECT_EQ(takeShown(), (QStringList{msg(4, "Scenario")}));
    form->Edit1->clear();
    EXPECT_EQ(column(form->cxGridTV1).size(), 3);
    EXPECT_TRUE(form->btnNew->isEnabled());

    choose(form->cxGrid1, "XY");
    // A lower-case q finds Q1: the search ignores case.
    QTest::keyClicks(form->edtScat, "q");
    EXPECT_EQ(column(form->cxGrid4QSP_Grid), (QStringList{"Q1"}));
    EXPECT_FALSE(form->btnAddScatPoint->isEnabled());
    form->edtScat->clear();
    EXPECT_EQ(column(form->cxGrid4QSP_Grid), (QStringList{"P1", "Q1"}));
    EXPECT_TRUE(form->btnAddScatPoint->isEnabled());
    EXPECT_TRUE(takeShown().isEmpty());
}

// Runs the same comparison twice, first with stale count columns in the scenario and then with
// recounted ones, and reads each label against the rows of the list above it.
TEST_F(ScenarioEditorFormTest, EveryCountLabelShowsTheRowsItsListShows) {
    // Rows written by another program (an older exchange file, a script) leave the scenario's count
    // columns as they were; the editor's own commands keep them current. Either way a count under a
    // list tells how many rows that list holds, the project-wide summaries included.
    const int a = fullScenario("A", 0, 1);
    // Scenario A now has four points, while B gets one. The two scenarios also differ in
    // rectangles, parcels and nodes, so a label left over from the other scenario shows up.
    addPoint(a, "D", 1, 2, 3.0, 4);
    const int b = addScenario("B", 1, 1);
    addRect(b, "R9", 0, 100, 0, 100);
    addParcel(b, "P8", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    addParcel(b, "P9", {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}});
    addPoint(b, "E", 1, 2, 3.0, 1);
    addGrid(b, "G8", 2, 3, 0, 0, 10, 5);
    addGrid(b, "G9", 3, 3, 0, 0, 10, 5);
    // The stale pass must come first, because recounting is committed and cannot be taken back for
    // a later pass.
    for (const bool recounted : {false, true}) {
        SCOPED_TRACE(recounted ? "count columns current" : "count columns left by another program");
        if (recounted)
            for (const int sc : {a, b}) {
                // Recounting writes through the caller's transaction and needs its commit. Each
                // scenario gets a transaction of its own, finished before the editor opens and
                // reads the counts.
                plat::db::Transaction t(&db());
                ed::updateScenarioCounts(t, sc);
                t.commit();
            }
        auto form = openEditor();
        for (QCheckBox* show : {form->chkShowRP, form->chkShowPP, form->chkShowSP, form->chkShowGP})
            show->click();
        form->chkShowGridPoints->click();
        // Each label is paired with its list. A new list with a count needs a line here, or its
        // label goes unchecked.
        const std::vector<std::pair<QLabel*, QTableView*>> counts{
            {form->lblCountSC1, form->cxGridTV1},          {form->lblCountSC2, form->cxGrid7_QDD_Grid},
            {form->lblCountRP, form->cxGrid2_QRP_Grid},    {form->lblCountRP2, form->cxGrid3_QRP_grid},
            {form->lblCountPP, form->cxGrid8_QPP_Grid},    {form->lblCountPP2, form->cxGrid12_QPP_Grid},
            {form->lblCountGP, form->cxGrid13_QGP_Grid},   {form->lblCountGPs, form->cxGrid15_QGP_Grid},
            {form->lblCountSP, form->cxGrid4QSP_Grid},     {form->lblCountSPs, form->cxGrid5QSP_Grid},
            {form->lblCountGPD, form->cxGrid14_QGPD_Grid}, {form->lblCountRPSum, form->cxGrid10_RP_Sum},
            {form->lblCountPPSum, form->cxGrid16_PP_Sum},  {form->lblCountSPSum, form->cxGrid11_QSP_sum},
            {form->lblCountGPSum, form->cxGrid17_GP_Sum},
        };
        const auto expectCounts = [&](const QString& where) {
            for (const auto& [label, view] : counts) {
                QAbstractItemModel* rows = view->model();
                // A model may have loaded just part of its rows, and rowCount() tells only what is
                // loaded. The rest is fetched first so that the number compared is the full one.
                while (rows->canFetchMore({}))
                    rows->fetchMore({});
                // The failure text names scenario, label and list, since one assertion serves all
                // pairs.
                EXPECT_EQ(label->text(), QString::number(rows->rowCount()))
                    << where.toStdString() << ": " << label->objectName().toStdString() << " under "
                    << view->objectName().toStdString();
            }
        };
        // Another scenario's grid unticks the node list: it is ticked again to show its nodes.
        const auto show = [&](const char* scenario) {
            // Choosing comes before looking at the check box, because it is the change of scenario
            // that may untick it.
            choose(form->cxGrid1, scenario);
            if (!form->chkShowGridPoints->isChecked())
                form->chkShowGridPoints->click();
        };
        for (const char* scenario : {"A", "B"}) {
            show(scenario);
            expectCounts(QString::fromLatin1(scenario));
        }
        // The search leaves fewer points in the list than the scenario has. A label fed from the
        // scenario's count column would go on saying 4.
        show("A");
        QTest::keyClicks(form->edtScat, "d");
        expectCounts(QStringLiteral("A, points searched for \"d\""));
    }
}

// Pins the limit between a list loaded whole and one loaded bit by bit, using one scenario on each
// side of it.
TEST_F(ScenarioEditorFormTest, LargePointListsStayInGridModeWithBlankCounts) {
    struct Case {
        // 10000 rows are still loaded whole; one more switches the list to grid mode.
        int points;
        bool gridMode;
    } cases[] = {{10000, false}, {10001, true}};
    for (const Case& c : cases) {
        const int sc = addScenario(QStringLiteral("S%1").arg(c.points), 0, 1);
        // The rows are made by a loop inside the database, with i running from 0 to points - 1.
        // Sending some twenty thousand single inserts from the test would be far slower.
        exec(QStringLiteral(
                 "execute block as declare i integer = 0; begin while (i < %1) do begin "
                 "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ORDER, SP_ACTIVE_OPT) values (%2, 'P' || "
                 ":i, :i, 1); i = i + 1; end end")
                 .arg(c.points)
                 .arg(sc));
        // The count column is written by hand to agree with the rows, since they were not added by
        // the editor's commands.
        exec(QStringLiteral("update SCENARIOS set SC_SP_COUNT = %1 where SC_ID = %2").arg(c.points).arg(sc));
    }
    auto form = openEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        choose(form->cxGrid1, QStringLiteral("S%1").arg(c.points));
        EXPECT_EQ(form->cxGrid4->gridMode(), c.gridMode);
        // In grid mode the rows have not all been fetched, so the label stays blank rather than
        // show a number that is too small.
        EXPECT_EQ(form->lblCountSP->text(), c.gridMode ? QString() : QString::number(c.points));
        EXPECT_EQ(form->lblCountSPs->text(), form->lblCountSP->text());
        // The mode has to match what the dataset really did: not fully fetched in grid mode, fully
        // fetched below the limit.
        EXPECT_EQ(form->QSP_grid->fetchedAll(), !c.gridMode);
    }
}

// Node lists have the same limit as point lists, but here the count label keeps its number even
// when the rows come in portions.
TEST_F(ScenarioEditorFormTest, TheNodeListFetchesLazilyAboveTenThousandNodes) {
    const int sc = addScenario("S1", 0, 0);
    // 101 * 100 = 10100 nodes, just above the limit; the second grid has 10 * 10 = 100.
    addGrid(sc, "G1", 101, 100, 0, 0, 1, 5);
    addGrid(sc, "G2", 10, 10, 0, 0, 1, 5);
    auto form = openEditor();
    // Nodes are not read until the user asks for them, so opening a scenario with a large grid
    // stays cheap.
    EXPECT_FALSE(form->QGPD_Grid->active());
    form->chkShowGridPoints->click();
    EXPECT_TRUE(form->QGPD_Grid->active());
    EXPECT_EQ(form->lblCountGPD->text(), "10100");
    EXPECT_TRUE(form->cxGrid14->gridMode());
    // The label already gives the full 10100 while fewer rows are loaded, so it cannot have been
    // counted from the loaded ones.
    EXPECT_LT(form->QGPD_Grid->recordCount(), 10100);
    // Scrolling makes the view ask for more rows. The grid is then changed while the first list
    // may still be incomplete, which must not disturb the second.
    form->cxGrid14_QGPD_Grid->scrollToBottom();
    choose(form->cxGrid13, "G2");
    // A grid's opening unticks the node list; ticking it again shows the small grid whole.
    EXPECT_FALSE(form->chkShowGridPoints->isChecked());
    form->chkShowGridPoints->click();
    EXPECT_FALSE(form->cxGrid14->gridMode());
    EXPECT_EQ(form->QGPD_Grid->recordCount(), 100);
}

// Covers the two ways a post is refused, by a rule for parcels and by text that is no number. In
// both the dataset stays in edit and the typed text stays in its field.
TEST_F(ScenarioEditorFormTest, ARefusedPostShowsItsMessageAndKeepsWhatWasTyped) {
    const int sc = addScenario("S1", 0, 1);
    const int rp = addRect(sc, "R1", 0, 100, 0, 100);
    auto form = openEditor();
    struct Case {
        QLineEdit* edit;
        const char* text;
        QString expected;
    } cases[] = {
        {form->dbRP_EXTR_THICKNESS, "0", QString::fromLatin1(ed::kMsgExtrThickness)},
        {form->dbRP_EAST_BOUNDARY, "-5", QString::fromLatin1(ed::kMsgWestEast)},
        {form->dbRP_TANB, "abc", "'abc' is not a valid floating point value"},
        {form->dbRP_TANB, "1e999", "'1e999' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Typing is accepted whatever the text; it puts the parcel in edit, and the check comes
        // with the post.
        type(c.edit, QString::fromLatin1(c.text));
        EXPECT_TRUE(editing(form->QRP));
        form->navQRP->button(kelb::DataSetNavigator::Post)->click();
        EXPECT_EQ(takeShown(), (QStringList{c.expected}));
        // A refusal is written to the log as well as shown.
        EXPECT_TRUE(logged(c.expected));
        EXPECT_TRUE(editing(form->QRP));
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.text));
        // Moving away to another scenario or closing is refused while the parcel is in edit.
        EXPECT_FALSE(form->close());
        // Code 3 is the request to save or cancel first. The failed post has not ended the edit,
        // so closing is refused too.
        EXPECT_EQ(takeShown(), (QStringList{msg(3)}));
        // Each case ends by returning to the stored values. Without this the zero thickness of the
        // first case would still be in the record when the next one is posted.
        form->navQRP->button(kelb::DataSetNavigator::Cancel)->click();
        EXPECT_FALSE(editing(form->QRP));
    }
    // Still the thickness the parcel was made with: none of the refused posts wrote anything.
    EXPECT_EQ(scalar(QStringLiteral("select RP_EXTR_THICKNESS from RECT_PANELS where RP_ID = %1").arg(rp)),
              2);
    // The closing case shows that a valid value goes through the same field and the same button
    // after the refusals.
    type(form->dbRP_EXTR_THICKNESS, "3.25");
    form->navQRP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_FALSE(editing(form->QRP));
    EXPECT_EQ(form->dbRP_EXTR_THICKNESS->text(), "3.25");
    EXPECT_DOUBLE_EQ(
        rows(QStringLiteral("select RP_EXTR_THICKNESS from RECT_PANELS where RP_ID = %1").arg(rp))[0][0]
            .toDouble(),
        3.25);
}

// Choosing another row counts as leaving the record: the pending edit is posted first, and the
// move takes place only if that post succeeds.
TEST_F(ScenarioEditorFormTest, MovingAListPostsThePendingEditFirstOrStaysWhenItIsRefused) {
    const int sc = addScenario("S1", 0, 1);
    const int r1 = addRect(sc, "R1", 0, 100, 0, 100);
    addRect(sc, "R2", 200, 300, 0, 100);
    auto form = openEditor();
    // Sets the current row the way a click does. The events are then processed so that anything
    // the editor does in reply to the move has finished before the checks.
    auto clickRow = [&](int row) {
        QTableView* view = form->cxGrid2_QRP_Grid;
        view->selectionModel()->setCurrentIndex(
            view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
    };
    // A thickness of 0 is refused at the post, which makes the following move fail.
    type(form->dbRP_EXTR_THICKNESS, "0");
    clickRow(1);
    EXPECT_EQ(takeShown(), (QStringList{QString::fromLatin1(ed::kMsgExtrThickness)}));
    EXPECT_EQ(field(form->QRP, "RP_CODE"), "R1");
    // The view had already gone to row 1, so it has to be put back. Otherwise it would mark R2
    // while the fields still show R1.
    EXPECT_EQ(form->cxGrid2_QRP_Grid->currentIndex().row(), 0);
    EXPECT_TRUE(editing(form->QRP));
    // The record is still in edit from the refused move, so correcting the value is enough to let
    // the next move go through.
    type(form->dbRP_EXTR_THICKNESS, "4.5");
    type(form->dbRP_DESCR, "renamed");
    clickRow(1);
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_FALSE(editing(form->QRP));
    EXPECT_EQ(field(form->QRP, "RP_CODE"), "R2");
    // The text belongs to R1, although R2 is current by now: the post ran before the dataset
    // moved.
    EXPECT_EQ(text(QStringLiteral("select RP_DESCR from RECT_PANELS where RP_ID = %1").arg(r1)), "renamed");
    // The list shows what was stored.
    EXPECT_EQ(column(form->cxGrid2_QRP_Grid, 1).value(0), "renamed");
}

// Follows one grid from an empty definition to a stored one with nodes, and then through posts
// whose definition does or does not agree with those nodes.
TEST_F(ScenarioEditorFormTest, AGridDefinitionIsCheckedBeforeItIsStored) {
    const int sc = addScenario("S1", 0, 0);
    // The row is inserted without extent or steps, so the checks meet a definition that is still
    // blank.
    const int gp =
        insert("GRID_POINTS", "GP_ID", {{"GP_SC_ID", sc}, {"GP_CODE", "G1"}, {"GP_ACTIVE_OPT", 1}});
    auto form = openEditor();
    // The cases build on one another and there is no cancel in between. Each corrects the field
    // that was just refused or adds another bad one, which shows the order of the checks: X step,
    // Y step, X range, Y range, number of nodes. The last case leaves X at 0 to 5 and Y at 10 to
    // 50000 with steps of 0.01, which is about 2.5 billion nodes.
    struct Case {
        QLineEdit* edit;
        const char* text;
        QString expected;
    } cases[] = {
        {form->dbGP_XSTEP, "0", QString::fromLatin1(ed::kMsgXStep)},
        {form->dbGP_YSTEP, "-2", QString::fromLatin1(ed::kMsgXStep)}, // X-step still 0 comes first
        {form->dbGP_XSTEP, "0.01", QString::fromLatin1(ed::kMsgYStep)},
        {form->dbGP_YSTEP, "0.01", QString::fromLatin1(ed::kMsgXRange)},
        {form->dbGP_XMIN, "0", QString::fromLatin1(ed::kMsgYRange)},
        {form->dbGP_YMAX, "50000", QStringLiteral("The grid definition gives")},
    };
    // Both ranges start reversed, 10 to 5 and 10 to 0, so they are wrong from the beginning but
    // are not reported until the steps are right.
    type(form->dbGP_XMIN, "10");
    type(form->dbGP_XMAX, "5");
    type(form->dbGP_YMIN, "10");
    type(form->dbGP_YMAX, "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type(c.edit, QString::fromLatin1(c.text));
        form->navQGP->button(kelb::DataSetNavigator::Post)->click();
        const QStringList shown = takeShown();
        // Has to stop the test on failure, because the next line reads the first text.
        ASSERT_EQ(shown.size(), 1);
        // Only the beginning is compared, since the message about the number of nodes goes on
        // after these words.
        EXPECT_TRUE(shown[0].startsWith(c.expected)) << shown[0].toStdString();
        EXPECT_TRUE(editing(form->QGP));
    }
    // Xmin equal to Xmax passes the checks. The new grid's extent and steps give 1 column by 2 rows
    // but it has no nodes yet: the user is told to make them.
    type(form->dbGP_XMAX, "0");
    // X runs from 0 to 0, which is one column whatever the step. Y runs from 10 to 20 in steps of
    // 10, which is (20 - 10) / 10 + 1 = 2 rows.
    type(form->dbGP_XSTEP, "1");
    type(form->dbGP_YMAX, "20");
    type(form->dbGP_YSTEP, "10");
    form->navQGP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_EQ(takeShown(), (QStringList{QString::fromLatin1(ed::kMsgNodeCount)}));
    // The other checks compare with the constant; this one fixes its wording, which names the
    // button the user has to press.
    EXPECT_EQ(QString::fromLatin1(ed::kMsgNodeCount),
              "Number of Grid Points may have changed. You need to re-initialize the grid points by "
              "clicking on \"Assign Average Elevation\"");
    EXPECT_TRUE(logged(QString::fromLatin1(ed::kMsgNodeCount)));
    // Unlike the messages before it, this one is advice after a successful post, so the dataset
    // has left edit mode.
    EXPECT_FALSE(editing(form->QGP));
    // Stored the moment it was posted.
    EXPECT_EQ(scalar(QStringLiteral("select GP_YSTEP from GRID_POINTS where GP_ID = %1").arg(gp)), 10);

    // Nodes from the definition: 1 column by 2 rows.
    dialogs.queueYes();
    form->btnAssignAvgElevGrid->click();
    EXPECT_EQ(takeShown().size(), 1); // the question
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1").arg(gp)),
              2);
    // The form shows the new number of nodes without being reopened.
    EXPECT_EQ(form->dbGP_GPD_NO_POINTS->text(), "2");
    // A grid whose nodes agree with its definition posts without a word.
    type(form->dbGP_DESCR, "same extent");
    form->navQGP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_TRUE(takeShown().isEmpty());
    // A new extent no longer fits the nodes made for the old one.
    type(form->dbGP_YMAX, "30");
    // Y from 10 to 30 would need three rows, but two nodes exist. The grid is stored and the user
    // is told again.
    form->navQGP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_EQ(takeShown(), (QStringList{QString::fromLatin1(ed::kMsgNodeCount)}));
    // Going back to 20 makes two rows again and posts quietly, although the definition was
    // changed: what counts is the agreement with the nodes, not the change.
    type(form->dbGP_YMAX, "20");
    form->navQGP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_TRUE(takeShown().isEmpty());
    // Counts that disagree with the definition's nodes are reported after the post (still stored).
    exec(QStringLiteral("update GRID_POINTS set GP_GPD_NO_POINTS = 1 where GP_ID = %1").arg(gp));
    // The count was changed behind the editor's back, so the datasets are reopened to bring it
    // into the form.
    form->ReopenDatasets();
    type(form->dbGP_DESCR, "changed");
    form->navQGP->button(kelb::DataSetNavigator::Post)->click();
    // The definition gives 2 nodes and the stored count says 1. Editing just the description is
    // enough to have this reported.
    EXPECT_EQ(takeShown(), (QStringList{QString::fromLatin1(ed::kMsgNodeCount)}));
    EXPECT_EQ(text(QStringLiteral("select GP_DESCR from GRID_POINTS where GP_ID = %1").arg(gp)), "changed");
}

// A vertex typed into its list is posted with the checks of the parcel it belongs to. Both kinds
// of parcel exist in the scenario, so a mix-up would show.
TEST_F(ScenarioEditorFormTest, AVertexPostRunsTheParcelsChecksNotTheRectangles) {
    const int sc = addScenario("S1", 1, 1);
    addRect(sc, "R1", 100, 0, 0, 100); // a rectangle that would fail its own checks
    // Three vertices; the second one, at row 1 of the list and with PPP_ORDER 2, is the one edited
    // below.
    const int pp = addParcel(sc, "P1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    auto form = openEditor();
    auto* model = form->cxGrid9_QPPD->model();
    const int x = form->cxGrid9->columnOf("PPP_X");
    // Setting the cell both edits and posts the vertex, and the return value tells whether the
    // post was accepted.
    EXPECT_TRUE(model->setData(model->index(1, x), 12.5, Qt::EditRole));
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_DOUBLE_EQ(
        rows(QStringLiteral("select PPP_X from POLY_PANEL_POINTS where PPP_PP_ID = %1 and PPP_ORDER = 2")
                 .arg(pp))[0][0]
            .toDouble(),
        12.5);
    // The thickness is broken directly in the table, since the editor would refuse it. Reopening
    // then makes the parcel with thickness 0 the current one.
    exec(QStringLiteral("update POLY_PANELS set PP_EXTR_THICKNESS = 0 where PP_ID = %1").arg(pp));
    form->ReopenDatasets();
    // The vertex itself is fine, but its parcel now fails, so the cell is refused and the table
    // keeps 12.5.
    EXPECT_FALSE(model->setData(model->index(1, x), 13.0, Qt::EditRole));
    EXPECT_EQ(takeShown(), (QStringList{QString::fromLatin1(ed::kMsgExtrThickness)}));
    EXPECT_DOUBLE_EQ(
        rows(QStringLiteral("select PPP_X from POLY_PANEL_POINTS where PPP_PP_ID = %1 and PPP_ORDER = 2")
                 .arg(pp))[0][0]
            .toDouble(),
        12.5);
}

// Goes through the guards in the order a user could meet them: no scenario, a scenario without the
// needed record, a scenario in edit, and a question answered No.
TEST_F(ScenarioEditorFormTest, CommandGuardsShowTheirMessagesAndChangeNothing) {
    auto form = openEditor();
    // Without a scenario, each command shows only that the scenario is missing.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             form->btnNewRectPanel, form->btnCopyScenario, form->btnDelScenario, form->btnAddScatPoint,
             form->btnAddGridPoints, form->btnNewPolyPoint}) {
        // takeShown() is compared as a whole list, so a command that went on and complained about
        // a second missing thing would fail.
        b->click();
        EXPECT_EQ(takeShown(), (QStringList{msg(4, "Scenario")})) << b->objectName().toStdString();
    }
    // The scenario is added while the editor is open, so its datasets must be reopened before they
    // know it.
    const int sc = addScenario("S1", 1, 1);
    form->ReopenDatasets();
    // The name serves failure messages, as several buttons share an expected text.
    struct Case {
        const char* name;
        QAbstractButton* button;
        QString expected;
    } none[] = {
        {"add vertex", form->btnNewPolyPoint, msg(4, "Polygonal Parcel")},
        {"delete parcel", form->btnDelPolyPanel, msg(4, "Polygonal Parcel")},
        {"delete rectangle", form->btnDelRectPanel, msg(4, "Rectangular Parcel")},
        {"delete vertices", form->btnDeleteAllPoints, msg(4, "Polygonal Parcel")},
        {"toggle parcels", form->btnToggleActivePP, msg(4, "Polygonal Parcels")},
        {"all", form->btnPPSFAll, msg(4, "Polygonal Parcel")},
        {"delete point", form->btnDelScatPoint, msg(4, "Scattered Prediction Points")},
        {"delete all points", form->btnDelAllScatPoints, msg(4, "Scattered Prediction Points")},
        {"toggle points", form->btnToggleActive, msg(4, "Scattered Prediction Points")},
        {"add measurement", form->btnAddDynamic, msg(4, "Point")},
        {"delete grid", form->btnDeleteGridPoints, msg(4, "Grid point dataset")},
        {"assign elevation", form->btnAssignAvgElevGrid, msg(4, "Grid Point Dataset")},
        {"average elevation", form->btnCalcAvgElevation, msg(4, "Prediction Points")},
    };
    for (const Case& c : none) {
        c.button->click();
        EXPECT_EQ(takeShown(), (QStringList{c.expected})) << c.name;
    }
    // While the scenario is edited, commands say to save or cancel first.
    type(form->dbSC_DESCR, "typed");
    // The buttons are cast to their common base because a braced list in a range-for needs
    // elements of one type.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(form->btnNew), static_cast<QAbstractButton*>(form->btnNewPolyPanel),
          static_cast<QAbstractButton*>(form->btnAddScatPoint),
          static_cast<QAbstractButton*>(form->btnCopyScenario)}) {
        b->click();
        EXPECT_EQ(takeShown(), (QStringList{msg(3)})) << b->objectName().toStdString();
    }
    // Refusing a command must not discard what was typed.
    EXPECT_EQ(form->dbSC_DESCR->text(), "typed");
    form->btnNavCancel->click();
    // A "No" changes nothing.
    dialogs.queueNo();
    form->btnDelScenario->click();
    // The scenario survives, and the next check that no answer is left over proves that the
    // question was really asked. Without it a command that did nothing at all would pass.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCENARIOS where SC_ID = %1").arg(sc)), 1);
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
}

// Adding moves to the new scenario, copying stays on the source, and deleting falls back to the
// first in the list.
TEST_F(ScenarioEditorFormTest, ScenarioCommandsKeepTheListWhereTheySay) {
    addScenario("A1", 0, 1);
    const int b = addScenario("B1", 0, 1);
    addRect(b, "R1", 0, 100, 0, 100);
    auto form = openEditor();
    form->btnNew->click();
    EXPECT_EQ(field(form->QSC, "SC_CODE"), "Scenario01");
    EXPECT_EQ(column(form->cxGridTV1), (QStringList{"A1", "B1", "Scenario01"}));
    choose(form->cxGrid1, "B1");
    // The copy appears in the list as "B1 Copy", but B1 stays current, so a second copy would
    // again be taken from B1.
    EXPECT_EQ(clickYes(form->btnCopyScenario), "Scenario copied");
    EXPECT_EQ(field(form->QSC, "SC_CODE"), "B1");
    EXPECT_EQ(column(form->cxGridTV1), (QStringList{"A1", "B1", "B1 Copy", "Scenario01"}));
    choose(form->cxGrid1, "B1 Copy");
    // The copy brings the records below the scenario with it, not just the scenario's own row.
    EXPECT_EQ(column(form->cxGrid2_QRP_Grid), (QStringList{"R1"}));
    EXPECT_EQ(clickYes(form->btnDelScenario), "Scenario deleted");
    EXPECT_EQ(column(form->cxGridTV1), (QStringList{"A1", "B1", "Scenario01"}));
    EXPECT_EQ(field(form->QSC, "SC_CODE"), "A1");
}

// Measures the real header of both parcel lists: each caption must fit its column, and the columns
// together must fit the list without scrolling sideways.
TEST_F(ScenarioEditorFormTest, MinePlanListsShowTheirColumnsWhole) {
    const int rect = addScenario("R1", 0, 1);
    addRect(rect, "RECT-PANEL-01", 0, 100, 0, 100);
    const int poly = addScenario("P1", 1, 1);
    addParcel(poly, "PARCEL-01", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, {{"PP_DESCR", "North parcel"}});
    auto form = openEditor();
    struct Case {
        const char* scenario;
        QWidget* page;
        QTableView* list;
    } cases[] = {{"R1", form->tabRect, form->cxGrid2_QRP_Grid},
                 {"P1", form->tabPoly, form->cxGrid8_QPP_Grid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        choose(form->cxGrid1, c.scenario);
        // Climbs from the list to the window and brings each tab page on the way to the front. A
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent, not its parent. Without this step the list could lie on a hidden page with
        // no final size.
        for (QWidget* w = c.list; w; w = w->parentWidget())
            if (auto* tabs = w->parentWidget() ? qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget())
                                               : nullptr;
                tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
        // Lets the layouts settle; sizes read before that may be the ones from before the page was
        // shown.
        QApplication::processEvents();
        ASSERT_TRUE(c.page->isVisible());
        ASSERT_GE(c.list->model()->rowCount(), 1);
        QHeaderView* header = c.list->horizontalHeader();
        // Uses the header's own font, so the check holds whatever font the platform picks.
        const QFontMetrics metrics(header->font());
        for (int column = 0; column < c.list->model()->columnCount(); ++column) {
            const QString caption = c.list->model()->headerData(column, Qt::Horizontal).toString();
            SCOPED_TRACE(caption.toStdString());
            // The lower bound keeps captions from being cut off; the upper bound that follows
            // keeps the column's right edge inside the visible area.
            EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(caption));
            EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                      c.list->viewport()->width());
        }
    }
}

// Takes the polygonal commands through one session: add parcels and vertices, copy a value to all
// parcels, then delete from the smallest unit to the largest.
TEST_F(ScenarioEditorFormTest, MinePlanCommandsFromTheirButtons) {
    // New parcels take parameters from the project, so the project gets known values before the
    // editor opens.
    exec(
        QStringLiteral("update PROJECTS set PR_TANB = 1.8, PR_BS = 0.3, PR_SLOPE_COEF = 0.5 where PR_ID = %1")
            .arg(projectId));
    const int sc = addScenario("S1", 1, 1);
    auto form = openEditor();
    form->btnNewPolyPanel->click();
    form->btnNewPolyPanel->click();
    EXPECT_EQ(column(form->cxGrid8_QPP_Grid), (QStringList{"POLY01", "POLY02"}));
    // The parcel just added becomes current, so the vertices added below go to POLY02.
    EXPECT_EQ(field(form->QPP, "PP_CODE"), "POLY02");
    // The project's 1.8, shown with three decimals.
    EXPECT_EQ(form->dbPP_TANB->text(), "1.800");
    EXPECT_EQ(form->lblCountPP->text(), "2");
    for (int i = 0; i < 3; ++i)
        form->btnNewPolyPoint->click();
    EXPECT_EQ(column(form->cxGrid9_QPPD), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(form->QPPD->recNo(), 2);
    // One line is logged for each click, so the progress text can be counted instead of relying on
    // the final list alone.
    EXPECT_EQ(form->memProgressPoly->toPlainText().count("Add Vertex"), 3);
    // Adding a vertex reloads the lists but must not move the user to another parcel.
    EXPECT_EQ(field(form->QPP, "PP_CODE"), "POLY02");

    // "All" copies the current parcel's value to every parcel.
    type(form->dbPP_EXTR_THICKNESS, "2");
    type(form->dbPP_SUBS_FACTOR, "55");
    // The value is posted before the command, which then works from a stored record and meets no
    // open edit.
    form->navQPP->button(kelb::DataSetNavigator::Post)->click();
    dialogs.queueYes();
    form->btnPPSFAll->click();
    // For this command the last text is the question itself: success is shown by the values and
    // not by a further message. The line break is part of the expected text.
    EXPECT_EQ(takeShown().last(),
              "This procedure will assign the Supercritical Subsidence Factor value of the selected "
              "parcel to all parcels. This operation can not be undone.\r\nContinue?");
    // Two parcels exist and both must have 55, the one it was typed into and the one it was copied
    // to.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from POLY_PANELS where PP_SC_ID = %1 and PP_SUBS_FACTOR = 55")
                   .arg(sc)),
        2);

    // Deletes the vertices and keeps their parcel, which is still there for the next command to
    // delete.
    EXPECT_EQ(clickYes(form->btnDeleteAllPoints), "ALL polygonal points for selected parcel deleted");
    EXPECT_TRUE(column(form->cxGrid9_QPPD).isEmpty());
    EXPECT_EQ(clickYes(form->btnDelPolyPanel), "Selected Polygonal Parcel for current scenario deleted");
    EXPECT_EQ(column(form->cxGrid8_QPP_Grid), (QStringList{"POLY01"}));
    EXPECT_EQ(form->lblCountPP->text(), "1");
    EXPECT_EQ(clickYes(form->btnDelAllPolyPanels), "ALL Polygonal Parcels for current scenario deleted");
    EXPECT_TRUE(column(form->cxGrid8_QPP_Grid).isEmpty());
}

// Takes the commands for scattered points and their measurements through one session, starting
// with those that work on the selected rows.
TEST_F(ScenarioEditorFormTest, PointCommandsFromTheirButtons) {
    const int sc = addScenario("S1", 0, 1);
    // The elevations 10, 20 and 30 let the average be checked, and C starts inactive so that
    // toggling has to go both ways.
    const int a = addPoint(sc, "A", 0, 0, 10.0, 1);
    addPoint(sc, "B", 0, 0, 20.0, 2);
    const int c = addPoint(sc, "C", 0, 0, 30.0, 3, {{"SP_ACTIVE_OPT", 0}});
    // A measurement hangs on A, so deleting A must take it along.
    insert("SCAT_POINTS_DYNAMIC", "SPD_ID", {{"SPD_SC_ID", sc}, {"SPD_SP_ID", a}});
    auto form = openEditor();
    // Delete the selected rows of the summary grid: exactly those two, with their measurements.
    selectFirstAndThirdPoint(*form);
    // Toggling turns each selected point over by itself: A ends inactive and C active, rather than
    // both getting the same value.
    EXPECT_EQ(clickYes(form->btnToggleActive), "Active flag toggle for selected scattered points");
    EXPECT_EQ(scalar(QStringLiteral("select SP_ACTIVE_OPT from SCAT_POINTS where SP_ID = %1").arg(a)), 0);
    EXPECT_EQ(scalar(QStringLiteral("select SP_ACTIVE_OPT from SCAT_POINTS where SP_ID = %1").arg(c)), 1);
    // The rows are selected anew, since the command before has reloaded the list.
    selectFirstAndThirdPoint(*form);
    dialogs.queueYes();
    form->btnDelSelectedPoints->click();
    EXPECT_EQ(column(form->cxGrid4QSP_Grid), (QStringList{"B"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCAT_POINTS_DYNAMIC where SPD_SP_ID = %1").arg(a)),
              0);
    // B alone is left, so the average elevation is its 20, and the editor shows it without being
    // reopened.
    EXPECT_EQ(form->dbSC_SP_ELEVATION_AVG->text(), "20.00");
    EXPECT_EQ(form->lblCountSP->text(), "1");

    form->btnAddScatPoint->click();
    EXPECT_EQ(field(form->QSP, "SP_CODE"), "SCATPT01");
    form->btnAddDynamic->click();
    form->btnAddDynamic->click();
    EXPECT_EQ(form->QSPD_Grid->recordCount(), 2);
    // Adding measurements must not move the user away from the point they belong to.
    EXPECT_EQ(field(form->QSP, "SP_CODE"), "SCATPT01");
    // A measurement typed into its grid is stored when its cell is left.
    auto* model = form->cxGrid6_QSPD_Grid->model();
    // -0.25 has an exact binary form, so the comparison with = in the following query is reliable.
    EXPECT_TRUE(model->setData(model->index(0, form->cxGrid6->columnOf("SPD_SU")), -0.25, Qt::EditRole));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCAT_POINTS_DYNAMIC where SPD_SU = -0.25")), 1);
    EXPECT_EQ(clickYes(form->btnDeleteAllDynamic),
              "ALL dynamic measurements for the selected prediction point were deleted");
    EXPECT_EQ(form->QSPD_Grid->recordCount(), 0);
    EXPECT_EQ(clickYes(form->btnDelAllScatPoints), "ALL Scattered Points for current scenario deleted");
    EXPECT_TRUE(column(form->cxGrid4QSP_Grid).isEmpty());
}

// A post that finds no row to update must be reported as someone else's change, with the record
// left in edit so that the input is not lost.
TEST_F(ScenarioEditorFormTest, APostOverARecordAnotherUserDeletedKeepsTheInput) {
    const int sc = addScenario("S1", 0, 1);
    const int sp = addPoint(sc, "A", 0, 0, 10.0, 1);
    auto form = openEditor();
    // The edit begins before the row is deleted, so the editor cannot know of the deletion until
    // it posts.
    type(form->dbSP_X, "123.5");
    exec(QStringLiteral("delete from SCAT_POINTS where SP_ID = %1").arg(sp));
    form->navQSP->button(kelb::DataSetNavigator::Post)->click();
    const QStringList shown = takeShown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("another user changed or deleted it")) << shown[0].toStdString();
    EXPECT_TRUE(editing(form->QSP));
    // The typed text is still in its field for the user to copy or enter again.
    EXPECT_EQ(form->dbSP_X->text(), "123.5");
}

// The editor still shows a scenario that is gone. A command on it has to fail as a whole and then
// bring the list up to date.
TEST_F(ScenarioEditorFormTest, ACommandOnAScenarioAnotherUserDeletedStoresNothingAndShowsTheList) {
    addScenario("A1", 0, 1);
    const int sc = addScenario("S1", 0, 1);
    auto form = openEditor();
    choose(form->cxGrid1, "S1");
    // Deletes the scenario directly in the database, so the open editor gets no notice of it.
    exec(QStringLiteral("execute procedure DELETE_SCENARIO %1").arg(sc));
    form->btnNewRectPanel->click();
    const QStringList shown = takeShown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(
        shown[0].startsWith("Error: The rectangular parcel could not be added to scenario S1 because another "
                            "user changed it at the same time. Nothing was stored."))
        << shown[0].toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RECT_PANELS where RP_SC_ID = %1").arg(sc)), 0);
    // The reload after the failure drops the deleted scenario and leaves the one that still
    // exists.
    EXPECT_EQ(column(form->cxGridTV1), (QStringList{"A1"}));
}

// For each delete and for the copy, another session holds a row that the command needs. The
// command must give up, name the record it was working on, and leave the tables and the editor as
// they were.
TEST_F(ScenarioEditorFormTest, EveryDeleteAndCloneThatLosesARaceNamesWhatAndStoresNothing) {
    const int sc = fullScenario("S1", 0, 1);
    // The builders do not hand back the keys of a full scenario, so they are looked up by code; %1
    // takes the scenario.
    const auto key = [&](const char* sql) { return scalar(QString::fromLatin1(sql).arg(sc)); };
    const qint64 r1 = key("select RP_ID from RECT_PANELS where RP_SC_ID = %1 and RP_CODE = 'R1'");
    const qint64 r2 = key("select RP_ID from RECT_PANELS where RP_SC_ID = %1 and RP_CODE = 'R2'");
    const qint64 p1 = key("select PP_ID from POLY_PANELS where PP_SC_ID = %1");
    const qint64 a = key("select SP_ID from SCAT_POINTS where SP_SC_ID = %1 and SP_CODE = 'A'");
    const qint64 b = key("select SP_ID from SCAT_POINTS where SP_SC_ID = %1 and SP_CODE = 'B'");
    const qint64 c = key("select SP_ID from SCAT_POINTS where SP_SC_ID = %1 and SP_CODE = 'C'");
    const qint64 g1 = key("select GP_ID from GRID_POINTS where GP_SC_ID = %1");
    const int m =
        insert("SCAT_POINTS_DYNAMIC", "SPD_ID", {{"SPD_SC_ID", sc}, {"SPD_SP_ID", a}, {"SPD_SU", -0.5}});
    // Every row below the scenario, which no lost race may change.
    const auto stored = [&] {
        // The counts are joined into one string, so a single comparison covers all the tables.
        QStringList counts;
        // Scenarios are counted for the whole project, because a copy left half done would add one
        // there and nothing below the original.
        for (const char* sql : {"select count(*) from SCENARIOS where SC_PR_ID = (select SC_PR_ID from "
                                "SCENARIOS where SC_ID = %1)",
                                "select count(*) from RECT_PANELS where RP_SC_ID = %1",
                                "select count(*) from POLY_PANELS where PP_SC_ID = %1",
                                "select count(*) from POLY_PANEL_POINTS where PPP_SC_ID = %1",
                                "select count(*) from SCAT_POINTS where SP_SC_ID = %1",
                                "select count(*) from SCAT_POINTS_DYNAMIC where SPD_SC_ID = %1",
                                "select count(*) from GRID_POINTS where GP_SC_ID = %1",
                                "select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1"})
            counts << QString::number(scalar(QString::fromLatin1(sql).arg(sc)));
        return counts.join(QLatin1Char(' '));
    };
    const QString before = stored();
    auto form = openEditor();
    choose(form->cxGrid1, "S1");
    // The expected messages name R1 and A, so the test stops here if other records are current.
    ASSERT_EQ(field(form->QRP, "RP_CODE"), "R1");
    ASSERT_EQ(field(form->QSP, "SP_CODE"), "A");
    ASSERT_EQ(form->QSPD_Grid->recordCount(), 1);
    // What another user's program holds, not committed yet, while the command runs: the rows of a
    // run or an import it is writing, or the record it is editing.
    const struct {
        // The row to be held is chosen to lie in the command's way, often below the record being
        // deleted. For a scenario it is the nodes of its grid, for a point its measurements. A
        // failure there must also take back anything the command had already deleted.
        QAbstractButton* button;
        const char* table;
        QString where;
        const char* subject;
    } cases[] = {
        {form->btnCopyScenario, "SCENARIOS", QStringLiteral("SC_ID = %1").arg(sc),
         "Scenario S1 could not be copied"},
        {form->btnDelScenario, "GRID_POINT_DETAILS", QStringLiteral("GPD_GP_ID = %1").arg(g1),
         "Scenario S1 could not be deleted"},
        {form->btnDelRectPanel, "RECT_PANELS", QStringLiteral("RP_ID = %1").arg(r1),
         "Rectangular parcel R1 could not be deleted"},
        {form->btnDelAllRectPanels, "RECT_PANELS", QStringLiteral("RP_ID = %1").arg(r2),
         "The rectangular parcels of scenario S1 could not be deleted"},
        {form->btnDelPolyPanel, "POLY_PANEL_POINTS", QStringLiteral("PPP_PP_ID = %1").arg(p1),
         "Polygonal parcel P1 could not be deleted"},
        {form->btnDelAllPolyPanels, "POLY_PANELS", QStringLiteral("PP_ID = %1").arg(p1),
         "The polygonal parcels of scenario S1 could not be deleted"},
        {form->btnDeleteAllPoints, "POLY_PANEL_POINTS", QStringLiteral("PPP_PP_ID = %1").arg(p1),
         "The vertices of parcel P1 could not be deleted"},
        {form->btnDelScatPoint, "SCAT_POINTS_DYNAMIC", QStringLiteral("SPD_SP_ID = %1").arg(a),
         "Point A could not be deleted"},
        {form->btnDelSelectedPoints, "SCAT_POINTS", QStringLiteral("SP_ID = %1").arg(c),
         "The selected points of scenario S1 could not be deleted"},
        {form->btnDelAllScatPoints, "SCAT_POINTS", QStringLiteral("SP_ID = %1").arg(b),
         "The points of scenario S1 could not be deleted"},
        {form->btnDeleteAllDynamic, "SCAT_POINTS_DYNAMIC", QStringLiteral("SPD_SP_ID = %1").arg(a),
         "The measurements of point A could not be deleted"},
        {form->navQSPD_Grid->button(kelb::DataSetNavigator::Delete), "SCAT_POINTS_DYNAMIC",
         QStringLiteral("SPD_ID = %1").arg(m), "The measurement of point A could not be deleted"},
        {form->btnDeleteGridPoints, "GRID_POINT_DETAILS", QStringLiteral("GPD_GP_ID = %1").arg(g1),
         "Grid G1 could not be deleted"},
    };
    for (const auto& race : cases) {
        SCOPED_TRACE(race.subject);
        // This button may come from a navigator's lookup, so it is checked before it is clicked.
        ASSERT_NE(race.button, nullptr);
        // This command works on the selection, which is made again here since the cases before it
        // reload the lists. Points A and C are selected and C is the one being held.
        if (race.button == form->btnDelSelectedPoints)
            selectFirstAndThirdPoint(*form);
        // A separate process with its own connection, made anew for each case so that no lock is
        // carried over to the next.
        kelb::test::IsqlSession other(dbPath);
        // Any column will do: writing a row, even with its own value, holds it until commit.
        const std::map<QString, QString> column{
            {"SCENARIOS", "SC_DESCR"},       {"RECT_PANELS", "RP_DESCR"}, {"POLY_PANELS", "PP_DESCR"},
            {"POLY_PANEL_POINTS", "PPP_Z"},  {"SCAT_POINTS", "SP_DESCR"}, {"SCAT_POINTS_DYNAMIC", "SPD_SU"},
            {"GRID_POINT_DETAILS", "GPD_SU"}};
        // The column is set to its own value: the row is locked, but its content is the same
        // however the session ends.
        other.send(QStringLiteral("update %1 set %2 = %2 where %3;")
                       .arg(race.table, column.at(QString::fromLatin1(race.table)), race.where));
        // The statement was only sent, not yet known to be carried out. Clicking before the lock
        // is really held would let the command succeed.
        ASSERT_TRUE(other.waitForLock(race.table, race.where));
        // Throws away texts left from before, so that exactly two remain to be counted: the
        // question and the failure.
        takeShown();
        dialogs.queueYes();
        race.button->click();
        const QStringList shown = takeShown();
        ASSERT_EQ(shown.size(), 2) << shown.join("|").toStdString();
        // The text must name the record and also carry the database's own detail about the
        // concurrent transaction.
        EXPECT_TRUE(kelb::test::showsLostRace(shown[1], QString::fromLatin1(race.subject),
                                              "concurrent transaction number"));
        // Ends the other session before the tables are compared and before the next case takes its
        // own lock.
        other.finish();
        EXPECT_EQ(stored(), before);
        // The editor shows what is stored and is ready for the next command.
        EXPECT_EQ(field(form->QSC, "SC_CODE"), "S1");
        EXPECT_EQ(form->QSPD_Grid->recordCount(), 1);
        // A failed delete must not leave a dataset in edit, or the next command would be refused
        // with the request to save first.
        EXPECT_FALSE(editing(form->QSC) || editing(form->QSPD_Grid));
    }
}

// A number with too many digits for its column is treated like text that is no number: refused at
// the post, with the record still in edit.
TEST_F(ScenarioEditorFormTest, AnIntegerBeyondItsColumnIsRefusedAtThePost) {
    const int sc = addScenario("S1", 0, 1);
    addRect(sc, "R1", 0, 100, 0, 100);
    auto form = openEditor();
    // About 1e11, while a 32-bit integer ends at 2147483647.
    type(form->dbRP_DYNAMIC_STEPS, "99999999999");
    EXPECT_TRUE(takeShown().isEmpty()); // nothing while typing
    form->navQRP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_EQ(takeShown(), (QStringList{"'99999999999' is not a valid integer value"}));
    EXPECT_TRUE(editing(form->QRP));
}

// Asks the list's delegate for its colours instead of painting, which makes the order of the rules
// visible: a flag's own colour wins over the selection, and the selection over a plain cell.
TEST_F(ScenarioEditorFormTest, CellColoursMarkSelectionInactiveRowsFlagsAndPillars) {
    const int sc = addScenario("S1", 0, 1);
    // R1 is inactive and has the parcel option set; R2 has neither, so each rule is seen both on
    // and off.
    addRect(sc, "R1", 0, 100, 0, 100, {{"RP_ACTIVE_OPT", 0}, {"RP_PARCEL_OPT", 1}});
    addRect(sc, "R2", 200, 300, 0, 100);
    auto form = openEditor();
    const QColor selection(216, 216, 191);
    kelb::DataSetList* list = form->cxGrid3;
    QAbstractItemModel* model = list->view()->model();
    // The two colours are optional. The checks replace a missing one by transparent, so a rule
    // that gives no colour fails as a plain mismatch instead of an exception.
    const auto colours = [&](int row, const char* field, bool selected) {
        return list->delegate()->colours(model->index(row, list->columnOf(field)), selected);
    };
    EXPECT_EQ(colours(0, "RP_CODE", true).background.value_or(Qt::transparent), selection);
    // An inactive row is written in red across its ordinary cells, an active one in black without
    // any background.
    EXPECT_EQ(colours(0, "RP_CODE", false).text.value_or(Qt::transparent), QColor(Qt::red));
    EXPECT_EQ(colours(1, "RP_CODE", false).text.value_or(Qt::transparent), QColor(Qt::black));
    EXPECT_FALSE(colours(1, "RP_CODE", false).background.has_value());
    EXPECT_EQ(colours(0, "RP_ACTIVE_OPT", false).background.value_or(Qt::transparent), QColor(255, 0, 0));
    // Checked as selected on purpose: the green of an active flag stays visible where an ordinary
    // cell would take the selection colour.
    EXPECT_EQ(colours(1, "RP_ACTIVE_OPT", true).background.value_or(Qt::transparent), QColor(0, 128, 0));
    // The parcel flag has colours of its own, yellow when set and white when not.
    EXPECT_EQ(colours(0, "RP_PARCEL_OPT", false).background.value_or(Qt::transparent), QColor(255, 255, 0));
    EXPECT_EQ(colours(1, "RP_PARCEL_OPT", false).background.value_or(Qt::transparent), QColor(255, 255, 255));
}

// The vertices lie two levels below the scenario, so this shows that the guard looks beyond the
// scenario and its direct lists.
TEST_F(ScenarioEditorFormTest, ClosingIsRefusedWhileAnyRecordIsEdited) {
    const int sc = addScenario("S1", 1, 1);
    addParcel(sc, "P1", {{0, 0, 0}, {10, 0, 0}});
    auto form = openEditor();
    // The edit is made on the dataset itself, without a control, so closing depends on the
    // dataset's state and not on where the focus is.
    form->QPPD->edit();
    form->QPPD->field("PPP_X").setDouble(3);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(takeShown(), (QStringList{msg(3)}));
    EXPECT_TRUE(form->isVisible());
    // Once the edit is given up, the same close succeeds.
    form->QPPD->cancel();
    EXPECT_TRUE(form->close());
}

// Opens the editor by its form name, then checks that other forms can find it and ask which
// records are current.
TEST_F(ScenarioEditorFormTest, TheMenuOpensTheEditorAndItsImportFormsFindTheCurrentRecords) {
    kelb::registerScenariosForms();
    const int sc = addScenario("S1", 1, 1);
    // A parcel without vertices still counts as the current parcel.
    const int pp = addParcel(sc, "P1", {});
    const int sp = addPoint(sc, "A", 0, 0, 1.0, 1);
    std::unique_ptr<QDialog> dialog(kelb::createFormByName("TfrmScenarios", *context, nullptr));
    auto* form = qobject_cast<TfrmScenarios*>(dialog.get());
    ASSERT_NE(form, nullptr);
    // The lookup gives the open form itself, not a copy, so callers see the records the user is
    // looking at.
    EXPECT_EQ(kelb::frmScenarios(*context), form);
    form->show();
    QApplication::processEvents();
    const auto current = kelb::frmScenarios(*context)->currentRecords();
    EXPECT_EQ(current.SC_ID, sc);
    EXPECT_EQ(current.SC_Code, "S1");
    EXPECT_EQ(current.PP_ID, pp);
    EXPECT_EQ(current.PP_Code, "P1");
    EXPECT_EQ(current.SP_ID, sp);
    // The scenario has no grid, and 0 says so; a caller must not take it for a key.
    EXPECT_EQ(current.GP_ID, 0);
    dialog.reset();
    // Once the form is destroyed the lookup must give null, or callers would hold a pointer to a
    // deleted object.
    EXPECT_EQ(kelb::frmScenarios(*context), nullptr);
}

// First checks that no button is marked as unavailable, then marks one by hand to show that the
// mark is stronger than the layout rules until a command is attached.
TEST_F(ScenarioEditorFormTest, CommandsOfLaterPiecesSayTheyAreNotAvailable) {
    addScenario("S1", 1, 1);
    auto form = openEditor();
    // Every command of the editor has its piece now: none is left marked as not available.
    for (QPushButton* b : form->findChildren<QPushButton*>())
        EXPECT_NE(b->toolTip(), kelb::notAvailableText()) << b->objectName().toStdString();
    // A layout rule does not enable a command that is not there ("Reverse Order" taken back for it).
    QObject::disconnect(form->btnReverseOrder, &QAbstractButton::clicked, nullptr, nullptr);
    kelb::markNotAvailable(form->btnReverseOrder);
    // With this option set the layout rule wants the button enabled, so a disabled button can only
    // be due to the mark.
    exec("update SCENARIOS set SC_SP_SCAT_PROFILE_OPT = 1");
    form->ReopenDatasets();
    EXPECT_FALSE(form->btnReverseOrder->isEnabled());
    bool ran = false;
    // Attaching a handler lifts the mark. The original handler was disconnected above, so the
    // click runs this one alone.
    form->enableCommand(form->btnReverseOrder, [&] { ran = true; });
    form->ReopenDatasets();
    EXPECT_TRUE(form->btnReverseOrder->isEnabled());
    form->btnReverseOrder->click();
    EXPECT_TRUE(ran);
}

// The connection is cut in the middle of an edit, and both a post and a command then have to end
// in a message.
TEST_F(ScenarioEditorFormTest, ADatabaseThatGoesAwayGivesAMessageNotACrash) {
    const int sc = addScenario("S1", 0, 1);
    addRect(sc, "R1", 0, 100, 0, 100);
    auto form = openEditor();
    type(form->dbRP_EXTR_THICKNESS, "4");
    // Cut after the typing, so the editor holds an unsaved parcel when it finds the database gone.
    db().disconnect();
    form->navQRP->button(kelb::DataSetNavigator::Post)->click();
    form->btnNewRectPanel->click();
    const QStringList shown = takeShown();
    ASSERT_FALSE(shown.isEmpty());
    // The command may fail on the connection or already find no current scenario, so either text
    // is accepted; anything else fails.
    for (const QString& s : shown)
        EXPECT_TRUE(s.startsWith("Error: ") || s == msg(4, "Scenario")) << s.toStdString();
}

// The one test that goes from an empty project to computed results. It builds its input with the
// editor's controls alone, which shows that what the editor stores is enough for the calculation.
TEST_F(ScenarioEditorFormTest, AScenarioBuiltInTheEditorIsCalculatedAndItsResultsShow) {
    // Everything through the editor's controls: scenario, one panel, a grid and scattered points.
    auto form = openEditor();
    form->btnNew->click();
    // The key comes from the form, as the scenario was made by a button and not by a builder that
    // returns it.
    const int sc = form->currentRecords().SC_ID;
    ASSERT_GT(sc, 0);
    // Option 2 keeps both kinds of points, so that a grid and scattered points can be added to one
    // scenario.
    form->bgPredPoints->button(2)->click();
    form->btnNavPost->click();

    form->btnNewRectPanel->click();
    // The panel measures 1000 by 800 and starts at the origin; the positions of the points below
    // are chosen against it.
    const std::pair<QLineEdit*, const char*> panel[] = {
        {form->dbRP_WEST_BOUNDARY, "0"},  {form->dbRP_EAST_BOUNDARY, "1000"},
        {form->dbRP_SOUTH_BOUNDARY, "0"}, {form->dbRP_NORTH_BOUNDARY, "800"},
        {form->dbRP_ELEVATION, "0"},      {form->dbRP_EXTR_THICKNESS, "2"},
        {form->dbRP_SUBS_FACTOR, "60"},   {form->dbRP_TANB, "2"},
        {form->dbRP_BS_STRAIN, "0.3"},    {form->dbRP_SLOPE_COEFF, "0.5"}};
    for (const auto& [edit, value] : panel)
        type(edit, QString::fromLatin1(value));
    form->navQRP->button(kelb::DataSetNavigator::Post)->click();

    form->btnAddGridPoints->click();
    // X from 0 to 1000 in steps of 100 gives 11 columns, and Y from 0 to 800 gives 9 rows.
    for (const auto& [edit, value] :
         std::vector<std::pair<QLineEdit*, const char*>>{{form->dbGP_XMIN, "0"},
                                                         {form->dbGP_XMAX, "1000"},
                                                         {form->dbGP_XSTEP, "100"},
                                                         {form->dbGP_YMIN, "0"},
                                                         {form->dbGP_YMAX, "800"},
                                                         {form->dbGP_YSTEP, "100"},
                                                         {form->dbGP_ELEVATION_AVG, "500"}})
        type(edit, QString::fromLatin1(value));
    form->navQGP->button(kelb::DataSetNavigator::Post)->click();
    // The new grid's nodes are still to be made, and the user is told how.
    EXPECT_EQ(takeShown(), (QStringList{QString::fromLatin1(ed::kMsgNodeCount)}));
    dialogs.queueYes();
    // The nodes are made from the stored definition, so the grid had to be posted first.
    form->btnAssignAvgElevGrid->click();

    for (int i = 0; i < 2; ++i) {
        form->btnAddScatPoint->click();
        // The first point lies in the middle of the panel and the second 500 beyond its east
        // boundary at 1000.
        type(form->dbSP_X, i == 0 ? "500" : "1500");
        type(form->dbSP_Y, "400");
        type(form->dbSP_Z, "500");
        // The order is set so that the results can be read back with the point above the panel
        // first.
        type(form->dbSP_ORDER, QString::number(i + 1));
        form->navQSP->button(kelb::DataSetNavigator::Post)->click();
    }
    const QStringList shown = takeShown();
    ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString(); // the node generation's question
    // 11 columns by 9 rows are 99 nodes.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1").arg(sc)),
              99);
    // Three counts in one number: 2 points * 100 + 1 rectangle * 10 + 1 grid = 211.
    EXPECT_EQ(scalar(QStringLiteral(
                         "select SC_SP_COUNT * 100 + SC_RP_COUNT * 10 + SC_GP_COUNT from SCENARIOS where "
                         "SC_ID = %1")
                         .arg(sc)),
              211);
    // Closing succeeds only when nothing is left in edit, which also confirms that each record
    // above was posted.
    ASSERT_TRUE(form->close());
    form.reset();

    // The calculation form computes it (points first, then the grid) and shows the results.
    auto calculate = std::make_unique<TfrmCalculate>(*context);
    calculate->show();
    QApplication::processEvents();
    calculate->btnCalculateFinal->click();
    // The calculation is expected to run through without a question or a message.
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_TRUE(stamped(sc));
    const auto su =
        rows(QStringLiteral("select SP_SU from SCAT_POINTS where SP_SC_ID = %1 order by SP_ORDER").arg(sc));
    // Must stop the test when the number differs, as the following lines read both rows.
    ASSERT_EQ(su.size(), 2u);
    // Subsidence is stored as a negative number, so a value below -0.5 is a clear settlement and
    // not a rounding remainder.
    EXPECT_LT(su[0][0].toDouble(), -0.5);                // above the panel
    EXPECT_GT(su[1][0].toDouble(), su[0][0].toDouble()); // far from it, less
    const int column = 17;
    // The result must also reach the form's list, where it is shown with four decimals.
    EXPECT_EQ(calculate->cxGrid5_QSP->model()->index(0, column).data().toString(),
              QString::number(su[0][0].toDouble(), 'f', 4));
    calculate.reset();

    // Option 0 makes the grid itself the set of points to predict, so the same scenario can be
    // calculated a second time for its nodes.
    exec(QStringLiteral("update SCENARIOS set SC_PRED_POINTS_OPT = 0 where SC_ID = %1").arg(sc));
    // A new form is made after the change, so it reads the scenario with the new option.
    calculate = std::make_unique<TfrmCalculate>(*context);
    calculate->show();
    QApplication::processEvents();
    calculate->btnCalculateFinal->click();
    EXPECT_TRUE(takeShown().isEmpty());
    // All 99 nodes must have a result; one left out would stay null and lower the count.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1 and GPD_SU is "
                              "not null")
                   .arg(sc)),
        99);
    // The lowest node is compared with the same limit as the point above the panel, so the grid
    // run gives real settlement and not just zeros.
    EXPECT_LT(
        rows(QStringLiteral("select min(GPD_SU) from GRID_POINT_DETAILS where GPD_SC_ID = %1").arg(sc))[0][0]
            .toDouble(),
        -0.5);
}

} // namespace
