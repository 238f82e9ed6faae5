// A second program holding the calculation form open on a project database while a benchmark runs:
// the same benchmark started again with --hold-calculate-form, showing the real form offscreen.
#pragma once

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "calc/calculate.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialog_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace kelb::bench {

/// Answers nothing and shows nothing (a run's summary box, a question) in a benchmark.
class SilentDialogs : public plat::ui::DialogService {
public:
    void showMessage(const QString&) override {}
    void showError(const QString&) override {}
    plat::ui::DialogButton messageDialog(const QString&, plat::ui::MessageType, plat::ui::DialogButtons,
                                         const QStringList&, const QString&) override {
        return plat::ui::DialogButton::Yes;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override { return {}; }
    QString selectFolder(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

inline constexpr char kHoldFormSwitch[] = "--hold-calculate-form";

/// When the program was started as the peer (`<program> --hold-calculate-form DB PROJECT SCENARIO`):
/// opens the calculation form on DB for the project, selects the scenario, writes "READY" on
/// its standard output and keeps the form open until its standard input ends; answers the exit
/// code. Answers -1 when the program was started otherwise.
inline int runAsCalculateFormPeer(int argc, char** argv) {
    if (argc < 5 || QString::fromLocal8Bit(argv[1]) != QLatin1String(kHoldFormSwitch))
        return -1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentDialogs dialogs;
    AppContext context(dialogs);
    context.globals.CurrentProjectID = QString::fromLocal8Bit(argv[3]).toInt();
    context.globals.LogsDir = QDir::tempPath() + QLatin1Char('/');
    context.DMMain = std::make_unique<TDMMain>(context);
    context.DMMain->RIDEVI.setDatabaseName(QString::fromLocal8Bit(argv[2]));
    context.DMMain->RIDEVI.setParams({QStringLiteral("user_name=SYSDBA"),
                                      QStringLiteral("password=masterkey"), QStringLiteral("sql_dialect=1"),
                                      QStringLiteral("lc_ctype=WIN1252")});
    context.DMMain->RIDEVI.connect();
    auto form = std::make_unique<TfrmCalculate>(context);
    form->show();
    QCoreApplication::processEvents();
    form->LocateAndReopen(*form->QDD_Grid, QString::fromLocal8Bit(argv[4]).toInt());
    // What a user looks at: the scenario's grid nodes and their results.
    form->QGPD->fetchAll();
    std::printf("READY %d\n", form->currentScenarioId());
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (std::fread(buffer, 1, 1, stdin) < 1)
            app.quit();
    });
    const int code = app.exec();
    form.reset();
    context.DMMain.reset();
    return code;
}

/// The peer process, started by the benchmark on its own program file.
class CalculateFormPeer {
public:
    /// Starts the peer and waits until its form shows the scenario; false when it did not.
    bool start(const QString& database, int projectId, int scenarioId) {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QCoreApplication::applicationFilePath(),
                       {QLatin1String(kHoldFormSwitch), database, QString::number(projectId),
                        QString::number(scenarioId)});
        if (!mProcess.waitForStarted(20000))
            return false;
        while (mProcess.waitForReadyRead(60000)) {
            mOutput += QString::fromLocal8Bit(mProcess.readAll());
            if (mOutput.contains(QStringLiteral("READY ") + QString::number(scenarioId)))
                return true;
        }
        return false;
    }
    /// Closes the form and waits for the peer to end.
    void stop() {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(30000))
            mProcess.kill();
    }
    ~CalculateFormPeer() { stop(); }

private:
    QProcess mProcess;
    QString mOutput;
};

} // namespace kelb::bench
