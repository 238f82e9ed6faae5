// Wall-clock timing for the benchmarks: the best of a few runs of a piece of work.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace kelb::bench {

/// The shortest wall-clock time, in seconds, of `repeats` runs of `work` (the best run is the one
/// least disturbed by other load on the machine).
inline double bestSeconds(const std::function<void()>& work, int repeats) {
    double best = 1e300;
    for (int k = 0; k < repeats; ++k) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace kelb::bench
