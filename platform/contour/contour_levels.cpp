// Contour levels and palette colours.
#include "platform/contour/contour_levels.h"

#include "platform/error.h"

#include <algorithm>
#include <cmath>

namespace plat::contour {

namespace {

// A quotient this close (relative) below a whole number is that number spoiled by rounding.
constexpr double kQuotientTolerance = 1e-9;

// The slack is relative for large quotients and an absolute 1e-9 while |q| is below 1. In doubles
// 0.3 / 0.1 is 2.9999999999999996, which a bare floor would turn into 2; the slack lifts it to 3.
double wholeBelow(double q) {
    return std::floor(q + kQuotientTolerance * std::max(1.0, std::abs(q)));
}
double wholeAbove(double q) {
    return std::ceil(q - kQuotientTolerance * std::max(1.0, std::abs(q)));
}

// k * mantissa * 10^exponent, dividing for negative exponents so that 3 * 0.1 comes out as 0.3.
double scaled(double k, double mantissa, int exponent) {
    const double km = k * mantissa;
    return exponent < 0 ? km / std::pow(10.0, -exponent) : km * std::pow(10.0, exponent);
}

struct NiceStep {
    double mantissa = 0.0;
    int exponent = 0;
    double value() const { return scaled(1.0, mantissa, exponent); }
};

NiceStep findNiceStep(double minimum, double maximum, int count) {
    static constexpr double kMantissas[] = {1.0, 2.0, 2.5, 5.0};
    // Divided first, so a range wider than the largest double does not overflow; a range too
    // small to divide starts the search at the smallest normal steps.
    const double raw = maximum / count - minimum / count;
    // Starts a decade below the average spacing and climbs, so the first step that fits is also
    // the smallest.
    const int first = raw > 0.0 && std::isfinite(raw) ? int(std::floor(std::log10(raw))) - 1 : -330;
    for (int exponent = first;; ++exponent) {
        for (double m : kMantissas) {
            const NiceStep step{m, exponent};
            const double s = step.value();
            // For 0 to 10 with a count of 5, step 2 has 6 multiples and fails, then 2.5 has
            // exactly 5 (0, 2.5, 5, 7.5, 10) and is returned. A step that underflows to zero makes
            // n infinite or NaN, which fails the test too.
            const double n = wholeBelow(maximum / s) - wholeAbove(minimum / s) + 1.0;
            if (n <= count)
                return step;
        }
    }
}

} // namespace

long long levelCountByStep(double from, double to, double step) {
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(step) || !(step > 0.0) || to < from)
        return 0;
    const double q = wholeBelow((to - from) / step);
    // Compared while still a double, because converting a huge or infinite quotient to long long
    // is undefined.
    if (q >= double(kMaxLevelCount))
        return kMaxLevelCount + 1;
    return (long long)(q) + 1;
}

std::vector<double> levelsByStep(double from, double to, double step) {
    const long long count = levelCountByStep(from, to, step);
    if (count > kMaxLevelCount)
        throw Error(QStringLiteral("Too many contour levels: the interval gives more than %1 levels")
                        .arg(kMaxLevelCount));
    std::vector<double> levels;
    levels.reserve(std::size_t(count));
    // Each level is computed from i, not from the level before it, so rounding errors do not pile
    // up.
    for (long long i = 0; i < count; ++i)
        levels.push_back(from + double(i) * step);
    return levels;
}

double niceLevelStep(double minimum, double maximum, int count) {
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum))
        return 0.0;
    return findNiceStep(minimum, maximum, std::max(count, 1)).value();
}

std::vector<double> autoLevels(double minimum, double maximum, int count) {
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || maximum < minimum)
        return {};
    if (maximum == minimum)
        return {minimum};
    const NiceStep step = findNiceStep(minimum, maximum, std::max(count, 1));
    const double s = step.value();
    std::vector<double> levels;
    // The rounding slack in both bounds can admit a level a hair outside the range.
    for (double k = wholeAbove(minimum / s), last = wholeBelow(maximum / s); k <= last; k += 1.0)
        levels.push_back(scaled(k, step.mantissa, step.exponent));
    return levels;
}

PaletteColour paletteColour(std::span<const PaletteColour> palette, int index, int count) {
    if (palette.empty())
        return {};
    const int last = int(palette.size()) - 1;
    if (count <= 1)
        return palette[0];
    // Item 1 of 3 on an 11-colour palette gives 1 * 10 / 2 = 5, the sixth colour. The early return
    // for count <= 1 keeps the divisor above zero.
    const double position = double(std::clamp(index, 0, count - 1)) * last / (count - 1);
    return palette[std::clamp(int(std::lround(position)), 0, last)];
}

} // namespace plat::contour
