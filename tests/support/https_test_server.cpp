// Test fixture: a local HTTPS server on 127.0.0.1 with a throw-away certificate, started and stopped by
// the test.
#include "tests/support/https_test_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace kelb::test {

namespace {

// Prefers the system's own interpreter by its full path; otherwise the bare name leaves the search
// to PATH.
QString python() {
    const QString debian = QStringLiteral("/usr/bin/python3");
    return QFileInfo(debian).isExecutable() ? debian : QStringLiteral("python3");
}

// Runs a program to its end, waiting up to 60 seconds, and turns every way of failing into a test
// failure plus false. ADD_FAILURE does not leave the function, so callers must look at the result.
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not run: " << process.errorString().toStdString();
        return false;
    }
    // The two streams are read one after the other, so error text follows all normal output,
    // whatever the order in which it was written.
    const QString text =
        QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    if (output)
        *output = text;
    // The exit status is asked first because the exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << text.toStdString();
        return false;
    }
    return true;
}

} // namespace

// Works in steps that depend on each other: folder, certificate, process, port. Each failure is
// reported and returns early with mPort still 0, which is why running() answers false and the
// destructor may find no process.
HttpsTestServer::HttpsTestServer() {
    if (!mDir.isValid()) {
        ADD_FAILURE() << "no temporary folder for the HTTPS server";
        return;
    }
    const QString certificate = mDir.filePath(QStringLiteral("certificate.pem"));
    const QString key = mDir.filePath(QStringLiteral("key.pem"));
    // "-nodes" leaves the key without a passphrase, so the server can load it unattended. The
    // subjectAltName entry is needed because clients that connect to an IP address look for that
    // address there.
    if (!run(QStringLiteral("openssl"),
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
              QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate,
              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
              QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
              QStringLiteral("subjectAltName=IP:127.0.0.1")}))
        return;
    // The certificate is self-signed, so the one the server presents is also the root a client has
    // to trust.
    mCertificates = QSslCertificate::fromPath(certificate);
    if (mCertificates.isEmpty()) {
        ADD_FAILURE() << "the test certificate cannot be read";
        return;
    }
    QDir(root()).mkpath(QStringLiteral("www"));
    mProcess = std::make_unique<QProcess>();
    // Error output goes straight to the test's own, which keeps standard output free for the line
    // with the port.
    mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mProcess->start(
        python(), {QStringLiteral(KELB_TEST_SUPPORT_DIR "/https_test_server.py"), root(), certificate, key});
    if (!mProcess->waitForStarted()) {
        ADD_FAILURE() << "python3 does not start: " << mProcess->errorString().toStdString();
        return;
    }
    QByteArray line;
    // The line may come in pieces, so reading goes on until its line break: "43" and then "127\n"
    // give port 43127. The 20 seconds apply to each wait, and the loop also stops when the process
    // ends.
    while (!line.contains('\n') && mProcess->waitForReadyRead(20000))
        line += mProcess->readAllStandardOutput();
    bool ok = false;
    const int port = line.trimmed().toInt(&ok);
    // The range is checked before the cast to 16 bits, where 65537 would turn into 1.
    if (!ok || port <= 0 || port > 65535) {
        ADD_FAILURE() << "the HTTPS server did not say its port: " << line.toStdString();
        return;
    }
    // Set last, since a port other than 0 is what running() reports as a started server.
    mPort = quint16(port);
}

HttpsTestServer::~HttpsTestServer() {
    if (mProcess && mProcess->state() != QProcess::NotRunning) {
        // Its standard input closing ends it; a server stuck in an answer is killed.
        mProcess->closeWriteChannel();
        if (!mProcess->waitForFinished(3000)) {
            mProcess->kill();
            // Waits once more after the kill, so the process has been collected before the
            // members, and with them the temporary folder, are destroyed.
            mProcess->waitForFinished(3000);
        }
    }
}

QString HttpsTestServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(mPort);
}

void HttpsTestServer::setFile(const QString& urlPath, const QByteArray& bytes) {
    // The URL path is appended as it stands and must begin with a slash: "/a/b.zip" becomes
    // www/a/b.zip below the temporary folder.
    const QString path = root() + QStringLiteral("/www") + urlPath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

void HttpsTestServer::removeFile(const QString& urlPath) {
    // The result is ignored, so removing a file that was not there is no failure.
    QFile::remove(root() + QStringLiteral("/www") + urlPath);
}

void HttpsTestServer::setRoute(const QString& urlPath, const QJsonObject& route) {
    // A second route for the same path replaces the first. The whole table is written again at
    // each change.
    mRoutes.insert(urlPath, route);
    writeRoutes();
}

void HttpsTestServer::clearRoutes() {
    // An empty table is written out too, so the routes set before no longer stand in the file.
    mRoutes = {};
    writeRoutes();
}

void HttpsTestServer::writeRoutes() const {
    // Replaced in one step: the server reads the file at every request.
    const QString path = root() + QStringLiteral("/routes.json");
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(mRoutes).toJson()) < 0) {
        ADD_FAILURE() << "cannot write " << temporary.toStdString();
        return;
    }
    file.close();
    QFile::remove(path);
    QFile::rename(temporary, path);
}

QList<HttpsTestServer::Request> HttpsTestServer::requests() const {
    QList<Request> result;
    QFile file(root() + QStringLiteral("/requests.log"));
    // No log file counts as no requests, not as an error.
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The line break at the end of the log leaves an empty last piece after the split:
        // "a\nb\n" gives three.
        if (line.trimmed().isEmpty())
            continue;
        // A line that does not parse gives an empty object, so it still counts as a request, with
        // empty fields.
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        Request request;
        request.path = object.value(QStringLiteral("path")).toString();
        request.query = object.value(QStringLiteral("query")).toString();
        const QJsonObject headers = object.value(QStringLiteral("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            request.headers.insert(it.key(), it.value().toString());
        result << request;
    }
    return result;
}

quint16 HttpsTestServer::freePort() {
    QTcpServer probe;
    // Port 0 lets the system choose a free one. The probe is closed before returning, so the
    // caller gets a number and not a reservation; 0 means that none was found.
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "no free port on 127.0.0.1";
        return 0;
    }
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace kelb::test
