// An application context for tests of kelb7's forms and helpers that need one but no database.
#pragma once

#include "app/kelb_context.h"
#include "tests/support/scripted_dialogs.h"

namespace kelb::test {

/// A context over scripted dialogs, its globals as a fresh start leaves them: no data module, no
/// folders. What it shows lands in `dialogs`. Declare it before what is built on it, so that it
/// outlives them.
struct TestContext {
    ScriptedDialogs dialogs;
    AppContext context{dialogs};
};

} // namespace kelb::test
