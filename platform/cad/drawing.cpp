// The drawing model: layers, entities, their extents and the outlines of bulged polylines.
#include "platform/cad/drawing.h"

#include "platform/cad/text_codes.h"
#include "platform/error.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat::cad {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Whether the counterclockwise sweep from `start` of `sweep` radians (0..2 pi) passes `angle`.
bool sweepContains(double start, double sweep, double angle) {
    // fmod keeps the sign of its first argument, so a negative difference is turned once more.
    // With start 270 degrees and angle 0, -270 becomes 90, which a sweep of 180 contains.
    double d = std::fmod(angle - start, 2 * std::numbers::pi);
    if (d < 0)
        d += 2 * std::numbers::pi;
    return d <= sweep;
}

// Grows `e` by the circular arc around (cx, cy) of radius r from `start` over `sweep` radians
// (counterclockwise when positive).
void includeArc(Extents& e, double cx, double cy, double r, double start, double sweep) {
    // A clockwise arc covers the same points as the counterclockwise one from its other end, and
    // sweepContains() expects a sweep that is not negative.
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    e.include(cx + r * std::cos(start), cy + r * std::sin(start));
    e.include(cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep));
    // An arc reaches its extremes at its ends or where it crosses an axis direction. From 45
    // degrees over 90 it passes 90, so its top is cy + r, above both ends.
    for (int q = 0; q < 4; ++q) {
        const double a = q * std::numbers::pi / 2;
        if (sweepContains(start, sweep, a))
            e.include(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

// The circle through the bulged segment from (x0, y0) to (x1, y1): centre, radius, start angle
// and signed sweep. False for a straight segment or one of zero length.
bool bulgeArc(double x0, double y0, double x1, double y1, double bulge, double& cx, double& cy, double& r,
              double& start, double& sweep) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double chord = std::hypot(dx, dy);
    // On this return the output arguments are left unset, so callers read them only after true.
    if (bulge == 0.0 || !std::isfinite(bulge) || chord == 0.0)
        return false;
    // The bulge is the tangent of a quarter of the sweep. The centre lies k chord lengths to the
    // left of the chord's midpoint, to the right when k is negative. From (0, 0) to (4, 0) with
    // bulge 0.5, k is 0.375, the centre (2, 1.5) and the radius 2.5; with bulge 1, k is 0 and the
    // centre is the midpoint.
    const double k = (1.0 - bulge * bulge) / (4.0 * bulge);
    cx = (x0 + x1) / 2 - dy * k;
    cy = (y0 + y1) / 2 + dx * k;
    r = chord * (1.0 + bulge * bulge) / (4.0 * std::abs(bulge));
    start = std::atan2(y0 - cy, x0 - cx);
    sweep = 4.0 * std::atan(bulge);
    // A minute bulge can push the centre or radius out of range; callers then treat the segment as
    // straight.
    return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r);
}

// Grows `e` by one outline. `any` tells whether `e` already holds a point and is carried from call
// to call, so that the loops of a hatch add up in one rectangle.
void includeVertices(Extents& e, bool& any, const std::vector<Vertex>& vertices, bool closed) {
    const std::size_t n = vertices.size();
    double maxWidth = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& v = vertices[i];
        if (!any) {
            // The first vertex replaces the default rectangle, which would otherwise pull the
            // origin into the extents.
            e = {v.x, v.y, v.x, v.y};
            any = true;
        }
        e.include(v.x, v.y);
        maxWidth = std::max({maxWidth, std::abs(v.startWidth), std::abs(v.endWidth)});
        // The last vertex's bulge counts only in a closed outline, where the modulo leads back to
        // vertex 0.
        if (i + 1 < n || closed) {
            const Vertex& w = vertices[(i + 1) % n];
            double cx, cy, r, start, sweep;
            if (bulgeArc(v.x, v.y, w.x, w.y, v.bulge, cx, cy, r, start, sweep))
                includeArc(e, cx, cy, r, start, sweep);
        }
    }
    // Half the greatest width is added on all four sides whatever the segments' directions, so the
    // result is an estimate that can be larger than the drawn outline.
    if (any && maxWidth > 0) {
        e.xmin -= maxWidth / 2, e.ymin -= maxWidth / 2;
        e.xmax += maxWidth / 2, e.ymax += maxWidth / 2;
    }
}

// Average glyphs are about 0.6 of the capital height wide and lines 5/3 of it apart, as in CAD
// programs' default fonts.
constexpr double kGlyphWidth = 0.6;

// The lines of a paragraph wrapped at spaces to at most `columns` characters where it can be.
QStringList wrapped(const QString& paragraph, qsizetype columns) {
    QStringList out;
    QString line;
    for (const QString& word : paragraph.split(u' ')) {
        // The 1 is the space between. With 10 columns "north wall" just fits (5 + 1 + 4), and a
        // further word starts a new line. A word longer than `columns` is not broken but gets a
        // line of its own.
        if (!line.isEmpty() && line.size() + 1 + word.size() > columns) {
            out << line;
            line = word;
        } else {
            line = line.isEmpty() ? word : line + u' ' + word;
        }
    }
    // Also reached with an empty line, so a blank paragraph still counts as one line in the text's
    // height.
    out << line;
    return out;
}

// A text's box estimated from its line count and longest line, lines wrapped at an MTEXT's
// reference width.
std::optional<Extents> textExtents(const Text& t) {
    QStringList lines = t.plainText().split(u'\n');
    if (t.type == Text::Type::MText && t.width > 0 && t.height > 0) {
        // At width 30 and height 2.5 a glyph is 1.5 wide, which gives 20 columns. The lower bound
        // of 1 covers a width smaller than one glyph.
        const qsizetype columns =
            std::max<qsizetype>(1, qsizetype(t.width / (kGlyphWidth * std::abs(t.height))));
        QStringList all;
        for (const QString& paragraph : lines)
            all << wrapped(paragraph, columns);
        lines = all;
    }
    qsizetype longest = 0;
    for (const QString& l : lines)
        longest = std::max(longest, l.size());
    const double h = std::abs(t.height);
    // The first line takes the capital height and each further one 5/3 of it: three lines of
    // height 3 are 3 + 2 * 5 = 13 tall.
    return textBox(t, longest * kGlyphWidth * h, h + (lines.size() - 1) * h * 5.0 / 3.0);
}

} // namespace

Extents textBox(const Text& t, double width, double height) {
    // Attachments run row by row from 1, so a % 3 is the column and a / 3 the row. BottomCenter is
    // 8: a is 7, column 1, row 2, which puts the left edge at -width / 2 and the top at `height`
    // above the insertion point.
    const int a = int(t.attachment) - 1;
    const double left = (a % 3 == 0) ? 0.0 : (a % 3 == 1 ? -width / 2 : -width);
    const double top = (a / 3 == 0) ? 0.0 : (a / 3 == 1 ? height / 2 : height);
    const double corners[4][2] = {
        {left, top}, {left + width, top}, {left, top - height}, {left + width, top - height}};
    // The corners are relative to the insertion point and turn around it; the result is the
    // axis-parallel rectangle around the turned box, so it is larger than the box at slanted
    // angles.
    const double c = std::cos(t.rotation * kDegree), s = std::sin(t.rotation * kDegree);
    Extents e{t.position.x, t.position.y, t.position.x, t.position.y};
    for (const auto& p : corners)
        e.include(t.position.x + p[0] * c - p[1] * s, t.position.y + p[0] * s + p[1] * c);
    return e;
}

// Only ever grows, so the rectangle must already hold a real point; a default one holds the
// origin.
void Extents::include(double x, double y) {
    xmin = std::min(xmin, x);
    ymin = std::min(ymin, y);
    xmax = std::max(xmax, x);
    ymax = std::max(ymax, y);
}

// Two opposite corners are enough, as both rectangles are parallel to the axes.
void Extents::include(const Extents& other) {
    include(other.xmin, other.ymin);
    include(other.xmax, other.ymax);
}

// Reaches only the vertices present now; those appended later keep their own widths.
void Polyline::setWidths(double start, double end) {
    for (Vertex& v : vertices) {
        v.startWidth = start;
        v.endWidth = end;
    }
}

QString Text::plainText() const {
    return type == Type::MText ? mtextToPlain(content) : textCodesToPlain(content);
}

void Text::setPlainText(const QString& text) {
    if (type == Type::MText) {
        content = plainToMText(text);
        return;
    }
    // One-line text: a line break cannot be stored, "%%" would start a control code.
    QString one = text;
    // The pair "\r\n" goes first, or it would become two spaces.
    one.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    // "%%%" is TEXT's code for one percent sign, so "100%" is stored as "100%%%" and
    // textCodesToPlain() is the way back.
    content = one.replace(QStringLiteral("%"), QStringLiteral("%%%"));
}

double HatchPatternLine::spacing() const {
    const double c = std::cos(angle * kDegree), s = std::sin(angle * kDegree);
    // Projects the offset onto the lines' normal (-sin, cos); the part along the lines drops out,
    // and the sign, which only tells the side, is removed.
    return std::abs(offsetY * c - offsetX * s);
}

HatchPatternLine HatchPatternLine::fromPatternFile(double angle, double baseX, double baseY, double shift,
                                                   double spacing) {
    const double c = std::cos(angle * kDegree), s = std::sin(angle * kDegree);
    HatchPatternLine line;
    line.angle = angle;
    line.baseX = baseX;
    line.baseY = baseY;
    // Turns (shift, spacing) from the line's own frame into drawing coordinates. For angle 45,
    // shift 0 and spacing 3.175 the offset is about (-2.245, 2.245), from which spacing() gets
    // 3.175 again.
    line.offsetX = shift * c - spacing * s;
    line.offsetY = shift * s + spacing * c;
    return line;
}

QString Entity::typeName() const {
    switch (kind()) {
    case EntityKind::Point:
        return QStringLiteral("POINT");
    case EntityKind::Line:
        return QStringLiteral("LINE");
    case EntityKind::Circle:
        return QStringLiteral("CIRCLE");
    case EntityKind::Arc:
        return QStringLiteral("ARC");
    case EntityKind::Polyline:
        return polyline()->type == Polyline::Type::LwPolyline ? QStringLiteral("LWPOLYLINE")
                                                              : QStringLiteral("POLYLINE");
    case EntityKind::Text:
        return text()->type == Text::Type::MText ? QStringLiteral("MTEXT") : QStringLiteral("TEXT");
    case EntityKind::Hatch:
        return QStringLiteral("HATCH");
    }
    return {};
}

int Drawing::findLayer(const QString& name) const {
    return mLayerIndex.value(name, -1);
}

// An empty name is never found, so it goes on to addLayer(), which throws.
int Drawing::layerByName(const QString& name) {
    const int found = findLayer(name);
    if (found >= 0)
        return found;
    Layer layer;
    layer.name = name;
    return addLayer(layer);
}

// Both checks come before the first change, so a refused layer leaves the drawing and its revision
// as they were. mLayers and mLayerIndex must grow together, as findLayer() looks only at the
// index.
int Drawing::addLayer(const Layer& layer) {
    if (layer.name.isEmpty())
        throw Error(QStringLiteral("A layer needs a name."));
    if (findLayer(layer.name) >= 0)
        throw Error(QStringLiteral("The drawing already has a layer named \"%1\".").arg(layer.name));
    mLayers.push_back(layer);
    mLayerIndex.insert(layer.name, int(mLayers.size()) - 1);
    ++mRevision;
    return int(mLayers.size()) - 1;
}

void Drawing::setLayerVisible(int index, bool visible) {
    checkLayer(index);
    mLayers[std::size_t(index)].visible = visible;
    ++mRevision;
}

void Drawing::setLayerFrozen(int index, bool frozen) {
    checkLayer(index);
    mLayers[std::size_t(index)].frozen = frozen;
    ++mRevision;
}

void Drawing::setLayerShown(int index, bool shown) {
    checkLayer(index);
    // Both flags are set because isShown() needs a layer that is on and thawed; changing one alone
    // could leave it hidden.
    mLayers[std::size_t(index)].visible = shown;
    mLayers[std::size_t(index)].frozen = !shown;
    ++mRevision;
}

void Drawing::setLayerColor(int index, Color color) {
    checkLayer(index);
    mLayers[std::size_t(index)].color = color;
    ++mRevision;
}

int Drawing::addEntity(Entity entity) {
    // Entities store bare layer indices, and extents() and effectiveColor() use them without a
    // range check, so every way of setting one here checks it first.
    checkLayer(entity.layer);
    mEntities.push_back(std::move(entity));
    ++mRevision;
    return int(mEntities.size()) - 1;
}

int Drawing::add(const QString& layerName, Entity::Shape shape, Color color, qint64 tag) {
    Entity e;
    e.shape = std::move(shape);
    // May add the layer before the entity, in which case the revision rises twice.
    e.layer = layerByName(layerName);
    e.color = color;
    e.tag = tag;
    return addEntity(std::move(e));
}

void Drawing::setEntityLayer(int index, int layer) {
    checkLayer(layer);
    // at() throws for a wrong entity index before anything is changed or the revision raised.
    mEntities.at(std::size_t(index)).layer = layer;
    ++mRevision;
}

void Drawing::replaceEntity(int index, Entity entity) {
    checkLayer(entity.layer);
    mEntities.at(std::size_t(index)) = std::move(entity);
    ++mRevision;
}

// Indices that callers hold past the first removed entity no longer fit afterwards. The revision
// rises once however many go, and stays when none does.
int Drawing::removeEntities(const std::function<bool(const Entity&)>& which) {
    const auto first = std::remove_if(mEntities.begin(), mEntities.end(), which);
    const int removed = int(mEntities.end() - first);
    mEntities.erase(first, mEntities.end());
    if (removed > 0)
        ++mRevision;
    return removed;
}

// The layer itself stays. An index that no entity uses, even one out of range, removes nothing and
// returns 0.
int Drawing::removeEntitiesOnLayer(int layer) {
    return removeEntities([layer](const Entity& e) { return e.layer == layer; });
}

std::vector<int> Drawing::entitiesOnLayer(int layer) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < mEntities.size(); ++i)
        if (mEntities[i].layer == layer)
            out.push_back(int(i));
    return out;
}

void Drawing::clear() {
    mLayers.clear();
    mLayerIndex.clear();
    mEntities.clear();
    // The revision goes on counting instead of returning to 0, so a view that remembers an earlier
    // number sees the change.
    ++mRevision;
}

std::optional<Extents> Drawing::extents(ExtentsScope scope) const {
    std::optional<Extents> all;
    for (const Entity& e : mEntities) {
        if (scope == ExtentsScope::ShownLayers && !mLayers[std::size_t(e.layer)].isShown())
            continue;
        const std::optional<Extents> one = entityExtents(e);
        if (!one)
            continue;
        // The first entity with an extent starts the rectangle, so the origin is not drawn into
        // it.
        if (all)
            all->include(*one);
        else
            all = one;
    }
    return all;
}

Color Drawing::effectiveColor(const Entity& entity) const {
    switch (entity.color.kind()) {
    case Color::Kind::ByLayer: {
        // The entity's layer must be an index into this drawing's layers. A layer colour that is
        // itself "by layer" or "by block" has nothing further to refer to, so it falls back to
        // index 7.
        const Color layerColor = mLayers[std::size_t(entity.layer)].color;
        return layerColor.kind() == Color::Kind::Index || layerColor.kind() == Color::Kind::Rgb
                   ? layerColor
                   : Color::fromIndex(7);
    }
    case Color::Kind::ByBlock:
        return Color::fromIndex(7);
    default:
        return entity.color;
    }
}

void Drawing::checkLayer(int index) const {
    if (index < 0 || index >= int(mLayers.size()))
        throw Error(QStringLiteral("The drawing has no layer number %1.").arg(index));
}

std::optional<Extents> entityExtents(const Entity& entity) {
    // std::visit needs an overload for each alternative of Entity::Shape, so a new kind of shape
    // does not compile until its extent is given here.
    struct Visitor {
        std::optional<Extents> operator()(const Point& p) const {
            return Extents{p.position.x, p.position.y, p.position.x, p.position.y};
        }
        std::optional<Extents> operator()(const Line& l) const {
            Extents e{l.start.x, l.start.y, l.start.x, l.start.y};
            e.include(l.end.x, l.end.y);
            return e;
        }
        std::optional<Extents> operator()(const Circle& c) const {
            const double r = std::abs(c.radius);
            return Extents{c.center.x - r, c.center.y - r, c.center.x + r, c.center.y + r};
        }
        std::optional<Extents> operator()(const Arc& a) const {
            // Brings the sweep into the range above 0 up to 360. From 350 to 10 the remainder is
            // -340, which becomes 20; equal angles, or 0 to 360, give a full circle.
            double sweep = std::fmod(a.endAngle - a.startAngle, 360.0);
            if (sweep <= 0)
                sweep += 360.0;
            const double r = std::abs(a.radius), a0 = a.startAngle * kDegree;
            const double x0 = a.center.x + r * std::cos(a0), y0 = a.center.y + r * std::sin(a0);
            Extents e{x0, y0, x0, y0};
            includeArc(e, a.center.x, a.center.y, r, a0, sweep * kDegree);
            return e;
        }
        std::optional<Extents> operator()(const Polyline& p) const {
            Extents e;
            bool any = false;
            includeVertices(e, any, p.vertices, p.closed);
            return any ? std::optional<Extents>(e) : std::nullopt;
        }
        std::optional<Extents> operator()(const Boxed<Text>& t) const { return textExtents(*t); }
        std::optional<Extents> operator()(const Boxed<Hatch>& h) const {
            Extents e;
            bool any = false;
            // Hatch boundaries are always taken as closed, so the bulge of a loop's last vertex
            // counts too.
            for (const HatchLoop& loop : h->loops)
                includeVertices(e, any, loop.vertices, true);
            return any ? std::optional<Extents>(e) : std::nullopt;
        }
    };
    return std::visit(Visitor{}, entity.shape);
}

std::vector<QPointF> tessellate(const std::vector<Vertex>& vertices, bool closed, double maxChordAngle) {
    std::vector<QPointF> out;
    const std::size_t n = vertices.size();
    if (n == 0)
        return out;
    out.reserve(n + (closed ? 1 : 0));
    // The lower bound keeps a zero or negative angle from giving a step that cannot be divided by.
    const double step = std::max(maxChordAngle, 0.01) * kDegree;
    // n - 1 cannot wrap around, as an empty outline has already returned.
    const std::size_t segments = closed ? n : n - 1;
    out.emplace_back(vertices[0].x, vertices[0].y);
    for (std::size_t i = 0; i < segments; ++i) {
        const Vertex& v = vertices[i];
        const Vertex& w = vertices[(i + 1) % n];
        double cx, cy, r, start, sweep;
        if (bulgeArc(v.x, v.y, w.x, w.y, v.bulge, cx, cy, r, start, sweep)) {
            // Rounding up keeps each chord within the step: a half circle at 50 degrees gives 3.6,
            // so 4 pieces of 45. The upper bound limits the points per segment; a full turn
            // reaches it at 0.5 degrees.
            const int pieces = std::clamp(int(std::ceil(std::abs(sweep) / step)), 1, 720);
            // Only the points between the ends are computed. The ends are the vertices' own
            // coordinates, so neighbouring segments meet exactly, free of rounding from the arc.
            for (int k = 1; k < pieces; ++k) {
                const double a = start + sweep * k / pieces;
                out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
            }
        }
        // In a closed outline the last pass adds vertex 0 again, which closes the ring.
        out.emplace_back(w.x, w.y);
    }
    return out;
}

} // namespace plat::cad
