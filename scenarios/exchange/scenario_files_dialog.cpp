// The dialog the multi-scenario export and import forms derive from.
#include "scenarios/exchange/scenario_files_dialog.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace kelb {

// Holds what the derived forms share: the constructor keeps the exchange link for them, and the
// event filter takes Ctrl+A in their memo away from the memo's own handling.
ScenarioFilesDialog::ScenarioFilesDialog(AppContext& context, ScenarioExchangeLink link,
                                         const char* objectName, const char* caption, QWidget* parent)
    : FileFormDialog(context, parent), mLink(std::move(link)) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromLatin1(caption));
}

ScenarioFilesDialog::~ScenarioFilesDialog() = default;

bool ScenarioFilesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+A is passed on.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            Memo1KeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ScenarioFilesDialog::Memo1KeyPress() {
    QTextCursor cursor = Memo1->textCursor();
    cursor.movePosition(QTextCursor::End);
    Memo1->setTextCursor(cursor);
    Memo1->ensureCursorVisible();
    // Selecting comes last, because setTextCursor() above installs a cursor without a selection
    // and would clear one made earlier.
    Memo1->selectAll();
}

} // namespace kelb
