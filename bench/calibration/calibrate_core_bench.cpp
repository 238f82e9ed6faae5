// The final calibration of one rectangular panel end to end, 14,641 parameter sets (11 values of
// TANB, SMAX, edge offset and slope coefficient) over 50 points: our run (parallel evaluation,
// prepared bulk writes, one transaction) against the same search done one SQL text statement per
// row on one thread, with the stored rows compared, and through a private server on 127.0.0.1; and
// the evaluation alone on 1 and all cores.
#include "bench/support/bench_common.h"
#include "bench/calibration/stored_rows_loop.h"
#include "bench/support/private_server.h"
#include "calibration/calibrate_core.h"

#include "app/kelb_utils.h"

#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/delphi_format.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using kelb::bench::exec;
using kelb::bench::insertReturning;
using kelb::bench::kEmbeddedParams;

// Also the factor that turns sets into detail rows in the rates printed by main, so a run has to
// store one detail row per point and set.
constexpr int kPoints = 50;

// A project with the scenario: one panel 400 x 1200 at depth 400, 50 measured points across its
// east edge, and the four ranges of 11 values each.
int buildScenario(plat::db::Database& db, double slopeStep) {
    const int pr = insertReturning(
        db, "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('B', 1, 1) returning PR_ID");
    // Each range gives (max - min) / step + 1 values: TANB 1.5 to 2.5 by 0.1, SMAX 50 to 70 by 2
    // and the edge offset 0 to 50 by 5 make 11 each. The slope coefficient runs from 0 to 1, so a
    // step of 0.1 gives 11 values and 14,641 sets, and a step of 0.5 gives 3 values and 3,993
    // sets.
    const int sc = insertReturning(
        db, QStringLiteral(
                "insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, SC_MINE_PLAN_OPT, "
                "SC_PRED_POINTS_OPT, SC_SB_CALIB_OPT, SC_SB_DEDGE_VAR_OPT, SC_SB_TANB_OPT, SC_SB_TANB_MIN, "
                "SC_SB_TANB_MAX, SC_SB_TANB_STEP, SC_SB_SMAX_OPT, SC_SB_SMAX_MIN, SC_SB_SMAX_MAX, "
                "SC_SB_SMAX_STEP, SC_SB_DEDGE_AVG_OPT, SC_SB_DEDGE_AVG_MIN, SC_SB_DEDGE_AVG_MAX, "
                "SC_SB_DEDGE_AVG_STEP, SC_SB_SC_OPT, SC_SB_SC_MIN, SC_SB_SC_MAX, SC_SB_SC_STEP) values "
                "(%1, 'S', 1, 0, 1, 0, 0, 1, 1.5, 2.5, 0.1, 1, 50, 70, 2, 1, 0, 50, 5, 1, 0, 1, %2) "
                "returning SC_ID")
                .arg(pr)
                .arg(slopeStep));
    exec(db, QStringLiteral(
                 "insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_PARCEL_OPT, "
                 "RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, RP_NORTH_BOUNDARY, RP_ELEVATION, "
                 "RP_EXTR_THICKNESS, RP_SUBS_FACTOR, RP_BS_STRAIN, RP_TANB, RP_SLOPE_COEFF) values "
                 "(%1, 'R', 1, 0, 0, 400, 0, 1200, 0, 2, 60, 0.3, 2, 0.5)")
                 .arg(sc));
    for (int i = 0; i < kPoints; ++i) {
        // The points run from x = 150 to 762.5 and cross the east edge, x = 400, at i = 20. With y
        // from 500 to 647 they stay at least 500 from the south and north edges.
        const double x = 150 + 12.5 * i, y = 500 + 3.0 * i;
        // R is the depth 400 over TANB 2, and 380 is the east edge moved in by an offset of 20, so
        // the measured curve has its midpoint there: at x = 380 u is 0 and su is -0.588.
        const double R = 200.0, u = (380 - x) / R;
        // Full subsidence is thickness 2 times 60 %, or 1.2. The factor 0.98 lowers it to 1.176,
        // which corresponds to SMAX 58.8, between the searched values 58 and 60.
        const double su = -1.2 * 0.5 * (1 + std::erf(std::sqrt(3.141592653589793) * u)) * 0.98;
        // %2 occurs twice and one arg call fills both, so point 1 gets the code P1 and the order
        // 1. The slope correction is on for i = 1, 4, 7 and so on, 17 of the 50 points. The
        // measured value is written with 17 significant digits so that the text does not round the
        // double.
        exec(db, QStringLiteral(
                     "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, SP_Y, "
                     "SP_Z, SP_SLOPE_CORR_OPT, SP_SLOPE_ANGLE, SP_SLOPE_ASPECT_ANGLE, SP_SU_MEASURED, "
                     "SP_VX_MEASURED, SP_VY_MEASURED) values (%1, 'P%2', 1, %2, %3, %4, 400, %5, 15, 30, "
                     "%6, 0.01, 0.02)")
                     .arg(sc)
                     .arg(i + 1)
                     .arg(x)
                     .arg(y)
                     .arg(i % 3 == 1 ? 1 : 0)
                     .arg(su, 0, 'g', 17));
    }
    return sc;
}

// The search as one statement text per row on one thread: every value formatted into its text,
// the server parsing each statement, a generator select, a header insert, one insert per point
// and the update of the fit for every set.
double runOneStatementPerRow(plat::db::Database& db, int sc) {
    QElapsedTimer timer;
    // The clock covers reading the input, preparing the model and the commit as well as the
    // statements, but not the connection, which the caller has already made.
    timer.start();
    plat::db::RunTransaction run(db, QStringLiteral("bench"));
    const kelb::FinalCalibrationInput in = kelb::ReadFinalCalibrationInput(run.transaction(), sc);
    const auto prepared = kelb::prepareRectCalibration(in);
    // std::get throws if the preparation gave anything but a model, so the scenario has to be one
    // that can be calibrated.
    const kelb::RectCalibrationModel& m = std::get<kelb::RectCalibrationModel>(prepared);
    plat::db::Statement text(&run.transaction());
    // Detail values go into the text with four decimals, so what this way stores is already
    // rounded to 0.0001 before the server sees it.
    auto f = [](double v) { return plat::format::format(u"%15.4f", {v}); };
    auto g = [](double v) { return plat::format::format(u"%g", {v}); };
    constexpr double kPi = 3.141592653589793;
    const kelb::CalibrationPanel& p = *m.panel;
    // Each set costs 53 statements: the generator select, the header, 50 details and the update.
    // For 14,641 sets that is 775,973 texts to build and parse.
    for (qint64 k = 0; k < m.grid.setCount(); ++k) {
        const auto v = m.grid.valuesOf(k, m.unvaried);
        // The indexes have to follow the order in which valuesOf returns the parameters; the slope
        // coefficient is at 7, not next to the other three.
        const double tanb = v[0], smax = v[1], edge = v[2], slope = v[7];
        text.setSql(QStringLiteral("SELECT GEN_ID( GEN_STATIC_CALIB_RESULTS_ID, 1 ) FROM RDB$DATABASE"));
        text.execute();
        const qint64 id = text.asInt64(0);
        // The select is closed before the same statement object takes the insert text.
        text.close();
        // The header goes in first because the detail rows carry its id. SBR_order is k + 1, the
        // key by which storedRows lines up the sets of two databases. The last arg call has to
        // follow the column list, where the slope coefficient comes before the edge offset.
        text.setSql(
            QStringLiteral(
                " insert into STATIC_CALIB_RESULTS \r\n (sbr_id, sbr_sc_id, SBR_order, "
                "SBR_RMSE_Mode, SBR_Edge_Mode, SBR_Orient_Mode, \r\n SBR_tanb, SBR_SMAX, "
                "SBR_SLOPE_COEFF, \r\n SBR_DEDGE_AVG) values ( \r\n%1,\r\n%2,\r\n%3,\r\n1,\r\n0,\r\n0,"
                "\r\n%4,\r\n%5,\r\n%6,\r\n%7)")
                .arg(id)
                .arg(sc)
                .arg(k + 1)
                .arg(g(tanb), g(smax), g(slope), g(edge)));
        text.execute();
        // The start value of largest lies below any absolute value, so the first point replaces
        // it.
        double q = 0, largest = -999;
        for (std::size_t i = 0; i < in.points.size(); ++i) {
            // The optional fields are dereferenced without a test, which relies on buildScenario
            // giving each point an elevation and all three measured values.
            const kelb::CalibrationPoint& pt = in.points[i];
            // The influence radius is the depth over TANB: 400 / 2 = 200, and between 160 and 267
            // over the searched range.
            const double r = (*pt.SP_Z - p.RP_ELEVATION) / tanb;
            // The panel edges are passed relative to the point, each moved inward by the one edge
            // offset. For offset 20 and a point at x = 150, west becomes -130 and east 230. With
            // thickness 2 and SMAX 60 the amplitude is -1.2.
            const kelb::TPointDeformation d = kelb::CalibRectPanelInfluence(
                p.RP_WEST_BOUNDARY + edge - pt.SP_X, p.RP_EAST_BOUNDARY - edge - pt.SP_X,
                p.RP_SOUTH_BOUNDARY + edge - pt.SP_Y, p.RP_NORTH_BOUNDARY - edge - pt.SP_Y, r,
                -p.RP_EXTR_THICKNESS * smax / 100, p.RP_BS_STRAIN);
            double vxs = d.VX, vys = d.VY;
            // The correction adds a horizontal part along the slope, proportional to |SU|, the
            // coefficient and the sine of the slope angle. For aspect 30 and angle 15, |SU| = 1
            // and coefficient 0.5 it adds about -0.065 to VX and 0.112 to VY. Other points store
            // their plain VX and VY as the slope values.
            if (pt.SP_SLOPE_CORR_OPT == 1) {
                const double a = (pt.SP_SLOPE_ASPECT_ANGLE + 90) / 180 * kPi,
                             b = pt.SP_SLOPE_ANGLE / 180 * kPi;
                vxs = d.VX + std::cos(a) * std::fabs(d.SU) * slope * std::sin(b);
                vys = d.VY + std::sin(a) * std::fabs(d.SU) * slope * std::sin(b);
            }
            largest = std::max(largest, std::fabs(*pt.SP_SU_MEASURED));
            // Only SU enters the fit, so sets that differ in nothing but the slope coefficient get
            // the same error here.
            q += std::pow(*pt.SP_SU_MEASURED - d.SU, 2);
            // The arg calls fill the lowest remaining numbers first, so their order must match the
            // numbering. %10 is used twice: SBRD_EM and sbrd_eg get the same strain, EX times
            // 1000.
            text.setSql(QStringLiteral(
                            "insert into STATIC_CALIB_RESULTS_DET \r\n(SBRD_SBR_ID,SBRD_SP_ID, SBRD_SC_ID, "
                            "SBRD_order, SBRD_VX_SLOPE, SBRD_VY_SLOPE, \r\n SBRD_SU, SBRD_VX, SBRD_VY, "
                            "SBRD_EM, sbrd_eg, \r\n SBRD_sp_x, SBRD_sp_y, SBRD_sp_z, \r\n SBRD_SU_measured, "
                            "SBRD_vx_measured, SBRD_vy_measured) values ( \r\n%1,\r\n%2,\r\n%3,\r\n%4,\r\n"
                            "%5,\r\n%6,\r\n%7,\r\n%8,\r\n%9,\r\n%10,\r\n%10,\r\n%11,\r\n%12,\r\n%13,\r\n%14,"
                            "\r\n%15,\r\n%16)")
                            .arg(id)
                            .arg(pt.SP_ID)
                            .arg(sc)
                            .arg(i + 1)
                            .arg(f(kelb::ZeroIfTiny(vxs)), f(kelb::ZeroIfTiny(vys)),
                                 f(kelb::ZeroIfTiny(d.SU)), f(kelb::ZeroIfTiny(d.VX)),
                                 f(kelb::ZeroIfTiny(d.VY)), f(kelb::ZeroIfTiny(d.EX * 1000)), f(pt.SP_X),
                                 f(pt.SP_Y), f(*pt.SP_Z))
                            .arg(f(*pt.SP_SU_MEASURED), f(*pt.SP_VX_MEASURED), f(*pt.SP_VY_MEASURED)));
            text.execute();
        }
        const double rmse = std::sqrt(q / double(in.points.size()));
        // The relative error is a percentage of the largest measured |SU|: 0.0117 against 1.17
        // gives 1 %. If all measured values are zero it is set to 100 instead of dividing by zero.
        const double rrmse = largest == 0 ? 100 : rmse / largest * 100;
        // The fit is known only after the last point, so the header written before the details is
        // completed by an update.
        text.setSql(
            QStringLiteral(" update STATIC_CALIB_RESULTS set \r\n sbr_rmse = %1,\r\n sbr_rrmse = %2\r\n "
                           "where sbr_id = %3")
                .arg(g(rmse), g(rrmse))
                .arg(id));
        text.execute();
    }
    run.commit();
    return timer.nsecsElapsed() * 1e-9;
}

// The stored values of the detail rows joined to their sets, in run order.
std::vector<std::vector<double>> storedRows(plat::db::Database& db) {
    // Sets are matched by their order number and the generated ids are left out of the columns, so
    // two databases can be compared row by row even if their ids differ. The sort by both order
    // columns is what makes the rows line up.
    return kelb::bench::storedRows(
        db, QStringLiteral("select h.SBR_ORDER, d.SBRD_ORDER, d.SBRD_SU, d.SBRD_VX, d.SBRD_VY, "
                           "d.SBRD_VX_SLOPE, d.SBRD_EM, d.SBRD_SP_X, d.SBRD_SU_MEASURED, h.SBR_TANB, "
                           "h.SBR_RMSE from STATIC_CALIB_RESULTS_DET d join STATIC_CALIB_RESULTS h "
                           "on h.SBR_ID = d.SBRD_SBR_ID order by 1, 2"));
}

// Evaluates every set without storing anything, on `threads` threads, into buffers reused from
// one call to the next as the run reuses its two chunks.
struct Evaluation {
    // The model is kept by reference and must outlive this object. The points lie in one flat
    // array, count elements per set, which is 732,050 elements for the full search.
    explicit Evaluation(const kelb::RectCalibrationModel& model)
        : m(model), sets(model.grid.setCount()), count(model.x.size()), points(std::size_t(sets) * count),
          fits(static_cast<std::size_t>(sets)) {}

    double run(unsigned threads) {
        QElapsedTimer timer;
        timer.start();
        kelb::runParameterSearch(
            sets, sets,
            [&](qint64 b, qint64 e, int) {
                // The scratch buffer belongs to one call of the lambda, so threads do not share
                // it. Set k writes only its own slice and its own fit; with 50 points, set 2 fills
                // elements 100 to 149. Ranges that do not overlap therefore need no lock.
                std::vector<kelb::TPointDeformation> scratch;
                for (qint64 k = b; k < e; ++k)
                    kelb::evaluateRectCalibrationSet(m, k,
                                                     std::span(points.data() + std::size_t(k) * count, count),
                                                     fits[std::size_t(k)], scratch);
            },
            [](qint64, qint64, int) { return true; }, nullptr, threads);
        return timer.nsecsElapsed() * 1e-9;
    }

    const kelb::RectCalibrationModel& m;
    // sets and count have to stay declared before points and fits: members are initialised in
    // declaration order, and the two vectors take their sizes from them.
    qint64 sets;
    std::size_t count;
    std::vector<kelb::StoredCalibrationPoint> points;
    std::vector<std::optional<kelb::FitMeasures>> fits;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // "quick": 3 slope coefficients instead of 11, and our run only; "evaluation": the evaluation
    // alone (both for tuning).
    const bool quick = argc > 1 && QByteArray(argv[1]) == "quick";
    const bool evaluationOnly = argc > 1 && QByteArray(argv[1]) == "evaluation";
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.fdb"));
    QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), base);
    // QFile::copy carries over the permissions of the source, so a read-only master would
    // otherwise give a database that cannot be written.
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int sc = 0;
    {
        // The block closes the connection before the file is copied below. As the copies are made
        // from this database, the scenario id in sc holds in each of them.
        plat::db::Database db(base, kEmbeddedParams);
        db.connect();
        sc = buildScenario(db, quick ? 0.5 : 0.1);
    }
    const QString oursPath = dir.filePath(QStringLiteral("ours.fdb"));
    const QString textPath = dir.filePath(QStringLiteral("text.fdb"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.fdb"));
    const QString loopPath = dir.filePath(QStringLiteral("loop.fdb"));
    for (const QString& p : {oursPath, textPath, floorPath, loopPath}) {
        QFile::copy(base, p);
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // hardware_concurrency may return 0 when the number is unknown; at least 1 keeps the thread
    // count and the divisor of the efficiency valid.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    // The evaluation alone, on one core and on all.
    double one = 0, all = 0;
    {
        plat::db::Database db(oursPath, kEmbeddedParams);
        db.connect();
        plat::db::Transaction t(&db, plat::db::readSnapshotParams());
        const auto in = kelb::ReadFinalCalibrationInput(t, sc);
        t.commit();
        const auto prepared = kelb::prepareRectCalibration(in);
        const auto& model = std::get<kelb::RectCalibrationModel>(prepared);
        Evaluation evaluation(model);
        evaluation.run(cores); // warm the pool and the buffers
        // Set only after the warm-up run, so that its time does not count. One thread and all
        // cores then take turns, and each keeps its best of five.
        one = 1e300;
        all = 1e300;
        for (int k = 0; k < 5; ++k) {
            one = std::min(one, evaluation.run(1));
            all = std::min(all, evaluation.run(cores));
        }
    }

    if (evaluationOnly) {
        std::printf("evaluation alone: 1 thread %.4f s, %u threads %.4f s: speed-up %.1f = %.2f x cores\n",
                    one, cores, all, one / all, one / all / cores);
        return 0;
    }
    // Our run and the same rows by a loop inside the engine, each on a fresh copy, in turn and the
    // best of three each.
    qint64 sets = 0;
    // The lambda can only return a time, so a failed run is noted here and ends the program after
    // the rounds.
    bool completed = true;
    // The engine loop takes the number of sets from the run before it, so our run has to come
    // first in a round.
    const auto [ours, loop] = kelb::bench::bestOfInterleaved(
        3,
        [&](int) {
            // The copy is replaced before the database is opened, and the clock starts only after
            // connecting, so neither step is in the measured time.
            kelb::bench::freshCopy(base, oursPath);
            plat::db::Database db(oursPath, kEmbeddedParams);
            db.connect();
            QElapsedTimer timer;
            timer.start();
            const auto result = kelb::RunFinalCalibration(db, sc, {});
            const double seconds = timer.nsecsElapsed() * 1e-9;
            sets = result.runs;
            if (result.end != kelb::CalibrationEnd::Completed) {
                std::printf("our run did not complete: %s\n", qPrintable(result.message));
                completed = false;
            }
            return seconds;
        },
        [&](int) {
            kelb::bench::freshCopy(base, loopPath);
            plat::db::Database db(loopPath, kEmbeddedParams);
            db.connect();
            return kelb::bench::engineLoopSeconds(db, {kelb::bench::staticHeaderLoop(sc, sets),
                                                       kelb::bench::staticDetailLoop(sc, sets, kPoints)});
        });
    if (!completed)
        return 1;
    double floor = 0;
    {
        // Inserts as many detail rows as the full result has, but with only the key column set, as
        // a lower limit for the time that storing them takes.
        plat::db::Database db(floorPath, kEmbeddedParams);
        db.connect();
        // The key trigger and the table's four indexes still run.
        floor = kelb::bench::keyOnlyRows(
            db, QStringLiteral("insert into STATIC_CALIB_RESULTS_DET (SBRD_SBR_ID) values (:SBR)"),
            sets * kPoints, kPoints);
    }
    // Quick mode ends before the slow text way, so it compares no stored rows and returns 0.
    if (quick) {
        std::printf("ours: %lld sets, %.2f s, %.0f rows/s; key-only rows %.2f s; engine loop %.2f s; "
                    "evaluation 1 thread %.3f s, "
                    "%u threads %.3f s (%.2f x cores)\n",
                    (long long)sets, ours, sets * kPoints / ours, floor, loop, one, cores, all,
                    one / all / cores);
        return 0;
    }
    double text = 0;
    {
        plat::db::Database db(textPath, kEmbeddedParams);
        db.connect();
        // This way is timed once, not as the best of three, on a copy that nothing has written to
        // yet.
        text = runOneStatementPerRow(db, sc);
    }
    bool same = false, sameRemote = false;
    kelb::bench::RemoteRun remote;
    {
        plat::db::Database a(oursPath, kEmbeddedParams), b(textPath, kEmbeddedParams);
        a.connect();
        b.connect();
        // The rows left by the last of our rounds, since each round began with a fresh copy. They
        // are the reference for both the text way and the server runs.
        const auto embedded = storedRows(a);
        same = kelb::bench::sameRows(embedded, storedRows(b));
        kelb::bench::PrivateServer server;
        // Through the server the best of three as well, each on a fresh copy.
        const bool started = server.start();
        // If the server does not start, no round runs and remote keeps its initial state.
        for (int round = 0; started && round < 3; ++round) {
            const kelb::bench::RemoteRun run = kelb::bench::runThroughServer(
                server, base, QStringLiteral("calibration.fdb"),
                [&](plat::db::Database& db) {
                    return kelb::RunFinalCalibration(db, sc, {}).end == kelb::CalibrationEnd::Completed;
                },
                [&](plat::db::Database& db) {
                    sameRemote = kelb::bench::sameRows(embedded, storedRows(db));
                });
            // A negative time means no measurement. The first condition replaces an empty result,
            // the second takes only a valid and faster one: after -1, 8.0 and 7.5 the result is
            // 7.5, and a later -1 would not displace it.
            if (remote.seconds < 0 || (run.seconds >= 0 && run.seconds < remote.seconds))
                remote = run;
        }
    }
    const qint64 rows = sets * kPoints;
    std::printf("final calibration, %lld parameter sets x %d points (%lld detail rows)\n", (long long)sets,
                kPoints, (long long)rows);
    std::printf("  ours (all cores, prepared bulk writes; best of 3): %8.2f s  %9.0f rows/s\n", ours,
                rows / ours);
    std::printf("  one SQL text statement per row:         %8.2f s  %9.0f rows/s\n", text, rows / text);
    std::printf("  ratio: %.1fx faster (target 10x); stored rows the same: %s\n", text / ours,
                same ? "yes" : "NO");
    // The text time over the key-only time is the highest ratio any way of inserting could reach
    // if it took as long as those bare rows: 100 s against 5 s would bound it at 20x.
    std::printf(
        "  the engine alone, rows of their key only:   %8.2f s  %9.0f rows/s (bounds the ratio at %.1fx)\n",
        floor, rows / floor, text / floor);
    std::printf(
        "  the engine alone, the same rows by a loop inside it (best of 3, in turn with ours): %5.2f s  "
        "%9.0f rows/s (the text way / this: %.1fx)\n",
        loop, rows / loop, text / loop);
    std::printf("  ours / the loop: %.2f x   (target <= 1.2)\n", ours / loop);
    kelb::bench::printThroughServer("ours (best of 3)", ours, remote);
    if (remote.seconds >= 0)
        std::printf("  stored rows through the server the same: %s\n", sameRemote ? "yes" : "NO");
    // The last figure is the speed-up per core: 1.6 s on one thread and 0.25 s on 8 give 6.4, or
    // 0.80 x cores.
    std::printf(
        "evaluation alone: 1 thread %.3f s, %u threads %.3f s: speed-up %.1f = %.2f x cores (target 0.7)\n",
        one, cores, all, one / all, one / all / cores);
    // Only the comparison with the rows of the text way decides the exit code; missed speed
    // targets and the result through the server are just printed.
    return same ? 0 : 1;
}
