// Tests of collations: their texts, and collations created, re-created and dropped on Firebird.
#include "src/common/objects/TCltData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Checks the DDL texts of collations built in memory, then updates a Firebird database from a
// master schema and reads its catalog back. The helper files a collation in the schema it is given
// and returns it, so a test can still change its flags afterwards. In the database test the target
// objects mirror the collations made by SQL; pairing comes before the steps, and the steps before
// execution.
TCltData* addCollation(TObjs& objs, const char* name, const char* charset, const char* base) {
    TCltData* c = addObject<TCltData>(objs, QString::fromLatin1(name));
    c->Charset = QString::fromLatin1(charset);
    c->BaseCollation = QString::fromLatin1(base);
    return c;
}

} // namespace

TEST(TCltData, Texts) {
    LinkedSchemas s;
    TCltData* c = addCollation(s.master, "C1", "WIN1252", "PXW_INTL");
    EXPECT_EQ(c->Def(),
              "CREATE COLLATION C1\r\nFOR WIN1252\r\nFROM PXW_INTL\r\nNO PAD\r\nCASE SENSITIVE\r\nACCENT "
              "SENSITIVE\r\n");
    EXPECT_EQ(c->CreateDef(), c->Def());
    EXPECT_EQ(c->DropDef(), "/* Drop: C1 (TCltData) */\r\nDROP COLLATION C1");
    TCltData* e = addCollation(s.master, "C2", "UTF8", "");
    // The quote in EXT'1 must come out doubled, because the external name is written inside an SQL
    // string literal. With an external name and an empty base collation, FROM takes its EXTERNAL
    // form.
    e->ExtCollation = QStringLiteral("EXT'1");
    e->PadSpace = true;
    e->CaseSensitive = false;
    e->AccentSensitive = false;
    e->Attributes = QStringLiteral("NUMERIC-SORT=1");
    EXPECT_EQ(e->Def(), "CREATE COLLATION C2\r\nFOR UTF8\r\nFROM EXTERNAL('EXT''1')\r\nPAD SPACE\r\nCASE "
                        "INSENSITIVE\r\nACCENT INSENSITIVE\r\n'NUMERIC-SORT=1'\r\n");
    // Other servers have no such text, also when the object is excluded.
    e->CompExclude = true;
    EXPECT_EQ(e->CreateDef(), e->Def());
    TObjs other;
    other.setDatabaseType(dbMSSQL);
    EXPECT_EQ(TCltData(&other).Def(), "");
}

TEST(TCltData, RunOnFirebirdCreatesRecreatesAndDrops) {
    SchemaUpdate s;
    // One collation per path: C_CHANGED differs in case sensitivity and has to be re-created,
    // C_OLD exists in the target alone and has to go, C_NEW exists in the master alone.
    s.db.exec({QStringLiteral("CREATE COLLATION C_CHANGED FOR WIN1252 FROM PXW_INTL CASE SENSITIVE"),
               QStringLiteral("CREATE COLLATION C_OLD FOR WIN1252 FROM PXW_INTL")});
    addCollation(s.target, "C_CHANGED", "WIN1252", "PXW_INTL");
    addCollation(s.master, "C_CHANGED", "WIN1252", "PXW_INTL")->CaseSensitive = false;
    addCollation(s.target, "C_OLD", "WIN1252", "PXW_INTL");
    TCltData* fresh = addCollation(s.master, "C_NEW", "UTF8", "UNICODE");
    // Both flags off give 2 + 4 = 6 in the catalog; C_CHANGED loses case sensitivity alone and
    // ends at 2.
    fresh->CaseSensitive = false;
    fresh->AccentSensitive = false;
    fresh->Attributes = QStringLiteral("NUMERIC-SORT=1");
    s.pair();
    s.runSteps();
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();
    // Attribute bits: 1 pad space, 2 case insensitive, 4 accent insensitive.
    EXPECT_EQ(
        s.column(QStringLiteral("SELECT TRIM(RDB$COLLATION_NAME) || ' ' || RDB$COLLATION_ATTRIBUTES FROM "
                                "RDB$COLLATIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1")),
        QStringList({"C_CHANGED 2", "C_NEW 6"}));
}
