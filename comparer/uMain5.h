// Dravik's main window: reads its command line and INI file, then updates the target database's schema to the
// master's unattended and reports the outcome.
#pragma once

#include <QMainWindow>
#include <QStatusBar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "comparer/compare_globals.h"
#include "comparer/uMain5_core.h"
#include "platform/db/update_record.h"
#include "platform/log/daily_log.h"
#include "platform/ui/form_show_rule.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;

namespace plat::ui {
class RunHost;
}

namespace dravik {

class TDataMod5;
class TDBStructure;
class TIBDBExtract;
class TIBScriptExtract;
class TIBSQLExec;
class TDBComparer;
class TSchemaUpdateRun;
class TTableDataComparer;

/// A status bar of fixed-width text panels.
class TPanelBar : public QStatusBar {
public:
    TPanelBar(const QList<int>& widths, QWidget* parent);
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

private:
    QList<QLabel*> mPanels;
};

/// The window "Dravik - FB v5.0". Shown, it reads its INI file (the `ini` switch's file, else
/// "KELB7Comp.Ini" in the program folder) into its controls and one second later runs the
/// automatic update: it checks that the master and the target exist, extracts the target's and
/// then the master's schema, compares them, backs the target up with gbak into the user's backup
/// folder when the script changes anything, runs the script on the target (stopping at the first
/// failing statement), tells in one box whether the database needed updates, whether the update
/// succeeded and where the backup is, and closes, writing its settings back to the INI file (with
/// `debug` it stays open). While the script runs, a record beside the backup tells a later start
/// that the update was interrupted when it is still there. A run stops before anything is executed when a
/// connection, an extraction, the comparison or the backup fails. On the "Input" page either side's schema
/// can be read from script files instead; an update script runs only on a target read from its database.
/// There too the table data comparer
/// compares the rows of a master and a target table into a script shown on the "Debug Log" page;
/// "Update" backs the target up and runs that script on it as one transaction, so that the table
/// is either updated entirely or left as it was. While a run works, the window's buttons are
/// disabled, it keeps painting, and it refuses to close; a termination signal (cancelRun()) stops
/// the run and closes the window once the run has returned. Every start first removes the
/// temporary files of backups that were killed while gbak wrote. GUI thread only.
class TfrmMain : public QMainWindow {
public:
    /// \p arguments: the command line without the program's name. \p exeDir: the program folder.
    TfrmMain(TDataMod5& dataMod, const QStringList& arguments, const QString& exeDir,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // --- engine components (owned)
    std::unique_ptr<TDBStructure> DBStructure1; ///< master
    std::unique_ptr<TDBStructure> DBStructure2; ///< target
    std::unique_ptr<TIBDBExtract> IBDBExtract1;
    std::unique_ptr<TIBDBExtract> IBDBExtract2;
    std::unique_ptr<TIBScriptExtract> IBScriptExtract1; ///< master from script files
    std::unique_ptr<TIBScriptExtract> IBScriptExtract2; ///< target from script files
    std::unique_ptr<TIBSQLExec> IBSQLExec;
    std::unique_ptr<TDBComparer> DBComparer1;
    /// Master table on DBCConnection1, target table on DBCConnection2, statements into IBSQLExec;
    /// its script and blob files go to the user's temp folder ("Result.SQL", "Result.LOB").
    std::unique_ptr<TTableDataComparer> TableDataComparer;
    QTimer* Timer1 = nullptr;

    // --- "Compare Log"
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QPlainTextEdit* MemoLog = nullptr;
    TPanelBar* StatusBar2 = nullptr;
    TPanelBar* StatusBar1 = nullptr;
    // --- "Input"
    QWidget* tabInput = nullptr;
    QRadioButton* rbMasterFromDatabase = nullptr;
    QRadioButton* rbMasterFromScript = nullptr;
    QRadioButton* rbTargetFromDatabase = nullptr;
    QRadioButton* rbTargetFromScript = nullptr;
    QLineEdit* fnDatabaseMaster = nullptr;
    QLineEdit* fnScriptMaster = nullptr;
    QLineEdit* fnDatabaseTarget = nullptr;
    QLineEdit* fnScriptTarget = nullptr;
    QToolButton* BtnSelDatabaseMaster = nullptr;
    QToolButton* BtnSelScriptMaster = nullptr;
    QToolButton* BtnSelDatabaseTarget = nullptr;
    QToolButton* BtnSelScriptTarget = nullptr;
    QLabel* LabelMUser = nullptr;
    QLabel* LabelMPswd = nullptr;
    QLabel* LabelTUser = nullptr;
    QLabel* LabelTPswd = nullptr;
    QLineEdit* EditMUser = nullptr;
    QLineEdit* EditTUser = nullptr;
    QLineEdit* EditMPswd = nullptr;
    QLineEdit* EditTPswd = nullptr;
    QPushButton* BtnExtract = nullptr;
    QPushButton* BtnCompare = nullptr;
    QPushButton* BtnUpdate = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QProgressBar* Gauge2 = nullptr;
    QLineEdit* EditTableM = nullptr;
    QLineEdit* EditTableT = nullptr;
    QComboBox* cbCompareMode = nullptr;
    QLabel* LabelCustomFlds = nullptr;
    QLineEdit* EditCustomFlds = nullptr;
    QLineEdit* EditExclFlds = nullptr;
    QPushButton* BtnDataCompare = nullptr;
    QPushButton* BitBtn2 = nullptr;
    // --- "Debug Log"
    QWidget* tabDebug = nullptr;
    QTextEdit* MemoExtract = nullptr;
    QPlainTextEdit* MemoResult = nullptr;

    // --- state
    QString CompIniFileName;
    int UpdatedLineCount = 0;
    CompareGlobals globals;
    /// The command line as read.
    const CommandLine& commandLine() const { return mCommandLine; }
    /// The day log the window writes ("; MsgComp: " lines).
    plat::log::DailyLog& log() { return mLog; }

    /// Picks a file for a speed button: a QFileDialog unless a test replaces it; empty = cancelled.
    std::function<QString(const QString& filter)> chooseFile;
    /// The gbak program the backup before an update runs ("gbak" on the path by default).
    QString gbakProgram = QStringLiteral("gbak");

    // --- what the last run did
    /// The backup written before the last update; empty when none was needed or it failed.
    QString lastBackupFile() const { return mBackupFile; }
    /// The text of the last run's final box (empty when the run ended before it).
    QString lastOutcome() const { return mOutcome; }
    /// True while the automatic run or a button's work is going on.
    bool running() const;
    /// Asks the work going on to stop (a termination signal): the extraction, the parse and the
    /// script run stop before their next object or statement (a script run rolls back what it had
    /// not committed), gbak is ended, no later step of the run starts, and the window closes once
    /// the run has returned, its outcome told in the day log as a stop. It holds for every later
    /// run of the window too.
    void cancelRun();

    // --- handlers and routines
    void FormShow();
    void LoadFormSettings();
    void SaveFormSettings();
    void Timer1Timer();
    void RunAutoUpdate();
    void BtnExtractClick();
    bool ExtractTargetDatabase();
    bool ExtractMasterDatabase();
    bool ExtractTargetScript();
    bool ExtractMasterScript();
    void BtnCompareClick();
    void BtnUpdateClick();
    void BtnDataCompareClick();
    void rbFromClick();
    void cbCompareModeChange();
    void EditTableMChange();
    void BtnSelFileClick(QToolButton* button);
    void LogNextLine(const QString& line);
    void ProgressUpdate(int value, int maximum);
    void TableDataComparerProgressUpdateMaster(int value, int maximum);
    void TableDataComparerProgressUpdateTarget(int value, int maximum);
    void TraceToDebugLog(const QString& line);
    /// Writes a line to the day log (passwords masked).
    void WriteDebugLog(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    /// Reads one side from the script files its edit names; false (reported) when none is there
    /// or the parse failed.
    bool extractScript(bool master);
    void wireComponents();
    void memo(const QString& line);
    void box(const QString& text);
    /// The runs of the window.
    plat::ui::RunHost& runs() const;
    /// The window's handler boundary: every handler of the window runs its body inside it (a
    /// button's work through runBusy()). An error is written to the day log and shown in a box as
    /// "Error: " + message, a plat::Abort (already shown) ends the body silently; nothing escapes.
    void guarded(const std::function<void()>& body);
    /// Runs a button's work as a run of the window (its controls disabled but the memos, its close
    /// refused), inside guarded().
    void runBusy(const std::function<void()>& body);
    /// Lets the window show what the running work wrote so far (its events processed through the
    /// work's view); outside runBusy nothing is processed.
    void keepAlive();
    /// What the executor holds: the script of the last comparison of either kind.
    enum class ExecutorScript { None, Schema, TableData };
    /// Backs the target up when the script the executor holds changes it, then runs the script;
    /// true when every statement ran.
    bool backupAndExecute();
    /// The Update of a table data script: the outcome in the memo, the log and a box.
    void updateTableData();
    QString mask(QString text) const;
    QString finalMessage() const;
    /// When the record of an interrupted update of \p target is beside the backups, tells so and
    /// asks whether to run the update again (the default) or to restore the backup instead, unless
    /// the user chose to run it again where kelb7 told of it; false when the user chose the restore
    /// or the program was asked to end meanwhile (the run then stops before anything is read).
    bool runAgainAfterInterruptedUpdate(const QString& target);
    /// True once the program was asked to end (cancelRun()): the run then starts no further step,
    /// and its outcome names the stop.
    bool stopRequested() const { return mStopRequested; }

    /// What the engine components report to beside their events: it keeps the window alive while
    /// they work, shows the boxes of events nobody handles and writes their trace.
    class EngineFeedback;

    TDataMod5& mDataMod;
    std::unique_ptr<EngineFeedback> mEngineFeedback;
    CommandLine mCommandLine;
    plat::log::DailyLog mLog;
    std::unique_ptr<TSchemaUpdateRun> mUpdateRun;
    plat::ui::FormShowRule mShowRule{plat::ui::ShowRule::FirstShow};
    bool mExtracted = false;
    /// The target's schema of the last extraction was read from script files, not from the
    /// database an update would change.
    bool mTargetFromScript = false;
    bool mCompared = false;
    bool mExecuted = false;
    bool mUpdateAttempted = false;
    ExecutorScript mExecutorScript = ExecutorScript::None;
    /// The errors the table data comparer reported during its last run.
    QStringList mDataCompareErrors;
    QString mStopReason;
    QString mBackupFile;
    /// The record of an interrupted update of the target that this run found.
    std::optional<plat::db::UpdateRecord> mInterruptedUpdate;
    QString mOutcome;
    bool mStopRequested = false;
};

} // namespace dravik
