// The scenario editor's views of its input data without widgets: the grid elevations as a table,
// the contour plots of grid and scattered-point elevations (their size limits, points and
// levels), and the charts of measured subsidence along a profile and of a point's dynamic
// measurements. They read; they write nothing.
#pragma once

#include "app/chart_content.h"
#include "calc/result_contours_core.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Transaction;
}

namespace kelb::input_views {

inline constexpr int kMaxContourPoints = 64000;
inline constexpr char kMsgMorePointsNeeded[] = "More points needed for contouring";
inline constexpr char kMsgScatTooLarge[] =
    "There are more than 64000 points in this dataset and it is too large to be contoured by this tool.";
inline constexpr char kMsgNotOnProfile[] = "Points should be along a profile for this chart.";
inline constexpr char kLoadedText[] = "Points Loaded: ";

/// The elevation table of a grid: (rows + 1) x (columns + 1) texts, row 0 the column numbers,
/// column 0 the row numbers (top to bottom whatever the orientation), cell (0, 0) "No"; node
/// (GPD_COL, GPD_ROW) at table column GPD_COL and table row GPD_ROW, or rows - GPD_ROW + 1 when
/// Ymin is to be at the bottom; "N" for a node without elevation, else GPD_Z with the grid's
/// GP_DECIMALS (0 to 4) decimals. Cells without a node stay empty.
struct GridTable {
    int columns = 0, rows = 0, decimals = 0;
    /// Row by row, (rows + 1) x (columns + 1).
    std::vector<QString> cells;
    const QString& cell(int row, int column) const {
        return cells[std::size_t(row) * (columns + 1) + column];
    }
};
GridTable readGridTable(plat::db::Transaction& transaction, int gridId, bool yminBottom);

/// The grid's stored nodes (all of them, with or without elevation).
qint64 countGridNodes(plat::db::Transaction& transaction, int gridId);
/// The scenario's scattered points, active or not.
qint64 countScatPoints(plat::db::Transaction& transaction, int scenarioId);
/// The refusal of a grid of \p nodes nodes (more than 64000), or nothing.
std::optional<QString> gridContourRefusal(qint64 nodes);
/// The refusal of \p points scattered points (fewer than 3, more than 64000), or nothing.
std::optional<QString> scatContourRefusal(qint64 points);

/// The grid's nodes with an elevation (GPD_Z), joined cell by cell; "Points Loaded: " and the
/// count every 1000 rows through \p feedback.
ContourPoints loadGridElevations(plat::db::Transaction& transaction, int gridId, plat::Feedback* feedback);
/// The scenario's scattered points (active or not, by X then Y) with an elevation (SP_Z), joined
/// by their Delaunay triangulation; points without elevation are left out, not drawn as 0.
ContourPoints loadScatElevations(plat::db::Transaction& transaction, int scenarioId,
                                 plat::Feedback* feedback);
/// The levels of an input contour plot: as the result plots choose them, the edits with two decimals.
LevelChoice chooseInputLevels(const LevelBox& box, double minimum, double maximum);
/// The label format of the input contour plots, and its decimals.
inline constexpr char kContourValueFormat[] = "##0.00";
inline constexpr int kContourValueDecimals = 2;

/// The decimals the editor's point and measurement lists show measured values with; the
/// measurement charts read their values at them.
inline constexpr int kMeasuredValueDecimals = 3;

/// The measured subsidence along the scenario's active points in profile order (SP_ORDER, then
/// SP_CODE): distance 0 at the first point, growing by the straight distance between consecutive
/// points (every active point with coordinates counts, measured or not); a point with a measured
/// value adds (distance, SP_SU_MEASURED) labelled with its code. \p u the length caption.
ChartContent profileChart(plat::db::Transaction& transaction, int scenarioId, const QString& u);
/// The point's active dynamic measurements by date: (SPD_DIST_TO_FACE, SPD_SU) where both are given.
ChartContent dynamicChart(plat::db::Transaction& transaction, int pointId, const QString& u);

} // namespace kelb::input_views
