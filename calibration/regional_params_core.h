// The regional parameter presets without widgets: the statements of the preset and region lists,
// the angle a preset's tangent gives, a new preset under a region, and the export's file name.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace plat::db {
class Database;
class Query;
class UpdateSql;
} // namespace plat::db

namespace kelb {

/// The refusals of the preset form, logged and shown.
inline constexpr char kMsgPresetPreloadedEdit[] =
    "This preset came with the database (Pre-Loaded) and cannot be edited.";
inline constexpr char kMsgPresetPreloadedDelete[] =
    "This preset came with the database (Pre-Loaded) and cannot be deleted.";
inline constexpr char kMsgPresetNoRegion[] =
    "No region is selected. Select the region of the new preset and try again.";
/// The question before a preset is deleted.
inline constexpr char kMsgPresetDelete[] = "Delete record?";

/// The statements of the preset form's datasets.
struct RegionalParamsSql {
    /// Every column of the presets joined to their regions, by region key and order.
    static QString QST();
    /// Every column of one preset (:ST_ID) joined to its region, to read a posted preset back.
    static QString refreshQST();
    /// Every column of the regions, by name.
    static QString QRG();
};

/// The columns of a preset the user types into (state, order and the values); the angle follows
/// the tangent, the region and the pre-loaded flag never change here.
QStringList presetEditableFields();

/// Fills \p update for the preset list: a preset's editable columns and its angle written back by
/// its old key, deleted by its old key, read back joined to its region. Inserting goes through
/// insertPreset.
void setPresetUpdateSql(plat::db::UpdateSql& update);

/// The influence angle in degrees of the tangent \p tanb: arctan(tanb) · 57.295779513082320877.
/// Pure function.
double PresetAngle(double tanb);
/// The angle stored with a preset whose tangent is \p tanb: none without a tangent, so the angle
/// never shows a value the tangent no longer gives.
std::optional<double> PresetAngleOf(const std::optional<double>& tanb);

/// Adds an empty preset under region \p regionId (only its region set) in one transaction that
/// reads the region with its row locked and commits once; answers the new preset's key. A region
/// that is not there (deleted by another user meanwhile) ends it with the lost-race message ("The
/// preset could not be added to region <name> because another user changed it at the same time.
/// Nothing was stored."), nothing stored. \throws plat::DbError, plat::db::ConcurrentChangeError.
int insertPreset(plat::db::Database& database, int regionId, const QString& regionName);

/// Deletes the current preset of \p QST through its update object, stored at once. Another user's
/// change of the preset, or a preset that is gone, ends it with the lost race "Preset <state> could
/// not be deleted because another user changed it at the same time. Nothing was stored." and the
/// engine's text on its own line; nothing is deleted then.
/// \throws plat::db::ConcurrentChangeError for a lost race, plat::DbError from the engine.
void deletePreset(plat::db::Query& QST);

/// The file the preset export writes when the user chose \p chosen: a ".csv" name as it is (a CSV
/// file), any other name with its final extension replaced by ".xlsx" (appended when it has none).
QString presetExportFileName(const QString& chosen);

} // namespace kelb
