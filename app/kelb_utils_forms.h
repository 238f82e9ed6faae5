// The shared helpers that work on widgets: grid column widths, the iso-aspect chart layout,
// keeping the window alive in loops, opening a written document.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "app/ErrorH.h"
#include "app/kelb_utils.h"
#include "platform/ui/handler_boundary.h"

class QChartView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QSplitter;
class QTableView;
class QWidget;

namespace plat {
class Feedback;
}

namespace plat::db {
class Query;
} // namespace plat::db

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

/// The handler boundary of what is not a form (the main window, a page built on a plain widget, a
/// helper that wires datasets): errors are logged to the context's log and shown through its
/// dialog service as "Error: " + message. Forms, their pages and parts use FormDialog::guarded()
/// and FormDialog::reportError(), which run through the same boundary.
plat::ui::HandlerBoundary MakeHandlerBoundary(AppContext& context);

/// Runs \p body inside the handler boundary of a form that lists \p list. A failed command has
/// rolled its transaction back, which closed the list under the form: while the database is still
/// connected, \p reshow (inside the boundary too) opens the list again and shows its record.
/// Answers true when \p body completed.
bool RunReshowingList(AppContext& context, const plat::db::Query& list, const std::function<void()>& body,
                      const std::function<void()>& reshow);

/// A master dataset and the details that follow it.
using MasterDetails = std::pair<plat::db::Query*, std::vector<plat::db::Query*>>;

/// Keeps a form's master-detail tree open. A master that reopens (its list moved) has closed its
/// details on the way, and the dataset layer does not open them again: each reopened master opens
/// its closed details inside the form's boundary \p run, and they in turn open theirs. While
/// \p quiet answers true (refreshing, searching) the form opens them itself, once at the end.
void FollowMasters(QObject* owner, std::initializer_list<MasterDetails> tree, std::function<bool()> quiet,
                   std::function<void(const std::function<void()>&)> run);

/// The record commands of a navigator over \p dataset: Edit starts an edit of a browsed record,
/// Post and Cancel end a pending edit; each does nothing in any other state.
void EditBrowsedRecord(plat::db::Query& dataset);
void PostPendingEdit(plat::db::Query& dataset);
void CancelPendingEdit(plat::db::Query& dataset);

/// Whether a run may start on the current record of \p scenario, the detail of \p list: without
/// one the user is told so (standard message 4, "Scenario") and false is answered; a pending edit
/// of it is posted first, so the run reads what the form shows.
bool ScenarioReadyForRun(AppContext& context, plat::db::Query& list, plat::db::Query& scenario);

/// Shows why one of \p datasets could not follow its master; the form stays as it is.
void ReportDatasetErrors(AppContext& context, QObject* owner,
                         std::initializer_list<plat::db::Query*> datasets);

/// Spreads the difference between the grid's width less 25 pixels and the summed widths of its
/// visible columns evenly over them (integer division).
void FitGridColumns(QTableView* grid);
/// Lets column \p column of \p grid take the room the grid's view has right of its columns: while
/// the columns at their own widths leave room, that column is wider by the room; otherwise it
/// has its own width (the one given to it, or dragged by the user). For a list's last text
/// column, so no text of it is cut while the list shows empty room. Calling it again for the
/// same grid moves the room to another column (-1: to none). The column follows once the view
/// has laid itself out (at the event loop's next turn), so a list fetching its rows as they come
/// into view is never held up by it.
void GiveRoomToColumn(QTableView* grid, int column);
/// Keeps the columns of \p grid wide enough for their captions and, where the room allows, for the
/// texts of the rows read so far (the first 200): each time its rows are read anew, a column
/// narrower than its caption is widened to it, and one narrower than its texts is widened to
/// them when the grid scrolls sideways anyway or the wider column still fits the view. A column
/// is never narrowed. The columns follow at the event loop's next turn (see GiveRoomToColumn).
void FitColumnsToTexts(QTableView* grid);
/// Lets the list \p list, in the first pane of the two of \p split, take the width its columns need
/// for their captions and the texts of the rows in view wherever the second pane keeps the width
/// its controls ask for (the pages of its scroll areas at their size hints): the list is never
/// narrower than the splitter first made it, nor wider than a third of the splitter. Without that
/// room the second pane has the width beyond the list's. Follows the splitter's size, the list's
/// rows and the pane's pages at the event loop's next turn, until the user moves the handle.
void GiveListItsRoom(QSplitter* split, QTableView* list);
/// Sets a column's width to its widest cell text (the model's display texts, measured in the
/// grid's font) plus 10 pixels. Of a long column only the texts widest by the sum of their
/// characters' advances are measured whole, so kerning may leave the width a pixel or two short.
/// `feedback` (may be null) gets the progress through the column's rows and is polled for
/// cancellation.
/// \throws plat::Abort when cancelled (the width is left as it was).
void AutoSizeGridColumn(QTableView* grid, int column, plat::Feedback* feedback = nullptr);

/// The table a grid shows: its visible columns in their order under their captions and all its
/// rows (fetched to the end), values as stored (taken from the dataset model below the grid's
/// display proxies).
ExportTable TableOfView(QTableView* view);

/// Asks for the file a table export writes: the save dialog \p title with \p filter, proposing
/// \p proposed; answers the chosen path with its final extension replaced by \p extension
/// (".xlsx") unless it already ends in one of \p kept (any case), or "" when cancelled. When that
/// changed the name and a file of the new name exists, the user is asked before it is replaced
/// ("These files already exist and will be replaced:" ...); "No" answers "".
QString ChooseExportFile(plat::ui::DialogService& dialogs, const QString& title, const QString& filter,
                         const QString& extension, const QString& proposed = {},
                         const QStringList& kept = {});

/// Shows "Selected File: " and \p path in \p label; when the text is wider (in the label's font)
/// than \p page less 20 pixels, the path is shortened in its middle (ShortenText mode 3) to the
/// share of its length that fits.
void ShowSelectedFile(QLabel* label, const QWidget* page, const QString& path);

/// Resizes `front` (holding `chart`, inside `back`) so both chart axes get the same scale for
/// the data extent; see SetIsoMapAspect in kelb_utils.h.
void SetIsoMapAspect(QChartView* chart, QWidget* front, QWidget* back, double minX, double minY, double maxX,
                     double maxY, const KelbGlobals& g, DebugLog* log);

/// Opens a written document with the desktop's default application.
void OpenDocument(const QString& path);

/// Shows the lines of \p parts (Latin-1), part after part, in \p memo, one a line.
void SetHelpLines(QPlainTextEdit* memo, std::initializer_list<std::span<const char* const>> parts);

/// Post and Cancel of a record form's navigator over \p record: end a pending edit as
/// PostPendingEdit() and CancelPendingEdit() do, then run \p after so the form shows the
/// outcome; without a pending edit nothing happens (\p after neither).
void PostPendingEditThen(plat::db::Query& record, const std::function<void()>& after);
void CancelPendingEditThen(plat::db::Query& record, const std::function<void()>& after);

/// The makers of a form's plain controls: each creates the control as a child of \p parent (which
/// owns it), gives it the object name \p name (the name a form and its tests find it by) and shows
/// \p caption or \p text; an empty text leaves a label blank.
QPushButton* newButton(const QString& name, const QString& caption, QWidget* parent);
/// A button as newButton() makes it that Enter in its dialog never presses: getting the focus does
/// not make it the dialog's default button.
QPushButton* newNonDefaultButton(const QString& name, const QString& caption, QWidget* parent);
QCheckBox* newCheck(const QString& name, const QString& caption, QWidget* parent);
QLabel* newLabel(const QString& name, const QString& text, QWidget* parent);
QLineEdit* newEdit(const QString& name, QWidget* parent);
/// The maker of any other control that takes only its parent: see newButton().
template <class Widget> Widget* newNamed(const QString& name, QWidget* parent) {
    auto* widget = new Widget(parent);
    widget->setObjectName(name);
    return widget;
}

} // namespace kelb
