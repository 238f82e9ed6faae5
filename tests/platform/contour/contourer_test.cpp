// Contour lines and bands against fields whose contours are known exactly or nearly.
#include "platform/contour/contourer.h"

#include "delaunay_fixture.h"
#include "platform/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

using namespace plat::contour;

namespace {

// Checks contour lines and filled bands, from regular grids and from triangle meshes, against
// circles, straight lines and areas that can be computed independently. Each test samples a field,
// builds a Contourer from it and measures the result with the helpers below: signed ring areas for
// bands and point-to-line distances for lines. Outer rings count as positive and holes as
// negative, so plain sums give net areas and also expose a ring that runs the wrong way. The
// random fields use fixed seeds, so a failing round can be repeated.
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values are stored row by row with the column running fastest, so node (c, r) sits at r * columns
// + c; the tests that edit or read single nodes rely on this order. One step serves both axes.
RegularGrid makeGrid(int columns, int rows, double xmin, double ymin, double step,
                     const std::function<double(double, double)>& f) {
    RegularGrid g;
    g.columns = columns;
    g.rows = rows;
    g.xmin = xmin;
    g.ymin = ymin;
    g.xstep = step;
    g.ystep = step;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.values.push_back(f(xmin + c * step, ymin + r * step));
    return g;
}

// Shoelace formula, positive for a ring that runs anticlockwise with y pointing up. The index
// wraps round to close the ring, so the first point need not be repeated. The unit square (0,0),
// (1,0), (1,1), (0,1) sums to 2 and gives 1; an empty ring gives 0.
double ringArea(const QList<QPointF>& ring) {
    double twice = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % ring.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

// Holes are added, not subtracted, because they run clockwise and their area is already negative.
// A hole wound like its outer ring would enlarge the result and fail the area checks.
double polygonArea(const BandPolygon& p) {
    double area = ringArea(p.outer);
    for (const auto& h : p.holes)
        area += ringArea(h);
    return area;
}

double bandArea(const Band& b) {
    double area = 0;
    for (const auto& p : b.polygons)
        area += polygonArea(p);
    return area;
}

double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    // t is the position of the projection of p along the segment; a segment of zero length uses
    // its start, which avoids dividing by zero. Clamping keeps the nearest point on the segment:
    // for p = (3, 1) and the segment (0, 0) to (2, 0), t is 6 / 4 = 1.5, becomes 1, and the
    // distance is sqrt(2).
    double t = len2 > 0 ? ((p - a).x() * d.x() + (p - a).y() * d.y()) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + d * t - p;
    return std::hypot(q.x(), q.y());
}

double distanceToLines(const QPointF& p, const LevelLines& lines) {
    // Without polylines the result stays infinite, so a missing line fails an upper limit instead
    // of passing it.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& pl : lines.polylines) {
        const qsizetype n = pl.points.size();
        // A closed line has one more segment, from its last point back to its first: four points
        // make four segments when closed and three when open.
        const qsizetype segments = pl.closed ? n : n - 1;
        for (qsizetype i = 0; i < segments; ++i)
            best = std::min(best, segmentDistance(p, pl.points[i], pl.points[(i + 1) % n]));
    }
    return best;
}

// The largest distance from a point of `from` (away from the domain's edge) to the lines of `to`.
double oneSidedDistance(const LevelLines& from, const LevelLines& to, double xmin, double xmax, double ymin,
                        double ymax, double margin) {
    // Stays 0 when no point of `from` lies inside the margin, so a caller must check separately
    // that there are lines to compare.
    double worst = 0;
    for (const auto& pl : from.polylines)
        for (const QPointF& p : pl.points)
            if (p.x() > xmin + margin && p.x() < xmax - margin && p.y() > ymin + margin &&
                p.y() < ymax - margin)
                worst = std::max(worst, distanceToLines(p, to));
    return worst;
}

} // namespace

TEST(Contourer, RadialFieldGivesCircles) {
    const Contourer contourer(
        makeGrid(81, 81, -10, -10, 0.25, [](double x, double y) { return x * x + y * y; }));
    const std::vector<double> radii = {2, 4, 6, 8};
    std::vector<double> levels;
    for (double r : radii)
        levels.push_back(r * r);

    const auto lines = contourer.lines(levels);
    ASSERT_EQ(lines.size(), radii.size());
    for (std::size_t i = 0; i < radii.size(); ++i) {
        SCOPED_TRACE(radii[i]);
        EXPECT_EQ(lines[i].level, levels[i]);
        ASSERT_EQ(lines[i].polylines.size(), 1u);
        const Polyline& ring = lines[i].polylines[0];
        EXPECT_TRUE(ring.closed);
        EXPECT_GT(ring.points.size(), 40);
        // Closure is told by the flag alone; the first point must not be stored again at the end.
        EXPECT_NE(ring.points.constFirst(), ring.points.constLast());
        // Along a cell diagonal, linear interpolation overestimates this field by at most 0.125 /
        // 4 = 0.03125. At radius 2 the slope is 4, so the line shifts by about 0.008, just inside
        // the tolerance; a coarser grid would need a wider one.
        for (const QPointF& p : ring.points)
            EXPECT_NEAR(std::hypot(p.x(), p.y()), radii[i], 0.01);
        // Higher values (outside) on the left: the ring runs clockwise.
        EXPECT_NEAR(ringArea(ring.points), -kPi * radii[i] * radii[i], 0.01 * kPi * radii[i] * radii[i]);
    }
}

TEST(Contourer, PlaneGivesStraightEvenlySpacedLines) {
    // z = 2x + y: each level is the straight line 2x + y = L; neighbouring levels lie dL / sqrt(5) apart.
    const Contourer contourer(makeGrid(21, 11, 0, 0, 0.5, [](double x, double y) { return 2 * x + y; }));
    std::vector<double> levels;
    for (double l = 2; l <= 22; l += 2)
        levels.push_back(l);
    const auto lines = contourer.lines(levels);
    ASSERT_EQ(lines.size(), levels.size());
    std::vector<QPointF> starts;
    for (const auto& level : lines) {
        SCOPED_TRACE(level.level);
        ASSERT_EQ(level.polylines.size(), 1u);
        const Polyline& line = level.polylines[0];
        EXPECT_FALSE(line.closed);
        // Linear interpolation reproduces a plane exactly, so only rounding error is allowed here.
        for (const QPointF& p : line.points)
            EXPECT_NEAR(2 * p.x() + p.y(), level.level, 1e-9);
        // Both ends lie on the grid's edge.
        for (const QPointF& end : {line.points.constFirst(), line.points.constLast()}) {
            const bool onEdge = std::abs(end.x()) < 1e-9 || std::abs(end.x() - 10) < 1e-9 ||
                                std::abs(end.y()) < 1e-9 || std::abs(end.y() - 5) < 1e-9;
            EXPECT_TRUE(onEdge) << end.x() << " " << end.y();
        }
        // Higher values on the left: the gradient (2, 1) points to the left of the direction.
        const QPointF d = line.points.constLast() - line.points.constFirst();
        // The left normal of d is (-dy, dx), and its product with the gradient (2, 1) is dx - 2 *
        // dy. A line running along (1, -2) gives 5, so it has the higher side on its left.
        EXPECT_GT(d.x() * 1 - d.y() * 2, 0);
        starts.push_back(line.points.constFirst());
    }
    // Even spacing: the distance between neighbouring lines is the same everywhere.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto& next = lines[i + 1].polylines[0].points;
        for (const QPointF& p : lines[i].polylines[0].points) {
            const QPointF q = next.constFirst(), r = next.constLast();
            const QPointF d = r - q;
            // The cross product divided by the length is the distance to the infinite line through
            // q and r, so points beyond the neighbour's ends are measured correctly too. The
            // expected value is about 0.894.
            const double cross =
                std::abs((p - q).x() * d.y() - (p - q).y() * d.x()) / std::hypot(d.x(), d.y());
            EXPECT_NEAR(cross, 2 / std::sqrt(5.0), 1e-9);
        }
    }
}

TEST(Contourer, MissingNodesLeaveHolesEmpty) {
    // A block of nodes without value (NaN) and one more flagged through the mask.
    RegularGrid grid = makeGrid(41, 41, 0, 0, 1, [](double x, double y) { return 0.01 * x * x + 0.5 * y; });
    // The mask needs one entry per node before a single one can be set. The masked node keeps its
    // ordinary value, so only the flag can exclude it, unlike the NaN block.
    grid.missing.assign(grid.values.size(), 0);
    auto node = [&](int c, int r) { return std::size_t(r) * 41 + c; };
    for (int r = 10; r <= 20; ++r)
        for (int c = 10; c <= 20; ++c)
            grid.values[node(c, r)] = kNaN;
    grid.missing[node(30, 30)] = 1;

    const Contourer contourer(grid);
    std::vector<double> levels;
    for (double l = 1; l < 36; l += 1.5)
        levels.push_back(l);
    const ContourSet set = contourer.contour(levels, true, true);

    auto insideBlock = [](const QPointF& p) { return p.x() > 10 && p.x() < 20 && p.y() > 10 && p.y() < 20; };
    // Dropping the six triangles around a node leaves a hexagon whose nearest sides are sqrt(0.5),
    // about 0.707, away. A radius of 0.7 therefore stays just inside the hole.
    auto nearMasked = [](const QPointF& p) { return std::hypot(p.x() - 30, p.y() - 30) < 0.7; };
    int points = 0;
    for (const auto& level : set.lines)
        for (const auto& pl : level.polylines)
            for (const QPointF& p : pl.points) {
                ++points;
                EXPECT_FALSE(insideBlock(p)) << p.x() << " " << p.y();
                EXPECT_FALSE(nearMasked(p)) << p.x() << " " << p.y();
            }
    // Guards against the checks above passing only because there were hardly any points to look
    // at.
    EXPECT_GT(points, 500);
    for (const auto& band : set.bands)
        for (const auto& polygon : band.polygons) {
            for (const QPointF& p : polygon.outer)
                EXPECT_FALSE(insideBlock(p) || nearMasked(p));
            for (const auto& hole : polygon.holes)
                for (const QPointF& p : hole)
                    EXPECT_FALSE(insideBlock(p) || nearMasked(p));
        }

    // The bands fill exactly the triangles whose corners all have a value.
    auto present = [&](int c, int r) {
        return !std::isnan(grid.values[node(c, r)]) && !grid.missing[node(c, r)];
    };
    int triangles = 0;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) {
            // Cells are split along the diagonal from (c, r) to (c + 1, r + 1), and the count
            // depends on it: a missing corner on the diagonal costs both triangles, one off it
            // costs a single triangle.
            triangles += present(c, r) && present(c + 1, r) && present(c + 1, r + 1);
            triangles += present(c, r) && present(c + 1, r + 1) && present(c, r + 1);
        }
    EXPECT_EQ(contourer.triangleCount(), triangles);
    double total = 0;
    for (const auto& band : set.bands)
        total += bandArea(band);
    // Each triangle is half a unit cell. The bands leave no value range out, so together they must
    // fill exactly the kept triangles, with no gap or overlap in the total.
    EXPECT_NEAR(total, triangles * 0.5, 1e-6);
    EXPECT_NEAR(contourer.area(), triangles * 0.5, 1e-9);
}

TEST(Contourer, ScatteredPointsGiveTheLinesOfTheGriddedField) {
    auto f = [](double x, double y) {
        return std::exp(-((x - 9) * (x - 9) + (y - 11) * (y - 11)) / 40.0) + 0.3 * std::sin(x / 3.0);
    };
    const Contourer gridded(makeGrid(101, 101, 0, 0, 0.2, f));

    TriangleMesh mesh;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 20.0);
    for (int i = 0; i <= 40; ++i) { // the outline, so both cover the same square
        const double s = i * 0.5;
        // At s = 0 and s = 20 these points fall on the corners, so each corner enters the mesh
        // twice and the triangulation has to cope with coincident points.
        for (auto [x, y] : {std::pair{s, 0.0}, {s, 20.0}, {0.0, s}, {20.0, s}}) {
            mesh.x.push_back(x);
            mesh.y.push_back(y);
        }
    }
    for (int i = 0; i < 2500; ++i) {
        mesh.x.push_back(coordinate(random));
        mesh.y.push_back(coordinate(random));
    }
    for (std::size_t i = 0; i < mesh.x.size(); ++i)
        mesh.z.push_back(f(mesh.x[i], mesh.y[i]));
    mesh.triangles = contour_fixture::delaunay(mesh.x, mesh.y);
    const Contourer scattered(mesh);
    // The full 20 by 20 square must be covered, otherwise the band areas of the two maps could not
    // be compared.
    EXPECT_NEAR(scattered.area(), 400.0, 1e-6);

    const std::vector<double> levels = {-0.1, 0.1, 0.3, 0.5, 0.7, 0.9};
    const ContourSet a = gridded.contour(levels, true, true);
    const ContourSet b = scattered.contour(levels, true, true);
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i]);
        ASSERT_FALSE(a.lines[i].polylines.empty());
        // The distance is taken both ways, because one direction alone would overlook a line that
        // exists only in the other map. The limit of 0.15 is less than one grid step.
        EXPECT_LT(oneSidedDistance(b.lines[i], a.lines[i], 0, 20, 0, 20, 0.5), 0.15);
        EXPECT_LT(oneSidedDistance(a.lines[i], b.lines[i], 0, 20, 0, 20, 0.5), 0.15);
    }
    ASSERT_EQ(a.bands.size(), b.bands.size());
    // The allowance is 2% of the whole square, 8 units, and not 2% of the band's own area.
    for (std::size_t i = 0; i < a.bands.size(); ++i)
        EXPECT_NEAR(bandArea(b.bands[i]), bandArea(a.bands[i]), 0.02 * 400) << "band " << i;
}

TEST(Contourer, BandsOfAPlaneAreStripsOfKnownArea) {
    const Contourer contourer(makeGrid(11, 5, 0, 0, 1, [](double x, double) { return x; }));
    // Four distinct levels remain, so there are five bands: one below, three between and one
    // above.
    const auto bands = contourer.bands({6, 2, 8, 4, 4}); // sorted and de-duplicated
    ASSERT_EQ(bands.size(), 5u);
    EXPECT_EQ(bands[0].lower, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(bands[0].upper, 2);
    EXPECT_EQ(bands[4].lower, 8);
    EXPECT_EQ(bands[4].upper, std::numeric_limits<double>::infinity());
    // The map is 10 wide and 4 high, and the levels cut it into strips 2 wide, so each band has
    // area 8, including the two open-ended ones.
    for (const auto& band : bands) {
        SCOPED_TRACE(band.index);
        ASSERT_EQ(band.polygons.size(), 1u);
        EXPECT_TRUE(band.polygons[0].holes.empty());
        EXPECT_NEAR(polygonArea(band.polygons[0]), band.index == 0 || band.index == 4 ? 8.0 : 8.0, 1e-9);
        for (const QPointF& p : band.polygons[0].outer) {
            // The outermost bands have infinite bounds, so the map's own edges 0 and 10 take their
            // place.
            EXPECT_GE(p.x(), std::max(band.lower, 0.0) - 1e-12);
            EXPECT_LE(p.x(), std::min(band.upper, 10.0) + 1e-12);
        }
    }
}

TEST(Contourer, NestedBandsGetTheirHoles) {
    // cos(r) on [-8, 8]^2: at or above 0.5 are a central disc (r < pi/3) and a ring
    // (5pi/3 < r < 7pi/3) around a hole that holds the disc; below 0.5 the ring pi/3 < r < 5pi/3
    // and the square outside r = 7pi/3.
    const Contourer contourer(
        makeGrid(321, 321, -8, -8, 0.05, [](double x, double y) { return std::cos(std::hypot(x, y)); }));
    const auto bands = contourer.bands({0.5});
    ASSERT_EQ(bands.size(), 2u);
    // Radii where cos(r) is 0.5, about 1.05, 5.24 and 7.33. The next one, 11pi/3 = 11.52, lies
    // beyond the corners at 8 * sqrt(2) = 11.31, so the corners stay below the level and no
    // further pieces appear.
    const double r1 = kPi / 3, r2 = 5 * kPi / 3, r3 = 7 * kPi / 3;

    const auto& high = bands[1];
    ASSERT_EQ(high.polygons.size(), 2u);
    std::vector<double> areas;
    std::vector<std::size_t> holes;
    for (const auto& p : high.polygons) {
        areas.push_back(polygonArea(p));
        holes.push_back(p.holes.size());
    }
    // The checks depend on the order of the polygons: the disc, about 3.4, comes first and the
    // ring, about 82.7, second.
    EXPECT_NEAR(areas[0], kPi * r1 * r1, 0.002 * kPi * r1 * r1);
    EXPECT_EQ(holes[0], 0u);
    EXPECT_NEAR(areas[1], kPi * (r3 * r3 - r2 * r2), 0.002 * kPi * (r3 * r3 - r2 * r2));
    EXPECT_EQ(holes[1], 1u);

    const auto& low = bands[0];
    ASSERT_EQ(low.polygons.size(), 2u);
    for (const auto& p : low.polygons)
        EXPECT_EQ(p.holes.size(), 1u);
    EXPECT_NEAR(polygonArea(low.polygons[0]), kPi * (r2 * r2 - r1 * r1), 0.002 * kPi * r2 * r2);
    EXPECT_NEAR(polygonArea(low.polygons[1]), 256 - kPi * r3 * r3, 0.002 * 256);
    // Far tighter than the single areas: both bands share the same approximated circles, so what
    // one loses the other gains and the errors cancel in the sum.
    EXPECT_NEAR(bandArea(low) + bandArea(high), 256.0, 1e-6);
}

TEST(Contourer, BandsCoverTheAreaBetweenCircularLevels) {
    const Contourer contourer(
        makeGrid(161, 161, -10, -10, 0.125, [](double x, double y) { return x * x + y * y; }));
    const auto bands = contourer.bands({4, 16, 36});
    ASSERT_EQ(bands.size(), 4u);
    // Areas between circles of radius 2, 4 and 6: pi * (16 - 4), then pi * (36 - 16), and last the
    // 20 by 20 square without the largest disc.
    const double expected[] = {kPi * 4, kPi * 12, kPi * 20, 400 - kPi * 36};
    const std::size_t expectedHoles[] = {0, 1, 1, 1};
    double total = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(bands[i].polygons.size(), 1u);
        EXPECT_EQ(bands[i].polygons[0].holes.size(), expectedHoles[i]);
        EXPECT_NEAR(bandArea(bands[i]), expected[i], 0.002 * expected[i]);
        // The sum of areas alone could hide two winding errors that cancel, so the directions of
        // outer rings and holes are checked separately.
        EXPECT_GT(ringArea(bands[i].polygons[0].outer), 0);
        for (const auto& hole : bands[i].polygons[0].holes)
            EXPECT_LT(ringArea(hole), 0);
        total += bandArea(bands[i]);
    }
    EXPECT_NEAR(total, 400, 1e-6);
}

TEST(Contourer, ManyPeaksSplitBandsAndKeepTheTotal) {
    const Contourer contourer(
        makeGrid(121, 121, 0, 0, 0.1, [](double x, double y) { return std::sin(x) * std::sin(y); }));
    const ContourSet set = contourer.contour({-0.6, -0.2, 0.2, 0.6}, true, true);
    double total = 0;
    for (const auto& band : set.bands)
        total += bandArea(band);
    EXPECT_NEAR(total, 144, 1e-6);
    // sin x sin y >= 0.6 around (pi/2, pi/2), (3pi/2, 3pi/2), ...: eight separate caps in [0, 12]^2.
    EXPECT_EQ(set.bands[4].polygons.size(), 8u);
    EXPECT_EQ(set.lines[3].polylines.size(), 8u);
    for (const auto& pl : set.lines[3].polylines)
        EXPECT_TRUE(pl.closed);
}

TEST(Contourer, LevelThroughNodesGivesOneCleanLine) {
    const Contourer contourer(makeGrid(7, 4, 0, 0, 1, [](double x, double) { return x; }));
    const auto lines = contourer.lines({3});
    ASSERT_EQ(lines[0].polylines.size(), 1u);
    const auto& points = lines[0].polylines[0].points;
    // The level runs along the node column x = 3, touching triangles on both sides. One point per
    // row, four in all, means that the two sides did not each add a copy of the line.
    EXPECT_EQ(points.size(), 4);
    for (qsizetype i = 0; i < points.size(); ++i) {
        EXPECT_DOUBLE_EQ(points[i].x(), 3);
        if (i > 0) {
            EXPECT_NE(points[i], points[i - 1]);
        }
    }
    const auto bands = contourer.bands({3});
    // The level splits the 6 by 3 map into two halves of 3 by 3, so neither side may claim or lose
    // the triangles that touch the line.
    EXPECT_NEAR(bandArea(bands[0]), 9, 1e-12);
    EXPECT_NEAR(bandArea(bands[1]), 9, 1e-12);
}

TEST(Contourer, WithoutLevelsOneBandCoversEverything) {
    const Contourer contourer(makeGrid(5, 5, 0, 0, 2, [](double, double) { return 1.0; }));
    const ContourSet set = contourer.contour({}, true, true);
    EXPECT_TRUE(set.lines.empty());
    // The single band has no finite bound, so even a constant field is filled: 8 by 8 gives 64.
    ASSERT_EQ(set.bands.size(), 1u);
    ASSERT_EQ(set.bands[0].polygons.size(), 1u);
    EXPECT_NEAR(bandArea(set.bands[0]), 64, 1e-12);
    const auto range = contourer.valueRange();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->minimum, 1.0);
    EXPECT_EQ(range->maximum, 1.0);
}

TEST(Contourer, ScatteredMeshSkipsMissingAndDegenerateTriangles) {
    // A square of four triangles around a centre point; one corner without value, one triangle of
    // zero area, one given clockwise.
    TriangleMesh mesh;
    mesh.x = {0, 2, 2, 0, 1, 3};
    mesh.y = {0, 0, 2, 2, 1, 1};
    mesh.z = {0, 2, 4, 2, 2, kNaN};
    // The fourth triangle runs clockwise and must still count; the fifth uses the point without
    // value and the sixth repeats a corner, so both drop out and four triangles of area 1 remain.
    mesh.triangles = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {0, 3, 4}, {1, 5, 2}, {0, 4, 0}};
    const Contourer contourer(mesh);
    EXPECT_EQ(contourer.triangleCount(), 4);
    EXPECT_NEAR(contourer.area(), 4, 1e-12);
    const auto range = contourer.valueRange();
    EXPECT_EQ(range->minimum, 0);
    EXPECT_EQ(range->maximum, 4);
    // The values equal x + y at every valid point, so the lines are known exactly. Level 1 crosses
    // the first triangle and the clockwise one, so a single polyline also proves that the two are
    // joined.
    const auto lines = contourer.lines({1, 3});
    for (const auto& level : lines) {
        ASSERT_EQ(level.polylines.size(), 1u);
        for (const QPointF& p : level.polylines[0].points)
            EXPECT_NEAR(p.x() + p.y(), level.level, 1e-12);
    }
    const auto extent = contourer.extent();
    ASSERT_TRUE(extent);
    EXPECT_EQ((*extent)[2], 2.0); // the point without value does not widen the map
}

TEST(Contourer, RefusesInconsistentInput) {
    TriangleMesh mesh;
    mesh.x = {0, 1, 0};
    mesh.y = {0, 0, 1};
    mesh.z = {0, 1, 2};
    // Index 3 is one past the last of the three points, and the constructor itself must refuse it.
    mesh.triangles = {{0, 1, 3}};
    EXPECT_THROW(Contourer{mesh}, plat::Error);
    // The triangle is made valid again first, so that the short value list is the only reason left
    // to throw.
    mesh.triangles = {{0, 1, 2}};
    mesh.z.pop_back();
    EXPECT_THROW(Contourer{mesh}, plat::Error);

    RegularGrid grid;
    grid.columns = 2;
    grid.rows = 2;
    grid.values = {1, 2, 3};
    EXPECT_THROW(Contourer{grid}, plat::Error);
}

namespace {

// Area of the part of a triangle (linear values) at or above `level`, computed per triangle.
double areaAbove(const std::array<QPointF, 3>& p, std::array<double, 3> z, double level) {
    const double total = std::abs((p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) -
                                  (p[1].y() - p[0].y()) * (p[2].x() - p[0].x())) /
                         2;
    // The values are a copy, so sorting leaves the caller's untouched. The link to the corners is
    // lost, but the share of the area above a level depends on the values alone.
    std::sort(z.begin(), z.end());
    if (level <= z[0])
        return total;
    if (level > z[2])
        return 0;
    // Here z[0] < level <= z[1], so neither divisor can be zero; the same holds for z[2] in the
    // last case. For area 0.5 and values 0, 1, 2, level 0.5 cuts off 0.5 * 0.25 / 2 and leaves
    // 0.4375, while level 1.5 keeps 0.0625.
    if (level <= z[1])
        return total - total * (level - z[0]) * (level - z[0]) / ((z[1] - z[0]) * (z[2] - z[0]));
    return total * (z[2] - level) * (z[2] - level) / ((z[2] - z[0]) * (z[2] - z[1]));
}

} // namespace

TEST(Contourer, BandAreasOfNoisyFieldsMatchTriangleByTriangleSums) {
    // Rough random fields with scattered holes stress the joining of lines and outline pieces.
    std::mt19937 random(21);
    std::uniform_real_distribution<double> value(-1, 1);
    std::uniform_int_distribution<int> hole(0, 9);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        RegularGrid grid = makeGrid(23, 17, 0, 0, 1, [&](double, double) { return value(random); });
        // About one node in ten loses its value, which breaks the outline into irregular pieces
        // and inner holes.
        for (double& v : grid.values)
            if (hole(random) == 0)
                v = kNaN;
        std::vector<double> levels;
        for (int i = 0; i < 5; ++i)
            levels.push_back(value(random) * 0.9);
        const Contourer contourer(grid);
        const ContourSet set = contourer.contour(levels, true, true);

        auto z = [&](int c, int r) { return grid.values[std::size_t(r) * 23 + c]; };
        // The random levels are not in order, so the sums follow set.levels, whose order matches
        // the bands.
        std::vector<double> above(set.levels.size(), 0.0);
        double total = 0;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 22; ++c)
                for (auto tri : {std::array<std::pair<int, int>, 3>{{{c, r}, {c + 1, r}, {c + 1, r + 1}}},
                                 std::array<std::pair<int, int>, 3>{{{c, r}, {c + 1, r + 1}, {c, r + 1}}}}) {
                    std::array<QPointF, 3> p;
                    std::array<double, 3> v;
                    bool present = true;
                    for (int k = 0; k < 3; ++k) {
                        p[k] = QPointF(tri[k].first, tri[k].second);
                        v[k] = z(tri[k].first, tri[k].second);
                        present = present && !std::isnan(v[k]);
                    }
                    if (!present)
                        continue;
                    total += 0.5;
                    for (std::size_t l = 0; l < set.levels.size(); ++l)
                        above[l] += areaAbove(p, v, set.levels[l]);
                }
        ASSERT_EQ(set.bands.size(), set.levels.size() + 1);
        for (std::size_t b = 0; b < set.bands.size(); ++b) {
            // Band b lies between levels b - 1 and b, so its area is the part above the lower
            // level minus the part above the upper one. The lowest band starts from the whole area
            // and the highest has nothing to subtract.
            const double upperPart = b < set.levels.size() ? above[b] : 0.0;
            const double lowerPart = b > 0 ? above[b - 1] : total;
            EXPECT_NEAR(bandArea(set.bands[b]), lowerPart - upperPart, 1e-9) << "band " << b;
            for (const auto& polygon : set.bands[b].polygons) {
                EXPECT_GT(ringArea(polygon.outer), 0);
                for (const auto& h : polygon.holes)
                    EXPECT_LT(ringArea(h), 0);
            }
        }
    }
}

TEST(Contourer, BandAreasOfNoisyScatteredPointsMatchTriangleByTriangleSums) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> value(-1, 1), coordinate(0, 10);
    std::uniform_int_distribution<int> hole(0, 7);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        TriangleMesh mesh;
        for (int i = 0; i < 300; ++i) {
            mesh.x.push_back(coordinate(random));
            mesh.y.push_back(coordinate(random));
            mesh.z.push_back(value(random));
        }
        // Points are dropped by flag here and keep an ordinary value, so reading z without looking
        // at the mask would give wrong areas.
        mesh.missing.resize(mesh.x.size());
        for (auto& m : mesh.missing)
            m = hole(random) == 0;
        mesh.triangles = contour_fixture::delaunay(mesh.x, mesh.y);
        const std::vector<double> levels = {-0.5, 0.0, 0.4};
        const auto bands = Contourer(mesh).bands(levels);

        std::array<double, 3> above{};
        double total = 0;
        for (const auto& t : mesh.triangles) {
            if (mesh.missing[t[0]] || mesh.missing[t[1]] || mesh.missing[t[2]])
                continue;
            std::array<QPointF, 3> p;
            std::array<double, 3> v;
            for (int k = 0; k < 3; ++k) {
                p[k] = QPointF(mesh.x[t[k]], mesh.y[t[k]]);
                v[k] = mesh.z[t[k]];
            }
            // All values are at least -1, so the level -10 returns the triangle's whole area.
            total += areaAbove(p, v, -10);
            for (int l = 0; l < 3; ++l)
                above[l] += areaAbove(p, v, levels[l]);
        }
        ASSERT_EQ(bands.size(), 4u);
        // The levels are already ascending, so above[l] belongs to the boundary between bands l
        // and l + 1.
        EXPECT_NEAR(bandArea(bands[0]), total - above[0], 1e-9);
        EXPECT_NEAR(bandArea(bands[1]), above[0] - above[1], 1e-9);
        EXPECT_NEAR(bandArea(bands[2]), above[1] - above[2], 1e-9);
        EXPECT_NEAR(bandArea(bands[3]), above[2], 1e-9);
    }
}

TEST(Contourer, GridStoredTopRowFirstGivesTheSameMap) {
    // The same field with rows stored from the top (negative Y step): the winding of its cells is
    // reversed, the contours are not.
    auto f = [](double x, double y) { return x * x + y * y; };
    const RegularGrid up = makeGrid(41, 41, -5, -5, 0.25, f);
    RegularGrid down = up;
    // With a negative step, ymin holds the y of the first stored row, which is the top of the map,
    // and the rows run down from 5 to -5.
    down.ymin = 5;
    down.ystep = -0.25;
    // The field is symmetric in y, so this writes the same numbers as before. Only the sign of the
    // step and the starting row tell the two grids apart, and a field without that symmetry would
    // depend on this refill.
    for (int r = 0; r < 41; ++r)
        for (int c = 0; c < 41; ++c)
            down.values[std::size_t(r) * 41 + c] = f(-5 + c * 0.25, 5 - r * 0.25);
    const auto a = Contourer(up).contour({4, 9}, true, true);
    const auto b = Contourer(down).contour({4, 9}, true, true);
    for (std::size_t i = 0; i < a.bands.size(); ++i)
        EXPECT_NEAR(bandArea(b.bands[i]), bandArea(a.bands[i]), 0.01) << i;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        ASSERT_EQ(b.lines[i].polylines.size(), 1u);
        EXPECT_LT(ringArea(b.lines[i].polylines[0].points), 0); // still clockwise: higher values outside
    }
}
