// Number and date formatting by the Format, FormatFloat and date-picture rules, locale-independent.
#pragma once

#include <QDateTime>
#include <QString>
#include <initializer_list>
#include <variant>

namespace plat::format {

/// One argument of format(): an integer, a floating-point number or a text.
using FormatArg = std::variant<long long, double, QString>;

/// Formats like the Pascal run-time library's Format: "%[index:][-][width][.precision]type" with
/// types d, u (integers; precision = minimum digits, zero-padded), e (scientific; precision =
/// significant digits, default 15, exponent "E+000" with at least three digits), f (fixed;
/// precision = decimals, default 2), g (general, shortest), n (fixed with "," thousands), m (as n),
/// s (text; precision = maximum length), x (upper-case hexadecimal); "*" takes width or precision
/// from the arguments; "%%" is a percent sign. The decimal point is always "." whatever the
/// user's locale, so the same bytes come out everywhere.
/// Examples: format("%15.4e", {-1.23456}) == "    -1.235E+000"; format("%2.2d", {7}) == "07".
/// \throws plat::Error when the pattern is invalid or an argument does not fit its type.
/// \note thread safe
QString format(QStringView pattern, std::initializer_list<FormatArg> args);

/// The value as "%.<digits>e" would print it, read back as a double: rounds to `digits`
/// significant decimal digits. Used to bind values that would otherwise be formatted into SQL,
/// so that stored values stay what the text would have given. Non-finite values pass unchanged,
/// and so does a value whose rounded text lies past the largest double (1.798E+308).
/// \note thread safe
double roundToSignificant(double value, int digits);
/// The value as "%.<decimals>f" would print it, read back as a double.
/// \note thread safe
double roundToDecimals(double value, int decimals);
/// The value as the given single-number pattern ("%15.4e", "%12.2f", ...) prints it, read back.
/// \throws plat::Error for a pattern that does not print one floating-point number.
double roundAsFormatted(QStringView pattern, double value);

/// Formats like FormatFloat: "0" digit, "#" optional digit, "." decimal point, "," thousands
/// separators, "E+" "E-" "e+" "e-" exponent, '...' or "..." literal text, up to three sections
/// "positive;negative;zero". An empty pattern gives the general format. Locale-independent.
/// \note thread safe
QString formatFloat(QStringView pattern, double value);

/// Formats a date and time by a date picture: yyyy yy, m mm mmm mmmm (month; minutes right after
/// h/hh), d dd ddd dddd, h hh, n nn (minutes), s ss, z zzz, am/pm ampm a/p, "/" date separator,
/// ":" time separator, '...' and "..." literals, c (short date and long time). English names,
/// en-US separators ("/" and ":"), whatever the user's locale.
/// Example: formatDateTime("yyyy-mm-dd hh:nn:ss:zzz", t) == "2026-12-18 19:05:07:042".
/// An invalid (missing) date and time gives an empty text.
/// \note thread safe
QString formatDateTime(QStringView pattern, const QDateTime& value);

/// Strict text-to-integer conversion (StrToInt): optional blanks, optional sign, decimal digits
/// or "$"/"0x" hexadecimal; the whole text must be used and fit into 32 bits.
/// \throws plat::Error "'<text>' is not a valid integer value" otherwise.
int strToInt(const QString& text);
/// As strToInt, but answers whether the text converts instead of throwing.
bool tryStrToInt(const QString& text, int* value = nullptr);
/// Floating-point conversion with "." as decimal point and no thousands separators, surrounding
/// blanks allowed, "e"/"E" exponent. Answers false for anything else (also "nan", "inf").
bool tryStrToFloat(const QString& text, double* value = nullptr);

} // namespace plat::format
