// Importing a scenario file of a 64,000-node grid: our import (whole file checked, then prepared inserts
// in one transaction) against the record-by-record way (a key drawn and committed, the new row located
// in its dataset and posted, for every record), printed side by side; and the export and our import
// through a private server on 127.0.0.1 against the same embedded.
#include "scenarios/exchange/krel_exchange_core.h"

#include "app/kelb_utils.h"
#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

#include "bench/support/bench_common.h"
#include "bench/support/private_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The grid's size, shared by the nodes built, the point count stored with the grid and the
// extrapolation in main: 320 x 200 = 64,000 nodes. A change here moves all three together, but not
// the sizes written out in the comments.
constexpr int kColumns = 320;
constexpr int kRows = 200;

using kelb::bench::insertReturning;
using kelb::bench::kEmbeddedParams;

// A metric project with a scenario of one panel over a calculated 320 x 200 grid.
int buildScenario(plat::db::Database& db) {
    // Everything below goes into one transaction, so the scenario appears with all its nodes or
    // not at all. Each parent row is inserted before its children because they need the key it
    // returns.
    plat::db::Transaction t(&db);
    const int pr = insertReturning(
        t, "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('B', 1, 1) returning PR_ID");
    const int sc =
        insertReturning(t, QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_ACTIVE_OPT, "
                                          "SC_UNITS, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT) values (%1, "
                                          "'BIG', 1, 1, 0, 0) returning SC_ID")
                               .arg(pr));
    t.executeImmediate(
        QStringLiteral("insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_WEST_BOUNDARY, "
                       "RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, RP_NORTH_BOUNDARY, RP_ELEVATION, "
                       "RP_EXTR_THICKNESS, RP_SUBS_FACTOR, RP_TANB, RP_BS_STRAIN) values (%1, "
                       "'LW1', 1, 0, 1500, 0, 250, 0, 2.5, 60, 2, 0.35)")
            .arg(sc));
    const int gp =
        insertReturning(t, QStringLiteral("insert into GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT, "
                                          "GP_GRID_COLUMNS, GP_GRID_ROWS, GP_XMIN, GP_XSTEP, GP_YMIN, "
                                          "GP_YSTEP, GP_GPD_NO_POINTS) values (%1, 'G', 1, %2, %3, -400, "
                                          "7, -500, 6, %4) returning GP_ID")
                               .arg(sc)
                               .arg(kColumns)
                               .arg(kRows)
                               .arg(kColumns * kRows));
    // The 14 placeholders are filled by position, so the column list here and the value list in
    // addRow must keep the same order and count.
    plat::db::BulkWriter nodes(t,
                               QStringLiteral("insert into GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, "
                                              "GPD_Y, GPD_Z, GPD_COL, GPD_ROW, GPD_SU, GPD_TX, GPD_TY, "
                                              "GPD_VX, GPD_VY, GPD_EX, GPD_EY) values (?, ?, ?, ?, ?, ?, "
                                              "?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            // The origin and steps repeat GP_XMIN, GP_XSTEP, GP_YMIN and GP_YSTEP of the grid row
            // above and must change with them. Column 1, row 1 lies at (-400, -500); column 320,
            // row 200 at (1833, 694), so the grid reaches past the panel on every side.
            const double x = -400 + (c - 1) * 7.0, y = -500 + (r - 1) * 6.0;
            // A smooth bowl centred on the panel's middle (750, 125), nearly -1.5 deep there and
            // fading outwards. The other results are fixed multiples of it, so the nodes carry
            // varied decimals without a real calculation.
            const double su = -1.5 * std::exp(-((x - 750) * (x - 750)) / 2e5 - ((y - 125) * (y - 125)) / 4e4);
            nodes.addRow({sc, gp, x, y, 400.0 + 0.01 * c, c, r, su, su * 0.013, su * 0.021, su * 0.7,
                          su * 0.4, su * 1.7e-3, su * 2.3e-3});
        }
    // Rows still held by the writer have to reach the transaction before it commits.
    nodes.flush();
    t.commit();
    return sc;
}

// The record-by-record way, for the grid nodes of the file: a key drawn with a committed insert of
// the bare row, the dataset of the grid's nodes reopened and walked to the new row, the row's
// fields set from their texts and posted; the posts committed at the end. Returns the seconds for
// the first \p records nodes.
double recordByRecord(plat::db::Database& db, const QString& fileName, int scenarioId, int gridId,
                      int records) {
    // The file is read and split before the timer starts, so this way is not charged for reading
    // it.
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Two transactions are needed: this one commits after every new key, while the other keeps its
    // dataset and posted rows until the end. Both are read committed, since a snapshot would never
    // see rows committed after it began, and the new row could not be located.
    plat::db::Transaction ids(
        &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    plat::db::Transaction work(
        &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    plat::db::Query details(&work);
    details.setSql(
        QStringLiteral("select * from GRID_POINT_DETAILS where GPD_GP_ID = %1 order by GPD_ID").arg(gridId));
    QStringList sets;
    // Every column but the key is set from a parameter of its own name; arg() replaces both places
    // of %1, giving for example "GPD_X = :GPD_X".
    for (const auto& c : kelb::schema::GRID_POINT_DETAILS::kColumns)
        if (c.name != kelb::schema::GRID_POINT_DETAILS::GPD_ID)
            sets << QStringLiteral("%1 = :%1").arg(QLatin1String(c.name.data(), qsizetype(c.name.size())));
    plat::db::UpdateSql update(QStringLiteral("update GRID_POINT_DETAILS set %1 where GPD_ID = :OLD_GPD_ID")
                                   .arg(sets.join(QStringLiteral(", "))),
                               {}, {});
    details.setUpdateObject(&update);

    QElapsedTimer timer;
    timer.start();
    int done = 0;
    bool inNode = false;
    for (const QByteArray& raw : lines) {
        QStringList parts;
        kelb::SplitDelimited(QLatin1Char(';'), QString::fromLatin1(raw.trimmed()), parts);
        // Shorter lines are passed over, which makes parts[0] to parts[2] valid in all the tests
        // below.
        if (parts.size() < 3)
            continue;
        if (parts[0] == QLatin1String("Grid_Point_Details") && parts[2] == QLatin1String("Start")) {
            // The limit is tested at the start of a node, after the one before it was posted: with
            // 1000 asked for, the 1001st "Start" ends the loop. A file with fewer nodes simply
            // runs out, and fewer are done.
            if (done == records)
                break;
            // The key must be committed before the locate, which looks for the row through the
            // other transaction.
            const int id = kelb::NewGridPointDetailId(ids, gridId, scenarioId, kelb::IdCommit::Commit);
            kelb::LocateRecordById(details, id);
            details.edit();
            inNode = true;
        } else if (inNode && parts[2] == QLatin1String("End")) {
            details.post();
            inNode = false;
            // Fields ending in "_ID" hold the exported rows' keys. They are skipped so that the
            // new row keeps its own key and stays in the given grid and scenario. Outside a node
            // block inNode is false, so other tables' fields are ignored too.
            ++done;
        } else if (inNode && !parts[1].endsWith(QLatin1String("_ID"))) {
            plat::db::Field f = details.field(parts[1]);
            // Tested before the type, so the text "Null" gives a null in a field of any type. Of
            // the rest, only WideString stays text; all others are read as numbers.
            if (parts[2] == QLatin1String("Null"))
                f.setNull();
            else
                f.setValue(parts[0] == QLatin1String("WideString") ? QVariant(parts[2])
                                                                   : QVariant(parts[2].toDouble()));
        }
    }
    // The final commit is part of the measured time, as it is in our import.
    work.commit();
    return timer.nsecsElapsed() * 1e-9;
}

// The process's peak resident memory in MB since the last resetPeakMemory() (Linux).
double peakMemoryMb() {
    // The kernel gives the value in kB, after a label of six characters: "VmHWM:  204800 kB" is
    // cut at 6, stod skips the blanks and stops at the unit, and 204800 / 1024 gives 200 MB.
    // Without such a line the answer is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void resetPeakMemory() {
    // Writing 5 sets the kernel's high-water mark back to the present resident size, not to zero.
    // The temporary stream closes at the end of the statement, so the reset is in force when the
    // function returns. If the file can't be written, the old peak stays.
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared before the database so that it is destroyed after it: the connection is gone by the
    // time the folder and its files are removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), path);
    // QFile::copy carries over the permissions of the master file, which may be read-only, and the
    // benchmark writes to its copy.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    plat::db::Database db(path, kEmbeddedParams);
    db.connect();
    const int sc = buildScenario(db);
    // The imports go into a project of their own, apart from the exported scenario, so the source
    // stays unchanged for the later runs.
    const int target = [&] {
        plat::db::Transaction t(&db);
        const int id = insertReturning(
            t, "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('T', 1, 1) returning PR_ID");
        t.commit();
        return id;
    }();

    const QString fileName = dir.filePath(QStringLiteral("BIG.kelb"));
    QElapsedTimer timer;
    timer.start();
    const kelb::krel::ExportOutcome exported = kelb::krel::exportScenarioFile(db, sc, fileName);
    const double exportSeconds = timer.nsecsElapsed() * 1e-9;

    // Larger than any real time, so the first run always replaces it in std::min.
    double ours = 1e300;
    int lines = 0;
    // The first of the import's two readings alone: the whole file checked, nothing written.
    double check = 1e300;
    {
        struct Nothing : kelb::krel::ReadHandler {
            void header(kelb::krel::Block, int, int) override {}
            void record(const kelb::krel::Record&) override {}
        } nothing;
        for (int run = 0; run < 2; ++run) {
            // Opened anew for each run, because a reading leaves the file at its end.
            QFile in(fileName);
            in.open(QIODevice::ReadOnly);
            timer.restart();
            kelb::krel::ExchangeReader(in, kelb::krel::FileKind::Scenario, dir.path(), fileName)
                .read(nothing);
            check = std::min(check, timer.nsecsElapsed() * 1e-9);
        }
    }
    // Must be read before the reset: it is the peak of building, exporting and checking so far,
    // printed beside the import's own.
    const double before = peakMemoryMb();
    resetPeakMemory();
    double peak = 0;
    for (int run = 0; run < 2; ++run) {
        timer.restart();
        const kelb::krel::ImportOutcome in = kelb::krel::importScenarioFile(db, target, fileName);
        ours = std::min(ours, timer.nsecsElapsed() * 1e-9);
        if (!in.imported) {
            std::printf("import failed: %s\n", qPrintable(in.failure));
            return 1;
        }
        lines = in.lines;
        // Only the first import counts. The mark is not reset between the runs, so a later reading
        // would cover both.
        if (run == 0)
            peak = peakMemoryMb();
    }

    // The other way on a new grid of the same scenario, timed on two sizes: its locate walks the
    // grid's rows from the first, so its time grows with the square of the count.
    const int gp = [&] {
        plat::db::Transaction t(&db);
        const int id = insertReturning(
            t, QStringLiteral("insert into GRID_POINTS (GP_SC_ID, GP_CODE) values (%1, 'R') returning GP_ID")
                   .arg(sc));
        t.commit();
        return id;
    }();
    const int n1 = 1000, n2 = 2000;
    const double t1 = recordByRecord(db, fileName, sc, gp, n1);
    {
        plat::db::Transaction t(&db);
        // The second measurement must also start from an empty grid. With the first 1000 rows left
        // in place every walk would be longer, and the growth computed below would come out too
        // steep.
        t.executeImmediate(QStringLiteral("delete from GRID_POINT_DETAILS where GPD_GP_ID = %1").arg(gp));
        t.commit();
    }
    const double t2 = recordByRecord(db, fileName, sc, gp, n2);
    // t(n) = a n + b n^2 through both measurements.
    const double b = (t2 / n2 - t1 / n1) / (n2 - n1);
    const double a = t1 / n1 - b * n1;
    const double n = double(kColumns) * kRows;
    // With those numbers 64,000 nodes come to 64 + 4096 = 4160 s. Noise can make b slightly
    // negative, and multiplied by n squared it could push the estimate below zero, hence the
    // floor.
    const double estimate = a * n + std::max(0.0, b) * n * n;
    // The cautious figure: the larger run's time per node kept constant, 0.003 x 64,000 = 192 s in
    // the same example.
    const double linear = t2 / n2 * n;

    std::printf("Scenario file of a %d x %d grid (%d nodes, %d lines, %.1f MB)\n", kColumns, kRows,
                kColumns * kRows, lines, QFile(fileName).size() / 1e6);
    std::printf("  export                              %8.3f s\n", exportSeconds);
    std::printf("  ours: check, then one transaction   %8.3f s   (target < 5 s)\n", ours);
    std::printf("    of which the check reading          %8.3f s\n", check);
    std::printf("  peak memory during the import       %8.0f MB  (%.0f MB before it)\n", peak, before);
    std::printf("  record by record: %d nodes %.3f s, %d nodes %.3f s\n", n1, t1, n2, t2);
    std::printf("    estimated for %d nodes          %8.1f s   (%.1f s if it grew only linearly)\n", int(n),
                estimate, linear);
    std::printf("  ratio                               %8.1f x   (target >= 10; %.1f x against the linear "
                "estimate)\n",
                estimate / ours, linear / ours);
    (void)exported;

    // The export and our import through a server: the scenario (with the grid the other way added)
    // exported here and from a copy of this database there, the file imported into a project of a
    // fresh master database there.
    const QString localFile = dir.filePath(QStringLiteral("LOCAL.kelb"));
    timer.restart();
    // Exported again because the scenario has gained the grid with 2000 nodes since the first
    // export. Only this time and line count can be compared with the server's export of the same
    // data.
    const kelb::krel::ExportOutcome again = kelb::krel::exportScenarioFile(db, sc, localFile);
    const double exportAgain = timer.nsecsElapsed() * 1e-9;
    // The database file is let go before it is handed over to be copied for the server.
    db.disconnect();
    kelb::bench::PrivateServer server;
    if (!server.start()) {
        std::printf("  through a server: NOT MEASURED, the private server did not start\n");
        // Still a success: the embedded figures are already printed, and only the server's are
        // left out.
        return 0;
    }
    const QString remoteFile = dir.filePath(QStringLiteral("REMOTE.kelb"));
    const kelb::bench::RemoteRun remoteExport = kelb::bench::runThroughServer(
        server, path, QStringLiteral("exchange_export.fdb"),
        [&](plat::db::Database& remote) {
            return kelb::krel::exportScenarioFile(remote, sc, remoteFile).lines == again.lines;
        },
        [](plat::db::Database&) {});
    kelb::bench::RemoteRun remoteImport;
    // This result is filled by the callback itself and the one runThroughServer returns is
    // dropped, so that inserting the target project is not timed with the import.
    remoteImport.seconds = 1e300;
    int remoteTarget = 0;
    kelb::bench::runThroughServer(
        server, QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), QStringLiteral("exchange_import.fdb"),
        [&](plat::db::Database& remote) {
            plat::db::Transaction t(&remote);
            remoteTarget = insertReturning(
                t,
                "insert into PROJECTS (PR_CODE, PR_ACTIVE_OPT, PR_UNITS) values ('T', 1, 1) returning PR_ID");
            t.commit();
            remoteImport.completed = true;
            for (int run = 0; run < 2; ++run) {
                const qint64 trips = kelb::bench::requestsSentTo(server.port());
                QElapsedTimer importTimer;
                importTimer.start();
                // Once a run fails, completed stays false whatever the next one does.
                remoteImport.completed &=
                    kelb::krel::importScenarioFile(remote, remoteTarget, fileName).imported;
                remoteImport.seconds = std::min(remoteImport.seconds, importTimer.nsecsElapsed() * 1e-9);
                // The seconds are the better of the two runs, the round trips those of the last.
                // Both counter readings lie outside the timed stretch.
                remoteImport.roundTrips = kelb::bench::requestsSentTo(server.port()) - trips;
            }
            return remoteImport.completed;
        },
        [](plat::db::Database&) {});
    kelb::bench::printThroughServer("export", exportAgain, remoteExport);
    kelb::bench::printThroughServer("import (best of 2)", ours, remoteImport);
    QFile local(localFile), remote(remoteFile);
    // Compared byte for byte. A file that can't be opened also prints NO, and a difference is only
    // reported: the exit code stays 0.
    const bool sameFile = local.open(QIODevice::ReadOnly) && remote.open(QIODevice::ReadOnly) &&
                          local.readAll() == remote.readAll();
    std::printf("  the file exported through the server the same: %s\n", sameFile ? "yes" : "NO");
    return 0;
}
