// The profile-function tool: panel inputs, calculation, chart, result table and report.
#include "calibration/profile_function.h"

#include "app/chart_views.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils_forms.h"
#include "app/radio_group.h"
#include "calibration/profile_function_core.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/transaction.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace PF = kelb::schema::PROF_FUNCTION;
namespace PFR = kelb::schema::PROF_FUNCTION_RESULTS;
using kelb::newButton;
using kelb::newCheck;
using kelb::newEdit;
using kelb::newLabel;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

// The order here matters: QPF has to be set before it becomes QPFR's master, QPFR has to exist
// before createToolControls builds the grid on it, and the controls have to exist before their
// labels and signals are used.
TfrmProfileFunc::TfrmProfileFunc(kelb::AppContext& context, QWidget* parent)
    : kelb::CaseListForm(context, kelb::ProfileFunctionCases(), parent) {
    setObjectName(QStringLiteral("frmProfileFunc"));
    QPF = QDetail;
    IBUPF = IBUDetail;
    lblCountPF = lblCount;
    btnCopyPanel = btnCopy;
    btnDelCase = btnDelete;
    connect(btnCopyPanel, &QPushButton::clicked, this, &TfrmProfileFunc::btnCopyPanelClick);
    connect(btnDelCase, &QPushButton::clicked, this, &TfrmProfileFunc::btnDelCaseClick);

    // Follows the current panel through the master source, so moving in the list brings up that
    // panel's rows. The form is its parent and deletes it.
    QPFR = new plat::db::Query(&context.DMMain->IBTransAC1, this);
    QPFR->setObjectName(QStringLiteral("QPFR"));
    QPFR->setSql(kelb::ProfileResultsSql());
    QPFR->setMasterSource(QPF);
    addDetailDataset(QPFR);

    createToolControls();

    using K = kelb::ListColumn::Kind;
    setSummaryColumns(
        {kelb::listColumn(PF::PF_CODE, "Code", K::Text),
         kelb::listColumn(PF::PF_DESCR, "Description", K::Text),
         kelb::listColumn(PF::PF_DATE_CREATED, "Date Created", K::Date),
         kelb::listColumn(PF::PF_DATE_MODIFIED_LAST, "Date Last Modified", K::Date),
         kelb::listColumn(PF::PF_ACTIVE_OPT, "Active", K::Check),
         kelb::listColumn(PF::PF_PANEL_WIDTH, "Panel Width", K::Number),
         kelb::listColumn(PF::PF_PANEL_DEPTH, "Panel Depth", K::Number),
         kelb::listColumn(PF::PF_PANEL_THICKNESS, "Extr. Thickness", K::Number),
         kelb::listColumn(PF::PF_PERCENT_HR, "% HR", K::Number, 1),
         kelb::listColumn(PF::PF_PANEL_TYPE_OPT, "Type", K::Text),
         kelb::listColumn(PF::PF_PREDICTION_MODE_OPT, "Prediction Mode", K::Text),
         kelb::listColumn(PF::PF_ZERO_SUBS_OPT, "Zero Subs Option", K::Check),
         kelb::listColumn(PF::PF_ZERO_SUBS_VALUE, "Zero Value", K::Number),
         kelb::listColumn(PF::PF_ZERO_SUBS_PERCENT, "Percent for Zero Subsidence", K::Number, 1),
         kelb::listColumn(PF::PF_POINT_SPACING_OPT, "Point Spacing Option", K::Text),
         kelb::listColumn(PF::PF_POINT_SPACING, "Point Spacing", K::Number),
         kelb::listColumn(PF::PF_PLOT_DRAW_ANGLE_OPT, "Plot Draw Angle", K::Check)});
    for (QLabel* label : {lblPanelWidth, lblPanelDEpth, lblExtractThick, lblPointSpacing})
        addLengthLabel(label);
    completeForm();

    connect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(); });
    connect(btnShowReport, &QPushButton::clicked, this, [this] { btnShowReportClick(); });
    connect(btnExportData, &QPushButton::clicked, this, [this] { btnExportDataClick(); });
    // reset can arrive with the query closed, when there is nothing to count; the active test
    // leaves the old count standing then.
    connect(QPFR, &plat::db::Query::reset, this, [this] {
        if (QPFR->active())
            guarded([&] { QPFRAfterOpen(); });
    });
    // A cancelled edit shows the stored options again, and their edits follow them.
    connect(QPF, &plat::db::Query::stateChanged, this, [this](plat::db::DataSetState state) {
        if (state == plat::db::DataSetState::Browse)
            applyStoredOptions();
    });
    // Follows the option as it is edited, before anything is posted. The calculation mode has no
    // branch because no edit is enabled or disabled by it.
    bindings()->setChanged([this](const QString& field, const QVariant&) {
        if (field == n(PF::PF_PANEL_TYPE_OPT))
            DBRadioGroup2Change();
        else if (field == n(PF::PF_ZERO_SUBS_OPT))
            DBRadioGroup4Change();
        else if (field == n(PF::PF_POINT_SPACING_OPT))
            cxDBCheckBox2Click();
    });
    cxGrid3->setRunner([this](const std::function<void()>& body) { guarded(body); });
}

TfrmProfileFunc::~TfrmProfileFunc() = default;

// Creates the widgets, lays them out and only then binds them to fields, since the bindings take
// finished controls. It runs once from the constructor and needs QPFR, which the result grid is
// built on.
void TfrmProfileFunc::createToolControls() {
    tsPanelInformation = new QWidget(PageControl1);
    tsPanelInformation->setObjectName(QStringLiteral("tsPanelInformation"));
    QWidget* p = tsPanelInformation;

    lblPanelWidth = newLabel("lblPanelWidth", "Panel Width", p);
    lblPanelDEpth = newLabel("lblPanelDEpth", "Panel Depth", p);
    lblExtractThick = newLabel("lblExtractThick", "Extraction Thickness", p);
    lblPointSpacing = newLabel("lblPointSpacing", "Point Spacing", p);
    DBEdit3 = newEdit("DBEdit3", p);
    DBEdit4 = newEdit("DBEdit4", p);
    DBEdit5 = newEdit("DBEdit5", p);
    DBEdit6 = newEdit("DBEdit6", p);
    DBEdit7 = newEdit("DBEdit7", p);
    DBEdit8 = newEdit("DBEdit8", p);
    DBEdit9 = newEdit("DBEdit9", p);
    DBEdit10 = newEdit("DBEdit10", p);
    // The order of the items is part of the data: SetOptionControls reads index 1 as the choice
    // that needs an extraction ratio. Swapping them would enable DBEdit10 for the wrong type.
    DBRadioGroup2 = new kelb::RadioGroup(
        QStringLiteral("DBRadioGroup2"), QStringLiteral("Panel Type"),
        {QStringLiteral("Longwall"), QStringLiteral("Room-and-Pillar (high extraction)")}, p);
    DBRadioGroup3 = new kelb::RadioGroup(QStringLiteral("DBRadioGroup3"), QStringLiteral("Calculation Mode"),
                                         kelb::ProfileModeItems(), p);
    // Index 0 enables the percent edit DBEdit7 and index 1 the value edit DBEdit8, so these two
    // items have to keep their order as well.
    DBRadioGroup4 =
        new kelb::RadioGroup(QStringLiteral("DBRadioGroup4"), QStringLiteral("Zero Subsidence Definition"),
                             {QStringLiteral("Percent of Smax"), QStringLiteral("Value")}, p);
    cxDBCheckBox1 = newCheck(QStringLiteral("cxDBCheckBox1"), QStringLiteral("Plot Angle of Draw"), p);
    cxDBCheckBox2 = newCheck(QStringLiteral("cxDBCheckBox2"), QStringLiteral("Automatic Point Spacing"), p);
    btnCalculate = newButton(QStringLiteral("btnCalculate"), QStringLiteral("Calculate"), p);

    // Each option stands directly above the edits it switches on or off: the panel type above the
    // extraction ratio, the zero definition above percent and value, the automatic spacing above
    // the spacing.
    auto* inputs = new QFormLayout;
    inputs->addRow(lblPanelWidth, DBEdit3);
    inputs->addRow(lblPanelDEpth, DBEdit4);
    inputs->addRow(lblExtractThick, DBEdit5);
    inputs->addRow(QStringLiteral("Hardrock in Overburden (%)"), DBEdit6);
    inputs->addRow(DBRadioGroup2);
    inputs->addRow(QStringLiteral("Extraction Ratio (%)"), DBEdit10);
    inputs->addRow(DBRadioGroup3);
    inputs->addRow(DBRadioGroup4);
    inputs->addRow(QStringLiteral("Percent of Smax (%)"), DBEdit7);
    inputs->addRow(QStringLiteral("Value"), DBEdit8);
    inputs->addRow(cxDBCheckBox2);
    inputs->addRow(lblPointSpacing, DBEdit9);
    inputs->addRow(cxDBCheckBox1);
    inputs->addRow(btnCalculate);
    for (kelb::RadioGroup* g : {DBRadioGroup2, DBRadioGroup3, DBRadioGroup4})
        g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    PageControl2 = new QTabWidget(p);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    tsGraph = new QWidget(PageControl2);
    tsGraph->setObjectName(QStringLiteral("tsGraph"));
    Chart1 = new QChartView(tsGraph);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    (new QVBoxLayout(tsGraph))->addWidget(Chart1);
    PageControl2->addTab(tsGraph, QStringLiteral("Graph"));

    tsTable = new QWidget(PageControl2);
    tsTable->setObjectName(QStringLiteral("tsTable"));
    cxGrid3 = new kelb::DataSetList(QPFR, QStringLiteral("cxGrid3_QPFR"), tsTable);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    cxGrid3_QPFR = cxGrid3->view();
    using K = kelb::ListColumn::Kind;
    // Kept as a member because btnExportDataClick exports the same columns as the grid shows.
    mResultColumns = {kelb::listColumn(PFR::PFR_DISTANCE, "Distance from Center Line", K::Number),
                      kelb::listColumn(PFR::PFR_SUBSIDENCE, "Subsidence", K::Number)};
    cxGrid3->setColumns(mResultColumns);
    cxGrid3->setGridMode(false);
    lblCountPFR = cxGrid3->addCountLabel(QStringLiteral("lblCountPFR"));
    btnExportData = newButton(QStringLiteral("btnExportData"), QStringLiteral("Export"), tsTable);
    {
        auto* l = new QVBoxLayout(tsTable);
        l->addWidget(cxGrid3, 1);
        l->addWidget(btnExportData, 0, Qt::AlignLeft);
    }
    PageControl2->addTab(tsTable, QStringLiteral("Table"));

    tsReport = new QWidget(PageControl2);
    tsReport->setObjectName(QStringLiteral("tsReport"));
    Memo1 = new QPlainTextEdit(tsReport);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Without wrapping and with a fixed-width font, any report text lined up with spaces stays
    // lined up.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFont(QStringLiteral("Monospace")));
    btnShowReport = newButton(QStringLiteral("btnShowReport"), QStringLiteral("Show Report"), tsReport);
    {
        auto* l = new QVBoxLayout(tsReport);
        l->addWidget(Memo1, 1);
        l->addWidget(btnShowReport, 0, Qt::AlignLeft);
    }
    PageControl2->addTab(tsReport, QStringLiteral("Report"));

    auto* page = new QHBoxLayout(p);
    auto* left = new QVBoxLayout;
    left->addLayout(inputs);
    left->addStretch();
    page->addLayout(left);
    page->addWidget(PageControl2, 1);
    insertPage(tsPanelInformation, QStringLiteral("Panel Information"));

    kelb::FieldBindings* b = bindings();
    b->addNumber(DBEdit3, n(PF::PF_PANEL_WIDTH), 2);
    b->addNumber(DBEdit4, n(PF::PF_PANEL_DEPTH), 2);
    b->addNumber(DBEdit5, n(PF::PF_PANEL_THICKNESS), 2);
    b->addNumber(DBEdit6, n(PF::PF_PERCENT_HR), 2);
    b->addChoice(DBRadioGroup2->buttonGroup(), n(PF::PF_PANEL_TYPE_OPT));
    b->addNumber(DBEdit10, n(PF::PF_EXTR_RATIO), 2);
    b->addChoice(DBRadioGroup3->buttonGroup(), n(PF::PF_PREDICTION_MODE_OPT));
    b->addChoice(DBRadioGroup4->buttonGroup(), n(PF::PF_ZERO_SUBS_OPT));
    b->addNumber(DBEdit7, n(PF::PF_ZERO_SUBS_PERCENT), 1);
    b->addNumber(DBEdit8, n(PF::PF_ZERO_SUBS_VALUE), 2);
    b->addCheck(cxDBCheckBox2, n(PF::PF_POINT_SPACING_OPT));
    b->addNumber(DBEdit9, n(PF::PF_POINT_SPACING), 2);
    b->addCheck(cxDBCheckBox1, n(PF::PF_PLOT_DRAW_ANGLE_OPT));
}

// Empties the report when the form is shown, so that text from an earlier calculation doesn't
// stand beside another case.
void TfrmProfileFunc::formShown() {
    Memo1->clear();
}

// ---------------------------------------------------------------------------------------------
// Option controls

void TfrmProfileFunc::SetOptionControls(const QString& columnName, const QVariant& value) {
    const QString name = columnName.toUpper();
    // toInt would turn a null into 0 and read it as a real choice; leaving here keeps the edits as
    // they are.
    if (value.isNull() || !value.isValid())
        return;
    const int v = value.toInt();
    if (name == n(PF::PF_PANEL_TYPE_OPT)) {
        // A number other than 0 or 1, such as -1 for no selection, also changes nothing.
        if (v == 0 || v == 1)
            DBEdit10->setEnabled(v == 1);
    } else if (name == n(PF::PF_ZERO_SUBS_OPT)) {
        if (v == 0 || v == 1) {
            DBEdit7->setEnabled(v == 0);
            DBEdit8->setEnabled(v == 1);
        }
    } else if (name == n(PF::PF_POINT_SPACING_OPT)) {
        // The sense is reversed here: 1 means automatic spacing, so the edit opens at 0.
        if (v == 0 || v == 1)
            DBEdit9->setEnabled(v == 0);
    }
}

void TfrmProfileFunc::DBRadioGroup2Change() {
    SetOptionControls(n(PF::PF_PANEL_TYPE_OPT), DBRadioGroup2->itemIndex());
}

void TfrmProfileFunc::DBRadioGroup4Change() {
    SetOptionControls(n(PF::PF_ZERO_SUBS_OPT), DBRadioGroup4->itemIndex());
}

void TfrmProfileFunc::cxDBCheckBox2Click() {
    SetOptionControls(n(PF::PF_POINT_SPACING_OPT), cxDBCheckBox2->isChecked() ? 1 : 0);
}

// The way back from an edit: reads the options from the dataset, not from the controls. An empty
// or closed QPF is left alone since there is no row to read.
void TfrmProfileFunc::applyStoredOptions() {
    if (!QPF->active() || QPF->isEmpty())
        return;
    for (const char* option : {PF::PF_PANEL_TYPE_OPT, PF::PF_ZERO_SUBS_OPT, PF::PF_POINT_SPACING_OPT})
        SetOptionControls(n(option), QPF->field(n(option)).value());
}

void TfrmProfileFunc::QPFAfterOpen() {
    // The panel reopens as the list moves, and its closing closed the profile below it, which the
    // dataset layer does not open again: the table would go on showing nothing under the last count.
    if (!QPFR->active())
        QPFR->open();
    // The new panel may have other options and another profile, so the enabled edits and the chart
    // are both brought up to date.
    applyStoredOptions();
    PlotProfile();
}

// Called from the reset signal, so each reopening, such as the one after a calculation, updates
// the count without a call of its own.
void TfrmProfileFunc::QPFRAfterOpen() {
    lblCountPFR->setText(QString::number(QPFR->recordCount()));
}

// ---------------------------------------------------------------------------------------------
// Calculation, report, chart, export

void TfrmProfileFunc::btnCalculateClick() {
    // Posts the edits, calculates, refreshes the table and chart, then writes the report. A return
    // in here leaves only the lambda, but nothing follows guarded, so the click ends there.
    guarded([&] {
        if (!casesListed())
            return;
        // The profile is stored with the inputs it was calculated from.
        postPendingEdit();
        kelb::AppContext& c = context();
        // Gets the case's key, not the values in the edits, so it depends on the post above having
        // gone through.
        const kelb::ProfileRun run =
            kelb::RunProfileFunction(c.DMMain->RIDEVI, currentCaseKey(), c.globals.CurrentProjectID);
        // A refused calculation leaves the table, chart and report as they were; none of the steps
        // below runs.
        if (!run.calculation.refusal.isEmpty()) {
            c.log.LogAndShowMessage(run.calculation.refusal);
            return;
        }
        // QPFR is closed and opened again because the rows it holds were fetched before the
        // calculation; the reopening also renews the count through the reset handler.
        refreshAfterCommit([&] {
            QPFR->close();
            QPFR->open();
            PlotProfile();
        });
        Memo1->clear();
        // Written from the values the run returned rather than read back, with the units taken
        // from the run's own input.
        const QStringList lines = kelb::ProfileReport(run.input, run.calculation,
                                                      kelb::CaseLengthSuffix(c.globals, run.input.units));
        for (const QString& line : lines)
            Memo1->appendPlainText(line);
    });
}

// Showing the report repeats the whole calculation, including the posting of pending edits and the
// refresh of table and chart, because the text is built only from a fresh run.
void TfrmProfileFunc::btnShowReportClick() {
    btnCalculateClick();
}

void TfrmProfileFunc::btnExportDataClick() {
    guarded([&] {
        if (casesListed())
            exportDataset(*QPFR, exportColumns(mResultColumns));
    });
}

void TfrmProfileFunc::PlotProfile() {
    QChart* chart = Chart1->chart();
    // Needs a current row in both the list and the panel; without one the old curve must not stay
    // on screen, so the chart is emptied.
    if (!QDD_Grid->active() || QDD_Grid->isEmpty() || !QPF->active() || QPF->isEmpty()) {
        chart->removeAllSeries();
        // removeAxis hands the axis over to the caller, so it has to be deleted here or it would
        // leak. axes() returns a list of its own, which the removal doesn't disturb.
        for (QAbstractAxis* axis : chart->axes()) {
            chart->removeAxis(axis);
            delete axis;
        }
        return;
    }
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);

    const QString U = kelb::CaseLengthSuffix(context().globals, QPF->field(n(PF::PF_UNITS)).asInteger());
    kelb::ProfileChartData data;
    {
        // The block ends the read snapshot before the chart is built; data is declared outside it
        // to outlive it.
        plat::db::ReadSnapshot read(context().DMMain->RIDEVI);
        data = kelb::LoadProfileChart(read.transaction(), currentCaseKey());
    }
    // The curve is measured from the panel's centre line, so the panel edge lies at half the
    // width: a width of 240 puts it at 120.
    const double halfWidth = QPF->field(n(PF::PF_PANEL_WIDTH)).asDouble() / 2.0;
    kelb::ApplyChartContent(Chart1, kelb::BuildProfileChart(data, halfWidth, U));
}
