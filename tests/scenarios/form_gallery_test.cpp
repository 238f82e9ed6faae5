// The scenario editor in the gallery: every page with two scenarios loaded as a user has them
// (panels, a parcel with its vertices, grids with their nodes, points with measurements, plotted
// maps and charts), the measurement charts of points whose measurements read as zero, every tool
// and import form it opens and the boxes it shows, each at its opening size, 1366 x 728 and
// 1920 x 1080.
#include "scenarios/cad/scenario_plot.h"
#include "scenarios/imports/import_grid_points_tolvane.h"
#include "scenarios/input_views.h"
#include "scenarios/scenarios.h"
#include "scenarios/tools/angle_of_draw.h"
#include "scenarios/tools/dipping_grid.h"
#include "scenarios/tools/level_scenario.h"
#include "scenarios/tools/rotate_scenario.h"

#include "app/chart_views.h"
#include "app/sheet_import_form.h"
#include "samples/longwall_sample.h"
#include "tests/scenarios/import_fixture.h"
#include "tests/support/chart_checks.h"
#include "tests/support/form_gallery.h"
#include "tests/support/form_layout_checks.h"
#include "tests/support/test_files.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTabWidget>
#include <QTableView>

#include <cmath>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

using kelb::test::describe;
using kelb::test::FormFinding;

// Each test opens its own editor on the database that SetUp() fills. Tests that need other rows
// write them before opening it, so that the form loads them. The usual order is then to choose a
// scenario, resize, bring up a page and check it.
class ScenarioFormGalleryTest : public kelb::test::ImportTest {
protected:
    /// Four monthly dynamic measurements of point \p sp from 150 before the face to 150 past it,
    /// its subsidence \p step more at each.
    void addMonthlyMeasurements(int sc, int sp, double step) {
        // Gives dates from 1 January to 1 April 2024 at distances -150, -50, 50 and 150. The first
        // subsidence is 0 and the last three times the step: a step of -0.2 ends at -0.6.
        for (int d = 0; d < 4; ++d)
            insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
                   {{"SPD_SP_ID", sp},
                    {"SPD_SC_ID", sc},
                    {"SPD_DATE", QDate(2024, 1 + d, 1)},
                    {"SPD_SU", step * d},
                    {"SPD_DIST_TO_FACE", 100.0 * d - 150},
                    {"SPD_ACTIVE_OPT", 1}});
    }

    /// A longwall scenario: two panels, the first with dynamic analysis and automatic edge
    /// effect, a grid of 21 x 11 nodes over a hill, twelve points along a profile (the first with
    /// four dynamic measurements). And a parcel scenario: one parcel of four vertices, six points.
    void SetUp() override {
        ImportTest::SetUp();
        // A failed ASSERT in the base leaves just that function, so without this check the rows
        // would be written to a database that may not be there.
        if (HasFatalFailure())
            return;
        // Plan 0 stands for rectangles, and points 2 for a grid as well as scattered points, so
        // this scenario fills the pages of both.
        const int rect = addScenario("LONGWALL", 0, 2);
        exec(QStringLiteral("update SCENARIOS set SC_UNITS = 1, SC_DESCR = 'Longwall panels east', "
                            "SC_COMMENT = 'Two panels of the east district', SC_SP_SCAT_PROFILE_OPT = 1 "
                            "where SC_ID = %1")
                 .arg(rect));
        // This panel spans 0 to 250 in the last two arguments; the second begins at 300, which
        // leaves a pillar of 50 between them.
        addRect(rect, "P1", 0, 1500, 0, 250,
                {{"RP_DESCR", "Longwall 101, 2.5 m seam, retreating east"},
                 {"RP_DYNAMIC_OPT", 1},
                 {"RP_EDGE_EFFECT_OPT", 1},
                 {"RP_DYNAMIC_RATE", 10.0},
                 {"RP_DYNAMIC_STEPS", 5},
                 {"RP_DYNAMIC_INCREMENT", 100.0},
                 {"RP_DYNAMIC_FACE_START_LOC", 0.0}});
        addRect(rect, "P2", 0, 1500, 300, 550, {{"RP_DESCR", "Second panel"}});
        // The limits repeat what the node counts and the spacing give and have to be changed with
        // them: -500 + 20 * 125 = 2000 and -500 + 10 * 125 = 750.
        addGrid(rect, "G1", 21, 11, -500, -500, 125, 400,
                {{"GP_DESCR", "Surface"},
                 {"GP_XMIN", -500.0},
                 {"GP_XMAX", 2000.0},
                 {"GP_XSTEP", 125.0},
                 {"GP_YMIN", -500.0},
                 {"GP_YMAX", 750.0},
                 {"GP_YSTEP", 125.0},
                 {"GP_ELEVATION_AVG", 400.0}});
        // A grid that is level at 400 has no contour lines to draw. This makes a gentle slope with
        // a bell-shaped hill on it, 30 high at (700, 100), where the surface reaches 400 + 7 + 30
        // = 437. At a distance of 500 the hill is down to 30 / e, about 11.
        exec(QStringLiteral(
                 "update GRID_POINT_DETAILS set GPD_Z = 400 + 0.01 * GPD_X + 30 * exp(-((GPD_X - 700) "
                 "* (GPD_X - 700) + (GPD_Y - 100) * (GPD_Y - 100)) / 250000.0) where GPD_SC_ID = %1")
                 .arg(rect));
        // The profile runs from x = -200 to 1450 at y = 125, along the middle of the first panel.
        // The measured subsidence is a trough with its deepest value, -1.2, at x = 700, which is
        // the seventh point, S07.
        for (int i = 0; i < 12; ++i) {
            const double x = -200 + 150.0 * i;
            const int sp = addPoint(rect, QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0')), x, 125,
                                    400.0 + i, i + 1,
                                    {{"SP_DESCR", "Profile point"},
                                     {"SP_DYNAMIC_OPT", i == 0 ? 1 : 0},
                                     {"SP_SU_MEASURED", -1.2 * std::exp(-std::pow((x - 700) / 500.0, 2))}});
            // Measurements go to the same point that has SP_DYNAMIC_OPT set, S01; the import test
            // relies on that code.
            if (i == 0)
                addMonthlyMeasurements(rect, sp, -0.2);
        }
        // Points 1 means scattered points without a grid, so fillThePages() passes over its grid
        // steps for this scenario.
        const int poly = addScenario("PARCELS", 1, 1);
        exec(QStringLiteral("update SCENARIOS set SC_UNITS = 1, SC_DESCR = 'Room and pillar district', "
                            "SC_SP_SCAT_PROFILE_OPT = 1 where SC_ID = %1")
                 .arg(poly));
        // The vertices rise from 100 to 110 across the parcel, so the form that adjusts a dipping
        // scenario has a slope to work on.
        addParcel(poly, "PP1", {{0, 0, 100}, {1000, 0, 100}, {1000, 800, 110}, {0, 800, 110}},
                  {{"PP_DESCR", "Room-and-pillar parcel under the village"}});
        // Q1 to Q6 run from x = -300 to 200 at y = 400, with measured values from -0.30 to -0.05.
        // They start outside the parcel and end inside it.
        for (int i = 0; i < 6; ++i)
            addPoint(poly, QStringLiteral("Q%1").arg(i + 1), -300 + 100.0 * i, 400, 300.0 + i, i + 1,
                     {{"SP_ANGLE_DRAW_OPT", 1}, {"SP_SU_MEASURED", -0.05 * (6 - i)}});
    }

    /// The editor as the menu opens it (over \p mainWindow when given): at its own opening size.
    std::unique_ptr<TfrmScenarios> openAsTheMenuDoes(QWidget* mainWindow = nullptr) {
        // Events are processed before the form is handed over, so that its first layout is done
        // and the sizes the tests read are the ones on screen. The caller owns the form.
        auto form = std::make_unique<TfrmScenarios>(*context, mainWindow);
        form->show();
        QApplication::processEvents();
        return form;
    }

    /// What a user has on the editor's pages of the current scenario: its maps plotted, its
    /// elevation grid and nodes listed, its summaries shown, its charts drawn.
    static void fillThePages(TfrmScenarios& form) {
        // ASSERT needs a function that returns void, and it leaves this function alone: the
        // calling test goes on after a failure here.
        auto* views = form.findChild<kelb::InputDataViews*>();
        ASSERT_TRUE(views);
        // The buttons are pressed just where the scenario has rows, since plotting without data is
        // not what these tests look at.
        if (form.QGP_Grid->active() && !form.QGP_Grid->isEmpty()) {
            form.chkShowGridPoints->setChecked(true);
            // setChecked() does not emit clicked(), so the handler is called by hand.
            form.chkShowGridPointsClick();
            views->btnShowGrid->click();
            views->btnPlotGridContours->click();
        }
        if (form.QSP_grid->active() && !form.QSP_grid->isEmpty()) {
            // Contours, profile and dynamic chart all draw from the scattered points. LONGWALL's
            // first point is the one that has dynamic measurements for the last of them.
            views->btnPlotScatContours->click();
            form.btnChartScatPoints->click();
            form.btnChartDynamicMeas->click();
        }
        // The summary boxes are found by their caption. They are clicked, so that their handlers
        // run, and those already ticked are left out because a click would hide their summary
        // again.
        for (QCheckBox* show : form.findChildren<QCheckBox*>())
            if (show->text() == QStringLiteral("Show Summary") && !show->isChecked())
                show->click();
        form.btnPlotScenario->click();
        QApplication::processEvents();
    }

    // Gathers what is wrong in each form it looks at. A test that uses it must check failures() at
    // its end, or the findings go unnoticed.
    kelb::test::GalleryLog gallery;
};

TEST_F(ScenarioFormGalleryTest, TheEditorAsksNoMoreThanALaptopScreen) {
    auto form = openAsTheMenuDoes();
    // Both checks go into one list, so a failure prints the findings of the two together.
    std::vector<FormFinding> found = kelb::test::checkMinimumSize(*form);
    for (FormFinding& f : kelb::test::checkLayoutMinimum(*form))
        found.push_back(std::move(f));
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    // It still opens at its design size where the screen has the room.
    EXPECT_EQ(form->size(), QSize(1320, 860));
}

TEST_F(ScenarioFormGalleryTest, TheDefinitionPagesFitTheEditorsWidth) {
    auto form = openAsTheMenuDoes();
    choose(form->cxGrid1, "LONGWALL");
    struct Page {
        QWidget* page;
        std::vector<QWidget*> rightmost; ///< controls at the right edge of the page
    };
    // Naming the controls at the right edge guards the layout itself: a page could pass the
    // scrolling check and still have a control cut off there.
    const std::vector<Page> pages{
        {form->tsRectDefinition,
         {form->dbRP_AVERAGE_DEPTH, form->DBRGAdvDirection, form->dbRP_WEST_BOUNDARY_EDGE_AUTO,
          form->DBRGEastRib, form->DBRGEdgeEstimate}},
        {form->tsGridDefinition, {form->dbGP_DESCR, form->dbGP_YSTEP}},
        {form->tsScatDefinition, {form->dbSP_DESCR, form->dbSP_SU_MEASURED}},
    };
    // The list is built once, before the first resize, so form->size() is the opening size here
    // and not that of an earlier round.
    for (const QSize size : {form->size(), QSize(1366, 728)}) {
        form->resize(size);
        for (const Page& p : pages) {
            const QString where = QStringLiteral("%1 at %2 x %3")
                                      .arg(p.page->objectName())
                                      .arg(size.width())
                                      .arg(size.height());
            kelb::test::showPageOf(p.page);
            const auto found = kelb::test::checkSidewaysScrolling(*form);
            EXPECT_TRUE(found.empty()) << where.toStdString() << "\n" << describe(found).toStdString();
            // The page's content sits in a scroll area, whose viewport is the room that is really
            // seen.
            auto* area = p.page->findChild<QScrollArea*>();
            ASSERT_TRUE(area) << where.toStdString();
            for (QWidget* control : p.rightmost) {
                // A control hidden by its page or tab has no position worth measuring, so this is
                // settled before the comparison.
                ASSERT_TRUE(control->isVisibleTo(form.get())) << control->objectName().toStdString();
                // The control's rectangle in the viewport's own coordinates, so nesting in group
                // boxes makes no difference. A right edge beyond the viewport's width means that
                // the user would have to scroll sideways to see it.
                const QRect shown(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
                EXPECT_LE(shown.right(), area->viewport()->width())
                    << where.toStdString() << ": " << control->objectName().toStdString();
            }
        }
    }
}

TEST_F(ScenarioFormGalleryTest, TheParcelPagesShowWhatTheirEditsHoldAndGrowWithTheWindow) {
    auto form = openAsTheMenuDoes();
    struct Page {
        const char* scenario;
        QWidget* page;
        std::vector<QLineEdit*> grow; ///< edits that take the room a wider window gives
    };
    const std::vector<Page> pages{
        {"LONGWALL",
         form->tsRectDefinition,
         {form->dbRP_CODE, form->dbRP_DESCR, form->dbRP_EXTR_THICKNESS, form->dbRP_TANB,
          form->dbRP_WEST_BOUNDARY, form->dbRP_NORTH_BOUNDARY_EDGE_AUTO, form->dbRP_DYNAMIC_RATE,
          form->dbRP_DYNAMIC_STEPS}},
        {"PARCELS",
         form->tsPolyParcel,
         {form->dbPP_CODE, form->dbPP_DESCR, form->dbPP_ELEVATION, form->dbPP_TANB, form->dbPP_SLOPE_COEFF,
          form->dbPP_EDGE_EFFECT_AVERAGE}},
    };
    for (const Page& p : pages) {
        // Each page has its own scenario: LONGWALL holds the rectangles and PARCELS the parcels,
        // and empty edits would have no text to cut.
        choose(form->cxGrid1, p.scenario);
        std::map<QLineEdit*, int> laptopWidth;
        // The order matters. The pass at 1366 stores the widths that the pass at 1920 compares
        // with; the other way round the map would give 0 and the comparison would mean nothing.
        for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
            form->resize(size);
            kelb::test::showPageOf(p.page);
            const QString where = QStringLiteral("%1 at %2 x %3")
                                      .arg(p.page->objectName())
                                      .arg(size.width())
                                      .arg(size.height());
            const auto found = kelb::test::checkEditsShowTheirText(*p.page);
            EXPECT_TRUE(found.empty()) << where.toStdString() << "\n" << describe(found).toStdString();
            // The window gains 554 between the two sizes, and each of these edits has to take at
            // least 100 of it: one that is 180 wide on the laptop must reach 280.
            for (QLineEdit* edit : p.grow) {
                ASSERT_TRUE(edit->isVisible()) << edit->objectName().toStdString();
                if (size.width() == 1366)
                    laptopWidth[edit] = edit->width();
                else
                    EXPECT_GE(edit->width(), laptopWidth[edit] + 100)
                        << where.toStdString() << ": " << edit->objectName().toStdString();
            }
        }
    }
}

TEST_F(ScenarioFormGalleryTest, TheParcelListsShowTheirDescriptionsWholeWhereTheWindowHasTheRoom) {
    auto form = openAsTheMenuDoes();
    struct Page {
        const char* scenario;
        QWidget* page;
        QTableView* list;
    };
    for (const Page& p : {Page{"LONGWALL", form->tsRectDefinition, form->cxGrid2_QRP_Grid},
                          Page{"PARCELS", form->tsPolyParcel, form->cxGrid8_QPP_Grid}}) {
        // The scenario is chosen before its page is shown, so the list is filled by the time its
        // columns are measured.
        choose(form->cxGrid1, p.scenario);
        kelb::test::showPageOf(p.page);
        for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
            form->resize(size);
            // A resize posts layout events, and handling those can post more. Several rounds let
            // the column widths settle before they are measured.
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            const QString where =
                QStringLiteral("%1 at %2 x %3").arg(p.scenario).arg(size.width()).arg(size.height());
            // At 1366 the definition page needs the width; beside it the list may cut what it has
            // no room for, never what it has.
            const auto found = size.width() == 1920 ? kelb::test::checkListsShowTheirTexts(*p.list)
                                                    : kelb::test::checkForm(*form);
            // The message names scenario and size, because one expectation serves four
            // combinations.
            EXPECT_TRUE(found.empty()) << where.toStdString() << "\n" << describe(found).toStdString();
        }
    }
}

TEST_F(ScenarioFormGalleryTest, TheGeneralPageShowsWhatItsEditsHold) {
    // The descriptions of the shipped sample's scenarios.
    exec("update SCENARIOS set SC_DESCR = 'Longwall panel 250 m x 1,500 m at 400 m depth' where SC_CODE = "
         "'LONGWALL'");
    // Both descriptions are written before the editor opens, so it loads them and not the shorter
    // ones of SetUp().
    exec("update SCENARIOS set SC_DESCR = 'Two polygonal parcels at 350 m depth' where SC_CODE = 'PARCELS'");
    auto form = openAsTheMenuDoes();
    for (const char* scenario : {"LONGWALL", "PARCELS"}) {
        choose(form->cxGrid1, scenario);
        for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
            form->resize(size);
            // Shown after the resize, so that the page is laid out at the size under test.
            kelb::test::showPageOf(form->tsGeneral);
            const auto found = kelb::test::checkEditsShowTheirText(*form->tsGeneral);
            EXPECT_TRUE(found.empty()) << scenario << " at " << size.width() << " x " << size.height() << "\n"
                                       << describe(found).toStdString();
        }
    }
}

TEST_F(ScenarioFormGalleryTest, TheScenarioCodeCaptionHasOneBlank) {
    auto form = openAsTheMenuDoes();
    auto* label = form->findChild<QLabel*>(QStringLiteral("lblScenarioCode"));
    ASSERT_TRUE(label);
    // An exact comparison, so a second blank between the words or one at the end fails as well.
    EXPECT_EQ(label->text(), "Scenario Code");
}

TEST_F(ScenarioFormGalleryTest, EveryPageOfTheEditorWithAScenarioLoaded) {
    auto form = openAsTheMenuDoes();
    for (const char* scenario : {"LONGWALL", "PARCELS"}) {
        choose(form->cxGrid1, scenario);
        // Filled after the scenario is chosen: plots, summaries and charts belong to the current
        // scenario and have to be made anew for the second one.
        fillThePages(*form);
        // The scenario's code in small letters goes into the name, giving "scenarios-longwall" and
        // "scenarios-parcels", so findings can be told apart.
        gallery.look(*form, QStringLiteral("scenarios-%1").arg(QString::fromLatin1(scenario).toLower()));
    }
    // The boxes that came up while the pages were filled are looked at last, when dialogs holds
    // those of both scenarios.
    gallery.lookAtBoxes(dialogs, "scenarios");
    EXPECT_TRUE(gallery.failures().isEmpty()) << gallery.failures().toStdString();
}

TEST_F(ScenarioFormGalleryTest, TheMeasurementChartsOfPointsWhoseMeasurementsReadZero) {
    // Points far beyond the panels: what was measured there the lists show as 0.000, and the charts
    // draw it as a flat line at 0.
    const int far = addScenario("FAR", 0, 1);
    exec(QStringLiteral("update SCENARIOS set SC_UNITS = 1, SC_SP_SCAT_PROFILE_OPT = 1 where SC_ID = %1")
             .arg(far));
    // Eleven points, F00 to F10. Their values stay within 0.0004 of zero, below the 0.0005 at
    // which three decimals would show 0.001.
    for (int i = 0; i <= 10; ++i) {
        const int sp =
            addPoint(far, QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')), 3000 + 100.0 * i, 125, 400.0,
                     i + 1, {{"SP_DYNAMIC_OPT", i == 0 ? 1 : 0}, {"SP_SU_MEASURED", 0.0004 * std::sin(i)}});
        // With this step the dynamic values run from 0 to -0.0003 and so read as zero too.
        if (i == 0)
            addMonthlyMeasurements(far, sp, -0.0001);
    }
    auto form = openAsTheMenuDoes();
    choose(form->cxGrid1, "FAR");
    // The dynamic chart shows the measurements of the chosen point, and F00 is the one that has
    // them.
    choose(form->cxGrid4, "F00");
    auto* views = form->findChild<kelb::InputDataViews*>();
    ASSERT_TRUE(views);
    struct Chart {
        const char* name;
        QChartView* view;
        QPushButton* draw;
    };
    // The two charts differ in view and button and must meet the same rules.
    for (const Chart& c : {Chart{"profile", views->Chart2, form->btnChartScatPoints},
                           Chart{"dynamic", views->chartDynamic, form->btnChartDynamicMeas}}) {
        SCOPED_TRACE(c.name);
        // The chart's page is brought to the front before drawing, so that the chart has its real
        // size when its labels are placed.
        kelb::test::showPageOf(c.view);
        c.draw->click();
        const std::vector<FormFinding> found =
            kelb::test::runFormGallery(*form, QStringLiteral("scenarios-far-%1").arg(c.name));
        EXPECT_TRUE(found.empty()) << describe(found).toStdString();
        const QStringList labels = kelb::test::valueAxisLabels(c.view);
        EXPECT_EQ(kelb::test::misreadLabels(labels, 3), QStringList()) << labels.join(" ").toStdString();
        // An axis stretched over values as small as 0.0004 would carry several ticks that all
        // print as "0.000". Exactly one such label shows that the axis is scaled for a flat line
        // at 0.
        EXPECT_EQ(labels.count(QStringLiteral("0.000")), 1) << labels.join(" ").toStdString();
    }
    // Drawing values this small must not bring up a message either.
    EXPECT_TRUE(takeShown().isEmpty());
}

TEST_F(ScenarioFormGalleryTest, EveryToolAndImportFormTheEditorOpens) {
    // Three of the forms load a spreadsheet. When the fixture could not make the workbooks the
    // test ends here without looking at a form.
    if (!workbooksMade())
        return;
    // The grid file starts with the limits of the surface and its node counts, 21 and 11, the same
    // as grid G1 in SetUp().
    QStringList grid{"-500.0000", "2000.0000", "-500.0000", "750.0000", "21", "11"};
    // One height per line, 231 in all, rising from 400 to 420 within each run of 21, so the
    // surface is not flat.
    for (int k = 0; k < 21 * 11; ++k)
        grid << QString::number(400 + k % 21);
    const QString gridFile = home.filePath("surface.grd");
    // join() puts line ends between the lines; the last one gets its own here.
    kelb::test::writeFile(gridFile, grid.join("\r\n").toLatin1() + "\r\n");
    // Builds the step that loads a workbook into a sheet import form. The file name is captured by
    // value, because the returned function is stored in the table and runs long after this call
    // has ended.
    const auto loadSheet = [&](const QString& file) {
        return [this, file](QDialog& dialog) {
            // The path is queued before the click, since the file question comes up, and has to be
            // answered, inside the click.
            dialogs.queuePath(workbook(file));
            static_cast<SheetImportForm&>(dialog).btnSelectFile->click();
        };
    };
    auto form = openAsTheMenuDoes();
    struct Tool {
        const char* scenario;
        QAbstractButton* launcher;
        const char* name;
        bool asks; ///< the launcher asks before it opens its form
        std::function<void(QDialog&)> fill;
    };
    // The casts in the fill steps are unchecked: each relies on its launcher opening exactly that
    // form, so launcher and cast must be changed together.
    const std::vector<Tool> tools{
        {"LONGWALL", form->btnExportALLScenarios, "export-mult-scenarios", false, {}},
        {"LONGWALL", form->btnImportMULTScenarios, "import-mult-scenarios", false, {}},
        {"LONGWALL", form->btnImportTolvaneGrid, "import-grid-points-tolvane", true,
         [&](QDialog& d) {
             dialogs.queuePath(gridFile);
             static_cast<TfrmImportGridPointsTolvane&>(d).btnSelectFile->click();
         }},
        {"LONGWALL", form->btnCreateDipSurface, "dipping-grid", false,
         [](QDialog& d) { static_cast<TfrmDippingGrid&>(d).btnPlotMPandGrid->click(); }},
        {"LONGWALL", form->btnImportScatPoints, "import-surface-pts", false, loadSheet("points.xlsx")},
        {"LONGWALL", form->btnImportDynamic, "import-dynamic-meas", false, loadSheet("measurements.xlsx")},
        {"PARCELS", form->btnImportPolyPoints, "import-poly-points", false, loadSheet("vertices.xlsx")},
        {"PARCELS", form->btnRotateForDynamic, "rotate-scenario", true,
         [](QDialog& d) { static_cast<TfrmRotateScenario&>(d).btnPlotScenario->click(); }},
        {"PARCELS", form->btnAdjustDipping, "level-scenario", true,
         [](QDialog& d) { static_cast<TfrmLevelScenario&>(d).btnPlotScenario->click(); }},
        {"PARCELS", form->btnCalcAngleofDraw, "angle-of-draw", true,
         [](QDialog& d) { static_cast<TfrmAngleOfDraw&>(d).btnPlotScenario->click(); }},
    };
    for (const Tool& t : tools) {
        choose(form->cxGrid1, t.scenario);
        // Dynamic measurements belong to a single point, so one is chosen first: S01, which has
        // the option set.
        if (t.name == QStringLiteral("import-dynamic-meas"))
            choose(form->cxGrid4, "S01");
        // The answer is queued before the launcher is pressed, as the question is asked within
        // that click. A missing entry leaves the question without its yes; one too many would stay
        // in the queue for a later tool.
        if (t.asks)
            dialogs.queueYes();
        // The callback runs while the form is open. It fills the form first, so that the gallery
        // sees it with its data, and the result tells whether a form came up at all.
        const bool opened = drive<QDialog>(*form, t.launcher, [&](QDialog& dialog) {
            if (t.fill)
                t.fill(dialog);
            gallery.look(dialog, QString::fromLatin1(t.name));
        });
        EXPECT_TRUE(opened) << t.name;
    }
    gallery.lookAtBoxes(dialogs, "scenario-tools");
    EXPECT_TRUE(gallery.failures().isEmpty()) << gallery.failures().toStdString();
}

TEST_F(ScenarioFormGalleryTest, TheEditorAndTheFormsItOpensInsideALaptopScreen) {
    // The main window comes before the watch, and the editor after it, so that the watch sees the
    // editor being shown. Declared last, the form is also destroyed first, before the main window
    // it was opened over.
    const auto laptop = kelb::test::mainWindowOnLaptop();
    const kelb::test::ScreenWatch watch;
    auto form = openAsTheMenuDoes(laptop.get());
    // The findings below are about fitting this screen, so they would say nothing if the editor
    // had opened on another one.
    ASSERT_EQ(form->screen(), kelb::test::laptopScreen());
    struct Tool {
        const char* scenario;
        QAbstractButton* launcher;
        bool asks; ///< the launcher asks before it opens its form
    };
    // The same launchers as in the test above but for btnImportDynamic, which needs a point chosen
    // first. The forms are opened empty, so no workbook or grid file is required.
    const std::vector<Tool> tools{
        {"LONGWALL", form->btnExportALLScenarios, false}, {"LONGWALL", form->btnImportMULTScenarios, false},
        {"LONGWALL", form->btnImportTolvaneGrid, true},   {"LONGWALL", form->btnCreateDipSurface, false},
        {"LONGWALL", form->btnImportScatPoints, false},   {"PARCELS", form->btnImportPolyPoints, false},
        {"PARCELS", form->btnRotateForDynamic, true},     {"PARCELS", form->btnAdjustDipping, true},
        {"PARCELS", form->btnCalcAngleofDraw, true},
    };
    int opened = 0;
    for (const Tool& t : tools) {
        choose(form->cxGrid1, t.scenario);
        if (t.asks)
            dialogs.queueYes();
        // The callback does nothing, since where and how large the form opens is what counts.
        // Adding the bool counts the forms that really came up.
        opened += drive<QDialog>(*form, t.launcher, [](QDialog&) {});
    }
    EXPECT_EQ(opened, int(tools.size()));
    const auto found = watch.findings();
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    // One window for the editor and one for each form opened; another number means that something
    // else appeared or that a form was missed.
    EXPECT_EQ(watch.windowsShown().size(), 1 + opened) << watch.windowsShown().join(", ").toStdString();
}

} // namespace

TEST_F(ScenarioFormGalleryTest, TheSamplesScenarioPlotAtEverySize) {
    // The sample's longwall under its 101 x 101 nodes: the points stay apart, the panel above them.
    g().CurrentProjectID = kelb::samples::buildLongwallSample(db());
    auto form = openAsTheMenuDoes();
    choose(form->cxGrid1, "LW1");
    // The plot's page is made current first, so the plot is drawn at the size it is shown in.
    form->PageControl1->setCurrentWidget(form->tsScenarioPlot);
    form->btnPlotScenario->click();
    QApplication::processEvents();
    const auto found = kelb::test::runFormGallery(*form, QStringLiteral("scenarios-sample-plot"));
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
}

/// The sample's LW1 as a user sets it up to look at its survey line: its scattered points as the
/// prediction points, the first point with dynamic measurements.
class SampleGalleryTest : public ScenarioFormGalleryTest {
protected:
    void SetUp() override {
        ScenarioFormGalleryTest::SetUp();
        // The base SetUp() can have returned early after a failure, and its own check does not
        // stop this function.
        if (HasFatalFailure())
            return;
        g().CurrentProjectID = kelb::samples::buildLongwallSample(db());
        // With the option at 1 the scattered points are the prediction points, the value that
        // addScenario() calls with for such scenarios.
        exec("update SCENARIOS set SC_PRED_POINTS_OPT = 1 where SC_CODE = 'LW1'");
        // P01 alone is switched to dynamic here. The list test counts on P02, P03 and P04 being as
        // the sample made them.
        exec("update SCAT_POINTS set SP_DYNAMIC_OPT = 1 where SP_CODE = 'P01'");
        // Descriptions as a survey names its stations.
        exec("update SCAT_POINTS set SP_DESCR = 'Survey line A, longwall 101, station ' || SP_ORDER");
    }
};

TEST_F(SampleGalleryTest, TheSamplesListsShowTheirDescriptionsWholeWhereTheWindowHasTheRoom) {
    auto form = openAsTheMenuDoes();
    // Kept because the loop changes the size, and the gallery run after it has to start from the
    // opening size.
    const QSize opening = form->size();
    choose(form->cxGrid1, "LW1");
    struct Look {
        const char* name;
        QWidget* page;
        QTableView* list;
        QStringList points; ///< the point chosen at 1366 and at 1920, if any
        bool tick = false;  ///< "Dynamic Measurements" ticked on the chosen point and posted
    };
    // P03 has no dynamic measurements and P01 has them. The ticked look uses P02 at one size and
    // P04 at the other: a second click on the same point would take the tick away again. The
    // summary has no point to choose.
    const std::vector<Look> looks{
        {"points", form->tsScatDefinition, form->cxGrid4QSP_Grid, {"P03", "P03"}},
        {"points-dynamic", form->tsScatDefinition, form->cxGrid4QSP_Grid, {"P01", "P01"}},
        {"points-ticked", form->tsScatDefinition, form->cxGrid4QSP_Grid, {"P02", "P04"}, true},
        {"summary", form->tsSumScenarios, form->cxGrid7_QDD_Grid, {}},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.name);
        kelb::test::showPageOf(l.page);
        for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
            form->resize(size);
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            // What the user does at this size.
            if (!l.points.isEmpty())
                choose(form->cxGrid4, l.points[size.width() == 1920 ? 1 : 0]);
            if (l.tick) {
                // The click changes the option in the form; Post then stores it, as the user
                // would.
                form->dbSP_DYNAMIC_OPT->click();
                form->navQSP->button(kelb::DataSetNavigator::Post)->click();
            }
            // Choosing or ticking a point can show or hide the tab of dynamic measurements and so
            // change the room left for the list. The layout has to settle once more before it is
            // checked.
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            // The tab must be there for P01 and for the points just ticked, and absent for P03.
            // Comparing with std::string compares the text and not the pointers.
            if (!l.points.isEmpty())
                ASSERT_EQ(
                    form->PageControl10->isTabVisible(form->PageControl10->indexOf(form->tsManageDynamic)),
                    l.name != std::string("points"));
            // At 1366 the pages beside a list may leave it too little for its texts; at 1920 a
            // list never cuts one.
            const auto found = size.width() == 1920 ? kelb::test::checkListsShowTheirTexts(*l.list)
                                                    : kelb::test::checkForm(*form);
            EXPECT_TRUE(found.empty()) << size.width() << "\n" << describe(found).toStdString();
        }
        // Back to the opening size, so each look's gallery run and the next look begin from the
        // same state.
        form->resize(opening);
        const auto found = kelb::test::runFormGallery(
            *form, QStringLiteral("scenarios-sample-%1").arg(QLatin1String(l.name)));
        EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    }
}

TEST_F(SampleGalleryTest, TheSummaryOfAllScenariosShowsTheDescriptionsWholeAtEverySize) {
    // As a user opens it on a desktop screen: the editor maximised, then its summary.
    auto form = openAsTheMenuDoes();
    // Wide, narrow and wide again: a list that shrank its columns at 1366 has to give the width
    // back afterwards.
    for (const QSize size : {QSize(1920, 1080), QSize(1366, 728), QSize(1920, 1080)}) {
        form->resize(size);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        kelb::test::showPageOf(form->tsSumScenarios);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        // Here the strict check holds at 1366 too, unlike in the test before, since the summary
        // has to show its descriptions whole at both sizes.
        const auto found = kelb::test::checkListsShowTheirTexts(*form->cxGrid7_QDD_Grid);
        EXPECT_TRUE(found.empty()) << size.width() << "\n" << describe(found).toStdString();
    }
}

TEST_F(SampleGalleryTest, TheSurveyLinesProfileLabelsStayApartAndItsContoursSayItIsOneLine) {
    auto form = openAsTheMenuDoes();
    choose(form->cxGrid1, "LW1");
    auto* views = form->findChild<kelb::InputDataViews*>();
    ASSERT_TRUE(views);
    // The chart's page has to be in front, because which labels find room depends on the size the
    // chart is drawn at.
    kelb::test::showPageOf(views->Chart2);
    form->btnChartScatPoints->click();
    const auto found = kelb::test::runFormGallery(*form, QStringLiteral("scenarios-sample-profile"));
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
        form->resize(size);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        // The labels that are shown and the boxes they take up, in the same order: shown[i] names
        // boxes[i] in the message below.
        const QStringList shown = kelb::ShownPointLabelsOf(views->Chart2);
        const QList<QRectF> boxes = kelb::PointMarkBoxesOf(views->Chart2);
        // The chart knows a label for each of the 49 points but shows those that find room. At
        // least 8 must remain, or the labels would stay apart simply by being left out.
        EXPECT_EQ(kelb::PointLabelsOf(views->Chart2).size(), 49);
        EXPECT_GE(shown.size(), 8) << size.width();
        // Each pair is compared once, not just neighbours, since a label may be moved and meet one
        // further along.
        for (qsizetype i = 0; i < boxes.size(); ++i)
            for (qsizetype j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << size.width() << ": " << shown[i].toStdString() << " and " << shown[j].toStdString();
    }
    // Nothing has been reported so far, so the message expected below can come from the contour
    // button alone.
    EXPECT_TRUE(takeShown().isEmpty());

    kelb::test::showPageOf(views->chartScatContours);
    views->btnPlotScatContours->click();
    // Contours need points spread over an area, and those of a survey line have none between them.
    // The editor has to say so in one message.
    EXPECT_EQ(takeShown(), QStringList{"The points lie on one line and cannot be contoured."});
}
