// The installer download form: fetches the installer of the version the update check found, with progress
// and Cancel.
#pragma once

#include <QString>

#include "app/download_updates_core.h"
#include "app/form_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelb {
struct AppContext;
}

namespace kelb {
/// Shows \p received bytes of an installer against its size \p total in \p bar, in steps of a
/// thousandth; a size the site does not tell (0 or less) makes the bar a busy indicator.
void ShowDownloadProgress(QProgressBar* bar, qint64 received, qint64 total);
} // namespace kelb

/// "Download updates": once shown, downloads "KELB7_install_" + `ServerVersion` + ".exe" from the
/// update site into the installer folder of the settings, showing the progress; "Cancel" stops it
/// and keeps nothing. "Install" (enabled once the installer is saved) says that the installer
/// cannot be started on this system. The form has no close box: it is left by "Close", which is
/// enabled once the download has ended. Sets `DownloadCompleted` when the installer was saved.
class TfrmDownloadUpdates : public kelb::FormDialog {
public:
    explicit TfrmDownloadUpdates(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmDownloadUpdates() override;

    QLabel* lblInfo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnInstall = nullptr;
    QPushButton* btnClose = nullptr;

    /// How the update site is reached (tests trust their own server's certificate here).
    kelb::UpdateConnection updateConnection;

    QString InstallerName;
    QString InstallFolder;
    bool CancelRequested = false;

    void FormCreate();
    void FormShow() override;
    /// Runs DownloadUpdate the first time it is called after the form was shown.
    void FormActivate();
    void btnCancelClick();
    void btnInstallClick();
    void btnCloseClick();
    void DownloadUpdate();

    /// True while the download command runs (from its start to the installer's last byte).
    bool downloading() const { return running(); }
    /// True once DownloadUpdate has run to its end (saved, cancelled or failed).
    bool downloadEnded() const { return mEnded; }

protected:
    /// Not while the installer is fetched, nor while "Close" is disabled.
    bool closeAllowed() override;

private:
    bool mActivated = false;
    bool mEnded = false;
};
