// The one writer of many rows: one DML statement, many rows per server round trip.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace plat::db {

class Transaction;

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
///
/// Hits: each block counts the rows its statements changed. With setRequireHits(true) (an
/// UPDATE or DELETE of rows that must exist, e.g. results written onto their points), a block
/// whose statements hit fewer rows than it carries throws ConcurrentChangeError ("<n> of <m> rows
/// of <table> found"): another user deleted them, and the caller's RunTransaction turns that into
/// its lost-race message with nothing stored. rowsHit() tells the total either way.
/// Not thread safe.
class BulkWriter {
public:
    /// \p rowsPerBlock 0 takes the measured best for the connection (1 embedded, 25 on a server);
    /// 1 executes the statement itself per row; any value is capped so a block stays below the
    /// engine's limits (255 table contexts, 64 KiB of input message).
    BulkWriter(Transaction& transaction, const QString& sql, int rowsPerBlock = 0);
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
    /// ConcurrentChangeError.
    void addRow();
    /// Adds one row of values (one per distinct parameter). \throws as addRow().
    void addRow(const QVariantList& values);
    /// Sends the pending rows. \throws as addRow().
    void flush();

    /// Rows sent so far, and rows their statements changed (counted in blocks, or row by row when
    /// hits are required: counting a single row costs the engine one more call).
    qint64 rowsSent() const;
    qint64 rowsHit() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace plat::db
