// The contour maps of the calculation form, drawn on the plot area of Qt Charts.
#include "calc/result_contours.h"

#include <QPlainTextEdit>

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calc/calculate.h"
#include "calc/result_charts.h"
#include "platform/contour/contour_labels.h"
#include "platform/contour/contour_levels.h"
#include "platform/db/query.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/wait_cursor.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QValueAxis>

#include <cmath>

namespace kelb {

namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

using plat::ui::WaitCursor;

// Shows the load counter in the page's label.
class LoadFeedback : public plat::Feedback {
public:
    explicit LoadFeedback(QLabel* label) : mLabel(label) {}

protected:
    void onProgressText(const QString& text) override {
        if (mLabel)
            mLabel->setText(text);
    }

private:
    QLabel* mLabel;
};

QColor colour(const plat::contour::PaletteColour& c) {
    return QColor(c.red, c.green, c.blue);
}

void valueAxes(QChart* chart, QValueAxis*& x, QValueAxis*& y) {
    x = y = nullptr;
    for (QAbstractAxis* axis : chart->axes())
        (axis->orientation() == Qt::Horizontal ? x : y) = qobject_cast<QValueAxis*>(axis);
}

} // namespace

ContourMapItem::ContourMapItem(QChart* chart) : QGraphicsObject(chart), mChart(chart) {
    setZValue(1); // above the plot background, below the axes' labels outside the plot area
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        prepareGeometryChange();
        update();
    });
}

void ContourMapItem::setContours(plat::contour::ContourSet set, const QString& valueFormat) {
    mSet = std::move(set);
    mFormat = valueFormat;
    update();
}

void ContourMapItem::setFilled(bool filled) {
    mFilled = filled;
    update();
}

QRectF ContourMapItem::boundingRect() const {
    return mChart->plotArea();
}

QTransform ContourMapItem::dataToScene() const {
    QValueAxis *ax = nullptr, *ay = nullptr;
    valueAxes(mChart, ax, ay);
    const QRectF plot = mChart->plotArea();
    if (!ax || !ay || ax->max() <= ax->min() || ay->max() <= ay->min())
        return {};
    const double sx = plot.width() / (ax->max() - ax->min());
    const double sy = plot.height() / (ay->max() - ay->min());
    // x' = left + (x - xmin) * sx; y' = bottom - (y - ymin) * sy
    return QTransform(sx, 0, 0, -sy, plot.left() - ax->min() * sx, plot.bottom() + ay->min() * sy);
}

void ContourMapItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QTransform t = dataToScene();
    if (t.isIdentity())
        return;
    painter->save();
    painter->setClipRect(mChart->plotArea());
    painter->setRenderHint(QPainter::Antialiasing, true);
    const auto& palette = plat::contour::kResultContourPalette;
    if (mFilled) {
        const int count = int(mSet.bands.size());
        for (const plat::contour::Band& band : mSet.bands) {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (const plat::contour::BandPolygon& polygon : band.polygons) {
                path.addPolygon(t.map(QPolygonF(polygon.outer)));
                path.closeSubpath();
                for (const QList<QPointF>& hole : polygon.holes) {
                    path.addPolygon(t.map(QPolygonF(hole)));
                    path.closeSubpath();
                }
            }
            const QColor c = colour(plat::contour::paletteColour(palette, band.index, count));
            painter->fillPath(path, c);
            // A hairline of the same colour closes the seams between neighbouring bands.
            painter->setPen(QPen(c, 0));
            painter->drawPath(path);
        }
    }
    std::vector<plat::contour::LabelLine> labelLines;
    std::vector<QString> texts;
    const QFontMetricsF metrics(painter->font());
    const int levelCount = int(mSet.lines.size());
    for (int i = 0; i < levelCount; ++i) {
        const plat::contour::LevelLines& level = mSet.lines[i];
        QPen pen = mFilled ? QPen(QColor(64, 64, 64), 1)
                           : QPen(colour(plat::contour::paletteColour(palette, i, levelCount)), 2);
        painter->setPen(pen);
        const QString text = mFormat.isEmpty() ? plat::format::formatFloat(u"", level.level)
                                               : plat::format::formatFloat(mFormat, level.level);
        for (const plat::contour::Polyline& line : level.polylines) {
            QPolygonF mapped = t.map(QPolygonF(line.points));
            if (line.closed)
                painter->drawPolygon(mapped);
            else
                painter->drawPolyline(mapped);
            plat::contour::LabelLine ll;
            ll.points = QList<QPointF>(mapped.begin(), mapped.end());
            ll.closed = line.closed;
            ll.labelWidth = metrics.horizontalAdvance(text) + 4;
            ll.labelHeight = metrics.height();
            labelLines.push_back(std::move(ll));
            texts.push_back(text);
        }
    }
    plat::contour::LabelOptions options;
    options.spacing = 250.0;
    const std::vector<plat::contour::LabelPlacement> placed = plat::contour::placeLabels(labelLines, options);
    mLabelTexts.clear();
    painter->setPen(Qt::black);
    for (const plat::contour::LabelPlacement& p : placed) {
        const QString& text = texts[p.line];
        const QSizeF size(labelLines[p.line].labelWidth, labelLines[p.line].labelHeight);
        painter->save();
        painter->translate(p.centre);
        painter->rotate(p.angle * 180.0 / M_PI);
        const QRectF box(-size.width() / 2, -size.height() / 2, size.width(), size.height());
        painter->fillRect(box, QColor(255, 255, 255, 200));
        painter->drawText(box, Qt::AlignCenter, text);
        painter->restore();
        mLabelTexts.push_back(text);
    }
    painter->restore();
}

ResultContours::ResultContours(TfrmCalculate& form) : QObject(&form), mForm(form) {
    setObjectName(s("ResultContours"));
    buildPage(grid, form.tsGridContours, form.chartGridContours, s("2"), GridContourItems(),
              form.lblLoadFinalGrid);
    buildPage(scat, form.tsScatContours, form.chartScatContours, QString(), ScatContourItems(),
              form.lblLoadFinalScat);
    btnPlotContoursGrid = grid.btnPlot;
    btnPlotContoursScat = scat.btnPlot;
    RGIGridContours = grid.quantities;
    RGIScatContours = scat.quantities;
    chkFilledLevels2 = grid.chkFilled;
    chkFilledLevels1 = scat.chkFilled;
    chkFilledLevels1->setObjectName(s("chkFilledLevels1"));
    chkAutoLevels2 = grid.chkAuto;
    chkAutoLevels = scat.chkAuto;
    edtZmin2 = grid.edtZmin;
    edtZmax2 = grid.edtZmax;
    edtZInt2 = grid.edtZInt;
    edtZmin = scat.edtZmin;
    edtZmax = scat.edtZmax;
    edtZInt = scat.edtZInt;
    cxSEInt2 = grid.decimals;
    cxSEInt = scat.decimals;
    pnlGridBack = grid.pnlBack;
    pnlGridFront = grid.pnlFront;
    pnlScatBack = scat.pnlBack;
    pnlScatFront = scat.pnlFront;
    pnlGridBack->setObjectName(s("pnlGridBack"));
    pnlGridFront->setObjectName(s("pnlGridFront"));
    pnlScatBack->setObjectName(s("pnlScatBack"));
    pnlScatFront->setObjectName(s("pnlScatFront"));

    connect(btnPlotContoursGrid, &QPushButton::clicked, this, [this] { btnPlotContoursGridClick(); });
    connect(btnPlotContoursScat, &QPushButton::clicked, this, [this] { btnPlotContoursScatClick(); });
    connect(chkAutoLevels2, &QCheckBox::toggled, this, [this] { chkAutoLevels2Click(); });
    connect(chkAutoLevels, &QCheckBox::toggled, this, [this] { chkAutoLevelsClick(); });
    connect(chkFilledLevels2, &QCheckBox::toggled, this, [this] { chkFilledLevels2Click(); });
    connect(chkFilledLevels1, &QCheckBox::toggled, this, [this] { chkFilledLevels1PropertiesChange(); });
    pnlGridBack->installEventFilter(this);
    pnlScatBack->installEventFilter(this);
}

void ResultContours::buildPage(ContourPageControls& page, QWidget* tab, QChartView* chart,
                               const QString& suffix, const QStringList& items, QLabel* loadLabel) {
    page.chart = chart;
    page.lblLoad = loadLabel;
    auto* tabLayout = qobject_cast<QBoxLayout*>(tab->layout());
    const int at = tabLayout ? tabLayout->indexOf(chart) : -1;
    if (tabLayout)
        tabLayout->removeWidget(chart);
    page.pnlBack = new QWidget(tab);
    page.pnlBack->setAutoFillBackground(true);
    page.pnlFront = new QWidget(page.pnlBack);
    chart->setParent(page.pnlFront);
    auto* frontLayout = new QVBoxLayout(page.pnlFront);
    frontLayout->setContentsMargins(0, 0, 0, 0);
    frontLayout->addWidget(chart);
    chart->show();

    auto* controls = new QVBoxLayout;
    page.btnPlot = new QPushButton(s("Plot Contours"), tab);
    page.btnPlot->setObjectName(suffix.isEmpty() ? s("btnPlotContoursScat") : s("btnPlotContoursGrid"));
    page.quantities = new RadioGroup(suffix.isEmpty() ? s("RGIScatContours") : s("RGIGridContours"),
                                     s("Deformation Index"), items, tab);
    page.quantities->setItemIndex(0);
    page.chkFilled = new QCheckBox(s("Filled Levels"), tab);
    page.chkFilled->setObjectName(s("chkFilledLevels") + (suffix.isEmpty() ? s("1") : suffix));
    page.chkFilled->setChecked(true);
    page.levelsBox = new QGroupBox(s("Contour Levels"), tab);
    auto* box = new QGridLayout(page.levelsBox);
    page.chkAuto = new QCheckBox(s("Auto"), page.levelsBox);
    page.chkAuto->setObjectName(s("chkAutoLevels") + suffix);
    page.chkAuto->setChecked(true);
    page.lblZmin = new QLabel(s("Zmin"), page.levelsBox);
    page.lblZmax = new QLabel(s("Zmax"), page.levelsBox);
    page.lblZInt = new QLabel(s("Z-Interval"), page.levelsBox);
    page.edtZmin = new QLineEdit(page.levelsBox);
    page.edtZmin->setObjectName(s("edtZmin") + suffix);
    page.edtZmax = new QLineEdit(page.levelsBox);
    page.edtZmax->setObjectName(s("edtZmax") + suffix);
    page.edtZInt = new QLineEdit(page.levelsBox);
    page.edtZInt->setObjectName(s("edtZInt") + suffix);
    page.decimals = new QSpinBox(page.levelsBox);
    page.decimals->setObjectName(s("cxSEInt") + suffix);
    page.decimals->setRange(-10, 10);
    page.decimals->setValue(4);
    box->addWidget(page.chkAuto, 0, 0, 1, 2);
    box->addWidget(page.lblZmin, 1, 0);
    box->addWidget(page.edtZmin, 1, 1);
    box->addWidget(page.lblZmax, 2, 0);
    box->addWidget(page.edtZmax, 2, 1);
    box->addWidget(page.lblZInt, 3, 0);
    box->addWidget(page.edtZInt, 3, 1);
    box->addWidget(new QLabel(s("Decimals"), page.levelsBox), 4, 0);
    box->addWidget(page.decimals, 4, 1);
    controls->addWidget(page.btnPlot);
    controls->addWidget(page.quantities);
    controls->addWidget(page.chkFilled);
    controls->addWidget(page.levelsBox);
    controls->addStretch();

    auto* row = new QHBoxLayout;
    row->addLayout(controls);
    row->addWidget(page.pnlBack, 1);
    if (tabLayout)
        tabLayout->insertLayout(at < 0 ? tabLayout->count() : at, row, 1);
    showLevelEdits(page);
}

void ResultContours::guarded(const std::function<void()>& body) {
    MakeHandlerBoundary(mForm.context()).run(body);
}

QString ResultContours::lengthCaption() const {
    return mForm.context().globals.UnitCaptions[mForm.UnitSystem == 1 ? 1 : 0][0];
}

void ResultContours::showLevelEdits(ContourPageControls& page) {
    const bool manual = !page.chkAuto->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{page.lblZmin, page.lblZmax, page.lblZInt, page.edtZmin,
                                                      page.edtZmax, page.edtZInt})
        w->setVisible(manual);
}

void ResultContours::chkAutoLevelsClick() {
    showLevelEdits(scat);
}
void ResultContours::chkAutoLevels2Click() {
    showLevelEdits(grid);
}

void ResultContours::chkFilledLevels1PropertiesChange() {
    if (scat.map)
        scat.map->setFilled(scat.chkFilled->isChecked());
}

void ResultContours::chkFilledLevels2Click() {
    if (grid.map)
        grid.map->setFilled(grid.chkFilled->isChecked());
}

void ResultContours::clearMap(ContourPageControls& page) {
    delete page.map;
    page.map = nullptr;
    page.chart->chart()->removeAllSeries();
}

void ResultContours::ResetContourLevels() {
    for (ContourPageControls* page : {&grid, &scat}) {
        page->chkAuto->setChecked(true);
        page->edtZmin->clear();
        page->edtZmax->clear();
        page->edtZInt->clear();
        clearMap(*page);
    }
}

bool ResultContours::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == grid.pnlBack || watched == scat.pnlBack)) {
        ContourPageControls& page = watched == grid.pnlBack ? grid : scat;
        page.pnlFront->setGeometry(page.pnlBack->contentsRect());
        if (watched == grid.pnlBack)
            pnlGridBackResize();
        else
            pnlScatBackResize();
    }
    return QObject::eventFilter(watched, event);
}

void ResultContours::pnlGridBackResize() {
    backResized(grid, "pnlGridBackResize");
}

void ResultContours::pnlScatBackResize() {
    backResized(scat, "pnlScatBackResize");
}

void ResultContours::backResized(ContourPageControls& page, const char* handlerName) {
    if (!page.map)
        return;
    if (mForm.context().globals.CfgDebug)
        mForm.context().log.WriteDebugLog(s(handlerName));
    applyAspect(page);
}

void ResultContours::applyAspect(ContourPageControls& page) {
    const double* e = page.extent;
    SetIsoMapAspect(page.chart, page.pnlFront, page.pnlBack, e[0], e[1], e[2], e[3], mForm.context().globals,
                    &mForm.context().log);
    equalScales(page);
}

void ResultContours::equalScales(ContourPageControls& page) {
    const double* e = page.extent;
    // Whatever room the panels leave, the axes get one scale: the shorter extent is widened about
    // its centre to the plot area's proportions, and both axes take the same label step.
    QChart* chart = page.chart->chart();
    QValueAxis *ax = nullptr, *ay = nullptr;
    valueAxes(chart, ax, ay);
    if (!ax || !ay)
        return;
    const QRectF plot = chart->plotArea();
    double dx = e[2] - e[0], dy = e[3] - e[1];
    if (dx <= 0)
        dx = dy > 0 ? dy : 1.0;
    if (dy <= 0)
        dy = dx;
    if (plot.width() > 1 && plot.height() > 1) {
        const double scale = std::max(dx / plot.width(), dy / plot.height());
        dx = scale * plot.width();
        dy = scale * plot.height();
    }
    const double cx = (e[0] + e[2]) / 2, cy = (e[1] + e[3]) / 2;
    ax->setRange(cx - dx / 2, cx + dx / 2);
    ay->setRange(cy - dy / 2, cy + dy / 2);
    const double step = std::max(plat::contour::niceLevelStep(ax->min(), ax->max(), 8),
                                 plat::contour::niceLevelStep(ay->min(), ay->max(), 8));
    if (step > 0) {
        for (QValueAxis* a : {ax, ay}) {
            a->setTickType(QValueAxis::TicksDynamic);
            a->setTickAnchor(0.0);
            a->setTickInterval(step);
        }
    }
}

void ResultContours::btnPlotContoursGridClick() {
    guarded([&] {
        plat::db::Query* gp = mForm.QGP_Grid;
        if (!gp->active() || gp->isEmpty() || gp->eof()) {
            ShowStandardMessage(mForm.context().dialogs, 4, s("Grid Point Set"));
            return;
        }
        if (const auto refusal = GridContourRefusal(gp->field(s("GP_GPD_NO_POINTS")).asInteger())) {
            mForm.context().log.LogAndShowMessage(*refusal);
            return;
        }
        plot(grid, true);
        if (mForm.context().globals.CfgDebug)
            mForm.context().log.WriteDebugLog(s("btnPlotContoursClick"));
    });
}

void ResultContours::btnPlotContoursScatClick() {
    guarded([&] {
        plat::db::Query* sp = mForm.QSP;
        int count = 0;
        if (sp->active()) {
            sp->fetchAll();
            count = sp->recordCount();
        }
        if (const auto refusal = ScatContourRefusal(count)) {
            mForm.context().log.LogAndShowMessage(*refusal);
            return;
        }
        plot(scat, false);
        if (mForm.context().globals.CfgDebug)
            mForm.context().log.WriteDebugLog(s("btnPlotScatContoursClick"));
    });
}

void ResultContours::plot(ContourPageControls& page, bool gridPage) {
    WaitCursor cursor;
    const int index = page.quantities->itemIndex() < 0 ? 0 : page.quantities->itemIndex();
    const QString u = lengthCaption();
    clearMap(page);
    QChart* chart = page.chart->chart();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(gridPage ? GridContourTitle(index, u) : ScatContourTitle(index, u));
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->setVisible(false);

    LoadFeedback feedback(page.lblLoad);
    plat::db::Transaction& tr = mForm.context().DMMain->IBTransAC1;
    const ContourPoints points = gridPage
                                     ? LoadGridContourPoints(tr, mForm.currentGridId(), index, &feedback)
                                     : LoadScatContourPoints(tr, mForm.currentScenarioId(), index, &feedback);

    auto* ax = new QValueAxis(chart);
    auto* ay = new QValueAxis(chart);
    ax->setTitleText(s("X-Coordinate") + u);
    ay->setTitleText(s("Y-Coordinate") + u);
    ax->setGridLineVisible(false);
    ay->setGridLineVisible(false);
    chart->addAxis(ax, Qt::AlignBottom);
    chart->addAxis(ay, Qt::AlignLeft);
    if (points.z.empty())
        return;

    LevelBox box{page.chkAuto->isChecked(), page.edtZmin->text(), page.edtZmax->text(), page.edtZInt->text()};
    const LevelChoice levels = ChooseLevels(box, points.minimum, points.maximum);
    page.edtZmin->setText(levels.zmin);
    page.edtZmax->setText(levels.zmax);
    page.edtZInt->setText(levels.zInterval);

    // The points themselves as an invisible series: the map's extent and "the chart has a series".
    auto* extentSeries = new QScatterSeries(chart);
    double xmin = points.x[0], xmax = xmin, ymin = points.y[0], ymax = ymin;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        xmin = std::min(xmin, points.x[i]);
        xmax = std::max(xmax, points.x[i]);
        ymin = std::min(ymin, points.y[i]);
        ymax = std::max(ymax, points.y[i]);
    }
    extentSeries->append({QPointF(xmin, ymin), QPointF(xmax, ymax)});
    extentSeries->setMarkerSize(0.1);
    extentSeries->setColor(Qt::transparent);
    extentSeries->setBorderColor(Qt::transparent);
    chart->addSeries(extentSeries);
    extentSeries->attachAxis(ax);
    extentSeries->attachAxis(ay);
    page.extent[0] = xmin;
    page.extent[1] = ymin;
    page.extent[2] = xmax;
    page.extent[3] = ymax;

    page.map = new ContourMapItem(chart);
    // New axis labels can change the plot area; the scales are made equal again for it.
    connect(chart, &QChart::plotAreaChanged, page.map, [this, &page](const QRectF& area) {
        if (page.fittedArea == area)
            return;
        page.fittedArea = area;
        equalScales(page);
    });
    page.map->setFilled(page.chkFilled->isChecked());
    page.map->setContours(ContourMap(points, levels.levels),
                          LevelValueFormat(QString::number(page.decimals->value())));
    applyAspect(page);
}

} // namespace kelb
