// Preparing a parcel's stored outline: closing, repeated vertices, orientation and edge offsets
// planned in memory and written to a project database, and the outlines refused as unusable.
#include "calc/parcel_outline.h"

#include "platform/db/run_transaction.h"
#include "tests/calc/final_run_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using XY = std::array<double, 2>;
using kelb::ParcelEdgeStep;
using kelb::ParcelOutlineOptions;
using kelb::ParcelVertex;

// Builds vertices as if read from storage, from x, y, z triples: ids run from 101 and orders from
// 1. The edge fields hold the vertex's own coordinates but are flagged null, so the planner has to
// treat them as missing until a test clears the flags.
std::vector<ParcelVertex> outline(const std::vector<std::array<double, 3>>& points) {
    std::vector<ParcelVertex> v;
    int id = 100;
    for (const auto& p : points) {
        ParcelVertex x;
        x.PPP_ID = ++id;
        x.PPP_ORDER = int(v.size()) + 1;
        x.PPP_X = x.PPP_X_EDGE = p[0];
        x.PPP_Y = x.PPP_Y_EDGE = p[1];
        x.PPP_Z = p[2];
        x.xEdgeNull = x.yEdgeNull = true;
        v.push_back(x);
    }
    return v;
}

// Keeps only position and sequence, so the comparisons ignore ids, orders and Z and are exact in X
// and Y.
std::vector<XY> xy(const std::vector<ParcelVertex>& v) {
    std::vector<XY> out;
    for (const ParcelVertex& x : v)
        out.push_back({x.PPP_X, x.PPP_Y});
    return out;
}

TEST(ParcelOutline, ClosesOrientsAndCleansAsThePlanSays) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> stored;
        // Whether a closing vertex is expected to be added; it then also stands at the end of the
        // expected vertices.
        bool closing;
        // How many repeated vertices go: three equal ones in a row cost two, whatever their Z
        // values are.
        std::size_t deleted;
        bool reversed;
        std::vector<XY> after;
    } cases[] = {
        {"ClockwiseClosed",
         {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}},
         false,
         0,
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"CounterClockwiseClosed",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}},
         false,
         0,
         false,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        // An open triangle's own pairs sum to 0; read as a ring it is counter-clockwise.
        {"CounterClockwiseOpen",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
         true,
         0,
         false,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {"ClockwiseOpen",
         {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}},
         true,
         0,
         true,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {"ThreeEqualVerticesLeaveOne",
         {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}},
         false,
         2,
         false,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {"EqualXYButOtherZIsARepeat",
         {{0, 0, 0}, {10, 0, 5}, {10, 0, 7}, {10, 10, 0}, {0, 0, 0}},
         false,
         1,
         false,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        // The last vertex repeats the first in X and Y only: a closing vertex would be a repeat of it.
        {"ClosedInXYOnly",
         {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 0, 2}},
         false,
         0,
         false,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Default options choose no edge step, so this plan covers only closing, repeats and
        // orientation.
        const kelb::ParcelOutlinePlan plan = kelb::PlanParcelOutline(outline(c.stored), {});
        EXPECT_EQ(plan.closingAdded, c.closing);
        EXPECT_EQ(plan.deleted.size(), c.deleted);
        EXPECT_EQ(plan.reversed, c.reversed);
        // A reversed ring still starts at its first stored vertex, because it is closed when it is
        // turned. ClockwiseOpen shows it: (0,0), (10,10), (10,0) gains (0,0) at the end and reads
        // backwards as (0,0), (10,0), (10,10), (0,0). Turned without the closing vertex it would
        // start at (10,0).
        EXPECT_EQ(xy(plan.vertices), c.after);
        EXPECT_FALSE(plan.edgesWritten);
        // Prepared once more, the outline needs nothing.
        const kelb::ParcelOutlinePlan again = kelb::PlanParcelOutline(plan.vertices, {});
        // Planning must be idempotent: a closing vertex must not be taken for a repeat of the
        // first, nor a counter-clockwise ring be turned again.
        EXPECT_FALSE(again.closingAdded);
        EXPECT_TRUE(again.deleted.empty());
        EXPECT_FALSE(again.reversed);
    }
}

TEST(ParcelOutline, EdgeOffsetsAndManualEdges) {
    // A counter-clockwise square offset inward by 1: the closing vertex takes the first offset vertex.
    ParcelOutlineOptions offset;
    offset.edges = ParcelEdgeStep::Offset;
    offset.offset = 1.0;
    const auto square = outline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
    kelb::ParcelOutlinePlan plan = kelb::PlanParcelOutline(square, offset);
    ASSERT_TRUE(plan.edgesWritten);
    std::vector<XY> edges;
    for (const ParcelVertex& v : plan.vertices)
        edges.push_back({v.PPP_X_EDGE, v.PPP_Y_EDGE});
    EXPECT_EQ(edges, (std::vector<XY>{{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}}));

    // Clockwise first: turned round, then offset, so the edges still move inward.
    const auto clockwise = outline({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}});
    plan = kelb::PlanParcelOutline(clockwise, offset);
    EXPECT_TRUE(plan.reversed);
    // Vertex 1 is now (10, 0), which was stored next to last. Its edge point (9, 1) lies inside
    // only because the ring was turned before the offset; on the clockwise ring a positive
    // distance would have moved the edges outward.
    EXPECT_EQ(plan.vertices[1].PPP_X_EDGE, 9.0);
    EXPECT_EQ(plan.vertices[1].PPP_Y_EDGE, 1.0);

    // Manual edges: only the missing ones get the vertex's own coordinates.
    auto typed = square;
    typed[1].PPP_X_EDGE = 8.5;
    typed[1].PPP_Y_EDGE = 0.5;
    // The flags, not the values, mark an edge as entered, so they must be cleared together with
    // setting the coordinates.
    typed[1].xEdgeNull = typed[1].yEdgeNull = false;
    ParcelOutlineOptions manual;
    manual.edges = ParcelEdgeStep::FillMissing;
    plan = kelb::PlanParcelOutline(typed, manual);
    // The flags run parallel to the planned vertices, closing vertex included. Only vertex 1, with
    // its typed edge, is left alone.
    EXPECT_EQ(plan.edgeChanged, (std::vector<bool>{true, false, true, true, true}));
    EXPECT_EQ(plan.vertices[1].PPP_X_EDGE, 8.5);
    // Vertex 2 is (10, 10) and had no edge, so its edge X becomes its own 10.
    EXPECT_EQ(plan.vertices[2].PPP_X_EDGE, 10.0);

    // Too few vertices to offset: the edges are the vertices themselves.
    plan = kelb::PlanParcelOutline(outline({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}), offset);
    // Closed, these three rows are only two distinct points, for which the polygon offset gives
    // nothing. The planner does not reject them; it reports the empty offset and falls back to the
    // vertices. Rejecting such an outline is the job of ParcelOutlineRefusal, which has to be
    // asked separately.
    EXPECT_TRUE(plan.offsetOutlineEmpty);
    EXPECT_EQ(plan.vertices[1].PPP_X_EDGE, 10.0);
}

// The cases far from the origin guard the tolerances from both sides: three points on a line must
// still count as having no area, while a sliver 1000 long and 0.05 high, with an area of 25, must
// pass. The spike case shows that edges sharing a vertex are checked too: the edge up to (10, 10)
// and the one back to (10, 5) overlap between y = 5 and y = 10.
TEST(ParcelOutline, UnusableOutlinesAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> points;
        int nullXAt; // 0-based, -1 none
        // The exact text expected, or null where the outline must be accepted. Vertices are
        // numbered from 1 in it, so a null X at index 1 is reported as vertex 2.
        const char* message;
    } cases[] = {
        {"TwoVertices",
         {{0, 0, 0}, {10, 0, 0}},
         -1,
         "A polygonal parcel should be defined with 3 or more vertices"},
        {"ThreeRowsTwoPoints",
         {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}},
         -1,
         "A polygonal parcel should be defined with 3 or more vertices"},
        {"NoX", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1, "Vertex 2 of parcel PP has no X or Y coordinate."},
        {"OnOneLine",
         {{0, 0, 0}, {5, 5, 0}, {10, 10, 0}, {0, 0, 0}},
         -1,
         "The vertices of parcel PP enclose no area: they lie on one line."},
        {"OnOneLineFarAway",
         {{500000, 5000000, 0}, {500005, 5000005, 0}, {500010, 5000010, 0}},
         -1,
         "The vertices of parcel PP enclose no area: they lie on one line."},
        {"Bowtie",
         {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}},
         -1,
         "The outline of parcel PP crosses itself: the edge from vertex 1 to vertex 2 meets the edge from "
         "vertex "
         "3 to vertex 4."},
        {"BowtieFarAway",
         {{500000, 5000000, 0}, {500010, 5000010, 0}, {500010, 5000000, 0}, {500000, 5000010, 0}},
         -1,
         "The outline of parcel PP crosses itself: the edge from vertex 1 to vertex 2 meets the edge from "
         "vertex "
         "3 to vertex 4."},
        {"SpikeBackAlongAnEdge",
         {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 5, 0}, {0, 10, 0}},
         -1,
         "The outline of parcel PP crosses itself: the edge from vertex 2 to vertex 3 meets the edge from "
         "vertex "
         "3 to vertex 4."},
        {"Square", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, -1, nullptr},
        {"ThinSliverFarAway",
         {{500000, 5000000, 0}, {501000, 5000000, 0}, {501000, 5000000.05, 0}},
         -1,
         nullptr},
        {"ConcaveL",
         {{0, 0, 0}, {600, 0, 0}, {600, 300, 0}, {300, 300, 0}, {300, 700, 0}, {0, 700, 0}},
         -1,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<kelb::StoredParcelVertex> stored;
        for (const ParcelVertex& v : outline(c.points))
            stored.push_back({v, false, false, false});
        // Only the flag is set and the coordinate keeps its value, so the refusal has to come from
        // the flag.
        if (c.nullXAt >= 0)
            stored[std::size_t(c.nullXAt)].xNull = true;
        // An empty result means the outline is usable. The placeholder text below makes a wrongly
        // accepted outline fail with a readable comparison instead of reading an empty optional.
        const auto refusal = kelb::ParcelOutlineRefusal(stored, "PP");
        if (c.message)
            EXPECT_EQ(refusal.value_or("<accepted>").toStdString(), c.message);
        else
            EXPECT_FALSE(refusal) << refusal->toStdString();
    }
}

class ParcelOutlineDbTest : public kelb::test::FinalRunTest {};

TEST_F(ParcelOutlineDbTest, PreparedOnceTheStoredOutlineNeedsNothingMore) {
    // A clockwise, open outline whose first vertex carries more decimals than two and no edges.
    const int sc = addScenario("S", 1, 1);
    const int pp = addParcel(sc, "PP",
                             {{500000.123456, 5000000.987654, 101.25},
                              {500000.123456, 5000400.5, 101.25},
                              {500600.75, 5000400.5, 101.25},
                              {500600.75, 5000000.987654, 101.25}});
    ParcelOutlineOptions options;
    options.edges = ParcelEdgeStep::Offset;
    options.offset = 25.0;
    {
        // The run is committed before the rows are read back, so the checks below see the stored
        // values and not the plan in memory.
        plat::db::RunTransaction run(db(), "The parcel could not be prepared");
        const kelb::ParcelOutlinePlan plan = kelb::PrepareParcelOutline(run, sc, pp, options);
        EXPECT_TRUE(plan.closingAdded);
        EXPECT_TRUE(plan.reversed);
        run.commit();
    }
    // Reading by PPP_ORDER shows that the turned sequence was stored in the order numbers
    // themselves.
    const auto stored =
        rows(QStringLiteral("select PPP_X, PPP_Y, PPP_Z, PPP_X_EDGE, PPP_Y_EDGE, PPP_ORDER from "
                            "POLY_PANEL_POINTS where PPP_PP_ID = %1 order by PPP_ORDER")
                 .arg(pp));
    // Four stored vertices plus the closing one.
    ASSERT_EQ(stored.size(), 5u);
    // Read in order, counter-clockwise, closed on the exact first vertex.
    EXPECT_EQ(stored.front()[0].toDouble(), 500000.123456);
    EXPECT_EQ(stored.front()[1].toDouble(), 5000000.987654);
    // The closing vertex must equal the first to the last decimal. A rounded copy, such as
    // 500000.12, would leave the ring open by a few millimetres and the second preparation below
    // would find work to do.
    EXPECT_EQ(stored.back()[0].toDouble(), 500000.123456);
    EXPECT_EQ(stored.back()[1].toDouble(), 5000000.987654);
    EXPECT_EQ(stored.back()[2].toDouble(), 101.25);
    // The second vertex is the one stored last before, which proves that the outline was turned.
    EXPECT_EQ(stored[1][0].toDouble(), 500600.75);
    // The edges lie 25 inside, as exactly as near the origin.
    EXPECT_NEAR(stored.front()[3].toDouble(), 500025.123456, 1e-6);
    EXPECT_NEAR(stored.front()[4].toDouble(), 5000025.987654, 1e-6);
    // The far corner (500600.75, 5000400.5) moves by 25 towards the inside on both axes.
    EXPECT_NEAR(stored[2][3].toDouble(), 500575.75, 1e-6);
    EXPECT_NEAR(stored[2][4].toDouble(), 5000375.5, 1e-6);
    EXPECT_EQ(stored.back()[3], stored.front()[3]);

    const QString before = dump();
    {
        plat::db::RunTransaction run(db(), "The parcel could not be prepared");
        // Without an edge step the edges stored by the first run must survive as well, which the
        // comparison of the dumps covers.
        const kelb::ParcelOutlinePlan plan = kelb::PrepareParcelOutline(run, sc, pp, {});
        EXPECT_FALSE(plan.closingAdded);
        EXPECT_TRUE(plan.deleted.empty());
        EXPECT_FALSE(plan.reversed);
        run.commit();
    }
    EXPECT_EQ(dump(), before);
}

// Reading, planning and writing are called one by one here, so that the plan can be made stale
// between reading and writing.
TEST_F(ParcelOutlineDbTest, AVertexDeletedMeanwhileIsALostRaceAndNothingIsStored) {
    const int sc = addScenario("S", 1, 1);
    // The outline is open, clockwise and ends in a repeat, so its plan holds a closing vertex, a
    // turn and one deletion.
    const int pp = addParcel(sc, "PP", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {10, 0, 0}});
    const QString before = dump();
    plat::db::RunTransaction run(db(), "Parcel PP could not be checked");
    kelb::ParcelOutlinePlan plan =
        kelb::PlanParcelOutline(kelb::VerticesOf(kelb::ReadParcelVertices(run.transaction(), pp)), {});
    ASSERT_EQ(plan.deleted.size(), 1u);
    plan.deleted.front() = 999999; // a vertex no longer there
    // A deletion that finds no row must stop the write, because the plan was made from vertices
    // that have changed since.
    EXPECT_THROW(run.guard([&] { kelb::WriteParcelOutline(run, sc, pp, plan); }),
                 plat::db::ConcurrentChangeError);
    // The plan also held a new vertex and new orders; the rollback takes back whatever of them was
    // written before the error.
    run.rollback();
    EXPECT_EQ(dump(), before);
}

} // namespace
