// Shared pieces of the Firebird back end: the master interface, status checks, error texts.
#include "platform/db/firebird/fb_common.h"

#include "platform/db/engine.h"
#include "platform/error.h"

#include <ibase.h>

#include <QStringDecoder>
#include <cmath>

namespace plat::db::fb {

// Gives the rest of the back end its access to the Firebird client and translates between the
// engine's values and Qt's. The master interface is fetched once, after the engine set-up, and the
// utility interface comes from it, so formatting an error or converting a date goes through that
// set-up first. A failed status becomes a DbError carrying text, SQL code and engine code.
Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = [] {
        prepareEngine(); // before the client reads its configuration
        return Firebird::fb_get_master_interface();
    }();
    return instance;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

void Status::raise() {
    // Text and codes are taken before init(), which resets the status they are read from.
    const QString message = this->message();
    const ISC_STATUS* errors = mWrapper.getErrors();
    const int sqlCode = isc_sqlcode(errors);
    // The engine code is the second element only when the vector opens with isc_arg_gds; otherwise
    // 0 is reported.
    const long gdsCode = errors[0] == isc_arg_gds ? static_cast<long>(errors[1]) : 0;
    mWrapper.init();
    throw DbError(message, sqlCode, gdsCode);
}

QString Status::message() {
    char text[4096];
    const unsigned length = util()->formatStatus(text, sizeof text - 1, &mWrapper);
    const QByteArray bytes(text, qMin<unsigned>(length, sizeof text - 1));
    // Object names and exception texts in the status come in the connection charset.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString message = decoder.decode(bytes);
    // Bytes that are not valid UTF-8 are decoded again from the start as Windows-1252, so accented
    // names stay readable.
    if (decoder.hasError())
        message = fromWin1252(bytes);
    return message.trimmed();
}

void raise(const QString& message) {
    throw DbError(message);
}

QDate toDate(ISC_DATE date) {
    unsigned y = 0, m = 0, d = 0;
    util()->decodeDate(date, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

QTime toTime(ISC_TIME time) {
    // ISC_TIME counts 1/10000 s; Qt keeps milliseconds.
    const unsigned ms = time / 10;
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime toDateTime(ISC_DATE date, ISC_TIME time) {
    return QDateTime(toDate(date), toTime(time));
}

ISC_DATE fromDate(const QDate& value) {
    return util()->encodeDate(unsigned(value.year()), unsigned(value.month()), unsigned(value.day()));
}

ISC_TIME fromTime(const QTime& value) {
    return ISC_TIME(value.msecsSinceStartOfDay()) * 10;
}

void fromDateTime(const QDateTime& value, ISC_DATE& date, ISC_TIME& time) {
    date = fromDate(value.date());
    time = fromTime(value.time());
}

FieldType fieldType(unsigned sqlType, int scale, int subType) {
    // The lowest bit only marks a nullable field, so 497 is matched as SQL_LONG (496).
    switch (sqlType & ~1u) {
    case SQL_SHORT:
        // A negative scale means a scaled integer: with scale -2, a stored 1234 stands for 12.34.
        return scale < 0 ? FieldType::Numeric : FieldType::SmallInt;
    case SQL_LONG:
        return scale < 0 ? FieldType::Numeric : FieldType::Integer;
    case SQL_INT64:
        return scale < 0 ? FieldType::Numeric : FieldType::BigInt;
    case SQL_FLOAT:
        return FieldType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Double;
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::Text;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_BLOB:
        return subType == 1 ? FieldType::TextBlob : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    default:
        return FieldType::Unknown;
    }
}

} // namespace plat::db::fb
