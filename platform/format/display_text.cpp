// How the forms show a number or a date in an edit or a grid cell, and read a typed date back.
#include "platform/format/display_text.h"

#include <algorithm>
#include <cmath>

namespace plat::format {

namespace {

// Qt's spelling of kDisplayDatePicture (in Qt's patterns "mm" are minutes).
const QString kQtDatePattern = QStringLiteral("yyyy-MM-dd");

} // namespace

QString displayNumber(double value, int decimals) {
    // QString::number never uses the user's locale: "." and no group separators.
    return QString::number(value, 'f', decimals);
}

QString displayListNumber(double value, int decimals) {
    QString text = displayNumber(value, decimals);
    if (std::isfinite(value) && text.startsWith(QLatin1Char('-')) &&
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        text.remove(0, 1);
    return text;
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
