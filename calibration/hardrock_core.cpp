// The percent-hardrock tool without widgets: layer statements, the percent stored and reported, new
// layers.
#include "calibration/hardrock_core.h"

#include "app/db_names.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/stored_proc.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/format/delphi_format.h"

namespace kelb {

namespace {

namespace DH = schema::DRILLHOLES;
namespace DD = schema::DRILLHOLE_DATA;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

/// Reads the code of drillhole \p id with its row locked, so no one changes or deletes the hole
/// before \p run commits; a hole that is gone ends the run as a lost race.
QString lockDrillhole(plat::db::RunTransaction& run, int id) {
    // The row is locked as it is fetched, and the lock belongs to the run's transaction. It
    // therefore outlives this statement and ends only with the commit or rollback of the caller's
    // run.
    plat::db::Statement read(&run.transaction(),
                             QStringLiteral("select %1 from %2 where %3 = :DH_ID with lock")
                                 .arg(s(DH::DH_CODE), s(DH::kTable), s(DH::DH_ID)));
    read.param(QStringLiteral("DH_ID")).setInteger(id);
    read.open();
    // No row means the hole is gone. Reporting 0 rows where 1 is needed ends the run the same way
    // as an update that misses its row, so callers need no check of their own.
    if (read.eof())
        run.requireRows(0, 1, s(DH::kTable));
    const QString code = read.asString(0).trimmed();
    read.close();
    return code;
}

} // namespace

// Builds the statement in up to three parts, and the order by has to come last because the filter
// extends the where clause. The parameter :PATTERN exists only in the filtered form, so a caller
// may bind it only after asking for that form.
QString DrillholeLayersSql::QDD(bool filtered) {
    QString sql =
        QStringLiteral("select * from %1 where %2 = :%3").arg(s(DD::kTable), s(DD::DD_DH_ID), s(DH::DH_ID));
    if (filtered)
        sql += QStringLiteral(" and upper(%1) like :PATTERN").arg(s(DD::DD_DESCRIPTION));
    // The key keeps layers of the same start depth in the order they were added.
    return sql + QStringLiteral(" order by %1, %2").arg(s(DD::DD_START_DEPTH), s(DD::DD_ID));
}

// Typing "clay" gives "%CLAY%", which fits the upper(...) on the column side of the filtered QDD
// statement; both sides have to stay in upper case for the match to ignore case. An empty text
// gives "%%", which matches every description but not a null one.
QString layerFilterPattern(const QString& text) {
    return QLatin1Char('%') + text.toUpper() + QLatin1Char('%');
}

void setLayerUpdateSql(plat::db::UpdateSql& update) {
    // Each numbered place is filled in as a column and again as a parameter name, so the
    // parameters are called after their columns. The OLD_ prefix asks for the key as it was before
    // the edit.
    update.setModifySql(QStringLiteral("update %1 set %2 = :%2, %3 = :%3 where %4 = :OLD_%4")
                            .arg(s(DD::kTable), s(DD::DD_DESCRIPTION), s(DD::DD_HR_OPT), s(DD::DD_ID)));
    update.setInsertSql(QString());
    update.setDeleteSql(QString());
    update.setRefreshSql(QStringLiteral("select * from %1 where %2 = :%2").arg(s(DD::kTable), s(DD::DD_ID)));
}

// Works in a fixed order inside one guarded run: lock the hole, let the database calculate, store
// the percent, check the row count, commit. The result is handed back only after the commit, so a
// caller that receives one can rely on the percent being stored.
PercentHardrockRun RunPercentHardrock(plat::db::Database& database, int drillholeId) {
    plat::db::RunTransaction run(database, QStringLiteral("The drillhole could not be calculated"));
    return run.guard([&] {
        PercentHardrockRun result;
        plat::db::Transaction& t = run.transaction();
        // The lock comes before the calculation, so the hole cannot be deleted between the reading
        // of its layers and the storing of the percent. The code is read here too, since the
        // caller passes only the key.
        result.code = lockDrillhole(run, drillholeId);
        // Until the code is known a failure carries the general subject given to the run above;
        // from here on it names the hole.
        run.setSubject(QStringLiteral("Drillhole ") + result.code +
                       QStringLiteral(" could not be calculated"));

        plat::db::Statement calc(&t,
                                 QStringLiteral("select hardrock, hard_length, hole_length from %1 (:DH_ID)")
                                     .arg(s(schema::procedures::calc_percent_hardrock)));
        calc.param(QStringLiteral("DH_ID")).setInteger(drillholeId);
        calc.open();
        // A reference into the result, so the values filled in below are the ones returned.
        PercentHardrock& r = result.result;
        // Without a row the defaults stay: not defined and all lengths 0, which stores NULL below
        // just as a null percentage does.
        if (!calc.eof()) {
            r.defined = !calc.isNull(0);
            // Stored as the general 15-digit text of the value would give it.
            r.percent = r.defined ? plat::format::roundToSignificant(calc.asDouble(0), 15) : 0.0;
            // The lengths are taken over even when the percentage is null, so the report can still
            // show them. With 30 hard out of 120 in all, the percentage is 25.
            r.hardLength = calc.isNull(1) ? 0.0 : calc.asDouble(1);
            r.holeLength = calc.isNull(2) ? 0.0 : calc.asDouble(2);
        }
        calc.close();

        plat::db::Statement write(&t, QStringLiteral("update %1 set %2 = :HR where %3 = :DH_ID")
                                          .arg(s(DH::kTable), s(DH::DH_HR), s(DH::DH_ID)));
        // A hole that gives no percentage keeps none: an earlier value would no longer belong to its
        // layers.
        if (r.defined)
            write.param(QStringLiteral("HR")).setDouble(r.percent);
        else
            write.param(QStringLiteral("HR")).setNull();
        write.param(QStringLiteral("DH_ID")).setInteger(drillholeId);
        write.execute();
        // This check has to stay before the commit: when the update did not hit exactly one row,
        // the run ends here with nothing stored.
        run.requireRows(write, 1, s(DH::kTable));
        run.commit();
        return result;
    });
}

// A number is padded to seven places with two decimals, so 25 appears as "25.00" with two blanks
// before it. An undefined percentage is put into words, because its value of 0 would read like a
// hole without hard layers.
QStringList PercentHardrockReport(const PercentHardrock& r) {
    using plat::format::format;
    return {
        QStringLiteral("HARDROCK CALCULATIONS"),
        QStringLiteral("Total Length of Hole: ") + format(u"%7.2f", {r.holeLength}),
        QStringLiteral("Total Length of Hard Formations: ") + format(u"%7.2f", {r.hardLength}),
        QStringLiteral("Percent Hardrock: ") +
            (r.defined ? format(u"%7.2f", {r.percent})
                       : QStringLiteral("not defined for a hole without layers or of zero thickness")),
    };
}

QString PercentHardrockUndefinedMessage(const QString& code) {
    return QStringLiteral("Drillhole ") + code +
           QStringLiteral(" has no layers or its layers have no thickness: its percent hardrock cannot be "
                          "calculated.");
}

// Only parses: "-2" comes back as -2.0, so the refusal of negative values is up to the caller. "0"
// gives a value of 0.0, which is not the same as no value; test whether the optional is filled,
// not the number.
std::optional<double> LayerThickness(const QString& text) {
    double value = 0.0;
    if (!plat::format::tryStrToFloat(text, &value))
        return std::nullopt;
    return value;
}

// Passes the thickness on as given, so its sign has to be checked beforehand. The start depth is
// no parameter, as the stored procedure finds the place below the deepest layer itself.
void AddDrillholeLayer(plat::db::Database& database, const DrillholeRef& hole, double thickness,
                       const QString& description) {
    plat::db::RunTransaction run(database,
                                 QStringLiteral("The layer could not be added to drillhole ") + hole.code);
    run.guard([&] {
        // Called for its lock and its check that the hole still exists; the code it returns is not
        // needed, since the messages use the one in the reference.
        lockDrillhole(run, hole.id);
        plat::db::StoredProc IBSP_Ins_Hole_Rec(&run.transaction(),
                                               s(schema::procedures::ADD_DRILLHOLE_RECORD));
        IBSP_Ins_Hole_Rec.param(QStringLiteral("DH_ID")).setInteger(hole.id);
        IBSP_Ins_Hole_Rec.param(QStringLiteral("NEW_THICKNESS")).setDouble(thickness);
        IBSP_Ins_Hole_Rec.param(QStringLiteral("NEW_DESCRIPTION")).setString(description);
        IBSP_Ins_Hole_Rec.execProc();
        run.commit();
    });
}

} // namespace kelb
