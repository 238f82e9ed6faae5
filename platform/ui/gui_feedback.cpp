// A form's view of a long run: memo lines, progress bar, and a window kept alive.
#include "platform/ui/gui_feedback.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <cmath>

namespace plat::ui {

GuiFeedback::GuiFeedback(QPlainTextEdit* memo, QProgressBar* bar, QLabel* label, int pumpIntervalMs)
    : mMemo(memo), mBar(bar), mLabel(label), mInterval(pumpIntervalMs) {
    mSincePump.start();
}

void GuiFeedback::pump() {
    if (mSincePump.elapsed() < mInterval)
        return;
    QCoreApplication::processEvents();
    ++mPumps;
    mSincePump.restart();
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
    if (mLabel)
        mLabel->setText(text);
    pump();
}

void GuiFeedback::onInfo(const QString& line) {
    if (mMemo)
        mMemo->appendPlainText(line);
    if (mSink)
        mSink(line);
    pump();
}

void GuiFeedback::onError(const QString& text, bool /*fatal*/) {
    if (mMemo)
        mMemo->appendPlainText(text);
    if (mSink)
        mSink(text);
    pump();
}

} // namespace plat::ui
