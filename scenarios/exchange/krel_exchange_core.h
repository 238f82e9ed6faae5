// Scenarios and projects written to and read from Krel exchange files: the export of one scenario or of a
// project with all its scenarios, and the import that checks a whole file before it writes anything.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/error.h"
#include "scenarios/exchange/krel_format.h"

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb {
class DebugLog;
}

namespace kelb::krel {

// The texts the exchange shows, verbatim.
inline constexpr char kMsgNotScenarioFile[] =
    "Invalid import file. This file does not correspond to exported Scenario(s)";
inline constexpr char kMsgNotProjectFile[] =
    "Invalid import file. This file does not correspond to an exported project";
inline constexpr char kMsgScenarioBreak[] = "Scenario Import break; Line: ";
inline constexpr char kMsgProjectBreak[] = "Project Import break; Line: ";
inline constexpr char kMsgAborted[] = "Import aborted due to error: ";
inline constexpr char kMsgAroundLine[] = " around import line ";
inline constexpr char kMsgImportedLines[] = "Imported Lines: ";
inline constexpr char kMsgImportingLine[] = "Importing Line: ";
inline constexpr char kMsgUnitsMismatch[] =
    "Project units and imported scenario units do not match. \r\n\r\nThe imported scenario will be deleted";
inline constexpr char kMsgOutputFileError[] = "Error creating the output file: ";
inline constexpr char kMsgScenarioSaved[] = "The KELB Scenario file has been saved to an ASCII File";
inline constexpr char kMsgProjectSaved[] =
    "The KELB Project file and all associated data has been saved to an ASCII File";
inline constexpr char kMsgScenarioImported[] = "Scenario Imported";
inline constexpr char kMsgScenarioNotImported[] = "Scenario Import was not completed";
inline constexpr char kMsgProjectImported[] = "Project Imported";
inline constexpr char kMsgProjectNotImported[] = "Project Import was not completed";
/// The projects form's exchange buttons.
inline constexpr char kMsgExportProjectQuestion[] =
    "This procedure will export the KELB project and all related Input data to an ASCII file. \r\n\r\n"
    "Any associated maps will be exported as *.map files.\r\n\r\nContinue?";
inline constexpr char kMsgImportProjectQuestion[] =
    "This procedure will import a KELB project and all related data from an ASCII file. \r\n\r\n"
    "Any map files should be in the same folder. \r\n\r\nContinue?";
inline constexpr char kExportProjectTitle[] = "Export Project File to ASCII";
inline constexpr char kImportProjectTitle[] = "Import ASCII File to Project";
/// The open and save dialogs' filter (Qt's form) and the extension given to a name without one.
inline constexpr char kExchangeFilter[] = "KELB files (*.kelb);;All Files (*.*)";
inline constexpr char kExchangeExtension[] = ".kelb";

/// The message an import shows for \p error in a file of \p kind: the invalid-file text, the
/// break text with the line, or "Import aborted due to error: <what> around import line <line>".
QString importFailureMessage(const ExchangeError& error, FileKind kind);

/// How an import ended.
struct ImportOutcome {
    /// True when the whole file was imported and committed; otherwise nothing was written.
    bool imported = false;
    /// The line count "Imported Lines: " shows: all lines of an imported file, else the index of
    /// the line the import stopped at.
    int lines = 0;
    /// Why it stopped (the text to log and show before the line count); empty when imported or
    /// when only the units differ.
    QString failure;
    /// The file's scenario units differ from the project's: show kMsgUnitsMismatch after the line
    /// count.
    bool unitsMismatch = false;
    /// The new project (project files) and the new scenarios, in file order.
    int projectId = -1;
    std::vector<int> scenarioIds;
};

/// Imports the scenario file \p fileName into project \p projectId of \p database. The file is
/// read twice: first to check all of it (structure, counts, values, side files, and that every
/// scenario's SC_UNITS equals the project's PR_UNITS, a null reading as 0), then to write it in one
/// transaction of its own with prepared statements, new keys from the tables' generators and the
/// new parent keys in place of the file's, which commits only when every record is written; map
/// rows without data are not written. Any failure leaves the database as it was. Progress goes
/// to \p feedback (progress texts "Imported Lines: <n>" every 100 lines). Memory stays bounded
/// whatever the file's size. \throws plat::DbError only when the database cannot be reached.
ImportOutcome importScenarioFile(plat::db::Database& database, int projectId, const QString& fileName,
                                 plat::Feedback* feedback = nullptr);

/// Imports the project file \p fileName as a new project with all its scenarios, as
/// importScenarioFile does (progress "Importing Line: <i>" every 100 lines; no units check: the
/// project carries its own units).
ImportOutcome importProjectFile(plat::db::Database& database, const QString& fileName,
                                plat::Feedback* feedback = nullptr);

/// Shows what an import did as the forms show it: its failure (logged and shown), then
/// "Imported Lines: <n>" (logged, shown and the progress text of \p feedback, the form's label),
/// then the units message when the units differed.
void reportImport(DebugLog& log, const ImportOutcome& outcome, plat::Feedback* feedback = nullptr);

/// \p text as a file name that stays in the folder it is put in: "/", "\\" and control characters
/// become "_", and an empty text, "." or ".." becomes "_".
QString safeFileBase(const QString& text);

/// The output file (or its folder) cannot be created; message() is the system's reason.
class OutputFileError : public plat::IoError {
public:
    using plat::IoError::IoError;
};

/// What an export wrote.
struct ExportOutcome {
    int lines = 0;     ///< lines of the exchange file
    int sideFiles = 0; ///< map files written beside it
};

/// Writes scenario \p scenarioId of \p database with all its rows to the exchange file
/// \p fileName (Windows-1252, CR LF; blocks and orders of the scenario file), reading in one
/// read-only snapshot. Each non-null map blob goes to "<name>_<k>.map" beside the file (k counting
/// from 1, <name> the file name without folder and final extension). Everything is written to
/// temporary files first and put in place only when complete, so a failure leaves existing files
/// as they were. \p feedback gets the line count as progress text every 100 lines.
/// \throws OutputFileError when the file cannot be created, plat::Error when the scenario does not
/// exist, plat::DbError, plat::IoError.
ExportOutcome exportScenarioFile(plat::db::Database& database, int scenarioId, const QString& fileName,
                                 plat::Feedback* feedback = nullptr);

/// Writes project \p projectId with all its scenarios (by SC_CODE) to \p fileName as
/// exportScenarioFile does, in the project file's blocks, orders and columns.
ExportOutcome exportProjectFile(plat::db::Database& database, int projectId, const QString& fileName,
                                plat::Feedback* feedback = nullptr);

} // namespace kelb::krel
