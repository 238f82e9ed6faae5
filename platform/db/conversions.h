// Value conversions the statement and the dataset share: numbers as text, Delphi day counts.
#pragma once

#include <QDateTime>
#include <QString>

namespace plat::db::detail {

/// The shortest text that reads back as \p value, with "." whatever the locale.
QString formatDouble(double value);

/// A Delphi TDateTime: days since 1899-12-30, the fraction the time of day.
double toDelphiDays(const QDateTime& value);
/// The date and time of a Delphi day count (to the millisecond).
QDateTime fromDelphiDays(double days);

/// The integer a text holds: a whole number, or a decimal number cut to its whole part.
/// Blanks around it are allowed. Throws plat::DbError "'<text>' is not a valid integer value".
qint64 textToInt64(const QString& text);
/// The number a text holds ("." as decimal point). Blanks around it are allowed.
/// Throws plat::DbError "'<text>' is not a valid floating point value".
double textToDouble(const QString& text);

} // namespace plat::db::detail
