// The main form of kelb7: title, status bars, log memo, the Toggle button and the menu every other form is
// opened from.
#pragma once

#include "app/ErrorH.h"
#include "app/download_updates_core.h"
#include "app/placeholder_form.h"
#include "platform/ui/form_show_rule.h"

#include <QHash>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class TfrmSettings;
class THookHelpSystem;

namespace plat::ui {
class RunHost;
}

namespace kelb {
struct AppContext;
struct MenuItemDef;
enum class MenuPrecondition;
class PlainTextLogMemo;
} // namespace kelb

/// A status bar of text panels, as the main form's two bars are: each panel at least its given
/// width, the last one taking the room left. A text longer than its panel has room for is shown
/// shortened (a panel's in its middle, so a path keeps its file name; the notice at its end) with
/// the whole text as the tooltip.
class TPanelStatusBar : public QStatusBar {
public:
    TPanelStatusBar(const QStringList& texts, const QList<int>& widths, QWidget* parent);
    /// The whole text of panel \p index, however it is shown.
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    QLabel* panel(int index) const { return mPanels.value(index); }
    /// A lasting notice at the bar's right end, beside the panels (empty hides it).
    void setNotice(const QString& text);
    /// The notice's whole text.
    QString notice() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Leaves the panels the room for their whole texts where the bar has it: the notice gets
    /// what remains, but at least a third of the bar.
    void fitNotice();

    QList<QLabel*> mPanels;
    QLabel* mNotice = nullptr;
};

/// kelb7's main form. Its constructor is FormCreate (en-US number formats, help hook, log memo);
/// its first show runs FormShow (disclaimer, version record, start-up procedure, after-show step);
/// closing it restores the formats and ends the program. It does not close while one of its runs
/// (the update check) is under way. Menu commands check their precondition
/// (database file, current project), then open their form modally through execModal and destroy
/// it afterwards.
class TfrmMain : public QMainWindow {
public:
    explicit TfrmMain(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // --- components
    QWidget* Panel1 = nullptr;
    QPushButton* btnToggle = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* aLogMemo = nullptr;
    TPanelStatusBar* StatusBar1 = nullptr;
    TPanelStatusBar* StatusBar2 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    /// The menu items by component name ("mnuDefineProject", "Calculate1", ...).
    QHash<QString, QAction*> menuItems;
    /// The item named \p name (null when there is none).
    QAction* menuItem(const QString& name) const { return menuItems.value(name); }

    // --- unit state
    QString VersionText;
    QLocale UserFormatSettings;
    bool AfterShowDone = false;

    /// The forms the menu holds in global variables while they are open.
    QPointer<QDialog> frmScenarios;
    QPointer<QDialog> frmHardRock;

    /// Shows the forms the menu opens; QDialog::exec() unless a test replaces it.
    kelb::ModalRunner execModal;
    /// Opens a document with the desktop's application; QDesktopServices::openUrl unless replaced.
    std::function<bool(const QUrl&)> openUrl;
    /// How the update check reaches the update site (tests trust their own server's certificate).
    kelb::UpdateConnection updateConnection;

    /// True once the user declined the disclaimer at start-up: the program must end at once.
    bool terminateRequested() const { return mTerminate; }

    // --- methods, in the order they run
    void FormCreate();
    void FormShow();
    void InitializeDB();
    void RunAutoExec();
    bool CheckCurrentProject();
    /// When the connected database's last schema update was interrupted (its record is still
    /// beside the backups in the user's backup folder), says so and offers to run the update
    /// again (the default: the settings form opens on its "Update Database" page for that
    /// database) or to restore the backup (the backup form opens on its "Restore" page with it).
    void CheckInterruptedUpdate();
    /// The after-show step: the update check unless the settings turn it off.
    void WmAfterShow();
    /// Asks the update site for its newest version; true exactly when it is newer than this
    /// program. Failures are logged and shown. The window keeps painting meanwhile but takes no
    /// input nor closes, and the check ends within its time limit (at once when its run is
    /// cancelled: the session ends).
    bool CheckForUpdates();
    /// Shows the installer download form; answers whether it saved the installer.
    bool ShowDownloadUpdates();
    void btnToggleClick();
    /// The database update utility (process \p pid) was handed this program's own database
    /// \p databaseName: connects to it again when the utility has ended, says so in the status
    /// bar, and makes \p projectId (the project current before, -1 for none) current again if
    /// the database still holds it.
    void watchUpdateUtility(qint64 pid, const QString& databaseName, int projectId = -1);
    /// Follows what the settings form \p form reports: the status bars after a change of the
    /// connection or the hand-over of the database to the update utility, the start-up steps of
    /// a database it connected, and the utility's end.
    void watchSettings(TfrmSettings& form);
    /// Makes \p projectId current again after a new connection when no project is current and
    /// the database still holds it (its code read afresh).
    void resumeProject(int projectId);
    void FormClose();
    void FormDestroy();

    /// Precondition A (\p needProject false) or B (true) of the menu commands; false ends the
    /// command.
    bool EnsureCurrentProject(bool needProject = true);
    /// Puts a project code into the current-project panel.
    void showCurrentProjectCode(const QString& code);

    // --- menu handlers
    void mnuDefineProjectClick();
    void mnuScenariosClick();
    void mnuSelectProjectClick();
    void ExitProgram1Click();
    void Calculate1Click();
    void Calibration1Click();
    void mnuRegionalClick();
    void mnuProfileFunctionMethodClick();
    void mnuSSFClick();
    void mnuEdgeEffectClick();
    void mnuHardrockClick();
    void mnuInflFuncReportsClick();
    void Settings1Click();
    void BackupRestoreDatabase1Click();
    void ContextSensitiveHelppressF11Click();
    void reeSpecUsersManual1Click();
    void ResourceFiles1Click();
    void N9Click();
    void Disclaimer1Click();
    void About1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenu();
    void guarded(const std::function<void()>& body);
    /// The runs of the window (the update check).
    plat::ui::RunHost& runs();
    void log(const QString& line);
    /// Opens the form \p formClassName modally (its registered factory, else a placeholder),
    /// holding it in \p globalVariable while it is open.
    int openFormByName(const QString& formClassName, QPointer<QDialog>* globalVariable = nullptr);
    /// A menu command that opens \p formClassName once \p need is met (precondition A or B).
    void openMenuForm(kelb::MenuPrecondition need, const QString& formClassName,
                      QPointer<QDialog>* globalVariable = nullptr);
    void openProjectChooser();
    /// Shows the disclaimer; answers false when the user declined it.
    bool showDisclaimer();

    kelb::AppContext& mContext;
    std::unique_ptr<kelb::PlainTextLogMemo> mMemoSink;
    THookHelpSystem* mHelpHook = nullptr;
    plat::ui::FormShowRule mShowRule{plat::ui::ShowRule::EveryShow};
    QByteArray mUserNumericLocale;
    bool mTerminate = false;
    bool mClosed = false;
};
