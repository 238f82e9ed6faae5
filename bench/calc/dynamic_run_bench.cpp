// End-to-end time of the dynamic grid run (100 x 100 nodes, 51 face positions, 510,000 rows)
// through the form's entry point, against one thread and one SQL text INSERT per row on a database
// of its own, and the same run through a private server on 127.0.0.1; then re-runs after changes,
// also while another program holds the calculation form.
#include "calc/dynamic_model.h"
#include "bench/support/bench_common.h"
#include "bench/support/calculate_form_peer.h"
#include "bench/support/engine_floor.h"
#include "bench/support/private_server.h"
#include "calc/dynamic_run.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 100;
constexpr int kSteps = 50;

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

using kelb::bench::exec;

qint64 scalar(plat::db::Transaction& t, const QString& sql) {
    plat::db::Statement q(&t, sql);
    q.open();
    const qint64 v = q.eof() || q.isNull(0) ? -1 : q.asInt64(0);
    q.close();
    return v;
}

double scalarDouble(plat::db::Transaction& t, const QString& sql) {
    plat::db::Statement q(&t, sql);
    q.open();
    const double v = q.eof() || q.isNull(0) ? 0.0 : q.asDouble(0);
    q.close();
    return v;
}

// The scenario: one active dynamic panel beside two inactive ones (the dynamic runs take exactly
// one), a 100 x 100 grid over and around it, the face advancing east in 50 steps.
void buildScenario(plat::db::Database& db, int& scenario, int& grid, int side = kSide,
                   int* projectId = nullptr) {
    exec(db, QStringLiteral("INSERT INTO PROJECTS (PR_CODE) VALUES ('BENCH')"));
    plat::db::Transaction t(&db);
    const int project = int(scalar(t, QStringLiteral("SELECT MAX(PR_ID) FROM PROJECTS")));
    if (projectId)
        *projectId = project;
    t.executeImmediate(
        QStringLiteral("INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, "
                       "SC_CALC_DYNAM_ON_MEAS) VALUES (%1, 'DYN', 0, 0, 0)")
            .arg(project));
    scenario = int(scalar(t, QStringLiteral("SELECT MAX(SC_ID) FROM SCENARIOS")));
    for (int i = 0; i < 3; ++i)
        t.executeImmediate(
            QStringLiteral(
                "INSERT INTO RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_DYNAMIC_OPT, "
                "RP_DYNAMIC_RATE, RP_DYNAMIC_TIME_FACTOR, RP_DYNAMIC_ADV_DIRECTION, "
                "RP_DYNAMIC_FACE_START_LOC, RP_DYNAMIC_STEPS, RP_DYNAMIC_INCREMENT, RP_WEST_BOUNDARY, "
                "RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, RP_NORTH_BOUNDARY, RP_SUBS_FACTOR_OPT, "
                "RP_SUBS_FACTOR, RP_EXTR_THICKNESS, RP_TANB, RP_ELEVATION, RP_BS_STRAIN, RP_SLOPE_COEFF, "
                "RP_EDGE_EFFECT_OPT, RP_WEST_BOUNDARY_EDGE, RP_EAST_BOUNDARY_EDGE, "
                "RP_SOUTH_BOUNDARY_EDGE, RP_NORTH_BOUNDARY_EDGE) VALUES (%1, 'P%2', %3, 1, 10, 0.05, 1, "
                "%4, %5, 20, %7, %6, 0, 1000, 0, 60, 2, 2, -300, 0.3, 0.5, 2, 10, 10, 10, 10)")
                .arg(scenario)
                .arg(i + 1)
                .arg(i == 0 ? 1 : 0)
                .arg(1200.0 * i + 40.0)
                .arg(kSteps)
                .arg(1200.0 * i + 1000.0)
                .arg(1200.0 * i));
    t.executeImmediate(
        QStringLiteral("INSERT INTO GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT, GP_SLOPE_CORR_OPT, "
                       "GP_GRID_ROWS, GP_GRID_COLUMNS) VALUES (%1, 'G', 1, 1, %2, %2)")
            .arg(scenario)
            .arg(side));
    grid = int(scalar(t, QStringLiteral("SELECT MAX(GP_ID) FROM GRID_POINTS")));
    plat::db::Statement s(
        &t, QStringLiteral("INSERT INTO GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, "
                           "GPD_Z, GPD_COL, GPD_ROW, GPD_SLOPE_ASPECT_ANGLE, GPD_SLOPE_ANGLE) "
                           "VALUES (?, ?, ?, ?, 0, ?, ?, 30, 5)"));
    const double step = 16.0 * (kSide - 1) / (side - 1);
    for (int row = 1; row <= side; ++row)
        for (int col = 1; col <= side; ++col) {
            s.setInt64(0, scenario);
            s.setInt64(1, grid);
            s.setDouble(2, -300.0 + step * (col - 1));
            s.setDouble(3, -300.0 + step * (row - 1));
            s.setInt64(4, col);
            s.setInt64(5, row);
            s.execute();
        }
    t.commit();
}

// The straightforward way: inputs read row by row, one thread, per node a DELETE and per face
// position an INSERT, each a statement text of its own.
void textWay(plat::db::Transaction& tr, int scenario, int grid) {
    kelb::DynamicPanel panel;
    {
        plat::db::Statement q(
            &tr,
            QStringLiteral(
                "SELECT RP_DYNAMIC_RATE, RP_DYNAMIC_TIME_FACTOR, RP_DYNAMIC_ADV_DIRECTION, "
                "RP_DYNAMIC_FACE_START_LOC, "
                "RP_DYNAMIC_STEPS, RP_DYNAMIC_INCREMENT, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, "
                "RP_SOUTH_BOUNDARY, "
                "RP_NORTH_BOUNDARY, RP_WEST_BOUNDARY_EDGE, RP_EAST_BOUNDARY_EDGE, RP_SOUTH_BOUNDARY_EDGE, "
                "RP_NORTH_BOUNDARY_EDGE, RP_SUBS_FACTOR, RP_EXTR_THICKNESS, RP_TANB, RP_ELEVATION, "
                "RP_BS_STRAIN, "
                "RP_SLOPE_COEFF FROM RECT_PANELS WHERE RP_SC_ID = ") +
                QString::number(scenario) + QStringLiteral(" AND RP_ACTIVE_OPT = 1"));
        q.open();
        int i = 0;
        panel.dynamicOption = 1;
        panel.rate = q.asDouble(i++);
        panel.timeFactor = q.asDouble(i++);
        panel.direction = int(q.asInt64(i++));
        panel.faceStart = q.asDouble(i++);
        panel.steps = int(q.asInt64(i++));
        panel.increment = q.asDouble(i++);
        panel.west = q.asDouble(i++);
        panel.east = q.asDouble(i++);
        panel.south = q.asDouble(i++);
        panel.north = q.asDouble(i++);
        panel.westEdge = q.asDouble(i++);
        panel.eastEdge = q.asDouble(i++);
        panel.southEdge = q.asDouble(i++);
        panel.northEdge = q.asDouble(i++);
        panel.subsFactor = q.asDouble(i++);
        panel.thickness = q.asDouble(i++);
        panel.tanB = q.asDouble(i++);
        panel.seamElevation = q.asDouble(i++);
        panel.strainCoeff = q.asDouble(i++);
        panel.slopeCoeff = q.asDouble(i++);
        q.close();
    }
    plat::db::Statement nodes(&tr,
                              QStringLiteral("SELECT GPD_ID, GPD_X, GPD_Y, GPD_Z, GPD_SLOPE_ASPECT_ANGLE, "
                                             "GPD_SLOPE_ANGLE FROM GRID_POINT_DETAILS WHERE GPD_GP_ID = ") +
                                  QString::number(grid) + QStringLiteral(" ORDER BY GPD_ID"));
    struct Node {
        int id;
        double x, y, z, aspect, slope;
    };
    std::vector<Node> list;
    for (nodes.open(); !nodes.eof(); nodes.next())
        list.push_back({int(nodes.asInt64(0)), nodes.asDouble(1), nodes.asDouble(2), nodes.asDouble(3),
                        nodes.asDouble(4), nodes.asDouble(5)});
    nodes.close();
    const kelb::PanelEdges effective = kelb::effectiveEdges(panel, kelb::faceEdges(panel, panel.faceStart));
    for (const Node& n : list) {
        plat::db::Statement del(
            &tr, QStringLiteral("delete from GRID_POINT_DYN_RESULTS \r\nwhere  GPDR_GPD_ID = ") +
                     QString::number(n.id));
        del.execute();
        kelb::DynamicPointParams p;
        kelb::dynamicPointParams(panel, n.z, false, p);
        for (int i = 0; i <= panel.steps; ++i) {
            const kelb::PanelEdges face =
                kelb::advancedEdges(effective, panel.direction, i * panel.increment);
            const kelb::DynamicValues v =
                kelb::dynamicDeformation(face, panel.direction, n.x, n.y, p, panel.strainCoeff);
            const kelb::DynamicSlopeCorrection s =
                kelb::dynamicSlopeCorrection(v, true, panel.slopeCoeff, n.aspect, n.slope);
            plat::db::Statement ins(
                &tr, kelb::gridDynamicInsertText(grid, n.id, scenario,
                                                 kelb::intervalDistanceToFace(panel, i, n.x, n.y),
                                                 kelb::gridDynamicRowValues(v, s)));
            ins.execute();
        }
    }
    tr.commit();
}

struct Check {
    qint64 rows;
    double su, vx, ey;
};

Check check(plat::db::Database& db) {
    plat::db::Transaction t(&db, {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    Check c{scalar(t, QStringLiteral("SELECT COUNT(*) FROM GRID_POINT_DYN_RESULTS")),
            scalarDouble(t, QStringLiteral("SELECT SUM(GPDR_SU) FROM GRID_POINT_DYN_RESULTS")),
            scalarDouble(t, QStringLiteral("SELECT SUM(GPDR_VX_SLOPE_FINAL) FROM GRID_POINT_DYN_RESULTS")),
            scalarDouble(t, QStringLiteral("SELECT SUM(GPDR_EY) FROM GRID_POINT_DYN_RESULTS"))};
    t.commit();
    return c;
}

// The write calls this process has made (the engine writes each page with one synchronous call on
// a database with forced writes): a figure of a run that the machine's other work does not move.
qint64 writeCalls() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return 0;
}

// The write calls of each run, in order.
std::vector<qint64> gRunWrites;

// One run through the entry point the form's button calls; its wall time.
double formRun(plat::db::Database& db, int scenario, int grid, bool* completed = nullptr) {
    kelb::DynamicRunInput input;
    input.SC_ID = scenario;
    input.GP_ID = grid;
    const qint64 writes = writeCalls();
    const auto start = std::chrono::steady_clock::now();
    const bool done = kelb::runDynamicCalculation(db, input, nullptr).completed;
    const double wall = seconds(start);
    gRunWrites.push_back(writeCalls() - writes);
    if (completed)
        *completed = done;
    return wall;
}

// The user changes the panel's advance rate before the next run: every row changes.
void changeRate(plat::db::Database& db, int scenario, int step) {
    exec(db, QStringLiteral(
                 "UPDATE RECT_PANELS SET RP_DYNAMIC_RATE = %1 WHERE RP_SC_ID = %2 AND RP_ACTIVE_OPT = 1")
                 .arg(10.0 + 0.25 * step)
                 .arg(scenario));
}

// Eight re-runs in a row, each after a change; the slowest and the mean.
std::pair<double, double> eightReRuns(plat::db::Database& db, int scenario, int grid, int firstStep) {
    double worst = 0, sum = 0;
    for (int k = 0; k < 8; ++k) {
        changeRate(db, scenario, firstStep + k);
        const double t = formRun(db, scenario, grid);
        worst = std::max(worst, t);
        sum += t;
    }
    return {worst, sum / 8};
}

QString freshDatabase(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (!QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), path))
        return QString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace

// The run's rows stored by a loop inside the engine of \p db (a fresh copy of the master, embedded
// or on a server): the engine's own cost of them, without the program's calls.
double engineLoopOn(plat::db::Database& db, qint64 rows) {
    int scenario = 0, grid = 0;
    buildScenario(db, scenario, grid);
    return kelb::bench::engineLoopSeconds(
        db, {{QStringLiteral("insert into GRID_POINT_DYN_RESULTS (GPDR_GP_ID, GPDR_GPD_ID, GPDR_SC_ID, "
                             "GPDR_DIST_TO_FACE, GPDR_EX, GPDR_EX_FINAL, GPDR_EY, GPDR_EY_FINAL, "
                             "GPDR_GXY_FINAL, GPDR_SU, GPDR_SU_FINAL, GPDR_TX, GPDR_TX_FINAL, GPDR_TY, "
                             "GPDR_TY_FINAL, GPDR_VX, GPDR_VX_FINAL, GPDR_VX_SLOPE, GPDR_VX_SLOPE_FINAL, "
                             "GPDR_VY, GPDR_VY_FINAL, GPDR_VY_SLOPE, GPDR_VY_SLOPE_FINAL) values (%1, "
                             "1 + :i / %3, %2, :d, :d + 1, :d + 2, :d + 3, :d + 4, :d + 5, :d + 6, "
                             ":d + 7, :d + 8, :d + 9, :d + 10, :d + 11, :d + 12, :d + 13, :d + 14, "
                             ":d + 15, :d + 16, :d + 17, :d + 18, :d + 19)")
                  .arg(grid)
                  .arg(scenario)
                  .arg(kSteps + 1),
              rows}});
}

int main(int argc, char** argv) {
    const int peer = kelb::bench::runAsCalculateFormPeer(argc, argv);
    if (peer >= 0)
        return peer;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = freshDatabase(dir, QStringLiteral("bench.fdb"));
    const QString textPath = freshDatabase(dir, QStringLiteral("text.fdb"));
    const QString seriesPath = freshDatabase(dir, QStringLiteral("series.fdb"));
    if (path.isEmpty() || textPath.isEmpty() || seriesPath.isEmpty()) {
        std::fprintf(stderr, "build the master databases first (%s)\n", KELB_BIN_DIR);
        return 1;
    }
    const QStringList params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                                QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")};
    // Our run and the same rows stored by a loop inside the engine (the engine's own cost of
    // them), each on a fresh database, in turn and the best of three each; the last run's database
    // stays for the checks.
    std::unique_ptr<plat::db::Database> ourDb;
    bool completed = true;
    qint64 runRows = 0;
    const auto [ours, loop] = kelb::bench::bestOfInterleaved(
        3,
        [&](int round) {
            ourDb.reset();
            ourDb = std::make_unique<plat::db::Database>(
                round == 0 ? path : freshDatabase(dir, QStringLiteral("bench_%1.fdb").arg(round)), params);
            ourDb->connect();
            int scenario = 0, grid = 0;
            buildScenario(*ourDb, scenario, grid);
            bool done = false;
            const double seconds = formRun(*ourDb, scenario, grid, &done);
            completed &= done;
            runRows = check(*ourDb).rows;
            return seconds;
        },
        [&](int round) {
            plat::db::Database loopDb(freshDatabase(dir, QStringLiteral("loop_%1.fdb").arg(round)), params);
            loopDb.connect();
            return engineLoopOn(loopDb, runRows);
        });
    plat::db::Database& db = *ourDb;
    const Check a = check(db);

    // "--ours-only" skips the slow way (for profiling).
    if (app.arguments().contains(QStringLiteral("--ours-only"))) {
        std::printf("ours: %.2f s, %lld rows\n", ours, static_cast<long long>(a.rows));
        return completed ? 0 : 2;
    }
    // The straightforward way on a database of its own, over the same scenario.
    plat::db::Database textDb(textPath, params);
    textDb.connect();
    int textScenario = 0, textGrid = 0;
    buildScenario(textDb, textScenario, textGrid);
    plat::db::Transaction tr(
        &textDb, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    auto start = std::chrono::steady_clock::now();
    textWay(tr, textScenario, textGrid);
    const double text = seconds(start);
    const Check b = check(textDb);

    std::printf("dynamic grid run, %d nodes x %d face positions = %lld rows (completed: %s)\n", kSide * kSide,
                kSteps + 1, static_cast<long long>(a.rows), completed ? "yes" : "no");
    std::printf("  ours (all cores, the bulk writer; best of 3):  %8.2f s  %9.0f rows/s\n", ours,
                a.rows / ours);
    std::printf("  one text INSERT per row, 1 thread:  %8.2f s  %9.0f rows/s\n", text, b.rows / text);
    std::printf("  ratio: %.1fx   (target >= 10)\n", text / ours);
    std::printf(
        "  the engine alone, the same rows by a loop inside it (best of 3, in turn with ours): %.2f s "
        "(the text way / this: %.1fx)\n",
        loop, text / loop);
    std::printf("  ours / the loop: %.2f x   (target <= 1.2)\n", ours / loop);
    // Measured on a quiet 15-core machine: the synchronous page writes take about 7 s of the run
    // (16,500 of them, fewer than the loop's); of the writing thread's processor time about half is
    // the engine's and a few per cent the program's own; fewer compute threads (2 or 4) change
    // nothing. What the loop saves is the call per row: each is one request started and ended,
    // with its savepoint and its message. Fewer calls cost more, the engine's work per row growing
    // with the rows a statement carries: 20 and 40 rows an EXECUTE BLOCK took 28.4 and 31.0 s, an
    // INSERT ... SELECT of a UNION ALL of 20 and 40 rows 28.6 and 33.4 s, one prepared statement
    // per row 21.4-21.6 s.
    std::printf("    the rest is the engine's: one statement call per row that the loop inside the engine "
                "does not make; blocks of rows a call take longer (see the comment here)\n");
    const bool same = a.rows == b.rows && std::fabs(a.su - b.su) <= 1e-9 * std::fabs(a.su) &&
                      std::fabs(a.vx - b.vx) <= 1e-9 * std::fabs(a.vx) + 1e-12 &&
                      std::fabs(a.ey - b.ey) <= 1e-9 * std::fabs(a.ey) + 1e-12;
    std::printf("  same stored values: %s (sum SU %.6g / %.6g)\n", same ? "yes" : "NO", a.su, b.su);

    // The same run through a server, each time on a database of its own there, in turn with the
    // same loop inside the server's engine and the best of three each, as embedded above.
    // What bounds it, measured on a quiet 15-core machine with perf and strace on the server: the
    // server's engine stores the same rows by its loop as fast as the embedded one (0.92 x), and
    // its synchronous page writes take about 5 s of the run, but the rows arrive as EXECUTE BLOCKs
    // of 25 rows, 20,400 of them, about 2 ms each: the server's worker thread is busy 60 % of that
    // (60 % of it inside the engine, where a row of a block costs more than a row of one prepared
    // statement, see the comment at the embedded ratio) and waits the rest for the next block
    // (the answer's way back, the client's turn and the server's hand-over of the request to its
    // worker). Blocks of 10 rows took as long as blocks of 25 (55 s and 56 s in one pair of runs).
    // The same run moved between 42 and 67 s from run to run on the same machine.
    {
        kelb::bench::PrivateServer server;
        if (server.start()) {
            bool serverCompleted = true, sameRows = true;
            qint64 trips = 0;
            const auto [remote, remoteLoop] = kelb::bench::bestOfInterleaved(
                3,
                [&](int round) {
                    plat::db::Database serverDb(
                        server.copyIn(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"),
                                      QStringLiteral("dynamic_%1.fdb").arg(round)),
                        server.params());
                    serverDb.connect();
                    int serverScenario = 0, serverGrid = 0;
                    buildScenario(serverDb, serverScenario, serverGrid);
                    bool done = false;
                    const qint64 before = kelb::bench::requestsSentTo(server.port());
                    const double seconds = formRun(serverDb, serverScenario, serverGrid, &done);
                    trips = kelb::bench::requestsSentTo(server.port()) - before;
                    serverCompleted &= done;
                    const Check c = check(serverDb);
                    sameRows &= c.rows == a.rows && std::fabs(c.su - a.su) <= 1e-9 * std::fabs(a.su);
                    serverDb.disconnect();
                    return seconds;
                },
                [&](int round) {
                    plat::db::Database loopDb(server.copyIn(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"),
                                                            QStringLiteral("dynamic_loop_%1.fdb").arg(round)),
                                              server.params());
                    loopDb.connect();
                    return engineLoopOn(loopDb, a.rows);
                });
            std::printf(
                "  through a server on 127.0.0.1 (best of 3): %8.2f s = %.2f x embedded   (target <= 2; %lld "
                "round trips; %s, %s rows)\n",
                remote, remote / ours, static_cast<long long>(trips),
                serverCompleted ? "completed" : "NOT COMPLETED", sameRows ? "same" : "OTHER");
            std::printf(
                "  the server's engine alone, the same loop inside it: %.2f s (= %.2f x the embedded loop)\n",
                remoteLoop, remoteLoop / loop);
        } else {
            std::printf("  through a server: NOT MEASURED, the private server did not start\n");
        }
    }

    // What users do next, on a 40 x 40 grid (81,600 rows a run) so the series stays short: a
    // re-run after changing the panel, eight re-runs in a row, and eight more while a second
    // program holds the calculation form open on the same database.
    constexpr int kSeriesSide = 40;
    plat::db::Database seriesDb(seriesPath, params);
    seriesDb.connect();
    int seriesScenario = 0, seriesGrid = 0, seriesProject = 0;
    buildScenario(seriesDb, seriesScenario, seriesGrid, kSeriesSide, &seriesProject);
    // The first run the best of three, two of them on fresh databases of their own: the ratios
    // below are taken to it, and one slow flush to disk would decide them all.
    double bestFirst = 1e300;
    for (int round = 1; round < 3; ++round) {
        plat::db::Database other(freshDatabase(dir, QStringLiteral("series_%1.fdb").arg(round)), params);
        other.connect();
        int otherScenario = 0, otherGrid = 0;
        buildScenario(other, otherScenario, otherGrid, kSeriesSide);
        bestFirst = std::min(bestFirst, formRun(other, otherScenario, otherGrid));
    }
    const std::size_t firstRun = gRunWrites.size();
    const double first = std::min(bestFirst, formRun(seriesDb, seriesScenario, seriesGrid));
    changeRate(seriesDb, seriesScenario, 1);
    const double rerun = formRun(seriesDb, seriesScenario, seriesGrid);
    const auto alone = eightReRuns(seriesDb, seriesScenario, seriesGrid, 2);
    std::pair<double, double> withForm{0, 0};
    bool peerReady = false;
    {
        kelb::bench::CalculateFormPeer form;
        peerReady = form.start(seriesPath, seriesProject, seriesScenario);
        if (peerReady)
            withForm = eightReRuns(seriesDb, seriesScenario, seriesGrid, 10);
        form.stop();
    }
    std::printf("series, %d nodes x %d face positions = %d rows a run\n", kSeriesSide * kSeriesSide,
                kSteps + 1, kSeriesSide * kSeriesSide * (kSteps + 1));
    std::printf("  first run (best of 3)        %8.2f s\n", first);
    std::printf("  re-run, panel changed        %8.2f s = %.2f x the first\n", rerun, rerun / first);
    std::printf(
        "  8 re-runs, panel changed     slowest %.2f s = %.2f x the first, mean %.2f s   (target <= 1.2)\n",
        alone.first, alone.first / first, alone.second);
    if (peerReady)
        std::printf(
            "  8 more, form open elsewhere  slowest %.2f s = %.2f x the first, mean %.2f s   (target <= "
            "1.2)\n",
            withForm.first, withForm.first / first, withForm.second);
    else
        std::printf(
            "  8 more, form open elsewhere  NOT MEASURED: the second program did not show its form\n");
    const qint64 firstWrites = gRunWrites[firstRun];
    const qint64 mostWrites =
        *std::max_element(gRunWrites.begin() + std::ptrdiff_t(firstRun) + 1, gRunWrites.end());
    std::printf("  write calls a run            first %lld, re-runs at most %lld = %.2f x the first\n",
                static_cast<long long>(firstWrites), static_cast<long long>(mostWrites),
                double(mostWrites) / double(std::max<qint64>(firstWrites, 1)));
    return same && completed ? 0 : 2;
}
