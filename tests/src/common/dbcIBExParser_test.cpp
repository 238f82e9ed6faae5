// Tests of the body parser: what bodies, queries and expressions link, how errors in a body are
// reported and contained, and the links of the project's schema against what the server itself
// records in RDB$DEPENDENCIES.
#include "src/common/dbcIBExParser.h"

#include <QSet>
#include <gtest/gtest.h>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/sql_text.h"
#include "tests/src/common/schema_scripts.h"
#include "tests/src/common/master_extraction.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

using namespace dravik;

namespace {

// A script read into a fresh schema by the body parser.
struct Parsed {
    // The schema is declared before the parser that is handed its address, so it is built first
    // and destroyed last. Swapping the two members would leave the parser outliving the objects it
    // was given.
    TObjs objs;
    TIbExParser parser;
    // Texts passed to OnErrorMessage, kept apart from the list in MsgManager so that a test can
    // check both what was recorded and what was shown.
    QStringList shown;

    // Does the whole run in the constructor, so a test only has to build a Parsed and look at it.
    // Tests that don't depend on the server version leave it at Firebird 3.0.
    explicit Parsed(const QString& aScript, TIBSQLServerVersionType aVersion = st_Firebird_30) {
        objs.setDatabaseType(dbInterBase);
        // The version has to be in place before the script is read, because it decides what a body
        // may contain: EXTRACT(WEEK FROM D) gives an error at st_Firebird_20 and none at
        // st_Firebird_21.
        objs.IBServerOptions().SQLServerVersion = aVersion;
        // The handler captures this and writes to the member list, so a Parsed has to stay where
        // it was built. A copied handler would go on writing to the first object's list.
        parser.OnErrorMessage = [this](QObject*, const QString& text) { shown << text; };
        parser.OnLogNextLine = [](QObject*, const QString&) {};
        parser.setScriptFileName(QStringLiteral("test.sql"));
        // The whole script is read before Link_Depend runs, so by then each object the script
        // could file is in objs.
        parser.ParseScript(splitTextLines(aScript), &objs);
        parser.Link_Depend();
    }
    // Returns only the messages of type mt_Err, in the order they were recorded. Messages of other
    // types are dropped, so an empty list means no errors, not no messages.
    QStringList errors() const {
        QStringList out;
        for (const auto& m : parser.MsgManager().Messages())
            if (m->MsgType == mt_Err)
                out << m->Msg;
        return out;
    }
    // The object of a kind and name.
    const TDbObj* object(const QString& aName) const {
        // Kinds are tried in a fixed order and the first match wins, so a name shared by, say, a
        // procedure and an index gives the procedure. Tables themselves are not looked up here,
        // only their columns.
        if (const TDbObj* o = objs.GetProcedure(aName))
            return o;
        if (const TDbObj* o = objs.GetTrigger(aName))
            return o;
        if (const TDbObj* o = objs.GetView(aName))
            return o;
        if (const TDbObj* o = objs.GetConstraint(aName))
            return o;
        if (const TDbObj* o = objs.GetIndex(aName))
            return o;
        // A dotted name is split at its first point: for "T.C" the point is at 1, giving table "T"
        // and column "C". Requiring a position above 0 turns away both a name without a point (-1)
        // and one that starts with it (0).
        const int point = aName.indexOf(QLatin1Char('.'));
        if (point > 0)
            return objs.GetTableField(aName.left(point), aName.mid(point + 1));
        return nullptr;
    }
};

// What an object uses: "name" for an object, "table.column" for a column.
QStringList usesOf(const TDbObj* aObj) {
    QStringList out;
    // A missing object gives a marker instead of an empty list. Otherwise a case that expects no
    // links, such as the variable named like a generator, would pass even if its procedure had
    // never been filed.
    if (!aObj)
        return {QStringLiteral("<no such object>")};
    for (const TDependObj* e : aObj->UseOf()) {
        // A column is told from other objects by its type and written with its table's name, so
        // T.A and T1.A stay apart. Other kinds give their bare name.
        const auto* column = dynamic_cast<const TFldData*>(e->Obj);
        out << (column ? column->OwnName + QLatin1Char('.') + column->ObjName() : e->Obj->ObjName());
    }
    // Sorting makes the order in which links were found irrelevant, so expected lists have to be
    // written in sorted order: "T", "T.A", "T1", since the point sorts before digits. Duplicates
    // are kept on purpose of the comparison: a link held twice makes the lists differ.
    out.sort();
    return out;
}

// Shared schema put in front of each case. A exists only in T1 and B only in T2, while ID is in
// both, so a bare A or B in a join has one possible owner and ID needs a qualifier. The closing
// SET TERM puts the semicolon back, which lets the case scripts use it as their terminator.
const QString kTables = QStringLiteral(
    "CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER, B INTEGER, D DATE, S VARCHAR(20));\n"
    "CREATE TABLE T1 (ID INTEGER, A INTEGER);\n"
    "CREATE TABLE T2 (ID INTEGER, B INTEGER);\n"
    "CREATE INDEX IX_T_A ON T (A);\n"
    "CREATE GENERATOR G;\n"
    "CREATE EXCEPTION E 'failed';\n"
    "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE SP RETURNS (A INTEGER, X INTEGER) AS BEGIN SUSPEND; END^\n"
    "CREATE PROCEDURE Q (V INTEGER) AS BEGIN END^\n"
    "SET TERM ; ^\n");

} // namespace

// Checks each case twice: the script must read without errors, and the named object's links must
// equal the expected list exactly, so an extra link fails as surely as a missing one.
TEST(TIbExParser, WhatBodiesQueriesAndExpressionsLink) {
    struct Case {
        const char* what;
        const char* script; // after kTables, with ";" as terminator
        // Looked up through Parsed::object, so a computed column is given as "T.C" and everything
        // else by its plain name.
        const char* object;
        QStringList uses;
    };
    // Whether the owning table is listed depends on the kind of object. A trigger or check on T
    // lists "T" beside its columns, while a computed column lists only the columns it reads: A * B
    // in T.C gives T.A and T.B without T. In a join a bare name goes to the table that has it, so
    // B in "T1 X JOIN T2 Y" becomes T2.B.
    const Case cases[] = {
        {"a trigger's NEW. and OLD. columns link its table once",
         "CREATE TRIGGER TR FOR T BEFORE UPDATE AS BEGIN NEW.A = OLD.A + 1; IF (NEW.A <> OLD.A) THEN "
         "NEW.B = 0; END;",
         "TR",
         {"T", "T.A", "T.B"}},
        {"a view's qualified and bare columns by FROM order",
         "CREATE VIEW V AS SELECT X.A, B FROM T1 X JOIN T2 Y ON X.ID = Y.ID;",
         "V",
         {"T1", "T1.A", "T1.ID", "T2", "T2.B", "T2.ID"}},
        {"SELECT * links the table itself", "CREATE VIEW V (N) AS SELECT COUNT(*) FROM T;", "V", {"T"}},
        {"a selectable procedure's output", "CREATE VIEW V AS SELECT A FROM SP;", "V", {"SP"}},
        {"a computed column links its table's columns",
         "ALTER TABLE T ADD C COMPUTED BY (A * B);",
         "T.C",
         {"T.A", "T.B"}},
        {"a computed column of CREATE TABLE, read once its table is filed",
         "CREATE TABLE W (A INTEGER, B INTEGER, C COMPUTED BY (A + B), CONSTRAINT CK_W CHECK (A < B));",
         "W.C",
         {"W.A", "W.B"}},
        {"a check of CREATE TABLE",
         "CREATE TABLE W (A INTEGER CHECK (A > 0), B INTEGER, CONSTRAINT CK_W CHECK (A < B));",
         "CK_W",
         {"W", "W.A", "W.B"}},
        {"a computed column calling an external function",
         "ALTER TABLE T ADD C COMPUTED BY (F(A));",
         "T.C",
         {"F", "T.A"}},
        {"a check constraint's columns and NEW. references",
         "ALTER TABLE T ADD CONSTRAINT CK CHECK (A > 0 AND NEW.B IS NOT NULL);",
         "CK",
         {"T", "T.A", "T.B"}},
        {"a declared variable is no generator",
         "CREATE PROCEDURE P AS DECLARE VARIABLE G INTEGER; BEGIN G = G + 1; END;",
         "P",
         {}},
        {"an undeclared name outside a query is the generator of that name",
         "CREATE PROCEDURE P (X INTEGER) AS BEGIN X = G; END;",
         "P",
         {"G"}},
        {"GEN_ID and NEXT VALUE FOR name their generator, inside a query as well",
         "CREATE PROCEDURE P AS BEGIN INSERT INTO T (ID, A) VALUES (GEN_ID(G, 1), NEXT VALUE FOR G); END;",
         "P",
         {"G", "T", "T.A", "T.ID"}},
        {"data-changing statements link their table and its columns",
         "CREATE PROCEDURE P (K INTEGER) AS BEGIN UPDATE T SET A = B + 1 WHERE ID = :K; DELETE FROM T1 "
         "WHERE A = :K; END;",
         "P",
         {"T", "T.A", "T.B", "T.ID", "T1", "T1.A"}},
        {"parameters and variables written with a colon are no columns",
         "CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN SELECT MAX(ID) FROM T WHERE ID > :A "
         "INTO :B; END;",
         "P",
         {"T", "T.ID"}},
        {"procedures executed, exceptions raised and caught",
         "CREATE PROCEDURE P AS BEGIN EXECUTE PROCEDURE Q 1; IF (1 = 0) THEN EXCEPTION E; WHEN EXCEPTION "
         "E DO EXIT; END;",
         "P",
         {"E", "Q"}},
        {"indices named in a PLAN",
         "CREATE VIEW V AS SELECT A FROM T PLAN (T INDEX (IX_T_A));",
         "V",
         {"IX_T_A", "T", "T.A"}},
        {"FOR SELECT with subqueries and CASE",
         "CREATE PROCEDURE P RETURNS (R INTEGER) AS BEGIN FOR SELECT CASE WHEN A > 0 THEN (SELECT MAX(B) "
         "FROM T2 WHERE T2.ID = T1.ID) ELSE 0 END FROM T1 INTO :R DO SUSPEND; END;",
         "P",
         {"T1", "T1.A", "T1.ID", "T2", "T2.B", "T2.ID"}},
        {"derived tables, unions, EXISTS and IN",
         "CREATE VIEW V AS SELECT D.ID FROM (SELECT ID FROM T1) D WHERE EXISTS (SELECT 1 FROM T2 WHERE "
         "T2.ID = D.ID) UNION SELECT ID FROM T WHERE A IN (1, 2) AND S LIKE 'X%';",
         "V",
         {"T", "T.A", "T.ID", "T.S", "T1", "T1.ID", "T2", "T2.ID"}},
        {"built-in functions read their arguments as expressions",
         "CREATE VIEW V AS SELECT COALESCE(A, B), LPAD(S, 5), EXTRACT(WEEK FROM D), CAST(ID AS "
         "VARCHAR(10)), SUBSTRING(S FROM 1 FOR 2), DATEADD(DAY, 1, D), TRIM(LEADING 'x' FROM S) FROM T;",
         "V",
         {"T", "T.A", "T.B", "T.D", "T.ID", "T.S"}},
        {"a local sub-routine's reads count for the routine that holds it",
         "CREATE PROCEDURE P AS DECLARE FUNCTION SUB RETURNS INTEGER AS BEGIN RETURN (SELECT COUNT(*) FROM "
         "T1); END BEGIN END;",
         "P",
         {"T1"}},
        {"EXECUTE STATEMENT, cursors and MERGE",
         "CREATE PROCEDURE P AS DECLARE C CURSOR FOR (SELECT A FROM T); DECLARE X INTEGER; BEGIN "
         "EXECUTE STATEMENT 'select 1 from rdb$database' INTO :X; OPEN C; FETCH C INTO :X; CLOSE C; "
         "MERGE INTO T1 USING T2 ON T1.ID = T2.ID WHEN MATCHED THEN UPDATE SET A = T2.B; END;",
         "P",
         {"T", "T.A", "T1", "T1.A"}},
    };
    for (const Case& c : cases) {
        // Every case gets its own schema built from the full text, so objects such as V, P or W
        // can be created again under the same name in the next case.
        QString script = kTables + QString::fromLatin1(c.script);
        // Routines and triggers without SET TERM end at their block.
        const Parsed p(script);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the
        // description is printed to tell which one failed.
        EXPECT_EQ(p.errors(), QStringList()) << c.what;
        EXPECT_EQ(usesOf(p.object(QString::fromLatin1(c.object))), c.uses) << c.what;
    }
}

// Places each expression in a check constraint on T and reads it for the given version, comparing
// both the error text and the links. The links are checked for failing expressions too, which pins
// down how far reading got.
TEST(TIbExParser, ExpressionsByServerVersion) {
    struct Case {
        const char* expression; // the condition of a check on T
        TIBSQLServerVersionType version;
        const char* error; // "" when it reads without one
        QStringList uses;
    };
    // In failing cases the links show what was read. "A IS 5" keeps T.A, because A comes before
    // the error. DATEDIFF with an unknown part stops before its D operands, so only T remains.
    // EXTRACT with an unsupported part reports the error and still links T.D.
    const Case cases[] = {
        // A comparison after a predicate reads its right operand.
        {"A IS NULL = B", st_Firebird_30, "", {"T", "T.A", "T.B"}},
        {"A LIKE 'X%' = B", st_Firebird_30, "", {"T", "T.A", "T.B"}},
        {"A BETWEEN B AND ID", st_Firebird_30, "", {"T", "T.A", "T.B", "T.ID"}},
        {"A IS DISTINCT FROM B", st_Firebird_30, "", {"T", "T.A", "T.B"}},
        {"S STARTING WITH 'A' OR S CONTAINING 'B' OR S SIMILAR TO 'C%'", st_Firebird_30, "", {"T", "T.S"}},
        {"EXTRACT(WEEK FROM D) > 1", st_Firebird_21, "", {"T", "T.D"}},
        {"EXTRACT(WEEK FROM D) > 1",
         st_Firebird_20,
         "Check-constraint CK: Invalid <part> in EXTRACT(part FROM value) function.",
         {"T", "T.D"}},
        {"DATEDIFF(FORTNIGHT FROM D TO D) > 0",
         st_Firebird_30,
         "Check-constraint CK: Invalid timestamp part in DATEDIFF function.",
         {"T"}},
        {"A IS 5", st_Firebird_30, "Check-constraint CK: Must be: NULL/DISTINCT FROM.", {"T", "T.A"}},
        {"A > )", st_Firebird_30, "Check-constraint CK: Invalid factor in expression (<)>)", {"T", "T.A"}},
        // LPAD is built in from 2.1 on; before, it calls the external function of that name.
        {"LPAD(S, 5) = F(A)", st_Firebird_25, "", {"F", "T", "T.A", "T.S"}},
        {"A SINGULAR > 0", st_Firebird_30, "", {"T", "T.A"}},
        {"CASE A WHEN 1 THEN B ELSE ID END > 0", st_Firebird_30, "", {"T", "T.A", "T.B", "T.ID"}},
    };
    for (const Case& c : cases) {
        // Uses a small schema of its own instead of kTables. F is declared in every case but is
        // expected among the links only where the expression calls it. The constraint is always
        // CK, which is why each expected message starts with "Check-constraint CK: ".
        const QString script = QStringLiteral("DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE "
                                              "ENTRY_POINT 'f' MODULE_NAME 'm';\n"
                                              "CREATE TABLE T (ID INTEGER, A INTEGER, B INTEGER, D DATE, S "
                                              "VARCHAR(20));\nALTER TABLE T ADD CONSTRAINT CK CHECK (") +
                               QString::fromLatin1(c.expression) + QStringLiteral(");");
        const Parsed p(script, c.version);
        const QString error = QString::fromLatin1(c.error);
        // An empty error string stands for an empty list, not for a list holding one empty
        // message. Otherwise exactly one message is expected, so a follow-up error from the same
        // expression would fail the case.
        EXPECT_EQ(p.errors(), error.isEmpty() ? QStringList() : QStringList{error}) << c.expression;
        EXPECT_EQ(usesOf(p.object(QStringLiteral("CK"))), c.uses) << c.expression;
    }
}

TEST(TIbExParser, AnErrorNamesItsBodyAndLineAndStaysInIt) {
    // The first procedure has an error on line 3 of the script; the statements around it are read
    // as before, and the next body still resolves its columns.
    const Parsed p(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER);\n"
                                  "CREATE PROCEDURE P1 AS BEGIN\n"
                                  "  NEW.A = 1;\n"
                                  "END;\n"
                                  "CREATE PROCEDURE P2 AS BEGIN UPDATE T SET A = B; END;\n"
                                  "CREATE TABLE U (C INTEGER);"));
    // This has to be an ASSERT: the next line takes the first message, which must not be done on
    // an empty list. The message names P1, the body the error is in.
    ASSERT_EQ(p.errors(), QStringList{"Procedure P1: NEW./OLD. context variable is not into trigger body."});
    const TMsgData& m = *p.parser.MsgManager().Messages().front();
    EXPECT_EQ(m.PosY, 3);
    // The name is the one Parsed gave to setScriptFileName before parsing.
    EXPECT_EQ(m.FileName, "test.sql");
    // The single error reaches the handler once, and the text shown there carries the line as
    // well, not only the recorded message.
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_TRUE(p.shown.front().contains(QLatin1String("Line:3"))) << p.shown.front().toStdString();
    // P2 comes after the failing body, so its full set of links shows that nothing of the error
    // carried over into the next body.
    EXPECT_EQ(usesOf(p.object(QStringLiteral("P2"))), QStringList({"T", "T.A", "T.B"}));
    // U is the last statement of the script; finding it shows that reading went on to the end.
    EXPECT_NE(p.objs.GetTable(QStringLiteral("U")), nullptr);
    // The stored bodies are the texts as written.
    EXPECT_EQ(p.objs.GetProcedure(QStringLiteral("P2"))->Body(), "BEGIN UPDATE T SET A = B; END");
}

// Builds the schema object by object and calls ParseObjBody on each text directly, with neither
// ParseScript nor Link_Depend. Everything a script run would have set up has to be set by hand
// here.
TEST(TIbExParser, StoredTextsOfAnExtractedSchema) {
    // The texts a database extraction stores, read without a script: messages name the object.
    TObjs objs;
    objs.setDatabaseType(dbInterBase);
    objs.IBServerOptions().SQLServerVersion = st_Firebird_30;
    auto tbl = std::make_unique<TTblData>(&objs);
    tbl->setObjName(QStringLiteral("T"));
    // OwnName is set on each column besides the table pointer, because usesOf builds "T.A" from
    // OwnName and would otherwise give ".A".
    for (const char* name : {"A", "B"}) {
        auto f = std::make_unique<TFldData>(&objs, tbl.get());
        f->setObjName(QString::fromLatin1(name));
        f->OwnName = QStringLiteral("T");
        tbl->Flds.add(QString::fromLatin1(name), std::move(f));
    }
    // The schema takes over the object, and tbl is empty after the move. Where an object is needed
    // later, the pointer returned by AddObj is kept instead.
    objs.AddObj(std::move(tbl));
    auto gnr = std::make_unique<TGnrData>(&objs);
    gnr->setObjName(QStringLiteral("G"));
    objs.AddObj(std::move(gnr));
    auto trg = std::make_unique<TTrgData>(&objs);
    trg->setObjName(QStringLiteral("TR"));
    // NEW.A names no table by itself; it means a column of the table the trigger belongs to, so
    // the owner has to be set before the body is read.
    trg->setOwnName(QStringLiteral("T"));
    // The text starts with AS, unlike the procedure body in the test above, which is stored from
    // BEGIN on. It refers to one column and one generator, giving the two links expected below.
    trg->setBody(QStringLiteral("AS\nBEGIN\n  NEW.A = GEN_ID(G, 1);\nEND"));
    TTrgData* trigger = static_cast<TTrgData*>(objs.AddObj(std::move(trg)));
    auto viw = std::make_unique<TViwData>(&objs);
    viw->setObjName(QStringLiteral("V"));
    // The statement breaks off after WHERE, so the error comes only once the FROM list has been
    // read. That makes it possible to check that links found before an error are kept.
    viw->setBody(QStringLiteral("SELECT B FROM T WHERE"));
    TViwData* view = static_cast<TViwData*>(objs.AddObj(std::move(viw)));
    auto dmn = std::make_unique<TDmnData>(&objs);
    dmn->setObjName(QStringLiteral("D"));
    // The condition is stored in parentheses without the word CHECK. VALUE stands for the value
    // being tested in a domain and belongs to no table, so it must not be reported as an unknown
    // name.
    dmn->fData->CheckDef = QStringLiteral("(VALUE > 0)");
    TDmnData* domain = static_cast<TDmnData*>(objs.AddObj(std::move(dmn)));

    TIbExParser parser;
    // ParseScript is given its schema as an argument, but it isn't called here, so the parser has
    // to be pointed at the schema before the first ParseObjBody.
    parser.Objs = &objs;
    QStringList shown;
    parser.OnErrorMessage = [&](QObject*, const QString& text) { shown << text; };
    // The two valid texts are read before the broken view, because all messages collect in one
    // MsgManager and the check that there are no errors would fail once the view had been read.
    parser.ParseObjBody(trigger);
    parser.ParseObjBody(domain);
    EXPECT_FALSE(parser.MsgManager().IsErr()) << parser.MsgManager().ErrSummary().toStdString();
    // Here the list has T.A without T, while a trigger read through Parsed, which also runs
    // Link_Depend, is expected to list its table too.
    EXPECT_EQ(usesOf(trigger), QStringList({"G", "T.A"}));
    parser.ParseObjBody(view);
    // The earlier texts left no error, so the count of one belongs to the view alone. It is
    // asserted because the next line takes the first message.
    ASSERT_EQ(parser.MsgManager().ErrCount(), 1);
    EXPECT_TRUE(parser.MsgManager().Messages().front()->Msg.startsWith(QLatin1String("View V: ")));
    // The select before the error was read: its table is linked.
    EXPECT_TRUE(usesOf(view).contains(QStringLiteral("T")));
    // A null object is accepted and answered with a message. Messages are appended, so the new one
    // is read from the back of the list, behind the view's error.
    parser.ParseObjBody(nullptr);
    EXPECT_EQ(parser.MsgManager().Messages().back()->Msg, "Expression / body parsing not implemented.");
    TGnrData* generator = objs.GetGenerator(QStringLiteral("G"));
    // A generator has no body to read. The kind is reported by its class name, which tells a
    // maintainer which type ParseObjBody has no branch for.
    parser.ParseObjBody(generator);
    EXPECT_EQ(parser.MsgManager().Messages().back()->Msg,
              "Body parsing for DB-Obj: (TGnrData) not implemented.");
    // No SET TERM was read, so the terminator is still the semicolon after all these calls.
    EXPECT_EQ(parser.TermStr(), ";");
}

// Checks that input nested 100000 levels deep ends in a reported error and not in exhausted stack
// space, once for parentheses and once for blocks. A limit on depth has to hold in every recursive
// path of the body parser for this to pass.
TEST(TIbExParser, HostileBodiesEndWithAnError) {
    // Parentheses nested deeper than any expression a person writes, balanced, so the statement
    // itself is whole: the body reports the depth and the parse goes on with the next statement.
    const int depth = 100000;
    const Parsed deep(QStringLiteral("CREATE TABLE T (A INTEGER CHECK ") + QString(depth, QLatin1Char('(')) +
                      QStringLiteral("A") + QString(depth, QLatin1Char(')')) +
                      QStringLiteral(");\nCREATE TABLE U (B INTEGER);"));
    // Exactly one error is expected: giving up on the depth must not set off further messages for
    // the levels still open or for the closing parentheses left over.
    EXPECT_EQ(deep.errors().size(), 1);
    // U follows the deep statement, so filing it requires that the end of that statement was found
    // although its body was given up.
    EXPECT_NE(deep.objs.GetTable(QStringLiteral("U")), nullptr);
    // The same depth with BEGIN and END. No SET TERM is used, so the end of the procedure has to
    // be found by matching the blocks, which are balanced for that reason.
    QString blocks;
    for (int i = 0; i < depth; ++i)
        blocks += QStringLiteral("BEGIN ");
    for (int i = 0; i < depth; ++i)
        blocks += QStringLiteral("END ");
    const Parsed nested(QStringLiteral("CREATE PROCEDURE P AS ") + blocks +
                        QStringLiteral(";\nCREATE TABLE U (B INTEGER);"));
    // The same two conditions as for parentheses: a single message, and the table after the
    // procedure is still filed.
    EXPECT_EQ(nested.errors().size(), 1);
    EXPECT_NE(nested.objs.GetTable(QStringLiteral("U")), nullptr);
}

// =============================================================================================
// The links of real schemas against what the server records

namespace {

// Dependencies as "DEPENDENT -> OBJECT" and "DEPENDENT -> TABLE.COLUMN" lines of the routines,
// triggers, views and check constraints of a parsed schema.
QStringList parsedDependencies(const TObjs& aObjs) {
    // A set, because lines repeat: each column also adds a line for its table, so two columns of
    // one table would give that table twice.
    QSet<QString> out;
    auto add = [&out](const TDbObj* aUser, const QString& aName) {
        out << aUser->ObjName() + QStringLiteral(" -> ") + aName;
    };
    // Turns the links of one object into lines. A column gives two: a check CK_AMOUNT that uses
    // ORDERS.AMOUNT yields "CK_AMOUNT -> ORDERS" and "CK_AMOUNT -> ORDERS.AMOUNT". Objects of
    // kinds not tested for here, such as indices and external functions, give none, which matches
    // the kinds the query on the server's side selects. A new kind has to be added on both sides.
    auto addUses = [&](const TDbObj* aUser) {
        for (const TDependObj* e : aUser->UseOf()) {
            if (const auto* column = dynamic_cast<const TFldData*>(e->Obj)) {
                add(aUser, column->OwnName);
                add(aUser, column->OwnName + QLatin1Char('.') + column->ObjName());
            } else if (dynamic_cast<const TTblData*>(e->Obj) || dynamic_cast<const TViwData*>(e->Obj) ||
                       dynamic_cast<const TPrcData*>(e->Obj) || dynamic_cast<const TGnrData*>(e->Obj) ||
                       dynamic_cast<const TExcData*>(e->Obj)) {
                add(aUser, e->Obj->ObjName());
            }
        }
    };
    for (const TPrcData* o : aObjs.Prc)
        addUses(o);
    for (const TTrgData* o : aObjs.Trg)
        addUses(o);
    for (const TViwData* o : aObjs.Viw)
        addUses(o);
    // Only check constraints are taken, since the other side gets constraint names only through
    // the triggers the server creates for checks.
    for (const TCtrData* o : aObjs.Ctr)
        if (o->ctType() == ctCheck)
            addUses(o);
    // A QSet has no defined order, so the list is sorted to keep failure output stable and
    // readable.
    QStringList list(out.begin(), out.end());
    list.sort();
    return list;
}

// The same lines from RDB$DEPENDENCIES: relations, views, procedures, exceptions and generators
// used by procedures, triggers and views; a check's trigger stands for its constraint. Columns are
// compared for tables and views.
QStringList recordedDependencies(plat::db::Database& aDatabase) {
    plat::db::Transaction tr(&aDatabase);
    // The outer join keeps ordinary triggers, views and procedures, which have no row in
    // RDB$CHECK_CONSTRAINTS; for them coalesce falls back to their own name. The condition on the
    // dependent type sits in the join and not in the where clause, so that only triggers can take
    // a constraint's name. References to system tables are left out by their prefix.
    plat::db::Statement st(
        &tr, QStringLiteral(
                 "select coalesce(cc.rdb$constraint_name, d.rdb$dependent_name), d.rdb$depended_on_name, "
                 "d.rdb$field_name, d.rdb$depended_on_type from rdb$dependencies d "
                 "left join rdb$check_constraints cc on cc.rdb$trigger_name = d.rdb$dependent_name "
                 "and d.rdb$dependent_type = 2 "
                 "where d.rdb$dependent_type in (1, 2, 5) and d.rdb$depended_on_type in (0, 1, 5, 7, 14) "
                 "and d.rdb$depended_on_name not starting with 'RDB$'"));
    // A check is enforced by more than one trigger on the server, and all of them map to the same
    // constraint name, so their equal lines have to collapse into one.
    QSet<QString> out;
    for (st.open(); !st.eof(); st.next()) {
        // Names in the system tables are fixed-length and padded with blanks; untrimmed they would
        // never equal the names of the parsed schema.
        const QString user = st.asString(0).trimmed();
        const QString used = st.asString(1).trimmed();
        out << user + QStringLiteral(" -> ") + used;
        const int type = int(st.asInt64(3));
        // The field name is null where the dependency is on the object as a whole. For a procedure
        // it can name a parameter, which the parsed side doesn't list, so a column line is added
        // only for tables and views.
        if (!st.isNull(2) && (type == 0 || type == 1))
            out << user + QStringLiteral(" -> ") + used + QLatin1Char('.') + st.asString(2).trimmed();
    }
    tr.commit();
    QStringList list(out.begin(), out.end());
    list.sort();
    return list;
}

// One-way difference, keeping the order of a. The tests call it in both directions, so that a
// failure prints just the lines missing on one side instead of two long lists.
QStringList onlyIn(const QStringList& a, const QStringList& b) {
    QStringList out;
    for (const QString& line : a)
        if (!b.contains(line))
            out << line;
    return out;
}

} // namespace

// Reads the project's schema scripts with the parser and compares the links with those recorded in
// a master database, so the scripts and the database file have to describe the same schema.
TEST(TIbExParser, SchemaBodiesLinkWhatTheServerRecords) {
    TObjs parsed;
    TIbExParser parser;
    // Error and log output is silenced here; errors are still recorded in MsgManager and printed
    // by the assertion below.
    parser.OnErrorMessage = [](QObject*, const QString&) {};
    parser.OnLogNextLine = [](QObject*, const QString&) {};
    dravik::test::parseSchemaScripts(parsed, parser);
    // Stops at the first sign of errors, since a body read only in part would show up below as a
    // crowd of missing links and hide the cause.
    ASSERT_FALSE(parser.MsgManager().IsErr()) << parser.MsgManager().ErrSummary().toStdString();

    // The path is joined at compile time, so KELB_BIN_DIR has to be defined as a string literal.
    kelb::test::TestDatabase master(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"));
    const QStringList fromBodies = parsedDependencies(parsed);
    const QStringList recorded = recordedDependencies(master.database());
    // Guards the comparison against a database or query that returns next to nothing, in which
    // case the check for missing links would pass without testing anything.
    ASSERT_GT(recorded.size(), 100);
    // Lines found only on the server are links the parser missed; lines found only in the bodies,
    // checked next, are links it made up.
    EXPECT_EQ(onlyIn(recorded, fromBodies), QStringList());
    EXPECT_EQ(onlyIn(fromBodies, recorded), QStringList());
}

// Runs one script through both the server and the parser, so it needs no prepared database. The
// script covers a view on a view, correlated subqueries, and names with two meanings: in
// PLACE_ORDER, AMOUNT is a parameter as well as a column of ORDERS, and only the column may appear
// as a link.
TEST(TIbExParser, ViewsAndChecksLinkWhatTheServerRecords) {
    const QString script = QStringLiteral(
        "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), CREDIT NUMERIC(15,2), "
        "  CONSTRAINT CK_CREDIT CHECK (CREDIT >= 0 OR NAME IS NULL));\n"
        "CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER, AMOUNT NUMERIC(15,2), "
        "  ORDERED DATE, CONSTRAINT CK_AMOUNT CHECK (AMOUNT > 0 AND CUSTOMER_ID IS NOT NULL));\n"
        "CREATE GENERATOR GEN_ORDERS;\n"
        "CREATE EXCEPTION NO_CREDIT 'No credit left.';\n"
        "CREATE VIEW BIG_ORDERS (ID, NAME, AMOUNT) AS SELECT O.ID, C.NAME, O.AMOUNT FROM ORDERS O "
        "  JOIN CUSTOMERS C ON C.ID = O.CUSTOMER_ID WHERE O.AMOUNT > 1000;\n"
        "CREATE VIEW CUSTOMER_TOTALS (CUSTOMER_ID, TOTAL, LAST_ORDER) AS SELECT CUSTOMER_ID, SUM(AMOUNT), "
        "  MAX(ORDERED) FROM ORDERS WHERE EXISTS (SELECT 1 FROM CUSTOMERS WHERE CUSTOMERS.ID = "
        "  ORDERS.CUSTOMER_ID) GROUP BY CUSTOMER_ID;\n"
        "CREATE VIEW TOP_CUSTOMERS AS SELECT T.CUSTOMER_ID, T.TOTAL FROM CUSTOMER_TOTALS T WHERE T.TOTAL > "
        "  (SELECT AVG(AMOUNT) FROM ORDERS);\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE PLACE_ORDER (CUSTOMER INTEGER, AMOUNT NUMERIC(15,2)) RETURNS (ID INTEGER) AS\n"
        "  DECLARE VARIABLE LEFT_CREDIT NUMERIC(15,2);\n"
        "BEGIN\n"
        "  SELECT CREDIT FROM CUSTOMERS WHERE ID = :CUSTOMER INTO :LEFT_CREDIT;\n"
        "  IF (LEFT_CREDIT < AMOUNT) THEN EXCEPTION NO_CREDIT;\n"
        "  ID = GEN_ID(GEN_ORDERS, 1);\n"
        "  INSERT INTO ORDERS (ID, CUSTOMER_ID, AMOUNT, ORDERED) VALUES (:ID, :CUSTOMER, :AMOUNT, "
        "'NOW');\n"
        "  UPDATE CUSTOMERS SET CREDIT = CREDIT - :AMOUNT WHERE ID = :CUSTOMER;\n"
        "  FOR SELECT TOTAL FROM CUSTOMER_TOTALS WHERE CUSTOMER_ID = :CUSTOMER INTO :LEFT_CREDIT DO\n"
        "    SUSPEND;\n"
        "END^\n"
        "CREATE TRIGGER ORDERS_BI FOR ORDERS ACTIVE BEFORE INSERT POSITION 0 AS\n"
        "BEGIN\n"
        "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ORDERS, 1);\n"
        "  IF (NEW.AMOUNT > (SELECT CREDIT FROM CUSTOMERS WHERE ID = NEW.CUSTOMER_ID)) THEN\n"
        "    EXCEPTION NO_CREDIT;\n"
        "END^\n"
        "SET TERM ; ^\n");
    kelb::test::TestDatabase database;
    // The statements run in script order, since later ones use objects created earlier. Splitting
    // uses the same server version that Parsed takes by default, so both sides read the script
    // under the same rules.
    for (const SplitStatement& s : IBScriptStatements(splitTextLines(script), st_Firebird_30))
        if (s.Typ != stComment)
            database.exec(s.Text);

    const Parsed p(script);
    ASSERT_EQ(p.errors(), QStringList());
    const QStringList fromBodies = parsedDependencies(p.objs);
    const QStringList recorded = recordedDependencies(database.database());
    // Shows that the query really turned the name of the check's trigger into that of the
    // constraint. If it fails, all recorded lines are printed.
    EXPECT_TRUE(recorded.contains(QStringLiteral("CK_AMOUNT -> ORDERS.AMOUNT")))
        << recorded.join(u'\n').toStdString();
    EXPECT_EQ(onlyIn(recorded, fromBodies), QStringList());
    EXPECT_EQ(onlyIn(fromBodies, recorded), QStringList());
}

// Closes the triangle: the tests above compare script bodies with the server's records, and this
// one compares bodies extracted from a database with those read from the scripts.
TEST(TIbExParser, TheExtractionReadsTheMastersBodiesThroughIt) {
    dravik::test::MasterExtraction master;
    // The extraction gets its body parser through the factory, so this also tests that the two are
    // joined up. Without a complete extraction the comparison below would mean nothing, hence the
    // ASSERT.
    ASSERT_TRUE(master.extract(IBExBodyParserFactory()))
        << master.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(master.errors, QStringList());
    EXPECT_FALSE(master.extractor.MsgManager().IsErr())
        << master.extractor.MsgManager().ErrSummary().toStdString();

    // The bodies read from the system tables link as the same bodies read from the scripts.
    TObjs parsed;
    TIbExParser parser;
    parser.OnErrorMessage = [](QObject*, const QString&) {};
    parser.OnLogNextLine = [](QObject*, const QString&) {};
    dravik::test::parseSchemaScripts(parsed, parser);
    // Both sides go through parsedDependencies here, so no server records are involved and a
    // difference comes from the stored texts or from how they were read.
    const QStringList extracted = parsedDependencies(*master.structure.Metadata());
    const QStringList fromScripts = parsedDependencies(parsed);
    EXPECT_EQ(onlyIn(extracted, fromScripts), QStringList());
    EXPECT_EQ(onlyIn(fromScripts, extracted), QStringList());
}

// Gathers a broad range of PSQL in one script and uses the server as judge of its validity. When a
// construct is added, a failure in exec means the script is wrong, while a failure in the errors
// check means the parser can't read it.
TEST(TIbExParser, WhatTheServerAcceptsReadsWithoutAnError) {
    // Every statement runs on Firebird 3.0 first, so each body is valid; the body parser must read
    // all of them without a message, or a script master would fail for no fault of its own.
    const QString script = QStringLiteral(
        "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, PARENT INTEGER, NAME VARCHAR(40), AMOUNT "
        "NUMERIC(15,2), DONE BOOLEAN, STAMP TIMESTAMP, TWICE COMPUTED BY (AMOUNT * 2), "
        "CONSTRAINT CK_T CHECK (AMOUNT IS NULL OR AMOUNT >= 0));\n"
        "CREATE TABLE LOG_T (ID INTEGER, MSG VARCHAR(200));\n"
        "CREATE SEQUENCE SEQ_T;\n"
        "CREATE EXCEPTION EX_T 'Failed: @1';\n"
        "CREATE VIEW V_T (ID, NAME) AS SELECT T.ID, T.NAME FROM T WHERE T.DONE IS NOT TRUE WITH CHECK "
        "OPTION;\n"
        "CREATE VIEW V_TOTAL (ID, TOTAL) AS SELECT T.ID, (SELECT SUM(C.AMOUNT) FROM T C WHERE C.PARENT = "
        "T.ID) FROM T;\n"
        "CREATE VIEW V_TREE AS WITH RECURSIVE R (ID, LVL) AS (SELECT ID, 0 FROM T WHERE PARENT IS NULL "
        "UNION ALL SELECT T.ID, R.LVL + 1 FROM T JOIN R ON T.PARENT = R.ID) SELECT ID, LVL FROM R;\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P_ALL (FROM_ID INTEGER, PATTERN VARCHAR(20) = 'A%') RETURNS (ID INTEGER, NAME "
        "VARCHAR(40), N INTEGER) AS\n"
        "  DECLARE VARIABLE X INTEGER = 0;\n"
        "  DECLARE VARIABLE S VARCHAR(200);\n"
        "  DECLARE C CURSOR FOR (SELECT ID, NAME FROM T WHERE ID >= :FROM_ID ORDER BY ID DESC NULLS LAST);\n"
        "  DECLARE FUNCTION HALF (V INTEGER) RETURNS INTEGER AS BEGIN RETURN V / 2; END\n"
        "BEGIN\n"
        "  FOR SELECT FIRST 10 SKIP 1 ID, COALESCE(NAME, '?') || '/' || IIF(DONE, 'y', 'n'), "
        "ROW_NUMBER() OVER (PARTITION BY PARENT ORDER BY ID) FROM T WHERE NAME SIMILAR TO :PATTERN OR "
        "NAME STARTING WITH 'B' OR NAME CONTAINING 'c' OR NAME LIKE '%x' ESCAPE '\\' "
        "INTO :ID, :NAME, :N DO\n"
        "  BEGIN\n"
        "    X = X + HALF(:ID);\n"
        "    IF (X > 100) THEN LEAVE;\n"
        "    SUSPEND;\n"
        "  END\n"
        "  OPEN C;\n"
        "  L1: WHILE (1 = 1) DO\n"
        "  BEGIN\n"
        "    FETCH C INTO :ID, :NAME;\n"
        "    IF (ROW_COUNT = 0) THEN LEAVE L1;\n"
        "    S = SUBSTRING(NAME FROM 1 FOR 3) || TRIM(LEADING ' ' FROM NAME) || POSITION('a' IN NAME) || "
        "EXTRACT(YEAR FROM CURRENT_TIMESTAMP) || DATEDIFF(DAY, CURRENT_TIMESTAMP, CAST('2020-01-01' AS "
        "TIMESTAMP)) || "
        "DATEADD(1 MONTH TO CURRENT_TIMESTAMP);\n"
        "  END\n"
        "  CLOSE C;\n"
        "  SELECT LIST(DISTINCT NAME, ';') FROM T INTO :S;\n"
        "  N = (SELECT COUNT(*) FROM T A LEFT OUTER JOIN T B ON B.ID = A.PARENT WHERE EXISTS (SELECT 1 "
        "FROM LOG_T) AND A.ID IN (SELECT ID FROM T) AND SINGULAR (SELECT ID FROM T WHERE ID = 1));\n"
        "  EXIT;\n"
        "END^\n"
        "CREATE PROCEDURE P_WRITE (K INTEGER) AS\n"
        "  DECLARE VARIABLE NEW_ID INTEGER;\n"
        "  DECLARE VARIABLE S VARCHAR(40);\n"
        "  DECLARE VARIABLE N INTEGER;\n"
        "BEGIN\n"
        "  NEW_ID = NEXT VALUE FOR SEQ_T;\n"
        "  INSERT INTO T (ID, NAME, AMOUNT) VALUES (:NEW_ID, 'x', 1) RETURNING ID INTO :NEW_ID;\n"
        "  UPDATE OR INSERT INTO T (ID, NAME) VALUES (:K, 'k') MATCHING (ID);\n"
        "  MERGE INTO T USING (SELECT ID, MSG FROM LOG_T) L ON T.ID = L.ID WHEN MATCHED THEN UPDATE SET "
        "NAME = L.MSG WHEN NOT MATCHED THEN INSERT (ID, NAME) VALUES (L.ID, L.MSG);\n"
        "  UPDATE T SET AMOUNT = AMOUNT + 1, DONE = FALSE WHERE ID = :K AND DONE IS DISTINCT FROM TRUE;\n"
        "  DELETE FROM LOG_T WHERE ID = :K ROWS 10;\n"
        "  IN AUTONOMOUS TRANSACTION DO INSERT INTO LOG_T (ID, MSG) VALUES (:K, 'written');\n"
        "  EXECUTE STATEMENT ('insert into LOG_T (ID, MSG) values (:a, :b)') (a := K, b := 'dyn');\n"
        "  EXECUTE PROCEDURE P_ALL (K) RETURNING_VALUES :NEW_ID, :S, :N;\n"
        "  IF (K < 0) THEN EXCEPTION EX_T USING (K);\n"
        "  POST_EVENT 'written';\n"
        "  WHEN ANY DO\n"
        "  BEGIN\n"
        "    INSERT INTO LOG_T (ID, MSG) VALUES (GEN_ID(SEQ_T, 0), 'failed ' || SQLCODE || ' ' || GDSCODE);\n"
        "    EXCEPTION;\n"
        "  END\n"
        "END^\n"
        "CREATE TRIGGER T_BIU FOR T ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS\n"
        "BEGIN\n"
        "  IF (INSERTING AND NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR SEQ_T;\n"
        "  IF (UPDATING AND NEW.AMOUNT IS DISTINCT FROM OLD.AMOUNT) THEN NEW.STAMP = CURRENT_TIMESTAMP;\n"
        "  NEW.NAME = CASE WHEN NEW.NAME IS NULL THEN 'none' WHEN CHAR_LENGTH(NEW.NAME) > 30 THEN "
        "LEFT(NEW.NAME, 30) ELSE UPPER(NEW.NAME) END;\n"
        "END^\n"
        "CREATE TRIGGER ON_CONNECT ACTIVE ON CONNECT AS\n"
        "BEGIN\n"
        "  IF (CURRENT_USER = 'NOBODY') THEN EXCEPTION EX_T 'no';\n"
        "  INSERT INTO LOG_T (ID, MSG) VALUES (CURRENT_CONNECTION, RDB$GET_CONTEXT('SYSTEM', 'DB_NAME'));\n"
        "END^\n"
        "CREATE PROCEDURE P_MORE RETURNS (NAME TYPE OF COLUMN T.NAME, N INTEGER) AS\n"
        "  DECLARE VARIABLE V TYPE OF COLUMN LOG_T.MSG;\n"
        "BEGIN\n"
        "  FOR SELECT A.NAME, COUNT(*) FROM T A CROSS JOIN LOG_T B JOIN T C ON C.ID = A.ID WHERE A.NAME IS "
        "NOT "
        "NULL GROUP BY A.NAME HAVING COUNT(*) > 1 ORDER BY A.NAME DESC INTO :NAME, :N DO SUSPEND;\n"
        "  SELECT FIRST 1 NAME FROM T WHERE ID = 1 FOR UPDATE WITH LOCK INTO :V;\n"
        "  FOR SELECT NAME, RANK() OVER (ORDER BY AMOUNT DESC) FROM T ORDER BY NAME ROWS 2 TO "
        "4 INTO :NAME, :N DO SUSPEND;\n"
        "  FOR SELECT NAME FROM T UNION DISTINCT SELECT MSG FROM LOG_T INTO :NAME DO\n"
        "    N = CASE WHEN NAME IS NULL THEN CASE WHEN N > 0 THEN 1 ELSE 2 END ELSE CAST(N AS TYPE OF COLUMN "
        "T.ID) END;\n"
        "  FOR SELECT D.NAME FROM (SELECT NAME FROM T WHERE NAME SIMILAR TO 'A#_%' ESCAPE '#') AS D INTO "
        ":NAME DO SUSPEND;\n"
        "END^\n"
        "EXECUTE BLOCK RETURNS (C INTEGER) AS BEGIN SELECT COUNT(*) FROM T INTO :C; SUSPEND; END^\n"
        "SET TERM ; ^\n");
    kelb::test::TestDatabase database;
    // Comments are passed over, and so is the EXECUTE BLOCK statement, which creates no object; it
    // reaches only the parser, through the full script below.
    for (const SplitStatement& s : IBScriptStatements(splitTextLines(script), st_Firebird_30))
        if (s.Typ != stComment && !s.Text.startsWith(QLatin1String("EXECUTE BLOCK")))
            database.exec(s.Text);
    const Parsed p(script);
    EXPECT_EQ(p.errors(), QStringList());
    // A spot check that reading without errors also produced links: P_WRITE uses the sequence both
    // through NEXT VALUE FOR and through GEN_ID.
    EXPECT_EQ(usesOf(p.object(QStringLiteral("P_WRITE"))).contains(QStringLiteral("SEQ_T")), true);
    // T.PARENT is used only inside the recursive WITH part of the view, so this link shows that
    // the part was read and its columns resolved although R is no object of the schema.
    EXPECT_TRUE(usesOf(p.object(QStringLiteral("V_TREE"))).contains(QStringLiteral("T.PARENT")));
}
