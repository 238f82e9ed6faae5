// The installer download form: fetches the installer of the version the update check found, with progress
// and Cancel.
#include "app/download_updates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kelb_context.h"
#include "app/kelb_utils_forms.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/feedback/feedback.h"
#include "platform/ui/gui_feedback.h"

namespace kelb {

void ShowDownloadProgress(QProgressBar* bar, qint64 received, qint64 total) {
    constexpr int kSteps = 1000;
    if (total <= 0) {
        bar->setRange(0, 0);
        return;
    }
    bar->setRange(0, kSteps);
    bar->setValue(int(std::clamp<qint64>(received * kSteps / total, 0, kSteps)));
}

} // namespace kelb

TfrmDownloadUpdates::TfrmDownloadUpdates(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {
    setObjectName(QStringLiteral("frmDownloadUpdates"));
    setWindowTitle(QStringLiteral("Download updates"));
    // No border icons: the form is left by its buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(true);
    ProgressBar1->hide();
    btnCancel = kelb::newNonDefaultButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    btnInstall = kelb::newNonDefaultButton(QStringLiteral("btnInstall"), QStringLiteral("Install"), this);
    btnClose = kelb::newNonDefaultButton(QStringLiteral("btnClose"), QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnInstall);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(ProgressBar1);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 160);

    connect(btnCancel, &QPushButton::clicked, this, &TfrmDownloadUpdates::btnCancelClick);
    connect(btnInstall, &QPushButton::clicked, this, &TfrmDownloadUpdates::btnInstallClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmDownloadUpdates::btnCloseClick);
    FormCreate();
}

TfrmDownloadUpdates::~TfrmDownloadUpdates() = default;

void TfrmDownloadUpdates::FormCreate() {
    installHelp();
}

void TfrmDownloadUpdates::FormShow() {
    CancelRequested = false;
    btnInstall->setEnabled(false);
    btnClose->setEnabled(false);
    // The download starts once the form is on the screen, from the event loop; a queued call
    // rather than the window's activation, which a window manager may withhold.
    QTimer::singleShot(0, this, &TfrmDownloadUpdates::FormActivate);
}

void TfrmDownloadUpdates::FormActivate() {
    if (mActivated)
        return;
    mActivated = true;
    DownloadUpdate();
}

void TfrmDownloadUpdates::DownloadUpdate() {
    kelb::KelbGlobals& g = mContext.globals;
    // However it ends, the form can be left, and there is nothing more to cancel.
    const auto ended = qScopeGuard([this] {
        mEnded = true;
        btnCancel->setEnabled(false);
        btnClose->setEnabled(true);
    });
    guarded([&] {
        kelb::DownloadResult result;
        bool fetched = false;
        // The whole command is the form's run, from the events waiting as the form appeared (a
        // Cancel clicked then) to the last byte: only Cancel and the progress are usable meanwhile.
        run({.keepEnabled = {btnCancel, ProgressBar1, lblInfo}}, [&](plat::ui::GuiFeedback& transfer) {
            transfer.pumpNow();
            if (CancelRequested)
                return;
            if (!kelb::IsVersionText(g.ServerVersion.toLatin1())) {
                mContext.dialogs.showMessage(QLatin1String(kelb::kMsgInvalidDownloadFilename));
                return;
            }
            InstallerName = kelb::InstallerNameFor(g.ServerVersion);
            const std::optional<QString> folder =
                kelb::StartInstallerDownload(g, InstallerName, mContext.log, mContext.dialogs);
            if (!folder)
                return;
            InstallFolder = *folder;
            kelb::ShowDownloadProgress(ProgressBar1, 0, 1);
            ProgressBar1->show();
            lblInfo->setText(QStringLiteral("Downloading %1 to %2").arg(InstallerName, InstallFolder));
            result = kelb::DownloadInstaller(
                g.CfgUpdateHost, InstallerName, InstallFolder, updateConnection,
                [this](qint64 received, qint64 total) {
                    kelb::ShowDownloadProgress(ProgressBar1, received, total);
                },
                &transfer);
            fetched = true;
        });
        if (!fetched)
            return;
        if (result.outcome == kelb::DownloadOutcome::Saved) {
            btnInstall->setEnabled(true);
            g.DownloadCompleted = true;
        }
        kelb::RecordDownload(result, mContext.log, mContext.dialogs,
                             [this](const QString& line) { lblInfo->setText(line); });
    });
}

void TfrmDownloadUpdates::btnCancelClick() {
    guarded([&] {
        mContext.globals.DownloadCompleted = false;
        CancelRequested = true;
        // The transfer stops at once, not only after the message below is answered.
        cancelRun();
        btnClose->setEnabled(true);
        btnCancel->setEnabled(false);
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgDownloadCancelled));
    });
}

void TfrmDownloadUpdates::btnInstallClick() {
    guarded([&] {
        mContext.log.WriteDebugLog(QStringLiteral("User Selected to install updates"));
        const QString message = kelb::InstallNotSupportedMessage(InstallFolder + InstallerName);
        mContext.log.WriteDebugLog(QStringLiteral("Updates: ") + message);
        mContext.dialogs.showMessage(message);
    });
}

void TfrmDownloadUpdates::btnCloseClick() {
    if (mayClose())
        accept();
}

bool TfrmDownloadUpdates::closeAllowed() {
    // The download runs on the stack of this form's handler: the form must outlive it.
    return !downloading() && btnClose->isEnabled();
}
