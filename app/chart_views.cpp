// Drawing on Qt Charts shared by the forms: line charts, contour maps and equal map scales.
#include "app/chart_views.h"

#include "platform/contour/contour_labels.h"
#include "platform/format/delphi_format.h"
#include "platform/format/display_text.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kelb {

namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The least and the largest x (or y) of the points, 0 and 1 when there are none; one value other
// than 0 gets a tenth of itself on either side.
void extentOf(const std::vector<QList<QPointF>>& series, bool xAxis, double& lo, double& hi) {
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (const QList<QPointF>& points : series)
        for (const QPointF& p : points) {
            const double v = xAxis ? p.x() : p.y();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (!std::isfinite(lo)) {
        lo = 0.0;
        hi = 1.0;
    } else if (lo == hi && lo != 0.0) {
        const double pad = std::abs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
}

// The range of the distance axis: the points' extent, a unit either side of a single 0.
void distanceRangeOf(const std::vector<QList<QPointF>>& series, double& lo, double& hi) {
    extentOf(series, true, lo, hi);
    if (lo == 0.0 && hi == 0.0) {
        lo -= 1.0;
        hi += 1.0;
    }
    // The charts draw no axis labels for a span of 1e-12 or less (the values of a point far from
    // any extraction); a nanometre is far below anything measured, so the range is widened to it.
    constexpr double kMinimumSpan = 1e-9;
    if (hi - lo < kMinimumSpan) {
        const double middle = (lo + hi) / 2.0;
        lo = middle - kMinimumSpan / 2.0;
        hi = middle + kMinimumSpan / 2.0;
    }
}

QColor colour(const plat::contour::PaletteColour& c) {
    return QColor(c.red, c.green, c.blue);
}

void valueAxes(QChart* chart, QValueAxis*& x, QValueAxis*& y) {
    x = y = nullptr;
    for (QAbstractAxis* axis : chart->axes())
        (axis->orientation() == Qt::Horizontal ? x : y) = qobject_cast<QValueAxis*>(axis);
}

void layOutNow(QChart* chart) {
    if (QGraphicsLayout* layout = chart->layout()) {
        layout->invalidate();
        layout->activate();
    }
}

// The properties that remember an axis's own title font, tick count and tick interval.
constexpr const char* kOwnFont = "kelbOwnTitleFont";
constexpr const char* kOwnTicks = "kelbOwnTickCount";
constexpr const char* kOwnInterval = "kelbOwnTickInterval";

// Each axis's title in the font the chart gave it, and each value axis's own tick count and
// interval (remembered the first time they are seen).
void restoreOwnTexts(QChart* chart) {
    for (QAbstractAxis* axis : chart->axes()) {
        const QVariant own = axis->property(kOwnFont);
        if (own.isValid())
            axis->setTitleFont(own.value<QFont>());
        else
            axis->setProperty(kOwnFont, axis->titleFont());
        if (auto* values = qobject_cast<QValueAxis*>(axis)) {
            const QVariant ticks = axis->property(kOwnTicks);
            if (ticks.isValid())
                values->setTickCount(ticks.toInt());
            else
                axis->setProperty(kOwnTicks, values->tickCount());
            const QVariant interval = axis->property(kOwnInterval);
            if (interval.isValid())
                values->setTickInterval(interval.toDouble());
            else
                axis->setProperty(kOwnInterval, values->tickInterval());
        }
    }
}

// Titles wider than their axis's span get a smaller font, down to a size still read easily;
// a smaller title only gives the plot area more room, so what fits now fits after the layout.
bool shrinkTitlesToFit(QChart* chart) {
    constexpr double kSmallestPoints = 6.5;
    const QRectF plot = chart->plotArea();
    bool changed = false;
    for (QAbstractAxis* axis : chart->axes()) {
        const QString title = axis->titleText();
        if (title.isEmpty() || !axis->isTitleVisible())
            continue;
        const double span = axis->orientation() == Qt::Horizontal ? plot.width() : plot.height();
        QFont font = axis->titleFont();
        double points = font.pointSizeF();
        if (points <= 0)
            continue;
        while (points > kSmallestPoints && QFontMetricsF(font).horizontalAdvance(title) > span) {
            points = std::max(kSmallestPoints, points - 0.5);
            font.setPointSizeF(points);
        }
        if (font != axis->titleFont()) {
            axis->setTitleFont(font);
            changed = true;
        }
    }
    return changed;
}

// Label i of `ticks` fixed ticks as Qt Charts writes it: in the axis's label format, or without
// one with a decimal more than the order of the tick spacing needs.
QString fixedTickLabel(const QValueAxis* axis, int ticks, int i) {
    const double min = axis->min(), max = axis->max();
    const double value = min + i * (max - min) / (ticks - 1);
    if (!axis->labelFormat().isEmpty())
        return QString::asprintf(axis->labelFormat().toLatin1().constData(), value);
    const int decimals = std::max(int(-std::floor(std::log10((max - min) / (ticks - 1)))), 0) + 1;
    return QString::number(value, 'f', decimals);
}

// The labels of an axis with ticks at every multiple of `interval` from its anchor, as Qt Charts
// writes them: in the axis's label format, or without one with a decimal more than the order of
// the interval needs.
QStringList dynamicTickLabels(const QValueAxis* axis, double interval) {
    QStringList labels;
    const double min = axis->min(), max = axis->max(), anchor = axis->tickAnchor();
    if (!(interval > 0) || !((max - min) / interval < 1000))
        return labels;
    const int decimals = std::max(int(-std::floor(std::log10(interval))), 0) + 1;
    for (double k = std::ceil((min - anchor) / interval - 1e-9);
         anchor + k * interval <= max + 1e-9 * interval; ++k) {
        const double value = anchor + k * interval;
        labels << (axis->labelFormat().isEmpty()
                       ? QString::number(value, 'f', decimals)
                       : QString::asprintf(axis->labelFormat().toLatin1().constData(), value));
    }
    return labels;
}

// A horizontal value axis whose labels do not fit between its ticks (Qt Charts would shorten
// them to "-30...") gets fewer ticks: a fixed count divides its intervals evenly where that is
// enough, ticks at multiples of an interval go to a multiple of it.
bool thinCrowdedLabels(QChart* chart) {
    constexpr double kGap = 6.0;
    const QRectF plot = chart->plotArea();
    bool changed = false;
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
        auto* values = qobject_cast<QValueAxis*>(axis);
        if (!values || !values->labelsVisible() || !(values->max() > values->min()))
            continue;
        const QFontMetricsF metrics(values->labelsFont());
        if (values->tickType() == QValueAxis::TicksDynamic) {
            const double pixelsPerUnit = plot.width() / (values->max() - values->min());
            const auto fits = [&](double interval) {
                for (const QString& label : dynamicTickLabels(values, interval))
                    if (metrics.horizontalAdvance(label) + kGap > interval * pixelsPerUnit)
                        return false;
                return true;
            };
            const double own = values->tickInterval();
            if (!(own > 0) || fits(own))
                continue;
            double chosen = own;
            for (const double times : {2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
                if (fits(own * times)) {
                    chosen = own * times;
                    break;
                }
            if (chosen == own)
                chosen = own * 100.0;
            values->setTickInterval(chosen);
            changed = true;
            continue;
        }
        const auto fits = [&](int ticks) {
            const double room = plot.width() / (ticks - 1);
            for (int i = 0; i < ticks; ++i)
                if (metrics.horizontalAdvance(fixedTickLabel(values, ticks, i)) + kGap > room)
                    return false;
            return true;
        };
        const int own = values->tickCount();
        if (own <= 2 || fits(own))
            continue;
        int chosen = 0;
        for (int ticks = own - 1; ticks > 2 && !chosen; --ticks)
            if ((own - 1) % (ticks - 1) == 0 && fits(ticks))
                chosen = ticks;
        for (int ticks = own - 1; ticks > 2 && !chosen; --ticks)
            if (fits(ticks))
                chosen = ticks;
        values->setTickCount(chosen ? chosen : 2);
        changed = true;
    }
    return changed;
}

// Fits the chart's axis titles and labels after every change of its plot area: queued, so it
// runs after the chart's own layout and never inside it, and only when the plot area is not the
// one it left (its own layouts leave that one).
class AxisTextFitter : public QObject {
public:
    explicit AxisTextFitter(QChart* chart) : QObject(chart), mChart(chart) {
        connect(
            chart, &QChart::plotAreaChanged, this,
            [this] {
                if (mChart->plotArea() != mFitted)
                    fit();
            },
            Qt::QueuedConnection);
    }
    void fit() {
        restoreOwnTexts(mChart);
        layOutNow(mChart);
        // Both only give the plot area more room, so what fits now fits after the layout.
        const bool titles = shrinkTitlesToFit(mChart);
        if (thinCrowdedLabels(mChart) || titles)
            layOutNow(mChart);
        mFitted = mChart->plotArea();
    }

private:
    QChart* mChart;
    QRectF mFitted;
};

AxisTextFitter* textFitterOf(QChart* chart) {
    for (QObject* child : chart->children())
        if (auto* fitter = dynamic_cast<AxisTextFitter*>(child))
            return fitter;
    return new AxisTextFitter(chart);
}

// The marks of a series' points: each label in a box 36 pixels above its point, joined to it
// by a red callout line. Goes with its series.
class PointMarksItem : public QGraphicsObject {
public:
    static constexpr double kCallout = 36.0;
    /// The room kept free between two labels drawn.
    static constexpr double kLabelGap = 3.0;

    PointMarksItem(QChart* chart, QXYSeries* series, QStringList labels)
        : QGraphicsObject(chart), mChart(chart), mSeries(series), mLabels(std::move(labels)) {
        setZValue(2);
        setData(0, QStringLiteral("pointMarks"));
        connect(chart, &QChart::plotAreaChanged, this, [this] {
            prepareGeometryChange();
            update();
        });
        // After the chart's own layout, never inside it.
        connect(chart, &QChart::plotAreaChanged, this, &PointMarksItem::leaveRoom, Qt::QueuedConnection);
        connect(series, &QObject::destroyed, this, &QObject::deleteLater);
    }
    const QStringList& labels() const { return mLabels; }

    /// Each label drawn: its box in the chart's coordinates, the point it joins and its index.
    struct Mark {
        QPointF point;
        QRectF box;
        qsizetype index;
    };
    /// The labels drawn at the chart's present size, in the points' order. Points close together
    /// would pile their labels into one unreadable band: the first and the last point's label,
    /// then the others from the first on, are drawn only where their box and callout keep clear
    /// of the labels drawn before and of every point's marker; the others are left out, their
    /// points stay.
    std::vector<Mark> marks() const {
        std::vector<Mark> out;
        if (!mSeries)
            return out;
        const QFontMetricsF metrics(mChart->font());
        const QRectF plot = mChart->plotArea();
        const QList<QPointF> points = mSeries->points();
        std::vector<QRectF> markers;
        const double half = mSeries->markerSize() / 2 + 1;
        for (const QPointF& p : points) {
            const QPointF at = mChart->mapToPosition(p, mSeries);
            markers.emplace_back(at.x() - half, at.y() - half, 2 * half, 2 * half);
        }
        std::vector<QRectF> taken; // the boxes and callouts of the labels drawn, with a gap around them
        const auto clear = [&](const QRectF& r, qsizetype own) {
            for (const QRectF& t : taken)
                if (t.intersects(r))
                    return false;
            for (qsizetype k = 0; k < qsizetype(markers.size()); ++k)
                if (k != own && markers[std::size_t(k)].intersects(r))
                    return false;
            return true;
        };
        const qsizetype count = std::min(points.size(), mLabels.size());
        std::vector<qsizetype> order;
        if (count > 0)
            order.push_back(0);
        if (count > 1)
            order.push_back(count - 1);
        for (qsizetype i = 1; i + 1 < count; ++i)
            order.push_back(i);
        for (const qsizetype i : order) {
            const QPointF at = mChart->mapToPosition(points[i], mSeries);
            const QPointF end = at - QPointF(0, kCallout);
            const QSizeF size(metrics.horizontalAdvance(mLabels[i]) + 6, metrics.height() + 2);
            QRectF box(end.x() - size.width() / 2, end.y() - size.height(), size.width(), size.height());
            // A box beside an end of the distance axis stays over the plot, clear of the value
            // axis's labels; its callout still meets its lower edge.
            if (box.right() > plot.right())
                box.moveRight(plot.right());
            if (box.left() < plot.left())
                box.moveLeft(plot.left());
            const QRectF spaced = box.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap);
            const QRectF callout(at.x() - 1, end.y(), 2, kCallout - half);
            if (!clear(spaced, i) || !clear(callout, i))
                continue;
            taken.push_back(spaced);
            taken.push_back(callout);
            out.push_back({at, box, i});
        }
        std::sort(out.begin(), out.end(), [](const Mark& a, const Mark& b) { return a.index < b.index; });
        return out;
    }

    /// Raises the top of the value axis above the axis's own top as far as the boxes of the
    /// highest points need to lie inside the plot area, at the plot area's current height.
    void leaveRoom() {
        QValueAxis* values = nullptr;
        if (mSeries)
            for (QAbstractAxis* axis : mSeries->attachedAxes())
                if (axis->orientation() == Qt::Vertical)
                    values = qobject_cast<QValueAxis*>(axis);
        if (!values)
            return;
        if (!mOwnTop)
            mOwnTop = values->max();
        const QFontMetricsF metrics(mChart->font());
        // From a point up to its box's top edge and the half pixel its frame is drawn wide.
        const double needs = kCallout + metrics.height() + 2 + 1;
        const double height = mChart->plotArea().height();
        const double bottom = values->min();
        double top = *mOwnTop;
        const QList<QPointF> points = mSeries->points();
        // Where the plot area is too low for a callout and its box, no top gives them room.
        if (height > 2 * needs)
            for (qsizetype i = 0; i < points.size() && i < mLabels.size(); ++i)
                // The point lies `needs` pixels below the top: (top - y) / (top - bottom) = needs / height.
                top = std::max(top, (points[i].y() * height - needs * bottom) / (height - needs));
        if (std::abs(top - values->max()) > (top - bottom) * 1e-9)
            values->setMax(top);
    }

    QRectF boundingRect() const override { return mChart->rect(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setFont(mChart->font());
        const std::vector<Mark> drawn = marks();
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const QRectF& box = drawn[i].box;
            painter->setPen(QPen(QColor(255, 0, 0), 1));
            painter->drawLine(drawn[i].point, drawn[i].point - QPointF(0, kCallout));
            painter->fillRect(box, QColor(255, 255, 225));
            painter->setPen(Qt::black);
            painter->drawRect(box);
            painter->drawText(box, Qt::AlignCenter, mLabels[drawn[i].index]);
        }
        painter->restore();
    }

private:
    QChart* mChart;
    QPointer<QXYSeries> mSeries;
    QStringList mLabels;
    std::optional<double> mOwnTop;
};

// The chart's bottom and left value axes, set back to how a new axis starts, with the titles.
// A chart keeps its axes from one drawing to the next: an axis taken off the chart leaves its
// labels and grid lines on the scene until the event loop it was taken off in runs again, which
// for a form the menu runs modally is only once the form has closed.
// With `labelledLeft` the left axis is a category axis whose labels the caller writes.
std::pair<QValueAxis*, QValueAxis*> freshValueAxes(QChart* chart, const QString& bottomTitle,
                                                   const QString& leftTitle, bool labelledLeft = false) {
    const auto kind = [](bool labelled) {
        return labelled ? QAbstractAxis::AxisTypeCategory : QAbstractAxis::AxisTypeValue;
    };
    QValueAxis *bottom = nullptr, *left = nullptr;
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
        if (!bottom && axis->type() == kind(false))
            bottom = static_cast<QValueAxis*>(axis);
    for (QAbstractAxis* axis : chart->axes(Qt::Vertical))
        if (!left && axis->type() == kind(labelledLeft))
            left = static_cast<QValueAxis*>(axis);
    if (!bottom || !left || chart->axes().size() != 2) {
        for (QAbstractAxis* axis : chart->axes()) {
            chart->removeAxis(axis);
            delete axis;
        }
        bottom = new QValueAxis(chart);
        left = labelledLeft ? new QCategoryAxis(chart) : new QValueAxis(chart);
        chart->addAxis(bottom, Qt::AlignBottom);
        chart->addAxis(left, Qt::AlignLeft);
    }
    const QValueAxis fresh;
    for (QValueAxis* axis : {bottom, left}) {
        axis->setTickType(fresh.tickType());
        axis->setTickCount(fresh.tickCount());
        axis->setLabelFormat(fresh.labelFormat());
        axis->setProperty(kOwnTicks, QVariant());
        axis->setProperty(kOwnInterval, QVariant());
    }
    bottom->setTitleText(bottomTitle);
    left->setTitleText(leftTitle);
    return {bottom, left};
}

// A number of the form 1, 2 or 5 times a power of ten near `x` (above it with `ceiling`), as
// Qt Charts rounds an axis to nice numbers.
double niceNumber(double x, bool ceiling) {
    const double z = std::pow(10.0, std::floor(std::log10(x)));
    const double q = x / z;
    if (ceiling)
        return (q <= 1.0 ? 1.0 : q <= 2.0 ? 2.0 : q <= 5.0 ? 5.0 : 10.0) * z;
    return (q < 1.5 ? 1.0 : q < 3.0 ? 2.0 : q < 7.0 ? 5.0 : 10.0) * z;
}

// Gives the value axis ticks at whole multiples of a nice step around [lo, hi] (as Qt Charts'
// nice numbers choose them for five ticks), each labelled as the views write numbers, so the zero
// tick reads "0.0" and never "-0.0". Labels have a decimal more than the step needs, as Qt Charts
// writes them, but no more than `decimals` where the step needs no more than those.
void setValueTicks(QCategoryAxis* axis, double lo, double hi, int decimals) {
    const double step = niceNumber(niceNumber(hi - lo, true) / 4.0, false);
    const double first = std::floor(lo / step), last = std::ceil(hi / step);
    const int needed = std::max(int(-std::floor(std::log10(step))), 0);
    const int labelDecimals = std::min(needed + 1, std::max(decimals, needed));
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    // A category ends at every tick, the lowest one included, whose label stands at its end.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(first * step - step * 1e-6);
    for (double k = first; k <= last; ++k)
        axis->append(plat::format::displayNumber(k * step, labelDecimals), k * step);
    axis->setRange(first * step, last * step);
}

} // namespace

QList<QRectF> PointMarkBoxesOf(QChartView* view) {
    QList<QRectF> out;
    for (QGraphicsItem* item : view->chart()->childItems())
        if (item->data(0).toString() == QStringLiteral("pointMarks"))
            for (const PointMarksItem::Mark& mark : static_cast<PointMarksItem*>(item)->marks())
                out << mark.box;
    return out;
}

QStringList ShownPointLabelsOf(QChartView* view) {
    QStringList out;
    for (QGraphicsItem* item : view->chart()->childItems())
        if (item->data(0).toString() == QStringLiteral("pointMarks")) {
            const auto* marks = static_cast<PointMarksItem*>(item);
            for (const PointMarksItem::Mark& mark : marks->marks())
                out << marks->labels()[mark.index];
        }
    return out;
}

QStringList PointLabelsOf(QChartView* view) {
    QStringList out;
    for (QGraphicsItem* item : view->chart()->childItems())
        if (item->data(0).toString() == QStringLiteral("pointMarks"))
            out << static_cast<PointMarksItem*>(item)->labels();
    return out;
}

void ApplyChartContent(QChartView* view, const ChartContent& content) {
    QChart* chart = view->chart();
    UseChartRoom(chart);
    chart->removeAllSeries();
    chart->setTitle(content.title.join(s("<br>")));
    chart->legend()->setVisible(content.legendVisible);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const auto [bottom, values] = freshValueAxes(chart, content.bottomTitle, content.leftTitle, true);
    auto* left = static_cast<QCategoryAxis*>(values);
    // What reads 0 at the chart's decimals is drawn at 0: a series of such values (a section far
    // from every extraction, whose values are remainders of sums) is a flat line at 0.
    std::vector<QList<QPointF>> drawn;
    for (const ChartSeries& data : content.series) {
        QList<QPointF> points = data.points;
        if (std::all_of(points.begin(), points.end(), [&](const QPointF& p) {
                return plat::format::readsAsZero(p.y(), content.valueDecimals);
            }))
            for (QPointF& p : points)
                p.setY(0.0);
        drawn.push_back(std::move(points));
    }
    double lo = 0, hi = 0;
    distanceRangeOf(drawn, lo, hi);
    bottom->setRange(lo, hi);
    bottom->applyNiceNumbers();
    // Fixed-point labels of a span far below a millimetre grow so long that the chart leaves
    // them out; a few significant digits keep them short.
    if (const double span = bottom->max() - bottom->min(); span > 0 && span < 1e-3)
        bottom->setLabelFormat(s("%.3g"));
    extentOf(drawn, false, lo, hi);
    if (hi > lo && content.valueMargin > 0.0) {
        const double margin = (hi - lo) * content.valueMargin;
        lo -= margin;
        hi += margin;
    }
    // The value axis spans at least four units of the last decimal, so that what its labels tell
    // apart is what the tables tell apart; values that all read 0 lie in its middle.
    const double unit = std::pow(10.0, -std::max(content.valueDecimals, 0));
    if (hi - lo < 4 * unit) {
        const double middle = plat::format::readsAsZero(lo, content.valueDecimals) &&
                                      plat::format::readsAsZero(hi, content.valueDecimals)
                                  ? 0.0
                                  : (lo + hi) / 2;
        lo = middle - 2 * unit;
        hi = middle + 2 * unit;
    }
    setValueTicks(left, lo, hi, content.valueDecimals);
    std::vector<PointMarksItem*> marks;
    for (std::size_t i = 0; i < content.series.size(); ++i) {
        const ChartSeries& data = content.series[i];
        auto* series = new QLineSeries(chart);
        series->setName(data.title);
        series->append(drawn[i]);
        chart->addSeries(series); // takes the theme's next colour
        QPen pen = series->pen();
        switch (data.colour) {
        case SeriesColour::Red:
            pen.setColor(QColor(255, 0, 0));
            break;
        case SeriesColour::Black:
            pen.setColor(QColor(0, 0, 0));
            break;
        case SeriesColour::Green:
            pen.setColor(QColor(0, 128, 0));
            break;
        case SeriesColour::Brown:
            // 5470348, $53788C in the BGR order of the colour number.
            pen.setColor(QColor(140, 120, 83));
            break;
        case SeriesColour::Next:
            break;
        }
        pen.setWidth(data.penWidth);
        series->setPen(pen);
        series->attachAxis(bottom);
        series->attachAxis(left);
        if (data.pointMarkers) {
            series->setPointsVisible(true);
            series->setMarkerSize(8);
        }
        if (!data.pointLabels.isEmpty())
            marks.push_back(new PointMarksItem(chart, series, data.pointLabels));
    }
    KeepAxisTextsWhole(chart);
    for (PointMarksItem* item : marks)
        item->leaveRoom();
}

std::pair<QValueAxis*, QValueAxis*> ApplyMapFrame(QChartView* view, const QStringList& title,
                                                  const QString& bottomTitle, const QString& leftTitle) {
    QChart* chart = view->chart();
    UseChartRoom(chart);
    chart->removeAllSeries();
    chart->setPlotArea(QRectF());
    chart->setTitle(title.join(s("<br>")));
    chart->legend()->setVisible(false);
    return freshValueAxes(chart, bottomTitle, leftTitle);
}

ContourMapItem::ContourMapItem(QChart* chart, std::span<const plat::contour::PaletteColour> palette)
    : QGraphicsObject(chart), mChart(chart), mPalette(palette.begin(), palette.end()) {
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
    const std::span<const plat::contour::PaletteColour> palette(mPalette);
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

void FitEqualAxisScales(QChart* chart, const double (&e)[4], Qt::Alignment alignment) {
    QValueAxis *ax = nullptr, *ay = nullptr;
    valueAxes(chart, ax, ay);
    if (!ax || !ay)
        return;
    double dx = e[2] - e[0], dy = e[3] - e[1];
    if (dx <= 0)
        dx = dy > 0 ? dy : 1.0;
    if (dy <= 0)
        dy = dx;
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
            a->setProperty(kOwnInterval, QVariant());
        }
    }
    // The room the axes' labels and titles leave at this size, laid out now with the final
    // labels and the titles in their own fonts; the plot area is then fixed to the largest
    // rectangle of the map's proportions in it, so later label changes cannot move it (and
    // nothing calls back into this fitting).
    restoreOwnTexts(chart);
    chart->setPlotArea(QRectF());
    layOutNow(chart);
    const QRectF room = chart->plotArea();
    if (room.width() < 1 || room.height() < 1)
        return;
    const double scale = std::max(dx / room.width(), dy / room.height());
    QRectF fitted(QPointF(), QSizeF(dx / scale, dy / scale));
    fitted.moveCenter(room.center());
    if (alignment & Qt::AlignTop)
        fitted.moveTop(room.top());
    chart->setPlotArea(fitted);
    layOutNow(chart);
    textFitterOf(chart)->fit();
}

void UseChartRoom(QChart* chart) {
    // The grey frame and wide margins of the default look cost the axes' titles their room.
    if (QGraphicsLayout* layout = chart->layout())
        layout->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 6, 6, 6));
}

void KeepAxisTextsWhole(QChart* chart) {
    textFitterOf(chart)->fit();
}

} // namespace kelb
