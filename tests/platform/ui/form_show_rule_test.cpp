// Tests of the rule that says which showings of a form run its show handler.
#include "platform/ui/form_show_rule.h"

#include <QShowEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

using plat::ui::FormShowRule;
using plat::ui::ShowRule;

// Asks \p rule about a show event as Qt sends it: from show() or, spontaneous, from the window
// system.
bool dueFor(FormShowRule& rule, bool spontaneous) {
    QShowEvent event;
    if (spontaneous)
        QSpontaneKeyEvent::setSpontaneous(&event);
    return rule.due(&event);
}

TEST(FormShowRule, RunsOnEveryOrOnlyOnTheFirstShowingAndNeverForTheWindowSystemsOwn) {
    // The showings: shown, restored from the task bar, shown again after a hide, once more.
    const std::vector<bool> spontaneous = {false, true, false, false};
    struct Case {
        const char* name;
        ShowRule rule;
        std::vector<bool> due;
    } cases[] = {
        {"every show", ShowRule::EveryShow, {true, false, true, true}},
        {"first show", ShowRule::FirstShow, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormShowRule rule(c.rule);
        std::vector<bool> due;
        for (bool s : spontaneous)
            due.push_back(dueFor(rule, s));
        EXPECT_EQ(due, c.due);
    }
}

TEST(FormShowRule, AWindowSystemShowBeforeTheFirstShowingDoesNotUseItUp) {
    FormShowRule rule(ShowRule::FirstShow);
    EXPECT_FALSE(dueFor(rule, true));
    EXPECT_TRUE(dueFor(rule, false));
}

} // namespace
