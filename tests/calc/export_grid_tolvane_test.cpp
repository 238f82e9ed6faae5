// The grid export form, headless: its list and help, the exact bytes written for a fixture grid,
// a refused grid and a cancelled dialog that leave an existing file alone.
#include "calc/export_grid_tolvane.h"

#include "tests/calc/result_pages_fixture.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    return kelb::test::readFileOrMissing(path);
}

// A user's earlier file with the content "old".
bool writeOld(const QString& path) {
    QFile f(path);
    // All 3 bytes must be written, so an unwritable path fails the caller's ASSERT_TRUE. The file
    // is closed when f goes out of scope, before a form opens the same path.
    return f.open(QIODevice::WriteOnly) && f.write("old") == 3;
}

class ExportGridTolvaneTest : public kelb::test::FinalRunTest {
protected:
    QTemporaryDir out;
    int grid = 0;

    void SetUp() override {
        FinalRunTest::SetUp();
        // Without the base (no master database) there is nothing to build on.
        if (HasFatalFailure())
            return;
        const int sc = addScenario("G", 0, 0);
        // 3 columns x 2 rows, X from 100 to 140, Y from 200 to 220.
        grid = addGridWithExtent(sc, "G1", 3, 2, 100, 200, 20, 10);
        // Each value tells its place: Z is 11, 12, 13 in row 1 and 21, 22, 23 in row 2, and SU is
        // -0.5, -1.0, -1.5 along each row. Swapped or reversed nodes would change the expected
        // bytes.
        exec(QString("update GRID_POINT_DETAILS set GPD_Z = GPD_COL + 10 * GPD_ROW, GPD_SU = -0.5 * GPD_COL "
                     "where GPD_GP_ID = %1")
                 .arg(grid));
        exec(QString("update GRID_POINT_DETAILS set GPD_Z = null where GPD_GP_ID = %1 and GPD_ROW = 2 and "
                     "GPD_COL = 1")
                 .arg(grid));
        // The two nulls lie in different columns to tell their effects apart. The node without Z
        // is exported as N for both quantities; this one loses just its SU and still gives 22.0000
        // as an elevation.
        exec(QString("update GRID_POINT_DETAILS set GPD_SU = null where GPD_GP_ID = %1 and GPD_ROW = 2 and "
                     "GPD_COL = 2")
                 .arg(grid));
        // The form is constructed from the context alone and finds its grid through this global
        // id, so it is set before a test creates the form.
        g().CurrentGridID = grid;
    }
};

} // namespace

TEST_F(ExportGridTolvaneTest, ShowsTheQuantitiesAndTheHelp) {
    TfrmExportGridTolvane form(*context);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Export Grid to Tolvane");
    EXPECT_EQ(form.lstDeformIndices->count(), 14);
    EXPECT_EQ(form.lstDeformIndices->currentRow(), 0);
    EXPECT_EQ(form.lstDeformIndices->item(13)->text(), "Original Elevation");
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_TRUE(form.lblFile->text().isEmpty());
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_TRUE(form.Memo1->toPlainText().startsWith("This routine exports a Tolvane Grid file"));
    EXPECT_TRUE(form.Memo1->toPlainText().contains("2277.6045\n...\n...\n...\n"));
}

TEST_F(ExportGridTolvaneTest, WritesTheExactBytesOfTheGrid) {
    TfrmExportGridTolvane form(*context);
    form.show();
    const QString path = out.filePath("g.grd");
    form.lstDeformIndices->setCurrentRow(0);
    dialogs.queuePath(path);
    form.btnExportTolvaneGridPointData->click();
    EXPECT_EQ(kelb::test::messagesShown(dialogs).value(0), "Export Completed");
    // The header is minimum Y, minimum X, maximum Y, maximum X, columns minus one and rows minus
    // one: 3 x 2 nodes give 2 and 1. The values follow row by row from the lowest Y. Row 2 begins
    // with N because that node has no Z, although its SU is -0.5.
    EXPECT_EQ(readAll(path), QByteArray("200.0000\r\n100.0000\r\n220.0000\r\n140.0000\r\n2\r\n1\r\n"
                                        "-0.5000\r\n-1.0000\r\n-1.5000\r\n"
                                        "N\r\nN\r\n-1.5000\r\n"));
    EXPECT_EQ(form.lblCount->text(), "Exported points: 6");
    EXPECT_EQ(form.lblFile->text(), "Selected File: " + path);
    // Index 13 is the Original Elevation entry checked in the first test. The direct call writes
    // to the same path, and the read after it shows that the file is replaced, not appended to.
    EXPECT_TRUE(form.WriteTolvaneGrid(path, 13));
    EXPECT_EQ(readAll(path), QByteArray("200.0000\r\n100.0000\r\n220.0000\r\n140.0000\r\n2\r\n1\r\n"
                                        "11.0000\r\n12.0000\r\n13.0000\r\n"
                                        "N\r\n22.0000\r\n23.0000\r\n"));
}

TEST_F(ExportGridTolvaneTest, RefusedGridAndCancelledDialogLeaveTheFile) {
    const QString path = out.filePath("keep.grd");
    ASSERT_TRUE(writeOld(path));
    TfrmExportGridTolvane form(*context);
    form.show();
    dialogs.queuePath(QString());
    form.btnExportTolvaneGridPointData->click();
    EXPECT_TRUE(kelb::test::messagesShown(dialogs).isEmpty());
    // One row would make the header's rows minus one equal to 0, so the grid is refused. A usable
    // path is queued all the same, to show that the old file is not emptied before this check.
    exec(QString("update GRID_POINTS set GP_GRID_ROWS = 1 where GP_ID = %1").arg(grid));
    dialogs.queuePath(path);
    form.btnExportTolvaneGridPointData->click();
    EXPECT_EQ(kelb::test::messagesShown(dialogs).value(0),
              "Invalid Grid Specification: The number of columns or number or rows is zero");
    EXPECT_EQ(readAll(path), QByteArray("old"));
}

TEST_F(ExportGridTolvaneTest, AddedExtensionAsksBeforeReplacingThatFile) {
    const QString path = out.filePath("keep.grd");
    ASSERT_TRUE(writeOld(path));
    TfrmExportGridTolvane form(*context);
    form.show();
    // The file dialog only asked about "keep"; "keep.grd" is a different file the user may not mean.
    dialogs.queuePath(out.filePath("keep"));
    dialogs.queueNo();
    form.btnExportTolvaneGridPointData->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_TRUE(dialogs.shown().back().text.contains(path)) << dialogs.shown().back().text.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old"));
    // Had the form not asked about keep.grd, the queued No would still be waiting here and would
    // answer the first question of the second click.
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
    dialogs.clearShown();
    dialogs.queuePath(out.filePath("keep"));
    dialogs.queueYes();
    form.btnExportTolvaneGridPointData->click();
    // The list was cleared before this click, so message 0 is the replace question and the
    // completion text comes at index 1.
    EXPECT_EQ(kelb::test::messagesShown(dialogs).value(1), "Export Completed");
    EXPECT_TRUE(readAll(path).startsWith("200.0000\r\n"));
}
