// Tests of views: their texts, the view steps on hand-built schemas, and views that use each
// other re-created on Firebird with the routine that uses them.
#include "src/common/objects/TViwData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

// Checks a view's texts and its re-create flag, then the order in which views are dropped, created
// and altered when they build on each other. A view cannot be altered here without dropping it, so
// a change reaches everything that reads from it. The hand-built test compares the whole script,
// while the last two run theirs on Firebird, where a wrong order shows up as a failed statement.
// In each of these, dependencies are linked and the schemas paired before the first step.
TEST(TViwData, Texts) {
    struct Case {
        int dialect;
        // An empty list leaves out the parentheses after the view's name, as the second row shows.
        std::initializer_list<const char*> columns;
        const char* name;
        const char* def;
    };
    // In dialect 3 the mixed-case names View and Value are quoted, while A stays bare.
    const Case cases[] = {
        {1, {"A", "B"}, "V", "CREATE VIEW V(\r\nA,\r\nB)\r\n AS \r\nSELECT A, B FROM T"},
        {1, {}, "V", "CREATE VIEW V\r\n AS \r\nSELECT A, B FROM T"},
        {3,
         {"A", "Value"},
         "View",
         "CREATE VIEW \"View\"(\r\nA,\r\n\"Value\")\r\n AS \r\nSELECT A, B FROM T"},
    };
    for (const Case& c : cases) {
        LinkedSchemas s(st_Firebird_30, c.dialect);
        TViwData* v =
            addView(s.master, QString::fromLatin1(c.name), c.columns, QStringLiteral("SELECT A, B FROM T"));
        EXPECT_EQ(v->Def(), c.def);
        EXPECT_EQ(v->FldsSeq(), v->GetFlds());
        EXPECT_EQ(v->DropDef(), QStringLiteral("DROP VIEW ") + v->QuoteIdent(v->ObjName()));
        // An excluded view gives an empty DROP text, so there is no statement to run for it.
        v->CompExclude = true;
        EXPECT_EQ(v->DropDef(), "");
    }
}

TEST(TViwData, RecreateFlagMirrorsOntoTheCounterpart) {
    LinkedSchemas s;
    TViwData* m = addView(s.master, "V", {}, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    TViwData* t = addView(s.target, "V", {}, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    // The references are set in both directions, because the flag is then raised from the target's
    // side and cleared from the master's.
    m->setRefObj(t);
    t->setRefObj(m);
    t->setReCreate(true);
    EXPECT_TRUE(m->ReCreate());
    m->setReCreate(false);
    EXPECT_FALSE(t->ReCreate());
}

TEST(TViwData, StepsOnHandBuiltSchemas) {
    SchemaUpdate s;
    for (TObjs* o : {&s.master, &s.target})
        addTable(*o, "T", {{"A"}});
    // V_SAME is unchanged but must be re-created; V_CHANGED differs; V_GONE is only in the target;
    // V_NEW, only in the master, uses V_CHANGED.
    for (TObjs* o : {&s.master, &s.target})
        addView(*o, "V_SAME", {"A"}, QStringLiteral("SELECT A FROM T"));
    addView(s.target, "V_CHANGED", {"A"}, QStringLiteral("SELECT A FROM T"));
    TViwData* changed = addView(s.master, "V_CHANGED", {"A"}, QStringLiteral("SELECT A FROM T WHERE A > 0"));
    addView(s.target, "V_GONE", {"A"}, QStringLiteral("SELECT A FROM T"));
    TViwData* created = addView(s.master, "V_NEW", {"A"}, QStringLiteral("SELECT A FROM V_CHANGED"));
    // This link makes V_NEW wait for V_CHANGED, and so pulls the change of V_CHANGED forward into
    // the create step.
    s.master.LinkDepend(created, changed);
    s.pair();
    // Set after pairing, since the flag reaches the master's view through its counterpart.
    s.target.GetView(QStringLiteral("V_SAME"))->setReCreate(true);
    const TCmpObjSetType co = s.master.CompareObjects();
    DropViews(&s.master, &s.target, &s.exec, co);
    // The changed view is dropped and created here already, because the new view needs its new
    // form.
    CreateViews(s.comparer);
    // V_CHANGED is up to date by now, so only the flagged V_SAME is left for this step.
    AlterViews(&s.master, &s.target, &s.exec, co);
    CreateViews(s.comparer);
    // The headings name both the view being changed and the one it is changed for, which tells a
    // pulled-forward change from one made by the alter step.
    const QStringList expected = {
        "/* Drop View... */",
        "DROP VIEW V_GONE",
        "\r\n",
        "/* Create Views... */",
        "/* Alter view (drop/create): V_CHANGED for view: V_NEW */",
        "/* Alter view (drop): V_CHANGED for view: V_NEW */",
        "DROP VIEW V_CHANGED",
        "/* Alter view (create): V_CHANGED for view: V_NEW */",
        "/* Create view: V_CHANGED (ViwData.CreateDependDef) */",
        changed->Def(),
        "/* Create view: V_NEW (ViwData.CreateDependDef) */",
        created->Def(),
        "\r\n",
        "/* Alter View (Drop, Create)... */",
        "/* Drop altered view: V_SAME (recreate) */",
        "DROP VIEW V_SAME",
        "/* Create altered view: V_SAME (recreate) */",
        "/* Create view: V_SAME (ViwData.CreateDependDef) */",
        s.master.GetView(QStringLiteral("V_SAME"))->Def(),
        // The second pass finds the new view, which has no counterpart, already there.
        "/* Create Views... */",
        "\r\n",
    };
    EXPECT_EQ(s.scriptTexts(), expected) << s.scriptTexts().join(QStringLiteral("\n|")).toStdString();
    // The target's views follow the script: the dropped one has no definition left, and the
    // changed one now holds the master's text.
    EXPECT_EQ(s.target.GetView(QStringLiteral("V_GONE"))->CurrentDefinition(), "");
    EXPECT_EQ(s.target.GetView(QStringLiteral("V_CHANGED"))->CurrentDefinition(), changed->Def());
    // The flag is cleared once the view has been made again, so a later step will not repeat the
    // work.
    EXPECT_FALSE(s.master.GetView(QStringLiteral("V_SAME"))->ReCreate());
}

TEST(TViwData, ChangedViewsRunOnFirebirdWithTheirDependants) {
    SchemaUpdate s;
    // The objects form a chain: V1 reads T, V2 reads V1, and both P and V_ONLY read V2.
    s.db.exec(
        {QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER)"),
         QStringLiteral("CREATE VIEW V1 (A) AS SELECT A FROM T"),
         QStringLiteral("CREATE VIEW V2 (A) AS SELECT A FROM V1"),
         QStringLiteral("CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM V2 INTO :N; "
                        "SUSPEND; END"),
         QStringLiteral("CREATE VIEW V_ONLY (A) AS SELECT A FROM V2")});
    const QString body = QStringLiteral("BEGIN SELECT COUNT(*) FROM V2 INTO :N; SUSPEND; END");
    for (TObjs* o : {&s.target, &s.master}) {
        TTblData* t = addTable(*o, "T", {{"A"}, {"B"}});
        const bool master = o == &s.master;
        // Only V1 differs. Firebird will not drop it while V2 reads from it, so V2 and its users
        // are drawn in although their own texts stay the same.
        TViwData* v1 = addView(*o, "V1", {"A"},
                               master ? QStringLiteral("SELECT A FROM T WHERE B = 0")
                                      : QStringLiteral("SELECT A FROM T"));
        o->LinkDepend(v1, t);
        TViwData* v2 = addView(*o, "V2", {"A"}, QStringLiteral("SELECT A FROM V1"));
        o->LinkDepend(v2, v1);
        o->LinkDepend(addRoutine(*o, "P", {}, {{"N"}}, body), v2);
        // V_ONLY is missing from the master, so it must be gone before V2 can be dropped, and it
        // must not come back.
        if (!master)
            o->LinkDepend(addView(*o, "V_ONLY", {"A"}, QStringLiteral("SELECT A FROM V2")), v2);
    }
    s.pair();
    s.runSteps();
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(s.viewSource(QStringLiteral("V1")), "SELECT A FROM T WHERE B = 0");
    EXPECT_EQ(s.viewSource(QStringLiteral("V2")), "SELECT A FROM V1");
    // An empty source here means that the view no longer exists.
    EXPECT_EQ(s.viewSource(QStringLiteral("V_ONLY")), "");
    EXPECT_EQ(s.procedureSource(QStringLiteral("P")), body);
    // Each view is created once.
    EXPECT_EQ(s.exec.count(QStringLiteral("V1"), odbCreate), 1);
    EXPECT_EQ(s.exec.count(QStringLiteral("V2"), odbCreate), 1);
}

TEST(TViwData, ViewsOnARoutineWhoseResultsChangeRunOnFirebird) {
    SchemaUpdate s;
    // Firebird refuses to take away a result that a view selects, and a view cannot select a
    // result the routine does not have yet.
    s.db.exec(
        {QStringLiteral("CREATE PROCEDURE P (N INTEGER) RETURNS (R INTEGER) AS BEGIN R = N; SUSPEND; END"),
         QStringLiteral("CREATE VIEW V1 (R) AS SELECT R FROM P(1)"),
         QStringLiteral("CREATE VIEW V2 (R) AS SELECT R FROM P(2)")});
    const QString body = QStringLiteral("BEGIN R2 = N * 10; SUSPEND; END");
    for (TObjs* o : {&s.target, &s.master}) {
        const bool master = o == &s.master;
        // The result is renamed from R to R2, and the views select it by name. They have to go
        // before the procedure changes and can return only after it.
        TPrcData* p =
            master ? addRoutine(*o, "P", {{"N"}}, {{"R2"}}, body)
                   : addRoutine(*o, "P", {{"N"}}, {{"R"}}, QStringLiteral("BEGIN R = N; SUSPEND; END"));
        const char* column = master ? "R2" : "R";
        // The number in the view's name becomes the argument: for V2, mid(1) gives 2 and the text
        // reads SELECT R2 FROM P(2) in the master.
        for (const char* view : {"V1", "V2"})
            o->LinkDepend(addView(*o, QString::fromLatin1(view), {column},
                                  QStringLiteral("SELECT %1 FROM P(%2)")
                                      .arg(QString::fromLatin1(column), QString::fromLatin1(view).mid(1))),
                          p);
    }
    s.pair();
    s.runSteps();
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(s.procedureSource(QStringLiteral("P")), body);
    EXPECT_EQ(s.viewSource(QStringLiteral("V1")), "SELECT R2 FROM P(1)");
    EXPECT_EQ(s.viewSource(QStringLiteral("V2")), "SELECT R2 FROM P(2)");
    // V2 calls the procedure with 2, and the new body multiplies by ten, so 20 shows that both the
    // view and the routine are the new ones.
    EXPECT_EQ(s.column(QStringLiteral("SELECT R2 FROM V2")), QStringList({"20"}));
}
