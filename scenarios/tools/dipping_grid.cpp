// "Create Grid Elevations".
#include "scenarios/tools/dipping_grid.h"

#include "app/ErrorH.h"
#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/scenarios_datasets.h"
#include "scenarios/tools/tool_drawings.h"
#include "scenarios/tools/tool_drawings_core.h"
#include "scenarios/tools/tool_form_parts.h"
#include "platform/ui/cad_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace dg = kelb::dipping_grid;
namespace tf = kelb::tool_forms;

namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Creates a bare editor; which field it shows, and whether it can be edited, is settled later by
// mBindings in createControls.
QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(s(name));
    return e;
}

// One definition serves both cxGrid1 and cxGrid2, so a change here alters the columns of the upper
// list and of the "Grid Info" page together.
std::vector<kelb::ListColumn> gridColumns() {
    using K = kelb::ListColumn::Kind;
    return {tf::listColumn("GP_CODE", "Grid Code", K::Text),
            tf::listColumn("GP_ACTIVE_OPT", "Active", K::Text),
            tf::listColumn("GP_XMIN", "Xmin"),
            tf::listColumn("GP_XMAX", "Xmax"),
            tf::listColumn("GP_XSTEP", "Xstep"),
            tf::listColumn("GP_YMIN", "Ymin"),
            tf::listColumn("GP_YMAX", "Ymax"),
            tf::listColumn("GP_YSTEP", "YStep"),
            tf::listColumn("GP_GRID_COLUMNS", "Columns", K::Text),
            tf::listColumn("GP_GRID_ROWS", "Rows", K::Text),
            tf::listColumn("GP_ELEVATION_AVG", "Average Elev"),
            tf::listColumn("GP_X0", "X0 Ref"),
            tf::listColumn("GP_Y0", "Y0 Ref"),
            tf::listColumn("GP_STRIKE", "Strike Azimuth"),
            tf::listColumn("GP_DIP", "Dip Angle"),
            tf::listColumn("GP_DIP_DIRECTION", "Dip Direction")};
}

} // namespace

// The datasets come first because the lists, navigators and bindings built in createControls take
// the query pointers. The query handlers in turn use mBindings and cxDBComboBox1, which exist only
// after createControls, so no query may be opened or posted between the two calls. The signals are
// connected last, when all the controls they name exist.
TfrmDippingGrid::TfrmDippingGrid(kelb::AppContext& context, QWidget* parent)
    : ToolForm(context, "frmDippingGrid", dg::kCaption, parent) {
    kelb::setHelpContext(this, 1212);
    createDatasets();
    createControls();
    connect(btnCalcElevations, &QPushButton::clicked, this, [this] { btnCalcElevationsClick(); });
    connect(btnPlotMPandGrid, &QPushButton::clicked, this, [this] { btnPlotMPandGridClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // textEdited fires for typing only, not for setText, so loading another record into the box
    // does not recalculate the dip directions.
    connect(DBEdit2, &QLineEdit::textEdited, this, [this] { guarded([&] { DBEdit2Change(); }); });
    // Unlike textEdited above, editTextChanged also fires when the program changes the text. The
    // mShowingDirection test keeps such changes from being taken as input, which would put the
    // record into edit mode just by showing it.
    connect(cxDBComboBox1, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!mShowingDirection)
            guarded([&] { dipDirectionEdited(text); });
    });
    FormCreate();
}

TfrmDippingGrid::~TfrmDippingGrid() {
    FormDestroy();
}

void TfrmDippingGrid::createDatasets() {
    QSC = browseQuery("QSC", kelb::scenarios_sql::QSC());
    QGP_Grid = browseQuery("QGP_Grid", kelb::scenarios_sql::toolGrids());
    QGP = browseQuery("QGP", kelb::scenarios_sql::QGP());
    // QGP holds the plane of the grid that is current in QGP_Grid: browsing happens in the one
    // query, editing in the other.
    QGP->setMasterSource(QGP_Grid);
    // Created without an owner, so FormDestroy has to delete it.
    IBUGP = new plat::db::UpdateSql;
    IBUGP->setModifySql(dg::gridPlaneModifySql());
    IBUGP->setRefreshSql(dg::gridPlaneRefreshSql());
    QGP->setUpdateObject(IBUGP);
    // Last check before the plane is written. Text the bound editors cannot accept, or a dip
    // direction that is no number, is reported to the user; the Abort then stops the post, leaving
    // the entries in place to be corrected.
    QGP->setBeforePost([this](plat::db::Query&) {
        if (const auto invalid = mBindings->invalidText()) {
            mContext.log.LogAndShowMessage(invalid->message);
            throw plat::Abort();
        }
        // The direction box is not among the bindings, so it needs its own check.
        // dipDirectionEdited leaves the field alone while the text is no number; without this test
        // the post would store the earlier direction although the box shows something else. An
        // empty box passes and stands for NULL.
        const QString direction = cxDBComboBox1->currentText().trimmed();
        if (!direction.isEmpty() && !kelb::IsNumericValue(direction)) {
            const QString message = kelb::FieldBindings::invalidTextMessage(direction, false);
            mContext.log.LogAndShowMessage(message);
            throw plat::Abort();
        }
    });
    QGP->setAfterPost([this](plat::db::Query&) { QGPAfterPost(); });
    connect(QGP, &plat::db::Query::reset, this, [this] {
        if (QGP->active())
            guarded([&] { QGPAfterOpen(); });
    });
    // Posting and cancelling both end in Browse. The box then returns to the stored value with two
    // decimals: a typed 45.5 reads 45.50, and a direction that was cancelled disappears.
    connect(QGP, &plat::db::Query::stateChanged, this, [this](plat::db::DataSetState state) {
        if (state == plat::db::DataSetState::Browse)
            showDipDirection();
    });
}

void TfrmDippingGrid::createControls() {
    const Frame frame = createFrame(1100, 720);
    setMinimumSize(900, 600);
    QWidget* left = frame.left;
    QVBoxLayout* leftLayout = frame.leftLayout;

    grpPlane = new QGroupBox(s("Grid Plane Definition"), left);
    grpPlane->setObjectName(s("grpPlane"));
    auto* plane = new QFormLayout(grpPlane);
    dbGP_X0 = edit(grpPlane, "dbGP_X0");
    dbGP_Y0 = edit(grpPlane, "dbGP_Y0");
    dbGP_Z0 = edit(grpPlane, "dbGP_Z0");
    DBEdit2 = edit(grpPlane, "DBEdit2");
    dbGP_DIP = edit(grpPlane, "dbGP_DIP");
    cxDBComboBox1 = new QComboBox(grpPlane);
    cxDBComboBox1->setObjectName(s("cxDBComboBox1"));
    cxDBComboBox1->setEditable(true);
    // Typed directions are values for the record, not new choices; without this, pressing Enter
    // would add them to the list.
    cxDBComboBox1->setInsertPolicy(QComboBox::NoInsert);
    plane->addRow(s("X-Coordinate Ref"), dbGP_X0);
    plane->addRow(s("Y-Coordinate Ref"), dbGP_Y0);
    plane->addRow(s("Elevation Ref"), dbGP_Z0);
    plane->addRow(s("Strike Azimuth Angle"), DBEdit2);
    plane->addRow(s("Plane Dip Angle"), dbGP_DIP);
    plane->addRow(s("Plane Dip Direction"), cxDBComboBox1);
    DBNavigator13 = new kelb::DataSetNavigator(
        QGP, kelb::DataSetNavigator::Edit | kelb::DataSetNavigator::Post | kelb::DataSetNavigator::Cancel,
        s("DBNavigator13"), grpPlane);
    DBNavigator13->setHandler(kelb::DataSetNavigator::Edit, [this] { guarded([&] { QGP->edit(); }); });
    DBNavigator13->setHandler(kelb::DataSetNavigator::Post, [this] { guarded([&] { QGP->post(); }); });
    // The order matters: cancel restores the field values first, then load copies them into the
    // editors. This also replaces typed text that never became a field value.
    DBNavigator13->setHandler(kelb::DataSetNavigator::Cancel, [this] {
        guarded([&] {
            QGP->cancel();
            mBindings->load();
        });
    });
    plane->addRow(DBNavigator13);
    leftLayout->addWidget(grpPlane);

    auto* coords = new QGroupBox(s("Grid Coordinates"), left);
    coords->setObjectName(s("grpCoordinates"));
    auto* coordsLayout = new QFormLayout(coords);
    dbGP_XMIN = edit(coords, "dbGP_XMIN");
    dbGP_XMAX = edit(coords, "dbGP_XMAX");
    dbGP_XSTEP = edit(coords, "dbGP_XSTEP");
    dbGP_YMIN = edit(coords, "dbGP_YMIN");
    dbGP_YMAX = edit(coords, "dbGP_YMAX");
    dbGP_YSTEP = edit(coords, "dbGP_YSTEP");
    dbGP_GRID_COLUMNS = edit(coords, "dbGP_GRID_COLUMNS");
    dbGP_GRID_ROWS = edit(coords, "dbGP_GRID_ROWS");
    dbGP_ELEVATION_AVG = edit(coords, "dbGP_ELEVATION_AVG");
    coordsLayout->addRow(s("X-Coordinate Minimum"), dbGP_XMIN);
    coordsLayout->addRow(s("X-Coordinate Maximum"), dbGP_XMAX);
    coordsLayout->addRow(s("X-Coordinate Step Size"), dbGP_XSTEP);
    coordsLayout->addRow(s("Y-Coordinate Minimum"), dbGP_YMIN);
    coordsLayout->addRow(s("Y-Coordinate Maximum"), dbGP_YMAX);
    coordsLayout->addRow(s("Y-Coordinate Step Size"), dbGP_YSTEP);
    coordsLayout->addRow(s("Columns"), dbGP_GRID_COLUMNS);
    coordsLayout->addRow(s("Rows"), dbGP_GRID_ROWS);
    coordsLayout->addRow(s("Average Elevation"), dbGP_ELEVATION_AVG);
    leftLayout->addWidget(coords);

    // The five plane values are bound for editing, while the extents, steps, counts and average
    // elevation are only displayed. cxDBComboBox1 is left out on purpose: showDipDirection fills
    // it and dipDirectionEdited writes it back, so a change to its field must be made in both.
    mBindings = new kelb::FieldBindings(QGP, this);
    mBindings->setRunner(runner());
    mBindings->addNumber(dbGP_X0, s("GP_X0"), 2);
    mBindings->addNumber(dbGP_Y0, s("GP_Y0"), 2);
    mBindings->addNumber(dbGP_Z0, s("GP_Z0"), 2);
    mBindings->addNumber(DBEdit2, s("GP_STRIKE"), 2);
    mBindings->addNumber(dbGP_DIP, s("GP_DIP"), 2);
    mBindings->addDisplay(dbGP_XMIN, s("GP_XMIN"), 2);
    mBindings->addDisplay(dbGP_XMAX, s("GP_XMAX"), 2);
    mBindings->addDisplay(dbGP_XSTEP, s("GP_XSTEP"), 2);
    mBindings->addDisplay(dbGP_YMIN, s("GP_YMIN"), 2);
    mBindings->addDisplay(dbGP_YMAX, s("GP_YMAX"), 2);
    mBindings->addDisplay(dbGP_YSTEP, s("GP_YSTEP"), 2);
    mBindings->addDisplay(dbGP_GRID_COLUMNS, s("GP_GRID_COLUMNS"), -1);
    mBindings->addDisplay(dbGP_GRID_ROWS, s("GP_GRID_ROWS"), -1);
    mBindings->addDisplay(dbGP_ELEVATION_AVG, s("GP_ELEVATION_AVG"), 2);

    auto* current = new QGroupBox(s("Current Grid"), left);
    current->setObjectName(s("grpCurrentGrid"));
    auto* currentLayout = new QVBoxLayout(current);
    btnPlotMPandGrid = new QPushButton(s("Plot Mine Plan and Grid"), current);
    btnPlotMPandGrid->setObjectName(s("btnPlotMPandGrid"));
    currentLayout->addWidget(btnPlotMPandGrid);
    auto* plotOptions = new QGroupBox(s("Plot Options"), current);
    plotOptions->setObjectName(s("grpPlotOptions"));
    auto* plotLayout = new QFormLayout(plotOptions);
    cxSpinEdit1 = createPointSize(plotOptions);
    chkPlotElevations = new QCheckBox(s("Plot Elevations"), plotOptions);
    chkPlotElevations->setObjectName(s("chkPlotElevations"));
    chkPlotElevations->setChecked(true);
    // The value is handed to drawGridElevations together with the check box above, so a change
    // shows only after the elevations are calculated again.
    cxSpinEdit2 = new QSpinBox(plotOptions);
    cxSpinEdit2->setObjectName(s("cxSpinEdit2"));
    cxSpinEdit2->setRange(0, 90);
    cxSpinEdit2->setValue(45);
    plotLayout->addRow(s("Point Radius"), cxSpinEdit1);
    plotLayout->addRow(chkPlotElevations);
    plotLayout->addRow(s("Elevation Angle"), cxSpinEdit2);
    currentLayout->addWidget(plotOptions);
    leftLayout->addWidget(current);
    btnCalcElevations = new QPushButton(s("Calculate Elevations"), left);
    btnCalcElevations->setObjectName(s("btnCalcElevations"));
    btnClose = new QPushButton(s("Close"), left);
    btnClose->setObjectName(s("btnClose"));
    leftLayout->addWidget(btnCalcElevations);
    leftLayout->addWidget(btnClose);
    lblStatus = new QLabel(left);
    lblStatus->setObjectName(s("lblStatus"));
    lblStatus->setWordWrap(true);
    leftLayout->addWidget(lblStatus);
    leftLayout->addStretch();

    auto* right = new QWidget(frame.splitter);
    auto* rightLayout = new QVBoxLayout(right);
    cxGrid1 = new kelb::DataSetList(QGP_Grid, s("cxGrid1_QGP_Grid"), right);
    cxGrid1->setObjectName(s("cxGrid1"));
    cxGrid1->setColumns(gridColumns());
    cxGrid1->setGridMode(false);
    cxGrid1->setRunner(runner());
    cxGrid1->setColourRule(tf::listColours(cxGrid1, true, "GP_ACTIVE_OPT"));
    cxGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1_QGP_Grid = cxGrid1->view();
    rightLayout->addWidget(cxGrid1, 1);
    DBNavigator1 = kelb::MakeMoveNavigator(QGP_Grid, s("DBNavigator1"), right, runner());
    rightLayout->addWidget(DBNavigator1);

    PageControl1 = createPages(right);
    mMap = addDrawingPage(PageControl1, "Drawing", {"tsDrawing", "ScrollBox1", "DNDBMap", "StatusBar1"},
                          tsDrawing, ScrollBox1, DNDBMap, StatusBar1);
    tsGridInfo = new QWidget(PageControl1);
    tsGridInfo->setObjectName(s("tsGridInfo"));
    // A second list over the same query as cxGrid1, with the same columns but without
    // GP_ACTIVE_OPT in its colour rule.
    cxGrid2 = new kelb::DataSetList(QGP_Grid, s("cxGrid2_QGP_Grid"), tsGridInfo);
    cxGrid2->setObjectName(s("cxGrid2"));
    cxGrid2->setColumns(gridColumns());
    cxGrid2->setGridMode(false);
    cxGrid2->setRunner(runner());
    cxGrid2->setColourRule(tf::listColours(cxGrid2, true, nullptr));
    cxGrid2->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(tsGridInfo))->addWidget(cxGrid2);
    PageControl1->addTab(tsGridInfo, s("Grid Info"));
    addMemoPage(PageControl1, "tsProgress", "Progress Log", tsProgress, "memPlotProgress", memPlotProgress);
    rightLayout->addWidget(PageControl1, 2);
    frame.splitter->setStretchFactor(1, 1);
    frame.splitter->setSizes({360, 740});
}

void TfrmDippingGrid::FormCreate() {
    installHelp();
}

// Runs from the destructor, while the members are still there. Resetting IBUGP to null makes a
// repeated call harmless, since deleting null does nothing.
void TfrmDippingGrid::FormDestroy() {
    mHelpHook = nullptr;
    delete IBUGP;
    IBUGP = nullptr;
}

// Only QGP counts: it is the one query here with an update object, and QGP_Grid serves for
// browsing.
bool TfrmDippingGrid::editing() const {
    return QGP->editing();
}

// Reads the scenario, the grid list and the plane again and asks for gridId as the current grid.
// OpeningGrid stays set throughout, which tells QGPAfterOpen to rebuild the direction choices and
// DBEdit2Change to stay idle.
void TfrmDippingGrid::openDatasets(int gridId) {
    OpeningGrid = true;
    // Clears the flag on every way out, an exception while reopening included. Were it left set,
    // DBEdit2Change would ignore all later typing in the strike box.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{OpeningGrid};
    reopenScenarioLists(QSC, QGP_Grid, "GP_ID", gridId, QGP);
    // Called directly so that the choices are built while OpeningGrid is still true; the flag
    // drops only when this method returns.
    QGPAfterOpen();
}

// The grid to start on comes from the global CurrentGridID, so the caller sets it before showing
// the form. The log and the status line are emptied so that no result of an earlier showing
// remains.
void TfrmDippingGrid::FormShow() {
    openDatasets(mContext.globals.CurrentGridID);
    showScenarioCaption();
    showFirstPage(PageControl1, tsProgress);
    memPlotProgress->clear();
    lblStatus->clear();
}

// Clearing and refilling an editable combo box changes its text, because the first item added to
// an empty list becomes current. The flag keeps that from reaching dipDirectionEdited. Afterwards
// the box shows the first choice, so each caller must go on to set the text it wants.
void TfrmDippingGrid::fillDipDirections(double strike) {
    mShowingDirection = true;
    cxDBComboBox1->clear();
    cxDBComboBox1->addItems(dg::dipDirectionChoices(strike));
    mShowingDirection = false;
}

void TfrmDippingGrid::showDipDirection() {
    mShowingDirection = true;
    const QVariant v = tf::currentValue(QGP, "GP_DIP_DIRECTION");
    // NULL is shown as an empty box and not as 0.00, which would be a real direction. It matches
    // the way back, where dipDirectionEdited stores an empty text as NULL.
    cxDBComboBox1->setEditText(v.isNull() ? QString() : plat::format::format(u"%.2f", {v.toDouble()}));
    mShowingDirection = false;
}

void TfrmDippingGrid::QGPAfterOpen() {
    // The choices follow the stored strike when the form reads the grid; the stored dip direction
    // is shown as it is.
    if (OpeningGrid) {
        // A grid without a strike gets the choices for a strike of 0, so the list is filled even
        // before a plane is defined.
        const QVariant strike = tf::currentValue(QGP, "GP_STRIKE");
        fillDipDirections(strike.isNull() ? 0.0 : strike.toDouble());
    }
    // Must follow fillDipDirections, which leaves the first choice in the box instead of the
    // stored direction.
    showDipDirection();
}

// A new strike makes the old dip direction obsolete: the choices are rebuilt and the first one is
// taken over into the record at once, replacing whatever direction was there.
void TfrmDippingGrid::DBEdit2Change() {
    if (OpeningGrid || !QGP->active() || QGP->isEmpty())
        return;
    const QString text = DBEdit2->text().trimmed();
    // Half-typed text such as a lone minus sign leaves the choices and the direction as they are
    // until it becomes a number.
    if (!kelb::IsNumericValue(text))
        return;
    double strike = 0.0;
    if (!plat::format::tryStrToFloat(text, &strike) || !std::isfinite(strike))
        return;
    fillDipDirections(strike);
    cxDBComboBox1->setCurrentIndex(0);
    // Called explicitly because no signal would do it: fillDipDirections already made the first
    // choice current while signals were being ignored, so selecting index 0 again changes nothing.
    dipDirectionEdited(cxDBComboBox1->currentText());
}

// Writes the box into the record at each change of its text. "45.5" sets the field to 45.5 and an
// empty text sets it to NULL, while "45x" leaves the field at its previous value.
void TfrmDippingGrid::dipDirectionEdited(const QString& text) {
    if (!QGP->active() || QGP->isEmpty())
        return;
    const QString t = text.trimmed();
    double value = 0.0;
    const bool number = !t.isEmpty() && plat::format::tryStrToFloat(t, &value) && std::isfinite(value);
    if (!t.isEmpty() && !number)
        return; // kept in the box; the post refuses it
    // The field can be set only in an edit state. The test avoids starting a second edit when the
    // user is already changing the record, for instance from the strike box.
    if (!editing())
        QGP->edit();
    QGP->field(s("GP_DIP_DIRECTION")).setValue(number ? QVariant(value) : QVariant());
}

// The grid list is a query of its own that also shows the reference point, strike and dip, so it
// is read again to display the posted plane. The ID is taken first, because reopening replaces the
// record it comes from.
void TfrmDippingGrid::QGPAfterPost() {
    const int gridId = QGP->field(s("GP_ID")).asInteger();
    refreshAfterCommit([&] { openDatasets(gridId); });
}

bool TfrmDippingGrid::notEditing() {
    return kelb::NotEditing(mContext.dialogs, editing());
}

// The order decides which message the user gets: without a grid in the list, the question of an
// unfinished edit is not raised.
bool TfrmDippingGrid::gridReady() {
    return listed(QGP_Grid, "Grid Points") && notEditing();
}

// Draws the mine plan and the grid from stored data, which is why an open edit must be finished
// first. Returns false when gridReady refuses, and btnCalcElevationsClick then stops too; true
// means that mMap holds a drawing.
bool TfrmDippingGrid::plotScenario() {
    if (!gridReady())
        return false;
    PageControl1->setCurrentWidget(tsDrawing);
    plat::ui::WaitCursor wait;
    // All input is read here, before the plotting run, which itself works on this copy and gets no
    // database.
    const kelb::tool_drawings::ToolInput input =
        kelb::tool_drawings::readToolInput(mContext.DMMain->RIDEVI, mScenario.id);
    kelb::tool_drawings::ToolPlot plot;
    run({.memo = memPlotProgress, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump},
        [&](plat::ui::GuiFeedback& progress) {
            // A NULL column count arrives as 0, since toInt gives 0 for a null value.
            plot = kelb::tool_drawings::plotDippingGridScenario(
                input, cxSpinEdit1->value(), tf::currentValue(QGP_Grid, "GP_GRID_COLUMNS").toInt(),
                &progress);
        });
    mMap->show(plot.drawing);
    return true;
}

// The result is dropped because nothing follows the plot here, unlike in the calculation.
void TfrmDippingGrid::btnPlotMPandGridClick() {
    guarded([&] { plotScenario(); });
}

// The steps build on each other: make sure there is a plot, read the plane, refuse an unusable
// one, calculate, label the plot and report. Each refusal returns before the calculation starts.
void TfrmDippingGrid::btnCalcElevationsClick() {
    guarded([&] {
        if (!gridReady())
            return;
        // The elevations are labelled on the plot: without one the scenario is plotted first.
        if (!mMap->drawing() && !plotScenario())
            return;
        // ID and trimmed code are captured once, so the calculation and the messages below speak
        // of the same grid.
        const dg::RecordRef grid{QGP_Grid->field(s("GP_ID")).asInteger(),
                                 tf::currentValue(QGP_Grid, "GP_CODE").toString().trimmed()};
        dg::GridPlaneRecord record;
        {
            // The block ends the read snapshot before calcGridElevations goes to the database
            // itself. The record stays available for the refusal, the strike line and the labels.
            plat::db::ReadSnapshot read(mContext.DMMain->RIDEVI);
            record = dg::readGridPlane(read.transaction(), grid.id);
        }
        if (const auto refusal = dg::planeRefusal(record)) {
            mContext.log.LogAndShowMessage(*refusal);
            return;
        }
        dg::GridElevationRun elevations;
        run({.memo = memPlotProgress, .waitCursor = true}, [&](plat::ui::GuiFeedback& feedback) {
            elevations = dg::calcGridElevations(mContext.DMMain->RIDEVI, mScenario, grid, &feedback);
        });
        // Plane and Strike are members and outlive the click. They are set only after the run has
        // returned, so a run that throws leaves the previous pair unchanged.
        Plane = elevations.plane;
        Strike = dg::strikeLine(record);
        if (mMap->drawing()) {
            run({.memo = memPlotProgress, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump},
                [&](plat::ui::GuiFeedback& trace) {
                    trace.showDebugLines();
                    dg::drawGridElevations(*mMap->drawing(), record, Plane, cxSpinEdit1->value(),
                                           chkPlotElevations->isChecked(), cxSpinEdit2->value(), &trace);
                });
            // The labels were added to the drawing already on display, so the view is redrawn;
            // show is needed only for a new drawing, as in plotScenario.
            mMap->refresh();
        }
        // Tested after the labelling, so the plot is updated even when nodes are missing. The
        // early return keeps the message in the status line from being replaced by the success
        // text.
        if (const auto missing = dg::missingNodesMessage(elevations, grid.code)) {
            lblStatus->setText(*missing);
            mContext.log.LogAndShowMessage(*missing);
            return;
        }
        // An inactive grid gets this far without an error, so the status says that nothing was
        // calculated instead of reporting a count. For an active grid with 1200 processed points
        // it reads "Elevations of the 1200 points of grid G1 calculated."
        lblStatus->setText(
            record.active == 1
                ? QStringLiteral("Elevations of the %1 points of grid %2 calculated.")
                      .arg(elevations.processed)
                      .arg(grid.code)
                : QStringLiteral("Grid %1 is not active: no elevation was calculated.").arg(grid.code));
    });
}

void TfrmDippingGrid::btnCloseClick() {
    close();
}

// Uses the same check as plotting and calculating, so an unfinished edit is treated alike in all
// three.
bool TfrmDippingGrid::closeAllowed() {
    // Nothing typed is dropped by closing: the plane is posted or cancelled first.
    return notEditing();
}
