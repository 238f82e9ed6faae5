// The resource videos form: the training videos looked for in the program folder, opened with the
// system's player.
#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

#include "app/form_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kelb {
struct AppContext;
}

/// "Resource Files": lists the five training videos and opens the chosen one from the folder
/// "Resources" under the program folder with the application associated with MP4 files. A video
/// that is not there, or one that no application could be started for, is reported in a box and
/// in the log.
class TfrmResources : public kelb::FormDialog {
public:
    explicit TfrmResources(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmResources() override;

    QLabel* Label1 = nullptr;
    QListWidget* lstVideos = nullptr;
    QPushButton* btnPlay = nullptr;
    QPushButton* btnClose = nullptr;

    /// Opens a document; QDesktopServices::openUrl unless a test replaces it.
    std::function<bool(const QUrl&)> openUrl;

    /// The five video file names, in their order.
    static QStringList videoFileNames();

    void FormCreate();
    void FormShow() override;
    void btnPlayClick();
    void btnCloseClick();
};
