// Level labels: spacing along a line, upright text and no overlaps.
#include "platform/contour/contour_labels.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <numbers>

using namespace plat::contour;

namespace {

LabelLine straight(QPointF from, QPointF to, int segments, double width, double height) {
    LabelLine line;
    for (int i = 0; i <= segments; ++i)
        line.points.append(from + (to - from) * (double(i) / segments));
    line.labelWidth = width;
    line.labelHeight = height;
    return line;
}

} // namespace

TEST(ContourLabels, StraightLineGetsEvenlySpacedLabels) {
    LabelOptions options;
    options.spacing = 200;
    const auto labels = placeLabels({straight({0, 0}, {1000, 0}, 10, 50, 12)}, options);
    ASSERT_EQ(labels.size(), 5u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_NEAR(labels[i].position, 100 + 200.0 * i, 1e-9);
        EXPECT_NEAR(labels[i].centre.x(), 100 + 200.0 * i, 1e-9);
        EXPECT_NEAR(labels[i].centre.y(), 0, 1e-12);
        EXPECT_NEAR(labels[i].angle, 0, 1e-12);
        EXPECT_EQ(labels[i].line, 0);
    }
}

TEST(ContourLabels, TextNeverReadsUpsideDown) {
    const auto down = placeLabels({straight({0, 100}, {0, -100}, 4, 20, 8)});
    ASSERT_EQ(down.size(), 1u);
    EXPECT_NEAR(down[0].angle, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(down[0].centre.y(), 0, 1e-9); // a line shorter than the spacing: in its middle
    const auto left = placeLabels({straight({100, 0}, {-100, 0}, 4, 20, 8)});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(left[0].angle, 0, 1e-12);
}

TEST(ContourLabels, ShortLinesGetNone) {
    EXPECT_TRUE(placeLabels({straight({0, 0}, {30, 0}, 3, 40, 10)}).empty());
    EXPECT_TRUE(placeLabels({LabelLine{{QPointF(0, 0)}, false, 10, 10}}).empty());
}

TEST(ContourLabels, ClosedLineKeepsTheSpacingAllRound) {
    LabelLine circle;
    circle.closed = true;
    const double radius = 100;
    for (int i = 0; i < 360; ++i)
        circle.points.append(QPointF(radius * std::cos(i * std::numbers::pi / 180),
                                     radius * std::sin(i * std::numbers::pi / 180)));
    circle.labelWidth = 30;
    circle.labelHeight = 10;
    LabelOptions options;
    options.spacing = 150;
    const auto labels = placeLabels({circle}, options);
    const double length = 360 * 2 * radius * std::sin(std::numbers::pi / 360);
    ASSERT_EQ(labels.size(), 4u); // 628 / 150
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double next = i + 1 < labels.size() ? labels[i + 1].position : labels[0].position + length;
        EXPECT_GE(next - labels[i].position, options.spacing - 1e-9);
        EXPECT_NEAR(std::hypot(labels[i].centre.x(), labels[i].centre.y()), radius, 0.1);
    }
}

TEST(ContourLabels, LabelsOfNeighbouringLinesDoNotOverlap) {
    // A lattice of horizontal and vertical lines closer together than the labels are long.
    std::vector<LabelLine> lines;
    for (int i = 0; i < 8; ++i) {
        lines.push_back(straight({0, 10.0 * i}, {400, 10.0 * i}, 40, 40, 12));
        lines.push_back(straight({15.0 * i, -20}, {15.0 * i, 380}, 40, 40, 12));
    }
    LabelOptions options;
    options.spacing = 60;
    options.padding = 1;
    const auto labels = placeLabels(lines, options);
    ASSERT_GT(labels.size(), 20u);
    // Horizontal labels are 42 x 14 boxes, vertical ones 14 x 42 (padding included).
    for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            auto half = [&](const LabelPlacement& l) {
                const bool vertical = std::abs(std::abs(l.angle) - std::numbers::pi / 2) < 1e-9;
                return vertical ? QPointF(7, 21) : QPointF(21, 7);
            };
            const QPointF a = half(labels[i]), b = half(labels[j]);
            const QPointF d = labels[i].centre - labels[j].centre;
            const bool apart =
                std::abs(d.x()) >= a.x() + b.x() - 1e-9 || std::abs(d.y()) >= a.y() + b.y() - 1e-9;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    // Each line's own labels keep the spacing.
    for (std::size_t i = 1; i < labels.size(); ++i) {
        if (labels[i].line == labels[i - 1].line) {
            EXPECT_GE(labels[i].position - labels[i - 1].position, options.spacing - 1e-9);
        }
    }
}

TEST(ContourLabels, SharpCornersAreAvoided) {
    // A zig-zag whose straight runs are shorter than a label gets no label.
    LabelLine zigzag;
    for (int i = 0; i < 40; ++i)
        zigzag.points.append(QPointF(i * 5.0, (i % 2) * 5.0));
    zigzag.labelWidth = 20;
    zigzag.labelHeight = 6;
    EXPECT_TRUE(placeLabels({zigzag}).empty());
}

TEST(ContourLabels, ALineWithAnInfiniteCoordinateGetsNoLabelAndEnds) {
    // A map of an extent of zero width scales its points to infinity; placing must not walk
    // such a line for ever.
    const double inf = std::numeric_limits<double>::infinity();
    LabelLine bad;
    bad.points = {QPointF(0, 0), QPointF(inf, 0)};
    bad.labelWidth = 20;
    bad.labelHeight = 8;
    LabelLine good;
    good.points = {QPointF(0, 50), QPointF(400, 50)};
    good.labelWidth = 20;
    good.labelHeight = 8;
    const std::vector<LabelPlacement> placed = placeLabels({bad, good});
    ASSERT_FALSE(placed.empty());
    for (const LabelPlacement& p : placed)
        EXPECT_EQ(p.line, 1);
}
