// The final calculation of one scenario: its inputs read into memory, checked, computed in
// parallel on all cores and stored with one prepared statement per result table.
#pragma once

#include "calc/calculate_core.h"
#include "calc/final_poly_run.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace kelb {

/// Which final run a scenario's mine plan and prediction points call for.
enum class FinalRunKind { None, RectScattered, RectGrid, PolyScattered, PolyGrid };

/// The run for SC_MINE_PLAN_OPT (0 rectangles, 1 parcels) and SC_PRED_POINTS_OPT (0 grid points,
/// 1 or 2 scattered points); None for any other combination.
FinalRunKind finalRunKind(int minePlanOption, int predictionPointsOption);

/// One active rectangular panel as stored (RECT_PANELS).
struct RectPanelInput {
    QString RP_CODE;
    int RP_SUBS_FACTOR_OPT = 0;
    double RP_SUBS_FACTOR = 0, RP_SUBS_FACTOR_AUTO_CALC = 0, RP_TANB = 0, RP_ELEVATION = 0;
    double RP_EXTR_THICKNESS = 0, RP_BS_STRAIN = 0;
    int RP_PARCEL_OPT = 0;
    double RP_WEST_BOUNDARY = 0, RP_EAST_BOUNDARY = 0, RP_SOUTH_BOUNDARY = 0, RP_NORTH_BOUNDARY = 0;
    int RP_EDGE_EFFECT_OPT = 0;
    std::array<double, 4> edgeAuto{};   ///< west, east, south, north *_BOUNDARY_EDGE_AUTO
    std::array<double, 4> edgeManual{}; ///< west, east, south, north *_BOUNDARY_EDGE
    double RP_EDGE_EFFECT_AVERAGE = 0, RP_SLOPE_COEFF = 0;
};

/// One active parcel as stored (POLY_PANELS) with its vertices in PPP_ORDER order.
struct ParcelInput {
    int PP_ID = 0;
    QString PP_CODE;
    int PP_SUBS_FACTOR_OPT = 0;
    double PP_SUBS_FACTOR = 0, PP_SUBS_FACTOR_AUTO_CALC = 0, PP_TANB = 0, PP_ELEVATION = 0;
    double PP_EXTR_THICKNESS = 0, PP_BS_STRAIN = 0;
    int PP_PARCEL_OPT = 0, PP_EDGE_EFFECT_OPT = 0, PP_ELEVATION_AVG_OPT = 0;
    double PP_EDGE_EFFECT_AVERAGE = 0, PP_SLOPE_COEFF = 0;
    std::vector<ParcelVertex> vertices;
};

/// Number of result columns of a scattered point and of a grid node.
inline constexpr int kScatteredResultCount = 19;
inline constexpr int kGridResultCount = 18;

/// One prediction point: a scattered point (SCAT_POINTS) or a grid node (GRID_POINT_DETAILS).
struct PredictionPoint {
    int id = 0;         ///< SP_ID or GPD_ID
    QString code;       ///< SP_CODE (scattered points)
    bool zNull = false; ///< no elevation: no calculation, all results null
    double x = 0, y = 0, z = 0;
    int slopeCorrection = 0;      ///< SP_SLOPE_CORR_OPT, or the grid's GP_SLOPE_CORR_OPT
    double aspect = 0, slope = 0; ///< slope aspect and slope angle, degrees
    double rotation = 0;          ///< SP_ROT_ANGLE, degrees (0 for grid nodes)
    int grid = -1;                ///< index into FinalRunInput::grids, -1 for scattered points
    int col = 0, row = 0;         ///< GPD_COL, GPD_ROW
    /// The results stored for the point when the run read it, in the order of
    /// scatteredResultColumns() or gridResultColumns(); bit i of `storedNull` set when column i
    /// is NULL. A run writes the point only when its new results differ.
    std::array<double, kScatteredResultCount> stored{};
    std::uint32_t storedNull = ~0u;
};

/// One active grid (GRID_POINTS) and the range of its nodes in FinalRunInput::points.
struct GridInput {
    int GP_ID = 0;
    int GP_GRID_ROWS = 0, GP_GRID_COLUMNS = 0, GP_SLOPE_CORR_OPT = 0;
    std::size_t first = 0, count = 0;
};

/// Everything a final run reads, taken once at its start.
struct FinalRunInput {
    int SC_ID = 0;
    QString SC_CODE;
    int SC_MINE_PLAN_OPT = 0, SC_PRED_POINTS_OPT = 0;
    int SC_RP_COUNT = 0, SC_PP_COUNT = 0, SC_SP_COUNT = 0;
    FinalRunKind kind = FinalRunKind::None;
    std::vector<RectPanelInput> panels;
    std::vector<ParcelInput> parcels;
    std::vector<GridInput> grids;
    std::vector<PredictionPoint> points;
};

/// Reads the scenario, its active panels or parcels (by key) and its active scattered points (by
/// SP_ORDER) or active grids (by GP_CODE) with their nodes (by row and column) in `transaction`
/// (a run's snapshot, so every input comes from one state). Gives `feedback` (may be null) a
/// progress of 0 after each table it read, so a GUI adapter keeps the window alive.
/// \throws plat::db::ConcurrentChangeError when the scenario does not exist (another user
/// deleted it), plat::DbError from the database.
FinalRunInput ReadFinalRunInput(plat::db::Transaction& transaction, int scenarioId,
                                plat::Feedback* feedback = nullptr);

/// A point's summed deformation with its slope-corrected and rotated displacements and slopes.
struct PointDeformationSum {
    TPointDeformation d;
    double VX_SLOPE = 0, VY_SLOPE = 0;
    double VX_ROTATED = 0, VY_ROTATED = 0, TX_ROTATED = 0, TY_ROTATED = 0;
};

/// The rectangular panels as the point loop uses them (edge offsets applied, coefficients formed).
std::vector<RectPanelKernel> rectPanelKernels(const std::vector<RectPanelInput>& panels);
/// The parcels as the point loop uses them (outline coordinates, seam elevations, coefficients).
std::vector<ParcelKernel> parcelKernels(const std::vector<ParcelInput>& parcels);

/// The sum at one point (not null) of every panel, or of every parcel, with slope correction
/// (coefficient `slopeCoefficient`) and rotation. Thread safe.
PointDeformationSum computeRectPoint(const std::vector<RectPanelKernel>& panels, const PredictionPoint& p,
                                     double slopeCoefficient);
PointDeformationSum computePolyPoint(const std::vector<ParcelKernel>& parcels, const PredictionPoint& p,
                                     double slopeCoefficient, bool suppressInvalidElevation,
                                     std::vector<QString>* messages);

/// The result columns in their binding order: SU, TX, TY, TM, VX, VY, VM, VX_SLOPE, VY_SLOPE,
/// VM_SLOPE, (scattered) VX_ROTATED, VY_ROTATED, TX_ROTATED, TY_ROTATED, KX, KY, EX, EY, GXY,
/// (grid) EXG, EYG, GXYG.
QStringList scatteredResultColumns();
QStringList gridResultColumns();

/// The values stored for a point, scaled (slopes x 100, curvatures x 1e4, strains x 1e3) but not
/// yet rounded, in the order of scatteredResultColumns() (the first 15 of gridResultColumns() for
/// grids; `rectGrid` selects the rectangular grid run's Vm_Slope). Throws plat::Error for an
/// infinite value.
std::array<double, kScatteredResultCount> scatteredResultValues(const PointDeformationSum& s);
std::array<double, 15> gridResultValues(const PointDeformationSum& s, bool rectGrid);

/// F(v): ZeroIfTiny, then rounded to the four significant digits "%15.4e" prints. Thread safe.
double storedValue(double v);
/// F(v) as text, "%15.4e".
QString storedValueText(double v);

/// The statement texts of the "Debug SQL" log and of the one-statement-per-point way of storing:
/// values formatted with "%15.4e".
QString scatteredUpdateText(int SP_ID, const std::array<double, kScatteredResultCount>& values);
QString gridUpdateText(int GPD_ID, const std::array<double, 15>& values);
QString gridNullUpdateText(int GPD_ID);
QString groundStrainUpdateText(int GPD_ID, double exg, double eyg, double gxyg);

/// Settings of a run read from the calculation form's check boxes.
struct FinalRunOptions {
    bool debug = false;                    ///< "Debug"
    bool debugSql = false;                 ///< "Debug SQL": statement texts as the feedback's debug lines
    bool suppressInvalidElevation = false; ///< "Suppress Invalid Elevation Message"
    unsigned threads = 0;                  ///< compute threads, 0 one per core
};

/// How a run ended.
struct FinalRunResult {
    FinalRunKind kind = FinalRunKind::None;
    bool completed = false; ///< true unless a validation aborted it (then abortMessage)
    QString abortMessage;   ///< the validation text to log and show
    /// The first "Point elevations less than parcel elevations." text of the run (all of them go
    /// to the progress log); empty when there was none.
    QString depthMessage;
    int depthMessageCount = 0;
    int points = 0;      ///< points counted by the run
    int rowsWritten = 0; ///< points whose stored results changed (the others are left as they are)
    /// Wall times of the phases: reading the snapshot, computing the points (on all threads), the
    /// ground strains of the grids, and storing.
    double readSeconds = 0, computeSeconds = 0, strainSeconds = 0, writeSeconds = 0;
};

/// Runs the final calculation of the scenario in one plat::db::RunTransaction of its own on
/// `database` (the project database): reads the inputs in its snapshot, checks every panel or
/// parcel and point before anything is written, prepares the parcels' outlines, computes all
/// points on `options.threads` threads (the same results, bit for bit, on any number of threads),
/// stores every result and the ground strains of every grid through the bulk writer, each row
/// required to hit its point, stamps SC_DATE_CALC_FIN_LAST (the scenario required to exist) and
/// commits once. Progress lines go to `feedback` (may be null), which is also given progress
/// regularly so a GUI adapter keeps the window alive. A validation abort keeps nothing. Must run
/// on the thread that owns the attachment; the database's other transactions are not touched.
/// \throws plat::db::ConcurrentChangeError when another user deleted or changed the scenario, its
/// points or parcels during the run (the message names the scenario, says that nothing was stored
/// and ends with the engine's text), plat::Error (an infinite value, a grid the strain solver
/// refuses), plat::DbError; nothing of the run is kept in every case.
FinalRunResult RunFinalCalculation(plat::db::Database& database, int scenarioId,
                                   const FinalRunOptions& options, plat::Feedback* feedback = nullptr);

} // namespace kelb
