// What a person sees of a chart on a form: its page brought to the front, and the axis titles
// that its drawing shows cut.
#pragma once

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QStackedWidget>
#include <QTabWidget>

namespace kelb::test {

/// Brings every tab page that holds \p widget to the front and lets the layouts settle.
inline void showPageOf(QWidget* widget) {
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

/// The titles of the chart's visible axes that the drawing does not show whole within the
/// axis's span (Qt Charts shortens a title that does not fit, "Subsiden...").
inline QStringList cutAxisTitles(QChartView* view) {
    QStringList cut;
    const QRectF plot = view->chart()->plotArea();
    for (QAbstractAxis* axis : view->chart()->axes()) {
        const QString title = axis->titleText();
        if (!axis->isVisible() || !axis->isTitleVisible() || title.isEmpty())
            continue;
        const double span = axis->orientation() == Qt::Horizontal ? plot.width() : plot.height();
        bool whole = false;
        for (QGraphicsItem* item : view->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                text && text->isVisible() && text->toPlainText() == title)
                whole = QFontMetricsF(text->font()).horizontalAdvance(title) <= span;
        if (!whole)
            cut << title;
    }
    return cut;
}

} // namespace kelb::test
