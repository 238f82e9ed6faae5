// The contour maps of the calculation form, drawn on the plot area of Qt Charts.
#include "calc/result_contours.h"

#include <QPlainTextEdit>

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calc/calculate.h"
#include "calc/result_charts.h"
#include "platform/contour/contour_levels.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/wait_cursor.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace kelb {

namespace {

// Latin-1 decoding turns each byte into one character, so the literals passed here must stay
// within that set; UTF-8 text beyond ASCII would come out as several wrong characters.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

using plat::ui::WaitCursor;

// Shows the load counter in the page's label.
class LoadFeedback : public plat::Feedback {
public:
    explicit LoadFeedback(QLabel* label) : mLabel(label) {}

protected:
    void onProgressText(const QString& text) override {
        if (mLabel)
            mLabel->setText(text);
    }

private:
    // Not owned and may be null; a feedback object has to be dropped before its label is, which
    // holds in plot() because it lives on the stack there.
    QLabel* mLabel;
};

} // namespace

// The form becomes the QObject parent and so deletes this object. Both pages have to be built
// before anything else here, because the members assigned afterwards are plain copies of the
// widget pointers that buildPage() creates.
ResultContours::ResultContours(TfrmCalculate& form) : QObject(&form), mForm(form) {
    setObjectName(s("ResultContours"));
    // The suffix does two jobs: it ends the object names, and being empty marks the
    // scattered-point page inside buildPage(). Giving that page a suffix would also change its
    // button and radio group names.
    buildPage(grid, form.tsGridContours, form.chartGridContours, s("2"), GridContourItems(),
              form.lblLoadFinalGrid);
    buildPage(scat, form.tsScatContours, form.chartScatContours, QString(), ScatContourItems(),
              form.lblLoadFinalScat);
    btnPlotContoursGrid = grid.btnPlot;
    btnPlotContoursScat = scat.btnPlot;
    RGIGridContours = grid.quantities;
    RGIScatContours = scat.quantities;
    chkFilledLevels2 = grid.chkFilled;
    chkFilledLevels1 = scat.chkFilled;
    chkFilledLevels1->setObjectName(s("chkFilledLevels1"));
    chkAutoLevels2 = grid.chkAuto;
    chkAutoLevels = scat.chkAuto;
    edtZmin2 = grid.edtZmin;
    edtZmax2 = grid.edtZmax;
    edtZInt2 = grid.edtZInt;
    edtZmin = scat.edtZmin;
    edtZmax = scat.edtZmax;
    edtZInt = scat.edtZInt;
    cxSEInt2 = grid.decimals;
    cxSEInt = scat.decimals;
    pnlGridBack = grid.pnlBack;
    pnlGridFront = grid.pnlFront;
    pnlScatBack = scat.pnlBack;
    pnlScatFront = scat.pnlFront;
    pnlGridBack->setObjectName(s("pnlGridBack"));
    pnlGridFront->setObjectName(s("pnlGridFront"));
    pnlScatBack->setObjectName(s("pnlScatBack"));
    pnlScatFront->setObjectName(s("pnlScatFront"));

    // Connected after buildPage(), so ticking "Filled Levels" there during construction runs no
    // handler.
    connect(btnPlotContoursGrid, &QPushButton::clicked, this, [this] { btnPlotContoursGridClick(); });
    connect(btnPlotContoursScat, &QPushButton::clicked, this, [this] { btnPlotContoursScatClick(); });
    connect(chkAutoLevels2, &QCheckBox::toggled, this, [this] { chkAutoLevels2Click(); });
    connect(chkAutoLevels, &QCheckBox::toggled, this, [this] { chkAutoLevelsClick(); });
    connect(chkFilledLevels2, &QCheckBox::toggled, this, [this] { chkFilledLevels2Click(); });
    connect(chkFilledLevels1, &QCheckBox::toggled, this, [this] { chkFilledLevels1PropertiesChange(); });
    pnlGridBack->installEventFilter(this);
    pnlScatBack->installEventFilter(this);
}

// Moves the existing chart from the tab's layout into a front panel, then puts a row in its old
// place: the controls on the left, the back panel on the right.
void ResultContours::buildPage(ContourPageControls& page, QWidget* tab, QChartView* chart,
                               const QString& suffix, const QStringList& items, QLabel* loadLabel) {
    page.chart = chart;
    page.lblLoad = loadLabel;
    auto* tabLayout = qobject_cast<QBoxLayout*>(tab->layout());
    // The position has to be read before the chart is removed, or the new row could not take its
    // place. It is -1 when the chart is not directly in the layout, and the row then goes to the
    // end.
    const int at = tabLayout ? tabLayout->indexOf(chart) : -1;
    if (tabLayout)
        tabLayout->removeWidget(chart);
    QVBoxLayout* frontLayout = CreateContourPanels(page, tab);
    chart->setParent(page.pnlFront);
    frontLayout->addWidget(chart);
    // QWidget::setParent() hides the widget, so the chart has to be shown again.
    chart->show();

    auto* controls = new QVBoxLayout;
    page.btnPlot = new QPushButton(s("Plot Contours"), tab);
    page.btnPlot->setObjectName(suffix.isEmpty() ? s("btnPlotContoursScat") : s("btnPlotContoursGrid"));
    page.quantities = new RadioGroup(suffix.isEmpty() ? s("RGIScatContours") : s("RGIGridContours"),
                                     s("Deformation Index"), items, tab);
    page.quantities->setItemIndex(0);
    page.chkFilled = new QCheckBox(s("Filled Levels"), tab);
    page.chkFilled->setObjectName(s("chkFilledLevels") + (suffix.isEmpty() ? s("1") : suffix));
    page.chkFilled->setChecked(true);
    page.levelsBox = CreateContourLevels(page, tab, suffix);
    // The cast is unchecked: it relies on CreateContourLevels() giving the box a QGridLayout, in
    // which row 4 takes the decimals.
    auto* box = static_cast<QGridLayout*>(page.levelsBox->layout());
    page.decimals = new QSpinBox(page.levelsBox);
    page.decimals->setObjectName(s("cxSEInt") + suffix);
    // The sign has no effect on the map: plot() and LevelValueFormat() both take the absolute
    // value, so -3 and 3 both label with "##0.000".
    page.decimals->setRange(-10, 10);
    page.decimals->setValue(4);
    box->addWidget(new QLabel(s("Decimals"), page.levelsBox), 4, 0);
    box->addWidget(page.decimals, 4, 1);
    controls->addWidget(page.btnPlot);
    controls->addWidget(page.quantities);
    controls->addWidget(page.chkFilled);
    controls->addWidget(page.levelsBox);
    controls->addStretch();

    auto* row = new QHBoxLayout;
    row->addLayout(controls);
    // The stretch of 1 gives the spare width to the map, not to the column of controls.
    row->addWidget(page.pnlBack, 1);
    if (tabLayout)
        tabLayout->insertLayout(at < 0 ? tabLayout->count() : at, row, 1);
    ShowContourLevelEdits(page);
}

QString ResultContours::lengthCaption() const {
    return mForm.context().globals.UnitCaptions[mForm.UnitSystem == 1 ? 1 : 0][0];
}

void ResultContours::chkAutoLevelsClick() {
    ShowContourLevelEdits(scat);
}
void ResultContours::chkAutoLevels2Click() {
    ShowContourLevelEdits(grid);
}

void ResultContours::chkFilledLevels1PropertiesChange() {
    // There is no map until a plot has succeeded, nor after a reset. An existing one is switched
    // in place without loading the points again.
    if (scat.map)
        scat.map->setFilled(scat.chkFilled->isChecked());
}

void ResultContours::chkFilledLevels2Click() {
    if (grid.map)
        grid.map->setFilled(grid.chkFilled->isChecked());
}

void ResultContours::ResetContourLevels() {
    for (ContourPageControls* page : {&grid, &scat}) {
        ResetContourLevelBox(*page);
        ClearContourMap(*page);
    }
}

bool ResultContours::eventFilter(QObject* watched, QEvent* event) {
    if (FollowContourBack(grid, watched, event))
        pnlGridBackResize();
    else if (FollowContourBack(scat, watched, event))
        pnlScatBackResize();
    // The event is passed on after the refit, so the panel still handles its own resize.
    return QObject::eventFilter(watched, event);
}

void ResultContours::pnlGridBackResize() {
    RefitContourMap(grid, "pnlGridBackResize", mForm.context().globals, mForm.context().log);
}

void ResultContours::pnlScatBackResize() {
    RefitContourMap(scat, "pnlScatBackResize", mForm.context().globals, mForm.context().log);
}

void ResultContours::btnPlotContoursGridClick() {
    mForm.guarded([&] {
        plat::db::Query* gp = mForm.QGP_Grid;
        // The order matters: a closed query is caught before its rows are asked about, and the
        // field read below needs a current row.
        if (!gp->active() || gp->isEmpty() || gp->eof()) {
            ShowStandardMessage(mForm.context().dialogs, 4, s("Grid Point Set"));
            return;
        }
        // The node count comes from the grid's own record, so an oversized grid is turned down
        // before its nodes are loaded: 64000 passes, 64001 does not.
        if (const auto refusal = GridContourRefusal(gp->field(s("GP_GPD_NO_POINTS")).asInteger())) {
            mForm.context().log.LogAndShowMessage(*refusal);
            return;
        }
        plot(grid, true);
        if (mForm.context().globals.CfgDebug)
            mForm.context().log.WriteDebugLog(s("btnPlotContoursClick"));
    });
}

void ResultContours::btnPlotContoursScatClick() {
    mForm.guarded([&] {
        plat::db::Query* sp = mForm.QSP;
        int count = 0;
        if (sp->active()) {
            // All rows are fetched first so that the count covers the whole set. A closed query
            // leaves 0, which is refused as too few points.
            sp->fetchAll();
            count = sp->recordCount();
        }
        // Counts from 3 to 10000 go on to the plot. Inactive points and those without a value are
        // dropped later while loading, so plot() checks what is left again.
        if (const auto refusal = ScatContourRefusal(count)) {
            mForm.context().log.LogAndShowMessage(*refusal);
            return;
        }
        plot(scat, false);
        if (mForm.context().globals.CfgDebug)
            mForm.context().log.WriteDebugLog(s("btnPlotScatContoursClick"));
    });
}

// Clears the chart, loads the points, settles the levels and draws. A refusal after loading
// therefore leaves a titled chart with axes but no map.
void ResultContours::plot(ContourPageControls& page, bool gridPage) {
    WaitCursor cursor;
    // With no quantity selected the index is negative; the first one in the list is taken instead.
    const int index = page.quantities->itemIndex() < 0 ? 0 : page.quantities->itemIndex();
    const QString u = lengthCaption();
    QChart* chart =
        ResetContourChart(page, gridPage ? GridContourTitle(index, u) : ScatContourTitle(index, u));

    LoadFeedback feedback(page.lblLoad);
    // The whole grid or every point from one committed state, even while another user's run commits.
    plat::db::ReadSnapshot snapshot(mForm.context().DMMain->RIDEVI);
    // The transaction belongs to the snapshot, which must stay alive until the points are loaded.
    plat::db::Transaction& tr = snapshot.transaction();
    const ContourPoints points = gridPage
                                     ? LoadGridContourPoints(tr, mForm.currentGridId(), index, &feedback)
                                     : LoadScatContourPoints(tr, mForm.currentScenarioId(), index, &feedback);

    const ContourAxes axes = AddContourAxes(chart, u);
    // An empty map would look like a drawing of undisturbed ground.
    if (const auto refusal = ContourMeshRefusal(points)) {
        mForm.context().log.LogAndShowMessage(*refusal);
        return;
    }

    // The edits are read as typed. With "Auto" ticked they are ignored; otherwise a blank one is
    // filled from the data, so values from 0 to 2.5 give an interval of 0.25, and text that is not
    // a number throws.
    LevelBox box{page.chkAuto->isChecked(), page.edtZmin->text(), page.edtZmax->text(), page.edtZInt->text()};
    const LevelChoice levels = ChooseLevels(box, points.minimum, points.maximum);
    // Written back so that the edits show the values in use, including those filled in for blanks.
    page.edtZmin->setText(levels.zmin);
    page.edtZmax->setText(levels.zmax);
    page.edtZInt->setText(levels.zInterval);

    // The points themselves as an invisible series: the map's extent and "the chart has a series".
    // The points themselves as an invisible series: the map's extent and "the chart has a series".
    AddContourExtent(page, axes, points.x, points.y);

    // The map and its labels must use the same decimals, because values that read 0 at that
    // precision are settled to one side of 0. With 4 decimals the labels use "##0.0000" and such
    // values stay within 0.000025 of 0.
    ShowContourMap(page, ContourMap(points, levels.levels, std::abs(page.decimals->value())),
                   LevelValueFormat(QString::number(page.decimals->value())),
                   plat::contour::kResultContourPalette);
}

} // namespace kelb
