// The list of the pieces that fill the scenario editor's pages; each adds one line here.
#include "scenarios/scenarios_pages.h"

#include "scenarios/cad/base_map.h"
#include "scenarios/cad/cad_layers.h"
#include "scenarios/cad/scenario_plot.h"
#include "scenarios/elevations.h"
#include "scenarios/exchange/editor_exports.h"
#include "scenarios/imports/editor_launchers.h"
#include "scenarios/input_views.h"
#include "scenarios/parcel_check.h"
#include "scenarios/parcel_estimates.h"
#include "scenarios/scenarios.h"
#include "scenarios/tools/rotate_launcher.h"
#include "scenarios/tools/tool_launchers.h"

// Creates the page pieces one after another, handing each the same form, through which they reach
// its pages, datasets and signals. The returned pointers are not kept, so a piece added here must
// make itself a child of the form in its constructor, or nothing would ever delete it.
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
