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
    /// A block of a bulk writer that failed on the way and whose writer has not reported it yet:
    /// the transaction must not be committed without its rows.
    std::exception_ptr unreportedWriteFailure;

    /// The started handle (starting it if needed).
    Firebird::ITransaction* started(Transaction& owner);
    void notifyEnding();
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
