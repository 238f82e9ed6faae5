// Rectangular-panel kernel: the per-point form and the vectorised batch form.
#include "calc/calculate_core.h"

#include "calc/infl_calc.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelb {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586477;

} // namespace

TPointDeformation RectPanelInfluence(double dW, double dE, double dS, double dN, double r, double S,
                                     double B) {
    const double u1 = dW / r;
    const double u2 = dE / r;
    const double u3 = dS / r;
    const double u4 = dN / r;
    const std::array<double, 8> integrals = RectInfluence(u1, u2, u3, u4);
    // RectInfluence returns the G values in the order 1, 3, 2, 4.
    const double G1 = integrals[0];
    const double G3 = integrals[1];
    const double G2 = integrals[2];
    const double G4 = integrals[3];
    const double E1 = integrals[4];
    const double E2 = integrals[5];
    const double E3 = integrals[6];
    const double E4 = integrals[7];

    const double Dx = E1 - E2;
    const double Dy = E3 - E4;
    const double Br = B * r;
    const double Sr = S / r;
    const double Sr2 = S / (r * r);

    TPointDeformation d;
    d.SU = S * Dx * Dy;
    d.TX = -Sr * (G1 - G2) * Dy;
    d.TY = -Sr * (G3 - G4) * Dx;
    d.VX = -Br * d.TX;
    d.VY = -Br * d.TY;
    d.KX = -kTwoPi * Sr2 * (u1 * G1 - u2 * G2) * Dy;
    d.KY = -kTwoPi * Sr2 * (u3 * G3 - u4 * G4) * Dx;
    d.EX = -Br * d.KX;
    d.EY = -Br * d.KY;
    d.GXY = -2.0 * Br * Sr2 * (G1 - G2) * (G3 - G4);
    return d;
}

namespace kernel_detail {

// exp(x) to about one unit in the last place, written without calls or branches so the point loop
// below vectorises: x = k ln2 + r with |r| <= ln2/2, a Taylor polynomial of degree 13 for e^r
// (truncation below 5e-18), and 2^k assembled in the exponent bits. Below -708 the result is 0
// (where the library's exp gives values under 1e-307, immaterial to every stored result); NaN
// stays NaN and large arguments give infinity, so the runs' finiteness checks keep working.
inline double fastExp(double x) {
    constexpr double kLog2e = 1.4426950408889634;
    constexpr double kLn2High = 6.93147180369123816490e-01; // trailing zero bits: k * kLn2High is exact
    constexpr double kLn2Low = 1.90821492927058770002e-10;
    constexpr double kShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    const double clamped = x < -708.0 ? -708.0 : (x > 709.0 ? 709.0 : x);
    const double shifted = clamped * kLog2e + kShift;
    const double k = shifted - kShift;
    const double r = (clamped - k * kLn2High) - k * kLn2Low;
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const std::int64_t exponent = std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(kShift);
    const double scale = std::bit_cast<double>((exponent + 1023) << 52);
    double result = p * scale;
    result = x < -708.0 ? 0.0 : result;
    result = x > 709.0 ? std::numeric_limits<double>::infinity() : result;
    return x != x ? x : result;
}

// E(u) from G(u) = exp(-pi u^2): the rational erfc approximation's exp(-z^2 + P(t)) is G * exp(P(t)),
// so only the bounded exponent P needs an exponential of its own.
inline double halfErf(double u, double G) {
    constexpr double kSqrtPi = 1.7724538509055160273;
    const double z = kSqrtPi * std::fabs(u);
    const double t = 1.0 / (1.0 + 0.5 * z);
    const double poly = -1.26551223 + erfcRationalTail(t);
    const double erfc = t * G * fastExp(poly);
    // The same sequence of roundings as the plain form, so both store the same digits.
    const double a = (1.0 - erfc) / (2.0 / kSqrtPi);
    const double signedA = u < 0.0 ? -a : a;
    return 0.5 * signedA * 2.0 / kSqrtPi;
}

constexpr std::size_t kBlock = 128;

// Component-major sums of one block of points: sums[c * kBlock + i].
struct BlockSums {
    alignas(64) double v[10 * kBlock];
};

// One block of point coordinates, always full: a short block is padded with copies of its last
// point. Every point then goes through the same vector code (never a scalar remainder loop with
// other roundings), so a point's values do not depend on how a run splits its points.
struct BlockPoints {
    alignas(64) double x[kBlock];
    alignas(64) double y[kBlock];
    alignas(64) double v[kBlock];

    void load(const double* px, const double* py, const double* pv, std::size_t n) {
        std::copy_n(px, n, x);
        std::copy_n(py, n, y);
        std::copy_n(pv, n, v);
        std::fill(x + n, x + kBlock, px[n - 1]);
        std::fill(y + n, y + kBlock, py[n - 1]);
        std::fill(v + n, v + kBlock, pv[n - 1]);
    }
};

// Adds one panel at the kBlock points of a block. The radius is (points.v[i] - seam) * inverseTanB,
// which is points.v[i] itself for seam 0 and inverseTanB 1. Compiled for several instruction
// sets; the loader picks the widest the processor has.
__attribute__((target_clones("default", "avx2", "avx512f"))) void
addPanelToBlock(const RectPanelKernel& panel, double seam, double inverseTanB, const BlockPoints& points,
                BlockSums& sums) {
    const double* __restrict x = points.x;
    const double* __restrict y = points.y;
    const double* __restrict radius = points.v;
    constexpr std::size_t n = kBlock;
    const double west = panel.west;
    const double east = panel.east;
    const double south = panel.south;
    const double north = panel.north;
    const double S = panel.S;
    const double B = panel.B;
    double* __restrict out = sums.v;
    for (std::size_t i = 0; i < n; ++i) {
        const double rRaw = (radius[i] - seam) * inverseTanB;
        const double r = rRaw > 0.0 ? rRaw : std::numeric_limits<double>::quiet_NaN();
        const double inverseR = 1.0 / r;
        const double u1 = (west - x[i]) * inverseR;
        const double u2 = (east - x[i]) * inverseR;
        const double u3 = (south - y[i]) * inverseR;
        const double u4 = (north - y[i]) * inverseR;
        const double G1 = fastExp(-kPi * u1 * u1);
        const double G2 = fastExp(-kPi * u2 * u2);
        const double G3 = fastExp(-kPi * u3 * u3);
        const double G4 = fastExp(-kPi * u4 * u4);
        const double Dx = halfErf(u1, G1) - halfErf(u2, G2);
        const double Dy = halfErf(u3, G3) - halfErf(u4, G4);
        const double Br = B * r;
        const double Sr = S * inverseR;
        const double Sr2 = Sr * inverseR;
        const double dGx = G1 - G2;
        const double dGy = G3 - G4;
        const double TX = -Sr * dGx * Dy;
        const double TY = -Sr * dGy * Dx;
        const double KX = -kTwoPi * Sr2 * (u1 * G1 - u2 * G2) * Dy;
        const double KY = -kTwoPi * Sr2 * (u3 * G3 - u4 * G4) * Dx;
        out[0 * kBlock + i] += S * Dx * Dy;
        out[1 * kBlock + i] += TX;
        out[2 * kBlock + i] += TY;
        out[3 * kBlock + i] += -Br * TX;
        out[4 * kBlock + i] += -Br * TY;
        out[5 * kBlock + i] += KX;
        out[6 * kBlock + i] += KY;
        out[7 * kBlock + i] += -Br * KX;
        out[8 * kBlock + i] += -Br * KY;
        out[9 * kBlock + i] += -2.0 * Br * Sr2 * dGx * dGy;
    }
}

} // namespace kernel_detail

namespace {

void checkSizes(std::size_t x, std::size_t y, std::size_t r, std::size_t sums) {
    if (x != sums || y != sums || r != sums)
        throw std::invalid_argument("rectangular panel kernel: point arrays of different sizes");
}

void addBlockToSums(const kernel_detail::BlockSums& block, std::size_t n, TPointDeformation* sums) {
    using kernel_detail::kBlock;
    for (std::size_t i = 0; i < n; ++i) {
        TPointDeformation& d = sums[i];
        d.SU += block.v[0 * kBlock + i];
        d.TX += block.v[1 * kBlock + i];
        d.TY += block.v[2 * kBlock + i];
        d.VX += block.v[3 * kBlock + i];
        d.VY += block.v[4 * kBlock + i];
        d.KX += block.v[5 * kBlock + i];
        d.KY += block.v[6 * kBlock + i];
        d.EX += block.v[7 * kBlock + i];
        d.EY += block.v[8 * kBlock + i];
        d.GXY += block.v[9 * kBlock + i];
    }
}

} // namespace

void addRectPanelInfluence(const RectPanelKernel& panel, std::span<const double> x, std::span<const double> y,
                           std::span<const double> r, std::span<TPointDeformation> sums) {
    using namespace kernel_detail;
    checkSizes(x.size(), y.size(), r.size(), sums.size());
    BlockSums block;
    BlockPoints points;
    for (std::size_t begin = 0; begin < sums.size(); begin += kBlock) {
        const std::size_t n = std::min(kBlock, sums.size() - begin);
        points.load(x.data() + begin, y.data() + begin, r.data() + begin, n);
        std::fill(std::begin(block.v), std::end(block.v), 0.0);
        addPanelToBlock(panel, 0.0, 1.0, points, block);
        addBlockToSums(block, n, sums.data() + begin);
    }
}

void addRectPanelsInfluence(std::span<const RectPanelKernel> panels, std::span<const double> x,
                            std::span<const double> y, std::span<const double> z,
                            std::span<TPointDeformation> sums) {
    using namespace kernel_detail;
    checkSizes(x.size(), y.size(), z.size(), sums.size());
    BlockSums block;
    BlockPoints points;
    for (std::size_t begin = 0; begin < sums.size(); begin += kBlock) {
        const std::size_t n = std::min(kBlock, sums.size() - begin);
        points.load(x.data() + begin, y.data() + begin, z.data() + begin, n);
        std::fill(std::begin(block.v), std::end(block.v), 0.0);
        for (const RectPanelKernel& panel : panels)
            addPanelToBlock(panel, panel.seamElevation, 1.0 / panel.tanB, points, block);
        addBlockToSums(block, n, sums.data() + begin);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {
__attribute__((target("avx"))) void clearUpperVectorHalves() {
    _mm256_zeroupper();
}
} // namespace

void cleanVectorState() {
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        clearUpperVectorHalves();
}
#else
void cleanVectorState() {}
#endif

namespace {

// Threads kept for parallel runs, so a short run (a few milliseconds of kernel work) does not pay
// for starting and joining a thread per core every time. One run at a time uses the pool; a run
// started from inside a pool thread works on its own thread.
class RangePool {
public:
    static RangePool& instance() {
        static RangePool pool;
        return pool;
    }

    static bool insidePool() { return tInsidePool; }

    /// Runs `job` on the calling thread and on up to `helpers` pool threads; returns when every
    /// thread that took the job has finished it.
    void run(unsigned helpers, const std::function<void()>& job) {
        std::lock_guard<std::mutex> one(mRunMutex);
        grow(helpers);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mJob = &job;
            mWanted = helpers;
            mJoined = 0;
            ++mGeneration;
        }
        mWake.notify_all();
        {
            // The caller is one of the run's threads now: a run it starts from inside the job
            // must not wait for the pool it is itself holding.
            tInsidePool = true;
            job();
            tInsidePool = false;
        }
        std::unique_lock<std::mutex> lock(mMutex);
        // Threads that have not woken yet are not waited for: the work is done.
        mWanted = mJoined;
        mDone.wait(lock, [&] { return mRunning == 0; });
        mJob = nullptr;
    }

    ~RangePool() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        for (std::thread& t : mThreads)
            t.join();
    }

private:
    void grow(unsigned helpers) {
        while (mThreads.size() < helpers)
            mThreads.emplace_back([this] { loop(); });
    }

    void loop() {
        tInsidePool = true;
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [&] { return mStop || (mGeneration != seen && mJoined < mWanted); });
            if (mStop)
                return;
            seen = mGeneration;
            ++mJoined;
            ++mRunning;
            const std::function<void()>* job = mJob;
            lock.unlock();
            (*job)();
            lock.lock();
            if (--mRunning == 0)
                mDone.notify_all();
        }
    }

    static thread_local bool tInsidePool;
    std::mutex mRunMutex;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::vector<std::thread> mThreads;
    const std::function<void()>* mJob = nullptr;
    std::uint64_t mGeneration = 0;
    unsigned mWanted = 0;
    unsigned mJoined = 0;
    unsigned mRunning = 0;
    bool mStop = false;
};

thread_local bool RangePool::tInsidePool = false;

} // namespace

void parallelForRanges(std::size_t count, std::size_t minimumRange,
                       const std::function<void(std::size_t begin, std::size_t end)>& work,
                       unsigned threads) {
    if (count == 0)
        return;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    minimumRange = std::max<std::size_t>(1, minimumRange);
    // Many short ranges per thread even out cores that run slower than the rest, so the last range
    // to finish holds up the others only briefly.
    std::size_t ranges = std::min<std::size_t>(static_cast<std::size_t>(threads) * 16,
                                               (count + minimumRange - 1) / minimumRange);
    ranges = std::max<std::size_t>(1, ranges);
    if (ranges == 1 || threads == 1 || RangePool::insidePool()) {
        cleanVectorState();
        work(0, count);
        return;
    }
    const std::size_t step = (count + ranges - 1) / ranges;
    std::atomic<std::size_t> nextRange{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const std::function<void()> worker = [&]() {
        for (;;) {
            const std::size_t index = nextRange.fetch_add(1);
            const std::size_t begin = index * step;
            if (begin >= count)
                return;
            try {
                cleanVectorState();
                work(begin, std::min(count, begin + step));
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads, ranges));
    RangePool::instance().run(workers - 1, worker);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kelb
