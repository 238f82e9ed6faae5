// The regional presets a master database ships, brought into a project database beside its
// schema update.
#include "src/common/dbcPresetRows.h"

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
/// TPresetRow::Values.
const QStringList kValueColumns = {QStringLiteral("ST_ORDER"),    QStringLiteral("ST_TANB"),
                                   QStringLiteral("ST_ANGLE"),    QStringLiteral("ST_HARDROCK"),
                                   QStringLiteral("ST_BS"),       QStringLiteral("ST_SLOPE_COEFF"),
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

    bool has(const QString& aTable, const QString& aColumn) const {
        return columns.contains(aTable + u'.' + aColumn);
    }
    bool hasAll(const QString& aTable, const QStringList& aColumns) const {
        for (const QString& c : aColumns)
            if (!has(aTable, c))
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
QString comparable(const QString& aText) {
    qsizetype end = aText.size();
    while (end > 0 && aText.at(end - 1) == u' ')
        --end;
    return aText.left(end);
}

QString regionKey(const QVariant& aGroup, const QString& aRegion) {
    return (aGroup.isNull() ? QStringLiteral("-") : QString::number(aGroup.toLongLong())) + u'\x1f' +
           comparable(aRegion);
}

QString stateKey(const QVariant& aGroup, const QString& aRegion, const QString& aState) {
    return regionKey(aGroup, aRegion) + u'\x1f' + comparable(aState);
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
QString valueText(const QVariant& aValue) {
    if (aValue.isNull())
        return QStringLiteral("NULL");
    switch (aValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(aValue.toLongLong());
    default:
        return FloatText(aValue.toDouble()).trimmed();
    }
}

QString textLiteral(QString aText) {
    return u'\'' + aText.replace(u'\'', QStringLiteral("''")) + u'\'';
}

/// A new key of \p aTable from \p aGenerator: the generator moved on by one, or past the
/// table's greatest key when a row was given a larger key by hand.
QString newKey(const QString& aGenerator, const QString& aTable, const QString& aKey) {
    return QStringLiteral("GEN_ID(%1, MAXVALUE(1, COALESCE((SELECT MAX(%3) FROM %2), 0) + 1 - GEN_ID(%1, 0)))")
        .arg(aGenerator, aTable, aKey);
}

/// The condition that picks the region a preset goes under in the target.
QString regionOf(const TPresetRow& aRow) {
    return QStringLiteral("(SELECT MIN(RG_ID) FROM REGIONS WHERE RG_PR_REG_GROUP_ID = %1 AND RG_REGION = %2)")
        .arg(valueText(aRow.Group), textLiteral(aRow.Region));
}

QString insertRegion(const TPresetRow& aRow) {
    const QString group = valueText(aRow.Group);
    const QString name = textLiteral(aRow.Region);
    return QStringLiteral("INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION)") + kCRLF +
           QStringLiteral("SELECT ") + newKey(kRegionGenerator, kRegions, QStringLiteral("RG_ID")) +
           QStringLiteral(", %1, %2, %3 FROM RDB$DATABASE").arg(group, valueText(aRow.RegionOrder), name) +
           kCRLF +
           QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM REGIONS WHERE RG_PR_REG_GROUP_ID = %1 AND RG_REGION = %2)")
               .arg(group, name);
}

QString insertState(const TPresetRow& aRow) {
    QStringList values;
    for (const QVariant& v : aRow.Values)
        values << valueText(v);
    const QString state = textLiteral(aRow.State);
    return QStringLiteral("INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ") +
           kValueColumns.join(QStringLiteral(", ")) + QStringLiteral(", ST_PRELOADED_OPT)") + kCRLF +
           QStringLiteral("SELECT ") + newKey(kStateGenerator, kStates, QStringLiteral("ST_ID")) +
           QStringLiteral(", R.RG_ID, %1, %2, 1 FROM REGIONS R").arg(state, values.join(QStringLiteral(", "))) +
           kCRLF + QStringLiteral("WHERE R.RG_ID = ") + regionOf(aRow) + kCRLF +
           QStringLiteral("AND NOT EXISTS (SELECT 1 FROM STATE_PARAMS WHERE ST_PRELOADED_OPT = 1 AND ST_RG_ID = "
                          "R.RG_ID AND ST_STATE = %1)")
               .arg(state);
}

QString updateState(const TPresetRow& aRow) {
    QStringList sets;
    for (qsizetype i = 0; i < kValueColumns.size(); ++i)
        sets << kValueColumns[i] + QStringLiteral(" = ") + valueText(aRow.Values.value(i));
    return QStringLiteral("UPDATE STATE_PARAMS SET ") + sets.join(QStringLiteral(", ")) + kCRLF +
           QStringLiteral("WHERE ST_PRELOADED_OPT = 1 AND ST_STATE = %1 AND ST_RG_ID = ")
               .arg(textLiteral(aRow.State)) +
           regionOf(aRow);
}

/// Attaches a connection for a read and lets it go again afterwards when it was not attached.
class Attachment {
public:
    explicit Attachment(TDBCCustomConnection& aConnection)
        : fConnection(aConnection), fWasConnected(aConnection.Connected()) {
        if (!fWasConnected)
            fConnection.setConnected(true);
    }
    ~Attachment() {
        if (fWasConnected || !fConnection.Connected())
            return;
        try {
            fConnection.setConnected(false);
        } catch (const plat::Error&) {
            // Only read: nothing of it is lost with the attachment.
        }
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;
    bool attached() const { return fConnection.Connected(); }

private:
    TDBCCustomConnection& fConnection;
    bool fWasConnected;
};

/// One consistent, read-only view of a database, ended when it goes.
class Reading {
public:
    explicit Reading(plat::db::Database* aDatabase)
        : fTransaction(aDatabase, {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")}) {}
    ~Reading() {
        try {
            if (fTransaction.inTransaction())
                fTransaction.commit();
        } catch (const plat::Error&) {
            // A read-only transaction holds nothing to keep.
        }
    }
    plat::db::Transaction& transaction() { return fTransaction; }

private:
    plat::db::Transaction fTransaction;
};

plat::db::Database* databaseOf(TDBCCustomConnection& aConnection) {
    auto* ib = dynamic_cast<TDBCConnectionIBX*>(&aConnection);
    return ib ? ib->Database() : nullptr;
}

/// The presets of the master, in its order; none when it lacks a table, a column or a generator
/// they need.
std::vector<TPresetRow> readMasterPresets(plat::db::Transaction& t) {
    const Catalog c = readCatalog(t);
    if (!c.hasAll(kRegions, kRegionKeyColumns + QStringList{QStringLiteral("RG_ORDER")}) ||
        !c.hasAll(kStates, kStateKeyColumns + kValueColumns) || !c.generators.contains(kRegionGenerator) ||
        !c.generators.contains(kStateGenerator))
        return {};
    std::vector<TPresetRow> rows;
    plat::db::Statement q(&t, QStringLiteral("SELECT R.RG_PR_REG_GROUP_ID, R.RG_ORDER, R.RG_REGION, S.ST_STATE, S.") +
                                  kValueColumns.join(QStringLiteral(", S.")) +
                                  QStringLiteral(" FROM STATE_PARAMS S JOIN REGIONS R ON R.RG_ID = S.ST_RG_ID "
                                                 "WHERE S.ST_PRELOADED_OPT = 1 AND R.RG_PR_REG_GROUP_ID IS NOT "
                                                 "NULL AND R.RG_REGION IS NOT NULL AND S.ST_STATE IS NOT NULL "
                                                 "ORDER BY R.RG_ORDER, R.RG_ID, S.ST_ORDER, S.ST_ID"));
    for (q.open(); !q.eof(); q.next()) {
        TPresetRow row;
        row.Group = q.value(0);
        row.RegionOrder = q.value(1);
        row.Region = q.asString(2);
        row.State = q.asString(3);
        for (int i = 0; i < kValueColumns.size(); ++i)
            row.Values << q.value(4 + i);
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
    plat::db::Statement regions(&t, QStringLiteral("SELECT RG_PR_REG_GROUP_ID, RG_REGION FROM REGIONS WHERE "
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
        &t, QStringLiteral("SELECT R.RG_PR_REG_GROUP_ID, R.RG_REGION, S.ST_STATE, ") + values.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM STATE_PARAMS S JOIN REGIONS R ON R.RG_ID = S.ST_RG_ID WHERE "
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

bool TPresetRows::AddUpdates(TDBCCustomConnection& aMaster, TDBCCustomConnection& aTarget,
                             TCustomSQLExec& aExec) {
    fMaster.clear();
    fRegionsAdded = fPresetsAdded = fPresetsUpdated = 0;
    fError.clear();
    plat::db::Database* masterDb = databaseOf(aMaster);
    plat::db::Database* targetDb = databaseOf(aTarget);
    // Presets live in Firebird databases only.
    if (!masterDb || !targetDb)
        return true;
    TargetPresets target;
    try {
        {
            Attachment attachment(aMaster);
            if (!attachment.attached()) {
                fError = QStringLiteral("The master database could not be opened to read its regional presets.");
                return false;
            }
            Reading reading(masterDb);
            fMaster = readMasterPresets(reading.transaction());
        }
        if (fMaster.empty())
            return true;
        Attachment attachment(aTarget);
        if (!attachment.attached()) {
            fError = QStringLiteral("The target database could not be opened to read its regional presets.");
            return false;
        }
        Reading reading(targetDb);
        target = readTargetPresets(reading.transaction());
    } catch (const plat::Error& e) {
        fMaster.clear();
        fError = QStringLiteral("The regional presets could not be read: ") + e.message();
        return false;
    }

    QStringList statements;
    QSet<QString> regions = target.regions;
    for (const TPresetRow& row : fMaster) {
        const QString region = regionKey(row.Group, row.Region);
        if (!regions.contains(region)) {
            statements << insertRegion(row);
            regions.insert(region);
            ++fRegionsAdded;
        }
        const QString key = stateKey(row.Group, row.Region, row.State);
        const auto held = target.states.constFind(key);
        if (held == target.states.cend()) {
            statements << insertState(row);
            ++fPresetsAdded;
        } else if (!sameValues(*held, row.Values)) {
            statements << updateState(row);
            ++fPresetsUpdated;
        }
    }
    aExec.DoLogNextLine(QStringLiteral("Regional presets: %1 region(s) and %2 preset(s) to add, %3 preset(s) to "
                                       "update.")
                            .arg(fRegionsAdded)
                            .arg(fPresetsAdded)
                            .arg(fPresetsUpdated));
    if (statements.isEmpty())
        return true;
    aExec.AddComment(QStringLiteral("/* The regional presets the master ships, found by region and state */"));
    // Run as statements that may need the script's schema changes committed before them (a table
    // or column created for them): the executor then commits those and runs the statement again.
    for (const QString& s : statements)
        aExec.Add(s, stStatement, s.startsWith(QLatin1String("INSERT INTO REGIONS")) ? kRegions : kStates, dboTable,
                  s.startsWith(QLatin1String("UPDATE")) ? odbUpdate : odbInsert);
    return true;
}

} // namespace dravik
