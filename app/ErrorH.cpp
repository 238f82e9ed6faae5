// kelb7's debug and error log: a file per day in the logs folder, an in-memory list, the main memo.
#include "app/ErrorH.h"

#include "app/kelb_globals.h"
#include "platform/dialogs/dialog_service.h"

namespace kelb {

namespace {

const QString kClearLogLine = QStringLiteral("******************clear log***********");

} // namespace

DebugLog::DebugLog(const KelbGlobals& globals, plat::ui::DialogService& dialogs)
    : mGlobals(globals), mDialogs(dialogs) {}

QString DebugLog::formatLine(const QDateTime& when, const QString& text, const QString& tag) {
    return plat::log::DailyLog::formatLine(when, text, tag);
}

void DebugLog::setMemo(LogMemo* memo) {
    std::lock_guard lock(LogLock);
    mMemo = memo;
}

void DebugLog::setClock(std::function<QDateTime()> clock) {
    std::lock_guard lock(LogLock);
    mFile.setClock(std::move(clock));
}

QStringList DebugLog::LogLines() const {
    std::lock_guard lock(LogLock);
    return mLogLines;
}

QString DebugLog::LogFileName() const {
    std::lock_guard lock(LogLock);
    const QString name = mFile.fileName();
    return name.isEmpty() ? QStringLiteral("tmpDebug.txt") : name;
}

void DebugLog::syncSettingsLocked() {
    mFile.setFolder(mGlobals.LogsDir);
    mFile.setRetention(mGlobals.CfgNeverDeleteLogFiles ? std::nullopt
                                                       : std::optional<int>(mGlobals.CfgDaysToKeepLogFile));
}

void DebugLog::UpdateLogFileNames() {
    std::lock_guard lock(LogLock);
    syncSettingsLocked();
    mFile.updateFileName();
}

void DebugLog::CreateDebugLogFile() {
    std::lock_guard lock(LogLock);
    syncSettingsLocked();
    mFile.createFile();
}

void DebugLog::WriteDebugLog(const QString& text) {
    std::lock_guard lock(LogLock);
    try {
        syncSettingsLocked();
        // Before start-up has worked out the folders there is no file to write: the line still
        // reaches the list and the memo, but never a file in whatever the current folder is.
        const plat::log::DailyLog::Entry entry = mFile.write(text);
        if (entry.outcome == plat::log::DailyLog::Outcome::Failed)
            return;
        if (mLogLines.size() > kMaxLogLines)
            mLogLines.clear();
        mLogLines << entry.line;
        if (mMemo) {
            if (mMemo->lineCount() > kMaxLogLines) {
                mMemo->clear();
                mMemo->appendLine(kClearLogLine);
            }
            mMemo->appendLine(entry.line);
        }
    } catch (const std::exception&) {
        // The log never raises to its caller; the line is lost.
    }
}

QString DebugLog::WriteDebugLogMsg(const QString& text, bool show) {
    WriteDebugLog(text);
    if (show)
        mDialogs.showMessage(text);
    return text;
}

QString DebugLog::LogAndShowMessage(const QString& text) {
    WriteDebugLog(text);
    mDialogs.showMessage(text);
    return text;
}

} // namespace kelb
