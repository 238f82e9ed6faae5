// Tests of the event-handler boundary.
#include "platform/ui/handler_boundary.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/error.h"
#include "tests/support/scripted_dialogs.h"

// Runs handler bodies through the boundary and compares what reaches the dialogs and the log. A
// body that returns counts as completed; one that throws does not, and its message appears in both
// places with "Error: " in front. Abort also ends the body but leaves no trace in either, and a
// thrown value that is no exception is reported as unknown.
TEST(HandlerBoundary, ShowsAndLogsErrorsAndSwallowsAbort) {
    struct Case {
        std::function<void()> body;
        bool completed;
        QStringList shown;
    } cases[] = {
        {[] {}, true, {}},
        {[] { throw plat::Abort(); }, false, {}},
        {[] { throw plat::DbError("lock conflict on no wait transaction"); },
         false,
         {"Error: lock conflict on no wait transaction"}},
        {[] { throw plat::IoError("disk full"); }, false, {"Error: disk full"}},
        {[] { throw std::runtime_error("Range check error"); }, false, {"Error: Range check error"}},
        {[] { throw 42; }, false, {"Error: Unknown error"}},
    };
    for (const Case& c : cases) {
        kelb::test::ScriptedDialogs dialogs;
        QStringList logged;
        plat::ui::HandlerBoundary boundary(dialogs, [&](const QString& line) { logged << line; });
        EXPECT_EQ(boundary.run(c.body), c.completed);
        EXPECT_EQ(dialogs.texts(), c.shown);
        EXPECT_EQ(logged, c.shown);
    }
}

TEST(HandlerBoundary, WorksWithoutALogger) {
    kelb::test::ScriptedDialogs dialogs;
    // An empty function stands where the logger would be, yet the dialog must still show the
    // error.
    EXPECT_FALSE(plat::ui::runGuarded(dialogs, {}, [] { throw plat::Error("x"); }));
    EXPECT_EQ(dialogs.texts(), QStringList({"Error: x"}));
}
