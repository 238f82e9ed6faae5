// The user's documents and configuration folders, overridable so tests run in a temporary home.
#pragma once

#include <QString>

namespace plat::paths {

/// The user's documents folder without a trailing delimiter (QStandardPaths' documents location),
/// or the override when one is set; empty when the system names none.
/// \note thread safe
QString documentsFolder();
/// Makes documentsFolder() answer `path` (an empty path answers "no documents folder");
/// clearDocumentsFolderOverride() returns to the system's folder.
void setDocumentsFolderOverride(const QString& path);
void clearDocumentsFolderOverride();

/// The folder for the suite's own per-user settings files (secrets among them), without a
/// trailing delimiter: the XDG configuration folder + "/KELB7", or the override.
/// \note thread safe
QString configFolder();
void setConfigFolderOverride(const QString& path);
void clearConfigFolderOverride();

/// Takes every right of the group and of others off the file at `path`, so that a settings file
/// holding a secret is readable by its owner alone even when it was written or copied by hand.
/// Does nothing when the file has no such rights or does not exist.
void keepOwnerOnly(const QString& path);

} // namespace plat::paths
