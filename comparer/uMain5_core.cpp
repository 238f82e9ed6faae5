// The main window's work without widgets: its command line, its INI file, the field lists of the table data
// comparer, the default databases, the administrator password and the backup before an update.
#include "comparer/uMain5_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/format/file_text.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/user_folders.h"
#include "platform/process/gbak_runner.h"
#include "src/common/dbcSQL_Exec.h"

namespace dravik {

namespace {

// Turns command line arguments, INI keys and paths into plain values, backs a database up through
// gbak and runs a script as one unit. The functions keep no state between calls; the caller passes
// results on. Reading and writing the settings agree through the section and key names spelled out
// in both, so a key renamed in one must be renamed in the other. The backup's file name and the
// patterns that find gbak's leftovers agree in the same way, through the text "_before_update_"
// and the base name from backupStem().
const QString kDatabases = QStringLiteral("Databases");
const QString kTableData = QStringLiteral("TableDataComparer");
// The temporary files gbak writes for the backups before an update, after the database's name.
const QString kBackupPartials = QStringLiteral("_before_update_*.gbak.part-*");

/// Whether an argument is a switch. "-" always introduces one; "/" only when a switch name follows
/// (up to the next "/" or ":"), since an absolute path begins with "/" too: "/ini", "/ini:/a.ini",
/// "/ini/a.ini" and "/DEBUG" are switches, "/home/u/KELB7Comp.Ini" is a value.
bool isSwitch(const QString& argument) {
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    if (!argument.startsWith(QLatin1Char('/')))
        return false;
    // Cuts the text after the slash at the next "/" or ":", so "/home/u/a.ini" yields "home" and
    // is a value. `ini` is matched as a prefix because its value may follow without a separator:
    // "/iniA.ini" yields "iniA.ini".
    const QString name = argument.mid(1).section(QRegularExpression(QStringLiteral("[/:]")), 0, 0);
    return name.compare(QLatin1String("debug"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("showinput"), Qt::CaseInsensitive) == 0 ||
           name.startsWith(QLatin1String("ini"), Qt::CaseInsensitive);
}

// The database's base name, with which its backups begin.
QString backupStem(const QString& database) {
    QString base = QFileInfo(database).completeBaseName();
    // A remote name is cut at its last ":", so "srv:/d/KELB7.FDB" becomes "/d/KELB7.FDB" and then
    // "KELB7"; the server's name stays out of the file name.
    if (plat::db::Database::isRemoteName(database))
        base = QFileInfo(database.section(QLatin1Char(':'), -1)).completeBaseName();
    // An empty name or one like ".FDB" has no base, so a fixed word stands in for it.
    return base.isEmpty() ? QStringLiteral("database") : base;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine result;
    bool iniFound = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The value a bare `ini` takes from the next argument is visited here too, since i is not
        // advanced for it; not being a switch, it is passed over.
        if (!isSwitch(argument))
            continue;
        const QString name = argument.mid(1);
        if (name.compare(QLatin1String("debug"), Qt::CaseInsensitive) == 0) {
            result.debug = true;
        } else if (name.compare(QLatin1String("showinput"), Qt::CaseInsensitive) == 0) {
            result.showInput = true;
        } else if (!iniFound && name.startsWith(QLatin1String("ini"), Qt::CaseInsensitive)) {
            // "/ini:/a.ini" arrives as "ini:/a.ini"; dropping three characters leaves ":/a.ini",
            // and dropping the colon leaves "/a.ini".
            QString value = name.mid(3);
            if (value.startsWith(QLatin1Char(':')))
                value.remove(0, 1);
            // Length 3 means `ini` stands alone. "-ini:" has length 4, so it does not reach for
            // the next argument and stays without a value; in "-ini -debug" the second argument
            // remains a switch of its own.
            if (name.size() == 3 && i + 1 < arguments.size() && !isSwitch(arguments[i + 1]))
                value = arguments[i + 1];
            // iniFound is set only together with a value, so an `ini` without one leaves the way
            // open for a later one.
            if (!value.isEmpty()) {
                result.iniFile = value;
                iniFound = true;
            }
        }
    }
    return result;
}

CompareFormSettings ReadCompareSettings(const QString& iniFile) {
    const plat::ini::IniFile ini = plat::ini::IniFile::load(iniFile);
    CompareFormSettings s;
    // toInt() gives 0 on failure, so ok and not the value decides. A missing key takes the default
    // silently; a key that is present but empty or holds "abc" takes it with a note.
    const auto integer = [&](const QString& section, const QString& key, int defaultValue) {
        bool ok = false;
        const QString text = ini.readString(section, key);
        const int value = text.trimmed().toInt(&ok);
        if (!ok && ini.hasKey(section, key))
            s.notes << QStringLiteral("The settings file %1: the key %2 in section %3 holds '%4', which is "
                                      "not an integer; its default %5 is used.")
                           .arg(iniFile, key, section, plat::format::quotedExcerpt(text))
                           .arg(defaultValue);
        return ok ? value : defaultValue;
    };
    s.MasterDB = ini.readString(kDatabases, QStringLiteral("MasterDB"));
    s.TargetDB = ini.readString(kDatabases, QStringLiteral("TargetDB"));
    s.MasterScript = ini.readString(kDatabases, QStringLiteral("MasterScript"));
    s.TargetScript = ini.readString(kDatabases, QStringLiteral("TargetScript"));
    // The default 1 matches the structure's initial `true`. "2" and "-1" also give true, "0" gives
    // false.
    s.MasterFromDatabase = integer(kDatabases, QStringLiteral("MasterFromDatabase"), 1) != 0;
    s.TargetFromDatabase = integer(kDatabases, QStringLiteral("TargetFromDatabase"), 1) != 0;
    s.TableNameMaster = ini.readString(kTableData, QStringLiteral("TableNameMaster"));
    s.TableNameTarget = ini.readString(kTableData, QStringLiteral("TableNameTarget"));
    s.DataCompareMode = integer(kTableData, QStringLiteral("DataCompareMode"), 0);
    s.CustomKeyFields = ini.readString(kTableData, QStringLiteral("CustomKeyFields"));
    s.ExcludeDataFields = ini.readString(kTableData, QStringLiteral("ExcludeDataFields"));
    return s;
}

void WriteCompareSettings(const QString& iniFile, const CompareFormSettings& s) {
    // Loading the present content first is what carries the file's other lines through save(). The
    // notes are messages of one reading and are not stored.
    plat::ini::IniFile ini = plat::ini::IniFile::load(iniFile);
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    ini.writeString(kDatabases, QStringLiteral("MasterDB"), s.MasterDB);
    ini.writeString(kDatabases, QStringLiteral("TargetDB"), s.TargetDB);
    ini.writeString(kDatabases, QStringLiteral("MasterScript"), s.MasterScript);
    ini.writeString(kDatabases, QStringLiteral("TargetScript"), s.TargetScript);
    ini.writeString(kDatabases, QStringLiteral("MasterFromDatabase"), flag(s.MasterFromDatabase));
    ini.writeString(kDatabases, QStringLiteral("TargetFromDatabase"), flag(s.TargetFromDatabase));
    ini.writeString(kTableData, QStringLiteral("TableNameMaster"), s.TableNameMaster);
    ini.writeString(kTableData, QStringLiteral("TableNameTarget"), s.TableNameTarget);
    ini.writeString(kTableData, QStringLiteral("DataCompareMode"), QString::number(s.DataCompareMode));
    ini.writeString(kTableData, QStringLiteral("CustomKeyFields"), s.CustomKeyFields);
    ini.writeString(kTableData, QStringLiteral("ExcludeDataFields"), s.ExcludeDataFields);
    ini.save(iniFile);
}

void DecodeFields(const QString& text, QStringList& list) {
    list.clear();
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (name.isEmpty())
            continue;
        const QChar first = name.at(0);
        // Compares plain ASCII ranges, where QChar::isLetter() would accept other alphabets too.
        // The text `id, "Name",,x1` gives ID, "Name" with its quotes and case, and X1.
        const bool letter = (first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
                            (first >= QLatin1Char('a') && first <= QLatin1Char('z'));
        list << (letter ? name.toUpper() : name);
    }
}

QString DefaultMasterDatabase(const QString& exeDir) {
    const QDir dir(exeDir);
    const QString exact = dir.filePath(QLatin1String(kDefaultMasterFileName));
    if (QFileInfo::exists(exact))
        return exact;
    // On a case-sensitive file system the look-up above misses "kelb7_master5.fdb"; this scan
    // finds it and takes the first match in the directory's listing.
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(QLatin1String(kDefaultMasterFileName), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    // Without a match the expected path is still returned, so a result is no proof that the file
    // exists.
    return exact;
}

QString DefaultTargetDatabase(const QString& documents) {
    return documents + QStringLiteral("/MyKELB7/") + QLatin1String(kDefaultTargetFileName);
}

bool DatabaseFileExists(const QString& database) {
    // This test must come first: "host:path" looked up as a local file would be reported as
    // missing. For local names isFile() also turns down a directory.
    if (plat::db::Database::isRemoteName(database))
        return true;
    return !database.isEmpty() && QFileInfo(database).isFile();
}

QString ComparerAdminPassword() {
    const QString folder = plat::paths::configFolder();
    // With an empty folder the path built below would be "/admin_passwords.ini", in the root
    // directory.
    if (folder.isEmpty())
        return {};
    try {
        const QString path = folder + QStringLiteral("/admin_passwords.ini");
        // Permissions are narrowed before the password is read. An error from this call is caught
        // below as well and gives an empty password.
        plat::paths::keepOwnerOnly(path);
        const plat::ini::IniFile ini = plat::ini::IniFile::load(path);
        return ini.readString(QStringLiteral("AdminPasswords"), QStringLiteral("Server50"));
    } catch (const plat::Error&) {
        // An unreadable settings file leaves the edits empty; connecting reports the rest.
        return {};
    }
}

QString TargetBackupFileName(const QString& folder, const QString& database, const QDateTime& now) {
    const QString base = backupStem(database);
    const QString dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // In Delphi's format letters "nn" is minutes and "mm" is months. The fields run from year to
    // second, so names of one database sort by time.
    const QString stem = dir + base + QStringLiteral("_before_update_") +
                         plat::format::formatDateTime(QStringLiteral("yyyymmddhhnnss"), now);
    QString name = stem + QStringLiteral(".gbak");
    // Counting starts at 2 because the plain name is the first: stem.gbak, then stem_2.gbak,
    // stem_3.gbak, until a name is free.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral("_%1.gbak").arg(n);
    return name;
}

TargetBackup BackupTargetDatabase(const QString& gbak, const QString& database, const QString& folder,
                                  const QDateTime& now, const QString& user, const QString& password,
                                  const std::function<void(const QString&)>& onLine,
                                  plat::Feedback* feedback) {
    TargetBackup backup;
    // mkpath() also succeeds when the folder already exists. The empty name is tested separately,
    // and gbak is not started in either failure.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        backup.failure =
            QStringLiteral("The backup folder ") + folder + QStringLiteral(" cannot be created.");
        return backup;
    }
    plat::process::GbakRequest request;
    request.program = gbak;
    request.source = database;
    request.target = TargetBackupFileName(folder, database, now);
    request.environment = plat::db::childProcessEnvironment();
    request.credentials = plat::process::Credentials{user, password};
    // Limited to this database's base name, such as "KELB7_before_update_*.gbak.part-*", whereas
    // RemoveStaleBackupParts() puts "*" in front to cover every database.
    request.stalePartials = backupStem(database) + kBackupPartials;
    const plat::process::GbakResult run = plat::process::runGbak(
        request,
        [&](const QString& line, plat::process::Channel) {
            // onLine is empty by default, and calling an empty std::function throws
            // std::bad_function_call.
            if (onLine)
                onLine(line);
        },
        feedback);
    backup.succeeded = run.succeeded();
    // The file name is filled in on success only, so a caller cannot mistake the intended name for
    // a finished backup.
    backup.file = backup.succeeded ? request.target : QString();
    backup.failure = plat::process::gbakFailure(run, request.target, QStringLiteral("the backup"));
    // The update's closing message names what gbak said, not only how it ended.
    const bool gbakFailed =
        run.end == plat::process::GbakEnd::Failed || run.end == plat::process::GbakEnd::FailedToStart;
    // Other ways for the run to end keep the plain message, even if gbak wrote error lines.
    if (gbakFailed && !run.errorLines.isEmpty())
        backup.failure += QStringLiteral(": ") + run.errorLines.join(QLatin1Char(' '));
    return backup;
}

void RemoveStaleBackupParts(const QString& folder) {
    plat::process::removeStaleGbakPartials(folder, QStringLiteral("*") + kBackupPartials);
}

bool ExecuteTableDataScript(TSQLExec& exec) {
    const bool breakOnError = exec.BreakOnError();
    const TStatementExecuteEvent after = exec.OnAfterStatementExecute;
    // The destructor puts both settings back on every way out, an exception included. This matters
    // because the handler set below refers to local variables of this function and must not stay
    // in the executor after it returns.
    struct Restore {
        TSQLExec& exec;
        bool breakOnError;
        TStatementExecuteEvent after;
        ~Restore() {
            exec.setBreakOnError(breakOnError);
            exec.OnAfterStatementExecute = after;
        }
    } restore{exec, breakOnError, after};
    bool rolledBack = false;
    bool rollbackFailed = false;
    // The handler rolls back at most once, so the run has to stop at the first error; statements
    // executed after the rollback would not be undone by it.
    exec.setBreakOnError(true);
    // A failing row statement undoes only itself and the executor would commit the rows before
    // it at the end of the run: a table half brought to the master's rows is worse than one left
    // as it was, so the rows written so far go back with the first failure.
    exec.OnAfterStatementExecute = [&](QObject* sender, int index) {
        // The caller's own handler runs first and so sees the failed statement before the
        // rollback.
        if (after)
            after(sender, index);
        TDBCCustomConnection* connection = exec.DBCConnection();
        // Called after each statement, so it returns early while there are no errors. If the third
        // statement fails, Errors() is no longer 0 and the rows of the first two go back here,
        // provided a transaction is still open.
        if (rolledBack || rollbackFailed || exec.Errors() == 0 || !connection || !connection->Connected() ||
            !connection->InTransaction())
            return;
        try {
            connection->Rollback();
            rolledBack = true;
            exec.DoLogNextLine(QStringLiteral("< Every row the script wrote was rolled back. >"));
        } catch (const plat::Error& e) {
            // Remembered so that the rollback is not tried again and the result is false; the
            // error goes to the log instead of passing through the executor.
            rollbackFailed = true;
            exec.DoErrorMessage(QStringLiteral("The rows the script wrote could not be rolled back: ") +
                                e.message());
        }
    };
    const bool ok = exec.ExecuteScript();
    // The executor's result alone is not enough: a run whose rows were rolled back, or could not
    // be, must not count as committed.
    return ok && !rolledBack && !rollbackFailed;
}

} // namespace dravik
