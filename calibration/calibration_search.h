// The exhaustive grid search every calibration runs: its parameter loops over whole-number
// counters, the count of parameter sets, the fit measures, and the driver that evaluates the sets
// on all cores while the caller stores them.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace plat {
class Feedback;
}

namespace kelb {

/// The parameters a calibration varies, in the order of the scenario's settings columns
/// (SC_SB_<P>_OPT, _MIN, _MAX, _STEP).
enum class CalibrationParameter {
    Tanb,
    Smax,
    EdgeAvg,
    EdgeLeft,
    EdgeRight,
    StrainCoeff,
    TimeFactor,
    SlopeCoeff
};
inline constexpr int kCalibrationParameterCount = 8;

/// The loop-counter scale of a parameter: 100 for the edge offsets, 1000 for the others. A
/// parameter's values are quantised to 1 / scale.
int parameterScale(CalibrationParameter parameter);

/// The most parameter sets one search may run: the sets are numbered in a 32-bit column
/// (SBR_ORDER, DBR_ORDER). Counts above it are "too many".
inline constexpr qint64 kMaxParameterSets = 2147483647;

/// Values a loop over whole-number counters runs: from `first` while the counter is not above
/// `last`, adding `step` after each pass. 0 when first > last or when the loop would never end
/// (step <= 0 with first < last); 1 when first == last, whatever the step. Never overflows.
qint64 loopCount(qint64 first, qint64 last, qint64 step);

/// a x b for counts of parameter sets, saturating at kMaxParameterSets + 1 ("too many").
qint64 countProduct(qint64 a, qint64 b);

/// One parameter's loop as a search runs it: the counter starts at `first`, runs while it is not
/// above `last` and adds `step`; the value of a counter is counter / scale (exact: counters are
/// whole numbers held in doubles, as the loops have always kept them).
struct ParameterLoop {
    CalibrationParameter parameter = CalibrationParameter::Tanb;
    int scale = 1000;
    qint64 first = 0;
    qint64 last = 0;
    qint64 step = 1;

    qint64 count() const { return loopCount(first, last, step); }
    /// The value of pass `index` (0-based).
    double value(qint64 index) const { return double(first + index * step) / double(scale); }
};

/// The nested loops of one search, outermost first. Set k (0-based, numbered as the nested loops
/// reach it: the innermost loop moves fastest) has the values valuesOf(k).
class ParameterGrid {
public:
    ParameterGrid() = default;
    explicit ParameterGrid(std::vector<ParameterLoop> loops) : mLoops(std::move(loops)) {}

    const std::vector<ParameterLoop>& loops() const { return mLoops; }
    /// Product of the loop counts, kMaxParameterSets + 1 when larger (an empty grid has one set).
    qint64 setCount() const;
    /// The value of every parameter in set `index`, by CalibrationParameter; parameters without a
    /// loop keep the value they have in `defaults`. \note thread safe
    std::array<double, kCalibrationParameterCount>
    valuesOf(qint64 index, const std::array<double, kCalibrationParameterCount>& defaults) const;
    /// The loop of `parameter`, or null.
    const ParameterLoop* loopOf(CalibrationParameter parameter) const;

private:
    std::vector<ParameterLoop> mLoops;
};

/// RMSE and RRMSE of one parameter set.
struct FitMeasures {
    double RMSE = 0.0;
    double RRMSE = 0.0;
};

/// Sums the squared differences of one parameter set and the largest measured subsidence.
/// RRMSE is relative to the largest |measured subsidence| of the points, whatever is fitted.
class FitAccumulator {
public:
    /// A point's measured subsidence (for the RRMSE base; missing measurements count as 0).
    void addMeasuredSubsidence(double measured);
    /// One evaluated measurement: measured minus computed, squared, into the sum.
    void addResidual(double measured, double computed);
    int evaluated() const { return mEvaluated; }
    /// RMSE = sqrt(Q / (n - divisorOffset)), RRMSE = RMSE / M x 100 (100 when M is 0), for n
    /// evaluated measurements; nothing when n - divisorOffset is below 1 (nothing to compare), so
    /// such a set stores no fit and never ranks as the best.
    std::optional<FitMeasures> result(int divisorOffset = 0) const;

private:
    double mSum = 0.0;
    double mLargest = -999.0;
    int mEvaluated = 0;
};

/// Runs `evaluate` over every parameter set [0, setCount) on `threads` threads of the shared pool
/// (0: one per core), in chunks of `chunkSize` sets, and hands each evaluated chunk in order to
/// `consume` on the calling thread while the next chunk is being evaluated. `evaluate(begin, end,
/// slot)` must be thread safe for disjoint ranges and write its results into the caller's buffer
/// `slot` (0 or 1; a chunk's slot stays untouched until its consume returns); `consume(begin, end,
/// slot)` stores them and answers false to stop the search. Between chunks and while waiting the
/// feedback (may be null) is given its progress, so a GUI adapter keeps the window alive.
/// Answers true when every set was consumed, false when consume or a cancel of `feedback` stopped
/// it (the chunk being evaluated is waited for and dropped). The first exception of `evaluate` or
/// `consume` is rethrown after the evaluation in flight has finished.
bool runParameterSearch(qint64 setCount, qint64 chunkSize,
                        const std::function<void(qint64 begin, qint64 end, int slot)>& evaluate,
                        const std::function<bool(qint64 begin, qint64 end, int slot)>& consume,
                        plat::Feedback* feedback = nullptr, unsigned threads = 0);

} // namespace kelb
