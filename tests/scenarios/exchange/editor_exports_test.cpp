// The scenario editor's table exports and exchange buttons: what each writes, says and checks.
#include "scenarios/exchange/editor_exports.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/kelb_utils.h"
#include "platform/xlsx/sheet_reader.h"
#include "scenarios/exchange/export_mult_scenarios.h"
#include "scenarios/exchange/import_mult_scenarios.h"
#include "tests/scenarios/scenario_editor_fixture.h"
#include "tests/support/test_files.h"

namespace {

using kelb::test::ScenarioEditorTest;

// Expected standard texts come from the application's own lookup by message number, so the tests
// below pin which message appears and not its exact wording.
QString msg(int code, const QString& subject = {}) {
    return kelb::StandardMessageText(code, subject).value();
}

/// The texts of the sheet's cells, row by row ("|" between cells).
QStringList sheetRows(const QString& path) {
    const plat::xlsx::SheetContent sheet = plat::xlsx::readSheet(path, 1);
    QStringList out;
    for (int r = 0; r < sheet.rowCount; ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.columnCount; ++c) {
            const plat::xlsx::Cell& cell = sheet.at(r, c);
            // A number cell holds its value in number, so it is turned into text here; every other
            // kind adds its text unchanged.
            cells << (cell.kind == plat::xlsx::CellKind::Number ? QString::number(cell.number) : cell.text);
        }
        out << cells.join('|');
    }
    return out;
}

// Adds to the editor fixture a user directory inside home and a helper that builds paths there, so
// the files a test names and the ones it reads back share one place.
class EditorExportsTest : public ScenarioEditorTest {
protected:
    void SetUp() override {
        ScenarioEditorTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so without this
        // check the derived setup would carry on with a half-built fixture.
        if (HasFatalFailure())
            return;
        g().UserDir = home.path() + "/";
    }
    QString path(const QString& name) { return home.filePath(name); }
};

// Seeds one scenario with records for every list, then presses each export button in turn and
// compares the dialogs shown and the number of rows in the workbook. The row counts in the table
// below follow directly from the records added here.
TEST_F(EditorExportsTest, EachListIsWrittenToAWorkbookAsItShows) {
    const int sc = addScenario("S1", 1, 2);
    addRect(sc, "R1", 0, 100, 0, 100);
    // The last vertex repeats the first to close the ring and is exported as a row of its own,
    // hence the 4 rows expected for the vertices.
    const int pp = addParcel(sc, "P1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    const int sp = addPoint(sc, "A", 1, 2, 3.0, 1);
    addPoint(sc, "B", 1, 2, 3.0, 2);
    // Only point A gets a dynamic record, so the points export has 2 rows while the measurements
    // export has 1.
    insert("SCAT_POINTS_DYNAMIC", "SPD_ID", {{"SPD_SP_ID", sp}, {"SPD_SC_ID", sc}, {"SPD_SU", -0.5}});
    // 3 by 2 nodes make the 6 rows of the node export, while the definition itself is a single row
    // of the grids export.
    addGrid(sc, "G1", 3, 2, 0, 0, 10, 5);
    (void)pp;
    auto form = openEditor();
    form->chkShowGridPoints->setChecked(false);
    // setChecked() does not emit clicked(), so the handler is called by hand. The nodes start
    // hidden, which lets the check after the loop prove that the node export turned them on.
    form->chkShowGridPointsClick();
    struct Case {
        QPushButton* button;
        const char* file;
        int rows; // without the header
        QStringList shown;
    } cases[] = {
        {form->btnExportRectPanels, "rect", 1, {"Export completed"}},
        {form->btnExportPolyPanels, "poly", 1, {"Export completed"}},
        {form->btnExportPolyPoints, "vertices", 4, {}},
        {form->btnExportScatPoints, "points", 2, {"Export completed"}},
        {form->btnExportDynamic, "measurements", 1, {}},
        {form->btnExportGrid, "nodes", 6, {"Export completed"}},
        {form->btnExportGridDefs, "grids", 1, {"Export completed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // click() does nothing on a disabled button, so this stops early with a clear cause
        // instead of failing later on a file that was never written.
        ASSERT_TRUE(c.button->isEnabled());
        // A name without the workbook's extension gets it.
        dialogs.queuePath(path(c.file));
        c.button->click();
        QStringList shown = takeShown();
        shown.removeAll(QString()); // the file picker
        EXPECT_EQ(shown, c.shown);
        const QString written = path(QString::fromLatin1(c.file) + ".xlsx");
        ASSERT_TRUE(QFileInfo::exists(written));
        const QStringList sheet = sheetRows(written);
        // One row more than the records, for the header: the 6 grid nodes give 7 rows.
        EXPECT_EQ(sheet.size(), c.rows + 1);
    }
    // The node export leaves the nodes shown; the vertex export says so in the parcels' log.
    EXPECT_TRUE(form->chkShowGridPoints->isChecked());
    EXPECT_TRUE(form->memProgressPoly->toPlainText().endsWith("Export started\nExport ended"));
    EXPECT_TRUE(logged("Export completed"));

    // A name of another kind is written as a workbook under the workbook's extension; an existing
    // file of that name is replaced only after a Yes, and a cancelled dialog writes nothing.
    kelb::test::writeFile(path("points.xlsx"), "old");
    dialogs.queuePath(path("points.xls"));
    dialogs.queueNo();
    form->btnExportScatPoints->click();
    EXPECT_EQ(kelb::test::readFile(path("points.xlsx")), "old");
    dialogs.queuePath(path("points.xls"));
    dialogs.queueYes();
    form->btnExportScatPoints->click();
    // The header and the points A and B.
    EXPECT_EQ(sheetRows(path("points.xlsx")).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(path("points.xls")));
    takeShown();
    dialogs.queuePath(QString());
    form->btnExportGridDefs->click();
    QStringList shown = takeShown();
    shown.removeAll(QString());
    EXPECT_TRUE(shown.isEmpty());
}

// The scenario has no parcels, points or grids, so every button must answer with its message
// alone. The polygon list has a wording of its own; the others use standard message 4 with the
// name of the missing item.
TEST_F(EditorExportsTest, EmptyListsAreNamed) {
    addScenario("S1", 1, 1);
    auto form = openEditor();
    struct Case {
        QPushButton* button;
        QString shown;
    } cases[] = {
        {form->btnExportRectPanels, msg(4, "Rectangular Parcel")},
        {form->btnExportPolyPanels, "Polygonal Parcel not selected or not available."},
        {form->btnExportPolyPoints, msg(4, "Polygonal Parcel")},
        {form->btnExportScatPoints, msg(4, "Scattered Prediction Points")},
        {form->btnExportDynamic, msg(4, "Prediction Point")},
        {form->btnExportGrid, msg(4, "Prediction Grid")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        c.button->click();
        // Unlike the test above, nothing is filtered out of the list, so a file picker opened
        // before the emptiness check would fail the comparison as well.
        EXPECT_EQ(takeShown(), QStringList{c.shown});
    }
}

TEST_F(EditorExportsTest, TheScenarioListIsExportedFreshAndTheListReturnsToItsFirstScenario) {
    addScenario("S1", 0, 1);
    addScenario("S2", 0, 1);
    auto form = openEditor();
    // Moves off the first scenario, so that finding S1 current after the export shows a real move
    // back.
    choose(form->cxGrid1, "S2");
    // Changes the row behind the open editor's back; an export that wrote the records already
    // loaded would still carry the old description.
    exec("update SCENARIOS set SC_DESCR = 'changed meanwhile' where SC_CODE = 'S1'");
    dialogs.queuePath(path("list"));
    form->btnExport->click();
    const QStringList sheet = sheetRows(path("list.xlsx"));
    // The header, S1 and S2.
    ASSERT_EQ(sheet.size(), 3);
    EXPECT_TRUE(sheet[0].startsWith("SC_ID|SC_PR_ID|SC_CODE|"));
    EXPECT_TRUE(sheet[1].contains("|S1|changed meanwhile|"));
    EXPECT_EQ(field(form->QSC, "SC_CODE"), "S1");
    // A CSV name is written as CSV.
    dialogs.queuePath(path("list.csv"));
    form->btnExport->click();
    EXPECT_TRUE(kelb::test::readFile(path("list.csv")).startsWith("SC_ID,SC_PR_ID,SC_CODE,"));
}

TEST_F(EditorExportsTest, AScenarioTravelsThroughItsExchangeFile) {
    const int sc = addScenario("S1.2", 0, 1);
    exec("update SCENARIOS set SC_UNITS = 1");
    addPoint(sc, "A", 1, 2, 3.0, 1);
    auto form = openEditor();
    dialogs.queuePath(path("S1_2.kelb"));
    form->btnExportScenario->click();
    const auto& shown = dialogs.shown();
    // Fatal, because the next lines index into the list.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_TRUE(shown[0].text.startsWith("This procedure will export the KELB scenario input data"));
    EXPECT_EQ(shown[1].kind, kelb::test::ScriptedDialogs::Shown::Kind::SaveFile);
    EXPECT_EQ(shown[1].text, path("S1_2.kelb"));
    EXPECT_EQ(shown[1].title, "Export Scenario File to ASCII");
    ASSERT_TRUE(QFileInfo::exists(path("S1_2.kelb")));
    takeShown();

    dialogs.queuePath(path("S1_2.kelb"));
    form->btnImportScenario->click();
    const QStringList importShown = takeShown();
    EXPECT_EQ(importShown.last(), "Scenario Imported") << importShown.join(" / ").toStdString();
    // The original and the imported scenario stand side by side; the import adds one and replaces
    // nothing.
    EXPECT_EQ(column(form->cxGridTV1).size(), 2);
    // The editor stands on the scenario the file made.
    EXPECT_NE(form->currentRecords().SC_ID, sc);
    // Counts under the new scenario's own id, so the original's point A cannot satisfy the check.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCAT_POINTS where SP_SC_ID = %1")
                         .arg(form->currentRecords().SC_ID)),
              1);
    // Not while a record holds typed changes, which the reload would drop.
    type(form->dbSC_DESCR, "typed");
    form->btnImportScenario->click();
    EXPECT_EQ(takeShown(), QStringList{msg(3)});
}

TEST_F(EditorExportsTest, TheLineCountLeavesTheGeneralPageWhenAnExchangeCommandEnds) {
    // Enough points for the writer and the reader to count their lines in the label as they go.
    const int sc = addScenario("S1", 0, 1);
    exec("update SCENARIOS set SC_UNITS = 1");
    for (int k = 1; k <= 30; ++k)
        addPoint(sc, QStringLiteral("P%1").arg(k), k, 2 * k, 3.0, k);
    auto form = openEditor();
    ASSERT_EQ(form->lblImport->text(), QString());
    dialogs.queuePath(path("S1.kelb"));
    form->btnExportScenario->click();
    QByteArray file = kelb::test::readFile(path("S1.kelb"));
    // The exchange file ends its lines with CRLF, so counting the pairs counts the lines.
    const int lines = int(file.count("\r\n"));
    ASSERT_GT(lines, 200);
    EXPECT_EQ(form->lblImport->text(), QString());

    // An import that completes, and one that breaks off at a blank line.
    file.insert(file.indexOf("Table;Scat_Points"), "\r\n");
    kelb::test::writeFile(path("broken.kelb"), file);
    for (const auto& [name, last] :
         {std::pair{"S1.kelb", "Scenario Imported"}, {"broken.kelb", "Scenario Import was not completed"}}) {
        SCOPED_TRACE(name);
        takeShown();
        dialogs.queuePath(path(name));
        form->btnImportScenario->click();
        const QStringList shown = takeShown();
        ASSERT_GE(shown.size(), 2);
        // Both outcomes report the line count just before the closing message, so the two are read
        // from the end of the list, whatever notices came earlier.
        EXPECT_TRUE(shown[shown.size() - 2].startsWith("Imported Lines: "))
            << shown.join(" / ").toStdString();
        EXPECT_EQ(shown.last(), last);
        EXPECT_EQ(form->lblImport->text(), QString());
    }
}

TEST_F(EditorExportsTest, TheMultipleScenarioFormsOpenAfterTheirNotice) {
    addScenario("S1", 0, 1);
    auto form = openEditor();
    QString opened;
    // The hook takes the place of running the dialog, so no modal loop blocks the test. It records
    // the form's type through dynamic_cast and returns at once.
    form->execModal = [&](QDialog& d) {
        opened = dynamic_cast<TfrmExportMultScenarios*>(&d)   ? "export"
                 : dynamic_cast<TfrmImportMultScenarios*>(&d) ? "import"
                                                              : "other";
        return 0;
    };
    form->btnExportALLScenarios->click();
    EXPECT_EQ(opened, "export");
    EXPECT_TRUE(
        takeShown().first().startsWith("This procedure will export Multiple scenarios for this Project."));
    form->btnImportMULTScenarios->click();
    EXPECT_EQ(opened, "import");
    EXPECT_EQ(takeShown(), QStringList{"This procedure will import Multiple scenarios from ASCII files."});
}

} // namespace
