// The dialog service on Qt's message boxes, input dialog and file dialogs.
#pragma once

#include "platform/dialogs/dialog_service.h"

#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace plat::ui {

/// The buttons of a made message box with the answer each stands for.
using MessageBoxButtons = std::vector<std::pair<QAbstractButton*, DialogButton>>;

/// The box the service shows for messageDialog() (showMessage() is the Custom type with OK,
/// showError() the Error type with OK), made but not shown; \p made receives its buttons. The box
/// is wide enough for its whole title.
std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, MessageType type, DialogButtons buttons,
                                            const QStringList& captions, const QString& title,
                                            QWidget* parent, MessageBoxButtons* made = nullptr);

/// Shows real, modal Qt dialogs over `parent` (may be null; the active window is used then). A
/// file or folder dialog asked to start nowhere in particular (an empty folder, or a bare file
/// name) starts where the user last chose a file or folder, at first in the documents folder, as
/// the desktop's own programs do; never in the folder the program happened to be started from.
class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QWidget* parent = nullptr) : mParent(parent) {}
    void setParent(QWidget* parent) { mParent = parent; }

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    DialogButton messageDialog(const QString& text, MessageType type, DialogButtons buttons,
                               const QStringList& captions = {}, const QString& title = {}) override;
    std::optional<QString> inputText(const QString& title, const QString& prompt,
                                     const QString& initial = {}) override;
    QString selectFolder(const QString& title, const QString& confirmLabel,
                         const QString& startFolder) override;
    QString openFileName(const QString& title, const QString& startFolder, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& startFolder, const QString& filter) override;
    QStringList openFileNames(const QString& title, const QString& startFolder,
                              const QString& filter) override;

private:
    QWidget* parentWidget() const;
    /// Where a dialog asked to start at \p requested opens.
    QString startAt(const QString& requested) const;
    /// Keeps the folder of \p chosen (a file, or a folder when \p isFolder) for the next dialog.
    void remember(const QString& chosen, bool isFolder = false);
    QWidget* mParent;
    QString mLastFolder;
};

} // namespace plat::ui
