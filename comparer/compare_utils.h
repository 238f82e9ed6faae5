// File and folder helpers of the comparer, the same rules kelb7 follows.
#pragma once

#include <QString>

namespace dravik {

struct CompareGlobals;

/// The user's documents folder without a trailing delimiter.
/// \throws plat::Error "Could not find MyDocuments folder location." when there is none.
QString GetMyDocumentsPath();
/// Creates the folder with every missing parent, outermost first; never throws. Answers whether
/// the folder exists afterwards.
bool ForceDirectoriesFromPath(const QString& path);
/// The format applied to the four version parts of the program: its own version for its program
/// file, empty for other files.
QString GetFileVersionString(const QString& fileName, const QString& format);
/// 1-based position of the last occurrence of `sub` in `text`, 0 when none.
int LastPos(const QString& sub, const QString& text);

/// Fills the folders: the program folder \p exeDir, then "MyKELB7" under the documents folder
/// with "logs", "temp", "data" and "backup", creating each. A work folder that cannot be created
/// becomes the program folder (the backup folder stays empty then).
/// \throws plat::Error when there is no documents folder.
void CreateWorkFolders(CompareGlobals& g, const QString& exeDir);

} // namespace dravik
