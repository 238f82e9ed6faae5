// Contour levels (automatic nice steps or a user's from/to/step) and the contour maps' palettes.
#pragma once

#include <array>
#include <span>
#include <vector>

namespace plat::contour {

/// The most levels a step may produce; more would only hang the drawing.
constexpr long long kMaxLevelCount = 1000;

/// Number of levels from `from` to `to` in steps of `step`: trunc((to - from) / step) + 1, where a
/// quotient that falls short of a whole number only by rounding (relative 1e-9) counts as that
/// number, so 0 to 0.3 by 0.1 gives 4 levels. 0 when the step is not positive, `to` lies below
/// `from` or a value is not finite; counts above kMaxLevelCount are given as kMaxLevelCount + 1.
/// \note thread safe
long long levelCountByStep(double from, double to, double step);

/// The levels from + i * step for i from 0 to levelCountByStep() - 1 (empty when that is 0).
/// Throws plat::Error when the step would give more than kMaxLevelCount levels.
/// \note thread safe
std::vector<double> levelsByStep(double from, double to, double step);

/// The step of autoLevels(): the smallest of 1, 2, 2.5 and 5 times a power of ten whose multiples
/// in [minimum, maximum] are at most `count`. 0 when the range is empty, a single value or not finite.
/// \note thread safe
double niceLevelStep(double minimum, double maximum, int count);

/// Automatic levels over a data range: the multiples of niceLevelStep() that lie in
/// [minimum, maximum] (within rounding), at most `count` (at least 1) of them. A range of one
/// value gives that value as the only level; a reversed or non-finite range gives none.
/// \note thread safe
std::vector<double> autoLevels(double minimum, double maximum, int count);

/// One colour as red, green and blue, each 0 to 255.
struct PaletteColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};

/// The 11 colours of the result contour maps, lowest level first.
inline constexpr std::array<PaletteColour, 11> kResultContourPalette{{
    {255, 255, 217},
    {237, 248, 191},
    {217, 240, 163},
    {193, 229, 151},
    {171, 221, 164},
    {140, 207, 180},
    {102, 189, 188},
    {72, 167, 193},
    {53, 144, 192},
    {38, 116, 179},
    {25, 85, 158},
}};

/// The 12 colours of the scenario editor's input contour maps, lowest level first.
inline constexpr std::array<PaletteColour, 12> kInputContourPalette{{
    {255, 255, 217},
    {237, 248, 191},
    {217, 240, 163},
    {193, 229, 151},
    {171, 221, 164},
    {140, 207, 180},
    {102, 189, 188},
    {72, 167, 193},
    {53, 144, 192},
    {38, 116, 179},
    {25, 85, 158},
    {8, 48, 107},
}};

/// The colour of item `index` of `count` (levels or bands, lowest first), spread evenly over the
/// palette: the first item takes the first colour, the last the last colour. An empty palette
/// gives black.
/// \note thread safe
PaletteColour paletteColour(std::span<const PaletteColour> palette, int index, int count);

} // namespace plat::contour
