// Result charts as data: profile distances, RMSE over the measured pairs, the dynamic charts in
// both modes, grid-node charts and sections, read from a project database.
#include "calc/result_charts_core.h"

#include "tests/calc/final_run_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelb;

TEST(ProfileAbscissae, RunningSumOfStraightDistances) {
    // The steps are 50 (a 3-4-5 triangle) and 60, so the third point lies at 110.
    EXPECT_EQ(ProfileAbscissae({{0, 0}, {30, 40}, {30, 100}}), (std::vector<double>{0, 50, 110}));
    EXPECT_TRUE(ProfileAbscissae({}).empty());
}

TEST(ChartQuantities, ItemsComponentsAndSuffixes) {
    EXPECT_EQ(ChartQuantityItems().size(), 12);
    EXPECT_EQ(ChartQuantityOfIndex(4)->kind, ChartKind::Displacement);
    // Components count within their kind, not over the whole list: index 4 is component 4 of the
    // displacements, index 9 is component 3 of a later group.
    EXPECT_EQ(ChartQuantityOfIndex(4)->component, 4);
    EXPECT_EQ(ChartQuantityOfIndex(9)->component, 3);
    EXPECT_EQ(ChartQuantityOfIndex(11)->kind, ChartKind::Strain);
    // An index outside 0 to 11 gives no quantity; -1 is what Qt lists report when nothing is
    // selected.
    EXPECT_FALSE(ChartQuantityOfIndex(-1));
    EXPECT_FALSE(ChartQuantityOfIndex(12));
    EXPECT_EQ(ComponentSuffix(3), QString("max"));
    EXPECT_TRUE(ComponentSuffix(4).isEmpty());
    // For quantity 0 the question comes at 150 but not at 100; for quantity 1 not even at 150.
    EXPECT_TRUE(ProfileNeedsQuestion(0, 150));
    EXPECT_FALSE(ProfileNeedsQuestion(1, 150));
    EXPECT_FALSE(ProfileNeedsQuestion(0, 100));
}

TEST(SectionItems, RowsAndColumnsWithTheirCoordinates) {
    // Item n lies at start + (n - 1) * step, so the third is 100 + 2 * 25 = 150.
    EXPECT_EQ(SectionItems(3, 100, 25), (QStringList{"1 @ 100", "2 @ 125", "3 @ 150"}));
    const auto choice = ParseSectionItem("12 @ 137.5");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->number, 12);
    // The coordinate stays text, so a section title can show the digits of the list unchanged.
    EXPECT_EQ(choice->coordinateText, QString("137.5"));
    // The blank before the sign is part of the format; without it the item is refused.
    EXPECT_FALSE(ParseSectionItem("1@ 5"));
    EXPECT_FALSE(ParseSectionItem("no at sign"));
    EXPECT_FALSE(ParseSectionItem(""));
}

namespace {

class ChartDataTest : public kelb::test::FinalRunTest {
protected:
    plat::db::Transaction& tr() { return context->DMMain->IBTransAC1; }
};

} // namespace

TEST_F(ChartDataTest, ProfileRmseDividesByTheMeasuredPairs) {
    const int sc = addScenario("S", 0, 1);
    // Ten points along X, 10 apart; measured at two of them.
    for (int i = 0; i < 10; ++i) {
        QVariantMap v{{"SP_SU", -0.1 * i}};
        // The sum is a measured value of 0, which must count as a measurement, unlike a missing
        // one. It differs from the calculated -0.3 by 0.3.
        if (i == 3)
            v["SP_SU_MEASURED"] = -0.3 + 0.3;
        if (i == 7)
            v["SP_SU_MEASURED"] = -0.7 - 0.4;
        addPoint(sc, QString("P%1").arg(i), i * 10.0, 0, 0.0, i + 1, v);
    }
    const ChartContent c = BuildFinalProfile(tr(), sc, 0, " (m)");
    EXPECT_EQ(c.title, QStringList{"Final Subsidence"});
    EXPECT_EQ(c.leftTitle, QString("Subsidence (m)"));
    EXPECT_EQ(c.bottomTitle, QString("Horizontal Distance Along Profile (m)"));
    ASSERT_EQ(c.series.size(), 2u);
    EXPECT_EQ(c.series[0].title, QString("Calculated"));
    EXPECT_EQ(c.series[0].colour, SeriesColour::Red);
    EXPECT_EQ(c.series[1].colour, SeriesColour::Black);
    EXPECT_EQ(c.series[0].penWidth, 3);
    // All ten calculated points are drawn but only the two measured ones, each at its own distance
    // along the profile. Dividing the RMSE by all ten would give 0.158.
    EXPECT_EQ(c.series[0].points.size(), 10);
    EXPECT_EQ(c.series[1].points.size(), 2);
    EXPECT_DOUBLE_EQ(c.series[1].points[1].x(), 70.0);
    // sqrt((0.3^2 + 0.4^2) / 2) = 0.354
    EXPECT_EQ(c.rmseText, QString("RMSE=0.354"));
}

TEST_F(ChartDataTest, ProfileWithAMissingCalculatedValueShowsNoRmse) {
    const int sc = addScenario("S", 0, 1);
    addPoint(sc, "A", 0, 0, 0.0, 1, {{"SP_VX", 1.0}, {"SP_VX_MEASURED", 1.5}, {"SP_VX_SLOPE", 2.0}});
    // B has a measurement but no calculated value, so the pair is broken on the calculated side.
    addPoint(sc, "B", 30, 40, 0.0, 2, {{"SP_VX_MEASURED", 2.0}});
    const ChartContent vx = BuildFinalProfile(tr(), sc, 1, " (m)");
    EXPECT_EQ(vx.title, QStringList{"Final Horizontal Displacement along X"});
    EXPECT_EQ(vx.series[0].title, QString("Disp along X Calculated"));
    EXPECT_TRUE(vx.incomplete);
    // The RMSE is left out altogether, not worked out from A alone, which would have given 0.5.
    EXPECT_TRUE(vx.rmseText.isEmpty());
    // Displacement draws measured values even where the calculated one is missing.
    EXPECT_EQ(vx.series[1].points.size(), 2);
    EXPECT_DOUBLE_EQ(vx.series[1].points[1].x(), 50.0);
    // Component 4 has an empty suffix, so the title ends in the blank that stands before it.
    const ChartContent vxs = BuildFinalProfile(tr(), sc, 4, " (m)");
    EXPECT_EQ(vxs.title, QStringList{"Final Horizontal Displacement "});
}

TEST_F(ChartDataTest, MagnitudeMembersNeedBothMeasurements) {
    const int sc = addScenario("S", 0, 1);
    addPoint(sc, "A", 0, 0, 0.0, 1, {{"SP_TM", 5.0}, {"SP_TX_MEASURED", 3.0}, {"SP_TY_MEASURED", 4.0}});
    addPoint(sc, "B", 10, 0, 0.0, 2, {{"SP_TM", 1.0}, {"SP_TX_MEASURED", 1.0}});
    const ChartContent tm = BuildFinalProfile(tr(), sc, 9, " (m)");
    EXPECT_EQ(tm.leftTitle, QString("Slope (%)"));
    // A's measured magnitude is sqrt(3^2 + 4^2) = 5. B has no measured Y part and must be dropped:
    // with that part taken as 0 its magnitude would be 1, equal to the calculated value, and the
    // RMSE would still read 0.000. Only this count tells the two apart.
    ASSERT_EQ(tm.series[1].points.size(), 1);
    EXPECT_DOUBLE_EQ(tm.series[1].points[0].y(), 5.0);
    EXPECT_EQ(tm.rmseText, QString("; RMSE_tm=0.000"));
}

TEST_F(ChartDataTest, DynamicChartOfAScatteredPointInBothModes) {
    const int sc = addScenario("S", 0, 1);
    const int sp = addPoint(sc, "A", 0, 0, 0.0, 1, {{"SP_DYNAMIC_OPT", 1}});
    for (int i = 0; i < 3; ++i)
        insert("SCAT_POINTS_DYN_RESULTS", "SPDR_ID",
               {{"SPDR_SC_ID", sc},
                {"SPDR_SP_ID", sp},
                {"SPDR_DIST_TO_FACE", 100.0 * i},
                {"SPDR_SU", -0.1 * i},
                {"SPDR_SU_FINAL", -0.5},
                {"SPDR_VX", 0.01 * i},
                {"SPDR_VX_FINAL", 0.05}});
    insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
           {{"SPD_SC_ID", sc},
            {"SPD_SP_ID", sp},
            {"SPD_DIST_TO_FACE", 100.0},
            {"SPD_SU", -0.2},
            {"SPD_ACTIVE_OPT", 1}});
    const ChartContent m0 = BuildScatPointDynamic(tr(), sp, 0, 0, 1, true, " (ft)");
    EXPECT_EQ(m0.title, QStringList{"Dynamic Subsidence"});
    EXPECT_EQ(m0.bottomTitle, QString("Horizontal Distance to Face Location (ft)"));
    ASSERT_EQ(m0.series.size(), 3u);
    // The series are found by position: 0 dynamic, 1 final, 2 measured.
    EXPECT_EQ(m0.series[2].title, QString("Measured"));
    EXPECT_EQ(m0.series[2].colour, SeriesColour::Next);
    EXPECT_EQ(m0.series[0].points.size(), 3);
    EXPECT_EQ(m0.series[2].points.size(), 1);
    // One line for each result row comes first, in order of distance, then the measured ones.
    // Reading with value() gives an empty string for a missing line, so the check fails without a
    // crash.
    EXPECT_EQ(m0.logLines.value(1), QString("dist=100 -subs final=-0.5 -subs dyn=-0.1"));
    EXPECT_EQ(m0.logLines.value(3), QString("dist=100 -subs meas=-0.2"));
    // Mode 0 shows no RMSE, although the measurement at 100 has a calculated partner.
    EXPECT_TRUE(m0.rmseText.isEmpty());
    // Mode 1: a single paired measurement shows no RMSE.
    const ChartContent m1 = BuildScatPointDynamic(tr(), sp, 0, 1, 1, true, " (ft)");
    EXPECT_EQ(m1.series[2].points.size(), 1);
    EXPECT_TRUE(m1.rmseText.isEmpty());
    insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
           {{"SPD_SC_ID", sc},
            {"SPD_SP_ID", sp},
            {"SPD_DIST_TO_FACE", 200.0},
            {"SPD_SU", -0.1},
            {"SPD_ACTIVE_OPT", 1}});
    const ChartContent m2 = BuildScatPointDynamic(tr(), sp, 0, 1, 1, false, " (ft)");
    // The hidden series stays in the list, empty, so the measured one keeps its position.
    EXPECT_TRUE(m2.series[1].points.isEmpty()); // final values not charted
    // The measurements are paired with the dynamic values at the same distance, not the final
    // ones: -0.2 against -0.1 and -0.1 against -0.2 both differ by 0.1. Against the final -0.5 the
    // result would be 0.354.
    EXPECT_EQ(m2.rmseText, QString("RMSE=0.100"));
    const ChartContent disp = BuildScatPointDynamic(tr(), sp, 1, 0, 0, true, " (ft)");
    EXPECT_EQ(disp.title, QStringList{"Dynamic and Final Displacements"});
    // With 0 as the fifth argument this chart holds two series instead of three.
    EXPECT_EQ(disp.series.size(), 2u);
    EXPECT_EQ(disp.series[0].title, QString("Dynamic Disp along X"));
    const ChartContent strain = BuildScatPointDynamic(tr(), sp, 10, 0, 1, true, " (ft)");
    EXPECT_EQ(strain.leftTitle, QString("Strain (1/1000)"));
    EXPECT_TRUE(strain.series[0].points.isEmpty()); // rows without strain values are not drawn
}

TEST_F(ChartDataTest, GridNodeChartAndSections) {
    const int sc = addScenario("G", 0, 0);
    const int gp = addGrid(sc, "G1", 3, 2, 100, 200, 20, 50);
    // Row 1 gets -0.1, -0.2 and -0.3 along its columns; row 2 keeps no subsidence, which the empty
    // section below relies on.
    exec(QString("update GRID_POINT_DETAILS set GPD_SU = -GPD_COL * 0.1 where GPD_GP_ID = %1 and GPD_ROW = 1")
             .arg(gp));
    const auto nodes =
        rows(QString("select GPD_ID from GRID_POINT_DETAILS where GPD_GP_ID = %1 order by GPD_ROW, GPD_COL")
                 .arg(gp));
    // Sorted by row and column, the first node is row 1, column 1.
    const int node = nodes[0][0].toInt();
    for (int i = 0; i < 2; ++i)
        insert("GRID_POINT_DYN_RESULTS", "GPDR_ID",
               {{"GPDR_SC_ID", sc},
                {"GPDR_GP_ID", gp},
                {"GPDR_GPD_ID", node},
                {"GPDR_DIST_TO_FACE", 50.0 * i},
                {"GPDR_VX_SLOPE", 0.1 * i},
                {"GPDR_VX_SLOPE_FINAL", 0.3},
                {"GPDR_SU", -0.2 * i},
                {"GPDR_SU_FINAL", -0.4}});
    const ChartContent vxs = BuildGridNodeDynamic(tr(), node, 4, true, " (m)");
    EXPECT_EQ(vxs.title, QStringList{"Dynamic Displacement"});
    EXPECT_EQ(vxs.series[0].points.size(), 2);
    EXPECT_EQ(vxs.series[1].points.size(), 2);
    const ChartContent su = BuildGridNodeDynamic(tr(), node, 0, false, " (m)");
    // Leaving out the final values empties their series but keeps one log line for each of the two
    // rows.
    EXPECT_EQ(su.series[1].points.size(), 0);
    EXPECT_EQ(su.logLines.size(), 2);
    // True takes a row, cut along X, and false a column. The number picks it, while the text is
    // the coordinate shown in the title.
    const ChartContent x = BuildGridSection(tr(), gp, true, 1, "200", 0, " (m)");
    EXPECT_EQ(x.title, QStringList{"Subsidence @ y=200"});
    EXPECT_EQ(x.leftTitle, QString("Subsidence (m)"));
    EXPECT_EQ(x.bottomTitle, QString("Distance Along X Axis (m)"));
    EXPECT_FALSE(x.legendVisible);
    ASSERT_EQ(x.series[0].points.size(), 3);
    // Column 3 lies at 100 + 2 * 20 = 140.
    EXPECT_EQ(x.series[0].points[2], QPointF(140, -0.3));
    // Row 2 has no subsidence: nothing drawn.
    EXPECT_TRUE(BuildGridSection(tr(), gp, true, 2, "220", 0, " (m)").series[0].points.isEmpty());
    // The quantity index is not shared by all charts: 4 is Slope X in percent in a section, but a
    // displacement in the profile and node charts.
    const ChartContent y = BuildGridSection(tr(), gp, false, 2, "120", 4, " (m)");
    EXPECT_EQ(y.title, QStringList{"Slope X @ x=120"});
    EXPECT_EQ(y.leftTitle, QString("Slope X (%)"));
}
