// The calculation form: the project's scenarios, the final and dynamic runs with their progress
// log, and the read-only result tables of scattered points, grid nodes and dynamic results.
#pragma once

#include <QString>

#include <functional>

#include "app/form_dialog.h"
#include "platform/ui/gui_feedback.h"

class QButtonGroup;
class QChartView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QToolButton;

namespace plat::db {
class DataSetModel;
class Query;
class UpdateSql;
} // namespace plat::db
namespace kelb {
struct AppContext;
} // namespace kelb

/// "Calculations for Final and Dynamic Deformations". Lists the current project's active
/// scenarios (search box `Edit1`); the page "Calculate" starts the final run
/// (`btnCalculateFinal`) and the dynamic run (`btnCalculateDynamic`) of the selected scenario and
/// shows their progress in `Memo1`; the result pages show the stored results. All datasets run in
/// the data module's IBTransAC1 and form one master-detail tree under `QDD_Grid`.
/// While a run is active the whole form is disabled and its close is refused; the run computes on
/// worker threads while this thread keeps the window alive; afterwards the transaction is
/// committed, every dataset reopened (RefreshDatasets) and the scenario selected again.
class TfrmCalculate : public kelb::FormDialog {
public:
    explicit TfrmCalculate(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmCalculate() override;

    // --- datasets (owned by the form)
    plat::db::Query* QPR = nullptr;
    plat::db::Query* QDD_Grid = nullptr;
    plat::db::Query* QSC = nullptr;
    plat::db::Query* QRP = nullptr;
    plat::db::Query* QPP = nullptr;
    plat::db::Query* QPPD = nullptr;
    plat::db::Query* QSP = nullptr;
    plat::db::Query* QSPD = nullptr;
    plat::db::Query* QSPDR = nullptr;
    plat::db::Query* QGP_Grid = nullptr;
    plat::db::Query* QGridPts = nullptr;
    plat::db::Query* QGPD = nullptr;
    plat::db::Query* QGPDR = nullptr;
    /// Spare queries without fixed SQL for charts, plots and exports (IBTransAC1; QInsSC IBTransAC2).
    plat::db::Query* QUpdate = nullptr;
    plat::db::Query* QUpd = nullptr;
    plat::db::Query* QChart = nullptr;
    plat::db::Query* QGridScat = nullptr;
    plat::db::Query* QInsSC = nullptr;
    plat::db::UpdateSql* IBUSC = nullptr;

    // --- left side
    QLabel* lblSearch = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* lblCountSC1 = nullptr;
    QTableView* cxGridSC = nullptr;
    QPushButton* btnClose = nullptr;

    // --- page controls and pages
    QTabWidget* PageControl1 =
        nullptr; ///< "Calculate", "Final Deformation Results", "Dynamic Deformation Results"
    QWidget* tsCalculate = nullptr;
    QWidget* tsFinalResults = nullptr;
    QWidget* tsDynamicResults = nullptr;
    QTabWidget* PageControl2 = nullptr; ///< final: "Scattered Points", "Gridded Points"
    QWidget* tsFinalScattered = nullptr;
    QWidget* tsFinalGridded = nullptr;
    QTabWidget* PageControl3 = nullptr; ///< final scattered: profiles, contours, data
    QWidget* tsScatProfiles = nullptr;
    QWidget* tsScatContours = nullptr;
    QWidget* tsScatData = nullptr;
    QTabWidget* PageControl4 = nullptr; ///< final gridded: cross-sections, contours, data
    QWidget* tsGridSections = nullptr;
    QWidget* tsGridContours = nullptr;
    QWidget* tsGridData = nullptr;
    QTabWidget* PageControl5 = nullptr; ///< dynamic: "Scattered Points", "Gridded Points"
    QWidget* tsDynScattered = nullptr;
    QWidget* tsDynGridded = nullptr;
    QTabWidget* PageControl6 = nullptr; ///< dynamic scattered: chart, data
    QWidget* tsDynScatChart = nullptr;
    QWidget* tsDynScatData = nullptr;
    QTabWidget* PageControl7 = nullptr; ///< dynamic gridded: chart, data
    QWidget* tsDynGridChart = nullptr;
    QWidget* tsDynGridData = nullptr;

    // --- page "Calculate"
    QPushButton* btnCalculateFinal = nullptr;
    QPushButton* btnCalculateDynamic = nullptr;
    QGroupBox* DBRGDynOpt = nullptr;
    QRadioButton* rbDynAtIntervals = nullptr;
    QRadioButton* rbDynAtMeasured = nullptr;
    QToolButton* btnNavEdit = nullptr;
    QToolButton* btnNavPost = nullptr;
    QToolButton* btnNavCancel = nullptr;
    QLabel* lblProgressLog = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QCheckBox* chkdebug = nullptr;
    QCheckBox* chkDebugSQL = nullptr;
    QCheckBox* chkDebugDynamic = nullptr;
    QCheckBox* chkRemoveCheckU = nullptr;
    QCheckBox* chkInvElevations = nullptr;
    QPushButton* btnClearLog = nullptr;

    // --- final results
    QChartView* Chart2 = nullptr; ///< scattered point profiles
    QCheckBox* chkAutoRefreshScatPointChartFinal = nullptr;
    QLabel* lblRMSEFinal = nullptr;
    QLabel* lblLoadFinalScat = nullptr;
    QChartView* chartScatContours = nullptr;
    QTableView* cxGrid5_QSP = nullptr;
    QLabel* lblCountSP1 = nullptr;
    QTableView* cxGrid13_QGP_Grid = nullptr;
    QChartView* Chart5 = nullptr; ///< section along X
    QChartView* Chart6 = nullptr; ///< section along Y
    QChartView* Chart7 = nullptr; ///< plan view of the section
    QChartView* chartGridContours = nullptr;
    QLabel* lblLoadFinalGrid = nullptr;
    QTableView* cxGrid2_QGridPts = nullptr;
    QLabel* lblCountGP1 = nullptr;
    QCheckBox* cxChkShowGridData = nullptr; ///< hidden: opens QGridPts while ticked

    // --- dynamic results
    QTableView* cxGrid4_QSP = nullptr;
    QLabel* lblSearch2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* lblCountSP2 = nullptr;
    QChartView* Chart1 = nullptr;
    QLabel* lblRMSEDyn = nullptr;
    QCheckBox* chkAutoRefreshScatPointChartDyn = nullptr;
    QCheckBox* chkChartFinalValuesScat = nullptr;
    QTableView* cxGrid3_QSPDR = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton* btnCustomExportCSV = nullptr; ///< "Custom Export CSV", shown when CfgCustomExport is on
    QTableView* cxGrid6_GP_Grid = nullptr;
    QTableView* cxGrid7_QGPD = nullptr;
    QLabel* lblCountGP2 = nullptr;
    QChartView* Chart3 = nullptr;
    QCheckBox* chkAutoRefreshGridPointChartDyn = nullptr;
    QCheckBox* chkChartFinalValuesGrid = nullptr;
    QTableView* cxGrid8_QPDR = nullptr;

    // --- unit state
    int UnitSystem = 0;       ///< PR_UNITS of the project: 0 English, 1 metric
    QString ProjectCode;      ///< PR_CODE of the project
    int ChartIndexScat = -1;  ///< remembered quantity of the scattered-point dynamic chart
    int ChartIndexFinal = -1; ///< remembered quantity of the profile chart
    QString SuffixAlongX, SuffixAlongY, SuffixMax;
    bool Refreshing = false; ///< set while RefreshDatasets reopens the datasets

    /// Called when a scenario opens (QSCAfterOpen): the contour pages reset their level boxes.
    std::function<void()> resetContourLevels;
    /// Called when the grid list opens or scrolls: the section pages refill their lists.
    std::function<void()> refreshSectionLists;

    // --- event handlers
    void FormCreate();
    void FormShow() override;
    void RefreshDatasets();
    /// Moves `list` (the scenario or the grid list) to the row of `id` and opens the details that
    /// moving it closed; the details do not follow the list row by row on the way.
    void LocateAndReopen(plat::db::Query& list, int id);
    void QSCAfterOpen();
    void QSPAfterOpen();
    void QSPAfterScroll();
    void QSPDRAfterOpen();
    void QGridPtsAfterOpen();
    void QGPDAfterOpen();
    void QGP_GridAfterOpen();
    void QGP_GridAfterScroll();
    void cxGridSCCellClick();
    void cxGrid4_QSPCellClick();
    void cxGrid7_QGPDCellClick();
    void Edit1Change();
    void Edit2Change();
    void btnCalculateFinalClick();
    void btnCalculateDynamicClick();
    void btnClearLogClick();
    void chkdebugClick();
    void chkDebugDynamicClick();
    void cxChkShowGridDataClick();
    void btnCloseClick();
    /// Shows the page layout of prediction-point option `option` (0 grids, 1 and 2 scattered points).
    void ApplyPageLayout(int option);

    /// The run boundary every calculation button uses: the scenario check ("Scenario" not
    /// selected), posting a pending edit of the scenario, then `routine` as the form's run (the
    /// form disabled and its close refused, a feedback that writes Memo1 and keeps the window
    /// alive), errors shown as "Error: " + message; when `routine` answers true (the run
    /// completed): RefreshDatasets and the scenario selected again. Answers what `routine`
    /// answered (false after an error, and while another run is under way).
    bool runGuarded(const std::function<bool(plat::ui::GuiFeedback& feedback, int scenarioId)>& routine);
    /// SC_ID of the selected scenario, 0 when none; GP_ID of the current grid, 0 when none.
    int currentScenarioId() const;
    int currentGridId() const;

protected:
    /// Not while QSC is edited (standard message 3).
    bool closeAllowed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createDatasets();
    void createControls();
    /// The scenario list left of the pages, with its search and Close.
    void createScenarioList(QSplitter* splitter);
    void createCalculatePage();
    void createFinalResultsPage();
    void createFinalScatteredPage();
    void createFinalGriddedPage();
    void createDynamicResultsPage();
    void createDynamicScatteredPage();
    void createDynamicGriddedPage();
    /// The columns of the result tables on the pages.
    void createResultTables();
    void wireEvents();
    void clearCharts();

    plat::db::DataSetModel* mScenarioModel = nullptr;
    plat::db::DataSetModel* mFinalScatModel = nullptr;
    plat::db::DataSetModel* mFinalGridModel = nullptr;
    plat::db::DataSetModel* mGridListModel = nullptr;
    plat::db::DataSetModel* mDynPointModel = nullptr;
    plat::db::DataSetModel* mDynScatModel = nullptr;
    plat::db::DataSetModel* mDynGridListModel = nullptr;
    plat::db::DataSetModel* mNodeModel = nullptr;
    plat::db::DataSetModel* mDynNodeModel = nullptr;
};
