// Tests of the dynamic runs on fixture scenarios in a temporary copy of the built master database.
#include "calc/dynamic_run.h"

#include "app/ErrorH.h"
#include "app/kelb_globals.h"
#include "calc/calculate.h"
#include "calc/dynamic_model.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/gui_feedback.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/peer_process.h"
#include "tests/support/recording_feedback.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTimer>
#include <QVariantList>
#include <algorithm>
#include <cmath>

using namespace kelb;

namespace {

// Runs \p run, which must end as the fixture scenario's lost race over \p what.
template <typename Run> void expectLostRace(Run run, const char* what) {
    // ADD_FAILURE records the failure without throwing, so a run that returns normally can't be
    // caught here by mistake. An exception of another type leaves the function and fails the test
    // through the framework. Only the conflict exception counts as the expected end.
    try {
        run();
        ADD_FAILURE() << "the run completed over " << what;
    } catch (const plat::db::ConcurrentChangeError& e) {
        // Only the start of the message is compared. The scenario code in it is fixed, so the
        // helper works for scenarios made by scenario(), which stores SC-DYN each time.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Scenario SC-DYN could not be calculated because another user changed it")))
            << e.message().toStdString();
    }
}

// Collects the progress lines a run writes.
using LineRecorder = kelb::test::RecordingFeedback;

// The panel of the fixtures: 0..1000 x 0..600, seam at -200, tanb 2 (r = 100 at Z = 0),
// face advancing east from 200 by 100 per step, 4 steps.
struct PanelSetup {
    // The defaults describe a run that succeeds, and a test changes just the field it is about.
    // With them the face stands at 200, 300, 400, 500 and 600, which is where the 5 rows per point
    // in the tests come from: steps + 1 positions, the start included.
    QString code = QStringLiteral("PNL1");
    int active = 1, dynamicOpt = 1, direction = kAdvanceEast, steps = 4, edgeOpt = 0;
    // Time factor and rate give |u| = 0.05 x 100 / 5 = 1, well under the limit of 8 that the model
    // accepts. Raising the factor to 0.5 gives 10, which the refusal cases use.
    double rate = 5.0, timeFactor = 0.05, faceStart = 200.0, increment = 100.0;
    double west = 0.0, east = 1000.0, south = 0.0, north = 600.0;
    double subsFactor = 60.0, thickness = 2.0, tanB = 2.0, elevation = -200.0, B = 0.3, slopeCoeff = 0.5;
    // One value serves the four sides in each group. In the tests option 3 takes the average and
    // option 1 the automatic widths, while 0 leaves the edges where they are.
    double edge = 0.0, edgeAuto = 0.0, edgeAverage = 0.0;
};

// Each test gets its own fixture object and so its own database. A test fills the tables through
// the insert helpers, starts a calculation through run(), and then reads the tables, the dialogs
// and the recorded lines. The helpers commit their own transactions, so nothing a test prepares is
// still pending when the calculation starts.
class DynamicRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log goes beside the temporary database. It is set before the sink below is
        // connected, so no line can be written before the directory is known.
        globals.LogsDir = db.dir() + QLatin1Char('/');
        // The lambda holds the fixture's address. The feedback member is declared after the log
        // and is therefore destroyed before it, so the sink never outlives what it writes to.
        feedback.logSink = [this](const QString& line) { log.WriteDebugLog(line); };
        // Each scenario of the fixture refers to this project by SC_PR_ID, so it has to exist
        // before scenario() is called.
        project = insert(QStringLiteral("INSERT INTO PROJECTS (PR_CODE) VALUES ('P') RETURNING PR_ID"), {});
    }

    // Runs one statement with its values bound by position and commits it. The answer is the first
    // returned column when the statement has a RETURNING clause, and 0 when it returns nothing, so
    // helpers without a key to report can ignore it.
    qint64 insert(const QString& sql, const QVariantList& values) {
        plat::db::Transaction t(&db.database());
        plat::db::Statement s(&t, sql);
        for (int i = 0; i < values.size(); ++i)
            s.setValue(i, values[i]);
        s.execute();
        // The key is read while the transaction is still open; after the commit the statement's
        // row may no longer be there to read.
        const qint64 id = s.fieldCount() > 0 ? s.asInt64(0) : 0;
        t.commit();
        return id;
    }

    // Reads one integer in a new read-committed transaction, so it sees what a run has committed
    // and not what it left pending. No row and a NULL both give -1. A MIN over no rows is such a
    // NULL, so use a test value that can't be confused with -1.
    qint64 scalar(const QString& sql) {
        plat::db::Transaction t(&db.database(),
                                {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t, sql);
        q.open();
        const qint64 v = q.eof() || q.isNull(0) ? -1 : q.asInt64(0);
        t.commit();
        return v;
    }

    // The three options decide which calculation DynamicRunKind::None leads to: with mine plan 0,
    // predPoints 0 means the grid, 1 or 2 the scattered points, and a nonzero onMeasured moves the
    // scattered points to their measured faces. A test that loops over cases may create several
    // scenarios with the same code; they are told apart by key.
    int scenario(int minePlan, int predPoints, int onMeasured) {
        return int(
            insert(QStringLiteral("INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE, SC_MINE_PLAN_OPT, "
                                  "SC_PRED_POINTS_OPT, SC_CALC_DYNAM_ON_MEAS) VALUES (?, 'SC-DYN', ?, ?, ?) "
                                  "RETURNING SC_ID"),
                   {project, minePlan, predPoints, onMeasured}));
    }

    // The 30 values are bound by position, so a change to the column list needs the same change in
    // the placeholders and in the value list. Two columns are literals instead: RP_SUBS_FACTOR_OPT
    // is 0, after the fourteenth placeholder, and RP_PARCEL_OPT is 1 at the end. The widths p.edge
    // and p.edgeAuto are each repeated for the four sides.
    void panel(int sc, const PanelSetup& p) {
        insert(
            QStringLiteral(
                "INSERT INTO RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_DYNAMIC_OPT, RP_DYNAMIC_RATE, "
                "RP_DYNAMIC_TIME_FACTOR, RP_DYNAMIC_ADV_DIRECTION, RP_DYNAMIC_FACE_START_LOC, "
                "RP_DYNAMIC_STEPS, "
                "RP_DYNAMIC_INCREMENT, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, "
                "RP_NORTH_BOUNDARY, "
                "RP_SUBS_FACTOR_OPT, RP_SUBS_FACTOR, RP_EXTR_THICKNESS, RP_TANB, RP_ELEVATION, RP_BS_STRAIN, "
                "RP_SLOPE_COEFF, RP_EDGE_EFFECT_OPT, RP_WEST_BOUNDARY_EDGE, RP_EAST_BOUNDARY_EDGE, "
                "RP_SOUTH_BOUNDARY_EDGE, RP_NORTH_BOUNDARY_EDGE, RP_WEST_BOUNDARY_EDGE_AUTO, "
                "RP_EAST_BOUNDARY_EDGE_AUTO, RP_SOUTH_BOUNDARY_EDGE_AUTO, RP_NORTH_BOUNDARY_EDGE_AUTO, "
                "RP_EDGE_EFFECT_AVERAGE, RP_PARCEL_OPT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
                "?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
            {sc,          p.code,       p.active,     p.dynamicOpt, p.rate,     p.timeFactor,
             p.direction, p.faceStart,  p.steps,      p.increment,  p.west,     p.east,
             p.south,     p.north,      p.subsFactor, p.thickness,  p.tanB,     p.elevation,
             p.B,         p.slopeCoeff, p.edgeOpt,    p.edge,       p.edge,     p.edge,
             p.edge,      p.edgeAuto,   p.edgeAuto,   p.edgeAuto,   p.edgeAuto, p.edgeAverage});
    }

    // Slope correction is switched on for the whole grid here, while the angles it works with
    // belong to the nodes. For scattered points the switch is on the point itself.
    int grid(int sc, int slopeCorrection = 0) {
        return int(insert(QStringLiteral("INSERT INTO GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT, "
                                         "GP_SLOPE_CORR_OPT) VALUES (?, 'G1', 1, ?) RETURNING GP_ID"),
                          {sc, slopeCorrection}));
    }

    // The elevation is a QVariant so that a test can pass an empty one and store NULL, which a
    // double could not express. Aspect and slope have an effect only when the grid was created
    // with slope correction.
    int node(int sc, int gp, double x, double y, const QVariant& z, double aspect = 0.0, double slope = 0.0) {
        return int(insert(
            QStringLiteral("INSERT INTO GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, GPD_Z, "
                           "GPD_SLOPE_ASPECT_ANGLE, GPD_SLOPE_ANGLE) VALUES (?, ?, ?, ?, ?, ?, ?) "
                           "RETURNING GPD_ID"),
            {sc, gp, x, y, z, aspect, slope}));
    }

    // `count` nodes at (x0 + i, 300, 0) in one transaction; answers the first key.
    int manyNodes(int sc, int gp, int count, double x0) {
        // One prepared statement is executed again for each node and committed once, which keeps
        // hundreds of nodes cheap. The fixed y of 300 lies midway between the south and north
        // edges, and z = 0 gives r = 100.
        plat::db::Transaction t(&db.database());
        plat::db::Statement s(
            &t, QStringLiteral("INSERT INTO GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, "
                               "GPD_Z) VALUES (?, ?, ?, 300, 0) RETURNING GPD_ID"));
        // Stays 0 when count is 0, so the answer is a key only for a positive count.
        int first = 0;
        for (int i = 0; i < count; ++i) {
            s.setInt64(0, sc);
            s.setInt64(1, gp);
            s.setDouble(2, x0 + i);
            s.execute();
            // The returned key has to be taken right after the first execution, because the next
            // one replaces the statement's output row.
            if (i == 0)
                first = int(s.asInt64(0));
        }
        t.commit();
        return first;
    }

    // Aspect 45 and slope 20 are stored for every point, so turning on slopeCorrection alone is
    // enough to change its results. A rotation of 0 leaves the rotated result columns NULL, and
    // dynamicOpt 0 takes the point out of the run at measured faces.
    int point(int sc, const QString& code, int order, double x, double y, double z, double rotation = 0.0,
              int slopeCorrection = 0, int dynamicOpt = 1) {
        return int(insert(
            QStringLiteral("INSERT INTO SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, "
                           "SP_Y, SP_Z, SP_ROT_ANGLE, SP_SLOPE_CORR_OPT, SP_SLOPE_ASPECT_ANGLE, "
                           "SP_SLOPE_ANGLE, SP_DYNAMIC_OPT) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, 45, 20, "
                           "?) RETURNING SP_ID"),
            {sc, code, order, x, y, z, rotation, slopeCorrection, dynamicOpt}));
    }

    // An inactive measurement is stored like the others but gives no face position, so tests can
    // check that the run filters on the flag.
    void measurement(int sc, int sp, double dist, int active = 1) {
        insert(QStringLiteral("INSERT INTO SCAT_POINTS_DYNAMIC (SPD_SC_ID, SPD_SP_ID, SPD_ACTIVE_OPT, "
                              "SPD_DIST_TO_FACE) VALUES (?, ?, ?, ?)"),
               {sc, sp, active, dist});
    }

    // An earlier result row that a completed run replaces and an aborted one keeps.
    void oldGridRow(int sc, int gp, int gpd) {
        // The distance -999 is a marker that none of the fixture's face positions gives. Counting
        // rows with it tells whether an earlier row survived, even when the number of rows alone
        // would not.
        insert(QStringLiteral("INSERT INTO GRID_POINT_DYN_RESULTS (GPDR_GP_ID, GPDR_GPD_ID, GPDR_SC_ID, "
                              "GPDR_DIST_TO_FACE, GPDR_SU) VALUES (?, ?, ?, -999, 1)"),
               {gp, gpd, sc});
    }
    void oldScatRow(int sc, int sp) {
        // Same marker as for the grid. Scattered results hang directly on the point, so there is
        // no second owner key here.
        insert(
            QStringLiteral("INSERT INTO SCAT_POINTS_DYN_RESULTS (SPDR_SP_ID, SPDR_SC_ID, SPDR_DIST_TO_FACE, "
                           "SPDR_SU) VALUES (?, ?, -999, 1)"),
            {sp, sc});
    }

    // A key of 0 means no filter: the count then covers the whole table, including rows of other
    // scenarios in the same test. Tests that loop over cases must empty the table between them if
    // they rely on this form.
    qint64 gridRows(int gpd = 0) {
        return scalar(
            gpd ? QStringLiteral("SELECT COUNT(*) FROM GRID_POINT_DYN_RESULTS WHERE GPDR_GPD_ID = %1")
                      .arg(gpd)
                : QStringLiteral("SELECT COUNT(*) FROM GRID_POINT_DYN_RESULTS"));
    }
    // As with gridRows(), 0 counts the whole table, so an expected total also proves that no row
    // was stored under a point the test did not think of.
    qint64 scatRows(int sp = 0) {
        return scalar(
            sp ? QStringLiteral("SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_SP_ID = %1").arg(sp)
               : QStringLiteral("SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS"));
    }

    // The row's columns, read in a fresh transaction.
    std::vector<QVariant> row(const QString& sql, int columns) {
        // Only the first row is returned. If nothing matches, the vector is empty, so callers
        // assert its size before they index into it; otherwise a wrong distance in the query would
        // read past the end instead of failing the test.
        plat::db::Transaction t(&db.database(),
                                {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t, sql);
        q.open();
        std::vector<QVariant> v;
        if (!q.eof())
            for (int i = 0; i < columns; ++i)
                v.push_back(q.value(i));
        t.commit();
        return v;
    }

    // The result rows of scenario `sc` as a reader ordering by owner and key sees them: each
    // row's key, then its other columns (numbers with every digit that tells doubles apart).
    struct ResultRows {
        // The two vectors run in parallel: values[i] belongs to the row with keys[i]. They are
        // kept apart because a repeated run may give new keys while the values must still be
        // equal.
        std::vector<qint64> keys;
        std::vector<QStringList> values;
    };
    // Ordering by owner and then by key puts the rows of one point next to each other. With n
    // positions per point, row r of the o-th owner is at index o * n + r, which the comparison of
    // repeated runs depends on.
    ResultRows results(DynamicRunKind kind, int sc) {
        const bool grid = kind == DynamicRunKind::Grid;
        const QString key = grid ? QStringLiteral("GPDR_ID") : QStringLiteral("SPDR_ID");
        plat::db::Transaction t(&db.database(),
                                {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(
            &t, grid ? QStringLiteral("SELECT * FROM GRID_POINT_DYN_RESULTS WHERE GPDR_SC_ID = %1 "
                                      "ORDER BY GPDR_GPD_ID, GPDR_ID")
                           .arg(sc)
                     : QStringLiteral("SELECT * FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_SC_ID = %1 "
                                      "ORDER BY SPDR_SP_ID, SPDR_ID")
                           .arg(sc));
        ResultRows r;
        for (q.open(); !q.eof(); q.next()) {
            // The key column is looked up by name because SELECT * fixes no position for it.
            // Leaving it out of the values lets two runs compare equal though their keys differ.
            const int k = q.fieldIndex(key);
            r.keys.push_back(q.asInt64(k));
            QStringList v;
            // Seventeen significant digits are enough to tell any two different doubles apart, so
            // equal texts mean equal stored numbers. NULL gets its own text, so a column that
            // changes between NULL and 0 still shows as a difference.
            for (int i = 0; i < q.fieldCount(); ++i)
                if (i != k)
                    v << (q.isNull(i) ? QStringLiteral("NULL") : QString::number(q.asDouble(i), 'g', 17));
            r.values.push_back(std::move(v));
        }
        t.commit();
        return r;
    }

    // For statements without parameters. Values are put into the text by the caller, and the
    // change is committed before the function returns.
    void exec(const QString& sql) {
        plat::db::Transaction t(&db.database());
        t.executeImmediate(sql);
        t.commit();
    }

    // A run as the calculation form starts it: its question asked through its feedback of the
    // fixture's dialogs (unless `askTheDialogs` is off: a run without a window), its message logged
    // and shown through the fixture's dialogs and log; whether it completed.
    bool run(DynamicRunKind kind, int sc, int gp = 0) {
        DynamicRunInput input;
        input.SC_ID = sc;
        input.GP_ID = gp;
        input.options = options;
        // The answer function is reset on each call, so one left by an earlier run in the same
        // test can't reply for a run that should have no window.
        feedback.answer = {};
        if (askTheDialogs)
            feedback.answer = [this](const QString& question) { return dialogs.askYesNo(question); };
        DynamicRunResult result;
        // None goes through the general entry, which reads the scenario's options and picks the
        // calculation itself. The other kinds start one calculation directly and skip that choice.
        // Exceptions are not caught here, so a test that expects one calls the calculation without
        // this helper.
        switch (kind) {
        case DynamicRunKind::Grid:
            result = CalcDynamicGrid(db.database(), input, &feedback);
            break;
        case DynamicRunKind::Scattered:
            result = CalcDynamicScattered(db.database(), input, &feedback);
            break;
        case DynamicRunKind::AtMeasuredFaces:
            result = CalcDynamicAtMeasuredFaces(db.database(), input, &feedback);
            break;
        case DynamicRunKind::None:
            result = runDynamicCalculation(db.database(), input, &feedback);
            break;
        }
        // The calculations hand their text back instead of showing it. A completed run can have a
        // message too, such as the one about points outside the advance range, so this does not
        // depend on completed.
        if (!result.message.isEmpty())
            log.LogAndShowMessage(result.message);
        return result.completed;
    }

    // The model's values at a point of the fixture panel (face at step `step`).
    DynamicValues model(const PanelSetup& setup, double x, double y, double z, int step,
                        DynamicPointParams& p) {
        // Builds the expected values straight from the model, without the database. The panel's
        // edge widths are left at their defaults, not copied from the setup, so a test with edge
        // widths must pass a setup whose edges and face it has already moved inward.
        DynamicPanel panel;
        panel.rate = setup.rate;
        panel.timeFactor = setup.timeFactor;
        panel.direction = setup.direction;
        panel.faceStart = setup.faceStart;
        panel.steps = setup.steps;
        panel.increment = setup.increment;
        panel.west = setup.west;
        panel.east = setup.east;
        panel.south = setup.south;
        panel.north = setup.north;
        panel.subsFactor = setup.subsFactor;
        panel.thickness = setup.thickness;
        panel.tanB = setup.tanB;
        panel.seamElevation = setup.elevation;
        panel.strainCoeff = setup.B;
        // This is EXPECT and not ASSERT because ASSERT can only be used in a function that returns
        // void. A failed check is recorded and the calculation goes on.
        EXPECT_EQ(dynamicPointParams(panel, z, false, p), DynamicPointCheck::Ok);
        // The order is face position first, then edge widths, then the advance by whole steps. For
        // step 3 of the default panel the east edge becomes 200 and then 200 + 3 x 100 = 500.
        const PanelEdges face = advancedEdges(effectiveEdges(panel, faceEdges(panel, panel.faceStart)),
                                              panel.direction, step * panel.increment);
        return dynamicDeformation(face, panel.direction, x, y, p, panel.strainCoeff);
    }

    // The runs store their values with four significant digits. Rounding the model's value the
    // same way lets the tests compare for equality instead of choosing a tolerance that might hide
    // a real difference.
    static double f4(double v) { return plat::format::roundToSignificant(v, 4); }

    // The order of the members matters: the log is built from references to globals and dialogs,
    // so both must be declared before it. Destruction runs the other way round, so the log goes
    // before the objects it refers to.
    test::TestDatabase db{QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB")};
    test::ScriptedDialogs dialogs;
    KelbGlobals globals;
    DebugLog log{globals, dialogs};
    DynamicRunOptions options;
    LineRecorder feedback;
    // When off, run() leaves the feedback without an answer function, which is how a test imitates
    // a run that has no window to ask in.
    bool askTheDialogs = true;
    qint64 project = 0;
};

} // namespace

TEST_F(DynamicRunTest, GridRunWritesOneRowPerNodeAndFacePositionWithTheModelsValues) {
    // The nodes form a lattice with x = 150, 250, 350, 450 and y = 100, 300, 500, filled along x
    // first. So nodes[6] is (350, 300) and nodes[3] is (450, 100), the two that are looked up
    // later.
    const PanelSetup setup;
    const int sc = scenario(0, 0, 0);
    panel(sc, setup);
    const int gp = grid(sc);
    std::vector<int> nodes;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            nodes.push_back(node(sc, gp, 150.0 + 100.0 * i, 100.0 + 200.0 * j, 0.0));
    // A node with NULL elevation has no r and can't be calculated. It gets an earlier row below to
    // show that the run removes that row too, even though it writes nothing in its place.
    const int noElevation = node(sc, gp, 500.0, 500.0, QVariant());
    oldGridRow(sc, gp, nodes[0]);
    oldGridRow(sc, gp, noElevation);

    ASSERT_TRUE(run(DynamicRunKind::None, sc, gp)) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('\n').toStdString();
    // Twelve nodes with an elevation times five face positions. The count covers the whole table,
    // so it also rules out rows for the thirteenth node and leftovers from before.
    EXPECT_EQ(gridRows(), 12 * 5) << "committed: another transaction sees the rows";
    for (int gpd : nodes)
        EXPECT_EQ(gridRows(gpd), 5);
    EXPECT_EQ(gridRows(noElevation), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM GRID_POINT_DYN_RESULTS WHERE GPDR_DIST_TO_FACE = -999")),
        0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SCENARIOS WHERE SC_DATE_CALC_DYN_LAST IS NOT NULL")), 1);
    EXPECT_TRUE(feedback.lines.contains(
        QStringLiteral("Grid point %1 has no elevation and was not calculated").arg(noElevation)));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Calculations completed")));
    EXPECT_EQ(feedback.lines.value(0), QStringLiteral("Scenario Code: SC-DYN"));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Point X: 350.00Point Y: 300.00Point Z:   0.00")));

    // Node (350, 300) at step 3: face at 500, so the distance is 150.
    DynamicPointParams p;
    const DynamicValues v = model(setup, 350.0, 300.0, 0.0, 3, p);
    // The offset printed in the log is the model's p.d for the same elevation, so the line is
    // built from the computed value and not from a number typed into the test.
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Dynamic edge offset: ") +
                                        plat::format::format(u"%8.4f", {p.d})));
    // The distance can be compared with = in SQL because 500 - 350 is exact in binary. The
    // distance picks the face position, since the table row is not looked up by step number.
    const std::vector<QVariant> r = row(
        QStringLiteral(
            "SELECT GPDR_GP_ID, GPDR_SC_ID, GPDR_DIST_TO_FACE, GPDR_SU_FINAL, GPDR_SU, GPDR_TX_FINAL, "
            "GPDR_TX, GPDR_TY, GPDR_VX, GPDR_VX_SLOPE, GPDR_VX_SLOPE_FINAL, GPDR_EX, GPDR_EY, "
            "GPDR_GXY_FINAL FROM GRID_POINT_DYN_RESULTS WHERE GPDR_GPD_ID = %1 AND GPDR_DIST_TO_FACE = 150")
            .arg(nodes[6]),
        14);
    ASSERT_EQ(r.size(), 14u);
    EXPECT_EQ(r[0].toInt(), gp);
    EXPECT_EQ(r[1].toInt(), sc);
    EXPECT_DOUBLE_EQ(r[2].toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(r[3].toDouble(), f4(v.final.SU));
    EXPECT_DOUBLE_EQ(r[4].toDouble(), f4(v.SU));
    // Tilts are stored times 100 and strains times 1000, while subsidence and displacement are
    // stored as the model gives them. The factor is applied before the rounding to four digits, so
    // the expected value does the same.
    EXPECT_DOUBLE_EQ(r[5].toDouble(), f4(100 * v.final.TX));
    EXPECT_DOUBLE_EQ(r[6].toDouble(), f4(100 * v.TX));
    EXPECT_DOUBLE_EQ(r[7].toDouble(), f4(100 * v.TY));
    EXPECT_DOUBLE_EQ(r[8].toDouble(), f4(v.VX));
    EXPECT_DOUBLE_EQ(r[9].toDouble(), f4(v.VX)); // no slope correction
    EXPECT_DOUBLE_EQ(r[10].toDouble(), f4(v.final.VX));
    EXPECT_DOUBLE_EQ(r[11].toDouble(), f4(1000 * v.EX));
    EXPECT_DOUBLE_EQ(r[12].toDouble(), f4(1000 * v.EY));
    // The GXY column carries the factor 1000 as the strains do.
    EXPECT_DOUBLE_EQ(r[13].toDouble(), f4(1000 * v.final.GXY));
    // Behind the face the ground has moved down, less than it finally will.
    EXPECT_LT(r[4].toDouble(), 0.0);
    // Both values are negative, so the greater one is nearer to zero: at this face position the
    // dynamic subsidence has not reached the final one.
    EXPECT_GT(r[4].toDouble(), r[3].toDouble());
    // The distance column: face at 200 + 100 i minus X.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT MIN(GPDR_DIST_TO_FACE) FROM GRID_POINT_DYN_RESULTS WHERE GPDR_GPD_ID = %1")
                         .arg(nodes[3])),
              200 - 450);
}

// Aspect and slope come from the node, the switch from the grid and the coefficient from the
// panel. The row at distance -100 is step 1: the face at 300 is still short of the point at 400.
TEST_F(DynamicRunTest, GridSlopeCorrectionUsesTheFinalSubsidenceForTheFinalPair) {
    const PanelSetup setup;
    const int sc = scenario(0, 0, 0);
    panel(sc, setup);
    const int gp = grid(sc, 1);
    const int gpd = node(sc, gp, 400.0, 300.0, 0.0, 30.0, 10.0);
    ASSERT_TRUE(run(DynamicRunKind::Grid, sc, gp));
    DynamicPointParams p;
    const DynamicValues v = model(setup, 400.0, 300.0, 0.0, 1, p);
    // The correction takes both subsidences from the same v. The final pair must be corrected with
    // the final subsidence; using the dynamic one would still give plausible numbers, and only
    // this comparison would show it.
    const DynamicSlopeCorrection s = dynamicSlopeCorrection(v, true, setup.slopeCoeff, 30.0, 10.0);
    const std::vector<QVariant> r = row(
        QStringLiteral("SELECT GPDR_VX_SLOPE, GPDR_VX_SLOPE_FINAL, GPDR_VY_SLOPE, GPDR_VY_SLOPE_FINAL FROM "
                       "GRID_POINT_DYN_RESULTS WHERE GPDR_GPD_ID = %1 AND GPDR_DIST_TO_FACE = -100")
            .arg(gpd),
        4);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(r[0].toDouble(), f4(s.VX));
    EXPECT_DOUBLE_EQ(r[1].toDouble(), f4(s.finalVX));
    EXPECT_DOUBLE_EQ(r[2].toDouble(), f4(s.VY));
    EXPECT_DOUBLE_EQ(r[3].toDouble(), f4(s.finalVY));
    // Guards the test itself: if the correction were zero at this node, the four checks above
    // would pass for a run that applied none.
    EXPECT_NE(r[1].toDouble(), f4(v.final.VX));
}

TEST_F(DynamicRunTest, ScatteredRunWritesRotatedColumnsOnlyForRotatedPoints) {
    PanelSetup setup;
    // Option 3 should use the average width of 10 and ignore the separate widths. Those are set to
    // 400 so that reading the wrong columns would give clearly different values.
    setup.edgeOpt = 3;
    setup.edgeAverage = 10.0;
    setup.edge = 400.0; // not used by the scattered runs with option 3
    const int sc = scenario(0, 1, 0);
    panel(sc, setup);
    const int plain = point(sc, QStringLiteral("A"), 1, 350.0, 300.0, 0.0);
    const int turned = point(sc, QStringLiteral("B"), 2, 450.0, 100.0, 0.0, 90.0, 1);
    oldScatRow(sc, plain);

    ASSERT_TRUE(run(DynamicRunKind::None, sc)) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(scatRows(plain), 5);
    EXPECT_EQ(scatRows(turned), 5);
    // The columns of an unrotated point stay NULL instead of repeating the unrotated values, so a
    // reader can tell that no rotation was applied.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_VX_ROT IS NOT NULL AND "
                         "SPDR_SP_ID = %1")
                         .arg(plain)),
              0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_VY_FINAL_SLOPE_ROT IS "
                              "NOT NULL AND SPDR_SP_ID = %1")
                   .arg(turned)),
        5);
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Point X: 450.00")));

    // Rotation by the negative angle: (a, b) -> (b, -a) for 90 degrees.
    const std::vector<QVariant> r =
        row(QStringLiteral(
                "SELECT SPDR_VX, SPDR_VY, SPDR_VX_ROT, SPDR_VY_ROT, SPDR_TX_SLOPE, SPDR_VX_SLOPE, "
                "SPDR_TX_SLOPE_ROT, SPDR_TY_SLOPE, SPDR_SU, SPDR_SU_FINAL FROM SCAT_POINTS_DYN_RESULTS "
                "WHERE SPDR_SP_ID = %1 AND SPDR_DIST_TO_FACE = 150")
                .arg(turned),
            10);
    ASSERT_EQ(r.size(), 10u);
    // The relative tolerance of 1e-3 is needed because both sides were rounded to four digits when
    // stored, and each may be off by up to 5e-4 of its value.
    EXPECT_NEAR(r[2].toDouble(), r[1].toDouble(), 1e-3 * std::fabs(r[1].toDouble()));
    EXPECT_NEAR(r[3].toDouble(), -r[0].toDouble(), 1e-3 * std::fabs(r[0].toDouble()));
    EXPECT_NEAR(r[6].toDouble(), r[7].toDouble(), 1e-3 * std::fabs(r[7].toDouble()));
    // Slope-corrected tilts are the slope-corrected displacements over -Br (Br = 0.3 x 100), x 100.
    EXPECT_NEAR(r[4].toDouble(), r[5].toDouble() / -30.0 * 100.0, 1e-3 * std::fabs(r[4].toDouble()));

    // Edge widths by option 3: the panel's edges move inward by 10.
    DynamicPointParams p;
    // The nominal face at step 4 is 600, and the stored distance of 150 is counted from there. The
    // model's edge is the face after the width is taken off: 200 - 10 + 400 = 590. Distance and
    // effective edge therefore differ by the edge width.
    PanelSetup effective = setup;
    effective.west += 10;
    effective.east -= 10;
    effective.south += 10;
    effective.north -= 10;
    effective.faceStart -= 10; // the face edge moves inward too
    const DynamicValues v = model(effective, 450.0, 100.0, 0.0, 4, p);
    EXPECT_DOUBLE_EQ(r[8].toDouble(), f4(v.SU));
    EXPECT_DOUBLE_EQ(r[9].toDouble(), f4(v.final.SU));
}

TEST_F(DynamicRunTest, MeasuredRunPutsTheFaceAtEachMeasuredDistance) {
    // Three kinds of points are compared. A has two active measurements and an inactive one, S is
    // not marked as dynamic, and E is dynamic but has no measurements. Each must leave a different
    // trace in the result table.
    const PanelSetup setup;
    const int sc = scenario(0, 2, 1);
    panel(sc, setup);
    const int a = point(sc, QStringLiteral("A"), 1, 400.0, 300.0, 0.0);
    const int skipped = point(sc, QStringLiteral("S"), 2, 500.0, 300.0, 0.0, 0.0, 0, 0);
    const int empty = point(sc, QStringLiteral("E"), 3, 600.0, 300.0, 0.0);
    measurement(sc, a, 120.0);
    measurement(sc, a, -50.0);
    measurement(sc, a, 75.0, 0);
    oldScatRow(sc, skipped);
    oldScatRow(sc, empty);
    // The answer is queued before the run because the dialog is asked while the run is working and
    // the test has no chance to reply then.
    dialogs.queueYes();

    ASSERT_TRUE(run(DynamicRunKind::None, sc));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(
        dialogs.shown()[0].text,
        QStringLiteral("Point E does not include any dynamic measurements and, therefore, does not have any "
                       "face locations. \r\nContinue with more points (if any)?"));
    // One row for each active measurement. The inactive one at 75 gives none, and the panel's own
    // four steps play no part here.
    EXPECT_EQ(scatRows(a), 2);
    EXPECT_EQ(scatRows(skipped), 1); // not a dynamic point: its rows stay
    // After a Yes, the point without measurements loses its earlier row although nothing replaces
    // it, since no current face position stands behind that row.
    EXPECT_EQ(scatRows(empty), 0);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT MIN(SPDR_DIST_TO_FACE) FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_SP_ID = %1")
                         .arg(a)),
              -50);
    // Face at X + dist = 520 (direction east), no advance.
    PanelSetup atFace = setup;
    // For an eastward advance the face lies at X plus the measured distance: 400 + 120 = 520. It
    // is used as the start position with step 0, so the model adds no advance to it.
    atFace.faceStart = 520.0;
    DynamicPointParams p;
    const DynamicValues v = model(atFace, 400.0, 300.0, 0.0, 0, p);
    const std::vector<QVariant> r =
        row(QStringLiteral("SELECT SPDR_SU, SPDR_TX FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_SP_ID = %1 AND "
                           "SPDR_DIST_TO_FACE = 120")
                .arg(a),
            2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(r[0].toDouble(), f4(v.SU));
    EXPECT_DOUBLE_EQ(r[1].toDouble(), f4(100 * v.TX));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Dynamic Measurements (0,1): 0")));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Point ID: A")));
}

// The stored distance is the measured one to the last bit, so that the result row and its
// measurement pair up by equal distance (as the dynamic chart joins them), also for a distance
// that needs more than fifteen digits.
TEST_F(DynamicRunTest, MeasuredRunStoresTheMeasuredDistanceExactly) {
    const int sc = scenario(0, 1, 1);
    // The distances are the exception to rounding. 0.1 + 0.2 is 0.30000000000000004 as a double,
    // so storing it with fifteen digits would turn it into 0.3 and the join below would lose the
    // pair.
    panel(sc, PanelSetup{});
    const int a = point(sc, QStringLiteral("A"), 1, 400.0, 300.0, 0.0);
    const double distances[] = {100.0 / 3.0, 0.1 + 0.2, -250.0 / 7.0, 120.0};
    for (double d : distances)
        measurement(sc, a, d);

    ASSERT_TRUE(run(DynamicRunKind::None, sc));
    EXPECT_EQ(scatRows(a), 4);
    // The four distances all differ, so each result row can match just one measurement. A count of
    // 4 therefore means that none was changed on its way into the table.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS R JOIN SCAT_POINTS_DYNAMIC M "
                              "ON M.SPD_SP_ID = R.SPDR_SP_ID AND M.SPD_DIST_TO_FACE = R.SPDR_DIST_TO_FACE "
                              "WHERE R.SPDR_SP_ID = %1")
                   .arg(a)),
        4);
}

// Many points without measurements: one question, not one box per point; after a Yes the others
// are only listed in the progress log.
TEST_F(DynamicRunTest, MeasuredRunAsksOnceAboutPointsWithoutMeasurements) {
    const int sc = scenario(0, 2, 1);
    panel(sc, PanelSetup{});
    const int a = point(sc, QStringLiteral("A"), 1, 400.0, 300.0, 0.0);
    measurement(sc, a, 120.0);
    for (int i = 0; i < 3; ++i)
        point(sc, QStringLiteral("E%1").arg(i), 2 + i, 500.0 + 10 * i, 300.0, 0.0);
    // Exactly one answer is queued for three points without measurements. The later checks then
    // show that it was used and that no second question was asked.
    dialogs.queueYes();

    ASSERT_TRUE(run(DynamicRunKind::None, sc));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(
        QStringLiteral("Point E0 does not include any dynamic measurements")));
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
    // The loop begins at 1 because E0 is named in the question. The log text for the others is the
    // first sentence of that question, without the request to continue.
    for (int i = 1; i < 3; ++i)
        EXPECT_TRUE(
            feedback.lines.contains(QStringLiteral("Point E%1 does not include any dynamic measurements and, "
                                                   "therefore, does not have any face locations.")
                                        .arg(i)))
            << i;
    EXPECT_EQ(scatRows(a), 1);
}

TEST_F(DynamicRunTest, NoToTheQuestionLeavesEverythingAsItWas) {
    const int sc = scenario(0, 1, 1);
    panel(sc, PanelSetup{});
    // A comes first in the order and has a measurement, so it could have been calculated. Its
    // earlier row must still be there after the No, which means the refusal undoes the whole run
    // and not only the point it asked about.
    const int a = point(sc, QStringLiteral("A"), 1, 400.0, 300.0, 0.0);
    const int empty = point(sc, QStringLiteral("E"), 2, 600.0, 300.0, 0.0);
    measurement(sc, a, 120.0);
    oldScatRow(sc, a);
    oldScatRow(sc, empty);
    dialogs.queueNo();
    EXPECT_FALSE(run(DynamicRunKind::None, sc));
    EXPECT_EQ(scatRows(a), 1);
    EXPECT_EQ(scatRows(empty), 1);
    // Checking for the marker distance and not just for the number of rows rules out that an old
    // row was replaced by a new one.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_DIST_TO_FACE = -999")),
        2);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SCENARIOS WHERE SC_DATE_CALC_DYN_LAST IS NOT NULL")), 0);
}

// The question goes to the run's feedback; a run without a window to ask in stops there as after
// a No, keeping the earlier rows.
TEST_F(DynamicRunTest, TheMeasuredRunAsksItsFeedbackAndARunWithoutAWindowStopsAtTheQuestion) {
    const int sc = scenario(0, 1, 1);
    panel(sc, PanelSetup{});
    const int a = point(sc, QStringLiteral("A"), 1, 400.0, 300.0, 0.0);
    point(sc, QStringLiteral("E"), 2, 600.0, 300.0, 0.0);
    measurement(sc, a, 120.0);
    oldScatRow(sc, a);
    const QString question =
        QStringLiteral("Point E does not include any dynamic measurements and, therefore, does not have any "
                       "face locations. \r\nContinue with more points (if any)?");
    // Counts by the marker, so the same function can show first that the old row was kept and
    // later that it was replaced.
    const auto earlierRows = [&] {
        return scalar(
            QStringLiteral("SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_DIST_TO_FACE = -999"));
    };
    askTheDialogs = false;
    // The question is still recorded by the feedback although nobody can reply. This shows that
    // the run really reached the question and did not stop earlier for another reason.
    EXPECT_FALSE(run(DynamicRunKind::None, sc));
    EXPECT_EQ(feedback.questions, QStringList{question});
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(earlierRows(), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SCENARIOS WHERE SC_DATE_CALC_DYN_LAST IS NOT NULL")), 0);

    // The recorded questions would otherwise add up over both runs. With the list emptied, exactly
    // one question must come from the second run.
    feedback.questions.clear();
    askTheDialogs = true;
    dialogs.queueYes();
    EXPECT_TRUE(run(DynamicRunKind::None, sc));
    EXPECT_EQ(feedback.questions, QStringList{question});
    // The same text has to arrive at the dialogs, which proves that the feedback passes the
    // question on and that the run does not open a box by itself.
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    EXPECT_EQ(earlierRows(), 0);
    EXPECT_EQ(scatRows(a), 1);
}

TEST_F(DynamicRunTest, EveryRefusalShowsItsTextAndKeepsTheEarlierRows) {
    struct Case {
        // predPoints and onMeasured decide which calculation is refused. change adjusts the
        // default panel, secondPanel adds a copy of it, and z is the elevation of the second point
        // only.
        const char* name;
        int predPoints, onMeasured, minePlan;
        std::function<void(PanelSetup&)> change;
        QString message;
        bool secondPanel = false;
        double z = 0.0;
    };
    // The three refusals that concern the scenario as a whole come without this ending.
    const QString suffix = QStringLiteral("\r\nProcedure Aborted.");
    // The texts are compared as a whole, including the colon after Panel and the full stop at the
    // end, in which the calculations differ. The numbers are chosen to break one rule each: z =
    // -200 gives r = 0, z = -300 lies below the seam, and a time factor of 0.5 gives |u| = 0.5 x
    // 100 / 5 = 10, over the limit of 8.
    const std::vector<Case> cases = {
        {"mine plan",
         0,
         0,
         1,
         {},
         QStringLiteral("Dynamic calculations are only performed on rectangular mine plans")},
        {"grid at measured",
         0,
         1,
         0,
         {},
         QStringLiteral("Dynamic Calculations for Grids at measured points not available")},
        {"two panels",
         1,
         0,
         0,
         {},
         QStringLiteral("The mine plan used for dynamic analysis should ONLY include one panel"),
         true},
        {"grid not enabled", 0, 0, 0, [](PanelSetup& p) { p.dynamicOpt = 0; },
         QStringLiteral("Panel PNL1: Panel not enabled for dynamic analysis.") + suffix},
        {"scattered not enabled", 1, 0, 0, [](PanelSetup& p) { p.dynamicOpt = 0; },
         QStringLiteral("Panel: PNL1: Panel not enabled for dynamic analysis") + suffix},
        {"measured not enabled", 2, 1, 0, [](PanelSetup& p) { p.dynamicOpt = 0; },
         QStringLiteral("Panel: PNL1: Panel not enabled for dynamic analysis.") + suffix},
        {"no active panel", 1, 0, 0, [](PanelSetup& p) { p.active = 0; },
         QStringLiteral("Panel: : Panel not enabled for dynamic analysis") + suffix},
        {"rate", 0, 0, 0, [](PanelSetup& p) { p.rate = 0.0; },
         QStringLiteral("Panel PNL1: The rate of panel advance (mining rate) should be > 0.") + suffix},
        // A negative time factor would let the lag grow without bound behind the face.
        {"negative time factor", 0, 0, 0, [](PanelSetup& p) { p.timeFactor = -0.05; },
         QStringLiteral("Panel PNL1: The time factor should not be negative.") + suffix},
        {"negative time factor measured", 2, 1, 0, [](PanelSetup& p) { p.timeFactor = -0.05; },
         QStringLiteral("Panel: PNL1: The time factor should not be negative.") + suffix},
        {"direction", 1, 0, 0, [](PanelSetup& p) { p.direction = 4; },
         QStringLiteral(
             "Panel: PNL1: The advance direction should be 0 (west), 1 (east), 2 (south) or 3 (north).") +
             suffix},
        {"tanb", 1, 0, 0, [](PanelSetup& p) { p.tanB = 0.0; },
         QStringLiteral("Panel: PNL1: Tanb should be > 0.") + suffix},
        {"strain", 0, 0, 0, [](PanelSetup& p) { p.B = 0.0; },
         QStringLiteral("Panel PNL1: Strain Coefficient should be > 0.") + suffix},
        {"at seam",
         1,
         1,
         0,
         {},
         QStringLiteral("Panel: PNL1: Surface elevation = seam elevation.") + suffix,
         false,
         -200.0},
        {"below seam",
         0,
         0,
         0,
         {},
         QStringLiteral("Panel PNL1: It seems that surface points are below the extracted horizon.") + suffix,
         false,
         -300.0},
        {"u grid", 0, 0, 0, [](PanelSetup& p) { p.timeFactor = 0.5; },
         QStringLiteral(
             "Panel PNL1: Invalid combination of time factor and face advance rate (high time factor and "
             "low face advance rate).") +
             suffix},
        {"u scattered", 1, 0, 0, [](PanelSetup& p) { p.timeFactor = 0.5; },
         QStringLiteral(
             "Panel: PNL1: Invalid combination of time factor and face advance (high time factor and low "
             "face advance rate).") +
             suffix},
        {"west east", 1, 0, 0,
         [](PanelSetup& p) {
             // The width moves both edges inward: west becomes 0 + 600 = 600 and the face edge 200
             // - 600 = -400, so the panel is inverted from west to east.
             p.edgeOpt = 3;
             p.edgeAverage = 600.0;
         },
         QStringLiteral("Panel: PNL1: West boundary > East boundary.") + suffix},
        {"south north scattered", 1, 0, 0,
         [](PanelSetup& p) {
             // The face start has to go up to 900 here so that only the second rule is broken.
             // West is 350 and the face edge 900 - 350 = 550, which is in order, but south is 350
             // and north 600 - 350 = 250. With the default face start the west-east message would
             // come first.
             p.edgeOpt = 1;
             p.edgeAuto = 350.0;
             p.faceStart = 900.0;
         },
         QStringLiteral("Panel: PNL1: South boundary > North boundary") + suffix},
        {"south north grid", 0, 0, 0, [](PanelSetup& p) { p.south = 700.0; },
         QStringLiteral("Panel PNL1: South boundary > North boundary.") + suffix},
        {"measured west east", 1, 1, 0, [](PanelSetup& p) { p.direction = kAdvanceWest; },
         QStringLiteral("Panel: PNL1: West boundary > East boundary.") + suffix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dialogs and lines are cleared for each case because the checks below expect the complete
        // list of texts from that case alone.
        dialogs.clear();
        feedback.lines.clear();
        PanelSetup setup;
        // A case without a change holds an empty std::function. Calling it would throw, so it has
        // to be tested first.
        if (c.change)
            c.change(setup);
        const int sc = scenario(c.minePlan, c.predPoints, c.onMeasured);
        panel(sc, setup);
        if (c.secondPanel)
            panel(sc, setup);
        int id = 0;
        if (c.predPoints == 0) {
            const int gp = grid(sc);
            // The first point is sound and only the second carries the elevation of the case. A
            // refusal that depends on elevation thus comes after a point that could already have
            // been calculated.
            node(sc, gp, 300.0, 300.0, 0.0);
            id = node(sc, gp, 400.0, 300.0, c.z);
            oldGridRow(sc, gp, id);
            EXPECT_FALSE(run(DynamicRunKind::None, sc, gp));
            EXPECT_EQ(gridRows(), 1);
        } else {
            const int a = point(sc, QStringLiteral("A"), 1, 300.0, 300.0, 0.0);
            id = point(sc, QStringLiteral("B"), 2, 400.0, 300.0, c.z);
            // The measurements are added for every scattered case. The interval run does not use
            // them, so they don't affect the cases without onMeasured.
            measurement(sc, a, 50.0);
            // A face 700 behind the point puts the west face past the east edge.
            measurement(sc, id, -700.0);
            oldScatRow(sc, id);
            EXPECT_FALSE(run(DynamicRunKind::None, sc));
            EXPECT_EQ(scatRows(), 1);
        }
        // The list must hold exactly this one text: a refusal shows a single box and no others
        // before or after it.
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        // The count runs over all scenarios created so far in the loop, so a stamp set by an
        // earlier case would be found here as well.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM SCENARIOS WHERE SC_DATE_CALC_DYN_LAST IS NOT NULL")),
            0);
        // Start the next case from clean result tables.
        db.exec(QStringLiteral("DELETE FROM GRID_POINT_DYN_RESULTS"));
        db.exec(QStringLiteral("DELETE FROM SCAT_POINTS_DYN_RESULTS"));
    }
}

TEST_F(DynamicRunTest, TheBoundaryMessagesGoToTheProgressLogAndTheInvalidUOnlyInTheGridRun) {
    PanelSetup setup;
    // With widths of 600 the west edge is 600 and the face edge -400, so the run is refused before
    // any calculation completes. Here the point is where the message goes: it must be in the
    // progress lines as well as in the box.
    setup.edgeOpt = 3;
    setup.edgeAverage = 600.0;
    const int sc = scenario(0, 1, 0);
    panel(sc, setup);
    point(sc, QStringLiteral("A"), 1, 300.0, 300.0, 0.0);
    EXPECT_FALSE(run(DynamicRunKind::Scattered, sc));
    EXPECT_TRUE(
        feedback.lines.contains(QStringLiteral("Panel: PNL1: West boundary > East boundary.\r\nProcedure "
                                               "Aborted.")));
    EXPECT_FALSE(feedback.lines.contains(QStringLiteral("Calculations completed")));
}

// A negative increment moves the face back toward the opposite edge; a step that takes it beyond
// that edge would turn the panel inside out (uplift instead of subsidence) and is refused like an
// inverted panel at the start.
TEST_F(DynamicRunTest, AFaceStepBeyondTheOppositeEdgeIsRefused) {
    // The first check of the panel passes in all four cases, since each starts in order. With
    // steps of -100 the face is beyond the opposite edge at step 3: east 200 goes to -100, west
    // 800 to 1100, north 200 to -100 and south 400 to 700.
    struct Case {
        int direction;
        double faceStart;
        bool grid;
        QString message;
    };
    const QString suffix = QStringLiteral("\r\nProcedure Aborted.");
    const Case cases[] = {
        {kAdvanceEast, 200.0, true, QStringLiteral("Panel PNL1: West boundary > East boundary.") + suffix},
        {kAdvanceWest, 800.0, false, QStringLiteral("Panel: PNL1: West boundary > East boundary.") + suffix},
        {kAdvanceNorth, 200.0, true, QStringLiteral("Panel PNL1: South boundary > North boundary.") + suffix},
        {kAdvanceSouth, 400.0, false,
         QStringLiteral("Panel: PNL1: South boundary > North boundary") + suffix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        PanelSetup setup;
        setup.direction = c.direction;
        setup.faceStart = c.faceStart;
        setup.increment = -100.0;
        // Eight steps are more than enough to pass the edge at step 3, so the earlier positions
        // are valid and the refusal has to come from looking at the steps and not only at the
        // start.
        setup.steps = 8;
        const int sc = scenario(0, c.grid ? 0 : 1, 0);
        panel(sc, setup);
        if (c.grid) {
            const int gp = grid(sc);
            const int gpd = node(sc, gp, 100.0, 100.0, 0.0);
            oldGridRow(sc, gp, gpd);
            EXPECT_FALSE(run(DynamicRunKind::Grid, sc, gp));
            // The marker row is the only one in place, so nothing of the valid positions before
            // the bad step was kept.
            EXPECT_EQ(gridRows(gpd), 1);
        } else {
            const int sp = point(sc, QStringLiteral("A"), 1, 500.0, 300.0, 0.0);
            oldScatRow(sc, sp);
            EXPECT_FALSE(run(DynamicRunKind::Scattered, sc));
            EXPECT_EQ(scatRows(sp), 1);
        }
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_TRUE(feedback.lines.contains(c.message));
        EXPECT_FALSE(feedback.lines.contains(QStringLiteral("Calculations completed")));
        // Cleared at the end of each round, so that the next case again starts from empty lists.
        dialogs.clear();
        feedback.lines.clear();
    }
}

TEST_F(DynamicRunTest, ALaterPointThatFailsRollsBackEveryRowAlreadyWritten) {
    const int sc = scenario(0, 0, 0);
    panel(sc, PanelSetup{});
    const int gp = grid(sc);
    // The nodes reach from x = 100 to 799, and the failing one is added last. With 700 good nodes
    // before it, rows have already been sent to the database when the failure comes, and only a
    // rollback can remove them.
    const int first = manyNodes(sc, gp, 700, 100.0);
    node(sc, gp, 900.0, 300.0, -300.0); // below the seam, after two chunks were stored
    oldGridRow(sc, gp, first);
    EXPECT_FALSE(run(DynamicRunKind::Grid, sc, gp));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Panel PNL1: It seems that surface points are below the extracted "
                                         "horizon.\r\nProcedure Aborted.")});
    EXPECT_EQ(gridRows(), 1);
    // Together with the total above, this shows that the single remaining row is still the earlier
    // one's place: it belongs to the first node, whose new rows had been written before the
    // failure.
    EXPECT_EQ(gridRows(first), 1);
}

TEST_F(DynamicRunTest, PointsOutsideTheAdvanceRangeAreListedAndShownOnce) {
    // The advance range of the default panel runs from the west edge at 0 to the last face at 600,
    // and both limits count as outside. So 300 is inside, while -50, 600 and 900 are reported.
    const int sc = scenario(0, 1, 0);
    panel(sc, PanelSetup{});
    point(sc, QStringLiteral("A"), 1, 300.0, 300.0, 0.0);
    point(sc, QStringLiteral("B"), 2, -50.0, 300.0, 0.0); // west of the panel
    point(sc, QStringLiteral("C"), 3, 600.0, 300.0, 0.0); // at the last face: counts as outside
    point(sc, QStringLiteral("D"), 4, 900.0, 300.0, 0.0);
    ASSERT_TRUE(run(DynamicRunKind::Scattered, sc));
    EXPECT_EQ(feedback.lines.count(QStringLiteral("Point seems to be outside the panel advance range")), 3);
    // The three reports are gathered into one box with their number. Showing one box per point
    // would make a run with many such points impossible to use.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Point seems to be outside the panel advance range (3 points; "
                                         "see the progress log)")});
    // Being outside the range is only a warning: these points get their five rows like the others.
    EXPECT_EQ(scatRows(), 4 * 5);
}

TEST_F(DynamicRunTest, NoStepsAndNegativeStepsAndAnEmptyGrid) {
    PanelSetup setup;
    // With -1 the count of positions, steps + 1, is 0. The run still completes and still removes
    // the earlier rows, so it ends with an empty result and not with a refusal.
    setup.steps = -1;
    const int sc = scenario(0, 0, 0);
    panel(sc, setup);
    const int gp = grid(sc);
    const int gpd = node(sc, gp, 300.0, 300.0, 0.0);
    oldGridRow(sc, gp, gpd);
    ASSERT_TRUE(run(DynamicRunKind::Grid, sc, gp));
    EXPECT_EQ(gridRows(), 0); // old rows deleted, no new ones

    // The lines of the first run also end with the completion text. Without clearing them the
    // check below could pass on those.
    feedback.lines.clear();
    // No grid has the key 0, so the run finds no points. That counts as a completed run with
    // nothing to do.
    ASSERT_TRUE(run(DynamicRunKind::Grid, sc, 0));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Number of Surface points: 0")));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Calculations completed")));
}

TEST_F(DynamicRunTest, TheWindowKeepsProcessingEventsAndShowsTheLinesWhileTheRunWorks) {
    const int sc = scenario(0, 0, 0);
    panel(sc, PanelSetup{});
    const int gp = grid(sc);
    manyNodes(sc, gp, 400, 100.0);
    QPlainTextEdit memo;
    plat::ui::GuiFeedback gui(&memo, nullptr, nullptr, 0);
    // Tells ticks that arrive while the calculation is working from later ones. Only the former
    // prove that the run lets the event loop turn.
    bool running = true;
    int firedDuringRun = 0;
    int linesSeen = 0;
    QTimer timer;
    // The highest number of lines is kept, since what matters is how much the user could have seen
    // at some moment during the run.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (running) {
            ++firedDuringRun;
            linesSeen = std::max(linesSeen, memo.blockCount());
        }
    });
    // A timer of 0 ms fires each time events are processed. The test never runs an event loop
    // itself, so every counted tick must come from inside the calculation.
    timer.start(0);
    DynamicRunInput input;
    input.SC_ID = sc;
    input.GP_ID = gp;
    ASSERT_TRUE(CalcDynamicGrid(db.database(), input, &gui).completed);
    running = false;
    EXPECT_GT(firedDuringRun, 0);
    // Looking at the memo only after the run would not be enough: the lines could all have been
    // added at the end.
    EXPECT_GT(linesSeen, 9); // the header and point lines were visible while it worked
    EXPECT_TRUE(memo.toPlainText().endsWith(QStringLiteral("Calculations completed")));
}

TEST_F(DynamicRunTest, DebugSqlWritesTheStatementTexts) {
    const int sc = scenario(0, 1, 0);
    PanelSetup setup;
    // A single face position keeps the output small enough to count: one delete text, one insert
    // text and one result row.
    setup.steps = 0;
    panel(sc, setup);
    const int sp = point(sc, QStringLiteral("A"), 1, 300.0, 300.0, 0.0);
    options.debug = true;
    options.debugSql = true;
    // The feedback must also say that it wants debug output; the switches in the options concern
    // the run, while this one concerns the receiver.
    feedback.setWantsDebug(true);
    ASSERT_TRUE(run(DynamicRunKind::Scattered, sc));
    const QStringList& window = feedback.debugLines;
    const QStringList logLines = log.LogLines();
    // The text is searched with the key of the point already filled in, and the doubled space
    // after where belongs to it. The log shows the statement as it applies to this point, not a
    // template with placeholders.
    EXPECT_TRUE(
        logLines.filter(QStringLiteral("delete from SCAT_POINTS_DYN_RESULTS where  SPDR_SP_ID = %1").arg(sp))
            .size() == 1)
        << logLines.join('\n').toStdString();
    EXPECT_EQ(
        logLines.filter(QStringLiteral("Insert into SCAT_POINTS_DYN_RESULTS (SPDR_SP_ID, SPDR_SC_ID")).size(),
        1);
    // One line for the one face position, separated by commas. The statement texts go to the log
    // and these values to the debug lines, so the two outputs are checked separately.
    ASSERT_EQ(window.size(), 1);
    EXPECT_EQ(window[0].split(QLatin1Char(',')).size(), 10); // the interval run along X: ten values
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("imult: 1")));
    EXPECT_FALSE(feedback.lines.filter(QStringLiteral("istep*incr =0; su final=")).isEmpty());
    EXPECT_FALSE(feedback.lines.filter(QStringLiteral("; - (u/r) * AA * BB * su_final_app=")).isEmpty());
    EXPECT_EQ(scatRows(sp), 1);
}

TEST_F(DynamicRunTest, AValueBeyondTheNumberRangeEndsTheRunAndNothingIsKept) {
    PanelSetup setup;
    // This is just under the largest double, about 1.8e308, so it can be stored and read back as a
    // finite number. The trouble appears only once values are derived from it.
    setup.thickness = 1.7e308; // the strains times 1000 overflow
    setup.subsFactor = 100.0;
    const int sc = scenario(0, 1, 0);
    panel(sc, setup);
    const int sp = point(sc, QStringLiteral("A"), 1, 250.0, 300.0, 0.0);
    oldScatRow(sc, sp);
    EXPECT_FALSE(run(DynamicRunKind::Scattered, sc));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Panel: PNL1: A calculated value is not a finite number at "
                                         "point A.\r\nProcedure Aborted.")});
    EXPECT_EQ(scatRows(), 1);
    // The total alone would also be 1 if the old row had been replaced by a new one for another
    // point; the row must still be under this point.
    EXPECT_EQ(scatRows(sp), 1);
}

TEST_F(DynamicRunTest, AScatteredPointWithoutElevationIsSkippedWithALogLine) {
    const int sc = scenario(0, 1, 0);
    panel(sc, PanelSetup{});
    const int sp = point(sc, QStringLiteral("NOZ"), 1, 300.0, 300.0, 0.0);
    point(sc, QStringLiteral("B"), 2, 350.0, 300.0, 0.0);
    // The point helper takes its elevation as a double and can't store NULL, so the value is
    // removed afterwards, before the run reads the point.
    db.exec(QStringLiteral("UPDATE SCAT_POINTS SET SP_Z = NULL WHERE SP_ID = %1").arg(sp));
    oldScatRow(sc, sp);
    ASSERT_TRUE(run(DynamicRunKind::Scattered, sc));
    EXPECT_EQ(scatRows(sp), 0);
    // The second point gets its five rows, so the missing elevation skips one point and does not
    // end the run.
    EXPECT_EQ(scatRows(), 5);
    const QString line = QStringLiteral("Point NOZ has no elevation and was not calculated");
    EXPECT_TRUE(feedback.lines.contains(line));
    // The line reaches the log through the sink set in SetUp. Either place is accepted, since
    // other lines may follow it.
    EXPECT_TRUE(log.LogLines().last().endsWith(line) || !log.LogLines().filter(line).isEmpty());
}

TEST_F(DynamicRunTest, MeasuredRunDebugLinesNameThePointAndTheMeasuredFace) {
    const int sc = scenario(0, 1, 1);
    panel(sc, PanelSetup{});
    const int sp = point(sc, QStringLiteral("A"), 1, 400.0, 300.0, 0.0);
    measurement(sc, sp, 120.0);
    // Only debug is switched on, without the statement texts, so the lines checked here must not
    // depend on debugSql.
    options.debug = true;
    ASSERT_TRUE(run(DynamicRunKind::AtMeasuredFaces, sc));
    EXPECT_FALSE(feedback.lines.filter(QStringLiteral("Point ID: A; su final=")).isEmpty());
    // The original east boundary named in the line is the measured face, 400 + 120 = 520, and not
    // the panel's stored east edge of 1000.
    EXPECT_TRUE(
        feedback.lines.contains(QStringLiteral("Dynamic Simulation: Original East Boundary: 520.00")));
    EXPECT_TRUE(feedback.lines.contains(QStringLiteral("Distance to Face: 120.00")));
    EXPECT_FALSE(feedback.lines.filter(QStringLiteral("xx =")).isEmpty());
}

TEST(DynamicRunChoice, ByMinePlanPointsAndOption) {
    // The arguments are the mine plan, the choice of points and the option for measured faces. A
    // grid at measured faces and a mine plan other than 0 both lead to None, which run-time code
    // answers with a refusal. The 7 shows that a nonzero option counts as on, not just the value
    // 1.
    EXPECT_EQ(chooseDynamicRun(0, 0, 0).kind, DynamicRunKind::Grid);
    EXPECT_EQ(chooseDynamicRun(0, 1, 0).kind, DynamicRunKind::Scattered);
    EXPECT_EQ(chooseDynamicRun(0, 2, 0).kind, DynamicRunKind::Scattered);
    EXPECT_EQ(chooseDynamicRun(0, 1, 1).kind, DynamicRunKind::AtMeasuredFaces);
    EXPECT_EQ(chooseDynamicRun(0, 2, 7).kind, DynamicRunKind::AtMeasuredFaces);
    EXPECT_EQ(chooseDynamicRun(0, 0, 1).kind, DynamicRunKind::None);
    EXPECT_EQ(chooseDynamicRun(1, 1, 0).kind, DynamicRunKind::None);
}

TEST(DynamicRunText, InsertTextsCarryTheColumnsAndTheFormattedValues) {
    // The braces set every value to zero, so the texts checked below come only from the two values
    // filled in here.
    std::array<double, kGridDynamicValueCount> values{};
    values[0] = -1.23456;
    // Four digits turn -1.23456 into -1.235E+000. A value as tiny as 1e-25 is written as a plain
    // zero, without its exponent of -25.
    values[1] = 1e-25;
    const QString text = gridDynamicInsertText(3, 4, 5, 150.25, values);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Insert into GRID_POINT_DYN_RESULTS (\r\nGPDR_GP_ID, GPDR_GPD_ID")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("GPDR_gxY_FINAL )  values ( \r\n3,\r\n4,\r\n5,\r\n150.25,\r\n    "
                                     "-1.235E+000,\r\n     0.000E+000,")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(")")));
    // A rotated point fills 16 columns more than an unrotated one: 42 - 26. These counts have to
    // be changed together with the column lists.
    EXPECT_EQ(gridDynamicColumns().size(), 23);
    EXPECT_EQ(scatteredDynamicColumns(false).size(), 26);
    EXPECT_EQ(scatteredDynamicColumns(true).size(), 42);
}

// ---------------------------------------------------------------------------------------------
// Through the calculation form.

namespace {

// Here the calculation is started as a user does it, by clicking a button on the form, and checked
// in the database, the memo and the dialogs. The scenario must be in the current project before
// the form is created, because the tests expect it to be selected on opening.
class DynamicFormTest : public test::AppFormTest {
protected:
    void SetUp() override {
        // A fatal failure in the base only leaves the base's own function, so this one would go on
        // without a database. It has to ask for the failure and return by itself.
        AppFormTest::SetUp();
        // Without the base (no master database) there is nothing to build on.
        if (HasFatalFailure())
            return;
        projectId = addProject(QStringLiteral("PRJ"));
        g().CurrentProjectID = projectId;
    }

    // The panel has the same numbers as the default PanelSetup of the other fixture, so five face
    // positions per point apply here too. More than one panel gives PNL1, PNL2 and so on, which
    // the dynamic run must refuse.
    int scenarioWith(int predPoints, int onMeasured, int panels = 1) {
        exec(QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, SC_MINE_PLAN_OPT, "
                            "SC_PRED_POINTS_OPT, SC_CALC_DYNAM_ON_MEAS) values (%1, 'DYN', 1, 0, %2, %3)")
                 .arg(projectId)
                 .arg(predPoints)
                 .arg(onMeasured));
        // The plain insert returns no key, so the newest one is read back as the highest. This
        // holds as long as keys only rise and nothing else inserts in between.
        const int sc = int(scalar(QStringLiteral("select max(SC_ID) from SCENARIOS")));
        for (int i = 0; i < panels; ++i)
            exec(QStringLiteral(
                     "insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_DYNAMIC_OPT, "
                     "RP_DYNAMIC_RATE, "
                     "RP_DYNAMIC_TIME_FACTOR, RP_DYNAMIC_ADV_DIRECTION, RP_DYNAMIC_FACE_START_LOC, "
                     "RP_DYNAMIC_STEPS, "
                     "RP_DYNAMIC_INCREMENT, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, "
                     "RP_NORTH_BOUNDARY, RP_SUBS_FACTOR_OPT, RP_SUBS_FACTOR, RP_EXTR_THICKNESS, RP_TANB, "
                     "RP_ELEVATION, RP_BS_STRAIN, RP_SLOPE_COEFF, RP_EDGE_EFFECT_OPT) values (%1, 'PNL%2', "
                     "1, 1, "
                     "5, 0.05, 1, 200, 4, 100, 0, 1000, 0, 600, 0, 60, 2, 2, -200, 0.3, 0.5, 0)")
                     .arg(sc)
                     .arg(i + 1));
        return sc;
    }

    /// An active grid of \p sc with one row of six nodes across the panel; returns the grid's key.
    int sixNodeRow(int sc) {
        // The grid key is read back the same way, as the highest after the insert. The nodes then
        // get x = 100, 190 and on to 550, all inside the advance range from 0 to 600, so a run
        // over them shows no box.
        exec(QStringLiteral("insert into GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT) values (%1, 'G1', 1)")
                 .arg(sc));
        const int gp = int(scalar(QStringLiteral("select max(GP_ID) from GRID_POINTS")));
        for (int i = 0; i < 6; ++i)
            exec(QStringLiteral(
                     "insert into GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, GPD_Z, GPD_ROW, "
                     "GPD_COL) values (%1, %2, %3, 300, 0, 1, %4)")
                     .arg(sc)
                     .arg(gp)
                     .arg(100 + 90 * i)
                     .arg(i + 1));
        return gp;
    }

    qint64 count(const QString& table) { return scalar(QStringLiteral("select count(*) from ") + table); }

    /// How many scenarios carry the stamp of a completed dynamic run.
    qint64 stampedScenarios() {
        // Counts over all projects and scenarios. A test that expects 1 must therefore have
        // stamped only its own.
        return scalar(
            QStringLiteral("select count(*) from SCENARIOS where SC_DATE_CALC_DYN_LAST is not null"));
    }

    int projectId = 0;
};

} // namespace

TEST_F(DynamicFormTest, TheButtonRunsTheGridRunStampsTheScenarioAndShowsTheLog) {
    const int sc = scenarioWith(0, 0);
    sixNodeRow(sc);

    TfrmCalculate form(*context);
    form.show();
    // Checked before the click, because otherwise a run on another scenario would show up only as
    // a puzzling row count.
    ASSERT_EQ(form.currentScenarioId(), sc);
    // The click returns only when the calculation has ended, so the results can be checked
    // directly after it without waiting.
    form.btnCalculateDynamic->click();

    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("GRID_POINT_DYN_RESULTS")), 6 * 5);
    EXPECT_EQ(stampedScenarios(), 1);
    EXPECT_TRUE(form.Memo1->toPlainText().contains(QStringLiteral("Calculations completed")));
    // The form has to return to its idle state, or the second click below would do nothing.
    EXPECT_TRUE(form.btnCalculateDynamic->isEnabled());
    EXPECT_FALSE(form.running());

    // A second run replaces the rows.
    form.btnCalculateDynamic->click();
    // The same count as before: thirty new rows added to the old ones would give sixty.
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("GRID_POINT_DYN_RESULTS")), 6 * 5);
}

TEST_F(DynamicFormTest, TheRunStartsItsLogEmptyAndKeepsItsNewestThousandLines) {
    const int sc = scenarioWith(0, 0);
    // The 600 nodes are written in one block on the server, which is much quicker than 600
    // separate statements. Their x runs from 250 to 549.5, within the advance range, so the run
    // adds no outside lines and opens no box.
    exec(QStringLiteral("insert into GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT) values (%1, 'G1', 1)")
             .arg(sc));
    const int gp = int(scalar(QStringLiteral("select max(GP_ID) from GRID_POINTS")));
    // Two lines a node: 1,200 lines after the header.
    exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < 600) do begin "
                        "insert into GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, GPD_Z, GPD_ROW, "
                        "GPD_COL) values (%1, %2, 250 + :i / 2.0, 300, 0, 1, :i + 1); i = i + 1; end end")
             .arg(sc)
             .arg(gp));
    TfrmCalculate form(*context);
    form.show();
    // Stands for what an earlier calculation left in the memo, and must be gone after the click.
    form.Memo1->appendPlainText(QStringLiteral("A line of an earlier run"));
    form.btnCalculateDynamic->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("GRID_POINT_DYN_RESULTS")), 600 * 5);
    const QString log = form.Memo1->toPlainText();
    EXPECT_FALSE(log.contains(QStringLiteral("A line of an earlier run")));
    // The upper bound shows that the memo was trimmed. The lower one shows that only the oldest
    // lines went, and that it was not simply emptied when the limit was reached.
    EXPECT_LE(form.Memo1->blockCount(), 1000);
    EXPECT_GT(form.Memo1->blockCount(), 900);
    EXPECT_TRUE(log.endsWith(QStringLiteral("Calculations completed")));
    // The final run's log is not cut by it.
    form.Memo1->clear();
    // The limit of 1000 belongs to the dynamic run alone. If it stayed on the memo, a later
    // calculation with a longer log would lose its first 200 lines here.
    for (int i = 0; i < 1200; ++i)
        form.Memo1->appendPlainText(QString::number(i));
    EXPECT_EQ(form.Memo1->blockCount(), 1200);
}

TEST_F(DynamicFormTest, ARefusalThroughTheFormShowsItsTextAndWritesNothing) {
    // Two panels are enough for a refusal before any point is looked at. The point is still there
    // so that rows could have been written if the check were skipped.
    const int sc = scenarioWith(1, 0, 2);
    exec(QStringLiteral(
             "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, SP_Y, SP_Z) "
             "values (%1, 'A', 1, 1, 300, 300, 0)")
             .arg(sc));
    TfrmCalculate form(*context);
    form.show();
    form.btnCalculateDynamic->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "The mine plan used for dynamic analysis should ONLY include one panel")});
    EXPECT_EQ(count(QStringLiteral("SCAT_POINTS_DYN_RESULTS")), 0);
    EXPECT_EQ(stampedScenarios(), 0);
    // Both calculation buttons are checked, since a refusal must bring the form back to idle just
    // as a completed run does.
    EXPECT_TRUE(form.btnCalculateDynamic->isEnabled());
    EXPECT_TRUE(form.btnCalculateFinal->isEnabled());
}

TEST_F(DynamicFormTest, TheScatteredRunAtIntervalsThroughTheButton) {
    // The option value 2 leads to the scattered run as 1 does. The rotation of 30 on the point
    // makes the rotated columns part of the check.
    const int sc = scenarioWith(2, 0);
    exec(QStringLiteral(
             "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, SP_Y, SP_Z, "
             "SP_ROT_ANGLE) values (%1, 'A', 1, 1, 300, 300, 0, 30)")
             .arg(sc));
    TfrmCalculate form(*context);
    form.show();
    form.btnCalculateDynamic->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("SCAT_POINTS_DYN_RESULTS")), 5);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from SCAT_POINTS_DYN_RESULTS where SPDR_TY_FINAL_SLOPE_ROT is "
                              "not null")),
        5);
    EXPECT_EQ(stampedScenarios(), 1);
    EXPECT_TRUE(form.Memo1->toPlainText().contains(QStringLiteral("Number of Surface points: 1")));
}

TEST_F(DynamicFormTest, TheMeasuredOptionPickedOnTheFormRunsAtTheMeasuredFacesAndNoKeepsTheOldRows) {
    // The scenario is stored with the measured option off, so the run at measured faces can only
    // come from the click on the radio button below.
    const int sc = scenarioWith(1, 0);
    exec(QStringLiteral(
             "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, SP_Y, SP_Z, "
             "SP_DYNAMIC_OPT) values (%1, 'A', 1, 1, 400, 300, 0, 1)")
             .arg(sc));
    exec(QStringLiteral(
             "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, SP_Y, SP_Z, "
             "SP_DYNAMIC_OPT) values (%1, 'E', 1, 2, 600, 300, 0, 1)")
             .arg(sc));
    const int a = int(scalar(QStringLiteral("select SP_ID from SCAT_POINTS where SP_CODE = 'A'")));
    const int e = int(scalar(QStringLiteral("select SP_ID from SCAT_POINTS where SP_CODE = 'E'")));
    exec(QStringLiteral(
             "insert into SCAT_POINTS_DYNAMIC (SPD_SC_ID, SPD_SP_ID, SPD_ACTIVE_OPT, SPD_DIST_TO_FACE) "
             "values (%1, %2, 1, 120)")
             .arg(sc)
             .arg(a));
    // The earlier row is put under E, the point without measurements. After a No it has to stay,
    // and after a Yes it has to go.
    exec(QStringLiteral(
             "insert into SCAT_POINTS_DYN_RESULTS (SPDR_SC_ID, SPDR_SP_ID, SPDR_DIST_TO_FACE) values "
             "(%1, %2, -999)")
             .arg(sc)
             .arg(e));

    TfrmCalculate form(*context);
    form.show();
    form.rbDynAtMeasured->click();
    // The answer is queued after the radio button and before the calculation, so it can only be
    // used up by the question of the run.
    dialogs.queueNo();
    form.btnCalculateDynamic->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{
                  QStringLiteral("Point E does not include any dynamic measurements and, therefore, does not "
                                 "have any face locations. \r\nContinue with more points (if any)?")});
    EXPECT_EQ(count(QStringLiteral("SCAT_POINTS_DYN_RESULTS")), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from SCAT_POINTS_DYN_RESULTS where SPDR_DIST_TO_FACE = -999")),
        1);

    // The texts of the first run are removed, so the size of 1 below means that the second run
    // asked once more.
    dialogs.clear();
    dialogs.queueYes();
    form.btnCalculateDynamic->click();
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from SCAT_POINTS_DYN_RESULTS where SPDR_SP_ID = %1").arg(a)),
        1);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from SCAT_POINTS_DYN_RESULTS where SPDR_SP_ID = %1").arg(e)),
        0);
    // The choice made on the form must be saved in the scenario, not just used for this run.
    EXPECT_EQ(scalar(QStringLiteral("select SC_CALC_DYNAM_ON_MEAS from SCENARIOS where SC_ID = %1").arg(sc)),
              1);
    EXPECT_EQ(stampedScenarios(), 1);
}

namespace {

TEST_F(DynamicFormTest, AStampTheDatabaseRefusesKeepsTheEarlierRowsAndTheEarlierStamp) {
    // Rows and stamp are one commit: new rows under the old stamp would pass for a run that never
    // completed.
    const int sc = scenarioWith(0, 0);
    // The six nodes would give thirty rows, so the two marker rows below are easy to tell from a
    // result that slipped through.
    const int gp = sixNodeRow(sc);
    const int node = int(scalar(QStringLiteral("select min(GPD_ID) from GRID_POINT_DETAILS")));
    // The value 123 in GPDR_SU marks these rows as the earlier ones. The distances 0 and 1 only
    // keep the two apart.
    for (int k = 0; k < 2; ++k)
        exec(QStringLiteral("insert into GRID_POINT_DYN_RESULTS (GPDR_GP_ID, GPDR_GPD_ID, GPDR_SC_ID, "
                            "GPDR_DIST_TO_FACE, GPDR_SU) values (%1, %2, %3, %4, 123)")
                 .arg(gp)
                 .arg(node)
                 .arg(sc)
                 .arg(k));
    // This earlier stamp has to be set before the trigger exists, or the trigger would refuse it
    // as well.
    exec(QStringLiteral("update SCENARIOS set SC_DATE_CALC_DYN_LAST = '2001-02-03 04:05:06' where SC_ID = %1")
             .arg(sc));
    exec(QStringLiteral("create exception KELB_TEST_REFUSED 'The stamp is refused'"));
    // The trigger refuses only an update that changes the stamp, so other changes to the scenario
    // still go through. It names the exception, which therefore has to be created first.
    exec(QStringLiteral("create trigger KELB_TEST_REFUSE for SCENARIOS before update as begin "
                        "if (new.SC_DATE_CALC_DYN_LAST is distinct from old.SC_DATE_CALC_DYN_LAST) then "
                        "exception KELB_TEST_REFUSED; end"));

    TfrmCalculate form(*context);
    form.show();
    ASSERT_EQ(form.currentScenarioId(), sc);
    form.btnCalculateDynamic->click();

    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Error: "))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("The stamp is refused"))) << texts[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("GRID_POINT_DYN_RESULTS")), 2);
    // The total and the count of marked rows are both 2: no new row was kept and neither old one
    // was overwritten or deleted.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DYN_RESULTS where GPDR_SU = 123")), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCENARIOS where SC_ID = %1 and "
                                    "SC_DATE_CALC_DYN_LAST = '2001-02-03 04:05:06'")
                         .arg(sc)),
              1);
    EXPECT_TRUE(form.btnCalculateDynamic->isEnabled());
}

} // namespace

namespace {

// Stands for another user: runs an isql script (committing a change) in another process as the
// run starts its log.
class IsqlOnFirstLine : public LineRecorder {
public:
    // Takes the script without its ending; commit and quit are added when it runs. The progress
    // line serves as the moment to act, so the change falls inside the run without any timing by
    // the test.
    IsqlOnFirstLine(QString database, QString script)
        : mDatabase(std::move(database)), mScript(std::move(script)) {}
    // Public so that a test can make sure the other user really acted. Without that check, a run
    // that wrote no line would pass unnoticed as one without a conflict.
    bool ran = false;

protected:
    void onInfo(const QString& line) override {
        // The line is recorded before anything else, so this feedback still keeps the full list of
        // lines like its base.
        LineRecorder::onInfo(line);
        if (ran)
            return;
        // Set before the process is started, so the script runs once at most, even if it fails.
        ran = true;
        int code = 0;
        // The script runs in a process of its own with its own connection, so its commit is that
        // of an independent user. Without the commit line the change would never become visible to
        // the run.
        const QString out = test::runIsql(mDatabase, mScript + QStringLiteral("\ncommit;\nquit;\n"), &code);
        // A script that fails would leave the data as it was, and the missing conflict would then
        // look like a fault of the run. The script's output is shown to explain it.
        EXPECT_EQ(code, 0) << out.toStdString();
    }

private:
    QString mDatabase;
    QString mScript;
};

// Deletes a point as another user does.
class DeleteOnFirstLine : public IsqlOnFirstLine {
public:
    // Uses the stored procedure for deleting a point, so whatever it removes besides the point
    // goes with it in the same commit.
    DeleteOnFirstLine(QString database, int point)
        : IsqlOnFirstLine(std::move(database),
                          QStringLiteral("execute procedure DELETE_SCAT_POINT %1, 0;").arg(point)) {}
};

TEST_F(DynamicRunTest, APointAnotherUserDeletesDuringTheRunEndsItWithNothingStored) {
    // Rows inserted under a point that is gone would pass for its results.
    const int sc = scenario(0, 1, 0);
    panel(sc, PanelSetup());
    point(sc, QStringLiteral("A"), 1, 300.0, 300.0, 0.0);
    const int b = point(sc, QStringLiteral("B"), 2, 400.0, 300.0, 0.0);
    // This feedback replaces the fixture's own, which is why the calculation is called directly
    // here and not through run().
    DeleteOnFirstLine other(db.path(), b);
    DynamicRunInput input;
    input.SC_ID = sc;
    input.options = options;
    expectLostRace([&] { runDynamicCalculation(db.database(), input, &other); }, "a deleted point");
    // Confirms that the conflict came from the deletion and not from something else that went
    // wrong.
    EXPECT_TRUE(other.ran);
    // The first point still existed and could have been stored. Not even its rows may remain,
    // since the run is kept as a whole or not at all.
    EXPECT_EQ(scatRows(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM SCENARIOS WHERE SC_DATE_CALC_DYN_LAST IS NOT NULL")), 0);
}

// A re-run after the panel changed: each point keeps its earlier keys for its first face
// positions, in order, gets new (higher) keys for further ones and loses the ones left over, and
// every stored value is what a run on no earlier rows stores.
TEST_F(DynamicRunTest, AReRunWritesOntoTheEarlierRowsWhatAFreshRunStores) {
    // The cases cover equal, more and fewer positions than before. From 1 step to 4, each point
    // keeps 2 keys and gets 3 new ones; from 4 steps to 1, it keeps 2 and loses 3.
    const struct {
        const char* name;
        DynamicRunKind kind;
        int stepsBefore, stepsAfter;
    } cases[] = {
        {"grid, same steps", DynamicRunKind::Grid, 4, 4},
        {"grid, more steps", DynamicRunKind::Grid, 2, 4},
        {"grid, fewer steps", DynamicRunKind::Grid, 4, 1},
        {"grid, to a single position", DynamicRunKind::Grid, 3, 0},
        {"points, same steps", DynamicRunKind::Scattered, 4, 4},
        {"points, more steps", DynamicRunKind::Scattered, 1, 4},
        {"points, fewer steps", DynamicRunKind::Scattered, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool onGrid = c.kind == DynamicRunKind::Grid;
        // Both runs use the same scenario and points, and only the steps and rate change between
        // them, so the second run meets exactly the rows the first one left.
        PanelSetup setup;
        setup.steps = c.stepsBefore;
        const int sc = scenario(0, onGrid ? 0 : 1, 0);
        panel(sc, setup);
        int gp = 0;
        std::vector<int> owners;
        if (onGrid) {
            gp = grid(sc, 1);
            owners = {node(sc, gp, 300.0, 300.0, 0.0, 30.0, 5.0),
                      node(sc, gp, 450.0, 200.0, 10.0, 120.0, 8.0), node(sc, gp, 800.0, 500.0, -20.0)};
        } else {
            // A rotated point loses its rotation and an unrotated one gets one: the rotated
            // columns go from values to NULL and back.
            owners = {point(sc, QStringLiteral("A"), 1, 300.0, 300.0, 0.0, 30.0, 1),
                      point(sc, QStringLiteral("B"), 2, 450.0, 200.0, 10.0, 0.0, 1),
                      point(sc, QStringLiteral("C"), 3, 800.0, 500.0, -20.0, 15.0)};
        }
        ASSERT_TRUE(run(c.kind, sc, gp));
        const ResultRows before = results(c.kind, sc);
        // Stops the case if the first run did not give steps + 1 rows per owner, because the index
        // arithmetic below depends on it.
        ASSERT_EQ(before.keys.size(), owners.size() * std::size_t(c.stepsBefore + 1));

        // The new rate changes the values as well. If only the steps changed, a run that left the
        // earlier rows untouched could not be told from one that wrote them again.
        exec(QStringLiteral("UPDATE RECT_PANELS SET RP_DYNAMIC_STEPS = %1, RP_DYNAMIC_RATE = 7.5 "
                            "WHERE RP_SC_ID = %2")
                 .arg(c.stepsAfter)
                 .arg(sc));
        if (!onGrid) {
            // One point loses its rotation and another gets one, so the rotated columns have to be
            // cleared in existing rows as well as filled.
            exec(QStringLiteral("UPDATE SCAT_POINTS SET SP_ROT_ANGLE = 0 WHERE SP_ID = %1").arg(owners[0]));
            exec(QStringLiteral("UPDATE SCAT_POINTS SET SP_ROT_ANGLE = 40 WHERE SP_ID = %1").arg(owners[1]));
        }
        ASSERT_TRUE(run(c.kind, sc, gp));
        const ResultRows rerun = results(c.kind, sc);

        // The keys: per point the earlier ones first, in order, then new ones above them all.
        const std::size_t perBefore = std::size_t(c.stepsBefore + 1),
                          perAfter = std::size_t(c.stepsAfter + 1);
        ASSERT_EQ(rerun.keys.size(), owners.size() * perAfter);
        // The highest key over all points, not just over one: the new keys come from a common
        // sequence, so they must lie above every key handed out before.
        const qint64 highest = *std::max_element(before.keys.begin(), before.keys.end());
        for (std::size_t o = 0; o < owners.size(); ++o)
            for (std::size_t r = 0; r < perAfter; ++r) {
                // Position r of point o is at o * perAfter + r now and was at o * perBefore + r
                // before. The two strides differ as soon as the number of steps has changed.
                const qint64 k = rerun.keys[o * perAfter + r];
                if (r < perBefore)
                    EXPECT_EQ(k, before.keys[o * perBefore + r]) << "point " << o << ", position " << r;
                else
                    EXPECT_GT(k, highest) << "point " << o << ", position " << r;
            }

        // The values: those of a run on no earlier rows, bit for bit.
        exec(onGrid ? QStringLiteral("DELETE FROM GRID_POINT_DYN_RESULTS WHERE GPDR_SC_ID = %1").arg(sc)
                    : QStringLiteral("DELETE FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_SC_ID = %1").arg(sc));
        // The result tables hold no rows of this scenario now, so this run can only insert. It
        // gives the reference for what the run over existing rows should have stored.
        ASSERT_TRUE(run(c.kind, sc, gp));
        const ResultRows fresh = results(c.kind, sc);
        ASSERT_EQ(fresh.values.size(), rerun.values.size());
        for (std::size_t i = 0; i < fresh.values.size(); ++i)
            EXPECT_EQ(rerun.values[i].join(u' ').toStdString(), fresh.values[i].join(u' ').toStdString())
                << "row " << i;
        // Rotated columns only where the point is rotated now.
        if (!onGrid) {
            // The rows of this point had rotated values after the first run. A run that updated
            // only the columns it fills would leave those old numbers behind.
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_SP_ID = "
                                            "%1 AND SPDR_TX_ROT IS NULL")
                                 .arg(owners[0])),
                      qint64(perAfter));
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SCAT_POINTS_DYN_RESULTS WHERE SPDR_SP_ID = "
                                            "%1 AND SPDR_TX_ROT IS NOT NULL")
                                 .arg(owners[1])),
                      qint64(perAfter));
        }
        // The point at x = 800 lies beyond the last face, which the scattered run reports in a
        // box. The texts are dropped so they don't add up over the cases.
        dialogs.clear();
    }
}

// A re-run meets an earlier row another user deleted after the run began, on the row it would
// write onto and on one it would delete: the run's lost race, nothing of it stored.
TEST_F(DynamicRunTest, AnEarlierRowAnotherUserDeletesDuringAReRunEndsItWithNothingStored) {
    // Both ways of treating an earlier row are tested. With 4 steps the second node's fifth row is
    // written again; with 2 steps only three are needed and the fifth is to be deleted.
    const struct {
        const char* name;
        int stepsAfter;
    } cases[] = {{"the row to write onto", 4}, {"a row left over", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int sc = scenario(0, 0, 0);
        panel(sc, PanelSetup{});
        const int gp = grid(sc);
        node(sc, gp, 300.0, 300.0, 0.0);
        node(sc, gp, 500.0, 300.0, 0.0);
        ASSERT_TRUE(run(DynamicRunKind::Grid, sc, gp));
        // The rate changes too, so a partly stored run would show in the values of the remaining
        // rows and not only in their number.
        exec(QStringLiteral("UPDATE RECT_PANELS SET RP_DYNAMIC_STEPS = %1, RP_DYNAMIC_RATE = 7.5 WHERE "
                            "RP_SC_ID = %2")
                 .arg(c.stepsAfter)
                 .arg(sc));
        ResultRows before = results(DynamicRunKind::Grid, sc);
        ASSERT_EQ(before.keys.size(), 10u);
        // The second node's last row: written onto with the same steps, left over with fewer.
        const qint64 gone = before.keys.back();
        // The other user's deletion is committed and stays. The expected state afterwards is
        // therefore the earlier rows without this one.
        before.keys.pop_back();
        before.values.pop_back();
        const QString stampSql =
            QStringLiteral("SELECT SC_DATE_CALC_DYN_LAST FROM SCENARIOS WHERE SC_ID = %1").arg(sc);
        const std::vector<QVariant> stamp = row(stampSql, 1);
        // The first run must have left a stamp row to compare with; two empty answers would also
        // be equal.
        ASSERT_FALSE(stamp.empty());

        // The row is deleted at the first progress line, after the run has begun, so the run later
        // finds it gone when it reaches the last row of the second node.
        IsqlOnFirstLine other(
            db.path(), QStringLiteral("DELETE FROM GRID_POINT_DYN_RESULTS WHERE GPDR_ID = %1;").arg(gone));
        DynamicRunInput input;
        input.SC_ID = sc;
        input.GP_ID = gp;
        input.options = options;
        expectLostRace([&] { CalcDynamicGrid(db.database(), input, &other); }, "a deleted row");
        EXPECT_TRUE(other.ran);
        const ResultRows after = results(DynamicRunKind::Grid, sc);
        // Keys, values and stamp are compared separately: rows deleted and inserted again with the
        // same numbers would have new keys, and a run that only stamped the scenario would show in
        // the last check.
        EXPECT_EQ(after.keys, before.keys);
        EXPECT_EQ(after.values, before.values);
        EXPECT_EQ(row(stampSql, 1), stamp);
    }
}

} // namespace

namespace {

TEST_F(DynamicFormTest, ARunOfAScenarioBelowTheFirstEndsOnItWithItsListsOpen) {
    // The first scenario is for a grid and the second for scattered points. If the form ran the
    // wrong one, rows would appear in the other result table and the count below would be 0.
    const int first = scenarioWith(0, 0);
    sixNodeRow(first);
    const int second = scenarioWith(2, 0);
    // Both scenarios are created with the same code, so the second gets its own to be
    // distinguishable in the list.
    exec(QStringLiteral("update SCENARIOS set SC_CODE = 'DYN2' where SC_ID = %1").arg(second));
    exec(QStringLiteral(
             "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, SP_Y, SP_Z) "
             "values (%1, 'A', 1, 1, 300, 300, 0)")
             .arg(second));

    TfrmCalculate form(*context);
    form.show();
    ASSERT_EQ(form.currentScenarioId(), first);
    form.cxGridSC->selectRow(1);
    // Confirms that choosing the row also moved the form's current scenario before the run uses
    // it.
    ASSERT_EQ(form.currentScenarioId(), second);
    form.btnCalculateDynamic->click();

    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("SCAT_POINTS_DYN_RESULTS")), 5);
    // After the run the form must not have jumped back to the first row, neither in its data nor
    // in the selection of the table.
    EXPECT_EQ(form.currentScenarioId(), second);
    EXPECT_EQ(form.cxGridSC->currentIndex().row(), 1);
    // The detail lists must be open again after the run, or the form would show empty tables for
    // the selected scenario.
    for (plat::db::Query* q : {form.QRP, form.QSP, form.QSPD, form.QSPDR, form.QGP_Grid})
        EXPECT_TRUE(q->active()) << q->objectName().toStdString();
    ASSERT_FALSE(form.QSP->isEmpty());
    EXPECT_EQ(form.QSP->field(QStringLiteral("SP_CODE")).asString().trimmed(), QStringLiteral("A"));
    // Everything is fetched first so that the record count covers the full result and not just the
    // rows read so far.
    form.QSPDR->fetchAll();
    EXPECT_EQ(form.QSPDR->recordCount(), 5);
}

} // namespace
