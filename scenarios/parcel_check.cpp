// The polygonal parcel checks on the scenario editor's parcel pages.
#include "scenarios/parcel_check.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/batch_flag.h"
#include "scenarios/scenarios.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace kelb {

namespace {

namespace pc = kelb::parcel_check;
namespace P = kelb::schema::POLY_PANELS;

// Runs the commands behind the editor's parcel and profile buttons, from testing the form's state
// to refreshing it after a change. The two checks and the edge effect read a snapshot, ask their
// questions, build a plan, hand it to pc::writeChecks and then report; rotating and reversing call
// their database command directly. Checking one parcel and checking the whole list share
// prepareCheck, which collects lines for its caller instead of showing them. The flag
// mForm.UpdateAllParcelsActive ties them together: while it is set, report opens no boxes and the
// closing question is left out.
QString msg(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// The form becomes the QObject parent and deletes this object with itself. The command lambdas
// hold this, and mForm is a plain reference, so neither may be used once the form is gone.
ParcelChecks::ParcelChecks(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(QStringLiteral("ParcelChecks"));
    form.enableCommand(form.btnCheckParcel, [this] { btnCheckParcelClick(); });
    form.enableCommand(form.btnCheckAllParcels, [this] { btnCheckAllParcelsClick(); });
    form.enableCommand(form.btnCalculateEdgeEffect, [this] { btnCalculateEdgeEffectClick(); });
    form.enableCommand(form.btnRotateParcel, [this] { btnRotateParcelClick(); });
    form.btnRotateParcel->setToolTip(QStringLiteral("This process will rotate points CCW"));
    form.enableCommand(form.btnReverseOrder, [this] { btnReverseOrderClick(); });
    // Several commands append to this log through memo(), and detailed edge effects add two lines
    // per vertex. With a block limit, QPlainTextEdit drops its oldest lines by itself.
    form.memProgressPoly->setMaximumBlockCount(kMaxProgressLogLines);
}

void ParcelChecks::memo(const QString& line) {
    mForm.memProgressPoly->appendPlainText(line);
}

// The two flags of a line are independent, so it can reach the debug log, the memo, or both. The
// commands that store plans call this after the write: if writeChecks throws, no line claims a
// change that was not stored.
void ParcelChecks::report(const std::vector<pc::CheckLine>& lines) {
    // A batch shows no boxes: its notices go to the log only.
    const bool show = !mForm.UpdateAllParcelsActive;
    for (const pc::CheckLine& line : lines) {
        if (line.notice)
            mForm.context().log.WriteDebugLogMsg(line.text, show);
        if (line.memo)
            memo(line.text);
    }
}

// The tests run from left to right and stop at the first that fails, so the parcel grid is not
// consulted unless a scenario is listed and not being edited.
bool ParcelChecks::guards() {
    return mForm.scenarioListed() && mForm.notEditing({mForm.QSC}) &&
           mForm.listed(mForm.QPP_Grid, QStringLiteral("Polygonal Parcel")) &&
           mForm.notEditing({mForm.QPPD}) && mForm.noRecordEdited();
}

// Writes nothing to the database. Dialogs appear at once, while refusals and log lines wait in
// lines until the caller reports them. An empty result concerns this parcel alone: in a batch,
// Cancel skips it and the loop goes on with the next.
std::optional<pc::CheckPlan> ParcelChecks::prepareCheck(const pc::RecordRef& parcel,
                                                        std::vector<pc::CheckLine>& lines) {
    plat::ui::DialogService& dialogs = mForm.context().dialogs;
    lines.push_back({msg(pc::kMsgCheckStarted) + parcel.code, false, true});
    const pc::ParcelSnapshot snapshot = pc::readParcel(mForm.context().DMMain->RIDEVI, parcel);
    // Refusals come before the questions, so that nobody answers a dialog about a parcel that
    // cannot be checked. Passing this test also means that the parcel has an elevation, which
    // planCheck needs when the vertices are to take it.
    if (const auto refusal = pc::checkRefusal(snapshot)) {
        lines.push_back({*refusal, true, true});
        return std::nullopt;
    }
    pc::CheckAnswers answers;
    const pc::ElevationCheck elevations = pc::checkElevations(snapshot);
    // Asked in a batch as well, since this branch does not look at UpdateAllParcelsActive.
    if (elevations.ask) {
        if (elevations.missing > 0)
            lines.push_back({pc::missingElevationsLine(snapshot, elevations.missing), false, true});
        lines.push_back({msg(pc::kMsgElevationsDiffer), false, true});
        const plat::ui::DialogButton answer = MessageDlgCustomButtons(
            dialogs, msg(pc::kMsgElevationDialog), plat::ui::MessageType::Information,
            plat::ui::DialogButton::Yes | plat::ui::DialogButton::No | plat::ui::DialogButton::Cancel,
            {QStringLiteral("Change"), QStringLiteral("Do not Change"), QStringLiteral("Cancel")},
            msg(pc::kTitleVertexElevations), true);
        // Yes and No carry the captions Change and Do not Change. Whatever else comes back ends
        // the check of this parcel, even though nothing was refused.
        if (answer == plat::ui::DialogButton::Yes)
            answers.changeElevations = true;
        else if (answer != plat::ui::DialogButton::No)
            return std::nullopt;
    }
    // For a closed outline or in a batch, answers.close keeps its default of true. After a No the
    // edge question below is skipped and applyEdgeEffect stays true; planCheck then sets
    // edgeOpenOutline, and checkLines reports why no edge effect was calculated.
    if (pc::needsClosing(snapshot) && !mForm.UpdateAllParcelsActive)
        answers.close = AskYesNo(dialogs, msg(pc::kMsgCloseQuestion));
    // The average edge effect asks before it overwrites the edges, in a batch too.
    if (snapshot.edgeOption == 1 && (answers.close || !pc::needsClosing(snapshot)))
        answers.applyEdgeEffect = AskYesNo(dialogs, msg(pc::kMsgEdgeQuestion));
    pc::CheckPlan plan = pc::planCheck(snapshot, answers);
    // The offset outline is known only once the plan is made, so this refusal cannot come earlier.
    // It discards the whole plan, including an elevation change or closing vertex already agreed
    // to.
    if (const auto refusal = pc::edgeRefusal(plan)) {
        lines.push_back({*refusal, true, true});
        return std::nullopt;
    }
    return plan;
}

void ParcelChecks::btnCheckParcelClick() {
    if (!guards())
        return;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    std::vector<pc::CheckLine> lines;
    // Without a plan, the lines gathered so far are still reported below; the write and the
    // refresh are left out.
    std::optional<pc::CheckPlan> plan = prepareCheck({current.PP_ID, current.PP_Code}, lines);
    if (plan) {
        // Moving the value out leaves the optional engaged, so the later test of plan still tells
        // whether something was written. The content itself is now in plans.front().
        std::vector<pc::CheckPlan> plans{std::move(*plan)};
        {
            // The inner block ends the wait cursor before report() can open a box.
            plat::ui::WaitCursor wait;
            pc::writeChecks(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code}, plans,
                            QStringLiteral("Parcel %1 could not be checked").arg(current.PP_Code));
        }
        for (const pc::CheckLine& line : pc::checkLines(plans.front(), mForm.chkdebug->isChecked()))
            lines.push_back(line);
    }
    report(lines);
    if (plan)
        mForm.RefreshAfterChange(mForm.QPP_Grid);
}

void ParcelChecks::btnCheckAllParcelsClick() {
    if (!guards())
        return;
    if (!AskYesNo(mForm.context().dialogs, msg(pc::kMsgCheckAllQuestion)))
        return;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    std::vector<pc::RecordRef> parcels;
    plat::db::Query* list = mForm.QPP_Grid;
    // Fetching comes before the loop, so that recordCount covers the full list and not just the
    // rows loaded so far.
    list->fetchAll();
    const int key = list->fieldIndex(QString::fromLatin1(P::PP_ID));
    const int code = list->fieldIndex(QString::fromLatin1(P::PP_CODE));
    for (int row = 0; row < list->recordCount(); ++row)
        parcels.push_back({list->valueAt(row, key).toInt(), list->valueAt(row, code).toString().trimmed()});

    // Lives until the function returns, so prepareCheck, report and the final refresh run under
    // the batch flag. The confirmation above is asked before it is set.
    BatchFlag batch(mForm.UpdateAllParcelsActive);
    // Every parcel's questions first, then all changes in one transaction: the lines of each
    // parcel are reported together once they are stored.
    std::vector<pc::CheckPlan> plans;
    std::vector<std::vector<pc::CheckLine>> lines(parcels.size());
    // Maps a parcel to its plan, with -1 for one that was refused or cancelled. With three parcels
    // and the second refused, planOf becomes {0, -1, 1} and plans holds two entries.
    std::vector<int> planOf(parcels.size(), -1);
    for (std::size_t k = 0; k < parcels.size(); ++k) {
        if (auto plan = prepareCheck(parcels[k], lines[k])) {
            planOf[k] = int(plans.size());
            plans.push_back(std::move(*plan));
        }
    }
    if (!plans.empty()) {
        plat::ui::WaitCursor wait;
        pc::writeChecks(
            mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code}, plans,
            QStringLiteral("The parcels of scenario %1 could not be checked").arg(current.SC_Code));
    }
    // Follows the order of the list and includes parcels without a plan, whose lines hold what
    // prepareCheck gathered.
    for (std::size_t k = 0; k < parcels.size(); ++k) {
        if (planOf[k] >= 0)
            for (const pc::CheckLine& line :
                 pc::checkLines(plans[std::size_t(planOf[k])], mForm.chkdebug->isChecked()))
                lines[k].push_back(line);
        report(lines[k]);
    }
    mForm.PageControl5->setCurrentWidget(mForm.tsPolyProgress);
    if (!plans.empty())
        mForm.RefreshAfterChange(mForm.QPP_Grid);
}

// Leaves out the elevation check and the reordering of a full check. Progress goes to the memo as
// the steps happen, so a declined question leaves the starting lines in the log.
void ParcelChecks::btnCalculateEdgeEffectClick() {
    if (!guards())
        return;
    plat::ui::DialogService& dialogs = mForm.context().dialogs;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    memo(msg(pc::kMsgEdgeStarted));
    const pc::ParcelSnapshot snapshot =
        pc::readParcel(mForm.context().DMMain->RIDEVI, {current.PP_ID, current.PP_Code});
    const auto refuse = [&](const QString& text) {
        mForm.context().log.LogAndShowMessage(text);
        memo(text);
    };
    if (snapshot.edgeOption != 1) {
        refuse(msg(pc::kMsgSelectAverage));
        return;
    }
    memo(msg(pc::kMsgEdgeAbout));
    if (const auto refusal = ParcelOutlineRefusal(snapshot.vertices, snapshot.parcel.code)) {
        refuse(*refusal);
        return;
    }
    if (!AskYesNo(dialogs, msg(pc::kMsgEdgeQuestion)))
        return;
    // The offset is taken of the outline without its closing vertex: an open outline would lose
    // its real last vertex.
    if (pc::needsClosing(snapshot) && !AskYesNo(dialogs, msg(pc::kMsgCloseQuestion))) {
        refuse(QStringLiteral("The outline of parcel %1 is not closed: the edge effect was not calculated.")
                   .arg(snapshot.parcel.code));
        return;
    }
    // Passing true is right in both cases that get here: the outline is closed already, or the
    // user has just agreed to close it.
    std::vector<pc::CheckPlan> plans{pc::planEdgeEffect(snapshot, true)};
    if (const auto refusal = pc::edgeRefusal(plans.front())) {
        refuse(*refusal);
        return;
    }
    pc::writeChecks(
        mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code}, plans,
        QStringLiteral("The edge effect of parcel %1 could not be calculated").arg(current.PP_Code));
    // These lines carry no notice flag, so success shows in the memo without a box.
    report(pc::edgeEffectLines(plans.front(), mForm.chkdebug->isChecked()));
    mForm.RefreshAfterChange(mForm.QPP_Grid);
}

// Makes the tests of guards() with QPP added to the datasets that must not be in editing. No
// question is asked: a second click negates the orders again and so restores them.
void ParcelChecks::btnRotateParcelClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QPP_Grid, QStringLiteral("Polygonal Parcel")) ||
        !mForm.notEditing({mForm.QPP, mForm.QPPD}) || !mForm.noRecordEdited())
        return;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    memo(msg(pc::kMsgRotateStarted));
    pc::rotateParcelPoints(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code},
                           {current.PP_ID, current.PP_Code});
    // Reached only when the command did not throw, so a start line without this one marks a
    // rotation that failed.
    memo(msg(pc::kMsgRotateEnded));
    mForm.RefreshAfterChange(mForm.QPP_Grid);
}

// Works on the scenario's scattered points, not on a parcel, so it tests QSP_grid and needs no
// current parcel.
void ParcelChecks::btnReverseOrderClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QSP_grid, QStringLiteral("Scattered Prediction Points")) ||
        !mForm.noRecordEdited())
        return;
    if (!AskYesNo(mForm.context().dialogs, msg(pc::kMsgReverseQuestion)))
        return;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    pc::reverseScatProfile(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code});
    mForm.RefreshAfterChange();
}

// Reads the stored parcel, not the grid. True without a write means it was closed already; false
// means the user declined. A failed write leaves by exception.
bool ParcelChecks::SetLastVertexEqualToFirst(bool flgSilent) {
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    const pc::ParcelSnapshot snapshot =
        pc::readParcel(mForm.context().DMMain->RIDEVI, {current.PP_ID, current.PP_Code});
    if (!pc::needsClosing(snapshot))
        return true;
    if (!flgSilent && !AskYesNo(mForm.context().dialogs, msg(pc::kMsgCloseQuestion)))
        return false;
    ParcelOutlineOptions options;
    // Keeps repeated vertices and the stored direction as they are.
    options.cleanAndOrient = false;
    std::vector<pc::CheckPlan> plans(1);
    // writeChecks compares this snapshot with the stored parcel before it writes, so it must be
    // filled in. The other flags of the plan stay false, which leaves the elevation update out.
    plans.front().snapshot = snapshot;
    plans.front().outline = PlanParcelOutline(VerticesOf(snapshot.vertices), options);
    pc::writeChecks(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code}, plans,
                    QStringLiteral("Parcel %1 could not be closed").arg(current.PP_Code));
    return true;
}

} // namespace kelb
