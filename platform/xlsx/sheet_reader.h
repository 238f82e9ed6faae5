// Reads the cached cell values of one worksheet of a workbook file (our stand-in for opening the
// file in a spreadsheet program and taking a sheet's used range as one block of values).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace plat {
class Feedback;
}

namespace plat::xlsx {

/// What a cell holds.
enum class CellKind { Empty, Number, Text, Bool };

/// One cell's cached value. Formulas are never evaluated: a formula cell holds the value the
/// program that saved the file computed, or nothing when it saved none.
struct Cell {
    CellKind kind = CellKind::Empty;
    /// Number only: the cell is formatted as a date or time, and `number` is its serial: days
    /// since 1899-12-30 (serial 0), the fraction the time of day. Workbooks kept in the 1904 date
    /// system are converted to this one, so a serial always means the same day.
    /// (Kept beside `kind`, which keeps a cell of a large sheet at 40 bytes.)
    bool date = false;
    /// Number: the value. Bool: 1 or 0.
    double number = 0.0;
    /// Text: the text (rich text as its plain characters; an error value as its code, "#N/A").
    QString text;

    bool isEmpty() const { return kind == CellKind::Empty; }
};

/// The used range of one worksheet: the block from A1 to its last cell, whose row is the greatest
/// row and whose column is the greatest column of any cell the sheet holds, cells that hold
/// nothing but a format included (a spreadsheet program's "last cell"). Cells are row-major.
struct SheetContent {
    /// The sheet's name, as its tab shows it (the file's base name for a CSV file).
    QString name;
    /// How many worksheets the workbook holds (1 for a CSV file).
    int sheetCount = 0;
    int rowCount = 0;
    int columnCount = 0;
    std::vector<Cell> cells;
    /// Formula cells without a saved result (read as empty), e.g. a workbook written by a script
    /// that never ran a spreadsheet program on it.
    int formulasWithoutValue = 0;

    /// The cell at 0-based `row` and `column` (row 0 is the sheet's row 1, column 0 is column A).
    /// \pre 0 <= row < rowCount and 0 <= column < columnCount
    const Cell& at(int row, int column) const { return cells[std::size_t(row) * columnCount + column]; }
};

/// Bounds on what a file may make the reader unpack and hold, so a crafted or broken file (a zip
/// bomb, a stray cell in the sheet's far corner) is refused with a message instead of exhausting
/// memory.
struct ReadLimits {
    /// The file itself.
    qint64 maxFileBytes = qint64(256) << 20;
    /// One unpacked part of an .xlsx package (a sheet, the shared strings).
    qint64 maxPartBytes = qint64(128) << 20;
    /// All unpacked parts of an .xlsx package together.
    qint64 maxUnpackedBytes = qint64(256) << 20;
    /// Rows times columns of the used range.
    qint64 maxCells = 10'000'000;
    /// One element of an XML part (a cell, a shared string), which is parsed in one piece.
    qint64 maxElementBytes = qint64(4) << 20;
    /// The characters of one cell's value: spreadsheet programs keep at most 32,767, so a longer
    /// one (a CSV file whose quote is never closed, a file not written by one) is refused, naming
    /// its cell, instead of being shown and read as a value.
    qint64 maxCellCharacters = 32767;
    /// What the cells and texts read from a file may take in memory: twice the file's size and
    /// this much. With the file itself and the reader's own working memory (about 24 MB) a read
    /// then stays within three times the file's size and 100 MB.
    qint64 heldBaseBytes = qint64(76) << 20;
};

/// Reads worksheet `sheetNumber` (1 = the first sheet of the workbook) of the file at `path`. The
/// kind of file is taken from its content: an Excel workbook (.xlsx, and .xls of Excel 97 to
/// 2003), an XML spreadsheet (SpreadsheetML 2003), otherwise, for a name ending in ".csv", text
/// with comma-separated values (UTF-8, or Windows-1252 when it is not valid UTF-8; numbers with
/// "." as decimal point, TRUE and FALSE, and dates "m/d/yyyy" or "yyyy-mm-dd" with an optional
/// time "h:mm" or "h:mm:ss", as a US-English spreadsheet program reads them); a CSV sheet holds
/// at most 1,500,000 cells, whatever `limits` allow, as its text is held beside them.
/// Only cached values are read: no formula is evaluated, no external link followed, and no XML
/// entity beyond the five predefined ones and character references is expanded; an XML part with
/// a document type declaration is refused. An .xls file is read by the small program
/// kelb_xls_reader (beside the running program, else the one the build made), started for it in a
/// capped address space, so that a fault of its reader on a crafted file cannot harm the program.
/// XML is parsed a piece at a time (and an .xlsx part as it is unpacked), so a large sheet is
/// never held as text or as a document tree.
/// `feedback` (may be null) gets the progress of the passes over the sheet, is kept alive in
/// between (while the .xls reader program works, too) and is polled for cancellation.
/// \throws plat::IoError when the file cannot be read; plat::FormatError (naming the file, and
/// the row for a bad cell) when it is not a workbook, is damaged or protected by a password,
/// exceeds `limits`, or holds no sheet `sheetNumber`; plat::Abort when cancelled.
SheetContent readSheet(const QString& path, int sheetNumber, const ReadLimits& limits = {},
                       Feedback* feedback = nullptr);

/// As readSheet, for a file's bytes already in memory; `fileName` names the file in messages
/// and decides, by its ".csv" ending, whether unrecognised content is read as CSV text.
SheetContent readSheetFromMemory(const QByteArray& bytes, const QString& fileName, int sheetNumber,
                                 const ReadLimits& limits = {}, Feedback* feedback = nullptr);

/// The date and time of a date serial (days since 1899-12-30, the fraction the time of day), to
/// the millisecond: serial 0 is 30 December 1899, 45000 is 15 March 2023.
/// \note thread safe
QDateTime dateTimeFromSerial(double serial);

} // namespace plat::xlsx
