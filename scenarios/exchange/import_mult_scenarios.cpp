// "Import Multiple Scenarios from ASCII Files": imports chosen scenario files into the current project.
#include "scenarios/exchange/import_mult_scenarios.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/kelb_context.h"
#include "app/kelb_utils_forms.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/ui/window_size.h"
#include "platform/ui/gui_feedback.h"
#include "scenarios/exchange/import_mult_scenarios_core.h"
#include "scenarios/exchange/krel_exchange_core.h"

// Lets the user pick scenario files into a memo and imports them one after another. The memo is
// the store of the list: the picker writes one path per line, and the import splits the text back
// into paths. The constructor puts in an importer of the form's own when the link brings none.
// Each file is imported under its own guard, and a closing message gives the count and the files
// that failed.
TfrmImportMultScenarios::TfrmImportMultScenarios(kelb::AppContext& context, kelb::ScenarioExchangeLink link,
                                                 QWidget* parent)
    : ScenarioFilesDialog(context, std::move(link), "frmImportMultScenarios",
                          "Import Multiple Scenarios from ASCII Files", parent) {
    createControls();
    wireEvents();
    // The form's own exchange gets neither label nor memo. With Memo1 passed in, an import's
    // failure text would be appended to the list of files and later be read as a path.
    if (!mLink.ImportKrelFile) {
        mOwnExchange = std::make_unique<kelb::KrelExchange>(mContext, this, nullptr, nullptr);
        mLink.ImportKrelFile = [this](const QString& file) { return mOwnExchange->ImportKrelFile(file); };
    }
    FormCreate();
}

TfrmImportMultScenarios::~TfrmImportMultScenarios() = default;

void TfrmImportMultScenarios::createControls() {
    auto* lblFolder = new QLabel(QStringLiteral("Import Folder"), this);
    edtImportFolder = new QLineEdit(this);
    edtImportFolder->setObjectName(QStringLiteral("edtImportFolder"));
    btnSelectExportFolder = new QPushButton(QStringLiteral("Select Import Folder and Files"), this);
    btnSelectExportFolder->setObjectName(QStringLiteral("btnSelectExportFolder"));
    auto* lblFiles = new QLabel(QStringLiteral("List of Files to be Imported"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The import takes each line as a path, so typing must not change the text.
    Memo1->setReadOnly(true);
    btnExportSelected = new QPushButton(QStringLiteral("Import Selected Scenario Files"), this);
    btnExportSelected->setObjectName(QStringLiteral("btnExportSelected"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* top = new QVBoxLayout(this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(lblFolder);
    folderRow->addWidget(edtImportFolder, 1);
    top->addLayout(folderRow);
    top->addWidget(btnSelectExportFolder, 0, Qt::AlignLeft);
    top->addWidget(lblFiles);
    top->addWidget(Memo1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnExportSelected);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    top->addLayout(bottom);
    plat::ui::openAtDesignSize(*this, QSize(720, 480));
}

void TfrmImportMultScenarios::wireEvents() {
    connect(btnSelectExportFolder, &QPushButton::clicked, this,
            &TfrmImportMultScenarios::btnSelectExportFolderClick);
    connect(btnExportSelected, &QPushButton::clicked, this, &TfrmImportMultScenarios::btnExportSelectedClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmImportMultScenarios::btnCloseClick);
    Memo1->installEventFilter(this);
}

void TfrmImportMultScenarios::FormShow() {
    edtImportFolder->setText(mContext.globals.UserDir);
    Memo1->clear();
}

void TfrmImportMultScenarios::btnSelectExportFolderClick() {
    guarded([&] {
        // The old list goes before the dialog opens, so a dialog that returns no files leaves the
        // list empty.
        Memo1->clear();
        const QString folder = edtImportFolder->text().trimmed();
        const QStringList files = mContext.dialogs.openFileNames(
            QLatin1String(kelb::kImportFilesTitle), QFileInfo(folder).isDir() ? folder : QString(),
            QLatin1String(kelb::krel::kExchangeFilter));
        for (const QString& f : files)
            Memo1->appendPlainText(f);
    });
}

void TfrmImportMultScenarios::btnExportSelectedClick() {
    guarded([&] {
        QStringList files = Memo1->toPlainText().split(QLatin1Char('\n'));
        // Splitting an empty text gives one empty string, so this loop is what makes an empty memo
        // count as no files. A blank line between two paths stays, which keeps index i equal to
        // the memo line; it ends up among the failed ones.
        while (!files.isEmpty() && files.last().trimmed().isEmpty())
            files.removeLast();
        if (files.isEmpty()) {
            mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgFilesNotSelected));
            return;
        }
        int imported = 0;
        QStringList failed;
        // Memo1 stays enabled because SelectMemoLine gives it the focus, which a disabled widget
        // cannot take.
        run({.keepEnabled = {Memo1}, .waitCursor = true}, [&](plat::ui::GuiFeedback& view) {
            for (int i = 0; i < files.size(); ++i) {
                const QString file = files[i].trimmed();
                // Stays false when the file is missing or the import throws before it answers, so
                // both cases land in the failed list.
                bool ok = false;
                // A file that fails shows its own messages; the next one is still imported.
                if (QFileInfo::exists(file))
                    guarded([&] { ok = mLink.ImportKrelFile(file); });
                if (ok)
                    ++imported;
                else
                    failed << file;
                SelectMemoLine(Memo1, i);
                view.keepAlive();
            }
        });
        mContext.log.LogAndShowMessage(kelb::scenarioFilesImportedMessage(imported, failed));
    });
}

// A text block is one line of the memo even when it wraps over several rows on screen, so the
// index is the position in the split list.
void TfrmImportMultScenarios::SelectMemoLine(QPlainTextEdit* memo, int index) {
    if (!memo || index < 0 || index >= memo->document()->blockCount())
        return;
    const QPlainTextEdit::LineWrapMode wrap = memo->lineWrapMode();
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QTextBlock block = memo->document()->findBlockByNumber(index);
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    memo->setLineWrapMode(wrap);
    memo->setFocus();
}
