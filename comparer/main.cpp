// dravik: the schema comparer's program entry.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravik"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Dravik"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
