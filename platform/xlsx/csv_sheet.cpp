// Reads comma-separated text as one sheet, typing its values as a US-English spreadsheet program
// does when it opens such a file.
#include <QDate>
#include <QStringConverter>
#include <QStringDecoder>
#include <algorithm>

#include "platform/db/text_codec.h"
#include "platform/format/delphi_format.h"
#include "platform/format/file_text.h"
#include "platform/xlsx/sheet_formats.h"

namespace plat::xlsx::detail {

namespace {

// A run of 1 to `most` digits at `i`, as a number; -1 when there is none or it is longer.
int digitsAt(QStringView text, qsizetype& i, int most) {
    int value = 0;
    int count = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        if (++count > most)
            return -1;
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    return count == 0 ? -1 : value;
}

bool take(QStringView text, qsizetype& i, char16_t c) {
    if (i < text.size() && text[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// "h:mm" or "h:mm:ss", with an optional " AM" or " PM", from `i` to the end; as a day fraction.
std::optional<double> timeAt(QStringView text, qsizetype i) {
    const int hour = digitsAt(text, i, 2);
    if (hour < 0 || !take(text, i, u':'))
        return std::nullopt;
    const int minute = digitsAt(text, i, 2);
    int second = 0;
    if (minute < 0 || (take(text, i, u':') && (second = digitsAt(text, i, 2)) < 0))
        return std::nullopt;
    int h = hour;
    const QStringView rest = text.mid(i).trimmed();
    if (!rest.isEmpty()) {
        const bool am = rest.compare(u"AM", Qt::CaseInsensitive) == 0;
        if ((!am && rest.compare(u"PM", Qt::CaseInsensitive) != 0) || hour < 1 || hour > 12)
            return std::nullopt;
        h = hour % 12 + (am ? 0 : 12);
    }
    if (h > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return (h * 3600 + minute * 60 + second) / 86400.0;
}

// "m/d/yyyy", "m/d/yy" (00-29 this century, 30-99 the last) or "yyyy-mm-dd", then optionally a
// blank and a time: the date serial.
std::optional<double> csvDate(QStringView text) {
    qsizetype i = 0;
    int year = 0, month = 0, day = 0;
    const qsizetype start = i;
    const int first = digitsAt(text, i, 4);
    if (first < 0)
        return std::nullopt;
    if (i - start == 4) {
        year = first;
        if (!take(text, i, u'-') || (month = digitsAt(text, i, 2)) < 0 || !take(text, i, u'-') ||
            (day = digitsAt(text, i, 2)) < 0)
            return std::nullopt;
    } else {
        month = first;
        if (i - start > 2 || !take(text, i, u'/') || (day = digitsAt(text, i, 2)) < 0 || !take(text, i, u'/'))
            return std::nullopt;
        const qsizetype yearStart = i;
        year = digitsAt(text, i, 4);
        if (year < 0 || (i - yearStart != 2 && i - yearStart != 4))
            return std::nullopt;
        if (i - yearStart == 2)
            year += year < 30 ? 2000 : 1900;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1900)
        return std::nullopt;
    double serial = serialFromDateTime(QDateTime(date, QTime(0, 0)));
    if (i == text.size())
        return serial;
    if (!take(text, i, u' '))
        return std::nullopt;
    const auto time = timeAt(text, i);
    if (!time)
        return std::nullopt;
    return serial + *time;
}

Cell typed(const QString& field) {
    Cell cell;
    const QStringView t = QStringView(field).trimmed();
    if (t.isEmpty())
        return cell;
    double number = 0.0;
    if (format::tryStrToFloat(field, &number)) {
        cell.kind = CellKind::Number;
        cell.number = number;
        return cell;
    }
    if (t.compare(u"TRUE", Qt::CaseInsensitive) == 0 || t.compare(u"FALSE", Qt::CaseInsensitive) == 0) {
        cell.kind = CellKind::Bool;
        cell.number = t.size() == 4 ? 1.0 : 0.0;
        return cell;
    }
    if (t[0].isDigit()) {
        if (const auto serial = csvDate(t)) {
            cell.kind = CellKind::Number;
            cell.number = *serial;
            cell.date = true;
            return cell;
        }
    }
    cell.kind = CellKind::Text;
    cell.text = field;
    return cell;
}

QString decode(const QByteArray& bytes, const ReadContext& context) {
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom, QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes);
        if (!text.isEmpty() && text[0] == QChar(0xFEFF))
            text.remove(0, 1);
        return text;
    }
    if (const char* encoding = format::utf16Encoding(bytes))
        context.fail(format::utf16Refusal(QStringLiteral("the file"), encoding,
                                          QStringLiteral("a CSV file is read as UTF-8 or Windows-1252 text, "
                                                         "or as UTF-16 after its byte-order mark")));
    if (bytes.contains('\0'))
        context.fail(QStringLiteral("the file is not a workbook, and not text either"));
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Text that is not UTF-8 was written in the Windows code page, as spreadsheet programs save CSV.
    return db::fromWin1252(bytes);
}

// The most cells of a CSV file's sheet: with the file's text held beside them (the bytes and
// their characters), they keep the read within three times the file's size and 100 MB.
constexpr qint64 kCsvMaxCells = 1'500'000;

// Hands every field of the text to `onField` (row and column from 0) and tells each row's end to
// `onRowEnd` (its row); `field` holds the field's text, quotes resolved.
template <class OnField, class OnRowEnd>
void scanCsv(const QString& text, const ReadContext& context, OnField&& onField, OnRowEnd&& onRowEnd) {
    QString field;
    int line = 1;
    qint64 row = 0;
    qint64 column = 0;
    bool rowOpen = false;
    auto endField = [&] {
        onField(row, column, field);
        field.clear();
        ++column;
        rowOpen = true;
    };
    const qsizetype n = text.size();
    qsizetype at = 0;
    auto endRow = [&] {
        endField();
        onRowEnd(row);
        ++row;
        column = 0;
        rowOpen = false;
        if (row % 4096 == 0)
            context.progress(at, n);
    };
    for (qsizetype i = 0; i < n;) {
        at = i;
        const QChar c = text[i];
        if (c == u'"' && field.isEmpty()) {
            const int opened = line;
            ++i;
            for (;;) {
                if (i >= n)
                    context.fail(QStringLiteral("a quoted value that begins on this line is never closed"),
                                 opened);
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == u'\n')
                    ++line;
                field += text[i++];
            }
            // Text after the closing quote joins the value, as spreadsheet programs read it.
            rowOpen = true;
            continue;
        }
        if (c == u',') {
            endField();
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            endRow();
            ++line;
            i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        } else {
            qsizetype end = i + 1;
            while (end < n && text[end] != u',' && text[end] != u'\r' && text[end] != u'\n')
                ++end;
            field += QStringView(text).mid(i, end - i);
            rowOpen = true;
            i = end;
        }
    }
    if (!field.isEmpty() || rowOpen)
        endRow();
}

} // namespace

SheetContent readCsv(const QByteArray& bytes, const ReadContext& given) {
    given.checkSheetNumber(1);
    // The text is held beside its bytes while it is read: what the cells may take keeps the whole
    // read within three times the file's size and 100 MB.
    ReadContext context = given;
    context.limits.maxCells = std::min(context.limits.maxCells, kCsvMaxCells);
    const QString text = decode(bytes, context);

    // First the used range, so that the cells are made once, at their size.
    qint64 columns = 0;
    qint64 usedRows = 0;
    qint64 lastUsed = -1;
    context.progressSpan(0, 50);
    scanCsv(
        text, context,
        [&](qint64 row, qint64 column, const QString& field) {
            if (!QStringView(field).trimmed().isEmpty())
                lastUsed = column;
            context.checkCellLength(field.size(), int(std::min<qint64>(row, kMaxRows - 1)),
                                    int(std::min<qint64>(column, kMaxColumns - 1)));
        },
        [&](qint64 row) {
            if (lastUsed >= 0) {
                usedRows = row + 1;
                columns = std::max(columns, lastUsed + 1);
                context.checkSize(usedRows, columns);
            }
            lastUsed = -1;
        });

    SheetContent sheet;
    sheet.sheetCount = 1;
    const QString base = context.fileName.section(u'/', -1);
    sheet.name = base.left(base.lastIndexOf(u'.') > 0 ? base.lastIndexOf(u'.') : base.size());
    context.allocate(sheet, usedRows, columns);
    if (usedRows == 0)
        return sheet;
    context.progressSpan(50, 100);
    scanCsv(
        text, context,
        [&](qint64 row, qint64 column, const QString& field) {
            if (row < usedRows && column < columns)
                sheet.cells[std::size_t(row * columns + column)] = typed(field);
        },
        [](qint64) {});
    return sheet;
}

} // namespace plat::xlsx::detail
