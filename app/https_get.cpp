// One HTTPS GET with certificate checks, a time limit, progress and cancel, for callers that wait for it.
#include "app/https_get.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <atomic>
#include <optional>

#include "platform/feedback/feedback.h"

namespace kelb {

namespace {

// How long the waiting thread sleeps before it looks at the transfer again and pumps.
constexpr int kWaitSliceMs = 20;
// How often the transfer thread looks for a cancel or the end of the time limit.
constexpr int kPollMs = 25;
// The part of an error page's body kept for the result.
constexpr qsizetype kErrorBodyLimit = 16 * 1024;

// What the transfer thread hands to the waiting thread.
struct Shared {
    QMutex mutex;
    QWaitCondition changed;
    QByteArray pending;
    qint64 received = 0;
    qint64 total = -1;
    bool progressChanged = false;
    bool done = false;
    HttpsGetResult result;
    // Set by the waiting thread when it leaves early (a callback threw).
    std::atomic<bool> abandon{false};
};

// Lives on the transfer thread: owns the access manager and the reply.
class Transfer : public QObject {
public:
    Transfer(const HttpsGetRequest& request, bool toSink, Shared& shared, const plat::Feedback* feedback)
        : mRequest(request), mToSink(toSink), mShared(shared), mFeedback(feedback) {}

    void start() {
        mClock.start();
        mManager = new QNetworkAccessManager(this);
        QNetworkRequest request(mRequest.url);
        for (const auto& [name, value] : mRequest.headers)
            request.setRawHeader(name, value);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!mRequest.trustedCertificates.isEmpty())
            ssl.setCaCertificates(mRequest.trustedCertificates);
        request.setSslConfiguration(ssl);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        if (mRequest.stallTimeoutMs > 0)
            request.setTransferTimeout(mRequest.stallTimeoutMs);
        mReply = mManager->get(request);
        connect(mReply, &QNetworkReply::readyRead, this, &Transfer::read);
        connect(mReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            QMutexLocker lock(&mShared.mutex);
            mShared.received = received;
            mShared.total = total;
            mShared.progressChanged = true;
            mShared.changed.wakeAll();
        });
        connect(mReply, &QNetworkReply::finished, this, &Transfer::finish);
        mTimer = new QTimer(this);
        connect(mTimer, &QTimer::timeout, this, &Transfer::poll);
        mTimer->start(kPollMs);
    }

private:
    int status() const { return mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    void read() {
        if (mEnded || !mReply->isOpen())
            return;
        const QByteArray bytes = mReply->readAll();
        if (bytes.isEmpty())
            return;
        mBytes += bytes.size();
        if (mRequest.maxBytes >= 0 && mBytes > mRequest.maxBytes) {
            stop(HttpsGetOutcome::TooLarge,
                 QStringLiteral("The answer is larger than %1 bytes").arg(mRequest.maxBytes));
            return;
        }
        const int code = status();
        const bool ok = code >= 200 && code < 300;
        QMutexLocker lock(&mShared.mutex);
        QByteArray& body = mShared.result.body;
        if (ok && mToSink)
            mShared.pending += bytes;
        else if (ok)
            body += bytes;
        else if (body.size() < kErrorBodyLimit)
            body += bytes.left(kErrorBodyLimit - body.size());
        mShared.changed.wakeAll();
    }

    void poll() {
        if (mShared.abandon.load())
            stop(HttpsGetOutcome::Canceled, QStringLiteral("The transfer was abandoned"));
        else if (mFeedback && mFeedback->isCanceled())
            stop(HttpsGetOutcome::Canceled, QStringLiteral("The transfer was cancelled"));
        else if (mRequest.timeoutMs > 0 && mClock.elapsed() > mRequest.timeoutMs)
            stop(HttpsGetOutcome::TimedOut, QStringLiteral("No complete answer within %1 seconds")
                                                .arg(QString::number(mRequest.timeoutMs / 1000.0)));
    }

    void stop(HttpsGetOutcome why, const QString& text) {
        if (!mEnded) {
            mEnded = why;
            mEndText = text;
        }
        if (mReply && mReply->isRunning())
            mReply->abort();
    }

    void finish() {
        if (mFinished)
            return;
        mFinished = true;
        mTimer->stop();
        read();
        const QNetworkReply::NetworkError error = mReply->error();
        const int code = status();
        QMutexLocker lock(&mShared.mutex);
        HttpsGetResult& r = mShared.result;
        if (mEnded) {
            r.outcome = *mEnded;
            r.errorText = mEndText;
        } else if (error == QNetworkReply::NoError ||
                   (code >= 300 && error >= QNetworkReply::ContentAccessDenied)) {
            // The server answered, with success or with an error status of its own; content,
            // protocol and server errors are how Qt reports the latter.
            r.outcome = HttpsGetOutcome::Finished;
            r.httpStatus = code;
            r.reasonPhrase = mReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        } else if (error == QNetworkReply::OperationCanceledError) {
            // Only the transfer time-out aborts a reply without us asking.
            r.outcome = HttpsGetOutcome::TimedOut;
            r.errorText = QStringLiteral("No data arrived for %1 seconds")
                              .arg(QString::number(mRequest.stallTimeoutMs / 1000.0));
        } else {
            r.outcome = HttpsGetOutcome::Failed;
            r.errorText = mReply->errorString();
        }
        if (r.outcome != HttpsGetOutcome::Finished)
            r.body.clear();
        mShared.done = true;
        mShared.changed.wakeAll();
    }

    const HttpsGetRequest mRequest;
    const bool mToSink;
    Shared& mShared;
    const plat::Feedback* mFeedback;
    QNetworkAccessManager* mManager = nullptr;
    QNetworkReply* mReply = nullptr;
    QTimer* mTimer = nullptr;
    QElapsedTimer mClock;
    std::optional<HttpsGetOutcome> mEnded;
    QString mEndText;
    qint64 mBytes = 0;
    bool mFinished = false;
};

// Ends the transfer thread however the wait is left: the transfer is told to stop (a no-op once
// it is done), its end is awaited, and the thread is joined.
class TransferThread {
public:
    TransferThread(const HttpsGetRequest& request, bool toSink, Shared& shared,
                   const plat::Feedback* feedback)
        : mShared(shared) {
        mThread.setObjectName(QStringLiteral("kelb-https-get"));
        mTransfer = new Transfer(request, toSink, shared, feedback);
        mTransfer->moveToThread(&mThread);
        mThread.start();
        QMetaObject::invokeMethod(
            mTransfer, [transfer = mTransfer] { transfer->start(); }, Qt::QueuedConnection);
    }

    ~TransferThread() {
        mShared.abandon.store(true);
        {
            QMutexLocker lock(&mShared.mutex);
            while (!mShared.done)
                mShared.changed.wait(&mShared.mutex, kWaitSliceMs);
        }
        // Deleted on its own thread, which processes deferred deletions when it ends.
        mTransfer->deleteLater();
        mThread.quit();
        mThread.wait();
    }

    TransferThread(const TransferThread&) = delete;
    TransferThread& operator=(const TransferThread&) = delete;

private:
    Shared& mShared;
    QThread mThread;
    Transfer* mTransfer = nullptr;
};

} // namespace

HttpsGetResult httpsGet(const HttpsGetRequest& request, const HttpsDataSink& onData,
                        const HttpsProgressSink& onProgress, plat::Feedback* feedback) {
    Shared shared;
    {
        TransferThread transfer(request, bool(onData), shared, feedback);
        QElapsedTimer sincePump;
        sincePump.start();
        for (;;) {
            QByteArray chunk;
            qint64 received = 0;
            qint64 total = -1;
            bool progress = false;
            bool done = false;
            {
                QMutexLocker lock(&shared.mutex);
                if (!shared.done && shared.pending.isEmpty() && !shared.progressChanged)
                    shared.changed.wait(&shared.mutex, kWaitSliceMs);
                chunk.swap(shared.pending);
                progress = shared.progressChanged;
                shared.progressChanged = false;
                received = shared.received;
                total = shared.total;
                done = shared.done;
            }
            if (!chunk.isEmpty() && onData)
                onData(chunk);
            if (progress && onProgress)
                onProgress(received, total);
            if (done)
                break;
            if (feedback && sincePump.elapsed() >= kWaitSliceMs) {
                feedback->keepAlive();
                sincePump.restart();
            }
        }
    }
    QMutexLocker lock(&shared.mutex);
    return shared.result;
}

} // namespace kelb
