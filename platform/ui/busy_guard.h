// Keeps a form from being re-entered or closed while one of its runs pumps events.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace plat::ui {

/// While it lives, every control of `form` is disabled except the `keepEnabled` ones (a cancel
/// button, the memo), and the form reports busy() so its close handler can refuse to close.
/// A guard made while another guard of the form lives (a step inside a longer run) enables its own
/// kept controls, and their containers, where the other guard had disabled them, and disables the
/// other guard's kept controls; it hands their states back on destruction.
///
/// What the routine sets meanwhile decides the state of a control after the guard: the guard holds
/// a control out of use the way a disabled container does (the control's own enabled state stays
/// the routine's to set), a setEnabled(true) of the routine comes into force only on destruction,
/// and a setEnabled(false) keeps the control disabled after it. A control nobody touched gets its
/// former state back. So a form's rule for a control (a Post button enabled while a row is edited)
/// holds after the run as it holds after any other handler. Not owned; the form may go away
/// first. GUI thread only.
class BusyGuard {
public:
    explicit BusyGuard(QWidget* form, std::vector<QWidget*> keepEnabled = {});
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    /// True while a guard is active on `form`.
    static bool busy(const QWidget* form);

private:
    class Hold;

    void releaseKept(const std::vector<QWidget*>& keep);
    void disableAround(QWidget* parent, const std::vector<QWidget*>& keep);

    QPointer<QWidget> mForm;
    /// Keeps the controls this guard disabled out of use while a routine enables them.
    std::unique_ptr<Hold> mHold;
    /// The controls this guard disabled or watches (the form had disabled them), in order.
    std::vector<QPointer<QWidget>> mDisabled;
    /// Kept controls and their containers that an outer guard held disabled and this one enabled.
    std::vector<QPointer<QWidget>> mReleased;
};

} // namespace plat::ui
