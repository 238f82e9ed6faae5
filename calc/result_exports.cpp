// The result exports of the calculation form.
#include "calc/result_exports.h"

#include <QPlainTextEdit>

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calc/calculate.h"
#include "calc/export_grid_tolvane.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>

namespace kelb {

namespace {

// Handles the export buttons on the calculation form's result pages. Each click handler runs
// inside guarded, refuses to go on when the datasets it needs hold no rows, and then hands the
// content of a table view or of a database query to a writer. All data comes from the datasets and
// views of the form behind mForm, so the selected records there decide what is exported. The
// per-point exports step the master dataset through its records and write one file for each. The
// Tolvane export opens a dialog instead, then commits, refreshes the form and selects the earlier
// records again.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Adds the buttons to a row above the page's first widget.
void addButtonRow(QWidget* page, std::initializer_list<QPushButton*> buttons) {
    auto* layout = qobject_cast<QBoxLayout*>(page->layout());
    auto* row = new QHBoxLayout;
    // The stretch goes in before the buttons, so it takes the spare width and pushes them to the
    // right.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    if (layout)
        layout->insertLayout(0, row);
}

// The order of the tests matters: isEmpty is only asked of an open query, and a closed one counts
// as having no rows.
bool hasRows(plat::db::Query* q) {
    return q->active() && !q->isEmpty();
}

} // namespace

// The form is the QObject parent and deletes this object, so mForm cannot outlive it as a plain
// reference. The form must have built its result pages and the custom export button before this
// runs, because they are read here.
ResultExports::ResultExports(TfrmCalculate& form) : QObject(&form), mForm(form) {
    setObjectName(s("ResultExports"));
    btnExportScatPointsFinal = newButton("btnExportScatPointsFinal", "Export", form.tsScatData);
    btnExportCSVScatPointsFinal = newButton("btnExportCSVScatPointsFinal", "Export to CSV", form.tsScatData);
    addButtonRow(form.tsScatData, {btnExportScatPointsFinal, btnExportCSVScatPointsFinal});
    btnExportGridPointData = newButton("btnExportGridPointData", "Export", form.tsGridData);
    btnExportCSVGridPointData = newButton("btnExportCSVGridPointData", "Export to CSV", form.tsGridData);
    btnExportTolvaneGridPointData =
        newButton("btnExportTolvaneGridPointData", "Export to Tolvane Grid", form.tsGridData);
    addButtonRow(form.tsGridData,
                 {btnExportGridPointData, btnExportCSVGridPointData, btnExportTolvaneGridPointData});
    btnExportScatPointsDynamic = newButton("btnExportScatPointsDynamic", "Export", form.tsDynScatData);
    addButtonRow(form.tsDynScatData, {btnExportScatPointsDynamic});
    // This button is borrowed from the form, not created here. It may be null, which is why its
    // connect below is conditional.
    btnExportCustomDynamCSV = form.btnCustomExportCSV;
    btnExportGridPointsDynamic = newButton("btnExportGridPointsDynamic", "Export", form.tsDynGridData);
    btnExportCSVGridPointsDynamic =
        newButton("btnExportCSVGridPointsDynamic", "Export to CSV", form.tsDynGridData);
    addButtonRow(form.tsDynGridData, {btnExportGridPointsDynamic, btnExportCSVGridPointsDynamic});

    // exec blocks until the dialog is closed, so the commit and refresh in the click handler run
    // only after the user has finished. A replacement function has to block in the same way.
    runTolvaneForm = [this] {
        TfrmExportGridTolvane dialog(mForm.context(), &mForm);
        dialog.exec();
    };

    connect(btnExportScatPointsFinal, &QPushButton::clicked, this,
            [this] { btnExportScatPointsFinalClick(); });
    connect(btnExportCSVScatPointsFinal, &QPushButton::clicked, this,
            [this] { btnExportCSVScatPointsFinalClick(); });
    connect(btnExportGridPointData, &QPushButton::clicked, this, [this] { btnExportGridPointDataClick(); });
    connect(btnExportCSVGridPointData, &QPushButton::clicked, this,
            [this] { btnExportCSVGridPointDataClick(); });
    connect(btnExportTolvaneGridPointData, &QPushButton::clicked, this,
            [this] { btnExportTolvaneGridPointDataClick(); });
    connect(btnExportScatPointsDynamic, &QPushButton::clicked, this,
            [this] { btnExportScatPointsDynamicClick(); });
    if (btnExportCustomDynamCSV)
        connect(btnExportCustomDynamCSV, &QPushButton::clicked, this,
                [this] { btnExportCustomDynamCSVClick(); });
    connect(btnExportGridPointsDynamic, &QPushButton::clicked, this,
            [this] { btnExportGridPointsDynamicClick(); });
    connect(btnExportCSVGridPointsDynamic, &QPushButton::clicked, this,
            [this] { btnExportCSVGridPointsDynamicClick(); });
}

// The whole body of a click handler goes through here, and a new handler should do the same. An
// IoError from exportTable is not caught in this class and leaves through this call. A return
// inside the body ends only that body.
void ResultExports::guarded(const std::function<void()>& body) {
    MakeHandlerBoundary(mForm.context()).run(body);
}

bool ResultExports::checkScatPoints() {
    if (hasRows(mForm.QSP))
        return true;
    ShowStandardMessage(mForm.context().dialogs, 4, s("Scattered Prediction Points"));
    return false;
}

bool ResultExports::checkGridPoints() {
    // Ticking the box comes first because slots connected directly to it run before setChecked
    // returns, so the tests below see the datasets in the state those slots leave. The list of
    // grids is tested before the points of the selected grid, so the message names the outer gap
    // first.
    mForm.cxChkShowGridData->setChecked(true);
    if (!hasRows(mForm.QGP_Grid)) {
        ShowStandardMessage(mForm.context().dialogs, 4, s("Grid Prediction Points"));
        return false;
    }
    if (!hasRows(mForm.QGridPts)) {
        ShowStandardMessage(mForm.context().dialogs, 7, s("Selected Grid"));
        return false;
    }
    return true;
}

// Asks one question for the whole batch and answers true without asking when none of the files
// exists. It has to run before the first file is written.
bool ResultExports::confirmReplace(const QStringList& files) {
    QStringList existing;
    for (const QString& f : files)
        if (QFileInfo::exists(f))
            existing << f;
    if (existing.isEmpty())
        return true;
    // With 8 existing files the text lists 5 names and then "... (8 files)"; with 5 it lists them
    // all and adds no count.
    const int shown = std::min<int>(existing.size(), 5);
    QString text =
        s("These files already exist and will be replaced:\r\n") + existing.mid(0, shown).join(s("\r\n"));
    if (existing.size() > shown)
        text += s("\r\n... (") + QString::number(existing.size()) + s(" files)");
    return AskYesNo(mForm.context().dialogs, text + s("\r\nContinue?"));
}

// The title, filter and extension all follow from `csv`. Callers pass the same flag on to the
// writer, which picks the format by the flag and not by the extension.
QString ResultExports::chooseFile(bool csv, const QString& proposed) {
    return ChooseExportFile(mForm.context().dialogs, csv ? s("Export to CSV") : s("Export to Excel"),
                            csv ? s(kCsvFilter) : s(kWorkbookFilter), csv ? s(".csv") : s(".xlsx"), proposed);
}

void ResultExports::exportTable(QTableView* view, bool csv) {
    const QString path = chooseFile(csv);
    if (path.isEmpty())
        return;
    // If writing throws, the exception skips the completion message below.
    WriteExportTable(path, TableOfView(view), csv);
    mForm.context().dialogs.showMessage(s("Export Completed"));
}

void ResultExports::btnExportScatPointsFinalClick() {
    guarded([&] {
        if (checkScatPoints())
            exportTable(mForm.cxGrid5_QSP, false);
    });
}

void ResultExports::btnExportCSVScatPointsFinalClick() {
    guarded([&] {
        if (checkScatPoints())
            exportTable(mForm.cxGrid5_QSP, true);
    });
}

void ResultExports::btnExportGridPointDataClick() {
    guarded([&] {
        if (checkGridPoints())
            exportTable(mForm.cxGrid2_QGridPts, false);
    });
}

void ResultExports::btnExportCSVGridPointDataClick() {
    guarded([&] {
        if (checkGridPoints())
            exportTable(mForm.cxGrid2_QGridPts, true);
    });
}

// The detail view is read afresh after each move of the master record, so this relies on the
// detail following the master by the time setRecNo returns.
void ResultExports::exportPerPoint(bool scatPoints, bool csv) {
    plat::db::Query* master = scatPoints ? mForm.QSP : mForm.QGPD;
    QTableView* detail = scatPoints ? mForm.cxGrid3_QSPDR : mForm.cxGrid8_QPDR;
    if (!hasRows(master)) {
        ShowStandardMessage(mForm.context().dialogs, 4,
                            scatPoints ? s("Scattered Prediction Points") : s("Gridded Prediction Points"));
        return;
    }
    // The count is taken after fetching, since n sets both the range of the loop and the number of
    // digits in the file names.
    master->fetchAll();
    const int n = master->recordCount();
    // A single record needs neither a move of the cursor nor a numbered name, and the file is
    // written under the chosen name.
    if (n == 1) {
        const QString path = chooseFile(csv);
        if (!path.isEmpty())
            WriteExportTable(path, TableOfView(detail), csv);
        return;
    }
    if (!AskYesNo(mForm.context().dialogs,
                  s("All ") + QString::number(n) + s(" will be exported. ") + s("\r\n") +
                      s("Each point will be exported in a separate file. Continue?")))
        return;
    // The chosen name is only a pattern here. With 12 points, "out.csv" leads to "out-01.csv" up
    // to "out-12.csv", and confirmReplace asks about those names.
    const QString chosen = mForm.context().dialogs.saveFileName(
        csv ? s("Export to CSV") : s("Export to Excel"), QString(), csv ? s(kCsvFilter) : s(kWorkbookFilter));
    if (chosen.isEmpty())
        return;
    const QString path = ForcedExtension(chosen, csv ? s(".csv") : s(".xlsx"));
    QStringList files;
    for (int k = 1; k <= n; ++k)
        files << SeriesFileName(path, k, n);
    if (!confirmReplace(files))
        return;
    const int keep = master->recNo();
    QStringList failed;
    for (int k = 1; k <= n; ++k) {
        // Records count from 0 and files from 1, so k = 1 selects record 0 and writes files[0].
        master->setRecNo(k - 1);
        try {
            WriteExportTable(files[k - 1], TableOfView(detail), csv);
        } catch (const plat::IoError& e) {
            // One file that cannot be written does not stop the others; the summary names it.
            mForm.context().log.WriteDebugLog(files[k - 1] + s(": ") + e.message());
            failed << files[k - 1];
        }
    }
    // Puts the user's selection back. A negative position means there was no current record, and
    // the first one is selected instead.
    master->setRecNo(keep < 0 ? 0 : keep);
    if (!failed.isEmpty())
        mForm.context().dialogs.showMessage(s("Export incomplete: ") + QString::number(failed.size()) +
                                            s(" of ") + QString::number(n) +
                                            s(" files could not be written, the first: ") + failed.first());
}

void ResultExports::btnExportScatPointsDynamicClick() {
    guarded([&] { exportPerPoint(true, false); });
}

void ResultExports::btnExportGridPointsDynamicClick() {
    guarded([&] { exportPerPoint(false, false); });
}

void ResultExports::btnExportCSVGridPointsDynamicClick() {
    guarded([&] { exportPerPoint(false, true); });
}

void ResultExports::btnExportTolvaneGridPointDataClick() {
    guarded([&] {
        if (!checkGridPoints())
            return;
        // Both ids are read before the dialog and the refresh, which can change the selection, and
        // serve below to find the same records again.
        const int scenarioId = mForm.currentScenarioId();
        const int gridId = mForm.currentGridId();
        // The dialog takes its grid from this global, so it must be set before runTolvaneForm is
        // called.
        mForm.context().globals.CurrentGridID = gridId;
        if (runTolvaneForm)
            runTolvaneForm();
        // The commit precedes the refresh, so the datasets are read again after the earlier
        // transaction has ended.
        CommitIfActive(mForm.context().DMMain->IBTransAC1);
        mForm.RefreshDatasets();
        mForm.LocateAndReopen(*mForm.QDD_Grid, scenarioId);
        mForm.QDD_Grid->fetchAll();
        if (!mForm.QDD_Grid->eof())
            mForm.cxGridSC->selectRow(mForm.QDD_Grid->recNo());
        mForm.LocateAndReopen(*mForm.QGP_Grid, gridId);
        // At eof there is no record to select. Two views show this dataset, so the row is selected
        // in both.
        if (!mForm.QGP_Grid->eof()) {
            mForm.cxGrid13_QGP_Grid->selectRow(mForm.QGP_Grid->recNo());
            mForm.cxGrid6_GP_Grid->selectRow(mForm.QGP_Grid->recNo());
        }
    });
}

void ResultExports::btnExportCustomDynamCSVClick() {
    guarded([&] {
        if (!checkScatPoints())
            return;
        // The comment of the current scenario record supplies the proposed file name; one made of
        // blanks counts as empty.
        const QString comment = mForm.QSC->field(s("SC_COMMENT")).asString().trimmed();
        if (comment.isEmpty()) {
            mForm.context().log.LogAndShowMessage(s(kCustomExportNeedsComment));
            return;
        }
        QString chosen = mForm.context().dialogs.saveFileName(
            s("Export to CSV"), CustomExportProposedName(comment), s(kCsvFilter));
        if (chosen.isEmpty())
            return;
        // The dialog's default extension; the replace question below covers the names it gives.
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += s(".csv");
        const QStringList files = CustomExportFileNames(chosen);
        // A name without "subs", such as "curve.csv", comes back three times unchanged, and each
        // write would replace the one before. This stops before anything is written.
        if (NamesCoincide(files)) {
            mForm.context().log.LogAndShowMessage(
                s("The three curve files would have the same name and overwrite each other: ") + chosen +
                s("\r\nThe file name needs \"subs\" in it (\"xxxx\" in the scenario comment)."));
            return;
        }
        if (!confirmReplace(files))
            return;
        // The rows are read once, so the three files show the same data. The temporary snapshot
        // lives until this statement ends, and the rows hold plain values that do not need it
        // afterwards.
        const std::vector<CurveRow> rows =
            LoadCurveRows(plat::db::ReadSnapshot(mForm.context().DMMain->RIDEVI).transaction(),
                          mForm.QSP->field(s("SP_ID")).asInteger());
        // The order must match CustomExportFileNames: index 0 is Su, 1 is Vx and 2 is Vy.
        const CurveQuantity quantities[] = {CurveQuantity::Su, CurveQuantity::Vx, CurveQuantity::Vy};
        int failures = 0;
        for (int i = 0; i < 3; ++i) {
            // Each file has its own try, so a failure is reported at once and the remaining files
            // are still written.
            try {
                WriteDynamicCurveCSV(files[i], quantities[i], rows);
            } catch (const plat::IoError& e) {
                mForm.context().log.LogAndShowMessage(e.message());
                ++failures;
            }
        }
        if (failures == 0)
            mForm.context().log.LogAndShowMessage(s(kCustomExportCompleted));
        else
            mForm.context().log.LogAndShowMessage(s("Export to SU, VX, VY in CSV format incomplete: ") +
                                                  QString::number(failures) +
                                                  s(" of 3 files could not be written"));
    });
}

} // namespace kelb
