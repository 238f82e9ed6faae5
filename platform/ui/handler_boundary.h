// The boundary every event handler body runs inside: no exception escapes into Qt's event loop.
#pragma once

#include <QString>
#include <functional>

namespace plat::ui {

class DialogService;

/// Receives the text of a caught error for the program's log; may be empty.
using ErrorLogger = std::function<void(const QString& line)>;

/// Runs `body`. A plat::Abort ends it silently (its message was shown already or the user
/// cancelled). Any other exception is logged through `log` and shown in a plain message box as
/// "Error: " followed by its message (plat::Error::message(), std::exception::what(), or
/// "Unknown error"). Answers true when the body completed.
/// \note Never throws.
bool runGuarded(DialogService& dialogs, const ErrorLogger& log, const std::function<void()>& body) noexcept;

/// Logs and shows "Error: " followed by \p message, as runGuarded() does for a caught error:
/// for failures that arrive as a message (a dataset's error() signal). \note Never throws.
void reportError(DialogService& dialogs, const ErrorLogger& log, const QString& message) noexcept;

/// Runs \p refresh: what a command reads, once it has committed its work, to show that work (its
/// lists read again). Its failure cannot touch what was stored, so it is thrown again as an error
/// that says so: a lost connection with its own cause and the outcome "The work was stored; only the
/// view could not be refreshed." (see plat::db::ConnectionLostError::afterCommittedWork()), any
/// other error as "The work was stored; only the view could not be refreshed." with its message on
/// the next line. A plat::Abort passes unchanged. Run it inside the command's run (RunHost), so
/// the window shows itself busy until the view is back.
void refreshAfterCommit(const std::function<void()>& refresh);

/// A form's handler boundary: holds its dialog service and log, so handlers read
/// `mBoundary.run([&] { ... });`.
class HandlerBoundary {
public:
    HandlerBoundary(DialogService& dialogs, ErrorLogger log) : mDialogs(dialogs), mLog(std::move(log)) {}
    bool run(const std::function<void()>& body) const noexcept { return runGuarded(mDialogs, mLog, body); }
    /// Reports a failure that arrived as a message; see reportError().
    void report(const QString& message) const noexcept { reportError(mDialogs, mLog, message); }
    DialogService& dialogs() const { return mDialogs; }

private:
    DialogService& mDialogs;
    ErrorLogger mLog;
};

} // namespace plat::ui
