// Keeps a form from being re-entered or closed while one of its runs pumps events.
#include "platform/ui/busy_guard.h"

#include <QEvent>
#include <algorithm>

namespace plat::ui {

namespace {

const char* const kBusyProperty = "plat_ui_busy";
/// Set on a control an outer guard holds while an inner guard keeps it usable.
const char* const kReleasedProperty = "plat_ui_busy_released";

/// Set on a control a guard watches (it disabled it, or the form had); an inner guard leaves it
/// to that one.
const char* const kWatchedProperty = "plat_ui_busy_watched";

void count(QWidget* w, const char* property, int change) {
    w->setProperty(property, w->property(property).toInt() + change);
}

/// Above 0 while a guard changes enabled states itself: its holds then let the change pass.
int gAdjusting = 0;

struct Adjusting {
    Adjusting() { ++gAdjusting; }
    ~Adjusting() { --gAdjusting; }
    Adjusting(const Adjusting&) = delete;
    Adjusting& operator=(const Adjusting&) = delete;
};

bool contains(const std::vector<QWidget*>& list, const QWidget* w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

bool holdsAny(const QWidget* parent, const std::vector<QWidget*>& keep) {
    return std::any_of(keep.begin(), keep.end(),
                       [&](const QWidget* k) { return k && parent->isAncestorOf(k); });
}

/// Whether the control's own code disabled it (setEnabled(false)), rather than a guard or a
/// disabled container.
bool disabledByItsForm(const QWidget* w) {
    return w->testAttribute(Qt::WA_ForceDisabled);
}

/// Disables \p w as a disabled container does: Qt's explicit flag stays clear, so what the form
/// sets meanwhile still shows in it.
void holdDisabled(QWidget* w) {
    w->setEnabled(false);
    w->setAttribute(Qt::WA_ForceDisabled, false);
}

} // namespace

/// Watches the controls a guard disabled: one that the routine enables meanwhile is taken out of
/// use again at once; the routine's wish stays in its explicit flag (clear) for the guard's end.
class BusyGuard::Hold : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && gAdjusting == 0) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isEnabled() && w->property(kReleasedProperty).toInt() == 0) {
                const Adjusting adjusting;
                holdDisabled(w);
            }
        }
        return false;
    }
};

BusyGuard::BusyGuard(QWidget* form, std::vector<QWidget*> keepEnabled) : mForm(form) {
    if (!form)
        return;
    form->setProperty(kBusyProperty, form->property(kBusyProperty).toInt() + 1);
    mHold = std::make_unique<Hold>();
    const Adjusting adjusting;
    releaseKept(keepEnabled);
    disableAround(form, keepEnabled);
}

void BusyGuard::releaseKept(const std::vector<QWidget*>& keep) {
    for (QWidget* kept : keep) {
        if (!kept || !mForm->isAncestorOf(kept))
            continue;
        // From the form down, so that each container is enabled before what it holds.
        std::vector<QWidget*> path;
        for (QWidget* w = kept; w && w != mForm; w = w->parentWidget())
            path.push_back(w);
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            QWidget* w = *it;
            // Its container is enabled: disabled without the explicit flag means an outer guard
            // holds it. What the form disabled itself stays disabled.
            if (w->isEnabled() || disabledByItsForm(w))
                continue;
            w->setEnabled(true);
            count(w, kReleasedProperty, 1);
            mReleased.emplace_back(w);
        }
    }
}

void BusyGuard::disableAround(QWidget* parent, const std::vector<QWidget*>& keep) {
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow() || contains(keep, child))
            continue;
        if (holdsAny(child, keep)) {
            disableAround(child, keep);
        } else if (child->property(kWatchedProperty).toInt() == 0 &&
                   (child->isEnabled() || disabledByItsForm(child))) {
            // One the form had disabled is watched too: the routine may enable it meanwhile.
            if (child->isEnabled())
                holdDisabled(child);
            child->installEventFilter(mHold.get());
            count(child, kWatchedProperty, 1);
            mDisabled.emplace_back(child);
        }
    }
}

BusyGuard::~BusyGuard() {
    if (!mHold)
        return;
    const Adjusting adjusting;
    for (auto it = mDisabled.rbegin(); it != mDisabled.rend(); ++it) {
        QWidget* w = *it;
        if (!w)
            continue;
        w->removeEventFilter(mHold.get());
        count(w, kWatchedProperty, -1);
        if (!disabledByItsForm(w))
            w->setEnabled(true);
    }
    // Back to the outer guard, unless the routine disabled them itself.
    for (auto it = mReleased.rbegin(); it != mReleased.rend(); ++it) {
        QWidget* w = *it;
        if (!w)
            continue;
        count(w, kReleasedProperty, -1);
        if (!disabledByItsForm(w))
            holdDisabled(w);
    }
    if (mForm)
        mForm->setProperty(kBusyProperty, std::max(0, mForm->property(kBusyProperty).toInt() - 1));
}

bool BusyGuard::busy(const QWidget* form) {
    return form && form->property(kBusyProperty).toInt() > 0;
}

} // namespace plat::ui
