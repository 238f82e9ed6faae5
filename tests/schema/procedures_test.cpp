// The copy and delete procedures of the master database on populated projects.
#include "tests/schema/schema_fixture.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelb;
using kelb::test::FixtureProject;
using kelb::test::MasterCopy;

namespace {

// A string_view need not end in a null character, so the length is passed along with the pointer.
// Without it fromLatin1 would read on to the next zero byte.
QString name(std::string_view text) {
    return QString::fromLatin1(text.data(), int(text.size()));
}

// Columns a copy sets afresh instead of copying.
const QStringList kFreshColumns = {"PR_CODE",
                                   "PR_DATE_CREATED",
                                   "PR_DATE_MODIFIED_LAST",
                                   "SC_DATE_CREATED",
                                   "SC_DATE_MODIFIED_LAST",
                                   "PF_DATE_CREATED",
                                   "PF_DATE_MODIFIED_LAST",
                                   "SF_DATE_CREATED",
                                   "SF_DATE_MODIFIED_LAST",
                                   "EF_DATE_CREATED",
                                   "EF_DATE_MODIFIED_LAST",
                                   "DH_DATE_CREATED",
                                   "DH_DATE_MODIFIED_LAST"};

// Rows whose link to a parent below a scenario names a parent of another scenario (a copied row
// still pointing into the original, say), as "TABLE.COLUMN" lines.
QStringList linksLeavingTheirScenario(MasterCopy& db) {
    // Goes through the schema description instead of a fixed list of links, so a table or link
    // added there is checked without a change here. An empty result means that no link crosses
    // from one scenario to another.
    QStringList found;
    for (const schema::Table* t : kelb::test::scenarioTables()) {
        // First pass over the links: find the column by which this table names its scenario. The
        // query below compares that column with the parent's, and an empty name would leave its
        // condition incomplete.
        QString ownLink;
        for (const auto& link : kelb::test::parentLinks(*t))
            if (link.parent->name == "SCENARIOS")
                ownLink = link.column;
        // Second pass: take every other parent in turn. The link to SCENARIOS itself is passed
        // over because it is the yardstick the others are measured by.
        for (const auto& link : kelb::test::parentLinks(*t)) {
            if (link.parent->name == "SCENARIOS")
                continue;
            // The parent's own column for its scenario, found the same way through the parent's
            // links.
            QString parentLink;
            for (const auto& up : kelb::test::parentLinks(*link.parent))
                if (up.parent->name == "SCENARIOS")
                    parentLink = up.column;
            // A parent without a link to SCENARIOS belongs to no single scenario, so there is
            // nothing to compare.
            if (parentLink.isEmpty())
                continue;
            // For the link PPP_PP_ID from POLY_PANEL_POINTS to POLY_PANELS this counts over
            // "POLY_PANEL_POINTS C JOIN POLY_PANELS P ON P.PP_ID = C.PPP_PP_ID" where "P.PP_SC_ID
            // <> C.PPP_SC_ID". A null or dangling link finds no partner in the inner join and is
            // not counted; the orphans check is a separate one.
            const qint64 n = db.count(
                QStringLiteral("%1 C JOIN %2 P ON P.%3 = C.%4")
                    .arg(name(t->name), name(link.parent->name), name(link.parent->key), link.column),
                QStringLiteral("P.%1 <> C.%2").arg(parentLink, ownLink));
            if (n != 0)
                found << name(t->name) + QLatin1Char('.') + link.column;
        }
    }
    return found;
}

// Takes a snapshot of a project as a map from table name to row content. Two snapshots compare
// with ==, either of one project before and after a call or of a project and its copy. The flag
// true tells contentOf that the key is a project's, and skip names the columns to leave out.
std::map<QString, QStringList> projectContent(MasterCopy& db, qint64 project, const QStringList& skip = {}) {
    std::map<QString, QStringList> content;
    for (const schema::Table* t : kelb::test::projectTables())
        content[name(t->name)] = kelb::test::contentOf(db, *t, project, true, skip);
    return content;
}

// The same kind of snapshot for one scenario, with the flag false because the key is a scenario's.
std::map<QString, QStringList> scenarioContent(MasterCopy& db, qint64 scenario,
                                               const QStringList& skip = {}) {
    std::map<QString, QStringList> content;
    for (const schema::Table* t : kelb::test::scenarioTables())
        content[name(t->name)] = kelb::test::contentOf(db, *t, scenario, false, skip);
    // The scenario's own row is added to the tables below it, so a procedure that altered a
    // sibling's or the original's header row would show up too.
    content["SCENARIOS"] =
        kelb::test::contentOf(db, *kelb::test::tableByName("SCENARIOS"), scenario, false, skip);
    return content;
}

// Every test gets a new object of this class from the test framework, so what one test deletes or
// copies is not seen through another test's members. Two projects are built alike: tests act on a,
// while b serves as the control that must stay as it was.
class CopyDeleteProcedures : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters to tests that look for a copy by the highest key: b is made last, so
        // if COPY_PROJECT added nothing, the highest PR_ID would be b's and the test could tell.
        a = kelb::test::makeFixtureProject(db, QStringLiteral("Alpha"));
        b = kelb::test::makeFixtureProject(db, QStringLiteral("Bravo-2"));
        // A fatal failure in SetUp keeps the test body from running. The later orphans checks can
        // therefore blame the procedure under test and not the starting data.
        ASSERT_TRUE(kelb::test::orphans(db).isEmpty());
    }

    // Declared before the two projects because SetUp fills both through it; a and b hold the keys
    // of the rows made there.
    MasterCopy db;
    FixtureProject a;
    FixtureProject b;
};

} // namespace

// Guards the other tests. Checks that compare a copy with its original, or expect nothing left
// after a delete, would pass on an empty table without proving anything.
TEST_F(CopyDeleteProcedures, TheFixtureFillsEveryTableBelowAProject) {
    for (const schema::Table* t : kelb::test::projectTables())
        EXPECT_FALSE(kelb::test::keysOf(db, *t, a.project, true).empty()) << name(t->name);
}

TEST_F(CopyDeleteProcedures, DeleteProjectRemovesEverythingBelowItAndNothingOfAnother) {
    // Taken before the delete, since the comparison further down needs the other project's state
    // from before the call.
    const auto other = projectContent(db, b.project);
    db.exec("EXECUTE PROCEDURE DELETE_PROJECT ?", {a.project});

    EXPECT_EQ(db.count("PROJECTS", "PR_ID = ?", {a.project}), 0);
    // The scenario keys come from the fixture and not from a query, so rows that still carry one
    // are found even though the project row is gone.
    for (const schema::Table* t : kelb::test::scenarioTables())
        for (qint64 sc : {a.rectScenario, a.polyScenario})
            EXPECT_TRUE(kelb::test::keysOf(db, *t, sc, false).empty()) << name(t->name);
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
    EXPECT_EQ(projectContent(db, b.project), other);
    // Every row left is one of the other project's.
    for (const schema::Table* t : kelb::test::projectTables())
        EXPECT_EQ(db.count(name(t->name)), qint64(other.at(name(t->name)).size())) << name(t->name);
}

TEST_F(CopyDeleteProcedures, DeleteScenarioRemovesEveryRowBelowIt) {
    // Two controls at different distances: the other scenario of the same project, and the whole
    // of the other project. A delete with too wide a condition would change one of them.
    const auto sibling = scenarioContent(db, a.polyScenario);
    const auto other = projectContent(db, b.project);
    db.exec("EXECUTE PROCEDURE DELETE_SCENARIO ?", {a.rectScenario});

    for (const schema::Table* t : kelb::test::scenarioTables())
        EXPECT_TRUE(kelb::test::keysOf(db, *t, a.rectScenario, false).empty()) << name(t->name);
    EXPECT_EQ(db.count("SCENARIOS", "SC_ID = ?", {a.rectScenario}), 0);
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
    // The report stays with its project but no longer names the deleted scenario.
    EXPECT_EQ(db.count("REPORTS", "RE_ID = ? AND RE_SC_ID IS NULL", {a.report}), 1);
    EXPECT_EQ(scenarioContent(db, a.polyScenario), sibling);
    EXPECT_EQ(projectContent(db, b.project), other);
}

TEST_F(CopyDeleteProcedures, CopyScenarioReproducesEveryRowBelowItUnderNewKeys) {
    const auto original = scenarioContent(db, a.rectScenario);
    db.exec("EXECUTE PROCEDURE COPY_SCENARIO ?, ?", {a.rectScenario, a.project});
    // The test finds the copy as the highest scenario key in the project. This relies on new keys
    // being greater than the existing ones.
    const qint64 copy =
        db.scalar("SELECT MAX(SC_ID) FROM SCENARIOS WHERE SC_PR_ID = ?", {a.project}).toLongLong();
    ASSERT_NE(copy, a.rectScenario);

    // The copy goes into the project that already holds Scenario01, so it cannot keep that code
    // and gets the suffix.
    EXPECT_EQ(db.scalar("SELECT SC_CODE FROM SCENARIOS WHERE SC_ID = ?", {copy}).toString(),
              QStringLiteral("Scenario01 Copy"));
    // SC_CODE joins the skipped columns because it has just been shown to differ. Anything else
    // that differs between copy and original fails the comparison.
    const QStringList skip = kFreshColumns + QStringList{"SC_CODE"};
    EXPECT_EQ(scenarioContent(db, copy, skip), scenarioContent(db, a.rectScenario, skip));
    // Compared without skipped columns, so even a changed modification date on the original would
    // fail.
    EXPECT_EQ(scenarioContent(db, a.rectScenario), original);
    // Equal content does not prove separate rows, so the keys are compared as well: none may be
    // shared, and both sides must have the same number.
    for (const schema::Table* t : kelb::test::scenarioTables()) {
        auto oldKeys = kelb::test::keysOf(db, *t, a.rectScenario, false);
        auto newKeys = kelb::test::keysOf(db, *t, copy, false);
        // set_intersection requires both ranges in ascending order; on unsorted keys it could miss
        // a shared one.
        std::sort(oldKeys.begin(), oldKeys.end());
        std::sort(newKeys.begin(), newKeys.end());
        std::vector<qint64> shared;
        std::set_intersection(oldKeys.begin(), oldKeys.end(), newKeys.begin(), newKeys.end(),
                              std::back_inserter(shared));
        EXPECT_TRUE(shared.empty()) << name(t->name);
        EXPECT_EQ(oldKeys.size(), newKeys.size()) << name(t->name);
    }
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
    // Catches a copied row that got a new key of its own but still points at a parent in the
    // original scenario. The content comparison alone need not reveal that.
    EXPECT_EQ(linksLeavingTheirScenario(db), QStringList());
}

TEST_F(CopyDeleteProcedures, CopyScenarioOfPolygonalParcelsKeepsEachVertexWithItsParcel) {
    db.exec("EXECUTE PROCEDURE COPY_SCENARIO ?, ?", {a.polyScenario, a.project});
    // Nothing is inserted after the copy, so the highest key of the whole table is enough here.
    const qint64 copy = db.scalar("SELECT MAX(SC_ID) FROM SCENARIOS").toLongLong();
    // Sorted by parcel code and vertex order, not by keys, since keys differ between copy and
    // original. A vertex attached to the wrong parcel would appear under the wrong PP_CODE and
    // break the comparison.
    const auto vertices = db.rows("SELECT P.PP_CODE, V.PPP_ORDER, V.PPP_X, V.PPP_Y FROM POLY_PANEL_POINTS V "
                                  "JOIN POLY_PANELS P ON P.PP_ID = V.PPP_PP_ID WHERE V.PPP_SC_ID = ? "
                                  "ORDER BY 1, 2",
                                  {copy});
    const auto originals = db.rows("SELECT P.PP_CODE, V.PPP_ORDER, V.PPP_X, V.PPP_Y FROM POLY_PANEL_POINTS V "
                                   "JOIN POLY_PANELS P ON P.PP_ID = V.PPP_PP_ID WHERE V.PPP_SC_ID = ? "
                                   "ORDER BY 1, 2",
                                   {a.polyScenario});
    // Two parcels with four vertices each. The fixed number also stops the test if both queries
    // return nothing and would compare equal.
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_EQ(vertices, originals);
    EXPECT_EQ(linksLeavingTheirScenario(db), QStringList());
}

TEST_F(CopyDeleteProcedures, CopyScenarioIntoAnotherProjectKeepsItsCodeWhenFree) {
    // The new project has no scenarios, so the code Scenario01 is free in it and the first copy
    // can keep it.
    const qint64 target = db.insert("INSERT INTO PROJECTS (PR_CODE) VALUES ('Target') RETURNING PR_ID");
    db.exec("EXECUTE PROCEDURE COPY_SCENARIO ?, ?", {a.rectScenario, target});
    EXPECT_EQ(db.count("SCENARIOS", "SC_PR_ID = ? AND SC_CODE = 'Scenario01'", {target}), 1);
    // Into a project that already holds the code, the copy gets a free one.
    db.exec("EXECUTE PROCEDURE COPY_SCENARIO ?, ?", {a.rectScenario, target});
    db.exec("EXECUTE PROCEDURE COPY_SCENARIO ?, ?", {a.rectScenario, target});
    QStringList codes;
    for (const auto& row :
         db.rows("SELECT SC_CODE FROM SCENARIOS WHERE SC_PR_ID = ? ORDER BY SC_ID", {target}))
        codes << row[0].toString();
    // ORDER BY SC_ID lists the copies in the order they were made: the first keeps the code, the
    // second finds it taken and becomes "Scenario01 Copy", and the third finds both taken and gets
    // the number 2.
    EXPECT_EQ(codes, (QStringList{"Scenario01", "Scenario01 Copy", "Scenario01 Copy 2"}));
}

TEST_F(CopyDeleteProcedures, CopyProjectReproducesItsScenariosCasesAndReports) {
    const auto original = projectContent(db, a.project);
    db.exec("EXECUTE PROCEDURE COPY_PROJECT ?", {a.project});
    const qint64 copy = db.scalar("SELECT MAX(PR_ID) FROM PROJECTS").toLongLong();
    // Without a new project the highest key would be b's, and the checks below would compare the
    // wrong project.
    ASSERT_NE(copy, b.project);

    EXPECT_EQ(db.scalar("SELECT PR_CODE FROM PROJECTS WHERE PR_ID = ?", {copy}).toString(),
              QStringLiteral("Alpha Copy"));
    // PR_CODE is among the fresh columns, but SC_CODE is not. Scenarios copied along with their
    // project must therefore keep their codes, as nothing in the new project clashes with them.
    EXPECT_EQ(projectContent(db, copy, kFreshColumns), projectContent(db, a.project, kFreshColumns));
    EXPECT_EQ(projectContent(db, a.project), original);
    // No key of the copy may occur among the original's in the same table, which shows that rows
    // were added and not shared or moved.
    for (const schema::Table* t : kelb::test::projectTables()) {
        const auto oldKeys = kelb::test::keysOf(db, *t, a.project, true);
        for (qint64 key : kelb::test::keysOf(db, *t, copy, true))
            EXPECT_EQ(std::count(oldKeys.begin(), oldKeys.end(), key), 0) << name(t->name);
    }
    // The copied report names the copied scenario and case, not the originals.
    const auto report =
        db.rows("SELECT S.SC_PR_ID, S.SC_CODE, P.PF_PR_ID FROM REPORTS R "
                "JOIN SCENARIOS S ON S.SC_ID = R.RE_SC_ID JOIN PROF_FUNCTION P ON P.PF_ID = R.RE_PF_ID "
                "WHERE R.RE_PR_ID = ?",
                {copy});
    // Both joins are inner, so a report whose scenario or case link is null would drop out. One
    // row therefore already shows that both links are set.
    ASSERT_EQ(report.size(), 1u);
    // Scenario and case must both belong to the new project. The scenario's code alone would not
    // tell, because the original has the same one.
    EXPECT_EQ(report[0][0].toLongLong(), copy);
    EXPECT_EQ(report[0][1].toString(), QStringLiteral("Scenario01"));
    EXPECT_EQ(report[0][2].toLongLong(), copy);
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
    EXPECT_EQ(linksLeavingTheirScenario(db), QStringList());

    // With "Alpha Copy" now taken, a second copy of the same project has to move on to a numbered
    // code.
    db.exec("EXECUTE PROCEDURE COPY_PROJECT ?", {a.project});
    EXPECT_EQ(db.count("PROJECTS", "PR_CODE = 'Alpha Copy 2'"), 1);
}

TEST_F(CopyDeleteProcedures, ACopyOfALongCodeStillFitsItsColumn) {
    // Thirty characters leave no room for the suffix. The expected code keeps 25 of them and adds
    // the five characters of " Copy", which makes 30 again.
    db.exec("UPDATE PROJECTS SET PR_CODE = ? WHERE PR_ID = ?", {QString(30, QLatin1Char('L')), a.project});
    db.exec("EXECUTE PROCEDURE COPY_PROJECT ?", {a.project});
    EXPECT_EQ(db.count("PROJECTS", "PR_CODE = ?", {QString(25, QLatin1Char('L')) + " Copy"}), 1);
}

TEST_F(CopyDeleteProcedures, AnUnknownOrNullKeyChangesNothing) {
    // The number beside each statement is how many placeholders it has, so that the loops can bind
    // the right count. Arguments written into the statement, such as the last one of update_poly,
    // stay fixed.
    const std::vector<std::pair<const char*, int>> deletes = {
        {"EXECUTE PROCEDURE DELETE_PROJECT ?", 1},         {"EXECUTE PROCEDURE DELETE_SCENARIO ?", 1},
        {"EXECUTE PROCEDURE DELETE_SCAT_POINTS_ALL ?", 1}, {"EXECUTE PROCEDURE DELETE_SCAT_POINT ?, ?", 2},
        {"EXECUTE PROCEDURE DELETE_RECT_PARCELS ?, ?", 2}, {"EXECUTE PROCEDURE DELETE_POLY_PARCELS ?, ?", 2},
        {"EXECUTE PROCEDURE DELETE_GRID_POINTS ?, ?", 2},  {"EXECUTE PROCEDURE DELETE_PROF_PANEL ?", 1},
        {"EXECUTE PROCEDURE DELETE_SUPER_CRIT_SF ?", 1},   {"EXECUTE PROCEDURE DELETE_EDGE_EFFECT ?", 1},
        {"EXECUTE PROCEDURE DELETE_DRILLHOLE ?", 1},       {"EXECUTE PROCEDURE Fix_maps_table ?", 1},
        {"EXECUTE PROCEDURE reverse_scat_profile ?", 1},   {"EXECUTE PROCEDURE Set_Grid_avg_elev ?, ?", 2},
        {"EXECUTE PROCEDURE update_poly ?, ?, 1", 2}};
    // These add rows, so an unusable key must raise an error, whereas the statements above must
    // pass quietly.
    const std::vector<std::pair<const char*, int>> copies = {
        {"EXECUTE PROCEDURE COPY_PROJECT ?", 1},
        {"EXECUTE PROCEDURE COPY_SCENARIO ?, ?", 2},
        {"EXECUTE PROCEDURE COPY_PROFILE ?", 1},
        {"EXECUTE PROCEDURE COPY_SUPER_CRIT_SF ?", 1},
        {"EXECUTE PROCEDURE COPY_EDGE_EFFECT ?", 1},
        {"EXECUTE PROCEDURE COPY_DRILLHOLE ?", 1},
        {"EXECUTE PROCEDURE ADD_DRILLHOLE_RECORD ?, 5, 'x'", 1},
        {"EXECUTE PROCEDURE INSERT_SCAT_POINT ?, 'X', 1, 0, 0, 0", 1}};
    // Taken once and compared after every single call, so the first statement that changes
    // anything is named in the failure message.
    const auto state = kelb::test::databaseState(db);
    // A key that no row has, zero, and an empty QVariant, which is bound as NULL. Zero deserves
    // its own case because some delete procedures accept it in one argument to mean that only the
    // other one selects.
    for (const QVariant& key : {QVariant(999999), QVariant(0), QVariant()}) {
        for (const auto& [sql, n] : deletes) {
            // All placeholders get the same key, so procedures with two arguments see both of them
            // unusable at once.
            QVariantList params;
            for (int i = 0; i < n; ++i)
                params << key;
            EXPECT_NO_THROW(db.exec(sql, params)) << sql;
            EXPECT_EQ(kelb::test::databaseState(db), state)
                << sql << " with " << key.toString().toStdString();
        }
        for (const auto& [sql, n] : copies) {
            QVariantList params;
            for (int i = 0; i < n; ++i)
                params << key;
            // The exception alone is not enough: the state check after it makes sure that a
            // refused copy leaves no partly inserted rows behind.
            EXPECT_THROW(db.exec(sql, params), plat::DbError) << sql;
            EXPECT_EQ(kelb::test::databaseState(db), state)
                << sql << " with " << key.toString().toStdString();
        }
    }
    // Copying an existing scenario into a project that does not exist is refused as well.
    EXPECT_THROW(db.exec("EXECUTE PROCEDURE COPY_SCENARIO ?, 999999", {a.rectScenario}), plat::DbError);
    EXPECT_EQ(kelb::test::databaseState(db), state);
}

// Each call pairs a row of project b with a scenario of project a. Both keys exist, but they do
// not belong together, so the procedure must test both and find nothing to do.
TEST_F(CopyDeleteProcedures, ARowOfAnotherScenarioIsNeverDeleted) {
    const auto state = kelb::test::databaseState(db);
    db.exec("EXECUTE PROCEDURE DELETE_RECT_PARCELS ?, ?", {b.rectParcels[0], a.rectScenario});
    db.exec("EXECUTE PROCEDURE DELETE_POLY_PARCELS ?, ?", {b.polyParcels[0], a.polyScenario});
    db.exec("EXECUTE PROCEDURE DELETE_SCAT_POINT ?, ?", {b.points[0], a.rectScenario});
    db.exec("EXECUTE PROCEDURE DELETE_GRID_POINTS ?, ?", {b.grid, a.rectScenario});
    // This call and the next do not delete, but they are held to the same rule about the owning
    // scenario.
    db.exec("EXECUTE PROCEDURE Set_Grid_avg_elev ?, ?", {b.grid, a.rectScenario});
    // Here the scenario comes first and the parcel second, the reverse of the calls above.
    db.exec("EXECUTE PROCEDURE update_poly ?, ?, 1", {a.polyScenario, b.polyParcels[0]});
    EXPECT_EQ(kelb::test::databaseState(db), state);
}

TEST_F(CopyDeleteProcedures, DeleteRectParcelsByParcelOrByScenario) {
    // Zero as the scenario means that the parcel key alone selects, so exactly one parcel goes.
    db.exec("EXECUTE PROCEDURE DELETE_RECT_PARCELS ?, 0", {a.rectParcels[0]});
    EXPECT_EQ(db.count("RECT_PANELS", "RP_ID = ?", {a.rectParcels[0]}), 0);
    EXPECT_EQ(db.count("RECT_PANELS", "RP_ID = ?", {a.rectParcels[1]}), 1);
    // Each project starts with two rectangular parcels, four in all, so three remain.
    EXPECT_EQ(db.count("RECT_PANELS"), 3);

    // Zero as the parcel selects by scenario and removes whatever parcels it still has, here the
    // one left from the first call.
    db.exec("EXECUTE PROCEDURE DELETE_RECT_PARCELS 0, ?", {a.rectScenario});
    EXPECT_EQ(db.count("RECT_PANELS", "RP_SC_ID = ?", {a.rectScenario}), 0);
    EXPECT_EQ(db.count("RECT_PANELS", "RP_SC_ID = ?", {b.rectScenario}), 2);
}

TEST_F(CopyDeleteProcedures, DeletePolyParcelsTakesTheirVertices) {
    db.exec("EXECUTE PROCEDURE DELETE_POLY_PARCELS ?, 0", {a.polyParcels[0]});
    EXPECT_EQ(db.count("POLY_PANEL_POINTS", "PPP_PP_ID = ?", {a.polyParcels[0]}), 0);
    // The neighbouring parcel of the same scenario keeps its four vertices, so the delete went by
    // parcel and not by scenario.
    EXPECT_EQ(db.count("POLY_PANEL_POINTS", "PPP_PP_ID = ?", {a.polyParcels[1]}), 4);

    db.exec("EXECUTE PROCEDURE DELETE_POLY_PARCELS 0, ?", {a.polyScenario});
    EXPECT_EQ(db.count("POLY_PANELS", "PP_SC_ID = ?", {a.polyScenario}), 0);
    // Vertices carry the scenario key themselves and can be counted this way after their parcels
    // are gone.
    EXPECT_EQ(db.count("POLY_PANEL_POINTS", "PPP_SC_ID = ?", {a.polyScenario}), 0);
    EXPECT_EQ(db.count("POLY_PANEL_POINTS", "PPP_SC_ID = ?", {b.polyScenario}), 8);
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
}

TEST_F(CopyDeleteProcedures, DeleteScatPointTakesItsMeasurementsResultsAndCalibrationRows) {
    db.exec("EXECUTE PROCEDURE DELETE_SCAT_POINT ?, ?", {a.points[1], a.rectScenario});
    EXPECT_EQ(db.count("SCAT_POINTS", "SP_SC_ID = ?", {a.rectScenario}), 2);
    for (const char* where : {"SPD_SP_ID = ?", "SPDR_SP_ID = ?", "SBRD_SP_ID = ?", "DBRD_SP_ID = ?"}) {
        // The table follows from the column prefix. SPDR must be tested before SPD, because
        // "SPDR_SP_ID" starts with "SPD" as well and would otherwise be looked up in
        // SCAT_POINTS_DYNAMIC.
        const QString table = QString::fromLatin1(where).startsWith("SPDR")   ? "SCAT_POINTS_DYN_RESULTS"
                              : QString::fromLatin1(where).startsWith("SPD")  ? "SCAT_POINTS_DYNAMIC"
                              : QString::fromLatin1(where).startsWith("SBRD") ? "STATIC_CALIB_RESULTS_DET"
                                                                              : "DYNAM_CALIB_RESULTS_DET";
        EXPECT_EQ(db.count(table, where, {a.points[1]}), 0) << where;
        // A point that was not deleted must still have rows in the same table, which also shows
        // that the zero above is not due to an empty table.
        EXPECT_GT(db.count(table, where, {a.points[0]}), 0) << where;
    }
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
}

TEST_F(CopyDeleteProcedures, DeleteScatPointsAllEmptiesOnlyThatScenario) {
    db.exec("EXECUTE PROCEDURE DELETE_SCAT_POINTS_ALL ?", {a.rectScenario});
    for (const char* table : {"SCAT_POINTS", "SCAT_POINTS_DYNAMIC", "SCAT_POINTS_DYN_RESULTS"})
        EXPECT_EQ(kelb::test::keysOf(db, *kelb::test::tableByName(table), a.rectScenario, false).size(), 0u)
            << table;
    // The sibling scenario's point and the other project's three points show that the delete is
    // bound to the given scenario.
    EXPECT_EQ(db.count("SCAT_POINTS", "SP_SC_ID = ?", {a.polyScenario}), 1);
    EXPECT_EQ(db.count("SCAT_POINTS", "SP_SC_ID = ?", {b.rectScenario}), 3);
    // The calibration runs stay; their per-point rows went with the points.
    EXPECT_EQ(db.count("STATIC_CALIB_RESULTS", "SBR_SC_ID = ?", {a.rectScenario}), 2);
    EXPECT_EQ(db.count("STATIC_CALIB_RESULTS_DET", "SBRD_SC_ID = ?", {a.rectScenario}), 0);
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
}

TEST_F(CopyDeleteProcedures, DeleteGridPointsTakesNodesAndTheirResults) {
    db.exec("EXECUTE PROCEDURE DELETE_GRID_POINTS ?, ?", {a.grid, a.rectScenario});
    EXPECT_EQ(db.count("GRID_POINTS", "GP_ID = ?", {a.grid}), 0);
    EXPECT_EQ(db.count("GRID_POINT_DETAILS", "GPD_SC_ID = ?", {a.rectScenario}), 0);
    EXPECT_EQ(db.count("GRID_POINT_DYN_RESULTS", "GPDR_SC_ID = ?", {a.rectScenario}), 0);
    // The other project's grid keeps its 6 nodes and 12 result rows, so neither level was cleared
    // beyond the given grid.
    EXPECT_EQ(db.count("GRID_POINT_DETAILS", "GPD_GP_ID = ?", {b.grid}), 6);
    EXPECT_EQ(db.count("GRID_POINT_DYN_RESULTS", "GPDR_GP_ID = ?", {b.grid}), 12);
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
}

// One row of the table that drives the test below. The strings are names put into the SQL text,
// because a placeholder can stand for a value but not for a table, column or procedure.
struct CaseProcedures {
    const char* copy;
    const char* remove;
    const char* table;
    const char* key;
    const char* codeColumn;
    const char* childTable; // rows that go with the case, or nullptr
    // Column of childTable that holds the key of the case. It is read only when childTable is set,
    // so both are null together.
    const char* childLink;
};

TEST_F(CopyDeleteProcedures, ToolCasesAreCopiedAndDeletedWithTheirRows) {
    const std::vector<std::pair<CaseProcedures, qint64>> cases = {
        {{"COPY_PROFILE", "DELETE_PROF_PANEL", "PROF_FUNCTION", "PF_ID", "PF_CODE", "PROF_FUNCTION_RESULTS",
          "PFR_PF_ID"},
         a.profile},
        {{"COPY_SUPER_CRIT_SF", "DELETE_SUPER_CRIT_SF", "SUPER_CRIT_SF", "SF_ID", "SF_CODE", nullptr,
          nullptr},
         a.superCrit},
        {{"COPY_EDGE_EFFECT", "DELETE_EDGE_EFFECT", "EDGE_EFFECT", "EF_ID", "EF_CODE", nullptr, nullptr},
         a.edgeEffect},
        {{"COPY_DRILLHOLE", "DELETE_DRILLHOLE", "DRILLHOLES", "DH_ID", "DH_CODE", "DRILLHOLE_DATA",
          "DD_DH_ID"},
         a.drillhole},
    };
    for (const auto& [c, id] : cases) {
        const schema::Table& t = *kelb::test::tableByName(c.table);
        // Read before the copy is made, so the expected code is built from the stored one and not
        // from a literal.
        const QString code =
            db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(c.codeColumn, c.table, c.key),
                      {id})
                .toString();
        db.exec(QStringLiteral("EXECUTE PROCEDURE %1 ?").arg(c.copy), {id});
        const qint64 copy =
            db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c.key, c.table)).toLongLong();
        ASSERT_NE(copy, id) << c.copy;
        EXPECT_EQ(
            db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(c.codeColumn, c.table, c.key),
                      {copy})
                .toString(),
            code + " Copy")
            << c.copy;
        // Same project, same values apart from key, code and dates.
        const QStringList skip = kFreshColumns + QStringList{c.codeColumn};
        const auto all = kelb::test::contentOf(db, t, a.project, true, skip);
        // The fixture makes one case of each kind per project, so original and copy make two. A
        // copy placed in another project would leave one.
        EXPECT_EQ(all.size(), 2) << c.copy;
        // EXPECT_EQ does not stop the test, so the size is tested again before indexing.
        if (all.size() == 2) {
            EXPECT_EQ(all[0], all[1]) << c.copy;
        }
        if (c.childTable) {
            // Counted while the original still exists, and required to be above zero so that the
            // equality with the copy's count means something.
            const qint64 children = db.count(c.childTable, QStringLiteral("%1 = ?").arg(c.childLink), {id});
            EXPECT_GT(children, 0) << c.childTable;
            EXPECT_EQ(db.count(c.childTable, QStringLiteral("%1 = ?").arg(c.childLink), {copy}), children)
                << c.childTable;
        }
        // The original is removed, not the copy. The copy must survive this, which shows that it
        // does not depend on the original's row.
        db.exec(QStringLiteral("EXECUTE PROCEDURE %1 ?").arg(c.remove), {id});
        EXPECT_EQ(db.count(c.table, QStringLiteral("%1 = ?").arg(c.key), {id}), 0) << c.remove;
        EXPECT_EQ(db.count(c.table, QStringLiteral("%1 = ?").arg(c.key), {copy}), 1) << c.remove;
        if (c.childTable) {
            EXPECT_EQ(db.count(c.childTable, QStringLiteral("%1 = ?").arg(c.childLink), {id}), 0) << c.remove;
        }
    }
    // Deleting the profile in the loop leaves the report in place with its case link set to null.
    EXPECT_EQ(db.count("REPORTS", "RE_ID = ? AND RE_PF_ID IS NULL", {a.report}), 1);
    EXPECT_EQ(kelb::test::orphans(db), QStringList());
}
