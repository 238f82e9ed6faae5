// Helpers every kelb7 form shares: INI settings, messages, codes and ids, conversions, files,
// exports, chart levels and directions.
#include "app/kelb_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <climits>
#include <cmath>
#include <numbers>

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/download_updates_core.h"
#include "app/kelb_globals.h"
#include "app/kelb_version.h"
#include "platform/contour/contour_levels.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/ini/ini_file.h"
#include "platform/log/daily_log.h"
#include "platform/paths/user_folders.h"
#include "platform/xlsx/workbook_writer.h"

namespace kelb {

using plat::format::formatFloat;

// ---------------------------------------------------------------------------------------------
// INI settings and flags

bool YesNoToBool(const QString& text) {
    // The comparison ignores letter case but nothing else: "yes" and "Yes" give true, while "1",
    // "true", an empty text or "YES " with a trailing blank give false.
    return text.toUpper() == QLatin1String("YES");
}

// These are the two spellings YesNoToBool tells apart, so a flag written to the INI file reads
// back as the same value.
QString BoolToYesNo(bool value) {
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kBackup = QStringLiteral("Backup");
const QString kUpdate = QStringLiteral("Update");

// UserDir is joined without a separator, so it must already end in a slash and must be set before
// the settings are read.
QString defaultDatabase(const KelbGlobals& g) {
    return g.UserDir + QStringLiteral("KELB7.FDB");
}

} // namespace

// The trailing slash lets callers append a file name directly. An unknown folder stays empty,
// because adding the slash to it would name the root of the file system.
QString LocalAppDataFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

// IniFileName, UserDir and UserBackupDir must be filled in beforehand, since the file is found
// through the first and several defaults are built from the other two. The fields are assigned one
// after another, so an exception from a bad number leaves the earlier ones already replaced and
// the later ones as they were.
void ReadIniSettings(KelbGlobals& g) {
    const plat::ini::IniFile ini = plat::ini::IniFile::load(g.IniFileName);
    auto str = [&](const QString& section, const QString& key, const QString& def) {
        return ini.readString(section, key, def);
    };
    auto flag = [&](const QString& key, bool def) {
        // The default takes the same way through text as a stored value. A key that is present
        // with any text other than "yes" reads as false, not as the default.
        return YesNoToBool(str(kGeneral, key, BoolToYesNo(def)));
    };
    // The default applies when the key is missing. A key that is present but holds no valid
    // integer is an error that stops the reading, and the message is extended with the key,
    // section and file.
    auto integer = [&](const QString& key, int def) {
        const QString text = str(kGeneral, key, QString::number(def));
        try {
            return plat::format::strToInt(text);
        } catch (const plat::Error& e) {
            // A value alone does not tell a user which line of which file to mend.
            throw plat::Error(QStringLiteral("%1 (key %2 in section %3 of the settings file %4)")
                                  .arg(e.message(), key, kGeneral, g.IniFileName));
        }
    };
    g.CfgDatabase = str(kGeneral, QStringLiteral("Database"), defaultDatabase(g));
    g.CfgDatabaseAlt = str(kGeneral, QStringLiteral("DatabaseAlt"), defaultDatabase(g));
    g.CfgDatabaseVersion = str(kGeneral, QStringLiteral("DatabaseVersion"), QStringLiteral("5"));
    g.CfgDebug = flag(QStringLiteral("Debug"), false);
    g.CfgCustomExport = flag(QStringLiteral("CustomExport"), false);
    g.CfgShowToggle = flag(QStringLiteral("ShowToggle"), false);
    g.CfgDisclaimerOption = integer(QStringLiteral("DisclaimerOption"), 0);
    g.CfgDaysToKeepLogFile = integer(QStringLiteral("DaysToKeepLogFile"), 30);
    g.CfgNeverDeleteLogFiles = flag(QStringLiteral("NeverDeleteLogFiles"), false);
    g.CfgUpdatesOption = integer(QStringLiteral("KELBUpdates"), 0);
    // The backup tool is run from the system's Firebird folder, never from the user's documents.
    g.CfgFirebirdBinPath = str(kBackup, QStringLiteral("PathFirebirdBin"), QStringLiteral("/usr/bin/"));
    // The default is the backup folder the globals hold at this moment, so a later change of
    // UserBackupDir does not reach CfgBackupDir.
    g.CfgBackupDir = str(kBackup, QStringLiteral("BackupDir"), g.UserBackupDir);
    g.CfgUpdateDownloadOpt = str(kUpdate, QStringLiteral("UpdateDownloadOpt"), QStringLiteral("Default"));
    g.CfgUpdateDownloadPath = str(kUpdate, QStringLiteral("UpdateDownloadAlterPath"), LocalAppDataFolder());
    g.CfgUpdateDatabaseFile = str(kUpdate, QStringLiteral("UpdateDatabaseFileName"), defaultDatabase(g));
    // Not one of the settings the program writes back: only a hand-edited INI file names another site.
    g.CfgUpdateHost = str(kUpdate, QStringLiteral("UpdateHost"), QLatin1String(kDefaultUpdateHost)).trimmed();
}

// Section and key names must match those in ReadIniSettings, or a changed setting falls back to
// its default at the next start. The existing file is the starting point because entries not set
// here, such as UpdateHost, would be dropped if the file were built from nothing.
void WriteIniSettings(const KelbGlobals& g) {
    plat::ini::IniFile ini = plat::ini::IniFile::load(g.IniFileName);
    ini.writeString(kGeneral, QStringLiteral("Database"), g.CfgDatabase);
    ini.writeString(kGeneral, QStringLiteral("DatabaseAlt"), g.CfgDatabaseAlt);
    ini.writeString(kGeneral, QStringLiteral("DatabaseVersion"), g.CfgDatabaseVersion);
    ini.writeString(kGeneral, QStringLiteral("Debug"), BoolToYesNo(g.CfgDebug));
    ini.writeString(kGeneral, QStringLiteral("CustomExport"), BoolToYesNo(g.CfgCustomExport));
    ini.writeString(kGeneral, QStringLiteral("ShowToggle"), BoolToYesNo(g.CfgShowToggle));
    ini.writeString(kGeneral, QStringLiteral("DisclaimerOption"), QString::number(g.CfgDisclaimerOption));
    ini.writeString(kGeneral, QStringLiteral("DaysToKeepLogFile"), QString::number(g.CfgDaysToKeepLogFile));
    ini.writeString(kGeneral, QStringLiteral("NeverDeleteLogFiles"), BoolToYesNo(g.CfgNeverDeleteLogFiles));
    ini.writeString(kGeneral, QStringLiteral("KELBUpdates"), QString::number(g.CfgUpdatesOption));
    ini.writeString(kBackup, QStringLiteral("PathFirebirdBin"), g.CfgFirebirdBinPath);
    ini.writeString(kBackup, QStringLiteral("BackupDir"), g.CfgBackupDir);
    ini.writeString(kUpdate, QStringLiteral("UpdateDownloadOpt"), g.CfgUpdateDownloadOpt);
    ini.writeString(kUpdate, QStringLiteral("UpdateDownloadAlterPath"), g.CfgUpdateDownloadPath);
    ini.writeString(kUpdate, QStringLiteral("UpdateDatabaseFileName"), g.CfgUpdateDatabaseFile);
    ini.save(g.IniFileName);
}

// Exactly the version text "2" selects ServerDefault; any other text, including an empty one or
// the default "5", selects Server50. The result refers into g, so it must not outlive g and it
// changes when the stored passwords change.
const QString& AdminPassword(const KelbGlobals& g) {
    return g.CfgDatabaseVersion == QLatin1String("2") ? g.CfgAdminPasswords.ServerDefault
                                                      : g.CfgAdminPasswords.Server50;
}

// An empty result means that the configuration folder is unknown. The reader then keeps the
// initial values, while the writer throws.
QString AdminPasswordsFileName() {
    const QString folder = plat::paths::configFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/admin_passwords.ini");
}

// A missing file is not an error: the caller receives the initial values of the AdminPasswords
// members.
AdminPasswords ReadAdminPasswords() {
    AdminPasswords passwords;
    const QString path = AdminPasswordsFileName();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return passwords;
    plat::paths::keepOwnerOnly(path);
    const plat::ini::IniFile ini = plat::ini::IniFile::load(path);
    const QString section = QStringLiteral("AdminPasswords");
    // The member's current value doubles as the default, so a file that lacks one of the two keys
    // leaves that password at its initial value.
    passwords.ServerDefault =
        ini.readString(section, QStringLiteral("ServerDefault"), passwords.ServerDefault);
    passwords.Server50 = ini.readString(section, QStringLiteral("Server50"), passwords.Server50);
    return passwords;
}

// Unlike ReadAdminPasswords, which quietly returns initial values, this throws when there is no
// folder, since otherwise the user's entry would be lost without notice.
void WriteAdminPasswords(const AdminPasswords& passwords) {
    const QString path = AdminPasswordsFileName();
    if (path.isEmpty())
        throw plat::IoError(QStringLiteral("The configuration folder is not known"));
    // On the first save the folder may not exist yet; mkpath creates missing parents too and
    // accepts a folder that is already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    plat::ini::IniFile ini = plat::ini::IniFile::load(path);
    const QString section = QStringLiteral("AdminPasswords");
    ini.writeString(section, QStringLiteral("ServerDefault"), passwords.ServerDefault);
    ini.writeString(section, QStringLiteral("Server50"), passwords.Server50);
    // The mode is octal: 0600 lets the file's owner read and write it and gives group and others
    // no access.
    ini.save(path, 0600);
}

// ---------------------------------------------------------------------------------------------
// Folders and files

QString GetMyDocumentsPath() {
    // An empty folder name is turned into an exception here, so callers can build paths on the
    // result without testing it, unlike with LocalAppDataFolder.
    const QString folder = plat::paths::documentsFolder();
    if (folder.isEmpty())
        throw plat::Error(QStringLiteral("Could not find MyDocuments folder location."));
    return folder;
}

// Creates the folder together with its missing parents by calling itself on the parent first. For
// "/a/b/c/" with only "/a" present, the call for "/a/b/c" runs the one for "/a/b", which creates
// that folder, and then creates "c". The result is true when the folder exists at the end.
bool ForceDirectoriesFromPath(const QString& path) {
    QString p = path;
    // Trailing slashes must go first, or the part after the last slash would be empty and the
    // parent would be the same folder again. The size test keeps "/" itself from becoming empty.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.isEmpty())
        return false;
    const QFileInfo info(p);
    if (info.isDir())
        return true;
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    // The recursion ends here: a cut of 0 means that the parent is the root, and -1 means a
    // relative name with no parent part.
    if (cut > 0) {
        const QString parent = p.left(cut);
        if (!QFileInfo(parent).isDir())
            ForceDirectoriesFromPath(parent);
    }
    // The second test covers a folder created by someone else between the check above and mkdir,
    // which makes mkdir fail although the folder is there. The parent call's result can be ignored
    // because mkdir fails without a parent.
    return QDir().mkdir(p) || QFileInfo(p).isDir();
}

void DeleteOldFiles(const QString& folder, const QString& mask, int days) {
    plat::log::deleteOldFiles(folder, mask, days);
}

// A missing file and a folder both give -1, so that 0 is left to mean an existing empty file.
qint64 GetFileSize64(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists() || !info.isFile())
        return -1;
    return info.size();
}

// The file itself is not opened for a version. If it is the running program or one of its sister
// programs beside it, the running program's own version is formatted; for other files the result
// is empty.
QString GetFileVersionString(const QString& fileName, const QString& format) {
    const QFileInfo info(fileName);
    const QString appPath = QCoreApplication::applicationFilePath();
    const QFileInfo app(appPath);
    static const QStringList ours = {QStringLiteral("kelb7"), QStringLiteral("dravik"),
                                     QStringLiteral("korvas"), QStringLiteral("vendrel")};
    // Canonical paths resolve symbolic links, so the running program is recognised through a link
    // as well. The sister programs are matched by name, and that counts only in the folder the
    // running program was started from.
    const bool isOwn =
        info.exists() && ((!appPath.isEmpty() && info.canonicalFilePath() == app.canonicalFilePath()) ||
                          (ours.contains(info.fileName()) && info.absolutePath() == app.absolutePath()));
    if (!isOwn)
        return {};
    const QStringList parts = programVersion().split(QLatin1Char('.'));
    // Parts the version text lacks, or that are not numbers, count as 0: "7.2" gives 7, 2, 0, 0.
    // Four values are handed over in every case, so a format may refer to up to four.
    long long v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        v[i] = parts[i].toLongLong();
    return plat::format::format(format, {v[0], v[1], v[2], v[3]});
}

// The result is in UTC. For an invalid time, out keeps its previous value.
bool ConvertFileTime(const QDateTime& fileTime, QDateTime& out) {
    if (!fileTime.isValid())
        return false;
    out = fileTime.toUTC();
    return true;
}

// When false is returned, some of the outputs may already be set, because the three conversions
// run in order and stop at the first failure.
bool GetFileTimes(const QString& fileName, QDateTime& creation, QDateTime& lastAccess, QDateTime& lastWrite) {
    // Nothing is read through this handle; opening it tests that the file exists and may be read.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo info(fileName);
    // Some file systems do not record a creation time. The time of the last metadata change takes
    // its place, so the reported creation time can then be later than the last write.
    QDateTime birth = info.birthTime();
    if (!birth.isValid())
        birth = info.metadataChangeTime();
    return ConvertFileTime(birth, creation) && ConvertFileTime(info.lastRead(), lastAccess) &&
           ConvertFileTime(info.lastModified(), lastWrite);
}

// The extension is given with its dot. Examples with ".CSV": "out/data.txt" becomes "out/data.CSV"
// and "data" becomes "data.CSV".
QString ReplaceFinalExtension(const QString& fileName, const QString& extension) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The dot must lie in the file name and not be its first character. In "a.b/data" the last dot
    // is before the slash and in "/a/.rc" it opens the name, so in both cases the extension is
    // appended. Without a slash the position is -1, and the rule still holds.
    if (dot > slash + 1)
        return fileName.left(dot) + extension;
    return fileName + extension;
}

QString SelectFolderDialog(plat::ui::DialogService& dialogs, const QString& path) {
    const QString trimmed = path.trimmed();
    const qsizetype cut = trimmed.lastIndexOf(QLatin1Char('/'));
    // The text up to and including the last slash is the start folder and the rest counts as a
    // file name: "/data/maps/x.txt" starts in "/data/maps/". A path without a slash gives no start
    // folder and shows no note.
    QString start = cut >= 0 ? trimmed.left(cut + 1) : QString();
    if (!start.isEmpty() && !QFileInfo(start).isDir()) {
        dialogs.showMessage(QStringLiteral("Note: The currently specified folder does not exist"));
        start.clear();
    }
    return dialogs.selectFolder(QStringLiteral("Select a Folder"), QStringLiteral("Select"), start);
}

// Every lookup gives an empty string, whatever key and value are asked for.
QString ReadRegistryString(const QString& /*keyPath*/, const QString& /*valueName*/) {
    return {};
}

// Excel.Application is the one name that can give true, and the answer then depends on the
// program's own workbook writer. ExportQueryToExcel uses this to choose between a workbook and
// CSV.
bool IsComClassRegistered(const QString& programId) {
    return programId.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) == 0 &&
           plat::xlsx::available();
}

// ---------------------------------------------------------------------------------------------
// Messages and questions

bool AskYesNo(plat::ui::DialogService& dialogs, const QString& text) {
    return dialogs.askYesNo(text);
}

// The subject is used by codes 4 and 7 and ignored by the others. An unknown code gives no text,
// and ShowStandardMessage then shows nothing at all.
std::optional<QString> StandardMessageText(int code, const QString& subject) {
    switch (code) {
    case 0:
        return QStringLiteral(
            "This computer does not seem to be connected to the Internet. Cannot continue.");
    case 1:
        return QStringLiteral("Add new record first.");
    case 2:
        return QStringLiteral("Add new data set first.");
    case 3:
        return QStringLiteral(
            "This command cannot be executed! \r\nSave or Cancel changes first and try again.");
    case 4:
        return QStringLiteral("A ") + subject +
               QStringLiteral(" was not selected or is not available.\r\nSelect an existing ") + subject +
               QStringLiteral(" or create a new ") + subject + QStringLiteral(".");
    case 5:
        return QStringLiteral("Export completed.");
    case 6:
        return QStringLiteral("Import completed.");
    case 7:
        return QStringLiteral("No records available for ") + subject;
    default:
        return std::nullopt;
    }
}

void ShowStandardMessage(plat::ui::DialogService& dialogs, int code, const QString& subject) {
    if (const auto text = StandardMessageText(code, subject))
        dialogs.showMessage(*text);
}

// Returns true when the caller may go on. While editing is true it also shows message 3, so
// callers need no message of their own.
bool NotEditing(plat::ui::DialogService& dialogs, bool editing) {
    if (editing)
        ShowStandardMessage(dialogs, 3);
    return !editing;
}

// The last parameter has no effect; it is accepted so that calls may pass it.
plat::ui::DialogButton MessageDlgCustomButtons(plat::ui::DialogService& dialogs, const QString& message,
                                               plat::ui::MessageType type, plat::ui::DialogButtons buttons,
                                               const QStringList& captions, const QString& title,
                                               bool /*autoWidth*/) {
    return dialogs.messageDialog(message, type, buttons, captions, title);
}

// ---------------------------------------------------------------------------------------------
// Records, codes and keys

void LocateRecordById(plat::db::Query& dataset, int key) {
    // Closing and reopening runs the query again, so rows added since the last opening can be
    // found. The search walks from the first row and compares the first column, which must
    // therefore hold the key. When no row matches, the dataset is left at its end.
    dataset.close();
    dataset.open();
    dataset.first();
    while (!dataset.eof() && dataset.field(0).asInteger() != key)
        dataset.next();
}

namespace {

// Table and column names cannot be bound as SQL parameters and are put into the statement text, so
// they must pass this pattern first: a letter, then up to 30 letters, digits, underscores or
// dollar signs.
void requireIdentifier(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!identifier.match(name).hasMatch())
        throw plat::Error(QStringLiteral("'%1' is not a valid table or column name").arg(name));
}

// The backslash matches the "escape" clause in nextCode. Without it an underscore in a prefix
// would stand for any character: "A_" would also find "AB1", while "A\_" finds only codes with a
// real underscore.
QString likeEscaped(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// With two digits, 7 gives "07" and 12 gives "12" after the prefix. Padding applies up to 9; from
// 10 on the number is written as it is.
QString candidateCode(const QString& prefix, int number, int digits) {
    if (number <= 9)
        return prefix + ZeroPad(number, digits);
    return prefix + QString::number(number);
}

// Works in two stages: the last existing code with this prefix suggests a number, then candidates
// are probed upward until one is free. The probe is needed because text order is not number order.
// With P01 to P100 present, "P99" sorts last and suggests P100, which is taken, so the result is
// P101. A null parentColumn searches the whole table; otherwise codes need to be unique among the
// rows of parentKey.
QString nextCode(plat::db::Transaction& transaction, const QString& codeColumn, const QString& table,
                 const QString& prefix, int digits, const QString* parentColumn, int parentKey) {
    requireIdentifier(codeColumn);
    requireIdentifier(table);
    if (parentColumn)
        requireIdentifier(*parentColumn);
    const QString parentFilter =
        parentColumn ? QStringLiteral(" and %1 = :PARENT_KEY").arg(*parentColumn) : QString();

    // The prefix and the parent key are bound as parameters; only the checked names enter the
    // text. Both sides of the comparison are in upper case, so codes differing only in case count
    // as the same series.
    plat::db::Statement list(
        &transaction,
        QStringLiteral("select %1 from %2 where upper(%1) like :PATTERN escape '\\'%3 order by %1")
            .arg(codeColumn, table, parentFilter));
    list.param(QStringLiteral("PATTERN")).setString(likeEscaped(prefix.toUpper()) + QLatin1Char('%'));
    if (parentColumn)
        list.param(QStringLiteral("PARENT_KEY")).setInteger(parentKey);
    list.open();
    QString last;
    bool any = false;
    while (!list.eof()) {
        last = list.asString(0);
        any = true;
        list.next();
    }
    list.close();

    int number = 1;
    // With no code of this prefix the numbering starts at 1. Otherwise the prefix is removed from
    // the last code: "sc07" with prefix "SC" leaves "07" and suggests 8. A rest that is not a
    // number suggests 1, and the probe below steps past codes already used.
    if (any) {
        QString rest = last;
        rest.remove(prefix.toUpper(), Qt::CaseInsensitive);
        int value = 0;
        // A number without a successor in the integer range counts as no number at all.
        if (!plat::format::tryStrToInt(rest, &value) || value == INT_MAX)
            value = 0;
        number = value + 1;
    }
    // One statement serves all candidates. The parent key is bound once before the loop, while the
    // candidate is bound anew on each pass, and the statement is closed before it is opened again.
    plat::db::Statement probe(&transaction, QStringLiteral("select %1 from %2 where upper(%1) = :CANDIDATE%3")
                                                .arg(codeColumn, table, parentFilter));
    if (parentColumn)
        probe.param(QStringLiteral("PARENT_KEY")).setInteger(parentKey);
    for (;;) {
        const QString candidate = candidateCode(prefix, number, digits);
        probe.param(QStringLiteral("CANDIDATE")).setString(candidate.toUpper());
        probe.open();
        const bool taken = !probe.eof();
        probe.close();
        if (!taken)
            return candidate;
        // The test must come before the increment, since raising INT_MAX by one is undefined for a
        // signed integer.
        if (number == INT_MAX)
            throw plat::Error(QStringLiteral("Integer overflow"));
        ++number;
    }
}

namespace G = schema::generators;

// A table whose keys the program draws itself: its generator, its key and the parent keys its new
// rows are given.
struct IdTable {
    const char* generator;
    const char* table;
    const char* key;
    // A null parent name leaves the column and its value out of the insert, and the matching key
    // argument is then ignored.
    const char* parent1;
    const char* parent2;
};

// The insert spells its table and columns in lower case, as it always has.
QString lowerName(const char* name) {
    return QString::fromLatin1(name).toLower();
}

// Draws a key from the table's generator, inserts a row holding just that key and its parent keys,
// and returns the key. The caller fills in the other columns later, so the table must accept a row
// without them. Firebird generators stand outside transactions: a rollback removes the row, but
// the number stays used and leaves a gap.
int newRecordId(plat::db::Transaction& transaction, const IdTable& t, int parent1, int parent2,
                IdCommit commit) {
    // RDB$DATABASE is a system table with exactly one row, so GEN_ID runs once and raises the
    // generator by 1.
    plat::db::Statement gen(
        &transaction,
        QStringLiteral("SELECT GEN_ID( %1, 1 ) FROM RDB$DATABASE").arg(QLatin1String(t.generator)));
    gen.open();
    const qint64 id = gen.asInt64(0);
    gen.close();
    // Generators hold 64 bits while the program keeps its keys in an int. Checking before the
    // insert keeps a cut-off key from being stored.
    if (id > INT_MAX || id < INT_MIN)
        throw plat::Error(QStringLiteral("Integer overflow"));
    // The names K0, K1 and K2 tie this text to the values bound below. Both parts test the same
    // parent fields, so a parameter is bound exactly when it occurs in the text.
    QString columns = lowerName(t.key);
    QString values = QStringLiteral(":K0");
    if (t.parent1) {
        columns += QStringLiteral(", ") + lowerName(t.parent1);
        values += QStringLiteral(", :K1");
    }
    if (t.parent2) {
        columns += QStringLiteral(", ") + lowerName(t.parent2);
        values += QStringLiteral(", :K2");
    }
    plat::db::Statement insert(
        &transaction,
        QStringLiteral("Insert into %1 (%2) values (%3)").arg(lowerName(t.table), columns, values));
    insert.param(QStringLiteral("K0")).setInteger(static_cast<int>(id));
    if (t.parent1)
        insert.param(QStringLiteral("K1")).setInteger(parent1);
    if (t.parent2)
        insert.param(QStringLiteral("K2")).setInteger(parent2);
    insert.execute();
    // Without the commit the new row stays part of the caller's transaction, which then has to
    // commit it or roll it back. With it, everything else pending in that transaction is committed
    // as well.
    if (commit == IdCommit::Commit)
        CommitIfActive(transaction);
    return static_cast<int>(id);
}

} // namespace

QString NextUniqueCode(plat::db::Transaction& transaction, const QString& codeColumn, const QString& table,
                       const QString& prefix, int digits) {
    return nextCode(transaction, codeColumn, table, prefix, digits, nullptr, 0);
}

QString NextUniqueCodeInParent(plat::db::Transaction& transaction, const QString& codeColumn,
                               const QString& table, const QString& prefix, int digits,
                               const QString& parentColumn, int parentKey) {
    return nextCode(transaction, codeColumn, table, prefix, digits, &parentColumn, parentKey);
}

// The code is looked up in IBTransMain, but the row is inserted through IBTransAC2. The callback
// receives that second transaction and the code, and its result is passed back; committing
// IBTransAC2 is not done here, so that is left to the callback or the caller.
int InsertUnderNextCode(TDMMain& dm, const NewRecordCode& code,
                        const std::function<int(plat::db::Transaction&, const QString&)>& insert) {
    constexpr int kDigits = 2;
    const QString next =
        code.parentColumn.isEmpty()
            ? NextUniqueCode(dm.IBTransMain, code.codeColumn, code.table, code.prefix, kDigits)
            : NextUniqueCodeInParent(dm.IBTransMain, code.codeColumn, code.table, code.prefix, kDigits,
                                     code.parentColumn, code.parentKey);
    // Ends the lookup's transaction before the other one starts to write. Any other work pending
    // in IBTransMain is committed too, so callers should not hold changes there that they may want
    // to undo.
    CommitIfActive(dm.IBTransMain);
    return insert(dm.IBTransAC2, next);
}

// Does nothing when no transaction is running, so it can be called without knowing whether an
// earlier step has already committed.
void CommitIfActive(plat::db::Transaction& transaction) {
    if (transaction.inTransaction())
        transaction.commit();
}

int NewProjectId(plat::db::Transaction& t, IdCommit c) {
    namespace T = schema::PROJECTS;
    // A project has no parent, so both parent names are null and the two zeros are not used.
    return newRecordId(t, {G::GEN_projects_ID, T::kTable, T::PR_ID, nullptr, nullptr}, 0, 0, c);
}
int NewScenarioId(plat::db::Transaction& t, int projectId, IdCommit c) {
    namespace T = schema::SCENARIOS;
    // The order in the braces is generator, table, key, first parent, second parent. The first key
    // argument goes with the first parent column, so here projectId is stored in SC_PR_ID.
    return newRecordId(t, {G::GEN_scenarios_ID, T::kTable, T::SC_ID, T::SC_PR_ID, nullptr}, projectId, 0, c);
}
int NewScenarioMapId(plat::db::Transaction& t, int scenarioId, IdCommit c) {
    namespace T = schema::SCENARIO_MAPS;
    return newRecordId(t, {G::GEN_scenario_maps_ID, T::kTable, T::SM_ID, T::SM_SC_ID, nullptr}, scenarioId, 0,
                       c);
}
int NewRectPanelId(plat::db::Transaction& t, int scenarioId, IdCommit c) {
    namespace T = schema::RECT_PANELS;
    return newRecordId(t, {G::GEN_rect_panels_ID, T::kTable, T::RP_ID, T::RP_SC_ID, nullptr}, scenarioId, 0,
                       c);
}
int NewPolyPanelId(plat::db::Transaction& t, int scenarioId, IdCommit c) {
    namespace T = schema::POLY_PANELS;
    return newRecordId(t, {G::GEN_poly_panels_ID, T::kTable, T::PP_ID, T::PP_SC_ID, nullptr}, scenarioId, 0,
                       c);
}
int NewPolyPanelPointId(plat::db::Transaction& t, int parcelId, int scenarioId, IdCommit c) {
    namespace T = schema::POLY_PANEL_POINTS;
    // The row carries two parents: parcelId goes into PPP_PP_ID and scenarioId into PPP_SC_ID.
    // Both are plain ints, so swapping them would compile and store the wrong links.
    return newRecordId(t, {G::GEN_poly_panel_points_ID, T::kTable, T::PPP_ID, T::PPP_PP_ID, T::PPP_SC_ID},
                       parcelId, scenarioId, c);
}
int NewScatPointId(plat::db::Transaction& t, int scenarioId, IdCommit c) {
    namespace T = schema::SCAT_POINTS;
    return newRecordId(t, {G::GEN_scat_points_ID, T::kTable, T::SP_ID, T::SP_SC_ID, nullptr}, scenarioId, 0,
                       c);
}
int NewScatPointDynamicId(plat::db::Transaction& t, int pointId, int scenarioId, IdCommit c) {
    namespace T = schema::SCAT_POINTS_DYNAMIC;
    // The same pairing applies here: pointId fills SPD_SP_ID and scenarioId fills SPD_SC_ID.
    return newRecordId(t, {G::GEN_scat_points_dynamic_ID, T::kTable, T::SPD_ID, T::SPD_SP_ID, T::SPD_SC_ID},
                       pointId, scenarioId, c);
}
int NewGridPointsId(plat::db::Transaction& t, int scenarioId, IdCommit c) {
    namespace T = schema::GRID_POINTS;
    return newRecordId(t, {G::GEN_grid_points_ID, T::kTable, T::GP_ID, T::GP_SC_ID, nullptr}, scenarioId, 0,
                       c);
}
int NewGridPointDetailId(plat::db::Transaction& t, int gridId, int scenarioId, IdCommit c) {
    namespace T = schema::GRID_POINT_DETAILS;
    // gridId fills GPD_GP_ID and scenarioId fills GPD_SC_ID, in the order of the parent columns.
    return newRecordId(t, {G::GEN_grid_point_details_ID, T::kTable, T::GPD_ID, T::GPD_GP_ID, T::GPD_SC_ID},
                       gridId, scenarioId, c);
}

// ---------------------------------------------------------------------------------------------
// Flags and small conversions

int BoolToInt(bool value) {
    return value ? 1 : 0;
}

// Judges by the type the variant holds. Text and the other types not listed are turned into a
// string, which must read as a number; null and invalid variants are not numeric.
bool IsNumericValue(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
        return true;
    case QMetaType::Double:
        // A double can also hold NaN or an infinity, which do not count as numbers here.
        return std::isfinite(value.toDouble());
    default:
        return plat::format::tryStrToFloat(value.toString());
    }
}

bool IsIntegerText(const QString& text) {
    return !text.isEmpty() && plat::format::tryStrToInt(text);
}

// Prepares a computed value for storing. NaN and magnitudes below 1e-20 become 0, negative zero
// becomes plain zero, and an infinity throws, since it has no sensible replacement.
double ZeroIfTiny(double value) {
    if (std::isnan(value) || value == 0.0 || std::fabs(value) < 1e-20)
        return 0.0;
    if (std::isinf(value))
        throw plat::Error(
            QStringLiteral("A computed value is infinite; the results of this run were not stored."));
    return value;
}

namespace {

int roundScaled(double value, double factor) {
    // In the default rounding mode nearbyint takes halves to the even neighbour: RoundX100(0.125)
    // scales to 12.5 and gives 12, while 0.375 scales to 37.5 and gives 38.
    const double scaled = std::nearbyint(value * factor);
    // The condition is written as a negation so that NaN, for which both comparisons are false,
    // throws as well. The check must precede the cast, because converting a value outside the int
    // range is undefined.
    if (!(scaled >= double(INT_MIN) && scaled <= double(INT_MAX)))
        throw plat::Error(QStringLiteral("Range check error"));
    return static_cast<int>(scaled);
}

} // namespace

int RoundX1000(double value) {
    return roundScaled(value, 1000.0);
}

int RoundX100(double value) {
    return roundScaled(value, 100.0);
}

// The step is a power of ten that follows the size of count: 50 gives 10, 500 gives 100, 5000 also
// gives 100 and 50000 gives 1000. Counts up to 10, including zero and negative ones, give 2, so a
// caller can divide by the result.
int ProgressStep(int count) {
    if (count <= 10)
        return 2;
    int k = DigitCount(count) - 1;
    // From four digits on one power is taken off, which makes the steps finer: 5000 has k = 3,
    // reduced to 2, and so reports every 100 instead of every 1000.
    if (k > 2)
        --k;
    int step = 1;
    for (int i = 0; i < k; ++i)
        step *= 10;
    return step;
}

// ---------------------------------------------------------------------------------------------
// Strings

QString ShortenText(const QString& text, int maxLength, int mode) {
    // Text that fits is returned unchanged whatever the mode. Longer text keeps its end in mode 1,
    // its start in mode 2, and both ends with dots between in mode 3; an unknown mode gives an
    // empty string.
    if (text.size() <= maxLength)
        return text;
    switch (mode) {
    case 1:
        return text.right(maxLength);
    case 2:
        return text.left(maxLength);
    case 3: {
        // Both shares are cut to whole numbers, so the result can be shorter than maxLength but
        // not longer. For 20 it is 8 + 4 + 8 = 20 characters, for 12 it is 4 + 2 + 4 = 10.
        const int part = static_cast<int>(0.4 * maxLength);
        const int points = static_cast<int>(0.2 * maxLength);
        return text.left(part) + QString(points, QLatin1Char('.')) + text.right(part);
    }
    default:
        return {};
    }
}

// A minus sign counts as a character: -5 gives 2.
int DigitCount(long long value) {
    return static_cast<int>(QString::number(value).size());
}

// digits is a minimum, not a limit: 7 with two digits gives "07", and 123 with two digits stays
// "123".
QString ZeroPad(long long value, int digits) {
    return plat::format::format(u"%.*d", {(long long)digits, value});
}

// Positions count from 1, so that 0 can mean "not found": "/" in "a/b/c" gives 4. The empty search
// text is handled first because lastIndexOf would report a position for it.
int LastPos(const QString& sub, const QString& text) {
    if (sub.isEmpty() || sub.size() > text.size())
        return 0;
    return static_cast<int>(text.lastIndexOf(sub)) + 1;
}

// Splits one line into fields and replaces the list's contents. A field that starts with a double
// quote may contain the delimiter: "a,b",c gives the two fields a,b and c. A quote later in an
// unquoted field is ordinary text, blanks are kept, and an empty line gives an empty list.
void SplitDelimited(QChar delimiter, const QString& text, QStringList& list) {
    list.clear();
    const QChar quote = QLatin1Char('"');
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        QString field;
        if (text[i] == quote) {
            ++i;
            while (i < n) {
                if (text[i] == quote) {
                    // Two quotes in a row inside a quoted field stand for one quote character and
                    // do not end the field. If the closing quote is missing, the field runs to the
                    // end of the text.
                    if (i + 1 < n && text[i + 1] == quote) {
                        field += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != delimiter)
                ++i;
            field = text.mid(start, i - start);
        }
        list << field;
        if (i < n && text[i] == delimiter) {
            // The loop ends with the text, so the empty field after a final delimiter must be
            // added here: "a," gives "a" and an empty field.
            if (i + 1 == n)
                list << QString();
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Datasets, exports, blobs

QString FieldToText(plat::db::Query& query, const QString& fieldName, int kind, const QString& format) {
    // kind selects the conversion: 0 integer, 1 floating point, 2 date and time, anything else
    // plain text. Only kinds 1 and 2 use the format.
    plat::db::Field field = query.field(fieldName);
    // Null is decided before any conversion. Both number kinds then show a bare "0" without
    // applying the format, a date shows "not defined" and text stays empty.
    if (field.isNull()) {
        if (kind == 0 || kind == 1)
            return QStringLiteral("0");
        if (kind == 2)
            return QStringLiteral("not defined");
        return {};
    }
    switch (kind) {
    case 0:
        return QString::number(field.asInteger());
    case 1:
        // Both kinds of format occur: "%12.2f" style and "0.00" pictures.
        if (format.contains(QLatin1Char('%')))
            return plat::format::format(format, {field.asDouble()});
        return formatFloat(format, field.asDouble());
    case 2:
        return plat::format::formatDateTime(format, field.asDateTime());
    default:
        return field.asString();
    }
}

// Gives the text of one CSV cell according to the type the value holds. A null value becomes an
// empty cell, not a zero.
QString ExportValueText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFloat(u"", value.toDouble());
    case QMetaType::QDateTime:
        return plat::format::formatDateTime(u"c", value.toDateTime());
    case QMetaType::QDate:
        // The formatter takes a date with a time, so a pure date is passed as the start of its day
        // and a date-only picture is used.
        return plat::format::formatDateTime(u"ddddd", value.toDate().startOfDay());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

namespace {

// Only text containing a comma, a quote or a line break is quoted, and quotes inside are doubled:
// a"b becomes "a""b". Other text passes unchanged.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// Returns the name actually written, which can differ from the one given: "data.txt" is saved as
// "data.CSV". The whole file is built in memory first, and the query is left standing at its end.
QString ExportQueryToCsv(plat::db::Query& query, const QString& fileName) {
    // A name that already ends in ".csv" is kept as chosen: only on a file system that ignores
    // case would ".CSV" name the same file.
    const QString target = fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
                               ? fileName
                               : ReplaceFinalExtension(fileName, QStringLiteral(".CSV"));
    query.fetchAll();
    const int fields = query.fieldCount();
    QByteArray out;
    QString header;
    for (int i = 0; i < fields; ++i)
        header += csvField(query.fieldInfo(i).name) + QLatin1Char(',');
    out += header.toUtf8() + "\r\n";
    for (query.first(); !query.eof(); query.next()) {
        QStringList texts;
        for (int i = 0; i < fields; ++i)
            texts << csvField(ExportValueText(query.field(i).value()));
        QString line = texts.join(QLatin1Char(',')).trimmed();
        // One trailing comma is removed, so a row whose last cell is empty is written without the
        // final separator: the values 1, 2 and null give "1,2". The header line above keeps the
        // comma after its last name.
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        out += line.toUtf8() + "\r\n";
    }
    // QSaveFile writes to a temporary file and puts it in place of the target at commit. If
    // opening, writing or committing fails, an earlier export under that name stays as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        throw plat::IoError(file.errorString());
    return target;
}

// Writes a workbook, or CSV when the name asks for it or no workbook writer is available. Returns
// the name of the file written, or an empty string after an error was shown. openFile is called
// after a workbook is written, not after a CSV export.
QString ExportQueryToExcel(plat::db::Query& query, const QString& fileName, plat::ui::DialogService& dialogs,
                           const std::function<void(const QString&)>& openFile) {
    const bool wantsCsv = fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    // A name ending in ".csv" is the user's own choice, so it leads to CSV without the note about
    // Excel.
    if (wantsCsv || !IsComClassRegistered(QStringLiteral("Excel.Application"))) {
        if (!wantsCsv)
            dialogs.showMessage(
                QStringLiteral("Excel does not seem to be installed on this computer. Exporting CSV. "));
        try {
            return ExportQueryToCsv(query, fileName);
        } catch (const plat::Error& e) {
            dialogs.showError(QStringLiteral("Error Saving CSV file:") + e.message());
        } catch (const std::exception& e) {
            dialogs.showError(QStringLiteral("Error Saving CSV file:") + QString::fromLocal8Bit(e.what()));
        }
        return {};
    }
    query.fetchAll();
    plat::xlsx::Sheet sheet;
    const int fields = query.fieldCount();
    for (int i = 0; i < fields; ++i)
        sheet.header << query.fieldInfo(i).name;
    for (query.first(); !query.eof(); query.next()) {
        QVariantList row;
        for (int i = 0; i < fields; ++i) {
            QVariant v = query.field(i).value();
            // Bytes are turned into text as in the CSV export. Other values are handed to the
            // writer with their own type and not as formatted text.
            if (v.typeId() == QMetaType::QByteArray)
                v = QString::fromUtf8(v.toByteArray());
            row << v;
        }
        sheet.rows.push_back(std::move(row));
    }
    // Only the writing is guarded here: an exception from fetching or reading the rows above
    // reaches the caller, whereas the CSV branch guards the whole export.
    try {
        plat::xlsx::writeWorkbook(fileName, {sheet});
    } catch (const plat::Error& e) {
        dialogs.showError(QStringLiteral("Error ") + e.message());
        return {};
    }
    // An empty std::function throws when called, so the test lets callers pass none when the file
    // should not be opened.
    if (openFile)
        openFile(fileName);
    return fileName;
}

// The target is replaced at commit. An exception before that discards the temporary file and
// leaves an existing target untouched. An empty array writes no block but still produces an empty
// file.
void SaveBytesToFile(const QByteArray& bytes, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw plat::IoError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    // A block is 1,048,576 bytes; 2,500,000 bytes go out as two full blocks and a last one of
    // 402,848.
    constexpr qsizetype kBlock = 1 << 20;
    for (qsizetype done = 0; done < bytes.size(); done += kBlock) {
        const qsizetype n = std::min(kBlock, bytes.size() - done);
        if (file.write(bytes.constData() + done, n) != n)
            throw plat::IoError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    }
    if (!file.commit())
        throw plat::IoError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
}

QByteArray LoadFileBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::IoError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it could read and does not report a failure itself. Without this
    // check a partly read file would be taken for the whole one.
    if (file.error() != QFileDevice::NoError)
        throw plat::IoError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    return bytes;
}

void SaveBlobToFile(plat::db::Query& query, const QString& fieldName, const QString& fileName) {
    SaveBytesToFile(query.field(fieldName).asBytes(), fileName);
}

// The file is read completely before the field is set, so a read error throws while the field
// still has its old content.
void LoadBlobFromFile(plat::db::Query& query, const QString& fieldName, const QString& fileName) {
    query.field(fieldName).setBytes(LoadFileBytes(fileName));
}

// ---------------------------------------------------------------------------------------------
// Charts and geometry

void SetContourLevelsByStep(ContourLevels& levels, double minimum, double maximum, double step) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones. The
    // levels and label flags then stay as they were.
    if (!(step > 0.0))
        return;
    // The level counting (with its rounding tolerance and level cap) is the contour maps' own.
    levels.upperValues = plat::contour::levelsByStep(minimum, maximum, step);
    levels.showLabels = true;
    levels.avoidLabelOverlap = true;
}

// Resizes the front panel inside the back panel so that the chart's plot area gets the
// height-to-width ratio of the data. The space the chart uses around its plot area is measured
// first and assumed to stay the same after resizing. Whenever false is returned, geo is unchanged.
bool SetIsoMapAspect(IsoMapGeometry& geo, double minX, double minY, double maxX, double maxY,
                     const KelbGlobals& g, DebugLog* log) {
    auto debug = [&](const QString& line) {
        if (g.CfgDebug && log)
            log->WriteDebugLog(line);
    };
    auto num = [](double v) { return formatFloat(u"", v); };
    debug(QStringLiteral("*** SetIsoMapAspect START"));
    const double dw = maxX - minX;
    const double dh = maxY - minY;
    // The negated tests also catch NaN limits. An extent of zero would make the ratio zero or a
    // division by zero.
    if (!(dw > 0.0) || !(dh > 0.0)) {
        debug(QStringLiteral("*** SetIsoMapAspect Cannot resize"));
        return false;
    }
    const double a = dh / dw;
    // The difference between the back panel's outer and client height is subtracted from the
    // client height once more. With an outer height of 804, a client height of 800 and a client
    // width of 1000 this gives 796 / 1000 = 0.796. Without a client width the value is 0, and the
    // branch for tall data is then taken.
    const double b =
        geo.backClientWidth > 0
            ? double(geo.backClientHeight - (geo.backHeight - geo.backClientHeight)) / geo.backClientWidth
            : 0.0;
    debug(QStringLiteral("DataAspect=") + num(a));
    debug(QStringLiteral("ChartAreaAspect=") + num(b));
    debug(QStringLiteral("Chart1.Height=") + QString::number(geo.chartHeight));
    debug(QStringLiteral("Chart1.Width=") + QString::number(geo.chartWidth));
    debug(QStringLiteral("Chart1.ChartHeight=") + QString::number(geo.chartPlotHeight));
    debug(QStringLiteral("Chart1.ChartWidth=") + QString::number(geo.chartPlotWidth));
    if (geo.chartHeight <= 0)
        return false;
    const int mh = geo.chartHeight - geo.chartPlotHeight;
    const int mw = geo.chartWidth - geo.chartPlotWidth;
    debug(QStringLiteral("ChartMarginsH=") + QString::number(mh));
    debug(QStringLiteral("ChartMarginsW=") + QString::number(mw));
    const int aw = geo.frontWidth - mw;
    const int ah = static_cast<int>(std::nearbyint(a * aw));
    // The ratio is recomputed from the rounded height, so it can differ slightly from the data's.
    // Very flat data can round to a height of 0, for instance 0.0005 * 500 = 0.25; the ratio then
    // becomes 1, because it is used as a divisor below.
    double x = aw <= 0 ? 1.0 : double(ah) / aw;
    if (!(x > 0.0))
        x = 1.0;
    debug(QStringLiteral("AW=") + QString::number(aw));
    debug(QStringLiteral("AH=") + QString::number(ah));
    debug(QStringLiteral("AxesAspect=") + num(x));
    // Data taller than the area is limited by height, other data by width. With margins of 100
    // across and 80 down, a client height of 800 and a ratio of 2, the front panel becomes 800
    // high and 100 + (800 - 80) / 2 = 460 wide.
    if (a > b) {
        geo.frontHeight = geo.backClientHeight;
        geo.frontWidth = static_cast<int>(std::nearbyint(mw + (geo.frontHeight - mh) / x));
    } else {
        geo.frontWidth = geo.backClientWidth;
        geo.frontHeight = static_cast<int>(std::nearbyint(mh + (geo.backWidth - mw) * x));
    }
    debug(QStringLiteral("pnlFront.Height=") + QString::number(geo.frontHeight));
    debug(QStringLiteral("*** SetIsoMapAspect END"));
    return true;
}

// Gives the direction clockwise from north, where dx points east and dy north. Mode 2 returns
// whole degrees from 0 to 359, or 999 when there is no direction; other modes return radians from
// 0 up to but excluding 2 pi, with 0 for no direction.
double AzimuthFromDeltas(int mode, int decimals, double dx, double dy) {
    constexpr double kTiny = 1e-20;
    constexpr double pi = std::numbers::pi;
    // Two points that coincide after rounding to the given decimals count as the same point. Both
    // differences must vanish for that; if one remains, the angle is computed from the unrounded
    // values.
    if ((std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) ||
        (plat::format::roundToDecimals(dx, decimals) == 0.0 &&
         plat::format::roundToDecimals(dy, decimals) == 0.0))
        return mode == 2 ? 999.0 : 0.0;
    double angle;
    // Directions along an axis are set directly, because dy is a divisor in the general case. Due
    // west starts as -pi/2 and is raised to 3 pi/2, or 270 degrees, further down.
    if (std::fabs(dx) < kTiny)
        angle = dy > 0 ? 0.0 : pi;
    else if (std::fabs(dy) < kTiny)
        angle = dx > 0 ? pi / 2 : -pi / 2;
    else {
        // The arctangent alone cannot tell opposite directions apart, so the signs choose the
        // quadrant. For dx = 1, dy = -1 it gives -45 degrees, plus 180 is 135; for -1, -1 it gives
        // 45, plus 180 is 225; for -1, 1 it gives -45, plus 360 is 315.
        angle = std::atan(dx / dy);
        if (dy < 0)
            angle += pi;
        if (dx < 0 && dy > 0)
            angle += 2 * pi;
    }
    if (angle < 0)
        angle += 2 * pi;
    // A direction a hair west of north needs this: adding 2 pi to an angle such as -1e-18 rounds
    // to 2 pi itself, which lies outside the range and is brought back to 0.
    if (angle >= 2 * pi)
        angle -= 2 * pi;
    if (mode == 2) {
        double degrees = std::nearbyint(angle * 180.0 / pi);
        // Rounding to whole degrees can reach 360 again: 359.7 becomes 360 and is returned as 0.
        if (degrees >= 360.0)
            degrees -= 360.0;
        return degrees;
    }
    return angle;
}

} // namespace kelb
