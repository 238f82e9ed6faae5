// The scenario editor's views of its input data on Qt Charts and the editor's string grid.
#include "scenarios/input_views.h"

#include "app/ErrorH.h"
#include "app/chart_views.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "platform/contour/contour_levels.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/input_views_core.h"
#include "scenarios/scenarios.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace kelb {

namespace {

namespace iv = kelb::input_views;
namespace sc = kelb::schema;

// Decodes as Latin-1, so the literals and column names passed in must stay within that character
// set.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The parent owns the view. The least size set here also counts outside the chart:
// buildContourPage copies it to the back panel, which is what the page's layout measures.
QChartView* newChart(QWidget* parent, const QString& name) {
    auto* view = new QChartView(parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(300, 240);
    return view;
}

// Gives null when the page has no layout or one of another kind. The callers use the result
// unchecked, so each page handed in must already carry a QVBoxLayout.
QVBoxLayout* layoutOf(QWidget* page) {
    return qobject_cast<QVBoxLayout*>(page->layout());
}

} // namespace

// The form is both the QObject parent and the source of the pages, labels, bindings and buttons
// used below, so those must exist before this object is built. The connections name this object as
// their context and therefore end with it.
InputDataViews::InputDataViews(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(s("InputDataViews"));

    // --- "Elevation Grid": the table's controls above the editor's string grid
    {
        QWidget* page = form.tsGridElevations;
        auto* row = new QHBoxLayout;
        dbGP_DECIMALS = new QSpinBox(page);
        dbGP_DECIMALS->setObjectName(s("dbGP_DECIMALS"));
        // The same range readGridTable clamps the stored value to; a wider range here would offer
        // decimals the table doesn't show.
        dbGP_DECIMALS->setRange(0, 4);
        btnShowGrid = newButton(s("btnShowGrid"), s("Show Grid"), page);
        btnZoomIn = newButton(s("btnZoomIn"), s("Zoom In"), page);
        btnZoomOut = newButton(s("btnZoomOut"), s("Zoom Out"), page);
        chkYminBottom = newCheck(s("chkYminBottom"), s("Display Ymin at the bottom"), page);
        chkYminBottom->setChecked(true);
        auto* decimals = newLabel(s("lblDecimals"), s("Decimals:"), page);
        row->addWidget(decimals);
        row->addWidget(dbGP_DECIMALS);
        row->addWidget(btnShowGrid);
        row->addWidget(btnZoomIn);
        row->addWidget(btnZoomOut);
        row->addWidget(chkYminBottom);
        row->addStretch();
        layoutOf(page)->insertLayout(0, row);
        // The spin box edits the QGP record rather than a setting of the view. A new value reaches
        // the table only after the record is posted, which btnShowGridClick does before it reads.
        form.bindingsOf(form.QGP)->addSpin(dbGP_DECIMALS, s(sc::GRID_POINTS::GP_DECIMALS));
        // The table's first row and column hold the numbers, as a string grid's fixed cells do.
        form.StringGrid1->horizontalHeader()->hide();
        // "Zoom Out" narrows the columns down to 10 pixels.
        form.StringGrid1->horizontalHeader()->setMinimumSectionSize(10);
        form.StringGrid1->verticalHeader()->hide();
        form.StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The two handlers that reload the table go through the form's guarded call. The zoom
        // handlers only change a number and the header's section size, so they are called
        // directly.
        connect(btnShowGrid, &QPushButton::clicked, this,
                [this] { mForm.guarded([&] { btnShowGridClick(); }); });
        connect(chkYminBottom, &QCheckBox::clicked, this,
                [this] { mForm.guarded([&] { chkYminBottomClick(); }); });
        connect(btnZoomIn, &QPushButton::clicked, this, [this] { btnZoomInClick(); });
        connect(btnZoomOut, &QPushButton::clicked, this, [this] { btnZoomOutClick(); });
    }

    // --- contour pages
    buildContourPage(grid, form.tsGridContours, form.lblLoaded, s("2"));
    buildContourPage(scat, form.tsScatContours, form.lblScatLoaded, QString());
    // From here on the members are second names for widgets the two page structures already hold.
    // This must follow both buildContourPage calls, which fill those structures; copied earlier,
    // the pointers would be null. The charts are created there without a name because the builder
    // serves both pages, so they get their object names here.
    chartGridContours = grid.chart;
    chartGridContours->setObjectName(s("chartGridContours"));
    chartScatContours = scat.chart;
    chartScatContours->setObjectName(s("chartScatContours"));
    pnlGridBack = grid.pnlBack;
    pnlGridFront = grid.pnlFront;
    pnlScatBack = scat.pnlBack;
    pnlScatFront = scat.pnlFront;
    pnlGridBack->setObjectName(s("pnlGridBack"));
    pnlGridFront->setObjectName(s("pnlGridFront"));
    pnlScatBack->setObjectName(s("pnlScatBack"));
    pnlScatFront->setObjectName(s("pnlScatFront"));
    btnPlotGridContours = grid.btnPlot;
    btnPlotGridContours->setObjectName(s("btnPlotGridContours"));
    btnPlotScatContours = scat.btnPlot;
    btnPlotScatContours->setObjectName(s("btnPlotScatContours"));
    chkFillLevels = grid.chkFilled;
    chkFillLevels->setObjectName(s("chkFillLevels"));
    chkFilledLevels1 = scat.chkFilled;
    chkFilledLevels1->setObjectName(s("chkFilledLevels1"));
    // The names ending in 2 belong to the grid page, the same names without the 2 to the scattered
    // page.
    chkAutoLevels2 = grid.chkAuto;
    chkAutoLevels = scat.chkAuto;
    edtZmin2 = grid.edtZmin;
    edtZmax2 = grid.edtZmax;
    edtZInt2 = grid.edtZInt;
    edtZmin = scat.edtZmin;
    edtZmax = scat.edtZmax;
    edtZInt = scat.edtZInt;
    connect(btnPlotGridContours, &QPushButton::clicked, this,
            [this] { mForm.guarded([&] { btnPlotGridContoursClick(); }); });
    connect(btnPlotScatContours, &QPushButton::clicked, this,
            [this] { mForm.guarded([&] { btnPlotScatContoursClick(); }); });
    // The toggled signal also fires when code changes the box, unlike clicked. The reset to "Auto"
    // on scatPointListOpened below depends on this to update the level fields too.
    for (QCheckBox* box : {chkAutoLevels2, chkAutoLevels})
        connect(box, &QCheckBox::toggled, this, [this, box] { chkAutoLevelsClick(box); });
    // The grid page's box is read when its map is drawn; the scattered map shown follows its box at once.
    connect(chkFilledLevels1, &QCheckBox::toggled, this, [this](bool on) {
        // The pointer is null while the page holds no map, and then there is nothing to restyle.
        if (scat.map)
            scat.map->setFilled(on);
    });

    // --- charts
    Chart2 = newChart(form.tsScatChartProfile, s("Chart2"));
    layoutOf(form.tsScatChartProfile)->addWidget(Chart2, 1);
    chartDynamic = newChart(form.tsChartDynamic, s("chartDynamic"));
    layoutOf(form.tsChartDynamic)->addWidget(chartDynamic, 1);
    form.enableCommand(form.btnChartScatPoints, [this] { btnChartScatPointsClick(); });
    form.enableCommand(form.btnChartDynamicMeas, [this] { btnChartDynamicMeasClick(); });

    // --- what the editor's changes clear
    connect(&form, &TfrmScenarios::scenarioScrolled, this, [this] {
        // The grid map, the profile chart and the table all show data of the scenario just left.
        // The scattered map is cleared on scenarioOpened instead, and the dynamic chart when the
        // point list opens or its current point changes.
        ClearContourMap(grid);
        Chart2->chart()->removeAllSeries();
        mForm.StringGrid1->clearContents();
        // clearContents keeps the table's size, so the columns are dropped as well. The row count
        // stays until btnShowGridClick sets both again.
        mForm.StringGrid1->setColumnCount(0);
    });
    connect(&form, &TfrmScenarios::scenarioOpened, this, [this] { ClearContourMap(scat); });
    connect(&form, &TfrmScenarios::scatPointListOpened, this, [this] {
        chartDynamic->chart()->removeAllSeries();
        // If the box was off, this also runs chkAutoLevelsClick through the toggled connection
        // above.
        scat.chkAuto->setChecked(true);
    });
    connect(&form, &TfrmScenarios::scatPointScrolled, this,
            [this] { chartDynamic->chart()->removeAllSeries(); });
    connect(&form, &TfrmScenarios::gridNodesOpened, this, [this] { ResetContourLevelBox(grid); });
}

// Lays out one contour tab: the controls in a column on the left, the panel with the chart on the
// right. It fills the fields of the page that the constructor then copies and connects, so it runs
// once for each page and before those steps.
void InputDataViews::buildContourPage(ContourPage& page, QWidget* tab, QLabel* loaded,
                                      const QString& suffix) {
    page.lblLoaded = loaded;
    QVBoxLayout* tabLayout = layoutOf(tab);
    // The label is only taken out of the tab's layout, not deleted; it is added again below the
    // level fields.
    tabLayout->removeWidget(loaded);
    // Must come before the chart is created, because the chart's parent is the front panel this
    // call provides.
    QVBoxLayout* frontLayout = CreateContourPanels(page, tab);
    page.chart = newChart(page.pnlFront, QString());
    frontLayout->addWidget(page.chart);

    auto* controls = new QVBoxLayout;
    page.btnPlot = new QPushButton(s("Plot Contours"), tab);
    page.chkFilled = new QCheckBox(s("Filled Levels"), tab);
    page.chkFilled->setChecked(true);
    QGroupBox* levels = CreateContourLevels(page, tab, suffix);
    controls->addWidget(page.btnPlot);
    controls->addWidget(page.chkFilled);
    controls->addWidget(levels);
    controls->addWidget(loaded);
    controls->addStretch();
    auto* row = new QHBoxLayout;
    row->addLayout(controls);
    // The stretch of 1 gives the spare width to the map, while the controls keep their own width.
    row->addWidget(page.pnlBack, 1);
    // The front panel is placed by hand inside the back one: the back one keeps the chart's least
    // size, so the layout never gives the map less room than the chart needs.
    page.pnlBack->setMinimumSize(page.chart->minimumSize());
    tabLayout->addLayout(row, 1);
    // Size changes of the back panel reach the map only through eventFilter; without the filter
    // the hand-placed front panel would not follow.
    page.pnlBack->installEventFilter(this);
    // Brings the level fields in line with the "Auto" box at the start, since the toggled
    // connection isn't made yet.
    ShowContourLevelEdits(page);
}

// Unit captions are looked up for 0 and 1 only. Any other value gives an empty text, so the titles
// built from it simply carry no unit. The contour plots use this project caption, the charts
// scenarioLength.
QString InputDataViews::projectLength() const {
    const int units = mForm.ProjectUnits;
    return units == 0 || units == 1 ? mForm.context().globals.UnitCaptions[units][0] : QString();
}

QString InputDataViews::scenarioLength() const {
    plat::db::Query* q = mForm.QSC;
    // The query may be closed, without a record or without the units column, so all three are
    // tested before the field is read.
    if (!q->active() || q->isEmpty() || q->fieldIndex(s(sc::SCENARIOS::SC_UNITS)) < 0)
        return QString();
    const QVariant units = q->field(s(sc::SCENARIOS::SC_UNITS)).value();
    // A null unit becomes -1, which fails the test below and gives an empty caption; a plain toInt
    // would turn null into 0 and show the caption of unit 0.
    const int u = units.isNull() ? -1 : units.toInt();
    return u == 0 || u == 1 ? mForm.context().globals.UnitCaptions[u][0] : QString();
}

void InputDataViews::chkAutoLevelsClick(QCheckBox* box) {
    // Any box other than the grid page's is taken for the scattered page's, so only these two may
    // be connected here.
    ShowContourLevelEdits(box == grid.chkAuto ? grid : scat);
}

// ---------------------------------------------------------------------------------------------
// The elevation table

void InputDataViews::btnShowGridClick() {
    // The tests run from left to right and stop at the first that fails; the grid's key is read
    // further down only after all have passed.
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QGP_Grid, s("Prediction Grid")))
        return;
    plat::ui::WaitCursor wait;
    // The decimals just chosen are the grid's: its pending edit is stored first.
    if (!mForm.postRecord(mForm.QGP))
        return;
    iv::GridTable table;
    {
        // Opened after the post, so the read finds the decimals just stored. The block ends the
        // snapshot before the widget is filled, which needs the copied texts only.
        plat::db::ReadSnapshot snapshot(mForm.context().DMMain->RIDEVI);
        table = iv::readGridTable(snapshot.transaction(), mForm.currentRecords().GP_ID,
                                  chkYminBottom->isChecked());
    }
    QTableWidget* t = mForm.StringGrid1;
    // Keeps the widget from repainting while the cells are filled; updates must be turned on again
    // below or the table would stay frozen.
    t->setUpdatesEnabled(false);
    // Cells without text get no item in the loop, so the old items have to go first. Otherwise a
    // cell whose node is missing in the new grid would keep the text of the grid shown before.
    t->clearContents();
    t->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
    // One more column and row for the numbers: a grid of 3 columns and 2 rows gives a table of 4
    // by 3.
    t->setColumnCount(table.columns + 1);
    t->setRowCount(table.rows + 1);
    const QBrush fixed = t->palette().button();
    for (int r = 0; r <= table.rows; ++r)
        for (int c = 0; c <= table.columns; ++c) {
            const QString& text = table.cell(r, c);
            if (text.isEmpty())
                continue;
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r == 0 || c == 0)
                item->setBackground(fixed);
            // The table takes ownership of the item, and clearContents deletes it on the next
            // showing.
            t->setItem(r, c, item);
        }
    t->setUpdatesEnabled(true);
}

void InputDataViews::chkYminBottomClick() {
    // The orientation is applied while the nodes are read, so a change reads the whole table
    // again, with the same tests and the same posting of the grid's record.
    btnShowGridClick();
}

void InputDataViews::btnZoomInClick() {
    // The width is kept in the member, so btnShowGridClick applies it to the next grid as well.
    ColumnWidth += 10;
    mForm.StringGrid1->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
}

void InputDataViews::btnZoomOutClick() {
    // Stops at the header's least section size set in the constructor: 20 goes to 10, and a
    // further click leaves 10.
    if (ColumnWidth > 10)
        ColumnWidth -= 10;
    mForm.StringGrid1->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
}

// ---------------------------------------------------------------------------------------------
// Contour plots

void InputDataViews::btnPlotGridContoursClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QGP_Grid, s("Prediction Grid")))
        return;
    // A pending edit of the grid is stored before plotPrepared opens its snapshot; if the post
    // fails, nothing is plotted.
    if (!mForm.postRecord(mForm.QGP))
        return;
    plotPrepared(grid, true, mForm.currentRecords().GP_ID);
    // Written once plotPrepared has returned, whether it drew a map or refused.
    if (mForm.context().globals.CfgDebug)
        mForm.context().log.WriteDebugLog(s("btnPlotGridContoursClick"));
}

void InputDataViews::btnPlotScatContoursClick() {
    plotPrepared(scat, false, mForm.currentRecords().SC_ID);
    if (mForm.context().globals.CfgDebug)
        mForm.context().log.WriteDebugLog(s("btnPlotScatContoursClick"));
}

// Draws either page's map: count, refuse or load, choose the levels, then show. The key is a GP_ID
// when gridPage is true and an SC_ID otherwise, so flag, key and page must belong together. Count
// and load share one transaction, which stays open until the method ends.
void InputDataViews::plotPrepared(ContourPage& page, bool gridPage, int key) {
    plat::db::ReadSnapshot snapshot(mForm.context().DMMain->RIDEVI);
    plat::db::Transaction& tr = snapshot.transaction();
    const qint64 count = gridPage ? iv::countGridNodes(tr, key) : iv::countScatPoints(tr, key);
    // The count is judged before the chart is touched, so a refusal leaves the page as it was.
    if (const auto refusal = gridPage ? iv::gridContourRefusal(count) : iv::scatContourRefusal(count)) {
        mForm.context().log.LogAndShowMessage(*refusal);
        return;
    }
    mForm.run({.label = page.lblLoaded, .waitCursor = true}, [&](plat::ui::GuiFeedback& feedback) {
        const QString u = projectLength();
        QChart* chart = ResetContourChart(page, s("Elevation") + u);
        const ContourAxes axes = AddContourAxes(chart, u);

        const ContourPoints points = gridPage ? iv::loadGridElevations(tr, key, &feedback)
                                              : iv::loadScatElevations(tr, key, &feedback);
        // Points without elevation are left out: too few left to join into triangles is no map,
        // and neither are points that all lie on one line, however many they are.
        if (points.mesh.triangles.empty()) {
            // Two points with an elevation give the message asking for more points; three or more
            // that still form no triangle give the one about a common line.
            mForm.context().log.LogAndShowMessage(points.z.size() < 3 ? s(iv::kMsgMorePointsNeeded)
                                                                      : PointsOnOneLineText());
            return;
        }
        // Takes the texts as they stand before the blank fields are filled below, so the choice of
        // levels still sees which ones the user left empty.
        const LevelBox box{page.chkAuto->isChecked(), page.edtZmin->text(), page.edtZmax->text(),
                           page.edtZInt->text()};
        // Empty edits are filled before a text that is no number stops the plot.
        if (!box.autoLevels) {
            // Asks for automatic levels only to have texts for the blank fields. With "10" typed
            // as the minimum and the rest empty, the 10 stays and the other two are filled.
            const LevelChoice filled =
                iv::chooseInputLevels({true, {}, {}, {}}, points.minimum, points.maximum);
            if (page.edtZmin->text().trimmed().isEmpty())
                page.edtZmin->setText(filled.zmin);
            if (page.edtZmax->text().trimmed().isEmpty())
                page.edtZmax->setText(filled.zmax);
            if (page.edtZInt->text().trimmed().isEmpty())
                page.edtZInt->setText(filled.zInterval);
        }
        const LevelChoice levels = iv::chooseInputLevels(box, points.minimum, points.maximum);
        // The fields are overwritten only after the choice has succeeded, so a text that is no
        // number stays visible for correction.
        page.edtZmin->setText(levels.zmin);
        page.edtZmax->setText(levels.zmax);
        page.edtZInt->setText(levels.zInterval);

        // The points' extent as an invisible series: the axes' range, and "the chart holds a series".
        AddContourExtent(page, axes, points.x, points.y);

        ShowContourMap(page, ContourMap(points, levels.levels, iv::kContourValueDecimals),
                       s(iv::kContourValueFormat), plat::contour::kInputContourPalette);
    });
}

bool InputDataViews::eventFilter(QObject* watched, QEvent* event) {
    if (FollowContourBack(grid, watched, event))
        pnlGridBackResize();
    else if (FollowContourBack(scat, watched, event))
        pnlScatBackResize();
    // The base class returns false, so the panel still handles the event itself after the map has
    // been refitted.
    return QObject::eventFilter(watched, event);
}

void InputDataViews::pnlGridBackResize() {
    RefitContourMap(grid, "pnlBackGridResize", mForm.context().globals, mForm.context().log);
}

void InputDataViews::pnlScatBackResize() {
    RefitContourMap(scat, "pnlScatBackResize", mForm.context().globals, mForm.context().log);
}

// ---------------------------------------------------------------------------------------------
// Charts

void InputDataViews::btnChartScatPointsClick() {
    if (!mForm.scenarioListed())
        return;
    const QVariant profile = mForm.QSC->field(s(sc::SCENARIOS::SC_SP_SCAT_PROFILE_OPT)).value();
    // A null option counts as not being on a profile, the same as any value but 1, and the message
    // replaces the chart update.
    if (profile.isNull() || profile.toInt() != 1) {
        mForm.context().log.LogAndShowMessage(s(iv::kMsgNotOnProfile));
        return;
    }
    plat::db::ReadSnapshot snapshot(mForm.context().DMMain->RIDEVI);
    ApplyChartContent(
        Chart2, iv::profileChart(snapshot.transaction(), mForm.currentRecords().SC_ID, scenarioLength()));
}

void InputDataViews::btnChartDynamicMeasClick() {
    if (!mForm.scenarioListed() || !mForm.listed(mForm.QSP_grid, s("Prediction Point")))
        return;
    // The chart's content is read completely before it is applied, and the snapshot lasts until
    // both are done.
    plat::db::ReadSnapshot snapshot(mForm.context().DMMain->RIDEVI);
    ApplyChartContent(chartDynamic, iv::dynamicChart(snapshot.transaction(), mForm.currentRecords().SP_ID,
                                                     scenarioLength()));
}

} // namespace kelb
