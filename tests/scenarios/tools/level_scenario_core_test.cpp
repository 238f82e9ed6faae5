// Levelling without the form: the centroid, seam plane and corrected elevations against the plane's
// analytic values near the origin and at UTM-sized coordinates, the refusals of unusable parcels
// (which leave the database as it was), and the levelled scenario saved as a new scenario.
#include "scenarios/tools/level_scenario_core.h"

#include "platform/error.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/recording_feedback.h"

#include <gtest/gtest.h>

namespace {

namespace lv = kelb::level_scenario;

// Numbers the vertices from 1 in the order given. Braced initialisers are evaluated left to right,
// so the first two fields of a vertex receive the same number before the increment shows. A closed
// outline must be passed with its first point repeated at the end.
std::vector<lv::SeamVertex> list(const std::vector<std::array<double, 3>>& points) {
    std::vector<lv::SeamVertex> out;
    int order = 1;
    for (const auto& p : points)
        out.push_back({order, order++, p[0], p[1], p[2]});
    return out;
}

TEST(LevelScenario, CentroidPlaneAndCorrectionsMatchTheSeamPlane) {
    // An L-shaped parcel on the seam plane z = 300 + 0.1 x - 0.05 y (relative to its corner): the
    // centroid of the L is (35, 25) from that corner, so Cz = 300 + 3.5 - 1.25.
    const auto seam = [](double dx, double dy) { return 300.0 + 0.1 * dx - 0.05 * dy; };
    // The seam function takes offsets from the corner, so both origins have identical elevations
    // and expected results; only the size of the coordinates differs.
    for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, {512345.678, 5123456.789}}) {
        SCOPED_TRACE(ox);
        std::vector<std::array<double, 3>> corners;
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0},
                                     {100.0, 0.0},
                                     {100.0, 20.0},
                                     {20.0, 20.0},
                                     {20.0, 80.0},
                                     {0.0, 80.0},
                                     {0.0, 0.0}})
            corners.push_back({ox + dx, oy + dy, seam(dx, dy)});
        // The flag changes how the outline is divided into triangles. Area, centroid and plane
        // must come out the same either way, because all corners lie on one plane.
        for (bool useCentroid : {false, true}) {
            const lv::LevelGeometry g = lv::ComputeCentroidAndPlane(list(corners), "L", useCentroid);
            // Area 100 x 20 + 20 x 60 = 3200; centroid ((2000 * 50 + 1200 * 10) / 3200, (2000 * 10 + 1200 *
            // 50) / 3200).
            EXPECT_NEAR(g.area, 3200.0, 1e-6);
            EXPECT_NEAR(g.Centroid.X_vert - ox, 35.0, 1e-7);
            EXPECT_NEAR(g.Centroid.Y_vert - oy, 25.0, 1e-7);
            EXPECT_NEAR(g.Centroid.Z_vert, seam(35.0, 25.0), 1e-9);
            // planeA is the slope along X and planeB the slope along Y, both independent of where
            // the parcel lies.
            EXPECT_NEAR(g.planeA, 0.1, 1e-12);
            EXPECT_NEAR(g.planeB, -0.05, 1e-12);
            // Of the seven rows passed in, the closing one is dropped and six distinct corners
            // remain; with the flag the centroid is added as a seventh point.
            EXPECT_EQ(g.points.size(), useCentroid ? 7u : 6u);
            // Inside, on a vertex and far outside the parcel: the seam is the plane everywhere.
            for (const auto& [dx, dy] :
                 {std::pair{10.0, 10.0}, {100.0, 20.0}, {60.0, 5.0}, {-400.0, 900.0}}) {
                EXPECT_NEAR(g.seamElevation(ox + dx, oy + dy), seam(dx, dy), 1e-8);
                // The correction takes the local seam away and puts the centroid's elevation in
                // its place. At (10, 10) the seam is 300.5 and at the centroid 302.25, so a
                // surface of 500 becomes 501.75.
                EXPECT_NEAR(g.correctedElevation(ox + dx, oy + dy, 500.0),
                            500.0 - seam(dx, dy) + seam(35.0, 25.0), 1e-8);
            }
        }
    }
}

TEST(LevelScenario, TheCasesOfOneSeamTriangle) {
    // The triangle (0,0), (30,0), (0,30) stored closed (4 rows), centroid (10, 10); the seam rises
    // 5 per unit of X through 250 at the centroid.
    const auto corners = list({{0, 0, 200}, {30, 0, 350}, {0, 30, 200}, {0, 0, 200}});
    const lv::LevelGeometry one = lv::ComputeCentroidAndPlane(corners, "T", false);
    // Three corners make a single triangle; with the centroid as an extra point there is one
    // triangle for each of the three edges.
    EXPECT_EQ(one.SeamTriangles.size(), 1u);
    EXPECT_EQ(lv::ComputeCentroidAndPlane(corners, "T", true).SeamTriangles.size(), 3u);
    // For a triangle this is the mean of the corner elevations, (200 + 350 + 200) / 3.
    EXPECT_NEAR(one.Centroid.Z_vert, 250.0, 1e-12);
    // 500 above a seam at 300 with the centroid at 250 becomes 450.
    EXPECT_NEAR(one.seamElevation(20, 10), 300.0, 1e-9);
    EXPECT_NEAR(one.correctedElevation(20, 10, 500.0), 450.0, 1e-9);
    EXPECT_TRUE(one.lines.contains("Centroid (x,y)=10.0000,10.0000"));
    // The constant is the plane's height at x = 0, y = 0: 200 + 5 * 10 gives the 250 at the
    // centroid.
    EXPECT_TRUE(one.lines.contains("Plane: z = 5.0000 x + 0.0000 y + 200.0000"));
    EXPECT_TRUE(one.lines.contains("Centroid Elevation = 250.0000"));

    // A level seam corrects nothing.
    const lv::LevelGeometry flat =
        lv::ComputeCentroidAndPlane(list({{0, 0, 90}, {30, 0, 90}, {0, 30, 90}, {0, 0, 90}}), "F", true);
    // The point lies outside the parcel and still keeps its elevation, since a level seam is 90
    // everywhere and equals the centroid's.
    EXPECT_NEAR(flat.correctedElevation(-50, 70, 123.25), 123.25, 1e-12);
}

TEST(LevelScenario, RefusalsOfParcelsThatCannotBeLevelled) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> points;
        // Only the beginning of the message is compared; the text may go on after it.
        const char* start;
    } cases[] = {
        {"ThreeRows",
         {{0, 0, 1}, {10, 0, 2}, {0, 0, 1}},
         "Polygonal mine plans should have more than 3 points"},
        {"OnOneLine", {{0, 0, 1}, {10, 10, 2}, {20, 20, 3}, {0, 0, 1}}, "Parcel P encloses no area"},
        {"OnOneLineAtUtm",
         {{500000, 5000000, 1}, {500010, 5000010, 2}, {500020, 5000020, 3}, {500000, 5000000, 1}},
         "Parcel P encloses no area"},
    };
    // A closed outline of three rows has just two distinct corners. The points on one line pass
    // that count but enclose nothing, and the same line moved to UTM-sized coordinates must not
    // seem to gain an area through rounding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refusal = lv::levelRefusal(list(c.points), "P");
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->startsWith(c.start)) << refusal->toStdString();
        // The geometry refuses by exception what levelRefusal reports as text, so a caller that
        // skips the check still gets no plane.
        EXPECT_THROW(lv::ComputeCentroidAndPlane(list(c.points), "P", false), plat::Error);
    }
    auto noZ = list({{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {0, 0, 1}});
    // The vertex keeps its number 2; the null flag alone must be enough for the refusal.
    noZ[1].zNull = true;
    EXPECT_TRUE(lv::levelRefusal(noZ, "P")->contains("has no elevation"));
    // An open outline passes the refusals (it may be closed) but is never levelled open.
    const auto open = list({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 3}});
    // The three answers belong together: no refusal, not closed, and no geometry until the closing
    // vertex has been added.
    EXPECT_FALSE(lv::levelRefusal(open, "P"));
    EXPECT_FALSE(lv::outlineClosed(open));
    EXPECT_THROW(lv::ComputeCentroidAndPlane(open, "P", false), plat::Error);
}

class LevelScenarioDbTest : public kelb::test::FinalRunTest {
protected:
    // A square parcel 100 x 100 from (x0, y0) on the seam z = 200 + 0.2 (x - x0): Cz = 210.
    int addSeamParcel(int sc, const QString& code, double x0, double y0, bool closed = true,
                      QVariantMap extra = {}) {
        // The seam rises 20 over the 100 wide square and is level along Y, so the centroid at x0 +
        // 50 lies at 210.
        std::vector<std::array<double, 3>> v{
            {x0, y0, 200}, {x0 + 100, y0, 220}, {x0 + 100, y0 + 100, 220}, {x0, y0 + 100, 200}};
        // A closed parcel has five rows, the fifth a copy of the first; left open it has four.
        if (closed)
            v.push_back(v.front());
        return addParcel(sc, code, v, extra);
    }
    plat::db::Database& database() { return db(); }
};

TEST_F(LevelScenarioDbTest, ScatteredPointsGetTheirCorrectionsAndTheSaveCopiesThem) {
    const double x0 = 612345.25, y0 = 4123456.5;
    const int sc = addScenario("S1", 1, 1);
    const int pp = addSeamParcel(sc, "P1", x0, y0);
    // P1 supplies the plane, while P2 shows that the save copies the other panels too. PILLAR,
    // with its parcel option set, and the inactive OFF must both be left out of the copy.
    addSeamParcel(sc, "P2", x0 + 500, y0);
    addSeamParcel(sc, "PILLAR", x0 + 1000, y0, true, {{"PP_PARCEL_OPT", 1}});
    addSeamParcel(sc, "OFF", x0 + 1500, y0, true, {{"PP_ACTIVE_OPT", 0}});
    const int a = addPoint(sc, "A", x0 + 50, y0 + 50, 500.0, 1, {{"SP_SU_MEASURED", -0.5}});
    // B lies outside P1, 150 east of its corner, where the extended plane reaches 200 + 0.2 * 150
    // = 230.
    const int b = addPoint(sc, "B", x0 + 150, y0 - 20, 480.0, 2);
    // C has no surface elevation but carries the flag and value of an earlier correction, which
    // must not survive this run.
    const int c =
        addPoint(sc, "C", x0 + 10, y0 + 10, std::nullopt, 3, {{"SP_CORR_FLG", 1}, {"SP_Z_CORR", 7.0}});

    // The last flag asks for an open outline to be closed; P1 is stored closed and does not need
    // it.
    const lv::LevelResult r = lv::levelScenario(database(), {{sc, "S1"}, {pp, "P1"}, 1, false, false});
    EXPECT_NEAR(r.geometry.Centroid.Z_vert, 210.0, 1e-9);
    // A and B are corrected; C is counted separately because there is nothing to correct.
    EXPECT_EQ(r.corrected, 2);
    EXPECT_EQ(r.withoutElevation, 1);
    const auto stored =
        rows(QStringLiteral("select SP_ID, SP_CORR_FLG, SP_Z_CORR from SCAT_POINTS where SP_SC_ID = %1 "
                            "order by SP_ID")
                 .arg(sc));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0][0].toInt(), a);
    EXPECT_EQ(stored[0][1].toInt(), 1);
    EXPECT_DOUBLE_EQ(stored[0][2].toDouble(), 500.0); // seam 210 under the centroid
    EXPECT_EQ(stored[1][0].toInt(), b);
    EXPECT_DOUBLE_EQ(stored[1][2].toDouble(), 480.0 - 230.0 + 210.0); // the plane extended beyond the parcel
    EXPECT_EQ(stored[2][0].toInt(), c);
    // The old flag and the old value 7 are both cleared, so the save cannot mistake them for a
    // current result.
    EXPECT_EQ(stored[2][1].toInt(), 0);
    EXPECT_TRUE(stored[2][2].isNull());

    // Records the debug lines of the save, which are counted at the end of the test.
    kelb::test::RecordingFeedback statements(true);
    // Works from the corrections stored by levelScenario, so it has to come after it. The centroid
    // elevation is passed in and becomes the elevation of every copied panel.
    const lv::SaveResult saved =
        lv::saveLevelScenario(database(), {{sc, "S1"}, projectId, r.geometry.Centroid.Z_vert}, &statements);
    const QStringList& debug = statements.debugLines;
    EXPECT_EQ(saved.newScenario.code, "Scenario01");
    // C is not copied, as it has no corrected elevation; PILLAR and OFF are missing from the
    // panels.
    EXPECT_EQ(saved.points, 2);
    EXPECT_EQ(saved.panels, 2);
    const int ns = saved.newScenario.id;
    const auto scenario = rows(
        QStringLiteral("select SC_DESCR, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, SC_PP_COUNT, SC_SP_COUNT, "
                       "SC_ACTIVE_OPT from SCENARIOS where SC_ID = %1")
            .arg(ns));
    EXPECT_EQ(scenario[0][0].toString(), "Level Mine Plan Scenario: S1");
    EXPECT_EQ(scenario[0][1].toInt(), 1);
    EXPECT_EQ(scenario[0][2].toInt(), 1);
    EXPECT_EQ(scenario[0][3].toInt(), 2);
    EXPECT_EQ(scenario[0][4].toInt(), 2);
    const auto points = rows(QStringLiteral("select SP_CODE, SP_X, SP_Y, SP_Z, SP_SU_MEASURED, SP_ORDER from "
                                            "SCAT_POINTS where SP_SC_ID = %1 order by SP_ID")
                                 .arg(ns));
    ASSERT_EQ(points.size(), 2u);
    // The code of a copied point is the old one with "A-" in front, so the copy is two characters
    // longer than its source.
    EXPECT_EQ(points[0][0].toString(), "A-A");
    EXPECT_DOUBLE_EQ(points[0][1].toDouble(), x0 + 50);
    // The copy's SP_Z holds the corrected elevation. For A it equals the old one only because the
    // seam under A is already at the centroid's 210.
    EXPECT_DOUBLE_EQ(points[0][3].toDouble(), 500.0);
    EXPECT_DOUBLE_EQ(points[0][4].toDouble(), -0.5);
    EXPECT_EQ(points[1][0].toString(), "A-B");
    // B never had a measured subsidence, and the copy keeps that as null rather than as 0.
    EXPECT_TRUE(points[1][4].isNull());
    // Panels from the last in code order to the first, all at the centroid elevation.
    const auto panels =
        rows(QStringLiteral("select PP_CODE, PP_ELEVATION, PP_PARCEL_OPT, PP_TANB, (select "
                            "count(*) from POLY_PANEL_POINTS where PPP_PP_ID = PP_ID and PPP_Z = "
                            "210), (select min(PPP_X) from POLY_PANEL_POINTS where PPP_PP_ID = "
                            "PP_ID) from POLY_PANELS where PP_SC_ID = %1 order by PP_CODE")
                 .arg(ns));
    // The panels are renamed, so the smallest X tells which parcel each one came from: P2 starts
    // 500 further east than P1.
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0][0].toString(), "Poly #1");
    EXPECT_DOUBLE_EQ(panels[0][5].toDouble(), x0 + 500); // P2 first
    EXPECT_EQ(panels[1][0].toString(), "Poly #2");
    EXPECT_DOUBLE_EQ(panels[1][5].toDouble(), x0);
    for (const auto& p : panels) {
        EXPECT_DOUBLE_EQ(p[1].toDouble(), 210.0);
        EXPECT_EQ(p[2].toInt(), 0);
        EXPECT_DOUBLE_EQ(p[3].toDouble(), 2.0);
        // All five vertices lie at 210, the closing one included; a closing vertex left at its old
        // height would give 4.
        EXPECT_EQ(p[4].toInt(), 5);
    }
    // Two points and two panels of five vertices each account for the twelve lines.
    EXPECT_EQ(debug.size(), 2 + 10);
}

TEST_F(LevelScenarioDbTest, GridNodesWithoutElevationStayWithoutOne) {
    const int sc = addScenario("G1", 1, 0);
    const int pp = addSeamParcel(sc, "P1", 0, 0);
    // The grid is inactive and is levelled and copied all the same; the copy is made active.
    const int gp = addGrid(sc, "GRID01", 3, 2, 0, 0, 50, 400.0, {{"GP_ACTIVE_OPT", 0}});
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = null where GPD_GP_ID = %1 and GPD_COL = 2 and "
                        "GPD_ROW = 1")
             .arg(gp));
    // A node without position, with the correction of an earlier levelling: it gets none now.
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_X = null, GPD_CORR_FLG = 1, GPD_Z_CORR = 7 where "
                        "GPD_GP_ID = %1 and GPD_COL = 3 and GPD_ROW = 2")
             .arg(gp));
    const lv::LevelResult r = lv::levelScenario(database(), {{sc, "G1"}, {pp, "P1"}, 0, true, false});
    // Of six nodes four are corrected and one lacks an elevation. The node without a position is
    // in neither count.
    EXPECT_EQ(r.corrected, 4);
    EXPECT_EQ(r.withoutElevation, 1);
    const lv::SaveResult saved = lv::saveLevelScenario(database(), {{sc, "G1"}, projectId, 210.0});
    EXPECT_EQ(saved.grids, 1);
    // Unlike scattered points, nodes without a correction are copied too, so the new grid keeps
    // its full 3 x 2 layout.
    EXPECT_EQ(saved.nodes, 6);
    const auto grid = rows(QStringLiteral("select GP_CODE, GP_DESCR, GP_ACTIVE_OPT, GP_GRID_COLUMNS, "
                                          "GP_GPD_NO_POINTS from GRID_POINTS where GP_SC_ID = %1")
                               .arg(saved.newScenario.id));
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0][0].toString(), "Grid01");
    EXPECT_EQ(grid[0][1].toString(), "Adjusted Grid: GRID01");
    EXPECT_EQ(grid[0][2].toInt(), 1);
    EXPECT_EQ(grid[0][4].toInt(), 6);
    const auto nodes =
        rows(QStringLiteral("select GPD_COL, GPD_ROW, GPD_Z from GRID_POINT_DETAILS where GPD_SC_ID "
                            "= %1 order by GPD_ROW, GPD_COL")
                 .arg(saved.newScenario.id));
    ASSERT_EQ(nodes.size(), 6u);
    for (const auto& n : nodes) {
        // Positions are worked out from the column because one node has no X. Column 1 gives 400 -
        // 200 + 210 = 410, column 3 at x = 100 gives 400 - 220 + 210 = 390.
        const double x = (n[0].toInt() - 1) * 50.0;
        // The node that had no elevation and the one that had no position. The latter's old
        // correction of 7 must not turn up as its elevation.
        if ((n[0].toInt() == 2 && n[1].toInt() == 1) || (n[0].toInt() == 3 && n[1].toInt() == 2))
            EXPECT_TRUE(n[2].isNull());
        else
            EXPECT_NEAR(n[2].toDouble(), 400.0 - (200.0 + 0.2 * x) + 210.0, 1e-9);
    }
}

TEST_F(LevelScenarioDbTest, RefusalsLeaveNothingBehind) {
    const int sc = addScenario("S1", 1, 1);
    const int line = addParcel(sc, "LINE", {{0, 0, 1}, {10, 10, 2}, {20, 20, 3}, {0, 0, 1}});
    const int open = addSeamParcel(sc, "OPEN", 0, 0, false);
    addPoint(sc, "A", 5, 5, 100.0, 1);
    // This code has 19 characters; levelling accepts it, and only the copy with its two-character
    // prefix becomes too long.
    addPoint(sc, "A-POINT-CODE-OF-19C", 6, 6, 100.0, 2);
    const QString before = dump();
    // The closing flag is set here and does not help: points on one line are refused for their
    // missing area. OPEN, in contrast, is refused only because closing is not allowed.
    EXPECT_THROW(lv::levelScenario(database(), {{sc, "S1"}, {line, "LINE"}, 1, false, true}), plat::Error);
    EXPECT_THROW(lv::levelScenario(database(), {{sc, "S1"}, {open, "OPEN"}, 1, false, false}), plat::Error);
    // An unchanged dump also shows that no closing vertex was left behind by the refused calls.
    EXPECT_EQ(dump(), before);

    // Closing is asked for: the closing vertex repeats the first exactly, in the same transaction.
    const lv::LevelResult r = lv::levelScenario(database(), {{sc, "S1"}, {open, "OPEN"}, 1, false, true});
    EXPECT_TRUE(r.closingAdded);
    const auto vertices = lv::readVertexList(database(), open);
    // The four stored vertices plus the added one, numbered on from the last as 5.
    ASSERT_EQ(vertices.size(), 5u);
    EXPECT_TRUE(lv::outlineClosed(vertices));
    EXPECT_EQ(vertices.back().order, 5);

    // A copied code that would not fit its column: refused before anything is written.
    const QString levelled = dump();
    try {
        // Caught by hand instead of with EXPECT_THROW because the message has to name the code at
        // fault.
        lv::saveLevelScenario(database(), {{sc, "S1"}, projectId, r.geometry.Centroid.Z_vert});
        ADD_FAILURE() << "saved";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains("A-POINT-CODE-OF-19C")) << e.message().toStdString();
    }
    // Compared with the state after levelling, which did change the database. Neither a new
    // scenario nor the copy of point A, whose short code would fit, may remain.
    EXPECT_EQ(dump(), levelled);
}

} // namespace
