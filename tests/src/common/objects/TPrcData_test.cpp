// Tests of stored procedures and functions: their texts, the empty-body steps on hand-built
// schemas, and an update of routines, triggers and views around a changed column run on Firebird.
#include "src/common/objects/TPrcData.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "src/common/dbcCompObj.h"
#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

// ---------------------------------------------------------------------------------------------
// Texts

TEST(TPrcData, TextsByKindAndSignature) {
    // One routine and the texts expected of it. The routine is built by a function because each
    // case needs a fresh schema to put it in. The ALTER texts have no member here, as the loop
    // derives them from def and emptyDef.
    struct Case {
        const char* what;
        std::function<TPrcData*(TObjs&)> make;
        const char* def;
        const char* emptyDef;
        const char* dropDef;
    };
    // The empty body depends on the signature: EXIT for a procedure without results, SUSPEND for
    // one with results, and RETURN NULL for a function. The parameters and results stay in the
    // empty text, so callers can already be compiled against it.
    const Case cases[] = {
        {"no parameters", [](TObjs& o) { return addRoutine(o, "P", {}, {}, "BEGIN END"); },
         "CREATE PROCEDURE P AS\r\nBEGIN END", "CREATE PROCEDURE P AS\r\n BEGIN EXIT; END",
         "DROP PROCEDURE P"},
        {"results only",
         [](TObjs& o) {
             return addRoutine(o, "P", {}, {{"N", iftInteger}}, "BEGIN N = 1; SUSPEND; END");
         },
         "CREATE PROCEDURE P RETURNS(N INTEGER)\r\n AS\r\nBEGIN N = 1; SUSPEND; END",
         "CREATE PROCEDURE P RETURNS(N INTEGER)\r\n AS\r\n BEGIN SUSPEND; END", "DROP PROCEDURE P"},
        {"parameters with a default, and results",
         [](TObjs& o) {
             // The default is handed over in double quotes with an apostrophe inside. The text
             // must come out in single quotes with that apostrophe doubled, so "it's" becomes
             // 'it''s'.
             TPrcData* p = addRoutine(o, "P", {{"A", iftInteger}, {"B", iftVarchar, 20, "\"it's\""}},
                                      {{"C", iftNumeric}, {"D", iftDoublePrecision}}, "BEGIN SUSPEND; END");
             p->Returns.object(0)->Precision = 15;
             p->Returns.object(0)->Scale = 2;
             return p;
         },
         "CREATE PROCEDURE P(A INTEGER,\r\nB VARCHAR(20) = 'it''s')\r\n RETURNS(C NUMERIC(15,2),\r\nD DOUBLE "
         "PRECISION)\r\n AS\r\nBEGIN SUSPEND; END",
         "CREATE PROCEDURE P(A INTEGER,\r\nB VARCHAR(20) = 'it''s')\r\n RETURNS(C NUMERIC(15,2),\r\nD DOUBLE "
         "PRECISION)\r\n AS\r\n BEGIN SUSPEND; END",
         "DROP PROCEDURE P"},
        {"function",
         [](TObjs& o) {
             // A function is marked by the last argument and has one entry in Returns with an
             // empty name. That entry carries the return type and also the DETERMINISTIC flag,
             // which is written right after the type.
             TPrcData* f = addRoutine(o, "F", {{"X", iftDoublePrecision}}, {{"", iftDoublePrecision}},
                                      "BEGIN RETURN X * 2; END", true);
             f->Returns.object(0)->FncDeterministic = true;
             return f;
         },
         "CREATE FUNCTION F(X DOUBLE PRECISION)\r\n RETURNS DOUBLE PRECISION DETERMINISTIC\r\n AS\r\nBEGIN "
         "RETURN X * 2; END",
         "CREATE FUNCTION F(X DOUBLE PRECISION)\r\n RETURNS DOUBLE PRECISION DETERMINISTIC\r\n AS\r\n BEGIN "
         "RETURN NULL; END",
         "DROP FUNCTION F"},
        {"excluded",
         [](TObjs& o) {
             // Exclusion blanks the texts that would empty or drop the routine, but Def still
             // gives the full text.
             TPrcData* p = addRoutine(o, "P", {}, {}, "BEGIN END");
             p->CompExclude = true;
             return p;
         },
         "CREATE PROCEDURE P AS\r\nBEGIN END", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkedSchemas s;
        TPrcData* p = c.make(s.master);
        EXPECT_EQ(p->Def(), c.def);
        EXPECT_EQ(p->EmptyDef(), c.emptyDef);
        EXPECT_EQ(p->DropDef(), c.dropDef);
        // The ALTER texts are the CREATE texts with the other verb.
        QString alter = p->Def();
        // CREATE is six characters long, so replacing the first six swaps the verb and leaves the
        // rest: CREATE PROCEDURE P becomes ALTER PROCEDURE P.
        EXPECT_EQ(p->AlterDef(), alter.replace(0, 6, QStringLiteral("ALTER")));
        QString alterEmpty = QString::fromLatin1(c.emptyDef);
        // The excluded routine has no empty text, hence no verb to swap, and its AlterEmptyDef is
        // not compared.
        if (!alterEmpty.isEmpty()) {
            EXPECT_EQ(p->AlterEmptyDef(), alterEmpty.replace(0, 6, QStringLiteral("ALTER")));
        }
        EXPECT_EQ(p->Caption(), p->ObjKeyDef());
    }
}

// ORDER is a reserved word and Value has lower-case letters, which an unquoted name would lose.
// Both therefore need quotes, and the DROP text must quote the name just as the CREATE text does.
TEST(TPrcData, DialectThreeQuotesNamesThatNeedIt) {
    LinkedSchemas s(st_Firebird_30, 3);
    TPrcData* p = addRoutine(s.master, "ORDER", {{"Value", iftInteger}}, {}, "BEGIN END");
    EXPECT_EQ(p->Def(), "CREATE PROCEDURE \"ORDER\"(\"Value\" INTEGER)\r\n AS\r\nBEGIN END");
    EXPECT_EQ(p->DropDef(), "DROP PROCEDURE \"ORDER\"");
}

// AssignEmptyBody works on the target routine but reaches further: it records the statement,
// replaces the body held in memory and flags the master routine of the same name for restoring.
// After it, Def and CurrentDefinition describe the emptied routine, no longer the one the schema
// started with.
TEST(TPrcData, EmptyBodyRules) {
    LinkedSchemas s;
    TPrcData* p = addRoutine(s.target, "P", {}, {{"N", iftInteger}}, "BEGIN N = 1; SUSPEND; END");
    TPrcData* m = addRoutine(s.master, "P", {}, {{"N", iftInteger}}, "BEGIN N = 1; SUSPEND; END");
    EXPECT_FALSE(p->hasEmptyBody());
    p->AssignEmptyBody(true);
    p->AssignEmptyBody(true);
    // Emptied once, however often asked; the master routine is to be restored.
    EXPECT_EQ(s.exec.count(QStringLiteral("P"), odbEmpty), 1);
    EXPECT_EQ(p->Body(), "BEGIN SUSPEND; END");
    EXPECT_TRUE(p->hasEmptyBody());
    EXPECT_EQ(p->CurrentDefinition(), p->Def());
    EXPECT_TRUE(m->RestoreBody());
    // A routine the script has dropped is not emptied.
    TPrcData* gone = addRoutine(s.target, "GONE", {}, {}, "BEGIN END");
    // Marking the routine as not created stands for an earlier drop in the script. An ALTER after
    // that would fail in the database, so nothing may be recorded.
    gone->setObjCreated(false);
    gone->AssignEmptyBody(true);
    EXPECT_EQ(s.exec.count(QStringLiteral("GONE"), odbEmpty), 0);
}

// ---------------------------------------------------------------------------------------------
// Compare steps on hand-built schemas

namespace {

// Emptying comes first so that old bodies no longer hold on to what is about to change, and new
// routines are created before the alter step fills in bodies. The alter step runs twice so that
// the tests can show that a body restored in the first run is not written again in the second.
void runProcedureSteps(SchemaUpdate& s) {
    EmptyProcedureBodies(s.comparer);
    CreateProcedures(s.comparer);
    AlterProcedures(s.comparer);
    AlterProcedures(s.comparer);
}

// Gives each statement as name:operation in script order, for example R:3 for operation 3 on R.
// Comments are left out because the steps may write headings even when there is nothing to change.
QStringList nonComments(const RecordingSQLExec& e) {
    QStringList r;
    for (const AddCall& c : e.calls)
        if (c.typ != stComment)
            r << c.objName + QLatin1Char(':') + QString::number(int(c.operation));
    return r;
}

} // namespace

TEST(TPrcData, IdenticalRoutinesWriteNothing) {
    SchemaUpdate s;
    // Both schemas get a procedure and a function with the same signature and body, so any
    // statement at all is a false difference.
    for (TObjs* o : {&s.master, &s.target}) {
        addRoutine(*o, "P", {{"A", iftInteger}}, {{"B", iftInteger}}, "BEGIN B = A; SUSPEND; END");
        addRoutine(*o, "F", {}, {{"", iftInteger}}, "BEGIN RETURN 1; END", true);
    }
    s.pair();
    runProcedureSteps(s);
    EXPECT_TRUE(nonComments(s.exec).isEmpty()) << nonComments(s.exec).join(' ').toStdString();
}

TEST(TPrcData, NewRoutineIsCreatedEmptyThenRestoredOnce) {
    SchemaUpdate s;
    TPrcData* p =
        addRoutine(s.master, "P_NEW", {{"A", iftInteger}}, {{"B", iftInteger}}, "BEGIN B = A; SUSPEND; END");
    p->setDescription(QStringLiteral("New"));
    p->Params.object(0)->setDescription(QStringLiteral("Input"));
    s.pair();
    runProcedureSteps(s);
    const QStringList texts = s.scriptTexts();
    SCOPED_TRACE(texts.join(QStringLiteral("\n|")).toStdString());
    // The texts are checked by their distance from the heading: first the empty routine, then the
    // comments on it and on its parameter, then the blank line that closes the block. The COMMENT
    // statements can run only after the routine exists.
    const qsizetype header = texts.indexOf(QStringLiteral("/* Create Procedure... */"));
    ASSERT_GE(header, 0);
    EXPECT_EQ(texts.at(header + 1), p->EmptyDef());
    EXPECT_EQ(texts.at(header + 2), "COMMENT ON PROCEDURE P_NEW IS\r\n'New'");
    EXPECT_EQ(texts.at(header + 3), "COMMENT ON PARAMETER P_NEW.A IS\r\n'Input'");
    EXPECT_EQ(texts.at(header + 4), "\r\n");
    // The full body follows later as an ALTER, because by then the routine exists with an empty
    // one. Writing it clears RestoreBody on the master routine, which is what keeps the second
    // alter run from writing it again.
    const qsizetype restore = texts.indexOf(QStringLiteral("/* Restore proc. body: P_NEW */"));
    ASSERT_GT(restore, header);
    EXPECT_EQ(texts.at(restore + 1), p->AlterDef());
    EXPECT_EQ(s.exec.count(QStringLiteral("P_NEW"), odbRestore), 1);
    EXPECT_EQ(s.exec.calls[size_t(s.exec.indexOf(QStringLiteral("P_NEW"), odbEmptyCreate))].typ, stProcedure);
    EXPECT_FALSE(p->RestoreBody());
    // The second run handles the new routine again without writing it again.
    EXPECT_EQ(texts.count(QStringLiteral("/* Alter Procedure... */")), 2);
}

TEST(TPrcData, RoutineThatBecameAFunctionIsDroppedAndCreated) {
    SchemaUpdate s;
    addRoutine(s.target, "R", {{"A", iftInteger}}, {{"B", iftInteger}}, "BEGIN B = A; SUSPEND; END");
    addRoutine(s.master, "R", {{"A", iftInteger}}, {{"", iftInteger}}, "BEGIN RETURN A; END", true);
    s.pair();
    runProcedureSteps(s);
    // Operation 3 is the drop and 1 the create, in that order. The list is exact, so an additional
    // statement for R, such as an ALTER, would fail the test.
    EXPECT_EQ(nonComments(s.exec), QStringList({"R:3", "R:1"}));
    // The DROP must name the kind the target has, PROCEDURE, although the master's R is a
    // function.
    EXPECT_EQ(s.exec.calls[size_t(s.exec.indexOf(QStringLiteral("R"), odbDrop))].text, "DROP PROCEDURE R");
}

TEST(TPrcData, TargetOnlyRoutinesAreEmptiedWhenTheyUseSomethingThenDropped) {
    SchemaUpdate s;
    TTblData* t = addTable(s.target, "T", {{"A"}});
    TPrcData* uses = addRoutine(s.target, "P_USES", {}, {}, "BEGIN DELETE FROM T; END");
    // This link is the only thing that makes P_USES a routine that uses something. P_ALONE has
    // none and is dropped without being emptied first.
    s.target.LinkDepend(uses, t);
    addRoutine(s.target, "P_ALONE", {}, {}, "BEGIN END");
    s.pair();
    EmptyProcedureBodies(s.comparer);
    const QStringList texts = s.scriptTexts();
    // The emptied text has no space before BEGIN, unlike the one EmptyDef returns, as it is the
    // ordinary ALTER text built from a body that has already been replaced. The drops don't follow
    // the order in which the routines were added: P_ALONE comes first.
    EXPECT_EQ(texts,
              QStringList({"/* Alter Procedure (Before Drop)... */",
                           "ALTER PROCEDURE P_USES AS\r\nBEGIN EXIT; END", "\r\n", "/* Drop Procedure... */",
                           "DROP PROCEDURE P_ALONE", "DROP PROCEDURE P_USES", "\r\n"}));
}

// CALLEE gets a second parameter while CALLER still calls it with one. CALLER must be emptied
// before the parameter list changes, then CALLEE is altered with the new list and an empty body,
// and only after that do the full bodies come back.
TEST(TPrcData, ChangedSignatureEmptiesCallersAndRestoresThem) {
    SchemaUpdate s;
    TPrcData* tCallee =
        addRoutine(s.target, "CALLEE", {{"A", iftInteger}}, {{"R", iftInteger}}, "BEGIN R = A; SUSPEND; END");
    TPrcData* tCaller = addRoutine(s.target, "CALLER", {}, {{"R", iftInteger}},
                                   "BEGIN SELECT R FROM CALLEE(1) INTO :R; SUSPEND; END");
    s.target.LinkDepend(tCaller, tCallee);
    TPrcData* mCallee = addRoutine(s.master, "CALLEE", {{"A", iftInteger}, {"B", iftInteger}},
                                   {{"R", iftInteger}}, "BEGIN R = A + B; SUSPEND; END");
    TPrcData* mCaller = addRoutine(s.master, "CALLER", {}, {{"R", iftInteger}},
                                   "BEGIN SELECT R FROM CALLEE(1, 2) INTO :R; SUSPEND; END");
    s.master.LinkDepend(mCaller, mCallee);
    s.pair();
    runProcedureSteps(s);
    const QStringList texts = s.scriptTexts();
    SCOPED_TRACE(texts.join(QStringLiteral("\n|")).toStdString());
    const qsizetype note =
        texts.indexOf(QStringLiteral("/*  Empty CALLER for CALLEE(param list change)  */"));
    // The texts are taken after the steps have run, so the target's CALLER already has its empty
    // body here, and its AlterDef is the statement that emptied it. The master routines still give
    // their full bodies.
    const qsizetype emptyCaller = texts.indexOf(tCaller->AlterDef());
    const qsizetype emptyCallee = texts.indexOf(mCallee->AlterEmptyDef());
    const qsizetype fullCallee = texts.indexOf(mCallee->AlterDef());
    const qsizetype fullCaller = texts.indexOf(mCaller->AlterDef());
    ASSERT_GE(note, 0);
    EXPECT_EQ(emptyCaller, note + 1);
    EXPECT_EQ(texts.at(emptyCaller),
              "ALTER PROCEDURE CALLER RETURNS(R INTEGER)\r\n AS\r\nBEGIN SUSPEND; END");
    EXPECT_GT(emptyCallee, emptyCaller);
    EXPECT_EQ(texts.at(emptyCallee - 1), "/* Alter empty procedure CALLEE with new param-list */");
    EXPECT_GT(fullCallee, emptyCallee);
    // CALLER's full text is only required to come after CALLEE has its new parameter list. Its
    // place relative to CALLEE's full body is left open, since the call compiles against the
    // signature alone.
    EXPECT_GT(fullCaller, emptyCallee);
    // Each full text is written once, in the first run.
    EXPECT_EQ(texts.count(mCallee->AlterDef()), 1);
    EXPECT_EQ(texts.count(mCaller->AlterDef()), 1);
}

TEST(TPrcData, CallerMissingFromTheTargetListIsAnInternalError) {
    SchemaUpdate s;
    addRoutine(s.target, "P", {}, {}, "BEGIN END");
    addRoutine(s.master, "P", {}, {}, "BEGIN EXIT; END");
    // A caller that is linked but not filed.
    TPrcData stray(&s.target);
    stray.setObjName(QStringLiteral("STRAY"));
    // P differs between the schemas, so the alter step has work to do on it and looks at its
    // callers. STRAY is known through the link but can't be found by name among the target's
    // procedures, which must end in an error that names it.
    s.target.LinkDepend(&stray, s.target.Prc.find(QStringLiteral("P")));
    s.pair();
    try {
        AlterProcedures(s.comparer);
        FAIL() << "no error";
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(), "Procedure not found: STRAY");
    }
}

// ---------------------------------------------------------------------------------------------
// An update run on Firebird

namespace {

// The target as it is: a table with a column NOTE that the master replaces by REMARK, views on it
// and on each other, routines that use them and call each other, triggers on the table and on a
// view, and objects the master no longer has.
const char* const kTargetSql[] = {
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL, QTY INTEGER, PRICE DOUBLE PRECISION, NOTE VARCHAR(20))",
    "CREATE VIEW V_ORDERS (ID, QTY, NOTE) AS SELECT ID, QTY, NOTE FROM ORDERS",
    "CREATE VIEW V_BIG (ID) AS SELECT ID FROM V_ORDERS WHERE QTY > 10",
    "CREATE VIEW V_OLD (NOTE) AS SELECT NOTE FROM ORDERS",
    "CREATE PROCEDURE P_TOTAL (A_ID INTEGER) RETURNS (TOTAL DOUBLE PRECISION) AS BEGIN SELECT QTY * PRICE "
    "FROM ORDERS WHERE ID = :A_ID INTO :TOTAL; SUSPEND; END",
    "CREATE PROCEDURE P_CALLER (A_ID INTEGER) RETURNS (T DOUBLE PRECISION) AS BEGIN SELECT TOTAL FROM "
    "P_TOTAL(:A_ID) INTO :T; SUSPEND; END",
    "CREATE PROCEDURE P_NOTE (A_ID INTEGER) RETURNS (N VARCHAR(20)) AS BEGIN SELECT NOTE FROM V_ORDERS WHERE "
    "ID = :A_ID INTO :N; SUSPEND; END",
    "CREATE PROCEDURE P_OLD RETURNS (N VARCHAR(20)) AS DECLARE T DOUBLE PRECISION; BEGIN SELECT TOTAL FROM "
    "P_TOTAL(1) INTO :T; FOR SELECT NOTE FROM ORDERS INTO :N DO SUSPEND; END",
    "CREATE TRIGGER TR_ORDERS FOR ORDERS ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF (NEW.NOTE IS NULL) "
    "THEN NEW.NOTE = 'none'; END",
    "CREATE TRIGGER TR_V_ORDERS FOR V_ORDERS ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN UPDATE ORDERS SET QTY "
    "= NEW.QTY WHERE ID = OLD.ID; END",
    "CREATE TRIGGER TR_OLD FOR ORDERS ACTIVE AFTER DELETE POSITION 1 AS BEGIN END",
};

// These repeat the bodies from the statements above, without the CREATE part and the AS, so that
// the hand-built target agrees with the database. A change to one has to be made in the other too.
const QString kTotalOld =
    QStringLiteral("BEGIN SELECT QTY * PRICE FROM ORDERS WHERE ID = :A_ID INTO :TOTAL; SUSPEND; END");
const QString kCallerOld = QStringLiteral("BEGIN SELECT TOTAL FROM P_TOTAL(:A_ID) INTO :T; SUSPEND; END");
const QString kNoteOld =
    QStringLiteral("BEGIN SELECT NOTE FROM V_ORDERS WHERE ID = :A_ID INTO :N; SUSPEND; END");
const QString kOld = QStringLiteral("DECLARE T DOUBLE PRECISION; BEGIN SELECT TOTAL FROM P_TOTAL(1) INTO :T; "
                                    "FOR SELECT NOTE FROM ORDERS INTO :N "
                                    "DO SUSPEND; END");
// Trigger bodies include the leading AS, unlike procedure bodies. They are compared with the
// stored source in this form.
const QString kTrOrdersOld = QStringLiteral("AS BEGIN IF (NEW.NOTE IS NULL) THEN NEW.NOTE = 'none'; END");
const QString kTrViewBody = QStringLiteral("AS BEGIN UPDATE ORDERS SET QTY = NEW.QTY WHERE ID = OLD.ID; END");

// The master's texts.
const QString kTotal = QStringLiteral(
    "BEGIN SELECT QTY * PRICE * :A_FACTOR FROM ORDERS WHERE ID = :A_ID INTO :TOTAL; SUSPEND; END");
// Passes 2 for the new A_FACTOR and not its default of 1, so the result shows whether the new
// parameter list is really in use.
const QString kCaller = QStringLiteral("BEGIN SELECT TOTAL FROM P_TOTAL(:A_ID, 2) INTO :T; SUSPEND; END");
const QString kNote =
    QStringLiteral("BEGIN SELECT REMARK FROM V_ORDERS WHERE ID = :A_ID INTO :N; SUSPEND; END");
const QString kNew =
    QStringLiteral("BEGIN SELECT T FROM P_CALLER(:A_ID) INTO :D; D = F_DOUBLE(D); IF (D < 0) "
                   "THEN EXCEPTION E_BAD; SUSPEND; END");
const QString kDouble = QStringLiteral("BEGIN RETURN X * 2; END");
// The ID is drawn from G_ORDERS only when the insert gives none. This has to happen before the row
// is stored, as ID is NOT NULL.
const QString kTrOrders =
    QStringLiteral("AS BEGIN IF (NEW.REMARK IS NULL) THEN NEW.REMARK = 'none'; IF (NEW.ID IS "
                   "NULL) THEN NEW.ID = GEN_ID(G_ORDERS, 1); END");
const QString kTrNew =
    QStringLiteral("AS DECLARE D DOUBLE PRECISION; BEGIN SELECT D FROM P_NEW(NEW.ID) INTO :D; END");
const QString kViewOrders = QStringLiteral("SELECT ID, QTY, REMARK FROM ORDERS");
// V_BIG has the same text in both schemas. It is here because it reads V_ORDERS, whose columns
// change, so it has to come through the update although it has no difference of its own.
const QString kViewBig = QStringLiteral("SELECT ID FROM V_ORDERS WHERE QTY > 10");

// Links as the body parser makes them.
void link(TObjs& o, TDbObj* user, const char* used, std::initializer_list<const char*> columns = {}) {
    // Looks for the name among tables, views, routines, generators and exceptions in turn and
    // takes the first match. The object must already be in the schema, which is why the builders
    // add each object before the ones that use it.
    TDbObj* obj = o.GetTable(QString::fromLatin1(used));
    if (!obj)
        obj = o.GetView(QString::fromLatin1(used));
    if (!obj)
        obj = o.GetProcedure(QString::fromLatin1(used));
    if (!obj)
        obj = o.GetGenerator(QString::fromLatin1(used));
    if (!obj)
        obj = o.GetException(QString::fromLatin1(used));
    // A failed ASSERT leaves only this function. The builder that called it carries on, with the
    // test marked as failed and the link missing.
    ASSERT_NE(obj, nullptr) << used;
    // The link to the object as a whole is made even when columns are given. The column links come
    // on top, and through them the users of a single column such as NOTE can be found.
    o.LinkDepend(user, obj);
    for (const char* c : columns)
        o.LinkDepend(user, obj, QString::fromLatin1(c));
}

// Describes by hand the same objects that kTargetSql creates in the database. The steps compare
// this description, while the resulting script runs against the real objects, so a mismatch
// between the two would show up as failing statements.
void buildTarget(TObjs& o) {
    addTable(o, "ORDERS", {{"ID"}, {"QTY"}, {"PRICE", iftDoublePrecision}, {"NOTE", iftVarchar, 20}});
    TViwData* vOrders = addView(o, "V_ORDERS", {"ID", "QTY", "NOTE"}, "SELECT ID, QTY, NOTE FROM ORDERS");
    link(o, vOrders, "ORDERS", {"ID", "QTY", "NOTE"});
    link(o, addView(o, "V_BIG", {"ID"}, kViewBig), "V_ORDERS");
    link(o, addView(o, "V_OLD", {"NOTE"}, "SELECT NOTE FROM ORDERS"), "ORDERS", {"NOTE"});
    link(o, addRoutine(o, "P_TOTAL", {{"A_ID"}}, {{"TOTAL", iftDoublePrecision}}, kTotalOld), "ORDERS",
         {"ID", "QTY", "PRICE"});
    link(o, addRoutine(o, "P_CALLER", {{"A_ID"}}, {{"T", iftDoublePrecision}}, kCallerOld), "P_TOTAL");
    link(o, addRoutine(o, "P_NOTE", {{"A_ID"}}, {{"N", iftVarchar, 20}}, kNoteOld), "V_ORDERS");
    TPrcData* old = addRoutine(o, "P_OLD", {}, {{"N", iftVarchar, 20}}, kOld);
    link(o, old, "ORDERS", {"NOTE"});
    link(o, old, "P_TOTAL");
    // The two numbers are the trigger type and the position. Firebird's type codes are used: 1 is
    // BEFORE INSERT, 2 AFTER INSERT, 3 BEFORE UPDATE and 6 AFTER DELETE.
    link(o, addTrigger(o, "TR_ORDERS", "ORDERS", 1, 0, kTrOrdersOld), "ORDERS", {"NOTE"});
    TTrgData* trView = addTrigger(o, "TR_V_ORDERS", "V_ORDERS", 3, 0, kTrViewBody);
    link(o, trView, "V_ORDERS");
    link(o, trView, "ORDERS", {"QTY", "ID"});
    link(o, addTrigger(o, "TR_OLD", "ORDERS", 6, 1, "AS BEGIN END"), "ORDERS");
}

// Compared with the target, REMARK with 40 characters takes the place of NOTE with 20, P_TOTAL has
// an additional parameter, and P_NOTE returns a longer text. The generator, the exception,
// F_DOUBLE, P_NEW and TR_NEW are new; V_OLD, P_OLD and TR_OLD are left out so that they get
// dropped.
void buildMaster(TObjs& o) {
    addTable(o, "ORDERS", {{"ID"}, {"QTY"}, {"PRICE", iftDoublePrecision}, {"REMARK", iftVarchar, 40}});
    addObject<TGnrData>(o, QStringLiteral("G_ORDERS"));
    TExcData* bad = addObject<TExcData>(o, QStringLiteral("E_BAD"));
    bad->Msg = QStringLiteral("Negative total");
    TViwData* vOrders = addView(o, "V_ORDERS", {"ID", "QTY", "REMARK"}, kViewOrders);
    link(o, vOrders, "ORDERS", {"ID", "QTY", "REMARK"});
    link(o, addView(o, "V_BIG", {"ID"}, kViewBig), "V_ORDERS");
    link(o,
         addRoutine(o, "P_TOTAL", {{"A_ID"}, {"A_FACTOR", iftDoublePrecision, 0, "1"}},
                    {{"TOTAL", iftDoublePrecision}}, kTotal),
         "ORDERS", {"ID", "QTY", "PRICE"});
    link(o, addRoutine(o, "P_CALLER", {{"A_ID"}}, {{"T", iftDoublePrecision}}, kCaller), "P_TOTAL");
    link(o, addRoutine(o, "P_NOTE", {{"A_ID"}}, {{"N", iftVarchar, 40}}, kNote), "V_ORDERS");
    addRoutine(o, "F_DOUBLE", {{"X", iftDoublePrecision}}, {{"", iftDoublePrecision}}, kDouble, true);
    TPrcData* pNew = addRoutine(o, "P_NEW", {{"A_ID"}}, {{"D", iftDoublePrecision}}, kNew);
    link(o, pNew, "P_CALLER");
    link(o, pNew, "F_DOUBLE");
    link(o, pNew, "E_BAD");
    TTrgData* trOrders = addTrigger(o, "TR_ORDERS", "ORDERS", 1, 0, kTrOrders);
    link(o, trOrders, "ORDERS", {"REMARK", "ID"});
    link(o, trOrders, "G_ORDERS");
    TTrgData* trView = addTrigger(o, "TR_V_ORDERS", "V_ORDERS", 3, 0, kTrViewBody);
    link(o, trView, "V_ORDERS");
    link(o, trView, "ORDERS", {"QTY", "ID"});
    // As an AFTER INSERT trigger it runs once TR_ORDERS has filled in the ID, so P_NEW gets a real
    // number and can read the stored row.
    link(o, addTrigger(o, "TR_NEW", "ORDERS", 2, 5, kTrNew), "P_NEW");
}

} // namespace

TEST(TPrcData, UpdateAroundAChangedColumnRunsOnFirebirdAndLeavesTheMasterBodies) {
    SchemaUpdate s;
    for (const char* sql : kTargetSql)
        s.db.exec(QString::fromLatin1(sql));
    buildTarget(s.target);
    buildMaster(s.master);
    s.pair();
    // Both fields are fetched before the steps run, because the callback below changes their state
    // in the schemas as well as adding to the script.
    TFldData* note = s.target.GetTableField(QStringLiteral("ORDERS"), QStringLiteral("NOTE"));
    TFldData* remark = s.master.GetTableField(QStringLiteral("ORDERS"), QStringLiteral("REMARK"));
    // What the table steps do with the column: the new one is added, the old one dropped with
    // its cascade.
    s.runSteps([&] {
        s.exec.Add(QStringLiteral("ALTER TABLE ORDERS ADD REMARK VARCHAR(40)"), stStatement,
                   QStringLiteral("ORDERS"), dboTable, odbAlter);
        // Without this mark, the objects that use REMARK would not count the column as present
        // when their turn comes.
        remark->setObjCreated(true);
        note->DropDependDef();
    });
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();

    // The sources are read back from the database and must match the master to the character. A
    // routine that was emptied along the way and never restored would be caught here, although
    // each statement of the script ran without error.
    EXPECT_EQ(s.procedureSource(QStringLiteral("P_TOTAL")), kTotal);
    EXPECT_EQ(s.procedureSource(QStringLiteral("P_CALLER")), kCaller);
    EXPECT_EQ(s.procedureSource(QStringLiteral("P_NOTE")), kNote);
    EXPECT_EQ(s.procedureSource(QStringLiteral("P_NEW")), kNew);
    EXPECT_EQ(s.functionSource(QStringLiteral("F_DOUBLE")), kDouble);
    EXPECT_EQ(s.triggerSource(QStringLiteral("TR_ORDERS")), kTrOrders);
    EXPECT_EQ(s.triggerSource(QStringLiteral("TR_V_ORDERS")), kTrViewBody);
    EXPECT_EQ(s.triggerSource(QStringLiteral("TR_NEW")), kTrNew);
    EXPECT_EQ(s.viewSource(QStringLiteral("V_ORDERS")), kViewOrders);
    EXPECT_EQ(s.viewSource(QStringLiteral("V_BIG")), kViewBig);
    // What the master lacks is gone.
    EXPECT_EQ(s.column(QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES ORDER BY 1")),
              QStringList({"P_CALLER", "P_NEW", "P_NOTE", "P_TOTAL"}));
    EXPECT_EQ(s.column(QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0 "
                                      "ORDER BY 1")),
              QStringList({"TR_NEW", "TR_ORDERS", "TR_V_ORDERS"}));
    // RDB$RELATIONS lists tables and views together, so one query shows both that V_OLD is gone
    // and that the other views are back.
    EXPECT_EQ(s.column(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                      "ORDER BY 1")),
              QStringList({"ORDERS", "V_BIG", "V_ORDERS"}));
    // Firebird numbers inputs and outputs separately, with type 0 for inputs and 1 for outputs.
    // Sorting by type first puts A_ID and A_FACTOR, in their declared order, ahead of TOTAL.
    EXPECT_EQ(s.column(QStringLiteral("SELECT RDB$PARAMETER_NAME FROM RDB$PROCEDURE_PARAMETERS WHERE "
                                      "RDB$PROCEDURE_NAME = 'P_TOTAL' ORDER BY RDB$PARAMETER_TYPE, "
                                      "RDB$PARAMETER_NUMBER")),
              QStringList({"A_ID", "A_FACTOR", "TOTAL"}));
    // The routines work as the master's: the insert trigger numbers the row and calls P_NEW.
    s.db.exec(QStringLiteral("INSERT INTO ORDERS (QTY, PRICE) VALUES (3, 2.5)"));
    // The new generator gives the row ID 1. P_TOTAL(1, 2) returns 3 * 2.5 * 2 = 15, P_CALLER
    // passes it on and F_DOUBLE makes it 30, which is not negative, so E_BAD is not raised.
    EXPECT_EQ(s.column(QStringLiteral("SELECT D FROM P_NEW(1)")), QStringList({"30"}));
}

TEST(TPrcData, RoutinesThatCallEachOtherRunOnFirebird) {
    SchemaUpdate s;
    // Two existing routines that call each other both get a parameter more; a new pair calls each
    // other too.
    s.db.exec(
        {QStringLiteral("CREATE PROCEDURE P_A (N INTEGER) RETURNS (R INTEGER) AS BEGIN R = N; SUSPEND; END"),
         QStringLiteral("CREATE PROCEDURE P_B (N INTEGER) RETURNS (R INTEGER) AS BEGIN SELECT R FROM P_A(:N) "
                        "INTO :R; SUSPEND; END"),
         QStringLiteral(
             "ALTER PROCEDURE P_A (N INTEGER) RETURNS (R INTEGER) AS BEGIN IF (N <= 0) THEN R = 0; "
             "ELSE SELECT R FROM P_B(:N - 1) INTO :R; SUSPEND; END")});
    const QString oldA =
        QStringLiteral("BEGIN IF (N <= 0) THEN R = 0; ELSE SELECT R FROM P_B(:N - 1) INTO :R; SUSPEND; END");
    const QString oldB = QStringLiteral("BEGIN SELECT R FROM P_A(:N) INTO :R; SUSPEND; END");
    // S goes up by one with each step down in N and is returned at the end, so the result proves
    // that both routines pass the new parameter on.
    const QString newA = QStringLiteral(
        "BEGIN IF (N <= 0) THEN R = S; ELSE SELECT R FROM P_B(:N - 1, :S + 1) INTO :R; SUSPEND; END");
    const QString newB = QStringLiteral("BEGIN SELECT R FROM P_A(:N, :S) INTO :R; SUSPEND; END");
    const QString newC =
        QStringLiteral("BEGIN IF (N <= 0) THEN R = 7; ELSE SELECT R FROM P_D(:N - 1) INTO :R; SUSPEND; END");
    const QString newD = QStringLiteral("BEGIN SELECT R FROM P_C(:N) INTO :R; SUSPEND; END");
    TPrcData* ta = addRoutine(s.target, "P_A", {{"N"}}, {{"R"}}, oldA);
    TPrcData* tb = addRoutine(s.target, "P_B", {{"N"}}, {{"R"}}, oldB);
    // Links in both directions form a cycle, so there is no order in which each routine comes
    // after the one it calls. The steps must get through it by way of empty bodies, and must not
    // follow the links forever.
    s.target.LinkDepend(ta, tb);
    s.target.LinkDepend(tb, ta);
    TPrcData* ma = addRoutine(s.master, "P_A", {{"N"}, {"S", iftInteger, 0, "0"}}, {{"R"}}, newA);
    TPrcData* mb = addRoutine(s.master, "P_B", {{"N"}, {"S", iftInteger, 0, "0"}}, {{"R"}}, newB);
    s.master.LinkDepend(ma, mb);
    s.master.LinkDepend(mb, ma);
    TPrcData* mc = addRoutine(s.master, "P_C", {{"N"}}, {{"R"}}, newC);
    TPrcData* md = addRoutine(s.master, "P_D", {{"N"}}, {{"R"}}, newD);
    s.master.LinkDepend(mc, md);
    s.master.LinkDepend(md, mc);
    s.pair();
    s.runSteps();
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(s.procedureSource(QStringLiteral("P_A")), newA);
    EXPECT_EQ(s.procedureSource(QStringLiteral("P_B")), newB);
    EXPECT_EQ(s.procedureSource(QStringLiteral("P_C")), newC);
    EXPECT_EQ(s.procedureSource(QStringLiteral("P_D")), newD);
    // N counts down from 3 to 0 while S rises from 10 to 13, and the last P_A returns S. P_C makes
    // the same descent without a counter and returns its fixed 7.
    EXPECT_EQ(s.column(QStringLiteral("SELECT R FROM P_A(3, 10)")), QStringList({"13"}));
    EXPECT_EQ(s.column(QStringLiteral("SELECT R FROM P_C(3)")), QStringList({"7"}));
}
