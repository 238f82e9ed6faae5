// The input views driven through the editor: the elevation table with its orientation, decimals and
// zoom, the grid and scattered contour plots with their levels and size limits, and the two
// measurement charts. The pictures go to build/test-output/scenarios for a person to look at.
#include "scenarios/input_views.h"

#include "app/chart_views.h"
#include "app/kelb_utils.h"
#include "scenarios/input_views_core.h"
#include "tests/scenarios/scenario_editor_fixture.h"
#include "tests/support/chart_checks.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QXYSeries>
#include <functional>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelb::test::ScenarioEditorTest;
namespace iv = kelb::input_views;

// Drives the input views through a real editor form on a test database. Rows are written first and
// the form is opened afterwards; rows or options changed while it is open are followed by
// ReopenDatasets before the test relies on them. Messages the form would show are collected and
// fetched with takeShown, which hands over each one once, so every check sees just what came up
// since the last.
class InputDataViewsTest : public ScenarioEditorTest {
protected:
    static kelb::InputDataViews* views(TfrmScenarios& form) {
        // findChild gives null when the form has no such child.
        return form.findChild<kelb::InputDataViews*>();
    }
    /// "Plot Contours" of the scattered points pressed on their contour page; the views.
    static kelb::InputDataViews* plotScatContours(TfrmScenarios& form) {
        // The pages are turned to before the click, so the plot is drawn on the page a user would
        // have open.
        form.PageControl1->setCurrentWidget(form.tsPredPoints);
        form.PageControl4->setCurrentWidget(form.tabScat);
        form.PageControl9->setCurrentWidget(form.tsScatContours);
        kelb::InputDataViews* v = views(form);
        v->btnPlotScatContours->click();
        return v;
    }

    static QString pictureFolder() {
        const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/scenarios");
        // mkpath also succeeds when the folder is already there, so this can run for each picture.
        QDir().mkpath(folder);
        return folder;
    }
    static void save(QWidget* view, const QString& name) {
        // Pending layout and paint events are handled first; otherwise the picture could show the
        // widget as it was before the last change.
        QApplication::processEvents();
        EXPECT_TRUE(view->grab().save(pictureFolder() + "/" + name + ".png"));
    }
    static QString cell(TfrmScenarios& form, int row, int column) {
        const QTableWidgetItem* item = form.StringGrid1->item(row, column);
        // A cell that was never filled has no item and reads as empty text, so a missing cell
        // fails a comparison instead of crashing the test.
        return item ? item->text() : QString();
    }
    /// Eight weekly dynamic subsidence measurements of point \p point, from 200 before the face
    /// to 220 past it: \p su of the week's number (0 to 7), by default a trough coming in.
    void addDynamicMeasurements(
        int sc, int point, const std::function<double(int week)>& su = [](int k) {
            // A logistic curve over the distance to the face: about -0.03 in week 0 at -200, -0.5
            // where the face passes, and about -0.98 in week 7 at 220.
            return -1.0 / (1.0 + std::exp(-(-200.0 + 60.0 * k) / 60.0));
        }) {
        // Date and distance rise together, 7 days and 60 units a row, so sorting by either gives
        // the same curve.
        for (int k = 0; k < 8; ++k)
            insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
                   {{"SPD_SC_ID", sc},
                    {"SPD_SP_ID", point},
                    {"SPD_ACTIVE_OPT", 1},
                    {"SPD_DATE", QDate(2021, 3, 1).addDays(7 * k)},
                    {"SPD_DIST_TO_FACE", -200.0 + 60.0 * k},
                    {"SPD_SU", su(k)}});
    }
    /// A grid of `columns` x `rows` nodes made by its definition at elevation 0.
    int definedGrid(int sc, const QString& code, int columns, int rows) {
        // Only the definition is inserted here. Both ends of a range carry a node, so with a step
        // of 1 the maximum is the count less one: 8 columns run from 0 to 7.
        const int gp = insert("GRID_POINTS", "GP_ID",
                              {{"GP_SC_ID", sc},
                               {"GP_CODE", code},
                               {"GP_ACTIVE_OPT", 1},
                               {"GP_XMIN", 0.0},
                               {"GP_XMAX", double(columns - 1)},
                               {"GP_XSTEP", 1.0},
                               {"GP_YMIN", 0.0},
                               {"GP_YMAX", double(rows - 1)},
                               {"GP_YSTEP", 1.0},
                               {"GP_ELEVATION_AVG", 0.0}});
        // The stored procedure makes the nodes inside the database, which spares the test a
        // statement for each of the 64,000 nodes.
        exec(QStringLiteral("execute procedure Set_Grid_avg_elev (%1, %2)").arg(gp).arg(sc));
        return gp;
    }
};

TEST_F(InputDataViewsTest, TheElevationTableShowsTheGridAsStored) {
    const int sc = addScenario("S1", 0, 0);
    // The bounds match the 3 x 2 nodes: 0 to 20 by 10 is three columns, 0 to 10 by 10 is two rows.
    const int gp = addGrid(sc, "G1", 3, 2, 0, 0, 10, 0,
                           {{"GP_XMIN", 0.0},
                            {"GP_XMAX", 20.0},
                            {"GP_XSTEP", 10.0},
                            {"GP_YMIN", 0.0},
                            {"GP_YMAX", 10.0},
                            {"GP_YSTEP", 10.0}});
    exec(QStringLiteral(
             "update GRID_POINT_DETAILS set GPD_Z = 100 * GPD_ROW + GPD_COL + 0.456 where GPD_GP_ID = %1")
             .arg(gp));
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = null where GPD_GP_ID = %1 and GPD_COL = 3 and "
                        "GPD_ROW = 2")
             .arg(gp));
    auto form = openEditor();
    kelb::InputDataViews* v = views(*form);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->chkYminBottom->isChecked());
    // The decimals are the grid's: changed here, stored by "Show Grid".
    v->dbGP_DECIMALS->setValue(2);
    // Changing the spin box puts the grid's dataset into edit state, and the button has to post
    // that edit before it builds the table.
    EXPECT_TRUE(editing(form->QGP));
    v->btnShowGrid->click();
    EXPECT_FALSE(editing(form->QGP));
    // The value is read back from the database, which proves that it was stored and not merely
    // shown.
    EXPECT_EQ(scalar(QStringLiteral("select GP_DECIMALS from GRID_POINTS where GP_ID = %1").arg(gp)), 2);
    EXPECT_EQ(form->StringGrid1->rowCount(), 3);
    EXPECT_EQ(form->StringGrid1->columnCount(), 4);
    EXPECT_EQ(cell(*form, 0, 0), "No");
    EXPECT_EQ(cell(*form, 0, 3), "3");
    EXPECT_EQ(cell(*form, 2, 0), "2");
    // Row 1, column 1 holds 101.456, and two decimals round it to 101.46. It stands in the last
    // table row because Ymin is at the bottom.
    EXPECT_EQ(cell(*form, 2, 1), "101.46");
    EXPECT_EQ(cell(*form, 1, 3), "N");
    // The click alone turns the table round, without "Show Grid". The node without elevation,
    // GPD_ROW 2, moves from table row 1 to row 2.
    v->chkYminBottom->click();
    EXPECT_EQ(cell(*form, 1, 1), "101.46");
    EXPECT_EQ(cell(*form, 2, 3), "N");
    save(form->StringGrid1, "elevation_table");

    // Zoom: 10 pixels a step, never below 10.
    v->btnZoomIn->click();
    EXPECT_EQ(form->StringGrid1->horizontalHeader()->defaultSectionSize(), 60);
    // Eight steps of 10 from 60 would end at -20, so the width has to stop at 10 on the way.
    for (int i = 0; i < 8; ++i)
        v->btnZoomOut->click();
    // The stored width and the header's real section size are both checked, since the two must
    // stay in step.
    EXPECT_EQ(v->ColumnWidth, 10);
    EXPECT_EQ(form->StringGrid1->horizontalHeader()->defaultSectionSize(), 10);
    EXPECT_TRUE(takeShown().isEmpty());

    // Another scenario clears the table.
    addScenario("S2", 0, 0);
    // The open form learns of S2 only after its datasets are read again, so this comes before the
    // choice.
    form->ReopenDatasets();
    choose(form->cxGrid1, "S2");
    EXPECT_EQ(form->StringGrid1->columnCount(), 0);
    // S2 has no grid, so the button answers with standard message 4 filled in with "Prediction
    // Grid".
    v->btnShowGrid->click();
    EXPECT_EQ(takeShown(), QStringList{kelb::StandardMessageText(4, "Prediction Grid").value()});
}

TEST_F(InputDataViewsTest, GridElevationContoursWithAutomaticAndTypedLevels) {
    const int sc = addScenario("S1", 0, 0);
    // The 41 x 31 nodes, 25 apart, cover 1000 by 750. The hill's centre (500500, 5000375) falls
    // exactly on the middle node, so the highest stored elevation is exactly 380.
    const int gp = addGrid(sc, "G1", 41, 31, 500000, 5000000, 25, 0);
    // A hill, with a hole of missing elevations that the map leaves out.
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = 300 + 80 * exp(-((GPD_X - 500500) * (GPD_X - "
                        "500500) + (GPD_Y - 5000375) * (GPD_Y - 5000375)) / 90000.0) where GPD_GP_ID = %1")
             .arg(gp));
    exec(QStringLiteral(
             "update GRID_POINT_DETAILS set GPD_Z = null where GPD_GP_ID = %1 and GPD_COL between 30 "
             "and 33 and GPD_ROW between 5 and 8")
             .arg(gp));
    auto form = openEditor();
    form->PageControl1->setCurrentWidget(form->tsPredPoints);
    form->PageControl8->setCurrentWidget(form->tsGridContours);
    kelb::InputDataViews* v = views(*form);
    EXPECT_TRUE(v->edtZmin2->isHidden());
    v->btnPlotGridContours->click();
    EXPECT_TRUE(takeShown().isEmpty());
    ASSERT_TRUE(v->grid.map);
    // 41 x 31 = 1271: the count includes the 16 nodes whose elevation was removed.
    EXPECT_EQ(form->lblLoaded->text(), "Points Loaded: 1271");
    EXPECT_EQ(v->chartGridContours->chart()->title(), "Elevation (m)");
    // The lowest elevations are in the corners, 500 and 375 away from the top: 300 + 80 *
    // exp(-390625 / 90000) = 301.04.
    EXPECT_EQ(v->edtZmin2->text(), "301.04");
    EXPECT_EQ(v->edtZmax2->text(), "380.00");
    // A tenth of the range: (380.00 - 301.04) / 10 = 7.896, shown as 7.90.
    EXPECT_EQ(v->edtZInt2->text(), "7.90");
    EXPECT_FALSE(v->grid.map->contours().bands.empty());
    save(v->chartGridContours, "grid_elevation_contours");

    // Typed levels: from 310 to 370 by 20.
    v->chkAutoLevels2->click();
    EXPECT_FALSE(v->edtZmin2->isHidden());
    EXPECT_TRUE(v->edtZmin->isHidden()); // the scattered page keeps its own
    type(v->edtZmin2, "310");
    type(v->edtZmax2, "370");
    type(v->edtZInt2, "20");
    v->chkFillLevels->click();
    // The box is read when the map is drawn.
    EXPECT_TRUE(v->grid.map->filled());
    v->btnPlotGridContours->click();
    // Both typed ends are levels themselves: 310, then steps of 20 up to 370.
    EXPECT_EQ(v->grid.map->contours().levels, (std::vector<double>{310, 330, 350, 370}));
    EXPECT_FALSE(v->grid.map->filled());
    save(v->chartGridContours, "grid_elevation_contour_lines");
    // Zmax not above Zmin keeps the automatic levels and what was typed.
    type(v->edtZmax2, "300");
    v->btnPlotGridContours->click();
    // Zmax 300 lies below Zmin 310. The typed values gave four levels, so more than four shows
    // that the automatic ones were used.
    EXPECT_GT(v->grid.map->contours().levels.size(), 4u);
    EXPECT_EQ(v->edtZmax2->text(), "300");
    // A level that is no number stops the plot with the parser's message.
    type(v->edtZInt2, "abc");
    type(v->edtZmax2, "");
    v->btnPlotGridContours->click();
    EXPECT_EQ(takeShown(), QStringList{"Error: 'abc' is not a valid floating point value"});
    // The emptied Zmax box is filled in again even though the interval stopped the plot.
    EXPECT_FALSE(v->edtZmax2->text().isEmpty());
}

TEST_F(InputDataViewsTest, ContourSizeLimitsOfGridsAndScatteredPoints) {
    const int sc = addScenario("S1", 0, 2);
    definedGrid(sc, "G1", 8, 8000); // 64,000 nodes: contoured
    definedGrid(sc, "G2", 7, 9143); // 64,001: refused
    addPoint(sc, "A", 0, 0, 1.0, 1);
    addPoint(sc, "B", 10, 0, 2.0, 2);
    auto form = openEditor();
    kelb::InputDataViews* v = views(*form);
    choose(form->cxGrid13, "G1");
    v->btnPlotGridContours->click();
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_EQ(form->lblLoaded->text(), "Points Loaded: 64000");
    // All 64,000 elevations are 0, so this also shows that a flat grid still gets a map.
    EXPECT_TRUE(v->grid.map);
    choose(form->cxGrid13, "G2");
    v->btnPlotGridContours->click();
    EXPECT_EQ(takeShown(),
              QStringList{"There are more than 64000 points in this grid and it is too large to be "
                          "contoured by this tool."});
    // Two points are one short of the three that contouring needs, so the plot is refused and no
    // map is made.
    v->btnPlotScatContours->click();
    EXPECT_EQ(takeShown(), QStringList{"More points needed for contouring"});
    EXPECT_FALSE(v->scat.map);
}

TEST_F(InputDataViewsTest, ScatteredPointsOnOneLineSaySoInsteadOfAskingForMorePoints) {
    // A survey line across a panel, as the sample's: many points, all on one line.
    const int sc = addScenario("S1", 0, 1);
    // 49 points at X 750, with Y running from -475 to 725. The count is well above the minimum of
    // three, but points on one line form no triangle, so the refusal has to name that cause. The
    // padded numbers give the codes P01 to P49.
    for (int i = 0; i < 49; ++i)
        addPoint(sc, QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')), 750, -475 + 25.0 * i,
                 400.0 + 0.1 * i, i + 1);
    auto form = openEditor();
    kelb::InputDataViews* v = plotScatContours(*form);
    EXPECT_EQ(takeShown(), QStringList{"The points lie on one line and cannot be contoured."});
    EXPECT_FALSE(v->scat.map);
}

TEST_F(InputDataViewsTest, ScatteredElevationContours) {
    const int sc = addScenario("S1", 0, 1);
    int order = 0;
    // Starts above every elevation made below, so the first point replaces it.
    double lowest = 1e9;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 10; ++j) {
            // The small shifts by j % 3 and i % 4 move the points off straight rows and columns,
            // so they are truly scattered and not a regular grid.
            const double x = 1000 + 37.0 * i + 9.0 * (j % 3), y = 2000 + 41.0 * j + 7.0 * (i % 4);
            const double z = 150 + 0.05 * (x - 1000) - 0.03 * (y - 2000) + 4 * std::sin(x / 60.0);
            lowest = std::min(lowest, z);
            ++order;
            addPoint(sc, QStringLiteral("P%1").arg(order), x, y, z, order);
        }
    // A point without elevation is no point at 0.
    addPoint(sc, "NZ", 1200, 2200, std::nullopt, ++order);
    auto form = openEditor();
    kelb::InputDataViews* v = plotScatContours(*form);
    EXPECT_TRUE(takeShown().isEmpty());
    ASSERT_TRUE(v->scat.map);
    // 12 x 10 points plus the one without elevation, which is counted as loaded but not contoured.
    EXPECT_EQ(form->lblScatLoaded->text(), "Points Loaded: 121");
    // The elevations made here are all well above 0, so a missing one taken as 0 would show up as
    // a Zmin of 0.00.
    EXPECT_EQ(v->edtZmin->text(), QString::number(lowest, 'f', 2));
    save(v->chartScatContours, "scattered_elevation_contours");
    v->chkFilledLevels1->click();
    // On this page the box acts on the drawn map at once, while the grid page reads its box only
    // at the next plot.
    EXPECT_FALSE(v->scat.map->filled());
    // A new opening of the scenario removes the map.
    form->ReopenDatasets();
    EXPECT_FALSE(v->scat.map);
}

TEST_F(InputDataViewsTest, MeasurementChartsOfAProfileAndOfAPoint) {
    const int sc = addScenario("S1", 0, 1);
    int order = 0;
    int last = 0;
    for (int i = 0; i <= 20; ++i) {
        const double x = 50.0 * i;
        // A trough along the profile, deepest at X 500 with -1.2 and fading to about -0.007 at
        // both ends.
        const double su = -1.2 * std::exp(-std::pow((x - 500) / 220.0, 2));
        QVariantMap extra;
        // Points 1, 5, 9, 13 and 17 stay without a measurement, which leaves 16 of the 21 for the
        // chart.
        if (i % 4 != 1)
            extra["SP_SU_MEASURED"] = su;
        // After the loop this holds the id of M20, which gets the dynamic measurements further
        // down.
        last = addPoint(sc, QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')), x, 0.2 * x, 100.0, ++order,
                        extra);
    }
    auto form = openEditor();
    kelb::InputDataViews* v = views(*form);
    form->btnChartScatPoints->click();
    // The scenario is not marked as a profile yet, so the button explains itself instead of
    // drawing.
    EXPECT_EQ(takeShown(), QStringList{"Points should be along a profile for this chart."});
    exec("update SCENARIOS set SC_SP_SCAT_PROFILE_OPT = 1");
    // The option was changed behind the form's back, so the datasets are read again before the
    // second attempt.
    form->ReopenDatasets();
    form->PageControl1->setCurrentWidget(form->tsPredPoints);
    form->PageControl4->setCurrentWidget(form->tabScat);
    form->PageControl9->setCurrentWidget(form->tsScatChartProfile);
    form->btnChartScatPoints->click();
    QChart* chart = v->Chart2->chart();
    // Later lines rely on a drawn chart, so the test stops here if there is no series.
    ASSERT_EQ(chart->series().size(), 1);
    EXPECT_EQ(chart->title(), "Measured Subsidence Movements");
    EXPECT_FALSE(chart->legend()->isVisible());
    EXPECT_EQ(kelb::PointLabelsOf(v->Chart2).size(), 16);
    EXPECT_EQ(kelb::PointLabelsOf(v->Chart2).front(), "M00");
    // The first point stands just below the top of the values: its label is drawn whole too.
    kelb::test::showPageOf(v->Chart2);
    // The page is shown first so that the chart has its real size; the boxes are then compared
    // with the plot area in the same coordinates.
    for (const QRectF& box : kelb::PointMarkBoxesOf(v->Chart2))
        EXPECT_TRUE(chart->plotArea().contains(box));
    save(v->Chart2, "profile_measured_subsidence");

    addDynamicMeasurements(sc, last);
    form->ReopenDatasets();
    // The dynamic chart belongs to the point chosen in the list, and only M20 has dynamic rows.
    choose(form->cxGrid4, "M20");
    form->PageControl9->setCurrentWidget(form->tsScatDefinition);
    form->PageControl10->setCurrentWidget(form->tsChartDynamic);
    form->btnChartDynamicMeas->click();
    ASSERT_EQ(v->chartDynamic->chart()->series().size(), 1);
    EXPECT_EQ(v->chartDynamic->chart()->title(), "Measured Dynamic Subsidence Movements");
    save(v->chartDynamic, "dynamic_measurements");
    EXPECT_TRUE(takeShown().isEmpty());
    // Another point clears the dynamic chart.
    choose(form->cxGrid4, "M19");
    EXPECT_TRUE(v->chartDynamic->chart()->series().isEmpty());
}

TEST_F(InputDataViewsTest, MeasurementsThatReadZeroInTheListsAreAFlatLineAtZero) {
    // Points far beyond the panel: what was measured there is below half a millimetre, which the
    // point lists show as 0.000; the charts show it as the lists do.
    const int sc = addScenario("S1", 0, 1);
    // The option is set before the editor opens, so the profile button draws at once.
    exec("update SCENARIOS set SC_SP_SCAT_PROFILE_OPT = 1");
    int last = 0;
    for (int i = 0; i <= 10; ++i)
        last = addPoint(sc, QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')), 100.0 * i, 0.0, 100.0,
                        i + 1, {{"SP_SU_MEASURED", 0.0004 * std::sin(i)}});
    // The values run from 0 down to -0.0003 in week 7. Like the profile's, which stay within
    // 0.0004 of zero, they are below the 0.0005 at which three decimals would stop reading 0.000.
    addDynamicMeasurements(sc, last, [](int k) { return -0.0003 * k / 7.0; });
    auto form = openEditor();
    kelb::InputDataViews* v = views(*form);
    choose(form->cxGrid4, "F10");
    // One row for each chart: the button that draws it, the list showing the same measurements,
    // the list's field and the number of points expected in both.
    struct Drawn {
        const char* name;
        QChartView* view;
        QPushButton* draw;
        kelb::DataSetList* list;
        const char* field;
        int points;
    };
    for (const Drawn& d :
         {Drawn{"profile", v->Chart2, form->btnChartScatPoints, form->cxGrid5, "SP_SU_MEASURED", 11},
          Drawn{"point_dynamic", v->chartDynamic, form->btnChartDynamicMeas, form->cxGrid6, "SPD_SU", 8}}) {
        SCOPED_TRACE(d.name);
        QAbstractItemModel* list = d.list->view()->model();
        const int measured = d.list->columnOf(d.field);
        // A field that is not in the list gives no valid column, and the texts below could not be
        // read.
        ASSERT_GE(measured, 0);
        ASSERT_EQ(list->rowCount(), d.points);
        // The list is checked first, because its text sets what the chart has to match. A tiny
        // negative value must read 0.000 as well, without a minus sign.
        for (int row = 0; row < list->rowCount(); ++row)
            EXPECT_EQ(list->index(row, measured).data().toString(), "0.000") << row;
        kelb::test::showPageOf(d.view);
        d.draw->click();
        kelb::test::showPageOf(d.view);
        EXPECT_TRUE(takeShown().isEmpty());
        ASSERT_EQ(d.view->chart()->series().size(), 1);
        // The cast gives null for a series of another kind, so the points are read only after the
        // check.
        auto* series = qobject_cast<QXYSeries*>(d.view->chart()->series().front());
        ASSERT_TRUE(series);
        ASSERT_EQ(series->count(), d.points);
        QList<double> drawn;
        for (const QPointF& p : series->points())
            drawn << p.y();
        // The comparison with 0.0 is exact: a stored -0.0003 has to be rounded before it reaches
        // the series, not just in its label.
        EXPECT_EQ(drawn, QList<double>(d.points, 0.0));
        const QStringList labels = kelb::test::valueAxisLabels(d.view);
        ASSERT_GE(labels.size(), 3) << labels.join(" ").toStdString();
        EXPECT_EQ(kelb::test::misreadLabels(labels, 3), QStringList()) << labels.join(" ").toStdString();
        // A flat line has no range of its own, so the axis must be given one wide enough for
        // neighbouring labels to differ at three decimals. With too narrow a range several labels
        // would read 0.000.
        EXPECT_EQ(labels.count(QStringLiteral("0.000")), 1) << labels.join(" ").toStdString();
        save(d.view, QStringLiteral("%1_reads_zero").arg(d.name));
    }
}

} // namespace

namespace {

TEST_F(InputDataViewsTest, EveryChartShowsItsAxisTextsWhole) {
    const int sc = addScenario("S1", 0, 2);
    exec("update SCENARIOS set SC_SP_SCAT_PROFILE_OPT = 1");
    const int gp = addGrid(sc, "G1", 21, 11, 500000, 5000000, 50, 0);
    // The product of column and row makes the surface uneven, from about 351 to 581, so the
    // contour chart has real levels and labels to place.
    exec(QStringLiteral("update GRID_POINT_DETAILS set GPD_Z = 300 + GPD_X / 10000.0 + GPD_COL * GPD_ROW "
                        "where GPD_GP_ID = %1")
             .arg(gp));
    int last = 0;
    for (int i = 0; i <= 20; ++i) {
        const double x = 50.0 * i;
        // Every second point is moved 30 off the line Y = 0.2 X. The same points can then serve
        // the profile chart and still form triangles for the contour plot.
        last = addPoint(sc, QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')), x, 0.2 * x + 30 * (i % 2),
                        100.0 + i, i + 1,
                        {{"SP_SU_MEASURED", -1.2 * std::exp(-std::pow((x - 500) / 220.0, 2))}});
    }
    addDynamicMeasurements(sc, last);
    auto form = std::make_unique<TfrmScenarios>(*context);
    // The size is taken before the form is shown, so it is the size the form opens with.
    const QSize opening = form->size();
    form->show();
    QApplication::processEvents();
    kelb::InputDataViews* v = views(*form);
    // Only M20 has dynamic measurements, so it must be the chosen point before the last chart is
    // drawn.
    choose(form->cxGrid4, "M20");
    struct Drawn {
        const char* name;
        QChartView* view;
        QPushButton* draw;
    };
    const Drawn charts[] = {{"grid_contours", v->chartGridContours, v->btnPlotGridContours},
                            {"point_contours", v->chartScatContours, v->btnPlotScatContours},
                            {"profile", v->Chart2, form->btnChartScatPoints},
                            {"point_dynamic", v->chartDynamic, form->btnChartDynamicMeas}};
    for (const Drawn& d : charts) {
        // Each page is shown before its button is pressed, so the chart is drawn in a view that is
        // laid out.
        kelb::test::showPageOf(d.view);
        d.draw->click();
    }
    // A refused chart would leave a message here, and the text checks below would then run on an
    // empty view.
    EXPECT_TRUE(takeShown().isEmpty());
    std::vector<kelb::test::NamedChart> named;
    for (const Drawn& d : charts)
        named.push_back({d.name, d.view});
    // The texts are checked at two form sizes, the one it opens with and 1366 x 728, because the
    // room for axis texts changes with the size.
    kelb::test::expectChartTextsWhole(form.get(), named, {opening, QSize(1366, 728)}, pictureFolder());
}

} // namespace
