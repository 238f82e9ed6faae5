// The transaction of one run, import or multi-row command, one consistent read, and lost races.
#pragma once

#include "platform/error.h"

#include <QString>
#include <memory>
#include <utility>

namespace plat::db {

class Database;
class Query;
class Statement;
class Transaction;

/// Another user changed or deleted, at the same time, what a write relies on: a row a post, a run
/// or a command writes was not there any more (0 rows hit), or the engine refused a write because
/// another transaction had changed or locked the same row (update conflict, deadlock, lock
/// conflict). message() is the user-facing text; detail() the engine's text or what the layer
/// found (e.g. "0 of 1 rows of SCENARIOS found"), also the message's last line.
class ConcurrentChangeError : public DbError {
public:
    ConcurrentChangeError(const QString& message, const QString& detail, int sqlCode = 0, long gdsCode = 0);
    const QString& detail() const { return mDetail; }

private:
    QString mDetail;
};

/// The lost race of what \p subject names (e.g. "Project P1 could not be deleted"), caused by
/// \p cause: the message is
///     `<subject> because another user changed it at the same time. Nothing was stored.`
/// followed by a line break (LF alone) and the engine's text, or what the layer found when \p cause
/// is a ConcurrentChangeError (its detail()). The one text every run, import and command shows.
ConcurrentChangeError lostRace(const QString& subject, const DbError& cause);

/// True when \p error is the engine's report of a write that met another transaction's change
/// or lock (isc_update_conflict, isc_deadlock, isc_lock_conflict and their kin), or a
/// ConcurrentChangeError.
bool isConcurrentChange(const DbError& error);

/// The one transaction of a run (final, dynamic, calibration), an import or a multi-row
/// command. It reads its inputs and writes its results in one consistent state of the database
/// (snapshot isolation: "write", "concurrency", "nowait"), started by the constructor on its own
/// transaction object, so nothing else shares it and nothing of it is ever left pending:
/// commit() commits it once, hard (never retaining), and leaving the scope without commit() (a
/// validation refusal, a "No", Cancel, an exception) rolls everything back.
///
/// A lost race ends the run with one clear message and nothing kept: run the work inside
/// guard(), which turns an engine conflict, a write that hit fewer rows than it must (see
/// requireRows() and the bulk writer's hit check) and a failed commit into a
/// ConcurrentChangeError whose message is
///     `<subject> because another user changed it at the same time. Nothing was stored.`
/// followed by a line break (LF alone, which the day log keeps) and the engine's text, after rolling back.
/// The subject names what could not be done in the user's terms, e.g. "Scenario S1 could not be calculated"
/// or "The points could not be imported into scenario S1".
///
/// Typical use (the final run):
///     plat::db::RunTransaction run(dm.RIDEVI, "Scenario " + code + " could not be calculated");
///     run.guard([&] {
///         read inputs in run.transaction(); compute; write with a BulkWriter that requires hits;
///         Statement stamp(&run.transaction(), "update SCENARIOS set ... where SC_ID = :SC_ID");
///         stamp.execute();
///         run.requireRows(stamp, 1, "SCENARIOS");  // the scenario still exists
///         run.commit();
///     });
/// Not thread safe: use it on the thread that owns the attachment.
class RunTransaction {
public:
    /// Starts the transaction on \p database. \throws plat::DbError (not connected, engine).
    RunTransaction(Database& database, const QString& subject);
    /// Rolls back unless committed; never throws.
    ~RunTransaction();
    RunTransaction(const RunTransaction&) = delete;
    RunTransaction& operator=(const RunTransaction&) = delete;

    /// The transaction to give statements, datasets and writers; active until commit() or the
    /// end of the scope.
    Transaction& transaction();
    /// The lost-race subject; may be set once the run has read the name of what it works on.
    void setSubject(const QString& subject);
    const QString& subject() const { return mSubject; }

    /// Throws a ConcurrentChangeError (detail "<affected> of <expected> rows of <what> found")
    /// when \p affected is less than \p expected: the row was deleted or its key changed by
    /// another user.
    void requireRows(qint64 affected, qint64 expected, const QString& what);
    /// The same for the rows the last execute() of \p statement hit.
    void requireRows(Statement& statement, qint64 expected, const QString& what);
    /// Locks row \p key of \p table (key column \p keyColumn, both names of the schema, never
    /// outside input) until the end of the transaction, so that another user's change or delete of
    /// it is this run's lost race instead of leaving rows below a record that is gone. \throws
    /// ConcurrentChangeError (detail "0 of 1 rows of <table> found") when the row is not there, or
    /// the engine's conflict when another transaction holds it.
    void lockRow(const QString& table, const QString& keyColumn, qint64 key);

    /// Commits, hard. \throws plat::DbError; a refused commit leaves nothing stored.
    void commit();
    bool committed() const { return mCommitted; }
    /// Rolls back now (idempotent; the destructor does it too).
    void rollback() noexcept;

    /// Runs \p work; a concurrent change it throws (see the class comment) is rolled back and
    /// rethrown as the ConcurrentChangeError with the subject's message. Other exceptions pass
    /// unchanged (the destructor rolls back). Answers what \p work answers.
    template <class Work> decltype(auto) guard(Work&& work) {
        try {
            return std::forward<Work>(work)();
        } catch (const DbError& e) {
            if (!isConcurrentChange(e))
                throw;
            rollback();
            throw lostRace(e);
        }
    }

    /// The ConcurrentChangeError guard() throws for \p cause.
    ConcurrentChangeError lostRace(const DbError& cause) const;

private:
    std::unique_ptr<Transaction> mTransaction;
    QString mSubject;
    bool mCommitted = false;
};

/// Deletes the current record of \p dataset through its update object (Query::remove), stored at
/// once as a post is. Another user's pending change of the row, or a row of \p table that is no
/// longer there, throws the lost race of \p subject (see lostRace()); nothing is deleted then.
/// \throws ConcurrentChangeError, or what Query::remove() throws.
void removeRecord(Query& dataset, const QString& subject, const QString& table);

/// One consistent read of many rows (a contour plot, a chart, an export): a read-only snapshot
/// transaction ("read", "concurrency", "nowait") that lives only as long as the object, so it
/// holds back garbage collection only while the read runs. Ended (committed) by the destructor.
class ReadSnapshot {
public:
    /// \throws plat::DbError.
    explicit ReadSnapshot(Database& database);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    Transaction& transaction();

private:
    std::unique_ptr<Transaction> mTransaction;
};

} // namespace plat::db
