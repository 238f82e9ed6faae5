// Back-end state behind Database and Transaction, shared by the Firebird back end's files.
#pragma once

#include "platform/db/database.h"
#include "platform/db/firebird/block_sender.h"
#include "platform/db/firebird/fb_common.h"
#include "platform/db/internal.h"
#include "platform/db/transaction.h"

#include <exception>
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
    /// Sends bulk writers' blocks while their callers go on (made when the first block goes).
    std::unique_ptr<fb::BlockSender> sender;

    /// The attachment, once no block is on its way on it; throws plat::Error when not connected.
    Firebird::IAttachment* attached() const;
    /// Waits until no block is on its way on the connection (see fb::BlockSender).
    void settle() const {
        if (sender)
            sender->settle();
    }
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
    /// The first failure of a bulk writer's block in this transaction (an engine error, or rows it
    /// had to find and did not), reported or not: the block's rows are missing, so until the
    /// transaction is rolled back it is never committed (see Transaction::end()).
    std::exception_ptr writeFailure;

    /// The started handle (starting it if needed).
    Firebird::ITransaction* started(Transaction& owner);
    void notifyEnding();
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
} // namespace fb

} // namespace plat::db
