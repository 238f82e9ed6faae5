// The version probe: names the Firebird versions behind the server's default instance.
#pragma once

#include "service_query.h"

#include <QString>
#include <QStringList>

namespace vendrel {

/// The lines of `Text` (CR LF, LF or CR separate them; a final line end adds no empty line).
QStringList ConvertStringToList(const QString& Text);

/// The value of the first line of `Lines` that holds `Key` in any case: that line with the first
/// occurrence of `Key` in exactly the given case removed, trimmed of blanks and control characters
/// at both ends. The separator after the key stays in the value ("BINARY_PATH_NAME   : /x" gives
/// ": /x"). Empty when no line holds the key.
QString ExtractValue(const QStringList& Lines, const QString& Key);

/// Runs the service query with the argument vector `Command` ("qc" and a service name) and returns
/// everything it writes. Throws plat::Error when the query cannot run (see runServiceQuery).
QString RunCommandAndCapture(const QStringList& Command, const ServiceQuerySettings& settings);

/// The versions recognised in a service's program path and name.
struct VersionProbe {
    int inum = 0;    ///< how many versions were found
    QString sOutput; ///< their tags, separated by blanks
};

/// Tests the folder patterns Firebird_2_5, _3_0, _4_0 and _5_0 (case-insensitive substrings of
/// `BinaryPath`) in that order; a version also counts when `ServiceName` names it as a unit name
/// does ("firebird3.0"). Each version counts once.
VersionProbe RecogniseVersions(const QString& BinaryPath, const QString& ServiceName);

/// The output line of a probe: inum, a blank and the trimmed tags, or inum alone when none.
QString ProbeLine(const VersionProbe& probe);

/// The whole program: queries the default instance and returns the one output line, or "Error: "
/// and the message when anything fails. Never throws a plat::Error.
QString VendrelMain(const ServiceQuerySettings& settings);

} // namespace vendrel
