// The result exports of the calculation form without widgets.
#include "calc/result_exports_core.h"

#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/xlsx/workbook_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace kelb {

namespace {

// Turns result tables and dynamic curve rows into files and works out the file names. CSV text is
// built completely in memory and then saved in one step, while workbooks go to the platform's
// writer. Table cells pass through the quoting here; the curve files hold only formatted numbers
// and skip it. The custom export derives its three names first, so they can be compared before any
// rows are loaded or written.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Open, write and commit are tried in that order, and a short write counts as a failure. Without a
// successful commit QSaveFile discards its temporary file, so an existing target keeps its old
// content.
void saveBytes(const QString& fileName, const QByteArray& bytes, const QString& prefix = {}) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw plat::IoError(prefix + file.errorString());
}

// Replaces every occurrence of `what` (any case) in the file-name part of `path`.
QString replaceInName(const QString& path, const QString& what, const QString& with) {
    const QFileInfo info(path);
    QString name = info.fileName();
    // The search text is escaped and so matches literally, but a backslash with a digit in `with`
    // would be read as a capture reference. The callers pass plain words.
    name.replace(
        QRegularExpression(QRegularExpression::escape(what), QRegularExpression::CaseInsensitiveOption),
        with);
    // Only the part after the last "/" changes: "/subs/a_subs.csv" becomes "/subs/a_disX.csv".
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

} // namespace

QByteArray TableCsvText(const ExportTable& table) {
    QByteArray out;
    QStringList fields;
    for (const QString& caption : table.header)
        fields << csvField(caption);
    // The caption line is written even when the table has no rows.
    out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (const QVariantList& row : table.rows) {
        fields.clear();
        for (const QVariant& v : row)
            fields << csvField(ExportValueText(v));
        out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

void WriteExportTable(const QString& fileName, const ExportTable& table, bool csv) {
    if (csv) {
        saveBytes(fileName, TableCsvText(table));
        return;
    }
    // The workbook receives the cell values as variants, whereas the CSV branch turns them into
    // text.
    plat::xlsx::Sheet sheet;
    sheet.header = table.header;
    sheet.rows = table.rows;
    plat::xlsx::writeWorkbook(fileName, {sheet});
}

QString ForcedExtension(const QString& fileName, const QString& extension) {
    return ReplaceFinalExtension(fileName, extension);
}

QString SeriesFileName(const QString& path, int k, int count) {
    // Counts of 9, 10 and 250 give 1, 2 and 3 digits. The test for a positive count keeps 0 away
    // from the logarithm.
    const int digits = count > 0 ? int(std::trunc(std::log10(double(count)))) + 1 : 1;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = info.completeBaseName();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : path.left(slash + 1);
    // Only the last suffix moves behind the number: file 2 of 12 for "a.b.csv" is "a.b-02.csv". A
    // name ending in a dot keeps it, so "out." gives "out-1." for a single file.
    return folder + base + QLatin1Char('-') + QStringLiteral("%1").arg(k, digits, 10, QLatin1Char('0')) +
           (suffix.isEmpty() && !info.fileName().endsWith(QLatin1Char('.')) ? QString()
                                                                            : QLatin1Char('.') + suffix);
}

std::vector<CurveRow> LoadCurveRows(plat::db::Transaction& transaction, int pointId) {
    plat::db::Query q(&transaction);
    namespace R = kelb::schema::SCAT_POINTS_DYN_RESULTS;
    const auto n = [](const char* name) { return QString::fromLatin1(name); };
    // The column order fixes the field indexes read below and must match the member order of
    // CurveRow.
    q.setSql(QStringLiteral("select %1, %2, %3, %4, %5, %6, %7 from %8 where %9 = :SP_ID order by %1")
                 .arg(n(R::SPDR_DIST_TO_FACE), n(R::SPDR_SU), n(R::SPDR_SU_FINAL), n(R::SPDR_VX),
                      n(R::SPDR_VX_FINAL), n(R::SPDR_VY), n(R::SPDR_VY_FINAL), n(R::kTable),
                      n(R::SPDR_SP_ID)));
    q.param(QStringLiteral("SP_ID")).setInteger(pointId);
    q.open();
    auto opt = [&](int i) -> std::optional<double> {
        plat::db::Field f = q.field(i);
        return f.isNull() ? std::nullopt : std::optional<double>(f.asDouble());
    };
    std::vector<CurveRow> rows;
    // CurveRow has no empty state for the distance, so a null becomes 0 here, while the other six
    // values stay empty until the text is made.
    for (; !q.eof(); q.next())
        rows.push_back({q.field(0).isNull() ? 0.0 : q.field(0).asDouble(), opt(1), opt(2), opt(3), opt(4),
                        opt(5), opt(6)});
    q.close();
    return rows;
}

QByteArray CurveCsvText(CurveQuantity quantity, const std::vector<CurveRow>& rows) {
    const char* name = quantity == CurveQuantity::Su ? "Su" : quantity == CurveQuantity::Vx ? "Vx" : "Vy";
    QByteArray out = QByteArray("Curve1-X,Dyn_") + name + "-Y,Curve2-X,Fin_" + name + "-Y\r\n";
    // Pads to at least 15 characters: 1.5 becomes "1.50000" with 8 spaces before it.
    auto f = [](double v) { return plat::format::format(u"%15.5f", {v}).toLatin1(); };
    for (const CurveRow& r : rows) {
        const std::optional<double>& dyn = quantity == CurveQuantity::Su   ? r.su
                                           : quantity == CurveQuantity::Vx ? r.vx
                                                                           : r.vy;
        const std::optional<double>& fin = quantity == CurveQuantity::Su   ? r.suFinal
                                           : quantity == CurveQuantity::Vx ? r.vxFinal
                                                                           : r.vyFinal;
        // The distance appears twice because each of the two curves has its own X column.
        out += f(r.distance) + ',' + f(dyn.value_or(0.0)) + ',' + f(r.distance) + ',' + f(fin.value_or(0.0)) +
               "\r\n";
    }
    return out;
}

void WriteDynamicCurveCSV(const QString& fileName, CurveQuantity quantity,
                          const std::vector<CurveRow>& rows) {
    saveBytes(fileName, CurveCsvText(quantity, rows), QStringLiteral("Error creating the output file: "));
}

QString CustomExportProposedName(const QString& comment) {
    QString name = comment.trimmed();
    // "Run XXXX" becomes "Run subs", the part that CustomExportFileNames later replaces.
    name.replace(QRegularExpression(QStringLiteral("xxxx"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("subs"));
    return name;
}

QStringList CustomExportFileNames(const QString& chosen) {
    const QString second = replaceInName(chosen, QStringLiteral("subs"), QStringLiteral("disX"));
    // The third name is built from the second, so a "disX" already in the chosen name changes too:
    // "disX_subs" gives "disX_disX" and then "disY_disY".
    const QString third = replaceInName(second, QStringLiteral("disX"), QStringLiteral("disY"));
    return {chosen, second, third};
}

bool NamesCoincide(const QStringList& names) {
    // Compares each pair as absolute, cleaned paths, so "a/../x.csv" and "x.csv" count as the same
    // file. The files need not exist.
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            if (QDir::cleanPath(QFileInfo(names[i]).absoluteFilePath()) ==
                QDir::cleanPath(QFileInfo(names[j]).absoluteFilePath()))
                return true;
    return false;
}

} // namespace kelb
