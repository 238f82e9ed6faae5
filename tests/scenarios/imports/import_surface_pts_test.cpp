// "Import Prediction Points" driven headless from the scenario editor's button: workbooks made with
// openpyxl and the checked-in .xls file, the counts and messages, and every refusal leaving the
// scenario's points as they were.
#include "scenarios/imports/import_surface_pts.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/busy_guard.h"
#include "tests/scenarios/import_fixture.h"

namespace {

using kelb::test::ImportTest;

// The text as the grid displays it, taken from the model's display role. Row 0 is the header row,
// so the first point is in row 1.
QString cell(TfrmImportSurfacePts& f, int row, int column) {
    return f.StringGrid1->model()->index(row, column).data().toString();
}

// The scenario holds ten points, OLD1 to OLD10, numbered 1 to 10, before each test. The prefix
// tells them from imported points, so a test can see whether they were replaced, kept beside new
// ones or left alone. The form is worked inside the script given to drive(), with paths queued
// before the click that asks for them, and the tables are queried once the script has ended.
class ImportSurfacePtsForm : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (HasFatalFailure())
            return;
        sc = addScenario("S1", 0, 1);
        for (int k = 1; k <= 10; ++k)
            addPoint(sc, QStringLiteral("OLD%1").arg(k), k, k, 1.0, k);
    }
    int sc = 0;
};

TEST_F(ImportSurfacePtsForm, ImportsTheSheetsPointsIntoTheCurrentScenario) {
    // Without the workbooks there is no file to choose, so the test ends here.
    if (!workbooksMade())
        return;
    auto form = openEditor();
    ASSERT_TRUE(form->btnImportScatPoints->isEnabled());
    const bool opened =
        drive<TfrmImportSurfacePts>(*form, form->btnImportScatPoints, [&](TfrmImportSurfacePts& f) {
            EXPECT_EQ(f.windowTitle(), "Import Prediction Points-Scenario: S1");
            EXPECT_EQ(f.lblRows->text(), "Number of Rows: ");
            EXPECT_EQ(f.lblCols->text(), "Number of Cols: ");
            EXPECT_EQ(f.lblCurRow->text(), "Current Row: ");
            EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tabDebug)));
            EXPECT_TRUE(f.chkAppend->isVisibleTo(&f));
            EXPECT_FALSE(f.chkSU->isChecked());
            dialogs.queuePath(workbook("points.xlsx"));
            f.btnSelectFile->click();
            EXPECT_EQ(f.lblFile->text().left(15), "Selected File: ");
            // One header row and 25 points. The sixth column is one more than this import will
            // use.
            EXPECT_EQ(f.lblRows->text(), "No Rows: 26");
            EXPECT_EQ(f.lblCols->text(), "No Cols: 6");
            // Numbers beyond the first column show with two decimals; the point ID as its text.
            EXPECT_EQ(cell(f, 1, 1), "1234.57");
            // Numbers are padded on the left to seven characters, so "   0.00" takes the same
            // width as "1234.57".
            EXPECT_EQ(cell(f, 1, 4), "   0.00");
            EXPECT_EQ(cell(f, 2, 0), "17");
            EXPECT_EQ(f.StringGrid1DrawCell(0, 3).background, QColor(Qt::yellow));
            EXPECT_FALSE(f.StringGrid1DrawCell(1, 3).background);
            takeShown();
            // With SU ticked, five columns are wanted: point ID, X, Y, Z and SU. The sheet has
            // six, hence the warning, which does not stop the import.
            f.chkSU->setChecked(true);
            f.btnImport->click();
            EXPECT_EQ(
                takeShown(),
                (QStringList{"Excel file has more than 5 columns. Extra columns will be ignored!",
                             "Data Rows Read: 25\r\nData Rows Imported: 25\r\nData Columns Imported: 5"}));
            EXPECT_EQ(f.lblCurRow->text().left(13), "Current Row: ");
            EXPECT_TRUE(f.btnImport->isEnabled());
        });
    ASSERT_TRUE(opened);
    // The old points were replaced; the editor shows the new ones on the scattered points' summary.
    EXPECT_EQ(scalar(QStringLiteral("select SC_SP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 25);
    EXPECT_EQ(scalar("select count(*) from SCAT_POINTS where SP_CODE starting with 'OLD'"), 0);
    const auto first = rows("select SP_CODE, SP_X, SP_Y, SP_Z, SP_SU_MEASURED, SP_VX_MEASURED, SP_ORDER from "
                            "SCAT_POINTS order by SP_ORDER");
    ASSERT_EQ(first.size(), 25u);
    // The stored X equals the two-decimal text seen in the grid above, because the import reads
    // the grid's texts. SU comes from its cell; VX was not asked for and is stored as 0.
    EXPECT_EQ(first[0], (QVariantList{"P01", 1234.57, 2001.0, 300.5, 0.0, 0.0, 1}));
    EXPECT_EQ(first[1][0], "17");
    // The code is cut to its first twenty characters.
    EXPECT_EQ(first[2][0], "A point whose name i");
    EXPECT_EQ(first[24][6], 25);
    EXPECT_EQ(form->PageControl9->currentWidget(), form->tsScatSummary);
    EXPECT_EQ(column(form->cxGrid5->view()).size(), 25);
}

TEST_F(ImportSurfacePtsForm, AnExcel97WorkbookIsReadAlike) {
    if (!workbooksMade())
        return;
    auto form = openEditor();
    drive<TfrmImportSurfacePts>(*form, form->btnImportScatPoints, [&](TfrmImportSurfacePts& f) {
        // Appending keeps the ten old points, so the new orders begin at 11 and the scenario's
        // count ends at 10 + 3 = 13.
        f.chkAppend->setChecked(true);
        dialogs.queuePath(workbook("data:points.xls"));
        f.btnSelectFile->click();
        // Three points, then a row without point ID ends the sheet.
        EXPECT_EQ(f.lblRows->text(), "No Rows: 4");
        takeShown();
        f.btnImport->click();
        // SU is left unticked, so four columns are imported: point ID, X, Y and Z.
        EXPECT_EQ(takeShown().last(),
                  "Data Rows Read: 3\r\nData Rows Imported: 3\r\nData Columns Imported: 4");
    });
    EXPECT_EQ(
        rows("select SP_CODE, SP_X, SP_Z, SP_ORDER from SCAT_POINTS where SP_ORDER > 10 order by SP_ORDER"),
        (std::vector<QVariantList>{{"P1", 1234.57, 0.0, 11}, {"P2", 0.0, 3.0, 12}, {"17", 1.0, 3.25, 13}}));
    EXPECT_EQ(scalar(QStringLiteral("select SC_SP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 13);
}

TEST_F(ImportSurfacePtsForm, RefusalsSayWhyAndKeepThePoints) {
    if (!workbooksMade())
        return;
    // A measurement on an old point makes the comparison stricter: replacing points deletes their
    // measurements too, so a refusal that came after the delete would show in this table as well.
    const int old = scalar("select min(SP_ID) from SCAT_POINTS");
    insert("SCAT_POINTS_DYNAMIC", "SPD_ID", {{"SPD_SP_ID", old}, {"SPD_SC_ID", sc}, {"SPD_SU", -1.0}});
    const QString before = dump();
    auto form = openEditor();
    drive<TfrmImportSurfacePts>(*form, form->btnImportScatPoints, [&](TfrmImportSurfacePts& f) {
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{"Import file not selected"});

        // Choosing a sheet before a file asks for the file.
        dialogs.queuePath(QString());
        // Changing the sheet number without a file shows the message and then opens the file
        // picker, where the empty path queued above counts as no choice. The picker leaves an
        // entry of its own, so only the first one is compared.
        f.cxSpinEdit2->setValue(2);
        EXPECT_EQ(takeShown().first(), "First Select a File and then Select a Sheet number");

        dialogs.queuePath(workbook("points.xlsx"));
        f.btnSelectFile->click();
        // Sheet 2 has too few columns, sheet 3 has a bad number in its third data row, sheet 5 has
        // an empty SU cell that matters only because SU is ticked, and sheet 4 has four rows,
        // fewer than the 10 header rows asked for.
        struct Case {
            int sheet;
            int headerRows;
            bool su;
            QStringList shown;
        } cases[] = {
            {2,
             1,
             false,
             {"The number of available columns is less than 4. Columns for Point ID, X,Y,Z values are "
              "required.\r\n"
              "Cannot continue with data import!"}},
            {3,
             1,
             false,
             {"Scattered Points Import: Error while importing data from Excel file on line 3: 'abc' is not a "
              "valid "
              "floating point value"}},
            {5,
             1,
             true,
             {"Excel file has more than 5 columns. Extra columns will be ignored!",
              "Scattered Points Import: Error while importing data from Excel file on line 2: '' is not a "
              "valid "
              "floating point value"}},
            {4,
             10,
             false,
             {"Start row should be less than the number of rows.\r\nCurrent Procedure cannot be completed."}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sheet);
            // Back to one header row before the sheet changes, so the count of one case is not in
            // force while the sheet of the next is loaded.
            f.cxSpinEdit1->setValue(1);
            f.cxSpinEdit2->setValue(c.sheet);
            f.cxSpinEdit1->setValue(c.headerRows);
            f.chkSU->setChecked(c.su);
            takeShown();
            f.btnImport->click();
            EXPECT_EQ(takeShown(), c.shown);
        }
        // The sheet whose fifth row has no point ID holds four rows.
        f.cxSpinEdit1->setValue(1);
        // The loop ended on sheet 4, and a spin box signals only a changed value. Going to sheet 1
        // first makes the step to 4 load the sheet again.
        f.cxSpinEdit2->setValue(1);
        f.cxSpinEdit2->setValue(4);
        EXPECT_EQ(f.lblRows->text(), "No Rows: 4");

        // Files that cannot be read leave an empty grid, so nothing of another file is imported.
        struct Bad {
            QString file;
            int sheet;
            const char* says;
        } bad[] = {
            {workbook("points.xlsx"), 9, "sheet"},
            {workbook("not_a_workbook.xlsx"), 1, "not_a_workbook.xlsx"},
            {workbook("bomb.xlsx"), 1, "bomb.xlsx"},
        };
        for (const Bad& b : bad) {
            SCOPED_TRACE(b.file.toStdString());
            // Sheet 9 of the case before must not carry over to the next file. This is done before
            // takeShown(), so whatever the change shows is dropped.
            f.cxSpinEdit2->setValue(1);
            takeShown();
            dialogs.queuePath(b.file);
            f.btnSelectFile->click();
            // Only the first case changes the number here, and its error comes from this step. The
            // other two stay on sheet 1, so their one error comes from choosing the file.
            f.cxSpinEdit2->setValue(b.sheet);
            QStringList shown = takeShown();
            shown.removeAll(QString()); // the file picker
            // The lines below read shown[0], so the script must stop here if there is no message;
            // the failure text lists what was shown.
            ASSERT_EQ(shown.size(), 1) << shown.join(" | ").toStdString();
            EXPECT_TRUE(shown[0].startsWith("Error: ")) << shown[0].toStdString();
            EXPECT_TRUE(shown[0].contains(QString::fromLatin1(b.says), Qt::CaseInsensitive))
                << shown[0].toStdString();
            EXPECT_EQ(f.StringGrid1->model()->rowCount(), 0);
            // An empty grid has no columns, so the import stops at its check for four of them.
            f.btnImport->click();
            EXPECT_EQ(
                takeShown(),
                QStringList{"The number of available columns is less than 4. Columns for Point ID, X,Y,Z "
                            "values are required.\r\nCannot continue with data import!"});
        }
    });
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(scalar("select count(*) from SCAT_POINTS_DYNAMIC"), 1);
}

TEST_F(ImportSurfacePtsForm, ALargeImportKeepsTheWindowAliveWithItsProgressAndCancelWritesNothing) {
    // 200,000 points: reading the grid's texts as numbers takes seconds before anything is written.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("points.csv"));
    {
        // The file is written in a block of its own, so that it is closed and flushed before the
        // form reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "ID,X,Y,Z\n";
        // X rises by 0.5 a point and Y starts over every 977 points: point 0 is at 1000.00, 2000
        // and point 977 at 1488.50, 2000.
        for (int i = 0; i < 200000; ++i)
            text += "P" + QByteArray::number(i) + ',' + QByteArray::number(1000 + i * 0.5, 'f', 2) + ',' +
                    QByteArray::number(2000 + i % 977) + ",300.5\n";
        f.write(text);
    }
    auto form = openEditor();
    const bool opened =
        drive<TfrmImportSurfacePts>(*form, form->btnImportScatPoints, [&](TfrmImportSurfacePts& f) {
            dialogs.queuePath(path);
            f.btnSelectFile->click();
            ASSERT_EQ(f.lblRows->text(), "No Rows: 200001");
            takeShown();
            // The first events the window takes after "Import Data" come while the rows are still
            // being read: the run's progress and Cancel show, the rest of the form is out of use,
            // and Cancel stops the import.
            bool importing = false, fired = false, busy = false, shown = false;
            QTimer poke;
            // With an interval of 0 the timer fires whenever the event loop gets a turn, so it can
            // fire during the import only if the import lets events through.
            poke.setInterval(0);
            QObject::connect(&poke, &QTimer::timeout, [&] {
                // Turns taken outside the import are ignored, and fired keeps later ones from
                // clicking Cancel again.
                if (!importing || fired)
                    return;
                fired = true;
                // The state is noted before Cancel is clicked, since the click may change it, and
                // is compared after the import has returned.
                busy = plat::ui::BusyGuard::busy(&f) && !f.btnImport->isEnabled() &&
                       !f.btnSelectFile->isEnabled();
                shown = f.pbLoad->isVisible() && f.btnCancelLoad->isVisible() && f.btnCancelLoad->isEnabled();
                f.btnCancelLoad->click();
            });
            poke.start();
            importing = true;
            // click() returns only when the import has ended, so the timer's code runs inside this
            // call, and importing is true for just that time.
            f.btnImport->click();
            importing = false;
            poke.stop();
            EXPECT_TRUE(fired) << "the window took no events while the import ran";
            EXPECT_TRUE(busy);
            EXPECT_TRUE(shown);
            EXPECT_EQ(takeShown(), QStringList()) << "a cancelled import ends without a word";
            EXPECT_FALSE(f.pbLoad->isVisible());
            EXPECT_FALSE(f.btnCancelLoad->isVisible());
            EXPECT_TRUE(f.btnImport->isEnabled());
        });
    ASSERT_TRUE(opened);
    // Nothing was written: the scenario keeps its ten points.
    EXPECT_EQ(scalar("select count(*) from SCAT_POINTS where SP_CODE starting with 'OLD'"), 10);
    EXPECT_EQ(scalar("select count(*) from SCAT_POINTS"), 10);
}

} // namespace
