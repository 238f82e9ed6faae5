// Layout helpers of the scenario forms.
#include "scenarios/form_layout.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace kelb {

ColumnScrollArea::ColumnScrollArea(QWidget* column, QWidget* parent) : QScrollArea(parent) {
    setObjectName(column->objectName() + QStringLiteral("Scroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The area watches the column it takes (resizes, and here its layout's requests).
    setWidget(column);
}

int ColumnScrollArea::widthFor(int columnWidth) const {
    return columnWidth + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
}

QSize ColumnScrollArea::sizeHint() const {
    const QWidget* column = widget();
    if (!column)
        return QScrollArea::sizeHint();
    return {widthFor(column->sizeHint().width()), column->sizeHint().height()};
}

QSize ColumnScrollArea::minimumSizeHint() const {
    const QWidget* column = widget();
    if (!column)
        return QScrollArea::minimumSizeHint();
    // Low enough for a few controls; a lower window scrolls the column.
    return {widthFor(column->minimumSizeHint().width()), std::min(column->minimumSizeHint().height(), 120)};
}

bool ColumnScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void keepTitleWhole(QGroupBox* group) {
    QFont bold = group->font();
    bold.setBold(true);
    QString title = group->title();
    title.remove(QLatin1Char('&'));
    const int margins = 2 * group->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, group);
    const int needed = QFontMetrics(bold).horizontalAdvance(title + QLatin1Char(' ')) + margins;
    // A set minimum replaces what the contents demand, so only a title wider than them sets one.
    if (needed > group->minimumSizeHint().width())
        group->setMinimumWidth(std::max(group->minimumWidth(), needed));
}

} // namespace kelb
