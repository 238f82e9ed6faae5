// The search's loops, counts, fit measures and the chunked driver.
#include "calibration/calibration_search.h"

#include "platform/feedback/feedback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using kelb::CalibrationParameter;

// Checks the parts of the calibration search without a database: how many values a range gives,
// how ranges multiply into numbered parameter sets, how residuals become a fit, and how the driver
// evaluates sets in chunks and hands them on in order. Ranges are whole-number counters with a
// scale, so counts and values can be compared exactly. The driver tests replace the real
// evaluation with small functions that record or interrupt the calls.
TEST(CalibrationLoops, CountOverScaledCounters) {
    // The count is (last - first) / step, rounded down, plus 1: for 1500 to 2450 by 100 that is 9
    // + 1 = 10, ending at 2400. The last case gives 4294967295, which does not fit in 32 signed
    // bits.
    struct Case {
        qint64 first, last, step, count;
    } cases[] = {
        {1500, 2500, 100, 11}, // TANB 1.5 to 2.5 by 0.1
        {1500, 2450, 100, 10}, // a step that does not divide the range: values up to the maximum
        {2000, 2000, 0, 1},    // MIN = MAX runs once whatever the step
        {2000, 2000, -5, 1},   //
        {1000, 2000, 0, 0},    // a loop that would never end
        {1000, 2000, -100, 0}, //
        {2000, 1000, 100, 0},  // reversed
        {-2147483647, 2147483647, 1, 4294967295},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelb::loopCount(c.first, c.last, c.step), c.count)
            << c.first << " " << c.last << " " << c.step;
}

TEST(CalibrationLoops, ProductSaturatesAtTooMany) {
    EXPECT_EQ(kelb::countProduct(11, 11), 121);
    EXPECT_EQ(kelb::countProduct(0, 5), 0);
    EXPECT_EQ(kelb::countProduct(kelb::kMaxParameterSets, 1), kelb::kMaxParameterSets);
    // One above the limit stands for any product that is too large. The next product, about
    // 1.8e19, would overflow a signed 64-bit number, so it cannot simply be multiplied and then
    // compared.
    EXPECT_EQ(kelb::countProduct(kelb::kMaxParameterSets, 2), kelb::kMaxParameterSets + 1);
    EXPECT_EQ(kelb::countProduct(4294967295, 4294967295), kelb::kMaxParameterSets + 1);
}

TEST(CalibrationLoops, SetsAreNumberedInnermostFastestWithExactValues) {
    // Each entry is parameter, scale, first, last, step: TANB counts 1500 to 2500 and divides by
    // 1000. Set 0 is 1.5, -10, 0.1; set 1 changes only the slope coefficient to 0.2, set 3 moves
    // the edge to -5, and set 15 moves TANB to 1.6.
    kelb::ParameterGrid grid({{CalibrationParameter::Tanb, 1000, 1500, 2500, 100},
                              {CalibrationParameter::EdgeAvg, 100, -1000, 1000, 500},
                              {CalibrationParameter::SlopeCoeff, 1000, 100, 300, 100}});
    ASSERT_EQ(grid.setCount(), 11 * 5 * 3);
    std::array<double, kelb::kCalibrationParameterCount> defaults{};
    // SMAX has no range in this grid, so its default must come through unchanged in every set.
    defaults[std::size_t(CalibrationParameter::Smax)] = 61.235;
    // Walk the nested loops as the counters do and compare every set.
    qint64 k = 0;
    // The counters are whole numbers, which a double adds exactly; stepping by 0.1 would gather
    // rounding errors and break the equality checks.
    for (double t = 1500; t <= 2500; t += 100)
        for (double e = -1000; e <= 1000; e += 500)
            for (double s = 100; s <= 300; s += 100) {
                const auto v = grid.valuesOf(k++, defaults);
                EXPECT_EQ(v[std::size_t(CalibrationParameter::Tanb)], t / 1000);
                EXPECT_EQ(v[std::size_t(CalibrationParameter::EdgeAvg)], e / 100);
                EXPECT_EQ(v[std::size_t(CalibrationParameter::SlopeCoeff)], s / 1000);
                EXPECT_EQ(v[std::size_t(CalibrationParameter::Smax)], 61.235);
            }
    EXPECT_EQ(k, grid.setCount());
}

TEST(CalibrationFit, MeasuresAndSetsWithoutMeasurements) {
    kelb::FitAccumulator none;
    // A measurement without any residual gives no fit, rather than a perfect one of 0.
    none.addMeasuredSubsidence(-2.0);
    EXPECT_FALSE(none.result().has_value());

    kelb::FitAccumulator two;
    two.addMeasuredSubsidence(-1.0);
    two.addMeasuredSubsidence(-2.0);
    two.addResidual(-1.0, -1.5);
    two.addResidual(-2.0, -1.0);
    const auto f = two.result();
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->RMSE, std::sqrt((0.25 + 1.0) / 2));
    // The RMSE of about 0.79 is taken relative to 2.0, the larger measured subsidence, giving
    // about 39.5 %.
    EXPECT_DOUBLE_EQ(f->RRMSE, f->RMSE / 2.0 * 100);
    // The parcels' divisor n - 1.
    EXPECT_DOUBLE_EQ(two.result(1)->RMSE, std::sqrt(1.25));

    // One measurement compares that one point; nothing measured in the base gives 100.
    kelb::FitAccumulator one;
    one.addMeasuredSubsidence(0.0);
    one.addResidual(0.0, 0.3);
    EXPECT_DOUBLE_EQ(one.result()->RMSE, 0.3);
    EXPECT_EQ(one.result()->RRMSE, 100.0);
    // With the divisor n - 1 a single residual would divide by 0, so there is no result.
    EXPECT_FALSE(one.result(1).has_value());
}

// Adds nothing to the base class; the point of cancellation is set by the test's consumer.
class CancelAfter : public plat::Feedback {};

TEST(CalibrationDriver, EverySetEvaluatedOnceAndConsumedInOrder) {
    constexpr qint64 sets = 1003;
    // Atomic because sets may be evaluated on several threads at once.
    std::vector<std::atomic<int>> evaluated(sets);
    // Two buffers of one chunk each, so the slot must be 0 or 1; a set's place in its buffer is k
    // % 64.
    std::vector<qint64> slotOf[2] = {std::vector<qint64>(64, -1), std::vector<qint64>(64, -1)};
    std::vector<qint64> consumed;
    const bool done = kelb::runParameterSearch(
        sets, 64,
        [&](qint64 b, qint64 e, int slot) {
            for (qint64 k = b; k < e; ++k) {
                evaluated[std::size_t(k)]++;
                slotOf[slot][std::size_t(k % 64)] = k;
            }
        },
        [&](qint64 b, qint64 e, int slot) {
            for (qint64 k = b; k < e; ++k) {
                // The chunk's slot holds exactly this chunk while it is consumed.
                EXPECT_EQ(slotOf[slot][std::size_t(k % 64)], k);
                // A plain vector without a lock: this relies on chunks being consumed one at a
                // time.
                consumed.push_back(k);
            }
            return true;
        },
        nullptr, 4);
    EXPECT_TRUE(done);
    // 1003 is not a multiple of 64, so the last chunk is short: 15 x 64 = 960, then 43.
    ASSERT_EQ(qint64(consumed.size()), sets);
    for (qint64 k = 0; k < sets; ++k) {
        EXPECT_EQ(consumed[std::size_t(k)], k);
        EXPECT_EQ(evaluated[std::size_t(k)].load(), 1);
    }
}

TEST(CalibrationDriver, CancelAndErrorsStopTheSearch) {
    CancelAfter feedback;
    qint64 consumed = 0;
    const bool done = kelb::runParameterSearch(
        10000, 100, [](qint64, qint64, int) {},
        [&](qint64 b, qint64 e, int) {
            consumed += e - b;
            // Reached after the third chunk of 100. The total must stay at 300, so no further
            // chunk is consumed even if it was already evaluated.
            if (consumed >= 300)
                feedback.cancel();
            return true;
        },
        &feedback, 2);
    EXPECT_FALSE(done);
    EXPECT_EQ(consumed, 300);

    // An exception from the evaluation must reach the caller of the search.
    EXPECT_THROW(kelb::runParameterSearch(
                     1000, 10,
                     [](qint64 b, qint64, int) {
                         if (b >= 500)
                             throw std::runtime_error("evaluation failed");
                     },
                     [](qint64, qint64, int) { return true; }, nullptr, 3),
                 std::runtime_error);
    // The consumer can stop the search too: it refuses the chunk starting at 200, and the search
    // reports false.
    EXPECT_FALSE(kelb::runParameterSearch(
        1000, 10, [](qint64, qint64, int) {}, [](qint64 b, qint64, int) { return b < 200; }, nullptr, 3));
}

} // namespace
