// The rectangular-panel kernel against direct numerical integration of the influence function.
#include "calc/calculate_core.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelb {
namespace {

constexpr double kPi = 3.141592653589793;

// Gauss-Legendre nodes and weights on [-1, 1], 16 points.
struct GaussLegendre {
    std::array<double, 16> x{};
    std::array<double, 16> w{};
    // Finds each node as a root of the Legendre polynomial of degree 16 by Newton's method, so no
    // table of constants is needed. Nodes come out in descending order, the largest first.
    GaussLegendre() {
        const int n = 16;
        for (int i = 0; i < n; ++i) {
            // A close starting guess for root i, so that Newton's method converges to that root
            // and not to a neighbour. For i = 0 it gives about 0.9898, against a root near 0.9894.
            double z = std::cos(kPi * (i + 0.75) / (n + 0.5));
            for (int iteration = 0; iteration < 100; ++iteration) {
                double p0 = 1.0, p1 = z;
                // The three-term recurrence climbs from degrees 0 and 1; after the loop p1 is the
                // polynomial of degree n at z and p0 the one of degree n - 1, both of which the
                // derivative needs.
                for (int k = 2; k <= n; ++k) {
                    const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                const double derivative = n * (z * p1 - p0) / (z * z - 1);
                const double step = p1 / derivative;
                z -= step;
                if (std::fabs(step) < 1e-16) {
                    x[i] = z;
                    w[i] = 2 / ((1 - z * z) * derivative * derivative);
                    break;
                }
            }
        }
    }
};

// Nodes and weights along [a, b], in pieces no longer than r/4 and broken at the point itself so
// the peak of the influence function is resolved.
std::vector<std::pair<double, double>> axisNodes(double a, double b, double point, double r) {
    // Built on the first call and shared by all later ones, as the nodes do not depend on the
    // interval.
    static const GaussLegendre rule;
    std::vector<double> breaks{a};
    const double piece = r / 4;
    double start = a;
    // Only a point strictly inside the interval is made a break. The second run of pieces then
    // starts from it. For 0 to 1000 with the point at 500 and r = 250 the pieces are 62.5 long,
    // giving 16 of them and 256 nodes.
    if (point > a && point < b) {
        for (double t = a + piece; t < point; t += piece)
            breaks.push_back(t);
        breaks.push_back(point);
        start = point;
    }
    for (double t = start + piece; t < b; t += piece)
        breaks.push_back(t);
    breaks.push_back(b);
    std::vector<std::pair<double, double>> nodes;
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
        const double lo = breaks[k], hi = breaks[k + 1];
        // An interval of no length leaves one empty piece, which contributes no nodes.
        if (hi <= lo)
            continue;
        // Maps the rule from [-1, 1] to the piece: nodes are scaled by half its length and moved
        // to its middle, and weights are scaled by the same half, so that they sum to the piece's
        // length.
        for (int i = 0; i < 16; ++i)
            nodes.push_back({0.5 * (lo + hi) + 0.5 * (hi - lo) * rule.x[i], 0.5 * (hi - lo) * rule.w[i]});
    }
    return nodes;
}

// A panel in absolute coordinates. S multiplies the whole result, r sets the width of the
// influence function, and B times r turns slopes and curvatures into the horizontal components.
struct Panel {
    double west, east, south, north, r, S, B;
};

// S times the integral of r^-2 exp(-pi rho^2 / r^2) over the panel, rho the distance to (X, Y),
// by a two-dimensional product rule.
double subsidenceByIntegration(const Panel& p, double X, double Y) {
    const auto xs = axisNodes(p.west, p.east, X, p.r);
    const auto ys = axisNodes(p.south, p.north, Y, p.r);
    // The influence function integrates to one over the whole plane, so the result tends to S for
    // a panel much wider than r. The factor 1/r^2 is constant and is applied once, after summing.
    long double sum = 0;
    for (const auto& [x, wx] : xs)
        for (const auto& [y, wy] : ys) {
            const double rho2 = (x - X) * (x - X) + (y - Y) * (y - Y);
            sum += wx * wy * std::exp(-kPi * rho2 / (p.r * p.r));
        }
    return p.S * static_cast<double>(sum) / (p.r * p.r);
}

// All ten components from the integral and its finite differences.
TPointDeformation referenceDeformation(const Panel& p, double X, double Y) {
    auto su = [&](double x, double y) { return subsidenceByIntegration(p, x, y); };
    // The steps scale with r, so the differences are equally fine for every panel: 0.25 and 0.5
    // for r = 250. Second differences divide by the step squared, which magnifies rounding, hence
    // the larger step for them.
    const double h1 = 1e-3 * p.r, h2 = 2e-3 * p.r;
    TPointDeformation d;
    d.SU = su(X, Y);
    d.TX = (su(X + h1, Y) - su(X - h1, Y)) / (2 * h1);
    d.TY = (su(X, Y + h1) - su(X, Y - h1)) / (2 * h1);
    d.KX = (su(X + h2, Y) - 2 * d.SU + su(X - h2, Y)) / (h2 * h2);
    d.KY = (su(X, Y + h2) - 2 * d.SU + su(X, Y - h2)) / (h2 * h2);
    // The mixed derivative from the four diagonal neighbours; the signs cancel everything that
    // depends on x alone or y alone.
    const double mixed =
        (su(X + h2, Y + h2) - su(X + h2, Y - h2) - su(X - h2, Y + h2) + su(X - h2, Y - h2)) / (4 * h2 * h2);
    const double Br = p.B * p.r;
    // Horizontal displacement is the slope times -B r, and the strains are its derivatives. GXY is
    // the sum of the two cross derivatives, which are equal here, hence the factor 2.
    d.VX = -Br * d.TX;
    d.VY = -Br * d.TY;
    d.EX = -Br * d.KX;
    d.EY = -Br * d.KY;
    d.GXY = -2 * Br * mixed;
    return d;
}

// RectPanelInfluence takes the boundaries relative to the point, so the point's coordinates are
// subtracted here first.
TPointDeformation kernel(const Panel& p, double X, double Y) {
    return RectPanelInfluence(p.west - X, p.east - X, p.south - Y, p.north - Y, p.r, p.S, p.B);
}

// This order is shared by scales() and by the names in expectWithinStoredPrecision(); the three
// must change together.
std::array<double, 10> components(const TPointDeformation& d) {
    return {d.SU, d.TX, d.TY, d.VX, d.VY, d.KX, d.KY, d.EX, d.EY, d.GXY};
}

// The size of each component's largest values for this panel: agreement is judged at the stored
// four significant digits, with values far below the component's own scale counting as zero.
std::array<double, 10> scales(const Panel& p) {
    // S is taken without its sign because a scale serves as a tolerance and a pillar's S is
    // positive while a panel's is negative. For S = -2, r = 250 and B = 0.35 the scales are 2 for
    // SU, 0.008 for TX, 0.7 for VX and 0.0028 for EX.
    const double s = std::fabs(p.S), r = p.r, br = p.B * p.r;
    return {s,
            s / r,
            s / r,
            br * s / r,
            br * s / r,
            s / (r * r),
            s / (r * r),
            br * s / (r * r),
            br * s / (r * r),
            br * s / (r * r)};
}

void expectWithinStoredPrecision(const TPointDeformation& actual, const TPointDeformation& expected,
                                 const std::array<double, 10>& scale, const char* where) {
    static const char* const names[10] = {"SU", "TX", "TY", "VX", "VY", "KX", "KY", "EX", "EY", "GXY"};
    const auto a = components(actual);
    const auto e = components(expected);
    for (int c = 0; c < 10; ++c) {
        EXPECT_TRUE(std::isfinite(a[c])) << names[c] << " at " << where;
        // The relative part governs sizeable values; the part from the scale takes over where the
        // expected value is near zero, as at the centre, where slopes vanish and a relative
        // tolerance alone would allow nothing.
        EXPECT_NEAR(a[c], e[c], 1e-4 * std::fabs(e[c]) + 2e-7 * scale[c]) << names[c] << " at " << where;
    }
}

TEST(RectPanelInfluence, MatchesIntegrationInsideOnEdgesAtCornersAndOutside) {
    const Panel panels[] = {
        {0, 1000, 0, 600, 250, -2.0, 0.35},                        // extracted panel
        {200, 500, -300, 400, 180, 1.5, 0.3},                      // pillar: positive coefficient
        {4.5e5, 4.5e5 + 800, 4.2e6, 4.2e6 + 300, 400, -1.2, 0.25}, // UTM-sized boundaries
    };
    for (const Panel& p : panels) {
        const double w = p.west, e = p.east, s = p.south, n = p.north;
        const double mx = 0.5 * (w + e), my = 0.5 * (s + n);
        const std::pair<double, double> points[] = {
            {mx, my},
            {w + 0.3 * p.r, my},
            {mx, n - 0.2 * p.r}, // inside
            {w, my},
            {e, my},
            {mx, s},
            {mx, n}, // on each edge
            {w, s},
            {e, n},
            {w, n},
            {e, s}, // corners
            {w - 0.5 * p.r, my},
            {e + 0.1 * p.r, s - 0.4 * p.r},
            {mx, n + 1.5 * p.r}, // outside
            {w - 3 * p.r, s - 3 * p.r},
        };
        for (const auto& [X, Y] : points) {
            const std::string where = std::to_string(X) + "," + std::to_string(Y);
            expectWithinStoredPrecision(kernel(p, X, Y), referenceDeformation(p, X, Y), scales(p),
                                        where.c_str());
        }
    }
}

TEST(RectPanelInfluence, CentreEdgeFarAndPillarCases) {
    const double r = 100, S = -1.8, B = 0.3;
    // The centre of a panel much wider than r.
    const TPointDeformation centre = RectPanelInfluence(-5000, 5000, -5000, 5000, r, S, B);
    // The panel reaches 50 r to each side of the point, so practically the whole influence
    // function lies over it.
    EXPECT_NEAR(centre.SU, S, 1e-6);
    for (double v : {centre.TX, centre.TY, centre.KX, centre.KY, centre.GXY})
        EXPECT_NEAR(v, 0.0, 1e-12);
    // On the west edge: SU about S/2 and TX = S/r, subsidence deepening towards the east.
    const TPointDeformation edge = RectPanelInfluence(0, 10000, -5000, 5000, r, S, B);
    EXPECT_NEAR(edge.SU, S / 2, 1e-6);
    // Across a straight edge the slope is S times the influence function's peak along x, which is
    // 1/r: here -1.8 / 100 = -0.018.
    EXPECT_NEAR(edge.TX, S / r, 1e-9);
    // Far outside: everything vanishes.
    const TPointDeformation far = RectPanelInfluence(5000, 6000, -500, 500, r, S, B);
    for (double v : components(far))
        EXPECT_NEAR(v, 0.0, 1e-12);
    // A pillar reverses every component.
    const TPointDeformation a = RectPanelInfluence(-70, 230, -40, 90, r, S, B);
    const TPointDeformation b = RectPanelInfluence(-70, 230, -40, 90, r, -S, B);
    const auto ca = components(a), cb = components(b);
    // S is a plain factor, so changing its sign must change no digits; the comparison is therefore
    // exact.
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(ca[c], -cb[c]);
}

TEST(RectPanelInfluence, BatchKernelsAgreeWithThePointKernel) {
    // A fixed seed gives the same points on each run, so a failure can be repeated.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // The last two values are the seam elevation and tanB, from which the radius follows: at z = 0
    // the first panel has (0 + 300) / 1.2 = 250.
    const RectPanelKernel panels[] = {
        {0, 900, 0, 500, -2.0, 0.35, -300, 1.2},
        {950, 1400, -200, 300, -1.0, 0.3, -250, 0.9},
        {300, 600, 100, 250, 1.5, 0.35, -310, 1.1},
    };
    const std::size_t n = 1000;
    std::vector<double> x(n), y(n), z(n), r(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = 700 + 1500 * u(random);
        y[i] = 250 + 1000 * u(random);
        z[i] = 20 * u(random);
    }
    x[0] = 0; // exactly on a boundary and a corner
    y[0] = 500;
    // All three start at zero because the batch kernels add to what the sums already hold.
    std::vector<TPointDeformation> single(n), many(n), expected(n);
    for (const RectPanelKernel& p : panels) {
        for (std::size_t i = 0; i < n; ++i) {
            // The radius depends on the panel as well as the point, so r is refilled for each
            // panel before the batch call below reads it.
            r[i] = (z[i] - p.seamElevation) / p.tanB;
            expected[i] += RectPanelInfluence(p.west - x[i], p.east - x[i], p.south - y[i], p.north - y[i],
                                              r[i], p.S, p.B);
        }
        addRectPanelInfluence(p, x, y, r, single);
    }
    // This variant takes elevations instead of radii and handles all panels in one call, so it has
    // to derive each panel's radius itself.
    addRectPanelsInfluence(panels, x, y, z, many);
    // Split over threads, every point gets exactly the values of the one-thread call.
    std::vector<TPointDeformation> split(n);
    parallelForRanges(n, 7, [&](std::size_t begin, std::size_t end) {
        // Each range writes only its own slice of split, so the threads need no lock. All spans
        // are cut with the same begin and count to keep points and sums paired.
        const std::size_t count = end - begin;
        addRectPanelsInfluence(panels, std::span(x).subspan(begin, count), std::span(y).subspan(begin, count),
                               std::span(z).subspan(begin, count), std::span(split).subspan(begin, count));
    });
    // Exact equality means that a point's result may not depend on which other points share its
    // call or where in the range it stands.
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(components(split[i]), components(many[i])) << i;
    // Rough component sizes for S of 2 and a radius in the hundreds, in the order of components().
    // They make the tolerance absolute: 2e-13 for SU.
    const std::array<double, 10> scale = {2, 2e-2, 2e-2, 0.2, 0.2, 2e-4, 2e-4, 2e-3, 2e-3, 2e-3};
    for (std::size_t i = 0; i < n; ++i) {
        const auto e = components(expected[i]), a = components(single[i]), b = components(many[i]);
        for (int c = 0; c < 10; ++c) {
            EXPECT_NEAR(a[c], e[c], 1e-13 * scale[c]) << i << " " << c;
            EXPECT_NEAR(b[c], e[c], 1e-13 * scale[c]) << i << " " << c;
        }
    }
}

TEST(RectPanelInfluence, BatchFlagsBadRadiiAndSizes) {
    const RectPanelKernel panel{0, 100, 0, 100, -1, 0.3, 0, 1};
    std::vector<double> x{10, 20, 30}, y{10, 20, 30}, r{50, 0, -5};
    std::vector<TPointDeformation> sums(3);
    addRectPanelInfluence(panel, x, y, r, sums);
    // A bad radius spoils only its own point; the valid one in the same call stays finite.
    EXPECT_TRUE(std::isfinite(sums[0].SU));
    EXPECT_FALSE(std::isfinite(sums[1].SU));
    EXPECT_FALSE(std::isfinite(sums[2].TX));
    r[0] = NAN;
    // Fresh sums are needed, since adding to the earlier ones would leave their non-finite values
    // in place.
    std::vector<TPointDeformation> again(3);
    addRectPanelInfluence(panel, x, y, r, again);
    for (double v : components(again[0]))
        EXPECT_TRUE(std::isnan(v));
    // Two sums for three points must be refused.
    std::vector<TPointDeformation> wrong(2);
    EXPECT_THROW(addRectPanelInfluence(panel, x, y, r, wrong), std::invalid_argument);
}

TEST(ParallelForRanges, CoversEveryIndexOnceAndPassesFailuresOn) {
    // The counters are atomic so that an index handed to two threads at once is still counted
    // twice. 10007 is no multiple of 100, so the ranges cannot all be 100 long.
    std::vector<std::atomic<int>> hits(10007);
    parallelForRanges(hits.size(), 100, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            hits[i]++;
    });
    for (const auto& h : hits)
        ASSERT_EQ(h.load(), 1);
    EXPECT_THROW(parallelForRanges(1000, 10,
                                   [](std::size_t begin, std::size_t) {
                                       // The first range succeeds, so the exception comes from a
                                       // later one and has to be carried to the caller, whichever
                                       // thread ran it.
                                       if (begin > 0)
                                           throw std::runtime_error("range failed");
                                   }),
                 std::runtime_error);
    // With no indices the body must not be called at all.
    parallelForRanges(0, 1, [](std::size_t, std::size_t) { FAIL(); });
}

TEST(ParallelForRanges, BackToBackNestedAndConcurrentRunsEachCoverEveryIndexOnce) {
    // The threads are kept between runs: many short runs in a row, runs started from inside a
    // range, and runs started from two threads at once must all complete and count exactly.
    for (int run = 0; run < 200; ++run) {
        std::atomic<long> sum{0};
        parallelForRanges(257, 1, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                sum += long(i);
        });
        // The sum of 0 to 256 is 32896; a range lost, repeated or left over from the previous run
        // changes it.
        ASSERT_EQ(sum.load(), 257L * 256 / 2) << "run " << run;
    }

    std::atomic<long> nested{0};
    parallelForRanges(64, 1, [&](std::size_t begin, std::size_t end) {
        // The inner run starts while its outer range still occupies a thread, so it must finish
        // without waiting for that thread to come free. 64 outer indices of 10 each make 640.
        for (std::size_t i = begin; i < end; ++i)
            parallelForRanges(10, 1, [&](std::size_t b, std::size_t e) { nested += long(e - b); });
    });
    EXPECT_EQ(nested.load(), 640);

    // Separate counters show a range credited to the wrong run, which a common total would hide.
    // Each should reach 50 runs of 1000.
    std::atomic<long> first{0}, second{0};
    auto count = [](std::atomic<long>& into) {
        for (int run = 0; run < 50; ++run)
            parallelForRanges(1000, 10, [&](std::size_t b, std::size_t e) { into += long(e - b); });
    };
    std::thread other([&] { count(second); });
    count(first);
    // The join comes before second is read, and before the counters that the thread refers to go
    // out of scope.
    other.join();
    EXPECT_EQ(first.load(), 50000);
    EXPECT_EQ(second.load(), 50000);
}

} // namespace
} // namespace kelb
