// The scenario editor's launchers of its import forms.
#include "scenarios/imports/editor_launchers.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/placeholder_form.h"
#include "scenarios/imports/import_dynamic_meas.h"
#include "scenarios/imports/import_grid_points_tolvane.h"
#include "scenarios/imports/import_poly_points.h"
#include "scenarios/imports/import_surface_pts.h"
#include "scenarios/scenarios.h"

namespace kelb {

namespace {

// Connects four import buttons of the scenario editor to their modal import forms. A click first
// passes its guards, and one that fails ends it before anything is reread or opened. The editor is
// then reread, the form runs until it closes, and a second reread brings in what it stored. The
// launchers keep only a reference to the editor, so the records and widgets they work on are the
// editor's own.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

EditorLaunchers::EditorLaunchers(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(s("EditorLaunchers"));
    // The lambdas hold this object, so it has to live as long as the buttons can be clicked; being
    // a child of the form sees to that.
    form.enableCommand(form.btnImportScatPoints, [this] { btnImportScatPointsClick(); });
    form.enableCommand(form.btnImportDynamic, [this] { btnImportDynamicClick(); });
    form.enableCommand(form.btnImportPolyPoints, [this] { btnImportPolyPointsClick(); });
    form.enableCommand(form.btnImportTolvaneGrid, [this] { btnImportTolvaneGridClick(); });
}

// The checks stop at the first that fails: the scenario list, then the scenario record, then the
// records below it.
bool EditorLaunchers::scenarioReady() {
    return mForm.scenarioListed() && mForm.notEditing({mForm.QSC}) &&
           mForm.notEditing(
               {mForm.QRP, mForm.QPP, mForm.QPPD, mForm.QSP, mForm.QSPD_Grid, mForm.QGP, mForm.QGPD_Grid});
}

void EditorLaunchers::btnImportScatPointsClick() {
    if (!scenarioReady())
        return;
    mForm.RefreshAfterChange();
    OpenModalForm<TfrmImportSurfacePts>(mForm.execModal,
                                        [&] { return new TfrmImportSurfacePts(mForm.context(), &mForm); });
    mForm.RefreshAfterChange(mForm.QSP_grid);
    // The form's outcome is not looked at, so the summary page comes up even when nothing was
    // imported.
    mForm.PageControl9->setCurrentWidget(mForm.tsScatSummary);
}

void EditorLaunchers::btnImportDynamicClick() {
    // The guards on the point come before scenarioReady(), which repeats the first two and adds
    // the remaining record sets. The order decides which refusal is met first.
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QSP_grid, s("Prediction Point")) ||
        !mForm.notEditing({mForm.QSP, mForm.QSPD_Grid}) || !scenarioReady())
        return;
    mForm.RefreshAfterChange(mForm.QSP_grid);
    OpenModalForm<TfrmImportDynamicMeas>(mForm.execModal,
                                         [&] { return new TfrmImportDynamicMeas(mForm.context(), &mForm); });
    mForm.RefreshAfterChange(mForm.QSP_grid);
}

void EditorLaunchers::btnImportPolyPointsClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QPP_Grid, s("Polygonal Parcel")) || !mForm.notEditing({mForm.QPPD}) ||
        !scenarioReady())
        return;
    mForm.RefreshAfterChange(mForm.QPP_Grid);
    // Written only once every guard has passed; closing the form without importing still leaves
    // both the start and the end line.
    mForm.memProgressPoly->appendPlainText(s("Imported started"));
    OpenModalForm<TfrmImportPolyPoints>(mForm.execModal,
                                        [&] { return new TfrmImportPolyPoints(mForm.context(), &mForm); });
    mForm.RefreshAfterChange(mForm.QPP_Grid);
    mForm.memProgressPoly->appendPlainText(s("Imported ended"));
}

void EditorLaunchers::btnImportTolvaneGridClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QGP_Grid, s("Prediction Grid")) ||
        !mForm.notEditing({mForm.QGP, mForm.QGPD_Grid}) || !scenarioReady())
        return;
    // Asked after the guards, so nobody confirms an import that could not start.
    if (!AskYesNo(mForm.context().dialogs,
                  s("Importing a Tolvane grid will override existing grid parameters (if any). Continue?")))
        return;
    mForm.RefreshAfterChange(mForm.QGP_Grid);
    // Taken after the reread, so it is the ID of the grid that is current now, and set before the
    // form is constructed.
    mForm.context().globals.CurrentGridID = mForm.currentRecords().GP_ID;
    OpenModalForm<TfrmImportGridPointsTolvane>(
        mForm.execModal, [&] { return new TfrmImportGridPointsTolvane(mForm.context(), &mForm); });
    mForm.GridPageRequest.tolvaneImported = true;
    mForm.RefreshAfterChange(mForm.QGP_Grid);
    // The nodes the grid has now are shown, whether the list was open before or not.
    mForm.chkShowGridPoints->setChecked(true);
    // Called directly because setChecked() signals no change when the box was already checked.
    mForm.chkShowGridPointsClick();
}

} // namespace kelb
