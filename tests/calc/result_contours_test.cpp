// The contour maps on the calculation form, headless: levels in the edits, filled switch, equal
// axis scales, holes, size checks, with a picture of each map saved for a person.
#include "calc/result_contours.h"

#include "app/radio_group.h"
#include "calc/final_run.h"
#include "calc/result_charts.h"

#include "tests/calc/result_pages_fixture.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using kelb::ResultContours;

namespace {

class ResultContoursTest : public kelb::test::ResultPagesTest {
protected:
    ResultContours* contours(TfrmCalculate& form) { return form.findChild<ResultContours*>(); }

    // Map units per pixel along X and along Y.
    static std::pair<double, double> scales(QChartView* view) {
        QValueAxis *x = nullptr, *y = nullptr;
        for (QAbstractAxis* a : view->chart()->axes())
            (a->orientation() == Qt::Horizontal ? x : y) = qobject_cast<QValueAxis*>(a);
        const QRectF plot = view->chart()->plotArea();
        if (!x || !y || plot.width() <= 0 || plot.height() <= 0)
            return {0, 0};
        return {(x->max() - x->min()) / plot.width(), (y->max() - y->min()) / plot.height()};
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    void save(QChartView* view, const char* name) {
        settle();
        EXPECT_TRUE(view->grab().save(pictureFolder() + "/" + name + ".png"));
    }
    /// The form with the scenario \p code chosen and the final results' contour page of
    /// \p contoursPage (of \p pages) shown and laid out.
    std::unique_ptr<TfrmCalculate> openOnContours(const QString& code, QTabWidget* TfrmCalculate::*pages,
                                                  QWidget* TfrmCalculate::*contoursPage) {
        auto form = openForm();
        selectScenario(*form, code);
        form->PageControl1->setCurrentWidget(form->tsFinalResults);
        ((*form).*pages)->setCurrentWidget((*form).*contoursPage);
        settle();
        return form;
    }
    std::unique_ptr<TfrmCalculate> openOnGridContours() {
        return openOnContours("GRID", &TfrmCalculate::PageControl4, &TfrmCalculate::tsGridContours);
    }
    std::unique_ptr<TfrmCalculate> openOnScatContours() {
        return openOnContours("SCAT", &TfrmCalculate::PageControl3, &TfrmCalculate::tsScatContours);
    }
};

} // namespace

TEST_F(ResultContoursTest, GridMapWithAutomaticLevelsEqualScalesAndAHole) {
    addGridResults();
    auto form = openOnGridContours();
    ResultContours* c = contours(*form);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->chkAutoLevels2->isChecked());
    EXPECT_FALSE(c->edtZmin2->isVisible());
    c->btnPlotContoursGrid->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    ASSERT_TRUE(c->grid.map);
    EXPECT_EQ(form->chartGridContours->chart()->title(), "Subsidence (m)");
    EXPECT_TRUE(c->edtZmax2->text().startsWith("-0.00")) << c->edtZmax2->text().toStdString();
    EXPECT_TRUE(c->edtZmin2->text().startsWith("-2.")) << c->edtZmin2->text().toStdString();
    EXPECT_EQ(form->lblLoadFinalGrid->text(), "Loaded: 1271");
    EXPECT_FALSE(c->grid.map->contours().bands.empty());
    settle();
    const auto [sx, sy] = scales(form->chartGridContours);
    ASSERT_GT(sx, 0);
    EXPECT_NEAR(sx / sy, 1.0, 0.01);
    save(form->chartGridContours, "contours_grid_filled");

    c->chkFilledLevels2->setChecked(false);
    EXPECT_FALSE(c->grid.map->filled());
    save(form->chartGridContours, "contours_grid_lines");
    EXPECT_GT(c->grid.map->labelCount(), 0);
}

TEST_F(ResultContoursTest, ManualLevelsFromTheEdits) {
    addGridResults();
    auto form = openForm();
    selectScenario(*form, "GRID");
    ResultContours* c = contours(*form);
    c->chkAutoLevels2->setChecked(false);
    EXPECT_FALSE(c->edtZmin2->isHidden());
    c->edtZmin2->setText("-2");
    c->edtZmax2->setText("0");
    c->edtZInt2->setText("0.5");
    c->cxSEInt2->setValue(-2);
    c->btnPlotContoursGrid->click();
    ASSERT_TRUE(c->grid.map);
    EXPECT_EQ(c->grid.map->contours().levels, (std::vector<double>{-2, -1.5, -1, -0.5, 0}));
    EXPECT_EQ(c->edtZmin2->text(), "-2");
    // A level edit without a number is reported; nothing is drawn.
    c->edtZmin2->setText("abc");
    c->btnPlotContoursGrid->click();
    EXPECT_EQ(dialogs.texts().value(0), "Error: 'abc' is not a valid floating point value");
    // A new scenario resets the boxes and removes the map.
    form->RefreshDatasets();
    selectScenario(*form, "GRID");
    EXPECT_TRUE(c->chkAutoLevels2->isChecked());
    EXPECT_TRUE(c->edtZmin2->text().isEmpty());
    EXPECT_FALSE(c->grid.map);
}

TEST_F(ResultContoursTest, ScatteredMapAndItsPointCountChecks) {
    addScatteredResults();
    // Spread the points over an area so they span triangles.
    exec(QString("update SCAT_POINTS set SP_Y = mod(SP_ORDER, 5) * 150.0, SP_X = SP_ORDER * 40.0 where "
                 "SP_SC_ID = %1")
             .arg(scatScenario));
    auto form = openOnScatContours();
    ResultContours* c = contours(*form);
    c->RGIScatContours->setItemIndex(7);
    c->btnPlotContoursScat->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    ASSERT_TRUE(c->scat.map);
    EXPECT_EQ(form->chartScatContours->chart()->title(), "Slope X (%)");
    settle();
    const auto [sx, sy] = scales(form->chartScatContours);
    EXPECT_NEAR(sx / sy, 1.0, 0.01);
    save(form->chartScatContours, "contours_scattered");

    exec(QString("update SCAT_POINTS set SP_ACTIVE_OPT = 0 where SP_SC_ID = %1 and SP_ORDER > 2")
             .arg(scatScenario));
    form->RefreshDatasets();
    selectScenario(*form, "SCAT");
    c->btnPlotContoursScat->click();
    EXPECT_EQ(dialogs.texts().value(0), "More points needed for contouring");
    EXPECT_FALSE(c->scat.map);
}

TEST_F(ResultContoursTest, APlotThatWouldDrawNoMapSaysWhy) {
    addScatteredResults(); // a profile: every point on one line
    addGridResults();
    auto form = openOnScatContours();
    ResultContours* c = contours(*form);
    c->btnPlotContoursScat->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"The points lie on one line and cannot be contoured."});
    EXPECT_FALSE(c->scat.map);

    // A quantity the run left without values.
    dialogs.clearShown();
    exec(QString("update SCAT_POINTS set SP_Y = mod(SP_ORDER, 5) * 150.0, SP_EY = null where SP_SC_ID = %1")
             .arg(scatScenario));
    c->RGIScatContours->setItemIndex(11);
    c->btnPlotContoursScat->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"There are no calculated values of this quantity to contour."});
    EXPECT_FALSE(c->scat.map);

    // A grid of one row of nodes.
    dialogs.clearShown();
    exec(QString("delete from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_ROW > 1").arg(gridId));
    selectScenario(*form, "GRID");
    form->PageControl4->setCurrentWidget(form->tsGridContours);
    c->btnPlotContoursGrid->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"The points lie on one line and cannot be contoured."});
    EXPECT_FALSE(c->grid.map);
}

TEST_F(ResultContoursTest, TooLargeGridIsRefused) {
    addGridResults();
    exec(QString("update GRID_POINTS set GP_GPD_NO_POINTS = 64001 where GP_ID = %1").arg(gridId));
    auto form = openForm();
    selectScenario(*form, "GRID");
    contours(*form)->btnPlotContoursGrid->click();
    EXPECT_EQ(dialogs.texts().value(0), QString(kelb::kGridTooLargeMessage));
}

TEST_F(ResultContoursTest, ScalesStayEqualWhenTheFormIsResized) {
    addGridResults();
    auto form = openOnGridContours();
    ResultContours* c = contours(*form);
    c->btnPlotContoursGrid->click();
    for (const QSize size : {QSize(1600, 700), QSize(900, 1000)}) {
        form->resize(size);
        settle();
        const auto [sx, sy] = scales(form->chartGridContours);
        ASSERT_GT(sx, 0);
        EXPECT_NEAR(sx / sy, 1.0, 0.01) << size.width() << "x" << size.height();
        EXPECT_LE(c->pnlGridFront->width(), c->pnlGridBack->width());
    }
    save(form->chartGridContours, "contours_grid_resized");
}

namespace {

// A long narrow panel under a wide grid: the map's axis labels change width with the scales,
// which is what used to set the fitting of the scales off again from inside itself.
class ResultContoursRunTest : public ResultContoursTest {
protected:
    void addNarrowPanelRun() {
        gridScenario = addScenario("GRID", 0, 0);
        addRect(gridScenario, "R1", 0, 1500, 0, 250, {{"RP_EXTR_THICKNESS", 2.5}});
        gridId = addGridWithExtent(gridScenario, "G1", 101, 51, -500, -500, 25, 400);
        const kelb::FinalRunResult r = kelb::RunFinalCalculation(db(), gridScenario, {});
        ASSERT_TRUE(r.completed) << r.abortMessage.toStdString();
    }
};

} // namespace

TEST_F(ResultContoursRunTest, EnlargingTheFormWithAPlottedMapKeepsItRunning) {
    addNarrowPanelRun();
    auto form = openOnGridContours();
    form->resize(1200, 780);
    settle();
    ResultContours* c = contours(*form);
    c->btnPlotContoursGrid->click();
    ASSERT_TRUE(c->grid.map);
    settle();
    // The resize runs in a child process with a bounded stack and time, so a scale fitting that
    // feeds itself ends there instead of taking this program (or the machine) with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto resizeAndCheck = [&] {
        rlimit stack{};
        getrlimit(RLIMIT_STACK, &stack);
        stack.rlim_cur = std::min<rlim_t>(stack.rlim_cur, 8 << 20);
        setrlimit(RLIMIT_STACK, &stack);
        alarm(60);
        form->resize(1260, 820);
        settle();
        const auto [sx, sy] = scales(form->chartGridContours);
        std::_Exit(sx > 0 && std::abs(sx / sy - 1.0) < 0.01 ? 0 : 1);
    };
    EXPECT_EXIT(resizeAndCheck(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ResultContoursRunTest, TheMapFillsItsViewAtEverySize) {
    addNarrowPanelRun();
    auto form = openOnGridContours();
    ResultContours* c = contours(*form);
    QChartView* view = form->chartGridContours;
    double lastWidth = 0;
    for (const QSize size : {QSize(1200, 780), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        form->resize(size);
        settle();
        if (!c->grid.map)
            c->btnPlotContoursGrid->click();
        settle();
        ASSERT_TRUE(c->grid.map);
        const QRectF plot = view->chart()->plotArea();
        // The view takes its panel's room, and the map the view's (less its labels and titles)
        // in one direction at least, at the proportions of the grid.
        EXPECT_GE(view->width(), c->pnlGridBack->contentsRect().width() - 2);
        EXPECT_GE(view->height(), c->pnlGridBack->contentsRect().height() - 2);
        EXPECT_NEAR(plot.height() / plot.width(), 1250.0 / 2500.0, 0.005);
        EXPECT_TRUE(plot.width() >= view->width() - 120 || plot.height() >= view->height() - 120)
            << plot.width() << "x" << plot.height() << " in " << view->width() << "x" << view->height();
        EXPECT_TRUE(view->rect().contains(plot.toRect()));
        EXPECT_GT(plot.width(), lastWidth);
        lastWidth = plot.width();
        EXPECT_TRUE(form->grab().save(
            pictureFolder() +
            QString("/contours_narrow_panel_%1x%2.png").arg(size.width()).arg(size.height())));
    }
    // The slope map's lines, for a person to look at: the far field draws none.
    c->RGIGridContours->setItemIndex(4);
    c->chkFilledLevels2->setChecked(false);
    c->btnPlotContoursGrid->click();
    save(view, "contours_narrow_panel_slope_lines");
    c->chkFilledLevels2->setChecked(true);
    save(view, "contours_narrow_panel_slope_filled");
}

namespace {

/// Distance from \p p to the segment from \p a to \p b.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0) : 0.0;
    const QPointF foot = a + t * d;
    return std::hypot(p.x() - foot.x(), p.y() - foot.y());
}

/// Distance from \p p to the nearest line of \p level (infinite when the level draws none).
double distanceToLevel(const plat::contour::ContourSet& set, double level, const QPointF& p) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const plat::contour::LevelLines& lines : set.lines) {
        if (lines.level != level)
            continue;
        for (const plat::contour::Polyline& line : lines.polylines) {
            const qsizetype n = line.points.size();
            for (qsizetype i = 0; i + 1 < n + (line.closed ? 1 : 0); ++i)
                nearest = std::min(nearest, distanceToSegment(p, line.points[i], line.points[(i + 1) % n]));
        }
    }
    return nearest;
}

/// The middles of the pieces of band outlines, inside the map's rectangle \p outline, that run
/// along no line of their band's two levels: the edges of bands that no contour line draws.
std::vector<QPointF> bandEdgesWithoutLine(const plat::contour::ContourSet& set, const QRectF& outline) {
    const double tolerance = 0.01;
    const auto onOutline = [&](const QPointF& a, const QPointF& b) {
        const auto same = [&](double u, double v, double w) {
            return std::abs(u - w) < tolerance && std::abs(v - w) < tolerance;
        };
        return same(a.x(), b.x(), outline.left()) || same(a.x(), b.x(), outline.right()) ||
               same(a.y(), b.y(), outline.top()) || same(a.y(), b.y(), outline.bottom());
    };
    std::vector<QPointF> found;
    for (const plat::contour::Band& band : set.bands)
        for (const plat::contour::BandPolygon& polygon : band.polygons) {
            std::vector<QList<QPointF>> rings = polygon.holes;
            rings.push_back(polygon.outer);
            for (const QList<QPointF>& ring : rings)
                for (qsizetype i = 0; i < ring.size(); ++i) {
                    const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
                    if (onOutline(a, b))
                        continue;
                    const QPointF middle = (a + b) / 2;
                    if (std::min(distanceToLevel(set, band.lower, middle),
                                 distanceToLevel(set, band.upper, middle)) > tolerance)
                        found.push_back(middle);
                }
        }
    return found;
}

} // namespace

TEST_F(ResultContoursTest, TheSamplesSlopeAndStrainMapsEdgeEveryBandWithALine) {
    ASSERT_NO_FATAL_FAILURE(calculateTheSampleLW1());
    auto form = openOnContours("LW1", &TfrmCalculate::PageControl4, &TfrmCalculate::tsGridContours);
    ResultContours* c = contours(*form);
    // The sample's grid: X from -400 to 1900, Y from -475 to 725.
    const QRectF outline(QPointF(-400, -475), QPointF(1900, 725));
    for (const auto& [index, name] : {std::pair{4, "slope_x"}, std::pair{7, "strain_x"}}) {
        SCOPED_TRACE(name);
        c->RGIGridContours->setItemIndex(index);
        c->btnPlotContoursGrid->click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
        ASSERT_TRUE(c->grid.map);
        const plat::contour::ContourSet& set = c->grid.map->contours();
        const std::vector<QPointF> unlined = bandEdgesWithoutLine(set, outline);
        EXPECT_TRUE(unlined.empty()) << unlined.size() << " pieces, the first at (" << unlined.front().x()
                                     << ", " << unlined.front().y() << ")";
        save(form->chartGridContours, (std::string("sample_") + name).c_str());
        if (index == 7) {
            // The strain changes its sign over the panel's ends, in a step of a few metres.
            EXPECT_LT(distanceToLevel(set, 0.0, QPointF(0, 125)), 25.0);
            EXPECT_LT(distanceToLevel(set, 0.0, QPointF(1500, 125)), 25.0);
        }
    }
}
