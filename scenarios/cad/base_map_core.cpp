// The stored base map: bytes and description in one transaction, the preview cache's name, reading.
#include "scenarios/cad/base_map_core.h"

#include "app/db_names.h"
#include "platform/cad/cad_file.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"

#include <QFileInfo>

namespace kelb::base_map {

namespace sc = kelb::schema;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// Leaves the scenario one SCENARIO_MAPS row, so the writes below hit exactly it.
void fixMapsTable(plat::db::Transaction& t, int scenarioId) {
    // The procedure name is put in as text because SQL identifiers cannot be bound, while the id
    // is a parameter. It runs in the caller's transaction, so its changes are committed only
    // together with the writes that follow.
    plat::db::Statement fix(
        &t, QStringLiteral("execute procedure %1 (:SC_ID)").arg(n(sc::procedures::Fix_maps_table)));
    fix.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    fix.execute();
}

// Serves both storing and deleting: a null QVariant empties the data column and keeps the row.
// Exactly one row must be hit, so call it only after fixMapsTable in the same transaction.
void setMapData(plat::db::RunTransaction& command, int scenarioId, const QVariant& data) {
    namespace M = sc::SCENARIO_MAPS;
    plat::db::Statement s(&command.transaction(), QStringLiteral("update %1 set %2 = :DATA where %3 = :SC_ID")
                                                      .arg(n(M::kTable), n(M::SM_DATA), n(M::SM_SC_ID)));
    s.param(QStringLiteral("DATA")).setValue(data);
    s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    s.execute();
    command.requireRows(s, 1, n(M::kTable));
}

} // namespace

// Reads the query's current record only, without touching the database. Without a current record
// the result stays a default MapMetadata.
MapMetadata mapMetadata(plat::db::Query& scenario) {
    namespace S = sc::SCENARIOS;
    MapMetadata m;
    if (!scenario.active() || scenario.isEmpty() || scenario.recNo() < 0)
        return m;
    // A query that lacks one of the columns yields empty text here and 0 in number(), instead of
    // failing on the lookup.
    auto text = [&](const char* f) {
        return scenario.fieldIndex(n(f)) < 0 ? QString() : scenario.field(n(f)).asString().trimmed();
    };
    auto number = [&](const char* f) {
        return scenario.fieldIndex(n(f)) < 0 ? 0 : scenario.field(n(f)).asInt64();
    };
    m.size = number(S::SC_MAP_FILE_SIZE);
    m.fileName = text(S::SC_MAP_FILE_NAME);
    m.extension = text(S::SC_MAP_FILE_EXT);
    m.description = text(S::SC_MAP_FILE_DESCR);
    m.status = int(number(S::SC_MAP_FILE_STATUS));
    if (scenario.fieldIndex(n(S::SC_MAP_FILE_DATE_LOADED)) >= 0 &&
        !scenario.field(n(S::SC_MAP_FILE_DATE_LOADED)).isNull())
        m.loaded = scenario.field(n(S::SC_MAP_FILE_DATE_LOADED)).asDateTime();
    return m;
}

// Dots are dropped with the other punctuation and a single leading one is put back, so "dxf" and
// ".dxf" both give ".dxf", and ".d/x" gives ".dx". If no character survives, the result is empty,
// without a lone dot.
QString safeExtension(const QString& extension) {
    QString out;
    for (const QChar c : extension)
        if (c.isLetterOrNumber() || c == u'_' || c == u'-')
            out += c;
    return out.isEmpty() ? QString() : QStringLiteral(".") + out;
}

// Backslashes become slashes first because QFileInfo splits on them only on Windows:
// "maps\site.dxf" gives "site.dxf" everywhere. A name that ends in a separator, or whose last part
// is "." or "..", gives an empty string.
QString safeFileName(const QString& fileName) {
    QString name = fileName;
    name.replace(u'\\', u'/');
    name = QFileInfo(name).fileName();
    return name == QLatin1String("..") || name == QLatin1String(".") ? QString() : name;
}

// Loading and previewing must arrive at the same name to share one cache file, so a change here
// affects both. Size 2048, scenario 12 and extension "dxf" end the name in "-2048-12.dxf". The
// time counts in whole seconds, so two loads within one second differ only by size, scenario or
// extension.
QString previewFileName(const QString& tempDir, const QDateTime& loaded, qint64 size, int scenarioId,
                        const QString& extension) {
    QString folder = tempDir;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("tmp-") + plat::format::formatDateTime(u"yyyymmddhhnnss", loaded) +
           QStringLiteral("-") + QString::number(size) + QStringLiteral("-") + QString::number(scenarioId) +
           safeExtension(extension);
}

// Goes by the text after the last dot, in either case, and not by the content: "PLAN.DXF" passes,
// "plan.dxf.bak" does not.
bool isDxfName(const QString& fileName) {
    return QFileInfo(fileName).suffix().toLower() == QLatin1String("dxf");
}

// Other formats pass unchecked because they are stored without being parsed; for them only
// kMaxMapSize applies.
void checkMapFileSize(const QString& fileName, qint64 size) {
    if (isDxfName(fileName))
        plat::cad::checkDxfFileSize(size, QFileInfo(fileName).fileName());
}

plat::cad::DxfReadResult readMapDrawing(const QByteArray& bytes, const QString& fileName,
                                        plat::Feedback* feedback) {
    if (!isDxfName(fileName))
        throw plat::cad::UnsupportedFormatError(plat::cad::dwgReadNotSupportedMessage());
    return plat::cad::readDxf(bytes, QFileInfo(fileName).fileName(), feedback);
}

// The path is the preview cache's, whose extension comes from the stored one, so a stored map of
// another format ends in this exception.
plat::cad::DxfReadResult readMapDrawingFile(const QString& path, plat::Feedback* feedback) {
    if (!isDxfName(path))
        throw plat::cad::UnsupportedFormatError(plat::cad::dwgReadNotSupportedMessage());
    return plat::cad::readDxfFile(path, feedback);
}

void storeMap(plat::db::Database& db, const scenario_editor::RecordRef& scenario, const QByteArray& bytes,
              const QString& fileName, const QDateTime& loaded) {
    namespace S = sc::SCENARIOS;
    // Checked before the transaction starts, so an oversized map changes nothing.
    if (bytes.size() > kMaxMapSize)
        throw plat::Error(n(kMsgRangeCheck));
    const QFileInfo file(fileName);
    const QString suffix = file.suffix();
    plat::db::RunTransaction command(
        db, QStringLiteral("The map of scenario %1 could not be stored").arg(scenario.code));
    // Data and description are written in one transaction, so the recorded size and name always
    // belong to the stored bytes.
    command.guard([&] {
        plat::db::Transaction& t = command.transaction();
        fixMapsTable(t, scenario.id);
        setMapData(command, scenario.id, QVariant(bytes));
        // Status becomes 1 here and 0 in deleteMap. The description column is left out because the
        // user types it.
        plat::db::Statement meta(
            &t, QStringLiteral("update %1 set %2 = :SIZE, %3 = :NAME, %4 = :EXT, %5 = 1, %6 = :LOADED "
                               "where %7 = :SC_ID")
                    .arg(n(S::kTable), n(S::SC_MAP_FILE_SIZE), n(S::SC_MAP_FILE_NAME), n(S::SC_MAP_FILE_EXT),
                         n(S::SC_MAP_FILE_STATUS), n(S::SC_MAP_FILE_DATE_LOADED), n(S::SC_ID)));
        meta.param(QStringLiteral("SIZE")).setInt64(bytes.size());
        meta.param(QStringLiteral("NAME")).setString(file.fileName());
        // Stored with its dot and in the file's own case: "plan.DXF" gives ".DXF", "plan" an empty
        // string.
        meta.param(QStringLiteral("EXT"))
            .setString(suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
        meta.param(QStringLiteral("LOADED")).setDateTime(loaded);
        meta.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        meta.execute();
        command.requireRows(meta, 1, n(S::kTable));
        // Comes last, after both row counts have been checked.
        command.commit();
    });
}

// Gives nullopt when there is no row or its data is null, as after deleteMap. Should several rows
// exist, the ordering makes the one with the lowest SM_ID win.
std::optional<QByteArray> readStoredMap(plat::db::Database& db, int scenarioId) {
    namespace M = sc::SCENARIO_MAPS;
    plat::db::ReadSnapshot read(db);
    plat::db::Statement s(&read.transaction(),
                          QStringLiteral("select first 1 %1 from %2 where %3 = :SC_ID order by %4")
                              .arg(n(M::SM_DATA), n(M::kTable), n(M::SM_SC_ID), n(M::SM_ID)));
    s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    s.open();
    std::optional<QByteArray> out;
    if (!s.eof() && !s.isNull(0))
        out = s.field(0).asBytes();
    s.close();
    return out;
}

// Unlike storeMap, this also clears the user's description. The SCENARIO_MAPS row stays with null
// data, and fixMapsTable has to run first so that setMapData finds its one row.
void deleteMap(plat::db::Database& db, const scenario_editor::RecordRef& scenario) {
    namespace S = sc::SCENARIOS;
    plat::db::RunTransaction command(
        db, QStringLiteral("The map of scenario %1 could not be deleted").arg(scenario.code));
    command.guard([&] {
        plat::db::Transaction& t = command.transaction();
        fixMapsTable(t, scenario.id);
        plat::db::Statement meta(
            &t, QStringLiteral("update %1 set %2 = null, %3 = null, %4 = null, %5 = null, "
                               "%6 = null, %7 = 0 where %8 = :SC_ID")
                    .arg(n(S::kTable), n(S::SC_MAP_FILE_SIZE), n(S::SC_MAP_FILE_NAME), n(S::SC_MAP_FILE_EXT),
                         n(S::SC_MAP_FILE_DESCR), n(S::SC_MAP_FILE_DATE_LOADED), n(S::SC_MAP_FILE_STATUS),
                         n(S::SC_ID)));
        meta.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
        meta.execute();
        command.requireRows(meta, 1, n(S::kTable));
        setMapData(command, scenario.id, QVariant());
        command.commit();
    });
}

} // namespace kelb::base_map
