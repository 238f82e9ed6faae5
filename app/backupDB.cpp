// The backup and restore form: backs the project database up to a file and restores a backup file to a new
// database file, both with gbak.
#include "app/backupDB.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/SPHTMLHelp.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/radio_group.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/gui_feedback.h"

namespace {

// Runs gbak in either direction from a form with two pages. Both buttons follow one path: a check
// turns the settings and input into a plan or a refusal, the user confirms the target, the start
// goes to the log and the page's memo, and runTool runs gbak and reports the outcome. The plan is
// made once, before the question, so the question, the memo, the log and gbak all work from the
// same file names. Times come from the replaceable clock member.
constexpr int kBackupHelpContext = 5200;

// Builds a read-only memo without wrapping, so that each line of gbak's output stays on one row.
// The name serves as the object name.
QPlainTextEdit* makeMemo(const QString& name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

} // namespace

TfrmBackup::TfrmBackup(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup and Restore Database to / from File"));
    // The handlers read the time through this member, so a fixed clock can be put in its place.
    clock = [] { return QDateTime::currentDateTime(); };
    createControls();
    // The number sits on the form itself, so F1 on any control without a nearer number resolves to
    // it.
    kelb::setHelpContext(this, kBackupHelpContext);
}

TfrmBackup::~TfrmBackup() = default;

// Builds the two pages and the Close button, then connects the handlers. Each widget has a parent,
// so Qt destroys them together with the form.
void TfrmBackup::createControls() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    tsBackup = new QWidget(PageControl1);
    tsBackup->setObjectName(QStringLiteral("tsBackup"));
    memBackup = makeMemo(QStringLiteral("memBackup"), tsBackup);
    // The order of the two captions must match the values of kelb::BackupFolderOption: the
    // handlers compare the chosen index with those values converted to int.
    RGBackup = new kelb::RadioGroup(
        QStringLiteral("RGBackup"), QStringLiteral("Backup Options"),
        {QStringLiteral("Backup to the Default Folder"), QStringLiteral("Backup to Specified Folder")},
        tsBackup);
    edtBackupFolder = new QLineEdit(tsBackup);
    edtBackupFolder->setObjectName(QStringLiteral("edtBackupFolder"));
    btnBackupFolder = kelb::newNonDefaultButton(QStringLiteral("btnBackupFolder"),
                                                QStringLiteral("Select Folder"), tsBackup);
    btnBackup =
        kelb::newNonDefaultButton(QStringLiteral("btnBackup"), QStringLiteral("Backup Database"), tsBackup);
    {
        auto* folder = new QHBoxLayout;
        folder->addWidget(edtBackupFolder, 1);
        folder->addWidget(btnBackupFolder);
        auto* layout = new QVBoxLayout(tsBackup);
        layout->addWidget(memBackup, 1);
        layout->addWidget(RGBackup);
        layout->addLayout(folder);
        layout->addWidget(btnBackup, 0, Qt::AlignLeft);
    }
    // Added first, so this is the page with index 0 that FormShow selects.
    PageControl1->addTab(tsBackup, QStringLiteral("Backup"));

    tsRestore = new QWidget(PageControl1);
    tsRestore->setObjectName(QStringLiteral("tsRestore"));
    memRestore = makeMemo(QStringLiteral("memRestore"), tsRestore);
    edtRestoreFile = new QLineEdit(tsRestore);
    edtRestoreFile->setObjectName(QStringLiteral("edtRestoreFile"));
    btnBrowse =
        kelb::newNonDefaultButton(QStringLiteral("btnBrowse"), QStringLiteral("Select File"), tsRestore);
    btnRestore = kelb::newNonDefaultButton(QStringLiteral("btnRestore"), QStringLiteral("Restore Database"),
                                           tsRestore);
    memRestoreNote = makeMemo(QStringLiteral("memRestoreNote"), tsRestore);
    // This memo holds running text rather than tool output, so the wrapping that makeMemo turned
    // off is turned on again.
    memRestoreNote->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memRestoreNote->setMaximumHeight(70);
    memRestoreNote->setPlainText(QStringLiteral(
        "Select the backup file to be restored and click \"Restore Database\". The database is restored to a "
        "new database file in the folder of the current database, named by the date and time followed by the "
        "current database's name; the current database is not changed. To work with the restored database, "
        "select it in the settings."));
    {
        auto* file = new QHBoxLayout;
        file->addWidget(edtRestoreFile, 1);
        file->addWidget(btnBrowse);
        auto* layout = new QVBoxLayout(tsRestore);
        layout->addWidget(memRestore, 1);
        layout->addLayout(file);
        layout->addWidget(btnRestore, 0, Qt::AlignLeft);
        layout->addWidget(memRestoreNote);
    }
    PageControl1->addTab(tsRestore, QStringLiteral("Restore"));

    btnClose = kelb::newNonDefaultButton(QStringLiteral("btnClose"), QStringLiteral("Close"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(720, 520);

    RGBackup->onClick = [this](int) { RGBackupClick(); };
    connect(btnBackupFolder, &QPushButton::clicked, this, &TfrmBackup::btnBackupFolderClick);
    connect(btnBackup, &QPushButton::clicked, this, &TfrmBackup::btnBackupClick);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmBackup::btnBrowseClick);
    connect(btnRestore, &QPushButton::clicked, this, &TfrmBackup::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmBackup::btnCloseClick);
}

// Puts the form back to its starting state: backup page, default folder, folder controls disabled.
// The restore file is left as it was unless a preset replaces it.
void TfrmBackup::FormShow() {
    PageControl1->setCurrentIndex(0);
    RGBackup->setItemIndex(int(kelb::BackupFolderOption::DefaultFolder));
    // Set directly to match the default-folder choice made above, so the state does not hinge on
    // RGBackupClick having run.
    edtBackupFolder->setEnabled(false);
    btnBackupFolder->setEnabled(false);
    // Filled in even though the field is disabled: switching to a specified folder then starts
    // from the user's backup folder.
    edtBackupFolder->setText(mContext.globals.UserBackupDir);
    // A preset file opens the form on the restore page with the name filled in. It is not cleared
    // here, so it applies again the next time this runs.
    if (!mPresetRestore.isEmpty()) {
        PageControl1->setCurrentWidget(tsRestore);
        edtRestoreFile->setText(mPresetRestore);
    }
}

void TfrmBackup::RGBackupClick() {
    const bool specified = RGBackup->itemIndex() == int(kelb::BackupFolderOption::SpecifiedFolder);
    edtBackupFolder->setEnabled(specified);
    btnBackupFolder->setEnabled(specified);
}

void TfrmBackup::btnBackupFolderClick() {
    guarded([&] {
        const QString folder = kelb::SelectFolderDialog(mContext.dialogs, edtBackupFolder->text());
        // An empty result leaves the folder already entered in place.
        if (!folder.isEmpty())
            edtBackupFolder->setText(folder);
    });
}

void TfrmBackup::btnBackupClick() {
    guarded([&] {
        const kelb::KelbGlobals& g = mContext.globals;
        // Read once, so that the plan and the start time in the memo refer to the same moment.
        const QDateTime now = clock();
        // Any index other than the specified folder's counts as the default folder.
        const auto option = RGBackup->itemIndex() == int(kelb::BackupFolderOption::SpecifiedFolder)
                                ? kelb::BackupFolderOption::SpecifiedFolder
                                : kelb::BackupFolderOption::DefaultFolder;
        const kelb::GbakPlan plan = kelb::CheckBackup(g, option, edtBackupFolder->text(), now);
        // A refusal ends the click with its reason in a message; the question is not asked and
        // neither the log nor the memo gets a line.
        if (plan.refused()) {
            mContext.dialogs.showMessage(plan.refusal);
            return;
        }
        if (!kelb::AskYesNo(mContext.dialogs, kelb::BackupQuestion(plan.target)))
            return;
        // Logged before gbak starts, so the log shows the attempt even if the run never comes
        // back.
        mContext.log.WriteDebugLog(QStringLiteral("Start: backup to file ") + plan.target);
        memBackup->appendPlainText(QStringLiteral("DatabaseFileName: ") + g.CfgDatabase);
        memBackup->appendPlainText(QStringLiteral("will be backed up to ..."));
        memBackup->appendPlainText(QStringLiteral("BackupFileName:   ") + plan.target);
        // In this format "nn" stands for the minutes and "mm" for the month, so five past two in
        // the afternoon ends in "14:05".
        memBackup->appendPlainText(QStringLiteral("Time Started: ") +
                                   plat::format::formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), now));
        memBackup->appendPlainText(QString());
        RunBackupTool(plan);
        // Written after a failed run as well, because the result of RunBackupTool is not looked at
        // here. Success has to be read from the absence of failure lines between Start and End.
        mContext.log.WriteDebugLog(QStringLiteral("End: backup to file ") + plan.target);
    });
}

void TfrmBackup::btnBrowseClick() {
    guarded([&] {
        const QString current = edtRestoreFile->text().trimmed();
        const QFileInfo info(current);
        // The dialog opens in the folder of the file already entered if that file exists,
        // otherwise in the user's backup folder.
        const QString start =
            !current.isEmpty() && info.isFile() ? info.absolutePath() : mContext.globals.UserBackupDir;
        const QString file = mContext.dialogs.openFileName(
            QStringLiteral("Select File"), start, QStringLiteral("GBAK Files (*.gbak);;GBK Files (*.gbk)"));
        // Cancelling puts the earlier name back, without the blanks around it.
        edtRestoreFile->setText(file.isEmpty() ? current : file);
    });
}

// Mirrors btnBackupClick: check, question, start lines, run, end line. The question names the new
// database file, while the log lines name the backup file being read.
void TfrmBackup::btnRestoreClick() {
    guarded([&] {
        const kelb::KelbGlobals& g = mContext.globals;
        const QDateTime now = clock();
        // The time is handed over with the file because the note on the page promises a new
        // database named by date and time; the memo shows the same moment as the start.
        const kelb::GbakPlan plan = kelb::CheckRestore(g, edtRestoreFile->text(), now);
        if (plan.refused()) {
            mContext.dialogs.showMessage(plan.refusal);
            return;
        }
        if (!kelb::AskYesNo(mContext.dialogs, kelb::RestoreQuestion(plan.target)))
            return;
        mContext.log.WriteDebugLog(QStringLiteral("Start: Restore from file ") + plan.source);
        memRestore->appendPlainText(QStringLiteral("BackupFileName:   ") + plan.source);
        memRestore->appendPlainText(QStringLiteral("will be restored to ..."));
        memRestore->appendPlainText(QStringLiteral("DatabaseFileName: ") + plan.target);
        memRestore->appendPlainText(QStringLiteral("Time Started: ") +
                                    plat::format::formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), now));
        memRestore->appendPlainText(QString());
        RunRestoreTool(plan);
        // Like the backup's end line, this appears whether or not the restore worked; runTool logs
        // the failure itself.
        mContext.log.WriteDebugLog(QStringLiteral("End: Restore from file ") + plan.source);
    });
}

// Makes no checks and asks no question, so the plan must already have passed CheckBackup and the
// user's confirmation.
bool TfrmBackup::RunBackupTool(const kelb::GbakPlan& plan) {
    return runTool(kelb::GbakMode::Backup, plan, memBackup);
}

// The restore counterpart, with the same condition: the plan comes from CheckRestore and has not
// been refused.
bool TfrmBackup::RunRestoreTool(const kelb::GbakPlan& plan) {
    return runTool(kelb::GbakMode::Restore, plan, memRestore);
}

// Runs gbak for either direction and reports one of three endings: not started, succeeded or
// failed. It returns true only for success; the details go to the memo and, unless it succeeded,
// to the log.
bool TfrmBackup::runTool(kelb::GbakMode mode, const kelb::GbakPlan& plan, QPlainTextEdit* memo) {
    const bool backup = mode == kelb::GbakMode::Backup;
    const QString logPrefix = backup ? QStringLiteral("Backup: ") : QStringLiteral("Restore: ");
    memo->appendPlainText(
        backup ? QStringLiteral("Database backup started...A DOS window may appear temporarily")
               : QStringLiteral("Database restore started...A DOS window may appear temporarily."));
    // Declared outside the work function, which fills it by reference. The code below reads it at
    // once, so it depends on run() returning only after the work has finished.
    kelb::GbakOutcome outcome;
    // The memo stays usable, so gbak's lines can be read and scrolled while it works.
    run({.keepEnabled = {memo}}, [&](plat::ui::GuiFeedback& feedback) {
        // SYSDBA is Firebird's administrator account, and its password is fetched for each run.
        // The line callback writes to a widget, so it has to be called on the GUI thread.
        outcome = kelb::RunGbak(
            mode, plan, QStringLiteral("SYSDBA"), kelb::AdminPassword(mContext.globals),
            [memo](const QString& line) { memo->appendPlainText(line); }, &feedback);
    });
    // Taken right after the run, before any reporting, so the time spent in the error box further
    // down is not counted.
    const QString ended = QStringLiteral("Time Ended: ") +
                          plat::format::formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), clock());
    // The memo follows gbak's lines only while its view is exactly at the end, which thousands of
    // lines arriving in bursts do not keep; the outcome below must be in view.
    const auto showEnd = [memo] {
        // Moving the cursor only brings it into view; setting the scroll bar to its maximum
        // afterwards puts the view exactly at the end. Call this after the last append.
        memo->moveCursor(QTextCursor::End);
        memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    };
    // gbak never ran, so there is no end time and there are no output lines to keep. The reason
    // goes to the memo and the log, and no box is shown.
    if (!outcome.started) {
        const QString line = backup ? QStringLiteral("Error while starting the backup process!")
                                    : QStringLiteral("Error while starting the Restore process!");
        memo->appendPlainText(line);
        memo->appendPlainText(outcome.failure);
        memo->appendPlainText(QString());
        showEnd();
        mContext.log.WriteDebugLog(logPrefix + line + QLatin1Char(' ') + outcome.failure);
        return false;
    }
    // Nothing is logged here on success; the click handler's end line closes the entry.
    if (outcome.succeeded) {
        if (backup) {
            memo->appendPlainText(QStringLiteral("Database backup terminated..."));
            memo->appendPlainText(QStringLiteral("Database backup saved as ") + plan.target);
        } else {
            memo->appendPlainText(QStringLiteral("Database restore completed ..."));
            memo->appendPlainText(QStringLiteral("Database saved as ") + plan.target);
        }
        memo->appendPlainText(ended);
        memo->appendPlainText(QString());
        showEnd();
        return true;
    }
    // With the failure text "exit code 1" a backup gives "Database backup FAILED: exit code 1.",
    // and the log puts "Backup: " in front of it.
    const QString failed =
        (backup ? QStringLiteral("Database backup FAILED: ") : QStringLiteral("Database restore FAILED: ")) +
        outcome.failure + QLatin1Char('.');
    memo->appendPlainText(failed);
    memo->appendPlainText(ended);
    memo->appendPlainText(QString());
    showEnd();
    mContext.log.WriteDebugLog(logPrefix + failed);
    // Copies gbak's error lines to the log one by one, each starting with "Backup: gbak: " or
    // "Restore: gbak: ", so the cause can be found after the form and its memo are gone.
    for (const QString& line : outcome.errorLines)
        mContext.log.WriteDebugLog(logPrefix + QStringLiteral("gbak: ") + line);
    // The box comes last, so the memo and the log are already complete when the message sends the
    // user to the page.
    mContext.dialogs.showError(failed + QStringLiteral(" gbak's messages are on the ") +
                               (backup ? QStringLiteral("Backup") : QStringLiteral("Restore")) +
                               QStringLiteral(" page."));
    return false;
}

void TfrmBackup::btnCloseClick() {
    close();
}
