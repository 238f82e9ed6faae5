// Tells when a program this process started detached has ended: such a program is not a child of
// this process, so QProcess cannot report its end.
#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace plat::process {

/// Watches the process \p pid and emits ended() once, from the event loop, when it has ended (or
/// at once when it is gone already). The process itself is never signalled or waited for.
class ProcessEndWatch : public QObject {
    Q_OBJECT
public:
    explicit ProcessEndWatch(qint64 pid, QObject* parent = nullptr);
    ~ProcessEndWatch() override;

    qint64 pid() const { return mPid; }
    bool hasEnded() const { return mEnded; }

signals:
    void ended();

private:
    void finish();
    bool gone() const;

    qint64 mPid;
    int mPidFd = -1;
    bool mEnded = false;
    QSocketNotifier* mNotifier = nullptr;
    QTimer* mPoll = nullptr;
};

} // namespace plat::process
