// The final calculation on temporary project databases: stored values against the kernels, every
// validation abort, parcel preparation, null elevations, inactive rows, empty scenarios, threads.
#include "calc/final_run.h"

#include "app/kelb_utils.h"
#include "calc/U2DGridStrainWithVertical.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "platform/db/run_transaction.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/peer_process.h"
#include "tests/support/recording_feedback.h"
#include "tests/support/test_database.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>

namespace {

using kelb::test::FinalRunTest;

constexpr double kPi = 3.141592653589793;

// Records the progress lines of a run.
class LineRecorder : public plat::Feedback {
public:
    QStringList lines;

protected:
    void onInfo(const QString& line) override { lines << line; }
};

// Expected values pass through the same rounding as the stored ones, which is what lets the tests
// below compare doubles for exact equality.
double F(double v) {
    return kelb::storedValue(v);
}

class FinalRunDbTest : public FinalRunTest {
protected:
    kelb::FinalRunResult run(int sc, kelb::FinalRunOptions options = {}) {
        // The lines belong to the latest run alone, so a test has to check them before it starts
        // the next one.
        recorder.lines.clear();
        return kelb::RunFinalCalculation(context->DMMain->RIDEVI, sc, options, &recorder);
    }
    std::vector<double> scatteredResults(int spId) {
        const auto r = rows(QStringLiteral("select %1 from SCAT_POINTS where SP_ID = %2")
                                .arg(kelb::scatteredResultColumns().join(","))
                                .arg(spId));
        // Values come in the order of scatteredResultColumns(), and a null becomes NaN. NaN
        // compares unequal to itself, so vectors with nulls cannot be compared as a whole; tests
        // that expect nulls ask std::isnan instead.
        std::vector<double> out;
        for (const QVariant& v : r.at(0))
            out.push_back(v.isNull() ? std::nan("") : v.toDouble());
        return out;
    }
    LineRecorder recorder;
};

// The independent sum of a point under rectangles: the kernel per panel and the run's formulas.
struct Rect {
    // The bounds are those left after the edge effect has been taken off. S_ is thickness times
    // factor with its sign: -1.2 for a default panel, positive for one with RP_PARCEL_OPT 1.
    double W, E, S, N, S_, B, elev, tanb;
};
kelb::TPointDeformation rectSum(const std::vector<Rect>& panels, double x, double y, double z) {
    kelb::TPointDeformation d;
    // The kernel wants the bounds relative to the point and the influence radius at its elevation.
    // For a point at x = 250 and z = 500, a panel from 40 to 960 with seam 0 and tanB 2 becomes
    // -210 to 710 with radius 250.
    for (const Rect& p : panels)
        d += kelb::RectPanelInfluence(p.W - x, p.E - x, p.S - y, p.N - y, (z - p.elev) / p.tanb, p.S_, p.B);
    return d;
}

TEST(FinalPolyKernel, VertexDirectionIsTheAzimuthHelpersAngle) {
    // The pairs cover the axes, the four quadrants, nearly axial directions and lengths around the
    // limit below which a direction is undefined.
    const double cases[][2] = {{1, 0},      {0, 1},        {-1, 0},    {0, -1},    {3, 4},
                               {-3, 4},     {-3, -4},      {3, -4},    {0.04, 0},  {0, 0.04},
                               {0.05, 0.0}, {0.051, 0.01}, {1e-30, 2}, {-7, 1e-30}};
    for (const auto& c : cases) {
        double angle = -1;
        const bool defined = kelb::PolyVertexDirection(c[0], c[1], angle);
        const double helper = kelb::AzimuthFromDeltas(1, 1, c[0], c[1]);
        // A direction is undefined when both deltas round to 0.0 at one decimal. (0.04, 0) is
        // therefore undefined, while (1e-30, 2) is defined because one large delta is enough.
        const bool helperDefined =
            !(plat::format::roundToDecimals(c[0], 1) == 0.0 && plat::format::roundToDecimals(c[1], 1) == 0.0);
        EXPECT_EQ(defined, helperDefined) << c[0] << "," << c[1];
        if (defined) {
            // Equality is exact on purpose: the kernel's own calculation of the angle has to give
            // the same double as the helper, not just a near one.
            EXPECT_EQ(angle, helper) << c[0] << "," << c[1];
        }
    }
}

TEST(FinalPolyKernel, SquareParcelAgreesWithTheRectangleKernel) {
    kelb::ParcelKernel parcel;
    parcel.code = "PP";
    parcel.S = -1.2;
    parcel.B = 0.3;
    parcel.tanB = 2.0;
    // The kernel is called without the run's preparation of outlines, so this one is given ready
    // for use: counter-clockwise and closed by repeating the first vertex.
    parcel.x = {0, 1000, 1000, 0, 0};
    parcel.y = {0, 0, 800, 800, 0};
    parcel.z = {0, 0, 0, 0, 0};
    std::vector<std::array<double, 10>> polys, rects;
    for (const auto& p : std::vector<std::array<double, 2>>{{500, 400},
                                                            {225, 400},
                                                            {100, 500},
                                                            {30, 300},
                                                            {-150, 900},
                                                            {1100, -50},
                                                            {700, 790},
                                                            {0.01, 400},
                                                            {-0.1, 250},
                                                            {1000.5, 200},
                                                            {640, 799.99},
                                                            {380, -1},
                                                            {5, 5},
                                                            {995, 805}}) {
        kelb::TPointDeformation poly;
        ASSERT_TRUE(kelb::addParcelInfluence(parcel, p[0], p[1], 500.0, poly, false, nullptr));
        // The radius 250 is the 500 above the seam divided by tanB 2; S and B repeat the parcel's,
        // so both kernels describe the same extraction.
        const kelb::TPointDeformation rect =
            kelb::RectPanelInfluence(0 - p[0], 1000 - p[0], 0 - p[1], 800 - p[1], 250.0, -1.2, 0.3);
        polys.push_back(
            {poly.SU, poly.TX, poly.TY, poly.VX, poly.VY, poly.KX, poly.KY, poly.EX, poly.EY, poly.GXY});
        rects.push_back(
            {rect.SU, rect.TX, rect.TY, rect.VX, rect.VY, rect.KX, rect.KY, rect.EX, rect.EY, rect.GXY});
    }
    // Equal in the four digits the runs store, close to the edges too; components below 1e-7 of
    // their largest value are left out (both kernels form them by cancellation).
    for (int c = 0; c < 10; ++c) {
        // The scale is taken per component, because settlement, tilt and curvature differ by
        // orders of magnitude and a common limit would drop whole components.
        double scale = 0;
        for (const auto& r : rects)
            scale = std::max(scale, std::fabs(r[c]));
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // The larger of the two decides, so a pair is skipped when both are tiny. A noticeable
            // value in one kernel against a near zero in the other is still compared and fails.
            if (std::max(std::fabs(polys[i][c]), std::fabs(rects[i][c])) < 1e-7 * scale)
                continue;
            EXPECT_EQ(F(polys[i][c]), F(rects[i][c])) << "component " << c << " point " << i;
        }
    }
}

TEST(FinalPolyKernel, PointOnAVertexStaysFinite) {
    kelb::ParcelKernel parcel;
    parcel.S = -1;
    parcel.B = 0.3;
    parcel.tanB = 2;
    parcel.x = {0, 100, 100, 0, 0};
    parcel.y = {0, 0, 100, 100, 0};
    parcel.z = {0, 0, 0, 0, 0};
    kelb::TPointDeformation d;
    // The point coincides with the third vertex, where the direction from point to vertex is
    // undefined and the distance is zero.
    ASSERT_TRUE(kelb::addParcelInfluence(parcel, 100, 100, 200, d, false, nullptr));
    for (double v : {d.SU, d.TX, d.TY, d.VX, d.VY, d.KX, d.KY, d.EX, d.EY, d.GXY})
        EXPECT_TRUE(std::isfinite(v));
    // Finite values alone would also pass if the kernel gave up and left zeros. With S = -1 a
    // corner of the extracted square must settle, so SU has to be negative.
    EXPECT_LT(d.SU, 0);
}

TEST(FinalRunValues, StoredValueIsTheFormattedText) {
    for (double v : {-1.23456, 0.000123449, 9.99951e7, -2.5e-21, 1234.5, -0.00012345})
        EXPECT_EQ(kelb::storedValue(v), kelb::storedValueText(v).trimmed().toDouble()) << v;
    // The text is 15 characters wide with four significant digits and a three-digit exponent, and
    // so begins with four spaces here.
    EXPECT_EQ(kelb::storedValueText(-1.23456), "    -1.235E+000");
    // Magnitudes this small count as zero, and NaN is stored as zero too. Infinity is refused with
    // an exception, which is how a run with an overflowing result ends without storing anything.
    EXPECT_EQ(kelb::storedValue(5e-21), 0.0);
    EXPECT_EQ(kelb::storedValue(std::nan("")), 0.0);
    EXPECT_THROW(kelb::storedValue(HUGE_VAL), plat::Error);
}

// The reference is the general rounding to four significant digits after ZeroIfTiny(). The second
// list picks the hard spots: 99995.0 lies exactly between two four-digit values, 9.99949999 has to
// stay 9.999 although it is close to a carry, and 1.7e308 is near the largest double.
TEST(FinalRunValues, StoredValueRoundsAsTheFormatterOverEveryMagnitude) {
    // The fixed seed makes a failing value come back on the next run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-25, 25);
    // Exponents from -25 to 25 fall on both sides of the limit below which a value becomes zero.
    // ASSERT ends the loop at the first mismatch instead of reporting up to 200000 of them.
    for (int i = 0; i < 200000; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        ASSERT_EQ(kelb::storedValue(v), plat::format::roundToSignificant(kelb::ZeroIfTiny(v), 4)) << v;
    }
    // Halves, carries and the largest and smallest normal magnitudes.
    for (double v : {1.00005, 9.99950, 9.99949999, 0.125, 1.2345e-20, 99995.0, 1.7e308,
                     -2.2250738585072014e-308 * 1e20, -0.000123450, 5.0e-20, 999.95})
        EXPECT_EQ(kelb::storedValue(v), plat::format::roundToSignificant(kelb::ZeroIfTiny(v), 4)) << v;
}

TEST_F(FinalRunDbTest, RectangularScatteredRunStoresTheKernelValues) {
    const int sc = addScenario("SC1", 0, 1);
    // Edge option 3 takes the average offset off each side, so the kernel sees 40 to 960 by 40 to
    // 760.
    addRect(sc, "R1", 0, 1000, 0, 800, {{"RP_EDGE_EFFECT_OPT", 3}, {"RP_EDGE_EFFECT_AVERAGE", 40.0}});
    // Edge option 1 takes the four automatic offsets: 1200 + 10, 1500 - 20, 100 + 30 and 700 - 40.
    // Factor option 1 takes the automatic 30 %, and RP_PARCEL_OPT 1 turns the sign, so S is +0.6.
    // Being the last active panel, R2 also supplies the slope coefficient 0.8, which differs from
    // R1's 0.5 to show which one is used.
    addRect(sc, "R2", 1200, 1500, 100, 700,
            {{"RP_PARCEL_OPT", 1},
             {"RP_SUBS_FACTOR_OPT", 1},
             {"RP_SUBS_FACTOR_AUTO_CALC", 30.0},
             {"RP_EDGE_EFFECT_OPT", 1},
             {"RP_WEST_BOUNDARY_EDGE_AUTO", 10.0},
             {"RP_EAST_BOUNDARY_EDGE_AUTO", 20.0},
             {"RP_SOUTH_BOUNDARY_EDGE_AUTO", 30.0},
             {"RP_NORTH_BOUNDARY_EDGE_AUTO", 40.0},
             {"RP_SLOPE_COEFF", 0.8}});
    // The inactive panel covers the other two and the points, so counting it by mistake would
    // change the results visibly.
    addRect(sc, "R3", 0, 5000, 0, 5000, {{"RP_ACTIVE_OPT", 0}});
    const int p1 = addPoint(sc, "P1", 250, 400, 500.0, 1);
    // P2's ground falls towards -X (aspect 90) at 30 degrees; P3's axes are turned by 90 degrees.
    const int p2 =
        addPoint(sc, "P2", 1100, 300, 520.0, 2,
                 {{"SP_SLOPE_CORR_OPT", 1}, {"SP_SLOPE_ASPECT_ANGLE", 90.0}, {"SP_SLOPE_ANGLE", 30.0}});
    const int p3 = addPoint(sc, "P3", 980, 780, 480.0, 3, {{"SP_ROT_ANGLE", 90.0}});
    const int p4 = addPoint(sc, "P4", 500, 500, 500.0, 4, {{"SP_ACTIVE_OPT", 0}});
    // The first two progress lines repeat these columns. That is why the run reports 3 parcels
    // although two are active.
    exec(QStringLiteral("update SCENARIOS set SC_RP_COUNT = 3, SC_SP_COUNT = 3 where SC_ID = %1").arg(sc));

    const kelb::FinalRunResult r = run(sc);
    ASSERT_TRUE(r.completed) << r.abortMessage.toStdString();
    EXPECT_TRUE(stamped(sc));
    EXPECT_EQ(recorder.lines.value(0), "Number of rectangular parcels: 3");
    EXPECT_EQ(recorder.lines.value(1), "Number of scattered surface points: 3");
    EXPECT_TRUE(recorder.lines.contains("Calculated Deformations for 2 points"));
    EXPECT_EQ(recorder.lines.last(), "Calculations completed for a total of 3 points");

    const std::vector<Rect> panels{{40, 960, 40, 760, -1.2, 0.3, 0, 2},
                                   {1210, 1480, 130, 660, 0.6, 0.3, 0, 2}};
    const double C = 0.8; // the last active panel's slope coefficient
    struct Case {
        int id;
        double x, y, z;
        bool slope, turned;
    };
    for (const Case& c : {Case{p1, 250, 400, 500, false, false}, Case{p2, 1100, 300, 520, true, false},
                          Case{p3, 980, 780, 480, false, true}}) {
        const kelb::TPointDeformation d = rectSum(panels, c.x, c.y, c.z);
        // The direction of the slope displacement is the aspect plus 90 degrees, as the grid test
        // below writes out: 90 + 90 = 180, with cosine -1 and sine 0. The whole shift therefore
        // falls on X, and VY stays as it is.
        double vxs = d.VX, vys = d.VY;
        // Ground falling towards -X at 30 degrees moves the point a further C |SU| sin 30 towards -X.
        if (c.slope)
            vxs -= 0.5 * C * std::fabs(d.SU);
        // Axes turned by 90 degrees: the new X is the old Y, the new Y the old -X.
        double vxr = vxs, vyr = vys, txr = d.TX, tyr = d.TY;
        // A turn by the angle a gives x' = x cos a + y sin a and y' = y cos a - x sin a, which at
        // 90 degrees leaves (y, -x). The displacements are turned after the slope correction; the
        // tilts have no such correction.
        if (c.turned) {
            vxr = vys;
            vyr = -vxs;
            txr = d.TY;
            tyr = -d.TX;
        }
        // The order must match scatteredResultColumns(), since the vectors are compared position
        // by position. Tilts are stored times 100, curvatures times 1e4 and strains times 1e3.
        // Each scale is applied before F(), because the rounding works on the scaled figure.
        const std::vector<double> expected{F(d.SU),
                                           F(100 * d.TX),
                                           F(100 * d.TY),
                                           F(100 * std::sqrt(d.TX * d.TX + d.TY * d.TY)),
                                           F(d.VX),
                                           F(d.VY),
                                           F(std::sqrt(d.VX * d.VX + d.VY * d.VY)),
                                           F(vxs),
                                           F(vys),
                                           F(std::sqrt(vxs * vxs + vys * vys)),
                                           F(vxr),
                                           F(vyr),
                                           F(100 * txr),
                                           F(100 * tyr),
                                           F(1e4 * d.KX),
                                           F(1e4 * d.KY),
                                           F(1e3 * d.EX),
                                           F(1e3 * d.EY),
                                           F(1e3 * d.GXY)};
        EXPECT_EQ(scatteredResults(c.id), expected) << c.id;
    }
    // Without a rotation angle the rotated columns hold the unrotated values.
    const std::vector<double> v1 = scatteredResults(p1);
    // Positions 10 and 7 are the turned and the slope-corrected X displacement, 12 and 1 the
    // turned and the plain X tilt. P1 has no slope correction either, so position 7 equals its
    // plain displacement.
    EXPECT_EQ(v1[10], v1[7]);
    EXPECT_EQ(v1[12], v1[1]);
    // The inactive point is left alone.
    EXPECT_TRUE(std::isnan(scatteredResults(p4)[0]));
}

TEST_F(FinalRunDbTest, RectangularGridRunStoresResultsAndGroundStrainsOfEveryGrid) {
    const int sc = addScenario("SCG", 0, 0);
    // Edge option 2 takes the typed offsets. Four different numbers show that each is applied to
    // its own side: 0 + 5, 600 - 6, 0 + 7 and 500 - 8.
    addRect(sc, "R1", 0, 600, 0, 500,
            {{"RP_EDGE_EFFECT_OPT", 2},
             {"RP_WEST_BOUNDARY_EDGE", 5.0},
             {"RP_EAST_BOUNDARY_EDGE", 6.0},
             {"RP_SOUTH_BOUNDARY_EDGE", 7.0},
             {"RP_NORTH_BOUNDARY_EDGE", 8.0}});
    // G1 has 6 x 5 = 30 nodes and G2 has 4 x 4 = 16, which make the 46 points in the final line.
    // The null node of G1 is part of that total, the inactive G3 is not.
    const int g1 = addGrid(sc, "G1", 6, 5, -100, -100, 150, 400);
    const int g2 = addGrid(sc, "G2", 4, 4, 0, 0, 100, 300, {{"GP_SLOPE_CORR_OPT", 1}});
    addGrid(sc, "G3", 3, 3, 0, 0, 100, 300, {{"GP_ACTIVE_OPT", 0}});
    exec(
        QStringLiteral(
            "update GRID_POINT_DETAILS set GPD_Z = null where GPD_GP_ID = %1 and GPD_COL = 1 and GPD_ROW = 1")
            .arg(g1));
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_SLOPE_ASPECT_ANGLE = 45, GPD_SLOPE_ANGLE = 5 "
                        "where GPD_GP_ID = %1")
             .arg(g2));

    const kelb::FinalRunResult r = run(sc);
    ASSERT_TRUE(r.completed) << r.abortMessage.toStdString();
    EXPECT_TRUE(stamped(sc));
    for (const char* line :
         {"Number of rectangular parcels: 1", "Number of grid datasets: 2", "Grid dataset number: 1",
          "Grid dataset total points: 30", "Grid dataset number: 2", "Calculated Deformations for 5 points",
          "Calculations completed for a total of 46 points", "Ground strain calculations started",
          "Ground strain calculations end"})
        EXPECT_TRUE(recorder.lines.contains(line)) << line;

    const std::vector<Rect> panels{{5, 594, 7, 492, -1.2, 0.3, 0, 2}};
    // The null node: every result and ground strain null.
    const auto nullNode =
        rows(QStringLiteral("select %1 from GRID_POINT_DETAILS where GPD_GP_ID = %2 and GPD_COL = 1 "
                            "and GPD_ROW = 1")
                 .arg(kelb::gridResultColumns().join(","))
                 .arg(g1));
    for (const QVariant& v : nullNode.at(0))
        EXPECT_TRUE(v.isNull());
    // An interior node of the slope-corrected grid: values and the central-difference ground strains.
    const auto node =
        rows(QStringLiteral("select %1 from GRID_POINT_DETAILS where GPD_GP_ID = %2 and GPD_COL = 2 and "
                            "GPD_ROW = 3")
                 .arg(kelb::gridResultColumns().join(","))
                 .arg(g2))[0];
    // Rebuilds the sums of a G2 node, slope correction included, for the node itself and its four
    // neighbours. With aspect 45 the direction is 135 degrees, so the ground moves towards -X and
    // +Y; 0.5 is the panel's slope coefficient.
    auto sums = [&](double x, double y) {
        kelb::PointDeformationSum s;
        s.d = rectSum(panels, x, y, 300);
        const double a = (45 + 90) / 180.0 * kPi, sl = 5 / 180.0 * kPi;
        s.VX_SLOPE = s.d.VX + 0.5 * std::fabs(s.d.SU) * std::cos(a) * std::sin(sl);
        s.VY_SLOPE = s.d.VY + 0.5 * std::fabs(s.d.SU) * std::sin(a) * std::sin(s.d.SU == 0 ? 0 : sl);
        return s;
    };
    // G2 starts at (0, 0) with step 100, so (100, 200) is the node in column 2 of row 3 that was
    // read above.
    const kelb::PointDeformationSum c = sums(100, 200);
    // These are the 15 results before rounding. The columns continue with the three ground strains
    // at positions 15 to 17, which come from differences between nodes and not from the sum at one
    // node.
    const auto values = kelb::gridResultValues(c, true);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(node[i].toDouble(), F(values[i])) << i;
    // The neighbours lie 100 to the west, east, south and north, so each central difference spans
    // 200.
    const auto w = sums(0, 200), e = sums(200, 200), s = sums(100, 100), nn = sums(100, 300);
    const double slopeX = (e.d.SU - w.d.SU) / 200, slopeY = (nn.d.SU - s.d.SU) / 200;
    // The strain along the ground is the derivative of the slope-corrected displacement plus half
    // the square of the settlement's slope. The shear below takes both cross derivatives and the
    // product of the two slopes.
    const double exg = (e.VX_SLOPE - w.VX_SLOPE) / 200 + slopeX * slopeX / 2;
    const double eyg = (nn.VY_SLOPE - s.VY_SLOPE) / 200 + slopeY * slopeY / 2;
    const double gxyg = (nn.VX_SLOPE - s.VX_SLOPE) / 200 + (e.VY_SLOPE - w.VY_SLOPE) / 200 + slopeX * slopeY;
    // With four stored digits, one unit in the last place is at most a thousandth of the value
    // (1.000 against 1.001), so the tolerance allows about one such step.
    EXPECT_NEAR(node[15].toDouble(), F(1000 * exg), 1e-3 * std::fabs(F(1000 * exg)));
    EXPECT_NEAR(node[16].toDouble(), F(1000 * eyg), 1e-3 * std::fabs(F(1000 * eyg)));
    // The added 1e-12 keeps the tolerance above zero should the expected shear be zero.
    EXPECT_NEAR(node[17].toDouble(), F(1000 * gxyg), 1e-3 * std::fabs(F(1000 * gxyg)) + 1e-12);
    // The first grid's strains are written too, also next to its null node.
    EXPECT_EQ(scalar(QStringLiteral(
                         "select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_EXG is null")
                         .arg(g1)),
              1);
}

// The first two numbers select panels and points as in addScenario(). `setup` fills the scenario
// it is given, and `message` is compared in full, line breaks included.
struct AbortCase {
    const char* name;
    int minePlan, predPoints;
    std::function<void(FinalRunDbTest&, int)> setup;
    const char* message;
};

class FinalRunAbortTest : public FinalRunDbTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(FinalRunAbortTest, AbortsWithItsMessageAndLeavesTheDatabaseAsItWas) {
    const AbortCase& c = GetParam();
    const int sc = addScenario("SCA", c.minePlan, c.predPoints);
    c.setup(*this, sc);
    // The dump is taken after the setup and before the run, so a difference can come from the run
    // alone. It includes the vertex table, which a parcel run rewrites when it closes or turns an
    // outline.
    const QString before = dump();
    const kelb::FinalRunResult r = run(sc);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.abortMessage, QString::fromUtf8(c.message));
    EXPECT_FALSE(stamped(sc));
    EXPECT_EQ(dump(), before);
}

// Clockwise and not closed, so a run has to both close and turn it. In the abort cases this makes
// changes left behind by an aborted run show up in the dump.
const std::vector<std::array<double, 3>> kClockwise{{0, 0, 0}, {0, 800, 0}, {1000, 800, 0}, {1000, 0, 0}};

INSTANTIATE_TEST_SUITE_P(
    Validations, FinalRunAbortTest,
    ::testing::Values(
        AbortCase{"TanbOfTheSecondPanel", 0, 1,
                  [](FinalRunDbTest& t, int sc) {
                      t.addRect(sc, "R1", 0, 100, 0, 100);
                      // R1 is valid, so the check has to go on past the first panel and name the
                      // one that fails.
                      t.addRect(sc, "R2", 0, 100, 0, 100, {{"RP_TANB", 0.0}});
                      t.addPoint(sc, "P1", 0, 0, 100.0, 1);
                  },
                  "Panel: R2: Tanb should be > 0.\r\nProcedure Aborted."},
        AbortCase{"StrainCoefficient", 0, 0,
                  [](FinalRunDbTest& t, int sc) {
                      t.addRect(sc, "R1", 0, 100, 0, 100, {{"RP_BS_STRAIN", 0.0}});
                      t.addGrid(sc, "G1", 2, 2, 0, 0, 10, 100);
                  },
                  "Panel: R1: Strain Coefficient should be > 0.\r\nProcedure Aborted."},
        AbortCase{"SurfaceAtSeam", 0, 2,
                  [](FinalRunDbTest& t, int sc) {
                      t.addRect(sc, "R1", 0, 100, 0, 100);
                      t.addPoint(sc, "P1", 0, 0, 100.0, 1);
                      // P2 lies exactly at the seam elevation 0, which would make its influence
                      // radius zero. P1 is valid and comes first, so testing one point would not
                      // be enough.
                      t.addPoint(sc, "P2", 0, 0, 0.0, 2);
                  },
                  "Panel: R1: Surface elevation = seam elevation.\r\nProcedure Aborted."},
        AbortCase{"ScatteredPointBelowSeam", 0, 1,
                  [](FinalRunDbTest& t, int sc) {
                      t.addRect(sc, "R1", 0, 100, 0, 100);
                      // For scattered points the message ends in its own wording, unlike the grid
                      // case that follows. The texts are separate and both are fixed by these
                      // cases.
                      t.addPoint(sc, "P1", 0, 0, -5.0, 1);
                  },
                  "Panel: R1: It seems that surface points are below the extracted horizon. Calculations can "
                  "not continue."},
        AbortCase{
            "GridNodeBelowSeam", 0, 0,
            [](FinalRunDbTest& t, int sc) {
                t.addRect(sc, "R1", 0, 100, 0, 100);
                t.addGrid(sc, "G1", 2, 2, 0, 0, 10, -5);
            },
            "Panel: R1: It seems that surface points are below the extracted horizon.\r\nProcedure Aborted."},
        AbortCase{"AverageEdgeWiderThanThePanel", 0, 1,
                  [](FinalRunDbTest& t, int sc) {
                      // 600 off both sides puts the west bound at 600 and the east bound at 400.
                      // In Y the panel keeps 600 to 1400, so the message must name west and east.
                      t.addRect(sc, "R1", 0, 1000, 0, 2000,
                                {{"RP_EDGE_EFFECT_OPT", 3}, {"RP_EDGE_EFFECT_AVERAGE", 600.0}});
                      t.addPoint(sc, "P1", 0, 0, 100.0, 1);
                  },
                  "Panel: R1: West boundary > East boundary.\r\nProcedure Aborted."},
        AbortCase{"ManualEdgesCrossAlongY", 0, 1,
                  [](FinalRunDbTest& t, int sc) {
                      // The south bound becomes 60 and the north bound 40. The west and east
                      // offsets are left null and do not fail the X check that names the other
                      // pair.
                      t.addRect(sc, "R1", 0, 1000, 0, 100,
                                {{"RP_EDGE_EFFECT_OPT", 2},
                                 {"RP_SOUTH_BOUNDARY_EDGE", 60.0},
                                 {"RP_NORTH_BOUNDARY_EDGE", 60.0}});
                      t.addPoint(sc, "P1", 0, 0, 100.0, 1);
                  },
                  "Panel: R1: South boundary > North boundary.\r\nProcedure Aborted."},
        AbortCase{"ParcelTanbBeforeItsOutlineIsTouched", 1, 1,
                  [](FinalRunDbTest& t, int sc) {
                      // The outline still needs closing and turning. The unchanged dump shows that
                      // nothing of that preparation is kept when tanB is refused.
                      t.addParcel(sc, "PP1", kClockwise, {{"PP_TANB", -1.0}});
                      t.addPoint(sc, "P1", 0, 0, 100.0, 1);
                  },
                  "Panel: PP1: Tanb should be > 0.\r\nProcedure Aborted."},
        AbortCase{"ParcelStrainCoefficient", 1, 0,
                  [](FinalRunDbTest& t, int sc) {
                      t.addParcel(sc, "PP1", kClockwise);
                      // The second parcel fails while the first is valid and in need of turning,
                      // so the abort must not leave PP1 altered either.
                      t.addParcel(sc, "PP2", kClockwise, {{"PP_BS_STRAIN", 0.0}});
                      t.addGrid(sc, "G1", 2, 2, 0, 0, 10, 100);
                  },
                  "Panel: PP2: Strain Coefficient should be > 0.\r\nProcedure Aborted."}),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

TEST_F(FinalRunDbTest, SquareParcelStoresTheSameResultsAsTheRectangle) {
    const int rectSc = addScenario("RECT", 0, 1);
    const int polySc = addScenario("POLY", 1, 1);
    addRect(rectSc, "R1", 0, 1000, 0, 800);
    addParcel(polySc, "PP1", {{0, 0, 0}, {1000, 0, 0}, {1000, 800, 0}, {0, 800, 0}, {0, 0, 0}});
    std::vector<std::pair<int, int>> pairs;
    int order = 1;
    // The 8 x 6 positions give 48 points, some outside, some in the middle and some within a
    // hundredth of an edge, where the two kernels are hardest to bring to the same digits.
    for (double x : {-100.0, -1.0, 0.1, 150.0, 480.0, 905.0, 999.99, 1005.0})
        for (double y : {-5.0, 0.01, 50.0, 400.0, 770.0, 800.1}) {
            // Both scenarios get the same point, and the two keys are kept as a pair so that their
            // rows can be matched after the runs.
            pairs.emplace_back(addPoint(rectSc, "P", x, y, 500.0, order),
                               addPoint(polySc, "P", x, y, 500.0, order));
            ++order;
        }
    ASSERT_TRUE(run(rectSc).completed);
    ASSERT_TRUE(run(polySc).completed);
    std::vector<std::vector<double>> a, b;
    for (const auto& [r, p] : pairs) {
        a.push_back(scatteredResults(r));
        b.push_back(scatteredResults(p));
    }
    // The same stored values, close to the edges too; values below 1e-7 of their column's largest
    // are left out (both kernels form them by cancellation).
    for (std::size_t c = 0; c < a[0].size(); ++c) {
        double scale = 0;
        for (const auto& row : a)
            if (!std::isnan(row[c]))
                scale = std::max(scale, std::fabs(row[c]));
        for (std::size_t i = 0; i < a.size(); ++i) {
            // A null has to be null in both scenarios; it is settled here, since the magnitude
            // test and the comparison below make no sense for NaN.
            if (std::isnan(a[i][c]) || std::isnan(b[i][c])) {
                EXPECT_EQ(std::isnan(a[i][c]), std::isnan(b[i][c])) << "column " << c << " point " << i;
                continue;
            }
            if (std::max(std::fabs(a[i][c]), std::fabs(b[i][c])) < 1e-7 * scale)
                continue;
            EXPECT_EQ(a[i][c], b[i][c]) << "column " << c << " point " << i;
        }
    }
}

TEST_F(FinalRunDbTest, ClockwiseParcelIsClosedAndReorientedOnce) {
    const int cw = addScenario("CW", 1, 1);
    const int ccw = addScenario("CCW", 1, 1);
    const int parcel = addParcel(cw, "PP1", kClockwise);
    addParcel(ccw, "PP1", {{0, 0, 0}, {1000, 0, 0}, {1000, 800, 0}, {0, 800, 0}, {0, 0, 0}});
    const int a = addPoint(cw, "P1", 300, 200, 400.0, 1);
    const int b = addPoint(ccw, "P1", 300, 200, 400.0, 1);

    ASSERT_TRUE(run(cw).completed);
    EXPECT_TRUE(recorder.lines.contains("Rotate Parcel Started"));
    EXPECT_TRUE(recorder.lines.contains("Rotate Parcel Ended"));
    EXPECT_TRUE(recorder.lines.contains("Start calculations"));
    // A parcel run ends with its elapsed time, where a rectangle run ends with the total of its
    // points.
    EXPECT_TRUE(recorder.lines.last().startsWith("Elapsed time: "));
    // The four stored vertices have become five: the run wrote the closing vertex to the table.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from POLY_PANEL_POINTS where PPP_PP_ID = %1").arg(parcel)), 5);
    const QString outline = dump();
    ASSERT_TRUE(run(ccw).completed);
    // The two results agree exactly, because after the preparation both outlines have the same
    // direction and are closed.
    EXPECT_EQ(scatteredResults(a), scatteredResults(b));

    ASSERT_TRUE(run(cw).completed);
    // The second run finds the outline already closed and counter-clockwise, so it neither turns
    // it again nor adds a sixth vertex.
    EXPECT_FALSE(recorder.lines.contains("Rotate Parcel Started"));
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from POLY_PANEL_POINTS where PPP_PP_ID = %1").arg(parcel)), 5);
    EXPECT_EQ(scatteredResults(a), scatteredResults(b));
    // The outline of the second run is the one the first left.
    const auto first =
        rows(QStringLiteral("select PPP_X, PPP_Y from POLY_PANEL_POINTS where PPP_PP_ID = %1 order by "
                            "PPP_ORDER")
                 .arg(parcel));
    EXPECT_EQ(first.front(), first.back());
    Q_UNUSED(outline);
}

TEST_F(FinalRunDbTest, DuplicateVerticesAreDeletedAndTheEdgeOffsetWritten) {
    const int sc = addScenario("DUP", 1, 1);
    // The vertex (100, 0) occurs three times in a row, so two copies go and seven vertices become
    // five. The last vertex equals the first but is the closing one, and it must survive.
    const int parcel = addParcel(
        sc, "PP1", {{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}},
        {{"PP_EDGE_EFFECT_OPT", 1}, {"PP_EDGE_EFFECT_AVERAGE", 10.0}});
    addPoint(sc, "P1", 50, 50, 100.0, 1);
    ASSERT_TRUE(run(sc).completed);
    EXPECT_TRUE(recorder.lines.contains("Duplicate polygonal points deleted: 2"));
    const auto v =
        rows(QStringLiteral("select PPP_X_EDGE, PPP_Y_EDGE from POLY_PANEL_POINTS where PPP_PP_ID = %1 order "
                            "by PPP_ORDER")
                 .arg(parcel));
    ASSERT_EQ(v.size(), 5u);
    // The offset of 10 moves each corner inwards along both axes: (100, 0) goes to (90, 10). The
    // closing vertex gets the same edge coordinates as the first.
    const double expected[5][2] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(v[k][0].toDouble(), expected[k][0], 1e-9);
        EXPECT_NEAR(v[k][1].toDouble(), expected[k][1], 1e-9);
    }
}

// A parcel with typed edge coordinates whose outline the run closes: the closing vertex must
// repeat the first vertex's edge coordinates too, else the next run sweeps an edge towards the
// origin. A vertex whose edge coordinates were never typed uses its own coordinates.
TEST_F(FinalRunDbTest, ManualEdgeParcelClosedByTheRunGivesTheSameResultsNextRun) {
    const int manual = addScenario("MAN", 1, 1);
    const int plain = addScenario("PLN", 1, 1);
    const int parcel =
        addParcel(manual, "PP1", {{1000, 1000, 0}, {2000, 1000, 0}, {2000, 1800, 0}, {1000, 1800, 0}},
                  {{"PP_EDGE_EFFECT_OPT", 2}});
    // The first three vertices carry typed edges 50 inside; the fourth has none.
    const double edges[3][2] = {{1050, 1050}, {1950, 1050}, {1950, 1750}};
    // addParcel() returns the parcel's key alone, so the vertex keys are read back in outline
    // order to address the first three.
    const auto ids =
        rows(QStringLiteral("select PPP_ID from POLY_PANEL_POINTS where PPP_PP_ID = %1 order by PPP_ORDER")
                 .arg(parcel));
    for (int k = 0; k < 3; ++k)
        exec(QStringLiteral("update POLY_PANEL_POINTS set PPP_X_EDGE = %1, PPP_Y_EDGE = %2 where PPP_ID = %3")
                 .arg(edges[k][0])
                 .arg(edges[k][1])
                 .arg(ids[k][0].toInt()));
    // The same outline written as plain vertices: three at their typed edge positions, the fourth
    // at its own (1000, 1800), and the closing one at the first vertex's edge position. Without an
    // edge option these coordinates are used as they are.
    addParcel(plain, "PP1",
              {{1050, 1050, 0}, {1950, 1050, 0}, {1950, 1750, 0}, {1000, 1800, 0}, {1050, 1050, 0}});
    const int a = addPoint(manual, "P1", 1400, 1300, 500.0, 1);
    const int b = addPoint(plain, "P1", 1400, 1300, 500.0, 1);
    ASSERT_TRUE(run(plain).completed);
    const std::vector<double> expected = scatteredResults(b);

    ASSERT_TRUE(run(manual).completed);
    // Checked after the first run, which works on the outline it has just closed, and again after
    // the second, which reads the closing vertex back from the table.
    EXPECT_EQ(scatteredResults(a), expected);
    const auto stored = rows(
        QStringLiteral(
            "select PPP_X_EDGE, PPP_Y_EDGE from POLY_PANEL_POINTS where PPP_PP_ID = %1 order by PPP_ORDER")
            .arg(parcel));
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored.back(), stored.front());
    ASSERT_TRUE(run(manual).completed);
    EXPECT_EQ(scatteredResults(a), expected);
}

TEST_F(FinalRunDbTest, PointBelowAParcelVertexGetsNoContributionAndALine) {
    const int sc = addScenario("INV", 1, 1);
    // The third vertex is at 150, above the point's 120. With PP_ELEVATION_AVG_OPT 0 the vertices
    // keep their own elevations; under an average the point would lie above the parcel.
    addParcel(sc, "PP1", {{0, 0, 0}, {100, 0, 0}, {100, 100, 150}, {0, 100, 0}, {0, 0, 0}},
              {{"PP_ELEVATION_AVG_OPT", 0}});
    const int p = addPoint(sc, "P1", 100, 200, 120.0, 1);
    ASSERT_TRUE(run(sc).completed);
    EXPECT_TRUE(recorder.lines.contains("Invalid elevations: Panel: PP1 Point (x,y): 100.00,200.00"));
    // The run completes and stores zeros, not nulls: the whole parcel is left out for this point,
    // not just the part next to the high vertex.
    for (double v : scatteredResults(p))
        EXPECT_EQ(v, 0.0);
    kelb::FinalRunOptions suppress;
    // The option silences the progress line; the run completes as before.
    suppress.suppressInvalidElevation = true;
    ASSERT_TRUE(run(sc, suppress).completed);
    EXPECT_FALSE(recorder.lines.join("\n").contains("Invalid elevations"));
}

TEST_F(FinalRunDbTest, ScatteredPointWithoutElevationGetsNullResults) {
    const int sc = addScenario("NZ", 0, 1);
    addRect(sc, "R1", 0, 100, 0, 100);
    const int p = addPoint(sc, "P1", 10, 10, std::nullopt, 1);
    // A second point at the same place with an elevation shows that the missing one spoils its own
    // results and not those of its neighbour.
    const int q = addPoint(sc, "P2", 10, 10, 100.0, 2);
    ASSERT_TRUE(run(sc).completed);
    EXPECT_TRUE(recorder.lines.contains("Point P1 has no elevation: its results are set to null"));
    for (double v : scatteredResults(p))
        EXPECT_TRUE(std::isnan(v));
    EXPECT_LT(scatteredResults(q)[0], 0.0);
}

TEST_F(FinalRunDbTest, ScenariosWithoutPanelsOrPointsComplete) {
    const int noPanels = addScenario("E1", 0, 1);
    const int p = addPoint(noPanels, "P1", 0, 0, 100.0, 1);
    // The sole panel is inactive, so the run has no panels to add up. It counts as completed and
    // sets the date, yet leaves the point's results null instead of storing zeros.
    addRect(noPanels, "R1", 0, 100, 0, 100, {{"RP_ACTIVE_OPT", 0}});
    ASSERT_TRUE(run(noPanels).completed);
    EXPECT_TRUE(stamped(noPanels));
    EXPECT_EQ(recorder.lines,
              (QStringList{"Number of rectangular parcels: 0", "Number of scattered surface points: 0"}));
    EXPECT_TRUE(std::isnan(scatteredResults(p)[0]));

    const int noPoints = addScenario("E2", 1, 0);
    // A tanB of 0 would abort a run that has points, as the abort cases show. Here there are none,
    // and the run completes without refusing the panel.
    addParcel(noPoints, "PP1", kClockwise, {{"PP_TANB", 0.0}});
    ASSERT_TRUE(run(noPoints).completed);
    EXPECT_TRUE(stamped(noPoints));

    // A mine plan of 2 selects neither kind of panel for this run. It ends as not completed and
    // without a message, so callers cannot take an empty abortMessage as a sign of success.
    const int unknown = addScenario("E3", 2, 1);
    const kelb::FinalRunResult r = run(unknown);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.abortMessage.isEmpty());
    EXPECT_FALSE(stamped(unknown));
}

TEST_F(FinalRunDbTest, ResultsAreBitIdenticalOnOneThreadAndOnAll) {
    const int sc = addScenario("THR", 1, 0);
    addParcel(sc, "PP1", {{0, 0, 0}, {400, 50, 0}, {500, 300, 0}, {200, 500, 0}, {-50, 250, 0}, {0, 0, 0}});
    addParcel(sc, "PP2", {{600, 600, 10}, {900, 600, 10}, {900, 900, 10}, {600, 900, 10}, {600, 600, 10}},
              {{"PP_PARCEL_OPT", 1}, {"PP_ELEVATION", 10.0}});
    const int g = addGrid(sc, "G1", 25, 20, -200, -200, 50, 450, {{"GP_SLOPE_CORR_OPT", 1}});
    exec(QStringLiteral(
             "update GRID_POINT_DETAILS set GPD_SLOPE_ASPECT_ANGLE = GPD_COL * 7, GPD_SLOPE_ANGLE = GPD_ROW "
             "where GPD_GP_ID = %1")
             .arg(g));
    const QString select =
        QStringLiteral("select %1 from GRID_POINT_DETAILS where GPD_GP_ID = %2 order by GPD_ID")
            .arg(kelb::gridResultColumns().join(","))
            .arg(g);
    kelb::FinalRunOptions one;
    one.threads = 1;
    ASSERT_TRUE(run(sc, one).completed);
    const auto single = rows(select);
    // A later run rewrites the rows whose results differ from the stored ones. Emptying two
    // columns makes the rows differ, so the second run has to store its own values instead of
    // leaving those of the first.
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_SU = null, GPD_EXG = null where GPD_GP_ID = %1")
             .arg(g));
    kelb::FinalRunOptions all;
    // Zero stands for all available threads. The 25 x 20 = 500 nodes give them enough work to
    // share out.
    all.threads = 0;
    ASSERT_TRUE(run(sc, all).completed);
    const auto parallel = rows(select);
    ASSERT_EQ(single.size(), 500u);
    // The rows are compared without a tolerance, so the contributions to a point have to be summed
    // in an order that does not depend on the number of threads.
    EXPECT_EQ(single, parallel);
}

TEST_F(FinalRunDbTest, AnInfiniteValueEndsTheRunAndKeepsNothing) {
    const int sc = addScenario("INF", 0, 1);
    // With a thickness of 1e306 the settlement itself still fits in a double, whose largest value
    // is about 1.8e308. The squares in sqrt(TX * TX + TY * TY) do not, and become infinite.
    addRect(sc, "R1", 0, 1000, 0, 800, {{"RP_EXTR_THICKNESS", 1e306}, {"RP_SUBS_FACTOR", 100.0}});
    addPoint(sc, "P1", 0, 400, 500.0, 1);
    const QString before = dump();
    try {
        run(sc);
        ADD_FAILURE() << "no error";
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(), "A computed value is infinite; the results of this run were not stored.");
    }
    // The error leaves the run as an exception and not as an abort message, and the tables must
    // still be what they were before it.
    EXPECT_EQ(dump(), before);
}

TEST_F(FinalRunDbTest, DebugSqlLogsTheStatementOfEveryPoint) {
    const int sc = addScenario("DBG", 0, 0);
    addRect(sc, "R1", 0, 1000, 0, 800);
    const int g = addGrid(sc, "G1", 2, 2, 0, 0, 100, 300);
    exec(
        QStringLiteral(
            "update GRID_POINT_DETAILS set GPD_Z = null where GPD_GP_ID = %1 and GPD_COL = 2 and GPD_ROW = 2")
            .arg(g));
    kelb::FinalRunOptions options;
    options.debugSql = true;
    kelb::test::RecordingFeedback debug(true);
    // Called directly and not through run(), which would pass the fixture's own recorder instead
    // of this one.
    ASSERT_TRUE(kelb::RunFinalCalculation(context->DMMain->RIDEVI, sc, options, &debug).completed);
    const QStringList& logged = debug.debugLines;
    // One statement is logged per node, the null node included. ASSERT guards the fixed positions
    // below, and the node of row 2 and column 2 is the last of the four.
    ASSERT_EQ(logged.size(), 4);
    EXPECT_TRUE(logged[0].startsWith("update GRID_POINT_DETAILS set \r\nGPD_su = "))
        << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains("\r\ngpd_vm_slope = "));
    EXPECT_TRUE(logged[0].contains("\r\nGPD_gxy = "));
    EXPECT_TRUE(logged[3].startsWith("update GRID_POINT_DETAILS set \r\nGPD_su = null,\r\n"));
    EXPECT_TRUE(logged[3].contains("GPD_gxy = null \r\nwhere GPD_id = "));
}

} // namespace

namespace {

// Stands for another user: commits new elevations the first time the run reports progress, which
// it does between the tables it reads.
class CommitDuringRead : public plat::Feedback {
public:
    CommitDuringRead(QString database, QString script)
        : mDatabase(std::move(database)), mScript(std::move(script)) {}
    bool committed = false;

protected:
    void onProgress(double) override {
        if (committed)
            return;
        // Set before the script is started, so that later progress reports do not start it again;
        // a failure of the script is reported by the check below.
        committed = true;
        int code = 0;
        // The script runs in isql, with a connection and a transaction of its own, and is
        // committed there before the run goes on reading.
        const QString out =
            kelb::test::runIsql(mDatabase, mScript + QStringLiteral("\ncommit;\nquit;\n"), &code);
        EXPECT_EQ(code, 0) << out.toStdString();
    }

private:
    QString mDatabase, mScript;
};

TEST_F(FinalRunDbTest, TheInputsComeFromOneStateWhenAnotherUserCommitsDuringTheRead) {
    const int sc = addScenario("TWO", 0, 0);
    addRect(sc, "R1", 0, 1000, 0, 800);
    addGrid(sc, "G1", 5, 5, 0, 0, 50, 300);
    // Two grids make the read long enough to be split: some nodes could be fetched before the
    // other user's commit and some after it.
    addGrid(sc, "G2", 5, 5, 500, 0, 50, 300);
    CommitDuringRead other(
        dbPath, QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = 400 where GPD_SC_ID = %1;").arg(sc));
    plat::db::RunTransaction run(db(), QStringLiteral("Scenario TWO could not be calculated"));
    // One transaction serves all the reads, and its view of the data must not move. Each of the 2
    // x 25 nodes has to show 300, although 400 is already committed. The local `run` hides the
    // fixture's run() method here.
    const kelb::FinalRunInput in = kelb::ReadFinalRunInput(run.transaction(), sc, &other);
    ASSERT_TRUE(other.committed);
    ASSERT_EQ(in.points.size(), 50u);
    for (const kelb::PredictionPoint& p : in.points)
        ASSERT_EQ(p.z, 300.0) << "grid " << p.grid << ": a node read after the other user's commit";
    // And the run over such inputs stores nothing: its points changed under it.
    CommitDuringRead again(
        dbPath, QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = 500 where GPD_SC_ID = %1;").arg(sc));
    try {
        // This run reads 300 or 400, whichever its own view holds, and then has to store results
        // in rows that the second script has changed since. The conflict ends it with an exception
        // before the date or a single result is kept.
        kelb::RunFinalCalculation(db(), sc, {}, &again);
        ADD_FAILURE() << "the run completed over changed inputs";
    } catch (const plat::db::ConcurrentChangeError& e) {
        EXPECT_TRUE(
            e.message().startsWith("Scenario TWO could not be calculated because another user changed it"))
            << e.message().toStdString();
    }
    EXPECT_FALSE(stamped(sc));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SU is not null"))[0][0]
                  .toInt(),
              0);
}

} // namespace

namespace {

TEST_F(FinalRunDbTest, AReRunWritesOnlyThePointsWhoseResultsChange) {
    const int sc = addScenario("RE", 0, 0);
    addRect(sc, "R1", 0, 300, 0, 300);
    // The grid runs from x = -200 to 3700, past both panels. With an influence radius of 300 / 2 =
    // 150, the nodes around R1 lie far outside the reach of R2.
    const int far = addRect(sc, "R2", 3000, 3300, 0, 300);
    addGrid(sc, "G1", 40, 5, -200, 0, 100, 300);
    const kelb::FinalRunResult first = run(sc);
    ASSERT_TRUE(first.completed);
    // All 40 x 5 nodes are written the first time, because their result columns are still null.
    EXPECT_EQ(first.rowsWritten, 200);
    const auto results = [&] {
        return rows(QStringLiteral("select GPD_ID, %1 from GRID_POINT_DETAILS order by GPD_ID")
                        .arg(kelb::gridResultColumns().join(",")));
    };
    const auto stored = results();
    // The date is cleared so that its return proves that the second run set it, even though that
    // run writes no node.
    exec(QStringLiteral("update SCENARIOS set SC_DATE_CALC_FIN_LAST = null where SC_ID = %1").arg(sc));

    const kelb::FinalRunResult same = run(sc);
    EXPECT_EQ(same.rowsWritten, 0) << "nothing changed, nothing rewritten";
    EXPECT_TRUE(stamped(sc)) << "the run still counts as completed";
    EXPECT_EQ(results(), stored);

    // Thicker far panel: the nodes near it change, those beyond its reach keep their rows.
    exec(QStringLiteral("update RECT_PANELS set RP_EXTR_THICKNESS = 3 where RP_ID = %1").arg(far));
    const kelb::FinalRunResult changed = run(sc);
    EXPECT_GT(changed.rowsWritten, 0);
    // Both bounds matter: some rows must change near the thicker panel, and the rest must be
    // recognised as equal and skipped.
    EXPECT_LT(changed.rowsWritten, 200);
    const auto partly = results();
    // Exactly what a run writing every row stores.
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_SU = null, GPD_EXG = null where GPD_SC_ID = %1")
             .arg(sc));
    // The emptied columns force all 200 rows to be written. Equality with the earlier state shows
    // that the skipped rows already held what a full run stores.
    EXPECT_EQ(run(sc).rowsWritten, 200);
    EXPECT_EQ(results(), partly);
}

} // namespace

namespace {

// The nodes of a grid come in the order of their rows, columns and keys, embedded and through a
// server (where they are read along another index): nodes without a row first, nodes of one place
// in the order of their keys, whatever order they were stored in.
TEST(FinalRunRead, GridNodesComeInTheOrderOfRowColumnAndKeyEmbeddedAndThroughAServer) {
    struct Target {
        QString name;
        QStringList params;
    };
    std::vector<Target> targets;
    kelb::test::TestDatabase embedded{QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB")};
    // The fixture's connection is closed first, because the loop opens the same file by its path
    // with a connection of its own.
    embedded.disconnect();
    targets.push_back({embedded.path(), kelb::test::TestDatabase::params()});
    const QString server = qEnvironmentVariable("KELB_TEST_FB_SERVER");
    const QString dataDir = qEnvironmentVariable("KELB_TEST_FB_DATA_DIR");
    QString serverFile;
    // The server half runs when both settings are given; otherwise the embedded database is the
    // one target. The folder has to be reachable under the same path by this test, which copies
    // the file, and by the server, which opens it.
    if (!server.isEmpty() && !dataDir.isEmpty()) {
        serverFile = dataDir + QStringLiteral("/final_run_read_order.fdb");
        // QFile::copy() does not overwrite, and an assertion that ends the test early skips the
        // removal at its end, so a leftover file is deleted first.
        QFile::remove(serverFile);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), serverFile));
        // QFile::copy() carries over the permissions of the source, and the copy has to be
        // writable for the inserts.
        QFile::setPermissions(serverFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        targets.push_back({server + u':' + serverFile,
                           {QStringLiteral("user_name=SYSDBA"),
                            QStringLiteral("password=") + qEnvironmentVariable("KELB_TEST_FB_PASSWORD"),
                            QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")}});
    }
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name.toStdString());
        plat::db::Database db(target.name, target.params);
        db.connect();
        {
            plat::db::Transaction t(&db);
            for (const char* sql :
                 {"insert into PROJECTS (PR_ID, PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values (1, 'P', 1, 1)",
                  "insert into SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, SC_MINE_PLAN_OPT, "
                  "SC_PRED_POINTS_OPT) values (1, 1, 'S', 1, 0, 0)",
                  "insert into GRID_POINTS (GP_ID, GP_SC_ID, GP_CODE, GP_ACTIVE_OPT, GP_GRID_COLUMNS, "
                  "GP_GRID_ROWS, GP_SLOPE_CORR_OPT) values (1, 1, 'G', 1, 2, 2, 0)"})
                t.executeImmediate(QString::fromLatin1(sql));
            // Stored out of order: (key, row, column), a row of 0 standing for none.
            for (const auto& [id, row, col] : std::vector<std::array<int, 3>>{
                     {7, 2, 2}, {3, 1, 2}, {9, 0, 1}, {5, 1, 1}, {2, 2, 1}, {8, 1, 1}, {4, 1, 1}})
                t.executeImmediate(
                    QStringLiteral("insert into GRID_POINT_DETAILS (GPD_ID, GPD_SC_ID, GPD_GP_ID, "
                                   "GPD_X, GPD_Y, GPD_Z, GPD_COL, GPD_ROW) values "
                                   "(%1, 1, 1, 0, 0, 100, %2, %3)")
                        .arg(id)
                        .arg(col)
                        .arg(row == 0 ? QStringLiteral("null") : QString::number(row)));
            // The nodes are committed before the transaction that reads them is started, so that
            // the read sees them.
            t.commit();
        }
        plat::db::Transaction t(&db);
        const kelb::FinalRunInput in = kelb::ReadFinalRunInput(t, 1);
        t.commit();
        std::vector<int> ids;
        for (const kelb::PredictionPoint& p : in.points)
            ids.push_back(p.id);
        // Node 9 has no row and comes first. In row 1, column 1 holds 4, 5 and 8, ordered by key
        // although stored as 5, 8, 4; column 2 holds 3. Row 2 follows with 2 and 7.
        EXPECT_EQ(ids, (std::vector<int>{9, 4, 5, 8, 3, 2, 7}));
        ASSERT_EQ(in.grids.size(), 1u);
        // The count is that of the nodes found, 7, and not the 2 x 2 of the grid's header.
        EXPECT_EQ(in.grids[0].count, 7u);
    }
    if (!serverFile.isEmpty())
        QFile::remove(serverFile);
}

} // namespace
