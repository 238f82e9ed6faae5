// What the editor's worksheet imports share when they write.
#include "scenarios/imports/excel_import_common.h"

#include <QDateTime>

#include "app/kelb_utils.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"

namespace kelb::excel_import {

// Gives the worksheet imports one wording for their result, one rhythm for progress and
// cancelling, and one form of insert log line.
QString countsMessage(const ImportCounts& counts) {
    return QStringLiteral("Data Rows Read: %1\r\nData Rows Imported: %2")
        .arg(counts.read)
        .arg(counts.imported);
}

void reportRow(plat::Feedback* feedback, int row, int first, int count) {
    // Cancelling is noticed on these rows only, so up to nine more rows may pass first.
    if (!feedback || row % 10 != 0)
        return;
    if (feedback->isCanceled())
        throw plat::Abort();
    // With first 10 and count 40, row 30 gives 50 percent; a count of 0 reports 100 instead of
    // dividing by zero.
    feedback->setProgress(count > 0 ? 100.0 * (row - first) / count : 100.0);
    feedback->setProgressText(QStringLiteral("Current Row: %1").arg(row));
}

QString insertDebugText(const QString& sql, const QVariantList& values) {
    QStringList texts;
    for (const QVariant& v : values)
        texts << (v.isNull() ? QStringLiteral("Null") : ExportValueText(v));
    return sql + QStringLiteral(" ; values: ") + texts.join(QStringLiteral(", "));
}

} // namespace kelb::excel_import
