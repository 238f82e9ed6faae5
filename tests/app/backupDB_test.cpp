// The backup and restore form on a connected project database with Debian's gbak: what it asks, shows and
// logs, the same-minute refusals, a failing gbak, and a form that stays alive but closed to input while
// gbak runs.
#include "app/backupDB.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/radio_group.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/test_files.h"

namespace {

// Drives the backup and restore form through its own widgets, with scripted dialogs answering its
// questions and a settable clock, so that file names and memo times are known beforehand. Each
// test gets a new form from the fixture, queues its answers, clicks, and then compares dialog
// texts, memo lines, log lines and files. Answers must be queued before the click that uses them,
// because the click returns only when the whole job is over. Two tests run the installed gbak
// directly; two others put a shell script in its place to force an exit code or a delay.
const QDateTime kNow(QDate(2025, 8, 1), QTime(14, 30, 12));
// A distinctive text, so expectNoPasswordAnywhere can find a leak by a plain substring search.
const QString kPassword = QStringLiteral("Backup-Secret-77");

// Gives every test a backup folder, one project and a shown form whose clock reads `now`.
class BackupFormTest : public kelb::test::AppFormTest {
protected:
    // The settings and the project are in place before the form is made and shown, so it opens
    // with them.
    void SetUp() override {
        AppFormTest::SetUp();
        QDir(home.path()).mkpath("backup");
        g().CfgFirebirdBinPath = QStringLiteral("/usr/bin/");
        g().CfgBackupDir = home.filePath("backup");
        // The same folder as CfgBackupDir but with a trailing slash, so the two can be told apart
        // in what the form shows.
        g().UserBackupDir = home.filePath("backup") + "/";
        g().CfgDatabaseVersion = QStringLiteral("5");
        // Version 5 goes with the Server50 password; the two settings have to match for gbak to
        // log in.
        g().CfgAdminPasswords.Server50 = kPassword;
        addProject("Longwall 7");
        form = std::make_unique<TfrmBackup>(*context);
        // Reads the member on each call, so a test moves the form's time by assigning to `now`.
        form->clock = [this] { return now; };
        form->show();
    }
    void TearDown() override {
        // The form was built on the context, so it goes before the base class takes its own things
        // down.
        form.reset();
        AppFormTest::TearDown();
    }

    QStringList memoLines(QPlainTextEdit* memo) const { return memo->toPlainText().split('\n'); }
    // The stamp is the clock cut to minutes: 2025-08-01 14:30:12 gives 202508011430. Two backups
    // within one minute therefore get the same name.
    QString backupFile() const { return home.filePath("backup/KELB7_202508011430.gbak"); }
    // Here the stamp comes first, and the file lands in home itself, not in the backup folder.
    QString restoreTarget() const { return home.filePath("202508011430-KELB7.FDB"); }
    /// A gbak in a folder of its own that runs `body`.
    void useGbak(const QString& body) {
        const QString path = home.filePath("tools/gbak");
        kelb::test::writeFile(path, QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        // Without the execute bit the script could not be started as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // No trailing slash here, while SetUp sets "/usr/bin/" with one: the form has to build the
        // path to gbak from either.
        g().CfgFirebirdBinPath = home.filePath("tools");
    }
    // Searches both memos, the log and the dialogs. Dialog texts dropped by an earlier clearShown
    // are no longer covered.
    void expectNoPasswordAnywhere() const {
        const QStringList shown = form->memBackup->toPlainText().split('\n') +
                                  form->memRestore->toPlainText().split('\n') + context->log.LogLines() +
                                  dialogs.texts();
        for (const QString& line : shown)
            EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
    }

    QDateTime now = kNow;
    std::unique_ptr<TfrmBackup> form;
};

TEST_F(BackupFormTest, OpensOnTheBackupPageWithTheFolderChoiceFollowingTheOption) {
    EXPECT_EQ(form->windowTitle(), "Backup and Restore Database to / from File");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsBackup);
    EXPECT_EQ(form->edtBackupFolder->text(), g().UserBackupDir);
    EXPECT_FALSE(form->edtBackupFolder->isEnabled());
    EXPECT_FALSE(form->btnBackupFolder->isEnabled());
    EXPECT_EQ(form->RGBackup->itemIndex(), 0);
    // Choice 1 unlocks the folder edit and its button together; choice 0 locks both again.
    form->RGBackup->item(1)->click();
    EXPECT_TRUE(form->edtBackupFolder->isEnabled());
    EXPECT_TRUE(form->btnBackupFolder->isEnabled());
    // The queued path is what the next folder dialog hands back.
    dialogs.queuePath(home.filePath("data"));
    form->btnBackupFolder->click();
    EXPECT_EQ(form->edtBackupFolder->text(), home.filePath("data"));
    // An empty path stands for a cancelled dialog, which must leave the earlier choice in the
    // edit.
    dialogs.queuePath(QString());
    form->btnBackupFolder->click();
    EXPECT_EQ(form->edtBackupFolder->text(), home.filePath("data"));
    form->RGBackup->item(0)->click();
    EXPECT_FALSE(form->edtBackupFolder->isEnabled());
    EXPECT_FALSE(form->btnBackupFolder->isEnabled());
}

TEST_F(BackupFormTest, BackupAsksRunsGbakAndReportsItsLinesAndTheSavedFile) {
    // After No only the question has been shown: the memo stays empty and no file appears.
    dialogs.queueNo();
    form->btnBackup->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::BackupQuestion(backupFile())});
    EXPECT_TRUE(form->memBackup->toPlainText().isEmpty());
    EXPECT_FALSE(QFile::exists(backupFile()));

    // Drops the first question, so the next comparison covers the second click alone.
    dialogs.clearShown();
    dialogs.queueYes();
    form->btnBackup->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::BackupQuestion(backupFile())});
    ASSERT_TRUE(QFile::exists(backupFile()));
    const QStringList memo = memoLines(form->memBackup);
    // Six opening and four closing lines make 10, so more than 10 means that gbak's own output
    // stands between them.
    ASSERT_GT(memo.size(), 10);
    EXPECT_EQ(memo.mid(0, 6),
              (QStringList{"DatabaseFileName: " + dbPath, "will be backed up to ...",
                           "BackupFileName:   " + backupFile(), "Time Started: 2025-08-01 14:30", "",
                           "Database backup started...A DOS window may appear temporarily"}));
    // gbak's own lines in between, as it wrote them.
    EXPECT_EQ(memo.filter(QRegularExpression("^gbak:closing file, committing, and finishing")).size(), 1);
    // The last entry is empty because the memo's text ends in a line break.
    EXPECT_EQ(memo.mid(memo.size() - 4),
              (QStringList{"Database backup terminated...", "Database backup saved as " + backupFile(),
                           "Time Ended: 2025-08-01 14:30", ""}));
    EXPECT_TRUE(logged("Start: backup to file " + backupFile()));
    EXPECT_TRUE(logged("End: backup to file " + backupFile()));

    // A second backup in the same minute would overwrite the first: refused before any question.
    const QByteArray first = kelb::test::readFile(backupFile());
    dialogs.clearShown();
    // 14:30:12 plus 30 seconds is 14:30:42, still the same minute and so the same file name.
    now = kNow.addSecs(30);
    form->btnBackup->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"The Database will be backed-up to " + backupFile() +
                                           ". This file exists. Can not proceed with backup."});
    // Comparing the bytes shows that the refused run did not touch the first backup.
    EXPECT_EQ(kelb::test::readFile(backupFile()), first);
    expectNoPasswordAnywhere();
}

TEST_F(BackupFormTest, RestoreMakesANewDatabaseBesideTheCurrentOneWithTheSameRows) {
    // The restore needs a real backup as its input, so one is made first through the same form.
    dialogs.queueYes();
    form->btnBackup->click();
    ASSERT_TRUE(QFile::exists(backupFile()));
    dialogs.clearShown();

    form->PageControl1->setCurrentWidget(form->tsRestore);
    dialogs.queuePath(backupFile());
    form->btnBrowse->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, kelb::test::ScriptedDialogs::Shown::Kind::OpenFile);
    // With nothing in the restore edit yet, the dialog starts in UserBackupDir, trailing slash
    // included.
    EXPECT_EQ(dialogs.shown()[0].text, g().UserBackupDir);
    EXPECT_EQ(form->edtRestoreFile->text(), backupFile());
    // Cancelled: the edit keeps its (trimmed) file.
    form->edtRestoreFile->setText("  " + backupFile() + "  ");
    dialogs.queuePath(QString());
    form->btnBrowse->click();
    // With a file in the edit, the dialog starts in that file's folder instead, here without the
    // slash, in spite of the blanks around the name.
    EXPECT_EQ(dialogs.shown()[1].text, home.filePath("backup"));
    EXPECT_EQ(form->edtRestoreFile->text(), backupFile());
    dialogs.clearShown();

    dialogs.queueYes();
    form->btnRestore->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::RestoreQuestion(restoreTarget())});
    ASSERT_TRUE(QFile::exists(restoreTarget()));
    const QStringList memo = memoLines(form->memRestore);
    EXPECT_EQ(memo.mid(0, 6),
              (QStringList{"BackupFileName:   " + backupFile(), "will be restored to ...",
                           "DatabaseFileName: " + restoreTarget(), "Time Started: 2025-08-01 14:30", "",
                           "Database restore started...A DOS window may appear temporarily."}));
    EXPECT_EQ(memo.mid(memo.size() - 4),
              (QStringList{"Database restore completed ...", "Database saved as " + restoreTarget(),
                           "Time Ended: 2025-08-01 14:30", ""}));
    EXPECT_TRUE(logged("Start: Restore from file " + backupFile()));
    EXPECT_TRUE(logged("End: Restore from file " + backupFile()));
    // The settings still name the current database.
    EXPECT_EQ(g().CfgDatabase, dbPath);

    // Opens the new file on a connection of its own, apart from the one the form works with.
    plat::db::Database restored(restoreTarget(), kelb::test::TestDatabase::params());
    restored.connect();
    {
        // The inner block ends the statement and the transaction before the database is
        // disconnected.
        plat::db::Transaction t(&restored, {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t,
                              QStringLiteral("select PR_CODE from PROJECTS where PR_CODE = 'Longwall 7'"));
        q.open();
        // SetUp added this project before the backup, so finding its row shows that data came
        // through both runs, not just the tables.
        EXPECT_FALSE(q.eof());
        q.close();
        t.commit();
    }
    restored.disconnect();

    // A second restore in the same minute would target the new file: refused.
    dialogs.clearShown();
    // The clock has not moved, so the target name is the same as before and the file now exists.
    form->btnRestore->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"The Database will be restored to " + restoreTarget() +
                                           ". This file exists. Can not proceed with restore."});
    expectNoPasswordAnywhere();
}

TEST_F(BackupFormTest, AFailingGbakIsReportedAsAFailureWithItsOutput) {
    // Writes one line to standard output and one to standard error, as both must reach the memo,
    // then leaves half a file at its fourth argument and ends with code 2.
    useGbak("echo 'gbak:readied database for backup'\n"
            "echo 'gbak: ERROR:Your user name and password are not defined.' >&2\n"
            "echo half > \"$4\"\nexit 2");
    dialogs.queueYes();
    form->btnBackup->click();
    const QString failed = QStringLiteral("Database backup FAILED: gbak ended with exit code 2.");
    // Only the question takes an answer; the failure is a plain message after it.
    EXPECT_EQ(dialogs.texts(), (QStringList{kelb::BackupQuestion(backupFile()),
                                            failed + " gbak's messages are on the Backup page."}));
    const QStringList memo = memoLines(form->memBackup);
    EXPECT_TRUE(memo.contains("gbak:readied database for backup"));
    EXPECT_TRUE(memo.contains("gbak: ERROR:Your user name and password are not defined."));
    EXPECT_TRUE(memo.contains(failed));
    // The lines that announce success must be missing, not merely followed by the failure.
    EXPECT_FALSE(memo.contains("Database backup terminated..."));
    EXPECT_FALSE(form->memBackup->toPlainText().contains("saved as"));
    EXPECT_TRUE(logged("Backup: " + failed));
    // The form puts "Backup: gbak: " before each logged line of output, and this line begins with
    // "gbak:" itself, hence the doubled word.
    EXPECT_TRUE(logged("Backup: gbak: gbak: ERROR:Your user name and password are not defined."));
    // The half-written file has to be gone, or it could be taken for a usable backup and would
    // block the next one in that minute.
    EXPECT_TRUE(QDir(home.filePath("backup")).entryList(QDir::Files).isEmpty());

    // No gbak at all in the tool folder.
    QFile::remove(home.filePath("tools/gbak"));
    dialogs.clearShown();
    dialogs.queueYes();
    form->btnBackup->click();
    const QStringList after = memoLines(form->memBackup);
    const qsizetype error = after.indexOf("Error while starting the backup process!");
    ASSERT_GE(error, 0);
    // value() gives an empty string if no line follows, so a missing reason fails the check
    // instead of reading past the end.
    EXPECT_TRUE(after.value(error + 1).startsWith("Failed to start process: " + home.filePath("tools/gbak")));
    // The memo shows this on two lines, but the log joins them into one entry, written once.
    EXPECT_EQ(context->log.LogLines()
                  .filter("Backup: Error while starting the backup process! Failed to start")
                  .size(),
              1);
    expectNoPasswordAnywhere();
}

TEST_F(BackupFormTest, WhileGbakRunsTheFormPaintsButCannotBeClosedOrStartedAgain) {
    // The second of sleep leaves time for the timer below; exec then makes the real gbak's exit
    // code the script's own.
    useGbak("sleep 1\nexec /usr/bin/gbak \"$@\"");
    // Each flag starts at the opposite of what is expected, so the checks fail if the timer never
    // fires.
    bool visibleAfterClose = false;
    bool backupEnabled = true;
    bool closeEnabled = true;
    bool memoEnabled = false;
    bool running = false;
    // Fires about 0.3 s into the run, inside the click below, which works only if the form handles
    // events while it waits.
    QTimer::singleShot(300, form.get(), [&] {
        running = form->running();
        backupEnabled = form->btnBackup->isEnabled();
        closeEnabled = form->btnClose->isEnabled();
        memoEnabled = form->memBackup->isEnabled();
        // Clicking a disabled button does nothing; close() and Escape need a refusal from the form
        // itself.
        form->btnBackup->click();
        form->close();
        QTest::keyClick(form.get(), Qt::Key_Escape);
        visibleAfterClose = form->isVisible();
    });
    dialogs.queueYes();
    form->btnBackup->click();
    EXPECT_TRUE(running);
    EXPECT_FALSE(backupEnabled);
    EXPECT_FALSE(closeEnabled);
    EXPECT_TRUE(memoEnabled);
    EXPECT_TRUE(visibleAfterClose);
    // One question, one run, and the controls are back.
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::BackupQuestion(backupFile())});
    EXPECT_TRUE(QFile::exists(backupFile()));
    EXPECT_TRUE(form->btnBackup->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());
    // The folder edit stays locked because choice 0 is still selected: controls return to their
    // earlier state and are not simply all enabled.
    EXPECT_FALSE(form->edtBackupFolder->isEnabled());
    form->btnClose->click();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
