// The scenario editor's Map page on a base map of 100,000 entities (a DXF file of about 50 MB):
// loading it from its file (read, shown, stored), and showing the stored map ("Preview Map") with
// and without its preview cache: time to the first paint of the map and memory. Also the editor's
// first paint on a scenario with the stored map, and what reading the map row with its bytes (as
// every refresh did before the list left the bytes out) would add. Each variant runs in a process of
// its own so that its memory figures are its own.
#include "scenarios/cad/base_map.h"
#include "scenarios/cad/base_map_core.h"
#include "scenarios/scenarios.h"

#include "app/datamod.h"
#include "app/datamod_core.h"
#include "app/kelb_context.h"
#include "platform/cad/dxf_writer.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/cad_view.h"

#include "bench/support/bench_common.h"
#include "bench/support/base_map_drawing.h"
#include "bench/support/editor_bench.h"
#include "bench/support/process_memory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using kelb::bench::PaintWatch;
using kelb::bench::SilentDialogs;
using kelb::bench::statusMegabytes;

constexpr int kEntities = 100000;
// A user waits for a map of this size to show; beyond this the page feels stuck.
constexpr double kFirstPaintTargetMs = 5000;

using kelb::bench::exec;
using kelb::bench::kEmbeddedParams;

// A project database with one project and one scenario without a map.
void buildDatabase(const QString& path) {
    QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    plat::db::Database db(path, kEmbeddedParams);
    db.connect();
    exec(db, "insert into PROJECTS (PR_ID, PR_CODE, PR_UNITS, PR_ACTIVE_OPT) values (1, 'BENCH', 1, 1)");
    exec(db,
         "insert into SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, SC_UNITS) "
         "values (1, 1, 'S1', 0, 1, 1)");
}

struct Figures {
    double ms = 0;       ///< to the first paint of the map
    double doneMs = 0;   ///< to the end of the command
    double beforeMb = 0; ///< resident before the command
    double peakMb = 0;   ///< peak resident while it ran
    double afterMb = 0;  ///< resident afterwards, the map shown
    double extraMs = 0;  ///< "open": reading the map row with its bytes
};

void print(const Figures& f) {
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f\n", f.ms, f.doneMs, f.beforeMb, f.peakMb, f.afterMb,
                f.extraMs);
}

// One variant in this process; prints its figures on one line.
int runVariant(const QString& variant, const QString& dbPath, const QString& dxfPath,
               const QString& tempDir) {
    SilentDialogs dialogs;
    kelb::AppContext context(dialogs);
    kelb::FillUnitCaptions(context.globals);
    context.globals.CurrentProjectID = 1;
    context.globals.TempDir = tempDir + QLatin1Char('/');
    context.globals.UserDir = tempDir + QLatin1Char('/');
    context.DMMain = std::make_unique<kelb::TDMMain>(context);
    context.DMMain->RIDEVI.setDatabaseName(dbPath);
    context.DMMain->RIDEVI.setParams(kEmbeddedParams);
    context.DMMain->RIDEVI.connect();

    Figures f;
    QElapsedTimer clock;
    const double rssStart = statusMegabytes("VmRSS:");
    clock.start();
    auto form = std::make_unique<TfrmScenarios>(context);
    form->resize(1400, 900);
    {
        PaintWatch shown(form.get());
        form->show();
        kelb::bench::untilPainted(shown);
    }
    if (variant == QLatin1String("open")) {
        f.ms = f.doneMs = double(clock.nsecsElapsed()) / 1e6;
        f.beforeMb = rssStart;
        f.peakMb = statusMegabytes("VmHWM:");
        f.afterMb = statusMegabytes("VmRSS:");
        // What the map row cost with its bytes, read on every change of scenario and refresh.
        plat::db::Query withBytes(&context.DMMain->IBTransAC1);
        withBytes.setSql(QStringLiteral("select * from SCENARIO_MAPS where SM_SC_ID = 1"));
        clock.restart();
        withBytes.open();
        withBytes.close();
        f.extraMs = double(clock.nsecsElapsed()) / 1e6;
        print(f);
        return 0;
    }

    form->PageControl1->setCurrentWidget(form->tsMap);
    QApplication::processEvents();
    kelb::BaseMapPage* page = kelb::BaseMapPage::of(*form);
    if (variant == QLatin1String("cached")) {
        // The first preview writes the cache; the one measured finds it.
        page->btnPreviewMap->click();
        page->btnClearMap->click();
        QApplication::processEvents();
    }
    f.beforeMb = statusMegabytes("VmRSS:");
    kelb::bench::resetPeakMemory();
    PaintWatch painted(page->DNInputMap->viewport());
    // The view's first paint with the map on it: a paint before the map came does not count.
    QObject::connect(page->DNInputMap, &plat::ui::CadView::drawingChanged, [&] { painted.forgetPaints(); });
    painted.reset();
    clock.restart();
    if (variant == QLatin1String("load")) {
        dialogs.paths << dxfPath;
        page->btnLoadMapFromFile->click();
    } else {
        page->btnPreviewMap->click();
    }
    const double commandMs = double(clock.nsecsElapsed()) / 1e6;
    kelb::bench::untilPainted(painted);
    f.ms = painted.firstPaintMs();
    f.doneMs = std::max(commandMs, f.ms);
    f.peakMb = statusMegabytes("VmHWM:");
    f.afterMb = statusMegabytes("VmRSS:");
    if (!page->CADImageInputMap() || page->CADImageInputMap()->entityCount() != kEntities)
        std::fprintf(stderr, "the map was not shown\n");
    print(f);
    form.reset();
    return 0;
}

Figures runChild(const QString& variant, const QString& dbPath, const QString& dxfPath,
                 const QString& tempDir) {
    const QList<QByteArray> parts =
        kelb::bench::childFigures({QStringLiteral("--variant"), variant, dbPath, dxfPath, tempDir});
    Figures f;
    if (parts.size() == 6) {
        f.ms = parts[0].toDouble();
        f.doneMs = parts[1].toDouble();
        f.beforeMb = parts[2].toDouble();
        f.peakMb = parts[3].toDouble();
        f.afterMb = parts[4].toDouble();
        f.extraMs = parts[5].toDouble();
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--variant"))
        return runVariant(args[2], args[3], args[4], args[5]);

    QTemporaryDir dir;
    const QString pristine = dir.filePath(QStringLiteral("PRISTINE.FDB"));
    const QString stored = dir.filePath(QStringLiteral("STORED.FDB"));
    const QString dxf = dir.filePath(QStringLiteral("site_map.dxf"));
    buildDatabase(pristine);
    plat::cad::writeDxfFile(kelb::bench::baseMapDrawing(kEntities), dxf);
    QFile::copy(pristine, stored);
    double storeMs = 0, readMs = 0;
    {
        plat::db::Database db(stored, kEmbeddedParams);
        db.connect();
        QFile file(dxf);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        QElapsedTimer clock;
        clock.start();
        kelb::base_map::storeMap(db, {1, QStringLiteral("S1")}, bytes, dxf, QDateTime::currentDateTime());
        storeMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        const auto back = kelb::base_map::readStoredMap(db, 1);
        readMs = double(clock.nsecsElapsed()) / 1e6;
        if (!back || *back != bytes)
            std::fprintf(stderr, "the stored map did not read back\n");
    }
    std::printf(
        "Map page on a base map of %d entities, %.1f MB DXF, 1400 x 900 editor, offscreen (best of 3)\n",
        kEntities, double(QFileInfo(dxf).size()) / (1024.0 * 1024.0));

    int run = 0;
    auto best = [&](const QString& variant, const QString& source) {
        Figures b;
        b.ms = 1e300;
        for (int k = 0; k < 3; ++k) {
            // Every run on its own copy of the database and an empty temporary folder.
            const QString db = dir.filePath(QStringLiteral("RUN%1.FDB").arg(++run));
            const QString temp = dir.filePath(QStringLiteral("temp%1").arg(run));
            QFile::copy(source, db);
            QDir().mkpath(temp);
            const Figures f = runChild(variant, db, dxf, temp);
            QFile::remove(db);
            QDir(temp).removeRecursively();
            if (f.ms > 0 && f.ms < b.ms)
                b = f;
        }
        return b;
    };
    const Figures load = best(QStringLiteral("load"), pristine);
    const Figures preview = best(QStringLiteral("preview"), stored);
    const Figures cached = best(QStringLiteral("cached"), stored);
    const Figures open = best(QStringLiteral("open"), stored);
    std::printf("storing the map's bytes and description (one commit) %6.0f ms, reading them back %6.0f ms\n",
                storeMs, readMs);
    std::printf("%-52s %13s %10s %24s\n", "", "first paint", "done", "resident: before/peak/after");
    auto line = [](const char* what, const Figures& f) {
        std::printf("%-52s %10.0f ms %7.0f ms %10.0f / %4.0f / %4.0f MB   target %.0f ms: %s\n", what, f.ms,
                    f.doneMs, f.beforeMb, f.peakMb, f.afterMb, kFirstPaintTargetMs,
                    f.ms <= kFirstPaintTargetMs ? "met" : "NOT met");
    };
    line("Load Map from File (read, shown, then stored)", load);
    line("Preview Map without its cache (bytes from the DB)", preview);
    line("Preview Map from its cache file", cached);
    std::printf("%-52s %10.0f ms %10s %10.0f / %4.0f / %4.0f MB\n",
                "editor opened on the scenario with its map", open.ms, "", open.beforeMb, open.peakMb,
                open.afterMb);
    std::printf("%-52s %10.0f ms   (saved on every refresh: the list reads no bytes)\n",
                "  the map row read with its bytes would add", open.extraMs);
    return 0;
}
