// The two grid-wide scenario tools on a 16,000- and a 64,000-node grid: the dipping plane's
// elevations written node by node by (grid, row, column), and the levelling's corrected elevations
// under a dipping parcel; the time per node at both sizes, printed with their ratio (about 1 while
// every node's write keeps to an index; a write that scans the grid makes it grow with the size).
#include "scenarios/tools/dipping_grid_core.h"
#include "scenarios/tools/level_scenario_core.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include "bench/support/bench_common.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using kelb::bench::insertReturning;
using kelb::bench::kEmbeddedParams;

struct Fixture {
    int sc = 0, gp = 0, pp = 0;
};

// A gridded scenario at UTM-sized coordinates with one grid of `columns` x `rows` nodes, its dipping
// plane, and one dipping parcel under the grid.
Fixture build(plat::db::Database& db, int columns, int rows) {
    plat::db::Transaction t(&db);
    Fixture f;
    const int pr = insertReturning(
        t, "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('B', 1, 1) returning PR_ID");
    f.sc = insertReturning(
        t, QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, SC_UNITS, "
                          "SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT) values (%1, 'S', 1, 1, 1, 0) "
                          "returning SC_ID")
               .arg(pr));
    f.gp = insertReturning(
        t, QStringLiteral("insert into GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT, GP_XMIN, "
                          "GP_XMAX, GP_XSTEP, GP_YMIN, GP_YMAX, GP_YSTEP, GP_ELEVATION_AVG, "
                          "GP_X0, GP_Y0, GP_Z0, GP_STRIKE, GP_DIP, GP_DIP_DIRECTION) values "
                          "(%1, 'G', 1, 500000, %2, 10, 5000000, %3, 10, 300, 500100.5, "
                          "5000100.25, 250, 30, 12, 120) returning GP_ID")
               .arg(f.sc)
               .arg(500000 + 10 * (columns - 1))
               .arg(5000000 + 10 * (rows - 1)));
    t.executeImmediate(QStringLiteral("execute procedure Set_Grid_avg_elev (%1, %2)").arg(f.gp).arg(f.sc));
    f.pp = insertReturning(t, QStringLiteral("insert into POLY_PANELS (PP_SC_ID, PP_CODE, PP_ACTIVE_OPT, "
                                             "PP_PARCEL_OPT) values (%1, 'P', 1, 0) returning PP_ID")
                                  .arg(f.sc));
    const double xs[] = {500200, 501200, 501200, 500200, 500200},
                 ys[] = {5000200, 5000200, 5000900, 5000900, 5000200};
    for (int k = 0; k < 5; ++k)
        t.executeImmediate(
            QStringLiteral("insert into POLY_PANEL_POINTS (PPP_PP_ID, PPP_SC_ID, PPP_ORDER, "
                           "PPP_ACTIVE_OPT, PPP_X, PPP_Y, PPP_Z) values (%1, %2, %3, 1, %4, %5, %6)")
                .arg(f.pp)
                .arg(f.sc)
                .arg(k + 1)
                .arg(xs[k], 0, 'f', 2)
                .arg(ys[k], 0, 'f', 2)
                .arg(100.0 + 0.05 * (xs[k] - 500000.0), 0, 'f', 2));
    t.commit();
    return f;
}

std::pair<double, double> secondsPerNode(plat::db::Database& db, int columns, int rows) {
    const Fixture f = build(db, columns, rows);
    const int nodes = columns * rows;
    QElapsedTimer timer;
    timer.start();
    const kelb::dipping_grid::GridElevationRun run =
        kelb::dipping_grid::calcGridElevations(db, {f.sc, "S"}, {f.gp, "G"});
    const double plane = timer.nsecsElapsed() * 1e-9;
    timer.restart();
    const kelb::level_scenario::LevelResult level =
        kelb::level_scenario::levelScenario(db, {{f.sc, "S"}, {f.pp, "P"}, 0, true, false});
    const double levelled = timer.nsecsElapsed() * 1e-9;
    std::printf(
        "%7d nodes: dipping plane %6.2f s (%d written, %d missing), levelling %6.2f s (%d corrected)\n",
        nodes, plane, run.processed - run.missing, run.missing, levelled, level.corrected);
    return {plane / nodes, levelled / nodes};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    plat::db::Database db(path, kEmbeddedParams);
    db.connect();
    const auto small = secondsPerNode(db, 160, 100);
    const auto large = secondsPerNode(db, 320, 200);
    std::printf("time per node, 64,000 against 16,000 nodes: dipping plane %.2f, levelling %.2f\n",
                large.first / small.first, large.second / small.second);
    return 0;
}
