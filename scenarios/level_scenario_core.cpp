// Levelling a scenario over a dipping seam and saving it as a new scenario.
#include "scenarios/level_scenario_core.h"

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

#include <algorithm>
#include <cmath>

namespace kelb::level_scenario {

namespace {

namespace fmt = plat::format;

// Takes Latin-1 bytes, which is enough for the plain ASCII SQL, names and messages passed here;
// text with other characters would need a different conversion.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

QString f(const char16_t* pattern, double value) {
    return fmt::format(pattern, {value});
}

// A real number as the general number format writes it into a statement, bound.
double general(double value) {
    // Fifteen significant digits drop the binary noise at the end of a double: 0.1 + 0.2, held as
    // 0.30000000000000004, becomes 0.3. Binding the rounded number keeps the stored value equal to
    // the one a statement text would show.
    return fmt::roundToSignificant(value, 15);
}

// Feedback is optional throughout, so the null test sits here and callers can log without
// checking.
void line(plat::Feedback* feedback, const QString& text) {
    if (feedback)
        feedback->pushInfo(text);
}

// A scenario without points or nodes gives a total of 0; the test avoids the division and reports
// no progress at all.
void progress(plat::Feedback* feedback, qint64 done, qint64 total) {
    if (feedback && total > 0)
        feedback->setProgress(100.0 * double(done) / double(total));
}

// The list as levelling reads it: closed, a closing repeat of the first vertex added in memory
// when the stored outline is open (only the refusals look at it that way).
std::vector<SeamVertex> closedList(const std::vector<SeamVertex>& vertices) {
    // Works on a copy, so the caller's list keeps its stored shape and can still be tested for
    // being open afterwards.
    std::vector<SeamVertex> v = vertices;
    // The emptiness test comes first because front() on an empty vector is undefined.
    if (!v.empty() && !outlineClosed(v))
        v.push_back(v.front());
    return v;
}

// Twice the signed shoelace area of the ring relative to its first point, and the centroid's
// shoelace sums, all relative: products of UTM-sized coordinates would drown the area.
struct Shoelace {
    // The centroid stays at 0, 0 when the area is exactly zero, so cx and cy mean something only
    // after the area has been checked.
    double area = 0.0, cx = 0.0, cy = 0.0;
};

// Returns the signed area, positive for a counter-clockwise ring, and the centroid shifted back to
// absolute coordinates. Square (10,10), (14,10), (14,14), (10,14), (10,10): the cross products are
// 0, 16, 16, 0, so the area is 32 / 2 = 16; sx is 16 * 8 + 16 * 4 = 192, and cx = 10 + 192 / 96 =
// 12.
Shoelace shoelace(const std::vector<SeamVertex>& v) {
    Shoelace out;
    if (v.size() < 2)
        return out;
    // With x near 500000 and y near 6000000 a product is about 3e12, where neighbouring doubles
    // lie roughly 0.0005 apart; differences from the first vertex keep the products small and
    // those digits intact.
    const double x0 = v.front().x, y0 = v.front().y;
    double sum = 0.0, sx = 0.0, sy = 0.0;
    // Stops one short of the end because each step reads vertex i + 1. The edge back to the first
    // vertex adds nothing in any case: that vertex is the origin, so its cross product is 0.
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const double xi = v[i].x - x0, yi = v[i].y - y0;
        const double xj = v[i + 1].x - x0, yj = v[i + 1].y - y0;
        const double c = xi * yj - xj * yi;
        sum += c;
        sx += c * (xi + xj);
        sy += c * (yi + yj);
    }
    out.area = sum / 2.0;
    // The sign of the area must be kept for the division: in a clockwise ring sx, sy and the area
    // are all negative and the signs cancel. Taking the absolute value first would mirror the
    // centroid about the first vertex.
    if (out.area != 0.0) {
        out.cx = x0 + sx / (6.0 * out.area);
        out.cy = y0 + sy / (6.0 * out.area);
    }
    return out;
}

// Squared diagonal of the bounding box, a measure in the same unit as an area, against which
// levelRefusal judges whether the outline is flat. The list must not be empty, since front() is
// read at once.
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
    // Moving the origin leaves the slopes a and b as they are and changes c alone, which becomes
    // the plane's elevation at (ox, oy). A false result means no plane could be fitted, and both
    // callers turn it into a refusal.
    std::vector<TPoint> pts;
    pts.reserve(v.size());
    for (const SeamVertex& p : v)
        pts.push_back({p.x - ox, p.y - oy, p.z});
    return FitPlane(pts, a, b, c);
}

// Keeps the messages readable for a parcel whose code is empty, where the sentence would otherwise
// have a gap.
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
    // Reads the active vertices inside the caller's transaction, so rows written earlier in the
    // same command are seen; levelScenario relies on this after closing an outline. The id breaks
    // ties between equal order numbers, which keeps the sequence the same on every read.
    plat::db::Statement q(&transaction,
                          s("select PPP_ID, PPP_ORDER, PPP_X, PPP_Y, PPP_Z from POLY_PANEL_POINTS "
                            "where PPP_PP_ID = :PP_ID and PPP_ACTIVE_OPT = 1 order by PPP_ORDER, PPP_ID"));
    q.param(s("PP_ID")).setInteger(parcelId);
    std::vector<SeamVertex> out;
    for (q.open(); !q.eof(); q.next()) {
        SeamVertex v;
        v.id = int(q.asInt64(0));
        v.order = q.isNull(1) ? 0 : int(q.asInt64(1));
        // A null is read as 0.0, which is also a possible coordinate, so the flags alone tell the
        // two apart. levelRefusal tests them before any geometry, and saveLevelScenario uses those
        // of X and Y to write nulls back as nulls.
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

// For callers without a transaction of their own: opens a read snapshot that lasts for this one
// read.
std::vector<SeamVertex> readVertexList(plat::db::Database& db, int parcelId) {
    plat::db::ReadSnapshot read(db);
    return readVertexList(read.transaction(), parcelId);
}

// Compares exactly, without a tolerance, and in X and Y alone: a last vertex at the same position
// with another elevation still closes the outline. Null coordinates count as 0.0 here, so nulls
// have to be ruled out first. A single vertex is not closed.
bool outlineClosed(const std::vector<SeamVertex>& vertices) {
    return vertices.size() > 1 && vertices.front().x == vertices.back().x &&
           vertices.front().y == vertices.back().y;
}

// Returns the reason why the parcel cannot be levelled, or nothing when it can. The order matters:
// the count comes first, then the nulls, then area and plane, which would take the 0.0 of a null
// for a real coordinate. An open outline is not refused here; the callers test for that
// separately.
std::optional<QString> levelRefusal(const std::vector<SeamVertex>& vertices, const QString& parcelCode) {
    // Counts stored rows, the closing repeat included: a closed triangle has four and passes,
    // while three rows are refused whether closed or not.
    if (vertices.size() <= 3)
        return s(kMsgTooFewVertices);
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const SeamVertex& v = vertices[k];
        // Positions are reported from 1. The message says elevation when Z alone is missing; if X
        // or Y is null too, it says coordinates.
        if (v.xNull || v.yNull || v.zNull)
            return QStringLiteral("Vertex %1 (order %2) of parcel %3 has no %4: every vertex of the parcel "
                                  "to level needs X, Y and its seam elevation. Nothing was changed.")
                .arg(k + 1)
                .arg(v.order)
                .arg(codeOf(parcelCode), v.zNull && !v.xNull && !v.yNull ? s("elevation") : s("coordinates"));
    }
    const std::vector<SeamVertex> closed = closedList(vertices);
    const Shoelace area = shoelace(closed);
    // The limit grows with the parcel, so it works at any size: a 100 by 100 square has a squared
    // extent of 20000 and a limit of 0.00002, far below its area of 10000. With all vertices on
    // one point both sides are 0 and the parcel is refused. The negated comparison also refuses an
    // area that is not a number, which a plain <= would let through.
    if (!(std::fabs(area.area) > 1e-9 * extentSquared(closed)))
        return QStringLiteral(
                   "Parcel %1 encloses no area (its vertices lie on one line or on one point), so it "
                   "has no centroid to level to. Nothing was changed.")
            .arg(codeOf(parcelCode));
    double a = 0, b = 0, c = 0;
    // Asks only whether a plane exists; the coefficients are dropped. The first vertex serves as
    // origin to keep the numbers small, and ComputeCentroidAndPlane fits again around the
    // centroid.
    if (!relativePlane(closed, closed.front().x, closed.front().y, a, b, c))
        return planeRefusal(parcelCode);
    return std::nullopt;
}

// Kept apart from levelRefusal because an open outline can be cured: levelScenario closes it when
// the input allows, and uses this text otherwise.
QString openOutlineRefusal(const QString& parcelCode) {
    return QStringLiteral(
               "The outline of parcel %1 is not closed (its last vertex is not the same as its first), "
               "so its centroid and seam plane cannot be calculated. Nothing was changed.")
        .arg(codeOf(parcelCode));
}

// ---------------------------------------------------------------------------------------------
// Geometry

double LevelGeometry::seamElevation(double x, double y) const {
    // The triangles are stored relative to the centroid in X, Y and Z, so the position is shifted
    // before the lookup and the centroid elevation added after it. A position for which the
    // interpolation gives no result ends in an exception, not in a default elevation.
    double z = 0.0;
    if (!InterpolateOnTriangles(relativeTriangles, x - Centroid.X_vert, y - Centroid.Y_vert, z))
        throw plat::Error(s(kMsgNoElevation));
    return Centroid.Z_vert + z;
}

double LevelGeometry::correctedElevation(double x, double y, double surface) const {
    // surface - (Cz + relative seam) + Cz: the centroid elevation cancels exactly.
    double z = 0.0;
    if (!InterpolateOnTriangles(relativeTriangles, x - Centroid.X_vert, y - Centroid.Y_vert, z))
        throw plat::Error(s(kMsgNoElevation));
    // Keeps the depth of cover. Centroid at -300, seam under the point at -310, surface at 50: the
    // relative seam is -10 and the corrected surface 60. The cover was 50 + 310 = 360 and is 60 +
    // 300 = 360 over the level seam.
    return surface - z;
}

// Builds everything the corrections and the drawing need from one closed vertex list, and throws
// instead of returning partial geometry. It repeats the refusals, so it can be called without
// checking first. The log lines are collected in the result and left to the caller to send.
LevelGeometry ComputeCentroidAndPlane(const std::vector<SeamVertex>& vertices, const QString& parcelCode,
                                      bool useCentroid) {
    if (const auto refusal = levelRefusal(vertices, parcelCode))
        throw plat::Error(*refusal);
    // The point loop below leaves out the last vertex as a repeat of the first; with an open list
    // it would lose a real corner.
    if (!outlineClosed(vertices))
        throw plat::Error(openOutlineRefusal(parcelCode));
    LevelGeometry g;
    const Shoelace area = shoelace(vertices);
    g.area = area.area;
    const double Cx = area.cx, Cy = area.cy;
    g.lines << s("Centroid (x,y)=") + f(u"%.4f", Cx) + s(",") + f(u"%.4f", Cy);
    double a = 0, b = 0, cRel = 0;
    // Fitting around the centroid makes the constant cRel the plane's own elevation there, which
    // is why it is used directly as Cz further down.
    if (!relativePlane(vertices, Cx, Cy, a, b, cRel))
        throw plat::Error(planeRefusal(parcelCode));
    g.planeA = a;
    g.planeB = b;
    // Converts the constant to absolute coordinates. With a = 0.1, b = 0, Cx = 1000 and cRel =
    // -200 it is -300, and the plane at x = 1000 gives 100 - 300 = -200 again.
    g.planeC = cRel - a * Cx - b * Cy;
    g.lines << fmt::format(u"Plane: z = %.4f x + %.4f y + %.4f", {a, b, g.planeC});
    const double Cz = cRel;
    g.lines << s("Centroid Elevation = ") + f(u"%.4f", Cz);
    g.Centroid = {Cx, Cy, Cz};

    // The first n - 1 vertices (without the closing repeat), then the centroid when asked.
    std::vector<TPoint2D> relative;
    // Both lists are filled in step, because the triangle corners index into g.points and relative
    // alike. A closed square of five rows gives four points.
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        g.points.push_back({vertices[k].x, vertices[k].y, vertices[k].z});
        relative.push_back({vertices[k].x - Cx, vertices[k].y - Cy});
    }
    // The centroid takes the last index. Its relative position is 0, 0 and its relative elevation
    // Cz - Cz = 0, so it brings the fitted plane's elevation into a surface otherwise made of the
    // vertices' own elevations.
    if (useCentroid) {
        g.points.push_back(g.Centroid);
        relative.push_back({0.0, 0.0});
    }
    g.SeamTriangles = Triangulate(relative);
    // Without triangles no seam elevation could be interpolated for any point, so this is refused
    // in the same words as a failed plane.
    if (g.SeamTriangles.empty())
        throw plat::Error(planeRefusal(parcelCode));
    int j = 0;
    for (const TTriangle& t : g.SeamTriangles) {
        // Corner numbers count from 0 and are used as indexes unchanged; the log prints them the
        // same way, although the triangles themselves are numbered from 1.
        const int idx[3] = {t.V1, t.V2, t.V3};
        TrianglePoints abs, rel;
        // The pointer arrays let one loop fill the three named corners of both versions of the
        // triangle.
        TPoint* absCorner[3] = {&abs.P1, &abs.P2, &abs.P3};
        TPoint* relCorner[3] = {&rel.P1, &rel.P2, &rel.P3};
        for (int c = 0; c < 3; ++c) {
            const TPoint& p = g.points[std::size_t(idx[c])];
            *absCorner[c] = p;
            *relCorner[c] = {relative[std::size_t(idx[c])].X, relative[std::size_t(idx[c])].Y, p.Z_vert - Cz};
        }
        // Both lists grow together, so an index means the same triangle in each. The absolute
        // version is drawn by PlotUpdatedScenario; the relative one is what the elevation lookups
        // use.
        g.SeamTrianglePts.push_back(abs);
        g.relativeTriangles.push_back(rel);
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

// Two decimals are for the log alone; the stored elevation is rounded separately to four. SurfElev
// shows the corrected surface, not the measured one.
QString pointLine(double x, double y, double seam, double corrected) {
    return QStringList{f(u"X = %.2f", x), f(u"Y = %.2f", y), f(u"SeamElev = %.2f", seam),
                       f(u"SurfElev = %.2f", corrected)}
        .join(QLatin1Char(','));
}

// A point or node to correct, read before any is written.
struct CorrectionRow {
    // Key of the row to update: SP_ID for a scattered point, GPD_ID for a grid node, matching the
    // statement handed to storeCorrections.
    int id;
    double x, y, z;
    bool placed; ///< false: no position or elevation to correct with
};

// Writes the corrected elevation of each row with `updateSql` (:F, :Z, :ID), logging every point;
// the progress counts `total`, which may hold rows left out before.
void storeCorrections(plat::db::Transaction& t, const char* updateSql, const std::vector<CorrectionRow>& rows,
                      qint64 total, const LevelGeometry& g, LevelResult& result, plat::Feedback* feedback) {
    // Values are set by position, 0 for the flag, 1 for the elevation and 2 for the key, so an
    // update statement passed in must name its parameters in that order.
    plat::db::BulkWriter store(t, s(updateSql));
    store.setRequireHits(true);
    qint64 done = 0;
    for (const CorrectionRow& r : rows) {
        if (r.placed) {
            // Needed for the log line only; the corrected value comes from its own lookup and does
            // not pass through this sum.
            const double seam = g.seamElevation(r.x, r.y);
            const double corrected = g.correctedElevation(r.x, r.y, r.z);
            line(feedback, pointLine(r.x, r.y, seam, corrected));
            // The flag marks the row as corrected. Saving copies only scattered points that carry
            // it, and readCorrectedPositions filters on it for both kinds.
            store.setInt64(0, 1);
            // Four decimals are stored: 60.12346 becomes 60.1235.
            store.setDouble(1, fmt::roundToDecimals(corrected, 4));
            ++result.corrected;
        } else {
            // Without position or elevation there is no depth of cover to keep: no correction, and
            // none of an earlier levelling carried into the new scenario.
            line(feedback, s(kMsgNoElevation));
            store.setInt64(0, 0);
            store.setNull(1);
            ++result.withoutElevation;
        }
        store.setInt64(2, r.id);
        store.addRow();
        // Reports every hundredth row to keep the feedback light: 250 rows report at 100 and 200,
        // and the call after the loop brings the bar to the end.
        if (++done % 100 == 0)
            progress(feedback, done, total);
    }
    // Has to come after the last row, so that rows still held by the writer reach the database
    // before the function returns.
    store.flush();
    // Reports the total instead of the rows done, because nodes left out by the caller are in the
    // total but not in the list; the bar would otherwise stop short.
    progress(feedback, total, total);
}

// Reads the scenario's points completely and closes the query before updating the same table.
// Inactive points are corrected as well; the active filter comes later, in readCorrectedPositions.
void correctScatteredPoints(plat::db::RunTransaction& command, const RecordRef& scenario,
                            const LevelGeometry& g, LevelResult& result, plat::Feedback* feedback) {
    plat::db::Transaction& t = command.transaction();
    std::vector<CorrectionRow> rows;
    plat::db::Statement q(&t, s("select SP_ID, SP_X, SP_Y, SP_Z from SCAT_POINTS where SP_SC_ID = :SC_ID "
                                "order by SP_ID"));
    q.param(s("SC_ID")).setInteger(scenario.id);
    for (q.open(); !q.eof(); q.next()) {
        // All three values are needed. A point lacking one of them is still listed, so that
        // storeCorrections clears its flag and any earlier corrected elevation.
        const bool usable = !q.isNull(1) && !q.isNull(2) && !q.isNull(3);
        rows.push_back({int(q.asInt64(0)), usable ? q.asDouble(1) : 0.0, usable ? q.asDouble(2) : 0.0,
                        usable ? q.asDouble(3) : 0.0, usable});
    }
    q.close();
    storeCorrections(t, "update SCAT_POINTS set SP_CORR_FLG = :F, SP_Z_CORR = :Z where SP_ID = :ID", rows,
                     qint64(rows.size()), g, result, feedback);
}

// Differs from the scattered points in one way: a node without elevation is skipped and not
// written, while a node with an elevation but no position is listed as not placed and has its
// correction cleared.
void correctGridNodes(plat::db::RunTransaction& command, const RecordRef& scenario, const LevelGeometry& g,
                      LevelResult& result, plat::Feedback* feedback) {
    plat::db::Transaction& t = command.transaction();
    std::vector<CorrectionRow> rows;
    qint64 total = 0;
    plat::db::Statement q(&t,
                          s("select d.GPD_ID, d.GPD_X, d.GPD_Y, d.GPD_Z from GRID_POINTS g "
                            "join GRID_POINT_DETAILS d on d.GPD_GP_ID = g.GP_ID where g.GP_SC_ID = :SC_ID "
                            "order by g.GP_CODE, g.GP_ID, d.GPD_ROW, d.GPD_COL, d.GPD_ID"));
    q.param(s("SC_ID")).setInteger(scenario.id);
    for (q.open(); !q.eof(); q.next()) {
        // Counted before the skip, so the total covers nodes without elevation too. Their rows may
        // keep an old corrected value, which is why the later queries test GPD_Z as well.
        ++total;
        // A node without elevation stays without one (the save copies it without one).
        if (q.isNull(3))
            continue;
        const bool placed = !q.isNull(1) && !q.isNull(2);
        rows.push_back({int(q.asInt64(0)), placed ? q.asDouble(1) : 0.0, placed ? q.asDouble(2) : 0.0,
                        q.asDouble(3), placed});
    }
    q.close();
    storeCorrections(t, "update GRID_POINT_DETAILS set GPD_CORR_FLG = :F, GPD_Z_CORR = :Z where GPD_ID = :ID",
                     rows, total, g, result, feedback);
}

} // namespace

// Closes the outline if needed, computes the geometry and stores the corrections, all in one
// command and one transaction. The scenario's points keep their original elevations; the corrected
// ones go into separate columns, from which saveLevelScenario builds the new scenario.
LevelResult levelScenario(plat::db::Database& db, const LevelInput& input, plat::Feedback* feedback) {
    if (input.predPointsOpt != 0 && input.predPointsOpt != 1)
        throw plat::Error(s("This process is only valid for either gridded or scattered prediction points"));
    return scenario_editor::inCommand(
        db, QStringLiteral("Scenario %1 could not be levelled").arg(input.scenario.code),
        [&](plat::db::RunTransaction& command) {
            // Both locks are taken before the vertices are read, so the geometry and the
            // corrections rest on the same state of the records. The scenario comes first, as it
            // does in saveLevelScenario.
            scenario_editor::lockRecord(command, "SCENARIOS", "SC_ID", input.scenario.id);
            scenario_editor::lockRecord(command, "POLY_PANELS", "PP_ID", input.parcel.id);
            LevelResult result;
            std::vector<SeamVertex> vertices = readVertexList(command.transaction(), input.parcel.id);
            // Checked here although ComputeCentroidAndPlane checks again, because the outline may
            // be written in between and a refused parcel must not get that far.
            if (const auto refusal = levelRefusal(vertices, input.parcel.code))
                throw plat::Error(*refusal);
            if (!outlineClosed(vertices)) {
                // Closing changes the stored parcel, so it happens only when the input asks for
                // it; otherwise an open outline stops the command.
                if (!input.closeOutline)
                    throw plat::Error(openOutlineRefusal(input.parcel.code));
                // The closing vertex as the editor's parcel check adds it: the first vertex, exactly.
                std::vector<ParcelVertex> stored;
                // Keeps the stored vertices whose ids readVertexList returned, that is the active
                // ones. The closing vertex is then planned from the same vertices that passed the
                // checks above.
                for (const StoredParcelVertex& v : ReadParcelVertices(command.transaction(), input.parcel.id))
                    if (std::any_of(vertices.begin(), vertices.end(),
                                    [&](const SeamVertex& a) { return a.id == v.vertex.PPP_ID; }))
                        stored.push_back(v.vertex);
                ParcelOutlineOptions options;
                options.cleanAndOrient = false;
                ParcelOutlinePlan plan = PlanParcelOutline(stored, options);
                WriteParcelOutline(command, input.scenario.id, input.parcel.id, plan);
                result.closingAdded = plan.closingAdded;
                // Read again so that the list holds the closing vertex as stored. Should it still
                // be open, ComputeCentroidAndPlane throws.
                vertices = readVertexList(command.transaction(), input.parcel.id);
            }
            result.geometry = ComputeCentroidAndPlane(vertices, input.parcel.code, input.useCentroid);
            for (const QString& text : result.geometry.lines)
                line(feedback, text);
            // The kind of point comes from the input: 1 for scattered, 0 for gridded, anything
            // else having been refused at the top. saveLevelScenario reads its own value from the
            // scenario record instead.
            if (input.predPointsOpt == 1)
                correctScatteredPoints(command, input.scenario, result.geometry, result, feedback);
            else
                correctGridNodes(command, input.scenario, result.geometry, result, feedback);
            return result;
        });
}

// Returns the corrected positions for drawing. Any option other than 1 is read as gridded.
// Scattered points must also be active; grid nodes must have an original elevation, which shuts
// out old corrections on nodes that levelling skipped.
std::vector<CorrectedPosition> readCorrectedPositions(plat::db::Database& db, int scenarioId,
                                                      int predPointsOpt) {
    plat::db::ReadSnapshot read(db);
    plat::db::Statement q(
        &read.transaction(),
        predPointsOpt == 1
            ? s("select SP_X, SP_Y, SP_Z_CORR from SCAT_POINTS where SP_SC_ID = :SC_ID and SP_ACTIVE_OPT = 1 "
                "and "
                "SP_CORR_FLG = 1 order by SP_ID")
            : s("select d.GPD_X, d.GPD_Y, d.GPD_Z_CORR from GRID_POINTS g join GRID_POINT_DETAILS d on "
                "d.GPD_GP_ID = g.GP_ID where g.GP_SC_ID = :SC_ID and d.GPD_Z is not null and d.GPD_CORR_FLG "
                "= 1 "
                "order by g.GP_CODE, g.GP_ID, d.GPD_ROW, d.GPD_COL"));
    q.param(s("SC_ID")).setInteger(scenarioId);
    std::vector<CorrectedPosition> out;
    // Rows with a null in any of the three values are left out, since a null has no place in a
    // drawing.
    for (q.open(); !q.eof(); q.next())
        if (!q.isNull(0) && !q.isNull(1) && !q.isNull(2))
            out.push_back({q.asDouble(0), q.asDouble(1), q.asDouble(2)});
    q.close();
    return out;
}

// Draws the levelled state without touching the database: parcels flat at the centroid elevation,
// points at their corrected one. S is the circle radius and sets the label size at 2 * S. The
// points pointer may be null, and then none are drawn.
std::shared_ptr<plat::cad::Drawing> PlotUpdatedScenario(const tool_drawings::ToolInput& input,
                                                        const LevelGeometry& g, int levelParcelId,
                                                        scenario_plot::PlotWhat what, double S,
                                                        bool showTriangles,
                                                        const std::vector<CorrectedPosition>* points) {
    namespace td = kelb::tool_drawings;
    namespace sd = kelb::scenario_drawing;
    auto drawing = std::make_shared<plat::cad::Drawing>();
    plat::cad::Drawing& d = *drawing;
    const double Cx = g.Centroid.X_vert, Cy = g.Centroid.Y_vert, Cz = g.Centroid.Z_vert;
    const QString zText = s("Z=") + f(u"%.2f", Cz);
    td::addCircle(d, s(td::kLayerNewPanelCentroid), Cx, Cy, S, sd::black());
    td::addLabel(d, s(td::kLayerNewText), Cx, Cy, zText, 2 * S);
    // MinePlan shows parcels without points, PredictionPoints the reverse, and any other choice
    // shows both. The centroid is drawn before this and appears in each case.
    const bool plan = what != scenario_plot::PlotWhat::PredictionPoints;
    const bool showPoints = what != scenario_plot::PlotWhat::MinePlan;
    if (plan && input.minePlanOpt == 1)
        for (const td::ToolParcel& p : input.parcels) {
            // Uses the same selection as the save, active parcels with parcel option 0, so the
            // drawing shows the panels that would be copied.
            if (p.active != 1 || p.parcelOpt != 0 || p.vertices.empty())
                continue;
            std::vector<plat::cad::Point3> outline;
            for (const td::ToolVertex& v : p.vertices) {
                // The vertex's own elevation is ignored on purpose: after levelling, every outline
                // lies at Cz.
                outline.push_back({v.x, v.y, Cz});
                td::addCircle(d, s(td::kLayerNewPointCircles), v.x, v.y, S, sd::black());
                td::addLabel(d, s(td::kLayerNewText), v.x, v.y, zText, 2 * S);
            }
            td::addOutline(d, s(td::kLayerNewPanels), outline, true,
                           p.id == levelParcelId ? sd::green() : sd::black());
            if (p.edgeEffectOpt == 1) {
                std::vector<plat::cad::Point3> edge;
                for (const td::ToolVertex& v : p.vertices)
                    edge.push_back({v.xEdge, v.yEdge, Cz});
                td::addOutline(d, s(td::kLayerNewPanelEdgeEff), edge, true, sd::red());
            }
            // The triangles keep their original elevations and so show the dipping seam against
            // the level outline. They belong to the levelled parcel and appear only if that parcel
            // is itself drawn.
            if (showTriangles && p.id == levelParcelId)
                for (const TrianglePoints& t : g.SeamTrianglePts)
                    td::addOutline(d, s(td::kLayerNewPanelTriangles),
                                   {{t.P1.X_vert, t.P1.Y_vert, t.P1.Z_vert},
                                    {t.P2.X_vert, t.P2.Y_vert, t.P2.Z_vert},
                                    {t.P3.X_vert, t.P3.Y_vert, t.P3.Z_vert}},
                                   true, td::turquoise());
        }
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

// Builds the new scenario from the stored corrections and the given centroid elevation: first the
// scenario record, then its points or grids, then its panels. The order follows the keys, as later
// rows carry the ids of earlier ones. The source scenario's rows are read and not modified.
SaveResult saveLevelScenario(plat::db::Database& db, const SaveInput& input, plat::Feedback* feedback) {
    // This number goes into every copied panel and vertex, so a NaN or an infinity is stopped
    // before the command starts.
    if (!std::isfinite(input.centroidElevation))
        throw plat::Error(s("The centroid elevation is not a number. Nothing was written."));
    return scenario_editor::inCommand(
        db, QStringLiteral("The levelled copy of scenario %1 could not be saved").arg(input.scenario.code),
        [&](plat::db::RunTransaction& command) {
            plat::db::Transaction& t = command.transaction();
            scenario_editor::lockRecord(command, "SCENARIOS", "SC_ID", input.scenario.id);
            // The new code must be unique within the project; holding the project keeps two saves
            // from settling on the same one.
            scenario_editor::lockRecord(command, "PROJECTS", "PR_ID", input.projectId);
            SaveResult result;

            plat::db::Statement src(&t, s("select SC_CODE, SC_UNITS, SC_PRED_POINTS_OPT from SCENARIOS "
                                          "where SC_ID = :SC_ID"));
            src.param(s("SC_ID")).setInteger(input.scenario.id);
            src.open();
            const QString sourceCode = src.isNull(0) ? QString() : src.asString(0).trimmed();
            // Carried as a variant so that missing units stay null in the copy.
            const QVariant units = src.isNull(1) ? QVariant() : src.value(1);
            // A missing option counts as 0, gridded.
            const int predPoints = src.isNull(2) ? 0 : int(src.asInt64(2));
            src.close();

            if (predPoints != 0 && predPoints != 1)
                throw plat::Error(
                    s("This process is only valid for either gridded or scattered prediction points"));
            // Refused before anything is written: a code that does not fit behind the prefix.
            if (predPoints == 1) {
                plat::db::Statement codes(&t,
                                          s("select SP_CODE from SCAT_POINTS where SP_SC_ID = :SC_ID and "
                                            "SP_CORR_FLG = 1 and char_length(SP_CODE) > :L order by SP_ID"));
                codes.param(s("SC_ID")).setInteger(input.scenario.id);
                // Longest code that still fits behind the prefix: in a field of 20 with a prefix
                // of 2, a code of 18 passes and one of 19 is listed. The copy statement below
                // spells its prefix out as 'A-', so the constant and that text must be changed
                // together.
                codes.param(s("L")).setInteger(kPointCodeLength - int(qstrlen(kPointPrefix)));
                // Collects the codes of all points concerned, so the user can shorten them in one
                // go. Points without a correction are not tested, as they are not copied.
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

            const QString code = NextUniqueCodeInParent(t, s("SC_CODE"), s("scenarios"), s("Scenario"), 2,
                                                        s("SC_PR_ID"), input.projectId);
            plat::db::Statement ins(&t, s("insert into SCENARIOS (SC_CODE, SC_DESCR, SC_PR_ID, SC_UNITS, "
                                          "SC_ACTIVE_OPT, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT) values "
                                          "(:CODE, :DESCR, :PR_ID, :UNITS, 1, 1, :PRED) returning SC_ID"));
            ins.param(s("CODE")).setString(code);
            ins.param(s("DESCR")).setString(s("Level Mine Plan Scenario: ") + sourceCode);
            ins.param(s("PR_ID")).setInteger(input.projectId);
            ins.param(s("UNITS")).setValue(units);
            ins.param(s("PRED")).setInteger(predPoints);
            ins.execute();
            // The id comes back from the insert itself and is needed by every row written below.
            result.newScenario = {int(ins.asInt64(0)), code};
            ins.close();
            const int newId = result.newScenario.id;

            if (predPoints == 1) {
                line(feedback, s(kMsgSavingPoints));
                // Copied in the database, so every copied value stays exactly what it was.
                plat::db::Statement copy(
                    &t,
                    s("insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_DESCR, SP_ACTIVE_OPT, SP_DYNAMIC_OPT, "
                      "SP_SLOPE_CORR_OPT, SP_ORDER, SP_SLOPE_ASPECT_ANGLE, SP_SLOPE_ANGLE, SP_X, SP_Y, SP_Z, "
                      "SP_SU_MEASURED, SP_VX_MEASURED, SP_VY_MEASURED, SP_TX_MEASURED, SP_TY_MEASURED, "
                      "SP_EX_MEASURED, SP_EY_MEASURED, SP_EM_MEASURED, SP_EG_MEASURED, SP_DATE_MEASURED) "
                      "select cast(:NEW_SC AS INTEGER), 'A-' || SP_CODE, SP_DESCR, SP_ACTIVE_OPT, "
                      "SP_DYNAMIC_OPT, SP_SLOPE_CORR_OPT, SP_ORDER, SP_SLOPE_ASPECT_ANGLE, SP_SLOPE_ANGLE, "
                      "SP_X, SP_Y, SP_Z_CORR, SP_SU_MEASURED, SP_VX_MEASURED, SP_VY_MEASURED, "
                      "SP_TX_MEASURED, SP_TY_MEASURED, SP_EX_MEASURED, SP_EY_MEASURED, SP_EM_MEASURED, "
                      "SP_EG_MEASURED, SP_DATE_MEASURED from SCAT_POINTS where SP_SC_ID = :SC_ID and "
                      "SP_CORR_FLG = 1 order by SP_ID"));
                // The corrected elevation becomes the ordinary SP_Z of the copy, so the new
                // scenario needs no correction of its own. Points whose flag is not 1 are left
                // behind; if levelling has not flagged any, none are copied.
                copy.param(s("NEW_SC")).setInteger(newId);
                copy.param(s("SC_ID")).setInteger(input.scenario.id);
                copy.execute();
                result.points = int(copy.rowsAffected());
                line(feedback, s("Added Point: ") + QString::number(result.points));
            } else {
                line(feedback, s(kMsgSavingGrid));
                // The grids are listed and the query closed before the loop inserts into the same
                // table.
                std::vector<RecordRef> grids;
                plat::db::Statement list(&t,
                                         s("select GP_ID, GP_CODE from GRID_POINTS where GP_SC_ID = :SC_ID "
                                           "order by GP_CODE, GP_ID"));
                list.param(s("SC_ID")).setInteger(input.scenario.id);
                for (list.open(); !list.eof(); list.next())
                    grids.push_back(
                        {int(list.asInt64(0)), list.isNull(1) ? QString() : list.asString(1).trimmed()});
                list.close();
                plat::db::Statement grid(
                    &t,
                    s("insert into GRID_POINTS (GP_CODE, GP_DESCR, GP_SC_ID, GP_ACTIVE_OPT, GP_XMIN, "
                      "GP_XMAX, "
                      "GP_XSTEP, GP_YMIN, GP_YMAX, GP_YSTEP, GP_GRID_COLUMNS, GP_GRID_ROWS, "
                      "GP_GPD_NO_POINTS) "
                      "select cast(:CODE AS VARCHAR(20)), cast(:DESCR AS VARCHAR(100)), "
                      "cast(:NEW_SC AS INTEGER), 1, GP_XMIN, GP_XMAX, GP_XSTEP, GP_YMIN, GP_YMAX, GP_YSTEP, "
                      "GP_GRID_COLUMNS, GP_GRID_ROWS, GP_GPD_NO_POINTS from GRID_POINTS where GP_ID = :GP_ID "
                      "returning GP_ID"));
                // A node without an original elevation gets none in the copy, even if an old
                // corrected value is still in its row. All nodes are copied, which keeps the rows
                // and columns of the grid complete.
                plat::db::Statement nodes(
                    &t,
                    s("insert into GRID_POINT_DETAILS (GPD_GP_ID, GPD_SC_ID, GPD_X, GPD_Y, GPD_COL, GPD_ROW, "
                      "GPD_Z) select cast(:NEW_GP AS INTEGER), cast(:NEW_SC AS INTEGER), GPD_X, GPD_Y, "
                      "GPD_COL, GPD_ROW, case when GPD_Z is null then null else GPD_Z_CORR end "
                      "from GRID_POINT_DETAILS where GPD_GP_ID = :GP_ID order by GPD_ROW, GPD_COL, GPD_ID"));
                for (const RecordRef& g : grids) {
                    // Looked up anew for each grid in the same transaction, so the grids already
                    // inserted count as taken.
                    const QString gridCode = NextUniqueCodeInParent(t, s("GP_CODE"), s("grid_points"),
                                                                    s("Grid"), 2, s("GP_SC_ID"), newId);
                    grid.param(s("CODE")).setString(gridCode);
                    grid.param(s("DESCR")).setString(s("Adjusted Grid: ") + g.code);
                    grid.param(s("NEW_SC")).setInteger(newId);
                    grid.param(s("GP_ID")).setInteger(g.id);
                    grid.execute();
                    // Makes sure that exactly one grid was copied before its new id is read and
                    // handed to the nodes.
                    command.requireRows(grid, 1, s("GRID_POINTS"));
                    const int newGrid = int(grid.asInt64(0));
                    grid.close();
                    nodes.param(s("NEW_GP")).setInteger(newGrid);
                    nodes.param(s("NEW_SC")).setInteger(newId);
                    nodes.param(s("GP_ID")).setInteger(g.id);
                    nodes.execute();
                    result.nodes += int(nodes.rowsAffected());
                    ++result.grids;
                    // The node count runs on across grids: two grids of 100 and 50 nodes log 100
                    // and then 150.
                    line(feedback, s("Added Point: ") + QString::number(result.nodes));
                }
            }

            line(feedback, s(kMsgSavingParcels));
            std::vector<RecordRef> panels;
            plat::db::Statement list(&t,
                                     s("select PP_ID, PP_CODE from POLY_PANELS where PP_SC_ID = :SC_ID and "
                                       "PP_ACTIVE_OPT = 1 and PP_PARCEL_OPT = 0 order by PP_CODE, PP_ID"));
            list.param(s("SC_ID")).setInteger(input.scenario.id);
            for (list.open(); !list.eof(); list.next())
                panels.push_back(
                    {int(list.asInt64(0)), list.isNull(1) ? QString() : list.asString(1).trimmed()});
            list.close();
            // Rounded once, so that the panels, their vertices and the debug text share the same
            // value.
            const double cz = general(input.centroidElevation);
            const bool debug = feedback && feedback->wantsDebug();
            // The key is drawn before the insert because both the debug text and the vertices need
            // it. Firebird does not roll generators back, so a failed save leaves a gap in the
            // ids.
            plat::db::Statement key(&t, s("SELECT GEN_ID( GEN_poly_panels_ID, 1 ) FROM RDB$DATABASE"));
            plat::db::Statement panel(
                &t,
                s("insert into POLY_PANELS (PP_ID, PP_SC_ID, PP_CODE, PP_DESCR, PP_ACTIVE_OPT, "
                  "PP_PARCEL_OPT, "
                  "PP_ELEVATION, PP_EXTR_THICKNESS, PP_SUBS_FACTOR, PP_SUBS_FACTOR_AUTO_CALC, "
                  "PP_SUBS_FACTOR_OPT, PP_SUBS_FACTOR_PANEL_OPT, PP_PERCENT_HARDROCK, PP_BS_STRAIN, PP_TANB, "
                  "PP_SLOPE_COEFF, PP_EDGE_EFFECT_OPT, PP_EDGE_EFFECT_AVERAGE) select cast(:KEY AS INTEGER), "
                  "cast(:NEW_SC AS INTEGER), cast(:CODE AS VARCHAR(20)), cast(:CODE AS VARCHAR(20)), 1, "
                  "PP_PARCEL_OPT, cast(:CZ AS DOUBLE PRECISION), PP_EXTR_THICKNESS, PP_SUBS_FACTOR, "
                  "PP_SUBS_FACTOR_AUTO_CALC, PP_SUBS_FACTOR_OPT, PP_SUBS_FACTOR_PANEL_OPT, "
                  "PP_PERCENT_HARDROCK, PP_BS_STRAIN, PP_TANB, PP_SLOPE_COEFF, PP_EDGE_EFFECT_OPT, "
                  "PP_EDGE_EFFECT_AVERAGE from POLY_PANELS where PP_ID = :PP_ID"));
            plat::db::Statement vertex(
                &t, s("insert into POLY_PANEL_POINTS (PPP_PP_ID, PPP_SC_ID, PPP_ORDER, "
                      "PPP_ACTIVE_OPT, PPP_X, PPP_Y, PPP_Z) values (:KEY, :NEW_SC, :ORD, 1, "
                      ":X, :Y, :CZ)"));
            int j = 0;
            // Walks the list backwards while numbering forwards: panels A, B and C become Poly #3,
            // Poly #2 and Poly #1. Changing the direction would change the codes in the new
            // scenario.
            for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
                ++j;
                key.execute();
                const int newKey = int(key.asInt64(0));
                key.close();
                const QString panelCode = s("Poly #") + QString::number(j);
                if (debug)
                    feedback->pushDebug(
                        QStringLiteral("insert into POLY_PANELS (PP_ID, PP_SC_ID, PP_CODE, PP_DESCR, "
                                       "PP_ACTIVE_OPT, PP_ELEVATION, ...) copied from PP_ID %1: "
                                       "values (%2, %3, '%4', '%4', 1, %5, ...)")
                            .arg(it->id)
                            .arg(newKey)
                            .arg(newId)
                            .arg(panelCode, fmt::formatFloat(u"", cz)));
                panel.param(s("KEY")).setInteger(newKey);
                panel.param(s("NEW_SC")).setInteger(newId);
                panel.param(s("CODE")).setString(panelCode);
                // Replaces the panel's own elevation; the thickness, subsidence and edge effect
                // settings are copied unchanged.
                panel.param(s("CZ")).setDouble(cz);
                panel.param(s("PP_ID")).setInteger(it->id);
                panel.execute();
                command.requireRows(panel, 1, s("POLY_PANELS"));
                // Reads the active vertices only, through the same transaction, so a closing
                // vertex added by levelling is copied too.
                const std::vector<SeamVertex> vertices = readVertexList(t, it->id);
                int k = 0;
                for (const SeamVertex& v : vertices) {
                    // Vertices are renumbered from 1 without gaps: orders 10, 20, 20 become 1, 2,
                    // 3, with the id deciding between the equal ones.
                    ++k;
                    if (debug)
                        feedback->pushDebug(
                            QStringLiteral(
                                "insert into POLY_PANEL_POINTS (PPP_PP_ID, PPP_SC_ID, PPP_ORDER, "
                                "PPP_ACTIVE_OPT, PPP_X, PPP_Y, PPP_Z) values (%1, %2, %3, 1, %4, %5, %6)")
                                .arg(newKey)
                                .arg(newId)
                                .arg(k)
                                .arg(v.xNull ? s("null") : fmt::formatFloat(u"", v.x),
                                     v.yNull ? s("null") : fmt::formatFloat(u"", v.y),
                                     fmt::formatFloat(u"", cz)));
                    vertex.param(s("KEY")).setInteger(newKey);
                    vertex.param(s("NEW_SC")).setInteger(newId);
                    vertex.param(s("ORD")).setInteger(k);
                    // The list holds 0.0 for a null coordinate; writing that would move the vertex
                    // to the origin, so the flag decides.
                    if (v.xNull)
                        vertex.param(s("X")).setNull();
                    else
                        vertex.param(s("X")).setDouble(v.x);
                    if (v.yNull)
                        vertex.param(s("Y")).setNull();
                    else
                        vertex.param(s("Y")).setDouble(v.y);
                    // Each vertex gets the centroid elevation, including those that had none; this
                    // is what makes the copied seam level.
                    vertex.param(s("CZ")).setDouble(cz);
                    vertex.execute();
                }
                ++result.panels;
                line(feedback, QStringLiteral("Added Panel: %1 with %2 vertices").arg(j).arg(k));
            }
            // Both calls come last because they work on the new scenario, whose points and panels
            // have to be in place by then.
            scenario_editor::updateScenarioCounts(t, newId);
            scenario_editor::calcAverageElevation(t, newId);
            return result;
        });
}

} // namespace kelb::level_scenario
