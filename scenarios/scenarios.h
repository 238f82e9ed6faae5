// The scenario editor: the project's scenarios with their mine plans (rectangular or polygonal
// parcels), prediction points (grids and scattered points with dynamic measurements), summaries,
// and the pages of the map, plot and tools.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "app/form_dialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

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

/// The most lines the editor's slope and check logs keep over several commands: older ones are
/// dropped, so the memos' memory stays bounded.
inline constexpr int kMaxProgressLogLines = 100000;
} // namespace kelb

/// "Scenarios for Project: <code>": the scenario editor, the hub of scenario editing.
///
/// Datasets. The datasets read through the data module's IBTransAC1 (the point and node lists
/// through a browsing transaction of the form's own that fetches as the grid scrolls; see
/// createDatasets) and post through its write transaction, committed when posted. They form one chain
/// under the scenario list `QDD_Grid`: `QSC` (the current scenario) with `QSM` (its map row),
/// `QRP_Grid` → `QRP` (rectangular parcels), `QPP_Grid` → `QPP` → `QPPD` (polygonal parcels and
/// their vertices), `QGP_Grid` → `QGP`, `QGPD_Grid` (grids, their nodes) and `QSP_grid` → `QSP`,
/// `QSPD_Grid` (scattered points, their dynamic measurements); `QPR` is the project, the four
/// `*_Sum` datasets the project-wide summaries. A detail is opened by the editor for its master's
/// current row (not by the datasets themselves): use locate() or a list's chooseRow() to move a
/// list, and ReopenDatasets() / RefreshAfterChange() after a change.
///
/// Edits and posts. The controls of a definition page put their record into edit on the user's
/// first change; the navigators (and moving a list away from an edited record) post it. A post
/// runs the record's checks first: a refused post shows its message and keeps the record in edit
/// with what the user typed. A posted record is stored at once (committed) and the editor reloads
/// and finds it again.
///
/// Commands that change rows run in one transaction each (scenario_editor::*, each a
/// plat::db::RunTransaction), then follow the refresh protocol (RefreshAfterChange). Guards first: standard
/// message 4 with a subject when a needed list is empty, 3 while a record it depends on is being edited.
///
/// For the forms it opens (imports, tools): while the editor is open, frmScenarios(context) answers
/// it, and currentRecords() gives the current scenario, parcel, point and grid (keys and codes),
/// which are also the current rows of QSC, QPP, QSP and QGP. The editor sets `CurrentScenarioID`
/// (and `CurrentGridID`) before it opens a tool form and runs ReopenDatasets() when it closes.
///
/// For the pages other files fill (map, plot, contours, charts, parcel checks, exports, tool
/// launchers): installEditorPages() (scenarios_pages.cpp) gives each its chance to add controls to
/// the pages (pageLayout()), to bind fields (bindingsOf()), to hook the editor's signals and to
/// take over a button with enableCommand(); a button marked "Not available in this version."
/// (kelb::markNotAvailable) stays disabled whatever the layout rules say until a command takes it over.
class TfrmScenarios : public kelb::FormDialog {
    Q_OBJECT
public:
    explicit TfrmScenarios(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmScenarios() override;

    // --- datasets (owned by the form)
    plat::db::Query* QPR = nullptr;
    plat::db::Query* QDD_Grid = nullptr;
    plat::db::Query* QSC = nullptr;
    plat::db::Query* QSM = nullptr;
    plat::db::Query* QRP_Grid = nullptr;
    plat::db::Query* QRP = nullptr;
    plat::db::Query* QPP_Grid = nullptr;
    plat::db::Query* QPP = nullptr;
    plat::db::Query* QPPD = nullptr;
    plat::db::Query* QSP_grid = nullptr;
    plat::db::Query* QSP = nullptr;
    plat::db::Query* QSPD_Grid = nullptr;
    plat::db::Query* QGP_Grid = nullptr;
    plat::db::Query* QGP = nullptr;
    plat::db::Query* QGPD_Grid = nullptr;
    plat::db::Query* QRP_Sum = nullptr;
    plat::db::Query* QPP_Sum = nullptr;
    plat::db::Query* QSP_Sum = nullptr;
    plat::db::Query* QGP_Sum = nullptr;
    /// Spare queries of the drawing side, without fixed SQL (IBTransAC1).
    plat::db::Query* QInsSC = nullptr;
    plat::db::Query* QChart = nullptr;
    plat::db::Query* QGridScat = nullptr;
    // --- update objects
    plat::db::UpdateSql* IBUSC = nullptr;
    plat::db::UpdateSql* IBUSM = nullptr;
    plat::db::UpdateSql* IBURP = nullptr;
    plat::db::UpdateSql* IBUQPP_Grid = nullptr;
    plat::db::UpdateSql* IBUPP = nullptr;
    plat::db::UpdateSql* IBUPPD = nullptr;
    plat::db::UpdateSql* IBUSP_grid = nullptr;
    plat::db::UpdateSql* IBUSP = nullptr;
    plat::db::UpdateSql* IBUSPD_Grid = nullptr;
    plat::db::UpdateSql* IBUGP = nullptr;
    plat::db::UpdateSql* IBQGPD_Grid = nullptr;

    // --- left side: the scenario list
    kelb::DataSetList* cxGrid1 = nullptr; ///< the scenario list with its search box
    QTableView* cxGridTV1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* lblCountSC1 = nullptr;
    QToolButton* btnNavFirst = nullptr;
    QToolButton* btnNavLast = nullptr;

    // --- top row
    QPushButton* btnNew = nullptr;
    QPushButton* btnExport = nullptr;
    kelb::DataSetNavigator* navQSC = nullptr;
    QToolButton* btnNavEdit = nullptr;
    QToolButton* btnNavPost = nullptr;
    QToolButton* btnNavCancel = nullptr;
    QPushButton* btnClose = nullptr;

    // --- page controls and pages
    QTabWidget* PageControl1 =
        nullptr; ///< General, Map, Mine Plan, Prediction Points, Summary, Scenario Plot, Tools
    QTabWidget* PageControl2 = nullptr; ///< Mine Plan: Rectangular, Polygonal
    QTabWidget* PageControl3 = nullptr; ///< rectangular: Definition, Summary
    QTabWidget* PageControl4 = nullptr; ///< Prediction Points: Gridded, Scattered
    QTabWidget* PageControl5 = nullptr; ///< polygonal: Definition, Summary, Progress Log
    QTabWidget* PageControl6 = nullptr; ///< grid: Definition, Summary, Progress Log
    QTabWidget* PageControl7 =
        nullptr; ///< Summary: all scenarios, rectangular, polygonal, scattered, gridded
    QTabWidget* PageControl8 =
        nullptr; ///< grid definition: X Y Z listing, Elevation Grid, Elevation Contours
    QTabWidget* PageControl9 =
        nullptr; ///< scattered: Definition, Summary, Chart Profile, Contours, Progress Log
    QTabWidget* PageControl10 = nullptr; ///< scattered definition: Manage / Chart Dynamic Measurements
    QTabWidget* PageControl11 = nullptr; ///< polygonal definition: Parcel, Vertices
    QTabWidget* PageControl12 = nullptr; ///< Tools: Supercritical Subsidence Factor, Edge Effect
    QWidget* tsGeneral = nullptr;
    QWidget* tsMap = nullptr;
    QWidget* tsMinePlan = nullptr;
    QWidget* tsPredPoints = nullptr;
    QWidget* tsSummary = nullptr;
    QWidget* tsScenarioPlot = nullptr;
    QWidget* tsTools = nullptr;
    QWidget* tabRect = nullptr;
    QWidget* tabPoly = nullptr;
    QWidget* tabGrid = nullptr;
    QWidget* tabScat = nullptr;
    QWidget* tsRectDefinition = nullptr;
    QWidget* tsRectSummary = nullptr;
    QWidget* tsPolyDefinition = nullptr;
    QWidget* tsPolySummary = nullptr;
    QWidget* tsPolyProgress = nullptr;
    QWidget* tsPolyParcel = nullptr;
    QWidget* tsPolyVertices = nullptr;
    QWidget* tsGridDefinition = nullptr;
    QWidget* tsGridSummary = nullptr;
    QWidget* tsGridProgress = nullptr;
    QWidget* tsGridXYZ = nullptr;
    QWidget* tsGridElevations = nullptr;
    QWidget* tsGridContours = nullptr;
    QWidget* tsScatDefinition = nullptr;
    QWidget* tsScatSummary = nullptr;
    QWidget* tsScatChartProfile = nullptr;
    QWidget* tsScatContours = nullptr;
    QWidget* tsScatProgress = nullptr;
    QWidget* tsManageDynamic = nullptr;
    QWidget* tsChartDynamic = nullptr;
    QWidget* tsSumScenarios = nullptr;
    QWidget* tsSumRect = nullptr;
    QWidget* tsSumPoly = nullptr;
    QWidget* tsSumScat = nullptr;
    QWidget* tsSumGrid = nullptr;
    QWidget* tsToolsSSF = nullptr;
    QWidget* tsToolsEdge = nullptr;

    // --- General page
    QLineEdit* dbSC_CODE = nullptr;
    QLineEdit* dbSC_DESCR = nullptr;
    QCheckBox* dbSC_ACTIVE_OPT = nullptr;
    QGroupBox* DBRGUnits = nullptr;
    QButtonGroup* bgUnits = nullptr;
    QLineEdit* dbSC_DATE_CREATED = nullptr;
    QLineEdit* dbSC_DATE_MODIFIED_LAST = nullptr;
    QLineEdit* dbSC_DATE_CALC_FIN_LAST = nullptr;
    QLineEdit* dbSC_DATE_CALC_DYN_LAST = nullptr;
    QLineEdit* dbSC_DATE_CALC_CAL_LAST = nullptr;
    QPushButton* btnDelScenario = nullptr;
    QPushButton* btnCopyScenario = nullptr;
    QPushButton* btnExportScenario = nullptr;
    QPushButton* btnImportScenario = nullptr;
    QPushButton* btnExportALLScenarios = nullptr;
    QPushButton* btnImportMULTScenarios = nullptr;
    QGroupBox* DBRadioGroup2 = nullptr; ///< "Extraction Parcels" (SC_MINE_PLAN_OPT)
    QButtonGroup* bgMinePlan = nullptr;
    QGroupBox* RGPredPoints = nullptr; ///< "Prediction Points" (SC_PRED_POINTS_OPT)
    QButtonGroup* bgPredPoints = nullptr;
    QGroupBox* grpAvgSurfaceElevation = nullptr;
    QLineEdit* dbSC_SP_ELEVATION_AVG = nullptr;
    QLineEdit* dbSC_GP_ELEVATION_AVG = nullptr;
    QPlainTextEdit* dbSC_COMMENT = nullptr;
    QPushButton* btnRotateForDynamic = nullptr;
    QPushButton* btnAdjustDipping = nullptr;
    QPushButton* btnCalcAngleofDraw = nullptr;
    QLabel* lblImport = nullptr;

    // --- Map page (the base map itself is the drawing side's)
    QWidget* ScrollBox1 = nullptr;
    QCheckBox* chkForceDownload = nullptr; ///< "Re-Download", shown with the debug setting only

    // --- Mine Plan: rectangular parcels
    kelb::DataSetList* cxGrid2 = nullptr;
    QTableView* cxGrid2_QRP_Grid = nullptr;
    QLabel* lblCountRP = nullptr;
    QPushButton* btnNewRectPanel = nullptr;
    QPushButton* btnExportRectPanels = nullptr;
    QPushButton* btnDelRectPanel = nullptr;
    QPushButton* btnDelAllRectPanels = nullptr;
    kelb::DataSetNavigator* navQRP = nullptr;
    QLineEdit* dbRP_CODE = nullptr;
    QLineEdit* dbRP_DESCR = nullptr;
    QCheckBox* dbRP_ACTIVE_OPT = nullptr;
    QCheckBox* dbRP_PARCEL_OPT = nullptr;
    QGroupBox* grpRectBoundaries = nullptr; ///< "Parcel Boundaries and Edge Effect Offset"
    QLabel* lblWestBoundary = nullptr;
    QLabel* lblEastBoundary = nullptr;
    QLabel* lblSouthBoundary = nullptr;
    QLabel* lblNorthBoundary = nullptr;
    QLineEdit* dbRP_WEST_BOUNDARY = nullptr;
    QLineEdit* dbRP_EAST_BOUNDARY = nullptr;
    QLineEdit* dbRP_SOUTH_BOUNDARY = nullptr;
    QLineEdit* dbRP_NORTH_BOUNDARY = nullptr;
    QLabel* lblWestEdge = nullptr;
    QLabel* lblEastEdge = nullptr;
    QLabel* lblSouthEdge = nullptr;
    QLabel* lblNorthEdge = nullptr;
    QLineEdit* dbRP_WEST_BOUNDARY_EDGE = nullptr;
    QLineEdit* dbRP_EAST_BOUNDARY_EDGE = nullptr;
    QLineEdit* dbRP_SOUTH_BOUNDARY_EDGE = nullptr;
    QLineEdit* dbRP_NORTH_BOUNDARY_EDGE = nullptr;
    QLineEdit* dbRP_WEST_BOUNDARY_EDGE_AUTO = nullptr;
    QLineEdit* dbRP_EAST_BOUNDARY_EDGE_AUTO = nullptr;
    QLineEdit* dbRP_SOUTH_BOUNDARY_EDGE_AUTO = nullptr;
    QLineEdit* dbRP_NORTH_BOUNDARY_EDGE_AUTO = nullptr;
    QLabel* lblAvgEdgeEffect = nullptr;
    QLineEdit* DBEdit33 = nullptr;       ///< RP_EDGE_EFFECT_AVERAGE
    QGroupBox* DBRGEdgeEffect = nullptr; ///< "Edge Effect Mode" (rectangular)
    QButtonGroup* bgRectEdgeEffect = nullptr;
    QGroupBox* DBRGWestRib = nullptr;
    QGroupBox* DBRGEastRib = nullptr;
    QGroupBox* DBRGSouthRib = nullptr;
    QGroupBox* DBRGNorthRib = nullptr;
    QButtonGroup* bgWestRib = nullptr;
    QButtonGroup* bgEastRib = nullptr;
    QButtonGroup* bgSouthRib = nullptr;
    QButtonGroup* bgNorthRib = nullptr;
    QGroupBox* DBRGEdgeEstimate = nullptr; ///< "Edge Effect Estimate"
    QButtonGroup* bgEdgeEstimate = nullptr;
    QLabel* lblRectAvgDepth = nullptr;
    QLineEdit* dbRP_AVERAGE_DEPTH = nullptr;
    QLabel* lblRectThickness = nullptr;
    QLineEdit* dbRP_EXTR_THICKNESS = nullptr;
    QLabel* lblRectElevation = nullptr;
    QLineEdit* dbRP_ELEVATION = nullptr;
    QLineEdit* dbRP_SUBS_FACTOR = nullptr;
    QLineEdit* dbRP_SUBS_FACTOR_AUTO_CALC = nullptr;
    QCheckBox* dbRP_SUBS_FACTOR_OPT = nullptr;
    QLineEdit* dbRP_PERCENT_HARDROCK = nullptr;
    QCheckBox* dbRP_SUBS_FACTOR_PANEL_OPT = nullptr;
    QLineEdit* dbRP_TANB = nullptr;
    QLineEdit* dbRP_BS_STRAIN = nullptr;
    QLineEdit* dbRP_SLOPE_COEFF = nullptr;
    QCheckBox* dbRP_DYNAMIC_OPT = nullptr;     ///< "Enable for Dynamic Analysis"
    QGroupBox* grpDynamicParameters = nullptr; ///< "Dynamic Analysis Parameters"
    QGroupBox* grpDynamicOptions = nullptr;    ///< "Dynamic Analysis Options"
    QGroupBox* DBRGAdvDirection = nullptr;     ///< "Advance Direction "
    QButtonGroup* bgAdvDirection = nullptr;
    QLabel* lblMiningRate = nullptr;
    QLineEdit* dbRP_DYNAMIC_RATE = nullptr;
    QLineEdit* dbRP_DYNAMIC_TIME_FACTOR = nullptr;
    QLabel* lblStepIncrement = nullptr;
    QLineEdit* dbRP_DYNAMIC_INCREMENT = nullptr;
    QLineEdit* dbRP_DYNAMIC_STEPS = nullptr;
    QLabel* lblStartingFace = nullptr;
    QLineEdit* dbRP_DYNAMIC_FACE_START_LOC = nullptr;
    kelb::DataSetList* cxGrid3 = nullptr;
    QTableView* cxGrid3_QRP_grid = nullptr;
    QLabel* lblCountRP2 = nullptr;

    // --- Mine Plan: polygonal parcels
    kelb::DataSetList* cxGrid8 = nullptr;
    QTableView* cxGrid8_QPP_Grid = nullptr;
    QLabel* lblCountPP = nullptr;
    QPushButton* btnNewPolyPanel = nullptr;
    QPushButton* btnExportPolyPanels = nullptr;
    QPushButton* btnDelPolyPanel = nullptr;
    QPushButton* btnDelAllPolyPanels = nullptr;
    kelb::DataSetNavigator* navQPP = nullptr;
    QLineEdit* dbPP_CODE = nullptr;
    QLineEdit* dbPP_DESCR = nullptr;
    QCheckBox* dbPP_ACTIVE_OPT = nullptr;
    QCheckBox* dbPP_PARCEL_OPT = nullptr;
    QLabel* lblPolyElevation = nullptr;
    QLineEdit* dbPP_ELEVATION = nullptr;
    QCheckBox* dbPP_ELEVATION_AVG_OPT = nullptr;
    QPushButton* btnCalcAvgParcElev = nullptr;
    QLabel* lblPolyThickness = nullptr;
    QLineEdit* dbPP_EXTR_THICKNESS = nullptr;
    QLineEdit* dbPP_SUBS_FACTOR = nullptr;
    QLineEdit* dbPP_SUBS_FACTOR_AUTO_CALC = nullptr;
    QCheckBox* dbPP_SUBS_FACTOR_OPT = nullptr;
    QLineEdit* dbPP_PERCENT_HARDROCK = nullptr;
    QCheckBox* dbPP_SUBS_FACTOR_PANEL_OPT = nullptr;
    QLineEdit* dbPP_TANB = nullptr;
    QLineEdit* dbPP_BS_STRAIN = nullptr;
    QLineEdit* dbPP_SLOPE_COEFF = nullptr;
    QGroupBox* DBRGPolyEdgeEffect = nullptr; ///< "Edge Effect Mode" (polygonal)
    QButtonGroup* bgPolyEdgeEffect = nullptr;
    QLabel* lblPolyAvgOffset = nullptr;
    QLineEdit* dbPP_EDGE_EFFECT_AVERAGE = nullptr;
    QPushButton* btnPPSFAll = nullptr;
    QPushButton* btnPPTanBAll = nullptr;
    QPushButton* btnPPBsAll = nullptr;
    QPushButton* btnPPeeoAll = nullptr;
    QPushButton* btnCheckParcel = nullptr;
    QPushButton* btnCalculateEdgeEffect = nullptr;
    QPushButton* btnRotateParcel = nullptr;
    kelb::DataSetList* cxGrid9 = nullptr;
    QTableView* cxGrid9_QPPD = nullptr;
    kelb::DataSetNavigator* navQPPD = nullptr;
    QPushButton* btnNewPolyPoint = nullptr;
    QPushButton* btnDeleteAllPoints = nullptr;
    QPushButton* btnImportPolyPoints = nullptr;
    QPushButton* btnExportPolyPoints = nullptr;
    kelb::DataSetList* cxGrid12 = nullptr;
    QTableView* cxGrid12_QPP_Grid = nullptr;
    QLabel* lblCountPP2 = nullptr;
    QPushButton* btnToggleActivePP = nullptr;
    QPushButton* btnCalcAvgElevAll = nullptr;
    QPushButton* btnCheckAllParcels = nullptr;
    QPlainTextEdit* memProgressPoly = nullptr;
    QPushButton* btnLog = nullptr; ///< "Clear Log" of the polygonal progress log
    QCheckBox* chkdebug = nullptr; ///< "Detail Edge Effect Calculations"

    // --- Prediction Points: grids
    kelb::DataSetList* cxGrid13 = nullptr;
    QTableView* cxGrid13_QGP_Grid = nullptr;
    QLabel* lblCountGP = nullptr;
    QPushButton* btnAddGridPoints = nullptr;
    QPushButton* btnDeleteGridPoints = nullptr;
    QPushButton* btnExportGridDefs = nullptr;
    QPushButton* btnImportTolvaneGrid = nullptr;
    QPushButton* btnCreateDipSurface = nullptr;
    kelb::DataSetNavigator* navQGP = nullptr;
    QLineEdit* dbGP_CODE = nullptr;
    QLineEdit* dbGP_DESCR = nullptr;
    QCheckBox* dbGP_ACTIVE_OPT = nullptr;
    QCheckBox* dbGP_SLOPE_CORR_OPT = nullptr;
    QLabel* lblGridXMin = nullptr;
    QLabel* lblGridXMax = nullptr;
    QLabel* lblGridYMin = nullptr;
    QLabel* lblGridYMax = nullptr;
    QLabel* lblGridXStep = nullptr;
    QLabel* lblGridYStep = nullptr;
    QLabel* lblGridElevation = nullptr;
    QLineEdit* dbGP_XMIN = nullptr;
    QLineEdit* dbGP_XMAX = nullptr;
    QLineEdit* dbGP_YMIN = nullptr;
    QLineEdit* dbGP_YMAX = nullptr;
    QLineEdit* dbGP_XSTEP = nullptr;
    QLineEdit* dbGP_YSTEP = nullptr;
    QLineEdit* dbGP_ELEVATION_AVG = nullptr;
    QLineEdit* dbGP_GRID_COLUMNS = nullptr;
    QLineEdit* dbGP_GRID_ROWS = nullptr;
    QLineEdit* dbGP_GPD_NO_POINTS = nullptr;
    QPushButton* btnAssignAvgElevGrid = nullptr;
    QPushButton* btnCalcSlopeGrid = nullptr;
    QPushButton* btnExportGrid = nullptr;
    QCheckBox* chkShowGridPoints = nullptr; ///< "Show Individual Grid Points"
    kelb::DataSetList* cxGrid14 = nullptr;
    QTableView* cxGrid14_QGPD_Grid = nullptr;
    QLabel* lblCountGPD = nullptr;
    QTableWidget* StringGrid1 = nullptr; ///< the elevation table of the "Elevation Grid" page
    kelb::DataSetList* cxGrid15 = nullptr;
    QTableView* cxGrid15_QGP_Grid = nullptr;
    QLabel* lblCountGPs = nullptr;
    QPlainTextEdit* memGridProgress = nullptr;
    QLabel* lblLoaded = nullptr;

    // --- Prediction Points: scattered points
    kelb::DataSetList* cxGrid4 = nullptr;
    QTableView* cxGrid4QSP_Grid = nullptr;
    QLabel* lblCountSP = nullptr;
    QPushButton* btnAddScatPoint = nullptr;
    QPushButton* btnImportScatPoints = nullptr;
    QPushButton* btnExportScatPoints = nullptr;
    QPushButton* btnDelAllScatPoints = nullptr;
    QPushButton* btnCalcAvgElevation = nullptr;
    QPushButton* btnDelScatPoint = nullptr;
    QPushButton* btnCalcSlopeScat = nullptr; ///< "Calculate Slope Parameters"
    QGroupBox* DBRGScatProfile = nullptr;    ///< "Point Distribution"
    QButtonGroup* bgScatProfile = nullptr;
    QPushButton* btnReverseOrder = nullptr;
    kelb::DataSetNavigator* navQSP = nullptr;
    QLineEdit* dbSP_CODE = nullptr;
    QLineEdit* dbSP_DESCR = nullptr;
    QCheckBox* dbSP_ACTIVE_OPT = nullptr;
    QLineEdit* dbSP_ORDER = nullptr;
    QLabel* lblPointX = nullptr;
    QLabel* lblPointY = nullptr;
    QLabel* lblPointZ = nullptr;
    QLineEdit* dbSP_X = nullptr;
    QLineEdit* dbSP_Y = nullptr;
    QLineEdit* dbSP_Z = nullptr;
    QCheckBox* dbSP_DYNAMIC_OPT = nullptr;    ///< "Dynamic Measurements"
    QCheckBox* dbSP_SLOPE_CORR_OPT = nullptr; ///< "Steep Slope Correction"
    QGroupBox* grpSlopeAngles = nullptr;      ///< "Slope Aspect and Dip Angles"
    QLineEdit* dbSP_SLOPE_ASPECT_ANGLE = nullptr;
    QLineEdit* dbSP_SLOPE_ANGLE = nullptr;
    QCheckBox* dbSP_ANGLE_DRAW_OPT = nullptr; ///< "Angle of Draw Calculation"
    QLabel* lblZCoal = nullptr;               ///< "Z-Coordinate-Seam"
    QLineEdit* dbSP_Z_COAL = nullptr;
    QLabel* lblMeasuredSU = nullptr;
    QLabel* lblMeasuredVX = nullptr;
    QLabel* lblMeasuredVY = nullptr;
    QLineEdit* dbSP_SU_MEASURED = nullptr;
    QLineEdit* dbSP_VX_MEASURED = nullptr;
    QLineEdit* dbSP_VY_MEASURED = nullptr;
    QLineEdit* dbSP_DATE_MEASURED = nullptr;
    kelb::DataSetList* cxGrid6 = nullptr;
    QTableView* cxGrid6_QSPD_Grid = nullptr;
    kelb::DataSetNavigator* navQSPD_Grid = nullptr;
    QPushButton* btnAddDynamic = nullptr;
    QPushButton* btnDeleteAllDynamic = nullptr;
    QPushButton* btnImportDynamic = nullptr;
    QPushButton* btnExportDynamic = nullptr;
    QPushButton* btnChartDynamicMeas = nullptr;
    kelb::DataSetList* cxGrid5 = nullptr;
    QTableView* cxGrid5QSP_Grid = nullptr;
    QLineEdit* edtScat = nullptr;
    QLabel* lblCountSPs = nullptr;
    QPushButton* btnDelSelectedPoints = nullptr;
    QPushButton* btnToggleActive = nullptr;
    QPushButton* btnAssignElevScat = nullptr;
    QPushButton* btnCalcSlopeAll = nullptr;
    QPushButton* btnChartScatPoints = nullptr;
    QPlainTextEdit* memScat = nullptr;
    QPushButton* btnClearLogScat = nullptr;
    QLabel* lblScatLoaded = nullptr;

    // --- Summary page
    kelb::DataSetList* cxGrid7 = nullptr;
    QTableView* cxGrid7_QDD_Grid = nullptr;
    QLabel* lblCountSC2 = nullptr;
    QCheckBox* chkShowRP = nullptr;
    QCheckBox* chkShowPP = nullptr;
    QCheckBox* chkShowSP = nullptr;
    QCheckBox* chkShowGP = nullptr;
    kelb::DataSetList* cxGrid10 = nullptr;
    QTableView* cxGrid10_RP_Sum = nullptr;
    kelb::DataSetList* cxGrid16 = nullptr;
    QTableView* cxGrid16_PP_Sum = nullptr;
    kelb::DataSetList* cxGrid11 = nullptr;
    QTableView* cxGrid11_QSP_sum = nullptr;
    kelb::DataSetList* cxGrid17 = nullptr;
    QTableView* cxGrid17_GP_Sum = nullptr;
    QLabel* lblCountRPSum = nullptr;
    QLabel* lblCountPPSum = nullptr;
    QLabel* lblCountSPSum = nullptr;
    QLabel* lblCountGPSum = nullptr;

    // --- Scenario Plot page (the plot itself is the drawing side's)
    QWidget* ScrollBox2 = nullptr;
    QCheckBox* chkDBPlotAdvSteps = nullptr; ///< "Plot Advancing Steps" (RP_DYNAMIC_FACE_PLOT_OPT)
    QCheckBox* chkPlotSurfGrid = nullptr;   ///< "Plot Surface Grid (Topo)"
    QPushButton* btnPlotScenario = nullptr;
    QPlainTextEdit* memPlotProgress = nullptr;
    QPushButton* btnClearLog = nullptr; ///< "Clear Log" of the plot log

    // --- Tools page
    QGroupBox* DBRGToolsPanel = nullptr; ///< "Mining Method" (SC_TOOLS_PANEL_OPT)
    QButtonGroup* bgToolsPanel = nullptr;
    QLineEdit* dbSC_TOOLS_HARDROCK = nullptr;
    QLineEdit* edtSSF = nullptr;
    QPushButton* btnCalcSSF = nullptr;
    QLabel* lblToolsWidth = nullptr;
    QLabel* lblToolsDepth = nullptr;
    QLineEdit* dbSC_TOOLS_PANEL_WIDTH = nullptr;
    QLineEdit* dbSC_TOOLS_PANEL_DEPTH = nullptr;
    QGroupBox* DBRGToolsEdgeEst = nullptr; ///< "Estimate Mode" (SC_TOOLS_EDGE_EST_OPT)
    QButtonGroup* bgToolsEdgeEst = nullptr;
    QLineEdit* edtEdgeEffectOffset = nullptr;
    QPushButton* btnCalcEdge = nullptr;

    /// Shows the forms this one opens (tools, imports); tests replace it.
    std::function<int(QDialog&)> execModal;

    // --- form state
    int ProjectId = 0;     ///< PR_ID of the project shown; 0 until FormShow finds it
    int ProjectUnits = -1; ///< PR_UNITS of the project, -1 when its row is missing
    QString ProjectCode;
    int LastScenarioId = 0;
    int LastRectParcelId = 0;
    int LastPolyParcelId = 0;
    int LastScatPointId = 0;
    int LastGridId = 0;
    /// Set while the editor reopens its own datasets: moving the scenario list then leaves the drawings
    /// alone.
    bool ScrollResetSuppressed = false;
    /// 0 until FormShow and during batch loops: the post handlers then skip their refresh.
    int RefreshAfterPost = 0;
    /// Asks the next layout for option 2 to bring the grid page to the front.
    struct {
        bool gridAdded = false;
        bool gridDeleted = false;
        bool tolvaneImported = false;
    } GridPageRequest;
    /// Set while a batch over all parcels runs (parcel checks, averages).
    bool UpdateAllParcelsActive = false;

    /// The current records the import and tool forms work on (0 and empty when a list is empty).
    struct CurrentRecords {
        int SC_ID = 0;
        QString SC_Code;
        int PP_ID = 0;
        QString PP_Code;
        int SP_ID = 0;
        QString SP_Code;
        int GP_ID = 0;
        QString GP_Code;
    };
    CurrentRecords currentRecords() const;

    // --- event handlers and methods
    void FormCreate();
    void FormShow() override;
    /// Answers whether the form may close (refused while a record is being edited).
    bool FormClose();
    void FormDestroy();
    void btnCloseClick();
    void ReopenDatasets();
    void Edit1Change();
    void edtScatChange();
    void btnLogClick();
    void btnClearLogScatClick();
    void btnClearLogClick();
    void QDD_GridAfterOpen();
    void QDD_GridAfterScroll();
    void QSCAfterOpen();
    void QRP_GridAfterOpen();
    void QRPAfterOpen();
    void QPP_GridAfterOpen();
    void QPPAfterOpen();
    void QSP_gridAfterOpen();
    void QSP_gridAfterScroll();
    void QSPAfterOpen();
    void QGP_GridAfterOpen();
    void QGP_GridAfterScroll();
    void QGPAfterOpen();
    void QGPD_GridAfterOpen();
    void QRP_SumAfterOpen();
    void QPP_SumAfterOpen();
    void QSP_SumAfterOpen();
    void QGP_SumAfterOpen();
    void QSCBeforePost();
    void QSCAfterPost();
    void QRPBeforePost();
    void QRPAfterPost();
    void QPPBeforePost();
    void QPPAfterPost();
    void QPPDBeforePost();
    void QSPBeforePost();
    void QSPAfterPost();
    void QGPBeforePost();
    void QGPAfterPost();
    void DBEdit33Change();
    void chkShowGridPointsClick();
    void chkShowRPClick();
    void chkShowPPClick();
    void chkShowSPClick();
    void chkShowGPClick();

    /// Shows or hides controls for option column \p fieldName (any case) with \p value; a name
    /// without a rule or a value no rule lists (NULL included) changes nothing.
    void ApplyOptionLayout(const QString& fieldName, const QVariant& value);
    /// Appends the unit suffixes of ProjectUnits to the captions; once per editor.
    /// \throws plat::Error "Range check error" when ProjectUnits is neither 0 nor 1.
    void ApplyUnitCaptions();
    /// The scenario's average point elevation, stored with the scenario (CALC_AVERAGE_Elevation).
    double CalcAverageElevation(int scenarioId);

    // --- commands (Mine plan, scenarios)
    void btnNewClick();
    void btnCopyScenarioClick();
    void btnDelScenarioClick();
    void btnNewRectPanelClick();
    void btnNewPolyPanelClick();
    void btnNewPolyPointClick();
    void btnDelRectPanelClick();
    void btnDelAllRectPanelsClick();
    void btnDelPolyPanelClick();
    void btnDelAllPolyPanelsClick();
    void btnDeleteAllPointsClick();
    void btnToggleActivePPClick();
    /// The "All" buttons: kind 1 factor, 2 tangent, 3 strain factor, 4 average edge effect.
    void AssignParcelParameterToAll(int kind);
    void btnPPSFAllClick() { AssignParcelParameterToAll(1); }
    void btnPPTanBAllClick() { AssignParcelParameterToAll(2); }
    void btnPPBsAllClick() { AssignParcelParameterToAll(3); }
    void btnPPeeoAllClick() { AssignParcelParameterToAll(4); }
    // --- commands (prediction points)
    void btnAddScatPointClick();
    void btnDelScatPointClick();
    void btnDelSelectedPointsClick();
    void btnDelAllScatPointsClick();
    void btnToggleActiveClick();
    void btnAddDynamicClick();
    void btnDeleteAllDynamicClick();
    void btnAddGridPointsClick();
    void btnDeleteGridPointsClick();
    void btnAssignAvgElevGridClick();
    void btnCalcAvgElevationClick();

    // --- for the pieces that fill pages and take over buttons
    /// The layout of \p page (one of the ts*/tab* pages) to add content to.
    QVBoxLayout* pageLayout(QWidget* page) const;
    /// The field bindings of \p dataset (QSC, QRP, QPP, QSP, QGP), to bind further controls.
    kelb::FieldBindings* bindingsOf(plat::db::Query* dataset) const;
    /// Enables \p button, clears its "not available" tooltip and runs \p handler on a click inside
    /// the editor's handler boundary; when the handler fails (an error, another user's change),
    /// the lists are read again as after the editor's own commands.
    void enableCommand(QAbstractButton* button, std::function<void()> handler);
    /// Guard: the project has a scenario in the list; otherwise standard message 4 "Scenario".
    bool scenarioListed();
    /// Guard: \p list holds a row; otherwise standard message 4 with \p subject.
    bool listed(plat::db::Query* list, const QString& subject);
    /// Guard: none of \p datasets is being edited; otherwise standard message 3.
    bool notEditing(std::initializer_list<plat::db::Query*> datasets);
    /// Guard of a command whose refresh reloads every record: no record holds typed changes.
    bool noRecordEdited();
    /// The refresh protocol after a command changed rows: stores a pending browse transaction,
    /// reopens every dataset and returns the scenario list to its row (or to \p scenarioId when
    /// given) and \p list (QRP_Grid, QPP_Grid, QSP_grid, QGP_Grid or QPPD; may be null) to its row
    /// or to \p listId when given (after an insert); a \p scenarioId of 0 returns the scenario list
    /// to its first row (after a delete). The other lists keep their records where they can. Once
    /// the command under way (or a post) has stored something, the reading is a run of the editor
    /// (busy until the lists are back) and a failure of it says that the work was stored and only
    /// the view could not be refreshed (see kelb::FormDialog::refreshAfterCommands()).
    void RefreshAfterChange(plat::db::Query* list = nullptr, int listId = -1, int scenarioId = -1);
    /// Moves \p list to the row whose key (first column) is \p id and opens what hangs below it.
    void locate(plat::db::Query* list, int id);
    /// Posts \p dataset's pending edit with its checks and after-post refresh; false when the post
    /// was refused (the record stays in edit).
    bool postRecord(plat::db::Query* dataset);
    /// Cancels \p dataset's pending edit and shows the record again.
    void cancelRecord(plat::db::Query* dataset);

signals:
    /// The user moved to another scenario (not the editor's own refreshes): drawings, charts, the
    /// elevation table and layer lists are to be cleared.
    void scenarioScrolled();
    /// QSC opened (each scenario change and refresh) after its layout was applied.
    void scenarioOpened();
    /// The point list opened or moved.
    void scatPointListOpened();
    void scatPointScrolled();
    /// The node list opened.
    void gridNodesOpened();
    /// The user changed field \p field of \p dataset's record through a bound control (after the
    /// field was written and the layout applied): estimates that depend on it recompute.
    void fieldEdited(plat::db::Query* dataset, const QString& field);

protected:
    /// FormClose() decides.
    bool closeAllowed() override { return FormClose(); }

private:
    void createDatasets();
    void createControls();
    void createGeneralPage();
    void createMinePlanPage();
    void createRectPage();
    void createRectDefinitionPage();
    /// "Parcel Boundaries and Edge Effect Offset" on the rectangular parcel's page \p def.
    void createRectBoundariesGroup(QWidget* def);
    /// The dynamic analysis switch, parameters, options and advance direction below the parcel's
    /// values on \p def, in its grid \p dl.
    void createRectDynamicRows(QWidget* def, QGridLayout* dl);
    void createRectSummaryPage();
    /// The fields the rectangular parcel's controls show and edit.
    void createRectBindings();
    void createPolyPage();
    void createGridPage();
    void createScatPage();
    void createSummaryPage();
    void createOtherPages();
    void createUpdateStatements();
    void wireEvents();
    void wireCommands();
    void openDataset(plat::db::Query* dataset);
    void openDetailsOf(plat::db::Query* master);
    void afterOpen(plat::db::Query* dataset);
    bool postPendingEdits();
    bool editing(const plat::db::Query* dataset) const;
    void refuse(const QString& message);
    /// refuse() with the message of a check that failed; a check that passed does nothing.
    void refuseFailed(const std::optional<QString>& failed);
    /// The lists read again as RefreshAfterChange() describes, as they are.
    void readListsAgain(plat::db::Query* list, int listId, int scenarioId);
    /// Runs the editor command \p handler: what a failed one leaves is read again (it stored
    /// nothing), unless the connection went away under it (the user has been told; the next
    /// command connects again).
    void runCommand(const std::function<void()>& handler);
    /// Transaction::commitsMade() when the editor's command under way began.
    quint64 mCommitsAtCommand = 0;
    /// RefreshAfterChange() after a post, while RefreshAfterPost is on.
    void refreshAfterPost(plat::db::Query* list, int listId, int scenarioId = -1);
    void checkTexts(kelb::FieldBindings* bindings);
    void refreshCounts();
    void toggleSummary(QCheckBox* box, plat::db::Query* dataset, QLabel* label);
    /// What a list does after the user moved it: open what hangs below it, or, when the move
    /// first posted an edit, refresh everything and stand on the row chosen.
    void listMoved(plat::db::Query* list);

    std::unique_ptr<plat::db::Transaction> mLazyBrowse;
    kelb::FieldBindings* mScenarioBindings = nullptr;
    kelb::FieldBindings* mRectBindings = nullptr;
    kelb::FieldBindings* mPolyBindings = nullptr;
    kelb::FieldBindings* mPointBindings = nullptr;
    kelb::FieldBindings* mGridBindings = nullptr;
    struct UnitCaption {
        QPointer<QObject> target; ///< a label, group box, tab or list
        QString base;
        QString field; ///< for a list column
        int quantity = 0;
    };
    std::vector<UnitCaption> mUnitCaptions;
    bool mUnitCaptionsApplied = false;
    bool mChainBusy = false;
    bool mDestroying = false;
    bool mPostedInMove = false;
    QString mSearchText;
};

namespace kelb {

/// The open scenario editor of \p context (the program's frmScenarios), or null when none is.
TfrmScenarios* frmScenarios(AppContext& context);

} // namespace kelb
