// Greedy label placement along lines, with a uniform grid to find the labels near a candidate.
#include "platform/contour/contour_labels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <unordered_map>

namespace plat::contour {

namespace {

// A label's rectangle turned about its centre. (ux, uy) must have length 1, because the overlap
// test projects onto it without normalising.
struct OrientedBox {
    QPointF centre;
    double ux = 1.0, uy = 0.0; // unit direction of the text
    double halfWidth = 0.0;
    double halfHeight = 0.0;
};

// Radius of the box's shadow on the unit axis (nx, ny).
double shadow(const OrientedBox& b, double nx, double ny) {
    // The two half sizes are projected onto the axis and added. With half sizes 4 and 1 and text
    // along x, the axis (0.6, 0.8) gives 4 * 0.6 + 1 * 0.8 = 3.2.
    return b.halfWidth * std::abs(b.ux * nx + b.uy * ny) + b.halfHeight * std::abs(-b.uy * nx + b.ux * ny);
}

// Separating axis test: two rectangles are apart exactly when their shadows are disjoint along one
// of their four side directions. Boxes that merely touch count as apart, because of the >=.
bool overlap(const OrientedBox& a, const OrientedBox& b) {
    const double dx = b.centre.x() - a.centre.x();
    const double dy = b.centre.y() - a.centre.y();
    const double axes[4][2] = {{a.ux, a.uy}, {-a.uy, a.ux}, {b.ux, b.uy}, {-b.uy, b.ux}};
    for (const auto& n : axes)
        if (std::abs(dx * n[0] + dy * n[1]) >= shadow(a, n[0], n[1]) + shadow(b, n[0], n[1]))
            return false;
    return true;
}

// Maps a distance along a line to a point on it. It keeps a reference to the points, so the list
// must outlive the walker, and at() needs at least one segment.
class LineWalker {
public:
    LineWalker(const QList<QPointF>& points, bool closed) : mPoints(points), mClosed(closed) {
        const qsizetype segments = closed ? points.size() : points.size() - 1;
        mStart.reserve(std::size_t(std::max<qsizetype>(segments, 0)) + 1);
        mStart.push_back(0.0);
        // mStart[i] is the distance at which segment i begins, and the final entry is the total
        // length: (0,0), (3,4), (3,10) gives 0, 5, 11. A closed line has one more segment, from
        // the last point back to the first.
        for (qsizetype i = 0; i < segments; ++i) {
            const QPointF d = points[(i + 1) % points.size()] - points[i];
            mStart.push_back(mStart.back() + std::hypot(d.x(), d.y()));
        }
    }
    double length() const { return mStart.back(); }
    QPointF at(double s) const {
        const double total = length();
        // On a closed line of length 100, -5 wraps to 95, so a label can straddle the start point.
        // An open line stops at its ends instead.
        if (mClosed && total > 0.0) {
            s = std::fmod(s, total);
            if (s < 0.0)
                s += total;
        } else {
            s = std::clamp(s, 0.0, total);
        }
        // The segment is the one before the first start beyond s: with starts 0, 5, 11, s = 7
        // gives segment 1 and t = 2/6. At s = total the search runs off the end, and the upper
        // limit brings it back to the last segment.
        const auto it = std::upper_bound(mStart.begin(), mStart.end(), s);
        const std::size_t i = std::min<std::size_t>(
            std::size_t(std::max<std::ptrdiff_t>(it - mStart.begin() - 1, 0)), mStart.size() - 2);
        const double len = mStart[i + 1] - mStart[i];
        const double t = len > 0.0 ? (s - mStart[i]) / len : 0.0;
        const QPointF& a = mPoints[qsizetype(i)];
        const QPointF& b = mPoints[qsizetype((i + 1) % mPoints.size())];
        return a + (b - a) * t;
    }

private:
    const QList<QPointF>& mPoints;
    bool mClosed;
    std::vector<double> mStart;
};

// Each box is listed in all the cells its surrounding square touches, so two overlapping boxes
// share at least one cell and comparing within cells misses none.
class BoxIndex {
public:
    explicit BoxIndex(double cell) : mCell(cell > 0.0 ? cell : 1.0) {}
    bool free(const OrientedBox& box) const {
        bool clear = true;
        visit(box, [&](long long key) {
            const auto it = mCells.find(key);
            if (it == mCells.end())
                return;
            for (int i : it->second)
                if (clear && overlap(mBoxes[std::size_t(i)], box))
                    clear = false;
        });
        return clear;
    }
    void add(const OrientedBox& box) {
        const int index = int(mBoxes.size());
        mBoxes.push_back(box);
        visit(box, [&](long long key) { mCells[key].push_back(index); });
    }

private:
    template <typename F> void visit(const OrientedBox& box, F f) const {
        // Half the diagonal reaches the corners whatever the rotation, so the square of cells
        // covers the whole box.
        const double r = std::hypot(box.halfWidth, box.halfHeight);
        const long long x0 = (long long)std::floor((box.centre.x() - r) / mCell);
        const long long x1 = (long long)std::floor((box.centre.x() + r) / mCell);
        const long long y0 = (long long)std::floor((box.centre.y() - r) / mCell);
        const long long y1 = (long long)std::floor((box.centre.y() + r) / mCell);
        // Different cells may share a key. That only brings extra boxes into the comparison, since
        // overlap() decides.
        for (long long x = x0; x <= x1; ++x)
            for (long long y = y0; y <= y1; ++y)
                f(x * 0x1000003LL ^ y);
    }
    double mCell;
    std::vector<OrientedBox> mBoxes;
    std::unordered_map<long long, std::vector<int>> mCells;
};

} // namespace

// Longer lines choose their places first, and a placed label is never moved for a later one.
std::vector<LabelPlacement> placeLabels(const std::vector<LabelLine>& lines, const LabelOptions& options) {
    const double padding = std::max(options.padding, 0.0);
    double largest = 0.0;
    std::vector<double> lengths(lines.size(), 0.0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        largest = std::max({largest, lines[i].labelWidth, lines[i].labelHeight});
        if (lines[i].points.size() >= 2)
            lengths[i] = LineWalker(lines[i].points, lines[i].closed).length();
    }
    // No padded box side exceeds the cell size, so a box touches at most three cells in each
    // direction.
    BoxIndex index(largest + 2.0 * padding);

    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lengths[a] > lengths[b]; });

    std::vector<LabelPlacement> placed;
    for (std::size_t li : order) {
        const LabelLine& line = lines[li];
        const double width = line.labelWidth;
        const double length = lengths[li];
        // A line through an infinite or undefined point (a map of an extent of zero size scales
        // to infinity) has no place for a label, and walking it would never end.
        if (line.points.size() < 2 || !(width > 0.0) || !(line.labelHeight >= 0.0) || !(length > width) ||
            !std::isfinite(length))
            continue;
        const LineWalker walker(line.points, line.closed);
        const double spacing = std::max(options.spacing, width);
        const double fine = std::min(spacing, length) / 16.0;
        double s = 0.0;
        // An open line starts half a spacing in, or at its middle when shorter than the spacing:
        // with spacing 100 and width 20, length 300 starts at 50 and length 60 at 30.
        if (!line.closed)
            s = spacing / 2.0 <= length / 2.0 ? std::max(spacing / 2.0, width / 2.0) : length / 2.0;
        const double last = line.closed ? length : length - width / 2.0;
        // Negative until a label is placed. On a closed line of length 250 with spacing 100,
        // labels at 0 and 100 leave only 50 from 200 round to 0, so the walk stops there.
        double firstPlaced = -1.0;
        for (; s <= last;) {
            // On a closed line the gap from the last label round to the first counts too.
            if (firstPlaced >= 0.0 && line.closed && firstPlaced + length - s < spacing)
                break;
            const QPointF a = walker.at(s - width / 2.0);
            const QPointF b = walker.at(s + width / 2.0);
            const QPointF d = b - a;
            const double chord = std::hypot(d.x(), d.y());
            // The chord equals the width on a straight stretch and shrinks as the line bends: at
            // width 20 and a minimum of 0.9, a chord below 18 is refused.
            if (chord >= options.minimumStraightness * width && chord > 0.0) {
                double angle = std::atan2(d.y(), d.x());
                // Keeps the angle above -90 and up to 90 degrees so the text does not run
                // backwards: 120 degrees becomes -60.
                if (angle > std::numbers::pi / 2.0)
                    angle -= std::numbers::pi;
                else if (angle <= -std::numbers::pi / 2.0)
                    angle += std::numbers::pi;
                OrientedBox box;
                box.centre = walker.at(s);
                box.ux = std::cos(angle);
                box.uy = std::sin(angle);
                box.halfWidth = width / 2.0 + padding;
                box.halfHeight = line.labelHeight / 2.0 + padding;
                if (index.free(box)) {
                    index.add(box);
                    placed.push_back({int(li), box.centre, angle, s});
                    if (firstPlaced < 0.0)
                        firstPlaced = s;
                    s += spacing;
                    continue;
                }
            }
            // A spot that is too bent or already taken moves the search on by a sixteenth of the
            // spacing or length, not by a whole spacing.
            s += fine;
        }
    }
    // Placement ran by line length, so the order of the input lines is restored here.
    std::sort(placed.begin(), placed.end(), [](const LabelPlacement& a, const LabelPlacement& b) {
        return a.line != b.line ? a.line < b.line : a.position < b.position;
    });
    return placed;
}

} // namespace plat::contour
