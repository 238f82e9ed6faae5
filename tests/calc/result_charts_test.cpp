// The result charts on the calculation form, headless: series, colours, pen widths, axes,
// titles, legend and RMSE label of each chart kind, with a picture of each saved for a person.
#include "calc/result_charts.h"

#include "calc/result_contours.h"

#include "app/kelb_utils.h"
#include "platform/ui/accelerators.h"
#include "tests/calc/result_pages_fixture.h"
#include "tests/support/accelerator_check.h"
#include "tests/support/chart_checks.h"
#include "tests/support/form_gallery.h"

#include <QCheckBox>
#include <QChart>
#include <QHeaderView>
#include <QTableView>
#include <QChartView>
#include <QComboBox>
#include <QEventLoop>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <functional>

using kelb::ResultCharts;

namespace {

// Drives the calculation form without a person: each test seeds the database through the inherited
// fixture, opens the form, picks a scenario and runs the chart commands by click or direct handler
// call. It then reads titles, series, pens, axes and labels back from the form's chart views. Rows
// must be stored before the form reads them, so a test that changes them later refreshes the
// datasets. Message boxes are answered and recorded by the shared `dialogs` object, so an empty
// list of texts proves that a command ran without complaint.
class ResultChartsTest : public kelb::test::ResultPagesTest {
protected:
    // Finds the object by type among the form's children, so it stays owned by the form and must
    // not be used after the form is gone. The result is null if the form has no such child.
    ResultCharts* charts(TfrmCalculate& form) { return form.findChild<ResultCharts*>(); }

    /// The form on the sections of the grid of scenario \p code.
    std::unique_ptr<TfrmCalculate> openOnGridSections(const QString& code) {
        auto form = openForm();
        selectScenario(*form, code);
        form->PageControl1->setCurrentWidget(form->tsFinalResults);
        form->PageControl4->setCurrentWidget(form->tsGridSections);
        return form;
    }

    // Gives null both for an index past the end, because `value` falls back to a null pointer, and
    // for a series that is not a line. Tests therefore assert the series count before they use the
    // result unchecked.
    static QLineSeries* line(QChartView* view, int i) {
        return qobject_cast<QLineSeries*>(view->chart()->series().value(i));
    }
    static QString axisTitle(QChartView* view, Qt::Orientation o) {
        for (QAbstractAxis* a : view->chart()->axes())
            if (a->orientation() == o)
                return a->titleText();
        return "<none>";
    }
    // Pending layout and paint events run first, otherwise the picture could show the chart as it
    // was before the last command. A picture that can't be written fails the test but does not
    // stop it.
    void save(QChartView* view, const char* name) {
        QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(pictureFolder() + "/" + name + ".png"));
    }
    /// Dynamic results of quantity \p q at the grid's first node: step x k at 50 k - 250 from the
    /// face (k = 0 to 10), final value \p final.
    void addFirstNodeDynamics(const QString& q, double step, double final) {
        // `gridId` and `gridScenario` must already name a stored grid with at least one node,
        // since only the first row of this ordered list is used. Call `addGridResults` before this
        // method.
        const auto node = rows(
            QString("select GPD_ID from GRID_POINT_DETAILS where GPD_GP_ID = %1 order by GPD_ROW, GPD_COL")
                .arg(gridId));
        // Writes 11 rows 50 m apart. With a step of 0.1 and a final value of 1.0 the curve runs
        // from 0 at -250 m to 1.0 at +250 m, so it ends exactly on its final value.
        for (int k = 0; k <= 10; ++k)
            insert("GRID_POINT_DYN_RESULTS", "GPDR_ID",
                   {{"GPDR_SC_ID", gridScenario},
                    {"GPDR_GP_ID", gridId},
                    {"GPDR_GPD_ID", node[0][0].toInt()},
                    {"GPDR_DIST_TO_FACE", -250.0 + 50 * k},
                    {"GPDR_" + q, step * k},
                    {"GPDR_" + q + "_FINAL", final}});
    }
};

} // namespace

TEST_F(ResultChartsTest, FinalProfileShowsCalculatedRedMeasuredBlackAndTheRmse) {
    addScatteredResults();
    auto form = openForm();
    selectScenario(*form, "SCAT");
    form->PageControl1->setCurrentWidget(form->tsFinalResults);
    form->PageControl3->setCurrentWidget(form->tsScatProfiles);
    ResultCharts* c = charts(*form);
    ASSERT_TRUE(c);
    c->RGIScatProfiles->setItemIndex(0);
    c->btnChartProfiles->click();
    // Checked before the chart itself: a message here explains an empty chart better than the
    // failures that would follow, and the texts are printed with the failure.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    QChart* chart = form->Chart2->chart();
    EXPECT_EQ(chart->title(), "Final Subsidence");
    // Series 0 is the calculated line and series 1 the measured one. The order matters because the
    // checks below address them by index.
    ASSERT_EQ(chart->series().size(), 2);
    EXPECT_EQ(line(form->Chart2, 0)->name(), "Calculated");
    EXPECT_EQ(line(form->Chart2, 0)->pen().color(), QColor(255, 0, 0));
    EXPECT_EQ(line(form->Chart2, 0)->pen().width(), 3);
    EXPECT_EQ(line(form->Chart2, 1)->pen().color(), QColor(0, 0, 0));
    // The two lines have different lengths: measurements exist at only 5 of the 25 points, and
    // points without one must not be drawn as zeros.
    EXPECT_EQ(line(form->Chart2, 0)->count(), 25);
    EXPECT_EQ(line(form->Chart2, 1)->count(), 5);
    EXPECT_DOUBLE_EQ(line(form->Chart2, 0)->at(24).x(), 1200.0);
    EXPECT_EQ(axisTitle(form->Chart2, Qt::Horizontal), "Horizontal Distance Along Profile (m)");
    EXPECT_EQ(axisTitle(form->Chart2, Qt::Vertical), "Subsidence (m)");
    EXPECT_EQ(chart->legend()->alignment(), Qt::AlignBottom);
    EXPECT_TRUE(form->lblRMSEFinal->text().startsWith("RMSE=")) << form->lblRMSEFinal->text().toStdString();
    EXPECT_EQ(form->ChartIndexFinal, 0);
    save(form->Chart2, "final_profile_subsidence");

    // Picking another quantity redraws at once.
    c->RGIScatProfiles->setItemIndex(1);
    // The test calls the selection handler itself after setting the index, with no press of the
    // chart button. `chart` still points to the object fetched before, so this also requires that
    // a redraw refills the same chart rather than replacing it.
    c->RGIScatProfilesClick();
    EXPECT_EQ(chart->title(), "Final Horizontal Displacement along X");
    EXPECT_TRUE(form->lblRMSEFinal->text().startsWith("RMSE_vx="));
    save(form->Chart2, "final_profile_vx");
}

TEST_F(ResultChartsTest, ManyRandomPointsAskFirstAndNoKeepsTheChart) {
    addScatteredResults();
    // Only the scenario's own fields change; no points are added. The question thus depends on the
    // stored count of 150, while the chart still has the fixture's few points to draw. The update
    // comes before the form opens so that the form loads the new values.
    exec(QString("update SCENARIOS set SC_SP_COUNT = 150, SC_SP_SCAT_PROFILE_OPT = 0 where SC_ID = %1")
             .arg(scatScenario));
    auto form = openForm();
    selectScenario(*form, "SCAT");
    ResultCharts* c = charts(*form);
    c->RGIScatProfiles->setItemIndex(0);
    // The answer has to be queued before the click, because the box is asked and answered inside
    // the click handler.
    dialogs.queueNo();
    c->btnChartProfiles->click();
    EXPECT_EQ(dialogs.texts().value(0), QString(kelb::kProfileManyPointsQuestion));
    // A refusal must leave the chart as it was, which here means empty as nothing has been drawn
    // yet. The same click answered with yes then draws both lines, so the refusal leaves nothing
    // behind that blocks a second try.
    EXPECT_TRUE(form->Chart2->chart()->series().isEmpty());
    dialogs.queueYes();
    c->btnChartProfiles->click();
    EXPECT_EQ(form->Chart2->chart()->series().size(), 2);
}

TEST_F(ResultChartsTest, DynamicChartOfAScatteredPointWithItsMeasurements) {
    addScatteredResults();
    auto form = openForm();
    selectScenario(*form, "SCAT");
    form->PageControl1->setCurrentWidget(form->tsDynamicResults);
    ResultCharts* c = charts(*form);
    c->RGIScatPointsDynamic->setItemIndex(0);
    c->btnChartScatDynamicClick();
    QChart* chart = form->Chart1->chart();
    EXPECT_EQ(chart->title(), "Dynamic Subsidence");
    // The order is dynamic, final, measured, and the later checks rely on it.
    ASSERT_EQ(chart->series().size(), 3);
    EXPECT_EQ(line(form->Chart1, 0)->name(), "Dynamic");
    EXPECT_EQ(line(form->Chart1, 1)->name(), "Final");
    EXPECT_EQ(line(form->Chart1, 2)->name(), "Measured");
    EXPECT_EQ(line(form->Chart1, 2)->pen().width(), 3);
    EXPECT_NE(line(form->Chart1, 2)->pen().color(), QColor(255, 0, 0));
    // The calculated curve has 21 positions and the measurements 6, so in this mode the two are
    // not paired. That is why the RMSE label is expected to stay empty below.
    EXPECT_EQ(line(form->Chart1, 0)->count(), 21);
    EXPECT_EQ(line(form->Chart1, 2)->count(), 6);
    EXPECT_EQ(axisTitle(form->Chart1, Qt::Horizontal), "Horizontal Distance to Face Location (m)");
    EXPECT_TRUE(form->Memo1->toPlainText().contains("dist=-500 -subs final=-1 -subs dyn="));
    EXPECT_TRUE(form->lblRMSEDyn->text().isEmpty());
    save(form->Chart1, "dynamic_point_subsidence_intervals");

    // At measured points: the pairs alone, with their RMSE; final values off.
    exec(QString("update SCENARIOS set SC_CALC_DYNAM_ON_MEAS = 1 where SC_ID = %1").arg(scatScenario));
    // The scenario was changed behind the open form, so its datasets must be read again and the
    // scenario selected anew before the new mode can take effect.
    form->RefreshDatasets();
    selectScenario(*form, "SCAT");
    form->chkChartFinalValuesScat->setChecked(false);
    c->btnChartScatDynamicClick();
    EXPECT_EQ(line(form->Chart1, 2)->count(), 6);
    // Switching final values off empties the series but keeps it in the chart. Were it removed,
    // the measured line would move from index 2 to 1 and the check above would read the wrong
    // series.
    EXPECT_EQ(line(form->Chart1, 1)->count(), 0);
    EXPECT_TRUE(form->lblRMSEDyn->text().startsWith("RMSE=")) << form->lblRMSEDyn->text().toStdString();
    save(form->Chart1, "dynamic_point_subsidence_measured");
}

TEST_F(ResultChartsTest, SectionsAndPlanViewOfAGrid) {
    addGridResults();
    auto form = openOnGridSections("GRID");
    ResultCharts* c = charts(*form);
    // The X section list has one entry for each of the 31 rows and the Y list one for each of the
    // 41 columns. An entry reads "number @ coordinate", with numbers counted from 1 while the
    // combo index counts from 0.
    ASSERT_EQ(c->cxCmbXSect->count(), 31);
    EXPECT_EQ(c->cxCmbXSect->itemText(1), "2 @ 2010");
    EXPECT_EQ(c->cxCmbYSect->count(), 41);
    // Index 15 is row 16. Rows start at y=2000 and lie 10 m apart, so its coordinate is 2000 + 15
    // x 10 = 2150, the value expected in the title and in the plan view.
    c->cxCmbXSect->setCurrentIndex(15);
    c->btnPlotXSection->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    QChart* x = form->Chart5->chart();
    EXPECT_EQ(x->title(), "Subsidence @ y=2150");
    ASSERT_EQ(x->series().size(), 1);
    EXPECT_EQ(line(form->Chart5, 0)->count(), 41);
    EXPECT_EQ(line(form->Chart5, 0)->pen().color(), QColor(255, 0, 0));
    EXPECT_FALSE(x->legend()->isVisible());
    EXPECT_EQ(axisTitle(form->Chart5, Qt::Horizontal), "Distance Along X Axis (m)");
    // Plotting a section also marks it on the plan view, with no command of its own. The mark is a
    // green line across the full width of the grid, from x=1000 to x=1400, which is 40 steps of 10
    // m.
    QChart* plan = form->Chart7->chart();
    ASSERT_EQ(plan->series().size(), 1);
    EXPECT_EQ(line(form->Chart7, 0)->pen().color(), QColor(0, 128, 0));
    EXPECT_EQ(line(form->Chart7, 0)->at(0), QPointF(1000, 2150));
    EXPECT_EQ(line(form->Chart7, 0)->at(1), QPointF(1400, 2150));
    EXPECT_EQ(plan->title(), "Grid Plan View<br>Section Location");

    // A section through the hole leaves its nodes out.
    c->RGIGridSections->setItemIndex(4);
    // Index 30 is column 31, at x = 1000 + 30 x 10 = 1300. That column crosses the hole, which
    // takes 3 of its 31 nodes, so 28 points remain.
    c->cxCmbYSect->setCurrentIndex(30);
    c->btnPlotYSection->click();
    EXPECT_EQ(form->Chart6->chart()->title(), "Slope X @ x=1300");
    EXPECT_EQ(line(form->Chart6, 0)->count(), 31 - 3);
    EXPECT_EQ(axisTitle(form->Chart6, Qt::Vertical), "Slope X (%)");
    save(form->Chart5, "section_x");
    save(form->Chart6, "section_y");
    save(form->Chart7, "section_plan");

    // Replaces the list with an entry that lacks the "@ coordinate" part. The press must end in a
    // message, and as it is the first text recorded, the earlier plots in this test raised none.
    c->cxCmbXSect->clear();
    c->cxCmbXSect->addItem("5");
    c->btnPlotXSection->click();
    EXPECT_EQ(dialogs.texts().value(0), "Grid Point Set: Invalid row");
}

TEST_F(ResultChartsTest, AltAndTheSectionsLetterPlotsThatSection) {
    // The letters the program gives a window as it shows it.
    const std::unique_ptr<QObject> accelerators(plat::ui::installAcceleratorManager(*qApp));
    // The accelerator manager above is declared before the form, so it is already at work when the
    // window is shown and is destroyed after the form.
    addGridResults();
    auto form = openOnGridSections("GRID");
    form->activateWindow();
    // Qt triggers shortcuts only in the active window, so the key presses below would go nowhere
    // if the test did not wait for activation. It stops here if the window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ResultCharts* c = charts(*form);
    c->cxCmbXSect->setCurrentIndex(15);
    c->cxCmbYSect->setCurrentIndex(20);
    for (const auto& [button, key] :
         {std::pair{c->btnPlotXSection, Qt::Key_X}, std::pair{c->btnPlotYSection, Qt::Key_Y}}) {
        // Qt's codes for letter keys equal the capital letters, so the key doubles as the expected
        // character: `Key_X` compares as 'X'.
        EXPECT_EQ(plat::ui::acceleratorOf(button->text()), QChar(key)) << button->text().toStdString();
        // The spy must exist before the key is sent, or the click could be missed.
        QSignalSpy clicked(button, &QPushButton::clicked);
        // The key goes to the window rather than to the button, so it passes through Qt's shortcut
        // handling as a real key press would. A letter shared by two active controls would be
        // ambiguous and click neither.
        QTest::keyClick(form->windowHandle(), key, Qt::AltModifier);
        // Qt answers a button's shortcut with an animated click, so the signal can arrive after
        // the key call has returned. The test waits for it, up to 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 5000))
            << button->text().toStdString();
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(form->Chart5->chart()->series().size(), 1);
    EXPECT_EQ(form->Chart6->chart()->series().size(), 1);
    // The accelerators stay free of the other controls the page shows.
    EXPECT_TRUE(kelb::test::deadAcceleratorsShown(form.get()).isEmpty())
        << kelb::test::deadAcceleratorsShown(form.get()).join("\n").toStdString();
}

TEST_F(ResultChartsTest, DynamicChartOfAGridNode) {
    addGridResults();
    // Only the first node gets dynamic rows. The test picks no node itself, so the chart shows
    // them only if the form starts on that node.
    addFirstNodeDynamics("TX", 0.1, 1.0);
    auto form = openForm();
    selectScenario(*form, "GRID");
    form->PageControl1->setCurrentWidget(form->tsDynamicResults);
    form->PageControl5->setCurrentWidget(form->tsDynGridded);
    form->PageControl7->setCurrentWidget(form->tsDynGridChart);
    ResultCharts* c = charts(*form);
    // Entry 7 is the slope along X, stored by the fixture in the TX column. The handler is called
    // directly and draws without a press of the chart button.
    c->RGIGridPointsDynamic->setItemIndex(7);
    c->RGIGridPointsDynamicClick();
    QChart* chart = form->Chart3->chart();
    EXPECT_EQ(chart->title(), "Dynamic Slope");
    ASSERT_EQ(chart->series().size(), 2);
    EXPECT_EQ(line(form->Chart3, 0)->name(), "Dynamic Slope along X");
    EXPECT_EQ(line(form->Chart3, 1)->name(), "Final Slope along X");
    // One point for each of the 11 rows added above, from k = 0 to 10.
    EXPECT_EQ(line(form->Chart3, 0)->count(), 11);
    EXPECT_EQ(axisTitle(form->Chart3, Qt::Vertical), "Slope (%)");
    save(form->Chart3, "dynamic_node_slope");
}

TEST_F(ResultChartsTest, TheNodeListShowsEveryColumnWhole) {
    addGridResults();
    auto form = openForm();
    selectScenario(*form, "GRID");
    form->PageControl1->setCurrentWidget(form->tsDynamicResults);
    form->PageControl5->setCurrentWidget(form->tsDynGridded);
    // Lets the page finish its layout; column widths and the viewport's width mean little before
    // that.
    QApplication::processEvents();
    QTableView* nodes = form->cxGrid7_QGPD;
    ASSERT_EQ(nodes->model()->columnCount(), 5);
    QHeaderView* header = nodes->horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (int column = 0; column < 5; ++column) {
        const QString caption = nodes->model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(caption.toStdString());
        // A column must be at least as wide as its caption and as the text of its first row. The
        // right edge must also lie within the viewport, so widening one column can't push another
        // out of sight.
        EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(caption));
        EXPECT_GE(header->sectionSize(column),
                  metrics.horizontalAdvance(nodes->model()->index(0, column).data().toString()));
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                  nodes->viewport()->width());
    }
}

// Runs the same check on three chart commands. Results are stored for both scenarios, so missing
// data can't be what stops the command: the only thing lacking is the choice of a deformation.
TEST_F(ResultChartsTest, ChartCommandsWithoutADeformationIndexSayWhichToChoose) {
    addScatteredResults();
    addGridResults();
    addFirstNodeDynamics("SU", -0.1, -1.0);
    const QString expected =
        "A Deformation Index was not selected.\r\nSelect the deformation to chart (Subsidence, a Horiz "
        "Displacement, a Slope or a Horizontal Strain) under Deformation Index.";
    struct Case {
        const char* page;
        const char* scenario;
        // The button and the chart are looked up through functions because each case opens a new
        // form, so pointers can't be fixed in the table.
        std::function<QPushButton*(ResultCharts&)> button;
        std::function<QChartView*(TfrmCalculate&)> chart;
    };
    for (const Case& c : {Case{"profile", "SCAT", [](ResultCharts& r) { return r.btnChartProfiles; },
                               [](TfrmCalculate& f) { return f.Chart2; }},
                          Case{"dynamic-scat", "SCAT", [](ResultCharts& r) { return r.btnChartScatDynamic; },
                               [](TfrmCalculate& f) { return f.Chart1; }},
                          Case{"dynamic-grid", "GRID", [](ResultCharts& r) { return r.btnChartGridDynamic; },
                               [](TfrmCalculate& f) { return f.Chart3; }}}) {
        SCOPED_TRACE(c.page);
        // The recorder outlives the form of each case, so it is emptied here; otherwise the exact
        // comparison below would also see the boxes of the case before.
        dialogs.clearShown();
        auto form = openForm();
        selectScenario(*form, c.scenario);
        ResultCharts* r = charts(*form);
        // No deformation is preselected.
        ASSERT_EQ(r->RGIScatProfiles->itemIndex(), -1);
        ASSERT_EQ(r->RGIScatPointsDynamic->itemIndex(), -1);
        ASSERT_EQ(r->RGIGridPointsDynamic->itemIndex(), -1);
        c.button(*r)->click();
        // Compares the complete list, so a second box after the first would fail as well.
        EXPECT_EQ(kelb::test::messagesShown(dialogs), QStringList{expected});
        EXPECT_TRUE(c.chart(*form)->chart()->series().isEmpty());
        const auto findings = kelb::test::runFormGalleryOnBoxesShown(
            dialogs, QStringLiteral("calculate-chart-no-index-") + QString::fromLatin1(c.page));
        EXPECT_TRUE(findings.empty()) << kelb::test::describe(findings).toStdString();
        EXPECT_TRUE(context->log.LogLines().join('\n').contains("Msg: A Deformation Index was not selected."))
            << context->log.LogLines().join('\n').toStdString();
    }
}

TEST_F(ResultChartsTest, NoScenarioSelectedIsReported) {
    auto form = openForm();
    ResultCharts* c = charts(*form);
    // A deformation is chosen on purpose. Without it, the message could be the one about the
    // missing index instead of the one about the missing scenario.
    c->RGIScatProfiles->setItemIndex(0);
    c->btnChartProfiles->click();
    EXPECT_EQ(dialogs.texts().value(0), kelb::StandardMessageText(4, "Scenario").value());
}

TEST_F(ResultChartsTest, AutoRefreshRedrawsTheProfileForAnotherScenario) {
    addScatteredResults();
    // The second scenario gets 4 points against the 25 of the first, so the point count alone
    // tells which one a chart shows.
    const int other = addScenario("SCAT2", 0, 1);
    for (int i = 0; i < 4; ++i)
        addPoint(other, QString("Q%1").arg(i), i * 10.0, 0, 0.0, i + 1, {{"SP_SU", -0.5}});
    auto form = openForm();
    selectScenario(*form, "SCAT2");
    ResultCharts* c = charts(*form);
    // Before any profile was drawn the list loses its selection and nothing is drawn.
    form->chkAutoRefreshScatPointChartFinal->setChecked(true);
    // The switch away from the other scenario happens with the box already checked, so it goes
    // through the automatic refresh before any profile has been drawn.
    selectScenario(*form, "SCAT");
    EXPECT_EQ(c->RGIScatProfiles->itemIndex(), -1);
    EXPECT_TRUE(form->Chart2->chart()->series().isEmpty());
    c->RGIScatProfiles->setItemIndex(0);
    c->btnChartProfiles->click();
    EXPECT_EQ(line(form->Chart2, 0)->count(), 25);
    // Nothing is clicked after this selection. The quantity must stay chosen and the line must
    // drop from 25 points to 4, which shows that the switch itself redrew the chart.
    selectScenario(*form, "SCAT2");
    EXPECT_EQ(c->RGIScatProfiles->itemIndex(), 0);
    ASSERT_EQ(form->Chart2->chart()->series().size(), 2);
    EXPECT_EQ(line(form->Chart2, 0)->count(), 4);
}

TEST_F(ResultChartsTest, EveryChartShowsItsAxisTextsWhole) {
    addScatteredResults();
    addGridResults();
    // Points spread over an area, so the scattered map has triangles.
    exec(QString("update SCAT_POINTS set SP_Y = mod(SP_ORDER, 5) * 150.0 where SP_SC_ID = %1")
             .arg(scatScenario));
    // Gives the node chart something to draw; it would otherwise have no dynamic rows.
    addFirstNodeDynamics("SU", -0.1, -1.0);
    auto form = std::make_unique<TfrmCalculate>(*context);
    // Taken before the form is shown, so that the check can use the size the form opens with.
    const QSize opening = form->size();
    form->show();
    ResultCharts* c = charts(*form);
    auto* contours = form->findChild<kelb::ResultContours*>();
    struct Drawn {
        const char* name;
        QChartView* view;
        std::function<void()> draw;
    };
    // The order within a list counts: the plan view has no command of its own and relies on the X
    // section being plotted earlier in the same list.
    const std::vector<std::pair<QString, std::vector<Drawn>>> scenarios{
        {"SCAT",
         {{"profile", form->Chart2, [&] { c->btnChartProfiles->click(); }},
          {"point_dynamic", form->Chart1, [&] { c->btnChartScatDynamic->click(); }},
          {"point_contours", form->chartScatContours, [&] { contours->btnPlotContoursScat->click(); }}}},
        {"GRID",
         {{"section_x", form->Chart5, [&] { c->btnPlotXSection->click(); }},
          {"section_y", form->Chart6, [&] { c->btnPlotYSection->click(); }},
          {"section_plan", form->Chart7, [] {}},
          {"grid_contours", form->chartGridContours, [&] { contours->btnPlotContoursGrid->click(); }},
          {"node_dynamic", form->Chart3, [&] { c->btnChartGridDynamic->click(); }}}},
    };
    // Inside the loop `charts` is the list of the current scenario and hides the fixture's method
    // of that name.
    for (const auto& [code, charts] : scenarios) {
        // The text check is handed two form sizes, so the next scenario starts again from the
        // opening size.
        form->resize(opening);
        selectScenario(*form, code);
        // Set after the scenario is selected, because a change of scenario can clear the choice,
        // as the automatic refresh test shows.
        c->RGIScatProfiles->setItemIndex(0);
        c->RGIScatPointsDynamic->setItemIndex(0);
        c->RGIGridPointsDynamic->setItemIndex(0);
        for (const Drawn& d : charts) {
            // The chart's page is brought up before drawing, so that the chart is laid out at the
            // size it is shown with.
            kelb::test::showPageOf(d.view);
            d.draw();
        }
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
        std::vector<kelb::test::NamedChart> named;
        for (const Drawn& d : charts)
            named.push_back({d.name, d.view});
        kelb::test::expectChartTextsWhole(form.get(), named, {opening, QSize(1366, 728)}, pictureFolder());
    }
}

TEST_F(ResultChartsTest, GridsShowRoundingNoiseAsZero) {
    addGridResults();
    // The first column's slopes are remainders of either sign; what is stored keeps them.
    exec(QString("update GRID_POINT_DETAILS set GPD_TX = iif(mod(GPD_ROW, 2) = 0, 1e-19, -1e-19) where "
                 "GPD_GP_ID = %1 and GPD_COL = 1")
             .arg(gridId));
    auto form = openForm();
    selectScenario(*form, "GRID");
    kelb::test::showPageOf(form->cxGrid2_QGridPts);
    const QAbstractItemModel* m = form->cxGrid2_QGridPts->model();
    // Columns are found by caption, so the test does not depend on their order. A caption that is
    // missing leaves -1; for "Column" this makes no row count as noise, and the check on `noise`
    // fails.
    int column = -1, tx = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString caption = m->headerData(c, Qt::Horizontal).toString();
        column = caption == "Column" ? c : column;
        tx = caption == "Tx" ? c : tx;
    }
    ASSERT_GE(tx, 0);
    ASSERT_GT(m->rowCount(), 100);
    int noise = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
        const std::string text = m->index(r, tx).data().toString().toStdString();
        // Nodes without a slope show an empty text and are skipped. The others in column 1 must
        // read "0.0000" for either sign; plain formatting to four decimals would give "-0.0000"
        // for -1e-19.
        if (m->index(r, column).data().toInt() == 1 && !text.empty()) {
            ++noise;
            EXPECT_EQ(text, "0.0000") << r;
        } else if (m->index(r, column).data().toInt() == 2) {
            // Column 2 keeps its true slope, so rounding everything to zero would not pass.
            EXPECT_EQ(text, "-1.9000") << r;
        }
    }
    // Guards the loop above, which would also pass if it had met no noise at all.
    EXPECT_GT(noise, 2);
    // All 31 rows of column 1 still hold a value other than zero, so the rounding happens on
    // display and not in the table.
    EXPECT_EQ(
        scalar(QString("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_COL = 1 and "
                       "abs(GPD_TX) > 0")
                   .arg(gridId)),
        31);
}

TEST_F(ResultChartsTest, GridsShowValuesThatReadZeroAtTheirDecimalsAsZero) {
    addGridResults();
    // The deepest subsidence is 2.5 m, so a remainder is one below 2.5e-9 m; these lie above that
    // and still read 0 at the four decimals the grid shows. What is stored keeps them.
    struct Case {
        int row;
        double stored;
        const char* shown;
    };
    // The limit at four decimals is 0.00005: -4.9e-5 rounds to zero and must lose its sign, while
    // -5.1e-5 rounds to -0.0001 and keeps it. The first case lies just beyond the 2.5e-9 limit for
    // remainders.
    const Case cases[] = {{1, -2.6e-9, "0.0000"},
                          {2, -4.9e-5, "0.0000"},
                          {3, 4.9e-5, "0.0000"},
                          {4, -5.1e-5, "-0.0001"},
                          {5, -0.0123, "-0.0123"}};
    // Seventeen significant digits carry a double through the SQL text unchanged, so values this
    // close to a limit stay on their side of it.
    for (const Case& c : cases)
        exec(QString("update GRID_POINT_DETAILS set GPD_SU = %1 where GPD_GP_ID = %2 and GPD_COL = 1 and "
                     "GPD_ROW = %3")
                 .arg(c.stored, 0, 'g', 17)
                 .arg(gridId)
                 .arg(c.row));
    auto form = openForm();
    selectScenario(*form, "GRID");
    kelb::test::showPageOf(form->cxGrid2_QGridPts);
    const QAbstractItemModel* m = form->cxGrid2_QGridPts->model();
    int column = -1, row = -1, su = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString caption = m->headerData(c, Qt::Horizontal).toString();
        column = caption == "Column" ? c : column;
        row = caption == "Row" ? c : row;
        su = caption == "SU" ? c : su;
    }
    ASSERT_GE(su, 0);
    int seen = 0;
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, column).data().toInt() != 1)
            continue;
        for (const Case& c : cases)
            if (m->index(r, row).data().toInt() == c.row) {
                EXPECT_EQ(m->index(r, su).data().toString().toStdString(), c.shown) << c.stored;
                ++seen;
            }
    }
    // Each case must be met exactly once. A missing row or an unknown caption would otherwise skip
    // the comparisons unnoticed.
    EXPECT_EQ(seen, int(std::size(cases)));
    EXPECT_EQ(scalar(QString("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_COL = 1 "
                             "and GPD_ROW <= 5 and GPD_SU <> 0")
                         .arg(gridId)),
              5);
}

namespace {

/// The texts the chart's scene shows (its titles, axis titles and labels), visible ones only.
QStringList visibleTexts(QChartView* view) {
    QStringList texts;
    // The scene also lists items nested inside the chart, which is how titles and axis labels are
    // reached. Hidden items stay in the scene, hence the test for visibility.
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

} // namespace

TEST_F(ResultChartsTest, ThePlanViewOfAFormOpenedFromTheMenuShowsItsOwnAxesOnly) {
    addGridResults();
    // The menu opens the form modally inside its own handler: what the form replaces on its
    // charts before its own event loop runs is not gone until the menu's handler returns.
    QStringList shown;
    QEventLoop menu;
    // Runs once the outer loop has started and so stands in for the menu's handler. The form lives
    // on this handler's stack, and the inner timer does its work inside the form's own modal loop.
    QTimer::singleShot(0, &menu, [&] {
        TfrmCalculate form(*context);
        form.resize(1366, 728);
        QTimer::singleShot(0, &form, [&] {
            selectScenario(form, "GRID");
            form.PageControl1->setCurrentWidget(form.tsFinalResults);
            form.PageControl4->setCurrentWidget(form.tsGridSections);
            // Several rounds, because handling one event can post further layout events. Objects
            // whose deletion was put off from the outer loop still survive these rounds, which is
            // the state to be checked.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            shown = visibleTexts(form.Chart7);
            save(form.Chart7, "section_plan_from_the_menu");
            // Ends the form's loop, after which `menu.quit()` ends the outer one. The texts are
            // only collected here and checked after both loops, since a failed assertion in this
            // function would return early and leave the form open.
            form.reject();
        });
        form.exec();
        menu.quit();
    });
    menu.exec();
    // Without texts the loop over them below would pass with nothing checked.
    ASSERT_FALSE(shown.isEmpty());
    // A count of 2 would mean that a replaced axis is still drawn beside its successor.
    EXPECT_EQ(shown.count("X Axis"), 1) << shown.join("|").toStdString();
    EXPECT_EQ(shown.count("Y Axis"), 1) << shown.join("|").toStdString();
    // Qt Charts ends a label with "..." when it has to cut it short for lack of room.
    for (const QString& text : shown)
        EXPECT_FALSE(text.endsWith("...")) << shown.join("|").toStdString();
}

TEST_F(ResultChartsTest, ThePlanViewKeepsTheGridsAspectAndUsesItsRoom) {
    // A grid 2,300 m east by 1,200 m north, as the sample's.
    const int sc = addScenario("WIDE", 0, 0);
    // 47 nodes at 50 m span 46 x 50 = 2300 m, and 25 nodes span 24 x 50 = 1200 m.
    addGridWithExtent(sc, "G1", 47, 25, -400, -475, 50, 400);
    auto form = openOnGridSections("WIDE");
    ResultCharts* c = charts(*form);
    c->btnPlotXSection->click();
    for (const auto& [size, wide] : {std::pair{QSize(1366, 728), 170}, std::pair{QSize(1920, 1080), 340}}) {
        form->resize(size);
        kelb::test::showPageOf(form->Chart7);
        // Read only after the resize and after the page is shown, since the plot area follows from
        // the layout.
        const QRectF plot = form->Chart7->chart()->plotArea();
        const QSize view = form->Chart7->size();
        SCOPED_TRACE(QString("%1 x %2: plot area %3 x %4 in %5 x %6")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(plot.width())
                         .arg(plot.height())
                         .arg(view.width())
                         .arg(view.height())
                         .toStdString());
        ASSERT_GT(plot.height(), 0);
        // The expected ratio is about 1.917. At a plot height of 177 pixels the tolerance of 0.04
        // allows about 7 pixels in width, enough for whole-pixel layout but not for a stretched
        // map.
        EXPECT_NEAR(plot.width() / plot.height(), 2300.0 / 1200.0, 0.04);
        // The ratio alone would also hold for a tiny map, so a least width is required for each
        // form size.
        EXPECT_GE(plot.width(), wide);
        // The map fills the view across or along, whichever its shape allows: what is left is the
        // room of the axes' labels and titles and of the chart's title.
        EXPECT_TRUE(view.width() - plot.width() < 100 || view.height() - plot.height() < 120);
        save(form->Chart7, QString("section_plan_%1").arg(size.width()).toLatin1().constData());
    }
}

TEST_F(ResultChartsTest, ASectionOfRoundingLevelValuesIsAFlatLineAtZero) {
    addGridResults();
    // The first row lies far out: what is stored there are remainders of a nanometre.
    exec(QString("update GRID_POINT_DETAILS set GPD_SU = -2e-9 * GPD_COL / 41.0 where GPD_GP_ID = %1 and "
                 "GPD_ROW = 1")
             .arg(gridId));
    auto form = openOnGridSections("GRID");
    ResultCharts* c = charts(*form);
    // Index 0 is the first row, at y=2000, the one changed above. Its values run from about
    // -4.9e-11 to -2e-9, all below the 2.5e-9 limit that goes with a deepest subsidence of 2.5 m.
    c->cxCmbXSect->setCurrentIndex(0);
    c->btnPlotXSection->click();
    kelb::test::showPageOf(form->Chart5);
    EXPECT_EQ(form->Chart5->chart()->title(), "Subsidence @ y=2000");
    QLineSeries* section = line(form->Chart5, 0);
    ASSERT_TRUE(section);
    ASSERT_EQ(section->count(), 41);
    // The points must be exactly zero, not merely small: an axis scaled to fit the remainders
    // would turn them into a visible slope.
    for (int i = 0; i < section->count(); ++i)
        EXPECT_EQ(section->at(i).y(), 0.0) << i;
    for (const QString& text : visibleTexts(form->Chart5)) {
        // Looks for labels in exponent form such as "5e-10", which an axis fitted to such tiny
        // values would show.
        EXPECT_FALSE(text.contains(QRegularExpression("\\de-"))) << text.toStdString();
        // Catches a zero written with a sign, such as "-0.00". A label like "-0.5" passes because
        // its value is not zero, and titles pass because they don't start with "-0".
        EXPECT_FALSE(text.startsWith("-0") && text.toDouble() == 0.0) << text.toStdString();
    }
    save(form->Chart5, "section_x_rounding_level");
    // What is stored keeps the remainders.
    EXPECT_EQ(
        scalar(QString("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_ROW = 1 and "
                       "GPD_SU < 0")
                   .arg(gridId)),
        41);
}
