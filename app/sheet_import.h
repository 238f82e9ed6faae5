// The widget-free half of the worksheet imports (points, measurements, vertices, drillhole layers):
// the texts an import grid shows for a sheet's cells, the rows it keeps, the checks every import
// makes before it writes, and the reading of the grid's texts as numbers and dates.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/error.h"

namespace plat {
class Feedback;
}
namespace plat::xlsx {
struct Cell;
struct SheetContent;
} // namespace plat::xlsx

namespace kelb {

// ---------------------------------------------------------------------------------------------
// Cell texts. An import grid shows each cell as text; the import later reads those texts, so a
// value keeps exactly the rounding its text has.

/// The cell as a spreadsheet program's value turned into text: an empty cell "", a text as it
/// is, a number in the general format with 15 significant digits ("1234.567", "1E-7"), a date in
/// the en-US short date and, unless it is midnight, the long time ("3/15/2023 12:30:00 PM"), a
/// truth value "True" or "False".
QString SheetCellText(const plat::xlsx::Cell& cell);
/// Whether the cell counts as a number for the grid (the program's IsNumericValue of its value):
/// a number that is not a date, or a text that reads as a number with "." as decimal point.
bool SheetCellIsNumeric(const plat::xlsx::Cell& cell);
/// "%7.2f" of the cell when it counts as a number (two decimals, at least 7 characters), its
/// SheetCellText otherwise.
QString SheetCellFixed(const plat::xlsx::Cell& cell);
/// The cell's value as a date "mm/dd/yyyy": a number as its date serial (an empty cell as serial
/// 0, 12/30/1899), a text that reads as a US date ("3/15/2023", also with a time) or as an ISO
/// date ("2023-03-15") as that date. Another text stays as it is, so the import names it.
QString SheetCellDateText(const plat::xlsx::Cell& cell);

/// How an import grid shows cell \p column (0-based) of a header row or a data row.
using SheetCellRule = std::function<QString(const plat::xlsx::Cell& cell, int column, bool headerRow)>;

class SheetGridRows;
SheetGridRows SheetRowsForGrid(plat::xlsx::SheetContent sheet, int headerRows, const SheetCellRule& rule);

/// The rows of one worksheet as an import grid keeps them, every row as many texts as the grid
/// has columns. A grid made of a sheet (SheetRowsForGrid) keeps the sheet's cells and makes a
/// row's texts by its rule when they are asked for, so that a large sheet is held once, as its
/// cells, and not again as texts. Copies share the cells.
class SheetGridRows {
public:
    SheetGridRows() = default;
    /// A grid of these texts, as wide as its longest row. Implicit: any rows of texts are a grid.
    SheetGridRows(std::vector<QStringList> rows);

    int columnCount() const { return mColumns; }
    int rowCount() const { return mRows; }
    /// The text of cell \p column of \p row ("" past the grid's columns, as a string grid answers).
    /// \pre 0 <= row < rowCount()
    QString text(int row, int column) const;
    /// The texts of \p row, columnCount() of them.
    /// \pre 0 <= row < rowCount()
    QStringList row(int row) const;

private:
    friend SheetGridRows SheetRowsForGrid(plat::xlsx::SheetContent, int, const SheetCellRule&);

    int mColumns = 0;
    int mRows = 0;
    std::vector<QStringList> mTexts;
    std::shared_ptr<const plat::xlsx::SheetContent> mSheet;
    int mHeaderRows = 0;
    SheetCellRule mRule;
};

/// The grid of a sheet: the used range row by row from the top, each cell through \p rule. The
/// first \p headerRows rows are always kept; after them the grid ends at the first row whose
/// first text is blank after trimming (that row and every row below it are left out). The grid
/// keeps the sheet and \p rule, which must stay valid as long as the grid (a form's own rule).
SheetGridRows SheetRowsForGrid(plat::xlsx::SheetContent sheet, int headerRows, const SheetCellRule& rule);

// ---------------------------------------------------------------------------------------------
// The checks before an import

inline constexpr char kMsgImportFileNotSelected[] = "Import file not selected";
inline constexpr char kMsgStartRow[] =
    "Start row should be less than the number of rows.\r\nCurrent Procedure cannot be completed.";

/// What the column check found: a refusal (the import stops) or a warning (it goes on).
struct SheetColumnCheck {
    std::optional<QString> refusal;
    std::optional<QString> warning;
};
/// Compares the grid's \p available columns with the \p required ones: fewer refuse with "The
/// number of available columns is less than <required><requiredText>\r\nCannot continue with
/// data import!"; more warn "Excel file has more than <required> columns. Extra columns will be
/// ignored!". \p requiredText names the columns (". Columns for x,y,z values are required.").
SheetColumnCheck CheckSheetColumns(int available, int required, const QString& requiredText);
/// kMsgStartRow when the grid holds fewer rows than \p headerRows, nothing otherwise.
std::optional<QString> CheckSheetStartRow(int rows, int headerRows);

// ---------------------------------------------------------------------------------------------
// Reading the grid

/// A grid row that cannot be imported: row() is its index in the grid (from 0, header rows
/// counted), message() the reason ("'abc' is not a valid floating point value").
class SheetRowError : public plat::Error {
public:
    SheetRowError(int row, const QString& message) : plat::Error(message), mRow(row) {}
    int row() const { return mRow; }

private:
    int mRow;
};

/// Hands each row of \p grid from \p startRow on to \p read, in order: the row's texts and its grid
/// index. Making the texts of a large sheet takes seconds: \p feedback (may be null) gets the share
/// of the rows read and is polled for cancellation every few hundred rows, so that the window of
/// the run stays alive and its Cancel works.
/// \throws plat::Abort when cancelled; what \p read throws.
void ForEachGridRow(const SheetGridRows& grid, int startRow, plat::Feedback* feedback,
                    const std::function<void(const QStringList& cells, int row)>& read);

/// The text of cell \p column of \p row ("" past the row's end, as a string grid answers).
QString GridCellText(const QStringList& row, int column);
/// The cell's text read as a number (blanks around it allowed, "." as decimal point, no
/// thousands separators, an optional exponent; no "nan" or "inf").
/// \throws SheetRowError "'<text>' is not a valid floating point value" with \p rowIndex.
double GridCellNumber(const QStringList& row, int column, int rowIndex);
/// The cell's text read as a date "mm/dd/yyyy" (month first, as the grid shows dates).
/// \throws SheetRowError "'<text>' is not a valid date" with \p rowIndex.
QDate GridCellDate(const QStringList& row, int column, int rowIndex);

/// The message of a failed import: \p kind ("Scattered Points"), " Import: Error while
/// importing data from Excel file on line ", the row's grid index, ": " and \p error.
QString SheetImportFailureMessage(const QString& kind, int row, const QString& error);

} // namespace kelb
