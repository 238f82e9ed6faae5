// The charts of the calibration results as data: the calculated and measured movements of one
// final parameter set along its points, and of one dynamic parameter set against the distance to
// the face.
#pragma once

#include "app/chart_content.h"

#include <QString>

namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace kelb {

/// The quantity a calibration chart shows (the chart kinds 1, 2, 3 of the form).
enum class CalibrationChartQuantity { Subsidence = 1, DisplacementX = 2, DisplacementY = 3 };

/// The decimals the data grids show the charted movements with: every value of a final parameter
/// set's rows four, a dynamic set's subsidence and displacements two. The charts read their values
/// at them.
inline constexpr int kFinalResultDecimals = 4;
inline constexpr int kDynamicResultDecimals = 2;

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

/// The dynamic results of parameter set DBR_ID (the parameter) in DBRD_ORDER, each row with the code
/// of its point beside it as SP_Code.
QString dynamicDetailSql();

/// The parameter sets of a calibration kind: final or dynamic.
enum class ParameterSets { Final, Dynamic };
/// How many parameter sets of \p kind scenario \p scenarioId holds, counted in the database (the
/// form's lists fetch their rows as they scroll). Reads in a snapshot of its own. \throws plat::DbError.
qint64 countParameterSets(plat::db::Database& db, ParameterSets kind, int scenarioId);

} // namespace kelb
