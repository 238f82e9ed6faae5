// Tests of DXF text codes: MTEXT formatting and TEXT control codes as plain text, and back.
#include "platform/cad/text_codes.h"

#include <gtest/gtest.h>

using namespace plat::cad;

TEST(TextCodes, MTextContentAsPlainText) {
    const struct {
        const char* content;
        const char* plain;
    } cases[] = {
        {"Line 1\\PLine 2", "Line 1\nLine 2"},
        {"{\\fArial|b1|i0;Bold} and {\\H2.5x;tall}", "Bold and tall"},
        {"\\C1;red\\c255;\\W0.8;narrow\\Q10;slant", "rednarrowslant"},
        {"\\Lunder\\l \\Oover\\o \\Kstruck\\k", "under over struck"},
        {"1\\S1^2; inch", "11/2 inch"},
        {"a\\~b", "a\xC2\xA0"
                  "b"},
        {"\\\\server\\{x\\}", "\\server{x}"},
        {"45%%d slope %%p1 %%c12 %%%", "45\xC2\xB0 slope \xC2\xB1"
                                       "1 \xE2\x8C\x80"
                                       "12 %"},
        {"unknown \\Z code", "unknown \\Z code"},
        {"trailing \\", "trailing \\"},
        {"\\fArial no end", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mtextToPlain(QString::fromUtf8(c.content)), QString::fromUtf8(c.plain)) << c.content;
}

TEST(TextCodes, PlainTextAsMTextShowsAsTyped) {
    const QString texts[] = {"Scenario {A}\\B", "two\nlines\r\nthree", "100%% sure", "%%d stays", "plain"};
    for (const QString& t : texts) {
        const QString plain = QString(t).replace("\r\n", "\n");
        EXPECT_EQ(mtextToPlain(plainToMText(t)), plain) << t.toStdString();
    }
    EXPECT_EQ(plainToMText(QStringLiteral("a\nb")), "a\\Pb");
}

TEST(TextCodes, TextControlCodes) {
    EXPECT_EQ(textCodesToPlain(u"%%uUnderlined%%u 90%%D"), QString::fromUtf8("Underlined 90°"));
    EXPECT_EQ(textCodesToPlain(u"%%065%%066"), "AB");
    EXPECT_EQ(textCodesToPlain(u"50%"), "50%");
}
