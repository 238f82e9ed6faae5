// The profile-function form, headless: a worked example calculated through its button (stored rows,
// report, chart with a saved picture), an edit posted before the calculation, refusals that keep the
// stored profile, repeated reports, the option edits, the table with its count as the list moves
// and its values that read as zero, a chart of a profile that reads as zero, the table's export and
// a lost race.
#include "calibration/profile_function.h"

#include "app/radio_group.h"
#include "calibration/profile_function_core.h"
#include "platform/xlsx/sheet_reader.h"
#include "tests/support/chart_checks.h"
#include "tests/support/workbook_texts.h"
#include "tests/calibration/case_tools_fixture.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the profile-function form without a user: each test adds panels to the database, opens
// the form, clicks its buttons and compares the stored rows, report, chart, table or export with
// known values. The helpers here supply the panel's inputs and read back what the form stored,
// apart from what its widgets show. Panels are mostly added before the form opens; one added later
// is listed only after a reload. Answers to the form's dialogs are queued before the click that
// asks for them.
class ProfileFunctionFormTest : public kelb::test::CaseToolsTest {
protected:
    /// A panel with the worked example's inputs and the given changes.
    int addPanel(const QString& code, QVariantMap changes = {}) {
        // These defaults and workedExample() below describe the same panel. Change both together,
        // or the stored rows no longer match the expected calculation.
        QVariantMap v{{"PF_PANEL_WIDTH", 800.0},   {"PF_PANEL_DEPTH", 600.0}, {"PF_PANEL_THICKNESS", 2.0},
                      {"PF_PERCENT_HR", 20.0},     {"PF_PANEL_TYPE_OPT", 0},  {"PF_PREDICTION_MODE_OPT", 0},
                      {"PF_POINT_SPACING_OPT", 1}, {"PF_ZERO_SUBS_OPT", 0},   {"PF_ZERO_SUBS_PERCENT", 5.0},
                      {"PF_EXTR_RATIO", 80.0},     {"PF_POINT_SPACING", 10.0}};
        // A change replaces the default of the same column, and a column without a default is
        // added.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            v[it.key()] = it.value();
        return addCase(kelb::ProfileFunctionCases(), code, v);
    }

    /// The panel's stored profile by distance.
    std::vector<std::pair<double, double>> stored(int panel) {
        // Rows come back as (distance, subsidence), ordered from the center line outward. A panel
        // without a profile gives an empty vector, which is how tests check that nothing is
        // stored.
        std::vector<std::pair<double, double>> rows;
        // The separate read-committed transaction sees the form's rows only once they are
        // committed, so a calculation left uncommitted would fail the tests.
        plat::db::Transaction t(&db(), {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t,
                              QStringLiteral("select PFR_DISTANCE, PFR_SUBSIDENCE from PROF_FUNCTION_RESULTS "
                                             "where PFR_PF_ID = %1 order by PFR_DISTANCE")
                                  .arg(panel));
        for (q.open(); !q.eof(); q.next())
            rows.emplace_back(q.asDouble(0), q.asDouble(1));
        q.close();
        t.commit();
        return rows;
    }

    // Gives null when there is no series at that index or it is not a line series. Check the
    // number of series first, because most callers use the result directly.
    static QLineSeries* line(QChartView* view, int i) {
        return qobject_cast<QLineSeries*>(view->chart()->series().value(i));
    }
    // Takes the first axis of that orientation. Without one it returns a text no title uses, so
    // the comparison fails legibly instead of dereferencing null.
    static QString axisTitle(QChartView* view, Qt::Orientation o) {
        for (QAbstractAxis* a : view->chart()->axes(o))
            return a->titleText();
        return "<none>";
    }
};

// Builds the core's input for the panel that addPanel() stores by default, so a test can calculate
// the expected profile without the form. Only the width varies, for the test that edits it.
kelb::ProfileInput workedExample(double width = 800) {
    kelb::ProfileInput in;
    in.width = width;
    in.depth = 600;
    in.thickness = 2;
    in.percentHardrock = 20;
    in.spacingOption = 1;
    in.zeroPercent = 5;
    in.units = 1;
    return in;
}

} // namespace

// Checks one calculation from the button to the rows, report and chart, then that the chart
// follows the chosen panel.
TEST_F(ProfileFunctionFormTest, CalculateStoresReportsAndChartsTheWorkedExamplesProfile) {
    const int panel = addPanel("Prof01");
    auto form = openForm<TfrmProfileFunc>();
    form->PageControl1->setCurrentWidget(form->tsPanelInformation);
    EXPECT_EQ(form->lblPanelWidth->text(), "Panel Width (m)");
    EXPECT_EQ(form->lblPointSpacing->text(), "Point Spacing (m)");
    form->btnCalculate->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();

    // The same core function gives the expected points, and they are compared without tolerance:
    // storing and reading back must not alter a value.
    const kelb::ProfileCalculation expected = kelb::CalculateProfile(workedExample());
    const auto rows = stored(panel);
    // Automatic spacing gives 51 points here, both ends included: 800 m / 50 steps = 16 m apart.
    ASSERT_EQ(rows.size(), 51u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, expected.points[i].distance);
        EXPECT_EQ(rows[i].second, expected.points[i].subsidence);
    }
    // Literal values catch an error in the core calculation itself, which the loop above would
    // miss because both of its sides come from that calculation.
    EXPECT_EQ(rows.front(), (std::pair<double, double>{0.0, -1.3696}));
    EXPECT_EQ(rows.back().first, 800.0);
    // Counts by project instead of by panel, so the project key on each row must be filled in too.
    EXPECT_EQ(
        scalar(
            QStringLiteral("select count(*) from PROF_FUNCTION_RESULTS where PFR_PR_ID = %1").arg(projectId)),
        51);
    EXPECT_EQ(form->lblCountPFR->text(), "51");
    // The figures follow from the first row: -1.3696 shows as -1.37, 1.3696 / 2 m of thickness is
    // 68.48 percent, and 5 percent of 1.3696 is 0.0685, shown as -0.07.
    EXPECT_EQ(
        form->Memo1->toPlainText().split('\n'),
        (QStringList{"SUBSIDENCE CALCULATIONS", "Panel Geometry: Supercritical",
                     "Maximum subsidence (Smax):   -1.37 (m)", "Maximum subsidence factor (Smax/m):   68.48",
                     "Estimate of edge effect offset: Average",
                     "Estimate of edge effect offset (d):   150.00 (m)",
                     "Distance of point of Smax from IP:  210.00 (m)",
                     "Estimate of \"zero\" subsidence:   -0.07 (m)"}));

    QChart* chart = form->Chart1->chart();
    EXPECT_EQ(chart->title(), "Subsidence Distribution");
    EXPECT_EQ(chart->axes().size(), 2);
    // The checks below rely on the series order: profile, then gob, then solid coal.
    ASSERT_EQ(chart->series().size(), 3);
    EXPECT_EQ(line(form->Chart1, 0)->name(), "Subsidence");
    EXPECT_EQ(line(form->Chart1, 0)->pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(line(form->Chart1, 0)->pen().width(), 3);
    EXPECT_EQ(line(form->Chart1, 0)->count(), 51);
    EXPECT_EQ(line(form->Chart1, 1)->name(), "Gob");
    EXPECT_EQ(line(form->Chart1, 1)->pen().color(), QColor(140, 120, 83));
    EXPECT_EQ(line(form->Chart1, 1)->pen().width(), 10);
    // The extraction is drawn 0.5 below the deepest point: -1.3696 - 0.5 = -1.8696. Distances
    // start at the center line, so the gob ends at half the panel width, 800 / 2 = 400.
    EXPECT_EQ(line(form->Chart1, 1)->points(), (QList<QPointF>{{0, -1.8696}, {400, -1.8696}}));
    EXPECT_EQ(line(form->Chart1, 2)->name(), "Solid Coal");
    EXPECT_EQ(line(form->Chart1, 2)->pen().color(), QColor(0, 0, 0));
    // Starts where the gob ends and runs to the last profile point, so the two lines meet without
    // a gap.
    EXPECT_EQ(line(form->Chart1, 2)->points(), (QList<QPointF>{{400, -1.8696}, {800, -1.8696}}));
    EXPECT_EQ(axisTitle(form->Chart1, Qt::Horizontal), "Distance from Panel Center Line (m)");
    EXPECT_EQ(axisTitle(form->Chart1, Qt::Vertical), "Subsidence (m)");
    EXPECT_TRUE(chart->legend()->isVisible());
    EXPECT_EQ(chart->legend()->alignment(), Qt::AlignBottom);
    savePicture(form->Chart1, "profile_800x600");
    savePicture(form.get(), "profile_function_form");

    // The chart follows the list: a panel without a profile shows no extraction lines.
    addPanel("Prof02", {{"PF_PANEL_WIDTH", 400.0}, {"PF_PERCENT_HR", 0.0}});
    // The panel was added behind the open form, which must reload its list before the panel can be
    // chosen.
    form->ReloadCaseDatasets();
    choose(*form, "Prof02");
    // The three series stay in the chart and are only emptied, so their indexes hold for a panel
    // without a profile.
    ASSERT_EQ(form->Chart1->chart()->series().size(), 3);
    EXPECT_EQ(line(form->Chart1, 0)->count(), 0);
    EXPECT_EQ(line(form->Chart1, 1)->count(), 0);
    form->btnCalculate->click();
    EXPECT_EQ(line(form->Chart1, 0)->count(), 51);
    savePicture(form->Chart1, "profile_400x600");
    // Going back without calculating must bring the first panel's lines back from its stored rows.
    choose(*form, "Prof01");
    EXPECT_EQ(line(form->Chart1, 1)->points().value(1), QPointF(400, -1.8696));
}

TEST_F(ProfileFunctionFormTest, APendingEditIsStoredBeforeTheCalculationAndUsedByIt) {
    const int panel = addPanel("Prof01");
    auto form = openForm<TfrmProfileFunc>();
    type(*form, form->DBEdit3, "400");
    // Without an open edit the test would prove nothing about posting before the calculation.
    ASSERT_TRUE(form->editing());
    form->btnCalculate->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_FALSE(form->editing());
    EXPECT_EQ(number(QStringLiteral("select PF_PANEL_WIDTH from PROF_FUNCTION where PF_ID = %1").arg(panel)),
              400.0);
    // Expected from the typed width of 400. A calculation that still used the stored 800 would
    // give other rows.
    const kelb::ProfileCalculation expected = kelb::CalculateProfile(workedExample(400));
    const auto rows = stored(panel);
    ASSERT_EQ(rows.size(), expected.points.size());
    EXPECT_EQ(rows.front().second, expected.points.front().subsidence);
    EXPECT_EQ(rows.back().second, expected.points.back().subsidence);
}

TEST_F(ProfileFunctionFormTest, RefusedInputsShowAndLogTheirMessageAndKeepTheStoredProfile) {
    const int panel = addPanel("Prof01");
    auto form = openForm<TfrmProfileFunc>();
    form->btnCalculate->click();
    const auto before = stored(panel);
    ASSERT_EQ(before.size(), 51u);
    // A marker in place of the real report shows whether a refused calculation touches the memo at
    // all, even if it wrote the same report again.
    form->Memo1->setPlainText("last report");

    // 250 / 600 = 0.417 is under the accepted width-to-depth ratio, while the narrow panel of a
    // later test, 276 / 600 = 0.46, is calculated.
    type(*form, form->DBEdit3, "250");
    form->btnCalculate->click();
    EXPECT_EQ(messages(), QStringList{kelb::kMsgWOverHBelowLimit});
    EXPECT_TRUE(logged(kelb::kMsgWOverHBelowLimit));
    EXPECT_EQ(stored(panel), before);
    EXPECT_EQ(form->Memo1->toPlainText(), "last report");

    // Forgets the first refusal, so that the next check sees only the second message.
    dialogs.clearShown();
    // Restores a valid width, which leaves the missing spacing as the only reason to refuse.
    type(*form, form->DBEdit3, "800");
    form->cxDBCheckBox2->click(); // manual spacing, and the stored spacing is cleared
    type(*form, form->DBEdit9, "");
    form->btnCalculate->click();
    EXPECT_EQ(messages(), QStringList{kelb::kMsgProfileSpacing});
    EXPECT_EQ(stored(panel), before);
}

TEST_F(ProfileFunctionFormTest, ShowReportRecalculatesToTheSameRowsAndDeleteTakesThemAway) {
    // Manual spacing of 25 m over 800 m gives 800 / 25 + 1 = 33 rows, both ends included.
    const int panel = addPanel("Prof01", {{"PF_POINT_SPACING_OPT", 0}, {"PF_POINT_SPACING", 25.0}});
    auto form = openForm<TfrmProfileFunc>();
    form->btnShowReport->click();
    const auto first = stored(panel);
    ASSERT_EQ(first.size(), 33u);
    const QString report = form->Memo1->toPlainText();
    // A second report must replace the rows instead of adding to them: still 33, not 66.
    form->btnShowReport->click();
    EXPECT_EQ(stored(panel), first);
    EXPECT_EQ(form->Memo1->toPlainText(), report);
    EXPECT_TRUE(messages().isEmpty());

    // The answer must be waiting before the click, since the deletion asks first.
    dialogs.queueYes();
    form->btnDelCase->click();
    // Deleting the panel must remove its profile rows as well.
    EXPECT_TRUE(stored(panel).empty());
}

TEST_F(ProfileFunctionFormTest, DependentEditsFollowTheStoredAndTheChosenOptions) {
    addPanel("Prof01");
    auto form = openForm<TfrmProfileFunc>();
    // Longwall, zero as a percent, automatic spacing.
    EXPECT_FALSE(form->DBEdit10->isEnabled());
    // DBEdit7 and DBEdit8 belong to the two ways of giving the zero, so just one of them is
    // enabled at a time.
    EXPECT_TRUE(form->DBEdit7->isEnabled());
    EXPECT_FALSE(form->DBEdit8->isEnabled());
    EXPECT_FALSE(form->DBEdit9->isEnabled());
    // These three clicks are not posted. The edits must follow the options as chosen on screen,
    // not as stored.
    form->DBRadioGroup2->item(1)->click();
    form->DBRadioGroup4->item(1)->click();
    form->cxDBCheckBox2->click();
    EXPECT_TRUE(form->editing());
    EXPECT_TRUE(form->DBEdit10->isEnabled());
    EXPECT_FALSE(form->DBEdit7->isEnabled());
    EXPECT_TRUE(form->DBEdit8->isEnabled());
    EXPECT_TRUE(form->DBEdit9->isEnabled());
    // Cancelling drops the unposted choices, and the dependent edits must return to the state of
    // the stored options with them.
    form->DBNavigator2->button(kelb::DataSetNavigator::Cancel)->click();
    EXPECT_FALSE(form->DBEdit10->isEnabled());
    EXPECT_TRUE(form->DBEdit7->isEnabled());
    EXPECT_FALSE(form->DBEdit9->isEnabled());
    EXPECT_EQ(form->DBRadioGroup2->itemIndex(), 0);
}

TEST_F(ProfileFunctionFormTest, ExportDataWritesTheProfileTable) {
    addPanel("Prof01");
    auto form = openForm<TfrmProfileFunc>();
    form->btnCalculate->click();
    const QString path = home.filePath("profile.xlsx");
    dialogs.queuePath(path);
    form->btnExportData->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    const plat::xlsx::SheetContent sheet = plat::xlsx::readSheet(path, 1);
    // One heading row and 51 points. The cell indexes below count from 0, so the last point is in
    // row 51.
    ASSERT_EQ(sheet.rowCount, 52);
    EXPECT_EQ(sheet.at(0, 0).text, "Distance from Center Line");
    EXPECT_EQ(sheet.at(0, 1).text, "Subsidence");
    EXPECT_EQ(sheet.at(1, 1).number, -1.3696);
    EXPECT_EQ(sheet.at(51, 0).number, 800.0);
    // Each value is written as the decimal the table rounded it to.
    const QMap<QString, QString> texts = kelb::test::workbookNumberTexts(path);
    // Reads the number's text in the workbook, where a binary remainder such as -1.3695999 would
    // show although the parsed number passes.
    EXPECT_EQ(texts.value("B2"), QStringLiteral("-1.3696"));
    // Sheet row 46 holds point 44, counted from 0 below the heading: 44 x 16 m = 704 m.
    EXPECT_EQ(texts.value("A46"), QStringLiteral("704"));
    EXPECT_EQ(texts.value("B46"), QStringLiteral("-0.0006"));
    EXPECT_EQ(texts.value("B52"), QStringLiteral("-0.0001"));
}

TEST_F(ProfileFunctionFormTest, APanelDeletedByAnotherUserIsALostRaceAndNothingIsStored) {
    const int panel = addPanel("Prof01");
    auto form = openForm<TfrmProfileFunc>();
    // The form is already open and still lists the panel, so the click works on a row that is
    // gone.
    exec(QStringLiteral("delete from PROF_FUNCTION where PF_ID = %1").arg(panel));
    form->btnCalculate->click();
    // Stops here if there is no message, because the next check reads the first one.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(
        messages()[0].contains("could not be calculated because another user changed it at the same time. "
                               "Nothing was stored."))
        << messages()[0].toStdString();
    EXPECT_TRUE(stored(panel).empty());
}

TEST_F(ProfileFunctionFormTest, TheChartShowsItsAxisTextsWhole) {
    addPanel("Prof01");
    auto form = std::make_unique<TfrmProfileFunc>(*context);
    // Taken before the form is shown, so that the chart is checked at the size the form opens with
    // as well as at 1366 x 728.
    const QSize opening = form->size();
    form->show();
    kelb::test::showPageOf(form->Chart1);
    form->btnCalculate->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    const kelb::test::NamedChart chart{"profile", form->Chart1};
    kelb::test::expectChartTextsWhole(form.get(), {&chart, 1}, {opening, QSize(1366, 728)}, pictureFolder());
}

TEST_F(ProfileFunctionFormTest, TheTableAndItsCountShowTheListedPanelsProfile) {
    // A calculated panel and a panel without a profile, each copied: a copy takes its panel's
    // profile with it.
    addPanel("Prof01", {{"PF_POINT_SPACING_OPT", 0}, {"PF_POINT_SPACING", 20.0}});
    addPanel("Prof02");
    auto form = openForm<TfrmProfileFunc>();
    form->PageControl2->setCurrentWidget(form->tsTable);
    // Calculates only Prof01: 800 / 20 + 1 = 41 rows. Prof02 stays without a profile.
    form->btnCalculate->click();
    ASSERT_EQ(form->lblCountPFR->text(), "41");
    form->btnCopyPanel->click();
    choose(*form, "Prof02");
    form->btnCopyPanel->click();
    ASSERT_EQ(listedCodes(*form), (QStringList{"Prof01", "Prof01 Copy", "Prof02", "Prof02 Copy"}));
    // Asks the grid for its model on each call, so the count stays right even if the form
    // exchanges the model.
    const auto shown = [&] { return form->cxGrid3_QPFR->model()->rowCount(); };
    // The order alternates between 0 and 41 rows, so a table or label left over from the previous
    // panel fails at each step.
    for (const auto& [code, rows] : {std::pair{"Prof02 Copy", 0},
                                     {"Prof01", 41},
                                     {"Prof02", 0},
                                     {"Prof01 Copy", 41},
                                     {"Prof02 Copy", 0}}) {
        SCOPED_TRACE(code);
        choose(*form, code);
        EXPECT_EQ(shown(), rows);
        EXPECT_EQ(form->lblCountPFR->text(), QString::number(rows));
    }
}

TEST_F(ProfileFunctionFormTest, TheTableShowsValuesThatReadAsZeroAsZero) {
    addPanel("Prof01");
    auto form = openForm<TfrmProfileFunc>();
    form->PageControl1->setCurrentWidget(form->tsPanelInformation);
    form->PageControl2->setCurrentWidget(form->tsTable);
    form->btnCalculate->click();
    QAbstractItemModel* model = form->cxGrid3_QPFR->model();
    ASSERT_EQ(model->rowCount(), 51);
    const int subsidence = form->cxGrid3->columnOf("PFR_SUBSIDENCE");
    // Rows every 16 m: what is stored, and what the table's two decimals show of it.
    struct Row {
        int row;
        double stored;
        const char* shown;
    };
    // The cases lie on both sides of the rounding limit of 0.005: -0.0052 shows as -0.01, while
    // -0.0039 shows as 0.00 without a minus sign. The edit role must still give the stored value.
    for (const Row& r : {Row{0, -1.3696, "-1.37"}, Row{35, -0.0068, "-0.01"}, Row{36, -0.0052, "-0.01"},
                         Row{37, -0.0039, "0.00"}, Row{44, -0.0006, "0.00"}, Row{50, -0.0001, "0.00"}}) {
        SCOPED_TRACE(r.row);
        const QModelIndex cell = model->index(r.row, subsidence);
        EXPECT_EQ(model->data(cell, Qt::EditRole).toDouble(), r.stored);
        EXPECT_EQ(model->data(cell, Qt::DisplayRole).toString(), QString::fromLatin1(r.shown));
    }
    form->cxGrid3_QPFR->scrollToBottom();
    savePicture(form->tsTable, "profile_table_end");
}

TEST_F(ProfileFunctionFormTest, TheChartReadsTheProfileAtTheTablesDecimals) {
    // The worked example, and a narrow panel (w = 0.46) in a thin seam whose whole profile lies
    // within 4 mm of 0: the table shows it as 0.00 in every row, and so must the chart.
    struct Case {
        const char* code;
        QVariantMap changes;
        // True if the table shows 0.00 in every row, in which case the chart must draw the profile
        // flat at 0.
        bool readsZero;
    };
    const Case cases[] = {{"Prof01", {}, false},
                          {"Narrow", {{"PF_PANEL_WIDTH", 276.0}, {"PF_PANEL_THICKNESS", 0.3}}, true}};
    for (const Case& c : cases)
        addPanel(c.code, c.changes);
    auto form = openForm<TfrmProfileFunc>();
    form->PageControl1->setCurrentWidget(form->tsPanelInformation);
    form->PageControl2->setCurrentWidget(form->tsGraph);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        choose(*form, c.code);
        form->btnCalculate->click();
        EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
        kelb::test::showPageOf(form->Chart1);
        QAbstractItemModel* table = form->cxGrid3_QPFR->model();
        const int distance = form->cxGrid3->columnOf("PFR_DISTANCE");
        const int subsidence = form->cxGrid3->columnOf("PFR_SUBSIDENCE");
        ASSERT_EQ(table->rowCount(), 51);
        QLineSeries* profile = line(form->Chart1, 0);
        ASSERT_TRUE(profile);
        ASSERT_EQ(profile->count(), 51);
        // Collects the lowest stored value, from which the depth of the extraction lines is
        // checked below.
        double least = 0.0;
        QList<double> drawn, expected;
        for (int row = 0; row < 51; ++row) {
            const double stored = table->index(row, subsidence).data(Qt::EditRole).toDouble();
            least = std::min(least, stored);
            if (c.readsZero) {
                EXPECT_EQ(table->index(row, subsidence).data().toString(), "0.00") << row;
            }
            EXPECT_EQ(profile->at(row).x(), table->index(row, distance).data(Qt::EditRole).toDouble());
            drawn << profile->at(row).y();
            // Zeros are expected only when the whole profile reads as zero. In the worked example
            // even a point such as -0.0039, shown as 0.00 in the table, is drawn at its stored
            // value.
            expected << (c.readsZero ? 0.0 : stored);
        }
        EXPECT_EQ(drawn, expected);
        // What is stored keeps its value, and the extraction is drawn half a unit below it.
        EXPECT_LT(least, 0.0);
        // Measured from the stored minimum, not the drawn one, so for the narrow panel the line
        // lies slightly below -0.5.
        EXPECT_EQ(line(form->Chart1, 1)->points().value(0).y(), least - 0.5);
        const QStringList labels = kelb::test::valueAxisLabels(form->Chart1);
        ASSERT_GE(labels.size(), 3) << labels.join(" ").toStdString();
        EXPECT_EQ(kelb::test::misreadLabels(labels, 2), QStringList()) << labels.join(" ").toStdString();
        // Exactly one axis label may read as zero. Small values rounded to 0.00 or -0.00 would
        // count here too and make the scale ambiguous.
        EXPECT_EQ(
            std::count_if(labels.begin(), labels.end(), [](const QString& l) { return l.toDouble() == 0; }),
            1)
            << labels.join(" ").toStdString();
        savePicture(form->Chart1, QStringLiteral("profile_chart_%1").arg(c.code));
    }
}
