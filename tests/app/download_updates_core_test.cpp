// The update protocol against a local HTTPS server: version check outcomes, the request it sends, what is
// logged and shown, the installer folder, and downloads that complete, are cancelled or fail their checksum.
#include "app/download_updates_core.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "app/kelb_context.h"
#include "platform/feedback/feedback.h"
#include "tests/support/https_test_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_files.h"

namespace {

using kelb::DownloadOutcome;
using kelb::VersionCheckOutcome;

// Runs version checks and installer downloads against a local server and compares outcomes,
// requests, log lines, dialogs and the files left on disk. The fixture's server holds routes and
// files that a test sets before each call, and its connection carries the trust and the time
// limits that the call works under. A check yields a result that is then recorded or turned into a
// message; a download asks for the checksum first, then for the installer. The tests without the
// fixture fill in such results by hand or try the pure functions, so they need no server.
const QString kVersionPath = QStringLiteral("/wp-content/uploads/2025/08/KELB7_update.txt");
const QString kInstaller = QStringLiteral("KELB7_install_07000100.exe");
const QString kInstallerPath = QStringLiteral("/wp-content/uploads/2025/08/KELB7_install_07000100.exe");

// Makes repeatable content in which a lost or swapped block shows up. The product alone would
// repeat every 256 bytes; i / 977 shifts the pattern by one more every 977 bytes. Byte 1 is 131,
// byte 2 is 262 & 0xFF = 6, and byte 977 is (127987 + 1) & 0xFF = 244. The product stays within
// int for sizes up to about 16 million.
QByteArray installerBytes(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977) & 0xFF);
    return bytes;
}

// Builds the line of a checksum file: the digest in hex, two spaces, the installer's name and a
// line feed. Given other bytes than those served, it is still well formed but does not match,
// which is how the mismatch case is made.
QByteArray sha256Line(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + "  " +
           kInstaller.toLatin1() + "\n";
}

// Gives each test its own server, connection settings and temporary folder, so that routes,
// recorded requests and saved files never carry over from one test to the next.
class UpdateProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported once, here, and not as a row of failed checks.
        ASSERT_TRUE(server.running());
        // The server's certificate is not known to the system, so without this line every request
        // to it would end as a failed check or download.
        connection.trustedCertificates = server.certificates();
        // Ten seconds is an upper bound for a slow machine, not a wait: answers from the local
        // server end a request much earlier. The time limit test lowers the value.
        connection.checkTimeoutMs = 10000;
        connection.stallTimeoutMs = 10000;
    }

    // The default local version lies between the older and the newer version the tests serve. The
    // current time goes in as well, since the request's query value is made from it.
    kelb::VersionCheckResult check(const QString& local = QStringLiteral("07000000")) {
        return kelb::CheckServerVersion(server.host(), local, connection, QDateTime::currentDateTime());
    }
    // Hidden files are listed too, so a partial download under a dotted name would also be
    // noticed.
    QStringList folderFiles() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    kelb::test::HttpsTestServer server;
    kelb::UpdateConnection connection;
    QTemporaryDir folder;
};

TEST(UpdateProtocol, QueryValueIsTheLocalClockReadAsUtcInSigned32Bits) {
    // Noon local time is counted as if it were noon UTC, so the number is the same in whatever
    // time zone the test runs.
    EXPECT_EQ(kelb::UpdateQueryValue(QDateTime(QDate(2025, 8, 1), QTime(12, 0), Qt::LocalTime)), 1754049600);
    // Past 2038 the low 32 bits wrap to a negative number.
    EXPECT_EQ(kelb::UpdateQueryValue(QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::LocalTime)), -2085978496);
    const QUrl url = kelb::VersionTextUrl(QStringLiteral("www.tarsel.com"),
                                          QDateTime(QDate(2025, 8, 1), QTime(12, 0), Qt::LocalTime));
    EXPECT_EQ(url.toString(),
              "https://www.tarsel.com/wp-content/uploads/2025/08/KELB7_update.txt?q=1754049600");
    EXPECT_EQ(kelb::UpdateFileUrl(QStringLiteral("127.0.0.1:8443"), kInstaller).toString(),
              "https://127.0.0.1:8443/wp-content/uploads/2025/08/" + kInstaller);
    // A host setting that is more than a host and port names no site.
    for (const char* host : {"", "www.tarsel.com/x", "user@www.tarsel.com", "www.tarsel.com?q=1", "a b"})
        EXPECT_FALSE(kelb::UpdateFileUrl(QLatin1String(host), kInstaller).isValid()) << host;
}

// The text becomes part of a file name, so the rule is strict. Length alone would not do:
// "0700010a", "07.00.01" and "../../x1" all have eight characters, and a trailing line break is
// refused instead of trimmed.
TEST(UpdateProtocol, OnlyExactlyEightDigitsAreAVersionText) {
    EXPECT_TRUE(kelb::IsVersionText("07000100"));
    for (const char* body : {"", "0700010", "070001000", "07000100\n", "07000100\r\n", " 07000100",
                             "0700010a", "07.00.01", "../../x1"})
        EXPECT_FALSE(kelb::IsVersionText(body)) << body;
    EXPECT_EQ(kelb::InstallerNameFor(QStringLiteral("07000100")), kInstaller);
    // The same value that check() uses as its default, so the fixture's checks compare like the
    // program itself.
    EXPECT_EQ(kelb::LocalVersionText(), "07000000");
}

TEST_F(UpdateProtocolTest, ComparesTheSitesVersionWithTheLocalOneAndSendsTheCheckHeaders) {
    struct Case {
        const char* body;
        VersionCheckOutcome outcome;
    };
    const Case cases[] = {
        {"07000100", VersionCheckOutcome::Newer},
        {"07000000", VersionCheckOutcome::Same},
        {"06990000", VersionCheckOutcome::Older},
        // The body is not trimmed: a line break after the same version makes no version text.
        {"07000000\n", VersionCheckOutcome::Failed},
        {"0700010", VersionCheckOutcome::Failed},
        {"<html>Moved</html>", VersionCheckOutcome::Failed},
        {"", VersionCheckOutcome::Failed},
    };
    for (const Case& c : cases) {
        server.setRoute(kVersionPath, {{"body", QLatin1String(c.body)}});
        const kelb::VersionCheckResult result = check();
        EXPECT_EQ(result.outcome, c.outcome) << c.body;
        EXPECT_EQ(result.localVersion, "07000000");
        // A failed check must not pass on the text it received, so callers can't take a page of
        // HTML for a version.
        if (c.outcome == VersionCheckOutcome::Failed) {
            EXPECT_TRUE(result.serverVersion.isEmpty()) << c.body;
        } else {
            EXPECT_EQ(result.serverVersion, QLatin1String(c.body));
        }
    }
    const auto requests = server.requests();
    // One request for each check, the failed ones included: an unusable body does not lead to a
    // second try.
    ASSERT_EQ(requests.size(), int(std::size(cases)));
    // Taken after the checks ran, so each request's value may be a little smaller. The 120 seconds
    // allowed below cover a slow run.
    const qint64 expected = kelb::UpdateQueryValue(QDateTime::currentDateTime());
    for (const auto& request : requests) {
        // The year and month in the path are fixed; the clock reaches only the query.
        EXPECT_EQ(request.path, kVersionPath);
        // The minus sign is allowed because the value turns negative after 2038. The anchors make
        // q the only parameter.
        const QRegularExpressionMatch q = QRegularExpression("^q=(-?[0-9]+)$").match(request.query);
        ASSERT_TRUE(q.hasMatch()) << request.query.toStdString();
        EXPECT_LE(std::abs(q.captured(1).toLongLong() - expected), 120);
        EXPECT_EQ(request.headers.value("user-agent"), QLatin1String(kelb::kUpdateUserAgent));
        EXPECT_EQ(request.headers.value("cache-control"), "no-store");
        EXPECT_EQ(request.headers.value("pragma"), "no-cache");
    }
}

TEST_F(UpdateProtocolTest, StatusesNoAnswerAndAnUntrustedCertificateAreFailedChecks) {
    // Status 429 has an outcome of its own, which lets the user be told something different; 503
    // and a missing file are plain failures.
    server.setRoute(kVersionPath, {{"status", 429}});
    EXPECT_EQ(check().outcome, VersionCheckOutcome::TooManyRequests);
    server.setRoute(kVersionPath, {{"status", 503}});
    EXPECT_EQ(check().outcome, VersionCheckOutcome::Failed);
    server.clearRoutes();
    // No such file on the site.
    EXPECT_EQ(check().outcome, VersionCheckOutcome::Failed);

    // Nothing listens there.
    const QString unreachable = QStringLiteral("127.0.0.1:%1").arg(kelb::test::HttpsTestServer::freePort());
    kelb::VersionCheckResult result = kelb::CheckServerVersion(unreachable, QStringLiteral("07000000"),
                                                               connection, QDateTime::currentDateTime());
    EXPECT_EQ(result.outcome, VersionCheckOutcome::Failed);
    EXPECT_FALSE(result.detail.isEmpty());

    // The certificate is checked: the system's authorities do not vouch for the test server.
    server.setFile(kVersionPath, "07000100");
    // A copy, so that clearing the list leaves the fixture's connection trusting the server for
    // the last check.
    kelb::UpdateConnection systemTrust = connection;
    systemTrust.trustedCertificates.clear();
    result = kelb::CheckServerVersion(server.host(), QStringLiteral("07000000"), systemTrust,
                                      QDateTime::currentDateTime());
    EXPECT_EQ(result.outcome, VersionCheckOutcome::Failed);
    EXPECT_TRUE(result.serverVersion.isEmpty());
    // The same server with its certificate trusted answers.
    EXPECT_EQ(check().outcome, VersionCheckOutcome::Newer);
}

TEST_F(UpdateProtocolTest, ACheckThatGetsNoAnswerEndsAtItsTimeLimit) {
    server.setRoute(kVersionPath, {{"hang", 20}});
    // Must be set before check(), which would otherwise wait for the fixture's 10 seconds. Running
    // out of time counts as Failed, not as Canceled, and comes with a detail text.
    connection.checkTimeoutMs = 800;
    const kelb::VersionCheckResult result = check();
    EXPECT_EQ(result.outcome, VersionCheckOutcome::Failed);
    EXPECT_FALSE(result.detail.isEmpty());
}

TEST(UpdateProtocol, RecordedChecksLogTheVersionsOrTheFailureAndShowTheFailure) {
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context(dialogs);
    // Expected effects of recording one result: the return value, the new log lines in order and
    // the texts of the boxes shown. A cancelled check is logged but shows no box, and a failed one
    // logs its detail without showing it.
    struct Case {
        VersionCheckOutcome outcome;
        bool newer;
        QStringList log;
        QStringList shown;
    };
    const QString noAccess = QLatin1String(kelb::kMsgUpdateNoAccess);
    const QString tooMany = QLatin1String(kelb::kMsgUpdate429);
    const Case cases[] = {
        {VersionCheckOutcome::Newer,
         true,
         {"Updates: Server version:  07000100", "Updates: Desktop version: 07000000"},
         {}},
        {VersionCheckOutcome::Older,
         false,
         {"Updates: Server version:  07000100", "Updates: Desktop version: 07000000"},
         {}},
        {VersionCheckOutcome::TooManyRequests, false, {"Updates: " + tooMany}, {tooMany}},
        {VersionCheckOutcome::Failed,
         false,
         {"Updates: " + noAccess, "Updates: connection refused"},
         {noAccess}},
        {VersionCheckOutcome::Canceled, false, {"Updates: The update check was cancelled."}, {}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, or the version stored by an earlier success would still be there
        // when a failed check is expected to leave none.
        context.globals.ServerVersion.clear();
        dialogs.clearShown();
        // The log grows over all cases, so the count before the call marks where this case's lines
        // begin.
        const int before = int(context.log.LogLines().size());
        kelb::VersionCheckResult result;
        result.outcome = c.outcome;
        result.localVersion = QStringLiteral("07000000");
        const bool ok = c.outcome != VersionCheckOutcome::TooManyRequests &&
                        c.outcome != VersionCheckOutcome::Failed &&
                        c.outcome != VersionCheckOutcome::Canceled;
        if (ok)
            result.serverVersion = QStringLiteral("07000100");
        else if (c.outcome == VersionCheckOutcome::Failed)
            result.detail = QStringLiteral("connection refused");
        EXPECT_EQ(kelb::RecordVersionCheck(result, context.globals, context.log, dialogs), c.newer);
        QStringList lines = context.log.LogLines().mid(before);
        for (QString& line : lines)
            line = line.section(QStringLiteral("; Msg: "), 1);
        EXPECT_EQ(lines, c.log);
        EXPECT_EQ(dialogs.texts(), c.shown);
        EXPECT_EQ(context.globals.ServerVersion, ok ? "07000100" : "");
    }
}

TEST(UpdateProtocol, RecordedDownloadsLogTheOutcomeAndShowItsLineBeforeTheBoxOfAFailure) {
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context(dialogs);
    using kelb::DownloadOutcome;
    const QString file = QStringLiteral("/tmp/KELB7_install_07000100.exe");
    const QString cancelled = QLatin1String(kelb::kMsgDownloadCancelled);
    // Saved has two cases that differ only in the log, which tells whether a checksum was
    // compared; the line for the user is the same. A mismatch shows its error as it stands, while
    // another failure has "Error " put before it.
    const struct {
        DownloadOutcome outcome;
        bool verified;
        QString log;
        QString line;
        QStringList shown;
    } cases[] = {
        {DownloadOutcome::Saved,
         true,
         "Updates: Installer saved as " + file + " (its checksum matches)",
         "The installer is saved as " + file,
         {}},
        {DownloadOutcome::Saved,
         false,
         "Updates: Installer saved as " + file + " (the site publishes no checksum)",
         "The installer is saved as " + file,
         {}},
        {DownloadOutcome::Canceled, false, "Updates: " + cancelled, cancelled, {}},
        {DownloadOutcome::ChecksumMismatch, false, "Updates: it differs", "it differs", {"it differs"}},
        {DownloadOutcome::Failed, false, "Updates: it differs", "it differs", {"Error it differs"}},
    };
    for (const auto& c : cases) {
        dialogs.clearShown();
        const int before = int(context.log.LogLines().size());
        kelb::DownloadResult result;
        result.outcome = c.outcome;
        result.verified = c.verified;
        // Fills only what belongs to the outcome: a file name when saved, an error when failed or
        // mismatched, and neither when cancelled.
        if (c.outcome == DownloadOutcome::Saved)
            result.fileName = file;
        else if (c.outcome != DownloadOutcome::Canceled)
            result.error = QStringLiteral("it differs");
        QStringList lines;
        kelb::RecordDownload(result, context.log, dialogs, [&](const QString& line) {
            // Checks the order from inside the callback: the boxes were cleared before the call,
            // so one that is already there was shown too early.
            EXPECT_TRUE(dialogs.texts().isEmpty()) << "the line comes before the box";
            lines << line;
        });
        QStringList logged = context.log.LogLines().mid(before);
        for (QString& line : logged)
            line = line.section(QStringLiteral("; Msg: "), 1);
        EXPECT_EQ(logged, QStringList{c.log});
        EXPECT_EQ(lines, QStringList{c.line});
        EXPECT_EQ(dialogs.texts(), c.shown);
    }
}

TEST(UpdateProtocol, CheckMessagesTellBothVersionsAndWhatToDo) {
    kelb::VersionCheckResult result;
    result.localVersion = QStringLiteral("07000000");
    result.serverVersion = QStringLiteral("07000000");
    result.outcome = VersionCheckOutcome::Same;
    // Holds the local version as fixed text and leaves %1 for the server's. Only the closing
    // sentence depends on the outcome, which the test sets by hand to fit the two versions.
    const QString head =
        QStringLiteral("Version on your computer: 07000000\r\nVersion on the server: %1\r\n\r\n");
    EXPECT_EQ(kelb::VersionCheckMessage(result),
              head.arg("07000000") + "You are running the latest program version.");
    result.serverVersion = QStringLiteral("07000100");
    result.outcome = VersionCheckOutcome::Newer;
    EXPECT_EQ(kelb::VersionCheckMessage(result),
              head.arg("07000100") + "Click the \"download button\" to download the latest program update.");
    result.serverVersion = QStringLiteral("06000000");
    result.outcome = VersionCheckOutcome::Older;
    EXPECT_EQ(kelb::VersionCheckMessage(result),
              head.arg("06000000") + "You are probably running a test version and/or the server version "
                                     "information has not been updated");
}

TEST(UpdateProtocol, InstallersGoToTheAlternateFolderOrTheirOwnAppDataFolder) {
    QTemporaryDir home;
    // Keeps the old value, because the variable belongs to the whole test process. It is
    // redirected before the first lookup, so that the default folder is made inside the temporary
    // home and not in the user's own data.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("share")));
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context(dialogs);
    kelb::KelbGlobals& g = context.globals;

    g.CfgUpdateDownloadOpt = QStringLiteral("Alternate");
    // An alternate folder that is missing or not set gives no folder at all: it is neither created
    // nor replaced by the default one.
    g.CfgUpdateDownloadPath = home.filePath("missing");
    EXPECT_FALSE(kelb::InstallerFolder(g).has_value());
    g.CfgUpdateDownloadPath = QString();
    EXPECT_FALSE(kelb::InstallerFolder(g).has_value());
    QDir(home.path()).mkpath("downloads");
    g.CfgUpdateDownloadPath = home.filePath("downloads");
    // The result ends in exactly one slash, whether or not the setting has one, so a file name can
    // be appended directly.
    EXPECT_EQ(kelb::InstallerFolder(g), home.filePath("downloads/"));
    g.CfgUpdateDownloadPath = home.filePath("downloads/");
    EXPECT_EQ(kelb::InstallerFolder(g), home.filePath("downloads/"));

    // "Default" in any case: the program's own folder under the application data, made when missing.
    for (const char* option : {"Default", "DEFAULT", "default"}) {
        g.CfgUpdateDownloadOpt = QLatin1String(option);
        EXPECT_EQ(kelb::InstallerFolder(g), home.filePath("share/KELB7/")) << option;
        EXPECT_TRUE(QFileInfo(home.filePath("share/KELB7")).isDir());
    }
    // A null value means that the variable was not set, which differs from set but empty, so it is
    // removed again instead of being written back. The checks above are all non-fatal, so this
    // restoring is reached even when one fails.
    if (savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome);
}

TEST_F(UpdateProtocolTest, DownloadSavesTheInstallerAfterItsChecksumMatchedOrWhenTheSitePublishesNone) {
    const QByteArray bytes = installerBytes(300000);
    server.setFile(kInstallerPath, bytes);
    server.setFile(kInstallerPath + ".sha256", sha256Line(bytes));
    // An earlier download of the same name is replaced.
    kelb::test::writeFile(folder.filePath(kInstaller), "old installer");
    // Start values that a finished download cannot leave behind. The total starts at -2 because -1
    // is what Qt reports for an unknown size.
    qint64 lastReceived = -1;
    qint64 lastTotal = -2;
    kelb::DownloadResult result = kelb::DownloadInstaller(server.host(), kInstaller, folder.path() + "/",
                                                          connection, [&](qint64 received, qint64 total) {
                                                              lastReceived = received;
                                                              lastTotal = total;
                                                          });
    ASSERT_EQ(result.outcome, DownloadOutcome::Saved) << result.error.toStdString();
    EXPECT_TRUE(result.verified);
    EXPECT_EQ(result.fileName, folder.filePath(kInstaller));
    EXPECT_EQ(kelb::test::readFile(result.fileName), bytes);
    EXPECT_EQ(lastReceived, bytes.size());
    EXPECT_EQ(lastTotal, bytes.size());
    // Neither the checksum file nor a temporary file may stay beside the installer.
    EXPECT_EQ(folderFiles(), QStringList{kInstaller});
    // The installer request carries the client's own headers, not the version check's.
    const auto requests = server.requests();
    // The checksum is asked for first, so a problem with it is known before the large file is
    // fetched.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, kInstallerPath + ".sha256");
    EXPECT_EQ(requests[1].path, kInstallerPath);
    EXPECT_NE(requests[1].headers.value("user-agent"), QLatin1String(kelb::kUpdateUserAgent));

    // A checksum that is missing does not stop the download, but the result must then say that it
    // is not verified. A checksum request that fails with status 500 is treated differently, as
    // the next test shows.
    server.removeFile(kInstallerPath + ".sha256");
    result = kelb::DownloadInstaller(server.host(), kInstaller, folder.path() + "/", connection);
    ASSERT_EQ(result.outcome, DownloadOutcome::Saved) << result.error.toStdString();
    EXPECT_FALSE(result.verified);
    EXPECT_EQ(kelb::test::readFile(result.fileName), bytes);
}

TEST_F(UpdateProtocolTest, RefusedDownloadsLeaveNoFileAndKeepAnEarlierInstaller) {
    const QByteArray bytes = installerBytes(2 * 1024 * 1024);
    server.setFile(kInstallerPath, bytes);
    const QString earlier = folder.filePath(kInstaller);

    struct Case {
        const char* name;
        // Runs after the routes were cleared and sets up what this case needs. Files are not
        // cleared, so a checksum file set by one case is still there in the next.
        std::function<void()> arrange;
        DownloadOutcome outcome;
        bool cancelHalfway;
    };
    const Case cases[] = {
        {"checksum does not match",
         [&] { server.setFile(kInstallerPath + ".sha256", sha256Line(bytes + "x")); },
         DownloadOutcome::ChecksumMismatch, false},
        {"checksum file is no checksum",
         [&] { server.setFile(kInstallerPath + ".sha256", "not a checksum\n"); }, DownloadOutcome::Failed,
         false},
        {"checksum request fails",
         [&] {
             server.setRoute(kInstallerPath + ".sha256", {{"status", 500}});
         },
         DownloadOutcome::Failed, false},
        {"installer missing",
         [&] {
             server.clearRoutes();
             // Removes the checksum left by the cases before, so that the 404 for the installer is
             // what makes this case fail.
             server.removeFile(kInstallerPath + ".sha256");
             server.setRoute(kInstallerPath, {{"status", 404}});
         },
         DownloadOutcome::Failed, false},
        {"cancelled halfway",
         [&] {
             server.setFile(kInstallerPath + ".sha256", sha256Line(bytes));
             // Sends the 2 MiB in pieces of 65536 bytes, 32 in all, with a pause between them,
             // which leaves time for the cancel to act after about 16.
             server.setRoute(kInstallerPath, {{"chunk", 65536}, {"delay", 0.02}});
         },
         DownloadOutcome::Canceled, true},
    };
    for (const Case& c : cases) {
        server.clearRoutes();
        c.arrange();
        kelb::test::writeFile(earlier, "earlier installer");
        // New for each case, so a cancel in one cannot end the download of another.
        plat::Feedback feedback;
        qint64 received = 0;
        const kelb::DownloadResult result = kelb::DownloadInstaller(
            server.host(), kInstaller, folder.path() + "/", connection,
            [&](qint64 now, qint64 total) {
                received = now;
                // The size may still be unknown when progress is first reported. With a total of 0
                // or -1, total / 2 is 0 and the download would be cancelled at once instead of
                // halfway.
                if (c.cancelHalfway && total > 0 && now >= total / 2)
                    feedback.cancel();
            },
            &feedback);
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.error.toStdString();
        if (c.cancelHalfway) {
            // Shows that the cancel came during the transfer: at least 1048576 bytes had arrived,
            // but not all 2097152.
            EXPECT_GE(received, bytes.size() / 2) << c.name;
            EXPECT_LT(received, bytes.size()) << c.name;
        }
        if (c.outcome != DownloadOutcome::Canceled) {
            EXPECT_FALSE(result.error.isEmpty()) << c.name;
        }
        if (c.outcome == DownloadOutcome::ChecksumMismatch) {
            EXPECT_EQ(result.error, kelb::VerificationFailedMessage(kInstaller));
        }
        // Nothing of this attempt stays, and the installer saved before is untouched.
        EXPECT_EQ(folderFiles(), QStringList{kInstaller}) << c.name;
        EXPECT_EQ(kelb::test::readFile(earlier), "earlier installer") << c.name;
    }
}

// The name is checked before anything is sent or written, which the empty request list and the
// empty folder prove. Names with a folder, a line break, a short version or no version at all are
// refused with the same message.
TEST_F(UpdateProtocolTest, OnlyInstallerNamesMadeFromAVersionTextAreFetched) {
    for (const char* name :
         {"", "KELB7_install_.exe", "KELB7_install_0700010.exe", "../KELB7_install_07000100.exe",
          "KELB7_install_07000100.exe\r\nX: y", "other.exe"}) {
        const kelb::DownloadResult result =
            kelb::DownloadInstaller(server.host(), QLatin1String(name), folder.path() + "/", connection);
        EXPECT_EQ(result.outcome, DownloadOutcome::Failed) << name;
        EXPECT_EQ(result.error, kelb::kMsgInvalidDownloadFilename) << name;
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(folderFiles().isEmpty());
}

} // namespace
