// The shared helpers that work on widgets: grid column widths, the iso-aspect chart layout,
// keeping the window alive in loops, opening a written document.
#include "app/kelb_utils_forms.h"

#include <QChart>
#include <QChartView>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>

#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/ui/event_pump.h"
#include "platform/ui/handler_boundary.h"

namespace kelb {

int PlainTextLogMemo::lineCount() const {
    // An empty memo still holds one empty block.
    if (!mMemo || mMemo->document()->isEmpty())
        return 0;
    return mMemo->document()->blockCount();
}

void PlainTextLogMemo::clear() {
    if (mMemo)
        mMemo->clear();
}

void PlainTextLogMemo::appendLine(const QString& line) {
    if (mMemo)
        mMemo->appendPlainText(line);
}

plat::ui::HandlerBoundary MakeHandlerBoundary(AppContext& context) {
    return plat::ui::HandlerBoundary(context.dialogs, context.log.logger());
}

bool PeekAppMessage() {
    return plat::ui::keepAlive();
}

void FitGridColumns(QTableView* grid) {
    if (!grid || !grid->model())
        return;
    QHeaderView* header = grid->horizontalHeader();
    const int columns = grid->model()->columnCount();
    int visible = 0;
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        ++visible;
        total += header->sectionSize(c);
    }
    if (visible == 0)
        return;
    const int delta = (grid->width() - 25 - total) / visible;
    for (int c = 0; c < columns; ++c)
        if (!grid->isColumnHidden(c))
            header->resizeSection(c, std::max(0, header->sectionSize(c) + delta));
}

void AutoSizeGridColumn(QTableWidget* grid, int column) {
    if (!grid || column < 0 || column >= grid->columnCount())
        return;
    const QFontMetrics metrics(grid->font());
    int widest = 0;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const QTableWidgetItem* item = grid->item(r, column))
            widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    grid->setColumnWidth(column, widest + 10);
}

void SetIsoMapAspect(QChartView* chart, QWidget* front, QWidget* back, double minX, double minY, double maxX,
                     double maxY, const KelbGlobals& g, DebugLog* log) {
    if (!chart || !front || !back)
        return;
    IsoMapGeometry geo;
    const QRect client = back->contentsRect();
    geo.backClientWidth = client.width();
    geo.backClientHeight = client.height();
    geo.backWidth = back->width();
    geo.backHeight = back->height();
    geo.chartWidth = chart->width();
    geo.chartHeight = chart->height();
    if (chart->chart()) {
        const QRectF plot = chart->chart()->plotArea();
        geo.chartPlotWidth = int(plot.width());
        geo.chartPlotHeight = int(plot.height());
    }
    geo.frontWidth = front->width();
    geo.frontHeight = front->height();
    if (kelb::SetIsoMapAspect(geo, minX, minY, maxX, maxY, g, log))
        front->resize(geo.frontWidth, geo.frontHeight);
}

void OpenDocument(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace kelb
