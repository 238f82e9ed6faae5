// The connection of the schema comparer to a Firebird database, over the suite's database layer.
#pragma once

#include <memory>

#include "src/common/dbcDBEngine.h"

namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace dravik {

/// The Firebird connection: a linked database of the database layer (its name and its
/// "key=value" parameters: user_name, password, sql_role_name, lc_ctype, sql_dialect) and one
/// transaction of its own ("concurrency", "nowait") that every query of the connection shares.
///
/// The linked database is the source of the attachment settings: just before connecting (after
/// OnBeforeConnect, where the owner fills it) its name, user, password, role, dialect and
/// character set are copied into ConnectionOptions and IBServerOptions. After a successful
/// connect IBServerOptions holds the attachment facts, the server version the server reports,
/// and the database's own default character set and dialect: when these differ from what the
/// attachment asked for, the connection attaches once more with that character set.
///
/// The linked database is not owned; it must outlive the connection or be unlinked
/// (setDatabase(nullptr)) before it is destroyed. Not thread safe.
class TDBCConnectionIBX : public TDBCCustomConnection {
public:
    explicit TDBCConnectionIBX(QObject* aOwner = nullptr);
    ~TDBCConnectionIBX() override;
    QString ClassName() const override { return QStringLiteral("TDBCConnectionIBX"); }

    plat::db::Database* Database() const { return fDatabase; }
    /// Links another database; an active transaction is committed first.
    void setDatabase(plat::db::Database* Value);
    /// The connection's transaction (for the queries of this folder).
    plat::db::Transaction* Transaction() const { return fTransaction.get(); }

    /// Always cnIBX.
    void WriteConnectionType(TconnectionType /*Value*/) override {}
    bool GetConnected() const override;
    /// True: see the class comment; a failure is reported, and the connection stays closed.
    /// False: commits the open transaction and detaches. \throws plat::DbError when that commit
    /// fails (the attachment is dropped all the same).
    void SetConnected(bool Value) override;
    void NotifyBeforeConnect() override;
    std::unique_ptr<TDBCQuery> CreateQuery() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    /// Creates the database named in ConnectionOptions with the user, password, page size,
    /// dialect and character set of the options, and leaves it attached. Failures are reported
    /// (false).
    bool CreateDatabase() override;
    /// Detaches and attaches again, directly: no before- or after-connect step, no facts read,
    /// no transaction started. A non-empty aCharSet rebuilds the linked database's parameters
    /// from the options with that character set. \throws plat::Error when attaching fails.
    void ReConnect(const QString& aCharSet) override;

private:
    /// The database's default character set (RDB$DATABASE), trimmed; empty when null.
    QString ReadCharsetName();
    void readFacts();

    plat::db::Database* fDatabase = nullptr;
    std::unique_ptr<plat::db::Transaction> fTransaction;
};

} // namespace dravik
