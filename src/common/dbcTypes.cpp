// The schema comparer's shared vocabulary: option-record fragments and server-dependent texts.
#include "src/common/dbcTypes.h"

#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <span>

#include "platform/format/delphi_format.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// Encodes through glibc's iconv, one character at a time where the target cannot hold it.
QByteArray iconvEncode(const QString& text, const char* toCode) {
    // iconv_open takes the target encoding first and the source second. The input is fed as UTF-8
    // because the skipping step below relies on UTF-8 lead bytes to find where a character ends.
    iconv_t cd = iconv_open(toCode, "UTF-8");
    // An encoding that iconv does not offer is no error for the caller: the text comes back as
    // UTF-8 instead.
    if (cd == iconv_t(-1))
        return text.toUtf8();
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char buffer[256];
    // Each pass converts as much as fits into the 256-byte buffer. iconv itself advances in and
    // inLeft, so when it stops with E2BIG the next pass goes on from there with an emptied buffer.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // What was converted before an error has to be appended first, so that the "?" lands at
        // the place of the character it replaces.
        out.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (rc == size_t(-1) && errno == EILSEQ) {
            // One unencodable character: skip its UTF-8 bytes and write "?".
            const unsigned char lead = static_cast<unsigned char>(*in);
            // The lead byte gives the length of the sequence. U+4E2D starts with 0xE4, so 3 bytes
            // are skipped; an emoji starts with 0xF0, so 4 are skipped. Either way one "?" is
            // written, not one per byte.
            size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            len = std::min(len, inLeft);
            in += len;
            inLeft -= len;
            out.append('?');
        } else if (rc == size_t(-1) && errno != E2BIG) {
            // After any other error iconv would stop at the same byte again, so the loop has to
            // end here; the rest of the input is dropped.
            break;
        }
    }
    // Flush a pending shift state (UTF-7 closes an open base64 run here).
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, qsizetype(sizeof buffer - outLeft));
    iconv_close(cd);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Option records

QString TTableSpace::Def() const {
    QString r;
    // Zero stands for "not set" in the four numbers, so an explicit 0 cannot be expressed in the
    // clause.
    if (PctFree != 0)
        r += QStringLiteral("   pctfree ") + QString::number(PctFree) + kCRLF;
    if (PctUsed != 0)
        r += QStringLiteral("   pctused ") + QString::number(PctUsed) + kCRLF;
    if (IniTrans != 0)
        r += QStringLiteral("   initrans ") + QString::number(IniTrans) + kCRLF;
    if (MaxTrans != 0)
        r += QStringLiteral("   maxtrans ") + QString::number(MaxTrans) + kCRLF;
    // No line break is added after Storage, so its text must end with one if Cache is to start on
    // a new line.
    if (!Storage.isEmpty())
        r += QStringLiteral("   storage") + kCRLF + Storage;
    if (!Cache.isEmpty())
        r += QStringLiteral("   ") + Cache + kCRLF;
    // Trimming takes the indent off the first line and the break off the last. PctFree 10 with
    // IniTrans 2 gives "pctfree 10", CR LF, "   initrans 2".
    return trimText(r);
}

void TTableSpace::Clear() {
    PctFree = PctUsed = IniTrans = MaxTrans = 0;
    Storage.clear();
}

bool TTableSpace::IsEmpty() const {
    return PctFree == 0 && PctUsed == 0 && IniTrans == 0 && MaxTrans == 0 && Storage.isEmpty();
}

// Both records change, the argument included. A field set on both sides keeps its own value on
// each, so real differences survive. With PctFree 10 and IniTrans 0 here against 20 and 2 there,
// the result is 10 and 2 here, 20 and 2 there.
void TTableSpace::AssignDiffs(TTableSpace& ATblSpace) {
    auto fill = [](TTableSpace& to, const TTableSpace& from) {
        if (to.PctFree == 0)
            to.PctFree = from.PctFree;
        if (to.PctUsed == 0)
            to.PctUsed = from.PctUsed;
        if (to.IniTrans == 0)
            to.IniTrans = from.IniTrans;
        if (to.MaxTrans == 0)
            to.MaxTrans = from.MaxTrans;
        if (to.Storage.isEmpty())
            to.Storage = from.Storage;
    };
    fill(*this, ATblSpace);
    // By now this record holds its own values plus the borrowed ones, and only gaps in the other
    // are filled, so nothing it lent is overwritten.
    fill(ATblSpace, *this);
}

// The flags are read independently of each other, and a flag that is false adds no words; with
// none set the result is empty.
QString TTypeDirective::Def() const {
    QString r;
    if (Overriding)
        r += QStringLiteral("OVERRIDING ");
    if (NotInstantiable)
        r += QStringLiteral("NOT INSTANTIABLE ");
    if (NotFinal)
        r += QStringLiteral("NOT FINAL");
    if (Instantiable)
        r += QStringLiteral("INSTANTIABLE ");
    if (Final)
        r += QStringLiteral("FINAL ");
    return r;
}

// Options at false or 0 are left out rather than written as OFF, which leaves them to the server.
// Each fragment must end with the two characters ", ", because the end of the method cuts exactly
// that many.
QString TIndexOptions::Def() const {
    QString r;
    if (PadIndex)
        r += QStringLiteral("PAD_INDEX = ON, ");
    if (FillFactor != 0)
        r += QStringLiteral("FILLFACTOR = ") + QString::number(FillFactor) + QStringLiteral(", ");
    if (IgnoreDupKey)
        r += QStringLiteral("IGNORE_DUP_KEY = ON, ");
    if (StatisticsNorecompute)
        r += QStringLiteral("STATISTICS_NORECOMPUTE = ON, ");
    if (AllowRowLocks)
        r += QStringLiteral("ALLOW_ROW_LOCKS = ON, ");
    if (AllowPageLocks)
        r += QStringLiteral("ALLOW_PAGE_LOCKS = ON, ");
    if (SortInTempDb)
        r += QStringLiteral("SORT_IN_TEMPDB = ON, ");
    if (Online)
        r += QStringLiteral("ONLINE = ON, ");
    if (MaxDop != 0)
        r += QStringLiteral("MAXDOP = ") + QString::number(MaxDop) + QStringLiteral(", ");
    // Without this return an empty record would yield "()".
    if (r.isEmpty())
        return r;
    // Removes the last separator: PadIndex with FillFactor 80 has built "PAD_INDEX = ON,
    // FILLFACTOR = 80, " and becomes "(PAD_INDEX = ON, FILLFACTOR = 80)".
    r.chop(2);
    return QLatin1Char('(') + r + QLatin1Char(')');
}

void TIndexOptions::Clear() {
    // Assigning a fresh record also resets fields added later, so only Using has to be carried
    // across by hand.
    const QString keep = Using;
    *this = TIndexOptions();
    Using = keep;
}

QString TFullTextIndexOptions::Def() const {
    QStringList parts;
    // NoPopulation counts only together with a ChangeTracking text; alone it produces nothing.
    if (!ChangeTracking.isEmpty())
        parts << QStringLiteral("CHANGE TRACKING = ") + ChangeTracking +
                     (NoPopulation ? QStringLiteral(" , NO POPULATION") : QString());
    // At most one stoplist entry is written: StoplistOff wins over StoplistSys, and both win over
    // StopListName.
    if (StoplistOff)
        parts << QStringLiteral("STOPLIST = OFF");
    else if (StoplistSys)
        parts << QStringLiteral(" STOPLIST = SYSTEM");
    else if (!StopListName.isEmpty())
        parts << QStringLiteral(" STOPLIST = ") + StopListName;
    if (!SearchPropertyList.isEmpty())
        parts << QStringLiteral(" SEARCH PROPERTY LIST = ") + SearchPropertyList;
    if (parts.isEmpty())
        return {};
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

void TFullTextIndexOptions::Clear() {
    *this = TFullTextIndexOptions();
}

// ---------------------------------------------------------------------------------------------
// Encodings

QByteArray TdbcEncoding::dbcGetEncoding(TdbcEncode aEncode) {
    // There is no default label, so a compiler with switch warnings on can point out a new
    // enumerator. The two UTF-8 cases and any value outside the enumeration reach the final
    // return.
    switch (aEncode) {
    case encANSI:
        return QByteArrayLiteral("WINDOWS-1252");
    case encUnicode:
        return QByteArrayLiteral("UTF-16LE");
    case encBigEndianUnicode:
        return QByteArrayLiteral("UTF-16BE");
    case encUTF7:
        return QByteArrayLiteral("UTF-7");
    case encDefault:
    case encUTF8:
        break;
    }
    return QByteArrayLiteral("UTF-8");
}

QByteArray TdbcEncoding::dbcGetBytes(const QString& aValue, TdbcEncode aEncode) {
    switch (aEncode) {
    case encUnicode: {
        // QStringEncoder writes a byte-order mark only when asked to by a flag, and none is passed
        // here. The conversion runs when the result of encode becomes a QByteArray, while enc is
        // still alive.
        QStringEncoder enc(QStringConverter::Utf16LE);
        return enc.encode(aValue);
    }
    case encBigEndianUnicode: {
        QStringEncoder enc(QStringConverter::Utf16BE);
        return enc.encode(aValue);
    }
    // QStringConverter's own encodings include neither Windows-1252 nor UTF-7, so these two go
    // through iconv. The names must stay in step with those dbcGetEncoding reports.
    case encANSI:
        return iconvEncode(aValue, "WINDOWS-1252");
    case encUTF7:
        return iconvEncode(aValue, "UTF-7");
    case encDefault:
    case encUTF8:
        break;
    }
    return aValue.toUtf8();
}

// ---------------------------------------------------------------------------------------------
// Server-dependent texts

QString DefaultTermString(TDatabaseType aType) {
    switch (aType) {
    case dbSybaseASA:
    case dbSybaseASE:
        // The leading break puts the word on a line of its own, as batch separators require, even
        // when the statement does not end with a line break.
        return kCRLF + QStringLiteral("go") + kCRLF;
    case dbMSSQL:
        return kCRLF + QStringLiteral("GO") + kCRLF;
    default:
        return QStringLiteral(";") + kCRLF;
    }
}

namespace {

// A character that a server's string literal spells otherwise, and its spelling there.
struct LiteralEscape {
    char16_t character;
    const char* spelling;
};

constexpr LiteralEscape kStandardEscapes[] = {{u'\'', "''"}};
// Characters are matched by code, so a NUL inside the text is found too. Its spelling is the two
// visible characters backslash and 0, not a NUL that would end the C string.
constexpr LiteralEscape kMySQLEscapes[] = {{u'"', "\\\""}, {u'\'', "\\'"}, {u'\\', "\\\\"},
                                           {0, "\\0"},     {8, "\\b"},     {9, "\\t"},
                                           {10, "\\n"},    {13, "\\r"},    {26, "\\z"}};
constexpr LiteralEscape kPostgreSQLEscapes[] = {
    {u'\'', "''"}, {u'\\', "\\x5c"}, {8, "\\b"}, {9, "\\t"}, {0, "\\x00"}};

} // namespace

// Takes the escape table of the server kind and adds the outer quotes itself, so callers pass raw
// text. For it's the default table gives 'it''s' and the MySQL one 'it\'s'.
QString QuoteStrByServer(const QString& aText, TDatabaseType aType) {
    std::span<const LiteralEscape> escapes = kStandardEscapes;
    if (aType == dbMySQL)
        escapes = kMySQLEscapes;
    else if (aType == dbPostgreSQL)
        escapes = kPostgreSQLEscapes;
    QString r;
    // Room for the text and its two quotes; escapes can make the result longer, and the string
    // then grows.
    r.reserve(aText.size() + 2);
    r += QLatin1Char('\'');
    // One pass over the source characters keeps inserted backslashes and quotes from being escaped
    // a second time, which successive replacements would risk.
    for (QChar c : aText) {
        const auto escape = std::find_if(escapes.begin(), escapes.end(),
                                         [c](const LiteralEscape& e) { return e.character == c.unicode(); });
        if (escape == escapes.end())
            r += c;
        else
            r += QLatin1String(escape->spelling);
    }
    r += QLatin1Char('\'');
    return r;
}

QString ServerVersionName(TDatabaseType aType, int aVersion) {
    // The position in each list is the version number callers pass, and it does not follow release
    // order: "InterBase 2020" stands at 13, after "FireBird 4.0" at 12. New names belong at the
    // end, since an insertion would shift the meaning of later numbers.
    static const QStringList kInterBase = {
        QStringLiteral("InterBase 4.x"), QStringLiteral("InterBase 5.x"), QStringLiteral("InterBase 6.x"),
        QStringLiteral("FireBird 1.x"),  QStringLiteral("Yaffil 1.x"),    QStringLiteral("FireBird 1.5"),
        QStringLiteral("InterBase 7.x"), QStringLiteral("InterBase 7.5"), QStringLiteral("FireBird 2.0"),
        QStringLiteral("FireBird 2.1"),  QStringLiteral("FireBird 2.5"),  QStringLiteral("FireBird 3.0"),
        QStringLiteral("FireBird 4.0"),  QStringLiteral("InterBase 2020")};
    static const QStringList kASA = {QStringLiteral("ASA 5"), QStringLiteral("ASA 6"),
                                     QStringLiteral("ASA 7"), QStringLiteral("ASA 8"),
                                     QStringLiteral("ASA 9")};
    static const QStringList kMySQL = {QStringLiteral("My SQL 3.x"), QStringLiteral("My SQL 4.x"),
                                       QStringLiteral("My SQL 5.x")};
    static const QStringList kOracle = {QStringLiteral("Oracle 7.x"), QStringLiteral("Oracle 8.x"),
                                        QStringLiteral("Oracle 9.x"), QStringLiteral("Oracle 10.x"),
                                        QStringLiteral("Oracle 11.x")};
    static const QStringList kMSSQL = {QStringLiteral("MS SQL 2000"), QStringLiteral("MS SQL 2005"),
                                       QStringLiteral("MS SQL 2008"), QStringLiteral("MS SQL 2012"),
                                       QStringLiteral("MS SQL 2014"), QStringLiteral("MS SQL 2016"),
                                       QStringLiteral("MS SQL 2017"), QStringLiteral("MS SQL 2019")};
    static const QStringList kPostgreSQL = {
        QStringLiteral("PostgreSQL 7.x"),  QStringLiteral("PostgreSQL 8.x"),
        QStringLiteral("PostgreSQL 9.x"),  QStringLiteral("PostgreSQL 10.x"),
        QStringLiteral("PostgreSQL 11.x"), QStringLiteral("PostgreSQL 12.x")};
    static const QStringList kDB2 = {QStringLiteral("DB2 8.x"), QStringLiteral("DB2 9.x"),
                                     QStringLiteral("DB2 10.x"), QStringLiteral("DB2 11.x")};
    static const QStringList kASE = {QStringLiteral("ASE 12")};

    const QStringList* list = nullptr;
    switch (aType) {
    case dbInterBase:
        list = &kInterBase;
        break;
    case dbSybaseASA:
        list = &kASA;
        break;
    case dbMySQL:
        list = &kMySQL;
        break;
    case dbOracle:
        list = &kOracle;
        break;
    case dbMSSQL:
        list = &kMSSQL;
        break;
    case dbPostgreSQL:
        list = &kPostgreSQL;
        break;
    case dbDB2:
        list = &kDB2;
        break;
    case dbSybaseASE:
        list = &kASE;
        break;
    default:
        // Leaving here for kinds without a list guarantees that list is not null below.
        return {};
    }
    // QList::at requires a valid index, so this check must come first. MySQL has three entries: 2
    // gives "My SQL 5.x", 3 gives an empty string.
    if (aVersion < 0 || aVersion >= list->size())
        return {};
    return list->at(aVersion);
}

QString QualifiedName(const QString& aSchema, const QString& aName) {
    // The parts are joined as they are, without quoting, so names that need quotes must arrive
    // with them.
    return aSchema.isEmpty() ? aName : aSchema + QLatin1Char('.') + aName;
}

bool TryParseInt(const QString& aText, int& aResult) {
    // Parsing goes into a local, so aResult keeps its earlier value when the text is not a number
    // and a caller can preset a default.
    int value = 0;
    if (!plat::format::tryStrToInt(aText, &value))
        return false;
    aResult = value;
    return true;
}

} // namespace dravik
