// Progress, memo lines and cancellation for long routines, free of widgets.
#pragma once

#include <QString>
#include <atomic>
#include <optional>

namespace plat {

/// What a long routine reports while it works. Routines take a `Feedback*` (may be null) as
/// their last parameter, poll isCanceled() at point or chunk boundaries and never touch a widget.
/// A GUI adapter (platform/ui) overrides the hooks to append memo lines and keep the window alive.
/// \note isCanceled(), cancel(), wantsDebug() and addProcessed() are thread safe; the rest is for
/// the thread that owns the run.
class Feedback {
public:
    virtual ~Feedback() = default;

    /// Progress in percent, 0 to 100; values outside are clamped.
    void setProgress(double percent);
    double progress() const { return mProgress; }

    void setProgressText(const QString& text);
    /// One line of the run's log, as the form's memo shows it.
    void pushInfo(const QString& line);
    /// One line of the run's debug trace (statement texts, per-entity steps); dropped unless
    /// wantsDebug().
    void pushDebug(const QString& line);
    /// Whether debug lines are read: a routine builds them only then, as they may cost more than
    /// the work they describe.
    bool wantsDebug() const {
        return mWantsDebug.load(std::memory_order_relaxed) || (mShared && mShared->wantsDebug());
    }
    /// One line for the program's log file alone, not for the memo: statement texts a debug
    /// setting asks for, facts the log keeps beside the memo's lines. Dropped unless the adapter
    /// keeps it.
    void pushLog(const QString& line);
    /// An error the run reports; fatal errors end the run (the caller throws after reporting).
    void reportError(const QString& text, bool fatal = false);
    /// Says that the routine is still at work while it reports nothing else (it waits for a helper
    /// program or a reply): a GUI adapter keeps its window alive.
    void keepAlive();
    /// Asks the user a question the routine cannot answer itself; true for Yes. A run that has no
    /// window to ask in (a feedback that asks nobody, as a benchmark's or a test's) gets
    /// \p withoutWindow, the answer the routine chose for that case.
    bool askYesNo(const QString& question, bool withoutWindow);

    bool isCanceled() const {
        return mCanceled.load(std::memory_order_relaxed) || (mShared && mShared->isCanceled());
    }
    void cancel() { mCanceled.store(true, std::memory_order_relaxed); }

    void addProcessed(long long count = 1) { mProcessed.fetch_add(count, std::memory_order_relaxed); }
    long long processed() const { return mProcessed.load(std::memory_order_relaxed); }

protected:
    /// A feedback whose cancellation and wish for debug lines this one shares (a step's parent).
    const Feedback* mShared = nullptr;

    /// Whether debug lines reach onDebug().
    void setWantsDebug(bool wanted) { mWantsDebug.store(wanted, std::memory_order_relaxed); }

    virtual void onProgress(double /*percent*/) {}
    virtual void onProgressText(const QString& /*text*/) {}
    virtual void onInfo(const QString& /*line*/) {}
    virtual void onDebug(const QString& /*line*/) {}
    virtual void onLog(const QString& /*line*/) {}
    virtual void onError(const QString& /*text*/, bool /*fatal*/) {}
    virtual void onKeepAlive() {}
    /// The user's answer to \p question, or nothing where this feedback asks nobody.
    virtual std::optional<bool> onAskYesNo(const QString& /*question*/) { return std::nullopt; }

private:
    friend class StepFeedback;
    double mProgress = 0.0;
    std::atomic<bool> mCanceled{false};
    std::atomic<bool> mWantsDebug{false};
    std::atomic<long long> mProcessed{0};
};

/// Maps the progress of one step of a multi-step run into its share of the parent's range.
/// Lines (info, debug and log), errors, questions, cancellation and the wish for debug lines pass
/// straight through to the parent.
class StepFeedback : public Feedback {
public:
    /// `parent` may be null; the step covers [fromPercent, toPercent] of the parent's range.
    StepFeedback(Feedback* parent, double fromPercent, double toPercent);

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
    Feedback* mParent;
    double mFrom;
    double mTo;
};

} // namespace plat
