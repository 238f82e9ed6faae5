// File and folder helpers of the comparer, the same rules kelb7 follows.
#include "comparer/compare_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "comparer/compare_globals.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/paths/user_folders.h"

#ifndef DRAVIK_PROGRAM_VERSION
// Used when the build defines no version; the program then reports four zeros.
#define DRAVIK_PROGRAM_VERSION "0.0.0.0"
#endif

namespace dravik {

QString GetMyDocumentsPath() {
    QString folder = plat::paths::documentsFolder();
    if (folder.isEmpty())
        throw plat::Error(QStringLiteral("Could not find MyDocuments folder location."));
    // A lone "/" is kept, because chopping it would leave an empty path.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

bool ForceDirectoriesFromPath(const QString& path) {
    if (path.isEmpty())
        return false;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString GetFileVersionString(const QString& fileName, const QString& format) {
    // Canonical paths are compared, so a link to the program counts as the program. A missing file
    // has an empty canonical path and gets the empty answer.
    if (QFileInfo(fileName).canonicalFilePath() !=
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        return {};
    QList<int> parts;
    for (const QString& part : QString::fromLatin1(DRAVIK_PROGRAM_VERSION).split(QLatin1Char('.')))
        parts << part.toInt();
    // The padding keeps the four indexes below valid: "2.5" gives 2, 5, 0, 0. A part that is no
    // number counts as 0.
    while (parts.size() < 4)
        parts << 0;
    return plat::format::format(
        format, {(long long)parts[0], (long long)parts[1], (long long)parts[2], (long long)parts[3]});
}

int LastPos(const QString& sub, const QString& text) {
    if (sub.isEmpty())
        return 0;
    // lastIndexOf counts from 0 and answers -1 for no match, so adding 1 serves both: the last "/"
    // of "a/b/c" is at index 3 and answered as 4.
    return int(text.lastIndexOf(sub)) + 1;
}

void CreateWorkFolders(CompareGlobals& g, const QString& exeDir) {
    g.ExeDir = exeDir.endsWith(QLatin1Char('/')) ? exeDir : exeDir + QLatin1Char('/');
    g.UserDir = GetMyDocumentsPath() + QStringLiteral("/MyKELB7/");
    // UserDir must be settled before the subfolders, which are built on it: after this fallback
    // "logs" is created under the program folder.
    if (!ForceDirectoriesFromPath(g.UserDir))
        g.UserDir = g.ExeDir;
    const auto sub = [&](const char* name) {
        const QString folder = g.UserDir + QLatin1String(name) + QLatin1Char('/');
        return ForceDirectoriesFromPath(folder) ? folder : g.ExeDir;
    };
    g.LogsDir = sub("logs");
    g.TempDir = sub("temp");
    g.DataDir = sub("data");
    const QString backup = g.UserDir + QStringLiteral("backup/");
    g.BackupDir = ForceDirectoriesFromPath(backup) ? backup : QString();
}

} // namespace dravik
