// The transaction of one editor command that writes several rows: one snapshot, one commit, and a
// lost race named in the user's terms.
#pragma once

#include "platform/error.h"

#include <QString>
#include <memory>
#include <utility>

namespace plat::db {
class Database;
class Statement;
class Transaction;
} // namespace plat::db

namespace kelb {

/// Another user changed or deleted, at the same time, what a command relies on. message() is the
/// user-facing text: "<subject> because another user changed it at the same time. Nothing was
/// stored." and, on a line of its own, detail() (the engine's text, or "0 of 1 rows of SCENARIOS
/// found").
class ConcurrentChangeError : public plat::DbError {
public:
    ConcurrentChangeError(const QString& message, const QString& detail, int sqlCode = 0, long gdsCode = 0);
    const QString& detail() const { return mDetail; }

private:
    QString mDetail;
};

/// True for the engine's report of a write that met another transaction's change or lock
/// (deadlock, update conflict, lock conflict, concurrent transaction) and for a
/// ConcurrentChangeError.
bool isConcurrentChange(const plat::DbError& error);

/// The one transaction of an editor command that reads and writes several rows (a copy, a
/// delete with its dependent rows, a grid's nodes, a toggle over a selection): started by the
/// constructor on a transaction object of its own ("write", "concurrency", "nowait": one
/// consistent state, a conflicting write refused at once). commit() commits it once, hard;
/// leaving the scope without commit() — a refusal, a "No", an exception — rolls everything back,
/// so nothing of the command is left behind for a later commit.
/// Work run inside guard() turns a lost race (an engine conflict, or a write that hit fewer rows
/// than requireRows() asks for) into a ConcurrentChangeError with the subject's message, after
/// rolling back. Not thread safe: the thread that owns the attachment uses it.
class EditorCommand {
public:
    /// \p subject names what could not be done, e.g. "Scenario S1 could not be deleted".
    /// \throws plat::DbError (not connected, engine).
    EditorCommand(plat::db::Database& database, const QString& subject);
    /// Rolls back unless committed; never throws.
    ~EditorCommand();
    EditorCommand(const EditorCommand&) = delete;
    EditorCommand& operator=(const EditorCommand&) = delete;

    plat::db::Transaction& transaction();
    void setSubject(const QString& subject) { mSubject = subject; }
    const QString& subject() const { return mSubject; }

    /// Throws a ConcurrentChangeError ("<affected> of <expected> rows of <what> found") when
    /// \p affected is less than \p expected.
    void requireRows(qint64 affected, qint64 expected, const QString& what);
    /// The same for the rows the last execute() of \p statement hit.
    void requireRows(plat::db::Statement& statement, qint64 expected, const QString& what);

    /// Commits, hard. \throws plat::DbError; a refused commit stores nothing.
    void commit();
    bool committed() const { return mCommitted; }
    /// Rolls back now (idempotent).
    void rollback() noexcept;

    /// Runs \p work; a concurrent change it throws is rolled back and rethrown as the
    /// ConcurrentChangeError of the subject. Other exceptions pass unchanged.
    template <class Work> decltype(auto) guard(Work&& work) {
        try {
            return std::forward<Work>(work)();
        } catch (const ConcurrentChangeError&) {
            rollback();
            throw;
        } catch (const plat::DbError& e) {
            if (!isConcurrentChange(e))
                throw;
            rollback();
            throw lostRace(e.message(), e.sqlCode(), e.gdsCode());
        }
    }

    /// The error guard() throws for a cause with the engine's text \p detail.
    ConcurrentChangeError lostRace(const QString& detail, int sqlCode = 0, long gdsCode = 0) const;

private:
    std::unique_ptr<plat::db::Transaction> mTransaction;
    QString mSubject;
    bool mCommitted = false;
};

} // namespace kelb
