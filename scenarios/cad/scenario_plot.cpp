// The "Scenario Plot" page: its options, the plot of the current scenario, its view and export.
#include "scenarios/cad/scenario_plot.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/kelb_context.h"
#include "app/radio_group.h"
#include "platform/db/query.h"
#include "platform/ui/cad_view.h"
#include "scenarios/cad/drawing_views.h"
#include "scenarios/cad/scenario_drawing_core.h"
#include "scenarios/cad/scenario_plot_core.h"
#include "scenarios/scenarios.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kelb {

namespace sp = kelb::scenario_plot;
namespace sc = kelb::schema;

namespace {

// Runs the page where the user sets plot options, plots the current scenario and exports the
// picture. A plot goes in stages: pending edits are settled, the options and stored records are
// read into plain values on the GUI thread, a worker builds the drawing from those values, and the
// view receives it. The view's change signal then keeps mCADImageScenarioMap in step. The cursor
// read-out and the plot's progress share one status bar, so the read-out is disconnected while a
// plot runs. Moving to another scenario clears the view.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, bool checked = false) {
    auto* b = new QCheckBox(s(caption), parent);
    b->setObjectName(s(name));
    b->setChecked(checked);
    return b;
}

QSpinBox* spinEdit(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* e = new QSpinBox(parent);
    e->setObjectName(s(name));
    e->setRange(minimum, maximum);
    e->setValue(value);
    return e;
}

// A closed query counts as having no rows, and is tested first so that isEmpty() is asked of an
// open one only.
bool hasRows(plat::db::Query* list) {
    return list->active() && !list->isEmpty();
}

} // namespace

ScenarioPlotPage::ScenarioPlotPage(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(QStringLiteral("ScenarioPlotPage"));
    // Must come before the connections below, which use the widgets it creates.
    createControls();
    connect(DNScenarioMap, &plat::ui::CadView::drawingChanged, this,
            [this] { DNScenarioMapPictureChange(); });
    attachReadout();
    connect(&form, &TfrmScenarios::scenarioScrolled, this, [this] { clearPlot(); });
    // The code angle follows "Plot Codes" however it is ticked; "Plot Not Active" runs the same.
    connect(chkPlotCodes, &QCheckBox::toggled, this, [this] { chkPlotCodesClick(); });
    connect(chkPlotNotActive, &QCheckBox::clicked, this, [this] { chkPlotCodesClick(); });
    form.enableCommand(form.btnPlotScenario, [this] { btnPlotScenarioClick(); });
    form.enableCommand(btnExportPlot, [this] { btnExportPlotClick(); });
    // The box starts unticked and toggled has not fired yet, so this call gives the angle controls
    // their matching disabled state.
    chkPlotCodesClick();
}

ScenarioPlotPage* ScenarioPlotPage::of(TfrmScenarios& form) {
    // Relies on the object name and the parent set in the constructor; the answer is null when the
    // form has no such page.
    return form.findChild<ScenarioPlotPage*>(QStringLiteral("ScenarioPlotPage"), Qt::FindDirectChildrenOnly);
}

void ScenarioPlotPage::createControls() {
    QWidget* page = mForm.tsScenarioPlot;
    QVBoxLayout* layout = mForm.pageLayout(page);
    auto* options = new QWidget(page);
    options->setObjectName(QStringLiteral("pnlPlotOptions"));
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    RGPlotOptions = new RadioGroup(
        QStringLiteral("RGPlotOptions"), QStringLiteral("Plot Options (1)"),
        {QStringLiteral("Mine Plan"), QStringLiteral("Prediction Points"), QStringLiteral("Both")}, options);
    RGPlotOptions->setItemIndex(int(sp::PlotWhat::Both));
    row->addWidget(RGPlotOptions);

    auto* sizes = new QVBoxLayout;
    auto* radius = new QHBoxLayout;
    radius->addWidget(new QLabel(QStringLiteral("Point Radius"), options));
    cxSpinEdit1 = spinEdit(options, "cxSpinEdit1", 1, 1000000, 10);
    radius->addWidget(cxSpinEdit1);
    sizes->addLayout(radius);
    chkPlotCodes = checkBox(options, "chkPlotCodes", "Plot Codes");
    sizes->addWidget(chkPlotCodes);
    auto* angle = new QHBoxLayout;
    lblCodeAngle = new QLabel(QStringLiteral("Code Angle"), options);
    lblCodeAngle->setObjectName(QStringLiteral("lblCodeAngle"));
    angle->addWidget(lblCodeAngle);
    cxSpinEdit2 = spinEdit(options, "cxSpinEdit2", 0, 90, 45);
    angle->addWidget(cxSpinEdit2);
    sizes->addLayout(angle);
    row->addLayout(sizes);

    auto* flags = new QVBoxLayout;
    chkPlotLegend = checkBox(options, "chkPlotLegend", "Plot Legend");
    chkPlotNotActive = checkBox(options, "chkPlotNotActive", "Plot Not Active");
    chkShowLog = checkBox(options, "chkShowLog", "Show Details in Log", true);
    flags->addWidget(chkPlotLegend);
    flags->addWidget(chkPlotNotActive);
    flags->addWidget(chkShowLog);
    row->addLayout(flags);
    btnExportPlot = new QPushButton(QStringLiteral("Export Scenario Plot "), options);
    btnExportPlot->setObjectName(QStringLiteral("btnExportPlot"));
    row->addWidget(btnExportPlot, 0, Qt::AlignTop);
    row->addStretch();
    // Inserting at the index of ScrollBox2 puts the options directly above the drawing area.
    layout->insertWidget(layout->indexOf(mForm.ScrollBox2), options);

    // StatusBar2 is filled through the reference argument, so nothing may use it before this call.
    DNScenarioMap = createDrawingView(mForm.ScrollBox2, QStringLiteral("DNScenarioMap"),
                                      QStringLiteral("StatusBar2"), StatusBar2);
}

void ScenarioPlotPage::attachReadout() {
    // The handle is kept so that a plot can disconnect just this connection. Calling this while
    // still connected would run the handler twice per move and lose the first handle.
    mReadout = connect(DNScenarioMap, &plat::ui::CadView::cursorMoved, this,
                       [this](double x, double y, double z) { DNScenarioMapMouseMove(x, y, z); });
}

void ScenarioPlotPage::clearPlot() {
    DNScenarioMap->clearDrawing();
}

void ScenarioPlotPage::chkPlotCodesClick() {
    const bool codes = chkPlotCodes->isChecked();
    lblCodeAngle->setEnabled(codes);
    cxSpinEdit2->setEnabled(codes);
}

void ScenarioPlotPage::btnPlotScenarioClick() {
    TfrmScenarios& f = mForm;
    AppContext& c = f.context();
    if (!f.scenarioListed() || !f.notEditing({f.QSC}))
        return;
    // What the plot reads is what is stored: the panel's pending edit (its "Plot Advancing Steps"
    // among them) is posted first; other records being edited refuse the plot.
    if (hasRows(f.QRP_Grid) && !f.postRecord(f.QRP))
        return;
    if (hasRows(f.QPP_Grid) && !f.notEditing({f.QPP, f.QPPD}))
        return;
    if (hasRows(f.QSP_grid) && !f.notEditing({f.QSP}))
        return;
    if (hasRows(f.QGP_Grid) && !f.notEditing({f.QGP}))
        return;

    sp::PlotOptions options;
    // An index outside the three choices is pulled to the nearest one: -1 becomes 0, the "Mine
    // Plan" entry.
    options.what = sp::PlotWhat(std::clamp(RGPlotOptions->itemIndex(), 0, 2));
    options.pointRadius = cxSpinEdit1->value();
    options.plotCodes = chkPlotCodes->isChecked();
    options.codeAngle = cxSpinEdit2->value();
    options.legend = chkPlotLegend->isChecked();
    options.notActive = chkPlotNotActive->isChecked();
    options.surfaceGrid = f.chkPlotSurfGrid->isChecked();
    options.showLog = chkShowLog->isChecked();
    // The column count comes from the grid list's current row; without rows or a current row it is
    // 0.
    const int columns = hasRows(f.QGP_Grid) && f.QGP_Grid->recNo() >= 0
                            ? f.QGP_Grid->field(s(sc::GRID_POINTS::GP_GRID_COLUMNS)).asInteger()
                            : 0;
    // Everything the plot needs from the database is read here, because the work given to
    // runOffGuiThread must not touch it.
    const sp::PlotInput input = sp::readPlotInput(c.DMMain->RIDEVI, f.currentRecords().SC_ID, columns);
    if (const auto refusal = sp::plotRefusal(input, options)) {
        c.log.LogAndShowMessage(*refusal);
        return;
    }

    // The read-out rests while the plot is made; the view shows the previous plot meanwhile.
    disconnect(mReadout);
    // Reconnects the read-out on every way out, including an exception rethrown by
    // runOffGuiThread. It is declared after the disconnect, so the earlier returns never connect a
    // second time.
    struct Reattach {
        ScenarioPlotPage* page;
        ~Reattach() { page->attachReadout(); }
    } reattach{this};

    // The progress lines come from the worker; the memo takes them on the GUI thread, in order.
    sp::PlotResult result;
    // The lambda may hold references to these locals because the worker is joined before the call
    // returns or throws. On a throw the lines below are skipped and the view keeps its previous
    // plot.
    runOffGuiThread(
        &f, StatusBar2, QStringLiteral("Plotting scenario %1").arg(input.code),
        [&](plat::Feedback& feedback) { result = sp::buildScenarioPlot(input, options, &feedback); }, {},
        f.memPlotProgress);
    // The totals are added after the run has passed on its last progress lines, so they end the
    // log.
    for (const QString& line : result.totals)
        f.memPlotProgress->appendPlainText(line);
    DNScenarioMap->setDrawing(result.drawing);
}

void ScenarioPlotPage::btnExportPlotClick() {
    // A missing drawing needs no check here: exportDrawing shows its message and stops.
    exportDrawing(mForm.context(), &mForm, StatusBar2, CADImageScenarioMap());
}

void ScenarioPlotPage::DNScenarioMapPictureChange() {
    // A signal for the drawing already held changes nothing.
    if (DNScenarioMap->drawing() == mCADImageScenarioMap)
        return;
    mCADImageScenarioMap = DNScenarioMap->drawing();
}

void ScenarioPlotPage::DNScenarioMapMouseMove(double x, double y, double z) {
    StatusBar2->showMessage(scenario_drawing::cursorReadout(x, y, z));
}

} // namespace kelb
