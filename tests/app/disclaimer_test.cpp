// The disclaimer form: its Decline button only at start-up, and what each button answers.
#include "app/disclaimer.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/kelb_context.h"
#include "tests/support/scripted_dialogs.h"

namespace {

// Shows the form on a context with scripted dialogs and clicks its buttons; DisclaimerAtStart is
// set before the form is constructed and selects which of its two variants appears.
struct DisclaimerTest : ::testing::Test {
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context{dialogs};
};

TEST_F(DisclaimerTest, AtStartUpItOffersAcceptAndDecline) {
    context.globals.DisclaimerAtStart = true;
    TfrmDisclaimer form(context);
    form.show();
    EXPECT_EQ(form.windowTitle(), "KELB Disclaimer");
    EXPECT_TRUE(form.btnAccept->isVisible());
    EXPECT_TRUE(form.btnDecline->isVisible());
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_FALSE(form.Memo1->toPlainText().isEmpty());
    form.btnDecline->click();
    // Decline both records the answer and closes the form.
    EXPECT_TRUE(form.declined());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DisclaimerTest, FromTheHelpMenuItHasNoDecline) {
    context.globals.DisclaimerAtStart = false;
    TfrmDisclaimer form(context);
    form.show();
    // The form itself is shown, so false here means that the button is hidden, not that its parent
    // is.
    EXPECT_FALSE(form.btnDecline->isVisible());
    form.btnAccept->click();
    EXPECT_FALSE(form.declined());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
