// Colours of drawing entities and layers, with the AutoCAD colour index palette.
#include "platform/cad/color.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plat::cad {

namespace {

// The palette: 1-9 named colours, 10-249 24 hues in 15-degree steps, each in five values and two
// saturations (even index full, odd index half), 250-255 greys.
std::array<Rgb, 256> buildPalette() {
    std::array<Rgb, 256> p{};
    const Rgb named[10] = {makeRgb(0, 0, 0),      makeRgb(255, 0, 0),     makeRgb(255, 255, 0),
                           makeRgb(0, 255, 0),    makeRgb(0, 255, 255),   makeRgb(0, 0, 255),
                           makeRgb(255, 0, 255),  makeRgb(255, 255, 255), makeRgb(128, 128, 128),
                           makeRgb(192, 192, 192)};
    for (int i = 0; i < 10; ++i)
        p[i] = named[i];
    const int values[5] = {255, 165, 127, 76, 38};
    for (int i = 10; i < 250; ++i) {
        // The integer division must come before the multiplication: ten neighbouring indices share
        // one hue. Index 41 gives 31 / 10 * 15 = 45 degrees.
        const int hue = (i - 10) / 10 * 15;
        const int j = (i - 10) % 10;
        const int maximum = values[j / 2];
        const int minimum = j % 2 == 0 ? 0 : maximum / 2;
        const int sector = hue / 60;
        const double fraction = (hue % 60) / 60.0;
        // Within a 60-degree sector one component stays at the maximum, one at the minimum, and
        // the third moves between them. Index 41 has hue 45, maximum 255, minimum 127 and fraction
        // 0.75, so rising is 127 + 96 = 223 and the colour is (255, 223, 127).
        const int rising = minimum + int(std::lround((maximum - minimum) * fraction));
        const int falling = maximum - int(std::lround((maximum - minimum) * fraction));
        int r = 0, g = 0, b = 0;
        switch (sector) {
        case 0:
            r = maximum, g = rising, b = minimum;
            break;
        case 1:
            r = falling, g = maximum, b = minimum;
            break;
        case 2:
            r = minimum, g = maximum, b = rising;
            break;
        case 3:
            r = minimum, g = falling, b = maximum;
            break;
        case 4:
            r = rising, g = minimum, b = maximum;
            break;
        default:
            r = maximum, g = minimum, b = falling;
            break;
        }
        p[i] = makeRgb(r, g, b);
    }
    const int greys[6] = {51, 91, 132, 173, 214, 255};
    for (int k = 0; k < 6; ++k)
        p[std::size_t(250 + k)] = makeRgb(greys[k], greys[k], greys[k]);
    return p;
}

const std::array<Rgb, 256>& palette() {
    // Built on the first call; C++ makes the initialisation of a local static thread safe, which
    // the lookups rely on.
    static const std::array<Rgb, 256> p = buildPalette();
    return p;
}

} // namespace

Color Color::fromIndex(int index) {
    // 0 and 256 both end up as "by layer" here, so a reader that means "by block" by 0 has to call
    // byBlock() itself.
    if (index < 1 || index > 255)
        return Color();
    return Color(Kind::Index, quint32(index));
}

Color Color::fromRgb(int red, int green, int blue) {
    // Clamping comes before the cast, as a negative or too large component would otherwise spill
    // into its neighbours' bits.
    const auto c = [](int v) { return quint32(std::clamp(v, 0, 255)); };
    return Color(Kind::Rgb, (c(red) << 16) | (c(green) << 8) | c(blue));
}

Color Color::fromWindowsColor(quint32 bgr) {
    // Red sits in the lowest byte: 16711680 is 0xff0000 and becomes pure blue. The top byte is
    // dropped.
    return fromRgb(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

int Color::index() const {
    switch (mKind) {
    case Kind::ByLayer:
        return 256;
    case Kind::ByBlock:
        return 0;
    case Kind::Index:
        return int(mValue);
    case Kind::Rgb:
        return nearestAci(rgb());
    }
    return 256;
}

Rgb Color::rgb() const {
    switch (mKind) {
    case Kind::Index:
        return aciToRgb(int(mValue));
    case Kind::Rgb:
        return mValue;
    default:
        return 0;
    }
}

Rgb aciToRgb(int index) {
    if (index < 1 || index > 255)
        return makeRgb(0, 0, 0);
    return palette()[std::size_t(index)];
}

int nearestAci(Rgb rgb) {
    // Index 7 is drawn black on a light background and white on a dark one, so it stands for both.
    if (rgb == 0 || rgb == 0xffffff)
        return 7;
    int best = 1;
    long bestDistance = -1;
    for (int i = 1; i <= 255; ++i) {
        // Index 7 changes with the background, so a near white such as 0xfefefe goes to the fixed
        // white at 255 instead.
        if (i == 7)
            continue;
        const Rgb c = palette()[std::size_t(i)];
        const long dr = redOf(c) - redOf(rgb), dg = greenOf(c) - greenOf(rgb), db = blueOf(c) - blueOf(rgb);
        const long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie: pure red is both 1 and 10, and
        // gives 1.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace plat::cad
