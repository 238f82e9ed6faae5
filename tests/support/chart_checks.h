// What a person sees of a chart on a form: its page brought to the front, the axis titles that
// its drawing shows cut, and the value labels it shows.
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
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace kelb::test {

/// Brings every tab page that holds \p widget to the front and lets the layouts settle (and the
/// replaced chart items go).
inline void showPageOf(QWidget* widget) {
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // Replaced chart items go by deferred deletion, which only an event loop would run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

/// The titles of the chart's visible axes that the drawing does not show whole within the
/// axis's span (Qt Charts shortens a title that does not fit, "Subsiden..."), and any other
/// text of the chart shown shortened (axis labels, the chart's title).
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
    // Axis labels and the chart's title are shortened the same way when they do not fit.
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            text && text->isVisible() && text->toPlainText().endsWith(QStringLiteral("...")))
            cut << text->toPlainText();
    return cut;
}

/// The labels the drawing shows beside the chart's left axis, top to bottom: the visible texts
/// that stand left of the plot area, within its height, and read as numbers.
inline QStringList valueAxisLabels(QChartView* view) {
    std::vector<std::pair<double, QString>> found;
    const QRectF plot = view->chart()->plotArea();
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible()) {
            const QRectF r = item->sceneBoundingRect();
            bool number = false;
            text->toPlainText().toDouble(&number);
            if (number && r.right() <= plot.left() + 1 && r.center().y() >= plot.top() - r.height() &&
                r.center().y() <= plot.bottom() + r.height())
                found.emplace_back(r.center().y(), text->toPlainText());
        }
    std::sort(found.begin(), found.end());
    QStringList labels;
    for (const auto& [y, label] : found)
        labels << label;
    return labels;
}

/// What of \p labels does not read as the views write numbers: a zero with a sign ("-0.00"), an
/// exponent ("-5e-10"), or more than \p decimals digits after the point.
inline QStringList misreadLabels(const QStringList& labels, int decimals) {
    QStringList wrong;
    for (const QString& label : labels) {
        const qsizetype dot = label.indexOf(QLatin1Char('.'));
        const qsizetype digits = dot < 0 ? 0 : label.size() - dot - 1;
        if ((label.startsWith(QLatin1Char('-')) && label.toDouble() == 0.0) ||
            label.contains(QLatin1Char('e'), Qt::CaseInsensitive) || digits > decimals)
            wrong << label;
    }
    return wrong;
}

/// A chart of a form and the name its pictures go by.
struct NamedChart {
    QString name;
    QChartView* view = nullptr;
};

/// Resizes \p form to each of \p sizes and expects every chart of \p charts, its page brought to
/// the front, to have axes and to show its axis texts whole; a picture of each goes to \p folder
/// as "titles_<name>_<width>x<height>.png".
inline void expectChartTextsWhole(QWidget* form, std::span<const NamedChart> charts,
                                  std::initializer_list<QSize> sizes, const QString& folder) {
    for (const QSize size : sizes) {
        form->resize(size);
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        for (const NamedChart& c : charts) {
            showPageOf(c.view);
            ASSERT_FALSE(c.view->chart()->axes().isEmpty()) << c.name.toStdString();
            EXPECT_EQ(cutAxisTitles(c.view), QStringList())
                << c.name.toStdString() << " at " << at.toStdString();
            EXPECT_TRUE(c.view->grab().save(folder + QStringLiteral("/titles_%1_%2.png").arg(c.name, at)));
        }
    }
}

} // namespace kelb::test
