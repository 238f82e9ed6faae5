// Tests of roles: keys by kind, texts, and the role steps on hand-built schemas.
#include "src/common/objects/TRolData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

// Checks a role's key and SQL texts on single objects, then runs the create, alter and drop steps
// over a paired master and target and compares the whole recorded script. The steps write through
// one shared comparer, so the expected list also fixes their order and the headings they add.
TEST(TRolData, KeysAndTexts) {
    LinkedSchemas s(st_Firebird_30, 3);
    TRolData* r = addObject<TRolData>(s.master, QStringLiteral("READER"));
    EXPECT_EQ(r->ObjKeyDef(), "Role: READER");
    EXPECT_EQ(r->Def(), "CREATE ROLE READER");
    EXPECT_EQ(r->CreateDef(), r->Def());
    EXPECT_EQ(r->DropDef(), "DROP ROLE READER");
    // An owner adds a comment line in front of the statement; the statement itself stays the same.
    r->OwnName = QStringLiteral("SYSDBA");
    EXPECT_EQ(r->Def(), "/* Role: READER, Owner: SYSDBA */\r\nCREATE ROLE READER");
    // The key shows the plain name, while DROP quotes it, because Reader is mixed case and the
    // schema uses dialect 3.
    TRolData login(&s.master);
    login.setObjName(QStringLiteral("Reader"));
    login.UserType = usrLgn;
    EXPECT_EQ(login.ObjKeyDef(), "Login: Reader");
    EXPECT_EQ(login.DropDef(), "DROP ROLE \"Reader\"");
    login.UserType = usrUsr;
    EXPECT_EQ(login.ObjKeyDef(), "User: Reader");
}

TEST(TRolData, StepsCreateDescribeAndDropByKind) {
    SchemaUpdate s;
    // KEEP stands on both sides and differs only in its description, so a COMMENT statement is all
    // it gets.
    for (TObjs* o : {&s.master, &s.target})
        addObject<TRolData>(*o, QStringLiteral("KEEP"))
            ->setDescription(o == &s.master ? "New text" : "Old text");
    addObject<TRolData>(s.master, QStringLiteral("NEW"))->setDescription(QStringLiteral("Fresh"));
    addObject<TRolData>(s.target, QStringLiteral("OLD"));
    TRolData* user = addObject<TRolData>(s.target, QStringLiteral("OLD_USER"));
    user->UserType = usrUsr;
    s.pair();
    CreateRoles(s.comparer);
    AlterRoles(s.comparer);
    DropRoles(s.comparer);
    // OLD_USER goes out before OLD although it was added later: users are dropped under their own
    // heading first.
    EXPECT_EQ(s.scriptTexts(),
              QStringList({"/* Creating roles */", "CREATE ROLE NEW", "COMMENT ON ROLE NEW IS\r\n'Fresh'",
                           "\r\n", "COMMENT ON ROLE KEEP IS\r\n'New text'", "/* Dropping users */",
                           "DROP ROLE OLD_USER", "\r\n", "/* Dropping roles */", "DROP ROLE OLD", "\r\n"}));
}
