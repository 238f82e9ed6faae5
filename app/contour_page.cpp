// The contour map pages' shared controls and drawing.
#include "app/contour_page.h"

#include "app/ErrorH.h"
#include "app/chart_views.h"
#include "app/kelb_globals.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace kelb {

namespace {

// Sets up the controls of a contour map page and draws and rescales its map, with all state kept
// in the ContourMapPage handed to each step. To draw, ResetContourChart empties the chart,
// AddContourAxes supplies the axes, AddContourExtent ranges them and stores the extent, and
// ShowContourMap adds the map. That order matters, because the final fit reads the stored extent.
// Later size changes arrive through FollowContourBack and RefitContourMap, or through the chart's
// own geometry signal, and end in FitContourMap.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// The front panel is a plain child of the back panel, which gets no layout. Its size therefore
// comes from FollowContourBack, and the caller puts the chart into the returned layout.
QVBoxLayout* CreateContourPanels(ContourMapPage& page, QWidget* tab) {
    page.pnlBack = new QWidget(tab);
    page.pnlBack->setAutoFillBackground(true);
    page.pnlFront = new QWidget(page.pnlBack);
    auto* frontLayout = new QVBoxLayout(page.pnlFront);
    frontLayout->setContentsMargins(0, 0, 0, 0);
    return frontLayout;
}

QGroupBox* CreateContourLevels(ContourMapPage& page, QWidget* tab, const QString& suffix) {
    auto* levels = new QGroupBox(s("Contour Levels"), tab);
    auto* box = new QGridLayout(levels);
    page.chkAuto = new QCheckBox(s("Auto"), levels);
    page.chkAuto->setObjectName(s("chkAutoLevels") + suffix);
    page.chkAuto->setChecked(true);
    page.lblZmin = new QLabel(s("Zmin"), levels);
    page.lblZmax = new QLabel(s("Zmax"), levels);
    page.lblZInt = new QLabel(s("Z-Interval"), levels);
    page.edtZmin = new QLineEdit(levels);
    page.edtZmin->setObjectName(s("edtZmin") + suffix);
    page.edtZmax = new QLineEdit(levels);
    page.edtZmax->setObjectName(s("edtZmax") + suffix);
    page.edtZInt = new QLineEdit(levels);
    page.edtZInt->setObjectName(s("edtZInt") + suffix);
    box->addWidget(page.chkAuto, 0, 0, 1, 2);
    box->addWidget(page.lblZmin, 1, 0);
    box->addWidget(page.edtZmin, 1, 1);
    box->addWidget(page.lblZmax, 2, 0);
    box->addWidget(page.edtZmax, 2, 1);
    box->addWidget(page.lblZInt, 3, 0);
    box->addWidget(page.edtZInt, 3, 1);
    return levels;
}

// CreateContourLevels ticks "Auto" but leaves the edits visible and connects nothing, so this has
// to run once after creation and again after each change of the box.
void ShowContourLevelEdits(ContourMapPage& page) {
    const bool manual = !page.chkAuto->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{page.lblZmin, page.lblZmax, page.lblZInt, page.edtZmin,
                                                      page.edtZmax, page.edtZInt})
        w->setVisible(manual);
}

void ResetContourLevelBox(ContourMapPage& page) {
    page.chkAuto->setChecked(true);
    page.edtZmin->clear();
    page.edtZmax->clear();
    page.edtZInt->clear();
}

// The pointer is nulled with the deletion because RefitContourMap and the geometry handler take a
// non-null map as one they may fit. Axes stay on the chart; ResetContourChart removes those.
void ClearContourMap(ContourMapPage& page) {
    delete page.map;
    page.map = nullptr;
    page.chart->chart()->removeAllSeries();
}

// Meant for an event filter: true tells the caller that the front panel has just been resized, so
// a refit can follow. Other events and other watched objects give false.
bool FollowContourBack(ContourMapPage& page, QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Resize || watched != page.pnlBack)
        return false;
    page.pnlFront->setGeometry(page.pnlBack->contentsRect());
    return true;
}

void FitContourMap(ContourMapPage& page) {
    QChart* chart = page.chart->chart();
    FitEqualAxisScales(chart, page.extent);
    // The geometry handler in ShowContourMap compares against this size, so it has to be recorded
    // with each fit.
    page.fittedSize = chart->size();
}

void RefitContourMap(ContourMapPage& page, const char* handlerName, const KelbGlobals& globals,
                     DebugLog& log) {
    if (!page.map)
        return;
    if (globals.CfgDebug)
        log.WriteDebugLog(s(handlerName));
    FitContourMap(page);
}

QChart* ResetContourChart(ContourMapPage& page, const QString& title) {
    ClearContourMap(page);
    QChart* chart = page.chart->chart();
    // axes() returns a list of its own, so removing axes while looping is fine. removeAxis() hands
    // ownership back to the caller, hence the delete.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setPlotArea(QRectF()); // laid out by the chart again until a map is fitted
    UseChartRoom(chart);
    chart->setTitle(title);
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->setVisible(false);
    return chart;
}

// The axes get no range here; it comes from the series that AddContourExtent attaches. The chart
// owns both axes.
ContourAxes AddContourAxes(QChart* chart, const QString& lengthCaption) {
    ContourAxes axes{new QValueAxis(chart), new QValueAxis(chart)};
    axes.x->setTitleText(s("X-Coordinate") + lengthCaption);
    axes.y->setTitleText(s("Y-Coordinate") + lengthCaption);
    axes.x->setGridLineVisible(false);
    axes.y->setGridLineVisible(false);
    chart->addAxis(axes.x, Qt::AlignBottom);
    chart->addAxis(axes.y, Qt::AlignLeft);
    return axes;
}

// Needs at least one point, and y at least as long as x, because the loop indexes both by x's
// size. Points (0,3), (10,1) and (5,8) give the corners (0,1) and (10,8).
void AddContourExtent(ContourMapPage& page, const ContourAxes& axes, std::span<const double> x,
                      std::span<const double> y) {
    QChart* chart = page.chart->chart();
    double xmin = x[0], xmax = xmin, ymin = y[0], ymax = ymin;
    for (std::size_t i = 0; i < x.size(); ++i) {
        xmin = std::min(xmin, x[i]);
        xmax = std::max(xmax, x[i]);
        ymin = std::min(ymin, y[i]);
        ymax = std::max(ymax, y[i]);
    }
    auto* extent = new QScatterSeries(chart);
    extent->append({QPointF(xmin, ymin), QPointF(xmax, ymax)});
    extent->setMarkerSize(0.1);
    extent->setColor(Qt::transparent);
    extent->setBorderColor(Qt::transparent);
    // A series must belong to the chart before axes can be attached to it.
    chart->addSeries(extent);
    extent->attachAxis(axes.x);
    extent->attachAxis(axes.y);
    page.extent[0] = xmin;
    page.extent[1] = ymin;
    page.extent[2] = xmax;
    page.extent[3] = ymax;
}

// Overwrites page.map without deleting it, so an earlier map must be cleared first. The page must
// outlive the map, since the handler below holds a reference to it; deleting the map ends that
// connection.
void ShowContourMap(ContourMapPage& page, plat::contour::ContourSet set, const QString& valueFormat,
                    std::span<const plat::contour::PaletteColour> palette) {
    QChart* chart = page.chart->chart();
    page.map = new ContourMapItem(chart, palette);
    // A chart resized while its page was hidden gets its size only when shown, after the back
    // panel's resize: the map is fitted then, once, after the chart's own layout.
    QObject::connect(
        chart, &QGraphicsWidget::geometryChanged, page.map,
        [&page] {
            // A signal that leaves the size as last fitted, such as a mere move, causes no second
            // fit.
            if (page.map && page.chart->chart()->size() != page.fittedSize)
                FitContourMap(page);
        },
        Qt::QueuedConnection);
    page.map->setFilled(page.chkFilled->isChecked());
    page.map->setContours(std::move(set), valueFormat);
    FitContourMap(page);
}

} // namespace kelb
