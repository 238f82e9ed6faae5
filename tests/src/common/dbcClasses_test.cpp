// Tests of the object model: statements, names and keys, drop and description texts, the create
// and drop cascades (orders and cycles), the statement store and the extractor base.
#include "src/common/dbcClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "src/common/dbcDBStructure.h"
#include "tests/src/common/recording_sql_exec.h"
#include "tests/support/qt_printers.h"
#include "tests/support/recording_feedback.h"

using namespace dravik;
using namespace dravik::test;

// ---------------------------------------------------------------------------------------------
// Statements and the statement store

TEST(dbcClasses, StatementCaptions) {
    // With no store behind it the statement has just its own fields, so the captions below can
    // come from nothing but ObjName, OwnName, ObjType, Operation and Text.
    TStatement st(nullptr);
    st.ObjName = QStringLiteral("ORDERS");
    struct Case {
        TDbOperation op;
        const char* caption;
    };
    // The wording after the colon depends on the operation alone. A commit or an unknown operation
    // has no wording and yields the bare name, without a trailing colon.
    for (const Case& c :
         {Case{odbCreate, "ORDERS: create"}, Case{odbEmptyDrop, "ORDERS: empty before drop"},
          Case{odbRestore, "ORDERS: restore body"}, Case{odbCommit, "ORDERS"}, Case{odbUnknown, "ORDERS"}}) {
        st.Operation = c.op;
        EXPECT_EQ(st.Caption(), c.caption);
    }
    // A column statement names table and column, whatever it does.
    st.ObjType = dboField;
    st.ObjName = QStringLiteral("NOTE");
    st.OwnName = QStringLiteral("ORDERS");
    // Dropping a column is an ALTER TABLE on its owner, so the caption says "alter" although the
    // operation is odbDrop.
    st.Operation = odbDrop;
    EXPECT_EQ(st.Caption(), "ORDERS (NOTE): alter");
    // Nothing to name: the first line of the text.
    TStatement anonymous(nullptr);
    // The second line is there to show that the caption stops at the first one. ObjName, ObjType
    // and Operation keep their defaults.
    anonymous.Text = QStringList{QStringLiteral("COMMIT WORK;"), QStringLiteral("x")};
    EXPECT_EQ(anonymous.Caption(), "COMMIT WORK;");
}

TEST(dbcClasses, StoreAddsStatementsAndCountsLines) {
    // The plain store is used here and not the recording one, so that the list, the line counter
    // and the script flag under test are those of the base class.
    TCustomSQLExec exec;
    // Empty text is refused for a statement: the result is nullptr and nothing enters the list.
    // Callers that use the returned pointer must allow for that.
    EXPECT_EQ(exec.Add(QString(), stStatement), nullptr);
    EXPECT_EQ(exec.StatementsCount(), 0);
    EXPECT_FALSE(exec.IsUpdateScript());

    // An empty comment is kept, without terminator.
    TStatement* comment = exec.Add(QString(), stComment);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Term, "");
    EXPECT_FALSE(exec.IsUpdateScript());
    // The empty comment still takes one line of the script, which is the starting point for the
    // count after the next statement.
    EXPECT_EQ(exec.currentLine(), 1);

    TStatement* st = exec.Add(QStringLiteral("ALTER TABLE T\r\nADD X INTEGER\r\n"), stStatement,
                              QStringLiteral("T"), dboTable, odbAlter);
    ASSERT_NE(st, nullptr);
    // The CR LF at the end of the text closes the second line and does not open a third, empty
    // one; hence Len is 2.
    EXPECT_EQ(st->Text, QStringList({"ALTER TABLE T", "ADD X INTEGER"}));
    EXPECT_EQ(st->Len, 2);
    EXPECT_EQ(st->Term, ";\r\n");
    EXPECT_EQ(st->SQLExec(), &exec);
    EXPECT_TRUE(exec.IsUpdateScript());
    // The counter goes from 1 to 4: two lines of text and one line more for the statement, whose
    // terminator itself ends with CR LF.
    EXPECT_EQ(exec.currentLine(), 4);

    // A refused statement leaves list and line counter as they were.
    exec.OnStatementAdd = [](TStatement* s, bool& accept) { accept = s->ObjName != QLatin1String("NO"); };
    // The handler clears accept for the name NO, so Add returns nullptr as it does for empty text.
    // The checks after it guard against a store that counts the lines before it asks the handler.
    EXPECT_EQ(exec.Add(QStringLiteral("DROP TABLE NO"), stStatement, QStringLiteral("NO")), nullptr);
    EXPECT_EQ(exec.StatementsCount(), 2);
    EXPECT_EQ(exec.currentLine(), 4);
    // The empty comment holds index 0, so the table statement, the second one accepted, is at 1.
    EXPECT_EQ(exec.IndexOf(st), 1);

    // Indexes are positions and not identities: removing the comment moves the statement from 1 to
    // 0, while the pointer st stays valid.
    exec.Delete(0);
    EXPECT_EQ(exec.IndexOf(st), 0);
    // Clearing resets the line counter and the update flag along with the list, so that the store
    // can take a new script. After this st must not be used.
    exec.Clear();
    EXPECT_EQ(exec.StatementsCount(), 0);
    EXPECT_EQ(exec.currentLine(), 0);
    EXPECT_FALSE(exec.IsUpdateScript());
}

TEST(dbcClasses, StoreErrorsGoToTheEventOrTheMessageBox) {
    // The feedback stands for the program's: it shows its errors in the message box.
    kelb::test::RecordingFeedback box;
    TCustomSQLExec exec;
    // The store gets the address of box, which is declared first and so outlives it.
    exec.setFeedback(&box);
    // No event handler is set yet, so this message lands in the box.
    exec.DoErrorMessage(QStringLiteral("first"));
    QStringList reported;
    // From here on the handler takes the errors in place of the box: "second" shows up in reported
    // and box.errors still holds "first" alone. The lambda refers to the local list, so reported
    // has to live as long as errors can arrive.
    exec.OnErrorMessage = [&reported](QObject*, const QString& text) { reported << text; };
    exec.DoMsgErr(QStringLiteral("second"), nullptr);
    exec.DoMsgWrn(QStringLiteral("careful"), nullptr);
    EXPECT_EQ(box.errors, QStringList({"first"}));
    EXPECT_EQ(reported, QStringList({"second"}));
    // The two counts differ. Both error calls raise Errors(), while the message manager has one
    // error, since the text given to DoErrorMessage directly is not entered there. The warning
    // counts apart and reaches neither box nor handler.
    EXPECT_EQ(exec.Errors(), 2);
    EXPECT_EQ(exec.MsgManager().ErrCount(), 1);
    EXPECT_EQ(exec.MsgManager().WrnCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Names, keys, captions and drop texts

TEST(dbcClasses, PrefixGivesShortNameAndKey) {
    TDBStructure structure;
    structure.setdb_prefix(QStringLiteral("AB_"));
    // This is a reference into the structure, which owns the container; the tables below depend on
    // it for their prefix.
    TObjs& objs = *structure.Metadata();
    TTblData orders(&objs);
    orders.setObjName(QStringLiteral("AB_ORDERS"));
    EXPECT_EQ(orders.ShortObjName(), "ORDERS");
    // The key keeps an underscore in place of the removed prefix. AB_ORDERS therefore gets the key
    // _ORDERS and cannot be mistaken for a table plainly named ORDERS, whose key is its whole
    // name. Objects of two schemas with different prefixes still meet on the same key.
    EXPECT_EQ(orders.ObjKeyDef(), "_ORDERS");
    EXPECT_EQ(orders.Caption(), "ORDERS");
    TTblData other(&objs);
    // The prefix counts at the start of the name alone. In XAB_ORDERS it stands one character in,
    // so short name and key are the full name.
    other.setObjName(QStringLiteral("XAB_ORDERS"));
    EXPECT_EQ(other.ShortObjName(), "XAB_ORDERS");
    EXPECT_EQ(other.ObjKeyDef(), "XAB_ORDERS");

    // The name as the other side knows it carries the other side's prefix.
    TDBStructure otherSide;
    otherSide.setdb_prefix(QStringLiteral("CD_"));
    // The table has no counterpart object here. The link between the containers is enough to build
    // the name: AB_ is taken off AB_ORDERS and CD_ put in front.
    objs.setLinkedObjs(otherSide.Metadata());
    EXPECT_EQ(orders.RefObjName(), "CD_ORDERS");
}

TEST(dbcClasses, ConstraintWithServerNameIsShownAndDroppedByIt) {
    LinkedSchemas s;
    // The constraint has an empty name, as one declared without a name does, so caption and drop
    // have to fall back on SysName.
    TCtrData* ctr = addObject<TCtrData>(s.target, QString());
    ASSERT_NE(ctr, nullptr);
    ctr->SysName = QStringLiteral("INTEG_12");
    EXPECT_EQ(ctr->Caption(), "INTEG_12");
    ctr->DropDependDef();
    ASSERT_EQ(s.exec.calls.size(), 1u);
    EXPECT_EQ(s.exec.calls[0].objName, "INTEG_12");
    EXPECT_EQ(s.exec.calls[0].operation, odbDrop);
    // The drop also turns the created flag off, which later steps read to learn what the target
    // still has.
    EXPECT_FALSE(ctr->ObjCreated());
}

TEST(dbcClasses, DropTextsByKind) {
    TObjs objs;
    objs.setDatabaseType(dbInterBase);
    // Dialect 3 allows quoted identifiers, which the reserved word ORDER and the mixed-case name
    // Note need in the texts below.
    objs.IBServerOptions().SQLDialect = 3;
    objs.IBServerOptions().SQLServerVersion = st_Firebird_30;
    // A case owns its object. The container and the table are declared before the array, so they
    // are still alive when the cases and the column among them are destroyed.
    struct Case {
        std::unique_ptr<TDbObj> obj;
        const char* expected;
    };
    // Takes the object over, names it and hands it back, so that a case can be written in one
    // line.
    auto named = [](std::unique_ptr<TDbObj> obj, const char* name) {
        obj->setObjName(QString::fromLatin1(name));
        return obj;
    };
    // The table serves as the owner of the column and is not itself dropped. It is a local object
    // and is not added to the container's list.
    TTblData table(&objs);
    table.setObjName(QStringLiteral("ORDERS"));
    auto column = std::make_unique<TFldData>(&objs, &table);
    column->OwnName = QStringLiteral("ORDERS");
    // The expected texts show three shapes: a comment line followed by the statement, the
    // statement alone for a column, view or generator, and the comment line alone. In the last one
    // the text ends with CR LF and holds nothing a server could run.
    Case cases[] = {
        {named(std::make_unique<TIdxData>(&objs), "IX_A"), "/* Drop: IX_A (TIdxData) */\r\nDROP INDEX IX_A"},
        {named(std::make_unique<TUdfData>(&objs), "F"),
         "/* Drop: F (TUdfData) */\r\nDROP EXTERNAL FUNCTION F"},
        {named(std::make_unique<TExcData>(&objs), "E"), "/* Drop: E (TExcData) */\r\nDROP EXCEPTION E"},
        {named(std::make_unique<TDmnData>(&objs), "ORDER"),
         "/* Drop: ORDER (TDmnData) */\r\nDROP DOMAIN \"ORDER\""},
        {named(std::make_unique<TCltData>(&objs), "C"), "/* Drop: C (TCltData) */\r\nDROP COLLATION C"},
        // A column's own drop text has no comment line.
        {named(std::move(column), "Note"), "ALTER TABLE ORDERS DROP \"Note\""},
        {named(std::make_unique<TViwData>(&objs), "V"), "DROP VIEW V"},
        {named(std::make_unique<TGnrData>(&objs), "G"), "DROP GENERATOR G"},
        // A kind whose drop text is the base's: the comment line alone.
        {named(std::make_unique<TOprData>(&objs), "OP"), "/* Drop: OP (TOprData) */\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.obj->DropDef(), c.expected);
    // For a table AlterDef yields a mere placeholder comment, which must not be taken for a
    // statement.
    EXPECT_EQ(table.AlterDef(), "/* Alter <...> */");
    EXPECT_EQ(table.GenComment(QStringLiteral("x")), "/* x */");
}

TEST(dbcClasses, NamesAreUpperCasedOnlyForCaseInsensitiveMssql) {
    TObjs objs;
    TTblData t(&objs);
    // The name is set again after each change of options below, so each expectation is about a
    // name given under the options then in force.
    t.setObjName(QStringLiteral("Orders"));
    EXPECT_EQ(t.ObjName(), "Orders");
    objs.setDatabaseType(dbMSSQL);
    t.setObjName(QStringLiteral("Orders"));
    EXPECT_EQ(t.ObjName(), "ORDERS");
    // Servers with case-sensitive identifiers can hold Orders and ORDERS side by side, so folding
    // the case there would merge two different objects.
    objs.MSSQLServerOptions().MSSQLCompareOptions.CaseSensitiveIdentifiers = true;
    t.setObjName(QStringLiteral("Orders"));
    EXPECT_EQ(t.ObjName(), "Orders");
}

TEST(dbcClasses, BodyAndDescriptionAreNormalised) {
    TPrcData p(nullptr);
    // The input mixes a leading line feed, a lone carriage return and blanks at both ends. White
    // space around the text goes, and each kind of line break inside becomes CR LF, so bodies that
    // differ just in line ends compare as equal.
    p.setBody(QStringLiteral("\n  BEGIN\nEXIT;\rEND  \n"));
    EXPECT_EQ(p.Body(), "BEGIN\r\nEXIT;\r\nEND");
    p.setDescription(QStringLiteral(" a\nb "));
    EXPECT_EQ(p.Description(), "a\r\nb");
}

TEST(dbcClasses, MasterObjectsRenderWithTheTargetsOptions) {
    LinkedSchemas s(st_Firebird_30, 3);
    // Both schemas start with dialect 3; lowering the target to 1 makes the quoting reveal whose
    // options were used.
    s.target.IBServerOptions().SQLDialect = 1;
    TDmnData* dmn = addObject<TDmnData>(s.master, QStringLiteral("ORDER"));
    // Without the switch the master object uses its own dialect 3, where the reserved word is
    // quoted.
    EXPECT_EQ(dmn->QuoteIdent(dmn->ObjName()), "\"ORDER\"");
    s.master.setGenTargetDef(true);
    EXPECT_EQ(dmn->QuoteIdent(dmn->ObjName()), "ORDER");
    // The addresses are compared, so the object must refer to the target's own options and not to
    // a copy that could go stale.
    EXPECT_EQ(dmn->IBserverOptions(), &s.target.IBServerOptions());
}

// ---------------------------------------------------------------------------------------------
// Descriptions

namespace {

// One schema with a table, a column, a procedure, a parameter, a package and a domain, all of them
// described. The container owns the objects, directly or through their owners, so the raw pointers
// are valid as long as this struct lives.
struct DescribedSchema {
    TObjs objs;
    TTblData* table;
    TFldData* column;
    TPrcData* proc;
    TFldData* param;
    TPkgData* package;
    TDmnData* domain;

    explicit DescribedSchema(TIBSQLServerVersionType version, TUpdateDescriptionType mode) {
        // Description statements are written for this database type; for PostgreSQL, for example,
        // the text would be empty.
        objs.setDatabaseType(dbInterBase);
        objs.IBServerOptions().SQLServerVersion = version;
        objs.IBServerOptions().SQLDialect = 1;
        objs.IBServerOptions().IBCompareOptions.UpdateDescriptionMode = mode;
        table = addObject<TTblData>(objs, QStringLiteral("ORDERS"));
        // The apostrophe has to come out doubled where the text becomes an SQL string, and
        // unchanged where it lands in a comment.
        table->setDescription(QStringLiteral("Customer's orders"));
        column = addColumn(table, QStringLiteral("NOTE"));
        column->setDescription(QStringLiteral("Free text"));
        proc = addObject<TPrcData>(objs, QStringLiteral("GET_ORDER"));
        proc->setDescription(QStringLiteral("Reads one"));
        // The parameter is built by hand because it belongs to the procedure's Params and not to a
        // list of the container.
        auto p = std::make_unique<TFldData>(&objs, proc);
        p->setObjName(QStringLiteral("ID"));
        // The owner is given both as an object, in the constructor, and by name. The expected
        // texts for the parameter contain that name, as in GET_ORDER.ID.
        p->OwnName = proc->ObjName();
        p->setDescription(QStringLiteral("Key"));
        param = proc->Params.add(QStringLiteral("ID"), std::move(p));
        package = addObject<TPkgData>(objs, QStringLiteral("PKG"));
        package->setDescription(QStringLiteral("Tools"));
        domain = addObject<TDmnData>(objs, QStringLiteral("D_NAME"));
        domain->setDescription(QStringLiteral("Names"));
    }
};

} // namespace

TEST(dbcClasses, DescriptionStatementsByModeAndVersion) {
    // The last four fields are the full texts expected for the table, the column, the parameter
    // and the package under one version and mode.
    struct Case {
        TIBSQLServerVersionType version;
        TUpdateDescriptionType mode;
        const char* table;
        const char* column;
        const char* param;
        const char* package;
    };
    // Read a row as version, mode, then four texts. With Firebird 2.5 the mode chooses the form,
    // so the table gives an UPDATE, a DESCRIBE or a COMMENT ON. A package has no statement in any
    // of them: the system-table mode leaves a comment with the text, the other two leave nothing.
    const Case cases[] = {
        {st_Firebird_25, udSysTables,
         "UPDATE RDB$RELATIONS SET RDB$DESCRIPTION = \r\n'Customer''s orders'\r\nWHERE RDB$RELATION_NAME = "
         "'ORDERS'",
         "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = \r\n'Free text'\r\n"
         "WHERE RDB$RELATION_NAME = 'ORDERS' AND RDB$FIELD_NAME = 'NOTE'",
         "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = \r\n'Key'\r\n"
         "WHERE RDB$PROCEDURE_NAME = 'GET_ORDER' AND RDB$PARAMETER_NAME = 'ID'",
         "/* Tools */"},
        {st_Firebird_25, udDescribe, "DESCRIBE TABLE ORDERS\r\n'Customer''s orders'",
         "DESCRIBE FIELD NOTE TABLE ORDERS\r\n'Free text'",
         "DESCRIBE PARAMETER ID PROCEDURE GET_ORDER\r\n'Key'", ""},
        {st_Firebird_25, udComment, "COMMENT ON TABLE ORDERS IS\r\n'Customer''s orders'",
         "COMMENT ON COLUMN ORDERS.NOTE IS\r\n'Free text'", "COMMENT ON PARAMETER GET_ORDER.ID IS\r\n'Key'",
         ""},
        // Firebird 3.0 and later refuse system-table writes: COMMENT ON whatever the mode says.
        {st_Firebird_30, udSysTables, "COMMENT ON TABLE ORDERS IS\r\n'Customer''s orders'",
         "COMMENT ON COLUMN ORDERS.NOTE IS\r\n'Free text'", "COMMENT ON PARAMETER GET_ORDER.ID IS\r\n'Key'",
         ""},
        {st_Firebird_40, udDescribe, "COMMENT ON TABLE ORDERS IS\r\n'Customer''s orders'",
         "COMMENT ON COLUMN ORDERS.NOTE IS\r\n'Free text'", "COMMENT ON PARAMETER GET_ORDER.ID IS\r\n'Key'",
         ""},
        // InterBase 2020 writes ALTER DESCRIPTION whatever the mode; a package keeps the mode's text.
        {st_InterBase_2020, udSysTables, "ALTER DESCRIPTION FOR TABLE ORDERS SET\r\n'Customer''s orders'",
         "ALTER DESCRIPTION FOR COLUMN ORDERS.NOTE SET\r\n'Free text'",
         "ALTER DESCRIPTION FOR PARAMETER GET_ORDER.ID SET\r\n'Key'", "/* Tools */"},
    };
    for (const Case& c : cases) {
        // The schema is built anew for each case, since version and mode go in through the
        // constructor.
        DescribedSchema s(c.version, c.mode);
        SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " mode " << int(c.mode));
        EXPECT_EQ(s.table->DescriptionDef(), c.table);
        EXPECT_EQ(s.column->DescriptionDef(), c.column);
        EXPECT_EQ(s.param->DescriptionDef(), c.param);
        EXPECT_EQ(s.package->DescriptionDef(), c.package);
    }

    DescribedSchema s(st_Firebird_30, udComment);
    EXPECT_EQ(s.domain->DescriptionDef(), "COMMENT ON DOMAIN D_NAME IS\r\n'Names'");
    // The flag alone turns the procedure into a function for COMMENT ON; name and description stay
    // as they were.
    s.proc->Func = true;
    EXPECT_EQ(s.proc->DescriptionDef(), "COMMENT ON FUNCTION GET_ORDER IS\r\n'Reads one'");
    // A domain's type item has no owner of a kind that can be described.
    s.domain->fData->setDescription(QStringLiteral("x"));
    EXPECT_EQ(s.domain->fData->DescriptionDef(), "");
    // An object excluded from the comparison gets no description statement, although its
    // description is still set.
    s.table->CompExclude = true;
    EXPECT_EQ(s.table->DescriptionDef(), "");
    TCmpObjSetType kinds = kAllCmpObjTypes;
    // Taking descriptions out of the compared kinds silences their statements for the whole
    // schema, whatever the mode.
    kinds.erase(coDescription);
    s.objs.setCompareObjects(kinds);
    EXPECT_EQ(s.column->DescriptionDef(), "");
}

// Every kind's description statement in every mode, on a dialect-3 schema, so that the quoting of
// a name as an identifier (N), as a string (S) and of the owner both ways shows. InterBase 2020
// writes its ALTER DESCRIPTION form for the kinds that have one and the mode's text for the rest.
TEST(dbcClasses, DescriptionStatementsOfEveryKind) {
    using Make = std::function<TDbObj*(TObjs&)>;
    // The argument is a null pointer that merely carries a type. It is never dereferenced;
    // decltype reads the kind from it, so one lambda can produce a maker for any kind addObject
    // accepts.
    auto kind = [](auto* tag) -> Make {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](TObjs& objs) -> TDbObj* { return addObject<T>(objs, QStringLiteral("MY OBJ")); };
    };
    // A column or parameter named MY OBJ of an owner named T OWNER.
    auto member = [](auto* tag, bool parameter = false) -> Make {
        using Owner = std::remove_pointer_t<decltype(tag)>;
        // The flag is captured by value because the maker runs later, after this call has
        // returned. It matters for procedures alone, where it chooses between Params and Returns.
        return [parameter](TObjs& objs) -> TDbObj* {
            Owner* owner = addObject<Owner>(objs, QStringLiteral("T OWNER"));
            auto fld = std::make_unique<TFldData>(&objs, owner);
            fld->setObjName(QStringLiteral("MY OBJ"));
            fld->OwnName = owner->ObjName();
            // The name is copied out before the pointer is moved. Within one call the order in
            // which arguments are evaluated is not fixed, so reading it from fld next to
            // std::move(fld) could meet an empty pointer.
            const QString name = fld->ObjName();
            // The choice has to be made at compile time: the branch for the other kind of owner
            // would not compile, as the owner's members differ (Params and Returns against Flds).
            if constexpr (std::is_same_v<Owner, TPrcData>)
                return (parameter ? owner->Params : owner->Returns).add(name, std::move(fld));
            else
                return owner->Flds.add(name, std::move(fld));
        };
    };
    // Builds the system-table form for kinds found by a single name column. Columns and parameters
    // need the owner in the WHERE clause too and are written out in full below. The object name
    // stands there as a string, in single quotes, even in dialect 3.
    auto update = [](const char* table, const char* nameColumn) {
        return QStringLiteral("UPDATE %1 SET RDB$DESCRIPTION = \r\n'It''s'\r\nWHERE %2 = 'MY OBJ'")
            .arg(QLatin1String(table), QLatin1String(nameColumn));
    };
    // Inside a comment the text is no SQL string, so the apostrophe stays single.
    const QString comment = QStringLiteral("/* It's */");
    // Holds one kind with its maker and the text expected in each mode. An empty text means that
    // no statement is written, except in the last field.
    struct Case {
        const char* what;
        Make make;
        QString sysTables, describe, commentOn;
        /// InterBase 2020; empty: the mode's text.
        QString alter;
    };
    // The names contain a blank, so a missing quote shows at once. For a table column the string
    // form is 'T OWNER' and 'MY OBJ' in the WHERE clause, and the identifier form is "T OWNER"."MY
    // OBJ". Kinds without a statement of their own fall back to the comment in system-table mode
    // and to nothing in the other two.
    const Case cases[] = {
        {"domain", kind((TDmnData*)nullptr), update("RDB$FIELDS", "RDB$FIELD_NAME"),
         "DESCRIBE DOMAIN \"MY OBJ\"\r\n'It''s'", "COMMENT ON DOMAIN \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR DOMAIN \"MY OBJ\" SET\r\n'It''s'"},
        {"table", kind((TTblData*)nullptr), update("RDB$RELATIONS", "RDB$RELATION_NAME"),
         "DESCRIBE TABLE \"MY OBJ\"\r\n'It''s'", "COMMENT ON TABLE \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR TABLE \"MY OBJ\" SET\r\n'It''s'"},
        {"view", kind((TViwData*)nullptr), update("RDB$RELATIONS", "RDB$RELATION_NAME"),
         "DESCRIBE VIEW \"MY OBJ\"\r\n'It''s'", "COMMENT ON VIEW \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR VIEW \"MY OBJ\" SET\r\n'It''s'"},
        {"procedure", kind((TPrcData*)nullptr), update("RDB$PROCEDURES", "RDB$PROCEDURE_NAME"),
         "DESCRIBE PROCEDURE \"MY OBJ\"\r\n'It''s'", "COMMENT ON PROCEDURE \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR PROCEDURE \"MY OBJ\" SET\r\n'It''s'"},
        {"function",
         [](TObjs& objs) -> TDbObj* {
             // A function shares its class with procedures. The flag changes just the COMMENT ON
             // wording; the system table, DESCRIBE and the InterBase 2020 form still speak of a
             // procedure.
             auto* f = addObject<TPrcData>(objs, QStringLiteral("MY OBJ"));
             f->Func = true;
             return f;
         },
         update("RDB$PROCEDURES", "RDB$PROCEDURE_NAME"), "DESCRIBE PROCEDURE \"MY OBJ\"\r\n'It''s'",
         "COMMENT ON FUNCTION \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR PROCEDURE \"MY OBJ\" SET\r\n'It''s'"},
        {"member routine", kind((TMemberPrcData*)nullptr), update("RDB$PROCEDURES", "RDB$PROCEDURE_NAME"),
         "DESCRIBE PROCEDURE \"MY OBJ\"\r\n'It''s'", "COMMENT ON PROCEDURE \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR PROCEDURE \"MY OBJ\" SET\r\n'It''s'"},
        {"trigger", kind((TTrgData*)nullptr), update("RDB$TRIGGERS", "RDB$TRIGGER_NAME"),
         "DESCRIBE TRIGGER \"MY OBJ\"\r\n'It''s'", "COMMENT ON TRIGGER \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR TRIGGER \"MY OBJ\" SET\r\n'It''s'"},
        {"exception", kind((TExcData*)nullptr), update("RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME"),
         "DESCRIBE EXCEPTION \"MY OBJ\"\r\n'It''s'", "COMMENT ON EXCEPTION \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR EXCEPTION \"MY OBJ\" SET\r\n'It''s'"},
        {"index", kind((TIdxData*)nullptr), update("RDB$INDICES", "RDB$INDEX_NAME"),
         "DESCRIBE INDEX \"MY OBJ\"\r\n'It''s'", "COMMENT ON INDEX \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR INDEX \"MY OBJ\" SET\r\n'It''s'"},
        {"external function", kind((TUdfData*)nullptr), update("RDB$FUNCTIONS", "RDB$FUNCTION_NAME"),
         "DESCRIBE FUNCTION \"MY OBJ\"\r\n'It''s'", "COMMENT ON EXTERNAL FUNCTION \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR EXTERNAL FUNCTION \"MY OBJ\" SET\r\n'It''s'"},
        {"generator", kind((TGnrData*)nullptr), update("RDB$GENERATORS", "RDB$GENERATOR_NAME"),
         "DESCRIBE GENERATOR \"MY OBJ\"\r\n'It''s'", "COMMENT ON GENERATOR \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR GENERATOR \"MY OBJ\" SET\r\n'It''s'"},
        {"role", kind((TRolData*)nullptr), update("RDB$ROLES", "RDB$ROLE_NAME"),
         "DESCRIBE ROLE \"MY OBJ\"\r\n'It''s'", "COMMENT ON ROLE \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR ROLE \"MY OBJ\" SET\r\n'It''s'"},
        {"collation", kind((TCltData*)nullptr), comment, "", "COMMENT ON COLLATION \"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR COLLATION \"MY OBJ\" IS\r\n'It''s'"},
        {"table column", member((TTblData*)nullptr),
         "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = \r\n'It''s'\r\n"
         "WHERE RDB$RELATION_NAME = 'T OWNER' AND RDB$FIELD_NAME = 'MY OBJ'",
         "DESCRIBE FIELD \"MY OBJ\" TABLE \"T OWNER\"\r\n'It''s'",
         "COMMENT ON COLUMN \"T OWNER\".\"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR COLUMN \"T OWNER\".\"MY OBJ\" SET\r\n'It''s'"},
        {"view column", member((TViwData*)nullptr),
         "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = \r\n'It''s'\r\n"
         "WHERE RDB$RELATION_NAME = 'T OWNER' AND RDB$FIELD_NAME = 'MY OBJ'",
         "DESCRIBE FIELD \"MY OBJ\" VIEW \"T OWNER\"\r\n'It''s'",
         "COMMENT ON COLUMN \"T OWNER\".\"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR COLUMN \"T OWNER\".\"MY OBJ\" SET\r\n'It''s'"},
        {"parameter", member((TPrcData*)nullptr, true),
         "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = \r\n'It''s'\r\n"
         "WHERE RDB$PROCEDURE_NAME = 'T OWNER' AND RDB$PARAMETER_NAME = 'MY OBJ'",
         "DESCRIBE PARAMETER \"MY OBJ\" PROCEDURE \"T OWNER\"\r\n'It''s'",
         "COMMENT ON PARAMETER \"T OWNER\".\"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR PARAMETER \"T OWNER\".\"MY OBJ\" SET\r\n'It''s'"},
        {"return value", member((TPrcData*)nullptr),
         "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = \r\n'It''s'\r\n"
         "WHERE RDB$PROCEDURE_NAME = 'T OWNER' AND RDB$PARAMETER_NAME = 'MY OBJ'",
         "DESCRIBE PARAMETER \"MY OBJ\" PROCEDURE \"T OWNER\"\r\n'It''s'",
         "COMMENT ON PARAMETER \"T OWNER\".\"MY OBJ\" IS\r\n'It''s'",
         "ALTER DESCRIPTION FOR PARAMETER \"T OWNER\".\"MY OBJ\" SET\r\n'It''s'"},
        // A column needs an owner of a kind that can be described.
        {"column without owner",
         [tableColumn = member((TTblData*)nullptr)](TObjs& objs) -> TDbObj* {
             auto* fld = static_cast<TFldData*>(tableColumn(objs));
             // Only the link to the owner object is cut; OwnName still reads T OWNER. The empty
             // texts thus show that the owner's kind comes from the object and not from its name.
             fld->OwnObj = nullptr;
             return fld;
         },
         "", "", "", ""},
        {"type of a domain",
         [](TObjs& objs) -> TDbObj* {
             // The type item belongs to its domain, which the container keeps, so the bare pointer
             // stays valid after the return.
             return addObject<TDmnData>(objs, QStringLiteral("T OWNER"))->fData.get();
         },
         "", "", "", ""},
        {"package", kind((TPkgData*)nullptr), comment, "", "", ""},
        {"constraint", kind((TCtrData*)nullptr), comment, "", "", ""},
        {"grant", kind((TGntData*)nullptr), comment, "", "", ""},
        {"event", kind((TEvtData*)nullptr), comment, "", "", ""},
        {"default", kind((TDefData*)nullptr), comment, "", "", ""},
        {"rule", kind((TRulData*)nullptr), comment, "", "", ""},
        {"schema", kind((TSchData*)nullptr), comment, "", "", ""},
        {"operator", kind((TOprData*)nullptr), comment, "", "", ""},
        {"operator class", kind((TOpcData*)nullptr), comment, "", "", ""},
        {"conversion", kind((TCnvData*)nullptr), comment, "", "", ""},
        {"publication", kind((TPblData*)nullptr), comment, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new container for each case keeps the objects of one kind from influencing the next.
        // It has to outlive obj, which it owns.
        TObjs objs;
        objs.setDatabaseType(dbInterBase);
        objs.IBServerOptions().SQLDialect = 3;
        TDbObj* obj = c.make(objs);
        ASSERT_NE(obj, nullptr);
        // The description is set here and not by the makers, so all kinds are tested with the same
        // apostrophe.
        obj->setDescription(QStringLiteral("It's"));
        // Changes the options of the live container and asks again. This works because the text is
        // made from the current options at the time of the call and is not stored in the object.
        auto text = [&](TIBSQLServerVersionType version, TUpdateDescriptionType mode) {
            objs.IBServerOptions().SQLServerVersion = version;
            objs.IBServerOptions().IBCompareOptions.UpdateDescriptionMode = mode;
            return obj->DescriptionDef();
        };
        EXPECT_EQ(text(st_Firebird_25, udSysTables), c.sysTables);
        EXPECT_EQ(text(st_Firebird_25, udDescribe), c.describe);
        EXPECT_EQ(text(st_Firebird_25, udComment), c.commentOn);
        // Firebird 3.0 is asked in system-table mode and still has to answer with the COMMENT ON
        // text, which is empty for kinds that have none.
        EXPECT_EQ(text(st_Firebird_30, udSysTables), c.commentOn);
        // An empty alter field stands for "same as the mode's text". For the two cases without a
        // describable owner both are empty, so the fallback expects an empty text as well.
        EXPECT_EQ(text(st_InterBase_2020, udSysTables), c.alter.isEmpty() ? c.sysTables : c.alter);
        EXPECT_EQ(text(st_InterBase_2020, udDescribe), c.alter.isEmpty() ? c.describe : c.alter);
        EXPECT_EQ(text(st_InterBase_2020, udComment), c.alter.isEmpty() ? c.commentOn : c.alter);
        // Other servers' description statements are not written.
        objs.setDatabaseType(dbPostgreSQL);
        EXPECT_EQ(obj->DescriptionDef(), "");
    }
}

// ---------------------------------------------------------------------------------------------
// Cascades

namespace {

// A table used by a view used by a procedure used by a trigger, in one schema.
struct Chain {
    // The schema passed to the constructor owns all four objects; these pointers are for the
    // test's use and are valid until the schema is cleared or the object is removed.
    TTblData* table;
    TViwData* view;
    TPrcData* proc;
    TTrgData* trigger;

    explicit Chain(TObjs& objs) {
        table = addObject<TTblData>(objs, QStringLiteral("T_ORDERS"));
        view = addObject<TViwData>(objs, QStringLiteral("V_ORDERS"));
        proc = addObject<TPrcData>(objs, QStringLiteral("P_ORDERS"));
        proc->setBody(QStringLiteral("BEGIN SELECT COUNT(*) FROM V_ORDERS INTO :N; SUSPEND; END"));
        trigger = addObject<TTrgData>(objs, QStringLiteral("TR_ORDERS"));
        trigger->setBody(QStringLiteral("AS BEGIN EXECUTE PROCEDURE P_ORDERS; END"));
        // The first argument uses the second. The links are set by hand to agree with the bodies
        // above, and they give the cascades their path: table, view, procedure, trigger.
        objs.LinkDepend(view, table);
        objs.LinkDepend(proc, view);
        objs.LinkDepend(trigger, proc);
    }
    // Sets the four flags alike. With false, a chain in the master stands for objects the target
    // does not have yet.
    void setCreated(bool created) {
        // The element type is spelled out because the four pointers have different types, from
        // which no common list type could be deduced.
        for (TDbObj* o : std::initializer_list<TDbObj*>{table, view, proc, trigger})
            o->setObjCreated(created);
    }
};

} // namespace

TEST(dbcClasses, DropCascadeEmptiesAndDropsDependantsFirst) {
    LinkedSchemas s;
    // The chain lies in the target and the master has none of these names, so the cascade is free
    // to drop them.
    Chain c(s.target);
    c.table->DropDependDef();
    const RecordingSQLExec& e = s.exec;
    SCOPED_TRACE(e.trace().toStdString());
    const int emptyProc = e.indexOf(QStringLiteral("P_ORDERS"), odbEmpty);
    const int dropView = e.indexOf(QStringLiteral("V_ORDERS"), odbDrop);
    const int dropTable = e.indexOf(QStringLiteral("T_ORDERS"), odbDrop);
    // An entry that was not found has index -1, which would pass a "less than" check. Presence is
    // therefore asserted before the order is compared.
    ASSERT_GE(emptyProc, 0);
    ASSERT_GE(dropView, 0);
    ASSERT_GE(dropTable, 0);
    // The walk goes to the users first: the table is used by the view, the view by the procedure.
    // Unwinding it gives empty P_ORDERS, drop V_ORDERS, drop T_ORDERS, so that at no point a body
    // or view refers to something already gone.
    EXPECT_LT(emptyProc, dropView);
    EXPECT_LT(dropView, dropTable);
    // The procedure is emptied, not dropped, so its trigger keeps working.
    EXPECT_EQ(e.indexOf(QStringLiteral("P_ORDERS"), odbDrop), -1);
    EXPECT_EQ(e.count(QStringLiteral("TR_ORDERS"), odbEmpty), 0);
    EXPECT_TRUE(c.proc->hasEmptyBody());
    EXPECT_EQ(c.proc->Body(), "BEGIN EXIT; END");
    // The link to the view is kept but switched off, since the emptied body no longer uses it.
    // Code that walks UseOf has to look at Active.
    EXPECT_FALSE(c.proc->UseOf().object(0)->Active);
    EXPECT_FALSE(c.table->ObjCreated());
    EXPECT_FALSE(c.view->ObjCreated());
    // Emptied is not dropped: the procedure still exists in the target and its flag stays set.
    EXPECT_TRUE(c.proc->ObjCreated());
    // The view's own drop text.
    EXPECT_EQ(e.calls[size_t(dropView)].text, "DROP VIEW V_ORDERS");

    // Dropping again writes nothing.
    const size_t before = e.calls.size();
    // The table is already flagged as not created, so asking again must be harmless. Compare steps
    // may reach one object along several paths.
    c.table->DropDependDef();
    EXPECT_EQ(e.calls.size(), before);
}

TEST(dbcClasses, DroppingAProcedureEmptiesItsTriggersFirst) {
    LinkedSchemas s;
    Chain c(s.target);
    // Starting in the middle of the chain shows the direction: the trigger, which uses the
    // procedure, is affected, while the view the procedure uses is not.
    c.proc->DropDependDef();
    const RecordingSQLExec& e = s.exec;
    SCOPED_TRACE(e.trace().toStdString());
    const int emptyTrigger = e.indexOf(QStringLiteral("TR_ORDERS"), odbEmpty);
    const int dropProc = e.indexOf(QStringLiteral("P_ORDERS"), odbDrop);
    ASSERT_GE(emptyTrigger, 0);
    ASSERT_GE(dropProc, 0);
    EXPECT_LT(emptyTrigger, dropProc);
    // The emptied trigger goes out with the statement type of a trigger, not as a plain statement,
    // although the operation is odbEmpty.
    EXPECT_EQ(e.calls[size_t(emptyTrigger)].typ, stTrigger);
    EXPECT_TRUE(c.trigger->hasEmptyBody());
    EXPECT_TRUE(c.view->ObjCreated());
}

TEST(dbcClasses, CreateCascadeCreatesDependenciesFirst) {
    LinkedSchemas s;
    Chain c(s.master);
    // The flags say that the target has none of the four, which is what makes the cascade write
    // them.
    c.setCreated(false);
    // The procedure is created in its own step first. Asking for the trigger alone would produce
    // the procedure with an empty body, as the next test shows.
    c.proc->CreateDependDef();
    c.trigger->CreateDependDef();
    const RecordingSQLExec& e = s.exec;
    SCOPED_TRACE(e.trace().toStdString());
    const int table = e.indexOf(QStringLiteral("T_ORDERS"), odbCreate);
    const int view = e.indexOf(QStringLiteral("V_ORDERS"), odbCreate);
    const int proc = e.indexOf(QStringLiteral("P_ORDERS"), odbCreate);
    const int trigger = e.indexOf(QStringLiteral("TR_ORDERS"), odbCreate);
    // One check for presence is enough: the comparisons below chain upwards from the table, so a
    // missing view, procedure or trigger with index -1 would fail them.
    ASSERT_GE(table, 0);
    EXPECT_LT(table, view);
    EXPECT_LT(view, proc);
    EXPECT_LT(proc, trigger);
    EXPECT_EQ(e.calls[size_t(proc)].typ, stProcedure);
    EXPECT_EQ(e.calls[size_t(trigger)].typ, stTrigger);
    for (TDbObj* o : std::initializer_list<TDbObj*>{c.table, c.view, c.proc, c.trigger})
        EXPECT_TRUE(o->ObjCreated()) << o->ObjName().toStdString();
    EXPECT_EQ(c.trigger->CreateBody, c.trigger->Body());
    // One create statement each; the table's is followed by an empty line, the view's comes
    // after the comment that names the created view.
    ASSERT_EQ(e.calls.size(), 6u);
    // The six calls are, by index: 0 create table, 1 empty line, 2 comment for the view, 3 create
    // view, 4 create procedure, 5 create trigger. Hence the offsets +1 from the table and -1 from
    // the view.
    EXPECT_EQ(e.calls[size_t(table) + 1].typ, stComment);
    EXPECT_EQ(e.calls[size_t(table) + 1].text, "\r\n");
    EXPECT_EQ(e.calls[size_t(view) - 1].text, "/* Create view: V_ORDERS (ViwData.CreateDependDef) */");
}

TEST(dbcClasses, CalledProcedureMissingInTheTargetIsCreatedEmpty) {
    LinkedSchemas s;
    Chain c(s.master);
    c.setCreated(false);
    // The procedure has had no step of its own here, unlike in the test before. The trigger needs
    // its name to exist, and an empty body is enough for that.
    c.trigger->CreateDependDef();
    const RecordingSQLExec& e = s.exec;
    SCOPED_TRACE(e.trace().toStdString());
    const int emptyProc = e.indexOf(QStringLiteral("P_ORDERS"), odbEmptyCreate);
    ASSERT_GE(emptyProc, 0);
    EXPECT_LT(emptyProc, e.indexOf(QStringLiteral("TR_ORDERS"), odbCreate));
    EXPECT_EQ(e.calls[size_t(emptyProc)].text, "CREATE PROCEDURE P_ORDERS AS\r\n BEGIN EXIT; END");
    // The flag records that the real body is still owed. The procedure counts as created at the
    // same time, so the two have to be read together.
    EXPECT_TRUE(c.proc->RestoreBody());
    EXPECT_TRUE(c.proc->ObjCreated());
    // The empty body uses nothing, so the view and table are left to their own steps.
    EXPECT_EQ(e.indexOf(QStringLiteral("V_ORDERS"), odbCreate), -1);

    // A procedure the target already has is left alone.
    LinkedSchemas s2;
    Chain m(s2.master);
    // The counterpart is not paired by setRefObj; having the same name in the linked schema is
    // enough for it to be found.
    addObject<TPrcData>(s2.target, QStringLiteral("P_ORDERS"));
    m.setCreated(false);
    m.trigger->CreateDependDef();
    EXPECT_EQ(s2.exec.indexOf(QStringLiteral("P_ORDERS"), odbEmptyCreate), -1);
}

TEST(dbcClasses, ObjectsTheMasterHasAreNeverDroppedByACascade) {
    LinkedSchemas s;
    Chain c(s.target);
    // A table of the same name in the master is all it takes to protect the target's table; the
    // two are not paired.
    addObject<TTblData>(s.master, QStringLiteral("T_ORDERS"));
    TGnrData* gen = addObject<TGnrData>(s.target, QStringLiteral("GEN_ORDERS"));
    addObject<TGnrData>(s.master, QStringLiteral("GEN_ORDERS"));
    c.table->DropDependDef();
    gen->DropDependDef();
    // The list is empty as a whole: since the table stays, the view and the procedure that use it
    // are not touched either, although the master lacks them.
    EXPECT_TRUE(s.exec.calls.empty()) << s.exec.trace().toStdString();
    EXPECT_TRUE(c.table->ObjCreated());
    EXPECT_TRUE(gen->ObjCreated());
}

TEST(dbcClasses, CyclesEndInsteadOfLooping) {
    // Two views that use each other (as a broken schema can have): each is dropped once,
    // the one reached second first.
    {
        LinkedSchemas s;
        TViwData* v1 = addObject<TViwData>(s.target, QStringLiteral("V1"));
        TViwData* v2 = addObject<TViwData>(s.target, QStringLiteral("V2"));
        s.target.LinkDepend(v1, v2);
        s.target.LinkDepend(v2, v1);
        // V1 is asked first and turns to its user V2, whose user V1 is already being dropped. The
        // walk stops there, writes the drop of V2 and then that of V1.
        v1->DropDependDef();
        SCOPED_TRACE(s.exec.trace().toStdString());
        EXPECT_EQ(s.exec.count(QStringLiteral("V1"), odbDrop), 1);
        EXPECT_EQ(s.exec.count(QStringLiteral("V2"), odbDrop), 1);
        EXPECT_LT(s.exec.indexOf(QStringLiteral("V2"), odbDrop),
                  s.exec.indexOf(QStringLiteral("V1"), odbDrop));
        EXPECT_FALSE(v1->ObjCreated());
        EXPECT_FALSE(v2->ObjCreated());
    }
    // The same pair created: each once.
    {
        LinkedSchemas s;
        TViwData* v1 = addObject<TViwData>(s.master, QStringLiteral("V1"));
        TViwData* v2 = addObject<TViwData>(s.master, QStringLiteral("V2"));
        s.master.LinkDepend(v1, v2);
        s.master.LinkDepend(v2, v1);
        // Both flags have to be off, or the object counts as present in the target and no create
        // statement would be due.
        v1->setObjCreated(false);
        v2->setObjCreated(false);
        v1->CreateDependDef();
        // Just the counts are checked: in a cycle neither order puts every used view first.
        EXPECT_EQ(s.exec.count(QStringLiteral("V1"), odbCreate), 1);
        EXPECT_EQ(s.exec.count(QStringLiteral("V2"), odbCreate), 1);
    }
    // Two procedures calling each other: the other is emptied, then the procedure dropped.
    {
        LinkedSchemas s;
        TPrcData* p1 = addObject<TPrcData>(s.target, QStringLiteral("P1"));
        TPrcData* p2 = addObject<TPrcData>(s.target, QStringLiteral("P2"));
        p1->setBody(QStringLiteral("BEGIN EXECUTE PROCEDURE P2; END"));
        p2->setBody(QStringLiteral("BEGIN EXECUTE PROCEDURE P1; END"));
        s.target.LinkDepend(p1, p2);
        s.target.LinkDepend(p2, p1);
        // P2 uses P1, so its body is emptied to release the call. That also cuts the cycle, and P2
        // itself can stay.
        p1->DropDependDef();
        SCOPED_TRACE(s.exec.trace().toStdString());
        EXPECT_LT(s.exec.indexOf(QStringLiteral("P2"), odbEmpty),
                  s.exec.indexOf(QStringLiteral("P1"), odbDrop));
        EXPECT_EQ(s.exec.count(QStringLiteral("P1"), odbDrop), 1);
        EXPECT_EQ(s.exec.count(QStringLiteral("P2"), odbDrop), 0);
    }
    // A view that uses itself is created once.
    {
        LinkedSchemas s;
        TViwData* v = addObject<TViwData>(s.master, QStringLiteral("V_SELF"));
        // The view appears among its own dependencies, so the walk meets the object it has just
        // started on.
        s.master.LinkDepend(v, v);
        v->setObjCreated(false);
        v->CreateDependDef();
        EXPECT_EQ(s.exec.count(QStringLiteral("V_SELF"), odbCreate), 1);
    }
}

TEST(dbcClasses, CreatedProcedureWritesItsAndItsParametersDescriptions) {
    LinkedSchemas s;
    TPrcData* p = addObject<TPrcData>(s.master, QStringLiteral("P"));
    p->setDescription(QStringLiteral("Main"));
    for (const char* name : {"A", "B"}) {
        auto param = std::make_unique<TFldData>(&s.master, p);
        param->setObjName(QString::fromLatin1(name));
        param->OwnName = QStringLiteral("P");
        param->setDescription(QStringLiteral("About ") + QString::fromLatin1(name));
        // The key is copied before the move, because evaluating it in the same call as
        // std::move(param) could read from an empty pointer.
        const QString key = param->ObjName();
        // The order of adding, A then B, is the order in which the description statements are
        // expected.
        p->Params.add(key, std::move(param));
    }
    auto result = std::make_unique<TFldData>(&s.master, p);
    result->setObjName(QStringLiteral("R"));
    p->Returns.add(QStringLiteral("R"), std::move(result)); // no description: no statement
    p->setObjCreated(false);
    p->CreateDependDef();

    const RecordingSQLExec& e = s.exec;
    // One create statement and three descriptions: for the procedure and its two parameters. The
    // result R has no description and adds nothing.
    ASSERT_EQ(e.calls.size(), 4u) << e.trace().toStdString();
    EXPECT_EQ(e.calls[0].operation, odbCreate);
    const char* expected[] = {"COMMENT ON PROCEDURE P IS\r\n'Main'",
                              "COMMENT ON PARAMETER P.A IS\r\n'About A'",
                              "COMMENT ON PARAMETER P.B IS\r\n'About B'"};
    // Index 0 is the create statement, so description i is call i + 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e.calls[size_t(i + 1)].typ, stDescription);
        EXPECT_EQ(e.calls[size_t(i + 1)].text, expected[i]);
    }
    // Statement 2 belongs to parameter A, after the create and the procedure's own description.
    // Besides the SQL text it carries the raw description and the owner's name.
    EXPECT_EQ(s.exec.GetStatement(2)->Description, "About A");
    EXPECT_EQ(s.exec.GetStatement(2)->OwnName, "P");
}

TEST(dbcClasses, CreatedFlagMirrorsOntoTheCounterpart) {
    LinkedSchemas s;
    TTblData* m = addObject<TTblData>(s.master, QStringLiteral("T"));
    TTblData* t = addObject<TTblData>(s.target, QStringLiteral("T"));
    // The link is set in both directions because the flag is tested both ways: first written
    // through the master object, then through the target's.
    m->setRefObj(t);
    t->setRefObj(m);
    m->setObjCreated(false);
    EXPECT_FALSE(t->ObjCreated());
    t->setObjCreated(true);
    EXPECT_TRUE(m->ObjCreated());
}

TEST(dbcClasses, DestroyedObjectsLeaveNoLinksBehind) {
    LinkedSchemas s;
    Chain c(s.target);
    TPrcData* master = addObject<TPrcData>(s.master, QStringLiteral("P_ORDERS"));
    // The pairing is made in both directions, so the destroyed procedure is pointed at by its
    // counterpart as well as by the dependency entries of the view and the trigger.
    c.proc->setRefObj(master);
    master->setRefObj(c.proc);
    // The procedure goes away; the view and trigger must not keep entries that point at it.
    s.target.Prc.take(s.target.Prc.indexOf(QStringLiteral("P_ORDERS"))).reset();
    EXPECT_TRUE(c.view->UseIn().isEmpty());
    EXPECT_TRUE(c.trigger->UseOf().isEmpty());
    EXPECT_EQ(master->RefObj(), nullptr);
    // This walks the remaining links; an entry left behind would lead it into freed memory. The
    // master has no T_ORDERS yet at this point, which matters, since such a table would forbid the
    // drop.
    c.table->DropDependDef();
    EXPECT_GE(s.exec.indexOf(QStringLiteral("T_ORDERS"), odbDrop), 0);
    // Clearing the master container leaves the target's counterparts without dangling pointers.
    TTblData* mt = addObject<TTblData>(s.master, QStringLiteral("T_ORDERS"));
    mt->setRefObj(c.table);
    c.table->setRefObj(mt);
    s.master.Clear();
    EXPECT_EQ(c.table->RefObj(), nullptr);
    // Setting the flag also writes to the counterpart, so with a stale pointer this call would
    // write into the destroyed master table.
    c.table->setObjCreated(true);
}

TEST(dbcClasses, ClearingAContainerTakesItsLinksOffTheObjectsThatStay) {
    LinkedSchemas s;
    Chain c(s.target);
    // An object of the other schema linked to the chain, and many users of one table, as a
    // schema of thousands of procedures on one table has.
    TPrcData* outside = addObject<TPrcData>(s.master, QStringLiteral("P_OUTSIDE"));
    // The outside procedure is linked on both sides, as user of the table and as something the
    // view uses. Clearing the target must therefore clean two different lists of an object that
    // stays.
    s.target.LinkDepend(outside, c.table);
    s.target.LinkDepend(c.view, outside);
    for (int i = 0; i < 200; ++i)
        s.target.LinkDepend(addObject<TPrcData>(s.target, QStringLiteral("P_%1").arg(i)), c.table);
    // The starting state is asserted so that the empty lists after the clearing prove a removal
    // and not links that were never made.
    ASSERT_EQ(outside->UseOf().count(), 1);
    ASSERT_EQ(outside->UseIn().count(), 1);
    s.target.Clear();
    EXPECT_TRUE(outside->UseOf().isEmpty());
    EXPECT_TRUE(outside->UseIn().isEmpty());
    EXPECT_EQ(s.target.Prc.count(), 0);
    // The survivor can still be linked and destroyed without touching what went.
    TTblData* again = addObject<TTblData>(s.target, QStringLiteral("T_ORDERS"));
    s.target.LinkDepend(outside, again);
    EXPECT_EQ(outside->UseOf().count(), 1);
    // Now the user goes and the used object stays, the reverse of the clearing above. The table's
    // UseIn has to lose its entry too.
    s.master.Clear();
    EXPECT_TRUE(again->UseIn().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Dependency entries and the extractor base

TEST(dbcClasses, DependencyEntryCaptions) {
    TTblData table(nullptr);
    table.setObjName(QStringLiteral("T"));
    // The entry starts with a name and no object, and still has a caption.
    TDependObj e(nullptr);
    e.setObjName(QStringLiteral("T"));
    EXPECT_EQ(e.Caption(), "T");
    e.Obj = &table;
    EXPECT_EQ(e.Caption(), "T");
    // The mark for a computed dependency is replaced once a field is named: with ObjField set to C
    // the caption is "T (field: C)", although Computed is still true.
    e.Computed = true;
    EXPECT_EQ(e.Caption(), "(+/-) T");
    e.ObjField = QStringLiteral("C");
    EXPECT_EQ(e.Caption(), "T (field: C)");
    // A new entry is active; emptying a body is what switches entries off in the cascades above.
    EXPECT_TRUE(e.Active);
    EXPECT_EQ(e.ObjType(), dboDepend);
}

TEST(dbcClasses, ObjectMasks) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // A mask matches with one wildcard at its end or its start: ABC% takes ABCDEF and %ABC takes
    // XABC. Case counts. A mask without a wildcard does not match even the identical name, nor
    // does a wildcard alone, one in the middle or one at both ends.
    const Case cases[] = {
        {"ABCDEF", "ABC%", true},  {"ABCDEF", "ABC*", true},  {"XABC", "%ABC", true}, {"ABCX", "%ABC", false},
        {"abcdef", "ABC%", false}, {"ABC", "ABC", false},     {"ABC", "%", false},    {"ABC", "", false},
        {"ABCDEF", "A%F", false},  {"ABCDEF", "%BC%", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCustomExtract::MatchObjMask(QString::fromLatin1(c.name), QString::fromLatin1(c.mask)),
                  c.matches)
            << c.name << " " << c.mask;

    TCustomExtract extractor;
    // Blank lines, as an edited list easily contains, are removed when the masks are set, so PRJ_%
    // is the one mask left.
    extractor.setIncludeObjsNames({QStringLiteral("  "), QStringLiteral("PRJ_%"), QStringLiteral(" ")});
    EXPECT_EQ(extractor.IncludeObjsNames(), QStringList({"PRJ_%"}));
    extractor.setExcludeObjsNames({QStringLiteral("%_OLD")});
    // PRJ_A fits the include mask and no exclude mask. PRJ_A_OLD fits both, and the exclusion
    // wins. OTHER is refused because an include list exists and does not cover it.
    EXPECT_TRUE(extractor.AcceptObjName(QStringLiteral("PRJ_A"), dboTable));
    EXPECT_FALSE(extractor.AcceptObjName(QStringLiteral("PRJ_A_OLD"), dboTable));
    EXPECT_FALSE(extractor.AcceptObjName(QStringLiteral("OTHER"), dboTable));
    // The handler is asked with the verdict of the masks already in accept and may overturn it, as
    // it does for OTHER. For other names it leaves the value alone.
    extractor.OnAcceptObj = [](QObject*, const QString& name, TDbObject, bool& accept) {
        if (name == QLatin1String("OTHER"))
            accept = true;
    };
    EXPECT_TRUE(extractor.AcceptObjName(QStringLiteral("OTHER"), dboTable));
}

TEST(dbcClasses, ExtractorErrorsAreRecorded) {
    kelb::test::RecordingFeedback box;
    TCustomExtract extractor;
    extractor.setFeedback(&box);
    extractor.DoErrorMessage(QStringLiteral("boom"));
    EXPECT_EQ(box.errors, QStringList({"boom"}));
    EXPECT_EQ(extractor.MsgManager().ErrSummary(), "boom");
    // The base class has no server to read from and reports failure. The call also starts with a
    // fresh message list, so the earlier "boom" is gone afterwards.
    EXPECT_FALSE(extractor.ExtractDatabase());
    EXPECT_FALSE(extractor.MsgManager().IsMsg());
}

// ---------------------------------------------------------------------------------------------
// The comparer's base

TEST(dbcClasses, ComparerLinksItsStructuresAndQuotesForTheTarget) {
    // The structures are declared before the extractor and the comparer, so they outlive both of
    // these, which keep pointers to them.
    TDBStructure master;
    TDBStructure target;
    TDBStructure other;
    for (TDBStructure* s : {&master, &target, &other}) {
        s->setDatabaseType(dbInterBase);
        s->IBServerOptions()->SQLServerVersion = st_Firebird_30;
    }
    // The dialects differ on purpose: 3 in the first target and 1 in the other two. The quoting of
    // ORDER then tells which structure the comparer follows.
    master.IBServerOptions()->SQLDialect = 1;
    other.IBServerOptions()->SQLDialect = 1;
    target.IBServerOptions()->SQLDialect = 3;
    TCustomExtract extractor;
    extractor.setDBStructure(&target);
    TCustomDBComparer comparer;
    // The setting is made before any structure is attached. It still has to reach the extractor,
    // which hangs on the target structure, once that structure is set.
    comparer.setShowFullLog(false);
    comparer.setDBStructureMaster(&master);
    // One side alone makes no link; the containers are linked when both structures are known.
    EXPECT_EQ(master.Metadata()->LinkedObjs(), nullptr);
    comparer.setDBStructureTarget(&target);
    EXPECT_FALSE(extractor.ShowFullLog());
    EXPECT_EQ(comparer.MObjs(), master.Metadata());
    EXPECT_EQ(comparer.TObjs(), target.Metadata());
    EXPECT_EQ(master.CompareRole(), crMasterRole);
    EXPECT_EQ(target.CompareRole(), crTargetRole);
    EXPECT_EQ(master.Metadata()->LinkedObjs(), target.Metadata());
    EXPECT_EQ(target.Metadata()->LinkedObjs(), master.Metadata());
    // The target's dialect decides.
    EXPECT_EQ(comparer.QuoteIdent(QStringLiteral("ORDER")), "\"ORDER\"");

    // A replaced structure no longer points at the other schema.
    comparer.setDBStructureTarget(&other);
    // Without this the old target's container would keep pointing at the master and build names or
    // look up counterparts there.
    EXPECT_EQ(target.Metadata()->LinkedObjs(), nullptr);
    EXPECT_EQ(master.Metadata()->LinkedObjs(), other.Metadata());
    EXPECT_EQ(comparer.QuoteIdent(QStringLiteral("ORDER")), "ORDER");
    {
        // The structure dies at the end of this block while the comparer still holds it. Its
        // destruction has to clear the comparer's pointers, which is checked after the block.
        TDBStructure gone;
        comparer.setDBStructureMaster(&gone);
    }
    EXPECT_EQ(comparer.DBStructureMaster(), nullptr);
    EXPECT_EQ(comparer.MObjs(), nullptr);
    EXPECT_EQ(comparer.SQLExec(), nullptr);
}

TEST(dbcClasses, ComparerWarnsInsteadOfWritingSystemTables) {
    RecordingSQLExec exec;
    TCustomDBComparer comparer;
    comparer.setSQLExec(&exec);
    // A plain warning goes to the warning list alone. No statement is written, so its Statement is
    // null below.
    comparer.addWarning(QStringLiteral("plain"));
    TStatement* st =
        comparer.addSystemTableWarning(QStringLiteral("Domain D/*x*/: Blob SUB_TYPE difference"));
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->Typ, stComment);
    // The comment end inside the text is split into "* /"; otherwise it would close the comment
    // early and the rest would be read as SQL. The opening mark may stay as it is.
    EXPECT_EQ(st->Text, QStringList({"/* WARNING: Domain D/*x* /: Blob SUB_TYPE difference: not changed, the "
                                     "server refuses writes to its system tables */"}));
    ASSERT_EQ(comparer.WrnScript().size(), 2);
    EXPECT_EQ(comparer.WrnScript()[0].Statement, nullptr);
    // The warning list keeps the text as given, without the split, because it is not part of a
    // script. The entry points to the comment in the script, so the two can be brought together.
    EXPECT_EQ(comparer.WrnScript()[1].Text, "Domain D/*x*/: Blob SUB_TYPE difference");
    EXPECT_EQ(comparer.WrnScript()[1].Statement, st);
    EXPECT_FALSE(exec.IsUpdateScript());
}

TEST(dbcClasses, ADropTextOfCommentsAloneIsAComment) {
    // The server refuses an empty command, so a drop that has no statement must not run one.
    LinkedSchemas s;
    // The base class is used directly. For a view it has no drop statement, so its drop text
    // consists of the comment line.
    TDbObj obj(&s.target);
    obj.setObjName(QStringLiteral("X"));
    obj.setObjType(dboView);
    obj.DropDependDef();
    ASSERT_EQ(s.exec.calls.size(), 1u);
    EXPECT_EQ(s.exec.calls[0].typ, stComment);
    EXPECT_EQ(s.exec.calls[0].operation, odbDrop);
    // The flag goes off although nothing was run, so the object counts as handled and is not asked
    // for again.
    EXPECT_FALSE(obj.ObjCreated());
    EXPECT_FALSE(s.exec.IsUpdateScript());
    // A drop statement after its comment line stays a statement.
    TDbObj index(&s.target);
    // For an index the base class does write a statement below its comment line. The choice of
    // type thus has to look past the first line of the text.
    index.setObjName(QStringLiteral("IX"));
    index.setObjType(dboIndex);
    index.DropDependDef();
    ASSERT_EQ(s.exec.calls.size(), 2u);
    EXPECT_EQ(s.exec.calls[1].typ, stStatement);
}
