// What the editor's worksheet imports (points, measurements, vertices) share when they write: the
// progress they report and the debug lines of their inserts.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace plat {
class Feedback;
}

namespace kelb::excel_import {

/// One optional value column of a sheet: the check box that asks for it, its place in the sheet
/// (0-based) and the database column it fills.
struct ValueColumn {
    const char* caption;
    int column;
    const char* field;
};

/// The counts of an import that completed.
struct ImportCounts {
    int read = 0;
    int imported = 0;
};

/// "Data Rows Read: <read>\r\nData Rows Imported: <imported>".
QString countsMessage(const ImportCounts& counts);

/// Reports grid row \p row while an import writes: on every row whose index divides by 10,
/// "Current Row: <row>" and the share done of \p count rows from \p first; a cancelled run ends
/// there, before its transaction commits. \p feedback may be null.
/// \throws plat::Abort when \p feedback is cancelled.
void reportRow(plat::Feedback* feedback, int row, int first, int count);

/// The debug line of one insert: the statement and its values.
QString insertDebugText(const QString& sql, const QVariantList& values);

} // namespace kelb::excel_import
