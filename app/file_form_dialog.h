// The dialog the forms that read or write files derive from: how they are shown and closed, their
// handler boundary and their help hook.
#pragma once

#include <functional>

#include "platform/ui/guarded_close_dialog.h"

class QShowEvent;
class THookHelpSystem;

namespace kelb {

struct AppContext;

/// A form that reads or writes files. Showing it (not a spontaneous show) runs FormShow() inside
/// the handler boundary; it does not close while a run pumps events (plat::ui::BusyGuard). GUI
/// thread only.
class FileFormDialog : public plat::ui::GuardedCloseDialog {
    Q_OBJECT
public:
    ~FileFormDialog() override;

    /// Hooks the help system to the form; the form's constructor calls it once its controls exist.
    void FormCreate();
    /// Resets the form's controls for a new run.
    virtual void FormShow() = 0;
    /// Answers whether the form may close (not while a run pumps events).
    bool FormClose();
    void FormDestroy();
    void btnCloseClick();

protected:
    FileFormDialog(AppContext& context, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    /// FormClose() decides.
    bool mayClose() override { return FormClose(); }
    void guarded(const std::function<void()>& body);

    AppContext& mContext;

private:
    THookHelpSystem* mHelpHook = nullptr;
};

} // namespace kelb
