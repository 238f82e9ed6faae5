// "Import Grid Points - Tolvane Grid".
#include "scenarios/imports/import_grid_points_tolvane.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/datamod.h"
#include "app/import_form_pages.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calc/tolvane_grid_help.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/ui/window_size.h"
#include "platform/error.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/imports/import_grid_points_tolvane_core.h"
#include "scenarios/scenarios.h"

namespace tv = kelb::tolvane_import;

namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The help page's text, line by line: the notes, the file's header lines, the node lines and the
// annotated example.
const char* const kHelpNotes[] = {
    "This routine imports a Tolvane Grid file to the selected KELB Scenario Grid.",
    "",
    "Notes: ",
    "a) The imported GRID file should be in ASCII format:",
    "b) There are no other options to set before import as a Tolvane Grid file has a well defined format. ",
    "c) The current scenario and grid code is displayed on the title bar of the import window.",
    "d) The name of the currently selected file for import is displayed below the grid.",
    "e) Errors during data import are logged.",
    "",
};

const char* const kHelpNodeLines[] = {
    "The rest of the lines are the Z values of the grid intersects starting from the lower left moving in "
    "the left "
    "to right direction and ending at the upper right. ",
    "If the intersect has no value, the letter 'N' is saved instead of the Z value for Null values. ",
    "",
};

} // namespace

// The order matters: createControls makes the buttons that connect needs, and FormCreate runs
// last, on a form whose controls all exist. The click handlers are plain methods behind lambdas,
// so they can also be called directly.
TfrmImportGridPointsTolvane::TfrmImportGridPointsTolvane(kelb::AppContext& context, QWidget* parent)
    : kelb::FileFormDialog(context, parent) {
    setObjectName(s("frmImportGridPointsTolvane"));
    setWindowTitle(s("Import Grid Points - Tolvane Grid"));
    createControls();
    connect(btnSelectFile, &QPushButton::clicked, this, [this] { btnSelectFileClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    FormCreate();
}

// Builds the three pages in tab order: grid, help, debug. The widgets have Qt parents that delete
// them, so the member pointers only refer to them and own nothing.
void TfrmImportGridPointsTolvane::createControls() {
    plat::ui::openAtDesignSize(*this, QSize(760, 560));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    layout->addWidget(PageControl1);

    tabGrid = new QWidget(PageControl1);
    tabGrid->setObjectName(s("tabGrid"));
    auto* grid = new QVBoxLayout(tabGrid);
    memGridFile = new QPlainTextEdit(tabGrid);
    memGridFile->setObjectName(s("memGridFile"));
    memGridFile->setReadOnly(true);
    // Without wrapping, one line on screen is one line of the file, which makes a line number from
    // an error message easy to find.
    memGridFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    memGridFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(memGridFile, 1);
    lblFile = new QLabel(tabGrid);
    lblFile->setObjectName(s("lblFile"));
    grid->addWidget(lblFile);
    auto* panel = new QHBoxLayout;
    btnSelectFile = new QPushButton(s("Select and Load Tolvane Grid File"), tabGrid);
    btnSelectFile->setObjectName(s("btnSelectFile"));
    btnImport = new QPushButton(s("Import Tolvane Grid File to Scenario"), tabGrid);
    btnImport->setObjectName(s("btnImport"));
    btnClose = new QPushButton(s("Close"), tabGrid);
    btnClose->setObjectName(s("btnClose"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnSelectFile, btnImport, btnClose})
        buttons->addWidget(b);
    panel->addLayout(buttons);
    // The shared helper creates the labels; the pointers are kept because FormShow clears them and
    // the load and import steps write to them.
    const kelb::ImportCountLabels counts = kelb::AddImportCountLabels(tabGrid, panel);
    lblRows = counts.rows;
    lblCols = counts.cols;
    lblCurRow = counts.curRow;
    panel->addStretch();
    grid->addLayout(panel);
    PageControl1->addTab(tabGrid, s("Grid"));

    tabHelp = new QWidget(PageControl1);
    tabHelp->setObjectName(s("tabHelp"));
    auto* help = new QVBoxLayout(tabHelp);
    Memo2 = new QPlainTextEdit(tabHelp);
    Memo2->setObjectName(s("Memo2"));
    Memo2->setReadOnly(true);
    // The order of the four blocks makes the page read as one text: the notes, the format of the
    // header lines, the node lines, then the example. The second and fourth come from the shared
    // Tolvane help texts.
    kelb::SetHelpLines(
        Memo2, {kHelpNotes, kelb::kTolvaneFormatHelpLines, kHelpNodeLines, kelb::kTolvaneExampleHelpLines});
    help->addWidget(Memo2);
    PageControl1->addTab(tabHelp, s("Help"));

    // The page is added in every case; FormShow decides whether its tab is visible.
    const kelb::ImportDebugPage debug = kelb::AddImportDebugPage(PageControl1);
    tabDebug = debug.page;
    Memo1 = debug.memo;
}

// Puts the form back to its starting state, so a file chosen in an earlier showing cannot be
// imported into the grid that is current now. The target is read once here and stays fixed while
// the form is open.
void TfrmImportGridPointsTolvane::FormShow() {
    lblFile->clear();
    kelb::ClearImportCountLabels({lblRows, lblCols, lblCurRow});
    memGridFile->clear();
    mFileName.clear();
    mLines.clear();
    PageControl1->setCurrentWidget(tabGrid);
    PageControl1->setTabVisible(PageControl1->indexOf(tabDebug), mContext.globals.CfgDebug);
    mScenario = {};
    mGrid = {};
    // Without an open editor both records keep their default state, and the id check in
    // btnImportClick decides whether an import may go on.
    if (TfrmScenarios* editor = kelb::frmScenarios(mContext)) {
        const TfrmScenarios::CurrentRecords r = editor->currentRecords();
        mScenario = {r.SC_ID, r.SC_Code};
        mGrid = {r.GP_ID, r.GP_Code};
    }
    setWindowTitle(s("Import Grid Points - Tolvane Grid") + s("-Scenario: ") + mScenario.code +
                   s(", Grid: ") + mGrid.code);
}

void TfrmImportGridPointsTolvane::btnSelectFileClick() {
    guarded([&] {
        const QString path =
            mContext.dialogs.openFileName(s("Import Data from a Tolvane Grid File"), QString(),
                                          s("Grid files (*.grd);;CSV files (*.csv);;All Files (*)"));
        // An empty path ends the click before anything changes, so a file loaded earlier stays
        // chosen and shown.
        if (path.isEmpty())
            return;
        mFileName = path;
        kelb::ShowSelectedFile(lblFile, PageControl1, path);
        plat::ui::WaitCursor wait;
        LoadTolvaneGridFile(path);
    });
}

void TfrmImportGridPointsTolvane::LoadTolvaneGridFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        mContext.log.LogAndShowMessage(s(tv::kMsgFileNotAvailable));
        return;
    }
    // What is shown is always the file named below it: a file that cannot be read leaves nothing.
    mLines.clear();
    memGridFile->clear();
    mLines = tv::LoadTolvaneFileLines(path);
    // The question is only put for more than 1000 lines; a file of exactly 1000 is shown whole
    // without asking. The answer affects the preview alone: mLines keeps all lines, and the import
    // works from those.
    const bool shortened = mLines.size() > 1000 && kelb::AskYesNo(mContext.dialogs, s(tv::kMsgManyLines));
    const QStringList shown = tv::TolvanePreview(mLines, shortened);
    memGridFile->setPlainText(shown.join(QLatin1Char('\n')));
    lblRows->setText(s("Number of Rows: ") + QString::number(shown.size()));
}

// Checks the file, the grid and the line count in that order, then parses and imports the lines
// held in memory. The file is not read again, so a change on disk after loading has no effect
// until it is selected once more.
void TfrmImportGridPointsTolvane::btnImportClick() {
    guarded([&] {
        if (mFileName.isEmpty()) {
            mContext.log.LogAndShowMessage(s(tv::kMsgFileNotSelected));
            return;
        }
        if (mGrid.id <= 0) {
            kelb::ShowStandardMessage(mContext.dialogs, 4, s("Prediction Grid"));
            return;
        }
        const int lines = int(mLines.size());
        lblRows->setText(s("Number of Rows: ") + QString::number(lines));
        lblCols->setText(s("Number of Columns: 1"));
        // Six header lines and at least one node line are needed, the same limit ReadTolvaneGrid
        // applies; testing it here gives the plain message without the failure prefix.
        if (lines <= 6) {
            mContext.log.LogAndShowMessage(s(tv::kMsgTooFewRows));
            return;
        }
        // Declared outside the lambda because the closing message needs the counts after run has
        // returned.
        tv::TolvaneImportCounts counts;
        try {
            run({.label = lblCurRow, .waitCursor = true}, [&](plat::ui::GuiFeedback& feedback) {
                // The whole text is parsed before the first database call, so a bad number in the
                // last line stops the import before a transaction begins.
                const tv::TolvaneGridFile file = tv::ReadTolvaneGrid(mLines);
                // The sink has to be set before ImportTolvaneGrid is called, which asks only once,
                // at its start, whether debug text is wanted.
                if (mContext.globals.CfgDebug)
                    feedback.setDebugSink([this](const QString& line) { mContext.log.WriteDebugLog(line); });
                counts =
                    tv::ImportTolvaneGrid(mContext.DMMain->RIDEVI, mScenario, mGrid, file, lines, &feedback);
            });
        } catch (const plat::Abort&) {
            // A cancellation is passed on to guarded, so it is not reported as a failed import by
            // the next handler.
            throw;
        } catch (const plat::Error& e) {
            mContext.log.LogAndShowMessage(s(tv::kMsgFailurePrefix) + e.message());
            return;
        }
        // Reached only after a successful import. Progress is reported at every hundredth line, so
        // the label would otherwise stop at the last full hundred.
        lblCurRow->setText(s("Current Row: ") + QString::number(lines));
        mContext.log.LogAndShowMessage(tv::closingMessage(counts));
    });
}
