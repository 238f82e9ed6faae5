// The regional parameter presets without widgets.
#include "calibration/regional_params_core.h"

#include "app/db_names.h"
#include "calc/result_exports_core.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

#include <cmath>

namespace kelb {

namespace {

namespace RG = schema::REGIONS;
namespace ST = schema::STATE_PARAMS;

// Builds the statements of the preset and region lists and carries out the writes that go beyond
// posting a row. Both preset queries grow from one join, so a preset read back after a post has
// the same columns as the list. setPresetUpdateSql fills the update object that deletePreset later
// works through, while a new row goes through insertPreset in a transaction of its own. The angle
// and export-name functions touch no database.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The text ends inside its where clause, so callers can append either an "order by" or a further
// "and" condition.
QString joined() {
    return QStringLiteral("select * from %1, %2 where %3 = %4")
        .arg(s(ST::kTable), s(RG::kTable), s(ST::ST_RG_ID), s(RG::RG_ID));
}

} // namespace

QString RegionalParamsSql::QST() {
    return joined() +
           QStringLiteral(" order by %1, %2, %3").arg(s(ST::ST_RG_ID), s(ST::ST_ORDER), s(ST::ST_ID));
}

QString RegionalParamsSql::refreshQST() {
    return joined() + QStringLiteral(" and %1 = :%1").arg(s(ST::ST_ID));
}

QString RegionalParamsSql::QRG() {
    return QStringLiteral("select * from %1 order by %2").arg(s(RG::kTable), s(RG::RG_REGION));
}

QStringList presetEditableFields() {
    return {s(ST::ST_STATE), s(ST::ST_ORDER),       s(ST::ST_TANB),       s(ST::ST_HARDROCK),
            s(ST::ST_BS),    s(ST::ST_SLOPE_COEFF), s(ST::ST_TIME_FACTOR)};
}

void setPresetUpdateSql(plat::db::UpdateSql& update) {
    QStringList columns = presetEditableFields();
    // The angle is not typed by the user, but it has to be in the update; without it a changed
    // tangent would leave the old angle stored.
    columns << s(ST::ST_ANGLE);
    QStringList sets;
    for (const QString& column : columns)
        sets << QStringLiteral("%1 = :%1").arg(column);
    update.setModifySql(QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
                            .arg(s(ST::kTable), sets.join(QStringLiteral(", ")), s(ST::ST_ID)));
    update.setInsertSql(QString());
    update.setDeleteSql(QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(s(ST::kTable), s(ST::ST_ID)));
    update.setRefreshSql(RegionalParamsSql::refreshQST());
}

// A tangent of 1 gives 45 degrees and a tangent of 2 about 63.43; a negative tangent gives a
// negative angle.
double PresetAngle(double tanb) {
    return std::atan(tanb) * 57.295779513082320877;
}

std::optional<double> PresetAngleOf(const std::optional<double>& tanb) {
    if (!tanb)
        return std::nullopt;
    return PresetAngle(*tanb);
}

int insertPreset(plat::db::Database& database, int regionId, const QString& regionName) {
    plat::db::RunTransaction run(database,
                                 QStringLiteral("The preset could not be added to region ") + regionName);
    return run.guard([&] {
        plat::db::Transaction& t = run.transaction();
        // Locking the region before the insert keeps it from being deleted until the new preset is
        // committed.
        run.lockRow(s(RG::kTable), s(RG::RG_ID), regionId);
        plat::db::Statement ins(&t, QStringLiteral("insert into %1 (%2) values (:RG_ID) returning %3")
                                        .arg(s(ST::kTable), s(ST::ST_RG_ID), s(ST::ST_ID)));
        ins.param(QStringLiteral("RG_ID")).setInteger(regionId);
        ins.execute();
        const int key = int(ins.asInt64(0));
        ins.close();
        run.commit();
        return key;
    });
}

void deletePreset(plat::db::Query& QST) {
    plat::db::removeRecord(
        QST,
        QStringLiteral("Preset %1 could not be deleted").arg(QST.field(s(ST::ST_STATE)).asString().trimmed()),
        s(ST::kTable));
}

QString presetExportFileName(const QString& chosen) {
    if (chosen.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return chosen;
    // For example "presets.xls" and "presets" both become "presets.xlsx", while "presets.CSV" was
    // already returned unchanged above.
    return ForcedExtension(chosen, QStringLiteral(".xlsx"));
}

} // namespace kelb
