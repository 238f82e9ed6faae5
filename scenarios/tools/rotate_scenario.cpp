// "Rotate Scenario".
#include "scenarios/tools/rotate_scenario.h"

#include "app/ErrorH.h"
#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/radio_group.h"
#include "platform/ui/window_size.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/cad_view.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/tools/tool_drawings.h"
#include "scenarios/cad/scenario_drawing_core.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace rs = kelb::rotate_scenario;

namespace {

// The bytes are taken as Latin-1, so a literal with a character outside ASCII, stored as UTF-8,
// would show as several wrong characters.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Two decimals for the grid cells, for example 1234.567 as 1234.57. The rounding stays in the
// display: the rotation works on the vertices in mInput, not on the cell texts.
QString number(double value) {
    return plat::format::format(u"%.2f", {value});
}

} // namespace

TfrmRotateScenario::TfrmRotateScenario(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {
    setObjectName(s("frmRotateScenario"));
    setWindowTitle(s(rs::kCaption));
    kelb::setHelpContext(this, 1212);
    // The controls must exist before the connections below, which dereference their pointers.
    createControls();
    connect(btnPlotScenario, &QPushButton::clicked, this, [this] { btnPlotScenarioClick(); });
    connect(btnRotate, &QPushButton::clicked, this, [this] { btnRotateClick(); });
    connect(btnSaveNewScenario, &QPushButton::clicked, this, [this] { btnSaveNewScenarioClick(); });
    using Nav = kelb::DataSetNavigator;
    // The handlers move mParcel by index and stop at the ends rather than wrapping. With three
    // parcels, Next at index 2 gives min(2, 3) = 2 and Prior at index 0 gives max(0, -1) = 0.
    DBNavigator1->setHandler(Nav::First, [this] { selectParcel(0); });
    DBNavigator1->setHandler(Nav::Prior, [this] { selectParcel(std::max(0, mParcel - 1)); });
    DBNavigator1->setHandler(Nav::Next,
                             [this] { selectParcel(std::min(int(mInput.parcels.size()) - 1, mParcel + 1)); });
    // The size is cast to int before 1 is taken off. An empty list therefore gives -1, which
    // stands for no parcel, where unsigned arithmetic would wrap to a huge number.
    DBNavigator1->setHandler(Nav::Last, [this] { selectParcel(int(mInput.parcels.size()) - 1); });
    RGDir->onClick = [this](int) { RGDirClick(); };
    // cellPressed comes from the mouse only. A row selected by code does not emit it, so such a
    // selection draws no reference by itself.
    connect(cxGrid7, &QTableWidget::cellPressed, this, [this](int, int) { cxGrid7MouseDown(); });
    FormCreate();
}

TfrmRotateScenario::~TfrmRotateScenario() = default;

void TfrmRotateScenario::createControls() {
    plat::ui::openAtDesignSize(*this, QSize(1000, 700));
    auto* layout = new QHBoxLayout(this);
    auto* side = new QWidget(this);
    side->setObjectName(s("pnlRotateOptions"));
    auto* sl = new QVBoxLayout(side);

    // The order of the entries is part of the logic: btnPlotScenarioClick casts the chosen index
    // straight to PlotWhat, so reordering the texts would change what gets plotted.
    RGPlotOptions = new kelb::RadioGroup(s("RGPlotOptions"), s("Plot Options"),
                                         {s("Mine Plan"), s("Prediction Points"), s("Both")}, side);
    RGPlotOptions->setItemIndex(2);
    sl->addWidget(RGPlotOptions);
    auto* size = new QHBoxLayout;
    size->addWidget(new QLabel(s("Point Size"), side));
    cxSpinEdit1 = new QSpinBox(side);
    cxSpinEdit1->setObjectName(s("cxSpinEdit1"));
    // The lower limit keeps pointSize() at 1 or more, so the drawing code gets no zero or negative
    // size.
    cxSpinEdit1->setRange(1, 1000000);
    cxSpinEdit1->setValue(10);
    size->addWidget(cxSpinEdit1);
    sl->addLayout(size);
    btnPlotScenario = kelb::newButton(s("btnPlotScenario"), s("Plot Original Scenario"), side);
    sl->addWidget(btnPlotScenario);

    auto* nav = new QHBoxLayout;
    nav->addWidget(new QLabel(s("Panel"), side));
    DBEdit9 = new QLineEdit(side);
    DBEdit9->setObjectName(s("DBEdit9"));
    DBEdit9->setReadOnly(true);
    nav->addWidget(DBEdit9);
    // The parcels are the form's own list, so the navigator moves through them by its handlers.
    DBNavigator1 = new kelb::DataSetNavigator(nullptr, kelb::DataSetNavigator::kMoveButtons, s("btn"), side);
    DBNavigator1->setObjectName(s("DBNavigator1"));
    // The buttons stay together beside the code; the code takes the room.
    DBNavigator1->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    btnFirst = DBNavigator1->button(kelb::DataSetNavigator::First);
    btnPrior = DBNavigator1->button(kelb::DataSetNavigator::Prior);
    btnNext = DBNavigator1->button(kelb::DataSetNavigator::Next);
    btnLast = DBNavigator1->button(kelb::DataSetNavigator::Last);
    nav->addWidget(DBNavigator1);
    sl->addLayout(nav);

    cxGrid7 = new QTableWidget(0, 5, side);
    cxGrid7->setObjectName(s("cxGrid7"));
    cxGrid7->setHorizontalHeaderLabels({s("Order"), s("X Coord"), s("Y Coord"), s("Z Coord"), s("Active")});
    cxGrid7->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows and single selection together mean that all selected cells lie in one row.
    // vertexIndex() relies on this when it looks at the first selected cell alone.
    cxGrid7->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid7->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid7->verticalHeader()->setVisible(false);
    kelb::applySelectedRowColour(cxGrid7);
    sl->addWidget(cxGrid7, 1);

    // As with the plot options, the position counts: the index is cast to rs::Direction, so West,
    // East, South and North must stay in that enum's order.
    RGDir = new kelb::RadioGroup(s("RGDir"), s("Rotate Options (1)"),
                                 {s("West"), s("East"), s("South"), s("North")}, side);
    RGDir->setItemIndex(0);
    sl->addWidget(RGDir);
    auto* options2 = new QGroupBox(s("Rotate Options (2)"), side);
    options2->setObjectName(s("grpRotateOptions2"));
    auto* o2 = new QVBoxLayout(options2);
    chkRotateAll = new QCheckBox(s("Rotate All Panels"), options2);
    chkRotateAll->setObjectName(s("chkRotateAll"));
    o2->addWidget(chkRotateAll);
    sl->addWidget(options2);
    btnRotate = kelb::newButton(s("btnRotate"), s("Rotate Scenario"), side);
    btnSaveNewScenario = kelb::newButton(s("btnSaveNewScenario"), s("Save as NEW Scenario"), side);
    sl->addWidget(btnRotate);
    sl->addWidget(btnSaveNewScenario);
    layout->addWidget(side);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(s("PageControl1"));
    tabDrawing = new QWidget(PageControl1);
    tabDrawing->setObjectName(s("tabDrawing"));
    auto* dl = new QVBoxLayout(tabDrawing);
    dl->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QWidget(tabDrawing);
    ScrollBox1->setObjectName(s("ScrollBox1"));
    auto* host = new QVBoxLayout(ScrollBox1);
    host->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(ScrollBox1);
    // The view builds the map and its status bar inside ScrollBox1. DNDBMap and StatusBar1 are
    // only shortcuts to its parts, so it has to be created before they are set.
    mMap = new kelb::ToolDrawingView(ScrollBox1, s("DNDBMap"), s("StatusBar1"));
    DNDBMap = mMap->view();
    StatusBar1 = mMap->statusBar();
    PageControl1->addTab(tabDrawing, s("Drawing"));
    tabProgressLog = new QWidget(PageControl1);
    tabProgressLog->setObjectName(s("tabProgressLog"));
    auto* ll = new QVBoxLayout(tabProgressLog);
    Memo1 = new QPlainTextEdit(tabProgressLog);
    Memo1->setObjectName(s("Memo1"));
    Memo1->setReadOnly(true);
    ll->addWidget(Memo1);
    // The log page is added in every case. FormShow hides or shows its tab, while Memo1 goes on
    // taking lines even when the tab is hidden.
    PageControl1->addTab(tabProgressLog, s("Progress Log"));
    layout->addWidget(PageControl1, 1);
}

void TfrmRotateScenario::FormCreate() {
    installHelp();
    // The size set in createControls becomes the smallest one, so this has to run after the
    // controls are built.
    setMinimumSize(size());
}

void TfrmRotateScenario::FormShow() {
    Memo1->clear();
    PageControl1->setCurrentWidget(tabDrawing);
    // The tab is looked up by its widget, so the call keeps working if pages are added or moved.
    PageControl1->setTabVisible(PageControl1->indexOf(tabProgressLog), mContext.globals.CfgDebug);
    // The input is emptied first, so a failed read leaves no parcels of an earlier scenario
    // behind, and btnPlotScenarioClick finds scenario id 0 and reports it.
    mInput = {};
    try {
        mInput = rs::readInput(mContext.DMMain->RIDEVI, mContext.globals.CurrentScenarioID);
    } catch (const plat::DbError&) {
        // Database errors are passed on to the caller. Caught ahead of the general handler, they
        // are not reduced to a line in the debug log.
        throw;
    } catch (const plat::Error& e) {
        // No scenario to work on: the plot says so (standard message 4).
        mContext.log.WriteDebugLog(e.message());
    }
    setWindowTitle(s(rs::kCaption) + s("-Scenario: ") + mInput.code);
    selectParcel(mInput.parcels.empty() ? -1 : 0);
}

// An index outside the list, such as -1 for no parcel, is accepted: the code field and the vertex
// grid are then left empty. The drawing and mRotation are not touched here.
void TfrmRotateScenario::selectParcel(int index) {
    mParcel = index;
    DBEdit9->setText(index >= 0 && index < int(mInput.parcels.size())
                         ? mInput.parcels[std::size_t(index)].code
                         : QString());
    fillVertexGrid();
}

// Grid row r shows p.vertices[r]. The other methods use the selected row directly as a vertex
// index, so sorting the grid or skipping a vertex here would make them pick the wrong one.
void TfrmRotateScenario::fillVertexGrid() {
    cxGrid7->setRowCount(0);
    if (mParcel < 0 || mParcel >= int(mInput.parcels.size()))
        return;
    const rs::Parcel& p = mInput.parcels[std::size_t(mParcel)];
    cxGrid7->setRowCount(int(p.vertices.size()));
    for (int r = 0; r < int(p.vertices.size()); ++r) {
        const rs::Vertex& v = p.vertices[std::size_t(r)];
        const QStringList cells{QString::number(v.order), number(v.x), number(v.y), number(v.z), s("1")};
        for (int c = 0; c < cells.size(); ++c)
            cxGrid7->setItem(r, c, new QTableWidgetItem(cells[c]));
        // The list holds the active vertices only.
        kelb::colourActiveCell(cxGrid7->item(r, 4), 1);
    }
    // The first vertex is preselected, so a reference vertex is available as soon as a parcel with
    // vertices is shown. The reference itself is drawn only on a mouse press or a change of
    // direction.
    if (!p.vertices.empty())
        cxGrid7->selectRow(0);
}

// The selected row as an index into the current parcel's vertices, or -1 when nothing is selected.
// Callers must test for -1 before indexing.
int TfrmRotateScenario::vertexIndex() const {
    const QList<QTableWidgetItem*> selected = cxGrid7->selectedItems();
    return selected.isEmpty() ? -1 : selected.front()->row();
}

// Selects a vertex from code with the effect of a mouse press. The handler is called explicitly
// because selectRow does not emit cellPressed.
void TfrmRotateScenario::selectVertex(int index) {
    cxGrid7->selectRow(index);
    cxGrid7MouseDown();
}

double TfrmRotateScenario::pointSize() const {
    return cxSpinEdit1->value();
}

void TfrmRotateScenario::memo(const QString& line) {
    Memo1->appendPlainText(line);
}

// Runs a drawing step with a feedback that writes to Memo1. The step gets a feedback in either
// case; the debug setting only decides whether its debug lines are shown.
void TfrmRotateScenario::traceInMemo(const std::function<void(plat::Feedback* trace)>& step) {
    run({.memo = Memo1, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump}, [&](plat::ui::GuiFeedback& trace) {
        // The clearing's trace is one line an entity: written only where it can be read.
        if (mContext.globals.CfgDebug)
            trace.showDebugLines();
        step(&trace);
    });
}

void TfrmRotateScenario::btnPlotScenarioClick() {
    guarded([&] {
        // Id 0 is what FormShow leaves when the scenario could not be read.
        if (mInput.scenarioId == 0) {
            kelb::ShowStandardMessage(mContext.dialogs, 4, s("Scenario"));
            return;
        }
        PageControl1->setCurrentWidget(tabDrawing);
        plat::ui::WaitCursor wait;
        // The parcel is remembered by id because the list is about to be read again and its
        // positions may shift. If parcel 7 stood at index 2 and one before it has gone, the loop
        // below finds it at index 1.
        const int selected = mParcel >= 0 && mParcel < int(mInput.parcels.size())
                                 ? mInput.parcels[std::size_t(mParcel)].id
                                 : 0;
        mInput = rs::readInput(mContext.DMMain->RIDEVI, mInput.scenarioId);
        // The clamp keeps the cast within the three choices: an index of -1, for no choice, would
        // become 0, the mine plan.
        rs::OriginalPlot plot = rs::plotOriginalScenario(
            mInput, kelb::scenario_plot::PlotWhat(std::clamp(RGPlotOptions->itemIndex(), 0, 2)), pointSize());
        // The extent is kept for ShowRotationReference, which passes it on with each reference it
        // draws.
        mExtent = plot.extent;
        // The new drawing shows the plan unturned, so a rotation computed earlier must not reach
        // planSave any more.
        mRotation.reset();
        // Falls back to the first parcel when the remembered one is no longer in the list, or to
        // -1 when the list is empty.
        int again = mInput.parcels.empty() ? -1 : 0;
        for (int i = 0; i < int(mInput.parcels.size()); ++i)
            if (mInput.parcels[std::size_t(i)].id == selected)
                again = i;
        selectParcel(again);
        DNDBMap->setDrawing(plot.drawing);
    });
}

void TfrmRotateScenario::RGDirClick() {
    ShowRotationReference();
}

void TfrmRotateScenario::cxGrid7MouseDown() {
    ShowRotationReference();
}

// Draws the edge from the selected vertex to the next one, with the chosen direction, into the
// existing drawing. It returns silently when there is no plot, parcel or vertex, because it also
// runs on plain clicks in the grid made before the first plot.
void TfrmRotateScenario::ShowRotationReference() {
    guarded([&] {
        if (!mMap->drawing() || mParcel < 0 || vertexIndex() < 0)
            return;
        Memo1->clear();
        const rs::Parcel& p = mInput.parcels[std::size_t(mParcel)];
        const rs::Vertex& a = p.vertices[std::size_t(vertexIndex())];
        // nextVertex supplies the other end of the edge, so this method needs no rule of its own
        // for what follows the last row.
        const rs::Vertex& b = p.vertices[std::size_t(rs::nextVertex(p, vertexIndex()))];
        traceInMemo([&](plat::Feedback* trace) {
            rs::showRotationReference(*mMap->drawing(), {a.x, a.y}, {b.x, b.y},
                                      rs::Direction(std::clamp(RGDir->itemIndex(), 0, 3)), mExtent,
                                      pointSize(), trace);
        });
        // The reference replaces the turned plan in the drawing.
        mRotation.reset();
        DNDBMap->refresh();
    });
}

void TfrmRotateScenario::btnRotateClick() {
    guarded([&] {
        // The turned plan is drawn into the plotted drawing, so a plot has to come first. Unlike
        // ShowRotationReference, each missing condition is reported, since the user asked for the
        // rotation.
        if (!mMap->drawing()) {
            mContext.dialogs.showMessage(s(rs::kMsgNoPlot));
            return;
        }
        if (mParcel < 0) {
            kelb::ShowStandardMessage(mContext.dialogs, 4, s("Polygonal Plan"));
            return;
        }
        if (vertexIndex() < 0) {
            mContext.dialogs.showMessage(s("Select the vertex of parcel %1 at which the edge to turn starts.")
                                             .arg(mInput.parcels[std::size_t(mParcel)].code));
            return;
        }
        plat::ui::WaitCursor wait;
        // The rotation is computed from the parcels as read and returned as a separate value.
        // mInput is not reassigned here, and planSave later receives both.
        const rs::Rotation r =
            rs::rotate(mInput, mParcel, vertexIndex(), rs::Direction(std::clamp(RGDir->itemIndex(), 0, 3)),
                       chkRotateAll->isChecked());
        memo(r.angleLine());
        traceInMemo([&](plat::Feedback* trace) {
            rs::drawRotation(*mMap->drawing(), mInput, r, pointSize(), trace);
        });
        // Stored only after drawRotation has returned, so an exception while drawing leaves
        // mRotation as it was.
        mRotation = r;
        DNDBMap->refresh();
    });
}

void TfrmRotateScenario::btnSaveNewScenarioClick() {
    guarded([&] {
        if (!kelb::AskYesNo(mContext.dialogs, s(rs::kMsgSaveAsk)))
            return;
        rs::SavePlan plan;
        try {
            // The plan is made before any write. An error raised here is logged and shown, and the
            // method ends without calling saveNewScenario.
            plan = rs::planSave(mInput, mRotation);
        } catch (const plat::Error& e) {
            mContext.log.LogAndShowMessage(e.message());
            return;
        }
        plat::ui::WaitCursor wait;
        // Declared outside the lambda because the new scenario's code is needed for the message
        // after the run.
        rs::SaveResult saved;
        run({.memo = Memo1, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump},
            [&](plat::ui::GuiFeedback& lines) {
                saved = rs::saveNewScenario(mContext.DMMain->RIDEVI, mInput, plan, &lines);
            });
        const QString done = s("Scenario: ") + saved.code + s(" created");
        memo(done);
        mContext.dialogs.showMessage(done);
    });
}

// Returns shared ownership of the current drawing. The result can be null, as the tests in
// ShowRotationReference and btnRotateClick show, so callers must check it.
std::shared_ptr<plat::cad::Drawing> TfrmRotateScenario::CADImageDBMap() const {
    return mMap->drawing();
}
