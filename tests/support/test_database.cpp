// Test fixture: a temporary embedded database, made fresh or copied from a file, removed afterwards.
#include "tests/support/test_database.h"

#include "platform/error.h"

#include <QFile>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

namespace kelb::test {

// Owns a temporary folder, a database file in it, the connection and one transaction object, all
// brought together in open(). The default constructor leaves the folder to open() and has the
// database created; the copying one makes folder and file first and only connects. exec() works in
// short transactions of its own, apart from the shared one. dropOnceReleased() uses none of this
// and works on the database it is given.
TestDatabase::TestDatabase() {
    open(true);
}

TestDatabase::TestDatabase(const QString& sourceFile) {
    mDir = std::make_unique<QTemporaryDir>();
    mPath = mDir->filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(sourceFile, mPath)) {
        ADD_FAILURE() << "cannot copy " << sourceFile.toStdString();
        throw plat::IoError(QStringLiteral("Cannot copy %1").arg(sourceFile));
    }
    // QFile::copy() carries the source's permissions over, so a read-only source would give a copy
    // that cannot be written.
    QFile::setPermissions(mPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    open(false);
}

TestDatabase::~TestDatabase() {
    // The transaction was built on a raw pointer to the database, so it has to go first.
    mTransaction.reset();
    mDatabase.reset();
}

void TestDatabase::open(bool create) {
    if (!mDir) {
        mDir = std::make_unique<QTemporaryDir>();
        mPath = mDir->filePath(QStringLiteral("test.fdb"));
    }
    if (!mDir->isValid())
        throw plat::IoError(QStringLiteral("Cannot create a temporary folder"));
    mDatabase = std::make_unique<plat::db::Database>(mPath, params());
    try {
        if (create)
            mDatabase->createDatabase();
        else
            mDatabase->connect();
    } catch (const plat::Error& e) {
        ADD_FAILURE() << "cannot open the test database: " << e.message().toStdString();
        throw;
    }
    mTransaction = std::make_unique<plat::db::Transaction>(
        mDatabase.get(), QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                     QStringLiteral("nowait")});
}

QString TestDatabase::path() const {
    return mPath;
}

QString TestDatabase::dir() const {
    return mDir->path();
}

QStringList TestDatabase::params() {
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
            QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")};
}

void TestDatabase::exec(const QString& sql) {
    // When the statement throws, commit() is not reached.
    plat::db::Transaction t(mDatabase.get());
    t.executeImmediate(sql);
    t.commit();
}

void TestDatabase::exec(const QStringList& statements) {
    for (const QString& s : statements)
        exec(s);
}

void TestDatabase::disconnect() {
    mDatabase->disconnect();
}

void dropOnceReleased(plat::db::Database& database) {
    for (int attempt = 0;; ++attempt) {
        try {
            database.dropDatabase();
            return;
        } catch (const plat::DbError& e) {
            // Attempts 0 to 50 make 51 tries with 50 pauses of 100 ms between them, which gives
            // the 5 s.
            if (attempt == 50) {
                ADD_FAILURE() << "the test database stays: " << e.message().toStdString();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

} // namespace kelb::test
