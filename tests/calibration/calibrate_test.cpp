// The calibration form driven headless on a temporary project database: its caption and list, the
// layout by option, the run counts, and the final calibration through its buttons with Cancel,
// refusals and the stamp.
#include "calibration/calibrate.h"

#include "app/dataset_list.h"
#include "app/kelb_utils.h"
#include "app/placeholder_form.h"
#include "app/radio_group.h"
#include "calibration/calibrate_core.h"
#include "calibration/calibration_forms.h"
#include "platform/db/query.h"
#include "tests/calibration/calibration_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kelb::CalibrationParameter;
using kelb::test::CalibrationTest;

// Each test writes its scenarios to the database before calling open(), then works the form
// through its widgets, so that the same signals and bound fields take part as when a user does it.
// Results are read back from three sides: the widgets, the form's queries, and the database
// itself.
class CalibrateFormTest : public CalibrationTest {
protected:
    // The caller owns the form. It has to be shown, because isVisible() is false for a widget
    // whose window is not, and the checks on the reason label and on the refused close rely on it.
    std::unique_ptr<TfrmCalibrate> open() {
        auto form = std::make_unique<TfrmCalibrate>(*context);
        form->show();
        return form;
    }
    // Reads what the list displays in its first column, so the result carries the current order
    // and the effect of the search text. Codes are trimmed so that padding does not break a
    // comparison.
    QStringList listCodes(TfrmCalibrate& form) {
        QStringList out;
        for (int row = 0; row < form.cxGridTV1->model()->rowCount(); ++row)
            out << form.cxGridTV1->model()->index(row, 0).data().toString().trimmed();
        return out;
    }
    // A code missing from the list gives row -1 and fails here. The second assertion proves that
    // the form's query followed the list. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    void select(TfrmCalibrate& form, const QString& code) {
        const int row = int(listCodes(form).indexOf(code));
        ASSERT_GE(row, 0) << code.toStdString();
        form.cxGrid1->chooseRow(row);
        ASSERT_EQ(form.QSC->field("SC_CODE").asString().trimmed(), code);
    }
    // Picks an item of a bound radio group as the user does.
    void pick(kelb::RadioGroup* group, int item) { group->item(item)->click(); }
    // Types a new text into a range edit as the user does.
    void type(QLineEdit* edit, const QString& text) {
        // Real key events are used because setText() does not emit textEdited. The form therefore
        // sees each intermediate text: typing "2.5" passes through empty, "2" and "2.", and only
        // the state after the last key is checked.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // isHidden() tells whether the panel itself was hidden, whatever tab or window it sits in. The
    // list comes out in the numeric order of CalibrationParameter, so expected lists must be
    // written in that order too.
    QList<CalibrationParameter> shownPanels(TfrmCalibrate& form) {
        QList<CalibrationParameter> out;
        for (int i = 0; i < kelb::kCalibrationParameterCount; ++i)
            if (!form.controlsOf(CalibrationParameter(i)).panel->isHidden())
                out << CalibrationParameter(i);
        return out;
    }
    // Reads the database rather than the form. The scenario row must exist, since the first row is
    // taken unchecked. A test that wants to see a new stamp first sets the column to null.
    bool stamped(int sc) {
        return !rows(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1")
                         .arg(sc))[0][0]
                    .isNull();
    }
};

using P = CalibrationParameter;

TEST_F(CalibrateFormTest, OpensFromTheMenuFactoryWithTheProjectsScenarios) {
    // Registration has to come before createFormByName, which finds the form by its name.
    kelb::registerCalibrationForms();
    std::unique_ptr<QDialog> made(kelb::createFormByName("TfrmCalibrate", *context, nullptr));
    EXPECT_NE(dynamic_cast<TfrmCalibrate*>(made.get()), nullptr);
    // The factory's form is destroyed before any scenario is added, so the rest of the test works
    // on one form only.
    made.reset();

    addScenario("S2", 0, 1);
    addScenario("S1", 0, 1, 0);
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Final and Dynamic Calculations for Project: P1");
    // S2 was added first, so this also shows that the list does not follow the order of insertion.
    EXPECT_EQ(listCodes(*form), (QStringList{"S1", "S2"}));
    EXPECT_EQ(form->lblCountSC1->text(), "2");
    EXPECT_FALSE(form->chkdebug->isVisibleTo(form.get()));
    EXPECT_EQ(form->lblSmaxMin->text(), "Smax Minimum (%)");
    EXPECT_EQ(form->lblEdgeStepA->text(), "Edge Effect Step (m)");
    EXPECT_EQ(form->PageControl1->tabText(2), "Caibration Results for Dynamic Deformations");
    // The result pages are not in this form yet: their tabs stay hidden.
    EXPECT_FALSE(form->PageControl1->isTabVisible(1));
    // "2" finds S2, so the search is not limited to the beginning of a code.
    QTest::keyClicks(form->Edit1, "2");
    EXPECT_EQ(listCodes(*form), (QStringList{"S2"}));
    // The key is appended, which makes the search text "2%". An empty list shows that the percent
    // sign is taken literally; as a wildcard it would still match S2.
    QTest::keyClicks(form->Edit1, "%");
    EXPECT_TRUE(listCodes(*form).isEmpty());
    form->btnCalibrateFinal->click();
    // value(0) yields an empty string when no dialog appeared, so a missing message fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(dialogs.texts().value(0), kelb::StandardMessageText(4, "Scenario").value());
}

TEST_F(CalibrateFormTest, LayoutFollowsTheOptions) {
    addScenario("G", 0, 0);
    const int rect = addScenario("R", 0, 1);
    const int poly = addScenario("Y", 1, 2);
    setColumns(rect, {{"SC_SB_CALIB_OPT", 3}, {"SC_SB_TANB_OPT", 1}});
    // Y stores 1 as its edge variation, yet the last checks expect the average edge panel and no
    // edge groups: the polygonal plan outweighs the stored option.
    setColumns(poly, {{"SC_SB_CALIB_OPT", 1}, {"SC_SB_DEDGE_VAR_OPT", 1}});
    auto form = open();

    // G lies on gridded points, which a calibration cannot use, so no panel, button or result page
    // is offered.
    select(*form, "G");
    EXPECT_TRUE(shownPanels(*form).isEmpty());
    for (QPushButton* b : {form->btnCalibrateFinal, form->btnCancelCalibrationFinal,
                           form->btnCalibrateDynamic, form->btnCancelCalibrationDynamic})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(form->dbRGCalib->isEnabled());
    EXPECT_TRUE(form->lblNote1->isHidden());
    EXPECT_FALSE(form->PageControl1->isTabVisible(1));
    EXPECT_FALSE(form->PageControl1->isTabVisible(2));

    // Option 3 shows the strain coefficient besides TANB, SMAX and the edge offset.
    select(*form, "R");
    EXPECT_EQ(shownPanels(*form), (QList<P>{P::Tanb, P::Smax, P::EdgeAvg, P::StrainCoeff}));
    EXPECT_TRUE(form->btnCalibrateFinal->isEnabled());
    EXPECT_FALSE(form->btnCalibrateDynamic->isEnabled());
    EXPECT_EQ(form->btnCalibrateDynamic->toolTip(), kelb::notAvailableText());
    EXPECT_FALSE(form->dbRGVar->isHidden());
    EXPECT_TRUE(form->dbRGMode->isHidden()); // average edge effect: no West/East choice
    // The panels of varied parameters are green, the others pale.
    EXPECT_EQ(form->pnlTanb->palette().color(QPalette::Window), kelb::kMoneyGreen);
    EXPECT_EQ(form->pnlSmax->palette().color(QPalette::Window), QColor(216, 216, 191));
    // The picks from here on change one pending edit of R; nothing is posted, and each layout
    // check sees the edit as it stands.
    pick(form->dbRGCalib, 0);
    EXPECT_EQ(shownPanels(*form), (QList<P>{P::Tanb, P::Smax, P::EdgeAvg}));
    pick(form->dbRGCalib, 1);
    EXPECT_EQ(shownPanels(*form), (QList<P>{P::Tanb, P::Smax, P::EdgeAvg, P::SlopeCoeff}));
    // Varying the edge effect by side replaces the single average panel with a left and a right
    // one, and brings up the choice of direction.
    pick(form->dbRGVar, 1);
    EXPECT_EQ(shownPanels(*form), (QList<P>{P::Tanb, P::Smax, P::EdgeLeft, P::EdgeRight, P::SlopeCoeff}));
    EXPECT_FALSE(form->dbRGMode->isHidden());
    EXPECT_EQ(form->chkCalibEdgeLeft->text(), "Range for Edge Effect Offset - West");
    EXPECT_EQ(form->lblEdgeMaxR->text(), "Edge Effect Max - East (m)");
    pick(form->dbRGMode, 1);
    EXPECT_EQ(form->dbRGMode->itemIndex(), 1);
    // The choice is already in the query's field before any post; the captions below follow it.
    EXPECT_EQ(form->QSC->field("SC_SB_DEDGE_MODE_OPT").asInteger(), 1);
    EXPECT_EQ(form->chkCalibEdgeLeft->text(), "Range for Edge Effect Offset - South");
    EXPECT_EQ(form->chkCalibEdgeRight->text(), "Range for Edge Effect Offset North");
    EXPECT_EQ(form->lblEdgeMinL->text(), "Edge Effect Min - South (m)");
    pick(form->dbRGMode, 0);
    EXPECT_EQ(form->lblEdgeMinL->text(), "Edge Effect Min - West (m)");
    EXPECT_EQ(form->lblEdgeStepR->text(), "Edge Effect Step - East (m)");
    // A dynamic option hides the edge groups, shows the point list and leaves the final run.
    pick(form->dbRGCalib, 4);
    EXPECT_TRUE(form->dbRGVar->isHidden());
    EXPECT_TRUE(form->dbRGMode->isHidden());
    EXPECT_FALSE(form->cxGrid6->isHidden());
    EXPECT_FALSE(form->btnCalibrateFinal->isEnabled());
    EXPECT_FALSE(form->btnCalibrateDynamic->isEnabled()); // its command is not in this version
    // Drops all the picks made on R, so that Y is selected with no edit pending.
    form->DBNavigator2->button(kelb::DataSetNavigator::Cancel)->click();
    EXPECT_EQ(form->QSC->state(), plat::db::DataSetState::Browse);

    // A polygonal plan never shows the edge groups.
    select(*form, "Y");
    EXPECT_TRUE(form->dbRGVar->isHidden());
    EXPECT_TRUE(form->dbRGMode->isHidden());
    EXPECT_EQ(shownPanels(*form), (QList<P>{P::Tanb, P::Smax, P::EdgeAvg, P::SlopeCoeff}));
}

TEST_F(CalibrateFormTest, AScenarioOnGriddedPointsSaysWhatACalibrationNeedsAndWhereToSetIt) {
    addScenario("G", 0, 0);
    addScenario("R", 0, 1);
    auto form = open();
    QApplication::processEvents();
    // Only labels actually visible on the first tab count, so a text that exists but is hidden for
    // the current scenario is not reported.
    const auto reasons = [&] {
        QStringList shown;
        for (QLabel* label : form->TabSheet1->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(QStringLiteral("scattered prediction points")))
                shown << label->text();
        return shown;
    };
    select(*form, "G");
    QApplication::processEvents();
    const QStringList shown = reasons();
    // An assertion, because shown[0] is read below and would be out of range on an empty list.
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    // What the calibration needs, and where a user sets it.
    for (const char* part :
         {"Manage Scenarios", "General", "Prediction Points", "Scattered Prediction Points"})
        EXPECT_TRUE(shown[0].contains(QLatin1String(part))) << part << ": " << shown[0].toStdString();
    EXPECT_FALSE(form->btnCalibrateFinal->isEnabled());
    select(*form, "R");
    QApplication::processEvents();
    EXPECT_TRUE(reasons().isEmpty()) << reasons().join('\n').toStdString();
    EXPECT_TRUE(form->btnCalibrateFinal->isEnabled());
}

TEST_F(CalibrateFormTest, RunCountsWhatTheLoopsRun) {
    addPanelScenario("R");
    auto form = open();
    select(*form, "R");
    // With no range checked every parameter contributes a factor of 1, so a single run remains.
    EXPECT_EQ(form->lblCount->text(), "Iterations: 1");
    form->chkCalibTanb->click();
    type(form->dbTanbMin, "1.5");
    type(form->dbTanbMax, "2.5");
    type(form->dbTanbStep, "0.1");
    // Both ends count: from 1.5 to 2.5 by 0.1 is 10 steps and so 11 values.
    EXPECT_EQ(form->lblCountTanb->text(), "11");
    EXPECT_EQ(form->lblCount->text(), "Iterations: 11");
    form->chkCalibSmax->click();
    type(form->dbSmaxMin, "50");
    type(form->dbSmaxMax, "70");
    type(form->dbSmaxStep, "2.5");
    // Smax from 50 to 70 by 2.5 gives 9 values, and the total is the product of the counts: 11 * 9
    // = 99.
    EXPECT_EQ(form->lblCount->text(), "Iterations: 99");
    type(form->dbSmaxStep, "0.0004"); // rounds to no step: the run would refuse it
    EXPECT_EQ(form->lblCountSmax->text(), "0");
    EXPECT_EQ(form->lblCount->text(), "Iterations: 0");
    type(form->dbSmaxStep, "abc"); // no number: the parameter counts once and its label stays
    // The "0" is left over from the step before. The total ignores the unreadable parameter and
    // falls back to the 11 of Tanb.
    EXPECT_EQ(form->lblCountSmax->text(), "0");
    EXPECT_EQ(form->lblCount->text(), "Iterations: 11");
    // About 4.29 million units at a step of 0.001 make some 4.29 billion values, more than a
    // signed 32-bit integer holds, so text must appear instead of a wrapped number.
    type(form->dbSmaxMin, "-2147483");
    type(form->dbSmaxMax, "2147483");
    type(form->dbSmaxStep, "0.001");
    EXPECT_EQ(form->lblCountSmax->text(), "too many");
    EXPECT_EQ(form->lblCount->text(), "Iterations: too many");
    // Unchecking a range removes its factor and clears its label, even though the excessive limits
    // are still in the edits.
    form->chkCalibSmax->click();
    EXPECT_TRUE(form->lblCountSmax->text().isEmpty());
    EXPECT_EQ(form->lblCount->text(), "Iterations: 11");
    // The slope coefficient's loop runs whenever its range is checked, also while its panel is
    // hidden for a subsidence fit: the count says so.
    pick(form->dbRGCalib, 1);
    form->chkCalibSlopeCoeff->click();
    type(form->dbSlopeMin, "0.1");
    type(form->dbSlopeMax, "0.5");
    type(form->dbSlopeStep, "0.2");
    // 0.1 to 0.5 by 0.2 is 3 values, and 11 * 3 = 33.
    EXPECT_EQ(form->lblCount->text(), "Iterations: 33");
    pick(form->dbRGCalib, 0);
    EXPECT_TRUE(form->pnlSC->isHidden());
    EXPECT_EQ(form->lblCount->text(), "Iterations: 33");
    // Posted, the settings are the scenario's.
    form->DBNavigator2->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_EQ(form->QSC->state(), plat::db::DataSetState::Browse);
    // Queried directly from the table, so the check covers what was saved and not what the form
    // holds.
    const auto stored =
        rows("select SC_SB_TANB_OPT, SC_SB_TANB_MIN, SC_SB_TANB_MAX, SC_SB_TANB_STEP, SC_SB_SC_OPT, "
             "SC_SB_CALIB_OPT from SCENARIOS where SC_CODE = 'R'");
    EXPECT_EQ(stored[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(stored[0][3].toDouble(), 0.1);
    EXPECT_EQ(stored[0][4].toInt(), 1);
    EXPECT_EQ(stored[0][5].toInt(), 0);
}

TEST_F(CalibrateFormTest, FinalCalibrationThroughItsButton) {
    const int sc = syntheticScenario();
    auto form = open();
    select(*form, "SYN");
    // An edit not yet posted is posted by the start and runs.
    type(form->dbTanbMax, "2.0");
    // The click returns only when the run has ended, so the results can be checked on the next
    // line.
    form->btnCalibrateFinal->click();
    EXPECT_EQ(dialogs.texts().value(0), "330 Calibration runs completed");
    // One TANB value takes 55 runs in this scenario, as the next test shows; 330 runs are
    // therefore 6 TANB values.
    EXPECT_EQ(form->CalibrationRunCount, 330);
    EXPECT_EQ(headerRows(sc), 330);
    EXPECT_TRUE(stamped(sc));
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Completed Iterations: 300"));
    EXPECT_TRUE(logged("330 Calibration runs completed"));
    EXPECT_EQ(form->QSC->field("SC_CODE").asString().trimmed(), "SYN");
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());
    // The best set comes first in the scenario's results.
    form->QSBR->first();
    // The best TANB equals the maximum typed above, so this also shows that the loop includes the
    // upper end of its range.
    EXPECT_DOUBLE_EQ(form->QSBR->field("SBR_TANB").asDouble(), 2.0);
    EXPECT_DOUBLE_EQ(form->QSBR->field("SBR_SMAX").asDouble(), 60.0);
    EXPECT_EQ(form->QSBRD->recordCount(), 50);
}

TEST_F(CalibrateFormTest, FinalCalibrationOfAScenarioBelowTheFirstEndsOnItWithEveryListOpen) {
    addPanelScenario("A"); // listed first
    const int sc = syntheticScenario();
    // Equal minimum and maximum leave one TANB value, which keeps the run at 55 sets.
    setRange(sc, "TANB", 2.0, 2.0, 0.1);
    auto form = open();
    // SYN must not be the first row; otherwise a list that jumped back to its top after the run
    // would go unnoticed.
    ASSERT_EQ(listCodes(*form).indexOf("SYN"), 1);
    select(*form, "SYN");
    form->btnCalibrateFinal->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"55 Calibration runs completed"});
    EXPECT_EQ(form->currentScenarioId(), sc);
    EXPECT_EQ(form->cxGridTV1->currentIndex().row(), 1);
    for (plat::db::Query* q : {form->QRP, form->QSP, form->QSPD_Grid, form->QSBR, form->QSBRD, form->QDBR})
        EXPECT_TRUE(q->active()) << q->objectName().toStdString();
    ASSERT_FALSE(form->QSBR->isEmpty());
    EXPECT_EQ(form->QSBR->field("SBR_SC_ID").asInteger(), sc);
    EXPECT_EQ(form->QSBRD->recordCount(), 50);
}

TEST_F(CalibrateFormTest, RefusalsAndOptionsWithoutARunStillStampTheStart) {
    const int sc = syntheticScenario();
    auto form = open();
    select(*form, "SYN");
    form->btnCalibrateFinal->click();
    ASSERT_EQ(headerRows(sc), 605);
    // The snapshot of a complete run is the reference for the refusals below, which must leave the
    // stored results as they were.
    const QString before = results(sc);
    // Cleared directly in the table, so a stamp found later can only come from the next start.
    exec(QStringLiteral("update SCENARIOS set SC_DATE_CALC_CAL_LAST = null where SC_ID = %1").arg(sc));
    dialogs.clearShown();

    // The minimum now lies above the maximum. The start is refused, but the stamp is expected all
    // the same, so it does not depend on the ranges being valid.
    type(form->dbTanbMin, "3");
    form->btnCalibrateFinal->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Minimum Tanb should be less than Maximum Tanb"});
    EXPECT_TRUE(logged("Minimum Tanb should be less than Maximum Tanb"));
    EXPECT_EQ(results(sc), before);
    EXPECT_TRUE(stamped(sc));

    exec(QStringLiteral("update SCENARIOS set SC_DATE_CALC_CAL_LAST = null where SC_ID = %1").arg(sc));
    dialogs.clearShown();
    pick(form->dbRGCalib, 3);
    form->btnCalibrateFinal->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Option not ready yet"});
    EXPECT_TRUE(stamped(sc));
    EXPECT_EQ(results(sc), before);

    // A dynamic option is no final calibration: said, and nothing stamped.
    exec(QStringLiteral("update SCENARIOS set SC_DATE_CALC_CAL_LAST = null where SC_ID = %1").arg(sc));
    dialogs.clearShown();
    // Written behind the form's back, so the form has to be refreshed before it knows the option.
    exec(QStringLiteral("update SCENARIOS set SC_SB_CALIB_OPT = 5 where SC_ID = %1").arg(sc));
    form->RefreshCalibrationData();
    // A dynamic option disables this button, and click() does nothing on a disabled one. Enabling
    // it by force reaches the check inside the start itself.
    form->btnCalibrateFinal->setEnabled(true);
    form->btnCalibrateFinal->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"A calibration option for FINAL deformations NOT selected"});
    EXPECT_FALSE(stamped(sc));

    // A search that leaves no scenario in the list leaves nothing to start on: said, nothing stamped.
    dialogs.clearShown();
    form->Edit1->setText(QStringLiteral("NO SUCH CODE"));
    ASSERT_TRUE(listCodes(*form).isEmpty());
    form->btnCalibrateFinal->setEnabled(true);
    form->btnCalibrateFinal->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"A Scenario was not selected or is not available.\r\nSelect an "
                                           "existing Scenario or create a new Scenario."});
    // The column is still null from the reset above, as the previous start did not stamp it
    // either.
    EXPECT_FALSE(stamped(sc));
}

TEST_F(CalibrateFormTest, CancelDuringTheRunKeepsThePreviousResults) {
    const int sc = syntheticScenario();
    auto form = open();
    select(*form, "SYN");
    form->btnCalibrateFinal->click();
    ASSERT_EQ(headerRows(sc), 605);
    const QString before = results(sc);
    dialogs.clearShown();
    // The finer step keeps the run going long enough for the timer below to fire inside it. 2255
    // sets against 605 is 41 to 11, as when a range of 20 is stepped by 0.5 instead of 2.
    type(form->dbSmaxStep, "0.5"); // 2255 parameter sets

    // What the timer sees is kept in these flags and checked after the click returns, when the
    // form is no longer in its running state.
    bool closeRefused = false, cancelEnabled = false, listDisabled = false;
    // The timer can fire during the click only because the run lets events through. With the form
    // as context, the callback is dropped if the form is destroyed first.
    QTimer::singleShot(150, form.get(), [&] {
        cancelEnabled = form->btnCancelCalibrationFinal->isEnabled();
        listDisabled = !form->cxGridTV1->isEnabled() && !form->btnClose->isEnabled();
        form->close();
        // An accepted close would have hidden the form, so still being visible means it was
        // refused.
        closeRefused = form->isVisible();
        // A second start while the run is active does nothing.
        form->btnCalibrateFinalClick();
        // Cancel comes last, so that the close and the second start are tried while the run is
        // still active.
        form->btnCancelCalibrationFinal->click();
    });
    form->btnCalibrateFinal->click();
    EXPECT_TRUE(cancelEnabled);
    EXPECT_TRUE(listDisabled);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(form->CancelFinalCalibration);
    // Exactly one dialog: neither the refused close nor the second start brought up a message of
    // its own.
    EXPECT_EQ(dialogs.texts(), QStringList{"Calibration for final movements canceled"});
    EXPECT_TRUE(form->Memo1->toPlainText().endsWith("Calibration for final movements canceled"));
    // The 605 sets of the first run must be unchanged, with nothing left of the canceled one.
    EXPECT_EQ(results(sc), before);
    EXPECT_TRUE(form->btnClose->isEnabled());
    EXPECT_FALSE(form->running());
}

} // namespace
