// The scenario editor's launchers of its levelling, dipping-grid and angle-of-draw tools.
#include "scenarios/tools/tool_launchers.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/placeholder_form.h"
#include "platform/db/query.h"
#include "scenarios/scenarios.h"
#include "scenarios/tools/angle_of_draw.h"
#include "scenarios/tools/dipping_grid.h"
#include "scenarios/tools/level_scenario.h"

#include <QPushButton>

namespace kelb {

namespace {

// Connects three buttons of the scenario editor to their tools and decides whether each tool may
// open. Levelling and angle of draw go through launch, which checks the editor's state and the
// scenario's options, asks for confirmation and then runs the form in openTool. The dipping grid
// has its own path, because it depends on a prediction grid and its node count instead of option
// rules. The forms learn what to work on from the context's globals, so these are set before a
// form is created.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

const char kMsgPolygonalOnly[] = "This process is only valid for mine plans defined as polygonal parcels";
const char kMsgGridOrScattered[] =
    "This process is only valid for either gridded or scattered prediction points";
const char kMsgScatteredOnly[] = "This process is only valid for scattered prediction points";
const char kMsgProfile[] = "The sequence of scattered points needs to be designated as \"profile\".";
const char kAskLevel[] =
    "This process will create a new scenario where: \r\n"
    "a) The user will select the inclined parcel that will become a horizontal parcel \r\n"
    "b) The new parcel elevation will be the average elevation at its centroid \r\n"
    "c) the elevation of each surface point will be adjusted so that the overburden depth is "
    "preserved \r\n"
    "Continue?";
const char kAskAngle[] =
    "This process will estimate the angle of draw based on a profile of scattered points and the "
    "closest edge of a polygonal extraction parcel.\r\n\r\n"
    "The user will able to specify a \"zero\" subsidence value. Continue?";

// What the levelling and the angle of draw need of the scenario's options, in the order they are checked.
namespace SC = schema::SCENARIOS;
// Each function answers true when the option value rules the tool out. With plan 1 and points 2,
// the first rule passes and the second refuses with kMsgGridOrScattered. A NULL plan reads as 0
// and is refused.
constexpr ToolOptionRule kLevelRules[] = {
    {SC::SC_MINE_PLAN_OPT, [](int plan) { return plan == 0; }, kMsgPolygonalOnly},
    {SC::SC_PRED_POINTS_OPT, [](int points) { return points == 2; }, kMsgGridOrScattered},
};
// The profile option comes last, so its message appears only once the points are known to be
// scattered.
constexpr ToolOptionRule kAngleRules[] = {
    {SC::SC_MINE_PLAN_OPT, [](int plan) { return plan == 0; }, kMsgPolygonalOnly},
    {SC::SC_PRED_POINTS_OPT, [](int points) { return points != 1; }, kMsgScatteredOnly},
    {SC::SC_SP_SCAT_PROFILE_OPT, [](int profile) { return profile == 0; }, kMsgProfile},
};

} // namespace

// The form is the QObject parent and so owns this object; the button handlers capture this and
// rely on it staying alive.
ToolLaunchers::ToolLaunchers(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(s("ToolLaunchers"));
    form.enableCommand(form.btnAdjustDipping, [this] { btnAdjustDippingClick(); });
    form.enableCommand(form.btnCalcAngleofDraw, [this] { btnCalcAngleofDrawClick(); });
    form.enableCommand(form.btnCreateDipSurface, [this] { btnCreateDipSurfaceClick(); });
}

bool ToolLaunchers::scenarioReady() {
    return mForm.scenarioListed() && mForm.notEditing({mForm.QSC}) && mForm.noRecordEdited();
}

// No open scenario, no record and a NULL field all read as 0, so the rules must treat 0 as the
// value of an unset option.
int ToolLaunchers::option(const char* field) const {
    if (!mForm.QSC->active() || mForm.QSC->isEmpty())
        return 0;
    const plat::db::Field f = mForm.QSC->field(s(field));
    return f.isNull() ? 0 : f.asInteger();
}

// Stops at the first refusal, so the user sees one message even if several rules fail.
bool ToolLaunchers::optionsAllow(std::span<const ToolOptionRule> rules) const {
    for (const ToolOptionRule& rule : rules) {
        if (rule.refuses(option(rule.field))) {
            mForm.context().log.LogAndShowMessage(s(rule.message));
            return false;
        }
    }
    return true;
}

template <class Form, class Make> void ToolLaunchers::openTool(Make make, bool refreshBefore) {
    AppContext& context = mForm.context();
    const int scenarioId = mForm.currentRecords().SC_ID;
    // ToolForm reads CurrentScenarioID when it reopens its lists, so this has to be set before the
    // form is shown.
    context.globals.CurrentScenarioID = scenarioId;
    mForm.ScrollResetSuppressed = true;
    // The destructor clears the flag on every way out, including an exception from the form. It
    // runs at the end of the function, so the refresh after the form still happens with the flag
    // set.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{mForm.ScrollResetSuppressed};
    if (refreshBefore)
        mForm.RefreshAfterChange(nullptr, -1, scenarioId);
    OpenModalForm<Form>(mForm.execModal, make);
    // The tools may have added a scenario: the lists show it, the editor stays where it was.
    mForm.RefreshAfterChange(nullptr, -1, context.globals.CurrentScenarioID);
}

template <class Form>
void ToolLaunchers::launch(std::span<const ToolOptionRule> rules, const char* question, bool refreshBefore) {
    // The checks come before the question, so nobody is asked to confirm a process that would then
    // be refused.
    if (!scenarioReady() || !optionsAllow(rules))
        return;
    AppContext& context = mForm.context();
    if (!AskYesNo(context.dialogs, s(question)))
        return;
    // The lambda captures by reference, so openTool must call it before launch returns and must
    // not store it.
    openTool<Form>([&] { return new Form(context, &mForm); }, refreshBefore);
}

void ToolLaunchers::btnAdjustDippingClick() {
    launch<TfrmLevelScenario>(kLevelRules, kAskLevel, true);
}

void ToolLaunchers::btnCalcAngleofDrawClick() {
    launch<TfrmAngleOfDraw>(kAngleRules, kAskAngle, false);
}

void ToolLaunchers::btnCreateDipSurfaceClick() {
    // The tests run left to right and stop at the first failure, so a grid is known to be listed
    // before its id and fields are read below.
    if (!scenarioReady() || !mForm.listed(mForm.QGP_Grid, s("Prediction Grid")) ||
        !mForm.notEditing({mForm.QGP, mForm.QGPD_Grid}))
        return;
    AppContext& context = mForm.context();
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    const qint64 nodes = dipping_grid::storedNodeCount(context.DMMain->RIDEVI, current.GP_ID);
    // Unlike option, this keeps NULL as a null QVariant, so nodesRefusal can tell an unset column
    // or row count from 0.
    const auto value = [&](const char* field) {
        const plat::db::Field f = mForm.QGP->field(s(field));
        return f.isNull() ? QVariant() : f.value();
    };
    // A result that holds a value is the message to show; an empty one lets the tool open.
    if (const auto refusal =
            dipping_grid::nodesRefusal(nodes, value("GP_GRID_COLUMNS"), value("GP_GRID_ROWS"))) {
        context.log.LogAndShowMessage(*refusal);
        return;
    }
    context.globals.CurrentScenarioID = current.SC_ID;
    context.globals.CurrentGridID = current.GP_ID;
    OpenModalForm<TfrmDippingGrid>(mForm.execModal, [&] { return new TfrmDippingGrid(context, &mForm); });
    // Uses the grid id taken before the form opened, so the refresh names the grid the tool was
    // started for, whatever the global holds by now.
    mForm.RefreshAfterChange(mForm.QGP_Grid, current.GP_ID);
}

} // namespace kelb
