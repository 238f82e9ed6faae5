// Tests of the table: its CREATE and DROP texts, its create cascade (computed columns in a second
// pass) and drop cascade (triggers, indices, constraints and computed columns first), and the
// tables its texts make on a real database.
#include "src/common/objects/TTblData.h"

#include <gtest/gtest.h>

#include "tests/src/common/compared_schemas.h"
#include "tests/src/common/ddl_database.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Builds tables by hand and checks them at three levels: the texts for CREATE and DROP, the calls
// a recorder receives when a create or drop cascade runs, and the relations left after the
// recorded script has run on a database. Dependencies are linked by hand, because the cascades use
// them to decide what must exist first or go first. The created flags carry the state between
// calls: an object marked as not created is written when its turn comes, and its flag then keeps
// later passes from writing it again.
TFldData* column(TTblData* table, const char* name, TDBFieldType type, int length = 0) {
    TFldData* f = addColumn(table, QString::fromLatin1(name));
    f->FieldType = type;
    f->CharLength = length;
    return f;
}

} // namespace

TEST(TTblData, CreateTexts) {
    LinkedSchemas s(st_Firebird_30, 3);
    // Without columns the parentheses are left out too, so the text ends at the table name.
    TTblData* empty = addObject<TTblData>(s.master, QStringLiteral("EMPTY"));
    EXPECT_EQ(empty->CreateDef(), "CREATE TABLE EMPTY");
    EXPECT_EQ(empty->DropDef(), "DROP TABLE EMPTY");

    // ORDER is a reserved word and Note is mixed case, so dialect 3 needs quotes around both; ID
    // and TOTAL go without.
    TTblData* orders = addObject<TTblData>(s.master, QStringLiteral("ORDER"));
    column(orders, "ID", iftInteger)->Nullable = false;
    column(orders, "Note", iftVarchar, 40);
    TFldData* total = column(orders, "TOTAL", iftInteger);
    // A body makes the column computed: its INTEGER type is dropped from the text and COMPUTED BY
    // takes its place.
    total->setBody(QStringLiteral("(ID * 2)"));
    EXPECT_EQ(orders->CreateDef(),
              "CREATE TABLE \"ORDER\"(ID INTEGER NOT NULL,\r\n\"Note\" VARCHAR(40),\r\nTOTAL "
              "COMPUTED BY (ID * 2))");
    EXPECT_EQ(orders->Def(), orders->CreateDef());
    EXPECT_EQ(orders->DropDef(), "DROP TABLE \"ORDER\"");
    EXPECT_TRUE(orders->HasComputedColumns());
    EXPECT_FALSE(orders->HasIdentity());
    // While computed columns are skipped they are not part of the text.
    orders->setSkipComputedDef(true);
    EXPECT_EQ(orders->CreateDef(), "CREATE TABLE \"ORDER\"(ID INTEGER NOT NULL,\r\n\"Note\" VARCHAR(40))");
    // A table of computed columns alone has nothing to put in parentheses.
    TTblData* derived = addObject<TTblData>(s.master, QStringLiteral("DERIVED"));
    column(derived, "X", iftInteger)->setBody(QStringLiteral("(1)"));
    derived->setSkipComputedDef(true);
    EXPECT_EQ(derived->CreateDef(), "CREATE TABLE DERIVED");

    TTblData* temp = addObject<TTblData>(s.master, QStringLiteral("T_TEMP"));
    column(temp, "ID", iftInteger);
    // TblOnCommit picks the closing clause: tocDelete gives DELETE ROWS, and tocPreserve gives
    // PRESERVE ROWS below.
    temp->GlobalTemporary = true;
    temp->TblOnCommit = tocDelete;
    EXPECT_EQ(temp->CreateDef(),
              "CREATE GLOBAL TEMPORARY TABLE T_TEMP(ID INTEGER)\r\n ON COMMIT DELETE ROWS");
    temp->TblOnCommit = tocPreserve;
    EXPECT_EQ(temp->CreateDef(),
              "CREATE GLOBAL TEMPORARY TABLE T_TEMP(ID INTEGER)\r\n ON COMMIT PRESERVE ROWS");

    TTblData* ext = addObject<TTblData>(s.master, QStringLiteral("T_EXT"));
    column(ext, "LINE", iftChar, 80);
    // The apostrophe in the path must be doubled inside the SQL literal. The file clause stands
    // between the table name and the column list.
    ext->ExternalFile = QStringLiteral("/data/o'brien.txt");
    EXPECT_EQ(ext->CreateDef(),
              "CREATE TABLE T_EXT\r\nEXTERNAL FILE '/data/o''brien.txt'\r\n(LINE CHAR(80))");
}

// A computed column may read a table that does not exist yet, so a table is made in two passes:
// first its stored columns, then each computed column as soon as what it reads is there.
TEST(TTblData, CreatingATableAddsItsComputedColumnsWhenTheyCan) {
    LinkedSchemas s;
    TTblData* orders = addObject<TTblData>(s.master, QStringLiteral("ORDERS"));
    column(orders, "QTY", iftInteger);
    TFldData* doubled = column(orders, "DOUBLED", iftInteger);
    doubled->setBody(QStringLiteral("(QTY * 2)"));
    TFldData* priced = column(orders, "PRICED", iftInteger);
    priced->setBody(QStringLiteral("(QTY * (SELECT P FROM PRICES))"));
    TTblData* prices = addObject<TTblData>(s.master, QStringLiteral("PRICES"));
    TFldData* p = column(prices, "P", iftInteger);
    // DOUBLED needs only a column of its own table, while PRICED needs a column of PRICES. This is
    // what lets the second pass add one and hold back the other.
    s.master.LinkDepend(doubled, orders, QStringLiteral("QTY"));
    s.master.LinkDepend(priced, prices, QStringLiteral("P"));
    // Objects start out as created, so every one taking part is reset here. If PRICES and P kept
    // their flags, PRICED would have nothing to wait for.
    for (TDbObj* o : std::initializer_list<TDbObj*>{orders, prices, doubled, priced, p, orders->Flds[0]})
        o->setObjCreated(false);

    // First pass: the table without its computed columns, then an empty line.
    orders->setSkipComputedDef(true);
    orders->CreateDependDef();
    orders->setSkipComputedDef(false);
    // A reference, not a copy: the checks below see the calls that later passes add to the same
    // recorder.
    const RecordingSQLExec& e = s.exec;
    ASSERT_EQ(e.calls.size(), 2u);
    EXPECT_EQ(e.calls[0].text, "CREATE TABLE ORDERS(QTY INTEGER)");
    EXPECT_EQ(e.calls[0].objName, "ORDERS");
    EXPECT_EQ(e.calls[0].objType, dboTable);
    EXPECT_EQ(e.calls[1].typ, stComment);
    EXPECT_EQ(e.calls[1].text, "\r\n");
    // A stored column becomes created together with its table; the skipped one stays open for the
    // next pass.
    EXPECT_TRUE(orders->Flds[0]->ObjCreated());
    EXPECT_FALSE(doubled->ObjCreated());

    // Second pass: only the computed column whose dependencies exist is added.
    orders->CreateDependDef();
    // One call more than before: the table already exists, so it is not written again. Adding a
    // column afterwards also raises the table's field position flag.
    ASSERT_EQ(e.calls.size(), 3u);
    EXPECT_EQ(e.calls[2].text, "ALTER TABLE ORDERS ADD DOUBLED COMPUTED BY (QTY * 2)");
    EXPECT_TRUE(orders->UpdateFieldPosition());
    EXPECT_FALSE(priced->ObjCreated());

    // Once PRICES exists, the last one follows.
    prices->CreateDependDef();
    // PRICES alone does not bring the column along; ORDERS has to be asked again once its
    // dependency exists.
    orders->CreateDependDef();
    EXPECT_EQ(e.calls.back().text,
              "ALTER TABLE ORDERS ADD PRICED COMPUTED BY (QTY * (SELECT P FROM PRICES))");
    EXPECT_TRUE(priced->ObjCreated());
    // A further call finds no column left to add, and the table has still been created only once
    // after all the passes.
    orders->CreateComputedFields();
    EXPECT_EQ(e.count(QStringLiteral("ORDERS"), odbCreate), 1);
}

// Firebird will not drop a table or column that something else still uses, so the cascade has to
// clear the dependants before it writes DROP TABLE.
TEST(TTblData, DroppingATableDropsItsTriggersIndicesAndKeysFirst) {
    LinkedSchemas s;
    TTblData* orders = addObject<TTblData>(s.target, QStringLiteral("ORDERS"));
    column(orders, "ID", iftInteger);
    TFldData* doubled = column(orders, "DOUBLED", iftInteger);
    doubled->setBody(QStringLiteral("(ID * 2)"));
    TTrgData* trg = addObject<TTrgData>(s.target, QStringLiteral("TR_ORDERS"));
    // The trigger and the index are tied to the table by its name alone, while the key and the
    // computed column also get a LinkDepend entry.
    trg->setOwnName(QStringLiteral("ORDERS"));
    // The index is filled in first and then moved into the schema, which owns it from that point
    // on. The key below is added the same way, and the pointer that AddObj returns is used to link
    // it.
    auto idx = std::make_unique<TIdxData>(&s.target);
    idx->setObjName(QStringLiteral("IX_ORDERS"));
    idx->TblName = QStringLiteral("ORDERS");
    s.target.AddObj(std::move(idx));
    auto pk = std::make_unique<TCtrData>(&s.target);
    pk->setObjName(QStringLiteral("PK_ORDERS"));
    pk->setctType(ctPKey);
    pk->setTblName(QStringLiteral("ORDERS"));
    TCtrData* key = s.target.AddObj(std::move(pk));
    s.target.LinkDepend(key, orders);
    s.target.LinkDepend(doubled, orders, QStringLiteral("ID"));

    orders->DropDependDef();
    const RecordingSQLExec& e = s.exec;
    // Prints the recorded calls with any failure below, since bare positions would say little.
    SCOPED_TRACE(e.trace().toStdString());
    const int dropTrigger = e.indexOf(QStringLiteral("TR_ORDERS"), odbDrop);
    const int dropIndex = e.indexOf(QStringLiteral("IX_ORDERS"), odbDrop);
    const int dropKey = e.indexOf(QStringLiteral("PK_ORDERS"), odbDrop);
    const int dropTable = e.indexOf(QStringLiteral("ORDERS"), odbDrop);
    // Only the first position needs this check. A call that was not found has a negative position,
    // and the strict chain below rules that out for the rest: from 0 for the trigger, the index
    // must be at least 1, the key 2 and the table 3.
    ASSERT_GE(dropTrigger, 0);
    EXPECT_LT(dropTrigger, dropIndex);
    EXPECT_LT(dropIndex, dropKey);
    EXPECT_LT(dropKey, dropTable);
    // DROP TABLE is the very last call; unlike the create cascade, no empty line follows it.
    EXPECT_EQ(dropTable, int(e.calls.size()) - 1);
    EXPECT_EQ(e.calls.back().text, "DROP TABLE ORDERS");
    EXPECT_FALSE(orders->ObjCreated());
    // The columns go with their table, so their flags must fall as well, the plain ID column
    // included.
    for (TFldData* f : orders->Flds)
        EXPECT_FALSE(f->ObjCreated());

    // A table the master also has is never dropped by a cascade.
    LinkedSchemas kept;
    TTblData* t = addObject<TTblData>(kept.target, QStringLiteral("KEEP"));
    addObject<TTblData>(kept.master, QStringLiteral("KEEP"));
    t->DropDependDef();
    EXPECT_TRUE(kept.exec.calls.empty());
    EXPECT_TRUE(t->ObjCreated());
}

TEST(TTblData, ColumnOrderAndViewFlags) {
    LinkedSchemas s;
    TTblData* m = addObject<TTblData>(s.master, QStringLiteral("T"));
    TTblData* t = addObject<TTblData>(s.target, QStringLiteral("T"));
    // Both directions are set by hand, because a flag written on one side reaches the other
    // through this reference.
    m->setRefObj(t);
    t->setRefObj(m);
    // The flag is written on the table and raised on its counterpart.
    t->setUpdateFieldPosition(false);
    // Even writing false on the target raises the master's flag, so the two sides end up
    // different: true here and false there.
    EXPECT_TRUE(m->UpdateFieldPosition());
    EXPECT_FALSE(t->UpdateFieldPosition());

    TViwData* v = addObject<TViwData>(s.target, QStringLiteral("V"));
    TViwData* mv = addObject<TViwData>(s.master, QStringLiteral("V"));
    v->setRefObj(mv);
    mv->setRefObj(v);
    // This link is how the table finds the view. The view then passes its own flag on to its
    // master counterpart, which the table does not know.
    s.target.LinkDepend(v, t);
    t->SetViewsReCreateFlag();
    EXPECT_TRUE(v->ReCreate());
    EXPECT_TRUE(mv->ReCreate());
}

TEST(TTblData, TablesMadeAndDroppedOnARealDatabase) {
    // Both dialects run the same tables, but the quoted one is added only in dialect 3, because
    // dialect 1 has no quoted identifiers.
    for (int dialect : {1, 3}) {
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        LinkedSchemas s(st_Firebird_30, dialect);
        TTblData* plain = addObject<TTblData>(s.master, QStringLiteral("T_PLAIN"));
        column(plain, "ID", iftInteger)->Nullable = false;
        column(plain, "NAME", iftVarchar, 20);
        TTblData* keep = addObject<TTblData>(s.master, QStringLiteral("T_KEEP"));
        keep->GlobalTemporary = true;
        keep->TblOnCommit = tocPreserve;
        column(keep, "ID", iftInteger);
        TTblData* scratch = addObject<TTblData>(s.master, QStringLiteral("T_SCRATCH"));
        scratch->GlobalTemporary = true;
        scratch->TblOnCommit = tocDelete;
        column(scratch, "ID", iftInteger);
        TTblData* quoted = nullptr;
        if (dialect == 3) {
            quoted = addObject<TTblData>(s.master, QStringLiteral("Order Lines"));
            column(quoted, "SELECT", iftInteger);
        }
        // All the tables are marked before the first is created, so every cascade starts from a
        // schema in which nothing exists yet.
        for (TTblData* t : s.master.Tbl)
            t->setObjCreated(false);
        for (TTblData* t : s.master.Tbl)
            t->CreateDependDef();

        DdlDatabase db(dialect);
        // The script is the one the recorder collected above; if it does not run, the queries
        // below would have nothing to tell.
        ASSERT_TRUE(db.run(s.exec));
        // Relation type 0 is a plain table, 4 a global temporary one that keeps its rows over a
        // commit, 5 one that loses them.
        QStringList expected = {"T_KEEP|4", "T_PLAIN|0", "T_SCRATCH|5"};
        // The query sorts by name and O comes before T, so this entry belongs at the front.
        if (quoted)
            expected.prepend("Order Lines|0");
        EXPECT_EQ(
            db.rows(QStringLiteral("select rdb$relation_name, rdb$relation_type from rdb$relations where "
                                   "rdb$system_flag = 0 order by 1")),
            expected);
        if (quoted) {
            // Keeps the first two fields of the row, name and type. Firebird stores INTEGER as
            // type code 8, and the reserved word SELECT survives as a column name because it was
            // quoted.
            EXPECT_EQ(db.columns(QStringLiteral("Order Lines")).value(0).section(QLatin1Char('|'), 0, 1),
                      "SELECT|8");
        }

        // The DROP texts are run directly, without the cascade, as nothing depends on these
        // tables.
        for (TTblData* t : s.master.Tbl)
            ASSERT_TRUE(db.exec(t->DropDef()));
        // A count of zero shows that each DROP text named its table properly, the quoted one
        // included.
        EXPECT_EQ(db.value(QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0")),
                  "0");
    }
}
