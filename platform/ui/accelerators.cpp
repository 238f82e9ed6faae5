#include "platform/ui/accelerators.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace plat::ui {

namespace {

/// Captions whose first word has a letter every desktop program uses for it; they choose first.
struct StandardWord {
    const char* word;
    int letter; ///< the index of the letter in the word
};
constexpr StandardWord kStandardWords[] = {
    {"ok", 0},    {"cancel", 0}, {"close", 0}, {"yes", 0},    {"no", 0},    {"exit", 1},    {"quit", 0},
    {"file", 0},  {"edit", 0},   {"view", 0},  {"help", 0},   {"save", 0},  {"open", 0},    {"delete", 0},
    {"apply", 0}, {"print", 0},  {"new", 0},   {"browse", 0}, {"about", 0}, {"options", 0}, {"settings", 0},
    {"tools", 0}, {"abort", 0},  {"retry", 0}, {"ignore", 0},
};

bool isKeyCharacter(QChar c) {
    return c.unicode() < 128 && c.isLetterOrNumber();
}

/// What a caption shows (up to a tab, after which a menu command shows its shortcut), each
/// character with its index in the caption.
struct Shown {
    QString text;
    QList<int> at;
};

Shown shownText(const QString& caption) {
    Shown s;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('\t'))
            break;
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        s.text += caption[i];
        s.at << i;
    }
    return s;
}

/// The positions (in the shown text) a caption may take its letter from, best first.
QList<int> candidates(const Shown& shown, bool* standard) {
    QList<int> firstLetters, otherLetters, digits;
    int preferred = -1;
    int wordStart = -1;
    int words = 0;
    const QString& t = shown.text;
    for (int i = 0; i <= t.size(); ++i) {
        const bool inWord = i < t.size() && isKeyCharacter(t[i]);
        if (inWord && wordStart < 0)
            wordStart = i;
        if (inWord || wordStart < 0)
            continue;
        // A word ends at i.
        if (words++ == 0) {
            const QString word = t.mid(wordStart, i - wordStart).toLower();
            for (const StandardWord& s : kStandardWords)
                if (word == QLatin1String(s.word))
                    preferred = wordStart + s.letter;
        }
        for (int k = wordStart; k < i; ++k) {
            if (t[k].isDigit())
                digits << k;
            else if (k == wordStart)
                firstLetters << k;
            else
                otherLetters << k;
        }
        wordStart = -1;
    }
    QList<int> order;
    if (preferred >= 0)
        order << preferred;
    order << firstLetters << otherLetters << digits;
    *standard = preferred >= 0;
    return order;
}

/// The button's text counts as a caption the user reads: tool buttons that show only their
/// picture have none.
bool showsCaption(const QAbstractButton* button) {
    if (button->text().isEmpty())
        return false;
    if (const auto* tool = qobject_cast<const QToolButton*>(button))
        return !(tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull());
    return true;
}

/// The page of a tab or stacked widget that \p widget lies on, or \p window.
QWidget* scopeOf(QWidget* widget, QWidget* window) {
    for (QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (qobject_cast<QStackedWidget*>(w->parentWidget()))
            return w;
    return window;
}

void setActionTexts(const QList<QAction*>& actions, QSet<QChar>& taken) {
    QStringList captions;
    for (QAction* a : actions)
        captions << a->text();
    const QStringList marked = withAccelerators(captions, taken);
    for (int i = 0; i < actions.size(); ++i)
        if (marked[i] != captions[i])
            actions[i]->setText(marked[i]);
}

QList<QAction*> captionedActions(const QWidget* owner) {
    QList<QAction*> actions;
    for (QAction* a : owner->actions())
        if (!a->isSeparator() && !a->text().isEmpty())
            actions << a;
    return actions;
}

/// F10 opens the first menu of the window's menu bar.
void addMenuBarKey(QWidget* window, QMenuBar* bar) {
    const QString name = QStringLiteral("plat_menuBarKey");
    if (window->findChild<QShortcut*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* key = new QShortcut(QKeySequence(Qt::Key_F10), window);
    key->setObjectName(name);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, bar, [bar] {
        for (QAction* a : bar->actions()) {
            if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
                bar->setActiveAction(a);
                return;
            }
        }
    });
}

class AcceleratorManager : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            assignMenuAccelerators(menu);
        } else if (widget->isWindow()) {
            // After the show has run: a form sets some of its captions when it shows.
            QTimer::singleShot(0, widget, [widget] { assignAccelerators(widget); });
        }
        return false;
    }
};

} // namespace

QChar acceleratorOf(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

QStringList withAccelerators(const QStringList& captions, QSet<QChar>& taken) {
    QStringList out = captions;
    // The captions to give a letter, standard ones first, each with its letters best first.
    struct Wanted {
        int caption;
        Shown shown;
        QList<int> positions;
    };
    QList<Wanted> wanted, others;
    for (int i = 0; i < captions.size(); ++i) {
        const QChar own = acceleratorOf(captions[i]);
        if (!own.isNull()) {
            taken.insert(own);
            continue;
        }
        Wanted w{i, shownText(captions[i]), {}};
        bool isStandard = false;
        w.positions = candidates(w.shown, &isStandard);
        if (!w.positions.isEmpty())
            (isStandard ? wanted : others) << w;
    }
    wanted += others;
    const QSet<QChar> before = taken;
    auto letterAt = [&](int k, int p) { return wanted[k].shown.text[p].toUpper(); };
    QList<int> chosen(wanted.size(), -1); // the position each one took
    QMap<QChar, int> owner;
    // Each in turn takes its best free letter.
    for (int k = 0; k < wanted.size(); ++k) {
        for (int p : wanted[k].positions) {
            const QChar letter = letterAt(k, p);
            if (before.contains(letter) || owner.contains(letter))
                continue;
            owner.insert(letter, k);
            chosen[k] = p;
            break;
        }
    }
    // One left without a letter may still get one when another moves to its next free choice.
    std::function<bool(int, QSet<QChar>&)> place = [&](int k, QSet<QChar>& seen) {
        for (int p : wanted[k].positions) {
            const QChar letter = letterAt(k, p);
            if (before.contains(letter) || seen.contains(letter))
                continue;
            seen.insert(letter);
            if (!owner.contains(letter) || place(owner.value(letter), seen)) {
                owner.insert(letter, k);
                chosen[k] = p;
                return true;
            }
        }
        return false;
    };
    for (int k = 0; k < wanted.size(); ++k) {
        if (chosen[k] >= 0)
            continue;
        QSet<QChar> seen;
        place(k, seen);
    }
    for (int k = 0; k < wanted.size(); ++k) {
        if (chosen[k] < 0)
            continue;
        taken.insert(letterAt(k, chosen[k]));
        out[wanted[k].caption].insert(wanted[k].shown.at[chosen[k]], QLatin1Char('&'));
    }
    return out;
}

void assignMenuAccelerators(QMenu* menu) {
    if (!menu)
        return;
    QSet<QChar> taken;
    const QList<QAction*> actions = captionedActions(menu);
    setActionTexts(actions, taken);
    for (QAction* a : actions)
        if (a->menu() && a->menu() != menu)
            assignMenuAccelerators(a->menu());
}

void assignAccelerators(QWidget* window) {
    if (!window)
        return;
    window = window->window();
    // The scopes, each with its buttons: shown ones first, so they are the last to go without.
    QMap<QWidget*, QList<QAbstractButton*>> scopes;
    QList<QWidget*> order{window};
    scopes[window];
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->window() != window || !showsCaption(b) || qobject_cast<QMenuBar*>(b->parentWidget()))
            continue;
        QWidget* scope = scopeOf(b, window);
        if (!scopes.contains(scope)) {
            // Its enclosing scopes come before it.
            QList<QWidget*> chain;
            for (QWidget* s = scope; !scopes.contains(s); s = scopeOf(s->parentWidget(), window))
                chain.prepend(s);
            for (QWidget* s : chain) {
                scopes[s];
                order << s;
            }
        }
        scopes[scope] << b;
    }
    QMap<QWidget*, QSet<QChar>> takenIn;
    for (QWidget* scope : order) {
        QSet<QChar> taken =
            scope == window ? QSet<QChar>() : takenIn.value(scopeOf(scope->parentWidget(), window));
        if (scope == window) {
            if (auto* main = qobject_cast<QMainWindow*>(window)) {
                if (auto* bar = qobject_cast<QMenuBar*>(main->menuWidget())) {
                    const QList<QAction*> menus = captionedActions(bar);
                    setActionTexts(menus, taken);
                    for (QAction* a : menus)
                        assignMenuAccelerators(a->menu());
                    addMenuBarKey(window, bar);
                }
            }
        }
        // Shown buttons choose before hidden ones, so they are the last to go without; tool
        // buttons (a record navigator's) take what the command buttons leave.
        for (const bool shown : {true, false}) {
            for (const bool tool : {false, true}) {
                QList<QAbstractButton*> buttons;
                QStringList captions;
                for (QAbstractButton* b : scopes.value(scope)) {
                    if (b->isVisibleTo(scope) == shown && bool(qobject_cast<QToolButton*>(b)) == tool) {
                        buttons << b;
                        captions << b->text();
                    }
                }
                const QStringList marked = withAccelerators(captions, taken);
                for (int i = 0; i < buttons.size(); ++i)
                    if (marked[i] != captions[i])
                        buttons[i]->setText(marked[i]);
            }
        }
        takenIn.insert(scope, taken);
    }
}

QObject* installAcceleratorManager(QApplication& app) {
    auto* manager = new AcceleratorManager(&app);
    app.installEventFilter(manager);
    return manager;
}

} // namespace plat::ui
