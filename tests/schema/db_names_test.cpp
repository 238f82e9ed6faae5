// The names header against the built master: every generator and procedure it names, with parameters.
#include "tests/schema/schema_fixture.h"

#include "platform/db/stored_proc.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelb;
using kelb::test::MasterCopy;

namespace {

// Checks the names that the program compiles in against the system tables of a fresh copy of the
// master database. Header texts are turned into strings by their length, so they need no
// terminating zero, and a procedure's parameters are read back as one comma-separated list to
// compare with the header's list. The last test goes beyond names and runs two procedures through
// the component that binds inputs by name.
QString name(std::string_view text) {
    return QString::fromLatin1(text.data(), int(text.size()));
}

// Kind 0 selects the inputs and 1 the outputs. Sorting by parameter number makes the result
// sensitive to order, as in "OLD_SC_ID,NEW_PR_ID". System names are padded with blanks, hence the
// TRIM. A procedure without such parameters gives an empty string.
QString parameters(MasterCopy& db, const QString& procedure, int kind) {
    QStringList names;
    for (const QVariantList& row : db.rows(
             "SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
             "WHERE RDB$PROCEDURE_NAME = UPPER(?) AND RDB$PARAMETER_TYPE = ? ORDER BY RDB$PARAMETER_NUMBER",
             {procedure, kind}))
        names << row[0].toString();
    return names.join(QLatin1Char(','));
}

} // namespace

TEST(DbNames, EveryDrawnGeneratorExists) {
    MasterCopy db;
    for (std::string_view generator : schema::generators::kDrawn)
        EXPECT_EQ(db.count("RDB$GENERATORS", "RDB$GENERATOR_NAME = UPPER(?)", {name(generator)}), 1)
            << name(generator);
}

TEST(DbNames, EveryProcedureExistsWithItsParameters) {
    MasterCopy db;
    std::set<QString> seen;
    for (const auto& p : schema::procedures::kAll) {
        const QString procedure = name(p.name);
        // The insert fails for a name listed twice, even if the two spellings differ only in case.
        EXPECT_TRUE(seen.insert(procedure.toUpper()).second) << procedure;
        EXPECT_EQ(db.count("RDB$PROCEDURES", "RDB$PROCEDURE_NAME = UPPER(?)", {procedure}), 1) << procedure;
        EXPECT_EQ(parameters(db, procedure, 0), name(p.inputs).toUpper()) << procedure;
        EXPECT_EQ(parameters(db, procedure, 1), name(p.outputs).toUpper()) << procedure;
    }
}

TEST(DbNames, TheSelectableProceduresAreSelectable) {
    MasterCopy db;
    // Type 1 marks a procedure that returns its rows through SUSPEND and can stand in a FROM
    // clause; a purely executable one has type 2.
    for (const char* procedure : {"calc_percent_hardrock", "CALC_AVERAGE_Elevation", "COPY_SCENARIO_INTO",
                                  "GET_GRID_CELL_COORDS", "GET_GRID_CELL_COORDS2"})
        EXPECT_EQ(
            db.scalar("SELECT RDB$PROCEDURE_TYPE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = UPPER(?)",
                      {procedure})
                .toInt(),
            1)
            << procedure;
}

// The forms run the executed procedures through a stored-procedure component that binds the
// inputs by name.
TEST(DbNames, AProcedureRunsWithItsInputsBoundByName) {
    MasterCopy db;
    const qint64 project = db.insert("INSERT INTO PROJECTS (PR_CODE) VALUES ('P') RETURNING PR_ID");
    const qint64 scenario =
        db.insert("INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE) VALUES (?, 'S') RETURNING SC_ID", {project});
    plat::db::StoredProc copy(&db.transaction(), QString::fromLatin1(schema::procedures::COPY_SCENARIO));
    copy.param(QStringLiteral("OLD_SC_ID")).setInt64(scenario);
    copy.param(QStringLiteral("NEW_PR_ID")).setInt64(project);
    copy.execProc();
    // The original and its copy, since the target project is the one that already holds the
    // scenario.
    EXPECT_EQ(db.count("SCENARIOS", "SC_PR_ID = ?", {project}), 2);

    plat::db::StoredProc remove(&db.transaction(), QString::fromLatin1(schema::procedures::DELETE_PROJECT));
    remove.param(QStringLiteral("PR_ID")).setInt64(project);
    remove.execProc();
    // Deleting the project must take both scenarios with it. The count covers the whole table, so
    // it also relies on the master holding no scenarios of its own.
    EXPECT_EQ(db.count("SCENARIOS"), 0);
    EXPECT_EQ(db.count("PROJECTS"), 0);
}
