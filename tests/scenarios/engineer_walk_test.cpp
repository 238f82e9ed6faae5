// An engineer's day in the scenario editor, driven through its real controls only: a scenario
// typed in by hand (a panel, a polygonal parcel, points and a grid), its checks and elevations,
// with a picture of every page under the test output folder.
#include "scenarios/scenarios.h"

#include "app/dataset_list.h"
#include "calc/calculate.h"
#include "scenarios/scenarios_core.h"
#include "tests/scenarios/scenario_editor_fixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <map>
#include <gtest/gtest.h>

namespace {

using kelb::test::ScenarioEditorTest;

// Helpers for typing records in through the form and reading results back. Those that press a
// button inside the form expect it to be open, and the scenario they work on to be the current
// one.
class EngineerWalkTest : public ScenarioEditorTest {
protected:
    static void picture(QWidget* widget, const QString& name) {
        // Pending layout and paint events are handled first, so that the picture shows the state
        // after the last command.
        QApplication::processEvents();
        const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/review2");
        // mkpath also succeeds when the folder is already there, so pictures can be added one
        // after the other.
        QDir().mkpath(folder);
        // A picture that cannot be written fails the test but does not end it, so the walk goes on
        // to the remaining pages.
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name + ".png"))) << name.toStdString();
    }

    // Types the values in the order listed and posts nothing; the caller presses Post once the
    // record is complete.
    static void typeAll(const std::vector<std::pair<QLineEdit*, const char*>>& edits) {
        for (const auto& [edit, value] : edits)
            type(edit, QString::fromLatin1(value));
    }

    /// A new scenario posted with the given mine plan and prediction points (-1 leaves a choice as it is).
    static int newScenario(TfrmScenarios* form, int minePlan, int predPoints) {
        form->btnNew->click();
        // The id is known as soon as New has been pressed, before the post, and is what the tests
        // use to find the records in the database.
        const int sc = form->currentRecords().SC_ID;
        // The buttons are found by their id in the group. The choices are made while the new
        // scenario is still being edited and are stored by the post below.
        if (minePlan >= 0)
            form->bgMinePlan->button(minePlan)->click();
        if (predPoints >= 0)
            form->bgPredPoints->button(predPoints)->click();
        form->btnNavPost->click();
        return sc;
    }

    /// The extraction values of the parcel being added typed in and posted.
    static void typePolyParcel(TfrmScenarios* form, const char* thickness, const char* subsFactor,
                               const char* tanb, const char* bsStrain, const char* slopeCoeff) {
        // The parcel must already be in insert mode, so btnNewPolyPanel comes first. The five
        // values are posted together.
        typeAll({{form->dbPP_EXTR_THICKNESS, thickness},
                 {form->dbPP_SUBS_FACTOR, subsFactor},
                 {form->dbPP_TANB, tanb},
                 {form->dbPP_BS_STRAIN, bsStrain},
                 {form->dbPP_SLOPE_COEFF, slopeCoeff}});
        form->navQPP->button(kelb::DataSetNavigator::Post)->click();
    }

    /// A new grid of 100 m steps over the given extent typed in and posted.
    static void typeGrid(TfrmScenarios* form, const char* xMin, const char* xMax, const char* yMin,
                         const char* yMax, const char* elevation) {
        // Both ends of the extent are nodes when it is a whole number of steps: -500 to 1500 by
        // 100 gives 2000 / 100 + 1 = 21 columns. The post stores the grid alone;
        // btnAssignAvgElevGrid makes the nodes afterwards.
        form->btnAddGridPoints->click();
        typeAll({{form->dbGP_XMIN, xMin},
                 {form->dbGP_XMAX, xMax},
                 {form->dbGP_XSTEP, "100"},
                 {form->dbGP_YMIN, yMin},
                 {form->dbGP_YMAX, yMax},
                 {form->dbGP_YSTEP, "100"},
                 {form->dbGP_ELEVATION_AVG, elevation}});
        form->navQGP->button(kelb::DataSetNavigator::Post)->click();
    }

    /// What a grid posted before its nodes are made tells the user.
    static QStringList nodesStillToMake() {
        // Posting a grid brings this message up, so a caller has to take it before checking the
        // dialogs of a later step.
        return {QString::fromLatin1(kelb::scenario_editor::kMsgNodeCount)};
    }

    /// The calculated subsidence of every grid node of \p scenario, by its rounded x and y.
    std::map<std::pair<int, int>, double> trough(int scenario) {
        // Rounding makes whole-number keys of the coordinates, which can be looked up exactly
        // where doubles might miss. It suits nodes 100 apart; two nodes with the same rounded
        // position would share one entry, so the tests also compare the size of the map.
        std::map<std::pair<int, int>, double> su;
        for (const auto& r : rows(QStringLiteral("select GPD_X, GPD_Y, GPD_SU from GRID_POINT_DETAILS where "
                                                 "GPD_SC_ID = %1")
                                      .arg(scenario)))
            su[{qRound(r[0].toDouble()), qRound(r[1].toDouble())}] = r[2].toDouble();
        return su;
    }
};

TEST_F(EngineerWalkTest, AScenarioTypedInByHand) {
    auto form = openEditor();
    picture(form.get(), "01-empty-editor");
    form->btnNew->click();
    const int sc = form->currentRecords().SC_ID;
    // The queries below depend on this id, so the test ends here without one.
    ASSERT_GT(sc, 0);
    type(form->dbSC_DESCR, "Longwall 12 east");
    // Here choice 1 of the mine plan goes with polygonal parcels, and choice 2 of the prediction
    // points with points and a grid together.
    form->bgMinePlan->button(1)->click();
    form->bgPredPoints->button(2)->click();
    form->btnNavPost->click();
    EXPECT_FALSE(editing(form->QSC));
    picture(form.get(), "02-general");

    // A polygonal parcel, its vertices typed into the vertex list.
    form->PageControl1->setCurrentWidget(form->tsMinePlan);
    form->btnNewPolyPanel->click();
    typePolyParcel(form.get(), "2", "60", "2", "0.3", "0.5");
    EXPECT_FALSE(editing(form->QPP));
    picture(form.get(), "03-poly-parcel");
    form->PageControl11->setCurrentWidget(form->tsPolyVertices);
    // The corners run counter-clockwise and the outline is left open; the parcel check further
    // down closes it. Two corners at 100 and two at 110 average 105.
    const double outline[][3] = {{0, 0, 100}, {1000, 0, 100}, {1000, 800, 110}, {0, 800, 110}};
    for (int i = 0; i < 4; ++i)
        form->btnNewPolyPoint->click();
    auto* model = form->cxGrid9_QPPD->model();
    // The columns are found by field name, so the test does not depend on their order on the
    // screen.
    const int x = form->cxGrid9->columnOf("PPP_X");
    const int y = form->cxGrid9->columnOf("PPP_Y");
    const int z = form->cxGrid9->columnOf("PPP_Z");
    // The loop below addresses four rows by index, so a missing one ends the test here.
    ASSERT_EQ(model->rowCount(), 4);
    // Typed bottom row first, then the others.
    for (int row : {3, 0, 2, 1}) {
        EXPECT_TRUE(model->setData(model->index(row, x), outline[row][0], Qt::EditRole));
        EXPECT_TRUE(model->setData(model->index(row, y), outline[row][1], Qt::EditRole));
        EXPECT_TRUE(model->setData(model->index(row, z), outline[row][2], Qt::EditRole));
    }
    EXPECT_TRUE(takeShown().isEmpty());
    // Read back by the stored order, the vertices must come in the order of the rows, 1 to 4, and
    // not in the order of typing.
    const auto stored = rows(QStringLiteral("select PPP_ORDER, PPP_X, PPP_Y, PPP_Z from POLY_PANEL_POINTS "
                                            "where PPP_SC_ID = %1 order by PPP_ORDER")
                                 .arg(sc));
    ASSERT_EQ(stored.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stored[i][0].toInt(), i + 1);
        EXPECT_DOUBLE_EQ(stored[i][1].toDouble(), outline[i][0]);
        EXPECT_DOUBLE_EQ(stored[i][2].toDouble(), outline[i][1]);
        EXPECT_DOUBLE_EQ(stored[i][3].toDouble(), outline[i][2]);
    }
    picture(form.get(), "04-vertices");

    form->PageControl11->setCurrentWidget(form->tsPolyParcel);
    form->btnCalcAvgParcElev->click();
    // The outline is still open, so all four vertices count: (100 + 100 + 110 + 110) / 4 = 105.
    EXPECT_EQ(takeShown(), QStringList{"Elevation updated to     105.00"});
    EXPECT_EQ(form->dbPP_ELEVATION->text(), "105.00");
    picture(form.get(), "05-elevation");
    dialogs.queueYes(); // close the outline
    form->btnCheckParcel->click();
    // The check asks a question about the open outline, then reports the direction and the missing
    // edge-effect option. One queued Yes is enough, as the last two need no decision.
    EXPECT_EQ(takeShown(),
              (QStringList{"The last vertex should be the same as the first vertex. Update Parcel?",
                           "Parcel is counter-clockwise",
                           "Option to Apply Average or Manual Edge Effect are not selected"}));
    // Shows that the question took the queued answer, so none is left over for a later dialog.
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
    // Closing the outline stored a copy of the first vertex as the fifth.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from POLY_PANEL_POINTS where PPP_SC_ID = %1").arg(sc)),
              5);
    picture(form.get(), "06-checked");
    form->PageControl5->setCurrentWidget(form->tsPolyProgress);
    picture(form.get(), "06b-poly-log");
    form->PageControl5->setCurrentWidget(form->tsPolyDefinition);

    // A second parcel, its vertices typed from the last row up; the order column is the editor's.
    form->btnNewPolyPanel->click();
    // The editor numbers the code itself; this is the second parcel of the scenario.
    EXPECT_EQ(field(form->QPP, "PP_CODE"), "POLY02");
    typePolyParcel(form.get(), "1.5", "55", "2.2", "0.35", "0");
    EXPECT_TRUE(takeShown().isEmpty());
    form->PageControl11->setCurrentWidget(form->tsPolyVertices);
    for (int i = 0; i < 4; ++i)
        form->btnNewPolyPoint->click();
    const int order = form->cxGrid9->columnOf("PPP_ORDER");
    // The first number of each row is not typed: it shows the order a user might have in mind,
    // while the editor keeps its own. The next two are x and y.
    const double second[][3] = {{3, 2000, 100}, {1, 1500, 0}, {4, 1500, 100}, {2, 2000, 0}};
    // The same model now shows the vertices of the new parcel, so the column numbers found for the
    // first one still hold.
    for (int row = 3; row >= 0; --row) {
        EXPECT_TRUE(model->setData(model->index(row, x), second[row][1], Qt::EditRole));
        EXPECT_TRUE(model->setData(model->index(row, y), second[row][2], Qt::EditRole));
        EXPECT_TRUE(model->setData(model->index(row, z), 105.0, Qt::EditRole));
    }
    EXPECT_TRUE(takeShown().isEmpty());
    // The order belongs to the editor, so the column must refuse typing.
    EXPECT_FALSE(model->flags(model->index(0, order)) & Qt::ItemIsEditable);
    // The rows stay where they were made, although the last one was filled first.
    EXPECT_EQ(column(form->cxGrid9_QPPD, x), (QStringList{"2000.00", "1500.00", "1500.00", "2000.00"}));
    picture(form.get(), "06c-second-vertices");

    // A grid and two points.
    form->PageControl1->setCurrentWidget(form->tsPredPoints);
    typeGrid(form.get(), "-500", "1500", "-500", "1300", "500");
    EXPECT_EQ(takeShown(), nodesStillToMake());
    dialogs.queueYes();
    form->btnAssignAvgElevGrid->click();
    // Clears the dialogs of the node generation, so that later checks for an empty list see just
    // their own step.
    takeShown();
    // 2000 / 100 + 1 = 21 columns by 1800 / 100 + 1 = 19 rows make 399 nodes.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1").arg(sc)),
              21 * 19);
    picture(form.get(), "07-grid");
    form->PageControl4->setCurrentWidget(form->tabScat);
    for (int i = 0; i < 2; ++i) {
        form->btnAddScatPoint->click();
        type(form->dbSP_X, i == 0 ? "500" : "1500.25");
        type(form->dbSP_Y, "400");
        type(form->dbSP_Z, "500");
        type(form->dbSP_ORDER, QString::number(i + 1));
        form->navQSP->button(kelb::DataSetNavigator::Post)->click();
    }
    EXPECT_TRUE(takeShown().isEmpty());
    // The point posted last stays current, so its x is the one on the form.
    EXPECT_EQ(form->dbSP_X->text(), "1500.25");
    picture(form.get(), "08-points");
    // State-plane coordinates, as surveyors give them.
    form->btnAddScatPoint->click();
    type(form->dbSP_X, "2345678.125");
    type(form->dbSP_Y, "345678.5");
    type(form->dbSP_Z, "1234.567");
    form->navQSP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_TRUE(takeShown().isEmpty());
    // The form shows two decimals, while the database must keep the full number: rounding belongs
    // to the display and not to what is posted.
    EXPECT_EQ(form->dbSP_X->text(), "2345678.13");
    EXPECT_EQ(form->dbSP_Z->text(), "1234.57");
    // The highest id belongs to the point added last.
    const auto big =
        rows(QStringLiteral("select first 1 SP_X, SP_Y, SP_Z from SCAT_POINTS where SP_SC_ID = %1 "
                            "order by SP_ID desc")
                 .arg(sc));
    EXPECT_DOUBLE_EQ(big[0][0].toDouble(), 2345678.125);
    EXPECT_DOUBLE_EQ(big[0][1].toDouble(), 345678.5);
    EXPECT_DOUBLE_EQ(big[0][2].toDouble(), 1234.567);
    // Cancel gives back what is stored.
    form->navQSP->button(kelb::DataSetNavigator::Edit)->click();
    type(form->dbSP_X, "2345678.375");
    form->navQSP->button(kelb::DataSetNavigator::Cancel)->click();
    EXPECT_EQ(form->dbSP_X->text(), "2345678.13");
    form->btnCalcAvgElevation->click();
    EXPECT_EQ(takeShown(), QStringList{"Average Point Elevation calculated"});
    form->PageControl1->setCurrentWidget(form->tsSummary);
    picture(form.get(), "09-summary");
    for (int i = 1; i < form->PageControl7->count(); ++i) {
        form->PageControl7->setCurrentIndex(i);
        picture(form.get(), QStringLiteral("09-summary-%1").arg(i));
    }
    form->PageControl1->setCurrentWidget(form->tsMinePlan);
    form->PageControl5->setCurrentWidget(form->tsPolySummary);
    picture(form.get(), "09-poly-summary");
    form->PageControl1->setCurrentWidget(form->tsPredPoints);
    form->PageControl9->setCurrentWidget(form->tsScatSummary);
    picture(form.get(), "09-scat-summary");
    form->PageControl9->setCurrentWidget(form->tsScatChartProfile);
    picture(form.get(), "09-scat-profile");
    form->PageControl4->setCurrentWidget(form->tabGrid);
    form->PageControl6->setCurrentWidget(form->tsGridSummary);
    picture(form.get(), "09-grid-summary");
    form->PageControl6->setCurrentWidget(form->tsGridDefinition);
    form->PageControl8->setCurrentWidget(form->tsGridElevations);
    // Finds a button by its label among those visible at the moment. The page that holds it must
    // therefore be the current one first, since the children of a hidden page do not count as
    // visible. Without a match the test is marked as failed and goes on with a null pointer, which
    // the callers check.
    auto button = [&](const QString& text) -> QPushButton* {
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    };
    if (QPushButton* b = button("Show Grid"))
        b->click();
    EXPECT_TRUE(takeShown().isEmpty());
    picture(form.get(), "09-grid-elevations");
    // The page is switched before the lookup, as the button is found only while it can be seen.
    form->PageControl8->setCurrentWidget(form->tsGridContours);
    if (QPushButton* b = button("Plot Contours"))
        b->click();
    EXPECT_TRUE(takeShown().isEmpty());
    picture(form.get(), "09-grid-contours");
    form->PageControl8->setCurrentWidget(form->tsGridXYZ);
    form->chkShowGridPoints->click();
    picture(form.get(), "09-grid-xyz");
    form->PageControl1->setCurrentWidget(form->tsGeneral);
    picture(form.get(), "10-general-after");
    form->PageControl1->setCurrentWidget(form->tsScenarioPlot);
    form->btnPlotScenario->click();
    EXPECT_TRUE(takeShown().isEmpty());
    picture(form.get(), "11-plot");
    form->PageControl1->setCurrentWidget(form->tsTools);
    type(form->dbSC_TOOLS_HARDROCK, "30");
    // The value just typed is not posted yet, so the first click brings up one message. The
    // calculation succeeds after the post, and the result is compared as the two decimals shown.
    form->btnCalcSSF->click();
    EXPECT_EQ(takeShown().size(), 1); // save first
    form->btnNavPost->click();
    form->btnCalcSSF->click();
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_EQ(form->edtSSF->text(), "59.54");
    // The input of the tool is a field of the scenario, so the post has to store it with the rest
    // of the record.
    EXPECT_EQ(scalar(QStringLiteral("select SC_TOOLS_HARDROCK from SCENARIOS where SC_ID = %1").arg(sc)), 30);
    picture(form.get(), "12-tools");
    form->PageControl12->setCurrentWidget(form->tsToolsEdge);
    type(form->dbSC_TOOLS_PANEL_WIDTH, "300");
    type(form->dbSC_TOOLS_PANEL_DEPTH, "400");
    form->btnCalcEdge->click();
    EXPECT_EQ(takeShown(), QStringList{"Option not ready yet."});
    picture(form.get(), "12b-tools-edge");
    form->PageControl1->setCurrentWidget(form->tsMap);
    picture(form.get(), "13-map");
}

} // namespace

namespace {

TEST_F(EngineerWalkTest, ASymmetricPanelGivesASymmetricTroughDeepestAtItsCentre) {
    auto form = openEditor();
    const int sc = newScenario(form.get(), 0, 0);
    form->btnNewRectPanel->click();
    // The panel spans 0 to 1000 and 0 to 800, which puts its centre at (500, 400). Thickness 2 and
    // a factor of 60 percent limit the subsidence to 2 * 0.6 = 1.2.
    typeAll({{form->dbRP_WEST_BOUNDARY, "0"},
             {form->dbRP_EAST_BOUNDARY, "1000"},
             {form->dbRP_SOUTH_BOUNDARY, "0"},
             {form->dbRP_NORTH_BOUNDARY, "800"},
             {form->dbRP_ELEVATION, "0"},
             {form->dbRP_EXTR_THICKNESS, "2"},
             {form->dbRP_SUBS_FACTOR, "60"},
             {form->dbRP_TANB, "2"},
             {form->dbRP_BS_STRAIN, "0.3"},
             {form->dbRP_SLOPE_COEFF, "0.5"}});
    form->navQRP->button(kelb::DataSetNavigator::Post)->click();
    picture(form.get(), "20-rect-panel");
    // The grid reaches 500 beyond the panel on all four sides, so each node has its mirror image
    // on the grid: x = -500 pairs with 1500, and y = -500 with 1300.
    typeGrid(form.get(), "-500", "1500", "-500", "1300", "400");
    // The grid's own message is taken first, so that the node generation is left with exactly one
    // dialog below.
    EXPECT_EQ(takeShown(), nodesStillToMake());
    dialogs.queueYes();
    form->btnAssignAvgElevGrid->click();
    EXPECT_EQ(takeShown().size(), 1); // the node generation's question
    // close() returns false when the form refuses to close, for example over an open edit, and
    // then calculating makes no sense. The calculation form is opened after the editor is gone and
    // works from what was stored.
    ASSERT_TRUE(form->close());
    form.reset();
    auto calculate = std::make_unique<TfrmCalculate>(*context);
    calculate->resize(1400, 900);
    calculate->show();
    QApplication::processEvents();
    calculate->btnCalculateFinal->click();
    EXPECT_TRUE(takeShown().isEmpty());
    picture(calculate.get(), "21-calculated");
    const auto su = trough(sc);
    // The size shows that no node is missing and that no two share a key. The mirrored lookups
    // below use at(), which throws for a position that is not there.
    ASSERT_EQ(su.size(), 21u * 19u);
    // The centre is itself a node: ten steps from -500 give x = 500, and nine steps give y = 400.
    const double centre = su.at({500, 400});
    for (const auto& [xy, v] : su) {
        // Subsidence is negative downwards, so the deepest node has the smallest value. The margin
        // of 1e-9 allows for rounding between nodes that are equally deep.
        EXPECT_GE(v, centre - 1e-9) << xy.first << "," << xy.second;
        // Mirrored about x = 500 here and about y = 400 in the next check; a node on an axis is
        // compared with itself.
        EXPECT_NEAR(v, su.at({1000 - xy.first, xy.second}), 1e-6) << xy.first << "," << xy.second;
        EXPECT_NEAR(v, su.at({xy.first, 800 - xy.second}), 1e-6) << xy.first << "," << xy.second;
    }
    // The centre has to come close to the full 1.2 without passing it. The extra 0.0001 is room
    // for rounding.
    EXPECT_LT(centre, -1.0);
    EXPECT_GT(centre, -1.2001);
}

} // namespace

namespace {

TEST_F(EngineerWalkTest, AParcelTypedClockwiseSubsidesAsTheSameRectangle) {
    // The rectangle's trough, for the parcel to match.
    const int rect = addScenario("RECT", 0, 0);
    // The reference goes straight into the database, as a rectangle of 0 to 1000 by 0 to 800. Its
    // grid has 11 x 9 = 99 nodes in steps of 100 at elevation 400.
    addRect(rect, "R1", 0, 1000, 0, 800);
    addGrid(rect, "G1", 11, 9, 0, 0, 100, 400);

    auto form = openEditor();
    const int sc = newScenario(form.get(), 1, 0);
    form->btnNewPolyPanel->click();
    typePolyParcel(form.get(), "2", "60", "2", "0.3", "0.5");
    // From the origin up the y axis first and then along x, so the outline runs clockwise; it is
    // also left open.
    const double outline[][2] = {{0, 0}, {0, 800}, {1000, 800}, {1000, 0}};
    for (int i = 0; i < 4; ++i)
        form->btnNewPolyPoint->click();
    auto* model = form->cxGrid9_QPPD->model();
    for (int row = 0; row < 4; ++row) {
        // Without a role setData takes Qt::EditRole, the same as typing into the cell.
        EXPECT_TRUE(model->setData(model->index(row, form->cxGrid9->columnOf("PPP_X")), outline[row][0]));
        EXPECT_TRUE(model->setData(model->index(row, form->cxGrid9->columnOf("PPP_Y")), outline[row][1]));
        EXPECT_TRUE(model->setData(model->index(row, form->cxGrid9->columnOf("PPP_Z")), 0.0));
    }
    form->btnCalcAvgParcElev->click();
    // The one answer is for closing the outline. The average brings up a message with no choice,
    // and turning the outline to counter-clockwise is announced, not asked.
    dialogs.queueYes();
    form->btnCheckParcel->click();
    EXPECT_EQ(takeShown(),
              (QStringList{"Elevation updated to       0.00",
                           "The last vertex should be the same as the first vertex. Update Parcel?",
                           "Parcel is clockwise. Will convert to counter-clockwise.",
                           "Option to Apply Average or Manual Edge Effect are not selected"}));
    // The same extent, step and elevation as the reference grid, so that the nodes of both
    // scenarios have the same keys.
    typeGrid(form.get(), "0", "1000", "0", "800", "400");
    dialogs.queueYes();
    form->btnAssignAvgElevGrid->click();
    takeShown();
    ASSERT_TRUE(form->close());
    form.reset();

    auto calculate = std::make_unique<TfrmCalculate>(*context);
    calculate->show();
    QApplication::processEvents();
    // Both scenarios are calculated in turn through the form. Scenario01 is the code the editor
    // gave to the one typed in.
    for (const char* code : {"RECT", "Scenario01"}) {
        QAbstractItemModel* list = calculate->cxGridSC->model();
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->index(row, 0).data().toString().trimmed() == code) {
                // Selecting a row from code raises no click, so the handler of the click is called
                // as well to make the row the chosen scenario.
                calculate->cxGridSC->selectRow(row);
                calculate->cxGridSCCellClick();
            }
        calculate->btnCalculateFinal->click();
        EXPECT_TRUE(takeShown().isEmpty());
    }
    const auto a = trough(rect), b = trough(sc);
    ASSERT_EQ(a.size(), 99u);
    ASSERT_EQ(b.size(), 99u);
    // The two troughs need to agree closely but not digit for digit. At v = -1.2 the tolerance is
    // 0.002 + 0.012 = 0.014, and the fixed part keeps the check usable at the edge, where v is
    // near zero.
    for (const auto& [xy, v] : a)
        EXPECT_NEAR(b.at(xy), v, 2e-3 + 1e-2 * std::fabs(v)) << xy.first << "," << xy.second;
}

} // namespace

namespace {

TEST_F(EngineerWalkTest, ElevationsAndDynamicMeasurementsTypedIn) {
    auto form = openEditor();
    const int sc = newScenario(form.get(), -1, 2);
    // An extent that is no whole number of steps: the nodes stop at the last whole step.
    typeGrid(form.get(), "0", "1050", "0", "333", "400");
    EXPECT_EQ(takeShown(), nodesStillToMake());
    dialogs.queueYes();
    form->btnAssignAvgElevGrid->click();
    EXPECT_EQ(takeShown().size(), 1);
    // 1050 / 100 gives ten whole steps and so 11 columns, the last at x = 1000. 333 / 100 gives
    // three and so 4 rows, the last at y = 300. Together they make 44 nodes.
    EXPECT_EQ(form->dbGP_GRID_COLUMNS->text(), "11");
    EXPECT_EQ(form->dbGP_GRID_ROWS->text(), "4");
    EXPECT_EQ(form->dbGP_GPD_NO_POINTS->text(), "44");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1").arg(sc)),
              44);

    // Two points without elevations, then one elevation for both from the summary page.
    form->PageControl1->setCurrentWidget(form->tsPredPoints);
    form->PageControl4->setCurrentWidget(form->tabScat);
    for (int i = 0; i < 2; ++i) {
        // Neither an elevation nor an order is typed, and both points get the same position; the
        // posts must go through all the same.
        form->btnAddScatPoint->click();
        type(form->dbSP_X, "10");
        type(form->dbSP_Y, "10");
        form->navQSP->button(kelb::DataSetNavigator::Post)->click();
    }
    form->btnCalcAvgElevation->click();
    EXPECT_EQ(takeShown(), QStringList{"Average Point Elevation calculated"});
    // With no elevation to average the field stays empty, which keeps it apart from a true average
    // of zero.
    EXPECT_EQ(form->dbSC_SP_ELEVATION_AVG->text(), "");
    form->PageControl9->setCurrentWidget(form->tsScatSummary);
    // Lets the summary page come up before its rows are selected.
    QApplication::processEvents();
    form->cxGrid5QSP_Grid->selectAll();
    // A negative elevation is a valid entry. Both points get it, so the average shown afterwards
    // is -12.50 too.
    dialogs.queueInput(QStringLiteral("-12.5"));
    dialogs.queueYes();
    form->btnAssignElevScat->click();
    EXPECT_EQ(takeShown().size(), 2); // the input box and the confirmation
    EXPECT_EQ(
        scalar(
            QStringLiteral("select count(*) from SCAT_POINTS where SP_SC_ID = %1 and SP_Z = -12.5").arg(sc)),
        2);
    EXPECT_EQ(form->dbSC_SP_ELEVATION_AVG->text(), "-12.50");

    // Measurements typed into their grid, shown and stored as typed, and charted.
    form->PageControl9->setCurrentWidget(form->tsScatDefinition);
    form->PageControl10->setCurrentWidget(form->tsManageDynamic);
    for (int i = 0; i < 3; ++i)
        form->btnAddDynamic->click();
    EXPECT_TRUE(takeShown().isEmpty());
    auto* m = form->cxGrid6_QSPD_Grid->model();
    ASSERT_EQ(m->rowCount(), 3);
    const int date = form->cxGrid6->columnOf("SPD_DATE"), dist = form->cxGrid6->columnOf("SPD_DIST_TO_FACE"),
              su = form->cxGrid6->columnOf("SPD_SU");
    // The dates run backwards from row to row, which would give the rows away if the grid sorted
    // them by date.
    const char* dates[] = {"2024-03-01", "2024-02-01", "2024-01-01"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(m->setData(m->index(row, date), QString::fromLatin1(dates[row]), Qt::EditRole));
        // Distances on both sides of the face: -50, 50 and 150.
        EXPECT_TRUE(m->setData(m->index(row, dist), -50.0 + 100 * row, Qt::EditRole));
        // In row 0 this is -0.1 * 0, a negative zero, and the grid must show it as 0.000 without a
        // sign.
        EXPECT_TRUE(m->setData(m->index(row, su), -0.1 * row, Qt::EditRole));
    }
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_EQ(column(form->cxGrid6_QSPD_Grid, date), (QStringList{"2024-03-01", "2024-02-01", "2024-01-01"}));
    EXPECT_EQ(column(form->cxGrid6_QSPD_Grid, dist), (QStringList{"-50.00", "50.00", "150.00"}));
    EXPECT_EQ(column(form->cxGrid6_QSPD_Grid, su), (QStringList{"0.000", "-0.100", "-0.200"}));
    // The measurements must belong to the point that is current on the form and be active from the
    // start, without the option being set by hand.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCAT_POINTS_DYNAMIC where SPD_SC_ID = %1 and "
                                    "SPD_ACTIVE_OPT = 1 and SPD_SP_ID = %2")
                         .arg(sc)
                         .arg(form->currentRecords().SP_ID)),
              3);
    picture(form.get(), "30-dynamic");
    form->PageControl10->setCurrentWidget(form->tsChartDynamic);
    // The chart is drawn from the three rows just typed and must bring up no dialog.
    form->btnChartDynamicMeas->click();
    EXPECT_TRUE(takeShown().isEmpty());
    picture(form.get(), "31-dynamic-chart");
}

} // namespace
