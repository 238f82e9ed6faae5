// The one writer of many rows: one DML statement, many rows per prepared EXECUTE BLOCK.
#include "platform/db/batch.h"

#include "platform/db/database.h"
#include "platform/db/firebird/statement_impl.h"
#include "platform/db/run_transaction.h"
#include "platform/error.h"

#include <QRegularExpression>
#include <exception>
#include <functional>
#include <map>
#include <optional>

namespace plat::db {

namespace {

// The declaration of a block input that takes what the statement's parameter takes.
QString typeText(const MessageSlot& s, int dialect) {
    const int digits = -s.scale;
    switch (s.type) {
    case SQL_SHORT:
        return digits > 0 ? QStringLiteral("NUMERIC(4,%1)").arg(digits) : QStringLiteral("SMALLINT");
    case SQL_LONG:
        return digits > 0 ? QStringLiteral("NUMERIC(9,%1)").arg(digits) : QStringLiteral("INTEGER");
    case SQL_INT64:
        return digits > 0 ? QStringLiteral("NUMERIC(18,%1)").arg(digits) : QStringLiteral("BIGINT");
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QStringLiteral("DOUBLE PRECISION");
    case SQL_TIMESTAMP:
        return dialect == 1 ? QStringLiteral("DATE") : QStringLiteral("TIMESTAMP");
    case SQL_TYPE_DATE:
        return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case SQL_BOOLEAN:
        return QStringLiteral("BOOLEAN");
    case SQL_BLOB:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(s.subType);
    default:
        return QStringLiteral("VARCHAR(%1)").arg(qMax(1u, s.length)) +
               (s.charset == 1 ? QStringLiteral(" CHARACTER SET OCTETS") : QString());
    }
}

// Replaces the parameter markers of \p sql (outside literals and comments) by ":<prefix><n>".
QString withVariables(const QString& sql, const std::vector<int>& paramOfPosition, const QString& prefix) {
    QString out;
    size_t position = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? sql.size() : end;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? sql.size() : end + 2;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'?') {
            out += u':' + prefix + QString::number(paramOfPosition[position++]);
        } else {
            out += c;
        }
    }
    return out;
}

// One value of a pending row; numbers are kept unboxed so a row costs no allocation.
struct PendingValue {
    enum class Kind { Null, Int, Double, Other } kind = Kind::Null;
    qint64 i = 0;
    double d = 0;
    QVariant other;
};

// The table a DML statement writes, for the hit check's message.
QString tableOf(const QString& sql) {
    static const QRegularExpression kTable(
        QStringLiteral(
            "^\\s*(?:update|delete\\s+from|insert\\s+into|update\\s+or\\s+insert\\s+into)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kTable.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QStringLiteral("the table");
}

// Whether each statement of \p sql stores exactly one row (an insert of one row of values, with or
// without an update of it), so its hits need not be asked for: on a server that costs a round trip.
bool storesOneRow(const QString& sql) {
    static const QRegularExpression kOneRow(
        QStringLiteral(
            "^\\s*(?:insert|update\\s+or\\s+insert)\\s+into\\s+\\w+\\s*(?:\\([^()]*\\))?\\s*values\\s*"
            "\\([^;]*\\)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return kOneRow.match(sql).hasMatch() && !sql.contains(QLatin1String("select"), Qt::CaseInsensitive);
}

QString keyedUpdateSql(const KeyedUpdate& u) {
    QStringList sets;
    for (const QString& c : u.columns)
        sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("update %1 set %2 where %3 = :%3")
        .arg(u.table, sets.join(QStringLiteral(", ")), u.key);
}

// Whether grown rows of the writer's table may be stored anew, and how.
enum class GrownRows { Unknown, StoredAnew, UpdatedInPlace };

// Rows that had to be found and were not: another user deleted them.
ConcurrentChangeError lostRace(qint64 found, int rows, const QString& table) {
    const QString detail = QStringLiteral("%1 of %2 rows of %3 found").arg(found).arg(rows).arg(table);
    return ConcurrentChangeError(detail, detail);
}

// A block sent on the connection's own thread: what it carries, and what came back.
struct InFlight {
    int rows = 0;
    bool grown = false;
    qint64 changed = 0;
    std::exception_ptr error;
    bool lost = false; // the error is the connection's loss
    // Rows it had to find and did not (a lost race), until its writer reports it.
    std::exception_ptr shortfall;
};

} // namespace

struct BulkWriter::Impl {
    Transaction& transaction;
    Statement single;
    int rowsPerBlock = kDefaultRowsPerBlock;
    int params = 0;
    std::vector<int> paramOfPosition;
    QStringList types;
    QString body;
    QString table;
    bool requireHits = false;
    bool oneRowEach = false; // every statement stores exactly one row (see storesOneRow())
    std::map<int, std::unique_ptr<Statement>> blocks; // rows -> prepared block
    std::vector<PendingValue> pending;                // rows x params, row-major
    std::vector<PendingValue> row;                    // the row being built
    std::vector<char> set;                            // direct mode: which values this row set
    bool direct = false;                              // one statement per row, bound in place
    int pendingRows = 0;
    qint64 sent = 0;
    qint64 hit = 0;
    std::optional<KeyedUpdate> keyed;     // the update, when the writer was made from one
    GrownRows grown = GrownRows::Unknown; // decided when the first grown row comes
    // Storing grown rows anew: the inputs' types (the columns', then the key's), the variables
    // that carry the other columns, the prepared blocks by rows, and the rows waiting.
    QStringList grownTypes;
    QString grownDeclarations;
    QString grownTable;
    QStringList grownOthers;
    QStringList grownVariables;
    std::map<int, std::unique_ptr<Statement>> grownBlocks;
    std::vector<PendingValue> pendingGrown;
    int pendingGrownRows = 0;
    qint64 storedAnew = 0;
    // A full block on its way on the connection's sender while the caller gathers the next rows;
    // its sender fills in what came back, and it is counted once it is done.
    std::optional<InFlight> inFlight;
    std::exception_ptr failed; // a block that failed on its way: every later call reports it

    // Measured by bench/platform/db/firebird/batch_bench.cpp on the result tables. The embedded
    // engine has no round trip to save: a block only adds the work of its variables, so one
    // prepared statement per row is fastest there. Over a network a block saves a round trip per
    // row; beyond a few dozen rows its per-row cost grows again.
    static constexpr int kDefaultRowsPerBlock = 1;
    static constexpr int kRemoteRowsPerBlock = 25;

    Impl(Transaction& t, const QString& sql)
        : transaction(t), single(&t, sql), table(tableOf(sql)), oneRowEach(storesOneRow(sql)) {}
    // The block on its way uses the prepared blocks, which go with this object.
    ~Impl() {
        if (inFlight)
            fb::settle(connection());
    }

    // The database the writer writes to, while it and the transaction are there.
    const Database* connection() const {
        const Transaction* t = single.transaction();
        return t ? t->database() : nullptr;
    }

    void describe() {
        if (!types.isEmpty() || params == 0)
            return;
        single.prepare();
        Statement::Impl& s = *single.impl();
        const int dialect = transaction.database()->sqlDialect();
        for (int p = 0; p < params; ++p)
            types << typeText(s.in[size_t(s.positionsOf[size_t(p)].front())], dialect);
        paramOfPosition.assign(s.parsed.positions.size(), 0);
        for (int p = 0; p < params; ++p)
            for (int pos : s.positionsOf[size_t(p)])
                paramOfPosition[size_t(pos)] = p;
        // The engine takes at most 64 KiB of input message per call.
        unsigned rowBytes = 0;
        for (int p = 0; p < params; ++p)
            rowBytes += s.in[size_t(s.positionsOf[size_t(p)].front())].length + 8;
        rowsPerBlock = qBound(1, int(60000 / qMax(1u, rowBytes)), rowsPerBlock);
        QString text = s.parsed.sql.trimmed();
        while (text.endsWith(u';'))
            text.chop(1);
        body = text;
    }

    // The prepared block of \p rows rows from \p blocks, made from the text \p sql gives for that
    // many rows when there is none yet.
    Statement& preparedBlock(std::map<int, std::unique_ptr<Statement>>& blocks, int rows,
                             const std::function<QString(int)>& sql) {
        auto it = blocks.find(rows);
        if (it != blocks.end())
            return *it->second;
        auto stmt = std::make_unique<Statement>(&transaction, sql(rows));
        stmt->prepare();
        return *blocks.emplace(rows, std::move(stmt)).first->second;
    }

    Statement& blockFor(int rows) {
        return preparedBlock(blocks, rows, [&](int n) {
            QStringList inputs;
            QString statements;
            for (int r = 0; r < n; ++r) {
                const QString prefix = QStringLiteral("P%1_").arg(r);
                for (int p = 0; p < params; ++p)
                    inputs << prefix + QString::number(p) + u' ' + types[p] + QStringLiteral(" = ?");
                statements += withVariables(body, paramOfPosition, prefix) + QStringLiteral(";\n");
            }
            return QStringLiteral("EXECUTE BLOCK (") + inputs.join(QStringLiteral(", ")) +
                   QStringLiteral(") AS BEGIN\n") + statements + QStringLiteral("END");
        });
    }

    // Binds the first \p rows rows of \p queue to \p block and drops them from it and from
    // \p queued, its count of rows.
    void bindBlock(Statement& block, std::vector<PendingValue>& queue, int& queued, int rows) {
        for (int r = 0; r < rows; ++r)
            for (int p = 0; p < params; ++p)
                bind(block, r * params + p, queue[size_t(r * params + p)]);
        queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(rows) * params);
        queued -= rows;
    }

    // Runs \p block with the first \p rows rows of \p queue, drops them from it and answers the
    // rows its statements changed.
    qint64 runBlock(Statement& block, std::vector<PendingValue>& queue, int& queued, int rows,
                    bool oneRowEach) {
        finishInFlight();
        bindBlock(block, queue, queued, rows);
        block.execute();
        return oneRowEach ? rows : block.rowsAffected();
    }

    // Sends \p block with the first \p rows rows of \p queue on the connection's sender and lets the
    // caller go on; the block is counted by finishInFlight(). A block with blob values goes at
    // once: its blobs are written first, in calls of their own.
    void sendBlock(Statement& block, std::vector<PendingValue>& queue, int& queued, int rows,
                   bool grownRows) {
        finishInFlight();
        bindBlock(block, queue, queued, rows);
        Statement::Impl& d = *block.impl();
        Database* db = transaction.database();
        if (d.hasBlobParams || !db) {
            block.execute();
            const qint64 changed = grownRows || !oneRowEach ? block.rowsAffected() : rows;
            account(rows, changed, grownRows);
            return;
        }
        d.closeCursor();
        Firebird::ITransaction* tra = transaction.impl()->started(transaction);
        transaction.impl()->wrote = true;
        Database::Impl& connection = *db->impl();
        fb::BlockSender& sender = connection.blockSender();
        inFlight.emplace();
        inFlight->rows = rows;
        inFlight->grown = grownRows;
        InFlight* out = &*inFlight;
        Transaction::Impl* owner = transaction.impl();
        const bool askHits = grownRows || !oneRowEach;
        const bool mustFind = requireHits;
        const QString tableName = table;
        Firebird::IStatement* handle = d.handle;
        Firebird::IMessageMetadata* meta = d.inMeta;
        unsigned char* message = d.inMeta ? d.inBuffer.data() : nullptr;
        sender.submit([=] {
            fb::Status st;
            handle->execute(&st, tra, meta, message, nullptr, nullptr);
            if (!st.failed())
                out->changed = askHits ? qint64(handle->getAffectedRecords(&st)) : rows;
            if (!st.failed()) {
                // The caller may commit before the writer counts the block: its transaction
                // must know at once.
                const qint64 found = grownRows ? out->changed / 2 : out->changed;
                if (mustFind && found < rows) {
                    out->shortfall = std::make_exception_ptr(lostRace(found, rows, tableName));
                    owner->failWrite(out->shortfall);
                }
                return;
            }
            out->lost = fb::isConnectionLoss(st);
            try {
                st.raise();
            } catch (...) {
                out->error = std::current_exception();
                owner->failWrite(out->error);
            }
        });
    }

    // Waits for the block on its way and counts it; reports a block that failed (then and ever
    // after: its rows are lost, and the caller's transaction must not be committed).
    void finishInFlight() {
        if (failed)
            std::rethrow_exception(failed);
        if (!inFlight)
            return;
        fb::settle(connection());
        const InFlight done = *inFlight;
        inFlight.reset();
        if (done.error) {
            failed = done.error;
            Database::Impl& connection = *transaction.database()->impl();
            // Said as every call whose connection went away says it, naming the server and why:
            // a block the watch's closing ended fails with whatever the client makes of it.
            if (connection.link && (done.lost || connection.link->cutSilence().count() > 0)) {
                failed = std::make_exception_ptr(connection.lostConnection(fb::CallStage::Work));
                if (transaction.impl()->writeFailure == done.error)
                    transaction.impl()->writeFailure = failed;
            }
            std::rethrow_exception(failed);
        }
        account(done.rows, done.changed, done.grown);
    }

    // Counts a block of \p rows rows whose statements changed \p changed rows.
    void account(int rows, qint64 changed, bool grownRows) {
        if (grownRows) {
            // The delete and the insert of each row found count as two.
            changed /= 2;
            storedAnew += changed;
        }
        count(rows, changed);
    }

    // Counts \p rows rows sent of which \p changed were found; fewer than required are a lost race.
    void count(int rows, qint64 changed) {
        sent += rows;
        hit += changed;
        if (requireHits && changed < rows)
            throw lostRace(changed, rows, table);
    }

    static void bind(Statement& s, int index, const PendingValue& v) {
        switch (v.kind) {
        case PendingValue::Kind::Null:
            s.setNull(index);
            break;
        case PendingValue::Kind::Int:
            s.setInt64(index, v.i);
            break;
        case PendingValue::Kind::Double:
            s.setDouble(index, v.d);
            break;
        case PendingValue::Kind::Other:
            s.setValue(index, v.other);
            break;
        }
    }

    void send(int rows) {
        // The block before is counted (or reported) before this one changes anything.
        finishInFlight();
        qint64 changed = 0;
        if (params == 0 || rowsPerBlock == 1) {
            for (int r = 0; r < rows; ++r) {
                for (int p = 0; p < params; ++p)
                    bind(single, p, pending[size_t(r * params + p)]);
                single.execute();
                changed += oneRowEach ? 1 : single.rowsAffected();
            }
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(rows) * params);
            pendingRows -= rows;
        } else if (rows == rowsPerBlock) {
            sendBlock(blockFor(rows), pending, pendingRows, rows, false);
            return;
        } else {
            changed = runBlock(blockFor(rows), pending, pendingRows, rows, oneRowEach);
        }
        count(rows, changed);
    }

    // One row written at once through the statement itself; its values are already bound.
    void executeDirect() {
        for (int p = 0; p < params; ++p) {
            if (!set[size_t(p)])
                single.setNull(p);
            set[size_t(p)] = 0;
            if (keyed)
                row[size_t(p)] = PendingValue{};
        }
        single.execute();
        ++sent;
        // Counting asks the engine once more per row; only a required hit pays for it.
        if (oneRowEach) {
            ++hit;
            return;
        }
        if (!requireHits)
            return;
        const qint64 changed = single.rowsAffected();
        hit += changed;
        if (changed < 1)
            throw lostRace(0, 1, table);
    }

    // Decides, from the table's definition, whether a grown row may be deleted and inserted again
    // unnoticed, and prepares the block that does it, here for one row:
    //     EXECUTE BLOCK (G0_0 TYPE OF COLUMN T.C0 = ?, ..., G0_K TYPE OF COLUMN T.K = ?) AS
    //     DECLARE VARIABLE V0 TYPE OF COLUMN T.O0; ...
    //     BEGIN
    //       DELETE FROM T WHERE K = :G0_K RETURNING O0, ... INTO :V0, ...;
    //       IF (ROW_COUNT > 0) THEN
    //         INSERT INTO T (K, O0, ..., C0, ...) VALUES (:G0_K, :V0, ..., :G0_0, ...);
    //     END
    // A block of more rows repeats the statements with the inputs of each row (G1_..., G2_...).
    // Every other column is carried over in a variable of its own column's type, so it is stored
    // back exactly as it was; a row another user deleted is not found and not inserted.
    void prepareGrown() {
        if (grown != GrownRows::Unknown)
            return;
        grown = GrownRows::UpdatedInPlace;
        const QString table = keyed->table.trimmed().toUpper();
        // A cascade from a referencing key, or a trigger on delete, on update or after insert,
        // would act on a row that is only being stored again. A check constraint's triggers only
        // check; before insert the suite's triggers fill a missing key.
        Statement rules(
            &transaction,
            QStringLiteral("select (select count(*) from RDB$RELATION_CONSTRAINTS c "
                           "join RDB$REF_CONSTRAINTS r on r.RDB$CONST_NAME_UQ = c.RDB$CONSTRAINT_NAME "
                           "where c.RDB$RELATION_NAME = :T1), "
                           "(select count(*) from RDB$TRIGGERS g where g.RDB$RELATION_NAME = :T2 "
                           "and coalesce(g.RDB$TRIGGER_INACTIVE, 0) = 0 and g.RDB$TRIGGER_TYPE <> 1 "
                           "and not exists (select 1 from RDB$CHECK_CONSTRAINTS k "
                           "where k.RDB$TRIGGER_NAME = g.RDB$TRIGGER_NAME)) from RDB$DATABASE"));
        rules.param(QStringLiteral("T1")).setString(table);
        rules.param(QStringLiteral("T2")).setString(table);
        rules.open();
        const bool referenced = rules.asInt64(0) > 0, triggered = rules.asInt64(1) > 0;
        rules.close();
        if (referenced || triggered)
            return;
        // The stored columns (computed ones are derived and cannot be inserted), in table order.
        Statement fields(&transaction,
                         QStringLiteral("select trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf "
                                        "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                        "where rf.RDB$RELATION_NAME = :T and f.RDB$COMPUTED_BLR is null "
                                        "order by rf.RDB$FIELD_POSITION"));
        fields.param(QStringLiteral("T")).setString(table);
        QStringList all;
        for (fields.open(); !fields.eof(); fields.next())
            all << fields.asString(0);
        fields.close();
        const auto present = [&](const QString& name) {
            return all.contains(name.trimmed(), Qt::CaseInsensitive);
        };
        if (!present(keyed->key))
            return;
        for (const QString& c : keyed->columns)
            if (!present(c))
                return;
        QStringList others;
        for (const QString& c : all)
            if (c.compare(keyed->key.trimmed(), Qt::CaseInsensitive) != 0 &&
                !keyed->columns.contains(c, Qt::CaseInsensitive))
                others << c;

        const auto typeOf = [&](const QString& column) {
            return QStringLiteral(" TYPE OF COLUMN ") + table + u'.' + column;
        };
        for (const QString& c : keyed->columns)
            grownTypes << typeOf(c);
        grownTypes << typeOf(keyed->key);
        QStringList declarations, variables;
        for (int o = 0; o < others.size(); ++o) {
            declarations << QStringLiteral("DECLARE VARIABLE V%1").arg(o) + typeOf(others[o]) + u';';
            variables << QStringLiteral(":V%1").arg(o);
        }
        grownDeclarations = declarations.join(u'\n');
        grownTable = table;
        grownOthers = others;
        grownVariables = variables;
        grownBlockFor(1);
        grown = GrownRows::StoredAnew;
    }

    // The statements that store row \p prefix anew (see prepareGrown()).
    QString grownRowStatements(const QString& prefix) const {
        QStringList insertColumns{keyed->key}, insertValues{u':' + prefix + QStringLiteral("K")};
        for (int o = 0; o < grownOthers.size(); ++o) {
            insertColumns << grownOthers[o];
            insertValues << grownVariables[o];
        }
        for (int c = 0; c < keyed->columns.size(); ++c) {
            insertColumns << keyed->columns[c];
            insertValues << u':' + prefix + QString::number(c);
        }
        return QStringLiteral("DELETE FROM ") + grownTable + QStringLiteral(" WHERE ") + keyed->key +
               QStringLiteral(" = :") + prefix + QStringLiteral("K") +
               (grownOthers.isEmpty()
                    ? QString()
                    : QStringLiteral(" RETURNING ") + grownOthers.join(QStringLiteral(", ")) +
                          QStringLiteral(" INTO ") + grownVariables.join(QStringLiteral(", "))) +
               QStringLiteral(";\nIF (ROW_COUNT > 0) THEN\n  INSERT INTO ") + grownTable +
               QStringLiteral(" (") + insertColumns.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + insertValues.join(QStringLiteral(", ")) +
               QStringLiteral(");\n");
    }

    // The prepared block that stores \p rows grown rows anew, one after the other.
    Statement& grownBlockFor(int rows) {
        return preparedBlock(grownBlocks, rows, [&](int n) {
            QStringList inputs;
            QString statements;
            for (int r = 0; r < n; ++r) {
                const QString prefix = QStringLiteral("G%1_").arg(r);
                for (int c = 0; c + 1 < grownTypes.size(); ++c)
                    inputs << prefix + QString::number(c) + grownTypes[c] + QStringLiteral(" = ?");
                inputs << prefix + QStringLiteral("K") + grownTypes.back() + QStringLiteral(" = ?");
                statements += grownRowStatements(prefix);
            }
            return QStringLiteral("EXECUTE BLOCK (") + inputs.join(QStringLiteral(", ")) +
                   QStringLiteral(") AS\n") + grownDeclarations + QStringLiteral("\nBEGIN\n") + statements +
                   QStringLiteral("END");
        });
    }

    // Stores \p rows pending grown rows anew in one block.
    void sendGrown(int rows) {
        finishInFlight();
        if (rows > 1 && rows == grownRowsPerBlock()) {
            sendBlock(grownBlockFor(rows), pendingGrown, pendingGrownRows, rows, true);
            return;
        }
        account(rows, runBlock(grownBlockFor(rows), pendingGrown, pendingGrownRows, rows, false), true);
    }

    // A grown row takes two of a statement's 255 table contexts.
    int grownRowsPerBlock() const { return qMin(rowsPerBlock, 100); }

    // Queues the row being built (its values are in `row`) to be stored anew; a full block (one row
    // on the embedded engine) is sent at once.
    void pushGrown() {
        pendingGrown.insert(pendingGrown.end(), row.begin(), row.end());
        for (int p = 0; p < params; ++p) {
            row[size_t(p)] = PendingValue{};
            if (direct)
                set[size_t(p)] = 0;
        }
        if (++pendingGrownRows >= grownRowsPerBlock())
            sendGrown(grownRowsPerBlock());
    }

    void push() {
        if (direct) {
            executeDirect();
            return;
        }
        pending.insert(pending.end(), row.begin(), row.end());
        for (PendingValue& v : row)
            v = PendingValue{};
        if (++pendingRows >= rowsPerBlock)
            send(rowsPerBlock);
    }

    PendingValue& slot(int index) {
        if (index < 0 || index >= params)
            throw Error(QStringLiteral("Parameter index %1 out of range").arg(index));
        return row[size_t(index)];
    }

    void check(int index) const {
        if (index < 0 || index >= params)
            throw Error(QStringLiteral("Parameter index %1 out of range").arg(index));
    }

    // Runs \p work, one of the calls that hand rows over. When the engine refuses them or rows that
    // had to be found were not, the rows are not stored: the transaction is told, so that it is
    // never committed without them (see Transaction::end()).
    template <class Work> void handOver(Work&& work) {
        // Refused before anything is queued or marked: that changes nothing of the transaction.
        fb::refuseWhileWaiting(connection());
        try {
            work();
        } catch (const DbError&) {
            transaction.impl()->failWrite(std::current_exception());
            throw;
        }
    }
};

BulkWriter::BulkWriter(Transaction& transaction, const QString& sql, int rowsPerBlock)
    : mImpl(std::make_unique<Impl>(transaction, sql)) {
    mImpl->params = mImpl->single.paramCount();
    mImpl->row.assign(size_t(mImpl->params), PendingValue{});
    int limit = 200; // a statement may reference at most 255 contexts
    if (mImpl->params > 0)
        limit = qMin(limit, 1000 / mImpl->params); // and a block takes a bounded input list
    if (rowsPerBlock <= 0) {
        const Database* db = transaction.database();
        rowsPerBlock = db && Database::isRemoteName(db->databaseName()) ? Impl::kRemoteRowsPerBlock
                                                                        : Impl::kDefaultRowsPerBlock;
    }
    mImpl->rowsPerBlock = qBound(1, rowsPerBlock, qMax(1, limit));
    mImpl->direct = mImpl->rowsPerBlock == 1 || mImpl->params == 0;
    mImpl->set.assign(size_t(mImpl->params), 0);
}

BulkWriter::BulkWriter(Transaction& transaction, const KeyedUpdate& update, int rowsPerBlock)
    : BulkWriter(transaction, keyedUpdateSql(update), rowsPerBlock) {
    mImpl->keyed = update;
}

BulkWriter::~BulkWriter() = default;

int BulkWriter::paramCount() {
    return mImpl->params;
}

int BulkWriter::rowsPerBlock() const {
    return mImpl->rowsPerBlock;
}

void BulkWriter::setRequireHits(bool on) {
    mImpl->requireHits = on;
}

void BulkWriter::setTableName(const QString& table) {
    mImpl->table = table;
}

void BulkWriter::setNull(int index) {
    if (mImpl->direct) {
        mImpl->check(index);
        mImpl->single.setNull(index);
        mImpl->set[size_t(index)] = 1;
        // A keyed writer keeps the row's values too, in case it is stored anew.
        if (!mImpl->keyed)
            return;
    }
    mImpl->slot(index) = PendingValue{};
}

void BulkWriter::setInt64(int index, qint64 value) {
    if (mImpl->direct) {
        mImpl->check(index);
        mImpl->single.setInt64(index, value);
        mImpl->set[size_t(index)] = 1;
        // A keyed writer keeps the row's values too, in case it is stored anew.
        if (!mImpl->keyed)
            return;
    }
    PendingValue& v = mImpl->slot(index);
    v.kind = PendingValue::Kind::Int;
    v.i = value;
}

void BulkWriter::setDouble(int index, double value) {
    if (mImpl->direct) {
        mImpl->check(index);
        mImpl->single.setDouble(index, value);
        mImpl->set[size_t(index)] = 1;
        // A keyed writer keeps the row's values too, in case it is stored anew.
        if (!mImpl->keyed)
            return;
    }
    PendingValue& v = mImpl->slot(index);
    v.kind = PendingValue::Kind::Double;
    v.d = value;
}

void BulkWriter::setValue(int index, const QVariant& value) {
    if (mImpl->direct) {
        mImpl->check(index);
        mImpl->single.setValue(index, value);
        mImpl->set[size_t(index)] = 1;
        // A keyed writer keeps the row's values too, in case it is stored anew.
        if (!mImpl->keyed)
            return;
    }
    PendingValue& v = mImpl->slot(index);
    if (!value.isValid() || value.isNull()) {
        v = PendingValue{};
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
        v.kind = PendingValue::Kind::Double;
        v.d = value.toDouble();
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        v.kind = PendingValue::Kind::Int;
        v.i = value.toLongLong();
        break;
    default:
        v.kind = PendingValue::Kind::Other;
        v.other = value;
    }
}

void BulkWriter::addRow() {
    mImpl->handOver([&] {
        mImpl->describe();
        mImpl->push();
    });
}

void BulkWriter::addGrownRow() {
    if (!mImpl->keyed)
        throw Error(QStringLiteral("Only a writer of a keyed update stores rows anew"));
    mImpl->handOver([&] {
        mImpl->describe();
        mImpl->prepareGrown();
        if (mImpl->grown == GrownRows::StoredAnew)
            mImpl->pushGrown();
        else
            mImpl->push();
    });
}

void BulkWriter::addRow(const QVariantList& values) {
    if (values.size() != mImpl->params)
        throw Error(QStringLiteral("A batch row needs %1 values").arg(mImpl->params));
    for (int i = 0; i < mImpl->params; ++i)
        setValue(i, values[i]);
    addRow();
}

void BulkWriter::flush() {
    mImpl->handOver([&] {
        mImpl->finishInFlight();
        while (mImpl->pendingRows > 0)
            mImpl->send(qMin(mImpl->pendingRows, mImpl->rowsPerBlock));
        while (mImpl->pendingGrownRows > 0)
            mImpl->sendGrown(qMin(mImpl->pendingGrownRows, mImpl->grownRowsPerBlock()));
        mImpl->finishInFlight();
    });
}

qint64 BulkWriter::rowsSent() const {
    return mImpl->sent;
}

qint64 BulkWriter::rowsHit() const {
    return mImpl->hit;
}

qint64 BulkWriter::rowsStoredAnew() const {
    return mImpl->storedAnew;
}

} // namespace plat::db
