// Test fixture: a local HTTPS server on 127.0.0.1 with a throw-away certificate, started and stopped by
// the test.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kelb::test {

/// Python's HTTPS server on a free port of 127.0.0.1 with a certificate made for this run (subject
/// and IP address 127.0.0.1), serving the files given by setFile. Clients under test trust exactly
/// certificates(). Stopped (its process ended) when the fixture is destroyed. Fails the current test
/// (ADD_FAILURE) when it cannot start.
class HttpsTestServer {
public:
    HttpsTestServer();
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    /// True once the server listens.
    bool running() const { return mPort != 0; }
    /// "127.0.0.1:<port>", as the update host setting names a site.
    QString host() const;
    quint16 port() const { return mPort; }
    /// The certificate the server presents.
    QList<QSslCertificate> certificates() const { return mCertificates; }

    /// Serves `bytes` at `urlPath` ("/wp-content/uploads/...").
    void setFile(const QString& urlPath, const QByteArray& bytes);
    void removeFile(const QString& urlPath);
    /// Answers `urlPath` as `route` says (see https_test_server.py: status, body, chunk, delay, hang).
    void setRoute(const QString& urlPath, const QJsonObject& route);
    void clearRoutes();

    /// One request as the server received it (header names in lower case).
    struct Request {
        QString path;
        QString query;
        QMap<QString, QString> headers;
    };
    /// Every request so far, in order.
    QList<Request> requests() const;

    /// A port of 127.0.0.1 that nothing listens on (it was free a moment ago).
    static quint16 freePort();

private:
    QString root() const { return mDir.path(); }
    void writeRoutes() const;

    QTemporaryDir mDir;
    std::unique_ptr<QProcess> mProcess;
    QList<QSslCertificate> mCertificates;
    QJsonObject mRoutes;
    quint16 mPort = 0;
};

} // namespace kelb::test
