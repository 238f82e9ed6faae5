// The parcel and the dynamic calibrations end to end, 1,000 parameter sets each: our runs
// (the sweep shared by the sets of one TANB and offset, all cores, prepared bulk writes, one
// transaction) against the same searches done one set at a time on one thread with one SQL text
// statement per row, with the stored values compared; and the same runs through a private server on
// 127.0.0.1.
#include "bench/support/bench_common.h"
#include "bench/calibration/stored_rows_loop.h"
#include "bench/support/engine_counters.h"
#include "bench/support/private_server.h"
#include "calibration/dynamic_calibration.h"
#include "calibration/poly_calibration.h"

#include "app/kelb_utils.h"
#include "calc/final_run.h"
#include "calc/infl_calc.h"

#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/delphi_format.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>
#include <vector>

namespace {

using kelb::bench::exec;
using kelb::bench::insertReturning;
using kelb::bench::kEmbeddedParams;
using kelb::bench::keyOnlyRows;
using kelb::bench::sameRows;
using kelb::bench::storedRows;

// Sets both the number of points inserted for the parcel scenario and the size of the detail loops
// and key-only inserts it is timed against. At 1,000 sets, 50 points make 50,000 detail rows, so
// both sides of every ratio follow a change here.
constexpr int kPoints = 50;
// Plays the same part for the dynamic scenario: 1,000 sets with 15 measurements make 15,000 detail
// rows. The distances in buildScenarios are derived from the index, so a larger value also carries
// the face further past the point.
constexpr int kMeasurements = 15;

// Text for the parameters, the fit measures and the distance to the face in the hand-written
// statements. These go through %g, while the computed and measured point values go through f.
QString g(double v) {
    return plat::format::format(u"%g", {v});
}
// Fixed four decimals, padded on the left to 15 characters. The padding is harmless because the
// text lands between commas in a VALUES list, where SQL ignores blanks.
QString f(double v) {
    return plat::format::format(u"%15.4f", {v});
}

// A parcel scenario: a hexagon about 400 x 1200 at depth 400, 50 measured points across its east
// side; TANB 1.5-2.4, SMAX 50-68 and the offset 0-45 in ten values each: 1,000 sets.
// A dynamic scenario: a panel 400 x 1200 advancing east, one point with 15 measurements; TANB,
// SMAX and the offset in five values, the time factor in eight: 1,000 sets.
std::pair<int, int> buildScenarios(plat::db::Database& db) {
    // Rows are inserted from parent to child, because each returned key is formatted into the
    // statements that follow: the project into both scenarios, the scenario into its panel and
    // points, and the panel into its vertices.
    const int pr = insertReturning(
        db, "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('B', 1, 1) returning PR_ID");
    // The steps include both ends of each range: TANB from 1.5 to 2.4 by 0.1, SMAX from 50 to 68
    // by 2 and the offset from 0 to 45 by 5 give ten values each. Changing a limit or a step
    // changes the set count, and with it the row counts of the loops, which take it from the
    // finished runs.
    const int poly = insertReturning(
        db, QStringLiteral(
                "insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, SC_MINE_PLAN_OPT, "
                "SC_PRED_POINTS_OPT, SC_SB_CALIB_OPT, SC_SB_TANB_OPT, SC_SB_TANB_MIN, SC_SB_TANB_MAX, "
                "SC_SB_TANB_STEP, SC_SB_SMAX_OPT, SC_SB_SMAX_MIN, SC_SB_SMAX_MAX, SC_SB_SMAX_STEP, "
                "SC_SB_DEDGE_AVG_OPT, SC_SB_DEDGE_AVG_MIN, SC_SB_DEDGE_AVG_MAX, SC_SB_DEDGE_AVG_STEP) values "
                "(%1, 'P', 1, 1, 1, 0, 1, 1.5, 2.4, 0.1, 1, 50, 68, 2, 1, 0, 45, 5) returning SC_ID")
                .arg(pr));
    const int pp = insertReturning(
        db,
        QStringLiteral("insert into POLY_PANELS (PP_SC_ID, PP_CODE, PP_ACTIVE_OPT, PP_PARCEL_OPT, "
                       "PP_ELEVATION, PP_ELEVATION_AVG_OPT, PP_EXTR_THICKNESS, PP_SUBS_FACTOR, "
                       "PP_SUBS_FACTOR_OPT, PP_BS_STRAIN, PP_TANB, PP_SLOPE_COEFF, PP_EDGE_EFFECT_OPT, "
                       "PP_EDGE_EFFECT_AVERAGE) values (%1, 'H', 1, 0, 0, 1, 2, 60, 0, 0.3, 2, 0.5, 0, 0) "
                       "returning PP_ID")
            .arg(poly));
    // Corners run counter-clockwise from the origin and are numbered from 1 in PPP_ORDER. The
    // order matters, since the vertices are joined in that sequence to form the outline. The east
    // side bulges from x = 400 to x = 450 at half height.
    const double hexagon[][2] = {{0, 0}, {400, 0}, {450, 600}, {400, 1200}, {0, 1200}, {-50, 600}};
    int order = 0;
    for (const auto& v : hexagon)
        exec(db,
             QStringLiteral("insert into POLY_PANEL_POINTS (PPP_SC_ID, PPP_PP_ID, PPP_ORDER, PPP_ACTIVE_OPT, "
                            "PPP_X, PPP_Y, PPP_Z) values (%1, %2, %3, 1, %4, %5, 0)")
                 .arg(poly)
                 .arg(pp)
                 .arg(++order)
                 .arg(v[0])
                 .arg(v[1]));
    for (int i = 0; i < kPoints; ++i) {
        const double x = 150 + 12.5 * i, y = 500 + 3.0 * i;
        // The made-up subsidence follows an error-function profile centred on x = 400, with 1.2 as
        // its full value (60 percent of the thickness 2). Point 21 (i = 20) lies at x = 400, where
        // erf(0) = 0 gives -0.6. The first point, at x = 150, gets nearly -1.2, and the last, at x
        // = 762.5, is almost zero.
        const double su = -1.2 * 0.5 * (1 + std::erf(std::sqrt(3.141592653589793) * (400 - x) / 200.0));
        // %2 stands twice in the text, so i + 1 fills both the code and the order. The slope
        // correction is on for i = 1, 4, ..., 49, which is 17 of the 50 points, so a run covers
        // corrected and uncorrected points. The subsidence is written with 17 significant digits,
        // enough to bring a double back unchanged, because the default of arg() would keep six.
        exec(db, QStringLiteral(
                     "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, SP_Y, "
                     "SP_Z, SP_SLOPE_CORR_OPT, SP_SLOPE_ANGLE, SP_SLOPE_ASPECT_ANGLE, SP_SU_MEASURED, "
                     "SP_VX_MEASURED, SP_VY_MEASURED) values (%1, 'P%2', 1, %2, %3, %4, 400, %5, 15, "
                     "30, %6, 0.01, 0.02)")
                     .arg(poly)
                     .arg(i + 1)
                     .arg(x)
                     .arg(y)
                     .arg(i % 3 == 1 ? 1 : 0)
                     .arg(su, 0, 'g', 17));
    }

    // Five values each for TANB, SMAX and the offset and eight for the time factor give 5 x 5 x 5
    // x 8 = 1,000 sets, the same count as the parcel, so the per-set costs of the two searches can
    // be compared directly.
    const int dyn = insertReturning(
        db, QStringLiteral(
                "insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, SC_MINE_PLAN_OPT, "
                "SC_PRED_POINTS_OPT, SC_SB_CALIB_OPT, SC_SB_TANB_OPT, SC_SB_TANB_MIN, SC_SB_TANB_MAX, "
                "SC_SB_TANB_STEP, SC_SB_SMAX_OPT, SC_SB_SMAX_MIN, SC_SB_SMAX_MAX, SC_SB_SMAX_STEP, "
                "SC_SB_DEDGE_AVG_OPT, SC_SB_DEDGE_AVG_MIN, SC_SB_DEDGE_AVG_MAX, SC_SB_DEDGE_AVG_STEP, "
                "SC_SB_TF_OPT, SC_SB_TF_MIN, SC_SB_TF_MAX, SC_SB_TF_STEP) values "
                "(%1, 'D', 1, 0, 1, 4, 1, 1.8, 2.2, 0.1, 1, 50, 70, 5, 1, 0, 40, 10, 1, 0.1, 0.8, 0.1) "
                "returning SC_ID")
                .arg(pr));
    // The strain coefficient 0.3 given here is repeated as a literal in the header insert of
    // dynamicOneStatementPerRow. Change both together, or the text way stores a header that does
    // not match its scenario.
    exec(db,
         QStringLiteral("insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_PARCEL_OPT, "
                        "RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, RP_NORTH_BOUNDARY, "
                        "RP_ELEVATION, RP_EXTR_THICKNESS, RP_SUBS_FACTOR, RP_BS_STRAIN, RP_TANB, "
                        "RP_SLOPE_COEFF, RP_DYNAMIC_OPT, RP_DYNAMIC_RATE, RP_DYNAMIC_ADV_DIRECTION, "
                        "RP_DYNAMIC_TIME_FACTOR) values (%1, 'R', 1, 0, 0, 400, 0, 1200, 0, 2, 60, 0.3, 2, "
                        "0.5, 1, 20, 1, 0.3)")
             .arg(dyn));
    // The single point sits over the middle of the panel, at 200 of 0 to 400 and 600 of 0 to 1200.
    // Its slope correction is on, and the header insert of dynamicOneStatementPerRow repeats that
    // 1 as a literal. main also relies on this being the scenario's one point when it looks up the
    // key.
    const int sp = insertReturning(
        db, QStringLiteral(
                "insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ACTIVE_OPT, SP_ORDER, SP_X, SP_Y, SP_Z, "
                "SP_SLOPE_CORR_OPT, SP_SLOPE_ANGLE, SP_SLOPE_ASPECT_ANGLE) values (%1, 'D1', 1, 1, "
                "200, 600, 400, 1, 12, 40) returning SP_ID")
                .arg(dyn));
    // One measurement a day from 1 January 2024, with the distance to the face going from -100 to
    // 600 in steps of 50. At i = 2 the distance is 0 and the subsidence is half of 1.2, -0.6. The
    // distances differ within a set, which lets the comparison in main sort detail rows by them.
    for (int i = 0; i < kMeasurements; ++i)
        exec(db, QStringLiteral(
                     "insert into SCAT_POINTS_DYNAMIC (SPD_SC_ID, SPD_SP_ID, SPD_ACTIVE_OPT, SPD_DATE, "
                     "SPD_DIST_TO_FACE, SPD_SU, SPD_VX, SPD_VY) values (%1, %2, 1, '%3', %4, %5, "
                     "0.01, 0)")
                     .arg(dyn)
                     .arg(sp)
                     .arg(QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate))
                     .arg(-100 + 50 * i)
                     .arg(-1.2 * 0.5 * (1 + std::erf((-100 + 50 * i) / 150.0))));
    // The caller unpacks this pair by position, the parcel scenario first.
    return {poly, dyn};
}

// The parcel's search one set at a time as the old way ran it: the offset outline stored in the
// vertex rows and committed before every set, the parcel read again, the sweep for every set, and
// every value formatted into the text of its statement.
double polyOneStatementPerRow(plat::db::Database& db, int sc) {
    // The clock starts before the input is read and stops after the commit, so reading, preparing,
    // evaluating and storing all count.
    QElapsedTimer timer;
    timer.start();
    plat::db::RunTransaction run(db, QStringLiteral("bench"));
    const kelb::FinalCalibrationInput in = kelb::ReadFinalCalibrationInput(run.transaction(), sc);
    const kelb::FinalRunInput plans = kelb::ReadFinalRunInput(run.transaction(), sc);
    const auto prepared = kelb::preparePolyCalibration(in, plans.parcels);
    // The prepared result is a variant, and std::get throws if it does not hold a model. m refers
    // into prepared, which therefore has to outlive the loop.
    const auto& m = std::get<kelb::PolyCalibrationModel>(prepared);
    plat::db::Statement text(&run.transaction());
    // One buffer serves all sets. It is refilled for set k and written out before set k + 1 is
    // evaluated, with entry i belonging to in.points[i].
    std::vector<kelb::StoredCalibrationPoint> points(in.points.size());
    const kelb::ParcelInput& parcel = plans.parcels.front();
    for (qint64 k = 0; k < m.grid.setCount(); ++k) {
        // Positions in v are fixed: 0 is TANB, 1 is SMAX, 2 is the offset and 7 is the slope
        // coefficient, as the header insert below uses them. Parameters outside the search are
        // filled from m.unvaried.
        const auto v = m.grid.valuesOf(k, m.unvaried);
        {
            // The offset outline written to the vertex rows and committed on a transaction of its
            // own before every set, then the parcel and its vertices read again.
            const kelb::TPolyline outline = kelb::OffsetPolygon(m.outline, v[2]);
            // This second transaction exists beside the run's own, so the vertex changes are
            // committed for every set while the result rows stay pending until the end. The
            // statements the loop issues on the run's transaction only read the vertex table, so
            // the two do not compete for the same rows.
            plat::db::Transaction vertices(&db);
            plat::db::Statement update(&vertices);
            for (std::size_t j = 0; j < parcel.vertices.size(); ++j) {
                // An offset outline can have fewer corners than the parcel. The surplus vertex
                // rows then take its first corner: with six vertices and five outline corners, the
                // sixth row gets outline[0]. The outline must have at least one corner.
                const kelb::TPoint2D& o = outline[j < outline.size() ? j : 0];
                update.setSql(
                    QStringLiteral("update poly_panel_points set \r\nppp_x_edge = %1,\r\nppp_y_edge = %2"
                                   "\r\nwhere ppp_id = %3")
                        .arg(g(o.X), g(o.Y))
                        .arg(parcel.vertices[j].PPP_ID));
                update.execute();
            }
            vertices.commit();
            for (const QString& sql :
                 {QStringLiteral("select * from POLY_PANELS where PP_SC_ID = %1 and "
                                 "PP_ACTIVE_OPT = 1")
                      .arg(sc),
                  QStringLiteral("Select * from POLY_PANEL_POINTS where PPP_PP_ID = %1 order by "
                                 "ppp_order")
                      .arg(parcel.PP_ID)}) {
                text.setSql(sql);
                // The empty body is deliberate. Fetching through to the end makes the engine
                // deliver all rows, which is the cost being measured; the values are not used,
                // since the evaluation works from m.
                for (text.open(); !text.eof(); text.next()) {
                }
                text.close();
            }
        }
        // Declared inside the loop so that each set starts without a fit. A set that gets none
        // ends up with NULL in both measure columns.
        std::optional<kelb::FitMeasures> fit;
        kelb::evaluatePolyCalibrationSet(m, k, points, fit);
        // The key has to be known before the header is written, because the detail rows and the
        // closing update refer to it. The cursor is closed before the same statement object is
        // given its next text.
        text.setSql(QStringLiteral("SELECT GEN_ID( GEN_STATIC_CALIB_RESULTS_ID, 1 ) FROM RDB$DATABASE"));
        text.execute();
        const qint64 id = text.asInt64(0);
        text.close();
        // The order number starts at 1 here, whereas the dynamic search stores k itself, starting
        // at 0. main compares and sorts by this column, so it has to agree with what our run
        // stores.
        text.setSql(QStringLiteral(
                        " insert into STATIC_CALIB_RESULTS \r\n (sbr_id, sbr_sc_id, SBR_order,SBR_RMSE_Mode, "
                        "\r\n SBR_tanb, SBR_SMAX, SBR_DEDGE_AVG, SBR_SLOPE_COEFF) values ( \r\n%1,\r\n%2,"
                        "\r\n%3,\r\n1,\r\n%4,\r\n%5,\r\n%6,\r\n%7)")
                        .arg(id)
                        .arg(sc)
                        .arg(k + 1)
                        .arg(g(v[0]), g(v[1]), g(v[2]), g(v[7])));
        text.execute();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const kelb::CalibrationPoint& pt = in.points[i];
            const kelb::StoredCalibrationPoint& s = points[i];
            // %10 stands twice, so SBRD_EM and sbrd_eg receive the same value. Each arg() call
            // fills the lowest placeholders still open: the four single values take %1 to %4, the
            // group of nine takes %5 to %13 and the last three take %14 to %16. A column added in
            // the middle shifts all that follow.
            text.setSql(QStringLiteral(
                            "insert into STATIC_CALIB_RESULTS_DET \r\n(SBRD_SBR_ID,SBRD_SP_ID, SBRD_SC_ID, "
                            "SBRD_order, SBRD_VX_SLOPE, SBRD_VY_SLOPE, \r\n SBRD_SU, SBRD_VX, SBRD_VY, "
                            "SBRD_EM, sbrd_eg, \r\n SBRD_sp_x, SBRD_sp_y, SBRD_sp_z, \r\n "
                            "SBRD_SU_measured, SBRD_vx_measured, SBRD_vy_measured) values ( \r\n%1,\r\n%2,"
                            "\r\n%3,\r\n%4,\r\n%5,\r\n%6,\r\n%7,\r\n%8,\r\n%9,\r\n%10,\r\n%10,\r\n%11,"
                            "\r\n%12,\r\n%13,\r\n%14,\r\n%15,\r\n%16)")
                            .arg(id)
                            .arg(pt.SP_ID)
                            .arg(sc)
                            .arg(i + 1)
                            .arg(f(s.VX_SLOPE), f(s.VY_SLOPE), f(s.SU), f(s.VX), f(s.VY), f(s.EM), f(pt.SP_X),
                                 f(pt.SP_Y), f(*pt.SP_Z))
                            .arg(f(*pt.SP_SU_MEASURED), f(*pt.SP_VX_MEASURED), f(*pt.SP_VY_MEASURED)));
            text.execute();
        }
        // The fit is already known when the header is inserted. Writing it in a separate update
        // keeps the old sequence of statements and adds one statement to every set.
        text.setSql(
            QStringLiteral(" update STATIC_CALIB_RESULTS set \r\n sbr_rmse = %1,\r\n sbr_rrmse = %2\r\n "
                           "where sbr_id = %3")
                .arg(fit ? g(fit->RMSE) : QStringLiteral("NULL"),
                     fit ? g(fit->RRMSE) : QStringLiteral("NULL"))
                .arg(id));
        text.execute();
    }
    // A single commit covers the headers and details of all sets, and it falls inside the timed
    // span.
    run.commit();
    return timer.nsecsElapsed() * 1e-9;
}

// The dynamic search one set at a time as the old way ran it: a generator select, the header, the
// delete of the engine's results at every set, the point and its measurements read again, one
// insert per measurement and the update.
double dynamicOneStatementPerRow(plat::db::Database& db, int sc, int sp) {
    QElapsedTimer timer;
    timer.start();
    plat::db::RunTransaction run(db, QStringLiteral("bench"));
    const auto in = kelb::ReadDynamicCalibrationInput(run.transaction(), sc, sp);
    const auto prepared = kelb::prepareDynamicCalibration(in);
    const auto& m = std::get<kelb::DynamicCalibrationModel>(prepared);
    plat::db::Statement text(&run.transaction());
    std::vector<kelb::StoredDynamicMeasurement> rows(m.measurements.size());
    for (qint64 k = 0; k < m.grid.setCount(); ++k) {
        const auto v = m.grid.valuesOf(k, m.unvaried);
        // Fills rows for set k and returns the fit with a flag for a skipped set. The buffer is
        // shared by all sets, so its contents count only until the next call.
        const kelb::DynamicSetResult r = kelb::evaluateDynamicCalibrationSet(m, k, rows);
        text.setSql(QStringLiteral("SELECT GEN_ID( GEN_Dynam_CALIB_RESULTS_ID, 1 ) FROM RDB$DATABASE"));
        text.execute();
        const qint64 id = text.asInt64(0);
        text.close();
        // Here the time factor is v[6] and the slope coefficient v[7]. The strain 0.3 and the
        // closing 1 for the slope correction are literals that mirror the panel and the point in
        // buildScenarios. The order is k without an increment, so the first set is stored as 0.
        text.setSql(QStringLiteral(
                        " insert into dynam_CALIB_RESULTS \r\n (dbr_id, dbr_sc_id, dBR_order, dbr_RMSE_Mode, "
                        "\r\n dBR_tanb, dBR_SMAX, dBR_DEDGE_AVG, dbr_bs,\r\n dBR_time_factor, "
                        "dbr_slope_coeff, DBR_SLOPE_CORR_OPT) values ( \r\n%1,\r\n%2,\r\n%3,\r\n1,\r\n%4,"
                        "\r\n%5,\r\n%6,\r\n0.3,\r\n%7,\r\n%8,\r\n1)")
                        .arg(id)
                        .arg(sc)
                        .arg(k)
                        .arg(g(v[0]), g(v[1]), g(v[2]), g(v[6]), g(v[7])));
        text.execute();
        text.setSql(QStringLiteral("delete from SCAT_POINTS_DYN_RESULTS \r\nwhere  SPDR_SP_ID = %1").arg(sp));
        text.execute();
        // The point located again: the point list and its measurements read again.
        for (const QString& sql :
             {QStringLiteral(
                  "select * from SCAT_POINTS where SP_SC_ID = %1 and SP_ACTIVE_OPT = 1 order by SP_ORDER")
                  .arg(sc),
              QStringLiteral(
                  "Select * from SCAT_POINTS_DYNAMIC where SPD_SP_ID = %1 and SPD_ACTIVE_OPT = 1 order by "
                  "SPD_DATE")
                  .arg(sp)}) {
            text.setSql(sql);
            for (text.open(); !text.eof(); text.next()) {
            }
            text.close();
        }
        // A skipped set stores no detail rows, though its header and update are still written. The
        // flag stands in the loop condition, so the body is not entered even once for such a set.
        for (std::size_t i = 0; !r.skipped && i < rows.size(); ++i) {
            const kelb::StoredDynamicMeasurement& s = rows[i];
            // The distance goes through g and the other values through f. As in the parcel's
            // insert, the placeholders are filled from the lowest up: the group of nine takes %4
            // to %12 and the last four take %13 to %16, so the argument order must follow the
            // column list.
            text.setSql(QStringLiteral(
                            "Insert into Dynam_calib_Results_Det (\r\nDBRD_DBR_ID, DBRD_SP_ID, DBRD_SC_ID, "
                            "DBRD_DIST_TO_FACE, \r\nDBRD_SU, DBRD_SU_measured, \r\nDBRD_TX,  \r\nDBRD_TY,  "
                            "\r\nDBRD_VX, DBRD_VX_slope, DBRD_VX_measured, \r\nDBRD_VY, DBRD_VY_slope, "
                            "DBRD_VY_measured, \r\nDBRD_EX,  \r\nDBRD_EY )  values ( \r\n%1,\r\n%2,\r\n%3,"
                            "\r\n%4,\r\n%5,\r\n%6,\r\n%7,\r\n%8,\r\n%9,\r\n%10,\r\n%11,\r\n%12,\r\n%13,"
                            "\r\n%14,\r\n%15,\r\n%16)")
                            .arg(id)
                            .arg(sp)
                            .arg(sc)
                            .arg(g(s.distance), f(s.SU), f(s.SU_MEASURED), f(s.TX), f(s.TY), f(s.VX),
                                 f(s.VX_SLOPE), f(s.VX_MEASURED), f(s.VY))
                            .arg(f(s.VY_SLOPE), f(s.VY_MEASURED), f(s.EX), f(s.EY)));
            text.execute();
        }
        text.setSql(
            QStringLiteral(" update Dynam_CALIB_RESULTS set \r\n dbr_rmse = %1,\r\n dbr_rrmse = %2\r\n where "
                           "dbr_id = %3")
                .arg(r.fit ? g(r.fit->RMSE) : QStringLiteral("NULL"),
                     r.fit ? g(r.fit->RRMSE) : QStringLiteral("NULL"))
                .arg(id));
        text.execute();
    }
    run.commit();
    return timer.nsecsElapsed() * 1e-9;
}

// What ours adds to the loop, measured by the "counters" mode: the engine's page work is the same
// (the same page writes, fetches and marks; the loop even writes a few more pages), so the rest is
// processor time outside the pages: the evaluation (on all cores; its first chunk is computed
// before any row is stored, the others while the one before is stored) and the start of one
// prepared statement per row, which the engine pays per call of the client interface and the loop
// inside it does not. Firebird 3 takes one row a call; an EXECUTE BLOCK carrying several rows costs
// the embedded engine more per row (platform_db_write_bench), so that share is the engine's.
const char* const kLoopGap =
    "    the rest is the engine's: the same page work as the loop (see \"counters\"), one statement call "
    "per row that the loop inside the engine does not make\n";

} // namespace

// Builds one base database, copies it for each way of storing, and times them in turn: evaluation
// alone, our runs against the engine loop, the text way, the key-only inserts, the loop without
// secondary indexes and finally the server. Our embedded runs come before the loops and key-only
// inserts, which take their row counts from them. With "counters" as first argument it stops after
// a shorter set of measurements.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Holds all the embedded database files and deletes them at the end. The connections live in
    // inner blocks, so they are closed before the directory goes.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.fdb"));
    QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), base);
    // QFile::copy carries the permissions of its source over, so a read-only master would give a
    // copy that cannot be written. The same step follows for the copies made below.
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int poly = 0, dyn = 0, sp = 0;
    {
        plat::db::Database db(base, kEmbeddedParams);
        db.connect();
        std::tie(poly, dyn) = buildScenarios(db);
        plat::db::Transaction t(&db);
        // buildScenarios returns only the scenario keys. The dynamic scenario has one point, so
        // the first row is the right one without an ORDER BY.
        plat::db::Statement s(&t,
                              QStringLiteral("select SP_ID from SCAT_POINTS where SP_SC_ID = %1").arg(dyn));
        s.execute();
        sp = int(s.asInt64(0));
        s.close();
        t.commit();
    }
    const QString oursPath = dir.filePath(QStringLiteral("ours.fdb"));
    const QString textPath = dir.filePath(QStringLiteral("text.fdb"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.fdb"));
    const QString loopPath = dir.filePath(QStringLiteral("loop.fdb"));
    const QString bareLoopPath = dir.filePath(QStringLiteral("bare_loop.fdb"));
    // Starting all ways from the same base gives them the same tables, indexes and generator
    // values, so no way pays for rows another has stored. The files of our runs and of the loop
    // are replaced again before each round.
    for (const QString& p : {oursPath, textPath, floorPath, loopPath, bareLoopPath}) {
        QFile::copy(base, p);
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The evaluation alone: every set on all cores with the shared sweeps, and one set at a time.
    double polyEvalShared = 0, polyEvalSingle = 0, dynEvalAll = 0;
    {
        plat::db::Database db(oursPath, kEmbeddedParams);
        db.connect();
        // The inputs are read in a read snapshot that ends before any timing, so the figures that
        // follow contain no database work.
        plat::db::Transaction t(&db, plat::db::readSnapshotParams());
        const auto in = kelb::ReadFinalCalibrationInput(t, poly);
        const auto plans = kelb::ReadFinalRunInput(t, poly);
        const auto din = kelb::ReadDynamicCalibrationInput(t, dyn, sp);
        t.commit();
        const auto prepared = kelb::preparePolyCalibration(in, plans.parcels);
        const auto& m = std::get<kelb::PolyCalibrationModel>(prepared);
        const qint64 sets = m.grid.setCount();
        // One flat buffer holds all sets, with set k starting at k times the point count. With 50
        // points, set 3 takes entries 150 to 199, and 1,000 sets need 50,000 entries.
        std::vector<kelb::StoredCalibrationPoint> points(std::size_t(sets) * m.x.size());
        std::vector<std::optional<kelb::FitMeasures>> fits{std::size_t(sets)};
        QElapsedTimer timer;
        timer.start();
        kelb::evaluatePolyCalibrationSets(m, 0, sets, points, fits);
        polyEvalShared = timer.nsecsElapsed() * 1e-9;
        timer.restart();
        // Each call gets a span over its own stretch of the buffer and its own fit, overwriting
        // what the shared run left there. The work is the same as above without sharing sweeps
        // between sets.
        for (qint64 k = 0; k < sets; ++k)
            kelb::evaluatePolyCalibrationSet(
                m, k, std::span(points.data() + std::size_t(k) * m.x.size(), m.x.size()),
                fits[std::size_t(k)]);
        polyEvalSingle = timer.nsecsElapsed() * 1e-9;
        const auto dprep = kelb::prepareDynamicCalibration(din);
        const auto& dm = std::get<kelb::DynamicCalibrationModel>(dprep);
        std::vector<kelb::StoredDynamicMeasurement> rows(dm.measurements.size());
        timer.restart();
        // All sets overwrite the same rows and the returned fits are dropped, because only the
        // time is wanted.
        for (qint64 k = 0; k < dm.grid.setCount(); ++k)
            kelb::evaluateDynamicCalibrationSet(dm, k, rows);
        dynEvalAll = timer.nsecsElapsed() * 1e-9;
    }
    std::printf(
        "evaluation alone: parcel shared sweeps, all cores %.3f s; one set at a time, one thread %.3f s; "
        "dynamic, one thread %.3f s\n",
        polyEvalShared, polyEvalSingle, dynEvalAll);

    // "counters": each run and its loop once on a fresh copy with the engine's own counts and the
    // processor time (figures the machine's other load does not move), for finding where a run
    // loses against its loop.
    if (argc > 1 && QByteArray(argv[1]) == "counters") {
        // Every call opens a new copy at loopPath and closes it on return, so the next call can
        // replace the file. The starting counts are read before the clock starts, and the
        // processor time is taken before the final counts are read, so reading the counters does
        // not add to either time.
        const auto measured = [&](const char* what, const auto& work) {
            kelb::bench::freshCopy(base, loopPath);
            plat::db::Database db(loopPath, kEmbeddedParams);
            db.connect();
            const kelb::bench::Counters c0 = kelb::bench::readCounters(db);
            const kelb::bench::ProcessCpu p0 = kelb::bench::processCpu();
            QElapsedTimer timer;
            timer.start();
            work(db);
            const double seconds = timer.nsecsElapsed() * 1e-9;
            const kelb::bench::ProcessCpu p1 = kelb::bench::processCpu();
            kelb::bench::printCounters(what, c0, kelb::bench::readCounters(db));
            std::printf("      %.3f s, %.0f ms processor time\n", seconds, p1.ms - p0.ms);
        };
        // Filled by our runs and read by the loops through reference captures. The order of the
        // four calls therefore matters: a loop called before its run would be built for zero sets.
        qint64 sets = 0, dsets = 0;
        measured("parcel calibration",
                 [&](plat::db::Database& db) { sets = kelb::RunFinalCalibration(db, poly, {}).runs; });
        measured("its rows by a loop", [&](plat::db::Database& db) {
            kelb::bench::engineLoopSeconds(db, {kelb::bench::staticHeaderLoop(poly, sets),
                                                kelb::bench::staticDetailLoop(poly, sets, kPoints)});
        });
        measured("dynamic calibration", [&](plat::db::Database& db) {
            dsets = kelb::RunDynamicCalibration(db, dyn, sp, {}, nullptr).runs;
        });
        measured("its rows by a loop", [&](plat::db::Database& db) {
            kelb::bench::engineLoopSeconds(db, {kelb::bench::dynamicHeaderLoop(dyn, dsets),
                                                kelb::bench::dynamicDetailLoop(dyn, dsets, kMeasurements)});
        });
        return 0;
    }
    // Our runs and the same rows stored by a loop inside the engine (the engine's own cost of
    // them), each on a fresh copy, in turn and the best of three each: the machine is shared, and a
    // run's time is its own only when nothing else interferes.
    double polyOurs = 1e300, dynOurs = 1e300, polyLoop = 1e300, dynLoop = 1e300;
    qint64 polySets = 0, dynSets = 0;
    for (int round = 0; round < 3; ++round) {
        {
            // The inner block closes our connection before the loop gets its turn. The file of the
            // last round is left in place, and the comparisons further down read our stored rows
            // from it.
            kelb::bench::freshCopy(base, oursPath);
            plat::db::Database db(oursPath, kEmbeddedParams);
            db.connect();
            QElapsedTimer timer;
            timer.start();
            const auto p = kelb::RunFinalCalibration(db, poly, {});
            polyOurs = std::min(polyOurs, timer.nsecsElapsed() * 1e-9);
            // The dynamic run uses the database that already holds the parcel's results. The loop
            // below stores its rows in the same order, parcel first, so both meet the same
            // conditions.
            timer.restart();
            const auto d = kelb::RunDynamicCalibration(db, dyn, sp, {}, nullptr);
            dynOurs = std::min(dynOurs, timer.nsecsElapsed() * 1e-9);
            // A run that stopped early would give a short time and too few rows, so the benchmark
            // ends with 1 here before any ratio is printed.
            if (p.end != kelb::CalibrationEnd::Completed || d.end != kelb::CalibrationEnd::Completed) {
                std::printf("our runs did not complete: %s %s\n", qPrintable(p.message),
                            qPrintable(d.message));
                return 1;
            }
            polySets = p.runs;
            dynSets = d.runs;
        }
        kelb::bench::freshCopy(base, loopPath);
        plat::db::Database db(loopPath, kEmbeddedParams);
        db.connect();
        polyLoop = std::min(polyLoop, kelb::bench::engineLoopSeconds(
                                          db, {kelb::bench::staticHeaderLoop(poly, polySets),
                                               kelb::bench::staticDetailLoop(poly, polySets, kPoints)}));
        dynLoop = std::min(dynLoop, kelb::bench::engineLoopSeconds(
                                        db, {kelb::bench::dynamicHeaderLoop(dyn, dynSets),
                                             kelb::bench::dynamicDetailLoop(dyn, dynSets, kMeasurements)}));
    }
    // Both old-style searches run once, on one connection, and their file is kept as the reference
    // for the stored values.
    double polyText = 0, dynText = 0;
    {
        plat::db::Database db(textPath, kEmbeddedParams);
        db.connect();
        polyText = polyOneStatementPerRow(db, poly);
        dynText = dynamicOneStatementPerRow(db, dyn, sp);
    }
    // Inserts as many detail rows as the runs store but with just the key column set. The text
    // way's time divided by this is the largest ratio reachable if everything beyond those bare
    // inserts were free.
    double polyFloor = 0, dynFloor = 0;
    {
        plat::db::Database db(floorPath, kEmbeddedParams);
        db.connect();
        polyFloor =
            keyOnlyRows(db, QStringLiteral("insert into STATIC_CALIB_RESULTS_DET (SBRD_SBR_ID) values (:ID)"),
                        polySets * kPoints, kPoints);
        dynFloor =
            keyOnlyRows(db, QStringLiteral("insert into DYNAM_CALIB_RESULTS_DET (DBRD_DBR_ID) values (:ID)"),
                        dynSets * kMeasurements, kMeasurements);
    }
    // The same loop with the detail table's secondary indexes switched off: their share of the
    // engine's cost (they find a set's rows, and a scenario's or a point's for deletion).
    double dynBareLoop = 0;
    {
        plat::db::Database db(bareLoopPath, kEmbeddedParams);
        db.connect();
        // The indexes are switched off before any row is inserted, so the loop never maintains
        // them. This touches only the copy at bareLoopPath; the other files keep theirs.
        exec(db, QStringLiteral("alter index IX_DBRD_DBR_ID inactive"));
        exec(db, QStringLiteral("alter index IX_DBRD_SC_ID inactive"));
        exec(db, QStringLiteral("alter index IX_DBRD_SP_ID inactive"));
        dynBareLoop =
            kelb::bench::engineLoopSeconds(db, {kelb::bench::dynamicHeaderLoop(dyn, dynSets),
                                                kelb::bench::dynamicDetailLoop(dyn, dynSets, kMeasurements)});
    }
    bool polySame = false, dynSame = false;
    {
        plat::db::Database a(oursPath, kEmbeddedParams), b(textPath, kEmbeddedParams);
        a.connect();
        b.connect();
        // Rows are matched by set order and point order, not by key, since the keys come from
        // generators. The inner join leaves out headers without detail rows, and only the listed
        // columns are compared.
        const QString polyRows = QStringLiteral(
            "select h.SBR_ORDER, d.SBRD_ORDER, d.SBRD_SU, d.SBRD_VX, d.SBRD_VX_SLOPE, d.SBRD_EM, h.SBR_TANB, "
            "h.SBR_RMSE, h.SBR_RRMSE from STATIC_CALIB_RESULTS_DET d join STATIC_CALIB_RESULTS h on h.SBR_ID "
            "= "
            "d.SBRD_SBR_ID order by 1, 2");
        // The distance to the face takes the place of an order column within a set. Sets that were
        // skipped have no detail rows, so the inner join drops them on both sides.
        const QString dynRows = QStringLiteral(
            "select h.DBR_ORDER, d.DBRD_DIST_TO_FACE, d.DBRD_SU, d.DBRD_TX, d.DBRD_VX_SLOPE, d.DBRD_EX, "
            "h.DBR_TIME_FACTOR, h.DBR_RMSE from DYNAM_CALIB_RESULTS_DET d join DYNAM_CALIB_RESULTS h on "
            "h.DBR_ID = "
            "d.DBRD_DBR_ID order by 1, 2");
        polySame = sameRows(storedRows(a, polyRows), storedRows(b, polyRows));
        dynSame = sameRows(storedRows(a, dynRows), storedRows(b, dynRows));
    }
    // Our runs through a server, the best of three as above, with the round trips of a run.
    kelb::bench::RemoteRun polyRemote, dynRemote;
    // A negative value means the server's loop was not run, and the report leaves its line out.
    double polyRemoteLoop = -1, dynRemoteLoop = -1;
    bool remoteSame = false;
    {
        kelb::bench::PrivateServer server;
        // As embedded, each round on a fresh copy.
        const auto freshOnServer = [&](int round) {
            return server.running() ? server.copyIn(base, QStringLiteral("calibrations_%1.fdb").arg(round))
                                    : QString();
        };
        // If the server does not start, or no copy can be made, the name stays empty and the whole
        // part is passed over. The embedded results are still reported.
        const QString name = server.start() ? freshOnServer(0) : QString();
        if (!name.isEmpty()) {
            auto db = std::make_unique<plat::db::Database>(name, server.params());
            polyRemote.seconds = dynRemote.seconds = 1e300;
            polyRemote.completed = dynRemote.completed = true;
            for (int repeat = 0; repeat < 3; ++repeat) {
                if (repeat > 0) {
                    // The old connection is closed first. Assigning the new object directly would
                    // construct it while the old one still existed.
                    db.reset();
                    db = std::make_unique<plat::db::Database>(freshOnServer(repeat), server.params());
                }
                db->connect();
                // The request count is a running total, so a run's round trips are the difference
                // between two readings. It is read again before the dynamic run to leave the
                // parcel's requests out.
                qint64 before = kelb::bench::requestsSentTo(server.port());
                QElapsedTimer timer;
                timer.start();
                const auto p = kelb::RunFinalCalibration(*db, poly, {});
                const double polySeconds = timer.nsecsElapsed() * 1e-9;
                const qint64 polyTrips = kelb::bench::requestsSentTo(server.port()) - before;
                before = kelb::bench::requestsSentTo(server.port());
                timer.restart();
                const auto d = kelb::RunDynamicCalibration(*db, dyn, sp, {}, nullptr);
                const double dynSeconds = timer.nsecsElapsed() * 1e-9;
                // Time and round trips are replaced together, so the reported trips belong to the
                // fastest run and not to a mixture of rounds.
                if (polySeconds < polyRemote.seconds) {
                    polyRemote.seconds = polySeconds;
                    polyRemote.roundTrips = polyTrips;
                }
                if (dynSeconds < dynRemote.seconds) {
                    dynRemote.seconds = dynSeconds;
                    dynRemote.roundTrips = kelb::bench::requestsSentTo(server.port()) - before;
                }
                // One incomplete round is enough to clear the flag for good, even if the fastest
                // round did finish.
                polyRemote.completed &= p.end == kelb::CalibrationEnd::Completed;
                dynRemote.completed &= d.end == kelb::CalibrationEnd::Completed;
            }
            plat::db::Database a(oursPath, kEmbeddedParams);
            a.connect();
            const QString rows =
                QStringLiteral("select h.SBR_ORDER, d.SBRD_ORDER, d.SBRD_SU, d.SBRD_VX, h.SBR_RMSE from "
                               "STATIC_CALIB_RESULTS_DET "
                               "d join STATIC_CALIB_RESULTS h on h.SBR_ID = d.SBRD_SBR_ID order by 1, 2");
            const QString dynRows = QStringLiteral(
                "select h.DBR_ORDER, d.DBRD_DIST_TO_FACE, d.DBRD_SU, d.DBRD_EX, h.DBR_RMSE from "
                "DYNAM_CALIB_RESULTS_DET d join DYNAM_CALIB_RESULTS h on h.DBR_ID = d.DBRD_DBR_ID order by "
                "1, 2");
            // Compares the server's last round, whose connection is still open, with the last
            // embedded round. Both hold our own runs, so this checks the way through the server,
            // while the text way is the check on the values.
            remoteSame = sameRows(storedRows(a, rows), storedRows(*db, rows)) &&
                         sameRows(storedRows(a, dynRows), storedRows(*db, dynRows));
            // The server's engine alone: the same loop inside it, on a fresh copy, so that what
            // the round trips add is told apart from what the server's engine itself takes.
            plat::db::Database loop(server.copyIn(base, QStringLiteral("calibration_loop.fdb")),
                                    server.params());
            loop.connect();
            polyRemoteLoop = kelb::bench::engineLoopSeconds(
                loop, {kelb::bench::staticHeaderLoop(poly, polySets),
                       kelb::bench::staticDetailLoop(poly, polySets, kPoints)});
            dynRemoteLoop = kelb::bench::engineLoopSeconds(
                loop, {kelb::bench::dynamicHeaderLoop(dyn, dynSets),
                       kelb::bench::dynamicDetailLoop(dyn, dynSets, kMeasurements)});
        }
    }
    std::printf("parcel calibration, %lld parameter sets x %d points\n", (long long)polySets, kPoints);
    std::printf("  ours (shared sweeps, all cores, bulk writes; best of 3): %8.2f s\n", polyOurs);
    std::printf("  one set at a time, one SQL text per row:      %8.2f s\n", polyText);
    std::printf("  ratio: %.1fx faster (target 10x); stored rows the same: %s\n", polyText / polyOurs,
                polySame ? "yes" : "NO");
    std::printf("  the engine alone, detail rows of their key only: %5.2f s (bounds the ratio at %.1fx)\n",
                polyFloor, polyText / polyFloor);
    std::printf(
        "  the engine alone, the same rows by a loop inside it (best of 3, in turn with ours): %5.2f s "
        "(the text way / this: %.1fx)\n",
        polyLoop, polyText / polyLoop);
    std::printf("  ours / the loop: %.2f x   (target <= 1.2)\n", polyOurs / polyLoop);
    // The explanation appears only beyond the target: 2.6 s against a loop of 2.0 s is 1.30 and
    // prints it, 2.2 s is 1.10 and does not.
    if (polyOurs > 1.2 * polyLoop)
        std::printf("%s", kLoopGap);
    kelb::bench::printThroughServer("ours (best of 3)", polyOurs, polyRemote);
    if (polyRemoteLoop >= 0)
        std::printf(
            "  the server's engine alone, the same loop inside it: %5.2f s (= %.2f x the embedded loop)\n",
            polyRemoteLoop, polyRemoteLoop / polyLoop);
    std::printf("dynamic calibration, %lld parameter sets x %d measurements\n", (long long)dynSets,
                kMeasurements);
    std::printf("  ours (all cores, bulk writes; best of 3):                %8.2f s\n", dynOurs);
    std::printf("  one set at a time, one SQL text per row:      %8.2f s\n", dynText);
    std::printf("  ratio: %.1fx faster (target 10x); stored rows the same: %s\n", dynText / dynOurs,
                dynSame ? "yes" : "NO");
    std::printf("  the engine alone, detail rows of their key only: %5.2f s (bounds the ratio at %.1fx)\n",
                dynFloor, dynText / dynFloor);
    std::printf(
        "  the engine alone, the same rows by a loop inside it (best of 3, in turn with ours): %5.2f s "
        "(the text way / this: %.1fx)\n",
        dynLoop, dynText / dynLoop);
    std::printf("  ours / the loop: %.2f x   (target <= 1.2)\n", dynOurs / dynLoop);
    if (dynOurs > 1.2 * dynLoop)
        std::printf("%s", kLoopGap);
    // Clamped at zero, because with small differences the loop without indexes can come out slower
    // by chance: 1.00 s against 1.05 s prints 0.00 instead of a negative share.
    std::printf(
        "    of it the detail table's three secondary indexes: %5.2f s (the loop without them: %.2f s)\n",
        std::max(0.0, dynLoop - dynBareLoop), dynBareLoop);
    kelb::bench::printThroughServer("ours (best of 3)", dynOurs, dynRemote);
    if (dynRemoteLoop >= 0)
        std::printf(
            "  the server's engine alone, the same loop inside it: %5.2f s (= %.2f x the embedded loop)\n",
            dynRemoteLoop, dynRemoteLoop / dynLoop);
    if (dynRemote.seconds >= 0)
        std::printf("  stored rows of both through the server the same: %s\n", remoteSame ? "yes" : "NO");
    // The exit code reports whether the embedded rows match those of the text way. Missed speed
    // targets and the server comparison are printed but do not change it.
    return polySame && dynSame ? 0 : 1;
}
