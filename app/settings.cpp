// The settings form: edits the INI-backed settings, sets up a new project database from the master and
// hands a database to the schema comparer for an update.
#include "app/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/radio_group.h"
#include "app/settings_core.h"
#include "app/settings_updates.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"

namespace {

// Edits stay in the controls until the form closes. FormShow reads the INI file into the shared
// globals and LoadSettingsToControls copies them to the controls; FormClose, when SaveOnClose is
// set, copies them back, writes the file and reads it again. DatabaseAtShow, noted at show, tells
// FormClose whether to reconnect and is the name to fall back on. Setting up a new database and
// updating a selected one act at once, whether or not the form is saved later. Signals tell the
// opener about connection changes, a database handed over and a started update utility.
constexpr int kSettingsHelpContext = 5100;
const QString kDatabaseFilter = QStringLiteral("FDB Files (*.fdb *.FDB);;All files (*)");

/// A caption above an edit with its button at the right.
void addEditRow(QVBoxLayout* layout, const QString& caption, QLineEdit* edit, QPushButton* button) {
    layout->addWidget(new QLabel(caption, edit->parentWidget()));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    if (button)
        row->addWidget(button);
    layout->addLayout(row);
}

QString quoted(const char* text) {
    return QLatin1Char('"') + QLatin1String(text) + QLatin1Char('"');
}

} // namespace

TfrmSettings::TfrmSettings(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    // The clock and the process starter are members so that they can be replaced:
    // btnSetupNewDBClick takes its time from the first, and btnUpdateSelectedDBClick starts the
    // comparer through the second.
    clock = [] { return QDateTime::currentDateTime(); };
    // A starter must return whether the process began and put its id in pid. A detached process
    // goes on running when this program ends.
    startComparer = [](const QString& program, const QStringList& arguments, qint64* pid) {
        return QProcess::startDetached(program, arguments, QString(), pid);
    };
    createControls();
    FormCreate();
}

TfrmSettings::~TfrmSettings() {
    FormDestroy();
}

// The controls have their page or group as parent, so Qt deletes them with the form. The signals
// are connected at the end, after ranges, items and texts are set, so that building the form runs
// none of the handlers.
void TfrmSettings::createControls() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // --- General
    tsGeneral = new QWidget(PageControl1);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    edtDB = kelb::newEdit(QStringLiteral("edtDB"), tsGeneral);
    btnBrowseFileNameDB =
        kelb::newNonDefaultButton(QStringLiteral("btnBrowseFileNameDB"), QStringLiteral("Browse"), tsGeneral);
    edtDBAlt = kelb::newEdit(QStringLiteral("edtDBAlt"), tsGeneral);
    btnBrowseFileNameDBAlt = kelb::newNonDefaultButton(QStringLiteral("btnBrowseFileNameDBAlt"),
                                                       QStringLiteral("Browse"), tsGeneral);
    chkConnectOnExit =
        kelb::newCheck(QStringLiteral("chkConnectOnExit"),
                       QStringLiteral("Try to connect to DB upon exit from Settings"), tsGeneral);
    chkDebug = kelb::newCheck(QStringLiteral("chkDebug"), QStringLiteral("Show Debug Info"), tsGeneral);
    chkShowToggle =
        kelb::newCheck(QStringLiteral("chkShowToggle"), QStringLiteral("Show Toggle Button"), tsGeneral);
    chkCustomExport =
        kelb::newCheck(QStringLiteral("chkCustomExport"),
                       QStringLiteral("Show Custom Export Button in Dynamic Analysis"), tsGeneral);
    RGDisclaimer = new kelb::RadioGroup(
        QStringLiteral("RGDisclaimer"), QStringLiteral("Show Disclaimer Options"),
        {QStringLiteral("Always Show Disclaimer at Program Startup"),
         QStringLiteral("Accept ") + quoted("End User License Agreement") +
             QStringLiteral(" for the Current and all Future sessions. Do not Show ") +
             quoted("End User License Agreement") + QStringLiteral(" at Program Startup")},
        tsGeneral);
    auto* logGroup = new QGroupBox(QStringLiteral("Application Log Files"), tsGeneral);
    logGroup->setObjectName(QStringLiteral("grpLogFiles"));
    cxSpinDaysKeepLog = new QSpinBox(logGroup);
    cxSpinDaysKeepLog->setObjectName(QStringLiteral("cxSpinDaysKeepLog"));
    // The spin box holds its value within these bounds by itself: setValue with a number above the
    // maximum leaves it at the maximum.
    cxSpinDaysKeepLog->setRange(kelb::kMinDaysToKeepLog, kelb::kMaxDaysToKeepLog);
    chkNeverDelLog =
        kelb::newCheck(QStringLiteral("chkNeverDelLog"), QStringLiteral("Never Delete Log Files"), logGroup);
    {
        auto* logLayout = new QHBoxLayout(logGroup);
        logLayout->addWidget(new QLabel(QStringLiteral("Days to keep log files: "), logGroup));
        logLayout->addWidget(cxSpinDaysKeepLog);
        logLayout->addSpacing(20);
        logLayout->addWidget(chkNeverDelLog);
        logLayout->addStretch(1);
        auto* layout = new QVBoxLayout(tsGeneral);
        addEditRow(layout, QStringLiteral("Full Database Filename"), edtDB, btnBrowseFileNameDB);
        addEditRow(layout, QStringLiteral("Alternate Database Filename"), edtDBAlt, btnBrowseFileNameDBAlt);
        layout->addWidget(chkConnectOnExit);
        layout->addWidget(chkDebug);
        layout->addWidget(chkShowToggle);
        layout->addWidget(chkCustomExport);
        layout->addWidget(RGDisclaimer);
        layout->addWidget(logGroup);
        layout->addStretch(1);
    }
    PageControl1->addTab(tsGeneral, QStringLiteral("General"));

    // --- Backup
    tsBackup = new QWidget(PageControl1);
    tsBackup->setObjectName(QStringLiteral("tsBackup"));
    edtPathFirebirdBin = kelb::newEdit(QStringLiteral("edtPathFirebirdBin"), tsBackup);
    btnBrowseFirebirdPath = kelb::newNonDefaultButton(QStringLiteral("btnBrowseFirebirdPath"),
                                                      QStringLiteral("Select Folder"), tsBackup);
    edtBackupDir = kelb::newEdit(QStringLiteral("edtBackupDir"), tsBackup);
    btnBrowseBackupDir = kelb::newNonDefaultButton(QStringLiteral("btnBrowseBackupDir"),
                                                   QStringLiteral("Select Folder"), tsBackup);
    {
        auto* layout = new QVBoxLayout(tsBackup);
        addEditRow(layout, QStringLiteral("Folder Specification for Firebird (Bin) "), edtPathFirebirdBin,
                   btnBrowseFirebirdPath);
        addEditRow(layout, QStringLiteral("Folder Specification for Backups"), edtBackupDir,
                   btnBrowseBackupDir);
        layout->addStretch(1);
    }
    PageControl1->addTab(tsBackup, QStringLiteral("Backup"));

    // --- Updates
    tsUpdates = new QWidget(PageControl1);
    tsUpdates->setObjectName(QStringLiteral("tsUpdates"));
    RGUpdates = new kelb::RadioGroup(
        QStringLiteral("RGUpdates"), QStringLiteral("Application Updates"),
        {QStringLiteral("Automatically Check for Updates Every Time this Application is Executed"),
         QStringLiteral("Manually Check for Updates "), QStringLiteral("Never Check for Updates")},
        tsUpdates);
    ComboBox4 = new QComboBox(tsUpdates);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    // These texts are themselves the stored setting, not just captions. Changing one would make a
    // value saved earlier count as unlisted in LoadSettingsToControls.
    ComboBox4->addItems({QStringLiteral("Default"), QStringLiteral("Alternate")});
    edtAltProgUpdateFolder = kelb::newEdit(QStringLiteral("edtAltProgUpdateFolder"), tsUpdates);
    btnAltProgUpdateFolder = kelb::newNonDefaultButton(QStringLiteral("btnAltProgUpdateFolder"),
                                                       QStringLiteral("Select Folder"), tsUpdates);
    UpdatesPage = new TSettingsUpdatesPage(mContext, tsUpdates);
    {
        auto* layout = new QVBoxLayout(tsUpdates);
        layout->addWidget(RGUpdates);
        layout->addWidget(new QLabel(QStringLiteral("Select Folder for Program Updates"), tsUpdates));
        layout->addWidget(ComboBox4);
        addEditRow(layout, QStringLiteral("Alternate Folder Specification for Downlading Program Updates"),
                   edtAltProgUpdateFolder, btnAltProgUpdateFolder);
        layout->addWidget(UpdatesPage);
        layout->addStretch(1);
    }
    PageControl1->addTab(tsUpdates, QStringLiteral("Updates"));

    // --- Update Database
    tsUpdateDatabase = new QWidget(PageControl1);
    tsUpdateDatabase->setObjectName(QStringLiteral("tsUpdateDatabase"));
    edtDBUpdate = kelb::newEdit(QStringLiteral("edtDBUpdate"), tsUpdateDatabase);
    btnBrowseFileNameDBUpdate = kelb::newNonDefaultButton(QStringLiteral("btnBrowseFileNameDBUpdate"),
                                                          QStringLiteral("Browse"), tsUpdateDatabase);
    btnUpdateSelectedDB = kelb::newNonDefaultButton(
        QStringLiteral("btnUpdateSelectedDB"), QStringLiteral("Update Selected Database"), tsUpdateDatabase);
    {
        auto* layout = new QVBoxLayout(tsUpdateDatabase);
        addEditRow(layout, QStringLiteral("Database Filename to be Updated"), edtDBUpdate,
                   btnBrowseFileNameDBUpdate);
        layout->addWidget(btnUpdateSelectedDB, 0, Qt::AlignLeft);
        layout->addStretch(1);
    }
    PageControl1->addTab(tsUpdateDatabase, QStringLiteral("Update Database"));

    // --- Setup a New Database
    tsSetupNewDatabase = new QWidget(PageControl1);
    tsSetupNewDatabase->setObjectName(QStringLiteral("tsSetupNewDatabase"));
    btnSetupNewDB = kelb::newNonDefaultButton(QStringLiteral("btnSetupNewDB"),
                                              QStringLiteral("Setup a New Database"), tsSetupNewDatabase);
    {
        auto* layout = new QVBoxLayout(tsSetupNewDatabase);
        layout->addWidget(btnSetupNewDB, 0, Qt::AlignLeft);
        layout->addStretch(1);
    }
    PageControl1->addTab(tsSetupNewDatabase, QStringLiteral("Setup a New Database"));

    btnClose = kelb::newNonDefaultButton(QStringLiteral("btnClose"), QStringLiteral("Close and Save"), this);
    btnCloseNoSave = kelb::newNonDefaultButton(QStringLiteral("btnCloseNoSave"),
                                               QStringLiteral("Close without Saving"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnCloseNoSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(720, 560);

    connect(btnClose, &QPushButton::clicked, this, &TfrmSettings::btnCloseClick);
    connect(btnCloseNoSave, &QPushButton::clicked, this, &TfrmSettings::btnCloseNoSaveClick);
    connect(btnBrowseFileNameDB, &QPushButton::clicked, this, &TfrmSettings::btnBrowseFileNameDBClick);
    connect(btnBrowseFileNameDBAlt, &QPushButton::clicked, this, &TfrmSettings::btnBrowseFileNameDBAltClick);
    connect(btnBrowseFileNameDBUpdate, &QPushButton::clicked, this,
            &TfrmSettings::btnBrowseFileNameDBUpdateClick);
    connect(btnBrowseFirebirdPath, &QPushButton::clicked, this, &TfrmSettings::btnBrowseFirebirdPathClick);
    connect(btnBrowseBackupDir, &QPushButton::clicked, this, &TfrmSettings::btnBrowseBackupDirClick);
    connect(btnAltProgUpdateFolder, &QPushButton::clicked, this, &TfrmSettings::btnAltProgUpdateFolderClick);
    // The toggled signal also comes when code changes the check mark, but not when setChecked
    // repeats the present state. LoadSettingsToControls therefore calls the handler itself.
    connect(chkNeverDelLog, &QCheckBox::toggled, this, &TfrmSettings::chkNeverDelLogClick);
    connect(btnSetupNewDB, &QPushButton::clicked, this, &TfrmSettings::btnSetupNewDBClick);
    connect(btnUpdateSelectedDB, &QPushButton::clicked, this, &TfrmSettings::btnUpdateSelectedDBClick);
    // The form sees F11 before whichever of its controls has the focus.
    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), this);
    f11->setContext(Qt::WindowShortcut);
    connect(f11, &QShortcut::activated, this, &TfrmSettings::FormKeyDown);
}

void TfrmSettings::log(const QString& line) {
    mContext.log.WriteDebugLog(line);
}

void TfrmSettings::FormCreate() {
    installHelp(kSettingsHelpContext);
}

void TfrmSettings::FormDestroy() {
    // The hook is a child of the form: its end closes the help windows.
}

void TfrmSettings::FormShow() {
    PageControl1->setCurrentIndex(0);
    // A damaged INI file is reported; the controls still get the settings in use, so that saving
    // never writes empty values over them.
    guarded([&] { kelb::ReadIniSettings(mContext.globals); });
    // Reading and loading are guarded separately, so that an error in the first does not skip the
    // second.
    guarded([&] {
        LoadSettingsToControls();
        UpdatesPage->FormShow();
        // Noted after the INI file was read and before the user can edit, so it is the name that
        // FormClose compares with and that connectChangedDatabase goes back to.
        DatabaseAtShow = mContext.globals.CfgDatabase;
        // Leaving by any way other than "Close and Save" counts as closing without saving, because
        // btnCloseClick alone sets this flag.
        SaveOnClose = false;
        // This has to follow LoadSettingsToControls, which puts the stored file name into the same
        // edit and would overwrite the preset one. The preset is not cleared here, so it applies
        // to a later show as well.
        if (!mPresetUpdateDatabase.isEmpty()) {
            PageControl1->setCurrentWidget(tsUpdateDatabase);
            edtDBUpdate->setText(mPresetUpdateDatabase);
        }
    });
}

void TfrmSettings::LoadSettingsToControls() {
    const kelb::KelbGlobals& g = mContext.globals;
    edtDB->setText(g.CfgDatabase);
    edtDBAlt->setText(g.CfgDatabaseAlt);
    // This choice is not a stored setting: it starts ticked at each load, and
    // StoreControlsToSettings does not write it.
    chkConnectOnExit->setChecked(true);
    chkDebug->setChecked(g.CfgDebug);
    chkShowToggle->setChecked(g.CfgShowToggle);
    chkCustomExport->setChecked(g.CfgCustomExport);
    RGDisclaimer->setItemIndex(g.CfgDisclaimerOption);
    // A stored number outside the limits is shown as the nearest one allowed, and saving then
    // writes that number in its place.
    cxSpinDaysKeepLog->setValue(kelb::ClampDaysToKeepLog(g.CfgDaysToKeepLogFile));
    chkNeverDelLog->setChecked(g.CfgNeverDeleteLogFiles);
    // When the check mark already had the loaded state, setChecked sends no signal, so the spin
    // box is enabled or disabled by this direct call.
    chkNeverDelLogClick();
    edtPathFirebirdBin->setText(g.CfgFirebirdBinPath);
    edtBackupDir->setText(g.CfgBackupDir);
    RGUpdates->setItemIndex(g.CfgUpdatesOption);
    // A text the box does not list is shown as it is, so saving keeps it.
    ComboBox4->setEditable(ComboBox4->findText(g.CfgUpdateDownloadOpt) < 0);
    // This must come after setEditable, since a box that is not editable ignores a text it does
    // not list. For example, "Alternate" is found at index 1 and selected in a fixed list, while
    // "alternate" gives -1, as the search is case-sensitive, and appears as free text.
    ComboBox4->setCurrentText(g.CfgUpdateDownloadOpt);
    edtAltProgUpdateFolder->setText(g.CfgUpdateDownloadPath);
    edtDBUpdate->setText(g.CfgUpdateDatabaseFile);
}

void TfrmSettings::StoreControlsToSettings() {
    kelb::KelbGlobals& g = mContext.globals;
    // A project id has meaning only within its own database, so another database name resets it.
    // The comparison must run before CfgDatabase is overwritten below. Spaces around the name do
    // not count as a change here, though the text is stored as typed.
    if (edtDB->text().trimmed() != g.CfgDatabase.trimmed())
        g.CurrentProjectID = -1;
    g.CfgDatabase = edtDB->text();
    g.CfgDatabaseAlt = edtDBAlt->text();
    g.CfgDebug = chkDebug->isChecked();
    g.CfgShowToggle = chkShowToggle->isChecked();
    g.CfgCustomExport = chkCustomExport->isChecked();
    // An INI value the group does not list stays as it was.
    if (RGDisclaimer->itemIndex() >= 0)
        g.CfgDisclaimerOption = RGDisclaimer->itemIndex();
    g.CfgDaysToKeepLogFile = cxSpinDaysKeepLog->value();
    g.CfgNeverDeleteLogFiles = chkNeverDelLog->isChecked();
    g.CfgFirebirdBinPath = edtPathFirebirdBin->text();
    g.CfgBackupDir = edtBackupDir->text();
    if (RGUpdates->itemIndex() >= 0)
        g.CfgUpdatesOption = RGUpdates->itemIndex();
    g.CfgUpdateDownloadOpt = ComboBox4->currentText();
    g.CfgUpdateDownloadPath = edtAltProgUpdateFolder->text();
    g.CfgUpdateDatabaseFile = edtDBUpdate->text();
}

void TfrmSettings::btnCloseClick() {
    // The flag has to be set before close(), because FormClose reads it to choose between saving
    // and asking.
    SaveOnClose = true;
    close();
}

void TfrmSettings::btnCloseNoSaveClick() {
    SaveOnClose = false;
    close();
}

// Returning false keeps the form open. With saving requested, the order is store, write, read back
// and then reconnect if the database changed; without it, the user's answer decides.
bool TfrmSettings::FormClose() {
    // A running update request is still on the stack: the form stays until it ends.
    if (UpdatesPage->busy())
        return false;
    // Yes discards the edits and closes, No keeps the form open with them. Nothing has to be
    // undone on Yes, because StoreControlsToSettings has not yet copied the controls to the
    // globals.
    if (!SaveOnClose)
        return kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::kMsgCancelChanges));
    // Lowered before the steps that can fail: if one of them throws and the form stays open,
    // closing it by the window frame asks again instead of saving.
    SaveOnClose = false;
    cxSpinDaysKeepLog->setValue(kelb::ClampDaysToKeepLog(cxSpinDaysKeepLog->value()));
    StoreControlsToSettings();
    kelb::WriteIniSettings(mContext.globals);
    // After this the globals hold what the file gives back, and the database comparison below uses
    // that name rather than the typed text.
    kelb::ReadIniSettings(mContext.globals);
    // With the box unticked, a new name is saved but the present connection stays as it is.
    if (chkConnectOnExit->isChecked() && mContext.globals.CfgDatabase != DatabaseAtShow)
        connectChangedDatabase();
    return true;
}

// Tries the new database and, on a plat::Error, reports it, restores the previous name in the
// settings and the INI file and opens that database again. Without a data module there is no
// connection to change, and the new name simply stays saved.
void TfrmSettings::connectChangedDatabase() {
    kelb::KelbGlobals& g = mContext.globals;
    if (!mContext.DMMain)
        return;
    plat::db::Database& db = mContext.DMMain->RIDEVI;
    try {
        // The project is dropped before the switch because it belongs to the database being left.
        // It stays dropped when the previous database is opened again after a failure.
        g.CurrentProjectID = -1;
        g.CurrentProjectCode.clear();
        // The name is changed between disconnect and connect, so that the old attachment is ended
        // before the object points to another file.
        db.disconnect();
        db.setDatabaseName(g.CfgDatabase);
        db.connect();
        g.AltDatabaseActive = 0;
        showConnection();
        log(QStringLiteral("Settings: connected to ") + g.CfgDatabase);
        // Sent on success alone, whereas connectionChanged is sent on both paths.
        emit databaseConnected();
    } catch (const plat::Error& e) {
        mContext.dialogs.showError(QStringLiteral("Error ") + e.message() +
                                   QStringLiteral(" when connecting to specified db. Will reset databasename "
                                                  "to previous database. "));
        // Logged before CfgDatabase is put back, as the line would otherwise name the previous
        // database instead of the one that failed.
        log(QStringLiteral("Settings: could not connect to ") + g.CfgDatabase + QStringLiteral(": ") +
            e.message());
        g.CfgDatabase = DatabaseAtShow;
        // FormClose has already written the new name to the INI file, so the file needs a second
        // write; otherwise it would keep a database that could not be opened.
        kelb::WriteIniSettings(g);
        g.AltDatabaseActive = 0;
        // The status bars tell the truth also when the previous database does not open again.
        const auto restore = qScopeGuard([this] { showConnection(); });
        // The failed attempt has left the object with the new name, so the previous one is set
        // again before connecting. An error from this connect leaves the function, and the scope
        // guard still sends connectionChanged on the way out.
        db.disconnect();
        db.setDatabaseName(g.CfgDatabase);
        db.connect();
    }
}

void TfrmSettings::showConnection() {
    emit connectionChanged();
}

// The dialog starts in the folder of the name already in the edit: with "C:/Data/a.fdb" it opens
// in "C:/Data". A relative name is resolved against the working directory. An empty answer leaves
// the edit unchanged.
void TfrmSettings::browseDatabase(QLineEdit* edit) {
    guarded([&] {
        const QString current = edit->text().trimmed();
        const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
        const QString chosen = mContext.dialogs.openFileName(QStringLiteral("Open"), folder, kDatabaseFilter);
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
}

void TfrmSettings::btnBrowseFileNameDBClick() {
    browseDatabase(edtDB);
}

void TfrmSettings::btnBrowseFileNameDBAltClick() {
    browseDatabase(edtDBAlt);
}

void TfrmSettings::btnBrowseFileNameDBUpdateClick() {
    browseDatabase(edtDBUpdate);
}

// The present text is passed on as the starting point, and an empty answer leaves it in place, so
// cancelling does not erase a folder.
void TfrmSettings::selectFolder(QLineEdit* edit) {
    guarded([&] {
        const QString folder = kelb::SelectFolderDialog(mContext.dialogs, edit->text());
        if (!folder.isEmpty())
            edit->setText(folder);
    });
}

void TfrmSettings::btnBrowseFirebirdPathClick() {
    selectFolder(edtPathFirebirdBin);
}

void TfrmSettings::btnBrowseBackupDirClick() {
    selectFolder(edtBackupDir);
}

void TfrmSettings::btnAltProgUpdateFolderClick() {
    selectFolder(edtAltProgUpdateFolder);
}

void TfrmSettings::chkNeverDelLogClick() {
    // Disabling keeps the number: it is still saved with the other settings and can be used again
    // once the box is unticked.
    cxSpinDaysKeepLog->setEnabled(!chkNeverDelLog->isChecked());
}

void TfrmSettings::FormKeyDown() {
    UpdatesPage->showDebugButton();
}

// Nothing changes until the user agrees. SetupNewDatabase reports through its outcome: notices and
// errors are shown whether or not it succeeded, and the success message comes last.
void TfrmSettings::btnSetupNewDBClick() {
    guarded([&] {
        if (!kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::kMsgSetupNewDatabaseQuestion)))
            return;
        kelb::KelbGlobals& g = mContext.globals;
        const QString master =
            kelb::ProgramFolderFile(g.ExeDir, QLatin1String(kelb::kSettingsMasterFileName));
        const kelb::SetupNewDatabaseOutcome outcome =
            kelb::SetupNewDatabase(*mContext.DMMain, master, clock());
        for (const QString& notice : outcome.notices)
            mContext.dialogs.showMessage(notice);
        for (const QString& error : outcome.errors) {
            log(QStringLiteral("Setup a New Database: ") + error);
            mContext.dialogs.showError(error);
        }
        // This runs before the success test, so after a failed setup too no project from before
        // remains current and the displays are told to refresh.
        g.CurrentProjectID = -1;
        g.CurrentProjectCode.clear();
        showConnection();
        if (!outcome.succeeded)
            return;
        log(QStringLiteral("Setup a New Database: ") + g.CfgDatabase + QStringLiteral(" set up from ") +
            master +
            (outcome.archiveName.isEmpty()
                 ? QString()
                 : QStringLiteral(", previous database kept as ") + outcome.archiveName));
        // An empty archive name means that no previous database was kept; otherwise its name ends
        // the message, so the user knows where the old data went.
        mContext.dialogs.showMessage(outcome.archiveName.isEmpty()
                                         ? QLatin1String(kelb::kMsgDatabaseInitialized)
                                         : QLatin1String(kelb::kMsgDatabaseInitializedArchived) +
                                               outcome.archiveName);
    });
}

// The order matters: check the files, write the comparer's INI file, ask, release the database,
// make sure the password file exists, then start the program. The early returns come before the
// connection is touched, so a refusal or a No leaves it open.
void TfrmSettings::btnUpdateSelectedDBClick() {
    guarded([&] {
        kelb::KelbGlobals& g = mContext.globals;
        // Taken from the edit rather than the settings, so a file just chosen can be updated
        // before the form is saved.
        const QString target = edtDBUpdate->text();
        const QString master =
            kelb::ProgramFolderFile(g.ExeDir, QLatin1String(kelb::kSettingsMasterFileName));
        const QString program = kelb::ProgramFolderFile(g.ExeDir, QLatin1String(kelb::kComparerProgramName));
        // An empty text means the update may go ahead; any other text is the reason shown to the
        // user.
        const QString refusal = kelb::CheckUpdateSelectedDatabase(target, master, program);
        if (!refusal.isEmpty()) {
            mContext.dialogs.showMessage(refusal);
            return;
        }
        // Nothing is put between folder and file name, so TempDir must end with a separator.
        const QString iniFile = g.TempDir + QLatin1String(kelb::kComparerIniFileName);
        // The comparer runs in a folder of its own: a relative name would point elsewhere there.
        const QString handed =
            plat::db::Database::isRemoteName(target) ? target : QFileInfo(target).absoluteFilePath();
        // Written before the question, so a No leaves the file behind; the next attempt calls this
        // again with its own names.
        kelb::WriteComparerIni(iniFile, QFileInfo(master).absoluteFilePath(), handed);
        if (!kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::kMsgUpdateDatabaseQuestion)))
            return;

        // The comparer changes tables: an attachment of this program would hold them in use.
        bool handedOver = false;
        // Kept aside because the hand-over below sets the id to -1, while the final signal must
        // carry the project that was open.
        const int currentProject = g.CurrentProjectID;
        plat::db::Database* db = mContext.DMMain ? &mContext.DMMain->RIDEVI : nullptr;
        // The connection is given up only when it is open on the very database to be updated; work
        // on a different database goes on undisturbed.
        if (db && db->connected() && kelb::SameDatabase(target, db->databaseName())) {
            db->disconnect();
            handedOver = true;
            g.CurrentProjectID = -1;
            g.CurrentProjectCode.clear();
            // Sent after the disconnect and the reset, so a receiver that looks at the globals
            // finds no current project.
            emit databaseHandedOver(target);
            log(QStringLiteral("Update Database: disconnected from ") + target +
                QStringLiteral(" for the database update utility."));
        }
        // The comparer reads the administrator password from this program's settings file.
        if (!QFileInfo::exists(kelb::AdminPasswordsFileName()))
            kelb::WriteAdminPasswords(g.CfgAdminPasswords);

        // Zero stands for no known process: if the starter leaves it unchanged, the final signal
        // is not sent.
        qint64 pid = 0;
        if (!startComparer(program, kelb::ComparerArguments(iniFile), &pid)) {
            log(QStringLiteral("Update Database: the database update utility could not be started: ") +
                program);
            if (handedOver) {
                // handedOver is set only inside the branch that tested db, so the pointer is not
                // null here. The database name was not changed, so this opens the same database
                // again.
                db->connect();
                showConnection();
            }
            mContext.dialogs.showError(QStringLiteral("The database update utility could not be started: ") +
                                       program);
            return;
        }
        // After a hand-over the connection stays closed when this method ends. The receiver of the
        // signal gets the process id to wait for, the database name and the former project. If
        // nothing was handed over, no signal is sent.
        log(QStringLiteral("Update Database: the database update utility was started for ") + target);
        // The opener outlives this form: it connects again once the utility has ended.
        if (handedOver && pid > 0)
            emit updateUtilityStarted(pid, db->databaseName(), currentProject);
    });
}
