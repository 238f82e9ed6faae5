// Values within rounding noise of zero: the sums of influence functions leave remainders of the
// order of 1e-19 where a quantity is truly 0 (far from every extraction). Maps and grids show
// such values as 0; what is stored keeps them.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

namespace kelb {

/// The share of a quantity's largest magnitude below which its values are rounding noise.
inline constexpr double kRoundingNoiseShare = 1e-9;

/// The largest magnitude of \p values (NaNs left out; 0 for none).
inline double LargestMagnitude(std::span<const double> values) {
    double largest = 0.0;
    for (double v : values)
        if (std::isfinite(v))
            largest = std::max(largest, std::abs(v));
    return largest;
}

/// \p value as maps and grids show it: 0 (never -0) when it is 0 or its magnitude is below
/// kRoundingNoiseShare of \p largestMagnitude, the largest magnitude of its quantity; otherwise
/// the value itself.
inline double NoiseFree(double value, double largestMagnitude) {
    return value == 0.0 || std::abs(value) < kRoundingNoiseShare * largestMagnitude ? 0.0 : value;
}

} // namespace kelb
