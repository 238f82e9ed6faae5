// The result charts of the calculation form: the final profile, the dynamic charts of a scattered
// point and of a grid node, and the grid sections with their plan view.
#pragma once

#include "app/chart_views.h"
#include "app/radio_group.h"
#include "calc/result_charts_core.h"

#include <QObject>

class QChartView;
class QComboBox;
class QPushButton;
class TfrmCalculate;

namespace kelb {

/// The chart commands of the calculation form's result pages. Created by the form (its child);
/// adds its controls to the form's chart pages and draws on the form's chart views.
class ResultCharts : public QObject {
    Q_OBJECT

public:
    explicit ResultCharts(TfrmCalculate& form);

    // --- final profile (page "Scattered Point Profiles")
    QPushButton* btnChartProfiles = nullptr;
    RadioGroup* RGIScatProfiles = nullptr;
    // --- dynamic chart of a scattered point
    QPushButton* btnChartScatDynamic = nullptr;
    RadioGroup* RGIScatPointsDynamic = nullptr;
    // --- dynamic chart of a grid node
    QPushButton* btnChartGridDynamic = nullptr;
    RadioGroup* RGIGridPointsDynamic = nullptr;
    // --- sections
    RadioGroup* RGIGridSections = nullptr;
    QComboBox* cxCmbXSect = nullptr;
    QComboBox* cxCmbYSect = nullptr;
    QPushButton* btnPlotXSection = nullptr;
    QPushButton* btnPlotYSection = nullptr;

    void btnChartProfilesClick();
    void RGIScatProfilesClick();
    void btnChartScatDynamicClick();
    void RGIScatPointsDynamicClick();
    void btnChartGridDynamicClick();
    void RGIGridPointsDynamicClick();
    void btnPlotXSectionClick();
    void btnPlotYSectionClick();
    void PlotXSection();
    void PlotYSection();
    /// Refills the section lists and the plan view's axes from the current grid.
    void RefreshSectionLists();
    /// A scenario was clicked: the remembered indices come back to the radio groups and, with
    /// "Auto Refresh Chart" ticked, the profile and the dynamic chart are drawn again.
    void ScenarioClicked();
    /// A scattered point or a grid node of the dynamic pages was clicked (auto refresh).
    void ScatPointClicked();
    void GridNodeClicked();

private:
    void drawProfile(int index);
    void drawScatDynamic(int index);
    void drawGridDynamic(int index);
    void plotSection(bool alongX);
    bool scenarioSelected();
    /// Whether an item of \p group is chosen; tells the user to choose one otherwise.
    bool deformationChosen(const RadioGroup& group);
    QString lengthCaption() const;
    /// Gives the plan view the grid's extent at one scale on both axes, in the room the view has.
    void fitPlan();

    TfrmCalculate& mForm;
    /// Whether the plan view shows the grid's extent {xmin, ymin, xmax, ymax} at one scale.
    bool mPlanToScale = false;
    double mPlanExtent[4] = {0, 0, 1, 1};
};

} // namespace kelb
