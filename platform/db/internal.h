// Links between the layer's classes that callers never use: cleanup on transaction end and disconnect.
#pragma once

namespace plat::db {

class Transaction;
class Database;
class Statement;

namespace detail {

/// Something that holds engine resources tied to a transaction (an open cursor, an open dataset).
class TransactionClient {
public:
    /// The transaction is about to commit or roll back (not retaining): release cursors, close.
    virtual void transactionEnding() = 0;
    /// The connection went away under the transaction (the server has rolled it back), and the
    /// next use attaches again: release what goes with it, keeping what was read where that is
    /// worth keeping (a dataset's rows). transactionEnding() follows for those still registered.
    virtual void connectionLost() {}
    /// True for an open dataset: auto-stop waits until no dataset is open.
    virtual bool isOpenDataSet() const = 0;

protected:
    ~TransactionClient() = default;
};

/// Something that keeps a pointer to a transaction for as long as it is set (a statement, a
/// dataset): told when the transaction is destroyed, so it never uses the pointer afterwards.
class TransactionUser {
public:
    /// The transaction is being destroyed (its work is already ended): forget it.
    virtual void transactionDestroyed() = 0;

protected:
    ~TransactionUser() = default;
};

/// Something that holds engine resources tied to an attachment (a prepared statement).
class DatabaseClient {
public:
    /// The attachment is about to go: release every handle.
    virtual void databaseDisconnecting() = 0;
    /// The attachment went away with its connection, and the next use attaches again: release every
    /// handle, keeping what was read where that is worth keeping (a dataset's rows).
    virtual void connectionLost() { databaseDisconnecting(); }

protected:
    ~DatabaseClient() = default;
};

void addClient(Transaction& transaction, TransactionClient* client);
void removeClient(Transaction& transaction, TransactionClient* client);
/// Registers \p user with the transaction it now refers to (none for null) and unregisters it from
/// \p previous; both may be null.
void changeTransaction(TransactionUser* user, Transaction* previous, Transaction* next);
void addClient(Database& database, DatabaseClient* client);
void removeClient(Database& database, DatabaseClient* client);
/// Throws plat::DbError, and changes nothing, when the calling code runs from an event that a
/// wait of \p database's connection processes (see Database::setWaitHandler()); null: nothing.
void refuseWhileWaiting(const Database* database);
/// True while a call of \p database's connection waits and its wait handler runs (null: false).
bool callWaits(const Database* database);
/// Closes \p statement's cursor as its own cleanup does, never refused (for a dataset that closes
/// because it goes away or its transaction ends).
void letGoOfCursor(Statement& statement);
/// Unregisters \p client from the transaction or database \p owner points to, if any, and
/// clears the pointer.
template <typename Owner, typename Client> void dropClient(Owner*& owner, Client* client) {
    if (owner) {
        removeClient(*owner, client);
        owner = nullptr;
    }
}
/// Ends \p transaction by its AutoStopAction when no dataset on it is open any more.
void checkAutoStop(Transaction& transaction);

} // namespace detail
} // namespace plat::db
