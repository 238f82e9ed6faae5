// "Level Dipping Mine Plan in Scenario" without widgets: the centroid and seam plane of one
// inclined polygonal parcel, the seam triangulated under the prediction points, each point's
// surface elevation corrected so that its depth of cover is kept, and the levelled scenario saved
// as a new scenario of the same project. Each command runs in one transaction.
#pragma once

#include "app/kelb_types.h"
#include "platform/cad/drawing.h"
#include "scenarios/cad/scenario_plot_core.h"
#include "scenarios/scenarios_core.h"
#include "scenarios/tools/tool_drawings_core.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace kelb::level_scenario {

using scenario_editor::RecordRef;

// ---------------------------------------------------------------------------------------------
// Texts, verbatim

inline constexpr char kCaption[] = "Level Dipping Mine Plan in Scenario";
inline constexpr char kMsgTooFewVertices[] = "Polygonal mine plans should have more than 3 points";
inline constexpr char kMsgNotLeveled[] = "You need to perform the panel transformation first";
inline constexpr char kMsgSaveQuestion[] =
    "This option will create a new scenario in the same project with a level mine plan and surface "
    "points with adjusted elevations. Continue?";
inline constexpr char kMsgNoElevation[] = "Could not calculate Point Elevation";
inline constexpr char kMsgSavingPoints[] = "Saving Scattered Points...";
inline constexpr char kMsgSavingGrid[] = "Saving Gridded Points...";
inline constexpr char kMsgSavingParcels[] = "Polygonal Mine Plans...";
/// The prefix of the copied points' codes; SP_CODE holds 20 characters.
inline constexpr char kPointPrefix[] = "A-";
inline constexpr int kPointCodeLength = 20;

// ---------------------------------------------------------------------------------------------
// The parcel to level

/// One vertex of a parcel's vertex list (its active vertices in PPP_ORDER), with what was null.
struct SeamVertex {
    int id = 0;
    int order = 0;
    double x = 0, y = 0, z = 0;
    bool xNull = false, yNull = false, zNull = false;
};

/// The vertex list of parcel \p parcelId in \p transaction. \throws plat::DbError.
std::vector<SeamVertex> readVertexList(plat::db::Transaction& transaction, int parcelId);
/// The same in a consistent read of its own.
std::vector<SeamVertex> readVertexList(plat::db::Database& db, int parcelId);

/// Whether the list's last vertex repeats its first in X and Y (the editor stores parcels closed).
bool outlineClosed(const std::vector<SeamVertex>& vertices);

/// Why the parcel cannot be levelled, or nothing. In this order: 3 rows or fewer ("Polygonal mine
/// plans should have more than 3 points"); a vertex without X, Y or elevation; an outline, taken
/// as closed, that encloses no area (the centroid divides by it); vertices that span no plane (all
/// on one line). Whether the stored outline is closed is not checked here (see outlineClosed).
std::optional<QString> levelRefusal(const std::vector<SeamVertex>& vertices, const QString& parcelCode);
/// The refusal of an outline the user did not let the program close.
QString openOutlineRefusal(const QString& parcelCode);

// ---------------------------------------------------------------------------------------------
// Geometry

/// The centroid, the seam plane and the seam triangulation of one closed vertex list, in the
/// scenario's length unit. Computed in double precision on coordinates taken relative to the
/// first vertex (area and centroid) and then to the centroid (plane, triangles, interpolation), so
/// a parcel at UTM-sized coordinates gives the same answer as the same parcel near the origin.
struct LevelGeometry {
    /// (Cx, Cy) by the shoelace formula over the list's consecutive pairs, Cz the seam plane's
    /// elevation there.
    TPoint Centroid;
    /// The signed area of the outline (positive counter-clockwise).
    double area = 0.0;
    /// The seam plane z = planeA x + planeB y + planeC (least squares through the vertices).
    double planeA = 0.0, planeB = 0.0, planeC = 0.0;
    /// The triangulated points: the vertices without the closing repeat, and with the centroid
    /// option (Cx, Cy, Cz) last.
    std::vector<TPoint> points;
    /// The seam triangles as indices into `points`, and with their corners (for the drawing).
    std::vector<TTriangle> SeamTriangles;
    std::vector<TrianglePoints> SeamTrianglePts;
    /// The lines the levelling writes to the progress log (centroid, plane, triangles).
    QStringList lines;

    /// The seam elevation under (x, y): on the triangle holding it, else the nearest triangle's
    /// plane extended (InterpolateOnTriangles).
    double seamElevation(double x, double y) const;
    /// The corrected surface elevation of a point at (x, y) with elevation \p surface:
    /// surface - seam elevation under the point + Cz.
    double correctedElevation(double x, double y, double surface) const;

    /// The triangles relative to the centroid (x, y) and Cz (z), where interpolation runs.
    std::vector<TrianglePoints> relativeTriangles;
};

/// The geometry of \p vertices (a list levelRefusal accepts; the last vertex repeating the first).
/// \throws plat::Error with the refusal's message for a list levelRefusal refuses.
LevelGeometry ComputeCentroidAndPlane(const std::vector<SeamVertex>& vertices, const QString& parcelCode,
                                      bool useCentroid);

// ---------------------------------------------------------------------------------------------
// Commands

/// What the levelling works on.
struct LevelInput {
    RecordRef scenario;
    RecordRef parcel;
    /// SC_PRED_POINTS_OPT: 1 scattered points, 0 grids.
    int predPointsOpt = 1;
    /// "Use Centroid as Additional Point".
    bool useCentroid = false;
    /// The user agreed that a closing vertex (a copy of the first) is added to an open outline of
    /// the parcel; without it an open outline is refused.
    bool closeOutline = false;
};

struct LevelResult {
    LevelGeometry geometry;
    /// A closing vertex was added to the source parcel.
    bool closingAdded = false;
    /// Points or nodes that got a corrected elevation.
    int corrected = 0;
    /// Scattered points without X, Y or elevation, and grid nodes with an elevation but without X or
    /// Y: no correction (their earlier one is cleared, so none is copied).
    int withoutElevation = 0;
};

/// Levels the scenario over the parcel in one transaction: closes the parcel's outline when asked
/// (and refuses an open one otherwise), computes the geometry, and stores every scattered point's
/// (SP_CORR_FLG = 1, SP_Z_CORR) or every grid node's (GPD_CORR_FLG = 1, GPD_Z_CORR) corrected
/// elevation, written as "%.4f" gives it, in the source scenario; nodes without elevation are left
/// alone, and points or nodes without a position get none. The lines (centroid, plane, triangles, one per
/// point) and progress go to \p feedback. A refusal throws plat::Error with its message and stores nothing.
/// \throws plat::Error, plat::DbError, plat::db::ConcurrentChangeError.
LevelResult levelScenario(plat::db::Database& db, const LevelInput& input,
                          plat::Feedback* feedback = nullptr);

/// What the save writes.
struct SaveInput {
    RecordRef scenario;
    int projectId = 0;
    /// Cz of the last levelling: every panel of the new scenario lies at it.
    double centroidElevation = 0.0;
};

struct SaveResult {
    RecordRef newScenario;
    int points = 0;
    int grids = 0;
    int nodes = 0;
    int panels = 0;
};

/// The new scenario of the project ("Level Mine Plan Scenario: " + the source's code), in one
/// transaction: the corrected scattered points ("A-" + code, SP_Z = SP_Z_CORR) or every grid
/// ("Adjusted Grid: " + code, active, nodes at GPD_Z_CORR, null where the source node has no
/// elevation), and every active panel of the source (no pillars) as "Poly #j" at the centroid
/// elevation, from the last panel in code order to the first; then the new scenario's counts and
/// average elevations. A point code too long for its prefix is refused before anything is
/// written. Lines and progress go to \p feedback, and the text of every parcel and vertex insert
/// before it runs to its debug lines when it wants them.
/// \throws plat::Error (a refusal), plat::DbError, plat::db::ConcurrentChangeError.
SaveResult saveLevelScenario(plat::db::Database& db, const SaveInput& input,
                             plat::Feedback* feedback = nullptr);

// ---------------------------------------------------------------------------------------------
// The drawing of the levelled scenario

/// A prediction point or grid node at its corrected elevation.
struct CorrectedPosition {
    double x = 0, y = 0, z = 0;
};
/// The positions the updated plot shows: the active scattered points (SP_X, SP_Y, SP_Z_CORR) for
/// \p predPointsOpt 1, else the nodes with an elevation of every grid (GPD_X, GPD_Y, GPD_Z_CORR);
/// those without a correction are left out. \throws plat::DbError.
std::vector<CorrectedPosition> readCorrectedPositions(plat::db::Database& db, int scenarioId,
                                                      int predPointsOpt);

/// The "Updated Scenario" drawing: the centroid (a black circle of radius S on
/// "_KELB_New_Panel_Centroid", "Z=" Cz on "_KELB_New_text"); for the plan, every active extracted
/// parcel at Cz on "_KELB_New_Panels" (green for \p levelParcelId, black otherwise) with black
/// circles and "Z=" labels at its vertices and, with edge-effect option 1, its red edge-effect
/// outline at Cz, and with \p showTriangles the seam triangles in turquoise on
/// "_KELB_New_Panel_Triangles"; with \p points, each at its corrected elevation (point entity, black
/// circle, "Z=" label).
std::shared_ptr<plat::cad::Drawing> PlotUpdatedScenario(const tool_drawings::ToolInput& input,
                                                        const LevelGeometry& geometry, int levelParcelId,
                                                        scenario_plot::PlotWhat what, double S,
                                                        bool showTriangles,
                                                        const std::vector<CorrectedPosition>* points);

/// "Scenario: " + code + " created".
QString createdMessage(const QString& code);

} // namespace kelb::level_scenario
