// The settings form's work without widgets: the files it names, "Setup a New Database" and the hand-off of
// a database to the schema comparer.
#include "app/settings_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "platform/db/database.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/ini/ini_file.h"

namespace kelb {

namespace {

// Does the file and connection work behind setting up a new project database and handing one to
// the comparer, leaving questions and message boxes to the caller. SetupNewDatabase() checks,
// disconnects, renames, copies and reconnects in that order, and collects its messages in the
// outcome it returns. connectConfigured() serves both the way forward and the way back:
// `g.CfgDatabase` is not changed here, so it names whichever file stands under that name at the
// time. For an update, the checks of CheckUpdateSelectedDatabase() belong before
// WriteComparerIni(), and ComparerArguments() must get the same INI path that was written.
QString errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const plat::Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

/// Connects the data module to `g.CfgDatabase` with the program's parameters; the error's text on failure.
QString connectConfigured(TDMMain& dm) {
    // The disconnect is inside the try block too, so a failure to let go of the old connection
    // comes back as text like a failed connect.
    try {
        // DB_Setup() is to work on a closed connection, so an open one is ended first.
        if (dm.RIDEVI.connected())
            dm.RIDEVI.disconnect();
        dm.DB_Setup();
        dm.RIDEVI.connect();
        // An empty text stands for success; the callers test it with isEmpty().
        return {};
    } catch (const std::exception& e) {
        return errorText(e);
    }
}

} // namespace

int ClampDaysToKeepLog(int days) {
    // 5 becomes 10, 400 becomes 180 and 30 stays as it is.
    return std::clamp(days, kMinDaysToKeepLog, kMaxDaysToKeepLog);
}

QString ArchivedDatabaseName(const QString& database, const QDateTime& now) {
    const QFileInfo info(database);
    QString folder = info.path();
    // QFileInfo::path() has no trailing slash except for a root folder, where a second one would
    // be doubled.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Only the part after the last dot counts: "/data/my.project.fdb" at 14:05 on 2 March 2024
    // becomes "/data/Archived_DB_2024-03-02-14-05.fdb". The old base name is dropped, and a name
    // without an extension gets no dot.
    const QString suffix = info.suffix();
    return folder + QLatin1String(kArchivedDatabasePrefix) +
           plat::format::formatDateTime(QStringLiteral("yyyy-mm-dd-hh-nn"), now) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString ProgramFolderFile(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    const QString exact = dir.filePath(fileName);
    // The exact name wins, so where a file system tells case apart, a second file differing only
    // in case is not picked by accident.
    if (QFileInfo::exists(exact))
        return exact;
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    // Callers still get a usable path, and their own test for the file then reports it as missing.
    return exact;
}

bool DatabaseAvailable(const QString& database) {
    // Has to come before the file test, since a server name is not a path QFileInfo could find.
    if (plat::db::Database::isRemoteName(database))
        return true;
    // isFile() is false for a folder, so a path that stops at a directory is refused as well.
    return !database.isEmpty() && QFileInfo(database).isFile();
}

bool SameDatabase(const QString& a, const QString& b) {
    if (plat::db::Database::isRemoteName(a) || plat::db::Database::isRemoteName(b))
        return a.trimmed() == b.trimmed();
    // canonicalFilePath() resolves links and "..", but gives an empty text for a file that does
    // not exist. Two missing files would therefore look equal if the results were compared without
    // the test for empty.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    // With at least one file missing, only the cleaned absolute paths can be compared; links are
    // not followed here.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString CheckUpdateSelectedDatabase(const QString& target, const QString& master, const QString& program) {
    if (!DatabaseAvailable(target))
        return QLatin1String(kMsgTargetMissing);
    // Unlike the target, the master must be a local file: a server name does not pass this test.
    if (!QFileInfo(master).isFile())
        return QLatin1String(kMsgMasterMissing);
    if (!QFileInfo(program).isFile())
        return QLatin1String(kMsgComparerMissing);
    return {};
}

void WriteComparerIni(const QString& iniFile, const QString& master, const QString& target) {
    // The existing file is loaded first so that the save below writes its other entries back along
    // with the two changed ones.
    plat::ini::IniFile ini = plat::ini::IniFile::load(iniFile);
    ini.writeString(QStringLiteral("Databases"), QStringLiteral("MasterDB"), master);
    ini.writeString(QStringLiteral("Databases"), QStringLiteral("TargetDB"), target);
    // The folder must exist before save(). mkpath() also answers true when it is already there, so
    // only a real failure throws.
    const QString folder = QFileInfo(iniFile).absolutePath();
    if (!QDir().mkpath(folder))
        throw plat::IoError(QStringLiteral("Cannot create the folder ") + folder);
    ini.save(iniFile);
}

QStringList ComparerArguments(const QString& iniFile) {
    // One argument each, as the comparer receives them: no quotes that a path could break out of.
    return {QStringLiteral("-ini"), iniFile};
}

SetupNewDatabaseOutcome SetupNewDatabase(TDMMain& dm, const QString& master, const QDateTime& now) {
    KelbGlobals& g = dm.context().globals;
    SetupNewDatabaseOutcome outcome;
    // Refusals up to the disconnect return with the connection, the files and the current project
    // as they were.
    const QString database = g.CfgDatabase;
    if (plat::db::Database::isRemoteName(database)) {
        outcome.errors << QStringLiteral(
                              "A new database can only be set up as a file on this computer, not on "
                              "a server: ") +
                              database;
        return outcome;
    }
    // Nothing is renamed away before the new database's source is known to be there.
    if (!QFileInfo(master).isFile()) {
        outcome.errors << QLatin1String(kMsgSourceFdbMissing);
        return outcome;
    }
    if (database.trimmed().isEmpty()) {
        outcome.errors << QStringLiteral("No database file name is set.");
        return outcome;
    }

    // Remembered before anything moves, because it later decides whether there is a previous
    // database to restore and reconnect.
    const bool existed = QFileInfo::exists(database);
    QString archive;
    if (existed) {
        try {
            // The file is let go of before it is renamed. If this throws, the function returns
            // with the file still under its own name.
            dm.RIDEVI.disconnect();
            dm.RIDEVI.setDatabaseName(database);
            g.CurrentProjectID = -1;
        } catch (const std::exception& e) {
            outcome.errors << QStringLiteral("Error ") + errorText(e) +
                                  QStringLiteral(" disconnecting current db. ");
            return outcome;
        }
        archive = ArchivedDatabaseName(database, now);
        // The stamp is only exact to the minute, so a second setup within the same minute produces
        // the same archive name. It is refused here rather than touching the earlier archive.
        if (QFileInfo::exists(archive) || !QFile::rename(database, archive)) {
            outcome.errors << QStringLiteral("Error: the database could not be renamed to ") + archive +
                                  QStringLiteral(". Nothing was changed.");
            // The connection was closed above, so even with the file still in place it has to be
            // opened again.
            const QString failed = connectConfigured(dm);
            if (!failed.isEmpty())
                outcome.errors << QStringLiteral("Error ") + failed +
                                      QStringLiteral(" connecting to new db. ");
            return outcome;
        }
    } else {
        if (dm.RIDEVI.connected()) {
            try {
                dm.RIDEVI.disconnect();
            } catch (const std::exception& e) {
                outcome.errors << QStringLiteral("Error ") + errorText(e) +
                                      QStringLiteral(" disconnecting current db. ");
                return outcome;
            }
        }
        // Project ids belong to the database that was just left, so none may stay current.
        g.CurrentProjectID = -1;
        outcome.notices << QLatin1String(kMsgExistingDatabaseNotFound);
    }

    // Everything after the rename is undone on failure: the copy goes, the archive comes back.
    const auto putBack = [&] {
        // The copy has to go first: QFile::rename() does not overwrite, so the archive could not
        // return to a name still in use.
        if (QFileInfo::exists(database))
            QFile::remove(database);
        if (!archive.isEmpty() && !QFile::rename(archive, database))
            outcome.errors << QStringLiteral("Error: the previous database could not be renamed back from ") +
                                  archive;
        // Without an earlier file there is nothing to reconnect to, and the data module stays
        // disconnected.
        if (existed) {
            const QString failed = connectConfigured(dm);
            if (!failed.isEmpty())
                outcome.errors << QStringLiteral("Error ") + failed +
                                      QStringLiteral(" connecting to new db. ");
        }
    };

    QFile source(master);
    // QFile::copy() refuses to overwrite. The rename above has freed the name, or it was not in
    // use at the time of the check.
    if (!source.copy(database)) {
        outcome.errors << QStringLiteral("Error ") + source.errorString() +
                              QStringLiteral(" copying master db. ");
        // Without a previous database there is nothing to put back, and a file that appeared under
        // the name meanwhile is not ours to remove.
        if (existed)
            putBack();
        return outcome;
    }
    // An installed master may be read-only; the project database must not be.
    QFile::setPermissions(database,
                          QFile::permissions(database) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QString failed = connectConfigured(dm);
    if (!failed.isEmpty()) {
        outcome.errors << QStringLiteral("Error ") + failed + QStringLiteral(" connecting to new db. ");
        putBack();
        return outcome;
    }
    // The archive name is handed out only here, so on every failure path `archiveName` stays empty
    // and the reason is in `errors`.
    outcome.succeeded = true;
    outcome.archiveName = archive;
    return outcome;
}

} // namespace kelb
