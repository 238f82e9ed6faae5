// Key generators, key-assigning triggers, column defaults and dialect-1 value behaviour of the master.
#include "tests/schema/schema_fixture.h"

#include "platform/db/statement.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>

using namespace kelb;
using kelb::test::MasterCopy;

namespace {

// Checks how the master database fills in and stores values: keys drawn by generators and
// triggers, column defaults, and the dialect-1 treatment of dates, numbers and text. Each test
// works on its own copy, so generator values moved by one test do not reach another. The key tests
// walk the schema's table list and compare a generator's value before and after inserts, while the
// value tests write a row and read it back.
QString name(std::string_view text) {
    return QString::fromLatin1(text.data(), int(text.size()));
}

// A step of 0 reads the generator without advancing it. The name goes into the statement text
// because a generator cannot be a bound parameter.
qint64 generatorValue(MasterCopy& db, std::string_view generator) {
    return db.scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(name(generator)))
        .toLongLong();
}

} // namespace

TEST(GeneratorsTriggers, EveryKeyedTableHasItsGeneratorAndTrigger) {
    MasterCopy db;
    int keyed = 0;
    for (const auto& t : schema::kTables) {
        // Tables without a key of their own have no generator to look for.
        if (t.key.empty())
            continue;
        ++keyed;
        EXPECT_EQ(db.count("RDB$GENERATORS", "RDB$GENERATOR_NAME = UPPER(?)", {name(t.generator)}), 1)
            << name(t.generator);
        // Trigger type 1 is BEFORE INSERT, the moment when a missing key can still be filled in.
        // The table name is compared as it stands, so the schema list must spell it the way the
        // server stores it.
        EXPECT_EQ(db.count("RDB$TRIGGERS",
                           "RDB$RELATION_NAME = ? AND RDB$TRIGGER_TYPE = 1 AND RDB$TRIGGER_INACTIVE = 0",
                           {name(t.name)}),
                  1)
            << name(t.name);
    }
    // Pins the number of keyed tables, so a table that loses its key in the list cannot drop out
    // of the loop unnoticed. Adding or removing a keyed table means changing this number.
    EXPECT_EQ(keyed, 26);
}

TEST(GeneratorsTriggers, AnInsertWithoutKeyTakesTheGeneratorsNextValue) {
    MasterCopy db;
    for (const auto& t : schema::kTables) {
        if (t.key.empty())
            continue;
        // Read before the inserts because the master may ship with rows, so no fixed start value
        // can be expected.
        const qint64 before = generatorValue(db, t.generator);
        // The key column is left out here, while the next insert names it with an explicit NULL.
        // The trigger has to treat both alike.
        const qint64 first = db.insert(
            QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(name(t.name), name(t.key)));
        const qint64 second = db.insert(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL) RETURNING %2").arg(name(t.name), name(t.key)));
        EXPECT_EQ(first, before + 1) << name(t.name);
        EXPECT_EQ(second, before + 2) << name(t.name);
        // Each insert may draw one value only. From 7 the keys are 8 and 9 and the generator ends
        // at 9; a trigger that drew twice would leave a gap and fail here.
        EXPECT_EQ(generatorValue(db, t.generator), before + 2) << name(t.name);
    }
}

TEST(GeneratorsTriggers, AKeyDrawnByTheProgramIsKept) {
    MasterCopy db;
    for (const char* generator :
         {schema::generators::GEN_projects_ID, schema::generators::GEN_scenarios_ID,
          schema::generators::GEN_scenario_maps_ID, schema::generators::GEN_rect_panels_ID,
          schema::generators::GEN_poly_panels_ID, schema::generators::GEN_poly_panel_points_ID,
          schema::generators::GEN_scat_points_ID, schema::generators::GEN_scat_points_dynamic_ID,
          schema::generators::GEN_grid_points_ID, schema::generators::GEN_grid_point_details_ID,
          schema::generators::GEN_STATIC_CALIB_RESULTS_ID, schema::generators::GEN_Dynam_CALIB_RESULTS_ID}) {
        // The statement the program sends, the generator spelled as the code spells it.
        const qint64 drawn =
            db.scalar(
                  QStringLiteral("SELECT GEN_ID( %1, 1 ) FROM RDB$DATABASE").arg(QLatin1String(generator)))
                .toLongLong();
        // Only a positive value is required, since the start depends on the rows in the master.
        EXPECT_GE(drawn, 1) << generator;
    }
    const qint64 projectId = db.scalar("SELECT GEN_ID( GEN_projects_ID, 1 ) FROM RDB$DATABASE").toLongLong();
    // The key is supplied by the statement, so the trigger must leave it alone. If it drew a new
    // one, the lookups by the drawn keys below would find nothing.
    db.exec(QStringLiteral("Insert into projects (pr_id) values (%1)").arg(projectId));
    const qint64 scenarioId =
        db.scalar("SELECT GEN_ID( GEN_scenarios_ID, 1 ) FROM RDB$DATABASE").toLongLong();
    db.exec("INSERT INTO SCENARIOS (SC_ID, SC_PR_ID) VALUES (?, ?)", {scenarioId, projectId});
    EXPECT_EQ(db.count("PROJECTS", "PR_ID = ?", {projectId}), 1);
    EXPECT_EQ(db.count("SCENARIOS", "SC_ID = ? AND SC_PR_ID = ?", {scenarioId, projectId}), 1);
    // A row inserted next without its key does not collide with the drawn one.
    const qint64 next = db.insert(
        "INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE) VALUES (?, 'Next') RETURNING SC_ID", {projectId});
    // Greater rather than exactly one more: what matters is that the trigger and the program draw
    // from the same generator.
    EXPECT_GT(next, scenarioId);
}

TEST(GeneratorsTriggers, ANewRowIsFoundAgainByItsCodeAndParent) {
    MasterCopy db;
    const qint64 project = db.insert("INSERT INTO PROJECTS (PR_CODE) VALUES ('Project01') RETURNING PR_ID");
    db.exec("INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE) VALUES (?, 'Scenario01')", {project});
    const QVariant id =
        db.scalar("SELECT SC_ID FROM SCENARIOS WHERE SC_CODE = ? AND SC_PR_ID = ?", {"Scenario01", project});
    ASSERT_FALSE(id.isNull());
    // The insert was the last to draw from this generator, so its current value is the key of the
    // row just found.
    EXPECT_EQ(id.toLongLong(), generatorValue(db, schema::SCENARIOS::kGenerator));
}

// A key written by hand does not advance the generator, so later inserts could run into it. The
// procedure lifts the generator to the highest key in the table: 500 makes the next region 501,
// and 40 makes the next project 41.
TEST(GeneratorsTriggers, RunAutoExecMovesAGeneratorPastKeysGivenByHand) {
    MasterCopy db;
    db.exec("INSERT INTO REGIONS (RG_ID, RG_REGION) VALUES (500, 'Imported')");
    db.exec("INSERT INTO PROJECTS (PR_ID, PR_CODE) VALUES (40, 'Restored')");
    db.exec("EXECUTE PROCEDURE RUN_AUTO_EXEC");
    EXPECT_EQ(db.insert("INSERT INTO REGIONS (RG_REGION) VALUES ('New') RETURNING RG_ID"), 501);
    EXPECT_EQ(db.insert("INSERT INTO PROJECTS (PR_CODE) VALUES ('New') RETURNING PR_ID"), 41);
    // A generator ahead of its table is never moved back.
    db.exec("DELETE FROM PROJECTS");
    // The table is empty now, yet the generator must stay at 41, or keys that were already given
    // out would be used again.
    db.exec("EXECUTE PROCEDURE RUN_AUTO_EXEC");
    EXPECT_EQ(generatorValue(db, schema::PROJECTS::kGenerator), 41);
}

TEST(GeneratorsTriggers, DialectOneDateHoldsATimeOfDay) {
    MasterCopy db;
    // Hour, minute and second are all nonzero and different, so a column that kept only the day,
    // or mixed up the parts, would fail the comparison.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 25, 36));
    const qint64 id =
        db.insert("INSERT INTO PROJECTS (PR_CODE, PR_DATE) VALUES ('P', ?) RETURNING PR_ID", {when});
    EXPECT_EQ(db.scalar("SELECT PR_DATE FROM PROJECTS WHERE PR_ID = ?", {id}).toDateTime(), when);
    EXPECT_EQ(db.scalar("SELECT EXTRACT(HOUR FROM PR_DATE) FROM PROJECTS WHERE PR_ID = ?", {id}).toInt(), 14);
    // Text in a dialect-1 statement: double quotes are a string literal too.
    db.exec("UPDATE PROJECTS SET PR_DATE = \"2024-12-31 23:59:58\" WHERE PR_ID = ?", {id});
    EXPECT_EQ(db.scalar("SELECT PR_DATE FROM PROJECTS WHERE PR_ID = ?", {id}).toDateTime(),
              QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
}

TEST(GeneratorsTriggers, CreationDatesDefaultToTheTimeOfTheInsert) {
    MasterCopy db;
    // Two seconds of slack on either side absorb rounding of the stored time. The check assumes
    // that the server and the test read about the same clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const qint64 id = db.insert("INSERT INTO SCENARIOS (SC_CODE) VALUES ('S') RETURNING SC_ID");
    const QDateTime created =
        db.scalar("SELECT SC_DATE_CREATED FROM SCENARIOS WHERE SC_ID = ?", {id}).toDateTime();
    EXPECT_GE(created, before);
    EXPECT_LE(created, QDateTime::currentDateTime().addSecs(2));
    // The date of the last calculation has no default: a new scenario has not been calculated yet.
    EXPECT_TRUE(db.scalar("SELECT SC_DATE_CALC_FIN_LAST FROM SCENARIOS WHERE SC_ID = ?", {id}).isNull());
}

TEST(GeneratorsTriggers, OptionColumnsDefaultToOffAndActiveFlagsToOn) {
    MasterCopy db;
    const qint64 sc = db.insert("INSERT INTO SCENARIOS (SC_CODE) VALUES ('S') RETURNING SC_ID");
    const auto row = db.rows("SELECT SC_ACTIVE_OPT, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, SC_MAP_FILE_SIZE, "
                             "SC_MAP_FILE_STATUS, SC_SP_COUNT FROM SCENARIOS WHERE SC_ID = ?",
                             {sc});
    ASSERT_EQ(row.size(), 1u);
    std::vector<int> values;
    for (const QVariant& v : row[0])
        values.push_back(v.toInt());
    // In the order of the select list, so the single 1 belongs to SC_ACTIVE_OPT.
    EXPECT_EQ(values, (std::vector<int>{1, 0, 0, 0, 0, 0}));
    const qint64 preset = db.insert("INSERT INTO STATE_PARAMS (ST_RG_ID) VALUES (1) RETURNING ST_ID");
    EXPECT_EQ(db.scalar("SELECT ST_PRELOADED_OPT FROM STATE_PARAMS WHERE ST_ID = ?", {preset}).toInt(), 0);
    EXPECT_TRUE(db.scalar("SELECT PR_REG_GROUP_ID FROM PROJECTS").isNull());
}

TEST(GeneratorsTriggers, SmallNumericsAreScaledAndRoundedAndReadAsDoubles) {
    MasterCopy db;
    // Both values carry one decimal more than their columns keep: 0.756 is rounded to 0.76 and
    // 12.34 to 12.3.
    const qint64 id = db.insert("INSERT INTO PROF_FUNCTION (PF_CODE, PF_EXTR_RATIO, PF_ZERO_SUBS_PERCENT) "
                                "VALUES ('A', ?, ?) RETURNING PF_ID",
                                {0.756, 12.34});
    // A statement of its own is used because the test also needs the field's description, not just
    // its value.
    plat::db::Statement read(
        &db.transaction(), "SELECT PF_EXTR_RATIO, PF_ZERO_SUBS_PERCENT FROM PROF_FUNCTION WHERE PF_ID = :ID");
    read.param("ID").setInt64(id);
    read.open();
    ASSERT_FALSE(read.eof());
    EXPECT_DOUBLE_EQ(read.field("PF_EXTR_RATIO").asDouble(), 0.76);
    EXPECT_DOUBLE_EQ(read.field("PF_ZERO_SUBS_PERCENT").asDouble(), 12.3);
    // A scale of -2 means a stored integer counted in hundredths, here 76 for 0.76.
    EXPECT_EQ(read.field("PF_EXTR_RATIO").info().scale, -2);
    read.close();
}

TEST(GeneratorsTriggers, WideNumericsAreDoublesInDialectOne) {
    MasterCopy db;
    // A NUMERIC of more than nine digits is kept as a double in dialect 1, so the two decimals of
    // the cast do not make it a scaled integer as in the test above.
    plat::db::Statement read(&db.transaction(),
                             "SELECT CAST(1.125 AS NUMERIC(15,2)), 2 / 4 FROM RDB$DATABASE");
    read.open();
    ASSERT_FALSE(read.eof());
    EXPECT_EQ(read.fieldInfo(0).type, plat::db::FieldType::Double);
    EXPECT_DOUBLE_EQ(read.asDouble(1), 0.5); // dialect 1 divides integers into a double
    read.close();
}

TEST(GeneratorsTriggers, LongCommentsAndWesternTextsRoundTrip) {
    MasterCopy db;
    // The five accented and special characters stand at the very end, so both a truncated text and
    // a wrong character set would show. This text is bound as a parameter, while the code 'Ünits'
    // travels inside the statement, which covers both ways in.
    const QString comment = QString(9990, QLatin1Char('x')) + QStringLiteral("éüß°£");
    const qint64 id = db.insert(
        "INSERT INTO PROJECTS (PR_CODE, PR_COMMENT) VALUES ('Ünits', ?) RETURNING PR_ID", {comment});
    EXPECT_EQ(db.scalar("SELECT PR_COMMENT FROM PROJECTS WHERE PR_ID = ?", {id}).toString(), comment);
    EXPECT_EQ(db.scalar("SELECT PR_CODE FROM PROJECTS WHERE PR_ID = ?", {id}).toString(),
              QStringLiteral("Ünits"));
}

TEST(GeneratorsTriggers, AMissingGridElevationStaysNull) {
    MasterCopy db;
    const qint64 id =
        db.insert("INSERT INTO GRID_POINT_DETAILS (GPD_X, GPD_Y) VALUES (1, 2) RETURNING GPD_ID");
    // NULL has to stay distinct from 0, which is a valid elevation.
    EXPECT_TRUE(db.scalar("SELECT GPD_Z FROM GRID_POINT_DETAILS WHERE GPD_ID = ?", {id}).isNull());
}
