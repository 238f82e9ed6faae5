// What a keyboard user meets on a window: every captioned button that shows has an accelerator of its
// own among the buttons and menus that show with it, on every page of every tab widget.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcutEvent>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <vector>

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

/// Where the shortcuts of the keys pressed go while it lives: it takes every shortcut event (and
/// the key events a shortcut leaves over), so nothing is clicked or typed.
class ShortcutCatcher : public QObject {
public:
    struct Caught {
        QPointer<QObject> receiver;
        bool ambiguous;
    };
    ShortcutCatcher() { qApp->installEventFilter(this); }
    ~ShortcutCatcher() override { qApp->removeEventFilter(this); }
    std::vector<Caught> caught;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Shortcut:
            caught.push_back({watched, static_cast<QShortcutEvent*>(event)->isAmbiguous()});
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return watched->isWidgetType();
        default:
            return false;
        }
    }
};

/// The object names from \p w up to its window, for a message.
inline QString controlPath(const QObject* w) {
    QStringList parts;
    for (const QObject* at = w; at; at = at->parent()) {
        parts.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                 : at->objectName());
        if (at->isWidgetType() && static_cast<const QWidget*>(at)->isWindow())
            break;
    }
    return parts.join(QLatin1Char('/'));
}

/// The accelerators of what \p window shows now that do not reach their own control: for each
/// visible, enabled button, and each label with a control to focus, whose caption has an
/// underlined letter, Alt and that letter pressed on the window must reach that control and no
/// other (a button is clicked, a label focuses its control). Nothing runs: the key is caught on
/// its way.
inline QStringList deadAcceleratorsShown(QWidget* window) {
    struct Shown {
        QWidget* control;
        QString caption;
    };
    std::vector<Shown> shown;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled())
            continue;
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            caption = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            caption = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            caption = g->title();
        if (!plat::ui::acceleratorOf(caption).isNull())
            shown.push_back({w, caption});
    }
    QStringList problems;
    if (shown.empty())
        return problems;
    window->activateWindow();
    if (!window->windowHandle() || !QTest::qWaitForWindowActive(window))
        return {QStringLiteral("the window does not become active, so no key reaches it")};
    for (const Shown& s : shown) {
        const QChar letter = plat::ui::acceleratorOf(s.caption);
        ShortcutCatcher catcher;
        // Through the window as the platform delivers keys: the focused control sees it first.
        QTest::keyClick(window->windowHandle(), Qt::Key(letter.unicode()), Qt::AltModifier);
        QStringList reached;
        bool own = false;
        for (const ShortcutCatcher::Caught& c : catcher.caught) {
            if (!c.receiver)
                continue;
            if (c.receiver == s.control && !c.ambiguous)
                own = true;
            reached << controlPath(c.receiver) + (c.ambiguous ? QStringLiteral(" (shared)") : QString());
        }
        if (!own)
            problems << QStringLiteral("Alt+%1 does not reach \"%2\" (%3): %4")
                            .arg(letter, s.caption, controlPath(s.control),
                                 reached.isEmpty() ? QStringLiteral("nothing takes it") : reached.join(", "));
    }
    return problems;
}

} // namespace kelb::test
