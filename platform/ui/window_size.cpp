// Opening a window at its design size, bounded by the screen.
#include "platform/ui/window_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace plat::ui {

namespace {
/// What a window manager's frame and title bar add to a window before it is shown and can say.
constexpr QSize kFrameRoom(16, 40);
} // namespace

QSize designSizeOnScreen(QSize design, QSize available) {
    if (available.isEmpty())
        return design;
    return design.boundedTo(available - kFrameRoom);
}

void openAtDesignSize(QWidget& window, QSize design) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    window.resize(designSizeOnScreen(design, screen ? screen->availableGeometry().size() : QSize()));
}

} // namespace plat::ui
