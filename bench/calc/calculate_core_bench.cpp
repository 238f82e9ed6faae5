// Throughput of the rectangular-panel kernel: a plain transcription of its formulas against the
// batch kernel on one core and on all cores, with a check that both give the stored values.
#include "calc/calculate_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "bench/support/timing.h"

namespace {

using kelb::RectPanelKernel;
using kelb::TPointDeformation;

// The formulas written out the obvious way, with the library's exp: the yardstick.
double plainE(double u) {
    const double sqrtPi = std::sqrt(3.141592653589793);
    // What follows amounts to half the error function of sqrt(pi) * u, so results run from about
    // -0.5 to 0.5; u = 1 gives about 0.494. Its derivative is exp(-pi * u * u), the G terms of
    // plainRectPanel.
    const double x = sqrtPi * u;
    const double z = std::fabs(x);
    const double t = 1.0 / (1.0 + 0.5 * z);
    // A fitted polynomial, not exact: at u = 0 its coefficients sum to about 3e-8, so the function
    // returns roughly -1.5e-8 instead of zero.
    const double erfc =
        t *
        std::exp(-z * z - 1.26551223 +
                 t * (1.00002368 +
                      t * (0.37409196 +
                           t * (0.09678418 +
                                t * (-0.18628806 +
                                     t * (0.27886807 +
                                          t * (-1.13520398 +
                                               t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
    double a = (1.0 - erfc) / (2.0 / sqrtPi);
    // The fit works on the absolute value, so the sign is put back here to make the function odd.
    if (x < 0.0)
        a = -a;
    return 0.5 * a * 2.0 / sqrtPi;
}

// Takes the edges' signed distances from the point, and r must not be zero. Deep inside a wide
// panel u1 and u3 are far below zero and u2 and u4 far above, so Dx and Dy both approach -1 and SU
// approaches S. Far outside, the two terms of a difference cancel and SU fades to zero.
TPointDeformation plainRectPanel(double dW, double dE, double dS, double dN, double r, double S, double B) {
    const double pi = 3.141592653589793;
    const double u1 = dW / r, u2 = dE / r, u3 = dS / r, u4 = dN / r;
    const double G1 = std::exp(-pi * u1 * u1), G2 = std::exp(-pi * u2 * u2);
    const double G3 = std::exp(-pi * u3 * u3), G4 = std::exp(-pi * u4 * u4);
    const double Dx = plainE(u1) - plainE(u2);
    const double Dy = plainE(u3) - plainE(u4);
    TPointDeformation d;
    d.SU = S * Dx * Dy;
    // The x derivative of SU. The minus sign comes from dW and dE shrinking as the point moves
    // east.
    d.TX = -(S / r) * (G1 - G2) * Dy;
    d.TY = -(S / r) * (G3 - G4) * Dx;
    d.VX = -B * r * d.TX;
    d.VY = -B * r * d.TY;
    // The x derivative of TX, with 2 * pi written out as a number; KY is the same along y.
    d.KX = -6.283185307179586477 * (S / (r * r)) * (u1 * G1 - u2 * G2) * Dy;
    d.KY = -6.283185307179586477 * (S / (r * r)) * (u3 * G3 - u4 * G4) * Dx;
    d.EX = -B * r * d.KX;
    d.EY = -B * r * d.KY;
    // Equals -2 * B * r times the mixed xy derivative of SU, which is why both G differences
    // appear and neither E difference does.
    d.GXY = -2.0 * B * r * (S / (r * r)) * (G1 - G2) * (G3 - G4);
    return d;
}

// The stored form keeps four significant digits; values below 1e-20 are stored as zero.
bool sameStored(double a, double b) {
    // Assigning plain zero also drops a minus sign, which would otherwise print as "-0.000e+00"
    // and fail the text comparison.
    if (std::fabs(a) < 1e-20)
        a = 0;
    if (std::fabs(b) < 1e-20)
        b = 0;
    char ta[32], tb[32];
    // Rounding can split close neighbours: 1.23449 prints as 1.234e+00 and 1.23451 as 1.235e+00,
    // so a mismatch here does not by itself mean a large error.
    std::snprintf(ta, sizeof ta, "%.3e", a);
    std::snprintf(tb, sizeof tb, "%.3e", b);
    return std::string(ta) == tb;
}

} // namespace

int main() {
    // A 1000 x 400 grid over a district of 40 panels, elevations varying across the grid.
    const int nx = 1000, ny = 400;
    const std::size_t n = std::size_t(nx) * ny;
    std::vector<double> x(n), y(n), z(n);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Row by row: i = 5, j = 2 lands at 2005. The three coordinate arrays and the result
            // arrays share this index.
            const std::size_t k = std::size_t(j) * nx + i;
            x[k] = 512000.0 + 20.0 * i;
            y[k] = 4512000.0 + 20.0 * j;
            z[k] = 300.0 + 15.0 * std::sin(i * 0.05) * std::cos(j * 0.07);
        }
    std::vector<RectPanelKernel> panels;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Every panel lies inside the grid, which reaches 531980 east and 4519980 north, so points
    // over panels and points far from them are both covered. One panel in five (p = 4, 9, ...)
    // takes 1.2 where the others take -2.0.
    for (int p = 0; p < 40; ++p) {
        const double w = 512500.0 + 3500.0 * u(random), s = 4512500.0 + 3500.0 * u(random);
        panels.push_back({w, w + 200 + 600 * u(random), s, s + 150 + 900 * u(random), p % 5 == 4 ? 1.2 : -2.0,
                          0.35, -150.0 - 50 * u(random), 0.8 + 0.6 * u(random)});
    }
    // 400,000 points x 40 panels = 16 million, the numerator of each M eval/s figure.
    const double evaluations = double(n) * double(panels.size());

    std::vector<TPointDeformation> plain(n), ours(n), parallel(n), pointwise(n);
    const double tPlain = kelb::bench::bestSeconds(
        [&] {
            for (std::size_t k = 0; k < n; ++k) {
                TPointDeformation sum;
                for (const RectPanelKernel& p : panels) {
                    // Depends on both the point's elevation and the panel, so it cannot be moved
                    // out of the inner loop.
                    const double r = (z[k] - p.seamElevation) / p.tanB;
                    sum += plainRectPanel(p.west - x[k], p.east - x[k], p.south - y[k], p.north - y[k], r,
                                          p.S, p.B);
                }
                plain[k] = sum;
            }
        },
        3);
    // The same loops around the program's own per-point function, which separates the gain of its
    // arithmetic from the gain of batching.
    const double tPoint = kelb::bench::bestSeconds(
        [&] {
            for (std::size_t k = 0; k < n; ++k) {
                TPointDeformation sum;
                for (const RectPanelKernel& p : panels) {
                    const double r = (z[k] - p.seamElevation) / p.tanB;
                    sum += kelb::RectPanelInfluence(p.west - x[k], p.east - x[k], p.south - y[k],
                                                    p.north - y[k], r, p.S, p.B);
                }
                pointwise[k] = sum;
            }
        },
        3);
    const double tOurs = kelb::bench::bestSeconds(
        [&] {
            // The batch call adds to what the array holds, so without this clear each repetition
            // would pile onto the last. The clear counts towards the time.
            std::fill(ours.begin(), ours.end(), TPointDeformation{});
            kelb::addRectPanelsInfluence(panels, x, y, z, ours);
        },
        5);
    // hardware_concurrency may return 0 when the count is unknown; at least 1 is needed because
    // the summary divides by it.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    auto runParallel = [&](unsigned threads) {
        return kelb::bench::bestSeconds(
            [&] {
                // Each range clears its own slice, as a run does: a serial clear of the whole
                // result array would be a fixed serial share of every parallel timing.
                kelb::parallelForRanges(
                    n, 256,
                    [&](std::size_t begin, std::size_t end) {
                        const std::size_t count = end - begin;
                        std::fill(parallel.begin() + std::ptrdiff_t(begin),
                                  parallel.begin() + std::ptrdiff_t(end), TPointDeformation{});
                        // All four spans are cut at the same offset and length, so element 0 of
                        // each belongs to point begin.
                        kelb::addRectPanelsInfluence(
                            panels, std::span(x).subspan(begin, count), std::span(y).subspan(begin, count),
                            std::span(z).subspan(begin, count), std::span(parallel).subspan(begin, count));
                    },
                    threads);
            },
            7);
    };
    // The same split of the plain form shows what the machine itself gives scalar code.
    const double tPlainParallel = kelb::bench::bestSeconds(
        [&] {
            // Writes the same values into plain as the serial pass did, each point being summed on
            // its own, so the comparison below is unaffected.
            kelb::parallelForRanges(n, 256, [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                    TPointDeformation sum;
                    for (const RectPanelKernel& p : panels) {
                        const double r = (z[k] - p.seamElevation) / p.tanB;
                        sum += plainRectPanel(p.west - x[k], p.east - x[k], p.south - y[k], p.north - y[k], r,
                                              p.S, p.B);
                    }
                    plain[k] = sum;
                }
            });
        },
        3);
    std::printf("threads  speed-up  (per thread)\n");
    // Doubles while below the core count: 15 cores give 2, 4 and 8. The full count is timed
    // separately afterwards.
    for (unsigned threads = 2; threads < cores; threads *= 2) {
        const double t = runParallel(threads);
        std::printf("%7u  %8.2f  %8.2f\n", threads, tOurs / t, tOurs / t / threads);
    }
    // Also leaves in parallel the results that are compared with plain below.
    const double tParallel = runParallel(cores);

    // Agreement at the stored precision. Values many orders below their component's largest value
    // are rounding noise of the formulas' cancellations in both forms (at a panel's axis of
    // symmetry, say); they are counted apart.
    double scale[10] = {};
    // A pass of its own, because the noise limit needs each component's largest value over all
    // points first.
    for (std::size_t k = 0; k < n; ++k) {
        const double a[10] = {plain[k].SU, plain[k].TX, plain[k].TY, plain[k].VX, plain[k].VY,
                              plain[k].KX, plain[k].KY, plain[k].EX, plain[k].EY, plain[k].GXY};
        for (int c = 0; c < 10; ++c)
            scale[c] = std::max(scale[c], std::fabs(a[c]));
    }
    std::size_t differentStored = 0, differentNoise = 0, compared = 0;
    double worst = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double a[10] = {plain[k].SU, plain[k].TX, plain[k].TY, plain[k].VX, plain[k].VY,
                              plain[k].KX, plain[k].KY, plain[k].EX, plain[k].EY, plain[k].GXY};
        // The components must stand in the same order as in a, since scale and the comparison go
        // by position.
        const double b[10] = {parallel[k].SU, parallel[k].TX, parallel[k].TY, parallel[k].VX,
                              parallel[k].VY, parallel[k].KX, parallel[k].KY, parallel[k].EX,
                              parallel[k].EY, parallel[k].GXY};
        for (int c = 0; c < 10; ++c) {
            ++compared;
            // With a largest value of 2.0, anything up to 2e-9 counts as noise. The strict
            // comparison also keeps out a component that is zero everywhere, so the division below
            // never meets a zero.
            const bool significant = std::fabs(a[c]) > 1e-9 * scale[c];
            // The conditional picks which of the two counters is incremented.
            if (!sameStored(a[c], b[c]))
                ++(significant ? differentStored : differentNoise);
            if (significant)
                worst = std::max(worst, std::fabs(a[c] - b[c]) / std::fabs(a[c]));
        }
    }

    std::printf("Rectangular-panel kernel: %zu points x %zu panels = %.0f evaluations\n", n, panels.size(),
                evaluations);
    // The ratio column is taken against the plain form on one core, so the threaded rows combine
    // the kernel's gain with that of the threads.
    std::printf("%-34s %12s %14s %9s\n", "", "time [ms]", "M eval/s", "ratio");
    std::printf("%-34s %12.1f %14.2f %9.2f\n", "plain transcription, 1 core", tPlain * 1e3,
                evaluations / tPlain / 1e6, 1.0);
    std::printf("%-34s %12.1f %14.2f %9.2f\n", "RectPanelInfluence per point", tPoint * 1e3,
                evaluations / tPoint / 1e6, tPlain / tPoint);
    std::printf("%-34s %12.1f %14.2f %9.2f\n", "batch kernel, 1 core", tOurs * 1e3, evaluations / tOurs / 1e6,
                tPlain / tOurs);
    std::printf("%-34s %12.1f %14.2f %9.2f\n",
                ("batch kernel, " + std::to_string(cores) + " threads").c_str(), tParallel * 1e3,
                evaluations / tParallel / 1e6, tPlain / tParallel);
    std::printf("%-34s %12.1f %14.2f %9.2f\n",
                ("plain transcription, " + std::to_string(cores) + " threads").c_str(), tPlainParallel * 1e3,
                evaluations / tPlainParallel / 1e6, tPlain / tPlainParallel);
    // Here the batch kernel is measured against itself on one core: a speed-up of 12 on 15 cores
    // prints 0.80 x cores.
    std::printf(
        "multi-core speed-up %.2f on %u cores (%.2f x cores; target 0.75); the plain form's own: %.2f\n",
        tOurs / tParallel, cores, tOurs / tParallel / cores, tPlain / tPlainParallel);
    std::printf(
        "stored values (4 significant digits) differing from the plain form: %zu of %zu "
        "(largest relative difference %.2e);\n"
        "  besides %zu values below 1e-9 of their component's largest value, rounding noise in both forms\n",
        differentStored, compared, worst, differentNoise);
    return 0;
}
