// Runs a helper program (gbak and the other Firebird tools) and reports its lines and outcome.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace plat {
class Feedback;
}

namespace plat::process {

/// The login a Firebird tool takes from its environment (ISC_USER, ISC_PASSWORD). The password is
/// a secret: it never reaches the command line, an output line or an error text.
struct Credentials {
    QString user;
    QString password;
};

/// Which output channel a line came from.
enum class Channel { StandardOutput, StandardError };

/// What to run.
struct ProcessRequest {
    /// The program file (a path; a bare name is looked up on PATH).
    QString program;
    /// The argument vector, each element one argument as the program receives it: no shell,
    /// no quoting, nothing split at blanks.
    QStringList arguments;
    /// The base environment of the program; the calling process's own by default.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    /// Variables removed from `environment` before the program starts (the caller's own secrets,
    /// which the program has no business seeing).
    QStringList removedVariables;
    /// The login passed as ISC_USER and ISC_PASSWORD; without it, ISC_USER and ISC_PASSWORD of
    /// `environment` are removed, so no login leaks into a program that was given none.
    std::optional<Credentials> credentials;
    /// The working folder; empty keeps the caller's.
    QString workingDirectory;
    /// Milliseconds after which the program is killed and the run ends as TimedOut; 0 or less:
    /// no limit.
    int timeoutMs = 0;
    /// Milliseconds a cancelled program gets to end after SIGTERM before it is killed.
    int terminateGraceMs = 3000;
};

/// How a run ended.
enum class Outcome {
    Finished,      ///< the program ended by itself; exitCode holds its exit code
    FailedToStart, ///< it could not be started (missing, not executable, ...)
    Crashed,       ///< it ended through a signal
    TimedOut,      ///< it ran past timeoutMs and was killed
    Canceled       ///< the caller cancelled it and it was ended
};

struct ProcessResult {
    Outcome outcome = Outcome::FailedToStart;
    /// The exit code when Finished, -1 otherwise.
    int exitCode = -1;
    /// Why the run did not finish (empty when Finished), e.g. "Failed to start process: /x/gbak:
    /// No such file or directory". Never holds the password.
    QString errorText;

    /// Finished with exit code 0.
    bool succeeded() const { return outcome == Outcome::Finished && exitCode == 0; }
};

/// Receives each line of the program's output, without its line end (a trailing CR of a CR LF
/// ending is dropped too), as soon as the line is complete; a last line without a line end comes
/// when the program ends. The password is hidden as maskSecret hides it.
using LineSink = std::function<void(const QString& line, Channel channel)>;

/// Runs `request`, waits for the program to end and returns how it ended. Standard input is
/// empty; both output channels are read as the program writes them and handed to `onLine` line by
/// line. While it waits, `feedback` (may be null) gets keepAlive() about every 20 ms: a caller on
/// the GUI thread passes its form's plat::ui::GuiFeedback, which keeps the window alive, and
/// disables the controls that could start a second run or close the form meanwhile. `feedback`
/// also cancels the run: once it is cancelled the program gets SIGTERM, then SIGKILL after
/// terminateGraceMs, and the run ends as Canceled.
///
/// Example, a backup by gbak from the settings' tool folder:
/// \code
///   plat::process::ProcessRequest request;
///   request.program = firebirdBin + "gbak";
///   request.arguments = {"-b", "-v", database, backupFile};
///   request.credentials = plat::process::Credentials{"SYSDBA", adminPassword};
///   const auto result = plat::process::runProcess(request,
///       [&](const QString& line, plat::process::Channel) { memo->appendPlainText(line); }, &feedback);
///   if (!result.succeeded()) ... // report result.errorText or result.exitCode
/// \endcode
///
/// Never throws for the program's failures (they are in the result); the callbacks' exceptions
/// pass through after the program has been killed. QtCore only; use it from one thread at a
/// time per run (any thread: it needs no event loop).
ProcessResult runProcess(const ProcessRequest& request, const LineSink& onLine = {},
                         plat::Feedback* feedback = nullptr);

/// `text` with `secret` replaced by "********" wherever it stands as a value of its own ("password:
/// abc", "SYSDBA/abc", "'abc'"), but not where its letters are part of a longer word or file name
/// ("abc_backup.fbk", "/data/abc.fbk", "/data/abc/x.fdb", "backup.abc"): a log keeps the names it
/// shows. Unchanged for an empty secret. Every log, memo and message that hides a password the
/// user gave uses it. \note thread safe
QString maskSecret(QString text, const QString& secret);

} // namespace plat::process
