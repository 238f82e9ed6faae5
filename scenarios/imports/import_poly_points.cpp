// "Import Polygonal Parcel Points".
#include "scenarios/imports/import_poly_points.h"

#include <QCheckBox>

#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/feedback/feedback.h"
#include "scenarios/scenarios.h"

namespace iv = kelb::import_poly_points;

// Form that fills the current polygonal parcel with vertices from a sheet, built on
// SheetImportForm, whose hooks it overrides. readContext takes the parcel and scenario from the
// scenario editor into two members; importRefusal and importRows then work from those members, so
// readContext has to run before them. importRows passes the grid through readVertexRows and the
// result to importVertices.
TfrmImportPolyPoints::TfrmImportPolyPoints(kelb::AppContext& context, QWidget* parent)
    : SheetImportForm(context, QStringLiteral("Import Polygonal Parcel Points"), parent) {
    setObjectName(QStringLiteral("frmImportPolyPoints"));
    kelb::setHelpContext(this, 17132);
    // importVertices replaces the vertices in every case, so the inherited append box is hidden
    // and left unchecked.
    chkAppend->setVisible(false);
    chkAppend->setChecked(false);
    setHelpText({
        QStringLiteral("This routine imports the vertices of the current KELB polygonal parcel from an Excel "
                       "sheet."),
        QString(),
        QStringLiteral("Notes: "),
        QStringLiteral(
            "a) The sheet holds one vertex per row, in the order of the parcel's outline: column 1 "
            "X, column 2 Y, column 3 Z."),
        QStringLiteral("b) Title rows at the top of the sheet are skipped with \"Number of Header Rows to "
                       "Skip\" and shown in yellow."),
        QStringLiteral("c) The import always starts at column 1 (column A); the rows end at the first row "
                       "whose first cell is blank. Further columns are ignored."),
        QStringLiteral("d) X keeps all its digits; Y and Z are imported as the grid shows them, with two "
                       "decimals."),
        QStringLiteral("e) The import replaces the parcel's vertices. The whole sheet is checked before "
                       "anything is stored: a row that cannot be imported is named and nothing changes. "
                       "Errors during data import are logged."),
    });
}

// Both references are cleared first, so when there is no scenario editor no parcel from an earlier
// call remains as the target.
QString TfrmImportPolyPoints::readContext() {
    mParcel = {};
    mScenario = {};
    if (TfrmScenarios* editor = kelb::frmScenarios(context())) {
        const TfrmScenarios::CurrentRecords r = editor->currentRecords();
        mParcel = {r.PP_ID, r.PP_Code};
        mScenario = {r.SC_ID, r.SC_Code};
    }
    // Built even when no editor was found; the two codes are then those of the cleared references.
    return QStringLiteral("-Scenario: ") + mScenario.code + QStringLiteral(", Polygonal Parcel: ") +
           mParcel.code;
}

// An id of 0 or less counts as no current parcel and yields the message to show; nullopt lets the
// import go ahead.
std::optional<QString> TfrmImportPolyPoints::importRefusal() const {
    if (mParcel.id <= 0)
        return kelb::StandardMessageText(4, QStringLiteral("Polygonal Parcel"));
    return std::nullopt;
}

int TfrmImportPolyPoints::requiredColumns() const {
    return iv::kRequiredColumns;
}

QString TfrmImportPolyPoints::requiredColumnsText() const {
    return QString::fromLatin1(iv::kRequiredText);
}

QString TfrmImportPolyPoints::importKind() const {
    return QString::fromLatin1(iv::kKind);
}

QString TfrmImportPolyPoints::importRows(int startRow, plat::Feedback& feedback) {
    // The grid's rows are read, then written: each step reports its half of the run's progress.
    plat::StepFeedback reading(&feedback, 0.0, 50.0), writing(&feedback, 50.0, 100.0);
    // The complete list is built before importVertices touches the database, so a cell that is no
    // number ends the import with the old vertices still in place.
    const std::vector<iv::VertexRow> rows = iv::readVertexRows(gridRows(), startRow, &reading);
    const kelb::excel_import::ImportCounts counts =
        iv::importVertices(context().DMMain->RIDEVI, mScenario, mParcel, rows, &writing);
    return kelb::excel_import::countsMessage(counts);
}
