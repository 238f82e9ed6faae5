// What the editor's two drawing views share (and the scenario tools' views may use): the view with
// its status bar, long drawing work off the GUI thread, and the CAD export.
#pragma once

#include "platform/cad/drawing.h"

#include <QString>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QStatusBar;
class QWidget;

namespace plat {
class Feedback;
}

namespace plat::ui {
class CadView;
}

namespace kelb {

struct AppContext;

/// A drawing navigator named `name` filling `host` (a widget with a vertical layout): rectangle
/// zooming and auto focus on, with a one-panel status bar named `statusBarName` below it, which
/// `statusBar` receives.
plat::ui::CadView* createDrawingView(QWidget* host, const QString& name, const QString& statusBarName,
                                     QStatusBar*& statusBar);

/// Runs `work` on a worker thread as a run of `form`'s window (plat::ui::RunHost): the window stays
/// painted but takes no input and refuses to close, with the hourglass, and "<what>: <n> %" from the work's
/// progress in `statusBar` (may be null). `onPoll` (may be empty) runs on the GUI thread every few
/// milliseconds while the work runs and once after it ended (to show what the work handed over).
/// The lines the work reports reach `memo` (may be null) in order on the GUI thread, before each
/// `onPoll`. A cancel of the window's run (RunHost::cancel()) reaches the work's feedback, and so
/// does a failure of `onPoll`, after which the work is waited for and the failure passes on.
/// Rethrows on the GUI thread whatever the work throws, of any type, so the caller's handler
/// boundary shows it. `work` must not touch widgets or the database (both belong to the GUI
/// thread).
void runOffGuiThread(QWidget* form, QStatusBar* statusBar, const QString& what,
                     const std::function<void(plat::Feedback&)>& work,
                     const std::function<void()>& onPoll = {}, QPlainTextEdit* memo = nullptr);

/// The CAD export of a displayed drawing ("Export Map", "Export Scenario Plot "): without a
/// drawing "There is no image that can be exported."; otherwise the export dialog, and the
/// drawing written as DXF with its layers' states as they are, through a temporary file that
/// replaces the chosen one only when complete. A name without extension gets ".dxf" (asking before
/// it replaces a file of that name); a DWG name is refused with the message that DWG files cannot
/// be written here. Runs on the GUI thread; the writing itself goes off it (runOffGuiThread).
/// \throws plat::Error from writing (the caller's handler boundary shows it).
void exportDrawing(AppContext& context, QWidget* form, QStatusBar* statusBar,
                   const std::shared_ptr<const plat::cad::Drawing>& drawing);

} // namespace kelb
