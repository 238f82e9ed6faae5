// A feedback for tests that keeps what a routine reported: its lines, debug lines and texts.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/feedback/feedback.h"

namespace kelb::test {

/// Keeps every info line, debug line and progress text in the order they came. Debug lines are
/// asked for only when `debug` is set, as a form does under its debug setting. `whileWaiting`
/// (when set) runs at every keepAlive(), where a form would pump its events.
class RecordingFeedback : public plat::Feedback {
public:
    explicit RecordingFeedback(bool debug = false) { setWantsDebug(debug); }
    using plat::Feedback::setWantsDebug;

    QStringList lines;
    QStringList debugLines;
    QStringList progressTexts;
    int keepAlives = 0;
    std::function<void()> whileWaiting;

protected:
    void onInfo(const QString& line) override { lines << line; }
    void onDebug(const QString& line) override { debugLines << line; }
    void onProgressText(const QString& text) override { progressTexts << text; }
    void onKeepAlive() override {
        ++keepAlives;
        if (whileWaiting)
            whileWaiting();
    }
};

} // namespace kelb::test
