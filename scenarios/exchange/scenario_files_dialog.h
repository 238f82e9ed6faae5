// The dialog the multi-scenario export and import forms derive from: their progress memo and the
// exchange they write or read through.
#pragma once

#include <memory>

#include "app/file_form_dialog.h"
#include "scenarios/exchange/krel_exchange.h"

class QPlainTextEdit;

namespace kelb {

/// A form that writes or reads several scenario exchange files, one line of its memo each; it is
/// shown and closed as every FileFormDialog. GUI thread only.
class ScenarioFilesDialog : public FileFormDialog {
public:
    ~ScenarioFilesDialog() override;

    /// The memo of the form's files; Ctrl+A in it runs Memo1KeyPress() once the form's event
    /// filter is installed on it.
    QPlainTextEdit* Memo1 = nullptr;

    /// Ctrl+A in the memo: caret to the end, scrolled to it, all text selected.
    void Memo1KeyPress();

protected:
    ScenarioFilesDialog(AppContext& context, ScenarioExchangeLink link, const char* objectName,
                        const char* caption, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

    ScenarioExchangeLink mLink;
    std::unique_ptr<KrelExchange> mOwnExchange;
};

} // namespace kelb
