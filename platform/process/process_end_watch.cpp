#include "platform/process/process_end_watch.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat::process {

namespace {

/// A descriptor that becomes readable when the process ends (Linux 5.3 and later); -1 with errno
/// set otherwise.
int openPidFd(qint64 pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

ProcessEndWatch::ProcessEndWatch(qint64 pid, QObject* parent) : QObject(parent), mPid(pid) {
    if (pid <= 0) {
        QTimer::singleShot(0, this, &ProcessEndWatch::finish);
        return;
    }
    mPidFd = openPidFd(pid);
    if (mPidFd >= 0) {
        mNotifier = new QSocketNotifier(mPidFd, QSocketNotifier::Read, this);
        connect(mNotifier, &QSocketNotifier::activated, this, &ProcessEndWatch::finish);
        return;
    }
    if (errno == ESRCH) {
        QTimer::singleShot(0, this, &ProcessEndWatch::finish);
        return;
    }
    // Without process descriptors: look twice a second.
    mPoll = new QTimer(this);
    mPoll->setInterval(500);
    connect(mPoll, &QTimer::timeout, this, [this] {
        if (gone())
            finish();
    });
    mPoll->start();
}

ProcessEndWatch::~ProcessEndWatch() {
    if (mPidFd >= 0)
        ::close(mPidFd);
}

bool ProcessEndWatch::gone() const {
    if (::kill(pid_t(mPid), 0) != 0 && errno == ESRCH)
        return true;
    // An ended process that its parent has not collected yet still answers kill().
    QFile stat(QStringLiteral("/proc/%1/stat").arg(mPid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

void ProcessEndWatch::finish() {
    if (mEnded)
        return;
    mEnded = true;
    if (mNotifier)
        mNotifier->setEnabled(false);
    if (mPoll)
        mPoll->stop();
    emit ended();
}

} // namespace plat::process
