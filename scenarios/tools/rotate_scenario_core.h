// "Rotate Scenario" without widgets: a polygonal mine plan and its scattered points turned about a
// parcel vertex so that the chosen edge points west, east, south or north, and the result saved as
// a new scenario of rectangular panels (the rectangle around each turned parcel) and turned points.
#pragma once

#include "app/kelb_types.h"
#include "platform/cad/drawing.h"
#include "scenarios/cad/scenario_plot_core.h"
#include "scenarios/tools/tool_drawings_core.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat::db {
class Database;
}

namespace kelb::rotate_scenario {

// ---------------------------------------------------------------------------------------------
// Texts, verbatim

inline constexpr char kCaption[] = "Rotate Scenario";
inline constexpr char kMsgSaveAsk[] = "This option will create a new scenario in the same project with a "
                                      "rectangular mine plan and surface points. Continue?";
inline constexpr char kMsgSavingPoints[] = "Saving Scattered Points...";
inline constexpr char kMsgSavingPanels[] = "Saving Rectangular Mine Plans...";
inline constexpr char kMsgNoRotation[] =
    "There is no rotation to save. Plot the original scenario, select a parcel, its reference vertex "
    "and a direction, then press \"Rotate Scenario\". Nothing was written.";
inline constexpr char kMsgNoOutline[] =
    "The rotation leaves no parcel outline (the parcels to rotate have no active vertices), so the new "
    "scenario would have no panel. Nothing was written.";
inline constexpr char kMsgNoPlot[] = "Plot the original scenario first: the rotation works on its drawing.";

/// The prefix of the turned points' codes and descriptions.
inline constexpr char kPointPrefix[] = "Rot-";
/// SP_CODE and SP_DESCR hold this many characters.
inline constexpr int kPointCodeLength = 20;
inline constexpr int kPointDescrLength = 100;
/// RP_CODE and RP_DESCR.
inline constexpr int kPanelCodeLength = 20;
inline constexpr int kPanelDescrLength = 100;

// ---------------------------------------------------------------------------------------------
// Directions

/// "Rotate Options (1)": the item index is the new panels' RP_DYNAMIC_ADV_DIRECTION.
enum class Direction { West = 0, East = 1, South = 2, North = 3 };

/// (-1, 0), (1, 0), (0, -1), (0, 1).
TPoint2D directionVector(Direction direction);

/// The counter-clockwise angle in radians, in [0, 2 pi), that turns the edge from A to B onto the
/// direction.
double rotationAngle(const TPoint2D& A, const TPoint2D& B, Direction direction);

// ---------------------------------------------------------------------------------------------
// What the rotation reads of a scenario

/// A parcel's vertex list: its active vertices in PPP_ORDER (NULL edge coordinates read as 0).
using Vertex = tool_drawings::ToolVertex;
using Parcel = tool_drawings::ToolParcel;

struct Point {
    int id = 0;
    QString code;
    QString descr;
    int active = 0;
    double x = 0, y = 0, z = 0;
};

/// The scenario, in the database's orders (parcels by code, points as stored).
struct Input {
    int scenarioId = 0;
    int projectId = 0;
    QString code;
    int units = 0;
    int minePlanOpt = 0;
    int predPointsOpt = 0;
    std::vector<Parcel> parcels;
    std::vector<Point> points;
};

/// Reads the scenario with its parcels, their vertex lists and its points in one snapshot.
/// \throws plat::DbError; plat::Error when the scenario is not there.
Input readInput(plat::db::Database& db, int scenarioId);

/// The index of the vertex after `vertexIndex` in the parcel's vertex list, wrapping to the first.
int nextVertex(const Parcel& parcel, int vertexIndex);

// ---------------------------------------------------------------------------------------------
// The rotation, kept in memory until it is saved

struct TurnedOutline {
    int parcelIndex = 0; ///< into Input::parcels
    bool active = true;  ///< the parcel's PP_ACTIVE_OPT is 1
    std::vector<plat::cad::Point3> vertices;
};

struct TurnedPoint {
    int pointIndex = 0; ///< into Input::points
    double x = 0, y = 0;
    bool active = true;
};

struct Rotation {
    Direction direction = Direction::West;
    TPoint2D A;
    TPoint2D B;
    /// Radians, counter-clockwise.
    double angle = 0;
    /// In drawing order.
    std::vector<TurnedOutline> outlines;
    std::vector<TurnedPoint> points;

    double angleDegrees() const;
    /// "Rotation Angle=" and the angle in degrees in the general number format.
    QString angleLine() const;
};

/// Turns the parcel `parcelIndex` (or, with `all`, every parcel, active or not) and every point
/// about the parcel's vertex `vertexIndex` so that the edge to the next vertex points along
/// `direction`. Parcels without vertices get no outline. Pure function.
/// \throws plat::Error for a parcel or vertex index out of range.
Rotation rotate(const Input& input, int parcelIndex, int vertexIndex, Direction direction, bool all);

// ---------------------------------------------------------------------------------------------
// The form's drawing

/// The plot of the scenario as stored ("Plot Original Scenario") and the plan extent it leaves.
struct OriginalPlot {
    std::shared_ptr<plat::cad::Drawing> drawing;
    tool_drawings::PlanExtent extent;
};

/// Points (option 1 or 2, scattered points): every point, active or not, a point entity on
/// "_KELB_Points" and a circle of radius S on "_KELB_Point_Circles", black when active, else red.
/// Parcels (option 0 or 2, polygonal plan): every active parcel's outline, black on "_KELB_Pillars"
/// for a pillar, green on "_KELB_Panels" otherwise, widening the plan extent, and with edge effect
/// option 1 its edge-effect outline, grey on "_KELB_Pillar_EdgeEff" or red on "_KELB_Panel_EdgeEff".
OriginalPlot plotOriginalScenario(const Input& input, scenario_plot::PlotWhat what, double S);

/// Empties the rotation layers and draws, on "_KELB_Rotation_Info", red circles of radius S and 2 S
/// around A, black ones around B and the line from A along the direction as long as the plan
/// extent is wide (west, east) or high (south, north). `feedback`'s debug lines trace the layer clearing.
void showRotationReference(plat::cad::Drawing& drawing, const TPoint2D& A, const TPoint2D& B,
                           Direction direction, const tool_drawings::PlanExtent& extent, double S,
                           plat::Feedback* feedback = nullptr);

/// Replaces the turned outlines and points of an earlier rotation with those of `rotation`: red
/// closed outlines on "_KELB_Rotated_Panels" (active parcels) or "_KELB_Rotated_Panels_not_active",
/// point entities on "_KELB_Rotated_Points" or "_KELB_Rotated_Points_not_Active" and red circles of
/// radius S on "_KELB_Rotated_circles". Each outline's tag is its parcel's key.
void drawRotation(plat::cad::Drawing& drawing, const Input& input, const Rotation& rotation, double S,
                  plat::Feedback* feedback = nullptr);

// ---------------------------------------------------------------------------------------------
// The new scenario

/// One rectangle of the new plan.
struct NewPanel {
    int parcelIndex = 0;
    QString code;
    QString descr;
    int active = 1;
    double west = 0, east = 0, south = 0, north = 0;
};

struct NewPoint {
    int pointIndex = 0;
    QString code;
    QString descr;
    double x = 0, y = 0; ///< as "%.4f" writes them
};

struct SavePlan {
    QString descr;           ///< "Rotated Scenario: " + source code
    double angleDegrees = 0; ///< as "%.4f" writes it
    int direction = 0;
    std::vector<NewPoint> points;
    std::vector<NewPanel> panels; ///< from the last turned outline to the first
};

/// The edge-effect option of a rectangle made from a parcel: the parcel's 1 ("Apply Average on All
/// Sides") is the rectangle's 3 ("Average on All Sides"); 0 and 2 ("Manual Input") are the same.
int rectEdgeEffectOpt(int parcelEdgeEffectOpt);

/// The plan of the save, or why nothing can be saved: no rotation, a rotation without outline, or
/// a code or description that would not fit its column with the prefix (each named).
/// \throws plat::Error with the reason.
SavePlan planSave(const Input& input, const std::optional<Rotation>& rotation);

struct SaveResult {
    int scenarioId = 0;
    QString code;
};

/// Writes the new scenario of `plan` into the source's project in one transaction: the scenario
/// row (code "ScenarioNN" free in the project), its points copied from the source's with the
/// turned coordinates, its rectangles with the attributes of their parcels. `feedback` (may be
/// null) gets the log lines. Nothing of the source is changed; a failure leaves nothing.
/// \throws plat::DbError; plat::db::ConcurrentChangeError when a source row went away meanwhile.
SaveResult saveNewScenario(plat::db::Database& db, const Input& input, const SavePlan& plan,
                           plat::Feedback* feedback = nullptr);

} // namespace kelb::rotate_scenario
