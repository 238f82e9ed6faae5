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
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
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

/// Connects \p context's data module to \p database for the project \p projectId, as the program
/// does at start-up (a server's database with \p password), with its log in the temp folder.
inline void connectProjectDatabase(AppContext& context, const QString& database, int projectId,
                                   const QString& password = {}) {
    context.globals.CurrentProjectID = projectId;
    context.globals.LogsDir = QDir::tempPath() + QLatin1Char('/');
    context.DMMain = std::make_unique<TDMMain>(context);
    QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("sql_dialect=1"),
                       QStringLiteral("lc_ctype=WIN1252")};
    if (plat::db::Database::isRemoteName(database))
        params << QStringLiteral("password=") + password;
    context.DMMain->RIDEVI.setDatabaseName(database);
    context.DMMain->RIDEVI.setParams(params);
    context.DMMain->RIDEVI.connect();
}

/// When the program was started as the peer (`<program> --hold-calculate-form DB PROJECT SCENARIO
/// [READ_MS]`): opens the calculation form on DB for the project (a server's DB with the password
/// read from the first line of its standard input), selects the scenario, writes
/// "READY" on its standard output and keeps the form open until its standard input ends; answers
/// the exit code. With READ_MS the form reads the scenario's grid results again every READ_MS
/// milliseconds, as a user looking through them does, and writes "LONGEST <seconds>" (its
/// longest read) before it ends. Answers -1 when the program was started otherwise.
inline int runAsCalculateFormPeer(int argc, char** argv) {
    if (argc < 5 || QString::fromLocal8Bit(argv[1]) != QLatin1String(kHoldFormSwitch))
        return -1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentDialogs dialogs;
    AppContext context(dialogs);
    const QString database = QString::fromLocal8Bit(argv[2]);
    QString password;
    if (plat::db::Database::isRemoteName(database)) {
        char line[256] = {};
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        password = QString::fromLocal8Bit(line).trimmed();
    }
    connectProjectDatabase(context, database, QString::fromLocal8Bit(argv[3]).toInt(), password);
    auto form = std::make_unique<TfrmCalculate>(context);
    form->show();
    QCoreApplication::processEvents();
    form->LocateAndReopen(*form->QDD_Grid, QString::fromLocal8Bit(argv[4]).toInt());
    // What a user looks at: the scenario's grid nodes and their results.
    form->QGPD->fetchAll();
    std::printf("READY %d\n", form->currentScenarioId());
    std::fflush(stdout);
    double longest = 0;
    QTimer reads;
    if (argc > 5) {
        QObject::connect(&reads, &QTimer::timeout, &app, [&] {
            QElapsedTimer read;
            read.start();
            form->QGPD->reopen();
            form->QGPD->fetchAll();
            longest = std::max(longest, read.nsecsElapsed() * 1e-9);
        });
        reads.start(QString::fromLocal8Bit(argv[5]).toInt());
    }
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (std::fread(buffer, 1, 1, stdin) < 1)
            app.quit();
    });
    const int code = app.exec();
    if (argc > 5) {
        std::printf("LONGEST %.3f\n", longest);
        std::fflush(stdout);
    }
    form.reset();
    context.DMMain.reset();
    return code;
}

/// The peer process, started by the benchmark on its own program file.
class CalculateFormPeer {
public:
    /// Starts the peer and waits until its form shows the scenario; false when it did not. With
    /// \p readMs > 0 the form reads the results again every \p readMs milliseconds (longestRead()).
    /// A server's \p database is reached with \p password, handed over on the peer's standard input.
    bool start(const QString& database, int projectId, int scenarioId, int readMs = 0,
               const QString& password = {}) {
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QLatin1String(kHoldFormSwitch), database, QString::number(projectId),
                              QString::number(scenarioId)};
        if (readMs > 0)
            arguments << QString::number(readMs);
        mProcess.start(QCoreApplication::applicationFilePath(), arguments);
        if (!mProcess.waitForStarted(20000))
            return false;
        if (plat::db::Database::isRemoteName(database)) {
            mProcess.write((password + u'\n').toLocal8Bit());
            mProcess.waitForBytesWritten(20000);
        }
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
        if (!mProcess.waitForFinished(120000))
            mProcess.kill();
        mOutput += QString::fromLocal8Bit(mProcess.readAll());
    }
    /// The longest read of a reading peer, once stopped (-1 when it said none).
    double longestRead() const {
        const qsizetype at = mOutput.indexOf(QStringLiteral("LONGEST "));
        return at < 0 ? -1.0 : mOutput.mid(at + 8).section(u'\n', 0, 0).trimmed().toDouble();
    }
    ~CalculateFormPeer() { stop(); }

private:
    QProcess mProcess;
    QString mOutput;
};

} // namespace kelb::bench
