// The one way programs ask the user something or tell them something, so tests can script it.
// Widget-free, so engine code can hold one; the Qt implementation is in platform/ui.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace plat::ui {

/// The kind of a message dialog (its icon and default title).
enum class MessageType { Warning, Error, Information, Confirmation, Custom };

/// Buttons of a message dialog, in the order their captions are assigned when custom captions
/// are given (Yes, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help, Close).
enum class DialogButton : int {
    None = 0,
    Yes = 1 << 0,
    No = 1 << 1,
    OK = 1 << 2,
    Cancel = 1 << 3,
    Abort = 1 << 4,
    Retry = 1 << 5,
    Ignore = 1 << 6,
    All = 1 << 7,
    NoToAll = 1 << 8,
    YesToAll = 1 << 9,
    Help = 1 << 10,
    Close = 1 << 11,
};

/// A set of buttons (bitwise or of DialogButton values).
using DialogButtons = int;
constexpr DialogButtons operator|(DialogButton a, DialogButton b) {
    return int(a) | int(b);
}
constexpr DialogButtons operator|(DialogButtons a, DialogButton b) {
    return a | int(b);
}

/// Message boxes, questions, input boxes and file pickers. Programs receive one by reference
/// (the Qt one in main(), a scripted one in tests) and never open a box of their own.
/// Texts are shown verbatim. All calls block until answered and run on the GUI thread.
class DialogService {
public:
    virtual ~DialogService() = default;

    /// A plain message box with an OK button (the program title as caption).
    virtual void showMessage(const QString& text) = 0;
    /// An error box with an OK button.
    virtual void showError(const QString& text) = 0;
    /// A message dialog of `type` with `buttons`; the i-th of the present buttons (in the enum's
    /// order) gets captions[i] while captions remain. Answers the chosen button (Cancel or No
    /// when the box is closed without choosing, whichever is present, else None).
    virtual DialogButton messageDialog(const QString& text, MessageType type, DialogButtons buttons,
                                       const QStringList& captions = {}, const QString& title = {}) = 0;
    /// A line of text (InputQuery); nothing when cancelled.
    virtual std::optional<QString> inputText(const QString& title, const QString& prompt,
                                             const QString& initial = {}) = 0;
    /// A folder picker titled `title` with the confirm button `confirmLabel`, starting in
    /// `startFolder` (the system's choice when empty); empty when cancelled.
    virtual QString selectFolder(const QString& title, const QString& confirmLabel,
                                 const QString& startFolder) = 0;
    /// File pickers; `filter` as "Excel files (*.xlsx);;All files (*)". Empty when cancelled.
    virtual QString openFileName(const QString& title, const QString& startFolder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& startFolder, const QString& filter) = 0;
    /// An open picker that takes several existing files at once; empty when cancelled. Services
    /// that cannot offer it ask for one file.
    virtual QStringList openFileNames(const QString& title, const QString& startFolder,
                                      const QString& filter) {
        const QString one = openFileName(title, startFolder, filter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }

    /// An information box with Yes and No; true exactly when Yes was chosen.
    bool askYesNo(const QString& text) {
        return messageDialog(text, MessageType::Information, DialogButton::Yes | DialogButton::No) ==
               DialogButton::Yes;
    }
};

} // namespace plat::ui
