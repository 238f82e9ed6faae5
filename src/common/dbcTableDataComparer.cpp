// The table data comparer: one merge pass over two tables read in key order, producing the
// statements that make the target's rows equal the master's.
#include "src/common/dbcTableDataComparer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "src/common/dbcClasses.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDB_IBX.h"
#include "src/common/dbcIBParser.h"
#include "src/common/dbcMsg.h"
#include "src/common/dbcSQL_Exec.h"
#include "src/common/sql_text.h"

namespace dravik {

using plat::db::Field;
using plat::db::FieldType;

// =============================================================================================
// Field types and value texts

TFieldType FieldTypeOf(const plat::db::FieldInfo& aInfo) {
    // Float and Double share ftFloat, while Numeric becomes ftBCD: that split decides later
    // whether a value is handled as a double or as an exact scaled integer. Unknown, like a type
    // without a case here, leaves the switch and returns ftUnknown, which readCell then compares
    // by its text.
    switch (aInfo.type) {
    case FieldType::SmallInt:
        return ftSmallint;
    case FieldType::Integer:
        return ftInteger;
    case FieldType::BigInt:
        return ftLargeint;
    case FieldType::Float:
    case FieldType::Double:
        return ftFloat;
    case FieldType::Numeric:
        return ftBCD;
    case FieldType::Text:
        return ftString;
    case FieldType::Timestamp:
        return ftDateTime;
    case FieldType::Date:
        return ftDate;
    case FieldType::Time:
        return ftTime;
    case FieldType::Blob:
        return ftBlob;
    case FieldType::TextBlob:
        return ftMemo;
    case FieldType::Boolean:
        return ftBoolean;
    case FieldType::Unknown:
        break;
    }
    return ftUnknown;
}

// FieldTypeOf yields just two of these types, ftBlob and ftMemo; the others count for types that
// come from elsewhere. The answer decides whether a field is kept out of conditions and order
// checks and whether its value goes through the blob file.
bool IsBlobFieldType(TFieldType aType) {
    return aType == ftBlob || aType == ftMemo || aType == ftGraphic || aType == ftFmtMemo ||
           aType == ftOraClob || aType == ftWideMemo;
}

bool IsStringFieldType(TFieldType aType) {
    return aType == ftString || aType == ftFixedChar || aType == ftWideString;
}

bool IsIntegerFieldType(TFieldType aType) {
    return aType == ftSmallint || aType == ftInteger || aType == ftWord || aType == ftAutoInc ||
           aType == ftLargeint;
}

// ftBCD counts as a float here although its value is exact. Callers that want the stored digits
// must test for ftBCD first, as readCell and FieldValueText do; otherwise a numeric takes the way
// through a double.
bool IsFloatFieldType(TFieldType aType) {
    return aType == ftFloat || aType == ftBCD || aType == ftFMTBcd;
}

// ftTime is included, so a caller that treats a time of day differently from a date has to ask for
// ftTime before this test, as readCell does.
bool IsDateTimeFieldType(TFieldType aType) {
    return aType == ftDate || aType == ftTime || aType == ftDateTime || aType == ftTimeStamp;
}

namespace {

// Rows that do not come in key order: every statement the merge made may pair the wrong rows.
class RowOrderError : public plat::Error {
public:
    using plat::Error::Error;
};

bool isBlobField(const Field& f) {
    return IsBlobFieldType(FieldTypeOf(f.info()));
}

} // namespace

// Puts the decimal point into the digits of a stored integer, so no rounding can happen: -1234
// with scale -2 gives "-12.34". A scale of zero returns the integer as it stands.
QString ScaledIntText(qint64 aScaled, int aScale) {
    if (aScale >= 0)
        return QString::number(aScaled);
    const bool negative = aScaled < 0;
    // Through the unsigned magnitude, so the smallest 64-bit value keeps its digits.
    const quint64 magnitude = negative ? quint64(0) - quint64(aScaled) : quint64(aScaled);
    QString digits = QString::number(magnitude);
    const int decimals = -aScale;
    // The digits are padded until at least one stands before the point: 5 with scale -3 becomes
    // "0005", and the point inserted one place from the left gives "0.005".
    if (digits.size() <= decimals)
        digits = QString(decimals + 1 - digits.size(), u'0') + digits;
    digits.insert(digits.size() - decimals, u'.');
    return negative ? u'-' + digits : digits;
}

// Tries the forms from the plainest to the most elaborate and returns at the first that fits:
// Null, the user's format, a plain integer, the short local-SQL text, and then either a scientific
// literal or a product with a power of two. A user's format wins over exactness; the forms after
// it are chosen so that the value survives the trip through text. A positive result in the last
// two forms starts with a blank in the place of the sign.
QString FloatText(double x, const QString& aFloatFormat, bool aLocalSQL) {
    // An infinity or NaN has no literal the server reads; it is no value to write.
    if (!std::isfinite(x))
        return QStringLiteral("Null");
    if (!aFloatFormat.isEmpty())
        return plat::format::formatFloat(aFloatFormat, x);
    // Whole numbers above -2^31 and below 2147483647 as integers; the largest 32-bit integer
    // itself is written in the scientific form. -0.0 keeps its sign below.
    if (std::trunc(x) == x && x > -2147483648.0 && x < 2147483647.0 && !(x == 0.0 && std::signbit(x)))
        return QString::number(qint64(x));
    // The short decimal is accepted just when it reads back as the same double. A value such as
    // 1E-20 loses its digits in this picture, fails the comparison and goes on to the scientific
    // form below.
    if (aLocalSQL) {
        const QString text = plat::format::formatFloat(u"0.###########", x);
        if (text.toDouble() == x)
            return text;
    }
    // The shortest digits that read back as x (at most 17), written as an approximate literal so
    // that the server converts the text to a double itself, once.
    char buffer[64];
    // Without a precision argument to_chars writes the shortest text that reads back as x. In
    // scientific form that is at most 24 characters, sign and three-digit exponent included, so
    // the buffer cannot run out. The text has an 'e' because x is finite here.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    // atoi accepts the sign and the leading zeros of the exponent, so "e-01" gives -1. For 0.1 the
    // text is "1e-01", the mantissa "1", and the result at the end " 1.E-1".
    const int exponent = std::atoi(text.c_str() + e + 1);
    bool negative = false;
    if (!mantissa.empty() && mantissa[0] == '-') {
        negative = true;
        mantissa.erase(0, 1);
    }
    // The server reads a literal digit by digit into a double, which is exact only while the
    // digits stay below 2^53: a value that needs 16 or 17 of them (300/7) would come back a unit
    // in the last place off. Such a value is written as its binary mantissa times a power of two,
    // two exact numbers whose product is exactly x.
    if (mantissa.size() - (mantissa.find('.') == std::string::npos ? 0 : 1) > 15) {
        int binaryExponent = 0;
        // frexp gives a fraction from 0.5 up to but not including 1, and a double has 53
        // significant bits, so the fraction times 2^53 is a whole number and the cast below drops
        // nothing. For 300/7, about 42.86, the exponent is 6, which becomes -47 after the
        // subtraction.
        const double fraction = std::frexp(std::fabs(x), &binaryExponent);
        qint64 integer = qint64(std::ldexp(fraction, 53));
        binaryExponent -= 53;
        // Moving factors of two into the exponent leaves the product unchanged and makes the
        // integer odd, which gives the shortest form of it.
        while (integer != 0 && integer % 2 == 0) {
            integer /= 2;
            ++binaryExponent;
        }
        return (negative ? QStringLiteral("-(") : QStringLiteral(" (")) + QString::number(integer) +
               QStringLiteral(" * power(2, ") + QString::number(binaryExponent) + QStringLiteral("))");
    }
    if (mantissa.find('.') == std::string::npos)
        mantissa += '.';
    QString out = negative ? QStringLiteral("-") : QStringLiteral(" ");
    out += QString::fromLatin1(mantissa.c_str());
    // Without an exponent the text would be an exact numeric, which the server may read through a
    // 64-bit integer and a division: only short mantissas are safe that way.
    const int digits = int(mantissa.size()) - 1;
    // With LocalSQL off a negative zero arrives here as mantissa "0." and exponent 0; the exponent
    // is written for it nevertheless, giving "-0.E0", because as an exact numeric it would lose
    // its sign. 2.5 needs no exponent and stays " 2.5".
    if (exponent != 0 || digits > 15 || x == 0.0)
        out += u'E' + QString::number(exponent);
    return out;
}

// The script's reference to a slice of the blob file, offset and length in upper-case hexadecimal:
// a start of 26 and a length of 300 give ":h0000001A_0000012C". Eight digits are the minimum
// width, so a larger offset makes the text longer and is not cut.
QString BlobRefText(qint64 aStart, qint64 aLength) {
    return QStringLiteral(":h%1_%2")
        .arg(QString::number(aStart, 16).toUpper(), 8, QLatin1Char('0'))
        .arg(QString::number(aLength, 16).toUpper(), 8, QLatin1Char('0'));
}

namespace {

// "hh:mm:ss" with the fraction of the second when there is one, to the 1/10000 s the server
// keeps: it reads the text back to the same time.
QString timeText(const QTime& t, int aTenthMs) {
    QString s = QStringLiteral("%1:%2:%3")
                    .arg(t.hour(), 2, 10, QLatin1Char('0'))
                    .arg(t.minute(), 2, 10, QLatin1Char('0'))
                    .arg(t.second(), 2, 10, QLatin1Char('0'));
    // aTenthMs is the digit after the milliseconds. With it the fraction has four digits (5 ms and
    // 3 tenths give ".0053"), without it three (".005"); the zero padding matters, since ".53"
    // would be more than half a second.
    if (aTenthMs != 0)
        s += QStringLiteral(".%1").arg(t.msec() * 10 + aTenthMs, 4, 10, QLatin1Char('0'));
    else if (t.msec() != 0)
        s += QStringLiteral(".%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    return s;
}

// 5 March 2024 is "2024-03-05" in ISO order and "05.03.2024" otherwise. The dots carry meaning for
// Firebird: it reads a dotted date as day first, but one with slashes as month first.
QString dateText(const QDate& d, bool aIsoOrder) {
    if (aIsoOrder)
        return QStringLiteral("%1-%2-%3")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'));
    // The day, month and year separated by the date separator, which is "." during a comparison.
    return QStringLiteral("%1.%2.%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

// dbInterBase is absent from the list, so its dates are written in the dotted form of dateText.
// The choice applies while no date format of the user is set in the script options.
bool usesIsoDates(TDatabaseType aType) {
    return aType == dbSybaseASA || aType == dbOracle || aType == dbMSSQL || aType == dbPostgreSQL ||
           aType == dbSybaseASE;
}

// A user's date picture, printed with "." as the date separator as during a comparison.
QString pictureText(const QString& aPattern, const QDateTime& aValue) {
    // The replacement works on the finished text, so a slash that the picture holds as plain text
    // turns into a dot as well.
    return plat::format::formatDateTime(aPattern, aValue).replace(u'/', u'.');
}

// A string literal of the server kind. Line breaks inside a Firebird literal are written as
// ASCII_CHAR pieces: a script's reader normalises the line ends of its lines, which would change
// a lone CR or LF of the value.
QString stringLiteral(const QString& aText, TDatabaseType aType) {
    if (aType != dbInterBase || (!aText.contains(u'\r') && !aText.contains(u'\n')))
        return QuoteStrByServer(aText, aType);
    // The text is cut at each CR and LF, and the pieces are joined by the concatenation operator:
    // a, CR, LF, b becomes 'a' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b'. Empty runs are left
    // out, so a value that starts with a line break has no empty literal in front.
    QStringList pieces;
    QString run;
    for (const QChar ch : aText) {
        if (ch == u'\r' || ch == u'\n') {
            if (!run.isEmpty())
                pieces << QuoteStrByServer(run, aType);
            run.clear();
            pieces << QStringLiteral("ASCII_CHAR(%1)").arg(ch.unicode());
        } else {
            run += ch;
        }
    }
    if (!run.isEmpty())
        pieces << QuoteStrByServer(run, aType);
    return pieces.join(QStringLiteral(" || "));
}

// For these servers an empty blob is written as Null. BlobValueText and CompareFieldValues must
// agree on the list: if the comparison told empty from NULL while the statement writes Null, the
// same row would be updated again in every run.
bool blobAsNullWhenEmpty(TDatabaseType aType) {
    return aType == dbSybaseASA || aType == dbMSSQL || aType == dbSybaseASE || aType == dbParadox;
}

// Removes blanks and line breaks at the very beginning and end of a list's text.
void trimListText(QStringList& aList) {
    // The list is trimmed as one text, so blank lines before the first name and after the last one
    // disappear instead of being looked up as column names.
    if (aList.isEmpty())
        return;
    aList = splitTextLines(trimText(aList.join(kCRLF)));
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

// =============================================================================================
// TCmpTableOptions

TCmpTableOptions::TCmpTableOptions(TTableDataComparer* aOwner) : fOwner(aOwner) {}

// The owner and the connection are not taken over: the copy goes on reporting to its own comparer
// and quoting for its own server.
void TCmpTableOptions::Assign(const TCmpTableOptions& Source) {
    if (&Source == this)
        return;
    TableName = Source.TableName;
    fFlds = Source.fFlds;
    dFlds = Source.dFlds;
    kFlds = Source.kFlds;
    fDataFlds = Source.fDataFlds;
    fKeyFlds = Source.fKeyFlds;
    fExclFlds = Source.fExclFlds;
    fPk = Source.fPk;
    fUnique = Source.fUnique;
}

void TCmpTableOptions::Clear() {
    TableName.clear();
    fFlds.clear();
    dFlds.clear();
    kFlds.clear();
    fDataFlds.clear();
    fKeyFlds.clear();
    fExclFlds.clear();
    fPk.clear();
    fUnique.clear();
}

// The quoting rule depends on server kind, version and dialect, all read from the connection at
// the moment of the call. Without a connection the name comes back unquoted.
QString TCmpTableOptions::QuoteIdent(const QString& Ident) const {
    if (!fConnection)
        return Ident;
    const TIBServerOptions& o = fConnection->IBServerOptions();
    return QuoteIdentByServer(Ident, fConnection->DatabaseType(), o.SQLServerVersion, o.SQLDialect);
}

QString TCmpTableOptions::QuoteFieldName(const QString& aName) const {
    // Paradox and dBASE catalogs cannot be read here, so their local-SQL rule never applies.
    return QuoteIdent(aName);
}

// A name that already starts with a double quote is passed on as it is, since quoting it again
// would change which column it means. checkNames has verified such names when they come from a
// given list.
QString TCmpTableOptions::JoinFieldNames(const QStringList& aList) const {
    QStringList parts;
    parts.reserve(aList.size());
    for (const QString& name : aList)
        parts << (name.startsWith(u'"') ? name : QuoteFieldName(name));
    return parts.join(QStringLiteral(", "));
}

bool TCmpTableOptions::checkNames(const QStringList& aList, const QString& aKind) {
    // Only names of the table's own columns reach a statement: a list typed by a user cannot
    // change what the select or the generated statements do.
    QStringList unknown;
    // An unquoted name matches as written or in upper case, so id finds the column ID. A quoted
    // name must match exactly and may hold no further quote, so it cannot close the identifier
    // early. Every unknown name is gathered first, which gives one message for the whole list.
    for (const QString& name : aList) {
        bool found = false;
        if (name.startsWith(u'"')) {
            // A quoted name is an identifier only in dialect 3; in dialect 1 it would be a text.
            const bool dialect3 = fConnection && fConnection->IBServerOptions().SQLDialect >= 3;
            const QString inner = name.mid(1, name.size() - 2);
            found = dialect3 && name.size() >= 2 && name.endsWith(u'"') && !inner.contains(u'"') &&
                    (fFlds.contains(inner) || fBlobColumns.contains(inner));
        } else {
            // Blob columns count also when IncludeBlobs took them out of the catalog list.
            found = fFlds.contains(name) || fFlds.contains(name.toUpper()) || fBlobColumns.contains(name) ||
                    fBlobColumns.contains(name.toUpper());
        }
        if (!found)
            unknown << name;
    }
    if (unknown.isEmpty())
        return true;
    const QString db = fConnection ? fConnection->ConnectionOptions().DatabaseName : QString();
    fOwner->DoErrMsg(aKind + QStringLiteral(" not found in table ") + TableName + QStringLiteral(": ") +
                     unknown.join(QStringLiteral(", ")) + QStringLiteral(" Database: ") + db);
    return false;
}

// Settles the data, key and exclude fields of one side. Each list is taken from the first source
// that has one: the names an event handler has already put in, this side's own list, the
// comparer's common list, and for data and key fields finally the catalog. Lists that are not
// empty are left alone, so RunComparison has to clear them before every run or the fields of the
// previous table would stay in force.
bool TCmpTableOptions::PrepareFields(TDBCQuery* aQuery) {
    fFlds.clear();
    fPk.clear();
    fUnique.clear();
    if (dFlds.isEmpty())
        dFlds = !fDataFlds.isEmpty() ? fDataFlds : fOwner->CustomDataFields;
    if (kFlds.isEmpty())
        kFlds = !fKeyFlds.isEmpty() ? fKeyFlds : fOwner->CustomKeyFields;
    if (eFlds.isEmpty())
        eFlds = !fExclFlds.isEmpty() ? fExclFlds : fOwner->ExcludeDataFields;
    trimListText(dFlds);
    trimListText(kFlds);
    trimListText(eFlds);

    // The catalog is read whenever there is a query: the given names are checked against it.
    bool ok = ReadTableFields(aQuery);
    if (!ok)
        return false;
    // Exclusions, compared without regard to case, apply to lists derived from the catalog; names
    // given explicitly stay even when they are excluded too. With a primary key of ID and REGION
    // and REGION excluded, the key is ID alone.
    auto removeExcluded = [this](QStringList& aList) {
        for (const QString& ex : std::as_const(eFlds))
            aList.removeIf([&ex](const QString& n) { return n.compare(ex, Qt::CaseInsensitive) == 0; });
    };
    if (dFlds.isEmpty()) {
        dFlds = fFlds;
        removeExcluded(dFlds);
    } else if (aQuery && !checkNames(dFlds, QStringLiteral("Data fields"))) {
        return false;
    }
    if (kFlds.isEmpty()) {
        // The choice of key goes from the primary key to the unique constraint that was read and
        // then to the whole row without its blobs. The last choice lets a table without any key be
        // compared, at the price that rows are told apart by all their values.
        if (!fPk.isEmpty()) {
            kFlds = fPk;
        } else if (!fUnique.isEmpty()) {
            kFlds = fUnique;
        } else {
            kFlds = fFlds;
            // A blob is no key: the server cannot sort by it and a condition leaves it out.
            for (const QString& b : std::as_const(fBlobColumns))
                kFlds.removeAll(b);
        }
        removeExcluded(kFlds);
    } else if (aQuery && !checkNames(kFlds, QStringLiteral("Key fields"))) {
        return false;
    }
    if (fConnection && fConnection->DatabaseType() == dbPostgreSQL) {
        for (QString& n : dFlds)
            n = n.toLower();
        for (QString& n : kFlds)
            n = n.toLower();
    }
    // Without a query there is no catalog to fill the lists from, so empty ones are no error:
    // RunComparison gives the target the master's data fields when it has no query of its own.
    if (!aQuery)
        return ok;
    const QString db = fConnection ? fConnection->ConnectionOptions().DatabaseName : QString();
    // Exclusions can empty a list that the catalog had filled, so both lists are checked once more
    // at the end. A select without data fields or a merge without keys must not start.
    if (dFlds.isEmpty()) {
        fOwner->DoErrMsg(QStringLiteral("There are no data-fields for comparison. Table: ") + TableName +
                         QStringLiteral(" Database: ") + db);
        return false;
    }
    if (kFlds.isEmpty()) {
        fOwner->DoErrMsg(QStringLiteral("There are no key-fields for comparison. Table: ") + TableName +
                         QStringLiteral(" Database: ") + db);
        return false;
    }
    return true;
}

// Loads the columns, the blob columns and the keys of the table from the system tables and brings
// TableName into the case in which the catalog keeps it. Any failure is reported through the owner
// and returned as false, which ends the preparation. A null query succeeds and reads nothing.
bool TCmpTableOptions::ReadTableFields(TDBCQuery* aQuery) {
    if (!aQuery)
        return true;
    aQuery->Close();
    aQuery->clearSQL();
    fBlobColumns.clear();
    const TDatabaseType dbType = fConnection ? fConnection->DatabaseType() : dbAbstract;
    const QString db = fConnection ? fConnection->ConnectionOptions().DatabaseName : QString();
    if (dbType == dbInterBase) {
        const TIBServerOptions& o = fConnection->IBServerOptions();
        // Dialect 1 cannot quote a name, so a name in lower case can only mean the upper-case one.
        if (o.SQLDialect < 3 || !IBIdentNeedsQuotes(TableName, o.SQLServerVersion))
            TableName = TableName.toUpper();
    } else if (dbType == dbPostgreSQL) {
        TableName = TableName.toLower();
    } else if (dbType != dbMySQL) {
        TableName = TableName.toUpper();
    }
    // The queries below address the rdb$ system tables, so another server kind is refused here
    // with an error before any of them is sent.
    if (dbType != dbInterBase) {
        fOwner->DoErrMsg(QStringLiteral("Table data comparison: database type not supported. Table: ") +
                         TableName + QStringLiteral(" Database: ") + db);
        return false;
    }
    try {
        aQuery->setSQL({QStringLiteral("Select rdb$relation_name"), QStringLiteral("from rdb$relations"),
                        QStringLiteral("where rdb$relation_name = :TABLE_NAME")});
        aQuery->ParamByName(QStringLiteral("TABLE_NAME"))->setAsString(TableName);
        aQuery->Open();
        // System names are stored padded with blanks, hence the trimming before the comparison.
        // The existence test comes first because the column query would return no rows for a
        // missing table, which would look like a table without fields.
        const QString found = aQuery->Eof() ? QString() : trimText(aQuery->Fields(0).asString()).toUpper();
        aQuery->Close();
        if (found != TableName.toUpper()) {
            aQuery->clearSQL();
            fOwner->DoErrMsg(QStringLiteral("Table: ") + TableName + QStringLiteral(" not exists.") + kCRLF +
                             QStringLiteral("Database: ") + db);
            return false;
        }
        QStringList sql = {
            QStringLiteral("Select rf.rdb$field_position, rf.rdb$field_name, f.rdb$field_type"),
            QStringLiteral("from rdb$relation_fields rf"),
            QStringLiteral("join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"),
            QStringLiteral("where rf.rdb$relation_name = :TABLE_NAME")};
        // A computed column has no stored value and cannot be the target of an INSERT or UPDATE;
        // the filter keeps the columns whose definition has no computing expression.
        if (fOwner->IgnoreComputedFields)
            sql << QStringLiteral("and f.rdb$computed_blr is Null");
        sql << QStringLiteral("order by rf.rdb$field_position, rf.rdb$field_name");
        aQuery->setSQL(sql);
        aQuery->ParamByName(QStringLiteral("TABLE_NAME"))->setAsString(TableName);
        aQuery->Open();
        constexpr int kBlobType = 261;
        for (; !aQuery->Eof(); aQuery->Next()) {
            const QString name = trimText(aQuery->Fields(1).asString());
            fFlds << name;
            if (aQuery->Fields(2).asInteger() == kBlobType)
                fBlobColumns << name;
        }
        aQuery->Close();
        // The primary key identifies a row; without one, the first unique key.
        aQuery->setSQL(
            {QStringLiteral("Select c.rdb$constraint_type, c.rdb$constraint_name, s.rdb$field_name"),
             QStringLiteral("from rdb$relation_constraints c"),
             QStringLiteral("join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name"),
             QStringLiteral("where c.rdb$relation_name = :TABLE_NAME"),
             QStringLiteral("and c.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE')"),
             QStringLiteral("order by c.rdb$constraint_name, s.rdb$field_position")});
        aQuery->ParamByName(QStringLiteral("TABLE_NAME"))->setAsString(TableName);
        aQuery->Open();
        // The rows come ordered by constraint name and by position within the key, so the first
        // unique constraint met fixes the name and the rows of others are passed over. With UQ_A
        // on A1 and A2 and UQ_B on B1 the result is A1, A2. Mixing the columns of two constraints
        // would give a key that neither of them guarantees.
        QString uniqueName;
        for (; !aQuery->Eof(); aQuery->Next()) {
            const QString type = trimText(aQuery->Fields(0).asString());
            const QString constraint = trimText(aQuery->Fields(1).asString());
            const QString field = trimText(aQuery->Fields(2).asString());
            if (type == QLatin1String("PRIMARY KEY")) {
                fPk << field;
            } else if (uniqueName.isEmpty() || uniqueName == constraint) {
                uniqueName = constraint;
                fUnique << field;
            }
        }
        aQuery->Close();
        aQuery->clearSQL();
    } catch (const plat::Error& e) {
        // The query is closed and emptied on this way out too, so that it does not keep a cursor
        // open after the failed preparation.
        aQuery->Close();
        aQuery->clearSQL();
        fOwner->DoErrMsg(e.message());
        return false;
    }
    // The blobs leave the field list but stay in fBlobColumns: checkNames still accepts them when
    // a user lists them, and the choice of key can still leave them out.
    if (!fOwner->IncludeBlobs) {
        for (const QString& b : std::as_const(fBlobColumns))
            fFlds.removeAll(b);
    }
    fOwner->DoLogNextLine(TableName + QStringLiteral(": ") + fFlds.join(u' '));
    return true;
}

// The merge depends on the ORDER BY built here: both sides must arrive sorted by the fields that
// CompareCurrentRows compares. When one side has more key fields than the other it is sorted by
// all of its own, which keeps the shared leading fields in order. Key values are later fetched
// from this select by name, so key fields have to be among the data fields.
QString TCmpTableOptions::BuildSelectSQL() const {
    QString order;
    const int keyCount = fOwner->KeyFieldCount();
    if (keyCount != 0 && !kFlds.isEmpty())
        order = QStringLiteral(" Order by ") + JoinFieldNames(kFlds);
    else if (keyCount == 0 && !dFlds.isEmpty())
        order = QStringLiteral(" Order by ") + JoinFieldNames(dFlds);
    if (!dFlds.isEmpty())
        return QStringLiteral("select ") + JoinFieldNames(dFlds) + kCRLF + QStringLiteral("from ") +
               QuoteIdent(TableName) + kCRLF + order;
    return QStringLiteral("select *") + kCRLF + QStringLiteral(" from ") + QuoteIdent(TableName) + kCRLF +
           order;
}

// Gives the text that stands for one value inside a statement: a literal of the target's server
// when a script is made, else a parameter. The tests go from special to general. NULL comes first
// because it needs no type, and blobs come before the script test because BlobValueText has its
// own form for either mode.
QString TCmpTableOptions::FieldValueText(const Field& aField) {
    QString text;
    const TFieldType type = FieldTypeOf(aField.info());
    const TDatabaseType dbType = fOwner->DatabaseType();
    const TScriptOptions& so = fOwner->ScriptOptions();
    if (aField.isNull()) {
        text = QStringLiteral("Null");
    } else if (IsBlobFieldType(type)) {
        text = fOwner->BlobValueText(aField);
        if (text.isEmpty())
            text = QStringLiteral("''");
    } else if (!so.GenerateScript) {
        text = u':' + aField.name();
    } else if (IsStringFieldType(type)) {
        QString value = aField.asString();
        if (fOwner->TrimCharFields)
            value = trimText(value);
        text = stringLiteral(value, dbType);
    } else if (type == ftGuid) {
        text = QuoteStrByServer(aField.asString(), dbType);
    } else if (IsIntegerFieldType(type)) {
        text = QString::number(aField.asInt64());
    } else if (type == ftBoolean) {
        // Firebird converts neither 0 nor 1 to a BOOLEAN; its literals do.
        text = dbType == dbInterBase ? (aField.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                     : (aField.asBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (type == ftBCD && so.FloatFormat.isEmpty()) {
        // The stored integer and its scale: exact, whatever the number of digits.
        text = ScaledIntText(aField.asScaledInt64(), aField.info().scale);
    } else if (IsFloatFieldType(type)) {
        // A numeric gets here just when a FloatFormat is set; it then goes through a double and is
        // printed in that picture, no longer digit by digit.
        text = FloatText(aField.asDouble(), so.FloatFormat, so.LocalSQL);
    } else if (type == ftDate) {
        const QDate d = aField.asDateTime().date();
        // The picture function wants a date with a time, so midnight is added to the date; a time
        // part in the user's picture would therefore print as zero.
        text = u'\'' +
               (so.DateFormat.isEmpty() ? dateText(d, usesIsoDates(dbType))
                                        : pictureText(so.DateFormat, QDateTime(d, QTime(0, 0)))) +
               u'\'';
    } else if (type == ftTime) {
        const QDateTime t = aField.asDateTime();
        text = u'\'' +
               (so.TimeFormat.isEmpty() ? timeText(t.time(), aField.asTimeTenthMs())
                                        : pictureText(so.TimeFormat, t)) +
               u'\'';
    } else if (type == ftDateTime || type == ftTimeStamp) {
        const QDateTime t = aField.asDateTime();
        text = u'\'' +
               (so.DateTimeFormat.isEmpty() ? dateText(t.date(), usesIsoDates(dbType)) + u' ' +
                                                  timeText(t.time(), aField.asTimeTenthMs())
                                            : pictureText(so.DateTimeFormat, t)) +
               u'\'';
    }
    // The handler can change the values of the master, which are the ones to be written. Values of
    // the target go into WHERE conditions and stay untouched; a changed one there would no longer
    // find its row.
    if (this == &fOwner->TableOptionsMaster() && fOwner->OnGetDataValue)
        fOwner->OnGetDataValue(fOwner, aField, text);
    return text;
}

// In immediate mode the values become :DATA0, :DATA1 and so on, numbered by their position in the
// select. DoAddResultSQL fills DATA n from the n-th data field of the master, so select and data
// field list must have the same order.
QString TCmpTableOptions::ValuesText(TDBCQuery* aQuery) {
    QStringList parts;
    const int n = aQuery->FieldCount();
    parts.reserve(n);
    for (int i = 0; i < n; ++i)
        parts << (fOwner->UpdateImmediately() ? QStringLiteral(":DATA") + QString::number(i)
                                              : FieldValueText(aQuery->Fields(i)));
    return parts.join(QStringLiteral(", "));
}

// =============================================================================================
// TTableDataComparer

struct TTableDataComparer::CellValue {
    // The kind says which of the members below holds the value. It starts as Null, so a cell that
    // is not filled is a NULL.
    enum class Kind { Null, Exact, Float, Text, DateTime, Time, Boolean, Blob, Other };
    Kind kind = Kind::Null;
    // 12.34 is held as 1234 with scale -2. The 128 bits give room for bringing two values to one
    // scale: a 64-bit integer times 10^18 still fits.
    __int128 exact = 0; // the value times 10^-scale
    int scale = 0;
    double number = 0;
    qint64 ticks = 0; // 1/10000 s (date-times from a fixed day, times from midnight)
    bool boolean = false;
    QString text;
    // Holds the content of a blob or, for a text read as a key, the bytes by which it is sorted.
    QByteArray bytes;
};

TTableDataComparer::TTableDataComparer(QObject* aOwner)
    : QObject(aOwner), fTableOptionsMaster(std::make_unique<TCmpTableOptions>(this)),
      fTableOptionsTarget(std::make_unique<TCmpTableOptions>(this)) {
    AllowedOperations = {dcopInsert, dcopUpdate, dcopDelete};
    // The program folder of an installed program is not writable: the script goes to the user's
    // temporary folder unless the caller names another.
    setScriptFileName(QDir(QDir::tempPath()).filePath(QStringLiteral("Result.SQL")));
}

TTableDataComparer::~TTableDataComparer() = default;

// The name is kept twice on purpose: reading the catalog may change the case of the one in the
// options, and RunComparison sets it again from this copy.
void TTableDataComparer::setTableNameMaster(const QString& Value) {
    fTableNameMaster = Value;
    fTableOptionsMaster->TableName = Value;
}

void TTableDataComparer::setTableNameTarget(const QString& Value) {
    fTableNameTarget = Value;
    fTableOptionsTarget->TableName = Value;
}

// Switches between running the statements and scripting them. DoAddResultSQL tests the two flags
// separately, so they are independent there.
void TTableDataComparer::setUpdateImmediately(bool Value) {
    fUpdateImmediately = Value;
    fScriptOptions.GenerateScript = !Value;
}

void TTableDataComparer::setDBCConnectionMaster(TDBCCustomConnection* Value) {
    fConnectionMaster = Value;
    fTableOptionsMaster->setConnection(Value);
}

void TTableDataComparer::setDBCConnectionTarget(TDBCCustomConnection* Value) {
    fConnectionTarget = Value;
    fTableOptionsTarget->setConnection(Value);
}

// The blob file follows the script's name: "data.v2.sql" gives "data.v2.LOB", and a name without
// an extension gets ".LOB" appended. An empty name clears both; blob values then cannot be
// scripted and BlobValueText reports that.
void TTableDataComparer::setScriptFileName(const QString& Value) {
    fScriptFileName = Value;
    if (Value.isEmpty()) {
        fBlobFileName.clear();
        return;
    }
    // Only the final extension is replaced.
    const QFileInfo fi(Value);
    const QString base = fi.suffix().isEmpty() ? Value : Value.left(Value.size() - fi.suffix().size() - 1);
    fBlobFileName = base + QStringLiteral(".LOB");
}

// The target comes first because the statements are written for it; the master's kind decides when
// there is no target connection.
TDatabaseType TTableDataComparer::DatabaseType() const {
    if (fConnectionTarget)
        return fConnectionTarget->DatabaseType();
    if (fConnectionMaster)
        return fConnectionMaster->DatabaseType();
    return dbAbstract;
}

// Keys are paired by position, so just the part both lists have counts. Zero, when either list is
// empty, switches the merge to comparing whole rows.
int TTableDataComparer::KeyFieldCount() const {
    return int(qMin(fTableOptionsMaster->kFlds.size(), fTableOptionsTarget->kFlds.size()));
}

int TTableDataComparer::DataFieldCount() const {
    return int(qMin(fTableOptionsMaster->dFlds.size(), fTableOptionsTarget->dFlds.size()));
}

void TTableDataComparer::DoLogNextLine(const QString& LogLine) {
    if (OnLogNextLine)
        OnLogNextLine(this, LogLine);
    fMsgMngr.AddMsg(LogLine, mt_Inf);
}

// Reports an error and also steers the run: the kept message makes IsErr true, and RunComparison
// tests that before it opens the script and before it merges. The "Error: " prefix is for the
// handler or the message window; the log entry has the bare text and its type.
void TTableDataComparer::DoErrMsg(const QString& aMsg) {
    ++fErrors;
    const QString text = QStringLiteral("Error: ") + aMsg;
    if (OnErrorMessage)
        OnErrorMessage(this, text);
    else
        ShowDbcMessage(fFeedback, text);
    fMsgMngr.AddMsg(aMsg, mt_Err);
}

// Unlike DoErrMsg this raises no error count, so a warning does not show up in the "Errors:" line
// at the end.
void TTableDataComparer::DoWrnMsg(const QString& aMsg) {
    const QString text = QStringLiteral("Warning: ") + aMsg;
    if (OnLogNextLine)
        OnLogNextLine(this, text);
    else
        ShowDbcMessage(fFeedback, text);
    fMsgMngr.AddMsg(aMsg, mt_Wrn);
}

// Gives an IBX connection a read transaction of its own with snapshot isolation, so that the rows
// being read stay the same while statements change the target table in the connection's own
// transaction. The query holds a plain pointer to the transaction, so the caller must destroy the
// query first. Other connections get an ordinary query and aTransaction stays as it was.
std::unique_ptr<TDBCQuery>
TTableDataComparer::createReadQuery(TDBCCustomConnection* aConnection,
                                    std::unique_ptr<plat::db::Transaction>& aTransaction) {
    if (auto* ib = dynamic_cast<TDBCConnectionIBX*>(aConnection); ib && ib->Database()) {
        aTransaction = std::make_unique<plat::db::Transaction>(
            ib->Database(),
            QStringList{QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")});
        auto q = std::make_unique<TDBCIBXQuery>(aTransaction.get());
        q->setConnection(aConnection);
        return q;
    }
    return aConnection->CreateQuery();
}

// Called at the end of MergeTables and once more by CompareData, for runs that left the merge by
// an exception; a transaction that has already ended is skipped. A failing commit is reported and
// the other side is still handled.
void TTableDataComparer::endReadTransactions() {
    for (auto* t : {fReadTransactionMaster.get(), fReadTransactionTarget.get()}) {
        if (!t || !t->inTransaction())
            continue;
        try {
            t->commit();
        } catch (const plat::Error& e) {
            DoErrMsg(e.message());
        }
    }
}

// A connection that is already open passes without a log line. An exception from opening is left
// to CompareData, which reports it.
bool TTableDataComparer::openConnection(TDBCCustomConnection* aConnection, const QString& aWhich) {
    if (aConnection->Connected())
        return true;
    DoLogNextLine(QStringLiteral("Connecting to ") + aWhich + QStringLiteral("-database...: ") +
                  aConnection->ConnectionOptions().DatabaseName);
    aConnection->setConnected(true);
    if (!aConnection->Connected())
        return false;
    DoLogNextLine(QStringLiteral("Connecting: Successfull..."));
    return true;
}

// Runs a whole comparison: reset the results, check the settings, open the connections, compare,
// and put the connections back as they were. It returns false when the setup fails or a run with
// immediate updates failed. Errors of a script run raise the error count and do not change the
// result, so a caller has to look at both.
bool TTableDataComparer::CompareData() {
    fRecInserted = fRecUpdated = fRecDeleted = fRecEqual = 0;
    fBlobFileError = false;
    fErrors = 0;
    fImmediateFailed = false;
    fMsgMngr.Clear();
    for (TCmpTableOptions* side : {fTableOptionsMaster.get(), fTableOptionsTarget.get()}) {
        side->fFlds.clear();
        side->fPk.clear();
        side->fUnique.clear();
    }
    // Statements of an earlier comparison must not run together with the new ones, so the executor
    // is emptied before anything is added.
    if (fSQLExec)
        fSQLExec->Clear();

    if (!fConnectionMaster) {
        DoErrMsg(QStringLiteral("TTableDataComparer: Master connection not assigned..."));
        return false;
    }
    // A run without a target table needs no target connection: there is nothing to compare with,
    // and each master row becomes an INSERT.
    if (!fTableNameTarget.isEmpty() && !fConnectionTarget) {
        DoErrMsg(QStringLiteral("TTableDataComparer: Target connection not assigned..."));
        return false;
    }
    struct ListCheck {
        const QStringList& m;
        const QStringList& t;
        const char* what;
        const char* prop;
    };
    const ListCheck checks[] = {
        {fTableOptionsMaster->DataFields(), fTableOptionsTarget->DataFields(), "data", "DataFields"},
        {fTableOptionsMaster->KeyFields(), fTableOptionsTarget->KeyFields(), "key", "KeyFields"},
        {fTableOptionsMaster->ExcludeFields(), fTableOptionsTarget->ExcludeFields(), "exclude",
         "ExcludeFields"},
    };
    for (const ListCheck& c : checks) {
        // Field i of the master is compared with field i of the target. Lists of unequal length
        // would leave fields without a partner or pair the wrong ones, so the run is refused.
        if (c.m.size() != c.t.size()) {
            const QString prop = QString::fromLatin1(c.prop);
            DoErrMsg(
                QStringLiteral("The number of %1 fields in Master and Target do not match.")
                    .arg(QLatin1String(c.what)) +
                kCRLF +
                QStringLiteral("Please correct: TableOptionsMaster.%1, TableOptionsTarget.%1 properties.")
                    .arg(prop));
            return false;
        }
    }

    TDBCCustomConnection* target = fConnectionTarget.data();
    TDBCCustomConnection* master = fConnectionMaster.data();
    // Remembers which connections the caller had open before this method opens any; at the end
    // just those opened here are closed again.
    ConnectionTargetActive = target && target->Connected();
    ConnectionMasterActive = master->Connected();
    try {
        if (target) {
            if (!openConnection(target, QStringLiteral("target")))
                return false;
            // Each side is read by its own query, and fQU exists apart from them because the
            // reading cursors stay open while rows are changed. DoAddResultSQL takes its presence
            // as the sign that statements can be run on the target.
            fQT = createReadQuery(target, fReadTransactionTarget);
            fQU = target->CreateQuery();
        }
        if (!openConnection(master, QStringLiteral("master")))
            return false;
        fQM = createReadQuery(master, fReadTransactionMaster);
    } catch (const plat::Error& e) {
        DoErrMsg(e.message());
        return false;
    }

    RunComparison();
    endReadTransactions();

    auto disconnect = [this](TDBCCustomConnection* c, const QString& which) {
        try {
            c->setConnected(false);
            DoLogNextLine(QStringLiteral("Disconnecting from ") + which + QStringLiteral(" database: Ok."));
        } catch (const plat::Error& e) {
            DoErrMsg(e.message());
        }
    };
    // The queries go before the connections are closed, and the read transactions go after the
    // queries that point to them. Another order would leave a query with a dangling pointer.
    fImmediateQueries.clear();
    fQT.reset();
    fQM.reset();
    fQU.reset();
    if (target && !ConnectionTargetActive && fConnectionTarget)
        disconnect(target, QStringLiteral("target"));
    if (!ConnectionMasterActive && fConnectionMaster)
        disconnect(master, QStringLiteral("master"));
    if (fErrors != 0)
        DoLogNextLine(QStringLiteral("Errors: ") + QString::number(fErrors));
    fReadTransactionTarget.reset();
    fReadTransactionMaster.reset();
    return !fImmediateFailed;
}

// Takes over the server options, settles the fields of both sides, opens the script file and runs
// the merge; what the merge throws is turned into reported errors here. The options come from the
// target when there is one, since the statements are meant for that server.
void TTableDataComparer::RunComparison() {
    TDBCCustomConnection* source = fConnectionTarget ? fConnectionTarget.data() : fConnectionMaster.data();
    fConnectionOptions.Assign(source->ConnectionOptions());
    fIBserverOptions.Assign(source->IBServerOptions());
    fMSSQLServerOptions.Assign(source->MSSQLServerOptions());
    fMySQLServerOptions.Assign(source->MySQLServerOptions());
    // The executor is held as its base type. The options and file names can be handed over just
    // when it is a TSQLExec; another executor keeps its own.
    if (auto* exec = dynamic_cast<TSQLExec*>(fSQLExec.data())) {
        exec->setConnectionOptions(fConnectionOptions);
        exec->setIBServerOptions(fIBserverOptions);
        exec->setMSSQLServerOptions(fMSSQLServerOptions);
        exec->setMySQLServerOptions(fMySQLServerOptions);
        exec->setScriptFileName(fScriptFileName);
        exec->setBlobFileName(fBlobFileName);
    }
    TCmpTableOptions& m = *fTableOptionsMaster;
    TCmpTableOptions& t = *fTableOptionsTarget;
    for (TCmpTableOptions* side : {&m, &t}) {
        side->dFlds.clear();
        side->kFlds.clear();
        side->eFlds.clear();
    }
    m.TableName = fTableNameMaster;
    t.TableName = fTableNameTarget;
    // The handlers run on empty lists and before PrepareFields, which fills just what is still
    // empty. That gives their names precedence over every configured list.
    if (OnGetDataFields)
        OnGetDataFields(this, m.dFlds, t.dFlds);
    if (OnGetKeyFields)
        OnGetKeyFields(this, m.kFlds, t.kFlds);
    if (OnGetExcludeFields)
        OnGetExcludeFields(this, m.eFlds, t.eFlds);

    // Both ways out of this method call it. Destroying the streams closes the script and blob
    // files, so the script can be opened as soon as the comparison returns.
    auto release = [&] {
        fScriptStream.reset();
        fBlobStream.reset();
        for (TCmpTableOptions* side : {&m, &t}) {
            side->dFlds.clear();
            side->kFlds.clear();
            side->eFlds.clear();
            side->fBlobFlds.clear();
        }
    };
    // The target is prepared first, and when it fails the master's catalog is not read. The error
    // has been reported by then.
    if (!t.PrepareFields(fQT.get()) || !m.PrepareFields(fQM.get())) {
        release();
        return;
    }
    // Without a target query the INSERT statements need a table and columns from somewhere, so
    // they take those of the master.
    if (!fQT) {
        t.TableName = m.TableName;
        t.dFlds = m.dFlds;
    }
    // Opening truncates an existing file, so this waits until the fields of both sides are settled
    // without an error. A file that cannot be opened is itself an error and keeps the merge below
    // from starting.
    if (!fMsgMngr.IsErr() && !fScriptFileName.isEmpty() && fScriptOptions.GenerateScript) {
        auto file = std::make_unique<QFile>(fScriptFileName);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            DoErrMsg(file->errorString() + QStringLiteral(": ") + fScriptFileName);
        } else {
            // The byte order mark must be the first thing in the file; it tells a reader whether
            // the text is UTF-8 or UTF-16 and in which byte order. The other encodings get none.
            switch (Encode) {
            case encUTF8:
                file->write("\xEF\xBB\xBF");
                break;
            case encUnicode:
                file->write("\xFF\xFE");
                break;
            case encBigEndianUnicode:
                file->write("\xFE\xFF");
                break;
            default:
                break;
            }
            fScriptStream = std::move(file);
        }
    }
    if (!fMsgMngr.IsErr()) {
        // RowOrderError is derived from plat::Error and so must be caught before it. The
        // difference matters: after broken order the statements made so far are thrown away, while
        // after another error they remain in the executor and in the file.
        try {
            MergeTables();
        } catch (const RowOrderError& e) {
            DoErrMsg(e.message());
            if (fUpdateImmediately && fConnectionTarget)
                fImmediateFailed = true;
            // A statement made before the order broke may already pair the wrong rows (a DELETE
            // of a row the master still holds further on): none of them may run.
            if (fSQLExec)
                fSQLExec->Clear();
            if (fScriptStream) {
                fScriptStream->resize(0);
                fScriptStream->seek(0);
            }
            DoLogNextLine(QStringLiteral("The statements of this comparison were discarded."));
        } catch (const plat::Error& e) {
            DoErrMsg(e.message());
            if (fUpdateImmediately && fConnectionTarget)
                fImmediateFailed = true;
        } catch (const std::exception& e) {
            DoErrMsg(QString::fromLocal8Bit(e.what()));
            if (fUpdateImmediately && fConnectionTarget)
                fImmediateFailed = true;
        }
        // The target is committed once, at the end of MergeTables, so after a failure this
        // rollback still reaches every row written immediately. A failing rollback is reported as
        // a further error.
        if (fImmediateFailed && fConnectionTarget && fConnectionTarget->InTransaction()) {
            try {
                fConnectionTarget->Rollback();
                DoLogNextLine(QStringLiteral("Rolled back: the target table was not changed."));
            } catch (const plat::Error& e) {
                DoErrMsg(e.message());
            }
        }
    }
    release();
}

void TTableDataComparer::fireProgress() {
    if (OnProgressUpdateMaster)
        OnProgressUpdateMaster(this, fMRecCur, fMRecCnt);
    if (OnProgressUpdateTarget)
        OnProgressUpdateTarget(this, fTRecCur, fTRecCnt);
}

// Walks both sorted row sets side by side in a single pass, holding one row of each at a time, so
// memory does not grow with the tables. At each step the smaller key tells what to do: a key the
// target lacks is inserted, one the master lacks is deleted, and equal keys are checked for
// changed data. What remains on one side at the end is inserted or deleted without comparing.
void TTableDataComparer::MergeTables() {
    TCmpTableOptions& m = *fTableOptionsMaster;
    TCmpTableOptions& t = *fTableOptionsTarget;
    fMRecCnt = fTRecCnt = 1;
    fMRecCur = fTRecCur = 0;
    fireProgress();
    for (TDBCQuery* q : {fQM.get(), fQT.get()}) {
        if (q) {
            q->Close();
            q->clearSQL();
        }
    }
    // Counting makes the server walk through the whole table, so it is done just when a handler
    // wants the progress. A side without a query keeps the total of 1 set above.
    if (OnProgressUpdateMaster || OnProgressUpdateTarget) {
        QStringList countM, countT;
        if (OnGetCountSQL) {
            OnGetCountSQL(this, countM, countT);
        } else {
            countM << QStringLiteral("Select count(*) from ") + m.QuoteIdent(m.TableName);
            countT << QStringLiteral("Select count(*) from ") + t.QuoteIdent(t.TableName);
        }
        auto count = [](TDBCQuery* q, const QStringList& sql, int& n) {
            if (!q)
                return;
            q->setSQL(sql);
            q->Open();
            n = q->Eof() ? 0 : q->Fields(0).asInteger();
            q->Close();
            q->clearSQL();
        };
        count(fQM.get(), countM, fMRecCnt);
        count(fQT.get(), countT, fTRecCnt);
    }
    QStringList selM, selT;
    BuildSelectSQLs(selM, selT);
    if (!OnGetSelectSQL) {
        auto block = [](const QStringList& l) {
            QString s;
            for (const QString& line : l)
                s += line + kCRLF;
            return s;
        };
        if (fQM)
            DoLogNextLine(QStringLiteral("Select-SQL for master table:") + kCRLF + block(selM));
        if (fQT)
            DoLogNextLine(QStringLiteral("Select-SQL for target table:") + kCRLF + block(selT));
    }
    // The first row of a run has no predecessor. With the flags still set it would be checked
    // against the last row of the previous run.
    fHavePrevM = fHavePrevT = false;
    fQM->setSQL(selM);
    fQM->Open();
    if (!fQM->Eof())
        fMRecCur = 1;
    // Looks at the fields the select really returned, which may come from a handler. It has to
    // happen before AddDataScriptHeader, which names the blob file just when a blob column is
    // present.
    if (IncludeBlobs) {
        fBlobFieldExists = false;
        for (int i = 0; i < fQM->FieldCount(); ++i)
            fBlobFieldExists = fBlobFieldExists || isBlobField(fQM->Fields(i));
    }
    if (fQT) {
        fQT->setSQL(selT);
        fQT->Open();
        if (!fQT->Eof())
            fTRecCur = 1;
    }
    // Both selects are open and no row has been handled yet, so the header statements stand in
    // front of the first data statement.
    AddDataScriptHeader();

    // The rows of each side must come in the order the merge compares them; a row that does not
    // (a collation that sorts otherwise) ends the run before it can pair the wrong rows.
    if (!fQM->Eof())
        checkOrder(true);
    if (fQT && !fQT->Eof())
        checkOrder(false);
    // The row number goes up before the order check, so the message of a RowOrderError names the
    // row that broke the order.
    auto nextMaster = [this] {
        fQM->Next();
        ++fMRecCur;
        if (!fQM->Eof())
            checkOrder(true);
    };
    auto nextTarget = [this] {
        fQT->Next();
        ++fTRecCur;
        if (!fQT->Eof())
            checkOrder(false);
    };
    int pass = 0;
    // Window messages are handled on every 256th row, which keeps the window responsive without
    // spending time on it for each row.
    auto pump = [this, &pass] {
        if ((++pass & 255) == 0)
            ProcessDbcMessages(fFeedback);
    };
    // With master keys 1, 2, 4 and target keys 2, 3, 4: 1 is smaller than 2 and is inserted; 2
    // meets 2 and is updated or equal; 4 is greater than 3, so 3 is deleted; 4 meets 4. Just the
    // side whose row has been dealt with moves on; moving both after an insert or delete would
    // skip a row.
    while (fQT && !fQM->Eof() && !fQT->Eof()) {
        fireProgress();
        const int r = sign(CompareCurrentRows());
        if (r < 0) {
            AddInsert();
            nextMaster();
        } else if (r > 0) {
            AddDelete();
            nextTarget();
        } else {
            if (fUpdateRecord)
                AddUpdate();
            else
                ++fRecEqual;
            nextMaster();
            nextTarget();
        }
        pump();
    }
    // These rows have keys beyond the last one of the target. Without a target query the loop
    // above does not run, and this one turns the whole master table into INSERT statements.
    while (!fQM->Eof()) {
        if (OnProgressUpdateMaster)
            OnProgressUpdateMaster(this, fMRecCur, fMRecCnt);
        if (fUpdateImmediately)
            m.fBlobFlds.clear();
        AddInsert();
        nextMaster();
        pump();
    }
    while (fQT && !fQT->Eof()) {
        if (OnProgressUpdateTarget)
            OnProgressUpdateTarget(this, fTRecCur, fTRecCnt);
        AddDelete();
        nextTarget();
        pump();
    }
    fireProgress();
    // The cursors are closed before their transactions are committed below.
    for (TDBCQuery* q : {fQM.get(), fQT.get()}) {
        if (q) {
            q->Close();
            q->clearSQL();
        }
    }
    endReadTransactions();
    TDBCCustomConnection* master = fConnectionMaster.data();
    if (master && master->Connected() && master->InTransaction())
        master->Commit();
    TDBCCustomConnection* target = fConnectionTarget.data();
    // This one commit makes the immediate statements permanent together. An exception anywhere
    // before it skips it, which is what allows RunComparison to undo the whole run.
    if (target && target->Connected() && target->InTransaction())
        target->Commit();
    DoLogNextLine(QStringLiteral("Equal: %1, Inserted: %2, Updated: %3, Deleted: %4, All: %5.")
                      .arg(fRecEqual)
                      .arg(fRecInserted)
                      .arg(fRecUpdated)
                      .arg(fRecDeleted)
                      .arg(fRecEqual + fRecInserted + fRecUpdated + fRecDeleted));
}

// A handler replaces both selects completely. Its texts must sort the rows by the key fields and
// return the columns in the order of the data fields; a wrong row order is caught by checkOrder.
void TTableDataComparer::BuildSelectSQLs(QStringList& aSQLM, QStringList& aSQLT) {
    aSQLM.clear();
    aSQLT.clear();
    if (OnGetSelectSQL) {
        OnGetSelectSQL(this, aSQLM, aSQLT);
        return;
    }
    aSQLM = splitTextLines(fTableOptionsMaster->BuildSelectSQL());
    aSQLT = splitTextLines(fTableOptionsTarget->BuildSelectSQL());
}

// ---------------------------------------------------------------------------------------------
// Row comparison

TTableDataComparer::CellValue TTableDataComparer::readCell(const Field& f, bool aKey) const {
    // Brings a field into one of a few comparable kinds, so that compareCells can compare a
    // SMALLINT with a NUMERIC without knowing field types. aKey asks for the form in which the
    // server sorts, which matters for texts.
    CellValue c;
    if (f.isNull())
        return c;
    const TFieldType type = FieldTypeOf(f.info());
    using K = CellValue::Kind;
    if (IsBlobFieldType(type)) {
        c.kind = K::Blob;
        c.bytes = f.asBytes();
    } else if (IsIntegerFieldType(type) || type == ftBCD) {
        // Integers are exact values with scale 0, so they share the arithmetic of numerics and no
        // digit is lost in a double.
        c.kind = K::Exact;
        c.exact = type == ftBCD ? f.asScaledInt64() : f.asInt64();
        c.scale = type == ftBCD ? f.info().scale : 0;
    } else if (IsFloatFieldType(type)) {
        c.kind = K::Float;
        c.number = f.asDouble();
    } else if (IsStringFieldType(type) || type == ftGuid) {
        c.kind = K::Text;
        QString s = f.asString();
        if (TrimCharFields && type != ftGuid)
            s = trimText(s);
        if (aKey) {
            // Keys compare as the server sorts them: the bytes of the text in the connection's
            // character set, trailing blanks not counted.
            QByteArray b = TrimCharFields && type != ftGuid ? f.asBytes().trimmed() : f.asBytes();
            // Trailing blanks are cut from the bytes even when TrimCharFields is off, so the keys
            // "AB" and "AB  " name the same row, as they do in an SQL comparison that pads with
            // blanks.
            qsizetype n = b.size();
            while (n > 0 && b.at(n - 1) == ' ')
                --n;
            b.truncate(n);
            c.bytes = b;
        }
        c.text = s;
    } else if (type == ftTime) {
        c.kind = K::Time;
        // The milliseconds times ten plus the extra tenth give whole ticks: 00:00:01.2345 is 1234
        // ms and 5 tenths, that is 12345. Comparing milliseconds alone would take two times as
        // equal that the server keeps apart.
        c.ticks = qint64(f.asDateTime().time().msecsSinceStartOfDay()) * 10 + f.asTimeTenthMs();
    } else if (IsDateTimeFieldType(type)) {
        c.kind = K::DateTime;
        const QDateTime dt = f.asDateTime();
        // The day number and the time of day form a single integer, so dates and timestamps
        // compare with each other, a plain date counting as its midnight. Present-day values are
        // near 2 * 10^15, far inside 64 bits.
        c.ticks = (dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay()) * 10 +
                  f.asTimeTenthMs();
    } else if (type == ftBoolean) {
        c.kind = K::Boolean;
        c.boolean = f.asBoolean();
    } else {
        c.kind = K::Other;
        c.text = f.asString();
    }
    return c;
}

namespace {

// Gives 1 for zero or a negative n. The result fits up to n = 38.
__int128 pow10i(int n) {
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

template <class T> int cmp(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// Orders two cells and returns -1, 0 or 1, with the master's value first. For keys the result must
// follow the order in which the server sorts, because the merge takes it as the direction to move
// in; for data it just matters whether it is 0. The names serve the error text, and checkOrder
// passes empty ones.
int TTableDataComparer::compareCells(const CellValue& a, const CellValue& b, bool aKey, const QString& aNameM,
                                     const QString& aNameT) const {
    using K = CellValue::Kind;
    // The server sorts NULL before every value in ascending order.
    if (a.kind == K::Null || b.kind == K::Null)
        return a.kind == b.kind ? 0 : (a.kind == K::Null ? -1 : 1);
    const bool numberA = a.kind == K::Exact || a.kind == K::Float;
    const bool numberB = b.kind == K::Exact || b.kind == K::Float;
    if (a.kind == K::Exact && b.kind == K::Exact) {
        // The smaller scale has more decimals, and both values are raised to it: 12.5 as 125 with
        // scale -1 becomes 1250 and equals 12.50 stored as 1250 with scale -2. Raising instead of
        // dividing keeps the comparison exact.
        const int scale = qMin(a.scale, b.scale);
        return cmp(a.exact * pow10i(a.scale - scale), b.exact * pow10i(b.scale - scale));
    }
    // An exact value against a floating one is compared as long double: 1250 with scale -2 becomes
    // 12.5 and equals the double 12.5.
    if (numberA && numberB) {
        auto value = [](const CellValue& c) {
            return c.kind == K::Float ? (long double)c.number
                                      : (long double)c.exact / (long double)pow10i(-c.scale);
        };
        return cmp(value(a), value(b));
    }
    // Data of different kinds counts as different, which leads to an update. Keys need a
    // direction, and there is none between a text and a number, so the run stops instead of
    // guessing one.
    if (a.kind != b.kind) {
        if (aKey)
            throw plat::Error(QStringLiteral("The key fields %1 and %2 have types that cannot be compared.")
                                  .arg(aNameM, aNameT));
        return 1;
    }
    switch (a.kind) {
    case K::Text:
        // Keys compare by bytes, as the server sorts them. Data compares by the full text, so "AB"
        // and "AB " are one key but different data unless TrimCharFields removes the blank.
        return aKey ? cmp(a.bytes, b.bytes) : sign(a.text.compare(b.text));
    case K::DateTime:
    case K::Time:
        return cmp(a.ticks, b.ticks);
    case K::Boolean:
        return cmp(int(a.boolean), int(b.boolean));
    case K::Blob:
        // The sizes are compared first because that is cheap. For equal sizes the 1 says that the
        // contents differ and gives no direction, which is one reason why blobs take no part in
        // the order check.
        if (a.bytes.size() != b.bytes.size())
            return a.bytes.size() > b.bytes.size() ? 1 : -1;
        return a.bytes == b.bytes ? 0 : 1;
    default:
        return sign(a.text.compare(b.text));
    }
}

// NULL and an empty blob are equal here, for the servers on which an empty blob is written as
// Null.
int TTableDataComparer::CompareBlobValues(const Field& M, const Field& T) {
    const QByteArray m = M.isNull() ? QByteArray() : M.asBytes();
    const QByteArray t = T.isNull() ? QByteArray() : T.asBytes();
    if (m.size() != t.size())
        return m.size() > t.size() ? 1 : -1;
    return m == t ? 0 : 1;
}

// A handler decides alone, also about NULL. Its result has to be negative, zero or positive like
// compareCells, since for key fields the sign tells the merge which side to advance.
int TTableDataComparer::CompareFieldValues(const Field& M, const Field& T, bool aKey) {
    if (OnCompareFields)
        return OnCompareFields(this, M, T);
    if (blobAsNullWhenEmpty(DatabaseType()) && isBlobField(M))
        return CompareBlobValues(M, T);
    return compareCells(readCell(M, aKey), readCell(T, aKey), aKey, M.name(), T.name());
}

// Returns the order of the two current rows and leaves in fUpdateRecord whether rows with equal
// keys differ in their data. Without key fields the whole row is the key: rows are then equal or
// different, and a changed row shows up as a delete and an insert, not as an update.
int TTableDataComparer::CompareCurrentRows() {
    fUpdateRecord = false;
    if (fUpdateImmediately)
        fTableOptionsMaster->fBlobFlds.clear();
    if (KeyFieldCount() == 0)
        return CompareAllFields();
    const int r = CompareKeyFields();
    if (r == 0)
        fUpdateRecord = CompareAllFields() != 0;
    return r;
}

// The first key field that differs decides, in the same way as the server orders by several
// columns. Blob keys count as equal while CompareBlobs is off.
int TTableDataComparer::CompareKeyFields() {
    const TCmpTableOptions& m = *fTableOptionsMaster;
    const TCmpTableOptions& t = *fTableOptionsTarget;
    for (int i = 0; i < KeyFieldCount(); ++i) {
        const Field fm = fQM->FieldByName(m.kFlds.at(i));
        const Field ft = fQT->FieldByName(t.kFlds.at(i));
        const int r = isBlobField(fm) && !CompareBlobs ? 0 : CompareFieldValues(fm, ft, true);
        if (r != 0)
            return r;
    }
    return 0;
}

// Fields are paired by their position in the selects. The count is checked first so that no field
// beyond the target's last one is asked for; further fields of the target are ignored.
int TTableDataComparer::CompareAllFields() {
    const int n = fQM->FieldCount();
    if (fQT->FieldCount() < n)
        throw plat::Error(
            QStringLiteral("The target select of %1 has fewer fields (%2) than the master select (%3).")
                .arg(fTableNameTarget)
                .arg(fQT->FieldCount())
                .arg(n));
    // Without key fields every field identifies the row, so it is compared as a key.
    const bool asKey = KeyFieldCount() == 0;
    for (int i = 0; i < n; ++i) {
        const Field fm = fQM->Fields(i);
        const Field ft = fQT->Fields(i);
        const int r = isBlobField(fm) && !CompareBlobs ? 0 : CompareFieldValues(fm, ft, asKey);
        if (r != 0)
            return r;
    }
    return 0;
}

// Reads the values of the current row by which the rows are sorted. Blobs are left out because the
// server gives them no usable order. An empty result, as with OnCompareFields, makes checkOrder
// accept the row.
std::vector<TTableDataComparer::CellValue> TTableDataComparer::orderCells(bool aMaster) {
    TDBCQuery* q = aMaster ? fQM.get() : fQT.get();
    const TCmpTableOptions& side = aMaster ? *fTableOptionsMaster : *fTableOptionsTarget;
    std::vector<CellValue> cells;
    if (OnCompareFields)
        return cells; // the caller's own order cannot be checked here
    const int keys = KeyFieldCount();
    if (keys > 0) {
        for (int i = 0; i < keys; ++i) {
            const Field f = q->FieldByName(side.kFlds.at(i));
            if (!isBlobField(f))
                cells.push_back(readCell(f, true));
        }
    } else {
        for (int i = 0; i < q->FieldCount(); ++i) {
            const Field f = q->Fields(i);
            if (!isBlobField(f))
                cells.push_back(readCell(f, true));
        }
    }
    return cells;
}

// Compares the current row with the one before it on the same side. The first cell that is larger
// settles the matter: (3, A) after (2, B) is in order, (2, A) after (2, B) throws. Rows with equal
// cells pass, so duplicates are no error. It must be called once for each row fetched, since it
// also stores the row for the next call.
void TTableDataComparer::checkOrder(bool aMaster) {
    std::vector<CellValue> cells = orderCells(aMaster);
    std::vector<CellValue>& prev = aMaster ? fPrevKeysM : fPrevKeysT;
    bool& havePrev = aMaster ? fHavePrevM : fHavePrevT;
    if (havePrev) {
        for (size_t i = 0; i < cells.size() && i < prev.size(); ++i) {
            const int r = compareCells(prev[i], cells[i], true, QString(), QString());
            if (r < 0)
                break;
            if (r > 0)
                throw RowOrderError(
                    QStringLiteral("The rows of the %1 table %2 do not come in the order of their key fields "
                                   "(row %3): the comparison was stopped.")
                        .arg(aMaster ? QStringLiteral("master") : QStringLiteral("target"),
                             aMaster ? fTableOptionsMaster->TableName : fTableOptionsTarget->TableName)
                        .arg(aMaster ? fMRecCur : fTRecCur));
        }
    }
    prev = std::move(cells);
    havePrev = true;
}

// ---------------------------------------------------------------------------------------------
// Statements

void TTableDataComparer::AddInsert() {
    // Leaves before ValuesText is called: that call writes the blobs of the row to the blob file,
    // which must not happen for a statement that is not made. The columns come from the target and
    // the values from the master, matched by position.
    if (!AllowedOperations.contains(dcopInsert))
        return;
    TCmpTableOptions& t = *fTableOptionsTarget;
    const QString columns = t.JoinFieldNames(t.dFlds);
    const QString values = fTableOptionsMaster->ValuesText(fQM.get());
    if (columns.isEmpty())
        return;
    DoAddResultSQL(QStringLiteral("INSERT INTO ") + t.QuoteIdent(t.TableName) + QStringLiteral(" (") +
                       columns + u')' + kCRLF + QStringLiteral("VALUES(") + values + u')',
                   stInsert, odbInsert, dboTable, t.TableName);
    ++fRecInserted;
}

// Sets just the fields that differ, so other columns are not rewritten. When updates are not
// allowed, a differing row is counted neither as updated nor as equal.
void TTableDataComparer::AddUpdate() {
    if (!AllowedOperations.contains(dcopUpdate))
        return;
    TCmpTableOptions& m = *fTableOptionsMaster;
    TCmpTableOptions& t = *fTableOptionsTarget;
    QString assignments;
    for (int i = 0; i < DataFieldCount(); ++i) {
        const Field fm = fQM->FieldByName(m.dFlds.at(i));
        const Field ft = fQT->FieldByName(t.dFlds.at(i));
        if (CompareFieldValues(fm, ft) == 0)
            continue;
        if (!assignments.isEmpty())
            assignments += u',';
        // The parameter number is the position in the data field list, not in the SET list. When
        // the third field alone differs the text has :DATA2 and no :DATA0, and DoAddResultSQL
        // finds the right master field by that number.
        assignments +=
            kCRLF + t.QuoteIdent(ft.name()) + u'=' +
            (fUpdateImmediately ? QStringLiteral(":DATA") + QString::number(i) : m.FieldValueText(fm));
    }
    // The fields are looked up by name here and by position in CompareAllFields, so with a
    // handler's select the two can disagree. An UPDATE without assignments would be no valid SQL.
    if (assignments.isEmpty())
        return;
    DoAddResultSQL(QStringLiteral("UPDATE ") + t.QuoteIdent(fTableNameTarget) + QStringLiteral(" SET ") +
                       assignments + kCRLF + QStringLiteral("WHERE ") + WhereText(fQT.get(), t.kFlds),
                   stUpdate, odbUpdate, dboTable, fTableNameTarget);
    ++fRecUpdated;
}

void TTableDataComparer::AddDelete() {
    if (!AllowedOperations.contains(dcopDelete))
        return;
    // The condition uses the target's current row, the one whose key the master lacks; the
    // master's row plays no part in it.
    TCmpTableOptions& t = *fTableOptionsTarget;
    DoAddResultSQL(QStringLiteral("DELETE FROM ") + t.QuoteIdent(fTableNameTarget) +
                       QStringLiteral(" WHERE ") + WhereText(fQT.get(), t.kFlds),
                   stDelete, odbDelete, dboTable, fTableNameTarget);
    ++fRecDeleted;
}

// Builds the condition that finds a row of the target again, from the key fields in L or, when L
// is empty, from all fields of the query. With ID 5 and REGION null the text is ID = 5 and REGION
// is Null.
QString TTableDataComparer::WhereText(TDBCQuery* Q, const QStringList& L) {
    TCmpTableOptions& t = *fTableOptionsTarget;
    QStringList conditions;
    auto add = [&](const Field& f, int i) {
        // A blob cannot serve in an equality condition. Its number stays unused, so the numbers of
        // the other :KEY parameters still match their places in the key list.
        if (isBlobField(f))
            return;
        QString c = t.QuoteFieldName(f.name());
        // "= Null" is true for no row, so a NULL key needs its own form. It takes no parameter; in
        // immediate mode the statement text therefore varies with the keys that are null.
        if (f.isNull())
            c += QStringLiteral(" is Null");
        else
            c += QStringLiteral(" = ") +
                 (fUpdateImmediately ? QStringLiteral(":KEY") + QString::number(i) : t.FieldValueText(f));
        conditions << c;
    };
    if (!L.isEmpty()) {
        for (int i = 0; i < L.size(); ++i)
            add(Q->FieldByName(L.at(i)), i);
    } else {
        for (int i = 0; i < Q->FieldCount(); ++i)
            add(Q->Fields(i), i);
    }
    return conditions.join(QStringLiteral(" and "));
}

namespace {

// A parameter takes the field's value in the field's own kind; exact numbers travel as their
// decimal text, which the server converts without a detour through a double.
void AssignParamFromField(TParam* p, const Field& f) {
    // Clearing comes first because the query is used again from row to row: a NULL field would
    // otherwise leave the value of the previous row in the parameter.
    p->Clear();
    if (f.isNull())
        return;
    const TFieldType type = FieldTypeOf(f.info());
    if (IsBlobFieldType(type))
        p->setAsBlob(f.asBytes());
    else if (type == ftBCD)
        p->setAsString(ScaledIntText(f.asScaledInt64(), f.info().scale));
    else if ((type == ftDateTime || type == ftTime) && f.asTimeTenthMs() != 0)
        // A QDateTime holds milliseconds only; the text keeps the tenth the server stores.
        p->setAsString((type == ftTime ? QString() : dateText(f.asDateTime().date(), true) + u' ') +
                       timeText(f.asDateTime().time(), f.asTimeTenthMs()));
    else
        p->Value = f.value();
}

} // namespace

// Every statement of the comparison passes through here, header lines included. The handler may
// refuse it; otherwise it is run on the target, kept for the script, or both, depending on the
// flags.
void TTableDataComparer::DoAddResultSQL(const QString& aSQL, TStatType aStatType, TDbOperation aOperation,
                                        TDbObject aObjType, const QString& aObjName) {
    bool Accept = true;
    if (OnAddResultSQL)
        OnAddResultSQL(this, Accept, aSQL, aStatType, aObjName, aObjType, aOperation);
    if (!Accept)
        return;
    // Header statements such as CONNECT or SET belong to the script alone; in immediate mode the
    // connection is already open, so just row statements are run.
    const bool dml = aStatType == stInsert || aStatType == stUpdate || aStatType == stDelete;
    if (fUpdateImmediately && dml && fQU) {
        // The first failure ends the run: everything it wrote is rolled back (RunComparison).
        TDBCQuery* q = immediateQuery(aSQL);
        try {
            // KEY parameters take the target's current row, which the condition must find, and
            // DATA parameters the master's, which holds the new values. A parameter that the text
            // does not contain is skipped: an INSERT has no KEY, an UPDATE just the DATA of
            // changed fields.
            TParams* params = q->Params();
            if (params && params->Count() > 0) {
                const TCmpTableOptions& m = *fTableOptionsMaster;
                const TCmpTableOptions& t = *fTableOptionsTarget;
                for (int n = 0; n < t.kFlds.size(); ++n)
                    if (TParam* p = params->FindParam(QStringLiteral("KEY") + QString::number(n)))
                        AssignParamFromField(p, fQT->FieldByName(t.kFlds.at(n)));
                for (int n = 0; n < m.dFlds.size(); ++n)
                    if (TParam* p = params->FindParam(QStringLiteral("DATA") + QString::number(n)))
                        AssignParamFromField(p, fQM->FieldByName(m.dFlds.at(n)));
            }
            if (BeforeOpen)
                BeforeOpen(q);
            q->ExecSQL();
            q->Close();
        } catch (const plat::Error&) {
            // The original exception travels on through MergeTables to RunComparison, which
            // reports it and rolls back. The flag set here also makes CompareData return false.
            q->Close();
            fImmediateFailed = true;
            throw;
        }
    }
    // Reached after the statement has run, so a statement that failed in immediate mode does not
    // get into the script.
    if (fScriptOptions.GenerateScript) {
        if (fSQLExec)
            fSQLExec->Add(aSQL, aStatType, aObjName, aObjType, aOperation, QString(), QString());
        writeScript(aSQL, aStatType);
    }
}

// The map owns the queries and the caller gets a plain pointer. It is to be used at once, since a
// later call may empty the map.
TDBCQuery* TTableDataComparer::immediateQuery(const QString& aSQL) {
    // Statements with parameters repeat their text from row to row: each text is prepared once.
    auto it = fImmediateQueries.find(aSQL);
    if (it != fImmediateQueries.end())
        return it->second.get();
    constexpr size_t kMaxPrepared = 64;
    // An UPDATE has a different text for each combination of changed fields, so the number of
    // texts could grow with the table. At 64 the whole set is dropped and built anew, which limits
    // the statements kept open on the server.
    if (fImmediateQueries.size() >= kMaxPrepared)
        fImmediateQueries.clear();
    std::unique_ptr<TDBCQuery> q = fConnectionTarget->CreateQuery();
    if (!q)
        throw plat::Error(fConnectionTarget->ClassName() + QStringLiteral(" cannot run statements."));
    q->setParamCheck(true);
    q->setSQLText(aSQL);
    // The pointer is taken before the move, after which q is empty.
    TDBCQuery* raw = q.get();
    fImmediateQueries.emplace(aSQL, std::move(q));
    return raw;
}

// Without an open script file nothing is written; the statement then lives just in the executor,
// if there is one.
void TTableDataComparer::writeScript(const QString& aText, TStatType aStatType) {
    if (!fScriptStream)
        return;
    // The file never holds a password; the executor's statement keeps the real one to run it.
    const QString text = (aStatType == stConnect ? maskPasswords(aText) : aText) + u';' + kCRLF;
    const QByteArray bytes = TdbcEncoding::dbcGetBytes(text, Encode);
    // Flushing after each statement brings a full disk to light at the statement concerned. The
    // stream is then dropped so that nothing more is written to it, and the exception ends the
    // comparison; the reason is read first because it goes away with the stream.
    if (fScriptStream->write(bytes) != bytes.size() || !fScriptStream->flush()) {
        const QString reason = fScriptStream->errorString();
        fScriptStream.reset();
        throw plat::Error(reason + QStringLiteral(": ") + fScriptFileName);
    }
}

// Puts the settings the script needs in front of its data. For InterBase the order counts:
// character set and dialect have to be set before CONNECT to apply to the new connection. Each
// line is written when its option is on and its definition is not empty.
void TTableDataComparer::AddDataScriptHeader() {
    const TDatabaseType dbType = DatabaseType();
    auto header = [this](const QString& text, TStatType typ, const QString& objName = {}) {
        DoAddResultSQL(text, typ, odbUnknown, dboUnknown, objName);
    };
    if (dbType == dbInterBase) {
        if (fScriptOptions.DBCharSet && !fIBserverOptions.DBCharSetDef().isEmpty())
            header(fIBserverOptions.DBCharSetDef(), stCharSet);
        if (fScriptOptions.SQLDialect && !fIBserverOptions.SQLDialectDef().isEmpty())
            header(fIBserverOptions.SQLDialectDef(), stSet);
        if (fScriptOptions.Connect) {
            const QString connect = fIBserverOptions.ConnectDatabaseDef(fConnectionOptions);
            if (!connect.isEmpty())
                header(connect, stConnect);
        }
    } else if (dbType == dbMySQL) {
        if (fScriptOptions.DBCharSet && !fMySQLServerOptions.CharSet.isEmpty())
            header(QStringLiteral("SET CHARACTER SET ") + fMySQLServerOptions.CharSet, stCharSet);
        if (fScriptOptions.DBCharSet && !fMySQLServerOptions.Names.isEmpty())
            header(QStringLiteral("SET NAMES ") + fMySQLServerOptions.Names, stSetNames);
        if (fScriptOptions.Connect && !fConnectionOptions.DatabaseName.isEmpty())
            header(QStringLiteral("USE ") + fConnectionOptions.DatabaseName, stConnect);
    } else if (dbType == dbMSSQL) {
        if (fScriptOptions.Connect && !fConnectionOptions.DatabaseName.isEmpty())
            header(QStringLiteral("USE ") + fConnectionOptions.DatabaseName, stConnect);
    }
    if (fBlobFieldExists && !fBlobFileName.isEmpty()) {
        // When both files lie in one folder the script names the blob file without a path, so the
        // pair can be moved together. Otherwise the name is written as it was given.
        const bool sameFolder =
            QFileInfo(fBlobFileName).absolutePath() == QFileInfo(fScriptFileName).absolutePath();
        const QString name = sameFolder ? QFileInfo(fBlobFileName).fileName() : fBlobFileName;
        // The file exists as soon as the script names it, so the script runs also when every blob
        // value is null.
        if (fScriptOptions.GenerateScript && !openBlobFile())
            return;
        header(QStringLiteral("SET BLOBFILE ") + QuoteStrByServer(name, dbInterBase), stSetBlobFile,
               fBlobFileName);
    }
}

// Opens the file at the first need and keeps it for the run. After a failure fBlobFileError stays
// set until the next CompareData, so the error is reported once and later blobs are written as
// Null without another attempt.
bool TTableDataComparer::openBlobFile() {
    if (fBlobStream)
        return true;
    if (fBlobFileError)
        return false;
    auto file = std::make_unique<QFile>(fBlobFileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        DoErrMsg(file->errorString() + QStringLiteral(": ") + fBlobFileName);
        fBlobFileError = true;
        return false;
    }
    fBlobStream = std::move(file);
    return true;
}

// Appends the blob's bytes to the blob file and returns the reference to them. In a script run the
// blob has to be read and written at the moment the statement is built, because the file offset
// becomes part of the text.
QString TTableDataComparer::BlobValueText(const Field& aField) {
    if (aField.isNull() || fBlobFileError)
        return QStringLiteral("Null");
    if (!fScriptOptions.GenerateScript) {
        fTableOptionsMaster->fBlobFlds << aField.name();
        return u':' + fTableOptionsTarget->QuoteIdent(aField.name());
    }
    if (fBlobFileName.isEmpty()) {
        DoErrMsg(QStringLiteral("BlobFileName is not specified. Cann't save BLOBs."));
        fBlobFileError = true;
        return QStringLiteral("Null");
    }
    if (!openBlobFile())
        return QStringLiteral("Null");
    const QByteArray bytes = aField.asBytes();
    // The position before writing is the offset for the reference. A first blob of 300 bytes gives
    // :h00000000_0000012C, and the next one starts at 0000012C.
    const qint64 start = fBlobStream->pos();
    if (fBlobStream->write(bytes) != bytes.size()) {
        DoErrMsg(fBlobStream->errorString() + QStringLiteral(": ") + fBlobFileName);
        // After a failed write the offsets can no longer be relied on, so the file is closed and
        // the remaining blobs of the run become Null. The comparison itself goes on.
        fBlobFileError = true;
        fBlobStream.reset();
        return QStringLiteral("Null");
    }
    // No byte has been written for an empty blob, so returning Null leaves the offsets of the
    // following blobs unchanged. Other servers get a reference with length 0, which keeps empty
    // apart from NULL.
    if (bytes.isEmpty() && blobAsNullWhenEmpty(DatabaseType()))
        return QStringLiteral("Null");
    fTableOptionsMaster->fBlobFlds << aField.name();
    return BlobRefText(start, bytes.size());
}

} // namespace dravik
