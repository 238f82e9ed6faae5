// The dynamic calibration: the parameters of the time-dependent model fitted to the movements
// measured repeatedly at one scattered point while the face of one rectangular panel advances,
// every parameter set stored beside its fit measures.
#pragma once

#include "calc/dynamic_model.h"
#include "calibration/calibrate_core.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace kelb {

/// One active rectangular panel as the dynamic calibration reads it (RECT_PANELS; NULL reads 0).
struct DynamicCalibrationPanel {
    int RP_ID = 0;
    QString RP_CODE;
    int RP_DYNAMIC_OPT = 0;
    double RP_DYNAMIC_RATE = 0, RP_DYNAMIC_TIME_FACTOR = 0;
    int RP_DYNAMIC_ADV_DIRECTION = 0;
    double RP_WEST_BOUNDARY = 0, RP_EAST_BOUNDARY = 0, RP_SOUTH_BOUNDARY = 0, RP_NORTH_BOUNDARY = 0;
    double RP_ELEVATION = 0, RP_EXTR_THICKNESS = 0, RP_BS_STRAIN = 0;
    double RP_TANB = 0, RP_SUBS_FACTOR = 0, RP_SLOPE_COEFF = 0;
    double RP_WEST_BOUNDARY_EDGE = 0, RP_EAST_BOUNDARY_EDGE = 0, RP_SOUTH_BOUNDARY_EDGE = 0,
           RP_NORTH_BOUNDARY_EDGE = 0;
};

/// One active time-dependent measurement of the point (SCAT_POINTS_DYNAMIC, oldest first; an
/// empty value reads 0).
struct DynamicMeasurement {
    int SPD_ID = 0;
    double SPD_DIST_TO_FACE = 0, SPD_SU = 0, SPD_VX = 0, SPD_VY = 0;
};

/// Everything a dynamic calibration reads, in one snapshot.
struct DynamicCalibrationInput {
    int SC_ID = 0;
    QString SC_CODE;
    int SC_MINE_PLAN_OPT = 0, SC_PRED_POINTS_OPT = 0;
    CalibrationSettings settings;
    std::vector<DynamicCalibrationPanel> panels; ///< active, by RP_ID
    int activePoints = 0;                        ///< the scenario's active scattered points
    std::optional<CalibrationPoint> point;       ///< the chosen point, when it is active
    std::vector<DynamicMeasurement> measurements;
};

/// Reads the scenario's settings, its active panels, the point `pointId` (when it is one of the
/// scenario's active scattered points) and its active measurements in `transaction`.
/// \throws plat::db::ConcurrentChangeError when the scenario does not exist, plat::DbError.
DynamicCalibrationInput ReadDynamicCalibrationInput(plat::db::Transaction& transaction, int scenarioId,
                                                    int pointId);

/// The fit modes of the dynamic options 4, 5 and 6: SU, VX and VY with slope correction
/// (DBR_RMSE_MODE 1, 2, 3).
enum class DynamicFitMode { Subsidence = 1, DisplacementX = 2, DisplacementY = 3 };

/// The dynamic search ready to run. Built by prepareDynamicCalibration.
struct DynamicCalibrationModel {
    DynamicFitMode fitMode = DynamicFitMode::Subsidence;
    ParameterGrid grid;
    ParameterValues unvaried{};
    DynamicCalibrationPanel panel;
    CalibrationPoint point;
    std::vector<DynamicMeasurement> measurements;
};

/// Checks the snapshot before anything is changed, in this order: the dynamic option, a
/// rectangular plan with scattered points, one panel enabled for dynamic analysis, the point, a
/// rate of advance > 0, the ranges (unvaried ones take the panel's RP_TANB, RP_SUBS_FACTOR, the
/// mean of its four boundary edge effects, RP_SLOPE_COEFF and RP_DYNAMIC_TIME_FACTOR), TANB > 0,
/// a strain coefficient > 0, the point's elevation above the seam, at least one active
/// measurement and room for the rows. Answers the model, or the message of the first refusal.
std::variant<DynamicCalibrationModel, QString>
prepareDynamicCalibration(const DynamicCalibrationInput& input);

/// The values of one measurement and parameter set as they are stored (ZeroIfTiny, then the
/// four decimals "%15.4f" keeps): the signed distance to the face, the movements (tilts x 100,
/// strains x 1000) in the frame of the calculation engine's dynamic results.
struct StoredDynamicMeasurement {
    double distance = 0;
    double SU = 0, TX = 0, TY = 0, VX = 0, VX_SLOPE = 0, VY = 0, VY_SLOPE = 0, EX = 0, EY = 0;
    double SU_MEASURED = 0, VX_MEASURED = 0, VY_MEASURED = 0;
};

/// The outcome of one parameter set.
struct DynamicSetResult {
    /// |u| of the set reached 8: every measurement skipped, no rows, no fit.
    bool skipped = false;
    double u = 0;
    std::optional<FitMeasures> fit;
};

/// Computes parameter set `index`: every measurement's stored values into `out` (one per model
/// measurement; untouched when the set is skipped) with the calculation engine's dynamic model.
/// \note thread safe for distinct outputs \throws plat::Error for a value that is not finite.
DynamicSetResult evaluateDynamicCalibrationSet(const DynamicCalibrationModel& model, qint64 index,
                                               std::span<StoredDynamicMeasurement> out);

/// Options of a dynamic run.
struct DynamicCalibrationOptions {
    unsigned threads = 0; ///< compute threads, 0 one per core
    /// "Debug" (`chkdebug`): the lines of dynamicDebugLines for every parameter set.
    bool debug = false;
};

/// The two lines of a parameter set whose time function is out of range (|u| >= 8), which skips
/// every measurement: "Invalid combination of time factor and face advance (high time factor and
/// low face advance rate)." and "time_factor=0.9000, rate=20.0000, u=-9.0000 -- iteration skipped".
QStringList dynamicSkipLines(double timeFactor, double rate, double u);

/// The lines "Debug" adds for parameter set `index`, in order, given to `line`: the run's header
/// with "Time factor: ", the point's coordinates ("Surface Point X: " ...), and for every
/// measurement its distance to the face ("Dynamic Distance to Face (+/-): "), the time function's
/// quantities ("time_factor (c): ", "r: ", "rate: ", "imult: ", "u: "), the panel's stored sides
/// ("Original West Boundary: " ...), the face area ("Dynamic Simulation: Adjusted East Boundary: ",
/// "... West Boundary: ", "Point X-Coordinate: "), and when the face area holds an extraction the
/// lagging area (its far side when the lag is longer than the extraction: "Dynamic Simulation:
/// Adjusted East Dynamic Boundary: " ...), both areas ("x1=...; dyny2=..."), "xx =" with the
/// lagging SU, then either the skip lines (once, for a skipped set) or the composition ("AA=",
/// "u=", and "tx_final=" ... "; total_tx" for tx, ty (x 100), ex and ey (x 1000)), all in the
/// engine's frame. The numbers as "%6.2f", "%12.2f", "%10.2f", "%8.4f" and "%8.2f" format them.
void dynamicDebugLines(const DynamicCalibrationInput& input, const DynamicCalibrationModel& model,
                       qint64 index, const std::function<void(const QString&)>& line);

/// The statement texts the program log gets for a set's detail row and for its fit.
QString dynamicDetailText(int dbrId, int spId, int scId, const StoredDynamicMeasurement& row);
QString dynamicFitText(int dbrId, const std::optional<FitMeasures>& fit);

/// The dynamic calibration of the scenario at point `pointId`, in one plat::db::RunTransaction of
/// its own on `database`: reads the snapshot, runs every check (nothing is changed when one
/// refuses), deletes the scenario's previous dynamic-calibration results (never the calculation
/// engine's results), computes every parameter set on all cores, stores its header row with RMSE
/// and RRMSE and one detail row per measurement, stamps SC_DATE_CALC_CAL_LAST and commits once.
/// Cancel through `feedback` and every error roll everything back. Runs on the thread that owns
/// the attachment. \throws plat::db::ConcurrentChangeError, plat::Error, plat::DbError.
FinalCalibrationResult RunDynamicCalibration(plat::db::Database& database, int scenarioId, int pointId,
                                             const DynamicCalibrationOptions& options,
                                             plat::Feedback* feedback);

} // namespace kelb
