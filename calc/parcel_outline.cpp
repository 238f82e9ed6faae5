// Preparing a polygonal parcel's stored outline, and the checks of an outline.
#include "calc/parcel_outline.h"

#include "app/db_names.h"
#include "app/kelb_types.h"
#include "calc/infl_calc.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/delphi_format.h"

#include <algorithm>
#include <cmath>

namespace kelb {

namespace {

namespace PPP = kelb::schema::POLY_PANEL_POINTS;

// Brings a parcel's stored vertices into the form a calculation needs and judges whether an
// outline is usable. PrepareParcelOutline reads the rows, lets PlanParcelOutline work out the
// changes in memory and has WriteParcelOutline apply them in the same transaction. The plan
// carries the state between these steps: the vertices as read, the vertices as they shall be, and
// what was added, deleted, reversed or given new edges. ParcelOutlineRefusal stands apart from
// that path: it changes nothing and returns the first reason against an outline, using
// RingCrossesItself and RingDoubleArea.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

// Exact comparison of X and Y; vertices that differ only in Z or in their edge coordinates count
// as the same.
bool sameXY(const ParcelVertex& a, const ParcelVertex& b) {
    return a.PPP_X == b.PPP_X && a.PPP_Y == b.PPP_Y;
}

// The sign of the turn a -> b -> c (twice the triangle's area).
double turn(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c) {
    // Positive when c lies to the left of a -> b, 0 when the three are on one line: (0, 0), (1,
    // 0), (1, 1) gives 1.
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

bool within(double v, double a, double b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// Whether the segments ab and cd have a point in common (touching counts).
bool segmentsMeet(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c, const TPoint2D& d) {
    // Segments whose bounding boxes are apart cannot meet, which settles most distant pairs
    // without the turn tests.
    if (std::max(a.X, b.X) < std::min(c.X, d.X) || std::max(c.X, d.X) < std::min(a.X, b.X) ||
        std::max(a.Y, b.Y) < std::min(c.Y, d.Y) || std::max(c.Y, d.Y) < std::min(a.Y, b.Y))
        return false;
    const double d1 = turn(c, d, a), d2 = turn(c, d, b), d3 = turn(a, b, c), d4 = turn(a, b, d);
    // A true crossing: the ends of each segment lie strictly on opposite sides of the other.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // The box test is enough here because it is evaluated only after a turn of 0 has shown r to be
    // on the line through p and q.
    const auto onSegment = [](const TPoint2D& p, const TPoint2D& q, const TPoint2D& r) {
        return within(r.X, p.X, q.X) && within(r.Y, p.Y, q.Y);
    };
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
           (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

} // namespace

// Rows come by PPP_ORDER, with PPP_ID deciding between equal orders so that the sequence is the
// same on each read. Null coordinates become 0 and are told from a real 0 only by the flags of
// StoredParcelVertex.
std::vector<StoredParcelVertex> ReadParcelVertices(plat::db::Transaction& transaction, int parcelId) {
    plat::db::Statement s(&transaction, QStringLiteral("select %1, %2, %3, %4, %5, %6, %7 from %8 where %9 = "
                                                       ":PP_ID order by %2, %1")
                                            .arg(n(PPP::PPP_ID), n(PPP::PPP_ORDER), n(PPP::PPP_X),
                                                 n(PPP::PPP_Y), n(PPP::PPP_Z), n(PPP::PPP_X_EDGE),
                                                 n(PPP::PPP_Y_EDGE), n(PPP::kTable), n(PPP::PPP_PP_ID)));
    s.param(QStringLiteral("PP_ID")).setInteger(parcelId);
    std::vector<StoredParcelVertex> out;
    for (s.open(); !s.eof(); s.next()) {
        StoredParcelVertex r;
        ParcelVertex& x = r.vertex;
        x.PPP_ID = int(s.asInt64(0));
        x.PPP_ORDER = s.isNull(1) ? 0 : int(s.asInt64(1));
        r.xNull = s.isNull(2);
        r.yNull = s.isNull(3);
        r.zNull = s.isNull(4);
        x.PPP_X = r.xNull ? 0.0 : s.asDouble(2);
        x.PPP_Y = r.yNull ? 0.0 : s.asDouble(3);
        x.PPP_Z = r.zNull ? 0.0 : s.asDouble(4);
        // An edge coordinate never typed stands for the vertex itself, as the manual edge effect
        // fills it, not for the origin.
        x.xEdgeNull = s.isNull(5);
        x.yEdgeNull = s.isNull(6);
        x.PPP_X_EDGE = x.xEdgeNull ? x.PPP_X : s.asDouble(5);
        x.PPP_Y_EDGE = x.yEdgeNull ? x.PPP_Y : s.asDouble(6);
        out.push_back(r);
    }
    s.close();
    return out;
}

// Drops the null flags of X, Y and Z, so a null coordinate goes on as a plain 0;
// ParcelOutlineRefusal needs the StoredParcelVertex form to notice it.
std::vector<ParcelVertex> VerticesOf(const std::vector<StoredParcelVertex>& stored) {
    std::vector<ParcelVertex> out;
    out.reserve(stored.size());
    for (const StoredParcelVertex& s : stored)
        out.push_back(s.vertex);
    return out;
}

// Works in memory only. The steps build on each other: closing comes before the removal of
// duplicates, orientation is judged on the cleaned list, and edges are computed last because the
// side they move to depends on the direction of the outline.
ParcelOutlinePlan PlanParcelOutline(const std::vector<ParcelVertex>& stored,
                                    const ParcelOutlineOptions& options) {
    ParcelOutlinePlan plan;
    plan.stored = stored;
    std::vector<ParcelVertex>& v = plan.vertices;
    v = stored;
    // An outline whose last vertex repeats the first in X and Y only would get a closing vertex
    // that the duplicate step deletes again: it counts as closed.
    if (options.close && parcelNeedsClosingVertex(v) && !sameXY(v.front(), v.back())) {
        // The closing vertex must sort after every other one, so it takes the highest order plus
        // 1: orders 1, 2, 3 give 4.
        int maxOrder = v.front().PPP_ORDER;
        for (const ParcelVertex& x : v)
            maxOrder = std::max(maxOrder, x.PPP_ORDER);
        ParcelVertex closing = v.front();
        // An ID of 0 marks a vertex that has no row yet; the duplicate step below and
        // WriteParcelOutline recognise it by that.
        closing.PPP_ID = 0;
        closing.PPP_ORDER = maxOrder + 1;
        plan.closingOrder = closing.PPP_ORDER;
        v.push_back(closing);
        plan.closingAdded = true;
    }
    if (options.cleanAndOrient) {
        const std::vector<std::size_t> duplicates = duplicateParcelVertices(v);
        // Walks from the back so that, with ascending indexes, an erase does not shift the
        // positions still to be visited. A removed vertex without a row only cancels the insert;
        // one with a row is noted for deletion.
        for (auto it = duplicates.rbegin(); it != duplicates.rend(); ++it) {
            if (v[*it].PPP_ID == 0)
                plan.closingAdded = false;
            else
                plan.deleted.insert(plan.deleted.begin(), v[*it].PPP_ID);
            v.erase(v.begin() + std::ptrdiff_t(*it));
        }
    }
    plan.orientationSum = parcelOrientationSum(v);
    // An outline left open is still read as a ring, so its orientation is that of the parcel.
    if (v.size() > 1 && !sameXY(v.front(), v.back()))
        plan.orientationSum += (v.front().PPP_X - v.back().PPP_X) * (v.front().PPP_Y + v.back().PPP_Y);
    if (options.cleanAndOrient && plan.orientationSum > 0) {
        // Reversing the list and negating the orders keeps them ascending: 1, 2, 3 becomes -3, -2,
        // -1. WriteParcelOutline makes the same change in the table with one update.
        plan.reversed = true;
        std::reverse(v.begin(), v.end());
        for (ParcelVertex& x : v)
            x.PPP_ORDER = -x.PPP_ORDER;
    }
    if (options.edges == ParcelEdgeStep::Offset && !v.empty()) {
        TPolyline polygon;
        // The last vertex is taken as the closing one and left out, since OffsetPolygon expects an
        // open outline; it gets the first corner's result below. With fewer than three corners the
        // offset outline is empty and each edge coordinate falls back to the vertex itself.
        for (std::size_t k = 0; k + 1 < v.size(); ++k)
            polygon.push_back(TPoint2D{v[k].PPP_X, v[k].PPP_Y});
        const TPolyline outline = OffsetPolygon(polygon, options.offset);
        plan.offsetOutlineEmpty = outline.empty();
        for (std::size_t k = 0; k < v.size(); ++k) {
            double xe = v[k].PPP_X, ye = v[k].PPP_Y;
            if (!outline.empty()) {
                const TPoint2D& o = k + 1 < v.size() ? outline[k] : outline[0];
                // Stored as the general format writes it (15 significant digits).
                xe = plat::format::roundToSignificant(o.X, 15);
                ye = plat::format::roundToSignificant(o.Y, 15);
            }
            v[k].PPP_X_EDGE = xe;
            v[k].PPP_Y_EDGE = ye;
            v[k].xEdgeNull = v[k].yEdgeNull = false;
        }
        plan.edgesWritten = true;
        plan.edgeChanged.assign(v.size(), true);
    } else if (options.edges == ParcelEdgeStep::FillMissing) {
        plan.edgeChanged.assign(v.size(), false);
        for (std::size_t k = 0; k < v.size(); ++k) {
            ParcelVertex& x = v[k];
            // One missing coordinate is enough to rewrite the row; the coordinate that was present
            // is written back with its own value.
            if (!x.xEdgeNull && !x.yEdgeNull)
                continue;
            // PPP_X_EDGE / PPP_Y_EDGE already hold the vertex's own coordinates where null.
            x.xEdgeNull = x.yEdgeNull = false;
            plan.edgeChanged[k] = true;
            plan.edgesWritten = true;
        }
    }
    return plan;
}

// The order of the statements matters. The insert and the deletes come first so that the table
// holds exactly the planned vertices when the reversal checks its row count, and the insert
// supplies the ID by which the edge update finds the closing vertex.
void WriteParcelOutline(plat::db::RunTransaction& run, int scenarioId, int parcelId,
                        ParcelOutlinePlan& plan) {
    plat::db::Transaction& tx = run.transaction();
    const QString table = n(PPP::kTable);
    std::vector<ParcelVertex>& v = plan.vertices;
    if (plan.closingAdded) {
        plat::db::Statement insert(
            &tx, QStringLiteral("insert into %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10) "
                                "values (:SC, :PP, 1, :ORD, :X, :Y, :Z, :XE, :YE) returning %11")
                     .arg(table, n(PPP::PPP_SC_ID), n(PPP::PPP_PP_ID), n(PPP::PPP_ACTIVE_OPT),
                          n(PPP::PPP_ORDER), n(PPP::PPP_X), n(PPP::PPP_Y), n(PPP::PPP_Z), n(PPP::PPP_X_EDGE),
                          n(PPP::PPP_Y_EDGE), n(PPP::PPP_ID)));
        // Searched by ID 0 rather than taken from the end, because a reversal moves the closing
        // vertex to the front.
        for (ParcelVertex& closing : v) {
            if (closing.PPP_ID != 0)
                continue;
            // The first vertex as stored, exactly: its null edge coordinates stay null.
            const ParcelVertex& first = plan.stored.front();
            insert.param(QStringLiteral("SC")).setInteger(scenarioId);
            insert.param(QStringLiteral("PP")).setInteger(parcelId);
            // The order from before any reversal, not closing.PPP_ORDER: the update below negates
            // this row together with the others.
            insert.param(QStringLiteral("ORD")).setInteger(plan.closingOrder);
            insert.param(QStringLiteral("X")).setDouble(first.PPP_X);
            insert.param(QStringLiteral("Y")).setDouble(first.PPP_Y);
            insert.param(QStringLiteral("Z")).setDouble(first.PPP_Z);
            if (first.xEdgeNull)
                insert.param(QStringLiteral("XE")).setNull();
            else
                insert.param(QStringLiteral("XE")).setDouble(first.PPP_X_EDGE);
            if (first.yEdgeNull)
                insert.param(QStringLiteral("YE")).setNull();
            else
                insert.param(QStringLiteral("YE")).setDouble(first.PPP_Y_EDGE);
            insert.execute();
            run.requireRows(insert, 1, table);
            // The generated key goes back into the plan, for the edge update below and for the
            // caller.
            closing.PPP_ID = int(insert.asInt64(0));
            insert.close();
        }
    }
    if (!plan.deleted.empty()) {
        plat::db::Statement remove(
            &tx, QStringLiteral("delete from %1 where %2 = :ID").arg(table, n(PPP::PPP_ID)));
        for (int id : plan.deleted) {
            remove.param(QStringLiteral("ID")).setInteger(id);
            remove.execute();
            run.requireRows(remove, 1, table);
        }
    }
    if (plan.reversed) {
        plat::db::Statement reverse(&tx, QStringLiteral("update %1 set %2 = -%2 where %3 = :PP")
                                             .arg(table, n(PPP::PPP_ORDER), n(PPP::PPP_PP_ID)));
        reverse.param(QStringLiteral("PP")).setInteger(parcelId);
        reverse.execute();
        // Every row of the parcel must have been negated, no more and no fewer than the plan
        // holds; otherwise table and plan would disagree on the sequence.
        run.requireRows(reverse, qint64(v.size()), table);
    }
    if (plan.edgesWritten) {
        plat::db::Statement edge(&tx,
                                 QStringLiteral("update %1 set %2 = :X, %3 = :Y where %4 = :ID")
                                     .arg(table, n(PPP::PPP_X_EDGE), n(PPP::PPP_Y_EDGE), n(PPP::PPP_ID)));
        for (std::size_t k = 0; k < v.size(); ++k) {
            // edgeChanged runs parallel to the vertices: all true after an offset, true only for
            // the completed rows after filling.
            if (!plan.edgeChanged[k])
                continue;
            edge.param(QStringLiteral("X")).setDouble(v[k].PPP_X_EDGE);
            edge.param(QStringLiteral("Y")).setDouble(v[k].PPP_Y_EDGE);
            edge.param(QStringLiteral("ID")).setInteger(v[k].PPP_ID);
            edge.execute();
            run.requireRows(edge, 1, table);
        }
    }
}

// The returned plan matches what was written, including the key of an inserted closing vertex. No
// check by ParcelOutlineRefusal takes place here.
ParcelOutlinePlan PrepareParcelOutline(plat::db::RunTransaction& run, int scenarioId, int parcelId,
                                       const ParcelOutlineOptions& options) {
    ParcelOutlinePlan plan =
        PlanParcelOutline(VerticesOf(ReadParcelVertices(run.transaction(), parcelId)), options);
    WriteParcelOutline(run, scenarioId, parcelId, plan);
    return plan;
}

// Sums a fan of triangles from the first point, working with differences so that large coordinates
// keep their digits. Counter-clockwise rings are positive: a square of side 10 gives 100 + 100 =
// 200.
double RingDoubleArea(const std::vector<TPoint2D>& ring) {
    if (ring.size() < 3)
        return 0.0;
    const TPoint2D o = ring.front();
    double sum = 0.0;
    for (std::size_t k = 1; k + 1 < ring.size(); ++k) {
        const double ax = ring[k].X - o.X, ay = ring[k].Y - o.Y;
        const double bx = ring[k + 1].X - o.X, by = ring[k + 1].Y - o.Y;
        sum += ax * by - ay * bx;
    }
    return sum;
}

// Tests each pair of edges once, edge k running from point k to the next with wrap-around, and
// reports the first pair found, lower index first. The ring must come without closing vertex or
// repeated neighbours: an edge of zero length would make the edges on both sides of it appear to
// meet.
bool RingCrossesItself(const std::vector<TPoint2D>& input, int* first, int* second) {
    const std::size_t n = input.size();
    if (n < 3)
        return false;
    // Relative to the first point, so large coordinates lose no digits in the turn tests.
    std::vector<TPoint2D> p(n);
    for (std::size_t k = 0; k < n; ++k)
        p[k] = TPoint2D{input[k].X - input[0].X, input[k].Y - input[0].Y};
    const auto report = [&](std::size_t i, std::size_t j) {
        if (first)
            *first = int(i);
        if (second)
            *second = int(j);
        return true;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const TPoint2D& a = p[i];
        const TPoint2D& b = p[(i + 1) % n];
        for (std::size_t j = i + 1; j < n; ++j) {
            const TPoint2D& c = p[j];
            const TPoint2D& d = p[(j + 1) % n];
            const bool follows = j == i + 1;            // edge j starts where edge i ends
            const bool precedes = i == 0 && j == n - 1; // edge j ends where edge i starts
            if (follows || precedes) {
                // Neighbours share a vertex; they fail only where the second doubles back along the first.
                const TPoint2D& s = follows ? b : a;
                const TPoint2D& u = follows ? a : b;
                const TPoint2D& w = follows ? d : c;
                // Both vectors start at the shared vertex s. For (0, 0) -> (10, 0) -> (4, 0) they
                // are (-10, 0) and (-6, 0): cross 0 and dot 60, so the path doubles back. Going
                // straight on to (15, 0) gives dot -50 and passes.
                const double cross = (u.X - s.X) * (w.Y - s.Y) - (u.Y - s.Y) * (w.X - s.X);
                const double dot = (u.X - s.X) * (w.X - s.X) + (u.Y - s.Y) * (w.Y - s.Y);
                // In a triangle all edges are neighbours, and doubling back means that its points
                // lie on one line, which the caller reports as such.
                if (cross == 0 && dot > 0 && n > 3)
                    return report(i, j);
                continue;
            }
            if (segmentsMeet(a, b, c, d))
                return report(i, j);
        }
    }
    return false;
}

// The checks run from simple to costly, and later ones rely on earlier ones: coordinates must be
// present before they are compared, and the ring must be free of repeats before the crossing test.
std::optional<QString> ParcelOutlineRefusal(const std::vector<StoredParcelVertex>& vertices,
                                            const QString& code) {
    if (vertices.size() < 3)
        return QString::fromLatin1(kMsgTooFewVertices);
    for (std::size_t k = 0; k < vertices.size(); ++k)
        if (vertices[k].xNull || vertices[k].yNull)
            return QStringLiteral("Vertex %1 of parcel %2 has no X or Y coordinate.").arg(k + 1).arg(code);
    // The ring: repeated vertices and the closing vertex left out, each point with its position.
    std::vector<TPoint2D> ring;
    std::vector<std::size_t> position;
    // Only direct repeats are skipped. The position list grows with the ring and holds 1-based
    // places in the input, so that messages name the vertices as the user counts them.
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const ParcelVertex& v = vertices[k].vertex;
        if (!ring.empty() && ring.back().X == v.PPP_X && ring.back().Y == v.PPP_Y)
            continue;
        ring.push_back(TPoint2D{v.PPP_X, v.PPP_Y});
        position.push_back(k + 1);
    }
    while (ring.size() > 1 && ring.back() == ring.front()) {
        ring.pop_back();
        position.pop_back();
    }
    // Counted again because repeats are gone: the four rows A, B, B, A leave only A and B.
    if (ring.size() < 3)
        return QString::fromLatin1(kMsgTooFewVertices);
    // On one line when no vertex stands off the line from the first vertex to the one farthest
    // from it by more than rounding of the coordinates' differences.
    const TPoint2D o = ring.front();
    std::size_t far = 0;
    double farthest = 0.0;
    for (std::size_t k = 1; k < ring.size(); ++k) {
        const double d = std::hypot(ring[k].X - o.X, ring[k].Y - o.Y);
        if (d > farthest) {
            farthest = d;
            far = k;
        }
    }
    double offLine = 0.0;
    for (const TPoint2D& p : ring)
        offLine = std::max(offLine,
                           std::fabs((ring[far].X - o.X) * (p.Y - o.Y) - (ring[far].Y - o.Y) * (p.X - o.X)));
    // The cross product is the distance off the line times farthest, so the limit is 1e-12 of
    // farthest: with 1000 a vertex must stand off by more than 1e-9. The negated comparison also
    // refuses NaN.
    if (!(offLine > 1e-12 * farthest * farthest))
        return QStringLiteral("The vertices of parcel %1 enclose no area: they lie on one line.").arg(code);
    int i = 0, j = 0;
    if (RingCrossesItself(ring, &i, &j)) {
        // The modulo below leads the last edge back to the first vertex: in a ring of 4, edge 3
        // ends at position[0].
        const std::size_t n = ring.size();
        return QStringLiteral("The outline of parcel %1 crosses itself: the edge from vertex %2 to vertex %3 "
                              "meets the edge from vertex %4 to vertex %5.")
            .arg(code)
            .arg(position[std::size_t(i)])
            .arg(position[(std::size_t(i) + 1) % n])
            .arg(position[std::size_t(j)])
            .arg(position[(std::size_t(j) + 1) % n]);
    }
    // Comes after the crossing test because a bow-tie such as (0, 0), (10, 10), (10, 0), (0, 10)
    // also sums to 0 and is better reported as crossing itself.
    if (RingDoubleArea(ring) == 0.0)
        return QStringLiteral("The vertices of parcel %1 enclose no area: they lie on one line.").arg(code);
    return std::nullopt;
}

} // namespace kelb
