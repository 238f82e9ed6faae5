// The layers, colours, entity builders, cursor read-out and export format of scenario drawings.
#include "scenarios/cad/scenario_drawing_core.h"

#include "platform/format/delphi_format.h"

#include <QFileInfo>

namespace kelb::scenario_drawing {

// Supplies scenario drawings with fixed colours, entity builders, coordinate text and the naming
// rules of the export. The functions keep no state; the one thing changed is the drawing passed to
// AddEntityToDrawing. An export settles the name with exportFileName first and then asks
// exportFormat about the result.
plat::cad::Color black() {
    return plat::cad::Color::fromRgb(0, 0, 0);
}

plat::cad::Color red() {
    return plat::cad::Color::fromRgb(255, 0, 0);
}

plat::cad::Color green() {
    return plat::cad::Color::fromRgb(0, 128, 0);
}

plat::cad::Color blue() {
    return plat::cad::Color::fromRgb(0, 0, 255);
}

plat::cad::Color grey() {
    return plat::cad::Color::fromRgb(128, 128, 128);
}

plat::cad::Vertex CreateVertex(double X, double Y, double Z) {
    plat::cad::Vertex v;
    v.x = X;
    v.y = Y;
    v.z = Z;
    return v;
}

plat::cad::Polyline CreateRectPolyline(double W, double S, double E, double N) {
    plat::cad::Polyline p;
    p.type = plat::cad::Polyline::Type::Polyline;
    // With W < E and S < N the corners run counter-clockwise. The closed flag supplies the fourth
    // side, so the first vertex is not repeated.
    p.vertices = {CreateVertex(W, S, 0), CreateVertex(E, S, 0), CreateVertex(E, N, 0), CreateVertex(W, N, 0)};
    p.closed = true;
    return p;
}

int AddEntityToDrawing(plat::cad::Drawing& drawing, const QString& layer, plat::cad::Entity::Shape shape,
                       plat::cad::Color color) {
    return drawing.add(layer, std::move(shape), color);
}

QString FormatCoordinate(double value) {
    // The fixed form pads to ten characters, so 1234.5 reads as three spaces and 1234.50; 10000000
    // itself already takes the exponent form.
    return value < 10000000.0 ? plat::format::format(u"%10.2f", {value})
                              : plat::format::format(u"%.7e", {value});
}

QString cursorReadout(double x, double y, double z) {
    return QStringLiteral("X:") + FormatCoordinate(x) + QStringLiteral("  Y:") + FormatCoordinate(y) +
           QStringLiteral("  Z:") + FormatCoordinate(z);
}

QString exportFileName(const QString& chosen) {
    // Only a missing extension is filled in: "plan" becomes "plan.dxf", while "plan.v2" stays and
    // is written as DXF.
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QStringLiteral(".dxf") : chosen;
}

plat::cad::CadFormat exportFormat(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0
               ? plat::cad::CadFormat::Dwg
               : plat::cad::CadFormat::Dxf;
}

} // namespace kelb::scenario_drawing
