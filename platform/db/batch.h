// The one writer of many rows: one DML statement, many rows per server round trip.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace plat::db {

class Transaction;

/// An update of some columns of the rows of one table, each row found by its key:
///     update <table> set <column> = :<column>, ... where <key> = :<key>
/// Its parameters are the columns in order, then the key. Names are unquoted identifiers.
struct KeyedUpdate {
    QString table;
    QStringList columns;
    QString key;
};

/// Writes many rows of one DML statement with positional or named parameters (e.g.
/// "UPDATE T SET V = :V WHERE ID = :ID") the fastest sound way measured for the suite's result
/// tables (bench/platform/db/firebird/batch_bench.cpp): on the embedded engine one prepared
/// statement executed per row; on a server a prepared "EXECUTE BLOCK (...) AS BEGIN stmt; stmt;
/// ... END" carrying up to rowsPerBlock() rows per round trip. Every value is bound (types from the
/// statement's own description), so stored values are exactly the bound ones. Every run, import
/// and multi-row command writes its rows through it, in its RunTransaction.
///
/// Rows are given value by value (set*() then addRow(), nothing allocated per row for numbers)
/// or as a list (addRow(values)); a full block is sent at once, flush() sends the rest. The
/// destructor drops unsent rows (it never writes while unwinding).
/// A full block of many rows goes on the connection's own thread while the caller gathers the
/// next ones (through a server the caller's work and the server's then overlap); every other use of
/// the connection waits for it first, so everything still reaches the engine in the order given.
/// A block that fails on its way is reported by the writer's next call (and every one after it),
/// one that missed rows it had to find (see Hits) by the next call. A block that failed, on its
/// way or not, keeps its transaction from committing until the transaction is rolled back, heard
/// of or not: commit() and commitRetaining() throw the same error again, and the transaction's
/// destructor and Database::disconnect() roll it back where their default action would commit.
/// Counts are complete after flush().
///
/// Hits: each block counts the rows its statements changed. With setRequireHits(true) (an
/// UPDATE or DELETE of rows that must exist, e.g. results written onto their points), a block
/// whose statements hit fewer rows than it carries throws ConcurrentChangeError ("<n> of <m> rows
/// of <table> found"): another user deleted them, and the caller's RunTransaction turns that into
/// its lost-race message with nothing stored. rowsHit() tells the total either way.
/// Grown rows: results written for the first time onto rows imported without them fill columns
/// that held NULL, so each record grows. The engine keeps an updated record where it was and
/// splits one that no longer fits its page over two pages, and every later rewrite of a split
/// record costs it several synchronous page writes (a re-run then writes ~20 times slower than
/// the first run). A keyed update writer therefore stores a row given by addGrownRow() anew,
/// whole: it deletes the row and inserts it again with the same key, its other columns as they
/// were and the new values, in the same transaction, so every reader sees the same row with the
/// new values and a concurrent change or deletion is met exactly as an update meets it.
/// Not thread safe.
class BulkWriter {
public:
    /// \p rowsPerBlock 0 takes the measured best for the connection (1 embedded, 25 on a server);
    /// 1 executes the statement itself per row; any value is capped so a block stays below the
    /// engine's limits (255 table contexts, 64 KiB of input message).
    BulkWriter(Transaction& transaction, const QString& sql, int rowsPerBlock = 0);
    /// The writer of \p update (see KeyedUpdate), which also takes grown rows (addGrownRow()).
    BulkWriter(Transaction& transaction, const KeyedUpdate& update, int rowsPerBlock = 0);
    ~BulkWriter();
    BulkWriter(const BulkWriter&) = delete;
    BulkWriter& operator=(const BulkWriter&) = delete;

    /// Number of distinct parameters one row supplies, in order of first occurrence.
    int paramCount();
    int rowsPerBlock() const;

    /// Demands that every row's statement hit at least one row (see the class comment).
    void setRequireHits(bool on);
    /// The table named in the hit check's message (the statement's first table by default).
    void setTableName(const QString& table);

    /// Values of the row being built, by parameter index (see paramCount()); unset ones are NULL.
    void setNull(int index);
    void setInt64(int index, qint64 value);
    void setDouble(int index, double value);
    void setValue(int index, const QVariant& value);
    /// Ends the row being built; sends a full block. \throws plat::DbError,
    /// ConcurrentChangeError (for this block or the one before it).
    void addRow();
    /// Ends the row being built, a row whose new values fill columns that hold NULL (see the class
    /// comment): it is stored anew, whole, in blocks of such rows as addRow() sends its rows (one
    /// row a block on the embedded engine, many a round trip on a server).
    /// Only rows the table's triggers leave alone when they are deleted and inserted again are
    /// stored anew: with a foreign key that references the table, or a trigger other than one
    /// before insert (the suite's fill a missing key only), the row is updated in place as by
    /// addRow(). Only for a writer of a KeyedUpdate (plat::Error otherwise). \throws as addRow().
    void addGrownRow();
    /// Adds one row of values (one per distinct parameter). \throws as addRow().
    void addRow(const QVariantList& values);
    /// Sends the pending rows, those stored anew included. \throws as addRow().
    void flush();

    /// Rows sent so far, and rows their statements changed (counted in blocks, or row by row when
    /// hits are required: counting a single row costs the engine one more call; an insert of one
    /// row of values is counted without asking, it stores its row or fails).
    qint64 rowsSent() const;
    qint64 rowsHit() const;
    /// Grown rows stored anew (see addGrownRow()).
    qint64 rowsStoredAnew() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace plat::db
