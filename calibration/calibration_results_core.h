// The charts of the calibration results as data: the calculated and measured movements of one
// final parameter set along its points, and of one dynamic parameter set against the distance to
// the face.
#pragma once

#include "app/chart_content.h"

#include <QString>

namespace plat::db {
class Transaction;
}

namespace kelb {

/// The quantity a calibration chart shows (the chart kinds 1, 2, 3 of the form).
enum class CalibrationChartQuantity { Subsidence = 1, DisplacementX = 2, DisplacementY = 3 };

/// The final results of parameter set `sbrId` in SBRD_ORDER: "Calculated" (red), "Measured"
/// (black) and, for the displacements, "Calculated (with slope effect)", each with a point per row
/// that has the value, at the distance along the points (0 at the first, then the running sum of
/// the plan distances between consecutive points). `u` is the length caption (" (ft)", " (m)").
/// Reads in `transaction`; changes nothing. \throws plat::DbError.
ChartContent BuildFinalCalibrationChart(plat::db::Transaction& transaction, int sbrId,
                                        CalibrationChartQuantity quantity, const QString& u);

/// The dynamic results of parameter set `dbrId` in DBRD_ORDER against DBRD_DIST_TO_FACE:
/// "Calculated" and "Measured", and for a set computed with slope correction (`slopeCorrected`)
/// the displacements' "Calculated (with slope effect)". \throws plat::DbError.
ChartContent BuildDynamicCalibrationChart(plat::db::Transaction& transaction, int dbrId,
                                          CalibrationChartQuantity quantity, bool slopeCorrected,
                                          const QString& u);

} // namespace kelb
