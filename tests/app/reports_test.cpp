// The reports form on a temporary project database: templates, and reports as text, document and workbook.
#include "app/reports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/kelb_utils.h"
#include "app/reports_core.h"
#include "platform/db/query.h"
#include "platform/format/delphi_format.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/document_conversion.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_files.h"
#include "tests/support/accelerator_check.h"

namespace {

using kelb::test::AppFormTest;
using plat::db::DataSetState;

// Shown when the list has no template, both for generating a report and for typing into a field.
// The texts are compared whole, so the line end counts too.
const QString kReportMissing = "A Report was not selected or is not available.\r\n"
                               "Select an existing Report or create a new Report.";
// Refusal shared by generating and closing while a template is being edited. The blank before the
// line end belongs to the compared text.
const QString kSaveFirst = "This command cannot be executed! \r\nSave or Cancel changes first and try again.";

// The absolute path bypasses the search path, so another python3 found earlier there is not taken.
// The openpyxl check and the workbook reading both call this, so they run the same interpreter.
QString python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// Gives each test a project "Alpha" with scenario S1 and three panels, and the helpers that drive
// the form over it. A test adds its templates, calls open(), picks a format and clicks btnPrint;
// the outcome is then read from the form's public members, the dialogs shown, the log, openedFiles
// or the database. The expected lines from fullReport() repeat the values inserted in SetUp(), so
// the two must be changed together.
class ReportsFormTest : public AppFormTest {
protected:
    void SetUp() override {
        AppFormTest::SetUp();
        // Units 1 is printed as "Metric", and the coordinates with four decimals: 40.5 becomes
        // "40.5000" and -80.25 becomes "-80.2500".
        exec("insert into PROJECTS (PR_CODE, PR_DESCR, PR_ACTIVE_OPT, PR_UNITS, PR_LATITUDE, PR_LONGITUDE) "
             "values ('Alpha', 'Alpha site', 1, 1, 40.5, -80.25)");
        // The key is read back by code because the insert does not set it. It must be known before
        // addScenario(), which writes it into the scenario's row.
        projectId = int(scalar("select PR_ID from PROJECTS where PR_CODE = 'Alpha'"));
        scenarioId = addScenario("S1", 0, 0);
        // Panels out of code order, one inactive before them: the first active by code is RECT01.
        addPanel(scenarioId, "RECT02", 1, "Second panel", "3, -400, 0, 10, 20, 30");
        // The nines appear in no expected report, so a report that picked this inactive panel
        // would show at once.
        addPanel(scenarioId, "RECT00", 0, "Inactive panel", "9, 9, 9, 9, 9, 9");
        addPanel(scenarioId, "RECT01", 1, "First panel", "2.5, -350, 100, 400.25, 50, 1250.5");
        // open() passes no project, so the form takes it from here. This has to be set before a
        // form is made.
        g().CurrentProjectID = projectId;
    }

    // Adds an active scenario to the project and returns its key. Mine plan 0 prints as
    // "Rectangular" and 1 as "Polygonal"; points 0 as "Gridded Points" and 1 as "Scattered
    // Points". The description comes from the code, so "P1" gives "P1 longwall". The key is looked
    // up by code alone, so a code must not be used twice within a test.
    int addScenario(const QString& code, int minePlan, int points) {
        exec(QStringLiteral(
                 "insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_DESCR, SC_ACTIVE_OPT, SC_MINE_PLAN_OPT, "
                 "SC_PRED_POINTS_OPT) values (%1, '%2', '%2 longwall', 1, %3, %4)")
                 .arg(projectId)
                 .arg(code)
                 .arg(minePlan)
                 .arg(points));
        return int(scalar(QStringLiteral("select SC_ID from SCENARIOS where SC_CODE = '%1'").arg(code)));
    }
    // \p numbers is pasted into the statement as it is and must hold exactly six values in column
    // order: thickness, elevation, west, east, south, north. For RECT01, "2.5, -350, 100, 400.25,
    // 50, 1250.5" therefore means a west boundary of 100 and a north boundary of 1250.5.
    void addPanel(int scenario, const char* code, int active, const char* descr, const char* numbers) {
        exec(QStringLiteral(
                 "insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_DESCR, RP_EXTR_THICKNESS, "
                 "RP_ELEVATION, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, "
                 "RP_NORTH_BOUNDARY) values (%1, '%2', %3, '%4', %5)")
                 .arg(scenario)
                 .arg(code)
                 .arg(active)
                 .arg(descr)
                 .arg(numbers));
    }
    /// A template of the project; \p scenario null for none.
    int addTemplate(const QString& code, int projectData, int scenarioData, int type,
                    const QString& scenario) {
        // The scenario goes in without quotes, so the text "null" becomes an SQL null and a key
        // such as "999999" a number. Type 0 asks for an influence report and type 1 for a profile
        // report.
        exec(QStringLiteral(
                 "insert into REPORTS (RE_CODE, RE_DESCR, RE_PR_ID, RE_PR_DATA, RE_SC_DATA, RE_TYPE, "
                 "RE_SC_ID) values ('%1', '%1 Description', %2, %3, %4, %5, %6)")
                 .arg(code)
                 .arg(projectId)
                 .arg(projectData)
                 .arg(scenarioData)
                 .arg(type)
                 .arg(scenario));
        // The look-up ignores the project, so no other template may carry the same code when this
        // runs.
        return int(scalar(QStringLiteral("select RE_ID from REPORTS where RE_CODE = '%1'").arg(code)));
    }

    // Makes and shows the form, with the opening of files replaced by a recorder so that no
    // desktop application starts. Templates added beforehand are in its list from the start.
    std::unique_ptr<TfrmReports> open() {
        auto form = std::make_unique<TfrmReports>(*context);
        // The answer is read from openSucceeds at the time of the call, so a test can change it
        // while the form is open. The lambda holds the fixture's address, which is valid because
        // the forms are locals of the test bodies.
        form->openUrl = [this](const QUrl& url) {
            openedFiles << url.toLocalFile();
            return openSucceeds;
        };
        form->show();
        return form;
    }
    // Makes the row whose first column shows \p code the current one. Cell texts are trimmed, so
    // padding does not hinder the match. A missing code is a non-fatal failure: the test goes on
    // with the former selection.
    void select(TfrmReports& form, const QString& code) {
        for (int row = 0; row < form.cxGridTV1->model()->rowCount(); ++row) {
            if (form.cxGridTV1->model()->index(row, 0).data().toString().trimmed() == code) {
                form.cxGridTV1->selectRow(row);
                return;
            }
        }
        ADD_FAILURE() << "no list row " << code.toStdString();
    }
    // The codes in the order of the rows, so comparisons with it check the sorting and the filter
    // as well as the contents.
    QStringList listed(TfrmReports& form) {
        QStringList codes;
        for (int row = 0; row < form.cxGridTV1->model()->rowCount(); ++row)
            codes << form.cxGridTV1->model()->index(row, 0).data().toString().trimmed();
        return codes;
    }
    /// The lines of a text report made from the selected template.
    QStringList notepadLines(TfrmReports& form) {
        form.rbFormatNotepad->click();
        form.btnPrint->click();
        QStringList lines = form.ReportText.split("\r\n");
        // Splitting "a\r\nb\r\n" gives "a", "b" and an empty string. takeLast() drops that last
        // piece, so callers compare just the lines, and the check fails if the final line end is
        // absent.
        EXPECT_EQ(lines.takeLast(), ""); // the text ends with a line end
        return lines;
    }
    // The expected version is read from the running test program itself, so it need not be kept up
    // to date here.
    QString versionLine() {
        return "KELB Version: " +
               kelb::GetFileVersionString(QCoreApplication::applicationFilePath(), "%d.%d.%d.%d");
    }
    // Uses the time the form kept for its report instead of the clock, so a minute that passes in
    // between cannot break a comparison. Call it after the report has been made.
    QString dateLine(const TfrmReports& form) {
        return "Date and Time: " + plat::format::formatDateTime(u"yyyy-mm-dd hh:nn", form.ReportTime);
    }
    /// The whole text report of the fixture's full template.
    QStringList fullReport(const TfrmReports& form) {
        return {versionLine(),
                dateLine(form),
                "",
                "Project Information",
                "   Code: Alpha",
                "   Description: Alpha site",
                "   Units: Metric",
                "   Latitude: 40.5000",
                "   Longitude: -80.2500",
                "",
                "Scenario Information",
                "   Scenario Code: S1",
                "   Description: S1 longwall",
                "   Parcels: Rectangular",
                "   Prediction Points: Gridded Points",
                "MinePlan Information",
                "   MinePlan Code: RECT01",
                "   Description: First panel",
                "   Extraction Thickness: 2.5",
                "   Average Elevation: -350",
                "   West Boundary: 100",
                "   East Boundary: 400.25",
                "   South Boundary: 50",
                "   North Boundary: 1250.5"};
    }

    int projectId = -1;
    int scenarioId = -1;
    // Local paths the form asked to have opened, in order of the requests; a request is recorded
    // even when it is answered with a failure.
    QStringList openedFiles;
    bool openSucceeds = true;
};

// No row is selected by hand: the single template is already the current one when the form opens.
// The report is compared in both places that hold it, ReportText and the memo on the output page.
TEST_F(ReportsFormTest, NotepadReportShowsEachLineOnceWithCrLfLineEnds) {
    addTemplate("Report01", 1, 1, 0, QString::number(scenarioId));
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Report Templates for Project: Alpha");
    // The output page stays hidden until a report has been made; after the report it is both
    // visible and current.
    EXPECT_FALSE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->tsOutput)));
    EXPECT_TRUE(form->rbUnitsMetric->isChecked());

    const QStringList lines = notepadLines(*form);
    EXPECT_EQ(lines, fullReport(*form));
    // Matches a carriage return that no line feed follows, which splitting at "\r\n" alone would
    // leave unnoticed inside a line.
    EXPECT_FALSE(form->ReportText.contains(QRegularExpression("\r(?!\n)")));
    // The memo's plain text separates lines with a bare "\n". The final line end leaves one more
    // empty line, hence the added empty string.
    EXPECT_EQ(form->memOutput->toPlainText().split('\n'), lines + QStringList{""});
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgNotepadCompleted});
    EXPECT_TRUE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->tsOutput)));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsOutput);
    EXPECT_EQ(form->BasicScenarioCode, "S1");
    EXPECT_TRUE(logged("Report: Started GenerateOutputDoc - Notepad"));
    EXPECT_TRUE(logged("Report: Output of Influence Scenario Data"));
    EXPECT_TRUE(logged("Report: Ended GenerateOutputDoc - Notepad"));
    // This entry belongs to the document report, whose test expects it.
    EXPECT_FALSE(logged("Report: OfficeVersion: 10"));
    EXPECT_TRUE(openedFiles.isEmpty());
    // The button is released once the report is done.
    EXPECT_TRUE(form->btnPrint->isEnabled());
    EXPECT_FALSE(form->btnPrint->isDown());
}

TEST_F(ReportsFormTest, TemplateChoicesDecideTheSections) {
    const int polygonal = addScenario("P1", 1, 1);
    // A rectangular panel under a polygonal scenario. Its details must not be printed, so the
    // expected lines of Report03 stop at the "MinePlan Information" heading.
    exec(QStringLiteral("insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT) values (%1, 'RECT01', 1)")
             .arg(polygonal));
    struct Case {
        const char* code;
        int projectData, scenarioData, type;
        QString scenario;
        QStringList tail;      // the lines after version, date and blank line
        QStringList messages;  // shown before the completion message
        QString basicScenario; // the scenario the document header names
    };
    // Report01 asks for neither section and yields just the three header lines. Report04 names a
    // scenario that exists, but as type 1 it still gets the profile message; its project section
    // is printed first, with its closing blank line.
    const Case cases[] = {
        {"Report01", 0, 0, 0, QString::number(scenarioId), {}, {}, ""},
        {"Report02", 0, 1, 0, "null", {}, {kelb::kMsgInfluenceScenarioMissing}, ""},
        {"Report03",
         0,
         1,
         0,
         QString::number(polygonal),
         {"Scenario Information", "   Scenario Code: P1", "   Description: P1 longwall",
          "   Parcels: Polygonal", "   Prediction Points: Scattered Points", "MinePlan Information"},
         {},
         "P1"},
        {"Report04",
         1,
         1,
         1,
         QString::number(scenarioId),
         {"Project Information", "   Code: Alpha", "   Description: Alpha site", "   Units: Metric",
          "   Latitude: 40.5000", "   Longitude: -80.2500", ""},
         {kelb::kMsgProfileScenarioMissing},
         ""},
        // A scenario deleted since the template named it is reported as not defined.
        {"Report05", 0, 1, 0, "999999", {}, {kelb::kMsgInfluenceScenarioMissing}, ""},
    };
    // Every template is stored before the form opens, so one form makes all the reports in turn
    // and anything left over from the report before would show.
    for (const Case& c : cases)
        addTemplate(c.code, c.projectData, c.scenarioData, c.type, c.scenario);
    auto form = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        select(*form, c.code);
        // Forgets the boxes of the case before, so that the comparison below sees those of this
        // report alone.
        dialogs.clearShown();
        const QStringList lines = notepadLines(*form);
        EXPECT_EQ(lines, QStringList({versionLine(), dateLine(*form), ""}) + c.tail);
        EXPECT_EQ(dialogs.texts(), c.messages + QStringList{kelb::kMsgNotepadCompleted});
        // The code has to be reset for each report: Report03 leaves "P1", and Report04 right after
        // it expects an empty one.
        EXPECT_EQ(form->BasicScenarioCode, c.basicScenario);
    }
}

TEST_F(ReportsFormTest, DocumentReportConvertsToOneLetterPageWithHeaderAndPageFooter) {
    addTemplate("Report01", 1, 1, 0, QString::number(scenarioId));
    auto form = open();
    form->rbFormatDocument->click();
    form->btnPrint->click();
    // Compared twice on purpose: here with the constants, which shows which boxes appear and in
    // which order, and below with the wording itself.
    EXPECT_EQ(dialogs.texts(), (QStringList{kelb::kMsgWordWarning, kelb::kMsgWordCompleted}));
    // The boxes say what happens here: a document file is written and opened, no Word session.
    EXPECT_EQ(
        dialogs.texts(),
        (QStringList{"Warning: When creating a document report, the report is written as a Word document "
                     "(.docx) and opened with the desktop's default application when it is complete. "
                     "Please refrain from opening or changing the report file while the report is "
                     "running as it will interfere with output generation",
                     "Document report completed"}));
    EXPECT_TRUE(logged("Report: OfficeVersion: 10"));
    EXPECT_TRUE(logged("Report: Started GenerateOutputDoc - Word"));
    EXPECT_TRUE(logged("Report: Ended GenerateOutputDoc - Word"));
    ASSERT_EQ(openedFiles.size(), 1);
    const QFileInfo file(openedFiles[0]);
    // TempDir ends with a slash while absolutePath() does not, so one is added before comparing.
    EXPECT_EQ(file.absolutePath() + "/", g().TempDir);
    EXPECT_TRUE(file.fileName().startsWith("Report_Report01_")) << file.fileName().toStdString();
    EXPECT_TRUE(file.fileName().endsWith(".docx"));

    // The skip comes this late so that the messages, the log and the file name are checked even
    // where the converter is not installed.
    if (!kelb::test::documentConversionAvailable())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    const kelb::test::PdfReadBack pdf = kelb::test::convertToPdf(file.filePath(), home.filePath("pdf"));
    ASSERT_TRUE(pdf.error.isEmpty()) << pdf.error.toStdString();
    EXPECT_EQ(pdf.pages, 1);
    // Letter paper, 8.5 by 11 inches, at 72 points to the inch: 612 by 792.
    EXPECT_TRUE(pdf.pageSize.startsWith("612 x 792 pts")) << pdf.pageSize.toStdString();
    QStringList shown;
    // Blank lines, indents and the form feed that ends a page depend on the conversion, so they
    // are removed here, and the expected lines are trimmed in the same way.
    for (const QString& line : pdf.text.split('\n'))
        if (!line.trimmed().isEmpty() && line != "\f")
            shown << line.trimmed();
    // The page header comes first and writes the time on a 12-hour clock with am/pm, unlike the
    // 24-hour line in the report's body.
    QStringList expected{"Project: Alpha", "Basic Scenario: S1",
                         "Date and Time: " +
                             plat::format::formatDateTime(u"yyyy-mm-dd h:nn am/pm", form->ReportTime)};
    for (const QString& line : fullReport(*form))
        if (!line.isEmpty())
            expected << line.trimmed();
    expected << "Page 1 of 1";
    EXPECT_EQ(shown, expected);
}

TEST_F(ReportsFormTest, WorkbookReportWritesOneLinePerRowOfTheSheetGeneral) {
    // Any result but 0 skips the test, be it a failed import or an interpreter that could not be
    // started.
    if (QProcess::execute(python(), {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    addTemplate("Report01", 1, 0, 0, "null");
    auto form = open();
    form->rbFormatSpreadsheet->click();
    form->btnPrint->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{kelb::kMsgExcelWarning, kelb::kMsgExcelCompleted}));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Warning: When creating a workbook report, the report is written as a workbook "
                           "(.xlsx) and opened with the desktop's default application when it is complete. "
                           "Please refrain from opening or changing the report file while the report is "
                           "running as it will interfere with output generation",
                           "Workbook report completed"}));
    ASSERT_EQ(openedFiles.size(), 1);
    EXPECT_TRUE(openedFiles[0].endsWith(".xlsx"));
    QProcess p;
    // The script prints one line with the sheet names, paper size and number of used columns, then
    // column A row by row, then the names of the parts inside the file that hold a carriage
    // return. The whole output is compared as text, so its order must match the expected list.
    p.start(python(),
            {"-c",
             "import re, sys, openpyxl\n"
             "wb = openpyxl.load_workbook(sys.argv[1])\n"
             "print(wb.sheetnames, wb['General'].page_setup.paperSize, wb['General'].max_column)\n"
             "# The format escapes control characters as _xHHHH_; the spreadsheet shows them as such.\n"
             "unescape = lambda v: re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), v)\n"
             "for row in wb['General'].iter_rows(values_only=True):\n"
             "    print(repr(unescape(row[0] or '')))\n"
             "import zipfile\n"
             "with zipfile.ZipFile(sys.argv[1]) as z:\n"
             "    print([n for n in z.namelist() if b'_x000D_' in z.read(n) or b'\\r' in z.read(n)])\n",
             openedFiles[0]});
    // If the script takes longer than 30 seconds the test goes on with what has been printed so
    // far, and the comparison fails.
    p.waitForFinished(30000);
    // Error output is appended, so a Python traceback appears in the failed comparison.
    const QString out =
        QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    // One line per row of column A, starting at row 1; a line's end is the row's end, so no cell
    // holds a carriage return (the file has none, escaped or not).
    const QStringList expected{"['General'] 1 1", "'" + versionLine() + "'", "'" + dateLine(*form) + "'",
                               "''", "'Project Information'", "'   Code: Alpha'",
                               "'   Description: Alpha site'", "'   Units: Metric'", "'   Latitude: 40.5000'",
                               "'   Longitude: -80.2500'",
                               // the closing empty line leaves row 11 empty: a sheet ends with its last value
                               "[]", ""};
    EXPECT_EQ(out.split('\n'), expected);
    // Ten lines were written from row 1 on: nine up to the longitude and the closing empty one.
    // The row counter then stands at 11, and the column has not moved.
    EXPECT_EQ(form->ExcelRow, 11);
    EXPECT_EQ(form->ExcelColumn, 1);
}

TEST_F(ReportsFormTest, MissingValuesPrintEmptyNotAsZero) {
    exec(QStringLiteral("update PROJECTS set PR_LATITUDE = null, PR_LONGITUDE = null where PR_ID = %1")
             .arg(projectId));
    // A scenario of its own is needed, because S1 already has a RECT01 with all its values filled
    // in.
    const int bare = addScenario("S2", 0, 0);
    exec(QStringLiteral("insert into RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_DESCR) "
                        "values (%1, 'RECT01', 1, 'Not measured yet')")
             .arg(bare));
    addTemplate("Report01", 1, 1, 0, QString::number(bare));
    auto form = open();
    // mid(3) leaves out the version, the date and the blank line. A missing value keeps its label
    // with the blank after the colon, so "   Latitude: " ends in a space.
    EXPECT_EQ(notepadLines(*form).mid(3), (QStringList{"Project Information",
                                                       "   Code: Alpha",
                                                       "   Description: Alpha site",
                                                       "   Units: Metric",
                                                       "   Latitude: ",
                                                       "   Longitude: ",
                                                       "",
                                                       "Scenario Information",
                                                       "   Scenario Code: S2",
                                                       "   Description: S2 longwall",
                                                       "   Parcels: Rectangular",
                                                       "   Prediction Points: Gridded Points",
                                                       "MinePlan Information",
                                                       "   MinePlan Code: RECT01",
                                                       "   Description: Not measured yet",
                                                       "   Extraction Thickness: ",
                                                       "   Average Elevation: ",
                                                       "   West Boundary: ",
                                                       "   East Boundary: ",
                                                       "   South Boundary: ",
                                                       "   North Boundary: "}));
}

TEST_F(ReportsFormTest, AReportThatCannotBeWrittenSaysSoAndReleasesTheButton) {
    addTemplate("Report01", 1, 1, 0, QString::number(scenarioId));
    // The temp folder's place is taken by a file.
    g().TempDir = home.filePath("blocked") + "/";
    kelb::test::writeFile(home.filePath("blocked"), "not a folder");
    auto form = open();
    form->rbFormatSpreadsheet->click();
    form->btnPrint->click();
    // Exactly two boxes: the warning and the error, with no completion message after a failure. It
    // is an assertion because the lines below index into the list.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts()[0], kelb::kMsgExcelWarning);
    EXPECT_TRUE(dialogs.texts()[1].startsWith("Error: ")) << dialogs.texts()[1].toStdString();
    EXPECT_TRUE(openedFiles.isEmpty());
    EXPECT_TRUE(form->btnPrint->isEnabled());
    EXPECT_FALSE(form->btnPrint->isDown());

    // A report no application takes is still saved, and the user is told where.
    g().TempDir = g().DataDir;
    // The same form is used again, so this also shows that a failed report does not prevent the
    // next one and that the changed folder is picked up.
    openSucceeds = false;
    dialogs.clearShown();
    form->rbFormatDocument->click();
    form->btnPrint->click();
    ASSERT_EQ(openedFiles.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(openedFiles[0]));
    // The box naming the saved file comes before the completion message, which is still shown
    // because the report itself was written.
    EXPECT_EQ(dialogs.texts(), (QStringList{kelb::kMsgWordWarning, kelb::kMsgReportNotOpened + openedFiles[0],
                                            kelb::kMsgWordCompleted}));
}

// Follows one form through its whole use: empty list, new templates, search, editing, saving and
// deleting. The steps build on each other, so their order matters.
TEST_F(ReportsFormTest, NewTemplatesSearchAndEditsArePostedAndCommitted) {
    exec("insert into PROJECTS (PR_CODE) values ('Other')");
    const int other = int(scalar("select PR_ID from PROJECTS where PR_CODE = 'Other'"));
    // The same code in another project. It must not appear in this list, must not push the first
    // new code here to Report02, and must survive the delete at the end.
    exec(QStringLiteral("insert into REPORTS (RE_CODE, RE_PR_ID) values ('Report01', %1)").arg(other));
    auto form = open();
    EXPECT_TRUE(listed(*form).isEmpty());
    // Nothing listed: generating and typing are refused, and no row is made.
    form->btnPrint->click();
    QTest::keyClicks(form->dbRE_DESCR, "x");
    EXPECT_EQ(dialogs.texts(), (QStringList{kReportMissing, kReportMissing}));
    dialogs.clearShown();

    form->btnNewRecord->click();
    // The second click comes without a save in between, yet both rows are listed and the newer one
    // is current.
    form->btnNewRecord->click();
    EXPECT_EQ(listed(*form), (QStringList{"Report01", "Report02"}));
    EXPECT_EQ(form->QRE->field("RE_CODE").asString(), "Report02");
    // Read from the database and not from the form, so it shows that the row with its default
    // description has been stored.
    EXPECT_EQ(text(QStringLiteral("select RE_DESCR from REPORTS where RE_CODE = 'Report02' and RE_PR_ID = %1")
                       .arg(projectId)),
              "Report02 Description");

    // Search is case-sensitive and keeps "New Report Template" off while it holds text.
    form->Edit1->setText("report");
    EXPECT_TRUE(listed(*form).isEmpty());
    EXPECT_FALSE(form->btnNewRecord->isEnabled());
    form->Edit1->setText("t02");
    EXPECT_EQ(listed(*form), QStringList{"Report02"});
    form->Edit1->clear();
    EXPECT_TRUE(form->btnNewRecord->isEnabled());

    select(*form, "Report01");
    // Selecting everything first makes the typed text replace "Report01 Description" instead of
    // being added to it.
    form->dbRE_DESCR->selectAll();
    QTest::keyClicks(form->dbRE_DESCR, "Yearly");
    form->dbRE_PR_DATA->click();
    form->cmbSC_CODE->setCurrentIndex(form->cmbSC_CODE->findText("S1"));
    // Qt sends activated() when a user picks an entry, not when the index is set by code, so the
    // signal is sent by hand to stand for the user's choice.
    emit form->cmbSC_CODE->activated(form->cmbSC_CODE->currentIndex());
    form->rbTypeProfile->click();
    // Any of the changes above may have begun the edit; what matters is that nothing has been
    // posted yet.
    EXPECT_EQ(form->QRE->state(), DataSetState::Edit);
    // While editing: no report, no closing, no moving away.
    form->btnPrint->click();
    EXPECT_FALSE(form->FormClose());
    EXPECT_EQ(dialogs.texts(), (QStringList{kSaveFirst, kSaveFirst}));
    form->btnNavPost->click();
    EXPECT_EQ(form->QRE->state(), DataSetState::Browse);
    EXPECT_EQ(form->QRE->field("RE_CODE").asString(), "Report01");
    const QString where =
        QStringLiteral(" from REPORTS where RE_CODE = 'Report01' and RE_PR_ID = %1").arg(projectId);
    EXPECT_EQ(text("select RE_DESCR" + where), "Yearly");
    EXPECT_EQ(scalar("select RE_PR_DATA" + where), 1);
    EXPECT_EQ(scalar("select RE_SC_ID" + where), scenarioId);
    EXPECT_EQ(scalar("select RE_TYPE" + where), 1);

    dialogs.clearShown();
    // The answer must be queued before the click, since the question is asked while the click is
    // being handled.
    dialogs.queueYes();
    form->btnNavDelete->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Delete record?"});
    EXPECT_EQ(listed(*form), QStringList{"Report02"});
    EXPECT_EQ(scalar("select count(*)" + where), 0);
    // The other project's template is untouched.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from REPORTS where RE_PR_ID = %1").arg(other)), 1);
}

// Each case sets another user's change against a delete in the form: either a change still open
// that locks the row, or a delete already committed. In all of them the user must get an error
// naming the template, and the form must return to browsing.
TEST_F(ReportsFormTest, ADeleteThatLosesARaceNamesTheTemplateAndKeepsIt) {
    const struct {
        const char* what;
        const char* pending;   // %1 the template's key, %2 the scenario's
        const char* committed; // likewise
        const char* detail;    // a part of the engine's or the layer's text
    } cases[] = {
        // Deleting a scenario clears the templates' reference to it.
        {"another user deletes the template's scenario", "execute procedure DELETE_SCENARIO %2;", nullptr,
         "concurrent transaction number"},
        {"another user edits the template", "update REPORTS set RE_DESCR = 'theirs' where RE_ID = %1;",
         nullptr, "concurrent transaction number"},
        {"another user deleted the template", nullptr, "delete from REPORTS where RE_ID = %1;",
         "0 of 1 rows of REPORTS found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the former case left, so that addTemplate() finds the key of the new
        // Report01.
        exec("delete from REPORTS");
        const int re = addTemplate("Report01", 1, 1, 0, QString::number(scenarioId));
        // Replaces the markers by name. Chained arg() calls would not do: they fill the lowest
        // marker present, so in a statement with just %2 the template's key would land where the
        // scenario's belongs.
        const auto fill = [&](const char* sql) {
            return QString::fromLatin1(sql)
                .replace(QLatin1String("%1"), QString::number(re))
                .replace(QLatin1String("%2"), QString::number(scenarioId));
        };
        // The form is opened before the other user acts, so its list still offers the template as
        // it was.
        auto form = open();
        select(*form, "Report01");
        dialogs.clear();
        kelb::test::IsqlSession other(dbPath);
        if (c.pending) {
            other.send(fill(c.pending));
            // Without waiting for the lock, the form's delete could run first and succeed, and
            // there would be no race to lose.
            ASSERT_TRUE(other.waitForLock("REPORTS", QStringLiteral("RE_ID = %1").arg(re)));
        }
        if (c.committed)
            ASSERT_NO_FATAL_FAILURE(commitAsAnotherUser(fill(c.committed)));
        dialogs.queueYes();
        form->btnNavDelete->click();
        const QStringList texts = dialogs.texts();
        // The question whether to delete comes first, the error second.
        ASSERT_EQ(texts.size(), 2) << texts.join("|").toStdString();
        EXPECT_TRUE(kelb::test::showsLostRace(texts[1], "Report template Report01 could not be deleted",
                                              QString::fromLatin1(c.detail)));
        other.finish();
        // A template that was merely locked is still there, while one the other user deleted stays
        // gone.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from REPORTS where RE_ID = %1").arg(re)),
                  c.committed ? 0 : 1);
        EXPECT_EQ(form->QRE->state(), DataSetState::Browse);
    }
}

TEST_F(ReportsFormTest, AfterALostRaceTheListShowsTheTemplatesAsTheyAreNowOnTheSameTemplate) {
    // Another user's program adds a template while the form is open, then holds the one a delete
    // works on, or has deleted it: once the race is lost the list is the one stored, and it stays
    // on that template where it is still there.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "another user deleted the template" : "another user edits the template");
        exec("delete from REPORTS");
        const int re = addTemplate("Report01", 1, 1, 0, QString::number(scenarioId));
        auto form = open();
        ASSERT_EQ(listed(*form), QStringList{"Report01"});
        dialogs.clear();
        // Report00 sorts before Report01, so the refreshed list moves the template from row 0 to
        // row 1. A form that kept the row number and not the template would end up on the wrong
        // one.
        commitAsAnotherUser(
            QStringLiteral(
                "insert into REPORTS (RE_CODE, RE_DESCR, RE_PR_ID) values ('Report00', 'Theirs', %1);\n")
                .arg(projectId) +
            (deleted ? QStringLiteral("delete from REPORTS where RE_ID = %1;").arg(re) : QString()));
        kelb::test::IsqlSession other(dbPath);
        if (!deleted) {
            other.send(QStringLiteral("update REPORTS set RE_DESCR = 'theirs' where RE_ID = %1;").arg(re));
            ASSERT_TRUE(other.waitForLock("REPORTS", QStringLiteral("RE_ID = %1").arg(re)));
        }
        dialogs.queueYes();
        form->btnNavDelete->click();
        const QStringList texts = dialogs.texts();
        ASSERT_EQ(texts.size(), 2) << texts.join("|").toStdString();
        EXPECT_TRUE(texts[1].startsWith("Error: Report template Report01 could not be deleted"))
            << texts[1].toStdString();
        other.finish();
        // While the template exists, both rows are listed and Report01 stays current in row 1;
        // when it is gone, Report00 is left in row 0.
        const QStringList now = deleted ? QStringList{"Report00"} : QStringList{"Report00", "Report01"};
        const QString shown = deleted ? "Report00" : "Report01";
        EXPECT_EQ(listed(*form), now);
        EXPECT_EQ(form->QRE->field("RE_CODE").asString().trimmed(), shown);
        // The edit, the data set and the grid are checked separately, since all three have to
        // follow the refresh.
        EXPECT_EQ(form->dbRE_CODE->text(), shown);
        EXPECT_EQ(form->cxGridTV1->currentIndex().row(), int(now.indexOf(shown)));
    }
}

TEST_F(ReportsFormTest, ATextLongerThanItsEditShowsItsBeginning) {
    const QString description = "Yearly report of the longwall district for the planning office of the mine";
    const QString comment = "Made for the subsidence review board with the final and dynamic results";
    // The description and comment go in through one arg() call, which fills %2 and %3 in a single
    // pass.
    exec(QStringLiteral("insert into REPORTS (RE_CODE, RE_PR_ID, RE_DESCR, RE_COMMENT) values ('Report01', "
                        "%1, '%2', '%3')")
             .arg(projectId)
             .arg(description, comment));
    auto form = open();
    ASSERT_EQ(form->dbRE_DESCR->text(), description);
    // A line edit scrolls to keep its cursor in view. With the cursor at the end, as after setting
    // a text, a long one would show its tail; position 0 shows the beginning.
    EXPECT_EQ(form->dbRE_DESCR->cursorPosition(), 0);
    ASSERT_EQ(form->dbRE_COMMENT->text(), comment);
    EXPECT_EQ(form->dbRE_COMMENT->cursorPosition(), 0);
}

TEST_F(ReportsFormTest, EveryButtonOnEveryPageHasAnAcceleratorOfItsOwn) {
    // Installed before the form is made, and declared first so that it is destroyed after the
    // form.
    const std::unique_ptr<QObject> accelerators(plat::ui::installAcceleratorManager(*qApp));
    addTemplate("Report01", 1, 1, 0, QString::number(scenarioId));
    auto form = open();
    EXPECT_EQ(kelb::test::acceleratorProblems(form.get()), QStringList());
    // The mark may stand before any letter of the caption, so it is removed before the comparison.
    EXPECT_EQ(form->btnClose->text().remove('&'), "Close");
}

} // namespace
