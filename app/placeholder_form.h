// Opening forms by class name: the modal runner every opener uses, the table of form factories the program
// registers, and the stand-in dialog for forms not in this build.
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

struct AppContext;

/// Makes a form (a new, parentless-owned dialog under \p parent) for the program's context.
using FormFactory = std::function<QDialog*(AppContext& context, QWidget* parent)>;

/// Registers the factory of the form class \p className ("TfrmCalculate"), replacing an earlier
/// one; an empty factory removes it. The program registers the forms of the libraries the
/// application shell cannot link (the calculation, scenario and calibration forms) before it opens
/// the main form. GUI thread only.
void registerFormFactory(const QString& className, FormFactory factory);
/// The factory registered for \p className, empty when none is.
FormFactory formFactory(const QString& className);

/// Makes the form \p className through its registered factory, or a TPlaceholderForm carrying
/// the class name when none is registered.
QDialog* createFormByName(const QString& className, AppContext& context, QWidget* parent);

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
