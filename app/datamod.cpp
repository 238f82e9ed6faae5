// The data module: the one database connection of kelb7, its transactions, and start-up.
#include "app/datamod.h"

#include <QFileInfo>

#include "app/datamod_core.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/error.h"

namespace kelb {

namespace {

const QStringList kReadCommitted = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                    QStringLiteral("nowait")};
const QStringList kConcurrency = {QStringLiteral("concurrency"), QStringLiteral("nowait")};

void configure(plat::db::Transaction& transaction, plat::db::Database* database, const QStringList& params) {
    transaction.setDatabase(database);
    transaction.setParams(params);
    transaction.setAutoStopAction(plat::db::AutoStopAction::Commit);
}

} // namespace

TDMMain::TDMMain(AppContext& context) : mContext(context) {
    // The forms' datasets browse in a read-only read-committed transaction: it holds back no
    // garbage collection however long a form stays open (a read-write one, or one committed
    // with retaining, makes every later run write through ever longer record-version chains),
    // and each dataset reads its rows in one short snapshot, so it never shows half of another
    // user's commit. What the forms post goes to IBTransAC2 and is committed there at once.
    configure(IBTransAC1, &RIDEVI, plat::db::browseParams());
    IBTransAC1.setSnapshotReads(true);
    IBTransAC1.setWriteTransaction(&IBTransAC2);
    configure(IBTR_delays, &RIDEVI, kReadCommitted);
    configure(IBTransDefaultOnDB, &RIDEVI, kConcurrency);
    configure(IBTransAC2, &RIDEVI, plat::db::writeParams());
    configure(IBTransMain, &RIDEVI, kReadCommitted);
    RIDEVI.setDefaultTransaction(&IBTransDefaultOnDB);
}

TDMMain::~TDMMain() {
    try {
        RIDEVI.disconnect();
    } catch (const std::exception& e) {
        mContext.log.WriteDebugLog(QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()));
    }
}

void TDMMain::DB_Setup() {
    // The one data module of the context is set up, whichever instance is asked.
    TDMMain& dm = mContext.DMMain ? *mContext.DMMain : *this;
    const KelbGlobals& g = mContext.globals;
    dm.RIDEVI.setDatabaseName(g.CfgDatabase);
    dm.RIDEVI.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + AdminPassword(g),
                         QStringLiteral("sql_dialect=1")});
}

void TDMMain::DataModuleCreate() {
    KelbGlobals& g = mContext.globals;
    DebugLog& log = mContext.log;

    FillUnitCaptions(g);
    try {
        RIDEVI.disconnect();
    } catch (const plat::Error&) {
        // Not connected at this point; the step only makes sure.
    }
    ComputeFolders(g, mContext.programFolder);

    try {
        g.CfgAdminPasswords = ReadAdminPasswords();
    } catch (const plat::Error&) {
        log.WriteDebugLog(QStringLiteral(
            "The administrator password settings could not be read; the default values are used."));
    }

    bool initErrors = false;
    if (QFileInfo::exists(g.IniFileName)) {
        try {
            ReadIniSettings(g);
        } catch (const plat::IoError& e) {
            log.LogAndShowMessage(QStringLiteral("Error: ") + e.message());
            return;
        } catch (const plat::Error& e) {
            // Reading stops at the faulty key; start-up goes on without a connection.
            log.LogAndShowMessage(e.message());
            return;
        }
    } else if (!AskYesNo(mContext.dialogs,
                         QStringLiteral("Location of Database not found. Creating an empty Database"))) {
        // No copy and no INI file: the settings keep their initial values.
    } else {
        const QString master = FindFileNoCase(g.ExeDir + QStringLiteral("KELB7_Master.FDB"));
        const QString target = g.UserDir + QStringLiteral("KELB7.FDB");
        if (!CopyDatabaseNoOverwrite(master, target)) {
            log.LogAndShowMessage(QStringLiteral("Error: Database could not be copied"));
            initErrors = true;
        }
        g.CfgDatabase = target;
        if (!WriteFileAtomically(g.IniFileName, FirstStartIniText(target))) {
            log.LogAndShowMessage(QStringLiteral("Error: INI file could not be created"));
            initErrors = true;
        } else {
            // Read the fresh file back, so every setting has its value in this first run too.
            try {
                ReadIniSettings(g);
            } catch (const plat::Error& e) {
                log.LogAndShowMessage(e.message());
                initErrors = true;
            }
        }
    }

    if (initErrors) {
        log.LogAndShowMessage(QStringLiteral(
            "Initialization errors. You will not manually configure access to the database file"));
        return;
    }
    const bool remote = plat::db::Database::isRemoteName(g.CfgDatabase);
    if (!remote && !g.CfgDatabase.isEmpty())
        g.CfgDatabase = FindFileNoCase(g.CfgDatabase);
    if (remote || (!g.CfgDatabase.isEmpty() && QFileInfo(g.CfgDatabase).isFile())) {
        try {
            DB_Setup();
            RIDEVI.connect();
            g.AltDatabaseActive = 0;
        } catch (const plat::Error& e) {
            log.LogAndShowMessage(QStringLiteral("Error: ") + e.message());
        } catch (const std::exception& e) {
            log.LogAndShowMessage(QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()));
        }
    } else {
        log.LogAndShowMessage(QStringLiteral("Error: ") + g.CfgDatabase + QStringLiteral(" not found"));
    }
}

TDMMain& createDataModule(AppContext& context) {
    context.DMMain = std::make_unique<TDMMain>(context);
    context.DMMain->DataModuleCreate();
    return *context.DMMain;
}

} // namespace kelb
