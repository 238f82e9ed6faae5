// Value conversions the statement and the dataset share: numbers as text, Delphi day counts.
#include "platform/db/conversions.h"

#include "platform/error.h"

#include <QLocale>
#include <cmath>

namespace plat::db::detail {

namespace {

// Day zero of the day counts: 1900-01-01 at 18:00 becomes 2.75, and 2.75 converts back to it.
const QDate kDelphiEpoch(1899, 12, 30);

} // namespace

QString formatDouble(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double toDelphiDays(const QDateTime& value) {
    return double(kDelphiEpoch.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromDelphiDays(double days) {
    const qint64 whole = qint64(std::floor(days));
    // Because of the floor the remainder is never negative; if it rounds up to a full 86400000 ms,
    // addMSecs carries it into the next day.
    const int ms = int(std::llround((days - double(whole)) * 86400000.0));
    return QDateTime(kDelphiEpoch.addDays(whole), QTime(0, 0)).addMSecs(ms);
}

qint64 textToInt64(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    // Tried first because a double cannot hold every whole number above 2^53.
    const qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    const double d = t.toDouble(&ok);
    // "12.7" gives 12 and "-12.7" gives -12; the bound keeps the cast inside qint64 and also
    // rejects NaN and infinity.
    if (ok && std::fabs(d) < 9.2e18)
        return qint64(std::trunc(d));
    throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(t));
}

double textToDouble(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
    return v;
}

} // namespace plat::db::detail
