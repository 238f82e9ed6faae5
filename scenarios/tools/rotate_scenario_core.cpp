// "Rotate Scenario" without widgets.
#include "scenarios/tools/rotate_scenario_core.h"

#include "app/kelb_utils.h"
#include "platform/feedback/feedback.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "scenarios/scenarios_core.h"
#include "scenarios/scenarios_datasets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelb::rotate_scenario {

namespace {

namespace sc = kelb::schema;
namespace S = sc::SCENARIOS;
namespace PP = sc::POLY_PANELS;
namespace PPP = sc::POLY_PANEL_POINTS;
namespace SP = sc::SCAT_POINTS;
namespace RP = sc::RECT_PANELS;
using scenarios_sql::n;

// Formats one number with a Delphi-style pattern. With "%10.2f" the text is padded on the left to
// ten characters, so 1234.5 takes two decimals and three leading blanks; planSave counts that
// padding in the length of a panel description.
QString fmt(const char* pattern, double value) {
    return plat::format::format(QString::fromLatin1(pattern), {value});
}

} // namespace

// Unit vector of each direction, with X growing to the east and Y to the north. rotationAngle uses
// it as the target of the turn, and showRotationReference scales it to draw the reference line.
TPoint2D directionVector(Direction direction) {
    switch (direction) {
    case Direction::West:
        return {-1.0, 0.0};
    case Direction::East:
        return {1.0, 0.0};
    case Direction::South:
        return {0.0, -1.0};
    case Direction::North:
        return {0.0, 1.0};
    }
    // Reached only when the value matches no enumerator, for example after a cast from an integer;
    // such a value is treated as West.
    return {-1.0, 0.0};
}

// Takes the edge as a vector from A to B, so the order of the two points matters: swapping them
// reverses the edge and changes the angle by half a turn. For A = (100, 50), B = (100, 80) and
// East, the edge is (0, 30) and the target (1, 0), which is a quarter turn. The result is in
// radians.
double rotationAngle(const TPoint2D& A, const TPoint2D& B, Direction direction) {
    return VectorAngle2D(TPoint2D{B.X - A.X, B.Y - A.Y}, directionVector(direction));
}

// Reads the scenario row, its parcels, their vertices and its points within one read transaction,
// so the four parts belong to the same state of the database. The positions of parcels and points
// in the returned lists are what Rotation and SavePlan refer to later, so those must be used with
// the same Input.
Input readInput(plat::db::Database& db, int scenarioId) {
    plat::db::ReadSnapshot read(db);
    plat::db::Transaction& t = read.transaction();
    Input in;
    {
        plat::db::Statement s(&t, QStringLiteral("select %1 from %2 where %3 = :SC_ID")
                                      .arg(columnList({S::SC_ID, S::SC_PR_ID, S::SC_CODE, S::SC_UNITS,
                                                       S::SC_MINE_PLAN_OPT, S::SC_PRED_POINTS_OPT}),
                                           n(S::kTable), n(S::SC_ID)));
        s.param(n("SC_ID")).setInteger(scenarioId);
        s.open();
        // The scenario may have been deleted since the caller picked its id; reading columns
        // without a row is avoided by stopping here.
        if (s.eof())
            throw plat::Error(QStringLiteral("Scenario %1 does not exist any more.").arg(scenarioId));
        // Columns are fetched by position, so the indices here must follow the order of the column
        // list in the select above. The same holds for the other three queries.
        in.scenarioId = int(s.asInt64(0));
        in.projectId = int(s.asInt64(1));
        in.code = s.asString(2);
        in.units = int(s.asInt64(3));
        in.minePlanOpt = int(s.asInt64(4));
        in.predPointsOpt = int(s.asInt64(5));
        s.close();
    }
    {
        // Sorting by code and then by id gives parcels that share a code a fixed order. That order
        // decides the parcel indices and, through planSave, the numbering of the new rectangles.
        plat::db::Statement s(&t, QStringLiteral("select %1 from %2 where %3 = :SC_ID order by %4, %5")
                                      .arg(columnList({PP::PP_ID, PP::PP_CODE, PP::PP_ACTIVE_OPT,
                                                       PP::PP_PARCEL_OPT, PP::PP_EDGE_EFFECT_OPT}),
                                           n(PP::kTable), n(PP::PP_SC_ID), n(PP::PP_CODE), n(PP::PP_ID)));
        s.param(n("SC_ID")).setInteger(scenarioId);
        for (s.open(); !s.eof(); s.next()) {
            Parcel p;
            p.id = int(s.asInt64(0));
            p.code = s.asString(1);
            p.active = int(s.asInt64(2));
            p.parcelOpt = int(s.asInt64(3));
            p.edgeEffectOpt = int(s.asInt64(4));
            in.parcels.push_back(p);
        }
        s.close();
    }
    {
        plat::db::Statement s(
            &t, scenarios_sql::activeVertices(columnList({PPP::PPP_ID, PPP::PPP_ORDER, PPP::PPP_X, PPP::PPP_Y,
                                                          PPP::PPP_Z, PPP::PPP_X_EDGE, PPP::PPP_Y_EDGE}),
                                              "PP_ID"));
        // One statement serves all parcels: it is closed after each one and reopened with the next
        // id. A parcel for which no row comes back stays in the list with an empty vertex list,
        // which rotate has to allow for.
        for (Parcel& p : in.parcels) {
            s.param(n("PP_ID")).setInteger(p.id);
            for (s.open(); !s.eof(); s.next())
                p.vertices.push_back({int(s.asInt64(0)), int(s.asInt64(1)), s.asDouble(2), s.asDouble(3),
                                      s.asDouble(4), s.asDouble(5), s.asDouble(6)});
            s.close();
        }
    }
    {
        plat::db::Statement s(&t, QStringLiteral("select %1 from %2 where %3 = :SC_ID order by %4")
                                      .arg(columnList({SP::SP_ID, SP::SP_CODE, SP::SP_DESCR,
                                                       SP::SP_ACTIVE_OPT, SP::SP_X, SP::SP_Y, SP::SP_Z}),
                                           n(SP::kTable), n(SP::SP_SC_ID), n(SP::SP_ID)));
        s.param(n("SC_ID")).setInteger(scenarioId);
        for (s.open(); !s.eof(); s.next())
            in.points.push_back({int(s.asInt64(0)), s.asString(1), s.asString(2), int(s.asInt64(3)),
                                 s.asDouble(4), s.asDouble(5), s.asDouble(6)});
        s.close();
    }
    return in;
}

// Treats the outline as a closed ring: with four vertices, index 1 gives 2 and index 3 wraps to 0.
// With a single vertex the result is that vertex itself. For an empty parcel the returned 0 is not
// a usable index, so callers must check for vertices first, as rotate does.
int nextVertex(const Parcel& parcel, int vertexIndex) {
    const int count = int(parcel.vertices.size());
    if (count == 0)
        return 0;
    return vertexIndex + 1 >= count ? 0 : vertexIndex + 1;
}

// The angle is kept in radians for the computation and converted only for display and storage; pi
// / 2 gives 90.
double Rotation::angleDegrees() const {
    return angle * 180.0 / std::numbers::pi;
}

QString Rotation::angleLine() const {
    return QStringLiteral("Rotation Angle=") + plat::format::formatFloat(u"", angleDegrees());
}

// Derives one centre and one angle from the selected edge, then applies them to the outlines and
// the points. The input is left untouched; the result holds the turned coordinates plus indices
// back into the input. With all set, the other parcels turn about the same vertex A, so the
// parcels keep their positions relative to each other.
Rotation rotate(const Input& input, int parcelIndex, int vertexIndex, Direction direction, bool all) {
    if (parcelIndex < 0 || parcelIndex >= int(input.parcels.size()))
        throw plat::Error(QStringLiteral("Select the parcel to rotate."));
    const Parcel& selected = input.parcels[std::size_t(parcelIndex)];
    // Also stops a parcel without vertices, since no index is in range then. The two vertex
    // lookups below depend on this check.
    if (vertexIndex < 0 || vertexIndex >= int(selected.vertices.size()))
        throw plat::Error(
            QStringLiteral("Select the vertex of parcel %1 at which the edge starts.").arg(selected.code));
    const Vertex& a = selected.vertices[std::size_t(vertexIndex)];
    // The edge ends at the following vertex in stored order, so choosing the last vertex selects
    // the closing edge back to the first one.
    const Vertex& b = selected.vertices[std::size_t(nextVertex(selected, vertexIndex))];

    Rotation r;
    r.direction = direction;
    r.A = {a.x, a.y};
    r.B = {b.x, b.y};
    r.angle = rotationAngle(r.A, r.B, direction);

    for (int i = 0; i < int(input.parcels.size()); ++i) {
        if (!all && i != parcelIndex)
            continue;
        const Parcel& p = input.parcels[std::size_t(i)];
        // Parcels without vertices get no outline. planSave relies on this when it takes the first
        // vertex of each outlined parcel, and outlines can therefore be shorter than the parcel
        // list, which is why each one carries its parcelIndex.
        if (p.vertices.empty())
            continue;
        TurnedOutline o;
        o.parcelIndex = i;
        o.active = p.active == 1;
        for (const Vertex& v : p.vertices) {
            // The turn takes place in the plane; the elevation of the vertex is carried over
            // unchanged.
            const TPoint2D t = RotatePoint2D(r.A, {v.x, v.y}, r.angle);
            o.vertices.push_back({t.X, t.Y, v.z});
        }
        r.outlines.push_back(std::move(o));
    }
    // Points are turned whatever the value of all, and inactive ones are included with their state
    // noted. The elevation is not stored here; drawRotation looks it up through the index.
    for (int i = 0; i < int(input.points.size()); ++i) {
        const Point& p = input.points[std::size_t(i)];
        const TPoint2D t = RotatePoint2D(r.A, {p.x, p.y}, r.angle);
        r.points.push_back({i, t.X, t.Y, p.active == 1});
    }
    return r;
}

// Builds a fresh drawing on each call, so nothing from an earlier rotation is carried over.
// Besides the drawing it returns the plan's extent, which showRotationReference needs for the
// length of its line. S is the radius of the circles around the points.
OriginalPlot plotOriginalScenario(const Input& input, scenario_plot::PlotWhat what, double S) {
    namespace sd = scenario_drawing;
    namespace td = tool_drawings;
    OriginalPlot plot;
    plot.drawing = std::make_shared<plat::cad::Drawing>();
    plat::cad::Drawing& d = *plot.drawing;
    d.layerByName(n(sd::kDefaultLayer));
    // Each flag is defined by excluding the opposite choice, so any value other than the two
    // tested here draws both points and plan.
    const bool points = what != scenario_plot::PlotWhat::MinePlan;
    const bool plan = what != scenario_plot::PlotWhat::PredictionPoints;
    if (points && input.predPointsOpt > 0)
        for (const Point& p : input.points) {
            td::addPoint(d, n(sd::kLayerPoints), p.x, p.y, p.z);
            // The circle's colour shows the state of the point: black for active, red for any
            // other value.
            td::addCircle(d, n(sd::kLayerPointCircles), p.x, p.y, S, p.active == 1 ? sd::black() : sd::red());
        }
    // Parcels are drawn only when the scenario's plan option is 1. Otherwise drawStoredParcels is
    // not called and the extent keeps its initial value.
    if (plan && input.minePlanOpt == 1)
        td::drawStoredParcels(d, input.parcels, plot.extent);
    return plot;
}

void showRotationReference(plat::cad::Drawing& drawing, const TPoint2D& A, const TPoint2D& B,
                           Direction direction, const tool_drawings::PlanExtent& extent, double S,
                           plat::Feedback* feedback) {
    namespace sd = scenario_drawing;
    namespace td = tool_drawings;
    // Besides the old reference, an earlier rotation is removed from the drawing, because it was
    // computed for the previous edge or direction and would contradict the new markers.
    for (const char* layer :
         {td::kLayerRotatedPanels, td::kLayerRotatedPanelsNotActive, td::kLayerRotatedPoints,
          td::kLayerRotatedPointsNotActive, td::kLayerRotatedCircles, td::kLayerRotationInfo})
        td::DeleteAllEntities(drawing, n(layer), feedback);
    const QString info = n(td::kLayerRotationInfo);
    // The start of the edge gets two red circles and its end two black ones, with radii S and 2 *
    // S, so the sense of the edge can be read from the plot.
    td::addCircle(drawing, info, A.X, A.Y, S, sd::red());
    td::addCircle(drawing, info, A.X, A.Y, 2 * S, sd::red());
    td::addCircle(drawing, info, B.X, B.Y, S, sd::black());
    td::addCircle(drawing, info, B.X, B.Y, 2 * S, sd::black());
    const double w = std::abs(extent.width());
    const double h = std::abs(extent.height());
    const TPoint2D d = directionVector(direction);
    // The line from A is as long as the plan is wide for West and East, or as high as the plan for
    // South and North. With A = (100, 50), a width of 400 and West it ends at (-300, 50).
    const double length = (direction == Direction::West || direction == Direction::East) ? w : h;
    td::addOutline(drawing, info, {{A.X, A.Y, 0.0}, {A.X + d.X * length, A.Y + d.Y * length, 0.0}}, false,
                   sd::red());
}

void drawRotation(plat::cad::Drawing& drawing, const Input& input, const Rotation& rotation, double S,
                  plat::Feedback* feedback) {
    namespace sd = scenario_drawing;
    namespace td = tool_drawings;
    // Clearing first keeps repeated rotations from piling up. The rotation info layer is left out
    // of this list, so the markers set by showRotationReference stay visible beside the result.
    for (const char* layer :
         {td::kLayerRotatedPanels, td::kLayerRotatedPanelsNotActive, td::kLayerRotatedPoints,
          td::kLayerRotatedPointsNotActive, td::kLayerRotatedCircles})
        td::DeleteAllEntities(drawing, n(layer), feedback);
    for (const TurnedOutline& o : rotation.outlines) {
        const int index =
            td::addOutline(drawing, n(o.active ? td::kLayerRotatedPanels : td::kLayerRotatedPanelsNotActive),
                           o.vertices, true, sd::red());
        // The outline is tagged with the database id of its parcel, not with its list index. The
        // entity is changed as a local copy, so it has to be put back with replaceEntity for the
        // tag to take effect.
        plat::cad::Entity e = drawing.entity(index);
        e.tag = input.parcels[std::size_t(o.parcelIndex)].id;
        drawing.replaceEntity(index, std::move(e));
    }
    for (const TurnedPoint& p : rotation.points) {
        td::addPoint(drawing, n(p.active ? td::kLayerRotatedPoints : td::kLayerRotatedPointsNotActive), p.x,
                     p.y, input.points[std::size_t(p.pointIndex)].z);
        td::addCircle(drawing, n(td::kLayerRotatedCircles), p.x, p.y, S, sd::red());
    }
}

// Maps option 1 of a polygonal parcel to 3 for a rectangle and leaves other values as they are.
// The panel insert in saveNewScenario applies the same rule in SQL, so the two must be changed
// together.
int rectEdgeEffectOpt(int parcelEdgeEffectOpt) {
    return parcelEdgeEffectOpt == 1 ? 3 : parcelEdgeEffectOpt;
}

// Works out all that saveNewScenario will write without touching the database, and throws if there
// is no rotation or no outline. The input must be the one the rotation was computed from, since
// points and parcels are found by index.
SavePlan planSave(const Input& input, const std::optional<Rotation>& rotation) {
    if (!rotation)
        throw plat::Error(n(kMsgNoRotation));
    if (rotation->outlines.empty())
        throw plat::Error(n(kMsgNoOutline));
    SavePlan plan;
    plan.descr = QStringLiteral("Rotated Scenario: ") + input.code;
    // Only the stored angle is rounded to four decimals; the coordinates were computed with the
    // full angle, so this rounding does not shift them.
    plan.angleDegrees = plat::format::roundToDecimals(rotation->angleDegrees(), 4);
    plan.direction = int(rotation->direction);

    // Every text is checked before anything is written: a value that does not fit its column would
    // otherwise fail the save half-way.
    QStringList tooLong;
    const QString prefix = n(kPointPrefix);
    for (const TurnedPoint& t : rotation->points) {
        const Point& p = input.points[std::size_t(t.pointIndex)];
        NewPoint np;
        np.pointIndex = t.pointIndex;
        np.code = prefix + p.code;
        np.descr = prefix + p.descr;
        // Texts that are too long are collected rather than thrown at once, so the user gets the
        // whole list in one message. The prefix counts towards the length, which is why the
        // message gives the limit less the prefix.
        if (np.code.size() > kPointCodeLength)
            tooLong << QStringLiteral("the code of point %1 (at most %2 characters behind \"%3\")")
                           .arg(p.code)
                           .arg(kPointCodeLength - prefix.size())
                           .arg(prefix);
        if (np.descr.size() > kPointDescrLength)
            tooLong << QStringLiteral("the description of point %1 (at most %2 characters behind \"%3\")")
                           .arg(p.code)
                           .arg(kPointDescrLength - prefix.size())
                           .arg(prefix);
        // Point coordinates are stored with four decimals, so 1234.56789 becomes 1234.5679. The
        // panel bounds further down are not rounded.
        np.x = plat::format::roundToDecimals(t.x, 4);
        np.y = plat::format::roundToDecimals(t.y, 4);
        if (!std::isfinite(np.x) || !std::isfinite(np.y))
            throw plat::Error(
                QStringLiteral("Point %1 has no valid coordinates. Nothing was written.").arg(p.code));
        plan.points.push_back(np);
    }

    int j = 0;
    // Outlines are taken from last to first, so the numbering runs against the parcel order: of
    // three outlines, the third becomes "Rect #1" and the first "Rect #3".
    for (auto it = rotation->outlines.rbegin(); it != rotation->outlines.rend(); ++it) {
        ++j;
        const Parcel& parcel = input.parcels[std::size_t(it->parcelIndex)];
        NewPanel np;
        np.parcelIndex = it->parcelIndex;
        np.active = it->active ? 1 : 0;
        // The rectangle is the bounding box of the turned outline. The starting values lie far
        // outside plan coordinates, so the first vertex replaces them. Corners (0, 0), (10, 2),
        // (8, 12) and (-2, 10) give west -2, east 10, south 0 and north 12, which is larger than
        // the outline itself because its sides are not parallel to the axes. S is the south bound
        // here and hides the namespace alias of that name.
        double W = 1e20, S = 1e20, E = -1e20, N = -1e20;
        for (const plat::cad::Point3& v : it->vertices) {
            W = std::min(W, v.x);
            E = std::max(E, v.x);
            S = std::min(S, v.y);
            N = std::max(N, v.y);
        }
        np.west = W;
        np.east = E;
        np.south = S;
        np.north = N;
        if (!std::isfinite(W) || !std::isfinite(E) || !std::isfinite(S) || !std::isfinite(N))
            throw plat::Error(
                QStringLiteral("Parcel %1 has no valid coordinates. Nothing was written.").arg(parcel.code));
        np.code = QStringLiteral("Rect #%1").arg(j);
        // front() needs at least one vertex, which holds because rotate makes no outline for an
        // empty parcel. These are the coordinates as read, before the turn.
        const Vertex& first = parcel.vertices.front();
        np.descr = np.code + QStringLiteral("; Dir=%1").arg(plan.direction) +
                   QStringLiteral(";Rotation=CCW") + QStringLiteral(";BaseX=") + fmt("%10.2f", first.x) +
                   QStringLiteral(";BaseY=") + fmt("%10.2f", first.y);
        if (np.descr.size() > kPanelDescrLength)
            tooLong << QStringLiteral("the description of the rectangle of parcel %1").arg(parcel.code);
        plan.panels.push_back(np);
    }
    if (!tooLong.isEmpty())
        throw plat::Error(QStringLiteral("The new scenario cannot be saved: these texts do not fit their "
                                         "columns:\n") +
                          tooLong.join(QLatin1Char('\n')) +
                          QStringLiteral("\nShorten them in the source scenario. Nothing was written."));
    return plan;
}

// Writes the scenario row first, because points and panels need its id, then the points, the
// panels and finally the counts, all in one transaction. The source scenario is only read.
// Feedback may be null, in which case progress is not reported.
SaveResult saveNewScenario(plat::db::Database& db, const Input& input, const SavePlan& plan,
                           plat::Feedback* feedback) {
    auto log = [&](const QString& line) {
        if (feedback)
            feedback->pushInfo(line);
    };
    plat::db::RunTransaction run(
        db, QStringLiteral("The rotated scenario of %1 could not be saved").arg(input.code));
    return run.guard([&] {
        plat::db::Transaction& t = run.transaction();
        SaveResult result;
        // The code is looked up among the scenarios of the same project and in the same
        // transaction that inserts the new row.
        result.code = NextUniqueCodeInParent(t, n(S::SC_CODE), n(S::kTable), n("Scenario"), 2, n(S::SC_PR_ID),
                                             input.projectId);
        {
            // The literals 1, 0, 1 fill the active, mine plan and prediction point options in that
            // order. A plan option of 0 sets the new scenario apart from the polygonal plan, which
            // plotOriginalScenario draws for option 1.
            plat::db::Statement s(
                &t, QStringLiteral("insert into %1 (%2) values (:CODE, :DESCR, :PR_ID, :UNITS, 1, 0, "
                                   "1) returning %3")
                        .arg(n(S::kTable),
                             columnList({S::SC_CODE, S::SC_DESCR, S::SC_PR_ID, S::SC_UNITS, S::SC_ACTIVE_OPT,
                                         S::SC_MINE_PLAN_OPT, S::SC_PRED_POINTS_OPT}),
                             n(S::SC_ID)));
            s.param(n("CODE")).setString(result.code);
            s.param(n("DESCR")).setString(plan.descr);
            s.param(n("PR_ID")).setInteger(input.projectId);
            s.param(n("UNITS")).setInteger(input.units);
            s.execute();
            // The generated id comes back through the returning clause, so it is read from the
            // statement right after execute.
            result.scenarioId = int(s.asInt64(0));
        }

        // A row of the new scenario whose other columns come from row sourceId of the source
        // scenario; a source row gone meanwhile is reported under the table's name.
        auto insertCopy = [&](plat::db::Statement& insert, const QString& code, const QString& descr,
                              int sourceId, const char* table) {
            // Sets the parameters that the point and panel inserts share; the caller must have set
            // the statement's own ones before. SRC_SC ties the source row to the source scenario,
            // so an id that now belongs elsewhere copies nothing and fails the row count check.
            insert.param(n("SC_ID")).setInteger(result.scenarioId);
            insert.param(n("CODE")).setString(code);
            insert.param(n("DESCR")).setString(descr);
            insert.param(n("SRC")).setInteger(sourceId);
            insert.param(n("SRC_SC")).setInteger(input.scenarioId);
            insert.execute();
            run.requireRows(insert, 1, n(table));
        };

        log(n(kMsgSavingPoints));
        // The copied columns are taken from the source row itself, so they keep their values exactly.
        const QString copiedPointColumns = columnList(
            {SP::SP_ACTIVE_OPT, SP::SP_DYNAMIC_OPT, SP::SP_SLOPE_CORR_OPT, SP::SP_ORDER,
             SP::SP_SLOPE_ASPECT_ANGLE, SP::SP_SLOPE_ANGLE, SP::SP_Z, SP::SP_SU_MEASURED, SP::SP_VX_MEASURED,
             SP::SP_VY_MEASURED, SP::SP_TX_MEASURED, SP::SP_TY_MEASURED, SP::SP_EX_MEASURED,
             SP::SP_EY_MEASURED, SP::SP_EM_MEASURED, SP::SP_EG_MEASURED, SP::SP_DATE_MEASURED});
        // The select list must match the insert columns position by position: seven values for the
        // listed columns, the last being the constant 1 for the rotation flag, then the copied
        // columns. The same text %3 is used on both sides, so those cannot get out of step.
        plat::db::Statement point(
            &t, QStringLiteral(
                    "insert into %1 (%2, %3) select cast(:SC_ID as integer), cast(:CODE as varchar(20)), "
                    "cast(:DESCR as varchar(100)), cast(:X as double precision), cast(:Y as double "
                    "precision), cast(:ANGLE as double precision), 1, %3 from %1 where %4 = :SRC and "
                    "%5 = :SRC_SC")
                    .arg(n(SP::kTable),
                         columnList({SP::SP_SC_ID, SP::SP_CODE, SP::SP_DESCR, SP::SP_X, SP::SP_Y,
                                     SP::SP_ROT_ANGLE, SP::SP_ROT_FLG}),
                         copiedPointColumns, n(SP::SP_ID), n(SP::SP_SC_ID)));
        int count = 0;
        for (const NewPoint& p : plan.points) {
            point.param(n("X")).setDouble(p.x);
            point.param(n("Y")).setDouble(p.y);
            // Every point gets the same angle in degrees, as the whole scenario was turned once.
            point.param(n("ANGLE")).setDouble(plan.angleDegrees);
            insertCopy(point, p.code, p.descr, input.points[std::size_t(p.pointIndex)].id, SP::kTable);
            log(QStringLiteral("Added Point: %1").arg(++count));
        }

        log(n(kMsgSavingPanels));
        // Copies a polygonal parcel's row into a table with other column names, so the two column
        // lists are matched by position alone. A column added to one must be added at the same
        // place in the other. The nine cast parameters come first, then the copied parcel values,
        // and last the edge effect option, with 1 turned into 3, and its average.
        plat::db::Statement panel(
            &t,
            QStringLiteral("insert into %1 (%2) select cast(:SC_ID as integer), cast(:CODE as varchar(20)), "
                           "cast(:DESCR as varchar(100)), cast(:ACTIVE as integer), cast(:DIR as integer), "
                           "cast(:W as double precision), cast(:E as double precision), cast(:S as double "
                           "precision), cast(:N as double precision), %3, case when %4 = 1 then 3 else %4 "
                           "end, %5 from %6 where %7 = :SRC and %8 = :SRC_SC")
                .arg(n(RP::kTable),
                     columnList({RP::RP_SC_ID,
                                 RP::RP_CODE,
                                 RP::RP_DESCR,
                                 RP::RP_ACTIVE_OPT,
                                 RP::RP_DYNAMIC_ADV_DIRECTION,
                                 RP::RP_WEST_BOUNDARY,
                                 RP::RP_EAST_BOUNDARY,
                                 RP::RP_SOUTH_BOUNDARY,
                                 RP::RP_NORTH_BOUNDARY,
                                 RP::RP_PARCEL_OPT,
                                 RP::RP_ELEVATION,
                                 RP::RP_EXTR_THICKNESS,
                                 RP::RP_SUBS_FACTOR,
                                 RP::RP_SUBS_FACTOR_AUTO_CALC,
                                 RP::RP_SUBS_FACTOR_OPT,
                                 RP::RP_SUBS_FACTOR_PANEL_OPT,
                                 RP::RP_PERCENT_HARDROCK,
                                 RP::RP_BS_STRAIN,
                                 RP::RP_TANB,
                                 RP::RP_SLOPE_COEFF,
                                 RP::RP_EDGE_EFFECT_OPT,
                                 RP::RP_EDGE_EFFECT_AVERAGE}),
                     columnList({PP::PP_PARCEL_OPT, PP::PP_ELEVATION, PP::PP_EXTR_THICKNESS,
                                 PP::PP_SUBS_FACTOR, PP::PP_SUBS_FACTOR_AUTO_CALC, PP::PP_SUBS_FACTOR_OPT,
                                 PP::PP_SUBS_FACTOR_PANEL_OPT, PP::PP_PERCENT_HARDROCK, PP::PP_BS_STRAIN,
                                 PP::PP_TANB, PP::PP_SLOPE_COEFF}),
                     n(PP::PP_EDGE_EFFECT_OPT), n(PP::PP_EDGE_EFFECT_AVERAGE), n(PP::kTable), n(PP::PP_ID),
                     n(PP::PP_SC_ID)));
        int j = 0;
        for (const NewPanel& p : plan.panels) {
            // The state comes from the plan, which reduces it to 1 or 0, whereas for points the
            // source column is copied as it stands.
            panel.param(n("ACTIVE")).setInteger(p.active);
            panel.param(n("DIR")).setInteger(plan.direction);
            panel.param(n("W")).setDouble(p.west);
            panel.param(n("E")).setDouble(p.east);
            panel.param(n("S")).setDouble(p.south);
            panel.param(n("N")).setDouble(p.north);
            insertCopy(panel, p.code, p.descr, input.parcels[std::size_t(p.parcelIndex)].id, PP::kTable);
            log(QStringLiteral("Added Panel: %1").arg(++j));
        }
        // Must follow the inserts, as the counts concern the rows just added, and precede the
        // commit, so that rows and counts become visible together.
        scenario_editor::updateScenarioCounts(t, result.scenarioId);
        run.commit();
        return result;
    });
}

} // namespace kelb::rotate_scenario
