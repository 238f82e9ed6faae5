// The comparer engine's ways to the user interface, through the feedback of the component.
#include "src/common/dbcMsg.h"

#include <QDebug>

#include "platform/feedback/feedback.h"

namespace dravik {

void ShowDbcMessage(plat::Feedback* feedback, const QString& aText) {
    if (feedback)
        feedback->reportError(aText);
    else
        qWarning().noquote() << aText;
}

void ProcessDbcMessages(plat::Feedback* feedback) {
    if (feedback)
        feedback->keepAlive();
}

bool AbortRequested(const plat::Feedback* feedback) {
    return feedback && feedback->isCanceled();
}

void DebugTrace(plat::Feedback* feedback, const QString& aText) {
    if (feedback)
        feedback->pushDebug(aText);
}

} // namespace dravik
