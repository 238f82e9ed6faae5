// Number and date formatting by the Format, FormatFloat and date-picture rules, locale-independent.
#include "platform/format/delphi_format.h"
#include "platform/format/file_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/error.h"

namespace plat::format {

namespace {

// Decimal digits of |value| rounded to `significant` digits, with the decimal exponent of the
// first digit. std::to_chars is exact and ignores the C locale.
struct Digits {
    std::string digits; // e.g. "1235"
    int exponent = 0;   // value = 0.d1d2d3... * 10^(exponent + 1)
};

// Rounds a digit string half away from zero at `keep` digits, as the run-time library rounds
// decimal text (0.125 gives "0.13"); answers whether a carry added a leading digit.
bool roundDigitsHalfUp(std::string& digits, size_t keep) {
    // With no digit beyond the kept ones there is nothing to round, and the string stays as it is.
    if (digits.size() <= keep)
        return false;
    // The first dropped digit alone decides: "0125" kept to 3 digits becomes "013".
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up)
        return false;
    // The carry runs leftwards through nines and stops at the first digit that can take it.
    for (size_t i = keep; i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    // Reached only when every kept digit was a nine: "996" kept to 2 has become "00" and now reads
    // "100". The result is one digit longer than asked, which callers must allow for.
    digits.insert(digits.begin(), '1');
    return true;
}

// The exact decimal digits are taken with ample extra precision, so that the rounding below sees
// the true tail of the binary value.
constexpr int kGuardDigits = 40;

// Room for every digit that std::to_chars may write: sign, the 309 integer digits of the largest
// double, the point, the requested decimals and an exponent. A short buffer would fail the
// conversion and leave no text, which long FormatFloat pictures could ask for.
std::string exactText(double value, std::chars_format form, int decimals) {
    std::string buf(static_cast<size_t>(330 + std::max(decimals, 0)), '\0');
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, form, decimals);
    // to_chars writes no terminating zero; its end pointer alone tells how much of the buffer is
    // text.
    buf.resize(static_cast<size_t>(res.ptr - buf.data()));
    return buf;
}

// Works on the magnitude, so callers add the sign themselves. The scientific form has one digit
// before the point, hence significant - 1 decimals plus the guard digits.
Digits scientificDigits(double value, int significant) {
    const std::string s =
        exactText(std::fabs(value), std::chars_format::scientific, significant - 1 + kGuardDigits);
    Digits d;
    const auto e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    d.exponent = std::atoi(s.c_str() + e + 1);
    // 9.99 to 2 digits rounds to "100"; dropping the last zero gives "10" again two digits long,
    // and the exponent goes from 0 to 1, so the value reads 10.
    if (roundDigitsHalfUp(d.digits, static_cast<size_t>(significant))) {
        d.digits.pop_back();
        ++d.exponent;
    }
    return d;
}

// Fixed notation of the magnitude with exactly the given decimals, without a sign. The guard
// digits ensure that the exact text has a point to find, even for 0 decimals.
std::string fixedText(double value, int decimals) {
    const std::string s = exactText(std::fabs(value), std::chars_format::fixed, decimals + kGuardDigits);
    const auto dot = s.find('.');
    // The point is taken out so that a carry can pass from the decimals into the integer digits.
    // 9.996 to 2 decimals is "9996..." kept to 3 digits, which gives "1000"; the integer part
    // grows to 2 digits and the result is "10.00".
    std::string digits = s.substr(0, dot) + s.substr(dot + 1);
    size_t intLength = dot;
    if (roundDigitsHalfUp(digits, intLength + static_cast<size_t>(decimals)))
        ++intLength;
    std::string out = digits.substr(0, intLength);
    // Drop leading zeros the carry may have left ("09.99" cannot occur, but "00" from "0" can).
    while (out.size() > 1 && out[0] == '0')
        out.erase(out.begin());
    if (decimals > 0)
        out += "." + digits.substr(intLength);
    return out;
}

// Skips points and commas, so it can test a finished text such as "0.00". Callers use it to keep a
// minus sign off a value that rounded to zero.
bool allZeroDigits(const std::string& s) {
    for (char c : s)
        if (c >= '1' && c <= '9')
            return false;
    return true;
}

QString nonFinite(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Expects bare integer digits: a sign would be counted as a digit. A comma goes wherever a
// multiple of three digits is still to come, so "1234567" becomes "1,234,567".
std::string groupThousands(const std::string& intPart) {
    std::string out;
    const int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += intPart[i];
    }
    return out;
}

// A negative exponent gets its minus in either case; alwaysSign only adds the plus. Exponent 5
// with 3 digits and a sign gives "+005".
std::string exponentText(int exponent, int minDigits, bool alwaysSign) {
    std::string digits = std::to_string(std::abs(exponent));
    while (static_cast<int>(digits.size()) < minDigits)
        digits.insert(digits.begin(), '0');
    if (exponent < 0)
        return "-" + digits;
    return (alwaysSign ? "+" : "") + digits;
}

// Here precision counts significant digits, not decimals, and is held to 1 to 18. 1234.5 with
// precision 4 has the digits "1235" and exponent 3, which gives "1.235E+003".
QString formatE(double value, int precision) {
    if (!std::isfinite(value))
        return nonFinite(value);
    const int p = std::clamp(precision, 1, 18);
    const Digits d = scientificDigits(value, p);
    std::string s;
    // signbit is also set for negative zero, so the digits are checked to avoid "-0".
    if (std::signbit(value) && !allZeroDigits(d.digits))
        s += '-';
    s += d.digits[0];
    if (d.digits.size() > 1) {
        s += '.';
        s += d.digits.substr(1);
    }
    s += 'E';
    s += exponentText(value == 0.0 ? 0 : d.exponent, 3, true);
    return QString::fromLatin1(s.c_str());
}

QString formatF(double value, int decimals, bool thousands) {
    if (!std::isfinite(value))
        return nonFinite(value);
    // The decimals are held to 0 to 18, so a negative count acts as 0.
    std::string s = fixedText(value, std::clamp(decimals, 0, 18));
    if (thousands) {
        // Only the part before the point is grouped: 1234.5 with 2 decimals gives "1,234.50".
        const auto dot = s.find('.');
        const std::string intPart = s.substr(0, dot);
        s = groupThousands(intPart) + (dot == std::string::npos ? std::string() : s.substr(dot));
    }
    // The sign goes on after grouping and after rounding: -0.001 with 2 decimals prints "0.00",
    // not "-0.00".
    if (std::signbit(value) && !allZeroDigits(s))
        s.insert(s.begin(), '-');
    return QString::fromLatin1(s.c_str());
}

// The general format: the shorter of fixed and scientific notation, trailing zeros dropped.
QString formatG(double value, int precision) {
    if (!std::isfinite(value))
        return nonFinite(value);
    const int p = std::clamp(precision, 1, 18);
    // Zero has no leading digit that could choose a notation, and this also drops the sign of
    // negative zero.
    if (value == 0.0)
        return QStringLiteral("0");
    Digits d = scientificDigits(value, p);
    // At least one digit must stay, as the code below reads the first one.
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string s = std::signbit(value) ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    // The exponent is that of the rounded value: 999.6 with precision 3 becomes "100" with
    // exponent 3, no longer below the precision, and prints as "1E3". On the small side 0.00001 is
    // still fixed, and anything with a lower exponent is scientific.
    if (d.exponent < p && d.exponent >= -5) {
        if (d.exponent < 0) {
            s += "0.";
            // The first digit of exponent -3 stands at the third decimal, so two zeros come before
            // it: 0.0012.
            s += std::string(-d.exponent - 1, '0');
            s += d.digits;
        } else if (n <= d.exponent + 1) {
            s += d.digits;
            // Puts back integer zeros that were trimmed above: 1500 has the digits "15" and
            // exponent 3, so two zeros follow.
            s += std::string(d.exponent + 1 - n, '0');
        } else {
            s += d.digits.substr(0, d.exponent + 1);
            s += '.';
            s += d.digits.substr(d.exponent + 1);
        }
    } else {
        s += d.digits[0];
        if (n > 1) {
            s += '.';
            s += d.digits.substr(1);
        }
        s += 'E';
        s += exponentText(d.exponent, 0, false);
    }
    return QString::fromLatin1(s.c_str());
}

// Being noreturn, it can end the helpers below that must otherwise return a value. The error
// quotes the whole pattern, not just the specifier at fault.
[[noreturn]] void badFormat(QStringView pattern) {
    throw Error(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern.toString()));
}

// Integers are accepted for the floating-point conversions and widened; a text argument throws.
double asDouble(const FormatArg& a, QStringView pattern) {
    if (const double* d = std::get_if<double>(&a))
        return *d;
    if (const long long* i = std::get_if<long long>(&a))
        return static_cast<double>(*i);
    badFormat(pattern);
}

// A double is refused even when it holds a whole number, so "%d" needs an integer argument.
long long asInteger(const FormatArg& a, QStringView pattern) {
    if (const long long* i = std::get_if<long long>(&a))
        return *i;
    badFormat(pattern);
}

} // namespace

// Copies literal text and handles one specifier per turn of the loop, in the order index, "-",
// width, ".precision", type letter. Arguments are drawn through the shared position next, by "*"
// as well as by the conversion itself. Arguments left over at the end are ignored, while a missing
// one throws.
QString format(QStringView pattern, std::initializer_list<FormatArg> argList) {
    const std::vector<FormatArg> args(argList);
    QString out;
    size_t next = 0;
    const qsizetype n = pattern.size();
    auto takeArg = [&]() -> const FormatArg& {
        // This one check also covers an explicit index, which sets next without testing it.
        if (next >= args.size())
            badFormat(pattern);
        return args[next++];
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // A "%" at the very end of the pattern has no type letter and throws.
        if (++i >= n)
            badFormat(pattern);
        if (pattern[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Optional index "n:", left justification, width, precision.
        auto readNumber = [&](int* value) -> bool {
            if (i < n && pattern[i] == QLatin1Char('*')) {
                *value = static_cast<int>(asInteger(takeArg(), pattern));
                ++i;
                return true;
            }
            bool any = false;
            int v = 0;
            while (i < n && pattern[i].isDigit()) {
                v = v * 10 + pattern[i].digitValue();
                ++i;
                any = true;
            }
            if (any)
                *value = v;
            return any;
        };
        int number = 0;
        const qsizetype start = i;
        // A leading number may be an index or a width, and only the ":" after it tells which.
        // "%1:s" is an index; for "%5d" the position goes back and the 5 is read again as the
        // width.
        if (readNumber(&number) && i < n && pattern[i] == QLatin1Char(':')) {
            // The index moves the running position for good: after "%1:s" a plain "%s" takes
            // argument 2.
            next = static_cast<size_t>(number);
            ++i;
        } else {
            i = start;
            // A "*" consumed by the look-ahead must not be consumed twice.
            if (i < n && pattern[i] == QLatin1Char('*'))
                --next;
        }
        bool left = false;
        if (i < n && pattern[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        // -1 stands for no width and never exceeds a text length, so nothing is padded.
        int width = -1;
        int w = 0;
        if (readNumber(&w))
            width = w;
        // -1 means no precision was given and lets each conversion choose its default. A point
        // without digits is an explicit 0, so "%.f" prints no decimals.
        int precision = -1;
        if (i < n && pattern[i] == QLatin1Char('.')) {
            ++i;
            int p = 0;
            precision = readNumber(&p) ? p : 0;
        }
        if (i >= n)
            badFormat(pattern);
        const char type = static_cast<char>(pattern[i].toLower().toLatin1());
        // Taken only after width and precision, so "*" values come before the value they format:
        // "%*d" with 5 and 42 gives 42 behind three spaces.
        const FormatArg& arg = takeArg();
        QString text;
        switch (type) {
        case 'd':
        case 'u': {
            const long long v = asInteger(arg, pattern);
            // The negation is done unsigned because the smallest long long has no positive
            // counterpart.
            QString digits = QString::number(v < 0 ? -static_cast<unsigned long long>(v)
                                                   : static_cast<unsigned long long>(v));
            // Precision is a minimum count of digits and leaves out the sign: "%.3d" of -5 gives
            // "-005".
            if (precision > digits.size())
                digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
            text = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            break;
        }
        case 'x': {
            const long long v = asInteger(arg, pattern);
            // A negative value that fits an int prints as its 32-bit pattern, so -1 gives
            // "FFFFFFFF" and not sixteen digits. Values below that range keep all 64 bits.
            const unsigned long long u = (v < 0 && v >= std::numeric_limits<int>::min())
                                             ? static_cast<unsigned int>(v)
                                             : static_cast<unsigned long long>(v);
            text = QString::number(u, 16).toUpper();
            if (precision > text.size())
                text = QString(precision - text.size(), QLatin1Char('0')) + text;
            break;
        }
        case 'e':
            // For "e" and "g" the precision is a number of significant digits, for "f", "n" and
            // "m" one of decimals; this is why the defaults differ, 15 against 2.
            text = formatE(asDouble(arg, pattern), precision < 0 ? 15 : precision);
            break;
        case 'f':
            text = formatF(asDouble(arg, pattern), precision < 0 ? 2 : precision, false);
            break;
        case 'n':
        case 'm':
            // "m" shares the code of "n": grouped thousands and no currency sign.
            text = formatF(asDouble(arg, pattern), precision < 0 ? 2 : precision, true);
            break;
        case 'g':
            text = formatG(asDouble(arg, pattern), precision < 0 ? 15 : precision);
            break;
        case 's': {
            const QString* s = std::get_if<QString>(&arg);
            if (!s)
                badFormat(pattern);
            // For text the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
            text = precision >= 0 ? s->left(precision) : *s;
            break;
        }
        default:
            badFormat(pattern);
        }
        // The width is a minimum; a longer text is never cut.
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

namespace {

// Reads a formatted number back. A value that rounded past the largest double ("1.798E+308")
// reads back as the value itself, the nearest one that exists, rather than failing or giving 0.
bool readBack(const QString& text, double value, double* out) {
    if (tryStrToFloat(text, out))
        return true;
    const std::string s = text.trimmed().toStdString();
    // from_chars does not accept a leading plus, so it is stepped over.
    const size_t start = !s.empty() && s[0] == '+' ? 1 : 0;
    double ignored = 0.0;
    const auto res = std::from_chars(s.data() + start, s.data() + s.size(), ignored);
    // Out of range with the whole text consumed means a well-formed number that no double can
    // hold; any other failure means the text is no number.
    if (res.ec == std::errc::result_out_of_range && res.ptr == s.data() + s.size()) {
        *out = value;
        return true;
    }
    return false;
}

} // namespace

// Rounds through the decimal text, so the result agrees with what formatE prints: 1234.5 to 4
// digits gives 1235. Zero and non-finite values come back unchanged.
double roundToSignificant(double value, int digits) {
    if (!std::isfinite(value) || value == 0.0)
        return value;
    double out = value;
    readBack(formatE(value, std::clamp(digits, 1, 18)), value, &out);
    return out;
}

// Agrees with the "f" conversion: 0.125 to 2 decimals gives 0.13. formatF limits the decimals to 0
// to 18, so a negative count rounds to a whole number.
double roundToDecimals(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    double out = value;
    readBack(formatF(value, decimals, false), value, &out);
    return out;
}

// The pattern may pad and group, as spaces and commas are removed before reading back: "%.1n" of
// 1234.56 prints "1,234.6" and returns 1234.6. Other text around the number makes it unreadable
// and throws.
double roundAsFormatted(QStringView pattern, double value) {
    const QString text = format(pattern, {value}).trimmed().remove(QLatin1Char(','));
    double out = 0.0;
    if (!readBack(text, value, &out)) {
        // NAN and INF texts cannot be read back, so a non-finite value is returned as it came.
        if (!std::isfinite(value))
            return value;
        badFormat(pattern);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// FormatFloat

namespace {

// One section of a picture as parseSection() reads it. Without placeholders the whole literal is
// in prefix and no number is printed.
struct Section {
    QString prefix;     // literal text before the first placeholder
    QString suffix;     // literal text after the last placeholder
    int intZeros = 0;   // "0" placeholders before the decimal point
    int intPlaces = 0;  // all placeholders before the decimal point
    int fracZeros = 0;  // "0" placeholders after the point (minimum decimals)
    int fracPlaces = 0; // all placeholders after the point (maximum decimals)
    bool thousands = false;
    bool hasPoint = false;
    bool placeholders = false;
    bool exponent = false;
    // Set by "E+"; with "E-" only negative exponents show a sign.
    bool exponentAlwaysSign = false;
    QChar exponentChar = QLatin1Char('E');
    // Zeros after the exponent's sign, the minimum number of exponent digits.
    int exponentDigits = 0;
};

// Splits at semicolons outside quotes. The quotes stay in the pieces because parseSection() still
// has to tell literals from placeholders. Empty sections are kept, so "0;;0" gives three pieces,
// and there is at least one piece for any pattern.
QStringList splitSections(QStringView pattern) {
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// Collects literal text as it goes: what stands before the first placeholder becomes the prefix,
// what follows the last one the suffix. For "'$'#,##0.00" this gives prefix "$", 4 integer places
// with 1 zero, thousands, and 2 decimals that are both required.
Section parseSection(const QString& text) {
    Section s;
    bool seenPlaceholder = false;
    bool afterPoint = false;
    QString literal;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            literal += text.mid(i + 1, stop - i - 1);
            // The loop's own increment then steps over the closing quote. Without a closing quote
            // the rest of the section is literal.
            i = stop;
            continue;
        }
        // After the exponent, further unquoted characters are literal, placeholders included.
        if (s.exponent) {
            literal += c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!seenPlaceholder)
                s.prefix = literal;
            // Literal text between two placeholders is dropped here, as only a prefix and a suffix
            // exist.
            literal.clear();
            seenPlaceholder = true;
            if (afterPoint) {
                ++s.fracPlaces;
                if (c == QLatin1Char('0'))
                    s.fracZeros = s.fracPlaces;
            } else {
                ++s.intPlaces;
                if (c == QLatin1Char('0'))
                    ++s.intZeros;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            // A point can open the number, as in ".00", and so ends the prefix just as a
            // placeholder does.
            if (!seenPlaceholder) {
                s.prefix = literal;
                literal.clear();
                seenPlaceholder = true;
            }
            afterPoint = true;
            s.hasPoint = true;
        } else if (c == QLatin1Char(',') && seenPlaceholder && !afterPoint) {
            s.thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && seenPlaceholder && i + 1 < n &&
                   (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'))) {
            s.exponent = true;
            s.exponentChar = c;
            s.exponentAlwaysSign = text[i + 1] == QLatin1Char('+');
            i += 2;
            while (i < n && text[i] == QLatin1Char('0')) {
                ++s.exponentDigits;
                ++i;
            }
            // The loop above stopped on the first character after the zeros; stepping back lets
            // the for loop's increment land on it.
            --i;
            literal.clear();
        } else {
            literal += c;
        }
    }
    if (!seenPlaceholder)
        s.prefix = literal;
    else
        s.suffix = literal;
    s.placeholders = seenPlaceholder;
    return s;
}

// The section applied to |value| (the sign is the caller's).
QString renderSection(const Section& s, double magnitude) {
    // A section of pure text, such as 'none', replaces the number altogether.
    if (!s.placeholders)
        return s.prefix;
    std::string body;
    if (s.exponent) {
        // The placeholders on both sides of the point set the significant digits: "0.00E+00" has
        // 3, so 12345 prints as "1.23E+04".
        const int sig = std::max(1, s.intPlaces + s.fracPlaces);
        Digits d = scientificDigits(magnitude, sig);
        const int intDigits = std::max(1, s.intPlaces);
        // Each integer place beyond the first takes one power of ten out of the exponent:
        // "00.0E+0" shows 12345 as "12.3E+3".
        int exponent = magnitude == 0.0 ? 0 : d.exponent - (intDigits - 1);
        std::string intPart = d.digits.substr(0, std::min<size_t>(intDigits, d.digits.size()));
        std::string frac = d.digits.size() > static_cast<size_t>(intDigits) ? d.digits.substr(intDigits) : "";
        // Decimals under "#" vanish when they are trailing zeros, down to the last "0"
        // placeholder.
        while (static_cast<int>(frac.size()) > s.fracZeros && !frac.empty() && frac.back() == '0')
            frac.pop_back();
        body = intPart + (frac.empty() ? "" : "." + frac);
        body += static_cast<char>(s.exponentChar.toLatin1());
        body += exponentText(exponent, s.exponentDigits, s.exponentAlwaysSign);
    } else {
        std::string text = fixedText(magnitude, s.fracPlaces);
        const auto dot = text.find('.');
        std::string intPart = text.substr(0, dot);
        std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
        while (static_cast<int>(frac.size()) > s.fracZeros && !frac.empty() && frac.back() == '0')
            frac.pop_back();
        // Without a "0" before the point the lone zero is left out: "#.00" shows 0.5 as ".50".
        if (intPart == "0" && s.intZeros == 0)
            intPart.clear();
        // Padding comes before grouping, so the added zeros are grouped too: "0,000" shows 7 as
        // "0,007".
        while (static_cast<int>(intPart.size()) < s.intZeros)
            intPart.insert(intPart.begin(), '0');
        if (s.thousands)
            intPart = groupThousands(intPart);
        body = intPart + (frac.empty() ? "" : "." + frac);
        // "#.##" of 0 loses both its integer zero and its decimals; a single "0" keeps the number
        // visible.
        if (body.empty())
            body = "0";
    }
    return s.prefix + QString::fromLatin1(body.c_str()) + s.suffix;
}

// Asks whether the value would show as zero in this section, not whether it is zero: 0.001 does
// under "0.00". In exponent form only an exact zero counts, since any other value keeps a nonzero
// digit.
bool roundsToZero(const Section& s, double magnitude) {
    if (magnitude == 0.0)
        return true;
    if (s.exponent)
        return false;
    return allZeroDigits(fixedText(magnitude, s.fracPlaces));
}

} // namespace

// The sections are positive, negative and zero, the last two optional. With "0.00;(0.00);'nil'"
// 1.5 gives "1.50", -1.5 gives "(1.50)" and -0.001 gives "nil". A blank pattern falls back to the
// general format with 15 digits.
QString formatFloat(QStringView pattern, double value) {
    if (!std::isfinite(value))
        return nonFinite(value);
    if (pattern.trimmed().isEmpty())
        return formatG(value, 15);
    const QStringList texts = splitSections(pattern);
    const Section positive = parseSection(texts.value(0));
    const double magnitude = std::fabs(value);
    // The zero section is tried first, with the rounding of the positive one, so a tiny negative
    // value does not reach the negative section.
    if (texts.size() >= 3 && !texts[2].isEmpty() && roundsToZero(positive, magnitude))
        return renderSection(parseSection(texts[2]), 0.0);
    // A negative value that rounds to zero falls through to the positive section and prints
    // without a minus.
    if (value < 0 && !roundsToZero(positive, magnitude)) {
        // The negative section receives the magnitude and must write its own sign or brackets.
        if (texts.size() >= 2 && !texts[1].isEmpty())
            return renderSection(parseSection(texts[1]), magnitude);
        // The minus goes before the prefix: "'$'0" shows -5 as "-$5".
        return QLatin1Char('-') + renderSection(positive, magnitude);
    }
    return renderSection(positive, magnitude);
}

// ---------------------------------------------------------------------------------------------
// Date pictures

namespace {

// Fixed English names, indexed by month - 1, so the output does not depend on the user's locale.
const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek() runs from 1 for Monday to 7 for Sunday.
const char* const kDayShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kDayLong[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Fills with zeros on the left and keeps a longer number whole: 7 in width 2 gives "07".
QString pad(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

bool startsWithCi(QStringView text, qsizetype at, QLatin1StringView word) {
    return text.mid(at).startsWith(word, Qt::CaseInsensitive);
}

} // namespace

// Works in two passes: the first replaces composite specifiers by elementary ones, the second
// turns each run of equal letters into text. Letter case does not matter, except that it selects
// the case of the am/pm and a/p markers.
QString formatDateTime(QStringView pattern, const QDateTime& value) {
    // A missing date (a NULL read from the database) has no month or day to name.
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    QString picture = pattern.toString();
    if (picture.isEmpty())
        picture = QStringLiteral("c");

    // Expand the composite specifiers first (en-US forms).
    QString expanded;
    {
        const qsizetype n = picture.size();
        for (qsizetype i = 0; i < n;) {
            const QChar c = picture[i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype end = picture.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? n : end + 1;
                // Quoted text is copied with its quotes, so that the second pass still treats it
                // as literal.
                expanded += picture.mid(i, stop - i);
                i = stop;
            } else if (c.toLower() == QLatin1Char('c')) {
                expanded += QStringLiteral("m/d/yyyy");
                // At exactly midnight "c" shows the date alone.
                if (time != QTime(0, 0))
                    expanded += QStringLiteral(" h:nn:ss ampm");
                ++i;
            } else if (startsWithCi(picture, i, QLatin1StringView("dddddd"))) {
                expanded += QStringLiteral("dddd, mmmm d, yyyy");
                i += 6;
            } else if (startsWithCi(picture, i, QLatin1StringView("ddddd"))) {
                expanded += QStringLiteral("m/d/yyyy");
                i += 5;
            } else if (startsWithCi(picture, i, QLatin1StringView("tt"))) {
                expanded += QStringLiteral("h:nn:ss ampm");
                i += 2;
            } else if (c.toLower() == QLatin1Char('t')) {
                expanded += QStringLiteral("h:nn ampm");
                ++i;
            } else {
                expanded += c;
                ++i;
            }
        }
    }
    // Must be known before any output, because the marker usually comes after the hour it affects.
    const bool twelveHour = expanded.contains(QLatin1StringView("am/pm"), Qt::CaseInsensitive) ||
                            expanded.contains(QLatin1StringView("a/p"), Qt::CaseInsensitive) ||
                            expanded.contains(QLatin1StringView("ampm"), Qt::CaseInsensitive);
    int hour = time.hour();
    if (twelveHour) {
        // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }

    QString out;
    // Tells minutes from months for "m" and "mm". Separators leave it set, so in "yyyy-mm-dd
    // hh:mm" the first "mm" is the month and the second the minute.
    bool afterHour = false;
    const qsizetype n = expanded.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = expanded[i];
        const QChar lc = c.toLower();
        // Length of the run of one letter from here, ignoring case; at least 1, so the loop moves
        // forward.
        auto run = [&]() {
            qsizetype k = i;
            while (k < n && expanded[k].toLower() == lc)
                ++k;
            return static_cast<int>(k - i);
        };
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = expanded.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += expanded.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The markers are matched before single letters, or their "m" would be read as a month or
        // minute. The case of the first letter sets that of the output.
        if (startsWithCi(expanded, i, QLatin1StringView("am/pm"))) {
            const bool upper = expanded[i].isUpper();
            // Uses the 24-hour value, as the variable hour may already be folded to 1 to 12.
            const QString text = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            out += upper ? text.toUpper() : text;
            i += 5;
            continue;
        }
        if (startsWithCi(expanded, i, QLatin1StringView("a/p"))) {
            const bool upper = expanded[i].isUpper();
            const QString text = time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += upper ? text.toUpper() : text;
            i += 3;
            continue;
        }
        // This form writes capitals whatever its own case.
        if (startsWithCi(expanded, i, QLatin1StringView("ampm"))) {
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            continue;
        }
        const int count = run();
        if (lc == QLatin1Char('y')) {
            // Up to two letters give the year within its century, 2024 as "24"; three or more give
            // four digits.
            out += count <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            // Three or more letters name a month even right after an hour.
            if (afterHour && count <= 2) {
                out += count == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            } else if (count == 1) {
                out += QString::number(date.month());
            } else if (count == 2) {
                out += pad(date.month(), 2);
            } else if (count == 3) {
                out += QLatin1StringView(kMonthShort[date.month() - 1]);
            } else {
                out += QLatin1StringView(kMonthLong[date.month() - 1]);
            }
            afterHour = false;
        } else if (lc == QLatin1Char('d')) {
            if (count == 1)
                out += QString::number(date.day());
            else if (count == 2)
                out += pad(date.day(), 2);
            else if (count == 3)
                out += QLatin1StringView(kDayShort[date.dayOfWeek() - 1]);
            else
                out += QLatin1StringView(kDayLong[date.dayOfWeek() - 1]);
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += count == 1 ? QString::number(hour) : pad(hour, 2);
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += count == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            afterHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += count == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            afterHour = false;
        } else if (lc == QLatin1Char('z')) {
            // One or two letters print the milliseconds unpadded, so 7 ms is "7" against "007" for
            // "zzz".
            out += count >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
        } else {
            // Separators and other characters are literal; "/" and ":" are en-US's own.
            out += QString(count, c);
        }
        i += count;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Conversions

bool tryStrToInt(const QString& text, int* value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Leading spaces are skipped, but a trailing one fails later as a character that is no digit.
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    // The sign comes before the base prefix: "-$10" is -16.
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && text[i + 1].toLower() == QLatin1Char('x')) {
        base = 16;
        i += 2;
    }
    // Catches an empty text as well as a lone sign or prefix such as "$".
    if (i >= n)
        return false;
    long long v = 0;
    for (; i < n; ++i) {
        const int digit =
            text[i].isDigit() ? text[i].digitValue()
            : (base == 16 && text[i].toLower() >= QLatin1Char('a') && text[i].toLower() <= QLatin1Char('f'))
                ? text[i].toLower().unicode() - 'a' + 10
                : -1;
        // isDigit() also accepts digits of other scripts, so anything beyond ASCII is refused
        // here.
        if (digit < 0 || digit >= base || text[i].unicode() > 127)
            return false;
        v = v * base + digit;
        // Stopping just past 32 bits keeps the next multiplication far from overflowing the long
        // long.
        if (v > 0x100000000LL)
            return false;
    }
    // "$FFFFFFFF" reads as -1 and "$80000000" as the smallest int. With a minus sign the digits
    // are taken as a plain magnitude instead.
    if (base == 16 && !negative && v <= 0xFFFFFFFFLL && v > std::numeric_limits<int>::max())
        v -= 0x100000000LL; // hexadecimal texts cover the full 32-bit pattern
    if (negative)
        v = -v;
    // Checked after the sign is applied, so that -2147483648 passes while 2147483648 fails.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    // A null pointer merely tests the text; on failure the target is left untouched.
    if (value)
        *value = static_cast<int>(v);
    return true;
}

int strToInt(const QString& text) {
    int v = 0;
    if (!tryStrToInt(text, &v))
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(quotedExcerpt(text)));
    return v;
}

bool tryStrToFloat(const QString& text, double* value) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // from_chars would also read "inf" and "nan"; this filter lets through only characters of
    // plain decimal numbers, with the point as separator. Group commas fail too, so callers remove
    // them first.
    for (QChar c : t) {
        const char a = c.unicode() < 128 ? static_cast<char>(c.unicode()) : '?';
        if (!((a >= '0' && a <= '9') || a == '.' || a == 'e' || a == 'E' || a == '+' || a == '-'))
            return false;
    }
    std::string s = t.toStdString();
    size_t start = 0;
    if (s[0] == '+')
        start = 1;
    // With the plus skipped, "+-5" would otherwise be read as -5.
    if (start < s.size() && s[start] == '-' && start == 1)
        return false;
    // Require at least one digit in the mantissa.
    bool digit = false;
    // Looks only before the exponent, so "e5" and "-." fail here.
    for (size_t k = start; k < s.size() && s[k] != 'e' && s[k] != 'E'; ++k)
        digit = digit || (s[k] >= '0' && s[k] <= '9');
    if (!digit)
        return false;
    double v = 0.0;
    const char* first = s.data() + start;
    const char* last = s.data() + s.size();
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    // The whole text must be consumed: "1.2.3" stops at the second point and fails. A number too
    // large for a double, such as "1e999", fails through the error code, a case that readBack()
    // handles itself.
    if (res.ec != std::errc() || res.ptr != last)
        return false;
    if (value)
        *value = v;
    return true;
}

} // namespace plat::format
