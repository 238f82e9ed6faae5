// The family of worksheet import forms.
#include "app/sheet_import_form.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/import_form_pages.h"
#include "app/kelb_context.h"
#include "app/kelb_utils_forms.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/ui/gui_feedback.h"
#include "platform/xlsx/sheet_reader.h"

namespace kelb {

// The reset bracket makes attached views drop their selection, current cell and cached sizes, so
// rows and columns may both change in number. Without it a view could keep indexes into rows that
// are gone.
void SheetGridModel::setRows(SheetGridRows rows) {
    beginResetModel();
    mRows = std::move(rows);
    endResetModel();
}

void SheetGridModel::setHeaderRows(int count) {
    // An unchanged count returns early and saves a repaint.
    if (count == mHeaderRows)
        return;
    mHeaderRows = count;
    // Only the background changes, so the signal names that role alone. With no rows there is no
    // last cell to name, since rowCount() - 1 would be -1; the new count is then just stored for
    // the next load.
    if (mRows.rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

int SheetGridModel::rowCount(const QModelIndex& parent) const {
    // A table is flat: a cell, passed as a valid parent, has no children. Qt's model contract asks
    // for 0 here and in columnCount().
    return parent.isValid() ? 0 : mRows.rowCount();
}

int SheetGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : mRows.columnCount();
}

QVariant SheetGridModel::data(const QModelIndex& index, int role) const {
    // SheetGridRows::text() requires a row inside the grid, so the bound is checked here before
    // any role is answered. A column past the end needs no check, as text() answers "" for it.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The text is asked for on each call and not stored in the model; for a grid made of a sheet
    // this runs the form's cell rule every time.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return mRows.text(index.row(), index.column());
    if (role == Qt::BackgroundRole && index.row() < mHeaderRows)
        return QColor(Qt::yellow);
    return {};
}

QVariant SheetGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Rows count from 0 and columns from 1. The row number shown is thus the same index that a
    // SheetRowError carries and the failure message prints.
    return orientation == Qt::Vertical ? QVariant(section) : QVariant(section + 1);
}

} // namespace kelb

namespace {

// For plain literals only: each byte becomes one character, so a UTF-8 literal with accented
// letters would come out garbled.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

SheetImportForm::SheetImportForm(kelb::AppContext& context, const QString& caption, QWidget* parent)
    : FileFormDialog(context, parent), mCaption(caption) {
    setWindowTitle(caption);
    // Controls must exist before wireEvents() connects them. Because their starting values are set
    // before the connections, building the form triggers no handler. The caption suffix waits for
    // FormShow(), as readContext() is pure virtual and cannot be called from this constructor.
    createControls();
    wireEvents();
    FormCreate();
}

void SheetImportForm::createControls() {
    resize(900, 620);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    layout->addWidget(PageControl1);

    tabGrid = new QWidget(PageControl1);
    tabGrid->setObjectName(s("tabGrid"));
    auto* grid = new QVBoxLayout(tabGrid);
    StringGrid1 = new QTableView(tabGrid);
    StringGrid1->setObjectName(s("StringGrid1"));
    mModel = new kelb::SheetGridModel(this);
    StringGrid1->setModel(mModel);
    // The preview cannot be edited, and the import takes its texts from the model, so what is
    // imported is what the sheet and the cell rule gave.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(128);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->addWidget(StringGrid1, 1);
    auto* fileRow = new QHBoxLayout;
    lblFile = new QLabel(tabGrid);
    lblFile->setObjectName(s("lblFile"));
    fileRow->addWidget(lblFile, 1);
    pbLoad = new QProgressBar(tabGrid);
    pbLoad->setObjectName(s("pbLoad"));
    // The range matches the percentages LoadExcelSheet() reports: 0 to 60 for reading, 60 to 100
    // for sizing the columns.
    pbLoad->setRange(0, 100);
    pbLoad->setVisible(false);
    fileRow->addWidget(pbLoad);
    btnCancelLoad = new QPushButton(s("Cancel"), tabGrid);
    btnCancelLoad->setObjectName(s("btnCancelLoad"));
    btnCancelLoad->setVisible(false);
    fileRow->addWidget(btnCancelLoad);
    grid->addLayout(fileRow);

    auto* panel = new QHBoxLayout;
    auto* buttons = new QVBoxLayout;
    btnSelectFile = new QPushButton(s("Select and Load Excel File"), tabGrid);
    btnSelectFile->setObjectName(s("btnSelectFile"));
    btnImport = new QPushButton(s("Import Data"), tabGrid);
    btnImport->setObjectName(s("btnImport"));
    btnClose = new QPushButton(s("Close"), tabGrid);
    btnClose->setObjectName(s("btnClose"));
    for (QPushButton* b : {btnSelectFile, btnImport, btnClose})
        buttons->addWidget(b);
    buttons->addStretch();
    panel->addLayout(buttons);

    const kelb::ImportCountLabels counts = kelb::AddImportCountLabels(tabGrid, panel);
    lblRows = counts.rows;
    lblCols = counts.cols;
    lblCurRow = counts.curRow;

    auto* spins = new QVBoxLayout;
    // Builds one labelled spin box and adds its row to the column of spin boxes. The minimum of 1
    // means that at least one header row is skipped and that sheet numbers count from 1.
    auto spinRow = [&](const char* name, const char* caption, int maximum) {
        auto* row = new QHBoxLayout;
        auto* spin = new QSpinBox(tabGrid);
        spin->setObjectName(s(name));
        spin->setRange(1, maximum);
        spin->setValue(1);
        auto* label = new QLabel(s(caption), tabGrid);
        label->setBuddy(spin);
        row->addWidget(label);
        row->addWidget(spin);
        row->addStretch();
        spins->addLayout(row);
        return spin;
    };
    cxSpinEdit1 = spinRow("cxSpinEdit1", "Number of Header Rows to Skip", 10);
    cxSpinEdit2 = spinRow("cxSpinEdit2", "Select Sheet Number", 20);
    chkAppend = new QCheckBox(s("Append Points to Dataset"), tabGrid);
    chkAppend->setObjectName(s("chkAppend"));
    chkAppend->setVisible(false);
    spins->addWidget(chkAppend);
    spins->addStretch();
    panel->addLayout(spins);

    // Left empty here; a derived form puts its own check boxes in through optionsLayout().
    mOptions = new QVBoxLayout;
    panel->addLayout(mOptions);
    panel->addStretch();
    grid->addLayout(panel);
    PageControl1->addTab(tabGrid, s("Grid"));

    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(s("TabSheet1"));
    auto* help = new QVBoxLayout(TabSheet1);
    memHelp = new QPlainTextEdit(TabSheet1);
    memHelp->setObjectName(s("memHelp"));
    memHelp->setReadOnly(true);
    help->addWidget(memHelp);
    PageControl1->addTab(TabSheet1, s("Help"));

    const kelb::ImportDebugPage debug = kelb::AddImportDebugPage(PageControl1);
    tabDebug = debug.page;
    Memo1 = debug.memo;
}

void SheetImportForm::wireEvents() {
    connect(btnSelectFile, &QPushButton::clicked, this, [this] { btnSelectFileClick(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // valueChanged also fires when code calls setValue() with a different value, which
    // btnSelectFileClick() relies on for the sheet number. editingFinished comes only when the
    // user leaves the box or presses Enter.
    connect(cxSpinEdit1, &QSpinBox::valueChanged, this, [this] { cxSpinEdit1PropertiesChange(); });
    connect(cxSpinEdit1, &QSpinBox::editingFinished, this, [this] { cxSpinEdit1Click(); });
    connect(cxSpinEdit2, &QSpinBox::valueChanged, this, [this] { cxSpinEdit2PropertiesChange(); });
    connect(btnCancelLoad, &QPushButton::clicked, this, [this] { btnCancelLoadClick(); });
}

void SheetImportForm::FormShow() {
    // Each showing starts with no file and an empty grid, while the spin boxes keep their values.
    // The header count is therefore handed to the model again.
    mModel->setRows({});
    mModel->setHeaderRows(cxSpinEdit1->value());
    lblFile->clear();
    kelb::ClearImportCountLabels({lblRows, lblCols, lblCurRow});
    mFileName.clear();
    PageControl1->setCurrentWidget(tabGrid);
    // The debug setting is read at each showing, so a change to it takes effect the next time the
    // form is shown.
    PageControl1->setTabVisible(PageControl1->indexOf(tabDebug), mContext.globals.CfgDebug);
    setWindowTitle(mCaption + readContext());
}

void SheetImportForm::btnSelectFileClick() {
    guarded([&] {
        // With a file chosen this reloads its first sheet, as the sheet number says.
        cxSpinEdit2->setValue(1);
        const QString path = mContext.dialogs.openFileName(
            s("Import from Excel"), QString(),
            s("Excel files (*.xlsx);;Excel files (97-2003) (*.xls *.XLS);;CSV files (*.csv);;xml files "
              "(*.xml);;All Files (*)"));
        // An empty path means no file was picked: an earlier file stays chosen, now at sheet 1.
        if (path.isEmpty())
            return;
        // Set before loading, because loadChosenFile() reads the name from here. It stays set when
        // a read fails for a reason other than cancelling, so another sheet number can still be
        // tried on the same file.
        mFileName = path;
        kelb::ShowSelectedFile(lblFile, PageControl1, path);
        loadChosenFile();
    });
}

void SheetImportForm::cxSpinEdit1Click() {
    StringGrid1->viewport()->update();
}

void SheetImportForm::cxSpinEdit1PropertiesChange() {
    // Only the yellow rows change. The rows held by the grid stay as they were kept with the
    // header count at loading time.
    mModel->setHeaderRows(cxSpinEdit1->value());
}

void SheetImportForm::cxSpinEdit2PropertiesChange() {
    guarded([&] {
        if (!mFileName.isEmpty()) {
            loadChosenFile();
            return;
        }
        // Ends the recursion with btnSelectFileClick(), which sets the box to 1. Choosing sheet 3
        // with no file shows the message and calls that method; its setValue(1) comes back here,
        // finds no file and the value 1, and returns, after which the file dialog opens.
        if (cxSpinEdit2->value() == 1)
            return;
        mContext.log.LogAndShowMessage(s("First Select a File and then Select a Sheet number"));
        btnSelectFileClick();
    });
}

void SheetImportForm::showProgress(bool shown) {
    pbLoad->setValue(0);
    pbLoad->setVisible(shown);
    btnCancelLoad->setVisible(shown);
}

void SheetImportForm::loadChosenFile() {
    // A large sheet takes seconds: it is read with its progress and a Cancel, the window alive.
    showProgress(true);
    // The guard hides the bar and the button on every way out, including the rethrown Abort and a
    // reader's error.
    const auto hide = qScopeGuard([this] { showProgress(false); });
    try {
        run({.bar = pbLoad, .keepEnabled = {btnCancelLoad}, .waitCursor = true},
            [&](plat::ui::GuiFeedback& feedback) { LoadExcelSheet(mFileName, &feedback); });
    } catch (const plat::Abort&) {
        // A cancelled read leaves the form as it was before the file was chosen; the boundary
        // then ends the command without a word.
        mModel->setRows({});
        mFileName.clear();
        lblFile->clear();
        kelb::ClearImportCountLabels({lblRows, lblCols, lblCurRow});
        throw;
    }
    if (mModel->rowCount() > 0)
        StringGrid1->setCurrentIndex(mModel->index(0, 0));
}

void SheetImportForm::btnCancelLoadClick() {
    // Clicked while the run is still in progress, which works because btnCancelLoad is in
    // keepEnabled. The work ends with plat::Abort when it next polls its feedback.
    cancelRun();
}

QString SheetImportForm::cellText(const plat::xlsx::Cell& cell, int column, bool /*headerRow*/) const {
    // The first column keeps its general text, the others get two decimals: 1234.567 shows as
    // "1234.567" in column 0 and "1234.57" elsewhere. The import reads these texts, so the
    // rounding reaches the imported values; a form that needs other texts overrides this. The text
    // of column 0 also decides where the grid ends.
    return column == 0 ? kelb::SheetCellText(cell) : kelb::SheetCellFixed(cell);
}

kelb::CellColours SheetImportForm::StringGrid1DrawCell(int row, int /*column*/) const {
    kelb::CellColours colours;
    // The same rule as the background in SheetGridModel::data(), but read from the spin box;
    // change both together.
    if (row < cxSpinEdit1->value())
        colours.background = QColor(Qt::yellow);
    return colours;
}

void SheetImportForm::LoadExcelSheet(const QString& FileName, plat::Feedback* feedback) {
    // The grid never shows rows of a file other than the one named below it: a sheet that cannot
    // be read leaves it empty.
    mModel->setRows({});
    // Reading takes some of the time, sizing the columns (whose texts are made as they are
    // measured) the rest.
    plat::StepFeedback reading(feedback, 0.0, 60.0);
    // The sheet is read before setRows() is entered, so a throwing read leaves the grid cleared
    // above. The grid keeps the lambda and calls it whenever a text is needed, so the captured
    // form must outlive the rows.
    mModel->setRows(kelb::SheetRowsForGrid(
        plat::xlsx::readSheet(FileName, cxSpinEdit2->value(), {}, &reading), cxSpinEdit1->value(),
        [this](const plat::xlsx::Cell& cell, int column, bool header) {
            return cellText(cell, column, header);
        }));
    lblRows->setText(s("No Rows: ") + QString::number(mModel->rowCount()));
    lblCols->setText(s("No Cols: ") + QString::number(mModel->columnCount()));
    if (mModel->rowCount() > 0) {
        StringGrid1->scrollToBottom();
        StringGrid1->scrollToTop();
    }
    const int columns = mModel->columnCount();
    // Each column gets an equal share of the last 40 percent: with 4 columns, column 1 runs from
    // 70 to 80. An empty grid skips the loop, so there is no division by zero.
    for (int c = 0; c < columns; ++c) {
        plat::StepFeedback sizing(feedback, 60.0 + 40.0 * c / columns, 60.0 + 40.0 * (c + 1) / columns);
        kelb::AutoSizeGridColumn(StringGrid1, c, &sizing);
    }
}

const kelb::SheetGridRows& SheetImportForm::gridRows() const {
    return mModel->rows();
}

void SheetImportForm::btnImportClick() {
    guarded([&] {
        if (mFileName.isEmpty()) {
            mContext.log.LogAndShowMessage(s(kelb::kMsgImportFileNotSelected));
            return;
        }
        if (const auto refusal = importRefusal()) {
            mContext.log.LogAndShowMessage(*refusal);
            return;
        }
        // With 4 required columns, 3 refuse, 4 pass silently, and 6 warn and go on.
        const kelb::SheetColumnCheck columns =
            kelb::CheckSheetColumns(mModel->columnCount(), requiredColumns(), requiredColumnsText());
        if (columns.refusal) {
            mContext.log.LogAndShowMessage(*columns.refusal);
            return;
        }
        if (columns.warning)
            mContext.log.LogAndShowMessage(*columns.warning);
        // The header count doubles as the index of the first data row: with 2 header rows, rows 0
        // and 1 are skipped and reading starts at row 2.
        const int startRow = cxSpinEdit1->value();
        if (const auto refusal = kelb::CheckSheetStartRow(mModel->rowCount(), startRow)) {
            mContext.log.LogAndShowMessage(*refusal);
            return;
        }
        // Reading a large grid's rows and writing them take seconds: the import runs with its
        // progress and a Cancel (which leaves everything as it was), the window alive.
        QString done;
        showProgress(true);
        const auto hide = qScopeGuard([this] { showProgress(false); });
        try {
            run({.bar = pbLoad, .label = lblCurRow, .keepEnabled = {btnCancelLoad}, .waitCursor = true},
                [&](plat::ui::GuiFeedback& feedback) {
                    // The grid follows the row the progress names ("Current Row: <n>"); moving it costs
                    // a scroll, so it moves at most a few times a second.
                    QElapsedTimer moved;
                    moved.start();
                    // The sink holds the timer by reference, so it is valid only while this lambda
                    // runs, which covers the whole of importRows().
                    feedback.setProgressTextSink([&](const QString& text) {
                        // elapsed() is in milliseconds, so a text arriving within 40 ms of the
                        // last accepted one is dropped and the grid moves at most 25 times a
                        // second.
                        if (moved.elapsed() < 40)
                            return;
                        moved.restart();
                        bool ok = false;
                        // Takes the part after the last space: "Current Row: 17" gives "17" and
                        // selects grid row 17. A text that does not end in a number leaves ok
                        // false and the grid where it is.
                        const int row = text.section(QLatin1Char(' '), -1).toInt(&ok);
                        if (ok && row < mModel->rowCount())
                            StringGrid1->setCurrentIndex(mModel->index(row, 0));
                    });
                    if (mContext.globals.CfgDebug)
                        feedback.setDebugSink(
                            [this](const QString& line) { mContext.log.WriteDebugLog(line); });
                    // Assigned only when the import returns normally. A cancel or a database error
                    // passes the catch below and goes on to guarded(), so the closing message is
                    // not shown.
                    done = importRows(startRow, feedback);
                });
        } catch (const kelb::SheetRowError& e) {
            // Selects the failing row, whose number in the vertical header is the one in the
            // message. The check keeps an index outside the grid from being selected.
            if (e.row() < mModel->rowCount())
                StringGrid1->setCurrentIndex(mModel->index(e.row(), 0));
            mContext.log.LogAndShowMessage(
                kelb::SheetImportFailureMessage(importKind(), e.row(), e.message()));
            return;
        }
        mContext.log.LogAndShowMessage(done);
    });
}

void SheetImportForm::setHelpText(const QStringList& lines) {
    memHelp->setPlainText(lines.join(QLatin1Char('\n')));
}
