// What the scenario tool forms' drawing pages share (rotate, level, dipping surface grid, angle of
// draw): a drawing view with its status bar and cursor read-out that remembers the drawing it
// shows, and the colours of their data grids.
#pragma once

#include "platform/cad/drawing.h"

#include <QObject>
#include <QString>
#include <memory>

class QAbstractItemView;
class QStatusBar;
class QTableWidgetItem;
class QWidget;

namespace plat::ui {
class CadView;
}

namespace kelb {

/// One drawing view of a tool form (DNDBMap or DNDBMap2) filling `host` (a widget with a vertical
/// layout), with its status bar below showing "X:… Y:… Z:…" under the mouse. drawing() is the
/// form's drawing the view shows (CADImageDBMap), null before the first plot; show() replaces it,
/// refresh() redraws it after its layers or entities changed.
class ToolDrawingView : public QObject {
public:
    ToolDrawingView(QWidget* host, const QString& viewName, const QString& statusBarName);

    plat::ui::CadView* view() const { return mView; }
    QStatusBar* statusBar() const { return mStatusBar; }
    std::shared_ptr<plat::cad::Drawing> drawing() const { return mDrawing; }
    void show(std::shared_ptr<plat::cad::Drawing> drawing);
    void clear();
    void refresh();

private:
    plat::ui::CadView* mView = nullptr;
    QStatusBar* mStatusBar = nullptr;
    std::shared_ptr<plat::cad::Drawing> mDrawing;
};

/// The tools' grids paint their selected row in (216, 216, 191), focused or not.
void applySelectedRowColour(QAbstractItemView* grid);
/// An "Active" cell: green for 1 (with the desktop's highlighted text colour), red otherwise.
void colourActiveCell(QTableWidgetItem* cell, int active);

} // namespace kelb
