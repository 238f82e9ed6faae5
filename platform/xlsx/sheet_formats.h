// What the sheet reader's file formats share: messages, limits, cell names and dates.
#pragma once

#include "platform/xlsx/sheet_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>

namespace plat {
class Feedback;
}

namespace plat::xlsx::detail {

/// The largest sheet a spreadsheet program keeps: 1,048,576 rows by 16,384 columns (XFD).
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

/// The file being read, the sheet asked for and the bounds; every failure goes through fail().
struct ReadContext {
    QString fileName;
    int sheetNumber = 1;
    ReadLimits limits;
    /// The size of the file, of which twice and `limits.heldBaseBytes` are what the read may hold.
    qint64 fileBytes = 0;
    /// How many bytes of an XML part are parsed at a time (a megabyte keeps a large sheet's peak
    /// memory low; tests and fuzzing make it small to cut parts into many pieces).
    qsizetype pieceBytes = qsizetype(1) << 20;
    /// What the read holds so far beside the cells themselves (texts, the workbook's tables).
    mutable qint64 held = 0;
    /// Gets the read's progress and is polled for cancellation (may be null).
    Feedback* feedback = nullptr;
    /// The share of the progress, in percent, that the pass under way covers: set by a reader before
    /// a pass over the sheet; outside such a pass (`from` not below `to`) progress() only keeps the
    /// feedback's window alive.
    mutable double progressFrom = 0.0;
    mutable double progressTo = 0.0;

    /// Says that `done` of the `total` bytes or rows of the pass under way are read (a total of 0
    /// or less: not known); throws plat::Abort once the feedback is cancelled.
    void progress(qint64 done, qint64 total) const;
    /// Sets the share of the progress the next pass covers.
    void progressSpan(double from, double to) const {
        progressFrom = from;
        progressTo = to;
    }

    /// Throws plat::FormatError naming the file (and `row`, 1-based, when it is known).
    [[noreturn]] void fail(const QString& what, int row = 0) const;
    /// Refuses a sheet number the workbook's `sheetCount` sheets do not reach.
    void checkSheetNumber(int sheetCount) const;
    /// The most cells a used range may have: the cell limit, and what the memory not yet held
    /// has room for.
    qint64 cellLimit() const;
    /// Refuses a used range of `rows` x `columns` past the largest sheet or the cell limit.
    void checkSize(qint64 rows, qint64 columns) const;
    /// Sizes `sheet` to `rows` x `columns` empty cells, refusing a used range past the limits.
    void allocate(SheetContent& sheet, qint64 rows, qint64 columns) const;
    /// Counts `bytes` more as held, refusing the file when that passes what the read may hold.
    void hold(qint64 bytes) const;
    /// Refuses a value of `characters` characters, longer than a cell may hold, in the cell at
    /// 0-based `row` and `column`.
    void checkCellLength(qsizetype characters, int row, int column) const;
    /// What a text of `characters` characters takes in memory, its heap block included.
    static qint64 textBytes(qsizetype characters);
};

/// "A" for column 0, "XFD" for column 16383.
QString columnName(int column);
/// "B7" for row 6, column 1 (both 0-based).
QString cellName(int row, int column);
/// Reads a cell reference such as "B7" or "xfd1048576" into 0-based `row` and `column`; false
/// for anything else, a reference outside the largest sheet included.
bool parseCellReference(const char* text, int& row, int& column);
/// Reads a whole text as a finite number in the XML formats' notation ("-1.5E-3"); surrounding
/// blanks allowed.
std::optional<double> parseXmlNumber(const char* text);
/// The date serial (days since 1899-12-30) of a date and time.
double serialFromDateTime(const QDateTime& value);
/// The date serial of an ISO 8601 date, date-time or time ("2023-03-15T12:30:00.000", "12:30").
std::optional<double> parseIsoDateTime(const QString& text);

/// Whether a number format code ("yyyy\\-mm\\-dd", "0.00") shows a date or time.
bool isDateFormatCode(const char* code);
/// Whether a built-in number format (by its id) shows a date or time.
bool isBuiltInDateFormat(unsigned id);

/// A cell with its 0-based place.
struct PlacedCell {
    int row;
    int column;
    Cell cell;
};

/// The formula results and truth values of a sheet of an .xls file (`file`, its bytes), which
/// freexl skips: the sheet named `sheetName`, or else the `sheetIndex`-th (0-based) worksheet.
/// Nothing when the file's structure cannot be followed.
std::vector<PlacedCell> biffFormulaResults(const QByteArray& file, const QString& sheetName, int sheetIndex);

/// The unpacked bytes of one part of a package (or a whole file), a piece at a time.
class PartStream {
public:
    virtual ~PartStream() = default;
    /// Appends up to `most` further bytes of the part to `into`; returns how many, 0 at its end.
    /// \throws plat::FormatError for a damaged or oversized part.
    virtual qsizetype read(QByteArray& into, qsizetype most) = 0;
    /// The part's size in bytes, when it is known (else 0).
    virtual qint64 size() const { return 0; }
};

/// Bytes already in memory as a part.
class BytesStream : public PartStream {
public:
    explicit BytesStream(QByteArray bytes) : mBytes(std::move(bytes)) {}
    qsizetype read(QByteArray& into, qsizetype most) override {
        const qsizetype n = std::min(most, mBytes.size() - mAt);
        into.append(mBytes.constData() + mAt, n);
        mAt += n;
        return n;
    }
    qint64 size() const override { return mBytes.size(); }

private:
    QByteArray mBytes;
    qsizetype mAt = 0;
};

/// The parts of an .xlsx package by name.
class PartSource {
public:
    virtual ~PartSource() = default;
    /// The part `name` ("xl/workbook.xml"; matched without regard to case), read from its start,
    /// or null when the package has no such part. Reading a part again counts its bytes against
    /// the limits once.
    /// \throws plat::FormatError for a damaged, protected or oversized part.
    virtual std::unique_ptr<PartStream> open(const QString& name) = 0;
};

/// Reads the sheet of an .xlsx package held in `bytes` (a zip archive).
SheetContent readXlsx(const QByteArray& bytes, const ReadContext& context);
/// Reads the sheet of an .xlsx package from its parts.
SheetContent readOoxml(PartSource& parts, const ReadContext& context);
/// Reads the sheet of an Excel 97-2003 workbook: the file at `path`, or `bytes` when `path` is
/// empty.
SheetContent readBiff(const QString& path, const QByteArray& bytes, const ReadContext& context);
/// The reader program's work (its main() calls nothing else): reads sheet `arguments[2]` of the
/// .xls file `arguments[0]` with at most `arguments[3]` cells, naming it `arguments[4]` in
/// messages, within a capped address space, and writes the sheet or the refusal to the file
/// `arguments[1]`. Returns the program's exit code: 0 when the file was written.
int runBiffReader(const QStringList& arguments);
/// Reads the sheet of an XML spreadsheet (SpreadsheetML 2003); none when the XML is not one.
std::optional<SheetContent> readSpreadsheetMl(const QByteArray& bytes, const ReadContext& context);
/// Reads CSV text as the one sheet.
SheetContent readCsv(const QByteArray& bytes, const ReadContext& context);

} // namespace plat::xlsx::detail
