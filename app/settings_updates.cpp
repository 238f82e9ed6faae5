// The update commands of the settings form's "Updates" page: check, download, install, cancel.
#include "app/settings_updates.h"

#include <QDateTime>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include "app/download_updates.h"
#include "app/kelb_context.h"
#include "app/kelb_utils_forms.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/feedback/feedback.h"
#include "platform/ui/run_host.h"

// Lets the user check for, download and install a program update from one page, with each command
// wrapped in guarded(). A check that finds a newer version enables the download and sets
// `InstallerName`; downloadInstaller() then fetches that file and, once it is saved, enables the
// install command and keeps the file's name in `mSavedInstaller`. Checks and downloads go through
// the RunHost of the window holding the page, and that is also where a cancel is sent. The
// constructor builds the controls and ends with FormShow(), so a new page starts with download and
// install disabled.
TSettingsUpdatesPage::TSettingsUpdatesPage(kelb::AppContext& context, QWidget* parent)
    : QWidget(parent), mContext(context) {
    setObjectName(QStringLiteral("SettingsUpdatesPage"));
    btnCheckUpdates = kelb::newNonDefaultButton(QStringLiteral("btnCheckUpdates"),
                                                QStringLiteral("Check for Updates"), this);
    btnDownloadUpdate = kelb::newNonDefaultButton(QStringLiteral("btnDownloadUpdate"),
                                                  QStringLiteral("Download Update"), this);
    btnInstallUpdate =
        kelb::newNonDefaultButton(QStringLiteral("btnInstallUpdate"), QStringLiteral("Install Update"), this);
    btnCancelDownload = kelb::newNonDefaultButton(QStringLiteral("btnCancelDownload"),
                                                  QStringLiteral("Cancel Download"), this);
    btnDownLoadDebug = kelb::newNonDefaultButton(QStringLiteral("btnDownLoadDebug"),
                                                 QStringLiteral("Download Update Debug (Hidden)"), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 1000);
    // These three appear on demand: downloadInstaller() shows the cancel button and the bar,
    // showDebugButton() the debug button.
    btnCancelDownload->hide();
    btnDownLoadDebug->hide();
    ProgressBar1->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(btnCheckUpdates, 0, 0);
    layout->addWidget(btnDownloadUpdate, 0, 1);
    layout->addWidget(btnInstallUpdate, 0, 2);
    layout->addWidget(btnCancelDownload, 0, 3);
    layout->addWidget(ProgressBar1, 1, 0, 1, 4);
    layout->addWidget(btnDownLoadDebug, 2, 0, 1, 2);

    connect(btnCheckUpdates, &QPushButton::clicked, this, &TSettingsUpdatesPage::btnCheckUpdatesClick);
    connect(btnDownloadUpdate, &QPushButton::clicked, this, &TSettingsUpdatesPage::btnDownloadUpdateClick);
    connect(btnDownLoadDebug, &QPushButton::clicked, this, &TSettingsUpdatesPage::btnDownLoadDebugClick);
    connect(btnInstallUpdate, &QPushButton::clicked, this, &TSettingsUpdatesPage::btnInstallUpdateClick);
    connect(btnCancelDownload, &QPushButton::clicked, this, &TSettingsUpdatesPage::btnCancelDownloadClick);
    FormShow();
}

TSettingsUpdatesPage::~TSettingsUpdatesPage() = default;

plat::ui::RunHost& TSettingsUpdatesPage::runs() const {
    // Looked up on each call instead of being stored, so it is the host of the window that holds
    // the page at that moment.
    return plat::ui::RunHost::of(this);
}

bool TSettingsUpdatesPage::guarded(const std::function<void()>& body) {
    // A `return` inside a body leaves only that body, so the early exits in the click handlers
    // count as completed, not as errors.
    return kelb::MakeHandlerBoundary(mContext).run(body);
}

bool TSettingsUpdatesPage::busy() const {
    return runs().running();
}

void TSettingsUpdatesPage::FormShow() {
    // Only the buttons are reset. `InstallerName` and `mSavedInstaller` keep their values, but the
    // buttons stay disabled until a new check or download enables them.
    btnInstallUpdate->setEnabled(false);
    btnDownloadUpdate->setEnabled(false);
}

void TSettingsUpdatesPage::showDebugButton() {
    btnDownLoadDebug->show();
}

void TSettingsUpdatesPage::btnCheckUpdatesClick() {
    guarded([&] {
        kelb::VersionCheckResult result;
        // The result is filled in through a reference and read right after run() returns. The
        // empty options keep no control enabled, so a check offers no cancel button.
        runs().run({}, [&](plat::ui::GuiFeedback& check) {
            result = kelb::CheckServerVersion(mContext.globals.CfgUpdateHost, kelb::LocalVersionText(),
                                              updateConnection, QDateTime::currentDateTime(), &check);
        });
        // Called for every outcome, before the filtering below, so failed checks are recorded too.
        // It receives the globals from which `ServerVersion` is read further down.
        const bool newer = kelb::RecordVersionCheck(result, mContext.globals, mContext.log, mContext.dialogs);
        if (result.outcome == kelb::VersionCheckOutcome::NoHost) {
            mContext.dialogs.showMessage(QLatin1String(kelb::kMsgUpdateNoHost));
            return;
        }
        // Only a completed comparison of versions has a result to announce; any other outcome ends
        // here without a further message from this handler.
        if (result.outcome != kelb::VersionCheckOutcome::Newer &&
            result.outcome != kelb::VersionCheckOutcome::Same &&
            result.outcome != kelb::VersionCheckOutcome::Older)
            return;
        mContext.dialogs.showMessage(kelb::VersionCheckMessage(result));
        if (newer) {
            btnDownloadUpdate->setEnabled(true);
            // The name is built from the version in the globals, the same source the debug command
            // uses, so both ask for the same file after one check.
            InstallerName = kelb::InstallerNameFor(mContext.globals.ServerVersion);
        }
    });
}

void TSettingsUpdatesPage::btnDownloadUpdateClick() {
    guarded([&] {
        // The name stays empty until a check found a newer version or the debug command set it;
        // without it there is no file to ask for.
        if (InstallerName.isEmpty()) {
            mContext.dialogs.showMessage(QLatin1String(kelb::kMsgInvalidDownloadFilename));
            return;
        }
        downloadInstaller();
    });
}

void TSettingsUpdatesPage::btnDownLoadDebugClick() {
    guarded([&] {
        // The debug command skips the test for "newer" but still needs a version to build the file
        // name from, and that takes an earlier check.
        if (mContext.globals.ServerVersion.isEmpty()) {
            mContext.dialogs.showMessage(QLatin1String(kelb::kMsgCheckForUpdatesFirst));
            return;
        }
        // Whether or not that version is newer: the hidden command fetches what the site offers.
        InstallerName = kelb::InstallerNameFor(mContext.globals.ServerVersion);
        downloadInstaller();
    });
}

void TSettingsUpdatesPage::downloadInstaller() {
    const std::optional<QString> folder =
        kelb::StartInstallerDownload(mContext.globals, InstallerName, mContext.log, mContext.dialogs);
    // No folder means the download does not start. Returning here leaves the buttons, the progress
    // bar and any earlier saved installer as they were.
    if (!folder)
        return;
    InstallFolder = *folder;
    // The bar is set to 0 of 1 before it is shown, so it does not start with what an earlier
    // download left; a total of 1 avoids a zero total.
    kelb::ShowDownloadProgress(ProgressBar1, 0, 1);
    ProgressBar1->show();
    // Cleared for each download, so that a cancel of the previous one does not carry over.
    CancelRequested = false;
    btnCancelDownload->show();
    btnCancelDownload->setEnabled(true);
    kelb::DownloadResult result;
    {
        // The inner block ends the guard before the outcome is reported, so the cancel button is
        // already gone when a message box opens. The guard also runs when the transfer throws.
        const auto done = qScopeGuard([this] {
            btnCancelDownload->hide();
            ProgressBar1->setValue(0);
        });
        // The cancel button must be listed here, otherwise the run would disable the one control
        // that can stop it.
        runs().run({.keepEnabled = {btnCancelDownload, ProgressBar1}}, [&](plat::ui::GuiFeedback& transfer) {
            result = kelb::DownloadInstaller(
                mContext.globals.CfgUpdateHost, InstallerName, InstallFolder, updateConnection,
                [this](qint64 received, qint64 total) {
                    kelb::ShowDownloadProgress(ProgressBar1, received, total);
                },
                &transfer);
        });
    }
    const bool saved = result.outcome == kelb::DownloadOutcome::Saved;
    // A failed or cancelled download also disables an install that an earlier one had enabled, and
    // the name below is cleared with it. Button and name therefore agree after each finished run.
    btnInstallUpdate->setEnabled(saved);
    mSavedInstaller = saved ? result.fileName : QString();
    kelb::RecordDownload(result, mContext.log, mContext.dialogs);
    // "Cancel Download" says nothing itself (the download form's "Cancel" does).
    if (result.outcome == kelb::DownloadOutcome::Canceled)
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgDownloadCancelled));
}

void TSettingsUpdatesPage::btnInstallUpdateClick() {
    guarded([&] {
        btnDownloadUpdate->setEnabled(false);
        // The guard enables the download button again even if the log or the message box throws.
        const auto again = qScopeGuard([this] { btnDownloadUpdate->setEnabled(true); });
        const QString message = kelb::InstallNotSupportedMessage(mSavedInstaller);
        mContext.log.WriteDebugLog(QStringLiteral("Updates: ") + message);
        mContext.dialogs.showMessage(message);
    });
}

void TSettingsUpdatesPage::btnCancelDownloadClick() {
    CancelRequested = true;
    // Only asks the run to stop. downloadInstaller() is still waiting in run() and does the
    // tidying up and the "cancelled" message once the run has ended.
    runs().cancel();
}
