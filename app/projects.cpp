// The projects form: the list and editor of the project table, new, clone and delete, presets, scenarios,
// export.
#include "app/projects.h"

#include <QButtonGroup>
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
#include <QToolButton>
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
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/ui/busy_guard.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/handler_boundary.h"
#include "platform/ui/wait_cursor.h"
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

QVariant valueOf(plat::db::Query* query, int row, const char* field) {
    const int index = query->fieldIndex(n(field));
    return index < 0 ? QVariant() : query->valueAt(row, index);
}

} // namespace

TfrmProjects::TfrmProjects(kelb::AppContext& context, std::function<void(const QString&)> showProjectCode,
                           QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent),
      mShowProjectCode(std::move(showProjectCode)) {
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

void TfrmProjects::guarded(const std::function<void()>& body) {
    kelb::RunReshowingList(mContext, *QDD_Grid, body, [&] {
        ReopenProjectDatasets();
        locateProject(LastProjectID >= 0 ? LastProjectID : -2);
    });
}

void TfrmProjects::createDatasets() {
    plat::db::Transaction* ac1 = &mContext.DMMain->IBTransAC1;
    auto query = [&](const QString& name, const QString& sql) {
        return kelb::MakeNamedQuery(ac1, this, name, sql);
    };
    QDD_Grid = query(QStringLiteral("QDD_Grid"), kelb::ProjectsSql::QDD_Grid(false));
    QPR = query(QStringLiteral("QPR"), kelb::ProjectsSql::QPR());
    IBUPR = new plat::db::UpdateSql;
    kelb::setProjectUpdateSql(*IBUPR);
    QPR->setUpdateObject(IBUPR);
    QPR->setBeforePost([this](plat::db::Query&) { QPRBeforePost(); });
    QSC = query(QStringLiteral("QSC"), kelb::ProjectsSql::QSC());
    QRG = query(QStringLiteral("QRG"), kelb::ProjectsSql::QRG());
    QST = query(QStringLiteral("QST"), kelb::ProjectsSql::QST());
    QST2 = query(QStringLiteral("QST2"), kelb::ProjectsSql::QST2());
}

void TfrmProjects::createControls() {
    QVBoxLayout* left = createProjectList();

    // --- pages
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    createGeneralPage();
    createScenariosPage();
    createSummaryPage();
    createCellColours();
    QHBoxLayout* top = createCommandButtons();

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(PageControl1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 4);
    resize(1180, 640);
    createBindings();
}

QVBoxLayout* TfrmProjects::createProjectList() {
    // --- left: search, list, navigators, count
    mListModel = createRecordList(this, QDD_Grid, n(PR::PR_CODE), QStringLiteral("Project Code"));
    cxGridTV1->horizontalHeader()->setStretchLastSection(true);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    auto* left = new QVBoxLayout;
    left->addWidget(Edit1);
    left->addWidget(cxGridTV1, 1);
    auto* nav1 = new QHBoxLayout;
    nav1->addWidget(btnNavFirst);
    nav1->addWidget(btnNavLast);
    nav1->addStretch();
    nav1->addWidget(lblCount);
    left->addLayout(nav1);
    auto* nav2 = new QHBoxLayout;
    nav2->addWidget(btnNavEdit);
    nav2->addWidget(btnNavPost);
    nav2->addWidget(btnNavCancel);
    nav2->addStretch();
    left->addLayout(nav2);
    return left;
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
    dbRGUnits = new QGroupBox(QStringLiteral("Units"), tsGeneral);
    dbRGUnits->setObjectName(QStringLiteral("dbRGUnits"));
    rbUnitsEnglish = new QRadioButton(QStringLiteral("English Units (ft)"), dbRGUnits);
    rbUnitsMetric = new QRadioButton(QStringLiteral("Metric Units (m)"), dbRGUnits);
    {
        auto* l = new QVBoxLayout(dbRGUnits);
        l->addWidget(rbUnitsEnglish);
        l->addWidget(rbUnitsMetric);
        // A project's units are fixed when it is created.
        dbRGUnits->setEnabled(false);
    }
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
        auto* elevation = new QHBoxLayout;
        elevation->addWidget(dbElevation);
        elevation->addWidget(dbElevationM);
        f->addRow(lblElevation, elevation);
        f->addRow(dbRGUnits);
        f->addRow(QStringLiteral("Comment"), dbComment);
        f->addRow(QStringLiteral("Date Created"), dbDateCreated);
        f->addRow(QStringLiteral("Date Last Modified"), dbDateModified);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(btnShowMap);
        buttons->addWidget(btnCopyProject);
        buttons->addWidget(btnDelProject);
        buttons->addWidget(btnExportProject);
        buttons->addWidget(btnImportProject);
        buttons->addWidget(lblImportStatus);
        buttons->addStretch();
        auto* g = new QGridLayout(tsGeneral);
        g->addLayout(f, 0, 0);
        g->addWidget(grpParameters, 0, 1, Qt::AlignTop);
        g->addLayout(buttons, 0, 2);
        g->setColumnStretch(0, 3);
        g->setColumnStretch(1, 2);
        // Option groups keep the height of their buttons.
        for (QGroupBox* box : {dbRGUnits, dbRGRegional, grpParameters})
            box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    PageControl1->addTab(tsGeneral, QStringLiteral("General"));
}

void TfrmProjects::createParametersGroup() {
    grpParameters = new QGroupBox(QStringLiteral("Subsidence Engineering Parameters"), tsGeneral);
    grpParameters->setObjectName(QStringLiteral("grpParameters"));
    dbRGRegional = new QGroupBox(QStringLiteral("Parameter Group"), grpParameters);
    dbRGRegional->setObjectName(QStringLiteral("dbRGRegional"));
    rbRegional = new QRadioButton(QStringLiteral("Use Regional Parameters"), dbRGRegional);
    rbCustom = new QRadioButton(QStringLiteral("Use Custom Parameters"), dbRGRegional);
    {
        auto* l = new QVBoxLayout(dbRGRegional);
        l->addWidget(rbRegional);
        l->addWidget(rbCustom);
    }
    cmbRegionProperties = new QComboBox(grpParameters);
    cmbRegionProperties->setObjectName(QStringLiteral("cmbRegionProperties"));
    cmbStateProperties = new QComboBox(grpParameters);
    cmbStateProperties->setObjectName(QStringLiteral("cmbStateProperties"));
    dbTanb = makeEdit(grpParameters, QStringLiteral("dbTanb"));
    dbAngle = makeEdit(grpParameters, QStringLiteral("dbAngle"));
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
    mSummaryModel = new plat::db::DataSetModel(QDD_Grid, this);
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

void TfrmProjects::createCellColours() {
    listColours = new kelb::CellColourDelegate(
        [this](const QModelIndex& index, bool selected) {
            kelb::CellColours c;
            const bool inactive = valueOf(QDD_Grid, index.row(), PR::PR_ACTIVE_OPT).toInt() == 0;
            c.text = inactive ? kRed : QColor(Qt::black);
            if (selected) {
                c.background = kSelectedRow;
                if (mListModel->fieldIndexOfColumn(index.column()) == QDD_Grid->fieldIndex(n(PR::PR_CODE))) {
                    c.background = kelb::kMoneyGreen;
                    c.text = QColor(Qt::black);
                }
            }
            return c;
        },
        this);
    cxGridTV1->setItemDelegate(listColours);
    summaryColours = new kelb::CellColourDelegate(
        [this](const QModelIndex& index, bool) {
            kelb::CellColours c;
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

QHBoxLayout* TfrmProjects::createCommandButtons() {
    btnNew = new QPushButton(QStringLiteral("Add Project"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnExport = new QPushButton(QStringLiteral("Export"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnCloseSelect = new QPushButton(QStringLiteral("Select Project and Close"), this);
    btnCloseSelect->setObjectName(QStringLiteral("btnCloseSelect"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* top = new QHBoxLayout;
    top->addWidget(btnNew);
    top->addWidget(btnExport);
    top->addStretch();
    top->addWidget(btnCloseSelect);
    top->addWidget(btnClose);
    return top;
}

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
    connect(Edit1, &QLineEdit::textChanged, this, &TfrmProjects::Edit1Change);
    connect(btnNavPost, &QToolButton::clicked, this, &TfrmProjects::btnNavPostClick);
    connect(btnNavCancel, &QToolButton::clicked, this, &TfrmProjects::btnNavCancelClick);
    connect(btnNavEdit, &QToolButton::clicked, this, &TfrmProjects::btnNavEditClick);
    // The list's current row chooses the project.
    const kelb::HandlerRunner runner = [this](const std::function<void()>& body) { guarded(body); };
    wireRecordList(this, {[this] { return mLoading || Refreshing; }, [this] { return notEditing(); }, runner,
                          [this] { locateProject(-2); }});
    connect(cxGridSummary, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            cxGridTV1->selectRow(index.row());
    });

    // Data-aware edits: a user's change puts the project into edit state and writes its column.
    mBindings->setRunner(runner);
    mBindings->setEditStarter([this] { return beginEdit(); });
    connect(dbTanb, &QLineEdit::textChanged, this, &TfrmProjects::dbTanbChange);
    connect(rbRegional, &QRadioButton::clicked, this, &TfrmProjects::dbRGRegionalChange);
    connect(rbCustom, &QRadioButton::clicked, this, &TfrmProjects::dbRGRegionalChange);
    connect(cmbRegionProperties, qOverload<int>(&QComboBox::activated), this,
            &TfrmProjects::cmbRegionPropertiesChange);
    connect(cmbStateProperties, qOverload<int>(&QComboBox::activated), this,
            &TfrmProjects::cmbStatePropertiesChange);
    connect(QDD_Grid, &plat::db::Query::currentChanged, this, [this](int row) {
        if (row >= 0 && row < mListModel->rowCount() && cxGridTV1->currentIndex().row() != row) {
            const bool loading = mLoading;
            mLoading = true;
            cxGridTV1->selectRow(row);
            mLoading = loading;
        }
    });
    connect(QPR, &plat::db::Query::stateChanged, this, [this] {
        const bool edit = editing();
        btnNavPost->setEnabled(edit);
        btnNavCancel->setEnabled(edit);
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
    btnNavPost->setEnabled(false);
    btnNavCancel->setEnabled(false);
}

void TfrmProjects::FormDestroy() {
    mDestroying = true;
    // The hook is a child of the form and closes the help windows as it goes.
    mHelpHook = nullptr;
    QPR->setUpdateObject(nullptr);
    delete IBUPR;
    IBUPR = nullptr;
}

void TfrmProjects::FormShow() {
    guarded([&] {
        lblImportStatus->clear();
        lblScenarioCount->clear();
        PageControl1->setCurrentIndex(0);
        ReopenProjectDatasets();
        kelb::FitGridColumns(cxGridTV1);
        locateProject(mContext.globals.CurrentProjectID != -1 ? mContext.globals.CurrentProjectID : -2);
    });
}

bool TfrmProjects::projectListed(const plat::db::Query& dataset) {
    if (dataset.active() && !dataset.isEmpty())
        return true;
    kelb::ShowStandardMessage(mContext.dialogs, 4, QLatin1String(kelb::kSubjectProject));
    return false;
}

bool TfrmProjects::notEditing() {
    return kelb::NotEditing(mContext.dialogs, editing());
}

bool TfrmProjects::editing() const {
    return QPR->editing();
}

bool TfrmProjects::FormClose() {
    // An exchange file being read or written pumps events; its form stays.
    return !plat::ui::BusyGuard::busy(this) && notEditing();
}

void TfrmProjects::ReopenProjectDatasets() {
    const bool wasRefreshing = Refreshing;
    Refreshing = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{Refreshing, wasRefreshing};

    for (plat::db::Query* q : {QSC, QST, QRG, QPR, QDD_Grid})
        q->close();
    const QString search = Edit1->text();
    QDD_Grid->setSql(kelb::ProjectsSql::QDD_Grid(!search.isEmpty()));
    if (!search.isEmpty())
        kelb::bindProjectSearch(*QDD_Grid, search);
    QDD_Grid->open();
    QDD_GridAfterOpen();
}

void TfrmProjects::QDD_GridAfterOpen() {
    QDD_Grid->fetchAll();
    lblCount->setText(QString::number(QDD_Grid->recordCount()));
}

/// Moves the list to \p projectId (-2: stay on the list's current row) and opens that project's
/// record and details.
void TfrmProjects::locateProject(int projectId) {
    const bool wasRefreshing = Refreshing;
    Refreshing = true;
    if (projectId >= 0) {
        kelb::LocateRecordById(*QDD_Grid, projectId);
        QDD_GridAfterOpen();
        if (QDD_Grid->eof() && !QDD_Grid->isEmpty())
            QDD_Grid->first();
    }
    selectListRow(mLoading);
    QPR->close();
    const bool hasRow = QDD_Grid->active() && !QDD_Grid->isEmpty() && !QDD_Grid->eof();
    QPR->param(n(PR::PR_ID)).setInteger(hasRow ? QDD_Grid->field(n(PR::PR_ID)).asInteger() : -1);
    QPR->open();
    QPRAfterOpen();
    Refreshing = wasRefreshing;
}

void TfrmProjects::QPRAfterOpen() {
    QSC->close();
    QSC->param(n(PR::PR_ID)).setInteger(QPR->isEmpty() ? -1 : QPR->field(n(PR::PR_ID)).asInteger());
    QSC->open();
    QSC->fetchAll();
    ShowProjectUnits();
    lblImportStatus->clear();
    lblScenarioCount->setText(QString::number(QSC->recordCount()));
    loadLookups();
    loadControls();
}

void TfrmProjects::loadLookups() {
    const bool empty = QPR->isEmpty();
    const QVariant group = empty ? QVariant() : QPR->field(n(PR::PR_REG_GROUP_ID)).value();
    QRG->close();
    QRG->param(n(PR::PR_REG_GROUP_ID)).setValue(group);
    QRG->open();
    ApplyParameterChoice(n(PR::PR_REG_GROUP_ID), group);
    const QVariant region = empty ? QVariant() : QPR->field(n(PR::PR_RG_ID)).value();
    ApplyParameterChoice(n(PR::PR_RG_ID), region);
}

void TfrmProjects::ShowProjectUnits() {
    const int units = QPR->isEmpty() ? 0 : QPR->field(n(PR::PR_UNITS)).asInteger();
    const int system = units == 1 ? 1 : 0;
    lblElevation->setText(QStringLiteral("Elevation") + mContext.globals.UnitCaptions[system][0]);
    dbElevationM->setVisible(system == 1);
    dbElevation->setVisible(system == 0);
}

void TfrmProjects::loadControls() {
    mLoading = true;
    const bool empty = QPR->isEmpty();
    auto field = [&](const QString& name) { return QPR->field(name); };
    mBindings->load();
    const int units = empty ? -1 : field(n(PR::PR_UNITS)).asInteger();
    rbUnitsEnglish->setChecked(units == 0);
    rbUnitsMetric->setChecked(units == 1);
    {
        // Exclusive radio buttons cannot show "none"; drop exclusivity for a row without a value.
        const QVariant group = empty ? QVariant() : field(n(PR::PR_REG_GROUP_ID)).value();
        rbRegional->setAutoExclusive(false);
        rbCustom->setAutoExclusive(false);
        rbRegional->setChecked(!group.isNull() && group.toInt() == 0);
        rbCustom->setChecked(!group.isNull() && group.toInt() != 0);
        rbRegional->setAutoExclusive(true);
        rbCustom->setAutoExclusive(true);
    }
    updateStateControls();
    mLoading = false;
}

/// Fills the Region and State boxes from QRG and QST and shows the project's choice.
void TfrmProjects::updateStateControls() {
    const bool loading = mLoading;
    mLoading = true;
    auto fill = [](QComboBox* box, plat::db::Query* q, const char* idField, const char* textField,
                   const QVariant& current) {
        box->clear();
        if (q->active()) {
            q->fetchAll();
            const int id = q->fieldIndex(n(idField));
            const int text = q->fieldIndex(n(textField));
            for (int row = 0; row < q->recordCount(); ++row)
                box->addItem(q->valueAt(row, text).toString().trimmed(), q->valueAt(row, id));
        }
        box->setCurrentIndex(current.isNull() ? -1 : box->findData(current.toInt()));
    };
    const bool empty = QPR->isEmpty();
    fill(cmbRegionProperties, QRG, RG::RG_ID, RG::RG_REGION,
         empty ? QVariant() : QPR->field(n(PR::PR_RG_ID)).value());
    fill(cmbStateProperties, QST, ST::ST_ID, ST::ST_STATE,
         empty ? QVariant() : QPR->field(n(PR::PR_ST_ID)).value());
    mLoading = loading;
}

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

bool TfrmProjects::beginEdit() {
    return kelb::BeginRecordEdit(*QPR, mLoading, [&] {
        // Projects are created only by "Add Project".
        kelb::ShowStandardMessage(mContext.dialogs, 1);
        loadControls();
    });
}

void TfrmProjects::btnNavEditClick() {
    guarded([&] { beginEdit(); });
}

void TfrmProjects::btnNavPostClick() {
    guarded([&] { kelb::PostPendingEditThen(*QPR, [&] { QPRAfterPost(); }); });
}

void TfrmProjects::btnNavCancelClick() {
    guarded([&] {
        kelb::CancelPendingEditThen(*QPR, [&] {
            loadLookups();
            loadControls();
        });
    });
}

void TfrmProjects::QPRBeforePost() {
    // Every number and date edit must hold a number or date (or nothing) before anything is written.
    if (const auto bad = mBindings->invalidText()) {
        mContext.log.LogAndShowMessage(bad->message);
        bad->control->setFocus();
        throw plat::Abort();
    }
    const QString code = QPR->field(n(PR::PR_CODE)).asString().trimmed();
    if (code.isEmpty()) {
        mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgEmptyProjectCode));
        throw plat::Abort();
    }
    const int id = QPR->field(n(PR::PR_ID)).asInteger();
    if (kelb::projectCodeTaken(mContext.DMMain->IBTransAC1, code, id)) {
        mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgDuplicateProjectCode));
        throw plat::Abort();
    }
    LastProjectID = QDD_Grid->isEmpty() ? id : QDD_Grid->field(n(PR::PR_ID)).asInteger();
}

void TfrmProjects::QPRAfterPost() {
    // The post committed the change in its own transaction.
    ReopenProjectDatasets();
    locateProject(LastProjectID);
}

void TfrmProjects::btnNewClick() {
    guarded([&] {
        if (!notEditing())
            return;
        using plat::ui::DialogButton;
        const DialogButton answer = kelb::MessageDlgCustomButtons(
            mContext.dialogs, QLatin1String(kelb::kMsgProjectUnitsQuestion),
            plat::ui::MessageType::Information, DialogButton::Yes | DialogButton::No | DialogButton::Cancel,
            {QStringLiteral("English"), QStringLiteral("Metric")}, QLatin1String(kelb::kMsgNewProjectTitle),
            true);
        if (answer != DialogButton::Yes && answer != DialogButton::No)
            return;
        const int units = answer == DialogButton::Yes ? 0 : 1;
        const QString code = kelb::NextUniqueCode(mContext.DMMain->IBTransMain, n(PR::PR_CODE), n(PR::kTable),
                                                  QStringLiteral("Project"), 2);
        kelb::CommitIfActive(mContext.DMMain->IBTransMain);
        const int id = kelb::insertNewProject(mContext.DMMain->IBTransAC2, code, units);
        ReopenProjectDatasets();
        locateProject(id);
    });
}

void TfrmProjects::btnCopyProjectClick() {
    guarded([&] {
        if (!projectListed(*QDD_Grid) || !notEditing())
            return;
        LastProjectID = QDD_Grid->field(n(PR::PR_ID)).asInteger();
        kelb::cloneProject(mContext.DMMain->RIDEVI, LastProjectID,
                           QDD_Grid->field(n(PR::PR_CODE)).asString().trimmed());
        ReopenProjectDatasets();
        locateProject(LastProjectID);
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgProjectCopied));
    });
}

void TfrmProjects::btnDelProjectClick() {
    guarded([&] {
        if (!projectListed(*QDD_Grid) || !notEditing())
            return;
        const int id = QDD_Grid->field(n(PR::PR_ID)).asInteger();
        const QString code = QDD_Grid->field(n(PR::PR_CODE)).asString().trimmed();
        if (!kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::kMsgDeleteProjectQuestion)))
            return;
        kelb::deleteProject(mContext.DMMain->RIDEVI, id, code);
        if (mContext.globals.CurrentProjectID == id) {
            mContext.globals.CurrentProjectID = -1;
            mContext.globals.CurrentProjectCode.clear();
            if (mShowProjectCode)
                mShowProjectCode(QString());
        }
        ReopenProjectDatasets();
        locateProject(-2);
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgProjectDeleted));
    });
}

void TfrmProjects::btnCloseSelectClick() {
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
        if (QPR->field(n(PR::PR_LONGITUDE)).isNull() || QPR->field(n(PR::PR_LATITUDE)).isNull()) {
            mContext.dialogs.showMessage(QLatin1String(kelb::kMsgNoLocation));
            return;
        }
        mContext.globals.MapLongitude = QPR->field(n(PR::PR_LONGITUDE)).asDouble();
        mContext.globals.MapLatitude = QPR->field(n(PR::PR_LATITUDE)).asDouble();
        mContext.globals.MapProjectCode = QPR->field(n(PR::PR_CODE)).asString().trimmed();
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
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".xlsx");
        const int current = QDD_Grid->field(n(PR::PR_ID)).asInteger();
        // The export replaces an existing file only once the new one is complete.
        ReopenProjectDatasets();
        kelb::ExportQueryToExcel(*QDD_Grid, fileName, mContext.dialogs);
        locateProject(current);
    });
}

void TfrmProjects::btnExportProjectClick() {
    guarded([&] {
        if (!projectListed(*QDD_Grid) || !notEditing())
            return;
        if (!kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::krel::kMsgExportProjectQuestion)))
            return;
        const QString code = QDD_Grid->field(n(PR::PR_CODE)).asString().trimmed();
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

void TfrmProjects::WriteProjectFile(int PR_ID, const QString& FileName, bool ShowMessage) {
    {
        plat::ui::WaitCursor wait;
        plat::ui::BusyGuard busy(this);
        plat::ui::GuiFeedback feedback(nullptr, nullptr, lblImportStatus);
        try {
            kelb::krel::exportProjectFile(mContext.DMMain->RIDEVI, PR_ID, FileName, &feedback);
        } catch (const kelb::krel::OutputFileError& e) {
            mContext.log.LogAndShowMessage(QLatin1String(kelb::krel::kMsgOutputFileError) + e.message());
            return;
        }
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
        if (fileName.isEmpty() || !QFileInfo::exists(fileName))
            return;
        mContext.log.LogAndShowMessage(QLatin1String(ReadProjectFile(fileName)
                                                         ? kelb::krel::kMsgProjectImported
                                                         : kelb::krel::kMsgProjectNotImported));
    });
}

bool TfrmProjects::ReadProjectFile(const QString& FileName) {
    kelb::krel::ImportOutcome outcome;
    {
        plat::ui::WaitCursor wait;
        plat::ui::BusyGuard busy(this);
        plat::ui::GuiFeedback feedback(nullptr, nullptr, lblImportStatus);
        outcome = kelb::krel::importProjectFile(mContext.DMMain->RIDEVI, FileName, &feedback);
    }
    plat::ui::GuiFeedback lineCount(nullptr, nullptr, lblImportStatus, plat::ui::GuiFeedback::kNoPump);
    kelb::krel::reportImport(mContext.log, outcome, &lineCount);
    const QString lines = lblImportStatus->text();
    ReopenProjectDatasets();
    locateProject(outcome.imported ? outcome.projectId : -2);
    // Showing the project clears the label; the line count stays in view.
    lblImportStatus->setText(lines);
    return outcome.imported;
}

void TfrmProjects::Edit1Change() {
    // The list cannot move away from a project with unsaved changes.
    if (!acceptSearchText(notEditing()))
        return;
    guarded([&] {
        btnNew->setEnabled(Edit1->text().isEmpty());
        ReopenProjectDatasets();
        locateProject(-2);
    });
}

void TfrmProjects::dbRGRegionalChange() {
    guarded([&] {
        if (!beginEdit())
            return;
        const int index = rbCustom->isChecked() ? 1 : 0;
        QPR->field(n(PR::PR_REG_GROUP_ID)).setInteger(index);
        ApplyParameterChoice(n(PR::PR_REG_GROUP_ID), index);
        if (cmbRegionProperties->currentIndex() >= 0)
            ApplyParameterChoice(n(PR::PR_RG_ID), cmbRegionProperties->currentData());
        updateStateControls();
        dbTanbChange();
    });
}

void TfrmProjects::cmbRegionPropertiesChange() {
    guarded([&] {
        if (!beginEdit())
            return;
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
        if (state.isNull() || Refreshing || !wasEditing)
            return;
        if (kelb::copyStatePreset(*QST2, state.toInt(), *QPR))
            loadControls();
    });
}

void TfrmProjects::dbTanbChange() {
    if (!rbCustom->isChecked() || dbTanb->text().trimmed().isEmpty())
        return;
    // While the text is no number (a "-" or "1e" being typed) the angle stays as it is.
    const std::optional<QString> angle = kelb::angleTextFromTangent(dbTanb->text());
    if (!angle)
        return;
    dbAngle->setText(*angle);
    if (!mLoading && editing()) {
        guarded([&] { QPR->field(n(PR::PR_ANGLE)).setDouble(QLocale::c().toDouble(*angle)); });
    }
}
