// A form's view of a long run: memo lines, progress bar, and a window kept alive.
#pragma once

#include <QtGlobal>
#include <QPointer>
#include <deque>
#include <functional>

#include "platform/feedback/feedback.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace plat::ui {

class DialogService;

/// The plat::Feedback a form hands to a long routine: lines go to its memo (or a line sink),
/// debug lines where the form asks for them, progress to its bar, progress text to its label,
/// and events are processed at most every `pumpIntervalMs` milliseconds. This is the only place
/// the programs pump events, and it pumps all of them, user input included (a cancel button must
/// work): windows never build it themselves but run their routines through RunHost, which makes
/// one over the run's view and disables the controls that could re-enter or close the window while
/// the run is active (BusyGuard); a cancel button reaches it through RunHost::cancel(). Widgets are
/// not owned and may be null (or vanish: they are guarded).
class GuiFeedback : public plat::Feedback {
public:
    /// The interval of a short step on a form that stays enabled: events are never processed, the
    /// lines and the bar only change.
    static constexpr int kNoPump = -1;

    explicit GuiFeedback(QPlainTextEdit* memo = nullptr, QProgressBar* bar = nullptr, QLabel* label = nullptr,
                         int pumpIntervalMs = 40);

    /// Appends what the memo still has to show.
    ~GuiFeedback() override;

    /// Sends lines to `sink` as well (e.g. the program log), each as it comes.
    void setLineSink(std::function<void(const QString&)> sink) { mSink = std::move(sink); }
    /// Sends each progress text to `sink` as well, before the label shows it (a form whose view
    /// follows the routine: a grid kept on the row being read).
    void setProgressTextSink(std::function<void(const QString&)> sink) {
        mProgressTextSink = std::move(sink);
    }
    /// Sends the routine's log lines to `sink` (the program log); without one they are dropped.
    void setLogSink(std::function<void(const QString&)> sink) { mLogSink = std::move(sink); }
    /// The routine's questions are asked through `dialogs` from now on (the window's dialog
    /// service, which must outlive the run), the memo's lines shown first; until then the routine
    /// gets the answer it gives for a run without a window.
    void askThrough(DialogService* dialogs) { mDialogs = dialogs; }
    /// Debug lines are read from now on, and each goes to `sink` (the program log, a second memo).
    void setDebugSink(std::function<void(const QString&)> sink);
    /// Debug lines are read from now on, and go to the memo (and the line sink) among the other
    /// lines, in the order they come.
    void showDebugLines();
    /// From now on lines are held and appended to the memo together each time events are
    /// processed, at flushLines() and at the end, so that a run writing thousands of lines a
    /// second neither holds the window nor fills it line by line. The memo keeps its newest
    /// `shownLines` lines (its maximum block count); the sink still gets every line.
    void batchMemoLines(int shownLines);
    /// Appends the held lines to the memo now (before the caller writes to it itself).
    void flushLines();
    /// Processes events now if the interval has passed since the last time (never with kNoPump).
    void pump();
    /// Processes the pending events now, whatever the interval (never with kNoPump), as pump()
    /// does: for a run that has just changed what its form shows before a step that reports
    /// nothing, or that takes the clicks made before it began (a Cancel).
    void pumpNow();
    /// Processes the pending events once, now, outside any run: only where no window takes input
    /// yet (the splash screen at start-up). A window's code pumps through its run's feedback.
    static void processPendingEvents();
    /// Number of times events were processed (for tests of the pacing).
    int pumpCount() const { return mPumps; }
    /// The clock the pacing reads, in milliseconds from any fixed start; a steady clock by
    /// default (tests set one they move by hand).
    void setClock(std::function<qint64()> clock);

protected:
    void onProgress(double percent) override;
    void onProgressText(const QString& text) override;
    void onInfo(const QString& line) override;
    void onDebug(const QString& line) override;
    void onLog(const QString& line) override;
    void onError(const QString& text, bool fatal) override;
    void onKeepAlive() override;
    std::optional<bool> onAskYesNo(const QString& question) override;

private:
    QPointer<QPlainTextEdit> mMemo;
    QPointer<QProgressBar> mBar;
    QPointer<QLabel> mLabel;
    std::function<void(const QString&)> mSink;
    std::function<void(const QString&)> mDebugSink; // empty: debug lines go with the info lines
    std::function<void(const QString&)> mLogSink;
    std::function<void(const QString&)> mProgressTextSink;
    DialogService* mDialogs = nullptr;
    std::function<qint64()> mClock;
    std::deque<QString> mPending;
    int mShownLines = 0; // 0: lines go straight to the memo
    qint64 mLastPump = 0;
    int mInterval;
    int mPumps = 0;
};

} // namespace plat::ui
