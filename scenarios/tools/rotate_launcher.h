// The scenario editor's "Rotate Scenario for Dynamic Analysis".
#pragma once

#include <QObject>

class TfrmScenarios;

namespace kelb {

/// Opens the rotate tool on the editor's current scenario when its plan is made of polygonal
/// parcels and its points are scattered points, after asking; the editor is read again and goes
/// to the scenario the tool leaves current. Installed by installEditorPages.
class RotateLauncher : public QObject {
public:
    explicit RotateLauncher(TfrmScenarios& form);
    void btnRotateForDynamicClick();

private:
    TfrmScenarios& mForm;
};

} // namespace kelb
