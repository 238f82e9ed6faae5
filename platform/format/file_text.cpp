// What readers of outside files say about a file's text: a short excerpt of a value to quote, and
// the encodings they do not read.
#include "platform/format/file_text.h"

namespace plat::format {

// Prepares pieces of outside files for messages: control characters become escapes, long values
// are cut, and a text that looks like UTF-16 is named and refused in fixed words. Quoting passes
// through the escaping step, while the UTF-16 check works on raw bytes, before any decoding. The
// functions share no state.
QString visibleText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != 0x7F && (u < 0x80 || u >= 0xA0)) {
            out += c;
            continue;
        }
        switch (u) {
        case 0:
            out += QStringLiteral("\\0");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString quotedExcerpt(const QString& text) {
    // The limit counts characters before escaping, so the quoted text can come out longer than the
    // limit: 200 zero bytes print as 400 characters.
    if (text.size() <= kMaxQuotedCharacters)
        return visibleText(text);
    return visibleText(text.left(kMaxQuotedCharacters)) +
           QStringLiteral("... (%1 characters in all)").arg(text.size());
}

const char* utf16Encoding(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return "UTF-16 little-endian";
    if (bytes.startsWith("\xFE\xFF"))
        return "UTF-16 big-endian";
    // Without a byte-order mark the first two bytes decide: "[" followed by a zero byte is
    // little-endian, a zero byte followed by "[" is big-endian.
    if (bytes.size() >= 2) {
        const auto ascii = [](char c) {
            return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\r' || c == '\n';
        };
        if (ascii(bytes[0]) && bytes[1] == 0)
            return "UTF-16 little-endian";
        if (bytes[0] == 0 && ascii(bytes[1]))
            return "UTF-16 big-endian";
    }
    return nullptr;
}

QString utf16Refusal(const QString& subject, const char* encoding, const QString& readAs) {
    return QStringLiteral("%1 is a %2 text; %3").arg(subject, QLatin1String(encoding), readAs);
}

} // namespace plat::format
