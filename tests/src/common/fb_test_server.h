// Test helper of the comparer engine's database tests: the private Firebird server the test
// command starts (scripts/test-server.sh), named by the environment.
#pragma once

#include <QString>
#include <QStringList>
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
