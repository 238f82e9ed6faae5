// Progress, memo lines and cancellation for long routines.
#include "platform/feedback/feedback.h"

#include <algorithm>

namespace plat {

// The public calls pass each report to a virtual hook that does nothing unless overridden, so a
// plain Feedback is silent. StepFeedback overrides the hooks to call its parent, so a report
// climbs through nested steps to the outermost feedback, with progress rescaled on the way.
void Feedback::setProgress(double percent) {
    const double p = std::clamp(percent, 0.0, 100.0);
    mProgress = p;
    onProgress(p);
}

void Feedback::setProgressText(const QString& text) {
    onProgressText(text);
}

void Feedback::pushInfo(const QString& line) {
    onInfo(line);
}

void Feedback::pushDebug(const QString& line) {
    if (wantsDebug())
        onDebug(line);
}

void Feedback::pushLog(const QString& line) {
    onLog(line);
}

void Feedback::reportError(const QString& text, bool fatal) {
    onError(text, fatal);
}

void Feedback::keepAlive() {
    onKeepAlive();
}

bool Feedback::askYesNo(const QString& question, bool withoutWindow) {
    return onAskYesNo(question).value_or(withoutWindow);
}

StepFeedback::StepFeedback(Feedback* parent, double fromPercent, double toPercent)
    : mParent(parent), mFrom(fromPercent), mTo(toPercent) {
    // isCanceled() and wantsDebug() follow this pointer up the chain of steps; null ends the walk.
    mShared = parent;
}

void StepFeedback::onProgress(double percent) {
    // A step over 20 to 60 that reports 50 gives its parent 20 + 40 * 50 / 100 = 40.
    if (mParent)
        mParent->setProgress(mFrom + (mTo - mFrom) * percent / 100.0);
}

void StepFeedback::onProgressText(const QString& text) {
    if (mParent)
        mParent->setProgressText(text);
}

void StepFeedback::onInfo(const QString& line) {
    if (mParent)
        mParent->pushInfo(line);
}

void StepFeedback::onDebug(const QString& line) {
    if (mParent)
        mParent->pushDebug(line);
}

void StepFeedback::onLog(const QString& line) {
    if (mParent)
        mParent->pushLog(line);
}

void StepFeedback::onError(const QString& text, bool fatal) {
    if (mParent)
        mParent->reportError(text, fatal);
}

void StepFeedback::onKeepAlive() {
    if (mParent)
        mParent->keepAlive();
}

std::optional<bool> StepFeedback::onAskYesNo(const QString& question) {
    // Calls the parent's hook rather than askYesNo(), so that "nobody to ask" comes back as
    // nothing and the first caller's withoutWindow decides.
    return mParent ? mParent->onAskYesNo(question) : std::nullopt;
}

} // namespace plat
