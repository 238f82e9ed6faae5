// The result charts of the calculation form as data: the final profile along the scattered
// points, the dynamic charts of a scattered point and of a grid node, and the grid sections.
#pragma once

#include "app/chart_content.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plat::db {
class Transaction;
}

namespace kelb {

/// The four chart members a quantity index selects.
enum class ChartKind { Subsidence, Displacement, Slope, Strain };

/// A quantity of the "Deformation Index" lists of the profile and dynamic charts: its member and
/// component (1 along X, 2 along Y, 3 max, 4 to 6 the slope-corrected displacements; 0 subsidence).
struct ChartQuantity {
    ChartKind kind = ChartKind::Subsidence;
    int component = 0;
};

/// The twelve items of `RGIScatProfiles`, `RGIScatPointsDynamic` and `RGIGridPointsDynamic`.
QStringList ChartQuantityItems();
/// The member and component of item `index`; nothing outside 0..11.
std::optional<ChartQuantity> ChartQuantityOfIndex(int index);
/// "along X", "along Y", "max" for components 1 to 3, empty otherwise.
QString ComponentSuffix(int component);

/// Distances along a chain of points in the X-Y plane: 0 at the first, then the running sum of
/// the straight distances between consecutive points.
std::vector<double> ProfileAbscissae(const std::vector<QPointF>& points);

/// Shown and logged when the profile or a dynamic chart is asked for while no item of its
/// "Deformation Index" is chosen (none is when the form opens).
inline constexpr char kMsgDeformationIndexNotSelected[] =
    "A Deformation Index was not selected.\r\nSelect the deformation to chart (Subsidence, a Horiz "
    "Displacement, a Slope or a Horizontal Strain) under Deformation Index.";

/// The question asked before charting a profile of many randomly distributed points.
inline constexpr const char* kProfileManyPointsQuestion =
    "There are more than 100 points and they are marked as profile points. \r\n"
    "Charting random points may not provide meaningful results. Continue?";
/// Whether the profile of a scenario must ask kProfileManyPointsQuestion first: its points are
/// randomly distributed (SC_SP_SCAT_PROFILE_OPT 0) and SC_SP_COUNT exceeds 100.
bool ProfileNeedsQuestion(int scatProfileOption, int pointCount);

/// The label text and the root of the mean squared difference ("%.3f"), or "" when fewer than
/// `minimumCount` differences were summed.
QString RmseText(const QString& label, double sumOfSquares, int count, int minimumCount = 1);

/// The final profile of quantity `index` along the scenario's active scattered points (SP_ORDER):
/// calculated values red, measured black, and the RMSE of the charted quantity over the measured
/// pairs when the profile has at least 2 points and every point has its calculated value.
/// `u` is the length caption (" (ft)", " (m)"). Reads in `transaction`; changes nothing.
/// \throws plat::DbError, plat::Error for an index outside 0..11.
ChartContent BuildFinalProfile(plat::db::Transaction& transaction, int scenarioId, int index,
                               const QString& u);

/// The dynamic chart of scattered point `pointId` against the distance to the face: dynamic red,
/// final black (only when `chartFinal`), measured in a third series when `dynamicOption`
/// (SP_DYNAMIC_OPT) is 1. `mode` is SC_CALC_DYNAM_ON_MEAS: 0 results at intervals then the
/// measurements; 1 the measurements paired with the results at the same distance, with RMSE.
ChartContent BuildScatPointDynamic(plat::db::Transaction& transaction, int pointId, int index, int mode,
                                   int dynamicOption, bool chartFinal, const QString& u);

/// The dynamic chart of grid node `nodeId`: dynamic red, final black (only when `chartFinal`).
ChartContent BuildGridNodeDynamic(plat::db::Transaction& transaction, int nodeId, int index, bool chartFinal,
                                  const QString& u);

/// The nine items of `RGIGridSections`.
QStringList SectionQuantityItems();
/// The items of a section list: "n @ c" for n from 1 to `count`, c = minimum + (n - 1) * step
/// in general number format.
QStringList SectionItems(int count, double minimum, double step);
/// A section list item split at "@": the row or column number and the coordinate text after "@ ".
struct SectionChoice {
    int number = 0;
    QString coordinateText;
};
/// Nothing when "@" sits at position 2 or earlier (1-based) or is missing, or when the number
/// before it is no integer.
std::optional<SectionChoice> ParseSectionItem(const QString& item);

/// The section of grid `gridId` along row `number` (`alongX`) or column `number`: title word,
/// " @ y=" or " @ x=" and the coordinate text; one red series of the nodes that have the value.
/// \throws plat::DbError, plat::Error for an index outside 0..8.
ChartContent BuildGridSection(plat::db::Transaction& transaction, int gridId, bool alongX, int number,
                              const QString& coordinateText, int index, const QString& u);

} // namespace kelb
