// The one text path of the schema comparer: identifier quoting, line breaks and trimming.
#include "src/common/sql_text.h"

#include "platform/format/file_text.h"
#include "src/common/dbcIBParser.h"

namespace dravik {

// Stateless text helpers: each takes its input by value or const reference and returns a new text,
// so they can be called in any order. The normaliser and the line splitter recognise the same
// breaks, and both count CR LF once. The two refusal functions only word a message:
// scriptTooLargeText compares nothing itself, so its caller checks the limit first, while
// scriptUtf16Refusal returns an empty text when there is nothing to refuse.
QString QuoteIdentByServer(const QString& Ident, TDatabaseType aDatabaseType,
                           TIBSQLServerVersionType aServerVersion, TIBSQLDialectType aSQLDialect) {
    if (aDatabaseType != dbInterBase || aSQLDialect != 3 || !IBIdentNeedsQuotes(Ident, aServerVersion))
        return Ident;
    QString quoted = Ident;
    // A double quote inside a quoted name is written twice, or the name would end there.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString trimText(const QString& aText) {
    qsizetype b = 0;
    qsizetype e = aText.size();
    // The b < e test stops at the end of an all-blank text; the second loop then finds e == b and
    // the result is empty.
    while (b < e && aText.at(b).unicode() <= ' ')
        ++b;
    while (e > b && aText.at(e - 1).unicode() <= ' ')
        --e;
    return aText.mid(b, e - b);
}

QString adjustLineBreaks(const QString& aText) {
    QString r;
    r.reserve(aText.size() + 16);
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText.at(i);
        if (c == QLatin1Char('\r')) {
            r += kCRLF;
            // Skips the LF of a pair, or "a\r\nb" would get two breaks.
            if (i + 1 < aText.size() && aText.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            r += kCRLF;
        } else {
            r += c;
        }
    }
    return r;
}

QStringList splitTextLines(const QString& aText) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = aText.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = aText.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << aText.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < n && aText.at(i + 1) == QLatin1Char('\n'))
                ++i;
            // Moves past the break, so "a\r\n\r\nb" gives "a", "" and "b".
            start = ++i;
        } else {
            ++i;
        }
    }
    // After a final break start equals n, so no empty last line is added.
    if (start < n)
        lines << aText.mid(start);
    return lines;
}

QString scriptTooLargeText(const QString& aFiles, qint64 aBytes) {
    // The size is rounded up to whole KB: 524289 bytes show as 513 KB, not as the limit of 512.
    return QStringLiteral(
               "The script %1 is not read: it holds %2 KB, more than the %3 KB a schema script may hold.")
        .arg(aFiles)
        .arg((aBytes + 1023) >> 10)
        .arg(kMaxScriptBytes >> 10);
}

QString scriptUtf16Refusal(const QString& aFile, const QByteArray& aHead, ScriptUtf16 aRead) {
    const char* encoding = plat::format::utf16Encoding(aHead);
    // Little-endian text with its mark passes in both modes, big-endian text with its mark just
    // for EitherMark.
    if (!encoding || aHead.startsWith("\xFF\xFE") ||
        (aRead == ScriptUtf16::EitherMark && aHead.startsWith("\xFE\xFF")))
        return {};
    return plat::format::utf16Refusal(
        aFile, encoding,
        aRead == ScriptUtf16::EitherMark
            ? QStringLiteral("a script is read as UTF-8 or Windows-1252 text, or as UTF-16 after its "
                             "byte-order mark")
            : QStringLiteral("a schema script is read as Windows-1252 text, or as UTF-8 or UTF-16 "
                             "little-endian text after its byte-order mark"));
}

} // namespace dravik
