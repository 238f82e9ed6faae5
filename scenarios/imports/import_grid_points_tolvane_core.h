// The Tolvane grid import without widgets: the file's lines, their preview, the reading and
// checking of the grid they describe, and the replacement of a prediction grid's nodes in one
// transaction.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "scenarios/scenarios_core.h"

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb::tolvane_import {

inline constexpr char kMsgFileNotAvailable[] = "Import File not available. Procedure aborted.";
inline constexpr char kMsgFileNotSelected[] = "Import file not selected";
inline constexpr char kMsgManyLines[] =
    "There are more than 1000 lines in the dataset. \r\n"
    "It is recommended that only a few data lines are displayed on the screen\r\n"
    "Click on YES to continue with displaying a few data lines";
inline constexpr char kMsgTooFewRows[] =
    "The number of available rows is less than 6.\r\nCannot continue with data import!";
inline constexpr char kMsgFailurePrefix[] =
    "Tolvane Grid Import: Error while importing data from Grid file: ";

/// The largest file read: a grid of the most nodes a grid may hold, written with the export's four
/// decimals, takes less than half of it.
inline constexpr qint64 kMaxFileBytes = qint64(48) << 20;

/// The lines of a grid file's bytes: lines end with CR LF, LF or a lone CR; a line break at the
/// very end starts no further line. Bytes are taken as Latin-1 (the format is ASCII).
QStringList TolvaneFileLines(const QByteArray& bytes);

/// A grid file's lines held as its bytes and where each line begins, so a file costs little more
/// than its size (a list of strings would take seven times as much). A UTF-8 byte-order mark at
/// the start is no part of the first line.
class TolvaneText {
public:
    TolvaneText() = default;
    /// The lines of \p bytes, split as TolvaneFileLines splits them.
    explicit TolvaneText(QByteArray bytes);
    /// The given lines (each without its line end).
    TolvaneText(const QStringList& lines);

    qsizetype size() const { return qsizetype(mStarts.size()); }
    bool isEmpty() const { return mStarts.empty(); }
    /// Line \p index (from 0), Latin-1.
    QString operator[](qsizetype index) const;
    /// Lines \p first to \p first + \p count - 1 (as many as there are).
    QStringList mid(qsizetype first, qsizetype count) const;
    void clear();

private:
    QByteArray mBytes;
    std::vector<quint32> mStarts; ///< offset of each line in mBytes
    std::vector<quint32> mEnds;   ///< offset just past each line's last character
};

/// The lines of the file at \p path.
/// \throws plat::IoError when it cannot be read; plat::Error, before anything is read, when it is
/// larger than kMaxFileBytes, and when it is a UTF-16 text (naming the encoding).
TolvaneText LoadTolvaneFileLines(const QString& path);
/// What the file's memo shows: every line, or with \p shortened the first 21 and a line "....".
QStringList TolvanePreview(const TolvaneText& lines, bool shortened);

/// A Tolvane grid as the import reads it: the extent of lines 1 to 4, the cell counts of lines 5
/// and 6 (their numbers truncated), the spacing derived from both, and the node values of the
/// lines after them, in file order (no value for "N").
struct TolvaneGridFile {
    double ymin = 0, xmin = 0, ymax = 0, xmax = 0;
    qint64 nx = 0, ny = 0;
    double xstep = 0, ystep = 0;
    /// The node lines read: at most (nx + 1) x (ny + 1), fewer when the file ends before.
    std::vector<std::optional<double>> values;

    qint64 columns() const { return nx + 1; }
    qint64 rows() const { return ny + 1; }
    qint64 nodes() const { return columns() * rows(); }
};

/// Reads \p lines (at least 7): Y min, X min, Y max, X max, the cells along X and along Y, then one
/// node per line, "N" (after trimming, upper case only) for a node without value, until the
/// grid's node count is reached; later lines are ignored. Numbers are read strictly with "." as
/// decimal point whatever the user's locale (blanks around them allowed; no "nan" or "inf").
/// A grid with fewer than one cell along X or Y, with an extent that gives no positive spacing,
/// or with more nodes than a grid may hold is refused. A message quotes at most 200 characters
/// of a line.
/// \throws plat::Error with the reason, naming the line (counted from 1) for a line that is no
/// number; nothing is read further.
TolvaneGridFile ReadTolvaneGrid(const TolvaneText& lines);

/// The closing counts: the file's lines (N), the lines read (the 6 header lines and the node
/// lines, D) and the nodes stored (K).
struct TolvaneImportCounts {
    int gridRowsRead = 0;
    int dataRowsRead = 0;
    int elevationRowsImported = 0;
    /// The grid's new average elevation (0 when no node has a value).
    double averageElevation = 0;
};

/// "Grid Rows Read: <N>\r\nData Rows Read: <D>\r\nElevation Rows Imported: <K>".
QString closingMessage(const TolvaneImportCounts& counts);

/// Replaces the nodes of grid \p grid (of scenario \p scenario) by those of \p file in one
/// transaction: the grid row is locked, its old nodes (with their dynamic results) deleted, its
/// definition set from the file (GP_XMIN, GP_YMIN, GP_XMAX, GP_YMAX, GP_XSTEP, GP_YSTEP, the
/// column, row and node counts of the file's header, GP_GRID_TYPE 1), one GRID_POINT_DETAILS row
/// inserted per node line (the k-th at column k mod (nx + 1) + 1 and row k div (nx + 1) + 1, at
/// X = (column - 1) x X step + X min and Y likewise, the value as GPD_Z or null), and
/// GP_ELEVATION_AVG set to the average of the values; one commit. Every number is stored with the
/// 15 significant digits the statements carry. Nothing is written when anything fails: the grid
/// keeps its old nodes. \p fileLines is the line count N of the file. Reports "Current Row: <D>"
/// every 100 lines through \p feedback, and every statement with its values as its debug lines
/// when it wants them.
/// \throws plat::DbError, plat::db::ConcurrentChangeError (the grid was deleted meanwhile).
TolvaneImportCounts ImportTolvaneGrid(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                                      const scenario_editor::RecordRef& grid, const TolvaneGridFile& file,
                                      int fileLines, plat::Feedback* feedback = nullptr);

} // namespace kelb::tolvane_import
