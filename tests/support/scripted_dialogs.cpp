// A dialog service for tests: answers from a queue, and a verbatim record of everything shown.
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace kelb::test {

using plat::ui::DialogButton;

// What counts as the text depends on the kind of entry: the message or question, the prompt of an
// input box, or the start folder of a picker, whose title is kept apart.
QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const Shown& s : mShown)
        out << s.text;
    return out;
}

// Drops the answers not yet used as well as the record, so a test must queue new ones afterwards.
// The onMessage callback stays set.
void ScriptedDialogs::clear() {
    mButtons.clear();
    mInputs.clear();
    mPaths.clear();
    mShown.clear();
}

void ScriptedDialogs::showMessage(const QString& text) {
    mShown.push_back({Shown::Kind::Message, text, {}, {}, 0, {}});
    // Called after the entry is stored, so the callback already finds this message in the record.
    if (onMessage)
        onMessage(text);
}

void ScriptedDialogs::showError(const QString& text) {
    mShown.push_back({Shown::Kind::Error, text, {}, {}, 0, {}});
    if (onMessage)
        onMessage(text);
}

DialogButton ScriptedDialogs::messageDialog(const QString& text, plat::ui::MessageType type,
                                            plat::ui::DialogButtons buttons, const QStringList& captions,
                                            const QString& title) {
    // Recorded before an answer is looked for, so a question nobody expected is in the record too.
    mShown.push_back({Shown::Kind::Dialog, text, title, type, buttons, captions});
    // With no answer left the test fails but the routine under test still gets a reply and does
    // not hang. The most cautious button offered is taken: Cancel if present, else No, so Yes and
    // No give No, while a box with only OK gives None.
    if (mButtons.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        if (buttons & int(DialogButton::Cancel))
            return DialogButton::Cancel;
        return (buttons & int(DialogButton::No)) ? DialogButton::No : DialogButton::None;
    }
    const DialogButton answer = mButtons.front();
    mButtons.pop_front();
    // The buttons are a bit mask. An answer that was not offered fails the test and is still
    // returned, as EXPECT_TRUE does not stop it.
    EXPECT_TRUE(buttons & int(answer)) << "scripted answer is not a button of: " << text.toStdString();
    return answer;
}

std::optional<QString> ScriptedDialogs::inputText(const QString& title, const QString& prompt,
                                                  const QString& initial) {
    // The initial text has no field of its own and is kept as the only caption.
    mShown.push_back({Shown::Kind::Input, prompt, title, {}, 0, {initial}});
    if (mInputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return std::nullopt;
    }
    // The flag tells a cancelled box from an empty entry: false gives nullopt whatever the text,
    // true with "" gives an empty string.
    const auto [given, text] = mInputs.front();
    mInputs.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

// All pickers draw on this one queue, whatever their kind, so paths must be queued in the order in
// which the pickers will open. An empty queue fails the test and gives an empty path.
QString ScriptedDialogs::nextPath(Shown::Kind kind, const QString& title, const QString& start) {
    mShown.push_back({kind, start, title, {}, 0, {}});
    if (mPaths.empty()) {
        ADD_FAILURE() << "unexpected picker: " << title.toStdString();
        return {};
    }
    QString answer = mPaths.front();
    mPaths.pop_front();
    return answer;
}

QString ScriptedDialogs::selectFolder(const QString& title, const QString& confirmLabel,
                                      const QString& startFolder) {
    const QString answer = nextPath(Shown::Kind::Folder, title, startFolder);
    // nextPath() adds its entry even when no path is queued, so the last entry is there and is
    // this picker's.
    mShown.back().captions = {confirmLabel};
    return answer;
}

QString ScriptedDialogs::openFileName(const QString& title, const QString& startFolder,
                                      const QString& /*filter*/) {
    return nextPath(Shown::Kind::OpenFile, title, startFolder);
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString& startFolder,
                                      const QString& /*filter*/) {
    return nextPath(Shown::Kind::SaveFile, title, startFolder);
}

QStringList ScriptedDialogs::openFileNames(const QString& title, const QString& startFolder,
                                           const QString& /*filter*/) {
    // One queued entry stands for the whole selection, with a line break between files:
    // "/a/x\n/a/y" gives two names. Skipping empty parts makes an empty entry an empty list and
    // not a list with one empty name.
    return nextPath(Shown::Kind::OpenFile, title, startFolder).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace kelb::test
