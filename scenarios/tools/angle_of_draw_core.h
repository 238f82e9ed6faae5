// "Angle of Draw Calculations" without widgets: the angle between the vertical at a parcel edge
// and the line from the edge at seam level to a surface point where subsidence ends, from the
// point's horizontal distance to the edge and its depth of cover; the points the form lists, the
// cross-section it draws, and the result stored on the point in one transaction.
#pragma once

#include "app/kelb_types.h"
#include "platform/cad/drawing.h"
#include "scenarios/scenarios_core.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb::angle_of_draw {

using scenario_editor::RecordRef;

inline constexpr char kCaption[] = "Angle of Draw Calculations";
inline constexpr char kMsgNoPoints[] =
    "There are no points in the dataset that are active and enabled for angle of draw calculations";
inline constexpr char kMsgZeroNotNumber[] = "Zero Subsidence is not a number";
inline constexpr char kMsgTooFewVertices[] = "Polygonal mine plans should have more than 3 points";

/// The default "Zero Subsidence" threshold: "0.03" for English units (0), "0.01" for metric (1).
QString defaultZeroSubsidence(int units);

/// The listed points: the scenario's active points enabled for the angle of draw, in SP_ORDER
/// order; with \p threshold only those whose absolute measured subsidence is not above its absolute
/// value (a point without measured subsidence is then not listed). Parameters :SC_ID and, with a
/// threshold, :ZERO_S.
QString pointListSql(bool filtered);

/// The angle of draw in degrees: atan(W / H) for the distance W to the rib and the overburden H;
/// 90 when H is 0; negative when the seam lies above the surface point (H < 0).
double AngleOfDraw(double W, double H);

/// The point as the calculation reads it (NULL values stay NULL).
struct DrawPoint {
    int id = 0;
    QString code;
    QVariant x, y, z, zCoal, su;
};

/// The cross-section of one calculation, in its own plane: the horizontal axis the distance from
/// the rib towards the point, the vertical axis the height above the point's seam elevation.
struct CrossSection {
    /// The seam (0, 0), (0, t), (-100, t), (-100, 0), closed; t the parcel's extraction thickness.
    std::vector<TPoint2D> seam;
    /// The draw line (0, H), (0, 0), (W, H), open.
    std::vector<TPoint2D> drawLine;
    /// The surface from (-W, H) to (2 W, H).
    std::vector<TPoint2D> surface;
    /// The point at (W, H).
    TPoint2D point;
};

/// The result for one point and one edge from A to B.
struct AngleOfDrawResult {
    double H = 0.0; ///< SP_Z - SP_Z_COAL
    double W = 0.0; ///< DistanceToSegment of (SP_X, SP_Y) to the edge
    double angle = 0.0;
    double su = 0.0; ///< SP_SU_MEASURED (NULL as 0)
    /// The lines of the "Calculations" page.
    QStringList lines;
    CrossSection section;
};

/// Why the point cannot be used, or nothing: it lacks X, Y, the surface elevation or the seam
/// elevation (a missing value would read as 0 and give a wrong angle).
std::optional<QString> pointRefusal(const DrawPoint& point);

/// The calculation for \p point and the edge from \p A to \p B; \p lengthSuffix is the unit
/// caption (" (ft)" or " (m)"), \p thickness the parcel's PP_EXTR_THICKNESS (NULL as 0).
/// \throws plat::Error with pointRefusal's message for a point it refuses.
AngleOfDrawResult CalcAngleOfDrawForPoint(const DrawPoint& point, const TPoint2D& A, const TPoint2D& B,
                                          const QString& lengthSuffix, double thickness);

/// The edge on the scenario's plot: the layer "_KELB_Curr_Edge" cleared, red circles of radius S
/// and 2 S around A, black ones around B, and the open outline from A to B.
/// The clearing traces itself in the debug lines of \p feedback (may be null).
void ShowCurrentEdge(plat::cad::Drawing& drawing, const TPoint2D& A, const TPoint2D& B, double S,
                     plat::Feedback* feedback = nullptr);

/// The cross-section drawing of \p result, every entity on "_KELB_Cross_Sect" in black: the seam,
/// the draw line, the surface, a circle of radius S around the point and the labels "SU=" (at the
/// point, turned 45 degrees), "Angle=" (at a quarter of the draw line, turned 90 minus the angle),
/// "H=" (left of the rib, turned 90) and "r=" (above the surface), each 2 S high.
std::shared_ptr<plat::cad::Drawing> crossSectionDrawing(const AngleOfDrawResult& result, double S);

/// The vertex after the one at \p index of a vertex list, the first after the last.
std::size_t nextVertex(std::size_t index, std::size_t count);

/// Stores W in SP_DIST_TO_RIB and the angle in SP_ANGLE_OF_DRAW of the point (as the general
/// number format writes them), in one transaction committed when done.
/// \throws plat::DbError, plat::db::ConcurrentChangeError (the point is gone).
void storeAngleOfDraw(plat::db::Database& db, const RecordRef& scenario, const RecordRef& point,
                      const AngleOfDrawResult& result);

/// Whether the scenario has a point that is active and enabled for the angle of draw.
bool anyDrawPoint(plat::db::Database& db, int scenarioId);

} // namespace kelb::angle_of_draw
