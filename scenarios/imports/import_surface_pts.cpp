// "Import Prediction Points".
#include "scenarios/imports/import_surface_pts.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/feedback/feedback.h"
#include "scenarios/scenarios.h"

namespace ip = kelb::import_surface_pts;

// Form that loads scattered prediction points from a sheet into the current scenario, built on
// SheetImportForm. readContext takes the scenario from the scenario editor, and importRefusal and
// importRows rely on it having run. The check boxes are turned into an Options value, which
// decides the number of columns required, the cells read, whether old points are kept, and the
// closing message. importRows reads the whole grid with readPointRows before importPoints writes.
TfrmImportSurfacePts::TfrmImportSurfacePts(kelb::AppContext& context, QWidget* parent)
    : SheetImportForm(context, QStringLiteral("Import Prediction Points"), parent) {
    setObjectName(QStringLiteral("frmImportSurfacePts"));
    kelb::setHelpContext(this, 1244);
    chkAppend->setVisible(true);
    chkAppend->setChecked(false);
    // Addresses of the members, so that the loop can create each box and store it in its field.
    // Their order and number have to match kValueColumns: the loop runs to that array's size and
    // takes caption and name from the same index.
    QCheckBox** boxes[] = {&chkSU, &chkVX, &chkVY, &chkTX, &chkTY, &chkEX, &chkEY, &chkEM, &chkEG};
    for (std::size_t k = 0; k < ip::kValueColumns.size(); ++k) {
        auto* box = new QCheckBox(QString::fromLatin1(ip::kValueColumns[k].caption), tabGrid);
        // The name is built from characters 3 and 4 of the field name: SP_SU_MEASURED gives chkSU,
        // the same as the member's name.
        box->setObjectName(QStringLiteral("chk") + QString::fromLatin1(ip::kValueColumns[k].field).mid(3, 2));
        optionsLayout()->addWidget(box);
        *boxes[k] = box;
    }
    // The stretch goes in after the last box, so spare room collects below the boxes instead of
    // between them.
    optionsLayout()->addStretch();
    setHelpText({
        QStringLiteral(
            "This routine imports scattered prediction points from an Excel sheet to the current KELB "
            "Scenario."),
        QString(),
        QStringLiteral("Notes: "),
        QStringLiteral("a) The sheet holds one point per row: column 1 the Point ID, columns 2 to 4 the X, Y "
                       "and Z coordinates."),
        QStringLiteral("b) Measured values follow in columns 5 to 13: subsidence, horizontal displacement X, "
                       "horizontal displacement Y, slope X, slope Y, horizontal strain X, horizontal strain "
                       "Y, horizontal strain and ground strain. Check the values to import; the others are "
                       "stored as 0."),
        QStringLiteral("c) The values keep their column order: a sheet that imports only a later value still "
                       "holds the earlier value columns (with 0 where there is nothing)."),
        QStringLiteral("d) Title rows at the top of the sheet are skipped with \"Number of Header Rows to "
                       "Skip\" and shown in yellow."),
        QStringLiteral("e) The import always starts at column 1 (column A); the rows end at the first row "
                       "whose first cell is blank."),
        QStringLiteral("f) Coordinates and values are imported as the grid shows them, with two decimals."),
        QStringLiteral("g) Without \"Append Points to Dataset\" the scenario's points (with their "
                       "measurements and results) are replaced; with it the new points follow the old ones."),
        QStringLiteral(
            "h) The whole sheet is checked before anything is stored: a row that cannot be imported "
            "is named and nothing changes. Errors during data import are logged."),
    });
}

// Has to list the boxes in kValueColumns order, since options() pairs them with the value columns
// by index alone. A swap here would store one measurement in another's column.
std::array<QCheckBox*, ip::kValueColumns.size()> TfrmImportSurfacePts::valueBoxes() const {
    return {chkSU, chkVX, chkVY, chkTX, chkTY, chkEX, chkEY, chkEM, chkEG};
}

// Reads the boxes anew on each call, so the result follows what is checked at that moment.
ip::Options TfrmImportSurfacePts::options() const {
    ip::Options o;
    o.append = chkAppend->isChecked();
    const auto boxes = valueBoxes();
    for (std::size_t k = 0; k < boxes.size(); ++k)
        o.values[k] = boxes[k]->isChecked();
    return o;
}

QString TfrmImportSurfacePts::readContext() {
    // Cleared first, so without a scenario editor the id of an earlier scenario cannot be used
    // again.
    mScenario = {};
    if (TfrmScenarios* editor = kelb::frmScenarios(context())) {
        const TfrmScenarios::CurrentRecords r = editor->currentRecords();
        mScenario = {r.SC_ID, r.SC_Code};
    }
    return QStringLiteral("-Scenario: ") + mScenario.code;
}

std::optional<QString> TfrmImportSurfacePts::importRefusal() const {
    // An id of 0 or less means that there is no current scenario to import into.
    if (mScenario.id <= 0)
        return kelb::StandardMessageText(4, QStringLiteral("Scenario"));
    return std::nullopt;
}

// Changes with the boxes: 4 with none checked, 6 with two.
int TfrmImportSurfacePts::requiredColumns() const {
    return ip::requiredColumns(options());
}

QString TfrmImportSurfacePts::requiredColumnsText() const {
    return QString::fromLatin1(ip::kRequiredText);
}

QString TfrmImportSurfacePts::importKind() const {
    return QString::fromLatin1(ip::kKind);
}

QString TfrmImportSurfacePts::importRows(int startRow, plat::Feedback& feedback) {
    // Taken once and used for reading, writing and the message, so that all three agree on the
    // columns and on append or replace.
    const ip::Options o = options();
    // The grid's rows are read, then written: each step reports its half of the run's progress.
    plat::StepFeedback reading(&feedback, 0.0, 50.0), writing(&feedback, 50.0, 100.0);
    // A row that cannot be read throws here, before importPoints could delete the scenario's old
    // points.
    const std::vector<ip::PointRow> rows = ip::readPointRows(gridRows(), startRow, o, &reading);
    const kelb::excel_import::ImportCounts counts =
        ip::importPoints(context().DMMain->RIDEVI, mScenario, rows, o, &writing);
    return ip::closingMessage(counts, o);
}
