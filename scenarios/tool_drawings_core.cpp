// What the scenario tools' drawings share.
#include "scenarios/tool_drawings_core.h"

#include <algorithm>

namespace kelb::tool_drawings {

namespace sd = scenario_drawing;

// Builds single CAD entities (points, circles, polylines, texts) on a named layer, hands them to
// sd::AddEntityToDrawing and passes its int result back unchanged. A separate routine clears one
// layer, with an optional trace, and an extent accumulator widens its bounds to take in the
// coordinates it is given. The drawing belongs to the caller; nothing is remembered here between
// calls apart from those bounds.
plat::cad::Color turquoise() {
    return plat::cad::Color::fromRgb(0, 225, 225);
}

int addPoint(plat::cad::Drawing& drawing, const QString& layer, double x, double y, double z) {
    return sd::AddEntityToDrawing(drawing, layer, plat::cad::Point{{x, y, z}}, plat::cad::Color());
}

int addCircle(plat::cad::Drawing& drawing, const QString& layer, double x, double y, double radius,
              plat::cad::Color color) {
    return sd::AddEntityToDrawing(drawing, layer, plat::cad::Circle{{x, y, 0.0}, radius}, color);
}

int addOutline(plat::cad::Drawing& drawing, const QString& layer,
               const std::vector<plat::cad::Point3>& vertices, bool closed, plat::cad::Color color) {
    plat::cad::Polyline p;
    p.type = plat::cad::Polyline::Type::Polyline;
    p.closed = closed;
    for (const plat::cad::Point3& v : vertices)
        p.vertices.push_back(sd::CreateVertex(v.x, v.y, v.z));
    return sd::AddEntityToDrawing(drawing, layer, std::move(p), color);
}

int addLabel(plat::cad::Drawing& drawing, const QString& layer, double x, double y, const QString& text,
             double height, double rotation, plat::cad::Color color) {
    plat::cad::Text t;
    t.position = {x, y, 0.0};
    t.setPlainText(text);
    t.height = height;
    t.rotation = rotation;
    return sd::AddEntityToDrawing(drawing, layer, std::move(t), color);
}

int DeleteAllEntities(plat::cad::Drawing& drawing, const QString& layer,
                      const std::function<void(const QString&)>& trace) {
    auto log = [&](const QString& line) {
        if (trace)
            trace(line);
    };
    const int count = drawing.entityCount();
    log(QStringLiteral("Total entities:%1").arg(count));
    const int target = drawing.findLayer(layer);
    // Without a trace the listing is skipped. An unknown layer name gives a negative index, which
    // must not reach removeEntitiesOnLayer.
    if (!trace)
        return target < 0 ? 0 : drawing.removeEntitiesOnLayer(target);
    // This loop only writes the trace; the removal is the one call after it, so indices and count
    // hold while it runs. Three entities are reported as 2, 1, 0.
    for (int i = count - 1; i >= 0; --i) {
        const plat::cad::Entity& e = drawing.entity(i);
        const QString name = e.typeName();
        const QString layerName = drawing.layer(e.layer).name;
        log(QStringLiteral("Entity #:%1:%2; layer name:%3").arg(i).arg(name, layerName));
        if (e.layer == target) {
            log(QStringLiteral("To be deleted:%1:%2; layer name:%3").arg(i).arg(name, layerName));
            log(QStringLiteral("Deleted:%1").arg(i));
        }
    }
    if (target < 0)
        return 0;
    return drawing.removeEntitiesOnLayer(target);
}

// The start values let the first point set all four bounds: after include(5, 7), xmin and xmax are
// both 5, so empty() is false and width() is 0.
void PlanExtent::include(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
}

} // namespace kelb::tool_drawings
