// The multi-scenario export without widgets: the list's statement and the names of the files it writes.
#pragma once

#include <QString>
#include <QStringList>

namespace plat::db {
class Query;
}

namespace kelb {

/// Texts the multi-scenario export shows.
inline constexpr char kMsgExportFolderMissing[] = "Export folder not specified";
inline constexpr char kMsgExportFolderInvalid[] = "Invalid specification for the Export folder";
inline constexpr char kMsgScenariosNotSaved[] = "KELB Scenarios were NOT saved to an ASCII File";

/// The statement of the scenario list `QDD_Grid`: SC_ID, SC_CODE and SC_ACTIVE_OPT of the
/// scenarios of project :PR_ID by code; with \p filtered only those whose upper-cased code holds
/// :SEARCH (see bindScenarioSearch).
QString exportMultScenariosListSql(bool filtered);
/// Binds the search text into the list's :SEARCH, upper-cased.
void bindScenarioSearch(plat::db::Query& list, const QString& text);

/// How the export names its files.
enum class ExportNaming {
    ScenarioCode, ///< option 0: the code with every "." replaced by "_"
    Numbered      ///< option 1: "Scenario" and the running number, zero-padded to the digits of the count
};

/// The base names (without folder and ".kelb") of the files of scenarios \p codes in export
/// order. Codes become names that stay in the folder ("/" and "\\" become "_"), and a name that an
/// earlier scenario of the same export took (in any case) gets "_2", "_3"... so no export
/// overwrites another.
QStringList exportFileBases(const QStringList& codes, ExportNaming naming);

/// "A total of <count> KELB Scenario file have been saved to an ASCII File".
QString scenariosSavedMessage(int count);

} // namespace kelb
