// Keeps the window system's view of a busy GUI thread alive during long loops.
#include "platform/ui/event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace plat::ui {

bool keepAlive() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    const bool waiting = dispatcher && dispatcher->processEvents(QEventLoop::ExcludeUserInputEvents);
    return waiting;
}

void processAllEvents() {
    QCoreApplication::processEvents();
}

} // namespace plat::ui
