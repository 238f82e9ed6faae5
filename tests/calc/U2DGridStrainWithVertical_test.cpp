// Ground strains by finite differences over a grid.
#include "calc/U2DGridStrainWithVertical.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kelb {
namespace {

QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EGridStrainException& e) {
        return e.message();
    }
    return {};
}

// A grid of nx x ny nodes at (x0 + i h, y0 + j h) with the displacement field u(x, y) given
// relative to the grid's centre.
T2DGridStrainSolver makeGrid(int nx, int ny, double x0, double y0, double h,
                             const std::function<GridVector3D(double, double)>& u) {
    T2DGridStrainSolver solver(nx, ny);
    const double cx = (nx - 1) * h / 2, cy = (ny - 1) * h / 2;
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) {
            const double dx = (i - 1) * h, dy = (j - 1) * h;
            solver.SetNode(i, j, {x0 + dx, y0 + dy, 100}, u(dx - cx, dy - cy), i * 1000 + j, false);
        }
    return solver;
}

TEST(T2DGridStrainSolver, DimensionsIndicesAndSpacingAreChecked) {
    EXPECT_EQ(
        messageOf([] { T2DGridStrainSolver s(1, 5); }),
        "Ground Strain Calculation: Grid dimensions must be at least 2x2 to compute spatial derivatives.");
    T2DGridStrainSolver s(2, 2);
    EXPECT_EQ(messageOf([&] { s.SetNode(3, 1, {}, {}, 1, false); }),
              "Ground Strain Calculation: Grid node index out of bounds.");
    EXPECT_EQ(messageOf([&] { s.GetNode(0, 1); }),
              "Ground Strain Calculation: Grid node index out of bounds. -GetNode");
    EXPECT_FALSE(messageOf([&] { s.SetNode(1, 1, {0, 0, 0}, {NAN, 0, 0}, 1, false); }).isEmpty());

    s.SetNode(1, 1, {0, 0, 0}, {0, 0, 0}, 1, false);
    s.SetNode(2, 1, {0, 0, 0}, {0, 0, 0}, 2, false); // same X as its neighbour
    s.SetNode(1, 2, {0, 10, 0}, {0, 0, 0}, 3, false);
    s.SetNode(2, 2, {10, 10, 0}, {0, 0, 0}, 4, false);
    EXPECT_EQ(messageOf([&] { s.CalculateStrains(); }),
              "Ground Strain Calculation: Zero grid spacing along X-axis at (1, 1).");

    T2DGridStrainSolver t(2, 3);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 3; ++j)
            t.SetNode(i, j, {10.0 * i, j == 3 ? 20.0 : 10.0 * j, 0}, {0, 0, 0}, i * 10 + j, false);
    // Row 3 lies on row 2: the central difference of row 2 still spans rows 1 and 3, the
    // one-sided one of row 3 does not.
    EXPECT_EQ(messageOf([&] { t.CalculateStrains(); }),
              "Ground Strain Calculation: Zero grid spacing along Y-axis at (1, 3).");
}

TEST(T2DGridStrainSolver, UniformAndLinearFieldsIncludingBorders) {
    T2DGridStrainSolver uniform = makeGrid(2, 2, 0, 0, 5, [](double, double) {
        return GridVector3D{0.3, -0.2, -1.5};
    });
    uniform.CalculateStrains();
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            const auto strain = uniform.GetNode(i, j).Strain;
            ASSERT_TRUE(strain.has_value());
            EXPECT_EQ(strain->Exx_WithVertical, 0.0);
            EXPECT_EQ(strain->Eyy_WithVertical, 0.0);
            EXPECT_EQ(strain->GammaXY_WithVertical, 0.0);
        }

    const double a = 2.5e-3;
    T2DGridStrainSolver linear = makeGrid(6, 4, 0, 0, 10, [a](double x, double) {
        return GridVector3D{a * x, 0, 0};
    });
    linear.CalculateStrains();
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 4; ++j)
            EXPECT_NEAR(linear.GetNode(i, j).Strain->Exx_Linear, a, 1e-15);
}

TEST(T2DGridStrainSolver, SmoothFieldAtUtmCoordinatesMatchesAnalyticStrains) {
    // Quadratic fields: central differences are exact for them, so interior nodes must agree with
    // the analytic strains to rounding. At UTM-sized coordinates single precision would lose
    // several per cent here.
    const double ax = 1e-5, bx = 3e-6, ay = -2e-6, by = 4e-6, w1 = -1e-3, w2 = 2e-5;
    auto field = [=](double x, double y) {
        return GridVector3D{ax * x * x + bx * x * y, ay * x * y + by * y * y, w1 * x + w2 * y * y};
    };
    const int n = 21;
    const double h = 2.5;
    T2DGridStrainSolver solver = makeGrid(n, n, 512345.0, 4512345.0, h, field);
    solver.CalculateStrains();
    const double c = (n - 1) * h / 2;
    for (int i = 2; i < n; ++i)
        for (int j = 2; j < n; ++j) {
            const double x = (i - 1) * h - c, y = (j - 1) * h - c;
            const double exx = 2 * ax * x + bx * y, eyy = ay * x + 2 * by * y;
            const double gxy = bx * x + ay * y;
            const double sx = w1, sy = 2 * w2 * y;
            const auto s = solver.GetNode(i, j).Strain;
            ASSERT_TRUE(s.has_value());
            EXPECT_NEAR(s->Exx_Linear, exx, 1e-12);
            EXPECT_NEAR(s->Eyy_Linear, eyy, 1e-12);
            EXPECT_NEAR(s->GammaXY_Linear, gxy, 1e-12);
            EXPECT_NEAR(s->Exx_WithVertical, exx + sx * sx / 2, 1e-12);
            EXPECT_NEAR(s->Eyy_WithVertical, eyy + sy * sy / 2, 1e-12);
            EXPECT_NEAR(s->GammaXY_WithVertical, gxy + sx * sy, 1e-12);
        }
    EXPECT_EQ(solver.origin().X, 512345.0);
}

TEST(T2DGridStrainSolver, NullNodesGetNoStrainAndDoNotDisturbNeighbours) {
    const double a = 1e-3;
    T2DGridStrainSolver solver(5, 3);
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 3; ++j) {
            const bool isNull = (i == 3 && j == 2);
            solver.SetNode(i, j, {1000.0 + 10 * i, 2000.0 + 10 * j, 0}, {a * 10 * i, -a * 10 * j, 0},
                           i * 10 + j, isNull);
        }
    solver.CalculateStrains();
    EXPECT_FALSE(solver.GetNode(3, 2).Strain.has_value());
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 3; ++j) {
            const auto s = solver.GetNode(i, j).Strain;
            if (i == 3) {
                // The null node itself, and the border nodes whose only neighbour along Y it is.
                EXPECT_FALSE(s.has_value()) << j;
                continue;
            }
            ASSERT_TRUE(s.has_value()) << i << "," << j;
            EXPECT_NEAR(s->Exx_Linear, a, 1e-12) << i << "," << j;
            EXPECT_NEAR(s->Eyy_Linear, -a, 1e-12) << i << "," << j;
            EXPECT_NEAR(s->GammaXY_Linear, 0.0, 1e-12) << i << "," << j;
        }

    // A node whose only neighbours along X are null has no strain; unset nodes count as null.
    T2DGridStrainSolver sparse(3, 2);
    sparse.SetNode(2, 1, {10, 0, 0}, {1, 0, 0}, 1, false);
    sparse.SetNode(2, 2, {10, 10, 0}, {1, 0, 0}, 2, false);
    sparse.CalculateStrains();
    EXPECT_FALSE(sparse.GetNode(2, 1).Strain.has_value());
    EXPECT_TRUE(sparse.GetNode(1, 1).isNull);
}

} // namespace
} // namespace kelb
