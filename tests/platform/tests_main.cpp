// Test entry shared by the suite's test programs: a Qt application object for every test.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Offscreen, the forms see a desktop screen of 1920 x 1080 rather than the platform's
    // 800 x 600, so they open at the size they would open at on a user's desktop; a laptop screen
    // of 1366 x 768 beside it takes the forms a test opens over a window there.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" KELB_SOURCE_DIR "/tests/support/offscreen_desktop.json");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
