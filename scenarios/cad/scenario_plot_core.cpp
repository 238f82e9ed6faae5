// The scenario plot: reading the scenario, and building its drawing on the plot's layers.
#include "scenarios/cad/scenario_plot_core.h"

#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "scenarios/cad/scenario_drawing_core.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <variant>

namespace kelb::scenario_plot {

namespace sc = kelb::schema;
namespace dr = kelb::scenario_drawing;

namespace {

// Widens a Latin-1 literal to a QString. Column and table names, layer names and the legend texts
// all pass through here, so those constants can stay plain char pointers.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

// One column of a row and the member of T it is read into (NULL read as 0, or as an empty text).
template <class T> struct Column {
    // The column's name goes into the select list. The type of the member pointer beside it
    // decides which reader readRow() uses, so adding a column takes one table entry and no change
    // to the reading code.
    const char* name;
    std::variant<int T::*, double T::*, QString T::*> member;
};

// "select <columns> from <table> where <where> = :KEY order by <order>", the columns in the order
// readRow() takes them.
template <class T, std::size_t N>
QString selectColumns(const Column<T> (&columns)[N], const char* table, const char* where,
                      const QString& order) {
    QStringList names;
    for (const Column<T>& c : columns)
        names << n(c.name);
    // The parameter must stay named KEY, because forEachRow() binds it by that name. The order
    // goes in as ready text, so a caller can pass several columns separated by commas.
    return QStringLiteral("select %1 from %2 where %3 = :KEY order by %4")
        .arg(names.join(QStringLiteral(", ")), n(table), n(where), order);
}

// Reads the rows of `sql` (parameter KEY = `key`), handing each to `row` as a column reader.
template <class Row> void forEachRow(plat::db::Transaction& t, const QString& sql, int key, Row&& row) {
    // The callback gets the statement placed on one row and must not advance it, since the loop
    // does that. With no rows the callback does not run at all.
    plat::db::Statement s(&t, sql);
    s.param(QStringLiteral("KEY")).setInteger(key);
    for (s.open(); !s.eof(); s.next())
        row(s);
    s.close();
}

// Column readers of one row, NULL read as 0 (the plot draws a NULL coordinate at 0).
struct Columns {
    // Reading is by position: each call takes the next column, also when it is NULL, so the calls
    // must follow the select list exactly. Skipping a call would shift every later value by one
    // column.
    plat::db::Statement& s;
    int next = 0;
    double number() {
        const int i = next++;
        return s.isNull(i) ? 0.0 : s.asDouble(i);
    }
    int integer() {
        const int i = next++;
        return s.isNull(i) ? 0 : int(s.asInt64(i));
    }
    QString text() {
        const int i = next++;
        return s.isNull(i) ? QString() : s.asString(i).trimmed();
    }
};

// Reads the current row of `s`, selected by selectColumns(columns), into `row`.
template <class T, std::size_t N>
void readRow(plat::db::Statement& s, const Column<T> (&columns)[N], T& row) {
    // Only members named in the column list are written. That lets readPlotInput() fill a
    // PlotInput whose scenarioId and progressColumns are already set without losing them.
    Columns c{s};
    for (const Column<T>& column : columns) {
        if (const auto* i = std::get_if<int T::*>(&column.member))
            row.*(*i) = c.integer();
        else if (const auto* d = std::get_if<double T::*>(&column.member))
            row.*(*d) = c.number();
        else
            row.*std::get<QString T::*>(column.member) = c.text();
    }
}

// Appends every row of `columns` below the scenario, in `order`, to `rows`.
template <class T, std::size_t N>
void readRows(plat::db::Transaction& t, const Column<T> (&columns)[N], const char* table, const char* parent,
              const QString& order, int scenarioId, std::vector<T>& rows) {
    forEachRow(t, selectColumns(columns, table, parent, order), scenarioId, [&](plat::db::Statement& s) {
        // A fresh T for each row, so members outside the column list, such as a parcel's vertices,
        // start at their defaults instead of carrying over from the row before.
        T row;
        readRow(s, columns, row);
        rows.push_back(std::move(row));
    });
}

constexpr int kEntitiesPerProgress = 4096;

// An active value of 1 is drawn, 0 only when inactive items are asked for, and any other value
// never. The count, the refusal check and the builder all ask this function, which keeps them
// agreed on what the plot contains.
bool drawn(int active, const PlotOptions& o) {
    return active == 1 || (active == 0 && o.notActive);
}

bool drawsPoints(const PlotOptions& o) {
    return o.what == PlotWhat::PredictionPoints || o.what == PlotWhat::Both;
}

bool drawsMinePlan(const PlotOptions& o) {
    return o.what == PlotWhat::MinePlan || o.what == PlotWhat::Both;
}

// Option 0 draws the grid whenever points are plotted, option 2 only if the surface grid is
// ticked, and option 1 not at all.
bool drawsGrid(const PlotInput& in, const PlotOptions& o) {
    return drawsPoints(o) && (in.predPointsOpt == 0 || (in.predPointsOpt == 2 && o.surfaceGrid));
}

// For these directions a strip lies between two x values and spans the panel from south to north;
// for 2 and 3 it lies between two y values and spans west to east.
bool stripsAlongX(int direction) {
    return direction == 0 || direction == 1;
}

bool stripsAlongY(int direction) {
    return direction == 2 || direction == 3;
}

// Whether the panel's advancing steps are drawn: asked for, and a direction they can advance in.
bool drawsSteps(const RectPanel& p) {
    // A direction outside 0 to 3 yields no strips even if facePlotOpt is 1. Because plotRefusal()
    // uses the same test, a zero increment on such a panel does not block the plot.
    return p.facePlotOpt == 1 && (stripsAlongX(p.advanceDirection) || stripsAlongY(p.advanceDirection));
}

plat::cad::Text label(const QString& text, double x, double y, double height, double rotation) {
    plat::cad::Text t;
    t.type = plat::cad::Text::Type::MText;
    t.position = {x, y, 0.0};
    t.setPlainText(text);
    t.height = height;
    t.rotation = rotation;
    return t;
}

} // namespace

// The array order west, east, south, north is relied on by the builder, which unpacks it by
// position. Offsets are measured inward from each side: with west 100 and a west offset of 15 the
// inner outline starts at 115. Option 0 and unknown options give no outline.
std::optional<std::array<double, 4>> edgeOffsets(const RectPanel& p) {
    switch (p.edgeEffectOpt) {
    case 1:
        return std::array<double, 4>{p.westAuto, p.eastAuto, p.southAuto, p.northAuto};
    case 2:
        return std::array<double, 4>{p.westEdge, p.eastEdge, p.southEdge, p.northEdge};
    case 3:
        return std::array<double, 4>{p.edgeAverage, p.edgeAverage, p.edgeAverage, p.edgeAverage};
    default:
        return std::nullopt;
    }
}

// Reads the scenario's own row first, since a missing one ends the work, then its four child
// lists, and last the vertices, which are handed out to parcels already in the list.
PlotInput readPlotInput(plat::db::Database& db, int scenarioId, int progressColumns) {
    namespace S = sc::SCENARIOS;
    namespace G = sc::GRID_POINTS;
    namespace P = sc::SCAT_POINTS;
    namespace R = sc::RECT_PANELS;
    namespace PP = sc::POLY_PANELS;
    namespace V = sc::POLY_PANEL_POINTS;
    // The columns read, each list in its row's order.
    static const Column<PlotInput> kScenarioColumns[] = {{S::SC_CODE, &PlotInput::code},
                                                         {S::SC_MINE_PLAN_OPT, &PlotInput::minePlanOpt},
                                                         {S::SC_PRED_POINTS_OPT, &PlotInput::predPointsOpt},
                                                         {S::SC_SP_COUNT, &PlotInput::scatPointCount}};

    static const Column<GridDefinition> kGridColumns[] = {{G::GP_ID, &GridDefinition::id},
                                                          {G::GP_ACTIVE_OPT, &GridDefinition::active},
                                                          {G::GP_GRID_COLUMNS, &GridDefinition::columns},
                                                          {G::GP_GRID_ROWS, &GridDefinition::rows},
                                                          {G::GP_XMIN, &GridDefinition::xmin},
                                                          {G::GP_XSTEP, &GridDefinition::xstep},
                                                          {G::GP_YMIN, &GridDefinition::ymin},
                                                          {G::GP_YSTEP, &GridDefinition::ystep}};

    static const Column<ScatPoint> kPointColumns[] = {
        {P::SP_ID, &ScatPoint::id}, {P::SP_ACTIVE_OPT, &ScatPoint::active},
        {P::SP_X, &ScatPoint::x},   {P::SP_Y, &ScatPoint::y},
        {P::SP_Z, &ScatPoint::z},   {P::SP_CODE, &ScatPoint::code}};

    static const Column<RectPanel> kPanelColumns[] = {
        {R::RP_ID, &RectPanel::id},
        {R::RP_CODE, &RectPanel::code},
        {R::RP_ACTIVE_OPT, &RectPanel::active},
        {R::RP_PARCEL_OPT, &RectPanel::parcelOpt},
        {R::RP_WEST_BOUNDARY, &RectPanel::west},
        {R::RP_EAST_BOUNDARY, &RectPanel::east},
        {R::RP_SOUTH_BOUNDARY, &RectPanel::south},
        {R::RP_NORTH_BOUNDARY, &RectPanel::north},
        {R::RP_DYNAMIC_FACE_PLOT_OPT, &RectPanel::facePlotOpt},
        {R::RP_DYNAMIC_ADV_DIRECTION, &RectPanel::advanceDirection},
        {R::RP_DYNAMIC_STEPS, &RectPanel::steps},
        {R::RP_DYNAMIC_INCREMENT, &RectPanel::increment},
        {R::RP_DYNAMIC_FACE_START_LOC, &RectPanel::faceStart},
        {R::RP_EDGE_EFFECT_OPT, &RectPanel::edgeEffectOpt},
        {R::RP_WEST_BOUNDARY_EDGE_AUTO, &RectPanel::westAuto},
        {R::RP_EAST_BOUNDARY_EDGE_AUTO, &RectPanel::eastAuto},
        {R::RP_SOUTH_BOUNDARY_EDGE_AUTO, &RectPanel::southAuto},
        {R::RP_NORTH_BOUNDARY_EDGE_AUTO, &RectPanel::northAuto},
        {R::RP_WEST_BOUNDARY_EDGE, &RectPanel::westEdge},
        {R::RP_EAST_BOUNDARY_EDGE, &RectPanel::eastEdge},
        {R::RP_SOUTH_BOUNDARY_EDGE, &RectPanel::southEdge},
        {R::RP_NORTH_BOUNDARY_EDGE, &RectPanel::northEdge},
        {R::RP_EDGE_EFFECT_AVERAGE, &RectPanel::edgeAverage}};

    static const Column<PolyParcel> kParcelColumns[] = {{PP::PP_ID, &PolyParcel::id},
                                                        {PP::PP_CODE, &PolyParcel::code},
                                                        {PP::PP_ACTIVE_OPT, &PolyParcel::active},
                                                        {PP::PP_PARCEL_OPT, &PolyParcel::parcelOpt},
                                                        {PP::PP_EDGE_EFFECT_OPT, &PolyParcel::edgeEffectOpt}};

    PlotInput in;
    in.scenarioId = scenarioId;
    in.progressColumns = progressColumns;
    // Every query below uses this one transaction, so lists and vertices belong to the same state
    // of the database even if another user saves between two of the selects.
    plat::db::ReadSnapshot read(db);
    plat::db::Transaction& t = read.transaction();

    bool found = false;
    // The found flag is set by the callback, so it tells a missing row from one whose columns are
    // all NULL. An empty code or zero options alone would not show the difference.
    forEachRow(t, selectColumns(kScenarioColumns, S::kTable, S::SC_ID, n(S::SC_ID)), scenarioId,
               [&](plat::db::Statement& s) {
                   readRow(s, kScenarioColumns, in);
                   found = true;
               });
    if (!found)
        throw plat::Error(QStringLiteral("The scenario cannot be plotted: it is not in the database any more "
                                         "(another user deleted it)."));

    readRows(t, kGridColumns, G::kTable, G::GP_SC_ID, n(G::GP_CODE), scenarioId, in.grids);
    // Points sort by their order number first; the code settles the sequence among points sharing
    // a number.
    readRows(t, kPointColumns, P::kTable, P::SP_SC_ID, n(P::SP_ORDER) + QStringLiteral(", ") + n(P::SP_CODE),
             scenarioId, in.points);
    readRows(t, kPanelColumns, R::kTable, R::RP_SC_ID, n(R::RP_CODE), scenarioId, in.panels);
    readRows(t, kParcelColumns, PP::kTable, PP::PP_SC_ID, n(PP::PP_CODE), scenarioId, in.parcels);
    // Maps a parcel id to its index in in.parcels. It is built after that list is complete, and
    // one lookup per vertex replaces a separate query for each parcel.
    QHash<int, std::size_t> parcelAt;
    for (std::size_t i = 0; i < in.parcels.size(); ++i)
        parcelAt.insert(in.parcels[i].id, i);
    // The vertices of all the scenario's parcels at once, each parcel's in the vertex list's order.
    forEachRow(t,
               QStringLiteral("select V.%1, V.%2, V.%3, V.%4, V.%5, V.%6 from %7 V join %8 P on P.%9 = V.%1 "
                              "where P.%10 = :KEY order by V.%1, V.%11, V.%12")
                   .arg(n(V::PPP_PP_ID), n(V::PPP_X), n(V::PPP_Y), n(V::PPP_Z), n(V::PPP_X_EDGE),
                        n(V::PPP_Y_EDGE), n(V::kTable), n(PP::kTable), n(PP::PP_ID), n(PP::PP_SC_ID),
                        n(V::PPP_ORDER))
                   .arg(n(V::PPP_ID)),
               scenarioId, [&](plat::db::Statement& s) {
                   // The calls below repeat the select list: parcel id, x, y, z, then the
                   // edge-effect x and y. Rows with equal order numbers within a parcel come by
                   // vertex id, so the outline's shape is repeatable.
                   Columns c{s};
                   const int parcel = c.integer();
                   ParcelVertex v;
                   v.x = c.number();
                   v.y = c.number();
                   v.z = c.number();
                   v.xEdge = c.number();
                   v.yEdge = c.number();
                   const auto at = parcelAt.constFind(parcel);
                   // A vertex whose parcel id is not in the map is passed over, so the index used
                   // below is one that exists in the list.
                   if (at != parcelAt.constEnd())
                       in.parcels[*at].vertices.push_back(v);
               });
    return in;
}

// Follows the branches of buildScenarioPlot() without creating anything, so a change to what is
// drawn there needs the same change here. The result is an upper bound: collapsed inner outlines
// and unused legend entries are counted though they are not drawn.
qint64 plotEntityCount(const PlotInput& in, const PlotOptions& o) {
    // Counted in floating point so that no product of counts can overflow; compared, then clamped.
    double count = 0;
    // Each node takes a circle and a point, so 100 columns by 50 rows count 10,000. Negative sizes
    // are raised to 0 first; otherwise -3 by -4 would count as 24 entities although the builder's
    // loops draw none.
    if (drawsGrid(in, o))
        for (const GridDefinition& g : in.grids)
            if (drawn(g.active, o))
                count += 2.0 * std::max(0, g.columns) * double(std::max(0, g.rows));
    // Options 1 and 2 both plot scattered points. Each takes a circle and a point, plus a label
    // when codes are on.
    if (drawsPoints(o) && in.predPointsOpt > 0)
        for (const ScatPoint& p : in.points)
            if (drawn(p.active, o))
                count += o.plotCodes ? 3 : 2;
    if (drawsMinePlan(o)) {
        if (in.minePlanOpt == 0) {
            for (const RectPanel& p : in.panels) {
                if (!drawn(p.active, o))
                    continue;
                // One outline, an optional code label and an optional inner outline. A panel with
                // codes, an edge effect and 10 steps comes to 3 + 20 = 23, as each step adds a
                // strip and its hatch.
                count += 1 + (o.plotCodes ? 1 : 0) + (edgeOffsets(p) ? 1 : 0);
                if (drawsSteps(p))
                    count += 2.0 * std::max(0, p.steps);
            }
        } else if (in.minePlanOpt == 1) {
            for (const PolyParcel& p : in.parcels) {
                if (!drawn(p.active, o))
                    continue;
                // A parcel without vertices has neither outline nor inner outline, but its code
                // label is still drawn and therefore counted.
                const bool outline = !p.vertices.empty();
                count += (outline ? 1 : 0) + (o.plotCodes ? 1 : 0) + (outline && p.edgeEffectOpt > 0 ? 1 : 0);
            }
        }
        // Four possible entries of a swatch and a text each, counted in full because which kinds
        // occur is known only after drawing.
        if (o.legend)
            count += 8;
    }
    // The comparison comes before the conversion because converting a double beyond the range of
    // qint64 is undefined behaviour.
    return count >= double(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                               : qint64(count);
}

// Meant to be asked before any drawing is made. The increment is tested first, so a panel that
// needs correcting is named even when the plot is also too large.
std::optional<QString> plotRefusal(const PlotInput& in, const PlotOptions& o) {
    if (drawsMinePlan(o) && in.minePlanOpt == 0) {
        for (const RectPanel& p : in.panels) {
            // Only panels that would really draw steps are checked: an inactive panel left out of
            // the plot, or one with 0 steps, may have a zero increment. A NULL increment was read
            // as 0 and is refused too.
            if (drawn(p.active, o) && drawsSteps(p) && p.steps > 0 && p.increment == 0.0)
                return QStringLiteral(
                           "The advancing steps of panel %1 cannot be plotted: its step increment is 0. "
                           "Enter "
                           "the increment of the steps, or untick \"Plot Advancing Steps\" for the panel.")
                    .arg(p.code);
        }
    }
    const qint64 count = plotEntityCount(in, o);
    // A plot of exactly kMaxPlotEntities is still accepted.
    if (count > kMaxPlotEntities)
        return QStringLiteral(
                   "The plot of scenario %1 would hold %2 entities, more than the %3 a plot can show. "
                   "Plot the mine plan and the points apart, or leave out the surface grid or the "
                   "advancing steps.")
            .arg(in.code, QString::number(count), QString::number(kMaxPlotEntities));
    return std::nullopt;
}

// Draws points first, then the mine plan, then the legend. The legend has to come last because its
// entries and its place depend on the outlines drawn before it.
PlotResult buildScenarioPlot(const PlotInput& in, const PlotOptions& o, plat::Feedback* feedback) {
    using plat::cad::Color;
    using plat::cad::Polyline;
    // Besides giving the message, this check limits the loops below to 2,500,000 entities, so the
    // int counters cannot overflow, and it rules out a zero hatch spacing.
    if (const auto refusal = plotRefusal(in, o))
        throw plat::Error(*refusal);
    PlotResult res;
    res.drawing = std::make_shared<plat::cad::Drawing>();
    plat::cad::Drawing& d = *res.drawing;
    const double r = o.pointRadius;
    const double expected = double(std::max<qint64>(1, plotEntityCount(in, o)));
    // All entities go through here, so progress is paced by entities and not by panels or points.
    // An index of 8192 with 100,000 expected reports 8.192 percent; indexes that are not multiples
    // of 4096 report nothing.
    const auto add = [&](const char* layer, plat::cad::Entity::Shape shape, Color color) {
        const int index = dr::AddEntityToDrawing(d, n(layer), std::move(shape), color);
        if (feedback && index % kEntitiesPerProgress == 0)
            feedback->setProgress(100.0 * index / expected);
    };
    // Log lines need both showLog and a feedback object, whereas the percentage in add() is sent
    // whenever there is a feedback object.
    const auto report = [&](const QString& line) {
        if (o.showLog && feedback)
            feedback->pushInfo(line);
    };

    // --- prediction points
    if (drawsGrid(in, o)) {
        // One step serves all grids of the scenario, taken from the grid the editor shows. It
        // divides the node counter below, so ProgressStep() must not return 0.
        const int step = ProgressStep(in.progressColumns);
        // Grid circles are blue when the scenario also has scattered points, which sets them apart
        // from the black circles of active points.
        const Color circle = in.predPointsOpt == 2 ? dr::blue() : dr::black();
        for (const GridDefinition& g : in.grids) {
            if (!drawn(g.active, o))
                continue;
            for (int i = 1; i <= g.columns; ++i) {
                // Counting from 1 puts the first node on the minimum itself: xmin 1000 and xstep
                // 50 give 1100 for i = 3. Each position is computed from its index, so rounding
                // errors do not build up along the grid.
                const double x = (i - 1) * g.xstep + g.xmin;
                for (int j = 1; j <= g.rows; ++j) {
                    const double y = (j - 1) * g.ystep + g.ymin;
                    add(dr::kLayerPointCircles, plat::cad::Circle{{x, y, 0.0}, r / 2}, circle);
                    add(dr::kLayerPoints, plat::cad::Point{{x, y, 0.0}}, Color());
                    // The counter runs on through all grids and counts a node once, although a
                    // node makes two entities.
                    if (++res.gridNodes % step == 0)
                        report(QStringLiteral("Processed %1 points").arg(res.gridNodes));
                }
            }
        }
    }
    if (drawsPoints(o) && in.predPointsOpt > 0) {
        const int step = ProgressStep(in.scatPointCount);
        for (const ScatPoint& p : in.points) {
            if (!drawn(p.active, o))
                continue;
            // Inactive points reach this line only when they were asked for, and are then red. The
            // circle's radius is the full r, twice that of a grid node.
            add(dr::kLayerPointCircles, plat::cad::Circle{{p.x, p.y, 0.0}, r},
                p.active == 1 ? dr::black() : dr::red());
            // Only the point entity keeps the stored elevation; the circle and the label lie at z
            // 0.
            add(dr::kLayerPoints, plat::cad::Point{{p.x, p.y, p.z}}, Color());
            if (o.plotCodes)
                add(dr::kLayerText, label(p.code, p.x, p.y, 2 * r, o.codeAngle), dr::black());
            ++res.scatPoints;
            if (p.active == 1)
                ++res.activeScatPoints;
            if (res.scatPoints % step == 0)
                report(QStringLiteral("Processed %1 surface points").arg(res.scatPoints));
        }
    }

    // --- mine plan
    if (drawsMinePlan(o)) {
        // Collects the lower left corner of the outlines, where the legend is placed. The large
        // start value never reaches the legend, since every outline that enables an entry also
        // calls follow().
        double minX = 1e20, minY = 1e20;
        const auto follow = [&](double x, double y) {
            minX = std::min(minX, x);
            minY = std::min(minY, y);
        };
        // Which kinds were really drawn; the legend lists only these.
        bool panelOutline = false, pillarOutline = false, panelInner = false, pillarInner = false;
        // A parcel's outline and its edge-effect outline, on the layers of panels or of pillars.
        const auto addOutline = [&](bool pillar, Polyline outline) {
            add(pillar ? dr::kLayerPillars : dr::kLayerPanels, std::move(outline),
                pillar ? dr::black() : dr::green());
            (pillar ? pillarOutline : panelOutline) = true;
        };
        const auto addInner = [&](bool pillar, Polyline inner) {
            add(pillar ? dr::kLayerPillarEdgeEff : dr::kLayerPanelEdgeEff, std::move(inner),
                pillar ? dr::grey() : dr::red());
            (pillar ? pillarInner : panelInner) = true;
        };
        // The closed polyline through a parcel's vertices, or through their edge-effect points.
        const auto parcelOutline = [&](const PolyParcel& p, bool edge) {
            // Also feeds each vertex to follow(), so building the line moves the legend corner.
            // The edge-effect ring takes its own x and y but shares the z of the parcel's vertex.
            Polyline line;
            line.type = Polyline::Type::Polyline;
            for (const ParcelVertex& v : p.vertices) {
                const double x = edge ? v.xEdge : v.x, y = edge ? v.yEdge : v.y;
                line.vertices.push_back(dr::CreateVertex(x, y, v.z));
                follow(x, y);
            }
            // Closing the line supplies the side from the last vertex back to the first, so no
            // vertex is added for it.
            line.closed = true;
            return line;
        };
        if (in.minePlanOpt == 0) {
            int lastDrawnSteps = 0;
            for (const RectPanel& p : in.panels) {
                if (!drawn(p.active, o))
                    continue;
                ++res.panels;
                const bool pillar = p.parcelOpt != 0;
                const double W = p.west, E = p.east, S = p.south, N = p.north;
                addOutline(pillar, dr::CreateRectPolyline(W, S, E, N));
                follow(W, S);
                // The label is placed at the middle of the panel, x 200 for a panel from 100 to
                // 300, and is not turned: the code angle applies to scattered points only.
                if (o.plotCodes)
                    add(dr::kLayerText, label(p.code, (W + E) / 2, (S + N) / 2, 2 * r, 0.0), dr::black());
                if (drawsSteps(p)) {
                    // The face advances from the boundary it starts at: towards east and north the
                    // steps count up, from the east and north boundaries down.
                    const double dStep =
                        p.advanceDirection == 0 || p.advanceDirection == 2 ? -p.increment : p.increment;
                    // dStep is negative for directions 0 and 2, and a spacing has to be positive.
                    // An increment of 40 gives 20.
                    const double spacing = std::abs(dStep) / 2;
                    for (int k = 1; k <= p.steps; ++k) {
                        // Each strip begins where the one before ended. With faceStart 1000,
                        // increment 40 and direction 0 the first runs from 1000 to 960 and the
                        // second from 960 to 920; direction 1 gives 1000 to 1040, then 1040 to
                        // 1080.
                        const double a = p.faceStart + (k - 1) * dStep, b = p.faceStart + k * dStep;
                        const Polyline strip = stripsAlongX(p.advanceDirection)
                                                   ? dr::CreateRectPolyline(a, S, b, N)
                                                   : dr::CreateRectPolyline(W, a, E, b);
                        // The strip is copied into the drawing, not moved, because its vertices
                        // are needed again as the hatch boundary.
                        add(dr::kDefaultLayer, strip, dr::blue());
                        plat::cad::Hatch h;
                        h.patternName = QStringLiteral("ANSI31");
                        h.solid = false;
                        // One polyline boundary (flag 2, which the writer gives every loop).
                        h.loops = {plat::cad::HatchLoop{strip.vertices, 0}};
                        // Odd steps slope one way and even steps the other, so neighbouring strips
                        // can be told apart. The same angle goes into the pattern line and into
                        // patternAngle, which must agree.
                        const double angle = k % 2 == 1 ? -45.0 : 45.0;
                        // The pattern line steps |d| / 2 along and |d| / 2 across its direction.
                        h.patternLines = {
                            plat::cad::HatchPatternLine::fromPatternFile(angle, 0, 0, spacing, spacing)};
                        h.patternAngle = angle;
                        add(dr::kLayerDynamicSteps, std::move(h), dr::blue());
                    }
                    lastDrawnSteps = p.steps;
                }
                if (const auto off = edgeOffsets(p)) {
                    const auto [w, e, s, nn] = *off;
                    // Offsets that use up the whole width or height leave nothing to outline: a
                    // panel from 0 to 100 with 50 on both sides gives 50 - 50 = 0 and is skipped,
                    // and its legend flag stays unset.
                    if ((E - e) - (W + w) != 0.0 && (N - nn) - (S + s) != 0.0) {
                        addInner(pillar, dr::CreateRectPolyline(W + w, S + s, E - e, N - nn));
                        follow(W + w, S + s);
                    }
                }
            }
            // The figure is one panel's step count, not a sum: two drawn panels with 5 and 8 steps
            // report 8. It is set only if at least two panels were read and the last of them has
            // facePlotOpt 1.
            if (in.panels.size() > 1 && in.panels.back().facePlotOpt == 1)
                res.dynamicSteps = lastDrawnSteps;
        } else if (in.minePlanOpt == 1) {
            res.panels = int(in.parcels.size());
            for (const PolyParcel& p : in.parcels) {
                if (!drawn(p.active, o))
                    continue;
                const bool pillar = p.parcelOpt != 0;
                if (!p.vertices.empty())
                    addOutline(pillar, parcelOutline(p, false));
                if (o.plotCodes) {
                    double sx = 0, sy = 0;
                    for (const ParcelVertex& v : p.vertices) {
                        sx += v.x;
                        sy += v.y;
                    }
                    // The label goes to the mean of the vertices: corners (0,0), (100,0), (100,50)
                    // and (0,50) give (50,25). The minimum of 1 avoids a division by zero for a
                    // parcel without vertices, whose label lands at the origin.
                    const double count = double(std::max<std::size_t>(1, p.vertices.size()));
                    add(dr::kLayerText, label(p.code, sx / count, sy / count, 2 * r, 0.0), dr::black());
                }
                if (p.edgeEffectOpt > 0 && !p.vertices.empty())
                    addInner(pillar, parcelOutline(p, true));
            }
        }
        // Part of the mine plan branch, so a plot of prediction points alone has no legend. The
        // colours in the table must match those in addOutline() and addInner().
        if (o.legend) {
            struct Entry {
                bool shown;
                const char* text;
                Color color;
            };
            const Entry entries[] = {{panelOutline, "Panel", dr::green()},
                                     {pillarOutline, "Pillar", dr::black()},
                                     {panelInner, "Edge Effect Panel", dr::red()},
                                     {pillarInner, "Edge Effect Pillar", dr::grey()}};
            double y = minY;
            for (const Entry& e : entries) {
                if (!e.shown)
                    continue;
                // Entries go downwards from the lowest outline, 10 r apart. With r = 10 and minY =
                // 500 the swatches have their tops at 400, 300 and so on; a kind that was not
                // drawn leaves no gap.
                y -= 10 * r;
                add(dr::kLayerPanels, dr::CreateRectPolyline(minX, y - 1, minX + 100, y), e.color);
                add(dr::kLayerText, label(n(e.text), minX + 100, y - r, 2 * r, 0.0), e.color);
            }
        }
    }

    // The totals are collected whether or not showLog is set, and returned to the caller instead
    // of being sent to feedback.
    res.totals
        << QStringLiteral("TOTALS")
        << QStringLiteral("Processed a total of %1 grid surface points").arg(res.gridNodes)
        << QStringLiteral("Processed a total of %1 scattered surface points").arg(res.scatPoints)
        << QStringLiteral("Processed a total of %1 active scattered surface points").arg(res.activeScatPoints)
        << QStringLiteral("Processed a total of %1 panels").arg(res.panels);
    if (res.dynamicSteps)
        res.totals << QStringLiteral("Processed a total of %1 dynamic steps").arg(*res.dynamicSteps);
    return res;
}

} // namespace kelb::scenario_plot
