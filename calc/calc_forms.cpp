// Registration of the calculation engine's forms with the form factory.
#include "calc/calc_forms.h"

#include "app/placeholder_form.h"
#include "calc/calculate.h"

void kelb::registerCalcForms() {
    registerFormFactory(
        QStringLiteral("TfrmCalculate"),
        [](AppContext& context, QWidget* parent) -> QDialog* { return new TfrmCalculate(context, parent); });
}
