// Keeps a form from being re-entered or closed while one of its runs pumps events.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace plat::ui {

/// While it lives, every control of `form` is disabled except the `keepEnabled` ones (a cancel
/// button, the memo), and the form reports busy() so its close handler can refuse to close.
/// The controls get their former enabled state back on destruction. Not owned; the form may go
/// away first. GUI thread only.
class BusyGuard {
public:
    explicit BusyGuard(QWidget* form, std::vector<QWidget*> keepEnabled = {});
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    /// True while a guard is active on `form`.
    static bool busy(const QWidget* form);

private:
    void disableAround(QWidget* parent, const std::vector<QWidget*>& keep);

    QPointer<QWidget> mForm;
    std::vector<QPointer<QWidget>> mDisabled;
};

} // namespace plat::ui
