// The projects form's work without widgets: its dataset statements, new/clone/delete, presets and the tangent
// angle.
#pragma once

#include <QString>
#include <optional>

namespace plat::db {
class Database;
class Query;
class Transaction;
class UpdateSql;
} // namespace plat::db

namespace kelb {

/// Texts the projects form shows.
inline constexpr char kMsgProjectUnitsQuestion[] =
    "Specify project units. Once specified, project units cannot change.";
inline constexpr char kMsgNewProjectTitle[] = "New Project";
inline constexpr char kMsgDeleteProjectQuestion[] =
    "This procedure will delete the current project with all associated scenarios. \r\n"
    "This action can not be undone. Continue?";
inline constexpr char kMsgProjectCopied[] = "Project Copied";
inline constexpr char kMsgProjectDeleted[] = "Project and All Scenarios Deleted";
inline constexpr char kMsgNoLocation[] = "Longitude and / or latitude not defined";
inline constexpr char kSubjectProject[] = "Project";
/// Shown (and logged) when a posted project code is empty or belongs to another project.
inline constexpr char kMsgDuplicateProjectCode[] =
    "The project code already exists. Enter a unique project code.";
inline constexpr char kMsgEmptyProjectCode[] = "The project code cannot be empty.";
/// Shown (and logged) when the database connection ended while a project was being edited.
inline constexpr char kMsgProjectEditLost[] =
    "The connection to the database ended while the project was being edited. Its changes were not saved.";

/// The save dialog of the export.
inline constexpr char kExportTitle[] = "Export to Excel";
inline constexpr char kExportFilter[] = "Excel files (*.xlsx);;Excel files (97-2003) (*.xls);;CSV files "
                                        "(*.csv);;xml files (*.xml);;All Files (*.*)";

/// The statements of the form's datasets. Parameters named like a master's column take its
/// value (QPR under QDD_Grid by PR_ID; QSC, QRG and QST under QPR).
struct ProjectsSql {
    /// Every project by code; with \p filtered, only codes containing :SEARCH (case-insensitive).
    static QString QDD_Grid(bool filtered);
    static QString QPR();
    static QString QSC();
    static QString QRG();
    /// The states of region :PR_RG_ID.
    static QString QST();
    /// One state row by :ST_ID.
    static QString QST2();
};

/// Fills \p update with the insert, modify, delete and refresh statements of all 22 project
/// columns keyed by PR_ID (IBUPR).
void setProjectUpdateSql(plat::db::UpdateSql& update);

/// Binds the search box's text into QDD_Grid's :SEARCH as a "contains" pattern.
void bindProjectSearch(plat::db::Query& grid, const QString& text);

/// Inserts a new project with \p code, the description "<code> Description", active, with
/// \p units (0 English, 1 metric) in \p transaction, reads its key back and commits. A failure
/// rolls the transaction back and rethrows, so no half-made project stays.
int insertNewProject(plat::db::Transaction& transaction, const QString& code, int units);

/// Runs COPY_PROJECT for the project \p projectId (code \p code, the name messages use) in one
/// command transaction of its own on \p db, with the project's row locked, and commits. A failure
/// rolls everything back; a project another user changed, holds or deleted meanwhile ends it with
/// the lost race "Project <code> could not be copied because another user changed it at the same
/// time. Nothing was stored." and the engine's text on its own line.
/// \throws plat::db::ConcurrentChangeError for a lost race, plat::DbError from the engine.
void cloneProject(plat::db::Database& db, int projectId, const QString& code);
/// The same for DELETE_PROJECT: the project with its scenarios and everything below them, all or
/// nothing ("Project <code> could not be deleted ..." for a lost race, e.g. another user's run
/// writing results of one of its scenarios).
void deleteProject(plat::db::Database& db, int projectId, const QString& code);

/// Whether a project other than \p projectId has the code \p code (compared without regard to
/// case and trailing blanks).
bool projectCodeTaken(plat::db::Transaction& transaction, const QString& code, int projectId);

/// The influence angle in degrees shown for the tangent text \p tangentText, as "%.2f" of
/// arctan(tangent) x 57.29577951308232; nothing when the text is empty or no number (read with
/// "." as decimal point).
std::optional<QString> angleTextFromTangent(const QString& tangentText);

/// Copies the preset of state \p stateId into the project dataset \p project (in edit state):
/// ST_TANB, ST_ANGLE, ST_BS, ST_HARDROCK, ST_SLOPE_COEFF, ST_TIME_FACTOR into PR_TANB, PR_ANGLE,
/// PR_BS, PR_HARDROCK, PR_SLOPE_COEF, PR_TIME_FACTOR, in this order; \p stateQuery (QST2) reads
/// the row. Answers false (and copies nothing) when there is no such state.
bool copyStatePreset(plat::db::Query& stateQuery, int stateId, plat::db::Query& project);

} // namespace kelb
