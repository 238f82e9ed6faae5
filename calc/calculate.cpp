// The calculation form: scenario list, run commands with their progress log, result tables.
#include "calc/calculate.h"

#include "app/ErrorH.h"
#include "app/placeholder_form.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/grid_models.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calc/calculate_datasets.h"
#include "calc/dynamic_run.h"
#include "calc/final_run.h"
#include "calc/result_charts.h"
#include "calc/result_contours.h"
#include "calc/result_exports.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/handler_boundary.h"
#include "platform/ui/window_size.h"

#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace sc = kelb::schema;
namespace sql = kelb::calculate_sql;
using kelb::newButton;
using kelb::newCheck;
using kelb::newEdit;
using kelb::newLabel;

namespace {

// Fill for the selected row in the lists that selectedRowPainter is applied to: scenarios, final
// grids and dynamic points. The other tables are given no such delegate in this form.
const QColor kSelectedRow(216, 216, 191);
// The lines the progress log keeps of a dynamic run.
constexpr int kDynamicLogLines = 1000;

// Turns a schema constant, a plain Latin-1 char pointer, into the QString that field lookups take.
// Every call builds a new string, so a loop over many records does better to look the field up
// once.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

// One column of a result table: its caption, its field and its display decimals (-1 none,
// -2 a check box).
struct ColumnDef {
    // Both pointers are read only while setupTable runs, which copies the text into QStrings, so
    // string literals and schema constants can be passed as they are.
    const char* caption;
    const char* field;
    int decimals;
};
// Has to stay negative and different from -1. setupTable tests for it first and then for decimals
// of 0 or more, and -1 must fail both tests so that the column keeps its plain display.
constexpr int kCheck = -2;

// Captions and fields of a table in display order.
void setupTable(QTableView* view, plat::db::DataSetModel* model, std::initializer_list<ColumnDef> columns,
                QObject* owner) {
    // Both lists are filled in one pass, so position i holds the field and the caption of the same
    // column. The loop further down counts through the columns in the same order, which is what
    // makes its index valid for the proxy.
    QStringList fields, captions;
    for (const ColumnDef& c : columns) {
        fields << n(c.field);
        captions << QString::fromLatin1(c.caption);
    }
    model->setColumns(fields, captions);
    // The proxy belongs to the owner, the form in every call here, and not to the view, so it
    // lives as long as the form does. It sits between dataset model and view and carries the check
    // box and decimals settings of each column.
    auto* proxy = new kelb::GridColumnsProxy(owner);
    proxy->setSourceModel(model);
    int i = 0;
    for (const ColumnDef& c : columns) {
        // In the scattered point table, for example, "Active" is column 3 with kCheck and becomes
        // a check box, "X Coord" is column 4 with 2 and shows two decimals, and "Code" is column 0
        // with -1, so neither call is made for it.
        if (c.decimals == kCheck)
            proxy->setCheckColumn(i);
        else if (c.decimals >= 0)
            proxy->setDecimals(i, c.decimals);
        ++i;
    }
    // Setting the model also gives the view a new selection model. bindSelection connects to that
    // selection model, so this has to be done first; setting another model later would leave those
    // connections on the old one.
    view->setModel(proxy);
    // The tables are for reading only. Results come from the runs, and the one value edited on
    // this form, the dynamic option, is changed through the radio buttons.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(20);
    // Comes last because it measures the view through its model, with captions, decimals and check
    // boxes already in place.
    kelb::FitColumnsToTexts(view);
}

/// The width of the dynamic page's grid and node lists.
constexpr int kNodeListWidth = 260;

QTableView* newTable(const QString& name, QWidget* parent) {
    return kelb::newNamed<QTableView>(name, parent);
}

// A QChartView made without a chart brings an empty one of its own, so the code below can call
// chart() on it before anything has been drawn.
QChartView* newChart(const QString& name, QWidget* parent) {
    return kelb::newNamed<QChartView>(name, parent);
}

// Reads a field of any row without moving the dataset's current record, so it can be called while
// a list is painting. A field that the query lacks gives an invalid QVariant, whose toInt() is 0,
// the same as a stored 0.
QVariant valueOf(plat::db::Query* query, int row, const char* field) {
    const int index = query->fieldIndex(n(field));
    return index < 0 ? QVariant() : query->valueAt(row, index);
}

// Keeps a list view's current row and its dataset's current record together. Moving the record
// reopens its details, so it runs inside the form's handler boundary (`guard`).
void bindSelection(QTableView* view, plat::db::Query* query, QObject* owner,
                   const std::function<void(const std::function<void()>&)>& guard,
                   const std::function<void()>& clicked) {
    // View to dataset. The view's row number is used directly as the record number, so the proxy
    // between them must keep the rows in dataset order, without sorting or filtering.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, owner,
                     [query, guard, clicked](const QModelIndex& current, const QModelIndex&) {
                         // The test against recNo() ends the loop between the two connections:
                         // when the dataset moved first and the view follows, the rows already
                         // agree and nothing is moved again. An invalid index comes when the list
                         // empties, and a closed query has no record to move.
                         if (!current.isValid() || !query->active() || current.row() == query->recNo())
                             return;
                         guard([&] {
                             // The move comes before the clicked callback, so by then the callback
                             // sees the new record as current. The callback runs for arrow keys as
                             // well as the mouse, because the trigger is the change of row; a
                             // second click on the same row does not call it.
                             query->setRecNo(current.row());
                             if (clicked)
                                 clicked();
                         });
                     });
    // Dataset to view. This half also keeps two lists over one dataset in step: a move in
    // cxGrid4_QSP moves QSP, and cxGrid5_QSP then follows. The view is the context object, so the
    // connection ends with the view.
    QObject::connect(query, &plat::db::Query::currentChanged, view, [view](int row) {
        if (row < 0 || !view->model() || view->currentIndex().row() == row ||
            row >= view->model()->rowCount())
            return;
        // Keeps the selection model silent while it takes over the dataset's row, so the change
        // does not come back through currentRowChanged as if the user had picked the row.
        QSignalBlocker block(view->selectionModel());
        view->selectionModel()->setCurrentIndex(
            view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

// Paints the selected row in kSelectedRow with black text. Where a test for inactive rows is
// given, its result decides the text colour of every row, selected or not, so an inactive scenario
// stays red while it is selected. The test is called during painting and has to be quick and must
// not move the dataset.
kelb::CellColourDelegate* selectedRowPainter(QTableView* view, QObject* owner,
                                             std::function<bool(int row)> inactive = {}) {
    auto* delegate = new kelb::CellColourDelegate(
        [inactive](const QModelIndex& index, bool selected) {
            kelb::CellColours c;
            if (selected) {
                c.background = kSelectedRow;
                c.text = QColor(Qt::black);
            }
            // Runs after the selected branch on purpose, as it overwrites the black set there: a
            // selected inactive row gets the selection fill with red text. Without a test the text
            // colour is set only for selected rows.
            if (inactive)
                c.text = inactive(index.row()) ? QColor(Qt::red) : QColor(Qt::black);
            return c;
        },
        owner);
    // A view does not take ownership of its delegate, which is why the delegate is given the owner
    // as its parent.
    view->setItemDelegate(delegate);
    return delegate;
}

} // namespace

// The steps build on one another: the table models need the datasets, the event wiring needs both
// datasets and tables, and the chart, contour and export helpers add to pages that must already
// exist. No scenario data is read here; the datasets open in FormShow.
TfrmCalculate::TfrmCalculate(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::FirstShow, parent) {
    setObjectName(QStringLiteral("frmCalculate"));
    setWindowTitle(QStringLiteral("Calculations for Final and Dynamic Deformations"));
    createDatasets();
    createControls();
    wireEvents();
    // The chart, contour and export commands add their controls to the result pages.
    auto* charts = new kelb::ResultCharts(*this);
    // Both pointers are captured by the two callbacks below, so these helpers must live as long as
    // the form can receive dataset events.
    auto* contours = new kelb::ResultContours(*this);
    new kelb::ResultExports(*this);
    // The dataset handlers reach the helpers through these std::function members. They are empty
    // until this point, so the handlers test them before calling.
    resetContourLevels = [contours] { contours->ResetContourLevels(); };
    refreshSectionLists = [charts] { charts->RefreshSectionLists(); };
    FormCreate();
}

// Closes details before their masters, as RefreshDatasets does, so no open detail is left behind a
// closed master. The query objects themselves are children of the form and are deleted by QObject
// after this body has run.
TfrmCalculate::~TfrmCalculate() {
    // Datasets close before their update object goes.
    for (plat::db::Query* q :
         {QGridPts, QGPDR, QGPD, QGP_Grid, QSPDR, QSPD, QSP, QRP, QPPD, QPP, QSC, QDD_Grid, QPR})
        if (q)
            q->close();
    // The update object has no parent and is owned by hand. QSC keeps a pointer to it through
    // setUpdateObject, so it may go only once QSC is closed.
    delete IBUSC;
}

// Creates the queries and links them as a tree. QDD_Grid, the scenario list, leads to QSC, the
// current scenario; below QSC hang QRP, QPP with QPPD, QSP with QSPD and QSPDR, and QGP_Grid with
// QGridPts and QGPD, which leads on to QGPDR. The fixed open and close lists elsewhere in this
// file follow this tree, so a new dataset has to be added to them in the right place.
void TfrmCalculate::createDatasets() {
    kelb::TDMMain& dm = *mContext.DMMain;
    // Each query is a child of the form, so it needs no delete, and carries its own name as object
    // name.
    auto make = [this](const char* name, plat::db::Transaction* t) {
        auto* q = new plat::db::Query(t, this);
        q->setObjectName(QString::fromLatin1(name));
        return q;
    };
    plat::db::Transaction* ac1 = &dm.IBTransAC1;
    QPR = make("QPR", ac1);
    QDD_Grid = make("QDD_Grid", ac1);
    QSC = make("QSC", ac1);
    QRP = make("QRP", ac1);
    QPP = make("QPP", ac1);
    QPPD = make("QPPD", ac1);
    QSP = make("QSP", ac1);
    QSPD = make("QSPD", ac1);
    QSPDR = make("QSPDR", ac1);
    QGP_Grid = make("QGP_Grid", ac1);
    QGridPts = make("QGridPts", ac1);
    QGPD = make("QGPD", ac1);
    QGPDR = make("QGPDR", ac1);
    // QUpdate, QUpd, QChart, QGridScat and QInsSC get neither SQL nor a master here, so whoever
    // uses them has to set a statement first. They are also missing from the lists that open and
    // close the form's datasets.
    QUpdate = make("QUpdate", ac1);
    QUpd = make("QUpd", ac1);
    QChart = make("QChart", ac1);
    QGridScat = make("QGridScat", ac1);
    // The one query on the second transaction. What it does is committed or rolled back apart from
    // the work of the others, which all share IBTransAC1.
    QInsSC = make("QInsSC", &dm.IBTransAC2);

    QPR->setSql(sql::QPR());
    // False selects the statement without the search pattern. Edit1Change swaps in the other
    // variant while the search box holds text, and Edit2Change does the same for QSP.
    QDD_Grid->setSql(sql::QDD_Grid(false));
    QSC->setSql(sql::QSC());
    QRP->setSql(sql::QRP());
    QPP->setSql(sql::QPP());
    QPPD->setSql(sql::QPPD());
    QSP->setSql(sql::QSP(false));
    QSPD->setSql(sql::QSPD());
    QSPDR->setSql(sql::QSPDR());
    QGP_Grid->setSql(sql::QGP_Grid());
    QGridPts->setSql(sql::QGridPts());
    // Runs the same statement as QGridPts but as a dataset of its own. The node list on the
    // dynamic page moves the current record of QGPD, and QGPDR follows it, while the grid point
    // table on the final page keeps its own position.
    QGPD->setSql(sql::QGridPts());
    QGPDR->setSql(sql::QGPDR());

    // QSC is the only dataset here with an update object, since it is the only one the form puts
    // into edit: the radio buttons change the dynamic option and the Post button stores it.
    IBUSC = new plat::db::UpdateSql(sql::IBUSC_Modify(), QString(), QString(), sql::QSC());
    QSC->setUpdateObject(IBUSC);

    // The scenario list and the scenario record are separate datasets, so the list can hold many
    // rows while QSC follows its current one.
    QSC->setMasterSource(QDD_Grid);
    QRP->setMasterSource(QSC);
    QPP->setMasterSource(QSC);
    QPPD->setMasterSource(QPP);
    QSP->setMasterSource(QSC);
    QSPD->setMasterSource(QSP);
    QSPDR->setMasterSource(QSP);
    QGP_Grid->setMasterSource(QSC);
    QGridPts->setMasterSource(QGP_Grid);
    QGPD->setMasterSource(QGP_Grid);
    QGPDR->setMasterSource(QGPD);
}

// Builds the list on the left and the pages on the right. Every widget gets a Qt parent, so the
// member pointers are only for access and are never deleted by hand. createResultTables comes
// after the pages because it attaches models to the table views they create.
void TfrmCalculate::createControls() {
    auto* top = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    top->addWidget(splitter);
    createScenarioList(splitter);

    // --- right: pages
    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Index 1 is the page control only because the scenario list was put into the splitter first;
    // the order of the two has to stay. The pages take the larger share of any extra width.
    splitter->setStretchFactor(1, 4);
    createCalculatePage();
    createFinalResultsPage();
    createDynamicResultsPage();
    createResultTables();

    // The selected rows of the scenario, grid and point lists; inactive scenarios in red.
    selectedRowPainter(cxGridSC, this, [this](int row) {
        return valueOf(QDD_Grid, row, sc::SCENARIOS::SC_ACTIVE_OPT).toInt() == 0;
    });
    selectedRowPainter(cxGrid13_QGP_Grid, this);
    selectedRowPainter(cxGrid4_QSP, this);
}

void TfrmCalculate::createScenarioList(QSplitter* splitter) {
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    auto* searchRow = new QHBoxLayout;
    lblSearch = newLabel(QStringLiteral("lblSearch"), QStringLiteral("Search"), left);
    Edit1 = newEdit(QStringLiteral("Edit1"), left);
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(Edit1);
    leftLayout->addLayout(searchRow);
    lblCountSC1 = newLabel(QStringLiteral("lblCountSC1"), QString(), left);
    leftLayout->addWidget(lblCountSC1);
    cxGridSC = newTable(QStringLiteral("cxGridSC"), left);
    // The scenario table gets its model here and not in createResultTables, so this method can
    // stand on its own as long as QDD_Grid exists.
    mScenarioModel = new plat::db::DataSetModel(QDD_Grid, this);
    setupTable(cxGridSC, mScenarioModel, {{"Scenario Code", sc::SCENARIOS::SC_CODE, -1}}, this);
    cxGridSC->horizontalHeader()->setStretchLastSection(true);
    leftLayout->addWidget(cxGridSC);
    btnClose = newButton(QStringLiteral("btnClose"), QStringLiteral("Close"), left);
    leftLayout->addWidget(btnClose);
}

// The page for starting runs: run buttons, dynamic option with its small navigator, the two logs
// and the check boxes. The check boxes are read at the moment a run button is pressed, so changing
// one later affects only the next run.
void TfrmCalculate::createCalculatePage() {
    tsCalculate = new QWidget(PageControl1);
    tsCalculate->setObjectName(QStringLiteral("tsCalculate"));
    {
        auto* l = new QVBoxLayout(tsCalculate);
        auto* buttons = new QHBoxLayout;
        btnCalculateFinal = newButton(QStringLiteral("btnCalculateFinal"),
                                      QStringLiteral("Calculate Final Deformations"), tsCalculate);
        btnCalculateDynamic = newButton(QStringLiteral("btnCalculateDynamic"),
                                        QStringLiteral("Calculate Dynamic Deformations"), tsCalculate);
        buttons->addWidget(btnCalculateFinal);
        buttons->addWidget(btnCalculateDynamic);
        buttons->addStretch();
        l->addLayout(buttons);

        DBRGDynOpt = new QGroupBox(QStringLiteral("Options for Dynamic Calculations"), tsCalculate);
        DBRGDynOpt->setObjectName(QStringLiteral("DBRGDynOpt"));
        auto* g = new QVBoxLayout(DBRGDynOpt);
        rbDynAtIntervals = new QRadioButton(QStringLiteral("Calculate at specified intervals"), DBRGDynOpt);
        rbDynAtIntervals->setObjectName(QStringLiteral("rbDynAtIntervals"));
        rbDynAtMeasured = new QRadioButton(
            QStringLiteral("Calculate at measured points (if measurements are available)"), DBRGDynOpt);
        rbDynAtMeasured->setObjectName(QStringLiteral("rbDynAtMeasured"));
        g->addWidget(rbDynAtIntervals);
        g->addWidget(rbDynAtMeasured);
        auto* nav = new QHBoxLayout;
        // Adds each button to the row as it is made, so the order of the three calls below is the
        // order on screen.
        auto navButton = [&](const char* name, const QString& text) {
            auto* b = new QToolButton(DBRGDynOpt);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(text);
            nav->addWidget(b);
            return b;
        };
        btnNavEdit = navButton("btnNavEdit", QStringLiteral("Edit"));
        btnNavPost = navButton("btnNavPost", QStringLiteral("Post"));
        btnNavCancel = navButton("btnNavCancel", QStringLiteral("Cancel"));
        nav->addStretch();
        g->addLayout(nav);
        l->addWidget(DBRGDynOpt);

        lblProgressLog =
            newLabel(QStringLiteral("lblProgressLog"), QStringLiteral("Progress Log"), tsCalculate);
        l->addWidget(lblProgressLog);
        // Memo1 is the log handed to each run. Both memos are read-only and do not wrap, so one
        // log line stays one visual line.
        Memo1 = new QPlainTextEdit(tsCalculate);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Memo1->setReadOnly(true);
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->addWidget(Memo1, 3);
        // Memo2 takes the debug lines of a dynamic run. FormShow hides it, and the check box
        // chkDebugDynamic brings it up.
        Memo2 = new QPlainTextEdit(tsCalculate);
        Memo2->setObjectName(QStringLiteral("Memo2"));
        Memo2->setReadOnly(true);
        Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        l->addWidget(Memo2, 2);
        auto* checks = new QHBoxLayout;
        chkdebug = newCheck(QStringLiteral("chkdebug"), QStringLiteral("Debug"), tsCalculate);
        chkDebugSQL = newCheck(QStringLiteral("chkDebugSQL"), QStringLiteral("Debug SQL"), tsCalculate);
        chkDebugDynamic = newCheck(QStringLiteral("chkDebugDynamic"),
                                   QStringLiteral("Show Dynamic Debug Window"), tsCalculate);
        chkRemoveCheckU =
            newCheck(QStringLiteral("chkRemoveCheckU"), QStringLiteral("Remove Check on u"), tsCalculate);
        chkInvElevations = newCheck(QStringLiteral("chkInvElevations"),
                                    QStringLiteral("Suppress Invalid Elevation Message"), tsCalculate);
        btnClearLog = newButton(QStringLiteral("btnClearLog"), QStringLiteral("Clear Log"), tsCalculate);
        for (QWidget* w : std::initializer_list<QWidget*>{chkdebug, chkDebugSQL, chkDebugDynamic,
                                                          chkRemoveCheckU, chkInvElevations})
            checks->addWidget(w);
        checks->addStretch();
        checks->addWidget(btnClearLog);
        l->addLayout(checks);
    }
    PageControl1->addTab(tsCalculate, QStringLiteral("Calculate"));
}

// Scattered points go in as tab 0 and gridded points as tab 1. ApplyPageLayout shows and hides
// these tabs by number, on this control and on PageControl5, so both have to keep that order.
void TfrmCalculate::createFinalResultsPage() {
    tsFinalResults = new QWidget(PageControl1);
    tsFinalResults->setObjectName(QStringLiteral("tsFinalResults"));
    PageControl2 = new QTabWidget(tsFinalResults);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    (new QVBoxLayout(tsFinalResults))->addWidget(PageControl2);
    createFinalScatteredPage();
    createFinalGriddedPage();
    PageControl1->addTab(tsFinalResults, QStringLiteral("Final Deformation Results"));
}

// Holds three inner pages over the same scenario: profile chart, contours and the data table. The
// chart views stay empty here; the chart and contour helpers made in the constructor fill them.
void TfrmCalculate::createFinalScatteredPage() {
    tsFinalScattered = new QWidget(PageControl2);
    tsFinalScattered->setObjectName(QStringLiteral("tsFinalScattered"));
    PageControl3 = new QTabWidget(tsFinalScattered);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    (new QVBoxLayout(tsFinalScattered))->addWidget(PageControl3);
    tsScatProfiles = new QWidget(PageControl3);
    tsScatProfiles->setObjectName(QStringLiteral("tsScatProfiles"));
    {
        auto* l = new QVBoxLayout(tsScatProfiles);
        auto* row = new QHBoxLayout;
        chkAutoRefreshScatPointChartFinal = newCheck(QStringLiteral("chkAutoRefreshScatPointChartFinal"),
                                                     QStringLiteral("Auto Refresh Chart"), tsScatProfiles);
        lblRMSEFinal = newLabel(QStringLiteral("lblRMSEFinal"), QString(), tsScatProfiles);
        row->addWidget(chkAutoRefreshScatPointChartFinal);
        row->addWidget(lblRMSEFinal);
        row->addStretch();
        l->addLayout(row);
        Chart2 = newChart(QStringLiteral("Chart2"), tsScatProfiles);
        l->addWidget(Chart2, 1);
    }
    PageControl3->addTab(tsScatProfiles, QStringLiteral("Scattered Point Profiles"));
    tsScatContours = new QWidget(PageControl3);
    tsScatContours->setObjectName(QStringLiteral("tsScatContours"));
    {
        auto* l = new QVBoxLayout(tsScatContours);
        lblLoadFinalScat = newLabel(QStringLiteral("lblLoadFinalScat"), QString(), tsScatContours);
        l->addWidget(lblLoadFinalScat);
        chartScatContours = newChart(QStringLiteral("chartScatContours"), tsScatContours);
        l->addWidget(chartScatContours, 1);
    }
    PageControl3->addTab(tsScatContours, QStringLiteral("Scattered Point Contours"));
    tsScatData = new QWidget(PageControl3);
    tsScatData->setObjectName(QStringLiteral("tsScatData"));
    {
        auto* l = new QVBoxLayout(tsScatData);
        auto* row = new QHBoxLayout;
        lblCountSP1 = newLabel(QStringLiteral("lblCountSP1"), QString(), tsScatData);
        row->addWidget(lblCountSP1);
        row->addStretch();
        l->addLayout(row);
        cxGrid5_QSP = newTable(QStringLiteral("cxGrid5_QSP"), tsScatData);
        l->addWidget(cxGrid5_QSP, 1);
    }
    PageControl3->addTab(tsScatData, QStringLiteral("Scattered Point Data"));
    PageControl2->addTab(tsFinalScattered, QStringLiteral("Scattered Points"));
}

// The grid list stands outside the inner tabs, so the chosen grid stays in force while the user
// changes between sections, contours and data.
void TfrmCalculate::createFinalGriddedPage() {
    tsFinalGridded = new QWidget(PageControl2);
    tsFinalGridded->setObjectName(QStringLiteral("tsFinalGridded"));
    {
        auto* l = new QHBoxLayout(tsFinalGridded);
        cxGrid13_QGP_Grid = newTable(QStringLiteral("cxGrid13_QGP_Grid"), tsFinalGridded);
        cxGrid13_QGP_Grid->setMaximumWidth(160);
        l->addWidget(cxGrid13_QGP_Grid);
        PageControl4 = new QTabWidget(tsFinalGridded);
        PageControl4->setObjectName(QStringLiteral("PageControl4"));
        l->addWidget(PageControl4, 1);
    }
    tsGridSections = new QWidget(PageControl4);
    tsGridSections->setObjectName(QStringLiteral("tsGridSections"));
    {
        auto* l = new QVBoxLayout(tsGridSections);
        Chart5 = newChart(QStringLiteral("Chart5"), tsGridSections);
        Chart6 = newChart(QStringLiteral("Chart6"), tsGridSections);
        Chart7 = newChart(QStringLiteral("Chart7"), tsGridSections);
        l->addWidget(Chart5, 1);
        l->addWidget(Chart6, 1);
        l->addWidget(Chart7, 1);
    }
    PageControl4->addTab(tsGridSections, QStringLiteral("Cross-sections"));
    tsGridContours = new QWidget(PageControl4);
    tsGridContours->setObjectName(QStringLiteral("tsGridContours"));
    {
        auto* l = new QVBoxLayout(tsGridContours);
        lblLoadFinalGrid = newLabel(QStringLiteral("lblLoadFinalGrid"), QString(), tsGridContours);
        l->addWidget(lblLoadFinalGrid);
        chartGridContours = newChart(QStringLiteral("chartGridContours"), tsGridContours);
        l->addWidget(chartGridContours, 1);
    }
    PageControl4->addTab(tsGridContours, QStringLiteral("Contours"));
    tsGridData = new QWidget(PageControl4);
    tsGridData->setObjectName(QStringLiteral("tsGridData"));
    {
        auto* l = new QVBoxLayout(tsGridData);
        auto* row = new QHBoxLayout;
        lblCountGP1 = newLabel(QStringLiteral("lblCountGP1"), QString(), tsGridData);
        cxChkShowGridData =
            newCheck(QStringLiteral("cxChkShowGridData"), QStringLiteral("Show Grid Data"), tsGridData);
        cxChkShowGridData->setVisible(false);
        row->addWidget(lblCountGP1);
        row->addStretch();
        row->addWidget(cxChkShowGridData);
        l->addLayout(row);
        cxGrid2_QGridPts = newTable(QStringLiteral("cxGrid2_QGridPts"), tsGridData);
        l->addWidget(cxGrid2_QGridPts, 1);
    }
    PageControl4->addTab(tsGridData, QStringLiteral("Grid Point Data"));
    PageControl2->addTab(tsFinalGridded, QStringLiteral("Gridded Points"));
}

// Uses the same tab order as createFinalResultsPage, scattered first and gridded second, because
// ApplyPageLayout treats both controls in one loop.
void TfrmCalculate::createDynamicResultsPage() {
    tsDynamicResults = new QWidget(PageControl1);
    tsDynamicResults->setObjectName(QStringLiteral("tsDynamicResults"));
    PageControl5 = new QTabWidget(tsDynamicResults);
    PageControl5->setObjectName(QStringLiteral("PageControl5"));
    (new QVBoxLayout(tsDynamicResults))->addWidget(PageControl5);
    createDynamicScatteredPage();
    createDynamicGriddedPage();
    PageControl1->addTab(tsDynamicResults, QStringLiteral("Dynamic Deformation Results"));
}

// The point list on the left shows QSP, the same dataset as the final page's data table, so both
// pages share one current point. The search box above it therefore narrows the rows of both
// tables.
void TfrmCalculate::createDynamicScatteredPage() {
    tsDynScattered = new QWidget(PageControl5);
    tsDynScattered->setObjectName(QStringLiteral("tsDynScattered"));
    {
        auto* l = new QHBoxLayout(tsDynScattered);
        auto* list = new QVBoxLayout;
        auto* searchRow2 = new QHBoxLayout;
        lblSearch2 = newLabel(QStringLiteral("lblSearch2"), QStringLiteral("Search"), tsDynScattered);
        Edit2 = newEdit(QStringLiteral("Edit2"), tsDynScattered);
        searchRow2->addWidget(lblSearch2);
        searchRow2->addWidget(Edit2);
        list->addLayout(searchRow2);
        lblCountSP2 = newLabel(QStringLiteral("lblCountSP2"), QString(), tsDynScattered);
        list->addWidget(lblCountSP2);
        cxGrid4_QSP = newTable(QStringLiteral("cxGrid4_QSP"), tsDynScattered);
        cxGrid4_QSP->setMaximumWidth(180);
        list->addWidget(cxGrid4_QSP, 1);
        l->addLayout(list);
        PageControl6 = new QTabWidget(tsDynScattered);
        PageControl6->setObjectName(QStringLiteral("PageControl6"));
        l->addWidget(PageControl6, 1);
    }
    tsDynScatChart = new QWidget(PageControl6);
    tsDynScatChart->setObjectName(QStringLiteral("tsDynScatChart"));
    {
        auto* l = new QVBoxLayout(tsDynScatChart);
        auto* row = new QHBoxLayout;
        chkAutoRefreshScatPointChartDyn = newCheck(QStringLiteral("chkAutoRefreshScatPointChartDyn"),
                                                   QStringLiteral("Auto Refresh Chart"), tsDynScatChart);
        chkChartFinalValuesScat = newCheck(QStringLiteral("chkChartFinalValuesScat"),
                                           QStringLiteral("Chart Final Values"), tsDynScatChart);
        lblRMSEDyn = newLabel(QStringLiteral("lblRMSEDyn"), QString(), tsDynScatChart);
        row->addWidget(chkAutoRefreshScatPointChartDyn);
        row->addWidget(chkChartFinalValuesScat);
        row->addWidget(lblRMSEDyn);
        row->addStretch();
        l->addLayout(row);
        Chart1 = newChart(QStringLiteral("Chart1"), tsDynScatChart);
        l->addWidget(Chart1, 1);
    }
    PageControl6->addTab(tsDynScatChart, QStringLiteral("Chart"));
    tsDynScatData = new QWidget(PageControl6);
    tsDynScatData->setObjectName(QStringLiteral("tsDynScatData"));
    {
        auto* l = new QVBoxLayout(tsDynScatData);
        auto* row = new QHBoxLayout;
        lblCount = newLabel(QStringLiteral("lblCount"), QString(), tsDynScatData);
        // The curve files it writes come from the current point's dynamic results shown here.
        btnCustomExportCSV = newButton(QStringLiteral("btnCustomExportCSV"),
                                       QStringLiteral("Custom Export CSV"), tsDynScatData);
        row->addWidget(lblCount);
        row->addStretch();
        row->addWidget(btnCustomExportCSV);
        l->addLayout(row);
        cxGrid3_QSPDR = newTable(QStringLiteral("cxGrid3_QSPDR"), tsDynScatData);
        l->addWidget(cxGrid3_QSPDR, 1);
    }
    PageControl6->addTab(tsDynScatData, QStringLiteral("Data"));
    PageControl5->addTab(tsDynScattered, QStringLiteral("Scattered Points"));
}

// Two lists stand above each other: the grids, and below them the nodes of the current grid.
// Picking a node makes QGPDR read that node's results for the data table on the right.
void TfrmCalculate::createDynamicGriddedPage() {
    tsDynGridded = new QWidget(PageControl5);
    tsDynGridded->setObjectName(QStringLiteral("tsDynGridded"));
    {
        auto* l = new QHBoxLayout(tsDynGridded);
        auto* lists = new QVBoxLayout;
        cxGrid6_GP_Grid = newTable(QStringLiteral("cxGrid6_GP_Grid"), tsDynGridded);
        // Wide enough for the node list's five columns beside it.
        cxGrid6_GP_Grid->setMaximumWidth(kNodeListWidth);
        lists->addWidget(cxGrid6_GP_Grid, 1);
        lblCountGP2 = newLabel(QStringLiteral("lblCountGP2"), QString(), tsDynGridded);
        lists->addWidget(lblCountGP2);
        cxGrid7_QGPD = newTable(QStringLiteral("cxGrid7_QGPD"), tsDynGridded);
        cxGrid7_QGPD->setMaximumWidth(kNodeListWidth);
        // Minimum and maximum are equal, which fixes the width of the node list; the grid list
        // above it has only the maximum.
        cxGrid7_QGPD->setMinimumWidth(kNodeListWidth);
        lists->addWidget(cxGrid7_QGPD, 2);
        l->addLayout(lists);
        PageControl7 = new QTabWidget(tsDynGridded);
        PageControl7->setObjectName(QStringLiteral("PageControl7"));
        l->addWidget(PageControl7, 1);
    }
    tsDynGridChart = new QWidget(PageControl7);
    tsDynGridChart->setObjectName(QStringLiteral("tsDynGridChart"));
    {
        auto* l = new QVBoxLayout(tsDynGridChart);
        auto* row = new QHBoxLayout;
        chkAutoRefreshGridPointChartDyn = newCheck(QStringLiteral("chkAutoRefreshGridPointChartDyn"),
                                                   QStringLiteral("Auto Refresh Chart"), tsDynGridChart);
        chkChartFinalValuesGrid = newCheck(QStringLiteral("chkChartFinalValuesGrid"),
                                           QStringLiteral("Chart Final Values"), tsDynGridChart);
        row->addWidget(chkAutoRefreshGridPointChartDyn);
        row->addWidget(chkChartFinalValuesGrid);
        row->addStretch();
        l->addLayout(row);
        Chart3 = newChart(QStringLiteral("Chart3"), tsDynGridChart);
        l->addWidget(Chart3, 1);
    }
    PageControl7->addTab(tsDynGridChart, QStringLiteral("Chart"));
    tsDynGridData = new QWidget(PageControl7);
    tsDynGridData->setObjectName(QStringLiteral("tsDynGridData"));
    {
        auto* l = new QVBoxLayout(tsDynGridData);
        cxGrid8_QPDR = newTable(QStringLiteral("cxGrid8_QPDR"), tsDynGridData);
        l->addWidget(cxGrid8_QPDR, 1);
    }
    PageControl7->addTab(tsDynGridData, QStringLiteral("Data"));
    PageControl5->addTab(tsDynGridded, QStringLiteral("Gridded Points"));
}

// Attaches a model to each result table. Some datasets feed two views, QSP the point list and the
// final data table, QGP_Grid both grid lists; each view has its own model and columns but they
// share the dataset's current record. The order of the entries is the order on screen, and fields
// are found by name, so a column can be moved without changing anything else.
void TfrmCalculate::createResultTables() {
    namespace SP = sc::SCAT_POINTS;
    namespace GPD = sc::GRID_POINT_DETAILS;
    namespace SPDR = sc::SCAT_POINTS_DYN_RESULTS;
    namespace GPDR = sc::GRID_POINT_DYN_RESULTS;
    mFinalScatModel = new plat::db::DataSetModel(QSP, this);
    setupTable(cxGrid5_QSP, mFinalScatModel,
               {{"Code", SP::SP_CODE, -1},
                {"Description", SP::SP_DESCR, -1},
                {"Order", SP::SP_ORDER, 0},
                {"Active", SP::SP_ACTIVE_OPT, kCheck},
                {"X Coord", SP::SP_X, 2},
                {"Y Coord", SP::SP_Y, 2},
                {"Z Coord", SP::SP_Z, 2},
                {"SU Measured", SP::SP_SU_MEASURED, 4},
                {"Vx Measured", SP::SP_VX_MEASURED, 4},
                {"Vy Measured", SP::SP_VY_MEASURED, 4},
                {"Tx Measured", SP::SP_TX_MEASURED, 4},
                {"Ty Measured", SP::SP_TY_MEASURED, 4},
                {"Ex Measured", SP::SP_EX_MEASURED, 4},
                {"Ey Measured", SP::SP_EY_MEASURED, 4},
                {"Em Measured", SP::SP_EM_MEASURED, 4},
                {"Eg Measured", SP::SP_EG_MEASURED, 4},
                {"Date Measured", SP::SP_DATE_MEASURED, -1},
                {"SU Calculated", SP::SP_SU, 4},
                {"Tx Calculated", SP::SP_TX, 4},
                {"Tx Rotated", SP::SP_TX_ROTATED, 4},
                {"Ty Calculated", SP::SP_TY, 4},
                {"Ty Rotated", SP::SP_TY_ROTATED, 4},
                {"Tm Calculated", SP::SP_TM, 4},
                {"Vx Calculated", SP::SP_VX, 4},
                {"Vx Corrected", SP::SP_VX_SLOPE, 4},
                {"Vx Calc Rotated", SP::SP_VX_ROTATED, 4},
                {"Vy Calculated", SP::SP_VY, 4},
                {"Vy Corrected", SP::SP_VY_SLOPE, 4},
                {"Vy Calc Rotated", SP::SP_VY_ROTATED, 4},
                {"Vm Calculated", SP::SP_VM, 4},
                {"Kx Calculated", SP::SP_KX, 4},
                {"Ky Calculated", SP::SP_KY, 4},
                {"Ex Calculated", SP::SP_EX, 4},
                {"Ey Calculated", SP::SP_EY, 4},
                {"Gxy Calculated", SP::SP_GXY, 4},
                {"Dynamic", SP::SP_DYNAMIC_OPT, 0},
                {"Slope Correction", SP::SP_SLOPE_CORR_OPT, kCheck},
                {"Slope Aspect Angle", SP::SP_SLOPE_ASPECT_ANGLE, 4},
                {"Slope Angle", SP::SP_SLOPE_ANGLE, 4},
                {"Rotation Angle", SP::SP_ROT_ANGLE, -1}},
               this);
    mFinalGridModel = new plat::db::DataSetModel(QGridPts, this);
    setupTable(cxGrid2_QGridPts, mFinalGridModel,
               {{"X-Coord", GPD::GPD_X, 2},
                {"Y-Coord", GPD::GPD_Y, 2},
                {"Z-Coord", GPD::GPD_Z, 2},
                {"Column", GPD::GPD_COL, -1},
                {"Row", GPD::GPD_ROW, -1},
                {"SU", GPD::GPD_SU, 4},
                {"Tx", GPD::GPD_TX, 4},
                {"Ty", GPD::GPD_TY, 4},
                {"Tm", GPD::GPD_TM, 4},
                {"Vx", GPD::GPD_VX, 4},
                {"Vx_Slope", GPD::GPD_VX_SLOPE, 4},
                {"Vy", GPD::GPD_VY, 4},
                {"Vy_Slope", GPD::GPD_VY_SLOPE, 4},
                {"Vm", GPD::GPD_VM, 4},
                {"Vm_Slope", GPD::GPD_VM_SLOPE, 4},
                {"Kx", GPD::GPD_KX, 4},
                {"Ky", GPD::GPD_KY, 4},
                {"Ex", GPD::GPD_EX, 4},
                {"Ey", GPD::GPD_EY, 4},
                {"Gxy", GPD::GPD_GXY, 4},
                {"Ex Ground", GPD::GPD_EXG, 4},
                {"Ey Ground", GPD::GPD_EYG, 4},
                {"Gxy Ground", GPD::GPD_GXYG, 4},
                {"Slope Aspect Angle", GPD::GPD_SLOPE_ASPECT_ANGLE, 4},
                {"Slope Angle", GPD::GPD_SLOPE_ANGLE, 4}},
               this);
    mGridListModel = new plat::db::DataSetModel(QGP_Grid, this);
    setupTable(cxGrid13_QGP_Grid, mGridListModel, {{"Grid Code", sc::GRID_POINTS::GP_CODE, -1}}, this);
    // A second model over QGP_Grid, so the dynamic page's list stands on the same grid as the
    // final page's list.
    mDynGridListModel = new plat::db::DataSetModel(QGP_Grid, this);
    setupTable(cxGrid6_GP_Grid, mDynGridListModel, {{"Grid Code", sc::GRID_POINTS::GP_CODE, -1}}, this);
    mDynPointModel = new plat::db::DataSetModel(QSP, this);
    setupTable(cxGrid4_QSP, mDynPointModel, {{"Point Code", SP::SP_CODE, -1}}, this);
    mNodeModel = new plat::db::DataSetModel(QGPD, this);
    setupTable(cxGrid7_QGPD, mNodeModel,
               {{"Row", GPD::GPD_ROW, -1},
                {"Col", GPD::GPD_COL, -1},
                {"X", GPD::GPD_X, -1},
                {"Y", GPD::GPD_Y, -1},
                {"Z", GPD::GPD_Z, -1}},
               this);
    // A node is picked by its row, column and position: all five columns show whole.
    cxGrid7_QGPD->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mDynScatModel = new plat::db::DataSetModel(QSPDR, this);
    setupTable(cxGrid3_QSPDR, mDynScatModel,
               {{"Dist To Face", SPDR::SPDR_DIST_TO_FACE, 2},
                {"SU Dyn", SPDR::SPDR_SU, 4},
                {"SU Final", SPDR::SPDR_SU_FINAL, 4},
                {"VX Dyn", SPDR::SPDR_VX, 4},
                {"VY Dyn", SPDR::SPDR_VY, 4},
                {"TX Dyn", SPDR::SPDR_TX, 4},
                {"TY Dyn", SPDR::SPDR_TY, 4},
                {"EX Dyn", SPDR::SPDR_EX, 4},
                {"EY Dyn", SPDR::SPDR_EY, 4},
                {"VX Final", SPDR::SPDR_VX_FINAL, 4},
                {"VY Final", SPDR::SPDR_VY_FINAL, 4},
                {"TX Final", SPDR::SPDR_TX_FINAL, 4},
                {"TY Final", SPDR::SPDR_TY_FINAL, 4},
                {"EX Final", SPDR::SPDR_EX_FINAL, 4},
                {"EY Final", SPDR::SPDR_EY_FINAL, 4},
                {"gXY Final", SPDR::SPDR_GXY_FINAL, 4},
                {"Vx Corrected", SPDR::SPDR_VX_SLOPE, 4},
                {"Vy Corrected", SPDR::SPDR_VY_SLOPE, 4},
                {"Vx Rot", SPDR::SPDR_VX_ROT, 4},
                {"Vx Slope Rot", SPDR::SPDR_VX_SLOPE_ROT, 4},
                {"Vy Rot", SPDR::SPDR_VY_ROT, 4},
                {"Vy Slope Rot", SPDR::SPDR_VY_SLOPE_ROT, 4},
                {"Tx Rot", SPDR::SPDR_TX_ROT, 4},
                {"Tx Slope", SPDR::SPDR_TX_SLOPE, 4},
                {"Tx Slope Rot", SPDR::SPDR_TX_SLOPE_ROT, 4},
                {"Ty Rot", SPDR::SPDR_TY_ROT, 4},
                {"Ty Slope", SPDR::SPDR_TY_SLOPE, 4},
                {"Ty Slope Rot", SPDR::SPDR_TY_SLOPE_ROT, 4},
                {"Vx Final Rot", SPDR::SPDR_VX_FINAL_ROT, 4},
                {"Vx Final Slope", SPDR::SPDR_VX_FINAL_SLOPE, 4},
                {"Vx Final Slope Rot", SPDR::SPDR_VX_FINAL_SLOPE_ROT, 4},
                {"Vy Final Rot", SPDR::SPDR_VY_FINAL_ROT, 4},
                {"Vy Final Slope", SPDR::SPDR_VY_FINAL_SLOPE, 4},
                {"Vy Final Slope Rot", SPDR::SPDR_VY_FINAL_SLOPE_ROT, 4},
                {"Tx Final Rot", SPDR::SPDR_TX_FINAL_ROT, 4},
                {"Tx Final Slope", SPDR::SPDR_TX_FINAL_SLOPE, 4},
                {"Tx Final Slope Rot", SPDR::SPDR_TX_FINAL_SLOPE_ROT, 4},
                {"Ty Final Slope", SPDR::SPDR_TY_FINAL_SLOPE, 4},
                {"Ty Final Slope Rot", SPDR::SPDR_TY_FINAL_SLOPE_ROT, 4},
                {"Ty Final Rot", SPDR::SPDR_TY_FINAL_ROT, 4}},
               this);
    mDynNodeModel = new plat::db::DataSetModel(QGPDR, this);
    setupTable(cxGrid8_QPDR, mDynNodeModel,
               {{"Distance to Face", GPDR::GPDR_DIST_TO_FACE, -1},
                {"SU", GPDR::GPDR_SU, -1},
                {"Vx", GPDR::GPDR_VX, -1},
                {"Vy", GPDR::GPDR_VY, -1},
                {"Tx", GPDR::GPDR_TX, -1},
                {"Ty", GPDR::GPDR_TY, -1},
                {"Ex", GPDR::GPDR_EX, -1},
                {"Ey", GPDR::GPDR_EY, -1},
                {"SU Final", GPDR::GPDR_SU_FINAL, -1},
                {"Vx Final", GPDR::GPDR_VX_FINAL, -1},
                {"Vy Final", GPDR::GPDR_VY_FINAL, -1},
                {"Tx Final", GPDR::GPDR_TX_FINAL, -1},
                {"Ty Final", GPDR::GPDR_TY_FINAL, -1},
                {"Ex Final", GPDR::GPDR_EX_FINAL, -1},
                {"Ey Final", GPDR::GPDR_EY_FINAL, -1},
                {"Gxy Final", GPDR::GPDR_GXY_FINAL, -1},
                {"Vx Slope Corr", GPDR::GPDR_VX_SLOPE, -1},
                {"Vy Slope Corr", GPDR::GPDR_VY_SLOPE, -1}},
               this);
}

// Connects widgets, lists and datasets. It must come after createControls, because bindSelection
// needs the selection models the views get with their models. Dataset handlers run through
// guarded, and Refreshing tells FollowMasters when the form itself is opening the datasets.
void TfrmCalculate::wireEvents() {
    connect(btnCalculateFinal, &QPushButton::clicked, this, [this] { btnCalculateFinalClick(); });
    connect(btnCalculateDynamic, &QPushButton::clicked, this, [this] { btnCalculateDynamicClick(); });
    connect(btnClearLog, &QPushButton::clicked, this, [this] { btnClearLogClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(chkdebug, &QCheckBox::toggled, this, [this] { chkdebugClick(); });
    connect(chkDebugDynamic, &QCheckBox::toggled, this, [this] { chkDebugDynamicClick(); });
    connect(cxChkShowGridData, &QCheckBox::toggled, this, [this] { cxChkShowGridDataClick(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });

    // The form's guard as a copyable function object; bindSelection and FollowMasters keep copies,
    // so capturing this is enough and no local is referenced after the method ends.
    const auto guard = [this](const std::function<void()>& body) { guarded(body); };
    // The scenario, point and node lists pass a callback so that their charts can react. The grid
    // lists and the final data table pass none and only move the record.
    bindSelection(cxGridSC, QDD_Grid, this, guard, [this] { cxGridSCCellClick(); });
    bindSelection(cxGrid13_QGP_Grid, QGP_Grid, this, guard, {});
    bindSelection(cxGrid6_GP_Grid, QGP_Grid, this, guard, {});
    bindSelection(cxGrid4_QSP, QSP, this, guard, [this] { cxGrid4_QSPCellClick(); });
    bindSelection(cxGrid5_QSP, QSP, this, guard, {});
    bindSelection(cxGrid7_QGPD, QGPD, this, guard, [this] { cxGrid7_QGPDCellClick(); });

    // Every table follows a move of any list.
    kelb::FollowMasters(
        this,
        {{QDD_Grid, {QSC}},
         {QSC, {QRP, QPP, QSP, QGP_Grid}},
         {QPP, {QPPD}},
         {QSP, {QSPD, QSPDR}},
         {QGP_Grid, {QGridPts, QGPD}},
         {QGPD, {QGPDR}}},
        [this] { return Refreshing; }, guard);

    // Dataset events: "after open" is a reset with the dataset active, "after scroll" a move.
    connect(QSC, &plat::db::Query::reset, this, [this] {
        if (QSC->active())
            guarded([&] { QSCAfterOpen(); });
    });
    // Keeps the navigator in line with the record whatever started or ended the edit, a radio
    // button included. While editing, Post and Cancel are on and Edit is off; otherwise only Edit
    // can be on, and only with a scenario present.
    connect(QSC, &plat::db::Query::stateChanged, this, [this](plat::db::DataSetState) {
        guarded([&] {
            const bool editing = QSC->state() == plat::db::DataSetState::Edit;
            btnNavPost->setEnabled(editing);
            btnNavCancel->setEnabled(editing);
            btnNavEdit->setEnabled(QSC->active() && !QSC->isEmpty() && !editing);
        });
    });
    connect(QSP, &plat::db::Query::reset, this, [this] {
        if (QSP->active())
            guarded([&] { QSPAfterOpen(); });
    });
    // Comes with every move in the point list, while the reset handler above it answers only to
    // the list being opened again.
    connect(QSP, &plat::db::Query::currentChanged, this, [this] { guarded([&] { QSPAfterScroll(); }); });
    connect(QSPDR, &plat::db::Query::reset, this, [this] {
        if (QSPDR->active())
            guarded([&] { QSPDRAfterOpen(); });
    });
    connect(QGridPts, &plat::db::Query::reset, this, [this] {
        if (QGridPts->active())
            guarded([&] { QGridPtsAfterOpen(); });
    });
    connect(QGPD, &plat::db::Query::reset, this, [this] {
        if (QGPD->active())
            guarded([&] { QGPDAfterOpen(); });
    });
    connect(QGP_Grid, &plat::db::Query::reset, this, [this] {
        if (QGP_Grid->active())
            guarded([&] { QGP_GridAfterOpen(); });
    });
    connect(QGP_Grid, &plat::db::Query::currentChanged, this,
            [this] { guarded([&] { QGP_GridAfterScroll(); }); });
    kelb::ReportDatasetErrors(mContext, this,
                              {QSC, QRP, QPP, QPPD, QSP, QSPD, QSPDR, QGP_Grid, QGridPts, QGPD, QGPDR});

    // The dynamic option: a click puts the scenario into edit; the navigator posts or cancels.
    auto setOption = [this](int value) {
        guarded([&] {
            if (!QSC->active() || QSC->isEmpty())
                return;
            // Clicking the option that is already stored leaves the record out of edit, so there
            // is nothing to post. Once an edit is running the value is always written: after a
            // change from 0 to 1, a click back to 0 has to replace the pending 1.
            if (QSC->field(n(sc::SCENARIOS::SC_CALC_DYNAM_ON_MEAS)).asInteger() == value &&
                QSC->state() != plat::db::DataSetState::Edit)
                return;
            if (QSC->state() != plat::db::DataSetState::Edit)
                QSC->edit();
            QSC->field(n(sc::SCENARIOS::SC_CALC_DYNAM_ON_MEAS)).setValue(value);
        });
    };
    // Uses clicked and not toggled, so only the user can start an edit; QSCAfterOpen sets the
    // buttons from the record by setChecked, which does not emit clicked.
    connect(rbDynAtIntervals, &QRadioButton::clicked, this, [setOption] { setOption(0); });
    connect(rbDynAtMeasured, &QRadioButton::clicked, this, [setOption] { setOption(1); });
    connect(btnNavEdit, &QToolButton::clicked, this,
            [this] { guarded([&] { kelb::EditBrowsedRecord(*QSC); }); });
    connect(btnNavPost, &QToolButton::clicked, this,
            [this] { guarded([&] { kelb::PostPendingEdit(*QSC); }); });
    connect(btnNavCancel, &QToolButton::clicked, this, [this] {
        guarded([&] {
            // Cancelling restores the record but does not move the radio buttons, so QSCAfterOpen
            // is called by hand to show the stored option again. As with a newly opened scenario,
            // this also clears the charts.
            kelb::CancelPendingEdit(*QSC);
            QSCAfterOpen();
        });
    });

    // Sends the key presses of both logs through eventFilter first.
    Memo1->installEventFilter(this);
    Memo2->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Showing and refreshing

void TfrmCalculate::FormCreate() {
    installHelp(2100);
    // The design size where the screen has room; the least size is what the layout needs, so the
    // form also fits a laptop screen.
    plat::ui::openAtDesignSize(*this, QSize(1200, 780));
}

// Prepares the form for the current project: reads its code and units, puts pages and labels back
// to their starting state, hides the debug controls and loads the datasets. RefreshDatasets has to
// stay last, because its handlers fill labels and choose tabs that the earlier lines reset.
void TfrmCalculate::FormShow() {
    namespace PR = sc::PROJECTS;
    const int projectId = mContext.globals.CurrentProjectID;
    QPR->close();
    QPR->setSql(sql::QPR());
    // The statement is set again and the parameter filled while the query is closed, so the open
    // below reads the project that is current now and not the one from an earlier showing.
    QPR->param(QStringLiteral("PR_ID")).setInteger(projectId);
    QPR->open();
    // If no project row is found, UnitSystem and ProjectCode keep the values they had.
    if (!QPR->isEmpty()) {
        UnitSystem = QPR->field(n(PR::PR_UNITS)).asInteger();
        ProjectCode = QPR->field(n(PR::PR_CODE)).asString();
    }
    for (QTabWidget* pc :
         {PageControl1, PageControl2, PageControl3, PageControl4, PageControl5, PageControl6, PageControl7})
        pc->setCurrentIndex(0);
    // Done before the datasets open: lblCount, the point counts and the grid counts are filled by
    // the after-open handlers and would be wiped if this came later.
    for (QLabel* l : {lblCount, lblRMSEFinal, lblRMSEDyn, lblCountSP1, lblCountGP1, lblCountGP2,
                      lblLoadFinalGrid, lblLoadFinalScat})
        l->clear();
    ChartIndexScat = -1;
    ChartIndexFinal = -1;
    setWindowTitle(QStringLiteral("Final and Dynamic Calculations for Project: ") + ProjectCode);
    SuffixAlongX = QStringLiteral("along X");
    SuffixAlongY = QStringLiteral("along Y");
    SuffixMax = QStringLiteral("max");
    // The log and check boxes for debugging start hidden. F12 in the progress log shows the three
    // check boxes, and ticking Debug shows Debug SQL.
    Memo2->setVisible(false);
    chkDebugDynamic->setVisible(false);
    chkRemoveCheckU->setVisible(false);
    chkDebugSQL->setVisible(false);
    // The export button appears only where the configuration switches the custom export on.
    btnCustomExportCSV->setVisible(mContext.globals.CfgCustomExport);
    RefreshDatasets();
}

// Closes and reopens the whole tree for the current project. Closing runs from details to masters
// and opening from masters to details, because a detail takes its key from the current record of
// its master. Used when the form is shown, when the scenario search changes and after a run.
void TfrmCalculate::RefreshDatasets() {
    for (plat::db::Query* q :
         {QGridPts, QGPDR, QGPD, QGP_Grid, QSPDR, QSPD, QSP, QRP, QPPD, QPP, QSC, QDD_Grid})
        q->close();
    // While this is set, FollowMasters is told to hold back, so each detail is opened once by the
    // loop below and not again for every master above it. QSCAfterOpen also skips its page and
    // chart work.
    Refreshing = true;
    // Clears the flag on every way out, an exception from an open included; a flag left set would
    // stop the tables from following the lists. It is a plain bool and not a counter, so a second
    // method that sets it must not be called while this one is still at work.
    const auto reset = qScopeGuard([this] { Refreshing = false; });
    // Set on every refresh because Edit1Change may just have replaced the statement of QDD_Grid.
    QDD_Grid->param(QStringLiteral("PR_ID")).setInteger(mContext.globals.CurrentProjectID);
    for (plat::db::Query* q :
         {QDD_Grid, QSC, QPP, QPPD, QRP, QSP, QSPD, QSPDR, QGP_Grid, QGPD, QGPDR, QGridPts})
        if (!q->active())
            q->open();
    QDD_Grid->fetchAll();
    // With no scenario there is no row to select. A record number below 0 falls back to the first
    // row; otherwise the row equals recNo(), so bindSelection sees that view and dataset agree and
    // moves nothing.
    if (!QDD_Grid->isEmpty())
        cxGridSC->selectRow(QDD_Grid->recNo() < 0 ? 0 : QDD_Grid->recNo());
}

// Moves the given list to the record with this id and then opens whatever details are closed,
// masters first. QDD_Grid is not in the loop, so the list has to be open already; runGuarded
// ensures that by calling RefreshDatasets just before.
void TfrmCalculate::LocateAndReopen(plat::db::Query& list, int id) {
    // Holds FollowMasters back during the move, for the same reason as in RefreshDatasets: the
    // loop below does the opening, in a fixed order.
    Refreshing = true;
    const auto reset = qScopeGuard([this] { Refreshing = false; });
    kelb::LocateRecordById(list, id);
    for (plat::db::Query* q : {QSC, QPP, QPPD, QRP, QSP, QSPD, QSPDR, QGP_Grid, QGPD, QGPDR, QGridPts})
        if (!q->active())
            q->open();
}

// Empties the two point charts and the node chart. Removing the series leaves the axes in place,
// so their titles are blanked one by one; otherwise an empty chart would still name the quantity
// drawn last. The contour charts are cleared by QSCAfterOpen itself.
void TfrmCalculate::clearCharts() {
    for (QChartView* v : {Chart1, Chart2, Chart3}) {
        v->chart()->removeAllSeries();
        v->chart()->setTitle(QString());
        for (QAbstractAxis* axis : v->chart()->axes())
            axis->setTitleText(QString());
    }
}

// Brings the form in line with a scenario that has just been opened. It also serves the Cancel
// button, which needs the radio buttons set from the record again, so it must work with QSC
// already open and must not depend on a real reopening.
void TfrmCalculate::QSCAfterOpen() {
    lblCountSC1->setText(QString::number(QDD_Grid->recordCount()));
    if (resetContourLevels)
        resetContourLevels();
    if (refreshSectionLists)
        refreshSectionLists();
    // Left out during a refresh by the form itself. The page layout is still set then, because QSP
    // opens after QSC and QSPAfterOpen calls ApplyPageLayout without looking at the flag.
    if (!Refreshing) {
        if (!QSC->isEmpty())
            ApplyPageLayout(QSC->field(n(sc::SCENARIOS::SC_PRED_POINTS_OPT)).asInteger());
        if (resetContourLevels)
            resetContourLevels();
        clearCharts();
    }
    // Outside the test above, so contours of the previous scenario go even when the form is
    // refreshing, for instance after a run has stored new results.
    chartGridContours->chart()->removeAllSeries();
    chartScatContours->chart()->removeAllSeries();
    const bool hasRow = !QSC->isEmpty();
    // With no scenario the option is -1, which matches neither button, so both end up unchecked.
    const int option = hasRow ? QSC->field(n(sc::SCENARIOS::SC_CALC_DYNAM_ON_MEAS)).asInteger() : -1;
    {
        // The buttons are set from the data here, so their signals are held back until the end of
        // this block.
        QSignalBlocker a(rbDynAtIntervals), b(rbDynAtMeasured);
        // Qt does not let the checked button of an exclusive group be unchecked by code. Turning
        // the rule off for both makes it possible to clear them, as for option -1, and it is
        // turned on again once the states are set.
        rbDynAtIntervals->setAutoExclusive(false);
        rbDynAtMeasured->setAutoExclusive(false);
        rbDynAtIntervals->setChecked(option == 0);
        rbDynAtMeasured->setChecked(option == 1);
        rbDynAtIntervals->setAutoExclusive(true);
        rbDynAtMeasured->setAutoExclusive(true);
    }
    const bool editing = QSC->state() == plat::db::DataSetState::Edit;
    btnNavEdit->setEnabled(hasRow && !editing);
    btnNavPost->setEnabled(editing);
    btnNavCancel->setEnabled(editing);
}

// Shows either the gridded or the scattered tab on both result pages. Option 0 means grid: tab 0
// is hidden, tab 1 shown and made current. Options 1 and 2 do the reverse; 2, for example, makes
// grid false, so tab 0 is shown and selected. Any other value leaves the tabs as they are.
void TfrmCalculate::ApplyPageLayout(int option) {
    if (option != 0 && option != 1 && option != 2)
        return;
    const bool grid = option == 0;
    for (QTabWidget* pc : {PageControl2, PageControl5}) {
        pc->setTabVisible(0, !grid);
        pc->setTabVisible(1, grid);
        pc->setCurrentIndex(grid ? 1 : 0);
    }
}

void TfrmCalculate::QSPAfterOpen() {
    // The lists show the scenario's active points that the search keeps, all read at open; the
    // scenario's own point count holds its inactive ones too.
    const QString count = QSC->active() && !QSC->isEmpty() ? QString::number(QSP->recordCount()) : QString();
    // Both pages show the same count, since their tables read the same dataset. With no scenario
    // the text is empty rather than 0.
    lblCountSP1->setText(count);
    lblCountSP2->setText(count);
    // The figure belonged to a point of the earlier list, so it goes when the list is opened
    // again; QSPAfterScroll does the same when only the point changes.
    lblRMSEDyn->clear();
    if (QSC->active() && !QSC->isEmpty())
        ApplyPageLayout(QSC->field(n(sc::SCENARIOS::SC_PRED_POINTS_OPT)).asInteger());
}

void TfrmCalculate::QSPAfterScroll() {
    lblRMSEDyn->clear();
}

void TfrmCalculate::QSPDRAfterOpen() {
    lblCount->setText(QString::number(QSPDR->recordCount()));
}

// Takes the count from the grid record's stored number of points and not from the rows of
// QGridPts, so it does not depend on how many rows have been fetched. QGPDAfterOpen does the same
// for the dynamic page.
void TfrmCalculate::QGridPtsAfterOpen() {
    const QString count =
        QGP_Grid->active() && !QGP_Grid->isEmpty()
            ? QString::number(QGP_Grid->field(n(sc::GRID_POINTS::GP_GPD_NO_POINTS)).asInteger())
            : QString();
    lblCountGP1->setText(count);
}

void TfrmCalculate::QGPDAfterOpen() {
    const QString count =
        QGP_Grid->active() && !QGP_Grid->isEmpty()
            ? QString::number(QGP_Grid->field(n(sc::GRID_POINTS::GP_GPD_NO_POINTS)).asInteger())
            : QString();
    lblCountGP2->setText(count);
}

// The section lists belong to one grid, so they are rebuilt both when the grid list is opened
// again and, in QGP_GridAfterScroll, when another grid becomes current.
void TfrmCalculate::QGP_GridAfterOpen() {
    if (refreshSectionLists)
        refreshSectionLists();
}

void TfrmCalculate::QGP_GridAfterScroll() {
    if (refreshSectionLists)
        refreshSectionLists();
}

// ---------------------------------------------------------------------------------------------
// Lists and search boxes

void TfrmCalculate::cxGridSCCellClick() {
    // The charts redraw on demand; without a chart builder the stale series go.
    if (PageControl1->currentWidget() == tsDynamicResults &&
        PageControl6->currentWidget() == tsDynScatChart && !chkAutoRefreshScatPointChartDyn->isChecked())
        Chart1->chart()->removeAllSeries();
    // With automatic refresh off, the old curves are removed so that they cannot be taken for
    // those of the new scenario. With it on, the series stay until the chart helper below replaces
    // them.
    if (PageControl1->currentWidget() == tsFinalResults && PageControl3->currentWidget() == tsScatProfiles &&
        !chkAutoRefreshScatPointChartFinal->isChecked())
        Chart2->chart()->removeAllSeries();
    // The helper is looked up among the form's children by type, so nothing happens if none is
    // there. It is told after the stale series have gone, so anything it draws is kept.
    if (auto* charts = findChild<kelb::ResultCharts*>())
        charts->ScenarioClicked();
}

// Runs when the current point changes in the dynamic page's list, after QSP has moved. Clearing
// comes before the helper is told, in the same order as for the scenario list.
void TfrmCalculate::cxGrid4_QSPCellClick() {
    if (!chkAutoRefreshScatPointChartDyn->isChecked())
        Chart1->chart()->removeAllSeries();
    if (auto* charts = findChild<kelb::ResultCharts*>())
        charts->ScatPointClicked();
}

void TfrmCalculate::cxGrid7_QGPDCellClick() {
    if (!chkAutoRefreshGridPointChartDyn->isChecked())
        Chart3->chart()->removeAllSeries();
    if (auto* charts = findChild<kelb::ResultCharts*>())
        charts->GridNodeClicked();
}

// Runs at every change of the search text. The list is closed, given the statement with or without
// a pattern, and the whole tree is then read again, because the current scenario may no longer be
// in the list.
void TfrmCalculate::Edit1Change() {
    guarded([&] {
        const QString text = Edit1->text();
        QDD_Grid->close();
        // The parameter PATTERN is set only with the variant that searches. Typing ab1 gives
        // %AB1%, which matches the text anywhere in the compared value; the text is put in upper
        // case, so the statement has to compare in upper case too.
        QDD_Grid->setSql(sql::QDD_Grid(!text.isEmpty()));
        if (!text.isEmpty())
            QDD_Grid->param(QStringLiteral("PATTERN"))
                .setString(QStringLiteral("%") + text.toUpper() + QStringLiteral("%"));
        RefreshDatasets();
    });
}

// Filters the scattered points in the same way as Edit1Change does the scenarios, but reopens only
// QSP. Refreshing stays false, so QSPAfterOpen updates the counts and FollowMasters takes care of
// the point's details as after any other change.
void TfrmCalculate::Edit2Change() {
    guarded([&] {
        const QString text = Edit2->text();
        QSP->close();
        QSP->setSql(sql::QSP(!text.isEmpty()));
        if (!text.isEmpty())
            QSP->param(QStringLiteral("PATTERN"))
                .setString(QStringLiteral("%") + text.toUpper() + QStringLiteral("%"));
        QSP->open();
    });
}

// ---------------------------------------------------------------------------------------------
// Progress log and debug controls

bool TfrmCalculate::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Memo1 || watched == Memo2) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shows the three controls that FormShow hides. Only the progress log answers to F12;
        // returning true ends the handling of the key here.
        if (watched == Memo1 && key->key() == Qt::Key_F12) {
            chkDebugDynamic->setVisible(true);
            chkRemoveCheckU->setVisible(true);
            chkDebugSQL->setVisible(true);
            return true;
        }
        // Replaces the built-in select all: the view first scrolls to the newest lines, then the
        // whole log is selected. Returning true keeps the memo from handling the key a second
        // time.
        if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
            auto* memo = static_cast<QPlainTextEdit*>(watched);
            memo->moveCursor(QTextCursor::End);
            memo->ensureCursorVisible();
            memo->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCalculate::btnClearLogClick() {
    Memo1->clear();
    Memo2->clear();
}

// Unticking Debug both hides and clears Debug SQL, so a run cannot pick up an option that the user
// no longer sees. This also applies when F12 had made the box visible.
void TfrmCalculate::chkdebugClick() {
    chkDebugSQL->setVisible(chkdebug->isChecked());
    if (!chkdebug->isChecked())
        chkDebugSQL->setChecked(false);
}

// Only shows or hides the window. Whether debug lines are written to it depends on Debug at the
// start of a dynamic run, so they can collect in Memo2 while it is hidden.
void TfrmCalculate::chkDebugDynamicClick() {
    Memo2->setVisible(chkDebugDynamic->isChecked());
}

void TfrmCalculate::cxChkShowGridDataClick() {
    guarded([&] {
        if (cxChkShowGridData->isChecked()) {
            if (!QGridPts->active())
                QGridPts->open();
        } else {
            QGridPts->close();
        }
    });
}

void TfrmCalculate::btnCloseClick() {
    close();
}

// An edit of the dynamic option that is neither posted nor cancelled refuses the close with a
// message, so the user decides what becomes of the change.
bool TfrmCalculate::closeAllowed() {
    if (QSC->state() == plat::db::DataSetState::Edit) {
        kelb::ShowStandardMessage(mContext.dialogs, 3);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Runs

int TfrmCalculate::currentScenarioId() const {
    if (!QSC->active() || QSC->isEmpty())
        return 0;
    return QSC->field(n(sc::SCENARIOS::SC_ID)).asInteger();
}

// Returns 0 when there is no current grid, as for a scenario without any. A dynamic run receives
// that 0 as its GP_ID, so it means no grid and is not an error here.
int TfrmCalculate::currentGridId() const {
    if (!QGP_Grid->active() || QGP_Grid->isEmpty() || QGP_Grid->eof())
        return 0;
    return QGP_Grid->field(n(sc::GRID_POINTS::GP_ID)).asInteger();
}

bool TfrmCalculate::runGuarded(
    const std::function<bool(plat::ui::GuiFeedback& feedback, int scenarioId)>& routine) {
    // The interface stays alive during a run, as the running log shows, so a second press of a run
    // button is turned away here before anything is touched.
    if (running())
        return false;
    bool completed = false;
    guarded([&] {
        if (!kelb::ScenarioReadyForRun(mContext, *QDD_Grid, *QSC))
            return;
        // Read before the run, since the refresh afterwards closes QSC and opens it on whatever
        // record the list starts with. This id is what brings the user back to the same scenario.
        const int scenarioId = currentScenarioId();
        bool ok = false;
        // Memo1 receives the progress, and Memo2 is kept enabled so that the debug lines can be
        // scrolled while the rest of the form waits.
        run({.memo = Memo1, .keepEnabled = {Memo2}}, [&](plat::ui::GuiFeedback& feedback) {
            // A routine that returns false ends the run without the refresh, so the tables go on
            // showing what was read before it.
            ok = routine(feedback, scenarioId);
            if (!ok)
                return;
            // The run committed in its own transaction; the datasets read the new results afresh,
            // inside the run, so the window stays busy until they are back.
            plat::ui::refreshAfterCommit([&] {
                // First everything is read again, which may leave the list on another scenario,
                // and then LocateAndReopen goes back to the one that was calculated. The row is
                // selected last, once the list is complete and its record number is settled.
                RefreshDatasets();
                LocateAndReopen(*QDD_Grid, scenarioId);
                QDD_Grid->fetchAll();
                if (!QDD_Grid->eof())
                    cxGridSC->selectRow(QDD_Grid->recNo());
            });
        });
        // Reached only if the run came back normally; after an exception completed keeps its
        // initial false.
        completed = ok;
    });
    return completed;
}

// Collects the options, runs the final calculation and reports its messages. The check boxes are
// read inside the routine, so a press that runGuarded refuses reads nothing. Messages are shown
// whether or not the run completed, and the completed flag decides about the refresh.
void TfrmCalculate::btnCalculateFinalClick() {
    runGuarded([this](plat::ui::GuiFeedback& feedback, int scenarioId) {
        kelb::FinalRunOptions options;
        options.debug = chkdebug->isChecked();
        options.debugSql = chkDebugSQL->isChecked();
        options.suppressInvalidElevation = chkInvElevations->isChecked();
        if (options.debugSql)
            feedback.setDebugSink(mContext.log.logger());
        // Comes back with at most two texts to show. With depthMessageCount at 3, the depth text
        // is followed by a new line and "(3 edges affected; see the progress log.)"; with 1 it is
        // shown alone.
        const kelb::FinalRunResult result =
            kelb::RunFinalCalculation(mContext.DMMain->RIDEVI, scenarioId, options, &feedback);
        if (!result.abortMessage.isEmpty())
            mContext.log.LogAndShowMessage(result.abortMessage);
        // One box for all sectors below the seam; every case is in the progress log.
        if (!result.depthMessage.isEmpty())
            mContext.log.LogAndShowMessage(result.depthMessageCount > 1
                                               ? result.depthMessage + QStringLiteral("\r\n(") +
                                                     QString::number(result.depthMessageCount) +
                                                     QStringLiteral(" edges affected; see the progress log.)")
                                               : result.depthMessage);
        return result.completed;
    });
}

// Works like the final run but also passes the current grid and sets up the feedback for a long
// log. The grid id is read before the calculation starts, while QGP_Grid is still open on the
// user's choice.
void TfrmCalculate::btnCalculateDynamicClick() {
    runGuarded([this](plat::ui::GuiFeedback& feedback, int scenarioId) {
        kelb::DynamicRunInput input;
        input.SC_ID = scenarioId;
        input.GP_ID = currentGridId();
        input.options.debug = chkdebug->isChecked();
        input.options.debugSql = chkDebugSQL->isChecked();
        input.options.removeCheckU = chkRemoveCheckU->isChecked();
        // Here the debug lines go to Memo2, unlike the final run, which sends them to the
        // application log and only for Debug SQL.
        if (input.options.debug)
            feedback.setDebugSink([this](const QString& line) { Memo2->appendPlainText(line); });
        feedback.setLogSink(mContext.log.logger());
        // Questions that come up during the calculation go through the application's dialogs.
        feedback.askThrough(&mContext.dialogs);
        // The log starts empty and keeps the newest lines of a run over thousands of nodes, which
        // writes two a node; the final run's log is not cut afterwards.
        Memo1->clear();
        // At 1000 lines and two lines a node, the log ends up holding roughly the last 500 nodes.
        feedback.batchMemoLines(kDynamicLogLines);
        // The order matters: lines still waiting are written while the limit holds, and only then
        // is it lifted, 0 meaning no limit in QPlainTextEdit. As a scope guard it also runs when
        // the calculation throws, so the last lines before a failure still reach the log.
        const auto keepEveryLineAgain = qScopeGuard([&] {
            feedback.flushLines();
            Memo1->setMaximumBlockCount(0);
        });
        const kelb::DynamicRunResult result =
            kelb::runDynamicCalculation(mContext.DMMain->RIDEVI, input, &feedback);
        // Shown before the routine returns, so the user reads the message first and the tables are
        // read again afterwards, if the run completed.
        if (!result.message.isEmpty())
            mContext.log.LogAndShowMessage(result.message);
        return result.completed;
    });
}
