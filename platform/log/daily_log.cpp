// The day log the suite's programs share: one file per day in the user's logs folder, appended to.
#include "platform/log/daily_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/format/delphi_format.h"

namespace plat::log {

namespace {

enum class AppendResult { Written, Exists, Failed };

// Appends `bytes` with one write() on a file opened with O_APPEND, under an exclusive lock of the
// file, so lines of several processes never overwrite or cut into each other. `exclusive`
// creates the file and fails with Exists when it is there already.
AppendResult appendBytes(const QString& path, const QByteArray& bytes, bool exclusive) {
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_CREAT | (exclusive ? O_EXCL : 0);
    const int fd = ::open(name.constData(), flags, 0644);
    if (fd < 0)
        return (exclusive && errno == EEXIST) ? AppendResult::Exists : AppendResult::Failed;
    // The lock only orders the writers; a file system without locks still gets the appends.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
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
    // Closing releases the lock.
    if (::close(fd) != 0)
        ok = false;
    return ok ? AppendResult::Written : AppendResult::Failed;
}

} // namespace

DailyLog::DailyLog(QString tag) : mTag(std::move(tag)), mClock([] { return QDateTime::currentDateTime(); }) {}

QString DailyLog::formatLine(const QDateTime& when, const QString& text, const QString& tag) {
    QString clean = text;
    clean.remove(QStringLiteral("\r\n"));
    return plat::format::formatDateTime(u"yyyy-mm-dd hh:nn:ss:zzz", when) + tag + clean;
}

QString DailyLog::dayFileName(const QDateTime& when) {
    return QStringLiteral("KELB7_Log") + plat::format::formatDateTime(u"yy_mm_dd", when) +
           QStringLiteral(".txt");
}

QString DailyLog::dayFileMask() {
    return QStringLiteral("KELB7_Log*.txt");
}

void DailyLog::setFolder(const QString& folder) {
    std::lock_guard lock(mMutex);
    mFolder = folder;
}

QString DailyLog::folder() const {
    std::lock_guard lock(mMutex);
    return mFolder;
}

void DailyLog::setRetention(std::optional<int> days) {
    std::lock_guard lock(mMutex);
    mRetentionDays = days;
}

void DailyLog::setClock(std::function<QDateTime()> clock) {
    std::lock_guard lock(mMutex);
    mClock = std::move(clock);
}

QString DailyLog::fileName() const {
    std::lock_guard lock(mMutex);
    return mFileName;
}

void DailyLog::updateFileName() {
    std::lock_guard lock(mMutex);
    updateLocked(mClock());
}

void DailyLog::createFile() {
    std::lock_guard lock(mMutex);
    createLocked(mClock());
}

void DailyLog::updateLocked(const QDateTime& now) {
    const QString date = plat::format::formatDateTime(u"yy_mm_dd", now);
    // The folder counts too: a name made before a program knew its logs folder would otherwise
    // stay empty (or stale) for the rest of the day.
    if (date == mDateText && mFolder == mNameFolder)
        return;
    mDateText = date;
    mNameFolder = mFolder;
    mFileName = mFolder.isEmpty() ? QString() : mFolder + dayFileName(now);
}

void DailyLog::createLocked(const QDateTime& now) {
    updateLocked(now);
    if (mFileName.isEmpty())
        return;
    const QByteArray header =
        (formatLine(now, QStringLiteral("Debug Log Created"), QStringLiteral("; ")) + QStringLiteral("\r\n"))
            .toUtf8();
    // Exclusive creation: when another program made the file a moment ago, its lines stay.
    if (appendBytes(mFileName, header, true) == AppendResult::Failed)
        return;
    if (mRetentionDays)
        deleteOldFiles(QFileInfo(mFileName).absolutePath() + QLatin1Char('/'), dayFileMask(),
                       *mRetentionDays);
}

DailyLog::Entry DailyLog::write(const QString& text) {
    std::lock_guard lock(mMutex);
    Entry entry;
    try {
        const QDateTime now = mClock();
        updateLocked(now);
        entry.line = formatLine(now, text, mTag);
        if (mFileName.isEmpty()) {
            entry.outcome = Outcome::NoFolder;
            return entry;
        }
        if (!QFileInfo::exists(mFileName))
            createLocked(now);
        entry.outcome = appendBytes(mFileName, (entry.line + QStringLiteral("\r\n")).toUtf8(), false) ==
                                AppendResult::Written
                            ? Outcome::Written
                            : Outcome::Failed;
    } catch (const std::exception&) {
        // The log never raises to its caller; the line is lost.
        entry.outcome = Outcome::Failed;
    }
    return entry;
}

void deleteOldFiles(const QString& folder, const QString& mask, int days) {
    if (days <= 0)
        return;
    const QDateTime limit = QDateTime::currentDateTime().addDays(-days);
    const QFileInfoList files = QDir(folder).entryInfoList({mask}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files)
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
}

} // namespace plat::log
