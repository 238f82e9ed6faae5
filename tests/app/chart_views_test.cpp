// The shared line-chart drawing on a real, shown chart view.
#include "app/chart_views.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <algorithm>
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

} // namespace

TEST(ChartViews, TinyValuesKeepReadableAxisLabels) {
    // A node far from the panel: its dynamic subsidence is of the order of 1e-16 m.
    struct Case {
        const char* what;
        double scale;
    };
    for (const Case& c : {Case{"tiny", 1e-16}, Case{"small", 1e-9}, Case{"metres", 1.0}}) {
        SCOPED_TRACE(c.what);
        QChartView view;
        view.resize(500, 400);
        view.show();
        kelb::ChartContent content;
        content.title = QStringList{"Dynamic Subsidence"};
        content.leftTitle = "Subsidence (m)";
        content.bottomTitle = "Horizontal Distance to Face Location (m)";
        kelb::ChartSeries series{"Dynamic", kelb::SeriesColour::Red, 3, {}};
        for (int i = 0; i <= 16; ++i)
            series.points << QPointF(-400 + 100 * i, -2.0 * c.scale * i / 16.0);
        content.series.push_back(series);
        kelb::ApplyChartContent(&view, content);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const auto labels = leftLabels(view);
        ASSERT_GE(labels.size(), 3u);
        for (const auto& [text, width] : labels) {
            bool ok = false;
            const double value = text.toDouble(&ok);
            EXPECT_TRUE(ok) << text.toStdString();
            // Spans below a nanometre are drawn a nanometre wide: such values are all but zero.
            const double shown = std::max(c.scale, 1e-9);
            EXPECT_LE(value, shown) << text.toStdString();
            EXPECT_GE(value, -2.5 * shown) << text.toStdString();
            EXPECT_LE(width, 90) << text.toStdString();
        }
    }
}
