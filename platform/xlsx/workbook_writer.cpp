// Writes tables into .xlsx workbooks (our stand-in for exporting through a spreadsheet program).
#include "platform/xlsx/workbook_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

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

} // namespace

void writeWorkbook(const QString& path, const std::vector<Sheet>& sheets) {
    const QFileInfo target(path);
    // The temporary name only reserves a unique file; the writer replaces it.
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!reserve.open())
        throw IoError(
            QStringLiteral("Workbook %1 could not be written: %2").arg(path, reserve.errorString()));
    const QString tempPath = reserve.fileName();
    reserve.close();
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
                    written(worksheet_write_number(ws, rr, lxw_col_t(c), d, nullptr), rr, c);
                    widen(c, int(QString::number(d, 'g', 15).size()));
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
    if (std::rename(tempName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(tempPath);
        throw IoError(
            QStringLiteral("Workbook %1 could not be written: the file could not be replaced").arg(path));
    }
    // Keep the usual permissions of a user's document rather than the temporary file's 0600.
    QFile::setPermissions(target.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

} // namespace plat::xlsx
