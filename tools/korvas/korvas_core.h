// The migration tool: backs a database up with the 2.5 gbak and restores it with the 5.0 gbak.
#pragma once

#include "korvas_settings.h"

#include "platform/process/gbak_runner.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace korvas {

/// Receives each output line, without its line end.
using LineSink = std::function<void(const QString&)>;

/// Exit codes of the program.
inline constexpr int kExitFinished = 0;
inline constexpr int kExitMissingOrBackupFailed = 1;
inline constexpr int kExitRestoreFailed = 2;
inline constexpr int kExitNoArgumentOrError = 99;

/// One run of the migration tool.
class Korvas {
public:
    /// `App_path` is the program's folder with a trailing "/" (the two gbak programs are
    /// App_path + "FB25/gbak" and App_path + "FB50/gbak"); `environment` supplies the settings and
    /// is the base of gbak's environment; `out` receives the output lines; `toolOut` receives
    /// gbak's own lines, both channels (by default they go to standard error, so standard output
    /// holds the tool's lines alone, which installers read).
    Korvas(QString App_path, QProcessEnvironment environment, LineSink out, LineSink toolOut = {});

    /// The main program for the command-line `arguments` (without the program name); returns the
    /// exit code. Never throws.
    int run(const QStringList& arguments);

    /// Writes the local time "yyyy-mm-dd hh:nn:ss", " - " and `message` as one line.
    void Log(const QString& message);

    /// Runs the gbak `ExePath` in `mode` with `options` from `source` into `target`, logged in as
    /// `user` with `password` through gbak's environment (ISC_USER, ISC_PASSWORD), and waits for it
    /// (plat::process::runGbak: gbak writes a temporary file that replaces an earlier `target` only
    /// when it is complete). When gbak cannot start, the plain line "Failed to start process: " +
    /// ExePath is written. gbak's lines go to the tool-output sink as they come, with the password
    /// masked.
    plat::process::GbakResult RunProcess(plat::process::GbakMode mode, const QString& ExePath,
                                         const QStringList& options, const QString& source,
                                         const QString& target, const QString& user, const QString& password);
    /// The exit code of a run; -1 when gbak crashed or could not start.
    static int exitCodeOf(const plat::process::GbakResult& result);

    /// The migration of DBPath; returns the exit code. Throws plat::Error for a refused setting.
    int MigrateDatabase();

    /// The source database path, the first argument unchanged.
    QString DBPath;

private:
    bool replaceFile(const QString& from, const QString& to, QString& reason);

    QString mAppPath;
    QProcessEnvironment mEnvironment;
    LineSink mOut;
    LineSink mToolOut;
};

} // namespace korvas
