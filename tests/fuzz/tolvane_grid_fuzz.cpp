// Fuzz target: any bytes given to the Tolvane grid reader are read as a grid or refused with a
// plat::Error whose message shows the file's control characters as escapes, never a crash; a grid it accepts
// has at least one cell each way, a positive finite spacing, finite values and no more nodes than a grid may
// hold; and what the grid writer writes of it reads back and is written again byte for byte.
#include "scenarios/imports/import_grid_points_tolvane_core.h"

#include "calc/export_grid_tolvane_core.h"
#include "platform/error.h"
#include "platform/format/file_text.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>

namespace {

namespace tv = kelb::tolvane_import;

void require(bool condition) {
    if (!condition)
        std::abort();
}

// The grid as the writer takes it, nodes the file does not give without value.
kelb::TolvaneGrid asWritten(const tv::TolvaneGridFile& g) {
    kelb::TolvaneGrid out;
    out.xmin = g.xmin;
    out.ymin = g.ymin;
    out.xstep = g.xstep;
    out.ystep = g.ystep;
    out.columns = int(g.columns());
    out.rows = int(g.rows());
    out.resetNodes();
    for (std::size_t k = 0; k < g.values.size(); ++k)
        if (g.values[k])
            out.values[k] = *g.values[k];
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines =
        tv::TolvaneFileLines(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    tv::TolvaneGridFile g;
    try {
        g = tv::ReadTolvaneGrid(lines);
    } catch (const plat::Error& e) {
        // Line breaks of the message's own text aside.
        QString message = e.message();
        message.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        require(message == plat::format::visibleText(message));
        return 0;
    }
    require(g.nx >= 1 && g.ny >= 1);
    require(g.nodes() <= kelb::scenario_editor::kMaxGridNodes);
    require(g.xstep > 0 && std::isfinite(g.xstep) && g.ystep > 0 && std::isfinite(g.ystep));
    require(qint64(g.values.size()) <= g.nodes());
    require(qint64(g.values.size()) == std::min<qint64>(g.nodes(), lines.size() - 6));
    for (const auto& v : g.values)
        require(!v || std::isfinite(*v));

    // Writer, reader, writer: the same bytes, for grids whose coordinates the writer's four
    // decimals still resolve (far beyond them the last node's coordinate moves by a unit of the
    // last place when it is computed again).
    const double xmax = g.xmin + double(g.nx) * g.xstep;
    const double ymax = g.ymin + double(g.ny) * g.ystep;
    bool moderate = g.nodes() <= 10000;
    for (double v : {g.xmin, g.ymin, xmax, ymax})
        moderate = moderate && std::fabs(v) < 1e9;
    for (const auto& v : g.values)
        moderate = moderate && (!v || std::fabs(*v) < 1e12);
    // A spacing below the four decimals gives a file whose extent the reader cannot tell apart.
    moderate = moderate && g.xstep >= 1e-3 && g.ystep >= 1e-3;
    if (!moderate)
        return 0;
    const QByteArray first = kelb::TolvaneGridText(asWritten(g));
    const tv::TolvaneGridFile again = tv::ReadTolvaneGrid(tv::TolvaneFileLines(first));
    require(again.nx == g.nx && again.ny == g.ny && qint64(again.values.size()) == g.nodes());
    require(kelb::TolvaneGridText(asWritten(again)) == first);
    return 0;
}
