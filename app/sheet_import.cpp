// The widget-free half of the worksheet imports.
#include "app/sheet_import.h"

#include <QTime>

#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "platform/format/file_text.h"
#include "platform/xlsx/sheet_reader.h"

namespace kelb {

namespace {

// A date text as a US-English spreadsheet program reads one: "m/d/yyyy" or "yyyy-mm-dd", either
// optionally followed by a time of day (which a date column drops).
std::optional<QDate> parseDateText(const QString& text) {
    // Up to three parts are allowed: "3/4/2024", "3/4/2024 13:30" or "3/4/2024 1:30 PM". Repeated
    // blanks count as one.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    QDate date;
    // The month comes first in the slash form, so "3/4/2024" is the 4th of March. The first format
    // that gives a real date wins.
    for (const char* format : {"M/d/yyyy", "yyyy-MM-dd"}) {
        date = QDate::fromString(parts[0], QLatin1String(format));
        if (date.isValid())
            break;
    }
    if (!date.isValid())
        return std::nullopt;
    if (parts.size() > 1) {
        // The time parts are joined again and put in upper case, so that "1:30 pm" fits the AM/PM
        // formats.
        const QString time = parts.mid(1).join(QLatin1Char(' ')).toUpper();
        bool ok = false;
        for (const char* format : {"H:mm", "H:mm:ss", "H:mm:ss.zzz", "h:mm AP", "h:mm:ss AP"})
            ok = ok || QTime::fromString(time, QLatin1String(format)).isValid();
        // The time is dropped from the result but must still be valid: "3/4/2024 abc" is refused
        // as a whole rather than read as a date.
        if (!ok)
            return std::nullopt;
    }
    return date;
}

QString dateText(const QDate& date) {
    // This layout is the one GridCellDate() reads back as "MM/dd/yyyy"; the two have to change
    // together.
    return plat::format::formatDateTime(u"mm/dd/yyyy", QDateTime(date, QTime(0, 0)));
}

} // namespace

QString SheetCellText(const plat::xlsx::Cell& cell) {
    using plat::xlsx::CellKind;
    switch (cell.kind) {
    case CellKind::Empty:
        return QString();
    case CellKind::Text:
        return cell.text;
    case CellKind::Bool:
        return cell.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case CellKind::Number:
        // Dates arrive as numbers with the `date` mark set; without this test they would show as
        // plain serial numbers.
        if (cell.date)
            return plat::format::formatDateTime(u"c", plat::xlsx::dateTimeFromSerial(cell.number));
        return plat::format::format(u"%g", {cell.number});
    }
    return QString();
}

bool SheetCellIsNumeric(const plat::xlsx::Cell& cell) {
    using plat::xlsx::CellKind;
    // A date is stored as a number too but does not count as one here. Text counts when it reads
    // as a number, such as "12.5"; empty and Boolean cells do not.
    if (cell.kind == CellKind::Number)
        return !cell.date;
    if (cell.kind == CellKind::Text)
        return plat::format::tryStrToFloat(cell.text);
    return false;
}

QString SheetCellFixed(const plat::xlsx::Cell& cell) {
    // Cells that are not numeric, dates included, keep their ordinary text instead of being forced
    // into the number format.
    if (!SheetCellIsNumeric(cell))
        return SheetCellText(cell);
    double value = cell.number;
    if (cell.kind == plat::xlsx::CellKind::Text)
        plat::format::tryStrToFloat(cell.text, &value);
    // Two decimals, padded with blanks on the left to at least seven characters: 12.5 becomes "
    // 12.50". Longer numbers are not cut.
    return plat::format::format(u"%7.2f", {value});
}

QString SheetCellDateText(const plat::xlsx::Cell& cell) {
    using plat::xlsx::CellKind;
    switch (cell.kind) {
    case CellKind::Empty:
    case CellKind::Number:
    case CellKind::Bool: {
        // An empty cell goes through the same conversion as serial 0 instead of being passed on
        // directly as blank text.
        const QDateTime when =
            plat::xlsx::dateTimeFromSerial(cell.kind == CellKind::Empty ? 0.0 : cell.number);
        // A serial past the calendar's range stays a number, which the import then refuses.
        return when.isValid() ? dateText(when.date()) : SheetCellText(cell);
    }
    case CellKind::Text: {
        // A written date is tried first; only text that is not one, such as "45000", is then tried
        // as a serial number.
        if (const auto date = parseDateText(cell.text))
            return dateText(*date);
        double serial = 0;
        if (plat::format::tryStrToFloat(cell.text, &serial)) {
            const QDateTime when = plat::xlsx::dateTimeFromSerial(serial);
            if (when.isValid())
                return dateText(when.date());
        }
        // Text that is neither is handed on unchanged, so that GridCellDate() can quote it in its
        // error.
        return cell.text;
    }
    }
    return cell.text;
}

// `mRows` is read from the parameter that the initializer of `mTexts` moves from. Members are
// initialized in the order the class declares them, so `mRows` must be declared before `mTexts`.
SheetGridRows::SheetGridRows(std::vector<QStringList> rows)
    : mRows(int(rows.size())), mTexts(std::move(rows)) {
    // The widest row sets the column count: rows of 3 and 5 cells give 5 columns.
    for (const QStringList& row : mTexts)
        mColumns = std::max(mColumns, int(row.size()));
}

QString SheetGridRows::text(int row, int column) const {
    // Only the column is checked; the row must lie between 0 and the row count, as it is used as
    // an index directly.
    if (column < 0 || column >= mColumns)
        return QString();
    if (!mSheet)
        return GridCellText(mTexts[std::size_t(row)], column);
    // With a sheet behind the grid, texts are not stored: the rule runs again on each request and
    // is told whether the row is a header.
    return mRule(mSheet->at(row, column), column, row < mHeaderRows);
}

QStringList SheetGridRows::row(int row) const {
    if (!mSheet) {
        // Short rows are filled up with empty texts on a copy, so callers get `mColumns` cells in
        // either mode.
        QStringList texts = mTexts[std::size_t(row)];
        while (texts.size() < mColumns)
            texts << QString();
        return texts;
    }
    QStringList texts;
    texts.reserve(mColumns);
    for (int c = 0; c < mColumns; ++c)
        texts << text(row, c);
    return texts;
}

SheetGridRows SheetRowsForGrid(plat::xlsx::SheetContent sheet, int headerRows, const SheetCellRule& rule) {
    SheetGridRows grid;
    grid.mColumns = sheet.columnCount;
    grid.mHeaderRows = headerRows;
    grid.mRule = rule;
    int kept = 0;
    for (; kept < sheet.rowCount; ++kept) {
        const bool header = kept < headerRows;
        // The data ends at the first row whose first cell is blank after the rule, even if filled
        // rows follow. With one header row and a blank first cell in row 3, rows 0 to 2 are kept.
        // Header rows are kept even when blank, and the test for zero columns comes first so that
        // no cell is read from a sheet without any.
        if (!header && (sheet.columnCount == 0 || rule(sheet.at(kept, 0), 0, false).trimmed().isEmpty()))
            break;
    }
    grid.mRows = kept;
    // The sheet is moved only now, since the loop above still reads it. Copies of the grid share
    // this one constant sheet.
    grid.mSheet = std::make_shared<const plat::xlsx::SheetContent>(std::move(sheet));
    return grid;
}

SheetColumnCheck CheckSheetColumns(int available, int required, const QString& requiredText) {
    SheetColumnCheck check;
    // At most one of the two texts is set: too few columns refuse the import, too many only warn,
    // and an exact match leaves both empty.
    if (available < required)
        check.refusal = QStringLiteral("The number of available columns is less than %1").arg(required) +
                        requiredText + QStringLiteral("\r\nCannot continue with data import!");
    else if (available > required)
        check.warning = QStringLiteral("Excel file has more than %1 columns. Extra columns will be ignored!")
                            .arg(required);
    return check;
}

std::optional<QString> CheckSheetStartRow(int rows, int headerRows) {
    // A sheet with just its header rows passes; it simply has no data to read.
    if (rows < headerRows)
        return QString::fromLatin1(kMsgStartRow);
    return std::nullopt;
}

void ForEachGridRow(const SheetGridRows& grid, int startRow, plat::Feedback* feedback,
                    const std::function<void(const QStringList& cells, int row)>& read) {
    // A negative start row is taken as 0, and a start at or past the end makes no calls at all.
    const int first = std::max(0, startRow);
    for (int r = first; r < grid.rowCount(); ++r) {
        // Cancel and progress are looked at on the first row and then every 256 rows. With 1024
        // rows to read, the second report is 100 * 256 / 1024 = 25 percent.
        if (feedback && (r - first) % 256 == 0) {
            // Rows already passed to `read` are not taken back; undoing their effects is up to the
            // caller that gets the Abort.
            if (feedback->isCanceled())
                throw plat::Abort();
            feedback->setProgress(100.0 * (r - first) / (grid.rowCount() - first));
        }
        // The cell list is a temporary, so `read` must copy what it wants to keep. The row number
        // counts from 0 and includes the header rows.
        read(grid.row(r), r);
    }
}

QString GridCellText(const QStringList& row, int column) {
    // A column outside the row reads as empty text, so short rows need no check by the caller.
    return column >= 0 && column < row.size() ? row[column] : QString();
}

double GridCellNumber(const QStringList& row, int column, int rowIndex) {
    const QString text = GridCellText(row, column);
    double value = 0;
    // The whole text must be a number. The error carries the row index, so the caller can tell
    // which row stopped the import.
    if (!plat::format::tryStrToFloat(text, &value))
        throw SheetRowError(rowIndex, QStringLiteral("'%1' is not a valid floating point value")
                                          .arg(plat::format::quotedExcerpt(text)));
    return value;
}

QDate GridCellDate(const QStringList& row, int column, int rowIndex) {
    const QString text = GridCellText(row, column);
    // Only the form written by dateText() is accepted, apart from blanks around it; the error
    // below quotes the text as it was, untrimmed.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
    if (!date.isValid())
        throw SheetRowError(
            rowIndex, QStringLiteral("'%1' is not a valid date").arg(plat::format::quotedExcerpt(text)));
    return date;
}

QString SheetImportFailureMessage(const QString& kind, int row, const QString& error) {
    // The row is printed exactly as passed, so a caller counting from 0 must convert it first if
    // the user is to see line numbers from 1.
    return kind + QStringLiteral(" Import: Error while importing data from Excel file on line ") +
           QString::number(row) + QStringLiteral(": ") + error;
}

} // namespace kelb
