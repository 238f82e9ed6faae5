// The transaction of one editor command that writes several rows.
#include "scenarios/editor_command.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kelb {

namespace {

// The engine's codes for a write that met another transaction's change or lock.
constexpr long kDeadlock = 335544336;
constexpr long kLockConflict = 335544345;
constexpr long kUpdateConflict = 335544451;
constexpr long kConcurrentTransaction = 335544878;

} // namespace

ConcurrentChangeError::ConcurrentChangeError(const QString& message, const QString& detail, int sqlCode,
                                             long gdsCode)
    : plat::DbError(message, sqlCode, gdsCode), mDetail(detail) {}

// A lost race raised by requireRows() carries gdsCode 0, so the type is tested before the codes;
// by its codes alone it would not count as a concurrent change.
bool isConcurrentChange(const plat::DbError& error) {
    if (dynamic_cast<const ConcurrentChangeError*>(&error))
        return true;
    const long code = error.gdsCode();
    return code == kDeadlock || code == kLockConflict || code == kUpdateConflict ||
           code == kConcurrentTransaction;
}

EditorCommand::EditorCommand(plat::db::Database& database, const QString& subject)
    : mTransaction(std::make_unique<plat::db::Transaction>(
          &database, QStringList{QStringLiteral("write"), QStringLiteral("concurrency"), QStringLiteral("nowait")})),
      mSubject(subject) {
    // If start() throws, the destructor of this object does not run, but the unique_ptr member
    // still frees the transaction object.
    mTransaction->start();
}

EditorCommand::~EditorCommand() {
    rollback();
}

plat::db::Transaction& EditorCommand::transaction() {
    return *mTransaction;
}

void EditorCommand::requireRows(qint64 affected, qint64 expected, const QString& what) {
    // Only a shortfall is a lost race: 0 of 1 throws, while 2 of 1 passes.
    if (affected < expected)
        throw lostRace(QStringLiteral("%1 of %2 rows of %3 found").arg(affected).arg(expected).arg(what));
}

void EditorCommand::requireRows(plat::db::Statement& statement, qint64 expected, const QString& what) {
    requireRows(statement.rowsAffected(), expected, what);
}

void EditorCommand::commit() {
    mTransaction->commit();
    // Set only once commit() has returned. When it throws, the flag stays false and the destructor
    // still rolls back a transaction that is open.
    mCommitted = true;
}

void EditorCommand::rollback() noexcept {
    // Makes a second call harmless: guard() rolls back before it throws, and the destructor calls
    // this again as the scope is left.
    if (mCommitted || !mTransaction->inTransaction())
        return;
    try {
        mTransaction->rollback();
    } catch (const plat::Error&) {
        // The transaction is beyond repair; the error that ended the command is the one shown.
    }
}

// The detail goes in twice, as the last line of the message and by itself for detail(). The codes
// default to 0 when the cause is a row count and not an engine error.
ConcurrentChangeError EditorCommand::lostRace(const QString& detail, int sqlCode, long gdsCode) const {
    return ConcurrentChangeError(mSubject + QStringLiteral(" because another user changed it at the same time. "
                                                           "Nothing was stored.\n") +
                                     detail,
                                 detail, sqlCode, gdsCode);
}

} // namespace kelb
