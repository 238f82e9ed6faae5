// The dialog the forms that read or write files derive from: a form reset on every showing, with
// its help hook and its Close button.
#pragma once

#include "app/form_dialog.h"

namespace kelb {

struct AppContext;

/// A form that reads or writes files: FormShow() runs on every showing; the form does not close
/// while a run pumps events (see FormDialog). GUI thread only.
class FileFormDialog : public FormDialog {
    Q_OBJECT
public:
    ~FileFormDialog() override;

    /// Hooks the help system to the form; the form's constructor calls it once its controls exist.
    void FormCreate();
    void FormDestroy();
    void btnCloseClick();

protected:
    FileFormDialog(AppContext& context, QWidget* parent);
};

} // namespace kelb
