// The import of a polygonal parcel's vertices from a worksheet.
#include "scenarios/imports/import_poly_points_core.h"

#include "app/db_names.h"
#include "app/sheet_import.h"
#include "platform/feedback/feedback.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kelb::import_poly_points {

namespace sc = kelb::schema;

namespace {

// Turns grid rows into vertices and stores them as the new outline of one parcel. readVertexRows
// works on the grid alone and needs no database; importVertices takes its list and does the
// locking, deleting and inserting in a single transaction. The order of the list is the order of
// insertion, which is what keeps the outline in shape.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

std::vector<VertexRow> readVertexRows(const SheetGridRows& grid, int startRow, plat::Feedback* feedback) {
    std::vector<VertexRow> rows;
    ForEachGridRow(grid, startRow, feedback, [&](const QStringList& cells, int r) {
        // The braces evaluate from left to right, so in a row with several bad cells the leftmost
        // one is reported. The grid row is kept for the progress report during writing.
        rows.push_back(
            {r, GridCellNumber(cells, 0, r), GridCellNumber(cells, 1, r), GridCellNumber(cells, 2, r)});
    });
    return rows;
}

excel_import::ImportCounts importVertices(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                                          const scenario_editor::RecordRef& parcel,
                                          const std::vector<VertexRow>& rows, plat::Feedback* feedback) {
    const bool debug = feedback && feedback->wantsDebug();
    namespace V = sc::POLY_PANEL_POINTS;
    plat::db::RunTransaction command(
        db, QStringLiteral("The vertices could not be imported into parcel %1").arg(parcel.code));
    return command.guard([&] {
        plat::db::Transaction& t = command.transaction();
        // The lock comes before the delete, so a parcel deleted meanwhile stops the import before
        // any vertex is changed.
        scenario_editor::lockRecord(command, sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID, parcel.id);
        plat::db::Statement del(
            &t, QStringLiteral("delete from %1 where %2 = :PP_ID").arg(n(V::kTable), n(V::PPP_PP_ID)));
        del.param(QStringLiteral("PP_ID")).setInteger(parcel.id);
        // Runs for an empty list too: the parcel is then left without vertices and both counts are
        // 0.
        del.execute();

        const QString sql =
            QStringLiteral("insert into %1 (%2, %3, %4, %5, %6, %7) values (:SC_ID, :PP_ID, 1, "
                           ":X, :Y, :Z)")
                .arg(n(V::kTable), n(V::PPP_SC_ID), n(V::PPP_PP_ID), n(V::PPP_ACTIVE_OPT), n(V::PPP_X),
                     n(V::PPP_Y), n(V::PPP_Z));
        plat::db::BulkWriter QInsSP(t, sql);
        excel_import::ImportCounts counts;
        // Skipped title rows make the first grid row differ from 0, so it is passed along with the
        // row count. The check is needed because front() on an empty vector is undefined.
        const int first = rows.empty() ? 0 : rows.front().gridRow;
        for (const VertexRow& v : rows) {
            ++counts.read;
            excel_import::reportRow(feedback, v.gridRow, first, int(rows.size()));
            if (debug)
                feedback->pushDebug(
                    excel_import::insertDebugText(sql, {scenario.id, parcel.id, v.x, v.y, v.z}));
            // Indexes count the parameters, not the columns: the literal 1 for the active flag
            // takes none, so X is 2 although it is the fourth column.
            QInsSP.setInt64(0, scenario.id);
            QInsSP.setInt64(1, parcel.id);
            QInsSP.setDouble(2, v.x);
            QInsSP.setDouble(3, v.y);
            QInsSP.setDouble(4, v.z);
            QInsSP.addRow();
            ++counts.imported;
        }
        // Rows still waiting in the writer have to reach the database before the commit, or they
        // would not be part of it.
        QInsSP.flush();
        command.commit();
        return counts;
    });
}

} // namespace kelb::import_poly_points
