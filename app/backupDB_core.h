// Backup and restore of the project database with gbak, without widgets: the checks, the file names and
// the run of the tool.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/process/gbak_runner.h"

namespace plat {
class Feedback;
}

namespace kelb {

struct KelbGlobals;

inline constexpr char kMsgFirebirdBinInvalid[] =
    "The path for the Firebird Bin directory is invalid. Check Settings->Backup/Restore.";
inline constexpr char kMsgBackupDirInvalid[] = "The path where the backup file will be stored is invalid";
inline constexpr char kMsgBackupDatabaseInvalid[] = "The Database file name is invalid";
inline constexpr char kMsgAlternateBackupFolderInvalid[] = "The Alternate backup folder is invalid";
inline constexpr char kMsgDefaultBackupFolderInvalid[] = "The Default backup folder is invalid";
inline constexpr char kMsgRestoreBackupDirInvalid[] =
    "The path where the backup file to be RESTORED is invalid.";
inline constexpr char kMsgRestoreFileInvalid[] =
    "The Database Backup file to be used for restoring the DB is invalid.";

/// The backup options of the form's radio group.
enum class BackupFolderOption { DefaultFolder = 0, SpecifiedFolder = 1 };

/// "KELB7_" + the time as "yyyymmddhhnn" + ".gbak" in `folder` (a trailing "/" is added).
QString BackupFileName(const QString& folder, const QDateTime& now);
/// The folder of `database`, the time as "yyyymmddhhnn", "-" and the file name of `database`.
QString RestoreTargetName(const QString& database, const QDateTime& now);
/// gbak in the tool folder `firebirdBinPath`.
QString GbakProgram(const QString& firebirdBinPath);

/// A checked command: either `refusal` (the message of the first failed check) or the files.
struct GbakPlan {
    QString refusal;
    QString program; ///< gbak's path
    QString source;  ///< the database (backup) or the backup file (restore)
    QString target;  ///< the backup file (backup) or the new database file (restore)
    bool refused() const { return !refusal.isEmpty(); }
};

/// The checks of "Backup Database", in their order, stopping at the first that fails: the tool
/// folder, the default backup folder, the database (a server database counts as there), the chosen
/// folder; then the backup file's name, which must not exist yet (two backups in one minute would
/// otherwise share it). A local database whose path holds a colon is refused, as gbak would read
/// the part before the colon as a server.
GbakPlan CheckBackup(const KelbGlobals& g, BackupFolderOption option, const QString& specifiedFolder,
                     const QDateTime& now);
/// The checks of "Restore Database", in their order: the tool folder, the default backup folder, the
/// backup file; a database on a server is refused (the new file is made beside the current one,
/// which only a local file has); then the new database's name, which must not exist yet.
GbakPlan CheckRestore(const KelbGlobals& g, const QString& backupFile, const QDateTime& now);

/// The question before a backup and before a restore.
QString BackupQuestion(const QString& backupFile);
QString RestoreQuestion(const QString& target);

/// What to do: back `source` up into `target`, or restore `source` into the new database `target`.
using GbakMode = plat::process::GbakMode;

/// How a run of gbak ended.
struct GbakOutcome {
    bool started = false;   ///< gbak could be started
    bool succeeded = false; ///< it ended with exit code 0 and `target` holds its result
    int exitCode = -1;      ///< its exit code (-1 when it did not end by itself)
    /// Why it failed, for the memo and the log (empty on success); never holds the password.
    QString failure;
    /// The lines gbak wrote to its error channel, masked.
    QStringList errorLines;
};

/// Runs gbak (`plan.program`) on `plan.source` and `plan.target` as argument vector, logged in as
/// `user` with `password` through its environment only, in the environment that lets it share
/// the embedded engine with this program, through plat::process::runGbak: a failed run leaves no half
/// file under the target's name, and a backup first removes the temporary files of backups that
/// were killed while they ran. Every line
/// gbak writes reaches `onLine` as it comes, the password masked. `feedback` as for
/// plat::process::runProcess. Never throws for gbak's failures.
GbakOutcome RunGbak(GbakMode mode, const GbakPlan& plan, const QString& user, const QString& password,
                    const std::function<void(const QString& line)>& onLine,
                    plat::Feedback* feedback = nullptr);

} // namespace kelb
