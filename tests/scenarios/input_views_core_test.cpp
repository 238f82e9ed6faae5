// The input views' data: the elevation table in both orientations, the contour plots' size limits
// and points, and the two measurement charts, read from a project database.
#include "scenarios/input_views_core.h"

#include "platform/db/run_transaction.h"
#include "tests/calc/final_run_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace iv = kelb::input_views;

// Each row pairs a count with the text expected from the grid check and from the scattered check,
// and null means accepted. The rows stand on both sides of the limits: 2 against 3 and 64000
// against 64001. The row with 2 also shows that the lower limit holds for scattered points only,
// since a grid of 2 nodes is accepted.
TEST(InputViews, ContourSizeLimits) {
    struct Case {
        qint64 count;
        const char* grid;
        const char* scattered;
    } cases[] = {
        {2, nullptr, "More points needed for contouring"},
        {3, nullptr, nullptr},
        {64000, nullptr, nullptr},
        {64001,
         "There are more than 64000 points in this grid and it is too large to be contoured by this tool.",
         "There are more than 64000 points in this dataset and it is too large to be contoured by this "
         "tool."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // value_or gives the accepted case a printable text, so one comparison covers both
        // outcomes and a failure shows the message that came back.
        EXPECT_EQ(iv::gridContourRefusal(c.count).value_or("<accepted>").toStdString(),
                  c.grid ? c.grid : "<accepted>");
        EXPECT_EQ(iv::scatContourRefusal(c.count).value_or("<accepted>").toStdString(),
                  c.scattered ? c.scattered : "<accepted>");
    }
}

class InputViewsDbTest : public kelb::test::FinalRunTest {
protected:
    // The snapshot is opened anew for each call and ends when the call returns, so a later read
    // can see what exec changed in between. The result is returned by value; work must not hand
    // back anything that still needs the transaction.
    template <class Read> auto read(Read&& work) {
        plat::db::ReadSnapshot snapshot(db());
        return work(snapshot.transaction());
    }
};

TEST_F(InputViewsDbTest, TheElevationTableInBothOrientations) {
    const int sc = addScenario("S1", 0, 0);
    const int gp = addGrid(sc, "G1", 3, 2, 0, 0, 10, 12.345, {{"GP_DECIMALS", 1}});
    // The elevation spells out its node: row 2, column 3 gets 203. Swapped rows or columns
    // therefore show up directly in the cell texts.
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = 100 * GPD_ROW + GPD_COL where GPD_GP_ID = %1")
             .arg(gp));
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = null where GPD_GP_ID = %1 and GPD_COL = 2 and "
                        "GPD_ROW = 1")
             .arg(gp));
    const iv::GridTable bottom = read([&](auto& t) { return iv::readGridTable(t, gp, true); });
    // Three columns and two rows plus the heading row and the number column: 4 x 3 = 12 cells. The
    // check stops the test before cells are read from a table of another size.
    ASSERT_EQ(bottom.cells.size(), 12u);
    // The loop includes t.columns because column 0 holds the row number and the nodes start at 1.
    const auto rowOf = [](const iv::GridTable& t, int r) {
        QStringList out;
        for (int c = 0; c <= t.columns; ++c)
            out << t.cell(r, c);
        return out;
    };
    EXPECT_EQ(rowOf(bottom, 0), (QStringList{"No", "1", "2", "3"}));
    // GPD_ROW 1 at the bottom (table row 2), GPD_ROW 2 above it; the row numbers run top to bottom.
    EXPECT_EQ(rowOf(bottom, 1), (QStringList{"1", "201.0", "202.0", "203.0"}));
    EXPECT_EQ(rowOf(bottom, 2), (QStringList{"2", "101.0", "N", "103.0"}));
    // With false the table runs the other way, so GPD_ROW 1 comes directly under the headings.
    const iv::GridTable top = read([&](auto& t) { return iv::readGridTable(t, gp, false); });
    EXPECT_EQ(rowOf(top, 1), (QStringList{"1", "101.0", "N", "103.0"}));
    // A node beyond the stored size has no cell.
    exec(QStringLiteral("update GRID_POINTS set GP_GRID_ROWS = 1, GP_DECIMALS = 9 where GP_ID = %1").arg(gp));
    const iv::GridTable cut = read([&](auto& t) { return iv::readGridTable(t, gp, false); });
    EXPECT_EQ(cut.rows, 1);
    // Nine decimals are stored, yet the text has four: 101 reads 101.0000.
    EXPECT_EQ(rowOf(cut, 1), (QStringList{"1", "101.0000", "N", "103.0000"}));
}

TEST_F(InputViewsDbTest, ScatteredElevationsLeaveMissingOnesOut) {
    const int sc = addScenario("S1", 0, 1);
    addPoint(sc, "A", 0, 0, 10.0, 1);
    addPoint(sc, "B", 100, 0, 20.0, 2, {{"SP_ACTIVE_OPT", 0}});
    addPoint(sc, "C", 0, 100, 30.0, 3);
    addPoint(sc, "D", 100, 100, std::nullopt, 4);
    EXPECT_EQ(read([&](auto& t) { return iv::countScatPoints(t, sc); }), 4);
    // The elevations come back by X and then by Y, not in the order of insertion: A at (0, 0), C
    // at (0, 100), B at (100, 0), hence 10, 30, 20.
    const kelb::ContourPoints points = read([&](auto& t) { return iv::loadScatElevations(t, sc, nullptr); });
    // Inactive points count; the one without elevation is not drawn as 0.
    EXPECT_EQ(points.z, (std::vector<double>{10.0, 30.0, 20.0}));
    EXPECT_EQ(points.minimum, 10.0);
    EXPECT_EQ(points.maximum, 30.0);
    // The loaded count includes D, which has no elevation, so it is one more than the number of
    // values in z.
    EXPECT_EQ(points.loaded, 4);
    // Only A, B and C go into the mesh, and three corners make one triangle.
    EXPECT_EQ(points.mesh.triangles.size(), 1u);
    const kelb::LevelChoice levels =
        iv::chooseInputLevels({true, {}, {}, {}}, points.minimum, points.maximum);
    // The automatic levels start at the lowest elevation, and the interval is a tenth of the
    // range: (30 - 10) / 10 = 2.00.
    EXPECT_EQ(levels.zmin, "10.00");
    EXPECT_EQ(levels.zInterval, "2.00");
}

TEST_F(InputViewsDbTest, MeasurementCharts) {
    const int sc = addScenario("S1", 0, 1);
    // A profile along X; B has no measurement but counts for the distance; D is inactive.
    addPoint(sc, "A", 0, 0, 1.0, 1, {{"SP_SU_MEASURED", -0.1}});
    addPoint(sc, "B", 30, 40, 1.0, 2);
    // D comes between B and C in the order. Were it not skipped, the way out to (500, 500) and
    // back would lengthen the profile and -9.0 would be drawn.
    addPoint(sc, "D", 500, 500, 1.0, 3, {{"SP_SU_MEASURED", -9.0}, {"SP_ACTIVE_OPT", 0}});
    const int c = addPoint(sc, "C", 30, 100, 1.0, 4, {{"SP_SU_MEASURED", -0.4}});
    const kelb::ChartContent profile = read([&](auto& t) { return iv::profileChart(t, sc, " (m)"); });
    EXPECT_EQ(profile.title, QStringList{"Measured Subsidence Movements"});
    EXPECT_EQ(profile.leftTitle, "Subsidence (m)");
    EXPECT_EQ(profile.bottomTitle, "Horizontal Distance Along Profile (m)");
    EXPECT_FALSE(profile.legendVisible);
    ASSERT_EQ(profile.series.size(), 1u);
    // C stands at 110 because the distance is summed from point to point through B: 50 from (0, 0)
    // to (30, 40), then 60 to (30, 100). The straight line from A to C would be shorter.
    EXPECT_EQ(profile.series[0].points, (QList<QPointF>{{0, -0.1}, {110, -0.4}}));
    EXPECT_EQ(profile.series[0].pointLabels, (QStringList{"A", "C"}));
    EXPECT_TRUE(profile.series[0].pointMarkers);
    EXPECT_EQ(profile.series[0].penWidth, 3);

    // Only the first two rows belong in the chart: the third has no distance to the face and the
    // fourth is inactive. The later date is inserted first, so the chart has to put -20 before 50
    // by itself.
    for (const auto& m : std::vector<std::array<QVariant, 4>>{{"2020-01-03", 50.0, -0.3, 1},
                                                              {"2020-01-01", -20.0, -0.01, 1},
                                                              {"2020-01-02", QVariant(), -0.2, 1},
                                                              {"2020-01-04", 80.0, -0.5, 0}})
        insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
               {{"SPD_SC_ID", sc},
                {"SPD_SP_ID", c},
                {"SPD_DATE", m[0]},
                {"SPD_DIST_TO_FACE", m[1]},
                {"SPD_SU", m[2]},
                {"SPD_ACTIVE_OPT", m[3]}});
    const kelb::ChartContent dynamic = read([&](auto& t) { return iv::dynamicChart(t, c, " (ft)"); });
    EXPECT_EQ(dynamic.title, QStringList{"Measured Dynamic Subsidence Movements"});
    EXPECT_EQ(dynamic.bottomTitle, "Distance from Face Location (ft)");
    EXPECT_EQ(dynamic.series[0].points, (QList<QPointF>{{-20, -0.01}, {50, -0.3}}));
}

} // namespace
