// Links between the layer's classes that callers never use: cleanup on transaction end and disconnect.
#pragma once

namespace plat::db {

class Transaction;
class Database;

namespace detail {

/// Something that holds engine resources tied to a transaction (an open cursor, an open dataset).
class TransactionClient {
public:
    /// The transaction is about to commit or roll back (not retaining): release cursors, close.
    virtual void transactionEnding() = 0;
    /// True for an open dataset: auto-stop waits until no dataset is open.
    virtual bool isOpenDataSet() const = 0;

protected:
    ~TransactionClient() = default;
};

/// Something that holds engine resources tied to an attachment (a prepared statement).
class DatabaseClient {
public:
    /// The attachment is about to go: release every handle.
    virtual void databaseDisconnecting() = 0;

protected:
    ~DatabaseClient() = default;
};

void addClient(Transaction& transaction, TransactionClient* client);
void removeClient(Transaction& transaction, TransactionClient* client);
void addClient(Database& database, DatabaseClient* client);
void removeClient(Database& database, DatabaseClient* client);
/// Ends \p transaction by its AutoStopAction when no dataset on it is open any more.
void checkAutoStop(Transaction& transaction);

} // namespace detail
} // namespace plat::db
