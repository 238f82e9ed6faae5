// The private Firebird server a benchmark measures through: started and stopped by the test
// command's own script (scripts/test-server.sh) on 127.0.0.1, its SYSDBA password known only to
// the script's environment file and this process; and the requests this process sends it.
#pragma once

#include "platform/db/database.h"
#include "tests/support/requests_sent.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace kelb::bench {

using kelb::test::requestsSentTo;

/// The server, running from start() until the object ends.
class PrivateServer {
public:
    /// Starts a server of its own; false (with a line on the error output) when it could not.
    bool start() {
        if (!mFolder.isValid())
            return false;
        mEnvFile = mFolder.filePath(QStringLiteral("server.env"));
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral("bash"), {QStringLiteral(KELB_SOURCE_DIR "/scripts/test-server.sh"),
                                              QStringLiteral("start"), mEnvFile});
        if (!script.waitForFinished(120000) || script.exitCode() != 0)
            return false;
        QFile env(mEnvFile);
        if (!env.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : env.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq);
            const QString value = QString::fromLocal8Bit(line.mid(eq + 1));
            if (key == "KELB_TEST_FB_SERVER")
                mServer = value;
            else if (key == "KELB_TEST_FB_PASSWORD")
                mPassword = value;
            else if (key == "KELB_TEST_FB_DATA_DIR")
                mDataDir = value;
            else if (key == "KELB_TEST_FB_SERVER_PID")
                mPid = value.toLongLong();
        }
        if (mServer.isEmpty() || mDataDir.isEmpty()) {
            std::fprintf(stderr, "private server: not started (firebird3.0-server missing?)\n");
            return false;
        }
        return true;
    }

    ~PrivateServer() { stop(); }

    void stop() {
        if (mEnvFile.isEmpty())
            return;
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral("bash"), {QStringLiteral(KELB_SOURCE_DIR "/scripts/test-server.sh"),
                                              QStringLiteral("stop"), mEnvFile});
        script.waitForFinished(60000);
        mEnvFile.clear();
        mServer.clear();
    }

    bool running() const { return !mServer.isEmpty(); }
    /// The port it listens on, for requestsSentTo().
    int port() const { return mServer.section(u'/', 1).toInt(); }
    /// The server's process id (0 when not known).
    qint64 pid() const { return mPid; }
    /// A folder the server reads and writes its databases in.
    QString dataDir() const { return mDataDir; }
    /// The server's name of the database file \p path (which lies in dataDir()).
    QString databaseName(const QString& path) const { return mServer + u':' + path; }
    /// A copy of the database file \p file in dataDir() under \p name; answers the server's name
    /// of it (empty when it could not be copied).
    QString copyIn(const QString& file, const QString& name) const {
        const QString target = QDir(mDataDir).filePath(name);
        QFile::remove(target);
        if (!QFile::copy(file, target))
            return {};
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return databaseName(target);
    }
    /// The SYSDBA password of the server (for a second program of the benchmark's own, handed over
    /// on its standard input, never on a command line).
    const QString& password() const { return mPassword; }
    /// SYSDBA with the server's password, dialect 1 and the project databases' character set.
    QStringList params() const {
        return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + mPassword,
                QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")};
    }

private:
    QTemporaryDir mFolder;
    QString mEnvFile;
    QString mServer;
    QString mPassword;
    QString mDataDir;
    qint64 mPid = 0;
};

/// A piece of work done through the server: its seconds, its round trips and whether it completed.
struct RemoteRun {
    double seconds = -1;
    qint64 roundTrips = 0;
    bool completed = false;
};

/// Does \p work (given the connected database, answering whether it completed) on a copy of the
/// database file \p base named \p name on \p server, then \p after (given the same database, not
/// timed: a check of what was stored).
template <class Work, class After>
RemoteRun runThroughServer(const PrivateServer& server, const QString& base, const QString& name, Work&& work,
                           After&& after) {
    RemoteRun run;
    const QString database = server.copyIn(base, name);
    if (database.isEmpty())
        return run;
    plat::db::Database db(database, server.params());
    db.connect();
    const qint64 before = requestsSentTo(server.port());
    QElapsedTimer timer;
    timer.start();
    run.completed = work(db);
    run.seconds = timer.nsecsElapsed() * 1e-9;
    run.roundTrips = requestsSentTo(server.port()) - before;
    after(db);
    return run;
}

/// The line of a piece of work through the server against the same work embedded.
inline void printThroughServer(const char* what, double embedded, const RemoteRun& run) {
    if (run.seconds < 0) {
        std::printf("  %s through a server: NOT MEASURED, the private server did not start\n", what);
        return;
    }
    std::printf("  %s through a server on 127.0.0.1: %.2f s = %.2f x embedded   (target <= 2; %lld round "
                "trips)%s\n",
                what, run.seconds, run.seconds / embedded, static_cast<long long>(run.roundTrips),
                run.completed ? "" : "  NOT COMPLETED");
}

} // namespace kelb::bench
