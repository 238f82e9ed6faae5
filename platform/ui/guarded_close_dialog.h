// A dialog whose close box, close() and Escape all ask one question before it goes away.
#pragma once

#include <QDialog>

namespace plat::ui {

/// A QDialog that closes (close box, close(), Escape, reject()) only while mayClose() agrees;
/// otherwise the close event is ignored and the dialog stays as it is. accept() and done() are
/// not asked. GUI thread only.
class GuardedCloseDialog : public QDialog {
    Q_OBJECT

public:
    explicit GuardedCloseDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    /// Rejects the dialog once mayClose() agrees; otherwise does nothing.
    void reject() override;

protected:
    /// Whether the dialog may close now. By default it may unless a BusyGuard is active on it (a
    /// run on the stack of one of its handlers must not lose its form); a form that asks more,
    /// or asks the user, overrides it. A close event that goes through asks once more, as
    /// QDialog closes a shown dialog through reject().
    virtual bool mayClose();

    void closeEvent(QCloseEvent* event) override;
};

} // namespace plat::ui
