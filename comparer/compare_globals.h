// Dravik's folders: the program folder and the work folders under the user's documents folder.
#pragma once

#include <QString>

namespace dravik {

/// The folders the comparer works in, each with a trailing "/". One object, owned by the main
/// window, filled by CreateWorkFolders (compare_utils.h). GUI thread only.
struct CompareGlobals {
    QString ExeDir;  ///< folder of the program file
    QString UserDir; ///< documents folder + "MyKELB7/"
    QString LogsDir; ///< UserDir + "logs/"
    QString TempDir; ///< UserDir + "temp/"
    QString DataDir; ///< UserDir + "data/"
    /// UserDir + "backup/": where the target is backed up before its update (no variable of its
    /// own in the program's unit, but the update needs it).
    QString BackupDir;
};

} // namespace dravik
