// What the scenario tools' drawings share, free of widgets (rotate, level, dipping surface grid,
// angle of draw): their layers, the turquoise they add to the scenario colours, the labels and
// outlines they draw, the clearing of one layer with its trace, and the plan extent.
#pragma once

#include "platform/cad/drawing.h"
#include "scenarios/scenario_drawing_core.h"

#include <QString>
#include <QStringList>
#include <functional>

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
/// visiting the entities from the last to the first. `trace` (may be empty) gets "Total entities:"
/// and the count, then for every entity "Entity #:" i ":" its kind "; layer name:" its layer, and
/// for each removed one "To be deleted:" ... and "Deleted:" i. Answers how many were removed.
int DeleteAllEntities(plat::cad::Drawing& drawing, const QString& layer,
                      const std::function<void(const QString&)>& trace = {});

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

} // namespace kelb::tool_drawings
