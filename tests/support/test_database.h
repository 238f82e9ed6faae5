// Test fixture: a temporary embedded database, made fresh or copied from a file, removed afterwards.
#pragma once

#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kelb::test {

/// A dialect-1 database in its own temporary folder, opened through the embedded engine with the
/// suite's connection parameters (SYSDBA, dialect 1, WIN1252). Everything is removed when it is
/// destroyed. Fails the current test (ADD_FAILURE) and throws when it cannot be made.
class TestDatabase {
public:
    /// A new, empty database (page size 8192, default charset WIN1252), connected.
    TestDatabase();
    /// A copy of \p sourceFile (e.g. a built master database), connected.
    explicit TestDatabase(const QString& sourceFile);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    /// The database file's path.
    QString path() const;
    /// The temporary folder holding it (free for the test's other files).
    QString dir() const;
    /// The connection parameters used ("user_name=SYSDBA", "password=masterkey", "sql_dialect=1",
    /// "lc_ctype=WIN1252"); the embedded engine checks no password.
    static QStringList params();

    /// The connected database.
    plat::db::Database& database() { return *mDatabase; }
    /// A "read_committed", "rec_version", "nowait" transaction on it (not started).
    plat::db::Transaction& transaction() { return *mTransaction; }

    /// Runs \p sql (DDL or DML without parameters) in its own transaction and commits.
    void exec(const QString& sql);
    /// Runs each statement of \p statements as exec() does.
    void exec(const QStringList& statements);

    /// Disconnects (e.g. before copying or renaming the file).
    void disconnect();

private:
    void open(bool create);

    std::unique_ptr<QTemporaryDir> mDir;
    QString mPath;
    std::unique_ptr<plat::db::Database> mDatabase;
    std::unique_ptr<plat::db::Transaction> mTransaction;
};

/// Drops \p database, a server's database reached directly, once the server has let go of the
/// attachments of connections just cut (it takes a moment to notice): tries again for about 5 s,
/// then fails the current test (ADD_FAILURE) and leaves it.
void dropOnceReleased(plat::db::Database& database);

} // namespace kelb::test
