// dravik: the schema comparer's program entry.
#include <QApplication>
#include <QPointer>

#include "comparer/DataModCompare5.h"
#include "comparer/mb.h"
#include "comparer/uMain5.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/database_wait.h"
#include "platform/ui/termination_signals.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravik"));
    // Alt + a letter reaches every button of every window.
    plat::ui::installAcceleratorManager(app);
    // A logout or shutdown ends the program in order: the run stops between statements (rolling
    // back what its script had not committed), no further box waits for an answer, and the window
    // closes once the run has returned, its outcome in the day log.
    QPointer<dravik::TfrmMain> running;
    plat::ui::onTerminationSignal([&running] {
        if (running)
            running->cancelRun();
        dravik::setBoxRunner([](QDialog&) { return 0; });
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    // A statement that waits for a database server keeps the window painted meanwhile.
    plat::ui::keepWindowsPaintedWhileWaiting();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    dravik::TDataMod5 dataModule;
    dravik::TfrmMain window(dataModule, arguments, QCoreApplication::applicationDirPath());
    running = &window;
    window.show();
    return app.exec();
}
