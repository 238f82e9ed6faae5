// Tests of DXF strings: the encoding a file's version and code page name, and "\U+XXXX" escapes.
#include "platform/cad/dxflib/dxf_text_codec.h"

#include <gtest/gtest.h>

using namespace plat::cad::detail;

TEST(DxfTextCodec, EncodingFollowsVersionAndCodePage) {
    const struct {
        const char* version;
        const char* codePage;
        std::string_view bytes;
        const char* text;
        const char* encoding;
    } cases[] = {
        {"AC1015", "ANSI_1252", "\xC4rger \x80", "Ärger €", "ANSI_1252"},
        {"AC1015", "", "\xC4", "Ä", "ANSI_1252"},
        {"AC1015", "ANSI_1251", "\xCF\xEB\xE0\xF1\xF2", "Пласт", "ANSI_1251"},
        {"AC1015", "ansi_1250", "\xA3\xF3\x64\x9F", "Łódź", "ansi_1250"},
        {"AC1024", "ANSI_1252", "\xD0\x9F\xD0\xBB", "Пл", "UTF-8"},
        {"AC1015", "ANSI_1252", "\\U+0141\\u+00f3d\\U+017A", "Łódź", "ANSI_1252"},
        {"AC1015", "ANSI_1252", "\\U+D83D\\U+DE42 ok", "🙂 ok", "ANSI_1252"},
        {"AC1015", "ANSI_1252", "\\U+D83D alone", "\xEF\xBF\xBD alone", "ANSI_1252"},
        {"AC1015", "ANSI_1252", "\\U+00G1 \\U+41", "\\U+00G1 \\U+41", "ANSI_1252"},
    };
    for (const auto& c : cases) {
        DxfTextDecoder decoder(c.version, c.codePage);
        EXPECT_EQ(decoder.decode(c.bytes), QString::fromUtf8(c.text)) << c.version << " " << c.codePage;
        EXPECT_EQ(decoder.encodingName(), c.encoding);
        EXPECT_TRUE(decoder.knowsCodePage());
    }
}

TEST(DxfTextCodec, UnknownCodePageIsReadAsAnsi1252) {
    DxfTextDecoder decoder("AC1015", "ANSI_99999");
    EXPECT_FALSE(decoder.knowsCodePage());
    EXPECT_EQ(decoder.decode("\xC4"), "Ä");
}

TEST(DxfTextCodec, WrittenStringsAreAsciiWithEscapes) {
    EXPECT_EQ(encodeDxfString(QString::fromUtf8("Ärger € 🙂")),
              "\\U+00C4rger \\U+20AC \\U+D83D\\U+DE42");
    EXPECT_EQ(encodeDxfString("two\r\nlines"), "two  lines");
    DxfTextDecoder decoder("AC1015", "ANSI_1252");
    const QString text = QString::fromUtf8("Łódź 🙂 plain");
    EXPECT_EQ(decoder.decode(encodeDxfString(text).toStdString()), text);
}
