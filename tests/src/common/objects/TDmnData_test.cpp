// Tests of the domain: its texts, the statements that bring a target domain to the master's
// definition (type, length, character set, blob, check, default, nullability) with the warnings
// for what the server cannot change, the create and drop steps, and all of it on a real database.
#include "src/common/objects/TDmnData.h"

#include <functional>
#include <gtest/gtest.h>

#include "tests/src/common/compared_schemas.h"
#include "tests/src/common/ddl_database.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Builds pairs of domains in memory and checks the statements and warnings that turn the target's
// into the master's. Most tests call AlterDomainIB on one pair after pairing the schemas; the step
// tests run creation, alteration and dropping over whole schemas in that order. Statements collect
// in the executor and warnings in the comparer, so a change the server cannot make shows up as a
// comment in the one and a line in the other. The last test runs the result on a Firebird
// database.
TDmnData* domain(TObjs& objs, const QString& name, TDBFieldType type, int length = 0) {
    TDmnData* d = addObject<TDmnData>(objs, name);
    d->fData->FieldType = type;
    d->fData->CharLength = length;
    return d;
}

// Reduces the warning script to its texts, in order, so that a whole list can be compared at once.
// The statement a warning points to is left out here and checked separately.
QStringList warnings(const TCustomDBComparer& c) {
    QStringList r;
    for (const TWarningLine& w : c.WrnScript())
        r << w.Text;
    return r;
}

} // namespace

TEST(TDmnData, Texts) {
    TObjs objs;
    objs.setDatabaseType(dbInterBase);
    objs.IBServerOptions().SQLServerVersion = st_Firebird_30;
    objs.IBServerOptions().SQLDialect = 3;
    objs.IBServerOptions().setDBCharSet(QStringLiteral("WIN1252"));
    // The parts follow a fixed order whatever order the fields are set in: type, default, NOT
    // NULL, check. The check's condition brings its own parentheses.
    TDmnData* name = domain(objs, QStringLiteral("D_NAME"), iftVarchar, 40);
    name->fData->setDefValue(QStringLiteral("'x'"));
    name->fData->Nullable = false;
    name->fData->CheckDef = QStringLiteral("(VALUE <> '')");
    EXPECT_EQ(name->Def(), "CREATE DOMAIN D_NAME AS VARCHAR(40) DEFAULT 'x' NOT NULL CHECK(VALUE <> '')");
    EXPECT_EQ(name->TypeDef(), "VARCHAR(40) DEFAULT 'x' NOT NULL CHECK(VALUE <> '')");
    EXPECT_EQ(name->DropDef(), "/* Drop: D_NAME (TDmnData) */\r\nDROP DOMAIN D_NAME");
    EXPECT_EQ(name->Caption(), "D_NAME");

    // VALUE is a reserved word, so as a domain name it needs quotes in dialect 3.
    TDmnData* reserved = domain(objs, QStringLiteral("VALUE"), iftNumeric);
    reserved->fData->Precision = 15;
    // The scale is given as a positive number of decimals here, although Firebird's catalog stores
    // it negated.
    reserved->fData->Scale = 2;
    EXPECT_EQ(reserved->Def(), "CREATE DOMAIN \"VALUE\" AS NUMERIC(15,2)");

    TDmnData* text = domain(objs, QStringLiteral("D_TEXT"), iftVarchar, 10);
    // Character set and collation are held by the domain all along but written just when the
    // comparison of character sets is switched on; the same object gives both texts below.
    text->fData->CharSet = QStringLiteral("UTF8");
    text->fData->Collation = QStringLiteral("UNICODE_CI");
    EXPECT_EQ(text->Def(), "CREATE DOMAIN D_TEXT AS VARCHAR(10)");
    objs.IBServerOptions().IBCompareOptions.FldCharsetCompare = true;
    EXPECT_EQ(text->Def(), "CREATE DOMAIN D_TEXT AS VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI");
}

TEST(TDmnData, AlterationStatementsOnFirebird3) {
    // One alteration: setup fills the master's field data m and the target's g, and the two lists
    // are the exact statements and warnings expected. An empty list demands that nothing is
    // written.
    struct Case {
        const char* name;
        std::function<void(TFldData& m, TFldData& g)> setup;
        QStringList statements;
        QStringList warnings;
        // Left false by most entries, so that differences in character set are ignored; the
        // entries that end in true switch the comparison on.
        bool charsetCompare = false;
    };
    // Makes a setup for two VARCHARs that differ in length at most. The lengths are captured by
    // value because the returned function runs later, in the loop. The master's length comes
    // first, so (40, 20) lengthens the target's text.
    auto varchars = [](int m, int g) {
        return [m, g](TFldData& mf, TFldData& gf) {
            mf.FieldType = gf.FieldType = iftVarchar;
            mf.CharLength = m;
            gf.CharLength = g;
        };
    };
    const Case cases[] = {
        {"a longer text",
         varchars(40, 20),
         {"ALTER DOMAIN D TYPE VARCHAR(40)"},
         {"Domain D: DataType conversion VARCHAR(20) -> VARCHAR(40)"}},
        // The server refuses to shorten a domain's text.
        {"a shorter text",
         varchars(20, 40),
         {"/* String-length truncation not supported:\r\nALTER DOMAIN D TYPE VARCHAR(20) */"},
         {"Domain D: DataType conversion VARCHAR(40) -> VARCHAR(20)"}},
        {"a narrower number",
         [](TFldData& m, TFldData& g) {
             // INTEGER holds values that SMALLINT cannot, so the change is written as a warning
             // comment and the domain keeps its type.
             m.FieldType = iftSmallInt;
             g.FieldType = iftInteger;
         },
         {"/* WARNING:\r\nCannot perform safe conversion of D datatype from INTEGER to SMALLINT */"},
         {"Domain D: DataType conversion INTEGER -> SMALLINT"}},
        {"a wider number",
         [](TFldData& m, TFldData& g) {
             m.FieldType = iftInteger;
             g.FieldType = iftSmallInt;
             // Equal defaults must not cause a SET DEFAULT. The warning nevertheless shows the
             // default on the target's side, as part of its old type text.
             m.setDefValue(QStringLiteral("0"));
             g.setDefValue(QStringLiteral("0"));
         },
         {"ALTER DOMAIN D TYPE INTEGER"},
         {"Domain D: DataType conversion SMALLINT DEFAULT 0 -> INTEGER"}},
        // A default alone changes the default alone.
        {"a new default",
         [](TFldData& m, TFldData& g) {
             // No warning is expected: a default affects new rows and converts no stored data.
             m.FieldType = g.FieldType = iftInteger;
             m.setDefValue(QStringLiteral("5"));
             g.setDefValue(QStringLiteral("0"));
         },
         {"ALTER DOMAIN D SET DEFAULT 5"},
         {}},
        {"no default any more",
         [](TFldData& m, TFldData& g) {
             // The default is set in the target alone, so it has to be dropped and not replaced by
             // an empty one.
             m.FieldType = g.FieldType = iftInteger;
             g.setDefValue(QStringLiteral("0"));
         },
         {"ALTER DOMAIN D DROP DEFAULT"},
         {}},
        {"a changed check",
         [](TFldData& m, TFldData& g) {
             // A Firebird domain has a single check, so the old one has to be dropped before the
             // new one can be added.
             m.FieldType = g.FieldType = iftInteger;
             m.CheckDef = QStringLiteral("(VALUE > 0)");
             g.CheckDef = QStringLiteral("(VALUE >= 0)");
         },
         {"/* Alter Domain: D - Check(...) */", "ALTER DOMAIN D DROP CONSTRAINT",
          "ALTER DOMAIN D ADD CHECK(VALUE > 0)"},
         {}},
        {"a new check",
         [](TFldData& m, TFldData& g) {
             // Without an old check the DROP CONSTRAINT has to be missing, since there would be
             // nothing for it to drop.
             m.FieldType = g.FieldType = iftInteger;
             m.CheckDef = QStringLiteral("(VALUE > 0)");
         },
         {"/* Alter Domain: D - Check(...) */", "ALTER DOMAIN D ADD CHECK(VALUE > 0)"},
         {}},
        {"not null",
         [](TFldData& m, TFldData& g) {
             // Fields are nullable unless set otherwise, so setting one side is enough to make the
             // difference; the next entry is the reverse.
             m.FieldType = g.FieldType = iftInteger;
             m.Nullable = false;
         },
         {"ALTER DOMAIN D SET NOT NULL"},
         {}},
        {"nullable",
         [](TFldData& m, TFldData& g) {
             m.FieldType = g.FieldType = iftInteger;
             g.Nullable = false;
         },
         {"ALTER DOMAIN D DROP NOT NULL"},
         {}},
        // Only a system-table write could change a blob's sub-type or segment size.
        {"a blob's sub-type and segment size",
         [](TFldData& m, TFldData& g) {
             // Both differences are reported separately, as a comment in the script and as a
             // warning, and neither leads to an executable statement.
             m.FieldType = g.FieldType = iftBlob;
             m.BlobSubType = 1;
             m.BlobSegSize = 100;
         },
         {"/* WARNING: Domain D: Blob SUB_TYPE difference: not changed, the server refuses writes to its "
          "system "
          "tables */",
          "/* WARNING: Domain D: Blob SEGMENT SIZE difference: not changed, the server refuses writes to its "
          "system tables */"},
         {"Domain D: Blob SUB_TYPE difference", "Domain D: Blob SEGMENT SIZE difference"}},
        // A type change names the character set, or the domain would fall back to the database's.
        {"a longer text in another character set",
         [](TFldData& m, TFldData& g) {
             // The character set is the same on both sides and its comparison is off, yet the type
             // clause has to name it.
             m.FieldType = g.FieldType = iftVarchar;
             m.CharLength = 40;
             g.CharLength = 20;
             m.CharSet = g.CharSet = QStringLiteral("UTF8");
         },
         {"ALTER DOMAIN D TYPE VARCHAR(40) CHARACTER SET UTF8"},
         {"Domain D: DataType conversion VARCHAR(20) -> VARCHAR(40)"}},
        // ... and its collation goes back to the set's default, which only a system-table write
        // could undo.
        {"a longer text with a collation",
         [](TFldData& m, TFldData& g) {
             // The collations are equal before the change. The difference reported is the one the
             // type change itself causes, so it appears after the ALTER statement.
             m.FieldType = g.FieldType = iftVarchar;
             m.CharLength = 40;
             g.CharLength = 20;
             m.CharSet = g.CharSet = QStringLiteral("UTF8");
             m.Collation = g.Collation = QStringLiteral("UNICODE_CI");
         },
         {"ALTER DOMAIN D TYPE VARCHAR(40) CHARACTER SET UTF8",
          "/* WARNING: Domain D: Collation difference: not changed, the server refuses writes to its system "
          "tables */"},
         {"Domain D: DataType conversion VARCHAR(20) -> VARCHAR(40)", "Domain D: Collation difference"}},
        {"another character set, compared",
         [](TFldData& m, TFldData& g) {
             // The master names no character set, so the type is written without one and the
             // domain takes the database's default. The length is the same; the character set
             // alone triggers the statement.
             m.FieldType = g.FieldType = iftVarchar;
             m.CharLength = g.CharLength = 20;
             g.CharSet = QStringLiteral("UTF8");
         },
         {"ALTER DOMAIN D TYPE VARCHAR(20)"},
         {"Domain D: DataType conversion VARCHAR(20) CHARACTER SET UTF8 -> VARCHAR(20)"},
         true},
        {"another character set, not compared",
         [](TFldData& m, TFldData& g) {
             // The same pair as before with the comparison off: the difference must leave no
             // trace, neither statement nor warning.
             m.FieldType = g.FieldType = iftVarchar;
             m.CharLength = g.CharLength = 20;
             g.CharSet = QStringLiteral("UTF8");
         },
         {},
         {}},
        {"another collation, compared",
         [](TFldData& m, TFldData& g) {
             // A collation alone cannot be changed by ALTER DOMAIN here, so no type change is
             // attempted and the difference is just reported.
             m.FieldType = g.FieldType = iftVarchar;
             m.CharLength = g.CharLength = 20;
             m.CharSet = g.CharSet = QStringLiteral("UTF8");
             m.Collation = QStringLiteral("UNICODE_CI");
         },
         {"/* WARNING: Domain D: Collation difference: not changed, the server refuses writes to its system "
          "tables */"},
         {"Domain D: Collation difference"},
         true},
    };
    // Fresh schemas for each entry keep statements, warnings and created flags from carrying over.
    // The options go in before pairing, and the name is streamed out because the entries share one
    // test.
    for (const Case& c : cases) {
        ComparedSchemas s(st_Firebird_30, 1);
        TIBCompareOptions options;
        options.FldCharsetCompare = c.charsetCompare;
        s.setOptions(options);
        // The type is a placeholder; setup assigns the real one on both sides before the schemas
        // are paired.
        TDmnData* m = domain(s.master, QStringLiteral("D"), iftUnknown);
        TDmnData* g = domain(s.target, QStringLiteral("D"), iftUnknown);
        c.setup(*m->fData, *g->fData);
        s.pair();
        AlterDomainIB(s.comparer, m, g);
        EXPECT_EQ(s.texts(), c.statements) << c.name;
        EXPECT_EQ(warnings(s.comparer), c.warnings) << c.name;
        // Comments carry no object of their own to check, so the loop looks at real statements
        // alone: those have to name the domain, its type and the alter operation.
        for (int i = 0; i < s.exec.StatementsCount(); ++i)
            if (s.exec.GetStatement(i)->Typ == stStatement) {
                EXPECT_EQ(s.exec.GetStatement(i)->ObjName, "D") << c.name;
                EXPECT_EQ(s.exec.GetStatement(i)->ObjType, dboDomain) << c.name;
                EXPECT_EQ(s.exec.GetStatement(i)->Operation, odbAlter) << c.name;
            }
    }
}

// A type change touches columns and indexes built on the domain, a new default does not. Both runs
// use the same chain, domain to column to index, and differ in the target's type alone.
TEST(TDmnData, OnlyATypeChangeDropsWhatDependsOnTheDomain) {
    for (bool typeChange : {false, true}) {
        ComparedSchemas s(st_Firebird_30, 1);
        TDmnData* m = domain(s.master, QStringLiteral("D_QTY"), iftInteger);
        // The master's default of 1 is a difference in both runs; a target of SMALLINT adds the
        // type change in the second.
        TDmnData* g = domain(s.target, QStringLiteral("D_QTY"), typeChange ? iftSmallInt : iftInteger);
        m->fData->setDefValue(QStringLiteral("1"));
        TTblData* table = addObject<TTblData>(s.target, QStringLiteral("ORDERS"));
        TFldData* qty = addColumn(table, QStringLiteral("QTY"));
        // The column takes its type from the domain by name, which is what lets a change of the
        // domain reach the index on it.
        qty->FieldType = iftDomain;
        qty->DomainName = QStringLiteral("D_QTY");
        auto idx = std::make_unique<TIdxData>(&s.target);
        idx->setObjName(QStringLiteral("IX_QTY"));
        idx->TblName = QStringLiteral("ORDERS");
        TIdxData* index = s.target.AddObj(std::move(idx));
        // The dependent comes first in each call: the table's QTY depends on the domain, the index
        // on the table's QTY. Without both links the chain from domain to index would be broken.
        s.target.LinkDepend(table, g, QStringLiteral("QTY"));
        s.target.LinkDepend(index, table, QStringLiteral("QTY"));
        s.pair();
        AlterDomainIB(s.comparer, m, g);
        const QStringList texts = s.texts();
        SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
        // The index is looked up by name and operation; -1 means that no such drop was recorded.
        // At least 1 is asked for below because the reconnect has to stand before it.
        const int drop = s.exec.indexOf(QStringLiteral("IX_QTY"), odbDrop);
        if (typeChange) {
            // The index goes (after a reconnect) before the type changes.
            ASSERT_GE(drop, 1);
            EXPECT_EQ(s.exec.calls[size_t(drop) - 1].typ, stReconnect);
            EXPECT_LT(drop, int(texts.indexOf(QStringLiteral("ALTER DOMAIN D_QTY TYPE INTEGER"))));
            EXPECT_FALSE(index->ObjCreated());
        } else {
            // A new default leaves the index in place, and it still counts as created.
            EXPECT_EQ(drop, -1);
            EXPECT_EQ(texts, QStringList({"ALTER DOMAIN D_QTY SET DEFAULT 1"}));
            EXPECT_TRUE(index->ObjCreated());
        }
    }
}

TEST(TDmnData, OlderServersGetSystemTableStatementsWithQuotedNames) {
    // A dialect-3 name may hold a quote; the literals keep it whole.
    ComparedSchemas s(st_Firebird_25, 3);
    TIBCompareOptions options;
    // Conversion has to be allowed explicitly, because here the text gets shorter, from 20 to 10,
    // by writing to the system table.
    options.AllowDataTypeConversion = true;
    s.setOptions(options);
    TDmnData* m = domain(s.master, QStringLiteral("D'Q"), iftVarchar, 10);
    // The statement sets the length in bytes and the length in characters, so the master needs
    // both values; with one byte per character they are equal.
    m->fData->FieldLength = 10;
    TDmnData* g = domain(s.target, QStringLiteral("D'Q"), iftVarchar, 20);
    TDmnData* mb = domain(s.master, QStringLiteral("D_B"), iftBlob);
    // On Firebird 2.5 a blob's sub-type is really changed by an update, where the 3.0 cases above
    // give a comment.
    mb->fData->BlobSubType = 1;
    TDmnData* gb = domain(s.target, QStringLiteral("D_B"), iftBlob);
    s.pair();
    AlterDomainIB(s.comparer, m, g);
    AlterDomainIB(s.comparer, mb, gb);
    EXPECT_EQ(s.texts(),
              QStringList({"UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=10, RDB$CHARACTER_LENGTH=10\r\n  WHERE "
                           "RDB$FIELD_NAME='D''Q'",
                           "Update Rdb$Fields set RDB$FIELD_SUB_TYPE = 1\r\nwhere Rdb$Field_Name='D_B'"}));
    // In warnings the name is an identifier in double quotes with its single quote untouched; in
    // the statements above it is a literal with the quote doubled.
    EXPECT_EQ(warnings(s.comparer), QStringList({"Domain \"D'Q\": character length alter",
                                                 "Domain D_B: Blob SUB_TYPE difference"}));
    ASSERT_EQ(s.comparer.WrnScript().size(), 2);
    // A warning points to the very statement it belongs to, not merely to an equal text.
    EXPECT_EQ(s.comparer.WrnScript()[0].Statement, s.exec.GetStatement(0));

    // InterBase 5 changes a default through a temporary domain.
    ComparedSchemas ib(st_InterBase_5x, 1);
    TDmnData* mi = domain(ib.master, QStringLiteral("D_I"), iftInteger);
    mi->fData->setDefValue(QStringLiteral("7"));
    TDmnData* gi = domain(ib.target, QStringLiteral("D_I"), iftInteger);
    ib.pair();
    AlterDomainIB(ib.comparer, mi, gi);
    const QStringList texts = ib.texts();
    // The size is asserted first because the lines below index into the list.
    ASSERT_EQ(texts.size(), 3);
    // The order matters: the temporary domain has to exist while the update in the middle runs and
    // must be dropped last, so that the name is free for the next change.
    EXPECT_EQ(texts[0], "CREATE DOMAIN IBC$TEMP AS INTEGER");
    EXPECT_TRUE(texts[1].endsWith(QLatin1String("where RDB$FIELD_NAME='D_I'")));
    EXPECT_EQ(texts[2], "DROP DOMAIN IBC$TEMP");
    EXPECT_EQ(warnings(ib.comparer), QStringList({"Domain D_I: Default-value alter"}));
}

TEST(TDmnData, CreateAlterAndDropSteps) {
    ComparedSchemas s(st_Firebird_30, 3);
    TDmnData* kept = domain(s.master, QStringLiteral("D_KEPT"), iftInteger);
    // The two D_KEPT domains differ in their description alone, so altering must give a COMMENT
    // and no ALTER DOMAIN.
    kept->setDescription(QStringLiteral("Same type, new text"));
    domain(s.target, QStringLiteral("D_KEPT"), iftInteger);
    TDmnData* fresh = domain(s.master, QStringLiteral("D_NEW"), iftVarchar, 8);
    fresh->setDescription(QStringLiteral("Brand new"));
    domain(s.target, QStringLiteral("D_OLD"), iftSmallInt);
    // A view that uses the old domain and that the master has too is dropped and comes back.
    TViwData* tv = addObject<TViwData>(s.target, QStringLiteral("V_ITEMS"));
    // The view exists on both sides, so it is not meant to disappear: it has to make way for the
    // drop of D_OLD and be created again from the master.
    TViwData* mv = addObject<TViwData>(s.master, QStringLiteral("V_ITEMS"));
    // This link is the reason the view is touched at all; without it D_OLD would be dropped while
    // the view still used it.
    s.target.LinkDepend(tv, s.target.GetDomain(QStringLiteral("D_OLD")));
    s.pair();

    CreateDomains(s.comparer);
    EXPECT_EQ(s.texts(), QStringList({"/* Create Domains... */", "CREATE DOMAIN D_NEW AS VARCHAR(8)",
                                      "COMMENT ON DOMAIN D_NEW IS\r\n'Brand new'"}));
    // The flag set by the first call is what makes the second one below add nothing.
    EXPECT_TRUE(fresh->ObjCreated());
    const int afterCreate = s.exec.StatementsCount();
    CreateDomains(s.comparer);
    EXPECT_EQ(s.exec.StatementsCount(), afterCreate);

    AlterDomains(s.comparer);
    // No heading is written for the alterations, unlike for creating and dropping.
    EXPECT_EQ(s.texts(afterCreate), QStringList({"COMMENT ON DOMAIN D_KEPT IS\r\n'Same type, new text'"}));
    const int afterAlter = s.exec.StatementsCount();

    DropDomains(s.comparer);
    const QStringList drops = s.texts(afterAlter);
    SCOPED_TRACE(drops.join(QStringLiteral(" | ")).toStdString());
    ASSERT_FALSE(drops.isEmpty());
    EXPECT_EQ(drops.first(), "/* Drop domains... */");
    // The three positions are compared with each other below: view dropped, domain dropped, view
    // created. A missing entry gives -1, which the chain of comparisons, starting at afterAlter,
    // would catch.
    const int dropView = s.exec.indexOf(QStringLiteral("V_ITEMS"), odbDrop);
    const int dropDomain = s.exec.indexOf(QStringLiteral("D_OLD"), odbDrop);
    const int createView = s.exec.indexOf(QStringLiteral("V_ITEMS"), odbCreate);
    ASSERT_GE(dropView, afterAlter);
    EXPECT_LT(dropView, dropDomain);
    EXPECT_LT(dropDomain, createView);
    EXPECT_EQ(s.exec.GetStatement(dropDomain)->Text.join(kCRLF),
              "/* Drop: D_OLD (TDmnData) */\r\nDROP DOMAIN D_OLD");
    // The request to create the view again is cleared on both sides once it is done, so a later
    // step will not repeat it.
    EXPECT_FALSE(tv->ReCreate());
    EXPECT_FALSE(mv->ReCreate());
    EXPECT_TRUE(mv->ObjCreated());
}

// Each domain stands for one change: D_NAME grows and gets a new default, D_QTY changes type,
// check and nullability, D_FLAG becomes nullable, D_SHORT would shrink, D_TEXT grows in its own
// character set, D_ZERO loses its default, D_GONE goes and D_NEW comes.
TEST(TDmnData, DomainsChangedOnARealDatabase) {
    for (int dialect : {1, 3}) {
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        ComparedSchemas s(st_Firebird_30, dialect);
        // The target as it is.
        TDmnData* gName = domain(s.target, QStringLiteral("D_NAME"), iftVarchar, 20);
        gName->fData->setDefValue(QStringLiteral("'?'"));
        TDmnData* gQty = domain(s.target, QStringLiteral("D_QTY"), iftSmallInt);
        gQty->fData->CheckDef = QStringLiteral("(VALUE >= 0)");
        TDmnData* gFlag = domain(s.target, QStringLiteral("D_FLAG"), iftInteger);
        gFlag->fData->Nullable = false;
        domain(s.target, QStringLiteral("D_SHORT"), iftVarchar, 30);
        domain(s.target, QStringLiteral("D_GONE"), iftInteger);
        TDmnData* gText = domain(s.target, QStringLiteral("D_TEXT"), iftVarchar, 10);
        gText->fData->CharSet = QStringLiteral("UTF8");
        domain(s.target, QStringLiteral("D_ZERO"), iftInteger)->fData->setDefValue(QStringLiteral("0"));
        // D_NAME is in use by a column, so its change is tried on a domain that a table with data
        // depends on.
        TTblData* table = addObject<TTblData>(s.target, QStringLiteral("ITEMS"));
        TFldData* name = addColumn(table, QStringLiteral("NAME"));
        name->FieldType = iftDomain;
        name->DomainName = QStringLiteral("D_NAME");
        // The master as it should be.
        TDmnData* mName = domain(s.master, QStringLiteral("D_NAME"), iftVarchar, 40);
        mName->fData->setDefValue(QStringLiteral("'-'"));
        TDmnData* mQty = domain(s.master, QStringLiteral("D_QTY"), iftInteger);
        mQty->fData->CheckDef = QStringLiteral("(VALUE > 0)");
        mQty->fData->Nullable = false;
        domain(s.master, QStringLiteral("D_FLAG"), iftInteger);
        domain(s.master, QStringLiteral("D_SHORT"), iftVarchar, 10);
        domain(s.master, QStringLiteral("D_TEXT"), iftVarchar, 20)->fData->CharSet = QStringLiteral("UTF8");
        domain(s.master, QStringLiteral("D_ZERO"), iftInteger);
        TDmnData* mNew = domain(s.master, QStringLiteral("D_NEW"), iftNumeric);
        // The catalog's type for this domain depends on the dialect: dialect 1 stores
        // NUMERIC(15,2) as a double, type 27, and dialect 3 as a 64-bit integer, type 16. The
        // expected rows differ for that reason.
        mNew->fData->Precision = 15;
        mNew->fData->Scale = 2;
        mNew->fData->setDefValue(QStringLiteral("0"));

        DdlDatabase db(dialect);
        // The target's domains as they are, character sets included.
        s.target.IBServerOptions().IBCompareOptions.FldCharsetCompare = true;
        // Def leaves out the character set unless the comparison is on, so without the switch
        // D_TEXT would be created in the database's default set. It is switched off again before
        // pairing, so that the update runs without comparing character sets.
        for (TDmnData* d : s.target.Dmn)
            ASSERT_TRUE(db.exec(d->Def()));
        s.target.IBServerOptions().IBCompareOptions.FldCharsetCompare = false;
        // Confirms the starting point: 4 is the id of UTF8 in Firebird. Otherwise the final check
        // that D_TEXT keeps its set could pass or fail for the wrong reason.
        ASSERT_EQ(
            db.value(QStringLiteral("select rdb$character_set_id from rdb$fields where rdb$field_name = "
                                    "'D_TEXT'")),
            "4");
        // The table can be created only now, because its column refers to D_NAME.
        ASSERT_TRUE(db.exec(table->CreateDef()));
        ASSERT_TRUE(db.exec(QStringLiteral("insert into ITEMS (NAME) values ('abc')")));

        // From here on the models drive the changes: pairing, then the three steps, which only
        // record. The database stays as it was until db.run executes the collected statements.
        s.pair();
        CreateDomains(s.comparer);
        AlterDomains(s.comparer);
        DropDomains(s.comparer);
        ASSERT_TRUE(db.run(s.exec));

        // Name, type, character length, NOT NULL, default, check.
        EXPECT_EQ(
            db.rows(QStringLiteral(
                "select rdb$field_name, rdb$field_type, coalesce(rdb$character_length, 0), "
                "coalesce(rdb$null_flag, 0), cast(rdb$default_source as varchar(100)), "
                "cast(rdb$validation_source as varchar(100)) from rdb$fields where rdb$field_name starting "
                "with 'D_' order by 1")),
            QStringList({"D_FLAG|8|0|0|<null>|<null>", "D_NAME|37|40|0|DEFAULT '-'|<null>",
                         dialect == 1 ? "D_NEW|27|0|0|DEFAULT 0|<null>" : "D_NEW|16|0|0|DEFAULT 0|<null>",
                         "D_QTY|8|0|1|<null>|CHECK(VALUE > 0)",
                         // Not shortened: the server refuses it.
                         "D_SHORT|37|30|0|<null>|<null>", "D_TEXT|37|20|0|<null>|<null>",
                         "D_ZERO|8|0|0|<null>|<null>"}));
        // The longer text stays in its character set.
        EXPECT_EQ(
            db.value(QStringLiteral("select c.rdb$character_set_name from rdb$fields f join "
                                    "rdb$character_sets c on c.rdb$character_set_id = f.rdb$character_set_id "
                                    "where f.rdb$field_name = 'D_TEXT'")),
            "UTF8");
        // The row inserted before the update is still readable, so lengthening the domain kept the
        // column's data.
        EXPECT_EQ(db.value(QStringLiteral("select NAME from ITEMS")), "abc");
        // Two decimals are stored as a scale of -2 in both dialects, even though the storage type
        // differs.
        EXPECT_EQ(
            db.value(QStringLiteral("select rdb$field_scale from rdb$fields where rdb$field_name = 'D_NEW'")),
            "-2");
    }
}
