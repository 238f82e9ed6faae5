// Tests of the one text path: identifier quoting by kind, version and dialect, line breaks, trim.
#include "src/common/sql_text.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

using namespace dravik;

TEST(sql_text, QuoteIdentByVersionAndDialect) {
    struct Case {
        const char* name;
        TDatabaseType type;
        TIBSQLServerVersionType version;
        int dialect;
        const char* expected;
    };
    const Case cases[] = {
        // Dialect 1 and 2: double quotes are string literals, so nothing is ever quoted.
        {"ORDER", dbInterBase, st_Firebird_30, 1, "ORDER"},
        {"My Table", dbInterBase, st_Firebird_30, 1, "My Table"},
        {"ORDER", dbInterBase, st_Firebird_30, 2, "ORDER"},
        // Dialect 3: only names that need it.
        {"ORDERS", dbInterBase, st_Firebird_30, 3, "ORDERS"},
        {"ORDER", dbInterBase, st_Firebird_30, 3, "\"ORDER\""},
        {"My Table", dbInterBase, st_Firebird_30, 3, "\"My Table\""},
        {"mixedCase", dbInterBase, st_Firebird_40, 3, "\"mixedCase\""},
        {"DOMAIN", dbInterBase, st_Firebird_25, 3, "\"DOMAIN\""},
        {"DOMAIN", dbInterBase, st_Firebird_30, 3, "DOMAIN"},
        {"TRUE", dbInterBase, st_Firebird_25, 3, "TRUE"},
        {"TRUE", dbInterBase, st_Firebird_30, 3, "\"TRUE\""},
        // A quote inside a quoted name is doubled, or the name would end there.
        {"A\"B", dbInterBase, st_Firebird_30, 3, "\"A\"\"B\""},
        {"", dbInterBase, st_Firebird_30, 3, ""},
        // Other kinds leave the name as it is.
        {"ORDER", dbOracle, st_Firebird_30, 3, "ORDER"},
        {"ORDER", dbAbstract, st_Firebird_30, 3, "ORDER"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteIdentByServer(QString::fromUtf8(c.name), c.type, c.version, c.dialect),
                  QString::fromUtf8(c.expected))
            << c.name << " dialect " << c.dialect;
}

TEST(sql_text, LineBreaksTrimAndLines) {
    EXPECT_EQ(adjustLineBreaks(QStringLiteral("a\nb\rc\r\nd\n\r")), "a\r\nb\r\nc\r\nd\r\n\r\n");
    EXPECT_EQ(trimText(QStringLiteral("\t \r\n body \x01")), "body");
    EXPECT_EQ(trimText(QStringLiteral(" \r\n")), "");

    EXPECT_EQ(splitTextLines(QString()), QStringList());
    EXPECT_EQ(splitTextLines(QStringLiteral("\r\n")), QStringList({""}));
    EXPECT_EQ(splitTextLines(QStringLiteral("a\r\nb")), QStringList({"a", "b"}));
    EXPECT_EQ(splitTextLines(QStringLiteral("a\nb\r\n")), QStringList({"a", "b"}));
    EXPECT_EQ(splitTextLines(QStringLiteral("a\r\n\r\nb")), QStringList({"a", "", "b"}));
}
