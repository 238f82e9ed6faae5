// Tests of grants: their texts and keys, the grant steps and their filter, and grants revoked and
// given on Firebird, also on a view the script re-creates.
#include "src/common/objects/TGntData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// One grant in a form short enough for brace initialisation. An option of 0 adds nothing, 1 gives
// WITH GRANT OPTION and 2 gives WITH ADMIN OPTION; empty fields mean the grant covers the whole
// object.
struct Grant {
    TGrantPrivilegeSet privilege;
    const char* object;
    TDbObject objectType;
    const char* user;
    TDbObject userType;
    int option = 0;
    QStringList fields = {};
};

// Builds the grant and hands it to the schema, whose returned pointer is the one to use
// afterwards. governedBy is the category that decides whether the grant steps handle this grant,
// as the filter test below shows by removing coUserGrant.
TGntData* addGrant(TObjs& objs, const Grant& g, TCmpObjType governedBy = coGrant) {
    auto gnt = std::make_unique<TGntData>(&objs);
    gnt->Privilege = g.privilege;
    gnt->GntObjName = QString::fromLatin1(g.object);
    gnt->GntObjType = g.objectType;
    gnt->User = QString::fromLatin1(g.user);
    gnt->GntUserType = g.userType;
    gnt->Option = g.option;
    gnt->Flds = g.fields;
    gnt->CmpGrantType = governedBy;
    return objs.AddGrant(gnt);
}

} // namespace

TEST(TGntData, TextsByKind) {
    struct Case {
        Grant grant;
        const char* def;
        const char* dropDef;
    };
    // Privileges come out in a fixed order, not as listed: update and select give SELECT, UPDATE.
    // The five table privileges together shrink to ALL. Tables and views get no keyword after ON,
    // and a plain user gets none after TO, while the other kinds are named. A role grant has
    // neither a privilege nor ON. The revoke text leaves out the grant or admin option.
    const Case cases[] = {
        {{{gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences}, "T", dboTable, "U", dboUser},
         "GRANT ALL ON T TO U",
         "REVOKE ALL ON T FROM U"},
        {{{gntUpdate, gntSelect}, "T", dboTable, "U", dboUser, 1},
         "GRANT SELECT, UPDATE ON T TO U WITH GRANT OPTION",
         "REVOKE SELECT, UPDATE ON T FROM U"},
        {{{gntExecute}, "P", dboProcedure, "TR", dboTrigger},
         "GRANT EXECUTE ON PROCEDURE P TO TRIGGER TR",
         "REVOKE EXECUTE ON PROCEDURE P FROM TRIGGER TR"},
        {{{}, "R", dboRole, "U", dboUser, 2}, "GRANT R TO U WITH ADMIN OPTION", "REVOKE R FROM U"},
        {{{gntUpdate, gntReferences}, "T", dboTable, "R", dboRole, 0, {"A", "B"}},
         "GRANT UPDATE, REFERENCES (A, B) ON T TO ROLE R",
         "REVOKE UPDATE, REFERENCES (A, B) ON T FROM ROLE R"},
        {{{gntUsageOn}, "G", dboGenerator, "P", dboPackage},
         "GRANT USAGE ON SEQUENCE G TO PACKAGE P",
         "REVOKE USAGE ON SEQUENCE G FROM PACKAGE P"},
        {{{gntSelect}, "V", dboView, "F", dboFunction},
         "GRANT SELECT ON V TO FUNCTION F",
         "REVOKE SELECT ON V FROM FUNCTION F"},
        {{{gntAll, gntExecute}, "E", dboException, "V", dboView},
         "GRANT ALL, EXECUTE ON EXCEPTION E TO VIEW V",
         "REVOKE ALL, EXECUTE ON EXCEPTION E FROM VIEW V"},
    };
    for (const Case& c : cases) {
        LinkedSchemas s;
        TGntData* g = addGrant(s.master, c.grant);
        ASSERT_NE(g, nullptr) << c.def;
        EXPECT_EQ(g->Def(), c.def);
        EXPECT_EQ(g->DropDef(), c.dropDef);
        // None of these names needs quotes, so key and definition coincide. The key includes the
        // option, which makes the same right with and without WITH GRANT OPTION two different
        // grants.
        EXPECT_EQ(g->ObjKeyDef(), c.def);
    }
}

TEST(TGntData, KeyIsTheTextWithoutQuotingAndABodyIsWrittenAsItIs) {
    LinkedSchemas s(st_Firebird_30, 3);
    // Each name needs quotes in dialect 3 for its own reason: ORDER is a reserved word, while
    // reader and Value contain lower-case letters. The key keeps the names bare.
    TGntData* g = addGrant(s.master, {{gntSelect}, "ORDER", dboTable, "reader", dboUser, 0, {"Value"}});
    EXPECT_EQ(g->Def(), "GRANT SELECT (\"Value\") ON \"ORDER\" TO \"reader\"");
    EXPECT_EQ(g->ObjKeyDef(), "GRANT SELECT (Value) ON ORDER TO reader");
    // This grant only has the schema as its parent and is never passed to AddGrant, so it does not
    // enter the count at the end. Its body replaces the text that would be built from the other
    // members.
    TGntData whole(&s.master);
    whole.setBody(QStringLiteral("GRANT SELECT ON X TO Y"));
    EXPECT_EQ(whole.Def(), "GRANT SELECT ON X TO Y");
    // Grants that differ only in their text are two grants.
    EXPECT_NE(addGrant(s.master, {{gntSelect}, "ORDER", dboTable, "reader", dboUser, 1, {"Value"}}), nullptr);
    EXPECT_EQ(s.master.Gnt.count(), 2);
}

// U1 has the same grant on both sides and must not appear in the script. U2 differs only in the
// grant option and R1 in the privilege; both differences are handled by revoking the old grant and
// giving the new one, since the key covers the whole text.
TEST(TGntData, StepsRevokeAndGiveWhatDiffersAndHonourTheFilter) {
    SchemaUpdate s;
    const Grant same{{gntSelect}, "T", dboTable, "U1", dboUser};
    addGrant(s.target, same, coUserGrant);
    addGrant(s.master, same, coUserGrant);
    addGrant(s.target, {{gntSelect}, "T", dboTable, "U2", dboUser, 1}, coUserGrant);
    addGrant(s.master, {{gntSelect}, "T", dboTable, "U2", dboUser}, coUserGrant);
    addGrant(s.target, {{gntSelect}, "T", dboTable, "R1", dboRole}, coRoleGrant);
    addGrant(s.master, {{gntInsert}, "T", dboTable, "R1", dboRole}, coRoleGrant);
    s.pair();
    // Revokes have to come first. For U2 both statements name SELECT on T, so a revoke after the
    // grant would take away the right just given.
    DropGrants(s.comparer);
    CreateGrants(s.comparer);
    // The expected order follows the grant texts, not the order of adding: R1 was added last but
    // comes first in both halves.
    EXPECT_EQ(s.scriptTexts(),
              QStringList({"/* DROP: -- GRANT SELECT ON T TO ROLE R1 */", "REVOKE SELECT ON T FROM ROLE R1",
                           "/* DROP: -- GRANT SELECT ON T TO U2 WITH GRANT OPTION */",
                           "REVOKE SELECT ON T FROM U2", "/* Create(Add) Crant */",
                           "GRANT INSERT ON T TO ROLE R1", "GRANT SELECT ON T TO U2", "\r\n"}));
    // The revoke is recorded under the key of the grant it removes, not under the REVOKE text.
    EXPECT_EQ(s.exec.calls[1].objName, "GRANT SELECT ON T TO ROLE R1");

    // Without user grants, only the role's grants are revoked and given.
    s.exec.calls.clear();
    // Only coUserGrant is taken out, so coRoleGrant stays in force. The steps run again on the
    // same schemas, and the statements for R1 are expected a second time while those for U2
    // disappear.
    TCmpObjSetType roles = s.comparer.CompareObjects();
    roles.erase(coUserGrant);
    s.comparer.setCompareObjects(roles);
    DropGrants(s.comparer);
    CreateGrants(s.comparer);
    EXPECT_EQ(s.scriptTexts(),
              QStringList({"/* DROP: -- GRANT SELECT ON T TO ROLE R1 */", "REVOKE SELECT ON T FROM ROLE R1",
                           "/* Create(Add) Crant */", "GRANT INSERT ON T TO ROLE R1", "\r\n"}));
}

TEST(TGntData, GrantsAndRolesRunOnFirebirdAlsoOnARecreatedView) {
    SchemaUpdate s;
    // The database is set up by hand to match the target schema built below. The script is worked
    // out from that schema but runs here, so a change to one needs the same change in the other.
    s.db.exec({QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER)"),
               QStringLiteral("CREATE VIEW V (A) AS SELECT A FROM T"), QStringLiteral("CREATE ROLE R_OLD"),
               QStringLiteral("CREATE ROLE R_KEEP"), QStringLiteral("GRANT SELECT ON V TO U1"),
               QStringLiteral("GRANT SELECT, UPDATE ON T TO U2 WITH GRANT OPTION"),
               QStringLiteral("GRANT R_KEEP TO U3 WITH ADMIN OPTION"), QStringLiteral("GRANT R_OLD TO U4")});
    for (TObjs* o : {&s.target, &s.master}) {
        const bool master = o == &s.master;
        TTblData* t = addTable(*o, "T", {{"A"}, {"B"}});
        // The added WHERE makes the view differ, which forces it to be dropped and created again.
        // That is what puts the unchanged grant to U1 at risk.
        TViwData* v = addView(*o, "V", {"A"},
                              master ? QStringLiteral("SELECT A FROM T WHERE B > 0")
                                     : QStringLiteral("SELECT A FROM T"));
        o->LinkDepend(v, t);
        addObject<TRolData>(*o, QStringLiteral("R_KEEP"));
        addObject<TRolData>(*o, master ? QStringLiteral("R_NEW") : QStringLiteral("R_OLD"));
        // The view's grant is the same on both sides (a script reader knows the view as such, the
        // system tables as a relation), but dropping the view takes it away.
        addGrant(*o, {{gntSelect}, "V", master ? dboView : dboTable, "U1", dboUser}, coUserGrant);
        addGrant(*o, {{}, "R_KEEP", dboRole, "U3", dboUser, 2}, coUserGrant);
        if (master) {
            // U2 goes from SELECT and UPDATE with grant option to plain SELECT, which needs a
            // revoke and a new grant. R_NEW must exist before it can receive INSERT, so this also
            // checks that roles are created ahead of grants.
            addGrant(*o, {{gntSelect}, "T", dboTable, "U2", dboUser}, coUserGrant);
            addGrant(*o, {{gntInsert}, "T", dboTable, "R_NEW", dboRole}, coRoleGrant);
        } else {
            addGrant(*o, {{gntSelect, gntUpdate}, "T", dboTable, "U2", dboUser, 1}, coUserGrant);
            addGrant(*o, {{}, "R_OLD", dboRole, "U4", dboUser}, coUserGrant);
        }
    }
    s.pair();
    s.runSteps();
    const QStringList failures = s.execute();
    // The whole script is printed on failure, because a failed statement often depends on one that
    // ran before it.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();
    // Each row reads user, privilege letter, object, option. U1 S V 0 shows that the view's grant
    // was given back, and U3 M R_KEEP 2 is a role membership with admin option. U4 has no row, as
    // its role is gone. The filter leaves out the rows of SYSDBA and PUBLIC, and TRIM removes the
    // padding of the fixed-length columns.
    EXPECT_EQ(
        s.column(QStringLiteral("SELECT TRIM(RDB$USER) || ' ' || TRIM(RDB$PRIVILEGE) || ' ' || "
                                "TRIM(RDB$RELATION_NAME) || ' ' || RDB$GRANT_OPTION FROM RDB$USER_PRIVILEGES "
                                "WHERE RDB$USER NOT IN ('SYSDBA', 'PUBLIC') ORDER BY 1")),
        QStringList({"R_NEW I T 0", "U1 S V 0", "U2 S T 0", "U3 M R_KEEP 2"}));
    // The flag filter keeps built-in roles such as RDB$ADMIN out of the result.
    EXPECT_EQ(
        s.column(QStringLiteral("SELECT RDB$ROLE_NAME FROM RDB$ROLES WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1")),
        QStringList({"R_KEEP", "R_NEW"}));
}
