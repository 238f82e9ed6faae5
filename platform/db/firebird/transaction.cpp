// A transaction on one Database, built from IBX-style parameter words, and an RAII savepoint.
#include "platform/db/transaction.h"

#include "platform/db/firebird/impl.h"
#include "platform/error.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <utility>

namespace plat::db {

using namespace Firebird;

namespace {

// Builds a Firebird transaction parameter block from plain words, starts a transaction with it and
// ends it by one of four actions. start() fills the handle and end() or dropHandle() lets go of
// it; a null handle is what "not active" means in all the checks. Before an end that is not
// retaining, the registered clients are told, so that they release their cursors first. The wrote
// flag is carried to the next successful commit, which then raises the process-wide count, while a
// stored writeFailure blocks commits until the work is gone. Savepoints are SQL text sent through
// executeImmediate().
struct TpbWord {
    const char* word;
    unsigned char tag;
};

constexpr TpbWord kWords[] = {
    {"consistency", isc_tpb_consistency},
    {"concurrency", isc_tpb_concurrency},
    {"shared", isc_tpb_shared},
    {"protected", isc_tpb_protected},
    {"exclusive", isc_tpb_exclusive},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"ignore_limbo", isc_tpb_ignore_limbo},
    {"read_committed", isc_tpb_read_committed},
    {"autocommit", isc_tpb_autocommit},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"restart_requests", isc_tpb_restart_requests},
    {"no_auto_undo", isc_tpb_no_auto_undo},
};

// The caller owns the returned builder and has to dispose() it. Blank entries are skipped, and an
// entry that fits no rule ends the whole build with an exception, so a misspelt word cannot
// silently start a transaction with other settings.
IXpbBuilder* buildTpb(fb::Status& st, const QStringList& params, const Database& db) {
    IXpbBuilder* tpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    for (const QString& raw : params) {
        QString word = raw.trimmed().toLower();
        if (word.isEmpty())
            continue;
        // Stripped after lower-casing, so "ISC_TPB_WAIT", "isc_tpb_wait" and "wait" find the same
        // table row; 8 is the length of the prefix.
        if (word.startsWith(QLatin1String("isc_tpb_")))
            word = word.mid(8);
        const qsizetype eq = word.indexOf(u'=');
        const QString key = eq < 0 ? word : word.left(eq).trimmed();
        // The '=' is looked up again in the raw text because the prefix may have been cut from
        // word: in "isc_tpb_lock_timeout=5" it stands at 12 in word but at 20 in raw.
        const QString value =
            eq < 0 ? QString() : raw.trimmed().mid(raw.trimmed().indexOf(u'=') + 1).trimmed();
        bool done = false;
        for (const TpbWord& w : kWords) {
            // A table word counts only without a value: "wait=5" matches nothing here or below and
            // is refused as unknown.
            if (eq < 0 && key == QLatin1String(w.word)) {
                tpb->insertTag(&st, w.tag);
                done = true;
                break;
            }
        }
        if (!done && key == QLatin1String("lock_timeout") && eq >= 0) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            // Text that is no integer, such as "lock_timeout=abc", leaves done false and is
            // reported below as an unknown parameter.
            if (ok) {
                tpb->insertInt(&st, isc_tpb_lock_timeout, seconds);
                done = true;
            }
        } else if (!done && (key == QLatin1String("lock_read") || key == QLatin1String("lock_write")) &&
                   !value.isEmpty()) {
            // Unquoted table names are stored in upper case by Firebird, hence toUpper(); the
            // bytes are sent in the connection's character set.
            const QByteArray table = encodeText(value.toUpper(), db.charset());
            tpb->insertString(&st, key == QLatin1String("lock_read") ? isc_tpb_lock_read : isc_tpb_lock_write,
                              table.constData());
            done = true;
        }
        if (!done) {
            // Nothing else owns the builder yet, so it has to be let go before the exception
            // leaves.
            tpb->dispose();
            throw DbError(QStringLiteral("Unknown transaction parameter %1").arg(raw.trimmed()));
        }
        st.check();
    }
    return tpb;
}

// Shared by the whole process and atomic, so that savepoints made on different threads draw
// different numbers.
QAtomicInt gSavepointCounter;
// Successful commits of transactions that may write (see Transaction::commitsMade()).
std::atomic<quint64> gCommitsMade{0};

} // namespace

// With rec_version a read takes the newest committed version of a row that another transaction is
// changing; nowait reports a lock conflict at once instead of blocking.
QStringList browseParams() {
    return {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("nowait")};
}

// The isolation of browseParams() with write access: a row held by another transaction makes the
// update fail at once.
QStringList writeParams() {
    return {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("nowait")};
}

// One fixed state of the database for the transaction's whole life; updating a row that somebody
// else has changed since the start fails as a conflict.
QStringList snapshotParams() {
    return {QStringLiteral("write"), QStringLiteral("concurrency"), QStringLiteral("nowait")};
}

// The word "read" matters beyond the server: end() looks for it to decide how a connection lost
// during the commit is classed.
QStringList readSnapshotParams() {
    return {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")};
}

// Starts an idle transaction on first use. A failed start throws, so callers need no null check on
// the result.
ITransaction* Transaction::Impl::started(Transaction& owner) {
    if (!handle)
        owner.start();
    return handle;
}

// Walks a copy of the list, because a client usually unregisters itself while it closes. While
// ending is set, checkAutoStop() does nothing; otherwise the last dataset to close here would end
// the transaction a second time from inside its own end.
void Transaction::Impl::notifyEnding() {
    ending = true;
    for (detail::TransactionClient* c : std::vector<detail::TransactionClient*>(clients))
        c->transactionEnding();
    ending = false;
}

// Clients are told even when there is no handle, so a dataset that is still registered closes too.
// The work is not counted as committed, which is why wrote is cleared.
void Transaction::Impl::dropHandle() {
    notifyEnding();
    wrote = false;
    if (!handle)
        return;
    fb::Status st;
    fb::call(
        database, st, [&] { fb::release(handle); }, fb::CallStage::Work, true);
}

Transaction::Transaction(Database* database, const QStringList& params) : mImpl(std::make_unique<Impl>()) {
    mImpl->params = params;
    setDatabase(database);
}

Transaction::~Transaction() {
    const fb::LettingGo lettingGo(mImpl->database);
    if (inTransaction()) {
        try {
            end(mImpl->safeEnding(endingAction(mImpl->defaultAction)));
        } catch (const std::exception&) {
            // Nobody is left to tell; the handle is dropped below, which rolls back.
        }
    }
    // Clients go before users: a closing dataset still needs its transaction pointer to take
    // itself off the client list, and transactionDestroyed() clears that pointer. setDatabase()
    // comes last because it refuses an active transaction.
    mImpl->dropHandle();
    for (detail::TransactionUser* user : std::vector<detail::TransactionUser*>(mImpl->users))
        user->transactionDestroyed();
    mImpl->users.clear();
    setDatabase(nullptr);
}

// Keeps the transaction in the list of exactly the database it points to. Setting the same
// database again is accepted even while active; a change is not, since the handle belongs to the
// old attachment.
void Transaction::setDatabase(Database* database) {
    if (mImpl->database == database)
        return;
    if (inTransaction())
        throw Error(QStringLiteral("Cannot change the database of an active transaction"));
    if (mImpl->database) {
        auto& v = mImpl->database->impl()->transactions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    mImpl->database = database;
    if (database)
        database->impl()->transactions.push_back(this);
}

Database* Transaction::database() const {
    return mImpl->database;
}

// The words become a block at the next start(), and end() searches the list as it stands then, so
// change them while no transaction is active.
void Transaction::setParams(const QStringList& params) {
    mImpl->params = params;
}

const QStringList& Transaction::params() const {
    return mImpl->params;
}

void Transaction::setAutoStopAction(AutoStopAction action) {
    mImpl->autoStop = action;
}

AutoStopAction Transaction::autoStopAction() const {
    return mImpl->autoStop;
}

void Transaction::setDefaultAction(TransactionAction action) {
    mImpl->defaultAction = action;
}

TransactionAction Transaction::defaultAction() const {
    return mImpl->defaultAction;
}

// Acted on by Query when it opens: the rows are then read in a short transaction of their own and
// no cursor stays open on this one.
void Transaction::setSnapshotReads(bool on) {
    mImpl->snapshotReads = on;
}

bool Transaction::snapshotReads() const {
    return mImpl->snapshotReads;
}

// Naming the transaction itself is stored as null, which has the same effect: changes then run in
// this transaction.
void Transaction::setWriteTransaction(Transaction* transaction) {
    mImpl->writeTransaction = transaction == this ? nullptr : transaction;
}

Transaction* Transaction::writeTransaction() const {
    return mImpl->writeTransaction;
}

void Transaction::start() {
    fb::refuseWhileWaiting(mImpl->database);
    if (mImpl->handle)
        throw Error(QStringLiteral("Transaction is active"));
    if (!mImpl->database)
        throw Error(QStringLiteral("Transaction has no database"));
    IAttachment* att = mImpl->database->impl()->attached();
    // Asked again once no block is on its way: what ran meanwhile may have started it.
    if (mImpl->handle)
        throw Error(QStringLiteral("Transaction is active"));
    fb::Status st;
    IXpbBuilder* tpb = buildTpb(st, mImpl->params, *mImpl->database);
    const unsigned length = tpb->getBufferLength(&st);
    const unsigned char* buffer = tpb->getBuffer(&st);
    fb::call(mImpl->database, st, [&] { mImpl->handle = att->startTransaction(&st, length, buffer); });
    // The buffer passed to startTransaction() belongs to the builder, so it goes after the call,
    // yet before check() can throw and skip it.
    tpb->dispose();
    st.check();
}

// Two readings that differ tell a caller that some transaction marked as writing has committed in
// between. Commits without the wrote mark leave the number as it is.
quint64 Transaction::commitsMade() {
    return gCommitsMade.load();
}

// Commit and Rollback tell the clients and clear the handle; the retaining forms keep both the
// handle and the open cursors, so no client is told. When the server refuses, the exception leaves
// the handle set and the caller can still roll back.
void Transaction::end(TransactionAction action) {
    fb::refuseWhileWaiting(mImpl->database);
    if (!mImpl->handle)
        throw Error(QStringLiteral("Transaction is not active"));
    fb::settle(mImpl->database);
    // Asked again once no block is on its way: what ran meanwhile may have ended it.
    if (!mImpl->handle)
        throw Error(QStringLiteral("Transaction is not active"));
    // Rows a writer sent that never arrived: committing the rest would lose them unnoticed. Being
    // told once changes nothing, so every commit is refused until the work is rolled back.
    if ((action == TransactionAction::Commit || action == TransactionAction::CommitRetaining) &&
        mImpl->writeFailure)
        std::rethrow_exception(mImpl->writeFailure);
    fb::Status st;
    ITransaction*& handle = mImpl->handle;
    Database* db = mImpl->database;
    if (db && db->impl()->lost) {
        // The server has rolled it back with the connection: the handle only goes, and a commit
        // says what became of the work.
        mImpl->dropHandle();
        // The failure belonged to work that is gone now; kept, it would refuse the commits of the
        // next transaction started here.
        mImpl->writeFailure = nullptr;
        if (action == TransactionAction::Commit || action == TransactionAction::CommitRetaining)
            throw db->impl()->lostConnection(fb::CallStage::Work);
        return;
    }
    // A read-only transaction has nothing to store: a connection lost under its commit loses
    // nothing either.
    const fb::CallStage commitStage = mImpl->params.contains(QStringLiteral("read"), Qt::CaseInsensitive)
                                          ? fb::CallStage::Work
                                          : fb::CallStage::Commit;
    // A commit or rollback that succeeds lets go of the handle; it is cleared in the same call.
    const auto ended = [&] {
        // A failed call keeps the handle, so inTransaction() stays true and a rollback remains
        // possible.
        if (!st.failed())
            handle = nullptr;
    };
    switch (action) {
    case TransactionAction::Commit:
        // Cursors have to be released while the transaction still exists. Datasets closed here
        // stay closed even if the commit then fails.
        mImpl->notifyEnding();
        fb::call(
            db, st,
            [&] {
                handle->commit(&st);
                ended();
            },
            commitStage);
        st.check();
        // Reads and clears the mark in one step, and only after check(): a refused commit raises
        // no count and keeps the mark for a later try.
        if (std::exchange(mImpl->wrote, false))
            ++gCommitsMade;
        break;
    case TransactionAction::Rollback:
        mImpl->notifyEnding();
        fb::call(db, st, [&] {
            handle->rollback(&st);
            ended();
        });
        st.check();
        mImpl->writeFailure = nullptr;
        mImpl->wrote = false;
        break;
    case TransactionAction::CommitRetaining:
        fb::call(
            db, st, [&] { handle->commitRetaining(&st); }, commitStage);
        st.check();
        if (std::exchange(mImpl->wrote, false))
            ++gCommitsMade;
        break;
    case TransactionAction::RollbackRetaining:
        fb::call(db, st, [&] { handle->rollbackRetaining(&st); });
        st.check();
        // The rows that never arrived are undone along with the rest, so commits are allowed again
        // in the transaction that goes on.
        mImpl->writeFailure = nullptr;
        mImpl->wrote = false;
        break;
    }
}

void Transaction::commit() {
    end(TransactionAction::Commit);
}

void Transaction::commitRetaining() {
    end(TransactionAction::CommitRetaining);
}

void Transaction::rollback() {
    end(TransactionAction::Rollback);
}

void Transaction::rollbackRetaining() {
    end(TransactionAction::RollbackRetaining);
}

bool Transaction::inTransaction() const {
    return mImpl->handle != nullptr;
}

void Transaction::ensureStarted() {
    if (!mImpl->handle)
        start();
}

// Runs one complete statement, starting the transaction if it is idle. The four nulls are the
// input and output descriptions and buffers, so the text can take no parameters and returns no
// rows.
void Transaction::executeImmediate(const QString& sql) {
    if (!mImpl->database)
        throw Error(QStringLiteral("Transaction has no database"));
    IAttachment* att = mImpl->database->impl()->attached();
    ITransaction* tra = mImpl->started(*this);
    const QByteArray text = encodeText(sql, mImpl->database->charset());
    const unsigned dialect = unsigned(mImpl->database->sqlDialect());
    // Set whatever the text does: a transaction that has run just a SAVEPOINT counts as a writing
    // one when it commits.
    mImpl->wrote = true;
    fb::Status st;
    fb::call(mImpl->database, st, [&] {
        att->execute(&st, tra, text.size(), text.constData(), dialect, nullptr, nullptr, nullptr, nullptr);
    });
    st.check();
}

namespace {

// A savepoint's name is written into the statement text, so only a plain identifier is taken.
const QString& savepointName(const QString& name) {
    // A letter and up to 30 more characters, 31 in all. Quotes, blanks and semicolons do not
    // match, so the name cannot change the statement around it.
    static const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!kIdentifier.match(name).hasMatch())
        throw Error(QStringLiteral("Invalid savepoint name '%1'").arg(name));
    return name;
}

} // namespace

void Transaction::setSavepoint(const QString& name) {
    executeImmediate(QStringLiteral("SAVEPOINT ") + savepointName(name));
}

// The savepoint itself survives this and can be rolled back to again; Savepoint therefore releases
// it afterwards.
void Transaction::rollbackToSavepoint(const QString& name) {
    executeImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(name));
}

void Transaction::releaseSavepoint(const QString& name) {
    // Without ONLY, Firebird would also release the savepoints set after this one.
    executeImmediate(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(name) + QStringLiteral(" ONLY"));
}

// Starts the transaction if needed. The first object in the process is named KELB_SP_1, the next
// KELB_SP_2; names of their own keep nested savepoints apart, since reusing a name would replace
// the outer one. If setting it fails, the object never exists and nothing is undone.
Savepoint::Savepoint(Transaction& transaction)
    : mTransaction(transaction),
      mName(QStringLiteral("KELB_SP_%1").arg(gSavepointCounter.fetchAndAddRelaxed(1) + 1)) {
    mTransaction.setSavepoint(mName);
}

// Leaving the scope without release() or rollback() undoes the work done since the constructor.
// Once the transaction has ended there is no savepoint left to go back to.
Savepoint::~Savepoint() {
    if (mDone || !mTransaction.inTransaction())
        return;
    try {
        mTransaction.rollbackToSavepoint(mName);
        mTransaction.releaseSavepoint(mName);
    } catch (const std::exception&) {
        // Called while unwinding: the original error is the one to report.
    }
}

void Savepoint::release() {
    if (mDone)
        return;
    // Marked first, so that a failing release is reported to the caller and the destructor does
    // not then roll the work back.
    mDone = true;
    mTransaction.releaseSavepoint(mName);
}

void Savepoint::rollback() {
    if (mDone)
        return;
    mDone = true;
    mTransaction.rollbackToSavepoint(mName);
    mTransaction.releaseSavepoint(mName);
}

namespace fb {
IAttachment* attachmentOf(Transaction& transaction) {
    Database* db = transaction.database();
    if (!db)
        throw Error(QStringLiteral("Transaction has no database"));
    return db->impl()->attached();
}
} // namespace fb

namespace detail {

// A client registered twice is kept once, so it is told once and a single removeClient() takes it
// out.
void addClient(Transaction& transaction, TransactionClient* client) {
    auto& v = transaction.impl()->clients;
    if (std::find(v.begin(), v.end(), client) == v.end())
        v.push_back(client);
}

void removeClient(Transaction& transaction, TransactionClient* client) {
    auto& v = transaction.impl()->clients;
    v.erase(std::remove(v.begin(), v.end(), client), v.end());
}

// There is no duplicate check as in addClient(): the caller passes the pointer it holds as
// previous, and that keeps it to one entry per set pointer.
void changeTransaction(TransactionUser* user, Transaction* previous, Transaction* next) {
    if (previous == next)
        return;
    if (previous) {
        auto& v = previous->impl()->users;
        v.erase(std::remove(v.begin(), v.end(), user), v.end());
    }
    if (next)
        next->impl()->users.push_back(user);
}

// Called after a dataset has closed. With two datasets on one transaction, closing the first finds
// the other still open and returns; closing the second runs the action. Failures other than a lost
// connection reach the caller of the close.
void checkAutoStop(Transaction& transaction) {
    Transaction::Impl* impl = transaction.impl();
    if (impl->ending || impl->autoStop == AutoStopAction::None || !impl->handle)
        return;
    for (TransactionClient* c : impl->clients)
        if (c->isOpenDataSet())
            return;
    // The last dataset has closed, which it does also when a form goes (a destructor). On a
    // connection that is gone the transaction went with it (the server rolls it back): the close
    // has done what it was for, the next use connects again, and a command that wrote in the
    // transaction learns of the loss when it commits.
    try {
        switch (impl->autoStop) {
        case AutoStopAction::None:
            break;
        case AutoStopAction::Commit:
            transaction.commit();
            break;
        case AutoStopAction::CommitRetaining:
            transaction.commitRetaining();
            break;
        case AutoStopAction::Rollback:
            transaction.rollback();
            break;
        case AutoStopAction::RollbackRetaining:
            transaction.rollbackRetaining();
            break;
        }
    } catch (const ConnectionLostError&) {
    }
}

} // namespace detail

} // namespace plat::db
