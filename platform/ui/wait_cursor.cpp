// The hourglass cursor shown while a command works.
#include "platform/ui/wait_cursor.h"

#include <QApplication>

namespace plat::ui {

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace plat::ui
