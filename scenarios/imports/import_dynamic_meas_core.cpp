// The import of a scattered point's dynamic measurements from a worksheet.
#include "scenarios/imports/import_dynamic_meas_core.h"

#include <QDateTime>

#include "app/db_names.h"
#include "app/sheet_import.h"
#include "platform/feedback/feedback.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kelb::import_dynamic_meas {

namespace sc = kelb::schema;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// Columns and placeholders grow in step, so position k in one list belongs to position k in the
// other. The active flag is the literal 1 and takes no parameter, which leaves positions 0 to 3
// for point, scenario, date and distance and 4 to 8 for the value columns. importMeasurements
// binds by these positions, so a column added or moved here must be matched there.
QString insertSql() {
    namespace D = sc::SCAT_POINTS_DYNAMIC;
    QStringList columns{n(D::SPD_SP_ID), n(D::SPD_SC_ID), n(D::SPD_DATE), n(D::SPD_ACTIVE_OPT),
                        n(D::SPD_DIST_TO_FACE)};
    QStringList values{QStringLiteral(":SP_ID"), QStringLiteral(":SC_ID"), QStringLiteral(":SPD_DATE"),
                       QStringLiteral("1"), QStringLiteral(":DIST")};
    for (const ValueColumn& v : kValueColumns) {
        columns << n(v.field);
        values << QLatin1Char(':') + n(v.field);
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(n(D::kTable), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

} // namespace

std::optional<QString> refusal(const Values& values) {
    for (bool on : values)
        if (on)
            return std::nullopt;
    return QString::fromLatin1(kMsgNoValue);
}

// Asking for two of the five values gives 2 + 2 = 4.
int requiredColumns(const Values& values) {
    int required = 2;
    for (bool on : values)
        required += on ? 1 : 0;
    return required;
}

std::vector<MeasurementRow> readMeasurementRows(const SheetGridRows& grid, int startRow, const Values& values,
                                                plat::Feedback* feedback) {
    std::vector<MeasurementRow> rows;
    ForEachGridRow(grid, startRow, feedback, [&](const QStringList& cells, int r) {
        MeasurementRow m;
        m.gridRow = r;
        m.date = GridCellDate(cells, 0, r);
        m.distance = GridCellNumber(cells, 1, r);
        // A cell of a column not asked for is never parsed, so text standing there cannot fail the
        // row.
        for (std::size_t k = 0; k < kValueColumns.size(); ++k)
            m.values[k] = values[k] ? GridCellNumber(cells, kValueColumns[k].column, r) : 0.0;
        rows.push_back(m);
    });
    return rows;
}

excel_import::ImportCounts importMeasurements(plat::db::Database& db,
                                              const scenario_editor::RecordRef& scenario,
                                              const scenario_editor::RecordRef& point,
                                              const std::vector<MeasurementRow>& rows,
                                              plat::Feedback* feedback) {
    // Asked once, so the text of each row's insert is only built when someone will read it.
    const bool debug = feedback && feedback->wantsDebug();
    namespace D = sc::SCAT_POINTS_DYNAMIC;
    plat::db::RunTransaction command(
        db, QStringLiteral("The measurements could not be imported into point %1").arg(point.code));
    // The commit is the last step inside the guard, so an exception from any row leaves before the
    // delete becomes permanent.
    return command.guard([&] {
        plat::db::Transaction& t = command.transaction();
        scenario_editor::lockRecord(command, sc::SCAT_POINTS::kTable, sc::SCAT_POINTS::SP_ID, point.id);
        const QString deleteSql =
            QStringLiteral("delete from %1 where %2 = :SP_ID").arg(n(D::kTable), n(D::SPD_SP_ID));
        if (debug)
            feedback->pushDebug(excel_import::insertDebugText(deleteSql, {point.id}));
        // The delete does not depend on the new rows: with an empty list the point ends up without
        // measurements, and that is committed too.
        plat::db::Statement del(&t, deleteSql);
        del.param(QStringLiteral("SP_ID")).setInteger(point.id);
        del.execute();

        const QString sql = insertSql();
        plat::db::BulkWriter QInsSP(t, sql);
        excel_import::ImportCounts counts;
        // front() may not be called on an empty vector; the 0 is then unused, as the loop does not
        // run.
        const int first = rows.empty() ? 0 : rows.front().gridRow;
        for (const MeasurementRow& m : rows) {
            ++counts.read;
            excel_import::reportRow(feedback, m.gridRow, first, int(rows.size()));
            const QDateTime day(m.date, QTime(0, 0));
            // Parameters in the statement's order: point, scenario, date, distance, the values.
            QInsSP.setInt64(0, point.id);
            QInsSP.setInt64(1, scenario.id);
            QInsSP.setValue(2, day);
            QInsSP.setDouble(3, m.distance);
            // k = 0 goes to position 4 and k = 4 to position 8, in the kValueColumns order that
            // insertSql used for its columns.
            for (std::size_t k = 0; k < m.values.size(); ++k)
                QInsSP.setDouble(4 + int(k), m.values[k]);
            if (debug) {
                QVariantList values{point.id, scenario.id, day, m.distance};
                for (double v : m.values)
                    values << v;
                feedback->pushDebug(excel_import::insertDebugText(sql, values));
            }
            QInsSP.addRow();
            ++counts.imported;
        }
        // Rows still waiting in the writer have to go out before the commit to belong to this
        // transaction.
        QInsSP.flush();
        command.commit();
        return counts;
    });
}

} // namespace kelb::import_dynamic_meas
