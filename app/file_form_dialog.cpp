// The dialog the forms that read or write files derive from.
#include "app/file_form_dialog.h"

namespace kelb {

FileFormDialog::FileFormDialog(AppContext& context, QWidget* parent)
    : FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {}

FileFormDialog::~FileFormDialog() {
    FormDestroy();
}

void FileFormDialog::FormCreate() {
    installHelp();
}

void FileFormDialog::FormDestroy() {
    // The hook is a child of the form and goes with it.
    mHelpHook = nullptr;
}

void FileFormDialog::btnCloseClick() {
    close();
}

} // namespace kelb
