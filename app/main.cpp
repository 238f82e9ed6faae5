// kelb7: builds the application context, runs start-up and opens the main window.
#include <QApplication>
#include <QLocale>
#include <clocale>
#include <exception>

#include "app/datamod.h"
#include "app/infl_main.h"
#include "app/kelb_context.h"
#include "app/project_location.h"
#include "app/splash_screen.h"
#include "calc/calc_forms.h"
#include "calibration/calibration_forms.h"
#include "scenarios/scenarios_forms.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/database_wait.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/run_host.h"
#include "platform/ui/termination_signals.h"

int main(int argc, char* argv[]) {
    // The location map's web engine shares its GL contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Qt adopts the user's locale on Unix; the program's numbers and dates are en-US.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication::setApplicationName(QStringLiteral("KELB7"));
    // Alt + a letter and F10 reach every menu, menu command and button of every window.
    plat::ui::installAcceleratorManager(app);
    // Before the first database call, so a logout or shutdown still ends the program in order:
    // the runs under way stop at their next check, and the program ends once they have returned
    // (a window with a run on its stack does not close before).
    plat::ui::onTerminationSignal([] {
        plat::ui::RunHost::cancelEverywhere();
        QApplication::closeAllWindows();
        QApplication::quit();
    });

    // A command that waits for a database server keeps the windows painted meanwhile.
    plat::ui::keepWindowsPaintedWhileWaiting();

    plat::ui::QtDialogService dialogs;
    kelb::AppContext context(dialogs);
    context.programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');

    auto splash = std::make_unique<kelb::TfrmSplashScreen>();
    splash->show();
    splash->repaint();
    plat::ui::GuiFeedback::processPendingEvents();

    try {
        kelb::createDataModule(context);
    } catch (const std::exception& e) {
        // Start-up reports its own failures; this is the last line of defence.
        context.log.LogAndShowMessage(QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()));
    }

    // A logout during start-up's questions ends the program here, before the main window opens.
    if (plat::ui::terminationRequested())
        return 0;
    kelb::registerCalcForms();
    kelb::registerProjectLocationForm();
    kelb::registerScenariosForms();
    kelb::registerCalibrationForms();
    TfrmMain window(context);
    splash->hide();
    splash.reset();
    window.show();
    // Declining the disclaimer ends the program before anything is written.
    if (window.terminateRequested() || plat::ui::terminationRequested())
        return 0;
    return app.exec();
}
