// Tests of rules (other servers): their texts by server kind.
#include "src/common/objects/TRulData.h"

#include <gtest/gtest.h>

#include "tests/src/common/recording_sql_exec.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

// Takes one rule through several server kinds and checks that its texts follow the database type
// set on its schema and the fields filled in at that moment.
TEST(TRulData, TextsByServerKind) {
    TObjs objs;
    TRulData* r = addObject<TRulData>(objs, QStringLiteral("R"));
    r->RuleExpr = QStringLiteral("@v > 0");
    EXPECT_EQ(r->Def(), "CREATE RULE R AS @v > 0");
    EXPECT_EQ(r->CreateDef(), r->Def());
    EXPECT_EQ(r->DropDef(), "/* Drop: R (TRulData) */\r\nDROP RULE R");
    objs.setDatabaseType(dbMSSQL);
    EXPECT_EQ(r->Def(), "CREATE RULE [R] AS @v > 0");
    // With no expression, Def returns the stored statement as it is, without brackets around the
    // name.
    r->RuleExpr.clear();
    r->Text = QStringLiteral("create rule R as @v < 9");
    EXPECT_EQ(r->Def(), "create rule R as @v < 9");
    // Text still holds the earlier statement, but here Def builds its result from the event,
    // schema and table.
    objs.setDatabaseType(dbPostgreSQL);
    r->Event = iudInsert;
    r->SchName = QStringLiteral("public");
    r->TblName = QStringLiteral("t");
    r->Nothing = true;
    EXPECT_EQ(r->Def(), "CREATE RULE R AS ON INSERT TO public.t DO NOTHING");
    EXPECT_EQ(r->DropDef(), "DROP RULE IF EXISTS R ON public.t");
}
