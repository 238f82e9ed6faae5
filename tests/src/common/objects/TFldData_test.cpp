// Tests of the typed item: type texts and column clauses by server version and dialect, defaults,
// character sets, the type codes of the system tables, conversions, the column's cascade, and the
// columns its texts make on a real database.
#include "src/common/objects/TFldData.h"

#include <functional>
#include <gtest/gtest.h>

#include "tests/src/common/compared_schemas.h"
#include "tests/src/common/ddl_database.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// A Firebird schema of one version and dialect, with the suite's database character set.
struct Schema {
    TObjs objs;
    RecordingSQLExec exec;
    // Without arguments this gives Firebird 3.0 in dialect 3, for tests where neither matters.
    // Both values go into the options of objs, so an item's text depends on the schema it was
    // built on.
    explicit Schema(TIBSQLServerVersionType version = st_Firebird_30, int dialect = 3) {
        objs.setDatabaseType(dbInterBase);
        objs.IBServerOptions().SQLServerVersion = version;
        objs.IBServerOptions().SQLDialect = dialect;
        objs.IBServerOptions().setDBCharSet(QStringLiteral("WIN1252"));
        // The schema gets the address of a member of the same struct, so the two belong together
        // for the whole life of one Schema.
        objs.setSQLExec(&exec);
    }
};

// Makes a loose item: objs supplies the server options, but the item joins no table and the caller
// owns it. Types without a length leave charLength at 0.
std::unique_ptr<TFldData> item(TCustomObjs* objs, TDBFieldType type, int charLength = 0) {
    auto f = std::make_unique<TFldData>(objs);
    f->FieldType = type;
    f->CharLength = charLength;
    return f;
}

} // namespace

// Checks FieldTypeDef, which gives the bare type. Defaults, NOT NULL, checks and collations are
// added by TypeDef and have their own test below. Each case fills a fresh item through its setup
// function, so nothing carries over from the case before.
TEST(TFldData, TypeTexts) {
    struct Case {
        const char* name;
        TIBSQLServerVersionType version;
        int dialect;
        std::function<void(TFldData&)> setup;
        const char* expected;
    };
    auto type = [](TDBFieldType t, int length = 0) {
        // The values are captured by copy because the returned function runs later, in the loop,
        // when the parameters of this call are gone.
        return [t, length](TFldData& f) {
            f.FieldType = t;
            f.CharLength = length;
        };
    };
    auto blob = [](int subType, int segment) {
        // Sub-type 0 with segment 80 gives plain BLOB, while sub-type 1 with segment 100 writes
        // both clauses.
        return [subType, segment](TFldData& f) {
            f.FieldType = iftBlob;
            f.BlobSubType = subType;
            f.BlobSegSize = segment;
        };
    };
    auto numeric = [](TDBFieldType t, int precision, int scale) {
        // Zeros shorten the text: 18 and 2 give NUMERIC(18,2), 18 and 0 give NUMERIC(18), and 0
        // and 0 give NUMERIC with no brackets. DECFLOAT goes through the same helper, where 34 and
        // 0 both give the bare word and 16 is written out.
        return [t, precision, scale](TFldData& f) {
            f.FieldType = t;
            f.Precision = precision;
            f.Scale = scale;
        };
    };
    const Case cases[] = {
        {"char of one", st_Firebird_30, 3, type(iftChar, 1), "CHAR"},
        {"char", st_Firebird_30, 3, type(iftChar, 10), "CHAR(10)"},
        {"varchar without length", st_Firebird_30, 3, type(iftVarchar, 0), "VARCHAR"},
        {"varchar", st_Firebird_30, 1, type(iftVarchar, 20), "VARCHAR(20)"},
        {"cstring", st_Firebird_30, 3, type(iftCstring, 8), "CSTRING(8)"},
        {"plain blob", st_Firebird_30, 3, blob(0, 80), "BLOB"},
        {"text blob", st_Firebird_30, 3, blob(1, 100), "BLOB SUB_TYPE 1 SEGMENT SIZE 100"},
        {"numeric", st_Firebird_30, 3, numeric(iftNumeric, 18, 2), "NUMERIC(18,2)"},
        {"numeric without scale", st_Firebird_30, 3, numeric(iftNumeric, 18, 0), "NUMERIC(18)"},
        {"numeric without precision", st_Firebird_30, 3, numeric(iftNumeric, 0, 0), "NUMERIC"},
        {"decimal", st_Firebird_30, 1, numeric(iftDecimal, 9, 3), "DECIMAL(9,3)"},
        {"decfloat 34", st_Firebird_40, 3, numeric(iftDecFloat, 34, 0), "DECFLOAT"},
        {"decfloat 0", st_Firebird_40, 3, numeric(iftDecFloat, 0, 0), "DECFLOAT"},
        {"decfloat 16", st_Firebird_40, 3, numeric(iftDecFloat, 16, 0), "DECFLOAT(16)"},
        {"double", st_Firebird_30, 1, type(iftDoublePrecision), "DOUBLE PRECISION"},
        {"boolean", st_Firebird_30, 1, type(iftBoolean), "BOOLEAN"},
        {"unknown", st_Firebird_30, 3, type(iftUnknown), "? DataType"},
        // Dialect 1 has neither TIME nor TIMESTAMP; its DATE holds both.
        {"time in dialect 1", st_Firebird_30, 1, type(iftTime), "DATE"},
        {"timestamp in dialect 1", st_Firebird_30, 1, type(iftTimeStamp), "DATE"},
        {"date in dialect 1", st_Firebird_30, 1, type(iftDate), "DATE"},
        {"timestamp", st_Firebird_30, 3, type(iftTimeStamp), "TIMESTAMP"},
        {"time with time zone on 4.0", st_Firebird_40, 3,
         [](TFldData& f) {
             f.FieldType = iftTime;
             f.WithTimeZone = true;
         },
         "TIME WITH TIME ZONE"},
        {"time zone unknown to 3.0", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftTimeStamp;
             // The flag is set just as in the case before, but Firebird 3.0 has no types with a
             // time zone, so the clause has to be left out for the statement to be accepted.
             f.WithTimeZone = true;
         },
         "TIMESTAMP"},
        {"bigint", st_Firebird_30, 3, type(iftBigInt), "BIGINT"},
        {"bigint on InterBase 2020", st_InterBase_2020, 3, type(iftBigInt), "INTEGER"},
        {"array", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftInteger;
             // Each pair is the lower and upper bound of one dimension, so two pairs make a
             // two-dimensional array: {1, 10} and {0, 5} become [1:10, 0:5].
             f.ArrayBounds = {{1, 10}, {0, 5}};
         },
         "INTEGER [1:10, 0:5]"},
        {"array of a numeric", st_Firebird_30, 1,
         [](TFldData& f) {
             f.FieldType = iftNumeric;
             f.Precision = 9;
             f.Scale = 2;
             f.ArrayBounds = {{1, 3}};
         },
         "NUMERIC(9,2) [1:3]"},
        {"array of text", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftVarchar;
             f.CharLength = 10;
             // Length and bounds are kept apart: the length of 10 stays in round brackets with the
             // type, and the bounds 0 to 4 follow in square ones.
             f.ArrayBounds = {{0, 4}};
         },
         "VARCHAR(10) [0:4]"},
        {"binary on 4.0", st_Firebird_40, 3, type(iftBinary, 8), "BINARY(8)"},
        {"varbinary on 4.0", st_Firebird_40, 3, type(iftVarBinary, 16), "VARBINARY(16)"},
        // Before 4.0 the same data is text in the character set OCTETS.
        {"binary on 3.0", st_Firebird_30, 1, type(iftBinary, 8), "CHAR(8) CHARACTER SET OCTETS"},
        {"varbinary on 3.0", st_Firebird_30, 3, type(iftVarBinary, 16), "VARCHAR(16) CHARACTER SET OCTETS"},
        {"domain", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftDomain;
             f.DomainName = QStringLiteral("D_NAME");
         },
         "D_NAME"},
        {"domain with a reserved name", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftDomain;
             // ORDER is an SQL keyword, so it needs quotes in dialect 3 even though it is all
             // upper case, unlike D_NAME above.
             f.DomainName = QStringLiteral("ORDER");
         },
         "\"ORDER\""},
        {"type of a domain", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftDomain;
             f.TypeOf = true;
             f.DomainName = QStringLiteral("D_NAME");
         },
         "TYPE OF D_NAME"},
        {"type of a column", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftDomain;
             f.TypeOf = true;
             f.TypeOfTbl = QStringLiteral("ORDERS");
             // A table and column name turn TYPE OF into TYPE OF COLUMN. The two names are quoted
             // separately: ORDERS is plain upper case and stays bare, while the mixed-case Note
             // would be folded to NOTE without its quotes.
             f.TypeOfFld = QStringLiteral("Note");
         },
         "TYPE OF COLUMN ORDERS.\"Note\""},
        {"computed", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftInteger;
             // A body makes the item computed, and the expression then replaces the type: INTEGER
             // does not show up in the text, because the server works out the type itself.
             f.setBody(QStringLiteral("(A + B)"));
         },
         "COMPUTED BY (A + B)"},
        {"returned parameter", st_Firebird_30, 3,
         [](TFldData& f) {
             f.FieldType = iftInteger;
             // A parameter number above 0 also takes the place of the type, so the text refers to
             // argument 2 and INTEGER is not written.
             f.FncParameter = 2;
         },
         "PARAMETER 2"},
    };
    for (const Case& c : cases) {
        // Version and dialect sit in the schema's options, so each case needs a schema of its own.
        Schema s(c.version, c.dialect);
        TFldData f(&s.objs);
        c.setup(f);
        EXPECT_EQ(f.FieldTypeDef(), c.expected) << c.name;
    }

    // An external function's blob argument never carries a segment size.
    Schema s;
    TUdfData udf(&s.objs);
    // The owner passed here makes the difference: an item without one wrote SEGMENT SIZE 100 for
    // the same sub-type and segment in the table above.
    TFldData arg(&s.objs, &udf);
    arg.FieldType = iftBlob;
    arg.BlobSubType = 1;
    arg.BlobSegSize = 100;
    EXPECT_EQ(arg.FieldTypeDef(), "BLOB SUB_TYPE 1");
}

// Checks TypeDef, which puts the clauses after the type in a fixed order: character set, default,
// NOT NULL, check, and the collation after the default. The order matters because the server's
// grammar expects the clauses in their places.
TEST(TFldData, ColumnClauses) {
    struct Case {
        const char* name;
        TIBSQLServerVersionType version;
        // Goes into FldCharsetCompare. When it is off, both the character set and the collation
        // are left out of the text, as the two UTF8 cases show: they hold the same set and
        // collation, but one ends as plain VARCHAR(20).
        bool charsetCompare;
        std::function<void(TFldData&)> setup;
        const char* expected;
    };
    const Case cases[] = {
        {"default, not null and check", st_Firebird_30, false,
         [](TFldData& f) {
             f.FieldType = iftVarchar;
             f.CharLength = 20;
             f.setDefValue(QStringLiteral("'x'"));
             f.Nullable = false;
             f.CheckDef = QStringLiteral("(VALUE <> '')");
         },
         "VARCHAR(20) DEFAULT 'x' NOT NULL CHECK(VALUE <> '')"},
        {"a dialect-1 string default", st_Firebird_30, false,
         [](TFldData& f) {
             f.FieldType = iftVarchar;
             f.CharLength = 10;
             // Dialect 1 allows strings in double quotes, which dialect 3 reads as names. The
             // default is therefore rewritten with single quotes, and the apostrophe inside is
             // doubled: "it's" becomes 'it''s'.
             f.setDefValue(QStringLiteral("\"it's\""));
         },
         "VARCHAR(10) DEFAULT 'it''s'"},
        {"a number default", st_Firebird_30, false,
         [](TFldData& f) {
             f.FieldType = iftInteger;
             f.setDefValue(QStringLiteral("0"));
         },
         "INTEGER DEFAULT 0"},
        {"no default before 2.5", st_Firebird_21, false,
         [](TFldData& f) {
             f.FieldType = iftInteger;
             f.setDefValue(QStringLiteral("0"));
         },
         "INTEGER"},
        {"character set compared", st_Firebird_30, true,
         [](TFldData& f) {
             f.FieldType = iftVarchar;
             f.CharLength = 20;
             f.CharSet = QStringLiteral("UTF8");
             f.Collation = QStringLiteral("UNICODE_CI");
             f.setDefValue(QStringLiteral("'a'"));
         },
         "VARCHAR(20) CHARACTER SET UTF8 DEFAULT 'a' COLLATE UNICODE_CI"},
        {"character set not compared", st_Firebird_30, false,
         [](TFldData& f) {
             f.FieldType = iftVarchar;
             f.CharLength = 20;
             f.CharSet = QStringLiteral("UTF8");
             f.Collation = QStringLiteral("UNICODE_CI");
         },
         "VARCHAR(20)"},
        {"database character set with a collation", st_Firebird_30, true,
         [](TFldData& f) {
             f.FieldType = iftChar;
             f.CharLength = 4;
             // This is the schema's own database character set, yet it is still written when it
             // stands beside a collation.
             f.CharSet = QStringLiteral("WIN1252");
             f.Collation = QStringLiteral("PXW_INTL");
         },
         "CHAR(4) CHARACTER SET WIN1252 COLLATE PXW_INTL"},
        {"identity on 3.0", st_Firebird_30, false,
         [](TFldData& f) {
             f.FieldType = iftInteger;
             f.Identity = true;
             // Nullable is off, but NOT NULL is not expected in the text, since the identity
             // clause already implies it.
             f.Nullable = false;
         },
         "INTEGER GENERATED BY DEFAULT AS IDENTITY"},
        // 4.0 accepts the same identity clause.
        {"identity on 4.0", st_Firebird_40, false,
         [](TFldData& f) {
             f.FieldType = iftBigInt;
             f.Identity = true;
             f.Nullable = false;
         },
         "BIGINT GENERATED BY DEFAULT AS IDENTITY"},
        {"passing modes", st_Firebird_30, false,
         [](TFldData& f) {
             f.FieldType = iftInteger;
             f.FncByDescriptor = true;
             f.FncByValue = true;
         },
         "INTEGER BY DESCRIPTOR BY VALUE"},
    };
    for (const Case& c : cases) {
        Schema s(c.version, 3);
        // The switch belongs to the schema and not to the item, so it has to be set before the
        // text is asked for.
        s.objs.IBServerOptions().IBCompareOptions.FldCharsetCompare = c.charsetCompare;
        TFldData f(&s.objs);
        c.setup(f);
        EXPECT_EQ(f.TypeDef(), c.expected) << c.name;
    }

    // A routine's parameter gives its default with "=".
    Schema s;
    TPrcData prc(&s.objs);
    // The procedure passed as owner turns this item into a parameter. The same type and default
    // without an owner gave INTEGER DEFAULT 0 above.
    TFldData param(&s.objs, &prc);
    param.setObjName(QStringLiteral("A"));
    param.FieldType = iftInteger;
    param.setDefValue(QStringLiteral("0"));
    EXPECT_EQ(param.Def(), "A INTEGER = 0");

    // A domain-typed column keeps a default of its own; an inherited one was cleared when read.
    TDmnData* dmn = addObject<TDmnData>(s.objs, QStringLiteral("D_QTY"));
    dmn->fData->FieldType = iftInteger;
    // The domain's default of 0 must not be repeated by the column, whose text stays at D_QTY.
    // Once the column gets a default of 5, that one is written after the domain's name.
    dmn->fData->setDefValue(QStringLiteral("0"));
    TFldData col(&s.objs);
    col.FieldType = iftDomain;
    col.DomainName = QStringLiteral("D_QTY");
    EXPECT_EQ(col.TypeDef(), "D_QTY");
    col.setDefValue(QStringLiteral("5"));
    col.Nullable = false;
    EXPECT_EQ(col.TypeDef(), "D_QTY DEFAULT 5 NOT NULL");
}

TEST(TFldData, ColumnStatementsQuoteByDialect) {
    for (int dialect : {1, 3}) {
        ComparedSchemas s(st_Firebird_30, dialect);
        // The prefix is set on the target's side while the column lives in the master, and the two
        // statements differ for that reason: adding the column names P_ORDER, but dropping it
        // names the table as ORDER.
        s.targetStructure.setdb_prefix(QStringLiteral("P_"));
        TTblData* table = addObject<TTblData>(s.master, QStringLiteral("ORDER"));
        TFldData* note = addColumn(table, QStringLiteral("Note"));
        note->FieldType = iftVarchar;
        note->CharLength = 40;
        // Dialect 1 has no quoted names, so Note and ORDER stay bare there. In dialect 3 both need
        // quotes, one for its mixed case and the other as a keyword. P_ORDER is neither, so the
        // ADD statement leaves the table unquoted in both dialects.
        const bool q = dialect == 3;
        EXPECT_EQ(note->Def(), q ? "\"Note\" VARCHAR(40)" : "Note VARCHAR(40)");
        // The table as the other side knows it: with the target's name prefix.
        EXPECT_EQ(note->CreateDef(), "ALTER TABLE P_ORDER ADD " + note->Def());
        EXPECT_EQ(note->DropDef(), q ? "ALTER TABLE \"ORDER\" DROP \"Note\"" : "ALTER TABLE ORDER DROP Note");
        // The caption is meant for display and carries no quotes in either dialect.
        EXPECT_EQ(note->Caption(), "Note");
        // A column of a table has its sequence object; other items have none.
        EXPECT_NE(note->SeqData, nullptr);
        EXPECT_EQ(TFldData(&s.master).SeqData, nullptr);
    }
}

// Maps the numeric type codes of the system tables to field types. The sub-type splits codes 14
// and 37, where 1 means binary data instead of text, and the dialect splits code 35, which is
// TIMESTAMP in dialect 3 and DATE in dialect 1. A code that is not known, such as 99, gives
// iftUnknown.
TEST(TFldData, TypesOfServerCodes) {
    struct Case {
        int type;
        int subType;
        int dialect;
        TDBFieldType expected;
        bool timeZone;
    };
    const Case cases[] = {
        {7, 0, 3, iftSmallInt, false},  {8, 0, 3, iftInteger, false},   {9, 0, 3, iftQuad, false},
        {10, 0, 3, iftFloat, false},    {12, 0, 3, iftDate, false},     {13, 0, 3, iftTime, false},
        {14, 0, 3, iftChar, false},     {14, 1, 3, iftBinary, false},   {16, 0, 3, iftBigInt, false},
        {17, 0, 3, iftBoolean, false},  {23, 0, 1, iftBoolean, false},  {24, 0, 3, iftDecFloat, false},
        {25, 0, 3, iftDecFloat, false}, {26, 0, 3, iftNumeric, false},  {27, 0, 1, iftDoublePrecision, false},
        {28, 0, 3, iftTime, true},      {29, 0, 3, iftTimeStamp, true}, {35, 0, 3, iftTimeStamp, false},
        {35, 0, 1, iftDate, false},     {37, 0, 3, iftVarchar, false},  {37, 1, 3, iftVarBinary, false},
        {40, 0, 3, iftCstring, false},  {261, 1, 3, iftBlob, false},    {99, 0, 3, iftUnknown, false},
    };
    for (const Case& c : cases) {
        Schema s(st_Firebird_30, c.dialect);
        TFldData f(&s.objs);
        // The call returns the type but also sets WithTimeZone on the item, so the flag can be
        // checked only after it. Code 28 gives iftTime with the flag on, and code 13 gives iftTime
        // with it off.
        EXPECT_EQ(f.FldTypeFromIbType(c.type, c.subType), c.expected) << c.type << "/" << c.subType;
        EXPECT_EQ(f.WithTimeZone, c.timeZone) << c.type;
    }
}

TEST(TFldData, DefaultCharacterSetsAndCollationsAreNotKept) {
    Schema s;
    struct Case {
        TDBFieldType type;
        int subType;
        const char* charset;
        const char* collation;
        // An empty value here means that GetCharsetCollation took the given name for a default, or
        // for one that does not apply to the type, and did not store it.
        const char* keptCharset;
        const char* keptCollation;
    };
    const Case cases[] = {
        {iftVarchar, 0, "UTF8", "UTF8", "UTF8", ""}, // the set's default collation
        {iftVarchar, 0, "UTF8", "UNICODE_CI", "UTF8", "UNICODE_CI"},
        {iftChar, 0, "WIN1252", "PXW_INTL", "", "PXW_INTL"}, // the database's set
        {iftBlob, 1, "WIN1252", "WIN1252", "", ""},
        {iftBlob, 0, "NONE", "NONE", "", ""}, // not text: no collation
        {iftInteger, 0, "", "X", "", ""},
    };
    for (const Case& c : cases) {
        TFldData f(&s.objs);
        f.FieldType = c.type;
        f.BlobSubType = c.subType;
        f.GetCharsetCollation(4, QString::fromLatin1(c.charset), 3, QString::fromLatin1(c.collation));
        EXPECT_EQ(f.CharSet, c.keptCharset) << c.charset << " " << c.collation;
        EXPECT_EQ(f.Collation, c.keptCollation) << c.charset << " " << c.collation;
        // An id goes along with its name: where the name is dropped, the id must be 0. For WIN1252
        // with PXW_INTL the set is the database's own, so the ids end as 0 and 3.
        EXPECT_EQ(f.CharSetID, f.CharSet.isEmpty() ? 0 : 4);
        EXPECT_EQ(f.CollationID, f.Collation.isEmpty() ? 0 : 3);
    }

    // A column keeps no collation its domain already has; NONE counts as default without a
    // database character set; a computed column keeps neither.
    TDmnData* dmn = addObject<TDmnData>(s.objs, QStringLiteral("D_TEXT"));
    dmn->fData->FieldType = iftVarchar;
    dmn->fData->CharSet = QStringLiteral("UTF8");
    dmn->fData->Collation = QStringLiteral("UNICODE_CI");
    TFldData col(&s.objs);
    col.FieldType = iftDomain;
    col.DomainName = QStringLiteral("D_TEXT");
    // The column's own type is iftDomain, so this answer and the next one have to come from the
    // VARCHAR behind D_TEXT.
    EXPECT_TRUE(col.IsCharType());
    EXPECT_EQ(col.DefaultCharSet(), "UTF8");
    col.GetCharsetCollation(4, QStringLiteral("UTF8"), 3, QStringLiteral("UNICODE_CI"));
    // Just the collation is dropped as a repeat of the domain's. The character set stays, although
    // the domain has the same one.
    EXPECT_EQ(col.Collation, "");
    EXPECT_EQ(col.CharSet, "UTF8");
    // This changes the schema that the items above share, so it must follow the checks that count
    // on WIN1252 as the database's set.
    s.objs.IBServerOptions().setDBCharSet(QString());
    TFldData none(&s.objs);
    none.FieldType = iftChar;
    none.GetCharsetCollation(0, QStringLiteral("NONE"), 0, QStringLiteral("NONE"));
    EXPECT_EQ(none.CharSet, "");
    EXPECT_EQ(none.DefaultCharSet(), "");
    TFldData computed(&s.objs);
    computed.FieldType = iftVarchar;
    // The body has to be set before the next call, because it marks the item as computed. The same
    // set and collation on a plain VARCHAR are both kept, as the second case shows.
    computed.setBody(QStringLiteral("(A || B)"));
    computed.GetCharsetCollation(4, QStringLiteral("UTF8"), 3, QStringLiteral("UNICODE_CI"));
    EXPECT_EQ(computed.CharSet, "");
    EXPECT_EQ(computed.Collation, "");
}

TEST(TFldData, ConversionsThatCanLoseData) {
    Schema s;
    struct Case {
        TDBFieldType from;
        int fromLength;
        TDBFieldType to;
        int toLength;
        // A result of -1 marks a change that can lose data, 0 no difference and 1 a change that is
        // accepted. VARCHAR(20) to VARCHAR(40) gives 1, the way back gives -1, and CHAR(10) to
        // CHAR(10) gives 0.
        int expected;
    };
    const Case cases[] = {
        {iftVarchar, 20, iftVarchar, 40, 1},
        {iftVarchar, 40, iftVarchar, 20, -1},
        {iftChar, 10, iftChar, 10, 0},
        {iftChar, 10, iftVarchar, 5, 1},
        {iftInteger, 0, iftBigInt, 0, 1},
        {iftInteger, 0, iftSmallInt, 0, -1},
        {iftInteger, 0, iftDoublePrecision, 0, -1},
        {iftBigInt, 0, iftInteger, 0, -1},
        {iftSmallInt, 0, iftInteger, 0, 1},
        {iftSmallInt, 0, iftVarchar, 10, -1},
        {iftFloat, 0, iftDoublePrecision, 0, 1},
        {iftFloat, 0, iftInteger, 0, -1},
        {iftDoublePrecision, 0, iftFloat, 0, -1},
        {iftBlob, 0, iftVarchar, 10, -1},
        {iftVarchar, 10, iftInteger, 0, -1},
        {iftDate, 0, iftTimeStamp, 0, 1},
    };
    for (const Case& c : cases) {
        auto from = item(&s.objs, c.from, c.fromLength);
        auto to = item(&s.objs, c.to, c.toLength);
        // The method is called on the new item and gets the old one as its argument. Swapping them
        // turns the question around: INTEGER to BIGINT gives 1, but BIGINT to INTEGER gives -1.
        EXPECT_EQ(to->CheckConversion(from.get()), c.expected)
            << fieldTypeName(c.from).toStdString() << "(" << c.fromLength << ") -> "
            << fieldTypeName(c.to).toStdString() << "(" << c.toLength << ")";
    }
    // A numeric compares by its storage; different array bounds can always lose data.
    auto money = item(&s.objs, iftNumeric);
    // NUMERIC alone does not tell how wide the values are. With INTEGER as storage the change to
    // BIGINT gives 1 and the change back gives -1, the same as for the plain types.
    money->NumericFieldType = iftInteger;
    auto big = item(&s.objs, iftBigInt);
    EXPECT_EQ(big->CheckConversion(money.get()), 1);
    EXPECT_EQ(money->CheckConversion(big.get()), -1);
    auto plain = item(&s.objs, iftInteger);
    auto array = item(&s.objs, iftInteger);
    array->ArrayBounds = {{1, 3}};
    EXPECT_TRUE(array->ArrayBoundsDiff(plain.get()));
    // Both items are INTEGER, which would be no change by type alone, so the -1 comes from the
    // bounds.
    EXPECT_EQ(array->CheckConversion(plain.get()), -1);

    // Domains stand in for domain-typed items; a missing domain gives 1.
    LinkedSchemas l;
    TDmnData* wide = addObject<TDmnData>(l.master, QStringLiteral("D"));
    wide->fData->FieldType = iftInteger;
    TDmnData* narrow = addObject<TDmnData>(l.target, QStringLiteral("D"));
    narrow->fData->FieldType = iftBigInt;
    auto m = item(&l.master, iftDomain);
    m->DomainName = QStringLiteral("D");
    auto t = item(&l.target, iftDomain);
    t->DomainName = QStringLiteral("D");
    // Both items name D, but each is looked up in its own schema: INTEGER in the master and BIGINT
    // in the target. The check therefore goes from BIGINT to INTEGER and gives -1, like the plain
    // pair above.
    EXPECT_EQ(m->CheckConversion(t.get()), -1);
    t->DomainName = QStringLiteral("MISSING");
    EXPECT_EQ(m->CheckConversion(t.get()), 1);
}

TEST(TFldData, AssignCopiesTheItemButNotItsPlace) {
    Schema s;
    TTblData table(&s.objs);
    TFldData src(&s.objs, &table);
    src.setObjName(QStringLiteral("AMOUNT"));
    src.FieldType = iftNumeric;
    src.NumericFieldType = iftInteger;
    src.Precision = 9;
    src.Scale = 2;
    src.Nullable = false;
    // Written in dialect-1 style on purpose: the copy must give it back as '0' in single quotes,
    // both in its text and from DefValue.
    src.setDefValue(QStringLiteral("\"0\""));
    src.DomainName = QStringLiteral("D");
    src.setDescription(QStringLiteral("Money"));
    src.Identity = true;
    src.PositionTarget = 4;
    src.OwnName = QStringLiteral("T");
    src.ArrayBounds = {{1, 2}};
    TFldData copy(&s.objs);
    copy.Assign(&src);
    EXPECT_EQ(copy.ObjName(), "AMOUNT");
    // NOT NULL is missing because the identity clause implies it, and the bounds [1:2] are missing
    // because Assign does not carry array bounds over.
    EXPECT_EQ(copy.Def(), "AMOUNT NUMERIC(9,2) GENERATED BY DEFAULT AS IDENTITY DEFAULT '0'");
    EXPECT_EQ(copy.DefValue(), "'0'");
    EXPECT_EQ(copy.Description(), "Money");
    EXPECT_TRUE(copy.Identity);
    // From here on come the values that stay behind. Storage type, target position and owner fall
    // back to their unset values, which is -1 for the position, so the copy can be placed in
    // another table.
    EXPECT_EQ(copy.NumericFieldType, iftUnknown);
    EXPECT_EQ(copy.PositionTarget, -1);
    EXPECT_EQ(copy.OwnName, "");
    EXPECT_EQ(copy.OwnObj, nullptr);
    EXPECT_TRUE(copy.ArrayBounds.empty());

    TFldData typeOnly(&s.objs);
    // Set to the opposite of src, so the check below shows that AssignDataType leaves the
    // nullability alone.
    typeOnly.Nullable = true;
    typeOnly.AssignDataType(&src);
    EXPECT_EQ(typeOnly.FieldTypeDef(), "NUMERIC(9,2)");
    // The domain's name is copied along with the type, although the text does not use it while
    // FieldType is iftNumeric.
    EXPECT_EQ(typeOnly.DomainName, "D");
    EXPECT_TRUE(typeOnly.Nullable);
    EXPECT_EQ(typeOnly.DefValue(), "");
}

// ---------------------------------------------------------------------------------------------
// The column's cascade

TEST(TFldData, DroppingAColumnEmptiesAndDropsWhatUsesItFirst) {
    LinkedSchemas s;
    TTblData* table = addObject<TTblData>(s.target, QStringLiteral("ORDERS"));
    TFldData* qty = addColumn(table, QStringLiteral("QTY"));
    qty->FieldType = iftInteger;
    TFldData* total = addColumn(table, QStringLiteral("TOTAL"));
    // TOTAL is computed from QTY, and the server would refuse to drop QTY while this expression
    // uses it.
    total->setBody(QStringLiteral("(QTY * 2)"));
    TPrcData* prc = addObject<TPrcData>(s.target, QStringLiteral("P_QTY"));
    prc->setBody(QStringLiteral("BEGIN SELECT QTY FROM ORDERS INTO :Q; END"));
    auto idx = std::make_unique<TIdxData>(&s.target);
    idx->setObjName(QStringLiteral("IX_QTY"));
    idx->TblName = QStringLiteral("ORDERS");
    // AddObj takes over ownership and returns a plain pointer, which the link below needs.
    TIdxData* index = s.target.AddObj(std::move(idx));
    TViwData* view = addObject<TViwData>(s.target, QStringLiteral("V_ORDERS"));
    // The first argument is the user and the second the object used, with the column as an
    // optional third. The view is linked to the table without a column, yet it must also go when
    // QTY is dropped.
    s.target.LinkDepend(prc, table, QStringLiteral("QTY"));
    s.target.LinkDepend(total, table, QStringLiteral("QTY"));
    s.target.LinkDepend(index, table, QStringLiteral("QTY"));
    s.target.LinkDepend(view, table);

    // This one call runs the whole cascade. The checks below read the recorded statements, where
    // the position in the list is the order of execution.
    qty->DropDependDef();
    const RecordingSQLExec& e = s.exec;
    SCOPED_TRACE(e.trace().toStdString());
    const int emptyComment = [&] {
        for (size_t i = 0; i < e.calls.size(); ++i)
            if (e.calls[i].text == "/* Empty P_QTY for drop ORDERS(QTY) */")
                return int(i);
        // Returning -1 lets the assertion after the lambda stop the test before the position is
        // used as an index.
        return -1;
    }();
    ASSERT_GE(emptyComment, 0);
    // The comment must come directly before its statement, so the next call is the one that
    // empties P_QTY. The procedure is emptied and not dropped, which removes its use of QTY but
    // keeps the procedure itself.
    EXPECT_EQ(e.calls[size_t(emptyComment) + 1].objName, "P_QTY");
    EXPECT_EQ(e.calls[size_t(emptyComment) + 1].operation, odbEmpty);
    // The model has to follow the script, so later steps can see that the body is gone.
    EXPECT_TRUE(prc->hasEmptyBody());
    const int dropTotal = e.indexOf(QStringLiteral("TOTAL"), odbDrop);
    const int dropTotalComment = [&] {
        for (size_t i = 0; i < e.calls.size(); ++i)
            if (e.calls[i].text == "/* Drop ORDERS(TOTAL) for drop ORDERS(QTY) */")
                return int(i);
        return -1;
    }();
    ASSERT_GT(dropTotalComment, emptyComment);
    EXPECT_LT(dropTotalComment, dropTotal);
    EXPECT_GE(e.indexOf(QStringLiteral("IX_QTY"), odbDrop), 0);
    EXPECT_GE(e.indexOf(QStringLiteral("V_ORDERS"), odbDrop), 0);
    const int dropQty = e.indexOf(QStringLiteral("QTY"), odbDrop);
    ASSERT_GE(dropQty, 0);
    // Being last proves that everything else, the index and the view included, was handled before
    // the column itself.
    EXPECT_EQ(dropQty, int(e.calls.size()) - 1);
    EXPECT_EQ(e.calls.back().text, "ALTER TABLE ORDERS DROP QTY");
    // The object's name is just QTY, so the table it belongs to is recorded separately.
    EXPECT_EQ(e.calls.back().ownName, "ORDERS");
    EXPECT_FALSE(qty->ObjCreated());
    // A removed column changes the column order.
    EXPECT_TRUE(table->UpdateFieldPosition());
    // Dropping a column must not mark its table as gone.
    EXPECT_TRUE(table->ObjCreated());
}

TEST(TFldData, CreatingAColumnCreatesItsDomainAndFunctionsFirst) {
    LinkedSchemas s;
    TDmnData* dmn = addObject<TDmnData>(s.master, QStringLiteral("D_QTY"));
    dmn->fData->FieldType = iftSmallInt;
    // Marks the domain as not yet in the database, so it has to be created. The table is not
    // marked this way, and its columns are therefore added with ALTER TABLE.
    dmn->setObjCreated(false);
    TUdfData* udf = addObject<TUdfData>(s.master, QStringLiteral("F_ROUND"));
    udf->setObjCreated(false);
    TTblData* table = addObject<TTblData>(s.master, QStringLiteral("ORDERS"));
    TFldData* qty = addColumn(table, QStringLiteral("QTY"));
    qty->FieldType = iftDomain;
    // Naming the domain is enough for the cascade to find it. The function has to be linked by
    // hand further down, since it appears just inside the text of an expression.
    qty->DomainName = QStringLiteral("D_QTY");
    qty->setObjCreated(false);
    TFldData* rounded = addColumn(table, QStringLiteral("R"));
    rounded->setBody(QStringLiteral("(F_ROUND(QTY))"));
    rounded->setObjCreated(false);
    s.master.LinkDepend(rounded, udf);

    qty->CreateDependDef();
    rounded->CreateDependDef();
    const RecordingSQLExec& e = s.exec;
    SCOPED_TRACE(e.trace().toStdString());
    const int domain = e.indexOf(QStringLiteral("D_QTY"), odbCreate);
    const int column = e.indexOf(QStringLiteral("QTY"), odbCreate);
    // Stops the test if the domain was not created, because the position is used as an index
    // below.
    ASSERT_GE(domain, 0);
    EXPECT_LT(domain, column);
    EXPECT_EQ(e.calls[size_t(domain)].text, "CREATE DOMAIN D_QTY AS SMALLINT");
    EXPECT_EQ(e.calls[size_t(column)].text, "ALTER TABLE ORDERS ADD QTY D_QTY");
    EXPECT_EQ(e.calls[size_t(column)].objType, dboField);
    EXPECT_EQ(e.calls[size_t(column)].ownName, "ORDERS");
    EXPECT_LT(e.indexOf(QStringLiteral("F_ROUND"), odbCreate), e.indexOf(QStringLiteral("R"), odbCreate));
    // Both columns have been created by now, and the domain must not have been created a second
    // time.
    EXPECT_EQ(e.count(QStringLiteral("D_QTY"), odbCreate), 1);
}

// ---------------------------------------------------------------------------------------------
// On a real database

TEST(TFldData, ColumnTextsMakeTheIntendedColumns) {
    // Each dialect gets its own model and its own database, because the dialect changes the texts
    // as well as the types the server stores.
    for (int dialect : {1, 3}) {
        SCOPED_TRACE("dialect " + std::to_string(dialect));
        Schema s(st_Firebird_30, dialect);
        TTblData* table = addObject<TTblData>(s.objs, QStringLiteral("T_COLUMNS"));
        // Columns are added in the order of these calls, and the expected rows rely on that order.
        // The setup may be left out, so it is tested before use: calling an empty std::function
        // throws.
        auto add = [&](const char* name, TDBFieldType type, std::function<void(TFldData&)> setup = {}) {
            TFldData* f = addColumn(table, QString::fromLatin1(name));
            f->FieldType = type;
            if (setup)
                setup(*f);
            return f;
        };
        add("ID", iftInteger, [](TFldData& f) { f.Nullable = false; });
        add("NAME", iftVarchar, [](TFldData& f) {
            f.CharLength = 30;
            f.setDefValue(QStringLiteral("'none'"));
            f.Nullable = false;
        });
        // Length 1 is written as plain CHAR, and the server reads that as one character, hence the
        // 1 in the expected row.
        add("CODE", iftChar, [](TFldData& f) { f.CharLength = 1; });
        add("AMOUNT", iftNumeric, [](TFldData& f) {
            f.Precision = 15;
            f.Scale = 2;
        });
        add("RATE", iftDoublePrecision);
        add("QTY", iftSmallInt, [](TFldData& f) { f.setDefValue(QStringLiteral("0")); });
        add("MADE", iftTimeStamp);
        add("MEMO", iftBlob, [](TFldData& f) {
            f.BlobSubType = 1;
            f.BlobSegSize = 100;
        });
        // For Firebird 3.0 this becomes CHAR(8) CHARACTER SET OCTETS, so the row shows type code
        // 14 and length 8. The row does not contain the character set, which is why it is queried
        // separately further down.
        add("RAW", iftBinary, [](TFldData& f) { f.CharLength = 8; });
        add("FLAG", iftBoolean);
        add("SERIES", iftInteger, [](TFldData& f) { f.ArrayBounds = {{1, 3}}; });
        // The INTEGER given here does not reach the server, because a computed column is written
        // as its expression alone. In dialect 3 the stored type is therefore code 16 and not 8.
        add("DOUBLED", iftInteger, [](TFldData& f) { f.setBody(QStringLiteral("(QTY * 2)")); });
        add("KEYNO", iftInteger, [](TFldData& f) {
            f.Identity = true;
            f.Nullable = false;
        });
        // The mixed-case name needs quotes, which dialect 1 does not have, so this column and its
        // expected row exist in dialect 3 alone.
        if (dialect == 3)
            add("Note", iftVarchar, [](TFldData& f) { f.CharLength = 5; });

        DdlDatabase db(dialect);
        // The rest of the loop reads this table, so there is no point in going on if the statement
        // fails.
        ASSERT_TRUE(db.exec(table->CreateDef()));
        // Name, type code, scale, character length, NOT NULL, default, computed expression,
        // sub-type, segment size, dimensions.
        const QStringList rows = db.rows(QStringLiteral(
            "select r.rdb$field_name, f.rdb$field_type, f.rdb$field_scale, coalesce(f.rdb$character_length, "
            "0), "
            "coalesce(r.rdb$null_flag, 0), cast(r.rdb$default_source as varchar(100)), "
            "cast(f.rdb$computed_source as varchar(100)), coalesce(f.rdb$field_sub_type, 0), "
            "coalesce(f.rdb$segment_length, 0), coalesce(f.rdb$dimensions, 0), coalesce(r.rdb$identity_type, "
            "-1) "
            "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
            "where r.rdb$relation_name = 'T_COLUMNS' order by r.rdb$field_position"));
        // Dialect 1 keeps a NUMERIC(15,2) as a scaled double (27) and DATE as a timestamp (35);
        // dialect 3 as a scaled BIGINT (16) and TIMESTAMP (35).
        QStringList expected = {
            "ID|8|0|0|1|<null>|<null>|0|0|0|-1",
            "NAME|37|0|30|1|DEFAULT 'none'|<null>|0|0|0|-1",
            "CODE|14|0|1|0|<null>|<null>|0|0|0|-1",
            dialect == 1 ? "AMOUNT|27|-2|0|0|<null>|<null>|0|0|0|-1"
                         : "AMOUNT|16|-2|0|0|<null>|<null>|1|0|0|-1",
            "RATE|27|0|0|0|<null>|<null>|0|0|0|-1",
            "QTY|7|0|0|0|DEFAULT 0|<null>|0|0|0|-1",
            "MADE|35|0|0|0|<null>|<null>|0|0|0|-1",
            "MEMO|261|0|0|0|<null>|<null>|1|100|0|-1",
            "RAW|14|0|8|0|<null>|<null>|0|0|0|-1",
            "FLAG|23|0|0|0|<null>|<null>|0|0|0|-1",
            "SERIES|8|0|0|0|<null>|<null>|0|0|1|-1",
            // The server types the expression itself: SMALLINT * 2 is INTEGER in dialect 1, BIGINT in 3.
            dialect == 1 ? "DOUBLED|8|0|0|0|<null>|(QTY * 2)|0|0|0|-1"
                         : "DOUBLED|16|0|0|0|<null>|(QTY * 2)|0|0|0|-1",
            // An identity column is NOT NULL by itself.
            "KEYNO|8|0|0|1|<null>|<null>|0|0|0|1",
        };
        if (dialect == 3)
            expected << "Note|37|0|5|0|<null>|<null>|0|0|0|-1";
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(
            db.value(QStringLiteral("select c.rdb$character_set_name from rdb$relation_fields r join "
                                    "rdb$fields f on f.rdb$field_name = r.rdb$field_source join "
                                    "rdb$character_sets c on c.rdb$character_set_id = f.rdb$character_set_id "
                                    "where r.rdb$relation_name = 'T_COLUMNS' and r.rdb$field_name = 'RAW'")),
            "OCTETS");

        // A column added and dropped again by its own statements.
        TFldData* extra = add("EXTRA", iftVarchar, [](TFldData& f) {
            f.CharLength = 12;
            // The double-quoted default must reach the server in single quotes. In dialect 3 the
            // server would otherwise take "x" for a name.
            f.setDefValue(QStringLiteral("\"x\""));
        });
        extra->OwnName = table->ObjName();
        // The column joined the model after the table was created in the database, so it gets
        // there by its own ALTER TABLE statement.
        ASSERT_TRUE(db.exec(extra->CreateDef()));
        EXPECT_EQ(
            db.value(QStringLiteral("select cast(rdb$default_source as varchar(50)) from rdb$relation_fields "
                                    "where rdb$relation_name = 'T_COLUMNS' and rdb$field_name = 'EXTRA'")),
            "DEFAULT 'x'");
        ASSERT_TRUE(db.exec(extra->DropDef()));
        EXPECT_EQ(
            db.value(QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = "
                                    "'T_COLUMNS' and rdb$field_name = 'EXTRA'")),
            "0");
    }
}
