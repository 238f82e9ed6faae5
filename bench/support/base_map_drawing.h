// The benchmarks' base map: a mine-grid drawing of many entities, as large site maps are.
#pragma once

#include "platform/cad/drawing.h"

#include <QString>

#include <cmath>
#include <random>

namespace kelb::bench {

/// A mine-grid base map over 10 km by 10 km of `entities` entities: contours and parcel outlines
/// (most of the bytes), roads as lines, survey points with their circles and labels, hatched areas.
/// 100,000 entities make a DXF file of about 50 MB.
inline plat::cad::Drawing baseMapDrawing(int entities = 100000) {
    using namespace plat::cad;
    Drawing d;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 10000.0);
    const double x0 = 2500000, y0 = 7000000;
    const int contours = d.layerByName("Contours"), parcels = d.layerByName("Parcels"),
              roads = d.layerByName("Roads");
    const int points = d.layerByName("Survey"), labels = d.layerByName("Labels"),
              areas = d.layerByName("Areas");
    d.setLayerColor(contours, Color::fromIndex(8));
    d.setLayerColor(parcels, Color::fromIndex(3));
    d.setLayerColor(roads, Color::fromIndex(1));
    d.setLayerColor(labels, Color::fromIndex(5));
    d.setLayerColor(areas, Color::fromIndex(4));
    for (int i = 0; i < entities; ++i) {
        const double x = x0 + u(random), y = y0 + u(random);
        const int kind = i % 20;
        if (kind < 12) {
            Polyline p;
            p.type = Polyline::Type::LwPolyline;
            const int n = 16;
            for (int k = 0; k < n; ++k)
                p.vertices.push_back({x + k * 15.0, y + 25 * std::sin(k / 2.0 + i), 0.0});
            p.closed = kind == 11;
            d.addEntity(Entity(std::move(p), kind == 11 ? parcels : contours));
        } else if (kind < 15) {
            d.addEntity(Entity(Line{{x, y, 0}, {x + u(random) / 20, y + u(random) / 20, 0}}, roads));
        } else if (kind < 17) {
            d.addEntity(Entity(Circle{{x, y, 0}, 2.5}, points));
        } else if (kind < 19) {
            Text t;
            t.setPlainText(QStringLiteral("SP %1").arg(i));
            t.position = {x, y, 0};
            t.height = 3;
            d.addEntity(Entity(std::move(t), labels));
        } else {
            Hatch h;
            h.solid = i % 40 == 19;
            h.patternName = h.solid ? QStringLiteral("SOLID") : QStringLiteral("ANSI31");
            h.loops = {HatchLoop{{{x, y}, {x + 60, y}, {x + 60, y + 40}, {x, y + 40}}, 1}};
            h.patternLines = {HatchPatternLine::fromPatternFile(45, 0, 0, 0, 3.175)};
            d.addEntity(Entity(std::move(h), areas));
        }
    }
    return d;
}

} // namespace kelb::bench
