// "Create Grid Elevations" without widgets: the inclined plane of a prediction grid (reference
// point, strike, dip angle and dip direction stored on its GRID_POINTS row) and the elevations it
// gives the grid's nodes, written in one transaction.
#pragma once

#include "app/kelb_types.h"
#include "platform/cad/drawing.h"
#include "scenarios/scenarios_core.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace kelb::dipping_grid {

using scenario_editor::RecordRef;

inline constexpr char kCaption[] = "Create Grid Elevations";
inline constexpr char kMsgDipTooSteep[] = "Dip should be less than 80 degrees";
/// The steepest dip accepted, in degrees either way.
inline constexpr double kMaxDip = 80.0;

/// A plane through the reference point P0 = (X0, Y0, Z0) with the slopes a along X and b along Y.
/// Held in double precision, so reference points at UTM-sized coordinates keep their decimals.
struct DipPlane {
    double X0 = 0, Y0 = 0, Z0 = 0;
    double a = 0, b = 0;
};

/// The plane falling by tan(dip) per unit of distance towards the azimuth \p dipDirection
/// (degrees clockwise from north) and level along the line at right angles to it:
/// a = -sin d sin r / cos d, b = -sin d cos r / cos d. The strike takes no part.
DipPlane BuildDipPlane(double X0, double Y0, double Z0, double strike, double dip, double dipDirection);
/// Z0 + a (x - X0) + b (y - Y0).
double PlaneElevation(const DipPlane& plane, double x, double y);

/// The dip directions offered for \p strike (the right-hand rule first, then its opposite):
/// strike + 90 and strike + 270, each written with "%.2f", not brought into 0 to 360.
QStringList dipDirectionChoices(double strike);

/// The grid's row as the calculation reads it (NULL numbers stay NULL).
struct GridPlaneRecord {
    RecordRef grid;
    int active = 0;
    QVariant xmin, xmax, xstep, ymin, ymax, ystep, columns, rows;
    QVariant X0, Y0, Z0, strike, dip, dipDirection;
};
/// The grid \p gridId's row. \throws plat::DbError; plat::db::ConcurrentChangeError when the grid
/// is not there (another user deleted it).
GridPlaneRecord readGridPlane(plat::db::Transaction& transaction, int gridId);

/// The statements the form's grid dataset posts its plane with: the reference point, strike, dip
/// and dip direction of the row (key parameter OLD_GP_ID), and the row read back (GP_ID).
QString gridPlaneModifySql();
QString gridPlaneRefreshSql();

/// Why the plane cannot be used, or nothing: a dip steeper than 80 degrees either way ("Dip should
/// be less than 80 degrees"); a plane value or grid definition value not given (the plane would
/// silently put every node at elevation 0); a grid definition the nodes cannot be placed by.
std::optional<QString> planeRefusal(const GridPlaneRecord& record);

/// The strike line drawn from the reference point: towards the azimuth of the strike, as long as
/// the larger of Xmax - X0 and Ymax - Y0.
struct StrikeLine {
    TPoint from, to;
};
StrikeLine strikeLine(const GridPlaneRecord& record);

/// What one calculation did.
struct GridElevationRun {
    /// Grid positions of the definition the calculation visited (0 for an inactive grid).
    int processed = 0;
    /// Positions whose node row is missing (the grid's nodes do not cover its definition).
    int missing = 0;
    DipPlane plane;
};

/// Gives every node of the active grid the plane's elevation (GPD_Z, as "%.4f" writes it), by
/// column and row of the grid's definition, in one transaction committed when complete; an
/// inactive grid is left as it is. "Processed n points" goes to \p feedback every
/// ProgressStep(columns) positions and at the end. A refused plane throws plat::Error with its
/// message and writes nothing. GP_ELEVATION_AVG is not changed.
/// \throws plat::Error, plat::DbError, plat::db::ConcurrentChangeError.
GridElevationRun calcGridElevations(plat::db::Database& db, const RecordRef& scenario, const RecordRef& grid,
                                    plat::Feedback* feedback = nullptr);

/// What "Calculate Elevations" adds to the plot: the layers "_KELB_Point_Elevations" and
/// "_KELB_Grid_Plane" cleared, a blue circle of radius 2 S around the reference point and the blue
/// strike line on "_KELB_Grid_Plane", and for an active grid with \p labels a red label at every
/// node with its elevation as a whole number, 2 S high, turned by \p angle degrees.
/// The clearing of the two layers traces itself in the debug lines of \p feedback (may be null).
void drawGridElevations(plat::cad::Drawing& drawing, const GridPlaneRecord& record, const DipPlane& plane,
                        double S, bool labels, double angle, plat::Feedback* feedback = nullptr);

/// The launcher's check that the grid's nodes exist: "Grid not initialized. Assign average
/// elevation to grid points to proceed" without nodes, "Grid points do not match grid definition.
/// Assign average elevation to grid points to proceed" when their number is not columns x rows
/// (NULLs as 0); nothing when they match.
std::optional<QString> nodesRefusal(qint64 nodes, const QVariant& columns, const QVariant& rows);
/// The number of stored nodes of grid \p gridId ("select count(*) from grid_point_details where
/// gpd_gp_id = " the grid's key, bound). \throws plat::DbError.
qint64 storedNodeCount(plat::db::Database& db, int gridId);

/// The message of positions without a node, or nothing when every position had one.
std::optional<QString> missingNodesMessage(const GridElevationRun& run, const QString& gridCode);

} // namespace kelb::dipping_grid
