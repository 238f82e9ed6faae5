// The data module: the one database connection of kelb7, its transactions, and start-up.
#pragma once

#include "platform/db/database.h"
#include "platform/db/transaction.h"

namespace kelb {

struct AppContext;

/// The data module: the connection `RIDEVI` and the transactions the forms work in.
/// - `IBTransAC1` browses (plat::db::browseParams(): read-only read committed, which holds back
///   no garbage collection, so it may stay open with the forms; snapshot reads on, so each
///   dataset shows one committed state). Every form's datasets and spare reads bind to it, as
///   before; nothing is written in it, so forms need not commit it. Its writeTransaction() is
///   `IBTransAC2`: a dataset's post or delete runs there and is committed when posted.
/// - `IBTransAC2` carries short writes (plat::db::writeParams()): dataset posts, the NewRecordId
///   family, the start-up procedure. Whoever starts it commits it at once (TransactionGuard).
/// - `IBTransMain` serves the main form's own checks and the unique-code helpers.
/// - Runs (final, dynamic, calibration), imports and multi-row commands never use these: each
///   takes a plat::db::RunTransaction on `RIDEVI` (one snapshot, one hard commit, rollback
///   otherwise, lost races named in the user's terms).
/// - `IBTransDefaultOnDB` is the connection's default transaction; `IBTR_delays` is unused.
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
