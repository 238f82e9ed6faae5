// Keeps a GUI program's windows painted while a database call waits for its server.
#pragma once

namespace plat::ui {

/// Makes every wait of the database layer for a server's answer (see
/// plat::db::Database::setWaitHandler()) process the GUI thread's pending events except user
/// input, timers and socket notifiers, every few tens of milliseconds: windows are painted, exposed
/// and resized as they should be while nothing the user does, no timer and no reply of another
/// connection is handled, and a request to close a window is refused until the wait has ended.
/// Events posted to the GUI thread (queued calls) are delivered meanwhile; one that uses the same
/// database connection waits its turn. Waits on other threads process nothing.
/// Call once, after the application object exists and before the first connection.
void keepWindowsPaintedWhileWaiting();

} // namespace plat::ui
