// The dialog every kelb7 form is built on.
#include "app/form_dialog.h"

#include <QShowEvent>

#include "app/SPHTMLHelp.h"
#include "app/kelb_utils_forms.h"
#include "platform/ui/busy_guard.h"
#include "platform/ui/gui_feedback.h"

namespace kelb {

FormDialog::FormDialog(AppContext& context, plat::ui::ShowRule showRule, QWidget* parent)
    : plat::ui::GuardedCloseDialog(parent), mContext(context), mShowRule(showRule) {}

FormDialog::~FormDialog() = default;

void FormDialog::guarded(const std::function<void()>& body) {
    MakeHandlerBoundary(mContext).run(body);
}

HandlerRunner FormDialog::runner() {
    return [this](const std::function<void()>& body) { guarded(body); };
}

void FormDialog::showEvent(QShowEvent* event) {
    GuardedCloseDialog::showEvent(event);
    if (mShowRule.due(event))
        guarded([&] { FormShow(); });
}

bool FormDialog::mayClose() {
    // A run on the stack of one of the form's handlers must not lose its form.
    if (mFeedback || !GuardedCloseDialog::mayClose())
        return false;
    bool allowed = false;
    guarded([&] { allowed = closeAllowed(); });
    return allowed;
}

void FormDialog::installHelp() {
    if (!mHelpHook)
        mHelpHook = new THookHelpSystem(this);
}

void FormDialog::installHelp(int helpContext) {
    setHelpContext(this, helpContext);
    installHelp();
}

void FormDialog::cancelRun() {
    if (mFeedback)
        mFeedback->cancel();
}

FormDialog::FeedbackRun::FeedbackRun(FormDialog& form, QPlainTextEdit* memo, QProgressBar* bar, QLabel* label)
    : mForm(form) {
    Q_ASSERT(!mForm.mFeedback);
    mForm.mFeedback = std::make_unique<plat::ui::GuiFeedback>(memo, bar, label);
}

FormDialog::FeedbackRun::FeedbackRun(FormDialog& form, std::vector<QWidget*> keepEnabled,
                                     QPlainTextEdit* memo, QProgressBar* bar, QLabel* label)
    : FeedbackRun(form, memo, bar, label) {
    mBusy = std::make_unique<plat::ui::BusyGuard>(&form, std::move(keepEnabled));
}

FormDialog::FeedbackRun::~FeedbackRun() {
    mBusy.reset();
    mForm.mFeedback.reset();
}

} // namespace kelb
