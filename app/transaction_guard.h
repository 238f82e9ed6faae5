// Ends a transaction by rollback unless the work in it was committed, so a failed command leaves nothing
// behind.
#pragma once

#include "platform/db/transaction.h"
#include "platform/error.h"

#include <QString>

namespace kelb {

/// The subject of a scenario run's RunTransaction, the opening of its lost-race message:
/// "Scenario <code> could not be calculated" (`verb` replaces "calculated", e.g. "imported").
inline QString ScenarioRunSubject(const QString& scenarioCode,
                                  const QString& verb = QStringLiteral("calculated")) {
    return QStringLiteral("Scenario ") + scenarioCode + QStringLiteral(" could not be ") + verb;
}

/// For a short command in one of the data module's named transactions (a NewRecordId call, the
/// start-up procedure, a project's clone or delete in `IBTransAC2`). Runs, imports and commands
/// that read what they write use plat::db::RunTransaction instead (one snapshot, lost races named).
/// Starts \p transaction when it is not active; commit() commits it. Leaving the scope without
/// commit() (a refusal, an exception) rolls it back, so no later, unrelated commit can make half
/// of a command permanent. The destructor never throws: a rollback the engine refuses is dropped,
/// the failure that unwound the scope is the one reported.
class TransactionGuard {
public:
    explicit TransactionGuard(plat::db::Transaction& transaction) : mTransaction(transaction) {
        mTransaction.ensureStarted();
    }
    ~TransactionGuard() {
        if (mDone || !mTransaction.inTransaction())
            return;
        try {
            mTransaction.rollback();
        } catch (const plat::Error&) {
        }
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void commit() {
        mTransaction.commit();
        mDone = true;
    }

private:
    plat::db::Transaction& mTransaction;
    bool mDone = false;
};

} // namespace kelb
