// The main form's work without widgets: version record, start-up procedure, menu table and its checks,
// database toggle.
#include "app/infl_main_core.h"

#include <QFileInfo>

#include "app/db_names.h"
#include "app/transaction_guard.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/stored_proc.h"
#include "platform/db/transaction.h"
#include "platform/error.h"

namespace kelb {

namespace {
using MP = MenuPrecondition;
}

// Row order is menu order. Settings and Backup / Restore Database need no precondition, so they
// stay reachable when the database file is missing, which is when precondition A sends the user to
// the settings. The size 20 is repeated in the header's declaration: an extra row does not compile
// until both are raised, while a removed row with the size left alone gives a last entry of null
// pointers.
const std::array<MenuItemDef, 20> kMainMenu{{
    {"Projects", "Manage Projects", "mnuDefineProject", 1100, MP::DatabaseFile, false},
    {"Projects", "Manage Scenarios", "mnuScenarios", 1200, MP::CurrentProject, false},
    {"Projects", "Select Project", "mnuSelectProject", 1300, MP::DatabaseFile, false},
    {"Projects", "Exit Program", "ExitProgram1", 1400, MP::None, true},
    {"Analysis", "Calculate...", "Calculate1", 2100, MP::CurrentProject, false},
    {"Analysis", "Calibrate...", "Calibration1", 2200, MP::CurrentProject, false},
    {"Parameters", "Regional Parameters", "mnuRegional", 0, MP::DatabaseFile, false},
    {"Tools", "Profile Function Method", "mnuProfileFunctionMethod", 4100, MP::CurrentProject, false},
    {"Tools", "Supercritical Subsidence Factor", "mnuSSF", 0, MP::CurrentProject, false},
    {"Tools", "Edge Effect Offset", "mnuEdgeEffect", 0, MP::CurrentProject, false},
    {"Tools", "Percent Hardrock", "mnuHardrock", 0, MP::CurrentProject, false},
    {"Reports", "Scenario Reports", "mnuInflFuncReports", 0, MP::CurrentProject, false},
    {"Options", "Settings", "Settings1", 5100, MP::None, false},
    {"Options", "Backup / Restore Database", "BackupRestoreDatabase1", 5200, MP::None, false},
    {"Help", "Context Sensitive Help (press F1)", "ContextSensitiveHelppressF11", 6100, MP::None, false},
    {"Help", "KELB Users Manual (PDF)", "reeSpecUsersManual1", 6200, MP::None, false},
    {"Help", "Resource Files", "ResourceFiles1", 6250, MP::None, false},
    {"Help", "Latest Updates", "N9", 6300, MP::None, true},
    {"Help", "Disclaimer", "Disclaimer1", 6400, MP::None, false},
    {"Help", "About", "About1", 6500, MP::None, true},
}};

QString versionTextFrom(const QString& programVersion) {
    const QStringList parts = programVersion.split(QLatin1Char('.'));
    QStringList out;
    for (int i = 0; i < 4; ++i) {
        // Stays false for a missing part too, since toInt is then not called; both cases end as 0.
        bool ok = false;
        int n = i < parts.size() ? parts[i].trimmed().toInt(&ok) : 0;
        if (!ok)
            n = 0;
        // The width 2 is a minimum: 7 becomes "07", but 123 stays "123".
        out << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    return out.join(QLatin1Char('.'));
}

bool databaseAvailable(const QString& databaseName) {
    if (databaseName.trimmed().isEmpty())
        return false;
    // Must come before the file test, because a "host:path" name is not a local file and would be
    // refused there.
    if (plat::db::Database::isRemoteName(databaseName))
        return true;
    // A folder of that name does not count, only a file.
    return QFileInfo(databaseName).isFile();
}

int versionRowCount(plat::db::Transaction& transaction, const QString& versionText) {
    using namespace schema::VERSION_DB;
    plat::db::Statement q(&transaction, QStringLiteral(" select count(*) from %1 where %2 = :VS_VERSION_APP ")
                                            .arg(QLatin1String(kTable), QLatin1String(VS_VERSION_APP)));
    q.param(QStringLiteral("VS_VERSION_APP")).setString(versionText);
    q.open();
    const int count = q.eof() ? 0 : int(q.asInt64(0));
    q.close();
    return count;
}

void runAutoExec(plat::db::Transaction& transaction) {
    // Takes effect when execProc throws: the commit below is then skipped and the guard's end
    // undoes the work.
    TransactionGuard guard(transaction);
    plat::db::StoredProc proc(&transaction, QLatin1String(schema::procedures::RUN_AUTO_EXEC));
    proc.execProc();
    guard.commit();
}

InitializeDbOutcome recordProgramVersion(plat::db::Database& database, const QString& cfgDatabase,
                                         plat::db::Transaction& mainTransaction, const QString& versionText,
                                         const LogLine& log) {
    // Tested before the connection, so a missing file is reported as NoDatabaseFile without a log
    // line, whatever the state of the connection.
    if (!databaseAvailable(cfgDatabase))
        return InitializeDbOutcome::NoDatabaseFile;
    if (!database.connected()) {
        log(QStringLiteral(
            "Initialize DB: Database not connected - version not recorded, AutoExec not run."));
        return InitializeDbOutcome::NotConnected;
    }

    // The count and the insert use the same text, so the first start of a version adds its row and
    // later starts find a count of 1 and write nothing.
    if (versionRowCount(mainTransaction, versionText) == 0) {
        using namespace schema::VERSION_DB;
        TransactionGuard guard(mainTransaction);
        plat::db::Statement ins(
            &mainTransaction,
            QStringLiteral(
                " insert into %1 (%2, %3, %4) values ( :VS_VERSION_DB, :VS_VERSION_APP, :VS_COMMENT)")
                .arg(QLatin1String(kTable), QLatin1String(VS_VERSION_DB), QLatin1String(VS_VERSION_APP),
                     QLatin1String(VS_COMMENT)));
        ins.param(QStringLiteral("VS_VERSION_DB")).setInteger(1);
        ins.param(QStringLiteral("VS_VERSION_APP")).setString(versionText);
        ins.param(QStringLiteral("VS_COMMENT")).setString(QString());
        ins.execute();
        log(QStringLiteral("Initialize DB: Insert New Exe Version Completed"));
        guard.commit();
    } else if (mainTransaction.inTransaction()) {
        // With the row already there nothing was written, but the count may have left the
        // transaction active; this ends it, so the caller does not inherit it.
        mainTransaction.commit();
    }

    return InitializeDbOutcome::Done;
}

bool projectExists(plat::db::Transaction& transaction, int projectId) {
    using namespace schema::PROJECTS;
    // Ends whatever is active by committing it. Pending work of the caller in this transaction
    // becomes permanent here, so don't call this in the middle of a change that may still be
    // rolled back.
    if (transaction.inTransaction())
        transaction.commit();
    // The marker %1 stands twice, and arg() fills both places with the id column.
    plat::db::Statement q(&transaction, QStringLiteral(" select count(%1) from %2  where  %1 = :PR_ID")
                                            .arg(QLatin1String(PR_ID), QLatin1String(kTable)));
    q.param(QStringLiteral("PR_ID")).setInteger(projectId);
    q.open();
    const bool exists = !q.eof() && q.asInt64(0) > 0;
    q.close();
    if (transaction.inTransaction())
        transaction.commit();
    return exists;
}

QString projectCode(plat::db::Transaction& transaction, int projectId) {
    using namespace schema::PROJECTS;
    // Unlike projectExists, this leaves the transaction as the query left it; ending it is up to
    // the caller.
    plat::db::Statement q(&transaction,
                          QStringLiteral("select %1 from %2 where %3 = :PR_ID")
                              .arg(QLatin1String(PR_CODE), QLatin1String(kTable), QLatin1String(PR_ID)));
    q.param(QStringLiteral("PR_ID")).setInteger(projectId);
    q.open();
    // An empty answer can also come from a row whose code is empty, so use projectExists to test
    // for existence.
    const QString code = q.eof() ? QString() : q.asString(0);
    q.close();
    return code;
}

ToggleOutcome switchDatabase(plat::db::Database& database, const QString& target) {
    ToggleOutcome outcome;
    // Both values must be read before the disconnect and the renaming below, which overwrite them;
    // the way back depends on them.
    const QString previous = database.databaseName();
    const bool wasConnected = database.connected();
    // Stands outside the try blocks, so an error thrown while disconnecting reaches the caller and
    // the name is still the previous one.
    if (wasConnected)
        database.disconnect();
    try {
        database.setDatabaseName(target);
        database.connect();
        // Reached only when connect() did not throw, so a refused target leaves switched false and
        // connectedName empty.
        outcome.switched = true;
        outcome.connectedName = target;
        return outcome;
    } catch (const plat::Error& e) {
        outcome.error = e.message();
    }
    // The new database refused: go back to the one that was connected before.
    try {
        // The name is put back even when nothing was connected before, so that a later connect
        // does not go to the refused target.
        database.setDatabaseName(previous);
        if (wasConnected) {
            database.connect();
            // Set after the reconnect: if that fails as well, the name stays empty and tells the
            // caller that no database is connected.
            outcome.connectedName = previous;
        }
    } catch (const plat::Error& e) {
        // Appended, so the text keeps the target's error first and the failed return to the
        // previous database on the next line.
        outcome.error += QStringLiteral("\r\n") + e.message();
    }
    return outcome;
}

QString aboutText(const QString& versionText, const QString& releaseDate) {
    return QStringLiteral("KELB Software (KELB)\r\n\r\nVersion: ") + versionText + QStringLiteral("\r\n") +
           QStringLiteral("Release Date: ") + releaseDate + QStringLiteral("\r\n\r\n\r\n") +
           QStringLiteral("KELB7 Development Team:\r\n"
                          "Influence-function engine, calibration and site-parameter tools\r\n"
                          "Project database, user interface and help");
}

} // namespace kelb
