// The start-up steps of the data module that need no database: captions, folders, first start.
#include "app/datamod_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <functional>
#include <unistd.h>

#include "app/kelb_globals.h"
#include "app/kelb_utils.h"

namespace kelb {

// Prepares what start-up needs before a database is opened: unit captions, the working folders,
// the first INI file and a copy of the master database. ComputeFolders settles the paths in the
// globals, and the INI path and copy target build on its user folder. The file helpers report
// failure by their return value and put a finished file into place in one step, so a broken write
// does not leave half a file under the final name.
void FillUnitCaptions(KelbGlobals& g) {
    // One row per quantity, English caption first and metric second. The loops swap the indexes:
    // UnitCaptions[1][3] takes kCaptions[3][1], " (m^2)".
    static const char* const kCaptions[11][2] = {
        {" (ft)", " (m)"},        {" (in)", " (cm)"},     {" (ft/d)", " (m/d)"},   {" (acres)", " (m^2)"},
        {" (in/mo)", " (cm/mo)"}, {" (ft/ft)", " (m/m)"}, {" (ft^2)", " (m^2)"},   {" (ft/s)", " (m/s)"},
        {" (cfs)", " (cms)"},     {" (ft^3)", " (m^3)"},  {" (acres)", " (km^2)"},
    };
    for (int system = 0; system < kUnitSystems; ++system)
        for (int q = 0; q < kUnitQuantities; ++q)
            g.UnitCaptions[system][q] = q < 11 ? QString::fromLatin1(kCaptions[q][system]) : QString();
}

void ComputeFolders(KelbGlobals& g, const QString& programFolder) {
    g.WorkFolderName = QStringLiteral("MyKELB7");
    QString exeDir = programFolder;
    if (!exeDir.endsWith(QLatin1Char('/')))
        exeDir += QLatin1Char('/');
    g.HelpFileName = exeDir + QStringLiteral("KELB7.chm");
    g.ExeDir = exeDir;

    // Each folder under its own guard: a failure gives ExeDir and start-up goes on silently.
    auto guarded = [&](QString& folder, const std::function<QString()>& compute) {
        // The folder is assigned before it is created, so a failure in either step ends in the
        // fallback.
        try {
            folder = compute();
            ForceDirectoriesFromPath(folder);
        } catch (const std::exception&) {
            folder = g.ExeDir;
        }
    };
    // UserDir must come first, as the four folders below and the INI path are built from it. If it
    // falls back to ExeDir, they are placed under ExeDir too.
    guarded(g.UserDir,
            [&] { return GetMyDocumentsPath() + QLatin1Char('/') + g.WorkFolderName + QLatin1Char('/'); });
    guarded(g.LogsDir, [&] { return g.UserDir + QStringLiteral("logs/"); });
    guarded(g.TempDir, [&] { return g.UserDir + QStringLiteral("temp/"); });
    guarded(g.DataDir, [&] { return g.UserDir + QStringLiteral("data/"); });
    guarded(g.UserBackupDir, [&] { return g.UserDir + QStringLiteral("backup/"); });
    g.IniFileName = g.UserDir + QStringLiteral("KELB7.ini");
}

QByteArray FirstStartIniText(const QString& databasePath) {
    const QStringList lines = {
        QStringLiteral("[general]"),
        QStringLiteral("Database=") + databasePath,
        QStringLiteral("DatabaseAlt=") + databasePath,
        QStringLiteral("DatabaseVersion=5"),
        QStringLiteral("Debug=NO"),
        QStringLiteral("ShowToggle=NO"),
        QStringLiteral("[Backup]"),
        // Debian's gbak lives here; the backup form runs it by this absolute folder.
        QStringLiteral("PathFirebirdBin=/usr/bin/"),
    };
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool CopyDatabaseNoOverwrite(const QString& master, const QString& target) {
    const QFileInfo source(master);
    // An early exit that spares a useless copy; the link() below is what finally decides whether
    // the target exists.
    if (!source.isFile() || QFileInfo::exists(target))
        return false;
    QFile in(master);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo dest(target);
    // The temporary file lies in the target's folder because a hard link cannot cross file
    // systems. Its destructor removes the temporary name on every return, and after a successful
    // link the data lives on under the target name.
    QTemporaryFile temp(dest.absolutePath() + QStringLiteral("/.") + dest.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (temp.write(buffer, n) != n)
            return false;
    }
    // The data is forced to disk before the link, so the target name does not appear ahead of its
    // contents.
    if (!temp.flush() || ::fsync(temp.handle()) != 0)
        return false;
    temp.close();
    // link() refuses an existing name, so a file made meanwhile is never replaced.
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(dest.absoluteFilePath());
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    // A temporary file is created for its owner alone; this also lets group and others read it. A
    // failure here does not undo the copy.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                      QFileDevice::WriteUser | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
    return true;
}

QString FindFileNoCase(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || info.exists())
        return path;
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return path;
    // A wanted "KELB7.FDB" finds "kelb7.fdb". If several names differ only in case, the first one
    // listed is taken.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.absoluteFilePath(name);
    return path;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Returning without commit() discards the temporary file and leaves an existing file at the
    // path as it was.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace kelb
