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
#include <QScatterSeries>
#include <QSpinBox>
#include <QValueAxis>

#include <cmath>

namespace kelb {

namespace {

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
    QLabel* mLabel;
};

} // namespace

ResultContours::ResultContours(TfrmCalculate& form) : QObject(&form), mForm(form) {
    setObjectName(s("ResultContours"));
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

    connect(btnPlotContoursGrid, &QPushButton::clicked, this, [this] { btnPlotContoursGridClick(); });
    connect(btnPlotContoursScat, &QPushButton::clicked, this, [this] { btnPlotContoursScatClick(); });
    connect(chkAutoLevels2, &QCheckBox::toggled, this, [this] { chkAutoLevels2Click(); });
    connect(chkAutoLevels, &QCheckBox::toggled, this, [this] { chkAutoLevelsClick(); });
    connect(chkFilledLevels2, &QCheckBox::toggled, this, [this] { chkFilledLevels2Click(); });
    connect(chkFilledLevels1, &QCheckBox::toggled, this, [this] { chkFilledLevels1PropertiesChange(); });
    pnlGridBack->installEventFilter(this);
    pnlScatBack->installEventFilter(this);
}

void ResultContours::buildPage(ContourPageControls& page, QWidget* tab, QChartView* chart,
                               const QString& suffix, const QStringList& items, QLabel* loadLabel) {
    page.chart = chart;
    page.lblLoad = loadLabel;
    auto* tabLayout = qobject_cast<QBoxLayout*>(tab->layout());
    const int at = tabLayout ? tabLayout->indexOf(chart) : -1;
    if (tabLayout)
        tabLayout->removeWidget(chart);
    page.pnlBack = new QWidget(tab);
    page.pnlBack->setAutoFillBackground(true);
    page.pnlFront = new QWidget(page.pnlBack);
    chart->setParent(page.pnlFront);
    auto* frontLayout = new QVBoxLayout(page.pnlFront);
    frontLayout->setContentsMargins(0, 0, 0, 0);
    frontLayout->addWidget(chart);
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
    page.levelsBox = new QGroupBox(s("Contour Levels"), tab);
    auto* box = new QGridLayout(page.levelsBox);
    page.chkAuto = new QCheckBox(s("Auto"), page.levelsBox);
    page.chkAuto->setObjectName(s("chkAutoLevels") + suffix);
    page.chkAuto->setChecked(true);
    page.lblZmin = new QLabel(s("Zmin"), page.levelsBox);
    page.lblZmax = new QLabel(s("Zmax"), page.levelsBox);
    page.lblZInt = new QLabel(s("Z-Interval"), page.levelsBox);
    page.edtZmin = new QLineEdit(page.levelsBox);
    page.edtZmin->setObjectName(s("edtZmin") + suffix);
    page.edtZmax = new QLineEdit(page.levelsBox);
    page.edtZmax->setObjectName(s("edtZmax") + suffix);
    page.edtZInt = new QLineEdit(page.levelsBox);
    page.edtZInt->setObjectName(s("edtZInt") + suffix);
    page.decimals = new QSpinBox(page.levelsBox);
    page.decimals->setObjectName(s("cxSEInt") + suffix);
    page.decimals->setRange(-10, 10);
    page.decimals->setValue(4);
    box->addWidget(page.chkAuto, 0, 0, 1, 2);
    box->addWidget(page.lblZmin, 1, 0);
    box->addWidget(page.edtZmin, 1, 1);
    box->addWidget(page.lblZmax, 2, 0);
    box->addWidget(page.edtZmax, 2, 1);
    box->addWidget(page.lblZInt, 3, 0);
    box->addWidget(page.edtZInt, 3, 1);
    box->addWidget(new QLabel(s("Decimals"), page.levelsBox), 4, 0);
    box->addWidget(page.decimals, 4, 1);
    controls->addWidget(page.btnPlot);
    controls->addWidget(page.quantities);
    controls->addWidget(page.chkFilled);
    controls->addWidget(page.levelsBox);
    controls->addStretch();

    auto* row = new QHBoxLayout;
    row->addLayout(controls);
    row->addWidget(page.pnlBack, 1);
    if (tabLayout)
        tabLayout->insertLayout(at < 0 ? tabLayout->count() : at, row, 1);
    showLevelEdits(page);
}

void ResultContours::guarded(const std::function<void()>& body) {
    MakeHandlerBoundary(mForm.context()).run(body);
}

QString ResultContours::lengthCaption() const {
    return mForm.context().globals.UnitCaptions[mForm.UnitSystem == 1 ? 1 : 0][0];
}

void ResultContours::showLevelEdits(ContourPageControls& page) {
    const bool manual = !page.chkAuto->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{page.lblZmin, page.lblZmax, page.lblZInt, page.edtZmin,
                                                      page.edtZmax, page.edtZInt})
        w->setVisible(manual);
}

void ResultContours::chkAutoLevelsClick() {
    showLevelEdits(scat);
}
void ResultContours::chkAutoLevels2Click() {
    showLevelEdits(grid);
}

void ResultContours::chkFilledLevels1PropertiesChange() {
    if (scat.map)
        scat.map->setFilled(scat.chkFilled->isChecked());
}

void ResultContours::chkFilledLevels2Click() {
    if (grid.map)
        grid.map->setFilled(grid.chkFilled->isChecked());
}

void ResultContours::clearMap(ContourPageControls& page) {
    delete page.map;
    page.map = nullptr;
    page.chart->chart()->removeAllSeries();
}

void ResultContours::ResetContourLevels() {
    for (ContourPageControls* page : {&grid, &scat}) {
        page->chkAuto->setChecked(true);
        page->edtZmin->clear();
        page->edtZmax->clear();
        page->edtZInt->clear();
        clearMap(*page);
    }
}

bool ResultContours::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == grid.pnlBack || watched == scat.pnlBack)) {
        ContourPageControls& page = watched == grid.pnlBack ? grid : scat;
        page.pnlFront->setGeometry(page.pnlBack->contentsRect());
        if (watched == grid.pnlBack)
            pnlGridBackResize();
        else
            pnlScatBackResize();
    }
    return QObject::eventFilter(watched, event);
}

void ResultContours::pnlGridBackResize() {
    backResized(grid, "pnlGridBackResize");
}

void ResultContours::pnlScatBackResize() {
    backResized(scat, "pnlScatBackResize");
}

void ResultContours::backResized(ContourPageControls& page, const char* handlerName) {
    if (!page.map)
        return;
    if (mForm.context().globals.CfgDebug)
        mForm.context().log.WriteDebugLog(s(handlerName));
    applyAspect(page);
}

void ResultContours::applyAspect(ContourPageControls& page) {
    const double* e = page.extent;
    SetIsoMapAspect(page.chart, page.pnlFront, page.pnlBack, e[0], e[1], e[2], e[3], mForm.context().globals,
                    &mForm.context().log);
    equalScales(page);
}

void ResultContours::equalScales(ContourPageControls& page) {
    FitEqualAxisScales(page.chart->chart(), page.extent);
}

void ResultContours::btnPlotContoursGridClick() {
    guarded([&] {
        plat::db::Query* gp = mForm.QGP_Grid;
        if (!gp->active() || gp->isEmpty() || gp->eof()) {
            ShowStandardMessage(mForm.context().dialogs, 4, s("Grid Point Set"));
            return;
        }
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
    guarded([&] {
        plat::db::Query* sp = mForm.QSP;
        int count = 0;
        if (sp->active()) {
            sp->fetchAll();
            count = sp->recordCount();
        }
        if (const auto refusal = ScatContourRefusal(count)) {
            mForm.context().log.LogAndShowMessage(*refusal);
            return;
        }
        plot(scat, false);
        if (mForm.context().globals.CfgDebug)
            mForm.context().log.WriteDebugLog(s("btnPlotScatContoursClick"));
    });
}

void ResultContours::plot(ContourPageControls& page, bool gridPage) {
    WaitCursor cursor;
    const int index = page.quantities->itemIndex() < 0 ? 0 : page.quantities->itemIndex();
    const QString u = lengthCaption();
    clearMap(page);
    QChart* chart = page.chart->chart();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(gridPage ? GridContourTitle(index, u) : ScatContourTitle(index, u));
    chart->setBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->setVisible(false);

    LoadFeedback feedback(page.lblLoad);
    // The whole grid or every point from one committed state, even while another user's run commits.
    plat::db::ReadSnapshot snapshot(mForm.context().DMMain->RIDEVI);
    plat::db::Transaction& tr = snapshot.transaction();
    const ContourPoints points = gridPage
                                     ? LoadGridContourPoints(tr, mForm.currentGridId(), index, &feedback)
                                     : LoadScatContourPoints(tr, mForm.currentScenarioId(), index, &feedback);

    auto* ax = new QValueAxis(chart);
    auto* ay = new QValueAxis(chart);
    ax->setTitleText(s("X-Coordinate") + u);
    ay->setTitleText(s("Y-Coordinate") + u);
    ax->setGridLineVisible(false);
    ay->setGridLineVisible(false);
    chart->addAxis(ax, Qt::AlignBottom);
    chart->addAxis(ay, Qt::AlignLeft);
    // An empty map would look like a drawing of undisturbed ground.
    if (const auto refusal = ContourMeshRefusal(points)) {
        mForm.context().log.LogAndShowMessage(*refusal);
        return;
    }

    LevelBox box{page.chkAuto->isChecked(), page.edtZmin->text(), page.edtZmax->text(), page.edtZInt->text()};
    const LevelChoice levels = ChooseLevels(box, points.minimum, points.maximum);
    page.edtZmin->setText(levels.zmin);
    page.edtZmax->setText(levels.zmax);
    page.edtZInt->setText(levels.zInterval);

    // The points themselves as an invisible series: the map's extent and "the chart has a series".
    auto* extentSeries = new QScatterSeries(chart);
    double xmin = points.x[0], xmax = xmin, ymin = points.y[0], ymax = ymin;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        xmin = std::min(xmin, points.x[i]);
        xmax = std::max(xmax, points.x[i]);
        ymin = std::min(ymin, points.y[i]);
        ymax = std::max(ymax, points.y[i]);
    }
    extentSeries->append({QPointF(xmin, ymin), QPointF(xmax, ymax)});
    extentSeries->setMarkerSize(0.1);
    extentSeries->setColor(Qt::transparent);
    extentSeries->setBorderColor(Qt::transparent);
    chart->addSeries(extentSeries);
    extentSeries->attachAxis(ax);
    extentSeries->attachAxis(ay);
    page.extent[0] = xmin;
    page.extent[1] = ymin;
    page.extent[2] = xmax;
    page.extent[3] = ymax;

    page.map = new ContourMapItem(chart);
    // New axis labels can change the plot area; the scales are made equal again for it.
    connect(chart, &QChart::plotAreaChanged, page.map, [this, &page](const QRectF& area) {
        if (page.fittedArea == area)
            return;
        page.fittedArea = area;
        equalScales(page);
    });
    page.map->setFilled(page.chkFilled->isChecked());
    page.map->setContours(ContourMap(points, levels.levels),
                          LevelValueFormat(QString::number(page.decimals->value())));
    applyAspect(page);
}

} // namespace kelb
