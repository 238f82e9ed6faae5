// Test helper of the database tests: the private Firebird server the test
// command starts (scripts/test-server.sh), named by the environment.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

namespace dravik::test {

/// The private server of a test run.
struct TestServer {
    /// "127.0.0.1/PORT": the host part of a database name.
    QString server;
    QString password;
    /// A folder the server may create databases in.
    QString dataDir;

    /// The server's name for a database file of that name in dataDir.
    QString databaseName(const QString& aFile) const { return server + u':' + dataDir + u'/' + aFile; }
    /// The connection parameters of SYSDBA with the right password.
    QStringList params() const {
        return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + password};
    }
};

/// The server named by KELB_TEST_FB_SERVER, KELB_TEST_FB_PASSWORD and KELB_TEST_FB_DATA_DIR, or
/// none when the test command started none.
inline std::optional<TestServer> testServer() {
    TestServer s{qEnvironmentVariable("KELB_TEST_FB_SERVER"), qEnvironmentVariable("KELB_TEST_FB_PASSWORD"),
                 qEnvironmentVariable("KELB_TEST_FB_DATA_DIR")};
    if (s.server.isEmpty() || s.dataDir.isEmpty())
        return std::nullopt;
    return s;
}

// A second private server of this test's own, which the test may stop.
class OwnServer {
public:
    OwnServer() {
        mEnv = mDir.filePath(QStringLiteral("server.env"));
        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral(KELB_SOURCE_DIR) + QStringLiteral("/scripts/test-server.sh"),
                 QStringLiteral("start"), mEnv});
        p.waitForFinished(60000);
        QFile f(mEnv);
        if (p.exitCode() != 0 || !f.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            const QString key = line.section(u'=', 0, 0);
            const QString value = line.section(u'=', 1);
            if (key == QLatin1String("KELB_TEST_FB_SERVER"))
                server.server = value;
            else if (key == QLatin1String("KELB_TEST_FB_PASSWORD"))
                server.password = value;
            else if (key == QLatin1String("KELB_TEST_FB_DATA_DIR"))
                server.dataDir = value;
            else if (key == QLatin1String("KELB_TEST_FB_SERVER_PID"))
                mPid = value.toLongLong();
        }
    }
    ~OwnServer() {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral(KELB_SOURCE_DIR) + QStringLiteral("/scripts/test-server.sh"),
                 QStringLiteral("stop"), mEnv});
        p.waitForFinished(60000);
    }
    bool started() const { return mPid > 0 && !server.server.isEmpty(); }
    /// Ends the server at once, as a crash or a pulled cable would, and waits until it is gone.
    void kill() {
        ::kill(pid_t(mPid), SIGKILL);
        for (int i = 0; i < 200 && ::kill(pid_t(mPid), 0) == 0; ++i)
            QThread::msleep(25);
    }

    TestServer server;

private:
    QTemporaryDir mDir;
    QString mEnv;
    qint64 mPid = 0;
};

} // namespace dravik::test

/// Declares `var` as the test server, or skips the test (fails it in CI) when there is none.
#define REQUIRE_TEST_SERVER(var)                                                                             \
    const std::optional<dravik::test::TestServer> var##Found = dravik::test::testServer();                   \
    if (!var##Found) {                                                                                       \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                             \
            FAIL() << "KELB_TEST_FB_SERVER is not set: scripts/test-server.sh must run before CI tests";     \
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";                            \
    }                                                                                                        \
    const dravik::test::TestServer& var = *var##Found
