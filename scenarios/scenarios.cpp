// The scenario editor's shell: datasets and their chain, showing and closing, the refresh protocol,
// posts with their checks, counts, searches, grid mode and the summary toggles.
#include "scenarios/scenarios.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QHeaderView>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/window_size.h"
#include "scenarios/form_layout.h"
#include "platform/error.h"
#include "platform/ui/busy_guard.h"
#include "platform/ui/handler_boundary.h"
#include "scenarios/scenarios_core.h"
#include "scenarios/scenarios_datasets.h"
#include "scenarios/scenarios_pages.h"

namespace sc = kelb::schema;
namespace sql = kelb::scenarios_sql;
namespace ed = kelb::scenario_editor;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

/// Lists with more rows than this are shown in grid mode (rows fetched as they scroll into view).
constexpr int kGridModeRows = 10000;

// The key is read from column 0, so a query passed here must select its key first. 0 means that
// there is no current record, which is why the refresh code looks up only keys above 0.
int keyOf(plat::db::Query* q) {
    if (!q->active() || q->isEmpty() || q->recNo() < 0 || q->fieldCount() == 0)
        return 0;
    return q->field(0).asInteger();
}

// A closed or empty query and an unknown column give an invalid QVariant, which converts to 0 or
// to an empty text; callers can convert the result without asking first.
QVariant fieldOf(plat::db::Query* q, const char* field) {
    if (!q->active() || q->isEmpty() || q->recNo() < 0 || q->fieldIndex(n(field)) < 0)
        return QVariant();
    return q->field(n(field)).value();
}

QString codeOf(plat::db::Query* q, const char* field) {
    return fieldOf(q, field).toString().trimmed();
}

} // namespace

TfrmScenarios::TfrmScenarios(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::FirstShow, parent) {
    setObjectName(QStringLiteral("frmScenarios"));
    setWindowTitle(QStringLiteral("Scenarios"));
    // The order matters: the datasets exist before the controls and events that use them, and
    // createUpdateStatements() comes after the pages because it asks the bindings and grids which
    // columns they write. The context learns of the form before FormCreate() runs.
    createDatasets();
    createControls();
    wireEvents();
    wireCommands();
    kelb::installEditorPages(*this);
    createUpdateStatements();
    mContext.frmScenarios = this;
    FormCreate();
}

TfrmScenarios::~TfrmScenarios() {
    FormDestroy();
}

// ---------------------------------------------------------------------------------------------
// Datasets

void TfrmScenarios::createDatasets() {
    plat::db::Transaction* browse = &mContext.DMMain->IBTransAC1;
    // The point and node lists can hold tens of thousands of rows: they read through a browsing
    // transaction of their own that fetches rows as the grid scrolls to them, instead of all at
    // open. Read-only read committed, so an open cursor holds back no garbage collection; posts
    // go where every browse post goes.
    mLazyBrowse = std::make_unique<plat::db::Transaction>(&mContext.DMMain->RIDEVI, plat::db::browseParams());
    mLazyBrowse->setWriteTransaction(browse->writeTransaction());
    // The queries start on the shared browsing transaction and are children of the form. With an
    // empty text no SQL is set here, as for the three queries at the end of the list.
    auto make = [&](const char* name, const QString& text) {
        auto* q = new plat::db::Query(browse, this);
        q->setObjectName(n(name));
        if (!text.isEmpty())
            q->setSql(text);
        return q;
    };
    QPR = make("QPR", sql::QPR());
    QDD_Grid = make("QDD_Grid", sql::QDD_Grid(false));
    QSC = make("QSC", sql::QSC());
    QSM = make("QSM", sql::QSM());
    QRP_Grid = make("QRP_Grid", sql::QRP_Grid());
    QRP = make("QRP", sql::QRP());
    QPP_Grid = make("QPP_Grid", sql::QPP_Grid());
    QPP = make("QPP", sql::QPP());
    QPPD = make("QPPD", sql::QPPD());
    QSP_grid = make("QSP_grid", sql::QSP_grid(false));
    QSP_grid->setTransaction(mLazyBrowse.get());
    QSP = make("QSP", sql::QSP());
    QSPD_Grid = make("QSPD_Grid", sql::QSPD_Grid());
    QGP_Grid = make("QGP_Grid", sql::QGP_Grid());
    QGP = make("QGP", sql::QGP());
    QGPD_Grid = make("QGPD_Grid", sql::QGPD_Grid());
    QGPD_Grid->setTransaction(mLazyBrowse.get());
    QRP_Sum = make("QRP_Sum", sql::QRP_Sum(false));
    QPP_Sum = make("QPP_Sum", sql::QPP_Sum());
    QSP_Sum = make("QSP_Sum", sql::QSP_Sum(false));
    QGP_Sum = make("QGP_Sum", sql::QGP_Sum());
    QInsSC = make("QInsSC", QString());
    QChart = make("QChart", QString());
    QGridScat = make("QGridScat", QString());

    // An update object has no parent, so FormDestroy() has to delete it. The refresh statement is
    // built from the table and its key column.
    auto update = [](const char* table, const char* key) {
        auto* u = new plat::db::UpdateSql;
        u->setRefreshSql(sql::refreshStatement(table, key));
        return u;
    };
    IBUSC = update(sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID);
    IBUSM = update(sc::SCENARIO_MAPS::kTable, sc::SCENARIO_MAPS::SM_ID);
    // The map rows get a modify statement for a single column, as do the polygon list and the
    // point list below with their active option. A post from one of these lists leaves the other
    // columns of its row alone.
    IBUSM->setModifySql(sql::modifyStatement(sc::SCENARIO_MAPS::kTable, sc::SCENARIO_MAPS::SM_ID,
                                             {n(sc::SCENARIO_MAPS::SM_FLAG)}));
    IBURP = update(sc::RECT_PANELS::kTable, sc::RECT_PANELS::RP_ID);
    IBUQPP_Grid = update(sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID);
    IBUQPP_Grid->setModifySql(sql::modifyStatement(sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID,
                                                   {n(sc::POLY_PANELS::PP_ACTIVE_OPT)}));
    IBUPP = update(sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID);
    IBUPPD = update(sc::POLY_PANEL_POINTS::kTable, sc::POLY_PANEL_POINTS::PPP_ID);
    IBUSP_grid = update(sc::SCAT_POINTS::kTable, sc::SCAT_POINTS::SP_ID);
    IBUSP_grid->setModifySql(sql::modifyStatement(sc::SCAT_POINTS::kTable, sc::SCAT_POINTS::SP_ID,
                                                  {n(sc::SCAT_POINTS::SP_ACTIVE_OPT)}));
    IBUSP = update(sc::SCAT_POINTS::kTable, sc::SCAT_POINTS::SP_ID);
    IBUSPD_Grid = update(sc::SCAT_POINTS_DYNAMIC::kTable, sc::SCAT_POINTS_DYNAMIC::SPD_ID);
    // Of the update objects made here, only this one gets a delete statement.
    IBUSPD_Grid->setDeleteSql(
        sql::deleteStatement(sc::SCAT_POINTS_DYNAMIC::kTable, sc::SCAT_POINTS_DYNAMIC::SPD_ID));
    IBUGP = update(sc::GRID_POINTS::kTable, sc::GRID_POINTS::GP_ID);
    IBQGPD_Grid = update(sc::GRID_POINT_DETAILS::kTable, sc::GRID_POINT_DETAILS::GPD_ID);

    QSC->setUpdateObject(IBUSC);
    QSM->setUpdateObject(IBUSM);
    QRP->setUpdateObject(IBURP);
    QPP_Grid->setUpdateObject(IBUQPP_Grid);
    QPP->setUpdateObject(IBUPP);
    QPPD->setUpdateObject(IBUPPD);
    QSP_grid->setUpdateObject(IBUSP_grid);
    QSP->setUpdateObject(IBUSP);
    QSPD_Grid->setUpdateObject(IBUSPD_Grid);
    QGP->setUpdateObject(IBUGP);
    QGPD_Grid->setUpdateObject(IBQGPD_Grid);

    QSC->setBeforePost([this](plat::db::Query&) { QSCBeforePost(); });
    // A map row belongs to the scenario, so its post goes through the scenario's own check of the
    // typed texts and notes the same scenario id.
    QSM->setBeforePost([this](plat::db::Query&) { QSCBeforePost(); });
    QRP->setBeforePost([this](plat::db::Query&) { QRPBeforePost(); });
    QPP->setBeforePost([this](plat::db::Query&) { QPPBeforePost(); });
    QPPD->setBeforePost([this](plat::db::Query&) { QPPDBeforePost(); });
    QSP->setBeforePost([this](plat::db::Query&) { QSPBeforePost(); });
    QGP->setBeforePost([this](plat::db::Query&) { QGPBeforePost(); });

    // Only the five record datasets refresh the editor after a post. Vertices, map rows, dynamic
    // points and grid nodes have no handler in this loop, so posting one of them does not read the
    // lists again through it.
    for (plat::db::Query* q : {QSC, QRP, QPP, QSP, QGP}) {
        q->setAfterPost([this, q](plat::db::Query&) {
            // The post is stored (committed) by then; what follows is the editor's refresh.
            if (q == QSC)
                QSCAfterPost();
            else if (q == QRP)
                QRPAfterPost();
            else if (q == QPP)
                QPPAfterPost();
            else if (q == QSP)
                QSPAfterPost();
            else if (q == QGP)
                QGPAfterPost();
        });
    }
}

void TfrmScenarios::createUpdateStatements() {
    // Each record writes back the columns its controls edit (see modifyStatement), so a post
    // never puts back results, dates or counts that a run or command stored after it was read.
    IBUSC->setModifySql(sql::modifyStatement(sc::SCENARIOS::kTable, sc::SCENARIOS::SC_ID,
                                             mScenarioBindings->writableFields()));
    IBURP->setModifySql(sql::modifyStatement(sc::RECT_PANELS::kTable, sc::RECT_PANELS::RP_ID,
                                             mRectBindings->writableFields()));
    IBUPP->setModifySql(sql::modifyStatement(sc::POLY_PANELS::kTable, sc::POLY_PANELS::PP_ID,
                                             mPolyBindings->writableFields()));
    IBUSP->setModifySql(sql::modifyStatement(sc::SCAT_POINTS::kTable, sc::SCAT_POINTS::SP_ID,
                                             mPointBindings->writableFields()));
    IBUGP->setModifySql(sql::modifyStatement(sc::GRID_POINTS::kTable, sc::GRID_POINTS::GP_ID,
                                             mGridBindings->writableFields()));
    IBUPPD->setModifySql(sql::modifyStatement(sc::POLY_PANEL_POINTS::kTable, sc::POLY_PANEL_POINTS::PPP_ID,
                                              cxGrid9->editableFields()));
    IBUSPD_Grid->setModifySql(sql::modifyStatement(
        sc::SCAT_POINTS_DYNAMIC::kTable, sc::SCAT_POINTS_DYNAMIC::SPD_ID, cxGrid6->editableFields()));
    IBQGPD_Grid->setModifySql(sql::modifyStatement(
        sc::GRID_POINT_DETAILS::kTable, sc::GRID_POINT_DETAILS::GPD_ID, cxGrid14->editableFields()));
}

namespace {

// Tells which dataset supplies the key parameters of q. The chain runs from the scenario list to
// the scenario record, from there to the lists, and from each list to its record and details.
// Vertices hang from the polygon record, not from its list. Null is returned for the project, the
// scenario list and the summaries, which have no master. openDetailsOf() walks the same chain
// downwards, so a new detail needs an entry in both.
plat::db::Query* masterOf(const TfrmScenarios& f, const plat::db::Query* q) {
    if (q == f.QSC)
        return f.QDD_Grid;
    if (q == f.QSM || q == f.QRP_Grid || q == f.QPP_Grid || q == f.QSP_grid || q == f.QGP_Grid)
        return f.QSC;
    if (q == f.QRP)
        return f.QRP_Grid;
    if (q == f.QPP)
        return f.QPP_Grid;
    if (q == f.QPPD)
        return f.QPP;
    if (q == f.QSP || q == f.QSPD_Grid)
        return f.QSP_grid;
    if (q == f.QGP || q == f.QGPD_Grid)
        return f.QGP_Grid;
    return nullptr;
}

} // namespace

// Closes and opens one dataset with parameters taken from the present state. PR_ID and PATTERN
// have fixed sources; any other parameter must carry the name of a column in the master, whose
// current row gives the value. The master therefore has to be open and on the right row before
// this is called. Details are not opened here; that is the work of openDetailsOf().
void TfrmScenarios::openDataset(plat::db::Query* q) {
    if (q->active())
        q->close();
    plat::db::Query* master = masterOf(*this, q);
    for (const QString& name : q->paramNames()) {
        if (name == QLatin1String("PR_ID")) {
            q->param(name).setInteger(mContext.globals.CurrentProjectID);
        } else if (name == QLatin1String("PATTERN")) {
            // The point list is filtered by its own search box, all other datasets by the text
            // that Edit1Change() accepted.
            q->param(name).setString(sql::searchPattern(q == QSP_grid ? edtScat->text() : mSearchText));
        } else if (master) {
            // The same four conditions as in fieldOf(): reading a field is tried only with a
            // current row and an existing column.
            const bool has = master->active() && !master->isEmpty() && master->recNo() >= 0 &&
                             master->fieldIndex(name) >= 0;
            // Without a master row the detail selects nothing (a NULL key matches no row).
            q->param(name).setValue(has ? master->field(name).value() : QVariant());
        }
    }
    // The large lists open in grid mode; their after-open handler decides whether they leave it.
    if (q == QSP_grid) {
        cxGrid4->setGridMode(true);
        cxGrid5->setGridMode(true);
    } else if (q == QGPD_Grid) {
        cxGrid14->setGridMode(true);
    }
    // The handler is called directly once the query is open, so it sees the rows and the grid mode
    // set above. A query opened by other means than this method skips it.
    q->open();
    afterOpen(q);
}

void TfrmScenarios::afterOpen(plat::db::Query* q) {
    if (q == QDD_Grid)
        QDD_GridAfterOpen();
    else if (q == QSC)
        QSCAfterOpen();
    else if (q == QRP_Grid)
        QRP_GridAfterOpen();
    else if (q == QRP)
        QRPAfterOpen();
    else if (q == QPP_Grid)
        QPP_GridAfterOpen();
    else if (q == QPP)
        QPPAfterOpen();
    else if (q == QSP_grid)
        QSP_gridAfterOpen();
    else if (q == QSP)
        QSPAfterOpen();
    else if (q == QGP_Grid)
        QGP_GridAfterOpen();
    else if (q == QGP)
        QGPAfterOpen();
    else if (q == QGPD_Grid)
        QGPD_GridAfterOpen();
    else if (q == QRP_Sum)
        QRP_SumAfterOpen();
    else if (q == QPP_Sum)
        QPP_SumAfterOpen();
    else if (q == QSP_Sum)
        QSP_SumAfterOpen();
    else if (q == QGP_Sum)
        QGP_SumAfterOpen();
}

// Opens everything below a list or record, depth first, so each child finds its master already on
// its row. Starting at the scenario list, this opens QSC, then its maps and lists, then each
// list's record and details. A dataset without children ends the recursion.
void TfrmScenarios::openDetailsOf(plat::db::Query* master) {
    const bool busy = mChainBusy;
    mChainBusy = true;
    // Puts the flag back when the block is left, by an exception too. The earlier value is
    // restored instead of false because the method calls itself: an inner call must not clear the
    // flag while the outer one is still opening children.
    struct Reset {
        bool& flag;
        bool value;
        ~Reset() { flag = value; }
    } reset{mChainBusy, busy};
    std::vector<plat::db::Query*> children;
    if (master == QDD_Grid)
        children = {QSC};
    else if (master == QSC)
        children = {QSM, QRP_Grid, QPP_Grid, QGP_Grid, QSP_grid};
    else if (master == QRP_Grid)
        children = {QRP};
    else if (master == QPP_Grid)
        children = {QPP};
    else if (master == QPP)
        children = {QPPD};
    else if (master == QGP_Grid)
        children = {QGP, QGPD_Grid};
    else if (master == QSP_grid)
        children = {QSP, QSPD_Grid};
    for (plat::db::Query* child : children) {
        // QGP stands before QGPD_Grid among the children, and its after-open handler clears this
        // box. Moving to another grid therefore closes the node list, and the nodes are read only
        // when the user asks for them again.
        if (child == QGPD_Grid && !chkShowGridPoints->isChecked()) {
            QGPD_Grid->close();
            continue;
        }
        openDataset(child);
        openDetailsOf(child);
    }
}

// Closes the whole chain and opens it again, with each list on its first row. Callers that want to
// keep the user's place must note it first and restore it afterwards, as readListsAgain() does.
void TfrmScenarios::ReopenDatasets() {
    const bool busy = mChainBusy;
    mChainBusy = true;
    struct Reset {
        bool& flag;
        bool value;
        ~Reset() { flag = value; }
    } reset{mChainBusy, busy};
    // Details are closed before their masters, so no open detail is left below a closed one.
    for (plat::db::Query* q : {QSPD_Grid, QSP, QSP_grid, QGPD_Grid, QGP, QGP_Grid, QRP, QRP_Grid, QPPD, QPP,
                               QPP_Grid, QSM, QSC, QRP_Sum, QSP_Sum})
        q->close();
    // These two summaries were just closed, so their boxes and counts are reset to match. Blocking
    // the signals keeps the boxes' own click handling out of this.
    for (QCheckBox* box : {chkShowRP, chkShowSP}) {
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    lblCountRPSum->clear();
    lblCountSPSum->clear();
    QDD_Grid->close();
    QPR->close();
    // Masters come before their details here, because openDataset() reads the key from the
    // master's current row. The node list is absent: it opens only through its check box.
    for (plat::db::Query* q : {QPR, QDD_Grid, QSC, QSM, QRP_Grid, QRP, QPP_Grid, QPP, QPPD, QGP_Grid, QGP,
                               QSP_grid, QSP, QSPD_Grid})
        openDataset(q);
}

// Moves a list to a record and opens what hangs from it. An id of 0 or less leaves the list on its
// row and only reads the details again.
void TfrmScenarios::locate(plat::db::Query* list, int id) {
    if (!list->active())
        return;
    const bool suppressed = ScrollResetSuppressed;
    if (id > 0 && list->fieldCount() > 0)
        list->locate(list->fieldInfo(0).name, id);
    ScrollResetSuppressed = suppressed;
    openDetailsOf(list);
}

// An id of -1 means that the list keeps its present record; a positive id names the record to
// stand on afterwards. For the scenario, 0 asks for the first row. The commit count noted by
// runCommand() is handed on with the reading step.
void TfrmScenarios::RefreshAfterChange(plat::db::Query* list, int listId, int scenarioId) {
    refreshAfterCommands(mCommitsAtCommand, [&] { readListsAgain(list, listId, scenarioId); });
}

// Every command enabled through enableCommand() comes this way. The commit count is taken before
// the handler runs, so that RefreshAfterChange() can refer to the state at its start.
void TfrmScenarios::runCommand(const std::function<void()>& handler) {
    mCommitsAtCommand = plat::db::Transaction::commitsMade();
    const bool done = guarded(handler);
    plat::db::Database& db = mContext.DMMain->RIDEVI;
    // A command that failed may have committed part of its work before, so the lists are read
    // again with each one keeping its record. Without a working connection this would only fail as
    // well, so it is left out.
    if (!done && db.connected() && !db.connectionLost())
        guarded([&] { readListsAgain(nullptr, -1, -1); });
}

// Works in two passes: first every list's place is noted, then the chain is reopened and the
// places are restored from the top down. The top-down order is needed because positioning a list
// opens its details again, which would undo any place already restored below it.
void TfrmScenarios::readListsAgain(plat::db::Query* list, int listId, int scenarioId) {
    ScrollResetSuppressed = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{ScrollResetSuppressed};
    // Every list remembers its record (and its row, for a record the command deleted), the lists
    // in chain order, each below the one it hangs from.
    struct Mark {
        plat::db::Query* list;
        plat::db::Query* parent;
        int key;
        int row;
        int parentKey;
    };
    std::vector<Mark> marks;
    for (plat::db::Query* q : {QDD_Grid, QRP_Grid, QPP_Grid, QPPD, QGP_Grid, QSP_grid, QSPD_Grid}) {
        // QPPD hangs from the QPP record, but that record is the current row of QPP_Grid, so the
        // list's key serves for the comparison. The same holds for the lists under QSC, which are
        // compared through QDD_Grid.
        plat::db::Query* parent = q == QDD_Grid    ? nullptr
                                  : q == QPPD      ? QPP_Grid
                                  : q == QSPD_Grid ? QSP_grid
                                                   : QDD_Grid;
        // The noted key is the current one unless the caller names another: a command that made
        // scenario 15 while 12 was current passes 15, and the scenario list is then looked up by
        // 15.
        int key = keyOf(q);
        if (q == QDD_Grid && scenarioId >= 0)
            key = scenarioId;
        if (q == list && listId >= 0)
            key = listId;
        // A scenario of 0 asks for the list's first row (the scenario was deleted).
        const int row = q == QDD_Grid && scenarioId == 0 ? 0 : q->active() ? q->recNo() : -1;
        // The parent's key is the one from before the refresh, not the requested one. With 12
        // current and 15 requested, the lists below note 12, find 15 later and so stay on their
        // first rows.
        marks.push_back({q, parent, key, row, parent ? keyOf(parent) : 0});
    }
    ReopenDatasets();
    for (const Mark& m : marks) {
        plat::db::Query* q = m.list;
        if (!q->active() || q->isEmpty())
            continue;
        // A list below another record than before starts on its first row.
        if (m.parent && keyOf(m.parent) != m.parentKey && !(q == list && listId >= 0))
            continue;
        // The key column's name is taken from column 0, the same column keyOf() reads.
        const bool found = m.key > 0 && q->locate(q->fieldInfo(0).name, m.key);
        // When the record is gone, its old row number now holds the record that followed it. If
        // records 7, 8, 9 stood in rows 0, 1, 2 and 8 was deleted, row 1 shows 9. If 9 was
        // deleted, row 2 no longer exists and the last record is taken.
        if (!found && m.row > 0 && !q->setRecNo(m.row))
            q->last();
        // On row 0 without a match the details are those ReopenDatasets() has just opened, so they
        // need not be read a second time.
        if (q->recNo() > 0 || found)
            openDetailsOf(q);
    }
}

// Runs after a list has moved to another row. Normally only the details below it are opened. If
// postPendingEdits() stored something on the way, the lists may show old values, so everything is
// read again, standing on the row moved to. The mark is cleared first, so it counts for one move.
void TfrmScenarios::listMoved(plat::db::Query* list) {
    if (mPostedInMove) {
        mPostedInMove = false;
        RefreshAfterChange(list, keyOf(list), list == QDD_Grid ? keyOf(QDD_Grid) : -1);
        return;
    }
    openDetailsOf(list);
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TfrmScenarios::FormCreate() {
    installHelp(1200);
    // The least size is what the layout needs, which a laptop screen holds.
    plat::ui::openAtDesignSize(*this, QSize(1320, 860));
}

void TfrmScenarios::FormDestroy() {
    mDestroying = true;
    // Cleared only while it still points to this form, so a newer editor that has registered
    // itself stays known.
    if (mContext.frmScenarios == this)
        mContext.frmScenarios = nullptr;
    mHelpHook = nullptr;
    // Datasets close (dropping unposted edits) before their update objects go.
    for (plat::db::Query* q : {QSPD_Grid, QSP, QSP_grid, QGPD_Grid, QGP, QGP_Grid, QRP, QRP_Grid, QPPD, QPP,
                               QPP_Grid, QSM, QSC, QRP_Sum, QPP_Sum, QSP_Sum, QGP_Sum, QDD_Grid, QPR}) {
        if (!q)
            continue;
        // Closing must not reach slots of a form that is being taken down. This also has to happen
        // here for the two lists on mLazyBrowse: that transaction is a member and is destroyed
        // before Qt deletes the child queries.
        q->blockSignals(true);
        q->close();
        q->setUpdateObject(nullptr);
    }
    // The queries let go of these objects in the loop above, so none is left with a pointer to a
    // deleted one.
    for (plat::db::UpdateSql* u : {IBUSC, IBUSM, IBURP, IBUQPP_Grid, IBUPP, IBUPPD, IBUSP_grid, IBUSP,
                                   IBUSPD_Grid, IBUGP, IBQGPD_Grid})
        delete u;
}

// Resets the form for the current project each time it is shown: pages, labels and tool results
// first, then the project's data, then all datasets, and the captions last.
void TfrmScenarios::FormShow() {
    for (QTabWidget* pc : {PageControl1, PageControl2, PageControl3, PageControl4, PageControl5, PageControl6,
                           PageControl7, PageControl8, PageControl9, PageControl10, PageControl11})
        pc->setCurrentIndex(0);
    RefreshAfterPost = 1;
    for (QLabel* l : {lblImport, lblCountSC1, lblCountSC2, lblCountRP, lblCountRP2, lblCountRPSum, lblCountPP,
                      lblCountPP2, lblCountPPSum, lblCountSP, lblCountSPs, lblCountSPSum, lblCountGP,
                      lblCountGPs, lblCountGPD, lblLoaded, lblScatLoaded, lblCountGPSum})
        l->clear();
    edtSSF->clear();
    edtEdgeEffectOffset->clear();
    ProjectId = 0;
    StringGrid1->horizontalHeader()->setDefaultSectionSize(50);

    openDataset(QPR);
    // -1 and an empty code stand for a project that was not found; the values are replaced only
    // when the query has a row.
    ProjectUnits = -1;
    ProjectCode.clear();
    if (!QPR->isEmpty()) {
        ProjectUnits = QPR->field(n(sc::PROJECTS::PR_UNITS)).asInteger();
        ProjectCode = QPR->field(n(sc::PROJECTS::PR_CODE)).asString().trimmed();
        ProjectId = mContext.globals.CurrentProjectID;
    }
    // All four summaries are closed here, while ReopenDatasets() closes only two of them.
    for (plat::db::Query* q : {QDD_Grid, QRP_Sum, QPP_Sum, QSP_Sum, QGP_Sum})
        q->close();
    setWindowTitle(QStringLiteral("Scenarios for Project: ") + ProjectCode);
    chkForceDownload->setVisible(mContext.globals.CfgDebug);
    for (kelb::DataSetList* list : {cxGrid4, cxGrid5, cxGrid14, cxGrid15})
        list->setGridMode(true);
    // While the lists are first filled, QDD_GridAfterScroll() must not report scenario changes to
    // the pages.
    ScrollResetSuppressed = true;
    ReopenDatasets();
    ScrollResetSuppressed = false;
    kelb::FitGridColumns(cxGridTV1);
    ApplyUnitCaptions();
    // With their unit suffixes the titles are final.
    for (QGroupBox* group : findChildren<QGroupBox*>())
        kelb::keepTitleWhole(group);
}

bool TfrmScenarios::editing(const plat::db::Query* q) const {
    return q->editing();
}

// The answer tells whether the form may close. A running job refuses at once, without a message
// from here; after that, unposted changes decide.
bool TfrmScenarios::FormClose() {
    if (running())
        return false;
    // Every record that can hold unposted changes, the grid and its nodes included: closing would drop them.
    return notEditing({QSC, QRP, QPP, QPPD, QSP, QSPD_Grid, QGP, QGPD_Grid});
}

void TfrmScenarios::btnCloseClick() {
    close();
}

// ---------------------------------------------------------------------------------------------
// Guards

bool TfrmScenarios::scenarioListed() {
    return listed(QDD_Grid, QStringLiteral("Scenario"));
}

// True when the list has a current row. Otherwise it tells the user that the subject is missing,
// so callers just return.
bool TfrmScenarios::listed(plat::db::Query* list, const QString& subject) {
    if (list->active() && !list->isEmpty() && list->recNo() >= 0)
        return true;
    kelb::ShowStandardMessage(mContext.dialogs, 4, subject);
    return false;
}

// One dataset in edit or insert state is enough to refuse. Callers name only the datasets their
// action would disturb.
bool TfrmScenarios::notEditing(std::initializer_list<plat::db::Query*> datasets) {
    return kelb::NotEditing(mContext.dialogs,
                            std::any_of(datasets.begin(), datasets.end(),
                                        [this](const plat::db::Query* q) { return editing(q); }));
}

// Does not return: the exception leaves the before-post handler, so the checks after it do not
// run. The message has been shown by then, and callers need not report it again.
void TfrmScenarios::refuse(const QString& message) {
    mContext.log.LogAndShowMessage(message);
    throw plat::Abort();
}

void TfrmScenarios::refuseFailed(const std::optional<QString>& failed) {
    if (failed)
        refuse(*failed);
}

// RefreshAfterPost is 0 while postPendingEdits() stores several records; a refresh between them
// would close datasets that still hold changes.
void TfrmScenarios::refreshAfterPost(plat::db::Query* list, int listId, int scenarioId) {
    if (RefreshAfterPost)
        RefreshAfterChange(list, listId, scenarioId);
}

// Each call adds a connection, so enabling the same button twice would run both handlers on one
// click.
void TfrmScenarios::enableCommand(QAbstractButton* button, std::function<void()> handler) {
    button->setEnabled(true);
    button->setToolTip(QString());
    // As the editor's own commands (see runCommand()).
    connect(button, &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { runCommand(handler); });
}

QVBoxLayout* TfrmScenarios::pageLayout(QWidget* page) const {
    return qobject_cast<QVBoxLayout*>(page->layout());
}

// Null for datasets that are edited in a grid or only listed; callers that use the result directly
// must pass one of these five.
kelb::FieldBindings* TfrmScenarios::bindingsOf(plat::db::Query* dataset) const {
    if (dataset == QSC)
        return mScenarioBindings;
    if (dataset == QRP)
        return mRectBindings;
    if (dataset == QPP)
        return mPolyBindings;
    if (dataset == QSP)
        return mPointBindings;
    if (dataset == QGP)
        return mGridBindings;
    return nullptr;
}

// A copy of the keys and codes at this moment, which does not follow later moves. A missing record
// gives id 0 and an empty code.
TfrmScenarios::CurrentRecords TfrmScenarios::currentRecords() const {
    CurrentRecords r;
    r.SC_ID = keyOf(QSC);
    r.SC_Code = codeOf(QSC, sc::SCENARIOS::SC_CODE);
    r.PP_ID = keyOf(QPP);
    r.PP_Code = codeOf(QPP, sc::POLY_PANELS::PP_CODE);
    r.SP_ID = keyOf(QSP);
    r.SP_Code = codeOf(QSP, sc::SCAT_POINTS::SP_CODE);
    r.GP_ID = keyOf(QGP);
    r.GP_Code = codeOf(QGP, sc::GRID_POINTS::GP_CODE);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Posts

bool TfrmScenarios::postPendingEdits() {
    // A list cannot move away from a record with unposted changes: they are posted (with their
    // checks) first, quietly, and the move goes on only when every post succeeded.
    for (plat::db::Query* q : {QSC, QRP, QPP, QPPD, QSP, QSPD_Grid, QGP, QGPD_Grid}) {
        if (!editing(q))
            continue;
        // A record that was opened for editing but not changed is cancelled, so no empty post runs
        // its checks and blocks the move.
        if (!q->modified()) {
            cancelRecord(q);
            continue;
        }
        // Switched off around the post so that the after-post handlers do not read the lists again
        // in the middle of the loop; listMoved() does that once at the end.
        const int saved = RefreshAfterPost;
        RefreshAfterPost = 0;
        bool ok = false;
        guarded([&] {
            q->post();
            // Success is measured by the state after the post, because guarded() does not pass an
            // exception on. Records posted earlier in the loop stay stored when a later one fails.
            ok = !editing(q);
        });
        RefreshAfterPost = saved;
        if (!ok)
            return false;
        mPostedInMove = true;
    }
    return true;
}

// True also when there was nothing to post. A refused check leaves the record in edit state and
// gives false, so a command can stop before it works with stored values.
bool TfrmScenarios::postRecord(plat::db::Query* q) {
    if (!editing(q))
        return true;
    bool ok = false;
    guarded([&] {
        q->post();
        ok = true;
    });
    return ok && !editing(q);
}

// After the cancel the old option values are back, so the layout that follows them is applied
// again. For a grid this goes through the scroll handler, because QGPAfterOpen() would also close
// and hide its nodes.
void TfrmScenarios::cancelRecord(plat::db::Query* q) {
    if (!editing(q))
        return;
    guarded([&] {
        q->cancel();
        if (q == QSC)
            QSCAfterOpen();
        else if (q == QRP)
            QRPAfterOpen();
        else if (q == QPP)
            QPPAfterOpen();
        else if (q == QSP)
            QSPAfterOpen();
        else if (q == QGP)
            QGP_GridAfterScroll();
    });
}

void TfrmScenarios::checkTexts(kelb::FieldBindings* bindings) {
    // A number edit holding text that is no number refuses the post, with the text named.
    if (const auto bad = bindings->invalidText()) {
        // The focus goes to the faulty edit before the message, since refuse() does not come back.
        bad->control->setFocus();
        refuse(bad->message);
    }
}

void TfrmScenarios::QSCBeforePost() {
    checkTexts(mScenarioBindings);
    // The id from the list serves when there is no scenario record; otherwise the record's own id
    // wins. QSCAfterPost() uses it to find the scenario again.
    LastScenarioId = keyOf(QDD_Grid);
    if (QSC->active() && !QSC->isEmpty())
        LastScenarioId = QSC->field(n(sc::SCENARIOS::SC_ID)).asInteger();
}

void TfrmScenarios::QSCAfterPost() {
    refreshAfterPost(nullptr, -1, LastScenarioId);
}

void TfrmScenarios::QRPBeforePost() {
    checkTexts(mRectBindings);
    // The keys are noted before the post, for the refresh that follows it; QRPAfterPost() returns
    // to this parcel.
    LastScenarioId = keyOf(QDD_Grid);
    LastRectParcelId = keyOf(QRP);
    namespace R = sc::RECT_PANELS;
    // With the average on all sides, the four manual offsets hold the average when stored.
    if (QRP->field(n(R::RP_EDGE_EFFECT_OPT)).asInteger() == 3) {
        const QVariant average = QRP->field(n(R::RP_EDGE_EFFECT_AVERAGE)).value();
        for (const char* f : {R::RP_WEST_BOUNDARY_EDGE, R::RP_EAST_BOUNDARY_EDGE, R::RP_SOUTH_BOUNDARY_EDGE,
                              R::RP_NORTH_BOUNDARY_EDGE})
            QRP->field(n(f)).setValue(average);
    }
    // Checked after the offsets are filled in, so the check sees the values that will be stored.
    refuseFailed(ed::checkRectParcel(ed::rectParcelValues(*QRP)));
}

void TfrmScenarios::QRPAfterPost() {
    refreshAfterPost(QRP_Grid, LastRectParcelId);
}

void TfrmScenarios::QPPBeforePost() {
    checkTexts(mPolyBindings);
    LastScenarioId = keyOf(QDD_Grid);
    LastPolyParcelId = keyOf(QPP);
    refuseFailed(ed::checkPolyParcel(ed::polyParcelValues(*QPP)));
}

void TfrmScenarios::QPPAfterPost() {
    refreshAfterPost(QPP_Grid, LastPolyParcelId);
}

// The refresh ids are noted here too, although a vertex post has no refresh of its own in this
// class's after-post loop.
void TfrmScenarios::QPPDBeforePost() {
    // A vertex belongs to its polygonal parcel: the parcel's checks apply, never a rectangle's.
    LastScenarioId = keyOf(QDD_Grid);
    LastPolyParcelId = keyOf(QPP);
    if (QPP->active() && !QPP->isEmpty())
        refuseFailed(ed::checkPolyParcel(ed::polyParcelValues(*QPP)));
}

void TfrmScenarios::QSPBeforePost() {
    checkTexts(mPointBindings);
    LastScatPointId = keyOf(QSP);
    LastScenarioId = keyOf(QDD_Grid);
}

void TfrmScenarios::QSPAfterPost() {
    refreshAfterPost(QSP_grid, LastScatPointId);
}

void TfrmScenarios::QGPBeforePost() {
    checkTexts(mGridBindings);
    LastGridId = keyOf(QGP);
    LastScenarioId = keyOf(QDD_Grid);
    const ed::GridDefinition g = ed::gridDefinition(*QGP);
    refuseFailed(ed::checkGridDefinition(g));
    // A definition that would give more nodes than a grid may hold is refused while it is typed,
    // not only when the nodes are made.
    refuseFailed(ed::gridSizeRefusal(g));
}

void TfrmScenarios::QGPAfterPost() {
    namespace G = sc::GRID_POINTS;
    // The stored node count is compared with the columns and rows and with the grid's definition.
    // On a mismatch the message takes the place of the refresh, so the lists are not read again
    // after such a post.
    const QVariant nodes = QGP->field(n(G::GP_GPD_NO_POINTS)).value();
    if (ed::nodeCountMismatch(QGP->field(n(G::GP_GRID_COLUMNS)).value(),
                              QGP->field(n(G::GP_GRID_ROWS)).value(), nodes) ||
        ed::definitionNodeCountMismatch(ed::gridDefinition(*QGP), nodes)) {
        mContext.log.LogAndShowMessage(n(ed::kMsgNodeCount));
        return;
    }
    refreshAfterPost(QGP_Grid, LastGridId);
}

void TfrmScenarios::DBEdit33Change() {
    // While the edge effect is the average on all sides, the four offsets follow the average.
    if (!bgRectEdgeEffect || bgRectEdgeEffect->checkedId() != 3 || mRectBindings->loading())
        return;
    for (QLineEdit* e : {dbRP_WEST_BOUNDARY_EDGE, dbRP_EAST_BOUNDARY_EDGE, dbRP_SOUTH_BOUNDARY_EDGE,
                         dbRP_NORTH_BOUNDARY_EDGE})
        mRectBindings->writeText(e, DBEdit33->text());
}

// ---------------------------------------------------------------------------------------------
// After open and after scroll

void TfrmScenarios::QDD_GridAfterOpen() {
    // Rows arrive as they are needed, so the count is complete only after all have been fetched.
    QDD_Grid->fetchAll();
    const QString count = QString::number(QDD_Grid->recordCount());
    lblCountSC1->setText(count);
    lblCountSC2->setText(count);
}

void TfrmScenarios::QDD_GridAfterScroll() {
    // During a refresh the list passes over rows the user did not choose; reporting them would
    // make the pages react to each.
    if (ScrollResetSuppressed || mChainBusy)
        return;
    emit scenarioScrolled();
}

void TfrmScenarios::QSCAfterOpen() {
    namespace S = sc::SCENARIOS;
    if (QSC->active() && !QSC->isEmpty()) {
        // A NULL option counts as 0, the first choice, so a scenario with unset options still gets
        // a layout.
        auto value = [&](const char* f) {
            const QVariant v = QSC->field(n(f)).value();
            return v.isNull() ? 0 : v.toInt();
        };
        ApplyOptionLayout(n(S::SC_PRED_POINTS_OPT), value(S::SC_PRED_POINTS_OPT));
        ApplyOptionLayout(n(S::SC_MINE_PLAN_OPT), value(S::SC_MINE_PLAN_OPT));
        ApplyOptionLayout(n(S::SC_SP_SCAT_PROFILE_OPT), value(S::SC_SP_SCAT_PROFILE_OPT));
    }
    lblImport->clear();
    emit scenarioOpened();
}

void TfrmScenarios::refreshCounts() {
    // A count under a list tells the rows that list holds. The scenario's count columns lag behind
    // rows that another program or an older exchange file wrote, and the summaries list the
    // whole project, so neither is counted from them. These lists read all their rows at open.
    const bool scenario = QSC->active() && !QSC->isEmpty();
    const auto rows = [](plat::db::Query* q) {
        // A closed list gives an empty label, not 0, so that "not read" and "no rows" look
        // different.
        if (!q->active())
            return QString();
        q->fetchAll();
        return QString::number(q->recordCount());
    };
    const auto scenarioRows = [&](plat::db::Query* q) { return scenario ? rows(q) : QString(); };
    lblCountRP->setText(scenarioRows(QRP_Grid));
    lblCountRP2->setText(lblCountRP->text());
    lblCountPP->setText(scenarioRows(QPP_Grid));
    lblCountPP2->setText(lblCountPP->text());
    lblCountGP->setText(scenarioRows(QGP_Grid));
    lblCountGPs->setText(lblCountGP->text());
    // A closed summary keeps its label untouched: toggleSummary() has cleared it, and there is
    // nothing to count.
    for (const auto& [summary, label] :
         {std::pair{QRP_Sum, lblCountRPSum}, std::pair{QPP_Sum, lblCountPPSum},
          std::pair{QSP_Sum, lblCountSPSum}, std::pair{QGP_Sum, lblCountGPSum}})
        if (summary->active())
            label->setText(rows(summary));
}

void TfrmScenarios::QRP_GridAfterOpen() {
    refreshCounts();
}

void TfrmScenarios::QRPAfterOpen() {
    namespace R = sc::RECT_PANELS;
    // The rectangular layout follows a rectangular mine plan only.
    if (fieldOf(QSC, sc::SCENARIOS::SC_MINE_PLAN_OPT).toInt() != 0 || !QRP->active() || QRP->isEmpty())
        return;
    for (const char* f : {R::RP_SUBS_FACTOR_OPT, R::RP_EDGE_EFFECT_OPT, R::RP_DYNAMIC_OPT})
        ApplyOptionLayout(n(f), QRP->field(n(f)).value());
}

void TfrmScenarios::QPP_GridAfterOpen() {
    refreshCounts();
}

void TfrmScenarios::QPPAfterOpen() {
    if (QPP->active() && !QPP->isEmpty())
        ApplyOptionLayout(n(sc::POLY_PANELS::PP_SUBS_FACTOR_OPT),
                          QPP->field(n(sc::POLY_PANELS::PP_SUBS_FACTOR_OPT)).value());
}

void TfrmScenarios::QSP_gridAfterOpen() {
    // The scenario's stored point count is read again, so the labels show the current one.
    if (QSC->active() && !QSC->isEmpty() && QSC->state() == plat::db::DataSetState::Browse)
        QSC->refresh();
    // More rows than the threshold keep the lists in grid mode: rows come as they are scrolled to,
    // so memory and opening time do not grow with the number of points. The decision is made
    // again for every opening, so a small scenario does not switch it off for a large one.
    QSP_grid->fetchMore(kGridModeRows + 1 - QSP_grid->recordCount());
    const bool large = QSP_grid->recordCount() > kGridModeRows;
    cxGrid4->setGridMode(large);
    cxGrid5->setGridMode(large);
    // The rows fetched so far are not the whole list, so no count is shown instead of a wrong one.
    if (large) {
        lblCountSP->clear();
        lblCountSPs->clear();
    } else {
        // The list holds every point now: its rows are the count.
        const QString text =
            QSC->active() && !QSC->isEmpty() ? QString::number(QSP_grid->recordCount()) : QString();
        lblCountSP->setText(text);
        lblCountSPs->setText(text);
        if (!QSP_grid->isEmpty())
            QSP_grid->first();
    }
    refreshCounts();
    emit scatPointListOpened();
}

void TfrmScenarios::QSP_gridAfterScroll() {
    emit scatPointScrolled();
}

void TfrmScenarios::QSPAfterOpen() {
    namespace P = sc::SCAT_POINTS;
    if (!QSP->active() || QSP->isEmpty())
        return;
    for (const char* f : {P::SP_DYNAMIC_OPT, P::SP_SLOPE_CORR_OPT, P::SP_ANGLE_DRAW_OPT})
        ApplyOptionLayout(n(f), QSP->field(n(f)).value());
}

// Opening does not count as a scroll, so the layout for the first grid is applied by calling the
// scroll handler.
void TfrmScenarios::QGP_GridAfterOpen() {
    refreshCounts();
    QGP_GridAfterScroll();
}

void TfrmScenarios::QGP_GridAfterScroll() {
    ApplyOptionLayout(n(sc::GRID_POINTS::GP_SLOPE_CORR_OPT),
                      fieldOf(QGP_Grid, sc::GRID_POINTS::GP_SLOPE_CORR_OPT));
}

// A new grid record starts with its nodes hidden and unread. The signals are blocked so that
// clearing the box does not run its click handler; the closing and hiding are done here directly.
void TfrmScenarios::QGPAfterOpen() {
    const QSignalBlocker block(chkShowGridPoints);
    chkShowGridPoints->setChecked(false);
    QGPD_Grid->close();
    cxGrid14->setVisible(false);
    lblCountGPD->setVisible(false);
}

void TfrmScenarios::QGPD_GridAfterOpen() {
    const QVariant nodes = fieldOf(QGP_Grid, sc::GRID_POINTS::GP_GPD_NO_POINTS);
    // Decided by the stored count, without fetching rows: 10000 nodes leave grid mode, 10001 keep
    // it. A NULL count converts to 0 and leaves it too.
    cxGrid14->setGridMode(nodes.toLongLong() > kGridModeRows);
    // A list that holds every node counts its rows; a large one, whose rows come as they are
    // scrolled to, shows the node count stored with its grid.
    const qint64 count = cxGrid14->gridMode() ? nodes.toLongLong() : QGPD_Grid->recordCount();
    lblCountGPD->setText(QString::number(count));
    lblCountGPD->setVisible(true);
    emit gridNodesOpened();
}

// Checking the box is what reads the nodes; the after-open handler then sets their count. On
// unchecking, unposted node changes keep the dataset open.
void TfrmScenarios::chkShowGridPointsClick() {
    const bool show = chkShowGridPoints->isChecked();
    cxGrid14->setVisible(show);
    lblCountGPD->setVisible(show);
    if (show)
        openDataset(QGPD_Grid);
    else if (notEditing({QGPD_Grid}))
        QGPD_Grid->close();
}

// The count is set by the summary's after-open handler, so only the closing branch has to touch
// the label.
void TfrmScenarios::toggleSummary(QCheckBox* box, plat::db::Query* q, QLabel* label) {
    if (box->isChecked()) {
        openDataset(q);
    } else {
        q->close();
        label->clear();
    }
}

void TfrmScenarios::chkShowRPClick() {
    toggleSummary(chkShowRP, QRP_Sum, lblCountRPSum);
}

void TfrmScenarios::chkShowPPClick() {
    toggleSummary(chkShowPP, QPP_Sum, lblCountPPSum);
}

void TfrmScenarios::chkShowSPClick() {
    toggleSummary(chkShowSP, QSP_Sum, lblCountSPSum);
}

void TfrmScenarios::chkShowGPClick() {
    toggleSummary(chkShowGP, QGP_Sum, lblCountGPSum);
}

void TfrmScenarios::QRP_SumAfterOpen() {
    refreshCounts();
}

void TfrmScenarios::QPP_SumAfterOpen() {
    refreshCounts();
}

void TfrmScenarios::QSP_SumAfterOpen() {
    refreshCounts();
}

void TfrmScenarios::QGP_SumAfterOpen() {
    refreshCounts();
}

// ---------------------------------------------------------------------------------------------
// Searches and logs

void TfrmScenarios::Edit1Change() {
    // The list cannot move away from a record with unsaved changes.
    if (!notEditing({QSC, QRP, QPP, QPPD, QSP, QSPD_Grid, QGP, QGPD_Grid})) {
        // The text goes back to the last accepted search. Without the blocker, setting it would
        // signal a change and call this handler again.
        const QSignalBlocker block(Edit1);
        Edit1->setText(mSearchText);
        return;
    }
    // Stored before the reopening, because openDataset() takes the pattern from here and not from
    // the edit.
    mSearchText = Edit1->text();
    const bool search = !mSearchText.isEmpty();
    btnNew->setEnabled(!search);
    // The SQL has a form with and one without the search, so it is chosen anew for each text. The
    // scenario list and these two summaries follow the search; the polygon and grid summaries keep
    // their statement.
    QDD_Grid->setSql(sql::QDD_Grid(search));
    QRP_Sum->setSql(sql::QRP_Sum(search));
    QSP_Sum->setSql(sql::QSP_Sum(search));
    ReopenDatasets();
}

void TfrmScenarios::edtScatChange() {
    if (!QDD_Grid->active() || QDD_Grid->isEmpty()) {
        kelb::ShowStandardMessage(mContext.dialogs, 4, QStringLiteral("Scenario"));
        return;
    }
    // Only the point record and its dynamic rows hang from this list, so edits elsewhere do not
    // stand in the way.
    if (!notEditing({QSP, QSPD_Grid}))
        return;
    const bool search = !edtScat->text().isEmpty();
    btnAddScatPoint->setEnabled(!search);
    QSP_grid->setSql(sql::QSP_grid(search));
    // Just the point list and what hangs from it are read again; the scenario and the other lists
    // keep their places.
    openDataset(QSP_grid);
    openDetailsOf(QSP_grid);
}

void TfrmScenarios::btnLogClick() {
    memProgressPoly->clear();
}

void TfrmScenarios::btnClearLogScatClick() {
    memScat->clear();
}

void TfrmScenarios::btnClearLogClick() {
    memPlotProgress->clear();
}

double TfrmScenarios::CalcAverageElevation(int scenarioId) {
    // The code is at hand only for the scenario that is current in QSC; any other one is named by
    // its number.
    return ed::calcAverageElevation(
        mContext.DMMain->RIDEVI, {scenarioId, scenarioId == keyOf(QSC) ? codeOf(QSC, sc::SCENARIOS::SC_CODE)
                                                                       : QString::number(scenarioId)});
}

TfrmScenarios* kelb::frmScenarios(AppContext& context) {
    // Null when no editor is registered in the context, so callers must test the result.
    return qobject_cast<TfrmScenarios*>(context.frmScenarios.data());
}
