// The slope parameters of every node of a grid from its surface grid's cells: the time per node
// at 16,000 and at 64,000 nodes, printed with their ratio (about 1 while the cell lookup keeps to
// the grid's (grid, row, column) index; a lookup that scans the grid makes it grow with the size).
#include "scenarios/elevations_core.h"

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

// A scenario with one grid of `columns` x `rows` nodes on an inclined plane; answers (scenario, grid).
std::pair<int, int> buildGrid(plat::db::Database& db, int columns, int rows) {
    plat::db::Transaction t(&db);
    const int pr = insertReturning(
        t, "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('B', 1, 1) returning PR_ID");
    const int sc =
        insertReturning(t, QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, "
                                          "SC_UNITS, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT) values (%1, "
                                          "'S', 1, 1, 0, 2) returning SC_ID")
                               .arg(pr));
    const int gp =
        insertReturning(t, QStringLiteral("insert into GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT, "
                                          "GP_XMIN, GP_XMAX, GP_XSTEP, GP_YMIN, GP_YMAX, GP_YSTEP, "
                                          "GP_ELEVATION_AVG) values (%1, 'G', 1, 500000, %2, 10, "
                                          "5000000, %3, 10, 300) returning GP_ID")
                               .arg(sc)
                               .arg(500000 + 10 * (columns - 1))
                               .arg(5000000 + 10 * (rows - 1)));
    t.executeImmediate(QStringLiteral("execute procedure Set_Grid_avg_elev (%1, %2)").arg(gp).arg(sc));
    t.executeImmediate(
        QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = 300 + 0.02 * (GPD_X - 500000) - 0.01 * "
                       "(GPD_Y - 5000000) where GPD_GP_ID = %1")
            .arg(gp));
    t.commit();
    return {sc, gp};
}

double secondsPerNode(plat::db::Database& db, int columns, int rows) {
    const auto [sc, gp] = buildGrid(db, columns, rows);
    QElapsedTimer timer;
    timer.start();
    const kelb::elevations::SlopeRun run = kelb::elevations::calcGridSlopes(db, {sc, "S"}, {gp, "G"});
    const double seconds = timer.nsecsElapsed() * 1e-9;
    std::printf("%7d nodes: %7.2f s (%d computed, %d outside)\n", columns * rows, seconds, run.computed,
                run.outside);
    return seconds / (columns * rows);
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
    const double small = secondsPerNode(db, 160, 100);
    const double large = secondsPerNode(db, 320, 200);
    std::printf("time per node, 64,000 against 16,000 nodes: %.2f\n", large / small);
    return 0;
}
