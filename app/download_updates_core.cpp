// The update protocol without widgets: the version check against the maker's web site, the installer's
// name and folder, and its download with a checksum check.
#include "app/download_updates_core.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "app/ErrorH.h"
#include "app/kelb_globals.h"
#include "app/kelb_utils.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"

namespace kelb {

namespace {

// A version text is at most this long; anything longer is no version text.
constexpr qint64 kVersionTextLimit = 1024;
// A checksum file holds one line.
constexpr qint64 kChecksumFileLimit = 4096;

// Words a failed request for the version check and the download alike. Finished means that the
// server replied, so the text comes from its status, such as "the server answered HTTP 503 Service
// Unavailable"; for other outcomes the request's own error text is used. Call it only for a reply
// already judged a failure, since a status of 200 would be worded the same way.
QString describeFailure(const HttpsGetResult& result) {
    if (result.outcome == HttpsGetOutcome::Finished) {
        QString text = QStringLiteral("the server answered HTTP %1").arg(result.httpStatus);
        if (!result.reasonPhrase.isEmpty())
            text += QLatin1Char(' ') + result.reasonPhrase;
        return text;
    }
    return result.errorText;
}

// The SHA-256 of a checksum file's first field, in lower-case hexadecimal; empty when the field
// is no such checksum.
QByteArray checksumOf(const QByteArray& body) {
    const QByteArray first = body.trimmed().split('\n').value(0).simplified().split(' ').value(0);
    static const QRegularExpression sha256(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!sha256.match(QString::fromLatin1(first)).hasMatch())
        return {};
    // Lower case because DownloadInstaller compares this byte for byte with toHex(), which writes
    // lower-case digits.
    return first.toLower();
}

} // namespace

QString LocalVersionText() {
    return GetFileVersionString(QCoreApplication::applicationFilePath(),
                                QStringLiteral("%2.2d%2.2d%2.2d%2.2d"));
}

qint32 UpdateQueryValue(const QDateTime& localTime) {
    // The local clock reading is relabelled as UTC, not converted: 00:00:00 on 2 January 1970
    // gives 86400 in whatever time zone the computer is.
    const QDateTime asUtc(localTime.date(), localTime.time(), Qt::UTC);
    const auto seconds = static_cast<quint64>(asUtc.toSecsSinceEpoch());
    // Keeps the low 32 bits and reads them as signed, so the value turns negative past 2147483647:
    // 2147483648 seconds becomes -2147483648.
    return static_cast<qint32>(static_cast<quint32>(seconds & 0xFFFFFFFFu));
}

// Returns an empty, invalid URL for a host setting it refuses; callers test isValid() and word the
// error themselves.
QUrl UpdateFileUrl(const QString& host, const QString& fileName) {
    const QString name = host.trimmed();
    if (name.isEmpty())
        return {};
    QUrl url(QStringLiteral("https://") + name, QUrl::StrictMode);
    // Only a bare host name, with or without a port, gets through. "host:8443" passes, while
    // "host/sub", "host?x" and "user@host" are refused, so the setting cannot alter the folder or
    // query added here.
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty())
        return {};
    // The folder path has to start with a slash: with a host present, QUrl treats a relative path
    // as invalid.
    url.setPath(QLatin1String(kUpdateFolderPath) + fileName);
    return url;
}

QUrl VersionTextUrl(const QString& host, const QDateTime& localTime) {
    QUrl url = UpdateFileUrl(host, QLatin1String(kUpdateVersionFile));
    // An empty URL must stay empty. Adding a query to it would make it non-empty, and the caller's
    // isValid() test could no longer tell that the host was refused.
    if (url.isValid())
        url.setQuery(QStringLiteral("q=") + QString::number(UpdateQueryValue(localTime)));
    return url;
}

bool IsVersionText(const QByteArray& body) {
    // The size must match exactly, without trimming: "08010203" passes, but the same text with a
    // line break at its end has nine bytes and fails.
    if (body.size() != 8)
        return false;
    for (const char c : body)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Does not check the version text. DownloadInstaller tests the finished name against its own
// pattern, so a change of the name's form has to be made in both places.
QString InstallerNameFor(const QString& serverVersion) {
    return QStringLiteral("KELB7_install_") + serverVersion + QStringLiteral(".exe");
}

// Returns its result without logging or showing anything; RecordVersionCheck does that. The
// failure paths leave the outcome at its initial value and put the reason into detail.
VersionCheckResult CheckServerVersion(const QString& host, const QString& localVersion,
                                      const UpdateConnection& connection, const QDateTime& localTime,
                                      plat::Feedback* feedback) {
    VersionCheckResult result;
    result.localVersion = localVersion;
    // Tested before any request, because the comparison at the end needs eight digits on both
    // sides.
    if (!IsVersionText(localVersion.toLatin1())) {
        result.detail = QStringLiteral("The program's own version is unknown (\"%1\")").arg(localVersion);
        return result;
    }
    // An empty setting gets its own outcome, apart from a malformed one: RecordVersionCheck only
    // logs the first but shows a message box for the second.
    if (host.trimmed().isEmpty()) {
        result.outcome = VersionCheckOutcome::NoHost;
        return result;
    }
    HttpsGetRequest request;
    request.url = VersionTextUrl(host, localTime);
    if (!request.url.isValid()) {
        result.detail = QStringLiteral("The update host setting is not a host name: \"%1\"").arg(host);
        return result;
    }
    // The cache headers ask for a fresh answer, as a stored one could report an outdated version.
    request.headers = {
        {"User-Agent", kUpdateUserAgent}, {"Cache-Control", "no-store"}, {"Pragma", "no-cache"}};
    request.trustedCertificates = connection.trustedCertificates;
    request.timeoutMs = connection.checkTimeoutMs;
    request.maxBytes = kVersionTextLimit;
    // No chunk receiver and no progress sink are passed, so the answer is read from reply.body.
    const HttpsGetResult reply = httpsGet(request, {}, {}, feedback);
    if (reply.outcome == HttpsGetOutcome::Canceled) {
        result.outcome = VersionCheckOutcome::Canceled;
        return result;
    }
    // Has to come before the general failure test, which would otherwise report a 429 as an
    // ordinary failure.
    if (reply.outcome == HttpsGetOutcome::Finished && reply.httpStatus == 429) {
        result.outcome = VersionCheckOutcome::TooManyRequests;
        result.detail = describeFailure(reply);
        return result;
    }
    if (!reply.succeeded()) {
        result.detail = describeFailure(reply);
        return result;
    }
    // The text decides a request path and a file name: nothing but the eight digits is taken.
    if (!IsVersionText(reply.body)) {
        result.detail = QStringLiteral("The site's answer is not an eight-digit version text (%1 bytes)")
                            .arg(reply.body.size());
        return result;
    }
    result.serverVersion = QString::fromLatin1(reply.body);
    // With eight digits on both sides, text order equals numeric order: "07020000" sorts after
    // "07011203", so the server's version is Newer.
    const int order = QString::compare(result.serverVersion, localVersion, Qt::CaseSensitive);
    result.outcome = order > 0   ? VersionCheckOutcome::Newer
                     : order < 0 ? VersionCheckOutcome::Older
                                 : VersionCheckOutcome::Same;
    return result;
}

// Returns true only when a newer version was found. ServerVersion, from which the download form
// builds the installer's name, is written only after a real comparison; the other outcomes leave
// its earlier value.
bool RecordVersionCheck(const VersionCheckResult& result, KelbGlobals& g, DebugLog& log,
                        plat::ui::DialogService& dialogs) {
    switch (result.outcome) {
    case VersionCheckOutcome::Newer:
    case VersionCheckOutcome::Same:
    case VersionCheckOutcome::Older:
        g.ServerVersion = result.serverVersion;
        log.WriteDebugLog(QStringLiteral("Updates: Server version:  ") + g.ServerVersion);
        log.WriteDebugLog(QStringLiteral("Updates: Desktop version: ") + result.localVersion);
        return result.outcome == VersionCheckOutcome::Newer;
    case VersionCheckOutcome::TooManyRequests:
        log.WriteDebugLog(QStringLiteral("Updates: ") + QLatin1String(kMsgUpdate429));
        dialogs.showMessage(QLatin1String(kMsgUpdate429));
        return false;
    case VersionCheckOutcome::Failed:
        log.WriteDebugLog(QStringLiteral("Updates: ") + QLatin1String(kMsgUpdateNoAccess));
        // The detail goes to the log only; the user sees the fixed message.
        if (!result.detail.isEmpty())
            log.WriteDebugLog(QStringLiteral("Updates: ") + result.detail);
        dialogs.showMessage(QLatin1String(kMsgUpdateNoAccess));
        return false;
    case VersionCheckOutcome::Canceled:
        log.WriteDebugLog(QStringLiteral("Updates: The update check was cancelled."));
        return false;
    case VersionCheckOutcome::NoHost:
        // Not a failure of the site: a box at every start would only nag.
        log.WriteDebugLog(QStringLiteral("Updates: ") + QLatin1String(kMsgUpdateNoHost));
        return false;
    }
    return false;
}

// Meant for a result whose versions were compared. CheckServerVersion leaves serverVersion unset
// for other outcomes, and those would share the default branch with Older.
QString VersionCheckMessage(const VersionCheckResult& result) {
    QString text = QStringLiteral("Version on your computer: ") + result.localVersion +
                   QStringLiteral("\r\n") + QStringLiteral("Version on the server: ") + result.serverVersion +
                   QStringLiteral("\r\n") + QStringLiteral("\r\n");
    switch (result.outcome) {
    case VersionCheckOutcome::Same:
        return text + QLatin1String(kMsgLatestVersion);
    case VersionCheckOutcome::Newer:
        return text + QStringLiteral("Click the ") + QLatin1Char('"') + QStringLiteral("download button") +
               QLatin1Char('"') + QStringLiteral(" to download the latest program update.");
    default:
        return text + QLatin1String(kMsgTestVersion);
    }
}

std::optional<QString> InstallerFolder(const KelbGlobals& g) {
    // Compared in upper case, so "Default" and "default" count as well. Any other value selects
    // the user's own path.
    if (g.CfgUpdateDownloadOpt.toUpper() != QLatin1String("DEFAULT")) {
        QString folder = g.CfgUpdateDownloadPath;
        // A chosen folder that does not exist is refused, not created, unlike the default folder
        // below.
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return std::nullopt;
        // DownloadInstaller joins folder and name without a separator: "D:/Setup" would otherwise
        // give "D:/SetupKELB7_install_...".
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return folder;
    }
    QString folder = LocalAppDataFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const QString own = folder + QStringLiteral("KELB7/");
    // The result of mkpath is not needed: the next line tests whether the folder exists and falls
    // back to its parent if not.
    QDir().mkpath(own);
    return QFileInfo(own).isDir() ? own : folder;
}

// Only settles the folder and logs the start; the transfer is the caller's next step. An empty
// return means the user has already been told, so the caller can simply stop.
std::optional<QString> StartInstallerDownload(const KelbGlobals& g, const QString& installerName,
                                              DebugLog& log, plat::ui::DialogService& dialogs) {
    const std::optional<QString> folder = InstallerFolder(g);
    if (!folder) {
        dialogs.showMessage(QLatin1String(kMsgInvalidDownloadFolder));
        return std::nullopt;
    }
    log.WriteDebugLog(QStringLiteral("Updates: Downloading ") + installerName + QStringLiteral(" to ") +
                      *folder);
    return folder;
}

void RecordDownload(const DownloadResult& result, DebugLog& log, plat::ui::DialogService& dialogs,
                    const std::function<void(const QString&)>& status) {
    // The status receiver is optional; this wrapper spares each case the test for an empty
    // function.
    const auto show = [&](const QString& line) {
        if (status)
            status(line);
    };
    switch (result.outcome) {
    case DownloadOutcome::Saved:
        log.WriteDebugLog(QStringLiteral("Updates: Installer saved as ") + result.fileName +
                          (result.verified ? QStringLiteral(" (its checksum matches)")
                                           : QStringLiteral(" (the site publishes no checksum)")));
        show(QStringLiteral("The installer is saved as %1").arg(result.fileName));
        return;
    // No message box here, since the form's Cancel handler shows this message itself.
    case DownloadOutcome::Canceled:
        log.WriteDebugLog(QStringLiteral("Updates: ") + QLatin1String(kMsgDownloadCancelled));
        show(QLatin1String(kMsgDownloadCancelled));
        return;
    case DownloadOutcome::ChecksumMismatch:
        log.WriteDebugLog(QStringLiteral("Updates: ") + result.error);
        show(result.error);
        dialogs.showError(result.error);
        return;
    case DownloadOutcome::Failed:
        log.WriteDebugLog(QStringLiteral("Updates: ") + result.error);
        show(result.error);
        dialogs.showError(QStringLiteral("Error ") + result.error);
        return;
    }
}

// Checks the name, fetches the checksum, then streams the installer to disk while hashing it, and
// commits last. The folder must end with a slash. Write errors thrown during the transfer are
// caught here and returned as error text.
DownloadResult DownloadInstaller(const QString& host, const QString& installerName, const QString& folder,
                                 const UpdateConnection& connection, const HttpsProgressSink& onProgress,
                                 plat::Feedback* feedback) {
    DownloadResult result;
    // The name becomes part of both a URL and a file path, so its form is checked before either is
    // built.
    static const QRegularExpression namePattern(QStringLiteral("^KELB7_install_[0-9]{8}\\.exe$"));
    if (!namePattern.match(installerName).hasMatch()) {
        result.error = QLatin1String(kMsgInvalidDownloadFilename);
        return result;
    }
    const QUrl installerUrl = UpdateFileUrl(host, installerName);
    const QUrl checksumUrl = UpdateFileUrl(host, installerName + QLatin1String(kChecksumExtension));
    if (!installerUrl.isValid()) {
        result.error = QStringLiteral("The update host setting is not a host name: \"%1\"").arg(host);
        return result;
    }

    // The checksum first: a site that publishes one is held to it.
    HttpsGetRequest checksumRequest;
    checksumRequest.url = checksumUrl;
    checksumRequest.trustedCertificates = connection.trustedCertificates;
    checksumRequest.timeoutMs = connection.checkTimeoutMs;
    checksumRequest.maxBytes = kChecksumFileLimit;
    const HttpsGetResult checksumReply = httpsGet(checksumRequest, {}, {}, feedback);
    if (checksumReply.outcome == HttpsGetOutcome::Canceled) {
        result.outcome = DownloadOutcome::Canceled;
        return result;
    }
    // From here on, empty means that the site publishes no checksum; an unreadable one has
    // returned before the transfer starts.
    QByteArray expected;
    // Only 404 and 410 count as "no checksum published". A timeout or a status 500 leaves that
    // question open, so the download stops instead of going on unverified.
    const bool noChecksum = checksumReply.outcome == HttpsGetOutcome::Finished &&
                            (checksumReply.httpStatus == 404 || checksumReply.httpStatus == 410);
    if (checksumReply.succeeded()) {
        expected = checksumOf(checksumReply.body);
        if (expected.isEmpty()) {
            result.error = QStringLiteral("The checksum the site publishes for %1 is not a SHA-256 checksum.")
                               .arg(installerName);
            return result;
        }
    } else if (!noChecksum) {
        result.error = QStringLiteral("The checksum of %1 could not be fetched: %2")
                           .arg(installerName, describeFailure(checksumReply));
        return result;
    }

    const QString target = folder + installerName;
    // Written beside the target and renamed over it only once complete and verified.
    QSaveFile file(target);
    // Opened before the installer is requested, so a folder that cannot be written to fails
    // without a transfer.
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("Cannot write %1: %2").arg(target, file.errorString());
        return result;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    HttpsGetRequest request;
    request.url = installerUrl;
    request.trustedCertificates = connection.trustedCertificates;
    request.stallTimeoutMs = connection.stallTimeoutMs;
    HttpsGetResult reply;
    try {
        reply = httpsGet(
            request,
            [&](const QByteArray& chunk) {
                // A short write, as on a full disk, must end the transfer; the exception leaves
                // httpsGet and is caught below.
                if (file.write(chunk) != chunk.size())
                    throw plat::IoError(
                        QStringLiteral("Cannot write %1: %2").arg(target, file.errorString()));
                // Hashed chunk by chunk as written, so the installer need not be held in memory or
                // read again.
                hash.addData(chunk);
            },
            onProgress, feedback);
    } catch (const plat::Error& e) {
        // Drops the partial data. An installer saved earlier under the same name stays as it was.
        file.cancelWriting();
        result.error = e.message();
        return result;
    }
    if (reply.outcome == HttpsGetOutcome::Canceled) {
        file.cancelWriting();
        result.outcome = DownloadOutcome::Canceled;
        return result;
    }
    if (!reply.succeeded()) {
        file.cancelWriting();
        result.error =
            QStringLiteral("The download of %1 failed: %2").arg(installerName, describeFailure(reply));
        return result;
    }
    // Checked after the transfer has succeeded and before commit(), so a mismatching file never
    // appears under the target name.
    if (!expected.isEmpty() && hash.result().toHex() != expected) {
        file.cancelWriting();
        result.outcome = DownloadOutcome::ChecksumMismatch;
        result.error = VerificationFailedMessage(installerName);
        return result;
    }
    // Until this call the target name is untouched. The rename can still fail, so Saved is set
    // only after it.
    if (!file.commit()) {
        result.error = QStringLiteral("Cannot save %1: %2").arg(target, file.errorString());
        return result;
    }
    result.outcome = DownloadOutcome::Saved;
    result.fileName = target;
    // False means saved without a comparison, which RecordDownload states in the log.
    result.verified = !expected.isEmpty();
    return result;
}

QString InstallNotSupportedMessage(const QString& installerFile) {
    // Both values go into a single arg() call, so a "%2" within the file name or path is not taken
    // for a placeholder.
    return QStringLiteral("Starting the installer is not supported on this system: %1 is a Windows program. "
                          "The downloaded installer is kept as %2.")
        .arg(QFileInfo(installerFile).fileName(), installerFile);
}

// Only words the message; DownloadInstaller discards the data before calling it.
QString VerificationFailedMessage(const QString& installerName) {
    return QStringLiteral("The downloaded installer %1 failed verification: it does not match the checksum "
                          "published on the Tarsel website. The file was deleted.")
        .arg(installerName);
}

} // namespace kelb
