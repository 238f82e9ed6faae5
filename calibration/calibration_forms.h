// The forms of the calibration and site-parameter tools that the main menu opens by class name.
#pragma once

namespace kelb {

/// Registers every form of this library with the form factory (TfrmCalibrate, TfrmProfileFunc,
/// TfrmSSF, TfrmEdgeEffect, TfrmHardRock, TfrmRegional); the program calls it once before it opens
/// the main form. GUI thread only.
void registerCalibrationForms();

} // namespace kelb
