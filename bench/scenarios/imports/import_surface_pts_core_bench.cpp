// Reading a 100,000-row workbook of scattered points with their nine measured values and importing
// it into a scenario: our import (the whole sheet checked, then prepared inserts in blocks in one
// transaction) against one INSERT statement assembled as text and one commit per row, printed side
// by side. Both read the same sheet the same way; only the writing differs. Our import's writing
// also through a private server on 127.0.0.1, against the same embedded.
#include "scenarios/imports/import_surface_pts_core.h"

#include "app/sheet_import.h"
#include "bench/support/bench_common.h"
#include "bench/support/private_server.h"
#include "bench/support/timing.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/delphi_format.h"
#include "platform/xlsx/sheet_reader.h"
#include "platform/xlsx/workbook_writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
// The row-by-row way is timed on the first rows of the sheet and scaled: it grows linearly.
constexpr int kRowsTimedOneByOne = 10000;

using kelb::bench::kEmbeddedParams;

namespace ip = kelb::import_surface_pts;

// A header row, then point ID, X, Y, Z and the nine measured values in state-plane coordinates.
void writeWorkbook(const QString& path) {
    plat::xlsx::Sheet sheet;
    sheet.header =
        QStringList{"Point ID", "X", "Y", "Z", "SU", "VX", "VY", "TX", "TY", "EX", "EY", "EM", "EG"};
    sheet.rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        QVariantList row{QStringLiteral("PT%1").arg(r + 1), 500000.0 + r * 0.731, 4100000.0 - r * 0.417,
                         350.0 + (r % 211) * 0.25};
        for (int c = 0; c < 9; ++c)
            row << (r % 997) * 0.013 - c;
        sheet.rows.push_back(std::move(row));
    }
    plat::xlsx::writeWorkbook(path, {sheet});
}

int scenario(plat::db::Database& db) {
    plat::db::Transaction t(&db);
    plat::db::Statement pr(&t, "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('B', 1, 1) "
                               "returning PR_ID");
    pr.execute();
    plat::db::Statement sc(
        &t, QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, SC_UNITS, "
                           "SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT) values (%1, 'PTS', 1, 1, 0, "
                           "1) returning SC_ID")
                .arg(pr.asInt64(0)));
    sc.execute();
    const int id = int(sc.asInt64(0));
    t.commit();
    return id;
}

// The sheet read into the import grid's texts, as the form holds them.
std::vector<QStringList> readGrid(const QString& path) {
    const kelb::SheetGridRows grid = kelb::SheetRowsForGrid(
        plat::xlsx::readSheet(path, 1), 1, [](const plat::xlsx::Cell& cell, int column, bool) {
            return column == 0 ? kelb::SheetCellText(cell) : kelb::SheetCellFixed(cell);
        });
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(grid.rowCount()));
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.push_back(grid.row(r));
    return rows;
}

// The other way: each grid row turned into one INSERT text with its values written in, run and
// committed, for the first \p count rows.
double rowByRow(plat::db::Database& db, int sc, const std::vector<QStringList>& grid, int count) {
    QElapsedTimer timer;
    timer.start();
    plat::db::Transaction t(
        &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    for (int r = 1; r <= count; ++r) {
        const QStringList& cells = grid[std::size_t(r)];
        QString id = cells[0];
        id.replace(QLatin1Char('\''), QStringLiteral("''"));
        QStringList values{QString::number(sc), QLatin1Char('\'') + id.left(20) + QLatin1Char('\''),
                           QLatin1Char('\'') + id.left(100) + QLatin1Char('\''), QStringLiteral("1")};
        for (int c = 1; c <= 3; ++c)
            values << cells[c].trimmed();
        values << QString::number(r);
        for (int c = 4; c <= 12; ++c)
            values << cells[c].trimmed();
        t.executeImmediate(
            QStringLiteral("insert into SCAT_POINTS (SP_SC_ID, SP_CODE, SP_DESCR, SP_ACTIVE_OPT, "
                           "SP_X, SP_Y, SP_Z, SP_ORDER, SP_SU_MEASURED, SP_VX_MEASURED, "
                           "SP_VY_MEASURED, SP_TX_MEASURED, SP_TY_MEASURED, SP_EX_MEASURED, "
                           "SP_EY_MEASURED, SP_EM_MEASURED, SP_EG_MEASURED) values (%1)")
                .arg(values.join(QStringLiteral(", "))));
        t.commit();
    }
    return timer.nsecsElapsed() * 1e-9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    plat::db::Database db(path, kEmbeddedParams);
    db.connect();
    // Each timed import goes into an empty scenario of its own.
    constexpr int kRepeats = 3;
    int ours[kRepeats];
    for (int& id : ours)
        id = scenario(db);
    int run = 0;
    const int theirs = scenario(db);
    const QString workbook = dir.filePath(QStringLiteral("points.xlsx"));
    writeWorkbook(workbook);

    ip::Options options;
    options.values.fill(true);
    // Each phase's best: one slow flush to disk decides neither the writing nor the server's ratio.
    double read = 1e300, check = 1e300, write = 1e300;
    const double total = kelb::bench::bestSeconds(
        [&] {
            QElapsedTimer timer;
            timer.start();
            const std::vector<QStringList> grid = readGrid(workbook);
            read = std::min(read, timer.nsecsElapsed() * 1e-9);
            timer.restart();
            const std::vector<ip::PointRow> rows = ip::readPointRows(grid, 1, options);
            check = std::min(check, timer.nsecsElapsed() * 1e-9);
            timer.restart();
            const kelb::excel_import::ImportCounts counts =
                ip::importPoints(db, {ours[run++], "PTS"}, rows, options);
            write = std::min(write, timer.nsecsElapsed() * 1e-9);
            if (counts.imported != kRows)
                std::printf("imported %d rows of %d\n", counts.imported, kRows);
        },
        kRepeats);

    QElapsedTimer timer;
    timer.start();
    const std::vector<QStringList> grid = readGrid(workbook);
    const double theirRead = timer.nsecsElapsed() * 1e-9;
    const double oneByOne = rowByRow(db, theirs, grid, kRowsTimedOneByOne);
    const double theirs100k = theirRead + oneByOne * kRows / kRowsTimedOneByOne;

    std::printf("Importing a %d-row workbook (13 columns) as scattered points\n", kRows);
    std::printf("  ours: read, check every row, one transaction   %8.2f s   (best of %d)\n", total, kRepeats);
    std::printf("    reading the sheet into the grid's texts        %8.2f s   (each phase: its best)\n",
                read);
    std::printf("    checking the rows                              %8.2f s\n", check);
    std::printf("    writing (prepared blocks, one commit)          %8.2f s\n", write);
    std::printf("  one INSERT text and one commit per row:\n");
    std::printf("    %d rows timed                              %8.2f s\n", kRowsTimedOneByOne, oneByOne);
    std::printf("    scaled to %d rows, with the same reading  %8.2f s\n", kRows, theirs100k);
    std::printf("  ratio                                            %8.1f x   (target >= 10)\n",
                theirs100k / total);

    // The same rows written through a server, into an empty scenario of a fresh master database.
    // What bounds it, measured on a quiet 15-core machine with perf and strace on the server: not
    // the round trips (25, 50 or 100 rows a block, or one INSERT ... SELECT of a UNION ALL instead
    // of the EXECUTE BLOCK, all took 4.5-6.3 s, within the spread of runs) nor the disk (the server
    // writes about 60 pages a second while the rows arrive and the rest at the commit), but the
    // server's own work per row: its worker thread is busy about two thirds of the time, 60 % of
    // that inside the engine (about the embedded import's whole writing) and the rest in the remote
    // layer and the socket. Timed at the sockets, a block of 25 rows takes the server 0.83 ms from
    // its arrival to the answer, and 0.34 ms pass until the next arrives, 0.17 ms of them the
    // client's turn (binding the next block while one is on its way saved none of it). The writing
    // moved between 1.5 and 2.5 x embedded from run to run, most between starts of the server, so
    // the figure is the best of 3.
    const std::vector<ip::PointRow> rows = ip::readPointRows(grid, 1, options);
    kelb::bench::PrivateServer server;
    kelb::bench::RemoteRun remote;
    if (server.start()) {
        remote.seconds = 1e300;
        remote.completed = true;
        kelb::bench::runThroughServer(
            server, QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), QStringLiteral("points.fdb"),
            [&](plat::db::Database& remoteDb) {
                int targets[kRepeats];
                for (int& id : targets)
                    id = scenario(remoteDb);
                for (int k = 0; k < kRepeats; ++k) {
                    const qint64 trips = kelb::bench::requestsSentTo(server.port());
                    QElapsedTimer writing;
                    writing.start();
                    remote.completed &=
                        ip::importPoints(remoteDb, {targets[k], "PTS"}, rows, options).imported == kRows;
                    remote.seconds = std::min(remote.seconds, writing.nsecsElapsed() * 1e-9);
                    remote.roundTrips = kelb::bench::requestsSentTo(server.port()) - trips;
                }
                return remote.completed;
            },
            [](plat::db::Database&) {});
    }
    kelb::bench::printThroughServer("writing (best of 3)", write, remote);
    return 0;
}
