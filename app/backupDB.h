// The backup and restore form: backs the project database up to a file and restores a backup file to a new
// database file, both with gbak.
#pragma once

#include <QString>

#include "app/backupDB_core.h"
#include "app/form_dialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kelb {
struct AppContext;
class RadioGroup;
} // namespace kelb

/// "Backup and Restore Database to / from File". Each command checks its settings and files, asks,
/// then runs gbak and shows its lines in the page's memo as they come; the form stays responsive
/// meanwhile, with its controls disabled and its close refused until gbak has ended. Success is
/// reported only when gbak ended with exit code 0; otherwise its error lines and exit code are shown
/// and logged.
class TfrmBackup : public kelb::FormDialog {
public:
    explicit TfrmBackup(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmBackup() override;

    // --- page "Backup"
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsBackup = nullptr;
    QPlainTextEdit* memBackup = nullptr;
    kelb::RadioGroup* RGBackup = nullptr;
    QLineEdit* edtBackupFolder = nullptr;
    QPushButton* btnBackupFolder = nullptr;
    QPushButton* btnBackup = nullptr;
    // --- page "Restore"
    QWidget* tsRestore = nullptr;
    QPlainTextEdit* memRestore = nullptr;
    QLineEdit* edtRestoreFile = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnRestore = nullptr;
    QPlainTextEdit* memRestoreNote = nullptr;
    QPushButton* btnClose = nullptr;

    /// The clock the file names and memo times are taken from (tests set a fixed one).
    std::function<QDateTime()> clock;

    void FormShow() override;
    void RGBackupClick();
    void btnBackupFolderClick();
    void btnBackupClick();
    void btnBrowseClick();
    void btnRestoreClick();
    void btnCloseClick();

    /// Makes the form open on its "Restore" page with `backupFile` chosen.
    void presetRestore(const QString& backupFile) { mPresetRestore = backupFile; }

private:
    void createControls();
    /// Runs gbak for `plan` and reports into `memo`; true when it succeeded.
    bool RunBackupTool(const kelb::GbakPlan& plan);
    bool RunRestoreTool(const kelb::GbakPlan& plan);
    bool runTool(kelb::GbakMode mode, const kelb::GbakPlan& plan, QPlainTextEdit* memo);

    QString mPresetRestore;
};
