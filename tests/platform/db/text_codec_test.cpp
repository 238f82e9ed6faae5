// Tests of the WIN1252 conversion.
#include "platform/db/text_codec.h"

#include <gtest/gtest.h>

using namespace plat::db;

// Converts text between Unicode and single-byte WIN1252 in both directions, with a few checks of
// UTF-8 and of charset names. Characters without a WIN1252 byte must each become one question
// mark.
TEST(TextCodec, Win1252RoundTripsEveryByte) {
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    EXPECT_EQ(toWin1252(fromWin1252(all)), all);
    EXPECT_EQ(fromWin1252(QByteArray("\x80\xf8\x9f")), QStringLiteral("€øŸ"));
    EXPECT_EQ(toWin1252(QStringLiteral("Ærø € ∑")), QByteArray("\xc6r\xf8 \x80 ?"));
    EXPECT_EQ(charsetFromName(QStringLiteral("utf8")), Charset::Utf8);
    EXPECT_EQ(encodeText(QStringLiteral("ø"), Charset::Utf8), QByteArray("\xc3\xb8"));
}

TEST(TextCodec, ACharacterOutsideWin1252BecomesOneQuestionMark) {
    // Characters beyond the 16-bit range come as two code units; they are still one character.
    EXPECT_EQ(toWin1252(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
    // The expected literal is split because d is a hexadecimal digit and would otherwise be read
    // as part of the \xf3 escape.
    EXPECT_EQ(toWin1252(QStringLiteral("\u0141\u00f3d\u017a")), QByteArray("?\xf3"
                                                                           "d?"));
    EXPECT_EQ(encodeText(QStringLiteral("\U0001D400"), Charset::None), QByteArray("?"));
}
