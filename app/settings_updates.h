// The update commands of the settings form's "Updates" page: check, download, install, cancel.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "app/download_updates_core.h"

class QProgressBar;
class QPushButton;

namespace plat::ui {
class RunHost;
}
namespace kelb {
struct AppContext;
}

/// The buttons "Check for Updates", "Download Update", "Install Update", "Cancel Download" and the
/// hidden "Download Update Debug (Hidden)" with the download's progress bar, as the settings form
/// shows them on its "Updates" page below the update settings. A request is a run of the window
/// holding the page (plat::ui::RunHost::of()): every other control of that window is disabled
/// except "Cancel Download", and the window refuses to close meanwhile.
/// `InstallerName` keeps its value for the page's lifetime, so a later "Download Update" needs no
/// new check.
class TSettingsUpdatesPage : public QWidget {
public:
    explicit TSettingsUpdatesPage(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TSettingsUpdatesPage() override;

    QPushButton* btnCheckUpdates = nullptr;
    QPushButton* btnDownloadUpdate = nullptr;
    QPushButton* btnInstallUpdate = nullptr;
    QPushButton* btnCancelDownload = nullptr;
    QPushButton* btnDownLoadDebug = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    /// How the update site is reached (tests trust their own server's certificate here).
    kelb::UpdateConnection updateConnection;

    QString InstallerName;
    QString InstallFolder;
    bool CancelRequested = false;

    /// The settings form's show, for this page: "Download Update" and "Install Update" disabled.
    void FormShow();
    /// F11 on the settings form: shows "Download Update Debug (Hidden)".
    void showDebugButton();
    /// True while a check or a download runs.
    bool busy() const;

    void btnCheckUpdatesClick();
    void btnDownloadUpdateClick();
    void btnDownLoadDebugClick();
    void btnInstallUpdateClick();
    void btnCancelDownloadClick();

private:
    /// Steps 2 to 5 of a download: the folder, the transfer, the outcome.
    void downloadInstaller();
    /// The runs of the window holding the page.
    plat::ui::RunHost& runs() const;
    /// Runs \p body inside the page's handler boundary, as a form's guarded() does: an error is
    /// logged and shown as "Error: " + message, a plat::Abort ends it silently. Answers true when
    /// the body completed.
    bool guarded(const std::function<void()>& body);

    kelb::AppContext& mContext;
    QString mSavedInstaller;
};
