// Elevations and slopes without the editor: slope and aspect of tilted cells near the origin and
// at UTM-sized coordinates, the average parcel elevation of closed and open outlines, the typed
// elevation, and the slope commands on a surface grid of a project database.
#include "scenarios/elevations_core.h"

#include "tests/calc/final_run_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

namespace el = kelb::elevations;

// The corners of the cell [x0, x0 + 10] x [y0, y0 + 10] of the plane z = c + gx (x - x0) + gy (y - y0),
// in the procedures' row order (c, r), (c + 1, r), (c, r + 1), (c + 1, r + 1).
std::array<el::CellCorner, 4> cell(double x0, double y0, double gx, double gy, double c = 100.0) {
    std::array<el::CellCorner, 4> p;
    // X runs faster than y, so corner 1 is the neighbour in x, corner 2 the neighbour in y and
    // corner 3 the opposite one. With gx = 0, gy = -1 and c = 100, corners 0 and 1 lie at 100 and
    // corners 2 and 3 at 90.
    const double dx[4] = {0, 10, 0, 10}, dy[4] = {0, 0, 10, 10};
    for (int i = 0; i < 4; ++i)
        p[std::size_t(i)] = {x0 + dx[i], y0 + dy[i], c + gx * dx[i] + gy * dy[i]};
    return p;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

TEST(Elevations, SlopeAndAspectOfTiltedCells) {
    struct Case {
        const char* name;
        // The aspect is the direction of fall in degrees, turning from +Y over -X and -Y to +X: gx
        // = 1 rises with x, so the cell falls towards -X, which is 90. The slope is the angle from
        // the horizontal, 45 for a gradient of 1 and about 2.43 for the gentle cell, whose
        // gradient is 0.03 * sqrt(2) = 0.0424. A flat cell has no direction of fall; 270 is the
        // answer held for it.
        double gx, gy, aspect, slope;
    } cases[] = {
        {"Flat", 0, 0, 270, 0},
        {"FallsTowardsPlusY", 0, -1, 0, 45},
        {"FallsTowardsMinusX", 1, 0, 90, 45},
        {"FallsTowardsMinusY", 0, 1, 180, 45},
        {"FallsTowardsPlusX", -1, 0, 270, 45},
        {"GentleTowardsNorthEast", -0.03, -0.03, 315, degrees(std::atan(0.03 * std::sqrt(2.0)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The heights do not depend on the origin, so both origins must give the same angles
        // within the same tolerance, even where the coordinates run into the millions.
        for (const auto& origin : {std::array<double, 2>{0, 0}, std::array<double, 2>{500000, 5000000}}) {
            SCOPED_TRACE(origin[0]);
            // In the procedures' order the normals come out downward and are turned up.
            std::array<el::CellCorner, 4> p = cell(origin[0], origin[1], c.gx, c.gy);
            QStringList log;
            const el::Slope s = el::slopeOfCell(p, "Point: A", &log);
            EXPECT_NEAR(s.aspect, c.aspect, 1e-4);
            EXPECT_NEAR(s.angle, c.slope, 1e-4);
            EXPECT_TRUE(log.contains("unit_vector flipped"));
            // A label that is not empty takes the entry after the line of stars and moves the
            // corner lines down by one.
            EXPECT_EQ(log.at(1), "Point: A");
            // The middle corners swapped (the first and fourth stay opposite): upward at once, the same
            // answer.
            std::swap(p[1], p[2]);
            // The first run left its flip line in the log, which would make the last check of the
            // loop fail.
            log.clear();
            const el::Slope t = el::slopeOfCell(p, QString(), &log);
            EXPECT_NEAR(t.aspect, c.aspect, 1e-4);
            EXPECT_NEAR(t.angle, c.slope, 1e-4);
            EXPECT_FALSE(log.contains("unit_vector flipped"));
        }
    }
}

TEST(Elevations, TheCellLogWritesCornersInFeet) {
    QStringList log;
    el::slopeOfCell(cell(0, 0, 0, -1), QString(), &log);
    EXPECT_EQ(log.front(), "*********************");
    EXPECT_EQ(log.at(1), "Point 0 X: 0.00 (ft)");
    // Without a label, corner i starts at entry 1 + 3i, so the Z of corner 2 is entry 1 + 6 + 2 =
    // 9. Its height is 100 - 1 * 10 = 90.
    EXPECT_EQ(log.at(9), "Point 2 Z: 90.00 (ft)");
    EXPECT_TRUE(log.contains("Vector 1-Z: -10.00 (ft)"));
    EXPECT_EQ(log.at(log.size() - 2), "angle_from_x: 0.00 (deg)");
    EXPECT_EQ(log.back(), "angle_from_z: 45.00 (deg)");
}

TEST(Elevations, AverageParcelElevationOfClosedAndOpenOutlines) {
    // Builds stored vertices from x, y, z triples. The vertex at index nullZAt is marked as having
    // no elevation but keeps its number in PPP_Z, so the average has to go by zNull; the default
    // of -1 matches no index.
    const auto stored = [](std::vector<std::array<double, 3>> points, int nullZAt = -1) {
        std::vector<kelb::StoredParcelVertex> v;
        for (const auto& p : points) {
            kelb::StoredParcelVertex s;
            s.vertex.PPP_X = p[0];
            s.vertex.PPP_Y = p[1];
            s.vertex.PPP_Z = p[2];
            // The size before the push is the index of the vertex being built.
            s.zNull = int(v.size()) == nullZAt;
            v.push_back(s);
        }
        return v;
    };
    // The closing vertex repeats the first and counts once: (10 + 20 + 30) / 3 = 20, where all
    // four would give 17.5.
    EXPECT_EQ(el::averageParcelElevation(stored({{0, 0, 10}, {10, 0, 20}, {10, 10, 30}, {0, 0, 10}}), "P"),
              20.0);
    EXPECT_EQ(el::averageParcelElevation(stored({{0, 0, 10}, {10, 0, 20}, {10, 10, 30}}), "P"), 20.0);
    // A vertex without an elevation is left out of both the sum and the count: (10 + 30) / 2 = 20.
    // Taken as zero it would give 13.33.
    EXPECT_EQ(el::averageParcelElevation(stored({{0, 0, 10}, {10, 0, 20}, {10, 10, 30}}, 1), "P"), 20.0);
    QString refusal;
    // The second vertex closes the outline and is not counted, which leaves just the one without
    // an elevation. The result is then empty and the reason goes to refusal.
    EXPECT_FALSE(el::averageParcelElevation(stored({{0, 0, 10}, {0, 0, 10}}, 0), "P1", &refusal));
    EXPECT_EQ(refusal,
              "No vertex of parcel P1 has an elevation: the average parcel elevation was not calculated.");
    EXPECT_FALSE(el::averageParcelElevation({}, "P1"));
}

TEST(Elevations, TypedElevations) {
    EXPECT_EQ(el::parseElevation("123.5"), 123.5);
    EXPECT_EQ(el::parseElevation(" -3 "), -3.0);
    // The whole text has to be one finite number: 1e400 overflows a double, and a decimal comma is
    // refused rather than read as 12.
    for (const char* text : {"abc", "", "nan", "inf", "1e400", "12,5"})
        EXPECT_FALSE(el::parseElevation(text)) << text;
}

class ElevationsDbTest : public kelb::test::FinalRunTest {
protected:
    // A 5 x 5 surface grid at UTM-sized coordinates falling towards -X by 1 in 2.
    void SetUp() override {
        FinalRunTest::SetUp();
        // A fatal failure in the base set-up returns from that function alone, so it is tested
        // here before the database is used.
        if (HasFatalFailure())
            return;
        sc = addScenario("S1", 1, 2);
        grid =
            addGrid(sc, "GRID01", 5, 5, 500000, 5000000, 10, 0,
                    {{"GP_XMIN", 500000.0}, {"GP_YMIN", 5000000.0}, {"GP_XSTEP", 10.0}, {"GP_YSTEP", 10.0}});
        // The height follows from the node's own x: 200 in the first column and 220 in the last,
        // at x = 500040.
        exec(QStringLiteral(
                 "update GRID_POINT_DETAILS set GPD_Z = 200 + 0.5 * (GPD_X - 500000) where GPD_GP_ID = %1")
                 .arg(grid));
    }
    int sc = 0, grid = 0;
};

TEST_F(ElevationsDbTest, SlopesOfPointsAndNodesFromTheSurfaceGrid) {
    // IN lies in the cell from 500010 to 500020 in x and from 5000010 to 5000020 in y; OUT lies
    // 1000 west of the grid and starts with angles that must survive the run.
    const int inside = addPoint(sc, "IN", 500012.5, 5000017.5, 210.0, 1);
    const int outside = addPoint(sc, "OUT", 499000, 5000017.5, 210.0, 2,
                                 {{"SP_SLOPE_ASPECT_ANGLE", 11.0}, {"SP_SLOPE_ANGLE", 12.0}});
    const el::SlopeRun run = el::calcPointSlopes(db(), {sc, "S1"}, {{inside, "IN"}, {outside, "OUT"}}, true);
    EXPECT_EQ(run.computed, 1);
    EXPECT_EQ(run.outside, 1);
    // IN was added first, so ordering by id puts it in row 0 and OUT in row 1.
    const auto point =
        rows(QStringLiteral("select SP_SLOPE_ASPECT_ANGLE, SP_SLOPE_ANGLE, SP_SLOPE_CORR_OPT from "
                            "SCAT_POINTS where SP_ID in (%1, %2) order by SP_ID")
                 .arg(inside)
                 .arg(outside));
    EXPECT_NEAR(point[0][0].toDouble(), 90.0, 1e-6);
    EXPECT_NEAR(point[0][1].toDouble(), degrees(std::atan(0.5)), 1e-5);
    // Outside every cell: the angles stay, the correction is still switched on.
    EXPECT_EQ(point[1][0].toDouble(), 11.0);
    EXPECT_EQ(point[1][1].toDouble(), 12.0);
    EXPECT_EQ(point[0][2].toInt() + point[1][2].toInt(), 2);
    // The total in the message is computed plus outside, 1 + 1 = 2.
    EXPECT_EQ(el::slopeSummary("done", run, false),
              "done\r\n1 of 2 points lie outside the surface grid: their slope parameters were not changed.");

    const el::SlopeRun nodes = el::calcGridSlopes(db(), {sc, "S1"}, {grid, "GRID01"});
    // The nodes of the last row and column have no cell beyond them, yet they get a slope too,
    // which makes 5 * 5 = 25.
    EXPECT_EQ(nodes.computed, 25);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1 and "
                              "GPD_SLOPE_ASPECT_ANGLE = 90 and GPD_SLOPE_ANGLE > 26.56 and GPD_SLOPE_ANGLE < "
                              "26.57")
                   .arg(grid)),
        25);
}

TEST_F(ElevationsDbTest, AssignedElevationsAndAverages) {
    const int a = addPoint(sc, "A", 0, 0, 1.0, 1);
    const int b = addPoint(sc, "B", 0, 0, 2.0, 2);
    addPoint(sc, "C", 0, 0, 3.0, 3);
    el::assignPointElevation(db(), {sc, "S1"}, {a, b}, 12.0);
    // A and B become 12 and C keeps 3, so the sum is 27. The same call also stores the scenario's
    // new average, 27 / 3 = 9.
    EXPECT_EQ(scalar(QStringLiteral("select sum(SP_Z) from SCAT_POINTS where SP_SC_ID = %1").arg(sc)), 27);
    EXPECT_EQ(scalar(QStringLiteral("select SC_SP_ELEVATION_AVG from SCENARIOS where SC_ID = %1").arg(sc)),
              9);
    // A point of another scenario is no point of this one: nothing is stored.
    const int other = addPoint(addScenario("S2", 1, 1), "X", 0, 0, 5.0, 1);
    // Taken after the foreign point is added, so that a difference can come from the refused call
    // alone.
    const QString before = dump();
    // The list mixes a valid point with a foreign one: A must keep its 12 as well, so the call
    // stores the whole list or nothing.
    EXPECT_THROW(el::assignPointElevation(db(), {sc, "S1"}, {a, other}, 99.0),
                 plat::db::ConcurrentChangeError);
    EXPECT_EQ(dump(), before);

    const int p1 = addParcel(sc, "P1", {{0, 0, 10}, {10, 0, 20}, {10, 10, 30}, {0, 0, 10}});
    const int p2 = addParcel(sc, "P2", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{"PP_ELEVATION", 7.0}});
    exec(QStringLiteral("update POLY_PANEL_POINTS set PPP_Z = null where PPP_PP_ID = %1").arg(p2));
    QStringList skipped;
    // The result counts the parcels that were updated. P2 has no vertex elevation left, so it
    // keeps its 7 and its refusal goes into the list, without stopping the run for P1.
    EXPECT_EQ(el::calcAllParcelElevations(db(), {sc, "S1"}, &skipped), 1);
    EXPECT_EQ(scalar(QStringLiteral("select PP_ELEVATION from POLY_PANELS where PP_ID = %1").arg(p1)), 20);
    EXPECT_EQ(scalar(QStringLiteral("select PP_ELEVATION from POLY_PANELS where PP_ID = %1").arg(p2)), 7);
    EXPECT_EQ(skipped,
              QStringList{"No vertex of parcel P2 has an elevation: the average parcel elevation was not "
                          "calculated."});
}

} // namespace
