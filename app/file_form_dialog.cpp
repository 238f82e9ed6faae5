// The dialog the forms that read or write files derive from.
#include "app/file_form_dialog.h"

#include <QShowEvent>

#include "app/SPHTMLHelp.h"
#include "app/kelb_utils_forms.h"
#include "platform/ui/busy_guard.h"

namespace kelb {

FileFormDialog::FileFormDialog(AppContext& context, QWidget* parent)
    : plat::ui::GuardedCloseDialog(parent), mContext(context) {}

FileFormDialog::~FileFormDialog() {
    FormDestroy();
}

void FileFormDialog::guarded(const std::function<void()>& body) {
    MakeHandlerBoundary(mContext).run(body);
}

void FileFormDialog::FormCreate() {
    mHelpHook = new THookHelpSystem(this);
}

void FileFormDialog::FormDestroy() {
    // The hook is a child of the form and goes with it.
    mHelpHook = nullptr;
}

void FileFormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([&] { FormShow(); });
}

bool FileFormDialog::FormClose() {
    return !plat::ui::BusyGuard::busy(this);
}

void FileFormDialog::btnCloseClick() {
    close();
}

} // namespace kelb
