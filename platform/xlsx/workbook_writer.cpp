// Writes tables into .xlsx workbooks (our stand-in for exporting through a spreadsheet program).
#include "platform/xlsx/workbook_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <xlsxwriter.h>
#include <zip.h>

#include "platform/error.h"

namespace plat::xlsx {

bool available() {
    return true;
}

namespace {

QString cellText(const QVariant& v) {
    if (v.isNull())
        return {};
    return v.toString();
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

void check(lxw_error error, const QString& path) {
    if (error != LXW_NO_ERROR)
        throw IoError(QStringLiteral("Workbook %1 could not be written: %2")
                          .arg(path, QString::fromUtf8(lxw_strerror(error))));
}

[[noreturn]] void failed(const QString& path, const QString& reason) {
    throw IoError(QStringLiteral("Workbook %1 could not be written: %2").arg(path, reason));
}

// Appends the shortest text that reads back as the finite `value`: -0.0085 (the double nearest
// that decimal) as "-0.0085", 0.1 + 0.2 with all the 17 digits it needs. The standard library finds
// the digits, whatever the locale; they are laid out as printf's "%G" lays out 17 digits: without
// an exponent from 1E-04 up to below 1E+17, otherwise with one ("1E-05", "1.7976931348623157E+308").
void appendNumberText(QByteArray& out, double value) {
    if (!std::isfinite(value)) {
        out += QByteArray::number(value);
        return;
    }
    char buffer[40];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    const char* p = buffer;
    const char* const end = written.ptr;
    if (p < end && *p == '-') {
        out += '-';
        ++p;
    }
    // The digits without their point, and the exponent.
    char digits[24];
    int count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    // The exponent: a sign and at least two digits (the text ends there, without a terminator).
    int exponent = 0;
    if (p < end) {
        const bool below = p + 1 < end && p[1] == '-';
        for (const char* d = p + 2; d < end; ++d)
            exponent = exponent * 10 + (*d - '0');
        if (below)
            exponent = -exponent;
    }
    if (p == end || exponent < -4 || exponent >= 17) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits + 1, count - 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            out += '0';
        out += QByteArray::number(magnitude);
    } else if (exponent < 0) {
        out += "0.";
        out.append(-exponent - 1, '0');
        out.append(digits, count);
    } else if (count <= exponent + 1) {
        out.append(digits, count);
        out.append(exponent + 1 - count, '0');
    } else {
        out.append(digits, exponent + 1);
        out += '.';
        out.append(digits + exponent + 1, count - exponent - 1);
    }
}

QByteArray numberText(double value) {
    QByteArray out;
    appendNumberText(out, value);
    return out;
}

// A file with a unique name beside `near`, reserved and left empty; the object removes it unless
// it has been renamed away. Only the name is reserved: the writers replace the file.
std::unique_ptr<QTemporaryFile> reservedFile(const QFileInfo& near, const QString& path) {
    auto reserve = std::make_unique<QTemporaryFile>(near.absolutePath() + QStringLiteral("/.") +
                                                    near.fileName() + QStringLiteral(".XXXXXX"));
    if (!reserve->open())
        failed(path, reserve->errorString());
    reserve->close();
    return reserve;
}

// The 0-based row and column of a cell reference such as "B46"; false for anything else.
bool cellPosition(const char* ref, qsizetype size, qint64& row, int& column) {
    qsizetype i = 0;
    qint64 c = 0;
    for (; i < size && ref[i] >= 'A' && ref[i] <= 'Z' && c < 20000; ++i)
        c = c * 26 + (ref[i] - 'A' + 1);
    qint64 r = 0;
    const qsizetype digits = i;
    for (; i < size && ref[i] >= '0' && ref[i] <= '9' && r < (qint64(1) << 40); ++i)
        r = r * 10 + (ref[i] - '0');
    if (digits == 0 || i == digits || i != size || c == 0 || r == 0)
        return false;
    row = r - 1;
    column = int(c - 1);
    return true;
}

// Rewrites the number cells of one worksheet part as the part streams by. The writer prints every
// number cell of ours as `<c r="B46"><v>text</v></c>`: the cell's reference names the value
// in the sheet, and its text is replaced by numberText() of that value. Cells with a style (the
// dates) or a type (texts) keep their texts.
class NumberCells {
public:
    explicit NumberCells(const Sheet& sheet) : mSheet(sheet) {}

    // Moves `pending` up to its last complete cell (all of it with `atEnd`) into `out`, rewritten.
    void rewrite(QByteArray& pending, bool atEnd, QByteArray& out) const {
        static constexpr char kCell[] = "<c r=\"";
        static constexpr char kPlainValue[] = "\"><v>";
        qsizetype end = pending.size();
        if (!atEnd) {
            end = pending.lastIndexOf("</c>");
            if (end < 0)
                return;
            end += 4;
        }
        const char* data = pending.constData();
        qsizetype copied = 0;
        for (qsizetype at = pending.indexOf(kCell); at >= 0 && at < end; at = pending.indexOf(kCell, at)) {
            const qsizetype ref = at + qsizetype(sizeof(kCell) - 1);
            const qsizetype refEnd = pending.indexOf('"', ref);
            if (refEnd < 0 || refEnd + qsizetype(sizeof(kPlainValue) - 1) > end)
                break;
            at = refEnd;
            if (std::memcmp(data + refEnd, kPlainValue, sizeof(kPlainValue) - 1) != 0)
                continue;
            const qsizetype text = refEnd + qsizetype(sizeof(kPlainValue) - 1);
            const qsizetype textEnd = pending.indexOf("</v>", text);
            if (textEnd < 0 || textEnd > end)
                break;
            qint64 row = 0;
            int column = 0;
            if (const QVariant* value =
                    cellPosition(data + ref, refEnd - ref, row, column) ? valueAt(row, column) : nullptr) {
                out.append(data + copied, text - copied);
                appendNumberText(out, value->toDouble());
                copied = textEnd;
            }
            at = textEnd;
        }
        out.append(data + copied, end - copied);
        pending.remove(0, end);
    }

private:
    // The number the sheet gave for the cell at `row` and `column` (0-based, the header row
    // included), or null.
    const QVariant* valueAt(qint64 row, int column) const {
        const qint64 index = mSheet.header.isEmpty() ? row : row - 1;
        if (index < 0 || index >= qint64(mSheet.rows.size()))
            return nullptr;
        const QVariantList& cells = mSheet.rows[std::size_t(index)];
        if (column >= cells.size() || !isNumber(cells[column]))
            return nullptr;
        return &cells[column];
    }

    const Sheet& mSheet;
};

// The sheet whose worksheet part `name` is ("xl/worksheets/sheet2.xml": 2), 0 for another part.
int worksheetNumber(const char* name, int sheetCount) {
    for (int k = 1; k <= sheetCount; ++k)
        if (std::strcmp(name,
                        QByteArray("xl/worksheets/sheet" + QByteArray::number(k) + ".xml").constData()) == 0)
            return k;
    return 0;
}

// Writes the worksheet part at `index` of `packed` to `into` with its number cells rewritten.
void rewriteSheetPart(zip_t* packed, zip_uint64_t index, const Sheet& sheet, QFile& into,
                      const QString& path) {
    zip_file_t* part = zip_fopen_index(packed, index, 0);
    if (!part)
        failed(path, QString::fromUtf8(zip_strerror(packed)));
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(part, zip_fclose);
    const NumberCells cells(sheet);
    constexpr qsizetype kChunk = qsizetype(1) << 18;
    QByteArray pending;
    QByteArray out;
    for (;;) {
        const qsizetype start = pending.size();
        pending.resize(start + kChunk);
        const zip_int64_t got = zip_fread(part, pending.data() + start, zip_uint64_t(kChunk));
        if (got < 0)
            failed(path, QString::fromUtf8(zip_file_strerror(part)));
        pending.resize(start + qsizetype(got));
        out.clear();
        cells.rewrite(pending, got == 0, out);
        if (into.write(out) != out.size())
            failed(path, into.errorString());
        if (got == 0)
            break;
    }
    if (!into.flush())
        failed(path, into.errorString());
}

// Copies the workbook at `packed` to `target` with the number cells of its worksheet parts
// rewritten (see NumberCells); the other parts are copied as they are.
void writeNumberTexts(const QString& packed, const QString& target, const std::vector<Sheet>& sheets,
                      const QString& path) {
    int code = 0;
    zip_t* source = zip_open(QFile::encodeName(packed).constData(), ZIP_RDONLY, &code);
    if (!source) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        failed(path, reason);
    }
    const std::unique_ptr<zip_t, void (*)(zip_t*)> sourceCloser(source, zip_discard);
    zip_t* copy = zip_open(QFile::encodeName(target).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!copy)
        failed(path, QStringLiteral("the workbook could not be copied"));
    std::unique_ptr<zip_t, void (*)(zip_t*)> copyCloser(copy, zip_discard);
    // The rewritten parts wait in files of their own until the copy is closed.
    std::vector<std::unique_ptr<QTemporaryFile>> parts;
    const zip_int64_t entries = zip_get_num_entries(source, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(source, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (!name || zip_stat_index(source, zip_uint64_t(i), 0, &stat) != 0)
            failed(path, QString::fromUtf8(zip_strerror(source)));
        const int sheet = worksheetNumber(name, int(sheets.size()));
        zip_source_t* content = nullptr;
        if (sheet > 0) {
            auto file = std::make_unique<QTemporaryFile>();
            if (!file->open())
                failed(path, file->errorString());
            rewriteSheetPart(source, zip_uint64_t(i), sheets[std::size_t(sheet - 1)], *file, path);
            content = zip_source_file(copy, QFile::encodeName(file->fileName()).constData(), 0, -1);
            parts.push_back(std::move(file));
        } else {
            content = zip_source_zip(copy, source, zip_uint64_t(i), 0, 0, -1);
        }
        if (!content)
            failed(path, QString::fromUtf8(zip_strerror(copy)));
        const zip_int64_t added = zip_file_add(copy, name, content, ZIP_FL_ENC_RAW);
        if (added < 0) {
            zip_source_free(content);
            failed(path, QString::fromUtf8(zip_strerror(copy)));
        }
        // The first packing is thrown away; a fast level keeps the second one short (a tenth of
        // the time of libzip's default, for a file some 7 % larger than the writer's own).
        if (zip_set_file_compression(copy, zip_uint64_t(added), ZIP_CM_DEFLATE, 3) != 0)
            failed(path, QString::fromUtf8(zip_strerror(copy)));
        if (stat.valid & ZIP_STAT_MTIME)
            zip_file_set_mtime(copy, zip_uint64_t(added), stat.mtime, 0);
    }
    if (zip_close(copy) != 0)
        failed(path, QString::fromUtf8(zip_strerror(copy)));
    copyCloser.release();
}

} // namespace

void writeWorkbook(const QString& path, const std::vector<Sheet>& sheets) {
    const QFileInfo target(path);
    const std::unique_ptr<QTemporaryFile> packed = reservedFile(target, path);
    const QString tempPath = packed->fileName();
    const QByteArray tempName = QFile::encodeName(tempPath);

    lxw_workbook* workbook = workbook_new(tempName.constData());
    if (!workbook)
        throw IoError(QStringLiteral("Workbook %1 could not be written").arg(path));
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "yyyy-mm-dd hh:mm:ss");
    for (const Sheet& sheet : sheets) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(workbook, name.constData());
        if (!ws) {
            workbook_close(workbook);
            throw IoError(
                QStringLiteral("Workbook %1 could not be written: bad sheet name %2").arg(path, sheet.name));
        }
        if (sheet.paperSize > 0)
            worksheet_set_paper(ws, uint8_t(sheet.paperSize));
        std::vector<int> widths(sheet.header.size(), 0);
        auto widen = [&](int col, int chars) {
            if (col >= int(widths.size()))
                widths.resize(col + 1, 0);
            widths[col] = std::max(widths[col], chars);
        };
        // A cell the format cannot hold (a text over 32767 characters, a row past the sheet's
        // last) fails the whole write: the writer would otherwise leave the cell out silently.
        auto written = [&](lxw_error error, lxw_row_t row, int col) {
            if (error == LXW_NO_ERROR)
                return;
            workbook_close(workbook);
            throw IoError(QStringLiteral("Workbook %1 could not be written: sheet %2, row %3, column %4: %5")
                              .arg(path, sheet.name)
                              .arg(qulonglong(row) + 1)
                              .arg(col + 1)
                              .arg(QString::fromUtf8(lxw_strerror(error))));
        };
        for (int c = 0; c < sheet.header.size(); ++c) {
            const QByteArray text = sheet.header[c].toUtf8();
            written(worksheet_write_string(ws, 0, lxw_col_t(c), text.constData(), nullptr), 0, c);
            widen(c, int(sheet.header[c].size()));
        }
        for (size_t r = 0; r < sheet.rows.size(); ++r) {
            const QVariantList& row = sheet.rows[r];
            for (int c = 0; c < row.size(); ++c) {
                const QVariant& v = row[c];
                const lxw_row_t rr = lxw_row_t(sheet.header.isEmpty() ? r : r + 1);
                if (v.isNull())
                    continue;
                if (isNumber(v)) {
                    const double d = v.toDouble();
                    if (!std::isfinite(d))
                        continue;
                    // The writer's own text of the number is replaced once the workbook is
                    // closed (writeNumberTexts).
                    written(worksheet_write_number(ws, rr, lxw_col_t(c), d, nullptr), rr, c);
                    widen(c, int(numberText(d).size()));
                } else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
                    const QDateTime t = v.toDateTime();
                    lxw_datetime dt{t.date().year(),   t.date().month(),
                                    t.date().day(),    t.time().hour(),
                                    t.time().minute(), t.time().second() + t.time().msec() / 1000.0};
                    written(worksheet_write_datetime(ws, rr, lxw_col_t(c), &dt, dateFormat), rr, c);
                    widen(c, 19);
                } else {
                    const QString s = cellText(v);
                    const QByteArray text = s.toUtf8();
                    written(worksheet_write_string(ws, rr, lxw_col_t(c), text.constData(), nullptr), rr, c);
                    widen(c, int(s.size()));
                }
            }
        }
        for (int c = 0; c < int(widths.size()); ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(255.0, widths[c] + 2.0), nullptr);
    }
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(tempPath);
        check(closed, path);
    }
    const std::unique_ptr<QTemporaryFile> rewritten = reservedFile(target, path);
    const QString finalPath = rewritten->fileName();
    writeNumberTexts(tempPath, finalPath, sheets, path);
    if (std::rename(QFile::encodeName(finalPath).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        throw IoError(
            QStringLiteral("Workbook %1 could not be written: the file could not be replaced").arg(path));
    }
    // Keep the usual permissions of a user's document rather than the temporary file's 0600.
    QFile::setPermissions(target.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

} // namespace plat::xlsx
