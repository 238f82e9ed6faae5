// A dialog service for tests: answers from a queue, and a verbatim record of everything shown.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dialogs/dialog_service.h"
#include "tests/support/qt_printers.h"

namespace kelb::test {

/// Answers dialogs from queued answers in the order they were queued and records every box
/// verbatim in the order shown. A question without a queued answer fails the current test and
/// is answered with Cancel/No (or "cancelled" for pickers and input boxes).
class ScriptedDialogs : public plat::ui::DialogService {
public:
    /// One box as it was shown.
    struct Shown {
        enum class Kind { Message, Error, Dialog, Input, Folder, OpenFile, SaveFile } kind;
        QString text; ///< the message, prompt or start folder
        QString title;
        plat::ui::MessageType type = plat::ui::MessageType::Custom;
        plat::ui::DialogButtons buttons = 0;
        QStringList captions;
    };

    void queueButton(plat::ui::DialogButton button) { mButtons.push_back(button); }
    void queueYes() { queueButton(plat::ui::DialogButton::Yes); }
    void queueNo() { queueButton(plat::ui::DialogButton::No); }
    /// The next input box's text (nothing = cancelled).
    void queueInput(std::optional<QString> text) {
        mInputs.emplace_back(text.has_value(), text.value_or(QString()));
    }
    /// The next folder or file picker's answer (empty = cancelled).
    void queuePath(const QString& path) { mPaths.push_back(path); }
    /// The next multi-file picker's answer (empty = cancelled).
    void queuePaths(const QStringList& paths) { mPaths.push_back(paths.join(QLatin1Char('\n'))); }

    /// Everything shown, in order.
    const std::vector<Shown>& shown() const { return mShown; }
    /// The texts of everything shown, in order.
    QStringList texts() const;
    /// Questions still queued but never asked.
    int unusedAnswers() const { return int(mButtons.size() + mInputs.size() + mPaths.size()); }
    /// Forgets what was shown (queued answers stay).
    void clearShown() { mShown.clear(); }
    /// Forgets what was shown and every queued answer.
    void clear();
    /// Called with the text of each message or error box as it is shown, while the program waits
    /// on it (to look at the screen behind the box).
    std::function<void(const QString&)> onMessage;

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    plat::ui::DialogButton messageDialog(const QString& text, plat::ui::MessageType type,
                                         plat::ui::DialogButtons buttons, const QStringList& captions = {},
                                         const QString& title = {}) override;
    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& initial = {}) override;
    QString selectFolder(const QString& title, const QString& confirmLabel,
                         const QString& startFolder) override;
    QString openFileName(const QString& title, const QString& startFolder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& startFolder, const QString& filter) override;
    QStringList openFileNames(const QString& title, const QString& startFolder,
                              const QString& filter) override;

private:
    QString nextPath(Shown::Kind kind, const QString& title, const QString& start);

    std::deque<plat::ui::DialogButton> mButtons;
    std::deque<std::pair<bool, QString>> mInputs; // (given, text)
    std::deque<QString> mPaths;
    std::vector<Shown> mShown;
};

} // namespace kelb::test
