// The scenario editor's launchers of its import forms.
#pragma once

#include <QObject>

class TfrmScenarios;

namespace kelb {

/// The editor's "Import" buttons of scattered points, dynamic measurements and parcel vertices and
/// its "Import Tolvane Grid": each checks what the import needs (a scenario, the point, parcel or
/// grid, no record being edited), reads the editor again, opens the import form modally (through
/// TfrmScenarios::execModal) on the editor's current records and reads the editor again after it.
/// Installed by installEditorPages (a child of the form). GUI thread only.
class EditorLaunchers : public QObject {
public:
    explicit EditorLaunchers(TfrmScenarios& form);

    void btnImportScatPointsClick();
    void btnImportDynamicClick();
    void btnImportPolyPointsClick();
    void btnImportTolvaneGridClick();

private:
    /// The guards every launcher starts with: a scenario in the list and no record being edited
    /// (the editor is read again around the form, which would drop typed changes).
    bool scenarioReady();

    TfrmScenarios& mForm;
};

} // namespace kelb
