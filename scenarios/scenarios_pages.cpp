// The list of the pieces that fill the scenario editor's pages; each adds one line here.
#include "scenarios/scenarios_pages.h"

#include "scenarios/base_map.h"
#include "scenarios/cad_layers.h"
#include "scenarios/editor_exports.h"
#include "scenarios/editor_launchers.h"
#include "scenarios/elevations.h"
#include "scenarios/input_views.h"
#include "scenarios/parcel_check.h"
#include "scenarios/parcel_estimates.h"
#include "scenarios/rotate_launcher.h"
#include "scenarios/scenario_plot.h"
#include "scenarios/scenarios.h"
#include "scenarios/tool_launchers.h"

void kelb::installEditorPages(TfrmScenarios& form) {
    new kelb::EditorExports(form);
    new kelb::EditorLaunchers(form);
    new kelb::ParcelChecks(form);
    new kelb::ElevationCommands(form);
    new kelb::ParcelEstimates(form);
    new kelb::InputDataViews(form);
    new kelb::BaseMapPage(form);
    new kelb::CadLayerTools(form);
    new kelb::ScenarioPlotPage(form);
    new kelb::RotateLauncher(form);
    new kelb::ToolLaunchers(form);
}
