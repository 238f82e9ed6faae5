// One HTTPS GET with certificate checks, a time limit, progress and cancel, for callers that wait for it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

namespace plat {
class Feedback;
}

namespace kelb {

/// What to fetch and how long to wait for it.
struct HttpsGetRequest {
    QUrl url;
    /// Request headers in addition to the client's defaults.
    QList<QPair<QByteArray, QByteArray>> headers;
    /// The certificates the server's chain must lead to; empty: the system's trusted authorities.
    /// The peer is always verified (name and chain); TLS 1.2 or later.
    QList<QSslCertificate> trustedCertificates;
    /// Milliseconds the whole request may take; 0 or less: no limit.
    int timeoutMs = 0;
    /// Milliseconds without any data after which the request ends as TimedOut; 0 or less: none.
    int stallTimeoutMs = 0;
    /// Largest body accepted; a longer one ends the request as TooLarge. Negative: no limit.
    qint64 maxBytes = -1;
};

/// How a request ended.
enum class HttpsGetOutcome {
    Finished, ///< the server answered; httpStatus holds its status
    Failed,   ///< no answer: refused, name not found, TLS or certificate failure ... (errorText)
    TimedOut, ///< the time limit or the stall limit passed
    Canceled, ///< the feedback was cancelled
    TooLarge  ///< the body grew past maxBytes
};

struct HttpsGetResult {
    HttpsGetOutcome outcome = HttpsGetOutcome::Failed;
    /// The HTTP status when Finished (0 otherwise).
    int httpStatus = 0;
    /// The status's reason phrase ("Not Found"), when the server sent one.
    QString reasonPhrase;
    /// The body when no data sink was given, or the (shortened) body of a status outside 2xx.
    QByteArray body;
    /// Why the request did not finish (empty when Finished).
    QString errorText;

    /// Finished with a 2xx status.
    bool succeeded() const {
        return outcome == HttpsGetOutcome::Finished && httpStatus >= 200 && httpStatus < 300;
    }
};

/// Receives the body of a 2xx answer piece by piece, in order. May throw (a file that cannot be
/// written): the transfer is then aborted and the exception passes on.
using HttpsDataSink = std::function<void(const QByteArray& chunk)>;
/// Bytes received so far and the expected total (-1 when the server does not say).
using HttpsProgressSink = std::function<void(qint64 received, qint64 total)>;

/// Runs the GET of `request` and returns when it has ended. The transfer runs on a thread of
/// its own; this call waits for it and hands on the body (to `onData`, or into the result's body
/// when `onData` is empty) and the progress (to `onProgress`) on the calling thread. While it waits,
/// `feedback` (may be null) gets keepAlive() about every 20 ms: a GUI caller passes its form's
/// plat::ui::GuiFeedback and disables the controls that could start a second request or close the
/// form. `feedback` also cancels the transfer. Redirects are followed unless they lead from
/// HTTPS to plain HTTP. Never throws for the transfer's failures (they are in the result); the
/// callbacks' exceptions pass through after the transfer has been stopped.
HttpsGetResult httpsGet(const HttpsGetRequest& request, const HttpsDataSink& onData = {},
                        const HttpsProgressSink& onProgress = {}, plat::Feedback* feedback = nullptr);

} // namespace kelb
