// The dialog every kelb7 form is built on.
#include "app/form_dialog.h"

#include <QShowEvent>

#include "app/SPHTMLHelp.h"
#include "app/kelb_context.h"
#include "app/kelb_utils_forms.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/ui/handler_boundary.h"

namespace kelb {

FormDialog::FormDialog(AppContext& context, plat::ui::ShowRule showRule, QWidget* parent)
    : plat::ui::GuardedCloseDialog(parent), mContext(context), mShowRule(showRule) {}

FormDialog::~FormDialog() = default;

bool FormDialog::guarded(const std::function<void()>& body) {
    return MakeHandlerBoundary(mContext).run(body);
}

void FormDialog::reportError(const QString& message) {
    MakeHandlerBoundary(mContext).report(message);
}

bool FormDialog::runShowingRefusal(const plat::ui::RunView& view,
                                   const std::function<void(plat::ui::GuiFeedback& feedback)>& routine) {
    try {
        run(view, routine);
    } catch (const plat::DbError&) {
        // These two types are caught ahead of plat::Error because handlers are tried in order: a
        // database error or an abort that reached the general handler would be shown here as a
        // refusal instead of passing to the handler's boundary.
        throw;
    } catch (const plat::Abort&) {
        throw;
    } catch (const plat::Error& e) {
        mContext.log.LogAndShowMessage(e.message());
        return false;
    }
    return true;
}

void FormDialog::refreshAfterCommit(const std::function<void()>& refresh) {
    run({}, [&](plat::ui::GuiFeedback&) { plat::ui::refreshAfterCommit(refresh); });
}

void FormDialog::refreshAfterCommands(quint64 commitsBefore, const std::function<void()>& refresh) {
    // Compares for change only: with 7 commits at the start, a command that stored something
    // leaves 8 or more and takes the first branch, while a cancelled one still leaves 7.
    if (plat::db::Transaction::commitsMade() != commitsBefore)
        refreshAfterCommit(refresh);
    else
        refresh();
}

HandlerRunner FormDialog::runner() {
    // Goes through the virtual guarded(), so a form's override applies here too. The runner holds
    // the bare form pointer and must not outlive the form.
    return [this](const std::function<void()>& body) { guarded(body); };
}

void FormDialog::showEvent(QShowEvent* event) {
    GuardedCloseDialog::showEvent(event);
    if (mShowRule.due(event))
        guarded([&] { FormShow(); });
}

bool FormDialog::mayClose() {
    // A run on the stack of one of the form's handlers must not lose its form.
    if (running() || !GuardedCloseDialog::mayClose())
        return false;
    // Stays false when closeAllowed() throws, since guarded() ends the error there; a form whose
    // check failed remains open.
    bool allowed = false;
    guarded([&] { allowed = closeAllowed(); });
    return allowed;
}

void FormDialog::installHelp() {
    // A second call keeps the hook already installed, so the form never gets two while mHelpHook
    // is set.
    if (!mHelpHook)
        mHelpHook = new THookHelpSystem(this, &applicationHelpViewer(mContext));
}

void FormDialog::installHelp(int helpContext) {
    setHelpContext(this, helpContext);
    installHelp();
}

} // namespace kelb
