// A base map of 100,000 entities in a 50 MB DXF file: time to read it and show it first, the
// memory that takes, and the redraw after a pan or a zoom against its target.
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_writer.h"
#include "platform/ui/cad_view.h"

#include "bench/support/base_map_drawing.h"
#include "bench/support/process_memory.h"
#include "bench/support/timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace plat::cad;

namespace {

constexpr int kEntities = 100000;
// In seconds, and applied to one redraw, not to the pair that each timed run makes.
constexpr double kRedrawTarget = 0.050;

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// Takes seconds and prints milliseconds. With s = 0.030 and target = 0.050 it shows 30.0 ms, 50
// ms, ratio 0.60 and ok; a time equal to the target still passes.
void report(const char* what, double s, double target) {
    std::printf("%-52s %8.1f ms   target %5.0f ms   ratio %.2f  %s\n", what, s * 1e3, target * 1e3,
                s / target, s <= target ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads this when the application object is built, so it must be set first. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base_map.dxf"));
    {
        // The inner scope frees the generated drawing before the memory baseline is taken below.
        const Drawing generated = kelb::bench::baseMapDrawing(kEntities);
        writeDxfFile(generated, path);
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const double rssBefore = kelb::bench::statusMegabytes("VmRSS:");
    // The peak so far belongs to making the file; start it again from what is resident now.
    kelb::bench::resetPeakMemory();

    QElapsedTimer clock;
    clock.start();
    auto drawing = std::make_shared<Drawing>(readDxfFile(path).drawing);
    const double read = seconds(clock);
    // Taken before the view exists, so the peak covers reading alone.
    const double peakAfterRead = kelb::bench::statusMegabytes("VmHWM:");

    plat::ui::CadView view;
    view.resize(1600, 1000);
    view.show();
    // Lets the empty window finish showing, so that its setup is not counted in the first paint.
    QApplication::processEvents();
    clock.restart();
    view.setDrawing(drawing);
    // repaint() draws before it returns, which keeps the work inside the timed span; update()
    // would only queue it.
    view.viewport()->repaint();
    const double firstPaint = seconds(clock);
    const double rssShown = kelb::bench::statusMegabytes("VmRSS:");

    std::printf("Base map: %d entities, %.1f MB DXF, 1600 x 1000 view (best of 5 runs for redraws)\n",
                drawing->entityCount(), fileMb);
    std::printf("%-52s %8.1f ms\n", "read the file", read * 1e3);
    std::printf("%-52s %8.1f ms\n", "index and first paint", firstPaint * 1e3);
    std::printf("%-52s %8.1f ms\n", "time to first paint (read + index + paint)", (read + firstPaint) * 1e3);
    std::printf(
        "memory: %.0f MB resident before reading, peak %.0f MB while reading, %.0f MB with the map shown\n",
        rssBefore, peakAfterRead, rssShown);

    // Collects the result instead of stopping at a miss, so every zoom level is still measured and
    // printed.
    bool ok = true;
    const double factors[] = {1.0, 4.0, 32.0, 256.0};
    for (double f : factors) {
        // Starting again from the extents keeps the factors from multiplying: the third pass is at
        // 32x, not 4 x 32.
        view.zoomToExtents();
        view.zoomBy(f);
        QApplication::processEvents();
        char what[96];
        // A zoom redraws the whole view.
        std::snprintf(what, sizeof what, "zoom redraw at %gx extents", f);
        // Zooming back by the inverse returns to the same scale, so each repetition starts from
        // the same view.
        const auto zoomInAndOut = [&] {
            view.zoomBy(1.25);
            view.viewport()->repaint();
            view.zoomBy(1 / 1.25);
            view.viewport()->repaint();
        };
        // One run holds two redraws, hence the halving: a best run of 60 ms counts as 30 ms.
        const double zoom = kelb::bench::bestSeconds(zoomInAndOut, 5) / 2;
        report(what, zoom, kRedrawTarget);
        // A pan moves what is drawn and draws the strips it uncovers.
        std::snprintf(what, sizeof what, "pan redraw at %gx extents (80 x 40 pixels)", f);
        // The event loop delivers the paints here because a forced repaint() would redraw the
        // whole viewport and hide what moving the picture saves.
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
    // Only the redraw targets decide the exit code; the read and first paint times are just
    // printed.
    return ok ? 0 : 1;
}
