// The grid export form.
#include "calc/export_grid_tolvane.h"

#include "app/datamod.h"
#include "app/import_form_pages.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calc/export_grid_tolvane_core.h"
#include "calc/tolvane_grid_help.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Decodes Latin-1, one character per byte, so literals passed here have to stay within that set;
// UTF-8 sequences would come out as several wrong characters.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The help page's text, line by line: the notes, the file's header lines, the node lines and the
// annotated example with a blank line after it.
const char* const kHelpNotes[] = {
    "This routine exports a Tolvane Grid file to the selected KELB Scenario Grid.",
    "",
    "Notes: ",
    "a) The user should select the index to be exported.",
    "b) The exported GRID file will be in an ASCII format.",
    "c) There are no other options to set before import as a Tolvane Grid file has a well defined format. ",
    "d) The current scenario and grid code is displayed on the title bar of the import window.",
    "e) The name of the currently selected file for import is displayed below the grid.",
    "f) Errors during data import are logged.",
    "",
};

const char* const kHelpNodeLines[] = {
    "The rest of the lines are the Z values of the grid intersects starting from the lower left moving in "
    "the left "
    "to right direction ",
    "and ending at the upper right. If the intersect has no value, the letter 'N' is saved instead of the Z "
    "value for "
    "Null values. ",
    "",
};

const char* const kHelpEnd[] = {""};

// Shows the exported count in the form's label.
class CountFeedback : public plat::Feedback {
public:
    // The label is borrowed, not owned, and has to outlive this object; WriteTolvaneGrid keeps the
    // object on its stack while the form's label lives on.
    explicit CountFeedback(QLabel* label) : mLabel(label) {}

protected:
    void onProgressText(const QString& text) override { mLabel->setText(text); }

private:
    QLabel* mLabel;
};

} // namespace

// Builds both tabs, prepares the two queries and connects the buttons. The quantity list stays
// empty here because FormShow fills it, and no statement is opened before an export.
TfrmExportGridTolvane::TfrmExportGridTolvane(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {
    setObjectName(s("frmExportGridTolvane"));
    setWindowTitle(s("Export Grid to Tolvane"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    layout->addWidget(PageControl1);

    tsExportOptions = new QWidget(PageControl1);
    auto* options = new QVBoxLayout(tsExportOptions);
    lstDeformIndices = new QListWidget(tsExportOptions);
    lstDeformIndices->setObjectName(s("lstDeformIndices"));
    options->addWidget(lstDeformIndices, 1);
    lblFile = new QLabel(tsExportOptions);
    lblFile->setObjectName(s("lblFile"));
    lblCount = new QLabel(tsExportOptions);
    lblCount->setObjectName(s("lblCount"));
    options->addWidget(lblFile);
    options->addWidget(lblCount);
    auto* buttons = new QHBoxLayout;
    btnExportTolvaneGridPointData = new QPushButton(s("Select File and Export"), tsExportOptions);
    btnExportTolvaneGridPointData->setObjectName(s("btnExportTolvaneGridPointData"));
    btnClose = new QPushButton(s("Close"), tsExportOptions);
    btnClose->setObjectName(s("btnClose"));
    buttons->addWidget(btnExportTolvaneGridPointData);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    options->addLayout(buttons);
    PageControl1->addTab(tsExportOptions, s("Export Options"));

    tsHelp = new QWidget(PageControl1);
    auto* help = new QVBoxLayout(tsHelp);
    Memo1 = new QPlainTextEdit(tsHelp);
    Memo1->setObjectName(s("Memo1"));
    Memo1->setReadOnly(true);
    kelb::SetHelpLines(Memo1, {kHelpNotes, kelb::kTolvaneFormatHelpLines, kHelpNodeLines,
                               kelb::kTolvaneExampleHelpLines, kHelpEnd});
    help->addWidget(Memo1);
    PageControl1->addTab(tsHelp, s("Help"));

    // Both queries share one transaction, so the grid record and its nodes are read through the
    // same one. Without a data module the pointer is null and the queries are still created. The
    // form is their parent and deletes them.
    plat::db::Transaction* tr = context.DMMain ? &context.DMMain->IBTransAC1 : nullptr;
    QGP_Grid = new plat::db::Query(tr, this);
    // The statement texts are set once; an export changes only their parameters.
    QGP_Grid->setSql(kelb::TolvaneGridRecordSql());
    QGridPts = new plat::db::Query(tr, this);
    QGridPts->setSql(kelb::TolvaneGridNodesSql());

    // The export runs inside guarded because exceptions can leave it: WriteTolvaneGrid passes
    // plat::Abort on, and its query calls stand outside its try block.
    connect(btnExportTolvaneGridPointData, &QPushButton::clicked, this,
            [this] { guarded([&] { btnExportTolvaneGridPointDataClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

TfrmExportGridTolvane::~TfrmExportGridTolvane() = default;

// Puts the form back to its starting state, so the file name and count of an earlier export are
// gone when it is shown again.
void TfrmExportGridTolvane::FormShow() {
    PageControl1->setCurrentWidget(tsExportOptions);
    lblFile->clear();
    lblCount->clear();
    // Cleared before refilling, otherwise a second show would list the 14 quantities twice. The
    // items have to keep the order of kTolvaneQuantities, since the row number is what selects the
    // column; sorting the list would export the wrong quantity.
    lstDeformIndices->clear();
    for (const kelb::TolvaneQuantity& q : kelb::kTolvaneQuantities)
        lstDeformIndices->addItem(s(q.item));
    // Preselects the first quantity, so an export without any click in the list writes Subsidence.
    lstDeformIndices->setCurrentRow(0);
}

void TfrmExportGridTolvane::btnExportTolvaneGridPointDataClick() {
    // With no current item this is -1, for which TolvaneQuantityColumn gives an empty name and
    // WriteTolvaneGrid returns false before reading anything.
    const int index = lstDeformIndices->currentRow();
    QString path = mContext.dialogs.saveFileName(s("Export to Tolvane Grid"), QString(),
                                                 s("Grid files (*.grd);;CSV files (*.csv);;All Files (*)"));
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    // Only a name without any suffix is extended: "north" becomes "north.grd", while "north.csv"
    // or "north.v2" stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += s(".grd");
        // The file dialog asked about the name as typed; the name with the extension is another
        // file, which is replaced only when the user agrees.
        if (QFileInfo::exists(path) &&
            !kelb::AskYesNo(mContext.dialogs, s("This file already exists and will be replaced:\r\n") + path +
                                                  s("\r\nContinue?")))
            return;
    }
    kelb::ShowSelectedFile(lblFile, PageControl1, path);
    // No deletion first: the new file replaces the old one only once it is complete.
    if (WriteTolvaneGrid(path, index))
        mContext.dialogs.showMessage(s("Export Completed"));
}

// Reads the grid's definition, sizes the node array, places each node row in it and hands the
// result to the core writer. The checks run from cheap to costly, so an unknown index or an
// unusable grid ends the work before the nodes are read.
bool TfrmExportGridTolvane::WriteTolvaneGrid(const QString& fileName, int index) {
    const QString column = kelb::TolvaneQuantityColumn(index);
    if (column.isEmpty())
        return false;
    // Taken at export time rather than when the form opens, and used for both queries, so
    // definition and nodes belong to the same grid.
    const int gridId = mContext.globals.CurrentGridID;
    // Closed first because the query may still be open from an earlier export; reopening runs it
    // with the new id.
    QGP_Grid->close();
    QGP_Grid->param(s("GP_ID")).setInteger(gridId);
    QGP_Grid->open();
    if (QGP_Grid->isEmpty()) {
        mContext.dialogs.showMessage(s(kelb::kTolvaneInvalidGridMessage));
        return false;
    }
    kelb::TolvaneGrid grid;
    auto d = [&](const char* f) { return QGP_Grid->field(s(f)).asDouble(); };
    grid.xmin = d("GP_XMIN");
    grid.ymin = d("GP_YMIN");
    grid.xstep = d("GP_XSTEP");
    grid.ystep = d("GP_YSTEP");
    grid.columns = QGP_Grid->field(s("GP_GRID_COLUMNS")).asInteger();
    grid.rows = QGP_Grid->field(s("GP_GRID_ROWS")).asInteger();
    // The same limit as in TolvaneGridText, tested before the nodes are fetched. A single column
    // has 1 - 1 = 0 cells, which gives the file no extent along X.
    if (grid.columns <= 1 || grid.rows <= 1) {
        mContext.dialogs.showMessage(s(kelb::kTolvaneInvalidGridMessage));
        return false;
    }
    // Has to come after columns and rows are set and before the first addNode, which refuses
    // positions beyond the array. Nodes that have no database row keep the NaN set here and are
    // written as "N".
    grid.resetNodes();
    QGridPts->close();
    QGridPts->param(s("GPD_GP_ID")).setInteger(gridId);
    QGridPts->open();
    for (QGridPts->first(); !QGridPts->eof(); QGridPts->next()) {
        // The quantity's column is picked by name from the full row. A null goes on as nullopt, so
        // it ends as "N" and not as a zero that would read as a real result.
        plat::db::Field value = QGridPts->field(column);
        grid.addNode(QGridPts->field(s("GPD_ROW")).asInteger(), QGridPts->field(s("GPD_COL")).asInteger(),
                     QGridPts->field(s("GPD_Z")).isNull(),
                     value.isNull() ? std::nullopt : std::optional<double>(value.asDouble()));
    }
    CountFeedback feedback(lblCount);
    // The order of the handlers matters: plat::Abort is rethrown before the general handler could
    // turn a cancellation into an error message. The other two show the reason and return false,
    // which also keeps the caller from announcing a completed export.
    try {
        // The kelb:: prefix is needed, since inside this class the plain name finds the member
        // function.
        kelb::WriteTolvaneGrid(fileName, grid, &feedback);
    } catch (const plat::IoError& e) {
        mContext.dialogs.showMessage(e.message());
        return false;
    } catch (const plat::Abort&) {
        throw;
    } catch (const plat::Error& e) {
        mContext.dialogs.showMessage(e.message());
        return false;
    }
    return true;
}

void TfrmExportGridTolvane::btnCloseClick() {
    close();
}
