// Back-end state behind Database and Transaction, shared by the Firebird back end's files.
#pragma once

#include "platform/db/database.h"
#include "platform/db/firebird/block_sender.h"
#include "platform/db/firebird/fb_common.h"
#include "platform/db/firebird/server_link.h"
#include "platform/db/internal.h"
#include "platform/db/transaction.h"
#include "platform/error.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace plat::db {

struct Database::Impl {
    QString name;
    QStringList params;
    Firebird::IAttachment* attachment = nullptr;
    int dialect = 1;
    Charset charset = Charset::Win1252;
    Transaction* defaultTransaction = nullptr;
    std::vector<Transaction*> transactions;
    std::vector<detail::DatabaseClient*> clients;
    /// Sends bulk writers' blocks while their callers go on, and runs every call of a server
    /// connection (made when the first is on its way).
    std::unique_ptr<fb::BlockSender> sender;
    /// The socket of a server attachment, watched while a call waits (for a server's name only).
    std::unique_ptr<fb::ServerLink> link;
    /// The connection went away under a call: every handle on it is dead, and the next use
    /// attaches again (see attached()).
    bool lost = false;
    /// Nonzero while a call of this connection waits and the wait handler processes the waiting
    /// thread's events (see Database::setWaitHandler()): a call those events make on the
    /// connection is refused (refuseWhileWaiting()).
    int waiting = 0;
    /// Nonzero while such an event destroys an object of the connection (see fb::LettingGo): what
    /// it does then is not refused.
    int lettingGo = 0;

    /// The attachment, once no block is on its way on it, attaching again after a lost connection;
    /// throws plat::Error when not connected, plat::DbError when attaching again fails, and
    /// refuses a call made while a call of the connection waits (see refuseWhileWaiting()).
    Firebird::IAttachment* attached();
    /// Throws plat::DbError, and changes nothing, when the events a wait of this connection
    /// processes made the call that asks: the waiting call is half done, and a call on the same
    /// connection would run on its half-finished state.
    void refuseWhileWaiting() const;
    /// Waits until no block is on its way on the connection (see fb::BlockSender).
    void settle() const {
        if (sender)
            sender->settle();
    }
    /// The sender, made on first use.
    fb::BlockSender& blockSender();

    /// Attaches to (or with \p create, creates) the database named by name and params.
    void open(const CreateOptions* create);
    /// Lets go of a lost connection: every transaction, statement and dataset on it lets go of
    /// its handles (the server has rolled the transactions back), and the attachment is dropped.
    /// Before attaching again (\p keepWhatWasRead) datasets keep what they had read (see
    /// detail::DatabaseClient::connectionLost()); for a disconnect they close.
    void dropLost(bool keepWhatWasRead = true);

    /// Runs \p work, one call of the engine on a server connection that reports into \p st (see
    /// fb::call()), and turns a lost connection into its message.
    void callServer(fb::Status& st, const std::function<void()>& work, fb::CallStage stage, bool quiet);
    /// True when calls made on this thread wait on the connection's sender (see
    /// Database::setWaitHandler()).
    static bool waitsHere();
    /// Marks the server connection lost and answers the error that says so for a call in \p stage
    /// (see fb::ServerLink::lostError()).
    ConnectionLostError lostConnection(fb::CallStage stage);
};

struct Transaction::Impl {
    Database* database = nullptr;
    QStringList params;
    AutoStopAction autoStop = AutoStopAction::None;
    TransactionAction defaultAction = TransactionAction::Commit;
    Firebird::ITransaction* handle = nullptr;
    bool snapshotReads = false;
    Transaction* writeTransaction = nullptr;
    std::vector<detail::TransactionClient*> clients;
    std::vector<detail::TransactionUser*> users;
    bool ending = false;
    /// A statement that may change rows ran in it since it started or last committed: its commit
    /// stores something (see Transaction::commitsMade()).
    bool wrote = false;
    /// The first failure of a bulk writer's block in this transaction (an engine error, or rows it
    /// had to find and did not), reported or not: the block's rows are missing, so until the
    /// transaction is rolled back it is never committed (see Transaction::end()).
    std::exception_ptr writeFailure;

    /// The started handle (starting it if needed).
    Firebird::ITransaction* started(Transaction& owner);
    void notifyEnding();
    /// Closes the datasets on it and lets go of the handle, if any, without ending the work
    /// (dropping a live handle rolls it back; one of a lost connection is gone already).
    void dropHandle();
    /// Records \p failure of a writer's block unless one is known already.
    void failWrite(std::exception_ptr failure) {
        if (!writeFailure)
            writeFailure = std::move(failure);
    }
    /// The action that ends the transaction in place of \p action when nobody can be told of a
    /// refusal (destruction, disconnect): a commit of a transaction with a failed write rolls back.
    TransactionAction safeEnding(TransactionAction action) const {
        return writeFailure &&
                       (action == TransactionAction::Commit || action == TransactionAction::CommitRetaining)
                   ? TransactionAction::Rollback
                   : action;
    }
};

/// The action that ends a transaction for good in place of \p action: a retaining one becomes its
/// plain form (used where the transaction must not stay open: disconnect, destruction).
inline TransactionAction endingAction(TransactionAction action) {
    return action == TransactionAction::CommitRetaining     ? TransactionAction::Commit
           : action == TransactionAction::RollbackRetaining ? TransactionAction::Rollback
                                                            : action;
}

namespace fb {
/// The attachment of \p transaction's database and the started transaction handle.
Firebird::IAttachment* attachmentOf(Transaction& transaction);
/// Waits until no block is on its way on \p database's connection (nothing to do for none).
inline void settle(const Database* database) {
    if (database)
        database->impl()->settle();
}
/// Refuses a call on \p database's connection made while a call of it waits (nothing for none;
/// see Database::Impl::refuseWhileWaiting()).
inline void refuseWhileWaiting(const Database* database) {
    if (database)
        database->impl()->refuseWhileWaiting();
}

/// Held by the destructor of an object of \p database's connection that an event of a wait of the
/// connection destroys: nothing it does is refused, since nobody is left to be told of a refusal,
/// so a transaction still ends by its default action once the waiting call's answer is in. The
/// wait handler is not called from inside itself, so no other event runs while it is held.
class LettingGo {
public:
    explicit LettingGo(Database* database)
        : mDatabase(database && database->impl()->waiting > 0 ? database : nullptr) {
        if (mDatabase)
            ++mDatabase->impl()->lettingGo;
    }
    ~LettingGo() {
        if (mDatabase)
            --mDatabase->impl()->lettingGo;
    }
    LettingGo(const LettingGo&) = delete;
    LettingGo& operator=(const LettingGo&) = delete;

private:
    Database* mDatabase;
};

/// Runs \p work, one call of the engine on \p database's attachment that reports into \p st (at
/// once without a database), once no block is on its way. A call of a server connection made on
/// the thread that waits for the database (Database::setWaitHandler()) runs on the connection's
/// sender while this thread waits, running the wait handler and ending the call when the server is
/// out of reach (ServerLink); every other call runs here. When \p st then says a server's
/// connection is gone, the database is marked lost (its next use attaches again) and the lost
/// connection's message for \p stage is thrown, unless the call is \p quiet (one that lets go of a
/// handle, whose failure nobody needs: it is only marked).
/// A call made by an event that a wait of the same connection processes is refused before \p work
/// runs (Database::Impl::refuseWhileWaiting()), unless it is \p quiet: letting go of a handle
/// waits for the engine's answer to the waiting call, then lets go.
template <class Work>
void call(Database* database, Status& st, Work&& work, CallStage stage = CallStage::Work,
          bool quiet = false) {
    Database::Impl* d = database ? database->impl() : nullptr;
    if (d && !quiet)
        d->refuseWhileWaiting();
    if (!d || !d->link) {
        if (d)
            d->settle();
        work();
        return;
    }
    d->callServer(st, std::forward<Work>(work), stage, quiet);
}
} // namespace fb

} // namespace plat::db
