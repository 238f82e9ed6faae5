// Bulk writes of result rows: bound prepared statement vs SQL text per row, and cost over the raw OO API.
#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/firebird/impl.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace plat::db;

namespace {

// Both the write loops and verify() depend on this count: PT runs from 0 to kRows - 1, and the sum
// that verify() expects is derived from it.
constexpr int kRows = 100000;
constexpr int kRounds = 5;

struct Row {
    double x, y, su, tilt;
};

// The values depend on i alone, so every variant writes identical data. For i = 1000 they are x =
// 1500, y = 1750, su = -1 and tilt = 2.3e-5, since 1000 % 977 is 23.
Row rowValues(int i) {
    return {1000.0 + i * 0.5, 2000.0 - i * 0.25, -0.001 * i, 1e-6 * (i % 977)};
}

// Gives each variant an empty table, so that the fixed RUN_ID of 1 cannot collide with keys from
// the run before. The catalogue is asked first because dropping a table that does not exist is an
// error. Callers run this before starting their timer.
void recreate(Database& db) {
    Transaction t(&db);
    Statement exists(
        &t, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'RESULTS'"));
    exists.open();
    const bool present = exists.asInt64(0) > 0;
    exists.close();
    if (present)
        t.executeImmediate(QStringLiteral("drop table RESULTS"));
    // Firebird carries out table changes at commit, so the drop has to be committed before the
    // same name is created again.
    t.commit();
    t.executeImmediate(QStringLiteral("create table RESULTS (RUN_ID integer not null, PT integer not null,"
                                      " X double precision, Y double precision, SU double precision,"
                                      " TILT double precision, primary key (RUN_ID, PT))"));
    // The writers use transactions of their own, which can see the new table only once this is
    // committed.
    t.commit();
}

const QString kInsert = QStringLiteral(
    "insert into RESULTS (RUN_ID, PT, X, Y, SU, TILT) values (:RUN_ID, :PT, :X, :Y, :SU, :TILT)");

double layerPrepared(Database& db) {
    recreate(db);
    Transaction t(
        &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QElapsedTimer timer;
    timer.start();
    // The timer is already running, so the cost of preparing counts, as does the commit at the
    // end.
    Statement ins(&t, kInsert);
    ins.prepare();
    for (int i = 0; i < kRows; ++i) {
        const Row r = rowValues(i);
        // Parameter indexes start at 0 and follow the order of the names in kInsert. RUN_ID stays
        // 1, so PT alone keeps the primary key unique.
        ins.setInt64(0, 1);
        ins.setInt64(1, i);
        ins.setDouble(2, r.x);
        ins.setDouble(3, r.y);
        ins.setDouble(4, r.su);
        ins.setDouble(5, r.tilt);
        ins.execute();
    }
    t.commit();
    return timer.nsecsElapsed() / 1e9;
}

double layerTextPerRow(Database& db) {
    recreate(db);
    Transaction t(
        &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRows; ++i) {
        const Row r = rowValues(i);
        // Every row is a new SQL text that the server has to parse and prepare again. Seventeen
        // significant digits are enough for a double to survive the trip through text unchanged.
        t.executeImmediate(
            QStringLiteral("insert into RESULTS (RUN_ID, PT, X, Y, SU, TILT) values (1, %1, %2, %3, %4, %5)")
                .arg(i)
                .arg(r.x, 0, 'g', 17)
                .arg(r.y, 0, 'g', 17)
                .arg(r.su, 0, 'g', 17)
                .arg(r.tilt, 0, 'g', 17));
    }
    t.commit();
    return timer.nsecsElapsed() / 1e9;
}

double layerBlocks(Database& db) {
    recreate(db);
    Transaction t(
        &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QElapsedTimer timer;
    timer.start();
    BulkWriter batch(t, kInsert, 50);
    for (int i = 0; i < kRows; ++i) {
        const Row r = rowValues(i);
        batch.addRow({1, i, r.x, r.y, r.su, r.tilt});
    }
    // Rows still held by the writer must go out before the commit, or they would miss this
    // transaction. This matters for any row count that is not a multiple of 50.
    batch.flush();
    t.commit();
    return timer.nsecsElapsed() / 1e9;
}

// The same work written directly against the OO API: one prepared statement, one message buffer.
double rawPrepared(Database& db) {
    using namespace Firebird;
    recreate(db);
    // The attachment still belongs to the Database, so it is used here but never released.
    IAttachment* att = db.impl()->attachment;
    fb::Status st;
    QElapsedTimer timer;
    timer.start();
    // These are the same options as the layer variants pass by name, so the comparison is between
    // equal transactions.
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    ITransaction* tra = att->startTransaction(&st, sizeof tpb, tpb);
    st.check();
    const char* sql = "insert into RESULTS (RUN_ID, PT, X, Y, SU, TILT) values (?, ?, ?, ?, ?, ?)";
    // A length of 0 means the text ends at its null byte. The 1 is the SQL dialect and matches the
    // sql_dialect parameter set in main().
    IStatement* stmt = att->prepare(&st, tra, 0, sql, 1, IStatement::PREPARE_PREFETCH_METADATA);
    st.check();
    IMessageMetadata* meta = stmt->getInputMetadata(&st);
    st.check();
    // Rounding up to whole 8-byte words leaves room for the full message and aligns the buffer for
    // doubles. A length of 60 bytes, for example, gives (60 + 7) / 8 = 8 words, or 64 bytes.
    std::vector<std::uint64_t> words((meta->getMessageLength(&st) + 7) / 8);
    auto* buf = reinterpret_cast<unsigned char*>(words.data());
    unsigned off[6], nul[6];
    // The offsets hold for the life of the statement, so they are read once. The null flags are
    // cleared once too, since no row has a null and the loop never touches them.
    for (unsigned i = 0; i < 6; ++i) {
        off[i] = meta->getOffset(&st, i);
        nul[i] = meta->getNullOffset(&st, i);
        *reinterpret_cast<short*>(buf + nul[i]) = 0;
    }
    for (int i = 0; i < kRows; ++i) {
        const Row r = rowValues(i);
        *reinterpret_cast<ISC_LONG*>(buf + off[0]) = 1;
        *reinterpret_cast<ISC_LONG*>(buf + off[1]) = i;
        std::memcpy(buf + off[2], &r.x, 8);
        std::memcpy(buf + off[3], &r.y, 8);
        std::memcpy(buf + off[4], &r.su, 8);
        std::memcpy(buf + off[5], &r.tilt, 8);
        // The one buffer is overwritten for each row. An insert without a returning clause yields
        // nothing, so the output arguments are null.
        stmt->execute(&st, tra, meta, buf, nullptr, nullptr);
        st.check();
    }
    meta->release();
    // On success free() and commit() also give up their interface, so neither pointer needs a
    // release() afterwards, unlike the metadata.
    stmt->free(&st);
    st.check();
    tra->commit(&st);
    st.check();
    return timer.nsecsElapsed() / 1e9;
}

// Runs after each variant, outside its timing. The sum of PT catches rows that are wrong though
// their count is right. For 100,000 rows it is 4,999,950,000, beyond 32 bits but exact in a
// double, so comparing with != is sound.
void verify(Database& db) {
    Transaction t(&db);
    Statement s(&t, QStringLiteral("select count(*), sum(cast(PT as double precision)) from RESULTS"));
    s.open();
    if (s.asInt64(0) != kRows || s.asDouble(1) != double(kRows) * (kRows - 1) / 2.0)
        throw plat::Error(QStringLiteral("benchmark wrote the wrong rows"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir dir;
        const QStringList params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("sql_dialect=1"),
                                    QStringLiteral("lc_ctype=WIN1252")};
        // Declared after the temporary folder and so destroyed before it, which closes the
        // database before its file is deleted.
        Database db(dir.filePath(QStringLiteral("bench.fdb")), params);
        db.createDatabase();

        // The starting values are larger than any real run, so the first round always replaces
        // them.
        double layer = 1e9, raw = 1e9, blocks = 1e9;
        // Alternate the two prepared variants so that drift (cache, disk) hits both alike.
        for (int round = 0; round < kRounds; ++round) {
            raw = std::min(raw, rawPrepared(db));
            verify(db);
            layer = std::min(layer, layerPrepared(db));
            verify(db);
        }
        // The two slower-changing comparisons run once each; only the prepared variants take the
        // best of kRounds.
        blocks = layerBlocks(db);
        verify(db);
        const double text = layerTextPerRow(db);
        verify(db);

        const auto rate = [](double seconds) { return kRows / seconds; };
        std::printf("Writing %d result rows into one table (embedded Firebird, one transaction; best of %d "
                    "for prepared):\n",
                    kRows, kRounds);
        std::printf("  %-46s %10.0f rows/s  (%.2f s)\n", "prepared statement, bound values (layer)",
                    rate(layer), layer);
        std::printf("  %-46s %10.0f rows/s  (%.2f s)\n", "prepared statement, bound values (raw OO API)",
                    rate(raw), raw);
        std::printf("  %-46s %10.0f rows/s  (%.2f s)\n", "one SQL text statement per row (layer)", rate(text),
                    text);
        std::printf("  %-46s %10.0f rows/s  (%.2f s)\n", "EXECUTE BLOCK, 50 rows per call (layer)",
                    rate(blocks), blocks);
        std::printf("Ratio prepared / SQL text per row: %.2fx faster\n", text / layer);
        // With 1.05 s for the layer and 1.00 s raw this gives +5.0 %. It turns negative when the
        // layer happens to be faster. Missing the target changes the printed word but not the exit
        // code.
        const double overhead = (layer - raw) / raw * 100.0;
        std::printf("Layer overhead vs raw OO API (prepared): %+.1f %% (target < 10 %%): %s\n", overhead,
                    overhead < 10.0 ? "OK" : "OVER TARGET");
        return 0;
    } catch (const plat::Error& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
