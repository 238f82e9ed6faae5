// The settings form: edits the INI-backed settings, sets up a new project database from the master and
// hands a database to the schema comparer for an update.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "app/form_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TSettingsUpdatesPage;

namespace kelb {
struct AppContext;
class RadioGroup;
} // namespace kelb

/// "Settings". Shown modally by the main form. Closing it without saving (after "Yes" to the
/// question) leaves the INI file, the settings and the connection as they were; "Close and Save"
/// writes the settings and, when asked to, connects the database it names (going back to the
/// previous one when that fails). "Setup a New Database" replaces the configured database by a copy
/// of the master, keeping the old file under an archive name, and puts everything back when a step
/// fails. "Update Selected Database" writes the comparer's INI file and starts the comparer on it
/// without waiting; when the database handed over is the one connected, the program disconnects
/// from it first (so the comparer can change its tables). The form reports each change of the
/// connection by its signals; the form that opened it shows them and starts what follows.
class TfrmSettings : public kelb::FormDialog {
    Q_OBJECT

public:
    explicit TfrmSettings(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    // --- pages
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsBackup = nullptr;
    QWidget* tsUpdates = nullptr;
    QWidget* tsUpdateDatabase = nullptr;
    QWidget* tsSetupNewDatabase = nullptr;
    // --- General
    QLineEdit* edtDB = nullptr;
    QPushButton* btnBrowseFileNameDB = nullptr;
    QLineEdit* edtDBAlt = nullptr;
    QPushButton* btnBrowseFileNameDBAlt = nullptr;
    QCheckBox* chkConnectOnExit = nullptr;
    QCheckBox* chkDebug = nullptr;
    QCheckBox* chkShowToggle = nullptr;
    QCheckBox* chkCustomExport = nullptr;
    kelb::RadioGroup* RGDisclaimer = nullptr;
    QSpinBox* cxSpinDaysKeepLog = nullptr;
    QCheckBox* chkNeverDelLog = nullptr;
    // --- Backup
    QLineEdit* edtPathFirebirdBin = nullptr;
    QPushButton* btnBrowseFirebirdPath = nullptr;
    QLineEdit* edtBackupDir = nullptr;
    QPushButton* btnBrowseBackupDir = nullptr;
    // --- Updates
    kelb::RadioGroup* RGUpdates = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QLineEdit* edtAltProgUpdateFolder = nullptr;
    QPushButton* btnAltProgUpdateFolder = nullptr;
    TSettingsUpdatesPage* UpdatesPage = nullptr;
    // --- Update Database
    QLineEdit* edtDBUpdate = nullptr;
    QPushButton* btnBrowseFileNameDBUpdate = nullptr;
    QPushButton* btnUpdateSelectedDB = nullptr;
    // --- Setup a New Database
    QPushButton* btnSetupNewDB = nullptr;
    // --- below the pages
    QPushButton* btnClose = nullptr;
    QPushButton* btnCloseNoSave = nullptr;

    // --- form state
    QString DatabaseAtShow;
    bool SaveOnClose = false;

    /// The clock the archive name is stamped with (tests set a fixed one).
    std::function<QDateTime()> clock;
    /// Starts the comparer without waiting: QProcess::startDetached unless a test replaces it.
    /// Answers whether it started, and puts its process id into \p pid (0 when it is not known).
    std::function<bool(const QString& program, const QStringList& arguments, qint64* pid)> startComparer;

    void FormCreate();
    void FormShow() override;
    /// The close of both buttons and of the window's close box; answers whether the form may close.
    bool FormClose();
    void FormDestroy();
    /// F11 anywhere on the form.
    void FormKeyDown();
    void btnCloseClick();
    void btnCloseNoSaveClick();
    void btnBrowseFileNameDBClick();
    void btnBrowseFileNameDBAltClick();
    void btnBrowseFileNameDBUpdateClick();
    void btnBrowseFirebirdPathClick();
    void btnBrowseBackupDirClick();
    void btnAltProgUpdateFolderClick();
    void chkNeverDelLogClick();
    void btnSetupNewDBClick();
    void btnUpdateSelectedDBClick();
    /// Makes the form open on its "Update Database" page with `database` to be updated.
    void presetUpdateDatabase(const QString& database) { mPresetUpdateDatabase = database; }

signals:
    /// The connection changed (connected to another database, back to the previous one, or not
    /// connected at all); the current project was cleared with it.
    void connectionChanged();
    /// The database the settings name was connected on closing: its start-up steps are due.
    void databaseConnected();
    /// The connected database \p target was let go of for the database update utility; the
    /// current project was cleared with it.
    void databaseHandedOver(const QString& target);
    /// The database update utility (process \p pid) was started on this program's own database
    /// \p databaseName, which it let go of for it; \p projectId was the current project then (-1
    /// for none).
    void updateUtilityStarted(qint64 pid, const QString& databaseName, int projectId);

protected:
    /// FormClose() decides, once for each way of closing.
    bool closeAllowed() override { return FormClose(); }

private:
    QString mPresetUpdateDatabase;

    void createControls();
    void LoadSettingsToControls();
    void StoreControlsToSettings();
    /// Steps 5 and 6 of the close: connects `CfgDatabase` when it changed, else goes back.
    void connectChangedDatabase();
    void browseDatabase(QLineEdit* edit);
    void selectFolder(QLineEdit* edit);
    /// Tells of a connection change (connectionChanged).
    void showConnection();
    void log(const QString& line);
};
