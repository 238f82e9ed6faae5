// The editor's estimates: the supercritical subsidence factor and the edge-effect offsets for each
// option, as formulas and as the editor updates them while the user types and clicks.
#include "scenarios/parcel_estimates.h"

#include "app/kelb_utils.h"
#include "scenarios/parcel_estimates_core.h"
#include "tests/scenarios/scenario_editor_fixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kelb::test::ScenarioEditorTest;
namespace pe = kelb::parcel_estimates;

// The factor falls as the hardrock share grows: 76.64 at 0, 76.09 at 5 and 39.51 at 50 percent.
// Room and pillar gives about 0.85 of the other value, such as 65.09 for 76.64. The function takes
// the text of the edit, and text that is no number gives no result instead of a zero.
TEST(ParcelEstimates, SupercriticalFactorForEachMiningMethod) {
    struct Case {
        const char* hardrock;
        bool roomAndPillar;
        // A null pointer stands for "no result expected".
        const char* factor;
    } cases[] = {{"0", false, "76.64"}, {"0", true, "65.09"},  {"50", false, "39.51"},
                 {"50", true, "33.56"}, {"5", false, "76.09"}, {"abc", false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hardrock);
        const auto text = pe::superCritFactorText(c.hardrock, c.roomAndPillar);
        if (c.factor)
            EXPECT_EQ(text.value_or("<none>"), c.factor);
        else
            EXPECT_FALSE(text);
    }
}

// The offset depends on r = width / depth and scales with the depth. At r = 0.4 it is 0; 400 over
// 400 is r = 1 and gives 90, or 0.225 of the depth; 1000 over 400 is r = 2.5 and gives 100, or
// 0.25. Estimate 1 gives 70.4 and 80 for the same two parcels. A depth of zero or less gives 0,
// but a missing estimate gives no offset at all.
TEST(ParcelEstimates, AverageEdgeEffectByWidthDepthAndEstimate) {
    struct Case {
        double width, depth;
        std::optional<int> estimate;
        std::optional<double> offset;
    } cases[] = {
        {400, 1000, 0, 0.0},  {400, 400, 0, 90.0},
        {400, 400, 1, 70.4},  {1000, 400, 0, 100.0},
        {1000, 400, 1, 80.0}, {400, 0, 0, 0.0},
        {400, -50, 1, 0.0},   {400, 400, std::nullopt, std::nullopt},
        {199, 400, 0, 0.0},   {200, 400, 0, 30.0}, // r = 0.5 starts the rule: 0.375 - 0.3 = 0.075
    };
    for (const Case& c : cases) {
        // Packs both numbers into one trace value: 400 wide at 1000 deep reads 4001000.
        SCOPED_TRACE(c.width * 10000 + c.depth);
        pe::EdgeEffectInput in;
        // Equal averages keep depthsDiffer false, so the cases test the offset rule alone.
        in.actualAverageElevation = in.storedAverageElevation = 500.0;
        // Depth is the surface average less the parcel elevation: for a depth of 1000 the parcel
        // lies at -500.
        in.parcelElevation = 500.0 - c.depth;
        in.west = 1000.0;
        in.east = 1000.0 + c.width;
        in.estimate = c.estimate;
        const pe::EdgeEffectEstimate e = pe::AverageEdgeEffect(in);
        EXPECT_FALSE(e.depthsDiffer);
        // Must hold before the offsets are dereferenced below; it also covers the case where
        // neither side has one.
        ASSERT_EQ(e.offset.has_value(), c.offset.has_value());
        if (c.offset) {
            EXPECT_NEAR(*e.offset, *c.offset, 1e-9);
        }
    }
    // Only a rib value of 0 receives the offset. The other values, 1 and -1, both give "0.00".
    const auto texts = pe::autoEdgeOffsetTexts(90.0, {0, 1, 0, -1});
    EXPECT_EQ(texts, (std::array<QString, 4>{"90.00", "0.00", "90.00", "0.00"}));
}

// A suite of its own for the tests that need the editor, as GoogleTest does not allow TEST and
// TEST_F under one suite name.
class ParcelEstimatesTest : public ScenarioEditorTest {};

TEST_F(ParcelEstimatesTest, TheFactorFollowsTheTypingOfPercentHardrock) {
    const int sc = addScenario("S1", 0, 1);
    // The stored 11.0 is not what 0 percent gives (76.64), so a calculation during loading would
    // show up at once.
    const int rp = addRect(sc, "R1", 0, 400, 0, 400,
                           {{"RP_SUBS_FACTOR_OPT", 1},
                            {"RP_PERCENT_HARDROCK", 0.0},
                            {"RP_SUBS_FACTOR_AUTO_CALC", 11.0},
                            {"RP_SUBS_FACTOR_PANEL_OPT", 0}});
    auto form = openEditor();
    // Nothing is computed while a record loads.
    EXPECT_EQ(form->dbRP_SUBS_FACTOR_AUTO_CALC->text(), "11.00");
    type(form->dbRP_PERCENT_HARDROCK, "5");
    EXPECT_EQ(form->dbRP_SUBS_FACTOR_AUTO_CALC->text(), "76.09");
    // Adds to the text instead of replacing it: "5" becomes "50", and the factor follows the
    // single keystroke.
    QTest::keyClicks(form->dbRP_PERCENT_HARDROCK, "0");
    EXPECT_EQ(form->dbRP_SUBS_FACTOR_AUTO_CALC->text(), "39.51");
    // A keystroke that makes no valid number leaves the last factor in place.
    QTest::keyClicks(form->dbRP_PERCENT_HARDROCK, "x");
    EXPECT_EQ(form->dbRP_SUBS_FACTOR_AUTO_CALC->text(), "39.51");
    type(form->dbRP_PERCENT_HARDROCK, "0");
    // Changing the mining method recalculates too: 76.64 for 0 percent becomes 65.09.
    form->dbRP_SUBS_FACTOR_PANEL_OPT->click();
    EXPECT_EQ(form->dbRP_SUBS_FACTOR_AUTO_CALC->text(), "65.09");
    // Unticking the automatic factor computes nothing; ticking it again does.
    form->dbRP_SUBS_FACTOR_OPT->click();
    type(form->dbRP_PERCENT_HARDROCK, "50");
    EXPECT_EQ(form->dbRP_SUBS_FACTOR_AUTO_CALC->text(), "65.09");
    // Ticking the option uses the values as they are now, 50 percent typed in the meantime and
    // room and pillar, hence 33.56.
    form->dbRP_SUBS_FACTOR_OPT->click();
    EXPECT_EQ(form->dbRP_SUBS_FACTOR_AUTO_CALC->text(), "33.56");
    form->navQRP->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_TRUE(takeShown().isEmpty());
    // The record stores the two-decimal value that the edit shows.
    EXPECT_EQ(
        rows(QStringLiteral("select RP_SUBS_FACTOR_AUTO_CALC from RECT_PANELS where RP_ID = %1").arg(rp)),
        (std::vector<QVariantList>{{33.56}}));

    // The polygonal parcel's factor the same way.
    const int s2 = addScenario("S2", 1, 1);
    addParcel(s2, "P1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}},
              {{"PP_SUBS_FACTOR_OPT", 1}, {"PP_SUBS_FACTOR_PANEL_OPT", 1}});
    form->ReopenDatasets();
    choose(form->cxGrid1, "S2");
    type(form->dbPP_PERCENT_HARDROCK, "0");
    EXPECT_EQ(form->dbPP_SUBS_FACTOR_AUTO_CALC->text(), "65.09");
    // Drops the typed change, so the parcel is no longer in editing when the datasets are
    // reopened.
    form->navQPP->button(kelb::DataSetNavigator::Cancel)->click();

    // The "Tools" page: guards, the scenario's mining method, and the edge page that is not ready.
    exec(
        QStringLiteral("update SCENARIOS set SC_TOOLS_HARDROCK = 50, SC_TOOLS_PANEL_OPT = 1 where SC_ID = %1")
            .arg(s2));
    form->ReopenDatasets();
    choose(form->cxGrid1, "S2");
    form->btnCalcSSF->click();
    EXPECT_EQ(form->edtSSF->text(), "33.56");
    // Leaves the scenario with an unsaved change. The button then answers with standard message 3,
    // and Cancel below ends the editing.
    type(form->dbSC_TOOLS_HARDROCK, "0");
    form->btnCalcSSF->click();
    EXPECT_EQ(takeShown(), QStringList{kelb::StandardMessageText(3).value()});
    form->btnNavCancel->click();
    form->btnCalcEdge->click();
    EXPECT_EQ(takeShown(), QStringList{"Option not ready yet."});
    EXPECT_TRUE(form->edtEdgeEffectOffset->text().isEmpty());
}

TEST_F(ParcelEstimatesTest, AutoOffsetsFollowTheRibsAndTheEstimate) {
    const int sc = addScenario("S1", 0, 1);
    // Points at 400 over a seam at 0; the scenario's stored average is not up to date.
    addPoint(sc, "A", 0, 0, 400.0, 1);
    addPoint(sc, "B", 100, 0, 400.0, 2);
    // The parcel is 400 wide and lies 400 below the points, so r = 1 as in the formula test: 90
    // for estimate 0 and 70.40 for estimate 1.
    const int rp = addRect(sc, "R1", 1000, 1400, 0, 400,
                           {{"RP_EDGE_EFFECT_OPT", 0},
                            {"RP_EDGE_EFFECT_ESTIM_OPT", 0},
                            {"RP_WEST_BOUND_YIELD_OPT", 0},
                            {"RP_EAST_BOUND_YIELD_OPT", 1},
                            {"RP_SOUTH_BOUND_YIELD_OPT", 0},
                            {"RP_NORTH_BOUND_YIELD_OPT", 1}});
    auto form = openEditor();
    form->bgRectEdgeEffect->button(1)->click();
    // The depth from the stored average, 0, differs from the 400 of the points. The user is told,
    // and the calculation still goes on with the actual depth.
    EXPECT_EQ(takeShown(),
              QStringList{"Overburden depth should be adjusted.\r\nCurrent depth is 0.00\r\nActual "
                          "depth is 400.00"});
    EXPECT_EQ(form->dbRP_AVERAGE_DEPTH->text(), "400.00");
    // West and south have rib value 0 and take the offset, east and north have 1 and get 0.00.
    EXPECT_EQ(form->dbRP_WEST_BOUNDARY_EDGE_AUTO->text(), "90.00");
    EXPECT_EQ(form->dbRP_EAST_BOUNDARY_EDGE_AUTO->text(), "0.00");
    EXPECT_EQ(form->dbRP_SOUTH_BOUNDARY_EDGE_AUTO->text(), "90.00");
    EXPECT_EQ(form->dbRP_NORTH_BOUNDARY_EDGE_AUTO->text(), "0.00");
    // The average is stored now: the next computation finds it current.
    EXPECT_EQ(form->dbSC_SP_ELEVATION_AVG->text(), "400.00");
    form->bgEdgeEstimate->button(1)->click();
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_EQ(form->dbRP_WEST_BOUNDARY_EDGE_AUTO->text(), "70.40");
    // Moving the east rib to 0 gives it the offset of the current estimate, 70.40.
    form->bgEastRib->button(0)->click();
    EXPECT_EQ(form->dbRP_EAST_BOUNDARY_EDGE_AUTO->text(), "70.40");
    form->navQRP->button(kelb::DataSetNavigator::Post)->click();
    // No second notice about the depth, because the first calculation brought the stored average
    // up to date.
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_EQ(
        rows(QStringLiteral("select RP_WEST_BOUNDARY_EDGE_AUTO, RP_EAST_BOUNDARY_EDGE_AUTO, "
                            "RP_NORTH_BOUNDARY_EDGE_AUTO, RP_AVERAGE_DEPTH from RECT_PANELS where RP_ID = %1")
                 .arg(rp)),
        (std::vector<QVariantList>{{70.4, 70.4, 0.0, 400.0}}));

    // A seam at the surface: depth 0, the depth edit red, offsets 0.
    exec(QStringLiteral("update RECT_PANELS set RP_ELEVATION = 400 where RP_ID = %1").arg(rp));
    form->ReopenDatasets();
    // The west rib already has this value, so the click serves only to start a new calculation
    // with the changed elevation.
    form->bgWestRib->button(0)->click();
    EXPECT_EQ(form->dbRP_AVERAGE_DEPTH->text(), "0.00");
    // The red background marks a depth that is not above zero; 400 less 400 leaves 0.
    EXPECT_EQ(form->dbRP_AVERAGE_DEPTH->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(form->dbRP_WEST_BOUNDARY_EDGE_AUTO->text(), "0.00");
    form->navQRP->button(kelb::DataSetNavigator::Cancel)->click();
}

} // namespace
