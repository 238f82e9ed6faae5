// "Import Grid Points - Tolvane Grid" driven headless from the scenario editor's button: the file's
// preview, the counts, the messages, and a file that cannot be imported leaving the grid as it was.
#include "scenarios/imports/import_grid_points_tolvane.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "tests/scenarios/import_fixture.h"
#include "tests/support/test_files.h"

namespace {

using kelb::test::ImportTest;

// Each test starts from one scenario holding one grid, writes its own grid file into the test's
// folder and works the import form inside a script that run() hands to drive(). Answers and file
// paths are queued before the click that needs them, and takeShown() hands over the messages
// collected since its last call. The database is checked after the script has ended.
class TolvaneImportForm : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it is checked
        // here before rows are added to a fixture that is not ready.
        if (HasFatalFailure())
            return;
        sc = addScenario("S1", 0, 0);
        gp = addGrid(sc, "G1", 3, 3, 0, 0, 50, 7.5);
    }
    /// A grid file of \p lines lines in the test's folder.
    QString gridFile(const QString& name, const QStringList& lines) {
        const QString path = home.filePath(name);
        // The last line ends in CR LF too, and that ending does not count as a further row: 26
        // lines are reported as 26.
        kelb::test::writeFile(path, lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        return path;
    }
    /// Answers Yes to the editor's question and drives the form.
    bool run(TfrmScenarios& editor, const std::function<void(TfrmImportGridPointsTolvane&)>& script) {
        // The answer has to be waiting before the button is clicked, since the question comes up
        // inside drive().
        dialogs.queueYes();
        return drive<TfrmImportGridPointsTolvane>(editor, editor.btnImportTolvaneGrid, script);
    }
    int sc = 0, gp = 0;
};

TEST_F(TolvaneImportForm, ImportsTheFileIntoTheEditorsGrid) {
    // Six header lines. The fifth and sixth count cells, so 4 by 2 cells make 5 by 3 = 15 nodes,
    // and X runs from 100 to 140, giving a step of 40 / 4 = 10.
    QStringList lines{"200.0000", "100.0000", "210.0000", "140.0000", "4", "2"};
    // Twenty values for 15 nodes: the five left over are neither imported nor a reason to refuse
    // the file.
    for (int k = 0; k < 20; ++k)
        lines << QString::number(50 + k);
    const QString path = gridFile("four_by_two.grd", lines);
    auto form = openEditor();
    ASSERT_TRUE(run(*form, [&](TfrmImportGridPointsTolvane& f) {
        EXPECT_EQ(f.windowTitle(), "Import Grid Points - Tolvane Grid-Scenario: S1, Grid: G1");
        EXPECT_EQ(f.lblRows->text(), "Number of Rows: ");
        EXPECT_EQ(f.lblCols->text(), "Number of Cols: ");
        EXPECT_EQ(f.lblCurRow->text(), "Current Row: ");
        EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tabDebug)));
        EXPECT_TRUE(f.Memo2->toPlainText().startsWith(
            "This routine imports a Tolvane Grid file to the selected KELB Scenario Grid.\n\nNotes: \n"));
        EXPECT_TRUE(f.Memo2->toPlainText().endsWith("2277.6045\n...\n...\n..."));
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{"Import file not selected"});
        dialogs.queuePath(path);
        f.btnSelectFile->click();
        EXPECT_EQ(f.lblRows->text(), "Number of Rows: 26");
        EXPECT_EQ(f.memGridFile->toPlainText().split('\n').size(), 26);
        EXPECT_EQ(f.lblFile->text(), "Selected File: " + path);
        takeShown();
        // Reading stops after the 6 header lines and 15 elevations, hence 21 data rows out of 26
        // rows in the file.
        f.btnImport->click();
        EXPECT_EQ(takeShown(),
                  QStringList{"Grid Rows Read: 26\r\nData Rows Read: 21\r\nElevation Rows Imported: 15"});
        EXPECT_EQ(f.lblCols->text(), "Number of Columns: 1");
        EXPECT_EQ(f.lblCurRow->text(), "Current Row: 26");
    }));
    EXPECT_EQ(g().CurrentGridID, gp);
    EXPECT_EQ(rows(QStringLiteral(
                       "select GP_GRID_COLUMNS, GP_GRID_ROWS, GP_GPD_NO_POINTS, GP_XSTEP from GRID_POINTS "
                       "where GP_ID = %1")
                       .arg(gp))[0],
              (QVariantList{5, 3, 15, 10.0}));
    // The editor shows the new nodes.
    EXPECT_TRUE(form->chkShowGridPoints->isChecked());
    EXPECT_EQ(column(form->cxGrid14->view()).size(), 15);
    EXPECT_EQ(field(form->QGP, "GP_GRID_COLUMNS"), "5");
}

TEST_F(TolvaneImportForm, ALongFileIsShownInPartWhenTheUserAgrees) {
    // 49 by 49 cells need 50 by 50 = 2500 nodes, so the 2500 values fit exactly and the file has
    // 2506 lines.
    QStringList lines{"0", "0", "100", "100", "49", "49"};
    for (int k = 0; k < 2500; ++k)
        lines << QStringLiteral("1.5");
    const QString path = gridFile("long.grd", lines);
    auto form = openEditor();
    run(*form, [&](TfrmImportGridPointsTolvane& f) {
        // Yes cuts the preview to 22 lines, the last being the "...." mark; No shows all 2506. The
        // row label counts the lines shown, not those in the file.
        for (const bool few : {true, false}) {
            dialogs.queuePath(path);
            dialogs.queueButton(few ? plat::ui::DialogButton::Yes : plat::ui::DialogButton::No);
            f.btnSelectFile->click();
            const QStringList shown = f.memGridFile->toPlainText().split('\n');
            EXPECT_EQ(shown.size(), few ? 22 : 2506);
            EXPECT_EQ(shown.last(), few ? "...." : "1.5");
            EXPECT_EQ(f.lblRows->text(), few ? "Number of Rows: 22" : "Number of Rows: 2506");
        }
        // The whole file is imported either way.
        dialogs.queuePath(path);
        // Yes again leaves the short preview in place, so the 2506 rows reported below cannot have
        // come from the memo.
        dialogs.queueYes();
        f.btnSelectFile->click();
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(
            takeShown(),
            QStringList{"Grid Rows Read: 2506\r\nData Rows Read: 2506\r\nElevation Rows Imported: 2500"});
    });
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1").arg(gp)),
              2500);
}

TEST_F(TolvaneImportForm, FilesThatCannotBeImportedLeaveTheGrid) {
    const QString before = dump();
    struct Case {
        QStringList lines;
        const char* shown;
    } cases[] = {
        {{"200", "100", "210", "140", "4", "2"},
         "The number of available rows is less than 6.\r\nCannot continue with data import!"},
        {{"200", "100", "210", "140", "0", "2", "1"},
         "Tolvane Grid Import: Error while importing data from Grid file: The grid file gives 0 cells along "
         "X "
         "(line 5): a grid needs at least one cell in each direction."},
        {{"200", "100", "210", "140", "-1", "2", "1"},
         "Tolvane Grid Import: Error while importing data from Grid file: The grid file gives -1 cells along "
         "X "
         "(line 5): a grid needs at least one cell in each direction."},
        {{"200", "100", "210", "140", "1", "1", "1", "2", "n", "4"},
         "Tolvane Grid Import: Error while importing data from Grid file: 'n' is not a valid floating point "
         "value "
         "(line 9)"},
    };
    auto form = openEditor();
    run(*form, [&](TfrmImportGridPointsTolvane& f) {
        int k = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.shown);
            dialogs.queuePath(gridFile(QStringLiteral("bad%1.grd").arg(k++), c.lines));
            f.btnSelectFile->click();
            takeShown();
            f.btnImport->click();
            EXPECT_EQ(takeShown(), QStringList{QString::fromLatin1(c.shown)});
            // The button must come back after a refusal, as the next case clicks it again.
            EXPECT_TRUE(f.btnImport->isEnabled());
        }
        // A file that went away between choosing and loading.
        takeShown();
        // The loader is called directly with a name that was never written, which has the same
        // effect as a lost file.
        f.LoadTolvaneGridFile(home.filePath("gone.grd"));
        EXPECT_EQ(takeShown(), QStringList{"Import File not available. Procedure aborted."});
    });
    EXPECT_EQ(dump(), before);
}

} // namespace
