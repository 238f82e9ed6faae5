// Parameter loops, set counts, fit measures and the chunked parallel search driver.
#include "calibration/calibration_search.h"

#include "calc/calculate_core.h"
#include "platform/feedback/feedback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

namespace kelb {

// Treats all combinations of the parameter loops as one numbered range, scores computed against
// measured values and walks the range in chunks. Because a set's values can be derived from its
// number alone, no list of sets is kept and chunks can be computed independently. The driver
// alternates two slots: one chunk is computed in the background while the calling thread consumes
// the one before, in ascending order.
int parameterScale(CalibrationParameter parameter) {
    switch (parameter) {
    case CalibrationParameter::EdgeAvg:
    case CalibrationParameter::EdgeLeft:
    case CalibrationParameter::EdgeRight:
        return 100;
    default:
        return 1000;
    }
}

// From 10 to 20 by 3 gives 10/3 + 1 = 4 values, the last being 19. Equal bounds are tested before
// the step, so a fixed parameter counts once even with step 0; the step test then keeps the
// division from zero.
qint64 loopCount(qint64 first, qint64 last, qint64 step) {
    if (first > last)
        return 0;
    if (first == last)
        return 1;
    if (step <= 0)
        return 0;
    return (last - first) / step + 1;
}

// Saturates at one above the limit, comparing by division first so that the product cannot
// overflow. Zero is tested before that, so an empty loop gives 0 whatever the order of the loops.
qint64 countProduct(qint64 a, qint64 b) {
    constexpr qint64 kTooMany = kMaxParameterSets + 1;
    if (a <= 0 || b <= 0)
        return 0;
    if (a > kMaxParameterSets || b > kMaxParameterSets || a > kTooMany / b)
        return kTooMany;
    return std::min(kTooMany, a * b);
}

// Without loops the count is 1, the set of defaults. Above the limit it only means too many, not
// the true number.
qint64 ParameterGrid::setCount() const {
    qint64 count = 1;
    for (const ParameterLoop& loop : mLoops)
        count = countProduct(count, loop.count());
    return count;
}

// Reads the index as a number with one digit per loop, the last loop changing fastest. With counts
// 2 and 3, index 4 gives step 4 % 3 = 1 in the last loop and 4 / 3 = 1 in the first. Parameters
// without a loop keep their default.
std::array<double, kCalibrationParameterCount>
ParameterGrid::valuesOf(qint64 index, const std::array<double, kCalibrationParameterCount>& defaults) const {
    std::array<double, kCalibrationParameterCount> values = defaults;
    for (auto it = mLoops.rbegin(); it != mLoops.rend(); ++it) {
        const qint64 count = std::max<qint64>(1, it->count());
        values[std::size_t(it->parameter)] = it->value(index % count);
        index /= count;
    }
    return values;
}

const ParameterLoop* ParameterGrid::loopOf(CalibrationParameter parameter) const {
    for (const ParameterLoop& loop : mLoops)
        if (loop.parameter == parameter)
            return &loop;
    return nullptr;
}

void FitAccumulator::addMeasuredSubsidence(double measured) {
    mLargest = std::max(mLargest, std::fabs(measured));
}

void FitAccumulator::addResidual(double measured, double computed) {
    const double d = measured - computed;
    mSum += d * d;
    ++mEvaluated;
}

// Ten residuals with an offset of 2 are divided by 8; a divisor below 1 gives no result. RRMSE is
// a percentage of the largest measured magnitude, and 100 where that is 0, which avoids dividing
// by it.
std::optional<FitMeasures> FitAccumulator::result(int divisorOffset) const {
    const int divisor = mEvaluated - divisorOffset;
    if (divisor < 1)
        return std::nullopt;
    FitMeasures f;
    f.RMSE = std::sqrt(mSum / divisor);
    f.RRMSE = mLargest == 0.0 ? 100.0 : f.RMSE / mLargest * 100.0;
    return f;
}

bool runParameterSearch(qint64 setCount, qint64 chunkSize,
                        const std::function<void(qint64 begin, qint64 end, int slot)>& evaluate,
                        const std::function<bool(qint64 begin, qint64 end, int slot)>& consume,
                        plat::Feedback* feedback, unsigned threads) {
    if (setCount <= 0)
        return true;
    chunkSize = std::max<qint64>(1, chunkSize);
    // Everything but evaluate is copied, since start returns while the task still runs.
    auto start = [&](qint64 begin, int slot) {
        const qint64 end = std::min(setCount, begin + chunkSize);
        // The sets are computed on the pool's threads while this thread, which owns the database
        // attachment and the window, stores the chunk before.
        return std::async(std::launch::async, [&evaluate, begin, end, slot, threads] {
            parallelForRanges(
                std::size_t(end - begin), 1,
                [&](std::size_t b, std::size_t e) { evaluate(begin + qint64(b), begin + qint64(e), slot); },
                threads);
        });
    };
    auto finish = [feedback](std::future<void>& f) {
        while (f.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready)
            if (feedback)
                feedback->setProgress(feedback->progress());
        // get rethrows here what evaluate threw on the pool.
        f.get();
    };
    auto canceled = [feedback] { return feedback && feedback->isCanceled(); };

    std::future<void> inFlight = start(0, 0);
    qint64 begin = 0;
    int slot = 0;
    for (;;) {
        finish(inFlight);
        const qint64 end = std::min(setCount, begin + chunkSize);
        std::future<void> next;
        // The other slot is free by now, as its chunk was consumed in the previous round. 250 sets
        // in chunks of 100 use slots 0, 1, 0.
        if (end < setCount)
            next = start(end, 1 - slot);
        // An exception leaves through next's destructor, which waits for the chunk in flight.
        const bool go = !canceled() && consume(begin, end, slot) && !canceled();
        if (!go) {
            // The running task still refers to evaluate, so it must end before returning. Unlike
            // get, wait drops its exception.
            if (next.valid())
                next.wait();
            return false;
        }
        if (end >= setCount)
            return true;
        inFlight = std::move(next);
        begin = end;
        slot = 1 - slot;
    }
}

} // namespace kelb
