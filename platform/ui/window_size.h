// Opening a window at the size it was designed for, as far as the user's screen allows.
#pragma once

#include <QSize>

class QWidget;

namespace plat::ui {

/// Resizes \p window to \p design, made smaller where the screen it opens on leaves less room
/// (its frame and title bar kept on the screen too). Its minimum size is left as it is.
void openAtDesignSize(QWidget& window, QSize design);

/// \p design bounded by a screen's \p available area less the room a window's frame takes.
QSize designSizeOnScreen(QSize design, QSize available);

} // namespace plat::ui
