// Elevations and surface slopes in the scenario editor without widgets: the average elevation of
// a polygonal parcel from its vertices, one elevation for selected scattered points, and the
// slope angle and aspect of scattered points and grid nodes from the cells of the scenario's
// surface grid (GET_GRID_CELL_COORDS, GET_GRID_CELL_COORDS2), each command in one transaction.
#pragma once

#include "calc/parcel_outline.h"
#include "scenarios/scenarios_core.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
class RunTransaction;
class Statement;
class Transaction;
} // namespace plat::db

namespace kelb::elevations {

using scenario_editor::RecordRef;

inline constexpr char kMsgAvgParcelElevation[] = "Calculate Average Parcel Elevation";
inline constexpr char kMsgElevationUpdated[] = "Elevation updated to ";
inline constexpr char kMsgAllParcelsQuestion[] =
    "Warning and information messages will not be shown. Update ALL Parcels?";
inline constexpr char kMsgPointElevationTitle[] = "Point Elevation";
inline constexpr char kMsgPointElevationPrompt[] = "Enter the point elevation:";
inline constexpr char kMsgInvalidValue[] = "Invalid value. Enter a floating point value.";
inline constexpr char kMsgAssignQuestion[] =
    "This procedure will assign the specified elevation to the selected scattered prediction points. \r\n"
    "This action can not be undone. Continue?";
inline constexpr char kMsgNoTopoGrid[] = "Surface Topo Grids not available";
inline constexpr char kMsgSlopeDone[] = "Slope Aspect Angle and Slope Angle calculated";
inline constexpr char kMsgSlopeAllDone[] = "Slope Aspect Angle and Slope Angle calculated for all points";
inline constexpr char kMsgSlopeAllQuestion[] =
    "This procedure will update the slope parameters of the selected scattered point dataset. \r\n"
    "Previous values will be overwritten. This action can not be undone. Continue?";
inline constexpr char kMsgSlopeGridQuestion[] =
    "This procedure will update the slope parameters of the selected grid point dataset. \r\n"
    "Previous values will be overwritten. This action can not be undone. \r\n"
    "This may take a few minutes, depending on the grid size. Continue?";

// ---------------------------------------------------------------------------------------------
// Parcel elevations

/// The average elevation of a parcel's vertices: for a closed outline (the last vertex repeats
/// the first in X and Y) the mean of all but the last, otherwise of all; vertices without an
/// elevation are left out, as the database's average leaves them out. Nothing when no vertex that
/// takes part has an elevation (with \p refusal the message naming parcel \p code).
std::optional<double> averageParcelElevation(const std::vector<StoredParcelVertex>& vertices,
                                             const QString& code, QString* refusal = nullptr);

/// The all-parcels command: every parcel of the scenario gets the average elevation of its
/// vertices in PP_ELEVATION, read and written in one transaction; a parcel without vertex
/// elevations keeps its elevation and gets a line in \p skipped. Answers how many were stored.
int calcAllParcelElevations(plat::db::Database& db, const RecordRef& scenario,
                            QStringList* skipped = nullptr);
/// The same inside \p command (an import that creates parcels runs it before it commits).
int storeAllParcelElevations(plat::db::RunTransaction& command, const RecordRef& scenario,
                             QStringList* skipped = nullptr);

// ---------------------------------------------------------------------------------------------
// Point elevations

/// The number the user typed, or nothing for a text that is not a finite number.
std::optional<double> parseElevation(const QString& text);
/// SP_Z := \p elevation for the points \p keys of the scenario (the value as the general number
/// format writes it), then the scenario's average elevations; all or none.
void assignPointElevation(plat::db::Database& db, const RecordRef& scenario, const std::vector<int>& keys,
                          double elevation);

// ---------------------------------------------------------------------------------------------
// Slopes

/// One corner of a surface-grid cell (X, Y, Z as the cell procedures return them).
struct CellCorner {
    double x = 0.0, y = 0.0, z = 0.0;
};
/// Slope aspect (the direction the cell's surface falls, degrees from 0 up to 360 from +Y
/// turning towards -X: 0 falls towards +Y, 90 towards -X, 180 towards -Y, 270 towards +X) and
/// slope angle (degrees from the horizontal).
struct Slope {
    double aspect = 0.0;
    double angle = 0.0;
};
/// The slope of the cell whose corners are \p p (the first and the fourth opposite): the mean of
/// the normals of its two triangles, turned upward. Coordinates are taken as differences between
/// corners before they go to single precision, so a cell at UTM-sized coordinates gives the same
/// slope as near the origin. The log lines (\p header after the first line of stars, the corners,
/// vectors, normals and angles) go to \p log when given. Pure function.
Slope slopeOfCell(const std::array<CellCorner, 4>& p, const QString& header = {}, QStringList* log = nullptr);

/// The text of the cell statement as it is written to the progress log.
QString cellStatementText(bool gridNode, int scenarioId, double x, double y);
/// The corners of the surface-grid cell at (x, y) from the prepared cell statement (parameters
/// SC_ID, X, Y); nothing unless it gives exactly four rows.
std::optional<std::array<CellCorner, 4>> cellCorners(plat::db::Statement& cell, int scenarioId, double x,
                                                     double y);

/// What a slope command did.
struct SlopeRun {
    int computed = 0;
    /// Points or nodes outside every cell of the surface grid (their angles are kept).
    int outside = 0;
};

/// The slopes of the scattered points \p points of the scenario, in order: each point's angles
/// from its cell (GET_GRID_CELL_COORDS); with \p correctionOn each point's steep-slope correction
/// is switched on first. Lines go to \p feedback (the statement, the corners and the angles).
/// All or none. \throws plat::DbError, plat::db::ConcurrentChangeError.
SlopeRun calcPointSlopes(plat::db::Database& db, const RecordRef& scenario,
                         const std::vector<RecordRef>& points, bool correctionOn,
                         plat::Feedback* feedback = nullptr);
/// The slopes of every node of the grid (GET_GRID_CELL_COORDS2), written as the general number
/// format writes them. All or none.
SlopeRun calcGridSlopes(plat::db::Database& db, const RecordRef& scenario, const RecordRef& grid,
                        plat::Feedback* feedback = nullptr);

/// The completion message of a slope command: \p done, and how many positions lay outside the
/// surface grid when any did.
QString slopeSummary(const QString& done, const SlopeRun& run, bool gridNodes);

} // namespace kelb::elevations
