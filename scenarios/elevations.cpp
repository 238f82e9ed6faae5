// Elevations and slopes on the scenario editor's pages.
#include "scenarios/elevations.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/db_names.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/elevations_core.h"
#include "scenarios/batch_flag.h"
#include "scenarios/parcel_check_core.h"
#include "scenarios/scenarios.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kelb {

namespace {

namespace el = kelb::elevations;
namespace sc = kelb::schema;

QString msg(const char* text) {
    return QString::fromLatin1(text);
}

// A long slope command as the form's run: its lines into the memo in batches, the window kept
// alive. Commands that log tens of lines per point stay quick on large grids.
void runSlopes(TfrmScenarios& form, QPlainTextEdit* memo, bool waitCursor,
               const std::function<void(plat::Feedback*)>& routine) {
    // The routine is called from inside run() with the form's feedback, so the callers' lambdas
    // can capture their locals by reference and fill in a result that is read after this returns.
    form.run({.memo = memo, .waitCursor = waitCursor}, [&](plat::ui::GuiFeedback& feedback) {
        feedback.batchMemoLines(kMaxProgressLogLines);
        routine(&feedback);
    });
}

} // namespace

// The form is the QObject parent and deletes this object with itself, so mForm stays a plain
// reference. The handlers capture this and rely on that lifetime.
ElevationCommands::ElevationCommands(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(QStringLiteral("ElevationCommands"));
    form.enableCommand(form.btnCalcAvgParcElev, [this] { btnCalcAvgParcElevClick(); });
    form.enableCommand(form.btnCalcAvgElevAll, [this] { btnCalcAvgElevAllClick(); });
    form.enableCommand(form.btnAssignElevScat, [this] { btnAssignElevScatClick(); });
    form.enableCommand(form.btnCalcSlopeScat, [this] { btnCalcSlopeScatClick(); });
    form.enableCommand(form.btnCalcSlopeAll, [this] { btnCalcSlopeAllClick(); });
    form.enableCommand(form.btnCalcSlopeGrid, [this] { btnCalcSlopeGridClick(); });
    // Qt drops the oldest lines once a memo holds this many blocks, so a long run keeps its end
    // and loses its beginning.
    for (QPlainTextEdit* memo : {form.memScat, form.memGridProgress})
        memo->setMaximumBlockCount(kMaxProgressLogLines);
}

// The list must be open before it is asked whether it is empty; a closed list counts as no grid.
bool ElevationCommands::surfaceGridListed() {
    return mForm.QGP_Grid->active() && !mForm.QGP_Grid->isEmpty();
}

// The checks run left to right and the first that fails ends the command, so later ones may rely
// on earlier ones. The surface grid comes last, after the scenario and its points.
bool ElevationCommands::pointSlopesMayStart() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QSP_grid, QStringLiteral("Scattered Prediction Points")))
        return false;
    if (!surfaceGridListed()) {
        // With RefreshAfterPost at 0 the command still stops here, but without a message.
        if (mForm.RefreshAfterPost)
            mForm.context().log.LogAndShowMessage(msg(el::kMsgNoTopoGrid));
        return false;
    }
    return true;
}

void ElevationCommands::btnCalcAvgParcElevClick() {
    // All checks come before the records are read: the vertices are fetched from the database, so
    // a parcel or vertex still being edited would not be reflected in the average.
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QPP_Grid, QStringLiteral("Polygonal Parcel")) ||
        !mForm.notEditing({mForm.QPPD}) || !mForm.noRecordEdited())
        return;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    mForm.memProgressPoly->appendPlainText(msg(el::kMsgAvgParcelElevation));
    const parcel_check::ParcelSnapshot parcel =
        parcel_check::readParcel(mForm.context().DMMain->RIDEVI, {current.PP_ID, current.PP_Code});
    QString refusal;
    const auto average = el::averageParcelElevation(parcel.vertices, parcel.parcel.code, &refusal);
    // averageParcelElevation() fills in the refusal whenever it returns no value. The record is
    // not yet in edit mode here, so leaving needs no cancel.
    if (!average) {
        mForm.context().log.LogAndShowMessage(refusal);
        mForm.memProgressPoly->appendPlainText(refusal);
        return;
    }
    // Through the parcel's record, so its checks run and the post stores it.
    plat::db::Query* record = mForm.QPP;
    record->edit();
    record->field(QString::fromLatin1(sc::POLY_PANELS::PP_ELEVATION)).setDouble(*average);
    // The box shows two decimals while the field above was given the full double: an average of
    // 12.3456 is shown as 12.35.
    mForm.dbPP_ELEVATION->setText(plat::format::format(u"%.2f", {*average}));
    // The success text is written only after the post went through; a refused post ends the
    // command without it.
    if (!mForm.postRecord(record))
        return;
    const QString done = msg(el::kMsgElevationUpdated) + plat::format::format(u"%10.2f", {*average});
    mForm.context().log.LogAndShowMessage(done);
    mForm.memProgressPoly->appendPlainText(done);
}

void ElevationCommands::btnCalcAvgElevAllClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QPP_Grid, QStringLiteral("Polygonal Parcel")) ||
        !mForm.notEditing({mForm.QPPD}) || !mForm.noRecordEdited())
        return;
    // Asked after the checks, so the user is not made to confirm a command that could not start.
    if (!AskYesNo(mForm.context().dialogs, msg(el::kMsgAllParcelsQuestion)))
        return;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    QStringList skipped;
    {
        // The flag and the wait cursor live only to the end of this block, so both are gone before
        // the log lines and the refresh, also when the calculation throws.
        BatchFlag batch(mForm.UpdateAllParcelsActive);
        plat::ui::WaitCursor wait;
        el::calcAllParcelElevations(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code},
                                    &skipped);
    }
    // No boxes in the batch: a parcel left as it was is named in the log.
    for (const QString& line : skipped) {
        mForm.context().log.WriteDebugLog(line);
        mForm.memProgressPoly->appendPlainText(line);
    }
    // The batch writes to the database directly and not through the list's records, so the list
    // has to be reloaded to show the new elevations.
    mForm.RefreshAfterChange(mForm.QPP_Grid);
}

void ElevationCommands::btnAssignElevScatClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) || !mForm.noRecordEdited())
        return;
    plat::ui::DialogService& dialogs = mForm.context().dialogs;
    const std::optional<QString> text =
        dialogs.inputText(msg(el::kMsgPointElevationTitle), msg(el::kMsgPointElevationPrompt), QString());
    // A cancelled input ends the command silently, whereas text that is not a usable number gets a
    // message.
    if (!text)
        return;
    const std::optional<double> elevation = el::parseElevation(*text);
    if (!elevation) {
        dialogs.showMessage(msg(el::kMsgInvalidValue));
        return;
    }
    if (!AskYesNo(dialogs, msg(el::kMsgAssignQuestion)))
        return;
    // The keys are taken from the grid's selection after both dialogs. An empty selection is not
    // refused here: the command then runs with no keys.
    std::vector<int> keys;
    for (const QVariant& key : mForm.cxGrid5->selectedValues(QString::fromLatin1(sc::SCAT_POINTS::SP_ID)))
        keys.push_back(key.toInt());
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    {
        plat::ui::WaitCursor wait;
        el::assignPointElevation(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code}, keys,
                                 *elevation);
    }
    mForm.RefreshAfterChange(mForm.QSP_grid);
}

// Handles the current point alone and passes false for the correction, so the point's slope
// correction option stays as it is. The button for all points passes true.
void ElevationCommands::btnCalcSlopeScatClick() {
    if (!pointSlopesMayStart())
        return;
    if (!mForm.notEditing({mForm.QSP}) || !mForm.noRecordEdited())
        return;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    el::SlopeRun run;
    // run is filled in by the lambda during this call and is valid only afterwards.
    runSlopes(mForm, mForm.memScat, false, [&](plat::Feedback* feedback) {
        run = el::calcPointSlopes(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code},
                                  {{current.SP_ID, current.SP_Code}}, false, feedback);
    });
    // With RefreshAfterPost at 0 the slopes are stored, but neither the list is refreshed nor a
    // message shown.
    if (!mForm.RefreshAfterPost)
        return;
    mForm.RefreshAfterChange(mForm.QSP_grid);
    // A point outside the surface grid is also logged; a plain success is only shown. With one
    // point, outside is either 0 or 1.
    if (run.outside > 0)
        mForm.context().log.LogAndShowMessage(el::slopeSummary(msg(el::kMsgSlopeDone), run, false));
    else
        mForm.context().dialogs.showMessage(msg(el::kMsgSlopeDone));
}

void ElevationCommands::btnCalcSlopeAllClick() {
    if (!pointSlopesMayStart())
        return;
    if (!mForm.noRecordEdited())
        return;
    if (!AskYesNo(mForm.context().dialogs, msg(el::kMsgSlopeAllQuestion)))
        return;
    // Every point the list holds, its search included, in its order.
    plat::db::Query* list = mForm.QSP_grid;
    // Must come before recordCount() is used as the loop's limit, or rows not yet fetched could be
    // left out of the run.
    list->fetchAll();
    // Looked up once, since valueAt() takes column indexes and the loop may pass many rows.
    const int key = list->fieldIndex(QString::fromLatin1(sc::SCAT_POINTS::SP_ID));
    const int code = list->fieldIndex(QString::fromLatin1(sc::SCAT_POINTS::SP_CODE));
    std::vector<el::RecordRef> points;
    for (int row = 0; row < list->recordCount(); ++row)
        points.push_back({list->valueAt(row, key).toInt(), list->valueAt(row, code).toString().trimmed()});
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    const int saved = mForm.RefreshAfterPost;
    // Held at 0 while the points are calculated. The old value is saved first because the refresh
    // afterwards needs it.
    mForm.RefreshAfterPost = 0;
    // Puts the flag back when the run throws; otherwise it would stay at 0 and later commands
    // would skip their refreshes and messages.
    struct Restore {
        int& flag;
        int value;
        ~Restore() { flag = value; }
    } restore{mForm.RefreshAfterPost, saved};
    el::SlopeRun run;
    runSlopes(mForm, mForm.memScat, true, [&](plat::Feedback* feedback) {
        run = el::calcPointSlopes(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code}, points,
                                  true, feedback);
    });
    // The guard above acts only when the function returns, which is too late for the refresh and
    // the message box below, so the value is restored here as well. The second restore writes the
    // same value.
    mForm.RefreshAfterPost = saved;
    mForm.RefreshAfterChange(mForm.QSP_grid);
    mForm.context().dialogs.showMessage(el::slopeSummary(msg(el::kMsgSlopeAllDone), run, false));
}

void ElevationCommands::btnCalcSlopeGridClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QGP_Grid, QStringLiteral("Grid Prediction Points")) ||
        !mForm.notEditing({mForm.QGP}) || !mForm.noRecordEdited())
        return;
    if (!AskYesNo(mForm.context().dialogs, msg(el::kMsgSlopeGridQuestion)))
        return;
    // setChecked() does not emit clicked(), so the click handler is called explicitly, which also
    // covers a box that was already checked.
    const auto showNodes = [this] {
        mForm.chkShowGridPoints->setChecked(true);
        mForm.chkShowGridPointsClick();
    };
    showNodes();
    // Read after the nodes are shown and before the run, so scenario and grid are fixed for the
    // whole calculation.
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    el::SlopeRun run;
    runSlopes(mForm, mForm.memGridProgress, true, [&](plat::Feedback* feedback) {
        run = el::calcGridSlopes(mForm.context().DMMain->RIDEVI, {current.SC_ID, current.SC_Code},
                                 {current.GP_ID, current.GP_Code}, feedback);
    });
    if (!mForm.RefreshAfterPost)
        return;
    mForm.RefreshAfterChange(mForm.QGP_Grid);
    // Shown a second time because the list was refreshed in between.
    showNodes();
    mForm.context().dialogs.showMessage(el::slopeSummary(msg(el::kMsgSlopeDone), run, true));
}

} // namespace kelb
