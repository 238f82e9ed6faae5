// The scenario editor's table exports and its exchange files of one or several scenarios.
#include "scenarios/exchange/editor_exports.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "app/dataset_list.h"
#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/placeholder_form.h"
#include "calc/result_exports_core.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/exchange/export_mult_scenarios.h"
#include "scenarios/exchange/import_mult_scenarios.h"
#include "scenarios/scenarios.h"

namespace kelb {

namespace {

// The bytes are read as Latin-1, so a literal given to this helper must keep to that character
// set; a multi-byte UTF-8 character would come out as several characters.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

const char kMsgExportCompleted[] = "Export completed";
const char kMsgExportMultiple[] =
    "This procedure will export Multiple scenarios for this Project. \r\n\r\nThe input "
    "data for each Scenario will be saved to an ASCII file in a specified folder.";
const char kMsgImportMultiple[] = "This procedure will import Multiple scenarios from ASCII files.";

// The query is dereferenced without a null check, so the form must have created its queries before
// a command asks.
bool editing(const plat::db::Query* q) {
    return q->editing();
}

} // namespace

// Being a child of the form, this object is destroyed with it, which is what lets the handlers
// below keep bare references to the form and to this. The import label and the polygon page's memo
// are handed to the exchange object, so the editor's own exchange commands share that memo with
// the vertex export.
EditorExports::EditorExports(TfrmScenarios& form)
    : QObject(&form), mForm(form), mKrel(form.context(), &form, form.lblImport, form.memProgressPoly) {
    setObjectName(s("EditorExports"));
    struct Command {
        QAbstractButton* button;
        void (EditorExports::*handler)();
    };
    // The table exists only while the loop runs, so each lambda takes its own copy of the member
    // pointer; capturing c by reference would leave it dangling by the time a button is clicked.
    for (const Command& c :
         {Command{form.btnExport, &EditorExports::btnExportClick},
          Command{form.btnExportRectPanels, &EditorExports::btnExportRectPanelsClick},
          Command{form.btnExportPolyPanels, &EditorExports::btnExportPolyPanelsClick},
          Command{form.btnExportPolyPoints, &EditorExports::btnExportPolyPointsClick},
          Command{form.btnExportScatPoints, &EditorExports::btnExportScatPointsClick},
          Command{form.btnExportDynamic, &EditorExports::btnExportDynamicClick},
          Command{form.btnExportGrid, &EditorExports::btnExportGridClick},
          Command{form.btnExportGridDefs, &EditorExports::btnExportGridDefsClick},
          Command{form.btnExportScenario, &EditorExports::btnExportScenarioClick},
          Command{form.btnImportScenario, &EditorExports::btnImportScenarioClick},
          Command{form.btnExportALLScenarios, &EditorExports::btnExportALLScenariosClick},
          Command{form.btnImportMULTScenarios, &EditorExports::btnImportMULTScenariosClick}})
        form.enableCommand(c.button, [this, handler = c.handler] { (this->*handler)(); });
}

// One query in edit state is enough for false. The callers use the answer to skip moving or
// reloading the scenario list, not to refuse the command.
bool EditorExports::noRecordEdited() {
    for (plat::db::Query* q : {mForm.QSC, mForm.QRP, mForm.QPP, mForm.QPPD, mForm.QSP, mForm.QSPD_Grid,
                               mForm.QGP, mForm.QGPD_Grid})
        if (editing(q))
            return false;
    return true;
}

QString EditorExports::chooseWorkbook() {
    return ChooseExportFile(mForm.context().dialogs, s("Export to Excel"), s(kWorkbookFilter), s(".xlsx"));
}

bool EditorExports::exportView(QTableView* view) {
    // The file is chosen before the wait cursor is set, so the dialog keeps the normal pointer.
    // False means only that no file was chosen, and callers use it to leave out their completion
    // message.
    const QString path = chooseWorkbook();
    if (path.isEmpty())
        return false;
    plat::ui::WaitCursor wait;
    WriteExportTable(path, TableOfView(view), false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Table exports

void EditorExports::btnExportClick() {
    if (!mForm.scenarioListed())
        return;
    // Unlike the grid exports, which offer only a workbook, this one passes .csv as a further
    // extension.
    const QString path = ChooseExportFile(mForm.context().dialogs, s("Export to Excel"), s(kWorkbookFilter),
                                          s(".xlsx"), QString(), {s(".csv")});
    if (path.isEmpty())
        return;
    {
        // The list as it stands in the database now, with the editor's search.
        plat::ui::WaitCursor wait;
        // The list is read through its own snapshot and query, so the query behind the visible
        // grid is neither closed nor moved. The query is declared after the snapshot and is
        // therefore destroyed first, while its transaction still exists. The enclosing block ends
        // both, and the wait cursor, before the editor is refreshed.
        plat::db::ReadSnapshot read(mForm.context().DMMain->RIDEVI);
        plat::db::Query list(&read.transaction());
        // The SQL is set before the values because the parameters belong to the statement. Copying
        // each one by name carries the editor's current search over, whatever parameters its SQL
        // has at the moment.
        list.setSql(mForm.QDD_Grid->sql());
        for (const QString& name : mForm.QDD_Grid->paramNames())
            list.param(name).setValue(mForm.QDD_Grid->param(name).value());
        list.open();
        ExportQueryToExcel(list, path, mForm.context().dialogs);
    }
    // The list read again stands on its first scenario; a record with typed changes keeps it where it is.
    if (noRecordEdited())
        mForm.RefreshAfterChange(nullptr, -1, 0);
}

void EditorExports::btnExportRectPanelsClick() {
    if (!mForm.listed(mForm.QRP_Grid, s("Rectangular Parcel")))
        return;
    if (exportView(mForm.cxGrid3->view()))
        mForm.context().dialogs.showMessage(s(kMsgExportCompleted));
}

void EditorExports::btnExportPolyPanelsClick() {
    // The order matters: a closed query is refused by the first test and is never asked whether it
    // is empty.
    if (!mForm.QPP_Grid->active() || mForm.QPP_Grid->isEmpty()) {
        mForm.context().dialogs.showMessage(s("Polygonal Parcel not selected or not available."));
        return;
    }
    if (exportView(mForm.cxGrid12->view()))
        mForm.context().dialogs.showMessage(s(kMsgExportCompleted));
}

void EditorExports::btnExportPolyPointsClick() {
    // The checks run from left to right and stop at the first that fails: a scenario, no edit open
    // on it, a listed parcel, then no edit open on its vertices.
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QPP_Grid, s("Polygonal Parcel")) || !mForm.notEditing({mForm.QPPD}))
        return;
    mForm.memProgressPoly->appendPlainText(s("Export started"));
    exportView(mForm.cxGrid9->view());
    mForm.memProgressPoly->appendPlainText(s("Export ended"));
}

void EditorExports::btnExportScatPointsClick() {
    if (!mForm.listed(mForm.QSP_grid, s("Scattered Prediction Points")))
        return;
    if (exportView(mForm.cxGrid5->view()))
        mForm.context().dialogs.showMessage(s(kMsgExportCompleted));
}

void EditorExports::btnExportDynamicClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QSP_grid, s("Prediction Point")) ||
        !mForm.notEditing({mForm.QSP, mForm.QSPD_Grid}))
        return;
    exportView(mForm.cxGrid6->view());
}

void EditorExports::btnExportGridClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) ||
        !mForm.listed(mForm.QGP_Grid, s("Prediction Grid")) ||
        !mForm.notEditing({mForm.QGP, mForm.QGPD_Grid}))
        return;
    // The nodes are exported as their list shows them.
    if (!mForm.chkShowGridPoints->isChecked()) {
        // In Qt setChecked does not emit clicked, so the click handler is called directly to bring
        // the node list into its shown state before the view is written. The box stays ticked
        // afterwards.
        mForm.chkShowGridPoints->setChecked(true);
        mForm.chkShowGridPointsClick();
    }
    if (exportView(mForm.cxGrid14->view()))
        mForm.context().log.LogAndShowMessage(s(kMsgExportCompleted));
}

void EditorExports::btnExportGridDefsClick() {
    if (exportView(mForm.cxGrid15->view()))
        mForm.context().log.LogAndShowMessage(s(kMsgExportCompleted));
}

// ---------------------------------------------------------------------------------------------
// Exchange files

bool EditorExports::ExportKrelFile(int SC_ID, const QString& FileName, bool ShowMessage) {
    // The list shows the scenario being written, unless that would drop a record's typed changes.
    if (noRecordEdited() && mForm.QDD_Grid->active()) {
        // The previous value is put back rather than false, so a caller that had already
        // suppressed the scroll reset still has it suppressed after this call.
        const bool suppressed = mForm.ScrollResetSuppressed;
        mForm.ScrollResetSuppressed = true;
        mForm.locate(mForm.QDD_Grid, SC_ID);
        mForm.ScrollResetSuppressed = suppressed;
    }
    // The scenario is identified by SC_ID and not by the list's position, so the same id is
    // exported when the move above was skipped.
    return mKrel.ExportKrelFile(SC_ID, FileName, ShowMessage);
}

bool EditorExports::ImportKrelFile(const QString& FileName) {
    const bool ok = mKrel.ImportKrelFile(FileName);
    // The editor is reloaded whether or not the import succeeded, and the result is kept
    // beforehand for the caller. An imported id of 42 is passed on as 42; zero or a negative id
    // becomes -1.
    mForm.RefreshAfterChange(nullptr, -1, mKrel.importedScenarioId() > 0 ? mKrel.importedScenarioId() : -1);
    return ok;
}

// Both functions lead back through this class, so a multi-scenario form moves or reloads the
// editor with each file. They capture this, so the link must not outlive the object.
ScenarioExchangeLink EditorExports::exchangeLink() {
    ScenarioExchangeLink link;
    link.ExportKrelFile = [this](int id, const QString& file, bool show) {
        return ExportKrelFile(id, file, show);
    };
    link.ImportKrelFile = [this](const QString& file) { return ImportKrelFile(file); };
    return link;
}

void EditorExports::btnExportScenarioClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}))
        return;
    // The id and code are taken once, before the command starts. The callback then writes through
    // the method above, with messages on, so the list moves to the exported scenario.
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    mKrel.exportScenarioCommand(current.SC_ID, current.SC_Code, [this](int id, const QString& file) {
        return ExportKrelFile(id, file, true);
    });
}

void EditorExports::btnImportScenarioClick() {
    // The editor is read again after the import, which would drop typed changes.
    if (!mForm.notEditing({mForm.QSC, mForm.QRP, mForm.QPP, mForm.QPPD, mForm.QSP, mForm.QSPD_Grid, mForm.QGP,
                           mForm.QGPD_Grid}))
        return;
    mKrel.importScenarioCommand([this](const QString& file) { return ImportKrelFile(file); });
}

void EditorExports::btnExportALLScenariosClick() {
    // Open edits do not block this command, because ExportKrelFile leaves the list where it is
    // while a record is being edited.
    if (!mForm.scenarioListed())
        return;
    AppContext& context = mForm.context();
    context.log.LogAndShowMessage(s(kMsgExportMultiple));
    OpenModalForm<TfrmExportMultScenarios>(
        mForm.execModal, [&] { return new TfrmExportMultScenarios(context, exchangeLink(), &mForm); });
}

void EditorExports::btnImportMULTScenariosClick() {
    // Every file imported through the link reloads the editor, so none of the eight queries may
    // hold typed changes when the form opens.
    if (!mForm.notEditing({mForm.QSC, mForm.QRP, mForm.QPP, mForm.QPPD, mForm.QSP, mForm.QSPD_Grid, mForm.QGP,
                           mForm.QGPD_Grid}))
        return;
    AppContext& context = mForm.context();
    context.log.LogAndShowMessage(s(kMsgImportMultiple));
    OpenModalForm<TfrmImportMultScenarios>(
        mForm.execModal, [&] { return new TfrmImportMultScenarios(context, exchangeLink(), &mForm); });
}

} // namespace kelb
