// "Import Drillhole Data" driven headless from the percent-hardrock form's button over workbooks
// made with openpyxl: the grid as it shows the log, the import replacing the hole's layers, and
// every refusal (columns, a number that is none, a sheet of headers only) leaving them as they were.
#include "calibration/import_drillhole_data.h"

#include "calibration/hardrock.h"
#include "calibration/import_drillhole_data_core.h"
#include "tests/calibration/case_tools_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace {

class ImportDrillholeForm : public kelb::test::CaseToolsTest {
protected:
    static void SetUpTestSuite() {
        sFolder = std::make_unique<QTemporaryDir>();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(KELB_SOURCE_DIR "/tests/calibration/make_drillhole_workbooks.py"),
                 sFolder->path()});
        p.waitForFinished(120000);
        sMade = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!sMade)
            sWhy = QString::fromUtf8(p.readAllStandardError());
    }
    static void TearDownTestSuite() { sFolder.reset(); }

    void SetUp() override {
        CaseToolsTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(sMade) << "the test workbooks could not be made (python3-openpyxl): "
                           << sWhy.toStdString();
        hole = addCase(kelb::DrillholeCases(), "Hole01");
        insert("DRILLHOLE_DATA", "DD_ID",
               {{"DD_DH_ID", hole},
                {"DD_PR_ID", projectId},
                {"DD_START_DEPTH", 0.0},
                {"DD_THICKNESS", 99.0},
                {"DD_DESCRIPTION", "old"},
                {"DD_HR_OPT", 1}});
    }

    static QString workbook() { return sFolder->filePath(QStringLiteral("drillhole.xlsx")); }

    /// Opens the hardrock form, presses Import Data and runs \p script on the import form it shows.
    bool drive(const std::function<void(TfrmImportDrillholeData&)>& script) {
        auto form = openForm<TfrmHardRock>();
        bool opened = false;
        form->execModal = [&](QDialog& dialog) {
            opened = true;
            auto* f = dynamic_cast<TfrmImportDrillholeData*>(&dialog);
            EXPECT_NE(f, nullptr);
            dialog.show();
            QApplication::processEvents();
            if (f)
                script(*f);
            dialog.close();
            return 0;
        };
        form->btnImportHole->click();
        QApplication::processEvents();
        // The layer page shows what the import left.
        shown = form->QDD->recordCount();
        return opened;
    }
    /// Chooses the workbook and its sheet \p sheet.
    void load(TfrmImportDrillholeData& f, int sheet, int headerRows = 1) {
        dialogs.queuePath(workbook());
        f.btnSelectFile->click();
        f.cxSpinEdit1->setValue(headerRows);
        f.cxSpinEdit2->setValue(sheet);
        QApplication::processEvents();
    }
    static QString cell(TfrmImportDrillholeData& f, int row, int column) {
        return f.StringGrid1->model()->index(row, column).data().toString();
    }
    std::vector<QVariantList> layers() {
        return rows(QStringLiteral("select DD_START_DEPTH, DD_THICKNESS, DD_DESCRIPTION, DD_HR_OPT from "
                                   "DRILLHOLE_DATA where DD_DH_ID = %1 order by DD_START_DEPTH, DD_ID")
                        .arg(hole));
    }
    QStringList takeShown() {
        const QStringList out = messages();
        dialogs.clearShown();
        return out;
    }

    int hole = 0;
    int shown = -1;
    static inline std::unique_ptr<QTemporaryDir> sFolder;
    static inline bool sMade = false;
    static inline QString sWhy;
};

} // namespace

TEST_F(ImportDrillholeForm, ImportsTheLogAsTheGridShowsItAndReplacesTheLayers) {
    ASSERT_TRUE(drive([&](TfrmImportDrillholeData& f) {
        EXPECT_EQ(f.windowTitle(), "Import Drillhole Data-Drillhole: Hole01");
        EXPECT_EQ(f.drillhole().id, hole);
        EXPECT_FALSE(f.chkAppend->isChecked());
        EXPECT_FALSE(f.chkRestrict->isVisibleTo(&f));
        EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tabDebug)));
        load(f, 1);
        EXPECT_EQ(f.lblFile->text().left(15), "Selected File: ");
        // The log ends at the row whose first cell is blank; nothing below it is read.
        EXPECT_EQ(f.lblRows->text(), "No Rows: 4");
        EXPECT_EQ(f.lblCols->text(), "No Cols: 3");
        EXPECT_EQ(cell(f, 0, 0), "Start Depth");
        EXPECT_EQ(cell(f, 1, 1), "  12.35");
        EXPECT_EQ(cell(f, 2, 0), "  12.35");
        EXPECT_EQ(cell(f, 3, 2), "Shale");
        EXPECT_EQ(f.StringGrid1DrawCell(0, 2).background, QColor(Qt::yellow));
        EXPECT_FALSE(f.StringGrid1DrawCell(1, 2).background);
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{"Data Rows Read: 3\r\nData Rows Imported: 3"});
        EXPECT_TRUE(f.btnImport->isEnabled());
        // A second import replaces them again: the hole never holds both.
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{"Data Rows Read: 3\r\nData Rows Imported: 3"});
    }));
    EXPECT_EQ(layers(),
              (std::vector<QVariantList>{
                  {0.0, 12.35, "Topsoil", 0}, {12.35, 20.0, "Sandstone", 0}, {32.35, 5.5, "Shale", 0}}));
    EXPECT_EQ(shown, 3);
}

TEST_F(ImportDrillholeForm, ExtraColumnsAreIgnoredAndHeaderRowsSkipped) {
    ASSERT_TRUE(drive([&](TfrmImportDrillholeData& f) {
        load(f, 5, 2);
        // Header rows are kept, also with a blank first cell.
        EXPECT_EQ(f.lblRows->text(), "No Rows: 4");
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(),
                  (QStringList{"Excel file has more than 3 columns. Extra columns will be ignored!",
                               "Data Rows Read: 2\r\nData Rows Imported: 2"}));
    }));
    EXPECT_EQ(layers(), (std::vector<QVariantList>{{0.0, 4.0, "Limestone", 0}, {4.0, 6.0, "Mudstone", 0}}));
}

TEST_F(ImportDrillholeForm, RefusalsSayWhyAndKeepTheLayers) {
    const std::vector<QVariantList> before = layers();
    ASSERT_TRUE(drive([&](TfrmImportDrillholeData& f) {
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{"Import file not selected"});

        load(f, 2);
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(
            takeShown(),
            QStringList{"The number of available columns is less than 3. Columns for Start Depth, Thickness "
                        "and Description are required.\r\nCannot continue with data import!"});

        // The whole sheet is checked first: the good row before the bad one is not stored either.
        load(f, 3);
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(),
                  QStringList{"Drillhole Data Import: Error while importing data from Excel file on "
                              "line 2: 'ten' is not a valid floating point value"});

        // Nothing below the header rows: importing would only delete the layers.
        load(f, 4);
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{kelb::import_drillhole_data::kMsgNoDataRows});

        // More header rows than the sheet has.
        load(f, 1, 5);
        takeShown();
        f.btnImport->click();
        EXPECT_EQ(takeShown(), QStringList{"Start row should be less than the number of rows.\r\nCurrent "
                                           "Procedure cannot be completed."});
    }));
    EXPECT_EQ(layers(), before);
}

TEST_F(ImportDrillholeForm, WithTheDebugSettingEachInsertIsLoggedWithItsValues) {
    g().CfgDebug = true;
    ASSERT_TRUE(drive([&](TfrmImportDrillholeData& f) {
        EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.tabDebug)));
        load(f, 1);
        savePicture(&f, "import_drillhole_data_form");
        f.btnImport->click();
    }));
    int inserts = 0;
    for (const QString& line : context->log.LogLines())
        if (line.contains("insert into DRILLHOLE_DATA") && line.contains("Sandstone"))
            ++inserts;
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(layers().size(), 3u);
}
