// The InterBase/Firebird keyword table: keywords by server version and the quoting test.
#include "src/common/dbcIBParser.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <array>

namespace dravik {

namespace {

QStringList words(const char* list) {
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Words that need quotes for a version without being keywords of the table for it.
const std::array<QSet<QString>, kIBServerVersionCount>& extraQuotingLists() {
    static const std::array<QSet<QString>, kIBServerVersionCount> lists = [] {
        const QStringList ib4 =
            words("BASE_NAME DEBUG INPUT_TYPE ISOLATION LENGTH LEVEL LOG_BUFFER_SIZE LOGFILE LONG MANUAL "
                  "MAXIMUM_SEGMENT MESSAGE NUM_LOG_BUFFERS ONLY OUTPUT_TYPE OVERFLOW PAGE PAGES PROTECTED "
                  "RAW_PARTITIONS READ RECORD_VERSION RESERV RESERVING RETAIN ROLLBACK SCHEMA SHADOW SHARED "
                  "SNAPSHOT STABILITY STARTS TRANSACTION WAIT WRITE");
        const QStringList ib5 = ib4 + words("RESTRICT");
        const QStringList ib6 = ib5 + words("DAY HOUR MINUTE MONTH SECOND WEEKDAY YEAR YEARDAY");
        const QStringList ib7 = ib6 + words("COALESCE FALSE NULLIF TRUE UNKNOWN");
        const QStringList ib2020 = ib7 + words("NAME SUBSCRIBE DESCRIPTION SYSTEM");
        const QStringList fb1 =
            ib6 + words("BREAK CURRENT_ROLE CURRENT_USER DESCRIPTOR FIRST RECREATE SKIP SUBSTRING");
        const QStringList fb15 =
            ib6 + words("BIGINT CASE CURRENT_CONNECTION CURRENT_ROLE CURRENT_TRANSACTION "
                        "CURRENT_USER RECREATE RELEASE ROW_COUNT SAVEPOINT");
        const QStringList fb20 =
            words("BIGINT BIT_LENGTH BOTH CASE CHAR_LENGTH CHARACTER_LENGTH CLOSE CROSS CURRENT_CONNECTION "
                  "CURRENT_ROLE CURRENT_TRANSACTION CURRENT_USER DAY DEBUG FETCH HOUR INPUT_TYPE ISOLATION "
                  "LEADING LENGTH LEVEL LONG LOWER MANUAL MESSAGE MINUTE MONTH OCTET_LENGTH ONLY OPEN "
                  "OUTPUT_TYPE OVERFLOW PAGE PAGES PROTECTED READ RECORD_VERSION RECREATE RELEASE RESERV "
                  "RESERVING RETAIN ROLLBACK SCHEMA SECOND SHADOW SHARED SNAPSHOT STABILITY STARTS "
                  "TRANSACTION WAIT WRITE YEAR ROW_COUNT ROWS SAVEPOINT TRAILING TRIM USING");
        const QStringList fb25 = fb20 + words("OVER");
        const QStringList fb30 =
            fb25 +
            words("BOOLEAN REGR_AVGX SCROLL CORR REGR_AVGY SQLSTATE COVAR_POP REGR_COUNT STDDEV_POP "
                  "COVAR_SAMP REGR_INTERCEPT STDDEV_SAMP DELETING REGR_R2 TRUE DETERMINISTIC REGR_SLOPE "
                  "UNKNOWN FALSE REGR_SXX UPDATING INSERTING REGR_SXY VAR_POP OFFSET REGR_SYY VAR_SAMP "
                  "RETURN RDB$RECORD_VERSION ROW");
        const QStringList fb40 = fb30 + words("BINARY VARBINARY TIMEZONE_HOUR TIMEZONE_MINUTE WITHOUT");

        std::array<QSet<QString>, kIBServerVersionCount> r;
        auto set = [&r](TIBSQLServerVersionType v, const QStringList& l) {
            r[v] = QSet<QString>(l.begin(), l.end());
        };
        set(st_InterBase_4x, ib4);
        set(st_InterBase_5x, ib5);
        set(st_InterBase_6x, ib6);
        set(st_FireBird_1x, fb1);
        set(st_FireBird_15, fb15);
        set(st_InterBase_7x, ib7);
        set(st_InterBase_75, ib7);
        set(st_Firebird_20, fb20);
        set(st_Firebird_21, fb20);
        set(st_Firebird_25, fb25);
        set(st_Firebird_30, fb30);
        set(st_Firebird_40, fb40);
        set(st_InterBase_2020, ib2020);
        return r;
    }();
    return lists;
}

// The first table entry of each word.
const QHash<QString, int>& entryIndex() {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < int(std::size(kIBKeywords)); ++i) {
            const QString w =
                QString::fromLatin1(kIBKeywords[i].Word.data(), qsizetype(kIBKeywords[i].Word.size()));
            if (!h.contains(w))
                h.insert(w, i);
        }
        return h;
    }();
    return index;
}

std::uint16_t versionsOfCode(int aCode) {
    for (const IBKeywordEntry& e : kIBKeywords)
        if (e.Code == aCode)
            return e.Versions;
    return 0;
}

bool isUpperLetter(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

} // namespace

bool ibIsKeywordOfVersion(int aCode, TIBSQLServerVersionType aVersion) {
    return (versionsOfCode(aCode) & (1u << int(aVersion))) != 0;
}

int IBResWordForVersion(const QString& aWord, TIBSQLServerVersionType aVersion) {
    const auto it = entryIndex().constFind(aWord.toUpper());
    if (it == entryIndex().constEnd())
        return kIdentSymbol;
    const IBKeywordEntry& e = kIBKeywords[*it];
    return (e.Versions & (1u << int(aVersion))) != 0 ? e.Code : kIdentSymbol;
}

bool IBIdentNeedsQuotes(const QString& aName, TIBSQLServerVersionType aVersion) {
    if (aName.isEmpty())
        return false;
    if (!isUpperLetter(aName.at(0)))
        return true;
    for (qsizetype i = 1; i < aName.size(); ++i) {
        const QChar c = aName.at(i);
        if (!isUpperLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('$') &&
            c != QLatin1Char('_'))
            return true;
    }
    if (IBResWordForVersion(aName, aVersion) != kIdentSymbol)
        return true;
    return extraQuotingLists()[aVersion].contains(aName);
}

} // namespace dravik
