// Tests of the InterBase/Firebird keyword table and the quoting test by server version.
#include "src/common/dbcIBParser.h"

#include <gtest/gtest.h>

using namespace dravik;

namespace {

constexpr TIBSQLServerVersionType kAllVersions[] = {
    st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x,   st_Yaffil_1x,
    st_FireBird_15,  st_InterBase_7x, st_InterBase_75, st_Firebird_20,   st_Firebird_21,
    st_Firebird_25,  st_Firebird_30,  st_Firebird_40,  st_InterBase_2020};

// Synonyms share their code, so the parser can switch on either spelling.
static_assert(ibKeywordCode("INT") == ibKeywordCode("INTEGER"));
static_assert(ibKeywordCode("DESC") == ibKeywordCode("DESCENDING"));
static_assert(ibKeywordCode("CHAR") != ibKeywordCode("VARCHAR"));
static_assert(ibKeywordCode("NOT_A_KEYWORD") == 0);

} // namespace

TEST(dbcIBParser, KeywordCodesAreUniqueInTheKeywordRange) {
    for (const IBKeywordEntry& e : kIBKeywords) {
        EXPECT_GE(e.Code, 30) << e.Word;
        EXPECT_LE(e.Code, 255) << e.Word;
        EXPECT_NE(e.Code, kAssignSymbol) << e.Word;
        EXPECT_NE(e.Code, kDecFloatSymbol) << e.Word;
        for (const IBKeywordEntry& other : kIBKeywords) {
            if (other.Word != e.Word && other.Code == e.Code) {
                EXPECT_EQ(other.Versions, e.Versions) << e.Word << " shares its code with " << other.Word;
            }
        }
    }
}

TEST(dbcIBParser, KeywordsByServerVersion) {
    struct Case {
        const char* word;
        TIBSQLServerVersionType version;
        bool keyword;
    };
    const Case cases[] = {
        {"DOMAIN", st_Firebird_25, true},       {"DOMAIN", st_Firebird_30, false},
        {"domain", st_Firebird_25, true},       {"BINARY", st_Yaffil_1x, true},
        {"BINARY", st_Firebird_40, true},       {"BINARY", st_Firebird_25, false},
        {"TIME", st_InterBase_5x, false},       {"TIME", st_InterBase_6x, true},
        {"CASE", st_InterBase_6x, false},       {"CASE", st_Yaffil_1x, true},
        {"KEY", st_Firebird_30, false},         {"KEY", st_Firebird_40, true},
        {"ROLE", st_Firebird_25, false},        {"ROLE", st_InterBase_2020, true},
        {"DESCRIBE", st_InterBase_2020, false}, {"SELECT", st_InterBase_4x, true},
        {"_<charset>", st_Firebird_30, false},  {"MYTABLE", st_Firebird_30, false},
    };
    for (const Case& c : cases) {
        const int code = IBResWordForVersion(QString::fromLatin1(c.word), c.version);
        const int expected =
            c.keyword ? ibKeywordCode(QString::fromLatin1(c.word).toUpper().toStdString()) : kIdentSymbol;
        EXPECT_EQ(code, expected) << c.word;
    }
    EXPECT_EQ(IBResWordForVersion(QStringLiteral("int"), st_Firebird_30),
              IBResWordForVersion(QStringLiteral("INTEGER"), st_Firebird_30));
    EXPECT_TRUE(ibIsKeywordOfVersion(ibKeywordCode("SAVEPOINT"), st_FireBird_15));
    EXPECT_FALSE(ibIsKeywordOfVersion(ibKeywordCode("SAVEPOINT"), st_FireBird_1x));
}

TEST(dbcIBParser, NamesThatNeedQuotes) {
    struct Case {
        const char* name;
        TIBSQLServerVersionType version;
        bool quotes;
    };
    const Case cases[] = {
        {"", st_Firebird_30, false},
        {"MY_TABLE$1", st_Firebird_30, false},
        {"DOMAIN", st_Firebird_25, true},
        {"DOMAIN", st_Firebird_30, false},
        {"TRUE", st_Firebird_25, false},
        {"TRUE", st_Firebird_30, true},
        {"TRUE", st_Firebird_40, true},
        {"TRUE", st_InterBase_7x, true},
        {"TRUE", st_InterBase_75, true},
        {"TRUE", st_InterBase_2020, true},
        {"BINARY", st_Firebird_25, false},
        {"BINARY", st_Firebird_40, true},
        {"DESCRIBE", st_InterBase_2020, false},
        {"DESCRIPTION", st_InterBase_2020, true},
        {"ROLLBACK", st_Firebird_30, true},
        {"ROLLBACK", st_Yaffil_1x, false},
        {"RESTRICT", st_InterBase_4x, false},
        {"RESTRICT", st_InterBase_5x, true},
        {"OVER", st_Firebird_21, false},
        {"OVER", st_Firebird_25, true},
        {"WITHOUT", st_Firebird_30, false},
        {"WITHOUT", st_Firebird_40, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IBIdentNeedsQuotes(QString::fromLatin1(c.name), c.version), c.quotes)
            << c.name << " version " << int(c.version);

    // Characters outside the plain identifier set need quotes for every version.
    for (const char* name : {"MyTable", "1ABC", "A-B", "A B", "_A", "ÆRE"})
        for (TIBSQLServerVersionType v : kAllVersions)
            EXPECT_TRUE(IBIdentNeedsQuotes(QString::fromUtf8(name), v)) << name << " version " << int(v);
}
