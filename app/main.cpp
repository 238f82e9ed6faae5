// kelb7: builds the application context and opens the main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KELB7"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("KELB7"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
