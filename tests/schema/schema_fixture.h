// Test helpers for the master database: a temporary copy of a built master and small queries on it.
#pragma once

#include "app/db_names.h"
#include "platform/db/statement.h"
#include "tests/support/test_database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// Readable QString and QVariant values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* out) {
    *out << value.toString().toStdString();
}
inline std::ostream& operator<<(std::ostream& out, const QString& text) {
    return out << text.toStdString();
}

namespace kelb::test {

/// The path of a master database built beside the programs ("KELB7_Master.FDB" by default).
QString masterPath(const QString& fileName = QStringLiteral("KELB7_Master.FDB"));

/// A temporary copy of a built master database, connected, with one working transaction that
/// every helper uses (so a test sees its own uncommitted rows). The master itself is never opened.
class MasterCopy {
public:
    explicit MasterCopy(const QString& fileName = QStringLiteral("KELB7_Master.FDB"));

    plat::db::Transaction& transaction() { return mDatabase.transaction(); }
    plat::db::Database& database() { return mDatabase.database(); }

    /// Runs \p sql with \p params bound in order to the statement's parameters (":P1" ... or any
    /// names, in order of first occurrence).
    void exec(const QString& sql, const QVariantList& params = {});
    /// Runs an INSERT ... RETURNING key and gives the key back.
    qint64 insert(const QString& sql, const QVariantList& params = {});
    /// The first column of the first row (a null QVariant when there is no row).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    /// Every row, each as its column values.
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& params = {});
    /// Number of rows of \p table, optionally restricted by \p where.
    qint64 count(const QString& table, const QString& where = {}, const QVariantList& params = {});

    void commit() { transaction().commit(); }

private:
    TestDatabase mDatabase;
};

/// The column prefix of \p table ("SC_" for SCENARIOS).
QString prefixOf(const schema::Table& table);
/// The table of the schema whose column prefix is \p prefix ("SC_" → SCENARIOS), or null.
const schema::Table* tableByPrefix(const QString& prefix);
/// The table named \p name, or null.
const schema::Table* tableByName(const QString& name);

/// A link column of a table: the column and the table it points to.
struct Link {
    QString column;
    const schema::Table* parent;
};
/// The parent links of \p table: its columns named prefix + another table's prefix + "ID".
std::vector<Link> parentLinks(const schema::Table& table);

/// Rows of every table whose parent link names a key that does not exist, as
/// "TABLE.COLUMN = value" lines; empty when there is no orphan.
QStringList orphans(MasterCopy& db);

/// Row count of every table.
std::map<QString, qint64> rowCounts(MasterCopy& db);

/// Count and greatest key of every table: changes whenever a row is added or removed.
std::map<QString, QString> databaseState(MasterCopy& db);

/// The rows of \p table that belong to scenario \p scId (through its scenario link) or, when
/// \p byProject, to project \p id (its project link, or a scenario of that project), each as the
/// text of its columns without its key, its parent links and the columns of \p skip; sorted.
QStringList contentOf(MasterCopy& db, const schema::Table& table, qint64 id, bool byProject,
                      const QStringList& skip = {});

/// Keys of the rows of \p table that belong to scenario or project \p id, as contentOf() selects.
std::vector<qint64> keysOf(MasterCopy& db, const schema::Table& table, qint64 id, bool byProject);

/// A project populated below every table: two scenarios (one with rectangular parcels, one with
/// polygonal parcels and vertices), each with a base map, scattered points with dynamic
/// measurements and dynamic results, a grid with nodes and node dynamic results, static and
/// dynamic calibration runs with details on the points; plus profile-function (with results),
/// supercritical-factor and edge-effect cases, a drillhole with layers and a report naming a
/// scenario and a case.
struct FixtureProject {
    qint64 project = 0;
    qint64 rectScenario = 0;
    qint64 polyScenario = 0;
    std::vector<qint64> rectParcels;
    std::vector<qint64> polyParcels;
    std::vector<qint64> points; ///< scattered points of the rectangular scenario
    qint64 grid = 0;            ///< grid of the rectangular scenario
    qint64 profile = 0;
    qint64 superCrit = 0;
    qint64 edgeEffect = 0;
    qint64 drillhole = 0;
    qint64 report = 0;
};
FixtureProject makeFixtureProject(MasterCopy& db, const QString& code);

/// Tables whose rows hang below a scenario (every table with a scenario link).
std::vector<const schema::Table*> scenarioTables();
/// Tables whose rows belong to a project directly or through a scenario.
std::vector<const schema::Table*> projectTables();

} // namespace kelb::test
