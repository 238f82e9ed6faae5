// Tests of the dialog that asks one question before any way of closing it.
#include "platform/ui/guarded_close_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "platform/ui/busy_guard.h"

namespace {

// Counts how often the dialog asks whether it may close and gives the answer a test has set, or
// the base's if none is set. The tests show it, close it in one way, then read its visibility, the
// count and the result. close(), reject() and Escape all go through the question, while accept()
// passes it by.
class VetoDialog : public plat::ui::GuardedCloseDialog {
public:
    /// Unset: the base's answer.
    std::optional<bool> answer;
    int asked = 0;

protected:
    bool mayClose() override {
        // Counted before answering, so a refused close counts as well.
        ++asked;
        return answer ? *answer : GuardedCloseDialog::mayClose();
    }
};

// sendEvent delivers the key at once, so the dialog has already reacted when this returns.
void pressEscape(QWidget& w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
}

TEST(GuardedCloseDialog, EveryWayOfClosingAsksFirst) {
    struct Way {
        const char* name;
        std::function<void(VetoDialog&)> close;
    } ways[] = {
        {"close()", [](VetoDialog& d) { d.close(); }},
        {"reject()", [](VetoDialog& d) { d.reject(); }},
        {"Escape", [](VetoDialog& d) { pressEscape(d); }},
    };
    struct Case {
        const char* name;
        bool busy;
        std::optional<bool> answer;
        // With no answer set the base decides, and it refuses while the dialog is busy; a set
        // answer overrides that either way.
        bool closes;
    } cases[] = {
        {"idle", false, std::nullopt, true},
        {"busy", true, std::nullopt, false},
        {"refused", false, false, false},
        {"allowed though busy", true, true, true},
    };
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            VetoDialog dialog;
            dialog.answer = c.answer;
            // Neither Rejected (0) nor Accepted (1), so a Rejected found later must come from the
            // closing.
            dialog.setResult(-1);
            dialog.show();
            {
                // Lives only in this block: the dialog is busy during the attempt to close and
                // free again when it is checked.
                std::unique_ptr<plat::ui::BusyGuard> guard;
                if (c.busy)
                    guard = std::make_unique<plat::ui::BusyGuard>(&dialog);
                way.close(dialog);
            }
            EXPECT_EQ(dialog.isVisible(), !c.closes);
            EXPECT_GE(dialog.asked, 1);
            if (c.closes) {
                EXPECT_EQ(dialog.result(), QDialog::Rejected);
            }
        }
    }
}

TEST(GuardedCloseDialog, EachWayOfClosingAsksOnce) {
    // A question that saves or asks the user must not come twice for one close.
    const std::function<void(VetoDialog&)> ways[] = {
        [](VetoDialog& d) { d.close(); },
        [](VetoDialog& d) { d.reject(); },
        [](VetoDialog& d) { pressEscape(d); },
    };
    for (const auto& close : ways) {
        for (const bool answer : {true, false}) {
            VetoDialog dialog;
            dialog.answer = answer;
            dialog.show();
            close(dialog);
            EXPECT_EQ(dialog.asked, 1);
            EXPECT_EQ(dialog.isVisible(), !answer);
        }
    }
}

TEST(GuardedCloseDialog, AcceptIsNotAsked) {
    VetoDialog dialog;
    // Would keep the dialog open if accept() asked.
    dialog.answer = false;
    dialog.show();
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.asked, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
