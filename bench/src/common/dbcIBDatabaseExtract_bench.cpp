// The extraction of a large schema (1,000 tables with 20,000 columns, 2,000 procedures and 3,000
// triggers) from an embedded Firebird database: wall time and the queries it issues.
#include "src/common/dbcIBDatabaseExtract.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/support/timing.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcDB_IBX.h"

using namespace dravik;

namespace {

constexpr int kTables = 1000;
constexpr int kColumns = 20;
constexpr int kProcedures = 2000;
// The number of a trigger indexes the events array in buildSchema, so a higher count here needs
// more entries there.
constexpr int kTriggersPerTable = 3;
constexpr double kTargetSeconds = 10.0;

const QStringList kParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                          QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")};

// A query that counts the statements it runs.
class CountingQuery : public TDBCIBXQuery {
public:
    // The query keeps a reference to the counter, not a copy, so the connection that owns the
    // counter must outlive its queries.
    CountingQuery(plat::db::Transaction* aTransaction, int& aCount)
        : TDBCIBXQuery(aTransaction), mCount(aCount) {}
    void Open() override {
        // Counted before the call, so a statement that throws is included.
        ++mCount;
        TDBCIBXQuery::Open();
    }
    void ExecSQL() override {
        ++mCount;
        TDBCIBXQuery::ExecSQL();
    }

private:
    int& mCount;
};

// The Firebird connection whose queries count what they run.
class CountingConnection : public TDBCConnectionIBX {
public:
    int queries = 0;
    // Overriding the factory is what brings the counting in: code that asks this connection for a
    // query gets a counting one without knowing it, and all of them add to the one tally in
    // queries.
    std::unique_ptr<TDBCQuery> CreateQuery() override {
        auto q = std::make_unique<CountingQuery>(Transaction(), queries);
        q->setConnection(this);
        return q;
    }
};

// Tables T0000.. with a key and 19 more columns of mixed types, procedures that read them and three
// triggers per table, committed in batches.
void buildSchema(const QString& aFile) {
    plat::db::Database::createDatabase(aFile, kParams);
    plat::db::Database db(aFile, kParams);
    db.connect();
    QStringList statements;
    const char* const types[] = {"INTEGER",      "VARCHAR(40)", "DOUBLE PRECISION",
                                 "NUMERIC(9,2)", "DATE",        "SMALLINT"};
    for (int t = 0; t < kTables; ++t) {
        // The key column C00 is written here, so the loop below starts at 1 and adds the other 19.
        QString ddl =
            QStringLiteral("CREATE TABLE T%1 (C00 INTEGER NOT NULL").arg(t, 4, 10, QLatin1Char('0'));
        // The type follows c % 6, so C01 is VARCHAR(40), C02 DOUBLE PRECISION and C06 INTEGER
        // again. C01 has to stay a character column, as the triggers apply UPPER to it. The
        // multiples of 7, C07 and C14, get a default.
        for (int c = 1; c < kColumns; ++c)
            ddl += QStringLiteral(", C%1 %2%3")
                       .arg(c, 2, 10, QLatin1Char('0'))
                       .arg(QLatin1String(types[c % 6]))
                       .arg(c % 7 == 0 ? QStringLiteral(" DEFAULT 0") : QString());
        ddl += QStringLiteral(", CONSTRAINT PK_T%1 PRIMARY KEY (C00))").arg(t, 4, 10, QLatin1Char('0'));
        statements << ddl;
    }
    // The modulo spreads the procedures evenly over the tables: P0000 and P1000 both read T0000.
    // They are listed after the tables because their bodies refer to them.
    for (int p = 0; p < kProcedures; ++p)
        statements << QStringLiteral(
                          "CREATE PROCEDURE P%1 (A INTEGER, B VARCHAR(40) = 'x') RETURNS (N INTEGER) AS "
                          "BEGIN SELECT COUNT(*) FROM T%2 WHERE C00 > :A INTO :N; SUSPEND; END")
                          .arg(p, 4, 10, QLatin1Char('0'))
                          .arg(p % kTables, 4, 10, QLatin1Char('0'));
    const char* const events[] = {"BEFORE INSERT", "BEFORE UPDATE", "AFTER DELETE"};
    for (int t = 0; t < kTables; ++t)
        for (int k = 0; k < kTriggersPerTable; ++k)
            statements << QStringLiteral("CREATE TRIGGER TR%1_%2 FOR T%1 %3 AS BEGIN %4 END")
                              .arg(t, 4, 10, QLatin1Char('0'))
                              .arg(k)
                              .arg(QLatin1String(events[k]))
                              .arg(k < 2 ? QStringLiteral("NEW.C01 = UPPER(NEW.C01);") : QStringLiteral(""));
    // The 6,000 statements go in 60 transactions of 100. The 1,000 tables fill the first ten
    // exactly, so they are all committed before the first procedure that reads one is created. The
    // inner bound keeps a shorter last batch within the list.
    for (qsizetype i = 0; i < statements.size(); i += 100) {
        plat::db::Transaction t(&db);
        for (qsizetype j = i; j < std::min(i + 100, statements.size()); ++j)
            t.executeImmediate(statements[j]);
        t.commit();
    }
    // The building connection is closed before main opens the file through a database object of
    // its own.
    db.disconnect();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("large.fdb"));
        QElapsedTimer build;
        build.start();
        buildSchema(file);
        std::printf("Schema of %d tables, %d columns, %d procedures, %d triggers built in %.1f s\n", kTables,
                    kTables * kColumns, kProcedures, kTables * kTriggersPerTable, build.elapsed() / 1000.0);

        plat::db::Database database(file, {QStringLiteral("user_name=SYSDBA")});
        CountingConnection connection;
        connection.setDatabase(&database);
        TDBStructure structure;
        structure.setDatabaseType(dbInterBase);
        structure.IBServerOptions()->SQLServerVersion = st_Firebird_40;
        TIBDBExtract extractor;
        extractor.setDBCConnection(&connection);
        extractor.setDBStructure(&structure);
        // Never reset between the runs, so the printed number covers all of them, whereas the
        // query count is that of the last run alone.
        int logLines = 0;
        QStringList errors;
        extractor.setOnLogNextLine([&logLines](QObject*, const QString&) { ++logLines; });
        // The messages are collected instead of printed at once, and appear only if an extraction
        // reports failure.
        extractor.setOnErrorMessage([&errors](QObject*, const QString& t) { errors << t; });
        // The shell's progress bar listens to the detailed progress, which makes the stages count.
        extractor.OnProgressUpdateEx = [](QObject*, bool, const QString&, int, int) {};

        bool ok = true;
        int queries = 0;
        const double seconds = kelb::bench::bestSeconds(
            [&]() {
                connection.queries = 0;
                // The call stands before "&& ok" on purpose: the other way round, one failure
                // would skip the later extractions and leave their timings meaningless. Once
                // false, ok stays false, so a single failed run fails the benchmark.
                ok = extractor.ExtractDatabase() && ok;
                queries = connection.queries;
            },
            3);
        connection.setDatabase(nullptr);
        if (!ok) {
            std::printf("Extraction failed: %s\n", errors.join(QLatin1Char('\n')).toLocal8Bit().constData());
            return 1;
        }
        // These counts come from the structure the extractor filled, and can be held against the
        // sizes printed after the build to see that the whole schema was read.
        TObjs& objs = *structure.Metadata();
        int columns = 0;
        // Columns are held by their tables and not in a list of the schema's own, so they are
        // added up table by table.
        for (const TTblData* t : objs.Tbl)
            columns += t->Flds.count();
        std::printf("Read %d tables, %d columns, %d procedures, %d triggers, %d keys (%d log lines)\n",
                    objs.Tbl.count(), columns, objs.Prc.count(), objs.Trg.count(), objs.Ctr.count(),
                    logLines);
        // A missed target is only printed; the exit code is 1 for a failed extraction or a
        // database error.
        std::printf("Extraction: %.2f s (best of 3), %d queries issued (target < %.0f s): %s\n", seconds,
                    queries, kTargetSeconds, seconds < kTargetSeconds ? "met" : "MISSED");
        // Shows whether the extractor reads in bulk or object by object. With 1,000 tables, 20,000
        // columns, 2,000 procedures and 3,000 triggers the divisor is 26,000, so 26 queries would
        // print 0.0010, while one query for each object would print 1.0000. Keys are left out of
        // the divisor.
        std::printf("Queries per object read: %.4f\n",
                    double(queries) / (objs.Tbl.count() + columns + objs.Prc.count() + objs.Trg.count()));
        return 0;
    } catch (const plat::Error& e) {
        std::printf("Error: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
