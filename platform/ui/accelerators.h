// Keyboard accelerators (Alt + a letter) for the menus, menu commands and buttons of every window,
// chosen from their captions as a desktop user expects them, without changing a caption's words.
#pragma once

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>

class QApplication;
class QObject;
class QMenu;
class QMenuBar;
class QWidget;

namespace plat::ui {

/// The accelerator letter of \p caption (upper case): the character after a single "&" ("&&" is
/// an ampersand); a null QChar when it has none.
QChar acceleratorOf(const QString& caption);

/// The captions of one scope (one menu, or the buttons a window shows at one time) with
/// accelerators: a caption that has one keeps it; then the standard ones (E&xit, &Help, &OK,
/// &Cancel, &Close, &File ...), then the others in their order, each taking the first free of the
/// first letters of its words, then of its other letters, then of its digits. Letters in \p taken
/// (upper case) are not used and every letter given out is added to it; a caption left without a
/// free letter, or without letters at all, stays as it is.
QStringList withAccelerators(const QStringList& captions, QSet<QChar>& taken);

/// Gives the actions of \p menu and of its submenus accelerators, unique within each menu.
void assignMenuAccelerators(QMenu* menu);

/// Gives the window's menu bar (its menus and their commands) and its buttons accelerators. The
/// window's own buttons and its menu bar's menus share one scope; each page of a tab or stacked
/// widget is a scope of its own within the scope around it (only one page shows at a time).
void assignAccelerators(QWidget* window);

/// Installs the accelerators on \p app: every window gets them each time it is shown (once its
/// show has set its captions), every menu when it pops up, and F10 opens the menu bar of a window
/// that has one. Answers the manager (owned by \p app); deleting it removes it again.
QObject* installAcceleratorManager(QApplication& app);

} // namespace plat::ui
