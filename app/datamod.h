// The data module: the one database connection of kelb7, its transactions, and start-up.
#pragma once

#include "platform/db/database.h"
#include "platform/db/transaction.h"

namespace kelb {

struct AppContext;

/// The data module: the connection `RIDEVI` and the transactions every form binds its datasets
/// to. `IBTransAC1` is the working transaction of nearly all forms (they commit it after their
/// edits and runs); `IBTransAC2` carries the start-up procedure, new-record ids, imports and
/// transformed-scenario saves; `IBTransMain` the main form's checks and the unique-code helpers;
/// `IBTransDefaultOnDB` is the connection's default transaction; `IBTR_delays` is unused.
/// One instance, owned by AppContext::DMMain and created by createDataModule().
class TDMMain {
public:
    explicit TDMMain(AppContext& context);
    /// Disconnects (ending active transactions by commit, their default action).
    ~TDMMain();
    TDMMain(const TDMMain&) = delete;
    TDMMain& operator=(const TDMMain&) = delete;

    plat::db::Database RIDEVI;
    plat::db::Transaction IBTransAC1;
    plat::db::Transaction IBTR_delays;
    plat::db::Transaction IBTransDefaultOnDB;
    plat::db::Transaction IBTransAC2;
    plat::db::Transaction IBTransMain;

    /// The start-up steps: unit captions, folders, INI file or first start, connection. Every
    /// failure is shown and logged and start-up goes on (disconnected); never throws.
    void DataModuleCreate();
    /// Sets RIDEVI's database name to `CfgDatabase` and its parameters to exactly
    /// "user_name=SYSDBA", "password=<admin password of CfgDatabaseVersion>", "sql_dialect=1".
    /// Does not connect. \throws plat::Error when RIDEVI is connected.
    void DB_Setup();

    AppContext& context() const { return mContext; }

private:
    AppContext& mContext;
};

/// Creates the data module into `context.DMMain` (assigned before its start-up steps run, so they
/// and everything they call see it) and runs DataModuleCreate. Returns it.
TDMMain& createDataModule(AppContext& context);

} // namespace kelb
