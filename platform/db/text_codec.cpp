// Conversion between Qt's strings and the single-byte text the database connection speaks.
#include "platform/db/text_codec.h"

namespace plat::db {

namespace {

// Code points of WIN1252 bytes 0x80..0x9F; the five unassigned bytes keep their value, as
// Windows' own conversion does, so every byte round-trips.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeOne(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

Charset charsetFromName(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("UTF8") || n == QLatin1String("UNICODE_FSS"))
        return Charset::Utf8;
    if (n == QLatin1String("NONE"))
        return Charset::None;
    return Charset::Win1252;
}

QByteArray toWin1252(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* p = out.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A character beyond the 16-bit range is two code units and becomes one '?'.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        *p++ = encodeOne(c.unicode());
    }
    out.truncate(p - out.data());
    return out;
}

QString fromWin1252(const char* data, qsizetype size) {
    QString out(size, Qt::Uninitialized);
    QChar* p = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        p[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

QByteArray encodeText(const QString& text, Charset charset) {
    return charset == Charset::Utf8 ? text.toUtf8() : toWin1252(text);
}

QString decodeText(const char* data, qsizetype size, Charset charset) {
    return charset == Charset::Utf8 ? QString::fromUtf8(data, size) : fromWin1252(data, size);
}

} // namespace plat::db
