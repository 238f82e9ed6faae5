// A form's view of a long run: memo lines, progress bar, and a window kept alive.
#include "platform/ui/gui_feedback.h"
#include "platform/dialogs/dialog_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

namespace plat::ui {

GuiFeedback::GuiFeedback(QPlainTextEdit* memo, QProgressBar* bar, QLabel* label, int pumpIntervalMs)
    : mMemo(memo), mBar(bar), mLabel(label), mInterval(pumpIntervalMs) {
    setClock({});
}

GuiFeedback::~GuiFeedback() {
    flushLines();
}

void GuiFeedback::setDebugSink(std::function<void(const QString&)> sink) {
    mDebugSink = std::move(sink);
    setWantsDebug(true);
}

void GuiFeedback::showDebugLines() {
    mDebugSink = {};
    setWantsDebug(true);
}

void GuiFeedback::batchMemoLines(int shownLines) {
    flushLines();
    mShownLines = std::max(1, shownLines);
    if (mMemo)
        mMemo->setMaximumBlockCount(mShownLines);
}

void GuiFeedback::flushLines() {
    if (mPending.empty())
        return;
    if (mMemo) {
        QStringList lines(mPending.begin(), mPending.end());
        mMemo->appendPlainText(lines.join(QLatin1Char('\n')));
    }
    mPending.clear();
}

void GuiFeedback::setClock(std::function<qint64()> clock) {
    if (!clock) {
        auto steady = std::make_shared<QElapsedTimer>();
        steady->start();
        clock = [steady] { return steady->elapsed(); };
    }
    mClock = std::move(clock);
    mLastPump = mClock();
}

void GuiFeedback::pump() {
    if (mInterval < 0)
        return;
    const qint64 now = mClock();
    if (now - mLastPump < mInterval)
        return;
    pumpNow();
}

void GuiFeedback::pumpNow() {
    if (mInterval < 0)
        return;
    // The interval counts from the start of this pass, as the events may take a while.
    mLastPump = mClock();
    flushLines();
    processPendingEvents();
    ++mPumps;
}

void GuiFeedback::processPendingEvents() {
    // Inside a queued call (a form's first step is often one) one pass of the event loop does not
    // deliver the other events posted before it: they are sent first.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void GuiFeedback::onProgress(double percent) {
    if (mBar) {
        if (mBar->maximum() == mBar->minimum())
            mBar->setRange(0, 100);
        mBar->setValue(static_cast<int>(
            std::lround(mBar->minimum() + (mBar->maximum() - mBar->minimum()) * percent / 100.0)));
    }
    pump();
}

void GuiFeedback::onProgressText(const QString& text) {
    if (mProgressTextSink)
        mProgressTextSink(text);
    if (mLabel)
        mLabel->setText(text);
    pump();
}

void GuiFeedback::onInfo(const QString& line) {
    if (mShownLines > 0) {
        // Lines the memo would drop at once are not held either.
        mPending.push_back(line);
        if (int(mPending.size()) > mShownLines)
            mPending.pop_front();
    } else if (mMemo) {
        mMemo->appendPlainText(line);
    }
    if (mSink)
        mSink(line);
    pump();
}

void GuiFeedback::onDebug(const QString& line) {
    if (mDebugSink) {
        mDebugSink(line);
        pump();
    } else {
        onInfo(line);
    }
}

void GuiFeedback::onLog(const QString& line) {
    if (mLogSink)
        mLogSink(line);
    pump();
}

void GuiFeedback::onKeepAlive() {
    pump();
}

std::optional<bool> GuiFeedback::onAskYesNo(const QString& question) {
    if (!mDialogs)
        return std::nullopt;
    // The lines that led to the question are in view when it is asked.
    flushLines();
    return mDialogs->askYesNo(question);
}

void GuiFeedback::onError(const QString& text, bool /*fatal*/) {
    flushLines();
    if (mMemo)
        mMemo->appendPlainText(text);
    if (mSink)
        mSink(text);
    pump();
}

} // namespace plat::ui
