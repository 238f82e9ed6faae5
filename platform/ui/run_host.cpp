// The one way a window runs a long routine: its feedback, its busy state and its Cancel.
#include "platform/ui/run_host.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <optional>

#include "platform/ui/busy_guard.h"
#include "platform/ui/wait_cursor.h"

namespace plat::ui {

RunHost::RunHost(QWidget* window) : QObject(window), mWindow(window) {
    setObjectName(QStringLiteral("plat_ui_runs"));
}

RunHost& RunHost::of(const QWidget* widget) {
    Q_ASSERT(widget);
    // The host belongs to the window, whichever of its widgets asks first.
    QWidget* window = widget->window();
    if (auto* host = window->findChild<RunHost*>(QString(), Qt::FindDirectChildrenOnly))
        return *host;
    return *new RunHost(window);
}

void RunHost::run(const RunView& view, const std::function<void(GuiFeedback& feedback)>& routine) {
    std::optional<WaitCursor> wait;
    if (view.waitCursor)
        wait.emplace();
    // A step that processes no events cannot be re-entered or closed: the window stays as it is.
    std::optional<BusyGuard> busy;
    if (view.pumpIntervalMs != GuiFeedback::kNoPump) {
        std::vector<QWidget*> keep = view.keepEnabled;
        for (QWidget* shown : {static_cast<QWidget*>(view.memo), static_cast<QWidget*>(view.bar),
                               static_cast<QWidget*>(view.label)})
            if (shown)
                keep.push_back(shown);
        busy.emplace(mWindow, std::move(keep));
    }
    // Declared after the guard, so the memo has every line before the window comes back.
    GuiFeedback feedback(view.memo, view.bar, view.label, view.pumpIntervalMs);
    mRuns.push_back(&feedback);
    const auto ended = qScopeGuard([this] { mRuns.pop_back(); });
    routine(feedback);
}

void RunHost::cancel() {
    for (GuiFeedback* feedback : mRuns)
        feedback->cancel();
}

void RunHost::cancelEverywhere() {
    // A host is a direct child of its window, and every window is a top-level widget.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* host = window->findChild<RunHost*>(QString(), Qt::FindDirectChildrenOnly))
            host->cancel();
}

} // namespace plat::ui
