// The table data comparison of two tables of 100,000 and 1,000,000 rows with 1 % differences
// (a third each updated, missing and extra), in script mode and in the immediate mode, on embedded
// Firebird databases: wall time, rows per second, the ratio of the two sizes, and the peak memory;
// and the immediate mode of the smaller size with both databases on a private server on 127.0.0.1.
#include "src/common/dbcTableDataComparer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/support/private_server.h"
#include "bench/support/timing.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "src/common/dbcConnection_IBX.h"

using namespace dravik;

namespace {

const QStringList kParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                          QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")};

void exec(plat::db::Database& db, const QString& sql) {
    plat::db::Transaction t(&db);
    plat::db::Statement st(&t, sql);
    st.execute();
    t.commit();
}

// A master with `rows` rows and a target where every 300th row differs in NAME, every 300th
// (offset 100) is missing and every 300th (offset 200) has an extra twin with a key past the end.
void build(const QString& aMaster, const QString& aTarget, int rows) {
    const QString table = QStringLiteral(
        "create table T (ID integer not null primary key, NAME varchar(40), V double precision, "
        "N numeric(9,2), D date)");
    const QString fill =
        QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into T values (:i, 'name ' || :i, :i * 0.001, :i / 100.0, "
                       "dateadd(:i second to timestamp '2020-01-01 00:00:00')); i = i + 1; "
                       "end end")
            .arg(rows);
    for (const QString& file : {aMaster, aTarget}) {
        plat::db::Database::createDatabase(file, kParams);
        plat::db::Database db(file, kParams);
        db.connect();
        exec(db, table);
        exec(db, fill);
        if (file == aTarget) {
            exec(db, QStringLiteral("update T set NAME = 'changed' where mod(ID, 300) = 0"));
            exec(db, QStringLiteral("delete from T where mod(ID, 300) = 100"));
            exec(db,
                 QStringLiteral("insert into T select ID + %1, NAME, V, N, D from T where mod(ID, 300) = 200")
                     .arg(rows));
        }
        db.disconnect();
    }
}

// The peak resident memory since the last resetPeak(), in kilobytes (Linux's VmHWM).
long peakKilobytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts a new peak: the database building before a comparison does not count.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Result {
    double seconds;
    int statements;
    qint64 roundTrips = 0; // through a server
};

// The comparison of the two databases; with \p aServerPort, on that server, counting the round trips.
Result compare(const QString& aMaster, const QString& aTarget, const QString& aDir, bool aImmediate,
               const QStringList& aParams = kParams, int aServerPort = 0) {
    plat::db::Database m(aMaster, aParams), t(aTarget, aParams);
    TDBCConnectionIBX cm, ct;
    cm.setDatabase(&m);
    ct.setDatabase(&t);
    TTableDataComparer cmp;
    cmp.setDBCConnectionMaster(&cm);
    cmp.setDBCConnectionTarget(&ct);
    cmp.setTableNameMaster(QStringLiteral("T"));
    cmp.setTableNameTarget(QStringLiteral("T"));
    cmp.setScriptFileName(aDir + QStringLiteral("/Result.SQL"));
    cmp.setUpdateImmediately(aImmediate);
    int statements = 0;
    cmp.OnAddResultSQL = [&statements](QObject*, bool&, const QString&, TStatType typ, const QString&,
                                       TDbObject, TDbOperation) {
        statements += typ == stInsert || typ == stUpdate || typ == stDelete;
    };
    cmp.OnErrorMessage = [](QObject*, const QString& s) { std::fprintf(stderr, "%s\n", qPrintable(s)); };
    // Connected beforehand (the comparison then keeps the connections open), so a server's round
    // trips are counted while they are.
    cm.setConnected(true);
    ct.setConnected(true);
    qint64 trips = aServerPort ? -kelb::bench::requestsSentTo(aServerPort) : 0;
    const double seconds = kelb::bench::bestSeconds([&] { cmp.CompareData(); }, 1);
    if (aServerPort)
        trips += kelb::bench::requestsSentTo(aServerPort);
    cm.setConnected(false);
    ct.setConnected(false);
    cm.setDatabase(nullptr);
    ct.setDatabase(nullptr);
    return {seconds, statements, trips};
}

} // namespace

int main() {
    QTemporaryDir dir;
    const int sizes[] = {100000, 1000000};
    Result results[2];
    long peaks[2];
    kelb::bench::PrivateServer server;
    const bool serverStarted = server.start();
    QString remoteMaster, remoteTarget;
    double embeddedImmediate = 0;
    for (int k = 0; k < 2; ++k) {
        const QString m = dir.filePath(QStringLiteral("m%1.fdb").arg(k));
        const QString t = dir.filePath(QStringLiteral("t%1.fdb").arg(k));
        build(m, t, sizes[k]);
        if (k == 0 && serverStarted) {
            remoteMaster = server.copyIn(m, QStringLiteral("master.fdb"));
            remoteTarget = server.copyIn(t, QStringLiteral("target.fdb"));
        }
        resetPeak();
        results[k] = compare(m, t, dir.path(), false);
        peaks[k] = peakKilobytes();
        std::printf("script mode:    ");
        std::printf("%8d rows, %6d statements: %.2f s, %.0f master rows/s, peak memory %ld MB during the "
                    "comparison\n",
                    sizes[k], results[k].statements, results[k].seconds, sizes[k] / results[k].seconds,
                    peaks[k] / 1024);
        // The immediate mode writes the differences into the target, in one transaction.
        resetPeak();
        const Result immediate = compare(m, t, dir.path(), true);
        std::printf(
            "immediate mode: %8d rows, %6d statements: %.2f s, peak memory %ld MB during the comparison\n",
            sizes[k], immediate.statements, immediate.seconds, peakKilobytes() / 1024);
        if (k == 0)
            embeddedImmediate = immediate.seconds;
        QFile::remove(m);
        QFile::remove(t);
    }
    std::printf("time ratio 1,000,000 / 100,000 rows: %.1f (10 is linear)\n",
                results[1].seconds / results[0].seconds);
    std::printf("peak memory growth from 100,000 to 1,000,000 rows: %ld MB\n", (peaks[1] - peaks[0]) / 1024);
    kelb::bench::RemoteRun remote;
    if (!remoteMaster.isEmpty() && !remoteTarget.isEmpty()) {
        const Result immediate =
            compare(remoteMaster, remoteTarget, dir.path(), true, server.params(), server.port());
        remote.roundTrips = immediate.roundTrips;
        remote.seconds = immediate.seconds;
        remote.completed = immediate.statements == results[0].statements;
    }
    std::printf("immediate mode, %d rows:\n", sizes[0]);
    kelb::bench::printThroughServer("the update", embeddedImmediate, remote);
    return 0;
}
