// The project chooser: a read-only list of (active) projects with their scenario counts; the chosen one
// becomes the current project.
#include "app/proj_select.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "app/datamod.h"
#include "app/db_names.h"
#include "app/grid_models.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/proj_select_core.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace {
namespace PR = kelb::schema::PROJECTS;
// Lets the schema's char constants go wherever a QString is wanted; the bytes are read as Latin-1.
QString n(const char* name) {
    return QLatin1String(name);
}
} // namespace

TfrmProjSelect::TfrmProjSelect(kelb::AppContext& context, std::function<void(const QString&)> showProjectCode,
                               QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent),
      mShowProjectCode(std::move(showProjectCode)) {
    setObjectName(QStringLiteral("frmProjSelect"));
    setWindowTitle(QStringLiteral("Select Project"));

    // The query runs in the context's IBTransAC1, not in a transaction of its own, which is why
    // FormClose has to end that transaction.
    QPR = new plat::db::Query(&mContext.DMMain->IBTransAC1, this);
    QPR->setObjectName(QStringLiteral("QPR"));
    mModel = new plat::db::DataSetModel(QPR, this);
    // The order here fixes the column numbers used below: 0 code, 1 description, 2 active, 3
    // scenario count, 4 PR_ID. Moving a column means changing the check column, the hidden column
    // and the widened column with it.
    mModel->setColumns(
        {n(PR::PR_CODE), n(PR::PR_DESCR), n(PR::PR_ACTIVE_OPT), QStringLiteral("SC_COUNT"), n(PR::PR_ID)},
        {QStringLiteral("Project Code"), QStringLiteral("Project Description"), QStringLiteral("Active"),
         QStringLiteral("Scenarios"), n(PR::PR_ID)});
    auto* proxy = new kelb::GridColumnsProxy(this);
    proxy->setSourceModel(mModel);
    proxy->setCheckColumn(2);

    cxGridProj = new QTableView(this);
    cxGridProj->setObjectName(QStringLiteral("cxGridProj"));
    cxGridProj->setModel(proxy);
    cxGridProj->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridProj->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridProj->setSelectionMode(QAbstractItemView::SingleSelection);
    // PR_ID stays hidden because the choice is read from QPR, not from the grid.
    cxGridProj->setColumnHidden(4, true);
    cxGridProj->verticalHeader()->setVisible(false);
    // The short columns keep the width of their captions and the codes theirs; the description
    // takes the room the list has beside them, so it is the last to be cut.
    for (int column = 0; column < proxy->columnCount(); ++column)
        cxGridProj->setColumnWidth(column, cxGridProj->horizontalHeader()->sectionSizeHint(column));
    kelb::FitColumnsToTexts(cxGridProj);
    kelb::GiveRoomToColumn(cxGridProj, 1);

    chkSelectALL = new QCheckBox(QStringLiteral("ALL Projects"), this);
    chkSelectALL->setObjectName(QStringLiteral("chkSelectALL"));
    btnSelect = new QPushButton(QStringLiteral("Select and Close"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkSelectALL);
    bottom->addStretch();
    bottom->addWidget(btnSelect);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxGridProj);
    layout->addLayout(bottom);
    resize(640, 420);

    connect(btnSelect, &QPushButton::clicked, this, &TfrmProjSelect::btnSelectClick);
    connect(cxGridProj, &QTableView::doubleClicked, this, &TfrmProjSelect::cxGridProjDblClick);
    connect(chkSelectALL, &QCheckBox::clicked, this, &TfrmProjSelect::chkSelectALLClick);
    // The grid's current row is the dataset's current row.
    connect(cxGridProj->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Grid and query drive each other: selecting a row moves the record, and moving
                // the record selects the row. The comparison with recNo ends that circle. It also
                // relies on grid row and record number being the same, both counted from 0, so the
                // proxy must not sort or filter.
                if (!current.isValid() || !QPR->active() || QPR->recNo() == current.row())
                    return;
                guarded([&] { QPR->setRecNo(current.row()); });
            });
    connect(QPR, &plat::db::Query::currentChanged, this, [this](int row) {
        // A record number outside the rows the grid has, such as -1, leaves the selection alone.
        if (row >= 0 && row < cxGridProj->model()->rowCount())
            cxGridProj->selectRow(row);
    });
    FormCreate();
}

TfrmProjSelect::~TfrmProjSelect() = default;

void TfrmProjSelect::FormCreate() {
    installHelp(1300);
}

// Closes the query before its text changes, then reads every row at once, so that a record number
// found afterwards has its row in the grid.
void TfrmProjSelect::BuildProjectSelectQuery() {
    QPR->close();
    QPR->setSql(kelb::projectSelectSql(chkSelectALL->isChecked()));
    QPR->open();
    QPR->fetchAll();
}

void TfrmProjSelect::FormShow() {
    guarded([&] {
        BuildProjectSelectQuery();
        // -1 means that no project is current. The result of the search is not looked at: a
        // current project missing from the list, for instance an inactive one while the box is
        // clear, simply gives no match.
        if (mContext.globals.CurrentProjectID != -1)
            kelb::LocateRecordById(*QPR, mContext.globals.CurrentProjectID);
        if (QPR->recNo() >= 0)
            cxGridProj->selectRow(QPR->recNo());
    });
}

void TfrmProjSelect::chkSelectALLClick() {
    // Only FormShow looks up the current project; toggling the box just rebuilds the list.
    guarded([&] { BuildProjectSelectQuery(); });
}

void TfrmProjSelect::selectCurrentAndClose() {
    guarded([&] {
        // Without a current record the globals and the panel keep their earlier project, and the
        // dialog still closes.
        if (QPR->active() && !QPR->isEmpty() && QPR->recNo() >= 0 && !QPR->eof()) {
            mContext.globals.CurrentProjectID = QPR->field(n(PR::PR_ID)).asInteger();
            mContext.globals.CurrentProjectCode = QPR->field(n(PR::PR_CODE)).asString();
            if (mShowProjectCode)
                mShowProjectCode(mContext.globals.CurrentProjectCode);
        }
    });
    // Must come after the fields are read, since closing leads through reject() and done() to
    // FormClose, which closes QPR. The dialog's result is therefore Rejected even after a choice;
    // the globals carry the outcome.
    close();
}

void TfrmProjSelect::btnSelectClick() {
    selectCurrentAndClose();
}

// The first click has already made the row current and moved QPR to it, so no index is needed.
void TfrmProjSelect::cxGridProjDblClick() {
    selectCurrentAndClose();
}

// Accepting, rejecting and closing a QDialog all pass through here, which makes it the one place
// for the clean-up.
void TfrmProjSelect::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TfrmProjSelect::FormClose() {
    if (mClosed)
        return;
    // Set before the work, so a second done() neither closes nor commits again.
    mClosed = true;
    guarded([&] {
        // The query is closed first, so the commit finds it no longer reading.
        QPR->close();
        kelb::CommitIfActive(mContext.DMMain->IBTransAC1);
    });
}
