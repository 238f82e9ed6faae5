// Tests of the texts the forms show for numbers and dates, and of reading a typed date back.
#include "platform/format/display_text.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace plat::format;

namespace {

struct NumberCase {
    double value;
    int decimals;
    const char* expected;
};

// The texts the forms' edits and grids show; a form relying on one of them breaks if it changes.
const NumberCase kNumberCases[] = {
    {2.5, 2, "2.50"},
    {-1234.5, 0, "-1235"},
    {1234567.891, 2, "1234567.89"}, // no thousands separators
    {2.675, 2, "2.67"},             // stored just below 2.675
    {0.125, 2, "0.13"},
    // A value that reads 0 at the decimals shown is shown as 0, never "-0".
    {-0.001, 2, "0.00"},
    {-0.0, 2, "0.00"},
    {-1.338e-9, 4, "0.0000"},
    {-0.00004999, 4, "0.0000"},
    {-0.00005001, 4, "-0.0001"},
    {-0.4, 0, "0"},
    {1e21, 1, "1000000000000000000000.0"},
    {7.0, 0, "7"},
    {std::numeric_limits<double>::infinity(), 2, "inf"},
};

} // namespace

TEST(DisplayText, NumbersShowFixedDecimalsWhateverTheLocale) {
    const QLocale saved;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const NumberCase& c : kNumberCases)
            EXPECT_EQ(displayNumber(c.value, c.decimals), QString::fromLatin1(c.expected))
                << c.value << " with " << c.decimals << " decimals in " << locale.name().toStdString();
        EXPECT_EQ(displayInteger(-1234567), "-1234567");
    }
    QLocale::setDefault(saved);
}

TEST(DisplayText, ListsAndEditsShowWhatReadsAsZeroAsZero) {
    const NumberCase cases[] = {
        {-0.001, 2, "0.00"},
        {-0.0049, 2, "0.00"},
        {-0.005, 2, "-0.01"}, // its magnitude stored just above 0.005
        {-2.675, 2, "-2.67"}, // its magnitude stored just below 2.675
        {-0.0006, 4, "-0.0006"},
        {-0.4, 0, "0"},
        {-0.0, 2, "0.00"},
        {0.001, 2, "0.00"},
        {-1234.5, 0, "-1235"},
        {-1e-300, 3, "0.000"},
        {-std::numeric_limits<double>::infinity(), 2, "-inf"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(displayNumber(c.value, c.decimals), QString::fromLatin1(c.expected))
            << c.value << " with " << c.decimals << " decimals";
}

TEST(DisplayText, DatesShowAndReadAsYearMonthDay) {
    EXPECT_EQ(displayDate(QDateTime(QDate(2023, 3, 15), QTime(17, 45))), "2023-03-15");
    EXPECT_EQ(displayDate(QDateTime(QDate(7, 1, 2), QTime(0, 0))), "0007-01-02");
    EXPECT_EQ(displayDate(QDateTime()), "");
    struct ReadCase {
        const char* text;
        QDate expected; // invalid: no date
    };
    const ReadCase cases[] = {
        {"2024-02-29", QDate(2024, 2, 29)},
        {"  2023-03-15 ", QDate(2023, 3, 15)},
        {"2023-02-29", QDate()}, // no such day
        {"15/03/2023", QDate()},
        {"2023-3-15", QDate()},
        {"", QDate()},
    };
    for (const ReadCase& c : cases) {
        const std::optional<QDate> date = readDisplayDate(QString::fromLatin1(c.text));
        EXPECT_EQ(date.has_value(), c.expected.isValid()) << c.text;
        if (date) {
            EXPECT_EQ(*date, c.expected) << c.text;
        }
    }
}

TEST(DisplayText, AValueReadsAsZeroWhenEveryDigitShownIsZero) {
    struct Case {
        double value;
        int decimals;
        bool zero;
    };
    const Case cases[] = {{0.0, 4, true},           {-0.0, 0, true},
                          {-1.338e-9, 4, true},     {4.9999e-5, 4, true},
                          {5.0001e-5, 4, false},    {-0.004, 2, true},
                          {-0.005001, 2, false},    {0.49, 0, true},
                          {-0.51, 0, false},        {1e-300, 10, true},
                          {std::nan(""), 4, false}, {-std::numeric_limits<double>::infinity(), 4, false}};
    for (const Case& c : cases)
        EXPECT_EQ(readsAsZero(c.value, c.decimals), c.zero) << c.value << " at " << c.decimals;
}
