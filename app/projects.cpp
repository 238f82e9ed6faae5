// The projects form: the list and editor of the project table, new, clone and delete, presets, scenarios,
// export.
#include "app/projects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/grid_models.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/projects_core.h"
#include "app/radio_group.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/handler_boundary.h"
#include "scenarios/exchange/krel_exchange_core.h"

namespace {

namespace PR = kelb::schema::PROJECTS;
namespace SC = kelb::schema::SCENARIOS;
namespace RG = kelb::schema::REGIONS;
namespace ST = kelb::schema::STATE_PARAMS;

QString n(const char* name) {
    return QLatin1String(name);
}

const QColor kSelectedRow{216, 216, 191};
const QColor kMetricColour{233, 194, 166};
// Active rows are marked in a dark green, inactive ones in pure red.
const QColor kGreen{0, 128, 0};
const QColor kRed{255, 0, 0};

QLineEdit* makeEdit(QWidget* parent, const QString& name, bool readOnly = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    return edit;
}

// The row is a row of the dataset; the colour rules pass the row of their view unchanged, so a
// view that sorted or filtered by itself would be painted from the wrong records. A field the
// query lacks gives an invalid QVariant, which reads as 0 through toInt, so painting goes on
// without an error.
QVariant valueOf(plat::db::Query* query, int row, const char* field) {
    const int index = query->fieldIndex(n(field));
    return index < 0 ? QVariant() : query->valueAt(row, index);
}

} // namespace

// The order of the calls matters: the list, the grid models and the bindings take the queries, and
// wireEvents connects to the controls and the bindings. No dataset is opened here; FormShow does
// that.
TfrmProjects::TfrmProjects(kelb::AppContext& context, std::function<void(const QString&)> showProjectCode,
                           QWidget* parent)
    : kelb::RecordListForm(context, parent), mShowProjectCode(std::move(showProjectCode)) {
    setObjectName(QStringLiteral("frmProjects"));
    setWindowTitle(QStringLiteral("Projects"));
    createDatasets();
    createControls();
    wireEvents();
    FormCreate();
}

TfrmProjects::~TfrmProjects() {
    FormDestroy();
}

// QDD_Grid feeds both the project list and the summary page, while QPR holds the one record being
// edited. The others hang on that record: QSC on its id, QRG on its parameter group and QST on its
// region. QST2 is read by copyStatePreset when a state is chosen.
void TfrmProjects::createDatasets() {
    QDD_Grid = browseQuery(QStringLiteral("QDD_Grid"), kelb::ProjectsSql::QDD_Grid(false));
    QPR = browseQuery(QStringLiteral("QPR"), kelb::ProjectsSql::QPR());
    // QPRBeforePost is the gate for saving: it refuses a record by throwing plat::Abort, so a rule
    // that must hold for each saved project belongs there.
    IBUPR = newRecordUpdate(QPR, kelb::setProjectUpdateSql, [this] { QPRBeforePost(); });
    QSC = browseQuery(QStringLiteral("QSC"), kelb::ProjectsSql::QSC());
    QRG = browseQuery(QStringLiteral("QRG"), kelb::ProjectsSql::QRG());
    QST = browseQuery(QStringLiteral("QST"), kelb::ProjectsSql::QST());
    QST2 = browseQuery(QStringLiteral("QST2"), kelb::ProjectsSql::QST2());
}

// The list and the pages come first because createCellColours sets its rules on all three grids,
// and the bindings come last because they take the finished edits of the General page.
void TfrmProjects::createControls() {
    createProjectList();

    // --- pages
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    createGeneralPage();
    createScenariosPage();
    createSummaryPage();
    createCellColours();
    layOutBesideList(createCommandButtons(), PageControl1, DBNavigator2);
    resize(1180, 640);
    createBindings();
}

void TfrmProjects::createProjectList() {
    // --- left: search, list, count, navigators
    createRecordList({QDD_Grid, QPR,
                      kelb::listColumn(PR::PR_CODE, "Project Code", kelb::ListColumn::Kind::Text), 0,
                      QStringLiteral("lblCount")});
    cxGridTV1->horizontalHeader()->setStretchLastSection(true);
    // The label belongs to the list control; the form keeps a pointer to it so that
    // QDD_GridAfterOpen can write the number of projects.
    lblCount = cxGrid1->countLabel();
}

void TfrmProjects::createGeneralPage() {
    tsGeneral = new QWidget(PageControl1);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    dbPR_ID = makeEdit(tsGeneral, QStringLiteral("dbPR_ID"), true);
    dbCode = makeEdit(tsGeneral, QStringLiteral("dbCode"));
    dbDescr = makeEdit(tsGeneral, QStringLiteral("dbDescr"));
    dbDate = makeEdit(tsGeneral, QStringLiteral("dbDate"));
    dbActive = new QCheckBox(QStringLiteral("Active Project"), tsGeneral);
    dbActive->setObjectName(QStringLiteral("dbActive"));
    dbLatitude = makeEdit(tsGeneral, QStringLiteral("dbLatitude"));
    dbLongitude = makeEdit(tsGeneral, QStringLiteral("dbLongitude"));
    lblElevation = new QLabel(QStringLiteral("Elevation"), tsGeneral);
    lblElevation->setObjectName(QStringLiteral("lblElevation"));
    dbElevation = makeEdit(tsGeneral, QStringLiteral("dbElevation"));
    dbElevationM = makeEdit(tsGeneral, QStringLiteral("dbElevationM"));
    // The order of the captions is the stored code: item 0 is English and item 1 metric, as in
    // PR_UNITS. loadControls passes the column's value straight in as the item index, so swapping
    // the captions would mislabel existing projects.
    dbRGUnits = new kelb::RadioGroup(
        QStringLiteral("dbRGUnits"), QStringLiteral("Units"),
        {QStringLiteral("English Units (ft)"), QStringLiteral("Metric Units (m)")}, tsGeneral);
    rbUnitsEnglish = dbRGUnits->item(0);
    rbUnitsMetric = dbRGUnits->item(1);
    // A project's units are fixed when it is created.
    dbRGUnits->setEnabled(false);
    dbComment = new QPlainTextEdit(tsGeneral);
    dbComment->setObjectName(QStringLiteral("dbComment"));
    // The comment takes the height the page gains; the other fields keep theirs.
    dbComment->setMinimumHeight(70);
    dbDateCreated = makeEdit(tsGeneral, QStringLiteral("dbDateCreated"), true);
    dbDateModified = makeEdit(tsGeneral, QStringLiteral("dbDateModified"), true);
    btnShowMap = new QPushButton(QStringLiteral("Show Project on Map"), tsGeneral);
    btnShowMap->setObjectName(QStringLiteral("btnShowMap"));
    btnDelProject = new QPushButton(QStringLiteral("Delete Project and All Scenarios"), tsGeneral);
    btnDelProject->setObjectName(QStringLiteral("btnDelProject"));
    btnCopyProject = new QPushButton(QStringLiteral("Clone Current Project"), tsGeneral);
    btnCopyProject->setObjectName(QStringLiteral("btnCopyProject"));
    btnExportProject = new QPushButton(QStringLiteral("Export Project and Scenarios"), tsGeneral);
    btnExportProject->setObjectName(QStringLiteral("btnExportProject"));
    btnImportProject = new QPushButton(QStringLiteral("Import Project and Scenarios"), tsGeneral);
    btnImportProject->setObjectName(QStringLiteral("btnImportProject"));
    lblImportStatus = new QLabel(tsGeneral);
    lblImportStatus->setObjectName(QStringLiteral("lblImportStatus"));
    // The parameters group has to exist before the layout below, which places grpParameters and
    // sets the size policy of dbRGRegional, a control created inside that group.
    createParametersGroup();
    {
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("PR_ID"), dbPR_ID);
        f->addRow(QStringLiteral("Project Code"), dbCode);
        f->addRow(QStringLiteral("Description"), dbDescr);
        f->addRow(QStringLiteral("Project Date"), dbDate);
        f->addRow(QString(), dbActive);
        f->addRow(QStringLiteral("Latitude"), dbLatitude);
        f->addRow(QStringLiteral("Longitude"), dbLongitude);
        // Both elevation edits share one row of the form. ShowProjectUnits shows the one that
        // matches the project's units and hides the other, so the user sees a single field.
        auto* elevation = new QHBoxLayout;
        elevation->addWidget(dbElevation);
        elevation->addWidget(dbElevationM);
        f->addRow(lblElevation, elevation);
        f->addRow(dbRGUnits);
        f->addRow(QStringLiteral("Comment"), dbComment);
        f->addRow(QStringLiteral("Date Created"), dbDateCreated);
        f->addRow(QStringLiteral("Date Last Modified"), dbDateModified);
        // The project's commands below its parameters, as wide as the widest of them: a column of
        // their own would take from the fields the width the descriptions and numbers need.
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(btnShowMap);
        buttons->addWidget(btnCopyProject);
        buttons->addWidget(btnDelProject);
        buttons->addWidget(btnExportProject);
        buttons->addWidget(btnImportProject);
        auto* commands = new QHBoxLayout;
        commands->addLayout(buttons);
        commands->addStretch(1);
        auto* right = new QVBoxLayout;
        right->addWidget(grpParameters);
        right->addLayout(commands);
        right->addWidget(lblImportStatus);
        right->addStretch();
        auto* g = new QGridLayout(tsGeneral);
        g->addLayout(f, 0, 0);
        g->addLayout(right, 0, 1);
        // The fields take three fifths of the spare width and the parameters with the commands two
        // fifths.
        g->setColumnStretch(0, 3);
        g->setColumnStretch(1, 2);
        // Option groups keep the height of their buttons.
        for (QGroupBox* box : std::initializer_list<QGroupBox*>{dbRGUnits, dbRGRegional, grpParameters})
            box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    PageControl1->addTab(tsGeneral, QStringLiteral("General"));
}

void TfrmProjects::createParametersGroup() {
    grpParameters = new QGroupBox(QStringLiteral("Subsidence Engineering Parameters"), tsGeneral);
    grpParameters->setObjectName(QStringLiteral("grpParameters"));
    // As with the units, the item index is the stored value: 0 for regional and 1 for custom
    // parameters in PR_REG_GROUP_ID. dbRGRegionalChange writes that number and loadControls reads
    // it back.
    dbRGRegional = new kelb::RadioGroup(
        QStringLiteral("dbRGRegional"), QStringLiteral("Parameter Group"),
        {QStringLiteral("Use Regional Parameters"), QStringLiteral("Use Custom Parameters")}, grpParameters);
    rbRegional = dbRGRegional->item(0);
    rbCustom = dbRGRegional->item(1);
    cmbRegionProperties = new QComboBox(grpParameters);
    cmbRegionProperties->setObjectName(QStringLiteral("cmbRegionProperties"));
    cmbStateProperties = new QComboBox(grpParameters);
    cmbStateProperties->setObjectName(QStringLiteral("cmbStateProperties"));
    dbTanb = makeEdit(grpParameters, QStringLiteral("dbTanb"));
    dbAngle = makeEdit(grpParameters, QStringLiteral("dbAngle"));
    // The angle is derived from the tangent by dbTanbChange, so it takes no input.
    // ApplyParameterChoice leaves it out of the edits it enables, and it stays disabled for custom
    // parameters too.
    dbAngle->setEnabled(false);
    dbHardrock = makeEdit(grpParameters, QStringLiteral("dbHardrock"));
    dbBS = makeEdit(grpParameters, QStringLiteral("dbBS"));
    dbSlopeCoef = makeEdit(grpParameters, QStringLiteral("dbSlopeCoef"));
    dbTimeFactor = makeEdit(grpParameters, QStringLiteral("dbTimeFactor"));
    {
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("Region"), cmbRegionProperties);
        f->addRow(QStringLiteral("State"), cmbStateProperties);
        f->addRow(QStringLiteral("Tangent of Influence Angle"), dbTanb);
        f->addRow(QStringLiteral("Influence Angle"), dbAngle);
        f->addRow(QStringLiteral("Percent Hardrock (%)"), dbHardrock);
        f->addRow(QStringLiteral("Strain Coefficient"), dbBS);
        f->addRow(QStringLiteral("Slope Coefficient"), dbSlopeCoef);
        f->addRow(QStringLiteral("Time Factor (1/day)"), dbTimeFactor);
        auto* l = new QVBoxLayout(grpParameters);
        l->addWidget(dbRGRegional);
        l->addLayout(f);
        l->addStretch();
    }
}

void TfrmProjects::createScenariosPage() {
    tsScenarios = new QWidget(PageControl1);
    tsScenarios->setObjectName(QStringLiteral("tsScenarios"));
    cxGridSC = kelb::MakeReadOnlyGrid(tsScenarios, QStringLiteral("cxGridSC"));
    mScenarioModel = new plat::db::DataSetModel(QSC, this);
    // Fields and captions are matched by position, so the two lists must keep the same length and
    // order. The proxy below and the colour rule in createCellColours address the columns by
    // number, counted from 0: 3 is SC_ACTIVE_OPT, and 10 and 11 are the two dates. A column
    // inserted before them shifts these numbers.
    mScenarioModel->setColumns(
        {n(SC::SC_CODE), n(SC::SC_DESCR), n(SC::SC_COMMENT), n(SC::SC_ACTIVE_OPT), n(SC::SC_MINE_PLAN_OPT),
         n(SC::SC_PRED_POINTS_OPT), QStringLiteral("RP_COUNT"), QStringLiteral("PP_COUNT"),
         QStringLiteral("SP_COUNT"), QStringLiteral("GP_COUNT"), n(SC::SC_DATE_CREATED),
         n(SC::SC_DATE_MODIFIED_LAST)},
        {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Comment"),
         QStringLiteral("Active"), QStringLiteral("Mine Plan Opt"), QStringLiteral("Surf Pt Opt"),
         QStringLiteral("RP Count"), QStringLiteral("PP Count"), QStringLiteral("SP Count"),
         QStringLiteral("GP Count"), QStringLiteral("Date Created"), QStringLiteral("Date Modified")});
    {
        auto* proxy = new kelb::GridColumnsProxy(this);
        proxy->setSourceModel(mScenarioModel);
        proxy->setCheckColumn(3);
        proxy->setDateColumn(10);
        proxy->setDateColumn(11);
        cxGridSC->setModel(proxy);
    }
    lblScenarioCount = new QLabel(tsScenarios);
    lblScenarioCount->setObjectName(QStringLiteral("lblScenarioCount"));
    {
        auto* l = new QVBoxLayout(tsScenarios);
        l->addWidget(cxGridSC);
        l->addWidget(lblScenarioCount);
    }
    PageControl1->addTab(tsScenarios, QStringLiteral("Scenarios in Project"));
}

void TfrmProjects::createSummaryPage() {
    tsSummary = new QWidget(PageControl1);
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    cxGridSummary = kelb::MakeReadOnlyGrid(tsSummary, QStringLiteral("cxGridSummary"));
    // The summary reads the same dataset as the project list, so a row number means the same
    // project in both. The click handler in wireEvents depends on this when it passes the
    // summary's row to chooseRow.
    mSummaryModel = new plat::db::DataSetModel(QDD_Grid, this);
    // The position of a field here is the number used in the proxy's settings and in the colour
    // rule, counted from 0: PR_ACTIVE_OPT is 4, PR_LATITUDE is 5 and PR_UNITS is 9. Adding or
    // moving a column means changing the caption list, the proxy's settings and the numbers in
    // createCellColours together.
    mSummaryModel->setColumns(
        {n(PR::PR_CODE), n(PR::PR_DESCR), n(PR::PR_DATE), n(PR::PR_COMMENT), n(PR::PR_ACTIVE_OPT),
         n(PR::PR_LATITUDE), n(PR::PR_LONGITUDE), n(PR::PR_ELEVATION), n(PR::PR_ELEVATION_M), n(PR::PR_UNITS),
         n(PR::PR_DATE_CREATED), n(PR::PR_DATE_MODIFIED_LAST), n(PR::PR_TANB), n(PR::PR_ANGLE), n(PR::PR_BS),
         n(PR::PR_TIME_FACTOR), n(PR::PR_SLOPE_COEF), n(PR::PR_HARDROCK)},
        {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Project Date"),
         QStringLiteral("Comment"), QStringLiteral("Active"), QStringLiteral("Latitude"),
         QStringLiteral("Longitude"), QStringLiteral("Elevation"), QStringLiteral("Elevation (m)"),
         QStringLiteral("Metric"), QStringLiteral("Date Created"), QStringLiteral("Date Modified Last"),
         QStringLiteral("TanB"), QStringLiteral("Angle"), QStringLiteral("BS"), QStringLiteral("Time Factor"),
         QStringLiteral("Slope Coeff"), QStringLiteral("Hardrock")});
    {
        auto* proxy = new kelb::GridColumnsProxy(this);
        proxy->setSourceModel(mSummaryModel);
        proxy->setDateColumn(2);
        proxy->setCheckColumn(4);
        // The first argument is the column and the second the number of decimals: latitude and
        // longitude show four, the elevations two.
        proxy->setDecimals(5, 4);
        proxy->setDecimals(6, 4);
        proxy->setDecimals(7, 2);
        proxy->setDecimals(8, 2);
        proxy->setCheckColumn(9);
        proxy->setDateColumn(10);
        proxy->setDateColumn(11);
        proxy->setDecimals(12, 3);
        proxy->setDecimals(13, 2);
        proxy->setDecimals(14, 3);
        proxy->setDecimals(15, 4);
        proxy->setDecimals(16, 2);
        proxy->setDecimals(17, 1);
        cxGridSummary->setModel(proxy);
        kelb::FitColumnsToTexts(cxGridSummary);
    }
    {
        auto* l = new QVBoxLayout(tsSummary);
        l->addWidget(cxGridSummary);
    }
    PageControl1->addTab(tsSummary, QStringLiteral("Summary of Projects"));
}

// The rules look up the record in the dataset each time they are asked for a cell instead of
// keeping colours of their own, so they hold no state that a reopened list would have to refresh.
void TfrmProjects::createCellColours() {
    listColours = cxGrid1->delegate();
    cxGrid1->setColourRule([this](const QModelIndex& index, bool selected) {
        kelb::CellColours c;
        // A null or missing value reads as 0, so such a project is shown as inactive.
        const bool inactive = valueOf(QDD_Grid, index.row(), PR::PR_ACTIVE_OPT).toInt() == 0;
        c.text = inactive ? kRed : QColor(Qt::black);
        // The selected row gets its own background but keeps the text colour that tells active
        // from inactive. The code cell is the exception: it turns green with black text, so for an
        // inactive project the red is seen in the row's other cells only.
        if (selected) {
            c.background = kSelectedRow;
            if (index.column() == cxGrid1->columnOf(n(PR::PR_CODE))) {
                c.background = kelb::kMoneyGreen;
                c.text = QColor(Qt::black);
            }
        }
        return c;
    });
    summaryColours = new kelb::CellColourDelegate(
        [this](const QModelIndex& index, bool) {
            kelb::CellColours c;
            // Column 4 of the summary is PR_ACTIVE_OPT and column 9 is PR_UNITS; these numbers
            // must follow the field list in createSummaryPage. Cells of the other columns keep the
            // default colours.
            if (index.column() == 4)
                c.background = valueOf(QDD_Grid, index.row(), PR::PR_ACTIVE_OPT).toInt() == 1 ? kGreen : kRed;
            else if (index.column() == 9)
                c.background = valueOf(QDD_Grid, index.row(), PR::PR_UNITS).toInt() == 0 ? kelb::kMoneyGreen
                                                                                         : kMetricColour;
            return c;
        },
        this);
    cxGridSummary->setItemDelegate(summaryColours);
    scenarioColours = new kelb::CellColourDelegate(
        [this](const QModelIndex& index, bool) {
            kelb::CellColours c;
            if (index.column() == 3)
                c.background = valueOf(QSC, index.row(), SC::SC_ACTIVE_OPT).toInt() == 1 ? kGreen : kRed;
            return c;
        },
        this);
    cxGridSC->setItemDelegate(scenarioColours);
}

// The layout is returned without a parent; createControls hands it on to layOutBesideList, which
// places it with the list and the pages.
QHBoxLayout* TfrmProjects::createCommandButtons() {
    btnNew = kelb::newButton(QStringLiteral("btnNew"), QStringLiteral("Add Project"), this);
    setNewCommand(btnNew);
    btnExport = kelb::newButton(QStringLiteral("btnExport"), QStringLiteral("Export"), this);
    btnCloseSelect =
        kelb::newButton(QStringLiteral("btnCloseSelect"), QStringLiteral("Select Project and Close"), this);
    btnClose = kelb::newButton(QStringLiteral("btnClose"), QStringLiteral("Close"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(btnNew);
    top->addWidget(btnExport);
    top->addStretch();
    top->addWidget(btnCloseSelect);
    top->addWidget(btnClose);
    return top;
}

// The last argument of addNumber is the number of decimals shown. The two radio groups and the
// Region and State boxes are not bound here: loadControls and updateStateControls set them from
// QPR, and their own change handlers write the columns. dbRGUnits needs no handler because it is
// disabled.
void TfrmProjects::createBindings() {
    mBindings = new kelb::FieldBindings(QPR, this);
    kelb::FieldBindings& b = *mBindings;
    b.addDisplay(dbPR_ID, n(PR::PR_ID), -1);
    b.addText(dbCode, n(PR::PR_CODE));
    b.addText(dbDescr, n(PR::PR_DESCR));
    b.addDateInput(dbDate, n(PR::PR_DATE));
    b.addCheck(dbActive, n(PR::PR_ACTIVE_OPT));
    b.addNumber(dbLatitude, n(PR::PR_LATITUDE), 4);
    b.addNumber(dbLongitude, n(PR::PR_LONGITUDE), 4);
    b.addNumber(dbElevation, n(PR::PR_ELEVATION), 2);
    b.addNumber(dbElevationM, n(PR::PR_ELEVATION_M), 2);
    b.addMemo(dbComment, n(PR::PR_COMMENT));
    b.addNumber(dbTanb, n(PR::PR_TANB), 3);
    b.addNumber(dbAngle, n(PR::PR_ANGLE), 2);
    b.addNumber(dbHardrock, n(PR::PR_HARDROCK), 1);
    b.addNumber(dbBS, n(PR::PR_BS), 3);
    b.addNumber(dbSlopeCoef, n(PR::PR_SLOPE_COEF), 2);
    b.addNumber(dbTimeFactor, n(PR::PR_TIME_FACTOR), 3);
    b.addDate(dbDateCreated, n(PR::PR_DATE_CREATED));
    b.addDate(dbDateModified, n(PR::PR_DATE_MODIFIED_LAST));
    b.limitTextLengths(PR::kColumns);
}

void TfrmProjects::wireEvents() {
    connect(btnNew, &QPushButton::clicked, this, &TfrmProjects::btnNewClick);
    connect(btnCopyProject, &QPushButton::clicked, this, &TfrmProjects::btnCopyProjectClick);
    connect(btnDelProject, &QPushButton::clicked, this, &TfrmProjects::btnDelProjectClick);
    connect(btnCloseSelect, &QPushButton::clicked, this, &TfrmProjects::btnCloseSelectClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmProjects::btnCloseClick);
    connect(btnShowMap, &QPushButton::clicked, this, &TfrmProjects::btnShowMapClick);
    connect(btnExport, &QPushButton::clicked, this, &TfrmProjects::btnExportClick);
    connect(btnExportProject, &QPushButton::clicked, this, &TfrmProjects::btnExportProjectClick);
    connect(btnImportProject, &QPushButton::clicked, this, &TfrmProjects::btnImportProjectClick);
    // A row of the summary chooses the project as the list does.
    connect(cxGridSummary, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            cxGrid1->chooseRow(index.row());
    });

    // Data-aware edits: a user's change puts the project into edit state and writes its column.
    bindRecord(*mBindings);
    // textChanged also fires when the program sets the text, for example while a record is loaded.
    // dbTanbChange therefore tests mLoading before it writes to the record.
    connect(dbTanb, &QLineEdit::textChanged, this, &TfrmProjects::dbTanbChange);
    // clicked and activated fire for the user's choice but not when the program sets a button or a
    // box. That is why loadControls can set these controls without starting an edit. Using toggled
    // or currentIndexChanged instead would make each load look like a change.
    connect(rbRegional, &QRadioButton::clicked, this, &TfrmProjects::dbRGRegionalChange);
    connect(rbCustom, &QRadioButton::clicked, this, &TfrmProjects::dbRGRegionalChange);
    connect(cmbRegionProperties, qOverload<int>(&QComboBox::activated), this,
            &TfrmProjects::cmbRegionPropertiesChange);
    connect(cmbStateProperties, qOverload<int>(&QComboBox::activated), this,
            &TfrmProjects::cmbStatePropertiesChange);
    // Compares the state before and after the change. mWasEditing is updated before any message is
    // shown, because a message box runs its own event loop and a further state change arriving
    // there must not report the same loss again.
    connect(QPR, &plat::db::Query::stateChanged, this, [this] {
        const bool edit = editing();
        // An edit counts as lost only if QPR was being edited, no longer is, and is closed as
        // well. When an edit ends with QPR still open, active() is true and nothing is reported.
        // mDestroying excludes the close that comes with the form's own end.
        const bool lost = mWasEditing && !edit && !QPR->active() && !mDestroying;
        mWasEditing = edit;
        if (lost) {
            // The transaction ended under the edit (the connection went away): its changes are
            // gone, so say so instead of leaving them on screen as if they could still be posted.
            guarded([&] {
                mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgProjectEditLost));
                loadControls();
            });
        }
    });
}

void TfrmProjects::FormCreate() {
    kelb::setHelpContext(this, 1100);
    kelb::setHelpContext(tsGeneral, 1110);
    kelb::setHelpContext(tsScenarios, 1120);
    kelb::setHelpContext(tsSummary, 1130);
    installHelp();
}

void TfrmProjects::FormDestroy() {
    // Set before anything is released, so that a state change of QPR during the teardown is not
    // taken for a lost edit and answered with a message.
    mDestroying = true;
    // The hook is a child of the form and closes the help windows as it goes.
    mHelpHook = nullptr;
    releaseRecordUpdate(IBUPR);
}

// The list is loaded before the columns are fitted, so that the widths can follow its rows, and
// locateRecord comes last because ReopenProjectDatasets leaves the project's record and details
// closed.
void TfrmProjects::FormShow() {
    guarded([&] {
        lblImportStatus->clear();
        lblScenarioCount->clear();
        PageControl1->setCurrentIndex(0);
        ReopenProjectDatasets();
        kelb::FitGridColumns(cxGridTV1);
        // A CurrentProjectID of -1 means that no project is selected. It becomes -2, the value
        // with which locateRecord stays on the list's current row.
        locateRecord(mContext.globals.CurrentProjectID != -1 ? mContext.globals.CurrentProjectID : -2);
    });
}

// The precondition of the commands that need a project. It tells the user when there is none, so a
// caller just returns on false. The list's commands pass QDD_Grid; the map passes QPR because it
// reads the coordinates from the record itself.
bool TfrmProjects::projectListed(const plat::db::Query& dataset) {
    if (dataset.active() && !dataset.isEmpty())
        return true;
    kelb::ShowStandardMessage(mContext.dialogs, 4, QLatin1String(kelb::kSubjectProject));
    return false;
}

bool TfrmProjects::FormClose() {
    // An exchange file being read or written pumps events; its form stays.
    return !running() && notEditing();
}

// Closes the list and its detail queries but opens only the list again, with the search text now
// in Edit1. QPR, QSC, QRG and QST stay closed, so a caller has to follow with locateRecord to show
// a project.
void TfrmProjects::ReopenProjectDatasets() {
    const bool wasRefreshing = Refreshing;
    Refreshing = true;
    // Puts the flag back when the method is left, also by an exception from open(), which would
    // otherwise leave Refreshing set and keep state presets from being copied. The earlier value
    // is restored rather than false, so a call made during another refresh does not end that one.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{Refreshing, wasRefreshing};

    for (plat::db::Query* q : {QSC, QST, QRG, QPR, QDD_Grid})
        q->close();
    const QString search = Edit1->text();
    // The SQL text depends on whether there is a search, so it is set anew each time while the
    // query is closed. The search value is bound only to the statement that was built for it.
    QDD_Grid->setSql(kelb::ProjectsSql::QDD_Grid(!search.isEmpty()));
    if (!search.isEmpty())
        kelb::bindProjectSearch(*QDD_Grid, search);
    QDD_Grid->open();
    QDD_GridAfterOpen();
}

void TfrmProjects::QDD_GridAfterOpen() {
    // All rows are fetched before the count is taken, so that the label shows the size of the
    // whole list and not of the part read so far.
    QDD_Grid->fetchAll();
    lblCount->setText(QString::number(QDD_Grid->recordCount()));
}

/// Moves the list to \p projectId (-2: stay on the list's current row) and opens that project's
/// record and details.
void TfrmProjects::locateRecord(int projectId) {
    // While Refreshing is set, cmbStatePropertiesChange copies no preset. The earlier value is
    // kept for the case that a refresh is already going on.
    const bool wasRefreshing = Refreshing;
    Refreshing = true;
    moveListTo(projectId);
    if (projectId >= 0)
        QDD_GridAfterOpen();
    // QPR holds just the project of the list's current row, so it is closed and opened again for
    // the row chosen above. QPRAfterOpen then brings the scenarios, lookups and controls in line
    // with it.
    QPR->close();
    openListedRecord(PR::PR_ID);
    QPRAfterOpen();
    Refreshing = wasRefreshing;
}

// Runs after each opening of the project record. loadLookups has to come before loadControls,
// because the Region and State boxes are filled from QRG and QST, which it opens for this project.
void TfrmProjects::QPRAfterOpen() {
    QSC->close();
    // Without a project the id is -1, so the query still opens and the count is taken in the usual
    // way.
    QSC->param(n(PR::PR_ID)).setInteger(QPR->isEmpty() ? -1 : QPR->field(n(PR::PR_ID)).asInteger());
    QSC->open();
    QSC->fetchAll();
    ShowProjectUnits();
    lblImportStatus->clear();
    lblScenarioCount->setText(QString::number(QSC->recordCount()));
    loadLookups();
    loadControls();
}

// The lookups form a chain: the group decides which regions are listed, and the region which
// states. The first ApplyParameterChoice enables the matching controls, the second opens the
// states. With no project both values are null.
void TfrmProjects::loadLookups() {
    const bool empty = QPR->isEmpty();
    const QVariant group = empty ? QVariant() : QPR->field(n(PR::PR_REG_GROUP_ID)).value();
    reopenRegions(group);
    ApplyParameterChoice(n(PR::PR_REG_GROUP_ID), group);
    const QVariant region = empty ? QVariant() : QPR->field(n(PR::PR_RG_ID)).value();
    ApplyParameterChoice(n(PR::PR_RG_ID), region);
}

// The parameter is set while the query is closed, so the next open lists the regions of the given
// group. Only the dataset changes; the Region box shows the new rows after updateStateControls.
void TfrmProjects::reopenRegions(const QVariant& group) {
    QRG->close();
    QRG->param(n(PR::PR_REG_GROUP_ID)).setValue(group);
    QRG->open();
}

// A value other than 1 counts as English, and so does an empty record. With PR_UNITS = 1 the
// caption comes from UnitCaptions[1][0] and dbElevationM is shown; otherwise UnitCaptions[0][0]
// and dbElevation are used.
void TfrmProjects::ShowProjectUnits() {
    const int units = QPR->isEmpty() ? 0 : QPR->field(n(PR::PR_UNITS)).asInteger();
    const int system = units == 1 ? 1 : 0;
    lblElevation->setText(QStringLiteral("Elevation") + mContext.globals.UnitCaptions[system][0]);
    dbElevationM->setVisible(system == 1);
    dbElevation->setVisible(system == 0);
}

// mLoading marks the texts set here as the program's own. Without it, loading a tangent during an
// edit would make dbTanbChange write an angle into the record.
void TfrmProjects::loadControls() {
    mLoading = true;
    const bool empty = QPR->isEmpty();
    mBindings->load();
    dbRGUnits->setItemIndex(empty ? -1 : QPR->field(n(PR::PR_UNITS)).asInteger());
    // A row without a parameter group shows neither choice.
    const QVariant group = empty ? QVariant() : QPR->field(n(PR::PR_REG_GROUP_ID)).value();
    // A null group gives -1 and no choice, 0 gives the regional button, and any other number the
    // custom one.
    dbRGRegional->setItemIndex(group.isNull() ? -1 : group.toInt() == 0 ? 0 : 1);
    updateStateControls();
    mLoading = false;
}

/// Fills the Region and State boxes from QRG and QST and shows the project's choice.
void TfrmProjects::updateStateControls() {
    // The flag is saved and restored instead of being cleared at the end: loadControls calls this
    // method in the middle of its own loading, while dbRGRegionalChange and
    // cmbRegionPropertiesChange call it outside of one.
    const bool loading = mLoading;
    mLoading = true;
    auto fill = [](QComboBox* box, plat::db::Query* q, const char* idField, const char* textField,
                   const QVariant& current) {
        fillLookup(box, *q, idField, textField);
        // findData gives -1 for an id that is not among the rows, and index -1 leaves the box
        // blank. So after a change of group, a region that the new group lacks is not shown as
        // chosen.
        box->setCurrentIndex(current.isNull() ? -1 : box->findData(current.toInt()));
    };
    const bool empty = QPR->isEmpty();
    fill(cmbRegionProperties, QRG, RG::RG_ID, RG::RG_REGION,
         empty ? QVariant() : QPR->field(n(PR::PR_RG_ID)).value());
    fill(cmbStateProperties, QST, ST::ST_ID, ST::ST_STATE,
         empty ? QVariant() : QPR->field(n(PR::PR_ST_ID)).value());
    mLoading = loading;
}

// Applies a choice to the controls and lookups without writing to the record; the change handlers
// do that themselves. For the group, 0 enables the Region and State boxes and disables the five
// parameter edits; 1 or null does the reverse. For the region it reopens the states, with -1
// standing in for null. Other field names are ignored.
void TfrmProjects::ApplyParameterChoice(const QString& fieldName, const QVariant& value) {
    if (fieldName.compare(n(PR::PR_REG_GROUP_ID), Qt::CaseInsensitive) == 0) {
        const bool regional = !value.isNull() && value.toInt() == 0;
        cmbRegionProperties->setEnabled(regional);
        cmbStateProperties->setEnabled(regional);
        for (QLineEdit* e : {dbTanb, dbHardrock, dbBS, dbSlopeCoef, dbTimeFactor})
            e->setEnabled(!regional);
    } else if (fieldName.compare(n(PR::PR_RG_ID), Qt::CaseInsensitive) == 0) {
        QST->close();
        QST->param(n(PR::PR_RG_ID)).setValue(value.isNull() ? QVariant(-1) : value);
        QST->open();
    }
}

// Reloading the controls replaces what the user has just typed or chosen with the record's values,
// so the screen does not show a change that was not accepted.
void TfrmProjects::refuseEdit() {
    kelb::ShowStandardMessage(mContext.dialogs, 1);
    loadControls();
}

// The lookups are reloaded as well as the controls, because the cancelled edit may have reopened
// QRG and QST for another group or region. They come first, since the boxes are filled from them.
void TfrmProjects::recordCancelled() {
    loadLookups();
    loadControls();
}

// Each refusal shows its own message and then throws plat::Abort, so the record is not posted and
// the user can correct it. The checks run from the controls' texts to the empty code and then to
// the duplicate code, which needs the database.
void TfrmProjects::QPRBeforePost() {
    // Every number and date edit must hold a number or date (or nothing) before anything is written.
    if (const auto bad = mBindings->invalidText()) {
        mContext.log.LogAndShowMessage(bad->message);
        bad->control->setFocus();
        throw plat::Abort();
    }
    // Trimmed, so a code made of blanks counts as empty and blanks around a code do not hide a
    // duplicate.
    const QString code = QPR->field(n(PR::PR_CODE)).asString().trimmed();
    if (code.isEmpty()) {
        mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgEmptyProjectCode));
        throw plat::Abort();
    }
    // The project's own id goes along with the code, because saving a project under its unchanged
    // code must not count as a duplicate.
    const int id = QPR->field(n(PR::PR_ID)).asInteger();
    if (kelb::projectCodeTaken(mContext.DMMain->IBTransAC1, code, id)) {
        mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgDuplicateProjectCode));
        throw plat::Abort();
    }
    // Remembers the project of the list's current row, or the record's own id if the list is
    // empty, for example because a search matches nothing.
    LastProjectID = QDD_Grid->isEmpty() ? id : QDD_Grid->field(n(PR::PR_ID)).asInteger();
}

void TfrmProjects::btnNewClick() {
    guarded([&] {
        if (!notEditing())
            return;
        using plat::ui::DialogButton;
        // The Yes and No buttons carry the captions "English" and "Metric", so the answer must be
        // read by position: Yes is English and gives units 0, No is metric and gives 1.
        const DialogButton answer = kelb::MessageDlgCustomButtons(
            mContext.dialogs, QLatin1String(kelb::kMsgProjectUnitsQuestion),
            plat::ui::MessageType::Information, DialogButton::Yes | DialogButton::No | DialogButton::Cancel,
            {QStringLiteral("English"), QStringLiteral("Metric")}, QLatin1String(kelb::kMsgNewProjectTitle),
            true);
        // Both accepted answers are named, so Cancel and any other way of leaving the dialog
        // create nothing.
        if (answer != DialogButton::Yes && answer != DialogButton::No)
            return;
        const int units = answer == DialogButton::Yes ? 0 : 1;
        // InsertUnderNextCode supplies the code, and the lambda inserts the project in the
        // transaction it is handed. The id that comes back is the new project's, which showAgain
        // then moves the list to.
        const int id = kelb::InsertUnderNextCode(
            *mContext.DMMain, {n(PR::kTable), n(PR::PR_CODE), QStringLiteral("Project")},
            [&](plat::db::Transaction& transaction, const QString& code) {
                return kelb::insertNewProject(transaction, code, units);
            });
        refreshAfterCommit([&] { showAgain(id); });
    });
}

void TfrmProjects::btnCopyProjectClick() {
    guarded([&] {
        if (!projectListed(*QDD_Grid) || !notEditing())
            return;
        // The source project's id and code are read from the list before the clone runs.
        // Afterwards showAgain gets the same id, so the list returns to the project that was
        // cloned and not to its copy.
        LastProjectID = QDD_Grid->field(n(PR::PR_ID)).asInteger();
        const QString code = QDD_Grid->field(n(PR::PR_CODE)).asString().trimmed();
        runListCommand([&] { kelb::cloneProject(mContext.DMMain->RIDEVI, LastProjectID, code); });
        refreshAfterCommit([&] { showAgain(LastProjectID); });
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgProjectCopied));
    });
}

void TfrmProjects::btnDelProjectClick() {
    guarded([&] {
        if (!projectListed(*QDD_Grid) || !notEditing())
            return;
        // The id and code are copied first, because the question, the delete and the test of the
        // current project all come before or after changes to the list and must mean the same row.
        const int id = QDD_Grid->field(n(PR::PR_ID)).asInteger();
        const QString code = QDD_Grid->field(n(PR::PR_CODE)).asString().trimmed();
        if (!kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::kMsgDeleteProjectQuestion)))
            return;
        LastProjectID = id;
        runListCommand([&] { kelb::deleteProject(mContext.DMMain->RIDEVI, id, code); });
        // If the deleted project was the selected one, the selection is cleared too; otherwise
        // CurrentProjectID would go on naming a project that no longer exists. This stands after
        // the delete, so an exception from the delete leaves the selection as it was.
        if (mContext.globals.CurrentProjectID == id) {
            mContext.globals.CurrentProjectID = -1;
            mContext.globals.CurrentProjectCode.clear();
            // The callback is optional, and calling an empty std::function would throw.
            if (mShowProjectCode)
                mShowProjectCode(QString());
        }
        // The deleted id can no longer be found, so -2 keeps the list on whatever row is current.
        refreshAfterCommit([&] { showAgain(-2); });
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgProjectDeleted));
    });
}

void TfrmProjects::btnCloseSelectClick() {
    // Set only at the end of the guarded block. If an edit is still open or an exception is caught
    // there, it stays false and the form remains on screen.
    bool done = false;
    guarded([&] {
        if (!notEditing())
            return;
        if (QPR->active() && !QPR->isEmpty()) {
            mContext.globals.CurrentProjectID = QPR->field(n(PR::PR_ID)).asInteger();
            mContext.globals.CurrentProjectCode = QPR->field(n(PR::PR_CODE)).asString().trimmed();
            if (mShowProjectCode)
                mShowProjectCode(mContext.globals.CurrentProjectCode);
        } else {
            // Closing with no project on show is allowed and selects none: the id becomes -1 and
            // the displayed code is blanked.
            mContext.globals.CurrentProjectID = -1;
            mContext.globals.CurrentProjectCode.clear();
            if (mShowProjectCode)
                mShowProjectCode(QString());
        }
        done = true;
    });
    if (done)
        close();
}

void TfrmProjects::btnCloseClick() {
    close();
}

void TfrmProjects::btnShowMapClick() {
    guarded([&] {
        if (!projectListed(*QPR) || !notEditing())
            return;
        // A missing coordinate is refused here rather than read as a number, since 0 is a valid
        // latitude and longitude and would put the marker on a real place.
        if (QPR->field(n(PR::PR_LONGITUDE)).isNull() || QPR->field(n(PR::PR_LATITUDE)).isNull()) {
            mContext.dialogs.showMessage(QLatin1String(kelb::kMsgNoLocation));
            return;
        }
        // The map form takes its location and title from these globals and not from arguments, so
        // they must be set before it is created.
        mContext.globals.MapLongitude = QPR->field(n(PR::PR_LONGITUDE)).asDouble();
        mContext.globals.MapLatitude = QPR->field(n(PR::PR_LATITUDE)).asDouble();
        mContext.globals.MapProjectCode = QPR->field(n(PR::PR_CODE)).asString().trimmed();
        // The form is created by its registered name, so registerProjectLocationForm must have run
        // before this button is used.
        kelb::OpenModalForm<QDialog>(execModal, [this] {
            return kelb::createFormByName(QStringLiteral("TfrmProjLocation"), mContext, this);
        });
    });
}

void TfrmProjects::btnExportClick() {
    guarded([&] {
        // The export reopens the list, which would drop the project's unsaved changes.
        if (!projectListed(*QDD_Grid) || !notEditing())
            return;
        QString fileName = mContext.dialogs.saveFileName(
            QLatin1String(kelb::kExportTitle), mContext.globals.DataDir, QLatin1String(kelb::kExportFilter));
        if (fileName.isEmpty())
            return;
        // Only a name without a suffix is completed: "projects" becomes "projects.xlsx", while
        // "projects.old" stays as typed.
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".xlsx");
        // The id is read before the list is reopened, which loses the current row. locateRecord
        // uses it after the export to return to the same project and to open the record and
        // details that the reopening closed.
        const int current = QDD_Grid->field(n(PR::PR_ID)).asInteger();
        // The export replaces an existing file only once the new one is complete.
        ReopenProjectDatasets();
        kelb::ExportQueryToExcel(*QDD_Grid, fileName, mContext.dialogs);
        locateRecord(current);
    });
}

void TfrmProjects::btnExportProjectClick() {
    guarded([&] {
        if (!projectListed(*QDD_Grid) || !notEditing())
            return;
        if (!kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::krel::kMsgExportProjectQuestion)))
            return;
        const QString code = QDD_Grid->field(n(PR::PR_CODE)).asString().trimmed();
        // The proposed name is joined to UserDir without a separator, so UserDir has to end with
        // one. The code passes through safeFileBase because it may hold characters that a file
        // name cannot.
        QString fileName = mContext.dialogs.saveFileName(
            QLatin1String(kelb::krel::kExportProjectTitle),
            mContext.globals.UserDir + kelb::krel::safeFileBase(code) + kelb::krel::kExchangeExtension,
            QLatin1String(kelb::krel::kExchangeFilter));
        if (fileName.isEmpty())
            return;
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QLatin1String(kelb::krel::kExchangeExtension);
        // An existing file is replaced only once the new one is complete.
        WriteProjectFile(QDD_Grid->field(n(PR::PR_ID)).asInteger(), fileName, true);
    });
}

// An OutputFileError is handled here, so the user learns that the file could not be written and
// why; other exceptions pass to the caller's guarded block. ShowMessage governs the success
// message only, and a failed write is reported either way.
void TfrmProjects::WriteProjectFile(int PR_ID, const QString& FileName, bool ShowMessage) {
    try {
        run({.label = lblImportStatus, .waitCursor = true}, [&](plat::ui::GuiFeedback& feedback) {
            kelb::krel::exportProjectFile(mContext.DMMain->RIDEVI, PR_ID, FileName, &feedback);
        });
    } catch (const kelb::krel::OutputFileError& e) {
        mContext.log.LogAndShowMessage(QLatin1String(kelb::krel::kMsgOutputFileError) + e.message());
        return;
    }
    if (ShowMessage)
        mContext.log.LogAndShowMessage(QLatin1String(kelb::krel::kMsgProjectSaved));
}

void TfrmProjects::btnImportProjectClick() {
    guarded([&] {
        // The import makes a new project, so it needs none to be listed.
        if (!notEditing())
            return;
        if (!kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::krel::kMsgImportProjectQuestion)))
            return;
        const QString fileName = mContext.dialogs.openFileName(QLatin1String(kelb::krel::kImportProjectTitle),
                                                               mContext.globals.UserDir,
                                                               QLatin1String(kelb::krel::kExchangeFilter));
        // The file must exist already; a name that points to nothing ends the command without a
        // message.
        if (fileName.isEmpty() || !QFileInfo::exists(fileName))
            return;
        // The import, its report and the refresh of the list all take place while the argument is
        // worked out, so the closing message appears over the updated form.
        mContext.log.LogAndShowMessage(QLatin1String(ReadProjectFile(fileName)
                                                         ? kelb::krel::kMsgProjectImported
                                                         : kelb::krel::kMsgProjectNotImported));
    });
}

// Works in two runs that share the label: the first imports the file under a wait cursor and fills
// outcome, the second writes the report to the log. The return value tells whether a project was
// created, not whether the report had lines.
bool TfrmProjects::ReadProjectFile(const QString& FileName) {
    kelb::krel::ImportOutcome outcome;
    run({.label = lblImportStatus, .waitCursor = true}, [&](plat::ui::GuiFeedback& feedback) {
        outcome = kelb::krel::importProjectFile(mContext.DMMain->RIDEVI, FileName, &feedback);
    });
    // kNoPump keeps this run from handling events while the log is written, unlike the import
    // above.
    run({.label = lblImportStatus, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump},
        [&](plat::ui::GuiFeedback& lineCount) {
            kelb::krel::reportImport(mContext.log, outcome, &lineCount);
        });
    const QString lines = lblImportStatus->text();
    // A successful import moves the list to the new project. After a failed one there is no new
    // id, so the list stays on its row.
    if (outcome.imported)
        refreshAfterCommit([&] { showAgain(outcome.projectId); });
    else
        showAgain(-2);
    // Showing the project clears the label; the line count stays in view.
    lblImportStatus->setText(lines);
    return outcome.imported;
}

void TfrmProjects::dbRGRegionalChange() {
    guarded([&] {
        if (!beginEdit())
            return;
        // The two buttons share this handler, so the choice is read from rbCustom. The group is
        // written to the record before the boxes are refreshed, because updateStateControls reads
        // the project's choice from QPR.
        const int index = rbCustom->isChecked() ? 1 : 0;
        QPR->field(n(PR::PR_REG_GROUP_ID)).setInteger(index);
        // The Region box lists the regions of the group just chosen: a project that had none
        // (a new one) would otherwise offer no region until it is posted.
        reopenRegions(index);
        ApplyParameterChoice(n(PR::PR_REG_GROUP_ID), index);
        // The Region box still holds its earlier entries here, as updateStateControls refills it
        // further down. If one was chosen, the states of that region are opened again for the
        // refill.
        if (cmbRegionProperties->currentIndex() >= 0)
            ApplyParameterChoice(n(PR::PR_RG_ID), cmbRegionProperties->currentData());
        updateStateControls();
        // Choosing custom parameters derives the angle from the tangent already on screen. For
        // regional ones the call returns at once.
        dbTanbChange();
    });
}

void TfrmProjects::cmbRegionPropertiesChange() {
    guarded([&] {
        if (!beginEdit())
            return;
        // The region goes into the record before the boxes are refilled, since they show what QPR
        // holds. ApplyParameterChoice opens the states of the new region, and the State box is
        // blank if the stored state is not among them.
        const QVariant region = cmbRegionProperties->currentData();
        QPR->field(n(PR::PR_RG_ID)).setValue(region);
        ApplyParameterChoice(n(PR::PR_RG_ID), region);
        updateStateControls();
    });
}

void TfrmProjects::cmbStatePropertiesChange() {
    guarded([&] {
        // Presets are copied only into a project the user is already editing.
        const bool wasEditing = QPR->state() == plat::db::DataSetState::Edit;
        if (!beginEdit())
            return;
        const QVariant state = cmbStateProperties->currentData();
        QPR->field(n(PR::PR_ST_ID)).setValue(state);
        // The state itself has been stored by now; the rest concerns its preset. If the choice is
        // what started the edit, wasEditing is false and the parameters stay as they are. Once the
        // project is in edit state, choosing a state again copies the preset.
        if (state.isNull() || Refreshing || !wasEditing)
            return;
        // The preset is written to the fields of QPR, not to the edits, so the controls are
        // reloaded to show it.
        if (kelb::copyStatePreset(*QST2, state.toInt(), *QPR))
            loadControls();
    });
}

void TfrmProjects::dbTanbChange() {
    // Regional parameters and an empty tangent leave the angle untouched.
    if (!rbCustom->isChecked() || dbTanb->text().trimmed().isEmpty())
        return;
    // While the text is no number (a "-" or "1e" being typed) the angle stays as it is.
    const std::optional<QString> angle = kelb::angleTextFromTangent(dbTanb->text());
    if (!angle)
        return;
    dbAngle->setText(*angle);
    // The angle on screen follows the tangent in every case, but the record is changed only for
    // the user's own edit: loading a project must not alter it. The text is read back with the C
    // locale, so its decimal sign does not depend on the system's settings.
    if (!mLoading && editing()) {
        guarded([&] { QPR->field(n(PR::PR_ANGLE)).setDouble(QLocale::c().toDouble(*angle)); });
    }
}
