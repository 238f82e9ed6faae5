// Contour levels by step and automatic nice levels, and the palettes.
#include "platform/contour/contour_levels.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace plat::contour;

// Checks how contour levels are counted, spread by a fixed step or chosen automatically, and how a
// level's index is turned into a palette colour. Hand-worked cases pin exact values and degenerate
// ranges, while a seeded random sweep checks the rules that automatic levels keep at many scales.
TEST(ContourLevels, CountByStepToleratesRounding) {
    struct Case {
        double from, to, step;
        long long count;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A range of one point holds one level, while a zero, negative or NaN step, a reversed range
    // or a NaN bound gives 0. The last row would overflow an integer, so the count stops at
    // kMaxLevelCount + 1, which still reads as too many.
    const Case cases[] = {
        {0, 0.3, 0.1, 4}, // (0.3 - 0) / 0.1 is 2.9999999999999996
        {0, 0.7, 0.1, 8}, // 6.999999999999999
        {0, 10, 2.5, 5},
        {0, 1, 0.25, 5},
        {0, 1, 0.3, 4},
        {-2.5, 0, 0.25, 11},
        {5, 5, 1, 1},
        {0, 1, 0, 0},
        {0, 1, -0.5, 0},
        {1, 0, 0.1, 0},
        {0, 1, nan, 0},
        {nan, 1, 0.1, 0},
        {0, 1e300, 1e-300, kMaxLevelCount + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelCountByStep(c.from, c.to, c.step), c.count) << c.from << " " << c.to << " " << c.step;
}

TEST(ContourLevels, LevelsByStepStartAtTheMinimum) {
    EXPECT_EQ(levelsByStep(0, 10, 2.5), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
    EXPECT_EQ(levelsByStep(0, 1, 0.25), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    const auto tenths = levelsByStep(0, 0.3, 0.1);
    ASSERT_EQ(tenths.size(), 4u);
    // 3 * 0.1 is 0.30000000000000004 in doubles, so the last level gets a tolerance instead of an
    // exact comparison.
    EXPECT_NEAR(tenths[3], 0.3, 1e-15);
    EXPECT_TRUE(levelsByStep(0, 1, 0).empty());
    // This step asks for 1,000,001 levels and must throw rather than return a shortened list; 0 to
    // 999 by 1 below lands exactly on the limit and is still accepted.
    EXPECT_THROW(levelsByStep(0, 1, 1e-6), plat::Error);
    EXPECT_EQ(levelsByStep(0, 999, 1).size(), std::size_t(kMaxLevelCount));
}

TEST(ContourLevels, AutoLevelsAreNiceAndAtMostTheCountAsked) {
    EXPECT_EQ(autoLevels(-2.5, 0, 11),
              (std::vector<double>{-2.5, -2.25, -2, -1.75, -1.5, -1.25, -1, -0.75, -0.5, -0.25, 0}));
    // A step of 0.25 needs 11 levels here, one over the limit, so the step moves up to 0.5 and
    // gives 6.
    EXPECT_EQ(autoLevels(-2.5, 0, 10), (std::vector<double>{-2.5, -2, -1.5, -1, -0.5, 0}));
    EXPECT_EQ(autoLevels(0.05, 0.95, 10), (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}));
    // Step 0.1 would give four levels, so 0.2 is used; the last level may then stop short of the
    // maximum.
    EXPECT_EQ(autoLevels(0, 0.3, 3), (std::vector<double>{0, 0.2}));
    EXPECT_EQ(autoLevels(3, 3, 10), (std::vector<double>{3}));
    EXPECT_TRUE(autoLevels(4, 3, 10).empty());
    EXPECT_DOUBLE_EQ(niceLevelStep(-2.5, 0, 10), 0.5);
    EXPECT_EQ(niceLevelStep(1, 1, 10), 0.0);

    std::mt19937 random(3);
    std::uniform_real_distribution<double> exponent(-6, 6), unit(-1, 1);
    for (int i = 0; i < 500; ++i) {
        const double scale = std::pow(10.0, exponent(random));
        double a = unit(random) * scale, b = unit(random) * scale;
        if (a > b)
            std::swap(a, b);
        const int count = 1 + i % 25;
        const auto levels = autoLevels(a, b, count);
        SCOPED_TRACE(testing::Message() << a << " " << b << " " << count);
        ASSERT_FALSE(levels.empty());
        EXPECT_LE(int(levels.size()), count);
        const double step = niceLevelStep(a, b, count);
        for (std::size_t k = 0; k < levels.size(); ++k) {
            EXPECT_GE(levels[k], a - 1e-9 * step);
            EXPECT_LE(levels[k], b + 1e-9 * step);
            // Levels are whole multiples of the step and do not start at the minimum, so level /
            // step must be close to an integer.
            EXPECT_NEAR(levels[k] / step, std::round(levels[k] / step), 1e-6);
            if (k > 0) {
                EXPECT_NEAR(levels[k] - levels[k - 1], step, 1e-9 * step);
            }
        }
        // Nice steps grow by at most 2.5 times, so the count asked is not missed by much.
        EXPECT_GE(double(levels.size()) + 1.0, (count - 1) / 2.5);
    }
}

TEST(ContourLevels, PalettesHoldTheMapColours) {
    EXPECT_EQ(kResultContourPalette.front(), (PaletteColour{255, 255, 217}));
    EXPECT_EQ(kResultContourPalette[5], (PaletteColour{140, 207, 180}));
    EXPECT_EQ(kResultContourPalette.back(), (PaletteColour{25, 85, 158}));
    EXPECT_EQ(kInputContourPalette.back(), (PaletteColour{8, 48, 107}));
    for (std::size_t i = 0; i < kResultContourPalette.size(); ++i)
        EXPECT_EQ(kInputContourPalette[i], kResultContourPalette[i]);

    EXPECT_EQ(paletteColour(kResultContourPalette, 0, 5), kResultContourPalette[0]);
    // Indices are stretched over the whole palette: 2 of 5 lands on 2 * 10 / 4 = 5, and the last
    // index lands on the last colour.
    EXPECT_EQ(paletteColour(kResultContourPalette, 2, 5), kResultContourPalette[5]);
    EXPECT_EQ(paletteColour(kResultContourPalette, 4, 5), kResultContourPalette[10]);
    EXPECT_EQ(paletteColour(kResultContourPalette, 7, 11), kResultContourPalette[7]);
    // A single colour has no span to stretch over (count - 1 is 0), so it takes the first entry.
    EXPECT_EQ(paletteColour(kResultContourPalette, 0, 1), kResultContourPalette[0]);
    EXPECT_EQ(paletteColour(kInputContourPalette, 20, 21), kInputContourPalette[11]);
    EXPECT_EQ(paletteColour({}, 1, 3), PaletteColour{});
}

TEST(ContourLevels, RangesWiderThanTheLargestDoubleStillGetLevels) {
    // maximum - minimum overflows to infinity here; the step search must still end.
    const std::vector<double> levels = autoLevels(-1.5e308, 1.5e308, 20);
    ASSERT_FALSE(levels.empty());
    EXPECT_LE(levels.size(), 20u);
    EXPECT_GE(levels.front(), -1.5e308);
    EXPECT_LE(levels.back(), 1.5e308);
    EXPECT_GT(niceLevelStep(-1.5e308, 1.5e308, 20), 0.0);
    // And a range too small to divide by the count.
    for (double level : autoLevels(0.0, 5e-324, 20))
        EXPECT_TRUE(std::isfinite(level));
    // The loop above passes on an empty list, so this makes sure that it had something to check.
    EXPECT_FALSE(autoLevels(0.0, 5e-324, 20).empty());
}
