// A dialog whose close box, close() and Escape all ask one question before it goes away.
#pragma once

#include <QDialog>

namespace plat::ui {

/// A QDialog that closes (close box, close(), Escape, reject()) only while mayClose() agrees;
/// otherwise the close event is ignored and the dialog stays as it is. Each way of closing asks
/// once, so a mayClose() that asks the user or saves does so once. accept() and done() are not
/// asked. GUI thread only.
class GuardedCloseDialog : public QDialog {
    Q_OBJECT

public:
    explicit GuardedCloseDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    /// Rejects the dialog once mayClose() agrees; otherwise does nothing.
    void reject() override;

protected:
    /// Whether the dialog may close now. By default it may unless a BusyGuard is active on it (a
    /// run on the stack of one of its handlers must not lose its form); a form that asks more,
    /// or asks the user, overrides it.
    virtual bool mayClose();

    void closeEvent(QCloseEvent* event) override;

private:
    /// True while a close event that mayClose() allowed goes through QDialog, which closes a
    /// shown dialog by calling reject(): that call is not asked again.
    bool mClosing = false;
};

} // namespace plat::ui
