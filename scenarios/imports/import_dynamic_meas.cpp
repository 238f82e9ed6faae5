// "Import Dynamic Measurements".
#include "scenarios/imports/import_dynamic_meas.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/feedback/feedback.h"
#include "scenarios/scenarios.h"

namespace im = kelb::import_dynamic_meas;

// Fills in the steps that the sheet import form leaves to each import. The check boxes built here
// decide, through values(), which columns are read, how many the sheet must have and whether the
// import is refused. readContext() takes the target point and its scenario from the editor, and
// importRows() depends on both. The rows it stores come from the grid, so the text made by
// cellText() is also the input of the import.
TfrmImportDynamicMeas::TfrmImportDynamicMeas(kelb::AppContext& context, QWidget* parent)
    : SheetImportForm(context, QStringLiteral("Import Dynamic Measurements"), parent) {
    setObjectName(QStringLiteral("frmImportDynamicMeas"));
    kelb::setHelpContext(this, 1243);
    // Appending is not offered, since this import replaces the point's measurements; the inherited
    // box is hidden, disabled and cleared so that it cannot read as checked.
    chkAppend->setVisible(false);
    chkAppend->setEnabled(false);
    chkAppend->setChecked(false);
    QCheckBox** boxes[] = {&chkSU, &chkVX, &chkVY, &chkEM, &chkEG};
    // The array above runs parallel to kValueColumns: entry k of one belongs to entry k of the
    // other. A column added or moved there needs the same change here and in values(), or a box
    // would ask for the wrong column.
    for (std::size_t k = 0; k < im::kValueColumns.size(); ++k) {
        auto* box = new QCheckBox(QString::fromLatin1(im::kValueColumns[k].caption), tabGrid);
        // Two characters of the field name, from index 4, end the object name: a field spelled
        // "PPP_SC_ID" would give "chkSC".
        box->setObjectName(QStringLiteral("chk") + QString::fromLatin1(im::kValueColumns[k].field).mid(4, 2));
        optionsLayout()->addWidget(box);
        *boxes[k] = box;
    }
    chkSU->setChecked(true);
    optionsLayout()->addStretch();
    setHelpText({
        QStringLiteral("This routine imports the dynamic measurements of the current KELB prediction point "
                       "from an Excel sheet."),
        QString(),
        QStringLiteral("Notes: "),
        QStringLiteral("a) The sheet holds one measurement per row: column 1 the date of the measurement, "
                       "column 2 the distance to the face."),
        QStringLiteral("b) Measured values follow in columns 3 to 7: subsidence, horizontal displacement X, "
                       "horizontal displacement Y, horizontal strain and ground strain. Check the values to "
                       "import (at least one); the others are stored as 0."),
        QStringLiteral("c) The values keep their column order: a sheet that imports only a later value still "
                       "holds the earlier value columns (with 0 where there is nothing)."),
        QStringLiteral("d) Title rows at the top of the sheet are skipped with \"Number of Header Rows to "
                       "Skip\" and shown in yellow."),
        QStringLiteral("e) The import always starts at column 1 (column A). Dates are shown month first "
                       "(mm/dd/yyyy); an empty date cell reads as 12/30/1899."),
        QStringLiteral("f) Distances and values are imported as the grid shows them, with two decimals."),
        QStringLiteral("g) The import replaces the point's measurements. The whole sheet is checked before "
                       "anything is stored: a row that cannot be imported is named and nothing changes. "
                       "Errors during data import are logged."),
    });
}

im::Values TfrmImportDynamicMeas::values() const {
    // Same order as in the constructor, so flag k stands for value column k.
    const std::array<QCheckBox*, im::kValueColumns.size()> boxes{chkSU, chkVX, chkVY, chkEM, chkEG};
    im::Values v{};
    for (std::size_t k = 0; k < boxes.size(); ++k)
        v[k] = boxes[k]->isChecked();
    return v;
}

QString TfrmImportDynamicMeas::cellText(const plat::xlsx::Cell& cell, int column, bool headerRow) const {
    // Only data rows show their first column as a date; a title above it goes through the same
    // conversion as the other cells.
    if (column == 0 && !headerRow)
        return kelb::SheetCellDateText(cell);
    return kelb::SheetCellFixed(cell);
}

QString TfrmImportDynamicMeas::readContext() {
    // Cleared first, so that a point from an earlier call does not remain as the target when there
    // is no editor.
    mPoint = {};
    mScenario = {};
    if (TfrmScenarios* editor = kelb::frmScenarios(context())) {
        const TfrmScenarios::CurrentRecords r = editor->currentRecords();
        mPoint = {r.SP_ID, r.SP_Code};
        mScenario = {r.SC_ID, r.SC_Code};
    }
    return QStringLiteral("-Prediction Point: ") + mPoint.code;
}

std::optional<QString> TfrmImportDynamicMeas::importRefusal() const {
    // A missing point is reported ahead of a fault in the choice of values.
    if (mPoint.id <= 0)
        return kelb::StandardMessageText(4, QStringLiteral("Prediction Point"));
    return im::refusal(values());
}

int TfrmImportDynamicMeas::requiredColumns() const {
    // Worked out from the boxes at each call, so the answer changes as they are checked or
    // cleared.
    return im::requiredColumns(values());
}

QString TfrmImportDynamicMeas::requiredColumnsText() const {
    return QString::fromLatin1(im::kRequiredText);
}

QString TfrmImportDynamicMeas::importKind() const {
    return QString::fromLatin1(im::kKind);
}

QString TfrmImportDynamicMeas::importRows(int startRow, plat::Feedback& feedback) {
    // The grid's rows are read, then written: each step reports its half of the run's progress.
    plat::StepFeedback reading(&feedback, 0.0, 50.0), writing(&feedback, 50.0, 100.0);
    // Every row is read into memory before the first write, so a row that makes the reading throw
    // leaves the stored measurements as they were.
    const std::vector<im::MeasurementRow> rows =
        im::readMeasurementRows(gridRows(), startRow, values(), &reading);
    // This step covers 50 to 100 of the run, so when it is half done the whole stands at 75
    // percent.
    const kelb::excel_import::ImportCounts counts =
        im::importMeasurements(context().DMMain->RIDEVI, mScenario, mPoint, rows, &writing);
    return kelb::excel_import::countsMessage(counts);
}
