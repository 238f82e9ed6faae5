// The scenario editor's record checks and grid size rules, and its commands on a temporary project
// database: codes, defaults, vertex order, copies, deletes without orphans, toggles, node generation,
// counts and lost races.
#include "scenarios/scenarios_core.h"

#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/peer_process.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

namespace ed = kelb::scenario_editor;

// --- record checks ---------------------------------------------------------------------------

ed::RectParcelValues validRect() {
    // The cases build on this parcel: 100 wide from west to east, 200 from south to north, and
    // acceptable in each check. Edge effect, offsets, advance and face stay at the struct's
    // defaults, so a case that tests them has to switch on the option itself. Changing a number
    // here shifts the limits used below, such as 100 for the sum of the west and east offsets.
    ed::RectParcelValues v;
    v.extrThickness = 2;
    v.subsFactor = 60;
    v.tanb = 2;
    v.bsStrain = 0.3;
    v.slopeCoeff = 0.5;
    v.west = 0;
    v.east = 100;
    v.south = 0;
    v.north = 200;
    return v;
}

// One change to the valid parcel and the message it must lead to. The change is a function so that
// a case can set several fields at once, which the ordering cases and the dynamic cases need.
struct RectCase {
    const char* name;
    std::function<void(ed::RectParcelValues&)> change;
    // The constant itself is compared, so a case fails if the parcel is refused for another reason
    // than the one it names.
    const char* expected; // nullptr: passes
};

// A parcel gets one message, that of the first check it fails. Most cases therefore break a single
// rule, while "thickness before factor" breaks two and expects the earlier one.
TEST(RectParcelChecks, StopAtTheFirstFailureInOrder) {
    // Not-a-number compares false with everything, so a check written as "refuse if thickness <=
    // 0" would let it through. The case makes sure it is refused like a zero thickness.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Offsets of opposite sides must leave room between them. With a width of 100, auto offsets of
    // 50 and 50 add up to 100 and are refused, while 40 and 50 leave 10 and pass. An average of 50
    // on all sides uses up the width but only half of the height of 200, hence the west-east
    // message.
    const RectCase cases[] = {
        {"valid", [](auto&) {}, nullptr},
        {"thickness 0", [](auto& v) { v.extrThickness = 0; }, ed::kMsgExtrThickness},
        {"thickness not a number", [&](auto& v) { v.extrThickness = nan; }, ed::kMsgExtrThickness},
        {"thickness before factor", [](auto& v) { v.extrThickness = -1, v.subsFactor = 0; },
         ed::kMsgExtrThickness},
        {"factor 0", [](auto& v) { v.subsFactor = 0; }, ed::kMsgSubsFactor},
        {"tangent 0", [](auto& v) { v.tanb = 0; }, ed::kMsgTanb},
        {"strain factor negative", [](auto& v) { v.bsStrain = -0.1; }, ed::kMsgStrainFactor},
        {"slope coefficient 0 passes", [](auto& v) { v.slopeCoeff = 0; }, nullptr},
        {"slope coefficient negative", [](auto& v) { v.slopeCoeff = -0.01; }, ed::kMsgSlopeCoeff},
        {"west equals east", [](auto& v) { v.west = 100, v.east = 100; }, ed::kMsgWestEast},
        {"south above north", [](auto& v) { v.south = 300; }, ed::kMsgSouthNorth},
        {"auto offsets meet in the middle",
         [](auto& v) { v.edgeEffectOpt = 1, v.westAuto = 50, v.eastAuto = 50; }, ed::kMsgEdgeWestEast},
        {"auto offsets leave room", [](auto& v) { v.edgeEffectOpt = 1, v.westAuto = 40, v.eastAuto = 50; },
         nullptr},
        {"manual offsets used in mode 2, not the auto ones",
         [](auto& v) { v.edgeEffectOpt = 2, v.westAuto = 90, v.southManual = 100, v.northManual = 100; },
         ed::kMsgEdgeSouthNorth},
        {"average on all sides", [](auto& v) { v.edgeEffectOpt = 3, v.edgeAverage = 50; },
         ed::kMsgEdgeWestEast},
        {"mode 0 ignores offsets", [](auto& v) { v.westManual = 500, v.westAuto = 500; }, nullptr},
        {"dynamic without rate", [](auto& v) { v.dynamicOpt = 1, v.timeFactor = 1; }, ed::kMsgAdvanceRate},
        {"dynamic without time factor", [](auto& v) { v.dynamicOpt = 1, v.dynamicRate = 5; },
         ed::kMsgTimeFactor},
        {"face on the east boundary passes",
         [](auto& v) { v.dynamicOpt = 1, v.dynamicRate = 5, v.timeFactor = 1, v.faceStart = 100; }, nullptr},
        {"face beyond the east boundary",
         [](auto& v) { v.dynamicOpt = 1, v.dynamicRate = 5, v.timeFactor = 1, v.faceStart = 100.01; },
         ed::kMsgFaceEast},
        {"face west of the west boundary",
         [](auto& v) { v.dynamicOpt = 1, v.dynamicRate = 5, v.timeFactor = 1, v.faceStart = -1; },
         ed::kMsgFaceWest},
        {"advance from the north checks south and north",
         [](auto& v) {
             // A face at 150 lies beyond the east boundary at 100 but between south 0 and north
             // 200. It passes only if direction 3 selects the south-north pair for the comparison.
             v.dynamicOpt = 1, v.dynamicRate = 5, v.timeFactor = 1, v.advanceDirection = 3, v.faceStart = 150;
         },
         nullptr},
        {"face south of the south boundary",
         [](auto& v) {
             // Minus 5 is outside both the west and the south boundary, which are both 0, so the
             // expected message shows which pair direction 2 was measured against.
             v.dynamicOpt = 1, v.dynamicRate = 5, v.timeFactor = 1, v.advanceDirection = 2, v.faceStart = -5;
         },
         ed::kMsgFaceSouth},
        {"face north of the north boundary",
         [](auto& v) {
             // 201 is just past the north boundary at 200 and also past the east one at 100; only
             // the south-north message is right for this direction.
             v.dynamicOpt = 1, v.dynamicRate = 5, v.timeFactor = 1, v.advanceDirection = 2, v.faceStart = 201;
         },
         ed::kMsgFaceNorth},
        {"dynamic values unchecked for a static parcel", [](auto& v) { v.faceStart = -1000; }, nullptr},
    };
    for (const RectCase& c : cases) {
        // Each case starts from a fresh parcel, so changes don't add up from one case to the next.
        ed::RectParcelValues v = validRect();
        c.change(v);
        const auto failed = ed::checkRectParcel(v);
        // An empty result means the parcel passed. The "passed" fallback turns an unexpected pass
        // into a readable mismatch instead of reading an empty optional.
        if (c.expected)
            EXPECT_EQ(failed.value_or("passed"), QString::fromLatin1(c.expected)) << c.name;
        else
            EXPECT_FALSE(failed.has_value()) << c.name << ": " << failed.value_or("").toStdString();
    }
}

// Polygon parcels have no boundaries, offsets or face in their values, so just the coefficient
// checks apply, with the same messages as for rectangles.
TEST(PolyParcelChecks, UseTheCoefficientChecksOnly) {
    // The values are given by position: thickness, factor, tangent, strain factor, slope
    // coefficient. They equal those of validRect, so reordering the members of the struct would
    // silently change what is tested here.
    ed::PolyParcelValues v{2, 60, 2, 0.3, 0.5};
    EXPECT_FALSE(ed::checkPolyParcel(v).has_value());
    v.tanb = 0;
    EXPECT_EQ(ed::checkPolyParcel(v).value_or(""), QString::fromLatin1(ed::kMsgTanb));
    // Thickness, factor and tangent are 0 and the slope coefficient is negative, yet the thickness
    // message must win because it is checked first.
    v = {0, 0, 0, 0, -1};
    EXPECT_EQ(ed::checkPolyParcel(v).value_or(""), QString::fromLatin1(ed::kMsgExtrThickness));
    // With the other four values good again, the last check in the order is reached and reports
    // the negative slope coefficient.
    v = {2, 60, 2, 0.3, -1};
    EXPECT_EQ(ed::checkPolyParcel(v).value_or(""), QString::fromLatin1(ed::kMsgSlopeCoeff));
}

// Both steps are checked before either extent, X before Y. An extent may be empty, with minimum
// equal to maximum, but not reversed.
TEST(GridDefinitionChecks, StepsFirstThenExtents) {
    // Infinity is greater than zero and than any finite minimum, so plain comparisons would accept
    // it as a step or a maximum. The last two cases require it to be refused with the message of
    // the field it stands in.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // Given by position as Xmin, Xmax, X-step, Ymin, Ymax, Y-step; {0, 100, 10, 5, 4, 10} thus
        // has Ymin 5 above Ymax 4.
        ed::GridDefinition g;
        const char* expected;
    } cases[] = {
        {{0, 100, 0, 0, 100, 0}, ed::kMsgXStep}, // X-step before Y-step
        {{0, 100, -5, 0, 100, 10}, ed::kMsgXStep},    {{0, 100, 10, 0, 100, 0}, ed::kMsgYStep},
        {{100, 100, 10, 0, 100, 10}, nullptr}, // Xmin equal to Xmax passes
        {{101, 100, 10, 0, 100, 10}, ed::kMsgXRange}, {{0, 100, 10, 5, 4, 10}, ed::kMsgYRange},
        {{0, inf, 10, 0, 100, 10}, ed::kMsgXRange},   {{0, 100, inf, 0, 100, 10}, ed::kMsgXStep},
    };
    for (const Case& c : cases) {
        const auto failed = ed::checkGridDefinition(c.g);
        if (c.expected)
            EXPECT_EQ(failed.value_or("passed"), QString::fromLatin1(c.expected));
        else
            EXPECT_FALSE(failed.has_value());
    }
}

// A grid has a node at its minimum and one at each whole step up to its maximum, so the count
// along an axis is the number of whole steps plus one. The size is refused above one million
// nodes.
TEST(GridSize, CountsNodesAsTheGeneratorPlacesThemAndRefusesHugeGrids) {
    // Both minimums are fixed at 0, so the maximum is also the extent. The result is optional and
    // may be dereferenced only for a definition that has a size.
    auto size = [](double xmax, double xstep, double ymax, double ystep) {
        return ed::gridSize({0, xmax, xstep, 0, ymax, ystep});
    };
    // 1000 / 10 gives 100 steps and 101 columns, 500 / 10 gives 50 steps and 51 rows, together
    // 5151 nodes.
    EXPECT_EQ(size(1000, 10, 500, 10)->columns, 101);
    EXPECT_EQ(size(1000, 10, 500, 10)->rows, 51);
    EXPECT_EQ(size(1000, 10, 500, 10)->nodes, 101 * 51);
    // A maximum between two whole steps gets no node; one a rounding error short still does.
    EXPECT_EQ(size(1005, 10, 0, 1)->columns, 101);
    // In doubles 0.3 / 0.1 is slightly below 3, so rounding down without a tolerance would give 2
    // steps and lose the column at 0.3. The expected 4 columns are 0, 0.1, 0.2 and 0.3.
    EXPECT_EQ(size(0.3, 0.1, 0, 1)->columns, 4);
    // An extent of zero in both directions still has the node at its minimum.
    EXPECT_EQ(size(0, 1, 0, 1)->nodes, 1);
    // A zero step gives no size at all rather than a division by zero.
    EXPECT_FALSE(size(100, 0, 100, 1).has_value());

    // The limit itself is allowed: 999 steps of 1 make 1000 columns, and 1000 by 1000 is the
    // largest grid accepted.
    EXPECT_FALSE(ed::gridSizeRefusal({0, 999, 1, 0, 999, 1}).has_value()); // exactly 1,000,000
    // One more column crosses the limit. The message has to give the total and how it comes about,
    // so the user can see which step to enlarge.
    const auto refused = ed::gridSizeRefusal({0, 1000, 1, 0, 999, 1});
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->contains("1001000 grid points (1001 columns by 1000 rows)"))
        << refused->toStdString();
    EXPECT_TRUE(refused->contains("at most 1000000 points")) << refused->toStdString();
    // 1e300 / 1e-300 exceeds the range of a double and becomes infinity, which can't be converted
    // to an integer count. The refusal must come before such a conversion, with a wording that
    // doesn't depend on a count.
    const auto absurd = ed::gridSizeRefusal({0, 1e300, 1e-300, 0, 1, 1});
    ASSERT_TRUE(absurd.has_value());
    EXPECT_TRUE(absurd->contains("too many grid points")) << absurd->toStdString();
    // A definition without a size is refused with the message of the definition check, so a caller
    // of gridSizeRefusal gets the reason for a bad step too.
    EXPECT_EQ(ed::gridSizeRefusal({0, 10, 0, 0, 10, 1}).value_or(""), QString::fromLatin1(ed::kMsgXStep));
}

// Null values stand for columns, rows or a count not stored yet. Three nulls agree with each
// other, but 3 columns by 4 rows need 12 nodes, so a null count then is a mismatch just as 11 is.
TEST(NodeCountCheck, ComparesColumnsTimesRowsWithTheNodeCount) {
    EXPECT_FALSE(ed::nodeCountMismatch(QVariant(), QVariant(), QVariant())); // a new, empty grid
    EXPECT_FALSE(ed::nodeCountMismatch(3, 4, 12));
    EXPECT_TRUE(ed::nodeCountMismatch(3, 4, 11));
    EXPECT_TRUE(ed::nodeCountMismatch(3, 4, QVariant()));
}

// Here the expected count comes from the extent and steps, not from stored columns and rows, so a
// definition edited after its nodes were made is noticed.
TEST(NodeCountCheck, ADefinitionWithExtentAndStepsGivesTheNodeCountItMustHave) {
    // 0 to 20 by 10 and 0 to 10 by 10 give 3 columns and 2 rows, hence 6 nodes. When Xmax grows to
    // 30 there are 4 columns and 8 nodes, and the stored 6 no longer fit.
    struct Case {
        ed::GridDefinition g;
        QVariant nodes;
        bool mismatch;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, QVariant(), false},    // added, nothing typed yet
        {{0, 20, 10, 0, 10, 10}, QVariant(), true}, // extent and steps typed, no nodes made
        {{0, 20, 10, 0, 10, 10}, 0, true},          {{0, 20, 10, 0, 10, 10}, 6, false},
        {{0, 30, 10, 0, 10, 10}, 6, true}, // the extent grew
        {{0, 20, 0, 0, 10, 10}, 6, false}, // no count from a definition the checks refuse
    };
    for (const Case& c : cases)
        EXPECT_EQ(ed::definitionNodeCountMismatch(c.g, c.nodes), c.mismatch)
            << c.g.xmax << " " << c.g.xstep << " " << c.nodes.toString().toStdString();
}

// --- commands on a database ------------------------------------------------------------------

class ScenarioCommandsTest : public kelb::test::FinalRunTest {
protected:
    // Pairs the key with the code stored now, so it has to be called while the row still exists.
    // The commands take the code along with the key, and it appears in their refusals.
    ed::RecordRef scenario(int id) {
        return {id, text(QStringLiteral("select SC_CODE from SCENARIOS where SC_ID = %1").arg(id))};
    }
    ed::RecordRef project() { return {projectId, QStringLiteral("P1")}; }
    qint64 count(const QString& table, const QString& where) {
        return scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, where));
    }
    /// Rows of every table below a scenario that still name it.
    qint64 rowsBelow(int sc) {
        // Each table is searched by its own scenario column and not through its parent. A vertex,
        // node or measurement is therefore still found after the parcel, grid or point above it
        // has gone, which is what makes it an orphan.
        qint64 total = 0;
        // A new table that carries a scenario key has to be added here, or rows left behind in it
        // go unnoticed.
        const std::pair<const char*, const char*> links[] = {
            {"SCENARIO_MAPS", "SM_SC_ID"},
            {"RECT_PANELS", "RP_SC_ID"},
            {"POLY_PANELS", "PP_SC_ID"},
            {"POLY_PANEL_POINTS", "PPP_SC_ID"},
            {"SCAT_POINTS", "SP_SC_ID"},
            {"SCAT_POINTS_DYNAMIC", "SPD_SC_ID"},
            {"GRID_POINTS", "GP_SC_ID"},
            {"GRID_POINT_DETAILS", "GPD_SC_ID"},
            {"SCAT_POINTS_DYN_RESULTS", "SPDR_SC_ID"},
            {"GRID_POINT_DYN_RESULTS", "GPDR_SC_ID"},
        };
        for (const auto& [table, column] : links)
            total += count(QString::fromLatin1(table), QStringLiteral("%1 = %2").arg(column).arg(sc));
        return total;
    }
    plat::db::Database& database() { return db(); }
};

// Numbering goes on from the highest code in use: after Scenario01 and Scenario03 comes
// Scenario04, so the gap at 02 is not filled. The search is limited to the project, which lets P2
// start at Scenario01 again.
TEST_F(ScenarioCommandsTest, NewScenariosTakeTheNextCodeOfTheProject) {
    // The last argument ends up in SC_UNITS, while the code, description and active flag are set
    // by the command.
    const int first = ed::addScenario(db(), project(), 1);
    EXPECT_EQ(text(QStringLiteral("select SC_CODE from SCENARIOS where SC_ID = %1").arg(first)),
              "Scenario01");
    EXPECT_EQ(text(QStringLiteral("select SC_DESCR from SCENARIOS where SC_ID = %1").arg(first)),
              "Scenario01 Description");
    EXPECT_EQ(scalar(QStringLiteral("select SC_UNITS from SCENARIOS where SC_ID = %1").arg(first)), 1);
    EXPECT_EQ(scalar(QStringLiteral("select SC_ACTIVE_OPT from SCENARIOS where SC_ID = %1").arg(first)), 1);
    EXPECT_EQ(scalar(QStringLiteral("select SC_PR_ID from SCENARIOS where SC_ID = %1").arg(first)),
              projectId);
    // The unqualified call is the fixture's, which stores the given code; the editor's own
    // command, under ed::, chooses one.
    addScenario("Scenario03", 0, 0);
    const int next = ed::addScenario(db(), project(), 1);
    EXPECT_EQ(text(QStringLiteral("select SC_CODE from SCENARIOS where SC_ID = %1").arg(next)), "Scenario04");
    // Another project's codes do not count.
    const int other = addProject("P2");
    const int elsewhere = ed::addScenario(db(), {other, "P2"}, 0);
    EXPECT_EQ(text(QStringLiteral("select SC_CODE from SCENARIOS where SC_ID = %1").arg(elsewhere)),
              "Scenario01");
}

// A new parcel copies those project defaults that have a value. One that is null must not be
// written as 0, since the checks would then refuse a tangent of 0 as if the user had typed it.
TEST_F(ScenarioCommandsTest, NewParcelsTakeTheProjectsNonNullDefaults) {
    // One default is cleared and the others get values that differ from each other, so a value
    // copied into the wrong column shows up.
    exec(QStringLiteral(
             "update PROJECTS set PR_TANB = null, PR_BS = 0.35, PR_HARDROCK = 40, PR_SLOPE_COEF = 0.6, "
             "PR_TIME_FACTOR = 2.5 where PR_ID = %1")
             .arg(projectId));
    const int sc = addScenario("S1", 0, 1);
    const int rp = ed::addRectParcel(db(), scenario(sc), projectId);
    const auto rect =
        rows(QStringLiteral("select RP_CODE, RP_DESCR, RP_ACTIVE_OPT, RP_TANB, RP_BS_STRAIN, "
                            "RP_PERCENT_HARDROCK, RP_SLOPE_COEFF, RP_DYNAMIC_TIME_FACTOR, RP_SC_ID "
                            "from RECT_PANELS where RP_ID = %1")
                 .arg(rp));
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_EQ(rect[0][0].toString(), "RECT01");
    EXPECT_EQ(rect[0][1].toString(), "RECT01 Description");
    EXPECT_EQ(rect[0][2].toInt(), 1);
    EXPECT_TRUE(rect[0][3].isNull()); // PR_TANB is null: the parcel keeps its own (none)
    EXPECT_DOUBLE_EQ(rect[0][4].toDouble(), 0.35);
    EXPECT_DOUBLE_EQ(rect[0][5].toDouble(), 40);
    EXPECT_DOUBLE_EQ(rect[0][6].toDouble(), 0.6);
    EXPECT_DOUBLE_EQ(rect[0][7].toDouble(), 2.5);
    EXPECT_EQ(rect[0][8].toInt(), sc);
    // Polygon parcels have their own code series, so the first one is POLY01 although the scenario
    // already has RECT01, and they take the same strain default of 0.35.
    const int pp = ed::addPolyParcel(db(), scenario(sc), projectId);
    EXPECT_EQ(text(QStringLiteral("select PP_CODE from POLY_PANELS where PP_ID = %1").arg(pp)), "POLY01");
    EXPECT_DOUBLE_EQ(
        rows(QStringLiteral("select PP_BS_STRAIN from POLY_PANELS where PP_ID = %1").arg(pp))[0][0]
            .toDouble(),
        0.35);
    // The database keeps no counts of its own: the commands do.
    EXPECT_EQ(scalar(QStringLiteral("select SC_RP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 1);
    // Adding the polygon raises its own counter and leaves the one for rectangles at 1.
    EXPECT_EQ(scalar(QStringLiteral("select SC_PP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 1);
    // A second rectangle must bring the stored counter to 2, which shows that it follows the rows
    // and isn't just set to 1.
    ed::addRectParcel(db(), scenario(sc), projectId);
    EXPECT_EQ(scalar(QStringLiteral("select SC_RP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 2);
}

// The new order number is the highest one in the outline plus 1, and 1 for an empty outline.
TEST_F(ScenarioCommandsTest, VerticesGoToTheEndOfTheOutline) {
    const int sc = addScenario("S1", 1, 1);
    const int pp = addParcel(sc, "POLY01", {});
    const int first = ed::addVertex(db(), scenario(sc), {pp, "POLY01"});
    EXPECT_EQ(scalar(QStringLiteral("select PPP_ORDER from POLY_PANEL_POINTS where PPP_ID = %1").arg(first)),
              1);
    exec(QStringLiteral("delete from POLY_PANEL_POINTS where PPP_PP_ID = %1").arg(pp));
    // Orders with a gap, as left by deleted vertices, tell the highest number from the row count:
    // 5 + 1 gives 6, while counting three rows would give 4 and put the vertex before the last
    // one.
    for (int order : {1, 2, 5})
        insert("POLY_PANEL_POINTS", "PPP_ID", {{"PPP_SC_ID", sc}, {"PPP_PP_ID", pp}, {"PPP_ORDER", order}});
    const int next = ed::addVertex(db(), scenario(sc), {pp, "POLY01"});
    const auto v =
        rows(QStringLiteral("select PPP_ORDER, PPP_ACTIVE_OPT, PPP_SC_ID, PPP_X from POLY_PANEL_POINTS "
                            "where PPP_ID = %1")
                 .arg(next));
    EXPECT_EQ(v[0][0].toInt(), 6);
    EXPECT_EQ(v[0][1].toInt(), 1);
    EXPECT_EQ(v[0][2].toInt(), sc);
    // The coordinates stay null until the user enters them, so a fresh vertex can't be mistaken
    // for one at 0, 0.
    EXPECT_TRUE(v[0][3].isNull());
    ed::deleteAllVertices(db(), scenario(sc), {pp, "POLY01"});
    EXPECT_EQ(count("POLY_PANEL_POINTS", QStringLiteral("PPP_PP_ID = %1").arg(pp)), 0);
}

// The copy is compared with its source table by table, then checked for links that still lead to
// the source's rows.
TEST_F(ScenarioCommandsTest, ACopyHasTheSameChildrenUnderNewKeysAndTheRightCounts) {
    const int sc = addScenario("S1", 0, 2);
    addRect(sc, "R1", 0, 100, 0, 100);
    addRect(sc, "R2", 200, 300, 0, 100);
    addParcel(sc, "P1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    const int sp = addPoint(sc, "A", 1, 2, 3.0, 1);
    addPoint(sc, "B", 4, 5, 6.0, 2);
    // A measurement names both its scenario and its point, so copying it means replacing two keys;
    // replacing just the scenario key would leave it below the original point.
    insert("SCAT_POINTS_DYNAMIC", "SPD_ID", {{"SPD_SC_ID", sc}, {"SPD_SP_ID", sp}, {"SPD_SU", -0.5}});
    addGrid(sc, "G1", 4, 3, 0, 0, 10, 50);
    const int copy = ed::copyScenario(db(), scenario(sc), projectId);
    // With the same key on both sides the comparisons below would compare the scenario with itself
    // and pass, so the test stops here.
    ASSERT_NE(copy, sc);
    EXPECT_EQ(text(QStringLiteral("select SC_CODE from SCENARIOS where SC_ID = %1").arg(copy)), "S1 Copy");
    for (const auto& [table, link] :
         std::vector<std::pair<QString, QString>>{{"RECT_PANELS", "RP_SC_ID"},
                                                  {"POLY_PANELS", "PP_SC_ID"},
                                                  {"POLY_PANEL_POINTS", "PPP_SC_ID"},
                                                  {"SCAT_POINTS", "SP_SC_ID"},
                                                  {"SCAT_POINTS_DYNAMIC", "SPD_SC_ID"},
                                                  {"GRID_POINTS", "GP_SC_ID"},
                                                  {"GRID_POINT_DETAILS", "GPD_SC_ID"}})
        EXPECT_EQ(count(table, QStringLiteral("%1 = %2").arg(link).arg(copy)),
                  count(table, QStringLiteral("%1 = %2").arg(link).arg(sc)))
            << table.toStdString();
    // The copy's points are new rows, and its measurements hang below them.
    EXPECT_EQ(
        count("SCAT_POINTS_DYNAMIC", QStringLiteral("SPD_SC_ID = %1 and SPD_SP_ID = %2").arg(copy).arg(sp)),
        0);
    // The expected counters are written out as numbers, not read from the source, so they are
    // checked against what was added above: two rectangles, one polygon, two points, one grid.
    const auto counts = rows(QStringLiteral("select SC_RP_COUNT, SC_PP_COUNT, SC_SP_COUNT, SC_GP_COUNT from "
                                            "SCENARIOS where SC_ID = %1")
                                 .arg(copy));
    EXPECT_EQ(counts[0][0].toInt(), 2);
    EXPECT_EQ(counts[0][1].toInt(), 1);
    EXPECT_EQ(counts[0][2].toInt(), 2);
    EXPECT_EQ(counts[0][3].toInt(), 1);
}

// The deletes go from a single grid to selected points to the whole scenario, and after each the
// tables below are searched by key for rows left behind.
TEST_F(ScenarioCommandsTest, DeletesLeaveNoOrphans) {
    const int sc = addScenario("S1", 0, 2);
    const int keep = addScenario("S2", 0, 1);
    addRect(sc, "R1", 0, 100, 0, 100);
    addParcel(sc, "P1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const int sp = addPoint(sc, "A", 1, 2, 3.0, 1);
    insert("SCAT_POINTS_DYNAMIC", "SPD_ID", {{"SPD_SC_ID", sc}, {"SPD_SP_ID", sp}});
    insert("SCAT_POINTS_DYN_RESULTS", "SPDR_ID", {{"SPDR_SC_ID", sc}, {"SPDR_SP_ID", sp}});
    const int gp = addGrid(sc, "G1", 3, 3, 0, 0, 10, 50);
    // No command before deleteScenario touches the map row, the rectangle or the polygon with its
    // vertices, so the final search depends on that command alone to remove them.
    insert("SCENARIO_MAPS", "SM_ID", {{"SM_SC_ID", sc}});
    const int kept = addPoint(keep, "K", 0, 0, 1.0, 1);
    // Without this guard the final check for zero rows would also pass if nothing had been
    // inserted.
    ASSERT_GT(rowsBelow(sc), 0);

    // A grid goes with its nodes.
    ed::deleteGrid(db(), scenario(sc), {gp, "G1"});
    EXPECT_EQ(count("GRID_POINT_DETAILS", QStringLiteral("GPD_GP_ID = %1").arg(gp)), 0);
    EXPECT_EQ(scalar(QStringLiteral("select SC_GP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 0);
    // Selected points go with their measurements and results.
    ed::deleteScatPoints(db(), scenario(sc), {sp});
    EXPECT_EQ(count("SCAT_POINTS_DYNAMIC", QStringLiteral("SPD_SP_ID = %1").arg(sp)), 0);
    EXPECT_EQ(count("SCAT_POINTS_DYN_RESULTS", QStringLiteral("SPDR_SP_ID = %1").arg(sp)), 0);
    // The scenario goes with everything below it; the other scenario keeps its point.
    ed::deleteScenario(db(), scenario(sc));
    EXPECT_EQ(count("SCENARIOS", QStringLiteral("SC_ID = %1").arg(sc)), 0);
    EXPECT_EQ(rowsBelow(sc), 0);
    // The point of the second scenario shows that the deletes are restricted by scenario and don't
    // empty the tables.
    EXPECT_EQ(count("SCAT_POINTS", QStringLiteral("SP_ID = %1").arg(kept)), 1);
}

// A point without an elevation counts as a point but not in the average: 10, 30 and null give 40 /
// 2 = 20, not 40 / 3.
TEST_F(ScenarioCommandsTest, PointDeletesRecomputeTheAverageElevation) {
    const int sc = addScenario("S1", 0, 1);
    const int a = addPoint(sc, "A", 0, 0, 10.0, 1);
    addPoint(sc, "B", 0, 0, 30.0, 2);
    addPoint(sc, "C", 0, 0, std::nullopt, 3);
    EXPECT_DOUBLE_EQ(ed::calcAverageElevation(db(), scenario(sc)), 20.0);
    // With A gone only B has an elevation, so the stored average becomes 30 while the point
    // counter is 2, because C is still there.
    ed::deleteScatPoint(db(), scenario(sc), {a, "A"});
    EXPECT_DOUBLE_EQ(
        rows(QStringLiteral("select SC_SP_ELEVATION_AVG from SCENARIOS where SC_ID = %1").arg(sc))[0][0]
            .toDouble(),
        30.0);
    EXPECT_EQ(scalar(QStringLiteral("select SC_SP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 2);
    ed::deleteAllScatPoints(db(), scenario(sc));
    EXPECT_EQ(count("SCAT_POINTS", QStringLiteral("SP_SC_ID = %1").arg(sc)), 0);
    // Without points there is no average, and null must be stored; a 0 would read as a real
    // elevation.
    EXPECT_TRUE(
        rows(QStringLiteral("select SC_SP_ELEVATION_AVG from SCENARIOS where SC_ID = %1").arg(sc))[0][0]
            .isNull());
}

TEST_F(ScenarioCommandsTest, ToggleSwapsEachSelectedRowAndMeasurementsAreAddedAndDeleted) {
    const int sc = addScenario("S1", 1, 1);
    const int on = addParcel(sc, "P1", {});
    const int off = addParcel(sc, "P2", {}, {{"PP_ACTIVE_OPT", 0}});
    // Each pair holds a key and the state the row has now, and the command stores the opposite.
    // Rows in different states are thus swapped one by one, 1 to 0 and 0 to 1, not all set to the
    // same value.
    ed::togglePolyParcelsActive(db(), scenario(sc), {{on, 1}, {off, 0}});
    EXPECT_EQ(scalar(QStringLiteral("select PP_ACTIVE_OPT from POLY_PANELS where PP_ID = %1").arg(on)), 0);
    EXPECT_EQ(scalar(QStringLiteral("select PP_ACTIVE_OPT from POLY_PANELS where PP_ID = %1").arg(off)), 1);

    const int sp = ed::addScatPoint(db(), scenario(sc));
    EXPECT_EQ(text(QStringLiteral("select SP_CODE from SCAT_POINTS where SP_ID = %1").arg(sp)), "SCATPT01");
    EXPECT_EQ(scalar(QStringLiteral("select SP_ORDER from SCAT_POINTS where SP_ID = %1").arg(sp)), -1);
    ed::toggleScatPointsActive(db(), scenario(sc), {{sp, 1}});
    EXPECT_EQ(scalar(QStringLiteral("select SP_ACTIVE_OPT from SCAT_POINTS where SP_ID = %1").arg(sp)), 0);
    const int spd = ed::addDynamicMeasurement(db(), scenario(sc), {sp, "SCATPT01"});
    const auto m = rows(QStringLiteral("select SPD_SP_ID, SPD_SC_ID, SPD_ACTIVE_OPT, SPD_DATE from "
                                       "SCAT_POINTS_DYNAMIC where SPD_ID = %1")
                            .arg(spd));
    EXPECT_EQ(m[0][0].toInt(), sp);
    EXPECT_EQ(m[0][1].toInt(), sc);
    EXPECT_EQ(m[0][2].toInt(), 1);
    // The measurement is dated at its creation. The difference is taken without its sign and with
    // two minutes to spare, so a slow run or a small difference between clocks doesn't fail the
    // test.
    EXPECT_LT(std::abs(m[0][3].toDateTime().secsTo(QDateTime::currentDateTime())), 120);
    ed::deleteAllMeasurements(db(), scenario(sc), {sp, "SCATPT01"});
    EXPECT_EQ(count("SCAT_POINTS_DYNAMIC", QStringLiteral("SPD_SP_ID = %1").arg(sp)), 0);
}

// The command gets the grid's key and code but no definition, so it has to read extent, steps and
// elevation from the row, and edits must be stored before it is called.
TEST_F(ScenarioCommandsTest, NodesComeFromTheStoredDefinitionAndARefusalKeepsTheOldOnes) {
    const int sc = addScenario("S1", 0, 0);
    const int gp = ed::addGrid(db(), scenario(sc));
    EXPECT_EQ(text(QStringLiteral("select GP_CODE from GRID_POINTS where GP_ID = %1").arg(gp)), "GRID01");
    // X runs over 100, 110, 120 and Y over 0, 5, which gives 3 columns by 2 rows, 6 nodes, each at
    // elevation 250.
    exec(QStringLiteral("update GRID_POINTS set GP_XMIN = 100, GP_XMAX = 120, GP_XSTEP = 10, GP_YMIN = 0, "
                        "GP_YMAX = 5, GP_YSTEP = 5, GP_ELEVATION_AVG = 250 where GP_ID = %1")
             .arg(gp));
    // An empty result means the nodes were made; otherwise it holds the reason for the refusal.
    EXPECT_FALSE(ed::assignAverageElevation(db(), scenario(sc), {gp, "GRID01"}).has_value());
    const auto nodes =
        rows(QStringLiteral("select GPD_X, GPD_Y, GPD_Z, GPD_COL, GPD_ROW from GRID_POINT_DETAILS "
                            "where GPD_GP_ID = %1 order by GPD_ROW, GPD_COL")
                 .arg(gp));
    // Sorted by row and then column, the last of the six nodes is the far corner at 120, 5. Its
    // column 3 and row 2 show that both are numbered from 1.
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_DOUBLE_EQ(nodes[5][0].toDouble(), 120);
    EXPECT_DOUBLE_EQ(nodes[5][1].toDouble(), 5);
    EXPECT_DOUBLE_EQ(nodes[5][2].toDouble(), 250);
    EXPECT_EQ(nodes[5][3].toInt(), 3);
    EXPECT_EQ(nodes[5][4].toInt(), 2);
    EXPECT_EQ(
        rows(QStringLiteral("select GP_GRID_COLUMNS * GP_GRID_ROWS - GP_GPD_NO_POINTS, GP_GPD_NO_POINTS from "
                            "GRID_POINTS where GP_ID = %1")
                 .arg(gp))[0][1]
            .toInt(),
        6);

    // Each case spoils the stored definition in one way. Steps of 0.001 are valid in themselves
    // but give 20001 columns by 5001 rows, far over a million nodes, so the size check has to
    // refuse them.
    struct Refusal {
        const char* update;
        QString expected;
    } refusals[] = {
        {"GP_XSTEP = 0", QString::fromLatin1(ed::kMsgXStep)},
        {"GP_YSTEP = -1", QString::fromLatin1(ed::kMsgYStep)},
        {"GP_XSTEP = 0.001, GP_YSTEP = 0.001", QStringLiteral("The grid definition gives")},
        {"GP_XMIN = 200", QString::fromLatin1(ed::kMsgXRange)},
    };
    for (const Refusal& r : refusals) {
        // Puts back the three columns the cases change, so that each refusal comes from its own
        // update and not from the one before.
        exec(QStringLiteral(
                 "update GRID_POINTS set GP_XMIN = 100, GP_XSTEP = 10, GP_YSTEP = 5 where GP_ID = %1")
                 .arg(gp));
        exec(QStringLiteral("update GRID_POINTS set %1 where GP_ID = %2")
                 .arg(QString::fromLatin1(r.update))
                 .arg(gp));
        const auto refused = ed::assignAverageElevation(db(), scenario(sc), {gp, "GRID01"});
        ASSERT_TRUE(refused.has_value()) << r.update;
        // Only the beginning is compared, because the size refusal goes on with the number of
        // points.
        EXPECT_TRUE(refused->startsWith(r.expected)) << refused->toStdString();
        // The six nodes from the good definition must still be there: a refused command may not
        // have removed the old nodes before it found that it can't make new ones.
        EXPECT_EQ(count("GRID_POINT_DETAILS", QStringLiteral("GPD_GP_ID = %1").arg(gp)), 6) << r.update;
    }
}

TEST_F(ScenarioCommandsTest, ARecordAnotherUserDeletedOrHoldsEndsTheCommandWithNothingStored) {
    const int sc = addScenario("S1", 0, 1);
    // Taken before the row is deleted, as an editor would hold it on screen. The code is read from
    // the row, and the refusal below still has to name S1.
    const auto stale = scenario(sc);
    exec(QStringLiteral("delete from SCENARIOS where SC_ID = %1").arg(sc));
    try {
        ed::addRectParcel(db(), stale, projectId);
        // FAIL returns from the test at this point, so a command that wrongly succeeds is reported
        // and the steps after it don't run.
        FAIL() << "a parcel was added to a scenario that is gone";
    } catch (const plat::db::ConcurrentChangeError& e) {
        EXPECT_TRUE(
            e.message().startsWith("The rectangular parcel could not be added to scenario S1 because another "
                                   "user changed it at the same time. Nothing was stored."))
            << e.message().toStdString();
    }
    EXPECT_EQ(count("RECT_PANELS", QStringLiteral("RP_SC_ID = %1").arg(sc)), 0);

    // Another user's uncommitted change of the scenario row: the command does not wait and stores nothing.
    const int sc2 = addScenario("S2", 0, 1);
    addPoint(sc2, "A", 0, 0, 1.0, 1);
    // A second connection is needed, because a transaction sees its own changes and wouldn't
    // conflict with itself.
    plat::db::Database other(dbPath, kelb::test::TestDatabase::params());
    other.connect();
    // With nowait a locked row is an error at once on this side too, so the test can't hang on its
    // own lock.
    plat::db::Transaction pending(&other, {QStringLiteral("write"), QStringLiteral("read_committed"),
                                           QStringLiteral("rec_version"), QStringLiteral("nowait")});
    pending.executeImmediate(
        QStringLiteral("update SCENARIOS set SC_DESCR = 'busy' where SC_ID = %1").arg(sc2));
    // The points themselves are free; the conflict comes from the scenario row, which the command
    // must also update for its counter and average.
    EXPECT_THROW(ed::deleteAllScatPoints(db(), scenario(sc2)), plat::db::ConcurrentChangeError);
    pending.rollback();
    EXPECT_EQ(count("SCAT_POINTS", QStringLiteral("SP_SC_ID = %1").arg(sc2)), 1);

    // A delete over several rows is all or none: one point held by another user keeps every point.
    const int held = addPoint(sc2, "B", 0, 0, 1.0, 2);
    const int free = addPoint(sc2, "C", 0, 0, 1.0, 3);
    // The rollback ended the transaction, so it has to be started again before it can hold the
    // next row.
    pending.start();
    pending.executeImmediate(
        QStringLiteral("update SCAT_POINTS set SP_DESCR = 'busy' where SP_ID = %1").arg(held));
    // The free point is listed first, so a delete working in list order has already removed it
    // when it meets the held one. Both are there afterwards only if the whole command is rolled
    // back.
    EXPECT_THROW(ed::deleteScatPoints(db(), scenario(sc2), {free, held}), plat::db::ConcurrentChangeError);
    pending.rollback();
    EXPECT_EQ(count("SCAT_POINTS", QStringLiteral("SP_ID in (%1, %2)").arg(free).arg(held)), 2);
}

// The flag decides whether the old points are deleted first (true) or kept (false). The delete and
// the caller's store run as one command, so a failure in the store also undoes the delete.
TEST_F(ScenarioCommandsTest, ImportedPointsReplaceOrJoinTheScenariosPointsAllOrNothing) {
    const int sc = addScenario("S1", 0, 1);
    const int old = addPoint(sc, "OLD", 0, 0, 1.0, 1);
    // This measurement hangs below the old point and must go with it when the import replaces the
    // points.
    exec(QStringLiteral("insert into SCAT_POINTS_DYNAMIC (SPD_SP_ID, SPD_SC_ID) values (%1, %2)")
             .arg(old)
             .arg(sc));
    // The scenario's point codes in order, blank-separated.
    const auto points = [&] {
        return text(
            QStringLiteral("select list(C, ' ') from (select trim(SP_CODE) as C from SCAT_POINTS where "
                           "SP_SC_ID = %1 order by 1)")
                .arg(sc));
    };
    // Builds the store step handed to the import. Code and flag are captured by value because the
    // returned function runs after this call has ended, when its parameters no longer exist.
    const auto storing = [&](const QString& code, bool refuse) {
        return [&, code, refuse](plat::db::RunTransaction& command) {
            // The insert uses the command's own transaction; through another one it would survive
            // a rollback of the import.
            plat::db::Statement ins(
                &command.transaction(),
                QStringLiteral("insert into SCAT_POINTS (SP_SC_ID, SP_CODE) values (%1, '%2')")
                    .arg(sc)
                    .arg(code));
            ins.execute();
            // Thrown after the insert, so at that moment the old points are deleted and the new
            // one is written, and both have to be undone.
            if (refuse)
                throw plat::Error(QStringLiteral("refused"));
        };
    };
    ed::importScatteredPoints(db(), scenario(sc), true, storing("NEW", false));
    EXPECT_EQ(points(), "NEW");
    EXPECT_EQ(count("SCAT_POINTS_DYNAMIC", QStringLiteral("SPD_SC_ID = %1").arg(sc)), 0);
    ed::importScatteredPoints(db(), scenario(sc), false, storing("MORE", false));
    EXPECT_EQ(points(), "MORE NEW");
    // The counter covers the point kept and the point added, so it has to be updated after the
    // store step has run.
    EXPECT_EQ(scalar(QStringLiteral("select SC_SP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 2);
    // A store that fails takes the delete of the old points back with it.
    EXPECT_THROW(ed::importScatteredPoints(db(), scenario(sc), true, storing("LOST", true)), plat::Error);
    EXPECT_EQ(points(), "MORE NEW");

    // Another user's uncommitted change of the scenario ends the import, which names it.
    kelb::test::IsqlSession other(dbPath);
    other.send(QStringLiteral("update SCENARIOS set SC_DESCR = 'busy' where SC_ID = %1;").arg(sc));
    // The other session is a separate process, and its update takes effect some time after it is
    // sent. Without this wait the import could run first and succeed.
    ASSERT_TRUE(other.waitForLock("SCENARIOS", QStringLiteral("SC_ID = %1").arg(sc)));
    // Stays empty if the import doesn't throw, so the check of the message below also catches an
    // import that went through.
    QString refusal;
    try {
        ed::importScatteredPoints(db(), scenario(sc), true, storing("LOST", false));
    } catch (const plat::db::ConcurrentChangeError& e) {
        refusal = e.message();
    }
    // The other session is ended before the message is checked, so its lock doesn't outlast the
    // conflict it was made for.
    other.finish();
    EXPECT_TRUE(refusal.startsWith("The points could not be imported into scenario S1 because another user "
                                   "changed it at the same time. Nothing was stored."))
        << refusal.toStdString();
    EXPECT_EQ(points(), "MORE NEW");
}

} // namespace
