// A base map of 100,000 entities in a 50 MB DXF file: time to read it and show it first, the
// memory that takes, and the redraw after a pan or a zoom against its target.
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_writer.h"
#include "platform/ui/cad_view.h"

#include "bench/support/timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>

using namespace plat::cad;

namespace {

constexpr int kEntities = 100000;
constexpr double kRedrawTarget = 0.050;

// A mine-grid base map over 10 km by 10 km: contours and parcel outlines (most of the bytes),
// roads as lines, survey points with their circles and labels, hatched areas.
Drawing baseMap() {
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
    for (int i = 0; i < kEntities; ++i) {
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

// A figure of /proc/self/status in megabytes (VmHWM the peak, VmRSS the present).
double statusMegabytes(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

void report(const char* what, double s, double target) {
    std::printf("%-52s %8.1f ms   target %5.0f ms   ratio %.2f  %s\n", what, s * 1e3, target * 1e3,
                s / target, s <= target ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base_map.dxf"));
    {
        const Drawing generated = baseMap();
        writeDxfFile(generated, path);
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const double rssBefore = statusMegabytes("VmRSS:");
    // The peak so far belongs to making the file; start it again from what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();

    QElapsedTimer clock;
    clock.start();
    auto drawing = std::make_shared<Drawing>(readDxfFile(path).drawing);
    const double read = seconds(clock);
    const double peakAfterRead = statusMegabytes("VmHWM:");

    plat::ui::CadView view;
    view.resize(1600, 1000);
    view.show();
    QApplication::processEvents();
    clock.restart();
    view.setDrawing(drawing);
    view.viewport()->repaint();
    const double firstPaint = seconds(clock);
    const double rssShown = statusMegabytes("VmRSS:");

    std::printf("Base map: %d entities, %.1f MB DXF, 1600 x 1000 view (best of 5 runs for redraws)\n",
                drawing->entityCount(), fileMb);
    std::printf("%-52s %8.1f ms\n", "read the file", read * 1e3);
    std::printf("%-52s %8.1f ms\n", "index and first paint", firstPaint * 1e3);
    std::printf("%-52s %8.1f ms\n", "time to first paint (read + index + paint)", (read + firstPaint) * 1e3);
    std::printf(
        "memory: %.0f MB resident before reading, peak %.0f MB while reading, %.0f MB with the map shown\n",
        rssBefore, peakAfterRead, rssShown);

    bool ok = true;
    const double factors[] = {1.0, 4.0, 32.0, 256.0};
    for (double f : factors) {
        view.zoomToExtents();
        view.zoomBy(f);
        QApplication::processEvents();
        char what[96];
        // A zoom redraws the whole view.
        std::snprintf(what, sizeof what, "zoom redraw at %gx extents", f);
        const auto zoomInAndOut = [&] {
            view.zoomBy(1.25);
            view.viewport()->repaint();
            view.zoomBy(1 / 1.25);
            view.viewport()->repaint();
        };
        const double zoom = kelb::bench::bestSeconds(zoomInAndOut, 5) / 2;
        report(what, zoom, kRedrawTarget);
        // A pan moves what is drawn and draws the strips it uncovers.
        std::snprintf(what, sizeof what, "pan redraw at %gx extents (80 x 40 pixels)", f);
        const auto panThereAndBack = [&] {
            view.panBy(QPoint(80, 40));
            QApplication::processEvents();
            view.panBy(QPoint(-80, -40));
            QApplication::processEvents();
        };
        const double pan = kelb::bench::bestSeconds(panThereAndBack, 5) / 2;
        report(what, pan, kRedrawTarget);
        ok = ok && zoom <= kRedrawTarget && pan <= kRedrawTarget;
    }
    return ok ? 0 : 1;
}
