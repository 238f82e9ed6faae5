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

} // namespace plat::paths
