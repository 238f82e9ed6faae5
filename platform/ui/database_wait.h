// Keeps a GUI program's windows painted while a database call waits for its server.
#pragma once

namespace plat::ui {

/// Makes every wait of the database layer for a server's answer or a bulk writer's block (see
/// plat::db::Database::setWaitHandler()) process the GUI thread's pending events except user
/// input, timers and socket notifiers, every few tens of milliseconds: windows are painted, exposed
/// and resized as they should be while nothing the user does, no timer and no reply of another
/// connection is handled, and a request to close a window is refused until the wait has ended.
/// Events posted to the GUI thread are delivered meanwhile (queued calls, a text another thread
/// sets, QTimer::singleShot(0, ...)). One that uses the connection whose call waits is refused
/// there: it gets plat::DbError "The database is still busy with the command before, so this
/// command was not run and stored nothing." (the handler boundary around it shows it) and the
/// waiting call goes on untouched; one that uses another connection runs. An event that destroys
/// an object of the waiting connection (a dataset, a statement) waits for the call's answer before
/// it goes on, and no window is painted until then. An exception that
/// escapes such an event ends the program here: unwinding through the wait would leave the
/// waiting call's work on its way with its caller gone. Waits on other threads process nothing.
/// Call once, after the application object exists and before the first connection.
void keepWindowsPaintedWhileWaiting();

} // namespace plat::ui
