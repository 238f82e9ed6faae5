// The import of scattered prediction points from a worksheet.
#include "scenarios/imports/import_surface_pts_core.h"

#include "app/db_names.h"
#include "app/sheet_import.h"
#include "platform/feedback/feedback.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kelb::import_surface_pts {

namespace sc = kelb::schema;

namespace {

// Reads prediction points from grid rows and inserts them into a scenario, with optional measured
// values. kValueColumns ties the steps together: its order fixes the columns of the insert
// statement, the slots of each point's measured values and the parameters they are bound to.
// readPointRows produces the list without the database. importPoints wraps the numbering and
// inserting in a callback and hands it to importScatteredPoints, which supplies the transaction.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

// Columns and values grow in step, so each column faces its own value. The active flag is the
// literal 1 and takes no parameter, which makes X parameter 3, the order 6 and the first measured
// value 7. importPoints binds by these positions, so a change here needs the same change there.
QString insertSql() {
    namespace P = sc::SCAT_POINTS;
    QStringList columns{n(P::SP_SC_ID), n(P::SP_CODE), n(P::SP_DESCR), n(P::SP_ACTIVE_OPT),
                        n(P::SP_X),     n(P::SP_Y),    n(P::SP_Z),     n(P::SP_ORDER)};
    QStringList values{QStringLiteral(":SC_ID"), QStringLiteral(":CODE"), QStringLiteral(":DESCR"),
                       QStringLiteral("1"),      QStringLiteral(":X"),    QStringLiteral(":Y"),
                       QStringLiteral(":Z"),     QStringLiteral(":ORD")};
    for (const ValueColumn& v : kValueColumns) {
        columns << n(v.field);
        values << QLatin1Char(':') + n(v.field);
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(n(P::kTable), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

} // namespace

int requiredColumns(const Options& options) {
    // Point ID, X, Y and Z are needed whatever the options say.
    int required = 4;
    for (bool on : options.values)
        required += on ? 1 : 0;
    return required;
}

std::vector<PointRow> readPointRows(const SheetGridRows& grid, int startRow, const Options& options,
                                    plat::Feedback* feedback) {
    std::vector<PointRow> rows;
    // The comparison keeps a start row past the end from giving a negative difference, which would
    // become a huge size. With 10 rows and start row 2, room for 8 is reserved.
    rows.reserve(grid.rowCount() > startRow ? std::size_t(grid.rowCount() - startRow) : 0);
    ForEachGridRow(grid, startRow, feedback, [&](const QStringList& cells, int r) {
        PointRow p;
        p.gridRow = r;
        const QString id = GridCellText(cells, 0);
        // An ID of 30 characters is cut to 20 for the code but kept whole in the description.
        p.code = id.left(20);
        p.descr = id.left(100);
        p.x = GridCellNumber(cells, 1, r);
        p.y = GridCellNumber(cells, 2, r);
        p.z = GridCellNumber(cells, 3, r);
        // A column that was not asked for is not parsed at all, so text or a blank there cannot
        // fail the row; its value is 0.
        for (std::size_t k = 0; k < kValueColumns.size(); ++k)
            p.measured[k] = options.values[k] ? GridCellNumber(cells, kValueColumns[k].column, r) : 0.0;
        rows.push_back(std::move(p));
    });
    return rows;
}

excel_import::ImportCounts importPoints(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                                        const std::vector<PointRow>& rows, const Options& options,
                                        plat::Feedback* feedback) {
    const bool debug = feedback && feedback->wantsDebug();
    namespace P = sc::SCAT_POINTS;
    excel_import::ImportCounts counts;
    const auto store = [&](plat::db::RunTransaction& command) {
        plat::db::Transaction& t = command.transaction();
        // When points are replaced, numbering starts at 1.
        qint64 base = 1;
        if (options.append) {
            plat::db::Statement last(&t, QStringLiteral("select max(%1) from %2 where %3 = :SC_ID")
                                             .arg(n(P::SP_ORDER), n(P::kTable), n(P::SP_SC_ID)));
            last.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
            last.open();
            // max() over no rows still returns one row, holding null, so a scenario without points
            // also starts at 1. A greatest order of 40 gives 41.
            base = last.eof() || last.isNull(0) ? 1 : last.asInt64(0) + 1;
            last.close();
        }
        const QString sql = insertSql();
        plat::db::BulkWriter QInsSP(t, sql);
        const int first = rows.empty() ? 0 : rows.front().gridRow;
        for (const PointRow& p : rows) {
            ++counts.read;
            excel_import::reportRow(feedback, p.gridRow, first, int(rows.size()));
            // Uses the count before this row is added: with base 41 the first point gets 41 and
            // the second 42.
            const qint64 order = base + counts.imported;
            // Parameters in the statement's order: scenario, code, description, X, Y, Z, order,
            // then the measured values.
            QInsSP.setInt64(0, scenario.id);
            QInsSP.setValue(1, p.code);
            QInsSP.setValue(2, p.descr);
            QInsSP.setDouble(3, p.x);
            QInsSP.setDouble(4, p.y);
            QInsSP.setDouble(5, p.z);
            QInsSP.setInt64(6, order);
            // The nine values take parameters 7 to 15, after the seven fixed ones.
            for (std::size_t k = 0; k < p.measured.size(); ++k)
                QInsSP.setDouble(7 + int(k), p.measured[k]);
            if (debug) {
                QVariantList values{scenario.id, p.code, p.descr, p.x, p.y, p.z, order};
                for (double m : p.measured)
                    values << m;
                feedback->pushDebug(excel_import::insertDebugText(sql, values));
            }
            QInsSP.addRow();
            ++counts.imported;
        }
        // Sends the rows still waiting in the writer. The callback does not commit; that is left
        // to importScatteredPoints.
        QInsSP.flush();
    };
    // The callback fills counts by reference, so they are complete only once this call has
    // returned.
    scenario_editor::importScatteredPoints(db, scenario, !options.append, store);
    return counts;
}

QString closingMessage(const excel_import::ImportCounts& counts, const Options& options) {
    return excel_import::countsMessage(counts) +
           QStringLiteral("\r\nData Columns Imported: %1").arg(requiredColumns(options));
}

} // namespace kelb::import_surface_pts
