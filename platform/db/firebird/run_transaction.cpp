// The transaction of one run, import or multi-row command, one consistent read, and lost races.
#include "platform/db/run_transaction.h"

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <ibase.h>

namespace plat::db {

ConcurrentChangeError::ConcurrentChangeError(const QString& message, const QString& detail, int sqlCode,
                                             long gdsCode)
    : DbError(message, sqlCode, gdsCode), mDetail(detail) {}

ConcurrentChangeError lostRace(const QString& subject, const DbError& cause) {
    const auto* known = dynamic_cast<const ConcurrentChangeError*>(&cause);
    const QString detail = known ? known->detail() : cause.message();
    return ConcurrentChangeError(
        subject + QStringLiteral(" because another user changed it at the same time. Nothing was stored.") +
            (detail.isEmpty() ? QString() : QStringLiteral("\n") + detail),
        detail, cause.sqlCode(), cause.gdsCode());
}

bool isConcurrentChange(const DbError& error) {
    if (dynamic_cast<const ConcurrentChangeError*>(&error))
        return true;
    // An update conflict arrives as "deadlock" first, a nowait lock as "lock conflict"; both
    // name the concurrent transaction further on.
    switch (error.gdsCode()) {
    case isc_deadlock:
    case isc_update_conflict:
    case isc_lock_conflict:
    case isc_lock_timeout:
    case isc_concurrent_transaction:
        return true;
    default:
        return false;
    }
}

// Without the transaction's own undo log: each statement still undoes itself when it fails, but
// the engine no longer moves every row a statement wrote into a log kept for the whole run, which
// cost runs of tens of thousands of rows (a calibration's) a good part of their inserts; past
// some size the engine drops that log by itself anyway. A run that is
// rolled back is then marked dead at once instead of being undone row by row; its rows stay
// invisible to everyone and are collected later, so the earlier results stand as before.
RunTransaction::RunTransaction(Database& database, const QString& subject)
    : mTransaction(
          std::make_unique<Transaction>(&database, snapshotParams() << QStringLiteral("no_auto_undo"))),
      mSubject(subject) {
    // A run that never commits must not leave its work to a disconnect's default commit.
    mTransaction->setDefaultAction(TransactionAction::Rollback);
    mTransaction->start();
}

RunTransaction::~RunTransaction() {
    rollback();
}

Transaction& RunTransaction::transaction() {
    return *mTransaction;
}

void RunTransaction::setSubject(const QString& subject) {
    mSubject = subject;
}

void RunTransaction::requireRows(qint64 affected, qint64 expected, const QString& what) {
    if (affected >= expected)
        return;
    const QString detail = QStringLiteral("%1 of %2 rows of %3 found").arg(affected).arg(expected).arg(what);
    throw ConcurrentChangeError(detail, detail);
}

void RunTransaction::requireRows(Statement& statement, qint64 expected, const QString& what) {
    requireRows(statement.rowsAffected(), expected, what);
}

void RunTransaction::lockRow(const QString& table, const QString& keyColumn, qint64 key) {
    Statement lock(mTransaction.get(),
                   QStringLiteral("select %1 from %2 where %1 = :KEY with lock").arg(keyColumn, table));
    lock.param(QStringLiteral("KEY")).setInt64(key);
    lock.open();
    const bool found = !lock.eof();
    lock.close();
    requireRows(found ? 1 : 0, 1, table);
}

void RunTransaction::commit() {
    mTransaction->commit();
    mCommitted = true;
}

void RunTransaction::rollback() noexcept {
    if (mCommitted || !mTransaction->inTransaction())
        return;
    try {
        mTransaction->rollback();
    } catch (const std::exception&) {
        // The attachment is beyond repair; the engine undoes the work of a transaction it loses.
    }
}

ConcurrentChangeError RunTransaction::lostRace(const DbError& cause) const {
    return plat::db::lostRace(mSubject, cause);
}

void removeRecord(Query& dataset, const QString& subject, const QString& table) {
    // A new record not posted yet is only dropped; nothing is deleted.
    if (dataset.state() == DataSetState::Insert) {
        dataset.remove();
        return;
    }
    try {
        dataset.remove();
    } catch (const DbError& e) {
        if (!isConcurrentChange(e))
            throw;
        throw lostRace(subject, e);
    }
    // The delete found nothing to delete: another user deleted the row or changed its key.
    if (dataset.rowsAffected() < 1)
        throw lostRace(
            subject, ConcurrentChangeError(QString(), QStringLiteral("0 of 1 rows of %1 found").arg(table)));
}

ReadSnapshot::ReadSnapshot(Database& database)
    : mTransaction(std::make_unique<Transaction>(&database, readSnapshotParams())) {
    mTransaction->start();
}

ReadSnapshot::~ReadSnapshot() {
    if (!mTransaction->inTransaction())
        return;
    try {
        mTransaction->commit();
    } catch (const std::exception&) {
        // A read-only transaction has nothing to keep; the engine drops it with the handle.
    }
}

Transaction& ReadSnapshot::transaction() {
    return *mTransaction;
}

} // namespace plat::db
