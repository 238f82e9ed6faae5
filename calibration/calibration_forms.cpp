// Registration of the calibration's forms with the form factory.
#include "calibration/calibration_forms.h"

#include "app/placeholder_form.h"
#include "calibration/calibrate.h"

void kelb::registerCalibrationForms() {
    registerFormFactory(
        QStringLiteral("TfrmCalibrate"),
        [](AppContext& context, QWidget* parent) -> QDialog* { return new TfrmCalibrate(context, parent); });
}
