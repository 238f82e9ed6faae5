// Triangulate on the largest scattered set the contour maps use, and on a regular grid, beside
// CGAL's Delaunay triangulation of the same points.
#include "app/kelb_types.h"

#include <cstdio>
#include <random>
#include <vector>

#include "bench/support/timing.h"

#ifdef KELB_HAVE_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

// Times Triangulate on one point set and prints a row for it, then a CGAL row when that library
// was compiled in. The triangle count leaves the timed lambda by reference, so both rows can be
// checked against each other as well as timed.
void compare(const char* name, const std::vector<kelb::TPoint2D>& points) {
    std::size_t ours = 0;
    const double tOurs = kelb::bench::bestSeconds([&] { ours = kelb::Triangulate(points).size(); }, 5);
    std::printf("%s: %zu points\n", name, points.size());
    std::printf("  %-30s %12s %12s %9s\n", "", "time [ms]", "triangles", "ratio");
    std::printf("  %-30s %12.1f %12zu %9.2f\n", "Triangulate (Bowyer-Watson)", tOurs * 1e3, ours, 1.0);
#ifdef KELB_HAVE_CGAL
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;
    // Converted outside the timed lambda, so CGAL is not charged for copying the points.
    std::vector<Kernel::Point_2> cgalPoints;
    cgalPoints.reserve(points.size());
    for (const auto& p : points)
        cgalPoints.emplace_back(p.X, p.Y);
    std::size_t theirs = 0;
    const double tCgal = kelb::bench::bestSeconds(
        [&] {
            // A new triangulation for each repetition: in a kept one, later inserts would only
            // meet points already present.
            Delaunay dt;
            dt.insert(cgalPoints.begin(), cgalPoints.end());
            theirs = dt.number_of_faces();
        },
        5);
    std::printf("  %-30s %12.1f %12zu %9.2f\n", "CGAL Delaunay_triangulation_2", tCgal * 1e3, theirs,
                tOurs / tCgal);
    // Above 1 means Triangulate is slower: 90 ms against 30 ms prints 3.00.
    std::printf("  Triangulate / CGAL time: %.2f (target: within 3); under 1 s: %s\n", tOurs / tCgal,
                tOurs < 1.0 ? "yes" : "no");
#else
    std::printf("  (CGAL not found: no comparison)\n");
#endif
}

} // namespace

int main() {
    const std::size_t n = 64000;
    // The fixed seed gives the same points on each run, so timings stay comparable.
    std::mt19937_64 random(2024);
    std::uniform_real_distribution<double> u(0.0, 8000.0);
    std::vector<kelb::TPoint2D> scattered(n);
    for (auto& p : scattered)
        p = {512000.0 + u(random), 4512000.0 + u(random)};
    compare("Scattered, UTM-sized coordinates", scattered);

    // The same 64,000 points as the scattered set. Either diagonal of a square cell is a valid
    // Delaunay edge, yet a full triangulation has 255 x 249 x 2 = 126,990 triangles whichever is
    // taken.
    std::vector<kelb::TPoint2D> grid;
    for (int j = 0; j < 250; ++j)
        for (int i = 0; i < 256; ++i)
            grid.push_back({512000.0 + 10.0 * i, 4512000.0 + 10.0 * j});
    compare("Regular grid 256 x 250 (co-circular cells)", grid);
    return 0;
}
