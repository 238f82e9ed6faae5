// "Export Multiple Scenarios to ASCII Files": writes chosen scenarios of the current project to one
// exchange file each.
#include "scenarios/exchange/export_mult_scenarios.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/datamod.h"
#include "app/grid_models.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "platform/ui/window_size.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "scenarios/exchange/export_mult_scenarios_core.h"
#include "scenarios/exchange/krel_exchange_core.h"

namespace {

// The VCL's clGreen and clRed.
const QColor kGreen{0, 128, 0};
const QColor kRed{255, 0, 0};
// This is the position of SC_ACTIVE_OPT in the column list given to the model in createControls.
// The check column and the cell colouring both use it, so reordering the columns means changing it
// too.
constexpr int kActiveColumn = 1;

} // namespace

// The order of the steps is fixed: the query must exist before the model is built on it, the
// controls before they are connected, and Memo1 before a private exchange object is given it for
// its progress.
TfrmExportMultScenarios::TfrmExportMultScenarios(kelb::AppContext& context, kelb::ScenarioExchangeLink link,
                                                 QWidget* parent)
    : ScenarioFilesDialog(context, std::move(link), "frmExportMultScenarios",
                          "Export Multiple Scenarios to ASCII Files", parent) {
    QDD_Grid = new plat::db::Query(&mContext.DMMain->IBTransAC1, this);
    QDD_Grid->setObjectName(QStringLiteral("QDD_Grid"));
    createControls();
    wireEvents();
    // Without a link from the editor the form writes files through its own exchange object, which
    // reports to Memo1. With a link, the editor's object does the writing and this form adds only
    // its own lines to the memo. After this block ExportKrelFile is set in either case, so the
    // export loop calls it without testing.
    if (!mLink.ExportKrelFile) {
        mOwnExchange = std::make_unique<kelb::KrelExchange>(mContext, this, nullptr, Memo1);
        mLink.ExportKrelFile = [this](int id, const QString& file, bool message) {
            return mOwnExchange->ExportKrelFile(id, file, message);
        };
    }
    FormCreate();
}

TfrmExportMultScenarios::~TfrmExportMultScenarios() = default;

void TfrmExportMultScenarios::createControls() {
    auto* lblFolder = new QLabel(QStringLiteral("Export Folder"), this);
    edtExportFolder = new QLineEdit(this);
    edtExportFolder->setObjectName(QStringLiteral("edtExportFolder"));
    btnSelectExportFolder = new QPushButton(QStringLiteral("Select Export Folder"), this);
    btnSelectExportFolder->setObjectName(QStringLiteral("btnSelectExportFolder"));
    auto* lblSearch = new QLabel(QStringLiteral("Search"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection is needed by the export: selectedRows returns only rows in which every
    // column is selected, so single selected cells would not count.
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1->verticalHeader()->setVisible(false);
    mModel = new plat::db::DataSetModel(QDD_Grid, this);
    mModel->setColumns({QStringLiteral("SC_CODE"), QStringLiteral("SC_ACTIVE_OPT")},
                       {QStringLiteral("Scenario Code"), QStringLiteral("Active")});
    // The export and the cell colouring use the row number of this proxy's index directly as the
    // row in QDD_Grid. The proxy must therefore keep the rows in the query's order and hide none,
    // or the wrong scenario would be written.
    auto* proxy = new kelb::GridColumnsProxy(this);
    proxy->setSourceModel(mModel);
    proxy->setCheckColumn(kActiveColumn);
    cxGrid1->setModel(proxy);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    activeColours = new kelb::CellColourDelegate(
        [this](const QModelIndex& index, bool) { return cxGrid1QDD_GridSC_ACTIVE_OPTCustomDrawCell(index); },
        this);
    // The view does not take ownership of a delegate; it lives as a child of the form, which its
    // callback also refers to.
    cxGrid1->setItemDelegate(activeColours);
    lblCountSC1 = new QLabel(this);
    lblCountSC1->setObjectName(QStringLiteral("lblCountSC1"));

    rgExportOptions = new QGroupBox(QStringLiteral("Export Options"), this);
    rgExportOptions->setObjectName(QStringLiteral("rgExportOptions"));
    // The two buttons exclude each other because they share the group box as parent. That is why
    // the export tests only the numbering button and takes the other case as given.
    rbUseScenarioName = new QRadioButton(QStringLiteral("Use Scenario Name as Filename"), rgExportOptions);
    rbConsecutiveNumbering =
        new QRadioButton(QStringLiteral("Use Consequtive Numbering (Scenario01, 02)"), rgExportOptions);
    {
        auto* l = new QVBoxLayout(rgExportOptions);
        l->addWidget(rbUseScenarioName);
        l->addWidget(rbConsecutiveNumbering);
    }
    btnExportSelected = new QPushButton(QStringLiteral("Export Selected Scenarios"), this);
    btnExportSelected->setObjectName(QStringLiteral("btnExportSelected"));
    auto* lblProgress = new QLabel(QStringLiteral("Progress Log"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setToolTip(QStringLiteral("Exit form. Need to save current record first."));

    auto* top = new QVBoxLayout(this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(lblFolder);
    folderRow->addWidget(edtExportFolder, 1);
    folderRow->addWidget(btnSelectExportFolder);
    top->addLayout(folderRow);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(Edit2, 1);
    left->addLayout(searchRow);
    left->addWidget(cxGrid1, 1);
    left->addWidget(lblCountSC1);
    body->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(rgExportOptions);
    right->addWidget(btnExportSelected);
    right->addWidget(lblProgress);
    right->addWidget(Memo1, 1);
    body->addLayout(right, 1);
    top->addLayout(body, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    top->addLayout(bottom);
    plat::ui::openAtDesignSize(*this, QSize(820, 560));
}

void TfrmExportMultScenarios::wireEvents() {
    connect(Edit2, &QLineEdit::textChanged, this, &TfrmExportMultScenarios::Edit2Change);
    connect(btnSelectExportFolder, &QPushButton::clicked, this,
            &TfrmExportMultScenarios::btnSelectExportFolderClick);
    connect(btnExportSelected, &QPushButton::clicked, this, &TfrmExportMultScenarios::btnExportSelectedClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmExportMultScenarios::btnCloseClick);
    Memo1->installEventFilter(this);
}

// The same search text decides the form of the statement and whether the search is bound, so the
// two tests must stay alike. The text is not trimmed, so a single space already counts as a
// search.
void TfrmExportMultScenarios::openList() {
    QDD_Grid->close();
    const QString search = Edit2->text();
    QDD_Grid->setSql(kelb::exportMultScenariosListSql(!search.isEmpty()));
    QDD_Grid->param(QStringLiteral("PR_ID")).setInteger(mContext.globals.CurrentProjectID);
    if (!search.isEmpty())
        kelb::bindScenarioSearch(*QDD_Grid, search);
    QDD_Grid->open();
    // All rows are fetched before the count is read, so that the label tells the length of the
    // whole list.
    QDD_Grid->fetchAll();
    // The count tells the scenarios listed here, searched or not, whatever the editor lists.
    lblCountSC1->setText(QString::number(QDD_Grid->recordCount()));
}

void TfrmExportMultScenarios::FormShow() {
    guarded([&] {
        {
            // Clearing the search would otherwise fire textChanged and open the list once through
            // Edit2Change and again just below.
            QSignalBlocker block(Edit2);
            Edit2->clear();
        }
        openList();
        rbUseScenarioName->setChecked(true);
        edtExportFolder->setText(mContext.globals.UserDir);
        // The selection follows openList because there must be rows to select. Every scenario of
        // the project is thus chosen when the form appears; a later search reopens the list
        // without selecting anything itself.
        cxGrid1->selectAll();
        Memo1->clear();
    });
}

void TfrmExportMultScenarios::Edit2Change() {
    guarded([&] { openList(); });
}

void TfrmExportMultScenarios::btnSelectExportFolderClick() {
    guarded([&] {
        const QString folder = kelb::SelectFolderDialog(mContext.dialogs, edtExportFolder->text());
        // An empty answer leaves the folder already entered unchanged.
        if (!folder.isEmpty())
            edtExportFolder->setText(folder);
    });
}

void TfrmExportMultScenarios::btnExportSelectedClick() {
    guarded([&] {
        // The folder is checked before the memo is cleared, so a refused folder leaves the log of
        // the previous export readable.
        const QString folder = edtExportFolder->text().trimmed();
        if (folder.isEmpty()) {
            mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgExportFolderMissing));
            return;
        }
        // A path that does not exist and a path to a plain file are both refused; the folder is
        // not created here.
        if (!QFileInfo(folder).isDir()) {
            mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgExportFolderInvalid));
            return;
        }
        Memo1->clear();
        QModelIndexList rows = cxGrid1->selectionModel()->selectedRows();
        // The order of the selected rows need not be that of the list, so they are sorted to make
        // numbered names follow it. Rows picked as 5, 2 and 9 are handled as 2, 5 and 9, and row 2
        // comes first in the numbering.
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        if (rows.isEmpty()) {
            mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgScenariosNotSaved));
            return;
        }
        // Codes and ids are copied out before any file is written, so the loop no longer depends
        // on the grid or its selection. Both lists and the bases below are parallel: index i means
        // the same scenario in all three.
        QStringList codes;
        QList<int> ids;
        const int code = QDD_Grid->fieldIndex(QStringLiteral("SC_CODE"));
        const int id = QDD_Grid->fieldIndex(QStringLiteral("SC_ID"));
        for (const QModelIndex& r : rows) {
            codes << QDD_Grid->valueAt(r.row(), code).toString().trimmed();
            ids << QDD_Grid->valueAt(r.row(), id).toInt();
        }
        // All codes go in together and one base name per code is expected back, in the same order,
        // because the loop reads bases[i] without checking the length.
        const QStringList bases = kelb::exportFileBases(codes, rbConsecutiveNumbering->isChecked()
                                                                   ? kelb::ExportNaming::Numbered
                                                                   : kelb::ExportNaming::ScenarioCode);
        int saved = 0;
        // Each file is written in a run that pumps events: the form stays disabled, its memo usable,
        // from the first file to the last.
        run({.keepEnabled = {Memo1}, .waitCursor = true}, [&](plat::ui::GuiFeedback&) {
            for (int i = 0; i < codes.size(); ++i) {
                const QString fileName =
                    QDir(folder).filePath(bases[i] + QLatin1String(kelb::krel::kExchangeExtension));
                // This has to be asked before the write; afterwards the file exists in either case
                // and a replaced file could not be told from a new one.
                const bool existed = QFileInfo::exists(fileName);
                // It starts as false so that an export that ends in an exception, which skips the
                // assignment, counts as not written, just like one that returns false.
                bool written = false;
                // A scenario that fails is reported and the others are still written.
                guarded([&] { written = mLink.ExportKrelFile(ids[i], fileName, false); });
                if (!written) {
                    Memo1->appendPlainText(QStringLiteral("Not exported: ") + codes[i]);
                    continue;
                }
                // The replacement is logged only after a successful write, so a failed scenario
                // gets the single line above and no word of a deleted file.
                if (existed)
                    Memo1->appendPlainText(QStringLiteral("File Deleted: ") + fileName);
                // For code "Site A", base "Scenario01" and id 17 the line reads "Exported Site A
                // as Scenario01 (17)".
                Memo1->appendPlainText(
                    QStringLiteral("Exported %1 as %2 (%3)").arg(codes[i], bases[i]).arg(ids[i]));
                ++saved;
            }
        });
        // The total is shown after the run has ended and the form is usable again. It counts
        // written files, not selected rows: with five selected and one failed it is 4, and it is
        // shown even when it is 0.
        mContext.log.LogAndShowMessage(kelb::scenariosSavedMessage(saved));
    });
}

// Only the active column is coloured; the others get the default colours. The value 1 gives green,
// and anything else, including an empty field that converts to 0, gives red.
kelb::CellColours
TfrmExportMultScenarios::cxGrid1QDD_GridSC_ACTIVE_OPTCustomDrawCell(const QModelIndex& index) const {
    kelb::CellColours c;
    if (index.column() == kActiveColumn) {
        const int field = QDD_Grid->fieldIndex(QStringLiteral("SC_ACTIVE_OPT"));
        c.background = QDD_Grid->valueAt(index.row(), field).toInt() == 1 ? kGreen : kRed;
    }
    return c;
}
