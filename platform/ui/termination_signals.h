// Lets a GUI program end in order when the system asks it to (logout, shutdown, kill).
#pragma once

#include <functional>

namespace plat::ui {

/// Installs handlers for SIGTERM, SIGINT and SIGHUP that run `handler` on the GUI thread (through
/// a self-pipe read by the event loop), typically closing the windows and quitting the event loop.
/// Call it after the application object exists and before the first database call: the
/// database engine installs handlers of its own for these signals that only cancel its work and
/// keep the process alive, but it chains to handlers that were installed before it.
/// Calling it again replaces the handler and forgets an earlier request.
void onTerminationSignal(std::function<void()> handler);

/// True once a termination signal has reached the GUI thread. Quitting the event loop does not
/// stop code that has not reached it yet (start-up, a modal question): such code checks this and
/// puts up no further question.
bool terminationRequested();

} // namespace plat::ui
