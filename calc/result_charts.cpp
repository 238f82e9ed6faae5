// The result charts of the calculation form on Qt Charts.
#include "calc/result_charts.h"

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calc/calculate.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/wait_cursor.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValueAxis>

#include <cmath>
#include <limits>
#include <tuple>

namespace kelb {

namespace {

// Each byte becomes one character, so the literals passed here must stay within Latin-1; a
// multi-byte UTF-8 character would come out as several wrong ones.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

using plat::ui::WaitCursor;

// Moves `chart` out of its page's layout into a row [controls | chart].
QVBoxLayout* besideChart(QWidget* page, QWidget* chart) {
    auto* pageLayout = qobject_cast<QBoxLayout*>(page->layout());
    // The position is read before the chart is taken out, because indexOf() gives -1 for a widget
    // the layout no longer holds. With the page as [label, chart, memo] this is 1, and the new row
    // goes back in at 1, with the memo still below it.
    const int at = pageLayout ? pageLayout->indexOf(chart) : -1;
    if (pageLayout)
        pageLayout->removeWidget(chart);
    auto* row = new QHBoxLayout;
    auto* controls = new QVBoxLayout;
    row->addLayout(controls);
    // Only the chart has a stretch factor, so extra width goes to it and the column of controls
    // keeps the width it asks for.
    row->addWidget(chart, 1);
    // A chart that was not a direct item of the page's layout has no position to return to, so its
    // row is appended at the end.
    if (pageLayout)
        pageLayout->insertLayout(at < 0 ? pageLayout->count() : at, row, 1);
    // The column comes back empty and already belongs to the row; the caller adds its button and
    // radio group to it.
    return controls;
}

} // namespace

// The object is a child of the form and so is deleted with it, which keeps the mForm reference
// valid for the object's lifetime. The controls are built into the form's existing pages first and
// get their click handlers at the end, once all of them exist.
ResultCharts::ResultCharts(TfrmCalculate& form) : QObject(&form), mForm(form) {
    setObjectName(s("ResultCharts"));
    const QStringList items = ChartQuantityItems();
    {
        QVBoxLayout* c = besideChart(form.tsScatProfiles, form.Chart2);
        btnChartProfiles = newButton("btnChartProfiles", "Chart Profiles", form.tsScatProfiles);
        RGIScatProfiles =
            new RadioGroup(s("RGIScatProfiles"), s("Deformation Index"), items, form.tsScatProfiles);
        c->addWidget(btnChartProfiles);
        c->addWidget(RGIScatProfiles, 1);
    }
    {
        QVBoxLayout* c = besideChart(form.tsDynScatChart, form.Chart1);
        btnChartScatDynamic =
            newButton("btnChartScatDynamic", "Chart Dynamic Deformations", form.tsDynScatChart);
        RGIScatPointsDynamic =
            new RadioGroup(s("RGIScatPointsDynamic"), s("Deformation Index"), items, form.tsDynScatChart);
        c->addWidget(btnChartScatDynamic);
        c->addWidget(RGIScatPointsDynamic, 1);
    }
    {
        QVBoxLayout* c = besideChart(form.tsDynGridChart, form.Chart3);
        btnChartGridDynamic =
            newButton("btnChartGridDynamic", "Chart Dynamic Deformations", form.tsDynGridChart);
        RGIGridPointsDynamic =
            new RadioGroup(s("RGIGridPointsDynamic"), s("Deformation Index"), items, form.tsDynGridChart);
        c->addWidget(btnChartGridDynamic);
        c->addWidget(RGIGridPointsDynamic, 1);
    }
    {
        QWidget* page = form.tsGridSections;
        auto* pageLayout = qobject_cast<QBoxLayout*>(page->layout());
        auto* charts = new QVBoxLayout;
        for (QChartView* v : {form.Chart5, form.Chart6, form.Chart7})
            if (pageLayout)
                pageLayout->removeWidget(v);
        // The two sections share the page's height; the plan view takes the room below the
        // section choices, so on a laptop screen no section is too short for its axis titles.
        // The column of choices and plan gets a third of the page's width as the window grows.
        charts->addWidget(form.Chart5, 1);
        charts->addWidget(form.Chart6, 1);
        auto* row = new QHBoxLayout;
        auto* c = new QVBoxLayout;
        RGIGridSections =
            new RadioGroup(s("RGIGridSections"), s("Deformation Index"), SectionQuantityItems(), page);
        // The section quantity starts on its first item and gets no click handler here, so a new
        // choice shows when a section is next plotted. The final and scattered-point groups take
        // their selection from the form in ScenarioClicked() instead.
        RGIGridSections->setItemIndex(0);
        cxCmbXSect = new QComboBox(page);
        cxCmbXSect->setObjectName(s("cxCmbXSect"));
        cxCmbYSect = new QComboBox(page);
        cxCmbYSect->setObjectName(s("cxCmbYSect"));
        // Each section's button is reached by its own axis letter, Alt+X and Alt+Y, rather than
        // the X-section taking the first letter of "Plot" and leaving Alt+X to nothing.
        btnPlotXSection = newButton("btnPlotXSection", "Plot &X-Section", page);
        btnPlotYSection = newButton("btnPlotYSection", "Plot &Y-Section", page);
        c->addWidget(RGIGridSections);
        c->addWidget(cxCmbXSect);
        c->addWidget(btnPlotXSection);
        c->addWidget(cxCmbYSect);
        c->addWidget(btnPlotYSection);
        c->addWidget(form.Chart7, 1);
        row->addLayout(c, 1);
        row->addLayout(charts, 2);
        if (pageLayout)
            pageLayout->addLayout(row, 1);
    }
    // The plan keeps the grid's proportions at every size of its view.
    connect(
        form.Chart7->chart(), &QGraphicsWidget::geometryChanged, this, [this] { fitPlan(); },
        Qt::QueuedConnection);
    form.chkChartFinalValuesScat->setChecked(true);
    form.chkChartFinalValuesGrid->setChecked(true);

    connect(btnChartProfiles, &QPushButton::clicked, this, [this] { btnChartProfilesClick(); });
    RGIScatProfiles->onClick = [this](int) { RGIScatProfilesClick(); };
    connect(btnChartScatDynamic, &QPushButton::clicked, this, [this] { btnChartScatDynamicClick(); });
    RGIScatPointsDynamic->onClick = [this](int) { RGIScatPointsDynamicClick(); };
    connect(btnChartGridDynamic, &QPushButton::clicked, this, [this] { btnChartGridDynamicClick(); });
    RGIGridPointsDynamic->onClick = [this](int) { RGIGridPointsDynamicClick(); };
    connect(btnPlotXSection, &QPushButton::clicked, this, [this] { btnPlotXSectionClick(); });
    connect(btnPlotYSection, &QPushButton::clicked, this, [this] { btnPlotYSectionClick(); });
}

QString ResultCharts::lengthCaption() const {
    // Every value other than 1 selects row 0, so an unexpected unit system cannot index outside
    // the two rows used here.
    const int system = mForm.UnitSystem == 1 ? 1 : 0;
    return mForm.context().globals.UnitCaptions[system][0];
}

// An id of 0 stands for no scenario. The button handlers call this because the user asked for a
// chart and should be told why none appears; ScenarioClicked() tests the id itself and stays
// silent.
bool ResultCharts::scenarioSelected() {
    if (mForm.currentScenarioId() != 0)
        return true;
    ShowStandardMessage(mForm.context().dialogs, 4, s("Scenario"));
    return false;
}

void ResultCharts::btnChartProfilesClick() {
    mForm.guarded([&] {
        // The scenario is tested first and || stops at the first failure, so the user sees one
        // message at a time. The return leaves only the lambda.
        if (!scenarioSelected() || !deformationChosen(*RGIScatProfiles))
            return;
        // The choice is stored before drawing, so it is kept even when drawProfile() returns
        // early, and ScenarioClicked() can restore it for the next scenario.
        mForm.ChartIndexFinal = RGIScatProfiles->itemIndex();
        drawProfile(mForm.ChartIndexFinal);
    });
}

void ResultCharts::RGIScatProfilesClick() {
    btnChartProfilesClick();
}

// A radio group without a selection reports a negative index. The drawing methods also ignore such
// an index, but silently; this is where the user gets the message.
bool ResultCharts::deformationChosen(const RadioGroup& group) {
    if (group.itemIndex() >= 0)
        return true;
    mForm.context().log.LogAndShowMessage(QString::fromLatin1(kMsgDeformationIndexNotSelected));
    return false;
}

void ResultCharts::btnChartScatDynamicClick() {
    mForm.guarded([&] {
        if (!scenarioSelected() || !deformationChosen(*RGIScatPointsDynamic))
            return;
        mForm.ChartIndexScat = RGIScatPointsDynamic->itemIndex();
        drawScatDynamic(mForm.ChartIndexScat);
    });
}

void ResultCharts::RGIScatPointsDynamicClick() {
    btnChartScatDynamicClick();
}

void ResultCharts::btnChartGridDynamicClick() {
    mForm.guarded([&] {
        if (!scenarioSelected() || !deformationChosen(*RGIGridPointsDynamic))
            return;
        // Unlike the other two charts, the chosen index is not stored in the form;
        // GridNodeClicked() reads it from the radio group again.
        drawGridDynamic(RGIGridPointsDynamic->itemIndex());
    });
}

void ResultCharts::RGIGridPointsDynamicClick() {
    btnChartGridDynamicClick();
}

void ResultCharts::drawProfile(int index) {
    // ScenarioClicked() passes the stored index unchecked, so a negative one, meaning nothing
    // chosen yet, has to end here without a message.
    if (index < 0)
        return;
    plat::db::Query* sc = mForm.QSC;
    if (!sc->active() || sc->isEmpty())
        return;
    // The question comes before the wait cursor is set up and before anything is read. Answering
    // no leaves the previous chart and its RMSE text as they were. An automatic refresh from
    // ScenarioClicked() comes through here too and can ask as well.
    if (ProfileNeedsQuestion(sc->field(s("SC_SP_SCAT_PROFILE_OPT")).asInteger(),
                             sc->field(s("SC_SP_COUNT")).asInteger()) &&
        !AskYesNo(mForm.context().dialogs, s(kProfileManyPointsQuestion)))
        return;
    WaitCursor cursor;
    // The snapshot is a temporary that lives until the end of this statement: its transaction is
    // valid for the whole build and gone before the chart is changed. Do not keep a reference to
    // transaction() beyond it.
    const ChartContent c =
        BuildFinalProfile(plat::db::ReadSnapshot(mForm.context().DMMain->RIDEVI).transaction(),
                          mForm.currentScenarioId(), index, lengthCaption());
    ApplyChartContent(mForm.Chart2, c);
    mForm.lblRMSEFinal->setText(c.rmseText);
}

void ResultCharts::drawScatDynamic(int index) {
    if (index < 0)
        return;
    plat::db::Query* sp = mForm.QSP;
    // The point is read from the query's current record, so besides being open and filled the
    // query must not stand past its last row.
    if (!sp->active() || sp->isEmpty() || sp->eof()) {
        ShowStandardMessage(mForm.context().dialogs, 4, s("Scattered Prediction Points"));
        return;
    }
    WaitCursor cursor;
    const ChartContent c = BuildScatPointDynamic(
        plat::db::ReadSnapshot(mForm.context().DMMain->RIDEVI).transaction(),
        sp->field(s("SP_ID")).asInteger(), index, mForm.QSC->field(s("SC_CALC_DYNAM_ON_MEAS")).asInteger(),
        sp->field(s("SP_DYNAMIC_OPT")).asInteger(), mForm.chkChartFinalValuesScat->isChecked(),
        lengthCaption());
    ApplyChartContent(mForm.Chart1, c);
    // Lines are appended, so the memo keeps those of earlier drawings.
    for (const QString& line : c.logLines)
        mForm.Memo1->appendPlainText(line);
    mForm.lblRMSEDyn->setText(c.rmseText);
}

void ResultCharts::drawGridDynamic(int index) {
    if (index < 0)
        return;
    plat::db::Query* gpd = mForm.QGPD;
    // GPD_ID comes from the current record, hence the eof() test as well.
    if (!gpd->active() || gpd->isEmpty() || gpd->eof()) {
        ShowStandardMessage(mForm.context().dialogs, 4, s("Gridded Prediction Points"));
        return;
    }
    WaitCursor cursor;
    const ChartContent c =
        BuildGridNodeDynamic(plat::db::ReadSnapshot(mForm.context().DMMain->RIDEVI).transaction(),
                             gpd->field(s("GPD_ID")).asInteger(), index,
                             mForm.chkChartFinalValuesGrid->isChecked(), lengthCaption());
    ApplyChartContent(mForm.Chart3, c);
    for (const QString& line : c.logLines)
        mForm.Memo1->appendPlainText(line);
}

void ResultCharts::ScenarioClicked() {
    mForm.guarded([&] {
        // The selections are restored before the scenario test, so the radio groups show the
        // stored choices even when no scenario is selected.
        RGIScatProfiles->setItemIndex(mForm.ChartIndexFinal);
        RGIScatPointsDynamic->setItemIndex(mForm.ChartIndexScat);
        if (mForm.currentScenarioId() == 0)
            return;
        if (mForm.chkAutoRefreshScatPointChartFinal->isChecked())
            drawProfile(mForm.ChartIndexFinal);
        // Testing the query here keeps a scenario without prediction points from raising the
        // "Scattered Prediction Points" message of drawScatDynamic() on every automatic refresh.
        if (mForm.chkAutoRefreshScatPointChartDyn->isChecked() && mForm.QSP->active() &&
            !mForm.QSP->isEmpty())
            drawScatDynamic(mForm.ChartIndexScat);
    });
}

void ResultCharts::ScatPointClicked() {
    mForm.guarded([&] {
        if (mForm.chkAutoRefreshScatPointChartDyn->isChecked() && mForm.QSP->active() &&
            !mForm.QSP->isEmpty())
            drawScatDynamic(RGIScatPointsDynamic->itemIndex());
    });
}

void ResultCharts::GridNodeClicked() {
    mForm.guarded([&] {
        if (mForm.chkAutoRefreshGridPointChartDyn->isChecked() && mForm.QGPD->active() &&
            !mForm.QGPD->isEmpty())
            drawGridDynamic(RGIGridPointsDynamic->itemIndex());
    });
}

void ResultCharts::RefreshSectionLists() {
    // Both lists are emptied before the query is tested, so without a current grid no rows or
    // columns of an earlier one stay on offer.
    cxCmbXSect->clear();
    cxCmbYSect->clear();
    QChart* plan = mForm.Chart7->chart();
    plan->setTitle(s("Grid Plan View<br>Section Location"));
    plat::db::Query* gp = mForm.QGP_Grid;
    if (!gp->active() || gp->isEmpty() || gp->eof())
        return;
    // Reads from the current record, so it may be called only after the test above.
    auto d = [&](const char* f) { return gp->field(s(f)).asDouble(); };
    // A section along X lies at one Y value, so its choices are the grid's rows, counted from
    // GP_YMIN in steps of GP_YSTEP. The Y-sections take the columns and the X values in the same
    // way.
    cxCmbXSect->addItems(SectionItems(gp->field(s("GP_GRID_ROWS")).asInteger(), d("GP_YMIN"), d("GP_YSTEP")));
    cxCmbYSect->addItems(
        SectionItems(gp->field(s("GP_GRID_COLUMNS")).asInteger(), d("GP_XMIN"), d("GP_XSTEP")));
    if (cxCmbXSect->count() > 0)
        cxCmbXSect->setCurrentIndex(0);
    if (cxCmbYSect->count() > 0)
        cxCmbYSect->setCurrentIndex(0);
    // The plan view keeps the grid's extent whatever is drawn on it.
    const auto [px, py] = ApplyMapFrame(mForm.Chart7, QStringList{s("Grid Plan View"), s("Section Location")},
                                        s("X Axis"), s("Y Axis"));
    const double xmin = d("GP_XMIN"), xmax = d("GP_XMAX"), ymin = d("GP_YMIN"), ymax = d("GP_YMAX");
    // One scale for both axes needs an extent with width and height. A grid of a single row, with
    // ymin equal to ymax, fails this and gets plain axis ranges below.
    mPlanToScale = xmin < xmax && ymin < ymax;
    if (mPlanToScale) {
        // A plan drawn to one scale on both axes, as large as its view allows.
        mPlanExtent[0] = xmin;
        // The order is xmin, ymin, xmax, ymax. The extent is kept in the object because fitPlan()
        // needs it again whenever the view changes size, and it must be complete before the call
        // below.
        mPlanExtent[1] = ymin;
        mPlanExtent[2] = xmax;
        mPlanExtent[3] = ymax;
        fitPlan();
        return;
    }
    // A range of no width is opened by one unit: x from 0 to 500 stays as it is, while y from 100
    // to 100 becomes 100 to 101. Where the minimum exceeds the maximum, the axis keeps the range
    // it has.
    for (const auto& [axis, lo, hi] : {std::tuple{px, xmin, xmax}, std::tuple{py, ymin, ymax}})
        if (lo <= hi)
            axis->setRange(lo, hi == lo ? lo + 1.0 : hi);
    KeepAxisTextsWhole(plan);
}

// Runs directly after a new extent is stored and, through the queued connection, from the event
// loop after the plan's geometry has changed. Without a usable extent it leaves the axes alone.
void ResultCharts::fitPlan() {
    if (mPlanToScale)
        FitEqualAxisScales(mForm.Chart7->chart(), mPlanExtent, Qt::AlignTop);
}

void ResultCharts::btnPlotXSectionClick() {
    mForm.guarded([&] { PlotXSection(); });
}

void ResultCharts::btnPlotYSectionClick() {
    mForm.guarded([&] { PlotYSection(); });
}

void ResultCharts::PlotXSection() {
    plotSection(true);
}
void ResultCharts::PlotYSection() {
    plotSection(false);
}

// Checks the grid and the chosen item, marks the section's position on the plan view, then builds
// the section and shows it in its own chart. With alongX the section follows a row at constant Y,
// otherwise a column at constant X.
void ResultCharts::plotSection(bool alongX) {
    plat::db::Query* gp = mForm.QGP_Grid;
    if (!gp->active() || gp->isEmpty() || gp->eof()) {
        ShowStandardMessage(mForm.context().dialogs, 4, s("Grid Point Set"));
        return;
    }
    QComboBox* list = alongX ? cxCmbXSect : cxCmbYSect;
    // The choice is taken before RefreshSectionLists() can run below, since that refills the lists
    // and selects their first items; the section drawn is therefore the one the user picked.
    const std::optional<SectionChoice> choice = ParseSectionItem(list->currentText());
    if (!choice) {
        mForm.context().log.LogAndShowMessage(alongX ? s("Grid Point Set: Invalid row")
                                                     : s("Grid Point Set: Invalid column"));
        return;
    }
    double coordinate = 0.0;
    // The number is needed only to place the line on the plan; BuildGridSection() gets the
    // coordinate as the text from the list.
    if (!plat::format::tryStrToFloat(choice->coordinateText, &coordinate)) {
        mForm.context().log.LogAndShowMessage(alongX ? s("Grid Point Set: Invalid row")
                                                     : s("Grid Point Set: Invalid column"));
        return;
    }
    // Plan view: a green line across the grid where the section lies.
    QChart* plan = mForm.Chart7->chart();
    // Fewer than two axes means the plan has not been framed yet, and the line needs both axes for
    // its ends and its scale.
    if (plan->axes().size() < 2)
        RefreshSectionLists();
    // This deletes the previous section's line but leaves the axes and their ranges, so the plan
    // shows one section at a time.
    plan->removeAllSeries();
    plan->legend()->setVisible(false);
    QValueAxis* px = nullptr;
    QValueAxis* py = nullptr;
    // The axes are told apart by orientation, not by their place in the list. An axis that is not
    // a value axis gives null, and the line is then left out while the section is still drawn.
    for (QAbstractAxis* axis : plan->axes())
        (axis->orientation() == Qt::Horizontal ? px : py) = qobject_cast<QValueAxis*>(axis);
    if (px && py) {
        auto* line = new QLineSeries(plan);
        // The line spans the axis range at this moment: for a row at Y 250 with X from 0 to 1000
        // it runs from (0, 250) to (1000, 250).
        if (alongX)
            line->append({QPointF(px->min(), coordinate), QPointF(px->max(), coordinate)});
        else
            line->append({QPointF(coordinate, py->min()), QPointF(coordinate, py->max())});
        // The series has to be in the chart before axes can be attached to it, and it needs both
        // to be placed by the grid's coordinates.
        plan->addSeries(line);
        line->attachAxis(px);
        line->attachAxis(py);
        QPen pen(QColor(0, 128, 0));
        pen.setWidth(3);
        line->setPen(pen);
    }
    WaitCursor cursor;
    // With nothing selected the first quantity is used, so plotting a section never stops for a
    // missing choice as the deformation charts do.
    const int index = RGIGridSections->itemIndex() < 0 ? 0 : RGIGridSections->itemIndex();
    const ChartContent c = BuildGridSection(
        plat::db::ReadSnapshot(mForm.context().DMMain->RIDEVI).transaction(), mForm.currentGridId(), alongX,
        choice->number, choice->coordinateText, index, lengthCaption());
    // Each direction has its own chart, so plotting one leaves the last section of the other in
    // view.
    QChartView* view = alongX ? mForm.Chart5 : mForm.Chart6;
    view->chart()->setBackgroundBrush(Qt::white);
    view->chart()->setPlotAreaBackgroundVisible(false);
    ApplyChartContent(view, c);
}

} // namespace kelb
