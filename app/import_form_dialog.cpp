// The dialog the file import forms derive from.
#include "app/import_form_dialog.h"

#include <QShowEvent>

#include "app/SPHTMLHelp.h"
#include "app/kelb_utils_forms.h"
#include "platform/ui/busy_guard.h"

namespace kelb {

ImportFormDialog::ImportFormDialog(AppContext& context, QWidget* parent)
    : plat::ui::GuardedCloseDialog(parent), mContext(context) {}

ImportFormDialog::~ImportFormDialog() {
    FormDestroy();
}

void ImportFormDialog::guarded(const std::function<void()>& body) {
    MakeHandlerBoundary(mContext).run(body);
}

void ImportFormDialog::FormCreate() {
    mHelpHook = new THookHelpSystem(this);
}

void ImportFormDialog::FormDestroy() {
    // The hook is a child of the form and goes with it.
    mHelpHook = nullptr;
}

void ImportFormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([&] { FormShow(); });
}

bool ImportFormDialog::FormClose() {
    return !plat::ui::BusyGuard::busy(this);
}

void ImportFormDialog::btnCloseClick() {
    close();
}

} // namespace kelb
