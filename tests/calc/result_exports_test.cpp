// The result exports on the calculation form, headless: tables to CSV and workbooks, per-node
// series, the custom curve export and its refusals, and the Tolvane launcher.
#include "calc/result_exports.h"

#include "app/kelb_utils.h"
#include "tests/calc/result_pages_fixture.h"
#include "tests/support/test_files.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kelb::ResultExports;

namespace {

QByteArray readAll(const QString& path) {
    return kelb::test::readFileOrMissing(path);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    kelb::test::writeFile(path, bytes);
}

class ResultExportsTest : public kelb::test::ResultPagesTest {
protected:
    ResultExports* exports(TfrmCalculate& form) { return form.findChild<ResultExports*>(); }
    QTemporaryDir out;
};

} // namespace

TEST_F(ResultExportsTest, GridPointTableToCsvWithTheViewsCaptions) {
    addGridResults();
    auto form = openForm();
    selectScenario(*form, "GRID");
    ResultExports* e = exports(*form);
    ASSERT_TRUE(e);
    const QString path = out.filePath("grid.txt");
    dialogs.queuePath(path);
    e->btnExportCSVGridPointData->click();
    EXPECT_EQ(kelb::test::messagesShown(dialogs).value(0), "Export Completed");
    const QByteArray csv = readAll(out.filePath("grid.csv"));
    const QList<QByteArray> lines = csv.split('\n');
    EXPECT_EQ(lines.size(), 41 * 31 + 2); // header, rows, and the empty rest after the last CR LF
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ResultExportsTest, WorkbookNameGetsItsExtensionAndAnExistingFileIsAskedAbout) {
    addScatteredResults();
    auto form = openForm();
    selectScenario(*form, "SCAT");
    ResultExports* e = exports(*form);
    writeBytes(out.filePath("table.xls"), "old xls");
    writeBytes(out.filePath("table.xlsx"), "old xlsx");
    dialogs.queuePath(out.filePath("table.xls"));
    dialogs.queueNo();
    e->btnExportScatPointsFinal->click();
    // Declined: both files stay as they were.
    EXPECT_EQ(readAll(out.filePath("table.xls")), QByteArray("old xls"));
    EXPECT_EQ(readAll(out.filePath("table.xlsx")), QByteArray("old xlsx"));
    dialogs.queuePath(out.filePath("table.xls"));
    dialogs.queueYes();
    e->btnExportScatPointsFinal->click();
    EXPECT_EQ(readAll(out.filePath("table.xls")), QByteArray("old xls"));
    EXPECT_TRUE(readAll(out.filePath("table.xlsx")).startsWith("PK"));
    EXPECT_EQ(kelb::test::messagesShown(dialogs).last(), "Export Completed");
}

TEST_F(ResultExportsTest, PerNodeSeriesOneFilePerNode) {
    addGridResults();
    exec(QString("delete from GRID_POINT_DETAILS where GPD_GP_ID = %1 and (GPD_ROW > 1 or GPD_COL > 12)")
             .arg(gridId));
    // The second node has three dynamic rows, the others none: each file follows its node.
    const int second =
        rows(QString("select GPD_ID from GRID_POINT_DETAILS where GPD_GP_ID = %1 and GPD_COL = 2")
                 .arg(gridId))[0][0]
            .toInt();
    for (int k = 0; k < 3; ++k)
        insert("GRID_POINT_DYN_RESULTS", "GPDR_ID",
               {{"GPDR_SC_ID", gridScenario},
                {"GPDR_GP_ID", gridId},
                {"GPDR_GPD_ID", second},
                {"GPDR_DIST_TO_FACE", 10.0 * k},
                {"GPDR_SU", -0.1 * k}});
    auto form = openForm();
    selectScenario(*form, "GRID");
    form->RefreshDatasets();
    selectScenario(*form, "GRID");
    ResultExports* e = exports(*form);
    // Declining the question writes nothing; cancelling the file dialog neither.
    dialogs.queueNo();
    e->btnExportCSVGridPointsDynamic->click();
    EXPECT_EQ(kelb::test::messagesShown(dialogs).value(0),
              "All 12 will be exported. \r\nEach point will be exported in a separate file. Continue?");
    dialogs.queueYes();
    dialogs.queuePath(QString());
    e->btnExportCSVGridPointsDynamic->click();
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    dialogs.queueYes();
    dialogs.queuePath(out.filePath("dyn.csv"));
    e->btnExportCSVGridPointsDynamic->click();
    const QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 12);
    EXPECT_EQ(files.first(), "dyn-01.csv");
    EXPECT_EQ(files.last(), "dyn-12.csv");
    EXPECT_EQ(readAll(out.filePath("dyn-01.csv")).count('\n'), 1);
    EXPECT_EQ(readAll(out.filePath("dyn-02.csv")).count('\n'), 4);
    EXPECT_EQ(readAll(out.filePath("dyn-03.csv")).count('\n'), 1);
}

TEST_F(ResultExportsTest, CustomCurveExportWritesThreeFiles) {
    addScatteredResults();
    exec(QString("update SCENARIOS set SC_COMMENT = '%1' where SC_ID = %2")
             .arg(out.filePath("Pt12-xxxx.csv"))
             .arg(scatScenario));
    auto form = openForm();
    selectScenario(*form, "SCAT");
    ResultExports* e = exports(*form);
    dialogs.queuePath(out.filePath("Pt12-subs.csv"));
    e->btnExportCustomDynamCSVClick();
    EXPECT_EQ(kelb::test::messagesShown(dialogs).last(), "Export to SU, VX, VY in CSV format completed");
    const QByteArray su = readAll(out.filePath("Pt12-subs.csv"));
    EXPECT_TRUE(su.startsWith("Curve1-X,Dyn_Su-Y,Curve2-X,Fin_Su-Y\r\n     -500.00000,       -0.00193,     "
                              "-500.00000,       -1.00000\r\n"))
        << su.left(120).toStdString();
    EXPECT_EQ(su.count('\n'), 22);
    EXPECT_TRUE(readAll(out.filePath("Pt12-disX.csv")).startsWith("Curve1-X,Dyn_Vx-Y"));
    EXPECT_TRUE(readAll(out.filePath("Pt12-disY.csv")).startsWith("Curve1-X,Dyn_Vy-Y"));
}

TEST_F(ResultExportsTest, CustomExportRefusesCoincidingNamesAndAMissingComment) {
    addScatteredResults();
    exec(QString("update SCENARIOS set SC_COMMENT = '  ' where SC_ID = %1").arg(scatScenario));
    auto form = openForm();
    selectScenario(*form, "SCAT");
    ResultExports* e = exports(*form);
    e->btnExportCustomDynamCSVClick();
    EXPECT_EQ(kelb::test::messagesShown(dialogs).value(0), QString(kelb::kCustomExportNeedsComment));
    dialogs.clearShown();
    exec(QString("update SCENARIOS set SC_COMMENT = 'Pt12.csv' where SC_ID = %1").arg(scatScenario));
    form->RefreshDatasets();
    selectScenario(*form, "SCAT");
    writeBytes(out.filePath("Pt12.csv"), "keep me");
    dialogs.queuePath(out.filePath("Pt12.csv"));
    e->btnExportCustomDynamCSVClick();
    EXPECT_TRUE(kelb::test::messagesShown(dialogs).value(0).startsWith(
        "The three curve files would have the same name"));
    EXPECT_EQ(readAll(out.filePath("Pt12.csv")), QByteArray("keep me"));
}

TEST_F(ResultExportsTest, TolvaneLauncherSetsTheGridAndReloads) {
    addGridResults();
    auto form = openForm();
    selectScenario(*form, "GRID");
    ResultExports* e = exports(*form);
    int seen = 0;
    e->runTolvaneForm = [&] { seen = context->globals.CurrentGridID; };
    e->btnExportTolvaneGridPointData->click();
    EXPECT_EQ(seen, gridId);
    EXPECT_TRUE(form->cxChkShowGridData->isChecked());
    EXPECT_EQ(form->currentScenarioId(), gridScenario);
    EXPECT_EQ(form->currentGridId(), gridId);
}

TEST_F(ResultExportsTest, TolvaneLauncherReturnsToAScenarioAndGridBelowTheFirst) {
    addScenario("A", 0, 1); // listed first
    addGridResults();
    const int second = addGrid(gridScenario, "G2", 3, 2, 0, 0, 10, 50);
    auto form = openForm();
    selectScenario(*form, "GRID");
    ASSERT_GT(form->cxGridSC->currentIndex().row(), 0);
    form->QGP_Grid->fetchAll();
    ASSERT_EQ(form->QGP_Grid->recordCount(), 2);
    form->cxGrid6_GP_Grid->selectRow(1);
    ASSERT_EQ(form->currentGridId(), second);
    ResultExports* e = exports(*form);
    e->runTolvaneForm = [] {};
    e->btnExportTolvaneGridPointData->click();
    EXPECT_TRUE(kelb::test::messagesShown(dialogs).isEmpty())
        << kelb::test::messagesShown(dialogs).join('|').toStdString();
    EXPECT_EQ(form->currentScenarioId(), gridScenario);
    EXPECT_EQ(form->currentGridId(), second);
    EXPECT_EQ(form->cxGrid6_GP_Grid->currentIndex().row(), 1);
    for (plat::db::Query* q : {form->QGPD, form->QGPDR, form->QGridPts})
        EXPECT_TRUE(q->active()) << q->objectName().toStdString();
    form->QGPD->fetchAll();
    EXPECT_EQ(form->QGPD->recordCount(), 6);
}

TEST_F(ResultExportsTest, CustomExportButtonSitsOnTheDynamicScatteredDataPage) {
    for (const bool shown : {true, false}) {
        context->globals.CfgCustomExport = shown;
        auto form = openForm();
        ResultExports* e = exports(*form);
        ASSERT_TRUE(e->btnExportCustomDynamCSV);
        EXPECT_EQ(e->btnExportCustomDynamCSV, form->btnCustomExportCSV);
        EXPECT_TRUE(form->tsDynScatData->isAncestorOf(form->btnCustomExportCSV));
        EXPECT_FALSE(form->tsScatData->isAncestorOf(form->btnCustomExportCSV));
        EXPECT_EQ(form->btnCustomExportCSV->isVisibleTo(form->tsDynScatData), shown);
    }
}

TEST_F(ResultExportsTest, CustomExportGivesANameWithoutExtensionTheCsvExtension) {
    addScatteredResults();
    exec(QString("update SCENARIOS set SC_COMMENT = '%1' where SC_ID = %2")
             .arg(out.filePath("Pt12-xxxx"))
             .arg(scatScenario));
    auto form = openForm();
    selectScenario(*form, "SCAT");
    dialogs.queuePath(out.filePath("Pt12-subs"));
    exports(*form)->btnExportCustomDynamCSVClick();
    EXPECT_EQ(kelb::test::messagesShown(dialogs).last(), "Export to SU, VX, VY in CSV format completed");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"Pt12-disX.csv", "Pt12-disY.csv", "Pt12-subs.csv"}));
}

// Every command of the result pages on scenarios without data: a message or nothing, never a crash
// or an escaped exception.
TEST_F(ResultExportsTest, EveryResultCommandCopesWithScenariosWithoutData) {
    addScenario("NOPTS", 0, 1);
    const int emptyGrid = addScenario("EMPTYGRID", 0, 0);
    const int grid = addGrid(emptyGrid, "G0", 3, 3, 0, 0, 10, 100);
    exec(QString("delete from GRID_POINT_DETAILS where GPD_GP_ID = %1").arg(grid));
    addScenario("NOGRID", 0, 0);
    auto form = openForm();
    ResultExports* e = exports(*form);
    e->runTolvaneForm = [] {};
    for (const char* code : {"NOPTS", "EMPTYGRID", "NOGRID"}) {
        selectScenario(*form, code);
        for (QPushButton* b : form->findChildren<QPushButton*>()) {
            if (b == form->btnClose)
                continue;
            dialogs.clearShown();
            b->click();
            QApplication::processEvents();
            // A command that cannot cope shows the handler boundary's "Error: " box.
            for (const QString& text : dialogs.texts())
                EXPECT_FALSE(text.startsWith(QStringLiteral("Error: ")))
                    << code << " " << b->objectName().toStdString() << ": " << text.toStdString();
        }
    }
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
}
