// Keeps a GUI program's windows painted while a database call waits for its server.
#include "platform/ui/database_wait.h"

#include "platform/db/database.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace plat::ui {

namespace {

// Refuses every request to close a window while a wait processes events: the code that waits
// still needs its window.
class CloseRefuser : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

bool gProcessing = false;

// Nothing may unwind from here into the layer's wait: the call it waits for is still on its way.
void processPaintEvents() noexcept {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || gProcessing || QThread::currentThread() != app->thread())
        return;
    gProcessing = true;
    CloseRefuser refuser;
    app->installEventFilter(&refuser);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    app->removeEventFilter(&refuser);
    gProcessing = false;
}

} // namespace

void keepWindowsPaintedWhileWaiting() {
    plat::db::Database::setWaitHandler(processPaintEvents);
}

} // namespace plat::ui
