// The multi-scenario import without widgets: its texts.
#pragma once

#include <QString>
#include <QStringList>

namespace kelb {

inline constexpr char kMsgFilesNotSelected[] = "Files are not selected";
inline constexpr char kImportFilesTitle[] = "Import ASCII File(s) to Scenario(s)";

/// "A total of <imported> were imported", followed by the files that were not imported (one a
/// line) when there are any.
QString scenarioFilesImportedMessage(int imported, const QStringList& notImported);

} // namespace kelb
