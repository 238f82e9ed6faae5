// The settings form's work without widgets: the files it names, "Setup a New Database" and the hand-off of
// a database to the schema comparer.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelb {

struct KelbGlobals;
class TDMMain;

/// The master database the settings form copies and hands to the comparer, in the program folder.
inline constexpr char kSettingsMasterFileName[] = "KELB7_MASTER5.FDB";
/// The comparer's program file in the program folder.
inline constexpr char kComparerProgramName[] = "dravik";
/// The comparer's INI file in the temp folder.
inline constexpr char kComparerIniFileName[] = "KELB7Comp.Ini";
/// What an archived database's name starts with.
inline constexpr char kArchivedDatabasePrefix[] = "Archived_DB_";

/// The range of "Days to keep log files: ".
inline constexpr int kMinDaysToKeepLog = 10;
inline constexpr int kMaxDaysToKeepLog = 180;

inline constexpr char kMsgCancelChanges[] = "Are you sure you want to cancel any changes?";
inline constexpr char kMsgSetupNewDatabaseQuestion[] =
    "The program will rename the currently connected database and setup a new (blank) database. \r\nYou can "
    "access the previous database by specifying the database name under settings. \r\n\r\nContinue?";
inline constexpr char kMsgExistingDatabaseNotFound[] = "Existing Database not found.";
inline constexpr char kMsgSourceFdbMissing[] = "Source FDB does not exist";
inline constexpr char kMsgDatabaseInitialized[] = "Database successfully initiazed. ";
inline constexpr char kMsgDatabaseInitializedArchived[] =
    "Database successfully initiazed. The information in the previous (replaced) database can be accessed by "
    "connecting to ";
inline constexpr char kMsgTargetMissing[] = "Target Database file does not exist";
inline constexpr char kMsgMasterMissing[] = "Master Database file does not exist";
inline constexpr char kMsgComparerMissing[] = "Comparer utility file does not exist";
inline constexpr char kMsgUpdateDatabaseQuestion[] =
    "The program will invoke the database update utility. \r\nA database update can not be rolled back. "
    "\r\n\r\nContinue?";

/// "Days to keep log files: " brought into its range.
int ClampDaysToKeepLog(int days);

/// The archive name of \p database at \p now: its folder, "Archived_DB_", the time as
/// "yyyy-mm-dd-hh-nn" and the database's extension.
QString ArchivedDatabaseName(const QString& database, const QDateTime& now);

/// A file of the program folder \p folder: the exact name, else the first file whose name matches
/// it without regard to case; the exact path when there is neither.
QString ProgramFolderFile(const QString& folder, const QString& fileName);

/// Whether \p database can be used: a server name counts as there (its server reports errors at
/// connect), a local one must be an existing file.
bool DatabaseAvailable(const QString& database);

/// Whether two local database names denote the same file (after resolving links); server names
/// compare as texts.
bool SameDatabase(const QString& a, const QString& b);

/// The checks of "Update Selected Database" in their order; the message of the first that fails,
/// empty when all pass.
QString CheckUpdateSelectedDatabase(const QString& target, const QString& master, const QString& program);

/// Writes the comparer's INI file: section `Databases`, `MasterDB` and `TargetDB`; every other
/// line of an existing file stays. The file's folder is created when missing.
/// \throws plat::IoError when it cannot be written; plat::Error for a path that holds a line break.
void WriteComparerIni(const QString& iniFile, const QString& master, const QString& target);

/// The arguments the comparer is started with: its INI file as the value of its `ini` switch.
QStringList ComparerArguments(const QString& iniFile);

/// How "Setup a New Database" ended.
struct SetupNewDatabaseOutcome {
    /// The new database is connected.
    bool succeeded = false;
    /// The name the previous database was renamed to; empty when there was none (or it was renamed
    /// back after a failure).
    QString archiveName;
    /// The boxes to show, in order: notices (kMsgExistingDatabaseNotFound) and errors.
    QStringList notices;
    QStringList errors;
};

/// "Setup a New Database" without its question: checks that the master \p master exists (nothing is
/// touched otherwise), disconnects the data module, renames the current database `g.CfgDatabase` to
/// its archive name, copies the master to `g.CfgDatabase` (owner may write it), then DB_Setup and
/// connects (`g` is the data module's context's globals). Every failure after the disconnect puts
/// things back: the copy is removed, the archive renamed back and the previous database connected
/// again. A database on a server is refused. Sets `g.CurrentProjectID` to -1 once it disconnected.
/// Never throws.
SetupNewDatabaseOutcome SetupNewDatabase(TDMMain& dm, const QString& master, const QDateTime& now);

} // namespace kelb
