// The migration tool's steps.
#include "korvas_core.h"

#include "platform/error.h"
#include "platform/process/gbak_runner.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace korvas {

namespace {

// Migrates one database file in two gbak runs: a backup with the 2.5 program, then a restore of
// that backup with the 5.0 program. run takes the source path from the first argument and turns
// exceptions into an exit code; MigrateDatabase checks the inputs, derives the file names beside
// the source and calls RunProcess for both steps. The restore reads the file the backup left, so
// it starts only after the backup has succeeded. The helpers split paths and rename files.
QString pathFolder(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole path; pathFolder returns an
// empty folder then, and joining the two still gives the original path.
QString pathName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Only the final extension goes; a leading dot names a file, not an extension.
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "shop.v2.fdb" becomes "shop.v2", while ".fdb" has its dot at index 0 and stays whole.
    return dot > 0 ? name.left(dot) : name;
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath resolves links and is empty for a file that does not exist. The empty
    // check keeps two missing files from comparing as equal.
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

// Only toolOut has a fallback; out must be callable, because Log and RunProcess call it without a
// check.
Korvas::Korvas(QString App_path, QProcessEnvironment environment, LineSink out, LineSink toolOut)
    : mAppPath(std::move(App_path)), mEnvironment(std::move(environment)), mOut(std::move(out)),
      mToolOut(std::move(toolOut)) {
    if (!mToolOut)
        mToolOut = [](const QString& line) {
            const QByteArray bytes = line.toLocal8Bit() + '\n';
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        };
}

void Korvas::Log(const QString& message) {
    mOut(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
         QStringLiteral(" - ") + message);
}

plat::process::GbakResult Korvas::RunProcess(plat::process::GbakMode mode, const QString& ExePath,
                                             const QStringList& options, const QString& source,
                                             const QString& target, const QString& user,
                                             const QString& password) {
    plat::process::GbakRequest request;
    request.mode = mode;
    request.program = ExePath;
    request.options = options;
    request.source = source;
    request.target = target;
    request.environment = mEnvironment;
    // gbak needs its own login only; the tool's secrets stay out of the child.
    for (const char* variable : {kPassword25Variable, kPassword50Variable, kUser25Variable, kUser50Variable})
        request.removedVariables << QString::fromLatin1(variable);
    request.credentials = plat::process::Credentials{user, password};
    // An earlier backup or target is replaced, but only by a complete file.
    request.replaceTarget = true;
    // The channel is dropped, so gbak's standard output and standard error reach the sink as one
    // stream.
    const plat::process::GbakResult result = plat::process::runGbak(
        request, [this](const QString& line, plat::process::Channel) { mToolOut(line); });
    // Written through mOut and not Log, so this line carries no time stamp. The caller still logs
    // its own failure line afterwards.
    if (result.end == plat::process::GbakEnd::FailedToStart)
        mOut(QStringLiteral("Failed to start process: ") + ExePath);
    return result;
}

int Korvas::exitCodeOf(const plat::process::GbakResult& result) {
    return result.run.outcome == plat::process::Outcome::Finished ? result.run.exitCode : -1;
}

bool Korvas::replaceFile(const QString& from, const QString& to, QString& reason) {
    // rename() replaces the target in one step: there is always either the old or the new file.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // errno must be read before any other call can change it. On success reason is left as it was,
    // so a caller that tests it has to clear it.
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// The checks run from cheap to costly and end with exit code 1 before anything is written. From
// the restore on, failures give code 2, so the caller can tell which half failed.
int Korvas::MigrateDatabase() {
    const QString FB25_gbak = mAppPath + QStringLiteral("FB25/gbak");
    const QString FB50_gbak = mAppPath + QStringLiteral("FB50/gbak");
    if (!QFileInfo(FB25_gbak).isFile()) {
        Log(QStringLiteral("Firebird 2.5 Gbak utility not available"));
        return kExitMissingOrBackupFailed;
    }
    if (!QFileInfo(FB50_gbak).isFile()) {
        Log(QStringLiteral("Firebird 5.0 Gbak utility not available"));
        return kExitMissingOrBackupFailed;
    }
    if (!QFileInfo(DBPath).isFile()) {
        Log(QStringLiteral("Source File NOT Available: ") + DBPath);
        return kExitMissingOrBackupFailed;
    }
    // gbak reads "name:path" as a database on the server "name", relative or not: it would back up
    // another database than the file checked above and restore onto that server.
    if (DBPath.contains(QLatin1Char(':'))) {
        Log(QStringLiteral("Source path holds a colon, which gbak reads as a server name: ") + DBPath);
        return kExitMissingOrBackupFailed;
    }
    // Loaded only after the checks above, so a missing program or source is reported first. A
    // refused setting throws from here, and run turns it into exit code 99.
    const KorvasSettings settings = loadKorvasSettings(mEnvironment);

    Log(QStringLiteral("Source: ") + DBPath);
    // For "/data/shop.fdb" the folder is "/data/" and the name "shop", giving the backup
    // "/data/shop.fbk" and the target "/data/shop5.fdb".
    const QString file_path = pathFolder(DBPath);
    const QString filename = withoutExtension(pathName(DBPath));

    const QString BackupFile = file_path + filename + QStringLiteral(".fbk");
    Log(QStringLiteral("BackupFile: ") + BackupFile);
    const QString NewDB = file_path + filename + QStringLiteral("5.fdb");
    Log(QStringLiteral("Target: ") + NewDB);
    // This happens when the source itself ends in ".fbk", or when the backup name is a link to the
    // source. A backup that does not exist yet never matches.
    if (sameFile(DBPath, BackupFile)) {
        // Replacing the backup would replace the source itself.
        Log(QStringLiteral("Source and backup file are the same file: ") + DBPath);
        return kExitMissingOrBackupFailed;
    }

    // Both gbak runs write to a temporary name: an earlier backup or target survives a failed run.
    Log(QStringLiteral("Starting backup (Firebird 2.5)..."));
    const plat::process::GbakResult backup = RunProcess(plat::process::GbakMode::Backup, FB25_gbak, {},
                                                        DBPath, BackupFile, settings.User25, settings.Pass25);
    // These two ends are handled before the general test because an exit code would not explain
    // them: the trouble lies with the file, not with gbak's result.
    if (backup.end == plat::process::GbakEnd::WroteNoFile ||
        backup.end == plat::process::GbakEnd::NotRenamed) {
        // The unfinished backup can go, since the source is untouched and can be backed up again.
        QFile::remove(backup.partialFile);
        // No system call failed when gbak wrote nothing, so the text for a missing file stands in
        // as the reason.
        const QString reason = backup.end == plat::process::GbakEnd::WroteNoFile
                                   ? QString::fromLocal8Bit(std::strerror(ENOENT))
                                   : backup.renameError;
        Log(QStringLiteral("Backup FAILED: cannot replace %1: %2").arg(BackupFile, reason));
        return kExitMissingOrBackupFailed;
    }
    if (!backup.succeeded()) {
        Log(QStringLiteral("Backup FAILED with exit code: ") + QString::number(exitCodeOf(backup)));
        return kExitMissingOrBackupFailed;
    }
    Log(QStringLiteral("Backup completed successfully."));

    Log(QStringLiteral("Starting restore (Firebird 5.0)..."));
    const plat::process::GbakResult restore = RunProcess(
        plat::process::GbakMode::Restore, FB50_gbak, {QStringLiteral("-page_size"), QStringLiteral("16384")},
        BackupFile, NewDB, settings.User50, settings.Pass50);
    if (restore.end == plat::process::GbakEnd::FailedToStart ||
        restore.end == plat::process::GbakEnd::Failed) {
        // The finished backup file stays on disk; nothing in this method deletes it.
        Log(QStringLiteral("Restore FAILED with exit code: ") + QString::number(exitCodeOf(restore)));
        return kExitRestoreFailed;
    }
    // A gbak that ends well without writing its file must not cost the earlier target its name.
    if (restore.end == plat::process::GbakEnd::WroteNoFile) {
        Log(QStringLiteral("Restore FAILED: gbak ended without writing ") + restore.partialFile);
        return kExitRestoreFailed;
    }
    const QString restoreTemp = restore.partialFile;
    // From here reason decides the outcome: it starts as the error of the first rename and must be
    // empty for success. If no earlier target exists there is nothing to move aside, and that
    // first error is reported.
    QString reason = restore.renameError;
    if (restore.end == plat::process::GbakEnd::NotRenamed) {
        // The earlier target cannot be replaced in place: move it aside under a time stamp first.
        const QFileInfo old(NewDB);
        if (old.exists()) {
            // The aside name is in the target's own folder, for example fourteen digits, a dash
            // and "shop5.fdb", so the rename stays within one folder.
            const QString aside = file_path +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) +
                                  QLatin1Char('-') + old.fileName();
            QString asideReason;
            // If moving aside fails, reason keeps the first error. If the second rename fails,
            // reason takes its error and the old target is moved back. On success the old target
            // remains under its time-stamped name.
            if (replaceFile(NewDB, aside, asideReason)) {
                if (replaceFile(restoreTemp, NewDB, reason))
                    reason.clear();
                else // the earlier target goes back to its name
                    replaceFile(aside, NewDB, asideReason);
            }
        }
        if (!reason.isEmpty()) {
            // Unlike a failed backup, the restored file is kept and named, because it is complete
            // and only lacks its final name.
            Log(QStringLiteral("Restore FAILED: cannot replace %1: %2; the restored database is kept as %3")
                    .arg(NewDB, reason, restoreTemp));
            return kExitRestoreFailed;
        }
    }
    Log(QStringLiteral("Restore completed successfully."));
    Log(QStringLiteral("Migration finished."));
    return kExitFinished;
}

int Korvas::run(const QStringList& arguments) {
    try {
        Log(QStringLiteral("Firebird Migration Utility Started..."));
        Log(QStringLiteral("Number of arguments: ") + QString::number(arguments.size()));
        if (arguments.isEmpty()) {
            Log(QStringLiteral("Input Database not provided. Application will terminate."));
            return kExitNoArgumentOrError;
        }
        // Further arguments are counted in the log but not used.
        DBPath = arguments.first();
        return MigrateDatabase();
    } catch (const plat::Error& e) {
        Log(QStringLiteral("ERROR: ") + e.message());
    } catch (const std::exception& e) {
        Log(QStringLiteral("ERROR: ") + QString::fromLocal8Bit(e.what()));
    }
    // Both handlers fall through to here, so an exception ends with the same code as a missing
    // argument.
    return kExitNoArgumentOrError;
}

} // namespace korvas
