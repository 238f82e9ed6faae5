// Tests of the settings form, driven offscreen: every setting saved and read back, a cancel that leaves the
// INI file as it was, the reconnect on close, "Setup a New Database" with its failures put back, and the
// hand-off of a database to the comparer.
#include "app/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "app/infl_main.h"
#include "app/infl_main_core.h"
#include "app/settings_updates.h"
#include "app/kelb_utils.h"
#include "app/radio_group.h"
#include "app/settings_core.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/user_folders.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/accelerator_check.h"
#include "tests/support/form_gallery.h"
#include "tests/support/peer_process.h"

namespace {

using kelb::test::readFile;
using kelb::test::writeFile;

// Drives the settings form as a user would and then reads the outcome from the scripted dialogs,
// the INI file loaded again from disk, and the globals with the live connection. SetUp writes a
// known set of settings and puts a fresh master database in place; open() then builds the form
// with a fixed clock and, unless realComparer is set, a fake starter that records the command
// line. Anything the form reads while it is shown must therefore be arranged before open() is
// called.
class SettingsFormTest : public kelb::test::AppFormTest {
protected:
    // The base SetUp has to run first, because home, dbPath and the globals used below come from
    // it.
    void SetUp() override {
        AppFormTest::SetUp();
        // Set through a free function and not on the context, so it would outlast this fixture if
        // TearDown did not clear it.
        plat::paths::setConfigFolderOverride(home.filePath("config"));
        g().UserDir = home.path() + "/";
        g().UserBackupDir = home.filePath("backup") + "/";
        g().TempDir = home.filePath("temp") + "/";
        g().IniFileName = home.filePath("KELB7.ini");
        g().CfgDatabaseVersion = "5";
        g().CfgDaysToKeepLogFile = 30;
        g().CfgFirebirdBinPath = "/usr/bin/";
        g().CfgBackupDir = g().UserBackupDir;
        g().CfgUpdateDownloadOpt = "Default";
        g().CfgUpdateDownloadPath = home.filePath("downloads");
        g().CfgUpdateDatabaseFile = dbPath;
        // Copies the globals into the INI file, which the form reads when it is shown. A global
        // changed after this line is not in the file, so tests that need the form to see such a
        // change call this again.
        kelb::WriteIniSettings(g());
        master = g().ExeDir + "KELB7_MASTER5.FDB";
        // A fresh copy for each test, as several tests delete or overwrite the master. If the copy
        // fails, the fatal assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_MASTER5.FDB"), master));
        // The fixed time makes the archive name predictable: 8 March 2026, 14:05 becomes
        // Archived_DB_2026-03-08-14-05.FDB.
        now = QDateTime(QDate(2026, 3, 8), QTime(14, 5));
    }
    void TearDown() override {
        // The form was built on the context of the base fixture, so it is destroyed before that
        // fixture is torn down.
        form.reset();
        AppFormTest::TearDown();
        plat::paths::clearConfigFolderOverride();
    }

    // Replaces the form of an earlier call, so a reference returned by that call dangles
    // afterwards. Tests that open the form twice take a new reference each time. A main form is
    // passed in by tests that look at its status bar or toggle button.
    TfrmSettings& open(TfrmMain* mainForm = nullptr) {
        form = std::make_unique<TfrmSettings>(*context);
        if (mainForm)
            mainForm->watchSettings(*form);
        // Reads the member when the form asks for the time, not when the form is opened.
        form->clock = [this] { return now; };
        // Both this flag and the hook are settled here, so realComparer has to be set before
        // open(). With the flag set, the form keeps its own way of starting the program.
        if (!realComparer)
            form->startComparer = [this](const QString& program, const QStringList& arguments, qint64*) {
                // Program and arguments go into one flat list, so one start reads as program,
                // "-ini", INI path. Nothing is cleared between starts; a test that looks at a
                // second start clears the list itself.
                started << program << arguments;
                return startSucceeds;
            };
        form->show();
        // Delivers the events that show() queued before a test touches a widget.
        QCoreApplication::processEvents();
        return *form;
    }
    qint64 projects() { return scalar("select count(*) from PROJECTS"); }
    // Loads from disk at each call, so a test sees what the form really wrote and not an earlier
    // state.
    plat::ini::IniFile ini() { return plat::ini::IniFile::load(g().IniFileName); }

    std::unique_ptr<TfrmSettings> form;
    // Path of the database that "Setup a New Database" copies from, beside the program.
    QString master;
    QDateTime now;
    QStringList started;
    // What the fake starter answers; false plays a program that could not be started.
    bool startSucceeds = true;
    /// Whether the form starts the comparer program itself.
    bool realComparer = false;
};

// The 30 days, "Default" and the update database are the values SetUp wrote, so they show that the
// form was filled from the settings and not from widget defaults.
TEST_F(SettingsFormTest, ShowsTheSettingsOnTheFirstPage) {
    auto& f = open();
    EXPECT_EQ(f.windowTitle(), "Settings");
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.edtDB->text(), dbPath);
    EXPECT_EQ(f.edtDBAlt->text(), altPath);
    EXPECT_TRUE(f.chkConnectOnExit->isChecked());
    EXPECT_EQ(f.RGDisclaimer->itemIndex(), 1);
    EXPECT_EQ(f.cxSpinDaysKeepLog->value(), 30);
    EXPECT_EQ(f.RGUpdates->itemIndex(), 1);
    EXPECT_EQ(f.ComboBox4->currentText(), "Default");
    EXPECT_EQ(f.edtDBUpdate->text(), dbPath);
    EXPECT_EQ(f.DatabaseAtShow, dbPath);
    EXPECT_FALSE(f.SaveOnClose);
    QStringList tabs;
    for (int i = 0; i < f.PageControl1->count(); ++i)
        tabs << f.PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"General", "Backup", "Updates", "Update Database", "Setup a New Database"}));
}

// The edits differ from what SetUp wrote, for example 45 days against 30 and "Alternate" against
// "Default", so a setting that is not saved shows its old value. The main database path is left
// alone, which keeps a reconnect out of this test.
TEST_F(SettingsFormTest, EverySettingIsSavedAndReadBack) {
    auto& f = open();
    f.edtDBAlt->setText(home.filePath("other.FDB"));
    f.chkDebug->setChecked(true);
    f.chkShowToggle->setChecked(true);
    f.chkCustomExport->setChecked(true);
    f.RGDisclaimer->setItemIndex(0);
    f.cxSpinDaysKeepLog->setValue(45);
    f.chkNeverDelLog->setChecked(true);
    // Never deleting logs disables the day count, yet the 45 entered before must still reach the
    // file.
    EXPECT_FALSE(f.cxSpinDaysKeepLog->isEnabled());
    f.edtPathFirebirdBin->setText("/opt/firebird/bin/");
    f.edtBackupDir->setText(home.filePath("my backups") + "/");
    f.RGUpdates->setItemIndex(2);
    f.ComboBox4->setCurrentText("Alternate");
    // The percent sequence must come back literally; a reader or writer that treated it as an
    // escape would turn it into a space.
    f.edtAltProgUpdateFolder->setText(home.filePath("dl%20") + "/");
    f.edtDBUpdate->setText(altPath);
    f.btnClose->click();
    EXPECT_FALSE(f.isVisible());
    // Streams the unexpected dialog texts into the failure message, so that a failing run shows
    // what the form complained about.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();

    const plat::ini::IniFile file = ini();
    const std::pair<const char*, QString> expected[] = {
        {"General/Database", dbPath},
        {"General/DatabaseAlt", home.filePath("other.FDB")},
        {"General/Debug", "YES"},
        {"General/ShowToggle", "YES"},
        {"General/CustomExport", "YES"},
        {"General/DisclaimerOption", "0"},
        {"General/DaysToKeepLogFile", "45"},
        {"General/NeverDeleteLogFiles", "YES"},
        {"General/KELBUpdates", "2"},
        {"Backup/PathFirebirdBin", "/opt/firebird/bin/"},
        {"Backup/BackupDir", home.filePath("my backups") + "/"},
        {"Update/UpdateDownloadOpt", "Alternate"},
        {"Update/UpdateDownloadAlterPath", home.filePath("dl%20") + "/"},
        {"Update/UpdateDatabaseFileName", altPath},
    };
    for (const auto& [key, value] : expected) {
        // Splits the table key into section and name, so "General/Debug" reads Debug from
        // [General]. The expected values are not split and may contain slashes.
        const QStringList parts = QString::fromLatin1(key).split('/');
        EXPECT_EQ(file.readString(parts[0], parts[1]), value) << key;
    }
    // Saving has to update the running program's globals as well as the file.
    EXPECT_TRUE(g().CfgDebug);
    EXPECT_EQ(g().CfgUpdatesOption, 2);

    // Shown again, the form holds what was saved.
    auto& again = open();
    // These values come from a newly built form, not from widgets left over from the edits above.
    EXPECT_EQ(again.edtDBAlt->text(), home.filePath("other.FDB"));
    EXPECT_EQ(again.cxSpinDaysKeepLog->value(), 45);
    EXPECT_EQ(again.ComboBox4->currentText(), "Alternate");
    EXPECT_TRUE(again.chkNeverDelLog->isChecked());
}

TEST_F(SettingsFormTest, CancelLeavesTheIniFileByteForByteAndNoKeepsTheEdits) {
    // A hand-edited file: comments, odd case and spacing, a key nobody knows.
    const QByteArray text = "; my settings\r\n[general]\r\nDatabase = " + dbPath.toUtf8() +
                            "\r\nDEBUG=no\r\nMyKey=keep me\r\n\r\n[Backup]\r\nBackupDir=/x/\r\n";
    // Replaces the file SetUp wrote while the globals keep their values. Any rewrite by the form
    // would probably disturb the mixed case, the spacing or the comment, and the byte comparison
    // at the end would show it.
    writeFile(g().IniFileName, text);
    const QString before = g().CfgDatabase;
    auto& f = open();
    f.edtDB->setText(altPath);
    f.chkDebug->setChecked(true);

    // Answering No to the question refuses the close: the form stays open with both edits still in
    // its widgets.
    dialogs.queueNo();
    f.btnCloseNoSave->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.edtDB->text(), altPath);
    EXPECT_TRUE(f.chkDebug->isChecked());

    dialogs.queueYes();
    // Takes the window's own close path and not the button, and must lead to the same question;
    // hence the same text is expected twice below.
    f.close(); // the window's close box asks the same
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dialogs.texts(), (QStringList{kelb::kMsgCancelChanges, kelb::kMsgCancelChanges}));
    EXPECT_EQ(readFile(g().IniFileName), text);
    // The edits must not have leaked into the globals or the connection either, even though the
    // form held another database path.
    EXPECT_EQ(g().CfgDatabase, before);
    EXPECT_FALSE(g().CfgDebug);
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(db().databaseName(), dbPath);
}

// The range is 10 to 180 days. A stored 5 is raised to 10 and a stored 500 lowered to 180, while
// both ends and 77 pass unchanged.
TEST_F(SettingsFormTest, DaysToKeepTheLogAreKeptInTheirRange) {
    const std::pair<int, QString> cases[] = {{5, "10"}, {500, "180"}, {10, "10"}, {180, "180"}, {77, "77"}};
    for (const auto& [days, saved] : cases) {
        g().CfgDaysToKeepLogFile = days;
        // Puts the out-of-range value into the INI file, so the form meets it while loading and
        // not through its spin box.
        kelb::WriteIniSettings(g());
        auto& f = open();
        f.btnClose->click();
        EXPECT_EQ(ini().readString("General", "DaysToKeepLogFile"), saved) << days;
    }
    auto& f = open();
    // The same limit from the other side: a spin box cuts a value above its maximum down to it, so
    // 500 is saved as 180.
    f.cxSpinDaysKeepLog->setValue(500);
    f.btnClose->click();
    EXPECT_EQ(ini().readString("General", "DaysToKeepLogFile"), "180");
}

// Walks through an unchanged path, a changed path with connecting switched off, and changed paths
// with it on. The steps build on each other, since each leaves its settings and connection to the
// next.
TEST_F(SettingsFormTest, SaveConnectsAChangedDatabaseOnlyWhenAskedTo) {
    TfrmMain mainForm(*context);
    // Unchanged path: written, not reconnected.
    g().CurrentProjectID = 7;
    open(&mainForm).btnClose->click();
    // The 7 serves as a marker: a changed database sets the current project to -1, so a surviving
    // 7 shows that nothing was switched.
    EXPECT_EQ(g().CurrentProjectID, 7);
    EXPECT_FALSE(logged("Settings: connected to " + dbPath));

    // Changed, but "Try to connect" unchecked: saved, still on the old database.
    auto& f = open(&mainForm);
    f.edtDB->setText(altPath);
    f.chkConnectOnExit->setChecked(false);
    f.btnClose->click();
    // The file names the new database while the connection stays on the old one. The current
    // project is dropped all the same, although nothing was reconnected.
    EXPECT_EQ(ini().readString("General", "Database"), altPath);
    EXPECT_EQ(db().databaseName(), dbPath);
    EXPECT_EQ(g().CurrentProjectID, -1);

    // Changed back and connected.
    auto& back = open(&mainForm);
    back.edtDB->setText(dbPath);
    back.btnClose->click();
    EXPECT_FALSE(db().connected() && db().databaseName() != dbPath);
    auto& to = open(&mainForm);
    to.edtDB->setText(altPath);
    // Set by hand so that the reset to 0 on connecting can be seen.
    g().AltDatabaseActive = 1;
    to.btnClose->click();
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(db().databaseName(), altPath);
    EXPECT_EQ(g().AltDatabaseActive, 0);
    // Panel 1 of this status bar holds the database path, so the main form must have heard of the
    // new connection.
    EXPECT_EQ(mainForm.StatusBar1->panelText(1), altPath);
    EXPECT_TRUE(logged("Settings: connected to " + altPath));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

// The chosen path is saved, the connect fails, and then the INI file, the global, the connection
// and the status bar must all be back on the previous database. The form closes nevertheless.
TEST_F(SettingsFormTest, ADatabaseThatDoesNotOpenIsResetToThePreviousOne) {
    TfrmMain mainForm(*context);
    const QString broken = home.filePath("broken.FDB");
    // The file exists but has no database content, so the failure comes from opening it and not
    // from a path that leads nowhere.
    writeFile(broken, "not a database");
    auto& f = open(&mainForm);
    f.edtDB->setText(broken);
    f.btnClose->click();
    // Fatal, because the next lines index the first text.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Error "));
    // The database error stands between these two parts and its wording is not fixed here, so the
    // start and the end are compared separately.
    EXPECT_TRUE(dialogs.texts()[0].endsWith(
        " when connecting to specified db. Will reset databasename to previous database. "));
    EXPECT_EQ(ini().readString("General", "Database"), dbPath);
    EXPECT_EQ(g().CfgDatabase, dbPath);
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(db().databaseName(), dbPath);
    EXPECT_EQ(mainForm.StatusBar1->panelText(1), dbPath);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(SettingsFormTest, ADamagedIniFileIsReportedAndSavingKeepsTheSettingsInUse) {
    QByteArray text = readFile(g().IniFileName);
    // The number becomes a word in the file while the globals still hold 30 from SetUp.
    text.replace("DaysToKeepLogFile=30", "DaysToKeepLogFile=thirty");
    writeFile(g().IniFileName, text);
    auto& f = open();
    // The report has already appeared while the form was being shown, before anything was clicked.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains("'thirty' is not a valid integer value"))
        << dialogs.texts()[0].toStdString();
    EXPECT_EQ(f.edtDB->text(), dbPath);
    f.btnClose->click();
    EXPECT_EQ(ini().readString("General", "Database"), dbPath);
    EXPECT_EQ(ini().readString("General", "DatabaseAlt"), altPath);
    // Saving writes the 30 still in use over the unreadable word, which repairs the entry; the two
    // database paths survive too.
    EXPECT_EQ(ini().readString("General", "DaysToKeepLogFile"), "30");
}

TEST_F(SettingsFormTest, F11ShowsTheHiddenDownloadButton) {
    auto& f = open();
    f.edtDB->setFocus();
    // Tests isHidden() and not isVisible(): the button lies on a page that is not the current tab,
    // so it would count as not visible in either state.
    EXPECT_TRUE(f.UpdatesPage->btnDownLoadDebug->isHidden());
    // Calls the handler directly, without sending a key event.
    f.FormKeyDown();
    EXPECT_FALSE(f.UpdatesPage->btnDownLoadDebug->isHidden());
}

TEST_F(SettingsFormTest, BrowseAndSelectFolderFillTheirEdits) {
    auto& f = open();
    dialogs.queuePath(altPath);
    f.btnBrowseFileNameDBUpdate->click();
    EXPECT_EQ(f.edtDBUpdate->text(), altPath);
    // An empty path is how the scripted dialog plays a cancel, and a cancel must leave the edit as
    // it was.
    dialogs.queuePath(QString()); // cancelled
    f.btnBrowseFileNameDB->click();
    EXPECT_EQ(f.edtDB->text(), dbPath);
    EXPECT_EQ(dialogs.shown().back().text, home.path());
    dialogs.queuePath(home.filePath("fb"));
    f.btnBrowseFirebirdPath->click();
    // Compares only the beginning, which leaves room for a separator at the end of the folder.
    EXPECT_TRUE(f.edtPathFirebirdBin->text().startsWith(home.filePath("fb")));
}

// ---------------------------------------------------------------------------------------------
// Setup a New Database

TEST_F(SettingsFormTest, SetupArchivesTheDatabaseCopiesTheMasterAndReconnects) {
    TfrmMain mainForm(*context);
    // This row tells the two databases apart afterwards: the new one must have no projects, and
    // the archive must hold "Kept".
    addProject("Kept");
    g().CurrentProjectID = 3;
    auto& f = open(&mainForm);
    dialogs.queueYes();
    f.btnSetupNewDB->click();
    const QString archive = home.filePath("Archived_DB_2026-03-08-14-05.FDB");
    // The question comes first, then the success message followed by the full archive path, which
    // is built from the fixture's fixed time.
    ASSERT_EQ(dialogs.texts(), (QStringList{kelb::kMsgSetupNewDatabaseQuestion,
                                            QString(kelb::kMsgDatabaseInitializedArchived) + archive}));
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(db().databaseName(), dbPath);
    EXPECT_EQ(projects(), 0);
    EXPECT_EQ(g().CurrentProjectID, -1);
    EXPECT_EQ(mainForm.StatusBar1->panelText(1), dbPath);
    // QFile::copy carries the permissions of its source along, so a read-only master would
    // otherwise leave a database nobody can write to.
    EXPECT_TRUE(QFileInfo(dbPath).permissions() & QFileDevice::WriteOwner);
    // The archive holds the previous database with its rows.
    plat::db::Database old(archive, kelb::test::TestDatabase::params());
    // A connection of its own, beside the program's, so that the archive is checked as a real
    // database and not merely as a file that exists.
    old.connect();
    {
        // The inner block ends the statement and the transaction before the database is
        // disconnected.
        plat::db::Transaction t(&old);
        plat::db::Statement q(&t, "select PR_CODE from PROJECTS");
        q.open();
        ASSERT_FALSE(q.eof());
        // Trimmed so that blank padding of the column does not matter.
        EXPECT_EQ(q.asString(0).trimmed(), "Kept");
        q.close();
        t.commit();
    }
    old.disconnect();
    // The settings and the INI file keep the old name.
    EXPECT_EQ(ini().readString("General", "Database"), dbPath);
}

TEST_F(SettingsFormTest, SetupWithoutAnExistingDatabaseSaysSoAndCopiesTheMaster) {
    // Disconnects before the file is removed, so that no open connection holds it. The form is
    // then opened without a connection.
    db().disconnect();
    QFile::remove(dbPath);
    auto& f = open();
    dialogs.queueYes();
    f.btnSetupNewDB->click();
    // With nothing to archive, the success message is the plain one without an archive path.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{kelb::kMsgSetupNewDatabaseQuestion, kelb::kMsgExistingDatabaseNotFound,
                           kelb::kMsgDatabaseInitialized}));
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(projects(), 0);
}

// Each case stops the setup at a different point, and after each the previous database must be
// connected again with its rows. The cases run in one test, so the loop restores the master and
// removes the archive before arranging the next failure.
TEST_F(SettingsFormTest, SetupFailuresPutThePreviousDatabaseBack) {
    const int project = addProject("Precious");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // Start of the expected error; null means the question is answered No, which also leaves
        // just one dialog instead of two.
        const char* errorStart;
    };
    const QString archive = home.filePath("Archived_DB_2026-03-08-14-05.FDB");
    // The garbage master gets furthest: the old database has been archived and the copy made
    // before opening it fails, so the archive must be renamed back.
    const Case cases[] = {
        {"no master", [&] { QFile::remove(master); }, kelb::kMsgSourceFdbMissing},
        {"answered No", [] {}, nullptr},
        {"archive name taken", [&] { writeFile(archive, "earlier archive"); },
         "Error: the database could not be renamed"},
        {"master is no database", [&] { writeFile(master, "garbage"); }, "Error "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        // QFile::copy does not overwrite, so the master an earlier case may have damaged is
        // removed first.
        QFile::remove(master);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_MASTER5.FDB"), master));
        QFile::remove(archive);
        c.arrange();
        auto& f = open();
        if (c.errorStart)
            dialogs.queueYes();
        else
            dialogs.queueNo();
        f.btnSetupNewDB->click();
        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), c.errorStart ? 2 : 1) << texts.join("\n").toStdString();
        if (c.errorStart) {
            EXPECT_TRUE(texts[1].startsWith(c.errorStart)) << texts[1].toStdString();
        }
        // Still the previous database, connected, with its rows; no archive left behind.
        EXPECT_TRUE(db().connected());
        EXPECT_EQ(db().databaseName(), dbPath);
        // Counts the very row added before the loop: 1 means the old data is back, whereas a fresh
        // copy of the master would give 0.
        EXPECT_EQ(scalar(QString("select count(*) from PROJECTS where PR_ID = %1").arg(project)), 1);
        if (QString(c.what) != "archive name taken") {
            EXPECT_FALSE(QFileInfo::exists(archive));
        } else {
            // An archive that was there before must be neither overwritten nor removed by the
            // failed setup.
            EXPECT_EQ(readFile(archive), "earlier archive");
        }
    }
}

TEST_F(SettingsFormTest, SetupRefusesADatabaseOnAServer) {
    // A host, port and path name instead of a local file. Only the setting changes; the program
    // remains connected to dbPath.
    g().CfgDatabase = "127.0.0.1/3050:/srv/KELB7.FDB";
    kelb::WriteIniSettings(g());
    auto& f = open();
    dialogs.queueYes();
    f.btnSetupNewDB->click();
    // The question is still asked first, and the refusal follows the Yes.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].contains("not on a server"));
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(db().databaseName(), dbPath);
}

// ---------------------------------------------------------------------------------------------
// Update Selected Database: the checks and the hand-off (the comparer's own run is tested with it)

TEST_F(SettingsFormTest, UpdateChecksTheFilesInOrderAndWritesNothingWhenOneIsMissing) {
    const QString program = g().ExeDir + "dravik";
    // Within this test the name hides the fixture's ini() helper; it is the comparer's INI path,
    // not the program's settings file.
    const QString ini = g().TempDir + "KELB7Comp.Ini";
    struct Case {
        QString target;
        bool withMaster;
        bool withProgram;
        const char* message;
    };
    const Case cases[] = {
        {home.filePath("gone.FDB"), true, true, kelb::kMsgTargetMissing},
        {dbPath, false, true, kelb::kMsgMasterMissing},
        {dbPath, true, false, kelb::kMsgComparerMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        // Clears what the previous case left, so that the two flags alone decide which files
        // exist.
        QFile::remove(program);
        QFile::remove(master);
        if (c.withMaster)
            QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_MASTER5.FDB"), master);
        if (c.withProgram)
            writeFile(program, "#!/bin/sh\n");
        auto& f = open();
        f.edtDBUpdate->setText(c.target);
        f.btnUpdateSelectedDB->click();
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_FALSE(QFileInfo::exists(ini));
        EXPECT_TRUE(started.isEmpty());
    }
}

TEST_F(SettingsFormTest, UpdateWritesTheComparerIniAndStartsItAfterDisconnecting) {
    TfrmMain mainForm(*context);
    const QString program = g().ExeDir + "dravik";
    writeFile(program, "#!/bin/sh\n");
    const QString ini = g().TempDir + "KELB7Comp.Ini";
    // An old file with a stale master path and a section of other settings: the path must be
    // replaced and the other section kept.
    writeFile(ini, "[TableDataComparer]\nTableNameMaster=PROJECTS\n[Databases]\nMasterDB=/old\n");

    // Answered No: the INI file stays written, nothing starts, the connection stays.
    auto& f = open(&mainForm);
    f.edtDBUpdate->setText(dbPath);
    dialogs.queueNo();
    f.btnUpdateSelectedDB->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgUpdateDatabaseQuestion});
    // Written before the question is asked, so the file has the new paths even after a No.
    const plat::ini::IniFile written = plat::ini::IniFile::load(ini);
    EXPECT_EQ(written.readString("Databases", "MasterDB"), master);
    EXPECT_EQ(written.readString("Databases", "TargetDB"), dbPath);
    EXPECT_EQ(written.readString("TableDataComparer", "TableNameMaster"), "PROJECTS");
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(db().connected());

    // Yes: the connected database is handed over, and the status bar says so.
    dialogs.queueYes();
    f.btnUpdateSelectedDB->click();
    EXPECT_EQ(started, (QStringList{program, "-ini", ini}));
    // The target is the database the program itself uses, so it must let go of it before the
    // comparer works on it.
    EXPECT_FALSE(db().connected());
    EXPECT_EQ(g().CurrentProjectID, -1);
    EXPECT_EQ(mainForm.StatusBar1->panelText(1), QString(kelb::kNotConnectedText));
    EXPECT_TRUE(mainForm.StatusBar1->notice().contains(dbPath));
    EXPECT_TRUE(logged("Update Database: disconnected from " + dbPath + " for the database update utility."));
    // Toggle connects again, and the notice goes.
    mainForm.btnToggle->click();
    EXPECT_TRUE(db().connected());
    EXPECT_TRUE(mainForm.StatusBar1->notice().isEmpty());
    // The comparer finds the administrator password in this program's owner-only settings file.
    const QFileInfo passwords(kelb::AdminPasswordsFileName());
    EXPECT_TRUE(passwords.exists());
    // Masks out the read bits of group and others; a result of 0 means neither may read the file.
    EXPECT_EQ(passwords.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(SettingsFormTest, UpdateOfAnotherDatabaseKeepsTheConnectionAndAFailedStartReconnects) {
    TfrmMain mainForm(*context);
    const QString program = g().ExeDir + "dravik";
    writeFile(program, "#!/bin/sh\n");
    auto& f = open(&mainForm);
    f.edtDBUpdate->setText(altPath);
    dialogs.queueYes();
    f.btnUpdateSelectedDB->click();
    // mid(1) leaves the program path out and compares just the arguments. The target is not the
    // connected database, so the connection is kept.
    EXPECT_EQ(started.mid(1), (QStringList{"-ini", g().TempDir + "KELB7Comp.Ini"}));
    EXPECT_TRUE(db().connected());

    // Now the target is the connected database, so the form has already disconnected when the
    // start fails and has to connect again.
    startSucceeds = false;
    // Starts and dialogs pile up otherwise, and the count below would include those of the first
    // half.
    started.clear();
    dialogs.clear();
    f.edtDBUpdate->setText(dbPath);
    dialogs.queueYes();
    f.btnUpdateSelectedDB->click();
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[1], "The database update utility could not be started: " + program);
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(mainForm.StatusBar1->panelText(1), dbPath);
}

TEST_F(SettingsFormTest, ItsOwnDatabaseIsConnectedAgainWhenTheUpdateUtilityEnds) {
    TfrmMain mainForm(*context);
    // A stand-in for the utility: it works a moment on the database it was handed, then ends.
    const QString program = g().ExeDir + "dravik";
    const QString ran = home.filePath("comparer ran");
    // The script lives for a second, long enough to see the disconnected state, and then writes
    // its arguments to a file as proof that it ran.
    writeFile(program, QStringLiteral("#!/bin/sh\nsleep 1\necho \"$@\" > '%1'\n").arg(ran).toUtf8());
    // The script has to be executable by its owner, because this time the form starts it for real.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    realComparer = true;
    auto& f = open(&mainForm);
    f.edtDBUpdate->setText(dbPath);
    dialogs.queueYes();
    f.btnUpdateSelectedDB->click();
    EXPECT_FALSE(db().connected());
    EXPECT_EQ(mainForm.StatusBar1->panelText(1), QString(kelb::kNotConnectedText));
    // The settings form is long closed when the utility ends.
    form.reset();
    // qWaitFor keeps the event loop turning, which the notice of the program's end needs; 60
    // seconds is just the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return db().connected(); }, 60000));
    // echo joins the arguments with a blank and adds the newline.
    EXPECT_EQ(readFile(ran), ("-ini " + g().TempDir + "KELB7Comp.Ini\n").toUtf8());
    EXPECT_EQ(db().databaseName(), dbPath);
    EXPECT_EQ(mainForm.StatusBar1->panelText(1), dbPath);
    const QString notice = "Connected again to " + dbPath + ": the database update utility has ended.";
    EXPECT_EQ(mainForm.StatusBar1->notice(), notice);
    EXPECT_TRUE(logged("Update Database: " + notice));
    // The connection is a working one.
    EXPECT_GT(scalar("select count(*) from RDB$RELATIONS"), 0);
}

// Reconnecting has to look the current project up again: it stays selected if its row is still
// there and is cleared if the row was deleted meanwhile. The two paths also check how the status
// bar copes with a long and a short name.
TEST_F(SettingsFormTest, TheCurrentProjectStaysWhenTheUpdateUtilityEndsAndTheStatusBarShowsTheWholePath) {
    // A database deep in the user's documents, as people keep them, and one near the top.
    const QString deep = home.filePath("Documents/Mining Projects/Northern Coalfield 2026/Subsidence "
                                       "Predictions/Longwall Panels East/KELB7.FDB");
    const QString near = home.filePath("Mine/KELB7.FDB");
    // Disconnected before the copies are made, so that the database file is not in use while it is
    // read.
    db().disconnect();
    for (const QString& path : {deep, near}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(QFile::copy(dbPath, path));
    }
    // A stand-in for the utility: it works on the database it was handed until the test lets it end.
    const QString program = g().ExeDir + "dravik";
    const QString go = home.filePath("go");
    // The script looks every 0.1 seconds for the file "go" and ends once it exists, so the test
    // decides how long the database stays handed over.
    writeFile(program,
              QStringLiteral("#!/bin/sh\nwhile [ ! -f '%1' ]; do sleep 0.1; done\n").arg(go).toUtf8());
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    realComparer = true;
    const int project = 77;

    struct Case {
        const char* name;
        QString database;
        bool utilityDeletesTheProject;
    };
    for (const Case& c : {Case{"project kept, deep path", deep, false}, Case{"project kept", near, false},
                          Case{"project deleted", deep, true}}) {
        SCOPED_TRACE(c.name);
        // From the second case on, the connection is still open on the database of the case
        // before.
        if (db().connected())
            db().disconnect();
        db().setDatabaseName(c.database);
        db().connect();
        g().CfgDatabase = c.database;
        // The deep database serves two cases, so project 77 may already be there; matching on
        // PR_ID updates that row instead of violating the key.
        exec(QStringLiteral(
                 "update or insert into PROJECTS (PR_ID, PR_CODE) values (%1, 'Alpha') matching (PR_ID)")
                 .arg(project));
        // A "go" file left from the previous case would let the new script end at once.
        QFile::remove(go);
        TfrmMain mainForm(*context);
        mainForm.show();
        QCoreApplication::processEvents();
        g().CurrentProjectID = project;
        g().CurrentProjectCode = "Alpha";
        mainForm.showCurrentProjectCode("Alpha");
        auto& f = open(&mainForm);
        f.edtDBUpdate->setText(c.database);
        dialogs.queueYes();
        f.btnUpdateSelectedDB->click();
        ASSERT_FALSE(db().connected());
        form.reset();
        if (c.utilityDeletesTheProject) {
            int code = 0;
            // Deletes the row from outside while the program is disconnected, as the utility
            // might; the commit is needed for the program to see it after reconnecting.
            const QString output = kelb::test::runIsql(
                c.database,
                QStringLiteral("delete from PROJECTS where PR_ID = %1;\ncommit;\nquit;\n").arg(project),
                &code);
            ASSERT_EQ(code, 0) << output.toStdString();
        }
        // Lets the script end, which sets off the reconnect.
        writeFile(go, "");
        ASSERT_TRUE(QTest::qWaitFor([&] { return db().connected(); }, 60000));
        QCoreApplication::processEvents();

        if (c.utilityDeletesTheProject) {
            EXPECT_EQ(g().CurrentProjectID, -1);
            EXPECT_EQ(g().CurrentProjectCode, "");
            EXPECT_EQ(mainForm.StatusBar2->panelText(1), "");
        } else {
            EXPECT_EQ(g().CurrentProjectID, project);
            EXPECT_EQ(g().CurrentProjectCode, "Alpha");
            EXPECT_EQ(mainForm.StatusBar2->panelText(1), "Alpha");
        }
        // The database field shows the whole path, or the path shortened in its middle with the
        // whole path as its tooltip.
        EXPECT_EQ(mainForm.StatusBar1->panelText(1), c.database);
        const QLabel* field = mainForm.StatusBar1->panel(1);
        const int room = field->contentsRect().width();
        const QString shown = field->text();
        if (c.database == near) {
            EXPECT_EQ(shown, near);
        } else {
            EXPECT_EQ(field->toolTip(), c.database);
            // Works out the expected text with the label's own font and width, so the check holds
            // whatever fonts the machine has.
            EXPECT_EQ(shown, field->fontMetrics().elidedText(c.database, Qt::ElideMiddle, room));
            // Shortening in the middle must leave the file name readable at the end.
            EXPECT_TRUE(shown.endsWith("KELB7.FDB")) << shown.toStdString();
            EXPECT_GE(room, 400);
        }
        EXPECT_LE(field->fontMetrics().horizontalAdvance(shown), room) << shown.toStdString();
        // The case name becomes part of the picture name: "project kept, deep path" turns into
        // "project-kept-deep-path".
        const auto findings = kelb::test::runFormGallery(
            mainForm, QStringLiteral("main-after-update-utility-%1")
                          .arg(QString::fromLatin1(c.name).replace(", ", "-").replace(' ', '-')));
        EXPECT_TRUE(findings.empty()) << kelb::test::describe(findings).toStdString();
    }
}

TEST_F(SettingsFormTest, EveryButtonOnEveryPageHasAnAcceleratorOfItsOwn) {
    // Installed before the form is opened, so that the manager is there when the form's buttons
    // appear; the unique_ptr removes it at the end of the test.
    const std::unique_ptr<QObject> accelerators(plat::ui::installAcceleratorManager(*qApp));
    auto& f = open();
    EXPECT_EQ(kelb::test::acceleratorProblems(&f), QStringList());
    EXPECT_EQ(f.btnClose->text().remove('&'), "Close and Save");
    // The ampersand before the C makes Alt+C the shortcut; the line above checks that the wording
    // itself is unchanged.
    EXPECT_EQ(f.btnClose->text(), "&Close and Save");
}

} // namespace
