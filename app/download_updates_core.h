// The update protocol without widgets: the version check against the maker's web site, the installer's
// name and folder, and its download with a checksum check.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "app/https_get.h"

namespace plat {
class Feedback;
}
namespace plat::ui {
class DialogService;
}

namespace kelb {

struct KelbGlobals;
class DebugLog;

/// The maker's web site the update files are published on (Update/UpdateHost: a host name,
/// optionally with ":port"). No site is built in: until the INI file names one, the check asks
/// nobody and says so in the log.
inline constexpr char kDefaultUpdateHost[] = "";
/// Logged (and shown when the user asks for a check) while no update site is set.
inline constexpr char kMsgUpdateNoHost[] =
    "No update site is set: the update check needs the site's host name as the key UpdateHost in "
    "the [Update] section of the INI file.";
/// The folder of the update files on that site, and the version text's file name.
inline constexpr char kUpdateFolderPath[] = "/wp-content/uploads/2025/08/";
inline constexpr char kUpdateVersionFile[] = "KELB7_update.txt";
/// The request headers of the version check.
inline constexpr char kUpdateUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; Win64; x64; rv:59.0) Gecko/20100101 Firefox/59.0";
/// The extension of the checksum file the site may publish beside an installer: the installer's
/// SHA-256 in hexadecimal, optionally followed by blanks and the file name (sha256sum's format).
inline constexpr char kChecksumExtension[] = ".sha256";

inline constexpr char kMsgUpdate429[] =
    "Error 429 connecting to the Tarsel website. Cannot check for updates.";
inline constexpr char kMsgUpdateNoAccess[] =
    "Error accessing the Tarsel website or not connected to the internet. Cannot check for updates.";
inline constexpr char kMsgInvalidDownloadFolder[] = "Invalid alternate download folder. Check Settings.";
inline constexpr char kMsgInvalidDownloadFilename[] = "Invalid download filename";
inline constexpr char kMsgCheckForUpdatesFirst[] = "Click on Check for Updates first";
inline constexpr char kMsgDownloadCancelled[] = "Download Cancelled";
inline constexpr char kMsgLatestVersion[] = "You are running the latest program version.";
inline constexpr char kMsgTestVersion[] =
    "You are probably running a test version and/or the server version information has not been updated";
inline constexpr char kMsgUpdatesAvailable[] =
    "KELB7 updates are available for download. Download and Install Updates?";

/// How the client reaches the update site.
struct UpdateConnection {
    /// The certificates the site's chain must lead to; empty: the system's trusted authorities.
    QList<QSslCertificate> trustedCertificates;
    /// Time limit of the version check and of the checksum request (milliseconds).
    int checkTimeoutMs = 20000;
    /// An installer download ends when no data arrives for this long (milliseconds).
    int stallTimeoutMs = 30000;
};

/// The running program's version as the version text spells it: major, minor, release and build,
/// each as two digits ("07000000").
QString LocalVersionText();
/// The cache-defeating value of the query key `q`: the local clock read as if it were UTC, in
/// Unix seconds, the low 32 bits as a signed number.
qint32 UpdateQueryValue(const QDateTime& localTime);
/// The version text's address on `host` at `localTime`; invalid when `host` is not a host name
/// with an optional port.
QUrl VersionTextUrl(const QString& host, const QDateTime& localTime);
/// The address of the file `fileName` in the update folder on `host` (invalid as above).
QUrl UpdateFileUrl(const QString& host, const QString& fileName);
/// Whether a reply body is a version text: exactly eight ASCII digits, nothing before or after.
bool IsVersionText(const QByteArray& body);
/// "KELB7_install_" + version + ".exe".
QString InstallerNameFor(const QString& serverVersion);

/// How a version check ended.
enum class VersionCheckOutcome {
    Newer,           ///< the site publishes a newer version
    Same,            ///< the site's version is the running one
    Older,           ///< the site's version is older (a test build, or the site is behind)
    TooManyRequests, ///< the site answered HTTP 429
    Failed,          ///< anything else: no answer, another status, a body that is no version text
    Canceled,        ///< the caller cancelled (the program is closing)
    NoHost           ///< no update site is set: nothing was asked
};

struct VersionCheckResult {
    VersionCheckOutcome outcome = VersionCheckOutcome::Failed;
    QString serverVersion; ///< the site's version text (when it was one)
    QString localVersion;
    QString detail; ///< what went wrong, for the log (empty on success)
};

/// Fetches the version text from `host` (GET of the update folder's version file with the query
/// key `q`, the User-Agent above, "Cache-Control: no-store" and "Pragma: no-cache") and compares
/// it with `localVersion` as texts, character by character. `feedback` as for httpsGet. Never throws.
VersionCheckResult CheckServerVersion(const QString& host, const QString& localVersion,
                                      const UpdateConnection& connection, const QDateTime& localTime,
                                      plat::Feedback* feedback = nullptr);

/// Records a check as both callers do: on success sets `ServerVersion` and logs
/// "Updates: Server version:  " + the site's version and "Updates: Desktop version: " + the local
/// one; on HTTP 429 or another failure logs "Updates: " + the message and shows the message in a
/// plain box (a cancelled check only logs). Answers whether the site's version is newer.
bool RecordVersionCheck(const VersionCheckResult& result, KelbGlobals& g, DebugLog& log,
                        plat::ui::DialogService& dialogs);

/// The settings form's answer to a successful check: the two versions, an empty line, and what to
/// do ("You are running the latest program version.", the download hint, or the test-version note).
QString VersionCheckMessage(const VersionCheckResult& result);

/// The folder installers are saved to, with a trailing "/": the alternate folder of the settings
/// unless `CfgUpdateDownloadOpt` is "Default" (in any case), which must exist (nothing otherwise:
/// the caller shows "Invalid alternate download folder. Check Settings."); else the subfolder
/// "KELB7" of the user's local application-data folder, made when missing, or that folder itself
/// when "KELB7" cannot be made.
std::optional<QString> InstallerFolder(const KelbGlobals& g);

/// How a download ended.
enum class DownloadOutcome {
    Saved,           ///< the installer is saved (and matched the site's checksum when there is one)
    Canceled,        ///< the user cancelled; nothing was kept
    Failed,          ///< request or file failure; nothing was kept (`error` says why)
    ChecksumMismatch ///< the file did not match the site's checksum; nothing was kept
};

struct DownloadResult {
    DownloadOutcome outcome = DownloadOutcome::Failed;
    /// The saved installer's full path (when Saved).
    QString fileName;
    /// Whether the site published a checksum that the file matched.
    bool verified = false;
    /// Why it failed (Failed, ChecksumMismatch).
    QString error;
};

/// Downloads the installer `installerName` (as InstallerNameFor makes it) from the update folder on
/// `host` into `folder` (with a trailing "/"). The checksum file beside it is fetched first: when the
/// site publishes one (anything but HTTP 404 or 410), the download must match it. The body is
/// written to a temporary file in `folder` that replaces an existing installer of that name only
/// when the download is complete and verified; on cancel or failure no file is left behind.
/// `onProgress` receives the installer's bytes so far and its size (-1 when unknown).
/// Never throws.
DownloadResult DownloadInstaller(const QString& host, const QString& installerName, const QString& folder,
                                 const UpdateConnection& connection, const HttpsProgressSink& onProgress = {},
                                 plat::Feedback* feedback = nullptr);

/// The start of an installer download as the download form and the settings page make it: the
/// installer folder of the settings (InstallerFolder()) and the log line "Updates: Downloading " +
/// `installerName` + " to " + the folder. Without a usable folder nothing is logged, the box
/// "Invalid alternate download folder. Check Settings." says so and nothing is answered.
std::optional<QString> StartInstallerDownload(const KelbGlobals& g, const QString& installerName,
                                              DebugLog& log, plat::ui::DialogService& dialogs);

/// Records how a download ended as both callers do: logs "Updates: Installer saved as " + the file
/// + " (its checksum matches)" or " (the site publishes no checksum)", "Updates: Download
/// Cancelled", or "Updates: " + the error; `status` (may be empty) then gets the outcome's line
/// ("The installer is saved as " + the file, "Download Cancelled", or the error), and a failure is
/// shown in an error box: a mismatch's text, "Error " + any other error.
void RecordDownload(const DownloadResult& result, DebugLog& log, plat::ui::DialogService& dialogs,
                    const std::function<void(const QString& line)>& status = {});

/// What "Install" says: the installer is a Windows program and cannot be started here.
QString InstallNotSupportedMessage(const QString& installerFile);
/// What a checksum mismatch says.
QString VerificationFailedMessage(const QString& installerName);

} // namespace kelb
