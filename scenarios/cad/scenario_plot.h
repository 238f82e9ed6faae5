// The scenario editor's "Scenario Plot" page: the current scenario drawn as a new CAD drawing on
// layers of its own, shown in a pan-and-zoom view and exported to DXF.
#pragma once

#include "platform/cad/drawing.h"

#include <QMetaObject>
#include <QObject>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class TfrmScenarios;

namespace plat::ui {
class CadView;
}

namespace kelb {

class RadioGroup;

/// The Scenario Plot page of one editor (a child object of the form, created by
/// installEditorPages). "Plot Scenario" reads the scenario in one snapshot and builds its plot
/// (scenario_plot_core.h); nothing is written to the database.
///
/// For the scenario tools' drawings: CADImageScenarioMap() is the plot shown (null when none),
/// DNScenarioMap its view; a caller that adds a layer or entities to the plot calls
/// DNScenarioMap->refresh().
class ScenarioPlotPage : public QObject {
    Q_OBJECT
public:
    explicit ScenarioPlotPage(TfrmScenarios& form);
    /// The page of `form`, or null before installEditorPages made it.
    static ScenarioPlotPage* of(TfrmScenarios& form);

    // --- controls (the editor's own: btnPlotScenario, chkDBPlotAdvSteps, chkPlotSurfGrid,
    // memPlotProgress, btnClearLog)
    plat::ui::CadView* DNScenarioMap = nullptr;
    QStatusBar* StatusBar2 = nullptr;
    RadioGroup* RGPlotOptions = nullptr;   ///< "Plot Options (1)"
    QSpinBox* cxSpinEdit1 = nullptr;       ///< "Point Radius"
    QCheckBox* chkPlotCodes = nullptr;     ///< "Plot Codes"
    QLabel* lblCodeAngle = nullptr;        ///< "Code Angle"
    QSpinBox* cxSpinEdit2 = nullptr;       ///< "Code Angle"
    QCheckBox* chkPlotLegend = nullptr;    ///< "Plot Legend"
    QCheckBox* chkPlotNotActive = nullptr; ///< "Plot Not Active"
    QCheckBox* chkShowLog = nullptr;       ///< "Show Details in Log"
    QPushButton* btnExportPlot = nullptr;  ///< "Export Scenario Plot "

    /// The plot the view shows, or null.
    std::shared_ptr<plat::cad::Drawing> CADImageScenarioMap() const { return mCADImageScenarioMap; }
    /// Empties the view (another scenario, the map deleted).
    void clearPlot();

    // --- handlers
    void btnPlotScenarioClick();
    void btnExportPlotClick();
    void chkPlotCodesClick();
    void DNScenarioMapPictureChange();
    void DNScenarioMapMouseMove(double x, double y, double z);

private:
    void createControls();
    void attachReadout();

    TfrmScenarios& mForm;
    std::shared_ptr<plat::cad::Drawing> mCADImageScenarioMap;
    QMetaObject::Connection mReadout;
};

} // namespace kelb
