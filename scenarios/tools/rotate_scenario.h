// "Rotate Scenario": a polygonal plan and its scattered points turned about a parcel vertex so that
// the edge starting there points west, east, south or north, saved as a new scenario of
// rectangular panels for the dynamic analysis.
#pragma once

#include "app/form_dialog.h"
#include "scenarios/tools/rotate_scenario_core.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace plat {
class Feedback;
}
namespace plat::ui {
class CadView;
} // namespace plat::ui

namespace kelb {
struct AppContext;
class DataSetNavigator;
class RadioGroup;
class ToolDrawingView;
} // namespace kelb

/// Opened modally by the scenario editor for the scenario CurrentScenarioID. The user plots the
/// scenario, picks a parcel with the navigator and the vertex at which the edge starts, picks the
/// direction, rotates and saves. The rotation stays in the form's drawing and memory: only "Save as
/// NEW Scenario" writes, and it writes only the new scenario, in one transaction.
class TfrmRotateScenario : public kelb::FormDialog {
public:
    explicit TfrmRotateScenario(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmRotateScenario() override;

    QTabWidget* PageControl1 = nullptr; ///< "Drawing", "Progress Log"
    QWidget* tabDrawing = nullptr;
    QWidget* tabProgressLog = nullptr;
    QWidget* ScrollBox1 = nullptr;
    plat::ui::CadView* DNDBMap = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    kelb::RadioGroup* RGPlotOptions = nullptr; ///< "Plot Options"
    QSpinBox* cxSpinEdit1 = nullptr;           ///< "Point Size"
    QPushButton* btnPlotScenario = nullptr;    ///< "Plot Original Scenario"
    /// DBNavigator1 over the parcels: first, prior, next, last.
    kelb::DataSetNavigator* DBNavigator1 = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
    QLineEdit* DBEdit9 = nullptr;      ///< the parcel's code ("Panel")
    QTableWidget* cxGrid7 = nullptr;   ///< the parcel's vertex list
    kelb::RadioGroup* RGDir = nullptr; ///< "Rotate Options (1)"
    QCheckBox* chkRotateAll = nullptr; ///< "Rotate All Panels"
    QPushButton* btnRotate = nullptr;
    QPushButton* btnSaveNewScenario = nullptr;

    /// The drawing the view shows (the form's own plot), or null.
    std::shared_ptr<plat::cad::Drawing> CADImageDBMap() const;
    /// The scenario as read when the form was shown or last plotted.
    const kelb::rotate_scenario::Input& input() const { return mInput; }
    /// The last rotation of the current drawing, if any.
    const std::optional<kelb::rotate_scenario::Rotation>& rotation() const { return mRotation; }
    /// The parcel (index into input().parcels) and vertex (into its vertex list) selected.
    int parcelIndex() const { return mParcel; }
    int vertexIndex() const;
    void selectParcel(int index);
    void selectVertex(int index);

    void FormCreate();
    void FormShow() override;
    void btnPlotScenarioClick();
    void RGDirClick();
    void cxGrid7MouseDown();
    void ShowRotationReference();
    void btnRotateClick();
    void btnSaveNewScenarioClick();

private:
    void createControls();
    void fillVertexGrid();
    void memo(const QString& line);
    /// Runs a drawing step that reports into the memo, its clearing trace shown there under the
    /// debug setting.
    void traceInMemo(const std::function<void(plat::Feedback* trace)>& step);
    double pointSize() const;

    kelb::rotate_scenario::Input mInput;
    int mParcel = -1;
    kelb::tool_drawings::PlanExtent mExtent;
    std::optional<kelb::rotate_scenario::Rotation> mRotation;
    kelb::ToolDrawingView* mMap = nullptr;
};
