// The supercritical subsidence factor tool: inputs, calculation and report of a case.
#include "calibration/super_crit_sf.h"

#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/radio_group.h"
#include "calibration/super_crit_sf_core.h"

#include <QFormLayout>
#include <QLineEdit>

namespace SF = kelb::schema::SUPER_CRIT_SF;

namespace {

// Sets up the case form for the supercritical subsidence factor on top of the shared panel form,
// which supplies the datasets, the panel inputs and the handling of cases. The constructor first
// creates the controls, then lays them out, then binds them to columns of the case. Calculate
// hands the case's key to RunSuperCritSF, which works from the stored row and not from the
// controls.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

TfrmSSF::TfrmSSF(kelb::AppContext& context, QWidget* parent)
    : kelb::PanelCalculationForm(context, kelb::SuperCritSFCases(), parent) {
    setObjectName(QStringLiteral("frmSSF"));
    // These are second names for the base form's own datasets, so both pointers refer to the same
    // objects.
    QSF = QDetail;
    IBUSF = IBUDetail;

    createPanelInputs();
    DBEdit13 = newInput("DBEdit13");
    createCalculation(QStringLiteral("Mining Method"), kelb::SuperCritSFMethodItems());
    {
        QFormLayout* form = newPanelForm();
        // The controls placed here must already exist, which is why the creating calls come before
        // the layout.
        form->addRow(QStringLiteral("Hardrock in Overburden (%)"), DBEdit13);
        form->addRow(DBRadioGroup5);
        form->addRow(QStringLiteral("Supercritical Subsidence Factor (%)"), DBEdit3);
        finishPanelForm(form);
    }
    bindPanel(SF::SF_PANEL_WIDTH, SF::SF_PANEL_DEPTH);
    kelb::FieldBindings* b = bindings();
    b->addNumber(DBEdit13, n(SF::SF_PERCENT_HR), 2);
    // The choice is stored as a number, 0 for longwall and 1 for room-and-pillar, so it depends on
    // the item order in SuperCritSFMethodItems.
    b->addChoice(DBRadioGroup5->buttonGroup(), n(SF::SF_PANEL_TYPE_OPT));
    // The factor is bound for display only, because RunSuperCritSF is what writes it to the case.
    b->addDisplay(DBEdit3, n(SF::SF_SSF), 2);

    using K = kelb::ListColumn::Kind;
    setSummaryColumns({kelb::listColumn(SF::SF_CODE, "Code", K::Text),
                       kelb::listColumn(SF::SF_DESCR, "Description", K::Text),
                       kelb::listColumn(SF::SF_DATE_CREATED, "Date Created", K::Date),
                       kelb::listColumn(SF::SF_DATE_MODIFIED_LAST, "Date Last Modified", K::Date),
                       kelb::listColumn(SF::SF_ACTIVE_OPT, "Active", K::Check),
                       kelb::listColumn(SF::SF_PANEL_WIDTH, "Panel Width", K::Number),
                       kelb::listColumn(SF::SF_PANEL_DEPTH, "Panel Depth", K::Number),
                       kelb::listColumn(SF::SF_PANEL_TYPE_OPT, "Panel Type (0-LW,1=RP)", K::Text),
                       kelb::listColumn(SF::SF_PERCENT_HR, "% HR", K::Number, 1),
                       kelb::listColumn(SF::SF_SSF, "Supercritical SF", K::Number)});
    completeForm();
}

TfrmSSF::~TfrmSSF() = default;

void TfrmSSF::btnCalculateClick() {
    // The body returns report lines whenever it finishes; a lost race or database error leaves it
    // as an exception, so no report is built for a run that stored nothing.
    calculateCase([&](int key) -> std::optional<QStringList> {
        const kelb::SuperCritSFRun run = kelb::RunSuperCritSF(context().DMMain->RIDEVI, key);
        return kelb::SuperCritSFReport(run.result);
    });
}
