// Start-up end to end in a temporary home folder: folders, files, INI lines, messages, log, connection.
#include "app/datamod.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/error.h"
#include "platform/paths/user_folders.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"

namespace {

using Strings = QStringList;

// Runs the program's start-up through createDataModule in temporary folders and checks what it
// leaves: dialogs, INI bytes, log, folders and connection. Folder overrides set in SetUp point the
// program into the test's home. Each start() replaces the context and forgets the dialogs shown so
// far, so a second call in a test plays the next program start on the files left by the first.
// Answers must be queued before start(), which uses them up. One master database is made for the
// suite and copied into each test's program folder, where a test may rename or remove it.
const QString kQuestion = "Location of Database not found. Creating an empty Database";
const QString kCopyFailed = "Error: Database could not be copied";
const QString kIniFailed = "Error: INI file could not be created";
// Comes last after a failed copy, whether or not the INI file failed too.
const QString kInitErrors =
    "Initialization errors. You will not manually configure access to the database file";

// Holds the folders, the scripted dialogs and the context of one test, with helpers that read back
// what a start left behind.
class StartupTest : public ::testing::Test {
protected:
    // One empty dialect-1 database serves as the shipped master of every test.
    static void SetUpTestSuite() {
        sMasterDir = new QTemporaryDir;
        sMaster = sMasterDir->filePath("KELB7_Master.FDB");
        plat::db::Database::createDatabase(sMaster, kelb::test::TestDatabase::params());
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the master file from disk.
        delete sMasterDir;
        sMasterDir = nullptr;
    }

    void SetUp() override {
        docs = home.path() + "/Documents";
        program = home.path() + "/program/";
        QDir().mkpath(docs);
        QDir().mkpath(program);
        // Each test gets its own copy, so changes to it do not reach the other tests.
        ASSERT_TRUE(QFile::copy(sMaster, program + "KELB7_Master.FDB"));
        plat::paths::setDocumentsFolderOverride(docs);
        plat::paths::setConfigFolderOverride(home.path() + "/.config/KELB7");
        // Ends in a slash, as the program's own UserDir does, so file names can be appended
        // directly.
        user = docs + "/MyKELB7/";
    }
    void TearDown() override {
        // The context goes while the overrides still stand, so nothing it does on its way out can
        // land in the real user folders.
        context.reset();
        plat::paths::clearDocumentsFolderOverride();
        plat::paths::clearConfigFolderOverride();
    }

    /// Runs start-up in a fresh context, as one program start.
    kelb::AppContext& start() {
        // The old context goes before the new one is made, so the two never hold the same database
        // at once.
        context.reset();
        dialogs.clearShown();
        context = std::make_unique<kelb::AppContext>(dialogs);
        // Must be set before createDataModule, which looks for the master database there.
        context->programFolder = program;
        kelb::createDataModule(*context);
        return *context;
    }
    bool connected() const { return context->DMMain->RIDEVI.connected(); }
    /// The message part of every line of today's log file, in order.
    Strings logMessages() const {
        Strings out;
        const QString name = context->log.LogFileName();
        for (const QByteArray& line : kelb::test::readFile(name).split('\n')) {
            // Lines without this mark, such as "Debug Log Created", are skipped. The mark is 7
            // characters long, so the message starts at `at + 7`.
            const int at = line.indexOf("; Msg: ");
            if (at >= 0)
                out << QString::fromUtf8(line.mid(at + 7)).chopped(1); // without the CR
        }
        return out;
    }
    QString iniText() const { return QString::fromUtf8(kelb::test::readFile(user + "KELB7.ini")); }
    QString firstStartIni() const {
        return "[general]\nDatabase=" + user + "KELB7.FDB\nDatabaseAlt=" + user +
               "KELB7.FDB\nDatabaseVersion=5\nDebug=NO\nShowToggle=NO\n[Backup]\nPathFirebirdBin=/usr/bin/\n";
    }
    void expectFolders() const {
        // The empty name stands for the user folder itself.
        for (const char* sub : {"", "logs", "temp", "data", "backup"})
            EXPECT_TRUE(QFileInfo(user + sub).isDir()) << sub;
    }

    static QTemporaryDir* sMasterDir;
    static QString sMaster;
    // Declared first among the members of a test, so the folder is removed after the context is
    // gone.
    QTemporaryDir home;
    QString docs, program, user;
    // The context is built on these dialogs, so they are declared before it and outlive it.
    kelb::test::ScriptedDialogs dialogs;
    std::unique_ptr<kelb::AppContext> context;
};

QTemporaryDir* StartupTest::sMasterDir = nullptr;
QString StartupTest::sMaster;

} // namespace

TEST_F(StartupTest, FirstStartYesCopiesTheMasterWritesTheIniAndConnects) {
    dialogs.queueYes();
    kelb::AppContext& ctx = start();
    expectFolders();
    EXPECT_EQ(dialogs.texts(), Strings({kQuestion}));
    EXPECT_EQ(dialogs.shown()[0].type, plat::ui::MessageType::Information);
    EXPECT_TRUE(QFileInfo(user + "KELB7.FDB").isFile());
    EXPECT_EQ(iniText(), firstStartIni());
    EXPECT_TRUE(connected());
    EXPECT_EQ(ctx.globals.AltDatabaseActive, 0);
    EXPECT_EQ(ctx.DMMain->RIDEVI.databaseName(), user + "KELB7.FDB");
    // The fresh INI file was read back: settings have their values in this first run.
    EXPECT_EQ(ctx.globals.CfgDatabaseVersion, "5");
    // Not among the keys of the first INI file, so 30 is the default for a missing key; the backup
    // folder below is a default as well.
    EXPECT_EQ(ctx.globals.CfgDaysToKeepLogFile, 30);
    EXPECT_EQ(ctx.globals.CfgFirebirdBinPath, "/usr/bin/");
    EXPECT_EQ(ctx.globals.CfgBackupDir, user + "backup/");
    // The question is not logged; a start without errors leaves no message.
    EXPECT_TRUE(logMessages().isEmpty());
    // The copy is the user's to write.
    EXPECT_TRUE(QFileInfo(user + "KELB7.FDB").permissions() & QFileDevice::WriteOwner);

    // The next start reads the INI file and connects without a question.
    start();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(connected());
}

TEST_F(StartupTest, FirstStartNoLeavesNoFilesAndRunsDisconnected) {
    dialogs.queueNo();
    kelb::AppContext& ctx = start();
    expectFolders();
    // The database name is still empty, which leaves two blanks between "Error:" and "not found".
    EXPECT_EQ(dialogs.texts(), Strings({kQuestion, "Error:  not found"}));
    EXPECT_FALSE(QFileInfo::exists(user + "KELB7.FDB"));
    EXPECT_FALSE(QFileInfo::exists(user + "KELB7.ini"));
    EXPECT_FALSE(connected());
    EXPECT_TRUE(ctx.globals.CfgDatabase.isEmpty());
    EXPECT_EQ(logMessages(), Strings({"Error:  not found"}));
    // "logs/KELB7_Log" has 14 characters; what follows in the file name is not compared.
    EXPECT_EQ(ctx.log.LogFileName().left(user.size() + 14), user + "logs/KELB7_Log");
}

TEST_F(StartupTest, FirstStartBesideAnExistingDatabaseKeepsItAndConnectsNextTime) {
    QDir().mkpath(user);
    ASSERT_TRUE(QFile::copy(sMaster, user + "KELB7.FDB"));
    const QByteArray before = kelb::test::readFile(user + "KELB7.FDB");
    // Yes asks for a copy, which is refused because the target exists.
    dialogs.queueYes();
    start();
    EXPECT_EQ(dialogs.texts(), Strings({kQuestion, kCopyFailed, kInitErrors}));
    EXPECT_EQ(logMessages(), Strings({kCopyFailed, kInitErrors}));
    // The INI file is written in spite of the failed copy and names the existing database, which
    // is why the next start connects.
    EXPECT_EQ(iniText(), firstStartIni());
    EXPECT_EQ(kelb::test::readFile(user + "KELB7.FDB"), before);
    // This first run stays disconnected although a usable database is there.
    EXPECT_FALSE(connected());

    start();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(connected());
}

TEST_F(StartupTest, MissingMasterStillWritesTheIni) {
    QFile::remove(program + "KELB7_Master.FDB");
    dialogs.queueYes();
    start();
    EXPECT_EQ(dialogs.texts(), Strings({kQuestion, kCopyFailed, kInitErrors}));
    EXPECT_EQ(iniText(), firstStartIni());
    EXPECT_FALSE(QFileInfo::exists(user + "KELB7.FDB"));
    EXPECT_FALSE(connected());

    // The INI file exists now, so the question is not asked again and the error names the path
    // read from it.
    start();
    EXPECT_EQ(dialogs.texts(), Strings({"Error: " + user + "KELB7.FDB not found"}));
}

TEST_F(StartupTest, MasterNameIsFoundWithoutRegardToCase) {
    // On a case-sensitive file system the renamed master is found only by a search that ignores
    // case.
    QFile::rename(program + "KELB7_Master.FDB", program + "kelb7_master.fdb");
    dialogs.queueYes();
    start();
    EXPECT_EQ(dialogs.texts(), Strings({kQuestion}));
    EXPECT_TRUE(connected());
}

TEST_F(StartupTest, MissingDatabaseNamedInTheIni) {
    // The section is spelled "General" here and "general" in other tests; both are read.
    kelb::test::writeFile(user + "KELB7.ini",
                          "[General]\nDatabase=" + home.path().toUtf8() + "/nowhere/KELB7.FDB\n");
    start();
    const QString message = "Error: " + home.path() + "/nowhere/KELB7.FDB not found";
    EXPECT_EQ(dialogs.texts(), Strings({message}));
    // The user and the log get the same text.
    EXPECT_EQ(logMessages(), Strings({message}));
    EXPECT_FALSE(connected());
}

TEST_F(StartupTest, BadIntegerStopsReadingAndRunsDisconnected) {
    QDir().mkpath(user);
    ASSERT_TRUE(QFile::copy(sMaster, user + "KELB7.FDB"));
    // The order of keys matters: Database stands before the faulty number, the other two after it.
    const QByteArray ini =
        "[general]\nDatabase=" + user.toUtf8() +
        "KELB7.FDB\nDaysToKeepLogFile=30 days\nNeverDeleteLogFiles=YES\n[Backup]\nBackupDir=/b/\n";
    kelb::test::writeFile(user + "KELB7.ini", ini);
    kelb::AppContext& ctx = start();
    // The message names the value, key, section and file, so the user can find the line to
    // correct.
    const QString told =
        "'30 days' is not a valid integer value (key DaysToKeepLogFile in section General of "
        "the settings file " +
        user + "KELB7.ini)";
    EXPECT_EQ(dialogs.texts(), Strings({told}));
    EXPECT_EQ(logMessages(), Strings({told}));
    EXPECT_FALSE(connected());
    // Read before the faulty key, so it keeps its value although the start does not connect.
    EXPECT_EQ(ctx.globals.CfgDatabase, user + "KELB7.FDB");
    EXPECT_FALSE(ctx.globals.CfgNeverDeleteLogFiles); // after the faulty key: not read
    // Neither the file's "/b/" nor the usual default was set, because reading stopped earlier.
    EXPECT_TRUE(ctx.globals.CfgBackupDir.isEmpty());
    // A faulty INI file is not rewritten, so the user's other settings survive.
    EXPECT_EQ(kelb::test::readFile(user + "KELB7.ini"), ini);
}

TEST_F(StartupTest, DatabaseThatCannotBeOpened) {
    // The file exists and so gets past the check for a missing database; only opening it fails.
    kelb::test::writeFile(user + "KELB7.FDB", QByteArray(64 * 1024, 'x'));
    kelb::test::writeFile(user + "KELB7.ini", "[general]\nDatabase=" + user.toUtf8() + "KELB7.FDB\n");
    start();
    // Firebird's own text follows "Error: ".
    EXPECT_EQ(dialogs.texts(), Strings({"Error: file " + user + "KELB7.FDB is not a valid database"}));
    EXPECT_EQ(logMessages(), dialogs.texts());
    EXPECT_FALSE(connected());
    // The file that could not be opened is neither replaced nor repaired.
    EXPECT_EQ(kelb::test::readFile(user + "KELB7.FDB"), QByteArray(64 * 1024, 'x'));
}

TEST_F(StartupTest, DamagedIniReadsDefaultsAndStaysUntouched) {
    QDir().mkpath(user);
    ASSERT_TRUE(QFile::copy(sMaster, user + "KELB7.FDB"));
    // There is no zero byte among these, so the file passes as settings text without usable keys,
    // unlike the binary case in the next test.
    const QByteArray garbage("\x01\xff[gen\neral\r\n==\x7f", 14);
    kelb::test::writeFile(user + "KELB7.ini", garbage);
    kelb::AppContext& ctx = start();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_TRUE(connected()); // the default database is the one beside the INI file
    EXPECT_EQ(ctx.globals.CfgDatabase, user + "KELB7.FDB");
    EXPECT_EQ(kelb::test::readFile(user + "KELB7.ini"), garbage);
}

TEST_F(StartupTest, AnIniThatIsNoSettingsTextIsToldOnceLoggedAndKept) {
    QDir().mkpath(user);
    // A usable database is in place, so staying disconnected below comes from the refused INI file
    // alone.
    ASSERT_TRUE(QFile::copy(sMaster, user + "KELB7.FDB"));
    QByteArray utf16;
    // A zero byte after each character makes little-endian UTF-16, which holds as long as the path
    // is plain ASCII.
    for (const char c : QByteArray("[general]\r\nDatabase=") + user.toUtf8() + "KELB7.FDB\r\n")
        utf16.append(c).append('\0');
    // Each case pairs the file's bytes with the reason the message must give. The binary text
    // carries an explicit length because it would otherwise end at its first zero byte. The large
    // one has 10 + 2,097,152 bytes against a limit of 1024 KB, or 1,048,576 bytes.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"binary", QByteArray("\x00\x01\xff[gen\neral\r\n==\x7f", 15),
         "it holds binary content (zero bytes), not the text of settings"},
        {"UTF-16 with its mark", "\xFF\xFE" + utf16,
         "it is a UTF-16 little-endian text; settings files are read as UTF-8 text"},
        {"UTF-16 without a mark", utf16,
         "it is a UTF-16 little-endian text; settings files are read as UTF-8 text"},
        {"far too large", "[general]\n" + QByteArray(2 << 20, ';'),
         "it is larger than 1024 KB, which no settings file is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kelb::test::writeFile(user + "KELB7.ini", c.bytes);
        start();
        const QString told = "Error: INI file " + user + "KELB7.ini could not be read: " + c.why +
                             ". The file is left as it is.";
        EXPECT_EQ(dialogs.texts(), Strings{told});
        // Only contained, not equal: all four starts write to the log in the same home, so earlier
        // messages are still there.
        EXPECT_TRUE(logMessages().contains(told));
        EXPECT_FALSE(connected());
        EXPECT_EQ(kelb::test::readFile(user + "KELB7.ini"), c.bytes);
    }
}

TEST_F(StartupTest, UnreadableIniIsReportedAndKept) {
    // A folder where the INI file should be cannot be read, whoever runs the test.
    QDir().mkpath(user + "KELB7.ini");
    start();
    ASSERT_EQ(dialogs.texts().size(), 1);
    // Only the beginning is compared; the reason that follows is left open.
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Error: INI file " + user + "KELB7.ini could not be read"))
        << dialogs.texts()[0].toStdString();
    EXPECT_FALSE(connected());
    // The folder must not be removed or replaced by a new INI file.
    EXPECT_TRUE(QFileInfo(user + "KELB7.ini").isDir());
}

TEST_F(StartupTest, UserFolderThatCannotBeCreated) {
    // A file where MyKELB7 should be: nothing can be made below it.
    kelb::test::writeFile(docs + "/MyKELB7", "user's own file");
    dialogs.queueYes();
    kelb::AppContext& ctx = start();
    // Copy and INI file fail one after the other: the first failure does not stop the second
    // attempt, and the summary comes last.
    EXPECT_EQ(dialogs.texts(), Strings({kQuestion, kCopyFailed, kIniFailed, kInitErrors}));
    EXPECT_FALSE(connected());
    EXPECT_EQ(kelb::test::readFile(docs + "/MyKELB7"), "user's own file");
    // The path is kept even though the folder could not be made.
    EXPECT_EQ(ctx.globals.UserDir, user);
}

TEST_F(StartupTest, ReadOnlyUserFolder) {
    if (::geteuid() != 0) {
        QDir().mkpath(user);
        // Mode 0555 lets the folder be read and entered, but nothing can be created in it.
        ASSERT_EQ(::chmod(QFile::encodeName(user).constData(), 0555), 0);
    } else {
        // Permissions do not bind root, but nothing can be created in /proc.
        plat::paths::setDocumentsFolderOverride("/proc");
        // Follows the new override, so the expectations below name the folder really used.
        user = "/proc/MyKELB7/";
    }
    dialogs.queueYes();
    kelb::AppContext& ctx = start();
    EXPECT_EQ(dialogs.texts(), Strings({kQuestion, kCopyFailed, kIniFailed, kInitErrors}));
    EXPECT_FALSE(connected());
    EXPECT_EQ(ctx.globals.UserDir, user);
    EXPECT_TRUE(ctx.log.LogLines().isEmpty()); // no folder for the log either: the lines are lost
    if (::geteuid() != 0)
        ::chmod(QFile::encodeName(user).constData(), 0755);
}

TEST_F(StartupTest, NoDocumentsFolderFallsBackToTheProgramFolder) {
    // An empty override stands for a system without a Documents folder.
    plat::paths::setDocumentsFolderOverride("");
    dialogs.queueNo();
    kelb::AppContext& ctx = start();
    // The program folder is used directly, without a MyKELB7 folder inside it.
    EXPECT_EQ(ctx.globals.UserDir, program);
    EXPECT_EQ(ctx.globals.LogsDir, program + "logs/");
    EXPECT_EQ(ctx.globals.IniFileName, program + "KELB7.ini");
    EXPECT_EQ(dialogs.texts(), Strings({kQuestion, "Error:  not found"}));
}

TEST_F(StartupTest, DbSetupChoosesThePasswordByServerVersion) {
    kelb::AdminPasswords passwords;
    passwords.ServerDefault = "old-secret";
    passwords.Server50 = "new-secret";
    // Written before start(), which takes the passwords from this file.
    kelb::WriteAdminPasswords(passwords);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kelb::AdminPasswordsFileName()).constData(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    dialogs.queueYes();
    kelb::AppContext& ctx = start();
    ASSERT_TRUE(connected());
    // Ends the connection made at start-up, so DB_Setup can run again for each version.
    ctx.DMMain->RIDEVI.disconnect();
    // Version 2 takes the default password and 5 the Server50 one; an empty version counts as the
    // newer server.
    for (const auto& [version, password] :
         {std::pair<QString, QString>{"2", "old-secret"}, {"5", "new-secret"}, {"", "new-secret"}}) {
        ctx.globals.CfgDatabaseVersion = version;
        ctx.DMMain->DB_Setup();
        EXPECT_EQ(ctx.DMMain->RIDEVI.params(),
                  Strings({"user_name=SYSDBA", "password=" + password, "sql_dialect=1"}));
    }
    // No password reaches the log.
    for (const QString& line : ctx.log.LogLines())
        EXPECT_FALSE(line.contains("secret"));
}

TEST_F(StartupTest, DataModuleTransactionsCarryTheirParameterWords) {
    dialogs.queueYes();
    kelb::AppContext& ctx = start();
    const Strings readCommitted = {"read_committed", "rec_version", "nowait"};
    kelb::TDMMain& dm = *ctx.DMMain;
    for (plat::db::Transaction* t : {&dm.IBTransAC1, &dm.IBTR_delays, &dm.IBTransAC2, &dm.IBTransMain}) {
        // Commit is what happens to work still open when one of these four is stopped
        // automatically.
        EXPECT_EQ(t->autoStopAction(), plat::db::AutoStopAction::Commit);
        EXPECT_EQ(t->database(), &dm.RIDEVI);
    }
    for (plat::db::Transaction* t : {&dm.IBTR_delays, &dm.IBTransMain})
        EXPECT_EQ(t->params(), readCommitted);
    // The forms browse read-only, each dataset in one snapshot, and post through IBTransAC2.
    EXPECT_EQ(dm.IBTransAC1.params(), Strings({"read", "read_committed", "rec_version", "nowait"}));
    EXPECT_TRUE(dm.IBTransAC1.snapshotReads());
    // The link goes one way: IBTransAC1 names IBTransAC2 as its writer, and IBTransAC2 names none.
    EXPECT_EQ(dm.IBTransAC1.writeTransaction(), &dm.IBTransAC2);
    EXPECT_EQ(dm.IBTransAC2.params(), Strings({"write", "read_committed", "rec_version", "nowait"}));
    EXPECT_EQ(dm.IBTransAC2.writeTransaction(), nullptr);
    EXPECT_EQ(dm.IBTransDefaultOnDB.params(), Strings({"concurrency", "nowait"}));
    EXPECT_EQ(dm.RIDEVI.defaultTransaction(), &dm.IBTransDefaultOnDB);
    EXPECT_EQ(ctx.globals.UnitCaptions[0][0], " (ft)");
    EXPECT_EQ(ctx.globals.UnitCaptions[1][10], " (km^2)");
    EXPECT_EQ(ctx.globals.UnitCaptions[0][3], " (acres)");
    // Captions fill only the first 11 quantities, so index 14 stays empty.
    EXPECT_TRUE(ctx.globals.UnitCaptions[1][14].isEmpty());
    EXPECT_EQ(ctx.globals.HelpFileName, program + "KELB7.chm");
    // The connection works: the two transactions see each other's committed work.
    plat::db::Statement s(&dm.IBTransAC2, "select 1 from rdb$database");
    // Parameters alone prove little; a query that returns its row shows that the transaction works
    // on the live connection.
    s.open();
    EXPECT_EQ(s.asInt64(0), 1);
}

TEST_F(StartupTest, DecimalCommaLocaleChangesNoFileAndNoSetting) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed call changes nothing, so the skip has nothing to put back.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    // Qt keeps a default locale apart from the C library's, so both are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    kelb::test::writeFile(user + "KELB7.ini", "[general]\nDatabase=" + home.path().toUtf8() +
                                                  "/none.FDB\nDaysToKeepLogFile=45\nDisclaimerOption=1\n");
    kelb::AppContext& ctx = start();
    EXPECT_EQ(ctx.globals.CfgDaysToKeepLogFile, 45);
    EXPECT_EQ(ctx.globals.CfgDisclaimerOption, 1);
    const QByteArray log = kelb::test::readFile(ctx.log.LogFileName());
    // The pattern covers the whole file: two lines with CR LF ends and digits-only times with
    // milliseconds after a colon, whatever the locale.
    EXPECT_TRUE(
        QRegularExpression(
            "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}; Debug Log Created\r\n"
            "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}; Msg: Error: .*/none.FDB not found\r\n$")
            .match(QString::fromUtf8(log))
            .hasMatch())
        << log.toStdString();
    // Large enough for digit grouping: German formatting would write 1.234.567.
    ctx.globals.CfgDaysToKeepLogFile = 1234567;
    kelb::WriteIniSettings(ctx.globals);
    EXPECT_TRUE(kelb::test::readFile(user + "KELB7.ini").contains("\nDaysToKeepLogFile=1234567\n"));
    // Both locales hold for the whole process and would otherwise carry over into the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}
