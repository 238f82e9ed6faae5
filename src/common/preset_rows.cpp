// The regional presets a master database ships, brought into a project database beside its
// schema update.
#include "src/common/preset_rows.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcClasses.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcTableDataComparer.h"

namespace dravik {

namespace {

const QString kRegions = QStringLiteral("REGIONS");
const QString kStates = QStringLiteral("STATE_PARAMS");
const QString kRegionGenerator = QStringLiteral("GEN_REGIONS_ID");
const QString kStateGenerator = QStringLiteral("GEN_STATE_PARAMS_ID");

/// The state's columns that a preset carries besides its region, name and flag, in the order of
/// PresetRow::values.
const QStringList kValueColumns = {QStringLiteral("ST_ORDER"),      QStringLiteral("ST_TANB"),
                                   QStringLiteral("ST_ANGLE"),      QStringLiteral("ST_HARDROCK"),
                                   QStringLiteral("ST_BS"),         QStringLiteral("ST_SLOPE_COEFF"),
                                   QStringLiteral("ST_TIME_FACTOR")};
/// The columns that find a region and a pre-loaded state by their names.
const QStringList kRegionKeyColumns = {QStringLiteral("RG_ID"), QStringLiteral("RG_PR_REG_GROUP_ID"),
                                       QStringLiteral("RG_REGION")};
const QStringList kStateKeyColumns = {QStringLiteral("ST_RG_ID"), QStringLiteral("ST_STATE"),
                                      QStringLiteral("ST_PRELOADED_OPT")};

/// The columns of the two preset tables and the generators a database holds.
struct Catalog {
    QSet<QString> columns; ///< "TABLE.COLUMN"
    QSet<QString> generators;

    bool has(const QString& table, const QString& column) const {
        return columns.contains(table + u'.' + column);
    }
    bool hasAll(const QString& table, const QStringList& columns) const {
        for (const QString& c : columns)
            if (!has(table, c))
                return false;
        return true;
    }
};

Catalog readCatalog(plat::db::Transaction& t) {
    Catalog c;
    plat::db::Statement fields(
        &t, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                           "WHERE RDB$RELATION_NAME IN ('REGIONS', 'STATE_PARAMS')"));
    for (fields.open(); !fields.eof(); fields.next())
        c.columns.insert(fields.asString(0) + u'.' + fields.asString(1));
    fields.close();
    plat::db::Statement generators(
        &t, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN "
                           "('GEN_REGIONS_ID', 'GEN_STATE_PARAMS_ID')"));
    for (generators.open(); !generators.eof(); generators.next())
        c.generators.insert(generators.asString(0));
    generators.close();
    return c;
}

/// A text as the server compares it: trailing blanks do not count.
QString comparable(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

QString regionKey(const QVariant& group, const QString& region) {
    return (group.isNull() ? QStringLiteral("-") : QString::number(group.toLongLong())) + u'\x1f' +
           comparable(region);
}

QString stateKey(const QVariant& group, const QString& region, const QString& state) {
    return regionKey(group, region) + u'\x1f' + comparable(state);
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toDouble() == b.toDouble();
}

bool sameValues(const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i]))
            return false;
    return true;
}

/// The SQL text of a value read from the master: NULL, a whole number, or a double that the
/// server reads back as the same double.
QString valueText(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    default:
        return FloatText(value.toDouble()).trimmed();
    }
}

QString textLiteral(QString text) {
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

/// A new key of \p table from \p generator: the generator moved on by one, or past the
/// table's greatest key when a row was given a larger key by hand.
QString newKey(const QString& generator, const QString& table, const QString& key) {
    return QStringLiteral(
               "GEN_ID(%1, MAXVALUE(1, COALESCE((SELECT MAX(%3) FROM %2), 0) + 1 - GEN_ID(%1, 0)))")
        .arg(generator, table, key);
}

/// The condition that picks the region a preset goes under in the target.
QString regionOf(const PresetRow& row) {
    return QStringLiteral("(SELECT MIN(RG_ID) FROM REGIONS WHERE RG_PR_REG_GROUP_ID = %1 AND RG_REGION = %2)")
        .arg(valueText(row.group), textLiteral(row.region));
}

QString insertRegion(const PresetRow& row) {
    const QString group = valueText(row.group);
    const QString name = textLiteral(row.region);
    return QStringLiteral("INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION)") + kCRLF +
           QStringLiteral("SELECT ") + newKey(kRegionGenerator, kRegions, QStringLiteral("RG_ID")) +
           QStringLiteral(", %1, %2, %3 FROM RDB$DATABASE").arg(group, valueText(row.regionOrder), name) +
           kCRLF +
           QStringLiteral(
               "WHERE NOT EXISTS (SELECT 1 FROM REGIONS WHERE RG_PR_REG_GROUP_ID = %1 AND RG_REGION = %2)")
               .arg(group, name);
}

QString insertState(const PresetRow& row) {
    QStringList values;
    for (const QVariant& v : row.values)
        values << valueText(v);
    const QString state = textLiteral(row.state);
    return QStringLiteral("INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ") +
           kValueColumns.join(QStringLiteral(", ")) + QStringLiteral(", ST_PRELOADED_OPT)") + kCRLF +
           QStringLiteral("SELECT ") + newKey(kStateGenerator, kStates, QStringLiteral("ST_ID")) +
           QStringLiteral(", R.RG_ID, %1, %2, 1 FROM REGIONS R")
               .arg(state, values.join(QStringLiteral(", "))) +
           kCRLF + QStringLiteral("WHERE R.RG_ID = ") + regionOf(row) + kCRLF +
           QStringLiteral(
               "AND NOT EXISTS (SELECT 1 FROM STATE_PARAMS WHERE ST_PRELOADED_OPT = 1 AND ST_RG_ID = "
               "R.RG_ID AND ST_STATE = %1)")
               .arg(state);
}

QString updateState(const PresetRow& row) {
    QStringList sets;
    for (qsizetype i = 0; i < kValueColumns.size(); ++i)
        sets << kValueColumns[i] + QStringLiteral(" = ") + valueText(row.values.value(i));
    return QStringLiteral("UPDATE STATE_PARAMS SET ") + sets.join(QStringLiteral(", ")) + kCRLF +
           QStringLiteral("WHERE ST_PRELOADED_OPT = 1 AND ST_STATE = %1 AND ST_RG_ID = ")
               .arg(textLiteral(row.state)) +
           regionOf(row);
}

/// Attaches a connection for a read and lets it go again afterwards when it was not attached.
class Attachment {
public:
    explicit Attachment(TDBCCustomConnection& connection)
        : mConnection(connection), mWasConnected(connection.Connected()) {
        if (!mWasConnected)
            mConnection.setConnected(true);
    }
    ~Attachment() {
        if (mWasConnected || !mConnection.Connected())
            return;
        try {
            mConnection.setConnected(false);
        } catch (const plat::Error&) {
            // Only read: nothing of it is lost with the attachment.
        }
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    bool attached() const { return mConnection.Connected(); }

private:
    TDBCCustomConnection& mConnection;
    bool mWasConnected;
};

/// One consistent, read-only view of a database, ended when it goes.
class Reading {
public:
    explicit Reading(plat::db::Database* database)
        : mTransaction(database,
                       {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")}) {}
    ~Reading() {
        try {
            if (mTransaction.inTransaction())
                mTransaction.commit();
        } catch (const plat::Error&) {
            // A read-only transaction holds nothing to keep.
        }
    }
    plat::db::Transaction& transaction() { return mTransaction; }

private:
    plat::db::Transaction mTransaction;
};

plat::db::Database* databaseOf(TDBCCustomConnection& connection) {
    auto* ib = dynamic_cast<TDBCConnectionIBX*>(&connection);
    return ib ? ib->Database() : nullptr;
}

/// The presets of the master, in its order; none when it lacks a table, a column or a generator
/// they need.
std::vector<PresetRow> readMasterPresets(plat::db::Transaction& t) {
    const Catalog c = readCatalog(t);
    if (!c.hasAll(kRegions, kRegionKeyColumns + QStringList{QStringLiteral("RG_ORDER")}) ||
        !c.hasAll(kStates, kStateKeyColumns + kValueColumns) || !c.generators.contains(kRegionGenerator) ||
        !c.generators.contains(kStateGenerator))
        return {};
    std::vector<PresetRow> rows;
    plat::db::Statement q(
        &t, QStringLiteral("SELECT R.RG_PR_REG_GROUP_ID, R.RG_ORDER, R.RG_REGION, S.ST_STATE, S.") +
                kValueColumns.join(QStringLiteral(", S.")) +
                QStringLiteral(" FROM STATE_PARAMS S JOIN REGIONS R ON R.RG_ID = S.ST_RG_ID "
                               "WHERE S.ST_PRELOADED_OPT = 1 AND R.RG_PR_REG_GROUP_ID IS NOT "
                               "NULL AND R.RG_REGION IS NOT NULL AND S.ST_STATE IS NOT NULL "
                               "ORDER BY R.RG_ORDER, R.RG_ID, S.ST_ORDER, S.ST_ID"));
    for (q.open(); !q.eof(); q.next()) {
        PresetRow row;
        row.group = q.value(0);
        row.regionOrder = q.value(1);
        row.region = q.asString(2);
        row.state = q.asString(3);
        for (int i = 0; i < kValueColumns.size(); ++i)
            row.values << q.value(4 + i);
        rows.push_back(std::move(row));
    }
    q.close();
    return rows;
}

/// What the target holds of the presets: its regions by key and its pre-loaded states by key
/// with their values (NULL for a value column it lacks, which its update adds empty).
struct TargetPresets {
    QSet<QString> regions;
    QHash<QString, QVariantList> states;
};

TargetPresets readTargetPresets(plat::db::Transaction& t) {
    TargetPresets target;
    const Catalog c = readCatalog(t);
    if (!c.hasAll(kRegions, kRegionKeyColumns))
        return target;
    plat::db::Statement regions(&t,
                                QStringLiteral("SELECT RG_PR_REG_GROUP_ID, RG_REGION FROM REGIONS WHERE "
                                               "RG_PR_REG_GROUP_ID IS NOT NULL AND RG_REGION IS NOT NULL"));
    for (regions.open(); !regions.eof(); regions.next())
        target.regions.insert(regionKey(regions.value(0), regions.asString(1)));
    regions.close();
    if (!c.hasAll(kStates, kStateKeyColumns))
        return target;
    QStringList values;
    for (const QString& column : kValueColumns)
        values << (c.has(kStates, column) ? QStringLiteral("S.") + column : QStringLiteral("NULL"));
    plat::db::Statement states(
        &t, QStringLiteral("SELECT R.RG_PR_REG_GROUP_ID, R.RG_REGION, S.ST_STATE, ") +
                values.join(QStringLiteral(", ")) +
                QStringLiteral(
                    " FROM STATE_PARAMS S JOIN REGIONS R ON R.RG_ID = S.ST_RG_ID WHERE "
                    "S.ST_PRELOADED_OPT = 1 AND S.ST_STATE IS NOT NULL AND R.RG_ID = (SELECT MIN(R2.RG_ID) "
                    "FROM REGIONS R2 WHERE R2.RG_PR_REG_GROUP_ID = R.RG_PR_REG_GROUP_ID AND "
                    "R2.RG_REGION = R.RG_REGION)"));
    for (states.open(); !states.eof(); states.next()) {
        QVariantList row;
        for (int i = 0; i < kValueColumns.size(); ++i)
            row << states.value(3 + i);
        const QString key = stateKey(states.value(0), states.asString(1), states.asString(2));
        // Two pre-loaded rows of one state are both set by the update: one that differs is enough.
        if (!target.states.contains(key) || sameValues(target.states.value(key), row))
            target.states.insert(key, row);
        else
            target.states.insert(key, {});
    }
    states.close();
    return target;
}

} // namespace

bool PresetRows::addUpdates(TDBCCustomConnection& master, TDBCCustomConnection& target,
                            TCustomSQLExec& exec) {
    mMaster.clear();
    mRegionsAdded = mPresetsAdded = mPresetsUpdated = 0;
    mError.clear();
    plat::db::Database* masterDb = databaseOf(master);
    plat::db::Database* targetDb = databaseOf(target);
    // Presets live in Firebird databases only.
    if (!masterDb || !targetDb)
        return true;
    TargetPresets targetPresets;
    try {
        {
            Attachment attachment(master);
            if (!attachment.attached()) {
                mError =
                    QStringLiteral("The master database could not be opened to read its regional presets.");
                return false;
            }
            Reading reading(masterDb);
            mMaster = readMasterPresets(reading.transaction());
        }
        if (mMaster.empty())
            return true;
        Attachment attachment(target);
        if (!attachment.attached()) {
            mError = QStringLiteral("The target database could not be opened to read its regional presets.");
            return false;
        }
        Reading reading(targetDb);
        targetPresets = readTargetPresets(reading.transaction());
    } catch (const plat::Error& e) {
        mMaster.clear();
        mError = QStringLiteral("The regional presets could not be read: ") + e.message();
        return false;
    }

    QStringList statements;
    QSet<QString> regions = targetPresets.regions;
    for (const PresetRow& row : mMaster) {
        const QString region = regionKey(row.group, row.region);
        if (!regions.contains(region)) {
            statements << insertRegion(row);
            regions.insert(region);
            ++mRegionsAdded;
        }
        const QString key = stateKey(row.group, row.region, row.state);
        const auto held = targetPresets.states.constFind(key);
        if (held == targetPresets.states.cend()) {
            statements << insertState(row);
            ++mPresetsAdded;
        } else if (!sameValues(*held, row.values)) {
            statements << updateState(row);
            ++mPresetsUpdated;
        }
    }
    exec.DoLogNextLine(
        QStringLiteral("Regional presets: %1 region(s) and %2 preset(s) to add, %3 preset(s) to "
                       "update.")
            .arg(mRegionsAdded)
            .arg(mPresetsAdded)
            .arg(mPresetsUpdated));
    if (statements.isEmpty())
        return true;
    exec.AddComment(QStringLiteral("/* The regional presets the master ships, found by region and state */"));
    // Run as statements that may need the script's schema changes committed before them (a table
    // or column created for them): the executor then commits those and runs the statement again.
    for (const QString& s : statements)
        exec.Add(s, stStatement, s.startsWith(QLatin1String("INSERT INTO REGIONS")) ? kRegions : kStates,
                 dboTable, s.startsWith(QLatin1String("UPDATE")) ? odbUpdate : odbInsert);
    return true;
}

} // namespace dravik
