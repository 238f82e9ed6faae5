// The application context: the one object main() owns and every form receives by reference.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "app/ErrorH.h"
#include "app/kelb_globals.h"

namespace plat::ui {
class DialogService;
}
class TSPHelpViewer;

namespace kelb {

class TDMMain;

/// Everything the program shares: the global state, the dialog service, the log and the data
/// module. main() builds one; each test builds its own with a scripted dialog service. Forms and
/// helpers take `AppContext&` (or the member they need) in their constructors; nothing reaches
/// for a singleton. Not thread safe (GUI thread only).
struct AppContext {
    /// `dialogs` must outlive the context.
    explicit AppContext(plat::ui::DialogService& dialogs);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    KelbGlobals globals;
    plat::ui::DialogService& dialogs;
    DebugLog log;
    /// The folder the program file lies in, with a trailing "/" (start-up's ExeDir); main() sets
    /// the application's folder, tests a temporary one holding the master database.
    QString programFolder;
    /// The data module, created by start-up (createDataModule in datamod.h) before any form.
    std::unique_ptr<TDMMain> DMMain;
    /// The scenario editor while it is open (set and cleared by the editor itself), for the import
    /// and tool forms it opens; see kelb::frmScenarios() in scenarios/scenarios.h.
    QPointer<QObject> frmScenarios;
    /// The percent-hardrock form while it is open (set and cleared by the form itself); see
    /// kelb::frmHardRock() in calibration/hardrock.h.
    QPointer<QObject> frmHardRock;
    /// The program's help viewer, made on first use by kelb::applicationHelpViewer() (in
    /// app/SPHTMLHelp.h, which this library does not see: hence a shared pointer, whose deleter
    /// comes with it). Declared last, so that it and its window go before the rest of the context.
    std::shared_ptr<TSPHelpViewer> helpViewer;
};

} // namespace kelb
