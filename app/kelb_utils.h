// Helpers every kelb7 form shares: INI settings, messages, codes and ids, conversions, files,
// exports, chart levels and directions. Widget helpers live in kelb_utils_forms.h.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dialogs/dialog_service.h"

namespace plat::db {
class Query;
class Transaction;
} // namespace plat::db

namespace kelb {

struct KelbGlobals;
struct AdminPasswords;
class DebugLog;
class TDMMain;

// ---------------------------------------------------------------------------------------------
// INI settings and flags

/// Reads the fifteen settings from `g.IniFileName` in their fixed order, each with its default
/// (paths defaults from `g.UserDir` / `g.UserBackupDir`). Flags are true exactly for "YES" in any
/// case. The integers DisclaimerOption, DaysToKeepLogFile and KELBUpdates are converted strictly:
/// the first that holds no integer throws plat::Error "'<text>' is not a valid integer value (key
/// <key> in section General of the settings file <IniFileName>)", and the keys after it keep their
/// previous values. Last it reads Update/UpdateHost, the site the
/// update check asks (kDefaultUpdateHost when missing), which WriteIniSettings leaves as it is.
/// \throws plat::IoError when the file exists but cannot be read.
void ReadIniSettings(KelbGlobals& g);
/// Writes the fifteen settings to `g.IniFileName` ("YES"/"NO", decimal integers), keeping every
/// other line of the file; the file is replaced atomically.
/// \throws plat::IoError when it cannot be written.
void WriteIniSettings(const KelbGlobals& g);
/// True exactly when the upper-cased text is "YES".
bool YesNoToBool(const QString& text);
/// "YES" or "NO".
QString BoolToYesNo(bool value);

/// The administrator password the connection and gbak log in with: the server-default one when
/// `CfgDatabaseVersion` is "2", the 5.0 server's otherwise. A secret: never log or show it.
const QString& AdminPassword(const KelbGlobals& g);
/// The file the administrator passwords are kept in: configFolder() + "/admin_passwords.ini".
QString AdminPasswordsFileName();
/// Reads the passwords (defaults for what is missing); a file others can read is made
/// owner-only (0600) first. Never logs or shows a password.
/// \throws plat::IoError when the file exists but cannot be read.
AdminPasswords ReadAdminPasswords();
/// Writes the passwords to AdminPasswordsFileName() with mode 0600, creating its folder.
/// \throws plat::IoError.
void WriteAdminPasswords(const AdminPasswords& passwords);

// ---------------------------------------------------------------------------------------------
// Folders and files

/// The user's local application-data folder with a trailing delimiter ("" when there is none).
QString LocalAppDataFolder();
/// The user's documents folder without a trailing delimiter.
/// \throws plat::Error "Could not find MyDocuments folder location." when there is none.
QString GetMyDocumentsPath();
/// Creates `path` with every missing parent, outermost first; never throws (a folder that cannot
/// be created stays missing). Answers whether the folder exists afterwards.
bool ForceDirectoriesFromPath(const QString& path);
/// Deletes the files (not folders) of `folder` matching `mask` ("KELB7_Log*.txt") whose last
/// write lies more than `days` days back; files that cannot be deleted are skipped. A day count
/// of 0 or less deletes nothing.
void DeleteOldFiles(const QString& folder, const QString& mask, int days);
/// Size in bytes of the file, -1 when there is no such file.
qint64 GetFileSize64(const QString& fileName);
/// The format applied to the four version parts (major, minor, release, build) of the file: the
/// running program's own version for its program files, empty for other files.
/// Example: GetFileVersionString(kelb7, "%2.2d.%2.2d.%2.2d.%2.2d") == "07.00.00.00".
QString GetFileVersionString(const QString& fileName, const QString& format);
/// Creation (birth time where the file system keeps it, else the last status change), last
/// access and last write of the file, in UTC. False when it cannot be opened for reading.
bool GetFileTimes(const QString& fileName, QDateTime& creation, QDateTime& lastAccess, QDateTime& lastWrite);
/// Converts a file time; false when it is not a valid time.
bool ConvertFileTime(const QDateTime& fileTime, QDateTime& out);
/// Replaces the final extension of a file name (or appends one): ("/x/a.xls.d/b.xls", ".CSV")
/// gives "/x/a.xls.d/b.CSV".
QString ReplaceFinalExtension(const QString& fileName, const QString& extension);
/// Shows the folder picker "Select a Folder" with the button "Select", starting in the folder
/// part of `path`; when that folder part is not empty but missing, first shows "Note: The
/// currently specified folder does not exist". Returns the chosen folder or "".
QString SelectFolderDialog(plat::ui::DialogService& dialogs, const QString& path);
/// No registry here: always empty.
QString ReadRegistryString(const QString& keyPath, const QString& valueName);
/// True for "Excel.Application" when the workbook writer is available; false for others.
bool IsComClassRegistered(const QString& programId);

// ---------------------------------------------------------------------------------------------
// Messages and questions

/// An information box with Yes and No; true exactly when Yes was chosen.
bool AskYesNo(plat::ui::DialogService& dialogs, const QString& text);
/// The text of standard message `code` (0 to 7) with `subject`, or nothing for other codes.
std::optional<QString> StandardMessageText(int code, const QString& subject = {});
/// Shows standard message `code` in a plain message box; other codes show nothing.
void ShowStandardMessage(plat::ui::DialogService& dialogs, int code, const QString& subject = {});
/// Answers !editing; while a record is being edited, after standard message 3 (a form refuses to
/// move, search or close away from unsaved changes).
bool NotEditing(plat::ui::DialogService& dialogs, bool editing);
/// A message dialog whose i-th button (in the fixed button order) is captioned captions[i].
/// The auto-width layout is the dialog's own.
plat::ui::DialogButton MessageDlgCustomButtons(plat::ui::DialogService& dialogs, const QString& message,
                                               plat::ui::MessageType type, plat::ui::DialogButtons buttons,
                                               const QStringList& captions, const QString& title,
                                               bool autoWidth);

// ---------------------------------------------------------------------------------------------
// Records, codes and keys

/// Closes and reopens `dataset` and walks from its first row until the first field's integer
/// value equals `key`; leaves it on that row, or past its last row (eof) when none matches.
void LocateRecordById(plat::db::Query& dataset, int key);
/// The first free code prefix + number among `table`'s `codeColumn` (number zero-padded to
/// `digits` below 10). Table and column must be plain identifiers; the prefix is bound.
/// Runs in `transaction` (the data module's IBTransMain).
/// \throws plat::DbError from the database, plat::Error for a name that is no identifier.
QString NextUniqueCode(plat::db::Transaction& transaction, const QString& codeColumn, const QString& table,
                       const QString& prefix, int digits);
/// As NextUniqueCode, among the rows whose `parentColumn` equals `parentKey`.
QString NextUniqueCodeInParent(plat::db::Transaction& transaction, const QString& codeColumn,
                               const QString& table, const QString& prefix, int digits,
                               const QString& parentColumn, int parentKey);

/// Commits `transaction` when it is active: a form ends the data module's read of a code or a
/// list this way before it inserts in another transaction, so no read stays open behind the insert.
/// \throws plat::DbError.
void CommitIfActive(plat::db::Transaction& transaction);

/// Where the code of a new record comes from: `prefix` and the first free two-digit number among
/// `table`'s `codeColumn` (the rows whose `parentColumn` equals `parentKey` when a parent column is
/// named). Table and column names are the schema's, never outside input.
struct NewRecordCode {
    QString table;
    QString codeColumn;
    QString prefix;
    QString parentColumn = {};
    int parentKey = 0;
};
/// Makes a new record under the first free code: reads the code in `dm`'s IBTransMain
/// (NextUniqueCode, or NextUniqueCodeInParent), commits that read so that none stays open behind
/// the insert, and has `insert` make the record with the code in IBTransAC2, where it is committed
/// at once. Answers the key `insert` answers.
/// \throws plat::DbError, and what `insert` throws.
int InsertUnderNextCode(
    TDMMain& dm, const NewRecordCode& code,
    const std::function<int(plat::db::Transaction& transaction, const QString& code)>& insert);

/// Whether a NewRecordId function commits its transaction. Importers pass NoCommit and commit once
/// at the end (or roll back on failure) so a failed import leaves no skeleton rows.
enum class IdCommit { Commit, NoCommit };
/// The NewRecordId family: draws a key from the table's generator, inserts a row holding only
/// the key and the given parent keys in `transaction` (the data module's IBTransAC2), commits it
/// unless NoCommit, and returns the key. \throws plat::DbError.
int NewProjectId(plat::db::Transaction& transaction, IdCommit commit = IdCommit::Commit);
int NewScenarioId(plat::db::Transaction& transaction, int projectId, IdCommit commit = IdCommit::Commit);
int NewScenarioMapId(plat::db::Transaction& transaction, int scenarioId, IdCommit commit = IdCommit::Commit);
int NewRectPanelId(plat::db::Transaction& transaction, int scenarioId, IdCommit commit = IdCommit::Commit);
int NewPolyPanelId(plat::db::Transaction& transaction, int scenarioId, IdCommit commit = IdCommit::Commit);
int NewPolyPanelPointId(plat::db::Transaction& transaction, int parcelId, int scenarioId,
                        IdCommit commit = IdCommit::Commit);
int NewScatPointId(plat::db::Transaction& transaction, int scenarioId, IdCommit commit = IdCommit::Commit);
int NewScatPointDynamicId(plat::db::Transaction& transaction, int pointId, int scenarioId,
                          IdCommit commit = IdCommit::Commit);
int NewGridPointsId(plat::db::Transaction& transaction, int scenarioId, IdCommit commit = IdCommit::Commit);
int NewGridPointDetailId(plat::db::Transaction& transaction, int gridId, int scenarioId,
                         IdCommit commit = IdCommit::Commit);

// ---------------------------------------------------------------------------------------------
// Flags and small conversions

int BoolToInt(bool value);
/// False for a null value; otherwise whether its text is a number with "." as decimal point
/// (no thousands separators) whatever the user's locale. Never throws.
bool IsNumericValue(const QVariant& value);
/// True when the text is not empty and converts to a 32-bit integer. Never throws.
bool IsIntegerText(const QString& text);
/// 0 for 0, NaN and magnitudes below 1e-20; otherwise the value.
/// \throws plat::Error for an infinity, so a run never writes it and ends with a clear message.
double ZeroIfTiny(double value);
/// value x 1000 (x 100) rounded to the nearest integer, halves to even.
/// \throws plat::Error "Range check error" outside the 32-bit range or for NaN.
int RoundX1000(double value);
int RoundX100(double value);

/// Items between progress messages for a loop of `count` items (2 up to 10, then a power of ten).
int ProgressStep(int count);

// ---------------------------------------------------------------------------------------------
// Strings

/// Shortens to `maxLength`: mode 1 the rightmost, 2 the leftmost characters, 3 left part + ".."
/// + right part; other modes give "". Texts not longer than maxLength come back unchanged.
QString ShortenText(const QString& text, int maxLength, int mode);
/// Characters of the integer in decimal, a minus sign included.
int DigitCount(long long value);
/// The integer with at least `digits` digits, zero-padded ("%.*d").
QString ZeroPad(long long value, int digits);
/// 1-based position of the last occurrence of `sub` in `text`, 0 when none.
int LastPos(const QString& sub, const QString& text);
/// Empties `list` and fills it with the fields of `text` split at every `delimiter` (blanks do
/// not split). A field starting with '"' is quoted: it runs to the next lone '"' (or the end),
/// a doubled '""' inside stands for one '"'; text after the closing quote up to the next
/// delimiter becomes a field of its own (`"ab"cd;e` gives ab, cd, e). A trailing delimiter gives
/// a last, empty field; an empty text gives no field.
void SplitDelimited(QChar delimiter, const QString& text, QStringList& list);

// ---------------------------------------------------------------------------------------------
// Datasets, exports, blobs

/// A table as a grid shows it: the captions of its visible columns and its rows' values (a null
/// QVariant for an empty cell), for the exports of result and input tables.
struct ExportTable {
    QStringList header;
    std::vector<QVariantList> rows;
};

/// The field of the current row as text: kind 0 integer, 1 FormatFloat(format), 2
/// formatDateTime(format), 3 text. NULL gives "0" (kinds 0, 1), "not defined" (2) or "" (3).
QString FieldToText(plat::db::Query& query, const QString& fieldName, int kind, const QString& format);
/// The text an export writes for one value (NULL empty; numbers with "." whatever the locale).
QString ExportValueText(const QVariant& value);
/// Writes the header of the open query's field names and every row to `fileName`: as a workbook
/// (numbers as numbers, NULL cells empty) when the workbook writer is available and the name does
/// not end in ".csv"; otherwise as CSV with the final extension replaced by ".CSV" after the
/// message "Excel does not seem to be installed on this computer. Exporting CSV. " (skipped for
/// a ".csv" name, which is written as given in any case). CSV: the header ends with a comma; fields are
/// quoted only when they hold a comma, quote or line break. Files are written through a temporary file and
/// renamed. Errors show "Error Saving CSV file:" + message (CSV) or "Error " + message (workbook) in an error
/// box. `openFile`, when given, is called with the written workbook (to show it). Returns the path written,
/// or "" on failure.
QString ExportQueryToExcel(plat::db::Query& query, const QString& fileName, plat::ui::DialogService& dialogs,
                           const std::function<void(const QString&)>& openFile = {});
/// The CSV export alone (the fallback path above, without the message). \throws plat::IoError.
QString ExportQueryToCsv(plat::db::Query& query, const QString& fileName);
/// Writes the bytes as the whole file (temporary file, then rename).
/// \throws plat::IoError when the file cannot be written.
void SaveBytesToFile(const QByteArray& bytes, const QString& fileName);
/// The whole file's bytes. \throws plat::IoError when the file cannot be read.
QByteArray LoadFileBytes(const QString& fileName);
/// Writes the blob field of the query's current row to the file (temporary file, then rename).
/// \throws plat::IoError when the file cannot be written.
void SaveBlobToFile(plat::db::Query& query, const QString& fieldName, const QString& fileName);
/// Replaces the blob field of the current row (query in edit or insert state) with the file's
/// bytes; the caller posts. \throws plat::IoError when the file cannot be read.
void LoadBlobFromFile(plat::db::Query& query, const QString& fieldName, const QString& fileName);

// ---------------------------------------------------------------------------------------------
// Charts and geometry

/// Contour levels of a series: their upper values, and whether labels show (with overlap
/// avoidance).
struct ContourLevels {
    std::vector<double> upperValues;
    bool showLabels = false;
    bool avoidLabelOverlap = false;
};
/// Sets trunc((max - min) / step) + 1 levels, level i at min + i x step; a quotient just below a
/// whole number counts as that number (0 to 0.3 by 0.1 gives 4 levels). Nothing when step <= 0;
/// no level when max < min or a value is not a number (plat::contour::levelsByStep).
/// \throws plat::Error, leaving `levels` unchanged, when the step would give more than
/// plat::contour::kMaxLevelCount levels.
void SetContourLevelsByStep(ContourLevels& levels, double minimum, double maximum, double step);

/// Sizes the iso-aspect layout reads and sets (pixels).
struct IsoMapGeometry {
    int backClientWidth = 0, backClientHeight = 0, backHeight = 0, backWidth = 0;
    int chartWidth = 0, chartHeight = 0, chartPlotWidth = 0, chartPlotHeight = 0;
    int frontWidth = 0, frontHeight = 0;
};
/// Resizes the front panel so both chart axes get the same scale for the data extent; returns
/// false (and changes nothing) when the extent or the chart height is not positive. With
/// `g.CfgDebug` the steps are logged to `log` (may be null).
bool SetIsoMapAspect(IsoMapGeometry& geometry, double minX, double minY, double maxX, double maxY,
                     const KelbGlobals& g, DebugLog* log);

/// Direction of (dx, dy) from +y towards +x in [0, 2 pi) radians, or whole degrees in mode 2
/// (halves to even, 360 becomes 0); a vector that counts as zero at `decimals` gives 999 in
/// mode 2, 0 otherwise.
double AzimuthFromDeltas(int mode, int decimals, double dx, double dy);

} // namespace kelb
