// The angle of draw of a point to a parcel edge.
#include "scenarios/tools/angle_of_draw_core.h"

#include "platform/feedback/feedback.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "scenarios/scenarios_datasets.h"
#include "scenarios/tools/tool_drawings_core.h"

#include <cmath>
#include <numbers>

namespace kelb::angle_of_draw {

namespace {

namespace SP = kelb::schema::SCAT_POINTS;
using scenarios_sql::n;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Rounds for display only: the report lines and labels show two decimals while AngleOfDrawResult
// keeps the full values, so 26.565 degrees is never stored as its printed text.
QString f2(double value) {
    return plat::format::format(u"%.2f", {value});
}

// The filter of the points the angle of draw is calculated for: the scenario's (parameter SC_ID)
// active points marked for it.
QString drawPointFilter() {
    // pointListSql and anyDrawPoint share this condition, so the check for usable points and the
    // unfiltered list agree on which points count. Every statement built on it must bind SC_ID.
    return QStringLiteral("%1 = :SC_ID and %2 = 1 and %3 = 1")
        .arg(n(SP::SP_SC_ID), n(SP::SP_ACTIVE_OPT), n(SP::SP_ANGLE_DRAW_OPT));
}

} // namespace

QString defaultZeroSubsidence(int units) {
    return units == 1 ? s("0.01") : s("0.03");
}

QString pointListSql(bool filtered) {
    // The pieces go in through one arg call, which replaces all markers in a single pass, so text
    // already inserted is not searched for markers again. With the filter, both sides are taken as
    // absolute values: a threshold of -0.03 works as 0.03, lists a point with -0.02 and drops one
    // with 0.05. SP_ID breaks ties between points of equal SP_ORDER, which keeps the order stable.
    return QStringLiteral("select %1 from %2 where %3%4 order by %5, %6")
        .arg(columnList({SP::SP_ID, SP::SP_CODE, SP::SP_ORDER, SP::SP_X, SP::SP_Y, SP::SP_Z, SP::SP_Z_COAL,
                         SP::SP_SU_MEASURED, SP::SP_DIST_TO_RIB, SP::SP_ANGLE_OF_DRAW}),
             n(SP::kTable), drawPointFilter(),
             filtered ? QStringLiteral(" and abs(%1) <= abs(cast(:ZERO_S AS DOUBLE PRECISION))")
                            .arg(n(SP::SP_SU_MEASURED))
                      : QString(),
             n(SP::SP_ORDER), n(SP::SP_ID));
}

double AngleOfDraw(double W, double H) {
    // The test comes before the division because W / H with both at 0 would give NaN. Otherwise
    // the sign of H carries through: W = 100 and H = 200 give 26.57 degrees, W = 100 and H = -200
    // give -26.57.
    if (H == 0.0)
        return 90.0;
    return std::atan(W / H) * 180.0 / std::numbers::pi;
}

// Collects every missing value before answering, so one message names them all: without X and seam
// elevation it reads "has no coordinates and seam elevation". Missing subsidence is no reason to
// refuse, as the angle does not depend on it.
std::optional<QString> pointRefusal(const DrawPoint& p) {
    QStringList missing;
    if (p.x.isNull() || p.y.isNull())
        missing << s("coordinates");
    if (p.z.isNull())
        missing << s("surface elevation");
    if (p.zCoal.isNull())
        missing << s("seam elevation");
    if (missing.isEmpty())
        return std::nullopt;
    return QStringLiteral("Point %1 has no %2: its angle of draw cannot be calculated.")
        .arg(p.code.trimmed(), missing.join(s(" and ")));
}

AngleOfDrawResult CalcAngleOfDrawForPoint(const DrawPoint& p, const TPoint2D& A, const TPoint2D& B,
                                          const QString& u, double thickness) {
    if (const auto refusal = pointRefusal(p))
        throw plat::Error(*refusal);
    AngleOfDrawResult r;
    const double z = p.z.toDouble(), zCoal = p.zCoal.toDouble();
    // The overburden keeps its sign. With a surface at 500 and a seam at 300, H is 200; a point at
    // W = 100 then gets atan(100 / 200), or 26.57 degrees.
    r.H = z - zCoal;
    r.W = DistanceToSegment({p.x.toDouble(), p.y.toDouble()}, A, B);
    r.angle = AngleOfDraw(r.W, r.H);
    const double su = p.su.isNull() ? 0.0 : p.su.toDouble();
    r.su = su;
    r.lines << s("Point: ") + p.code.trimmed() << s("Surface Elevation") + u + s(": ") + f2(z)
            << s("Seam Elevation") + u + s(": ") + f2(zCoal) << s("Overburden") + u + s(": ") + f2(r.H)
            << s("Distance to Rib") + u + s(": ") + f2(r.W) << s("Subsidence") + u + s(": ") + f2(su)
            << s("Angle (deg):") + f2(r.angle);
    // The section puts the rib at x = 0 and the seam floor at y = 0, with the seam reaching 100
    // units to the left in either unit system. For W = 100 and H = 200 the draw line runs (0,
    // 200), (0, 0), (100, 200) and the surface from -100 to 200, so the point lies on both.
    r.section.seam = {{0, 0}, {0, thickness}, {-100, thickness}, {-100, 0}};
    r.section.drawLine = {{0, r.H}, {0, 0}, {r.W, r.H}};
    r.section.surface = {{-r.W, r.H}, {2 * r.W, r.H}};
    r.section.point = {r.W, r.H};
    return r;
}

void ShowCurrentEdge(plat::cad::Drawing& drawing, const TPoint2D& A, const TPoint2D& B, double S,
                     plat::Feedback* feedback) {
    namespace td = kelb::tool_drawings;
    const QString layer = s(td::kLayerCurrEdge);
    // Clearing the layer first leaves one marked edge on the plot however often the selection
    // changes.
    td::DeleteAllEntities(drawing, layer, feedback);
    for (double radius : {S, 2 * S}) {
        td::addCircle(drawing, layer, A.X, A.Y, radius, scenario_drawing::red());
        td::addCircle(drawing, layer, B.X, B.Y, radius, scenario_drawing::black());
    }
    td::addOutline(drawing, layer, {{A.X, A.Y, 0.0}, {B.X, B.Y, 0.0}}, false, scenario_drawing::black());
}

std::shared_ptr<plat::cad::Drawing> crossSectionDrawing(const AngleOfDrawResult& r, double S) {
    namespace td = kelb::tool_drawings;
    auto drawing = std::make_shared<plat::cad::Drawing>();
    plat::cad::Drawing& d = *drawing;
    const QString layer = s(td::kLayerCrossSect);
    // Lifts the flat section points to elevation 0, as the drawing takes three-dimensional
    // vertices.
    const auto outline = [&](const std::vector<TPoint2D>& points, bool closed) {
        std::vector<plat::cad::Point3> v;
        for (const TPoint2D& p : points)
            v.push_back({p.X, p.Y, 0.0});
        td::addOutline(d, layer, v, closed, scenario_drawing::black());
    };
    outline(r.section.seam, true);
    // Left open: closing it would add a side from the point back to (0, H), along the surface.
    outline(r.section.drawLine, false);
    outline(r.section.surface, false);
    td::addCircle(d, layer, r.W, r.H, S, scenario_drawing::black());
    td::addLabel(d, layer, r.W, r.H, s("SU=") + f2(r.su), 2 * S, 45.0);
    // The text runs parallel to the draw line. The angle is measured from the vertical and the
    // rotation from the horizontal, so 26.57 degrees turns the label by 63.43.
    td::addLabel(d, layer, r.W / 4, r.H / 4, s("Angle=") + f2(r.angle), 2 * S, 90.0 - r.angle);
    td::addLabel(d, layer, -2.5 * S, r.H / 3, s("H=") + f2(r.H), 2 * S, 90.0);
    td::addLabel(d, layer, r.W / 3, r.H + 2.5 * S, s("r=") + f2(r.W), 2 * S, 0.0);
    return drawing;
}

std::size_t nextVertex(std::size_t index, std::size_t count) {
    // With 4 vertices, 2 leads to 3 and 3 back to 0. An empty list also gives 0, which is no valid
    // index there, so the caller checks the size first.
    return count == 0 || index + 1 >= count ? 0 : index + 1;
}

void storeAngleOfDraw(plat::db::Database& db, const RecordRef& scenario, const RecordRef& point,
                      const AngleOfDrawResult& result) {
    // Checked before the transaction starts, so a NaN or infinite value never reaches the update.
    if (!std::isfinite(result.W) || !std::isfinite(result.angle))
        throw plat::Error(s("The angle of draw is not a number. Nothing was stored."));
    scenario_editor::inCommand(
        db, QStringLiteral("The angle of draw of point %1 could not be stored").arg(point.code),
        [&](plat::db::RunTransaction& command) {
            // The scenario is part of the condition, so a point ID belonging to another scenario
            // matches no row.
            plat::db::Statement u(
                &command.transaction(),
                QStringLiteral("update %1 set %2 = :W, %3 = :A where %4 = :SP_ID and %5 = :SC_ID")
                    .arg(n(SP::kTable), n(SP::SP_DIST_TO_RIB), n(SP::SP_ANGLE_OF_DRAW), n(SP::SP_ID),
                         n(SP::SP_SC_ID)));
            u.param(s("W")).setDouble(plat::format::roundToSignificant(result.W, 15));
            u.param(s("A")).setDouble(plat::format::roundToSignificant(result.angle, 15));
            u.param(s("SP_ID")).setInteger(point.id);
            u.param(s("SC_ID")).setInteger(scenario.id);
            u.execute();
            // An update that matches no row is not an SQL error, so the count is checked here,
            // inside the command.
            command.requireRows(u, 1, n(SP::kTable));
        });
}

bool anyDrawPoint(plat::db::Database& db, int scenarioId) {
    plat::db::ReadSnapshot read(db);
    plat::db::Statement q(
        &read.transaction(),
        QStringLiteral("select count(*) from %1 where %2").arg(n(SP::kTable), drawPointFilter()));
    q.param(s("SC_ID")).setInteger(scenarioId);
    q.open();
    // The answer is taken before the statement is closed, as the row cannot be read afterwards.
    const bool any = !q.eof() && q.asInt64(0) > 0;
    q.close();
    return any;
}

} // namespace kelb::angle_of_draw
