// Tests of default objects (other servers): their texts by server kind.
#include "src/common/objects/TDefData.h"

#include <gtest/gtest.h>

#include "tests/src/common/recording_sql_exec.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

// Checks the CREATE DEFAULT and DROP DEFAULT texts of one object: its name stands plain until the
// database type becomes SQL Server, which puts it in brackets, and once the expression is cleared
// the stored text is returned unchanged.
TEST(TDefData, TextsByServerKind) {
    TObjs objs;
    TDefData* d = addObject<TDefData>(objs, QStringLiteral("D_ZERO"));
    d->DefExpr = QStringLiteral("0");
    EXPECT_EQ(d->Def(), "CREATE DEFAULT D_ZERO AS 0");
    EXPECT_EQ(d->CreateDef(), d->Def());
    EXPECT_EQ(d->DropDef(), "/* Drop: D_ZERO (TDefData) */\r\nDROP DEFAULT D_ZERO");
    objs.setDatabaseType(dbMSSQL);
    EXPECT_EQ(d->Def(), "CREATE DEFAULT [D_ZERO] AS 0");
    d->DefExpr.clear();
    d->Text = QStringLiteral("create default D_ZERO as 0");
    EXPECT_EQ(d->Def(), "create default D_ZERO as 0");
}
