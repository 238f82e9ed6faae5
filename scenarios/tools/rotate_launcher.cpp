// The scenario editor's "Rotate Scenario for Dynamic Analysis".
#include "scenarios/tools/rotate_launcher.h"

#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/placeholder_form.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialog_service.h"
#include "scenarios/scenarios.h"
#include "scenarios/tools/rotate_scenario.h"

#include <QPushButton>

namespace kelb {

namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

const char kMsgAsk[] =
    "This process will create a new scenario where one or more parcels would be rotated based on a reference "
    "point and a rotation direction. \r\n\r\nThe user will need to select a reference point as one of the "
    "polygon vertices. and one of four possible directions (west, east, south, north). All prediction points "
    "will be rotated as well. Continue?";

} // namespace

// The form is the QObject parent and deletes the launcher with itself, so neither mForm nor the
// `this` held by the command outlives its target.
RotateLauncher::RotateLauncher(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(s("RotateLauncher"));
    form.enableCommand(form.btnRotateForDynamic, [this] { btnRotateForDynamicClick(); });
}

void RotateLauncher::btnRotateForDynamicClick() {
    TfrmScenarios& f = mForm;
    AppContext& c = f.context();
    // These tests come first because the code below reads fields of QSC's current record.
    if (!f.scenarioListed() || !f.notEditing({f.QSC}) || !f.noRecordEdited())
        return;
    if (f.QSC->field(s("SC_MINE_PLAN_OPT")).asInteger() == 0) {
        c.dialogs.showMessage(s("This process is only valid for mine plans defined as polygonal parcels"));
        return;
    }
    if (f.QSC->field(s("SC_PRED_POINTS_OPT")).asInteger() != 1) {
        c.dialogs.showMessage(s("This process is only valid for scattered prediction points"));
        return;
    }
    if (!AskYesNo(c.dialogs, s(kMsgAsk)))
        return;
    // The tool takes no scenario argument: its FormShow reads this global, so it must be set
    // before the form opens.
    c.globals.CurrentScenarioID = f.currentRecords().SC_ID;
    f.ScrollResetSuppressed = true;
    // The destructor clears the flag on every way out, including an exception from a refresh or
    // the tool, and not before the last RefreshAfterChange has run.
    struct Restore {
        TfrmScenarios& form;
        ~Restore() { form.ScrollResetSuppressed = false; }
    } restore{f};
    f.RefreshAfterChange();
    OpenModalForm<TfrmRotateScenario>(f.execModal, [&] { return new TfrmRotateScenario(c, &f); });
    // The id is read from the globals again once the tool has closed, so a change made meanwhile
    // decides where the editor goes.
    f.RefreshAfterChange(nullptr, -1, c.globals.CurrentScenarioID);
}

} // namespace kelb
