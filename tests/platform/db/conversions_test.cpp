// Tests of the value conversions the statement and the dataset share.
#include "platform/db/conversions.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using namespace plat::db::detail;

TEST(DbConversions, TextsToNumbers) {
    struct Case {
        const char* text;
        qint64 integer;
        double number;
    } cases[] = {{" 42 ", 42, 42.0},
                 {"-7.9", -7, -7.9},
                 {"1e3", 1000, 1000.0},
                 {"9007199254740993", 9007199254740993LL, 9007199254740992.0}};
    // The last case is 2^53 + 1, which a double cannot hold: the integer must come out exact, so
    // it may not pass through a double.
    for (const Case& c : cases) {
        EXPECT_EQ(textToInt64(QString::fromLatin1(c.text)), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(textToDouble(QString::fromLatin1(c.text)), c.number) << c.text;
    }
    // A decimal comma is refused, and so is 1e30, a valid number beyond the 64-bit range.
    for (const char* bad : {"", "abc", "1,5", "1e30"})
        EXPECT_THROW(textToInt64(QString::fromLatin1(bad)), plat::DbError) << bad;
    try {
        textToDouble(QStringLiteral(" x1 "));
        FAIL();
    } catch (const plat::DbError& e) {
        // The message quotes the text without its surrounding blanks.
        EXPECT_EQ(e.message(), QStringLiteral("'x1' is not a valid floating point value"));
    }
}

TEST(DbConversions, DelphiDayCountsAndShortestNumbers) {
    const QDateTime noon(QDate(2024, 3, 15), QTime(12, 0));
    // Day 0 is 30 December 1899 and the fraction is the time of day, so noon ends in .5.
    EXPECT_DOUBLE_EQ(toDelphiDays(noon), 45366.5);
    EXPECT_EQ(fromDelphiDays(45366.5), noon);
    const QDateTime exact(QDate(2001, 2, 3), QTime(4, 5, 6, 789));
    EXPECT_EQ(fromDelphiDays(toDelphiDays(exact)), exact);
    EXPECT_EQ(formatDouble(0.1), QStringLiteral("0.1"));
    // Sixteen digits are enough here to read back the same double.
    EXPECT_EQ(formatDouble(1.0 / 3.0), QStringLiteral("0.3333333333333333"));
}
