// Levelling a scenario over a dipping seam and saving it as a new scenario.
#include "scenarios/tools/level_scenario_core.h"

#include "app/kelb_utils.h"
#include "calc/parcel_outline.h"
#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "scenarios/scenarios_datasets.h"

#include <algorithm>
#include <cmath>

namespace kelb::level_scenario {

namespace {

namespace fmt = plat::format;
namespace sc = kelb::schema;
namespace PR = sc::PROJECTS;
namespace S = sc::SCENARIOS;
namespace PP = sc::POLY_PANELS;
namespace PPP = sc::POLY_PANEL_POINTS;
namespace SP = sc::SCAT_POINTS;
namespace G = sc::GRID_POINTS;
namespace D = sc::GRID_POINT_DETAILS;
using scenarios_sql::n;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Formats a single value, so patterns passed here must hold exactly one placeholder; texts with
// several values, such as the plane equation, call fmt::format directly.
QString f(const char16_t* pattern, double value) {
    return fmt::format(pattern, {value});
}

// A real number as the general number format writes it into a statement, bound.
double general(double value) {
    return fmt::roundToSignificant(value, 15);
}

// Feedback is optional for both commands, so the null test sits here and the callers can log
// without repeating it.
void line(plat::Feedback* feedback, const QString& text) {
    if (feedback)
        feedback->pushInfo(text);
}

// Turns a count into a percentage: 300 of 1200 rows gives 25. The test on total keeps a scenario
// without points from dividing by zero.
void progress(plat::Feedback* feedback, qint64 done, qint64 total) {
    if (feedback && total > 0)
        feedback->setProgress(100.0 * double(done) / double(total));
}

// The list as levelling reads it: closed, a closing repeat of the first vertex added in memory
// when the stored outline is open (only the refusals look at it that way).
std::vector<SeamVertex> closedList(const std::vector<SeamVertex>& vertices) {
    // Works on a copy, so the caller's list and the stored outline stay open. An empty list is
    // returned empty, because there is no first vertex to repeat.
    std::vector<SeamVertex> v = vertices;
    if (!v.empty() && !outlineClosed(v))
        v.push_back(v.front());
    return v;
}

// Twice the signed shoelace area of the ring relative to its first point, and the centroid's
// shoelace sums, all relative: products of UTM-sized coordinates would drown the area.
struct Shoelace {
    // The area is the signed area itself, already halved: positive for a counterclockwise ring,
    // negative for a clockwise one. The centroid is in absolute coordinates and stays (0, 0) when
    // the area is zero, so check the area before using it.
    double area = 0.0, cx = 0.0, cy = 0.0;
};

Shoelace shoelace(const std::vector<SeamVertex>& v) {
    Shoelace out;
    if (v.size() < 2)
        return out;
    // Moving the origin to the first vertex keeps the products small. It also makes any edge that
    // starts or ends at that vertex contribute nothing, so a missing closing edge would not change
    // the sums.
    const double x0 = v.front().x, y0 = v.front().y;
    double sum = 0.0, sx = 0.0, sy = 0.0;
    // Example with the square (0,0), (10,0), (10,10), (0,10), (0,0): the cross products are 0,
    // 100, 100, 0, so sum is 200 and the area 100. sx is 100*20 + 100*10 = 3000, and 3000 /
    // (6*100) gives a centroid X of 5.
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const double xi = v[i].x - x0, yi = v[i].y - y0;
        const double xj = v[i + 1].x - x0, yj = v[i + 1].y - y0;
        const double c = xi * yj - xj * yi;
        sum += c;
        sx += c * (xi + xj);
        sy += c * (yi + yj);
    }
    out.area = sum / 2.0;
    // Dividing by the signed area makes the orientation cancel out, so clockwise and
    // counterclockwise rings give the same centroid. The exact zero test only prevents the
    // division; levelRefusal decides whether an area is too small to use.
    if (out.area != 0.0) {
        out.cx = x0 + sx / (6.0 * out.area);
        out.cy = y0 + sy / (6.0 * out.area);
    }
    return out;
}

// Squared diagonal of the bounding box, used as the scale for judging whether an area is
// negligible. The list must not be empty, since the first vertex is read unconditionally.
double extentSquared(const std::vector<SeamVertex>& v) {
    double minX = v.front().x, maxX = minX, minY = v.front().y, maxY = minY;
    for (const SeamVertex& p : v) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double w = maxX - minX, h = maxY - minY;
    return w * w + h * h;
}

// The plane through the list (all but the closing repeat) with X and Y relative to (ox, oy).
bool relativePlane(const std::vector<SeamVertex>& v, double ox, double oy, double& a, double& b, double& c) {
    // The list is handed to FitPlane whole, with the closing repeat still at its end, and both
    // callers pass a closed list. Because X and Y are taken relative to (ox, oy), the resulting c
    // is the plane's elevation at that origin.
    std::vector<TPoint> pts;
    pts.reserve(v.size());
    for (const SeamVertex& p : v)
        pts.push_back({p.x - ox, p.y - oy, p.z});
    return FitPlane(pts, a, b, c);
}

// Keeps the refusal texts readable for a parcel stored without a code.
QString codeOf(const QString& code) {
    return code.isEmpty() ? s("(no code)") : code;
}

QString planeRefusal(const QString& parcelCode) {
    return QStringLiteral(
               "No seam plane can be fitted through the vertices of parcel %1 (they lie on one line). "
               "Nothing was changed.")
        .arg(codeOf(parcelCode));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The parcel to level

std::vector<SeamVertex> readVertexList(plat::db::Transaction& transaction, int parcelId) {
    // Runs in the caller's transaction, so it also sees rows that transaction has just written.
    // levelScenario depends on this when it reads the outline again after closing it.
    plat::db::Statement q(
        &transaction,
        scenarios_sql::activeVertices(
            columnList({PPP::PPP_ID, PPP::PPP_ORDER, PPP::PPP_X, PPP::PPP_Y, PPP::PPP_Z}), "PP_ID"));
    q.param(s("PP_ID")).setInteger(parcelId);
    std::vector<SeamVertex> out;
    for (q.open(); !q.eof(); q.next()) {
        SeamVertex v;
        v.id = int(q.asInt64(0));
        // A missing order is reported as 0. The position in the returned list comes from the
        // query, not from this field.
        v.order = q.isNull(1) ? 0 : int(q.asInt64(1));
        // A null coordinate is stored as 0.0 plus a flag, because 0.0 alone could be a real value.
        // Code that uses x, y or z has to look at the flags first, as levelRefusal and the vertex
        // copy in saveLevelScenario do.
        v.xNull = q.isNull(2);
        v.yNull = q.isNull(3);
        v.zNull = q.isNull(4);
        v.x = v.xNull ? 0.0 : q.asDouble(2);
        v.y = v.yNull ? 0.0 : q.asDouble(3);
        v.z = v.zNull ? 0.0 : q.asDouble(4);
        out.push_back(v);
    }
    q.close();
    return out;
}

std::vector<SeamVertex> readVertexList(plat::db::Database& db, int parcelId) {
    // For callers without a transaction of their own: the snapshot lives just for this read, so
    // the list can be out of date by the time a command starts.
    plat::db::ReadSnapshot read(db);
    return readVertexList(read.transaction(), parcelId);
}

// Compares X and Y exactly, without a tolerance, and ignores the elevation. A single vertex does
// not count as closed.
bool outlineClosed(const std::vector<SeamVertex>& vertices) {
    return vertices.size() > 1 && vertices.front().x == vertices.back().x &&
           vertices.front().y == vertices.back().y;
}

// Returns the reason a parcel cannot be levelled, or nullopt when it can. An open outline is not
// refused here, because levelScenario may be allowed to close it; that case has its own message in
// openOutlineRefusal.
std::optional<QString> levelRefusal(const std::vector<SeamVertex>& vertices, const QString& parcelCode) {
    // Counts the stored vertices, before any closing repeat is added in memory. A closed triangle
    // has four and passes; a list of three is refused even when it is an open triangle.
    if (vertices.size() <= 3)
        return s(kMsgTooFewVertices);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const SeamVertex& v = vertices[k];
        // The message says "elevation" only when Z alone is missing; as soon as X or Y is null it
        // says "coordinates". The null check must come before the geometry below, which would
        // otherwise calculate with the 0.0 placeholders.
        if (v.xNull || v.yNull || v.zNull)
            return QStringLiteral("Vertex %1 (order %2) of parcel %3 has no %4: every vertex of the parcel "
                                  "to level needs X, Y and its seam elevation. Nothing was changed.")
                .arg(k + 1)
                .arg(v.order)
                .arg(codeOf(parcelCode), v.zNull && !v.xNull && !v.yNull ? s("elevation") : s("coordinates"));
    }
    const std::vector<SeamVertex> closed = closedList(vertices);
    const Shoelace area = shoelace(closed);
    // The limit grows with the parcel: an extent of 1000 by 1000 gives 2e6 * 1e-9 = 0.002 square
    // units. Writing it as a negated "greater than" also refuses a NaN area, which would slip
    // through a "less or equal" test.
    if (!(std::fabs(area.area) > 1e-9 * extentSquared(closed)))
        return QStringLiteral(
                   "Parcel %1 encloses no area (its vertices lie on one line or on one point), so it "
                   "has no centroid to level to. Nothing was changed.")
            .arg(codeOf(parcelCode));
    // The coefficients are thrown away; the fit is tried here just to learn whether a plane
    // exists. The first vertex is a sufficient origin for that.
    double a = 0, b = 0, c = 0;
    if (!relativePlane(closed, closed.front().x, closed.front().y, a, b, c))
        return planeRefusal(parcelCode);
    return std::nullopt;
}

QString openOutlineRefusal(const QString& parcelCode) {
    return QStringLiteral(
               "The outline of parcel %1 is not closed (its last vertex is not the same as its first), "
               "so its centroid and seam plane cannot be calculated. Nothing was changed.")
        .arg(codeOf(parcelCode));
}

// ---------------------------------------------------------------------------------------------
// Geometry

double LevelGeometry::seamElevation(double x, double y) const {
    // The interpolation works in coordinates relative to the centroid, so the query point is
    // shifted first and the centroid elevation is added back at the end. When no value is found it
    // throws rather than returning a guessed elevation.
    double z = 0.0;
    if (!InterpolateOnTriangles(relativeTriangles, x - Centroid.X_vert, y - Centroid.Y_vert, z))
        throw plat::Error(s(kMsgNoElevation));
    return Centroid.Z_vert + z;
}

double LevelGeometry::correctedElevation(double x, double y, double surface) const {
    // surface - (Cz + relative seam) + Cz: the centroid elevation cancels exactly.
    double z = 0.0;
    // Example: centroid elevation 100, seam at this point 110, surface 300. The relative seam is
    // 10 and the result 290; over the level seam at 100 that is a cover of 190, the same as 300 -
    // 110 before.
    if (!InterpolateOnTriangles(relativeTriangles, x - Centroid.X_vert, y - Centroid.Y_vert, z))
        throw plat::Error(s(kMsgNoElevation));
    return surface - z;
}

LevelGeometry ComputeCentroidAndPlane(const std::vector<SeamVertex>& vertices, const QString& parcelCode,
                                      bool useCentroid) {
    // The checks are repeated here so that the geometry below can rely on them whoever calls: at
    // least four vertices, no nulls, a real area and a plane that can be fitted.
    if (const auto refusal = levelRefusal(vertices, parcelCode))
        throw plat::Error(*refusal);
    // Here the stored list itself must be closed. The closing repeat added in memory by
    // levelRefusal serves its own checks and does not reach this function.
    if (!outlineClosed(vertices))
        throw plat::Error(openOutlineRefusal(parcelCode));
    LevelGeometry g;
    // From here on the centroid is the origin of the calculation. This keeps the arithmetic on
    // small numbers and makes the elevation at the centroid fall out of the plane fit directly.
    const Shoelace area = shoelace(vertices);
    g.area = area.area;
    const double Cx = area.cx, Cy = area.cy;
    g.lines << s("Centroid (x,y)=") + f(u"%.4f", Cx) + s(",") + f(u"%.4f", Cy);
    double a = 0, b = 0, cRel = 0;
    if (!relativePlane(vertices, Cx, Cy, a, b, cRel))
        throw plat::Error(planeRefusal(parcelCode));
    g.planeA = a;
    g.planeB = b;
    // Rewrites z = a(x - Cx) + b(y - Cy) + cRel for absolute coordinates. With a = 0.1, b = 0, Cx
    // = 1000 and cRel = 50 this gives -50, and z at x = 1000 is 50 again. The corrections are not
    // calculated from this constant but from the relative triangles.
    g.planeC = cRel - a * Cx - b * Cy;
    g.lines << fmt::format(u"Plane: z = %.4f x + %.4f y + %.4f", {a, b, g.planeC});
    // The level elevation is that of the fitted plane at the centroid, not the mean of the vertex
    // elevations.
    const double Cz = cRel;
    g.lines << s("Centroid Elevation = ") + f(u"%.4f", Cz);
    g.Centroid = {Cx, Cy, Cz};

    // The first n - 1 vertices (without the closing repeat), then the centroid when asked.
    std::vector<TPoint2D> relative;
    // g.points and relative are filled in step, so one index names the same corner in both. The
    // triangle indices below rely on that, and the closing repeat is left out so that no corner
    // occurs twice.
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        g.points.push_back({vertices[k].x, vertices[k].y, vertices[k].z});
        relative.push_back({vertices[k].x - Cx, vertices[k].y - Cy});
    }
    // The centroid becomes an additional corner: (0, 0) in relative coordinates, with the plane's
    // elevation. It has to go into both lists to keep their indices aligned.
    if (useCentroid) {
        g.points.push_back(g.Centroid);
        relative.push_back({0.0, 0.0});
    }
    // The triangulation sees only X and Y; the elevations are attached to the corners afterwards.
    // An empty result leaves nothing to interpolate on, so it is refused like a missing plane.
    g.SeamTriangles = Triangulate(relative);
    if (g.SeamTriangles.empty())
        throw plat::Error(planeRefusal(parcelCode));
    int j = 0;
    for (const TTriangle& t : g.SeamTriangles) {
        const int idx[3] = {t.V1, t.V2, t.V3};
        // Each triangle is kept twice: with absolute coordinates for the drawing and the log, and
        // relative to the centroid in X, Y and Z for the interpolation. The pointer arrays let one
        // loop fill the three corners of both.
        TrianglePoints abs, rel;
        TPoint* absCorner[3] = {&abs.P1, &abs.P2, &abs.P3};
        TPoint* relCorner[3] = {&rel.P1, &rel.P2, &rel.P3};
        for (int c = 0; c < 3; ++c) {
            const TPoint& p = g.points[std::size_t(idx[c])];
            *absCorner[c] = p;
            *relCorner[c] = {relative[std::size_t(idx[c])].X, relative[std::size_t(idx[c])].Y, p.Z_vert - Cz};
        }
        // Pushed only after the corner loop, because the vectors take copies of abs and rel.
        g.SeamTrianglePts.push_back(abs);
        g.relativeTriangles.push_back(rel);
        // The log numbers triangles from 1, while the "Points" line shows the corner indices as
        // used in g.points, which start at 0.
        ++j;
        g.lines << s("Triangle: ") + QString::number(j);
        g.lines << QStringLiteral("Points: %1,%2,%3").arg(t.V1).arg(t.V2).arg(t.V3);
        const char* names[3] = {"Point1: ", "Point2: ", "Point3: "};
        for (int c = 0; c < 3; ++c)
            g.lines << s(names[c]) + fmt::formatFloat(u"", absCorner[c]->X_vert) + s(",") +
                           fmt::formatFloat(u"", absCorner[c]->Y_vert) + s(",") +
                           fmt::formatFloat(u"", absCorner[c]->Z_vert);
    }
    return g;
}

// ---------------------------------------------------------------------------------------------
// Commands

namespace {

// Gives for example "X = 100.00,Y = 200.00,SeamElev = 110.00,SurfElev = 290.00". The log has two
// decimals, fewer than the stored correction.
QString pointLine(double x, double y, double seam, double corrected) {
    return QStringList{f(u"X = %.2f", x), f(u"Y = %.2f", y), f(u"SeamElev = %.2f", seam),
                       f(u"SurfElev = %.2f", corrected)}
        .join(QLatin1Char(','));
}

// A point or node to correct, read before any is written.
struct CorrectionRow {
    int id;
    // When placed is false, x and y are 0.0 placeholders and must not be used for an
    // interpolation.
    double x, y, z;
    bool placed; ///< false: no position or elevation to correct with
};

// "update <table> set <flag> = :F, <corrected> = :Z where <key> = :ID": the statement storeCorrections
// writes with.
QString correctionSql(const char* table, const char* flagColumn, const char* correctedColumn,
                      const char* keyColumn) {
    // The order :F, :Z, :ID matters: storeCorrections binds by position 0, 1 and 2, so a change
    // here needs the same change there.
    return QStringLiteral("update %1 set %2 = :F, %3 = :Z where %4 = :ID")
        .arg(n(table), n(flagColumn), n(correctedColumn), n(keyColumn));
}

// Writes the corrected elevation of each row with `updateSql` (:F, :Z, :ID), logging every point;
// the progress counts `total`, which may hold rows left out before.
void storeCorrections(plat::db::Transaction& t, const QString& updateSql,
                      const std::vector<CorrectionRow>& rows, qint64 total, const LevelGeometry& g,
                      LevelResult& result, plat::Feedback* feedback) {
    // The rows are collected by the writer, and one statement serves scattered points and grid
    // nodes alike, differing just in table and column names.
    plat::db::BulkWriter store(t, updateSql);
    store.setRequireHits(true);
    qint64 done = 0;
    for (const CorrectionRow& r : rows) {
        if (r.placed) {
            // The seam elevation is needed for the log line alone; correctedElevation interpolates
            // again for itself. Either call throws when the triangles give no elevation, which
            // ends the whole levelling and not just this row.
            const double seam = g.seamElevation(r.x, r.y);
            const double corrected = g.correctedElevation(r.x, r.y, r.z);
            line(feedback, pointLine(r.x, r.y, seam, corrected));
            // The flag marks the row as corrected. readCorrectedPositions and the copy of
            // scattered points select on it, so flag and elevation are always written together.
            store.setInt64(0, 1);
            store.setDouble(1, fmt::roundToDecimals(corrected, 4));
            ++result.corrected;
        } else {
            // Without position or elevation there is no depth of cover to keep: no correction, and
            // none of an earlier levelling carried into the new scenario.
            line(feedback, s(kMsgNoElevation));
            // Flag 0 and a null elevation overwrite whatever a previous levelling left in this
            // row; skipping the row would let the old correction survive.
            store.setInt64(0, 0);
            store.setNull(1);
            ++result.withoutElevation;
        }
        store.setInt64(2, r.id);
        store.addRow();
        // Reports after each hundred rows to keep the number of updates down. With 250 rows out of
        // a total of 400 the loop reports 25 and 50 percent.
        if (++done % 100 == 0)
            progress(feedback, done, total);
    }
    // Sends the rows still waiting in the writer, so it has to come after the loop and before
    // completion is reported.
    store.flush();
    // Sets the bar to 100 percent even if total counts rows that were skipped while reading.
    progress(feedback, total, total);
}

// "GRID_POINTS g join GRID_POINT_DETAILS d on d.GPD_GP_ID = g.GP_ID": the scenario's grids with their
// nodes, and the order of the nodes grid by grid, row by row.
QString gridNodesJoin() {
    // The aliases g for the grid and d for the node are fixed here. The queries built around this
    // join, and gridNodeOrder, use the same letters.
    return QStringLiteral("%1 g join %2 d on d.%3 = g.%4")
        .arg(n(G::kTable), n(D::kTable), n(D::GPD_GP_ID), n(G::GP_ID));
}
// The ids and codes keep nodes of two grids apart even when the grids share a code, since GP_ID
// follows GP_CODE in the order.
QString gridNodeOrder() {
    return QStringLiteral("g.%1, g.%2, d.%3, d.%4")
        .arg(n(G::GP_CODE), n(G::GP_ID), n(D::GPD_ROW), n(D::GPD_COL));
}

void correctScatteredPoints(plat::db::RunTransaction& command, const RecordRef& scenario,
                            const LevelGeometry& g, LevelResult& result, plat::Feedback* feedback) {
    plat::db::Transaction& t = command.transaction();
    // All rows are gathered and the query is closed before the first update, so the table is not
    // being read while it is being written.
    std::vector<CorrectionRow> rows;
    plat::db::Statement q(&t, QStringLiteral("select %1 from %2 where %3 = :SC_ID order by %4")
                                  .arg(columnList({SP::SP_ID, SP::SP_X, SP::SP_Y, SP::SP_Z}), n(SP::kTable),
                                       n(SP::SP_SC_ID), n(SP::SP_ID)));
    q.param(s("SC_ID")).setInteger(scenario.id);
    for (q.open(); !q.eof(); q.next()) {
        // A point needs X, Y and Z to be corrected. One that lacks any of them is still added to
        // the list, because storeCorrections has to clear its flag. Inactive points are corrected
        // too, as the query does not filter them.
        const bool usable = !q.isNull(1) && !q.isNull(2) && !q.isNull(3);
        rows.push_back({int(q.asInt64(0)), usable ? q.asDouble(1) : 0.0, usable ? q.asDouble(2) : 0.0,
                        usable ? q.asDouble(3) : 0.0, usable});
    }
    q.close();
    storeCorrections(t, correctionSql(SP::kTable, SP::SP_CORR_FLG, SP::SP_Z_CORR, SP::SP_ID), rows,
                     qint64(rows.size()), g, result, feedback);
}

void correctGridNodes(plat::db::RunTransaction& command, const RecordRef& scenario, const LevelGeometry& g,
                      LevelResult& result, plat::Feedback* feedback) {
    plat::db::Transaction& t = command.transaction();
    std::vector<CorrectionRow> rows;
    // Counts the nodes without elevation as well, although they are not added to rows, so it can
    // be larger than the number of rows written.
    qint64 total = 0;
    plat::db::Statement q(&t,
                          QStringLiteral("select d.%1, d.%2, d.%3, d.%4 from %5 where g.%6 = :SC_ID order by "
                                         "%7, d.%1")
                              .arg(n(D::GPD_ID), n(D::GPD_X), n(D::GPD_Y), n(D::GPD_Z), gridNodesJoin(),
                                   n(G::GP_SC_ID), gridNodeOrder()));
    q.param(s("SC_ID")).setInteger(scenario.id);
    for (q.open(); !q.eof(); q.next()) {
        ++total;
        // A node without elevation stays without one (the save copies it without one).
        if (q.isNull(3))
            continue;
        // Z is known to be present at this point, so only the position decides. Unlike a scattered
        // point, an unplaced node keeps its real elevation in the row.
        const bool placed = !q.isNull(1) && !q.isNull(2);
        rows.push_back({int(q.asInt64(0)), placed ? q.asDouble(1) : 0.0, placed ? q.asDouble(2) : 0.0,
                        q.asDouble(3), placed});
    }
    q.close();
    storeCorrections(t, correctionSql(D::kTable, D::GPD_CORR_FLG, D::GPD_Z_CORR, D::GPD_ID), rows, total, g,
                     result, feedback);
}

} // namespace

LevelResult levelScenario(plat::db::Database& db, const LevelInput& input, plat::Feedback* feedback) {
    // Option 1 means scattered points and 0 means grids. Any other value is refused before a
    // transaction is opened.
    if (input.predPointsOpt != 0 && input.predPointsOpt != 1)
        throw plat::Error(s("This process is only valid for either gridded or scattered prediction points"));
    // The whole lambda is one transaction. If a point far down the list has no seam elevation, the
    // exception also takes back the earlier corrections and a closing vertex added on the way.
    return scenario_editor::inCommand(
        db, QStringLiteral("Scenario %1 could not be levelled").arg(input.scenario.code),
        [&](plat::db::RunTransaction& command) {
            // The scenario is locked before the parcel, and both before anything is read, so the
            // vertices checked below are the ones the corrections are based on. saveLevelScenario
            // also starts with the scenario lock.
            scenario_editor::lockRecord(command, S::kTable, S::SC_ID, input.scenario.id);
            scenario_editor::lockRecord(command, PP::kTable, PP::PP_ID, input.parcel.id);
            LevelResult result;
            std::vector<SeamVertex> vertices = readVertexList(command.transaction(), input.parcel.id);
            // Runs on the vertices read under the lock, and before the outline may be closed, so a
            // parcel that cannot be levelled anyway is not modified first.
            if (const auto refusal = levelRefusal(vertices, input.parcel.code))
                throw plat::Error(*refusal);
            if (!outlineClosed(vertices)) {
                if (!input.closeOutline)
                    throw plat::Error(openOutlineRefusal(input.parcel.code));
                // The closing vertex as the editor's parcel check adds it: the first vertex, exactly.
                std::vector<ParcelVertex> stored;
                // The plan is built from the full vertex records, but limited to the ids found in
                // the active list above, so the outline being closed is the same one that was
                // checked.
                for (const StoredParcelVertex& v : ReadParcelVertices(command.transaction(), input.parcel.id))
                    if (std::any_of(vertices.begin(), vertices.end(),
                                    [&](const SeamVertex& a) { return a.id == v.vertex.PPP_ID; }))
                        stored.push_back(v.vertex);
                ParcelOutlineOptions options;
                // With cleaning and orienting switched off, the plan is left with the closing of
                // the outline, and the vertices the user drew are not rearranged by a levelling.
                options.cleanAndOrient = false;
                ParcelOutlinePlan plan = PlanParcelOutline(stored, options);
                WriteParcelOutline(command, input.scenario.id, input.parcel.id, plan);
                result.closingAdded = plan.closingAdded;
                // Reads the outline back instead of adding the vertex in memory, so the geometry
                // comes from what is stored. ComputeCentroidAndPlane throws if the outline is
                // still open.
                vertices = readVertexList(command.transaction(), input.parcel.id);
            }
            result.geometry = ComputeCentroidAndPlane(vertices, input.parcel.code, input.useCentroid);
            // The geometry is logged before the points, so the log explains the seam first and
            // then lists the corrections that follow from it.
            for (const QString& text : result.geometry.lines)
                line(feedback, text);
            if (input.predPointsOpt == 1)
                correctScatteredPoints(command, input.scenario, result.geometry, result, feedback);
            else
                correctGridNodes(command, input.scenario, result.geometry, result, feedback);
            return result;
        });
}

std::vector<CorrectedPosition> readCorrectedPositions(plat::db::Database& db, int scenarioId,
                                                      int predPointsOpt) {
    // Both queries run on one snapshot and return X, Y and corrected elevation in that order, so
    // the reading loop does not need to know which kind it got. Any option other than 1 is read as
    // grids.
    plat::db::ReadSnapshot read(db);
    plat::db::Statement q(
        &read.transaction(),
        predPointsOpt == 1
            ? QStringLiteral("select %1 from %2 where %3 = :SC_ID and %4 = 1 and %5 = 1 order by %6")
                  .arg(columnList({SP::SP_X, SP::SP_Y, SP::SP_Z_CORR}), n(SP::kTable), n(SP::SP_SC_ID),
                       n(SP::SP_ACTIVE_OPT), n(SP::SP_CORR_FLG), n(SP::SP_ID))
            : QStringLiteral(
                  "select d.%1, d.%2, d.%3 from %4 where g.%5 = :SC_ID and d.%6 is not null and d.%7 = 1 "
                  "order by %8")
                  .arg(n(D::GPD_X), n(D::GPD_Y), n(D::GPD_Z_CORR), gridNodesJoin(), n(G::GP_SC_ID),
                       n(D::GPD_Z), n(D::GPD_CORR_FLG), gridNodeOrder()));
    q.param(s("SC_ID")).setInteger(scenarioId);
    std::vector<CorrectedPosition> out;
    // Skips rows with a missing value, since a null read as 0.0 would put a point at the origin of
    // the drawing.
    for (q.open(); !q.eof(); q.next())
        if (!q.isNull(0) && !q.isNull(1) && !q.isNull(2))
            out.push_back({q.asDouble(0), q.asDouble(1), q.asDouble(2)});
    q.close();
    return out;
}

std::shared_ptr<plat::cad::Drawing> PlotUpdatedScenario(const tool_drawings::ToolInput& input,
                                                        const LevelGeometry& g, int levelParcelId,
                                                        scenario_plot::PlotWhat what, double S,
                                                        bool showTriangles,
                                                        const std::vector<CorrectedPosition>* points) {
    namespace td = kelb::tool_drawings;
    namespace sd = kelb::scenario_drawing;
    auto drawing = std::make_shared<plat::cad::Drawing>();
    plat::cad::Drawing& d = *drawing;
    // The centroid with its elevation is drawn whatever was asked for, because it is added before
    // the plan and point options are looked at.
    const double Cx = g.Centroid.X_vert, Cy = g.Centroid.Y_vert, Cz = g.Centroid.Z_vert;
    const QString zText = s("Z=") + f(u"%.2f", Cz);
    td::addCircle(d, s(td::kLayerNewPanelCentroid), Cx, Cy, S, sd::black());
    td::addLabel(d, s(td::kLayerNewText), Cx, Cy, zText, 2 * S);
    // Each part is switched off by the opposite choice, so a value that is neither MinePlan nor
    // PredictionPoints shows both.
    const bool plan = what != scenario_plot::PlotWhat::PredictionPoints;
    const bool showPoints = what != scenario_plot::PlotWhat::MinePlan;
    if (plan && input.minePlanOpt == 1)
        for (const td::ToolParcel& p : input.parcels) {
            // The same choice as the save makes: active parcels with parcel option 0. The drawing
            // therefore shows the parcels that would be copied.
            if (p.active != 1 || p.parcelOpt != 0 || p.vertices.empty())
                continue;
            std::vector<plat::cad::Point3> outline;
            for (const td::ToolVertex& v : p.vertices) {
                // All the drawn parcels get the centroid elevation, not just the levelled one,
                // which matches the single elevation the save writes to every copied panel.
                outline.push_back({v.x, v.y, Cz});
                td::addCircle(d, s(td::kLayerNewPointCircles), v.x, v.y, S, sd::black());
                td::addLabel(d, s(td::kLayerNewText), v.x, v.y, zText, 2 * S);
            }
            // Green picks out the parcel the level was taken from; the others are black.
            td::addOutline(d, s(td::kLayerNewPanels), outline, true,
                           p.id == levelParcelId ? sd::green() : sd::black());
            if (p.edgeEffectOpt == 1) {
                std::vector<plat::cad::Point3> edge;
                for (const td::ToolVertex& v : p.vertices)
                    edge.push_back({v.xEdge, v.yEdge, Cz});
                td::addOutline(d, s(td::kLayerNewPanelEdgeEff), edge, true, sd::red());
            }
            // The triangles keep their original seam elevations and are drawn only for the
            // levelled parcel, so in a 3D view the dipping seam can be compared with the level
            // outline.
            if (showTriangles && p.id == levelParcelId)
                for (const TrianglePoints& t : g.SeamTrianglePts)
                    td::addOutline(d, s(td::kLayerNewPanelTriangles),
                                   {{t.P1.X_vert, t.P1.Y_vert, t.P1.Z_vert},
                                    {t.P2.X_vert, t.P2.Y_vert, t.P2.Z_vert},
                                    {t.P3.X_vert, t.P3.Y_vert, t.P3.Z_vert}},
                                   true, td::turquoise());
        }
    // A null list means that the caller wants no points; it is not an error.
    if (points && showPoints)
        for (const CorrectedPosition& p : *points) {
            td::addPoint(d, s(td::kLayerNewPoints), p.x, p.y, p.z);
            td::addCircle(d, s(td::kLayerNewPointCircles), p.x, p.y, S, sd::black());
            td::addLabel(d, s(td::kLayerNewText), p.x, p.y, s("Z=") + f(u"%.2f", p.z), 2 * S);
        }
    return drawing;
}

QString createdMessage(const QString& code) {
    return s("Scenario: ") + code + s(" created");
}

SaveResult saveLevelScenario(plat::db::Database& db, const SaveInput& input, plat::Feedback* feedback) {
    // The elevation goes into every new panel and vertex, so a NaN or infinite value is stopped
    // before the transaction begins.
    if (!std::isfinite(input.centroidElevation))
        throw plat::Error(s("The centroid elevation is not a number. Nothing was written."));
    return scenario_editor::inCommand(
        db, QStringLiteral("The levelled copy of scenario %1 could not be saved").arg(input.scenario.code),
        [&](plat::db::RunTransaction& command) {
            plat::db::Transaction& t = command.transaction();
            scenario_editor::lockRecord(command, S::kTable, S::SC_ID, input.scenario.id);
            // Holding the project record makes two saves into the same project wait for each
            // other, so they do not pick the same new scenario code.
            scenario_editor::lockRecord(command, PR::kTable, PR::PR_ID, input.projectId);
            SaveResult result;

            plat::db::Statement src(&t, QStringLiteral("select %1 from %2 where %3 = :SC_ID")
                                            .arg(columnList({S::SC_CODE, S::SC_UNITS, S::SC_PRED_POINTS_OPT}),
                                                 n(S::kTable), n(S::SC_ID)));
            src.param(s("SC_ID")).setInteger(input.scenario.id);
            src.open();
            // The source code is used for the description alone; a null becomes an empty text
            // instead of failing the save.
            const QString sourceCode = src.isNull(0) ? QString() : src.asString(0).trimmed();
            // Kept as a variant so that a null unit is written as null again instead of turning
            // into a real value.
            const QVariant units = src.isNull(1) ? QVariant() : src.value(1);
            // The kind of points is read from the stored scenario and not taken from the form. A
            // null counts as 0 and so takes the grid branch.
            const int predPoints = src.isNull(2) ? 0 : int(src.asInt64(2));
            src.close();

            if (predPoints != 0 && predPoints != 1)
                throw plat::Error(
                    s("This process is only valid for either gridded or scattered prediction points"));
            // Refused before anything is written: a code that does not fit behind the prefix.
            if (predPoints == 1) {
                plat::db::Statement codes(
                    &t,
                    QStringLiteral("select %1 from %2 where %3 = :SC_ID and %4 = 1 and char_length(%1) > :L "
                                   "order by %5")
                        .arg(n(SP::SP_CODE), n(SP::kTable), n(SP::SP_SC_ID), n(SP::SP_CORR_FLG),
                             n(SP::SP_ID)));
                codes.param(s("SC_ID")).setInteger(input.scenario.id);
                // The longest code that still fits behind the prefix. If codes hold 20 characters
                // and the prefix has 2, the limit is 18: a code of 18 passes and one of 19 is
                // listed. The copy below writes the prefix as the literal 'A-', so kPointPrefix
                // has to stay the same text.
                codes.param(s("L")).setInteger(kPointCodeLength - int(qstrlen(kPointPrefix)));
                // All the codes that are too long are collected before refusing, so the user can
                // shorten them in one go.
                QStringList tooLong;
                for (codes.open(); !codes.eof(); codes.next())
                    tooLong << codes.asString(0).trimmed();
                codes.close();
                if (!tooLong.isEmpty())
                    throw plat::Error(
                        QStringLiteral("The codes of these points are too long to take the prefix \"%1\" "
                                       "(point codes hold %2 characters): %3. Shorten them and save again. "
                                       "Nothing was written.")
                            .arg(s(kPointPrefix))
                            .arg(kPointCodeLength)
                            .arg(tooLong.join(s(", "))));
            }

            const QString code = NextUniqueCodeInParent(t, n(S::SC_CODE), n(S::kTable), s("Scenario"), 2,
                                                        n(S::SC_PR_ID), input.projectId);
            // The two fixed ones make the new scenario active and switch its mine plan option on,
            // whatever the source had. The option for the prediction points is carried over.
            plat::db::Statement ins(
                &t, QStringLiteral("insert into %1 (%2) values (:CODE, :DESCR, :PR_ID, :UNITS, 1, 1, :PRED) "
                                   "returning %3")
                        .arg(n(S::kTable),
                             columnList({S::SC_CODE, S::SC_DESCR, S::SC_PR_ID, S::SC_UNITS, S::SC_ACTIVE_OPT,
                                         S::SC_MINE_PLAN_OPT, S::SC_PRED_POINTS_OPT}),
                             n(S::SC_ID)));
            ins.param(s("CODE")).setString(code);
            ins.param(s("DESCR")).setString(s("Level Mine Plan Scenario: ") + sourceCode);
            ins.param(s("PR_ID")).setInteger(input.projectId);
            ins.param(s("UNITS")).setValue(units);
            ins.param(s("PRED")).setInteger(predPoints);
            ins.execute();
            // The key comes from the RETURNING clause and is read before the statement is closed.
            // Everything copied below hangs on it.
            result.newScenario = {int(ins.asInt64(0)), code};
            ins.close();
            const int newId = result.newScenario.id;

            if (predPoints == 1) {
                line(feedback, s(kMsgSavingPoints));
                // Copied in the database, so every copied value stays exactly what it was.
                const QString kept = columnList(
                    {SP::SP_DESCR, SP::SP_ACTIVE_OPT, SP::SP_DYNAMIC_OPT, SP::SP_SLOPE_CORR_OPT, SP::SP_ORDER,
                     SP::SP_SLOPE_ASPECT_ANGLE, SP::SP_SLOPE_ANGLE, SP::SP_X, SP::SP_Y});
                // This list and the one above stand on both sides of the copy, as insert columns
                // and as select columns, so source and target cannot get out of step when a column
                // is added.
                const QString measured = columnList(
                    {SP::SP_SU_MEASURED, SP::SP_VX_MEASURED, SP::SP_VY_MEASURED, SP::SP_TX_MEASURED,
                     SP::SP_TY_MEASURED, SP::SP_EX_MEASURED, SP::SP_EY_MEASURED, SP::SP_EM_MEASURED,
                     SP::SP_EG_MEASURED, SP::SP_DATE_MEASURED});
                // The corrected elevation (%7) goes into the SP_Z column of the copy. Points with
                // flag 0 are left out, so a point without position or elevation does not reach the
                // new scenario, while an inactive point with a correction does, still inactive.
                plat::db::Statement copy(
                    &t,
                    QStringLiteral("insert into %1 (%2, %3, %4, %5, %6) select cast(:NEW_SC AS INTEGER), "
                                   "'A-' || %3, %4, %7, %6 from %1 where %2 = :SC_ID and %8 = 1 order by %9")
                        .arg(n(SP::kTable), n(SP::SP_SC_ID), n(SP::SP_CODE), kept, n(SP::SP_Z), measured,
                             n(SP::SP_Z_CORR), n(SP::SP_CORR_FLG), n(SP::SP_ID)));
                copy.param(s("NEW_SC")).setInteger(newId);
                copy.param(s("SC_ID")).setInteger(input.scenario.id);
                copy.execute();
                result.points = int(copy.rowsAffected());
                line(feedback, s("Added Point: ") + QString::number(result.points));
            } else {
                line(feedback, s(kMsgSavingGrid));
                // The source grids are listed completely before the first insert into the same
                // table.
                std::vector<RecordRef> grids;
                plat::db::Statement list(
                    &t, QStringLiteral("select %1, %2 from %3 where %4 = :SC_ID order by %2, %1")
                            .arg(n(G::GP_ID), n(G::GP_CODE), n(G::kTable), n(G::GP_SC_ID)));
                list.param(s("SC_ID")).setInteger(input.scenario.id);
                for (list.open(); !list.eof(); list.next())
                    grids.push_back(
                        {int(list.asInt64(0)), list.isNull(1) ? QString() : list.asString(1).trimmed()});
                list.close();
                // The extent, steps and node count can be copied unchanged, because levelling
                // changes elevations only and all the nodes of a grid are copied.
                const QString definition =
                    columnList({G::GP_XMIN, G::GP_XMAX, G::GP_XSTEP, G::GP_YMIN, G::GP_YMAX, G::GP_YSTEP,
                                G::GP_GRID_COLUMNS, G::GP_GRID_ROWS, G::GP_GPD_NO_POINTS});
                // The casts are needed because Firebird cannot work out the type of a parameter
                // that stands in a select list.
                plat::db::Statement grid(
                    &t, QStringLiteral(
                            "insert into %1 (%2, %3) select cast(:CODE AS VARCHAR(20)), cast(:DESCR AS "
                            "VARCHAR(100)), cast(:NEW_SC AS INTEGER), 1, %3 from %1 where %4 = :GP_ID "
                            "returning %4")
                            .arg(n(G::kTable),
                                 columnList({G::GP_CODE, G::GP_DESCR, G::GP_SC_ID, G::GP_ACTIVE_OPT}),
                                 definition, n(G::GP_ID)));
                // Nodes are not filtered by the flag, which keeps the grid complete. A node
                // without GPD_Z stays null even if an old correction is present; the others take
                // GPD_Z_CORR, which is null for a node that had no position.
                plat::db::Statement nodes(
                    &t,
                    QStringLiteral("insert into %1 (%2, %3, %4, %5) select cast(:NEW_GP AS INTEGER), "
                                   "cast(:NEW_SC AS INTEGER), %4, case when %5 is null then null else %6 end "
                                   "from %1 where %2 = :GP_ID order by %7, %8, %9")
                        .arg(n(D::kTable), n(D::GPD_GP_ID), n(D::GPD_SC_ID),
                             columnList({D::GPD_X, D::GPD_Y, D::GPD_COL, D::GPD_ROW}), n(D::GPD_Z),
                             n(D::GPD_Z_CORR), n(D::GPD_ROW), n(D::GPD_COL), n(D::GPD_ID)));
                for (const RecordRef& g : grids) {
                    // Asked for inside the loop, since the next free code depends on the grids
                    // already added to the new scenario in this transaction.
                    const QString gridCode = NextUniqueCodeInParent(t, n(G::GP_CODE), n(G::kTable), s("Grid"),
                                                                    2, n(G::GP_SC_ID), newId);
                    grid.param(s("CODE")).setString(gridCode);
                    grid.param(s("DESCR")).setString(s("Adjusted Grid: ") + g.code);
                    grid.param(s("NEW_SC")).setInteger(newId);
                    grid.param(s("GP_ID")).setInteger(g.id);
                    grid.execute();
                    // Checked before the returned key is used: if the source grid gave no row,
                    // there is no new grid for the nodes to belong to.
                    command.requireRows(grid, 1, n(G::kTable));
                    const int newGrid = int(grid.asInt64(0));
                    // The statement is reused for the next grid, so its result is closed as soon
                    // as the key has been taken.
                    grid.close();
                    nodes.param(s("NEW_GP")).setInteger(newGrid);
                    nodes.param(s("NEW_SC")).setInteger(newId);
                    nodes.param(s("GP_ID")).setInteger(g.id);
                    nodes.execute();
                    result.nodes += int(nodes.rowsAffected());
                    ++result.grids;
                    // The number is the running total over the grids. Two grids of 100 nodes each
                    // are logged as 100 and then 200.
                    line(feedback, s("Added Point: ") + QString::number(result.nodes));
                }
            }

            line(feedback, s(kMsgSavingParcels));
            // Only active parcels with parcel option 0 are copied, and they are listed in full
            // before new rows go into the same table.
            std::vector<RecordRef> panels;
            plat::db::Statement list(
                &t, QStringLiteral(
                        "select %1, %2 from %3 where %4 = :SC_ID and %5 = 1 and %6 = 0 order by %2, %1")
                        .arg(n(PP::PP_ID), n(PP::PP_CODE), n(PP::kTable), n(PP::PP_SC_ID),
                             n(PP::PP_ACTIVE_OPT), n(PP::PP_PARCEL_OPT)));
            list.param(s("SC_ID")).setInteger(input.scenario.id);
            for (list.open(); !list.eof(); list.next())
                panels.push_back(
                    {int(list.asInt64(0)), list.isNull(1) ? QString() : list.asString(1).trimmed()});
            list.close();
            // Rounded once, to 15 significant digits, so that the panels and all their vertices
            // hold exactly the same elevation.
            const double cz = general(input.centroidElevation);
            // Asked once in advance, because building the debug texts for each vertex costs time
            // that a normal save need not spend.
            const bool debug = feedback && feedback->wantsDebug();
            // The key is drawn from the generator before the insert, so the panel and its vertices
            // can both be given it. Generators stand outside transactions, so a save that fails
            // leaves a gap in the numbers.
            plat::db::Statement key(&t, QStringLiteral("SELECT GEN_ID( %1, 1 ) FROM RDB$DATABASE")
                                            .arg(n(sc::generators::GEN_poly_panels_ID)));
            const QString panelHead =
                columnList({PP::PP_ID, PP::PP_SC_ID, PP::PP_CODE, PP::PP_DESCR, PP::PP_ACTIVE_OPT});
            // :CODE is used twice, as code and as description, and is set once by name. The
            // elevation is replaced by :CZ, while thickness, subsidence and edge effect settings
            // are taken from the source panel.
            plat::db::Statement panel(
                &t,
                QStringLiteral(
                    "insert into %1 (%2, %3, %4, %5) select cast(:KEY AS INTEGER), cast(:NEW_SC AS "
                    "INTEGER), cast(:CODE AS VARCHAR(20)), cast(:CODE AS VARCHAR(20)), 1, %3, cast(:CZ "
                    "AS DOUBLE PRECISION), %5 from %1 where %6 = :PP_ID")
                    .arg(n(PP::kTable), panelHead, n(PP::PP_PARCEL_OPT), n(PP::PP_ELEVATION),
                         columnList({PP::PP_EXTR_THICKNESS, PP::PP_SUBS_FACTOR, PP::PP_SUBS_FACTOR_AUTO_CALC,
                                     PP::PP_SUBS_FACTOR_OPT, PP::PP_SUBS_FACTOR_PANEL_OPT,
                                     PP::PP_PERCENT_HARDROCK, PP::PP_BS_STRAIN, PP::PP_TANB,
                                     PP::PP_SLOPE_COEFF, PP::PP_EDGE_EFFECT_OPT, PP::PP_EDGE_EFFECT_AVERAGE}),
                         n(PP::PP_ID)));
            const QString vertexInsert =
                QStringLiteral("insert into %1 (%2) values ")
                    .arg(n(PPP::kTable),
                         columnList({PPP::PPP_PP_ID, PPP::PPP_SC_ID, PPP::PPP_ORDER, PPP::PPP_ACTIVE_OPT,
                                     PPP::PPP_X, PPP::PPP_Y, PPP::PPP_Z}));
            // The vertices get :CZ as Z instead of their own elevation: this is where the copied
            // seam becomes horizontal.
            plat::db::Statement vertex(&t, vertexInsert +
                                               QStringLiteral("(:KEY, :NEW_SC, :ORD, 1, :X, :Y, :CZ)"));
            int j = 0;
            // Walks the list backwards, so the numbering runs against the code order: for panels
            // A, B and C, "Poly #1" is the copy of C and "Poly #3" the copy of A. The original
            // codes are not kept.
            for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
                ++j;
                key.execute();
                const int newKey = int(key.asInt64(0));
                key.close();
                const QString panelCode = s("Poly #") + QString::number(j);
                // Text for the log only; the insert itself uses bound parameters, so the quoting
                // here has no effect on the data.
                if (debug)
                    feedback->pushDebug(
                        QStringLiteral("insert into %1 (%2, %3, ...) copied from %4 ")
                            .arg(n(PP::kTable), panelHead, n(PP::PP_ELEVATION), n(PP::PP_ID)) +
                        QStringLiteral("%1: values (%2, %3, '%4', '%4', 1, %5, ...)")
                            .arg(it->id)
                            .arg(newKey)
                            .arg(newId)
                            .arg(panelCode, fmt::formatFloat(u"", cz)));
                panel.param(s("KEY")).setInteger(newKey);
                panel.param(s("NEW_SC")).setInteger(newId);
                panel.param(s("CODE")).setString(panelCode);
                panel.param(s("CZ")).setDouble(cz);
                panel.param(s("PP_ID")).setInteger(it->id);
                panel.execute();
                command.requireRows(panel, 1, n(PP::kTable));
                // Returns active vertices only, so inactive ones are not carried into the new
                // scenario. Nulls are possible here, since just the levelled parcel has been
                // through levelRefusal.
                const std::vector<SeamVertex> vertices = readVertexList(t, it->id);
                int k = 0;
                for (const SeamVertex& v : vertices) {
                    // Orders are numbered afresh from 1, which closes gaps: stored orders 1, 3 and
                    // 7 become 1, 2 and 3.
                    ++k;
                    if (debug)
                        feedback->pushDebug(vertexInsert +
                                            QStringLiteral("(%1, %2, %3, 1, %4, %5, %6)")
                                                .arg(newKey)
                                                .arg(newId)
                                                .arg(k)
                                                .arg(v.xNull ? s("null") : fmt::formatFloat(u"", v.x),
                                                     v.yNull ? s("null") : fmt::formatFloat(u"", v.y),
                                                     fmt::formatFloat(u"", cz)));
                    vertex.param(s("KEY")).setInteger(newKey);
                    vertex.param(s("NEW_SC")).setInteger(newId);
                    vertex.param(s("ORD")).setInteger(k);
                    // The statement is reused for each vertex, so both branches set the parameter;
                    // otherwise a null X would be written with the value of the vertex before it.
                    if (v.xNull)
                        vertex.param(s("X")).setNull();
                    else
                        vertex.param(s("X")).setDouble(v.x);
                    if (v.yNull)
                        vertex.param(s("Y")).setNull();
                    else
                        vertex.param(s("Y")).setDouble(v.y);
                    vertex.param(s("CZ")).setDouble(cz);
                    vertex.execute();
                }
                ++result.panels;
                line(feedback, QStringLiteral("Added Panel: %1 with %2 vertices").arg(j).arg(k));
            }
            // Both calls work on the rows just inserted for the new scenario, so they come after
            // all points, grids, panels and vertices, but still inside the transaction.
            scenario_editor::updateScenarioCounts(t, newId);
            scenario_editor::calcAverageElevation(t, newId);
            return result;
        });
}

} // namespace kelb::level_scenario
