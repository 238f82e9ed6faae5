// Times a scattered-point contour map of 64,000 points as the calculation form draws it: the
// Delaunay triangulation of the points, then lines and bands at 20 levels, against 2 s.
#include "calc/result_contours_core.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// The synthetic surface: two Gaussian troughs on a slight tilt in x. At the centre of the deeper
// one, (1800, 2200), the other adds almost nothing and the tilt adds 0.18, so z is about -2.32.
double field(double x, double y) {
    auto trough = [](double x, double y, double cx, double cy, double r, double depth) {
        return -depth * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r));
    };
    return trough(x, y, 1800, 2200, 900, 2.5) + trough(x, y, 3400, 3000, 600, 1.4) + 0.0001 * x;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main() {
    constexpr int kPoints = 64000;
    constexpr double kTarget = 2.0;
    // The fixed seed gives each execution of the same build the same points, so timings and counts
    // can be compared.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 5000.0);
    kelb::ContourPoints points;
    for (int i = 0; i < kPoints; ++i) {
        const double x = coordinate(random), y = coordinate(random);
        points.x.push_back(x);
        points.y.push_back(y);
        points.z.push_back(field(x, y));
    }
    points.minimum = *std::min_element(points.z.begin(), points.z.end());
    points.maximum = *std::max_element(points.z.begin(), points.z.end());
    std::vector<double> levels;
    // Dividing by 21 puts the 20 levels strictly inside the range, from 1/21 to 20/21 of the way
    // up, so no level touches the minimum or maximum.
    for (int i = 1; i <= 20; ++i)
        levels.push_back(points.minimum + (points.maximum - points.minimum) * i / 21.0);

    // The huge start value lets the first run win. The triangulation time kept is that of the
    // fastest total run, not its own minimum.
    double best = 1e300, bestTriangulation = 0;
    std::size_t triangles = 0, lines = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // The mesh must be in the points before ContourMap is called on them.
        points.mesh = kelb::TriangulatedMesh(points.x, points.y, points.z);
        const double triangulation = seconds(start);
        const plat::contour::ContourSet set = kelb::ContourMap(points, levels);
        const double total = seconds(start);
        if (total < best) {
            best = total;
            bestTriangulation = triangulation;
        }
        // The input is the same in each run, so the counts of the last one serve for all.
        triangles = points.mesh.triangles.size();
        lines = 0;
        for (const auto& level : set.lines)
            lines += level.polylines.size();
    }
    std::printf("scattered contour map, %d points, 20 levels, lines and bands (best of 3)\n", kPoints);
    std::printf("  triangulation %.3f s, %zu triangles\n", bestTriangulation, triangles);
    std::printf("  total         %.3f s, %zu lines; target %.1f s, ratio %.2f -> %s\n", best, lines, kTarget,
                best / kTarget, best < kTarget ? "met" : "MISSED");
    // A missed target is only printed; the exit code stays 0.
    return 0;
}
