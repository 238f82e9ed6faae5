// The edge-effect offset tool: inputs, calculation and report of a case.
#include "calibration/edge_effect.h"

#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/radio_group.h"
#include "calibration/edge_effect_core.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace EF = kelb::schema::EDGE_EFFECT;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

// Builds on the base form's shared components: first the aliases, then the panel inputs and the
// mode group, then the bindings and list columns that refer to them. completeForm closes the
// sequence once everything is in place.
TfrmEdgeEffect::TfrmEdgeEffect(kelb::AppContext& context, QWidget* parent)
    : kelb::PanelCalculationForm(context, kelb::EdgeEffectCases(), parent) {
    setObjectName(QStringLiteral("frmEdgeEffect"));
    // Second names for the dataset and update object the base form holds. Nothing is created here,
    // so the destructor has nothing to release.
    QEF = QDetail;
    IBUEF = IBUDetail;

    lblEdgeEffectOffset = newLabel("lblEdgeEffectOffset", "Edge Effect Offset");
    createPanelInputs();
    createCalculation(QStringLiteral("Calculation Mode"), kelb::EdgeEffectModeItems());
    {
        QFormLayout* form = newPanelForm();
        form->addRow(DBRadioGroup5);
        form->addRow(lblEdgeEffectOffset, DBEdit3);
        finishPanelForm(form);
    }
    bindPanel(EF::EF_PANEL_WIDTH, EF::EF_PANEL_DEPTH);
    kelb::FieldBindings* b = bindings();
    b->addChoice(DBRadioGroup5->buttonGroup(), n(EF::EF_CALC_MODE_OPT));
    // Bound for display, since the offset comes from RunEdgeEffect and is not typed by the user.
    b->addDisplay(DBEdit3, n(EF::EF_EDGE_EFFECT), 2);

    using K = kelb::ListColumn::Kind;
    // The mode is listed as its stored number, which is why its caption carries the legend.
    setSummaryColumns({kelb::listColumn(EF::EF_CODE, "Code", K::Text),
                       kelb::listColumn(EF::EF_DESCR, "Description", K::Text),
                       kelb::listColumn(EF::EF_DATE_CREATED, "Date Created", K::Date),
                       kelb::listColumn(EF::EF_DATE_MODIFIED_LAST, "Date Last Modified", K::Date),
                       kelb::listColumn(EF::EF_ACTIVE_OPT, "Active", K::Check),
                       kelb::listColumn(EF::EF_PANEL_WIDTH, "Panel Width", K::Number),
                       kelb::listColumn(EF::EF_PANEL_DEPTH, "Panel Depth", K::Number),
                       kelb::listColumn(EF::EF_CALC_MODE_OPT, "Calc Mode (0=Avg,1=Con)", K::Text),
                       kelb::listColumn(EF::EF_EDGE_EFFECT, "Edge  Effect Offset", K::Number)});
    addLengthLabel(lblEdgeEffectOffset);
    completeForm();
}

TfrmEdgeEffect::~TfrmEdgeEffect() = default;

// The lambda does the work for the case key it is given; its answer is either the report lines or
// nothing.
void TfrmEdgeEffect::btnCalculateClick() {
    calculateCase([&](int key) -> std::optional<QStringList> {
        const kelb::EdgeEffectRun run = kelb::RunEdgeEffect(context().DMMain->RIDEVI, key);
        // A refused case was rolled back by RunEdgeEffect, so the empty answer goes with an
        // unchanged row and no report.
        if (!run.result.refusal.isEmpty()) {
            context().log.LogAndShowMessage(run.result.refusal);
            return std::nullopt;
        }
        return kelb::EdgeEffectReport(run.result);
    });
}
