// The result exports of the calculation form without widgets: tables to workbooks and CSV files,
// the per-point file names, the dynamic curve files and the names of the custom export.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

#include "app/kelb_utils.h"

namespace plat::db {
class Transaction;
}

namespace kelb {

/// The CSV bytes of a table: the captions, then one line per row, fields joined by ",", quoted
/// only when they hold a comma, a quote or a line break (quotes doubled), numbers with "." as
/// decimal point, lines ended by CR LF.
QByteArray TableCsvText(const ExportTable& table);
/// Writes the table as CSV (`csv`) or as a workbook to `fileName`, through a temporary file in
/// the target folder that replaces the target only when complete.
/// \throws plat::IoError with the system's reason.
void WriteExportTable(const QString& fileName, const ExportTable& table, bool csv);

/// `fileName` with its final extension replaced by `extension` (".xlsx", ".csv"), or with it
/// appended when it has none.
QString ForcedExtension(const QString& fileName, const QString& extension);

/// The k-th file (k from 1) of a series of `count`: the folder and base name of `path`, "-", k
/// with at least trunc(log10(count)) + 1 digits, and the extension of `path`.
QString SeriesFileName(const QString& path, int k, int count);

/// The quantities of the dynamic curve files.
enum class CurveQuantity { Su, Vx, Vy };
/// One row of a scattered point's dynamic results for the curve files.
struct CurveRow {
    double distance = 0.0;
    std::optional<double> su, suFinal, vx, vxFinal, vy, vyFinal;
};
/// The point's SCAT_POINTS_DYN_RESULTS rows in ascending distance to the face.
std::vector<CurveRow> LoadCurveRows(plat::db::Transaction& transaction, int pointId);
/// The curve file's bytes: the header line, then per row the distance, the dynamic value, the
/// distance again and the final value, each "%15.5f" (a null as 0), joined by ","; CR LF ends.
QByteArray CurveCsvText(CurveQuantity quantity, const std::vector<CurveRow>& rows);
/// Writes one curve file safely (temporary file, then rename).
/// \throws plat::IoError "Error creating the output file: " + the system's reason.
void WriteDynamicCurveCSV(const QString& fileName, CurveQuantity quantity, const std::vector<CurveRow>& rows);

/// The file name the custom export proposes: the scenario comment with every "xxxx" (any case)
/// replaced by "subs".
QString CustomExportProposedName(const QString& comment);
/// The three files of the custom export from the chosen one: the chosen path (Su); its name with
/// every "subs" (any case) replaced by "disX" (Vx); that name with every "disX" replaced by
/// "disY" (Vy). Only the file name changes, never the folder.
QStringList CustomExportFileNames(const QString& chosen);
/// Whether two of the names are the same file (then the files would overwrite each other).
bool NamesCoincide(const QStringList& names);

/// Messages of the exports.
inline constexpr const char* kCustomExportNeedsComment =
    "The filename for this operation needs to be in the Scenario comments field";
inline constexpr const char* kCustomExportCompleted = "Export to SU, VX, VY in CSV format completed";
inline constexpr const char* kWorkbookFilter = "Excel files (*.xlsx);;Excel files (97-2003) (*.XLS);;CSV "
                                               "files (*.csv);;xml files (*.xml);;All Files (*)";
inline constexpr const char* kCsvFilter = "CSV files (*.csv *.CSV);;All Files (*)";

} // namespace kelb
