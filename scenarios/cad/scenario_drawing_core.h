// What the editor's drawings and the scenario tools' drawings share, free of widgets: the layers
// and colours of plotted scenarios, the entity builders, the cursor read-out and the CAD export's
// choice of format.
#pragma once

#include "platform/cad/cad_file.h"
#include "platform/cad/drawing.h"

#include <QString>

namespace kelb::scenario_drawing {

// ---------------------------------------------------------------------------------------------
// Layers of a plotted scenario

inline constexpr char kLayerPointCircles[] = "_KELB_Point_Circles";
inline constexpr char kLayerPoints[] = "_KELB_Points";
inline constexpr char kLayerText[] = "_KELB_Text";
inline constexpr char kLayerPanels[] = "_KELB_Panels";
inline constexpr char kLayerPillars[] = "_KELB_Pillars";
inline constexpr char kLayerPanelEdgeEff[] = "_KELB_Panel_EdgeEff";
inline constexpr char kLayerPillarEdgeEff[] = "_KELB_Pillar_EdgeEff";
inline constexpr char kLayerDynamicSteps[] = "_KELB_Dynamic_Steps";
/// Where an entity given no layer of its own goes: the layer "0" every CAD drawing has.
inline constexpr char kDefaultLayer[] = "0";

// ---------------------------------------------------------------------------------------------
// Colours, as true colours so every CAD program shows them alike

plat::cad::Color black();
plat::cad::Color red();
/// (0, 128, 0), the darker green of the Windows palette.
plat::cad::Color green();
plat::cad::Color blue();
plat::cad::Color grey();

// ---------------------------------------------------------------------------------------------
// Entity builders

/// A vertex at (X, Y, Z).
plat::cad::Vertex CreateVertex(double X, double Y, double Z);
/// A closed 3D polyline with the vertices (W, S), (E, S), (E, N), (W, N), all at Z = 0.
plat::cad::Polyline CreateRectPolyline(double W, double S, double E, double N);
/// Adds `shape` on the layer named `layer` (created when missing) in `color`; answers its index.
int AddEntityToDrawing(plat::cad::Drawing& drawing, const QString& layer, plat::cad::Entity::Shape shape,
                       plat::cad::Color color);

// ---------------------------------------------------------------------------------------------
// The cursor read-out

/// "%10.2f" below 10,000,000 (every negative value included), else "%.7e"; never the user's
/// locale.
QString FormatCoordinate(double value);
/// "X:" x "  Y:" y "  Z:" z, each through FormatCoordinate.
QString cursorReadout(double x, double y, double z);

// ---------------------------------------------------------------------------------------------
// The CAD export of a displayed drawing (the map and the plot)

inline constexpr char kExportTitle[] = "Export to DXF/DWG";
/// The export's file filter (the Windows program's "DXF/DWG files (*.dxf;*.dwg)|*.dxf;*.dwg|DXF
/// files (*.dxf)|*.dxf|dwg files (*.dwg)|*.dwg|All Files (*.*)|*.*", in the dialog service's form).
inline constexpr char kCadFileFilter[] =
    "DXF/DWG files (*.dxf *.dwg);;DXF files (*.dxf);;dwg files (*.dwg);;All Files (*.*)";
inline constexpr char kMsgNoImage[] = "There is no image that can be exported.";

/// The name an export writes: the chosen name, with ".dxf" appended when it has no extension.
QString exportFileName(const QString& chosen);
/// DWG for a name ending in ".dwg" (any case), DXF for every other: "All Files" writes DXF.
plat::cad::CadFormat exportFormat(const QString& fileName);

} // namespace kelb::scenario_drawing
