// The calibration form: the project's scenarios, each scenario's calibration options and
// parameter ranges, the run count, and the final calibration with its progress log and Cancel.
#pragma once

#include <QSet>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

#include "calibration/calibration_search.h"
#include "app/form_dialog.h"

class QAbstractButton;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace plat {
class Feedback;
}
namespace plat::ui {
class GuiFeedback;
}
namespace plat::db {
class Query;
class Transaction;
class UpdateSql;
} // namespace plat::db
namespace kelb {
struct AppContext;
class DataSetList;
class DataSetNavigator;
class FieldBindings;
class RadioGroup;
} // namespace kelb

/// "Calibrations for Final and Dynamic Deformations" (captioned with the project's code once
/// shown). The scenario list on the left (`cxGrid1`, search box `Edit1`); the page "Calibration
/// Options" holds the selected scenario's calibration settings, bound to its SCENARIOS row
/// (`QSC`, posted through `DBNavigator2` or by a run's start), laid out for the chosen options
/// (ApplyCalibrationLayout), with the number of parameter sets the ranges make (UpdateRunCount).
///
/// "Run Calibration - Final Deformations" runs the final calibration of the scenario in a
/// transaction of its own (kelb::RunFinalCalibration): the whole form is disabled except
/// `btnCancelCalibrationFinal` and the progress log, the window stays alive, Cancel and errors
/// leave the previous results as they were; then the datasets are read again
/// (RefreshCalibrationData) and the scenario is selected again.
///
/// Other parts of the program add to the form: the result pages fill `tabFinal` and `tabDynamic`
/// and call setResultPagesAvailable(true) (until then their tabs stay hidden); the dynamic
/// calibration gives its buttons their commands with setCommand() (until then they show "Not
/// available in this version."); the hooks below let them follow the form's events.
class TfrmCalibrate : public kelb::FormDialog {
public:
    explicit TfrmCalibrate(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmCalibrate() override;

    // --- datasets (owned by the form; IBTransAC1, the result lists a browsing transaction of
    // their own that fetches as the grids scroll)
    plat::db::Query* QPR = nullptr;
    plat::db::Query* QDD_Grid = nullptr;
    plat::db::Query* QSC = nullptr;
    plat::db::Query* QRP = nullptr;
    plat::db::Query* QSP = nullptr;
    plat::db::Query* QPP = nullptr;
    plat::db::Query* QPPD = nullptr;
    plat::db::Query* QSBR = nullptr;
    plat::db::Query* QSBRD = nullptr;
    plat::db::Query* QDBR = nullptr;
    plat::db::Query* QDBRD = nullptr;
    plat::db::Query* QSPD_Grid = nullptr;
    plat::db::UpdateSql* IBUSC = nullptr;

    // --- left side
    kelb::DataSetList* cxGrid1 = nullptr;
    QTableView* cxGridTV1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* lblCountSC1 = nullptr;
    QPushButton* btnClose = nullptr;

    // --- pages
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  ///< "Calibration Options"
    QWidget* tabFinal = nullptr;   ///< "Calibration Results for Final Deformations"
    QWidget* tabDynamic = nullptr; ///< "Caibration Results for Dynamic Deformations"

    // --- options
    kelb::RadioGroup* dbRGCalib = nullptr;
    kelb::RadioGroup* dbRGVar = nullptr;
    kelb::RadioGroup* dbRGMode = nullptr;
    kelb::RadioGroup* DBRGMinePlan = nullptr;   ///< read-only SC_MINE_PLAN_OPT
    kelb::RadioGroup* DBRGPredPoints = nullptr; ///< read-only SC_PRED_POINTS_OPT
    QLabel* lblRanges = nullptr;                ///< "Parameter Ranges for Calibration"

    // --- the eight parameter panels, each a check box, three range edits with their labels and a
    // count label
    QFrame* pnlTanb = nullptr;
    QFrame* pnlSmax = nullptr;
    QFrame* pnlEdgeAvg = nullptr;
    QFrame* pnlEdgeLeft = nullptr;
    QFrame* pnlEdgeRight = nullptr;
    QFrame* pnlBS = nullptr;
    QFrame* pnlTF = nullptr;
    QFrame* pnlSC = nullptr;
    QCheckBox* chkCalibTanb = nullptr;
    QCheckBox* chkCalibSmax = nullptr;
    QCheckBox* chkCalibEdgeAvg = nullptr;
    QCheckBox* chkCalibEdgeLeft = nullptr;
    QCheckBox* chkCalibEdgeRight = nullptr;
    QCheckBox* chkCalibBS = nullptr;
    QCheckBox* chkCalibTimeFactor = nullptr;
    QCheckBox* chkCalibSlopeCoeff = nullptr;
    QLineEdit* dbTanbMin = nullptr;
    QLineEdit* dbTanbMax = nullptr;
    QLineEdit* dbTanbStep = nullptr;
    QLineEdit* dbSmaxMin = nullptr;
    QLineEdit* dbSmaxMax = nullptr;
    QLineEdit* dbSmaxStep = nullptr;
    QLineEdit* dbEdgeMinA = nullptr;
    QLineEdit* dbEdgeMaxA = nullptr;
    QLineEdit* dbEdgeStepA = nullptr;
    QLineEdit* dbEdgeMinL = nullptr;
    QLineEdit* dbEdgeMaxL = nullptr;
    QLineEdit* dbEdgeStepL = nullptr;
    QLineEdit* dbEdgeMinR = nullptr;
    QLineEdit* dbEdgeMaxR = nullptr;
    QLineEdit* dbEdgeStepR = nullptr;
    QLineEdit* dbBSMin = nullptr;
    QLineEdit* dbBSMax = nullptr;
    QLineEdit* dbBSStep = nullptr;
    QLineEdit* dbTimeMin = nullptr;
    QLineEdit* dbTimeMax = nullptr;
    QLineEdit* dbTimeStep = nullptr;
    QLineEdit* dbSlopeMin = nullptr;
    QLineEdit* dbSlopeMax = nullptr;
    QLineEdit* dbSlopeStep = nullptr;
    QLabel* lblTanbMin = nullptr;
    QLabel* lblTanbMax = nullptr;
    QLabel* lblTanbStep = nullptr;
    QLabel* lblSmaxMin = nullptr;
    QLabel* lblSmaxMax = nullptr;
    QLabel* lblSmaxStep = nullptr;
    QLabel* lblEdgeMinA = nullptr;
    QLabel* lblEdgeMaxA = nullptr;
    QLabel* lblEdgeStepA = nullptr;
    QLabel* lblEdgeMinL = nullptr;
    QLabel* lblEdgeMaxL = nullptr;
    QLabel* lblEdgeStepL = nullptr;
    QLabel* lblEdgeMinR = nullptr;
    QLabel* lblEdgeMaxR = nullptr;
    QLabel* lblEdgeStepR = nullptr;
    QLabel* lblBSMin = nullptr;
    QLabel* lblBSMax = nullptr;
    QLabel* lblBSStep = nullptr;
    QLabel* lblTimeMin = nullptr;
    QLabel* lblTimeMax = nullptr;
    QLabel* lblTimeStep = nullptr;
    QLabel* lblSlopeMin = nullptr;
    QLabel* lblSlopeMax = nullptr;
    QLabel* lblSlopeStep = nullptr;
    QLabel* lblCountTanb = nullptr;
    QLabel* lblCountSmax = nullptr;
    QLabel* lblCountEdgeAvg = nullptr;
    QLabel* lblCountEdgeLeft = nullptr;
    QLabel* lblCountEdgeRight = nullptr;
    QLabel* lblCountBS = nullptr;
    QLabel* lblCountTimeF = nullptr;
    QLabel* lblCountSlope = nullptr;
    QLabel* lblCount = nullptr; ///< "Iterations: " and the number of parameter sets
    /// Why nothing can be chosen for a scenario on gridded prediction points, and where to set
    /// scattered ones; shown only for such a scenario.
    QLabel* lblNeedsScatteredPoints = nullptr;
    QLabel* lblNote1 = nullptr;
    QLabel* lblNote2 = nullptr;

    // --- runs and the log
    QPushButton* btnCalibrateFinal = nullptr;
    QPushButton* btnCalibrateDynamic = nullptr;
    QPushButton* btnCancelCalibrationFinal = nullptr;
    QPushButton* btnCancelCalibrationDynamic = nullptr;
    QLabel* lblProgressLog = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnLog = nullptr;
    QCheckBox* chkVerbose = nullptr;
    QCheckBox* chkSilent = nullptr;
    QCheckBox* chkdebug = nullptr;
    kelb::DataSetNavigator* DBNavigator2 = nullptr; ///< on QSC: edit, post, cancel
    /// The scattered points for the dynamic calibration, with its navigator (post, cancel).
    kelb::DataSetList* cxGrid6 = nullptr;
    QTableView* cxGrid6_QSP = nullptr;
    kelb::DataSetNavigator* DBNavigator1 = nullptr;

    // --- unit state
    int ProjectUnits = 0;     ///< PR_UNITS of the current project
    QString ProjectCode;      ///< PR_CODE of the current project
    int StaticChartKind = 0;  ///< the quantity last charted of the final results (0 none)
    int DynamicChartKind = 0; ///< the quantity last charted of the dynamic results (0 none)
    bool RefreshInProgress = false;
    qint64 CalibrationRunCount = 0; ///< parameter sets the last calibration stored
    bool CancelFinalCalibration = false;

    /// Called when a scenario row opens, the datasets were read again, or PageControl1 changes
    /// page (for the result pages).
    std::function<void()> onScenarioOpened;
    std::function<void()> onRefreshed;
    std::function<void()> onPageChanged;

    // --- layout and counts
    /// Adjusts the controls for the value of one option column (name compared without case).
    void ApplyCalibrationLayout(const QString& columnName, const QVariant& value);
    /// The count labels and lblCount from the edit texts; does nothing while RefreshInProgress.
    void UpdateRunCount();
    void AppendUnitCaptions();

    // --- event handlers
    void FormCreate();
    void FormShow() override;
    void RefreshCalibrationData();
    void QDD_GridAfterOpen();
    void QSCAfterOpen();
    void Edit1Change();
    /// The click on a parameter's range check box (chkCalibTanbClick ... chkCalibSlopeCoeffClick).
    void chkCalibClick(kelb::CalibrationParameter parameter);
    /// A range check box changed state (chkCalibTanbPropertiesChange ...).
    void chkCalibPropertiesChange(kelb::CalibrationParameter parameter);
    void dbRGVarChange();
    void dbRGModeChange();
    void dbRGCalibChange();
    void PageControl1Change();
    void btnLogClick();
    void btnCloseClick();
    void btnCalibrateFinalClick();
    void btnCancelCalibrationFinalClick();
    /// Runs the final calibration of scenario `scenarioId` with its progress, Cancel and end
    /// messages; answers whether it completed.
    bool RunFinalCalibration(int scenarioId);

    // --- for the other parts of the form
    /// Gives `button` its command (run inside the form's handler boundary) and lets the layout
    /// rules enable it.
    void setCommand(QAbstractButton* button, std::function<void()> handler);
    /// Shows the tabs of the result pages wherever the layout rules show them.
    void setResultPagesAvailable(bool available);
    /// The parameter's panel, check box, edits (min, max, step), their labels and count label.
    struct ParameterControls {
        QFrame* panel = nullptr;
        QCheckBox* check = nullptr;
        std::array<QLineEdit*, 3> edits{};
        std::array<QLabel*, 3> labels{};
        QLabel* count = nullptr;
    };
    const ParameterControls& controlsOf(kelb::CalibrationParameter parameter) const {
        return mParameters[std::size_t(parameter)];
    }
    /// SC_ID of the selected scenario, 0 when there is none.
    int currentScenarioId() const;
    /// After a run: every dataset reads afresh (RefreshCalibrationData), the list moves to
    /// scenario `scenarioId` and, when `pointId` is not 0, the point list to that point. A move
    /// closes the datasets that follow it; they open again on the new rows.
    void ShowScenarioAgain(int scenarioId, int pointId = 0);
    /// Shows a run's lines on `Memo1` through `feedback`: they stream to the memo a batch at a
    /// time (it keeps the newest kRunLogLines), and with "Debug" asked (`debug`) every line also
    /// goes to the program log, which keeps them all.
    void streamRunLines(plat::ui::GuiFeedback& feedback, bool debug);
    static constexpr int kRunLogLines = 100000;

protected:
    /// Not while QSC is edited (standard message 3).
    bool closeAllowed() override;

private:
    void createDatasets();
    void createControls();
    void createParameterPanels(QGridLayout* grid);
    void wireEvents();
    void placeEdgePanels(bool variable);
    void enableButton(QAbstractButton* button, bool enabled);
    void relabelEdges(bool southNorth);

    std::unique_ptr<plat::db::Transaction> mLazyBrowse;
    kelb::FieldBindings* mBindings = nullptr;
    QGridLayout* mPanelGrid = nullptr;
    std::array<ParameterControls, kelb::kCalibrationParameterCount> mParameters;
    QSet<QAbstractButton*> mCommands;
    bool mResultPages = false;
};
