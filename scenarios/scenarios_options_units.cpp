// The scenario editor's layout by the options of the scenario, parcel, point and grid, and the unit
// captions of its labels.
#include "scenarios/scenarios.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/dataset_list.h"
#include "app/db_names.h"
#include "app/kelb_context.h"
#include "platform/error.h"

namespace sc = kelb::schema;

namespace {

// Hides the tab instead of removing the page, so the page keeps its index and contents. A page
// that the tab widget doesn't hold gives index -1 and is left alone, and a tab already in the
// wanted state isn't touched, so running a rule twice changes nothing.
void setTabShown(QTabWidget* pages, QWidget* page, bool shown) {
    const int index = pages->indexOf(page);
    if (index >= 0 && pages->isTabVisible(index) != shown)
        pages->setTabVisible(index, shown);
}

void showAll(std::initializer_list<QWidget*> widgets, bool shown) {
    for (QWidget* w : widgets)
        w->setVisible(shown);
}

// A button that one of the editor's later pieces takes over is enabled by a layout rule only
// once its command is there: until then it keeps saying it is not available.
void enableIfAvailable(QAbstractButton* button, bool enabled) {
    // The tool tip is the marker: while it equals notAvailableText() the button ends up disabled
    // even for enabled = true, so a command's setup has to replace the tip before the rule runs.
    button->setEnabled(enabled && button->toolTip() != kelb::notAvailableText());
}

} // namespace

// Applies the rule of one option column: the name picks the branch, regardless of case, and the
// value picks the state. A null or non-numeric value returns before a widget is touched, and a
// name without a branch does nothing.
void TfrmScenarios::ApplyOptionLayout(const QString& fieldName, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return;
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok)
        return;
    const auto is = [&](const char* name) {
        return fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };

    if (is(sc::SCENARIOS::SC_MINE_PLAN_OPT)) {
        if (v == 0) {
            setTabShown(PageControl2, tabRect, true);
            setTabShown(PageControl2, tabPoly, false);
        } else if (v == 1) {
            setTabShown(PageControl2, tabRect, false);
            setTabShown(PageControl2, tabPoly, true);
            // Value 0 doesn't bring this box back by itself; the RP_DYNAMIC_OPT branch shows it
            // again for a parcel with dynamic analysis on.
            chkDBPlotAdvSteps->setVisible(false);
        }
    } else if (is(sc::SCENARIOS::SC_PRED_POINTS_OPT)) {
        if (v == 0) {
            setTabShown(PageControl4, tabScat, false);
            setTabShown(PageControl4, tabGrid, true);
            PageControl4->setTabText(PageControl4->indexOf(tabGrid), QStringLiteral("Gridded Points"));
            chkPlotSurfGrid->setChecked(false);
            chkPlotSurfGrid->setEnabled(false);
        } else if (v == 1) {
            setTabShown(PageControl4, tabScat, true);
            btnCalcSlopeScat->setVisible(false);
            setTabShown(PageControl4, tabGrid, false);
            chkPlotSurfGrid->setChecked(false);
            chkPlotSurfGrid->setEnabled(false);
        } else if (v == 2) {
            setTabShown(PageControl4, tabScat, true);
            setTabShown(PageControl4, tabGrid, true);
            PageControl4->setTabText(PageControl4->indexOf(tabGrid),
                                     QStringLiteral("Surface Topo (Terrain Calculations)"));
            btnCalcSlopeScat->setVisible(true);
            chkPlotSurfGrid->setChecked(false);
            chkPlotSurfGrid->setEnabled(true);
            // The three requests work once: the first pass with value 2 after a grid was added,
            // deleted or imported brings the grid page to the front and clears them together, so
            // later passes leave the user on the page he chose.
            if (GridPageRequest.gridAdded || GridPageRequest.gridDeleted || GridPageRequest.tolvaneImported) {
                PageControl4->setCurrentWidget(tabGrid);
                GridPageRequest.gridAdded = GridPageRequest.gridDeleted = GridPageRequest.tolvaneImported =
                    false;
            }
        }
    } else if (is(sc::RECT_PANELS::RP_DYNAMIC_OPT)) {
        if (v == 0 || v == 1)
            showAll({DBRGAdvDirection, chkDBPlotAdvSteps, grpDynamicParameters, grpDynamicOptions}, v == 1);
    } else if (is(sc::RECT_PANELS::RP_SUBS_FACTOR_OPT)) {
        if (v == 0 || v == 1) {
            dbRP_SUBS_FACTOR->setVisible(v == 0);
            // The calculated factor takes the typed one's place in the same row.
            dbRP_SUBS_FACTOR_AUTO_CALC->setVisible(v == 1);
            dbRP_SUBS_FACTOR_PANEL_OPT->setVisible(v == 1);
        }
    } else if (is(sc::POLY_PANELS::PP_SUBS_FACTOR_OPT)) {
        if (v == 0 || v == 1) {
            dbPP_SUBS_FACTOR->setVisible(v == 0);
            dbPP_SUBS_FACTOR_AUTO_CALC->setVisible(v == 1);
            dbPP_SUBS_FACTOR_PANEL_OPT->setVisible(v == 1);
        }
    } else if (is(sc::RECT_PANELS::RP_EDGE_EFFECT_OPT)) {
        // This call stands outside the range test below, so a value other than 1, even an unknown
        // one, hides the ribs and the estimate.
        showAll({DBRGWestRib, DBRGEastRib, DBRGSouthRib, DBRGNorthRib, DBRGEdgeEstimate}, v == 1);
        const std::initializer_list<QWidget*> labels{lblWestEdge, lblEastEdge, lblSouthEdge, lblNorthEdge};
        const std::initializer_list<QLineEdit*> manual{dbRP_WEST_BOUNDARY_EDGE, dbRP_EAST_BOUNDARY_EDGE,
                                                       dbRP_SOUTH_BOUNDARY_EDGE, dbRP_NORTH_BOUNDARY_EDGE};
        const std::initializer_list<QWidget*> automatic{
            dbRP_WEST_BOUNDARY_EDGE_AUTO, dbRP_EAST_BOUNDARY_EDGE_AUTO, dbRP_SOUTH_BOUNDARY_EDGE_AUTO,
            dbRP_NORTH_BOUNDARY_EDGE_AUTO};
        // Undoes mode 3, which disables these edits; without this step they would stay disabled
        // after a change back to manual input.
        for (QLineEdit* e : manual)
            e->setEnabled(true);
        if (v >= 0 && v <= 3) {
            showAll(labels, v != 0);
            for (QLineEdit* e : manual)
                e->setVisible(v == 2 || v == 3);
            // An automatic offset stands where its manual one stood (the manual one is hidden).
            showAll(automatic, v == 1);
            showAll({lblAvgEdgeEffect, DBEdit33}, v == 3);
            if (v == 3) {
                // Mode 3 uses the manual edits to display the average: with "12.50" in DBEdit33
                // the four sides show "12.50", and they are disabled because the value is typed in
                // DBEdit33.
                for (QLineEdit* e : manual) {
                    e->setEnabled(false);
                    e->setText(DBEdit33->text());
                }
            }
        }
    } else if (is(sc::SCAT_POINTS::SP_DYNAMIC_OPT)) {
        if (v == 0 || v == 1) {
            setTabShown(PageControl10, tsManageDynamic, v == 1);
            setTabShown(PageControl10, tsChartDynamic, v == 1);
        }
    } else if (is(sc::SCAT_POINTS::SP_SLOPE_CORR_OPT)) {
        if (v == 0 || v == 1)
            grpSlopeAngles->setVisible(v == 1);
    } else if (is(sc::SCENARIOS::SC_SP_SCAT_PROFILE_OPT)) {
        if (v == 0 || v == 1)
            enableIfAvailable(btnReverseOrder, v == 1);
    } else if (is(sc::SCAT_POINTS::SP_ANGLE_DRAW_OPT)) {
        if (v == 0 || v == 1)
            showAll({lblZCoal, dbSP_Z_COAL}, v == 1);
    } else if (is(sc::GRID_POINTS::GP_SLOPE_CORR_OPT)) {
        if (v == 0 || v == 1)
            btnCalcSlopeGrid->setVisible(v == 1);
    }
}

void TfrmScenarios::ApplyUnitCaptions() {
    if (mUnitCaptionsApplied)
        return;
    // A project row that is missing leaves no unit system to label with.
    if (ProjectUnits != 0 && ProjectUnits != 1)
        throw plat::Error(QStringLiteral("Range check error"));
    // Set after the range check, so a call that throws leaves the captions open to a later call.
    // From here on a second call returns at once, as ProjectUnits is expected to hold for the life
    // of the form.
    mUnitCaptionsApplied = true;
    const auto& suffixes = mContext.globals.UnitCaptions[size_t(ProjectUnits)];
    for (const UnitCaption& c : mUnitCaptions) {
        if (!c.target)
            continue;
        // The base is the caption as it was registered, without a unit: "Mining Rate", registered
        // with quantity 2, becomes "Mining Rate" followed by suffixes[2]. For a list the field
        // name is needed too, to find the column whose caption changes.
        const QString caption = c.base + suffixes[size_t(c.quantity)];
        if (auto* l = qobject_cast<QLabel*>(c.target))
            l->setText(caption);
        else if (auto* g = qobject_cast<QGroupBox*>(c.target))
            g->setTitle(caption);
        else if (auto* list = qobject_cast<kelb::DataSetList*>(c.target))
            list->setCaption(c.field, caption);
    }
}
