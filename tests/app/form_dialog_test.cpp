// The form base driven headless: FormShow on the showings its rule names and inside the handler
// boundary, the close check asked inside it, and a run's feedback keeping the form open and taking
// its cancel; and the forms whose show ran outside the boundary.
#include "app/form_dialog.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/backupDB.h"
#include "app/reports.h"
#include "app/settings.h"
#include "platform/error.h"
#include "platform/ui/gui_feedback.h"
#include "tests/app/app_form_fixture.h"

namespace {

using kelb::FormDialog;
using plat::ui::ShowRule;

// The hooks let a test swap in its own show and close behaviour, while the two counters tell how
// often the base called each override.
class ProbeForm : public FormDialog {
public:
    ProbeForm(kelb::AppContext& context, ShowRule rule) : FormDialog(context, rule, nullptr) {}

    // Both hooks start with a harmless body, since calling an empty std::function would throw
    // std::bad_function_call from inside the form.
    std::function<void()> onShow = [] {};
    std::function<bool()> onClose = [] { return true; };
    int shows = 0;
    int closeChecks = 0;

    // The count goes up before the hook runs, so a show that throws is still counted.
    void FormShow() override {
        ++shows;
        onShow();
    }

protected:
    bool closeAllowed() override {
        ++closeChecks;
        return onClose();
    }
};

class FormDialogTest : public kelb::test::AppFormTest {};

TEST_F(FormDialogTest, FormShowRunsOnTheShowingsItsRuleNamesAndItsErrorsAreShown) {
    struct Case {
        const char* name;
        ShowRule rule;
        int shows;
    } cases[] = {{"every show", ShowRule::EveryShow, 3}, {"first show", ShowRule::FirstShow, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clearShown();
        ProbeForm form(*context, c.rule);
        // The hook throws on each call, so the number of error boxes must equal the number of
        // times FormShow ran.
        form.onShow = [] { throw plat::Error(QStringLiteral("the show failed")); };
        // Three showings tell the rules apart: EveryShow must call FormShow 3 times, FirstShow
        // once, with the second and third showing silent.
        for (int i = 0; i < 3; ++i) {
            form.show();
            form.hide();
        }
        EXPECT_EQ(form.shows, c.shows);
        // QStringList(n, text) holds n copies of the text, so the comparison checks both the
        // wording and the count, 3 boxes or 1.
        EXPECT_EQ(dialogs.texts(), QStringList(c.shows, QStringLiteral("Error: the show failed")));
    }
}

TEST_F(FormDialogTest, ARunUnderWayKeepsTheFormOpenAndItsCancelReachesTheRunsFeedback) {
    ProbeForm form(*context, ShowRule::EveryShow);
    form.show();
    // The checks sit in the body of the run because the form has a feedback just while a run is
    // under way; afterwards feedback() is null again.
    form.run({}, [&](plat::ui::GuiFeedback& feedback) {
        EXPECT_EQ(form.feedback(), &feedback);
        EXPECT_TRUE(form.running());
        form.close();
        form.reject();
        EXPECT_TRUE(form.isVisible());
        // Zero checks here means the run refuses both close() and reject() before closeAllowed is
        // asked. The single check counted at the end comes from the close after the run.
        EXPECT_EQ(form.closeChecks, 0);
        EXPECT_FALSE(feedback.isCanceled());
        form.cancelRun();
        EXPECT_TRUE(feedback.isCanceled());
    });
    EXPECT_EQ(form.feedback(), nullptr);
    EXPECT_FALSE(form.running());
    form.cancelRun(); // no run: nothing to cancel
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.closeChecks, 1);
}

TEST_F(FormDialogTest, ARunOfAPageOfTheFormIsTheFormsRun) {
    ProbeForm form(*context, ShowRule::EveryShow);
    auto* page = new QWidget(&form);
    auto* other = new QWidget(&form);
    form.show();
    // The run is started from the page's host, yet the form must report it as its own. Of the two
    // sibling widgets, the one named in keepEnabled stays usable and the other is disabled until
    // the run ends.
    plat::ui::RunHost::of(page).run({.keepEnabled = {page}}, [&](plat::ui::GuiFeedback& feedback) {
        EXPECT_TRUE(form.running());
        EXPECT_EQ(form.feedback(), &feedback);
        EXPECT_FALSE(other->isEnabled());
        EXPECT_TRUE(page->isEnabled());
        form.close();
        EXPECT_TRUE(form.isVisible());
        form.cancelRun();
        EXPECT_TRUE(feedback.isCanceled());
    });
    EXPECT_FALSE(form.running());
    EXPECT_TRUE(other->isEnabled());
}

TEST_F(FormDialogTest, ACloseCheckThatFailsShowsItsErrorAndTheFormStays) {
    ProbeForm form(*context, ShowRule::EveryShow);
    // The return type is spelled out because a body that just throws would deduce void, which does
    // not fit std::function<bool()>.
    form.onClose = []() -> bool { throw plat::Error(QStringLiteral("cannot tell")); };
    form.show();
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Error: cannot tell")});
}

// A form whose FormShow fails as any of its steps could.
template <class Form> class FailingShow : public Form {
public:
    using Form::Form;
    void FormShow() override { throw plat::Error(QStringLiteral("the show failed")); }
};

TEST_F(FormDialogTest, AnErrorInTheShowOfBackupSettingsAndReportsIsShownNotThrown) {
    // These are factories, not finished forms, so each form is built after the shown boxes are
    // cleared and is destroyed before the next one is made.
    const std::function<std::unique_ptr<QDialog>()> forms[] = {
        [&] { return std::make_unique<FailingShow<TfrmBackup>>(*context); },
        [&] { return std::make_unique<FailingShow<TfrmSettings>>(*context, nullptr); },
        [&] { return std::make_unique<FailingShow<TfrmReports>>(*context); },
    };
    for (const auto& make : forms) {
        dialogs.clearShown();
        std::unique_ptr<QDialog> form = make();
        SCOPED_TRACE(form->objectName().toStdString());
        EXPECT_NO_THROW(form->show());
        // The test looks for the error among the texts and does not compare the whole list, so
        // other boxes a form may show do not matter.
        EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Error: the show failed")))
            << dialogs.texts().join('|').toStdString();
    }
}

} // namespace
