// A newcomer's first session through the real forms, from a first start on an empty home: the main
// window, a new project, the sample's import, the scenario editor, both runs on the grid and on the
// survey line, the result pages, exports, a report in each format, the tools and help, a backup
// and its restore. Every window is saved as a picture under the test output folder ("review"),
// and the text of every box shown on the way goes to "boxes.txt" beside them, for a person to
// look through.
#include "app/SPHTMLHelp.h"
#include "app/backupDB.h"
#include "app/datamod.h"
#include "app/infl_main.h"
#include "app/kelb_context.h"
#include "app/projects.h"
#include "app/radio_group.h"
#include "app/reports.h"
#include "calc/calc_forms.h"
#include "calc/calculate.h"
#include "calc/result_charts.h"
#include "calc/result_contours.h"
#include "calc/result_exports.h"
#include "calibration/calibration_forms.h"
#include "platform/db/transaction.h"
#include "platform/paths/user_folders.h"
#include "scenarios/scenarios_forms.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Both macros are string literals supplied by the build, so each path is joined at compile time.
// The sample is a file the build has to produce before this test can import it.
const QString kSample = QStringLiteral(KELB_BIN_DIR "/samples/Longwall_Sample.kelb");
const QString kPictures = QStringLiteral(KELB_TEST_OUTPUT_DIR "/review");

// A modal form's own event loop would also delete what the charts let go of.
void pump() {
    // Handling one event can post others, such as a layout request followed by a repaint, so a
    // single pass might leave a window half updated.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // processEvents() alone leaves deleteLater() requests pending here, because the test never
    // enters an event loop that could return. The null receiver covers the objects of the whole
    // application.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Fixture that builds a complete application context in a temporary home and answers its boxes
// from a script. Answers are queued on dialogs before the action that asks for them; noteBoxes()
// afterwards moves the shown texts into boxes under the name of the step. SetUp() must finish
// before a form is created, since the forms work on the context and on the database connection
// opened there.
class NewcomerWalkTest : public ::testing::Test {
protected:
    // A first start in an empty home: the program folder holds the built master, and start-up
    // asks to copy it into the user's folder.
    void SetUp() override {
        // A fatal failure in SetUp() makes gtest skip the test body but still run TearDown(),
        // which copes with a context that was never created.
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(kPictures);
        // The trailing slash is needed: file names are appended to this string directly, and the
        // same string becomes the context's programFolder.
        const QString program = home.filePath(QStringLiteral("program")) + QLatin1Char('/');
        QDir().mkpath(program);
        QDir().mkpath(home.filePath(QStringLiteral("Documents")));
        // The help pages and the manual ship beside the program.
        QFile::link(QStringLiteral(KELB_BIN_DIR "/KELB7.pdf"), program + "KELB7.pdf");
        // The copy is asserted because start-up takes its database from this master; without it
        // the rest of the walk has nothing to connect to.
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), program + "KELB7_Master.FDB"));
        // Both folders are redirected before the context and the data module are created, so that
        // start-up already finds the temporary home instead of the folders of whoever runs the
        // test.
        plat::paths::setDocumentsFolderOverride(home.filePath(QStringLiteral("Documents")));
        plat::paths::setConfigFolderOverride(home.filePath(QStringLiteral(".config/KELB7")));
        context = std::make_unique<kelb::AppContext>(dialogs);
        context->programFolder = program;
        kelb::applicationHelpViewer(*context).setHelpFile(QStringLiteral(KELB_BIN_DIR "/help"));
        // The answer has to be waiting before createDataModule() runs, because the question is
        // asked inside that call.
        dialogs.queueYes(); // copy the master
        kelb::createDataModule(*context);
        noteBoxes(QStringLiteral("first start"));
        ASSERT_TRUE(context->DMMain->RIDEVI.connected());
        // The disclaimer and the update check are the user's first choices; they are not
        // part of this walk.
        context->globals.CfgDisclaimerOption = 1;
        context->globals.CfgUpdatesOption = 1;
        kelb::registerCalcForms();
        kelb::registerScenariosForms();
        kelb::registerCalibrationForms();
    }
    void TearDown() override {
        // The help viewer and its window go with the context.
        context.reset();
        // The overrides outlive the fixture unless they are cleared, and would reach later tests
        // in the same process. They go after the context, so that its destruction still runs with
        // the temporary folders in force.
        plat::paths::clearDocumentsFolderOverride();
        plat::paths::clearConfigFolderOverride();
    }
    // Runs one statement in a transaction of its own and commits it, so that the forms, which read
    // in other transactions, can see the change. If the statement throws, the commit is not
    // reached.
    void exec(const QString& sql) {
        plat::db::Transaction t(&context->DMMain->RIDEVI);
        t.executeImmediate(sql);
        t.commit();
    }
    // Saves a picture of the widget once pending layout, paint and deletion work is done. The name
    // carries no extension, and a picture left by an earlier run under the same name is
    // overwritten. A failed save is reported without ending the walk.
    void snap(QWidget& w, const QString& name) {
        pump();
        EXPECT_TRUE(w.grab().save(kPictures + QLatin1Char('/') + name + QStringLiteral(".png")))
            << name.toStdString();
    }
    /// Shows every page of \p tabs in turn, and the pages of the page controls on it, each as a
    /// picture named after \p prefix and the page captions.
    void snapPages(QWidget& form, QTabWidget* tabs, const QString& prefix) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            // The page has to be current before its picture is taken and before the inner controls
            // are tested below, since widgets on a page that is not current do not count as
            // visible.
            tabs->setCurrentIndex(i);
            QString name = prefix + QLatin1Char('_') + tabs->tabText(i);
            // Captions may hold spaces, slashes or ampersands, which do not belong in a file name.
            // Each run of such characters becomes one hyphen: with the prefix "09_scenarios", a
            // caption "Grid & Points" gives "09_scenarios_Grid-Points". Nested pages then use that
            // name as their prefix.
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("-"));
            snap(form, name);
            // findChildren() searches at any depth, so it also returns page controls nested deeper
            // than one level. Keeping just those whose nearest holder is tabs leaves the deeper
            // ones to the recursive call, and none is walked twice.
            for (QTabWidget* inner : tabs->widget(i)->findChildren<QTabWidget*>())
                if (inner->isVisible() && innermostTabsOf(inner) == tabs)
                    snapPages(form, inner, name);
        }
    }
    /// The page control that holds \p tabs (null for a top one).
    static QTabWidget* innermostTabsOf(QWidget* tabs) {
        // The search starts at the parent, so a page control is not taken for its own holder. It
        // climbs several levels because Qt puts an internal stacked widget between a page and its
        // QTabWidget.
        for (QWidget* w = tabs->parentWidget(); w; w = w->parentWidget())
            if (auto* t = qobject_cast<QTabWidget*>(w))
                return t;
        return nullptr;
    }
    /// gbak writes thousands of lines for the sample: its memo must end on the outcome.
    static void expectOutcomeInView(QPlainTextEdit* memo) {
        // (The view may lag the last, empty line by one.)
        EXPECT_GE(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum() - 1)
            << memo->objectName().toStdString();
        // The scroll check alone would pass on an empty memo, whose scroll bar stands at 0 with a
        // maximum of 0. This line requires that the run really reported a result.
        EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral(" saved as ")));
    }
    /// Selects the row of \p view whose first column reads \p code; false when none does.
    static bool selectRow(QTableView* view, const QString& code, int column = 0) {
        // Cell texts are trimmed before the comparison, so padding does not prevent a match, but
        // upper and lower case must agree. With duplicates the first row wins.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (view->model()->index(row, column).data().toString().trimmed() == code) {
                view->selectRow(row);
                return true;
            }
        return false;
    }
    // Files the texts shown since the last call under the given step, for example "import: Project
    // Imported", and then clears them so that the next step starts empty. Call it directly after
    // the action it names, or the boxes land under the following step.
    void noteBoxes(const QString& step) {
        for (const QString& t : dialogs.texts())
            boxes << step + QStringLiteral(": ") + t;
        dialogs.clearShown();
    }
    // Members are destroyed in reverse order, so the temporary folder, declared first, outlasts
    // the context and the dialogs should TearDown() not have released them.
    QTemporaryDir home;
    kelb::test::ScriptedDialogs dialogs;
    std::unique_ptr<kelb::AppContext> context;
    QStringList boxes;
};

} // namespace

// One long test on purpose of its shared state: the project imported first is the one later forms
// open, and the runs supply the results that the charts, exports and reports show. Steps therefore
// cannot be reordered or taken out singly. For each modal form, drive is set first and the menu
// item triggered next.
TEST_F(NewcomerWalkTest, FirstSessionWithTheSample) {
    TfrmMain main(*context);
    std::function<void(QDialog&)> drive;
    // Stands in for the modal loop, which would otherwise wait for a user. It shows the form, lets
    // the current drive act on it and returns, so trigger() comes back when the step is over. As
    // drive is captured by reference, assigning it anew changes what happens to the next form. An
    // ASSERT failing inside a drive leaves only that function; the form is still hidden and the
    // walk goes on.
    main.execModal = [&](QDialog& form) {
        form.show();
        pump();
        if (drive)
            drive(form);
        form.hide();
        // The result is 0, the value of QDialog::Rejected, whichever button the drive pressed.
        return 0;
    };
    // Links are written to the log instead of being opened on the desktop; returning true tells
    // the caller that opening worked.
    main.openUrl = [&](const QUrl& url) {
        boxes << QStringLiteral("opened: ") + url.toString();
        return true;
    };
    main.resize(1000, 700);
    main.show();
    pump();
    snap(main, "01_main");
    noteBoxes("start");

    drive = [&](QDialog& dialog) {
        // Casting to a reference throws std::bad_cast if the menu item opens a different form, so
        // a wrong connection cannot go unnoticed.
        auto& form = dynamic_cast<TfrmProjects&>(dialog);
        snap(form, "02_projects_empty");
        dialogs.queueNo(); // metric
        form.btnNew->click();
        snap(form, "03_projects_new");
        noteBoxes("new project");
        // The import takes a confirmation and a file path within the single click below, so both
        // answers are queued ahead of it.
        dialogs.queueYes();
        dialogs.queuePath(kSample);
        form.btnImportProject->click();
        snap(form, "04_projects_imported");
        noteBoxes("import");
        form.PageControl1->setCurrentWidget(form.tsScenarios);
        snap(form, "05_projects_scenarios");
        form.PageControl1->setCurrentWidget(form.tsSummary);
        snap(form, "06_projects_summary");
        form.PageControl1->setCurrentWidget(form.tsGeneral);
        ASSERT_TRUE(selectRow(form.cxGridTV1, QStringLiteral("LONGWALL-SAMPLE")));
        pump();
        form.btnCloseSelect->click();
        noteBoxes("select");
    };
    main.menuItem(QStringLiteral("mnuDefineProject"))->trigger();
    snap(main, "07_main_with_project");

    drive = [&](QDialog& form) {
        // Only page controls without a holder are started here, because snapPages() descends into
        // the nested ones itself.
        snap(form, "08_scenarios");
        for (QTabWidget* tabs : form.findChildren<QTabWidget*>())
            if (innermostTabsOf(tabs) == nullptr)
                snapPages(form, tabs, QStringLiteral("09_scenarios"));
    };
    main.menuItem(QStringLiteral("mnuScenarios"))->trigger();
    noteBoxes("scenario editor");

    drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmCalculate&>(dialog);
        snap(form, "10_calculate_as_opened");
        form.resize(1400, 900);
        snap(form, "10_calculate");
        ASSERT_TRUE(selectRow(form.cxGridSC, QStringLiteral("LW1")));
        // selectRow() only changes the selection in the view. The handler a mouse click would run
        // is called by hand, so that the form takes up the scenario.
        form.cxGridSCCellClick();
        // Clicked before the panels have dynamic data, to record what a newcomer sees who tries
        // this run too early.
        form.btnCalculateDynamic->click();
        snap(form, "11a_calculate_dynamic_not_enabled");
        noteBoxes("dynamic run before enabling");
        // What the scenario editor's panel page would store for a face advancing east from the
        // panel's west edge.
        exec(
            QStringLiteral("update RECT_PANELS set RP_DYNAMIC_OPT = 1, RP_DYNAMIC_RATE = 10, "
                           "RP_DYNAMIC_INCREMENT = 100, RP_DYNAMIC_STEPS = 15, RP_DYNAMIC_ADV_DIRECTION = 1, "
                           "RP_DYNAMIC_FACE_START_LOC = 0, RP_DYNAMIC_TIME_FACTOR = 0.05"));
        form.btnCalculateFinal->click();
        snap(form, "11_calculate_final_done");
        noteBoxes("final run");
        form.btnCalculateDynamic->click();
        snap(form, "12_calculate_dynamic_done");
        noteBoxes("dynamic run");

        auto* charts = form.findChild<kelb::ResultCharts*>();
        auto* contours = form.findChild<kelb::ResultContours*>();
        auto* exports = form.findChild<kelb::ResultExports*>();
        // findChild() returns null when the form has no such child, and the three pointers are
        // used without further checks from here on.
        ASSERT_TRUE(charts && contours && exports);

        form.PageControl1->setCurrentWidget(form.tsFinalResults);
        form.PageControl2->setCurrentWidget(form.tsFinalGridded);
        form.PageControl4->setCurrentWidget(form.tsGridSections);
        charts->btnPlotXSection->click();
        charts->btnPlotYSection->click();
        snap(form, "16_final_grid_sections");
        snap(*form.Chart7, "16a_plan_view");
        form.PageControl4->setCurrentWidget(form.tsGridContours);
        contours->btnPlotContoursGrid->click();
        snap(form, "17_final_grid_contours");
        form.PageControl4->setCurrentWidget(form.tsGridData);
        snap(form, "18_final_grid_data");
        noteBoxes("final gridded");

        form.PageControl1->setCurrentWidget(form.tsDynamicResults);
        form.PageControl5->setCurrentWidget(form.tsDynGridded);
        form.PageControl7->setCurrentWidget(form.tsDynGridChart);
        // Plotted once before a point is chosen, so that the picture shows how the page answers;
        // the index set next gives the regular chart.
        charts->btnChartGridDynamic->click();
        snap(form, "21_dyn_grid_chart_no_index");
        charts->RGIGridPointsDynamic->setItemIndex(0);
        charts->btnChartGridDynamic->click();
        snap(form, "21_dyn_grid_chart");
        form.PageControl7->setCurrentWidget(form.tsDynGridData);
        snap(form, "22_dyn_grid_data");
        noteBoxes("dynamic pages");

        ASSERT_TRUE(selectRow(form.cxGridSC, QStringLiteral("PARCELS")));
        form.cxGridSCCellClick();
        form.PageControl1->setCurrentWidget(form.tsCalculate);
        form.btnCalculateFinal->click();
        noteBoxes("parcels final run");
        form.PageControl1->setCurrentWidget(form.tsFinalResults);
        form.PageControl2->setCurrentWidget(form.tsFinalGridded);
        form.PageControl4->setCurrentWidget(form.tsGridContours);
        contours->btnPlotContoursGrid->click();
        snap(form, "23_parcels_contours");
        form.PageControl4->setCurrentWidget(form.tsGridSections);
        // Indexes count from 0, so this picks the 31st entry of the list.
        charts->cxCmbXSect->setCurrentIndex(30);
        charts->btnPlotXSection->click();
        charts->cxCmbYSect->setCurrentIndex(30);
        charts->btnPlotYSection->click();
        snap(form, "24_parcels_sections");
        noteBoxes("parcels pages");
        // The survey line of LW1 as the prediction points, as the scenario editor's "Prediction
        // Points" choice stores it.
        exec(QStringLiteral("update SCENARIOS set SC_PRED_POINTS_OPT = 1 where SC_CODE = 'LW1'"));
        // The scenario is selected again after the update, so that the click handler runs with the
        // new option already stored.
        ASSERT_TRUE(selectRow(form.cxGridSC, QStringLiteral("LW1")));
        form.cxGridSCCellClick();
        form.PageControl1->setCurrentWidget(form.tsCalculate);
        form.btnCalculateFinal->click();
        noteBoxes("survey line final run");
        form.btnCalculateDynamic->click();
        snap(form, "25_survey_line_dynamic_done");
        noteBoxes("survey line dynamic run");
        form.PageControl1->setCurrentWidget(form.tsFinalResults);
        form.PageControl2->setCurrentWidget(form.tsFinalScattered);
        form.PageControl3->setCurrentWidget(form.tsScatProfiles);
        charts->RGIScatProfiles->setItemIndex(0);
        charts->btnChartProfiles->click();
        snap(form, "26_survey_line_profile");
        charts->RGIScatProfiles->setItemIndex(7);
        charts->btnChartProfiles->click();
        snap(form, "26a_survey_line_profile_slope");
        form.PageControl3->setCurrentWidget(form.tsScatContours);
        contours->btnPlotContoursScat->click();
        snap(form, "27_survey_line_contours");
        form.PageControl3->setCurrentWidget(form.tsScatData);
        snap(form, "28_survey_line_data");
        noteBoxes("survey line final pages");
        form.PageControl1->setCurrentWidget(form.tsDynamicResults);
        form.PageControl5->setCurrentWidget(form.tsDynScattered);
        form.PageControl6->setCurrentWidget(form.tsDynScatChart);
        charts->RGIScatPointsDynamic->setItemIndex(0);
        charts->btnChartScatDynamic->click();
        snap(form, "29_survey_line_dynamic_chart");
        form.PageControl6->setCurrentWidget(form.tsDynScatData);
        snap(form, "29a_survey_line_dynamic_data");
        noteBoxes("survey line dynamic pages");
        // The exported files go under the temporary home and disappear with it; what stays for the
        // reader is the text of the boxes.
        dialogs.queuePath(home.filePath(QStringLiteral("points.csv")));
        exports->btnExportCSVScatPointsFinal->click();
        noteBoxes("points csv export");
        // Puts the option back to the grid before the grid exports and the reports, which come
        // later and use the same scenario.
        exec(QStringLiteral("update SCENARIOS set SC_PRED_POINTS_OPT = 0 where SC_CODE = 'LW1'"));
        ASSERT_TRUE(selectRow(form.cxGridSC, QStringLiteral("LW1")));
        form.cxGridSCCellClick();
        dialogs.queuePath(home.filePath(QStringLiteral("grid.csv")));
        exports->btnExportCSVGridPointData->click();
        noteBoxes("grid csv export");
        dialogs.queuePath(home.filePath(QStringLiteral("grid.xlsx")));
        exports->btnExportGridPointData->click();
        noteBoxes("grid workbook export");
    };
    main.menuItem(QStringLiteral("Calculate1"))->trigger();
    noteBoxes("calculate");

    drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmReports&>(dialog);
        // The reports form has an openUrl of its own, apart from the main window's, so it needs
        // replacing too, or a finished report would be handed to the desktop.
        form.openUrl = [](const QUrl&) { return true; };
        snap(form, "30_reports");
        form.btnNewRecord->click();
        snap(form, "31_reports_new");
        noteBoxes("new report");
        boxes << QStringLiteral("report scenarios: ") + QString::number(form.cmbSC_CODE->count());
        form.rbTypeInfluence->click();
        // click() toggles a check box, so this and the clicks below switch an option on only if
        // the new record starts with it off.
        form.dbRE_PR_DATA->click();
        form.dbRE_SC_DATA->click();
        form.cmbSC_CODE->setCurrentIndex(form.cmbSC_CODE->findText(QStringLiteral("LW1")));
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the signal is sent by hand to run what is connected to it.
        emit form.cmbSC_CODE->activated(form.cmbSC_CODE->currentIndex());
        form.PageControl1->setCurrentWidget(form.tsScenarioOptions);
        for (QCheckBox* c :
             {form.dbRE_SC_MP_DATA, form.dbRE_SC_PP_DATA, form.dbRE_SC_PP_FINAL_MEAS,
              form.dbRE_SC_PP_DYNAM_MEAS, form.dbRE_SC_RESULT_FINAL, form.dbRE_SC_RESULT_DYNAM})
            c->click();
        form.btnNavPost->click();
        noteBoxes("post report");
        form.PageControl1->setCurrentWidget(form.tsScenarioOptions);
        snap(form, "32_reports_options");
        form.PageControl1->setCurrentWidget(form.tsGeneral);
        form.rbFormatNotepad->click();
        form.btnPrint->click();
        form.PageControl1->setCurrentWidget(form.tsOutput);
        snap(form, "33_reports_output");
        // The leading spaces are part of the match, so the indentation of the report is checked
        // along with the code.
        EXPECT_TRUE(form.ReportText.contains(QStringLiteral("   MinePlan Code: LW-101")));
        noteBoxes("report");
        form.PageControl1->setCurrentWidget(form.tsGeneral);
        form.rbFormatDocument->click();
        form.btnPrint->click();
        noteBoxes("document report");
        // Read straight after its own print, since the same field is read again for the workbook
        // below.
        boxes << QStringLiteral("document: ") + form.LastReportFile;
        form.rbFormatSpreadsheet->click();
        form.btnPrint->click();
        noteBoxes("workbook report");
        boxes << QStringLiteral("workbook: ") + form.LastReportFile;
    };
    main.menuItem(QStringLiteral("mnuInflFuncReports"))->trigger();
    noteBoxes("reports");

    drive = [&](QDialog& form) {
        snap(form, "35_calibrate");
        for (QTabWidget* tabs : form.findChildren<QTabWidget*>())
            if (innermostTabsOf(tabs) == nullptr)
                snapPages(form, tabs, QStringLiteral("36_calibrate"));
    };
    main.menuItem(QStringLiteral("Calibration1"))->trigger();
    noteBoxes("calibrate");
    for (const char* tool : {"mnuProfileFunctionMethod", "mnuSSF", "mnuEdgeEffect", "mnuHardrock",
                             "mnuRegional", "Settings1", "mnuSelectProject", "ContextSensitiveHelppressF11",
                             "reeSpecUsersManual1", "ResourceFiles1", "N9", "Disclaimer1", "About1"}) {
        // The lambda holds tool by reference, which is valid only during this pass of the loop.
        // That suffices because trigger() runs it before returning, but drive must be assigned
        // anew before a menu item is triggered after the loop.
        drive = [&](QDialog& form) { snap(form, QStringLiteral("37_") + QLatin1String(tool)); };
        main.menuItem(QLatin1String(tool))->trigger();
        noteBoxes(QLatin1String(tool));
        // Some items may open a window of their own that does not pass through execModal. Such
        // windows are pictured and closed here, so that they do not turn up again under the next
        // tool.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &main && w->isVisible()) {
                snap(*w, QStringLiteral("38_window_after_") + QLatin1String(tool));
                w->close();
            }
    }

    drive = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TfrmBackup&>(dialog);
        snap(form, "40_backup");
        dialogs.queueYes();
        form.btnBackup->click();
        snap(form, "41_backup_done");
        expectOutcomeInView(form.memBackup);
        noteBoxes("backup");
        form.PageControl1->setCurrentWidget(form.tsRestore);
        snap(form, "42_restore");
        const QStringList backups = QDir(context->globals.CfgBackupDir).entryList({QStringLiteral("*.gbak")});
        // The home started empty and one backup was made, so exactly one file is expected. The
        // check also guards front(), which needs a list that is not empty.
        ASSERT_EQ(backups.size(), 1);
        // entryList() gives bare file names, so the folder is joined on again.
        dialogs.queuePath(QDir(context->globals.CfgBackupDir).filePath(backups.front()));
        form.btnBrowse->click();
        dialogs.queueYes();
        form.btnRestore->click();
        snap(form, "43_restore_done");
        expectOutcomeInView(form.memRestore);
        noteBoxes("restore");
    };
    main.menuItem(QStringLiteral("BackupRestoreDatabase1"))->trigger();
    noteBoxes("backup form");
    snap(main, "50_main_end");

    QFile out(kPictures + QStringLiteral("/boxes.txt"));
    // The log is written before the boxes are checked, so it is there to read whatever the checks
    // find.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(boxes.join(QLatin1Char('\n')).toUtf8());
    // The normal path shows no error box.
    for (const QString& box : boxes)
        EXPECT_FALSE(box.contains(QStringLiteral(": Error"))) << box.toStdString();
    // On a string list, contains() compares whole entries, so the step label and the full box text
    // must both match. Renaming a step in its noteBoxes() call means changing it here as well.
    EXPECT_TRUE(boxes.contains(QStringLiteral("import: Project Imported")));
    EXPECT_TRUE(boxes.contains(QStringLiteral("report: Notepad (ASCII) Report completed")));
}
