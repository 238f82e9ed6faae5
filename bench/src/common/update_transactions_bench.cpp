// How many transactions an update script needs on the embedded Firebird engine: the statements of
// the comparer's script for an old project database run once with a commit after each (as the
// executor does) and once in as few transactions as the engine accepts, keeping their order: a
// transaction is committed only when a statement fails in it and then succeeds in a new one.
// Prints both counts, the statements that needed a commit before them, whether each way reached
// the master's schema, and the times.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/support/bench_common.h"
#include "platform/error.h"
#include "src/common/dbcClasses.h"
#include "tests/support/schema_comparison.h"

namespace {

using kelb::bench::kEmbeddedParams;

// An old project database: columns, a table with its trigger and a procedure's body missing, an
// index too many, and sixty columns the master gained since.
const char* const kOldSchema[] = {
    "ALTER TABLE CHART_OPTS DROP CT_F20",
    "ALTER TABLE CHART_OPTS DROP CT_GRIDY",
    "ALTER TABLE REGIONS DROP RG_ORDER",
    "DROP TABLE VERSION_DB",
    "ALTER PROCEDURE RUN_AUTO_EXEC AS BEGIN EXIT; END",
    "DROP TRIGGER STATE_PARAMS_BI",
    "DROP TABLE STATE_PARAMS",
    "CREATE INDEX IX_EXTRA ON CHART_OPTS (CT_CODE)",
};
constexpr int kGainedColumns = 60;

struct Script {
    QStringList statements;
    bool needsUpdate = true;
    QString error;
};

// The comparer's update statements from `master` to `target` (comments and connection statements
// left out), or whether there is none.
Script compare(const QString& master, const QString& target) {
    kelb::test::SchemaComparison c(master, target, kEmbeddedParams);
    Script script;
    if (!c.compare()) {
        script.error = c.run.ErrorText();
    } else {
        script.needsUpdate = c.run.NeedsUpdate();
        for (int i = 0; i < c.exec.StatementsCount(); ++i) {
            const dravik::TStatement* st = c.exec.GetStatement(i);
            switch (st->Typ) {
            case dravik::stStatement:
            case dravik::stProcedure:
            case dravik::stTrigger:
            case dravik::stPackage:
            case dravik::stDescription:
            case dravik::stInsert:
            case dravik::stUpdate:
            case dravik::stDelete:
                script.statements << st->Text.join(u'\n');
                break;
            default:
                break;
            }
        }
    }
    return script;
}

struct RunResult {
    int transactions = 0;
    int failed = 0;
    QStringList commitsBefore; // statements that needed a fresh transaction
    qint64 ms = 0;
};

// One transaction per statement, as the executor runs a script.
RunResult runOneByOne(const QString& path, const QStringList& statements) {
    RunResult r;
    QElapsedTimer timer;
    timer.start();
    plat::db::Database db(path, kEmbeddedParams);
    db.connect();
    for (const QString& sql : statements) {
        try {
            plat::db::Transaction t(&db);
            t.executeImmediate(sql);
            t.commit();
        } catch (const plat::Error&) {
            ++r.failed;
        }
        ++r.transactions;
    }
    db.disconnect();
    r.ms = timer.elapsed();
    return r;
}

// As few transactions as the engine accepts, in the script's order.
RunResult runGrouped(const QString& path, const QStringList& statements) {
    RunResult r;
    QElapsedTimer timer;
    timer.start();
    plat::db::Database db(path, kEmbeddedParams);
    db.connect();
    auto t = std::make_unique<plat::db::Transaction>(&db);
    t->start();
    r.transactions = 1;
    for (const QString& sql : statements) {
        try {
            t->executeImmediate(sql);
            continue;
        } catch (const plat::Error&) {
            // A failed statement undoes only itself; what came before is committed and the
            // statement tried once more on the committed state.
        }
        try {
            t->commit();
        } catch (const plat::Error& e) {
            r.commitsBefore << QStringLiteral("(commit failed: %1)").arg(e.message().left(80));
        }
        t = std::make_unique<plat::db::Transaction>(&db);
        t->start();
        ++r.transactions;
        r.commitsBefore << sql.simplified().left(90);
        try {
            t->executeImmediate(sql);
        } catch (const plat::Error&) {
            ++r.failed;
        }
    }
    try {
        t->commit();
    } catch (const plat::Error& e) {
        r.commitsBefore << QStringLiteral("(last commit failed: %1)").arg(e.message().left(80));
        ++r.failed;
    }
    t.reset();
    db.disconnect();
    r.ms = timer.elapsed();
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString shipped = QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB");
    const QString master = dir.filePath("master.fdb");
    const QString old = dir.filePath("old.fdb");
    QFile::copy(shipped, master);
    QFile::copy(shipped, old);
    QFile::setPermissions(master, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        plat::db::Database db(old, kEmbeddedParams);
        db.connect();
        for (const char* sql : kOldSchema)
            kelb::bench::exec(db, QLatin1String(sql));
        db.disconnect();
        plat::db::Database m(master, kEmbeddedParams);
        m.connect();
        for (int i = 1; i <= kGainedColumns; ++i)
            kelb::bench::exec(
                m, QStringLiteral("ALTER TABLE REGIONS ADD KX%1 INTEGER DEFAULT 0 NOT NULL").arg(i));
        m.disconnect();
    }
    const Script script = compare(master, old);
    if (!script.error.isEmpty()) {
        std::printf("comparison failed: %s\n", qPrintable(script.error));
        return 1;
    }
    std::printf("update script: %lld statements\n", qlonglong(script.statements.size()));

    struct Way {
        const char* name;
        RunResult (*run)(const QString&, const QStringList&);
    };
    for (const Way& way : {Way{"one transaction per statement", runOneByOne}, Way{"grouped", runGrouped}}) {
        const QString copy =
            dir.filePath(QStringLiteral("%1.fdb").arg(way.run == runGrouped ? "grouped" : "single"));
        QFile::copy(old, copy);
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const RunResult r = way.run(copy, script.statements);
        const Script after = compare(master, copy);
        std::printf("%-30s transactions %4d  failed %d  %6lld ms  reaches the master: %s\n", way.name,
                    r.transactions, r.failed, qlonglong(r.ms),
                    after.error.isEmpty() && !after.needsUpdate ? "yes" : "no");
        for (const QString& s : r.commitsBefore)
            std::printf("    commit before: %s\n", qPrintable(s));
    }
    return 0;
}
