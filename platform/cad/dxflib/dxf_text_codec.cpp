// Text of DXF files: the code page or UTF-8 a file's strings are in, and "\U+XXXX" escapes.
#include "platform/cad/dxflib/dxf_text_codec.h"

#include "platform/db/text_codec.h"

namespace plat::cad::detail {

namespace {

// The decoder name of a $DWGCODEPAGE value other than ANSI_1252; empty when there is none.
QByteArray decoderName(const QByteArray& codePage) {
    const QByteArray cp = codePage.trimmed().toUpper();
    if (cp.startsWith("ANSI_")) {
        const QByteArray number = cp.mid(5);
        if (number == "932")
            return "Shift_JIS";
        if (number == "936")
            return "GBK";
        if (number == "949")
            return "windows-949";
        if (number == "950")
            return "Big5";
        if (number == "1361")
            return "windows-1361";
        // A number without a case of its own goes through unchecked, so "ANSI_1251" gives
        // "windows-1251" and a made-up number gives a name that the constructor's `isValid()` test
        // has to reject.
        return "windows-" + number;
    }
    if (cp.startsWith("DOS"))
        return "IBM" + cp.mid(3);
    // The prefix is eight characters long, so "ISO8859-2" keeps "2" and becomes "ISO-8859-2".
    if (cp.startsWith("ISO8859-"))
        return "ISO-8859-" + cp.mid(8);
    if (cp == "UTF8" || cp == "UTF-8")
        return "UTF-8";
    return {};
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of a "\U+XXXX" escape at `i`, or -1.
int escapeAt(const QString& s, qsizetype i) {
    // The length test comes first because the seven characters of an escape are indexed without
    // further checks.
    if (i + 7 > s.size() || s[i] != u'\\' || (s[i + 1] != u'U' && s[i + 1] != u'u') || s[i + 2] != u'+')
        return -1;
    int value = 0;
    for (int k = 3; k < 7; ++k) {
        const int h = hexValue(s[i + k]);
        if (h < 0)
            return -1;
        // Each digit shifts the earlier ones up by four bits: "00E9" runs through 0, 0, 14 and
        // ends at 14 * 16 + 9 = 233.
        value = value * 16 + h;
    }
    return value;
}

} // namespace

DxfTextDecoder::DxfTextDecoder(const QByteArray& version, const QByteArray& codePage) {
    const QByteArray v = version.trimmed().toUpper();
    // AC1021 (AutoCAD 2007) and later versions store every string as UTF-8.
    if (v.startsWith("AC") && v.mid(2).toInt() >= 1021) {
        mUtf8 = true;
        mWin1252 = false;
        mName = QStringLiteral("UTF-8");
        mDecoder = QStringDecoder(QStringDecoder::Utf8);
        return;
    }
    const QByteArray name = decoderName(codePage);
    // Set before the early returns below, so that a missing or undecodable code page leaves a
    // consistent ANSI_1252 state.
    mName = QStringLiteral("ANSI_1252");
    if (name.isEmpty() || name == "windows-1252")
        return;
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        mKnown = false;
        return;
    }
    mDecoder = std::move(decoder);
    mWin1252 = false;
    mUtf8 = name == "UTF-8";
    mName = QString::fromLatin1(codePage.trimmed());
}

QString DxfTextDecoder::decode(std::string_view bytes) {
    bool ascii = true;
    bool escapes = false;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c == '\\')
            escapes = true;
    }
    QString text;
    if (ascii) {
        text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    } else if (mWin1252) {
        text = plat::db::fromWin1252(bytes.data(), qsizetype(bytes.size()));
    } else {
        // The decoder is reused between strings; without the reset, a sequence cut off at the end
        // of one would spill into the next.
        mDecoder.resetState();
        text = mDecoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    return escapes ? decodeUnicodeEscapes(text) : text;
}

QString decodeUnicodeEscapes(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int value = escapeAt(text, i);
        if (value < 0) {
            out += text[i++];
            continue;
        }
        i += 7;
        // A high surrogate needs a second escape directly after it: "\U+D83D\U+DE00" becomes the
        // single character U+1F600. If the second is no low surrogate, it is left for the next
        // round.
        const int low = QChar::isHighSurrogate(char16_t(value)) ? escapeAt(text, i) : -1;
        if (low >= 0 && QChar::isLowSurrogate(char16_t(low))) {
            out += QChar(char16_t(value));
            out += QChar(char16_t(low));
            i += 7;
        } else if (QChar::isSurrogate(char16_t(value))) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += QChar(char16_t(value));
        }
    }
    return out;
}

QByteArray encodeDxfString(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n') {
            out += ' ';
        } else if (u == 0) {
            // A NUL would end the value for every reader; it cannot be stored.
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Works per UTF-16 unit, so a character above U+FFFF is written as two escapes, which
            // `decodeUnicodeEscapes` joins again. Padding keeps the four digits `escapeAt`
            // requires: U+00E9 gives "E9", then "00E9".
            out += "\\U+" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
        }
    }
    return out;
}

} // namespace plat::cad::detail
