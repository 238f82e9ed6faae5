// The engine's ceiling for writing our result tables, each way of writing side by side: prepared
// row by row, EXECUTE BLOCK at several sizes, INSERT/MERGE from an external table, several
// attachments in parallel, and the bulk writer every run uses, also updating every row in place
// (with and without the transaction's undo log, with the old versions collected after each
// write) against storing the rows its first write grows anew.
#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <thread>
#include <time.h>
#include <vector>

using namespace plat::db;

namespace {

constexpr int kNodes = 40000;    // a 200 x 200 grid: the final run's rows
constexpr int kDynRows = 100000; // dynamic rows: 2,000 nodes x 50 face positions
const char* const kResultColumns[] = {"GPD_SU",  "GPD_TX",  "GPD_TY",       "GPD_TM",       "GPD_VX",
                                      "GPD_VY",  "GPD_VM",  "GPD_VX_SLOPE", "GPD_VY_SLOPE", "GPD_VM_SLOPE",
                                      "GPD_KX",  "GPD_KY",  "GPD_EX",       "GPD_EY",       "GPD_GXY",
                                      "GPD_EXG", "GPD_EYG", "GPD_GXYG"};
constexpr int kResults = 18;
const char* const kDynColumns[] = {
    "GPDR_DIST_TO_FACE",   "GPDR_SU_FINAL", "GPDR_SU",       "GPDR_TX_FINAL", "GPDR_TX",
    "GPDR_TY_FINAL",       "GPDR_TY",       "GPDR_VX_FINAL", "GPDR_VX",       "GPDR_VX_SLOPE",
    "GPDR_VX_SLOPE_FINAL", "GPDR_VY_FINAL", "GPDR_VY",       "GPDR_VY_SLOPE", "GPDR_VY_SLOPE_FINAL",
    "GPDR_EX_FINAL",       "GPDR_EX",       "GPDR_EY_FINAL", "GPDR_EY",       "GPDR_GXY_FINAL"};
constexpr int kDynValues = 20;
constexpr int kRounds = 3;

double value(int row, int column, int pass) {
    return -1e-3 * (row % 997 + 1) * (column + 1) * (pass + 1) + 1e-9 * row;
}

QString updateSql() {
    QStringList sets;
    for (const char* c : kResultColumns)
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(c));
    return QStringLiteral("update GRID_POINT_DETAILS set ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" where GPD_ID = :GPD_ID");
}

QString insertSql() {
    QStringList columns{QStringLiteral("GPDR_GP_ID"), QStringLiteral("GPDR_GPD_ID"),
                        QStringLiteral("GPDR_SC_ID")};
    for (const char* c : kDynColumns)
        columns << QLatin1String(c);
    QStringList params;
    for (const QString& c : columns)
        params << QLatin1Char(':') + c;
    return QStringLiteral("insert into GRID_POINT_DYN_RESULTS (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") values (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Where the databases live and how they are reached: the embedded engine, or a server.
struct Target {
    QString label;
    QString folder; // where copies are made (as the engine sees them)
    QString prefix; // "" or "host/port:"
    QStringList params;
    bool external = false; // external tables allowed
};

// A fresh copy of the base database for one measurement.
QString freshCopy(const Target& target, const QString& base, const QString& name) {
    const QString path = target.folder + u'/' + name;
    QFile::remove(path);
    if (!QFile::copy(base, path))
        throw plat::IoError(QStringLiteral("Cannot copy %1 to %2").arg(base, path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther);
    return path;
}

// The grid's nodes without results, as an import leaves them.
void buildBase(const QString& path, const QStringList& params) {
    Database db(path, params);
    db.connect();
    Transaction t(&db, snapshotParams());
    t.executeImmediate(
        QStringLiteral(
            "execute block as declare i integer = 1; begin while (i <= %1) do begin "
            "insert into GRID_POINT_DETAILS (GPD_ID, GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, GPD_Z, GPD_COL, "
            "GPD_ROW) "
            "values (:i, 1, 1, mod(:i - 1, 200) * 10.0, ((:i - 1) / 200) * 10.0, 400, mod(:i - 1, 200) + 1, "
            "(:i - 1) / 200 + 1); i = i + 1; end end")
            .arg(kNodes));
    t.commit();
}

// --- the ways of writing

using Writer = std::function<void(Database& db, int pass)>;

void updateRange(Transaction& t, int rowsPerBlock, int from, int to, int pass, bool requireHits = true) {
    BulkWriter w(t, updateSql(), rowsPerBlock);
    w.setRequireHits(requireHits);
    for (int i = from; i <= to; ++i) {
        for (int c = 0; c < kResults; ++c)
            w.setDouble(c, value(i, c, pass));
        w.setInt64(kResults, i);
        w.addRow();
    }
    w.flush();
}

// The results as a keyed update; the first write, which fills the NULL results, stores each row
// anew (as the final run does).
void updateKeyed(Transaction& t, int pass) {
    QStringList columns;
    for (const char* c : kResultColumns)
        columns << QLatin1String(c);
    BulkWriter w(t, KeyedUpdate{QStringLiteral("GRID_POINT_DETAILS"), columns, QStringLiteral("GPD_ID")});
    w.setRequireHits(true);
    for (int i = 1; i <= kNodes; ++i) {
        for (int c = 0; c < kResults; ++c)
            w.setDouble(c, value(i, c, pass));
        w.setInt64(kResults, i);
        if (pass == 0)
            w.addGrownRow();
        else
            w.addRow();
    }
    w.flush();
    if (w.rowsStoredAnew() != (pass == 0 ? kNodes : 0))
        throw plat::Error(QStringLiteral("%1 rows stored anew").arg(w.rowsStoredAnew()));
}

void insertRange(Transaction& t, int rowsPerBlock, int from, int to) {
    BulkWriter w(t, insertSql(), rowsPerBlock);
    for (int i = from; i <= to; ++i) {
        w.setInt64(0, 1);
        w.setInt64(1, i / 50 + 1);
        w.setInt64(2, 1);
        for (int c = 0; c < kDynValues; ++c)
            w.setDouble(3 + c, value(i, c, 0));
        w.addRow();
    }
    w.flush();
}

// The rows as the statement itself, prepared once and executed per row, without the writer.
Writer preparedUpdate() {
    return [](Database& db, int pass) {
        Transaction t(&db, snapshotParams());
        Statement s(&t, updateSql());
        s.prepare();
        for (int i = 1; i <= kNodes; ++i) {
            for (int c = 0; c < kResults; ++c)
                s.setDouble(c, value(i, c, pass));
            s.setInt64(kResults, i);
            s.execute();
        }
        t.commit();
    };
}

Writer preparedInsert() {
    return [](Database& db, int) {
        Transaction t(&db, snapshotParams());
        Statement s(&t, insertSql());
        s.prepare();
        for (int i = 1; i <= kDynRows; ++i) {
            s.setInt64(0, 1);
            s.setInt64(1, i / 50 + 1);
            s.setInt64(2, 1);
            for (int c = 0; c < kDynValues; ++c)
                s.setDouble(3 + c, value(i, c, 0));
            s.execute();
        }
        t.commit();
    };
}

Writer writerUpdate(int rowsPerBlock, bool requireHits = true) {
    return [rowsPerBlock, requireHits](Database& db, int pass) {
        Transaction t(&db, snapshotParams());
        updateRange(t, rowsPerBlock, 1, kNodes, pass, requireHits);
        t.commit();
    };
}

// The run's writer in a transaction without the automatic undo log: a failed run is rolled back
// whole, so it needs no undo of its own statements beyond each statement's.
Writer writerUpdateNoUndo() {
    return [](Database& db, int pass) {
        Transaction t(&db, snapshotParams() << QStringLiteral("no_auto_undo"));
        updateRange(t, 0, 1, kNodes, pass);
        t.commit();
    };
}

// The run's writer, and after each commit a read of every row on an attachment of its own, so
// the previous versions are collected before the next write comes (timed with the write).
Writer writerUpdateCollected() {
    return [](Database& db, int pass) {
        {
            Transaction t(&db, snapshotParams());
            updateRange(t, 0, 1, kNodes, pass);
            t.commit();
        }
        Database own(db.databaseName(), db.params());
        own.connect();
        Transaction r(&own, readSnapshotParams());
        Statement s(&r, QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SU is not null"));
        s.open();
        s.close();
        r.commit();
    };
}

Writer writerUpdateKeyed() {
    return [](Database& db, int pass) {
        Transaction t(&db, snapshotParams());
        updateKeyed(t, pass);
        t.commit();
    };
}

Writer writerInsert(int rowsPerBlock) {
    return [rowsPerBlock](Database& db, int) {
        Transaction t(&db, snapshotParams());
        insertRange(t, rowsPerBlock, 1, kDynRows);
        t.commit();
    };
}

// \p writer made on a thread that waits for its calls as a program's GUI thread does: each call
// of a server connection is handed to the connection's own thread (so the windows stay painted).
Writer waitingAsTheGuiDoes(Writer writer) {
    return [writer](Database& db, int pass) {
        Database::setWaitHandler([] {});
        const auto restore = qScopeGuard([] { Database::setWaitHandler({}); });
        writer(db, pass);
    };
}

// Several attachments, each writing its share in a transaction of its own: the engine's ceiling
// when one commit is not required (a run's results must commit together, so no run can use it).
Writer parallel(int attachments, bool update) {
    return [attachments, update](Database& db, int pass) {
        const int rows = update ? kNodes : kDynRows;
        std::vector<std::thread> threads;
        std::vector<QString> failures(static_cast<std::size_t>(attachments));
        for (int a = 0; a < attachments; ++a) {
            threads.emplace_back([&, a] {
                try {
                    Database own(db.databaseName(), db.params());
                    own.connect();
                    Transaction t(&own, snapshotParams());
                    const int from = 1 + a * rows / attachments, to = (a + 1) * rows / attachments;
                    if (update)
                        updateRange(t, 0, from, to, pass);
                    else
                        insertRange(t, 0, from, to);
                    t.commit();
                } catch (const plat::Error& e) {
                    failures[size_t(a)] = e.message();
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        for (const QString& f : failures)
            if (!f.isEmpty())
                throw plat::Error(f);
    };
}

// External tables hold fixed binary records: with nothing but doubles every column sits at its
// natural alignment, so a record is the plain sequence of its values.
void writeRecords(const QString& path, int rows, int columns, const std::function<void(int, double*)>& fill) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw plat::IoError(QStringLiteral("Cannot write %1").arg(path));
    std::vector<double> record(static_cast<std::size_t>(columns));
    QByteArray buffer;
    buffer.reserve(1 << 20);
    for (int i = 1; i <= rows; ++i) {
        fill(i, record.data());
        buffer.append(reinterpret_cast<const char*>(record.data()),
                      qsizetype(record.size() * sizeof(double)));
        if (buffer.size() >= (1 << 20)) {
            f.write(buffer);
            buffer.clear();
        }
    }
    f.write(buffer);
    f.close();
}

Writer externalUpdate(const QString& file) {
    return [file](Database& db, int pass) {
        writeRecords(file, kNodes, 1 + kResults, [pass](int i, double* r) {
            r[0] = i;
            for (int c = 0; c < kResults; ++c)
                r[1 + c] = value(i, c, pass);
        });
        QStringList sets;
        for (int c = 0; c < kResults; ++c)
            sets << QStringLiteral("%1 = e.V%2").arg(QLatin1String(kResultColumns[c])).arg(c);
        Transaction t(&db, snapshotParams());
        t.executeImmediate(
            QStringLiteral(
                "merge into GRID_POINT_DETAILS d using BENCH_EXT_U e on d.GPD_ID = cast(e.ID as integer) "
                "when matched then update set ") +
            sets.join(QStringLiteral(", ")));
        t.commit();
    };
}

Writer externalInsert(const QString& file) {
    return [file](Database& db, int) {
        writeRecords(file, kDynRows, 3 + kDynValues, [](int i, double* r) {
            r[0] = 1;
            r[1] = i / 50 + 1;
            r[2] = 1;
            for (int c = 0; c < kDynValues; ++c)
                r[3 + c] = value(i, c, 0);
        });
        QStringList columns, values;
        for (int c = 0; c < kDynValues; ++c) {
            columns << QLatin1String(kDynColumns[c]);
            values << QStringLiteral("e.V%1").arg(c);
        }
        Transaction t(&db, snapshotParams());
        t.executeImmediate(
            QStringLiteral("insert into GRID_POINT_DYN_RESULTS (GPDR_GP_ID, GPDR_GPD_ID, "
                           "GPDR_SC_ID, ") +
            columns.join(QStringLiteral(", ")) +
            QStringLiteral(") select cast(e.A as integer), cast(e.B as integer), cast(e.C as integer), ") +
            values.join(QStringLiteral(", ")) + QStringLiteral(" from BENCH_EXT_I e"));
        t.commit();
    };
}

void createExternalTables(Database& db, const QString& updateFile, const QString& insertFile) {
    // Dialect 1 has no 64-bit integer: keys travel as doubles, exact far beyond any key.
    QStringList u{QStringLiteral("ID double precision")},
        i{QStringLiteral("A double precision"), QStringLiteral("B double precision"),
          QStringLiteral("C double precision")};
    for (int c = 0; c < kResults; ++c)
        u << QStringLiteral("V%1 double precision").arg(c);
    for (int c = 0; c < kDynValues; ++c)
        i << QStringLiteral("V%1 double precision").arg(c);
    Transaction t(&db);
    t.executeImmediate(QStringLiteral("create table BENCH_EXT_U external file '%1' (%2)")
                           .arg(updateFile, u.join(QStringLiteral(", "))));
    t.executeImmediate(QStringLiteral("create table BENCH_EXT_I external file '%1' (%2)")
                           .arg(insertFile, i.join(QStringLiteral(", "))));
    t.commit();
}

// The stored rows, to show that every way stored the same values.
double checksum(Database& db, bool update) {
    Transaction t(&db, readSnapshotParams());
    Statement s(&t, update ? QStringLiteral("select count(*), sum(GPD_SU * GPD_ID + GPD_GXYG) from "
                                            "GRID_POINT_DETAILS where GPD_SU is not null")
                           : QStringLiteral("select count(*), sum(GPDR_SU * GPDR_GPD_ID + GPDR_GXY_FINAL) "
                                            "from GRID_POINT_DYN_RESULTS"));
    s.open();
    return double(s.asInt64(0)) * 1e6 + s.asDouble(1);
}

struct Way {
    QString name;
    Writer update;
    Writer insert;
    bool external = false;
};

// Wall time of `work`; `cpu` receives the processor time this process spent meanwhile (the
// embedded engine works in the caller's threads), which other load on the machine hardly moves.
double timed(const std::function<void()>& work, double* cpu) {
    timespec c0{}, c1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    QElapsedTimer timer;
    timer.start();
    work();
    const double wall = timer.nsecsElapsed() * 1e-9;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    *cpu = double(c1.tv_sec - c0.tv_sec) + 1e-9 * double(c1.tv_nsec - c0.tv_nsec);
    return wall;
}

void measure(const Target& target, const QString& base) {
    std::printf("\n%s\n", target.label.toLocal8Bit().constData());
    std::printf("  %-44s %14s %14s %14s\n", "way of writing", "first write", "rewrite", "insert");
    std::printf("  %-44s %14s %14s %14s\n", "", "40,000 upd/s", "40,000 upd/s", "100,000 ins/s");
    const QString extU = plat::db::engineExternalFileDir() +
                         QStringLiteral("/bench_u_%1.dat").arg(QCoreApplication::applicationPid());
    const QString extI = plat::db::engineExternalFileDir() +
                         QStringLiteral("/bench_i_%1.dat").arg(QCoreApplication::applicationPid());
    std::vector<Way> ways = {
        {QStringLiteral("prepared statement, one row per call"), preparedUpdate(), preparedInsert()},
    };
    for (int k : {10, 25, 50})
        ways.push_back(
            {QStringLiteral("EXECUTE BLOCK, %1 rows per call").arg(k), writerUpdate(k), writerInsert(k)});
    ways.push_back({QStringLiteral("INSERT/MERGE ... SELECT from external table"), externalUpdate(extU),
                    externalInsert(extI), true});
    for (int n : {2, 4})
        ways.push_back({QStringLiteral("%1 attachments in parallel (no single commit)").arg(n),
                        parallel(n, true), parallel(n, false)});
    ways.push_back({QStringLiteral("BulkWriter, no hit check"), writerUpdate(0, false), writerInsert(0)});
    // The rewrite of rows whose first write grew them in place, and what might help it.
    ways.push_back(
        {QStringLiteral("BulkWriter, every row updated in place"), writerUpdate(0), writerInsert(0)});
    ways.push_back(
        {QStringLiteral("  the same, no automatic undo log"), writerUpdateNoUndo(), writerInsert(0)});
    ways.push_back({QStringLiteral("  the same, old versions collected after"), writerUpdateCollected(),
                    writerInsert(0)});
    ways.push_back({QStringLiteral("BulkWriter as the runs use it (%1, grown anew)")
                        .arg(target.prefix.isEmpty() ? QStringLiteral("per row") : QStringLiteral("blocks")),
                    writerUpdateKeyed(), writerInsert(0)});
    // What handing every call over costs where the programs do it; the embedded engine's calls
    // stay where they are made.
    if (!target.prefix.isEmpty()) {
        ways.push_back({QStringLiteral("  prepared, one row per call, as the GUI waits"),
                        waitingAsTheGuiDoes(preparedUpdate()), waitingAsTheGuiDoes(preparedInsert())});
        ways.push_back({QStringLiteral("  BulkWriter as the runs use it, as the GUI waits"),
                        waitingAsTheGuiDoes(writerUpdateKeyed()), waitingAsTheGuiDoes(writerInsert(0))});
    }

    double reference[2] = {0, 0};
    double best[3] = {0, 0, 0};
    double bestSound[3] = {0, 0, 0};
    double ours[3] = {0, 0, 0};
    int n = 0;
    // The machine is shared: each way runs in every round and keeps its best figures.
    std::vector<std::array<double, 3>> rates(ways.size(), {0, 0, 0});
    std::vector<std::array<double, 3>> cpuPerRow(ways.size(), {1e30, 1e30, 1e30});
    std::vector<QString> problems(ways.size());
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t w = 0; w < ways.size(); ++w) {
            const Way& way = ways[w];
            if (way.external && !target.external)
                continue;
            double rate[3] = {0, 0, 0};
            QString& problem = problems[w];
            try {
                const QString path = freshCopy(target, base, QStringLiteral("way%1.fdb").arg(++n));
                Database db(target.prefix + path, target.params);
                db.connect();
                if (way.external)
                    createExternalTables(db, extU, extI);
                double cpu[3] = {0, 0, 0};
                rate[0] = kNodes / timed([&] { way.update(db, 0); }, &cpu[0]);
                rate[1] = kNodes / timed([&] { way.update(db, 1); }, &cpu[1]);
                rate[2] = kDynRows / timed([&] { way.insert(db, 0); }, &cpu[2]);
                const double rows[3] = {kNodes, kNodes, kDynRows};
                for (int k = 0; k < 3; ++k)
                    cpuPerRow[w][k] = std::min(cpuPerRow[w][k], 1e6 * cpu[k] / rows[k]);
                const double sums[2] = {checksum(db, true), checksum(db, false)};
                for (int k = 0; k < 2; ++k) {
                    if (reference[k] == 0)
                        reference[k] = sums[k];
                    else if (sums[k] != reference[k])
                        problem = QStringLiteral("  STORED VALUES DIFFER");
                }
                db.disconnect();
                QFile::remove(path);
            } catch (const plat::Error& e) {
                problem = QStringLiteral("  failed: ") + e.message().left(120);
            }
            for (int k = 0; k < 3; ++k)
                rates[w][k] = std::max(rates[w][k], rate[k]);
        }
    for (std::size_t w = 0; w < ways.size(); ++w) {
        const Way& way = ways[w];
        if (way.external && !target.external) {
            std::printf("  %-44s %14s\n", way.name.toLocal8Bit().constData(), "(not allowed on this server)");
            continue;
        }
        const double* rate = rates[w].data();
        const QString& problem = problems[w];
        std::printf("  %-44s %14.0f %14.0f %14.0f%s\n", way.name.toLocal8Bit().constData(), rate[0], rate[1],
                    rate[2], problem.toLocal8Bit().constData());
        // A way that failed has no time of its own to tell.
        if (problem.isEmpty())
            std::printf("  %-44s %11.1f us %11.1f us %11.1f us\n", "  processor time per row",
                        cpuPerRow[w][0], cpuPerRow[w][1], cpuPerRow[w][2]);
        // Every way that stores a run's rows in one commit is a ceiling our writer must reach.
        const bool single = !way.name.contains(QLatin1String("parallel"));
        for (int k = 0; k < 3; ++k) {
            if (single && problem.isEmpty())
                best[k] = std::max(best[k], rate[k]);
            // An external table needs a table made at run time and a file on the database's own
            // machine shared by every run at once: no run can use it.
            if (single && !way.external && problem.isEmpty())
                bestSound[k] = std::max(bestSound[k], rate[k]);
            if (way.name.startsWith(QLatin1String("BulkWriter")))
                ours[k] = rate[k];
        }
    }
    QFile::remove(extU);
    QFile::remove(extI);
    if (ours[0] <= 0 || ours[1] <= 0 || ours[2] <= 0) {
        std::printf("  %-44s NOT MEASURED: the bulk writer failed\n", "best single-commit way / BulkWriter");
        return;
    }
    std::printf("  %-44s %14.2f %14.2f %14.2f   (target <= 1.5)\n", "best single-commit way / BulkWriter",
                best[0] / ours[0], best[1] / ours[1], best[2] / ours[2]);
    std::printf("  %-44s %14.2f %14.2f %14.2f\n", "best way a run can use / BulkWriter",
                bestSound[0] / ours[0], bestSound[1] / ours[1], bestSound[2] / ours[2]);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        const QStringList params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                                    QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")};
        const QString base = dir.filePath(QStringLiteral("base.fdb"));
        if (!QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), base))
            throw plat::IoError(QStringLiteral("build the master database first"));
        QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
        buildBase(base, params);
        // "server" as argument: the server's part alone.
        const bool serverOnly = argc > 1 && QByteArray(argv[1]) == "server";
        std::printf("Writing result rows of a project database: 40,000 node results (18 values by key),\n"
                    "written first over empty results and then rewritten, and 100,000 dynamic rows\n"
                    "(23 columns); rows per second, each way on a fresh copy, one transaction each.\n");
        if (!serverOnly)
            measure(
                {QStringLiteral("Embedded engine (forced writes on)"), dir.path(), QString(), params, true},
                base);
        const QString server = qEnvironmentVariable("KELB_TEST_FB_SERVER");
        const QString password = qEnvironmentVariable("KELB_TEST_FB_PASSWORD");
        const QString data = qEnvironmentVariable("KELB_TEST_FB_DATA_DIR");
        if (!server.isEmpty() && !data.isEmpty())
            measure({QStringLiteral("Server ") + server,
                     data,
                     server + u':',
                     {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + password,
                      QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")},
                     false},
                    base);
        else
            std::printf(
                "\n(no server measured: start one with scripts/test-server.sh and load its variables)\n");
        return 0;
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
