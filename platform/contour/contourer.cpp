// Marching triangles: contour lines joined into polylines, and bands from lines and the outline.
#include "platform/contour/contourer.h"

#include "platform/error.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat::contour {

namespace {

// Turns a grid or a triangle mesh with a value at each node into contour lines and filled bands.
// Both constructors reduce their input to node arrays and triangles, then build() drops unusable
// triangles, winds the rest counterclockwise, links them across shared edges and chains the
// unshared edges into outline loops. contour() sorts the levels, walks each level's crossed
// triangles into traces, and turns the traces into polylines or joins them with outline pieces
// into band rings. Half-edges are numbered 3 * triangle + edge throughout, so triangles must not
// be reordered or rewound once they are linked.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Per triangle the corners at or above the level form a 3-bit code (bit i = corner i). A crossed
// triangle has one edge running from above to below (where the line enters, so that the higher
// values lie on its left) and one running from below to above (where it leaves). Edge i joins
// corner i to corner i + 1.
struct EdgeTable {
    std::array<int, 8> entry{};
    std::array<int, 8> exit{};
    // Code 1 (only corner 0 is high) goes from above to below on edge 0 and from below to above on
    // edge 2, so entry is 0 and exit is 2. Codes 0 and 7 have no crossing and keep -1, so the
    // tables may be used as edge numbers only for crossed triangles.
    constexpr EdgeTable() {
        for (int code = 0; code < 8; ++code) {
            entry[code] = -1;
            exit[code] = -1;
            for (int e = 0; e < 3; ++e) {
                const bool from = (code >> e) & 1;
                const bool to = (code >> ((e + 1) % 3)) & 1;
                if (from && !to)
                    entry[code] = e;
                if (!from && to)
                    exit[code] = e;
            }
        }
    }
};
constexpr EdgeTable kEdges;

// The ascending, duplicate-free order matters: traceLevels() searches the levels by bisection, and
// assembleBand() takes neighbouring levels as the bounds of a band.
std::vector<double> usableLevels(const std::vector<double>& levels) {
    std::vector<double> out;
    out.reserve(levels.size());
    for (double level : levels)
        if (std::isfinite(level))
            out.push_back(level);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Where a node lies exactly on the level, several edges in a row cross at that same node; this
// keeps one copy of the point. QPointF compares approximately, so nearly equal neighbours merge as
// well.
void appendDistinct(QList<QPointF>& points, const QPointF& p) {
    if (points.isEmpty() || points.constLast() != p)
        points.append(p);
}

// Shoelace formula, positive for counterclockwise rings with y upwards: (0,0), (1,0), (1,1) gives
// 0.5. The last point joins the first through the modulo, so the ring must not repeat its first
// point to be closed.
double signedArea(const QList<QPointF>& ring) {
    const qsizetype n = ring.size();
    double twice = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2.0;
}

// Even-odd test: counts the edges that a ray from p towards larger x crosses.
bool insideRing(const QList<QPointF>& ring, const QPointF& p) {
    bool inside = false;
    const qsizetype n = ring.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPointF& a = ring[i];
        const QPointF& b = ring[j];
        // One strict comparison for both ends makes a vertex at the ray's height count as below
        // it, so a ray through a vertex is not counted twice. Horizontal edges never pass, which
        // keeps the division below away from zero.
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            if (p.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

// Starts inside out, so the first point added sets all four sides and an empty box contains
// nothing.
struct Box {
    double xmin = kInfinity, ymin = kInfinity, xmax = -kInfinity, ymax = -kInfinity;
    void add(const QPointF& p) {
        xmin = std::min(xmin, p.x());
        xmax = std::max(xmax, p.x());
        ymin = std::min(ymin, p.y());
        ymax = std::max(ymax, p.y());
    }
    bool contains(const QPointF& p) const {
        return p.x() >= xmin && p.x() <= xmax && p.y() >= ymin && p.y() <= ymax;
    }
};

// A point just beside a hole's longest edge, on the side of the band (rings keep the band on their
// left): it lies inside the hole's outer ring and inside no other outer ring of the band that is
// smaller than that one.
QPointF pointBesideHole(const QList<QPointF>& hole) {
    const qsizetype n = hole.size();
    qsizetype best = 0;
    double bestLength = -1.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = hole[(i + 1) % n] - hole[i];
        const double length = std::hypot(d.x(), d.y());
        if (length > bestLength) {
            bestLength = length;
            best = i;
        }
    }
    const QPointF a = hole[best];
    const QPointF d = hole[(best + 1) % n] - a;
    // The direction turned a quarter counterclockwise. It is as long as the edge, so the offset
    // scales with the data: an edge (2, 0) moves the probe by (0, 2e-6) from its midpoint.
    const QPointF left(-d.y(), d.x());
    return a + d * 0.5 + left * 1e-6;
}

} // namespace

// One unbroken piece of a level's line, running with the higher values on its left. If it is
// neither closed nor has an end on the outline, tracing was cut short; contour() can still output
// it as a line, but assembleBand() leaves it out.
struct Contourer::Trace {
    QList<QPointF> points;
    bool closed = false;
    int startOutline = -1; // outline edge where an open line starts, -1 if none
    int endOutline = -1;   // outline edge where an open line ends, -1 if none
};

Contourer::Contourer(const RegularGrid& grid) {
    if (grid.columns < 0 || grid.rows < 0)
        throw Error(QStringLiteral("Contour grid: negative column or row count"));
    // Widened before multiplying, so large dimensions do not overflow int.
    const std::size_t count = std::size_t(grid.columns) * std::size_t(grid.rows);
    if (grid.values.size() != count)
        throw Error(
            QStringLiteral("Contour grid: %1 values for %2 nodes").arg(grid.values.size()).arg(count));
    if (!grid.missing.empty() && grid.missing.size() != count)
        throw Error(
            QStringLiteral("Contour grid: %1 flags for %2 nodes").arg(grid.missing.size()).arg(count));

    mX.resize(count);
    mY.resize(count);
    mZ.resize(count);
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            // Nodes are stored row by row, and the node numbers in the triangles below use the
            // same formula.
            const std::size_t i = std::size_t(r) * grid.columns + c;
            mX[i] = grid.xmin + c * grid.xstep;
            mY[i] = grid.ymin + r * grid.ystep;
            const bool missing = !grid.missing.empty() && grid.missing[i];
            mZ[i] = missing ? kNaN : grid.values[i];
        }
    }

    std::vector<std::array<int, 3>> triangles;
    // With zero columns or rows the reserve size would wrap around to a huge unsigned number.
    if (grid.columns > 1 && grid.rows > 1)
        triangles.reserve(std::size_t(grid.columns - 1) * (grid.rows - 1) * 2);
    for (int r = 0; r + 1 < grid.rows; ++r) {
        for (int c = 0; c + 1 < grid.columns; ++c) {
            const int n00 = r * grid.columns + c;
            const int n10 = n00 + 1;
            const int n01 = n00 + grid.columns;
            const int n11 = n01 + 1;
            // Both triangles of a cell share the diagonal n00 to n11. A 2 by 2 grid gives {0, 1,
            // 3} and {0, 3, 2}, each counterclockwise when both steps are positive; build()
            // rewinds them otherwise.
            triangles.push_back({n00, n10, n11});
            triangles.push_back({n00, n11, n01});
        }
    }
    build(std::move(triangles));
}

Contourer::Contourer(const TriangleMesh& mesh) {
    const std::size_t count = mesh.x.size();
    if (mesh.y.size() != count || mesh.z.size() != count)
        throw Error(QStringLiteral("Contour points: %1 x, %2 y and %3 values")
                        .arg(mesh.x.size())
                        .arg(mesh.y.size())
                        .arg(mesh.z.size()));
    if (!mesh.missing.empty() && mesh.missing.size() != count)
        throw Error(
            QStringLiteral("Contour points: %1 flags for %2 points").arg(mesh.missing.size()).arg(count));
    // Later steps index the node arrays by these corners without checking, so a bad index has to
    // be stopped here.
    for (const auto& t : mesh.triangles)
        for (int corner : t)
            if (corner < 0 || std::size_t(corner) >= count)
                throw Error(
                    QStringLiteral("Contour points: a triangle names point %1 of %2").arg(corner).arg(count));

    mX = mesh.x;
    mY = mesh.y;
    mZ = mesh.z;
    if (!mesh.missing.empty())
        for (std::size_t i = 0; i < count; ++i)
            if (mesh.missing[i])
                mZ[i] = kNaN;
    build(mesh.triangles);
}

// The order is fixed: missing values must be NaN before triangles are filtered, buildNeighbours()
// needs the final windings, and buildOutline() reads the neighbour links.
void Contourer::build(std::vector<std::array<int, 3>> triangles) {
    // Non-finite values (including infinities) cannot be interpolated; such nodes count as missing.
    for (double& z : mZ)
        if (!std::isfinite(z))
            z = kNaN;

    mTriangles.clear();
    mTriangles.reserve(triangles.size());
    for (auto t : triangles) {
        // Dropping each triangle that touches a missing node leaves a gap whose edges become
        // outline, so lines end there and bands get holes.
        if (std::isnan(mZ[t[0]]) || std::isnan(mZ[t[1]]) || std::isnan(mZ[t[2]]))
            continue;
        const double cross =
            (mX[t[1]] - mX[t[0]]) * (mY[t[2]] - mY[t[0]]) - (mY[t[1]] - mY[t[0]]) * (mX[t[2]] - mX[t[0]]);
        // Zero-area triangles go, and so do those with non-finite coordinates: a NaN passes the
        // first test but is caught by the second.
        if (!(cross != 0.0) || !std::isfinite(cross))
            continue;
        // Swapping two corners makes a clockwise triangle counterclockwise. Neighbours can then be
        // matched as opposite half-edges, and the rule that higher values lie on a line's left
        // depends on it.
        if (cross < 0.0)
            std::swap(t[1], t[2]);
        mTriangles.push_back(t);
    }
    buildNeighbours();
    buildOutline();
}

void Contourer::buildNeighbours() {
    const std::size_t halfEdges = mTriangles.size() * 3;
    const std::size_t nodes = mX.size();
    auto from = [this](std::size_t h) { return mTriangles[h / 3][h % 3]; };
    auto to = [this](std::size_t h) { return mTriangles[h / 3][(h % 3 + 1) % 3]; };

    // Half-edges grouped by their start node, so the opposite of a -> b is found among b's.
    std::vector<int> first(nodes + 1, 0);
    // A counting sort: counts go one slot to the right, so after the running sum the half-edges
    // starting at node v occupy byStart from first[v] up to, but not including, first[v + 1].
    for (std::size_t h = 0; h < halfEdges; ++h)
        ++first[from(h) + 1];
    for (std::size_t v = 0; v < nodes; ++v)
        first[v + 1] += first[v];
    std::vector<int> byStart(halfEdges);
    // A separate set of write positions, because first must stay intact for the lookups below.
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (std::size_t h = 0; h < halfEdges; ++h)
        byStart[fill[from(h)]++] = int(h);

    mNeighbour.assign(halfEdges, -1);
    for (std::size_t h = 0; h < halfEdges; ++h) {
        const int a = from(h);
        const int b = to(h);
        int opposite = -1;
        int opposites = 0;
        // In the triangles {0, 1, 3} and {0, 3, 2}, half-edge 2 runs 3 -> 0 and half-edge 3 runs 0
        // -> 3, so they become each other's neighbour.
        for (int k = first[b]; k < first[b + 1]; ++k)
            if (to(byStart[k]) == a) {
                opposite = byStart[k];
                ++opposites;
            }
        // Counts h itself, so 1 means that no other triangle runs along this edge in the same
        // direction. Both counts are just exchanged when seen from the opposite half-edge, so
        // links are always mutual.
        int same = 0;
        for (int k = first[a]; k < first[a + 1]; ++k)
            if (to(byStart[k]) == b)
                ++same;
        // An edge shared by more than two triangles, or by two of clashing winding, is treated as
        // outline on every side: lines stop there instead of running into overlapping triangles.
        if (opposites == 1 && same == 1)
            mNeighbour[h] = opposite;
    }
}

// Outline edges keep their triangle's direction, so the triangulated area lies on their left:
// loops around it run counterclockwise and loops around gaps clockwise. mOutlineIndex maps a
// half-edge back to its place in mOutlineEdges, or -1 if it is shared.
void Contourer::buildOutline() {
    const std::size_t halfEdges = mNeighbour.size();
    mOutlineEdges.clear();
    mOutlineIndex.assign(halfEdges, -1);
    for (std::size_t h = 0; h < halfEdges; ++h)
        if (mNeighbour[h] < 0) {
            mOutlineIndex[h] = int(mOutlineEdges.size());
            mOutlineEdges.push_back(int(h));
        }

    // The outline edge after a -> v is the first one met turning around v through the triangles
    // that share v, which keeps touching holes apart.
    mOutlineNext.assign(mOutlineEdges.size(), -1);
    for (std::size_t i = 0; i < mOutlineEdges.size(); ++i) {
        const int h = mOutlineEdges[i];
        // The edge after h in its own triangle also starts at v. While that edge is shared, the
        // step to the edge after its opposite moves to the next triangle around v. With {0, 1, 3}
        // and {0, 3, 2}, outline edge 1 (1 -> 3) tries 2 (3 -> 0), crosses to 3 and ends on 4 (3
        // -> 2).
        int current = (h / 3) * 3 + (h % 3 + 1) % 3;
        for (std::size_t guard = 0; mNeighbour[current] >= 0 && guard <= halfEdges; ++guard) {
            const int opposite = mNeighbour[current];
            current = (opposite / 3) * 3 + (opposite % 3 + 1) % 3;
        }
        // If the guard stopped the turning on a shared edge, this stores -1 and the outline chain
        // ends here.
        mOutlineNext[i] = mOutlineIndex[current];
    }

    mLoops.clear();
    std::vector<char> seen(mOutlineEdges.size(), 0);
    for (std::size_t i = 0; i < mOutlineEdges.size(); ++i) {
        if (seen[i])
            continue;
        Loop loop;
        loop.firstEdge = int(i);
        loop.zmin = kInfinity;
        loop.zmax = -kInfinity;
        int e = int(i);
        while (e >= 0 && !seen[e]) {
            seen[e] = 1;
            const int h = mOutlineEdges[e];
            // Taking only the start node of each edge covers every node of a closed loop, since
            // each edge ends where the next one starts.
            const double z = mZ[mTriangles[h / 3][h % 3]];
            loop.zmin = std::min(loop.zmin, z);
            loop.zmax = std::max(loop.zmax, z);
            e = mOutlineNext[e];
        }
        // A walk that did not come back to its first edge is not a closed loop and is left out.
        if (e == int(i))
            mLoops.push_back(loop);
    }
}

QPointF Contourer::crossing(int a, int b, double level) const {
    // Always interpolate from the lower-numbered node, so both triangles of an edge give the
    // identical point.
    if (a > b)
        std::swap(a, b);
    // The edge must have one end at or above the level and the other below it, so the values
    // differ and the divisor is not zero. Between values 1 and 3, level 2.5 gives t = 0.75.
    const double t = (level - mZ[a]) / (mZ[b] - mZ[a]);
    return QPointF(mX[a] + t * (mX[b] - mX[a]), mY[a] + t * (mY[b] - mY[a]));
}

// Traces all lines of one level through the triangles listed in crossed. visited[t] holds the
// stamp of the last level that went through t, so the array serves all levels without being
// cleared, provided that each level brings its own stamp.
void Contourer::traceLevel(double level, int stamp, const std::vector<int>& crossed,
                           std::vector<int>& visited, std::vector<Trace>& out) const {
    // A node exactly on the level counts as above, so every triangle has a definite code. Corners
    // 5, 3, 5 at level 5 give code 5: the line enters on edge 0 at corner 0, leaves on edge 1 at
    // corner 2, and so follows the flat edge. This must agree with the crossing tests in
    // traceLevels() and assembleBand().
    auto code = [&](int t) {
        const auto& c = mTriangles[t];
        return int(mZ[c[0]] >= level) | int(mZ[c[1]] >= level) << 1 | int(mZ[c[2]] >= level) << 2;
    };
    auto halfEdgeCrossing = [&](int h) {
        const auto& c = mTriangles[h / 3];
        return crossing(c[h % 3], c[(h % 3 + 1) % 3], level);
    };

    auto trace = [&](int start) {
        Trace tr;
        const int entry = 3 * start + kEdges.entry[code(start)];
        if (mNeighbour[entry] < 0)
            tr.startOutline = mOutlineIndex[entry];
        appendDistinct(tr.points, halfEdgeCrossing(entry));
        int t = start;
        for (;;) {
            visited[t] = stamp;
            // The exit edge of one triangle is the entry edge of the next, seen from the other
            // side, so only the exit point has to be added at each step.
            const int exit = 3 * t + kEdges.exit[code(t)];
            appendDistinct(tr.points, halfEdgeCrossing(exit));
            const int opposite = mNeighbour[exit];
            if (opposite < 0) {
                tr.endOutline = mOutlineIndex[exit];
                break;
            }
            const int next = opposite / 3;
            if (next == start && tr.startOutline < 0) {
                tr.closed = true;
                // The last exit is the first entry again; the closed flag stands for that join, so
                // the repeated point is dropped.
                while (tr.points.size() > 1 && tr.points.constLast() == tr.points.constFirst())
                    tr.points.removeLast();
                break;
            }
            if (visited[next] == stamp) // only on a triangulation whose topology contradicts itself
                break;
            t = next;
        }
        out.push_back(std::move(tr));
    };

    // Lines that start on the outline first, so every one is traced from its true start; what
    // remains crossed afterwards belongs to closed rings.
    for (int t : crossed)
        if (visited[t] != stamp && mNeighbour[3 * t + kEdges.entry[code(t)]] < 0)
            trace(t);
    for (int t : crossed)
        if (visited[t] != stamp)
            trace(t);
}

// Sorts the triangles into one list per level first, so that tracing a level looks only at the
// triangles it crosses. Levels must be ascending.
std::vector<std::vector<Contourer::Trace>> Contourer::traceLevels(const std::vector<double>& levels) const {
    const int triangles = int(mTriangles.size());
    const int n = int(levels.size());
    std::vector<int> firstLevel(triangles);
    std::vector<int> endLevel(triangles);
    std::vector<int> perLevel(n + 1, 0);
    for (int t = 0; t < triangles; ++t) {
        const auto& c = mTriangles[t];
        const double zmin = std::min({mZ[c[0]], mZ[c[1]], mZ[c[2]]});
        const double zmax = std::max({mZ[c[0]], mZ[c[1]], mZ[c[2]]});
        // Crossed by level L exactly when zmin < L <= zmax.
        firstLevel[t] = int(std::upper_bound(levels.begin(), levels.end(), zmin) - levels.begin());
        // With levels 1, 2, 3 and corner values from 1 to 2.5, firstLevel is 1 and endLevel is 2,
        // so only level 2 crosses. Level 1 does not, because all corners are at or above it.
        endLevel[t] =
            int(std::upper_bound(levels.begin() + firstLevel[t], levels.end(), zmax) - levels.begin());
        for (int l = firstLevel[t]; l < endLevel[t]; ++l)
            ++perLevel[l + 1];
    }
    // Running sum: the triangles of level l end up in crossedAll from perLevel[l] up to perLevel[l
    // + 1].
    for (int l = 0; l < n; ++l)
        perLevel[l + 1] += perLevel[l];
    std::vector<int> crossedAll(perLevel[n]);
    std::vector<int> fill(perLevel.begin(), perLevel.end() - 1);
    for (int t = 0; t < triangles; ++t)
        for (int l = firstLevel[t]; l < endLevel[t]; ++l)
            crossedAll[fill[l]++] = t;

    std::vector<std::vector<Trace>> traces(n);
    std::vector<int> visited(triangles, -1);
    std::vector<int> crossed;
    for (int l = 0; l < n; ++l) {
        crossed.assign(crossedAll.begin() + perLevel[l], crossedAll.begin() + perLevel[l + 1]);
        // The level's index serves as its stamp; it differs from the initial -1 and from every
        // other level's.
        traceLevel(levels[l], l, crossed, visited, traces[l]);
    }
    return traces;
}

// Band index holds the values from lower up to, but not including, upper. Levels 10 and 20 give
// band 0 below 10, band 1 from 10 to 20 and band 2 from 20 up. Rings come from closed lines, from
// open lines joined along the outline, and from whole outline loops; their winding then tells
// outer rings from holes.
Band Contourer::assembleBand(int index, const std::vector<double>& levels,
                             const std::vector<std::vector<Trace>>& traces) const {
    const int n = int(levels.size());
    const bool hasLower = index > 0;
    const bool hasUpper = index < n;
    const double lower = hasLower ? levels[index - 1] : -kInfinity;
    const double upper = hasUpper ? levels[index] : kInfinity;

    Band band;
    band.index = index;
    band.lower = lower;
    band.upper = upper;

    // The band's outline keeps the band on its left: lines of the lower level as traced (higher
    // values on their left), lines of the upper level reversed, and between their ends the
    // pieces of the triangulation's outline whose values lie in the band.
    struct Chain {
        const Trace* trace;
        bool reversed;
        int endEdge;
        bool endUpper;
    };
    std::vector<Chain> chains;
    std::vector<int> chainStarting(mOutlineEdges.size() * 2, -1); // per (outline edge, upper?)
    std::vector<QList<QPointF>> rings;

    auto addLevel = [&](int level, bool upperLevel) {
        for (const Trace& tr : traces[level]) {
            if (tr.closed) {
                QList<QPointF> ring = tr.points;
                if (upperLevel)
                    std::reverse(ring.begin(), ring.end());
                rings.push_back(std::move(ring));
            } else if (tr.startOutline >= 0 && tr.endOutline >= 0) {
                // Reversing a line of the upper level exchanges its ends, so the chain starts
                // where the trace left the triangulation.
                const int startEdge = upperLevel ? tr.endOutline : tr.startOutline;
                const int endEdge = upperLevel ? tr.startOutline : tr.endOutline;
                // Values change linearly along an edge, so each level crosses it at most once and
                // no slot is taken twice. The two slots per edge are needed because both levels
                // may cross the same one.
                chainStarting[startEdge * 2 + int(upperLevel)] = int(chains.size());
                chains.push_back({&tr, upperLevel, endEdge, upperLevel});
            }
        }
    };
    if (hasLower)
        addLevel(index - 1, false);
    if (hasUpper)
        addLevel(index, true);

    auto edgeFrom = [&](int e) { return mTriangles[mOutlineEdges[e] / 3][mOutlineEdges[e] % 3]; };
    auto edgeTo = [&](int e) { return mTriangles[mOutlineEdges[e] / 3][(mOutlineEdges[e] % 3 + 1) % 3]; };
    auto crosses = [&](int e, double level) {
        return (mZ[edgeFrom(e)] >= level) != (mZ[edgeTo(e)] >= level);
    };
    // Share of the edge passed before the level is met, from 0 to 1. Call it only for an edge that
    // the level crosses, otherwise the divisor may be zero.
    auto along = [&](int e, double level) {
        const double za = mZ[edgeFrom(e)];
        return (level - za) / (mZ[edgeTo(e)] - za);
    };

    std::vector<char> used(chains.size(), 0);
    // Upper bound on the chains joined into one ring, so inconsistent links cannot loop forever.
    const std::size_t guardSteps = mOutlineEdges.size() + chains.size() + 2;
    for (std::size_t first = 0; first < chains.size(); ++first) {
        if (used[first])
            continue;
        QList<QPointF> ring;
        std::size_t current = first;
        bool complete = false;
        for (std::size_t step = 0; step < guardSteps; ++step) {
            used[current] = 1;
            const Chain& chain = chains[current];
            if (chain.reversed)
                for (auto it = chain.trace->points.crbegin(); it != chain.trace->points.crend(); ++it)
                    appendDistinct(ring, *it);
            else
                for (const QPointF& p : chain.trace->points)
                    appendDistinct(ring, p);

            // Walk the outline from this chain's end to the next crossing of either level.
            int edge = chain.endEdge;
            bool eventUpper = chain.endUpper;
            const double here = along(edge, eventUpper ? upper : lower);
            const bool otherLevel = eventUpper ? hasLower : hasUpper;
            const double other = eventUpper ? lower : upper;
            int nextChain = -1;
            // The other level may lie further along this same edge. On an edge rising from 0 to 30
            // with levels 10 and 20, the lower line ends at 1/3 and the upper one starts at 2/3,
            // so the ring goes straight across without touching a node.
            if (otherLevel && crosses(edge, other) && along(edge, other) > here) {
                eventUpper = !eventUpper;
                nextChain = chainStarting[edge * 2 + int(eventUpper)];
            } else {
                for (std::size_t walk = 0; walk <= mOutlineEdges.size(); ++walk) {
                    // No crossing is left before the edge's end, so that node lies in the band and
                    // becomes a corner of the ring.
                    appendDistinct(ring, QPointF(mX[edgeTo(edge)], mY[edgeTo(edge)]));
                    edge = mOutlineNext[edge];
                    if (edge < 0)
                        break;
                    const bool lowerHit = hasLower && crosses(edge, lower);
                    const bool upperHit = hasUpper && crosses(edge, upper);
                    if (!lowerHit && !upperHit)
                        continue;
                    // The crossing nearer to the edge's start is met first. On an edge from 15 to
                    // 30 with levels 10 and 20 only the upper level crosses, and the ring
                    // continues with the upper line starting there.
                    eventUpper = upperHit && (!lowerHit || along(edge, upper) < along(edge, lower));
                    nextChain = chainStarting[edge * 2 + int(eventUpper)];
                    break;
                }
            }
            if (nextChain < 0)
                break;
            if (std::size_t(nextChain) == first) {
                complete = true;
                break;
            }
            // Running into a used chain other than the first cannot close this ring; it stays
            // incomplete and is discarded.
            if (used[nextChain])
                break;
            current = std::size_t(nextChain);
        }
        if (complete) {
            while (ring.size() > 1 && ring.constLast() == ring.constFirst())
                ring.removeLast();
            rings.push_back(std::move(ring));
        }
    }

    // Outline loops that no level crosses and whose values all lie in the band.
    for (const Loop& loop : mLoops) {
        // Uses the same half-open range as the lines: in the band from 10 to 20, a loop with a
        // node at exactly 20 is left out, since it is either crossed by level 20 or wholly at or
        // above it.
        if ((hasLower && loop.zmin < lower) || (hasUpper && loop.zmax >= upper))
            continue;
        QList<QPointF> ring;
        int e = loop.firstEdge;
        do {
            appendDistinct(ring, QPointF(mX[edgeFrom(e)], mY[edgeFrom(e)]));
            e = mOutlineNext[e];
        } while (e >= 0 && e != loop.firstEdge);
        rings.push_back(std::move(ring));
    }

    // Rings into polygons: outer rings run counterclockwise, holes clockwise; each hole goes to
    // the smallest outer ring around it.
    struct Outer {
        QList<QPointF> ring;
        double area;
        Box box;
    };
    std::vector<Outer> outers;
    std::vector<QList<QPointF>> holes;
    for (auto& ring : rings) {
        // Lines that collapsed to a point or a single segment enclose nothing; rings whose area
        // comes out as exactly zero are dropped below for the same reason.
        if (ring.size() < 3)
            continue;
        const double area = signedArea(ring);
        if (area > 0.0) {
            Box box;
            for (const QPointF& p : ring)
                box.add(p);
            outers.push_back({std::move(ring), area, box});
        } else if (area < 0.0) {
            holes.push_back(std::move(ring));
        }
    }
    // Smallest first, so the first outer ring found around a hole is also the tightest one.
    std::sort(outers.begin(), outers.end(), [](const Outer& a, const Outer& b) { return a.area < b.area; });
    band.polygons.resize(outers.size());
    // The rings move out of outers here, so the search below must read band.polygons[i].outer; the
    // box still belongs to the same index.
    for (std::size_t i = 0; i < outers.size(); ++i)
        band.polygons[i].outer = std::move(outers[i].ring);
    for (auto& hole : holes) {
        // A hole may touch its outer ring at a node, so testing one of the hole's own corners
        // could go either way; the probe lies clear of the hole's edge.
        const QPointF probe = pointBesideHole(hole);
        for (std::size_t i = 0; i < outers.size(); ++i) {
            if (outers[i].box.contains(probe) && insideRing(band.polygons[i].outer, probe)) {
                band.polygons[i].holes.push_back(std::move(hole));
                break;
            }
        }
    }
    return band;
}

// Lines and bands come from the same traces, so their shared borders have the same crossing
// points. The levels returned are the cleaned ones, and lines and bands are indexed by those, not
// by the caller's list.
ContourSet Contourer::contour(const std::vector<double>& levels, bool withLines, bool withBands) const {
    ContourSet set;
    set.levels = usableLevels(levels);
    const auto traces = traceLevels(set.levels);
    if (withLines) {
        set.lines.resize(set.levels.size());
        for (std::size_t l = 0; l < set.levels.size(); ++l) {
            set.lines[l].level = set.levels[l];
            for (const Trace& tr : traces[l]) {
                // A level that only touches a peak leaves a single point: corners 5, 3, 3 at level
                // 5 cross both edges at the first corner. Such remains are skipped, but the level
                // keeps its entry in lines.
                if (tr.points.size() < (tr.closed ? 3 : 2))
                    continue;
                set.lines[l].polylines.push_back({tr.points, tr.closed});
            }
        }
    }
    if (withBands) {
        set.bands.reserve(set.levels.size() + 1);
        // One band more than there are levels; without levels, the single band covers the whole
        // triangulation. Bands without polygons keep their place in the list.
        for (int b = 0; b <= int(set.levels.size()); ++b)
            set.bands.push_back(assembleBand(b, set.levels, traces));
    }
    return set;
}

std::vector<LevelLines> Contourer::lines(const std::vector<double>& levels) const {
    return contour(levels, true, false).lines;
}

std::vector<Band> Contourer::bands(const std::vector<double>& levels) const {
    return contour(levels, false, true).bands;
}

// Looks at all nodes with a value, including those that belong to no triangle, so the range can be
// wider than what the lines and bands show. Empty when no node has a value.
std::optional<ValueRange> Contourer::valueRange() const {
    std::optional<ValueRange> range;
    for (double z : mZ) {
        if (std::isnan(z))
            continue;
        if (!range)
            range = ValueRange{z, z};
        range->minimum = std::min(range->minimum, z);
        range->maximum = std::max(range->maximum, z);
    }
    return range;
}

// build() left only counterclockwise triangles, so every term is positive and nothing cancels out;
// triangles that overlap count separately.
double Contourer::area() const {
    double total = 0.0;
    for (const auto& c : mTriangles)
        total +=
            ((mX[c[1]] - mX[c[0]]) * (mY[c[2]] - mY[c[0]]) - (mY[c[1]] - mY[c[0]]) * (mX[c[2]] - mX[c[0]])) /
            2.0;
    return total;
}

// Like valueRange(), this covers nodes outside any triangle. The order is xmin, ymin, xmax, ymax.
std::optional<std::array<double, 4>> Contourer::extent() const {
    Box box;
    bool any = false;
    for (std::size_t i = 0; i < mZ.size(); ++i)
        if (!std::isnan(mZ[i])) {
            box.add(QPointF(mX[i], mY[i]));
            any = true;
        }
    if (!any)
        return std::nullopt;
    return std::array<double, 4>{box.xmin, box.ymin, box.xmax, box.ymax};
}

} // namespace plat::contour
