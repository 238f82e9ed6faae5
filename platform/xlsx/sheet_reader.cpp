// Reads one worksheet's cached values: finds the kind of file from its content and hands it to
// the reader of that format; holds what the formats share (limits, messages, names, dates).
#include "platform/xlsx/sheet_reader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/db/conversions.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/file_text.h"
#include "platform/xlsx/sheet_formats.h"

namespace plat::xlsx {

namespace detail {

void ReadContext::fail(const QString& what, int row) const {
    // Row 0 stands for an unknown row, so callers with 0-based rows pass row + 1, as
    // checkCellLength does.
    if (row > 0)
        throw FormatError(fileName, row, what);
    throw FormatError(fileName, what);
}

// Cancellation is polled before anything is reported, so even a call with an unknown total can end
// the read. With a span of 20 to 60, 50 of 200 bytes done reports 20 + 40 * 50 / 200 = 30 percent.
void ReadContext::progress(qint64 done, qint64 total) const {
    if (!feedback)
        return;
    if (feedback->isCanceled())
        throw Abort();
    if (progressTo > progressFrom && total > 0)
        feedback->setProgress(progressFrom + (progressTo - progressFrom) * double(done) / double(total));
    else
        feedback->keepAlive();
}

void ReadContext::checkSheetNumber(int sheetCount) const {
    if (sheetNumber >= 1 && sheetNumber <= sheetCount)
        return;
    if (sheetCount == 1)
        fail(QStringLiteral("the file holds one sheet; there is no sheet %1").arg(sheetNumber));
    fail(QStringLiteral("the workbook holds %1 worksheets; there is no sheet %2")
             .arg(sheetCount)
             .arg(sheetNumber));
}

// Expects positive sizes; allocate() deals with the others before it calls this. The bounds on
// rows and columns come first because they keep the product below within 2^34 and make the casts
// to int for the cell name lossless.
void ReadContext::checkSize(qint64 rows, qint64 columns) const {
    if (rows > kMaxRows || columns > kMaxColumns)
        fail(QStringLiteral("sheet %1 holds more than the %2 rows or %3 columns a worksheet can have")
                 .arg(sheetNumber)
                 .arg(kMaxRows)
                 .arg(kMaxColumns));
    const qint64 most = cellLimit();
    if (rows * columns > most)
        fail(QStringLiteral("sheet %1 is too large: its used range A1:%2 holds %3 cells, more than the %4 a "
                            "sheet import reads; delete the cells outside the data or copy the data to a "
                            "new sheet")
                 .arg(sheetNumber)
                 .arg(cellName(int(rows - 1), int(columns - 1)))
                 .arg(rows * columns)
                 .arg(most));
}

namespace {

// The budget grows with the file: with the default base of 76 MB, a file of 10 MB may hold 2 * 10
// + 76 = 96 MB.
qint64 heldLimit(const ReadContext& context) {
    return 2 * context.fileBytes + context.limits.heldBaseBytes;
}

} // namespace

qint64 ReadContext::cellLimit() const {
    // hold() adds before it checks, so `held` can stand above the limit after a refusal; the room
    // is then 0, not negative. At 40 bytes a cell, an untouched budget of 96 MB has room for
    // 2,516,582 cells, which then bounds the sheet before the default limit of 10,000,000 does.
    const qint64 room = std::max<qint64>(heldLimit(*this) - held, 0);
    return std::min<qint64>(limits.maxCells, room / qint64(sizeof(Cell)));
}

// The count only grows with what is passed in and is never given back here. Since cellLimit()
// subtracts it, texts and tables counted before the cells are allocated leave room for fewer
// cells.
void ReadContext::hold(qint64 bytes) const {
    held += bytes;
    if (held > heldLimit(*this))
        fail(QStringLiteral(
                 "the workbook is too large to read: what it holds takes more than the %1 MB a sheet "
                 "import may use for a file of this size")
                 .arg(heldLimit(*this) >> 20));
}

void ReadContext::checkCellLength(qsizetype characters, int row, int column) const {
    if (characters > limits.maxCellCharacters)
        fail(QStringLiteral("cell %1 (row %2, column %3) holds a value of %4 characters, more than the %5 "
                            "characters a cell of a spreadsheet may hold")
                 .arg(cellName(row, column))
                 .arg(row + 1)
                 .arg(columnName(column))
                 .arg(characters)
                 .arg(limits.maxCellCharacters),
             row + 1);
}

// An empty text is counted without a heap block. Ten characters make a block of 16 + 2 * 11 = 38
// bytes, counted as 48, to which the QString object itself is added.
qint64 ReadContext::textBytes(qsizetype characters) {
    if (characters == 0)
        return qint64(sizeof(QString));
    // The text's block: its header, its characters and a terminating one, as the allocator rounds it.
    const qint64 block = 16 + 2 * (qint64(characters) + 1);
    // Adds 8 bytes to the block and rounds up to a multiple of 16: 38 + 8 = 46 becomes 48.
    return qint64(sizeof(QString)) + ((block + 8 + 15) & ~qint64(15));
}

void ReadContext::allocate(SheetContent& sheet, qint64 rows, qint64 columns) const {
    // A sheet without cells is valid, not an error: it ends up as 0 x 0, and its name and other
    // fields are left alone.
    if (rows <= 0 || columns <= 0) {
        sheet.rowCount = sheet.columnCount = 0;
        sheet.cells.clear();
        return;
    }
    // Must come before the fields are set and the memory is taken: a refusal throws here and
    // leaves `sheet` as it was.
    checkSize(rows, columns);
    sheet.rowCount = int(rows);
    sheet.columnCount = int(columns);
    sheet.cells.assign(std::size_t(rows * columns), Cell());
}

QString columnName(int column) {
    QString name;
    // Letters count from A = 1 to Z = 26 with no zero digit, hence the n - 1 in both steps. Column
    // 27 gives n = 28: 27 % 26 = 1 is "B", then n = 27 / 26 = 1 is "A", so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return name;
}

QString cellName(int row, int column) {
    return columnName(column) + QString::number(row + 1);
}

// `row` and `column` are written only on success. "B7" gives col = 2 and r = 7, stored as column 1
// and row 6.
bool parseCellReference(const char* text, int& row, int& column) {
    const char* p = text;
    int col = 0;
    int letters = 0;
    for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
        if (++letters > 3)
            return false;
        // Clearing bit 0x20 turns a lower-case ASCII letter into its capital, so "b" counts as 2
        // just like "B".
        col = col * 26 + ((*p & ~0x20) - 'A' + 1);
    }
    int r = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Seven digits are enough for the last row, 1048576, and keep `r` far from overflowing an
        // int. Leading zeros count as digits too.
        if (++digits > 7)
            return false;
        r = r * 10 + (*p - '0');
    }
    // The text must end right after the digits, so a range such as "A1:B2" is refused. Three
    // letters can reach past XFD, and row 0 passes the digit loop; both are caught here.
    if (*p != '\0' || letters == 0 || digits == 0 || col > kMaxColumns || r < 1 || r > kMaxRows)
        return false;
    row = r - 1;
    column = col - 1;
    return true;
}

std::optional<double> parseXmlNumber(const char* text) {
    const char* first = text;
    const char* last = text + std::strlen(text);
    // std::from_chars skips no blanks itself, so they are trimmed at both ends first.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (first < last && blank(*first))
        ++first;
    while (last > first && blank(last[-1]))
        --last;
    if (first < last && *first == '+')
        ++first;
    double value = 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars stops at the first character it cannot use, so "12abc" is caught by the end
    // pointer. It also accepts "inf" and "nan", which the finite check turns away.
    if (first == last || result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double serialFromDateTime(const QDateTime& value) {
    return db::detail::toDelphiDays(value);
}

std::optional<double> parseIsoDateTime(const QString& text) {
    const QString t = text.trimmed();
    // A dash at index 4 marks a date. A time such as "12:30:00.000" is long enough as well but has
    // a digit there. The length test also guards the index.
    if (t.size() >= 10 && t[4] == u'-') {
        QDateTime value =
            QDateTime::fromString(t.size() == 10 ? t + QStringLiteral("T00:00:00") : t, Qt::ISODateWithMs);
        if (!value.isValid())
            return std::nullopt;
        // An offset or "Z" names the zone the time was written in; the cell shows it as written.
        value = QDateTime(value.date(), value.time());
        return serialFromDateTime(value);
    }
    const QTime time = QTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    // A time alone has no day part: "12:30" is 45,000,000 ms, giving about 0.5208.
    return time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace detail

namespace {

using detail::ReadContext;

const char kNotAWorkbook[] =
    "the file is not a workbook: neither an Excel workbook (.xlsx, .xls), nor an XML "
    "spreadsheet (.xml), nor comma-separated text (.csv)";

// The length is passed in because a signature may contain a zero byte, where a string function
// would stop.
bool startsWith(const QByteArray& bytes, const char* magic, qsizetype size) {
    return bytes.size() >= size && std::memcmp(bytes.constData(), magic, std::size_t(size)) == 0;
}

// Text that opens with "<" once a byte-order mark and blanks are skipped: XML, or an attempt.
bool looksLikeXml(const QByteArray& bytes) {
    // A UTF-16 byte-order mark is enough on its own; the text behind it is not searched for "<".
    if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2))
        return true;
    qsizetype i = startsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return i < bytes.size() && bytes[i] == '<';
}

// Content signatures are tested before the name, so a zip archive named ".csv" still goes to the
// .xlsx reader. The name decides only for content that no signature claims.
SheetContent readBytes(const QByteArray& bytes, const QString& path, bool onDisk,
                       const ReadContext& context) {
    if (context.sheetNumber < 1)
        context.fail(
            QStringLiteral("there is no sheet %1; sheets are numbered from 1").arg(context.sheetNumber));
    // The second signature is the end record, with which a zip archive without entries begins.
    if (startsWith(bytes, "PK\x03\x04", 4) || startsWith(bytes, "PK\x05\x06", 4))
        return detail::readXlsx(bytes, context);
    // For bytes from memory, `path` is just a name for messages; passing it on could open an
    // unrelated file, so readBiff gets an empty path and uses the bytes.
    if (startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return detail::readBiff(onDisk ? path : QString(), bytes, context);
    const bool csvName = context.fileName.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    // A CSV file may open with "<" in its first value; it is XML only when it names the spreadsheet
    // namespace near its start.
    if (looksLikeXml(bytes) &&
        (!csvName || bytes.left(4096).contains("urn:schemas-microsoft-com:office:spreadsheet"))) {
        // When the XML is not a spreadsheet, a ".csv" file goes on to the CSV reader below, while
        // any other name is refused.
        if (auto sheet = detail::readSpreadsheetMl(bytes, context))
            return std::move(*sheet);
        if (!csvName)
            context.fail(QString::fromLatin1(kNotAWorkbook));
    }
    if (csvName)
        return detail::readCsv(bytes, context);
    // The XML reader tells UTF-16 by its mark, or by a first "<" in little-endian order.
    if (startsWith(bytes, "\0<", 2))
        context.fail(format::utf16Refusal(
            QStringLiteral("the file"), format::utf16Encoding(bytes),
            QStringLiteral("an XML spreadsheet in UTF-16 big-endian order is read only after its "
                           "byte-order mark")));
    context.fail(QString::fromLatin1(kNotAWorkbook));
}

} // namespace

SheetContent readSheet(const QString& path, int sheetNumber, const ReadLimits& limits, Feedback* feedback) {
    ReadContext context{path, sheetNumber, limits};
    context.feedback = feedback;
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw IoError(QStringLiteral("The file %1 does not exist.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("The file %1 could not be read: %2").arg(path, file.errorString()));
    // Checked before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > limits.maxFileBytes)
        context.fail(QStringLiteral("the file is larger than %1 MB, more than a sheet import reads")
                         .arg(limits.maxFileBytes >> 20));
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got when a read fails midway; comparing sizes keeps a truncated
    // file from being parsed.
    if (bytes.size() != file.size())
        throw IoError(QStringLiteral("The file %1 could not be read: %2").arg(path, file.errorString()));
    // Must be set before readBytes(), since the memory budget is derived from it; left at 0, only
    // the base amount would be allowed.
    context.fileBytes = bytes.size();
    return readBytes(bytes, path, true, context);
}

SheetContent readSheetFromMemory(const QByteArray& bytes, const QString& fileName, int sheetNumber,
                                 const ReadLimits& limits, Feedback* feedback) {
    ReadContext context{fileName, sheetNumber, limits};
    context.feedback = feedback;
    context.fileBytes = bytes.size();
    if (bytes.size() > limits.maxFileBytes)
        context.fail(QStringLiteral("the file is larger than %1 MB, more than a sheet import reads")
                         .arg(limits.maxFileBytes >> 20));
    return readBytes(bytes, fileName, false, context);
}

QDateTime dateTimeFromSerial(double serial) {
    return db::detail::fromDelphiDays(serial);
}

} // namespace plat::xlsx
