// The logic of the calibration form: the scenario's calibration settings, the run's snapshot and
// checks, the influence kernel of the calibration, and the final calibration of a rectangular
// panel with every parameter set stored beside its fit measures.
#pragma once

#include "calc/calculate_core.h"
#include "calibration/calibration_search.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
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

/// The influence of one rectangular panel on one point in the calibration's sign convention:
/// D1..D4 are the distances from the point to the (offset) west, east, south and north edges
/// (edge coordinate minus point coordinate), R the influence radius (> 0), S the maximum possible
/// subsidence (negative for an extracted panel), B the strain coefficient. SU and GXY are those of
/// the calculation engine's RectPanelInfluence; TX, TY, VX, VY, KX, KY, EX and EY carry the
/// opposite sign (TX = +(S/R)(G1 - G2)Dy), the convention every calibration composes its values
/// from. \note thread safe
TPointDeformation CalibRectPanelInfluence(double D1, double D2, double D3, double D4, double R, double S,
                                          double B);

/// The captions and texts of one calibration parameter as the form shows them.
struct CalibrationParameterInfo {
    CalibrationParameter parameter;
    const char* optColumn;  ///< SC_SB_<P>_OPT
    const char* minColumn;  ///< SC_SB_<P>_MIN
    const char* maxColumn;  ///< SC_SB_<P>_MAX
    const char* stepColumn; ///< SC_SB_<P>_STEP
    const char* rangeCaption;
    const char* minCaption;
    const char* maxCaption;
    const char* stepCaption;
    /// The refusal of a reversed range ("Minimum Tanb should be less than Maximum Tanb").
    const char* reversedMessage;
    /// The step a loop takes over an unvaried parameter (it runs once).
    double unvariedStep;
};
/// The eight parameters in CalibrationParameter order.
const std::array<CalibrationParameterInfo, kCalibrationParameterCount>& calibrationParameters();
const CalibrationParameterInfo& parameterInfo(CalibrationParameter parameter);

/// One parameter's range setting: whether it is varied (its _OPT column is 1) and its minimum,
/// maximum and step (empty when the column is NULL).
struct CalibrationRangeSetting {
    bool vary = false;
    std::optional<double> min, max, step;
};

/// The calibration settings of a scenario (SCENARIOS).
struct CalibrationSettings {
    std::optional<int> SC_SB_CALIB_OPT;
    int SC_SB_DEDGE_VAR_OPT = 0;  ///< 0 average edge effect, 1 variable
    int SC_SB_DEDGE_MODE_OPT = 0; ///< 0 West - East, 1 South - North
    std::array<CalibrationRangeSetting, kCalibrationParameterCount> ranges;

    const CalibrationRangeSetting& range(CalibrationParameter p) const { return ranges[std::size_t(p)]; }
    CalibrationRangeSetting& range(CalibrationParameter p) { return ranges[std::size_t(p)]; }
};

/// The kinds of grid search, each with its fixed nesting of loops (outermost first):
/// RectAverage TANB, SMAX, edge offset, SC; RectVariable TANB, SMAX, left offset, right offset,
/// SC; Poly TANB, SMAX, edge offset, SC; Dynamic TANB, SMAX, edge offset, SC, TF.
enum class CalibrationSearch { RectAverage, RectVariable, Poly, Dynamic };
std::vector<CalibrationParameter> searchParameters(CalibrationSearch search);

/// Values of the parameters, by CalibrationParameter.
using ParameterValues = std::array<double, kCalibrationParameterCount>;

/// The loop of one parameter: over its range when varied (refused, with the message to show, when
/// a value is empty, MIN > MAX, a value does not fit the scaled counter, or the step is zero,
/// negative or rounds to zero while MIN < MAX), otherwise once over `unvaried` (quantised like
/// the counters).
std::variant<ParameterLoop, QString> calibrationLoop(CalibrationParameter parameter,
                                                     const CalibrationRangeSetting& setting, double unvaried);

/// The grid of one search from the settings, the parameters checked in the loops' order;
/// `unvaried` gives the value of each parameter that is not varied. The message of the first
/// refused range instead.
std::variant<ParameterGrid, QString> calibrationGrid(CalibrationSearch search,
                                                     const CalibrationSettings& settings,
                                                     const ParameterValues& unvaried);

/// Values a parameter's range makes the loop run, from the texts of its three edits as the form
/// holds them: nothing when a text is no number; otherwise exactly the count of the loop (0 for a
/// range the run refuses). Never throws.
std::optional<qint64> rangeCountFromTexts(CalibrationParameter parameter, const QString& minText,
                                          const QString& maxText, const QString& stepText);

/// The parameters whose loops make up the run count the form shows for a scenario: the loops of
/// the search the option runs (0-2 final, 4-6 dynamic; the parcels' search for a polygonal plan),
/// and for an option that runs nothing TANB, SMAX and the parameters whose panel `shown` says is
/// visible.
std::vector<CalibrationParameter>
countedParameters(std::optional<int> calibrationOption, int minePlanOption, int edgeVariableOption,
                  const std::array<bool, kCalibrationParameterCount>& shown);

/// "too many" for counts above kMaxParameterSets, else the number.
QString countText(qint64 count);

// ---------------------------------------------------------------------------------------------
// The snapshot of a final calibration

/// One active rectangular panel as the calibration reads it (RECT_PANELS; NULL reads 0).
struct CalibrationPanel {
    int RP_ID = 0;
    double RP_WEST_BOUNDARY = 0, RP_EAST_BOUNDARY = 0, RP_SOUTH_BOUNDARY = 0, RP_NORTH_BOUNDARY = 0;
    double RP_ELEVATION = 0, RP_EXTR_THICKNESS = 0, RP_BS_STRAIN = 0;
    double RP_TANB = 0, RP_SUBS_FACTOR = 0, RP_SLOPE_COEFF = 0;
};

/// One active scattered point with its measured final movements (SCAT_POINTS). Coordinates and
/// slope values read 0 when NULL; elevation and measurements keep NULL as empty.
struct CalibrationPoint {
    int SP_ID = 0;
    QString SP_CODE;
    double SP_X = 0, SP_Y = 0;
    std::optional<double> SP_Z;
    int SP_SLOPE_CORR_OPT = 0;
    double SP_SLOPE_ANGLE = 0, SP_SLOPE_ASPECT_ANGLE = 0;
    std::optional<double> SP_SU_MEASURED, SP_VX_MEASURED, SP_VY_MEASURED, SP_EM_MEASURED, SP_EG_MEASURED;
};

/// Everything a final calibration reads, in one snapshot.
struct FinalCalibrationInput {
    int SC_ID = 0;
    QString SC_CODE;
    int SC_MINE_PLAN_OPT = 0, SC_PRED_POINTS_OPT = 0;
    CalibrationSettings settings;
    std::vector<CalibrationPanel> panels; ///< active, by RP_ID
    std::vector<CalibrationPoint> points; ///< active, by SP_ORDER
};

/// Reads the scenario's settings, its active panels and its active scattered points in
/// `transaction`. \throws plat::db::ConcurrentChangeError when the scenario does not exist (another
/// user deleted it), plat::DbError.
FinalCalibrationInput ReadFinalCalibrationInput(plat::db::Transaction& transaction, int scenarioId);

/// The fit modes of the final options 0, 1 and 2: SU, VX with slope correction, VY with slope
/// correction (stored as SBR_RMSE_MODE 1, 2, 3).
enum class FinalFitMode { Subsidence = 1, DisplacementX = 2, DisplacementY = 3 };

/// What a final calibration started with no option from 0 to 2 says.
inline constexpr char kMsgNoFinalCalibrationOption[] =
    "A calibration option for FINAL deformations NOT selected";

/// The fit mode of final option `option` (SC_SB_CALIB_OPT), or nothing for an option that selects
/// no fit.
std::optional<FinalFitMode> finalFitMode(std::optional<int> option);

/// The active points of a final search as its kernels take them, in the input's order.
struct CalibrationPointArrays {
    std::vector<double> x, y, z;
    std::vector<int> slopeCorrection;
    /// cos and sin of (aspect + 90) / 180 pi, and sin(slope / 180 pi), of each point.
    std::vector<double> cosAspect, sinAspect, sinSlope;
    std::vector<double> measuredFit;        ///< the fitted measurement of each point
    std::vector<double> measuredSubsidence; ///< for the RRMSE base (NULL as 0)
};

/// The rectangular-panel search ready to run: the checked loops, the edge model and the points as
/// the kernel takes them. Built by prepareRectCalibration.
struct RectCalibrationModel : CalibrationPointArrays {
    FinalFitMode fitMode = FinalFitMode::Subsidence;
    int edgeMode = 0;   ///< SBR_EDGE_MODE: 0 average, 1 variable
    int orientMode = 0; ///< SBR_ORIENT_MODE: 0 West - East (also every average run), 1 South - North
    CalibrationSearch search = CalibrationSearch::RectAverage;
    ParameterGrid grid;
    ParameterValues unvaried{};
    std::optional<CalibrationPanel> panel;
};

/// Checks the snapshot of a rectangular-panel calibration before anything is changed, in this
/// order: the ranges (in the loops' order), one panel at most, TANB > 0, at least one active
/// point, every point with an elevation above the seam (the run's errors 101 and 102, once for the
/// run instead of once per parameter set), the fitted measurement at every point, and room for the
/// rows. Answers the model, or the message of the first refusal.
std::variant<RectCalibrationModel, QString> prepareRectCalibration(const FinalCalibrationInput& input);

/// The values of one point and parameter set as they are stored (each ZeroIfTiny, then rounded to
/// the four decimals "%15.4f" keeps): SU, VX, VY without slope correction, VX_SLOPE, VY_SLOPE with
/// it, EM = EX x 1000 (stored in SBRD_EM and SBRD_EG).
struct StoredCalibrationPoint {
    double SU = 0, VX = 0, VX_SLOPE = 0, VY = 0, VY_SLOPE = 0, EM = 0;
};

/// Computes parameter set `index` of the model: every point's stored values into `points` (one
/// per model point) and the set's fit (nothing when no measurement was evaluated). `scratch` is
/// working memory of the caller's thread. \note thread safe for distinct outputs and scratch
/// \throws plat::Error for a value that is not finite.
void evaluateRectCalibrationSet(const RectCalibrationModel& model, qint64 index,
                                std::span<StoredCalibrationPoint> points, std::optional<FitMeasures>& fit,
                                std::vector<TPointDeformation>& scratch);

/// "%15.4f" as the formatter rounds (exact decimal expansion, halves away from zero), read back,
/// without allocating. \note thread safe
double roundToFourDecimals(double value);

// ---------------------------------------------------------------------------------------------
// Pieces the final searches share

/// "P1, P2, ... and n more": the first ten codes of a list.
QString calibrationPointList(const QStringList& codes);
/// The point's code, or "(id n)" without one.
QString calibrationPointCode(const CalibrationPoint& p);
/// The measurement a fit mode compares with (SU, VX or VY measured).
const std::optional<double>& fittedMeasurement(const CalibrationPoint& p, FinalFitMode mode);
/// "measured subsidence", "measured Vx" or "measured Vy".
QString fittedQuantityName(FinalFitMode mode);
/// The refusal of a scenario without active scattered points.
QString noPointsText(const QString& scenarioCode);
/// The refusal naming the points without an elevation, if any.
std::optional<QString> missingElevationRefusal(const std::vector<CalibrationPoint>& points);
/// The refusal naming the points without the measurement the fit compares with, if any.
std::optional<QString> missingMeasurementRefusal(const std::vector<CalibrationPoint>& points,
                                                 FinalFitMode mode);
/// Appends the points to `out` (a NULL elevation or measurement as 0: the checks refuse them first).
void fillCalibrationPoints(const std::vector<CalibrationPoint>& points, FinalFitMode mode,
                           CalibrationPointArrays& out);
/// The last checks of a final search, in this order: the fitted measurement at every point and
/// room for the rows of `grid`'s sets; then the points appended to `out`. Answers the refusal, if any.
std::optional<QString> completeFinalSearch(const std::vector<CalibrationPoint>& points, FinalFitMode mode,
                                           const ParameterGrid& grid, CalibrationPointArrays& out);
/// The end of point i of a set, in the calibration's convention: the slope correction with the
/// set's slope coefficient `sc`, the squared difference the fit mode compares into `fit`, and the
/// values as stored into `out`. \note thread safe for distinct outputs
void completeCalibrationPoint(const CalibrationPointArrays& points, std::size_t i, FinalFitMode mode,
                              double sc, double SU, double VX, double VY, double EX, FitAccumulator& fit,
                              StoredCalibrationPoint& out);
/// The fit of a set (divisor n - divisorOffset), nothing when it compares nothing or is no number.
std::optional<FitMeasures> finiteFit(const FitAccumulator& fit, int divisorOffset);

/// Options of a run, from the form's check boxes.
struct FinalCalibrationOptions {
    bool verbose = false; ///< "Verbose": a line per parameter set
    bool silent = false;  ///< "Silent": no panel and point counts per set
    /// "Debug" (`chkdebug`): the parcel calibration's outline, values and points of every set.
    bool debug = false;
    unsigned threads = 0; ///< compute threads, 0 one per core
};

/// How a calibration ended.
enum class CalibrationEnd {
    Completed, ///< every set stored and committed
    Refused,   ///< a check refused it (message); nothing changed
    Canceled,  ///< Cancel; nothing changed
    NotRun     ///< the scenario's prediction points are not scattered points: nothing to do
};

struct FinalCalibrationResult {
    CalibrationEnd end = CalibrationEnd::NotRun;
    QString message; ///< the refusal to log and show
    qint64 runs = 0; ///< parameter sets stored (CalibrationRunCount)
    double seconds = 0;
};

/// One final search as it is stored: what the header rows say about it, its loops, and how its
/// parameter sets are evaluated and logged. The rectangle's and the parcel's searches each make
/// one (rectCalibrationPlan, polyCalibrationPlan) and RunFinalCalibration stores it.
struct FinalSearchPlan {
    FinalFitMode fitMode = FinalFitMode::Subsidence;
    /// SBR_EDGE_MODE and SBR_ORIENT_MODE of every header row; empty: NULL.
    std::optional<int> edgeMode, orientMode;
    /// The nesting of the loops; a variable search stores the left and right offsets, the others
    /// the average offset.
    CalibrationSearch search = CalibrationSearch::RectAverage;
    ParameterGrid grid;
    ParameterValues unvaried{};
    /// Parameter sets evaluated at a time while the set before is being stored.
    qint64 chunkSets = 64;
    /// Evaluates the sets [begin, end) of one chunk: the stored values of point i of set k into
    /// points[(k - begin) x the points of the input + i], its fit into fits[k - begin]. Called on a
    /// worker thread, one chunk at a time; may use the whole pool.
    std::function<void(qint64 begin, qint64 end, std::span<StoredCalibrationPoint> points,
                       std::span<std::optional<FitMeasures>> fits)>
        evaluate;
    /// The progress-log lines of set k (0-based) with its values and stored points, in order, given
    /// to `line`; called on the run's thread before the set's rows are stored. May be empty.
    std::function<void(qint64 k, const ParameterValues& values,
                       std::span<const StoredCalibrationPoint> points,
                       const std::function<void(const QString&)>& line)>
        setLines;
    /// Whether the statement text of every detail row goes to the feedback's debug lines when it
    /// wants them; the header's fit always does.
    bool logDetailStatements = true;
};

/// The rectangle's search of a prepared model: its sets evaluated on `threads` threads (0 all),
/// "Iteration: " with "Verbose", the panel and point counts per set unless "Silent". The plan
/// refers to `model`, which must outlive it.
FinalSearchPlan rectCalibrationPlan(const RectCalibrationModel& model, const FinalCalibrationInput& input,
                                    const FinalCalibrationOptions& options);

/// The final calibration of the scenario (the form's RunFinalCalibration): for one rectangular
/// panel or one polygonal parcel with scattered points, in one plat::db::RunTransaction of its own
/// on `database`, reads the snapshot, runs every check (nothing is changed when one refuses),
/// deletes the scenario's previous final-calibration results, computes every parameter set on all
/// cores and stores its header row with RMSE and RRMSE and one detail row per point through the
/// bulk writer, stamps SC_DATE_CALC_CAL_LAST and commits once. Cancel through `feedback` (which
/// also receives the progress lines and keeps a GUI alive) and every error roll everything back,
/// so the previous results stay. A parcel's outline is closed, cleaned, turned counter-clockwise
/// and offset in memory only: its stored vertices are never changed. Grid prediction points do
/// nothing. Runs on the thread that owns the attachment.
/// \throws plat::db::ConcurrentChangeError (another user changed the scenario meanwhile; nothing
/// stored), plat::Error, plat::DbError.
FinalCalibrationResult RunFinalCalibration(plat::db::Database& database, int scenarioId,
                                           const FinalCalibrationOptions& options,
                                           plat::Feedback* feedback = nullptr);

/// Stamps SC_DATE_CALC_CAL_LAST of the scenario with the time of the server ('now') in a short
/// transaction of its own, committed at once (a scenario another user deleted is left alone).
/// \throws plat::DbError.
void StampCalibrationDate(plat::db::Database& database, int scenarioId);

/// The refusal of a scenario that needs more parameter sets or rows than the results can number.
QString tooManyText(qint64 sets, qint64 points);

} // namespace kelb
