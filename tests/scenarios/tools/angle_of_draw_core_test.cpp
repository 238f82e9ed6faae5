// The angle of draw without the form: angles of points on each side of an edge, beyond its ends and
// at UTM-sized coordinates, the calculation lines, the zero-subsidence list, and the stored result.
#include "scenarios/tools/angle_of_draw_core.h"

#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/error.h"
#include "tests/calc/final_run_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

namespace ad = kelb::angle_of_draw;

// std::atan gives radians while the code under test reports degrees, so the expected angles are
// converted here before comparison.
double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// W is the distance to the edge as a segment, not to the endless line through it. BeyondB sits 30
// past B and 40 to the side, so its nearest point is B and W is 50 by the 3-4-5 triangle; the
// endless line would give 40.
TEST(AngleOfDraw, AnglesOfPointsAroundAnEdge) {
    // The edge from A = (0, 0) to B = (100, 0), the seam 200 below every point.
    struct Case {
        const char* name;
        double dx, dy, W;
    } cases[] = {
        {"LeftOfTheEdge", 50, 30, 30},
        {"RightOfTheEdge", 50, -30, 30},
        {"OnTheEdge", 20, 0, 0},
        {"BeyondB", 130, 40, 50},
        {"BeforeA", -30, -40, 50},
        {"AtA", 0, 0, 0},
        {"AtB", 100, 0, 0},
        {"FarAbeam", 60, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs at the origin and again shifted by large offsets, and must give the same
        // W. Doubles near 4.1 million are about 4.7e-10 apart, so the 1e-9 tolerance leaves room
        // for only about two rounding steps.
        for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, {612345.678, 4123456.789}}) {
            ad::DrawPoint p{1, "P1", ox + c.dx, oy + c.dy, 1250.5, 1050.5, -0.004};
            const ad::AngleOfDrawResult r =
                ad::CalcAngleOfDrawForPoint(p, {ox, oy}, {ox + 100, oy}, " (m)", 2.5);
            EXPECT_NEAR(r.W, c.W, 1e-9);
            EXPECT_DOUBLE_EQ(r.H, 200.0);
            EXPECT_NEAR(r.angle, degrees(std::atan(c.W / 200.0)), 1e-9);
        }
    }
    // W 100 and H 200; W 0; H 0; a seam above the point.
    EXPECT_NEAR(ad::AngleOfDraw(100, 200), 26.5650511771, 1e-9);
    EXPECT_EQ(ad::AngleOfDraw(0, 200), 0.0);
    // H of 0 is answered with 90 degrees, while a W of 0 gives exactly 0.
    EXPECT_EQ(ad::AngleOfDraw(35, 0), 90.0);
    EXPECT_LT(ad::AngleOfDraw(100, -200), 0.0);
    // The last vertex selected: the edge runs back to the first vertex.
    EXPECT_EQ(ad::nextVertex(2, 4), 3u);
    EXPECT_EQ(ad::nextVertex(3, 4), 0u);
}

TEST(AngleOfDraw, CalculationLinesCrossSectionAndRefusals) {
    // The padded name must come out trimmed in the lines. The point lies 100 above the edge y =
    // 100 and between its ends, so W is 100, H is 450 - 250 = 200 and the angle is 26.57.
    const ad::DrawPoint p{7, "  PT-9 ", 100.0, 200.0, 450.0, 250.0, -0.0123};
    const ad::AngleOfDrawResult r = ad::CalcAngleOfDrawForPoint(p, {0, 100}, {300, 100}, " (ft)", 6.0);
    EXPECT_EQ(r.lines,
              (QStringList{"Point: PT-9", "Surface Elevation (ft): 450.00", "Seam Elevation (ft): 250.00",
                           "Overburden (ft): 200.00", "Distance to Rib (ft): 100.00",
                           "Subsidence (ft): -0.01", "Angle (deg):26.57"}));
    ASSERT_EQ(r.section.seam.size(), 4u);
    EXPECT_EQ(r.section.seam[2], (kelb::TPoint2D{-100, 6}));
    // The draw line ends at (W, H), here (100, 200), with heights counted from the seam rather
    // than as elevations.
    EXPECT_EQ(r.section.drawLine.back(), (kelb::TPoint2D{100, 200}));
    EXPECT_EQ(r.section.surface.front(), (kelb::TPoint2D{-100, 200}));
    EXPECT_EQ(r.section.surface.back(), (kelb::TPoint2D{200, 200}));

    ad::DrawPoint noSeam = p;
    noSeam.zCoal = QVariant();
    EXPECT_THROW(ad::CalcAngleOfDrawForPoint(noSeam, {0, 0}, {1, 0}, " (m)", 1), plat::Error);
    EXPECT_TRUE(ad::pointRefusal(noSeam)->contains("seam elevation"));
    EXPECT_EQ(ad::defaultZeroSubsidence(0), "0.03");
    EXPECT_EQ(ad::defaultZeroSubsidence(1), "0.01");
}

class AngleOfDrawDbTest : public kelb::test::FinalRunTest {
protected:
    QStringList listed(int sc, std::optional<double> threshold) {
        plat::db::ReadSnapshot read(db());
        plat::db::Statement q(&read.transaction(), ad::pointListSql(threshold.has_value()));
        q.param("SC_ID").setInteger(sc);
        // ZERO_S is bound only when the SQL was built with the threshold filter, so both
        // conditions must stay in step.
        if (threshold)
            q.param("ZERO_S").setDouble(*threshold);
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << q.asString(1).trimmed();
        return out;
    }
};

TEST_F(AngleOfDrawDbTest, TheListTheFilterAndTheStoredResult) {
    const int sc = addScenario("S1", 1, 1);
    const QVariantMap on{{"SP_ANGLE_DRAW_OPT", 1}};
    // The map is taken by value, so each point gets its own copy and the shared base map stays
    // unchanged.
    auto with = [&](QVariantMap m, const char* key, QVariant v) {
        m[key] = v;
        return m;
    };
    const int a = addPoint(sc, "A", 0, 0, 100.0, 3, with(on, "SP_SU_MEASURED", -0.02));
    addPoint(sc, "B", 0, 0, 100.0, 1, with(on, "SP_SU_MEASURED", -0.5));
    addPoint(sc, "C", 0, 0, 100.0, 2, on);                           // no measured subsidence
    addPoint(sc, "D", 0, 0, 100.0, 0, with(on, "SP_ACTIVE_OPT", 0)); // inactive
    addPoint(sc, "E", 0, 0, 100.0, 4, {{"SP_SU_MEASURED", 0.0}});    // not enabled
    // The order follows the numbers 1, 2, 3 passed to addPoint, not the insertion order. Without a
    // threshold, C stays listed despite having no measured subsidence.
    EXPECT_EQ(listed(sc, std::nullopt), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(listed(sc, 0.05), (QStringList{"A"}));
    // The sign of the threshold does not matter: 0.02 is within 0.05 either way, 0.5 is not, and C
    // drops out for lack of a value.
    EXPECT_EQ(listed(sc, -0.05), (QStringList{"A"}));
    EXPECT_TRUE(ad::anyDrawPoint(db(), sc));
    EXPECT_FALSE(ad::anyDrawPoint(db(), addScenario("S2", 1, 1)));

    ad::AngleOfDrawResult r;
    r.W = 123.456789012345678;
    r.angle = 31.2;
    ad::storeAngleOfDraw(db(), {sc, "S1"}, {a, "A"}, r);
    const auto stored = rows(
        QStringLiteral("select SP_DIST_TO_RIB, SP_ANGLE_OF_DRAW from SCAT_POINTS where SP_ID = %1").arg(a));
    // The value comes back rounded to 15 significant digits. The change of about 3e-13 exceeds
    // what EXPECT_DOUBLE_EQ tolerates, so storing the unrounded W would fail here.
    EXPECT_DOUBLE_EQ(stored[0][0].toDouble(), 123.456789012346);
    EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), 31.2);
    // A point another user deleted meanwhile: said so, nothing stored.
    exec(QStringLiteral("delete from SCAT_POINTS where SP_ID = %1").arg(a));
    EXPECT_THROW(ad::storeAngleOfDraw(db(), {sc, "S1"}, {a, "A"}, r), plat::db::ConcurrentChangeError);
}

} // namespace
