// The stored base map on a temporary project database: bytes and description stored together in
// one transaction, the one map row a scenario keeps, deletion, lost races; the preview cache's name
// and the safe forms of names that come from the database; reading map bytes by their kind.
#include "scenarios/cad/base_map_core.h"

#include "platform/cad/cad_file.h"
#include "platform/db/run_transaction.h"
#include "platform/error.h"
#include "tests/calc/final_run_fixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

namespace bm = kelb::base_map;

TEST(BaseMapNames, ThePreviewCacheIsNamedAfterTheStoredMapAndStaysInItsFolder) {
    const QDateTime loaded(QDate(2026, 3, 4), QTime(5, 6, 7, 890));
    EXPECT_EQ(bm::previewFileName("/u/temp/", loaded, 60573, 12, ".dxf"),
              "/u/temp/tmp-20260304050607-60573-12.dxf");
    EXPECT_EQ(bm::previewFileName("/u/temp", loaded, 1, 3, ".DWG"), "/u/temp/tmp-20260304050607-1-3.DWG");
    // No map: no time, size 0, no extension.
    EXPECT_EQ(bm::previewFileName("/u/temp/", QDateTime(), 0, 3, QString()), "/u/temp/tmp--0-3");
    // An extension from another system's file (through an exchange file) cannot lead out of the folder.
    EXPECT_EQ(bm::previewFileName("/u/temp/", loaded, 5, 3, "./../../etc/x"),
              "/u/temp/tmp-20260304050607-5-3.etcx");

    EXPECT_EQ(bm::safeExtension(".DXF"), ".DXF");
    EXPECT_EQ(bm::safeExtension("dwg"), ".dwg");
    EXPECT_EQ(bm::safeExtension("./"), "");
    EXPECT_EQ(bm::safeFileName("Site.DWG"), "Site.DWG");
    EXPECT_EQ(bm::safeFileName("C:\\maps\\Site.dxf"), "Site.dxf");
    EXPECT_EQ(bm::safeFileName("../../.bashrc"), ".bashrc");
    EXPECT_EQ(bm::safeFileName(".."), "");
}

TEST(BaseMapReading, TheKindFollowsTheLowerCasedExtension) {
    EXPECT_TRUE(bm::isDxfName("/m/Site.DXF"));
    EXPECT_FALSE(bm::isDxfName("/m/Site.dwg"));
    EXPECT_FALSE(bm::isDxfName("/m/Site.txt"));
    // DWG bytes are refused, with the message that says so, without being looked at.
    try {
        bm::readMapDrawing("AC1032 and the rest of a drawing", "Site.DWG");
        ADD_FAILURE() << "a DWG name was read";
    } catch (const plat::cad::UnsupportedFormatError& e) {
        EXPECT_EQ(e.message(), plat::cad::dwgReadNotSupportedMessage());
    }
    EXPECT_THROW(bm::readMapDrawing("this is not a drawing\n", "Site.dxf"), plat::FormatError);
    const plat::cad::DxfReadResult ok = bm::readMapDrawing(
        "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nSurvey\n10\n1.5\n20\n2.5\n30\n3.0\n0\nENDSEC\n0\nEOF\n",
        "p.dxf");
    ASSERT_EQ(ok.drawing.entityCount(), 1);
    EXPECT_EQ(ok.drawing.layer(ok.drawing.entity(0).layer).name, "Survey");
}

class BaseMapStoreTest : public kelb::test::FinalRunTest {
protected:
    QVariantList mapColumns(int sc) {
        return rows(
            QStringLiteral("select SC_MAP_FILE_SIZE, SC_MAP_FILE_NAME, SC_MAP_FILE_EXT, SC_MAP_FILE_STATUS, "
                           "SC_MAP_FILE_DATE_LOADED, SC_MAP_FILE_DESCR from SCENARIOS where SC_ID = %1")
                .arg(sc))[0];
    }
    std::vector<QVariantList> mapRows(int sc) {
        return rows(
            QStringLiteral("select SM_ID, SM_DATA from SCENARIO_MAPS where SM_SC_ID = %1 order by SM_ID")
                .arg(sc));
    }
    // Bytes of every value a byte can hold, more than one blob segment long.
    static QByteArray binary(int size) {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 131 + i / 7) & 0xff);
        return b;
    }
};

TEST_F(BaseMapStoreTest, BytesAndDescriptionAreStoredTogetherAndReadBackUnchanged) {
    const int sc = addScenario("S1", 0, 1);
    const int other = addScenario("S2", 0, 1);
    const QByteArray first = binary(100000);
    const QDateTime loaded(QDate(2026, 1, 2), QTime(3, 4, 5, 600));
    bm::storeMap(db(), {sc, "S1"}, first, "/home/u/maps/Site.DWG", loaded);
    EXPECT_EQ(bm::readStoredMap(db(), sc), first);
    const QVariantList m = mapColumns(sc);
    EXPECT_EQ(m[0].toLongLong(), 100000);
    EXPECT_EQ(m[1].toString(), "Site.DWG");
    EXPECT_EQ(m[2].toString(), ".DWG");
    EXPECT_EQ(m[3].toInt(), 1);
    EXPECT_EQ(m[4].toDateTime(), loaded);
    EXPECT_EQ(mapRows(sc).size(), 1u);
    // The other scenario has no map.
    EXPECT_FALSE(bm::readStoredMap(db(), other).has_value());
    EXPECT_EQ(mapRows(other).size(), 0u);

    // A new load replaces bytes and description, in the one row.
    bm::storeMap(db(), {sc, "S1"}, "0\nEOF\n", "plan.dxf", loaded.addSecs(60));
    EXPECT_EQ(bm::readStoredMap(db(), sc), QByteArray("0\nEOF\n"));
    EXPECT_EQ(mapColumns(sc)[0].toLongLong(), 6);
    EXPECT_EQ(mapColumns(sc)[2].toString(), ".dxf");
    EXPECT_EQ(mapRows(sc).size(), 1u);
}

TEST_F(BaseMapStoreTest, AScenarioKeepsOneMapRowWhateverItHadBefore) {
    const int sc = addScenario("S1", 0, 1);
    // Rows left by older versions: two of them, one with data.
    insert("SCENARIO_MAPS", "SM_ID", {{"SM_SC_ID", sc}, {"SM_FLAG", 0}});
    insert("SCENARIO_MAPS", "SM_ID", {{"SM_SC_ID", sc}, {"SM_DATA", QByteArray("old")}});
    bm::storeMap(db(), {sc, "S1"}, "new bytes", "a.dxf", QDateTime::currentDateTime());
    const auto after = mapRows(sc);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0][1].toByteArray(), QByteArray("new bytes"));
}

TEST_F(BaseMapStoreTest, DeletingKeepsTheRowWithoutDataAndClearsTheDescription) {
    const int sc = addScenario("S1", 0, 1);
    bm::storeMap(db(), {sc, "S1"}, "bytes", "Site.dxf", QDateTime::currentDateTime());
    exec(QStringLiteral("update SCENARIOS set SC_MAP_FILE_DESCR = 'North pit' where SC_ID = %1").arg(sc));
    bm::deleteMap(db(), {sc, "S1"});
    const auto after = mapRows(sc);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0][1].isNull());
    const QVariantList m = mapColumns(sc);
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_TRUE(m[i].isNull()) << i;
    EXPECT_EQ(m[3].toInt(), 0);
    EXPECT_FALSE(bm::readStoredMap(db(), sc).has_value());
}

TEST_F(BaseMapStoreTest, AScenarioDeletedMeanwhileStoresNothing) {
    const int sc = addScenario("S1", 0, 1);
    exec(QStringLiteral("delete from SCENARIOS where SC_ID = %1").arg(sc));
    EXPECT_THROW(bm::storeMap(db(), {sc, "S1"}, "bytes", "Site.dxf", QDateTime::currentDateTime()),
                 plat::db::ConcurrentChangeError);
    EXPECT_THROW(bm::deleteMap(db(), {sc, "S1"}), plat::db::ConcurrentChangeError);
    EXPECT_EQ(scalar("select count(*) from SCENARIO_MAPS"), 0);
}

TEST_F(BaseMapStoreTest, AMetadataWriteThatFailsTakesTheBytesBackWithIt) {
    const int sc = addScenario("S1", 0, 1);
    bm::storeMap(db(), {sc, "S1"}, "first map", "first.dxf", QDateTime::currentDateTime());
    // An extension longer than its column refuses the description after the bytes were written.
    EXPECT_THROW(bm::storeMap(db(), {sc, "S1"}, "second map", "second.verylongextension",
                              QDateTime::currentDateTime()),
                 plat::DbError);
    EXPECT_EQ(bm::readStoredMap(db(), sc), QByteArray("first map"));
    EXPECT_EQ(mapColumns(sc)[1].toString(), "first.dxf");
}

} // namespace
