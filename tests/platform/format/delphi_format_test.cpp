// Tests of the locale-independent Format / FormatFloat / date-picture formatter.
#include "platform/format/delphi_format.h"

#include <clocale>
#include <cmath>
#include <QLocale>
#include <gtest/gtest.h>

#include "platform/error.h"

using namespace plat::format;

namespace {

// Compares the formatter's text, character by character, with fixed expected results for
// printf-like patterns, number pictures and date pictures. Tables of cases drive the
// floating-point checks, and separate tests cover integers, strings, bad patterns and strict
// text-to-number conversion. The rounding functions are checked against the same patterns, so that
// a rounded number and its text agree. One test switches the process to a German locale and
// expects the same output.
struct FloatCase {
    const char* pattern;
    double value;
    const char* expected;
};

// For %e the precision counts all significant digits, not decimals, so %15.4e gives -1.235, with
// an exponent of at least three digits. Rounding can carry: 9.99995 becomes 1.000E+001. A result
// that rounds to zero loses its minus sign, and %f and %n use two decimals when none are given.
const FloatCase kFormatCases[] = {
    {"%15.4e", -1.23456, "    -1.235E+000"},
    {"%15.4e", 1.23456e-21, "     1.235E-021"},
    {"%15.4e", 0.0, "     0.000E+000"},
    {"%15.4e", 123456789.0, "     1.235E+008"},
    {"%15.4e", 9.99995, "     1.000E+001"},
    {"%15.4e", 1.5e300, "     1.500E+300"},
    {"%e", 1.0, "1.00000000000000E+000"},
    {"%12.2f", -1234.567, "    -1234.57"},
    {"%10.2f", 0.125, "      0.13"}, // an exact tie rounds away from zero
    {"%15.4e", 12345.0, "     1.235E+004"},
    {"%15.4e", -0.00012344999, "    -1.234E-004"},
    {"%10.2f", -0.001, "      0.00"},
    {"%.0f", 2.5, "3"},
    {"%.1f", 9.96, "10.0"},
    {"%f", 3.0, "3.00"},
    {"%n", 1234567.891, "1,234,567.89"},
    {"%g", 1e20, "1E20"},
    {"%g", 0.5, "0.5"},
    {"%g", 1.5e-7, "1.5E-7"},
    {"%g", 123.0, "123"},
    {"%-8.1f|", 2.25, "2.3     |"},
    {"%15.4e", NAN, "            NAN"},
};

} // namespace

TEST(DelphiFormat, FloatTypesFollowTheRunTimeLibrary) {
    for (const FloatCase& c : kFormatCases)
        EXPECT_EQ(format(QString::fromLatin1(c.pattern), {c.value}), QString::fromLatin1(c.expected))
            << c.pattern;
}

TEST(DelphiFormat, IntegersTextsAndIndexes) {
    EXPECT_EQ(format(u"%2.2d.%2.2d.%2.2d.%2.2d", {7LL, 1LL, 2LL, 15LL}), "07.01.02.15");
    EXPECT_EQ(format(u"%2.2d%2.2d%2.2d%2.2d", {7LL, 1LL, 2LL, 15LL}), "07010215");
    // The star takes the precision from the argument list, ahead of the value: 3 digits for the
    // number 7.
    EXPECT_EQ(format(u"%.*d", {3LL, 7LL}), "007");
    // The precision counts digits only, so the minus sign comes on top of the three.
    EXPECT_EQ(format(u"%.3d", {-7LL}), "-007");
    EXPECT_EQ(format(u"%5d|%-5d|", {42LL, 42LL}), "   42|42   |");
    EXPECT_EQ(format(u"%x", {255LL}), "FF");
    // Indexes start at 0, so %1:s picks the second argument again. The precision of a string is
    // its longest length, which cuts "xyz" to "xy".
    EXPECT_EQ(format(u"%s-%.2s-%1:s", {QString("ab"), QString("xyz")}), "ab-xy-xyz");
    EXPECT_EQ(format(u"100%%", {}), "100%");
    EXPECT_EQ(format(u"%*d", {4LL, 5LL}), "   5");
}

TEST(DelphiFormat, BadPatternsThrow) {
    // Arguments are not converted to suit the pattern: a double for %d is an error, and so is an
    // integer for %s.
    EXPECT_THROW(format(u"%d", {1.5}), plat::Error);
    EXPECT_THROW(format(u"%s", {1LL}), plat::Error);
    EXPECT_THROW(format(u"%d %d", {1LL}), plat::Error);
    EXPECT_THROW(format(u"%q", {1LL}), plat::Error);
}

TEST(DelphiFormat, RoundingAsTheFormatWouldRound) {
    EXPECT_DOUBLE_EQ(roundToSignificant(-1.23456, 4), -1.235);
    EXPECT_DOUBLE_EQ(roundToSignificant(123456.0, 4), 123500.0);
    EXPECT_EQ(roundToSignificant(0.0, 4), 0.0);
    EXPECT_DOUBLE_EQ(roundToDecimals(1234.567, 2), 1234.57);
    // The pattern's own precision decides the rounding: four significant digits here, two decimals
    // for %12.2f.
    EXPECT_DOUBLE_EQ(roundAsFormatted(u"%15.4e", 0.000123456), 0.0001235);
    EXPECT_DOUBLE_EQ(roundAsFormatted(u"%12.2f", -7.126), -7.13);
    EXPECT_DOUBLE_EQ(roundAsFormatted(u"%n", 12345.678), 12345.68);
    // The bound value equals what the text form reads back as.
    for (double v : {1.0 / 3.0, -2.0 / 7.0, 6.02214076e23, 1e-20})
        EXPECT_EQ(roundAsFormatted(u"%15.4e", v), format(u"%15.4e", {v}).trimmed().toDouble());
}

TEST(DelphiFormat, FormatFloatPictures) {
    // Semicolons separate the pictures for positive, negative and zero values. The choice is made
    // after rounding, so 0.001 under 0.00 counts as zero and takes the third part. A # prints a
    // digit only where one is needed, while a 0 always prints one.
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0.00", -3.14159, "-3.14"},
        {"#,##0.00", 1234567.5, "1,234,567.50"},
        {"0.###", 2.5, "2.5"},
        {"0.###", 2.0, "2"},
        {"#.##", 0.5, ".5"},
        {"000", 7.0, "007"},
        {"0.000E+00", 12345.0, "1.235E+04"},
        {"0.0E-0", 0.00012, "1.2E-4"},
        {"0.00;(0.00);'zero'", -2.0, "(2.00)"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"'x='0.0' m'", 1.25, "x=1.3 m"},
        {"", 0.1, "0.1"},
        {"0", -0.4, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(QString::fromLatin1(c.pattern), c.value), QString::fromLatin1(c.expected))
            << c.pattern;
}

TEST(DelphiFormat, DatePicturesUseMonthAndMinuteRules) {
    const QDateTime t(QDate(2026, 3, 8), QTime(19, 5, 7, 42));
    EXPECT_EQ(formatDateTime(u"yyyy-mm-dd hh:nn:ss:zzz", t), "2026-03-08 19:05:07:042");
    EXPECT_EQ(formatDateTime(u"yy_mm_dd", t), "26_03_08");
    EXPECT_EQ(formatDateTime(u"hh:mm", t), "19:05"); // mm after hh means minutes
    EXPECT_EQ(formatDateTime(u"d/m/yy", t), "8/3/26");
    EXPECT_EQ(formatDateTime(u"dddd, mmmm d", t), "Sunday, March 8");
    EXPECT_EQ(formatDateTime(u"ddd mmm", t), "Sun Mar");
    // The am/pm marker switches the hour to the 12-hour clock, even though it comes after the
    // hour: 19 prints as 7.
    EXPECT_EQ(formatDateTime(u"h:nn am/pm", t), "7:05 pm");
    EXPECT_EQ(formatDateTime(u"'day' d", t), "day 8");
    EXPECT_EQ(formatDateTime(u"c", t), "3/8/2026 7:05:07 PM");
}

TEST(DelphiFormat, IntegerConversionIsStrict) {
    int v = 0;
    EXPECT_TRUE(tryStrToInt("30", &v));
    EXPECT_EQ(v, 30);
    // A leading blank is accepted, but a trailing one is refused in the list below.
    EXPECT_TRUE(tryStrToInt(" -12", &v));
    EXPECT_EQ(v, -12);
    EXPECT_TRUE(tryStrToInt("$1A", &v));
    EXPECT_EQ(v, 26);
    EXPECT_TRUE(tryStrToInt("0x10", &v));
    EXPECT_EQ(v, 16);
    // 2147483648 is one past the largest 32-bit value, while the lowest, -2147483648, is accepted
    // after the loop.
    for (const char* bad : {"", "3.5", "30 ", "abc", "2147483648", "1e3", "+"})
        EXPECT_FALSE(tryStrToInt(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(tryStrToInt("-2147483648", &v));
    try {
        strToInt("3x");
        FAIL();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(), "'3x' is not a valid integer value");
    }
}

TEST(DelphiFormat, FloatConversionUsesThePoint) {
    double v = 0;
    // Here blanks are allowed on both sides, unlike in the integer conversion.
    EXPECT_TRUE(tryStrToFloat(" 1.5 ", &v));
    EXPECT_EQ(v, 1.5);
    EXPECT_TRUE(tryStrToFloat("-2.5E-3", &v));
    EXPECT_EQ(v, -0.0025);
    EXPECT_TRUE(tryStrToFloat("+4", &v));
    EXPECT_EQ(v, 4.0);
    // A comma is refused both as decimal separator and as thousands separator.
    for (const char* bad : {"", "1,5", "1,000.5", "nan", "inf", "abc", "1.5x", ".", "e5"})
        EXPECT_FALSE(tryStrToFloat(QString::fromLatin1(bad))) << bad;
}

TEST(DelphiFormat, SameBytesUnderADecimalCommaLocale) {
    // These texts are taken before the locale changes and serve as the expected values afterwards.
    const QString before = format(u"%15.4e|%12.2f|%n|%g", {-1.23456, 1234.567, 1234.5, 0.25});
    const QString picture = formatFloat(u"#,##0.00", 1234.5);
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // A failed setlocale changes nothing, so the test can be skipped here without restoring
    // anything.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    // Qt keeps a default locale of its own beside the C library's, so both are switched, and both
    // are set again at the end for the tests that follow in this process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(format(u"%15.4e|%12.2f|%n|%g", {-1.23456, 1234.567, 1234.5, 0.25}), before);
    EXPECT_EQ(formatFloat(u"#,##0.00", 1234.5), picture);
    double v = 0;
    EXPECT_TRUE(tryStrToFloat("1.5", &v));
    EXPECT_EQ(v, 1.5);
    EXPECT_DOUBLE_EQ(roundAsFormatted(u"%15.4e", 1.23456), 1.235);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(DelphiFormat, BoundariesAndExtremeExponents) {
    // Rounding to four digits carries to 10.00, so the exponent goes up from -005 to -004.
    EXPECT_EQ(format(u"%15.4e", {9.99995e-5}), "     1.000E-004");
    EXPECT_EQ(format(u"%15.4e", {-0.0}), "     0.000E+000");
    EXPECT_EQ(format(u"%15.4e", {1.7976931348623157e308}), "     1.798E+308");
    EXPECT_EQ(format(u"%15.4e", {4.9406564584124654e-324}), "     4.941E-324");
    EXPECT_EQ(format(u"%.2f", {-0.0}), "0.00");
    // 1e300 has 301 digits before the point, and the point and two decimals make 304 characters.
    EXPECT_EQ(format(u"%.2f", {1e300}).size(), 304);
}

TEST(DelphiFormat, RoundingBeyondTheDoubleRangeKeepsTheValue) {
    // 1.798E+308 is past the largest double: the value itself is the nearest one can bind.
    const double big = 1.7976931348623157e308;
    EXPECT_EQ(roundToSignificant(big, 4), big);
    EXPECT_EQ(roundToSignificant(-big, 4), -big);
    EXPECT_EQ(roundAsFormatted(u"%15.4e", big), big);
    // The smallest positive double and 1e-310 are subnormal; rounding them must not end in zero.
    EXPECT_EQ(roundToSignificant(4.9406564584124654e-324, 4), 4.9406564584124654e-324);
    EXPECT_EQ(roundToSignificant(1e-310, 4), 1e-310);
}

TEST(DelphiFormat, LongPicturesAndInvalidDatesGiveText) {
    // The picture asks for 500 decimals, and each must be printed: 1.5 followed by 499 zeros.
    const QString many = QStringLiteral("0.") + QString(500, QLatin1Char('0'));
    EXPECT_EQ(formatFloat(many, 1.5), QStringLiteral("1.5") + QString(499, QLatin1Char('0')));
    EXPECT_EQ(formatFloat(QStringLiteral("0.") + QString(90, QLatin1Char('0')) + "E+00", 1.5),
              QStringLiteral("1.5") + QString(89, QLatin1Char('0')) + "E+00");
    // A missing date (a NULL read from the database) names no month or day.
    EXPECT_EQ(formatDateTime(u"ddd d mmm yyyy", QDateTime()), "");
    // A valid time does not help: without a valid date the picture gives empty text.
    EXPECT_EQ(formatDateTime(u"mmmm", QDateTime(QDate(), QTime(1, 2))), "");
}
