// The dialog the scenario tool forms derive from.
#include "scenarios/tools/tool_form.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/radio_group.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/ui/window_size.h"
#include "scenarios/form_layout.h"
#include "scenarios/tools/tool_drawings.h"
#include "scenarios/tools/tool_form_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelb {

namespace {

// Builds the frame, rows and pages that the scenario tool dialogs share, and reloads their
// datasets for the current scenario. createFrame comes before addParcelRow and addVertexList,
// because both put their widgets into the Frame it returns. reopenScenarioLists sets mScenario,
// which showScenarioCaption then reads, so the caption has to follow the reload. Widgets a form
// needs later are handed out through reference parameters or return values, while their Qt parents
// own them.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

ToolForm::ToolForm(AppContext& context, const char* objectName, const char* caption, QWidget* parent)
    : FormDialog(context, plat::ui::ShowRule::EveryShow, parent), mCaption(s(caption)) {
    setObjectName(s(objectName));
    setWindowTitle(mCaption);
}

ToolForm::~ToolForm() = default;

// The query reports a failure as a signal carrying text. The lambda turns that text into a
// plat::Error thrown inside guarded, so a failed read takes the same route as an exception from
// one of the form's handlers.
plat::db::Query* ToolForm::browseQuery(const char* name, const QString& sql) {
    return tool_forms::browseQuery(this, &mContext.DMMain->IBTransAC1, s(name), sql,
                                   [this](const QString& message) {
                                       // No error may leave the dataset's signal.
                                       guarded([&] { throw plat::Error(message); });
                                   });
}

void ToolForm::reopenScenarioLists(plat::db::Query* scenario, plat::db::Query* list, const char* key, int id,
                                   plat::db::Query* detail) {
    // The detail gets no parameter in this method, so it is closed first and opened last, once the
    // list stands on its final record. Opening it earlier could read the rows of another record.
    for (plat::db::Query* q : {detail, list, scenario})
        q->close();
    const int sc = mContext.globals.CurrentScenarioID;
    scenario->param(s("SC_ID")).setInteger(sc);
    scenario->open();
    list->param(s("SC_ID")).setInteger(sc);
    list->open();
    // An id of 0 or less means no preference and skips the search. With id 7, locate moves to
    // record 7 if it is listed; if it is not, the list goes back to its first record.
    if (id > 0 && !list->locate(s(key), id))
        list->first();
    detail->open();
    // When the scenario query finds no row, currentValue gives a null QVariant: the code becomes
    // empty, but the id is still the one asked for.
    mScenario = {sc, tool_forms::currentValue(scenario, "SC_CODE").toString().trimmed()};
}

// isEmpty is asked only of an open dataset. The message is shown here, so callers just return on
// false.
bool ToolForm::listed(plat::db::Query* dataset, const char* subject) {
    if (dataset->active() && !dataset->isEmpty())
        return true;
    ShowStandardMessage(mContext.dialogs, 4, s(subject));
    return false;
}

void ToolForm::showScenarioCaption() {
    // Built from mCaption and not from the present window title, so showing the form again
    // replaces the scenario code instead of appending a second one.
    setWindowTitle(mCaption + s("-Scenario: ") + mScenario.code);
}

void ToolForm::showFirstPage(QTabWidget* pages, QWidget* progressPage) {
    pages->setCurrentIndex(0);
    // The tab is hidden, not removed, so the other pages keep their indexes. The setting is read
    // on every call, so a change takes effect the next time this runs.
    pages->setTabVisible(pages->indexOf(progressPage), mContext.globals.CfgDebug);
}

ToolForm::Frame ToolForm::createFrame(int width, int height) {
    plat::ui::openAtDesignSize(*this, QSize(width, height));
    Frame frame;
    // Constructing the layout on the form installs it as the form's only top-level layout, so
    // createFrame can be called just once per form.
    auto* top = new QHBoxLayout(this);
    frame.splitter = new QSplitter(Qt::Horizontal, this);
    top->addWidget(frame.splitter);
    // The controls scroll on a screen lower than they need; the drawing keeps the rest.
    frame.left = new QWidget;
    frame.left->setObjectName(s("pnlControls"));
    frame.leftLayout = new QVBoxLayout(frame.left);
    // The controls go into the splitter first, which makes them the left side; whatever a form
    // adds afterwards lands to their right.
    frame.splitter->addWidget(new ColumnScrollArea(frame.left, frame.splitter));
    return frame;
}

// Nothing binds the edit to the field: its text is written only by the two connections below, so
// it stays blank until QPP first emits one of those signals.
void ToolForm::addParcelRow(const Frame& frame, plat::db::Query* QPP, QLineEdit*& DBEdit9,
                            QWidget*& DBNavigator1) {
    auto* panel = new QHBoxLayout;
    panel->addWidget(new QLabel(s("Panel"), frame.left));
    DBEdit9 = new QLineEdit(frame.left);
    DBEdit9->setObjectName(s("DBEdit9"));
    DBEdit9->setReadOnly(true);
    panel->addWidget(DBEdit9);
    DBNavigator1 = MakeMoveNavigator(QPP, s("DBNavigator1"), frame.left, runner());
    panel->addWidget(DBNavigator1);
    frame.leftLayout->addLayout(panel);
    // The lambda keeps the widget pointer itself, so it does not depend on the caller's variable
    // behind the DBEdit9 reference.
    QLineEdit* code = DBEdit9;
    const auto showCode = [code, QPP] {
        code->setText(tool_forms::currentValue(QPP, "PP_CODE").toString().trimmed());
    };
    // Both signals are needed, one for a changed record set and one for a move within it. If QPP
    // is closed or empty when one arrives, the text is cleared.
    connect(QPP, &plat::db::Query::reset, this, showCode);
    connect(QPP, &plat::db::Query::currentChanged, this, showCode);
}

DataSetList* ToolForm::addVertexList(const Frame& frame, plat::db::Query* QPPD, bool paintSelection) {
    DataSetList* list = tool_forms::createVertexList(QPPD, s("cxGrid7_QPLP"), frame.left, paintSelection);
    list->setObjectName(s("cxGrid7"));
    list->setRunner(runner());
    frame.leftLayout->addWidget(list, 1);
    return list;
}

QSpinBox* ToolForm::createPointSize(QWidget* parent) {
    auto* size = new QSpinBox(parent);
    size->setObjectName(s("cxSpinEdit1"));
    size->setRange(1, 100000);
    size->setValue(10);
    return size;
}

QGroupBox* ToolForm::createPlotOptions(QWidget* parent) {
    auto* options = new RadioGroup(s("RGPlotOptions"), s("Plot Options"),
                                   {s("Mine Plan"), s("Prediction Points"), s("Both")}, parent);
    // The enum value is used as a button index here and plotWhat casts the index back, so the
    // order of the labels must stay in step with PlotWhat.
    options->setItemIndex(int(scenario_plot::PlotWhat::Both));
    return options;
}

// The cast is unchecked, so a group box not made by createPlotOptions would be undefined
// behaviour. The clamp keeps the enum in range: -1 becomes 0, and 3 would become 2.
scenario_plot::PlotWhat ToolForm::plotWhat(const QGroupBox* RGPlotOptions) {
    // No choice at all plots the mine plan.
    return scenario_plot::PlotWhat(
        std::clamp(static_cast<const RadioGroup*>(RGPlotOptions)->itemIndex(), 0, 2));
}

QTabWidget* ToolForm::createPages(QWidget* parent) {
    auto* pages = new QTabWidget(parent);
    pages->setObjectName(s("PageControl1"));
    return pages;
}

// The order matters: the host needs the page, and the drawing view is built on the host. Only then
// can view and statusBar be taken from it.
ToolDrawingView* ToolForm::addDrawingPage(QTabWidget* pages, const char* caption,
                                          const DrawingPageNames& names, QWidget*& page, QWidget*& host,
                                          plat::ui::CadView*& view, QStatusBar*& statusBar) {
    page = new QWidget(pages);
    page->setObjectName(s(names.page));
    host = tool_forms::drawingHost(page, s(names.host));
    auto* drawing = new ToolDrawingView(host, s(names.view), s(names.statusBar));
    view = drawing->view();
    statusBar = drawing->statusBar();
    pages->addTab(page, s(caption));
    return drawing;
}

void ToolForm::addMemoPage(QTabWidget* pages, const char* pageName, const char* caption, QWidget*& page,
                           const char* memoName, QPlainTextEdit*& memo) {
    page = new QWidget(pages);
    page->setObjectName(s(pageName));
    memo = new QPlainTextEdit(page);
    memo->setObjectName(s(memoName));
    // Read-only stops typing by the user; the program can still write to the memo.
    memo->setReadOnly(true);
    (new QVBoxLayout(page))->addWidget(memo);
    pages->addTab(page, s(caption));
}

} // namespace kelb
