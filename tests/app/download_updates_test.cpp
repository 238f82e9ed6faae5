// The installer download form against a local HTTPS server: a download that completes, one cancelled
// halfway, one that fails its checksum, an alternate folder that is missing, and Install.
#include "app/download_updates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/kelb_context.h"
#include "platform/ui/busy_guard.h"
#include "tests/support/https_test_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_files.h"

namespace {

const QString kInstaller = QStringLiteral("KELB7_install_07000100.exe");
const QString kInstallerPath = QStringLiteral("/wp-content/uploads/2025/08/KELB7_install_07000100.exe");

class DownloadFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(downloads.isValid());
        bytes = QByteArray(3 * 1024 * 1024, 'k');
        server.setFile(kInstallerPath, bytes);
        kelb::KelbGlobals& g = context.globals;
        g.CfgUpdateHost = server.host();
        g.ServerVersion = QStringLiteral("07000100");
        g.CfgUpdateDownloadOpt = QStringLiteral("Alternate");
        g.CfgUpdateDownloadPath = downloads.path();
        form = std::make_unique<TfrmDownloadUpdates>(context);
        form->updateConnection.trustedCertificates = server.certificates();
    }

    /// Shows the form as the main form does and waits until its download has ended.
    void showAndWait() {
        form->show();
        EXPECT_FALSE(form->btnClose->isEnabled());
        EXPECT_FALSE(form->btnInstall->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->downloadEnded(); }, 30000));
    }
    QStringList files() const { return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden); }

    kelb::test::HttpsTestServer server;
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context{dialogs};
    QTemporaryDir downloads;
    QByteArray bytes;
    std::unique_ptr<TfrmDownloadUpdates> form;
};

TEST_F(DownloadFormTest, ShownItDownloadsTheInstallerThenOffersInstallWhichIsNotSupportedHere) {
    EXPECT_EQ(form->windowTitle(), "Download updates");
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form->ProgressBar1->isVisibleTo(form.get()));
    showAndWait();
    EXPECT_TRUE(form->ProgressBar1->isVisibleTo(form.get()));
    EXPECT_EQ(form->ProgressBar1->value(), form->ProgressBar1->maximum());
    EXPECT_EQ(kelb::test::readFile(downloads.filePath(kInstaller)), bytes);
    EXPECT_EQ(files(), QStringList{kInstaller});
    EXPECT_TRUE(context.globals.DownloadCompleted);
    EXPECT_EQ(form->InstallerName, kInstaller);
    EXPECT_EQ(form->InstallFolder, downloads.path() + "/");
    EXPECT_TRUE(form->btnInstall->isEnabled());
    EXPECT_FALSE(form->btnCancel->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // Install says why it cannot start the installer; the form stays and nothing is fetched again.
    const int requests = int(server.requests().size());
    form->btnInstall->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::InstallNotSupportedMessage(downloads.filePath(kInstaller))});
    EXPECT_TRUE(dialogs.texts().value(0).contains("not supported on this system"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_TRUE(context.log.LogLines().filter("User Selected to install updates").size() == 1);
    form->btnClose->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(DownloadFormTest, CancelStopsTheDownloadAndKeepsNothing) {
    server.setRoute(kInstallerPath, {{"chunk", 65536}, {"delay", 0.02}});
    // The download runs inside the event processing that shows the form; the test acts from the
    // progress it reports, as a user watching the bar would.
    bool cancelled = false;
    bool downloadingThen = false;
    bool installEnabledThen = true;
    bool visibleAfterClose = false;
    QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged, form.get(), [&](int value) {
        if (cancelled || value <= form->ProgressBar1->maximum() / 4)
            return;
        cancelled = true;
        downloadingThen = form->downloading();
        installEnabledThen = form->btnInstall->isEnabled();
        form->close();
        visibleAfterClose = form->isVisible();
        form->btnCancel->click();
    });
    // The Cancel handler enables Close; while the run lasts (its message is shown) Close stays out
    // of use all the same, and comes into use as the run ends.
    bool runningAtMessage = false, closeUsableAtMessage = true;
    dialogs.onMessage = [&](const QString&) {
        runningAtMessage = form->downloading();
        closeUsableAtMessage = form->btnClose->isEnabled();
    };
    showAndWait();
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(runningAtMessage);
    EXPECT_FALSE(closeUsableAtMessage);
    EXPECT_TRUE(downloadingThen);
    EXPECT_FALSE(installEnabledThen);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgDownloadCancelled});
    EXPECT_LT(form->ProgressBar1->value(), form->ProgressBar1->maximum());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(context.globals.DownloadCompleted);
    EXPECT_TRUE(form->CancelRequested);
    EXPECT_FALSE(form->btnInstall->isEnabled());
    EXPECT_FALSE(form->btnCancel->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());
}

// The form takes the events waiting before its download (a Cancel clicked as it appeared) as part
// of its run: the rest of the form is out of use meanwhile, and that Cancel fetches nothing.
TEST_F(DownloadFormTest, ACancelBeforeTheDownloadBeginsIsTakenInsideTheRunAndFetchesNothing) {
    bool clicked = false, busyThen = false;
    form->show();
    QTimer::singleShot(0, form.get(), [&] {
        clicked = true;
        busyThen = plat::ui::BusyGuard::busy(form.get());
        form->btnCancel->click();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->downloadEnded(); }, 30000));
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(busyThen);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgDownloadCancelled});
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(context.globals.DownloadCompleted);
    EXPECT_FALSE(form->btnInstall->isEnabled());
    EXPECT_FALSE(form->btnCancel->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());
}

TEST_F(DownloadFormTest, AnInstallerThatFailsItsChecksumIsRefusedAndDeleted) {
    server.setFile(kInstallerPath + ".sha256",
                   QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex());
    showAndWait();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::VerificationFailedMessage(kInstaller)});
    EXPECT_EQ(dialogs.shown().at(0).kind, kelb::test::ScriptedDialogs::Shown::Kind::Error);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(context.globals.DownloadCompleted);
    EXPECT_FALSE(form->btnInstall->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());
}

TEST_F(DownloadFormTest, AMissingAlternateFolderEndsBeforeAnythingIsFetched) {
    context.globals.CfgUpdateDownloadPath = downloads.filePath("gone");
    showAndWait();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgInvalidDownloadFolder});
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(form->btnInstall->isEnabled());
    EXPECT_TRUE(form->btnClose->isEnabled());

    // A failed request is an error box "Error " + what happened.
    form = std::make_unique<TfrmDownloadUpdates>(context);
    form->updateConnection.trustedCertificates = server.certificates();
    context.globals.CfgUpdateDownloadPath = downloads.path();
    server.setRoute(kInstallerPath, {{"status", 403}});
    dialogs.clearShown();
    showAndWait();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, kelb::test::ScriptedDialogs::Shown::Kind::Error);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Error The download of " + kInstaller + " failed"));
    EXPECT_TRUE(files().isEmpty());
}

} // namespace
