// Test helpers for the master database: a temporary copy of a built master and small queries on it.
#include "tests/schema/schema_fixture.h"

#include <QByteArray>
#include <QDateTime>
#include <algorithm>

namespace kelb::test {

namespace {

// Turns a column value into text so that rows and states can be compared as strings. Each case
// keeps apart what plain conversion could blur, such as a null and an empty text.
QString valueText(const QVariant& value) {
    // This has to come before the switch: a null value can still carry a type, and a null double
    // would otherwise read as 0.
    if (value.isNull() || !value.isValid())
        return QStringLiteral("<null>");
    switch (value.typeId()) {
    case QMetaType::Double:
        // 17 significant digits are enough to tell any two doubles apart, so 0.1 is written as
        // 0.10000000000000001 and a change in the last bit still shows.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        // Hex keeps zero bytes and line breaks of a blob visible inside a one-line text.
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return value.toString();
    }
}

// Binds by position: params[i] goes to parameter i whatever the names in the SQL, so the list must
// follow the order of the question marks. A shorter list leaves the remaining parameters
// untouched.
void bind(plat::db::Statement& statement, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i)
        statement.param(i).setValue(params[i]);
}

// Lists the columns in schema order; contentOf() relies on this to match value i of a row with
// table.columns[i].
QString columnList(const schema::Table& table) {
    QStringList names;
    for (std::size_t i = 0; i < table.columnCount; ++i)
        names << QString::fromLatin1(table.columns[i].name.data(), int(table.columns[i].name.size()));
    return names.join(QStringLiteral(", "));
}

// The length is passed explicitly because a string_view need not end in a zero byte.
QString name(std::string_view text) {
    return QString::fromLatin1(text.data(), int(text.size()));
}

// The condition selecting the rows of \p t that belong to scenario or project ":ID"; empty when
// the table has no such rows.
QString ownerCondition(const schema::Table& t, bool byProject) {
    // Each condition returned below holds exactly one "?", so callers bind the id alone whichever
    // branch was taken.
    const QString tableName = name(t.name);
    if (byProject) {
        if (tableName == QLatin1String("PROJECTS"))
            return QStringLiteral("PR_ID = ?");
        // A direct project link is looked for among all links before any scenario link is
        // considered. REPORTS has both RE_PR_ID and RE_SC_ID, and is thus selected by RE_PR_ID,
        // which also finds reports that name no scenario.
        for (const Link& link : parentLinks(t))
            if (name(link.parent->name) == QLatin1String("PROJECTS"))
                return link.column + QStringLiteral(" = ?");
        // Without a project link the rows are reached through the project's scenarios: SCAT_POINTS
        // gives "SP_SC_ID IN (SELECT SC_ID FROM SCENARIOS WHERE SC_PR_ID = ?)".
        for (const Link& link : parentLinks(t))
            if (name(link.parent->name) == QLatin1String("SCENARIOS"))
                return link.column + QStringLiteral(" IN (SELECT SC_ID FROM SCENARIOS WHERE SC_PR_ID = ?)");
        return {};
    }
    if (tableName == QLatin1String("SCENARIOS"))
        return QStringLiteral("SC_ID = ?");
    // SCENARIOS has to be handled before this loop, since parentLinks() never reports a table as
    // its own parent.
    for (const Link& link : parentLinks(t))
        if (name(link.parent->name) == QLatin1String("SCENARIOS"))
            return link.column + QStringLiteral(" = ?");
    return {};
}

} // namespace

// KELB_BIN_DIR must expand to a string literal, as QStringLiteral accepts nothing else.
QString masterPath(const QString& fileName) {
    return QStringLiteral(KELB_BIN_DIR) + QLatin1Char('/') + fileName;
}

MasterCopy::MasterCopy(const QString& fileName) : mDatabase(masterPath(fileName)) {}

// Runs in the shared transaction and does not commit; the change is visible to the other helpers
// at once, but outlasts the transaction only if the test calls commit().
void MasterCopy::exec(const QString& sql, const QVariantList& params) {
    plat::db::Statement statement(&transaction(), sql);
    bind(statement, params);
    statement.execute();
}

// Reads the returned key from output column 0 straight after execute(), without opening a cursor,
// so the SQL must end in a RETURNING clause with the key first.
qint64 MasterCopy::insert(const QString& sql, const QVariantList& params) {
    plat::db::Statement statement(&transaction(), sql);
    bind(statement, params);
    statement.execute();
    return statement.asInt64(0);
}

// Fetches at most one row and ignores the rest. A null stored in that row gives the same result as
// no row at all; use count() where the difference matters.
QVariant MasterCopy::scalar(const QString& sql, const QVariantList& params) {
    plat::db::Statement statement(&transaction(), sql);
    bind(statement, params);
    statement.open();
    QVariant result;
    if (!statement.eof())
        result = statement.value(0);
    statement.close();
    return result;
}

// Collects the whole result and closes the cursor before returning, so a caller can run further
// statements while looping over the rows.
std::vector<QVariantList> MasterCopy::rows(const QString& sql, const QVariantList& params) {
    plat::db::Statement statement(&transaction(), sql);
    bind(statement, params);
    statement.open();
    std::vector<QVariantList> result;
    // open() already stands on the first row, hence the values are read before next() moves on.
    while (!statement.eof()) {
        QVariantList row;
        for (int i = 0; i < statement.fieldCount(); ++i)
            row << statement.value(i);
        result.push_back(row);
        statement.next();
    }
    statement.close();
    return result;
}

// Both texts are pasted into the SQL, so \p table may also be a join with aliases, as the index
// test uses it. COUNT(*) yields a row even for an empty table, so the result is then 0.
qint64 MasterCopy::count(const QString& table, const QString& where, const QVariantList& params) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return scalar(sql, params).toLongLong();
}

// Takes the text up to and including the first underscore, "SC_ID" giving "SC_". Only the first
// column is asked because a later one may deviate: EDGE_EFFECT has a column SF_PERCENT_HR among
// its EF_ columns.
QString prefixOf(const schema::Table& t) {
    // Every table's first column begins with the table's prefix.
    const QString first = name(t.columns[0].name);
    return first.left(first.indexOf(QLatin1Char('_')) + 1);
}

// Compares the whole prefix with its underscore, so "SP_" does not match the "SPD_" of
// SCAT_POINTS_DYNAMIC. The result points into schema::kTables itself, which lets parentLinks()
// compare tables by address.
const schema::Table* tableByPrefix(const QString& prefix) {
    for (const auto& t : schema::kTables)
        if (prefixOf(t) == prefix)
            return &t;
    return nullptr;
}

const schema::Table* tableByName(const QString& tableName) {
    for (const auto& t : schema::kTables)
        if (name(t.name) == tableName)
            return &t;
    return nullptr;
}

// Derives the links from column names alone, not from constraints in the database. A new link
// column is picked up by orphans(), contentOf() and the index test as soon as it follows the
// naming pattern.
std::vector<Link> parentLinks(const schema::Table& t) {
    std::vector<Link> links;
    const QString prefix = prefixOf(t);
    for (std::size_t i = 0; i < t.columnCount; ++i) {
        const QString column = name(t.columns[i].name);
        if (column == name(t.key) || !column.startsWith(prefix) || !column.endsWith(QLatin1String("_ID")))
            continue;
        // Cuts off the table's own prefix and the final "ID" but keeps the underscore before it,
        // because prefixes include theirs: SPD_SP_ID has 9 characters, 9 - 4 - 2 = 3, which leaves
        // "SP_" and leads to SCAT_POINTS.
        const QString middle = column.mid(prefix.size(), column.size() - prefix.size() - 2);
        // Nothing is left when the column is just the prefix and "ID" but is not listed as the
        // key; it names no other table.
        if (middle.isEmpty())
            continue;
        // A middle part that is no table's prefix gives no link: RG_PR_REG_GROUP_ID yields
        // "PR_REG_GROUP_" and is passed over although it starts like a project link. A link to the
        // table itself is dropped too.
        if (const schema::Table* parent = tableByPrefix(middle); parent && parent != &t)
            links.push_back({column, parent});
    }
    return links;
}

// Runs one query for each parent link. A missing parent is reported once for each child row that
// names it, so the same line can appear several times.
QStringList orphans(MasterCopy& db) {
    QStringList found;
    for (const auto& t : schema::kTables) {
        for (const Link& link : parentLinks(t)) {
            // Null links are left out, since a row without a parent is no orphan. The parent table
            // must have a key, as its name goes into %4.
            const QString sql =
                QStringLiteral("SELECT C.%1 FROM %2 C WHERE C.%1 IS NOT NULL AND NOT EXISTS "
                               "(SELECT 1 FROM %3 P WHERE P.%4 = C.%1)")
                    .arg(link.column, name(t.name), name(link.parent->name), name(link.parent->key));
            for (const QVariantList& row : db.rows(sql))
                found << QStringLiteral("%1.%2 = %3").arg(name(t.name), link.column, valueText(row[0]));
        }
    }
    return found;
}

// Counts inside the shared transaction, so uncommitted rows are included; two results can be
// compared directly with ==.
std::map<QString, qint64> rowCounts(MasterCopy& db) {
    std::map<QString, qint64> counts;
    for (const auto& t : schema::kTables)
        counts[name(t.name)] = db.count(name(t.name));
    return counts;
}

// Three rows with greatest key 7 give "3/7", and an empty table gives "0/<null>" because MAX over
// no rows is null. The key part reveals a deletion balanced by an insertion under a higher key;
// edits to other columns do not show.
std::map<QString, QString> databaseState(MasterCopy& db) {
    std::map<QString, QString> state;
    for (const auto& t : schema::kTables) {
        QString text = QString::number(db.count(name(t.name)));
        // A table without a key has no column to take MAX of and is described by its count alone.
        if (!t.key.empty())
            text +=
                QLatin1Char('/') +
                valueText(db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(name(t.key), name(t.name))));
        state[name(t.name)] = text;
    }
    return state;
}

// Makes rows comparable between an original and its copy, whose keys differ. Equal rows stay as
// repeated lines, so the number of rows is compared along with their values.
QStringList contentOf(MasterCopy& db, const schema::Table& t, qint64 id, bool byProject,
                      const QStringList& skip) {
    const QString condition = ownerCondition(t, byProject);
    if (condition.isEmpty())
        return {};
    // The key and the parent links are numbered anew in a copy and would make every row differ, so
    // they are left out together with the caller's own exceptions.
    QStringList left = skip;
    left << name(t.key);
    for (const Link& link : parentLinks(t))
        left << link.column;
    QStringList result;
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columnList(t), name(t.name), condition);
    for (const QVariantList& row : db.rows(sql, {id})) {
        QStringList cells;
        // row holds the values in the order of columnList(), so both are indexed by the same i;
        // skipped columns are still selected to keep the positions aligned.
        for (std::size_t i = 0; i < t.columnCount; ++i)
            if (!left.contains(name(t.columns[i].name)))
                cells << name(t.columns[i].name) + QLatin1Char('=') + valueText(row[int(i)]);
        result << cells.join(QStringLiteral("; "));
    }
    // The query has no ORDER BY; without sorting, equal contents could compare as different.
    result.sort();
    return result;
}

// Gives an empty list both for a table with no owner link and for one without a key. The order is
// whatever the database returns, so sort before comparing.
std::vector<qint64> keysOf(MasterCopy& db, const schema::Table& t, qint64 id, bool byProject) {
    std::vector<qint64> keys;
    const QString condition = ownerCondition(t, byProject);
    if (condition.isEmpty() || t.key.empty())
        return keys;
    for (const QVariantList& row : db.rows(
             QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(name(t.key), name(t.name), condition), {id}))
        keys.push_back(row[0].toLongLong());
    return keys;
}

// SCENARIOS itself is not listed, because parentLinks() drops links of a table to itself.
std::vector<const schema::Table*> scenarioTables() {
    std::vector<const schema::Table*> tables;
    for (const auto& t : schema::kTables) {
        if (t.name == "REPORTS")
            continue; // a report belongs to its project and only names a scenario
        for (const Link& link : parentLinks(t))
            if (link.parent->name == "SCENARIOS") {
                tables.push_back(&t);
                // One scenario link is enough; going on could list the table twice.
                break;
            }
    }
    return tables;
}

// Uses the same condition as contentOf() and keysOf(), so it lists exactly the tables they can
// select by project, PROJECTS itself included.
std::vector<const schema::Table*> projectTables() {
    std::vector<const schema::Table*> tables;
    for (const auto& t : schema::kTables)
        if (!ownerCondition(t, true).isEmpty())
            tables.push_back(&t);
    return tables;
}

// Inserts from parent to child, because each row needs the key returned for the row above it.
// Nothing is committed here. PR_CODE holds 30 characters, so \p code has to fit in that.
FixtureProject makeFixtureProject(MasterCopy& db, const QString& code) {
    FixtureProject f;
    // Only the length of the code counts: "P1" gives 2000 and "P10" gives 3000, while two codes of
    // equal length share their coordinates.
    const double base = code.size() * 1000.0; // makes the projects' values differ
    f.project =
        db.insert("INSERT INTO PROJECTS (PR_CODE, PR_DESCR, PR_DATE, PR_COMMENT, PR_UNITS, PR_TANB, PR_BS) "
                  "VALUES (?, ?, ?, ?, 1, 2.1, 0.35) RETURNING PR_ID",
                  {code, code + " Description", QDateTime(QDate(2024, 3, 5), QTime(14, 25, 36)), "comment"});

    // Scenario with rectangular parcels, scattered points and a surface grid.
    f.rectScenario = db.insert(
        "INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE, SC_DESCR, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, "
        "SC_UNITS, SC_MAP_FILE_SIZE, SC_SB_SMAX_MIN) VALUES (?, 'Scenario01', 'rect', 0, 2, 1, 6, 40) "
        "RETURNING SC_ID",
        {f.project});
    // The explicit length 6 keeps the trailing zero byte, which would be lost if the text were
    // read up to its terminator; it agrees with SC_MAP_FILE_SIZE above.
    db.exec("INSERT INTO SCENARIO_MAPS (SM_SC_ID, SM_DATA, SM_FLAG) VALUES (?, ?, 1)",
            {f.rectScenario, QByteArray("0\nDXF\0", 6)});
    // With a base of 2000 the parcels span 2000 to 2150 and 2200 to 2350, leaving a gap of 50
    // between them.
    for (int i = 0; i < 2; ++i)
        f.rectParcels.push_back(
            db.insert("INSERT INTO RECT_PANELS (RP_SC_ID, RP_CODE, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, "
                      "RP_SOUTH_BOUNDARY, RP_NORTH_BOUNDARY, RP_ELEVATION, RP_EXTR_THICKNESS, RP_TANB) "
                      "VALUES (?, ?, ?, ?, 0, 100, -300, 2.5, 2) RETURNING RP_ID",
                      {f.rectScenario, QStringLiteral("RECT%1").arg(i + 1), base + i * 200.0,
                       base + i * 200.0 + 150.0}));
    for (int i = 0; i < 3; ++i) {
        const qint64 sp = db.insert(
            "INSERT INTO SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ORDER, SP_X, SP_Y, SP_Z, SP_SU_MEASURED, SP_SU, "
            "SP_DATE_MEASURED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING SP_ID",
            {f.rectScenario, QStringLiteral("P%1").arg(i + 1), i + 1, base + i * 10.0, 5.0, 100.0 + i,
             -0.1 * i, -0.11 * i, QDateTime(QDate(2024, 6, 1), QTime(8, 30))});
        f.points.push_back(sp);
        // Each point gets a measurement and a result at the same two face distances, -50 and -25,
        // so the rows of both tables pair up.
        for (int k = 0; k < 2; ++k) {
            db.exec("INSERT INTO SCAT_POINTS_DYNAMIC (SPD_SP_ID, SPD_SC_ID, SPD_DIST_TO_FACE, SPD_SU) "
                    "VALUES (?, ?, ?, ?)",
                    {sp, f.rectScenario, -50.0 + 25.0 * k, -0.01 * (i + k)});
            // Here the scenario column comes before the point column, the reverse of the insert
            // above, and the values follow suit because binding goes by position.
            db.exec(
                "INSERT INTO SCAT_POINTS_DYN_RESULTS (SPDR_SC_ID, SPDR_SP_ID, SPDR_DIST_TO_FACE, SPDR_SU, "
                "SPDR_SU_FINAL) VALUES (?, ?, ?, ?, ?)",
                {f.rectScenario, sp, -50.0 + 25.0 * k, -0.02 * (i + k), -0.2 * i});
        }
    }
    // The figures agree with each other and with the loops below: x from 0 to 20 by 10 makes 3
    // columns, y from 0 to 10 by 10 makes 2 rows, together 6 nodes. Change them together.
    f.grid = db.insert(
        "INSERT INTO GRID_POINTS (GP_SC_ID, GP_CODE, GP_XMIN, GP_XMAX, GP_XSTEP, GP_YMIN, GP_YMAX, GP_YSTEP, "
        "GP_GRID_COLUMNS, GP_GRID_ROWS, GP_GPD_NO_POINTS, GP_ELEVATION_AVG) "
        "VALUES (?, 'GRID01', 0, 20, 10, 0, 10, 10, 3, 2, 6, 100) RETURNING GP_ID",
        {f.rectScenario});
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 3; ++col) {
            // The last node, row 2 and column 3, gets a null GPD_Z so that a node without
            // elevation is covered too; the others get 100 + col + 10 * row, for example 111 for
            // the first.
            const qint64 node =
                db.insert("INSERT INTO GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, GPD_Z, "
                          "GPD_COL, GPD_ROW, "
                          "GPD_SU) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING GPD_ID",
                          {f.rectScenario, f.grid, (col - 1) * 10.0, (row - 1) * 10.0,
                           (row == 2 && col == 3) ? QVariant() : QVariant(100.0 + col + 10 * row), col, row,
                           -0.001 * col * row});
            for (int k = 0; k < 2; ++k)
                db.exec("INSERT INTO GRID_POINT_DYN_RESULTS (GPDR_GPD_ID, GPDR_GP_ID, GPDR_SC_ID, "
                        "GPDR_DIST_TO_FACE, "
                        "GPDR_SU, GPDR_SU_FINAL) VALUES (?, ?, ?, ?, ?, ?)",
                        {node, f.grid, f.rectScenario, 10.0 * k, -0.003 * k * col, -0.001 * col * row});
        }
    // The first run reproduces the measured values of the points and the second doubles them: the
    // third point (i = 2) gets -0.2 and -0.4 against a measured -0.2.
    for (int run = 0; run < 2; ++run) {
        const qint64 sbr = db.insert(
            "INSERT INTO STATIC_CALIB_RESULTS (SBR_SC_ID, SBR_ORDER, SBR_TANB, SBR_RMSE) VALUES (?, ?, ?, ?) "
            "RETURNING SBR_ID",
            {f.rectScenario, run + 1, 1.8 + run * 0.1, 0.05 * (run + 1)});
        for (std::size_t i = 0; i < f.points.size(); ++i)
            db.exec("INSERT INTO STATIC_CALIB_RESULTS_DET (SBRD_SBR_ID, SBRD_SC_ID, SBRD_SP_ID, SBRD_ORDER, "
                    "SBRD_SU, SBRD_SU_MEASURED) VALUES (?, ?, ?, ?, ?, ?)",
                    {sbr, f.rectScenario, f.points[i], int(i + 1), -0.1 * (run + 1) * double(i),
                     -0.1 * double(i)});
    }
    const qint64 dbr =
        db.insert("INSERT INTO DYNAM_CALIB_RESULTS (DBR_SC_ID, DBR_ORDER, DBR_TIME_FACTOR, DBR_RMSE) "
                  "VALUES (?, 1, 3.5, 0.07) RETURNING DBR_ID",
                  {f.rectScenario});
    for (std::size_t i = 0; i < f.points.size(); ++i)
        db.exec("INSERT INTO DYNAM_CALIB_RESULTS_DET (DBRD_DBR_ID, DBRD_SC_ID, DBRD_SP_ID, DBRD_ORDER, "
                "DBRD_DIST_TO_FACE, DBRD_SU) VALUES (?, ?, ?, ?, ?, ?)",
                {dbr, f.rectScenario, f.points[i], int(i + 1), 25.0 * double(i), -0.05 * double(i)});

    // Scenario with polygonal parcels and one scattered point.
    f.polyScenario = db.insert(
        "INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE, SC_DESCR, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, SC_UNITS) "
        "VALUES (?, 'Scenario02', 'poly', 1, 1, 1) RETURNING SC_ID",
        {f.project});
    // No map data is given here, in contrast to the other scenario's map, so both kinds of row
    // occur.
    db.exec("INSERT INTO SCENARIO_MAPS (SM_SC_ID, SM_FLAG) VALUES (?, 0)", {f.polyScenario});
    for (int i = 0; i < 2; ++i) {
        const qint64 pp = db.insert(
            "INSERT INTO POLY_PANELS (PP_SC_ID, PP_CODE, PP_ELEVATION, PP_EXTR_THICKNESS, PP_SUBS_FACTOR, "
            "PP_TANB, "
            "PP_BS_STRAIN, PP_EDGE_EFFECT_AVERAGE) VALUES (?, ?, -250, 2, ?, 2.2, 0.3, ?) RETURNING PP_ID",
            {f.polyScenario, QStringLiteral("POLY%1").arg(i + 1), 60.0 + i, 10.0 + i});
        f.polyParcels.push_back(pp);
        const double x0 = base + i * 300.0;
        // Four corners of a 100 by 80 rectangle in walking order; the first is not repeated at the
        // end. PPP_ORDER keeps that order from 1 to 4.
        const double corners[4][2] = {{x0, 0}, {x0 + 100, 0}, {x0 + 100, 80}, {x0, 80}};
        for (int k = 0; k < 4; ++k)
            db.exec("INSERT INTO POLY_PANEL_POINTS (PPP_PP_ID, PPP_SC_ID, PPP_ORDER, PPP_X, PPP_Y, PPP_Z) "
                    "VALUES (?, ?, ?, ?, ?, -250)",
                    {pp, f.polyScenario, k + 1, corners[k][0], corners[k][1]});
    }
    // This key is not added to f.points, which covers the rectangular scenario only, so the
    // project has four scattered points while f.points holds three.
    const qint64 polyPoint =
        db.insert("INSERT INTO SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ORDER, SP_X, SP_Y, SP_Z) "
                  "VALUES (?, 'Q1', 1, 50, 40, 90) RETURNING SP_ID",
                  {f.polyScenario});
    // This point has a dynamic measurement but no row in SCAT_POINTS_DYN_RESULTS.
    db.exec("INSERT INTO SCAT_POINTS_DYNAMIC (SPD_SP_ID, SPD_SC_ID, SPD_DIST_TO_FACE, SPD_SU) VALUES (?, ?, "
            "10, -0.2)",
            {polyPoint, f.polyScenario});

    // Single-panel tool cases and a report.
    f.profile = db.insert(
        "INSERT INTO PROF_FUNCTION (PF_PR_ID, PF_CODE, PF_PANEL_WIDTH, PF_ZERO_SUBS_PERCENT, PF_EXTR_RATIO) "
        "VALUES (?, 'Prof01', 250, 2.5, 0.75) RETURNING PF_ID",
        {f.project});
    for (int i = 0; i < 3; ++i)
        db.exec("INSERT INTO PROF_FUNCTION_RESULTS (PFR_PF_ID, PFR_PR_ID, PFR_DISTANCE, PFR_SUBSIDENCE) "
                "VALUES (?, ?, ?, ?)",
                {f.profile, f.project, 10.0 * i, -1.0 + 0.3 * i});
    f.superCrit = db.insert("INSERT INTO SUPER_CRIT_SF (SF_PR_ID, SF_CODE, SF_PANEL_WIDTH, SF_SSF) VALUES "
                            "(?, 'SSF01', 300, 61.5) "
                            "RETURNING SF_ID",
                            {f.project});
    // SF_PERCENT_HR is a real column of EDGE_EFFECT in spite of its foreign prefix.
    f.edgeEffect = db.insert("INSERT INTO EDGE_EFFECT (EF_PR_ID, EF_CODE, SF_PERCENT_HR, EF_EDGE_EFFECT) "
                             "VALUES (?, 'EE01', 30, 12.5) "
                             "RETURNING EF_ID",
                             {f.project});
    f.drillhole = db.insert(
        "INSERT INTO DRILLHOLES (DH_PR_ID, DH_CODE, DH_X, DH_Y) VALUES (?, 'DH01', 1, 2) RETURNING DH_ID",
        {f.project});
    db.exec("INSERT INTO DRILLHOLE_DATA (DD_DH_ID, DD_PR_ID, DD_START_DEPTH, DD_THICKNESS, DD_DESCRIPTION, "
            "DD_HR_OPT) "
            "VALUES (?, ?, 0, 12, 'shale', 0)",
            {f.drillhole, f.project});
    // The second layer starts at depth 12, where the first one, 12 thick from 0, ends.
    db.exec("INSERT INTO DRILLHOLE_DATA (DD_DH_ID, DD_PR_ID, DD_START_DEPTH, DD_THICKNESS, DD_DESCRIPTION, "
            "DD_HR_OPT) "
            "VALUES (?, ?, 12, 8, 'sandstone', 1)",
            {f.drillhole, f.project});
    // Comes last because it names the project, a scenario and a profile case, whose keys must all
    // be known.
    f.report = db.insert("INSERT INTO REPORTS (RE_PR_ID, RE_SC_ID, RE_PF_ID, RE_CODE, RE_TYPE) VALUES (?, ?, "
                         "?, 'Report01', 0) "
                         "RETURNING RE_ID",
                         {f.project, f.rectScenario, f.profile});
    return f;
}

} // namespace kelb::test
