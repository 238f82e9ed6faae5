// Runs one DML statement for many rows per server round trip through a prepared EXECUTE BLOCK.
#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

namespace plat::db {

class Transaction;

/// Collects rows of values for a DML statement with positional or named parameters (e.g.
/// "UPDATE T SET V = :V WHERE ID = :ID") and executes them in groups: one prepared
/// "EXECUTE BLOCK (...) AS BEGIN stmt; stmt; ... END" carries up to rowsPerBlock() rows with all
/// values bound. A last, smaller group uses its own prepared block. Parameter types come from the
/// statement's own description. Call flush() to send what is pending; the destructor
/// drops unsent rows (it never writes while unwinding). Not thread safe.
class ExecuteBlockBatch {
public:
    /// \p rowsPerBlock is capped so a block stays below the engine's limits (about 200 statements
    /// and 64 KiB of message).
    ExecuteBlockBatch(Transaction& transaction, const QString& sql, int rowsPerBlock = 50);
    ~ExecuteBlockBatch();
    ExecuteBlockBatch(const ExecuteBlockBatch&) = delete;
    ExecuteBlockBatch& operator=(const ExecuteBlockBatch&) = delete;

    /// Number of distinct parameters one row supplies, in order of first occurrence.
    int paramCount();
    /// Adds one row of values (one per distinct parameter, as paramCount()); sends a full block.
    /// Throws plat::DbError from the engine.
    void addRow(const QVariantList& values);
    /// Sends the pending rows. Throws plat::DbError.
    void flush();
    int rowsPerBlock() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace plat::db
