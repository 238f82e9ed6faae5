// What a keyboard user meets on a window: every captioned button that shows has an accelerator of its
// own among the buttons and menus that show with it, on every page of every tab widget.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>

#include "platform/ui/accelerators.h"

namespace kelb::test {

/// The problems of what shows now: captioned buttons without an accelerator, and letters that two
/// of the visible buttons (or a button and a menu of the menu bar) share.
inline QStringList acceleratorProblemsShown(QWidget* window) {
    QStringList problems;
    QMap<QChar, QString> owner;
    auto claim = [&](const QString& caption) {
        // A caption without a letter or digit ("...") cannot have one without new words.
        if (!caption.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))))
            return;
        const QChar letter = plat::ui::acceleratorOf(caption);
        if (letter.isNull()) {
            problems << QStringLiteral("no accelerator: \"%1\"").arg(caption);
            return;
        }
        if (owner.contains(letter))
            problems
                << QStringLiteral("\"%1\" and \"%2\" share %3").arg(owner[letter], caption, QString(letter));
        owner[letter] = caption;
    };
    if (auto* main = qobject_cast<QMainWindow*>(window))
        if (auto* bar = qobject_cast<QMenuBar*>(main->menuWidget()))
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && a->isVisible())
                    claim(a->text());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !b->isVisible() || b->text().isEmpty())
            continue;
        if (auto* tool = qobject_cast<QToolButton*>(b))
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
                continue;
        claim(b->text());
    }
    return problems;
}

/// The problems on each page of each tab widget of \p window in turn (each named by its page);
/// the pages are put back as they were.
inline QStringList acceleratorProblems(QWidget* window) {
    QApplication::processEvents();
    QStringList problems = acceleratorProblemsShown(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (tabs->window() != window || !tabs->isVisible())
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            for (const QString& p : acceleratorProblemsShown(window))
                problems << tabs->tabText(i) + QStringLiteral(": ") + p;
        }
        tabs->setCurrentIndex(current);
    }
    problems.removeDuplicates();
    return problems;
}

} // namespace kelb::test
