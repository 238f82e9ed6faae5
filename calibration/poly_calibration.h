// The final calibration of one polygonal parcel: the parcel's outline prepared in memory, the
// checks made once before anything changes, and the parameter sets evaluated with the final
// calculation's parcel kernel.
#pragma once

#include "app/kelb_types.h"
#include "calc/final_poly_run.h"
#include "calc/final_run.h"
#include "calibration/calibrate_core.h"

#include <QString>

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace kelb {

/// The parcel search ready to run: the checked loops, the parcel as the sweep takes it before the
/// edge offset, and the points. Built by preparePolyCalibration.
struct PolyCalibrationModel : CalibrationPointArrays {
    FinalFitMode fitMode = FinalFitMode::Subsidence;
    ParameterGrid grid;
    ParameterValues unvaried{};
    /// False for a scenario without an active parcel: every computed value is then 0.
    bool hasParcel = false;
    int PP_ID = 0;
    QString PP_CODE;
    /// The stored outline as the calibration sweeps it: closed, without repeated vertices and
    /// counter-clockwise (so a positive offset moves every edge inward), the closing vertex left
    /// out; at least three vertices.
    TPolyline outline;
    /// The seam elevation under each outline vertex and, last, under the closing vertex
    /// (PP_ELEVATION for every vertex with "Use Average Elevation", else PPP_Z).
    std::vector<double> seam;
    double seamElevation = 0.0; ///< PP_ELEVATION
    double thickness = 0.0;     ///< PP_EXTR_THICKNESS
    double B = 0.0;             ///< PP_BS_STRAIN
    /// What the preparation did to the stored outline (in memory only).
    bool closed = false;
    int duplicatesRemoved = 0;
    bool reversed = false;
};

/// Checks the snapshot of a parcel calibration before anything is changed, in this order: the
/// calibration option, the ranges of TANB, SMAX, the edge offset and SC (unvaried ones take the
/// parcel's PP_TANB, PP_SUBS_FACTOR, PP_EDGE_EFFECT_AVERAGE and PP_SLOPE_COEFF), one active
/// parcel at most, TANB > 0, a strain coefficient > 0, an outline of at least three distinct
/// vertices (closed, cleaned of repeated vertices and turned counter-clockwise in memory; the
/// stored vertices are left as they are), at least one active point, every point with an
/// elevation above the parcel's seam at every vertex, the fitted measurement at every point, and
/// room for the rows. Answers the model, or the message of the first refusal. `parcels` are the
/// scenario's active parcels with their vertices in PPP_ORDER order.
std::variant<PolyCalibrationModel, QString> preparePolyCalibration(const FinalCalibrationInput& input,
                                                                   const std::vector<ParcelInput>& parcels);

/// The parcel as the sector sweep takes it for one parameter set: the outline moved inward by
/// `offset` (OffsetPolygon) and closed, TANB `tanb`, and the unit subsidence coefficient S = -1
/// (an extracted parcel; every value scales with thickness x SMAX / 100). \note thread safe
ParcelKernel polyCalibrationKernel(const PolyCalibrationModel& model, double tanb, double offset);

/// Computes parameter set `index` as the one-set-at-a-time way does: every point's stored values
/// into `points` and the set's fit (RMSE over n - 1 points). \note thread safe for distinct outputs
/// \throws plat::Error for a value that is not finite.
void evaluatePolyCalibrationSet(const PolyCalibrationModel& model, qint64 index,
                                std::span<StoredCalibrationPoint> points, std::optional<FitMeasures>& fit);

/// Computes the sets [begin, end) on `threads` threads (0 all), points[(k - begin) x points + i]
/// and fits[k - begin]: the sweep runs once per distinct TANB and edge offset of the range and
/// point (the values are linear in SMAX, and SC only corrects the displacements), giving exactly
/// the values of evaluatePolyCalibrationSet. \throws plat::Error for a value that is not finite.
void evaluatePolyCalibrationSets(const PolyCalibrationModel& model, qint64 begin, qint64 end,
                                 std::span<StoredCalibrationPoint> points,
                                 std::span<std::optional<FitMeasures>> fits, unsigned threads = 0);

/// The parcel's search as RunFinalCalibration stores it: no edge or orientation mode in the
/// header rows, the average offset, and the progress lines of "Verbose" and "Debug". The plan
/// refers to `model`, which must outlive it.
FinalSearchPlan polyCalibrationPlan(const PolyCalibrationModel& model, const FinalCalibrationInput& input,
                                    const FinalCalibrationOptions& options);

} // namespace kelb
