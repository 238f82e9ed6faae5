// The calculation form in the gallery: every page with stored results shown as a user has them
// (drawn profiles and sections, plotted contour maps, filled tables), the export form it opens
// and the message boxes it shows, each at its opening size, 1366 x 728 and 1920 x 1080.
#include "app/radio_group.h"
#include "calc/export_grid_tolvane.h"
#include "calc/result_charts.h"
#include "calc/result_contours.h"
#include "calc/result_exports.h"

#include "tests/calc/result_pages_fixture.h"
#include "tests/support/form_gallery.h"

#include <QComboBox>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using kelb::ResultCharts;
using kelb::ResultContours;
using kelb::ResultExports;
using kelb::test::describe;
using kelb::test::FormFinding;
using kelb::test::runFormGallery;

namespace {

class CalculateGalleryTest : public kelb::test::ResultPagesTest {
protected:
    void SetUp() override {
        ResultPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        addScatteredResults();
        addGridResults();
        addGridDynamicResults();
        addSpreadResults();
    }

    /// Scattered points over a plan area (not along one line), with a subsidence bowl.
    void addSpreadResults() {
        const int sc = addScenario("SPREAD", 0, 1);
        int order = 0;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 6; ++j) {
                const double x = 100.0 * i + 13.0 * j, y = 80.0 * j + 7.0 * i;
                const double r2 = (x - 400) * (x - 400) + (y - 220) * (y - 220);
                ++order;
                addPoint(sc, QString("S%1").arg(order, 2, 10, QChar('0')), x, y, 0.0, order,
                         {{"SP_SU", -1.5 * std::exp(-r2 / 40000.0)}});
            }
    }

    /// Dynamic results at the grid's first node.
    void addGridDynamicResults() {
        const auto node = rows(
            QString("select GPD_ID from GRID_POINT_DETAILS where GPD_GP_ID = %1 order by GPD_ROW, GPD_COL")
                .arg(gridId));
        for (int k = 0; k <= 10; ++k)
            insert("GRID_POINT_DYN_RESULTS", "GPDR_ID",
                   {{"GPDR_SC_ID", gridScenario},
                    {"GPDR_GP_ID", gridId},
                    {"GPDR_GPD_ID", node[0][0].toInt()},
                    {"GPDR_DIST_TO_FACE", -250.0 + 50 * k},
                    {"GPDR_SU", -0.1 * k},
                    {"GPDR_SU_FINAL", -1.0}});
    }

    /// The form as the menu opens it (over \p mainWindow when given): at its own opening size, not
    /// one a test chose.
    std::unique_ptr<TfrmCalculate> openAsTheMenuDoes(QWidget* mainWindow = nullptr) {
        auto form = std::make_unique<TfrmCalculate>(*context, mainWindow);
        form->show();
        QApplication::processEvents();
        return form;
    }

    void show(TfrmCalculate& /*form*/, std::initializer_list<std::pair<QTabWidget*, QWidget*>> pages) {
        for (const auto& [control, page] : pages)
            control->setCurrentWidget(page);
        QApplication::processEvents();
    }

    /// The final results of the grid, on \p page of theirs.
    void showGridResults(TfrmCalculate& form, QWidget* page) {
        show(form, {{form.PageControl1, form.tsFinalResults},
                    {form.PageControl2, form.tsFinalGridded},
                    {form.PageControl4, page}});
    }

    /// The sections at \p xIndex and \p yIndex of their lists plotted.
    static void plotSections(ResultCharts& charts, int xIndex, int yIndex) {
        charts.cxCmbXSect->setCurrentIndex(xIndex);
        charts.btnPlotXSection->click();
        charts.cxCmbYSect->setCurrentIndex(yIndex);
        charts.btnPlotYSection->click();
    }

    /// Runs the gallery on \p widget as \p name and keeps what it found.
    void look(QWidget& widget, const QString& name) {
        const auto found = runFormGallery(widget, name);
        findings.insert(findings.end(), found.begin(), found.end());
        if (!found.empty())
            failures << name + ":\n" + describe(found);
    }

    std::vector<FormFinding> findings;
    QStringList failures;
};

} // namespace

TEST_F(CalculateGalleryTest, TheFormAsksNoMoreThanALaptopScreen) {
    auto form = openAsTheMenuDoes();
    const auto found = kelb::test::checkMinimumSize(*form);
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    // It still opens at its design size where the screen has the room.
    EXPECT_EQ(form->size(), QSize(1200, 780));
}

TEST_F(CalculateGalleryTest, EveryPageWithResultsAtEverySize) {
    auto form = openAsTheMenuDoes();
    ResultCharts* charts = form->findChild<ResultCharts*>();
    ResultContours* contours = form->findChild<ResultContours*>();
    ResultExports* exports = form->findChild<ResultExports*>();
    ASSERT_TRUE(charts && contours && exports);

    // The calculate page after a run that stopped on its checks, its log filled.
    selectScenario(*form, "SCAT");
    show(*form, {{form->PageControl1, form->tsCalculate}});
    form->btnCalculateFinal->click();
    look(*form, "calculate-run");

    // Final results of the scattered points: profile, contour map, table.
    show(*form, {{form->PageControl1, form->tsFinalResults},
                 {form->PageControl2, form->tsFinalScattered},
                 {form->PageControl3, form->tsScatProfiles}});
    charts->RGIScatProfiles->setItemIndex(0);
    charts->btnChartProfiles->click();
    look(*form, "calculate-final-scattered-profiles");
    show(*form, {{form->PageControl3, form->tsScatData}});
    look(*form, "calculate-final-scattered-data");

    // The contour map of points spread over the plan.
    selectScenario(*form, "SPREAD");
    show(*form, {{form->PageControl3, form->tsScatContours}});
    contours->btnPlotContoursScat->click();
    look(*form, "calculate-final-scattered-contours");
    selectScenario(*form, "SCAT");

    // Dynamic results of a scattered point: chart and table.
    show(*form, {{form->PageControl1, form->tsDynamicResults},
                 {form->PageControl5, form->tsDynScattered},
                 {form->PageControl6, form->tsDynScatChart}});
    charts->RGIScatPointsDynamic->setItemIndex(0);
    charts->btnChartScatDynamicClick();
    look(*form, "calculate-dynamic-scattered-chart");
    show(*form, {{form->PageControl6, form->tsDynScatData}});
    look(*form, "calculate-dynamic-scattered-data");

    // Final results of the grid: sections, contour map, table.
    selectScenario(*form, "GRID");
    showGridResults(*form, form->tsGridSections);
    plotSections(*charts, 15, 20);
    look(*form, "calculate-final-gridded-sections");
    show(*form, {{form->PageControl4, form->tsGridContours}});
    contours->btnPlotContoursGrid->click();
    look(*form, "calculate-final-gridded-contours");
    show(*form, {{form->PageControl4, form->tsGridData}});
    look(*form, "calculate-final-gridded-data");

    // The grid export form it opens.
    exports->runTolvaneForm = [&] {
        TfrmExportGridTolvane dialog(*context, form.get());
        look(dialog, "export-grid-tolvane");
    };
    exports->btnExportTolvaneGridPointData->click();

    // Dynamic results of a grid node: chart and table.
    show(*form, {{form->PageControl1, form->tsDynamicResults},
                 {form->PageControl5, form->tsDynGridded},
                 {form->PageControl7, form->tsDynGridChart}});
    charts->RGIGridPointsDynamic->setItemIndex(0);
    charts->RGIGridPointsDynamicClick();
    look(*form, "calculate-dynamic-gridded-chart");
    show(*form, {{form->PageControl7, form->tsDynGridData}});
    look(*form, "calculate-dynamic-gridded-data");

    for (const auto& f : kelb::test::runFormGalleryOnBoxesShown(dialogs, "calculate"))
        failures << describe({f});
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

TEST_F(CalculateGalleryTest, TheContourMapOfALongPanelFollowsTheWindow) {
    const int sc = addScenario("LONG", 0, 0);
    addRect(sc, "P1", 0, 1500, 0, 250, {{"RP_EXTR_THICKNESS", 2.5}});
    addGrid(sc, "G1", 101, 51, -500, -500, 25, 400);
    auto form = openAsTheMenuDoes();
    selectScenario(*form, "LONG");
    form->btnCalculateFinal->click();
    ASSERT_FALSE(messagesShown(dialogs).join("").contains("Abort"))
        << messagesShown(dialogs).join("|").toStdString();
    selectScenario(*form, "LONG");
    showGridResults(*form, form->tsGridContours);
    form->findChild<ResultContours*>()->btnPlotContoursGrid->click();
    look(*form, "calculate-long-panel-contours");
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

TEST_F(CalculateGalleryTest, TheFormAndTheExportItOpensInsideALaptopScreen) {
    const auto laptop = kelb::test::mainWindowOnLaptop();
    const kelb::test::ScreenWatch watch;
    auto form = openAsTheMenuDoes(laptop.get());
    ASSERT_EQ(form->screen(), kelb::test::laptopScreen());
    selectScenario(*form, "GRID");
    showGridResults(*form, form->tsGridData);
    ResultExports* exports = form->findChild<ResultExports*>();
    ASSERT_TRUE(exports);
    exports->runTolvaneForm = [&] {
        TfrmExportGridTolvane dialog(*context, form.get());
        dialog.show();
        QApplication::processEvents();
    };
    exports->btnExportTolvaneGridPointData->click();
    const auto found = watch.findings();
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    EXPECT_EQ(watch.windowsShown(), QStringList({"frmCalculate", "frmExportGridTolvane"}));
}

TEST_F(CalculateGalleryTest, TheSamplesFarSectionAndSlopeAndStrainMaps) {
    ASSERT_NO_FATAL_FAILURE(calculateTheSampleLW1());
    auto form = openAsTheMenuDoes();
    selectScenario(*form, "LW1");
    ResultCharts* charts = form->findChild<ResultCharts*>();
    ResultContours* contours = form->findChild<ResultContours*>();
    ASSERT_TRUE(charts && contours);

    // The first row lies 475 m south of the panel: its subsidence reads 0 all along.
    showGridResults(*form, form->tsGridSections);
    plotSections(*charts, 0, 0);
    look(*form, "calculate-sample-first-row-section");

    show(*form, {{form->PageControl4, form->tsGridContours}});
    for (const auto& [index, name] : {std::pair{4, "slope-x"}, std::pair{7, "strain-x"}}) {
        contours->RGIGridContours->setItemIndex(index);
        contours->btnPlotContoursGrid->click();
        look(*form, QString("calculate-sample-%1").arg(name));
    }
    EXPECT_TRUE(messagesShown(dialogs).isEmpty()) << messagesShown(dialogs).join("|").toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}
