// Keeps the window system's view of a busy GUI thread alive during long loops.
#pragma once

namespace plat::ui {

/// Processes pending non-input events (paints, the window manager's pings) without dispatching
/// user input, so a loop on the GUI thread keeps the window responsive and cannot be re-entered
/// by a click. Answers whether events were waiting.
bool keepAlive();

/// Processes all pending events, user input included (for runs whose form is disabled apart
/// from its cancel button).
void processAllEvents();

} // namespace plat::ui
