// The calibration form's dynamic run: "Run Calibration - Dynamic Deformations" and its Cancel.
#pragma once

#include <QObject>

class TfrmCalibrate;

namespace kelb {

/// Gives the form's dynamic buttons their commands (a child of the form). The run goes to
/// kelb::RunDynamicCalibration in a transaction of its own, with the whole form disabled except
/// the Cancel button and the progress log; every start is stamped in the scenario. GUI thread only.
class DynamicCalibrationCommands : public QObject {
public:
    explicit DynamicCalibrationCommands(TfrmCalibrate& form);

    void btnCalibrateDynamicClick();
    void btnCancelCalibrationDynamicClick();
    /// Chooses the point and runs the calibration of scenario `scenarioId`; answers whether it
    /// completed.
    bool CalibrateDynamicRect(int scenarioId);

    bool CancelDynamicCalibration = false;

private:
    TfrmCalibrate& mForm;
};

} // namespace kelb
