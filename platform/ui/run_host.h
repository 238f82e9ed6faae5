// The one way a window runs a long routine: its feedback, its busy state and its Cancel.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "platform/ui/gui_feedback.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace plat::ui {

/// Where a run shows its work, what stays usable while it pumps events, and how it pumps.
struct RunView {
    /// Gets the run's lines; stays enabled. Not owned, may be null.
    QPlainTextEdit* memo = nullptr;
    /// Follows the run's progress; stays enabled. Not owned, may be null.
    QProgressBar* bar = nullptr;
    /// Shows the run's progress text; stays enabled. Not owned, may be null.
    QLabel* label = nullptr;
    /// Further controls that stay enabled: the run's Cancel button, a second memo, a status bar.
    std::vector<QWidget*> keepEnabled = {};
    /// How often the run processes events, in milliseconds (0: at every report).
    /// GuiFeedback::kNoPump: a short step that processes none, so the window stays as it is.
    int pumpIntervalMs = 40;
    /// Shows the hourglass while the run lasts.
    bool waitCursor = false;
};

/// The runs of one window (a form, a main window); every widget of the window reaches the same
/// host through of(). run() hands the routine a GuiFeedback over the view's memo, bar and label;
/// while a run pumps events every other control of the window is disabled (BusyGuard, so the
/// window's close is refused), and cancel() reaches it. A run started inside another (a step of a
/// longer command) stacks on it: its own view and kept controls are usable (its Cancel too, where
/// the outer run had disabled it) and the outer run's other kept controls are not, until it ends;
/// feedback() is the innermost run's, cancel() cancels them all. After a run each control is as
/// the routine last set it, or as before the run where it set nothing (see BusyGuard).
/// GUI thread only.
class RunHost : public QObject {
    Q_OBJECT
public:
    /// The host of the runs of \p widget's window, made on first use as a child of that window
    /// (which owns it).
    static RunHost& of(const QWidget* widget);

    /// Runs \p routine as described above. The window comes back, and the memo shows every line,
    /// however the routine ends; what it throws passes on to the caller's handler boundary.
    void run(const RunView& view, const std::function<void(GuiFeedback& feedback)>& routine);

    /// True while a run is under way.
    bool running() const { return !mRuns.empty(); }
    /// The feedback of the innermost run under way, null between runs.
    GuiFeedback* feedback() const { return mRuns.empty() ? nullptr : mRuns.back(); }
    /// Cancels the runs under way, if any: each routine stops at its next check.
    void cancel();
    /// cancel() for every window that has runs: the session ends, and each window can close once
    /// its runs have returned.
    static void cancelEverywhere();

private:
    explicit RunHost(QWidget* window);

    QWidget* mWindow;
    std::vector<GuiFeedback*> mRuns;
};

} // namespace plat::ui
