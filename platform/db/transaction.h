// A transaction on one Database, built from IBX-style parameter words, and an RAII savepoint.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace plat::db {

class Database;

/// What ends a transaction automatically.
enum class TransactionAction { Commit, CommitRetaining, Rollback, RollbackRetaining };

/// When a transaction ends by itself once the last dataset on it closes.
enum class AutoStopAction { None, Commit, CommitRetaining, Rollback, RollbackRetaining };

/// The parameter words of the suite's kinds of transaction.
/// Browsing: read-only, read committed, record versions, no wait. Each select sees the last
/// commit; Firebird 3 starts it pre-committed, so it holds back no garbage collection and may
/// stay open as long as a form does. Datasets bind to it; nothing is written in it.
QStringList browseParams();
/// Short writes: read committed, record versions, no wait, read-write. A post, a new-record id:
/// started for one change and committed at once.
QStringList writeParams();
/// Runs, imports and multi-row commands: one consistent state (concurrency), no wait,
/// read-write; see RunTransaction.
QStringList snapshotParams();
/// One consistent read: read-only concurrency, no wait; see ReadSnapshot. Short-lived only.
QStringList readSnapshotParams();

/// One transaction on a Database, several of which may run side by side on one attachment.
/// Its parameter words are IBX's TPB words, with or without the "isc_tpb_" prefix:
/// "consistency", "concurrency", "shared", "protected", "exclusive", "wait", "nowait",
/// "read", "write", "read_committed", "rec_version", "no_rec_version", "autocommit",
/// "ignore_limbo", "restart_requests", "no_auto_undo", "lock_timeout=N" and
/// "lock_read=TABLE" / "lock_write=TABLE". Without words the engine's default (concurrency, wait,
/// write) applies. Datasets and statements start it when they need it and it is not active.
/// Committing or rolling back (not retaining) closes the datasets and cursors open on it.
/// Not thread safe.
class Transaction {
public:
    explicit Transaction(Database* database = nullptr, const QStringList& params = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// The database this transaction runs on (IBX's DefaultDatabase); not owned.
    void setDatabase(Database* database);
    Database* database() const;

    /// Replaces the parameter words; takes effect at the next start(). Unknown words throw
    /// plat::DbError at start().
    void setParams(const QStringList& params);
    const QStringList& params() const;

    /// Ends the transaction by itself when the last dataset on it closes (IBX's AutoStopAction).
    void setAutoStopAction(AutoStopAction action);
    AutoStopAction autoStopAction() const;

    /// How disconnect() and the destructor end it while active (IBX's DefaultAction; Commit). One
    /// in which a bulk writer's block failed is rolled back instead (see commit()).
    void setDefaultAction(TransactionAction action);
    TransactionAction defaultAction() const;

    /// Datasets (Query) opened on this transaction read their rows in a short read-only snapshot
    /// of their own, all of them at open, and end it at once: each dataset shows one committed
    /// state of its rows (never half of them from before another user's commit and half from
    /// after), and no snapshot stays open to hold back garbage collection. For a browsing
    /// transaction; off by default (rows are then fetched as they are reached, in this
    /// transaction).
    void setSnapshotReads(bool on);
    bool snapshotReads() const;

    /// The transaction datasets on this one post, delete and refresh their edits in, unless a
    /// dataset names its own (Query::setUpdateTransaction); not owned; null (the default) means
    /// this transaction itself. See Query::post for when such a post commits.
    void setWriteTransaction(Transaction* transaction);
    Transaction* writeTransaction() const;

    /// Starts it. Throws plat::Error when already active or the database is not connected,
    /// plat::DbError when the engine refuses.
    void start();
    /// Commits and ends it; open datasets on it are closed. Throws plat::DbError. After a bulk
    /// writer's block failed in it (see BulkWriter), it throws that failure, and stays active,
    /// every time until the transaction is rolled back: the block's rows are missing.
    void commit();
    /// Commits and keeps it (and its cursors) open. Throws plat::DbError; refused as commit() is.
    void commitRetaining();
    /// Rolls back and ends it; open datasets on it are closed. Throws plat::DbError. Forgets a
    /// failed write (see commit()).
    void rollback();
    /// Rolls back and keeps it open. Throws plat::DbError. Forgets a failed write, as rollback().
    void rollbackRetaining();
    /// Ends it with \p action (retaining actions keep it active).
    void end(TransactionAction action);
    /// True while started and not yet ended (IBX's InTransaction / Active).
    bool inTransaction() const;
    /// Starts it unless active.
    void ensureStarted();

    /// Runs one SQL statement without parameters or result (DDL, SET GENERATOR...), starting the
    /// transaction if needed. Throws plat::DbError with the engine's text.
    void executeImmediate(const QString& sql);

    /// Sets a savepoint named \p name (an SQL identifier the caller chooses: a letter, then up to
    /// 30 letters, digits, "_" or "$"; anything else throws plat::Error, as in the two below).
    void setSavepoint(const QString& name);
    /// Undoes the work done since savepoint \p name; the savepoint stays.
    void rollbackToSavepoint(const QString& name);
    /// Forgets savepoint \p name, keeping its work.
    void releaseSavepoint(const QString& name);

    /// How many commits of transactions that ran a statement that may change rows have succeeded
    /// in this process so far. A command compares it with what it was when the command began to
    /// know whether it has stored something: what it reads afterwards to show its work then says,
    /// when the read fails, that the work was stored (see plat::ui::refreshAfterCommit()).
    /// \note thread safe.
    static quint64 commitsMade();

    /// Back-end state; used by the other classes of this folder only.
    struct Impl;
    Impl* impl() const { return mImpl.get(); }

private:
    std::unique_ptr<Impl> mImpl;
};

/// Sets a savepoint on construction and rolls the work after it back on destruction unless
/// release() was called — the guard a run takes at its start so that a cancel, refusal or
/// exception leaves nothing half-written. Starts the transaction if it is not active.
/// Throws plat::DbError from the constructor; the destructor never throws (a failed rollback
/// while unwinding is dropped, since the transaction is then beyond repair anyway).
class Savepoint {
public:
    explicit Savepoint(Transaction& transaction);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    /// Keeps the work done since the savepoint (the savepoint itself is forgotten).
    void release();
    /// Undoes the work done since the savepoint now; the guard is then spent.
    void rollback();
    /// The generated savepoint name.
    const QString& name() const { return mName; }

private:
    Transaction& mTransaction;
    QString mName;
    bool mDone = false;
};

} // namespace plat::db
