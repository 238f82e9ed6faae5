// Opening the scenario editor on a scenario with a 64,000-node grid and 10,000 scattered points,
// showing the node list and scrolling to its last node: time to the first paint and memory, with
// the large lists fetched as they scroll (grid mode) against every row loaded at once. Each variant
// runs in a process of its own so that its memory figures are its own.
#include "scenarios/scenarios.h"

#include "app/datamod.h"
#include "app/datamod_core.h"
#include "app/dataset_list.h"
#include "app/kelb_context.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialog_service.h"

#include "bench/support/bench_common.h"
#include "bench/support/editor_bench.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using kelb::bench::PaintWatch;
using kelb::bench::SilentDialogs;
using kelb::bench::untilPainted;

// The column and row counts feed the GRID_POINTS header row, the loops that insert the nodes and
// the printed heading, so changing them here keeps all three in agreement.
constexpr int kColumns = 320;
constexpr int kRows = 200; // 64,000 nodes
constexpr int kPoints = 10000;

using kelb::bench::exec;
using kelb::bench::kEmbeddedParams;

// The second field of statm is the resident set in pages, and the factor 4 turns pages of 4 KiB
// into KiB: 25,000 pages give 100,000. A file that can't be opened or split gives -1. Callers use
// only differences between two readings, so the absolute size of the process never reaches the
// report.
long residentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : -1;
}

// The project database: one project, one scenario with a panel, the grid and the points.
void buildDatabase(const QString& path) {
    QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), path);
    // QFile::copy carries the permissions of the source over to the copy, so a read-only master
    // would give a database that refuses the inserts below.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    plat::db::Database db(path, kEmbeddedParams);
    db.connect();
    exec(db, "insert into PROJECTS (PR_ID, PR_CODE, PR_UNITS, PR_ACTIVE_OPT) values (1, 'BENCH', 1, 1)");
    exec(db,
         "insert into SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, SC_UNITS) "
         "values (1, 1, 'S1', 0, 2, 1)");
    exec(db,
         "insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, "
         "RP_NORTH_BOUNDARY) values (1, 'R1', 0, 1000, 0, 800)");
    // The bounds follow from the counts and the step of 10: 320 columns end at x = 3190 and 200
    // rows at y = 1990. They have to match the coordinates that the node loop writes next.
    exec(db, QStringLiteral(
                 "insert into GRID_POINTS (GP_ID, GP_SC_ID, GP_CODE, GP_XMIN, GP_XMAX, GP_XSTEP, GP_YMIN, "
                 "GP_YMAX, GP_YSTEP, GP_GRID_COLUMNS, GP_GRID_ROWS, GP_GPD_NO_POINTS) values (1, 1, "
                 "'G1', 0, %1, 10, 0, %2, 10, %3, %4, %5)")
                 .arg((kColumns - 1) * 10)
                 .arg((kRows - 1) * 10)
                 .arg(kColumns)
                 .arg(kRows)
                 .arg(kColumns * kRows));
    // The loops run inside the server as one statement, which spares 64,000 round trips. Columns
    // and rows count from 1 while coordinates start at 0, hence the minus one: column 320, row 200
    // lands on (3190, 1990), the corner given in the grid's header.
    exec(db, QStringLiteral(
                 "execute block as declare r integer = 1; declare c integer; begin while (r <= %1) do "
                 "begin c = 1; while (c <= %2) do begin insert into GRID_POINT_DETAILS (GPD_SC_ID, "
                 "GPD_GP_ID, GPD_X, GPD_Y, GPD_Z, GPD_COL, GPD_ROW) values (1, 1, (:c - 1) * 10, (:r - 1) "
                 "* 10, 500, :c, :r); c = c + 1; end r = r + 1; end end")
                 .arg(kRows)
                 .arg(kColumns));
    exec(db, QStringLiteral(
                 "execute block as declare i integer = 1; begin while (i <= %1) do begin insert into "
                 "SCAT_POINTS (SP_SC_ID, SP_CODE, SP_ORDER, SP_ACTIVE_OPT, SP_X, SP_Y, SP_Z) values (1, "
                 "'P' || :i, :i, 1, :i, :i, 500); i = i + 1; end end")
                 .arg(kPoints));
    // The scenario row carries its own counts of panels, grids and points. They are set to what
    // was inserted above, so they need changing along with those inserts.
    exec(db, QStringLiteral("update SCENARIOS set SC_RP_COUNT = 1, SC_GP_COUNT = 1, SC_SP_COUNT = %1")
                 .arg(kPoints));
}

// One variant in this process: prints "firstPaintMs rssAfterOpenKiB nodesShownMs rssNodesKiB scrollMs
// rssScrolledKiB".
int runVariant(const QString& path, bool eager) {
    // Declared ahead of the context, which is built on it, so that it is destroyed after the
    // context.
    SilentDialogs dialogs;
    kelb::AppContext context(dialogs);
    kelb::FillUnitCaptions(context.globals);
    // This is the PR_ID that buildDatabase inserts, the project that owns the benchmark's only
    // scenario.
    context.globals.CurrentProjectID = 1;
    context.DMMain = std::make_unique<kelb::TDMMain>(context);
    context.DMMain->RIDEVI.setDatabaseName(path);
    context.DMMain->RIDEVI.setParams(kEmbeddedParams);
    context.DMMain->RIDEVI.connect();
    // The baseline is taken once the data module is connected, so the memory figures cover what
    // the editor adds and not the application or the connection.
    const long rssBefore = residentKiB();

    QElapsedTimer clock;
    // The clock starts before the form is constructed, so the first paint includes the work of the
    // constructor as well as the showing.
    clock.start();
    auto form = std::make_unique<TfrmScenarios>(context);
    form->resize(1400, 900);
    // The watch has to exist before show(), or the first paint could come and go unseen.
    PaintWatch watch(form.get());
    form->show();
    untilPainted(watch);
    const double firstPaint = clock.nsecsElapsed() / 1e6;
    const long rssOpen = residentKiB();

    // The node list on show: the grid page, its listing and "Show Individual Grid Points".
    clock.restart();
    // The tabs are selected from the outermost inwards, then the check box is clicked instead of
    // set, so that its click handlers run as they would for a user.
    form->PageControl1->setCurrentWidget(form->tsPredPoints);
    form->PageControl4->setCurrentWidget(form->tabGrid);
    form->PageControl8->setCurrentWidget(form->tsGridXYZ);
    form->chkShowGridPoints->click();
    // Both large sets are read to the end while the clock runs, so the eager variant's time and
    // memory for showing the list include the loading.
    if (eager) {
        form->QGPD_Grid->fetchAll();
        form->QSP_grid->fetchAll();
    }
    // A table view paints its rows on its viewport, so that is the widget to watch rather than the
    // view itself.
    PaintWatch nodes(form->cxGrid14_QGPD_Grid->viewport());
    untilPainted(nodes);
    const double nodesShown = clock.nsecsElapsed() / 1e6;
    const long rssNodes = residentKiB();
    // Read before any scrolling, this tells how many nodes had to be in memory just to show the
    // list.
    const int fetchedAtShow = form->QGPD_Grid->recordCount();

    // Scrolled to the last node, as the grid fetches on its way down.
    clock.restart();
    QTableView* view = form->cxGrid14_QGPD_Grid;
    // Each pass moves to the last row loaded so far and lets the event loop run, which gives the
    // view the chance to ask its model for the next batch. The loop ends when the model has no
    // more to give; with everything already fetched it is not entered at all.
    while (view->model()->canFetchMore(QModelIndex())) {
        view->scrollToBottom();
        QApplication::processEvents();
    }
    // The last batch adds rows below the position reached in the loop, so one more scroll is
    // needed to arrive at the true last node.
    view->scrollToBottom();
    QApplication::processEvents();
    const double scrolled = clock.nsecsElapsed() / 1e6;
    const long rssScrolled = residentKiB();
    // The parent reads these eight figures by position in runChild, so their order and number must
    // change in both places together. Each memory figure is a difference from the baseline, so the
    // later ones include what the earlier steps added.
    std::printf("%.1f %ld %.1f %ld %.1f %ld %d %d\n", firstPaint, rssOpen - rssBefore, nodesShown,
                rssNodes - rssBefore, scrolled, rssScrolled - rssBefore, fetchedAtShow,
                form->QGPD_Grid->recordCount());
    form.reset();
    return 0;
}

struct Figures {
    double firstPaint = 0, nodesShown = 0, scrolled = 0;
    long rssOpen = 0, rssNodes = 0, rssScrolled = 0;
    int fetchedAtShow = 0, fetchedAtEnd = 0;
};

Figures runChild(const QString& path, bool eager) {
    const QList<QByteArray> parts = kelb::bench::childFigures(
        {QStringLiteral("--variant"), eager ? QStringLiteral("eager") : QStringLiteral("lazy"), path});
    Figures f;
    // The positions mirror the printf at the end of runVariant: times at 0, 2 and 4, memory at 1,
    // 3 and 5, then the two record counts.
    if (parts.size() == 8) {
        f.firstPaint = parts[0].toDouble();
        f.rssOpen = parts[1].toLong();
        f.nodesShown = parts[2].toDouble();
        f.rssNodes = parts[3].toLong();
        f.scrolled = parts[4].toDouble();
        f.rssScrolled = parts[5].toLong();
        f.fetchedAtShow = parts[6].toInt();
        f.fetchedAtEnd = parts[7].toInt();
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already in the environment wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program serves as its own child: runChild passes "--variant", the mode and the database
    // path, which with the program name makes four arguments. A mode other than "eager" runs as
    // grid mode.
    if (args.size() == 4 && args[1] == QLatin1String("--variant"))
        return runVariant(args[3], args[2] == QLatin1String("eager"));

    // The directory lives until main returns and takes the database with it, so it must outlast
    // all the child runs that open the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BENCH.FDB"));
    buildDatabase(path);
    std::printf("Scenario editor on a %d-node grid (%d x %d) and %d scattered points, offscreen\n",
                kColumns * kRows, kColumns, kRows, kPoints);
    // The best of three runs of each variant: other builds share the machine.
    auto best = [&](bool eager) {
        Figures b;
        // The start value is larger than any real time, so the first run replaces it.
        b.firstPaint = b.nodesShown = b.scrolled = 1e300;
        for (int k = 0; k < 3; ++k) {
            const Figures f = runChild(path, eager);
            // The run with the quickest first paint is kept whole, so all its figures come from
            // one process. The other times are therefore not necessarily the lowest of the three:
            // runs with paint and list times of 300/90 and 310/80 ms report 300 and 90.
            if (f.firstPaint < b.firstPaint)
                b = f;
        }
        return b;
    };
    const Figures lazy = best(false);
    const Figures eager = best(true);
    std::printf("%-44s %14s %14s\n", "", "grid mode", "all at once");
    std::printf("%-44s %11.0f ms %11.0f ms\n", "editor opened, first paint", lazy.firstPaint,
                eager.firstPaint);
    std::printf("%-44s %11ld KiB %10ld KiB\n", "  memory added", lazy.rssOpen, eager.rssOpen);
    std::printf("%-44s %11.0f ms %11.0f ms\n", "node list shown, first paint", lazy.nodesShown,
                eager.nodesShown);
    std::printf("%-44s %11ld KiB %10ld KiB\n", "  memory added", lazy.rssNodes, eager.rssNodes);
    std::printf("%-44s %11d %14d\n", "  nodes in memory", lazy.fetchedAtShow, eager.fetchedAtShow);
    std::printf("%-44s %11.0f ms %11.0f ms\n", "scrolled to the last node", lazy.scrolled, eager.scrolled);
    std::printf("%-44s %11ld KiB %10ld KiB\n", "  memory added", lazy.rssScrolled, eager.rssScrolled);
    std::printf("%-44s %11d %14d\n", "  nodes in memory", lazy.fetchedAtEnd, eager.fetchedAtEnd);
    // Both divisions are guarded, since a figure of zero or less gives no usable ratio; the memory
    // ratio then prints as 0.0. List times of 900 ms against 300 ms print as 3.0x.
    if (lazy.nodesShown > 0)
        std::printf("node list shown: all at once takes %.1fx the time and %.1fx the memory of grid mode\n",
                    eager.nodesShown / lazy.nodesShown,
                    lazy.rssNodes > 0 ? double(eager.rssNodes) / double(lazy.rssNodes) : 0.0);
    // Only grid mode is held to the target, and a miss is just printed: the exit code stays 0.
    std::printf("target: first paint under 1000 ms: %s\n", lazy.firstPaint < 1000 ? "met" : "NOT met");
    return 0;
}
