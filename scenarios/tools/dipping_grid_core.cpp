// Grid elevations from a dipping plane.
#include "scenarios/tools/dipping_grid_core.h"

#include "app/kelb_utils.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "scenarios/scenarios_datasets.h"
#include "scenarios/tools/tool_drawings_core.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelb::dipping_grid {

namespace {

namespace G = kelb::schema::GRID_POINTS;
namespace D = kelb::schema::GRID_POINT_DETAILS;
using scenarios_sql::n;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Degrees come in from the grid row, while std::sin and std::cos take radians; 180 gives pi.
double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Turns a NULL into 0, which hides the difference between "not given" and a real zero.
// planeRefusal therefore has to run before a plane value is read through this. The strike is not
// checked there, so a NULL strike reaches strikeLine as 0 and the line is drawn due north.
double number(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

QString processed(int n) {
    return s("Processed ") + QString::number(n) + s(" points");
}

} // namespace

// The strike is left unnamed because dip and dip direction already fix both slopes. With dip 45
// and direction 90, sin r is 1 and cos r is practically 0, so a is -1 and b about 0: 10 units east
// of the reference point the plane lies 10 lower, and going north it stays level. The division
// needs a dip away from 90 degrees, where cos d reaches 0; planeRefusal keeps calcGridElevations
// within 80.
DipPlane BuildDipPlane(double X0, double Y0, double Z0, double /*strike*/, double dip, double dipDirection) {
    const double d = radians(dip), r = radians(dipDirection);
    DipPlane p;
    p.X0 = X0;
    p.Y0 = Y0;
    p.Z0 = Z0;
    p.a = -std::sin(d) * std::sin(r) / std::cos(d);
    p.b = -std::sin(d) * std::cos(r) / std::cos(d);
    return p;
}

// The offsets from the reference point are formed before they are multiplied, so the size of the
// coordinates does not enter the products. At the reference point itself the result is exactly Z0.
// calcGridElevations and drawGridElevations both go through here, which keeps stored values and
// labels on the same plane.
double PlaneElevation(const DipPlane& plane, double x, double y) {
    return plane.Z0 + plane.a * (x - plane.X0) + plane.b * (y - plane.Y0);
}

// A strike of 300 gives "390.00" and "570.00". Such values work unchanged in BuildDipPlane, since
// sine and cosine repeat every 360 degrees: 390 describes the same plane as 30.
QStringList dipDirectionChoices(double strike) {
    return {plat::format::format(u"%.2f", {strike + 90.0}), plat::format::format(u"%.2f", {strike + 270.0})};
}

// Lists just the plane's columns; the extents, steps and column and row counts that place the
// nodes are not among them.
QString gridPlaneModifySql() {
    return scenarios_sql::modifyStatement(
        G::kTable, G::GP_ID,
        {n(G::GP_X0), n(G::GP_Y0), n(G::GP_Z0), n(G::GP_STRIKE), n(G::GP_DIP), n(G::GP_DIP_DIRECTION)});
}

QString gridPlaneRefreshSql() {
    return scenarios_sql::refreshStatement(G::kTable, G::GP_ID);
}

GridPlaneRecord readGridPlane(plat::db::Transaction& transaction, int gridId) {
    // The order of this column list is the contract for the numeric indexes below: GP_ID is 0 and
    // GP_DIP_DIRECTION is 16. A column inserted in the middle shifts every index after it.
    plat::db::Statement q(
        &transaction,
        QStringLiteral("select %1 from %2 where %3 = :GP_ID")
            .arg(columnList({G::GP_ID, G::GP_CODE, G::GP_ACTIVE_OPT, G::GP_XMIN, G::GP_XMAX, G::GP_XSTEP,
                             G::GP_YMIN, G::GP_YMAX, G::GP_YSTEP, G::GP_GRID_COLUMNS, G::GP_GRID_ROWS,
                             G::GP_X0, G::GP_Y0, G::GP_Z0, G::GP_STRIKE, G::GP_DIP, G::GP_DIP_DIRECTION}),
                 n(G::kTable), n(G::GP_ID)));
    q.param(s("GP_ID")).setInteger(gridId);
    q.open();
    // Throwing here keeps a vanished grid from looking like a record full of NULLs, which
    // planeRefusal would report as an undefined plane.
    if (q.eof())
        throw plat::db::ConcurrentChangeError(
            QStringLiteral("The grid is not there any more: another user deleted it. Nothing was stored."),
            QStringLiteral("0 of 1 rows of %1 found").arg(n(G::kTable)));
    // A NULL becomes an invalid QVariant, whose isNull() is true, so planeRefusal can still tell a
    // missing value from a stored 0.
    const auto v = [&](int i) { return q.isNull(i) ? QVariant() : q.value(i); };
    GridPlaneRecord r;
    r.grid = {int(q.asInt64(0)), q.isNull(1) ? QString() : q.asString(1).trimmed()};
    // A NULL flag counts as inactive: just the value 1 makes calcGridElevations place nodes.
    r.active = q.isNull(2) ? 0 : int(q.asInt64(2));
    r.xmin = v(3);
    r.xmax = v(4);
    r.xstep = v(5);
    r.ymin = v(6);
    r.ymax = v(7);
    r.ystep = v(8);
    r.columns = v(9);
    r.rows = v(10);
    r.X0 = v(11);
    r.Y0 = v(12);
    r.Z0 = v(13);
    r.strike = v(14);
    r.dip = v(15);
    r.dipDirection = v(16);
    q.close();
    return r;
}

std::optional<QString> planeRefusal(const GridPlaneRecord& r) {
    // The comparison is negated so that NaN, for which every comparison is false, is refused as
    // well. Dips of 80 and -80 pass, 80.5 does not. A NULL dip skips this test and is reported
    // below among the missing values.
    if (!r.dip.isNull() && !(std::fabs(r.dip.toDouble()) <= kMaxDip))
        return s(kMsgDipTooSteep);
    QStringList missing;
    const std::pair<const QVariant*, const char*> plane[] = {{&r.X0, "X-Coordinate Ref"},
                                                             {&r.Y0, "Y-Coordinate Ref"},
                                                             {&r.Z0, "Elevation Ref"},
                                                             {&r.dip, "Plane Dip Angle"},
                                                             {&r.dipDirection, "Plane Dip Direction"}};
    // All captions are collected before refusing, so one message names everything still to be
    // filled in. The strike is not required, because BuildDipPlane does not use it.
    for (const auto& [value, caption] : plane)
        if (value->isNull() || !std::isfinite(value->toDouble()))
            missing << s(caption);
    if (!missing.isEmpty())
        return QStringLiteral(
                   "The grid plane of grid %1 is not fully defined (%2 not given): define the plane "
                   "and post it first. No elevation was changed.")
            .arg(r.grid.code, missing.join(s(", ")));
    // Node placement matters just for an active grid; for an inactive one calcGridElevations
    // visits no position, so its definition is not examined.
    if (r.active == 1) {
        const double cols = number(r.columns), rows = number(r.rows);
        // One sum tests four numbers at once: a NaN or an infinity in any of them makes the sum
        // non-finite. Xmax and Ymax are not needed, as nodes are placed from the minimum and the
        // step. The node count is multiplied as double, so large counts cannot overflow an int.
        // NULL counts become 0 and pass, giving a run without positions.
        if (r.xmin.isNull() || r.ymin.isNull() || r.xstep.isNull() || r.ystep.isNull() || cols < 0 ||
            rows < 0 || !std::isfinite(number(r.xmin) + number(r.ymin) + number(r.xstep) + number(r.ystep)) ||
            cols * rows > double(scenario_editor::kMaxGridNodes))
            return QStringLiteral("The definition of grid %1 is incomplete: its nodes cannot be placed. No "
                                  "elevation was changed.")
                .arg(r.grid.code);
    }
    return std::nullopt;
}

StrikeLine strikeLine(const GridPlaneRecord& r) {
    const double X0 = number(r.X0), Y0 = number(r.Y0), Z0 = number(r.Z0);
    // Azimuths run clockwise from north, while cos and sin expect an angle counterclockwise from
    // the X axis. Strike 0 becomes 90 degrees and points along Y; strike 90 becomes 0 and points
    // along X. Both ends get Z0, since the strike line is level.
    const double t = radians(90.0 - number(r.strike));
    const double L = std::max(number(r.xmax) - X0, number(r.ymax) - Y0);
    return {{X0, Y0, Z0}, {X0 + L * std::cos(t), Y0 + L * std::sin(t), Z0}};
}

// Everything inside the lambda belongs to one command: an exception leaves it before the run is
// returned, so a refusal or a bad node stops the whole calculation.
GridElevationRun calcGridElevations(plat::db::Database& db, const RecordRef& scenario, const RecordRef& grid,
                                    plat::Feedback* feedback) {
    return scenario_editor::inCommand(
        db, QStringLiteral("The elevations of grid %1 could not be calculated").arg(grid.code),
        [&](plat::db::RunTransaction& command) {
            scenario_editor::lockRecord(command, kelb::schema::SCENARIOS::kTable,
                                        kelb::schema::SCENARIOS::SC_ID, scenario.id);
            // The grid is locked before its row is read, so that the plane being checked is the
            // one the updates below apply.
            scenario_editor::lockRecord(command, G::kTable, G::GP_ID, grid.id);
            const GridPlaneRecord r = readGridPlane(command.transaction(), grid.id);
            if (const auto refusal = planeRefusal(r))
                throw plat::Error(*refusal);
            GridElevationRun run;
            run.plane = BuildDipPlane(number(r.X0), number(r.Y0), number(r.Z0), number(r.strike),
                                      number(r.dip), number(r.dipDirection));
            if (r.active == 1) {
                const int cols = int(number(r.columns)), rows = int(number(r.rows));
                const int step = ProgressStep(cols);
                // One prepared statement per node: its hit count tells the positions without a node.
                plat::db::Statement store(
                    &command.transaction(),
                    QStringLiteral("update %1 set %2 = :Z where %3 = :GP_ID and %4 = :R and %5 = :C")
                        .arg(n(D::kTable), n(D::GPD_Z), n(D::GPD_GP_ID), n(D::GPD_ROW), n(D::GPD_COL)));
                const double xmin = number(r.xmin), xstep = number(r.xstep);
                const double ymin = number(r.ymin), ystep = number(r.ystep);
                // Columns and rows are numbered from 1, so the first node sits on the minimum
                // itself: with xmin 1000 and xstep 50, column 3 lies at 1100. drawGridElevations
                // repeats this arithmetic and must change together with it.
                for (int j = 1; j <= cols; ++j) {
                    const double x = xmin + (j - 1) * xstep;
                    for (int k = 1; k <= rows; ++k) {
                        const double y = ymin + (k - 1) * ystep;
                        const double z = PlaneElevation(run.plane, x, y);
                        // Finite inputs can still overflow when multiplied, so each result is
                        // tested before it is stored.
                        if (!std::isfinite(z))
                            throw plat::Error(
                                QStringLiteral("The plane gives no elevation at (%1, %2). Nothing "
                                               "was stored.")
                                    .arg(x)
                                    .arg(y));
                        // Parameters are bound by their position in the statement: elevation,
                        // grid, row, column. The row k therefore comes before the column j,
                        // although the loops nest the other way round.
                        store.setDouble(0, plat::format::roundToDecimals(z, 4));
                        store.setInt64(1, grid.id);
                        store.setInt64(2, k);
                        store.setInt64(3, j);
                        store.execute();
                        // A position without a node row is counted and the run goes on;
                        // missingNodesMessage turns the count into a message. It still counts as
                        // processed.
                        if (store.rowsAffected() == 0)
                            ++run.missing;
                        ++run.processed;
                        // With 10 columns and 20 rows, 50 processed positions report 25 percent.
                        if (feedback && run.processed % step == 0) {
                            feedback->pushInfo(processed(run.processed));
                            feedback->setProgress(100.0 * run.processed / (double(cols) * rows));
                        }
                    }
                }
            }
            // Also reached for an inactive grid, which reports 0 points and a full bar.
            if (feedback) {
                feedback->pushInfo(processed(run.processed));
                feedback->setProgress(100.0);
            }
            return run;
        });
}

void drawGridElevations(plat::cad::Drawing& drawing, const GridPlaneRecord& record, const DipPlane& plane,
                        double S, bool labels, double angle, plat::Feedback* feedback) {
    namespace td = kelb::tool_drawings;
    const QString elevations = s(td::kLayerPointElevations), planeLayer = s(td::kLayerGridPlane);
    // Both layers are emptied first, so that drawing again replaces the earlier plane and labels
    // instead of piling up on them.
    td::DeleteAllEntities(drawing, elevations, feedback);
    td::DeleteAllEntities(drawing, planeLayer, feedback);
    td::addCircle(drawing, planeLayer, plane.X0, plane.Y0, 2 * S, scenario_drawing::blue());
    const StrikeLine line = strikeLine(record);
    td::addOutline(drawing, planeLayer,
                   {{line.from.X_vert, line.from.Y_vert, line.from.Z_vert},
                    {line.to.X_vert, line.to.Y_vert, line.to.Z_vert}},
                   false, scenario_drawing::blue());
    // The circle and the strike line are already drawn here, so they appear for inactive grids and
    // without labels too.
    if (record.active != 1 || !labels)
        return;
    const int cols = int(number(record.columns)), rows = int(number(record.rows));
    for (int j = 1; j <= cols; ++j) {
        const double x = number(record.xmin) + (j - 1) * number(record.xstep);
        for (int k = 1; k <= rows; ++k) {
            const double y = number(record.ymin) + (k - 1) * number(record.ystep);
            // The label is computed from the plane, not read from the stored nodes, so positions
            // without a node row get one as well.
            td::addLabel(drawing, elevations, x, y,
                         plat::format::formatFloat(u"0", PlaneElevation(plane, x, y)), 2 * S, angle,
                         scenario_drawing::red());
        }
    }
}

// The empty case is tested first; otherwise a grid with 0 columns and 0 rows would match its 0
// nodes and pass.
std::optional<QString> nodesRefusal(qint64 nodes, const QVariant& columns, const QVariant& rows) {
    if (nodes == 0)
        return s("Grid not initialized. Assign average elevation to grid points to proceed");
    // The product is taken in 64 bits: 100000 columns by 50000 rows exceed a 32-bit int. A grid of
    // 10 by 20 with 199 nodes is refused.
    if (nodes != qint64(number(columns)) * qint64(number(rows)))
        return s(
            "Grid points do not match grid definition. Assign average elevation to grid points to proceed");
    return std::nullopt;
}

// The count holds for its own read snapshot. Nodes may change before a later calculation, which is
// why calcGridElevations counts missing positions itself.
qint64 storedNodeCount(plat::db::Database& db, int gridId) {
    plat::db::ReadSnapshot read(db);
    plat::db::Statement q(
        &read.transaction(),
        QStringLiteral("select count(*) from %1 where %2 = :GP_ID").arg(n(D::kTable), n(D::GPD_GP_ID)));
    q.param(s("GP_ID")).setInteger(gridId);
    q.open();
    const qint64 count = q.eof() ? 0 : q.asInt64(0);
    q.close();
    return count;
}

// Meant for a run that has finished: the elevations of the positions that do have nodes are not
// affected by this message.
std::optional<QString> missingNodesMessage(const GridElevationRun& run, const QString& gridCode) {
    if (run.missing <= 0)
        return std::nullopt;
    return QStringLiteral(
               "%1 of the %2 points of grid %3 have no stored node, so they got no elevation. Assign "
               "average elevation to the grid points to create every node, then calculate again.")
        .arg(run.missing)
        .arg(run.processed)
        .arg(gridCode);
}

} // namespace kelb::dipping_grid
