// The calibration form's result pages: grids, charts and exports of the stored parameter sets.
#include "calibration/calibration_results.h"

#include "app/chart_views.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/db_names.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calc/result_exports_core.h"
#include "calibration/calibrate.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/ui/wait_cursor.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace kelb {

namespace {

namespace sc = kelb::schema;

// Builds the grids, charts, counts and export buttons for stored calibration results inside the
// calibration form's final and dynamic tabs, and keeps them in step with the form's queries.
// Construction creates the widgets, then connects them, then tells the form that the pages are
// available. A button click runs through the handler boundary into a chart or export method, and
// the chart methods read the current row of a parameter-set query. Moving to another row either
// redraws the chart, with auto refresh on, or clears it. The quantity charted last is kept in the
// form, one for final and one for dynamic results, so a redraw repeats it.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

QChartView* newChart(const char* name, QWidget* parent) {
    auto* v = new QChartView(parent);
    v->setObjectName(n(name));
    v->setRenderHint(QPainter::Antialiasing);
    // The minimum height keeps the plot readable when the grid above it competes for the same
    // space.
    v->setMinimumHeight(260);
    return v;
}

QWidget* newPage(const char* name, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(n(name));
    return w;
}

// A page of \p tabs, shown under \p caption.
QWidget* addPage(QTabWidget* tabs, const char* name, const char* caption) {
    QWidget* page = newPage(name, tabs);
    // Tabs are appended, so the order of the calls decides each page's index; build relies on this
    // when it hides a page by number.
    tabs->addTab(page, n(caption));
    return page;
}

// A result grid over \p query; \p viewName names the table view inside it.
DataSetList* newList(const char* name, plat::db::Query* query, const char* viewName, QWidget* parent) {
    auto* list = new DataSetList(query, n(viewName), parent);
    list->setObjectName(n(name));
    return list;
}

using K = ListColumn::Kind;

// The result grids show their values as the database gives them unless a column says otherwise.
ListColumn column(const char* field, const char* caption, K kind = K::Text, int decimals = 2) {
    return listColumn(field, caption, kind, decimals);
}

// A row of buttons (and a check box) above a grid or chart.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets) {
    // The row starts without a parent; the page layout it is added to takes ownership of it, while
    // the widgets belong to the page they were created on.
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    // The stretch takes the spare width, so the buttons stay together on the left.
    row->addStretch(1);
    return row;
}

} // namespace

// The form becomes the QObject parent, so it owns this object and outlives the mForm reference's
// normal use. wire dereferences widgets that build creates, so the two calls cannot change places,
// and the form is told last, when the pages can already answer.
CalibrationResults::CalibrationResults(TfrmCalibrate& form) : QObject(&form), mForm(form) {
    build();
    wire();
    mForm.setResultPagesAvailable(true);
}

// Creates the widgets of both result tabs, each as a child of its page, and binds the four grids
// to the form's queries. tabFinal and tabDynamic must already have a QVBoxLayout: the static_cast
// checks nothing, and the new widgets are added straight into that layout.
void CalibrationResults::build() {
    namespace R = sc::STATIC_CALIB_RESULTS;
    namespace RD = sc::STATIC_CALIB_RESULTS_DET;
    namespace DR = sc::DYNAM_CALIB_RESULTS;
    namespace DD = sc::DYNAM_CALIB_RESULTS_DET;

    // --- final results
    auto* finalLayout = static_cast<QVBoxLayout*>(mForm.tabFinal->layout());
    PageControl2 = newNamed<QTabWidget>(QStringLiteral("PageControl2"), mForm.tabFinal);
    finalLayout->addWidget(PageControl2);
    TabSheet3 = addPage(PageControl2, "TabSheet3", "Scattered Points");
    tabGridded = addPage(PageControl2, "tabGridded", "Gridded Points");
    // Index 1 is "Gridded Points", the second page added above. Nothing is placed on it here, so
    // its tab stays hidden; adding a page before it would shift the index.
    PageControl2->setTabVisible(1, false);

    auto* scattered = new QVBoxLayout(TabSheet3);
    btnExportScatPoints = newButton("btnExportScatPoints", "Export", TabSheet3);
    lblCountSBR = newLabel("lblCountSBR", QString(), TabSheet3);
    scattered->addLayout(buttonRow({btnExportScatPoints, lblCountSBR}));
    cxGrid5 = newList("cxGrid5", mForm.QSBR, "cxGrid5_QSBR", TabSheet3);
    // Both the list and its inner view are kept: columns and callbacks are set on the list, while
    // exportGrid takes the view.
    cxGrid5_QSBR = cxGrid5->view();
    // A variable edge search stores the left and right offsets and the others the average one, so
    // the grid needs all three columns although a row uses only one side of the choice.
    cxGrid5->setColumns(
        {column(R::SBR_ORDER, "Iteration"), column(R::SBR_RMSE_MODE, "Mode"),
         column(R::SBR_SMAX, "Subs. Factor"), column(R::SBR_TANB, "Tanb"),
         column(R::SBR_DEDGE_AVG, "Edge Effect"), column(R::SBR_SLOPE_COEFF, "Slope Coeff"),
         column(R::SBR_BS, "Bs"), column(R::SBR_RMSE, "RMSE", K::Number, 3),
         column(R::SBR_RRMSE, "RRMSE", K::Number, 3), column(R::SBR_DEDGE_LEFT, "Edge Effect Left"),
         column(R::SBR_DEDGE_RIGHT, "Edge Effect Right"), column(R::SBR_EDGE_MODE, "Edge Eff Mode"),
         column(R::SBR_ORIENT_MODE, "Edge Orient Mode")});
    scattered->addWidget(cxGrid5, 1);

    PageControl3 = newNamed<QTabWidget>(QStringLiteral("PageControl3"), TabSheet3);
    // Stretch 2 against the grid's 1 gives the charts and data about two thirds of the spare
    // height.
    scattered->addWidget(PageControl3, 2);
    TabSheet5 = addPage(PageControl3, "TabSheet5", "Charts");
    TabSheet7 = addPage(PageControl3, "TabSheet7", "Data");
    auto* charts = new QVBoxLayout(TabSheet5);
    btnChartStaticSU = newButton("btnChartStaticSU", "Chart SU", TabSheet5);
    btnChartStaticVX = newButton("btnChartStaticVX", "Chart VX", TabSheet5);
    btnChartStaticVY = newButton("btnChartStaticVY", "Chart VY", TabSheet5);
    chkAutoRefreshScatPointChart = newCheck("chkAutoRefreshScatPointChart", "Auto Refresh Chart", TabSheet5);
    charts->addLayout(
        buttonRow({btnChartStaticSU, btnChartStaticVX, btnChartStaticVY, chkAutoRefreshScatPointChart}));
    Chart2 = newChart("Chart2", TabSheet5);
    charts->addWidget(Chart2, 1);
    auto* data = new QVBoxLayout(TabSheet7);
    btnExportSU = newButton("btnExportSU", "Export SU", TabSheet7);
    lblCountSBRD = newLabel("lblCountSBRD", QString(), TabSheet7);
    data->addLayout(buttonRow({btnExportSU, lblCountSBRD}));
    cxGrid2 = newList("cxGrid2", mForm.QSBRD, "cxGrid2_QSBRD", TabSheet7);
    cxGrid2_QSBRD = cxGrid2->view();
    // The final run stores EX x 1000 in both SBRD_EM and SBRD_EG, so Em and Eg show the same
    // number: an EX of 0.0012 appears as 1.2 in each. The measured columns beside them can differ.
    cxGrid2->setColumns(
        {column(RD::SBRD_ORDER, "Order"), column(RD::SBRD_SU, "Su", K::Number, 4),
         column(RD::SBRD_VX, "Vx", K::Number, 4), column(RD::SBRD_VX_SLOPE, "Vx (Slope)", K::Number, 4),
         column(RD::SBRD_VY, "Vy", K::Number, 4), column(RD::SBRD_VY_SLOPE, "Vy (Slope)", K::Number, 4),
         column(RD::SBRD_EM, "Em", K::Number, 4), column(RD::SBRD_EG, "Eg", K::Number, 4),
         column(RD::SBRD_SU_MEASURED, "Su Measured", K::Number, 4),
         column(RD::SBRD_VX_MEASURED, "Vx Measured", K::Number, 4),
         column(RD::SBRD_VY_MEASURED, "Vy Measured", K::Number, 4),
         column(RD::SBRD_EM_MEASURED, "Em Measured", K::Number, 4),
         column(RD::SBRD_EG_MEASURED, "Eg Measured", K::Number, 4),
         column(RD::SBRD_SP_X, "X coord", K::Number, 4), column(RD::SBRD_SP_Y, "Y Coord", K::Number, 4),
         column(RD::SBRD_SP_Z, "Z Coord", K::Number, 4)});
    data->addWidget(cxGrid2, 1);

    // --- dynamic results
    auto* dynamicLayout = static_cast<QVBoxLayout*>(mForm.tabDynamic->layout());
    btnExportDynamResults = newButton("btnExportDynamResults", "Export", mForm.tabDynamic);
    lblCountDBR = newLabel("lblCountDBR", QString(), mForm.tabDynamic);
    dynamicLayout->addLayout(buttonRow({btnExportDynamResults, lblCountDBR}));
    cxGrid4 = newList("cxGrid4", mForm.QDBR, "cxGrid4_QDBR", mForm.tabDynamic);
    cxGrid4_QDBR = cxGrid4->view();
    cxGrid4->setColumns({column(DR::DBR_ORDER, "Iteration"), column(DR::DBR_RMSE_MODE, "Mode"),
                         column(DR::DBR_TIME_FACTOR, "Time Factor", K::Number, 2),
                         column(DR::DBR_RMSE, "RMSE", K::Number, 2), column(DR::DBR_RRMSE, "RRMSE"),
                         column(DR::DBR_SMAX, "Subs. Factor"), column(DR::DBR_TANB, "Tanb", K::Number, 2),
                         column(DR::DBR_DEDGE_AVG, "Edge Effect Avg"), column(DR::DBR_BS, "BS"),
                         column(DR::DBR_DEDGE_LEFT, "Edge Effect Left"),
                         column(DR::DBR_DEDGE_RIGHT, "Edge Effect Right"),
                         column(DR::DBR_SLOPE_CORR_OPT, "Correct Slope", K::Check),
                         column(DR::DBR_SLOPE_COEFF, "Slope Coeff")});
    dynamicLayout->addWidget(cxGrid4, 1);
    PageControl4 = newNamed<QTabWidget>(QStringLiteral("PageControl4"), mForm.tabDynamic);
    dynamicLayout->addWidget(PageControl4, 2);
    TabSheet8 = addPage(PageControl4, "TabSheet8", "Chart");
    TabSheet9 = addPage(PageControl4, "TabSheet9", "Data");
    auto* dynCharts = new QVBoxLayout(TabSheet8);
    btnChartDynamicSU = newButton("btnChartDynamicSU", "Chart SU", TabSheet8);
    btnChartDynamicVx = newButton("btnChartDynamicVx", "Chart Vx", TabSheet8);
    btnChartDynamicVy = newButton("btnChartDynamicVy", "Chart Vy", TabSheet8);
    chkAutoRefreshDynamCalibChart =
        newCheck("chkAutoRefreshDynamCalibChart", "Auto Refresh Chart", TabSheet8);
    dynCharts->addLayout(
        buttonRow({btnChartDynamicSU, btnChartDynamicVx, btnChartDynamicVy, chkAutoRefreshDynamCalibChart}));
    Chart1 = newChart("Chart1", TabSheet8);
    dynCharts->addWidget(Chart1, 1);
    auto* dynData = new QVBoxLayout(TabSheet9);
    lblCountDBRD = newLabel("lblCountDBRD", QString(), TabSheet9);
    btnExportSUDynamic = newButton("btnExportSUDynamic", "Export SU", TabSheet9);
    dynData->addLayout(buttonRow({btnExportSUDynamic, lblCountDBRD}));
    // The form's own select is replaced by one that also serves the point code column below. The
    // query is closed before its text changes and reopened only if it was open, so building the
    // pages does not open a dataset by itself.
    const bool wasActive = mForm.QDBRD->active();
    mForm.QDBRD->close();
    mForm.QDBRD->setSql(dynamicDetailSql());
    if (wasActive)
        mForm.QDBRD->open();
    cxGrid3 = newList("cxGrid3", mForm.QDBRD, "cxGrid3QSPDR", TabSheet9);
    cxGrid3QSPDR = cxGrid3->view();
    // SP_CODE belongs to the scattered point, while the remaining fields are DBRD_ columns of the
    // detail rows.
    cxGrid3->setColumns({column("SP_CODE", "SP_Code"),
                         column(DD::DBRD_DIST_TO_FACE, "Dist. to Face", K::Number, 2),
                         column(DD::DBRD_SU, "Subs.", K::Number, 2), column(DD::DBRD_VX, "Vx", K::Number, 2),
                         column(DD::DBRD_VX_SLOPE, "Vx (Slope)"), column(DD::DBRD_VY, "Vy", K::Number, 2),
                         column(DD::DBRD_VY_SLOPE, "Vy (Slope)"), column(DD::DBRD_TX, "Tx", K::Number, 2),
                         column(DD::DBRD_TY, "Ty", K::Number, 2), column(DD::DBRD_EX, "Ex", K::Number, 3),
                         column(DD::DBRD_EY, "Ey", K::Number, 3),
                         column(DD::DBRD_SU_MEASURED, "Subs. Measured", K::Number, 2),
                         column(DD::DBRD_VX_MEASURED, "Vx Measured", K::Number, 2),
                         column(DD::DBRD_VY_MEASURED, "Vy Measured", K::Number, 2)});
    dynData->addWidget(cxGrid3, 1);

    // With the legend below the plot, long series names do not take width from the curves.
    for (QChartView* chart : {Chart1, Chart2})
        chart->chart()->legend()->setAlignment(Qt::AlignBottom);
}

// Connects what build created. The Qt connections use this object as their context, so they end
// when it is destroyed.
void CalibrationResults::wire() {
    const auto on = [this](QPushButton* b, std::function<void()> handler) {
        // The handler is moved into the connected lambda, which keeps its own copy alive after
        // wire returns.
        connect(b, &QPushButton::clicked, this, [this, handler = std::move(handler)] { guarded(handler); });
    };
    using Q = CalibrationChartQuantity;
    on(btnChartStaticSU, [this] { chartStatic(Q::Subsidence); });
    on(btnChartStaticVX, [this] { chartStatic(Q::DisplacementX); });
    on(btnChartStaticVY, [this] { chartStatic(Q::DisplacementY); });
    on(btnChartDynamicSU, [this] { chartDynamic(Q::Subsidence); });
    on(btnChartDynamicVx, [this] { chartDynamic(Q::DisplacementX); });
    on(btnChartDynamicVy, [this] { chartDynamic(Q::DisplacementY); });
    on(btnExportScatPoints, [this] { exportGrid(cxGrid5_QSBR); });
    on(btnExportSU, [this] { exportGrid(cxGrid2_QSBRD); });
    on(btnExportDynamResults, [this] { exportGrid(cxGrid4_QDBR); });
    on(btnExportSUDynamic, [this] { exportGrid(cxGrid3QSPDR); });

    // The lists run their callbacks through the same boundary as the buttons, so a chart redrawn
    // by moving in a grid is handled like one drawn by a click.
    const auto runner = [this](const std::function<void()>& body) { guarded(body); };
    for (DataSetList* list : {cxGrid5, cxGrid2, cxGrid4, cxGrid3})
        list->setRunner(runner);
    cxGrid5->setMoved([this] { cxGrid5_QSBRCellClick(); });
    // Moving in the points grid redraws the chart of the same set, because chartStatic reads the
    // current row of QSBR and not of QSBRD. The dynamic points grid has no such callback.
    cxGrid2->setMoved([this] { cxGrid5_QSBRCellClick(); });
    cxGrid4->setMoved([this] { cxGrid4_QDBRCellClick(); });
    connect(mForm.QSBR, &plat::db::Query::currentChanged, this, [this] { QSBRAfterScroll(); });
    connect(mForm.QDBR, &plat::db::Query::currentChanged, this, [this] { QDBRAfterScroll(); });
    // A reset of one query refreshes all four labels, so it also repeats the database counts of
    // both parameter-set lists.
    for (plat::db::Query* q : {mForm.QSBR, mForm.QSBRD, mForm.QDBR, mForm.QDBRD})
        connect(q, &plat::db::Query::reset, this, [this] { UpdateCounts(); });

    // Whatever else follows the page changes keeps doing so.
    auto previous = std::move(mForm.onPageChanged);
    mForm.onPageChanged = [this, previous] {
        // Calling an empty std::function throws std::bad_function_call, so a form without an
        // earlier handler must be allowed for.
        if (previous)
            previous();
        // Both boxes are cleared on a page change, so moving through rows afterwards runs no chart
        // queries until the user ticks a box again.
        chkAutoRefreshScatPointChart->setChecked(false);
        chkAutoRefreshDynamCalibChart->setChecked(false);
    };
}

// The boundary is made for each call from the form's context; button handlers and list callbacks
// share this one way in.
void CalibrationResults::guarded(const std::function<void()>& body) {
    MakeHandlerBoundary(mForm.context()).run(body);
}

// An id of 0 means that no scenario is selected. The message is shown here, so callers simply
// return on false and must not report it again.
bool CalibrationResults::scenarioSelected() {
    if (mForm.currentScenarioId() != 0)
        return true;
    ShowStandardMessage(mForm.context().dialogs, 4, QStringLiteral("Scenario"));
    return false;
}

// Exactly 1 selects caption row 1 and everything else row 0, so an unexpected SC_UNITS such as 7
// cannot index past the captions.
QString CalibrationResults::lengthCaption() const {
    const int units = mForm.QSC->field(n(sc::SCENARIOS::SC_UNITS)).asInteger() == 1 ? 1 : 0;
    return mForm.context().globals.UnitCaptions[std::size_t(units)][0];
}

// Charts one quantity of the parameter set on the current row of QSBR. The checks come first, so a
// call that stops early leaves both the chart and the remembered quantity as they were.
void CalibrationResults::chartStatic(CalibrationChartQuantity quantity) {
    if (!scenarioSelected())
        return;
    plat::db::Query* sets = mForm.QSBR;
    // Without a current row there is no SBR_ID to read, so the method returns without a message.
    if (!sets->active() || sets->isEmpty() || sets->eof())
        return;
    // Remembered before the chart is built; cxGrid5_QSBRCellClick casts it back to repeat the same
    // quantity for the next set.
    mForm.StaticChartKind = int(quantity);
    plat::ui::WaitCursor wait;
    // The chart's data is read in this one transaction, which stays open until the content has
    // been applied to the view.
    plat::db::ReadSnapshot read(mForm.context().DMMain->RIDEVI);
    ApplyChartContent(Chart2,
                      BuildFinalCalibrationChart(read.transaction(),
                                                 sets->field(n(sc::STATIC_CALIB_RESULTS::SBR_ID)).asInteger(),
                                                 quantity, lengthCaption()));
}

// The dynamic counterpart of chartStatic, with its own query, remembered quantity and chart view,
// so the two tabs do not disturb each other.
void CalibrationResults::chartDynamic(CalibrationChartQuantity quantity) {
    if (!scenarioSelected())
        return;
    plat::db::Query* sets = mForm.QDBR;
    if (!sets->active() || sets->isEmpty() || sets->eof())
        return;
    namespace DR = sc::DYNAM_CALIB_RESULTS;
    mForm.DynamicChartKind = int(quantity);
    // The slope option comes from the stored set, not from the scenario's settings, so the chart
    // still fits the set after those settings have been changed.
    const bool corrected = sets->field(n(DR::DBR_SLOPE_CORR_OPT)).asInteger() == 1;
    plat::ui::WaitCursor wait;
    plat::db::ReadSnapshot read(mForm.context().DMMain->RIDEVI);
    ApplyChartContent(Chart1,
                      BuildDynamicCalibrationChart(read.transaction(), sets->field(n(DR::DBR_ID)).asInteger(),
                                                   quantity, corrected, lengthCaption()));
}

// Redraws only when auto refresh is ticked and a quantity from 1 to 3 is remembered. The range
// test also keeps the cast to the enum within the values chartStatic stores.
void CalibrationResults::cxGrid5_QSBRCellClick() {
    if (chkAutoRefreshScatPointChart->isChecked() && mForm.StaticChartKind >= 1 && mForm.StaticChartKind <= 3)
        chartStatic(CalibrationChartQuantity(mForm.StaticChartKind));
}

// Uses the dynamic quantity, which may differ from the static one: subsidence can be followed on
// one tab and Vy on the other.
void CalibrationResults::cxGrid4_QDBRCellClick() {
    if (chkAutoRefreshDynamCalibChart->isChecked() && mForm.DynamicChartKind >= 1 &&
        mForm.DynamicChartKind <= 3)
        chartDynamic(CalibrationChartQuantity(mForm.DynamicChartKind));
}

// Without auto refresh the drawn curves would belong to the set just left, so they are removed.
// With it on nothing is cleared, so a redraw cannot be wiped if this signal arrives after the
// list's callback.
void CalibrationResults::QSBRAfterScroll() {
    if (!chkAutoRefreshScatPointChart->isChecked())
        Chart2->chart()->removeAllSeries();
}

// Same rule for the dynamic chart: with auto refresh off, a chart button must be pressed again
// after moving to another set.
void CalibrationResults::QDBRAfterScroll() {
    if (!chkAutoRefreshDynamCalibChart->isChecked())
        Chart1->chart()->removeAllSeries();
}

void CalibrationResults::UpdateCounts() {
    // The parameter-set lists fetch as they scroll: their rows are counted in the database.
    const auto counted = [this](plat::db::Query* q, ParameterSets kind) -> QString {
        // A closed query gives an empty label, which differs from the "0" shown when no scenario
        // is selected.
        if (!q->active())
            return QString();
        const int scenario = mForm.currentScenarioId();
        if (scenario == 0)
            return QStringLiteral("0");
        return QString::number(countParameterSets(mForm.context().DMMain->RIDEVI, kind, scenario));
    };
    // The detail lists are small enough to load whole: after a run of 500 sets over 40 points, the
    // final parameter list has 500 rows, but the points list holds only the 40 of the current set.
    const auto fetched = [](plat::db::Query* q) -> QString {
        if (!q->active())
            return QString();
        // All rows are fetched before counting, so the label gives the full number and not just
        // the rows loaded so far.
        q->fetchAll();
        return QString::number(q->recordCount());
    };
    lblCountSBR->setText(counted(mForm.QSBR, ParameterSets::Final));
    lblCountDBR->setText(counted(mForm.QDBR, ParameterSets::Dynamic));
    lblCountSBRD->setText(fetched(mForm.QSBRD));
    lblCountDBRD->setText(fetched(mForm.QDBRD));
}

// Serves all four grids, since the table is taken from the view passed in. The scenario's active
// points are checked before the file dialog opens, so nobody chooses a file for an export that is
// then refused.
void CalibrationResults::exportGrid(QTableView* view) {
    plat::db::Query* points = mForm.QSP;
    if (!points->active() || points->isEmpty()) {
        ShowStandardMessage(mForm.context().dialogs, 4, QStringLiteral("Scattered Prediction Points"));
        return;
    }
    const QString path = ChooseExportFile(mForm.context().dialogs, QStringLiteral("Export to Excel"),
                                          QString::fromLatin1(kWorkbookFilter), QStringLiteral(".xlsx"));
    // An empty path means that no file was chosen, so nothing is written.
    if (path.isEmpty())
        return;
    // Set only after the file dialog has closed, so the wait cursor covers just the writing; it
    // ends with the scope, also when the export throws.
    plat::ui::WaitCursor wait;
    WriteExportTable(path, TableOfView(view), false);
}

} // namespace kelb
