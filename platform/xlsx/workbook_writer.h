// Writes tables into .xlsx workbooks (our stand-in for exporting through a spreadsheet program).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace plat::xlsx {

/// True when workbooks can be written (the writer is built in).
bool available();

/// One sheet of a workbook: a header row and rows of values. Numbers (int, qlonglong, double,
/// bool as 0/1) become number cells holding the shortest text that reads back as the same double
/// (-0.0085 as "-0.0085", 0.1 + 0.2 as "0.30000000000000004"), date-times date cells
/// ("yyyy-mm-dd hh:mm:ss"), texts text cells; a null QVariant leaves its cell empty. Non-finite
/// numbers leave the cell empty. Without a header the rows start on the sheet's first row.
struct Sheet {
    QString name = QStringLiteral("Sheet1");
    QStringList header;
    std::vector<QVariantList> rows;
    /// The paper size the sheet prints on, by the spreadsheet format's numbers (1 Letter, 9 A4);
    /// 0 leaves the printer's default.
    int paperSize = 0;
};

/// Writes `sheets` as a new workbook at `path`, with column widths fitted to the longest text of
/// each column. The workbook is written to a temporary file in the target folder and renamed
/// over `path` only once complete, so an existing file survives a failure.
/// \throws plat::IoError with the writer's message, also for a cell the format cannot hold (a
/// text over 32767 characters, more than 1048576 rows), which is never silently left out.
void writeWorkbook(const QString& path, const std::vector<Sheet>& sheets);

} // namespace plat::xlsx
