// Contour maps of results without widgets: level choice, label format, size checks, the grid's
// cell mesh with holes, scattered points against the gridded field, and the database reads.
#include "calc/result_contours_core.h"

#include "platform/error.h"
#include "tests/calc/final_run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace kelb;

TEST(ChooseLevels, AutoFillsTheEditsWithTheRangeAndATenthOfIt) {
    const LevelChoice c = ChooseLevels({true, "9", "9", "9"}, -2.5, 0.0);
    EXPECT_EQ(c.zmin, QString("-2.5000"));
    EXPECT_EQ(c.zmax, QString("0.0000"));
    EXPECT_EQ(c.zInterval, QString("0.2500"));
    ASSERT_FALSE(c.levels.empty());
    EXPECT_GE(c.levels.front(), -2.5);
    EXPECT_LE(c.levels.back(), 0.0);
    // Empty edits with "Auto" unticked are filled the same way and give evenly spaced levels.
    const LevelChoice e = ChooseLevels({false, "", "", ""}, -2.5, 0.0);
    EXPECT_EQ(e.zmin, QString("-2.5000"));
    EXPECT_EQ(e.zInterval, QString("0.2500"));
    EXPECT_EQ(e.levels.size(), 11u);
}

TEST(ChooseLevels, ManualLevelsFromZminToZmaxByTheInterval) {
    const LevelChoice c = ChooseLevels({false, "0", "1", "0.25"}, -5, 5);
    EXPECT_EQ(c.levels, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(c.zmin, QString("0"));
    // Zmax not above Zmin keeps the automatic levels.
    const LevelChoice a = ChooseLevels({false, "1", "1", "0.25"}, 0, 10);
    EXPECT_EQ(a.levels, ChooseLevels({true, "", "", ""}, 0, 10).levels);
    EXPECT_THROW(ChooseLevels({false, "abc", "1", "0.1"}, 0, 1), plat::Error);
    EXPECT_THROW(ChooseLevels({false, "0", "1", "0.0000001"}, 0, 1), plat::Error);
}

TEST(LevelValueFormat, DecimalsGiveZerosAfterThePoint) {
    EXPECT_EQ(LevelValueFormat("-2"), QString("##0.00"));
    EXPECT_EQ(LevelValueFormat("4"), QString("##0.0000"));
    EXPECT_EQ(LevelValueFormat("x"), QString());
}

TEST(ContourRefusals, SizeLimits) {
    EXPECT_FALSE(GridContourRefusal(64000));
    EXPECT_EQ(GridContourRefusal(64001).value_or(""), QString(kGridTooLargeMessage));
    EXPECT_EQ(ScatContourRefusal(2).value_or(""), QString("More points needed for contouring"));
    EXPECT_FALSE(ScatContourRefusal(3));
    EXPECT_FALSE(ScatContourRefusal(10000));
    EXPECT_TRUE(ScatContourRefusal(10001).value_or("").contains("may freeze"));
    EXPECT_TRUE(ScatContourRefusal(64001).value_or("").contains("too large"));
}

TEST(ContourRefusals, PointsThatSpanNoArea) {
    struct Case {
        const char* what;
        std::vector<double> x, y;
        const char* refusal; // empty: a map is drawn
    };
    const std::vector<Case> cases = {
        {"no value", {}, {}, "There are no calculated values of this quantity to contour."},
        {"two values", {0, 1}, {0, 1}, "More points needed for contouring"},
        {"a profile",
         {0, 40, 80, 120},
         {0, 30, 60, 90},
         "The points lie on one line and cannot be contoured."},
        {"a row of nodes",
         {0, 10, 20, 30},
         {5, 5, 5, 5},
         "The points lie on one line and cannot be contoured."},
        {"a triangle", {0, 10, 0}, {0, 0, 10}, ""},
    };
    for (const Case& c : cases) {
        ContourPoints p;
        p.x = c.x;
        p.y = c.y;
        p.z.assign(c.x.size(), -1.0);
        p.mesh = TriangulatedMesh(p.x, p.y, p.z);
        EXPECT_EQ(ContourMeshRefusal(p).value_or(QString()), QString(c.refusal)) << c.what;
    }
}

TEST(ContourTitles, QuantitiesOfBothPages) {
    EXPECT_EQ(GridContourItems().size(), 9);
    EXPECT_EQ(ScatContourItems().size(), 12);
    EXPECT_EQ(GridContourTitle(0, " (m)"), QString("Subsidence (m)"));
    EXPECT_EQ(GridContourTitle(8, " (m)"), QString("Horizontal Strain Y (1/1000)"));
    EXPECT_EQ(ScatContourTitle(6, " (ft)"), QString("Horizontal Displacement (Max) (Slope Corrected) (ft)"));
    EXPECT_EQ(ScatContourColumn(4), QString("SP_VX_SLOPE"));
    EXPECT_TRUE(GridContourTitle(9, "").isEmpty());
}

namespace {

class ContourPointsTest : public kelb::test::FinalRunTest {
protected:
    void setValues(const QString& sql) { exec(sql); }
};

// The plane z = x gives straight, evenly spaced vertical lines.
double maxDistanceFromVertical(const plat::contour::LevelLines& level) {
    double worst = 0;
    for (const auto& line : level.polylines)
        for (const QPointF& p : line.points)
            worst = std::max(worst, std::abs(p.x() - level.level));
    return worst;
}

} // namespace

TEST_F(ContourPointsTest, GridHolesStayEmptyAndAPlaneGivesStraightLines) {
    const int sc = addScenario("G", 0, 0);
    const int gp = addGrid(sc, "G1", 11, 11, 0, 0, 10, 100);
    // Subsidence = x; the node at column 6, row 6 (x = y = 50) has none.
    exec(QString("update GRID_POINT_DETAILS set GPD_SU = GPD_X where GPD_GP_ID = %1").arg(gp));
    exec(QString("update GRID_POINT_DETAILS set GPD_SU = null where GPD_GP_ID = %1 and GPD_COL = 6 and "
                 "GPD_ROW = 6")
             .arg(gp));
    plat::db::Transaction t(&db());
    const ContourPoints p = LoadGridContourPoints(t, gp, 0);
    t.commit();
    EXPECT_EQ(p.loaded, 121);
    EXPECT_EQ(p.z.size(), 120u);
    EXPECT_EQ(p.minimum, 0.0);
    EXPECT_EQ(p.maximum, 100.0);
    // 100 cells, 2 triangles each; the four cells around the hole keep one triangle each.
    EXPECT_EQ(p.mesh.triangles.size(), 200u - 8u + 4u);
    const plat::contour::ContourSet set = ContourMap(p, {15, 25, 35});
    ASSERT_EQ(set.lines.size(), 3u);
    for (const auto& level : set.lines) {
        EXPECT_LT(maxDistanceFromVertical(level), 1e-9) << level.level;
        ASSERT_FALSE(level.polylines.empty());
    }
    // No band covers the hole's inner square around (50, 50).
    double inner = 0;
    const plat::contour::ContourSet bands = ContourMap(p, {45, 55});
    for (const auto& band : bands.bands)
        for (const auto& poly : band.polygons)
            for (const QPointF& q : poly.outer)
                if (std::abs(q.x() - 50) < 5 && std::abs(q.y() - 50) < 5)
                    inner += 1;
    EXPECT_EQ(inner, 0);
}

TEST_F(ContourPointsTest, ScatteredPointsWithoutValueAreLeftOutAndMatchTheGriddedField) {
    const int sc = addScenario("S", 0, 1);
    // A radial field sampled on a 21 x 21 lattice with one extra point without value.
    int order = 1;
    for (int r = 0; r <= 20; ++r)
        for (int c = 0; c <= 20; ++c) {
            const double x = c * 10.0 + (r % 2) * 0.5, y = r * 10.0;
            const double su = -std::hypot(x - 100, y - 100);
            addPoint(sc, QString("P%1").arg(order), x, y, 0.0, order, {{"SP_SU", su}});
            ++order;
        }
    addPoint(sc, "NOVALUE", 101, 101, 0.0, order);
    addPoint(sc, "INACTIVE", 55, 55, 0.0, order + 1, {{"SP_SU", 1000.0}, {"SP_ACTIVE_OPT", 0}});
    plat::db::Transaction t(&db());
    const ContourPoints p = LoadScatContourPoints(t, sc, 0);
    t.commit();
    EXPECT_EQ(p.loaded, 442);
    EXPECT_EQ(p.z.size(), 441u);
    EXPECT_LT(p.maximum, 1.0); // the inactive point's 1000 is not in the range
    const plat::contour::ContourSet set = ContourMap(p, {-50});
    ASSERT_EQ(set.lines.size(), 1u);
    ASSERT_FALSE(set.lines[0].polylines.empty());
    // The level line of a cone is a circle of radius 50 about (100, 100), within the sampling error.
    for (const auto& line : set.lines[0].polylines)
        for (const QPointF& q : line.points)
            EXPECT_NEAR(std::hypot(q.x() - 100, q.y() - 100), 50.0, 1.0);
}

TEST_F(ContourPointsTest, AFlatTopAtTheHighestLevelIsFilledAsTheBandBelowIt) {
    // Subsidence below 0 left of x = 500 and the rounding noise that reads 0 beyond: the highest
    // automatic level is 0, and the area at it is the top of the data, not a band of its own.
    const int sc = addScenario("G", 0, 0);
    const int gp = addGrid(sc, "G1", 21, 11, 0, 0, 50, 100);
    exec(QString("update GRID_POINT_DETAILS set GPD_SU = iif(GPD_X <= 500, -2.0 + GPD_X / 500.0, -1e-19) "
                 "where GPD_GP_ID = %1")
             .arg(gp));
    plat::db::Transaction t(&db());
    const ContourPoints su = LoadGridContourPoints(t, gp, 0);
    t.commit();
    const std::vector<double> levels = ChooseLevels({}, su.minimum, su.maximum).levels;
    ASSERT_FALSE(levels.empty());
    ASSERT_EQ(levels.back(), 0.0);
    const plat::contour::ContourSet set = ContourMap(su, levels);
    ASSERT_EQ(set.bands.size(), levels.size() + 1);
    EXPECT_TRUE(set.bands.back().polygons.empty());
    // The flat far field is filled with the colour of the band just below 0.
    double farRight = 0;
    for (const plat::contour::BandPolygon& polygon : set.bands[levels.size() - 1].polygons)
        for (const QPointF& q : polygon.outer)
            farRight = std::max(farRight, q.x());
    EXPECT_DOUBLE_EQ(farRight, 1000.0);
}

TEST_F(ContourPointsTest, RoundingNoiseIsContouredAsZero) {
    // Slope x: a real field left of x = 500 that changes sign at x = 250 and falls below 0 towards
    // x = 500, and beyond it the remainders of about 1e-19 that the sums leave where the slope is
    // truly 0, of either sign.
    // Subsidence: real below 0 on the left, -1e-19 beyond (for what is stored).
    const QString slope = "iif(GPD_X <= 500, (250 - GPD_X) / 100.0, iif(mod(GPD_COL + GPD_ROW, 2) = 0, "
                          "1e-19, -1e-19))";
    const QString subsidence = "iif(GPD_X <= 500, -2.0 + GPD_X / 500.0, -1e-19)";
    const int sc = addScenario("G", 0, 0);
    const int gp = addGrid(sc, "G1", 21, 11, 0, 0, 50, 100);
    exec(QString("update GRID_POINT_DETAILS set GPD_TX = %1, GPD_SU = %2 where GPD_GP_ID = %3")
             .arg(slope, subsidence)
             .arg(gp));
    const int ss = addScenario("S", 0, 1);
    int order = 0;
    for (int r = 0; r <= 10; ++r)
        for (int c = 0; c <= 20; ++c, ++order)
            addPoint(ss, QString("P%1").arg(order), c * 50.0 + (r % 2) * 5.0, r * 50.0, 0.0, order + 1);
    exec(QString("update SCAT_POINTS set SP_TX = %1, SP_SU = %2 where SP_SC_ID = %3")
             .arg(QString(slope).replace("GPD_X", "SP_X").replace("GPD_COL + GPD_ROW", "SP_ORDER"),
                  QString(subsidence).replace("GPD_X", "SP_X"))
             .arg(ss));
    struct Case {
        const char* what;
        std::function<ContourPoints(plat::db::Transaction&, int index)> load;
        int slopeIndex;
    };
    const Case cases[] = {
        {"grid", [&](plat::db::Transaction& t, int index) { return LoadGridContourPoints(t, gp, index); }, 4},
        {"points", [&](plat::db::Transaction& t, int index) { return LoadScatContourPoints(t, ss, index); },
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::db::Transaction t(&db());
        const ContourPoints tx = c.load(t, c.slopeIndex);
        t.commit();
        const plat::contour::ContourSet set = ContourMap(tx, ChooseLevels({}, tx.minimum, tx.maximum).levels);
        const auto zero = std::find_if(set.lines.begin(), set.lines.end(),
                                       [](const plat::contour::LevelLines& l) { return l.level == 0.0; });
        ASSERT_NE(zero, set.lines.end());
        // The real change of sign is drawn; the noise draws no line, nor does the rim of the area
        // below 0 where the noise begins.
        int real = 0, noise = 0;
        for (const auto& line : zero->polylines)
            for (const QPointF& q : line.points)
                ++(q.x() <= 500 ? real : noise);
        EXPECT_GT(real, 0);
        EXPECT_EQ(noise, 0);
    }
    // What is stored keeps its remainders.
    EXPECT_EQ(scalar(QString("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_SU < 0 "
                             "and GPD_SU > -1e-18")
                         .arg(gp)),
              10 * 11);
}
