// Paints a drawing of the drawing model with a QPainter, fast enough for large base maps.
#include "platform/ui/cad_painter.h"

#include <QFont>
#include <QImage>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace plat::ui {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// What is smaller than this many pixels is drawn as a dot.
constexpr double kDotSize = 1.0;
// Circles narrower than this many pixels show no inside: they are drawn as a dot at their centre,
// so that the circles of a dense grid of points stay apart instead of running into a solid hatch.
constexpr double kMarkSize = 4.0;
// Neighbouring points of an outline closer than this many pixels (across plus along) are drawn as
// one: a line a pixel wide shows nothing finer.
constexpr double kMergeDistance = 1.0;
// Texts whose capitals are lower than this many pixels cannot be read and are left out.
constexpr double kMinTextHeight = 3.0;
constexpr double kMaxTextHeight = 5000.0;
// Circles wider than this many pixels are drawn as chords, which are clipped to the view.
constexpr double kMaxEllipseRadius = 2000.0;
// Hatch lines closer than this many pixels are drawn as a light fill instead.
constexpr double kMinHatchSpacing = 2.0;
// The most lines or dashes one hatch pattern draws before it is shown as a fill.
constexpr int kMaxHatchLines = 4000;
constexpr int kMaxHatchDashes = 40000;

// The kinds of entity by the pass they are drawn in: fills, then marks (points, and what the
// view shows as a dot), then lines and curves, then texts.
enum Pass : quint8 { HatchPass = 0, CurvePass = 1, PointPass = 2, TextPass = 3 };

struct Item {
    cad::Extents box;
    int entity = 0;
    quint8 pass = CurvePass;
    bool contrast = false; // colour index 7: black or white by the background
    // Polylines: plain points, points with half widths or vertices with bulges (in `extra`).
    enum Outline : quint8 { Plain, Wide, Arcs } outline = Plain;
    bool closed = false; // polylines with arcs: a segment joins the last vertex to the first
    cad::Rgb color = 0;
    int first = 0; // first point (polylines, hatches) or text (texts)
    int count = 0; // points (polylines) or loops (hatches)
    // Hatches: first entry in the loop sizes; wide polylines and polylines with arcs: first entry
    // in `extra`.
    int firstAside = 0;
};

bool intersects(const cad::Extents& a, const cad::Extents& b) {
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// The distance along a Hilbert curve through a grid of 65536 x 65536 cells of the cell (x, y).
quint64 hilbertDistance(quint32 x, quint32 y) {
    quint64 d = 0;
    for (quint32 s = 1u << 15; s > 0; s >>= 1) {
        const quint32 rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += quint64(s) * s * ((3 * rx) ^ ry);
        // The quadrant turned so that the curve runs through it as through the whole.
        if (ry == 0) {
            if (rx == 1) {
                x = 65535 - x;
                y = 65535 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// A spatial index of the items' boxes, packed once: the items' numbers in the order of a Hilbert
// curve through the centres of their boxes, in groups of sixteen, each group with the box around
// it, the groups again in groups of sixteen, up to a level of at most sixteen. It keeps about six
// bytes an item (a tree of nodes keeps some forty), so that the index of a drawing of millions of
// entities does not take as much again as the drawing.
class PackedIndex {
public:
    void clear() {
        mOrder = {};
        mLevels = {};
    }

    void build(const std::vector<Item>& items, const cad::Extents& all) {
        clear();
        const double w = std::max(all.width(), 1e-300), h = std::max(all.height(), 1e-300);
        const auto cell = [](double t) { return quint32(std::clamp(t, 0.0, 1.0) * 65535.0); };
        std::vector<quint64> keys(items.size());
        for (std::size_t k = 0; k < items.size(); ++k) {
            const cad::Extents& b = items[k].box;
            const quint64 d = hilbertDistance(cell(((b.xmin + b.xmax) / 2 - all.xmin) / w),
                                              cell(((b.ymin + b.ymax) / 2 - all.ymin) / h));
            keys[k] = d << 32 | quint64(k);
        }
        std::sort(keys.begin(), keys.end());
        mOrder.resize(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k)
            mOrder[k] = unsigned(keys[k] & 0xFFFFFFFFu);
        keys = {};
        // Each level's boxes: those of the groups of the level below (of the items at first).
        std::size_t count = mOrder.size();
        const auto below = [&](std::size_t level, std::size_t k) -> const cad::Extents& {
            return level == 0 ? items[mOrder[k]].box : mLevels[level - 1][k];
        };
        for (std::size_t level = 0; count > 1 || level == 0; ++level) {
            std::vector<cad::Extents> boxes((count + kFanOut - 1) / kFanOut);
            for (std::size_t g = 0; g < boxes.size(); ++g) {
                cad::Extents box = below(level, g * kFanOut);
                for (std::size_t k = g * kFanOut + 1; k < std::min(count, (g + 1) * kFanOut); ++k)
                    box.include(below(level, k));
                boxes[g] = box;
            }
            count = boxes.size();
            mLevels.push_back(std::move(boxes));
            if (count <= kFanOut)
                break;
        }
    }

    /// Adds to `found` the numbers of the items whose boxes meet `view`.
    void query(const std::vector<Item>& items, const cad::Extents& view, std::vector<unsigned>& found) const {
        if (mLevels.empty())
            return;
        std::vector<std::pair<std::size_t, std::size_t>> open; // (level, group)
        for (std::size_t g = 0; g < mLevels.back().size(); ++g)
            open.emplace_back(mLevels.size() - 1, g);
        while (!open.empty()) {
            const auto [level, g] = open.back();
            open.pop_back();
            if (!intersects(mLevels[level][g], view))
                continue;
            const std::size_t first = g * kFanOut;
            if (level == 0) {
                for (std::size_t k = first; k < std::min(mOrder.size(), first + kFanOut); ++k)
                    if (intersects(items[mOrder[k]].box, view))
                        found.push_back(mOrder[k]);
                continue;
            }
            for (std::size_t k = first; k < std::min(mLevels[level - 1].size(), first + kFanOut); ++k)
                open.emplace_back(level - 1, k);
        }
    }

private:
    static constexpr std::size_t kFanOut = 16;
    std::vector<unsigned> mOrder;
    std::vector<std::vector<cad::Extents>> mLevels;
};

// The program's font at 100 pixels, measured once: what paintText draws scales from it.
const QFontMetricsF& probeMetrics() {
    static const QFontMetricsF metrics = [] {
        QFont probe;
        probe.setPixelSize(100);
        return QFontMetricsF(probe);
    }();
    return metrics;
}

// The height of the font's capitals per pixel of its size.
double capRatio() {
    static const double ratio = probeMetrics().capHeight() > 0 ? probeMetrics().capHeight() / 100.0 : 0.7;
    return ratio;
}

// The box of a text's lines as paintText draws them, in drawing units: the advances of the lines in
// the font it paints with, a tenth wider for the rounding of that font's size to whole pixels.
// MTEXTs wrapped at a reference width keep the drawing's box.
std::optional<cad::Extents> paintedTextBox(const cad::Text& t, const QStringList& lines) {
    if ((t.type == cad::Text::Type::MText && t.width > 0) || t.height == 0 || lines.isEmpty())
        return std::nullopt;
    // paintText scales the font to the cap height.
    const double perCap = 1.1 / (capRatio() * 100.0);
    const double h = std::abs(t.height);
    double w = 0;
    for (const QString& line : lines)
        w = std::max(w, probeMetrics().horizontalAdvance(line) * perCap * h);
    return cad::textBox(t, w, h + double(lines.size() - 1) * h * 5.0 / 3.0);
}

double chordStep(double radiusPixels) {
    // Chords of this angle stay within a quarter pixel of the circle.
    return std::clamp(std::sqrt(2.0 / std::max(radiusPixels, 0.25)), 0.0087, 0.7);
}

} // namespace

struct DrawingPainter::Index {
    quint64 revision = 0;
    const cad::Drawing* drawing = nullptr;
    std::vector<Item> items;
    std::vector<QPointF> points;
    std::vector<double> extra;      // per point of some polylines: half widths or bulges
    std::vector<int> loopSizes;     // per hatch loop, its number of points
    std::vector<QStringList> texts; // plain lines of each text item
    PackedIndex tree;
    std::optional<cad::Extents> extents;

    void build(const cad::Drawing& d);
    void addPolyline(Item& item, const cad::Polyline& p);
    void addHatch(Item& item, const cad::Hatch& h);
};

void DrawingPainter::Index::build(const cad::Drawing& d) {
    drawing = &d;
    revision = d.revision();
    tree.clear();
    items.clear();
    points.clear();
    extra.clear();
    loopSizes.clear();
    texts.clear();
    extents.reset();
    const auto& entities = d.entities();
    items.reserve(entities.size());
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const cad::Entity& e = entities[i];
        if (!d.layer(e.layer).isShown())
            continue;
        const std::optional<cad::Extents> box = cad::entityExtents(e);
        if (!box)
            continue;
        Item item;
        item.box = *box;
        item.entity = int(i);
        const cad::Color c = d.effectiveColor(e);
        item.contrast = c.kind() == cad::Color::Kind::Index && c.index() == 7;
        item.color = c.rgb();
        switch (e.kind()) {
        case cad::EntityKind::Hatch:
            item.pass = HatchPass;
            addHatch(item, *e.hatch());
            break;
        case cad::EntityKind::Point:
            item.pass = PointPass;
            break;
        case cad::EntityKind::Text:
            item.pass = TextPass;
            item.first = int(texts.size());
            texts.push_back(e.text()->plainText().split(u'\n'));
            // Letters wider than the drawing's estimate are still found where they are painted.
            if (const auto painted = paintedTextBox(*e.text(), texts.back()))
                item.box.include(*painted);
            break;
        case cad::EntityKind::Polyline:
            addPolyline(item, *e.polyline());
            break;
        default:
            break;
        }
        if (extents)
            extents->include(item.box);
        else
            extents = item.box;
        items.push_back(item);
    }
    // Fills keep their drawing order (they cover each other); the rest is grouped by colour so
    // that each colour is one batch of lines, in drawing order within it. (The entity number
    // keeps the order of equal items without the buffer of a stable sort, as large as the items.)
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.pass != b.pass)
            return a.pass < b.pass;
        if (a.pass != HatchPass && a.contrast != b.contrast)
            return a.contrast < b.contrast;
        if (a.pass != HatchPass && a.color != b.color)
            return a.color < b.color;
        return a.entity < b.entity;
    });
    if (extents)
        tree.build(items, *extents);
}

void DrawingPainter::Index::addPolyline(Item& item, const cad::Polyline& p) {
    item.first = int(points.size());
    item.firstAside = int(extra.size());
    bool wide = false, arcs = false;
    for (const cad::Vertex& v : p.vertices) {
        wide = wide || v.startWidth != 0.0 || v.endWidth != 0.0;
        arcs = arcs || v.bulge != 0.0;
    }
    const std::size_t n = p.vertices.size();
    // Arcs in chords of five degrees, coarser in an outline of very many vertices so that its
    // points do not grow with the file many times over.
    const double chordAngle = n > 10000 ? 30.0 : 5.0;
    if (wide) {
        // Each segment on its own, so that the width can run from its start to its end.
        item.outline = Item::Wide;
        const std::size_t segments = p.closed ? n : n - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            const cad::Vertex& v = p.vertices[i];
            const cad::Vertex& w = p.vertices[(i + 1) % n];
            const std::vector<QPointF> piece = cad::tessellate({v, w}, false, chordAngle);
            for (std::size_t k = i > 0 ? 1 : 0; k < piece.size(); ++k) {
                const double t = piece.size() > 1 ? double(k) / double(piece.size() - 1) : 0.0;
                points.push_back(piece[k]);
                extra.push_back((v.startWidth + (v.endWidth - v.startWidth) * t) / 2);
            }
        }
        if (segments == 0) {
            points.emplace_back(p.vertices[0].x, p.vertices[0].y);
            extra.push_back(0.0);
        }
    } else if (arcs) {
        // Arcs are followed at paint time, as closely as the zoom needs.
        item.outline = Item::Arcs;
        item.closed = p.closed;
        for (const cad::Vertex& v : p.vertices) {
            points.emplace_back(v.x, v.y);
            extra.push_back(v.bulge);
        }
    } else {
        item.outline = Item::Plain;
        const std::vector<QPointF> outline = cad::tessellate(p.vertices, p.closed);
        points.insert(points.end(), outline.begin(), outline.end());
    }
    item.count = int(points.size()) - item.first;
}

void DrawingPainter::Index::addHatch(Item& item, const cad::Hatch& h) {
    item.first = int(points.size());
    item.firstAside = int(loopSizes.size());
    for (const cad::HatchLoop& loop : h.loops) {
        const std::vector<QPointF> outline =
            cad::tessellate(loop.vertices, true, loop.vertices.size() > 10000 ? 30.0 : 5.0);
        points.insert(points.end(), outline.begin(), outline.end());
        loopSizes.push_back(int(outline.size()));
    }
    item.count = int(h.loops.size());
}

DrawingPainter::DrawingPainter() = default;
DrawingPainter::~DrawingPainter() = default;

void DrawingPainter::setDrawing(std::shared_ptr<const cad::Drawing> drawing) {
    mDrawing = std::move(drawing);
    mIndex.reset();
}

void DrawingPainter::sync() {
    if (!mDrawing) {
        mIndex.reset();
        return;
    }
    if (mIndex && mIndex->drawing == mDrawing.get() && mIndex->revision == mDrawing->revision())
        return;
    if (!mIndex)
        mIndex = std::make_unique<Index>();
    mIndex->build(*mDrawing);
}

std::optional<cad::Extents> DrawingPainter::extents() {
    sync();
    return mIndex ? mIndex->extents : std::nullopt;
}

namespace {

// Cuts a line to a rectangle (Liang-Barsky); false when nothing of it lies inside.
bool clipLine(QLineF& line, const QRectF& r) {
    const double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    if (line.x1() >= left && line.x1() <= right && line.x2() >= left && line.x2() <= right &&
        line.y1() >= top && line.y1() <= bottom && line.y2() >= top && line.y2() <= bottom)
        return true;
    double t0 = 0.0, t1 = 1.0;
    const double x0 = line.x1(), y0 = line.y1(), dx = line.dx(), dy = line.dy();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left(), r.right() - x0, y0 - r.top(), r.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    if (t0 > 0.0 || t1 < 1.0)
        line = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
    return true;
}

// Draws thin lines and dots of one colour straight into the pixels of the image the drawing is
// painted on: the raster engine takes over a hundred nanoseconds a line, too slow for the hundreds
// of thousands of short segments of a base map seen whole. The rest (fills, wide outlines, circles,
// texts) goes through the image's QPainter, whose pen follows the colour.
class Batch {
public:
    /// `bits` are the image's pixels, taken before the painter began on it (so that taking them
    /// cannot detach the image from the painter).
    Batch(QPainter& painter, uchar* bits, const QImage& image)
        : mPainter(painter), mBits(reinterpret_cast<quint32*>(bits)), mStride(image.bytesPerLine() / 4),
          mWidth(image.width()), mHeight(image.height()), mClip(-0.5, -0.5, image.width(), image.height()),
          mGuard(QRectF(0, 0, image.width(), image.height()).adjusted(-64, -64, 64, 64)) {}

    void setColor(const QColor& color) {
        if (color == mColor && mStarted)
            return;
        mColor = color;
        mPixel = color.rgba() | 0xff000000u;
        mStarted = true;
        restorePen();
    }
    const QColor& color() const { return mColor; }
    /// Sets the painter's pen and brush back to the batch's after something else was drawn.
    void restorePen() {
        QPen pen(mColor, 0);
        pen.setCosmetic(true);
        mPainter.setPen(pen);
        mPainter.setBrush(Qt::NoBrush);
    }
    void line(const QPointF& a, const QPointF& b) {
        QLineF l(a, b);
        if (clipLine(l, mClip))
            span(a, b, l.p1(), l.p2());
    }
    /// Whether the rectangle from `topLeft` to `bottomRight` lies inside the image.
    bool holds(const QPointF& topLeft, const QPointF& bottomRight) const {
        return topLeft.x() >= mClip.left() && topLeft.y() >= mClip.top() &&
               bottomRight.x() <= mClip.right() && bottomRight.y() <= mClip.bottom();
    }
    /// A line whose ends lie inside the image.
    void lineInside(const QPointF& a, const QPointF& b) { span(a, b, a, b); }
    void dot(const QPointF& p) {
        if (!(p.x() >= mClip.left() && p.x() <= mClip.right() && p.y() >= mClip.top() &&
              p.y() <= mClip.bottom()))
            return;
        mBits[qsizetype(pixel(p.y(), mHeight)) * mStride + pixel(p.x(), mWidth)] = mPixel;
    }
    void flush() {}
    /// The part of the image's coordinates worth drawing into (the image with a margin).
    const QRectF& guard() const { return mGuard; }

private:
    // The pixels of the line from `a` to `b` between its points `from` and `to` (its part in the
    // image), one per column or row along its longer direction. Each pixel follows from the whole
    // line, not from where it was cut, so a line crossing the edge of a band or a panned strip
    // meets its other part exactly.
    void span(const QPointF& a, const QPointF& b, const QPointF& from, const QPointF& to) {
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        if (dx == 0.0 && dy == 0.0) {
            dot(a);
            return;
        }
        if (std::abs(dx) >= std::abs(dy)) {
            const double slope = dy / dx;
            const int first = pixel(std::min(from.x(), to.x()), mWidth),
                      last = pixel(std::max(from.x(), to.x()), mWidth);
            for (int x = first; x <= last; ++x) {
                const int y = int(std::floor(a.y() + (x - a.x()) * slope + 0.5));
                if (y >= 0 && y < mHeight)
                    mBits[qsizetype(y) * mStride + x] = mPixel;
            }
        } else {
            const double slope = dx / dy;
            const int first = pixel(std::min(from.y(), to.y()), mHeight),
                      last = pixel(std::max(from.y(), to.y()), mHeight);
            for (int y = first; y <= last; ++y) {
                const int x = int(std::floor(a.x() + (y - a.y()) * slope + 0.5));
                if (x >= 0 && x < mWidth)
                    mBits[qsizetype(y) * mStride + x] = mPixel;
            }
        }
    }

    // Clipped coordinates lie at -0.5 or above, so truncation rounds.
    static int pixel(double v, int size) { return std::clamp(int(v + 0.5), 0, size - 1); }

    QPainter& mPainter;
    quint32* mBits;
    qsizetype mStride;
    int mWidth;
    int mHeight;
    QRectF mClip;
    QRectF mGuard;
    QColor mColor;
    quint32 mPixel = 0xff000000u;
    bool mStarted = false;
};

// Appends the chords of a circular arc (radians, counterclockwise from `start` over `sweep`). Only
// the parts near the view are followed closely, so a circle that is millions of pixels wide costs
// no more than a small one.
void arcChords(Batch& batch, const DrawingMapping& m, double cx, double cy, double r, double start,
               double sweep) {
    const double fine = chordStep(r * m.scale);
    const double coarse = std::max(fine, 0.0087);
    const int pieces = std::clamp(int(std::ceil(std::abs(sweep) / coarse)), 1, 4096);
    const double step = sweep / pieces;
    const double sagitta = r * m.scale * (1.0 - std::cos(std::abs(step) / 2)) + 2.0;
    const QRectF& guard = batch.guard();
    QPointF from = m.toDevice(cx + r * std::cos(start), cy + r * std::sin(start));
    for (int k = 1; k <= pieces; ++k) {
        const double a0 = start + step * (k - 1), a1 = start + step * k;
        const QPointF to = m.toDevice(cx + r * std::cos(a1), cy + r * std::sin(a1));
        const QRectF box = QRectF(from, to).normalized().adjusted(-sagitta, -sagitta, sagitta, sagitta);
        if (box.intersects(guard)) {
            const int sub = fine < coarse ? std::clamp(int(std::ceil(std::abs(step) / fine)), 1, 4096) : 1;
            QPointF previous = from;
            for (int j = 1; j <= sub; ++j) {
                const double a = a0 + (a1 - a0) * j / sub;
                const QPointF next = j == sub ? to : m.toDevice(cx + r * std::cos(a), cy + r * std::sin(a));
                batch.line(previous, next);
                previous = next;
            }
        }
        from = to;
    }
}

// The arc of a bulged segment from `a` to `b` (drawing units), as chords; a straight line when it
// has no arc.
void bulgeChords(Batch& batch, const DrawingMapping& m, const QPointF& a, const QPointF& b, double bulge) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double chord = std::hypot(dx, dy);
    if (bulge == 0.0 || chord == 0.0 || !std::isfinite(bulge)) {
        batch.line(m.toDevice(a.x(), a.y()), m.toDevice(b.x(), b.y()));
        return;
    }
    const double k = (1.0 - bulge * bulge) / (4.0 * bulge);
    const double cx = (a.x() + b.x()) / 2 - dy * k, cy = (a.y() + b.y()) / 2 + dx * k;
    const double r = chord * (1.0 + bulge * bulge) / (4.0 * std::abs(bulge));
    arcChords(batch, m, cx, cy, r, std::atan2(a.y() - cy, a.x() - cx), 4.0 * std::atan(bulge));
}

// The font whose capitals are `capHeight` pixels high.
QFont fontForCapHeight(double capHeight) {
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(capHeight / capRatio()))));
    return font;
}

// Fills the hatch's area lightly: its pattern is too fine, too coarse or unknown to draw.
void lightFill(QPainter& painter, const QPainterPath& path, QColor color) {
    color.setAlpha(70);
    painter.fillPath(path, color);
}

void paintHatch(QPainter& painter, Batch& batch, const DrawingMapping& m, const QPointF* points,
                const int* loopSizes, int loopCount, const cad::Hatch& hatch, const cad::Extents& box) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (int l = 0; l < loopCount; ++l) {
        const int n = loopSizes[l];
        if (n > 0) {
            path.moveTo(m.toDevice(points[0].x(), points[0].y()));
            for (int k = 1; k < n; ++k)
                path.lineTo(m.toDevice(points[k].x(), points[k].y()));
            path.closeSubpath();
        }
        points += n;
    }
    QPainterPath guard;
    guard.addRect(batch.guard());
    if (!batch.guard().contains(path.boundingRect()))
        path = path.intersected(guard);
    const QColor color = batch.color();
    if (hatch.solid) {
        painter.fillPath(path, color);
        return;
    }
    if (hatch.patternLines.empty()) {
        lightFill(painter, path, color);
        return;
    }
    // Pattern lines go through the painter, which cuts them to the boundary.
    std::vector<QLineF> lines;
    std::vector<QPointF> dots;
    const QRectF& guardRect = batch.guard();
    const auto add = [&](const QPointF& a, const QPointF& b) {
        QLineF l(a, b);
        if (clipLine(l, guardRect))
            lines.push_back(l);
    };
    const double s = m.scale;
    const double corners[4][2] = {
        {box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmin, box.ymax}, {box.xmax, box.ymax}};
    int dashes = 0;
    for (const cad::HatchPatternLine& line : hatch.patternLines) {
        const double c = std::cos(line.angle * kDegree), sn = std::sin(line.angle * kDegree);
        const double across = line.offsetY * c - line.offsetX * sn; // offset across the lines (signed)
        if (std::abs(across) * s < kMinHatchSpacing) {
            if (std::abs(across) > 0.0)
                lightFill(painter, path, color);
            continue;
        }
        double tmin = 1e300, tmax = -1e300;
        for (const auto& p : corners) {
            const double t = (-(p[0] - line.baseX) * sn + (p[1] - line.baseY) * c) / across;
            tmin = std::min(tmin, t);
            tmax = std::max(tmax, t);
        }
        const double kFirst = std::floor(tmin), kLast = std::ceil(tmax);
        if (kLast - kFirst > kMaxHatchLines) {
            lightFill(painter, path, color);
            continue;
        }
        double period = 0.0;
        for (double dash : line.dashes)
            period += std::abs(dash);
        const bool dashed = !line.dashes.empty() && period * s >= 3.0;
        for (double k = kFirst; k <= kLast; ++k) {
            const double ox = line.baseX + line.offsetX * k, oy = line.baseY + line.offsetY * k;
            double umin = 1e300, umax = -1e300;
            for (const auto& p : corners) {
                const double u = (p[0] - ox) * c + (p[1] - oy) * sn;
                umin = std::min(umin, u);
                umax = std::max(umax, u);
            }
            const auto at = [&](double u) { return m.toDevice(ox + u * c, oy + u * sn); };
            if (!dashed) {
                add(at(umin), at(umax));
                continue;
            }
            for (double u = std::floor(umin / period) * period; u < umax && dashes < kMaxHatchDashes;) {
                for (double dash : line.dashes) {
                    const double length = std::abs(dash);
                    if (dash > 0.0 && u + length > umin && u < umax)
                        add(at(std::max(u, umin)), at(std::min(u + length, umax)));
                    else if (dash == 0.0 && u >= umin && u <= umax)
                        dots.push_back(at(u));
                    u += length;
                    ++dashes;
                }
            }
        }
    }
    if (lines.empty() && dots.empty())
        return;
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    batch.restorePen();
    painter.drawLines(lines.data(), int(lines.size()));
    painter.drawPoints(dots.data(), int(dots.size()));
    painter.restore();
    batch.restorePen();
}

// The lines of an MTEXT wrapped at spaces to its reference width (pixels), as CAD programs show it.
QStringList wrapToWidth(const QStringList& paragraphs, const QFontMetricsF& metrics, double width) {
    QStringList out;
    for (const QString& paragraph : paragraphs) {
        QString line;
        for (const QString& word : paragraph.split(u' ')) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                out << line;
                line = word;
            } else {
                line = longer;
            }
        }
        out << line;
    }
    return out;
}

void paintText(QPainter& painter, const DrawingMapping& m, const cad::Text& t, const QStringList& paragraphs,
               const QColor& color) {
    const double cap = t.height * m.scale;
    const QFont font = fontForCapHeight(cap);
    const QFontMetricsF metrics(font);
    const QStringList lines = t.type == cad::Text::Type::MText && t.width > 0
                                  ? wrapToWidth(paragraphs, metrics, t.width * m.scale)
                                  : paragraphs;
    const double step = cap * 5.0 / 3.0;
    const double total = cap + (lines.size() - 1) * step;
    const int k = int(t.attachment) - 1;
    const int column = k % 3, row = k / 3;
    const double firstBaseline = row == 0 ? cap : (row == 1 ? cap - total / 2 : cap - total);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.translate(m.toDevice(t.position.x, t.position.y));
    painter.rotate(-t.rotation);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double w = metrics.horizontalAdvance(lines[i]);
        const double x = column == 0 ? 0.0 : (column == 1 ? -w / 2 : -w);
        painter.drawText(QPointF(x, firstBaseline + double(i) * step), lines[i]);
    }
    painter.restore();
}

} // namespace

void DrawingPainter::paint(QPainter& painter, const DrawingMapping& mapping, const QRectF& deviceRect,
                           const QColor& background) {
    sync();
    if (!mIndex || mIndex->items.empty() || !(mapping.scale > 0) || !std::isfinite(mapping.scale))
        return;
    const Index& index = *mIndex;
    const cad::Drawing& d = *index.drawing;

    const QPointF a = mapping.toDrawing(deviceRect.topLeft()),
                  b = mapping.toDrawing(deviceRect.bottomRight());
    const cad::Extents view{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                            std::max(a.y(), b.y())};
    std::vector<unsigned> visible;
    const cad::Extents& all = *index.extents;
    if (view.xmin <= all.xmin && view.ymin <= all.ymin && view.xmax >= all.xmax && view.ymax >= all.ymax) {
        visible.resize(index.items.size());
        for (std::size_t k = 0; k < visible.size(); ++k)
            visible[k] = unsigned(k);
    } else {
        index.tree.query(index.items, view, visible);
        std::sort(visible.begin(), visible.end());
    }

    // The drawing is painted on an image of the area, which then goes onto the painter's device.
    const QRect area = deviceRect.toAlignedRect();
    if (area.isEmpty())
        return;
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(background);
    uchar* const bits = image.bits();
    QPainter onImage(&image);
    onImage.setRenderHint(QPainter::Antialiasing, false);
    // Image pixel (0, 0) is device pixel area.topLeft().
    DrawingMapping m = mapping;
    m.originX += area.left() / mapping.scale;
    m.originY -= area.top() / mapping.scale;
    const QColor foreground = background.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white);
    const auto colorOf = [&](const Item& item) {
        return item.contrast
                   ? foreground
                   : QColor(cad::redOf(item.color), cad::greenOf(item.color), cad::blueOf(item.color));
    };
    const double s = m.scale;

    Batch batch(onImage, bits, image);
    const auto polyline = [&](const Item& item) {
        const QPointF* p = index.points.data() + item.first;
        QPointF last = m.toDevice(p[0].x(), p[0].y());
        const QPointF first = last;
        // An outline wholly inside the image needs no cutting, segment by segment.
        const bool inside =
            batch.holds(m.toDevice(item.box.xmin, item.box.ymax), m.toDevice(item.box.xmax, item.box.ymin));
        for (int k = 1; k < item.count; ++k) {
            const QPointF next = m.toDevice(p[k].x(), p[k].y());
            if (std::abs(next.x() - last.x()) + std::abs(next.y() - last.y()) < kMergeDistance &&
                k + 1 < item.count)
                continue;
            if (inside)
                batch.lineInside(last, next);
            else
                batch.line(last, next);
            last = next;
        }
        if (item.count == 1)
            batch.dot(first);
    };
    const auto widePolyline = [&](const Item& item) {
        const QPointF* p = index.points.data() + item.first;
        const double* hw = index.extra.data() + item.firstAside;
        double widest = 0.0;
        for (int k = 0; k < item.count; ++k)
            widest = std::max(widest, hw[k]);
        if (widest * 2 * s < 1.5) {
            polyline(item);
            return;
        }
        batch.flush();
        onImage.setPen(Qt::NoPen);
        onImage.setBrush(batch.color());
        for (int k = 0; k + 1 < item.count; ++k) {
            const QPointF p0 = m.toDevice(p[k].x(), p[k].y()), p1 = m.toDevice(p[k + 1].x(), p[k + 1].y());
            const double dx = p1.x() - p0.x(), dy = p1.y() - p0.y(), len = std::hypot(dx, dy);
            if (len == 0.0)
                continue;
            const QPointF n(-dy / len, dx / len);
            const double w0 = std::max(hw[k] * s, 0.5), w1 = std::max(hw[k + 1] * s, 0.5);
            const QPointF quad[4] = {p0 + n * w0, p1 + n * w1, p1 - n * w1, p0 - n * w0};
            onImage.drawPolygon(quad, 4);
        }
        batch.restorePen();
    };

    const auto tiny = [&](const Item& item) {
        return item.box.width() * s < kDotSize && item.box.height() * s < kDotSize;
    };
    // Points and what is drawn as a dot mark where something is; the outlines drawn over them
    // stay whole (a grid of points under a mine plan).
    const auto mark = [&](const Item& item) {
        if (item.pass == PointPass || tiny(item))
            return true;
        return item.pass == CurvePass && item.box.width() * s < kMarkSize &&
               d.entities()[std::size_t(item.entity)].kind() == cad::EntityKind::Circle;
    };
    const auto dotAt = [&](const Item& item) {
        batch.setColor(colorOf(item));
        batch.dot(m.toDevice((item.box.xmin + item.box.xmax) / 2, (item.box.ymin + item.box.ymax) / 2));
    };
    for (const unsigned k : visible) {
        const Item& item = index.items[k];
        if (item.pass != HatchPass)
            continue;
        if (tiny(item)) {
            dotAt(item);
            continue;
        }
        batch.setColor(colorOf(item));
        batch.flush();
        const cad::Entity& e = d.entities()[std::size_t(item.entity)];
        paintHatch(onImage, batch, m, index.points.data() + item.first,
                   index.loopSizes.data() + item.firstAside, item.count, *e.hatch(), item.box);
    }
    for (const unsigned k : visible) {
        const Item& item = index.items[k];
        if (item.pass != HatchPass && item.pass != TextPass && mark(item))
            dotAt(item);
    }
    for (const unsigned k : visible) {
        const Item& item = index.items[k];
        if (item.pass != CurvePass || mark(item))
            continue;
        batch.setColor(colorOf(item));
        const cad::Entity& e = d.entities()[std::size_t(item.entity)];
        switch (e.kind()) {
        case cad::EntityKind::Polyline:
            if (item.outline == Item::Wide) {
                widePolyline(item);
            } else if (item.outline == Item::Arcs) {
                const QPointF* p = index.points.data() + item.first;
                const double* bulges = index.extra.data() + item.firstAside;
                for (int k = 0; k + 1 < item.count; ++k)
                    bulgeChords(batch, m, p[k], p[k + 1], bulges[k]);
                if (item.closed && item.count > 1)
                    bulgeChords(batch, m, p[item.count - 1], p[0], bulges[item.count - 1]);
            } else {
                polyline(item);
            }
            break;
        case cad::EntityKind::Line: {
            const cad::Line& l = *e.line();
            batch.line(m.toDevice(l.start.x, l.start.y), m.toDevice(l.end.x, l.end.y));
            break;
        }
        case cad::EntityKind::Circle: {
            const cad::Circle& c = *e.circle();
            const double r = c.radius * s;
            if (r <= kMaxEllipseRadius) {
                batch.flush();
                onImage.drawEllipse(m.toDevice(c.center.x, c.center.y), r, r);
            } else {
                arcChords(batch, m, c.center.x, c.center.y, c.radius, 0.0, 2 * std::numbers::pi);
            }
            break;
        }
        case cad::EntityKind::Arc: {
            const cad::Arc& r = *e.arc();
            double sweep = std::fmod(r.endAngle - r.startAngle, 360.0);
            if (sweep <= 0)
                sweep += 360.0;
            arcChords(batch, m, r.center.x, r.center.y, r.radius, r.startAngle * kDegree, sweep * kDegree);
            break;
        }
        default:
            break;
        }
    }
    batch.flush();

    onImage.setRenderHint(QPainter::TextAntialiasing, true);
    for (const unsigned k : visible) {
        const Item& item = index.items[k];
        if (item.pass != TextPass)
            continue;
        const cad::Text& t = *d.entities()[std::size_t(item.entity)].text();
        const double cap = t.height * s;
        // Too small to read, or so large that only a corner of a letter could show.
        if (cap < kMinTextHeight || cap > kMaxTextHeight)
            continue;
        paintText(onImage, m, t, index.texts[std::size_t(item.first)], colorOf(item));
    }
    onImage.end();
    painter.save();
    painter.setWorldTransform(QTransform());
    painter.drawImage(area.topLeft(), image);
    painter.restore();
}

} // namespace plat::ui
