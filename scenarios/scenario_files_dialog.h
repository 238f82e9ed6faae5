// The dialog the multi-scenario export and import forms derive from: their progress memo, how they
// are shown and closed, and their handler boundary.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/guarded_close_dialog.h"
#include "scenarios/krel_exchange.h"

class QPlainTextEdit;
class THookHelpSystem;

namespace kelb {

struct AppContext;

/// A form that writes or reads several scenario exchange files, one line of its memo each. Showing
/// it (not a spontaneous show) runs FormShow(); neither the close box, close() nor Escape closes it
/// while a run pumps events (plat::ui::BusyGuard). GUI thread only.
class ScenarioFilesDialog : public plat::ui::GuardedCloseDialog {
public:
    ~ScenarioFilesDialog() override;

    /// The memo of the form's files; Ctrl+A in it runs Memo1KeyPress() once the form's event
    /// filter is installed on it.
    QPlainTextEdit* Memo1 = nullptr;

    /// Attaches the help system.
    void FormCreate();
    /// Resets the form's controls for a new run.
    virtual void FormShow() = 0;
    /// Ctrl+A in the memo: caret to the end, scrolled to it, all text selected.
    void Memo1KeyPress();

protected:
    ScenarioFilesDialog(AppContext& context, ScenarioExchangeLink link, const char* objectName,
                        const char* caption, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void guarded(const std::function<void()>& body);

    AppContext& mContext;
    ScenarioExchangeLink mLink;
    std::unique_ptr<KrelExchange> mOwnExchange;
    THookHelpSystem* mHelpHook = nullptr;
};

} // namespace kelb
