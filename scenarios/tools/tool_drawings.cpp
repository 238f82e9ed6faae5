// What the scenario tool forms' drawing pages share.
#include "scenarios/tools/tool_drawings.h"

#include "platform/ui/cad_view.h"
#include "scenarios/cad/drawing_views.h"
#include "scenarios/cad/scenario_drawing_core.h"

#include <QAbstractItemView>
#include <QStatusBar>
#include <QGuiApplication>
#include <QPalette>
#include <QTableWidgetItem>

namespace kelb {

// Sets up one drawing view in its host and ties it to this object through two signals: the view's
// drawing change updates mDrawing, and cursor movement writes the read-out to the status bar.
// Plotting, clearing and redrawing are passed on to the view. The two free functions at the end
// colour the tools' grids.
ToolDrawingView::ToolDrawingView(QWidget* host, const QString& viewName, const QString& statusBarName)
    : QObject(host) {
    setObjectName(viewName + QStringLiteral("Page"));
    mView = createDrawingView(host, viewName, statusBarName, mStatusBar);
    connect(mView, &plat::ui::CadView::drawingChanged, this, [this] {
        if (mView->drawing() != mDrawing)
            mDrawing = mView->drawing();
    });
    connect(mView, &plat::ui::CadView::cursorMoved, this, [this](double x, double y, double z) {
        mStatusBar->showMessage(scenario_drawing::cursorReadout(x, y, z));
    });
}

// mDrawing is not assigned here: drawing() follows through the drawingChanged handler set up in
// the constructor.
void ToolDrawingView::show(std::shared_ptr<plat::cad::Drawing> drawing) {
    mView->setDrawing(std::move(drawing));
}

void ToolDrawingView::clear() {
    mView->clearDrawing();
}

void ToolDrawingView::refresh() {
    mView->refresh();
}

void applySelectedRowColour(QAbstractItemView* grid) {
    QPalette palette = grid->palette();
    // Qt holds separate colours per group, so Inactive is set too; otherwise the selected row
    // would change colour when the grid loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(g, QPalette::Highlight, QColor(216, 216, 191));
        palette.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    grid->setPalette(palette);
}

void colourActiveCell(QTableWidgetItem* cell, int active) {
    cell->setBackground(active == 1 ? QColor(0, 128, 0) : QColor(255, 0, 0));
    // Black would hardly read on the dark green: the desktop's text on its own dark highlight does.
    if (active == 1)
        cell->setForeground(QGuiApplication::palette().color(QPalette::HighlightedText));
}

} // namespace kelb
