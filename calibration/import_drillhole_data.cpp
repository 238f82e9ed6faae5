// "Import Drillhole Data".
#include "calibration/import_drillhole_data.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/sheet_import.h"
#include "calibration/import_drillhole_data_core.h"
#include "platform/feedback/feedback.h"

namespace idd = kelb::import_drillhole_data;

// The hole is copied into the form, so the import keeps its target even if the caller's reference
// changes or goes away while the form is open.
TfrmImportDrillholeData::TfrmImportDrillholeData(kelb::AppContext& context,
                                                 const kelb::DrillholeRef& drillhole, QWidget* parent)
    : SheetImportForm(context, QStringLiteral("Import Drillhole Data"), parent), mHole(drillhole) {
    setObjectName(QStringLiteral("frmImportDrillholeData"));
    kelb::setHelpContext(this, 4410);
    chkRestrict = new QCheckBox(QStringLiteral("Restrict Import by Blank Cell in First Column"), tabGrid);
    chkRestrict->setObjectName(QStringLiteral("chkRestrict"));
    chkRestrict->setChecked(true);
    chkRestrict->setVisible(false);
    optionsLayout()->addWidget(chkRestrict);
    optionsLayout()->addStretch();
    // A drillhole import always replaces the layers: a log is read whole, never in parts.
    chkAppend->setChecked(false);
    chkAppend->setEnabled(false);
    chkAppend->setVisible(false);
    // The column order, the length limit and the two decimals are written out here as plain text.
    // They have to be changed together with readLayerRows, kDescriptionLength and cellText, or the
    // help will contradict the import.
    setHelpText({
        QStringLiteral("This routine imports drillhole data to the selected drillhole."),
        QString(),
        QStringLiteral("Notes: "),
        QStringLiteral("a) The sheet needs at least three columns, one layer per row: column 1 the Start "
                       "Depth, column 2 the Thickness, column 3 the Description (at most 20 characters). "
                       "Further columns are ignored."),
        QStringLiteral("b) Title rows at the top of the sheet are excluded with \"Number of Header Rows to "
                       "Skip\" and shown in yellow."),
        QStringLiteral("c) Importing always starts at column 1 (column A). The rows to use are found "
                       "automatically: they end at the first row whose first cell is blank. When they do "
                       "not match the data, make a new Excel file with just the data."),
        QStringLiteral("d) Start depths and thicknesses are imported as the grid shows them, with two "
                       "decimals."),
        QStringLiteral("e) The name of the chosen file is shown below the grid."),
        QStringLiteral("f) The import replaces the drillhole's layers; no layer is flagged \"Sum as HR\" "
                       "afterwards. The whole sheet is checked before anything is stored: a row that "
                       "cannot be imported is named and the layers stay as they were. Errors during the "
                       "import are logged."),
    });
}

// Not just a matter of display: importRows reads the layers from the grid's texts, so the rounding
// done here decides what is stored. A thickness of 3.14159 is shown as 3.14 and imported as 3.14.
// The description column keeps its text, and header rows are treated like the others.
QString TfrmImportDrillholeData::cellText(const plat::xlsx::Cell& cell, int column, bool) const {
    return column == 0 || column == 1 ? kelb::SheetCellFixed(cell) : kelb::SheetCellText(cell);
}

QString TfrmImportDrillholeData::readContext() {
    return QStringLiteral("-Drillhole: ") + mHole.code;
}

// An id of 0 is what the percent-hardrock form passes when its list is empty, and it is refused
// here with a message. Returning nothing lets the import go ahead.
std::optional<QString> TfrmImportDrillholeData::importRefusal() const {
    if (mHole.id <= 0)
        return kelb::StandardMessageText(4, QStringLiteral("Drillhole"));
    return std::nullopt;
}

// Has to cover the cells that readLayerRows takes by fixed position, 0 to 2.
int TfrmImportDrillholeData::requiredColumns() const {
    return idd::kRequiredColumns;
}

QString TfrmImportDrillholeData::requiredColumnsText() const {
    return QString::fromLatin1(idd::kRequiredText);
}

QString TfrmImportDrillholeData::importKind() const {
    return QString::fromLatin1(idd::kKind);
}

// Reads and checks the whole sheet before importLayers opens its transaction. A bad row throws out
// of the reading step, so at that point the hole's old layers have not been touched. The text
// returned is either the refusal of an empty sheet or the counts of the import.
QString TfrmImportDrillholeData::importRows(int startRow, plat::Feedback& feedback) {
    // The grid's rows are read, then written: each step reports its half of the run's progress.
    plat::StepFeedback reading(&feedback, 0.0, 50.0), writing(&feedback, 50.0, 100.0);
    const std::vector<idd::LayerRow> rows = idd::readLayerRows(gridRows(), startRow, &reading);
    // This return has to come before the writing step, because importLayers deletes the old layers
    // first and would leave the hole with none if it were given no rows.
    if (rows.empty())
        return QString::fromLatin1(idd::kMsgNoDataRows);
    // Returns only after its commit, so the message with the counts is never built for an import
    // that failed.
    const kelb::excel_import::ImportCounts counts =
        idd::importLayers(context().DMMain->RIDEVI, mHole, rows, &writing);
    return kelb::excel_import::countsMessage(counts);
}
