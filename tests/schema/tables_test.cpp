// Contract tests of the built master databases: tables, columns, types, keys and database options.
#include "tests/schema/schema_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <set>

using namespace kelb;
using kelb::test::MasterCopy;

namespace {

// Repeats the helper of schema_fixture.cpp, which is local to that file.
QString name(std::string_view text) {
    return QString::fromLatin1(text.data(), int(text.size()));
}

// The declared type of a column as the scripts write it, read back from the system tables.
QString typeText(const QVariantList& row) {
    // The positions follow the SELECT in columnsInDatabase(), with the column name at 0. A null
    // scale, precision or length reads as 0.
    const int type = row[1].toInt();
    const int scale = row[2].toInt();
    const int precision = row[3].toInt();
    const int charLength = row[4].toInt();
    // A NUMERIC is stored as a scaled integer with a negative scale, so NUMERIC(9,2) has the type
    // code of an integer and scale -2. Testing this after the switch would report it as INTEGER.
    if ((type == 7 || type == 8 || type == 16) && scale < 0)
        return QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-scale);
    switch (type) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 35:
        return QStringLiteral("DATE"); // dialect 1: a date with a time of day
    case 37:
        // The length is counted in characters, as in the declaration, not in bytes.
        return QStringLiteral("VARCHAR(%1)").arg(charLength);
    case 261:
        return QStringLiteral("BLOB");
    default:
        // An unlisted code is not an error here; its number appears in the failure message of the
        // comparison instead.
        return QStringLiteral("type %1").arg(type);
    }
}

// RDB$RELATION_FIELDS knows a table's columns and their positions, while the type sits in
// RDB$FIELDS, reached through RDB$FIELD_SOURCE. Names are trimmed because system names can be
// padded with blanks. An unknown table gives an empty list.
std::vector<std::pair<QString, QString>> columnsInDatabase(MasterCopy& db, const QString& table) {
    std::vector<std::pair<QString, QString>> columns;
    for (const QVariantList& row : db.rows(
             "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, "
             "F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION",
             {table}))
        columns.emplace_back(row[0].toString(), typeText(row));
    return columns;
}

} // namespace

// Comparing whole sets catches a surplus table as well as a missing one. Views are listed in
// RDB$RELATIONS too, so a user-defined view would also fail the test.
TEST(Tables, EveryTableOfTheSchemaAndNoOther) {
    MasterCopy db;
    std::set<QString> inDatabase;
    for (const QVariantList& row :
         db.rows("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        inDatabase.insert(row[0].toString());
    std::set<QString> expected;
    for (const auto& t : schema::kTables)
        expected.insert(name(t.name));
    // The set merges equal names, so this also catches a table entered twice in schema::kTables.
    EXPECT_EQ(expected.size(), 27u);
    EXPECT_EQ(inDatabase, expected);
}

// Column counts of the tables as the schema's description lists them.
TEST(Tables, EachTableHasItsListedNumberOfColumns) {
    // The counts are written out rather than taken from schema::kTables, so a column dropped from
    // both the names header and the database is still noticed. Adding a column means changing its
    // number here.
    const std::vector<std::pair<const char*, int>> cases = {{"PROJECTS", 22},
                                                            {"SCENARIOS", 69},
                                                            {"SCENARIO_MAPS", 4},
                                                            {"RECT_PANELS", 44},
                                                            {"POLY_PANELS", 28},
                                                            {"POLY_PANEL_POINTS", 12},
                                                            {"SCAT_POINTS", 55},
                                                            {"SCAT_POINTS_DYNAMIC", 11},
                                                            {"GRID_POINTS", 24},
                                                            {"GRID_POINT_DETAILS", 30},
                                                            {"SCAT_POINTS_DYN_RESULTS", 43},
                                                            {"GRID_POINT_DYN_RESULTS", 24},
                                                            {"STATIC_CALIB_RESULTS", 15},
                                                            {"STATIC_CALIB_RESULTS_DET", 20},
                                                            {"DYNAM_CALIB_RESULTS", 15},
                                                            {"DYNAM_CALIB_RESULTS_DET", 25},
                                                            {"PROF_FUNCTION", 22},
                                                            {"PROF_FUNCTION_RESULTS", 5},
                                                            {"SUPER_CRIT_SF", 14},
                                                            {"EDGE_EFFECT", 14},
                                                            {"DRILLHOLES", 14},
                                                            {"DRILLHOLE_DATA", 7},
                                                            {"REGIONS", 4},
                                                            {"STATE_PARAMS", 11},
                                                            {"REPORTS", 21},
                                                            {"VERSION_DB", 3},
                                                            {"CHART_OPTS", 50}};
    MasterCopy db;
    // A table that does not exist counts 0 columns and fails as well.
    for (const auto& [table, columns] : cases)
        EXPECT_EQ(db.count("RDB$RELATION_FIELDS", "RDB$RELATION_NAME = ?", {table}), columns) << table;
}

// Names, types and order are compared in one go, so the type texts in the names header must be
// spelled exactly as typeText() writes them, for example "NUMERIC(9,1)".
TEST(Tables, EveryColumnOfTheNamesHeaderExistsInOrderWithItsType) {
    MasterCopy db;
    for (const auto& t : schema::kTables) {
        std::vector<std::pair<QString, QString>> expected;
        for (std::size_t i = 0; i < t.columnCount; ++i)
            expected.emplace_back(name(t.columns[i].name), name(t.columns[i].type));
        EXPECT_EQ(columnsInDatabase(db, name(t.name)), expected) << name(t.name);
    }
}

// Types the program's code depends on in particular.
TEST(Tables, TypesThatTheCodeDependsOn) {
    // These types are spelled out so that changing the header and the database together does not
    // go unnoticed. Near neighbours can differ: SC_SB_SMAX_MIN is INTEGER, SC_SB_SMAX_MAX is
    // DOUBLE PRECISION.
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"PROJECTS", "PR_COMMENT", "VARCHAR(10000)"},
        {"PROJECTS", "PR_CODE", "VARCHAR(30)"},
        {"PROJECTS", "PR_DATE", "DATE"},
        {"PROJECTS", "PR_UNITS", "SMALLINT"},
        {"SCENARIOS", "SC_CODE", "VARCHAR(30)"},
        {"SCENARIOS", "SC_SB_SMAX_MIN", "INTEGER"},
        {"SCENARIOS", "SC_SB_SMAX_MAX", "DOUBLE PRECISION"},
        {"SCENARIOS", "SC_MAP_FILE_NAME", "VARCHAR(255)"},
        {"SCENARIO_MAPS", "SM_DATA", "BLOB"},
        {"RECT_PANELS", "RP_CODE", "VARCHAR(20)"},
        {"GRID_POINT_DETAILS", "GPD_Z", "DOUBLE PRECISION"},
        {"PROF_FUNCTION", "PF_ZERO_SUBS_PERCENT", "NUMERIC(9,1)"},
        {"PROF_FUNCTION", "PF_EXTR_RATIO", "NUMERIC(9,2)"},
        {"EDGE_EFFECT", "SF_PERCENT_HR", "DOUBLE PRECISION"},
        {"DRILLHOLES", "DH_CODE", "VARCHAR(30)"},
        {"REPORTS", "RE_COMMENT", "VARCHAR(100)"},
        {"CHART_OPTS", "CT_BOTTOM_MINX_DT", "DATE"},
        {"CHART_OPTS", "CT_F16", "VARCHAR(30)"},
    };
    MasterCopy db;
    for (const auto& [table, column, type] : cases) {
        // Without this flag a missing column would pass, because the comparison inside the loop
        // would simply never run.
        bool found = false;
        for (const auto& [c, t] : columnsInDatabase(db, table))
            if (c == QLatin1String(column)) {
                found = true;
                EXPECT_EQ(t, QLatin1String(type)) << table << "." << column;
            }
        EXPECT_TRUE(found) << table << "." << column;
    }
}

// The version is kept as text, so the leading zeros must come back. The single row expected at the
// end relies on the table being empty in a fresh master, and the insert stays uncommitted in this
// test's own copy.
TEST(Tables, TheVersionTableHoldsAProgramVersionText) {
    MasterCopy db;
    db.exec(
        "INSERT INTO VERSION_DB (VS_COMMENT, VS_VERSION_APP, VS_VERSION_DB) VALUES ('', '07.00.00.00', 1)");
    EXPECT_EQ(db.scalar("SELECT VS_VERSION_APP FROM VERSION_DB").toString(), QStringLiteral("07.00.00.00"));
    EXPECT_EQ(db.count("VERSION_DB"), 1);
}

TEST(Tables, EachKeyIsThePrimaryKeyOfItsTable) {
    MasterCopy db;
    for (const auto& t : schema::kTables) {
        // A constraint leads to its index, and the index segments name the key columns, one row
        // for each column.
        const auto keyColumns =
            db.rows("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                    "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
                    {name(t.name)});
        // A table declared without a key must not have a primary key in the database either.
        if (t.key.empty()) {
            EXPECT_TRUE(keyColumns.empty()) << name(t.name);
            continue;
        }
        // Exactly one column is required, which rules out compound keys. It is an ASSERT because
        // the next line reads element 0; a failure ends the test, leaving later tables unchecked.
        ASSERT_EQ(keyColumns.size(), 1u) << name(t.name);
        EXPECT_EQ(keyColumns[0][0].toString(), name(t.key));
    }
}

// The dialect matters to the other tests as well: only in dialect 1 does DATE carry a time of day,
// as typeText() assumes.
TEST(Tables, TheMasterIsDialectOneWithWin1252TextsAndEightKilobytePages) {
    MasterCopy db;
    const auto rows = db.rows("SELECT MON$SQL_DIALECT, MON$PAGE_SIZE FROM MON$DATABASE");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toInt(), 8192);
    // This is the default character set of the database, which applies to text columns declared
    // without one of their own.
    EXPECT_EQ(db.scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").toString(),
              QStringLiteral("WIN1252"));
}

TEST(Tables, BothMastersShipTheSameSchema) {
    // Checked first so that a missing second master is reported as such, before a copy of it is
    // attempted.
    ASSERT_TRUE(QFile::exists(kelb::test::masterPath(QStringLiteral("KELB7_MASTER5.FDB"))));
    MasterCopy first(QStringLiteral("KELB7_Master.FDB"));
    MasterCopy second(QStringLiteral("KELB7_MASTER5.FDB"));
    // Each column becomes one line such as "TABLE.COLUMN:8", and the sorting lets the two lists be
    // compared element by element. Lengths and scales are not part of the line.
    const QString listing = QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ':' || F.RDB$FIELD_TYPE "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
    EXPECT_EQ(first.rows(listing), second.rows(listing));
    // Stored procedures are compared by name and source text.
    const QString routines = QStringLiteral(
        "SELECT TRIM(RDB$PROCEDURE_NAME) || ':' || RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES ORDER BY 1");
    EXPECT_EQ(first.rows(routines), second.rows(routines));
}

// Position 0 is required because a compound index helps a search by the link only when the link is
// its leading column. Several indices may qualify, hence at least 1.
TEST(Tables, ParentLinksAreIndexed) {
    MasterCopy db;
    for (const auto& t : schema::kTables)
        for (const auto& link : kelb::test::parentLinks(t))
            EXPECT_GE(
                db.count("RDB$INDEX_SEGMENTS S JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME",
                         "I.RDB$RELATION_NAME = ? AND S.RDB$FIELD_NAME = ? AND S.RDB$FIELD_POSITION = 0",
                         {name(t.name), link.column}),
                1)
                << name(t.name) << "." << link.column.toStdString();
}

// Only the regional presets come with a new database; every other table starts empty.
TEST(Tables, TheMasterShipsNoRowsButTheRegionalPresets) {
    MasterCopy db;
    for (const auto& t : schema::kTables) {
        const QString table = name(t.name);
        // A further table that ships with rows has to be added to this condition, otherwise the
        // test expects it to be empty.
        if (table == QLatin1String("REGIONS") || table == QLatin1String("STATE_PARAMS"))
            EXPECT_GT(db.count(table), 0) << table;
        else
            EXPECT_EQ(db.count(table), 0) << table;
    }
}

// Each shipped state preset is pre-loaded, under a region of the regional group, and found again
// by its region's and its own name alone (what an update of an older database keys them by); the
// key generators start past the shipped keys, so a user's first row takes a key of its own. Both
// masters ship the same presets.
TEST(Tables, TheShippedPresetsAreKeyedByTheirNames) {
    // The keys are left out, so the masters may number their presets differently. The checks below
    // address columns by position: 0 is the group, 2 the region, 4 the state and 11 the preloaded
    // flag.
    const QString presets = QStringLiteral(
        "SELECT R.RG_PR_REG_GROUP_ID, R.RG_ORDER, R.RG_REGION, S.ST_ORDER, S.ST_STATE, S.ST_TANB, "
        "S.ST_ANGLE, "
        "S.ST_HARDROCK, S.ST_BS, S.ST_SLOPE_COEFF, S.ST_TIME_FACTOR, S.ST_PRELOADED_OPT FROM STATE_PARAMS S "
        "JOIN REGIONS R ON R.RG_ID = S.ST_RG_ID ORDER BY R.RG_ORDER, S.ST_ORDER");
    MasterCopy first(QStringLiteral("KELB7_Master.FDB"));
    MasterCopy second(QStringLiteral("KELB7_MASTER5.FDB"));
    const auto shipped = first.rows(presets);
    EXPECT_EQ(second.rows(presets), shipped);
    // The inner join drops a preset whose region is missing, so equal counts show that each preset
    // has one.
    EXPECT_EQ(qint64(shipped.size()), first.count("STATE_PARAMS"));
    for (const auto& row : shipped) {
        EXPECT_EQ(row[0].toInt(), 0) << row[2].toString();
        EXPECT_EQ(row[11].toInt(), 1) << row[4].toString();
    }
    // No region may be without presets. NOT IN would find nothing if some ST_RG_ID were null, but
    // the count comparison above already fails in that case.
    EXPECT_EQ(first.count("REGIONS", "RG_ID NOT IN (SELECT ST_RG_ID FROM STATE_PARAMS)"), 0);
    // Counts the groups that occur more than once, so 0 means that a region's name is unique
    // within its group. GROUP BY 1, 2 refers to the selected columns by position.
    EXPECT_EQ(
        first
            .scalar("SELECT COUNT(*) FROM (SELECT RG_PR_REG_GROUP_ID, RG_REGION FROM REGIONS GROUP BY 1, "
                    "2 HAVING COUNT(*) > 1)")
            .toInt(),
        0);
    // A state's name has to be unique only within its region; the same name may occur under
    // another one.
    EXPECT_EQ(first
                  .scalar("SELECT COUNT(*) FROM (SELECT ST_RG_ID, ST_STATE FROM STATE_PARAMS GROUP BY 1, 2 "
                          "HAVING COUNT(*) > 1)")
                  .toInt(),
              0);
    // GEN_ID with step 0 reads the generator without advancing it. Equality is enough because the
    // next key is drawn by stepping first: with a greatest key of 12 and the generator at 12, a
    // step of 1 gives 13.
    EXPECT_GE(first.scalar("SELECT GEN_ID(GEN_REGIONS_ID, 0) FROM RDB$DATABASE").toLongLong(),
              first.scalar("SELECT MAX(RG_ID) FROM REGIONS").toLongLong());
    EXPECT_GE(first.scalar("SELECT GEN_ID(GEN_STATE_PARAMS_ID, 0) FROM RDB$DATABASE").toLongLong(),
              first.scalar("SELECT MAX(ST_ID) FROM STATE_PARAMS").toLongLong());
}
