// Tests of the splash form.
#include "app/splash_screen.h"

#include <QLabel>
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

TEST(TfrmSplashScreen, BorderlessWithItsCaption) {
    kelb::TfrmSplashScreen splash;
    splash.show();
    EXPECT_EQ(splash.Panel1->text(), "KELB is loading. Please wait.");
    // Qt reports a pixel size of -1 for a font sized in points, so this also requires the size to
    // be set in pixels.
    EXPECT_EQ(splash.Panel1->font().pixelSize(), 16);
    EXPECT_EQ(splash.size(), QSize(433, 218));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
}
