// Tests of entity colours: Windows colour values, the colour index palette and true colours.
#include "platform/cad/color.h"

#include <gtest/gtest.h>

using namespace plat::cad;

TEST(Color, WindowsColourValuesGiveTheirRgb) {
    // The tool drawings' colours, laid out 0x00BBGGRR.
    const struct {
        // Red is the lowest byte: 14803200 is 0xE1E100, so blue and green are 225 and red is 0.
        quint32 windows;
        Rgb rgb;
    } cases[] = {{0, makeRgb(0, 0, 0)},          {255, makeRgb(255, 0, 0)},
                 {32768, makeRgb(0, 128, 0)},    {8421504, makeRgb(128, 128, 128)},
                 {16711680, makeRgb(0, 0, 255)}, {14803200, makeRgb(0, 225, 225)}};
    for (const auto& c : cases) {
        const Color color = Color::fromWindowsColor(c.windows);
        EXPECT_EQ(color.kind(), Color::Kind::Rgb);
        EXPECT_EQ(color.rgb(), c.rgb) << c.windows;
    }
}

TEST(Color, PaletteFollowsTheColourIndexScheme) {
    const struct {
        int index;
        // Odd indexes are the paler partners of the even ones, with halves rounded down: 10 is
        // pure red, 11 lifts its zeros to 127, and 13 pairs 165 with 82.
        Rgb rgb;
    } cases[] = {{1, makeRgb(255, 0, 0)},       {3, makeRgb(0, 255, 0)},      {5, makeRgb(0, 0, 255)},
                 {7, makeRgb(255, 255, 255)},   {8, makeRgb(128, 128, 128)},  {9, makeRgb(192, 192, 192)},
                 {10, makeRgb(255, 0, 0)},      {11, makeRgb(255, 127, 127)}, {13, makeRgb(165, 82, 82)},
                 {19, makeRgb(38, 19, 19)},     {21, makeRgb(255, 159, 127)}, {33, makeRgb(165, 124, 82)},
                 {101, makeRgb(127, 255, 159)}, {255, makeRgb(255, 255, 255)}};
    for (const auto& c : cases)
        EXPECT_EQ(aciToRgb(c.index), c.rgb) << c.index;
}

TEST(Color, NearestIndexOfEveryPaletteColourIsThatColour) {
    // Colours are compared, not indexes, because the palette repeats some: 1 and 10 are both red,
    // so an index need not come back as itself.
    for (int i = 1; i <= 255; ++i)
        EXPECT_EQ(aciToRgb(nearestAci(aciToRgb(i))), aciToRgb(i)) << i;
    // Black is a special case, not a distance result: the palette holds 7 as white, yet both black
    // and white must map to it.
    EXPECT_EQ(nearestAci(makeRgb(0, 0, 0)), 7);
    EXPECT_EQ(nearestAci(makeRgb(255, 255, 255)), 7);
    EXPECT_EQ(Color::fromRgb(0, 128, 0).index(), nearestAci(makeRgb(0, 128, 0)));
}

TEST(Color, IndexOutsideThePaletteIsByLayer) {
    // Index 0 does not make a by-block colour, although byBlock() reports 0 as its index; that
    // kind does not survive a trip through its number.
    EXPECT_EQ(Color::fromIndex(0).kind(), Color::Kind::ByLayer);
    EXPECT_EQ(Color::fromIndex(256), Color::byLayer());
    EXPECT_EQ(Color::byLayer().index(), 256);
    EXPECT_EQ(Color::byBlock().index(), 0);
    // Components outside 0 to 255 are clamped, not wrapped: 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(Color::fromRgb(300, -5, 7).rgb(), makeRgb(255, 0, 7));
}
