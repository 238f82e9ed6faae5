// Entry of the location-map tests: the web engine runs offscreen; the map form itself sees to the
// sandbox the web engine cannot have when run as root.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A desktop-sized offscreen screen, as the other test programs have, so the form opens at the
    // size it opens at on a user's desktop.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" KELB_SOURCE_DIR "/tests/support/offscreen_desktop.json");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
