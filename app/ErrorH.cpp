// kelb7's debug and error log: a file per day in the logs folder, an in-memory list, the main memo.
#include "app/ErrorH.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "app/kelb_globals.h"
#include "app/kelb_utils.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/dialog_service.h"

namespace kelb {

namespace {

const QString kClearLogLine = QStringLiteral("******************clear log***********");

// Appends `bytes` with one write() on a file opened with O_APPEND, so lines of several
// processes never overwrite each other. `exclusive` creates the file and fails when it exists.
enum class AppendResult { Written, Exists, Failed };

AppendResult appendBytes(const QString& path, const QByteArray& bytes, bool exclusive) {
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (exclusive ? (O_CREAT | O_EXCL) : O_CREAT);
    const int fd = ::open(name.constData(), flags, 0644);
    if (fd < 0)
        return (exclusive && errno == EEXIST) ? AppendResult::Exists : AppendResult::Failed;
    qsizetype done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        done += n;
    }
    if (::close(fd) != 0)
        ok = false;
    return ok ? AppendResult::Written : AppendResult::Failed;
}

} // namespace

DebugLog::DebugLog(const KelbGlobals& globals, plat::ui::DialogService& dialogs)
    : mGlobals(globals), mDialogs(dialogs), mClock([] { return QDateTime::currentDateTime(); }) {}

QString DebugLog::formatLine(const QDateTime& when, const QString& text, const QString& tag) {
    QString clean = text;
    clean.remove(QStringLiteral("\r\n"));
    return plat::format::formatDateTime(u"yyyy-mm-dd hh:nn:ss:zzz", when) + tag + clean;
}

void DebugLog::setMemo(LogMemo* memo) {
    std::lock_guard lock(LogLock);
    mMemo = memo;
}

void DebugLog::setClock(std::function<QDateTime()> clock) {
    std::lock_guard lock(LogLock);
    mClock = std::move(clock);
}

QStringList DebugLog::LogLines() const {
    std::lock_guard lock(LogLock);
    return mLogLines;
}

QString DebugLog::LogFileName() const {
    std::lock_guard lock(LogLock);
    return mLogFileName;
}

void DebugLog::UpdateLogFileNames() {
    std::lock_guard lock(LogLock);
    updateNamesLocked(mClock());
}

void DebugLog::updateNamesLocked(const QDateTime& now) {
    LogAppName = QStringLiteral("KELB7");
    const QString date = plat::format::formatDateTime(u"yy_mm_dd", now);
    // The folder counts too: a name made before start-up knew the logs folder would otherwise stay
    // relative for the rest of the day and put the log into the current folder.
    if (date == LogDateText && mGlobals.LogsDir == mLogFolder)
        return;
    LogDateText = date;
    mLogFolder = mGlobals.LogsDir;
    mLogFileName = mGlobals.LogsDir + LogAppName + QStringLiteral("_Log") + date + QStringLiteral(".txt");
}

void DebugLog::CreateDebugLogFile() {
    std::lock_guard lock(LogLock);
    createFileLocked(mClock());
}

void DebugLog::createFileLocked(const QDateTime& now) {
    updateNamesLocked(now);
    // Exclusive creation: when another program made the file a moment ago, its lines stay.
    const QByteArray header =
        (formatLine(now, QStringLiteral("Debug Log Created"), QStringLiteral("; ")) + QStringLiteral("\r\n"))
            .toUtf8();
    appendBytes(mLogFileName, header, true);
    if (!mGlobals.CfgNeverDeleteLogFiles) {
        const QString folder = QFileInfo(mLogFileName).absolutePath() + QLatin1Char('/');
        DeleteOldFiles(folder, LogAppName + QStringLiteral("_Log*.txt"), mGlobals.CfgDaysToKeepLogFile);
    }
}

void DebugLog::WriteDebugLog(const QString& text) {
    std::lock_guard lock(LogLock);
    try {
        const QDateTime now = mClock();
        updateNamesLocked(now);
        const QString line = formatLine(now, text);
        // Before start-up has worked out the folders there is no file to write: the line still
        // reaches the list and the memo, but never a file in whatever the current folder is.
        if (!mGlobals.LogsDir.isEmpty()) {
            if (!QFileInfo::exists(mLogFileName))
                createFileLocked(now);
            if (appendBytes(mLogFileName, (line + QStringLiteral("\r\n")).toUtf8(), false) !=
                AppendResult::Written)
                return;
        }
        if (mLogLines.size() > kMaxLogLines)
            mLogLines.clear();
        mLogLines << line;
        if (mMemo) {
            if (mMemo->lineCount() > kMaxLogLines) {
                mMemo->clear();
                mMemo->appendLine(kClearLogLine);
            }
            mMemo->appendLine(line);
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
