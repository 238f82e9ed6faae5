// "Level Dipping Mine Plan in Scenario": one inclined parcel of the scenario becomes horizontal at
// the elevation of its centroid, the prediction points keep their depth of cover, and the result
// is saved as a new scenario of the project.
#pragma once

#include "scenarios/tools/level_scenario_core.h"
#include "scenarios/tools/tool_form.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

/// Opened modally by the scenario editor for the scenario CurrentScenarioID (polygonal parcels,
/// scattered points or grids). The user selects the parcel with the navigator, levels it ("Level
/// Extraction in Scenario": the corrections are stored in the source scenario's points or nodes, in
/// one transaction) and saves the new scenario ("Save as NEW Scenario", one transaction). The two
/// drawings show the scenario as stored and as levelled.
class TfrmLevelScenario : public kelb::ToolForm {
public:
    explicit TfrmLevelScenario(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmLevelScenario() override;

    // --- datasets (browsing; the commands write in transactions of their own)
    plat::db::Query* QSC = nullptr;
    plat::db::Query* QPP = nullptr;
    plat::db::Query* QPPD = nullptr;

    // --- controls
    QWidget* DBNavigator1 = nullptr; ///< first, prior, next, last over the parcels
    QLineEdit* DBEdit9 = nullptr;    ///< PP_CODE
    kelb::DataSetList* cxGrid7 = nullptr;
    QTableView* cxGrid7_QPLP = nullptr;
    QPushButton* btnPlotScenario = nullptr; ///< "Plot Original Scenario"
    QPushButton* btnFlatten = nullptr;
    QCheckBox* chkUseCentroid = nullptr;
    QPushButton* btnPlotUpdatedScenario = nullptr;
    QPushButton* btnSaveNewScenario = nullptr;
    QSpinBox* cxSpinEdit1 = nullptr; ///< "Point Size"
    QGroupBox* RGPlotOptions = nullptr;
    QProgressBar* cxProgressBar1 = nullptr;
    QLabel* lblStatus = nullptr; ///< what the last levelling or save did
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsOriginal = nullptr; ///< "Original Scenario"
    QWidget* tsUpdated = nullptr;  ///< "Updated Scenario"
    QWidget* tsProgress = nullptr; ///< "Progress Log"
    QWidget* ScrollBox1 = nullptr;
    QWidget* ScrollBox2 = nullptr;
    plat::ui::CadView* DNDBMap = nullptr;  ///< the scenario as stored
    plat::ui::CadView* DNDBMap2 = nullptr; ///< the levelled scenario
    QStatusBar* StatusBar1 = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // --- state of the form (kept while it is open)
    /// PP_ID of the levelled parcel; -1 for none.
    int LevelParcelId = -1;
    /// A levelling was completed since the form was shown.
    bool Leveled = false;
    /// The last levelling's centroid, seam plane and triangles (what the drawing shows).
    kelb::level_scenario::LevelGeometry Geometry;

    void FormCreate();
    void FormShow() override;
    void FormDestroy();
    void btnPlotScenarioClick();
    void btnFlattenClick();
    void btnPlotUpdatedScenarioClick();
    /// The levelled scenario in the second view, with the seam triangles and, with \p ShowPoints,
    /// the points at their corrected elevations.
    void PlotUpdatedScenario(bool ShowTriangles, bool ShowPoints);
    void btnSaveNewScenarioClick();

private:
    void createDatasets();
    void createControls();
    void memo(const QString& line);
    /// Opens the datasets for CurrentScenarioID and stands on parcel \p parcelId when it is listed.
    void openDatasets(int parcelId = -1);

    kelb::ToolDrawingView* mMap = nullptr;
    kelb::ToolDrawingView* mMap2 = nullptr;
    int mPredPointsOpt = 1;
};
