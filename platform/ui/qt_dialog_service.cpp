// The dialog service on Qt's message boxes, input dialog and file dialogs.
#include "platform/ui/qt_dialog_service.h"
#include "platform/paths/user_folders.h"
#include "platform/ui/termination_signals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace plat::ui {

namespace {

// Puts questions to the user through modal Qt boxes and file dialogs and turns what was clicked or
// chosen into plain return values. Message boxes are built by one function, which also hands back
// the buttons paired with their answers, so the caller can look the clicked one up after the box
// has run. The table below drives that building: its order decides which button gets which
// caption. File and folder dialogs share one remembered folder, read before a dialog opens and
// updated after a choice. Each dialog first checks whether the program is ending and then gives a
// fallback answer without being run.
struct ButtonMap {
    DialogButton button;
    QMessageBox::StandardButton standard;
};

// The order captions are handed out in, whatever order the desktop shows the buttons in.
const ButtonMap kButtons[] = {
    {DialogButton::Yes, QMessageBox::Yes},         {DialogButton::No, QMessageBox::No},
    {DialogButton::OK, QMessageBox::Ok},           {DialogButton::Cancel, QMessageBox::Cancel},
    {DialogButton::Abort, QMessageBox::Abort},     {DialogButton::Retry, QMessageBox::Retry},
    {DialogButton::Ignore, QMessageBox::Ignore},   {DialogButton::All, QMessageBox::YesToAll},
    {DialogButton::NoToAll, QMessageBox::NoToAll}, {DialogButton::YesToAll, QMessageBox::YesToAll},
    {DialogButton::Help, QMessageBox::Help},       {DialogButton::Close, QMessageBox::Close},
};

QString titleFor(MessageType type) {
    switch (type) {
    case MessageType::Warning:
        return QStringLiteral("Warning");
    case MessageType::Error:
        return QStringLiteral("Error");
    case MessageType::Information:
        return QStringLiteral("Information");
    case MessageType::Confirmation:
        return QStringLiteral("Confirm");
    case MessageType::Custom:
        break;
    }
    // Reached for Custom, so a plain message with no title of its own carries the application's
    // name.
    return QApplication::applicationName();
}

QMessageBox::Icon iconFor(MessageType type) {
    switch (type) {
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Confirmation:
        return QMessageBox::Question;
    case MessageType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// Looked up anew for each dialog, so with no fixed parent the box sits over whichever window is
// active at that moment; the result may still be null.
QWidget* QtDialogService::parentWidget() const {
    return mParent ? mParent : QApplication::activeWindow();
}

namespace {

/// What a window manager keeps of a title bar for its icon and buttons, beside the title.
constexpr int kTitleBarControls = 160;

/// Widens \p box to show its whole title: a short text alone would leave a window so narrow that
/// the title bar cuts its title down to a letter or two.
void makeRoomForTitle(QMessageBox& box) {
    // Relies on QMessageBox laying itself out in a grid; with another layout the box keeps its
    // natural width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // Measured in the bold form of the title bar font, since a bold title takes more room than a
    // regular one.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int needed = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarControls;
    // An empty row of zero height below the existing ones, spanning all columns, forces the
    // minimum width without moving anything. A title 200 pixels wide asks for 200 + 160 = 360. The
    // layout takes ownership of the spacer.
    grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, MessageType type, DialogButtons buttons,
                                            const QStringList& captions, const QString& title,
                                            QWidget* parent, MessageBoxButtons* made) {
    // An explicit title wins over the one derived from the type. The box starts without buttons,
    // as the loop below adds them one by one.
    auto box = std::make_unique<QMessageBox>(iconFor(type), title.isEmpty() ? titleFor(type) : title, text,
                                             QMessageBox::NoButton, parent);
    MessageBoxButtons added;
    int captionIndex = 0;
    for (const ButtonMap& map : kButtons) {
        // The requested buttons are a bit mask; table rows whose bit is not set are skipped and
        // use up no caption.
        if (!(buttons & int(map.button)))
            continue;
        QAbstractButton* b = nullptr;
        // All has no standard button of its own and shares its table value with YesToAll, so it is
        // added as a custom button with its own text.
        if (map.button == DialogButton::All)
            b = box->addButton(QStringLiteral("All"), QMessageBox::AcceptRole);
        else
            b = box->addButton(map.standard);
        // Captions go by position among the buttons present. Yes, No and Cancel with the captions
        // "Save" and "Discard" give Yes "Save" and No "Discard", while Cancel keeps its standard
        // text; surplus captions are ignored.
        if (captionIndex < captions.size())
            b->setText(captions[captionIndex++]);
        added.emplace_back(b, map.button);
    }
    // A mask that matches no row still gives a box that can be answered, with OK.
    if (added.empty())
        added.emplace_back(box->addButton(QMessageBox::Ok), DialogButton::OK);
    makeRoomForTitle(*box);
    // The button pointers belong to the box and must not be used once it is destroyed.
    if (made)
        *made = std::move(added);
    return box;
}

// Once the program has been asked to end, a question would only hold the ending up (the
// event loop it runs in ends at once or never); each gets the answer of a closed box instead.

void QtDialogService::showMessage(const QString& text) {
    if (terminationRequested())
        return;
    makeMessageBox(text, MessageType::Custom, int(DialogButton::OK), {}, {}, parentWidget())->exec();
}

void QtDialogService::showError(const QString& text) {
    if (terminationRequested())
        return;
    makeMessageBox(text, MessageType::Error, int(DialogButton::OK), {}, {}, parentWidget())->exec();
}

DialogButton QtDialogService::messageDialog(const QString& text, MessageType type, DialogButtons buttons,
                                            const QStringList& captions, const QString& title) {
    MessageBoxButtons made;
    // The box is held in a local so that the pointers in the button list stay valid for the lookup
    // after it has run.
    const auto box = makeMessageBox(text, type, buttons, captions, title, parentWidget(), &made);
    if (!terminationRequested())
        box->exec();
    // Compared by button, not by role or text, so changed captions do not affect the answer. A box
    // that was not run has no clicked button and falls through.
    for (const auto& [b, button] : made)
        if (box->clickedButton() == b)
            return button;
    // Without a click the least committing answer offered is taken: Cancel before No. A Yes/No box
    // that was not run answers No, one with just OK answers None.
    if (buttons & int(DialogButton::Cancel))
        return DialogButton::Cancel;
    if (buttons & int(DialogButton::No))
        return DialogButton::No;
    return DialogButton::None;
}

std::optional<QString> QtDialogService::inputText(const QString& title, const QString& prompt,
                                                  const QString& initial) {
    if (terminationRequested())
        return std::nullopt;
    bool ok = false;
    const QString text =
        QInputDialog::getText(parentWidget(), title, prompt, QLineEdit::Normal, initial, &ok);
    // A cancelled dialog gives no value, which keeps it distinct from an empty text confirmed with
    // OK.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogService::selectFolder(const QString& title, const QString& confirmLabel,
                                      const QString& startFolder) {
    if (terminationRequested())
        return {};
    // The non-native dialog is the one whose confirm button can be relabelled.
    QFileDialog dialog(parentWidget(), title, startAt(startFolder));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    if (!confirmLabel.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, confirmLabel);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Passed as a folder, so the next dialog opens inside it and not in its parent.
    remember(dialog.selectedFiles().constFirst(), true);
    return dialog.selectedFiles().constFirst();
}

QString QtDialogService::openFileName(const QString& title, const QString& startFolder,
                                      const QString& filter) {
    if (terminationRequested())
        return {};
    const QString chosen = QFileDialog::getOpenFileName(parentWidget(), title, startAt(startFolder), filter);
    // A cancelled dialog returns an empty name, which leaves the remembered folder as it was.
    remember(chosen);
    return chosen;
}

QString QtDialogService::saveFileName(const QString& title, const QString& startFolder,
                                      const QString& filter) {
    if (terminationRequested())
        return {};
    const QString chosen = QFileDialog::getSaveFileName(parentWidget(), title, startAt(startFolder), filter);
    remember(chosen);
    return chosen;
}

QStringList QtDialogService::openFileNames(const QString& title, const QString& startFolder,
                                           const QString& filter) {
    if (terminationRequested())
        return {};
    const QStringList chosen =
        QFileDialog::getOpenFileNames(parentWidget(), title, startAt(startFolder), filter);
    // The first name stands for the whole selection; the check is needed because a cancelled
    // dialog gives an empty list, which has no front.
    if (!chosen.isEmpty())
        remember(chosen.front());
    return chosen;
}

QString QtDialogService::startAt(const QString& requested) const {
    const QString base = mLastFolder.isEmpty() ? plat::paths::documentsFolder() : mLastFolder;
    if (requested.isEmpty())
        return base;
    // A bare file name is placed in the base folder: with "/data/in" remembered, "a.csv" becomes
    // "/data/in/a.csv". An absolute path is used unchanged.
    if (QDir::isRelativePath(requested))
        return QDir(base).filePath(requested);
    return requested;
}

void QtDialogService::remember(const QString& chosen, bool isFolder) {
    if (chosen.isEmpty())
        return;
    // For the file "/data/in/a.csv" this keeps "/data/in". A folder needs the other call, as
    // absolutePath() would cut "/data/in" down to "/data".
    mLastFolder = isFolder ? QFileInfo(chosen).absoluteFilePath() : QFileInfo(chosen).absolutePath();
}

} // namespace plat::ui
