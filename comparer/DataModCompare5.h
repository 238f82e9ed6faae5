// Dravik's data module: the master and target databases and the comparer's connections over them.
#pragma once

#include <QString>
#include <functional>

#include "platform/db/database.h"
#include "src/common/dbcConnection_IBX.h"

namespace dravik {

/// What a connection is about to open: the database name and the login of the window's edits.
struct ConnectionLogin {
    QString databaseName;
    QString user;
    /// A secret: never logged or shown.
    QString password;
};

/// The data module, created before the main window. `IBDatabase1` is the master, `IBDatabase2` the
/// target; `DBCConnection1` and `DBCConnection2` are the comparer's connections over them. Just
/// before a connection opens, its before-connect handler gives the database the name and login
/// the main window's controls hold (through masterLogin / targetLogin, which the window sets).
/// GUI thread only.
class TDataMod5 {
public:
    TDataMod5();
    ~TDataMod5();
    TDataMod5(const TDataMod5&) = delete;
    TDataMod5& operator=(const TDataMod5&) = delete;

    plat::db::Database IBDatabase1;
    plat::db::Database IBDatabase2;
    TDBCConnectionIBX DBCConnection1;
    TDBCConnectionIBX DBCConnection2;

    /// The names and logins the before-connect handlers apply; empty functions apply nothing.
    std::function<ConnectionLogin()> masterLogin;
    std::function<ConnectionLogin()> targetLogin;

    void DBCConnection1BeforeConnect();
    void DBCConnection2BeforeConnect();

private:
    static void applyLogin(plat::db::Database& database, const ConnectionLogin& login);
};

} // namespace dravik
