// The dialog every kelb7 form is built on: its context, handler boundary, help hook, show rule,
// close guard and the feedback of its runs.
#pragma once

#include <functional>

#include "app/dataset_list.h"
#include "platform/ui/form_show_rule.h"
#include "platform/ui/guarded_close_dialog.h"
#include "platform/ui/run_host.h"

class QShowEvent;
class THookHelpSystem;

namespace kelb {

struct AppContext;

/// A form of the program. Showing it runs FormShow() inside the form's handler boundary, on every
/// showing or on the first only, as the form chose (plat::ui::ShowRule). It does not close while a
/// run pumps events (see run()) and then as closeAllowed() answers, asked once per close inside the
/// boundary. GUI thread only.
class FormDialog : public plat::ui::GuardedCloseDialog {
    Q_OBJECT
public:
    ~FormDialog() override;

    /// Resets the form's controls for a showing; the form's show rule says which showings.
    virtual void FormShow() = 0;

    AppContext& context() const { return mContext; }

    /// Runs \p body inside the form's handler boundary: an error is logged and shown as
    /// "Error: " + message, and never leaves the call; a plat::Abort ends it silently. The pages and
    /// parts of a form run their handlers through it too; a form whose failed commands leave its
    /// lists closed adds the reopening here. Answers true when the body completed.
    virtual bool guarded(const std::function<void()>& body);
    /// guarded() as the lists, bindings and navigators of the form take it.
    HandlerRunner runner();
    /// Logs and shows "Error: " + \p message as guarded() does for a caught error: for failures
    /// that arrive as a message (a dataset's error signal).
    void reportError(const QString& message);

    /// Runs \p routine as the form's run (plat::ui::RunHost::run): it reports through a feedback
    /// over the view's memo, bar and label, the rest of the form is disabled and its close refused
    /// while it pumps events, and cancelRun() cancels it. What the routine throws passes on to the
    /// handler's boundary. Every long routine of the form, its pages and parts runs through here.
    void run(const plat::ui::RunView& view,
             const std::function<void(plat::ui::GuiFeedback& feedback)>& routine) {
        runs().run(view, routine);
    }
    /// run(), where a refusal the routine throws (a plat::Error that is neither a database error
    /// nor an abort: nothing was stored) is logged and shown with its own message and answers
    /// false; database errors and aborts pass on to the handler's boundary as from run().
    bool runShowingRefusal(const plat::ui::RunView& view,
                           const std::function<void(plat::ui::GuiFeedback& feedback)>& routine);
    /// Reads again what the form shows of a command's work (\p refresh: its lists) once the command
    /// has committed it, as a run of the form, so the window shows itself busy until the view is
    /// back; a failure says that the work was stored and only the view could not be refreshed (see
    /// plat::ui::refreshAfterCommit()), and passes on to the handler's boundary.
    void refreshAfterCommit(const std::function<void()>& refresh);
    /// refreshAfterCommit() when a commit has succeeded since \p commitsBefore (what
    /// plat::db::Transaction::commitsMade() answered when the command began), else \p refresh as
    /// it is: a command that may or may not store something (a form it opens may be cancelled).
    void refreshAfterCommands(quint64 commitsBefore, const std::function<void()>& refresh);
    /// True while a run of the form is under way.
    bool running() const { return runs().running(); }
    /// The feedback of the run under way, null between runs.
    plat::ui::GuiFeedback* feedback() const { return runs().feedback(); }
    /// Cancels the run under way, if any: its routine stops at its next check.
    void cancelRun() { runs().cancel(); }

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
    /// The runs of the form's window; its pages and parts reach the same host.
    plat::ui::RunHost& runs() const { return plat::ui::RunHost::of(this); }

    plat::ui::FormShowRule mShowRule;
};

} // namespace kelb
