// The dynamic runs of the calculation form: an advancing panel face at grid nodes, at scattered
// points over regular advance steps, and at the face positions measured at scattered points.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb {

/// The calculation form's controls that the dynamic runs read.
struct DynamicRunOptions {
    /// "Debug" (`chkdebug`): the runs add their debug lines to the progress log, and the lines of
    /// the dynamic debug window (`Memo2`) go to the feedback as debug lines when it wants them.
    bool debug = false;
    /// "Debug SQL" (`chkDebugSQL`): with "Debug", the text of every result statement goes to the log.
    bool debugSql = false;
    /// "Remove Check on u" (`chkRemoveCheckU`): the time parameter u is not limited to |u| <= 8.
    bool removeCheckU = false;
    /// Worker threads for the computation (0: one per core). Database writes stay on the caller's thread.
    unsigned threads = 0;
};

/// What one dynamic run works on.
struct DynamicRunInput {
    /// The scenario (`SC_ID` of the form's current scenario row).
    int SC_ID = 0;
    /// The grid run's grid: `GP_ID` of the current row of the form's grid list, 0 when the list is empty.
    int GP_ID = 0;
    DynamicRunOptions options;
};

/// How a dynamic run ended.
struct DynamicRunResult {
    /// The run stored its rows and its SC_DATE_CALC_DYN_LAST stamp and committed.
    bool completed = false;
    /// The text the form logs and shows in a plain message box (LogAndShowMessage) when it is not
    /// empty: why the run stopped (a check of the panel or of a point, a scenario no dynamic run
    /// fits), or, after a completed run, that points seem to lie outside the panel advance range.
    /// Empty after a No to the measured-face run's question.
    QString message;
};

/// Which run the dynamic button starts for a scenario.
enum class DynamicRunKind { None, Grid, Scattered, AtMeasuredFaces };

/// The run for mine plan option `SC_MINE_PLAN_OPT`, prediction-point option `SC_PRED_POINTS_OPT`
/// and `SC_CALC_DYNAM_ON_MEAS`; `refusal` holds the message shown instead when it is None.
struct DynamicRunChoice {
    DynamicRunKind kind = DynamicRunKind::None;
    QString refusal;
};
DynamicRunChoice chooseDynamicRun(int mineplanOption, int predPointsOption, int calcOnMeasured);

/// The dynamic calculation at the nodes of grid `GP_ID` of scenario `SC_ID`, the face at steps
/// 0 .. n, on `database` (the project database, the data module's `RIDEVI`): replaces each node's
/// earlier rows of GRID_POINT_DYN_RESULTS by one row per node and face position (written onto the
/// earlier rows in key order, further ones inserted after them, rows left over deleted; the
/// earlier rows, like the grid's nodes and the scenario, are required to be there still) and
/// stamps SC_DATE_CALC_DYN_LAST, all in one plat::db::RunTransaction of its own committed once.
/// Answers whether it completed (and committed) and the message the form shows; a run stopped by
/// a check keeps nothing. Progress lines go to `feedback` (may be null) as its info lines, the
/// lines of the dynamic debug window as its debug lines, and the lines of the program log (the
/// "Debug SQL" statement texts, points without elevation or outside the advance range) as its
/// log lines. Runs the computation on all cores; must be called on the thread that owns the
/// database attachment.
/// \throws plat::db::ConcurrentChangeError when another user changed or deleted the scenario,
/// the grid, its nodes or their earlier rows during the run (message names the scenario,
/// nothing kept),
/// plat::DbError from the database (nothing of the run kept).
DynamicRunResult CalcDynamicGrid(plat::db::Database& database, const DynamicRunInput& input,
                                 plat::Feedback* feedback = nullptr);

/// The dynamic calculation at the active scattered points of scenario `SC_ID`, the face at
/// steps 0 .. n; rows in SCAT_POINTS_DYN_RESULTS; the points are required to be there still.
/// Contract as CalcDynamicGrid.
DynamicRunResult CalcDynamicScattered(plat::db::Database& database, const DynamicRunInput& input,
                                      plat::Feedback* feedback = nullptr);

/// The dynamic calculation at the active scattered points of scenario `SC_ID` that carry dynamic
/// measurements, the face at each measured distance; rows in SCAT_POINTS_DYN_RESULTS. At the
/// first point without active measurements the run asks its feedback (plat::Feedback::askYesNo;
/// the text ends "Continue with more points (if any)?"); No ends it (not completed, no message,
/// nothing kept), and so does a run without a window to ask in (no feedback, or one that asks
/// nobody). Contract as CalcDynamicGrid.
DynamicRunResult CalcDynamicAtMeasuredFaces(plat::db::Database& database, const DynamicRunInput& input,
                                            plat::Feedback* feedback = nullptr);

// ---------------------------------------------------------------------------------------------
// Building blocks of the runs, shared with the benchmark's statement-per-row way of storing.

struct DynamicValues;
struct DynamicSlopeCorrection;

/// The values of one grid result row after GPDR_DIST_TO_FACE, in column order: SU_FINAL, SU,
/// TX_FINAL, TX, TY_FINAL, TY (x 100), VX_FINAL, VX, VX_SLOPE, VX_SLOPE_FINAL, VY_FINAL, VY,
/// VY_SLOPE, VY_SLOPE_FINAL, EX_FINAL, EX, EY_FINAL, EY, GXY_FINAL (x 1000); scaled, not rounded.
inline constexpr int kGridDynamicValueCount = 19;
std::array<double, kGridDynamicValueCount> gridDynamicRowValues(const DynamicValues& values,
                                                                const DynamicSlopeCorrection& slope);

/// The values of one scattered-point result row after SPDR_DIST_TO_FACE, in the column order of
/// the statement: 18 plain values, 16 rotated ones (only meaningful with a rotation angle), then
/// EX_FINAL, EX, EY_FINAL, EY, GXY_FINAL; scaled, not rounded. `Br` converts the slope-corrected
/// displacements into tilts; `rotationDegrees` is SP_ROT_ANGLE.
inline constexpr int kScatteredDynamicValueCount = 39;
std::array<double, kScatteredDynamicValueCount> scatteredDynamicRowValues(const DynamicValues& values,
                                                                          const DynamicSlopeCorrection& slope,
                                                                          double Br, double rotationDegrees);

/// The column list of a grid result row (23 columns) and of a scattered-point row (28, or 44
/// with the rotated columns), in statement order.
QStringList gridDynamicColumns();
QStringList scatteredDynamicColumns(bool rotated);

/// The text of the insert statement of one result row, values written as the "Debug SQL" log
/// shows them ("%15.4e" after ZeroIfTiny, the distance in the general format); lines end in CR LF.
QString gridDynamicInsertText(int GP_ID, int GPD_ID, int SC_ID, double distance,
                              const std::array<double, kGridDynamicValueCount>& values);
QString scatteredDynamicInsertText(int SP_ID, int SC_ID, double distance, bool rotated,
                                   const std::array<double, kScatteredDynamicValueCount>& values);

/// The dynamic button's work after its list and edit checks: reads the scenario's options,
/// refuses what cannot run (the refusal is the result's message), runs the chosen run in the same
/// snapshot, which writes its rows and the `SC_DATE_CALC_DYN_LAST` stamp and commits once. Answers
/// as CalcDynamicGrid; after a completed run the form refreshes its datasets and moves back to the
/// scenario. \throws as CalcDynamicGrid.
DynamicRunResult runDynamicCalculation(plat::db::Database& database, const DynamicRunInput& input,
                                       plat::Feedback* feedback = nullptr);

} // namespace kelb
