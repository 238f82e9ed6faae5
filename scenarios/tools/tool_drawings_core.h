// What the scenario tools' drawings share, free of widgets (rotate, level, dipping surface grid,
// angle of draw): their layers, the turquoise they add to the scenario colours, the labels and
// outlines they draw, the clearing of one layer with its trace, and the plan extent.
#pragma once

#include "platform/cad/drawing.h"
#include "scenarios/cad/scenario_drawing_core.h"
#include "scenarios/cad/scenario_plot_core.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb::tool_drawings {

// ---------------------------------------------------------------------------------------------
// Layers (the scenario plot's own are in scenario_drawing_core.h)

inline constexpr char kLayerPanelPoints[] = "_KELB_Panel_Points";

inline constexpr char kLayerRotatedPanels[] = "_KELB_Rotated_Panels";
inline constexpr char kLayerRotatedPanelsNotActive[] = "_KELB_Rotated_Panels_not_active";
inline constexpr char kLayerRotatedPoints[] = "_KELB_Rotated_Points";
inline constexpr char kLayerRotatedPointsNotActive[] = "_KELB_Rotated_Points_not_Active";
inline constexpr char kLayerRotatedCircles[] = "_KELB_Rotated_circles";
inline constexpr char kLayerRotationInfo[] = "_KELB_Rotation_Info";

inline constexpr char kLayerNewPoints[] = "_KELB_New_Points";
inline constexpr char kLayerNewPointCircles[] = "_KELB_New_Point_Circles";
inline constexpr char kLayerNewPanels[] = "_KELB_New_Panels";
inline constexpr char kLayerNewText[] = "_KELB_New_text";
inline constexpr char kLayerNewPanelCentroid[] = "_KELB_New_Panel_Centroid";
inline constexpr char kLayerNewPanelEdgeEff[] = "_KELB_New_Panel_EdgeEff";
inline constexpr char kLayerNewPanelTriangles[] = "_KELB_New_Panel_Triangles";

inline constexpr char kLayerPointElevations[] = "_KELB_Point_Elevations";
inline constexpr char kLayerGridPlane[] = "_KELB_Grid_Plane";

inline constexpr char kLayerCurrEdge[] = "_KELB_Curr_Edge";
inline constexpr char kLayerCrossSect[] = "_KELB_Cross_Sect";

// ---------------------------------------------------------------------------------------------
// Colours: the scenario colours (scenario_drawing_core.h) and turquoise (0, 225, 225)

plat::cad::Color turquoise();

/// The selected rows of the tools' data grids: (216, 216, 191).
inline constexpr unsigned kSelectedRowRgb = 0xD8D8BF;

// ---------------------------------------------------------------------------------------------
// Entities

/// A point entity at (x, y, z) on `layer`.
int addPoint(plat::cad::Drawing& drawing, const QString& layer, double x, double y, double z);
/// A circle of `radius` centred at (x, y, 0) on `layer`.
int addCircle(plat::cad::Drawing& drawing, const QString& layer, double x, double y, double radius,
              plat::cad::Color color);
/// An outline through `vertices` on `layer`, closed or open.
int addOutline(plat::cad::Drawing& drawing, const QString& layer,
               const std::vector<plat::cad::Point3>& vertices, bool closed, plat::cad::Color color);
/// A label at (x, y, 0): black, `height` high (2 S unless a tool says otherwise), turned by
/// `rotation` degrees (45 unless a tool says otherwise).
int addLabel(plat::cad::Drawing& drawing, const QString& layer, double x, double y, const QString& text,
             double height, double rotation = 45.0, plat::cad::Color color = scenario_drawing::black());

/// Removes every entity on the layer named `layer` (none when the drawing has no such layer),
/// visiting the entities from the last to the first. When `feedback` (may be null) wants debug
/// lines, they trace the clearing: "Total entities:" and the count, then for every entity "Entity #:" i ":"
/// its kind "; layer name:" its layer, and for each removed one "To be deleted:" ... and "Deleted:" i.
/// Answers how many were removed.
int DeleteAllEntities(plat::cad::Drawing& drawing, const QString& layer, plat::Feedback* feedback = nullptr);

// ---------------------------------------------------------------------------------------------
// The plan extent of the last plot

/// Least and greatest X and Y over the parcel vertices a plot drew; starts at 1e20 / -1e20.
struct PlanExtent {
    double xmin = 1e20, xmax = -1e20, ymin = 1e20, ymax = -1e20;
    void include(double x, double y);
    bool empty() const { return xmin > xmax; }
    double width() const { return empty() ? 0.0 : xmax - xmin; }
    double height() const { return empty() ? 0.0 : ymax - ymin; }
};

// ---------------------------------------------------------------------------------------------
// What the tools' plots read of a scenario (NULL numbers read as 0)

/// One vertex of a parcel's vertex list: its active vertices in PPP_ORDER.
struct ToolVertex {
    int id = 0;
    int order = 0;
    double x = 0, y = 0, z = 0;
    double xEdge = 0, yEdge = 0;
};

struct ToolParcel {
    int id = 0;
    QString code;
    int active = 0;
    int parcelOpt = 0; ///< non-zero: a pillar
    int edgeEffectOpt = 0;
    std::vector<ToolVertex> vertices;
};

struct ToolPoint {
    int id = 0;
    QString code;
    int active = 0;
    double x = 0, y = 0, z = 0;
    double suMeasured = 0; ///< SP_SU_MEASURED
};

/// The scenario as the tools' plots read it: grids by code, points in SP_ORDER then code,
/// rectangular panels and parcels by code.
struct ToolInput {
    int scenarioId = 0;
    QString code;
    int minePlanOpt = 0;
    int predPointsOpt = 0;
    std::vector<scenario_plot::GridDefinition> grids;
    std::vector<ToolPoint> points;
    std::vector<scenario_plot::RectPanel> panels;
    std::vector<ToolParcel> parcels;
};

/// Reads the scenario in one snapshot.
/// \throws plat::DbError; plat::Error when the scenario is not there.
ToolInput readToolInput(plat::db::Database& db, int scenarioId);

/// Every active parcel as stored (the rotate and dipping-grid forms): its outline, black on
/// "_KELB_Pillars" for a pillar, green on "_KELB_Panels" otherwise, every vertex widening
/// `extent`, and with edge-effect option 1 its edge-effect outline, grey on "_KELB_Pillar_EdgeEff"
/// or red on "_KELB_Panel_EdgeEff". Parcels without vertices get none.
void drawStoredParcels(plat::cad::Drawing& drawing, const std::vector<ToolParcel>& parcels,
                       PlanExtent& extent);

/// The outline of a parcel through its vertex list, closed; and its edge-effect outline through
/// the stored edge coordinates of the same vertices.
std::vector<plat::cad::Point3> parcelOutline(const ToolParcel& parcel);
std::vector<plat::cad::Point3> parcelEdgeOutline(const ToolParcel& parcel);

// ---------------------------------------------------------------------------------------------
// The plots of the scenario as stored that the tool forms offer

struct ToolPlot {
    std::shared_ptr<plat::cad::Drawing> drawing;
    PlanExtent extent; ///< over the parcel vertices drawn
    int gridNodes = 0; ///< grid nodes drawn
};

/// The level form's "Plot Original Scenario": active points with black circles of radius S and
/// "Z=" labels (scattered points), or the active grids' nodes with black circles of radius S/2
/// (grid points); active extracted parcels (no pillars) in black on "_KELB_Panels" with red
/// circles at their vertices on "_KELB_Panel_Points", "Z=" labels at every vertex but the last,
/// and with edge-effect option 1 their red edge-effect outline.
ToolPlot plotLevelScenario(const ToolInput& input, scenario_plot::PlotWhat what, double S);

/// The dipping-grid form's "Plot Mine Plan and Grid": every active grid's nodes with blue circles
/// of radius S/2; the active rectangular panels (green, pillars black) with their edge-effect
/// rectangles unless the inner width or height is exactly 0, or the active parcels as the rotate
/// form draws them. `feedback` (may be null) gets the line "Processed " n " points" every
/// ProgressStep(`progressColumns`) nodes and after each grid.
ToolPlot plotDippingGridScenario(const ToolInput& input, double S, int progressColumns,
                                 plat::Feedback* feedback = nullptr);

/// The angle-of-draw form's "Plot Scenario": the listed `points` with black circles of radius S
/// and "SU=" labels (SP_SU_MEASURED, "%.3f"); the parcels as in the level plot, their vertex labels
/// "Ord=" order ";" "Z=" z ("%.3f").
ToolPlot plotAngleOfDrawScenario(const ToolInput& input, const std::vector<ToolPoint>& points,
                                 scenario_plot::PlotWhat what, double S);

} // namespace kelb::tool_drawings
