// Elevations and surface slopes of parcels, scattered points and grid nodes.
#include "scenarios/elevations_core.h"

#include "app/db_names.h"
#include "app/kelb_types.h"
#include "app/kelb_utils.h"
#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelb::elevations {

namespace {

namespace sc = kelb::schema;
namespace P = sc::POLY_PANELS;
namespace SP = sc::SCAT_POINTS;
namespace G = sc::GRID_POINTS;
namespace D = sc::GRID_POINT_DETAILS;

QString n(const char* name) {
    return QString::fromLatin1(name);
}

QString general(double value) {
    return plat::format::formatFloat(u"", value);
}

QString f2(const char16_t* pattern, double value) {
    return plat::format::format(pattern, {value});
}

QString f2(const char16_t* pattern, int index, double value) {
    return plat::format::format(pattern, {index, value});
}

// The procedure that finds the grid cell of a point, or of a grid node's position.
QString cellProcedure(bool gridNode) {
    return n(gridNode ? sc::procedures::GET_GRID_CELL_COORDS2 : sc::procedures::GET_GRID_CELL_COORDS);
}

// Named parameters let one prepared statement serve every point of a run; cellCorners() sets them
// by these names.
QString cellSql(bool gridNode) {
    return QStringLiteral("Select * from %1 ( :SC_ID , :X , :Y )").arg(cellProcedure(gridNode));
}

// Feedback is optional: with a null pointer the lines are dropped.
void push(plat::Feedback* feedback, const QStringList& lines) {
    if (!feedback)
        return;
    for (const QString& line : lines)
        feedback->pushInfo(line);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parcel elevations

std::optional<double> averageParcelElevation(const std::vector<StoredParcelVertex>& vertices,
                                             const QString& code, QString* refusal) {
    // A ring may repeat its first vertex as its last, recognised by exactly equal X and Y. The
    // size test keeps a single vertex from matching itself and being dropped.
    const bool closed = vertices.size() > 1 &&
                        vertices.front().vertex.PPP_X == vertices.back().vertex.PPP_X &&
                        vertices.front().vertex.PPP_Y == vertices.back().vertex.PPP_Y;
    // The repeated corner must not weigh twice. For elevations 10, 20, 30, 40 and the closing 10,
    // four vertices are used and the average is 100 / 4 = 25, not 110 / 5 = 22.
    const std::size_t used = closed ? vertices.size() - 1 : vertices.size();
    double sum = 0.0;
    int count = 0;
    for (std::size_t k = 0; k < used; ++k) {
        // A vertex without elevation is left out of both the sum and the count, not taken as 0:
        // 10, null, 20 gives 30 / 2 = 15.
        if (vertices[k].zNull)
            continue;
        sum += vertices[k].vertex.PPP_Z;
        ++count;
    }
    // Also reached for an empty vertex list, and it keeps the division below from dividing by
    // zero. The refusal is written only here; on success the caller's string is untouched.
    if (count == 0) {
        if (refusal)
            *refusal =
                QStringLiteral("No vertex of parcel %1 has an elevation: the average parcel elevation was "
                               "not calculated.")
                    .arg(code);
        return std::nullopt;
    }
    return sum / count;
}

int storeAllParcelElevations(plat::db::RunTransaction& command, const RecordRef& scenario,
                             QStringList* skipped) {
    plat::db::Transaction& t = command.transaction();
    // Ordered by code and then id, which is also the order of the refusals in skipped.
    plat::db::Statement list(&t, QStringLiteral("select %1, %2 from %3 where %4 = :SC_ID order by %2, %1")
                                     .arg(n(P::PP_ID), n(P::PP_CODE), n(P::kTable), n(P::PP_SC_ID)));
    list.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
    std::vector<RecordRef> parcels;
    // The whole list is collected and the cursor closed before the first update, so reading and
    // writing the same table do not overlap. A null code becomes an empty string.
    for (list.open(); !list.eof(); list.next())
        parcels.push_back({int(list.asInt64(0)), list.isNull(1) ? QString() : list.asString(1).trimmed()});
    list.close();
    plat::db::Statement store(&t, QStringLiteral("update %1 set %2 = :E where %3 = :PP_ID")
                                      .arg(n(P::kTable), n(P::PP_ELEVATION), n(P::PP_ID)));
    int stored = 0;
    for (const RecordRef& parcel : parcels) {
        QString refusal;
        // The vertices are read in the command's own transaction, the one that also stores the
        // average.
        const auto average = averageParcelElevation(ReadParcelVertices(t, parcel.id), parcel.code, &refusal);
        if (!average) {
            if (skipped)
                *skipped << refusal;
            // The parcel keeps the elevation it had, and the loop goes on: one parcel without
            // elevations does not stop the others.
            continue;
        }
        store.param(QStringLiteral("E")).setDouble(*average);
        store.param(QStringLiteral("PP_ID")).setInteger(parcel.id);
        store.execute();
        // The id was listed in this same transaction, so exactly one row is expected to be hit.
        command.requireRows(store, 1, n(P::kTable));
        ++stored;
    }
    // Counts only parcels that were written. With five parcels of which two have no elevations, it
    // returns 3 and skipped gains two lines.
    return stored;
}

// Opens the command for storeAllParcelElevations(), which needs a running transaction from its
// caller. The text is the subject for error messages and names the scenario by its code.
int calcAllParcelElevations(plat::db::Database& db, const RecordRef& scenario, QStringList* skipped) {
    return scenario_editor::inCommand(
        db, QStringLiteral("The parcel elevations of scenario %1 could not be calculated").arg(scenario.code),
        [&](plat::db::RunTransaction& command) {
            // Taken before any parcel is read, so the scenario's row is locked for the whole
            // calculation.
            scenario_editor::lockRecord(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
            return storeAllParcelElevations(command, scenario, skipped);
        });
}

// ---------------------------------------------------------------------------------------------
// Point elevations

std::optional<double> parseElevation(const QString& text) {
    // Surrounding blanks are allowed. Text must pass this check and the conversion below, so empty
    // or partly numeric input yields no value and not 0.
    if (!IsNumericValue(text.trimmed()))
        return std::nullopt;
    double value = 0.0;
    // A text can convert and still give infinity or NaN; neither may reach the database.
    if (!plat::format::tryStrToFloat(text.trimmed(), &value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void assignPointElevation(plat::db::Database& db, const RecordRef& scenario, const std::vector<int>& keys,
                          double elevation) {
    scenario_editor::inCommand(
        db,
        QStringLiteral("The elevation of the selected points of scenario %1 could not be assigned")
            .arg(scenario.code),
        [&](plat::db::RunTransaction& command) {
            plat::db::Transaction& t = command.transaction();
            scenario_editor::lockRecord(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
            // The scenario is part of the condition, so a key belonging to another scenario's
            // point matches no row.
            plat::db::BulkWriter writer(t,
                                        QStringLiteral("update %1 set %2 = :Z where %3 = :ID and %4 = :SC_ID")
                                            .arg(n(SP::kTable), n(SP::SP_Z), n(SP::SP_ID), n(SP::SP_SC_ID)));
            writer.setRequireHits(true);
            writer.setTableName(n(SP::kTable));
            // The value as the general number format writes it into the statement.
            const double z = plat::format::roundToSignificant(elevation, 15);
            // One row is queued per key; the indexes 0, 1, 2 follow the order of :Z, :ID and
            // :SC_ID in the statement. Rounding to 15 significant digits turns 0.30000000000000004
            // into 0.3.
            for (int key : keys) {
                writer.setDouble(0, z);
                writer.setInt64(1, key);
                writer.setInt64(2, scenario.id);
                writer.addRow();
            }
            // Rows may still be waiting in the writer. They must be in the table before the
            // average is calculated from it in the same transaction.
            writer.flush();
            // Runs for an empty key list too: no point is changed, but the scenario's average is
            // still calculated.
            scenario_editor::calcAverageElevation(t, scenario.id);
        });
}

// ---------------------------------------------------------------------------------------------
// Slopes

Slope slopeOfCell(const std::array<CellCorner, 4>& p, const QString& header, QStringList* log) {
    // Collects the log lines; a null log means that the caller wants only the result.
    const auto line = [&](const QString& text) {
        if (log)
            *log << text;
    };
    line(QStringLiteral("*********************"));
    if (!header.isEmpty())
        line(header);
    for (int i = 0; i < 4; ++i) {
        line(f2(u"Point %d X: %.2f (ft)", i, p[i].x));
        line(f2(u"Point %d Y: %.2f (ft)", i, p[i].y));
        line(f2(u"Point %d Z: %.2f (ft)", i, p[i].z));
    }
    line(QStringLiteral("*********************"));
    // Differences in double first: at state-plane and UTM coordinates single precision keeps only
    // the corners' differences, never their absolute values.
    const auto diff = [&](int a, int b) {
        // At X = 2000000.25 and 2000010.50 a float would round each value first, with steps of
        // 0.125 at that size. Subtracting as double gives exactly 10.25, which a float holds.
        return TVector3D{float(p[a].x - p[b].x), float(p[a].y - p[b].y), float(p[a].z - p[b].z), 0.0f};
    };
    // Both edges start at corner 0. Corners 0 and 3 must be diagonally opposite, with 1 and 2
    // between them, so that the two triangles 0-1-2 and 3-1-2 cover the cell.
    const TVector3D v1 = diff(2, 0), v2 = diff(1, 0);
    line(f2(u"Vector 1-X: %.2f (ft)", v1.X));
    line(f2(u"Vector 1-Y: %.2f (ft)", v1.Y));
    line(f2(u"Vector 1-Z: %.2f (ft)", v1.Z));
    line(f2(u"Vector 2-X: %.2f (ft)", v2.X));
    line(f2(u"Vector 2-Y: %.2f (ft)", v2.Y));
    line(f2(u"Vector 2-Z: %.2f (ft)", v2.Z));
    // For a plane rising with X, corners (0,0,0), (10,0,10), (0,10,0), (10,10,10) give the edges
    // (0,10,0) and (10,0,10) and the cross product (100,0,-100).
    const TVector3D n1 = CrossProduct3D(v1, v2);
    line(f2(u"Cross 1-X: %.2f (ft)", n1.X));
    line(f2(u"Cross 1-Y: %.2f (ft)", n1.Y));
    line(f2(u"Cross 1-Z: %.2f (ft)", n1.Z));
    // The operands run from corner 1 to 2 here, the reverse of the first triangle, because the
    // edges start at the opposite corner. That keeps both normals on the same side: the same
    // example gives (100,0,-100) again. Swapped, they would cancel out in the average.
    const TVector3D n2 = CrossProduct3D(diff(1, 3), diff(2, 3));
    line(f2(u"Cross 2-X: %.2f (ft)", n2.X));
    line(f2(u"Cross 2-Y: %.2f (ft)", n2.Y));
    line(f2(u"Cross 2-Z: %.2f (ft)", n2.Z));
    // Four corners need not lie in one plane, so the normals of the two triangles are averaged.
    // They are not scaled to length 1 first, so the larger triangle weighs more.
    TVector3D normal{(n1.X + n2.X) / 2.0f, (n1.Y + n2.Y) / 2.0f, (n1.Z + n2.Z) / 2.0f, 0.0f};
    line(f2(u"unit_vector-X: %.2f (ft)", normal.X));
    line(f2(u"unit_vector-Y: %.2f (ft)", normal.Y));
    line(f2(u"unit_vector-Z: %.2f (ft)", normal.Z));
    // The order of the corners decides whether the normal points up or down. Turning it upwards
    // makes the result independent of that order: (100,0,-100) becomes (-100,0,100), and the angle
    // from the vertical stays within 0 to 90 degrees.
    if (normal.Z < 0) {
        normal = TVector3D{-normal.X, -normal.Y, -normal.Z, 0.0f};
        line(QStringLiteral("unit_vector flipped"));
    }
    // The horizontal part of the upward normal points downhill: in the example it is (-100,0),
    // scaled below to (-1,0), for a surface that rises with X.
    TVector3D h{normal.X, normal.Y, 0.0f, 0.0f};
    const float length = std::sqrt(h.X * h.X + h.Y * h.Y);
    // A level cell has no horizontal part; dividing by its zero length would give NaN.
    if (length != 0.0f) {
        h.X /= length;
        h.Y /= length;
    }
    const double theta = AzimuthFromDeltas(1, 0, h.Y, h.X);
    Slope s;
    // From radians to degrees, then shifted by 90. An azimuth of 45 degrees gives -45, which the
    // corrections below turn into 315; one of 120 gives 30 directly.
    s.aspect = theta * 180.0 / std::numbers::pi - 90.0;
    if (s.aspect > 360.0)
        s.aspect -= 360.0;
    if (s.aspect < 0.0)
        s.aspect += 360.0;
    // A cell without area has no normal; rounding must not take the cosine beyond 1.
    const bool noNormal = normal.X == 0.0f && normal.Y == 0.0f && normal.Z == 0.0f;
    // The slope is the angle between the normal and the vertical. For (-100,0,100) the cosine is
    // 100 / 141.42 = 0.7071, so the angle is 45 degrees; a level cell gives cosine 1 and 0
    // degrees.
    s.angle =
        noNormal
            ? 0.0
            : std::acos(std::clamp(VectorAngleCos(normal, TVector3D{0.0f, 0.0f, 1.0f, 0.0f}), -1.0, 1.0)) *
                  180.0 / std::numbers::pi;
    line(plat::format::format(u"angle_from_x: %.2f (deg)", {s.aspect}));
    line(plat::format::format(u"angle_from_z: %.2f (deg)", {s.angle}));
    return s;
}

// Text for the log only: it shows the call with its values written in, while the query that runs
// is the one from cellSql() with parameters. The last arg() takes both coordinates at once and
// fills %3 and %4.
QString cellStatementText(bool gridNode, int scenarioId, double x, double y) {
    return QStringLiteral(" Select * from %1 ( %2,%3,%4)")
        .arg(cellProcedure(gridNode))
        .arg(scenarioId)
        .arg(general(x), general(y));
}

// The caller prepares the statement with cellSql() and passes it in again for each position, so
// that one statement serves a whole run.
std::optional<std::array<CellCorner, 4>> cellCorners(plat::db::Statement& cell, int scenarioId, double x,
                                                     double y) {
    cell.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    cell.param(QStringLiteral("X")).setDouble(x);
    cell.param(QStringLiteral("Y")).setDouble(y);
    std::array<CellCorner, 4> corners;
    int rows = 0;
    for (cell.open(); !cell.eof(); cell.next()) {
        // Keeps a fifth row from being written past the end of the array; it is still counted, so
        // the result is refused below.
        if (rows < 4)
            corners[std::size_t(rows)] = {cell.asDouble(0), cell.asDouble(1), cell.asDouble(2)};
        ++rows;
    }
    // Closed before the row count is judged, so the statement is ready for the next position on
    // both ways out.
    cell.close();
    // Only exactly four corners make a cell. No rows, an incomplete cell of 2 or a result of 5 all
    // count as no cell, and the callers report the position as outside the surface grid.
    if (rows != 4)
        return std::nullopt;
    return corners;
}

bool scenarioHasGrid(plat::db::Database& db, int scenarioId) {
    plat::db::ReadSnapshot snapshot(db);
    plat::db::Statement s(
        &snapshot.transaction(),
        QStringLiteral("select count(*) from %1 where %2 = :SC_ID").arg(n(G::kTable), n(G::GP_SC_ID)));
    s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    s.open();
    // A grid row is enough; whether the grid has nodes is not looked at here.
    const bool has = !s.eof() && s.asInt64(0) > 0;
    s.close();
    return has;
}

// For each point: read its position, switch the correction on if asked, find its grid cell, then
// store aspect and angle. All points share one command, and the statements are prepared once
// before the loop. On return, computed and outside add up to the number of points passed in.
SlopeRun calcPointSlopes(plat::db::Database& db, const RecordRef& scenario,
                         const std::vector<RecordRef>& points, bool correctionOn, plat::Feedback* feedback) {
    return scenario_editor::inCommand(
        db, QStringLiteral("The slope parameters of scenario %1 could not be calculated").arg(scenario.code),
        [&](plat::db::RunTransaction& command) {
            plat::db::Transaction& t = command.transaction();
            scenario_editor::lockRecord(command, sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID, scenario.id);
            plat::db::Statement read(
                &t, QStringLiteral("select %1, %2, %3 from %4 where %5 = :ID and %6 = :SC_ID")
                        .arg(n(SP::SP_X), n(SP::SP_Y), n(SP::SP_CODE), n(SP::kTable), n(SP::SP_ID),
                             n(SP::SP_SC_ID)));
            plat::db::Statement on(&t, QStringLiteral("update %1 set %2 = 1 where %3 = :ID")
                                           .arg(n(SP::kTable), n(SP::SP_SLOPE_CORR_OPT), n(SP::SP_ID)));
            plat::db::Statement store(&t, QStringLiteral("update %1 set %2 = :A, %3 = :S where %4 = :ID")
                                              .arg(n(SP::kTable), n(SP::SP_SLOPE_ASPECT_ANGLE),
                                                   n(SP::SP_SLOPE_ANGLE), n(SP::SP_ID)));
            plat::db::Statement cell(&t, cellSql(false));
            SlopeRun run;
            std::size_t done = 0;
            for (const RecordRef& point : points) {
                read.param(QStringLiteral("ID")).setInteger(point.id);
                read.param(QStringLiteral("SC_ID")).setInteger(scenario.id);
                read.open();
                // The caller's list may be older than the database. A point that is gone, or that
                // belongs to another scenario, is reported here as 0 of 1 rows, before its columns
                // are read.
                command.requireRows(read.eof() ? 0 : 1, 1, n(SP::kTable));
                // A point with a null X or Y has no position. It is not looked up at 0, 0 but
                // counted as outside.
                const bool placed = !read.isNull(0) && !read.isNull(1);
                const double x = placed ? read.asDouble(0) : 0.0, y = placed ? read.asDouble(1) : 0.0;
                // The code read now is preferred to the one in the caller's list, which serves
                // only when the stored code is null. It appears in the log header.
                const QString code = read.isNull(2) ? point.code : read.asString(2).trimmed();
                read.close();
                // Done before the cell is looked up, so the option is switched on for points
                // outside the grid as well, although their angles are not changed.
                if (correctionOn) {
                    on.param(QStringLiteral("ID")).setInteger(point.id);
                    on.execute();
                    command.requireRows(on, 1, n(SP::kTable));
                }
                const auto corners = placed ? cellCorners(cell, scenario.id, x, y) : std::nullopt;
                // Logged ahead of the corner lines, and also for a position without a cell, so the
                // log shows which coordinates found nothing.
                if (feedback && placed)
                    feedback->pushInfo(cellStatementText(false, scenario.id, x, y));
                // Nothing is stored without a cell: aspect and angle keep their earlier values,
                // and slopeSummary() tells the user how many points that concerns.
                if (!corners) {
                    ++run.outside;
                } else {
                    QStringList lines;
                    // With no feedback the log pointer is null and no lines are collected.
                    const Slope s =
                        slopeOfCell(*corners, QStringLiteral("Point: ") + code, feedback ? &lines : nullptr);
                    push(feedback, lines);
                    store.param(QStringLiteral("A")).setDouble(s.aspect);
                    store.param(QStringLiteral("S")).setDouble(s.angle);
                    store.param(QStringLiteral("ID")).setInteger(point.id);
                    store.execute();
                    command.requireRows(store, 1, n(SP::kTable));
                    ++run.computed;
                }
                // The loop body runs only when there are points, so the division is never by zero.
                // The third of eight points reports 37.5.
                if (feedback)
                    feedback->setProgress(100.0 * double(++done) / double(points.size()));
            }
            return run;
        });
}

// Works like calcPointSlopes() for the nodes of one grid, with three differences: it locks the
// grid's row and not the scenario's, reads all nodes before calculating, and queues its updates in
// a bulk writer. The scenario's id is still needed to look up the cells.
SlopeRun calcGridSlopes(plat::db::Database& db, const RecordRef& scenario, const RecordRef& grid,
                        plat::Feedback* feedback) {
    return scenario_editor::inCommand(
        db, QStringLiteral("The slope parameters of grid %1 could not be calculated").arg(grid.code),
        [&](plat::db::RunTransaction& command) {
            plat::db::Transaction& t = command.transaction();
            scenario_editor::lockRecord(command, G::kTable, G::GP_ID, grid.id);
            struct Node {
                int id, col, row;
                double x, y;
                bool placed;
            };
            // Nodes are read completely, row by row and column by column within a row, before any
            // update to the same table. The order is also that of the log.
            std::vector<Node> nodes;
            {
                plat::db::Statement read(
                    &t, QStringLiteral("select %1, %2, %3, %4, %5 from %6 where %7 = :GP_ID order by %5, %4")
                            .arg(n(D::GPD_ID), n(D::GPD_X), n(D::GPD_Y), n(D::GPD_COL), n(D::GPD_ROW),
                                 n(D::kTable), n(D::GPD_GP_ID)));
                read.param(QStringLiteral("GP_ID")).setInteger(grid.id);
                for (read.open(); !read.eof(); read.next()) {
                    Node node;
                    node.id = int(read.asInt64(0));
                    // As with scattered points, a node without X or Y is kept in the list but is
                    // not looked up, and it counts as outside.
                    node.placed = !read.isNull(1) && !read.isNull(2);
                    node.x = node.placed ? read.asDouble(1) : 0.0;
                    node.y = node.placed ? read.asDouble(2) : 0.0;
                    // Column and row are used only for the log header, so a null can be shown as 0
                    // without affecting the result.
                    node.col = read.isNull(3) ? 0 : int(read.asInt64(3));
                    node.row = read.isNull(4) ? 0 : int(read.asInt64(4));
                    nodes.push_back(node);
                }
                read.close();
            }
            // Grid nodes use the other cell procedure; with false here they would be looked up by
            // the one meant for scattered points.
            plat::db::Statement cell(&t, cellSql(true));
            plat::db::BulkWriter writer(
                t, QStringLiteral("update %1 set %2 = :A, %3 = :S where %4 = :ID")
                       .arg(n(D::kTable), n(D::GPD_SLOPE_ASPECT_ANGLE), n(D::GPD_SLOPE_ANGLE), n(D::GPD_ID)));
            writer.setRequireHits(true);
            writer.setTableName(n(D::kTable));
            SlopeRun run;
            std::size_t done = 0;
            for (const Node& node : nodes) {
                const auto corners =
                    node.placed ? cellCorners(cell, scenario.id, node.x, node.y) : std::nullopt;
                if (!corners) {
                    ++run.outside;
                } else {
                    QStringList lines;
                    const Slope s = slopeOfCell(
                        *corners, QStringLiteral("Grid Point: column %1, row %2").arg(node.col).arg(node.row),
                        feedback ? &lines : nullptr);
                    push(feedback, lines);
                    // The values as the general number format writes them into the statement.
                    writer.setDouble(0, plat::format::roundToSignificant(s.aspect, 15));
                    writer.setDouble(1, plat::format::roundToSignificant(s.angle, 15));
                    writer.setInt64(2, node.id);
                    writer.addRow();
                    ++run.computed;
                }
                // Nodes outside the grid advance the progress too, so it reaches 100 after the
                // last node, before the remaining rows are flushed.
                if (feedback)
                    feedback->setProgress(100.0 * double(++done) / double(nodes.size()));
            }
            // Without this, rows still queued after the last node might not be stored, though run
            // already counts them as computed.
            writer.flush();
            return run;
        });
}

// Takes the caller's success text and adds to it only when something was left out, so a complete
// run shows that text unchanged.
QString slopeSummary(const QString& done, const SlopeRun& run, bool gridNodes) {
    if (run.outside == 0)
        return done;
    // A single scattered point outside the grid means that nothing was calculated, so the success
    // text is replaced and not extended. This also applies when the run over all points had just
    // one point.
    if (!gridNodes && run.computed == 0 && run.outside == 1)
        return QStringLiteral(
            "The point lies outside the surface grid: its slope parameters were not changed.");
    // With 3 outside and 7 computed, the added line begins "3 of 10 points lie outside the surface
    // grid". The total is the sum of both counters, since each point raises exactly one of them.
    return done + QStringLiteral(
                      "\r\n%1 of %2 %3 outside the surface grid: their slope parameters were not changed.")
                      .arg(run.outside)
                      .arg(run.outside + run.computed)
                      .arg(gridNodes ? QStringLiteral("grid points lie") : QStringLiteral("points lie"));
}

} // namespace kelb::elevations
