// Tests of generators: their texts and setters, the generator steps, and a run on Firebird that
// leaves an existing generator's value alone.
#include "src/common/objects/TGnrData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

// Dialect 1 has no quoted identifiers, so the name goes bare into CREATE and DROP. The InterBase
// 6.x text deletes the row from the system table instead. There the name sits in a string literal,
// so its apostrophe is doubled: G_IT'S becomes 'G_IT''S'.
TEST(TGnrData, TextsByServerVersion) {
    struct Case {
        TIBSQLServerVersionType version;
        const char* dropDef;
    };
    for (const Case& c :
         {Case{st_Firebird_40, "DROP GENERATOR G_IT'S"}, Case{st_FireBird_1x, "DROP GENERATOR G_IT'S"},
          Case{st_InterBase_75, "DROP GENERATOR G_IT'S"},
          Case{st_InterBase_6x, "/* Drop generator: G_IT'S */\r\nDELETE FROM RDB$GENERATORS WHERE "
                                "RDB$GENERATOR_NAME = 'G_IT''S'"}}) {
        LinkedSchemas s(c.version, 1);
        TGnrData* g = addObject<TGnrData>(s.target, QStringLiteral("G_IT'S"));
        EXPECT_EQ(g->Def(), "CREATE GENERATOR G_IT'S");
        EXPECT_EQ(g->DropDef(), c.dropDef) << c.version;
    }
}

TEST(TGnrData, SettersAndOwnership) {
    TObjs objs;
    TGnrData g(&objs);
    EXPECT_EQ(g.Cache(), "20");
    EXPECT_TRUE(g.NoMaxValue);
    EXPECT_NE(g.FldData(), nullptr);
    // Cleared first, so that the check after the setter shows the setter itself turned the flag
    // back on. The value is beyond the range of a 64-bit integer; it is not kept, and the
    // generator counts as having no maximum.
    g.NoMaxValue = false;
    g.setMaxValue(QStringLiteral("999999999999999999999999999"));
    EXPECT_EQ(g.MaxValue(), "");
    EXPECT_TRUE(g.NoMaxValue);
    g.setMaxValue(QStringLiteral("1000"));
    EXPECT_EQ(g.MaxValue(), "1000");
    // A cache of zero means no cache: the text is emptied and NoCache() follows from it.
    g.setCache(QStringLiteral("0"));
    EXPECT_EQ(g.Cache(), "");
    EXPECT_TRUE(g.NoCache());
    // A real value is set first, so that the empty text afterwards can only come from setNoCache.
    g.setCache(QStringLiteral("50"));
    g.setNoCache(true);
    EXPECT_EQ(g.Cache(), "");
    // The sequence of an identity column has no value type item of its own.
    TFldData column(&objs);
    TGnrData identity(&objs, &column);
    EXPECT_EQ(identity.FldData(), nullptr);
}

TEST(TGnrData, RunOnFirebirdCreatesAndDropsButNeverSetsValues) {
    SchemaUpdate s;
    // The value 42 lives only in the database; neither schema below is told about it, so a script
    // that reset the generator would show up in the last check.
    s.db.exec({QStringLiteral("CREATE GENERATOR G_KEEP"), QStringLiteral("SET GENERATOR G_KEEP TO 42"),
               QStringLiteral("CREATE GENERATOR G_OLD")});
    // The two sides differ in the description alone, so G_KEEP must yield one COMMENT statement
    // and neither a create nor a drop.
    for (TObjs* o : {&s.target, &s.master})
        addObject<TGnrData>(*o, QStringLiteral("G_KEEP"))->setDescription(o == &s.master ? "Orders" : "");
    addObject<TGnrData>(s.target, QStringLiteral("G_OLD"));
    addObject<TGnrData>(s.master, QStringLiteral("G_NEW"));
    s.pair();
    s.runSteps();
    EXPECT_EQ(s.scriptTexts(), QStringList({"/* Create generator... */", "CREATE GENERATOR G_NEW", "\r\n",
                                            "COMMENT ON GENERATOR G_KEEP IS\r\n'Orders'",
                                            "/* Drop generator... */", "DROP GENERATOR G_OLD", "\r\n"}));
    EXPECT_TRUE(s.execute().isEmpty());
    EXPECT_EQ(
        s.column(QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 "
                                "ORDER BY 1")),
        QStringList({"G_KEEP", "G_NEW"}));
    // GEN_ID with a step of 0 reads the current value without advancing it, and RDB$DATABASE holds
    // a single row, so exactly one value comes back.
    EXPECT_EQ(s.column(QStringLiteral("SELECT GEN_ID(G_KEEP, 0) FROM RDB$DATABASE")), QStringList({"42"}));
}
