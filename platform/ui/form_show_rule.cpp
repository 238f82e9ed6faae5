// When a form's own show handler runs: on every showing of the form or only on its first.
#include "platform/ui/form_show_rule.h"

#include <QShowEvent>

namespace plat::ui {

bool FormShowRule::due(const QShowEvent* event) {
    if (event->spontaneous())
        return false;
    const bool first = !mShown;
    mShown = true;
    return first || mRule == ShowRule::EveryShow;
}

} // namespace plat::ui
