// The calculation form driven headless on a temporary project database: list, search, layout,
// debug controls, the final run through its button, aborts, and the run boundary.
#include "calc/calculate.h"

#include "app/kelb_utils.h"
#include "app/placeholder_form.h"
#include "calc/calc_forms.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/peer_process.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kelb::test::FinalRunTest;

// Adds rows to a temporary project database, opens the calculation form on them, works it as a
// user would, and compares the dialogs, the progress memo and the datasets with what is stored.
// Test data goes in before the form opens, and changes made behind an open form are followed by
// RefreshDatasets before the form is expected to show them. Runs started by a button are
// synchronous, so the checks after a click see the finished state. The race tests further down
// build on the same helpers and let a second process commit or hold a lock while the form has its
// data open.
class CalculateFormTest : public FinalRunTest {
protected:
    // The caller owns the form, and it refers to the fixture's context, so it has to be destroyed
    // before the fixture is.
    std::unique_ptr<TfrmCalculate> open() {
        auto form = std::make_unique<TfrmCalculate>(*context);
        form->show();
        return form;
    }
    // Reads column 0 through the view's model, so the order is the one the user sees. It fetches
    // no further rows and answers only those the model already holds; trimming keeps padding out
    // of the comparisons.
    QStringList listCodes(TfrmCalculate& form) {
        QStringList out;
        for (int row = 0; row < form.cxGridSC->model()->rowCount(); ++row)
            out << form.cxGridSC->model()->index(row, 0).data().toString().trimmed();
        return out;
    }
    // Looks the code up exactly, including case; a missing code gives row -1 and trips the first
    // assertion. An ASSERT leaves only this helper, so the calling test carries on after a failure
    // here.
    void select(TfrmCalculate& form, const QString& code) {
        const int row = int(listCodes(form).indexOf(code));
        ASSERT_GE(row, 0) << code.toStdString();
        form.cxGridSC->selectRow(row);
        // Selecting in the view must also move the dataset's current record, because the following
        // steps of the tests work on that record.
        ASSERT_EQ(form.QSC->field("SC_CODE").asString().trimmed(), code);
    }
    // An empty log still gives one empty string, so last() has an element to answer even when
    // nothing was written.
    QStringList memoLines(TfrmCalculate& form) { return form.Memo1->toPlainText().split('\n'); }
};

TEST_F(CalculateFormTest, ShowsTheProjectsActiveScenariosUnderItsCaption) {
    // S2 goes in before S1, so the expected order S1, S2 shows that the list sorts by code and not
    // by insertion.
    addScenario("S2", 0, 1);
    addScenario("S1", 0, 1);
    // The fourth argument 0 makes the scenario inactive, which is why S3 is absent from the
    // expected list.
    addScenario("S3", 0, 1, 0);
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Final and Dynamic Calculations for Project: P1");
    EXPECT_EQ(listCodes(*form), (QStringList{"S1", "S2"}));
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(form->chkDebugSQL->isVisible());
    EXPECT_FALSE(form->chkRemoveCheckU->isVisible());
    EXPECT_FALSE(form->Memo2->isVisible());
    EXPECT_EQ(form->PageControl1->tabText(1), "Final Deformation Results");
}

TEST_F(CalculateFormTest, SearchKeepsCodesContainingTheTextInAnyCase) {
    addScenario("ab", 0, 1);
    addScenario("XY", 0, 1);
    addScenario("CA", 0, 1);
    auto form = open();
    // Typed as key events and not set as a whole, so the search runs the way it does for a user.
    // The expected order puts CA before ab: capitals sort ahead of small letters.
    QTest::keyClicks(form->Edit1, "a");
    EXPECT_EQ(listCodes(*form), (QStringList{"CA", "ab"}));
    form->Edit1->clear();
    EXPECT_EQ(listCodes(*form).size(), 3);
    // The quote would end a text literal if it were pasted into a statement, and the percent sign
    // is a wildcard in LIKE; here they should only lead to an empty list.
    QTest::keyClicks(form->Edit1, "zz'%");
    EXPECT_TRUE(listCodes(*form).isEmpty());
    form->btnCalculateFinal->click();
    // With the list empty there is no scenario to calculate, so the click gives the standard
    // message. value(0) is the first dialog of the whole test, so an error raised by the typing
    // above would fail this check as well.
    EXPECT_EQ(dialogs.texts().value(0), kelb::StandardMessageText(4, "Scenario").value());
}

TEST_F(CalculateFormTest, PagesFollowThePredictionPointOption) {
    // The third argument is the prediction point option: 0 takes grids and 2 takes scattered
    // points, and each shows its own page and hides the other's.
    addScenario("G", 0, 0);
    addScenario("S", 0, 2);
    auto form = open();
    select(*form, "G");
    EXPECT_TRUE(form->PageControl2->isTabVisible(1));
    EXPECT_FALSE(form->PageControl2->isTabVisible(0));
    EXPECT_FALSE(form->PageControl5->isTabVisible(0));
    select(*form, "S");
    EXPECT_TRUE(form->PageControl2->isTabVisible(0));
    EXPECT_FALSE(form->PageControl2->isTabVisible(1));
    EXPECT_TRUE(form->PageControl5->isTabVisible(0));
}

TEST_F(CalculateFormTest, DebugControlsOfTheProgressLog) {
    auto form = open();
    // F12 in the progress log reveals the debug controls, which are hidden when the form opens.
    QTest::keyClick(form->Memo1, Qt::Key_F12);
    EXPECT_TRUE(form->chkDebugSQL->isVisible());
    EXPECT_TRUE(form->chkDebugDynamic->isVisible());
    EXPECT_TRUE(form->chkRemoveCheckU->isVisible());
    form->chkdebug->setChecked(true);
    form->chkDebugSQL->setChecked(true);
    // Switching the main debug option off must also clear the SQL option and not just hide it, or
    // a hidden option would stay in force.
    form->chkdebug->setChecked(false);
    EXPECT_FALSE(form->chkDebugSQL->isChecked());
    EXPECT_FALSE(form->chkDebugSQL->isVisible());
    form->chkDebugDynamic->setChecked(true);
    EXPECT_TRUE(form->Memo2->isVisible());
    form->Memo1->setPlainText("one\ntwo");
    QTest::keyClick(form->Memo1, Qt::Key_A, Qt::ControlModifier);
    // Seven characters are three letters, one separator for the line break and three letters, so
    // the whole text is selected and not just one line.
    EXPECT_EQ(form->Memo1->textCursor().selectedText().size(), 7);
    form->btnClearLog->click();
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

TEST_F(CalculateFormTest, FinalRunThroughTheButtonStoresStampsAndShowsTheResults) {
    addScenario("A", 0, 1);
    // B is the second row, so a run that took the first scenario and not the selected one would
    // leave B without its stamp.
    const int sc = addScenario("B", 0, 1);
    addRect(sc, "R1", 0, 1000, 0, 800);
    const int p = addPoint(sc, "P1", 500, 400, 500.0, 1);
    // Sets the scenario's count columns by SQL, before the form reads them, to agree with the one
    // panel and one point just added.
    exec(QStringLiteral("update SCENARIOS set SC_RP_COUNT = 1, SC_SP_COUNT = 1 where SC_ID = %1").arg(sc));
    auto form = open();
    select(*form, "B");
    // A pending edit of the dynamic option is posted by the run.
    form->rbDynAtMeasured->click();
    // The click only opens an edit on the scenario; nothing is posted yet, so the stored 1 checked
    // after the run can come only from the run's own post.
    EXPECT_EQ(form->QSC->state(), plat::db::DataSetState::Edit);
    form->btnCalculateFinal->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(stamped(sc));
    EXPECT_EQ(scalar(QStringLiteral("select SC_CALC_DYNAM_ON_MEAS from SCENARIOS where SC_ID = %1").arg(sc)),
              1);
    const QStringList lines = memoLines(*form);
    EXPECT_EQ(lines.value(0), "Number of rectangular parcels: 1");
    EXPECT_TRUE(lines.contains("Calculations completed for a total of 1 points"));
    // Committed, refreshed, back on the scenario, the table shows the stored value.
    EXPECT_EQ(form->QSC->field("SC_CODE").asString().trimmed(), "B");
    // Read back from the table by a separate query, so the comparison below sets the view against
    // the stored value and not against the form's own copy.
    const double su =
        rows(QStringLiteral("select SP_SU from SCAT_POINTS where SP_ID = %1").arg(p))[0][0].toDouble();
    EXPECT_LT(su, -1.0);
    // The view shows four decimals: a stored -1.23456 would have to appear as -1.2346.
    EXPECT_EQ(form->cxGrid5_QSP->model()->index(0, 17).data().toString(), QString::number(su, 'f', 4));
    EXPECT_TRUE(form->btnCalculateFinal->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());
}

TEST_F(CalculateFormTest, AValidationAbortShowsItsMessageAndKeepsTheData) {
    const int sc = addScenario("A", 0, 0);
    addRect(sc, "R1", 0, 1000, 0, 800);
    // Only R2 has the bad value, so the abort has to name the panel at fault after R1 has passed
    // the same check.
    addRect(sc, "R2", 0, 1000, 0, 800, {{"RP_TANB", 0.0}});
    addGrid(sc, "G1", 3, 3, 0, 0, 100, 300);
    auto form = open();
    // Taken after the form has opened, so whatever opening does belongs to the starting state and
    // a later difference can come only from the run.
    const QString before = dump();
    form->btnCalculateFinal->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Panel: R2: Tanb should be > 0.\r\nProcedure Aborted."});
    // The log may hold the message with its line break or with the break removed; both forms are
    // accepted.
    EXPECT_TRUE(logged("Panel: R2: Tanb should be > 0.\r\nProcedure Aborted.") ||
                logged("Panel: R2: Tanb should be > 0.Procedure Aborted."));
    // Nothing is pending anywhere that a later commit could make permanent.
    for (plat::db::Transaction* t : {&context->DMMain->IBTransAC1, &context->DMMain->IBTransAC2})
        if (t->inTransaction())
            t->commit();
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(stamped(sc));
    EXPECT_TRUE(form->btnCalculateFinal->isEnabled());
}

TEST_F(CalculateFormTest, TheFormIsDisabledAndCannotCloseWhileARunIsActive) {
    addScenario("A", 0, 1);
    auto form = open();
    bool checked = false;
    // The lambda takes the place of the calculation, which lets the test look at the form from
    // inside a run without computing anything.
    const bool completed = form->runGuarded([&](plat::Feedback& feedback, int scenarioId) {
        EXPECT_GT(scenarioId, 0);
        EXPECT_TRUE(form->running());
        EXPECT_FALSE(form->btnCalculateFinal->isEnabled());
        EXPECT_FALSE(form->btnCalculateDynamic->isEnabled());
        EXPECT_FALSE(form->DBRGDynOpt->isEnabled());
        EXPECT_FALSE(form->cxGridSC->isEnabled());
        EXPECT_FALSE(form->Edit1->isEnabled());
        EXPECT_FALSE(form->btnClose->isEnabled());
        // A close request during a run must be refused: the form has to stay visible because the
        // run is still using it.
        form->close();
        EXPECT_TRUE(form->isVisible());
        feedback.pushInfo("line from the run");
        checked = true;
        // Answering false reports the run as not completed. The form is enabled again all the
        // same, and the line pushed before stays in the log.
        return false;
    });
    EXPECT_TRUE(checked);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(form->running());
    EXPECT_TRUE(form->btnClose->isEnabled());
    EXPECT_TRUE(memoLines(*form).contains("line from the run"));
    // An error inside a run is shown and the form comes back.
    form->runGuarded([](plat::Feedback&, int) -> bool { throw plat::Error("boom"); });
    // The first dialog of the test is the thrown text, so the earlier run that merely answered
    // false showed no message of its own.
    EXPECT_EQ(dialogs.texts().value(0), "Error: boom");
    EXPECT_TRUE(form->btnCalculateFinal->isEnabled());
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(CalculateFormTest, PolygonGridRunWithGroundStrainsThroughTheForm) {
    const int sc = addScenario("PG", 1, 0);
    addParcel(sc, "PP1", {{0, 0, 0}, {0, 800, 0}, {1000, 800, 0}, {1000, 0, 0}});
    // 6 x 5 nodes make 30 points, the number expected in the log, in the stored rows and in the
    // table. The grid starts at -100, so some nodes lie outside the panel.
    const int g = addGrid(sc, "G1", 6, 5, -100, -100, 200, 400);
    auto form = open();
    form->btnCalculateFinal->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(stamped(sc));
    const QStringList lines = memoLines(*form);
    for (const char* line : {"Number of grid datasets: 1", "Rotate Parcel Started", "Grid dataset Number: 1",
                             "Grid dataset Total Points: 30", "Ground strain calculations end"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_TRUE(lines.last().startsWith("Elapsed time: "));
    // Counts a node only when both the subsidence column and the strain column are filled, so 30
    // means that no node was left without either result.
    EXPECT_EQ(scalar(QStringLiteral(
                         "select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_SU is not "
                         "null and GPD_EXG is not null")
                         .arg(g)),
              30);
    form->PageControl1->setCurrentIndex(1);
    QAbstractItemModel* table = form->cxGrid2_QGridPts->model();
    // The model loads its rows in portions and rowCount covers only those loaded, so everything is
    // fetched before counting.
    while (table->canFetchMore({}))
        table->fetchMore({});
    EXPECT_EQ(table->rowCount(), 30);
}

} // namespace

namespace {

TEST_F(CalculateFormTest, TheMainMenuOpensThisFormOnceRegistered) {
    kelb::registerCalcForms();
    std::unique_ptr<QDialog> form(kelb::createFormByName("TfrmCalculate", *context, nullptr));
    // The factory answers a plain QDialog pointer, so only the cast shows that the name produced
    // this form and not some other dialog.
    EXPECT_NE(dynamic_cast<TfrmCalculate*>(form.get()), nullptr);
    // The registration is made through a free function and not through the fixture, so it would
    // outlast this test; an empty factory takes its place.
    kelb::registerFormFactory("TfrmCalculate", {});
}

} // namespace

namespace {

TEST_F(CalculateFormTest, TheWindowStaysAliveDuringARunAndRefusesToClose) {
    const int sc = addScenario("BIG", 1, 0);
    // Six separate panels, each 100 wide and starting 150 apart: the first spans 100 to 200, the
    // second 250 to 350, the last 850 to 950.
    for (int k = 0; k < 6; ++k) {
        const double x = 100.0 + 150 * k;
        addParcel(sc, QStringLiteral("PP%1").arg(k),
                  {{x, 0, 0}, {x + 100, 0, 0}, {x + 100, 900, 0}, {x, 900, 0}, {x, 0, 0}});
    }
    // 100 x 100 nodes at step 12 reach from -100 to 1088, past all six panels, and make the run
    // long enough for events to arrive while it works.
    addGrid(sc, "G1", 100, 100, -100, -100, 12, 400);
    auto form = open();
    int eventsDuringRun = 0;
    bool disabledAndOpen = true;
    QTimer timer;
    // An interval of 0 fires whenever events are processed. The click below blocks until the run
    // ends, so a timeout that finds the form running proves that the run itself processes events.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!form->running())
            return;
        ++eventsDuringRun;
        form->close();
        // Accumulated with "and", so one tick that finds the form closed or a control enabled
        // fails the test even if later ticks look right.
        disabledAndOpen = disabledAndOpen && form->isVisible() && !form->btnClose->isEnabled() &&
                          !form->cxGridSC->isEnabled() && !form->btnCalculateFinal->isEnabled();
    });
    timer.start();
    form->btnCalculateFinal->click();
    timer.stop();
    // Needed beside the next check: with no event during the run, disabledAndOpen would keep its
    // initial true without having been tested.
    EXPECT_GT(eventsDuringRun, 0);
    EXPECT_TRUE(disabledAndOpen);
    EXPECT_TRUE(stamped(sc));
    EXPECT_TRUE(form->btnClose->isEnabled());
}

} // namespace

namespace {

// Moving to another scenario, before or after a run, opens that scenario's tables; moving to another
// grid opens its nodes and their dynamic rows.
TEST_F(CalculateFormTest, AnotherScenarioOrGridShowsItsPointsGridsAndNodes) {
    const int s1 = addScenario("S1", 0, 1);
    addRect(s1, "R1", 0, 1000, 0, 800);
    addPoint(s1, "P1", 100, 100, 500.0, 1);
    const int s2 = addScenario("S2", 0, 0);
    addGrid(s2, "G1", 2, 2, 0, 0, 10, 500);
    auto form = open();
    select(*form, "S1");
    form->btnCalculateFinal->click();
    ASSERT_TRUE(stamped(s1));
    select(*form, "S2");
    EXPECT_TRUE(form->QGP_Grid->active());
    EXPECT_TRUE(form->QSP->active());
    // The grid list is not only open but stands on a grid, without the user having picked one.
    EXPECT_EQ(form->currentGridId() != 0, true);
    select(*form, "S1");
    ASSERT_TRUE(form->QSP->active());
    // All rows are fetched before recordCount is read, so the count does not depend on how many
    // the view had already loaded.
    form->QSP->fetchAll();
    EXPECT_EQ(form->QSP->recordCount(), 1);
    EXPECT_TRUE(form->QSPDR->active());

    addGrid(s2, "G2", 3, 1, 0, 0, 10, 500);
    // G2 was inserted while the form was open, so the datasets are read again before S2 is
    // expected to list two grids.
    form->RefreshDatasets();
    select(*form, "S2");
    ASSERT_TRUE(form->QGP_Grid->active());
    form->QGP_Grid->fetchAll();
    ASSERT_EQ(form->QGP_Grid->recordCount(), 2);
    form->cxGrid6_GP_Grid->selectRow(1);
    EXPECT_EQ(form->QGP_Grid->field("GP_CODE").asString().trimmed(), "G2");
    EXPECT_TRUE(form->QGPD->active());
    // The EXPECT above does not stop the test, so a closed dataset is kept from fetchAll here and
    // counts as -1 below. The 3 expected are G2's 3 x 1 nodes; G1 would give 4.
    if (form->QGPD->active())
        form->QGPD->fetchAll();
    EXPECT_EQ(form->QGPD->active() ? form->QGPD->recordCount() : -1, 3);
    EXPECT_TRUE(form->QGPDR->active());
    EXPECT_TRUE(form->QGridPts->active());
}

TEST_F(CalculateFormTest, EveryCountLabelShowsTheRowsItsListShows) {
    // The lists show the active scenarios, the active points and the grid's nodes; the scenario's
    // count columns are current, as the editor's commands leave them.
    const int s1 = addScenario("S1", 0, 1);
    addScenario("S2", 0, 0);
    addScenario("S3", 0, 1, 0);
    addPoint(s1, "P1", 0, 0, 1.0, 1);
    addPoint(s1, "P2", 10, 0, 1.0, 2);
    // Q1 is inactive, so S1 has four points stored but shows three. A label taken from the
    // scenario's count column would say 4 and disagree with its list.
    addPoint(s1, "Q1", 20, 0, 1.0, 3, {{"SP_ACTIVE_OPT", 0}});
    addPoint(s1, "Q2", 30, 0, 1.0, 4);
    const int s2 = int(scalar("select SC_ID from SCENARIOS where SC_CODE = 'S2'"));
    addGrid(s2, "G1", 2, 3, 0, 0, 10, 5);
    exec("update SCENARIOS s set SC_SP_COUNT = (select count(*) from SCAT_POINTS p where p.SP_SC_ID = "
         "s.SC_ID), SC_GP_COUNT = (select count(*) from GRID_POINTS g where g.GP_SC_ID = s.SC_ID)");
    auto form = open();
    const std::vector<std::pair<QLabel*, QTableView*>> scattered{
        {form->lblCountSC1, form->cxGridSC},
        {form->lblCountSP1, form->cxGrid5_QSP},
        {form->lblCountSP2, form->cxGrid4_QSP},
        {form->lblCount, form->cxGrid3_QSPDR},
    };
    const std::vector<std::pair<QLabel*, QTableView*>> gridded{
        {form->lblCountSC1, form->cxGridSC},
        {form->lblCountGP1, form->cxGrid2_QGridPts},
        {form->lblCountGP2, form->cxGrid7_QGPD},
    };
    const auto expectCounts = [&](const std::vector<std::pair<QLabel*, QTableView*>>& counts,
                                  const char* where) {
        // Compares each label with the rows of its own list and not with a fixed number, so the
        // same check serves before and after a search.
        for (const auto& [label, view] : counts) {
            QAbstractItemModel* rows = view->model();
            while (rows->canFetchMore({}))
                rows->fetchMore({});
            EXPECT_EQ(label->text().toStdString(), std::to_string(rows->rowCount()))
                << where << ": " << label->objectName().toStdString() << " with "
                << view->objectName().toStdString();
        }
    };
    select(*form, "S1");
    expectCounts(scattered, "S1");
    // Of Q1 and Q2 only Q2 is active, so the labels have to follow both the search and the active
    // option.
    QTest::keyClicks(form->Edit2, "q");
    expectCounts(scattered, "S1, points searched for \"q\"");
    select(*form, "S2");
    expectCounts(gridded, "S2");
    QTest::keyClicks(form->Edit1, "s");
    expectCounts({{form->lblCountSC1, form->cxGridSC}}, "scenarios searched for \"s\"");
}

} // namespace

namespace {

// Another user works on the same database while the form runs: the other program is another
// process (isql-fb), started at the moment the run has read its inputs (its first progress line).
class CalculateRaceTest : public CalculateFormTest {
protected:
    // A grid scenario of 20 x 20 nodes under one panel.
    int gridScenario(const QString& code) {
        const int sc = addScenario(code, 0, 0);
        addRect(sc, "R1", 0, 1000, 0, 800);
        addGrid(sc, "G1", 20, 20, 0, 0, 50, 300);
        return sc;
    }
    // Runs `peerScript` in the other process once the run has read its inputs.
    void raceAtFirstLine(TfrmCalculate& form, const QString& peerScript) {
        // The handler runs inside the memo's change signal, so the run stands still until the
        // other process has committed and ended. The form is captured by reference and must
        // outlive the run.
        QObject::connect(form.Memo1, &QPlainTextEdit::textChanged, form.Memo1, [this, peerScript, &form] {
            if (raced)
                return;
            // Set before the peer starts, so later progress lines do not start it again. A test
            // that races several times has to reset the flag for each case.
            raced = true;
            int code = 0;
            peerOutput =
                kelb::test::runIsql(dbPath, peerScript + QStringLiteral("\ncommit;\nquit;\n"), &code);
            EXPECT_EQ(code, 0) << peerOutput.toStdString();
            // Shows that the change fell inside the run; a line written before or after it would
            // not test a race.
            EXPECT_TRUE(form.running());
        });
    }
    // Counts the nodes that have a subsidence value. The grids of gridScenario start without one,
    // so 0 after a lost race means that nothing was stored.
    qint64 storedResults(int sc) {
        return scalar(
            QStringLiteral(
                "select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1 and GPD_SU is not null")
                .arg(sc));
    }
    // Only the part of the message up to the line break; the database engine's own text follows
    // it, so callers compare with startsWith.
    static QString lostRace(const QString& code) {
        return QStringLiteral("Error: Scenario ") + code +
               QStringLiteral(" could not be calculated because another user changed it at the same time. "
                              "Nothing was stored.\n");
    }
    bool raced = false;
    QString peerOutput;
};

TEST_F(CalculateRaceTest, AFinalRunThatLosesARaceStoresNothingAndNamesTheScenario) {
    // What the other user commits while the run computes: the run must neither report success over
    // rows that are gone nor store results computed from elevations that are no longer there.
    const struct {
        const char* what;
        const char* script; // %1 the scenario's key
        bool scenarioStays;
    } cases[] = {
        {"the scenario deleted", "execute procedure DELETE_SCENARIO %1;", false},
        {"new grid elevations", "update GRID_POINT_DETAILS set GPD_Z = GPD_Z + 25 where GPD_SC_ID = %1;",
         true},
        {"the scenario row changed", "update SCENARIOS set SC_DESCR = 'theirs' where SC_ID = %1;", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own scenario, R1 to R3, because the first case deletes the one it
        // works on.
        const QString code = QStringLiteral("R%1").arg(++n);
        const int sc = gridScenario(code);
        auto form = open();
        select(*form, code);
        raced = false;
        dialogs.clearShown();
        raceAtFirstLine(*form, QString::fromLatin1(c.script).arg(sc));
        form->btnCalculateFinal->click();
        ASSERT_TRUE(raced);
        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
        EXPECT_TRUE(texts[0].startsWith(lostRace(code))) << texts[0].toStdString();
        EXPECT_GT(texts[0].size(), lostRace(code).size()) << "the engine's text follows as the detail";
        EXPECT_EQ(storedResults(sc), 0);
        // Shows that the other user's commit stands: the deleted scenario has not come back, and
        // the changed ones are still there.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCENARIOS where SC_ID = %1").arg(sc)),
                  c.scenarioStays ? 1 : 0);
        if (c.scenarioStays) {
            EXPECT_FALSE(stamped(sc));
        }
        EXPECT_TRUE(form->btnCalculateFinal->isEnabled());
    }
}

TEST_F(CalculateRaceTest, AnotherUsersPendingEditOfTheScenarioIsALostRaceInTheUsersTerms) {
    const int sc = gridScenario("LOCK");
    auto form = open();
    select(*form, "LOCK");
    // Unlike runIsql, this session stays open after the statement, so its update remains
    // uncommitted and keeps the row locked.
    kelb::test::IsqlSession other(dbPath);
    other.send(QStringLiteral("update SCENARIOS set SC_DESCR = 'editing' where SC_ID = %1;").arg(sc));
    // The other process works at its own pace; without this wait the run could start before the
    // row is locked and simply succeed.
    ASSERT_TRUE(other.waitForLock("SCENARIOS", QStringLiteral("SC_ID = %1").arg(sc)));
    form->btnCalculateFinal->click();
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith(lostRace("LOCK"))) << texts[0].toStdString();
    // The engine's detail names the conflicting transaction, which tells this lost race from a
    // failure with another cause.
    EXPECT_TRUE(texts[0].contains("concurrent transaction number")) << texts[0].toStdString();
    other.finish();
    EXPECT_EQ(storedResults(sc), 0);
    EXPECT_FALSE(stamped(sc));
}

TEST_F(CalculateRaceTest, AReaderSeesTheResultsOfOneCommitNeverAMix) {
    const int sc = gridScenario("READ");
    // Gives every node the same value, so the value alone tells which commit a row comes from.
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_SU = -1 where GPD_SC_ID = %1").arg(sc));
    auto form = open();
    select(*form, "READ");
    ASSERT_TRUE(form->QGPD->active());
    // The other user's run commits new results while this form shows the old ones.
    int code = 0;
    const QString out = kelb::test::runIsql(
        dbPath,
        QStringLiteral("update GRID_POINT_DETAILS set GPD_SU = -2 where GPD_SC_ID = %1;\ncommit;\nquit;\n")
            .arg(sc),
        &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    // Collapses the rows into their distinct values: {-1} or {-2} means one commit, while {-1, -2}
    // would be a mix. fetchAll also brings in rows not yet read when the other user committed.
    auto values = [&] {
        QSet<double> seen;
        form->QGPD->fetchAll();
        const int su = form->QGPD->fieldIndex("GPD_SU");
        for (int row = 0; row < form->QGPD->recordCount(); ++row)
            seen.insert(form->QGPD->valueAt(row, su).toDouble());
        return seen;
    };
    // The other user has already committed -2, but the open list must go on answering the state it
    // began with. A closed dataset gives an empty set, which fails the comparison.
    EXPECT_EQ(form->QGPD->active() ? values() : QSet<double>(), QSet<double>{-1.0});
    form->RefreshDatasets();
    select(*form, "READ");
    EXPECT_EQ(values(), QSet<double>{-2.0});
}

TEST_F(CalculateRaceTest, APostOverAScenarioAnotherUserDeletedSaysSoAndKeepsTheChoice) {
    const int sc = addScenario("GONE", 0, 1);
    auto form = open();
    select(*form, "GONE");
    form->rbDynAtMeasured->click();
    ASSERT_EQ(form->QSC->state(), plat::db::DataSetState::Edit);
    int code = 0;
    kelb::test::runIsql(
        dbPath, QStringLiteral("execute procedure DELETE_SCENARIO %1;\ncommit;\nquit;\n").arg(sc), &code);
    // The other user's delete went through while the form's edit was still pending, so the
    // conflict comes to light only at the post below.
    ASSERT_EQ(code, 0);
    form->btnNavPost->click();
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Error: The record was not saved: another user changed or deleted it"))
        << texts[0].toStdString();
    // A failed post leaves the dataset in Edit, so the user's choice is still there in the button
    // and in the field.
    EXPECT_EQ(form->QSC->state(), plat::db::DataSetState::Edit);
    EXPECT_TRUE(form->rbDynAtMeasured->isChecked());
    EXPECT_EQ(form->QSC->field("SC_CALC_DYNAM_ON_MEAS").asInteger(), 1);
    EXPECT_TRUE(logged(texts[0]));
}

TEST_F(CalculateRaceTest, APostedChoiceIsCommittedWhenPosted) {
    const int sc = addScenario("POST", 0, 1);
    auto form = open();
    select(*form, "POST");
    form->rbDynAtMeasured->click();
    form->btnNavPost->click();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    // Another user sees it at once, not when this form closes.
    int code = 0;
    // A second process sees only committed data, so a value that was posted but not committed
    // would not appear. The VALUE= prefix keeps the check from matching some other digit in the
    // output.
    const QString out = kelb::test::runIsql(
        dbPath,
        QStringLiteral("select 'VALUE=' || SC_CALC_DYNAM_ON_MEAS from SCENARIOS where SC_ID = %1;\nquit;\n")
            .arg(sc),
        &code);
    EXPECT_TRUE(out.contains("VALUE=1")) << out.toStdString();
}

TEST_F(CalculateFormTest, ADetailThatCannotFollowItsPointSaysSoAndTheOthersStillFollow) {
    const int sc = addScenario("MD", 0, 1);
    addRect(sc, "R1", 0, 1000, 0, 800);
    const int a = addPoint(sc, "A", 100, 100, 500.0, 1);
    const int b = addPoint(sc, "B", 200, 100, 500.0, 2);
    // Gives both points one row in each detail table, so a detail that followed its point has a
    // row to show. The dynamic result's distance is just the point's key, as %1 is used twice.
    for (int sp : {a, b}) {
        exec(QStringLiteral("insert into SCAT_POINTS_DYN_RESULTS (SPDR_SP_ID, SPDR_SC_ID, SPDR_DIST_TO_FACE) "
                            "values (%1, %2, %1)")
                 .arg(sp)
                 .arg(sc));
        exec(QStringLiteral("insert into SCAT_POINTS_DYNAMIC (SPD_SP_ID, SPD_SC_ID, SPD_ACTIVE_OPT, "
                            "SPD_DIST_TO_FACE) values (%1, %2, 1, 10)")
                 .arg(sp)
                 .arg(sc));
    }
    auto form = open();
    select(*form, "MD");
    ASSERT_TRUE(form->QSPDR->active());
    // The measurements' select fails for point B only (a conversion error at the engine).
    form->QSPD->close();
    // For B the case yields 'x', which cannot be cast to an integer; for A it yields '1', and the
    // condition holds. The select therefore opens normally while A is current and fails only on
    // the move to B.
    form->QSPD->setSql(QStringLiteral("select * from SCAT_POINTS_DYNAMIC where SPD_SP_ID = :SP_ID and "
                                      "cast(case when :SP_ID = %1 then 'x' else '1' end as integer) = 1")
                           .arg(b));
    form->QSPD->open();
    form->cxGrid4_QSP->selectRow(1);
    const QStringList texts = dialogs.texts();
    // One failing detail gives exactly one box, although several lists follow the point.
    ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Error: ")) << texts[0].toStdString();
    // The point list itself has moved to B: the failure of a detail does not hold the selection
    // back.
    EXPECT_EQ(form->QSP->field("SP_CODE").asString().trimmed(), "B");
    ASSERT_TRUE(form->QSPDR->active());
    EXPECT_EQ(form->QSPDR->field("SPDR_SP_ID").asInteger(), b) << "the other detail followed the point";
    // The form goes on: back to A, everything follows again, no further box.
    dialogs.clearShown();
    form->cxGrid4_QSP->selectRow(0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(form->QSPDR->field("SPDR_SP_ID").asInteger(), a);
    // The dataset that failed on B is open again, so one failure does not cut it off from later
    // moves.
    EXPECT_TRUE(form->QSPD->active());
}

} // namespace
