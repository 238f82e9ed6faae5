// Registration of the scenario editing forms with the form factory.
#include "scenarios/scenarios_forms.h"

#include "app/placeholder_form.h"
#include "scenarios/scenarios.h"
#include "scenarios/tools/rotate_scenario.h"

// Gives the form factory one entry for each of two dialogs, keyed by class name, whose lambda
// builds a new dialog from the context and parent that the factory passes to it.
void kelb::registerScenariosForms() {
    registerFormFactory(
        QStringLiteral("TfrmScenarios"),
        [](AppContext& context, QWidget* parent) -> QDialog* { return new TfrmScenarios(context, parent); });
    registerFormFactory(QStringLiteral("TfrmRotateScenario"),
                        [](AppContext& context, QWidget* parent) -> QDialog* {
                            return new TfrmRotateScenario(context, parent);
                        });
}
