// "Angle of Draw Calculations": the angle of draw of a scattered point with measured subsidence to
// one edge of a polygonal parcel, stored on the point.
#pragma once

#include "scenarios/tools/angle_of_draw_core.h"
#include "scenarios/tools/tool_form.h"

class QLabel;
class QPushButton;
class QTableView;

/// Opened modally by the scenario editor for the scenario CurrentScenarioID (polygonal parcels,
/// scattered points designated as a profile). The user selects a parcel with the navigator and in
/// its vertex list the vertex at which the edge starts (the edge runs to the next vertex, from the
/// last back to the first), optionally filters the points by the zero-subsidence threshold, selects
/// a point and calculates: the result is stored on the point at once and drawn as a cross-section.
class TfrmAngleOfDraw : public kelb::ToolForm {
public:
    explicit TfrmAngleOfDraw(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmAngleOfDraw() override;

    // --- datasets (browsing)
    plat::db::Query* QSC = nullptr;
    plat::db::Query* QSP = nullptr;
    plat::db::Query* QPP = nullptr;
    plat::db::Query* QPPD = nullptr;

    // --- controls
    QWidget* DBNavigator1 = nullptr;
    QLineEdit* DBEdit9 = nullptr; ///< PP_CODE
    kelb::DataSetList* cxGrid7 = nullptr;
    QTableView* cxGrid7_QPLP = nullptr;
    kelb::DataSetList* cxGrid1 = nullptr;
    QTableView* cxGrid1_QSP = nullptr;
    QLabel* lblZeroSubsidence = nullptr;
    QLineEdit* edtZeroS = nullptr;
    QPushButton* btnFilterZeroS = nullptr;
    QPushButton* btnCalcAngle = nullptr;
    QPushButton* btnPlotScenario = nullptr; ///< "Plot Scenario"
    QSpinBox* cxSpinEdit1 = nullptr;        ///< "Point Size"
    QGroupBox* RGPlotOptions = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsScenario = nullptr;
    QWidget* tsCrossSection = nullptr;
    QWidget* ScrollBox1 = nullptr;
    QWidget* ScrollBox2 = nullptr;
    plat::ui::CadView* DNDBMap = nullptr;  ///< the scenario
    plat::ui::CadView* DNDBMap2 = nullptr; ///< the cross-section
    QStatusBar* StatusBar1 = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    QWidget* tsProgress = nullptr;
    QWidget* tsCalculations = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr; ///< "Calculations"

    /// The unit system of the scenario (0 English, 1 metric), read when the form is shown.
    int Units = 0;
    /// The edge and the result of the last calculation (what the cross-section shows).
    kelb::TPoint2D EdgeA, EdgeB;
    kelb::angle_of_draw::AngleOfDrawResult LastResult;

    void FormShow() override;
    void btnPlotScenarioClick();
    /// Marks the edge from the selected vertex on the plot (when there is one).
    void ShowCurrentEdge();
    void btnFilterZeroSClick();
    void btnCalcAngleClick();

private:
    void createDatasets();
    void createControls();
    /// Reads the points, with the zero-subsidence threshold when \p threshold is given.
    void openPoints(const QVariant& threshold);

    /// The selected vertex A and the next one B; false without a vertex list of 2 rows or more.
    bool currentEdge(kelb::TPoint2D& A, kelb::TPoint2D& B);

    kelb::ToolDrawingView* mMap = nullptr;
    kelb::ToolDrawingView* mCross = nullptr;
    QString mLengthSuffix;
    QVariant mThreshold;
};
