// The update commands of the settings form's "Updates" page against a local HTTPS server: the check's
// messages, the download buttons before and after a check, cancel, and install.
#include "app/settings_updates.h"

#include <QDialog>
#include <QDir>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/kelb_context.h"
#include "platform/ui/busy_guard.h"
#include "tests/support/https_test_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_files.h"

namespace {

// Paths the page is expected to request. The server answers from these same names, so a change in
// how the page builds an address shows up as a failed check or download.
const QString kVersionPath = QStringLiteral("/wp-content/uploads/2025/08/KELB7_update.txt");
// Built from the version the server reports: 07000100 gives KELB7_install_07000100.exe.
const QString kInstaller = QStringLiteral("KELB7_install_07000100.exe");
const QString kInstallerPath = QStringLiteral("/wp-content/uploads/2025/08/KELB7_install_07000100.exe");

// Clicks the page's buttons against a local HTTPS server and compares the dialogs, the button
// states and the download folder with what should follow. A check fetches the version text and
// stores the server's version, from which the later download takes its installer name; tests
// either run that check or set the version themselves.
class SettingsUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a running server the fatal failure ends SetUp, and the test body is not run.
        ASSERT_TRUE(server.running());
        kelb::KelbGlobals& g = context.globals;
        g.CfgUpdateHost = server.host();
        g.CfgUpdateDownloadOpt = QStringLiteral("Alternate");
        g.CfgUpdateDownloadPath = downloads.path();
        // The page sits on a settings window, whose other controls a running request disables.
        page = new TSettingsUpdatesPage(context, &window);
        otherControl = new QPushButton(QStringLiteral("Close and Save"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        layout->addWidget(otherControl);
        // The page's connection is given the test server's own certificates so that it accepts the
        // HTTPS connection.
        page->updateConnection.trustedCertificates = server.certificates();
        window.show();
    }
    // Hidden files are listed too, so a leftover partial download under a hidden name would be
    // noticed.
    QStringList files() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden); }
    // The opening lines of a check's message. The local version is fixed at 07000000, and the
    // parameter hides the fixture's server within this function.
    QString head(const char* server) const {
        return QStringLiteral("Version on your computer: 07000000\r\nVersion on the server: %1\r\n\r\n")
            .arg(QLatin1String(server));
    }

    kelb::test::HttpsTestServer server;
    kelb::test::ScriptedDialogs dialogs;
    // Takes the dialogs by construction, so they must be declared before it.
    kelb::AppContext context{dialogs};
    QTemporaryDir downloads;
    // Declared after the context, so the window and the page in it are destroyed first. The page
    // and the button are plain pointers because the window owns them.
    QDialog window;
    TSettingsUpdatesPage* page = nullptr;
    QPushButton* otherControl = nullptr;
};

TEST_F(SettingsUpdatesTest, ACheckWithoutAnUpdateSiteSaysSoAndAsksNobody) {
    context.globals.CfgUpdateHost.clear();
    page->btnCheckUpdates->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgUpdateNoHost});
    // The empty host must be noticed before any request goes out.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(page->btnDownloadUpdate->isEnabled());
}

TEST_F(SettingsUpdatesTest, CheckForUpdatesTellsBothVersionsAndEnablesTheDownloadOnlyForANewerOne) {
    EXPECT_FALSE(page->btnDownloadUpdate->isEnabled());
    EXPECT_FALSE(page->btnInstallUpdate->isEnabled());
    // isVisibleTo(page) asks whether the button would show along with its page, whatever the state
    // of the window around it.
    EXPECT_FALSE(page->btnCancelDownload->isVisibleTo(page));
    EXPECT_FALSE(page->btnDownLoadDebug->isVisibleTo(page));

    // Three versions against the local 07000000: the same one, the older 06000000 and the newer
    // 07000100. Just the last enables the download and sets an installer name.
    server.setFile(kVersionPath, "07000000");
    page->btnCheckUpdates->click();
    EXPECT_EQ(dialogs.texts(), QStringList{head("07000000") + "You are running the latest program version."});
    EXPECT_FALSE(page->btnDownloadUpdate->isEnabled());

    server.setFile(kVersionPath, "06000000");
    dialogs.clearShown();
    page->btnCheckUpdates->click();
    EXPECT_EQ(dialogs.texts(), QStringList{head("06000000") + kelb::kMsgTestVersion});
    EXPECT_FALSE(page->btnDownloadUpdate->isEnabled());
    EXPECT_TRUE(page->InstallerName.isEmpty());

    server.setFile(kVersionPath, "07000100");
    dialogs.clearShown();
    page->btnCheckUpdates->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{head("07000100") +
                          "Click the \"download button\" to download the latest program update."});
    EXPECT_TRUE(page->btnDownloadUpdate->isEnabled());
    EXPECT_EQ(page->InstallerName, kInstaller);
    EXPECT_EQ(context.globals.ServerVersion, "07000100");

    // HTTP status 429 means too many requests; it gets a message of its own, without the two
    // version lines, and one entry in the log.
    server.setRoute(kVersionPath, {{"status", 429}});
    dialogs.clearShown();
    page->btnCheckUpdates->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgUpdate429});
    EXPECT_EQ(context.log.LogLines().filter(QStringLiteral("Updates: ") + kelb::kMsgUpdate429).size(), 1);
}

TEST_F(SettingsUpdatesTest, DownloadsNeedACheckFirstThenSaveTheInstallerWhichCannotBeStartedHere) {
    // Calls the handler directly, since a click on the still disabled button would do nothing.
    page->btnDownloadUpdateClick();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgInvalidDownloadFilename});
    page->showDebugButton();
    EXPECT_TRUE(page->btnDownLoadDebug->isVisibleTo(page));
    dialogs.clearShown();
    page->btnDownLoadDebug->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgCheckForUpdatesFirst});
    // Neither attempt may reach the server while no version is known.
    EXPECT_TRUE(server.requests().isEmpty());

    server.setFile(kVersionPath, "07000100");
    server.setFile(kInstallerPath, QByteArray(400000, 'z'));
    page->btnCheckUpdates->click();
    dialogs.clearShown();
    page->btnDownloadUpdate->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    // Compares the whole content, so a cut-off or altered download fails as well.
    EXPECT_EQ(kelb::test::readFile(downloads.filePath(kInstaller)), QByteArray(400000, 'z'));
    EXPECT_TRUE(page->btnInstallUpdate->isEnabled());
    EXPECT_FALSE(page->btnCancelDownload->isVisibleTo(page));
    EXPECT_TRUE(otherControl->isEnabled());

    page->btnInstallUpdate->click();
    // The message names the full path of the saved installer, and the file must still be there
    // afterwards.
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::InstallNotSupportedMessage(downloads.filePath(kInstaller))});
    EXPECT_TRUE(page->btnDownloadUpdate->isEnabled());
    EXPECT_EQ(files(), QStringList{kInstaller});
}

TEST_F(SettingsUpdatesTest, CancelDownloadLeavesInstallDisabledAndNoFile) {
    // Setting the version by hand replaces the check that a download otherwise needs.
    context.globals.ServerVersion = QStringLiteral("07000100");
    server.setFile(kInstallerPath, QByteArray(3 * 1024 * 1024, 'c'));
    // 3 MiB in pieces of 65536 bytes makes 48 pieces, and the delay leaves time to cancel in the
    // middle.
    server.setRoute(kInstallerPath, {{"chunk", 65536}, {"delay", 0.02}});
    bool cancelled = false;
    bool windowBusy = false;
    bool otherEnabled = true;
    bool cancelVisible = false;
    // The click that starts the download returns only when the download is over, so the cancel has
    // to come from inside it, on a progress signal.
    QObject::connect(page->ProgressBar1, &QProgressBar::valueChanged, page, [&](int value) {
        // Waits until progress has passed a quarter, so that data has really arrived, and acts a
        // single time.
        if (cancelled || value <= page->ProgressBar1->maximum() / 4)
            return;
        cancelled = true;
        // These states exist only while the request runs, so they are noted here and checked after
        // it.
        windowBusy = plat::ui::BusyGuard::busy(&window) && page->busy();
        otherEnabled = otherControl->isEnabled();
        cancelVisible = page->btnCancelDownload->isVisibleTo(page) && page->btnCancelDownload->isEnabled();
        page->btnCancelDownload->click();
    });
    page->showDebugButton();
    page->btnDownLoadDebug->click();
    // Shows that the progress handler got as far as cancelling; otherwise the noted values would
    // mean nothing.
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(windowBusy);
    EXPECT_FALSE(otherEnabled);
    EXPECT_TRUE(cancelVisible);
    EXPECT_TRUE(page->CancelRequested);
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgDownloadCancelled});
    EXPECT_FALSE(page->btnInstallUpdate->isEnabled());
    EXPECT_FALSE(page->btnCancelDownload->isVisibleTo(page));
    EXPECT_TRUE(otherControl->isEnabled());
    EXPECT_FALSE(page->busy());
    // The part already received must be gone as well, hidden files included.
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
