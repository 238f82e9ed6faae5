// The procedures the forms call through SQL text, on small fixtures with known answers.
#include "tests/schema/schema_fixture.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using kelb::test::MasterCopy;

namespace {

// Runs the stored procedures that take their arguments inside SQL text, on a project with two
// scenarios small enough to work out by hand. A test typically fills the first scenario, calls a
// procedure for it and compares the stored rows or the returned ones with known numbers. The
// second scenario mostly serves as a bystander whose rows must stay as they were. The grid tests
// share one helper grid whose elevations follow a plane, so the expected height of any node
// follows from its position.
class TextProcedures : public ::testing::Test {
protected:
    void SetUp() override {
        project = db.insert("INSERT INTO PROJECTS (PR_CODE) VALUES ('P') RETURNING PR_ID");
        scenario = db.insert("INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE) VALUES (?, 'S1') RETURNING SC_ID",
                             {project});
        otherScenario = db.insert(
            "INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE) VALUES (?, 'S2') RETURNING SC_ID", {project});
    }

    // A grid of the scenario from x 0..30 by 10 and y 0..20 by 10 (4 columns, 3 rows), built by
    // the procedure, with elevations z = 100 + x + 2y.
    qint64 makeGrid(qint64 sc, const QString& code = QStringLiteral("G1")) {
        // Only the definition is inserted here, with column and row counts left unset. The
        // procedure called next derives them and creates the nodes.
        const qint64 grid =
            db.insert("INSERT INTO GRID_POINTS (GP_SC_ID, GP_CODE, GP_XMIN, GP_XMAX, GP_XSTEP, GP_YMIN, "
                      "GP_YMAX, GP_YSTEP, "
                      "GP_ELEVATION_AVG) VALUES (?, ?, 0, 30, 10, 0, 20, 10, 100) RETURNING GP_ID",
                      {sc, code});
        db.exec(QStringLiteral("execute procedure Set_Grid_avg_elev (%1, %2)").arg(grid).arg(sc));
        // Replaces the uniform 100 set by the procedure with a sloping plane. The corners of a
        // cell then all differ in height, so swapped corners cannot pass unnoticed.
        db.exec("UPDATE GRID_POINT_DETAILS SET GPD_Z = 100 + GPD_X + 2 * GPD_Y WHERE GPD_GP_ID = ?", {grid});
        return grid;
    }

    // The arguments are written into the text, as the forms do it. Fifteen significant digits are
    // needed: with the default of six, 29.9999999999 would be sent as 30 and the near-border case
    // would no longer be tested.
    std::vector<QVariantList> cell(const char* procedure, qint64 sc, double x, double y) {
        return db.rows(QStringLiteral("Select * from %1 (%2, %3, %4)")
                           .arg(QLatin1String(procedure))
                           .arg(sc)
                           .arg(x, 0, 'g', 15)
                           .arg(y, 0, 'g', 15));
    }

    MasterCopy db;
    qint64 project = 0;
    qint64 scenario = 0;
    qint64 otherScenario = 0;
};

} // namespace

TEST_F(TextProcedures, SetGridAvgElevBuildsTheNodesOfTheDefinition) {
    const qint64 grid = makeGrid(scenario);
    const auto counts = db.rows(
        "SELECT GP_GRID_COLUMNS, GP_GRID_ROWS, GP_GPD_NO_POINTS FROM GRID_POINTS WHERE GP_ID = ?", {grid});
    ASSERT_EQ(counts.size(), 1u);
    // Both ends count: 30 / 10 + 1 = 4 columns and 20 / 10 + 1 = 3 rows, which makes 12 nodes.
    EXPECT_EQ(counts[0][0].toInt(), 4);
    EXPECT_EQ(counts[0][1].toInt(), 3);
    EXPECT_EQ(counts[0][2].toInt(), 12);
    EXPECT_EQ(db.count("GRID_POINT_DETAILS", "GPD_GP_ID = ? AND GPD_SC_ID = ?", {grid, scenario}), 12);
    // Node (column c, row r) lies at x = (c - 1) * 10, y = (r - 1) * 10.
    EXPECT_EQ(db.count("GRID_POINT_DETAILS",
                       "GPD_GP_ID = ? AND GPD_X = (GPD_COL - 1) * 10 AND GPD_Y = (GPD_ROW - 1) * 10", {grid}),
              12);
    db.exec(QStringLiteral("execute procedure Set_Grid_avg_elev (%1, %2)").arg(grid).arg(scenario));
    // The second run has to undo the plane laid by the helper and set the average elevation of 100
    // again, without doubling the nodes.
    EXPECT_EQ(db.count("GRID_POINT_DETAILS", "GPD_GP_ID = ? AND GPD_Z = 100", {grid}), 12);
}

TEST_F(TextProcedures, SetGridAvgElevReplacesOldNodesAndTheirResults) {
    const qint64 grid = makeGrid(scenario);
    // One of the old nodes gets a calculated result, so that the rebuild has a dependent row to
    // clear away.
    const qint64 node =
        db.scalar("SELECT MIN(GPD_ID) FROM GRID_POINT_DETAILS WHERE GPD_GP_ID = ?", {grid}).toLongLong();
    db.exec("INSERT INTO GRID_POINT_DYN_RESULTS (GPDR_GPD_ID, GPDR_GP_ID, GPDR_SC_ID) VALUES (?, ?, ?)",
            {node, grid, scenario});
    // A maximum between two whole steps gets no node; one a rounding error short of a step does.
    db.exec("UPDATE GRID_POINTS SET GP_XMAX = 35, GP_YMAX = ?, GP_YSTEP = ? WHERE GP_ID = ?",
            {0.3 * 3, 0.3, grid});
    db.exec(QStringLiteral("execute procedure Set_Grid_avg_elev (%1, %2)").arg(grid).arg(scenario));
    // X runs 0, 10, 20, 30 and stops there, because the next step of 40 lies beyond 35.
    EXPECT_EQ(db.scalar("SELECT GP_GRID_COLUMNS FROM GRID_POINTS WHERE GP_ID = ?", {grid}).toInt(), 4);
    // In binary 0.3 * 3 comes out slightly below 0.9. Plain truncation could lose the last row,
    // but 0, 0.3, 0.6 and 0.9 are all wanted.
    EXPECT_EQ(db.scalar("SELECT GP_GRID_ROWS FROM GRID_POINTS WHERE GP_ID = ?", {grid}).toInt(), 4);
    EXPECT_EQ(db.count("GRID_POINT_DETAILS", "GPD_GP_ID = ?", {grid}), 16);
    // The result hung on a node that no longer exists, so it must go with it.
    EXPECT_EQ(db.count("GRID_POINT_DYN_RESULTS"), 0);
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
}

TEST_F(TextProcedures, SetGridAvgElevRefusesADefinitionWithoutCells) {
    const qint64 grid = makeGrid(scenario);
    // Each update repairs the value spoiled by the one before, so a single fault is tested at a
    // time: a zero step, a negative step, a maximum below the minimum and a missing minimum. Keep
    // the order when adding a case.
    for (const char* update : {"UPDATE GRID_POINTS SET GP_XSTEP = 0 WHERE GP_ID = ?",
                               "UPDATE GRID_POINTS SET GP_XSTEP = 10, GP_YSTEP = -1 WHERE GP_ID = ?",
                               "UPDATE GRID_POINTS SET GP_YSTEP = 10, GP_XMAX = -5 WHERE GP_ID = ?",
                               "UPDATE GRID_POINTS SET GP_XMAX = 30, GP_YMIN = NULL WHERE GP_ID = ?"}) {
        db.exec(update, {grid});
        EXPECT_THROW(
            db.exec(QStringLiteral("execute procedure Set_Grid_avg_elev (%1, %2)").arg(grid).arg(scenario)),
            plat::DbError)
            << update;
        // A refused definition must cost nothing: the 12 nodes built earlier are still there after
        // the error.
        EXPECT_EQ(db.count("GRID_POINT_DETAILS", "GPD_GP_ID = ?", {grid}), 12) << update;
    }
}

TEST_F(TextProcedures, APointInsideAGridCellGivesItsFourCorners) {
    makeGrid(scenario);
    for (const char* procedure : {"GET_GRID_CELL_COORDS", "GET_GRID_CELL_COORDS2"}) {
        // X 15 lies between the nodes 10 and 20, y 5 between 0 and 10.
        const auto rows = cell(procedure, scenario, 15, 5);
        ASSERT_EQ(rows.size(), 4u) << procedure;
        // Corners as x, y, z in the order lower left, lower right, upper left, upper right. The
        // last height is 100 + 20 + 2 * 10 = 140.
        const double expected[4][3] = {{10, 0, 110}, {20, 0, 120}, {10, 10, 130}, {20, 10, 140}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_DOUBLE_EQ(rows[i][k].toDouble(), expected[i][k]) << procedure << " row " << i;
        // The first and the fourth corner are opposite.
        EXPECT_NE(rows[0][0].toDouble(), rows[3][0].toDouble());
        EXPECT_NE(rows[0][1].toDouble(), rows[3][1].toDouble());
    }
}

TEST_F(TextProcedures, GridNodesAndBordersBelongToACell) {
    makeGrid(scenario);
    const std::vector<std::tuple<double, double, double, double>> cases = {
        // position, lower-left corner of the cell it gets
        {0, 0, 0, 0},   {10, 10, 10, 10}, {30, 20, 20, 10},
        {30, 5, 20, 0}, {5, 20, 0, 10},   {29.9999999999, 20, 20, 10}};
    // A node inside the grid belongs to the cell up and to the right of it, so (10, 10) gets the
    // corner (10, 10). On the upper borders there is no such cell and the last one is taken: (30,
    // 20) gets the corner (20, 10).
    for (const auto& [x, y, cx, cy] : cases) {
        const auto rows = cell("GET_GRID_CELL_COORDS2", scenario, x, y);
        ASSERT_EQ(rows.size(), 4u) << x << "," << y;
        EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), cx) << x << "," << y;
        EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), cy) << x << "," << y;
    }
}

TEST_F(TextProcedures, APointOutsideTheGridOrBesideAMissingNodeGivesNoCell) {
    const qint64 grid = makeGrid(scenario);
    // The grid covers x 0 to 30 and y 0 to 20, so these positions miss it on the right, on the
    // left and above.
    EXPECT_EQ(cell("GET_GRID_CELL_COORDS", scenario, 31, 5).size(), 0u);
    EXPECT_EQ(cell("GET_GRID_CELL_COORDS", scenario, -0.5, 5).size(), 0u);
    EXPECT_EQ(cell("GET_GRID_CELL_COORDS", scenario, 15, 20.5).size(), 0u);
    // The position itself is covered, but only by the grid of the first scenario.
    EXPECT_EQ(cell("GET_GRID_CELL_COORDS", otherScenario, 15, 5).size(), 0u);
    // Column 3, row 2 is the node (20, 10), the upper right corner of the cell around (15, 5). The
    // cell around (5, 5) ends at x = 10 and does not touch it.
    db.exec("UPDATE GRID_POINT_DETAILS SET GPD_Z = NULL WHERE GPD_GP_ID = ? AND GPD_COL = 3 AND GPD_ROW = 2",
            {grid});
    // Any number of rows other than four means no usable cell, so a caller has to test for exactly
    // four and not just for an empty result.
    EXPECT_NE(cell("GET_GRID_CELL_COORDS", scenario, 15, 5).size(), 4u);
    EXPECT_EQ(cell("GET_GRID_CELL_COORDS", scenario, 5, 5).size(), 4u);
}

TEST_F(TextProcedures, AverageElevationOfTheScatteredPoints) {
    for (const QVariant& z : {QVariant(10.0), QVariant(20.0), QVariant(33.0), QVariant()})
        db.exec("INSERT INTO SCAT_POINTS (SP_SC_ID, SP_Z) VALUES (?, ?)", {scenario, z});
    // A far larger value in the other scenario would shift the average visibly if the procedure
    // did not filter by scenario.
    db.exec("INSERT INTO SCAT_POINTS (SP_SC_ID, SP_Z) VALUES (?, 1000)", {otherScenario});
    // The grid must exist before the call, because the same call also stores the average of the
    // grid nodes.
    makeGrid(scenario);
    const auto rows = db.rows(QStringLiteral("select * from CALC_AVERAGE_Elevation (%1)").arg(scenario));
    ASSERT_EQ(rows.size(), 1u);
    // (10 + 20 + 33) / 3 = 21. The point without elevation is left out; counted as 0 it would give
    // 63 / 4 = 15.75.
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 21.0);
    EXPECT_DOUBLE_EQ(
        db.scalar("SELECT SC_SP_ELEVATION_AVG FROM SCENARIOS WHERE SC_ID = ?", {scenario}).toDouble(), 21.0);
    // Grid nodes z = 100 + x + 2y over x 0..30, y 0..20: mean 100 + 15 + 20.
    EXPECT_DOUBLE_EQ(
        db.scalar("SELECT SC_GP_ELEVATION_AVG FROM SCENARIOS WHERE SC_ID = ?", {scenario}).toDouble(), 135.0);
    // A scenario without points gives one row with no value.
    const auto empty =
        db.rows(QStringLiteral("select * from CALC_AVERAGE_Elevation (%1)").arg(otherScenario + 100));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0][0].isNull());
}

TEST_F(TextProcedures, PercentHardrockOfADrillhole) {
    const qint64 hole =
        db.insert("INSERT INTO DRILLHOLES (DH_PR_ID, DH_CODE) VALUES (?, 'DH1') RETURNING DH_ID", {project});
    // The arguments are the hole, the thickness and the description. No depth is passed, since the
    // procedure places each layer below those already there.
    db.exec("EXECUTE PROCEDURE ADD_DRILLHOLE_RECORD ?, ?, ?", {hole, 10.0, "shale"});
    db.exec("EXECUTE PROCEDURE ADD_DRILLHOLE_RECORD ?, ?, ?", {hole, 30.0, "sandstone"});
    db.exec("EXECUTE PROCEDURE ADD_DRILLHOLE_RECORD ?, ?, ?", {hole, 10.0, "limestone"});
    const auto layers =
        db.rows("SELECT DD_START_DEPTH, DD_THICKNESS, DD_PR_ID, DD_HR_OPT FROM DRILLHOLE_DATA "
                "WHERE DD_DH_ID = ? ORDER BY DD_START_DEPTH",
                {hole});
    ASSERT_EQ(layers.size(), 3u);
    // Start depths are the sums of the thicknesses above: 0, then 10, then 10 + 30 = 40.
    EXPECT_DOUBLE_EQ(layers[0][0].toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(layers[1][0].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(layers[2][0].toDouble(), 40.0);
    // The project was not passed either; the layer takes it from its drillhole.
    EXPECT_EQ(layers[2][2].toLongLong(), project);
    EXPECT_EQ(layers[2][3].toInt(), 0);
    // New layers start as not hard, so the hard ones have to be marked before the percentage means
    // anything.
    db.exec("UPDATE DRILLHOLE_DATA SET DD_HR_OPT = 1 WHERE DD_DESCRIPTION IN ('sandstone', 'limestone')");

    const auto rows =
        db.rows(QStringLiteral("select hardrock, hard_length, hole_length from calc_percent_hardrock (%1)")
                    .arg(hole));
    ASSERT_EQ(rows.size(), 1u);
    // Hard layers measure 30 + 10 = 40 of 50 in total, which is 80 percent.
    EXPECT_DOUBLE_EQ(rows[0][0].toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(rows[0][1].toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 50.0);
}

TEST_F(TextProcedures, AHoleWithoutLengthHasNoPercentHardrock) {
    const qint64 hole =
        db.insert("INSERT INTO DRILLHOLES (DH_PR_ID, DH_CODE) VALUES (?, 'DH1') RETURNING DH_ID", {project});
    auto rows =
        db.rows(QStringLiteral("select hardrock, hard_length, hole_length from calc_percent_hardrock (%1)")
                    .arg(hole));
    ASSERT_EQ(rows.size(), 1u);
    // With no layers the length is 0 and the share is undefined. The procedure still returns its
    // row, with NULL instead of a division error.
    EXPECT_TRUE(rows[0][0].isNull());
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 0.0);
    // A layer exists now and is even marked hard, but its thickness is 0, so the total is still 0
    // and the percentage must stay NULL.
    db.exec("INSERT INTO DRILLHOLE_DATA (DD_DH_ID, DD_THICKNESS, DD_HR_OPT) VALUES (?, 0, 1)", {hole});
    rows = db.rows(QStringLiteral("select hardrock, hard_length, hole_length from calc_percent_hardrock (%1)")
                       .arg(hole));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0][0].isNull());
}

TEST_F(TextProcedures, FixMapsTableLeavesExactlyOneMapRow) {
    db.exec(QStringLiteral("Execute procedure Fix_maps_table (%1)").arg(scenario));
    EXPECT_EQ(db.count("SCENARIO_MAPS", "SM_SC_ID = ?", {scenario}), 1);
    // A second run finds the row made by the first and must not add another.
    db.exec(QStringLiteral("Execute procedure Fix_maps_table (%1)").arg(scenario));
    EXPECT_EQ(db.count("SCENARIO_MAPS", "SM_SC_ID = ?", {scenario}), 1);

    // Of several rows the one holding the recorded map survives.
    db.exec("UPDATE SCENARIOS SET SC_MAP_FILE_SIZE = 4 WHERE SC_ID = ?", {scenario});
    // With the row left from the runs above, the scenario now has three: one without data, one of
    // 3 bytes and one of 4. Only the last matches the recorded size of 4.
    db.exec("INSERT INTO SCENARIO_MAPS (SM_SC_ID, SM_DATA) VALUES (?, ?)", {scenario, QByteArray("abc")});
    db.exec("INSERT INTO SCENARIO_MAPS (SM_SC_ID, SM_DATA) VALUES (?, ?)", {scenario, QByteArray("abcd")});
    db.exec("INSERT INTO SCENARIO_MAPS (SM_SC_ID) VALUES (?)", {otherScenario});
    db.exec(QStringLiteral("Execute procedure Fix_maps_table (%1)").arg(scenario));
    const auto rows = db.rows("SELECT SM_DATA FROM SCENARIO_MAPS WHERE SM_SC_ID = ?", {scenario});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toByteArray(), QByteArray("abcd"));
    // The cleanup is limited to the scenario it is called for.
    EXPECT_EQ(db.count("SCENARIO_MAPS", "SM_SC_ID = ?", {otherScenario}), 1);
}

TEST_F(TextProcedures, UpdatePolyCopiesTheChosenValueToEveryParcelOfTheScenario) {
    // The number passed to the procedure selects which one of these columns is copied.
    const std::vector<std::pair<int, const char*>> kinds = {
        {1, "PP_SUBS_FACTOR"}, {2, "PP_TANB"}, {3, "PP_BS_STRAIN"}, {4, "PP_EDGE_EFFECT_AVERAGE"}};
    for (const auto& [kind, column] : kinds) {
        // Starting from an empty table in each round keeps the values copied for one kind out of
        // the next.
        db.exec("DELETE FROM POLY_PANELS");
        const QString insert =
            QStringLiteral("INSERT INTO POLY_PANELS (PP_SC_ID, PP_SUBS_FACTOR, PP_TANB, PP_BS_STRAIN, "
                           "PP_EDGE_EFFECT_AVERAGE) VALUES (?, ?, ?, ?, ?) RETURNING PP_ID");
        // The source parcel has four different values, none of them 1, so a copy from the wrong
        // column is recognised.
        const qint64 source = db.insert(insert, {scenario, 61.0, 2.1, 0.31, 12.0});
        db.insert(insert, {scenario, 1.0, 1.0, 1.0, 1.0});
        db.insert(insert, {otherScenario, 1.0, 1.0, 1.0, 1.0});
        db.exec(
            QStringLiteral("execute procedure update_poly(%1, %2, %3)").arg(scenario).arg(source).arg(kind));
        // Sorting by key gives the order of insertion: the source, its neighbour in the same
        // scenario, and the parcel of the other scenario.
        const auto values = db.rows(QStringLiteral("SELECT PP_SC_ID, PP_SUBS_FACTOR, PP_TANB, PP_BS_STRAIN, "
                                                   "PP_EDGE_EFFECT_AVERAGE FROM POLY_PANELS ORDER BY PP_ID"));
        ASSERT_EQ(values.size(), 3u);
        const double chosen[] = {61.0, 2.1, 0.31, 12.0};
        for (int k = 1; k <= 4; ++k) {
            // Column 0 is the scenario, so the index k lines up with the kind numbers. For kind 2
            // the neighbour must read 1, 2.1, 1, 1.
            EXPECT_DOUBLE_EQ(values[1][k].toDouble(), k == kind ? chosen[k - 1] : 1.0)
                << column << " col " << k;
            EXPECT_DOUBLE_EQ(values[2][k].toDouble(), 1.0) << column << " other scenario";
        }
    }
}

TEST_F(TextProcedures, ReverseScatProfileReversesTheOrderOfTheScenariosPoints) {
    for (int i = 1; i <= 4; ++i)
        db.exec("INSERT INTO SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ORDER) VALUES (?, ?, ?)",
                {scenario, QStringLiteral("P%1").arg(i), i});
    db.exec("INSERT INTO SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ORDER) VALUES (?, 'Other', 1)", {otherScenario});
    db.exec(QStringLiteral("Execute procedure reverse_scat_profile (%1)").arg(scenario));
    QStringList codes;
    for (const auto& row :
         db.rows("SELECT SP_CODE FROM SCAT_POINTS WHERE SP_SC_ID = ? ORDER BY SP_ORDER", {scenario}))
        codes << row[0].toString();
    // The orders 1 to 4 are mirrored, so P4 moves from 4 to 1 and P1 from 1 to 4.
    EXPECT_EQ(codes, (QStringList{"P4", "P3", "P2", "P1"}));
    EXPECT_EQ(db.scalar("SELECT SP_ORDER FROM SCAT_POINTS WHERE SP_SC_ID = ?", {otherScenario}).toInt(), 1);
}

TEST_F(TextProcedures, InsertScatPointAddsAnActivePointOfTheScenario) {
    // The values are bound by position: scenario, code, order, x, y, z. Neither a key nor an
    // active flag is passed, so both must come from the database.
    db.exec("EXECUTE PROCEDURE INSERT_SCAT_POINT ?, ?, ?, ?, ?, ?",
            {scenario, "Point 0000001", 7, 1.5, 2.5, 330.25});
    const auto rows =
        db.rows("SELECT SP_ID, SP_CODE, SP_ORDER, SP_X, SP_Y, SP_Z, SP_ACTIVE_OPT FROM SCAT_POINTS "
                "WHERE SP_SC_ID = ?",
                {scenario});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0][0].isNull());
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Point 0000001"));
    EXPECT_EQ(rows[0][2].toInt(), 7);
    EXPECT_DOUBLE_EQ(rows[0][3].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(rows[0][5].toDouble(), 330.25);
    EXPECT_EQ(rows[0][6].toInt(), 1);
}
