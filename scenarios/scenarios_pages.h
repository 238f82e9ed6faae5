// Where the pieces that fill the scenario editor's pages (map, plot, contours, charts, parcel
// checks, exports, imports, tools) hook into it.
#pragma once

class TfrmScenarios;

namespace kelb {

/// Called once by the editor's constructor, after its own controls exist and before the update
/// statements of its records are made: each page piece creates its object here (a child of the
/// form), adds its widgets to the form's pages (TfrmScenarios::pageLayout), binds the fields it
/// edits (TfrmScenarios::bindingsOf, so the records write them back), connects to the form's
/// signals and datasets, and takes over its buttons (TfrmScenarios::enableCommand).
void installEditorPages(TfrmScenarios& form);

} // namespace kelb
