// The splash form shown while kelb7 starts.
#include "app/splash_screen.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kelb {

// The fixed size is set before the centring step because rect() must already be 433 x 218 there.
TfrmSplashScreen::TfrmSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplashScreen"));
    setFont(QFont(QStringLiteral("Tahoma")));
    setFixedSize(433, 218);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QLabel(QStringLiteral("KELB is loading. Please wait."), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(16);
    Panel1->setFont(font);
    layout->addWidget(Panel1);
    // With no screen, placement is left to the window system. On a 1920 x 1080 screen at the
    // origin the centres are (959, 539) and (216, 108), so the form's corner goes to (743, 431).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

} // namespace kelb
