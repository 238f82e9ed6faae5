// Backup and restore of the project database with gbak, without widgets: the checks, the file names and
// the run of the tool.
#include "app/backupDB_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/infl_main_core.h"
#include "app/kelb_globals.h"
#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/format/delphi_format.h"

namespace kelb {

namespace {

// Only a trailing "/" counts, so "/data" becomes "/data/" and "/data/" stays as it is. An empty
// folder would become "/", the root of the file system, so callers must pass a real path.
QString withDelimiter(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A relative path is looked up from the process's working directory, and a link to a folder counts
// as a folder.
bool isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// gbak reads "name:path" as the database "path" on the server "name", whatever the name looks like.
QString colonRefusal(const QString& path) {
    return QStringLiteral("The Database file name %1 holds a colon, which gbak would read as the name of a "
                          "database server. Move the database to a folder whose path holds no colon.")
        .arg(path);
}

QString existsRefusal(const QString& what, const QString& file, const QString& command) {
    // The three texts go in with one arg() call, so a "%1" inside the file name is not taken for a
    // placeholder.
    return QStringLiteral("The Database will be %1 to %2. This file exists. Can not proceed with %3.")
        .arg(what, file, command);
}

QString stamp(const QString& pattern, const QDateTime& now) {
    return plat::format::formatDateTime(pattern, now);
}

} // namespace

// At 14:07 the name ends in "1407.gbak", "nn" being the minutes. RunGbak's pattern for stale
// partial files starts with the same "KELB7_" and ".gbak", so the two must change together.
QString BackupFileName(const QString& folder, const QDateTime& now) {
    return withDelimiter(folder) + QStringLiteral("KELB7_") + stamp(QStringLiteral("yyyymmddhhnn"), now) +
           QStringLiteral(".gbak");
}

// At 14:07 "/data/plan.fdb" gives "/data/", the date, then "1407-plan.fdb": "mm" right after "hh"
// means minutes in Delphi's format. A bare file name would give the folder ".", which is why
// CheckRestore passes an absolute path.
QString RestoreTargetName(const QString& database, const QDateTime& now) {
    const QFileInfo info(database);
    return withDelimiter(info.path()) + stamp(QStringLiteral("yyyymmddhhmm"), now) + QLatin1Char('-') +
           info.fileName();
}

// The checks look at the folder only, not at the program in it. A gbak that cannot be started
// shows up later, as `started` false in RunGbak's outcome.
QString GbakProgram(const QString& firebirdBinPath) {
    return withDelimiter(firebirdBinPath) + QStringLiteral("gbak");
}

// `program` and `source` are filled only after the last check, but `target` may already be set in
// a refused plan, so callers must test refused() and not an empty target.
GbakPlan CheckBackup(const KelbGlobals& g, BackupFolderOption option, const QString& specifiedFolder,
                     const QDateTime& now) {
    GbakPlan plan;
    if (!isFolder(g.CfgFirebirdBinPath)) {
        plan.refusal = QLatin1String(kMsgFirebirdBinInvalid);
        return plan;
    }
    // The default folder must be valid even when the user has chosen another one.
    if (!isFolder(g.CfgBackupDir)) {
        plan.refusal = QLatin1String(kMsgBackupDirInvalid);
        return plan;
    }
    if (!databaseAvailable(g.CfgDatabase)) {
        plan.refusal = QLatin1String(kMsgBackupDatabaseInvalid);
        return plan;
    }
    // The colon rule is for local paths only, so this has to be known before the path is searched
    // for a colon.
    const bool remote = plat::db::Database::isRemoteName(g.CfgDatabase);
    if (!remote && g.CfgDatabase.contains(QLatin1Char(':'))) {
        plan.refusal = colonRefusal(g.CfgDatabase);
        return plan;
    }
    const bool specified = option == BackupFolderOption::SpecifiedFolder;
    const QString folder = specified ? specifiedFolder : g.CfgBackupDir;
    if (!isFolder(folder)) {
        plan.refusal =
            QLatin1String(specified ? kMsgAlternateBackupFolderInvalid : kMsgDefaultBackupFolderInvalid);
        return plan;
    }
    plan.target = BackupFileName(QFileInfo(folder).absoluteFilePath(), now);
    // gbak would write over the backup made earlier in the same minute.
    if (QFileInfo::exists(plan.target)) {
        plan.refusal = existsRefusal(QStringLiteral("backed-up"), plan.target, QStringLiteral("backup"));
        return plan;
    }
    plan.program = GbakProgram(g.CfgFirebirdBinPath);
    // A server name is passed on unchanged, since absoluteFilePath would take it for a relative
    // file and put the working directory in front.
    plan.source = remote ? g.CfgDatabase : QFileInfo(g.CfgDatabase).absoluteFilePath();
    return plan;
}

GbakPlan CheckRestore(const KelbGlobals& g, const QString& backupFile, const QDateTime& now) {
    GbakPlan plan;
    if (!isFolder(g.CfgFirebirdBinPath)) {
        plan.refusal = QLatin1String(kMsgFirebirdBinInvalid);
        return plan;
    }
    if (!isFolder(g.CfgBackupDir)) {
        plan.refusal = QLatin1String(kMsgRestoreBackupDirInvalid);
        return plan;
    }
    // Spaces around the name are dropped here, and the trimmed name is also the one that goes into
    // the plan.
    const QString source = backupFile.trimmed();
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        plan.refusal = QLatin1String(kMsgRestoreFileInvalid);
        return plan;
    }
    // Tested before the colon, so that a server database gets this explanation and not the colon
    // message.
    if (plat::db::Database::isRemoteName(g.CfgDatabase)) {
        plan.refusal =
            QStringLiteral("The Database %1 is on a database server. A restore makes a new database "
                           "file beside the current database file, which needs a local database "
                           "file: restore the backup on the server instead.")
                .arg(g.CfgDatabase);
        return plan;
    }
    // Only an empty name is refused. The current database file need not exist, as it lends the new
    // file just its folder and name.
    if (g.CfgDatabase.trimmed().isEmpty()) {
        plan.refusal = QLatin1String(kMsgBackupDatabaseInvalid);
        return plan;
    }
    if (g.CfgDatabase.contains(QLatin1Char(':'))) {
        plan.refusal = colonRefusal(g.CfgDatabase);
        return plan;
    }
    plan.target = RestoreTargetName(QFileInfo(g.CfgDatabase).absoluteFilePath(), now);
    if (QFileInfo::exists(plan.target)) {
        plan.refusal = existsRefusal(QStringLiteral("restored"), plan.target, QStringLiteral("restore"));
        return plan;
    }
    plan.program = GbakProgram(g.CfgFirebirdBinPath);
    plan.source = QFileInfo(source).absoluteFilePath();
    return plan;
}

QString BackupQuestion(const QString& backupFile) {
    return QStringLiteral("The Database will be backed-up to\r\n") + backupFile + QStringLiteral("\r\n") +
           QStringLiteral("Proceed?");
}

QString RestoreQuestion(const QString& target) {
    return QStringLiteral("The Database will be restored to\r\n") + target + QStringLiteral("\r\n") +
           QStringLiteral("Proceed?");
}

// The plan is not tested again here, so a refused one must not be passed in.
GbakOutcome RunGbak(GbakMode mode, const GbakPlan& plan, const QString& user, const QString& password,
                    const std::function<void(const QString& line)>& onLine, plat::Feedback* feedback) {
    plat::process::GbakRequest request;
    request.mode = mode;
    request.program = plan.program;
    request.source = plan.source;
    request.target = plan.target;
    request.environment = plat::db::childProcessEnvironment();
    request.credentials = plat::process::Credentials{user, password};
    // Cleaning up is asked for backups only, since restore targets do not follow this name
    // pattern.
    if (mode == GbakMode::Backup)
        request.stalePartials = QStringLiteral("KELB7_*.gbak.part-*");
    const plat::process::GbakResult run = plat::process::runGbak(
        request,
        [&](const QString& line, plat::process::Channel) {
            // An empty std::function would throw when called. The channel is dropped, so `onLine`
            // cannot tell error lines from others; those are in `errorLines`.
            if (onLine)
                onLine(line);
        },
        feedback);

    GbakOutcome outcome;
    // True also for a run that started and then failed, so success must be read from `succeeded`.
    outcome.started = run.end != plat::process::GbakEnd::FailedToStart;
    outcome.succeeded = run.succeeded();
    outcome.exitCode = run.run.exitCode;
    outcome.errorLines = run.errorLines;
    outcome.failure =
        plat::process::gbakFailure(run, plan.target, QStringLiteral("gbak finished, but its file"));
    return outcome;
}

} // namespace kelb
