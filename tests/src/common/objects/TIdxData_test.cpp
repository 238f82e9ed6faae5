// Tests of the index: its texts, the drop, create and alter steps (reconnects, inactive indices,
// activity changes), and the indices they make on a real database.
#include "src/common/objects/TIdxData.h"

#include <gtest/gtest.h>

#include "tests/src/common/compared_schemas.h"
#include "tests/src/common/ddl_database.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Adds an index whose fields are created here and owned by it, each stored under its own name. An
// expression index passes an empty column list and gets its body afterwards. The schema takes
// ownership, so callers work with the returned pointer.
TIdxData* index(TObjs& objs, const char* name, const char* table,
                std::initializer_list<const char*> columns) {
    auto idx = std::make_unique<TIdxData>(&objs);
    idx->setObjName(QString::fromLatin1(name));
    idx->TblName = QString::fromLatin1(table);
    for (const char* c : columns) {
        auto f = std::make_unique<TFldData>(&objs);
        f->setObjName(QString::fromLatin1(c));
        idx->Flds.add(QString::fromLatin1(c), std::move(f));
    }
    return objs.AddObj(std::move(idx));
}

} // namespace

TEST(TIdxData, Texts) {
    LinkedSchemas s(st_Firebird_30, 3);
    TIdxData* both = index(s.master, "IX_BOTH", "ORDERS", {"A", "B"});
    // Desc belongs to the whole index and is written before INDEX. The sort type of a single
    // column, set further down, is written after that column instead.
    both->Unique = true;
    both->Desc = true;
    EXPECT_EQ(both->Def(), "CREATE UNIQUE DESC INDEX IX_BOTH ON ORDERS(A, B)");
    // Activity is no part of the definition.
    both->Active = false;
    EXPECT_EQ(both->Def(), "CREATE UNIQUE DESC INDEX IX_BOTH ON ORDERS(A, B)");

    TIdxData* second = index(s.master, "IX_SECOND", "Order", {"A", "Note"});
    second->Flds.object(1)->IndexSortType = 2;
    EXPECT_EQ(second->FieldsSeq(), "A, \"Note\" DESC");
    EXPECT_EQ(second->Def(), "CREATE INDEX IX_SECOND ON \"Order\"(A, \"Note\" DESC)");

    TIdxData* expr = index(s.master, "IX_UPPER", "ORDERS", {});
    // The body takes the place of the column list and brings its own parentheses; the text adds
    // only COMPUTED BY in front.
    expr->setBody(QStringLiteral("(UPPER(NAME))"));
    EXPECT_EQ(expr->Def(), "CREATE INDEX IX_UPPER ON ORDERS COMPUTED BY(UPPER(NAME))");
    EXPECT_EQ(expr->DropDef(), "/* Drop: IX_UPPER (TIdxData) */\r\nDROP INDEX IX_UPPER");

    // Included columns are written on a line of their own; a MySQL key names its table.
    auto included = std::make_unique<TFldData>(&s.master);
    // The field object is never given a name here, so the QTY in the text comes from the key it is
    // added under.
    expr->IncludeCols.add(QStringLiteral("QTY"), std::move(included));
    EXPECT_EQ(expr->Def(), "CREATE INDEX IX_UPPER ON ORDERS COMPUTED BY(UPPER(NAME))\r\n  INCLUDE (QTY)");
    EXPECT_EQ(expr->ObjKeyDef(), "IX_UPPER");
    TObjs mysql;
    // MySQL index names are unique only within their table, so the key has to be T.K; the
    // InterBase key above is the bare index name.
    mysql.setDatabaseType(dbMySQL);
    TIdxData key(&mysql);
    key.setObjName(QStringLiteral("K"));
    key.TblName = QStringLiteral("T");
    EXPECT_EQ(key.ObjKeyDef(), "T.K");
    // Clearing the fields empties the included columns too, not only the key columns.
    expr->ClearFlds();
    EXPECT_TRUE(expr->IncludeCols.isEmpty());
}

TEST(TIdxData, DropCreateAndAlterSteps) {
    ComparedSchemas s;
    TIdxData* gone = index(s.target, "IX_GONE", "T", {"A"});
    index(s.master, "IX_SAME", "T", {"A"});
    index(s.target, "IX_SAME", "T", {"A"});
    // The next two pairs differ in activity alone, one in each direction. They must give a single
    // ALTER INDEX each, without a drop and create.
    TIdxData* mOff = index(s.master, "IX_OFF", "T", {"B"});
    mOff->Active = false;
    TIdxData* gOff = index(s.target, "IX_OFF", "T", {"B"});
    TIdxData* mOn = index(s.master, "IX_ON", "T", {"C"});
    TIdxData* gOn = index(s.target, "IX_ON", "T", {"C"});
    gOn->Active = false;
    // Different columns cannot be altered in place, so this index is dropped and created again. A
    // new index starts out active and without a description, which is why both the INACTIVE and
    // the COMMENT statement must follow.
    TIdxData* mChanged = index(s.master, "IX_CHANGED", "T", {"A", "B"});
    mChanged->Active = false;
    mChanged->setDescription(QStringLiteral("Two columns"));
    index(s.target, "IX_CHANGED", "T", {"A"});
    TIdxData* fresh = index(s.master, "IX_NEW", "T", {"D"});
    fresh->Active = false;
    fresh->setDescription(QStringLiteral("New"));
    s.pair();

    // The heading is statement 0, so the reconnect is 1 and the drop is 2 in the checks below.
    DropIndices(s.comparer);
    EXPECT_EQ(s.texts(), QStringList({"/* Drop Index... */", "RECONNECT",
                                      "/* Drop: IX_GONE (TIdxData) */\r\nDROP INDEX IX_GONE", ""}));
    EXPECT_EQ(s.exec.GetStatement(1)->Typ, stReconnect);
    EXPECT_EQ(s.exec.GetStatement(2)->Operation, odbDrop);
    EXPECT_EQ(s.exec.GetStatement(2)->ObjType, dboIndex);
    EXPECT_FALSE(gone->ObjCreated());
    // The count after each step marks where the next step's texts begin, so each step is compared
    // on its own.
    const int afterDrop = s.exec.StatementsCount();

    // IX_CHANGED is missing from this step although its definition differs: it has a partner in
    // the target, so AlterIndices deals with it.
    CreateIndices(s.comparer);
    EXPECT_EQ(s.texts(afterDrop),
              QStringList({"/* Create index... */", "CREATE INDEX IX_NEW ON T(D)",
                           "ALTER INDEX IX_NEW INACTIVE", "COMMENT ON INDEX IX_NEW IS\r\n'New'", ""}));
    const int afterCreate = s.exec.StatementsCount();

    AlterIndices(s.comparer);
    EXPECT_EQ(s.texts(afterCreate),
              QStringList({"/* Alter index (Drop, Create)... */", "RECONNECT",
                           "/* Drop: IX_CHANGED (TIdxData) */\r\nDROP INDEX IX_CHANGED",
                           "CREATE INDEX IX_CHANGED ON T(A, B)", "ALTER INDEX IX_CHANGED INACTIVE",
                           "COMMENT ON INDEX IX_CHANGED IS\r\n'Two columns'", "ALTER INDEX IX_OFF INACTIVE",
                           "ALTER INDEX IX_ON ACTIVE", ""}));
    // The alter step also updates the target objects, so they now carry the same activity as the
    // master: gOff has become inactive and gOn active.
    EXPECT_FALSE(gOff->Active);
    EXPECT_TRUE(gOn->Active);
    EXPECT_TRUE(mOn->ObjCreated());

    // An index dropped earlier in the script, with a table change, is created again.
    ComparedSchemas again;
    // Both sides are equal, so without the early drop there would be nothing to write. pair()
    // comes first because DropDependDef is called on the target index, yet it is the master index
    // that must then count as not created.
    TIdxData* m = index(again.master, "IX_A", "T", {"A"});
    TIdxData* t = index(again.target, "IX_A", "T", {"A"});
    again.pair();
    t->DropDependDef();
    EXPECT_FALSE(m->ObjCreated());
    // Taken after the drop, so that whatever the drop itself wrote stays out of the comparison.
    const int before = again.exec.StatementsCount();
    CreateIndices(again.comparer);
    EXPECT_EQ(again.texts(before), QStringList({"/* Create index... */", "CREATE INDEX IX_A ON T(A)", ""}));
    // Nothing to do writes nothing.
    const int done = again.exec.StatementsCount();
    // The create step has made up for the drop, so a second round must add no statement at all,
    // not even a heading.
    DropIndices(again.comparer);
    CreateIndices(again.comparer);
    AlterIndices(again.comparer);
    EXPECT_EQ(again.exec.StatementsCount(), done);
}

TEST(TIdxData, IndicesChangedOnARealDatabase) {
    for (int dialect : {1, 3}) {
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        ComparedSchemas s(st_Firebird_30, dialect);
        // Dialect 3 keeps the mixed case in quotes, which tests quoting in the index statements;
        // dialect 1 cannot quote names, so it gets a plain upper-case one.
        const char* table = dialect == 3 ? "Items" : "ITEMS";
        // The five indices cover one change each: IX_OLD is dropped, IX_ACT is switched off,
        // IX_CHG is rebuilt as unique and descending on two columns, IX_OFF is switched on, and
        // IX_NEW is created on an expression and left inactive.
        index(s.target, "IX_OLD", table, {"A"});
        index(s.target, "IX_ACT", table, {"B"});
        index(s.target, "IX_CHG", table, {"A"});
        TIdxData* off = index(s.target, "IX_OFF", table, {"A", "B"});
        off->Active = false;
        index(s.master, "IX_ACT", table, {"B"})->Active = false;
        TIdxData* chg = index(s.master, "IX_CHG", table, {"A", "B"});
        chg->Unique = true;
        chg->Desc = true;
        index(s.master, "IX_OFF", table, {"A", "B"});
        TIdxData* expr = index(s.master, "IX_NEW", table, {});
        expr->setBody(QStringLiteral("(UPPER(NAME))"));
        expr->Active = false;

        DdlDatabase db(dialect);
        const QString t =
            QuoteIdentByServer(QString::fromLatin1(table), dbInterBase, st_Firebird_30, dialect);
        ASSERT_TRUE(db.exec(QStringLiteral("create table ") + t +
                            QStringLiteral(" (A integer, B integer, NAME "
                                           "varchar(20))")));
        // The starting indices are made from the target schema's own definitions, so database and
        // schema agree before the script runs. Def() leaves out activity, so an inactive index
        // needs the extra ALTER.
        for (TIdxData* idx : s.target.Idx) {
            ASSERT_TRUE(db.exec(idx->Def()));
            if (!idx->Active) {
                ASSERT_TRUE(
                    db.exec(QStringLiteral("ALTER INDEX ") + idx->ObjName() + QStringLiteral(" INACTIVE")));
            }
        }
        s.pair();
        DropIndices(s.comparer);
        CreateIndices(s.comparer);
        AlterIndices(s.comparer);
        // The rows checked next mean nothing if the script failed, so this stops the test. In
        // them, IX_CHG|1|1|0|<null>|A,B is unique, descending, active, without an expression, on A
        // and B. Flags that are null count as 0, and IX_NEW shows <null> for its columns because
        // an expression index has no segments.
        ASSERT_TRUE(db.run(s.exec));

        // Name, unique, descending, inactive, expression, columns.
        EXPECT_EQ(
            db.rows(QStringLiteral(
                "select i.rdb$index_name, coalesce(i.rdb$unique_flag, 0), coalesce(i.rdb$index_type, 0), "
                "coalesce(i.rdb$index_inactive, 0), cast(i.rdb$expression_source as varchar(50)), "
                "(select list(trim(s.rdb$field_name)) from rdb$index_segments s where s.rdb$index_name = "
                "i.rdb$index_name) from rdb$indices i where i.rdb$index_name starting with 'IX_' order by "
                "1")),
            QStringList({"IX_ACT|0|0|1|<null>|B", "IX_CHG|1|1|0|<null>|A,B",
                         "IX_NEW|0|0|1|(UPPER(NAME))|<null>", "IX_OFF|0|0|0|<null>|A,B"}));
    }
}
