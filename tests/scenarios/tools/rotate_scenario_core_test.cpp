// Rotating a scenario: the angle for every direction (near the origin and at UTM-sized
// coordinates), the new scenario as saved next to its source, the edge-effect codes, and the
// refusals that leave the database as it was.
#include "scenarios/tools/rotate_scenario_core.h"

#include "platform/db/run_transaction.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/recording_feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

namespace rs = kelb::rotate_scenario;

// Builds the input in memory, with no database. The outline is 40 wide and 100 high, and every
// coordinate is an offset from (x0, y0), so the same expected offsets hold wherever the plan is
// placed.
rs::Input squareScenario(double x0, double y0) {
    rs::Input in;
    in.code = "S1";
    in.minePlanOpt = 1;
    in.predPointsOpt = 1;
    rs::Parcel p;
    p.id = 7;
    p.code = "P1";
    p.active = 1;
    // A closed outline whose first edge runs north.
    p.vertices = {{1, 1, x0, y0, 5, 0, 0},
                  {2, 2, x0, y0 + 100, 5, 0, 0},
                  {3, 3, x0 - 40, y0 + 100, 5, 0, 0},
                  {4, 4, x0 - 40, y0, 5, 0, 0},
                  {5, 5, x0, y0, 5, 0, 0}};
    in.parcels.push_back(p);
    // The point is 10 east and 20 north of the first vertex, outside the outline, which extends to
    // the west. Its distance to that vertex is sqrt(500), about 22.36.
    in.points.push_back({11, "A", "a", 1, x0 + 10, y0 + 20, 3});
    return in;
}

TEST(RotateScenarioCore, EachDirectionTurnsTheEdgeOntoItAtAnyCoordinates) {
    // Pairs a direction with the counter-clockwise angle that brings a north-running edge onto it.
    // Turning (0, 100) by 90 degrees gives (-100, 0), which is west; 270 degrees gives (100, 0),
    // which is east.
    struct Case {
        rs::Direction direction;
        double degrees;
    } cases[] = {{rs::Direction::West, 90},
                 {rs::Direction::East, 270},
                 {rs::Direction::South, 180},
                 {rs::Direction::North, 0}};
    // The second origin tests rounding: near 5.4 million a double has steps of about 1e-9, so the
    // 1e-6 tolerances below are still well above what the number format itself loses.
    for (const auto& [x0, y0] : {std::pair{0.0, 0.0}, std::pair{512345.678, 5412345.678}}) {
        const rs::Input in = squareScenario(x0, y0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "x0 " << x0 << " direction " << int(c.direction));
            // The two zeros are indexes, not ids: the first parcel and the vertex its reference
            // edge starts from. With false as the last argument only that parcel is turned, hence
            // the single outline.
            const rs::Rotation r = rs::rotate(in, 0, 0, c.direction, false);
            EXPECT_NEAR(r.angleDegrees(), c.degrees, 1e-9);
            ASSERT_EQ(r.outlines.size(), 1u);
            const auto& v = r.outlines[0].vertices;
            ASSERT_EQ(v.size(), 5u);
            // The turned edge has the edge's length along the direction, about A, which stays put.
            const kelb::TPoint2D d = rs::directionVector(c.direction);
            EXPECT_NEAR(v[0].x, x0, 1e-6);
            EXPECT_NEAR(v[0].y, y0, 1e-6);
            EXPECT_NEAR(v[1].x - v[0].x, 100 * d.X, 1e-6);
            EXPECT_NEAR(v[1].y - v[0].y, 100 * d.Y, 1e-6);
            // The rotation works in plan only; elevations pass through unchanged.
            EXPECT_EQ(v[1].z, 5);
            // The point keeps its distance to A.
            ASSERT_EQ(r.points.size(), 1u);
            EXPECT_NEAR(std::hypot(r.points[0].x - x0, r.points[0].y - y0), std::hypot(10.0, 20.0), 1e-6);
        }
    }
    // The reference vertex at the end of the list pairs with the first.
    const rs::Input in = squareScenario(0, 0);
    // Index 4 is the last of the five vertices, so its partner wraps round to index 0.
    EXPECT_EQ(rs::nextVertex(in.parcels[0], 4), 0);
    // Index 3 is the vertex at (-40, 0) and its partner, index 4, is the closing vertex at (0, 0).
    const rs::Rotation r = rs::rotate(in, 0, 3, rs::Direction::East, false);
    // From (-40, 0) to (0, 0) already points east.
    EXPECT_EQ(r.angle, 0.0);
    EXPECT_EQ(r.angleLine(), "Rotation Angle=0");
    EXPECT_EQ(rs::rotate(in, 0, 0, rs::Direction::East, false).angleLine(), "Rotation Angle=270");
}

// Of the three codes only 1 is renumbered, to 3; 0 and 2 keep their value. Copying a parcel's code
// straight into a rectangle would therefore be wrong for code 1.
TEST(RotateScenarioCore, EdgeEffectCodesOfParcelsBecomeThoseOfRectangles) {
    EXPECT_EQ(rs::rectEdgeEffectOpt(0), 0);
    EXPECT_EQ(rs::rectEdgeEffectOpt(1), 3);
    EXPECT_EQ(rs::rectEdgeEffectOpt(2), 2);
}

TEST(RotateScenarioCore, TheToolsDrawingShowsTheReferenceAndTheTurnedPlanOnTheirLayers) {
    rs::Input in = squareScenario(0, 0);
    in.parcels[0].edgeEffectOpt = 1;
    // The pillar is a copy of P1 with the same outline and edge effect code, so the extent stays
    // the same and differences in the counts come from its type and its active flag.
    rs::Parcel pillar = in.parcels[0];
    pillar.id = 8;
    pillar.code = "P2";
    pillar.parcelOpt = 1;
    pillar.active = 0;
    in.parcels.push_back(pillar);
    // The 0 after the description makes this point inactive. It is still drawn, with a circle of
    // another colour.
    in.points.push_back({12, "B", "b", 0, 1, 1, 0});
    rs::OriginalPlot plot = rs::plotOriginalScenario(in, kelb::scenario_plot::PlotWhat::Both, 10);
    plat::cad::Drawing& d = *plot.drawing;
    // A layer that does not exist counts as 0, so the checks need not tell a missing layer from an
    // empty one.
    auto count = [&](const char* layer) {
        const int l = d.findLayer(layer);
        return l < 0 ? 0 : int(d.entitiesOnLayer(l).size());
    };
    EXPECT_EQ(count("_KELB_Points"), 2);
    EXPECT_EQ(count("_KELB_Point_Circles"), 2);
    EXPECT_EQ(count("_KELB_Panels"), 1); // the inactive pillar is not drawn
    EXPECT_EQ(count("_KELB_Pillars"), 0);
    // Both parcels carry an edge effect code, but only the active one gets its edge effect drawn.
    EXPECT_EQ(count("_KELB_Panel_EdgeEff"), 1);
    EXPECT_EQ(plot.extent.xmin, -40);
    EXPECT_EQ(plot.extent.ymax, 100);
    const auto circles = d.entitiesOnLayer(d.findLayer("_KELB_Point_Circles"));
    // The circles follow the order of the points, so index 1 is the circle of the inactive point
    // B.
    EXPECT_EQ(d.entity(circles[1]).color, kelb::scenario_drawing::red());

    kelb::test::RecordingFeedback debug(true);
    const QStringList& trace = debug.debugLines;
    rs::showRotationReference(d, {0, 0}, {0, 100}, rs::Direction::East, plot.extent, 10);
    // Showing it again first clears the earlier reference, tracing the entities from the last.
    rs::showRotationReference(d, {0, 0}, {0, 100}, rs::Direction::East, plot.extent, 10, &debug);
    // The plot made 6 entities (2 points, 2 circles, 1 panel, 1 edge effect) and the first
    // reference 5 more, so 11 exist when the second call starts. The reference holds indexes 6 to
    // 10 and is deleted from 10 downwards; index 5 belongs to the plot and must survive.
    EXPECT_EQ(trace.first(), "Total entities:11");
    EXPECT_EQ(trace.at(1), "Entity #:10:POLYLINE; layer name:_KELB_Rotation_Info");
    EXPECT_TRUE(trace.contains("To be deleted:10:POLYLINE; layer name:_KELB_Rotation_Info"));
    EXPECT_TRUE(trace.contains("Deleted:6"));
    EXPECT_FALSE(trace.contains("Deleted:5"));
    // Five again, not ten: the new reference took the place of the old one.
    EXPECT_EQ(count("_KELB_Rotation_Info"), 5);
    const auto info = d.entitiesOnLayer(d.findLayer("_KELB_Rotation_Info"));
    const plat::cad::Polyline* line = d.entity(info.back()).polyline();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->closed);
    // The line starts at A, (0, 0), and runs 40 to the east; the parcel spans x from -40 to 0.
    EXPECT_EQ(line->vertices[1].x, 40); // as wide as the plan
    // With true all parcels and points take part, including the inactive pillar that the original
    // plot leaves out.
    const rs::Rotation r = rs::rotate(in, 0, 0, rs::Direction::East, true);
    rs::drawRotation(d, in, r, 10);
    rs::drawRotation(d, in, r, 10); // a second rotation replaces the first
    EXPECT_EQ(count("_KELB_Rotated_Panels"), 1);
    EXPECT_EQ(count("_KELB_Rotated_Panels_not_active"), 1);
    EXPECT_EQ(count("_KELB_Rotated_Points"), 1);
    EXPECT_EQ(count("_KELB_Rotated_Points_not_Active"), 1);
    EXPECT_EQ(count("_KELB_Rotated_circles"), 2);
    // Drawing the rotation, even twice, leaves the reference in place.
    EXPECT_EQ(count("_KELB_Rotation_Info"), 5);
    // The tag links the drawn outline to its parcel: 8 is the id given to the pillar above.
    EXPECT_EQ(d.entity(d.entitiesOnLayer(d.findLayer("_KELB_Rotated_Panels_not_active"))[0]).tag, 8);
}

// Stores one scenario with an active and an inactive parcel and point, so that each copied flag,
// null and number can be told apart in the saved scenario. The tests go through readInput, rotate,
// planSave and saveNewScenario in that order.
class RotateScenarioDbTest : public kelb::test::FinalRunTest {
protected:
    int sc = 0, p1 = 0, p2 = 0;
    void SetUp() override {
        FinalRunTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the code below would go on with a fixture that was not set up.
        if (HasFatalFailure())
            return;
        sc = addScenario("S1", 1, 1);
        exec(QStringLiteral("update SCENARIOS set SC_UNITS = 1 where SC_ID = %1").arg(sc));
        // At UTM-sized coordinates: a parcel whose first edge runs north, and an inactive pillar.
        const double x0 = 512345.25, y0 = 5412345.5;
        p1 = addParcel(sc, "P1", {{x0, y0, 7}, {x0, y0 + 100, 7}, {x0 - 40, y0 + 100, 7}, {x0, y0, 7}},
                       {{"PP_EDGE_EFFECT_OPT", 1}, {"PP_EDGE_EFFECT_AVERAGE", 12.5}, {"PP_TANB", 2.2}});
        // P2 is left open, with three vertices and no closing one, and still has to yield a
        // rectangle.
        p2 = addParcel(sc, "P2", {{x0 + 10, y0, 0}, {x0 + 30, y0, 0}, {x0 + 30, y0 + 10, 0}},
                       {{"PP_ACTIVE_OPT", 0}, {"PP_PARCEL_OPT", 1}, {"PP_EDGE_EFFECT_OPT", 2}});
        addPoint(sc, "A", x0 + 10, y0 + 20, 3.5, 1,
                 {{"SP_DESCR", "first"}, {"SP_SU_MEASURED", -1.25}, {"SP_DYNAMIC_OPT", 1}});
        addPoint(sc, "B", x0 - 5, y0, std::nullopt, 2, {{"SP_ACTIVE_OPT", 0}});
    }
    // Joins every column of the scenario, its points, parcels and vertices into one text. The
    // fixed row order makes two calls comparable, so equal texts mean the source rows were not
    // touched.
    QString source() {
        QString out;
        for (const QString& sql :
             {QStringLiteral("select * from SCENARIOS where SC_ID = %1"),
              QStringLiteral("select * from SCAT_POINTS where SP_SC_ID = %1 order by SP_ID"),
              QStringLiteral("select * from POLY_PANELS where PP_SC_ID = %1 order by PP_ID"),
              QStringLiteral("select * from POLY_PANEL_POINTS where PPP_SC_ID = %1 order by PPP_ID")})
            for (const QVariantList& row : rows(sql.arg(sc)))
                for (const QVariant& v : row)
                    out += v.toString() + '|';
        return out;
    }
};

TEST_F(RotateScenarioDbTest, TheNewScenarioHoldsTheTurnedPointsAndTheRectanglesOfItsParcels) {
    const QString before = source();
    const rs::Input in = rs::readInput(db(), sc);
    ASSERT_EQ(in.parcels.size(), 2u);
    const rs::Rotation r = rs::rotate(in, 0, 0, rs::Direction::East, true);
    // planSave gets no database: it checks and prepares everything in memory, and only
    // saveNewScenario writes.
    const rs::SavePlan plan = rs::planSave(in, r);
    kelb::test::RecordingFeedback lines;
    const rs::SaveResult saved = rs::saveNewScenario(db(), in, plan, &lines);
    const QStringList& log = lines.lines;
    EXPECT_EQ(saved.code, "Scenario01");
    EXPECT_EQ(log, QStringList({"Saving Scattered Points...", "Added Point: 1", "Added Point: 2",
                                "Saving Rectangular Mine Plans...", "Added Panel: 1", "Added Panel: 2"}));
    // Only the new scenario was written.
    EXPECT_EQ(source(), before);

    const auto scenario =
        rows(QStringLiteral("select SC_CODE, SC_DESCR, SC_PR_ID, SC_UNITS, SC_ACTIVE_OPT, "
                            "SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT from SCENARIOS where SC_ID = %1")
                 .arg(saved.scenarioId));
    ASSERT_EQ(scenario.size(), 1u);
    // The new scenario keeps the project, the units and the scattered points (the last 1), but its
    // mine plan option goes from 1 to 0 because its parcels are now rectangles.
    EXPECT_EQ(scenario[0], QVariantList({"Scenario01", "Rotated Scenario: S1", projectId, 1, 1, 0, 1}));

    const auto points =
        rows(QStringLiteral("select SP_CODE, SP_DESCR, SP_X, SP_Y, SP_Z, SP_ROT_ANGLE, SP_ROT_FLG, "
                            "SP_ACTIVE_OPT, SP_SU_MEASURED, SP_DYNAMIC_OPT, SP_ORDER, "
                            "SP_DATE_MEASURED from SCAT_POINTS where SP_SC_ID = %1 order by SP_ORDER")
                 .arg(saved.scenarioId));
    ASSERT_EQ(points.size(), 2u);
    // (x0 + 10, y0 + 20) turned by 270 degrees about (x0, y0): (x0 + 20, y0 - 10).
    EXPECT_EQ(points[0][0], "Rot-A");
    EXPECT_EQ(points[0][1], "Rot-first");
    // A turn of 270 degrees takes an offset (dx, dy) to (dy, -dx), so (10, 20) becomes (20, -10).
    EXPECT_DOUBLE_EQ(points[0][2].toDouble(), 512365.25);
    EXPECT_DOUBLE_EQ(points[0][3].toDouble(), 5412335.5);
    EXPECT_EQ(points[0][4].toDouble(), 3.5);
    EXPECT_EQ(points[0][5].toDouble(), 270.0);
    EXPECT_EQ(points[0][6].toInt(), 1);
    EXPECT_EQ(points[0][8].toDouble(), -1.25);
    EXPECT_EQ(points[0][9].toInt(), 1);
    EXPECT_EQ(points[1][0], "Rot-B");
    // B was added without a description, so the prefix stands alone.
    EXPECT_EQ(points[1][1], "Rot-");
    EXPECT_EQ(points[1][7].toInt(), 0);
    // Missing values have to stay null; a zero would read as a real elevation or measurement.
    EXPECT_TRUE(points[1][4].isNull());
    EXPECT_TRUE(points[1][8].isNull());
    EXPECT_TRUE(points[1][11].isNull());

    const auto panels =
        rows(QStringLiteral("select RP_CODE, RP_DESCR, RP_ACTIVE_OPT, RP_PARCEL_OPT, "
                            "RP_DYNAMIC_ADV_DIRECTION, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, "
                            "RP_SOUTH_BOUNDARY, RP_NORTH_BOUNDARY, RP_EDGE_EFFECT_OPT, "
                            "RP_EDGE_EFFECT_AVERAGE, RP_TANB from RECT_PANELS where RP_SC_ID = %1 "
                            "order by RP_CODE")
                 .arg(saved.scenarioId));
    ASSERT_EQ(panels.size(), 2u);
    // The last outline drawn (the pillar P2) is the first rectangle.
    EXPECT_EQ(panels[0][0], "Rect #1");
    // The base is P2's first vertex before the turn, x0 + 10 = 512355.25. The numbers are padded
    // to 10 characters: this one has 9 and gets a space, while 5412345.50 fills the width.
    EXPECT_EQ(panels[0][1], "Rect #1; Dir=1;Rotation=CCW;BaseX= 512355.25;BaseY=5412345.50");
    EXPECT_EQ(panels[0][2].toInt(), 0);
    EXPECT_EQ(panels[0][3].toInt(), 1);
    EXPECT_EQ(panels[0][9].toInt(), 2);
    EXPECT_EQ(panels[1][0], "Rect #2");
    EXPECT_EQ(panels[1][2].toInt(), 1);
    EXPECT_EQ(panels[1][4].toInt(), 1);
    // P1 turned east: from A 100 east, 40 north.
    EXPECT_NEAR(panels[1][5].toDouble(), 512345.25, 1e-6);
    EXPECT_NEAR(panels[1][6].toDouble(), 512445.25, 1e-6);
    EXPECT_NEAR(panels[1][7].toDouble(), 5412345.5, 1e-6);
    EXPECT_NEAR(panels[1][8].toDouble(), 5412385.5, 1e-6);
    EXPECT_EQ(panels[1][9].toInt(), 3); // the parcel's average edge effect
    EXPECT_EQ(panels[1][10].toDouble(), 12.5);
    EXPECT_EQ(panels[1][11].toDouble(), 2.2);

    // Only the selected parcel gives one rectangle; the next code is free in the project.
    const rs::Rotation one = rs::rotate(in, 0, 0, rs::Direction::North, false);
    const rs::SaveResult second = rs::saveNewScenario(db(), in, rs::planSave(in, one));
    EXPECT_EQ(second.code, "Scenario02");
    EXPECT_EQ(rows(QStringLiteral("select count(*) from RECT_PANELS where RP_SC_ID = %1")
                       .arg(second.scenarioId))[0][0]
                  .toInt(),
              1);
}

TEST_F(RotateScenarioDbTest, RefusalsComeBeforeAnythingIsWritten) {
    const QString before = dump();
    rs::Input in = rs::readInput(db(), sc);
    // Returns the message planSave refuses with, or an empty text if it accepts. It captures in by
    // reference, so it sees the input as last read.
    auto refusal = [&](const std::optional<rs::Rotation>& r) -> QString {
        try {
            rs::planSave(in, r);
        } catch (const plat::Error& e) {
            return e.message();
        }
        return {};
    };
    EXPECT_EQ(refusal(std::nullopt), rs::kMsgNoRotation);
    // A parcel without active vertices leaves no outline.
    exec(QStringLiteral("update POLY_PANEL_POINTS set PPP_ACTIVE_OPT = 0 where PPP_PP_ID = %1").arg(p2));
    in = rs::readInput(db(), sc);
    EXPECT_TRUE(in.parcels[1].vertices.empty());
    EXPECT_THROW(rs::rotate(in, 1, 0, rs::Direction::West, false), plat::Error);
    // Starts from a valid rotation and removes only its outlines, so the missing outline is the
    // one possible reason for the refusal.
    rs::Rotation empty = rs::rotate(in, 0, 0, rs::Direction::West, false);
    empty.outlines.clear();
    EXPECT_EQ(refusal(empty), rs::kMsgNoOutline);
    // A code of 17 characters does not fit behind "Rot-".
    exec(QStringLiteral("update SCAT_POINTS set SP_CODE = '12345678901234567' where SP_CODE = 'B'"));
    in = rs::readInput(db(), sc);
    // The prefix takes 4 characters and 16 may follow, 20 in all; this code would need 21.
    const QString tooLong = refusal(rs::rotate(in, 0, 0, rs::Direction::West, true));
    EXPECT_TRUE(
        tooLong.contains("the code of point 12345678901234567 (at most 16 characters behind \"Rot-\")"))
        << tooLong.toStdString();
    EXPECT_TRUE(tooLong.endsWith("Nothing was written.")) << tooLong.toStdString();
    // Both updates are undone before the dumps are compared, so any difference left could only
    // come from the refused calls.
    exec(QStringLiteral("update SCAT_POINTS set SP_CODE = 'B' where SP_CODE = '12345678901234567'"));
    exec(QStringLiteral("update POLY_PANEL_POINTS set PPP_ACTIVE_OPT = 1 where PPP_PP_ID = %1").arg(p2));
    EXPECT_EQ(dump(), before);

    // A source point deleted by another user after the rotation: nothing of the new scenario stays.
    in = rs::readInput(db(), sc);
    const rs::SavePlan plan = rs::planSave(in, rs::rotate(in, 0, 0, rs::Direction::West, true));
    exec(QStringLiteral("delete from SCAT_POINTS where SP_CODE = 'B'"));
    // Taken after the delete, because the other user's change is meant to stay. The dump after the
    // failed save must equal this one, which shows that rows already added for the new scenario
    // were rolled back.
    const QString afterDelete = dump();
    EXPECT_THROW(rs::saveNewScenario(db(), in, plan), plat::db::ConcurrentChangeError);
    EXPECT_EQ(dump(), afterDelete);
}

} // namespace
