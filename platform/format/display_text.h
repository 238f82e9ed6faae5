// How the forms show a number or a date in an edit or a grid cell, and read a typed date back.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace plat::format {

/// How the forms write a date for the user to read and to type: the placeholder of a date edit
/// and the picture its refusal names.
inline constexpr char kDisplayDatePicture[] = "yyyy-mm-dd";

/// \p value with \p decimals digits after "." and no thousands separators, whatever the user's
/// locale: displayNumber(2.5, 2) == "2.50", displayNumber(-1234.5, 0) == "-1235". The stored
/// binary value is rounded, halves away from zero (2.675, stored just below, gives "2.67"); a value
/// that reads 0 there is shown as 0, never "-0" (-0.001 gives "0.00"). Non-finite values show
/// "nan", "inf", "-inf".
/// \note thread safe
QString displayNumber(double value, int decimals);
/// Whether \p value reads 0 when shown with \p decimals digits after "." (0 or more): every
/// digit displayNumber() writes for it is 0. Views show such a value as 0. False for NaN and
/// infinities.
/// \note thread safe
bool readsAsZero(double value, int decimals);
/// \p value in decimal digits with a leading "-" when negative.
/// \note thread safe
QString displayInteger(qint64 value);
/// The date part of \p value as "yyyy-mm-dd"; an invalid date gives an empty text.
/// \note thread safe
QString displayDate(const QDateTime& value);
/// The date a user typed as "yyyy-mm-dd" (surrounding blanks allowed), or nothing when the text is
/// no such date (a day the month does not have included).
/// \note thread safe
std::optional<QDate> readDisplayDate(const QString& text);

} // namespace plat::format
