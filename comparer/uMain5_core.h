// The main window's work without widgets: its command line, its INI file, the field lists of the table data
// comparer, the default databases, the administrator password and the backup before an update.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace plat {
class Feedback;
}

namespace dravik {

class TSQLExec;

/// The program's caption, and the caption of its one input box.
inline constexpr char kDravikCaption[] = "Dravik - FB v5.0";
inline constexpr char kDravikInputCaption[] = "Dravik";
/// The INI file read when the command line names none, in the program folder.
inline constexpr char kCompIniFileName[] = "KELB7Comp.Ini";
/// The master database beside the program, and the default project database in "MyKELB7".
inline constexpr char kDefaultMasterFileName[] = "KELB7_MASTER5.FDB";
inline constexpr char kDefaultTargetFileName[] = "KELB7.FDB";

/// What the command line asks for.
struct CommandLine {
    bool debug = false;     ///< `debug`: the "Debug Log" page, and the window stays open
    bool showInput = false; ///< `showinput`: the "Input" page
    QString iniFile;        ///< the value of `ini`; empty when absent
};

/// Reads the switches from \p arguments (without the program's own name). A switch begins with "-"
/// or "/" and is matched without regard to case: `debug` and `showinput` by exact name; `ini` with
/// its value appended (directly or after ":"), or, standing alone, the next argument unless that is
/// a switch. Because absolute paths begin with "/", an argument beginning with "/" is a switch only
/// when a switch name follows it ("/ini", "/debug"); "/home/u/KELB7Comp.Ini" is a value. The first
/// `ini` with a value wins; one without a value counts as absent. Other arguments are ignored.
CommandLine ParseCommandLine(const QStringList& arguments);

/// The keys of the INI file, with their defaults.
struct CompareFormSettings {
    QString MasterDB;
    QString TargetDB;
    QString MasterScript;
    QString TargetScript;
    bool MasterFromDatabase = true;
    bool TargetFromDatabase = true;
    QString TableNameMaster;
    QString TableNameTarget;
    int DataCompareMode = 0; ///< 0 "All fields" ... 4 "Auto"
    QString CustomKeyFields;
    QString ExcludeDataFields;
    /// One line for each key that held no integer and took its default, naming the file, the key
    /// and the value, for the log.
    QStringList notes;
};

/// Reads every key (sections `Databases` and `TableDataComparer`); a missing file or key gives
/// its default. Booleans are read as integers (non-zero is true); a key that holds no integer
/// gives its default and a line of `notes`. \throws plat::IoError when the file exists but cannot
/// be read.
CompareFormSettings ReadCompareSettings(const QString& iniFile);
/// Writes every key in the table's order, Booleans as "1" and "0"; other lines of the file stay.
/// \throws plat::IoError when it cannot be written; plat::Error for a value that holds a line break.
void WriteCompareSettings(const QString& iniFile, const CompareFormSettings& settings);

/// Splits a comma list of field names into \p list (cleared first): pieces trimmed, empty ones
/// dropped; a piece that begins with an ASCII letter is upper-cased, any other (a quoted name) kept
/// as written.
void DecodeFields(const QString& text, QStringList& list);

/// The master database beside the program: \p exeDir + "KELB7_MASTER5.FDB", or the file of that
/// name in another letter case when only such a file is there.
QString DefaultMasterDatabase(const QString& exeDir);
/// The default project database: \p documents + "/MyKELB7/KELB7.FDB".
QString DefaultTargetDatabase(const QString& documents);

/// Whether a database named in the INI file is there: a server name ("host:path") counts as there
/// (its server reports errors when connecting), a local one must be an existing file.
bool DatabaseFileExists(const QString& database);

/// The administrator password the password edits start with: the 5.0 server's password from
/// kelb7's owner-only settings file (plat::paths::configFolder() + "/admin_passwords.ini", section
/// `AdminPasswords`, key `Server50`), which is made owner-only first when others may read it; empty
/// when there is none. A secret: never logged or shown.
QString ComparerAdminPassword();

/// How the backup before an update ended.
struct TargetBackup {
    bool succeeded = false;
    QString file;    ///< the backup file written (on success)
    QString failure; ///< why it failed (never holds the password)
};

/// The backup file for \p database at \p now in \p folder: the database's base name,
/// "_before_update_", the time as "yyyymmddhhnnss" and ".gbak"; a number is added when that name
/// is taken.
QString TargetBackupFileName(const QString& folder, const QString& database, const QDateTime& now);

/// Backs \p database up with gbak (\p gbak, found on the path when it is a bare name) into
/// \p folder, logged in as \p user with \p password through gbak's environment only, so that
/// gbak shares the embedded engine with this program. gbak writes a temporary file that gets the
/// backup's name only when it ended with exit code 0. \p onLine receives gbak's lines (password
/// masked); \p feedback (may be null) keeps the caller's window alive while it runs, as for
/// plat::process::runProcess. Never throws.
TargetBackup BackupTargetDatabase(const QString& gbak, const QString& database, const QString& folder,
                                  const QDateTime& now, const QString& user, const QString& password,
                                  const std::function<void(const QString&)>& onLine = {},
                                  plat::Feedback* feedback = nullptr);

/// Removes from \p folder the temporary files of backups before an update (of any target) that a
/// program killed while gbak wrote left behind; those of a process that still runs stay. Never
/// throws. A start does this whether or not it backs anything up.
void RemoveStaleBackupParts(const QString& folder);

/// Runs the table data script that \p exec holds on its connection as one unit: the run stops at
/// the first statement that fails and then rolls back every row it wrote, and a stop request
/// (the executor's) rolls them back too, so the target table is either updated entirely or left as
/// it was. True when every statement ran and was committed.
/// The executor's BreakOnError and OnAfterStatementExecute are restored afterwards.
bool ExecuteTableDataScript(TSQLExec& exec);

} // namespace dravik
