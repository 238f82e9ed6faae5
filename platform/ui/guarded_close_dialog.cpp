// A dialog whose close box, close() and Escape all ask one question before it goes away.
#include "platform/ui/guarded_close_dialog.h"

#include "platform/ui/busy_guard.h"

#include <QCloseEvent>

namespace plat::ui {

GuardedCloseDialog::GuardedCloseDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

bool GuardedCloseDialog::mayClose() {
    return !BusyGuard::busy(this);
}

void GuardedCloseDialog::closeEvent(QCloseEvent* event) {
    if (!mayClose()) {
        event->ignore();
        return;
    }
    mClosing = true;
    QDialog::closeEvent(event);
    mClosing = false;
}

void GuardedCloseDialog::reject() {
    if (mClosing || mayClose())
        QDialog::reject();
}

} // namespace plat::ui
