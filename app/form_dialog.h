// The dialog every kelb7 form is built on: its context, handler boundary, help hook, show rule,
// close guard and the feedback of its runs.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/dataset_list.h"
#include "platform/ui/form_show_rule.h"
#include "platform/ui/guarded_close_dialog.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QShowEvent;
class THookHelpSystem;

namespace plat::ui {
class BusyGuard;
class GuiFeedback;
} // namespace plat::ui

namespace kelb {

struct AppContext;

/// A form of the program. Showing it runs FormShow() inside the form's handler boundary, on every
/// showing or on the first only, as the form chose (plat::ui::ShowRule). It does not close while a
/// run pumps events (a plat::ui::BusyGuard on it, or a FeedbackRun) and then as closeAllowed()
/// answers, asked once per close inside the boundary. GUI thread only.
class FormDialog : public plat::ui::GuardedCloseDialog {
    Q_OBJECT
public:
    ~FormDialog() override;

    /// Resets the form's controls for a showing; the form's show rule says which showings.
    virtual void FormShow() = 0;

    AppContext& context() const { return mContext; }

    /// Runs \p body inside the form's handler boundary: an error is logged and shown as
    /// "Error: " + message, and never leaves the call. The pages and parts of a form run their
    /// handlers through it too; a form whose failed commands leave its lists closed adds the
    /// reopening here.
    virtual void guarded(const std::function<void()>& body);
    /// guarded() as the lists, bindings and navigators of the form take it.
    HandlerRunner runner();

    /// The feedback of the run under way (see FeedbackRun), null between runs.
    plat::ui::GuiFeedback* feedback() const { return mFeedback.get(); }
    /// Cancels the run under way, if any: its routine stops at its next check.
    void cancelRun();

    /// A run that reports through the form's feedback: while it lives, feedback() is a GUI adapter
    /// over \p memo, \p bar and \p label (not owned, may be null), cancelRun() cancels it and the
    /// form does not close. One run at a time.
    class FeedbackRun {
    public:
        explicit FeedbackRun(FormDialog& form, QPlainTextEdit* memo = nullptr, QProgressBar* bar = nullptr,
                             QLabel* label = nullptr);
        /// A run as above that also takes the form's controls out of use, all but \p keepEnabled
        /// (its Cancel button), until it ends (a plat::ui::BusyGuard on the form).
        FeedbackRun(FormDialog& form, std::vector<QWidget*> keepEnabled, QPlainTextEdit* memo = nullptr,
                    QProgressBar* bar = nullptr, QLabel* label = nullptr);
        /// Appends what the memo still has to show and ends the run.
        ~FeedbackRun();
        FeedbackRun(const FeedbackRun&) = delete;
        FeedbackRun& operator=(const FeedbackRun&) = delete;

        plat::ui::GuiFeedback& feedback() const { return *mForm.mFeedback; }

    private:
        FormDialog& mForm;
        std::unique_ptr<plat::ui::BusyGuard> mBusy;
    };

protected:
    FormDialog(AppContext& context, plat::ui::ShowRule showRule, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    /// Not while a run pumps events; then closeAllowed() decides.
    bool mayClose() final;
    /// Whether the form may close now that no run is under way; a form that refuses says why.
    virtual bool closeAllowed() { return true; }

    /// Gives the form the help hook that answers F1 in it and closes its help windows with it.
    void installHelp();
    /// installHelp(), with \p helpContext as the form's help context.
    void installHelp(int helpContext);

    AppContext& mContext;
    /// The form's help hook once installed; a child of the form.
    THookHelpSystem* mHelpHook = nullptr;

private:
    plat::ui::FormShowRule mShowRule;
    std::unique_ptr<plat::ui::GuiFeedback> mFeedback;
};

} // namespace kelb
