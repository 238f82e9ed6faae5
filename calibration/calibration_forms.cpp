// Registration of the calibration and site-parameter forms with the form factory.
#include "calibration/calibration_forms.h"

#include "app/placeholder_form.h"
#include "calibration/calibrate.h"
#include "calibration/calibration_results.h"
#include "calibration/dynamic_calibration_form.h"
#include "calibration/edge_effect.h"
#include "calibration/hardrock.h"
#include "calibration/profile_function.h"
#include "calibration/regional_params.h"
#include "calibration/super_crit_sf.h"

// Hands the form factory one creation function per class name, so a caller can open a calibration
// or site-parameter dialog by its name alone. Each function builds a new dialog on the heap from
// the given context and parent and returns it as a QDialog. The calibration form also gets its two
// helper objects attached before it is returned, so the caller receives it complete.
void kelb::registerCalibrationForms() {
    registerFormFactory(QStringLiteral("TfrmCalibrate"),
                        [](AppContext& context, QWidget* parent) -> QDialog* {
                            auto* form = new TfrmCalibrate(context, parent);
                            // The pointer is not kept because CalibrationResults makes the form
                            // its QObject parent and is deleted with it. The form must be fully
                            // constructed first, as the helper builds into its tabs and queries.
                            new CalibrationResults(*form);
                            new DynamicCalibrationCommands(*form);
                            return form;
                        });
    registerFormFactory(QStringLiteral("TfrmProfileFunc"),
                        [](AppContext& context, QWidget* parent) -> QDialog* {
                            return new TfrmProfileFunc(context, parent);
                        });
    registerFormFactory(QStringLiteral("TfrmSSF"), [](AppContext& context, QWidget* parent) -> QDialog* {
        return new TfrmSSF(context, parent);
    });
    registerFormFactory(
        QStringLiteral("TfrmEdgeEffect"),
        [](AppContext& context, QWidget* parent) -> QDialog* { return new TfrmEdgeEffect(context, parent); });
    registerFormFactory(QStringLiteral("TfrmHardRock"), [](AppContext& context, QWidget* parent) -> QDialog* {
        return new TfrmHardRock(context, parent);
    });
    registerFormFactory(QStringLiteral("TfrmRegional"), [](AppContext& context, QWidget* parent) -> QDialog* {
        return new TfrmRegional(context, parent);
    });
}
