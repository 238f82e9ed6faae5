// The regional presets the master ships, brought into older project databases by the schema
// update run: copies of the built master changed back to an older state (presets missing or
// older, rows of the user's own with the keys and names of shipped ones, a generator behind its
// table, a column missing), extracted, compared and updated. Afterwards the target holds every
// shipped preset with the master's values, the user's rows are as they were, new keys collide
// with none, and a second comparison finds nothing to do.
#include "src/common/preset_rows.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "tests/support/schema_comparison.h"
#include "tests/support/test_database.h"

namespace {

QString shippedMaster() {
    return QDir(QStringLiteral(KELB_BIN_DIR)).filePath(QStringLiteral("KELB7_Master.FDB"));
}

// The rows of a select through an attachment of its own, each row's values joined by "|": NULL as
// "<null>", doubles with every digit that tells them apart, texts trimmed.
QStringList rowsOf(const QString& aPath, const QString& aSql) {
    plat::db::Database db(aPath, kelb::test::TestDatabase::params());
    db.connect();
    QStringList result;
    {
        plat::db::Transaction t(&db);
        plat::db::Statement st(&t, aSql);
        for (st.open(); !st.eof(); st.next()) {
            QStringList row;
            for (int i = 0; i < st.fieldCount(); ++i) {
                const QVariant v = st.value(i);
                row << (v.isNull()                        ? QStringLiteral("<null>")
                        : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                          : v.toString().trimmed());
            }
            result << row.join(u'|');
        }
        st.close();
        t.commit();
    }
    db.disconnect();
    return result;
}

// Every pre-loaded preset by its region's and its own name, with its values.
const QString kPresets = QStringLiteral(
    "SELECT R.RG_PR_REG_GROUP_ID, R.RG_REGION, S.ST_STATE, S.ST_ORDER, S.ST_TANB, S.ST_ANGLE, S.ST_HARDROCK, "
    "S.ST_BS, S.ST_SLOPE_COEFF, S.ST_TIME_FACTOR FROM STATE_PARAMS S JOIN REGIONS R ON R.RG_ID = S.ST_RG_ID "
    "WHERE S.ST_PRELOADED_OPT = 1 ORDER BY 1, 2, 3");

struct PresetCase {
    const char* name;
    /// Run on the copy of the master that plays the user's older database.
    QStringList targetChanges;
    /// The user's own rows, each read by this select before and after: none may change.
    QStringList ownRows;
    int regionsAdded;
    int presetsAdded;
    int presetsUpdated;
};

void PrintTo(const PresetCase& c, std::ostream* os) {
    *os << c.name;
}

class PresetRowsUpdate : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetRowsUpdate, BringsTheShippedPresetsAndKeepsTheUsersRows) {
    const PresetCase& c = GetParam();
    kelb::test::TestDatabase old(shippedMaster());
    for (const QString& s : c.targetChanges)
        old.exec(s);
    old.disconnect();
    QStringList own;
    for (const QString& s : c.ownRows)
        own << rowsOf(old.path(), s).join(u'\n');
    const QStringList shipped = rowsOf(shippedMaster(), kPresets);
    ASSERT_EQ(shipped.size(), 9);

    {
        kelb::test::SchemaComparison u(shippedMaster(), old.path(), kelb::test::TestDatabase::params());
        ASSERT_TRUE(u.compare()) << u.run.ErrorText().toStdString();
        EXPECT_EQ(u.run.Presets().regionsAdded(), c.regionsAdded);
        EXPECT_EQ(u.run.Presets().presetsAdded(), c.presetsAdded);
        EXPECT_EQ(u.run.Presets().presetsUpdated(), c.presetsUpdated);
        EXPECT_EQ(u.run.NeedsUpdate(), c.regionsAdded + c.presetsAdded + c.presetsUpdated > 0 ||
                                           !c.targetChanges.filter("ALTER TABLE").isEmpty());
        ASSERT_TRUE(u.run.Execute()) << u.run.ErrorText().toStdString();
    }

    EXPECT_EQ(rowsOf(old.path(), kPresets), shipped);
    for (int i = 0; i < c.ownRows.size(); ++i)
        EXPECT_EQ(rowsOf(old.path(), c.ownRows[i]).join(u'\n'), own[i]) << c.ownRows[i].toStdString();
    // Keys are unique and the generators are at or past them: the user's next row takes a new key.
    EXPECT_EQ(rowsOf(old.path(), "SELECT COUNT(*) - COUNT(DISTINCT RG_ID) FROM REGIONS"), QStringList{"0"});
    EXPECT_EQ(rowsOf(old.path(), "SELECT COUNT(*) FROM RDB$DATABASE WHERE GEN_ID(GEN_REGIONS_ID, 0) < "
                                 "(SELECT MAX(RG_ID) FROM REGIONS) OR GEN_ID(GEN_STATE_PARAMS_ID, 0) < "
                                 "(SELECT MAX(ST_ID) FROM STATE_PARAMS)"),
              QStringList{"0"});
    // Every preset hangs under a region of the regional group.
    EXPECT_EQ(rowsOf(old.path(), "SELECT COUNT(*) FROM STATE_PARAMS S WHERE S.ST_PRELOADED_OPT = 1 AND NOT "
                                 "EXISTS (SELECT 1 FROM REGIONS R WHERE R.RG_ID = S.ST_RG_ID AND "
                                 "R.RG_PR_REG_GROUP_ID = 0)"),
              QStringList{"0"});

    kelb::test::SchemaComparison again(shippedMaster(), old.path(), kelb::test::TestDatabase::params());
    ASSERT_TRUE(again.compare()) << again.run.ErrorText().toStdString();
    EXPECT_FALSE(again.run.NeedsUpdate());
    EXPECT_EQ(again.run.Presets().regionsAdded() + again.run.Presets().presetsAdded() +
                  again.run.Presets().presetsUpdated(),
              0);
}

// The rows of the user's own in the older databases: keys a shipped preset has in the master, a
// region named as a shipped one, one named as a shipped one in the custom group, a state of the
// user's named as a shipped one, and generators behind the keys given by hand.
const QStringList kUsersRows = {
    "DELETE FROM STATE_PARAMS",
    "DELETE FROM REGIONS",
    "INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (1, 0, 7, 'Northern "
    "Appalachian')",
    "INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (2, 0, 1, 'My District')",
    "INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (5, 1, 1, 'Illinois Basin')",
    "INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS, "
    "ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_PRELOADED_OPT) VALUES (1, 1, 'Pennsylvania', 1, 2.6, 68.96, 12.5, "
    "0.4, 0.25, 0.3, 0)",
    "INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_PRELOADED_OPT) VALUES (2, 2, "
    "'Home', 1, 1.9, 0)",
    "INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_PRELOADED_OPT) VALUES (3, 5, "
    "'Illinois', 1, 2.1, NULL)",
    "SET GENERATOR GEN_REGIONS_ID TO 0",
    "SET GENERATOR GEN_STATE_PARAMS_ID TO 0",
};
const QStringList kUsersRowsRead = {
    "SELECT RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION FROM REGIONS WHERE RG_ID IN (1, 2, 5) ORDER BY 1",
    "SELECT ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS, ST_SLOPE_COEFF, "
    "ST_TIME_FACTOR FROM STATE_PARAMS WHERE ST_ID IN (1, 2, 3) ORDER BY 1",
};

INSTANTIATE_TEST_SUITE_P(
    Cases, PresetRowsUpdate,
    ::testing::Values(
        PresetCase{
            "TheShippedMasterNeedsNothing", {}, {"SELECT RG_ID, RG_REGION FROM REGIONS ORDER BY 1"}, 0, 0, 0},
        PresetCase{"AnOldDatabaseWithTheUsersOwnRegionsAndStates", kUsersRows, kUsersRowsRead, 2, 9, 0},
        PresetCase{
            "AnOldDatabaseWithoutThePreLoadedColumn",
            kUsersRows + QStringList{"ALTER TABLE STATE_PARAMS DROP ST_PRELOADED_OPT"},
            {kUsersRowsRead[0],
             "SELECT ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB FROM STATE_PARAMS WHERE ST_ID IN (1, 2, 3) "
             "ORDER BY 1"},
            2,
            9,
            0},
        PresetCase{
            "OlderPresetsAndAUsersStateNamedAsOne",
            {"UPDATE STATE_PARAMS SET ST_TANB = 1.7, ST_ANGLE = 59.53 WHERE ST_STATE = 'Virginia'",
             "UPDATE STATE_PARAMS SET ST_ORDER = 9 WHERE ST_ID = 9",
             "DELETE FROM STATE_PARAMS WHERE ST_STATE = 'Ohio'",
             "INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_PRELOADED_OPT) "
             "VALUES (40, 1, 'Ohio', 4, 2.2, 0)"},
            {"SELECT ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_PRELOADED_OPT FROM STATE_PARAMS "
             "WHERE ST_ID = 40",
             "SELECT RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION FROM REGIONS ORDER BY 1"},
            0,
            1,
            2}),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

} // namespace
