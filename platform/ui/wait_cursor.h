// The hourglass cursor shown while a command works, restored however the command ends.
#pragma once

namespace plat::ui {

/// Shows the wait cursor for the guard's lifetime; nests (Qt keeps a stack of override cursors).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace plat::ui
