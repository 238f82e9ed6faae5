// "Angle of Draw Calculations".
#include "scenarios/tools/angle_of_draw.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/wait_cursor.h"
#include "platform/ui/cad_view.h"
#include "scenarios/scenarios_datasets.h"
#include "scenarios/tools/tool_drawings.h"
#include "scenarios/tools/tool_drawings_core.h"
#include "scenarios/tools/tool_form_parts.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QGroupBox>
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

namespace ad = kelb::angle_of_draw;
namespace tf = kelb::tool_forms;

namespace {

// Computes an angle of draw from one parcel edge and one scattered point, and shows the scenario
// plan and the cross section that go with it. FormShow loads the current scenario and sets the
// shared state (scenario id, units, length suffix) that the button handlers read, so it has to run
// before them. The filter reopens the point list with a threshold, and the plan plot draws
// whatever that list then holds. The calculation takes its edge from the vertex list and its point
// from the point list, then logs, stores and draws the result.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

QVariant valueAt(plat::db::Query* q, int row, const char* field) {
    const int i = q->fieldIndex(s(field));
    return i < 0 ? QVariant() : q->valueAt(row, i);
}

} // namespace

TfrmAngleOfDraw::TfrmAngleOfDraw(kelb::AppContext& context, QWidget* parent)
    : ToolForm(context, "frmAngleOfDraw", ad::kCaption, parent) {
    // The datasets must exist first, because createControls hands the query pointers to the grids
    // and the parcel row.
    createDatasets();
    createControls();
    connect(btnFilterZeroS, &QPushButton::clicked, this, [this] { btnFilterZeroSClick(); });
    connect(btnCalcAngle, &QPushButton::clicked, this, [this] { btnCalcAngleClick(); });
    connect(btnPlotScenario, &QPushButton::clicked, this, [this] { btnPlotScenarioClick(); });
    // A press in the vertex grid or the point grid shows the edge from the selected vertex.
    cxGrid7->setMoved([this] { ShowCurrentEdge(); });
    cxGrid1->setMoved([this] { ShowCurrentEdge(); });
    // Qt emits pressed for a press on the row that is already current as well, so the edge can be
    // shown again without a change of row.
    for (QTableView* grid : {cxGrid7_QPLP, cxGrid1_QSP})
        connect(grid, &QTableView::pressed, this, [this] { guarded([&] { ShowCurrentEdge(); }); });
}

TfrmAngleOfDraw::~TfrmAngleOfDraw() = default;

void TfrmAngleOfDraw::createDatasets() {
    QSC = browseQuery("QSC", kelb::scenarios_sql::QSC());
    QSP = browseQuery("QSP", ad::pointListSql(false));
    QPP = browseQuery("QPP", kelb::scenarios_sql::toolParcels());
    QPPD = browseQuery("QPPD", kelb::scenarios_sql::toolVertices());
    // Makes the vertex list follow the parcel selected in QPP. The edge and the extraction
    // thickness used in the calculation therefore belong to the same parcel.
    QPPD->setMasterSource(QPP);
}

void TfrmAngleOfDraw::createControls() {
    const Frame frame = createFrame(1100, 720);
    QWidget* left = frame.left;
    QVBoxLayout* leftLayout = frame.leftLayout;
    addParcelRow(frame, QPP, DBEdit9, DBNavigator1);
    cxGrid7 = addVertexList(frame, QPPD, true);
    cxGrid7_QPLP = cxGrid7->view();

    cxGrid1 = new kelb::DataSetList(QSP, s("cxGrid1_QSP"), left);
    cxGrid1->setObjectName(s("cxGrid1"));
    using K = kelb::ListColumn::Kind;
    cxGrid1->setColumns({tf::listColumn("SP_CODE", "Code", K::Text),
                         tf::listColumn("SP_ORDER", "Order", K::Text), tf::listColumn("SP_X", "X Coord"),
                         tf::listColumn("SP_Y", "Y Coord"), tf::listColumn("SP_Z", "Elevation"),
                         tf::listColumn("SP_Z_COAL", "Seam Elevation"),
                         tf::listColumn("SP_SU_MEASURED", "Measured SU", K::Number, 3)});
    cxGrid1->view()->horizontalHeader()->setDefaultSectionSize(76);
    cxGrid1->setGridMode(false);
    cxGrid1->setRunner(runner());
    cxGrid1->setColourRule(tf::listColours(cxGrid1, true, nullptr));
    // The calculation works on one point: btnCalcAngleClick asks this view whether anything is
    // selected and then reads the current record of QSP. Selecting single whole rows keeps that
    // choice unambiguous.
    cxGrid1->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1_QSP = cxGrid1->view();
    leftLayout->addWidget(cxGrid1, 1);

    auto* zero = new QHBoxLayout;
    lblZeroSubsidence = new QLabel(s("Zero Subsidence"), left);
    lblZeroSubsidence->setObjectName(s("lblZeroSubsidence"));
    edtZeroS = new QLineEdit(left);
    edtZeroS->setObjectName(s("edtZeroS"));
    btnFilterZeroS = new QPushButton(s("Filter Points by Zero Subsidence"), left);
    btnFilterZeroS->setObjectName(s("btnFilterZeroS"));
    zero->addWidget(lblZeroSubsidence);
    zero->addWidget(edtZeroS);
    zero->addWidget(btnFilterZeroS);
    leftLayout->addLayout(zero);
    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(s("Point Size"), left));
    cxSpinEdit1 = createPointSize(left);
    options->addWidget(cxSpinEdit1);
    RGPlotOptions = createPlotOptions(left);
    options->addWidget(RGPlotOptions);
    leftLayout->addLayout(options);
    btnPlotScenario = new QPushButton(s("Plot Scenario"), left);
    btnPlotScenario->setObjectName(s("btnPlotScenario"));
    btnCalcAngle = new QPushButton(s("Calculate Angle of Draw"), left);
    btnCalcAngle->setObjectName(s("btnCalcAngle"));
    leftLayout->addWidget(btnPlotScenario);
    leftLayout->addWidget(btnCalcAngle);

    PageControl1 = createPages(frame.splitter);
    mMap = addDrawingPage(PageControl1, "Scenario", {"tsScenario", "ScrollBox1", "DNDBMap", "StatusBar1"},
                          tsScenario, ScrollBox1, DNDBMap, StatusBar1);
    mCross = addDrawingPage(PageControl1, "Cross Section",
                            {"tsCrossSection", "ScrollBox2", "DNDBMap2", "StatusBar2"}, tsCrossSection,
                            ScrollBox2, DNDBMap2, StatusBar2);
    addMemoPage(PageControl1, "tsProgress", "Progress Log", tsProgress, "Memo1", Memo1);
    addMemoPage(PageControl1, "tsCalculations", "Calculations", tsCalculations, "Memo2", Memo2);
    frame.splitter->setStretchFactor(1, 1);
    // The two widths add up to the 1100 given to createFrame: 520 for the lists and 580 for the
    // pages.
    frame.splitter->setSizes({520, 580});
    // A wider window lets the point list show all its columns once the drawing has its room.
    kelb::GiveListItsRoom(frame.splitter, cxGrid1_QSP);
}

// Reloads the point list; a null threshold means no filter. The SQL is chosen before the
// parameters are set, since ZERO_S is bound only for the filtered form. mScenario.id must already
// be set. mThreshold is assigned last, so it keeps its former value if open() throws.
void TfrmAngleOfDraw::openPoints(const QVariant& threshold) {
    QSP->close();
    QSP->setSql(ad::pointListSql(!threshold.isNull()));
    QSP->param(s("SC_ID")).setInteger(mScenario.id);
    if (!threshold.isNull())
        QSP->param(s("ZERO_S")).setDouble(threshold.toDouble());
    QSP->open();
    mThreshold = threshold;
}

void TfrmAngleOfDraw::FormShow() {
    // The vertex query is closed before its master QPP; further down they are opened the other way
    // round, master first.
    for (plat::db::Query* q : {QPPD, QPP, QSP, QSC})
        q->close();
    const int sc = mContext.globals.CurrentScenarioID;
    QSC->param(s("SC_ID")).setInteger(sc);
    QSC->open();
    // Has to come before openPoints, which binds mScenario.id, and after QSC is open, since the
    // code is read from its current record.
    mScenario = {sc, tf::currentValue(QSC, "SC_CODE").toString().trimmed()};
    openPoints({});
    QPP->param(s("SC_ID")).setInteger(sc);
    QPP->open();
    QPPD->open();
    DBEdit9->setText(tf::currentValue(QPP, "PP_CODE").toString().trimmed());
    showScenarioCaption();
    Units = tf::currentValue(QSC, "SC_UNITS").toInt();
    // Only units 0 and 1 are used as an index into UnitCaptions. Any other value leaves the suffix
    // empty instead of reading a caption that may not exist.
    mLengthSuffix =
        Units == 0 || Units == 1 ? mContext.globals.UnitCaptions[std::size_t(Units)][0] : QString();
    lblZeroSubsidence->setText(s("Zero Subsidence") + mLengthSuffix);
    edtZeroS->setText(ad::defaultZeroSubsidence(Units));
    // The message does not stop the form from opening; the page and memo setup below still runs.
    if (!ad::anyDrawPoint(mContext.DMMain->RIDEVI, sc))
        mContext.log.LogAndShowMessage(s(ad::kMsgNoPoints));
    showFirstPage(PageControl1, tsProgress);
    Memo1->clear();
    Memo2->clear();
}

// Gives the edge from the selected vertex to the following one, wrapping at the end: with 4
// vertices and row 3 selected, A comes from row 3 and B from row 0. Returns false and leaves A and
// B untouched when the query is closed or has fewer than two rows.
bool TfrmAngleOfDraw::currentEdge(kelb::TPoint2D& A, kelb::TPoint2D& B) {
    if (!QPPD->active())
        return false;
    // All rows must be loaded before they are counted, or the wrap to the first vertex could come
    // too early.
    QPPD->fetchAll();
    const int count = QPPD->recordCount();
    if (count < 2)
        return false;
    // A negative record number falls back to the first vertex.
    const int a = std::max(0, QPPD->recNo());
    const int b = int(ad::nextVertex(std::size_t(a), std::size_t(count)));
    A = {valueAt(QPPD, a, "PPP_X").toDouble(), valueAt(QPPD, a, "PPP_Y").toDouble()};
    B = {valueAt(QPPD, b, "PPP_X").toDouble(), valueAt(QPPD, b, "PPP_Y").toDouble()};
    return true;
}

// Does nothing until a plan has been plotted, because the edge is drawn into the drawing mMap
// already holds.
void TfrmAngleOfDraw::ShowCurrentEdge() {
    if (!mMap->drawing())
        return;
    kelb::TPoint2D A, B;
    if (!currentEdge(A, B))
        return;
    Memo1->clear();
    run({.memo = Memo1, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump}, [&](plat::ui::GuiFeedback& trace) {
        trace.showDebugLines();
        ad::ShowCurrentEdge(*mMap->drawing(), A, B, cxSpinEdit1->value(), &trace);
    });
    // The drawing was changed in place and not handed over through show(), so the view has to be
    // told to repaint.
    mMap->refresh();
}

void TfrmAngleOfDraw::btnPlotScenarioClick() {
    guarded([&] {
        if (!listed(QSC, "Scenario"))
            return;
        plat::ui::WaitCursor wait;
        namespace td = kelb::tool_drawings;
        // Scenario data is read afresh from the database, while the points come from the rows of
        // the list. That is how a filter carries over into the plot.
        const td::ToolInput input = td::readToolInput(mContext.DMMain->RIDEVI, mScenario.id);
        // The points the form lists (after a filter, the filtered ones).
        std::vector<td::ToolPoint> points;
        QSP->fetchAll();
        for (int row = 0; row < QSP->recordCount(); ++row) {
            td::ToolPoint p;
            p.id = valueAt(QSP, row, "SP_ID").toInt();
            p.code = valueAt(QSP, row, "SP_CODE").toString().trimmed();
            // The flag is not read from the row: a point counts as active here by being in the
            // list.
            p.active = 1;
            p.x = valueAt(QSP, row, "SP_X").toDouble();
            p.y = valueAt(QSP, row, "SP_Y").toDouble();
            p.z = valueAt(QSP, row, "SP_Z").toDouble();
            p.suMeasured = valueAt(QSP, row, "SP_SU_MEASURED").toDouble();
            points.push_back(p);
        }
        const td::ToolPlot plot =
            td::plotAngleOfDrawScenario(input, points, plotWhat(RGPlotOptions), cxSpinEdit1->value());
        mMap->show(plot.drawing);
        PageControl1->setCurrentWidget(tsScenario);
    });
}

void TfrmAngleOfDraw::btnFilterZeroSClick() {
    guarded([&] {
        const QString text = edtZeroS->text().trimmed();
        double threshold = 0.0;
        // The text must pass both number checks, and isfinite keeps NaN and infinity out of the
        // ZERO_S parameter. On refusal the list stays as it was.
        if (!kelb::IsNumericValue(text) || !plat::format::tryStrToFloat(text, &threshold) ||
            !std::isfinite(threshold)) {
            mContext.log.LogAndShowMessage(s(ad::kMsgZeroNotNumber));
            return;
        }
        openPoints(threshold);
    });
}

// Checks come first, and each refusal returns before anything is logged or stored. After that the
// order is compute, append to Memo2, store, remember in LastResult, draw.
void TfrmAngleOfDraw::btnCalcAngleClick() {
    guarded([&] {
        if (!listed(QSC, "Scenario"))
            return;
        QPPD->fetchAll();
        const int vertices = QPPD->active() ? QPPD->recordCount() : 0;
        // Three rows are refused and four are enough. Past this test currentEdge finds an open
        // query with at least two rows, which is why its return value is not examined below.
        if (vertices <= 3) {
            mContext.log.LogAndShowMessage(s(ad::kMsgTooFewVertices));
            return;
        }
        // A non-empty list is not sufficient: the query has a current record even if the user has
        // picked no row, so the view's selection is tested too.
        if (!QSP->active() || QSP->isEmpty() || !cxGrid1_QSP->selectionModel()->hasSelection()) {
            kelb::ShowStandardMessage(mContext.dialogs, 4, s("Scattered Prediction Points"));
            return;
        }
        // A is the vertex selected in the vertex list, B the next one (the first after the last).
        currentEdge(EdgeA, EdgeB);
        const auto v = [&](const char* field) { return tf::currentValue(QSP, field); };
        const ad::DrawPoint point{QSP->field(s("SP_ID")).asInteger(),
                                  v("SP_CODE").toString(),
                                  v("SP_X"),
                                  v("SP_Y"),
                                  v("SP_Z"),
                                  v("SP_Z_COAL"),
                                  v("SP_SU_MEASURED")};
        // A refusal carries the message to show; an empty result means the point can be used.
        if (const auto refusal = ad::pointRefusal(point)) {
            mContext.log.LogAndShowMessage(*refusal);
            return;
        }
        const ad::AngleOfDrawResult result = ad::CalcAngleOfDrawForPoint(
            point, EdgeA, EdgeB, mLengthSuffix, tf::currentValue(QPP, "PP_EXTR_THICKNESS").toDouble());
        // One block per calculation, a blank line between them.
        if (!Memo2->toPlainText().isEmpty())
            Memo2->appendPlainText(QString());
        for (const QString& line : result.lines)
            Memo2->appendPlainText(line);
        {
            // The inner block ends the wait cursor as soon as storing is done. If storing throws,
            // LastResult and the cross section keep their earlier state, although the new lines
            // are already in Memo2.
            plat::ui::WaitCursor wait;
            ad::storeAngleOfDraw(mContext.DMMain->RIDEVI, mScenario, {point.id, point.code.trimmed()},
                                 result);
        }
        LastResult = result;
        mCross->show(ad::crossSectionDrawing(result, cxSpinEdit1->value()));
        PageControl1->setCurrentWidget(tsCrossSection);
    });
}
