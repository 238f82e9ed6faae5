// The main form on a temporary project database: version record, start-up procedure, menu preconditions,
// Toggle, disclaimer, locale.
#include "app/infl_main.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "app/SPHTMLHelp.h"
#include "app/backupDB.h"
#include "app/disclaimer.h"
#include "app/download_updates.h"
#include "app/infl_main_core.h"
#include "app/kelb_version.h"
#include "app/proj_select.h"
#include "app/projects.h"
#include "app/reports.h"
#include "app/resources.h"
#include "app/settings.h"
#include "platform/db/query.h"
#include "platform/db/update_record.h"
#include "platform/ui/accelerators.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/https_test_server.h"
#include "tests/support/test_files.h"

namespace {

using kelb::test::AppFormTest;

const QString kVersionPath = QStringLiteral("/wp-content/uploads/2025/08/KELB7_update.txt");
// The digits in the file name are the version text the site offers: a test that serves 07000100 as
// the version expects this installer to be fetched.
const QString kInstallerPath = QStringLiteral("/wp-content/uploads/2025/08/KELB7_install_07000100.exe");

/// What a test does with each form the main form opens; records the forms' class names.
struct FormRecorder {
    // Names are in the order of opening, and tests clear the list between commands to see what a
    // single command opened.
    QStringList opened;
    // When this is empty, the form counts as opened and closed again without anything being done
    // in it.
    std::function<void(QDialog&)> drive;

    // The returned function keeps a pointer to this recorder, so the recorder has to outlive the
    // main form. In the fixture it does: the recorder is a member, the forms are locals of the
    // tests.
    kelb::ModalRunner runner() {
        return [this](QDialog& form) {
            QString name = form.objectName();
            // The type decides the name. A placeholder tells which form class it stands for, and a
            // form of no listed type keeps its object name, as "registeredCalculate" does in the
            // factory test.
            if (auto* p = dynamic_cast<TPlaceholderForm*>(&form))
                name = p->formClassName();
            else if (dynamic_cast<TfrmProjSelect*>(&form))
                name = QStringLiteral("TfrmProjSelect");
            else if (dynamic_cast<TfrmProjects*>(&form))
                name = QStringLiteral("TfrmProjects");
            else if (dynamic_cast<TfrmDisclaimer*>(&form))
                name = QStringLiteral("TfrmDisclaimer");
            else if (dynamic_cast<TfrmResources*>(&form))
                name = QStringLiteral("TfrmResources");
            else if (dynamic_cast<TfrmReports*>(&form))
                name = QStringLiteral("TfrmReports");
            else if (dynamic_cast<TfrmBackup*>(&form))
                name = QStringLiteral("TfrmBackup");
            else if (dynamic_cast<TfrmDownloadUpdates*>(&form))
                name = QStringLiteral("TfrmDownloadUpdates");
            else if (dynamic_cast<TfrmSettings*>(&form))
                name = QStringLiteral("TfrmSettings");
            // The name is noted before the drive runs, so the form is on record even if the drive
            // throws, as a failed reference cast would.
            opened << name;
            if (drive)
                drive(form);
            // The result is 0, QDialog::Rejected, whatever the drive clicked. What a form changes
            // must therefore reach the main form through the shared state and not through this
            // value.
            return 0;
        };
    }
};

class MainFormTest : public AppFormTest {
protected:
    // The form is wired to the fixture but not shown, so neither the start-up nor the update check
    // has run. The update connection is assigned here, so a test has to set its certificates
    // before this call; openSucceeds is read later, when a URL is opened.
    std::unique_ptr<TfrmMain> makeForm() {
        auto form = std::make_unique<TfrmMain>(*context);
        form->execModal = recorder.runner();
        form->updateConnection = updates;
        form->openUrl = [this](const QUrl& url) {
            openedUrls << url;
            return openSucceeds;
        };
        return form;
    }
    /// Creates and shows the form as the program start does, and lets the after-show step run.
    std::unique_ptr<TfrmMain> start() {
        auto form = makeForm();
        form->show();
        // The after-show step waits in the event queue, so it does not run until the events are
        // processed; show() alone is not enough.
        QCoreApplication::processEvents();
        return form;
    }
    qint64 versionRows(const QString& version) {
        return scalar(
            QStringLiteral("select count(*) from VERSION_DB where VS_VERSION_APP = '%1'").arg(version));
    }

    FormRecorder recorder;
    QList<QUrl> openedUrls;
    /// Whether the desktop has an application for what the form opens.
    bool openSucceeds = true;
    /// How the forms reach the update site (tests trust their local server here).
    kelb::UpdateConnection updates;
};

TEST(InflMainCore, VersionTextHasFourTwoDigitParts) {
    EXPECT_EQ(kelb::versionTextFrom("7.1.2.15"), "07.01.02.15");
    EXPECT_EQ(kelb::versionTextFrom("7.0.0"), "07.00.00.00");
    EXPECT_EQ(kelb::versionTextFrom(""), "00.00.00.00");
}

// A path with a server name in front cannot be checked on this machine and counts as available. A
// plain path must name an existing file: "/tmp" exists but is a folder, so it is refused.
TEST(InflMainCore, ServerNamesCountAsAvailableLocalFilesMustExist) {
    EXPECT_TRUE(kelb::databaseAvailable("localhost:/data/KELB7.FDB"));
    EXPECT_TRUE(kelb::databaseAvailable("db.example.org/3050:/data/KELB7.FDB"));
    EXPECT_FALSE(kelb::databaseAvailable(""));
    EXPECT_FALSE(kelb::databaseAvailable("/no/such/folder/KELB7.FDB"));
    EXPECT_FALSE(kelb::databaseAvailable("/tmp"));
}

TEST_F(MainFormTest, AnInterruptedUpdateOfTheConnectedDatabaseIsToldAtStartWithTheTwoWaysOn) {
    // The folder ends in a slash because file names are appended to it by plain concatenation.
    g().UserBackupDir = home.filePath("backup") + "/";
    QDir().mkpath(g().UserBackupDir);
    const QString backup = g().UserBackupDir + "KELB7_before_update_20250301101500.gbak";
    kelb::test::writeFile(backup, "backup");
    // A record of another database is none of this program's business.
    plat::db::beginUpdateRecord(altPath, g().UserBackupDir + "KELB7_Alt_before_update_1.gbak",
                                QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    // The time told is the one stored in the record, 10:15:02, and not the 101500 that stands in
    // the backup's name.
    const QString told = "The last update of " + dbPath +
                         " was interrupted on 2025-03-01 10:15:02. The backup " + backup +
                         " holds the database as it was before it.";
    struct Case {
        plat::ui::DialogButton answer;
        const char* form;
    };
    // Yes means running the update again, which opens the settings form on its update page. No
    // means restoring, which opens the backup form on its restore page.
    for (const Case& c : {Case{plat::ui::DialogButton::Yes, "TfrmSettings"},
                          Case{plat::ui::DialogButton::No, "TfrmBackup"}}) {
        SCOPED_TRACE(c.form);
        // The record is begun anew for each answer, so that the Yes of the first pass, which is
        // kept in the record, does not carry over into the second.
        plat::db::beginUpdateRecord(dbPath, backup, QDateTime(QDate(2025, 3, 1), QTime(10, 15, 2)));
        // The settings form of the case before read the (missing) INI file's defaults.
        g().CfgDisclaimerOption = 1;
        g().CfgUpdatesOption = 1;
        dialogs.clear();
        recorder.opened.clear();
        // The answer is queued before the start, because the question comes up while start() is
        // still running.
        dialogs.queueButton(c.answer);
        QString chosen;
        // The page and the file name are read while the form is open; by the time start() returns,
        // the form has been closed.
        recorder.drive = [&](QDialog& form) {
            form.show();
            QCoreApplication::processEvents();
            if (auto* settings = dynamic_cast<TfrmSettings*>(&form)) {
                EXPECT_EQ(settings->PageControl1->currentWidget(), settings->tsUpdateDatabase);
                chosen = settings->edtDBUpdate->text();
            } else if (auto* restore = dynamic_cast<TfrmBackup*>(&form)) {
                EXPECT_EQ(restore->PageControl1->currentWidget(), restore->tsRestore);
                chosen = restore->edtRestoreFile->text();
            }
            form.hide();
        };
        auto form = start();
        // front() on an empty list is undefined, so a missing question has to end the test here.
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().front().text, told);
        EXPECT_EQ(dialogs.shown().front().captions,
                  (QStringList{"Run the update again", "Restore the backup"}));
        EXPECT_EQ(recorder.opened, QStringList{c.form});
        // The settings form must be given the database to update and the backup form the backup to
        // restore, each filled in without the user choosing a file.
        EXPECT_EQ(chosen, c.answer == plat::ui::DialogButton::Yes ? dbPath : backup);
        // The answer to run it again is kept with the record: the update utility asks no more.
        const auto record = plat::db::findInterruptedUpdate(g().UserBackupDir, dbPath);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->runAgainChosen, c.answer == plat::ui::DialogButton::Yes);
    }
    // Without a record of its database the start asks nothing.
    for (const QString& record : QDir(g().UserBackupDir).entryList({"KELB7_before*.update"}, QDir::Files))
        QFile::remove(g().UserBackupDir + record);
    // The pattern above takes names beginning with KELB7_before, which leaves out names such as
    // KELB7_Alt_before_update_1. The two options are set again because the forms opened before may
    // have changed them.
    g().CfgDisclaimerOption = 1;
    g().CfgUpdatesOption = 1;
    dialogs.clear();
    recorder.opened.clear();
    auto form = start();
    EXPECT_TRUE(dialogs.texts().filter("was interrupted").isEmpty())
        << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST_F(MainFormTest, MenuBarHoldsTheMenusInOrderWithTheirItemsContextsAndPreconditions) {
    using MP = kelb::MenuPrecondition;
    struct Item {
        const char* caption; // "-" for a separator line
        const char* name;
        int helpContext;
        MP precondition;
    };
    // The table gives the menus from left to right and their items from top to bottom, separators
    // included, so a moved, added or dropped item fails the test. An item without a help topic has
    // context 0.
    const std::vector<std::pair<QString, std::vector<Item>>> expected = {
        {"Projects",
         {{"Manage Projects", "mnuDefineProject", 1100, MP::DatabaseFile},
          {"Manage Scenarios", "mnuScenarios", 1200, MP::CurrentProject},
          {"Select Project", "mnuSelectProject", 1300, MP::DatabaseFile},
          {"-", "", 0, MP::None},
          {"Exit Program", "ExitProgram1", 1400, MP::None}}},
        {"Analysis",
         {{"Calculate...", "Calculate1", 2100, MP::CurrentProject},
          {"Calibrate...", "Calibration1", 2200, MP::CurrentProject}}},
        {"Parameters", {{"Regional Parameters", "mnuRegional", 0, MP::DatabaseFile}}},
        {"Tools",
         {{"Profile Function Method", "mnuProfileFunctionMethod", 4100, MP::CurrentProject},
          {"Supercritical Subsidence Factor", "mnuSSF", 0, MP::CurrentProject},
          {"Edge Effect Offset", "mnuEdgeEffect", 0, MP::CurrentProject},
          {"Percent Hardrock", "mnuHardrock", 0, MP::CurrentProject}}},
        {"Reports", {{"Scenario Reports", "mnuInflFuncReports", 0, MP::CurrentProject}}},
        {"Options",
         {{"Settings", "Settings1", 5100, MP::None},
          {"Backup / Restore Database", "BackupRestoreDatabase1", 5200, MP::None}}},
        {"Help",
         {{"Context Sensitive Help (press F1)", "ContextSensitiveHelppressF11", 6100, MP::None},
          {"KELB Users Manual (PDF)", "reeSpecUsersManual1", 6200, MP::None},
          {"Resource Files", "ResourceFiles1", 6250, MP::None},
          {"-", "", 0, MP::None},
          {"Latest Updates", "N9", 6300, MP::None},
          {"Disclaimer", "Disclaimer1", 6400, MP::None},
          {"-", "", 0, MP::None},
          {"About", "About1", 6500, MP::None}}},
    };
    // The form is not shown and no accelerator manager is installed, so the captions are compared
    // without any & in them.
    auto form = makeForm();
    const QList<QAction*> menus = form->MainMenu1->actions();
    ASSERT_EQ(menus.size(), qsizetype(expected.size()));
    for (qsizetype m = 0; m < menus.size(); ++m) {
        const auto& [title, items] = expected[size_t(m)];
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(menus[m]->text(), title);
        ASSERT_NE(menus[m]->menu(), nullptr);
        const QList<QAction*> actions = menus[m]->menu()->actions();
        // The sizes must agree before the loop, which uses one index for both the actions and the
        // expected items.
        ASSERT_EQ(actions.size(), qsizetype(items.size()));
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const Item& item = items[size_t(i)];
            SCOPED_TRACE(item.caption);
            if (QLatin1String(item.caption) == QLatin1String("-")) {
                EXPECT_TRUE(actions[i]->isSeparator());
                // A separator has no name, help context or precondition, so the remaining checks
                // do not apply to it.
                continue;
            }
            EXPECT_EQ(actions[i]->text(), QLatin1String(item.caption));
            EXPECT_EQ(actions[i]->objectName(), QLatin1String(item.name));
            EXPECT_EQ(kelb::helpContext(actions[i]), item.helpContext);
            EXPECT_EQ(form->menuItem(item.name), actions[i]);
            // What the command checks before its form opens.
            const auto def =
                std::find_if(kelb::kMainMenu.begin(), kelb::kMainMenu.end(),
                             [&](const kelb::MenuItemDef& d) { return std::strcmp(d.name, item.name) == 0; });
            // The definition is dereferenced on the next line, so an item that is not in kMainMenu
            // has to stop the test here.
            ASSERT_NE(def, kelb::kMainMenu.end());
            EXPECT_EQ(def->precondition, item.precondition);
        }
    }
}

TEST_F(MainFormTest, FirstStartOfAVersionRecordsItOnceAndRunsTheStartUpProcedure) {
    const QString version = kelb::versionTextFrom(kelb::programVersion());
    // A row of an older version makes this an upgrade: the start must add its own row and leave
    // this one, which gives the two rows counted at the end.
    exec("insert into VERSION_DB (VS_VERSION_DB, VS_VERSION_APP, VS_COMMENT) values (1, '06.09.00.00', '')");
    // A project restored with its own key, above the generator: the start-up procedure moves it on.
    exec("insert into PROJECTS (PR_ID, PR_CODE) values (500, 'Restored')");
    // With the generator at 3 and a project keyed 500, generated keys would in time run into the
    // restored one. The start must lift the generator to at least 500.
    exec("set generator GEN_projects_ID to 3");

    {
        auto form = start();
        EXPECT_EQ(form->VersionText, version);
        EXPECT_EQ(form->StatusBar1->panelText(0), version);
        EXPECT_EQ(form->StatusBar1->panelText(1), dbPath);
        EXPECT_EQ(g().CurrentProjectID, -1);
        EXPECT_TRUE(logged("Initialize DB: Insert New Exe Version Completed"));
        EXPECT_TRUE(logged("Initialize DB: AutoExec Completed."));
        EXPECT_TRUE(logged("*** KELB7 Application Connected to " + dbPath));
        // The log is written even while its memo is hidden; the next check finds the start message
        // in the hidden memo.
        EXPECT_FALSE(form->aLogMemo->isVisible());
        EXPECT_TRUE(form->aLogMemo->toPlainText().contains("; Msg: *** KELB7 Application Started."));
    }
    EXPECT_EQ(versionRows(version), 1);
    // gen_id with a step of 0 reads the generator without moving it on.
    EXPECT_GE(scalar("select gen_id(GEN_projects_ID, 0) from rdb$database"), 500);

    // The first form and its memo are gone once the block ends, so the log is detached from the
    // memo before a second form is made.
    context->log.setMemo(nullptr);
    { auto again = start(); }
    // The second start finds its version already recorded and adds nothing: still one row for this
    // version, two in all.
    EXPECT_EQ(versionRows(version), 1);
    EXPECT_EQ(scalar("select count(*) from VERSION_DB"), 2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

TEST_F(MainFormTest, NotConnectedDatabaseIsLeftAloneAndTheAfterShowStepStillRuns) {
    // The connection is closed before the form is made, so the form has to start without a
    // database.
    db().disconnect();
    auto form = start();
    EXPECT_TRUE(logged("Initialize DB: Database not connected - version not recorded, AutoExec not run."));
    EXPECT_TRUE(logged("*** KELB7 Application not connected to " + dbPath));
    EXPECT_FALSE(logged("*** KELB7 Application Connected to " + dbPath));
    // The missing connection is no error: the start goes on to its last step and shows no box,
    // with the status bar naming the state.
    EXPECT_TRUE(form->AfterShowDone);
    EXPECT_EQ(form->StatusBar1->panelText(1), kelb::kNotConnectedText);
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // A first start whose question was answered No leaves no database named at all.
    form.reset();
    // With the path emptied as well, the log needs a message of its own, since there is no name to
    // put after "not connected to".
    g().CfgDatabase.clear();
    auto again = start();
    EXPECT_TRUE(logged("*** KELB7 Application not connected: no database is set"));
}

TEST_F(MainFormTest, FailingStartUpProcedureIsRolledBackAndReported) {
    // The procedure is replaced by one that raises an exception, so the start-up fails inside the
    // database and not in the program.
    exec("recreate procedure RUN_AUTO_EXEC as begin exception KELB_NOT_FOUND 'start-up failed'; end");
    auto form = start();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Error: ")) << dialogs.texts()[0].toStdString();
    // A transaction left open here would carry the failed start-up into later work on the same
    // connection.
    EXPECT_FALSE(context->DMMain->IBTransAC2.inTransaction());
    // The rest of the show did not run: no after-show step.
    EXPECT_FALSE(logged("WmAfterShow: 0"));
}

TEST_F(MainFormTest, AfterShowStepChecksForUpdatesOnlyWhenTheSettingAsksForIt) {
    kelb::test::HttpsTestServer server;
    ASSERT_TRUE(server.running());
    server.setFile(kVersionPath, "07000000");
    g().CfgUpdateHost = server.host();
    // Options 1 and 2 both mean no check at this start. The step itself still runs and logs, so
    // the proof is that the server has received no request after both passes.
    for (const int option : {1, 2}) {
        g().CfgUpdatesOption = option;
        // The form of the pass before has been destroyed along with its memo, so the log must let
        // go of it first.
        context->log.setMemo(nullptr);
        auto form = start();
        EXPECT_TRUE(logged("WmAfterShow: 0"));
        EXPECT_TRUE(logged("Updates (AfterShow): Checking for updates"));
        EXPECT_FALSE(logged("Updates (AfterShow): Updates are not available"));
        EXPECT_TRUE(form->AfterShowDone);
    }
    EXPECT_TRUE(server.requests().isEmpty());

    g().CfgUpdatesOption = 0;
    // The certificates are not needed until now, as this is the first start that contacts the
    // server. They must be in place before start() hands the connection to the form.
    updates.trustedCertificates = server.certificates();
    context->log.setMemo(nullptr);
    auto form = start();
    EXPECT_EQ(server.requests().size(), 1);
    // Both sides read 07000000, so the site has nothing newer and no form opens; the server's
    // version is kept in ServerVersion all the same.
    EXPECT_TRUE(logged("Updates: Server version:  07000000"));
    EXPECT_TRUE(logged("Updates: Desktop version: 07000000"));
    EXPECT_TRUE(logged("Updates (AfterShow): Updates are not available"));
    EXPECT_TRUE(form->StatusBar2->notice().isEmpty());
    EXPECT_EQ(g().ServerVersion, "07000000");
    EXPECT_TRUE(recorder.opened.isEmpty());
}

// Closing the window while its update check runs is refused, as in every window with a run on its
// stack; the check ends as it would have, and the window closes once it has.
TEST_F(MainFormTest, TheWindowDoesNotCloseWhileItsUpdateCheckRuns) {
    kelb::test::HttpsTestServer server;
    ASSERT_TRUE(server.running());
    server.setFile(kVersionPath, "07000000");
    // The answer comes in pieces over more than a second.
    server.setRoute(kVersionPath, {{"chunk", 2}, {"delay", 0.3}});
    g().CfgUpdateHost = server.host();
    g().CfgUpdatesOption = 0;
    updates.trustedCertificates = server.certificates();
    auto form = makeForm();
    // Each flag starts at the value that would fail the test, so a timer that does not fire cannot
    // pass for a refused close.
    bool tried = false, visibleAfterClose = false, shutDownThen = true;
    // The timer can fire during the check because the form keeps handling events while it waits
    // for the server.
    QTimer::singleShot(200, form.get(), [&] {
        tried = true;
        EXPECT_EQ(form->StatusBar2->notice(), "Checking for updates...");
        form->close();
        visibleAfterClose = form->isVisible();
        shutDownThen = logged("*** KELB7 Shutting down - Locale Restored.");
    });
    form->show();
    // The check runs to its end inside this call, so the log lines and AfterShowDone can be tested
    // right after it.
    QCoreApplication::processEvents();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(shutDownThen);
    EXPECT_TRUE(form->AfterShowDone);
    EXPECT_TRUE(logged("Updates: Server version:  07000000"));
    EXPECT_TRUE(logged("Updates (AfterShow): Updates are not available"));
    EXPECT_TRUE(form->isVisible());
    // The same call that was refused during the check must work now, and the shutdown line appears
    // with this close, not with the earlier one.
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(logged("*** KELB7 Shutting down - Locale Restored."));
}

TEST_F(MainFormTest, NewerVersionOnTheSiteOffersTheDownloadWhichSavesTheInstaller) {
    kelb::test::HttpsTestServer server;
    ASSERT_TRUE(server.running());
    // 07000100 is above the program's 07000000, which makes the site's version the newer one.
    server.setFile(kVersionPath, "07000100");
    server.setFile(kInstallerPath, QByteArray(100000, 'i'));
    QTemporaryDir downloads;
    g().CfgUpdateHost = server.host();
    // With the "Alternate" option the installer goes to the folder set on the next line, here a
    // temporary one, where the test reads it back.
    g().CfgUpdateDownloadOpt = QStringLiteral("Alternate");
    g().CfgUpdateDownloadPath = downloads.path();
    g().CfgUpdatesOption = 0;

    updates.trustedCertificates = server.certificates();
    auto form = makeForm();
    // The drive plays the user: it shows the form, waits up to 20 s for the transfer to end and
    // closes it. The reference cast throws if some other form was opened.
    recorder.drive = [](QDialog& dialog) {
        auto& download = dynamic_cast<TfrmDownloadUpdates&>(dialog);
        download.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return download.downloadEnded(); }, 20000));
        download.btnClose->click();
    };
    // The first round answers No, and the recorder must then have no form: being offered an update
    // does not start a download.
    dialogs.queueNo();
    form->show();
    QCoreApplication::processEvents();
    // "No": nothing is downloaded.
    EXPECT_TRUE(logged("Updates (AfterShow): Updates are available"));
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgUpdatesAvailable});
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_FALSE(logged("Updates (AfterShow): User Selected to download Updates"));

    dialogs.clearShown();
    dialogs.queueYes();
    // The step is called directly to run a second time on the same form, so the question is asked
    // again and this time gets Yes.
    form->WmAfterShow();
    EXPECT_TRUE(logged("Updates (AfterShow): User Selected to download Updates"));
    EXPECT_EQ(recorder.opened, QStringList{"TfrmDownloadUpdates"});
    EXPECT_TRUE(g().DownloadCompleted);
    // All 100000 bytes are compared, so a file cut short would not pass as a finished download.
    EXPECT_EQ(kelb::test::readFile(downloads.filePath("KELB7_install_07000100.exe")),
              QByteArray(100000, 'i'));
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgUpdatesAvailable});
}

TEST_F(MainFormTest, AnUnreachableSiteIsReportedAndTheStartGoesOn) {
    // The port is one the test server reports as free, so nothing is expected to answer there and
    // the connection fails.
    g().CfgUpdateHost = QStringLiteral("127.0.0.1:%1").arg(kelb::test::HttpsTestServer::freePort());
    g().CfgUpdatesOption = 0;
    auto form = start();
    // An unreachable site shows one box and is then treated like "no update": the step finishes
    // and ServerVersion stays empty.
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgUpdateNoAccess});
    EXPECT_TRUE(logged(QStringLiteral("Updates: ") + kelb::kMsgUpdateNoAccess));
    EXPECT_TRUE(logged("Updates (AfterShow): Updates are not available"));
    EXPECT_TRUE(form->AfterShowDone);
    EXPECT_TRUE(g().ServerVersion.isEmpty());
}

TEST_F(MainFormTest, WithoutAnUpdateSiteTheStartAsksNobodyAndShowsNoBox) {
    // An empty host is a different case from an unreachable one: the reason goes to the log, but
    // the user gets no box.
    g().CfgUpdateHost.clear();
    g().CfgUpdatesOption = 0;
    auto form = start();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Updates: ") + kelb::kMsgUpdateNoHost));
    EXPECT_TRUE(logged("Updates (AfterShow): Updates are not available"));
    EXPECT_TRUE(form->AfterShowDone);
}

TEST_F(MainFormTest, NumberFormatsAreUsWhileTheFormLivesAndRestoredOnClose) {
    // The default is made German first, where 1.5 is written "1,5", so the "1.5" below can come
    // from nothing but the form's own setting.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        auto form = start();
        EXPECT_EQ(QLocale().name(), "en_US");
        EXPECT_EQ(QLocale().toString(1.5), "1.5");
        // The old locale must be back right after close(), while the form object still exists; its
        // destruction is not what restores it.
        form->close();
        EXPECT_EQ(QLocale().name(), "de_DE");
        EXPECT_TRUE(logged("*** KELB7 Shutting down - Locale Restored."));
    }
    // The default locale belongs to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(MainFormTest, DecliningTheDisclaimerAtStartEndsBeforeAnythingIsWritten) {
    // With option 0 the disclaimer comes up at the start; the tests that do not want it use 1.
    g().CfgDisclaimerOption = 0;
    recorder.drive = [](QDialog& form) {
        auto& disclaimer = dynamic_cast<TfrmDisclaimer&>(form);
        disclaimer.show();
        EXPECT_TRUE(disclaimer.btnDecline->isVisible());
        disclaimer.btnDecline->click();
    };
    auto form = start();
    // Declining asks for the program's end, and the start stops there: no version row is written
    // and the after-show step does not run.
    EXPECT_TRUE(form->terminateRequested());
    EXPECT_EQ(recorder.opened, QStringList{"TfrmDisclaimer"});
    EXPECT_EQ(scalar("select count(*) from VERSION_DB"), 0);
    EXPECT_FALSE(form->AfterShowDone);
}

TEST_F(MainFormTest, AcceptedDisclaimerGoesOnAndTheHelpMenuShowsItWithoutDecline) {
    g().CfgDisclaimerOption = 0;
    bool declineVisible = true;
    // The drive runs at each opening of the disclaimer and overwrites declineVisible, so the flag
    // tells about the latest opening: true at the start, false from the Help menu.
    recorder.drive = [&](QDialog& form) {
        auto& disclaimer = dynamic_cast<TfrmDisclaimer&>(form);
        disclaimer.show();
        declineVisible = disclaimer.btnDecline->isVisible();
        disclaimer.btnAccept->click();
    };
    auto form = start();
    EXPECT_TRUE(declineVisible);
    EXPECT_FALSE(form->terminateRequested());
    EXPECT_EQ(scalar("select count(*) from VERSION_DB"), 1);

    form->menuItem("Disclaimer1")->trigger();
    EXPECT_FALSE(declineVisible);
    EXPECT_FALSE(g().DisclaimerAtStart);
}

TEST_F(MainFormTest, EveryMenuItemIsThereWithItsHelpContext) {
    auto form = makeForm();
    // The items are 4 under Projects, 2 under Analysis, 1 under Parameters, 4 under Tools, 1 under
    // Reports, 2 under Options and 6 under Help, 20 in all. Separators are not counted.
    ASSERT_EQ(form->menuItems.size(), 20);
    for (const kelb::MenuItemDef& item : kelb::kMainMenu) {
        QAction* action = form->menuItem(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), QLatin1String(item.caption));
        EXPECT_EQ(kelb::helpContext(action), item.helpContext) << item.name;
    }
}

TEST_F(MainFormTest, EveryMenuAndCommandIsReachedFromTheKeyboard) {
    // The manager changes menu texts throughout the application. The pointer removes it at the end
    // of the test, so that tests comparing plain captions are not affected.
    const std::unique_ptr<QObject> accelerators(plat::ui::installAcceleratorManager(*qApp));
    g().CfgDatabase = home.filePath("gone.FDB"); // the commands stop at their first check
    auto form = start();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
    // Qt's key codes for letters are the character codes of the capitals, which is what lets the
    // accelerator's character be cast to a key.
    auto key = [](const QString& caption) { return Qt::Key(plat::ui::acceleratorOf(caption).unicode()); };
    // One letter per menu of the bar and per command of a menu; the captions keep their words.
    QSet<QChar> menuLetters;
    for (QAction* menu : form->MainMenu1->actions()) {
        const QChar letter = plat::ui::acceleratorOf(menu->text());
        ASSERT_FALSE(letter.isNull()) << menu->text().toStdString();
        EXPECT_FALSE(menuLetters.contains(letter)) << menu->text().toStdString();
        menuLetters.insert(letter);
        // The set is new for each menu: a letter must be unique among the commands of one menu but
        // may be used again in another.
        QSet<QChar> commandLetters;
        for (QAction* command : menu->menu()->actions()) {
            if (command->isSeparator())
                continue;
            const QChar c = plat::ui::acceleratorOf(command->text());
            ASSERT_FALSE(c.isNull()) << command->text().toStdString();
            EXPECT_FALSE(commandLetters.contains(c)) << command->text().toStdString();
            commandLetters.insert(c);
        }
    }
    EXPECT_EQ(form->menuItem("ExitProgram1")->text(), "E&xit Program");
    EXPECT_EQ(form->MainMenu1->actions().last()->text(), "&Help");
    for (const kelb::MenuItemDef& item : kelb::kMainMenu) {
        QAction* action = form->menuItem(item.name);
        // Taking the & out again must give the caption of the table, so the manager may mark a
        // letter but not change the words.
        EXPECT_EQ(action->text().remove('&'), QLatin1String(item.caption));
        if (QLatin1String(item.name) == QLatin1String("ExitProgram1"))
            continue; // it would end the test's program
        // Alt + the menu's letter opens it, the command's letter runs the command.
        QMenu* menu = nullptr;
        for (QAction* m : form->MainMenu1->actions())
            if (m->menu()->actions().contains(action))
                menu = m->menu();
        ASSERT_NE(menu, nullptr);
        // The spy is connected before the keys are sent, so the count covers this one key press: 0
        // would be a dead letter, 2 a command run twice.
        QSignalSpy ran(action, &QAction::triggered);
        QTest::keyClick(form.get(), key(menu->menuAction()->text()), Qt::AltModifier);
        // The command's letter is sent to the menu itself, so the menu has to be open first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) << item.name;
        QTest::keyClick(menu, key(action->text()));
        EXPECT_EQ(ran.count(), 1) << item.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000)) << item.name;
        // A command may have opened a window or a box, so the form is made active again before the
        // next Alt key is sent to it.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // F10 goes to the menu bar: its first menu opens.
    QMenu* first = form->MainMenu1->actions().first()->menu();
    QTest::keyClick(form.get(), Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }, 5000));
    EXPECT_EQ(form->MainMenu1->activeAction(), first->menuAction());
    // The opened menu is closed before the form goes out of scope.
    QTest::keyClick(first, Qt::Key_Escape);
}

TEST_F(MainFormTest, MissingDatabaseFileStopsEveryCommandThatNeedsOne) {
    auto form = start();
    // The path is changed after a normal start, so what is tested is the check each command makes
    // when it is triggered, not the one made at the start.
    g().CfgDatabase = home.filePath("gone.FDB");
    for (const kelb::MenuItemDef& item : kelb::kMainMenu) {
        if (item.precondition == kelb::MenuPrecondition::None)
            continue;
        dialogs.clearShown();
        recorder.opened.clear();
        form->menuItem(item.name)->trigger();
        // One box and no form: commands that need a project also stop at the missing file, before
        // their project chooser would open.
        EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgDatabaseNotAvailable}) << item.name;
        EXPECT_TRUE(recorder.opened.isEmpty()) << item.name;
    }
    EXPECT_TRUE(logged(kelb::kMsgDatabaseNotAvailable));
}

TEST_F(MainFormTest, ProjectCommandsOpenTheChooserFirstAndStopWhenNothingIsChosen) {
    addProject("Alpha");
    auto form = start();
    // Each command is paired with the form it should open once a project is current; the same
    // table serves both rounds below.
    const std::pair<const char*, const char*> commands[] = {
        {"mnuScenarios", "TfrmScenarios"},
        {"Calculate1", "TfrmCalculate"},
        {"Calibration1", "TfrmCalibrate"},
        {"mnuProfileFunctionMethod", "TfrmProfileFunc"},
        {"mnuSSF", "TfrmSSF"},
        {"mnuEdgeEffect", "TfrmEdgeEffect"},
        {"mnuHardrock", "TfrmHardRock"},
        {"mnuInflFuncReports", "TfrmReports"},
    };
    for (const auto& [item, target] : commands) {
        dialogs.clearShown();
        recorder.opened.clear();
        recorder.drive = nullptr; // the chooser closes without a choice
        form->menuItem(item)->trigger();
        // With no current project the chooser opens in place of the command's own form. As nothing
        // is chosen, the command ends with a message and the project stays at -1.
        EXPECT_EQ(recorder.opened, QStringList{"TfrmProjSelect"}) << item;
        EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgProjectNotValid}) << item;
        EXPECT_EQ(g().CurrentProjectID, -1);
    }
    // Chosen in the chooser: the command's form opens, and the next command needs no chooser.
    recorder.opened.clear();
    dialogs.clearShown();
    // Only the chooser is acted on. The pointer cast gives null for the command's own form, which
    // then closes untouched.
    recorder.drive = [](QDialog& d) {
        if (auto* chooser = dynamic_cast<TfrmProjSelect*>(&d)) {
            chooser->show();
            chooser->btnSelect->click();
        }
    };
    form->menuItem("Calculate1")->trigger();
    EXPECT_EQ(recorder.opened, (QStringList{"TfrmProjSelect", "TfrmCalculate"}));
    EXPECT_EQ(form->StatusBar2->panelText(1), "Alpha");
    recorder.opened.clear();
    for (const auto& [item, target] : commands) {
        form->menuItem(item)->trigger();
        // takeLast returns the newest name and removes it from the list, so each pass looks at the
        // form its own command opened.
        EXPECT_EQ(recorder.opened.takeLast(), QLatin1String(target));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The main form's pointers to the forms it opened must be null again after the command, so no
    // closed form stays behind.
    EXPECT_TRUE(form->frmScenarios.isNull());
    EXPECT_TRUE(form->frmHardRock.isNull());
}

TEST_F(MainFormTest, RegisteredFormsOpenInPlaceOfTheirPlaceholder) {
    const int id = addProject("Alpha");
    // From here on the command gets this dialog instead of the placeholder. The recorder does not
    // know its type and notes it under its object name.
    kelb::registerFormFactory("TfrmCalculate", [](kelb::AppContext&, QWidget* parent) {
        auto* form = new QDialog(parent);
        form->setObjectName("registeredCalculate");
        return form;
    });
    auto form = start();
    g().CurrentProjectID = id;
    form->menuItem("Calculate1")->trigger();
    form->menuItem("Calibration1")->trigger();
    // An empty factory takes the registration back. The registry is not tied to one form or
    // context, so leaving the entry would affect later tests.
    kelb::registerFormFactory("TfrmCalculate", {});
    form->menuItem("Calculate1")->trigger();
    EXPECT_EQ(recorder.opened, (QStringList{"registeredCalculate", "TfrmCalibrate", "TfrmCalculate"}));
}

TEST_F(MainFormTest, ProjectDeletedMeanwhileResetsTheCurrentProject) {
    const int id = addProject("Alpha");
    auto form = start();
    g().CurrentProjectID = id;
    // The row is deleted behind the form's back, so CurrentProjectID still holds a key that no
    // longer exists when the command checks it.
    exec(QStringLiteral("delete from PROJECTS where PR_ID = %1").arg(id));
    form->menuItem("Calculate1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgProjectNotValid});
    // Unlike the case with no project chosen, the chooser is not opened here: the command reports
    // the invalid project, resets it to -1 and stops.
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_EQ(g().CurrentProjectID, -1);
}

TEST_F(MainFormTest, CommandsWithoutPreconditionOpenTheirForms) {
    auto form = start();
    // The missing file shows that these commands do not look for a database; they have to stay
    // usable for setting one up or restoring it.
    g().CfgDatabase = home.filePath("gone.FDB");
    // The flag is set after the start, and the check at the end wants the button shown on the form
    // that is already running.
    g().CfgShowToggle = true;
    const std::pair<const char*, const char*> commands[] = {
        {"Settings1", "TfrmSettings"},
        {"BackupRestoreDatabase1", "TfrmBackup"},
        {"ResourceFiles1", "TfrmResources"},
    };
    for (const auto& [item, target] : commands) {
        recorder.opened.clear();
        form->menuItem(item)->trigger();
        EXPECT_EQ(recorder.opened, QStringList{QLatin1String(target)}) << item;
    }
    EXPECT_TRUE(form->btnToggle->isVisibleTo(form.get()));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(MainFormTest, ManageProjectsAndSelectProjectNeedOnlyTheDatabaseFile) {
    auto form = start();
    // No project is current, yet neither command opens the chooser as a step before its own form.
    form->menuItem("mnuDefineProject")->trigger();
    form->menuItem("mnuSelectProject")->trigger();
    EXPECT_EQ(recorder.opened, (QStringList{"TfrmProjects", "TfrmProjSelect"}));
}

TEST_F(MainFormTest, SelectProjectSetsTheCurrentProjectAndExitClosesTheForm) {
    addProject("Alpha");
    const int beta = addProject("Beta");
    auto form = start();
    recorder.drive = [](QDialog& d) {
        auto& chooser = dynamic_cast<TfrmProjSelect&>(d);
        chooser.show();
        // Rows count from 0, so row 1 is the second project, Beta. Selecting it shows that the
        // choice is taken from the grid and not from the first row.
        chooser.cxGridProj->selectRow(1);
        chooser.btnSelect->click();
    };
    form->menuItem("mnuSelectProject")->trigger();
    EXPECT_EQ(g().CurrentProjectID, beta);
    EXPECT_EQ(form->StatusBar2->panelText(1), "Beta");

    // Exit must go the way of closing the window, which is why the locale message is expected in
    // the log as well.
    form->menuItem("ExitProgram1")->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(logged("*** KELB7 Shutting down - Locale Restored."));
}

TEST_F(MainFormTest, ManualOpensThePdfBesideTheProgramOrSaysItIsMissing) {
    auto form = start();
    form->menuItem("reeSpecUsersManual1")->trigger();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("The users manual was not found: "));
    EXPECT_TRUE(openedUrls.isEmpty());

    // An empty file is enough, since the test records the URL and no viewer is started.
    const QString pdf = context->programFolder + "KELB7.pdf";
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    form->menuItem("reeSpecUsersManual1")->trigger();
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_EQ(openedUrls[0], QUrl::fromLocalFile(pdf));
}

TEST_F(MainFormTest, ManualWithoutAPdfViewerSaysSoInABox) {
    context->programFolder = QStringLiteral(KELB_BIN_DIR "/");
    // openUrl reads this flag when it is called, so it acts as a desktop that has no program for
    // PDF files.
    openSucceeds = false;
    auto form = start();
    form->menuItem("reeSpecUsersManual1")->trigger();
    const QString pdf = QStringLiteral(KELB_BIN_DIR "/KELB7.pdf");
    // The file exists and its opening was tried, so this box must name the missing viewer and not
    // a missing manual.
    EXPECT_EQ(openedUrls, QList<QUrl>{QUrl::fromLocalFile(pdf)});
    EXPECT_EQ(dialogs.texts(),
              QStringList{"No application could be started to open the users manual (a PDF viewer is "
                          "needed):\r\n" +
                          pdf});
}

TEST_F(MainFormTest, ManualCommandOpensTheManualTheBuildShips) {
    context->programFolder = QStringLiteral(KELB_BIN_DIR "/");
    auto form = start();
    form->menuItem("reeSpecUsersManual1")->trigger();
    EXPECT_EQ(openedUrls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral(KELB_BIN_DIR "/KELB7.pdf"))});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

TEST_F(MainFormTest, HelpCommandsShowTheirTopics) {
    // This is the application's viewer and not the form's, so the changes made to it here have to
    // be undone at the end of the test.
    TSPHelpViewer& viewer = kelb::applicationHelpViewer(*context);
    viewer.setHelpFile(QStringLiteral(KELB_SOURCE_DIR "/app/help"));
    auto form = start();
    form->menuItem("ContextSensitiveHelppressF11")->trigger();
    // The window does not have to exist before the first topic is asked for, and the lines below
    // go through its pointer.
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_TRUE(viewer.window()->browser->source().toString().contains("main-window.html"));
    form->menuItem("N9")->trigger();
    EXPECT_TRUE(viewer.window()->browser->source().toString().contains("latest-updates.html"));
    // The window is closed and the help file emptied, so that later tests do not meet this viewer
    // in the state left here.
    viewer.ShutDown();
    viewer.setHelpFile(QString());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(MainFormTest, AboutShowsVersionAndReleaseDate) {
    auto form = start();
    form->menuItem("About1")->trigger();
    ASSERT_EQ(dialogs.texts().size(), 1);
    const QString about = dialogs.texts()[0];
    EXPECT_TRUE(
        about.startsWith("KELB Software (KELB)\r\n\r\nVersion: " + form->VersionText + "\r\nRelease Date: "));
    // The release date itself lies between the two compared parts and is not checked, so a new
    // release does not break the test.
    EXPECT_TRUE(about.contains("\r\n\r\n\r\nKELB7 Development Team:"));
}

TEST_F(MainFormTest, ToggleSwitchesBetweenTheTwoDatabasesAndBack) {
    g().CfgShowToggle = true;
    const int id = addProject("Alpha");
    auto form = start();
    EXPECT_TRUE(form->btnToggle->isVisibleTo(form.get()));
    g().CurrentProjectID = id;
    // A current project is put in place and named on the status bar, so that its disappearance
    // after the switch can be seen.
    form->showCurrentProjectCode("Alpha");

    form->btnToggle->click();
    EXPECT_EQ(g().AltDatabaseActive, 1);
    EXPECT_EQ(db().databaseName(), altPath);
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(form->StatusBar1->panelText(1), altPath);
    EXPECT_EQ(form->StatusBar2->panelText(1), "");
    // A project key belongs to one database, so the switch has to drop it; kept, it could point at
    // a different project in the other file.
    EXPECT_EQ(g().CurrentProjectID, -1);
    // The query uses the same db() as before and now finds no projects, though Alpha was just
    // added: the connection itself has moved, not just its name on the status bar.
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 0);

    form->btnToggle->click();
    EXPECT_EQ(g().AltDatabaseActive, 0);
    EXPECT_EQ(db().databaseName(), dbPath);
    EXPECT_EQ(form->StatusBar1->panelText(1), dbPath);
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(MainFormTest, ToggleToAMissingDatabaseKeepsTheFirstConnectionAndSaysSo) {
    const int id = addProject("Alpha");
    // The alternate path names a file that does not exist, so the switch fails when it tries to
    // connect.
    g().CfgDatabaseAlt = home.filePath("missing.FDB");
    auto form = start();
    g().CurrentProjectID = id;
    form->showCurrentProjectCode("Alpha");

    form->btnToggle->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Error: "));
    // After the failure everything must be as before the click: the active flag, the connection,
    // both status bars and the current project.
    EXPECT_EQ(g().AltDatabaseActive, 0);
    EXPECT_TRUE(db().connected());
    EXPECT_EQ(db().databaseName(), dbPath);
    EXPECT_EQ(form->StatusBar1->panelText(1), dbPath);
    EXPECT_EQ(form->StatusBar2->panelText(1), "Alpha");
    EXPECT_EQ(g().CurrentProjectID, id);
    // The count is read through the connection, so it shows that the first database still answers
    // and does not merely say it is connected.
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 1);
}

TEST_F(MainFormTest, ProjectDeletedMeanwhileIsNoLongerNamedOnTheStatusBar) {
    const int id = addProject("Alpha");
    auto form = start();
    g().CurrentProjectID = id;
    g().CurrentProjectCode = "Alpha";
    // The code is put on the bar by hand, so the empty text at the end must come from the command
    // that found the project gone.
    form->StatusBar2->setPanelText(1, "Alpha");
    exec(QStringLiteral("delete from PROJECTS where PR_ID = %1").arg(id));
    form->menuItem("Calculate1")->trigger();
    EXPECT_EQ(g().CurrentProjectID, -1);
    EXPECT_TRUE(g().CurrentProjectCode.isEmpty());
    EXPECT_EQ(form->StatusBar2->panelText(1), "");
}

} // namespace
