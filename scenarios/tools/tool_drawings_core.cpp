// What the scenario tools' drawings share.
#include "scenarios/tools/tool_drawings_core.h"

#include "app/kelb_utils.h"
#include "platform/feedback/feedback.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "scenarios/scenarios_datasets.h"

#include <algorithm>

namespace kelb::tool_drawings {

namespace sd = scenario_drawing;

// Reads a scenario into plain structures and turns them into new drawings for the level, dipping
// grid and angle-of-draw tools. readToolInput loads it all in one snapshot, and the plot functions
// then work from that input without the database. Each plot starts from newPlot, adds its points
// or grid nodes first and the mine plan after them, and returns the drawing with its node count
// and plan extent. The extent grows from parcel vertices alone, not from points, nodes or
// rectangles. The small add functions place single entities on named layers, and DeleteAllEntities
// empties one layer.
plat::cad::Color turquoise() {
    return plat::cad::Color::fromRgb(0, 225, 225);
}

int addPoint(plat::cad::Drawing& drawing, const QString& layer, double x, double y, double z) {
    return sd::AddEntityToDrawing(drawing, layer, plat::cad::Point{{x, y, z}}, plat::cad::Color());
}

int addCircle(plat::cad::Drawing& drawing, const QString& layer, double x, double y, double radius,
              plat::cad::Color color) {
    return sd::AddEntityToDrawing(drawing, layer, plat::cad::Circle{{x, y, 0.0}, radius}, color);
}

// The vertices are copied in the order given. With `closed` set, the polyline itself joins the
// last vertex to the first, so callers pass each corner once and do not repeat the first one at
// the end.
int addOutline(plat::cad::Drawing& drawing, const QString& layer,
               const std::vector<plat::cad::Point3>& vertices, bool closed, plat::cad::Color color) {
    plat::cad::Polyline p;
    p.type = plat::cad::Polyline::Type::Polyline;
    p.closed = closed;
    for (const plat::cad::Point3& v : vertices)
        p.vertices.push_back(sd::CreateVertex(v.x, v.y, v.z));
    return sd::AddEntityToDrawing(drawing, layer, std::move(p), color);
}

int addLabel(plat::cad::Drawing& drawing, const QString& layer, double x, double y, const QString& text,
             double height, double rotation, plat::cad::Color color) {
    plat::cad::Text t;
    t.position = {x, y, 0.0};
    t.setPlainText(text);
    t.height = height;
    t.rotation = rotation;
    return sd::AddEntityToDrawing(drawing, layer, std::move(t), color);
}

// Both paths remove the entities through the same removeEntitiesOnLayer call and return its
// result, or 0 when the layer does not exist. Debug tracing adds a walk over the whole drawing but
// does not change what is removed.
int DeleteAllEntities(plat::cad::Drawing& drawing, const QString& layer, plat::Feedback* feedback) {
    const bool trace = feedback && feedback->wantsDebug();
    auto log = [&](const QString& line) {
        if (trace)
            feedback->pushDebug(line);
    };
    const int count = drawing.entityCount();
    log(QStringLiteral("Total entities:%1").arg(count));
    const int target = drawing.findLayer(layer);
    // Without a debug listener the walk below is skipped, which spares building type and layer
    // names for every entity in a large drawing.
    if (!trace)
        return target < 0 ? 0 : drawing.removeEntitiesOnLayer(target);
    // This loop just reads and logs. Nothing is removed until it has ended, so the indexes in the
    // log are those the entities had before the removal.
    for (int i = count - 1; i >= 0; --i) {
        const plat::cad::Entity& e = drawing.entity(i);
        const QString name = e.typeName();
        const QString layerName = drawing.layer(e.layer).name;
        log(QStringLiteral("Entity #:%1:%2; layer name:%3").arg(i).arg(name, layerName));
        if (e.layer == target) {
            log(QStringLiteral("To be deleted:%1:%2; layer name:%3").arg(i).arg(name, layerName));
            log(QStringLiteral("Deleted:%1").arg(i));
        }
    }
    // The check comes after the loop so that the trace still lists the drawing's entities when the
    // layer is missing.
    if (target < 0)
        return 0;
    return drawing.removeEntitiesOnLayer(target);
}

// The bounds only ever widen, so points can come in any order and repeated points change nothing.
// A NaN coordinate also leaves them as they are, because the current bound is the first argument
// of min and max and comparisons with NaN are false.
void PlanExtent::include(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
}

} // namespace kelb::tool_drawings

// ---------------------------------------------------------------------------------------------
// The tools' plots

namespace kelb::tool_drawings {

namespace {

namespace sd = scenario_drawing;
namespace sp = scenario_plot;
namespace sc = kelb::schema;
using scenarios_sql::n;

// The select of `columns` from the rows of `table` whose `keyColumn` holds the parameter KEY.
QString rowsOf(const QString& columns, const char* table, const char* keyColumn, const QString& order = {}) {
    // Just the key value is a bound parameter. Columns and order go into the statement as they
    // stand, so they must be ready SQL built from schema names, not user text. With an empty
    // `order` the database may return the rows in any sequence.
    QString sql = QStringLiteral("select %1 from %2 where %3 = :KEY").arg(columns, n(table), n(keyColumn));
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    return sql;
}

// A NULL becomes 0 and can no longer be told from a stored 0 by the plots.
double num(plat::db::Statement& s, int i) {
    return s.isNull(i) ? 0.0 : s.asDouble(i);
}

// NULL reads as 0 here too, which matters for the option columns: a NULL active flag means not
// active, and a NULL parcel option means a panel rather than a pillar.
int integer(plat::db::Statement& s, int i) {
    return s.isNull(i) ? 0 : int(s.asInt64(i));
}

// Trimming drops blanks around the stored text; NULL and all-blank values both give an empty
// string.
QString text(plat::db::Statement& s, int i) {
    return s.isNull(i) ? QString() : s.asString(i).trimmed();
}

// Runs the select inside the caller's transaction and hands the open statement to `row` once per
// record. `row` reads columns by position and must not advance the statement itself. No records
// means no call and no error, so a caller that needs a row has to notice its absence.
template <class Row> void forEach(plat::db::Transaction& t, const QString& sql, int key, Row row) {
    plat::db::Statement s(&t, sql);
    s.param(n("KEY")).setInteger(key);
    for (s.open(); !s.eof(); s.next())
        row(s);
    s.close();
}

// This test and drawsPlan each exclude one value, so a choice that is neither MinePlan nor
// PredictionPoints passes both and draws points and plan together.
bool drawsPoints(sp::PlotWhat what) {
    return what != sp::PlotWhat::MinePlan;
}

bool drawsPlan(sp::PlotWhat what) {
    return what != sp::PlotWhat::PredictionPoints;
}

// The default layer is requested before the first entity is added, and its return value is not
// needed.
ToolPlot newPlot() {
    ToolPlot plot;
    plot.drawing = std::make_shared<plat::cad::Drawing>();
    plot.drawing->layerByName(n(sd::kDefaultLayer));
    return plot;
}

// Draws the nodes of the active grids column by column. plot.gridNodes counts on across grids, so
// `afterNode` receives the running total of the plot, not a number that restarts with each grid. A
// grid with 0 columns or 0 rows adds nothing.
void gridNodes(ToolPlot& plot, const ToolInput& input, double radius, plat::cad::Color color,
               const std::function<void(int)>& afterNode = {}) {
    plat::cad::Drawing& d = *plot.drawing;
    for (const sp::GridDefinition& g : input.grids) {
        if (g.active != 1)
            continue;
        for (int j = 1; j <= g.columns; ++j)
            for (int k = 1; k <= g.rows; ++k) {
                // Columns and rows count from 1, so the first node lies on the minimum itself:
                // xmin 100, xstep 50 and 3 columns give x = 100, 150 and 200. Multiplying from the
                // minimum avoids the rounding error that repeated adding would build up.
                const double x = g.xmin + (j - 1) * g.xstep;
                const double y = g.ymin + (k - 1) * g.ystep;
                addCircle(d, n(sd::kLayerPointCircles), x, y, radius, color);
                addPoint(d, n(sd::kLayerPoints), x, y, 0.0);
                ++plot.gridNodes;
                // The default is an empty std::function, and calling one throws
                // std::bad_function_call.
                if (afterNode)
                    afterNode(plot.gridNodes);
            }
    }
}

/// The level and angle-of-draw forms' parcels: extracted parcels only, black, with vertex circles
/// and labels.
void labelledParcels(ToolPlot& plot, const ToolInput& input, double S,
                     const std::function<QString(const ToolVertex&)>& label) {
    plat::cad::Drawing& d = *plot.drawing;
    for (const ToolParcel& p : input.parcels) {
        if (p.active != 1 || p.parcelOpt != 0 || p.vertices.empty())
            continue;
        addOutline(d, n(sd::kLayerPanels), parcelOutline(p), true, sd::black());
        for (std::size_t k = 0; k < p.vertices.size(); ++k) {
            const ToolVertex& v = p.vertices[k];
            // Vertices of skipped parcels do not reach this line, so the extent covers just the
            // parcels that are drawn.
            plot.extent.include(v.x, v.y);
            addCircle(d, n(kLayerPanelPoints), v.x, v.y, S, sd::red());
            if (k + 1 < p.vertices.size())
                addLabel(d, n(sd::kLayerText), v.x, v.y, label(v), 2 * S);
        }
        if (p.edgeEffectOpt == 1)
            addOutline(d, n(sd::kLayerPanelEdgeEff), parcelEdgeOutline(p), true, sd::red());
    }
}

} // namespace

// Loads grids, scattered points, rectangles and parcels whatever the scenario's options say; the
// plot functions decide by minePlanOpt and predPointsOpt which of them to use.
ToolInput readToolInput(plat::db::Database& db, int scenarioId) {
    // All selects share this snapshot's transaction, so parcels and their vertices belong to the
    // same state of the database. `read` must stay alive until the last select because `t` refers
    // into it.
    plat::db::ReadSnapshot read(db);
    plat::db::Transaction& t = read.transaction();
    ToolInput in;
    // forEach stays silent when no row matches, so this flag is what tells a deleted scenario from
    // one that was read.
    bool found = false;
    namespace S = sc::SCENARIOS;
    forEach(t,
            rowsOf(columnList({S::SC_ID, S::SC_CODE, S::SC_MINE_PLAN_OPT, S::SC_PRED_POINTS_OPT}), S::kTable,
                   S::SC_ID),
            scenarioId, [&](plat::db::Statement& s) {
                in.scenarioId = integer(s, 0);
                in.code = text(s, 1);
                in.minePlanOpt = integer(s, 2);
                in.predPointsOpt = integer(s, 3);
                found = true;
            });
    if (!found)
        throw plat::Error(QStringLiteral("The scenario cannot be plotted: it is not in the database any more "
                                         "(another user deleted it)."));
    namespace G = sc::GRID_POINTS;
    // The id after the code settles the order of grids with equal codes, so nodes are drawn and
    // counted in the same sequence each time.
    forEach(t,
            rowsOf(columnList({G::GP_ID, G::GP_ACTIVE_OPT, G::GP_GRID_COLUMNS, G::GP_GRID_ROWS, G::GP_XMIN,
                               G::GP_XSTEP, G::GP_YMIN, G::GP_YSTEP}),
                   G::kTable, G::GP_SC_ID, columnList({G::GP_CODE, G::GP_ID})),
            scenarioId, [&](plat::db::Statement& s) {
                sp::GridDefinition g;
                g.id = integer(s, 0);
                g.active = integer(s, 1);
                g.columns = integer(s, 2);
                g.rows = integer(s, 3);
                g.xmin = num(s, 4);
                g.xstep = num(s, 5);
                g.ymin = num(s, 6);
                g.ystep = num(s, 7);
                in.grids.push_back(g);
            });
    namespace SP = sc::SCAT_POINTS;
    // The user-visible sequence comes from SP_ORDER; code and id break ties between equal order
    // numbers.
    forEach(t,
            rowsOf(columnList({SP::SP_ID, SP::SP_CODE, SP::SP_ACTIVE_OPT, SP::SP_X, SP::SP_Y, SP::SP_Z,
                               SP::SP_SU_MEASURED}),
                   SP::kTable, SP::SP_SC_ID, columnList({SP::SP_ORDER, SP::SP_CODE, SP::SP_ID})),
            scenarioId, [&](plat::db::Statement& s) {
                in.points.push_back(
                    {integer(s, 0), text(s, 1), integer(s, 2), num(s, 3), num(s, 4), num(s, 5), num(s, 6)});
            });
    namespace RP = sc::RECT_PANELS;
    forEach(t,
            rowsOf(columnList({RP::RP_ID, RP::RP_CODE, RP::RP_ACTIVE_OPT, RP::RP_PARCEL_OPT,
                               RP::RP_WEST_BOUNDARY, RP::RP_EAST_BOUNDARY, RP::RP_SOUTH_BOUNDARY,
                               RP::RP_NORTH_BOUNDARY, RP::RP_EDGE_EFFECT_OPT, RP::RP_WEST_BOUNDARY_EDGE_AUTO,
                               RP::RP_EAST_BOUNDARY_EDGE_AUTO, RP::RP_SOUTH_BOUNDARY_EDGE_AUTO,
                               RP::RP_NORTH_BOUNDARY_EDGE_AUTO, RP::RP_WEST_BOUNDARY_EDGE,
                               RP::RP_EAST_BOUNDARY_EDGE, RP::RP_SOUTH_BOUNDARY_EDGE,
                               RP::RP_NORTH_BOUNDARY_EDGE, RP::RP_EDGE_EFFECT_AVERAGE}),
                   RP::kTable, RP::RP_SC_ID, columnList({RP::RP_CODE, RP::RP_ID})),
            scenarioId, [&](plat::db::Statement& s) {
                // Indexes 0 to 17 follow the column list above: boundaries at 4 to 7, automatic
                // edges at 9 to 12, entered edges at 13 to 16, each in the order west, east,
                // south, north. A column inserted in the list shifts all the indexes after it.
                sp::RectPanel p;
                p.id = integer(s, 0);
                p.code = text(s, 1);
                p.active = integer(s, 2);
                p.parcelOpt = integer(s, 3);
                p.west = num(s, 4);
                p.east = num(s, 5);
                p.south = num(s, 6);
                p.north = num(s, 7);
                p.edgeEffectOpt = integer(s, 8);
                p.westAuto = num(s, 9);
                p.eastAuto = num(s, 10);
                p.southAuto = num(s, 11);
                p.northAuto = num(s, 12);
                p.westEdge = num(s, 13);
                p.eastEdge = num(s, 14);
                p.southEdge = num(s, 15);
                p.northEdge = num(s, 16);
                p.edgeAverage = num(s, 17);
                in.panels.push_back(p);
            });
    namespace PP = sc::POLY_PANELS;
    forEach(t,
            rowsOf(columnList({PP::PP_ID, PP::PP_CODE, PP::PP_ACTIVE_OPT, PP::PP_PARCEL_OPT,
                               PP::PP_EDGE_EFFECT_OPT}),
                   PP::kTable, PP::PP_SC_ID, columnList({PP::PP_CODE, PP::PP_ID})),
            scenarioId, [&](plat::db::Statement& s) {
                // The trailing empty braces are the vertex list, which the loop below fills once
                // all parcels are collected.
                in.parcels.push_back(
                    {integer(s, 0), text(s, 1), integer(s, 2), integer(s, 3), integer(s, 4), {}});
            });
    namespace PPP = sc::POLY_PANEL_POINTS;
    // One select runs per parcel, and the reference is needed so that vertices land in
    // `in.parcels` and not in a copy. The parameter name passed to activeVertices must be KEY, the
    // name forEach binds. A parcel without active vertices keeps an empty list and is skipped when
    // drawing.
    for (ToolParcel& p : in.parcels)
        forEach(t,
                scenarios_sql::activeVertices(columnList({PPP::PPP_ID, PPP::PPP_ORDER, PPP::PPP_X, PPP::PPP_Y,
                                                          PPP::PPP_Z, PPP::PPP_X_EDGE, PPP::PPP_Y_EDGE}),
                                              "KEY"),
                p.id, [&](plat::db::Statement& s) {
                    p.vertices.push_back({integer(s, 0), integer(s, 1), num(s, 2), num(s, 3), num(s, 4),
                                          num(s, 5), num(s, 6)});
                });
    return in;
}

// Draws active parcels of both kinds and widens `extent` by their own vertices; the edge-effect
// outline does not count towards it.
void drawStoredParcels(plat::cad::Drawing& d, const std::vector<ToolParcel>& parcels, PlanExtent& extent) {
    for (const ToolParcel& p : parcels) {
        if (p.active != 1 || p.vertices.empty())
            continue;
        // Any value other than 0 is treated as a pillar, which selects both layers and both
        // colours below.
        const bool pillar = p.parcelOpt != 0;
        for (const ToolVertex& v : p.vertices)
            extent.include(v.x, v.y);
        addOutline(d, n(pillar ? sd::kLayerPillars : sd::kLayerPanels), parcelOutline(p), true,
                   pillar ? sd::black() : sd::green());
        if (p.edgeEffectOpt == 1)
            addOutline(d, n(pillar ? sd::kLayerPillarEdgeEff : sd::kLayerPanelEdgeEff), parcelEdgeOutline(p),
                       true, pillar ? sd::grey() : sd::red());
    }
}

std::vector<plat::cad::Point3> parcelOutline(const ToolParcel& parcel) {
    std::vector<plat::cad::Point3> out;
    for (const ToolVertex& v : parcel.vertices)
        out.push_back({v.x, v.y, v.z});
    return out;
}

// Takes x and y from the edge coordinates but keeps the z of the parcel's own vertex. Edge
// coordinates that were NULL in the database arrive here as 0.
std::vector<plat::cad::Point3> parcelEdgeOutline(const ToolParcel& parcel) {
    std::vector<plat::cad::Point3> out;
    for (const ToolVertex& v : parcel.vertices)
        out.push_back({v.xEdge, v.yEdge, v.z});
    return out;
}

// predPointsOpt picks the source of the points: 1 draws the active scattered points, 0 the grid
// nodes, and other values neither. The plan appears for minePlanOpt 1 alone, as this plot has no
// branch for rectangles.
ToolPlot plotLevelScenario(const ToolInput& input, sp::PlotWhat what, double S) {
    ToolPlot plot = newPlot();
    plat::cad::Drawing& d = *plot.drawing;
    if (drawsPoints(what) && input.predPointsOpt == 1)
        for (const ToolPoint& p : input.points) {
            if (p.active != 1)
                continue;
            addPoint(d, n(sd::kLayerPoints), p.x, p.y, p.z);
            addCircle(d, n(sd::kLayerPointCircles), p.x, p.y, S, sd::black());
            addLabel(d, n(sd::kLayerText), p.x, p.y,
                     QStringLiteral("Z=") + plat::format::format(u"%.2f", {p.z}), 2 * S);
        }
    // Grid nodes get half the circle radius of scattered points and no label.
    if (drawsPoints(what) && input.predPointsOpt == 0)
        gridNodes(plot, input, S / 2, sd::black());
    if (drawsPlan(what) && input.minePlanOpt == 1)
        labelledParcels(plot, input, S, [](const ToolVertex& v) {
            return QStringLiteral("Z=") + plat::format::format(u"%.2f", {v.z});
        });
    return plot;
}

ToolPlot plotDippingGridScenario(const ToolInput& input, double S, int progressColumns,
                                 plat::Feedback* feedback) {
    // Feedback is optional, so the null test sits here once and the calls below need none of their
    // own.
    const auto progress = [feedback](const QString& line) {
        if (feedback)
            feedback->pushInfo(line);
    };
    ToolPlot plot = newPlot();
    plat::cad::Drawing& d = *plot.drawing;
    const int step = ProgressStep(progressColumns);
    gridNodes(plot, input, S / 2, sd::blue(), [&](int count) {
        // A step of 0 would make the remainder a division by zero, hence the test before it. With
        // a step of 50 and 120 nodes, lines appear at 50 and 100, and the call after the loop
        // reports 120.
        if (feedback && step > 0 && count % step == 0)
            progress(QStringLiteral("Processed %1 points").arg(count));
    });
    progress(QStringLiteral("Processed %1 points").arg(plot.gridNodes));
    if (input.minePlanOpt == 0)
        for (const sp::RectPanel& p : input.panels) {
            if (p.active != 1)
                continue;
            const bool pillar = p.parcelOpt != 0;
            sd::AddEntityToDrawing(d, n(pillar ? sd::kLayerPillars : sd::kLayerPanels),
                                   sd::CreateRectPolyline(p.west, p.south, p.east, p.north),
                                   pillar ? sd::black() : sd::green());
            // An empty result means the rectangle has no edge effect to draw; its own outline is
            // already in the drawing by then.
            const auto offsets = sp::edgeOffsets(p);
            if (!offsets)
                continue;
            // The fourth offset is called `nn` because `n` would hide the name function used
            // below. For west 0 and east 100, offsets of 50 and 50 leave 50 - 50 = 0 and nothing
            // is drawn, while 60 and 60 leave 40 - 60 = -20 and the rectangle is drawn with its
            // sides crossed over.
            const auto [w, e, s, nn] = *offsets;
            // An inner rectangle of no width or height is not drawn; a negative one is.
            if ((p.east - e) - (p.west + w) == 0.0 || (p.north - nn) - (p.south + s) == 0.0)
                continue;
            // Offsets run inward: they are added on the west and south sides and subtracted on the
            // east and north.
            sd::AddEntityToDrawing(d, n(pillar ? sd::kLayerPillarEdgeEff : sd::kLayerPanelEdgeEff),
                                   sd::CreateRectPolyline(p.west + w, p.south + s, p.east - e, p.north - nn),
                                   pillar ? sd::grey() : sd::red());
        }
    else if (input.minePlanOpt == 1)
        drawStoredParcels(d, input.parcels, plot.extent);
    return plot;
}

// The points come from the `points` argument, not from input.points, and are drawn without testing
// their active flag, so the caller decides which ones appear. `input` supplies the options and the
// parcels.
ToolPlot plotAngleOfDrawScenario(const ToolInput& input, const std::vector<ToolPoint>& points,
                                 sp::PlotWhat what, double S) {
    ToolPlot plot = newPlot();
    plat::cad::Drawing& d = *plot.drawing;
    if (drawsPoints(what) && input.predPointsOpt > 0)
        for (const ToolPoint& p : points) {
            addPoint(d, n(sd::kLayerPoints), p.x, p.y, p.z);
            addCircle(d, n(sd::kLayerPointCircles), p.x, p.y, S, sd::black());
            addLabel(d, n(sd::kLayerText), p.x, p.y,
                     QStringLiteral("SU=") + plat::format::format(u"%.3f", {p.suMeasured}), 2 * S);
        }
    if (drawsPlan(what) && input.minePlanOpt == 1)
        labelledParcels(plot, input, S, [](const ToolVertex& v) {
            // The label starts with the vertex's stored order number, not its position in the
            // list, so numbers can have gaps where inactive vertices were left out.
            return QStringLiteral("Ord=%1;Z=").arg(v.order) + plat::format::format(u"%.3f", {v.z});
        });
    return plot;
}

} // namespace kelb::tool_drawings
