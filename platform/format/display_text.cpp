// How the forms show a number or a date in an edit or a grid cell, and read a typed date back.
#include "platform/format/display_text.h"

#include <algorithm>
#include <cmath>

namespace plat::format {

namespace {

// Qt's spelling of kDisplayDatePicture (in Qt's patterns "mm" are minutes).
const QString kQtDatePattern = QStringLiteral("yyyy-MM-dd");

// Whether the digits of a number's text, as QString::number writes them, are all 0.
bool onlyZeros(QStringView digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('.'); });
}

} // namespace

QString displayNumber(double value, int decimals) {
    // QString::number never uses the user's locale: "." and no group separators.
    if (decimals < 0) // written with QString::number's default decimals, read as zero without any
        return QString::number(readsAsZero(value, decimals) ? 0.0 : value, 'f', decimals);
    // The digits do not depend on the sign, so the text read as zero is that of 0 with a "-" at
    // most: a grid formats each cell once.
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(u'-') && onlyZeros(QStringView(text).sliced(1)))
        text.remove(0, 1);
    return text;
}

bool readsAsZero(double value, int decimals) {
    if (value == 0.0)
        return true;
    if (!std::isfinite(value))
        return false;
    // The digits the text would have, rounded as they are written.
    return onlyZeros(QString::number(std::abs(value), 'f', std::max(decimals, 0)));
}

QString displayInteger(qint64 value) {
    return QString::number(value);
}

QString displayDate(const QDateTime& value) {
    return value.isValid() ? value.toString(kQtDatePattern) : QString();
}

std::optional<QDate> readDisplayDate(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), kQtDatePattern);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace plat::format
