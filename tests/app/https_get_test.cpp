// The HTTPS GET under its limits: a stalled answer, a body too large, a data sink that fails, and a
// window that keeps being served while it waits.
#include "app/https_get.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/support/https_test_server.h"
#include "tests/support/recording_feedback.h"

namespace {

using kelb::HttpsGetOutcome;

class HttpsGetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()); }

    kelb::HttpsGetRequest request(const QString& path) const {
        kelb::HttpsGetRequest r;
        r.url = QUrl(QStringLiteral("https://%1%2").arg(server.host(), path));
        r.trustedCertificates = server.certificates();
        r.timeoutMs = 10000;
        return r;
    }

    kelb::test::HttpsTestServer server;
};

TEST_F(HttpsGetTest, AnswersAndStatusesComeBackAsTheServerSentThem) {
    server.setFile("/a.txt", "hello");
    kelb::HttpsGetResult result = kelb::httpsGet(request("/a.txt"));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.body, "hello");

    result = kelb::httpsGet(request("/missing.txt"));
    EXPECT_EQ(result.outcome, HttpsGetOutcome::Finished);
    EXPECT_EQ(result.httpStatus, 404);
    EXPECT_FALSE(result.succeeded());
}

TEST_F(HttpsGetTest, NoAnswerAndAStalledBodyEndAtTheirLimits) {
    server.setRoute("/hang", {{"hang", 20}});
    kelb::HttpsGetRequest r = request("/hang");
    r.timeoutMs = 700;
    QElapsedTimer clock;
    clock.start();
    kelb::HttpsGetResult result = kelb::httpsGet(r);
    EXPECT_EQ(result.outcome, HttpsGetOutcome::TimedOut);
    EXPECT_LT(clock.elapsed(), 10000);

    r.timeoutMs = 0;
    r.stallTimeoutMs = 700;
    result = kelb::httpsGet(r);
    EXPECT_EQ(result.outcome, HttpsGetOutcome::TimedOut);
    EXPECT_FALSE(result.errorText.isEmpty());
}

TEST_F(HttpsGetTest, ABodyPastTheLimitIsRefused) {
    server.setFile("/big", QByteArray(5000, 'x'));
    kelb::HttpsGetRequest r = request("/big");
    r.maxBytes = 1024;
    const kelb::HttpsGetResult result = kelb::httpsGet(r);
    EXPECT_EQ(result.outcome, HttpsGetOutcome::TooLarge);
    EXPECT_TRUE(result.body.isEmpty());
}

TEST_F(HttpsGetTest, AFailingDataSinkStopsTheTransferAndItsErrorReachesTheCaller) {
    server.setFile("/slow", QByteArray(1024 * 1024, 'y'));
    // The whole body takes far longer than any busy machine makes the early stop: the clock can
    // tell the two apart.
    server.setRoute("/slow", {{"chunk", 16384}, {"delay", 0.2}});
    int chunks = 0;
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(kelb::httpsGet(request("/slow"),
                                [&](const QByteArray&) {
                                    if (++chunks == 2)
                                        throw plat::IoError(QStringLiteral("disk full"));
                                }),
                 plat::IoError);
    // It did not wait for the rest of the body (64 pieces at 200 ms).
    EXPECT_LT(clock.elapsed(), 6000);
}

TEST_F(HttpsGetTest, TheCallerIsServedWhileItWaits) {
    server.setRoute("/hang", {{"hang", 20}});
    kelb::HttpsGetRequest r = request("/hang");
    r.timeoutMs = 600;
    kelb::test::RecordingFeedback waiting;
    const kelb::HttpsGetResult result = kelb::httpsGet(r, {}, {}, &waiting);
    EXPECT_EQ(result.outcome, HttpsGetOutcome::TimedOut);
    EXPECT_GE(waiting.keepAlives, 10);
}

} // namespace
