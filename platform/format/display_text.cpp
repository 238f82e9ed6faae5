// How the forms show a number or a date in an edit or a grid cell, and read a typed date back.
#include "platform/format/display_text.h"

namespace plat::format {

namespace {

// Qt's spelling of kDisplayDatePicture (in Qt's patterns "mm" are minutes).
const QString kQtDatePattern = QStringLiteral("yyyy-MM-dd");

} // namespace

QString displayNumber(double value, int decimals) {
    // QString::number never uses the user's locale: "." and no group separators.
    return QString::number(value, 'f', decimals);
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
