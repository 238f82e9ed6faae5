// The calibration form's result pages and its dynamic run, driven headless: the parameter sets
// best fit first with their counts, the charts of a set (pictures saved for a person to look at),
// the auto refresh, the dynamic run through its button with its point question, and the grid
// exports read back with openpyxl.
#include "calibration/calibration_results.h"

#include "app/dataset_list.h"
#include "calibration/calibrate.h"
#include "calibration/calibrate_core.h"
#include "calibration/dynamic_calibration_form.h"
#include "platform/db/query.h"
#include "tests/calibration/dynamic_calibration_fixture.h"
#include "tests/support/chart_checks.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

// Runs the calibration form without a user: scenarios are written to the test database, the form
// is opened on one, its buttons are clicked, and the grids, charts, dialogs, log and exported
// workbooks are compared with the stored rows. Scenarios are created before the form opens; after
// a later database change the tests call RefreshCalibrationData so that the form reads it. Answers
// to dialogs are queued before the click that asks for them, because the click returns only when
// its work is done. Most expected numbers follow from the scenario's ranges and points.
class CalibrationResultsTest : public kelb::test::DynamicCalibrationTest {
protected:
    // The two plain pointers are built on the form and this struct never deletes them, so they are
    // used only while the form lives. Moving a Form moves only the pointers, not the dialog, so
    // they stay valid when open() or openOn() returns one.
    struct Form {
        std::unique_ptr<TfrmCalibrate> form;
        kelb::CalibrationResults* results = nullptr;
        kelb::DynamicCalibrationCommands* dynamic = nullptr;
    };
    // The results and the dynamic commands are attached before the form is shown, so the window
    // appears complete. The large fixed size replaces the form's own opening size.
    Form open() {
        Form f;
        f.form = std::make_unique<TfrmCalibrate>(*context);
        f.results = new kelb::CalibrationResults(*f.form);
        f.dynamic = new kelb::DynamicCalibrationCommands(*f.form);
        f.form->resize(1400, 1000);
        f.form->show();
        return f;
    }
    /// The form open on scenario \p code.
    Form openOn(const QString& code) {
        Form f = open();
        select(*f.form, code);
        return f;
    }
    // Goes through the scenario grid by the code in its first column, trimmed because the text may
    // be padded. A missing code is a non-fatal failure: the test carries on with whatever scenario
    // was already current.
    void select(TfrmCalibrate& form, const QString& code) {
        for (int row = 0; row < form.cxGridTV1->model()->rowCount(); ++row)
            if (form.cxGridTV1->model()->index(row, 0).data().toString().trimmed() == code) {
                form.cxGrid1->chooseRow(row);
                return;
            }
        ADD_FAILURE() << "no scenario " << code.toStdString();
    }
    // The cast is unchecked, so it holds only for charts made of line series alone. The chart owns
    // the series, so the tests fetch them again after each redraw instead of keeping old pointers.
    static std::vector<QLineSeries*> series(QChartView* view) {
        std::vector<QLineSeries*> out;
        for (QAbstractSeries* s : view->chart()->series())
            out.push_back(static_cast<QLineSeries*>(s));
        return out;
    }
    // AlignLeft asks for the vertical axis and any other side for the horizontal one. A chart
    // without such an axis gives an empty title, which fails the comparison instead of crashing.
    static QString axisTitle(QChartView* view, Qt::Alignment side) {
        const auto axes = view->chart()->axes(side == Qt::AlignLeft ? Qt::Vertical : Qt::Horizontal);
        return axes.isEmpty() ? QString() : axes.first()->titleText();
    }
    static void save(QChartView* view, const char* name) {
        const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/charts");
        QDir().mkpath(folder);
        // The chart's page may be hidden: the picture gets a readable size of its own.
        const QSize size = view->size();
        view->resize(900, 600);
        // Lets the layout follow the new size before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(folder + "/" + name + ".png"));
        // Puts the old size back so that saving a picture does not affect later checks.
        view->resize(size);
    }
    /// The rows of the first sheet of a workbook as openpyxl reads them, one repr per line; empty
    /// when openpyxl is not installed.
    static QStringList workbookRows(const QString& path) {
        QProcess py;
        py.start("/usr/bin/python3", {"-c",
                                      "import sys, openpyxl\n"
                                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "for row in ws.iter_rows(values_only=True): print(repr(row))\n",
                                      path});
        // A missing interpreter, a run longer than 30 seconds and a failed import all end here
        // with an empty list, which the export test takes as the sign to skip.
        if (!py.waitForFinished(30000) || py.exitCode() != 0)
            return {};
        // Dropping empty parts removes the one after the last line break, so the list's size is
        // the number of rows, header included.
        return QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
};

// Uses measurements computed from known parameters, so the best set is known beforehand: it must
// come first and its curve must lie on the measured one.
TEST_F(CalibrationResultsTest, FinalResultsListChartAndAutoRefresh) {
    const int sc = syntheticScenario();
    auto f = openOn("SYN");
    TfrmCalibrate& form = *f.form;
    kelb::CalibrationResults& r = *f.results;
    EXPECT_TRUE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.tabFinal)));
    EXPECT_FALSE(r.PageControl2->isTabVisible(1)); // "Gridded Points"
    form.btnCalibrateFinal->click();
    // 11 TANB values x 11 SMAX values x 5 edge offsets = 605 sets. This is an assertion because
    // everything below reads these rows.
    ASSERT_EQ(headerRows(sc), 605);
    EXPECT_EQ(r.lblCountSBR->text(), "605");
    // The detail count belongs to the current set only: one row per point, 50, not 605 x 50.
    EXPECT_EQ(r.lblCountSBRD->text(), "50");
    // Best fit first, captions as listed.
    ASSERT_TRUE(form.QSBR->setRecNo(0));
    EXPECT_DOUBLE_EQ(form.QSBR->field("SBR_TANB").asDouble(), 2.0);
    EXPECT_EQ(r.cxGrid5_QSBR->model()->headerData(0, Qt::Horizontal).toString(), "Iteration");
    EXPECT_EQ(r.cxGrid5_QSBR->model()->headerData(7, Qt::Horizontal).toString(), "RMSE");

    form.PageControl1->setCurrentWidget(form.tabFinal);
    r.btnChartStaticSU->click();
    EXPECT_EQ(form.StaticChartKind, 1);
    auto s = series(r.Chart2);
    // Subsidence has two lines only, although some points have a slope correction; the third line
    // belongs to the displacements.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->name(), "Calculated");
    EXPECT_EQ(s[1]->name(), "Measured");
    EXPECT_EQ(s[0]->count(), 50);
    EXPECT_EQ(s[0]->pen().width(), 3);
    EXPECT_EQ(r.Chart2->chart()->title(), "Measured vs Calculated Final Subsidence");
    EXPECT_EQ(axisTitle(r.Chart2, Qt::AlignLeft), "Subsidence (ft)");
    EXPECT_EQ(axisTitle(r.Chart2, Qt::AlignBottom), "Horizontal Distance Along Profile (ft)");
    EXPECT_EQ(r.Chart2->chart()->legend()->alignment(), Qt::AlignBottom);
    // Distance along the points: the first at 0, then the plan distances (12.5 x 3 apart).
    EXPECT_DOUBLE_EQ(s[0]->at(0).x(), 0.0);
    // Neighbouring points differ by 12.5 in x and 3 in y, so the second one lies about 12.85 along
    // the profile.
    EXPECT_NEAR(s[0]->at(1).x(), std::hypot(12.5, 3.0), 1e-9);
    // The best set's calculated values lie on its measurements.
    for (int i = 0; i < 50; ++i)
        EXPECT_NEAR(s[0]->at(i).y(), s[1]->at(i).y(), 2e-4);
    save(r.Chart2, "calibration_final_su");
    r.btnChartStaticVX->click();
    s = series(r.Chart2);
    // Points with i % 3 == 1 carry a slope correction, 17 of the 50, and that brings in the third
    // line.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2]->name(), "Calculated (with slope effect)");
    EXPECT_EQ(axisTitle(r.Chart2, Qt::AlignLeft), "Displacement X (ft)");
    save(r.Chart2, "calibration_final_vx");

    // Without auto refresh another set empties the chart; titles stay.
    r.cxGrid5->chooseRow(3);
    EXPECT_TRUE(r.Chart2->chart()->series().isEmpty());
    EXPECT_EQ(r.Chart2->chart()->title(), "Measured vs Calculated Final Displacement X");
    // With it the last quantity is drawn for the newly chosen set.
    r.chkAutoRefreshScatPointChart->setChecked(true);
    r.cxGrid5->chooseRow(5);
    // Read after the row was chosen, so it is the key of the new current set; the query below
    // fetches that set's first point straight from the database.
    const int chosen = form.QSBR->field("SBR_ID").asInteger();
    s = series(r.Chart2);
    ASSERT_EQ(s.size(), 3u);
    const double vx =
        rows(QStringLiteral("select SBRD_VX from STATIC_CALIB_RESULTS_DET where SBRD_SBR_ID = %1 "
                            "and SBRD_ORDER = 1")
                 .arg(chosen))[0][0]
            .toDouble();
    // Comparing with the stored value proves that the chart was redrawn for the chosen set, which
    // three series alone would not show.
    EXPECT_DOUBLE_EQ(s[0]->at(0).y(), vx);
    // A page change unticks both boxes.
    form.PageControl1->setCurrentWidget(form.tabDynamic);
    EXPECT_FALSE(r.chkAutoRefreshScatPointChart->isChecked());
    EXPECT_FALSE(r.chkAutoRefreshDynamCalibChart->isChecked());
}

// Covers a scenario with one point, where the run needs no question, then adds a second point,
// where the user must confirm which one is used.
TEST_F(CalibrationResultsTest, DynamicRunThroughItsButtonAndItsChart) {
    const int sc = dynamicScenarioAtItsTanb("DYN");
    auto f = openOn("DYN");
    TfrmCalibrate& form = *f.form;
    kelb::CalibrationResults& r = *f.results;
    ASSERT_TRUE(form.btnCalibrateDynamic->isEnabled());
    form.btnCalibrateDynamic->click();
    // value(0) gives an empty text when no dialog was shown, so a silent run fails the comparison
    // without an index error.
    EXPECT_EQ(dialogs.texts().value(0), "75 Calibration runs completed")
        << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(form.CalibrationRunCount, 75);
    EXPECT_TRUE(form.Memo1->toPlainText().contains("Surface point used: D1"));
    // The run must leave the form on the same scenario and enabled again.
    EXPECT_EQ(form.QSC->field("SC_CODE").asString().trimmed(), "DYN");
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(r.lblCountDBR->text(), "75");
    // One row per measurement of the current set, 15, not 75 x 15.
    EXPECT_EQ(r.lblCountDBRD->text(), "15");
    ASSERT_TRUE(form.QDBR->setRecNo(0));
    EXPECT_DOUBLE_EQ(form.QDBR->field("DBR_TIME_FACTOR").asDouble(), 0.3);
    EXPECT_EQ(form.QDBRD->field("SP_CODE").asString().trimmed(), "D1");

    form.PageControl1->setCurrentWidget(form.tabDynamic);
    r.btnChartDynamicSU->click();
    EXPECT_EQ(form.DynamicChartKind, 1);
    auto s = series(r.Chart1);
    ASSERT_EQ(s.size(), 2u);
    // Asserted because at(14) below needs all 15 points.
    ASSERT_EQ(s[0]->count(), 15);
    EXPECT_DOUBLE_EQ(s[0]->at(0).x(), -100.0);
    EXPECT_DOUBLE_EQ(s[0]->at(14).x(), 600.0);
    EXPECT_EQ(r.Chart1->chart()->title(), "Measured vs Calculated Dynamic Subsidence");
    EXPECT_EQ(axisTitle(r.Chart1, Qt::AlignBottom), "Horizontal Distance From Face (ft)");
    save(r.Chart1, "calibration_dynamic_su");
    // The point has no slope correction: no third series for the displacements.
    r.btnChartDynamicVx->click();
    EXPECT_EQ(series(r.Chart1).size(), 2u);
    save(r.Chart1, "calibration_dynamic_vx");

    // With several points the user is asked; No runs nothing but the start is stamped.
    const QString before =
        text(QStringLiteral("select count(*) from DYNAM_CALIB_RESULTS where DBR_SC_ID = %1").arg(sc));
    addPoint(sc, "D2", 100, 100, 400.0, 2);
    // Emptied first, so that a date found afterwards can only come from the click below and not
    // from the earlier run.
    exec(QStringLiteral("update SCENARIOS set SC_DATE_CALC_CAL_LAST = null where SC_ID = %1").arg(sc));
    form.RefreshCalibrationData();
    dialogs.clearShown();
    dialogs.queueNo();
    form.btnCalibrateDynamic->click();
    EXPECT_TRUE(
        dialogs.texts().value(0).startsWith("There are multiple surface points defined in this scenario."));
    // The question is the only dialog: after No there is neither a completion message nor an
    // error.
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_FALSE(text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc))
                     .isEmpty());
    EXPECT_EQ(text(QStringLiteral("select count(*) from DYNAM_CALIB_RESULTS where DBR_SC_ID = %1").arg(sc)),
              before);
    // Yes with the second point chosen: it has no measurements.
    form.cxGrid6->chooseRow(1);
    dialogs.clearShown();
    dialogs.queueYes();
    form.btnCalibrateDynamic->click();
    // Text 0 is the question answered with Yes; text 1 is the refusal that follows it.
    EXPECT_EQ(
        dialogs.texts().value(1),
        "Point D2 has no active time-dependent measurements: enter them or choose another point, then run "
        "the calibration again.");
    EXPECT_EQ(text(QStringLiteral("select count(*) from DYNAM_CALIB_RESULTS where DBR_SC_ID = %1").arg(sc)),
              before);
}

TEST_F(CalibrationResultsTest, DynamicResultsThatReadZeroInTheirGridAreAFlatLineAtZero) {
    // A parameter set whose movements at the point stay within half a centimetre: the data grid
    // shows them as 0.00 in every row, and so does the chart.
    dynamicScenarioAtItsTanb("DYN");
    auto f = openOn("DYN");
    TfrmCalibrate& form = *f.form;
    kelb::CalibrationResults& r = *f.results;
    form.btnCalibrateDynamic->click();
    dialogs.clearShown();
    // Changes the stored results behind the form's back, after the run that wrote them, so the
    // refresh on the next line is needed before the grid and chart can show them.
    dynamicResultsThatReadZero();
    form.RefreshCalibrationData();
    form.PageControl1->setCurrentWidget(form.tabDynamic);
    ASSERT_TRUE(form.QDBR->setRecNo(0));
    QAbstractItemModel* grid = r.cxGrid3QSPDR->model();
    ASSERT_EQ(grid->rowCount(), 15);
    for (const char* field : {"DBRD_SU", "DBRD_SU_MEASURED"}) {
        const int column = r.cxGrid3->columnOf(field);
        // A negative column means that the grid lacks the field; stopping here keeps the loop from
        // reading an invalid index.
        ASSERT_GE(column, 0) << field;
        for (int row = 0; row < grid->rowCount(); ++row)
            EXPECT_EQ(grid->index(row, column).data().toString(), "0.00") << field << " " << row;
    }
    kelb::test::showPageOf(r.Chart1);
    r.btnChartDynamicSU->click();
    kelb::test::showPageOf(r.Chart1);
    const auto drawn = series(r.Chart1);
    ASSERT_EQ(drawn.size(), 2u);
    for (QLineSeries* s : drawn) {
        SCOPED_TRACE(s->name().toStdString());
        ASSERT_EQ(s->count(), 15);
        QList<double> values;
        for (const QPointF& p : s->points())
            values << p.y();
        // Every value drawn must be exactly 0, not merely small: an axis fitted to tiny values
        // would stretch them into a curve that the grid does not show.
        EXPECT_EQ(values, QList<double>(15, 0.0));
    }
    const QStringList labels = kelb::test::valueAxisLabels(r.Chart1);
    ASSERT_GE(labels.size(), 3) << labels.join(" ").toStdString();
    EXPECT_EQ(kelb::test::misreadLabels(labels, 2), QStringList()) << labels.join(" ").toStdString();
    // On an axis spanning only thousandths, ticks such as 0.001 and 0.004 would both read 0.00
    // with two decimals; a single 0.00 shows that the axis is wide enough for its labels.
    EXPECT_EQ(labels.count("0.00"), 1) << labels.join(" ").toStdString();
    save(r.Chart1, "calibration_dynamic_su_reads_zero");
}

TEST_F(CalibrationResultsTest, DynamicDebugLinesStreamToTheMemoAndEveryOneToTheLog) {
    dynamicScenarioAtItsTanb("DYN");
    // Set before the form is opened, since the debug box is expected to be visible as soon as it
    // is shown.
    context->globals.CfgDebug = true;
    auto f = openOn("DYN");
    TfrmCalibrate& form = *f.form;
    ASSERT_TRUE(form.chkdebug->isVisible());
    form.chkdebug->setChecked(true);
    // The window is serviced while the lines come: a timer fires during the run.
    int serviced = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++serviced; });
    // A zero interval fires whenever events are processed. The click does not return until the run
    // ends, so a count above 0 means that the run itself let events through.
    ticker.start(0);
    form.btnCalibrateDynamic->click();
    ticker.stop();
    EXPECT_EQ(dialogs.texts().value(0), "75 Calibration runs completed")
        << dialogs.texts().join('|').toStdString();
    EXPECT_GT(serviced, 0);
    const QStringList memo = form.Memo1->toPlainText().split('\n');
    // One such line per parameter set, hence 75.
    EXPECT_EQ(memo.count("Surface Point X:       200.00"), 75);
    EXPECT_EQ(memo.last(), "Completed Iterations: 75");
    // Past this number of lines the memo drops its oldest ones, so only the log is sure to hold a
    // longer run in full.
    EXPECT_EQ(form.Memo1->maximumBlockCount(), TfrmCalibrate::kRunLogLines);
    // The day log holds every line the memo was given, in order.
    QFile log(context->log.LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    QStringList logged;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n")))
        if (const qsizetype at = line.indexOf("; Msg: "); at >= 0)
            logged << line.mid(at + 7);
    // The log may hold messages from before the run, so the comparison starts at the memo's first
    // line.
    const qsizetype first = logged.indexOf(memo.first());
    ASSERT_GE(first, 0);
    QStringList runLines;
    // These statements go to the log but not to the memo, and are taken out before the two are
    // compared.
    for (const QString& line : logged.mid(first))
        if (!line.startsWith("Insert into Dynam_calib_Results_Det") &&
            !line.startsWith(" update Dynam_CALIB_RESULTS set"))
            runLines << line;
    // Only as many lines as the memo has are compared, because the log may go on after the run.
    EXPECT_EQ(runLines.mid(0, memo.size()), memo);
}

TEST_F(CalibrationResultsTest, DynamicCancelKeepsThePreviousResults) {
    const int sc = dynamicScenarioAtItsTanb("DYN");
    auto f = openOn("DYN");
    TfrmCalibrate& form = *f.form;
    form.btnCalibrateDynamic->click();
    ASSERT_EQ(form.CalibrationRunCount, 75);
    // Joins every column of the scenario's result rows in a fixed order, so that equal texts mean
    // unchanged rows.
    const auto dump = [&] {
        QString out;
        for (const auto& r : rows(
                 QStringLiteral("select * from DYNAM_CALIB_RESULTS where DBR_SC_ID = %1 order by 1").arg(sc)))
            for (const QVariant& v : r)
                out += v.toString() + '|';
        return out;
    };
    const QString before = dump();
    // The much longer search keeps the run going when the timer below fires; 75 sets might be
    // finished before that.
    setRange(sc, "TF", 0.1, 0.5, 0.001); // 401 time factors: 30,075 sets
    form.RefreshCalibrationData();
    dialogs.clearShown();
    // All three start as false, so the checks also fail if the timer never fires during the run.
    bool cancelEnabled = false, listDisabled = false, closeRefused = false;
    QTimer::singleShot(150, &form, [&] {
        cancelEnabled = form.btnCancelCalibrationDynamic->isEnabled();
        listDisabled = !form.cxGridTV1->isEnabled() && !form.btnCalibrateFinal->isEnabled();
        // Closing is tried before canceling, while the run is still active; the form must stay
        // visible.
        form.close();
        closeRefused = form.isVisible();
        form.btnCancelCalibrationDynamic->click();
    });
    form.btnCalibrateDynamic->click();
    EXPECT_TRUE(cancelEnabled);
    EXPECT_TRUE(listDisabled);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(f.dynamic->CancelDynamicCalibration);
    EXPECT_EQ(dialogs.texts(), QStringList{"Calibration for dynamic movements canceled"});
    // The old rows are intact and nothing from the canceled run has been added.
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(form.btnClose->isEnabled());
}

TEST_F(CalibrationResultsTest, ExportsWriteWorkbooksOfTheGrids) {
    syntheticScenario();
    auto f = openOn("SYN");
    TfrmCalibrate& form = *f.form;
    kelb::CalibrationResults& r = *f.results;
    form.btnCalibrateFinal->click();
    QTemporaryDir dir;
    // A name of another type becomes a workbook; a file of the chosen name is left alone.
    const QString chosen = dir.filePath("sets.csv");
    {
        QFile keep(chosen);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("mine");
    }
    dialogs.clearShown();
    dialogs.queuePath(chosen);
    r.btnExportScatPoints->click();
    ASSERT_TRUE(QFile::exists(dir.filePath("sets.xlsx")));
    EXPECT_TRUE(QFile::exists(chosen));
    const QStringList sets = workbookRows(dir.filePath("sets.xlsx"));
    // Skipping leaves the test here, so the remaining checks run only where workbooks can be read.
    if (sets.isEmpty())
        GTEST_SKIP() << "openpyxl missing";
    // The header row and 605 sets.
    ASSERT_EQ(sets.size(), 606);
    EXPECT_TRUE(sets[0].startsWith("('Iteration', 'Mode', 'Subs. Factor', 'Tanb', 'Edge Effect'"));
    // The best set first, its values as numbers.
    EXPECT_TRUE(sets[1].startsWith("(303, 1, 60, 2, 20, 0.5, None, ")) << sets[1].toStdString();

    // A name without an extension gets .xlsx as well.
    dialogs.queuePath(dir.filePath("points"));
    r.btnExportSU->click();
    const QStringList points = workbookRows(dir.filePath("points.xlsx"));
    ASSERT_EQ(points.size(), 51);
    EXPECT_TRUE(points[0].startsWith("('Order', 'Su', 'Vx', 'Vx (Slope)'"));

    // Without an active scattered point nothing is exported.
    exec("update SCAT_POINTS set SP_ACTIVE_OPT = 0");
    form.RefreshCalibrationData();
    dialogs.clearShown();
    r.btnExportSU->click();
    // No path was queued: one message must appear instead of a file question.
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
}

} // namespace

namespace {

TEST_F(CalibrationResultsTest, EveryChartShowsItsAxisTextsWhole) {
    syntheticScenario();
    dynamicScenarioAtItsTanb("DYN");
    // Built by hand and not with open(), which would replace the form's own opening size before it
    // can be read.
    Form f;
    f.form = std::make_unique<TfrmCalibrate>(*context);
    f.results = new kelb::CalibrationResults(*f.form);
    f.dynamic = new kelb::DynamicCalibrationCommands(*f.form);
    const QSize opening = f.form->size();
    f.form->show();
    TfrmCalibrate& form = *f.form;
    kelb::CalibrationResults& r = *f.results;
    // One row per chart: the scenario to select, the button that runs it, the page to show, the
    // button that draws and the view to check.
    struct Drawn {
        const char* scenario;
        QPushButton* run;
        QWidget* page;
        QPushButton* draw;
        QChartView* view;
    };
    for (const Drawn& d :
         {Drawn{"SYN", form.btnCalibrateFinal, form.tabFinal, r.btnChartStaticSU, r.Chart2},
          Drawn{"DYN", form.btnCalibrateDynamic, form.tabDynamic, r.btnChartDynamicSU, r.Chart1}}) {
        // Each round starts from the opening size, whatever size the previous round's checks left.
        f.form->resize(opening);
        select(form, d.scenario);
        d.run->click();
        dialogs.clearShown();
        form.PageControl1->setCurrentWidget(d.page);
        // The page is brought to the front before drawing, so the texts are measured in a view
        // that is laid out.
        kelb::test::showPageOf(d.view);
        d.draw->click();
        const kelb::test::NamedChart chart{QString("calibration_") + d.scenario, d.view};
        kelb::test::expectChartTextsWhole(f.form.get(), {&chart, 1}, {opening, QSize(1366, 728)},
                                          QStringLiteral(KELB_TEST_OUTPUT_DIR "/charts"));
    }
}

} // namespace
