// When a form's own show handler runs: on every showing of the form or only on its first.
#pragma once

class QShowEvent;

namespace plat::ui {

/// Which showings of a form run its show handler: every showing (a form that starts afresh each
/// time it is opened) or the first only (a form that keeps its state between showings, such as
/// one shown again after a modal run hid it).
enum class ShowRule { EveryShow, FirstShow };

/// One form's showings under its ShowRule. The window system's own shows (spontaneous show
/// events: a window restored from the task bar) are never the form's showing. GUI thread only.
class FormShowRule {
public:
    explicit FormShowRule(ShowRule rule) : mRule(rule) {}

    /// Whether the show handler runs for \p event; the form's showEvent asks once per event.
    bool due(const QShowEvent* event);

private:
    ShowRule mRule;
    bool mShown = false;
};

} // namespace plat::ui
