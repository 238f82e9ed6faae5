// Tests of what the readers of outside files say about a file's text: escapes for its control
// characters and the excerpt a message quotes.
#include "platform/format/file_text.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

using namespace plat::format;

TEST(FileText, ControlCharactersShowAsEscapesAndEverythingElseAsItIs) {
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("399") + QChar(0) + QStringLiteral(".75"), QStringLiteral("399\\0.75")},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\\tb\\nc\\rd")},
        {QStringLiteral("\x01\x1b[2J\x7f"), QStringLiteral("\\x01\\x1b[2J\\x7f")},
        // The C1 controls of Unicode too; letters beyond ASCII and the backslash stay.
        {QString(QChar(0x85)) + QChar(0x9F) + QStringLiteral("Ü\\ü"), QStringLiteral("\\x85\\x9fÜ\\ü")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visibleText(c.text), c.shown);
        EXPECT_EQ(quotedExcerpt(c.text), c.shown);
    }
}

TEST(FileText, AnExcerptIsCutBeforeItsControlCharactersShowAsEscapes) {
    // The count is of the value's own characters, and an escape is never cut in two.
    const QString text = QString(kMaxQuotedCharacters - 1, u'7') + QChar(0) + QString(100, u'8');
    EXPECT_EQ(quotedExcerpt(text), QString(kMaxQuotedCharacters - 1, u'7') + QStringLiteral("\\0") +
                                       QStringLiteral("... (%1 characters in all)").arg(text.size()));
}
