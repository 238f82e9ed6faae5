// Tests of the comparer's shared vocabulary: set masks, option-record fragments, literals, version
// names and encodings.
#include "src/common/dbcTypes.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

using namespace dravik;

// Checks the helpers that generated SQL text is built from, by comparing their results with exact
// masks, strings and bytes. Each test builds its own values, so none depends on another or on a
// server. Spacing, line ends and option order are part of the expected text, so any change in them
// fails here.
TEST(dbcTypes, CompareSetMasksMatchTheStoredLayout) {
    EXPECT_EQ(kAllCmpObjTypes.mask(), 0x7FFFFFu);
    // The mask has one bit per member: 0x1C00 is bits 10 to 12, and coDescription below is bit 22,
    // the highest of the 23 in 0x7FFFFF. Inserting a member before these would shift the bits and
    // change the masks.
    EXPECT_EQ((TCmpObjSetType{coGrant, coRoleGrant, coUserGrant}).mask(), 0x1C00u);
    EXPECT_EQ((TCmpObjSetType{coPrimaryKey, coForeignKey, coUnique, coCheck}).mask(), 0x3C000u);
    EXPECT_EQ(TCmpObjSetType{coDescription}.mask(), 0x400000u);
    TGrantPrivilegeSet privileges{gntSelect, gntUsageOn};
    EXPECT_TRUE(privileges.contains(gntUsageOn));
    EXPECT_FALSE(privileges.contains(gntInsert));
}

TEST(dbcTypes, OptionRecordFragments) {
    TIndexOptions index;
    index.FillFactor = 80;
    EXPECT_EQ(index.Def(), "(FILLFACTOR = 80)");
    index.PadIndex = true;
    index.MaxDop = 2;
    index.Using = QStringLiteral("btree");
    // Options come out in a fixed order, not the order of assignment: PadIndex was set after
    // FillFactor yet is printed first. Using never appears in this text.
    EXPECT_EQ(index.Def(), "(PAD_INDEX = ON, FILLFACTOR = 80, MAXDOP = 2)");
    index.Clear();
    EXPECT_EQ(index.Def(), "");
    // Clear empties what Def prints but keeps Using.
    EXPECT_EQ(index.Using, "btree");

    TTableSpace space;
    EXPECT_TRUE(space.IsEmpty());
    space.PctFree = 10;
    space.Storage = QStringLiteral("(INITIAL 64K)");
    EXPECT_EQ(space.Def(), "pctfree 10\r\n   storage\r\n(INITIAL 64K)");
    TTableSpace other;
    other.PctUsed = 40;
    // The exchange goes both ways, so the argument changes too: space takes PctUsed 40 from other,
    // and other takes PctFree and Storage from space.
    space.AssignDiffs(other);
    EXPECT_EQ(space.PctUsed, 40);
    EXPECT_EQ(other.PctFree, 10);
    EXPECT_EQ(other.Storage, "(INITIAL 64K)");

    TFullTextIndexOptions fullText;
    EXPECT_EQ(fullText.Def(), "");
    fullText.ChangeTracking = QStringLiteral("AUTO");
    fullText.NoPopulation = true;
    fullText.StoplistSys = true;
    EXPECT_EQ(fullText.Def(), "(CHANGE TRACKING = AUTO , NO POPULATION,  STOPLIST = SYSTEM)");

    TTypeDirective directive;
    directive.NotFinal = true;
    directive.Overriding = true;
    EXPECT_EQ(directive.Def(), "OVERRIDING NOT FINAL");
}

TEST(dbcTypes, StringLiteralsByServer) {
    struct Case {
        const char* text;
        TDatabaseType type;
        const char* expected;
    };
    // Expected values are C++ escaped, so "\\x5c" means the four characters \x5c. InterBase and
    // Oracle only double the quote, MySQL puts a backslash before it, and PostgreSQL doubles it
    // but still escapes backslash, backspace and tab while a line feed stays raw.
    const Case cases[] = {
        {"O'Brien", dbInterBase, "'O''Brien'"},
        {"", dbInterBase, "''"},
        {"O'Brien", dbMySQL, "'O\\'Brien'"},
        {"a\\b\"c\n", dbMySQL, "'a\\\\b\\\"c\\n'"},
        {"O'Brien\\", dbPostgreSQL, "'O''Brien\\x5c'"},
        {"tab\tend", dbOracle, "'tab\tend'"},
        {"a\"\\\b", dbInterBase, "'a\"\\\b'"},
        {"\b\t\r\x1a'", dbMySQL, "'\\b\\t\\r\\z\\''"},
        {"\b\t\"\n", dbPostgreSQL, "'\\b\\t\"\n'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteStrByServer(QString::fromUtf8(c.text), c.type), QString::fromUtf8(c.expected))
            << c.text;
    // A NUL inside the text has its own spelling on the servers that escape.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(QuoteStrByServer(nul, dbMySQL), "'a\\0b'");
    EXPECT_EQ(QuoteStrByServer(nul, dbPostgreSQL), "'a\\x00b'");
}

TEST(dbcTypes, TerminatorsAndVersionNames) {
    EXPECT_EQ(DefaultTermString(dbInterBase), ";\r\n");
    EXPECT_EQ(DefaultTermString(dbSybaseASE), "\r\ngo\r\n");
    EXPECT_EQ(DefaultTermString(dbMSSQL), "\r\nGO\r\n");

    EXPECT_EQ(ServerVersionName(dbInterBase, 12), "FireBird 4.0");
    EXPECT_EQ(ServerVersionName(dbInterBase, 13), "InterBase 2020");
    // Index 13 is the last InterBase name; an index past either end gives an empty string.
    EXPECT_EQ(ServerVersionName(dbInterBase, 14), "");
    EXPECT_EQ(ServerVersionName(dbInterBase, -1), "");
    EXPECT_EQ(ServerVersionName(dbMSSQL, 7), "MS SQL 2019");
    EXPECT_EQ(ServerVersionName(dbAbstract, 0), "");

    EXPECT_EQ(QualifiedName(QString(), QStringLiteral("T")), "T");
    EXPECT_EQ(QualifiedName(QStringLiteral("S"), QStringLiteral("T")), "S.T");
    int value = 0;
    EXPECT_TRUE(TryParseInt(QStringLiteral("-42"), value));
    EXPECT_EQ(value, -42);
    EXPECT_FALSE(TryParseInt(QStringLiteral("42x"), value));
    EXPECT_FALSE(TryParseInt(QStringLiteral("99999999999"), value));
    // Both failed calls leave the earlier -42 in place; 99999999999 fails because it exceeds a
    // 32-bit int.
    EXPECT_EQ(value, -42);
}

TEST(dbcTypes, EncodingsGiveBytesWithoutByteOrderMark) {
    const QString text = QStringLiteral("Aé");
    EXPECT_EQ(TdbcEncoding::dbcGetBytes(text, encUTF8), QByteArray("A\xC3\xA9"));
    // The explicit length 4 is needed because QByteArray would otherwise stop at the first zero
    // byte.
    EXPECT_EQ(TdbcEncoding::dbcGetBytes(text, encUnicode), QByteArray("A\0\xE9\0", 4));
    EXPECT_EQ(TdbcEncoding::dbcGetBytes(text, encBigEndianUnicode), QByteArray("\0A\0\xE9", 4));
    EXPECT_EQ(TdbcEncoding::dbcGetBytes(text, encANSI), QByteArray("A\xE9"));
    // A character the ANSI code page cannot hold becomes "?"; the rest is kept.
    EXPECT_EQ(TdbcEncoding::dbcGetBytes(QStringLiteral("x\u0141y€"), encANSI), QByteArray("x?y\x80"));
    // U+2262 and U+0391 are the bytes 22 62 03 91, which give ImIDkQ in base64 without padding;
    // the full stop ends the run, so no "-" is written.
    EXPECT_EQ(TdbcEncoding::dbcGetBytes(QStringLiteral("A≢Α."), encUTF7), QByteArray("A+ImIDkQ."));
    EXPECT_EQ(TdbcEncoding::dbcGetEncoding(encDefault), "UTF-8");
}
