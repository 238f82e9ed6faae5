// A feedback for tests that keeps what a routine reported: its lines, debug lines and texts.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/feedback/feedback.h"

namespace kelb::test {

/// Keeps every info line, debug line, log line, error and progress text in the order they came.
/// Debug lines are asked for only when `debug` is set, as a form does under its debug setting.
/// `whileWaiting` (when set) runs at every keepAlive(), where a form would pump its events;
/// `logSink` (when set) gets every log line as it comes, as a form's program log would. Questions
/// are kept in `questions` and answered by `answer` (when set, as a form's dialogs would); without
/// it the routine gets its answer for a run without a window.
class RecordingFeedback : public plat::Feedback {
public:
    explicit RecordingFeedback(bool debug = false) { setWantsDebug(debug); }
    using plat::Feedback::setWantsDebug;

    QStringList lines;
    QStringList debugLines;
    QStringList logLines;
    QStringList errors;
    QStringList progressTexts;
    int keepAlives = 0;
    std::function<void()> whileWaiting;
    std::function<void(const QString&)> logSink;
    QStringList questions;
    std::function<bool(const QString&)> answer;

protected:
    void onInfo(const QString& line) override { lines << line; }
    void onDebug(const QString& line) override { debugLines << line; }
    void onLog(const QString& line) override {
        logLines << line;
        if (logSink)
            logSink(line);
    }
    void onError(const QString& text, bool /*fatal*/) override { errors << text; }
    void onProgressText(const QString& text) override { progressTexts << text; }
    std::optional<bool> onAskYesNo(const QString& question) override {
        questions << question;
        if (answer)
            return answer(question);
        return std::nullopt;
    }
    void onKeepAlive() override {
        ++keepAlives;
        if (whileWaiting)
            whileWaiting();
    }
};

} // namespace kelb::test
