// The shared helpers that work on widgets: grid column widths, the iso-aspect chart layout,
// keeping the window alive in loops, opening a written document.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include "app/ErrorH.h"
#include "platform/ui/handler_boundary.h"

class QChartView;
class QTableView;
class QTableWidget;
class QWidget;

namespace kelb {

struct AppContext;
struct KelbGlobals;
class DebugLog;

/// The log memo of a form (the main form's aLogMemo) as the log sees it; the memo is not owned
/// and may go away before the adapter (lines are then dropped).
class PlainTextLogMemo : public LogMemo {
public:
    explicit PlainTextLogMemo(QPlainTextEdit* memo) : mMemo(memo) {}
    int lineCount() const override;
    void clear() override;
    void appendLine(const QString& line) override;

private:
    QPointer<QPlainTextEdit> mMemo;
};

/// The handler boundary of a form: errors are logged to the context's log and shown through its
/// dialog service as "Error: " + message.
plat::ui::HandlerBoundary MakeHandlerBoundary(AppContext& context);

/// Lets the window system see the GUI thread alive in a long loop (no input is dispatched).
/// Answers whether events were waiting.
bool PeekAppMessage();

/// Spreads the difference between the grid's width less 25 pixels and the summed widths of its
/// visible columns evenly over them (integer division).
void FitGridColumns(QTableView* grid);
/// Sets a column's width to its widest cell text plus 10 pixels.
void AutoSizeGridColumn(QTableWidget* grid, int column);

/// Resizes `front` (holding `chart`, inside `back`) so both chart axes get the same scale for
/// the data extent; see SetIsoMapAspect in kelb_utils.h.
void SetIsoMapAspect(QChartView* chart, QWidget* front, QWidget* back, double minX, double minY, double maxX,
                     double maxY, const KelbGlobals& g, DebugLog* log);

/// Opens a written document with the desktop's default application.
void OpenDocument(const QString& path);

} // namespace kelb
