// Influence edge integrals and the parallel outline offset.
#include "calc/infl_calc.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelb {
namespace {

constexpr double kPi = 3.141592653589793;

// influenceE is the area under influenceG from 0 to u, so it is odd and tends to 0.5. Its values
// are held to 1e-7 against erf(sqrt(pi) u) / 2, but the symmetry is held to rounding, so broken
// sign handling shows even where the value is close enough.
TEST(RectInfluence, ErrorFunctionValuesAndSymmetry) {
    EXPECT_NEAR(influenceE(0.0), 0.0, 1e-7);
    EXPECT_NEAR(influenceE(3.0), 0.5, 5e-8);
    for (double u = -4.0; u <= 4.0; u += 0.05) {
        EXPECT_DOUBLE_EQ(influenceE(u), -influenceE(-u)) << u;
        EXPECT_NEAR(influenceE(u), std::erf(std::sqrt(kPi) * u) / 2, 1e-7) << u;
        EXPECT_DOUBLE_EQ(influenceG(u), std::exp(-kPi * u * u));
    }
}

// The G values come back with the second and third arguments swapped, the E values in argument
// order. G is even, so the arguments need different magnitudes for a swap to show.
TEST(RectInfluence, ResultOrderIsG1G3G2G4ThenE1E2E3E4) {
    const double u[4] = {-0.7, 0.2, 1.1, -1.9};
    const auto r = RectInfluence(u[0], u[1], u[2], u[3]);
    EXPECT_EQ(r[0], influenceG(u[0]));
    EXPECT_EQ(r[1], influenceG(u[2]));
    EXPECT_EQ(r[2], influenceG(u[1]));
    EXPECT_EQ(r[3], influenceG(u[3]));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r[4 + i], influenceE(u[i]));
}

// A failed size check leaves only this helper, which keeps the loop from reading past the shorter
// outline; the calling test goes on.
void expectOutline(const TPolyline& actual, const TPolyline& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].X, expected[i].X, 1e-12) << "vertex " << i;
        EXPECT_NEAR(actual[i].Y, expected[i].Y, 1e-12) << "vertex " << i;
    }
}

TEST(OffsetPolygon, ConvexConcaveAndClockwiseOutlines) {
    const TPolyline square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // A positive distance moves each edge to the left of its direction: the bottom edge rises to y
    // = 0.1, the left edge shifts to x = 0.1, and they meet at (0.1, 0.1).
    expectOutline(OffsetPolygon(square, 0.1), {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
    expectOutline(OffsetPolygon(square, -0.1), {{-0.1, -0.1}, {1.1, -0.1}, {1.1, 1.1}, {-0.1, 1.1}});

    const TPolyline clockwise{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Left of a clockwise edge is the outside, so the same positive distance enlarges this square.
    expectOutline(OffsetPolygon(clockwise, 0.1), {{-0.1, -0.1}, {-0.1, 1.1}, {1.1, 1.1}, {1.1, -0.1}});

    // An L shape, counter-clockwise, with its re-entrant corner at (1, 1).
    const TPolyline concave{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    expectOutline(OffsetPolygon(concave, 0.25),
                  {{0.25, 0.25}, {1.75, 0.25}, {1.75, 0.75}, {0.75, 0.75}, {0.75, 1.75}, {0.25, 1.75}});

    // At UTM-sized coordinates the offset keeps its precision.
    TPolyline far;
    for (const TPoint2D& p : square)
        far.push_back({4.5e6 + 100 * p.X, 1.2e6 + 100 * p.Y});
    const TPolyline shrunk = OffsetPolygon(far, 10);
    // Neighbouring doubles near 4.5e6 lie about 1e-9 apart, so 1e-8 leaves room for only a few
    // rounding steps.
    EXPECT_NEAR(shrunk[0].X, 4.5e6 + 10, 1e-8);
    EXPECT_NEAR(shrunk[2].Y, 1.2e6 + 90, 1e-8);
}

TEST(OffsetPolygon, CollinearRepeatedAndSharpVertices) {
    // The middle vertex of three collinear ones moves along the common normal.
    const TPolyline straight{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    const TPolyline out = OffsetPolygon(straight, 0.5);
    EXPECT_NEAR(out[1].X, 1.0, 1e-12);
    EXPECT_NEAR(out[1].Y, 0.5, 1e-12);

    // A repeated vertex: the one whose incoming edge has zero length stays in place, the one whose
    // outgoing edge has zero length moves along the incoming edge's normal.
    const TPolyline repeated{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}};
    const TPolyline r = OffsetPolygon(repeated, 0.1);
    // Neither copy reaches the inset corner (0.9, 0.1), so repeats must go before an offset if the
    // result is to be parallel.
    EXPECT_NEAR(r[1].X, 1.0, 1e-12);
    EXPECT_NEAR(r[1].Y, 0.1, 1e-12);
    EXPECT_NEAR(r[2].X, 1.0, 1e-12);
    EXPECT_NEAR(r[2].Y, 0.0, 1e-12);

    // A very sharp corner moves far beyond the distance.
    const TPolyline sharp{{0, 0}, {100, 1}, {0, 2}};
    const TPolyline s = OffsetPolygon(sharp, 0.1);
    // Half the angle at the tip is about 0.01 rad, so the corner moves about 0.1 / 0.01 = 10.
    EXPECT_GT(std::hypot(s[1].X - 100, s[1].Y - 1), 5.0);
}

TEST(OffsetPolygon, BadInputGivesEmptyResultOrError) {
    EXPECT_TRUE(OffsetPolygon({}, 1).empty());
    EXPECT_TRUE(OffsetPolygon({{0, 0}, {1, 1}}, 1).empty());
    // Zero-area outlines give finite vertices.
    for (const TPolyline& flat : {TPolyline{{1, 1}, {1, 1}, {1, 1}}, TPolyline{{0, 0}, {1, 0}, {2, 0}}}) {
        for (const TPoint2D& p : OffsetPolygon(flat, 0.3)) {
            EXPECT_TRUE(std::isfinite(p.X));
            EXPECT_TRUE(std::isfinite(p.Y));
        }
    }
    // Unlike too few vertices, a coordinate or distance that is not finite throws.
    EXPECT_THROW(OffsetPolygon({{0, 0}, {1, 0}, {0, NAN}}, 1), plat::Error);
    EXPECT_THROW(OffsetPolygon({{0, 0}, {1, 0}, {0, 1}}, INFINITY), plat::Error);
}

TEST(IntersectLines, ParallelLinesLeaveTheResultUnset) {
    TPoint2D r{7, 7};
    // Each line is a point and a direction, not two points: (0, 1) with direction (2, 0) is
    // parallel to the X axis.
    EXPECT_FALSE(IntersectLines({0, 0}, {1, 0}, {0, 1}, {2, 0}, r));
    // A zero direction counts as parallel to everything.
    EXPECT_FALSE(IntersectLines({0, 0}, {0, 0}, {0, 1}, {1, 0}, r));
    EXPECT_EQ(r.X, 7);
    ASSERT_TRUE(IntersectLines({0, 0}, {1, 1}, {2, 0}, {0, 1}, r));
    EXPECT_DOUBLE_EQ(r.X, 2);
    EXPECT_DOUBLE_EQ(r.Y, 2);
    EXPECT_DOUBLE_EQ(vectorLength(normalized({3, 4})), 1.0);
    // A zero vector stays zero instead of becoming NaN through a division by its length.
    EXPECT_EQ(normalized({0, 0}).X, 0.0);
}

} // namespace
} // namespace kelb
