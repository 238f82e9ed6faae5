// The boundary every event handler body runs inside: no exception escapes into Qt's event loop.
#include "platform/ui/handler_boundary.h"

#include <exception>

#include "platform/db/database.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"

namespace plat::ui {

void reportError(DialogService& dialogs, const ErrorLogger& log, const QString& message) noexcept {
    const QString text = QStringLiteral("Error: ") + message;
    try {
        if (log)
            log(text);
        dialogs.showMessage(text);
    } catch (...) {
        // Reporting must not throw into the event loop; the failure was at least attempted.
    }
}

bool runGuarded(DialogService& dialogs, const ErrorLogger& log, const std::function<void()>& body) noexcept {
    try {
        body();
        return true;
    } catch (const plat::Abort&) {
        return false;
    } catch (const plat::Error& e) {
        reportError(dialogs, log, e.message());
    } catch (const std::exception& e) {
        reportError(dialogs, log, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportError(dialogs, log, QStringLiteral("Unknown error"));
    }
    return false;
}

void refreshAfterCommit(const std::function<void()>& refresh) {
    const QString stored = plat::db::ConnectionLostError::storedOutcome();
    try {
        refresh();
    } catch (const plat::Abort&) {
        throw;
    } catch (const plat::db::ConnectionLostError& e) {
        throw e.afterCommittedWork();
    } catch (const plat::Error& e) {
        throw plat::Error(stored + u'\n' + e.message());
    } catch (const std::exception& e) {
        throw plat::Error(stored + u'\n' + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace plat::ui
