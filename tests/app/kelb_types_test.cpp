// Delaunay triangulation, plane fit, interpolation on triangles and vector helpers.
#include "app/kelb_types.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <map>
#include <set>

namespace kelb {
namespace {

// Gives twice the signed area of a, b, c, positive when they run counter-clockwise: (0,0), (1,0),
// (0,1) gives 1. Widening before subtracting c keeps small differences between large coordinates.
long double orient(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c) {
    return (static_cast<long double>(a.X) - c.X) * (static_cast<long double>(b.Y) - c.Y) -
           (static_cast<long double>(a.Y) - c.Y) * (static_cast<long double>(b.X) - c.X);
}

// Convex hull area by the monotone chain (collinear points dropped).
double hullArea(std::vector<TPoint2D> p) {
    std::sort(p.begin(), p.end(),
              [](const TPoint2D& a, const TPoint2D& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    // Duplicates must go before the chain is built, and unique removes only neighbours, so it
    // relies on the sort above.
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3)
        return 0.0;
    // The lower and upper chains together hold at most twice the number of points, so writes
    // through k stay in bounds.
    std::vector<TPoint2D> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A zero or negative turn removes the middle point, which leaves strictly left turns and
        // drops collinear points.
        while (k >= 2 && orient(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    // The walk back starts at the second-last point because the last one already ends the lower
    // chain. The bound t keeps the pops from eating into that chain.
    for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && orient(hull[k - 2], hull[k - 1], p[i]) <= 0)
            --k;
        hull[k++] = p[i];
    }
    // The upper chain ends on the starting point again, so the last entry is dropped. Collinear
    // input leaves two corners here, and the fan below then adds nothing.
    hull.resize(k - 1);
    long double area = 0;
    const TPoint2D& o = hull[0]; // about the first corner, so large coordinates keep their digits
    for (std::size_t i = 1; i + 1 < hull.size(); ++i)
        area += orient(o, hull[i], hull[i + 1]);
    return static_cast<double>(area / 2);
}

// Checks orientation, the empty-circumcircle property, that the triangles tile the convex hull
// and that every distinct point is used.
void expectDelaunay(const std::vector<TPoint2D>& points, const std::vector<TTriangle>& triangles) {
    // A failing ASSERT returns from this helper only, so the calling test carries on after it.
    ASSERT_FALSE(triangles.empty());
    long double area = 0;
    std::set<int> used;
    for (const TTriangle& t : triangles) {
        // The index checks come before the lookups below, so a bad index is reported instead of
        // reading outside the vector.
        ASSERT_TRUE(t.V1 >= 0 && t.V2 >= 0 && t.V3 >= 0);
        ASSERT_TRUE(t.V1 < int(points.size()) && t.V2 < int(points.size()) && t.V3 < int(points.size()));
        const TPoint2D& a = points[t.V1];
        const TPoint2D& b = points[t.V2];
        const TPoint2D& c = points[t.V3];
        const long double o = orient(a, b, c);
        // The sign of the circumcircle determinant below depends on this orientation; with a
        // clockwise triangle it would be reversed.
        ASSERT_GT(o, 0) << "triangle not counter-clockwise";
        area += o / 2;
        used.insert({t.V1, t.V2, t.V3});
        // Circumcircle test relative to the triangle's first corner, in long double with a
        // tolerance for points exactly on the circle (co-circular grids).
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint2D& p = points[i];
            const long double adx = a.X - (long double)p.X, ady = a.Y - (long double)p.Y;
            const long double bdx = b.X - (long double)p.X, bdy = b.Y - (long double)p.Y;
            const long double cdx = c.X - (long double)p.X, cdy = c.Y - (long double)p.Y;
            const long double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy,
                              cl = cdx * cdx + cdy * cdy;
            // Positive when p lies inside the circle through a, b and c. For (0,0), (1,0), (0,1),
            // the point (0.5,0.5) gives 0.5 and (1,1), on the circle, gives 0. When p is one of
            // the corners, its differences are zero and so is the determinant.
            const long double det =
                al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
            // The same sum with every product taken as positive. It grows with the coordinates
            // just as the rounding error does, so the tolerance is relative and works at any
            // scale.
            const long double permanent = al * (fabsl(bdx * cdy) + fabsl(cdx * bdy)) +
                                          bl * (fabsl(cdx * ady) + fabsl(adx * cdy)) +
                                          cl * (fabsl(adx * bdy) + fabsl(bdx * ady));
            ASSERT_LE(det, permanent * 1e-12L) << "point " << i << " inside a circumcircle";
        }
    }
    const double expected = hullArea(points);
    EXPECT_NEAR(static_cast<double>(area), expected, 1e-9 * expected) << "hull not covered";
    std::set<std::pair<double, double>> distinct;
    for (const TPoint2D& p : points)
        distinct.insert({p.X, p.Y});
    // Indices are compared with distinct coordinates, so the count is too low if a point is left
    // out and too high if a repeated point is used under two indices.
    EXPECT_EQ(used.size(), distinct.size());
}

// Draws x and then y for each point, in a square whose lower corner is (x0, y0). The braces fix
// that order, so a seed gives the same set on each run with the same standard library.
std::vector<TPoint2D> randomPoints(int n, unsigned seed, double x0, double y0, double size) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> u(0.0, size);
    std::vector<TPoint2D> points;
    for (int i = 0; i < n; ++i)
        points.push_back(TPoint2D{x0 + u(random), y0 + u(random)});
    return points;
}

TEST(Triangulate, EmptyArrayIsRefused) {
    try {
        Triangulate(std::vector<TPoint2D>{});
        // Reached only when the call returns normally. The explicit catch is needed because the
        // message is compared as well as the type.
        FAIL();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(), "Point array is empty");
    }
}

TEST(Triangulate, NonFiniteCoordinateIsRefused) {
    std::vector<TPoint2D> points{{0, 0}, {1, 0}, {0, std::nan("")}};
    EXPECT_THROW(Triangulate(points), plat::Error);
    points[2].Y = INFINITY;
    EXPECT_THROW(Triangulate(points), plat::Error);
    // This value is finite, but its square, 1e400, is beyond the range of double, so the refusal
    // has to cover very large coordinates too.
    points[2].Y = 1e200;
    EXPECT_THROW(Triangulate(points), plat::Error);
}

// Unlike an empty array, these inputs are accepted and yield an empty result. They cover one
// point, two points, sloping and vertical lines, and one point repeated.
TEST(Triangulate, TooFewOrCollinearPointsGiveNoTriangle) {
    const std::vector<std::vector<TPoint2D>> cases = {
        {{5, 5}},
        {{0, 0}, {1, 1}},
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 10}},
        {{4.5e6, 1.2e6}, {4.5e6, 1.2e6 + 1}, {4.5e6, 1.2e6 + 2.5}},
        {{1, 1}, {1, 1}, {1, 1}},
    };
    for (const auto& points : cases)
        EXPECT_TRUE(Triangulate(points).empty());
}

TEST(Triangulate, SingleTriangleIsCounterClockwise) {
    // The corners are listed clockwise, so the result passes only if the triangulation orders them
    // itself.
    const std::vector<TPoint2D> points{{0, 0}, {0, 1}, {1, 0}};
    const auto triangles = Triangulate(points);
    ASSERT_EQ(triangles.size(), 1u);
    expectDelaunay(points, triangles);
}

TEST(Triangulate, RandomSetsAreDelaunayAndKeepTheHull) {
    struct Case {
        int n;
        unsigned seed;
        double x0, y0, size;
    };
    // The last case squeezes 300 points into 0.01 units. Near 4.5 million neighbouring doubles are
    // about 1e-9 apart, so coordinate differences there keep only about seven digits.
    const Case cases[] = {
        {10, 1, 0, 0, 1},
        {100, 2, 0, 0, 1000},
        {700, 3, -50, 20, 3},
        {500, 4, 4.5e6, 1.2e6, 2000}, // UTM-sized coordinates
        {300, 5, 512000, 4512000, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const auto points = randomPoints(c.n, c.seed, c.x0, c.y0, c.size);
        const auto triangles = Triangulate(points);
        expectDelaunay(points, triangles);
    }
}

// Local Delaunay check over every interior edge (which implies the global property), the hull
// area and the triangle count of Euler's formula; cheap enough for many large sets.
void expectLocallyDelaunay(const std::vector<TPoint2D>& points, const std::vector<TTriangle>& triangles) {
    // With counter-clockwise triangles, an edge shared by two of them appears once in each
    // direction, so looking up the reversed edge finds the neighbour.
    std::map<std::pair<int, int>, int> opposite; // directed edge -> the third corner of its triangle
    long double area = 0;
    for (const TTriangle& t : triangles) {
        const int v[3] = {t.V1, t.V2, t.V3};
        area += orient(points[t.V1], points[t.V2], points[t.V3]) / 2;
        for (int k = 0; k < 3; ++k)
            opposite[{v[k], v[(k + 1) % 3]}] = v[(k + 2) % 3];
    }
    for (const auto& [edge, c] : opposite) {
        const auto other = opposite.find({edge.second, edge.first});
        // An edge without a reverse lies on the outer boundary and has no neighbour to test
        // against.
        if (other == opposite.end())
            continue;
        const TPoint2D& a = points[edge.first];
        const TPoint2D& b = points[edge.second];
        const TPoint2D& q = points[c];
        // The neighbour's far corner is the only point tested against this circle. A full check
        // would need roughly 30 million point and triangle pairs for a set of 3950 points.
        const TPoint2D& p = points[other->second];
        const long double adx = a.X - (long double)p.X, ady = a.Y - (long double)p.Y;
        const long double bdx = b.X - (long double)p.X, bdy = b.Y - (long double)p.Y;
        const long double cdx = q.X - (long double)p.X, cdy = q.Y - (long double)p.Y;
        const long double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
        const long double det =
            al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady);
        const long double permanent = al * (fabsl(bdx * cdy) + fabsl(cdx * bdy)) +
                                      bl * (fabsl(cdx * ady) + fabsl(adx * cdy)) +
                                      cl * (fabsl(adx * bdy) + fabsl(bdx * ady));
        // Each shared edge is visited from both sides, so both triangles have their circle tested
        // against the other's far corner.
        ASSERT_LE(det, permanent * 1e-12L);
    }
    const double expected = hullArea(points);
    EXPECT_NEAR(static_cast<double>(area), expected, 1e-9 * expected);
}

TEST(Triangulate, ManyLargeSetsStayDelaunay) {
    for (unsigned seed = 100; seed < 130; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937_64 random(seed);
        std::vector<TPoint2D> points = randomPoints(3000, seed, 4.5e6, 1.2e6, 5000);
        // Clusters, a jittered lattice and exact duplicates mixed in.
        std::normal_distribution<double> cluster(0.0, 1.0);
        for (int i = 0; i < 500; ++i)
            points.push_back({4.5e6 + 2500 + cluster(random), 1.2e6 + 2500 + cluster(random)});
        // The offset is the same for the whole lattice of one seed: 0, 1e-9 or 2e-9, which is
        // zero, one or two steps of double at this size. Columns therefore stay exactly vertical.
        for (int i = 0; i < 400; ++i)
            points.push_back({4.5e6 + 100 * (i % 20) + 1e-9 * (seed % 3), 1.2e6 + 100 * (i / 20)});
        // Copies points 0, 7, 14 and so on up to 343, all from the uniform set. Passing push_back
        // an element of its own vector is valid even when it reallocates.
        for (int i = 0; i < 50; ++i)
            points.push_back(points[static_cast<std::size_t>(i * 7)]);
        const auto triangles = Triangulate(points);
        expectLocallyDelaunay(points, triangles);
    }
}

TEST(Triangulate, GridsWithCoCircularPoints) {
    // The last grid has a step that doubles cannot hold exactly, but the rounded values repeat
    // along each row and column. Every cell remains a rectangle with its corners on one circle.
    for (const auto& [nx, ny, step, x0] :
         {std::tuple{2, 2, 1.0, 0.0}, std::tuple{20, 15, 10.0, 0.0}, std::tuple{12, 12, 0.1, 4.5e6}}) {
        std::vector<TPoint2D> points;
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                points.push_back(TPoint2D{x0 + i * step, x0 + j * step});
        const auto triangles = Triangulate(points);
        expectDelaunay(points, triangles);
        // Either diagonal of a cell is acceptable, so only the count is fixed: two triangles per
        // cell, for example 2 * 19 * 14 = 532 for the 20 by 15 grid.
        EXPECT_EQ(triangles.size(), std::size_t(2 * (nx - 1) * (ny - 1)));
    }
}

TEST(Triangulate, PointsOnOneCircle) {
    std::vector<TPoint2D> points;
    for (int i = 0; i < 36; ++i)
        points.push_back({std::cos(i * std::numbers::pi / 18), std::sin(i * std::numbers::pi / 18)});
    const auto triangles = Triangulate(points);
    // A convex polygon with n corners always splits into n - 2 triangles, here 36 - 2, whichever
    // diagonals are chosen. Rounding moves the points slightly off the circle, which the tolerance
    // in expectDelaunay absorbs.
    EXPECT_EQ(triangles.size(), 34u);
    expectDelaunay(points, triangles);
}

TEST(Triangulate, CollinearRunsAndNearlyFlatHull) {
    std::vector<TPoint2D> points;
    for (int i = 0; i <= 50; ++i)
        points.push_back({double(i), 0.0}); // a collinear run along the hull
    // At i = 0 and i = 50 the height is 0, so both ends repeat points of the run above. The arc
    // peaks at i = 25 with 6.25e-5.
    for (int i = 0; i <= 50; ++i)
        points.push_back({double(i), 1e-7 * i * (50 - i)}); // a nearly flat arc above it
    // The sag is at most 6.25e-9 at i = 25, yet each of these points is still a true corner of the
    // hull.
    for (int i = 0; i <= 50; ++i)
        points.push_back({double(i), -5 - 1e-11 * i * (50 - i)}); // and a flatter one below
    const auto triangles = Triangulate(points);
    expectDelaunay(points, triangles);
}

TEST(Triangulate, RepeatedPointsUseTheFirstIndex) {
    auto points = randomPoints(60, 9, 0, 0, 100);
    // Taken before the copies are appended, so it is also the first index that no triangle may
    // use.
    const std::size_t distinct = points.size();
    points.push_back(points[3]);
    points.push_back(points[17]);
    points.push_back(points[3]);
    const auto triangles = Triangulate(points);
    expectDelaunay(points, triangles);
    for (const TTriangle& t : triangles) {
        EXPECT_LT(t.V1, int(distinct));
        EXPECT_LT(t.V2, int(distinct));
        EXPECT_LT(t.V3, int(distinct));
    }
}

TEST(FitPlane, ClosedOutlineOfThreePointsGivesTheirPlane) {
    // The last record repeats the first to close the outline. With z = A*x + B*y + C, the corners
    // give C = 1, A = (6 - 1) / 10 = 0.5 and B = (-3 - 1) / 20 = -0.2.
    const std::vector<TPoint3D> closed{{0, 0, 1}, {10, 0, 6}, {0, 20, -3}, {0, 0, 1}};
    double A = 0, B = 0, C = 0;
    ASSERT_TRUE(FitPlane(closed, A, B, C));
    EXPECT_NEAR(A, 0.5, 1e-12);
    EXPECT_NEAR(B, -0.2, 1e-12);
    EXPECT_NEAR(C, 1.0, 1e-12);
    // Without the closing record the same three corners are refused, so callers must pass the
    // outline closed.
    EXPECT_FALSE(FitPlane(std::span(closed).first(3), A, B, C));
}

TEST(FitPlane, ReproducesAPlaneAndRefusesALine) {
    std::vector<TPoint3D> points;
    for (int i = 0; i < 30; ++i) {
        const float x = float(1000 + (i * 37) % 101), y = float(2000 + (i * 53) % 97);
        // Coordinates are whole numbers, so each height is a multiple of 0.25 that float holds
        // exactly. The fit can then be held to 1e-9.
        points.push_back({x, y, 0.5f * x - 0.25f * y + 10.0f});
    }
    points.push_back(points.front());
    double A = 0, B = 0, C = 0;
    ASSERT_TRUE(FitPlane(points, A, B, C));
    EXPECT_NEAR(A, 0.5, 1e-9);
    EXPECT_NEAR(B, -0.25, 1e-9);
    // C is the height at the origin, over a thousand units from the data, so small slope errors
    // are magnified and the tolerance is wider.
    EXPECT_NEAR(C, 10.0, 1e-6);

    // Seen from above, these points all lie on x = y, so many planes fit equally well, whatever
    // their heights.
    const std::vector<TPoint3D> line{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 5}, {0, 0, 0}};
    A = B = C = 7;
    EXPECT_FALSE(FitPlane(line, A, B, C));
    // A refusal leaves the caller's earlier value in place.
    EXPECT_EQ(A, 7);
}

TEST(InterpolateOnTriangles, ReproducesAPlaneInsideAndOutside) {
    auto plane = [](double x, double y) { return 2.0 * x - 3.0 * y + 5.0; };
    std::vector<TTrianglePts> triangles;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            auto p = [&](int a, int b) { return TPoint3D{float(a), float(b), float(plane(a, b))}; };
            // Each unit cell is split along its rising diagonal, giving 32 triangles that cover
            // the square from 0 to 4.
            triangles.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
            triangles.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
        }
    // The queries include points on a diagonal and on shared corners, where several triangles
    // qualify. The last two lie outside and must continue the plane: (9,-2) gives 18 + 6 + 5 = 29.
    for (const auto& [x, y] :
         {std::pair{0.5, 0.25}, {3.9, 3.9}, {2.0, 2.0}, {0.0, 0.0}, {-5.0, 1.5}, {9.0, -2.0}}) {
        double z = 0;
        ASSERT_TRUE(InterpolateOnTriangles(triangles, x, y, z));
        EXPECT_NEAR(z, plane(x, y), 1e-9) << x << "," << y;
    }
    double z = 0;
    EXPECT_FALSE(InterpolateOnTriangles(std::vector<TTrianglePts>{}, 0, 0, z));
}

TEST(FitPlane, DoublePrecisionPointsKeepUtmDecimals) {
    // Single precision holds about 0.5 at 5,000,000: only the double records keep millimetres.
    const auto plane = [](double x, double y) {
        return 0.01 * (x - 500000.0) - 0.02 * (y - 5000000.0) + 312.3456;
    };
    std::vector<TPoint> points;
    for (const auto& [x, y] : {std::pair{500000.123, 5000000.456},
                               {500250.789, 5000010.111},
                               {500240.5, 5000300.25},
                               {500005.75, 5000290.125},
                               {500000.123, 5000000.456}})
        points.push_back({x, y, plane(x, y)});
    double A = 0, B = 0, C = 0;
    ASSERT_TRUE(FitPlane(points, A, B, C));
    EXPECT_NEAR(A, 0.01, 1e-10);
    EXPECT_NEAR(B, -0.02, 1e-10);
    // The plane is compared near the data rather than through C, since a slope error of 1e-10 in B
    // alone would move C by 5e-4 at a northing of five million.
    EXPECT_NEAR(A * 500123.0 + B * 5000123.0 + C, plane(500123.0, 5000123.0), 1e-6);

    // The two triangles share the diagonal from the first to the third point and cover the
    // outline. The second query below lies well outside them.
    std::vector<TrianglePoints> triangles{{points[0], points[1], points[2]},
                                          {points[0], points[2], points[3]}};
    for (const auto& [x, y] : {std::pair{500100.0001, 5000100.0002}, {499000.5, 5001000.5}}) {
        double z = 0;
        ASSERT_TRUE(InterpolateOnTriangles(triangles, x, y, z));
        EXPECT_NEAR(z, plane(x, y), 1e-6) << x << "," << y;
    }
}

TEST(InterpolateOnTriangles, DegenerateTriangleGivesNoNaN) {
    // The corners are collinear in plan, so the area is zero and weights obtained by dividing by
    // it would not be finite.
    const std::vector<TTrianglePts> flat{{{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}};
    double z = 0;
    ASSERT_TRUE(InterpolateOnTriangles(flat, 1.0, 1.0, z));
    EXPECT_EQ(z, 2.0);
    // Off the line no height is uniquely right, so any finite result is accepted.
    ASSERT_TRUE(InterpolateOnTriangles(flat, 5.0, 0.0, z));
    EXPECT_TRUE(std::isfinite(z));
}

TEST(VectorHelpers, DistancesAnglesAndRotations) {
    // A segment of zero length counts as a point. The later cases cover a foot inside the segment
    // and one beyond each end, where the nearest end gives a 3-4-5 distance.
    EXPECT_DOUBLE_EQ(DistanceToSegment({0, 1}, {0, 0}, {0, 0}), 1.0);
    EXPECT_DOUBLE_EQ(DistanceToSegment({5, 3}, {0, 0}, {10, 0}), 3.0);
    EXPECT_DOUBLE_EQ(DistanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5.0);
    EXPECT_DOUBLE_EQ(DistanceToSegment({13, 4}, {0, 0}, {10, 0}), 5.0);

    EXPECT_DOUBLE_EQ(VectorAngle2D({1, 0}, {0, 1}), std::numbers::pi / 2);
    // The angle is measured counter-clockwise from the first vector to the second, so swapping
    // them gives the rest of the full turn, not a negative angle.
    EXPECT_DOUBLE_EQ(VectorAngle2D({0, 1}, {1, 0}), 3 * std::numbers::pi / 2);
    // The angle is a tiny negative number, and adding a full turn to it rounds to exactly 2 pi.
    // The result must still stay below that bound.
    const double almostFull = VectorAngle2D({1, 0}, {1, -1e-300});
    EXPECT_GE(almostFull, 0.0);
    EXPECT_LT(almostFull, 2 * std::numbers::pi);

    // The first argument is the centre: turning (2,1) a quarter turn counter-clockwise about (1,1)
    // gives (1,2), while the reverse roles would give (2,0).
    const TPoint2D r = RotatePoint2D({1, 1}, {2, 1}, std::numbers::pi / 2);
    EXPECT_NEAR(r.X, 1.0, 1e-15);
    EXPECT_NEAR(r.Y, 2.0, 1e-15);

    // The W values 5 and 7 must not affect the product, and W of the result is zero.
    const TVector3D c = CrossProduct3D({1, 0, 0, 5}, {0, 1, 0, 7});
    EXPECT_EQ(c.X, 0.0f);
    EXPECT_EQ(c.Y, 0.0f);
    EXPECT_EQ(c.Z, 1.0f);
    EXPECT_EQ(c.W, 0.0f);
    EXPECT_NEAR(VectorAngleCos({1, 0, 0, 0}, {1, 1, 0, 0}), std::sqrt(0.5), 1e-7);
    // The larger index stays first, so the edge keeps the order it was given.
    EXPECT_EQ(MakeEdge(3, 1).P1, 3);
    EXPECT_EQ(MakePoint2D(2, 4).Y, 4);
}

} // namespace
} // namespace kelb
