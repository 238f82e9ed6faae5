// The scenario editor's launchers of the levelling, dipping-grid and angle-of-draw tools: what each
// checks before it opens its form, and what it hands over.
#include "scenarios/tools/tool_launchers.h"

#include "app/kelb_utils.h"
#include "scenarios/tools/angle_of_draw.h"
#include "scenarios/tools/dipping_grid.h"
#include "scenarios/tools/level_scenario.h"
#include "tests/scenarios/launcher_fixture.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each scenario in this test breaks or meets one launcher precondition. The editor is moved to a
// scenario, a tool's button is pressed, and the test checks the message shown or the form that
// opens. Refusals are tried first. The accepted cases then also need a confirmation, whose answer
// is queued beforehand. The scenarios are stored before the editor opens, and the later steps
// reuse that one editor.
class ToolLaunchersTest : public kelb::test::LauncherTest {};

TEST_F(ToolLaunchersTest, EachLauncherChecksWhatItsToolNeeds) {
    // The first number picks the mine plan, where 0 is refused as not polygonal. The second picks
    // the prediction points: 0 gridded, 1 scattered, 2 neither one alone.
    const int rect = addScenario("RECT", 0, 1);
    const int mixed = addScenario("MIXED", 1, 2);
    const int random = addScenario("RANDOM", 1, 1);
    const int profile = addScenario("PROFILE", 1, 1);
    exec(QStringLiteral("update SCENARIOS set SC_SP_SCAT_PROFILE_OPT = 1 where SC_ID = %1").arg(profile));
    const int gridded = addScenario("GRIDDED", 1, 0);
    addGrid(gridded, "EMPTY", 10, 5, 0, 0, 10, 1.0);
    // This empties the whole node table, so it must run before SHORT is added. EMPTY keeps its
    // definition but has no nodes.
    exec("delete from GRID_POINT_DETAILS");
    const int shortGrid = addGrid(gridded, "SHORT", 10, 5, 0, 0, 10, 1.0);
    // Leaves 49 of the 50 nodes. The delete names no grid, which works because EMPTY has no nodes
    // left to lose.
    exec("delete from GRID_POINT_DETAILS where GPD_ROW = 5 and GPD_COL = 10");
    auto form = openEditor();
    for (QPushButton* b : {form->btnAdjustDipping, form->btnCalcAngleofDraw, form->btnCreateDipSurface}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_NE(b->toolTip(), kelb::notAvailableText());
    }
    const QString polygonal = "This process is only valid for mine plans defined as polygonal parcels";
    struct Case {
        int scenario;
        QPushButton* button;
        QString shown;
    } cases[] = {
        {rect, form->btnAdjustDipping, polygonal},
        {rect, form->btnCalcAngleofDraw, polygonal},
        {mixed, form->btnAdjustDipping,
         "This process is only valid for either gridded or scattered prediction points"},
        {mixed, form->btnCalcAngleofDraw, "This process is only valid for scattered prediction points"},
        {random, form->btnCalcAngleofDraw,
         "The sequence of scattered points needs to be designated as \"profile\"."},
        {random, form->btnCreateDipSurface, msg(4, "Prediction Grid")},
        {gridded, form->btnCreateDipSurface,
         "Grid not initialized. Assign average elevation to grid points to proceed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // No grid is located here, so the last case relies on the grid list standing on EMPTY.
        form->locate(form->QDD_Grid, c.scenario);
        EXPECT_FALSE(opens(*form, c.button));
        EXPECT_EQ(takeShown(), QStringList{c.shown});
    }
    // The second grid misses one node of its 10 x 5.
    form->locate(form->QDD_Grid, gridded);
    form->locate(form->QGP_Grid, shortGrid);
    EXPECT_FALSE(opens(*form, form->btnCreateDipSurface));
    EXPECT_EQ(
        takeShown(),
        QStringList{
            "Grid points do not match grid definition. Assign average elevation to grid points to proceed"});
    // A "No" opens nothing; gridded and scattered scenarios pass the levelling's checks.
    for (int sc : {gridded, random}) {
        form->locate(form->QDD_Grid, sc);
        // The answer is queued before the press, because the launcher asks its question while the
        // press is being handled.
        dialogs.queueNo();
        EXPECT_FALSE(opens(*form, form->btnAdjustDipping));
        dialogs.queueYes();
        EXPECT_TRUE(opens(*form, form->btnAdjustDipping));
        EXPECT_EQ(g().CurrentScenarioID, sc);
        EXPECT_EQ(form->currentRecords().SC_ID, sc);
    }
    takeShown();
    form->locate(form->QDD_Grid, profile);
    dialogs.queueYes();
    // The callback gets the opened form, whose title proves that the located scenario was handed
    // over.
    EXPECT_TRUE(drive<TfrmAngleOfDraw>(*form, form->btnCalcAngleofDraw, [&](TfrmAngleOfDraw& tool) {
        EXPECT_EQ(tool.windowTitle(), "Angle of Draw Calculations-Scenario: PROFILE");
    }));
    EXPECT_EQ(form->currentRecords().SC_ID, profile);
}

} // namespace
