// The percent-hardrock tool without widgets: a drillhole's layers, the percent of its length in hard
// formations stored with the hole and its report, and a layer added below the deepest one.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace plat::db {
class Database;
class UpdateSql;
} // namespace plat::db

namespace kelb {

/// One drillhole as the forms name it: its key, its project and its code.
struct DrillholeRef {
    int id = 0;
    int projectId = 0;
    QString code;
};

/// The refusal of a thickness typed for a new layer that is no number.
inline constexpr char kMsgThicknessNotNumber[] = "Thickness value is not a number";
/// The refusal of a negative thickness: such a layer would make the hole's percent hardrock
/// meaningless (more than 100 %, or a hole of no length).
inline constexpr char kMsgThicknessNegative[] = "Thickness value cannot be negative";

/// The statements of the layer list.
struct DrillholeLayersSql {
    /// Every column of the layers of drillhole :DH_ID (filled from the drillhole list, whose
    /// column it is named after) by start depth; with \p filtered only the layers whose description
    /// in upper case holds the filter text (the bound like-pattern :PATTERN, see layerFilterPattern).
    static QString QDD(bool filtered);
};

/// The like-pattern of the layer filter: its upper case with "%" on both ends.
QString layerFilterPattern(const QString& text);

/// Fills \p update for the layer list: a layer's description and hard-rock flag are written back
/// by its old key and the layer read back by key; start depth and thickness are never written from
/// the list, and the list inserts and deletes nothing (layers come from Add Record and the import).
void setLayerUpdateSql(plat::db::UpdateSql& update);

/// The percent hardrock of a drillhole: the summed thickness of its layers flagged as hard
/// formations over the summed thickness of all its layers, times 100.
struct PercentHardrock {
    /// False for a hole without layers or whose layers sum to no length: there is no percentage.
    bool defined = false;
    double percent = 0.0;    ///< as stored (15 significant digits)
    double hardLength = 0.0; ///< summed thickness of the hard layers (length units)
    double holeLength = 0.0; ///< summed thickness of all layers
};

/// What one press of Calculate did.
struct PercentHardrockRun {
    QString code; ///< the drillhole's code
    PercentHardrock result;
};

/// Calculates drillhole \p drillholeId from its stored layers (the database's calc_percent_hardrock)
/// and stores the percent in DH_HR, NULL when it is not defined, in one transaction that reads
/// with the hole's row locked and commits once. A hole deleted or changed by another user meanwhile
/// ends it with the lost-race message ("Drillhole <code> could not be calculated because another
/// user changed it at the same time. Nothing was stored."), nothing stored.
/// \throws plat::DbError, plat::db::ConcurrentChangeError.
PercentHardrockRun RunPercentHardrock(plat::db::Database& database, int drillholeId);

/// The report lines (memProgress): hole length, hard length, percent, each "%7.2f".
QStringList PercentHardrockReport(const PercentHardrock& result);

/// The message shown (and logged) for a hole whose percent is not defined.
QString PercentHardrockUndefinedMessage(const QString& code);

/// The thickness text of a new layer as a number ("." as decimal point, blanks around it
/// allowed), nothing when it is no number.
std::optional<double> LayerThickness(const QString& text);

/// Adds a layer of \p thickness and \p description below the deepest layer of \p hole (the
/// database's ADD_DRILLHOLE_RECORD) in one transaction and commits. A hole deleted meanwhile ends it
/// with the lost-race message ("The layer could not be added to drillhole <code> because ..."),
/// nothing stored. \throws plat::DbError, plat::db::ConcurrentChangeError.
void AddDrillholeLayer(plat::db::Database& database, const DrillholeRef& hole, double thickness,
                       const QString& description);

} // namespace kelb
