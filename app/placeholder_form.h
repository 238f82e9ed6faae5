// A small stand-in dialog for forms of the program that are not in this build yet, and the modal runner every
// opener uses.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace kelb {

/// Shows a modal dialog and answers its result. Openers hold one so that tests can drive the
/// dialog they open instead of blocking in exec().
using ModalRunner = std::function<int(QDialog& dialog)>;

/// The runner forms use unless a test replaces it: QDialog::exec().
int execModalDialog(QDialog& dialog);

/// Creates the form with \p make, shows it modally through \p runner and destroys it afterwards,
/// also when showing throws (the form's pointer is null again once this returns).
template <class Form, class Make> int OpenModalForm(const ModalRunner& runner, Make make) {
    std::unique_ptr<Form> form(make());
    return runner ? runner(*form) : execModalDialog(*form);
}

} // namespace kelb

/// A dialog that stands in for a form not built yet: its object name and caption carry the form's
/// class name ("TfrmCalculate"), it says that the form is not available and closes with "Close".
class TPlaceholderForm : public QDialog {
public:
    explicit TPlaceholderForm(const QString& formClassName, QWidget* parent = nullptr);

    QString formClassName() const { return mFormClassName; }

    QLabel* lblInfo = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString mFormClassName;
};
