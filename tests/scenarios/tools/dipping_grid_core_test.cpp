// Grid elevations from a dipping plane without the form: the plane's values at nodes near the
// origin and at UTM-sized coordinates, the dip-direction choices, the dip limit, and the
// calculation on a project database (committed when complete, nothing written when refused, nodes
// missing from the grid reported).
#include "scenarios/tools/dipping_grid_core.h"

#include "platform/error.h"
#include "tests/calc/final_run_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

namespace dg = kelb::dipping_grid;

// Directions are compass bearings: 0 falls towards +Y, 90 towards +X. At 45 degrees due east, a
// node 10 to the east lies 10 lower because tan 45 = 1. For 225 the node (-1, -1) is sqrt(2) along
// the dip and so sqrt(2) lower; a negative dip turns the fall into a rise.
TEST(DippingGrid, PlaneElevationsAtNodes) {
    const double t30 = std::tan(30.0 * std::numbers::pi / 180.0);
    struct Case {
        const char* name;
        double dip, direction, dx, dy, dz; // the node (X0 + dx, Y0 + dy) lies dz above Z0
    } cases[] = {
        {"LevelPlane", 0, 123, 250, -75, 0},
        {"EastDownAtPlusX", 45, 90, 10, 0, -10},
        {"EastLevelAlongY", 45, 90, 0, 10, 0},
        {"EastUpAtMinusX", 45, 90, -10, 0, 10},
        {"NorthFallsAlongY", 30, 0, 0, 1, -t30},
        {"NorthLevelAlongX", 30, 0, 7, 0, 0},
        {"SouthWestDiagonal", 45, 225, -1, -1, -std::sqrt(2.0)},
        {"ReversedDip", -45, 90, 10, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs at the origin and at large coordinates. Doubles near 5.1 million are
        // about 1e-9 apart, so the tolerance leaves room for little more than the rounding of the
        // node's own position.
        for (const auto& [x0, y0, z0] :
             {std::array<double, 3>{0, 0, 100}, {512345.678, 5123456.789, 250.25}}) {
            const dg::DipPlane p = dg::BuildDipPlane(x0, y0, z0, 0.0, c.dip, c.direction);
            EXPECT_NEAR(dg::PlaneElevation(p, x0 + c.dx, y0 + c.dy), z0 + c.dz, 1e-9) << x0;
        }
    }
    // The strike takes no part in the plane.
    const dg::DipPlane a = dg::BuildDipPlane(0, 0, 0, 10, 20, 100),
                       b = dg::BuildDipPlane(0, 0, 0, 250, 20, 100);
    // Exact equality is meant: the strikes 10 and 250 must not enter the arithmetic at all, not
    // even as a rounding difference.
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.b, b.b);
}

TEST(DippingGrid, DipDirectionChoicesAndLimits) {
    // The choices are strike + 90 and strike + 270 with two decimals, and they are not wrapped at
    // 360: strike 300 gives 390 and 570.
    EXPECT_EQ(dg::dipDirectionChoices(30), (QStringList{"120.00", "300.00"}));
    EXPECT_EQ(dg::dipDirectionChoices(300), (QStringList{"390.00", "570.00"}));
    // 390 and 570 act as 30 and 210.
    for (const auto& [over, within] : {std::pair{390.0, 30.0}, {570.0, 210.0}}) {
        const dg::DipPlane p = dg::BuildDipPlane(0, 0, 0, 0, 20, over),
                           q = dg::BuildDipPlane(0, 0, 0, 0, 20, within);
        EXPECT_NEAR(dg::PlaneElevation(p, 13, -7), dg::PlaneElevation(q, 13, -7), 1e-12);
    }
    // Every field is filled in, so that in the loop below the dip is the only possible ground for
    // a refusal.
    dg::GridPlaneRecord r;
    r.grid = {1, "G"};
    r.active = 1;
    r.xmin = r.ymin = 0.0;
    r.xstep = r.ystep = 1.0;
    r.columns = r.rows = 2;
    r.X0 = r.Y0 = r.Z0 = 0.0;
    r.dipDirection = 90.0;
    // The limit applies to the size of the dip and includes 80 itself: 80 and -80 pass, 80.01 and
    // -85 do not.
    for (const auto& [dip, refused] :
         {std::pair{80.0, false}, {-80.0, false}, {80.01, true}, {-85.0, true}}) {
        r.dip = dip;
        EXPECT_EQ(dg::planeRefusal(r).has_value(), refused) << dip;
        if (refused) {
            EXPECT_EQ(*dg::planeRefusal(r), dg::kMsgDipTooSteep);
        }
    }
    // The dip goes back within its limit first, so the refusal can only come from the empty Z0,
    // and its text has to name that field.
    r.dip = 10.0;
    r.Z0 = QVariant();
    ASSERT_TRUE(dg::planeRefusal(r));
    EXPECT_TRUE(dg::planeRefusal(r)->contains("Elevation Ref"));
}

class DippingGridDbTest : public kelb::test::FinalRunTest {};

TEST_F(DippingGridDbTest, TheNodesTakeThePlaneAndTheCalculationIsStored) {
    const int sc = addScenario("S1", 1, 0);
    const double x0 = 512000.5, y0 = 5123000.25;
    // The reference point is offset from the nodes, so none of them simply repeats Z0. The first
    // column lies 10.125 west of it and gets 300 + 0.57735 * 10.125 = 305.8457; the second, 14.875
    // east of it, gets 291.4119.
    const int gp = addGridWithExtent(sc, "GRID01", 4, 3, x0, y0, 25, 0.0,
                                     {{"GP_X0", x0 + 10.125},
                                      {"GP_Y0", y0 + 5.375},
                                      {"GP_Z0", 300.0},
                                      {"GP_STRIKE", 0.0},
                                      {"GP_DIP", 30.0},
                                      {"GP_DIP_DIRECTION", 90.0},
                                      {"GP_ELEVATION_AVG", 0.0}});
    const dg::GridElevationRun run = dg::calcGridElevations(db(), {sc, "S1"}, {gp, "GRID01"});
    EXPECT_EQ(run.processed, 12);
    EXPECT_EQ(run.missing, 0);
    // With no node missing there is no message at all, rather than an empty one.
    EXPECT_FALSE(dg::missingNodesMessage(run, "GRID01"));
    const double t30 = std::tan(30.0 * std::numbers::pi / 180.0);
    const auto nodes = rows(
        QStringLiteral("select GPD_X, GPD_Y, GPD_Z from GRID_POINT_DETAILS where GPD_GP_ID = %1").arg(gp));
    ASSERT_EQ(nodes.size(), 12u);
    for (const auto& n : nodes) {
        const double expected = 300.0 - t30 * (n[0].toDouble() - (x0 + 10.125));
        // Rounding to four decimals moves a value by at most half a unit of the last one, 0.00005.
        EXPECT_NEAR(n[2].toDouble(), expected, 0.5e-4 + 1e-9);
        // Stored as "%.4f" writes it.
        EXPECT_DOUBLE_EQ(n[2].toDouble(), std::round(expected * 1e4) / 1e4);
    }
    // The calculation writes the node elevations only; the grid's stored average keeps its old 0.
    EXPECT_EQ(rows(QStringLiteral("select GP_ELEVATION_AVG from GRID_POINTS where GP_ID = %1").arg(gp))[0][0]
                  .toDouble(),
              0.0);
}

TEST_F(DippingGridDbTest, InactiveGridsRefusalsAndMissingNodes) {
    const int sc = addScenario("S1", 1, 0);
    // A complete plane that would be accepted. Each refused grid below is a copy with one thing
    // changed, so its outcome has one cause.
    const QVariantMap plane{
        {"GP_XMIN", 0.0},   {"GP_YMIN", 0.0},  {"GP_XSTEP", 10.0},        {"GP_YSTEP", 10.0},
        {"GP_X0", 0.0},     {"GP_Y0", 0.0},    {"GP_Z0", 100.0},          {"GP_DIP", 45.0},
        {"GP_STRIKE", 0.0}, {"GP_XMAX", 20.0}, {"GP_DIP_DIRECTION", 90.0}};
    QVariantMap inactive = plane;
    inactive["GP_ACTIVE_OPT"] = 0;
    const int off = addGrid(sc, "OFF", 3, 3, 0, 0, 10, 5.0, inactive);
    QVariantMap steep = plane;
    steep["GP_DIP"] = 80.5;
    const int tooSteep = addGrid(sc, "STEEP", 3, 3, 0, 0, 10, 5.0, steep);
    QVariantMap undefined = plane;
    undefined.remove("GP_DIP_DIRECTION");
    const int noDirection = addGrid(sc, "NODIR", 3, 3, 0, 0, 10, 5.0, undefined);
    const QString before = dump();
    // An inactive grid is no error: the call returns with nothing processed, while a steep dip or
    // an undefined direction throws.
    const dg::GridElevationRun idle = dg::calcGridElevations(db(), {sc, "S1"}, {off, "OFF"});
    EXPECT_EQ(idle.processed, 0);
    EXPECT_THROW(dg::calcGridElevations(db(), {sc, "S1"}, {tooSteep, "STEEP"}), plat::Error);
    EXPECT_THROW(dg::calcGridElevations(db(), {sc, "S1"}, {noDirection, "NODIR"}), plat::Error);
    // One comparison covers all three calls, including the two that end in an exception.
    EXPECT_EQ(dump(), before);

    // The definition says 3 x 3, two node rows are gone: the others are stored, the two reported.
    const int partial = addGrid(sc, "PART", 3, 3, 0, 0, 10, 5.0, plane);
    // Removes columns 2 and 3 of row 3, which leaves 7 of the 9 nodes.
    exec(QStringLiteral("delete from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_ROW = 3 and GPD_COL > 1")
             .arg(partial));
    const dg::GridElevationRun run = dg::calcGridElevations(db(), {sc, "S1"}, {partial, "PART"});
    // processed counts the nodes of the grid's definition, 3 x 3, and so includes the two that
    // were not found.
    EXPECT_EQ(run.processed, 9);
    EXPECT_EQ(run.missing, 2);
    ASSERT_TRUE(dg::missingNodesMessage(run, "PART"));
    EXPECT_TRUE(dg::missingNodesMessage(run, "PART")->startsWith("2 of the 9 points of grid PART"));
    // The surviving node in column 3 lies at x = 20, so at 45 degrees due east it gets 100 - 20.
    EXPECT_DOUBLE_EQ(
        rows(QStringLiteral("select GPD_Z from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_COL = 3 "
                            "and GPD_ROW = 1")
                 .arg(partial))[0][0]
            .toDouble(),
        80.0);
}

} // namespace
