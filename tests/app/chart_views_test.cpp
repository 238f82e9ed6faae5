// The shared line-chart drawing on a real, shown chart view.
#include "app/chart_views.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

/// The texts of the chart's visible text items whose left edge lies left of the plot area (the
/// left axis's labels), with their widths.
std::vector<std::pair<QString, double>> leftLabels(QChartView& view) {
    std::vector<std::pair<QString, double>> out;
    const QRectF plot = view.chart()->plotArea();
    for (QGraphicsItem* item : view.scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && item->isVisible()) {
            const QRectF r = item->sceneBoundingRect();
            if (r.right() <= plot.left() && r.top() >= plot.top() - r.height() &&
                r.width() < r.height() * 20 && r.height() < 30 && !text->toPlainText().isEmpty() &&
                text->toPlainText() != "Subsidence (m)")
                out.emplace_back(text->toPlainText(), r.width());
        }
    return out;
}

/// Shows \p content on a view of 500 x 400 and lets it lay out.
void show(QChartView& view, const kelb::ChartContent& content) {
    view.resize(500, 400);
    view.show();
    kelb::ApplyChartContent(&view, content);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

/// A chart of one red series through \p points.
kelb::ChartContent oneSeries(const QList<QPointF>& points) {
    kelb::ChartContent content;
    content.title = QStringList{"Dynamic Subsidence"};
    content.leftTitle = "Subsidence (m)";
    content.bottomTitle = "Horizontal Distance to Face Location (m)";
    content.series.push_back(kelb::ChartSeries{"Dynamic", kelb::SeriesColour::Red, 3, points});
    return content;
}

/// The number of digits after "." in \p text.
int decimalsOf(const QString& text) {
    const qsizetype dot = text.indexOf('.');
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

} // namespace

TEST(ChartViews, TinyValuesKeepReadableAxisLabels) {
    // A node far from the panel: its dynamic subsidence is of the order of 1e-16 m; the chart
    // shows its values to four decimals, as the result tables do.
    struct Case {
        const char* what;
        double scale;
        bool readsZero;
    };
    for (const Case& c : {Case{"tiny", 1e-16, true}, Case{"small", 1e-9, true},
                          Case{"below the decimals", 2e-5, true}, Case{"metres", 1.0, false}}) {
        SCOPED_TRACE(c.what);
        QChartView view;
        QList<QPointF> points;
        for (int i = 0; i <= 16; ++i)
            points << QPointF(-400 + 100 * i, -2.0 * c.scale * i / 16.0);
        show(view, oneSeries(points));
        const auto labels = leftLabels(view);
        ASSERT_GE(labels.size(), 3u);
        for (const auto& [text, width] : labels) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            EXPECT_TRUE(ok) << text.toStdString();
            EXPECT_FALSE(text.contains('e')) << text.toStdString();
            EXPECT_LE(decimalsOf(text), c.readsZero ? 4 : 2) << text.toStdString();
            // Values that read 0 are drawn at 0 on an axis four units of the last decimal wide.
            const double shown = c.readsZero ? 2e-4 : c.scale;
            EXPECT_LE(value, c.readsZero ? shown : 0.0) << text.toStdString();
            EXPECT_GE(value, -2.5 * shown) << text.toStdString();
            EXPECT_LE(width, 90) << text.toStdString();
        }
        auto* series = qobject_cast<QLineSeries*>(view.chart()->series().value(0));
        ASSERT_TRUE(series);
        ASSERT_EQ(series->count(), 17);
        for (int i = 0; i < series->count(); ++i)
            EXPECT_EQ(series->at(i).y(), c.readsZero ? 0.0 : points[i].y()) << i;
    }
}

TEST(ChartViews, AValueAxisSpansAtLeastTheDecimalsItShows) {
    // Rounding-level values of either sign, and values within a few units of the fourth decimal.
    struct Case {
        double low, high;
        bool flat;
    };
    for (const Case& c : {Case{-3e-10, 2e-10, true}, Case{0.0, 0.0, true}, Case{1.2e-4, 2.9e-4, false},
                          Case{-0.00031, -0.00002, false}}) {
        SCOPED_TRACE(std::to_string(c.low) + " to " + std::to_string(c.high));
        QChartView view;
        QList<QPointF> points;
        for (int i = 0; i <= 10; ++i)
            points << QPointF(i, c.low + (c.high - c.low) * i / 10.0);
        show(view, oneSeries(points));
        QValueAxis* left = nullptr;
        for (QAbstractAxis* axis : view.chart()->axes(Qt::Vertical))
            left = qobject_cast<QValueAxis*>(axis);
        ASSERT_TRUE(left);
        EXPECT_GE(left->max() - left->min(), 4e-4 * (1 - 1e-9));
        EXPECT_LE(left->min(), std::min(c.low, 0.0));
        EXPECT_GE(left->max(), c.flat ? 0.0 : c.high);
        for (const auto& [text, width] : leftLabels(view))
            EXPECT_LE(decimalsOf(text), 4) << text.toStdString();
        auto* series = qobject_cast<QLineSeries*>(view.chart()->series().value(0));
        ASSERT_TRUE(series);
        for (int i = 0; i < series->count(); ++i)
            EXPECT_EQ(series->at(i).y(), c.flat ? 0.0 : points[i].y()) << i;
    }
}

TEST(ChartViews, NoAxisLabelReadsMinusZero) {
    // Ranges whose ticks, stepped from their lower end, land a rounding error below zero.
    for (const auto& [low, high] : {std::pair{-0.6, 0.2}, std::pair{-0.3, 0.1}, std::pair{-0.45, 0.3},
                                    std::pair{-0.6, 0.3}, std::pair{-2.5, 0.0}}) {
        SCOPED_TRACE(std::to_string(low) + " to " + std::to_string(high));
        QChartView view;
        QList<QPointF> points;
        for (int i = 0; i <= 16; ++i)
            points << QPointF(i, low + (high - low) * i / 16.0);
        show(view, oneSeries(points));
        const auto labels = leftLabels(view);
        ASSERT_GE(labels.size(), 3u);
        int zeros = 0;
        for (const auto& [text, width] : labels)
            if (text.toDouble() == 0.0) {
                ++zeros;
                EXPECT_FALSE(text.startsWith('-')) << text.toStdString();
            }
        EXPECT_EQ(zeros, 1);
    }
}

TEST(ChartViews, PointLabelBoxesLieInsideThePlotArea) {
    // A measured profile whose ends are its highest points: the first at the top of the value
    // axis (or just below it) and at the left end of the distance axis, the last at its right end.
    for (const double first : {0.0, -0.05}) {
        kelb::ChartContent content = oneSeries({});
        content.valueDecimals = 3;
        kelb::ChartSeries& series = content.series.front();
        series.pointMarkers = true;
        for (int i = 0; i <= 10; ++i) {
            const double x = 150.0 * i;
            series.points << QPointF(x, i == 0 ? first : -1.2 * std::exp(-std::pow((x - 750) / 300.0, 2)));
            series.pointLabels << QStringLiteral("S%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        }
        QChartView view;
        show(view, content);
        for (const QSize size : {QSize(500, 400), QSize(900, 500), QSize(420, 260)}) {
            view.resize(size);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            const QRectF plot = view.chart()->plotArea();
            const QList<QRectF> boxes = kelb::PointMarkBoxesOf(&view);
            // Labels that would overlap are left out (their points stay); those of the two ends are drawn.
            const QStringList shown = kelb::ShownPointLabelsOf(&view);
            ASSERT_EQ(boxes.size(), shown.size());
            EXPECT_EQ(shown.value(0), "S01") << shown.join(' ').toStdString();
            EXPECT_EQ(shown.value(shown.size() - 1), "S11") << shown.join(' ').toStdString();
            // Where the chart has the room, every label is drawn.
            if (size.width() >= 900)
                EXPECT_EQ(shown.size(), 11) << shown.join(' ').toStdString();
            for (qsizetype i = 0; i < boxes.size(); ++i) {
                const QRectF& b = boxes[i];
                EXPECT_TRUE(plot.contains(b))
                    << "first point at " << first << ", " << size.width() << " x " << size.height() << ": "
                    << shown[i].toStdString() << " in (" << b.left() << ", " << b.top() << ", " << b.width()
                    << " x " << b.height() << "), plot area (" << plot.left() << ", " << plot.top() << ", "
                    << plot.width() << " x " << plot.height() << ")";
            }
        }
    }
}

TEST(ChartViews, PointLabelsThatWouldOverlapAreLeftOutAndThePointsStay) {
    // A survey line of 49 points 25 m apart across a panel, as the sample's: at every size the
    // labels drawn keep clear of each other and of the points, the first is drawn, and every point
    // stays on the chart.
    kelb::ChartContent content = oneSeries({});
    content.valueDecimals = 3;
    kelb::ChartSeries& series = content.series.front();
    series.pointMarkers = true;
    for (int i = 0; i < 49; ++i) {
        const double d = 25.0 * i;
        series.points << QPointF(d, -1.5 * std::exp(-std::pow((d - 600) / 250.0, 2)));
        series.pointLabels << QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    QChartView view;
    show(view, content);
    int shownBefore = 0;
    for (const QSize size : {QSize(500, 400), QSize(1100, 600), QSize(1800, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        view.resize(size);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        auto* line = qobject_cast<QLineSeries*>(view.chart()->series().value(0));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->count(), 49);
        EXPECT_EQ(kelb::PointLabelsOf(&view).size(), 49);
        const QStringList shown = kelb::ShownPointLabelsOf(&view);
        const QList<QRectF> boxes = kelb::PointMarkBoxesOf(&view);
        ASSERT_EQ(boxes.size(), shown.size());
        EXPECT_GE(shown.size(), 5) << shown.join(' ').toStdString();
        EXPECT_EQ(shown.value(0), "P01");
        EXPECT_EQ(shown.value(shown.size() - 1), "P49");
        // A wider chart draws more of them.
        EXPECT_GT(shown.size(), shownBefore) << shown.join(' ').toStdString();
        shownBefore = int(shown.size());
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            for (qsizetype j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << shown[i].toStdString() << " and " << shown[j].toStdString() << " overlap";
            for (const QPointF& p : line->points())
                EXPECT_FALSE(boxes[i].contains(view.chart()->mapToPosition(p, line)))
                    << shown[i].toStdString() << " covers a point";
        }
    }
}
