// Tests of the drawing model: layers and their flags, entities by layer, extents and outlines.
#include "platform/cad/drawing.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat::cad;

namespace {

Polyline outline(std::vector<Vertex> vertices, bool closed) {
    Polyline p;
    p.vertices = std::move(vertices);
    p.closed = closed;
    return p;
}

void expectExtents(const std::optional<Extents>& e, double xmin, double ymin, double xmax, double ymax) {
    // A failed ASSERT leaves only this helper, which is enough to keep the lines below from
    // reading an empty optional; the calling test goes on.
    ASSERT_TRUE(e.has_value());
    EXPECT_NEAR(e->xmin, xmin, 1e-9);
    EXPECT_NEAR(e->ymin, ymin, 1e-9);
    EXPECT_NEAR(e->xmax, xmax, 1e-9);
    EXPECT_NEAR(e->ymax, ymax, 1e-9);
}

} // namespace

TEST(Drawing, LayerByNameAddsOnceAndNamesCompareWithCase) {
    Drawing d;
    const int points = d.layerByName("_KELB_Points");
    EXPECT_EQ(d.layerByName("_KELB_Points"), points);
    const int other = d.layerByName("_kelb_points");
    EXPECT_NE(other, points);
    // Two names give two layers, so a new drawing starts with none, not even "0".
    EXPECT_EQ(d.layerCount(), 2);
    EXPECT_TRUE(d.layer(points).isShown());
    EXPECT_EQ(d.layer(points).color, Color::fromIndex(7));
    EXPECT_EQ(d.findLayer("missing"), -1);
    EXPECT_THROW(d.layerByName(""), plat::Error);
    Layer again;
    again.name = "_KELB_Points";
    // Adding a layer under a name in use is an error, whereas layerByName hands back the existing
    // one.
    EXPECT_THROW(d.addLayer(again), plat::Error);
}

TEST(Drawing, ShowingAndHidingLayersChangesWhatCountsForTheExtents) {
    Drawing d;
    d.add("0", Point{{0, 0, 0}});
    // Adding an entity creates its layer when the name is new, which is why findLayer can find
    // "Far" next.
    d.add("Far", Point{{100, 50, 0}});
    const int far = d.findLayer("Far");
    expectExtents(d.extents(), 0, 0, 100, 50);

    const quint64 before = d.revision();
    // Hiding sets both flags, frozen and not visible, so undoing it by single flags takes both
    // calls further down.
    d.setLayerShown(far, false);
    EXPECT_TRUE(d.layer(far).frozen);
    EXPECT_FALSE(d.layer(far).visible);
    EXPECT_GT(d.revision(), before);
    // One point still has extents, a box of no size; this differs from the empty result at the
    // end, when no layer is shown.
    expectExtents(d.extents(), 0, 0, 0, 0);
    expectExtents(d.extents(ExtentsScope::AllLayers), 0, 0, 100, 50);

    // Visible but frozen is still hidden.
    d.setLayerVisible(far, true);
    EXPECT_FALSE(d.layer(far).isShown());
    d.setLayerFrozen(far, false);
    EXPECT_TRUE(d.layer(far).isShown());
    d.setLayerShown(d.findLayer("0"), false);
    d.setLayerShown(far, false);
    EXPECT_FALSE(d.extents().has_value());
}

TEST(Drawing, EntitiesMoveBetweenLayersAndAreRemovedByLayer) {
    // Open outlines moved to a layer of their own, then one layer cleared: what the layer tools
    // and the tool drawings do.
    Drawing d;
    const int plan = d.layerByName("Plan");
    d.add("Plan", outline({{0, 0}, {1, 0}, {1, 1}}, true));
    d.add("Plan", outline({{5, 5}, {6, 6}}, false));
    d.add("Plan", Point{{3, 3, 0}});
    d.add("Other", outline({{9, 9}, {8, 8}}, false), Color(), 42);
    const int open = d.layerByName("_KELB_Open_PolyLines");
    int moved = 0;
    for (int i : d.entitiesOnLayer(plan)) {
        const Polyline* p = d.entity(i).polyline();
        if (p && !p->closed) {
            // Changing the layer leaves the entity at its index, so the indexes being walked stay
            // valid; removal, tested below, does renumber.
            d.setEntityLayer(i, open);
            ++moved;
        }
    }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(d.entitiesOnLayer(plan), (std::vector<int>{0, 2}));
    EXPECT_EQ(d.entitiesOnLayer(open), (std::vector<int>{1}));

    // Entities 0 and 2 go, so the old 1 becomes 0 and the old 3 becomes 1. Indexes taken before a
    // removal must not be used after it.
    EXPECT_EQ(d.removeEntitiesOnLayer(plan), 2);
    ASSERT_EQ(d.entityCount(), 2);
    EXPECT_EQ(d.entity(0).layer, open);
    EXPECT_EQ(d.entity(1).tag, 42) << "later entities move forward with their data";
    EXPECT_EQ(d.removeEntitiesOnLayer(plan), 0);
    EXPECT_THROW(d.setEntityLayer(0, 99), plat::Error);
    EXPECT_THROW(d.addEntity(Entity{Point{}, 99}), plat::Error);
    // A bad entity index gives the standard library's exception, unlike a bad layer index, which
    // gives plat::Error.
    EXPECT_THROW(d.entity(5), std::out_of_range);
}

TEST(Drawing, ExtentsFollowArcsBulgesWidthsAndCircles) {
    struct Case {
        const char* what;
        Entity::Shape shape;
        Extents expected;
    };
    // Arcs run counterclockwise in degrees, so 45 to 135 passes 90 and reaches y = 2, above its
    // ends at √2. A bulge is the tangent of a quarter of the arc's angle: 1 is a half circle, here
    // of radius 1 below the chord. The closing segment takes the last vertex's bulge; -1 on the
    // way down from (0, 2) swings out to x = 1. A width of 2 adds 1 on every side, past the ends
    // too, giving x from -1 to 11.
    const Case cases[] = {
        {"circle", Circle{{10, 20, 0}, 5}, {5, 15, 15, 25}},
        {"arc through 90 degrees",
         Arc{{0, 0, 0}, 2, 45, 135},
         {-std::sqrt(2.0), std::sqrt(2.0), std::sqrt(2.0), 2}},
        {"arc across 0 degrees", Arc{{0, 0, 0}, 1, 270, 90}, {0, -1, 1, 1}},
        {"half-circle bulge", outline({{0, 0, 0, 1}, {2, 0, 0, 0}}, false), {0, -1, 2, 0}},
        {"closing segment's bulge", outline({{0, 0}, {0, 2, 0, -1}}, true), {0, 0, 1, 2}},
        {"widths", outline({{0, 0, 0, 0, 2, 2}, {10, 0}}, false), {-1, -1, 11, 1}},
        {"point", Point{{3, 4, 5}}, {3, 4, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Entity e{c.shape};
        expectExtents(entityExtents(e), c.expected.xmin, c.expected.ymin, c.expected.xmax, c.expected.ymax);
    }
    // Shapes without any points have no extents, rather than a box at the origin.
    EXPECT_FALSE(entityExtents(Entity{Hatch{}}).has_value());
    EXPECT_FALSE(entityExtents(Entity{Polyline{}}).has_value());
}

TEST(Drawing, TessellateFollowsArcsAndClosesClosedOutlines) {
    const std::vector<QPointF> half = tessellate({{0, 0, 0, 1}, {2, 0}}, false, 10);
    // A half circle in steps of 10 degrees makes 18 pieces and so 19 points; point 9 is the
    // middle, at (1, -1).
    ASSERT_EQ(half.size(), 19u);
    EXPECT_EQ(half.front(), QPointF(0, 0));
    EXPECT_EQ(half.back(), QPointF(2, 0));
    for (const QPointF& p : half)
        EXPECT_NEAR(std::hypot(p.x() - 1, p.y()), 1.0, 1e-12);
    EXPECT_LT(half[9].y(), -0.99) << "a positive bulge turns counterclockwise: below a chord running east";

    const std::vector<QPointF> square = tessellate({{0, 0}, {1, 0}, {1, 1}}, true);
    // A closed outline repeats its first point at the end, so three vertices give four points.
    EXPECT_EQ(square, (std::vector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
}

TEST(Drawing, TextsKeepDxfNotationAndTakePlainText) {
    Text t;
    t.setPlainText("Line 1\nC:\\maps {A}");
    // In the stored notation a line break is \P, and backslashes and braces get a backslash in
    // front; the C++ literal doubles each backslash once more.
    EXPECT_EQ(t.content, "Line 1\\PC:\\\\maps \\{A\\}");
    EXPECT_EQ(t.plainText(), "Line 1\nC:\\maps {A}");
    Text one;
    one.type = Text::Type::Text;
    one.setPlainText("45% of\npanel");
    // The single-line type cannot hold a break, so it becomes a space and the text does not come
    // back unchanged.
    EXPECT_EQ(one.plainText(), "45% of panel");
}

TEST(Drawing, HatchPatternLineSpacingIsTheOffsetAcrossTheLines) {
    // The offset is in drawing coordinates: for lines at +45 degrees (d, d) runs along them.
    EXPECT_NEAR((HatchPatternLine{45, 0, 0, 25, 25, {}}.spacing()), 0.0, 1e-12);
    // For lines at -45 degrees the offset (25, 25) is square to them, so all of its length counts:
    // 25·√2, about 35.36.
    EXPECT_NEAR((HatchPatternLine{-45, 0, 0, 25, 25, {}}.spacing()), 25 * std::sqrt(2.0), 1e-12);
    // Pattern file offsets are given along and across the line, so they are turned by its angle:
    // (0, 3.175) at 45 degrees becomes about (-2.245, 2.245).
    const HatchPatternLine ansi31 = HatchPatternLine::fromPatternFile(45, 0, 0, 0, 3.175);
    EXPECT_NEAR(ansi31.spacing(), 3.175, 1e-12);
    EXPECT_NEAR(ansi31.offsetX, -3.175 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(ansi31.offsetY, 3.175 / std::sqrt(2.0), 1e-12);
}

TEST(Drawing, EffectiveColourComesFromTheLayerUnlessSet) {
    Drawing d;
    Layer red;
    red.name = "Red";
    red.color = Color::fromIndex(1);
    d.addLayer(red);
    d.add("Red", Point{});
    d.add("Red", Point{}, Color::fromRgb(1, 2, 3));
    d.add("Red", Point{}, Color::byBlock());
    EXPECT_EQ(d.effectiveColor(d.entity(0)), Color::fromIndex(1));
    EXPECT_EQ(d.effectiveColor(d.entity(1)), Color::fromRgb(1, 2, 3));
    // By-block does not fall back to the layer's red: an entity outside a block gets index 7.
    EXPECT_EQ(d.effectiveColor(d.entity(2)), Color::fromIndex(7));
}
