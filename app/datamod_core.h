// The start-up steps of the data module that need no database: captions, folders, first start.
#pragma once

#include <QByteArray>
#include <QString>

namespace kelb {

struct KelbGlobals;

/// Fills `UnitCaptions` with the unit suffixes ([0] English, [1] metric; entries 11 to 14 empty).
void FillUnitCaptions(KelbGlobals& g);

/// Start-up steps 3 to 8: WorkFolderName, HelpFileName, ExeDir (= `programFolder`), UserDir and
/// its logs, temp, data and backup folders (each created; a folder whose computation fails
/// becomes ExeDir, silently), IniFileName.
void ComputeFolders(KelbGlobals& g, const QString& programFolder);

/// The first start's INI file: exactly eight lines, the database path in the second and third.
QByteArray FirstStartIniText(const QString& databasePath);

/// Copies `master` to `target` without ever overwriting: the copy is made beside the target
/// under a temporary name and linked into place only if the target does not exist; the copy is
/// made user-writable. Answers false when the master is missing or unreadable, the target
/// exists, or the folder cannot be written.
bool CopyDatabaseNoOverwrite(const QString& master, const QString& target);

/// `path` if it exists, else the one file of its folder whose name matches without regard to
/// case, else `path` unchanged.
QString FindFileNoCase(const QString& path);

/// Writes `bytes` to `path` through a temporary file renamed into place. Answers success.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace kelb
