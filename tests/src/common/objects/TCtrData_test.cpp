// Tests of the constraint: its texts by kind, its key (unnamed constraints pair across dialects),
// its drop texts and cascades, the drop and create steps, and the constraints they make on a real
// database.
#include "src/common/objects/TCtrData.h"

#include <gtest/gtest.h>

#include "tests/src/common/compared_schemas.h"
#include "tests/src/common/ddl_database.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Builds constraints in memory and checks the SQL made from them: definitions by kind, the key
// that pairs them between schemas, drop texts, and the order of statements in the drop and create
// steps. A constraint is filled completely before it is filed in a schema, and the schemas are
// paired before the comparer's steps run. The steps record statements in the schemas' executor,
// where most tests read them as texts; the last test runs them on a Firebird database in both
// dialects and queries the system tables.
std::unique_ptr<TCtrData> make(TObjs& objs, const char* name, TConstraintType kind, const char* table,
                               std::initializer_list<const char*> columns, const char* refTable = "",
                               std::initializer_list<const char*> refColumns = {}) {
    auto c = std::make_unique<TCtrData>(&objs);
    c->setObjName(QString::fromLatin1(name));
    c->setctType(kind);
    c->setTblName(QString::fromLatin1(table));
    c->setRefTblName(QString::fromLatin1(refTable));
    for (const char* f : columns)
        c->Flds.add(QString::fromLatin1(f), nullptr);
    for (const char* f : refColumns)
        c->RefFlds.add(QString::fromLatin1(f), nullptr);
    return c;
}

// Files the constraint once make has set its kind, table and columns. AddObj takes over the
// ownership, and the plain pointer it returns lets a test change rules, index or names afterwards.
TCtrData* constraint(TObjs& objs, const char* name, TConstraintType kind, const char* table,
                     std::initializer_list<const char*> columns, const char* refTable = "",
                     std::initializer_list<const char*> refColumns = {}) {
    return objs.AddObj(make(objs, name, kind, table, columns, refTable, refColumns));
}

// The condition is part of an unnamed check's key, so it is set before the check is filed.
TCtrData* check(TObjs& objs, const char* name, const char* table, const char* condition) {
    // A check passes no column list; its condition is its whole content and carries its own
    // parentheses, which is why the texts below read CHECK(QTY > 0) without a second pair.
    auto c = make(objs, name, ctCheck, table, {});
    c->setBody(QString::fromLatin1(condition));
    return objs.AddObj(std::move(c));
}

} // namespace

TEST(TCtrData, TextsByKind) {
    LinkedSchemas s(st_Firebird_30, 3);
    TCtrData* fk = constraint(s.master, "FK_LINES", ctFKey, "ORDER_LINES", {"ORDER_ID"}, "ORDERS", {"ID"});
    fk->OnDelete = udaCascade;
    EXPECT_EQ(fk->Def(),
              "ALTER TABLE ORDER_LINES ADD CONSTRAINT FK_LINES FOREIGN KEY (ORDER_ID) REFERENCES ORDERS "
              "(ID) ON DELETE CASCADE");
    // The update rule is written before the delete rule, whichever was set first. ConstraintDef
    // gives the clause without the ALTER TABLE ... ADD part that Def puts in front.
    fk->OnUpdate = udaNull;
    fk->OnDelete = udaDefault;
    EXPECT_EQ(fk->ConstraintDef(false),
              "CONSTRAINT FK_LINES FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID) ON "
              "UPDATE SET NULL ON DELETE SET DEFAULT");
    // RESTRICT is written out although NO ACTION is left away, so the text must end right after
    // the update rule.
    fk->OnUpdate = udaRestrict;
    fk->OnDelete = udaNoAction;
    EXPECT_TRUE(fk->Def().endsWith(QLatin1String("REFERENCES ORDERS (ID) ON UPDATE RESTRICT")));
    // No-action rules write no clause; without referenced columns the key is the other table's.
    TCtrData* plain = constraint(s.master, "FK_PLAIN", ctFKey, "A", {"B_ID"}, "B", {});
    EXPECT_EQ(plain->Def(), "ALTER TABLE A ADD CONSTRAINT FK_PLAIN FOREIGN KEY (B_ID) REFERENCES B");
    // An index name and the commit-time check follow the reference on a line of their own, in this
    // order.
    plain->UsingIndex = QStringLiteral("IX_FK");
    plain->CheckOnCommit = true;
    EXPECT_EQ(plain->Def(), "ALTER TABLE A ADD CONSTRAINT FK_PLAIN FOREIGN KEY (B_ID) REFERENCES B\r\nUSING "
                            "INDEX IX_FK CHECK ON COMMIT");

    // An empty name leaves out the CONSTRAINT word altogether. The table name Order is quoted
    // because dialect 3 would otherwise fold it to upper case, and ORDER is a reserved word as
    // well.
    TCtrData* pk = constraint(s.master, "", ctPKey, "Order", {"ID", "LINE"});
    pk->UsingIndex = QStringLiteral("IX_PK");
    pk->UsingDescIndex = true;
    EXPECT_EQ(pk->Def(), "ALTER TABLE \"Order\" ADD PRIMARY KEY (ID, LINE)\r\nUSING DESC INDEX IX_PK");
    // VALUE is a reserved word and gets quotes, while CODE beside it stays plain: quoting is
    // decided name by name within a column list.
    TCtrData* uq = constraint(s.master, "UQ_CODE", ctUnique, "ITEMS", {"CODE", "VALUE"});
    EXPECT_EQ(uq->Def(), "ALTER TABLE ITEMS ADD CONSTRAINT UQ_CODE UNIQUE (CODE, \"VALUE\")");
    TCtrData* ck = check(s.master, "CK_QTY", "ITEMS", "(QTY > 0)");
    EXPECT_EQ(ck->Def(), "ALTER TABLE ITEMS ADD CONSTRAINT CK_QTY CHECK(QTY > 0)");
    ck->DeferrableInitiallyDeferred = true;
    EXPECT_EQ(ck->ConstraintDef(false), "CONSTRAINT CK_QTY CHECK(QTY > 0)\r\nDEFERRABLE INITIALLY DEFERRED");
    // A constraint of kind ctReferences lists no columns of its own, so the text starts at
    // REFERENCES. Unlike the foreign key's text, it has no space before the parenthesis.
    TCtrData* ref = constraint(s.master, "R", ctReferences, "ITEMS", {}, "ORDERS", {"ID"});
    EXPECT_EQ(ref->ConstraintDef(false), "CONSTRAINT R REFERENCES ORDERS(ID)");
    EXPECT_EQ(ref->ObjType(), dboReferences);
    EXPECT_EQ(ck->ObjType(), dboCheck);
    // A constraint whose kind was never set reports the general dboConstraint type, in contrast to
    // the two above, whose object type follows from their kind.
    EXPECT_EQ(TCtrData(&s.master).ObjType(), dboConstraint);

    // On-disk structures before version 9 know no referential rules.
    ComparedSchemas old;
    // The version is set on the target while the constraint sits in the master: what may be
    // written depends on the server that will run the statement. OnDelete keeps its value, so the
    // clause returns below as soon as the target is at version 12.
    old.target.IBServerOptions().IBDatabaseOptions.ODSMajorVersion = 8;
    TCtrData* oldFk = constraint(old.master, "FK", ctFKey, "A", {"B_ID"}, "B", {"ID"});
    oldFk->OnDelete = udaCascade;
    EXPECT_EQ(oldFk->Def(), "ALTER TABLE A ADD CONSTRAINT FK FOREIGN KEY (B_ID) REFERENCES B (ID)");
    old.target.IBServerOptions().IBDatabaseOptions.ODSMajorVersion = 12;
    EXPECT_TRUE(oldFk->Def().endsWith(QLatin1String(" ON DELETE CASCADE")));
}

// An unnamed constraint has no name to pair by, so its definition serves as the key. The two
// schemas differ in dialect to show that the key is written without quotes and does not depend on
// how a dialect would quote the names.
TEST(TCtrData, UnnamedConstraintsPairByTheirDefinitionInAnyDialect) {
    ComparedSchemas d3(st_Firebird_30, 3);
    ComparedSchemas d1(st_Firebird_30, 1);
    TCtrData* a = constraint(d3.master, "", ctUnique, "Order", {"Code"});
    TCtrData* b = constraint(d1.master, "", ctUnique, "Order", {"Code"});
    EXPECT_EQ(a->Def(), "ALTER TABLE \"Order\" ADD UNIQUE (\"Code\")");
    // The key drops the quotes that Def writes for the same object, so "Order" becomes Order and
    // "Code" becomes Code.
    EXPECT_EQ(a->ObjKeyDef(), "ALTER TABLE Order ADD UNIQUE (Code)");
    EXPECT_EQ(a->ObjKeyDef(), b->ObjKeyDef());
    // The key is made without changing the definition.
    EXPECT_EQ(a->Def(), "ALTER TABLE \"Order\" ADD UNIQUE (\"Code\")");
    // With a name present the key is just that name, in its own case and unquoted; the definition
    // plays no part.
    TCtrData* named = constraint(d3.master, "UQ_Code", ctUnique, "Order", {"Code"});
    EXPECT_EQ(named->ObjKeyDef(), "UQ_Code");
    // Two unnamed checks of different conditions are both filed.
    check(d3.master, "", "T", "(A > 0)");
    check(d3.master, "", "T", "(A > 1)");
    // Four entries are the unnamed unique key, the named one and the two checks; b belongs to the
    // other schema. Had the conditions not been part of the key, the second check would have met
    // the first one's key.
    EXPECT_EQ(d3.master.Ctr.count(), 4);
    EXPECT_EQ(a->Caption(), a->Def());
    // A name given by the server replaces the definition as caption, but the constraint still
    // counts as unnamed: its own name stays empty.
    a->SysName = QStringLiteral("INTEG_7");
    EXPECT_EQ(a->Caption(), "INTEG_7");
    EXPECT_EQ(named->Caption(), "UQ_Code");
}

TEST(TCtrData, DropTexts) {
    ComparedSchemas s(st_Firebird_30, 3);
    TCtrData* named = constraint(s.target, "Pk", ctPKey, "ORDERS", {"ID"});
    // The mixed-case name needs quotes in dialect 3, or the server would look for PK instead.
    EXPECT_EQ(named->DropDef(), "ALTER TABLE ORDERS DROP CONSTRAINT \"Pk\"");
    TCtrData* byServer = constraint(s.target, "", ctCheck, "ORDERS", {});
    byServer->setBody(QStringLiteral("(ID > 0)"));
    // The server's own name is what the drop statement falls back on when the schema gives none.
    byServer->SysName = QStringLiteral("INTEG_5");
    EXPECT_EQ(byServer->DropDef(), "ALTER TABLE ORDERS DROP CONSTRAINT INTEG_5");
    // Without any name no statement can drop it.
    TCtrData* nameless = check(s.target, "", "ORDERS", "(ID /* positive */ > 0)");
    EXPECT_EQ(nameless->DropDef(),
              "/* drop constraint: ALTER TABLE ORDERS ADD CHECK(ID /* positive * / > 0) */\r\n");
    // The drop step still records one entry, typed as a comment, and the object no longer counts
    // as created afterwards.
    nameless->DropDependDef();
    ASSERT_EQ(s.exec.StatementsCount(), 1);
    EXPECT_EQ(s.exec.GetStatement(0)->Typ, stComment);
    EXPECT_FALSE(nameless->ObjCreated());
    // A nameless primary key only a system-table write could drop.
    TCtrData* pk = constraint(s.target, "", ctPKey, "O'S", {"ID"});
    // The table name appears in two forms: as a quoted identifier in the definition and bare in
    // the warning. Nothing here is executable, since both parts are comments.
    EXPECT_EQ(pk->DropDef(),
              "/* drop constraint: ALTER TABLE \"O'S\" ADD PRIMARY KEY (ID) */\r\n/* WARNING: the "
              "primary key of O'S has no name to drop it by: not dropped, the server refuses writes "
              "to its system tables */");
    // For Firebird 2.5 the same key gets a real statement on the system table. There the table
    // name stands in a string literal, so the quote in O'S is doubled, not the whole name put in
    // double quotes.
    ComparedSchemas old(st_Firebird_25, 3);
    TCtrData* oldPk = constraint(old.target, "", ctPKey, "O'S", {"ID"});
    EXPECT_EQ(oldPk->DropDef(),
              "/* drop constraint: ALTER TABLE \"O'S\" ADD PRIMARY KEY (ID) */\r\nDelete from "
              "Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = 'O''S'\r\nand "
              "Rdb$Constraint_Type = 'PRIMARY KEY'");
}

TEST(TCtrData, DroppingAKeyDropsItsForeignKeysAfterAReconnect) {
    ComparedSchemas s;
    TCtrData* pk = constraint(s.target, "PK_ORDERS", ctPKey, "ORDERS", {"ID"});
    TCtrData* fk = constraint(s.target, "FK_LINES", ctFKey, "LINES", {"ORDER_ID"}, "ORDERS", {"ID"});
    TCtrData* other = constraint(s.target, "CK_LINES", ctCheck, "LINES", {});
    // The first argument is the dependent object, the second what it depends on. Both the foreign
    // key and the check are linked to the primary key, yet just the foreign key has to go before
    // it.
    s.target.LinkDepend(fk, pk);
    s.target.LinkDepend(other, pk);
    pk->DropDependDef();
    // The foreign key must be dropped first, because the server refuses to drop a key that is
    // still referenced. Index 2 below is therefore the primary key's own statement, after the
    // reconnect and the foreign key.
    EXPECT_EQ(s.texts(), QStringList({"RECONNECT", "ALTER TABLE LINES DROP CONSTRAINT FK_LINES",
                                      "ALTER TABLE ORDERS DROP CONSTRAINT PK_ORDERS"}));
    EXPECT_EQ(s.exec.GetStatement(2)->ObjType, dboPKey);
    EXPECT_EQ(s.exec.GetStatement(2)->Operation, odbDrop);
    EXPECT_FALSE(fk->ObjCreated());
    EXPECT_TRUE(other->ObjCreated());
    // A foreign key or check drops nothing else first.
    const int before = s.exec.StatementsCount();
    // The texts are read from the count taken before, so that the three earlier statements do not
    // get in the way. This time there is no reconnect either.
    other->DropDependDef();
    EXPECT_EQ(s.texts(before), QStringList({"ALTER TABLE LINES DROP CONSTRAINT CK_LINES"}));

    // Creating a constraint creates the table and columns it needs first.
    ComparedSchemas c;
    // The master's table has the column ID, the target's has X alone. The key cannot be created
    // until ID exists, so its creation has to bring the column along.
    TTblData* table = addObject<TTblData>(c.master, QStringLiteral("T"));
    TFldData* id = addColumn(table, QStringLiteral("ID"));
    id->FieldType = iftInteger;
    id->Nullable = false;
    TCtrData* key = constraint(c.master, "PK_T", ctPKey, "T", {"ID"});
    // Two links are made, one to the table as a whole and one naming the column; the column is the
    // part that is missing in the target.
    c.master.LinkDepend(key, table);
    c.master.LinkDepend(key, table, QStringLiteral("ID"));
    TTblData* other2 = addObject<TTblData>(c.target, QStringLiteral("T"));
    addColumn(other2, QStringLiteral("X"));
    // Pairing matches the two tables called T, so the missing column is added to the existing
    // table and no CREATE TABLE is written.
    c.pair();
    // NOT NULL has to arrive with the column, since a primary key cannot be put on a nullable one.
    key->CreateDependDef();
    EXPECT_EQ(c.texts(),
              QStringList({"ALTER TABLE T ADD ID INTEGER NOT NULL", "ALTER TABLE T ADD CONSTRAINT PK_T "
                                                                    "PRIMARY KEY (ID)"}));
}

TEST(TCtrData, DropAndCreateSteps) {
    ComparedSchemas s;
    // Master: keys before foreign keys, in groups.
    constraint(s.master, "PK_A", ctPKey, "A", {"ID"});
    // PK_B, FK_B_A, UQ_B and the unnamed default have no partner in the target. PK_A is equal on
    // both sides and must not show up in either step.
    constraint(s.master, "PK_B", ctPKey, "B", {"ID"});
    constraint(s.master, "FK_B_A", ctFKey, "B", {"A_ID"}, "A", {"ID"});
    constraint(s.master, "UQ_B", ctUnique, "B", {"CODE"});
    check(s.master, "CK_B", "B", "(QTY > 0)");
    constraint(s.master, "", ctDefault, "B", {"QTY"});
    // Target: one equal key, one changed check, one the master lacks, one foreign key left alone.
    constraint(s.target, "PK_A", ctPKey, "A", {"ID"});
    // The same name with another condition makes a changed check: it is dropped in the first step
    // and created anew in the second.
    check(s.target, "CK_B", "B", "(QTY >= 0)");
    constraint(s.target, "UQ_OLD", ctUnique, "A", {"X"});
    constraint(s.target, "FK_OLD", ctFKey, "A", {"B_ID"}, "B", {"ID"});
    s.pair();

    // Without foreign keys compared, they are neither dropped nor created.
    TCmpObjSetType compared = kAllCmpObjTypes;
    // Taking foreign keys out of the compared set keeps FK_OLD from being dropped although the
    // master has no such key, and later keeps FK_B_A from being created.
    compared.erase(coForeignKey);
    s.comparer.setCompareObjects(compared);
    DropConstraints(s.comparer);
    // From the last entry of the list to the first, no comment.
    EXPECT_EQ(s.texts(), QStringList({"RECONNECT", "ALTER TABLE A DROP CONSTRAINT UQ_OLD",
                                      "ALTER TABLE B DROP CONSTRAINT CK_B"}));
    // Later expectations read the statements from this position on, which leaves the drops out.
    const int afterDrop = s.exec.StatementsCount();

    // 223 is 255 - 32, so the low eight bits are set except the one worth 32. The next line
    // confirms that this bit belongs to ctDefault, and 32 alone selects the defaults in their own
    // pass further down.
    const TConstraintTypeSet allButDefaults = TConstraintTypeSet::fromMask(223);
    EXPECT_FALSE(allButDefaults.contains(ctDefault));
    CreateConstraints(s.comparer, allButDefaults);
    // Kinds come in groups, each opened by a comment, and an empty text closes the run. PK_A is
    // missing because it is equal in the target; CK_B appears because the drop step removed it.
    EXPECT_EQ(
        s.texts(afterDrop),
        QStringList({"/* Create Primary Key... */", "ALTER TABLE B ADD CONSTRAINT PK_B PRIMARY KEY (ID)",
                     "/* Create Unique... */", "ALTER TABLE B ADD CONSTRAINT UQ_B UNIQUE (CODE)",
                     "/* Create Check... */", "ALTER TABLE B ADD CONSTRAINT CK_B CHECK(QTY > 0)", ""}));
    // The entry at afterDrop is the group's comment, so the first real statement is one further
    // on.
    EXPECT_EQ(s.exec.GetStatement(afterDrop + 1)->ObjType, dboPKey);
    EXPECT_EQ(s.exec.GetStatement(afterDrop + 1)->Operation, odbCreate);
    const int afterKeys = s.exec.StatementsCount();
    // With foreign keys compared, they follow after a reconnect.
    s.comparer.setCompareObjects(kAllCmpObjTypes);
    // The second call repeats none of the keys and checks from the first, which already count as
    // created; the foreign key is the one constraint still open.
    CreateConstraints(s.comparer, allButDefaults);
    EXPECT_EQ(s.texts(afterKeys),
              QStringList({"/* Create Foreign Key... */", "RECONNECT",
                           "ALTER TABLE B ADD CONSTRAINT FK_B_A FOREIGN KEY (A_ID) REFERENCES A (ID)", ""}));
    const int afterCreate = s.exec.StatementsCount();
    // The defaults' own pass: Firebird has no default constraints, so there is no statement.
    CreateConstraints(s.comparer, TConstraintTypeSet::fromMask(32));
    EXPECT_EQ(s.texts(afterCreate), QStringList({"/* Create Default... */", ""}));
    const int done = s.exec.StatementsCount();
    // With nothing left to create, not even a heading or the closing empty text is written.
    CreateConstraints(s.comparer, allButDefaults);
    EXPECT_EQ(s.exec.StatementsCount(), done);

    // None of the constraint kinds compared: nothing is dropped.
    ComparedSchemas none;
    // This unique key has no counterpart in the master and would be dropped, as UQ_OLD was above,
    // if unique keys were compared.
    constraint(none.target, "UQ", ctUnique, "A", {"X"});
    none.pair();
    none.comparer.setCompareObjects({coTable, coIndex});
    DropConstraints(none.comparer);
    EXPECT_EQ(none.exec.StatementsCount(), 0);
}

TEST(TCtrData, ConstraintsChangedOnARealDatabase) {
    // Names are quoted in dialect 3 and cannot be in dialect 1, so the whole run is made once for
    // each, with fresh schemas and a fresh database.
    for (int dialect : {1, 3}) {
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        ComparedSchemas s(st_Firebird_30, dialect);
        DdlDatabase db(dialect);
        ASSERT_TRUE(
            db.exec(QStringLiteral("create table P (ID integer not null, CODE varchar(10) not null)")));
        ASSERT_TRUE(
            db.exec(QStringLiteral("create table C (ID integer not null, P_ID integer, QTY integer)")));
        // The target: a primary key, a foreign key on it, an old check and one the server named.
        TCtrData* tpk = constraint(s.target, "PK_P", ctPKey, "P", {"ID"});
        // The key has to be filed and executed before the foreign key that references it; the loop
        // below runs the definitions in that order.
        TCtrData* tfk = constraint(s.target, "FK_C_P", ctFKey, "C", {"P_ID"}, "P", {"ID"});
        check(s.target, "CK_OLD", "C", "(QTY >= 0)");
        for (const char* name : {"PK_P", "FK_C_P", "CK_OLD"})
            ASSERT_TRUE(db.exec(s.target.GetConstraint(QString::fromLatin1(name))->Def()));
        // Its definition carries no name, so the server picks one of the form INTEG_n. The name is
        // read back from the catalog because the drop statement has nothing else to go by.
        TCtrData* unnamed = check(s.target, "", "C", "(ID > 0)");
        ASSERT_TRUE(db.exec(unnamed->Def()));
        unnamed->SysName =
            db.value(QStringLiteral("select rdb$constraint_name from rdb$relation_constraints where "
                                    "rdb$relation_name = 'C' and rdb$constraint_name starting "
                                    "with 'INTEG_' and rdb$constraint_type = 'CHECK'"));
        ASSERT_TRUE(unnamed->SysName.startsWith(QLatin1String("INTEG_")));
        // This link is what makes dropping PK_P take FK_C_P with it first. The objects are built
        // by hand, so no extraction has recorded the dependency.
        s.target.LinkDepend(tfk, tpk);
        // The master: the key with a descending index of its own name, a unique key, the foreign key with
        // rules, a new check.
        TCtrData* mpk = constraint(s.master, "PK_P", ctPKey, "P", {"ID"});
        // The column list is the same as in the target; the index name and its direction alone
        // make the key differ, so that it is dropped and made again.
        mpk->UsingIndex = QStringLiteral("IX_P_ID");
        mpk->UsingDescIndex = true;
        constraint(s.master, "UQ_P_CODE", ctUnique, "P", {"CODE"});
        TCtrData* mfk = constraint(s.master, "FK_C_P", ctFKey, "C", {"P_ID"}, "P", {"ID"});
        mfk->OnDelete = udaCascade;
        mfk->OnUpdate = udaNull;
        check(s.master, "CK_QTY", "C", "(QTY > 0)");
        s.pair();

        // Both steps only record statements; the database changes when db.run executes them in
        // order. Dropping must come first, because PK_P and FK_C_P are created again under their
        // old names.
        DropConstraints(s.comparer);
        CreateConstraints(s.comparer, TConstraintTypeSet::fromMask(223));
        ASSERT_TRUE(db.run(s.exec));
        // CK_OLD and the check named by the server must be gone. Where no index was named, the
        // server gives the index the constraint's name, as with FK_C_P; PK_P shows the IX_P_ID
        // that was asked for.
        EXPECT_EQ(db.rows(QStringLiteral(
                      "select rdb$constraint_name, rdb$relation_name, rdb$constraint_type, "
                      "rdb$index_name from rdb$relation_constraints where rdb$relation_name in ('P', 'C') "
                      "and rdb$constraint_type <> 'NOT NULL' order by 1")),
                  QStringList({"CK_QTY|C|CHECK|<null>", "FK_C_P|C|FOREIGN KEY|FK_C_P",
                               "PK_P|P|PRIMARY KEY|IX_P_ID", "UQ_P_CODE|P|UNIQUE|UQ_P_CODE"}));
        // The rule columns are stored as words, update before delete, and the referenced key is
        // recorded by its constraint name PK_P.
        EXPECT_EQ(db.rows(QStringLiteral("select rdb$constraint_name, rdb$const_name_uq, rdb$update_rule, "
                                         "rdb$delete_rule from rdb$ref_constraints")),
                  QStringList({"FK_C_P|PK_P|SET NULL|CASCADE"}));
        // An index type of 1 means descending in the system table.
        EXPECT_EQ(db.value(QStringLiteral("select rdb$index_type from rdb$indices where rdb$index_name = "
                                          "'IX_P_ID'")),
                  "1");
        // Firebird carries out a check through triggers, so the condition is found as trigger
        // source. Type 1 is the before-insert trigger; without that filter the one for updates
        // would match too.
        EXPECT_EQ(
            db.value(QStringLiteral("select cast(t.rdb$trigger_source as varchar(100)) from "
                                    "rdb$check_constraints c join rdb$triggers t on t.rdb$trigger_name = "
                                    "c.rdb$trigger_name where c.rdb$constraint_name = 'CK_QTY' and "
                                    "t.rdb$trigger_type = 1")),
            "CHECK(QTY > 0)");
        // The foreign key works with its rules: deleting the key row deletes the line.
        ASSERT_TRUE(db.exec(QStringLiteral("insert into P (ID, CODE) values (1, 'a')")));
        // The row meets both new constraints: QTY 2 passes the check QTY > 0, and P_ID 1 exists in
        // P.
        ASSERT_TRUE(db.exec(QStringLiteral("insert into C (ID, P_ID, QTY) values (5, 1, 2)")));
        ASSERT_TRUE(db.exec(QStringLiteral("delete from P")));
        EXPECT_EQ(db.value(QStringLiteral("select count(*) from C")), "0");
    }
}
