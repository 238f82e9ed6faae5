// Tests of the structure component: options passed through, Clear, and the extractor binding.
#include "src/common/dbcDBStructure.h"

#include <gtest/gtest.h>

#include "tests/src/common/recording_sql_exec.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

// Checks how TDBStructure keeps its metadata container and server options, and how a
// TCustomExtract bound to it decides what the container accepts. Adding an object through the
// container or through the extractor leads to the same acceptance test, and a null result means
// the object was refused. The binding is known to both sides and the extractor bound last holds
// it. Either side may be destroyed first, so the last test looks at the pointers that remain.
TEST(dbcDBStructure, OptionsAreCopiedIntoTheContainer) {
    TDBStructure structure;
    EXPECT_EQ(structure.CompareRole(), crUnknownRole);
    EXPECT_EQ(structure.Metadata()->DBStructure(), &structure);

    TIBServerOptions given;
    given.SQLServerVersion = st_Firebird_40;
    given.IBCompareOptions.UseRECONNECT = false;
    // Keeps the address of the structure's own options, so that the checks below can tell copying
    // into them from replacing them.
    TIBServerOptions* own = structure.IBServerOptions();
    structure.setIBServerOptions(given);
    EXPECT_EQ(structure.IBServerOptions(), own);
    EXPECT_EQ(own->SQLServerVersion, st_Firebird_40);
    EXPECT_FALSE(own->IBCompareOptions.UseRECONNECT);
    // A later change to the source must not reach the structure: its options still say Firebird 4.
    given.SQLServerVersion = st_Firebird_25;
    EXPECT_EQ(own->SQLServerVersion, st_Firebird_40);

    // The version the window stores leaves dialect and compare options at their defaults.
    TDBStructure window;
    window.IBServerOptions()->SQLServerVersion = st_Firebird_40;
    EXPECT_EQ(window.IBServerOptions()->SQLDialect, 3);
    EXPECT_TRUE(window.IBServerOptions()->IBCompareOptions.UseRECONNECT);
    EXPECT_EQ(window.IBServerOptions()->IBCompareOptions.UpdateDescriptionMode, udSysTables);
    EXPECT_EQ(window.MSSQLServerOptions()->SQLServerVersion, st_MSSQL2000);
    EXPECT_EQ(window.PGSQLServerOptions()->SQLServerVersion, st_PostgreSQL_8x);

    // Choosing this database type also sets how the container's lists compare names: for SQL
    // Server, letter case no longer matters.
    structure.setDatabaseType(dbMSSQL);
    EXPECT_EQ(structure.Metadata()->Tbl.caseSensitivity(), Qt::CaseInsensitive);
}

TEST(dbcDBStructure, ClearEmptiesTheSchemaAndKeepsTheOptions) {
    TDBStructure structure;
    structure.setDatabaseType(dbInterBase);
    structure.setdb_prefix(QStringLiteral("AB_"));
    structure.IBServerOptions()->SQLServerVersion = st_Firebird_40;
    structure.IBServerOptions()->IBDatabaseOptions.ODSMajorVersion = 12;
    addObject<TTblData>(*structure.Metadata(), QStringLiteral("AB_T"));
    // Clear drops the objects, the prefix and the facts read from a database, so the ODS version
    // returns to 0, but the configured server version stays.
    structure.Clear();
    EXPECT_TRUE(structure.Metadata()->Tbl.isEmpty());
    EXPECT_EQ(structure.db_prefix(), "");
    EXPECT_EQ(structure.IBServerOptions()->SQLServerVersion, st_Firebird_40);
    EXPECT_EQ(structure.IBServerOptions()->IBDatabaseOptions.ODSMajorVersion, 0);
}

TEST(dbcDBStructure, BoundExtractorDecidesWhatIsFiled) {
    TDBStructure structure;
    structure.setDatabaseType(dbInterBase);
    TObjs& objs = *structure.Metadata();
    // Declared after the structure and therefore destroyed before it, so here the extractor is the
    // side that goes first.
    TCustomExtract extractor;
    extractor.setIncludeObjsNames({QStringLiteral("PRJ_%")});
    extractor.setDBStructure(&structure);
    EXPECT_EQ(structure.Extractor(), &extractor);

    EXPECT_NE(addObject<TTblData>(objs, QStringLiteral("PRJ_ORDERS")), nullptr);
    EXPECT_EQ(addObject<TTblData>(objs, QStringLiteral("OTHER")), nullptr);
    // An index follows its table, whatever its own name.
    auto idx = std::make_unique<TIdxData>(&objs);
    idx->setObjName(QStringLiteral("IX_ORDERS"));
    idx->TblName = QStringLiteral("PRJ_ORDERS");
    // The pointer is moved in, so idx must not be used after the call; the return value is what
    // tells whether the object was filed.
    EXPECT_NE(objs.AddObj(std::move(idx)), nullptr);
    auto ctr = std::make_unique<TCtrData>(&objs);
    ctr->setObjName(QStringLiteral("PK_OTHER"));
    ctr->setTblName(QStringLiteral("OTHER"));
    // The opposite case: the table OTHER fails the mask, so its key is refused with it.
    EXPECT_EQ(objs.AddObj(std::move(ctr)), nullptr);

    // With a prefix, tables must carry it.
    structure.setdb_prefix(QStringLiteral("PRJ_"));
    // The masks are emptied so that the refusal of ANY can come from the prefix alone.
    extractor.setIncludeObjsNames({});
    EXPECT_EQ(addObject<TTblData>(objs, QStringLiteral("ANY")), nullptr);
    // The same name is accepted for a role, because the prefix rule does not cover roles.
    EXPECT_NE(addObject<TRolData>(objs, QStringLiteral("ANY")), nullptr);

    // The extractor files through the same test and releases what is refused.
    auto view = std::make_unique<TViwData>(&objs);
    view->setObjName(QStringLiteral("V"));
    EXPECT_EQ(extractor.AddObj(std::move(view)), nullptr);
    auto accepted = std::make_unique<TViwData>(&objs);
    accepted->setObjName(QStringLiteral("PRJ_V"));
    EXPECT_NE(extractor.AddObj(std::move(accepted)), nullptr);
}

TEST(dbcDBStructure, TheLastBoundExtractorHoldsTheStructure) {
    TDBStructure structure;
    TCustomExtract first;
    first.setDBStructure(&structure);
    {
        TCustomExtract second;
        // This handler refuses whatever it is asked about, so a null result further down proves
        // that the second extractor's test is the one in use.
        second.OnAccept_Obj = [](QObject*, TDbObj*, bool& accept) { accept = false; };
        second.setDBStructure(&structure);
        EXPECT_EQ(structure.Extractor(), &second);
        EXPECT_EQ(addObject<TTblData>(*structure.Metadata(), QStringLiteral("T")), nullptr);
    }
    // The destroyed extractor's test is gone with it.
    EXPECT_EQ(structure.Extractor(), nullptr);
    // With no extractor bound the table is accepted. The first extractor is still alive but is not
    // bound again in place of the second.
    EXPECT_NE(addObject<TTblData>(*structure.Metadata(), QStringLiteral("T")), nullptr);

    // An extractor outlives its structure safely.
    TCustomExtract survivor;
    {
        TDBStructure shortLived;
        survivor.setDBStructure(&shortLived);
    }
    // Destroying the structure has reset the extractor's pointer to it, so the extractor is not
    // left pointing at a dead object.
    EXPECT_EQ(survivor.DBStructure(), nullptr);
    auto obj = std::make_unique<TTblData>(nullptr);
    // With no structure there is no container to file the object in, so the call returns null.
    EXPECT_EQ(survivor.AddObj(std::move(obj)), nullptr);
}
