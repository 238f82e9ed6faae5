// Tests of external functions: their declarations, and a re-declaration run on Firebird with the
// view and the routine that use the function.
#include "src/common/objects/TUdfData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Checks the text that declares an external function, then changes the entry point of one that a
// view and a procedure use, and runs the resulting script on Firebird. Functions are built with a
// DOUBLE PRECISION result returned by value, which a test overwrites where it needs another form.
// The run depends on the dependency links made by hand: through them the steps find the users of
// the function, clear them out of the way and bring them back once it is declared anew.
TUdfData* addFunction(TObjs& objs, const char* name, std::initializer_list<Item> args, const char* module,
                      const char* entryPoint = "IB_UDF_abs") {
    TUdfData* f = addObject<TUdfData>(objs, QString::fromLatin1(name));
    for (const Item& a : args)
        addItem(f->PrmList, f, a);
    f->RtnFld->FieldType = iftDoublePrecision;
    f->RtnFld->FncByValue = true;
    f->EntryPoint = QString::fromLatin1(entryPoint);
    f->ModuleName = QString::fromLatin1(module);
    return f;
}

} // namespace

TEST(TUdfData, Declarations) {
    LinkedSchemas s;
    // The argument has no name, and the declaration lists it by its type alone.
    TUdfData* f = addFunction(s.master, "F_ABS", {{"", iftDoublePrecision}}, "ib_udf");
    EXPECT_EQ(f->Def(), "DECLARE EXTERNAL FUNCTION F_ABS\r\nDOUBLE PRECISION\r\nRETURNS DOUBLE PRECISION BY "
                        "VALUE\r\nENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'");
    // Without arguments their line is left out, and the apostrophe in the module name is doubled
    // in the literal.
    TUdfData* g = addFunction(s.master, "F_NOW", {}, "it's");
    g->RtnFld->FieldType = iftVarchar;
    g->RtnFld->CharLength = 10;
    // The helper switched BY VALUE on; it has to be cleared or it would stay in the RETURNS
    // clause.
    g->RtnFld->FncByValue = false;
    g->FreeIt = true;
    EXPECT_EQ(g->Def(),
              "DECLARE EXTERNAL FUNCTION F_NOW\r\nRETURNS VARCHAR(10) FREE_IT\r\nENTRY_POINT 'IB_UDF_abs' "
              "MODULE_NAME 'it''s'");
    TUdfData* h = addFunction(s.master, "F_TWO", {{"", iftInteger}, {"", iftVarchar, 5}}, "m");
    // A parameter number replaces the return type, though the helper's type is still set. The
    // count starts at one: INTEGER is 1 and VARCHAR(5) is 2.
    h->RtnFld->FncParameter = 2;
    EXPECT_EQ(h->Def(), "DECLARE EXTERNAL FUNCTION F_TWO\r\nINTEGER, VARCHAR(5)\r\nRETURNS PARAMETER 2\r\n"
                        "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'm'");
    EXPECT_EQ(h->DropDef(), "/* Drop: F_TWO (TUdfData) */\r\nDROP EXTERNAL FUNCTION F_TWO");
}

TEST(TUdfData, RedeclarationRunsOnFirebirdAfterItsUsersAreDroppedOrEmptied) {
    SchemaUpdate s;
    // The target declares F_ABS with the wrong entry point of the library; the views and routines
    // that use the function are compiled against a module and entry point that exist.
    s.db.exec(
        {QStringLiteral("DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
                        "ENTRY_POINT 'IB_UDF_sqrt' MODULE_NAME 'ib_udf'"),
         QStringLiteral("DECLARE EXTERNAL FUNCTION F_OLD DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
                        "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'"),
         QStringLiteral("CREATE TABLE T (A DOUBLE PRECISION)"),
         QStringLiteral("CREATE VIEW V (A) AS SELECT F_ABS(A) FROM T"),
         QStringLiteral("CREATE PROCEDURE P RETURNS (A DOUBLE PRECISION) AS BEGIN FOR SELECT F_ABS(A) FROM T "
                        "INTO :A DO SUSPEND; END")});
    // The view and the procedure have the same text in both schemas, so they change hands only
    // because the function under them does.
    const QString view = QStringLiteral("SELECT F_ABS(A) FROM T");
    const QString body = QStringLiteral("BEGIN FOR SELECT F_ABS(A) FROM T INTO :A DO SUSPEND; END");
    for (TObjs* o : {&s.target, &s.master}) {
        const bool master = o == &s.master;
        // The entry point is the one difference between the two sides. It cannot be altered in
        // place here, so the function is dropped and declared again.
        TUdfData* f = addFunction(*o, "F_ABS", {{"", iftDoublePrecision}}, "ib_udf",
                                  master ? "IB_UDF_abs" : "IB_UDF_sqrt");
        TTblData* t = addTable(*o, "T", {{"A", iftDoublePrecision}});
        TViwData* v = addView(*o, "V", {"A"}, view);
        o->LinkDepend(v, t);
        // Firebird refuses to drop a function that is in use, so the view and, further down, the
        // procedure must be known as its users.
        o->LinkDepend(v, f);
        TPrcData* p = addRoutine(*o, "P", {}, {{"A", iftDoublePrecision}}, body);
        o->LinkDepend(p, t);
        o->LinkDepend(p, f);
    }
    // F_OLD has no counterpart in the master and must go; F_NEW has none in the target and must be
    // added.
    addFunction(s.target, "F_OLD", {{"", iftDoublePrecision}}, "ib_udf");
    addFunction(s.master, "F_NEW", {{"", iftDoublePrecision}}, "ib_udf");
    s.pair();
    s.runSteps();
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();
    const QStringList texts = s.scriptTexts();
    // The two users are treated differently: the view is dropped, while the procedure stays and
    // only its body is emptied.
    EXPECT_GE(texts.indexOf(QStringLiteral("/* drop view for UDF alter */")), 0);
    EXPECT_GE(texts.indexOf(
                  QStringLiteral("/* Empty dependent procedure body before Function Alter (Drop/Create) */")),
              0);
    EXPECT_EQ(s.column(QStringLiteral("SELECT TRIM(RDB$FUNCTION_NAME) || ' ' || TRIM(RDB$ENTRYPOINT) FROM "
                                      "RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1")),
              QStringList({"F_ABS IB_UDF_abs", "F_NEW IB_UDF_abs"}));
    // The view works with the function as declared now.
    s.db.exec(QStringLiteral("INSERT INTO T (A) VALUES (-4)"));
    // The absolute value of -4 is 4, which the square root entry point could not have given, so
    // the new declaration is really in use.
    EXPECT_EQ(s.column(QStringLiteral("SELECT A FROM V")), QStringList({"4"}));
    // Both users are back with the text they had before.
    EXPECT_EQ(s.viewSource(QStringLiteral("V")), view);
    EXPECT_EQ(s.procedureSource(QStringLiteral("P")), body);
}
