// The final calculation on a 200 x 200 grid under 10 rectangular panels and under 10 parcels of 12
// vertices, as users run it: a first run (against the same run done one text UPDATE per point on
// one thread, stored values compared), a re-run after a change, eight re-runs in a row, and eight
// more while a second program holds the calculation form open on the same database; the first run
// and a re-run through a private server on 127.0.0.1 against the same embedded; and a first run
// while one and while two other programs' calculation forms read the scenario's results, through
// the run's entry point and as the calculation form's click.
#include "calc/final_run.h"

#include "bench/support/bench_common.h"
#include "bench/support/calculate_form_peer.h"
#include "bench/support/engine_counters.h"
#include "bench/support/private_server.h"
#include "calc/U2DGridStrainWithVertical.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using kelb::bench::Counters;
using kelb::bench::printCounters;
using kelb::bench::processCpu;
using kelb::bench::ProcessCpu;
using kelb::bench::readCounters;

constexpr int kColumns = 200;
constexpr int kRows = 200;
constexpr double kStep = 10.0;

using kelb::bench::insertReturning;
using kelb::bench::kEmbeddedParams;

// One database file with its connection and the transaction the runs use.
struct Db {
    explicit Db(const QString& path, const QStringList& params = kEmbeddedParams) : database(path, params) {
        database.connect();
        transaction = std::make_unique<plat::db::Transaction>(
            &database, QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                   QStringLiteral("nowait")});
    }
    void exec(const QString& sql) {
        plat::db::Transaction t(&database);
        t.executeImmediate(sql);
        t.commit();
    }
    plat::db::Database database;
    std::unique_ptr<plat::db::Transaction> transaction;
};

// A project with one scenario of the given mine plan over a 200 x 200 grid at elevation 400.
int buildScenario(Db& db, int minePlan, int* projectId) {
    plat::db::Transaction t(&db.database);
    const int pr = insertReturning(
        t, "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('B', 1, 1) returning PR_ID");
    *projectId = pr;
    const int sc =
        insertReturning(t, QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, "
                                          "SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, SC_PP_COUNT, SC_RP_COUNT) "
                                          "values (%1, 'S', 1, %2, 0, 10, 10) returning SC_ID")
                               .arg(pr)
                               .arg(minePlan));
    for (int k = 0; k < 10; ++k) {
        const double x0 = 100.0 + (k % 5) * 380.0, y0 = 150.0 + (k / 5) * 900.0;
        if (minePlan == 0) {
            t.executeImmediate(
                QStringLiteral("insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_PARCEL_OPT, "
                               "RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, RP_NORTH_BOUNDARY, "
                               "RP_ELEVATION, RP_EXTR_THICKNESS, RP_SUBS_FACTOR, RP_SUBS_FACTOR_OPT, "
                               "RP_BS_STRAIN, RP_TANB, RP_SLOPE_COEFF, RP_EDGE_EFFECT_OPT, "
                               "RP_EDGE_EFFECT_AVERAGE) values (%1, 'R%2', 1, 0, %3, %4, %5, %6, 0, 2, 60, "
                               "0, 0.3, 2, 0.5, 3, 15)")
                    .arg(sc)
                    .arg(k)
                    .arg(x0)
                    .arg(x0 + 300)
                    .arg(y0)
                    .arg(y0 + 700));
        } else {
            const int pp = insertReturning(
                t,
                QStringLiteral(
                    "insert into POLY_PANELS (PP_SC_ID, PP_CODE, PP_ACTIVE_OPT, PP_PARCEL_OPT, PP_ELEVATION, "
                    "PP_ELEVATION_AVG_OPT, PP_EXTR_THICKNESS, PP_SUBS_FACTOR, PP_SUBS_FACTOR_OPT, "
                    "PP_BS_STRAIN, PP_TANB, PP_SLOPE_COEFF, PP_EDGE_EFFECT_OPT) values (%1, 'P%2', 1, 0, 0, "
                    "1, 2, 60, 0, 0.3, 2, 0.5, 0) returning PP_ID")
                    .arg(sc)
                    .arg(k));
            // Twelve vertices, counter-clockwise, the last one closing the outline.
            const double cx = x0 + 150, cy = y0 + 350;
            for (int v = 0; v < 12; ++v) {
                const double a = (v % 11) * 2 * 3.141592653589793 / 11;
                const double rx = 150 * (1 + 0.15 * std::cos(3 * a)), ry = 350 * (1 + 0.1 * std::sin(2 * a));
                t.executeImmediate(
                    QStringLiteral("insert into POLY_PANEL_POINTS (PPP_SC_ID, PPP_PP_ID, PPP_ORDER, "
                                   "PPP_ACTIVE_OPT, PPP_X, PPP_Y, PPP_Z) values (%1, %2, %3, 1, %4, %5, 0)")
                        .arg(sc)
                        .arg(pp)
                        .arg(v + 1)
                        .arg(cx + rx * std::cos(a), 0, 'g', 17)
                        .arg(cy + ry * std::sin(a), 0, 'g', 17));
            }
        }
    }
    const int gp = insertReturning(
        t, QStringLiteral("insert into GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT, "
                          "GP_GRID_COLUMNS, GP_GRID_ROWS, GP_SLOPE_CORR_OPT, GP_GPD_NO_POINTS) "
                          "values (%1, 'G', 1, %2, %3, 1, %4) returning GP_ID")
               .arg(sc)
               .arg(kColumns)
               .arg(kRows)
               .arg(kColumns * kRows));
    plat::db::Statement s(
        &t, "insert into GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, GPD_Z, GPD_COL, GPD_ROW, "
            "GPD_SLOPE_ASPECT_ANGLE, GPD_SLOPE_ANGLE) values (:S, :G, :X, :Y, :Z, :C, :R, :A, :B)");
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            s.param("S").setInteger(sc);
            s.param("G").setInteger(gp);
            s.param("X").setDouble(-100 + (c - 1) * kStep);
            s.param("Y").setDouble(-100 + (r - 1) * kStep);
            s.param("Z").setDouble(400 + 0.01 * c);
            s.param("C").setInteger(c);
            s.param("R").setInteger(r);
            s.param("A").setDouble((c * 7) % 360);
            s.param("B").setDouble((r % 10) * 0.5);
            s.execute();
        }
    t.commit();
    return sc;
}

// The run as one statement text per point on one thread: the per-point values are formatted into
// the text and the server parses each statement.
double runOneStatementPerPoint(Db& db, int sc) {
    QElapsedTimer timer;
    timer.start();
    plat::db::Transaction& t = *db.transaction;
    const kelb::FinalRunInput in = kelb::ReadFinalRunInput(t, sc);
    const bool rect = in.kind == kelb::FinalRunKind::RectGrid;
    const auto rectKernels = kelb::rectPanelKernels(in.panels);
    const auto polyKernels = kelb::parcelKernels(in.parcels);
    const double C = rect ? in.panels.back().RP_SLOPE_COEFF : in.parcels.back().PP_SLOPE_COEFF;
    std::vector<kelb::PointDeformationSum> sums(in.points.size());
    plat::db::Statement text(&t);
    for (std::size_t i = 0; i < in.points.size(); ++i) {
        const kelb::PredictionPoint& p = in.points[i];
        sums[i] = rect ? kelb::computeRectPoint(rectKernels, p, C)
                       : kelb::computePolyPoint(polyKernels, p, C, false, nullptr);
        text.setSql(kelb::gridUpdateText(p.id, kelb::gridResultValues(sums[i], rect)));
        text.execute();
    }
    for (const kelb::GridInput& g : in.grids) {
        kelb::T2DGridStrainSolver solver(g.GP_GRID_COLUMNS, g.GP_GRID_ROWS);
        for (std::size_t i = g.first; i < g.first + g.count; ++i) {
            const auto& p = in.points[i];
            const auto& s = sums[i];
            solver.SetNode(p.col, p.row, {p.x, p.y, p.z}, {s.VX_SLOPE, s.VY_SLOPE, s.d.SU}, p.id, false);
        }
        solver.CalculateStrains();
        for (std::size_t i = g.first; i < g.first + g.count; ++i) {
            const auto& p = in.points[i];
            const auto strain = solver.GetNode(p.col, p.row).Strain;
            text.setSql(kelb::groundStrainUpdateText(p.id, 1000 * strain->Exx_WithVertical,
                                                     1000 * strain->Eyy_WithVertical,
                                                     1000 * strain->GammaXY_WithVertical));
            text.execute();
        }
    }
    text.setSql(
        QStringLiteral("update scenarios set\r\n  sc_date_calc_fin_last = 'now'\r\n  where sc_id = %1")
            .arg(sc));
    text.execute();
    t.commit();
    return timer.nsecsElapsed() * 1e-9;
}

std::vector<QVariantList> storedResults(Db& db) {
    plat::db::Transaction t(&db.database);
    plat::db::Statement s(&t, QStringLiteral("select GPD_ID, %1 from GRID_POINT_DETAILS order by GPD_ID")
                                  .arg(kelb::gridResultColumns().join(",")));
    std::vector<QVariantList> out;
    for (s.open(); !s.eof(); s.next()) {
        QVariantList row;
        for (int i = 0; i < s.fieldCount(); ++i)
            row << (s.isNull(i) ? QVariant() : QVariant(s.asDouble(i)));
        out.push_back(row);
    }
    s.close();
    t.commit();
    return out;
}

// One run through the entry point the form calls, in its own snapshot transaction.
kelb::FinalRunResult runOnce(Db& db, int sc, unsigned threads = 0) {
    kelb::FinalRunOptions options;
    options.threads = threads;
    return kelb::RunFinalCalculation(db.database, sc, options);
}

// The user changes one panel or parcel (its thickness) before the next run.
void changeInput(Db& db, int minePlan, int step) {
    db.exec(minePlan == 0
                ? QStringLiteral("update RECT_PANELS set RP_EXTR_THICKNESS = %1 where RP_CODE = 'R3'")
                      .arg(2 + 0.1 * step)
                : QStringLiteral("update POLY_PANELS set PP_EXTR_THICKNESS = %1 where PP_CODE = 'P3'")
                      .arg(2 + 0.1 * step));
}

struct Timed {
    double seconds = 0;
    kelb::FinalRunResult result;
};

Timed timedRun(Db& db, int sc) {
    QElapsedTimer timer;
    timer.start();
    Timed t;
    t.result = runOnce(db, sc);
    t.seconds = timer.nsecsElapsed() * 1e-9;
    return t;
}

// Eight re-runs in a row, each after a change of one panel; their slowest and their mean.
std::pair<double, double> eightReRuns(Db& db, int sc, int minePlan, int firstStep, int* written) {
    double worst = 0, sum = 0;
    *written = 0;
    for (int k = 0; k < 8; ++k) {
        changeInput(db, minePlan, firstStep + k);
        const Timed t = timedRun(db, sc);
        worst = std::max(worst, t.seconds);
        sum += t.seconds;
        *written += t.result.rowsWritten;
    }
    return {worst, sum / 8};
}

// A scenario's database file before any run, copied for each run that starts from it.
struct ScenarioBase {
    QString base;
    int sc = 0;
    int project = 0;
};

// The scenario of the mine plan in a database file of its own, before any run.
ScenarioBase buildBase(int minePlan, const QTemporaryDir& dir) {
    ScenarioBase e;
    e.base = dir.filePath(QStringLiteral("%1_base.fdb").arg(minePlan));
    QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), e.base);
    QFile::setPermissions(e.base, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Db db(e.base);
    e.sc = buildScenario(db, minePlan, &e.project);
    return e;
}

ScenarioBase benchCase(const char* title, int minePlan, const QTemporaryDir& dir) {
    const ScenarioBase built = buildBase(minePlan, dir);
    const QString& base = built.base;
    const int sc = built.sc, project = built.project;
    const QString oursPath = dir.filePath(QStringLiteral("%1_ours.fdb").arg(minePlan));
    const QString partPath = dir.filePath(QStringLiteral("%1_part.fdb").arg(minePlan));
    QFile::copy(base, oursPath);
    QFile::copy(base, partPath);

    // The first run the best of three, two of them on fresh copies of their own: the re-runs'
    // ratios are taken to it, and one slow flush to disk would decide them all.
    Timed first;
    first.seconds = 1e300;
    for (int round = 1; round < 3; ++round) {
        const QString other = dir.filePath(QStringLiteral("%1_first_%2.fdb").arg(minePlan).arg(round));
        kelb::bench::freshCopy(base, other);
        Db db(other);
        const Timed t = timedRun(db, sc);
        if (t.seconds < first.seconds)
            first = t;
    }
    Db ours(oursPath);
    {
        const Timed t = timedRun(ours, sc);
        if (t.seconds < first.seconds)
            first = t;
    }
    const kelb::FinalRunResult& r = first.result;
    const auto a = storedResults(ours);

    Db part(partPath);
    const double partSeconds = runOneStatementPerPoint(part, sc);
    const auto b = storedResults(part);
    // Values that differ at all, and those that differ by more than the last binary digits the
    // server's own text-to-number conversion can leave behind (it misreads some tiny exponents).
    std::size_t differing = 0, beyondLastDigits = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        for (int c = 0; c < a[i].size(); ++c) {
            if (a[i][c] == b[i][c])
                continue;
            ++differing;
            const double x = a[i][c].toDouble(), y = b[i][c].toDouble();
            if (a[i][c].isNull() != b[i][c].isNull() || std::fabs(x - y) > 4e-16 * std::fabs(x))
                ++beyondLastDigits;
        }
    beyondLastDigits += std::max(a.size(), b.size()) - std::min(a.size(), b.size());

    // What users do next: run again after changing a panel, and again, and again, also while
    // another program has the calculation form open on the same database.
    changeInput(ours, minePlan, 1);
    const Timed rerun = timedRun(ours, sc);
    const Timed unchanged = timedRun(ours, sc);
    int writtenAlone = 0, writtenWithForm = 0;
    const auto alone = eightReRuns(ours, sc, minePlan, 2, &writtenAlone);
    std::pair<double, double> withForm{0, 0};
    bool peerReady = false;
    {
        kelb::bench::CalculateFormPeer peer;
        peerReady = peer.start(oursPath, project, sc);
        if (peerReady)
            withForm = eightReRuns(ours, sc, minePlan, 10, &writtenWithForm);
        peer.stop();
    }

    // The compute phase alone, best of three on one thread and on all (the stored values are
    // written again unchanged): a phase of a few milliseconds would otherwise measure the first
    // run's cold caches and thread start-up as much as the work.
    double singleCompute = 0.0, allCompute = r.computeSeconds;
    for (int repeat = 0; repeat < 3; ++repeat) {
        const kelb::FinalRunResult single = runOnce(ours, sc, 1);
        singleCompute = repeat == 0 ? single.computeSeconds : std::min(singleCompute, single.computeSeconds);
        allCompute = std::min(allCompute, runOnce(ours, sc).computeSeconds);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double computeRatio = singleCompute / allCompute;

    std::printf("%s (%d x %d grid, %d points)\n", title, kColumns, kRows, r.points);
    std::printf(
        "  first run (best of 3)        %8.3f s   (read %.3f, compute %.3f, strains %.3f, write %.3f: "
        "%.0f rows/s)%s\n",
        first.seconds, r.readSeconds, r.computeSeconds, r.strainSeconds, r.writeSeconds,
        r.writeSeconds > 0 ? r.rowsWritten / r.writeSeconds : 0.0, r.completed ? "" : "  NOT COMPLETED");
    std::printf("  text UPDATE per point        %8.3f s   ratio %.2f x   (target >= 3)\n", partSeconds,
                partSeconds / first.seconds);
    std::printf(
        "  re-run, one panel changed    %8.3f s   %.2f x the first   (%d rows rewritten, write %.3f s)\n",
        rerun.seconds, rerun.seconds / first.seconds, rerun.result.rowsWritten, rerun.result.writeSeconds);
    std::printf("  re-run, nothing changed      %8.3f s   %.2f x the first   (%d rows rewritten)\n",
                unchanged.seconds, unchanged.seconds / first.seconds, unchanged.result.rowsWritten);
    std::printf(
        "  8 re-runs, a panel changed   slowest %.3f s = %.2f x the first, mean %.3f s   (target <= 1.2; "
        "%d rows rewritten)\n",
        alone.first, alone.first / first.seconds, alone.second, writtenAlone);
    if (peerReady)
        std::printf(
            "  8 more, form open elsewhere  slowest %.3f s = %.2f x the first, mean %.3f s   (target <= 1.2; "
            "%d rows rewritten)\n",
            withForm.first, withForm.first / first.seconds, withForm.second, writtenWithForm);
    else
        std::printf(
            "  8 more, form open elsewhere  NOT MEASURED: the second program did not show its form\n");
    std::printf("  compute 1 thread / %2u        %8.3f s / %.3f s = %.2f x   (target >= %.1f)\n", cores,
                singleCompute, allCompute, computeRatio, 0.7 * cores);
    std::printf("  stored values identical      %s (%zu rows x 18 values; %zu differ only in the server's "
                "last binary "
                "digit of a text value, %zu differ otherwise)\n\n",
                beyondLastDigits == 0 ? "yes" : "NO", a.size(), differing - beyondLastDigits,
                beyondLastDigits);
    return built;
}

// A first run and a re-run after a change, on a fresh copy of the scenario's base embedded or
// through the server, with the requests each sends (through the server).
struct Pair {
    Timed first, rerun;
    qint64 firstTrips = 0, rerunTrips = 0;
};

Pair firstRunAndReRunOn(Db& db, int sc, int minePlan, int port) {
    Pair p;
    qint64 before = port ? kelb::bench::requestsSentTo(port) : 0;
    p.first = timedRun(db, sc);
    if (port)
        p.firstTrips = kelb::bench::requestsSentTo(port) - before;
    changeInput(db, minePlan, 1);
    before = port ? kelb::bench::requestsSentTo(port) : 0;
    p.rerun = timedRun(db, sc);
    if (port)
        p.rerunTrips = kelb::bench::requestsSentTo(port) - before;
    return p;
}

// The first run and the re-run through the server against the same embedded, each the best of
// three, the two ways taken in turn so that the machine's other load weighs on both alike.
//
// Where the re-run's time through a server went (the "counters" mode: the monitoring tables'
// counts of the run's attachment and of the whole database, the server's processor time and
// context switches, the requests sent). A first run stores every node anew (see
// plat::db::BulkWriter::addGrownRow()), so it leaves its 40,000 old records behind, each with an
// entry in the table's four indexes. The next reader of the grid collects them: embedded the
// re-run's read did all 40,000 expunges itself (about 0.2 s on a quiet machine, its read 0.46 s
// against 0.26 s for the first run's). A Super server's garbage collector thread had been told of
// every deleted record's page and starts on them as soon as the re-run's transaction starts,
// page by page in ascending order; the read, one select of the grid's nodes by the index on the
// grid with a sort, took the same records in the same order. So both collected the same pages at
// the same time, each about half of the expunges, waiting for each other's page latches: three
// times the context switches of a read of clean rows and more processor time than collecting
// alone, and on a quiet machine a read of 1.74 s against 0.46 s embedded. The fetch batches were
// not the cause: the same read of clean rows takes 86 round trips and about the embedded time.
// Through a server the run now reads the nodes along the index on (grid, row, column), where each
// old record comes next to its new one, so the reader goes through the old records at half the
// pace and finds them already collected: the re-run's attachment then expunges none of them
// (against about 20,000 before), and the server's processor time for the read, the collector's
// work included, halves (0.9 s against 1.7-1.9 s) with a sixth of the context switches. Embedded, where no
// collector thread runs, the read stays as it was (that index walk costs a fifth more page fetches).
void serverCase(const ScenarioBase& embedded, int minePlan, const kelb::bench::PrivateServer& server,
                const QTemporaryDir& dir) {
    Pair local, remote;
    local.first.seconds = local.rerun.seconds = remote.first.seconds = remote.rerun.seconds = 1e300;
    bool completed = true;
    const auto keepBest = [](Pair& best, const Pair& p) {
        if (p.first.seconds < best.first.seconds) {
            best.first = p.first;
            best.firstTrips = p.firstTrips;
        }
        if (p.rerun.seconds < best.rerun.seconds) {
            best.rerun = p.rerun;
            best.rerunTrips = p.rerunTrips;
        }
    };
    for (int repeat = 0; repeat < 3; ++repeat) {
        const QString path = dir.filePath(QStringLiteral("local_%1.fdb").arg(minePlan));
        QFile::remove(path);
        QFile::copy(embedded.base, path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            Db db(path);
            const Pair p = firstRunAndReRunOn(db, embedded.sc, minePlan, 0);
            completed &= p.first.result.completed && p.rerun.result.completed;
            keepBest(local, p);
        }
        Db db(server.copyIn(embedded.base, QStringLiteral("final_%1.fdb").arg(minePlan)), server.params());
        const Pair p = firstRunAndReRunOn(db, embedded.sc, minePlan, server.port());
        completed &= p.first.result.completed && p.rerun.result.completed;
        keepBest(remote, p);
    }
    std::printf("  embedded and through a server on 127.0.0.1, best of 3 each%s\n",
                completed ? "" : "  NOT COMPLETED");
    std::printf(
        "    first run                  %8.3f s against %.3f s embedded = %.2f x   (target <= 2; %lld round "
        "trips, %d rows written)\n",
        remote.first.seconds, local.first.seconds, remote.first.seconds / local.first.seconds,
        remote.firstTrips, remote.first.result.rowsWritten);
    std::printf(
        "    re-run, one panel changed  %8.3f s against %.3f s embedded = %.2f x   (target <= 2; %lld round "
        "trips; read %.3f s against %.3f s)\n\n",
        remote.rerun.seconds, local.rerun.seconds, remote.rerun.seconds / local.rerun.seconds,
        remote.rerunTrips, remote.rerun.result.readSeconds, local.rerun.result.readSeconds);
}

// The copy of the scenario's base a first run starts from: a fresh file, or one on \p server.
QString freshCopy(const ScenarioBase& embedded, const QString& file, const QTemporaryDir& dir,
                  const kelb::bench::PrivateServer* server) {
    if (server)
        return server->copyIn(embedded.base, file);
    const QString name = dir.filePath(file);
    QFile::remove(name);
    QFile::copy(embedded.base, name);
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return name;
}

// ---------------------------------------------------------------------------------------------
// The engine's own counts (a mode for finding where a run's time goes; they do not move with
// the machine's load).

// A first run, a change and a re-run on a fresh copy (embedded or through \p server), with the
// engine's counts of each step (this attachment's / the database's) and the round trips.
void countersOn(const ScenarioBase& e, int minePlan, const QTemporaryDir& dir,
                const kelb::bench::PrivateServer* server) {
    const QString name = freshCopy(e, QStringLiteral("counters_%1.fdb").arg(minePlan), dir, server);
    Db db(name, server ? server->params() : kEmbeddedParams);
    const int port = server ? server->port() : 0;
    auto trips = [port] { return port ? kelb::bench::requestsSentTo(port) : 0; };
    const qint64 pid = server ? server->pid() : 0;
    ProcessCpu s0 = processCpu(pid);
    auto cpu = [&] {
        const ProcessCpu s1 = processCpu(pid);
        std::printf("      %s: %.0f ms processor time, %lld context switches\n",
                    pid ? "server" : "this process", s1.ms - s0.ms, s1.switches - s0.switches);
    };
    Counters c0 = readCounters(db.database);
    qint64 t0 = trips();
    const Timed first = timedRun(db, e.sc);
    Counters c1 = readCounters(db.database);
    std::printf("  %s\n", server ? "through the server" : "embedded");
    printCounters("first run", c0, c1);
    std::printf("      %.3f s (read %.3f, write %.3f), %lld round trips\n", first.seconds,
                first.result.readSeconds, first.result.writeSeconds, trips() - t0);
    cpu();
    changeInput(db, minePlan, 1);
    c0 = readCounters(db.database);
    t0 = trips();
    s0 = processCpu(pid);
    const Timed rerun = timedRun(db, e.sc);
    c1 = readCounters(db.database);
    printCounters("re-run", c0, c1);
    std::printf("      %.3f s (read %.3f, write %.3f), %lld round trips, %d rows written\n", rerun.seconds,
                rerun.result.readSeconds, rerun.result.writeSeconds, trips() - t0, rerun.result.rowsWritten);
    cpu();
    changeInput(db, minePlan, 2);
    c0 = readCounters(db.database);
    t0 = trips();
    s0 = processCpu(pid);
    QElapsedTimer timer;
    timer.start();
    {
        plat::db::Transaction t(&db.database, QStringList{QStringLiteral("concurrency")});
        const kelb::FinalRunInput in = kelb::ReadFinalRunInput(t, e.sc);
        t.commit();
    }
    const double readAgain = timer.nsecsElapsed() * 1e-9;
    c1 = readCounters(db.database);
    printCounters("the read alone after the re-run", c0, c1);
    std::printf("      %.3f s, %lld round trips\n", readAgain, trips() - t0);
    cpu();
}

using Readers = std::vector<std::unique_ptr<kelb::bench::CalculateFormPeer>>;

// `readers` other programs showing the scenario's results in \p name and reading them again every
// 250 ms; false when one of them did not start.
bool startReaders(Readers& peers, const QString& name, const ScenarioBase& embedded, int readers,
                  const kelb::bench::PrivateServer* server) {
    for (int k = 0; k < readers; ++k) {
        peers.push_back(std::make_unique<kelb::bench::CalculateFormPeer>());
        if (!peers.back()->start(name, embedded.project, embedded.sc, 250,
                                 server ? server->password() : QString()))
            return false;
    }
    return true;
}

// Stops the readers once each has read the new results at least once: their longest read.
double stopReaders(Readers& peers) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double longest = -1;
    for (auto& peer : peers) {
        peer->stop();
        longest = std::max(longest, peer->longestRead());
    }
    return longest;
}

// A first run on a fresh copy (embedded, or on \p server when given) while `readers` other
// programs show the scenario's results and read them again every 250 ms: the run, its storing
// phase and the readers' longest read.
struct BesideReaders {
    double seconds = -1, writeSeconds = -1, longestRead = -1;
};

BesideReaders firstRunBesideReaders(const ScenarioBase& embedded, int readers, const QTemporaryDir& dir,
                                    const kelb::bench::PrivateServer* server = nullptr) {
    const QString name = freshCopy(embedded, QStringLiteral("readers_%1.fdb").arg(readers), dir, server);
    Readers peers;
    if (!startReaders(peers, name, embedded, readers, server))
        return {};
    Db db(name, server ? server->params() : kEmbeddedParams);
    const Timed run = timedRun(db, embedded.sc);
    BesideReaders out;
    out.longestRead = stopReaders(peers);
    if (run.result.completed) {
        out.seconds = run.seconds;
        out.writeSeconds = run.result.writeSeconds;
    }
    return out;
}

// Whether the scenario's first run stored its results (its date of the last final run is set).
bool finalRunStored(const QString& name, int sc, const kelb::bench::PrivateServer* server) {
    Db db(name, server ? server->params() : kEmbeddedParams);
    plat::db::Transaction t(&db.database);
    plat::db::Statement s(
        &t, QStringLiteral("select SC_DATE_CALC_FIN_LAST from SCENARIOS where SC_ID = %1").arg(sc));
    s.open();
    const bool stored = !s.eof() && !s.isNull(0);
    s.close();
    t.commit();
    return stored;
}

// The same first run as a user starts it: the calculation form of this program, shown offscreen on
// the scenario, and its "Calculate Final Deformations" clicked, while `readers` other programs'
// forms read the scenario's results every 250 ms. The click lasts as the user waits: the run, the
// progress log and the form reading the new results afterwards.
BesideReaders clickBesideReaders(const ScenarioBase& embedded, int readers, const QTemporaryDir& dir,
                                 const kelb::bench::PrivateServer* server = nullptr) {
    const QString name =
        freshCopy(embedded, QStringLiteral("click_readers_%1.fdb").arg(readers), dir, server);
    Readers peers;
    if (!startReaders(peers, name, embedded, readers, server))
        return {};
    double seconds = -1;
    {
        kelb::bench::SilentDialogs dialogs;
        kelb::AppContext context(dialogs);
        kelb::bench::connectProjectDatabase(context, name, embedded.project,
                                            server ? server->password() : QString());
        auto form = std::make_unique<TfrmCalculate>(context);
        form->show();
        QCoreApplication::processEvents();
        form->LocateAndReopen(*form->QDD_Grid, embedded.sc);
        if (form->currentScenarioId() == embedded.sc) {
            QElapsedTimer timer;
            timer.start();
            form->btnCalculateFinal->click();
            seconds = timer.nsecsElapsed() * 1e-9;
        }
        form.reset();
        context.DMMain.reset();
    }
    BesideReaders out;
    out.longestRead = stopReaders(peers);
    if (seconds >= 0 && finalRunStored(name, embedded.sc, server))
        out.seconds = seconds;
    return out;
}

// Two rounds, each of a first run alone and beside one and two reading forms, taken in turn: the
// run through its entry point, then the same run as the form's click.
void readersCase(const ScenarioBase& embedded, const QTemporaryDir& dir,
                 const kelb::bench::PrivateServer* server = nullptr) {
    for (int round = 1; round <= 2; ++round) {
        const BesideReaders alone = firstRunBesideReaders(embedded, 0, dir, server);
        std::printf("  round %d: first run on a fresh copy alone %8.3f s (storing %.3f s)\n", round,
                    alone.seconds, alone.writeSeconds);
        for (int readers = 1; readers <= 2; ++readers) {
            const BesideReaders beside = firstRunBesideReaders(embedded, readers, dir, server);
            if (beside.seconds < 0) {
                std::printf("    beside %d reading form%s  NOT MEASURED\n", readers, readers > 1 ? "s" : " ");
                continue;
            }
            std::printf(
                "    beside %d reading form%s  %8.3f s = %.2f x alone   (target <= 1.5; storing %.3f s); the "
                "readers' longest read %.3f s (target <= 2)\n",
                readers, readers > 1 ? "s" : " ", beside.seconds, beside.seconds / alone.seconds,
                beside.writeSeconds, beside.longestRead);
        }
        const BesideReaders clickAlone = clickBesideReaders(embedded, 0, dir, server);
        if (clickAlone.seconds < 0) {
            std::printf("  round %d: the form's click  NOT MEASURED\n", round);
            continue;
        }
        std::printf("  round %d: the form's click on a fresh copy alone %8.3f s\n", round,
                    clickAlone.seconds);
        for (int readers = 1; readers <= 2; ++readers) {
            const BesideReaders beside = clickBesideReaders(embedded, readers, dir, server);
            if (beside.seconds < 0) {
                std::printf("    beside %d reading form%s  NOT MEASURED\n", readers, readers > 1 ? "s" : " ");
                continue;
            }
            std::printf("    beside %d reading form%s  %8.3f s = %.2f x alone; the readers' longest read "
                        "%.3f s\n",
                        readers, readers > 1 ? "s" : " ", beside.seconds, beside.seconds / clickAlone.seconds,
                        beside.longestRead);
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const int peer = kelb::bench::runAsCalculateFormPeer(argc, argv);
    if (peer >= 0)
        return peer;
    // The calculation form's click is timed on a form of this program, shown offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // "server": only the first run and the re-run embedded and through the server; "readers": only
    // the first runs beside reading forms, through the entry point and as the form's click
    // ("server-readers": those through the server alone); "counters": the engine's own counts of a
    // first run and a re-run, embedded and through the server (all on the rectangular panels, for
    // tuning; the counts also on the parcels).
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "counters") {
        kelb::bench::PrivateServer server;
        const bool started = server.start();
        for (int minePlan = 0; minePlan <= 1; ++minePlan) {
            const ScenarioBase e = buildBase(minePlan, dir);
            std::printf("%s: the engine's counts (this attachment's / the database's)\n",
                        minePlan == 0 ? "Rectangular panels (10)" : "Parcels (10 x 12 vertices)");
            countersOn(e, minePlan, dir, nullptr);
            if (started)
                countersOn(e, minePlan, dir, &server);
        }
        return 0;
    }
    if (mode == "server" || mode == "readers" || mode == "server-readers") {
        const ScenarioBase e = buildBase(0, dir);
        std::printf("Rectangular panels (10)\n");
        kelb::bench::PrivateServer server;
        const bool started = server.start();
        if (mode == "server" && started)
            serverCase(e, 0, server, dir);
        if (mode == "readers") {
            std::printf("  embedded, every program on the same file\n");
            readersCase(e, dir);
        }
        if (mode == "readers" || mode == "server-readers") {
            if (started) {
                std::printf("  through a server on 127.0.0.1, every program its client\n");
                readersCase(e, dir, &server);
            }
        }
        return 0;
    }
    const ScenarioBase rect = benchCase("Rectangular panels (10)", 0, dir);
    const ScenarioBase parcels = benchCase("Parcels (10 x 12 vertices)", 1, dir);
    kelb::bench::PrivateServer server;
    if (server.start()) {
        std::printf("Rectangular panels (10), embedded against a server\n");
        serverCase(rect, 0, server, dir);
        std::printf("Parcels (10 x 12 vertices), embedded against a server\n");
        serverCase(parcels, 1, server, dir);
    } else {
        std::printf("NOT MEASURED through a server: the private server did not start\n\n");
    }
    std::printf("Rectangular panels (10), a first run beside other programs reading its results, embedded, "
                "every program on the same file\n");
    readersCase(rect, dir);
    if (server.running()) {
        std::printf("Rectangular panels (10), a first run beside other programs reading its results through "
                    "a server on 127.0.0.1, every program its client\n");
        readersCase(rect, dir, &server);
    }
    return 0;
}
