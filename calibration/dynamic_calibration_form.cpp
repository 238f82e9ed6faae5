// The dynamic run of the calibration form.
#include "calibration/dynamic_calibration_form.h"

#include "app/datamod.h"
#include "app/db_names.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calibration/calibrate.h"
#include "calibration/dynamic_calibration.h"
#include "platform/db/query.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/handler_boundary.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace kelb {

namespace {

namespace sc = kelb::schema;

// The schema constants are plain char arrays; field lookups take a QString.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

// The form is the QObject parent, so this object goes when the form goes, and the handlers that
// capture it sit on buttons of that same form.
DynamicCalibrationCommands::DynamicCalibrationCommands(TfrmCalibrate& form) : QObject(&form), mForm(form) {
    mForm.setCommand(mForm.btnCalibrateDynamic, [this] { btnCalibrateDynamicClick(); });
    mForm.setCommand(mForm.btnCancelCalibrationDynamic, [this] { btnCancelCalibrationDynamicClick(); });
}

// Decides from the scenario's own fields whether a dynamic run may start, hands the run to
// CalibrateDynamicRect and stamps the start date itself when that answers false. A run that is
// refused, canceled or turned away here therefore still leaves its date in the scenario.
void DynamicCalibrationCommands::btnCalibrateDynamicClick() {
    // A click that arrives during a run is dropped before any dataset is touched.
    if (mForm.running())
        return;
    plat::db::Query* QSC = mForm.QSC;
    if (!mForm.QDD_Grid->active() || mForm.QDD_Grid->isEmpty() || !QSC->active() || QSC->isEmpty()) {
        ShowStandardMessage(mForm.context().dialogs, 4, QStringLiteral("Scenario"));
        return;
    }
    // An edit in progress is posted first: the options below are read from this dataset, while the
    // run reads the scenario again from the database in its own transaction.
    if (QSC->state() == plat::db::DataSetState::Edit)
        QSC->post();
    CancelDynamicCalibration = false;
    namespace S = sc::SCENARIOS;
    // Kept in a local because both the run and the stamp after it need the same scenario, whatever
    // the lists show by then.
    const int scenarioId = mForm.currentScenarioId();
    const QVariant option = QSC->field(n(S::SC_SB_CALIB_OPT)).value();
    const int minePlan = QSC->field(n(S::SC_MINE_PLAN_OPT)).asInteger();
    const int predPoints = QSC->field(n(S::SC_PRED_POINTS_OPT)).asInteger();
    bool completed = false;
    // Option 3 is turned away here, 4 goes on. A value above 6 passes this test as well and is
    // left to the run's own check of the dynamic option.
    if (option.isNull() || option.toInt() < 4)
        mForm.context().log.LogAndShowMessage(
            QStringLiteral("A calibration option for DYNAMIC deformations was NOT selected"));
    else if (minePlan == 0 && (predPoints == 1 || predPoints == 2))
        completed = CalibrateDynamicRect(scenarioId);
    else
        mForm.context().log.LogAndShowMessage(
            QStringLiteral("Dynamic calibration not available for polygonal panels"));
    // Every start is recorded in the scenario; a completed run stamped it with its results. A
    // connection that went away under the run has been told of; the next command connects again.
    if (!completed && !mForm.context().DMMain->RIDEVI.connectionLost())
        StampCalibrationDate(mForm.context().DMMain->RIDEVI, scenarioId);
}

// Settles the point first, then runs the calibration and turns its end into a message. False
// covers a declined question, an error, a refusal and a cancel alike; the caller then stamps the
// date.
bool DynamicCalibrationCommands::CalibrateDynamicRect(int scenarioId) {
    plat::db::Query* QSP = mForm.QSP;
    namespace SP = sc::SCAT_POINTS;
    // Stays 0 when the point list is closed or empty, or when several points are listed and none
    // is selected. The run still starts with 0, and its check of the point answers for it.
    int pointId = 0;
    // A single point is taken without a question and without looking at the grid's selection.
    if (QSP->active() && QSP->recordCount() <= 1 && !QSP->isEmpty()) {
        pointId = QSP->field(n(SP::SP_ID)).asInteger();
    } else if (QSP->active() && !QSP->isEmpty()) {
        if (!AskYesNo(
                mForm.context().dialogs,
                QStringLiteral("There are multiple surface points defined in this scenario. \r\n\r\n"
                               "As only one surface point is allowed in the dynamic calibration process, "
                               "the point selected from the grid on the right will be used.\r\n\r\n"
                               "Continue?")))
            return false;
        // The dataset has a current record even when the user picked nothing, so the grid's
        // selection is asked before that record counts as a choice.
        const QItemSelectionModel* selection = mForm.cxGrid6_QSP->selectionModel();
        if (selection && selection->hasSelection() && !QSP->eof())
            pointId = QSP->field(n(SP::SP_ID)).asInteger();
    }

    bool completed = false;
    {
        DynamicCalibrationOptions options;
        // "Debug" is offered only with CfgDebug (the box is hidden otherwise).
        options.debug = mForm.context().globals.CfgDebug && mForm.chkdebug->isChecked();
        FinalCalibrationResult result;
        bool noError = false;
        // The body writes result and noError by reference and both are read straight after, so
        // this relies on run returning after the body has ended.
        mForm.run({.memo = mForm.Memo1, .keepEnabled = {mForm.btnCancelCalibrationDynamic}},
                  [&](plat::ui::GuiFeedback& feedback) {
                      if (options.debug)
                          feedback.setDebugSink(mForm.context().log.logger());
                      mForm.streamRunLines(feedback, options.debug);
                      noError = mForm.guarded([&] {
                          result = RunDynamicCalibration(mForm.context().DMMain->RIDEVI, scenarioId, pointId,
                                                         options, &feedback);
                      });
                  });
        // Tested before result.end, because after an error result still holds its initial values.
        if (!noError)
            return false;
        switch (result.end) {
        case CalibrationEnd::Refused:
            mForm.context().log.LogAndShowMessage(result.message);
            return false;
        case CalibrationEnd::Canceled:
            mForm.context().log.LogAndShowMessage(
                QStringLiteral("Calibration for dynamic movements canceled"));
            return false;
        // Ends without a message of its own, unlike a refusal or a cancel.
        case CalibrationEnd::NotRun:
            return false;
        case CalibrationEnd::Completed:
            break;
        }
        mForm.CalibrationRunCount = result.runs;
        mForm.context().log.LogAndShowMessage(QString::number(result.runs) +
                                              QStringLiteral(" Calibration runs completed"));
        // Set before the lists are read again: the results are committed by now, so trouble in
        // showing them must not make the run count as failed.
        completed = true;
    }
    // The calibration completed and stored its results: a failure of the lists read again says so.
    mForm.refreshAfterCommit([&] { mForm.ShowScenarioAgain(scenarioId, pointId); });
    return completed;
}

// Asks the running calibration to stop and returns at once. The run itself ends later, in
// CalibrateDynamicRect, with CalibrationEnd::Canceled and nothing stored.
void DynamicCalibrationCommands::btnCancelCalibrationDynamicClick() {
    CancelDynamicCalibration = true;
    mForm.cancelRun();
}

} // namespace kelb
