// The resource videos form: the training videos looked for in the program folder, opened with the
// system's player.
#include "app/resources.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kelb_context.h"
#include "platform/dialogs/dialog_service.h"

// The list is filled from a fixed set of names, not by scanning the disk, so it can show a video
// whose file is absent. The file is looked for when Play is pressed: btnPlayClick joins the
// program folder, "Resources/" and the selected text, checks that the result is a file and hands
// it to openUrl. FormShow refills the list and selects the first row.
TfrmResources::TfrmResources(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {
    setObjectName(QStringLiteral("frmResources"));
    setWindowTitle(QStringLiteral("Resource Files"));
    // A replacement must return true when the document was handed over, because btnPlayClick turns
    // false into the "No application" message.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    Label1 = new QLabel(QStringLiteral("Available Videos"), this);
    lstVideos = new QListWidget(this);
    lstVideos->setObjectName(QStringLiteral("lstVideos"));
    btnPlay = new QPushButton(
        QStringLiteral(
            "Play Video (using the Windows Media Player or any App Associated with the MP4 format)"),
        this);
    btnPlay->setObjectName(QStringLiteral("btnPlay"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPlay);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lstVideos);
    layout->addLayout(buttons);
    resize(640, 300);

    connect(btnPlay, &QPushButton::clicked, this, &TfrmResources::btnPlayClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmResources::btnCloseClick);
    FormCreate();
}

TfrmResources::~TfrmResources() = default;

// A name here is both the text of a row and the file name under "Resources", so it must match the
// file on disk to the letter. The order is that of the rows.
QStringList TfrmResources::videoFileNames() {
    return {QStringLiteral("KELB_01_Creating Projects and Scenarios.mp4"),
            QStringLiteral("KELB_02_Importing from Map.mp4"),
            QStringLiteral("KELB_03_Final Calculations.mp4"),
            QStringLiteral("KELB_04_Dynamic Calculations.mp4"),
            QStringLiteral("KELB_05_Calibrations and Slope Parameter.mp4")};
}

void TfrmResources::FormCreate() {
    installHelp(6250);
}

void TfrmResources::FormShow() {
    // Without the clear, a second show would append the names again and list ten rows.
    lstVideos->clear();
    lstVideos->addItems(videoFileNames());
    lstVideos->setCurrentRow(0);
}

void TfrmResources::btnPlayClick() {
    guarded([&] {
        QListWidgetItem* item = lstVideos->currentItem();
        // Current and selected are separate states in Qt: Ctrl+click can deselect a row that stays
        // the current one, so testing for null alone would play a row that no longer looks chosen.
        if (item == nullptr || !item->isSelected()) {
            mContext.dialogs.showMessage(QStringLiteral("Item not selected"));
            return;
        }
        // The path goes to the desktop as a file URL: no quoting, no shell.
        const QString path =
            QDir(mContext.programFolder).filePath(QStringLiteral("Resources/") + item->text());
        // The desktop reports neither a missing file nor a missing player to the user: the form does.
        if (!QFileInfo(path).isFile()) {
            mContext.log.LogAndShowMessage(QStringLiteral("The video was not found: ") + path);
            return;
        }
        if (!openUrl(QUrl::fromLocalFile(path)))
            mContext.log.LogAndShowMessage(
                QStringLiteral("No application could be started to play the video (a video player is "
                               "needed):\r\n") +
                path);
    });
}

void TfrmResources::btnCloseClick() {
    close();
}
