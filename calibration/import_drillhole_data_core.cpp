// The import of a drillhole's layers from a worksheet.
#include "calibration/import_drillhole_data_core.h"

#include "app/db_names.h"
#include "app/sheet_import.h"
#include "platform/feedback/feedback.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/file_text.h"

namespace kelb::import_drillhole_data {

namespace {

namespace DH = kelb::schema::DRILLHOLES;
namespace DD = kelb::schema::DRILLHOLE_DATA;

QString n(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

// Turns the grid rows from startRow on into layers and returns them only when all have passed. The
// first row that fails throws, so the caller never gets a partial list. A thickness of 0 passes,
// as only negative values are refused, and the start depth is checked for neither sign nor order.
std::vector<LayerRow> readLayerRows(const SheetGridRows& grid, int startRow, plat::Feedback* feedback) {
    std::vector<LayerRow> rows;
    ForEachGridRow(grid, startRow, feedback, [&](const QStringList& cells, int r) {
        LayerRow layer;
        // The row number travels with the layer, so the writing step can report progress by grid
        // row.
        layer.gridRow = r;
        layer.startDepth = GridCellNumber(cells, 0, r);
        layer.thickness = GridCellNumber(cells, 1, r);
        // The length check below counts this text as QString does, in UTF-16 units; a text of
        // exactly kDescriptionLength is still accepted.
        layer.description = GridCellText(cells, 2);
        // A negative thickness would make the hole's percent hardrock meaningless.
        if (layer.thickness < 0.0)
            throw SheetRowError(r,
                                QStringLiteral("'%1' is a negative thickness; a layer's thickness cannot be "
                                               "negative")
                                    .arg(plat::format::quotedExcerpt(GridCellText(cells, 1).trimmed())));
        // Checked here rather than left to the database, so the row is named and nothing is
        // written.
        if (layer.description.size() > kDescriptionLength)
            throw SheetRowError(r,
                                QStringLiteral("'%1' is longer than the %2 characters a layer's description "
                                               "holds")
                                    .arg(plat::format::quotedExcerpt(layer.description))
                                    .arg(kDescriptionLength));
        // The layer is moved into the list, so it must not be used after this line.
        rows.push_back(std::move(layer));
    });
    return rows;
}

// Replaces the hole's layers in one transaction: lock the hole, delete the old layers, insert the
// new ones, commit. The delete becomes final only with the commit, so a failure on the way leaves
// the old layers in place. The rows are expected to be checked already, and an empty list would
// only delete.
excel_import::ImportCounts importLayers(plat::db::Database& db, const DrillholeRef& hole,
                                        const std::vector<LayerRow>& rows, plat::Feedback* feedback) {
    // Asked once before the loop, so the debug text is not built for each row when nobody wants
    // it. The feedback may be null.
    const bool debug = feedback && feedback->wantsDebug();
    plat::db::RunTransaction command(
        db, QStringLiteral("The layers of drillhole %1 could not be imported").arg(hole.code));
    return command.guard([&] {
        plat::db::Transaction& t = command.transaction();
        // The hole's row stays locked until the commit: no one deletes it under the new layers.
        plat::db::Statement lock(&t, QStringLiteral("select %1 from %2 where %3 = :DH_ID with lock")
                                         .arg(n(DH::DH_PR_ID), n(DH::kTable), n(DH::DH_ID)));
        lock.param(QStringLiteral("DH_ID")).setInteger(hole.id);
        lock.open();
        if (lock.eof())
            command.requireRows(0, 1, n(DH::kTable));
        // The project comes from the locked row and not from the reference passed in, so the
        // layers carry the project stored with the hole. A null project stays null.
        const QVariant project = lock.isNull(0) ? QVariant() : QVariant(lock.asInt64(0));
        lock.close();

        // No row count is required here, since a hole without layers is a normal target for an
        // import.
        plat::db::Statement del(
            &t, QStringLiteral("delete from %1 where %2 = :DH_ID").arg(n(DD::kTable), n(DD::DD_DH_ID)));
        del.param(QStringLiteral("DH_ID")).setInteger(hole.id);
        del.execute();

        // The order of the columns is binding: the values are set by position below, 0 for the
        // hole up to 4 for the description. The hard-rock flag is not in the list, so the import
        // never sets it from the sheet.
        const QString sql =
            QStringLiteral("insert into %1 (%2, %3, %4, %5, %6) values (:DH_ID, :PR_ID, :START_DEPTH, "
                           ":THICKNESS, :DESCRIPTION)")
                .arg(n(DD::kTable), n(DD::DD_DH_ID), n(DD::DD_PR_ID), n(DD::DD_START_DEPTH),
                     n(DD::DD_THICKNESS), n(DD::DD_DESCRIPTION));
        plat::db::BulkWriter QInsDD(t, sql);
        excel_import::ImportCounts counts;
        // Calling front() on an empty list is undefined, hence the 0, which is not used because
        // the loop then has no rows.
        const int first = rows.empty() ? 0 : rows.front().gridRow;
        for (const LayerRow& layer : rows) {
            ++counts.read;
            excel_import::reportRow(feedback, layer.gridRow, first, int(rows.size()));
            // Lists the values in the same order as the positions set below; keep both in step so
            // the debug text shows what is written.
            if (debug)
                feedback->pushDebug(excel_import::insertDebugText(
                    sql, {hole.id, project, layer.startDepth, layer.thickness, layer.description}));
            QInsDD.setInt64(0, hole.id);
            QInsDD.setValue(1, project);
            QInsDD.setDouble(2, layer.startDepth);
            QInsDD.setDouble(3, layer.thickness);
            QInsDD.setValue(4, layer.description);
            QInsDD.addRow();
            ++counts.imported;
        }
        // Sends the rows still waiting in the batch. It has to come before the commit, or they
        // would be missing from the stored layers.
        QInsDD.flush();
        command.commit();
        return counts;
    });
}

} // namespace kelb::import_drillhole_data
