// Keeps a form from being re-entered or closed while one of its runs pumps events.
#include "platform/ui/busy_guard.h"

#include <algorithm>

namespace plat::ui {

namespace {

const char* const kBusyProperty = "plat_ui_busy";

bool contains(const std::vector<QWidget*>& list, const QWidget* w) {
    return std::find(list.begin(), list.end(), w) != list.end();
}

bool holdsAny(const QWidget* parent, const std::vector<QWidget*>& keep) {
    return std::any_of(keep.begin(), keep.end(),
                       [&](const QWidget* k) { return k && parent->isAncestorOf(k); });
}

} // namespace

BusyGuard::BusyGuard(QWidget* form, std::vector<QWidget*> keepEnabled) : mForm(form) {
    if (!form)
        return;
    form->setProperty(kBusyProperty, form->property(kBusyProperty).toInt() + 1);
    disableAround(form, keepEnabled);
}

void BusyGuard::disableAround(QWidget* parent, const std::vector<QWidget*>& keep) {
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow() || contains(keep, child))
            continue;
        if (holdsAny(child, keep)) {
            disableAround(child, keep);
        } else if (child->isEnabled()) {
            child->setEnabled(false);
            mDisabled.emplace_back(child);
        }
    }
}

BusyGuard::~BusyGuard() {
    for (const QPointer<QWidget>& w : mDisabled)
        if (w)
            w->setEnabled(true);
    if (mForm)
        mForm->setProperty(kBusyProperty, std::max(0, mForm->property(kBusyProperty).toInt() - 1));
}

bool BusyGuard::busy(const QWidget* form) {
    return form && form->property(kBusyProperty).toInt() > 0;
}

} // namespace plat::ui
