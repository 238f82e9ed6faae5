// Times contouring a 500 x 500 grid and 64,000 scattered points at 20 levels against the targets.
#include "platform/contour/contour_levels.h"
#include "platform/contour/contourer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

using namespace plat::contour;

namespace {

// A subsidence-like field: two troughs and a gentle tilt, with some waviness so lines bend.
double field(double x, double y) {
    // Each trough is a Gaussian bowl: the full -depth at its centre, and depth / e at distance r.
    // The first one is 2.5 deep at (180, 220) and about 0.92 deep 90 units away.
    auto trough = [](double x, double y, double cx, double cy, double r, double depth) {
        return -depth * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r));
    };
    return trough(x, y, 180, 220, 90, 2.5) + trough(x, y, 340, 300, 60, 1.4) + 0.001 * x +
           0.05 * std::sin(x / 17.0) * std::cos(y / 23.0);
}

// Keeps the shortest of the runs, since other load on the machine can only lengthen a run. The
// huge start value gives way to the first run; with no runs it would be returned as it is.
template <typename F> double bestSeconds(int runs, F f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Counts every vertex of the lines, band outlines and holes, which shows how much drawing the
// timed work produced.
std::size_t countPoints(const ContourSet& set) {
    std::size_t n = 0;
    for (const auto& l : set.lines)
        for (const auto& p : l.polylines)
            n += std::size_t(p.points.size());
    for (const auto& b : set.bands)
        for (const auto& p : b.polygons) {
            n += std::size_t(p.outer.size());
            for (const auto& h : p.holes)
                n += std::size_t(h.size());
        }
    return n;
}

// The contourer must have a value range, because it is dereferenced unchecked.
std::vector<double> twentyLevels(const Contourer& c) {
    const auto range = c.valueRange();
    std::vector<double> levels;
    // Dividing by 21 keeps all 20 levels strictly inside the range: values from 0 to 21 give
    // levels 1 to 20, never the minimum or maximum itself.
    for (int i = 1; i <= 20; ++i)
        levels.push_back(range->minimum + (range->maximum - range->minimum) * i / 21.0);
    return levels;
}

void report(const char* what, double seconds, double target) {
    std::printf("%-58s %8.1f ms   target %6.0f ms   ratio %.2f  %s\n", what, seconds * 1e3, target * 1e3,
                seconds / target, seconds <= target ? "ok" : "SLOW");
}

} // namespace

int main() {
    // 500 x 500 grid.
    RegularGrid grid;
    grid.columns = 500;
    grid.rows = 500;
    grid.xmin = 0;
    grid.ymin = 0;
    grid.xstep = 1;
    grid.ystep = 1;
    grid.values.resize(500 * 500);
    // Values lie row by row: column 3 of row 2 is at index 1003.
    for (int r = 0; r < 500; ++r)
        for (int c = 0; c < 500; ++c)
            grid.values[std::size_t(r) * 500 + c] = field(c, r);

    std::size_t gridPoints = 0;
    // The contourer is built inside the timed call, so its construction counts in every run.
    const double gridSeconds = bestSeconds(5, [&] {
        const Contourer contourer(grid);
        const ContourSet set = contourer.contour(twentyLevels(contourer), true, true);
        gridPoints = countPoints(set);
    });
    // Built once outside the timing, so the next two figures hold only the lines or only the
    // bands.
    const Contourer gridContourer(grid);
    const std::vector<double> gridLevels = twentyLevels(gridContourer);
    const double gridLinesOnly = bestSeconds(5, [&] { (void)gridContourer.lines(gridLevels); });
    const double gridBandsOnly = bestSeconds(5, [&] { (void)gridContourer.bands(gridLevels); });

    // 64,000 scattered points: a jittered 320 x 200 lattice in shuffled order, triangulated along
    // the lattice (the program triangulates with Delaunay; that time is not part of this figure).
    const int nx = 320, ny = 200;
    std::mt19937 random(11);
    // A jitter of at most 0.2 of a spacing leaves lattice neighbours at least 0.6 apart along
    // their axis, so no triangle below turns over.
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::vector<int> order(nx * ny);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    TriangleMesh mesh;
    mesh.x.resize(order.size());
    mesh.y.resize(order.size());
    mesh.z.resize(order.size());
    // 320 columns span 319 gaps, hence the - 1.
    const double sx = 500.0 / (nx - 1), sy = 500.0 / (ny - 1);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // order maps a lattice place to its shuffled point index; the triangles must go
            // through the same map to join true neighbours.
            const int k = order[std::size_t(j) * nx + i];
            mesh.x[k] = (i + jitter(random)) * sx;
            mesh.y[k] = (j + jitter(random)) * sy;
            mesh.z[k] = field(mesh.x[k], mesh.y[k]);
        }
    // Stops one short of the last row and column: 319 x 199 cells, two triangles each, make
    // 126,962.
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const int a = order[std::size_t(j) * nx + i], b = order[std::size_t(j) * nx + i + 1];
            const int c = order[std::size_t(j + 1) * nx + i], d = order[std::size_t(j + 1) * nx + i + 1];
            // Both triangles share the diagonal a-d and wind the same way.
            mesh.triangles.push_back({a, b, d});
            mesh.triangles.push_back({a, d, c});
        }

    std::size_t scatteredPoints = 0;
    const double scatteredSeconds = bestSeconds(5, [&] {
        const Contourer contourer(mesh);
        const ContourSet set = contourer.contour(twentyLevels(contourer), true, true);
        scatteredPoints = countPoints(set);
    });

    std::printf("Contouring at 20 levels, lines and filled bands (best of 5 runs)\n");
    report("500 x 500 grid: topology + lines + bands", gridSeconds, 0.5);
    std::printf("    lines only %.1f ms, bands only %.1f ms (topology built once); %zu points drawn\n",
                gridLinesOnly * 1e3, gridBandsOnly * 1e3, gridPoints);
    report("64,000 scattered points: topology + lines + bands", scatteredSeconds, 2.0);
    std::printf("    %zu triangles given; triangulation time excluded; %zu points drawn\n",
                mesh.triangles.size(), scatteredPoints);
    // Only the two complete figures decide the exit code; the lines-only and bands-only times are
    // just printed.
    return gridSeconds <= 0.5 && scatteredSeconds <= 2.0 ? 0 : 1;
}
