// The calibration form: scenario list, calibration options and ranges bound to the scenario, the
// layout by option, the run count, and the final calibration with progress and Cancel.
#include "calibration/calibrate.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/grid_models.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/radio_group.h"
#include "calibration/calibrate_core.h"
#include "calibration/calibrate_datasets.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/handler_boundary.h"
#include "platform/ui/window_size.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace sc = kelb::schema;
namespace sql = kelb::calibrate_sql;
using kelb::CalibrationParameter;
using kelb::newButton;
using kelb::newCheck;
using kelb::newEdit;
using kelb::newLabel;

namespace {

// The panel colour of an unvaried parameter ($00BFD8D8) and of a varied one (clMoneyGreen).
const QColor kUnvariedColour(216, 216, 191);
// Equal in value to kUnvariedColour but used for something else: the background of the selected
// row in the scenario list. Changing one leaves the other as it is.
const QColor kSelectedRow(216, 216, 191);

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// One control of a parameter panel: its object name, which is also the name of the form's field
// that keeps it.
template <class Widget> struct PanelControl {
    // Given to the widget as its Qt object name, so style sheets and findChild see the same name
    // as the C++ field.
    const char* name;
    // Pointer to member, so a static table can name a field before a form exists;
    // createParameterPanels writes the new widget through it with this->*.
    Widget* TfrmCalibrate::*field;
};
// Deduces Widget from the pointer to member, so CONTROL needs no type argument, and an entry put
// in a slot of another widget type fails to compile.
template <class Widget>
constexpr PanelControl<Widget> panelControl(const char* name, Widget* TfrmCalibrate::*field) {
    return {name, field};
}
// Builds the object name by stringizing the field, so the two cannot drift apart when a field is
// renamed. It is undefined again right after the table.
#define CONTROL(field) panelControl(#field, &TfrmCalibrate::field)
// The controls of each parameter panel, in CalibrationParameter order.
struct PanelControls {
    PanelControl<QFrame> panel;
    PanelControl<QCheckBox> check;
    // Minimum, maximum, step, in that order. The loops that create the edits, bind their columns
    // and count the range address them by index 0, 1 and 2, so another order here would bind a
    // text to the wrong column.
    std::array<PanelControl<QLineEdit>, 3> edits;
    std::array<PanelControl<QLabel>, 3> labels;
    PanelControl<QLabel> count;
};
// Indexed by the integer value of CalibrationParameter, like mParameters, kPanelRow and
// kPanelColumn. A parameter added or moved in the enum needs the same change in these tables, or a
// panel would get the caption, columns and place of another parameter.
const std::array<PanelControls, kelb::kCalibrationParameterCount> kPanelControls{{
    {CONTROL(pnlTanb),
     CONTROL(chkCalibTanb),
     {CONTROL(dbTanbMin), CONTROL(dbTanbMax), CONTROL(dbTanbStep)},
     {CONTROL(lblTanbMin), CONTROL(lblTanbMax), CONTROL(lblTanbStep)},
     CONTROL(lblCountTanb)},
    {CONTROL(pnlSmax),
     CONTROL(chkCalibSmax),
     {CONTROL(dbSmaxMin), CONTROL(dbSmaxMax), CONTROL(dbSmaxStep)},
     {CONTROL(lblSmaxMin), CONTROL(lblSmaxMax), CONTROL(lblSmaxStep)},
     CONTROL(lblCountSmax)},
    {CONTROL(pnlEdgeAvg),
     CONTROL(chkCalibEdgeAvg),
     {CONTROL(dbEdgeMinA), CONTROL(dbEdgeMaxA), CONTROL(dbEdgeStepA)},
     {CONTROL(lblEdgeMinA), CONTROL(lblEdgeMaxA), CONTROL(lblEdgeStepA)},
     CONTROL(lblCountEdgeAvg)},
    {CONTROL(pnlEdgeLeft),
     CONTROL(chkCalibEdgeLeft),
     {CONTROL(dbEdgeMinL), CONTROL(dbEdgeMaxL), CONTROL(dbEdgeStepL)},
     {CONTROL(lblEdgeMinL), CONTROL(lblEdgeMaxL), CONTROL(lblEdgeStepL)},
     CONTROL(lblCountEdgeLeft)},
    {CONTROL(pnlEdgeRight),
     CONTROL(chkCalibEdgeRight),
     {CONTROL(dbEdgeMinR), CONTROL(dbEdgeMaxR), CONTROL(dbEdgeStepR)},
     {CONTROL(lblEdgeMinR), CONTROL(lblEdgeMaxR), CONTROL(lblEdgeStepR)},
     CONTROL(lblCountEdgeRight)},
    {CONTROL(pnlBS),
     CONTROL(chkCalibBS),
     {CONTROL(dbBSMin), CONTROL(dbBSMax), CONTROL(dbBSStep)},
     {CONTROL(lblBSMin), CONTROL(lblBSMax), CONTROL(lblBSStep)},
     CONTROL(lblCountBS)},
    {CONTROL(pnlTF),
     CONTROL(chkCalibTimeFactor),
     {CONTROL(dbTimeMin), CONTROL(dbTimeMax), CONTROL(dbTimeStep)},
     {CONTROL(lblTimeMin), CONTROL(lblTimeMax), CONTROL(lblTimeStep)},
     CONTROL(lblCountTimeF)},
    {CONTROL(pnlSC),
     CONTROL(chkCalibSlopeCoeff),
     {CONTROL(dbSlopeMin), CONTROL(dbSlopeMax), CONTROL(dbSlopeStep)},
     {CONTROL(lblSlopeMin), CONTROL(lblSlopeMax), CONTROL(lblSlopeStep)},
     CONTROL(lblCountSlope)},
}};
#undef CONTROL

// Where each panel sits in the grid of panels: TANB, SMAX and the average offset above, the
// left and right offsets (placeEdgePanels) and the slope coefficient in the middle row, the strain
// coefficient and time factor below.
constexpr int kPanelRow[] = {0, 0, 0, 1, 1, 2, 2, 1};
// Read together with kPanelRow by parameter index: index 7, the slope coefficient, goes to row 1,
// column 2, and index 5, the strain coefficient, to row 2, column 0. placeEdgePanels also borrows
// entries 0, 1 and 5 as column numbers.
constexpr int kPanelColumn[] = {0, 1, 2, 0, 1, 0, 1, 2};

// Maps a database null or an invalid variant to -1, so that "not chosen" stays apart from a stored
// 0, which is a real option: the first item of a group or an unticked parameter. Callers test for
// -1 where the two must differ.
int optionValue(const QVariant& value) {
    return value.isNull() || !value.isValid() ? -1 : value.toInt();
}

// Replaces every `from` by `to` in the text, ignoring case.
QString replaceWord(QString text, const QString& from, const QString& to) {
    // The escape makes the search text match literally instead of being read as a pattern.
    return text.replace(
        QRegularExpression(QRegularExpression::escape(from), QRegularExpression::CaseInsensitiveOption), to);
}

} // namespace

// The order of the four steps matters. The lists, navigators and bindings take the datasets in
// their constructors, the connections need both datasets and controls, and FormCreate sizes a
// window whose layout is already complete.
TfrmCalibrate::TfrmCalibrate(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::FirstShow, parent) {
    setObjectName(QStringLiteral("frmCalibrate"));
    setWindowTitle(QStringLiteral("Calibrations for Final and Dynamic Deformations"));
    createDatasets();
    createControls();
    wireEvents();
    FormCreate();
}

// The queries are children of the form and outlive this body: QObject deletes them after the
// form's members are gone, mLazyBrowse among them. Closing them here means that QSBR and QDBR no
// longer read through that transaction when it is released.
TfrmCalibrate::~TfrmCalibrate() {
    // Datasets close (dropping an unposted edit) before their update object goes.
    for (plat::db::Query* q :
         {QSPD_Grid, QDBRD, QDBR, QSBRD, QSBR, QPPD, QPP, QSP, QRP, QSC, QDD_Grid, QPR}) {
        if (!q)
            continue;
        // Keeps the close below from reaching the handlers connected in wireEvents, which would
        // work on a form that is being torn down.
        q->blockSignals(true);
        q->close();
        // Detaches IBUSC from QSC before it is deleted below, so the query holds no pointer to a
        // deleted object when it is destroyed later.
        q->setUpdateObject(nullptr);
    }
    // Created without a parent, so nothing else deletes it.
    delete IBUSC;
}

// ---------------------------------------------------------------------------------------------
// Datasets

void TfrmCalibrate::createDatasets() {
    kelb::TDMMain& dm = *mContext.DMMain;
    plat::db::Transaction* ac1 = &dm.IBTransAC1;
    // A search stores a row per parameter set: that list reads through a browsing transaction of
    // its own that fetches rows as the grid scrolls to them instead of all at open.
    mLazyBrowse = std::make_unique<plat::db::Transaction>(&dm.RIDEVI, plat::db::browseParams());
    // Rows are read through the browsing transaction, while writes share the write transaction of
    // IBTransAC1 with the other datasets of the form.
    mLazyBrowse->setWriteTransaction(ac1->writeTransaction());
    // Creates a query on IBTransAC1 that the form owns as its parent. The queries that browse
    // lazily are moved to mLazyBrowse after this.
    auto make = [this, ac1](const char* name, const QString& text) {
        auto* q = new plat::db::Query(ac1, this);
        q->setObjectName(n(name));
        q->setSql(text);
        return q;
    };
    QPR = make("QPR", sql::QPR());
    QDD_Grid = make("QDD_Grid", sql::QDD_Grid(false));
    QSC = make("QSC", sql::QSC());
    QRP = make("QRP", sql::QRP());
    QSP = make("QSP", sql::QSP());
    QPP = make("QPP", sql::QPP());
    QPPD = make("QPPD", sql::QPPD());
    QSBR = make("QSBR", sql::QSBR());
    // Replaces the transaction given by make. The detail query QSBRD stays on IBTransAC1, and QDBR
    // and QDBRD below are split in the same way.
    QSBR->setTransaction(mLazyBrowse.get());
    QSBRD = make("QSBRD", sql::QSBRD());
    QDBR = make("QDBR", sql::QDBR());
    QDBR->setTransaction(mLazyBrowse.get());
    QDBRD = make("QDBRD", sql::QDBRD());
    QSPD_Grid = make("QSPD_Grid", sql::QSPD_Grid());

    IBUSC = new plat::db::UpdateSql;
    IBUSC->setRefreshSql(sql::IBUSC_Refresh());
    QSC->setUpdateObject(IBUSC);
    // Runs when QSC is posted, well after createControls has made mBindings, which does not exist
    // yet at this point. The throw ends the post, so the edit stays pending with the focus in the
    // field to correct.
    QSC->setBeforePost([this](plat::db::Query&) {
        // A range edit holding text that is no number refuses the post, with the text named.
        if (const auto bad = mBindings->invalidText()) {
            bad->control->setFocus();
            mContext.log.LogAndShowMessage(bad->message);
            throw plat::Abort();
        }
    });

    // The chain of masters: the list row selects the scenario, the scenario selects its points and
    // results, and these select their own details. FollowMasters in wireEvents repeats the same
    // tree, so a dataset added here needs its entry there and in the open and close lists as well.
    QSC->setMasterSource(QDD_Grid);
    for (plat::db::Query* q : {QRP, QSP, QPP, QSBR, QDBR})
        q->setMasterSource(QSC);
    QPPD->setMasterSource(QPP);
    QSBRD->setMasterSource(QSBR);
    QDBRD->setMasterSource(QDBR);
    QSPD_Grid->setMasterSource(QSP);
}

// ---------------------------------------------------------------------------------------------
// Controls

void TfrmCalibrate::createControls() {
    auto* top = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    top->addWidget(splitter);

    // --- left: the scenario list
    auto* left = new QWidget(splitter);
    left->setMinimumWidth(170);
    left->setMaximumWidth(200);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    cxGrid1 = new kelb::DataSetList(QDD_Grid, QStringLiteral("cxGridTV1"), left);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGridTV1 = cxGrid1->view();
    kelb::ListColumn code;
    code.field = n(sc::SCENARIOS::SC_CODE);
    code.caption = QStringLiteral("Scenario Code");
    cxGrid1->setColumns({code});
    Edit1 = cxGrid1->addSearch(QStringLiteral("Edit1"));
    lblCountSC1 = cxGrid1->addCountLabel(QStringLiteral("lblCountSC1"));
    cxGrid1->setGridMode(false);
    cxGridTV1->horizontalHeader()->setStretchLastSection(true);
    // Selection sets the background and the active flag sets the text colour, so a selected
    // inactive scenario shows both. A flag of 0 gives red text; 1, a null flag or a column that is
    // not found gives black.
    cxGrid1->setColourRule([this](const QModelIndex& index, bool selected) {
        kelb::CellColours c;
        if (selected)
            c.background = kSelectedRow;
        const int column = QDD_Grid->fieldIndex(n(sc::SCENARIOS::SC_ACTIVE_OPT));
        const QVariant active = column < 0 ? QVariant() : QDD_Grid->valueAt(index.row(), column);
        c.text = !active.isNull() && active.toInt() == 0 ? QColor(Qt::red) : QColor(Qt::black);
        return c;
    });
    leftLayout->addWidget(cxGrid1, 1);
    btnClose = newButton(QStringLiteral("btnClose"), QStringLiteral("Close"), left);
    leftLayout->addWidget(btnClose);

    // --- right: the pages
    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    tabFinal = new QWidget(PageControl1);
    tabFinal->setObjectName(QStringLiteral("tabFinal"));
    // Passing the page to the constructor installs the layout on it, so no pointer needs keeping.
    // Both result pages get just this empty layout here, and widgets can be added later through
    // the page's layout().
    new QVBoxLayout(tabFinal);
    tabDynamic = new QWidget(PageControl1);
    tabDynamic->setObjectName(QStringLiteral("tabDynamic"));
    new QVBoxLayout(tabDynamic);
    PageControl1->addTab(TabSheet1, QStringLiteral("Calibration Options"));
    PageControl1->addTab(tabFinal, QStringLiteral("Calibration Results for Final Deformations"));
    PageControl1->addTab(tabDynamic, QStringLiteral("Caibration Results for Dynamic Deformations"));
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 1080});

    // The options and ranges scroll on a screen lower than they need; a taller one gives the
    // points and the log its height.
    auto* scroll = new QScrollArea(TabSheet1);
    scroll->setObjectName(QStringLiteral("TabSheet1Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* sheet = new QVBoxLayout(TabSheet1);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->addWidget(scroll);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("TabSheet1Body"));
    scroll->setWidget(body);
    // The controls below are created with TabSheet1 as parent, but a Qt layout hands its widgets
    // to the widget it is installed on. They therefore end up inside body and scroll with it.
    auto* bodyLayout = new QVBoxLayout(body);
    // A scenario that predicts on a grid cannot be calibrated: the form says why its options are
    // off, and where the prediction points are set.
    lblNeedsScatteredPoints =
        newLabel(QStringLiteral("lblNeedsScatteredPoints"),
                 QStringLiteral(
                     "A calibration compares the calculation with what was measured at scattered prediction "
                     "points, and this scenario predicts on a grid. To calibrate it, choose \"Scattered "
                     "Prediction Points\" under \"Prediction Points\" on the General page of the scenario "
                     "(Projects \u2192 Manage Scenarios)."),
                 TabSheet1);
    lblNeedsScatteredPoints->setWordWrap(true);
    lblNeedsScatteredPoints->setFrameShape(QFrame::StyledPanel);
    lblNeedsScatteredPoints->setMargin(6);
    // Hidden until a scenario has been read; the rule for SC_PRED_POINTS_OPT in
    // ApplyCalibrationLayout then decides whether it shows.
    lblNeedsScatteredPoints->hide();
    bodyLayout->addWidget(lblNeedsScatteredPoints);
    auto* page = new QHBoxLayout;
    bodyLayout->addLayout(page, 1);
    // Options column.
    auto* options = new QVBoxLayout;
    page->addLayout(options);
    // The position of an item is its stored value, since ApplyCalibrationLayout takes an item
    // index and a column value alike. 0 to 2 are the final calibrations that can be run, 3 is
    // maximum strain, and 4 and above are the dynamic ones. Inserting an item in the middle would
    // change the meaning of saved scenarios.
    dbRGCalib = new kelb::RadioGroup(QStringLiteral("dbRGCalib"), QStringLiteral("Calibration Options"),
                                     {QStringLiteral("Calibration based on Final Subsidence"),
                                      QStringLiteral("Calibration based on Final Vx (Slope)"),
                                      QStringLiteral("Calibration based on Final Vy (Slope)"),
                                      QStringLiteral("Calibration based on Final Max Strain"),
                                      QStringLiteral("Calibration based on Dynamic Subsidence"),
                                      QStringLiteral("Calibration based on Dynamic Vx (Slope)"),
                                      QStringLiteral("Calibration based on Dynamic Vy (Slope)")},
                                     TabSheet1);
    // Item 0 is the average offset and item 1 the variable one. The layout rules and the run count
    // test these numbers, so the order must stay.
    dbRGVar = new kelb::RadioGroup(
        QStringLiteral("dbRGVar"), QStringLiteral("Edge Effect Option"),
        {QStringLiteral("Average Edge Effect"), QStringLiteral("Variable Edge Effect")}, TabSheet1);
    dbRGMode =
        new kelb::RadioGroup(QStringLiteral("dbRGMode"), QStringLiteral("Variable Edge Effect Option"),
                             {QStringLiteral("West - East"), QStringLiteral("South - North")}, TabSheet1);
    DBRGMinePlan = new kelb::RadioGroup(
        QStringLiteral("DBRGMinePlan"), QStringLiteral("Mine Plan Parcels"),
        {QStringLiteral("Rectangular Parcels"), QStringLiteral("Polygonal Parcels")}, TabSheet1);
    DBRGPredPoints = new kelb::RadioGroup(
        QStringLiteral("DBRGPredPoints"), QStringLiteral("Prediction Points"),
        {QStringLiteral("Grid Prediction Points"), QStringLiteral("Scattered Prediction Points"),
         QStringLiteral("Scattered Prediction Points and Grid")},
        TabSheet1);
    // The scenario editor sets the mine plan and the points; here they only show.
    DBRGMinePlan->setEnabled(false);
    DBRGPredPoints->setEnabled(false);
    DBNavigator2 = new kelb::DataSetNavigator(
        QSC, kelb::DataSetNavigator::Edit | kelb::DataSetNavigator::Post | kelb::DataSetNavigator::Cancel,
        QStringLiteral("DBNavigator2"), TabSheet1);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator2, dbRGCalib, dbRGVar, dbRGMode,
                                                      DBRGMinePlan, DBRGPredPoints})
        options->addWidget(w);
    options->addStretch();

    // Ranges, runs and below them the log.
    auto* right = new QVBoxLayout;
    page->addLayout(right, 1);
    auto* ranges = new QVBoxLayout;
    right->addLayout(ranges);
    lblRanges =
        newLabel(QStringLiteral("lblRanges"), QStringLiteral("Parameter Ranges for Calibration"), TabSheet1);
    ranges->addWidget(lblRanges);
    // Kept as a member because placeEdgePanels moves the two edge panels within it whenever the
    // edge option changes.
    mPanelGrid = new QGridLayout;
    ranges->addLayout(mPanelGrid);
    createParameterPanels(mPanelGrid);
    lblCount = newLabel(QStringLiteral("lblCount"), QString(), TabSheet1);
    ranges->addWidget(lblCount);
    lblNote1 = newLabel(QStringLiteral("lblNote1"),
                        QStringLiteral("(*) positive edge effect is towards the panel center"), TabSheet1);
    lblNote2 = newLabel(QStringLiteral("lblNote2"),
                        QStringLiteral("(**) scenario values are used when parameters are not specified"),
                        TabSheet1);
    ranges->addWidget(lblNote1);
    ranges->addWidget(lblNote2);
    auto* runs = new QGridLayout;
    btnCalibrateFinal = newButton(QStringLiteral("btnCalibrateFinal"),
                                  QStringLiteral("Run Calibration - Final Deformations"), TabSheet1);
    btnCancelCalibrationFinal =
        newButton(QStringLiteral("btnCancelCalibrationFinal"),
                  QStringLiteral("Cancel Calibration - Final Deformations"), TabSheet1);
    btnCalibrateDynamic = newButton(QStringLiteral("btnCalibrateDynamic"),
                                    QStringLiteral("Run Calibration - Dynamic Deformations"), TabSheet1);
    btnCancelCalibrationDynamic =
        newButton(QStringLiteral("btnCancelCalibrationDynamic"),
                  QStringLiteral("Cancel Calibration - Dynamic Deformations"), TabSheet1);
    runs->addWidget(btnCalibrateFinal, 0, 0);
    runs->addWidget(btnCancelCalibrationFinal, 0, 1);
    runs->addWidget(btnCalibrateDynamic, 1, 0);
    runs->addWidget(btnCancelCalibrationDynamic, 1, 1);
    ranges->addLayout(runs);
    // The dynamic calibration's commands come from its own part of the program.
    kelb::markNotAvailable(btnCalibrateDynamic);
    kelb::markNotAvailable(btnCancelCalibrationDynamic);

    cxGrid6 = new kelb::DataSetList(QSP, QStringLiteral("cxGrid6_QSP"), TabSheet1);
    cxGrid6->setObjectName(QStringLiteral("cxGrid6"));
    cxGrid6_QSP = cxGrid6->view();
    {
        namespace SP = sc::SCAT_POINTS;
        const auto column = [](const char* field, const char* caption, kelb::ListColumn::Kind kind) {
            return kelb::listColumn(field, caption, kind);
        };
        using K = kelb::ListColumn::Kind;
        cxGrid6->setColumns({column(SP::SP_CODE, "Code", K::Text),
                             column(SP::SP_ACTIVE_OPT, "Active", K::Check), column(SP::SP_X, "X", K::Number),
                             column(SP::SP_Y, "Y", K::Number), column(SP::SP_Z, "Z", K::Number)});
    }
    cxGrid6->setGridMode(false);
    DBNavigator1 =
        new kelb::DataSetNavigator(QSP, kelb::DataSetNavigator::Post | kelb::DataSetNavigator::Cancel,
                                   QStringLiteral("DBNavigator1"), TabSheet1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    ranges->addWidget(DBNavigator1);
    ranges->addWidget(cxGrid6);

    auto* log = new QVBoxLayout;
    right->addLayout(log, 1);
    lblProgressLog = newLabel(QStringLiteral("lblProgressLog"), QStringLiteral("Progress Log"), TabSheet1);
    Memo1 = new QPlainTextEdit(TabSheet1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->addWidget(lblProgressLog);
    log->addWidget(Memo1, 1);
    auto* boxes = new QHBoxLayout;
    chkVerbose = newCheck(QStringLiteral("chkVerbose"), QStringLiteral("Verbose"), TabSheet1);
    chkSilent = newCheck(QStringLiteral("chkSilent"), QStringLiteral("Silent"), TabSheet1);
    chkdebug = newCheck(QStringLiteral("chkdebug"), QStringLiteral("Debug"), TabSheet1);
    btnLog = newButton(QStringLiteral("btnLog"), QStringLiteral("Clear Log"), TabSheet1);
    for (QWidget* w : std::initializer_list<QWidget*>{chkVerbose, chkSilent, chkdebug})
        boxes->addWidget(w);
    boxes->addStretch();
    boxes->addWidget(btnLog);
    log->addLayout(boxes);

    // The scenario's settings, bound to its row.
    namespace S = sc::SCENARIOS;
    // Must come after createParameterPanels, which fills mParameters with the checks and edits
    // bound in the loop below.
    mBindings = new kelb::FieldBindings(QSC, this);
    for (int i = 0; i < kelb::kCalibrationParameterCount; ++i) {
        const auto p = CalibrationParameter(i);
        const kelb::CalibrationParameterInfo& info = kelb::parameterInfo(p);
        const ParameterControls& c = mParameters[std::size_t(i)];
        mBindings->addCheck(c.check, n(info.optColumn));
        // Decimals shown follow the scale of the parameter: a scale of 100 gives two places, any
        // other scale three.
        const int decimals = kelb::parameterScale(p) == 100 ? 2 : 3;
        const char* columns[] = {info.minColumn, info.maxColumn, info.stepColumn};
        for (int k = 0; k < 3; ++k) {
            // The minimum supercritical subsidence factor is a whole percent in its column.
            if (p == CalibrationParameter::Smax && k == 0)
                mBindings->addInteger(c.edits[std::size_t(k)], n(columns[k]));
            else
                mBindings->addNumber(c.edits[std::size_t(k)], n(columns[k]), decimals);
        }
    }
    mBindings->addChoice(dbRGCalib->buttonGroup(), n(S::SC_SB_CALIB_OPT));
    mBindings->addChoice(dbRGVar->buttonGroup(), n(S::SC_SB_DEDGE_VAR_OPT));
    mBindings->addChoice(dbRGMode->buttonGroup(), n(S::SC_SB_DEDGE_MODE_OPT));
    mBindings->addChoice(DBRGMinePlan->buttonGroup(), n(S::SC_MINE_PLAN_OPT));
    mBindings->addChoice(DBRGPredPoints->buttonGroup(), n(S::SC_PRED_POINTS_OPT));
    // Taken once the last binding has been added, so that the update covers the bound fields. The
    // mine plan and the prediction points are bound for display, and removing them keeps a post on
    // this form from writing columns that belong to the scenario editor.
    QStringList writable = mBindings->writableFields();
    writable.removeAll(n(S::SC_MINE_PLAN_OPT));
    writable.removeAll(n(S::SC_PRED_POINTS_OPT));
    IBUSC->setModifySql(sql::IBUSC_Modify(writable));
}

// Builds the panels from the name table and the parameter info, and stores each widget twice: in
// mParameters for code that loops over parameters, and in the named field for layout rules that
// concern one panel. Rows inside a panel are the check at 0, the three edits at 1 to 3 and the
// count at 4.
void TfrmCalibrate::createParameterPanels(QGridLayout* grid) {
    for (int i = 0; i < kelb::kCalibrationParameterCount; ++i) {
        const auto p = CalibrationParameter(i);
        const kelb::CalibrationParameterInfo& info = kelb::parameterInfo(p);
        const PanelControls& names = kPanelControls[std::size_t(i)];
        ParameterControls& c = mParameters[std::size_t(i)];
        c.panel = new QFrame(TabSheet1);
        c.panel->setObjectName(n(names.panel.name));
        this->*names.panel.field = c.panel;
        c.panel->setFrameShape(QFrame::StyledPanel);
        // Without this the frame would not paint the palette's Window colour, and the varied or
        // unvaried colour set by ApplyCalibrationLayout would not show.
        c.panel->setAutoFillBackground(true);
        // A maximum vertical policy keeps the panel at the height of its contents, so spare height
        // goes elsewhere on the page.
        c.panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* layout = new QGridLayout(c.panel);
        c.check = newCheck(n(names.check.name), n(info.rangeCaption), c.panel);
        this->*names.check.field = c.check;
        layout->addWidget(c.check, 0, 0, 1, 2);
        const char* captions[] = {info.minCaption, info.maxCaption, info.stepCaption};
        for (int k = 0; k < 3; ++k) {
            const PanelControl<QLabel>& label = names.labels[std::size_t(k)];
            const PanelControl<QLineEdit>& edit = names.edits[std::size_t(k)];
            c.labels[std::size_t(k)] = newLabel(n(label.name), n(captions[k]), c.panel);
            this->*label.field = c.labels[std::size_t(k)];
            c.edits[std::size_t(k)] = newEdit(n(edit.name), c.panel);
            this->*edit.field = c.edits[std::size_t(k)];
            c.edits[std::size_t(k)]->setFixedWidth(72);
            layout->addWidget(c.labels[std::size_t(k)], k + 1, 0);
            layout->addWidget(c.edits[std::size_t(k)], k + 1, 1);
        }
        c.count = newLabel(n(names.count.name), QString(), c.panel);
        this->*names.count.field = c.count;
        layout->addWidget(c.count, 4, 0, 1, 2);
        grid->addWidget(c.panel, kPanelRow[i], kPanelColumn[i], Qt::AlignTop);
    }
    // Equal stretch keeps the three columns in proportion even when the panels of one column are
    // hidden.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
}

void TfrmCalibrate::wireEvents() {
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(btnLog, &QPushButton::clicked, this, [this] { btnLogClick(); });
    connect(btnCalibrateFinal, &QPushButton::clicked, this, [this] { btnCalibrateFinalClick(); });
    connect(btnCancelCalibrationFinal, &QPushButton::clicked, this,
            [this] { btnCancelCalibrationFinalClick(); });
    connect(cxGrid1, &kelb::DataSetList::searchChanged, this, [this] { guarded([&] { Edit1Change(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { guarded([&] { PageControl1Change(); }); });
    // The lists, the bindings and FollowMasters call back through this, so their work runs inside
    // guarded just like the slots connected here.
    const auto runner = [this](const std::function<void()>& body) { guarded(body); };
    cxGrid1->setRunner(runner);
    cxGrid6->setRunner(runner);
    mBindings->setRunner(runner);
    // Just the three option groups change the layout from here. The parameter checks and range
    // edits have connections of their own below, and the mine plan and point groups are disabled
    // on this form.
    mBindings->setChanged([this](const QString& field, const QVariant&) {
        namespace S = sc::SCENARIOS;
        if (field == n(S::SC_SB_CALIB_OPT))
            dbRGCalibChange();
        else if (field == n(S::SC_SB_DEDGE_VAR_OPT))
            dbRGVarChange();
        else if (field == n(S::SC_SB_DEDGE_MODE_OPT))
            dbRGModeChange();
    });
    for (int i = 0; i < kelb::kCalibrationParameterCount; ++i) {
        const auto p = CalibrationParameter(i);
        const ParameterControls& c = mParameters[std::size_t(i)];
        // Qt emits clicked for a user's action and toggled for every change of state, including
        // one made when a row is loaded. The click recolours the panel at once; after a load the
        // colour comes from QSCAfterOpen, and toggled keeps the counts in step in both cases.
        connect(c.check, &QCheckBox::clicked, this, [this, p] { guarded([&] { chkCalibClick(p); }); });
        connect(c.check, &QCheckBox::toggled, this,
                [this, p] { guarded([&] { chkCalibPropertiesChange(p); }); });
        for (QLineEdit* e : c.edits)
            connect(e, &QLineEdit::textChanged, this, [this] { guarded([&] { UpdateRunCount(); }); });
    }

    // Every dataset follows a move of the list.
    kelb::FollowMasters(
        this,
        {{QDD_Grid, {QSC}},
         {QSC, {QRP, QSP, QPP, QSBR, QDBR}},
         {QPP, {QPPD}},
         {QSBR, {QSBRD}},
         {QDBR, {QDBRD}},
         {QSP, {QSPD_Grid}}},
        [this] { return RefreshInProgress; }, runner);
    // A reset can arrive while the query is closed, when there are no rows to count, so the
    // handler acts on an active query alone. The same test guards QSC below.
    connect(QDD_Grid, &plat::db::Query::reset, this, [this] {
        if (QDD_Grid->active())
            guarded([&] { QDD_GridAfterOpen(); });
    });
    connect(QSC, &plat::db::Query::reset, this, [this] {
        if (QSC->active())
            guarded([&] { QSCAfterOpen(); });
    });
    kelb::ReportDatasetErrors(mContext, this,
                              {QSC, QRP, QSP, QPP, QPPD, QSBR, QSBRD, QDBR, QDBRD, QSPD_Grid});

    DBNavigator2->setHandler(kelb::DataSetNavigator::Edit,
                             [this] { guarded([&] { kelb::EditBrowsedRecord(*QSC); }); });
    DBNavigator2->setHandler(kelb::DataSetNavigator::Post,
                             [this] { guarded([&] { kelb::PostPendingEdit(*QSC); }); });
    // Cancelling puts the stored values back, while the layout may still follow the abandoned
    // choices. QSCAfterOpen applies the layout again from the row and recounts the runs.
    DBNavigator2->setHandler(kelb::DataSetNavigator::Cancel, [this] {
        guarded([&] {
            kelb::CancelPendingEdit(*QSC);
            QSCAfterOpen();
        });
    });
    // The points are shown, not edited, here: the navigator only leaves a pending edit.
    DBNavigator1->setHandler(kelb::DataSetNavigator::Post,
                             [this] { guarded([&] { kelb::PostPendingEdit(*QSP); }); });
    DBNavigator1->setHandler(kelb::DataSetNavigator::Cancel,
                             [this] { guarded([&] { kelb::CancelPendingEdit(*QSP); }); });
}

// Registers a handler for a button whose command is supplied from outside this class. Entry in
// mCommands is what lets enableButton enable the dynamic buttons; the button itself keeps its
// state until the next layout rule asks for it. Calling this twice for one button would connect
// both handlers.
void TfrmCalibrate::setCommand(QAbstractButton* button, std::function<void()> handler) {
    mCommands.insert(button);
    button->setToolTip(QString());
    connect(button, &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { guarded(handler); });
}

// Remembers whether the result pages may be shown at all and combines that with the current
// scenario, which must have scattered points. ApplyCalibrationLayout repeats the combination from
// mResultPages when another scenario is opened.
void TfrmCalibrate::setResultPagesAvailable(bool available) {
    mResultPages = available;
    const bool scattered =
        QSC->active() && !QSC->isEmpty() && QSC->field(n(sc::SCENARIOS::SC_PRED_POINTS_OPT)).asInteger() != 0;
    PageControl1->setTabVisible(PageControl1->indexOf(tabFinal), mResultPages && scattered);
    PageControl1->setTabVisible(PageControl1->indexOf(tabDynamic), mResultPages && scattered);
}

void TfrmCalibrate::enableButton(QAbstractButton* button, bool enabled) {
    // A command this build does not have stays disabled, whatever the layout says.
    const bool provided = (button != btnCalibrateDynamic && button != btnCancelCalibrationDynamic) ||
                          mCommands.contains(button);
    button->setEnabled(enabled && provided);
}

// Returns 0 when no scenario is open, so a caller can tell that case without testing the dataset
// itself.
int TfrmCalibrate::currentScenarioId() const {
    if (!QSC->active() || QSC->isEmpty())
        return 0;
    return QSC->field(n(sc::SCENARIOS::SC_ID)).asInteger();
}

// ---------------------------------------------------------------------------------------------
// Showing, refreshing, closing

void TfrmCalibrate::FormCreate() {
    installHelp(2200);
    // The least size is what the layout needs, which a laptop screen holds.
    plat::ui::openAtDesignSize(*this, QSize(1400, 820));
}

// Reads the project, resets the page state, then loads the datasets with RefreshInProgress set, so
// that intermediate openings do not count runs from half-loaded controls. The flag is cleared by
// hand before the final layout and count; the scope guard covers the path where the loading
// throws.
void TfrmCalibrate::FormShow() {
    namespace PR = sc::PROJECTS;
    QPR->close();
    QPR->param(QStringLiteral("PR_ID")).setInteger(mContext.globals.CurrentProjectID);
    QPR->open();
    ProjectCode.clear();
    if (!QPR->isEmpty()) {
        ProjectUnits = QPR->field(n(PR::PR_UNITS)).asInteger();
        ProjectCode = QPR->field(n(PR::PR_CODE)).asString().trimmed();
    }
    PageControl1->setCurrentIndex(0);
    lblCount->clear();
    setWindowTitle(QStringLiteral("Final and Dynamic Calculations for Project: ") + ProjectCode);
    StaticChartKind = 0;
    DynamicChartKind = 0;
    // Needs ProjectUnits from the project row read above.
    AppendUnitCaptions();
    chkdebug->setVisible(mContext.globals.CfgDebug);
    RefreshInProgress = true;
    const auto reset = qScopeGuard([this] { RefreshInProgress = false; });
    RefreshCalibrationData();
    RefreshInProgress = false;
    // Opening QSC may already have triggered this during the refresh, but UpdateRunCount returned
    // at once then. This call works with the datasets open and the flag down.
    QSCAfterOpen();
    UpdateRunCount();
}

// Reloads the list and what hangs below it for the current project and search text. The previous
// value of RefreshInProgress is restored instead of false, so a caller such as ShowScenarioAgain
// that has set it keeps its own refresh going after this returns.
void TfrmCalibrate::RefreshCalibrationData() {
    const bool refreshing = RefreshInProgress;
    RefreshInProgress = true;
    const auto reset = qScopeGuard([this, refreshing] { RefreshInProgress = refreshing; });
    // Details close before their masters, and the loop below opens in the opposite order, so that
    // a detail opens on a master that already has its row.
    for (plat::db::Query* q : {QSPD_Grid, QDBRD, QDBR, QSBRD, QSBR, QPPD, QPP, QSP, QRP, QSC, QDD_Grid})
        q->close();
    QDD_Grid->setSql(sql::QDD_Grid(!Edit1->text().isEmpty()));
    QDD_Grid->param(QStringLiteral("PR_ID")).setInteger(mContext.globals.CurrentProjectID);
    // The PATTERN parameter is set just when the select was built with a search; the test must
    // match the one passed to QDD_Grid above.
    if (!Edit1->text().isEmpty())
        QDD_Grid->param(QStringLiteral("PATTERN"))
            .setString(kelb::scenarios_sql::searchPattern(Edit1->text()));
    for (plat::db::Query* q : {QDD_Grid, QSC, QRP, QSP, QPP, QPPD, QSBR, QSBRD, QDBR, QDBRD, QSPD_Grid})
        if (!q->active())
            q->open();
    QDD_GridAfterOpen();
    // Optional hook, called once the datasets are open again; it may be unset.
    if (onRefreshed)
        onRefreshed();
}

void TfrmCalibrate::QDD_GridAfterOpen() {
    lblCountSC1->setText(QString::number(QDD_Grid->recordCount()));
}

// Brings the page in line with the scenario just read. With no scenario it clears the range counts
// and leaves the rest of the layout as it stands.
void TfrmCalibrate::QSCAfterOpen() {
    namespace S = sc::SCENARIOS;
    DynamicChartKind = 0;
    if (onScenarioOpened)
        onScenarioOpened();
    if (QSC->isEmpty()) {
        for (const ParameterControls& c : mParameters)
            c.count->clear();
        return;
    }
    // The order matters. The mine plan decides whether the edge option group is shown, which its
    // rule then tests. The prediction points show the panels and enable the buttons broadly, and
    // the edge option and, last, the calibration option narrow that down. Applied earlier, the
    // calibration option would have its hidden panels shown again.
    for (const char* column :
         {S::SC_MINE_PLAN_OPT, S::SC_PRED_POINTS_OPT, S::SC_SB_DEDGE_VAR_OPT, S::SC_SB_TANB_OPT,
          S::SC_SB_SMAX_OPT, S::SC_SB_DEDGE_AVG_OPT, S::SC_SB_DEDGE_LEFT_OPT, S::SC_SB_DEDGE_RIGHT_OPT,
          S::SC_SB_DEDGE_MODE_OPT, S::SC_SB_BS_OPT, S::SC_SB_TF_OPT, S::SC_SB_SC_OPT, S::SC_SB_CALIB_OPT})
        ApplyCalibrationLayout(n(column), QSC->field(n(column)).value());
    // UpdateRunCount leaves the label of an unticked parameter alone, so without this the count of
    // the previous scenario would remain.
    for (const ParameterControls& c : mParameters)
        c.count->clear();
    UpdateRunCount();
}

// An edit pending in QSC keeps the form open with a message, so that the user posts or cancels it
// first.
bool TfrmCalibrate::closeAllowed() {
    if (QSC->state() == plat::db::DataSetState::Edit) {
        kelb::ShowStandardMessage(mContext.dialogs, 3);
        return false;
    }
    return true;
}

void TfrmCalibrate::btnCloseClick() {
    close();
}

void TfrmCalibrate::btnLogClick() {
    Memo1->clear();
}

void TfrmCalibrate::PageControl1Change() {
    if (onPageChanged)
        onPageChanged();
}

void TfrmCalibrate::Edit1Change() {
    // The text goes to the select as a bound pattern, never into its text.
    RefreshCalibrationData();
    // Needed after the refresh, because a layout run triggered while the datasets were opening
    // could not update the run count.
    QSCAfterOpen();
}

// ---------------------------------------------------------------------------------------------
// Layout

void TfrmCalibrate::placeEdgePanels(bool variable) {
    // A variable run shows its two offsets where TANB and SMAX stand; otherwise they stand, hidden,
    // where SMAX and the strain coefficient do.
    const int leftColumn = kPanelColumn[variable ? 0 : 1];
    // In numbers, row 1 holds both panels. A variable run puts left in column 0 and right in
    // column 1; otherwise left goes to column 1 and right to column 0.
    const int rightColumn = kPanelColumn[variable ? 1 : 5];
    mPanelGrid->removeWidget(pnlEdgeLeft);
    mPanelGrid->removeWidget(pnlEdgeRight);
    mPanelGrid->addWidget(pnlEdgeLeft, 1, leftColumn, Qt::AlignTop);
    mPanelGrid->addWidget(pnlEdgeRight, 1, rightColumn, Qt::AlignTop);
}

// Renames the captions of the two edge panels by compass direction. A caption may hold the
// original Left or Right, or the direction set by an earlier call, so both are replaced. With
// "Left" in the caption, West - East gives "West"; a later switch to South - North finds no "Left"
// but turns "West" into "South". Units already appended to the labels survive, as the text is
// edited in place.
void TfrmCalibrate::relabelEdges(bool southNorth) {
    const auto& left = mParameters[std::size_t(CalibrationParameter::EdgeLeft)];
    const auto& right = mParameters[std::size_t(CalibrationParameter::EdgeRight)];
    auto relabel = [](auto* control, const QString& a, const QString& b, const QString& to) {
        control->setText(replaceWord(replaceWord(control->text(), a, to), b, to));
    };
    const QString leftTo = southNorth ? QStringLiteral("South") : QStringLiteral("West");
    const QString leftOther = southNorth ? QStringLiteral("West") : QStringLiteral("South");
    const QString rightTo = southNorth ? QStringLiteral("North") : QStringLiteral("East");
    const QString rightOther = southNorth ? QStringLiteral("East") : QStringLiteral("North");
    relabel(left.check, QStringLiteral("Left"), leftOther, leftTo);
    for (QLabel* l : left.labels)
        relabel(l, QStringLiteral("Left"), leftOther, leftTo);
    relabel(right.check, QStringLiteral("Right"), rightOther, rightTo);
    for (QLabel* l : right.labels)
        relabel(l, QStringLiteral("Right"), rightOther, rightTo);
}

// Applies the rule of one scenario column. QSCAfterOpen passes stored values, and the option
// handlers pass values not yet posted, so the page follows a choice at once. Mine plan and
// prediction points are read from the row even then, which is sound because they cannot be edited
// here. A name without a rule changes nothing.
void TfrmCalibrate::ApplyCalibrationLayout(const QString& columnName, const QVariant& value) {
    namespace S = sc::SCENARIOS;
    const QString name = columnName.toUpper();
    const int v = optionValue(value);
    // Without a row both options become -1, which counts as having no scattered points, so show
    // keeps the panels hidden.
    const bool hasRow = QSC->active() && !QSC->isEmpty();
    const int minePlan = hasRow ? optionValue(QSC->field(n(S::SC_MINE_PLAN_OPT)).value()) : -1;
    const int predPoints = hasRow ? optionValue(QSC->field(n(S::SC_PRED_POINTS_OPT)).value()) : -1;
    // Without scattered points there is nothing to calibrate: no rule shows a parameter panel.
    const bool panels = predPoints > 0;
    auto show = [panels](QWidget* w, bool on) { w->setVisible(on && panels); };
    // The variable-edge option only means something in a variable run.
    auto showModeGroup = [this] { dbRGMode->setVisible(!dbRGVar->isHidden() && dbRGVar->itemIndex() != 0); };

    // Variable edge offsets are offered for rectangular parcels (0) alone. For another mine plan
    // both edge groups disappear, and the rule for the edge option then leaves its panels
    // untouched.
    if (name == QLatin1String(S::SC_MINE_PLAN_OPT)) {
        dbRGVar->setVisible(v == 0);
        if (v == 0)
            showModeGroup();
        else
            dbRGMode->setVisible(false);
        return;
    }
    if (name == QLatin1String(S::SC_SB_DEDGE_VAR_OPT)) {
        // isHidden asks whether the group itself was hidden, unlike isVisible, which is also false
        // while the form or its page is not showing. The layout is applied before the form is on
        // screen, so isVisible would give the wrong answer here.
        if (dbRGVar->isHidden())
            return;
        const bool variable = v != 0;
        dbRGMode->setVisible(variable);
        placeEdgePanels(variable);
        show(pnlEdgeAvg, !variable);
        show(pnlEdgeLeft, variable);
        show(pnlEdgeRight, variable);
        return;
    }
    // The check column of a parameter affects nothing but the panel's colour; a null (-1) looks
    // the same as unticked.
    for (const kelb::CalibrationParameterInfo& info : kelb::calibrationParameters()) {
        if (name == QLatin1String(info.optColumn)) {
            QFrame* panel = mParameters[std::size_t(info.parameter)].panel;
            QPalette palette = panel->palette();
            palette.setColor(QPalette::Window, v == 0 || v == -1 ? kUnvariedColour : kelb::kMoneyGreen);
            panel->setPalette(palette);
            return;
        }
    }
    // Chooses the extra coefficients by calibration option: none for 0, slope for 1 and 2, strain
    // for 3, time for 4, and time with slope for 5 and 6. TANB, SMAX and the edge panels are left
    // to the other rules.
    if (name == QLatin1String(S::SC_SB_CALIB_OPT)) {
        // Also taken for -1, when no option is chosen. Leaving a dynamic option must bring the
        // edge groups back, since the branch for 4 and above hides them, but for rectangular
        // parcels alone.
        if (v < 4) {
            cxGrid6->setVisible(false);
            DBNavigator1->setVisible(false);
            if (minePlan == 0) {
                dbRGVar->setVisible(true);
                showModeGroup();
            }
        }
        if (v == 0) {
            pnlBS->setVisible(false);
            pnlTF->setVisible(false);
            pnlSC->setVisible(false);
        } else if (v == 1 || v == 2) {
            pnlBS->setVisible(false);
            pnlTF->setVisible(false);
            show(pnlSC, true);
        } else if (v == 3) {
            show(pnlBS, true);
            pnlTF->setVisible(false);
            pnlSC->setVisible(false);
        } else if (v == 4) {
            pnlBS->setVisible(false);
            show(pnlTF, true);
            pnlSC->setVisible(false);
        } else if (v == 5 || v == 6) {
            pnlBS->setVisible(false);
            show(pnlTF, true);
            show(pnlSC, true);
        }
        // Dynamic options swap the edge groups for the list of points and its navigator, and move
        // the run and cancel buttons from the final pair to the dynamic pair. enableButton still
        // holds the dynamic pair back until setCommand has given it handlers.
        if (v >= 4) {
            dbRGVar->setVisible(false);
            dbRGMode->setVisible(false);
            enableButton(btnCalibrateFinal, false);
            enableButton(btnCancelCalibrationFinal, false);
            cxGrid6->setVisible(true);
            DBNavigator1->setVisible(true);
            if (predPoints > 0) {
                enableButton(btnCalibrateDynamic, true);
                enableButton(btnCancelCalibrationDynamic, true);
            }
        } else {
            enableButton(btnCalibrateFinal, predPoints > 0);
            enableButton(btnCancelCalibrationFinal, predPoints > 0);
            enableButton(btnCalibrateDynamic, false);
            enableButton(btnCancelCalibrationDynamic, false);
        }
        return;
    }
    if (name == QLatin1String(S::SC_PRED_POINTS_OPT)) {
        const bool scattered = v != 0;
        // A broad first step: every parameter panel follows the point option, and the edge pair is
        // hidden again below. When a scenario is opened, the rules applied afterwards bring the
        // edge pair back for a variable run and drop the coefficients that the option does not
        // use.
        for (const ParameterControls& c : mParameters)
            c.panel->setVisible(scattered);
        if (scattered) {
            pnlEdgeLeft->setVisible(false);
            pnlEdgeRight->setVisible(false);
        }
        // The casts give the braced list one element type, which the loop needs to deduce. Both
        // pairs are enabled here; the rule for the calibration option, applied last, turns one of
        // them off.
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(btnCalibrateFinal),
                                   static_cast<QAbstractButton*>(btnCancelCalibrationFinal),
                                   static_cast<QAbstractButton*>(btnCalibrateDynamic),
                                   static_cast<QAbstractButton*>(btnCancelCalibrationDynamic)})
            enableButton(b, scattered);
        lblNote1->setVisible(scattered);
        lblNote2->setVisible(scattered);
        lblNeedsScatteredPoints->setVisible(!scattered);
        dbRGCalib->setEnabled(scattered);
        DBNavigator2->setEnabled(scattered);
        PageControl1->setTabVisible(PageControl1->indexOf(tabFinal), scattered && mResultPages);
        PageControl1->setTabVisible(PageControl1->indexOf(tabDynamic), scattered && mResultPages);
        return;
    }
    if (name == QLatin1String(S::SC_SB_DEDGE_MODE_OPT)) {
        // A null option reads as West - East, the same as 0.
        relabelEdges(v != 0 && v != -1);
        return;
    }
}

// Adds the units to the captions as they stand, so a second call on the same form would append
// them twice. ProjectUnits must be read first.
void TfrmCalibrate::AppendUnitCaptions() {
    for (QLabel* l : {lblSmaxMin, lblSmaxMax, lblSmaxStep})
        l->setText(l->text() + QStringLiteral(" (%)"));
    // A project unit of 1 selects the second set of captions; any other value falls back to the
    // first, which also keeps the index within the two.
    const int units = ProjectUnits == 1 ? 1 : 0;
    const QString length = mContext.globals.UnitCaptions[std::size_t(units)][0];
    for (QLabel* l : {lblEdgeMinA, lblEdgeMaxA, lblEdgeStepA, lblEdgeMinL, lblEdgeMaxL, lblEdgeStepL,
                      lblEdgeMinR, lblEdgeMaxR, lblEdgeStepR})
        l->setText(l->text() + length);
}

// Recounts the iterations from the texts on screen, posted or not. It does nothing during a
// refresh, when controls and datasets may belong to different scenarios, so whoever ends a refresh
// has to call it again.
void TfrmCalibrate::UpdateRunCount() {
    if (RefreshInProgress)
        return;
    std::array<qint64, kelb::kCalibrationParameterCount> counts;
    std::array<bool, kelb::kCalibrationParameterCount> shown;
    for (int i = 0; i < kelb::kCalibrationParameterCount; ++i) {
        const auto p = CalibrationParameter(i);
        const ParameterControls& c = mParameters[std::size_t(i)];
        // Tested with isHidden so that a panel still counts while another page is in front or the
        // form is not yet shown.
        shown[std::size_t(i)] = !c.panel->isHidden();
        // One is the neutral factor: a parameter that is not varied, or whose texts are not yet
        // numbers, leaves the total unchanged.
        counts[std::size_t(i)] = 1;
        if (!c.check->isChecked())
            continue;
        const auto count =
            kelb::rangeCountFromTexts(p, c.edits[0]->text(), c.edits[1]->text(), c.edits[2]->text());
        if (!count)
            continue; // a text that is no number yet: the label keeps what it showed
        counts[std::size_t(i)] = *count;
        c.count->setText(kelb::countText(*count));
    }
    // Stays empty while no calibration option is selected, so countedParameters can tell that from
    // option 0.
    std::optional<int> option;
    if (dbRGCalib->itemIndex() >= 0)
        option = dbRGCalib->itemIndex();
    const int minePlan = DBRGMinePlan->itemIndex();
    qint64 total = 1;
    // The total multiplies the counts of the parameters that countedParameters picks for this
    // option, mine plan, edge option and set of shown panels. With ranges of 5 and 4 values and
    // the others at 1, it is 1 × 5 × 4 = 20.
    for (CalibrationParameter p :
         kelb::countedParameters(option, minePlan, dbRGVar->itemIndex() > 0 ? 1 : 0, shown))
        total = kelb::countProduct(total, counts[std::size_t(p)]);
    lblCount->setText(QStringLiteral("Iterations: ") + kelb::countText(total));
}

// ---------------------------------------------------------------------------------------------
// Handlers of the options

void TfrmCalibrate::chkCalibClick(CalibrationParameter parameter) {
    const ParameterControls& c = mParameters[std::size_t(parameter)];
    ApplyCalibrationLayout(n(kelb::parameterInfo(parameter).optColumn), c.check->isChecked() ? 1 : 0);
}

// The total is recounted first; the count of an unticked parameter is then cleared here, because
// UpdateRunCount skips it and would leave the old number standing.
void TfrmCalibrate::chkCalibPropertiesChange(CalibrationParameter parameter) {
    UpdateRunCount();
    const ParameterControls& c = mParameters[std::size_t(parameter)];
    if (!c.check->isChecked())
        c.count->clear();
}

// The layout comes before the count, since the count depends on which edge panels are shown.
void TfrmCalibrate::dbRGVarChange() {
    ApplyCalibrationLayout(n(sc::SCENARIOS::SC_SB_DEDGE_VAR_OPT), dbRGVar->itemIndex());
    UpdateRunCount();
}

// Renames the edges without recounting, as the direction changes no range.
void TfrmCalibrate::dbRGModeChange() {
    ApplyCalibrationLayout(n(sc::SCENARIOS::SC_SB_DEDGE_MODE_OPT), dbRGMode->itemIndex());
}

void TfrmCalibrate::dbRGCalibChange() {
    ApplyCalibrationLayout(n(sc::SCENARIOS::SC_SB_CALIB_OPT), dbRGCalib->itemIndex());
    UpdateRunCount();
}

// ---------------------------------------------------------------------------------------------
// The final calibration

void TfrmCalibrate::btnCalibrateFinalClick() {
    if (running())
        return;
    guarded([&] {
        if (!kelb::ScenarioReadyForRun(mContext, *QDD_Grid, *QSC))
            return;
        // Taken before the run, since the refresh afterwards closes QSC and needs the id to find
        // the scenario again.
        const int scenarioId = currentScenarioId();
        CancelFinalCalibration = false;
        // A null option becomes -1 and ends, like the dynamic options 4 to 6, in the message
        // branch, which returns before the scenario is stamped or reloaded.
        const int option = optionValue(QSC->field(n(sc::SCENARIOS::SC_SB_CALIB_OPT)).value());
        bool completed = false;
        if (option >= 0 && option <= 2) {
            completed = RunFinalCalibration(scenarioId);
        } else if (option == 3) {
            mContext.dialogs.showMessage(QStringLiteral("Option not ready yet"));
        } else {
            mContext.log.LogAndShowMessage(QString::fromLatin1(kelb::kMsgNoFinalCalibrationOption));
            return;
        }
        // A connection that went away under the run has been told of; the next command connects
        // again.
        if (mContext.DMMain->RIDEVI.connectionLost())
            return;
        // Every start is recorded in the scenario, whatever became of it; a completed run stamped
        // it with its results.
        if (!completed)
            kelb::StampCalibrationDate(mContext.DMMain->RIDEVI, scenarioId);
        // The datasets still show the rows read before the run; this reads them again and returns
        // to the same scenario.
        refreshAfterCommit([&] { ShowScenarioAgain(scenarioId); });
    });
}

// Reloads everything and puts the list back on the given scenario and, if pointId is not 0, on
// that point. RefreshInProgress stays set through the reload and the moves, and falls at the end
// of the inner block, so that QSCAfterOpen after it can count the runs.
void TfrmCalibrate::ShowScenarioAgain(int scenarioId, int pointId) {
    RefreshInProgress = true;
    {
        const auto reset = qScopeGuard([this] { RefreshInProgress = false; });
        // While refreshing, the datasets a move closed stay closed until opened here.
        const auto reopen = [this] {
            // Masters come before their details here too; those still open are passed over, so the
            // second call reopens just what moving to the point closed.
            for (plat::db::Query* q : {QSC, QRP, QSP, QPP, QPPD, QSBR, QSBRD, QDBR, QDBRD, QSPD_Grid})
                if (!q->active())
                    q->open();
        };
        RefreshCalibrationData();
        // The reload leaves the list on its first opened position, so the details opened there may
        // belong to another scenario. Moving to the wanted one is what makes the reopen below
        // necessary.
        QDD_Grid->locate(n(sc::SCENARIOS::SC_ID), scenarioId);
        reopen();
        // Moving QSP affects its detail QSPD_Grid, hence the second reopen. A point that is no
        // longer found is passed over, and the scenario still shows.
        if (pointId != 0 && QSP->locate(n(sc::SCAT_POINTS::SP_ID), pointId))
            reopen();
    }
    QSCAfterOpen();
    cxGrid1->showCurrent();
    if (pointId != 0)
        cxGrid6->showCurrent();
}

// Runs the calculation with its feedback going to Memo1 and reports how it ended. Returns true for
// a completed run alone; for false the caller stamps the scenario itself, unless the connection
// was lost.
bool TfrmCalibrate::RunFinalCalibration(int scenarioId) {
    kelb::FinalCalibrationOptions options;
    options.verbose = chkVerbose->isChecked();
    options.silent = chkSilent->isChecked();
    // FormShow hides the box unless CfgDebug is set; testing its visibility keeps a tick in a
    // hidden box from turning debug on.
    options.debug = chkdebug->isVisible() && chkdebug->isChecked();
    kelb::FinalCalibrationResult result;
    bool noError = false;
    // The Cancel button is named as one to keep enabled, otherwise the user could not stop the
    // run. The lambda fills result and noError, declared outside it so that they can be read
    // afterwards.
    run({.memo = Memo1, .keepEnabled = {btnCancelCalibrationFinal}}, [&](plat::ui::GuiFeedback& feedback) {
        if (mContext.globals.CfgDebug)
            feedback.setDebugSink(mContext.log.logger());
        streamRunLines(feedback, options.debug);
        noError = guarded([&] {
            result = kelb::RunFinalCalibration(mContext.DMMain->RIDEVI, scenarioId, options, &feedback);
        });
    });
    // When guarded reports an error, result was not assigned and its end says nothing, so it must
    // not be examined.
    if (!noError)
        return false;
    switch (result.end) {
    case kelb::CalibrationEnd::Refused:
        mContext.log.LogAndShowMessage(result.message);
        return false;
    case kelb::CalibrationEnd::Canceled: {
        // The runs finished before the cancel are kept as the count, so a canceled calibration
        // still tells how far it came.
        CalibrationRunCount = result.runs;
        const QString text = QStringLiteral("Calibration for final movements canceled");
        mContext.log.LogAndShowMessage(text);
        Memo1->appendPlainText(text);
        return false;
    }
    // Ends without a message or a change to CalibrationRunCount.
    case kelb::CalibrationEnd::NotRun:
        return false;
    case kelb::CalibrationEnd::Completed:
        break;
    }
    CalibrationRunCount = result.runs;
    mContext.log.LogAndShowMessage(QString::number(result.runs) +
                                   QStringLiteral(" Calibration runs completed"));
    return true;
}

// Sends the run's lines to the memo in batches of kRunLogLines instead of one at a time, which
// spares the window a repaint for each line. With debug on they go to the logger as well.
void TfrmCalibrate::streamRunLines(plat::ui::GuiFeedback& feedback, bool debug) {
    feedback.batchMemoLines(kRunLogLines);
    if (debug)
        feedback.setLineSink(mContext.log.logger());
}

// Sets the form's own flag and asks the running calculation to stop. The click returns at once;
// the outcome is reported by RunFinalCalibration when the calculation ends as Canceled.
void TfrmCalibrate::btnCancelCalibrationFinalClick() {
    CancelFinalCalibration = true;
    cancelRun();
}
