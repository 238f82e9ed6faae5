// "Level Dipping Mine Plan in Scenario".
#include "scenarios/tools/level_scenario.h"

#include "app/ErrorH.h"
#include "app/SPHTMLHelp.h"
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
#include "scenarios/parcel_check_core.h"
#include "platform/ui/cad_view.h"
#include "scenarios/scenarios_datasets.h"
#include "scenarios/tools/tool_drawings.h"
#include "scenarios/tools/tool_form_parts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace lv = kelb::level_scenario;
namespace tf = kelb::tool_forms;

namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The parent owns the button and deletes it, so callers keep plain pointers.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(s(caption), parent);
    b->setObjectName(s(name));
    return b;
}

} // namespace

// The order matters: createControls hands the queries to the parcel row and the vertex list, so
// createDatasets comes first, and the buttons have to exist before their clicks are connected.
TfrmLevelScenario::TfrmLevelScenario(kelb::AppContext& context, QWidget* parent)
    : ToolForm(context, "frmLevelScenario", lv::kCaption, parent) {
    kelb::setHelpContext(this, 1211);
    createDatasets();
    createControls();
    connect(btnFlatten, &QPushButton::clicked, this, [this] { btnFlattenClick(); });
    connect(btnSaveNewScenario, &QPushButton::clicked, this, [this] { btnSaveNewScenarioClick(); });
    connect(btnPlotScenario, &QPushButton::clicked, this, [this] { btnPlotScenarioClick(); });
    connect(btnPlotUpdatedScenario, &QPushButton::clicked, this, [this] { btnPlotUpdatedScenarioClick(); });
    FormCreate();
}

TfrmLevelScenario::~TfrmLevelScenario() {
    FormDestroy();
}

void TfrmLevelScenario::createDatasets() {
    QSC = browseQuery("QSC", kelb::scenarios_sql::QSC());
    QPP = browseQuery("QPP", kelb::scenarios_sql::toolParcels());
    QPPD = browseQuery("QPPD", kelb::scenarios_sql::toolVertices());
    // Makes the vertex list follow the parcel selected in QPP.
    QPPD->setMasterSource(QPP);
}

void TfrmLevelScenario::createControls() {
    const Frame frame = createFrame(1000, 680);
    setMinimumSize(800, 560);
    QWidget* left = frame.left;
    QVBoxLayout* leftLayout = frame.leftLayout;
    addParcelRow(frame, QPP, DBEdit9, DBNavigator1);
    cxGrid7 = addVertexList(frame, QPPD, false);
    // A shortcut to the view inside cxGrid7, not a second list.
    cxGrid7_QPLP = cxGrid7->view();

    auto* options = new QFormLayout;
    cxSpinEdit1 = createPointSize(left);
    options->addRow(s("Point Size"), cxSpinEdit1);
    leftLayout->addLayout(options);
    RGPlotOptions = createPlotOptions(left);
    leftLayout->addWidget(RGPlotOptions);
    btnPlotScenario = button(left, "btnPlotScenario", "Plot Original Scenario");
    btnFlatten = button(left, "btnFlatten", "Level Extraction in Scenario");
    chkUseCentroid = new QCheckBox(s("Use Centroid as Additional Point"), left);
    chkUseCentroid->setObjectName(s("chkUseCentroid"));
    btnPlotUpdatedScenario = button(left, "btnPlotUpdatedScenario", "Plot Updated Scenario");
    btnSaveNewScenario = button(left, "btnSaveNewScenario", "Save as NEW Scenario");
    leftLayout->addWidget(btnPlotScenario);
    leftLayout->addWidget(btnFlatten);
    leftLayout->addWidget(chkUseCentroid);
    leftLayout->addWidget(btnPlotUpdatedScenario);
    leftLayout->addWidget(btnSaveNewScenario);
    cxProgressBar1 = new QProgressBar(left);
    cxProgressBar1->setObjectName(s("cxProgressBar1"));
    // The range matches a progress given in percent; both commands, levelling and saving, share
    // this one bar.
    cxProgressBar1->setRange(0, 100);
    cxProgressBar1->setValue(0);
    leftLayout->addWidget(cxProgressBar1);
    lblStatus = new QLabel(left);
    lblStatus->setObjectName(s("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    leftLayout->addWidget(lblStatus);

    PageControl1 = createPages(frame.splitter);
    // Each drawing page has its own view: mMap shows the scenario as plotted by
    // btnPlotScenarioClick, mMap2 the result drawn by PlotUpdatedScenario. The handlers bring a
    // page to the front through tsOriginal and tsUpdated.
    mMap = addDrawingPage(PageControl1, "Original Scenario",
                          {"tsOriginal", "ScrollBox1", "DNDBMap", "StatusBar1"}, tsOriginal, ScrollBox1,
                          DNDBMap, StatusBar1);
    mMap2 = addDrawingPage(PageControl1, "Updated Scenario",
                           {"tsUpdated", "ScrollBox2", "DNDBMap2", "StatusBar2"}, tsUpdated, ScrollBox2,
                           DNDBMap2, StatusBar2);
    addMemoPage(PageControl1, "tsProgress", "Progress Log", tsProgress, "Memo1", Memo1);
    frame.splitter->setStretchFactor(1, 1);
    frame.splitter->setSizes({420, 580});
}

void TfrmLevelScenario::memo(const QString& line) {
    Memo1->appendPlainText(line);
}

void TfrmLevelScenario::FormCreate() {
    installHelp();
}

void TfrmLevelScenario::FormDestroy() {
    mHelpHook = nullptr;
}

// Reopens the lists and then refreshes what the form derives from them: the prediction point
// option, which levelling and plotting pass on, and the parcel code. Handlers that use
// mPredPointsOpt rely on this having run; a NULL option reads as 0.
void TfrmLevelScenario::openDatasets(int parcelId) {
    reopenScenarioLists(QSC, QPP, "PP_ID", parcelId, QPPD);
    mPredPointsOpt = tf::currentValue(QSC, "SC_PRED_POINTS_OPT").toInt();
    DBEdit9->setText(tf::currentValue(QPP, "PP_CODE").toString().trimmed());
}

// Each showing starts without a result: -1 stands for no parcel, and with Leveled false both the
// updated plot and the saving stay blocked until btnFlattenClick succeeds. The state is reset
// before the lists are opened, so nothing from an earlier scenario remains if opening fails.
void TfrmLevelScenario::FormShow() {
    LevelParcelId = -1;
    Leveled = false;
    Geometry = {};
    openDatasets();
    showScenarioCaption();
    showFirstPage(PageControl1, tsProgress);
    Memo1->clear();
    lblStatus->clear();
    cxProgressBar1->setValue(0);
}

void TfrmLevelScenario::btnPlotScenarioClick() {
    guarded([&] {
        // A return inside the lambda leaves just the guarded action; the form stays open as it
        // was.
        if (!listed(QPP, "Polygonal Plan"))
            return;
        plat::ui::WaitCursor wait;
        // Both views are emptied, so that no earlier updated plot stands beside a newly drawn
        // original.
        mMap->clear();
        mMap2->clear();
        LevelParcelId = QPP->field(s("PP_ID")).asInteger();
        namespace td = kelb::tool_drawings;
        // The plot is built from a fresh read of the database, not from the rows the lists
        // currently hold.
        const td::ToolInput input = td::readToolInput(mContext.DMMain->RIDEVI, mScenario.id);
        const td::ToolPlot plot = td::plotLevelScenario(input, plotWhat(RGPlotOptions), cxSpinEdit1->value());
        mMap->show(plot.drawing);
        PageControl1->setCurrentWidget(tsOriginal);
    });
}

// Combines two sources: the scenario read anew from the database and Geometry, kept from the last
// levelling. Geometry and LevelParcelId must therefore be set before the call. There is no guarded
// wrapper here; the calling click handlers supply it.
void TfrmLevelScenario::PlotUpdatedScenario(bool ShowTriangles, bool ShowPoints) {
    if (!listed(QPP, "Polygonal Plan"))
        return;
    plat::ui::WaitCursor wait;
    namespace td = kelb::tool_drawings;
    const td::ToolInput input = td::readToolInput(mContext.DMMain->RIDEVI, mScenario.id);
    std::vector<lv::CorrectedPosition> points;
    // The corrected positions are read just when they are to be drawn; without them the plot gets
    // a null pointer instead of an empty list.
    if (ShowPoints)
        points = lv::readCorrectedPositions(mContext.DMMain->RIDEVI, mScenario.id, mPredPointsOpt);
    mMap2->show(lv::PlotUpdatedScenario(input, Geometry, LevelParcelId, plotWhat(RGPlotOptions),
                                        cxSpinEdit1->value(), ShowTriangles, ShowPoints ? &points : nullptr));
}

void TfrmLevelScenario::btnPlotUpdatedScenarioClick() {
    guarded([&] {
        // Before a levelling the click does nothing and shows no message, unlike
        // btnSaveNewScenarioClick, which explains why it stops.
        if (Leveled) {
            PlotUpdatedScenario(true, true);
            PageControl1->setCurrentWidget(tsUpdated);
        }
    });
}

// Checks the parcel, settles an open outline with the user, runs the levelling as one command,
// then shows its result. Until that command starts, the handler has only read from the database
// and asked questions.
void TfrmLevelScenario::btnFlattenClick() {
    guarded([&] {
        // Cleared before anything else and set again on the last line, so that every early return
        // and every exception on the way leaves saving blocked.
        Leveled = false;
        if (!listed(QSC, "Scenario"))
            return;
        if (!listed(QPP, "Polygonal Plan"))
            return;
        // Id and code are copied out of the list at the start, because openDatasets reopens it
        // further down while the status text still needs them.
        const lv::RecordRef parcel{QPP->field(s("PP_ID")).asInteger(),
                                   tf::currentValue(QPP, "PP_CODE").toString().trimmed()};
        const std::vector<lv::SeamVertex> vertices = lv::readVertexList(mContext.DMMain->RIDEVI, parcel.id);
        // A parcel that cannot be levelled is turned away before the question about closing is
        // asked.
        if (const auto refusal = lv::levelRefusal(vertices, parcel.code)) {
            mContext.log.LogAndShowMessage(*refusal);
            LevelParcelId = -1;
            return;
        }
        LevelParcelId = parcel.id;
        bool close = false;
        if (!lv::outlineClosed(vertices)) {
            // A yes does not add the vertex here; it just sets the flag that levelScenario
            // receives. A no ends the action with the message for an open outline.
            if (!kelb::AskYesNo(mContext.dialogs, s(kelb::parcel_check::kMsgCloseQuestion))) {
                mContext.log.LogAndShowMessage(lv::openOutlineRefusal(parcel.code));
                LevelParcelId = -1;
                return;
            }
            close = true;
        }
        // Declared outside the lambda, which fills it by reference; it holds a usable result just
        // when runShowingRefusal returned true.
        lv::LevelResult result;
        // The log holds a line per point; it is only shown (and so only filled) with the debug
        // setting, which keeps a levelling of many thousand points quick.
        if (!runShowingRefusal({.memo = mContext.globals.CfgDebug ? Memo1 : nullptr,
                                .bar = cxProgressBar1,
                                .waitCursor = true},
                               [&](plat::ui::GuiFeedback& feedback) {
                                   // The bar may still stand at the end of an earlier run.
                                   cxProgressBar1->setValue(0);
                                   result = lv::levelScenario(mContext.DMMain->RIDEVI,
                                                              {mScenario, parcel, mPredPointsOpt,
                                                               chkUseCentroid->isChecked(), close},
                                                              &feedback);
                               })) {
            // A refusal found inside the command (the parcel changed meanwhile): nothing stored.
            LevelParcelId = -1;
            return;
        }
        // Has to come before PlotUpdatedScenario, which draws from this member and not from the
        // local result.
        Geometry = result.geometry;
        LevelParcelId = parcel.id;
        PageControl1->setCurrentWidget(tsUpdated);
        PlotUpdatedScenario(true, true);
        // A closing vertex may have been added: the list shows the parcel as it is now.
        refreshAfterCommit([&] { openDatasets(parcel.id); });
        // The elevation and the centroid are written with two decimals: 123.456 appears as 123.46.
        QString status =
            QStringLiteral("Parcel %1 levelled to %2 at its centroid (%3, %4); %5 elevations corrected.")
                .arg(parcel.code, plat::format::format(u"%.2f", {Geometry.Centroid.Z_vert}),
                     plat::format::format(u"%.2f", {Geometry.Centroid.X_vert}),
                     plat::format::format(u"%.2f", {Geometry.Centroid.Y_vert}))
                .arg(result.corrected);
        // The extra sentence is added when some points were left out, so the user learns of them
        // before saving a new scenario.
        if (result.withoutElevation > 0)
            status +=
                QStringLiteral(" %1 points without position or elevation were not corrected and will not "
                               "be copied.")
                    .arg(result.withoutElevation);
        lblStatus->setText(status);
        // Set last, once the result is stored, plotted and described.
        Leveled = true;
    });
}

// Saving depends on the state left by btnFlattenClick: Leveled permits it, Geometry supplies the
// elevation and LevelParcelId the parcel to select again.
void TfrmLevelScenario::btnSaveNewScenarioClick() {
    guarded([&] {
        // Tested before the question, so the user is not asked to confirm something that cannot be
        // done.
        if (!Leveled) {
            mContext.log.LogAndShowMessage(s(lv::kMsgNotLeveled));
            return;
        }
        if (!kelb::AskYesNo(mContext.dialogs, s(lv::kMsgSaveQuestion)))
            return;
        lv::SaveResult saved;
        if (!runShowingRefusal({.memo = mContext.globals.CfgDebug ? Memo1 : nullptr,
                                .bar = cxProgressBar1,
                                .waitCursor = true},
                               [&](plat::ui::GuiFeedback& feedback) {
                                   // The elevation handed over is the centroid's from the last
                                   // levelling, the same one the status line reported.
                                   const lv::SaveInput input{mScenario, mContext.globals.CurrentProjectID,
                                                             Geometry.Centroid.Z_vert};
                                   // The sink captures the form and belongs to the feedback of
                                   // this one run; without the debug setting it is not installed.
                                   if (mContext.globals.CfgDebug)
                                       feedback.setDebugSink(
                                           [this](const QString& line) { mContext.log.WriteDebugLog(line); });
                                   saved = lv::saveLevelScenario(mContext.DMMain->RIDEVI, input, &feedback);
                               }))
            return;
        // The same parcel is asked for again after reopening. Leveled is left as it is, so another
        // save is possible without levelling anew.
        refreshAfterCommit([&] { openDatasets(LevelParcelId); });
        const QString done = lv::createdMessage(saved.newScenario.code);
        // Written to the log page whatever the debug setting is, which otherwise decides whether
        // the run gets the memo.
        memo(done);
        lblStatus->setText(done);
        mContext.log.LogAndShowMessage(done);
    });
}
