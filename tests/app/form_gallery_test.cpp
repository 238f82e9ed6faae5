// kelb7's shell in the form gallery: the main form, every form its menus open with a project, its
// scenarios and report templates loaded, the forms those open and the message boxes they show, each
// at its opening size, 1366 x 728 and 1920 x 1080.
#include "app/SPHTMLHelp.h"
#include "app/download_updates.h"
#include "app/infl_main.h"
#include "app/splash_screen.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "tests/app/app_form_fixture.h"
#include "tests/support/form_gallery.h"

namespace {

using kelb::test::describe;
using kelb::test::ScriptedDialogs;

// SetUp fills the database so that the forms have rows to lay out. look() collects findings
// instead of failing at once, so one run of a test reports the findings of all the forms it looked
// at.
class ShellGalleryTest : public kelb::test::AppFormTest {
protected:
    void SetUp() override {
        AppFormTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the inserts below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        exec(
            "insert into PROJECTS (PR_CODE, PR_DESCR, PR_ACTIVE_OPT, PR_UNITS, PR_LATITUDE, PR_LONGITUDE, "
            "PR_ELEVATION, PR_COMMENT) values ('Alpha', 'Alpha longwall district', 1, 1, 40.5, -80.25, 1200, "
            "'Panels 1 to 3 of the north district')");
        addProject("Beta");
        // The key is read back by its code, because the scenarios and reports below refer to the
        // project through it.
        const int alpha = int(scalar("select PR_ID from PROJECTS where PR_CODE = 'Alpha'"));
        // arg() replaces each occurrence of its marker, so for S1 the row gets the code 'S1' and
        // the description 'S1 longwall'.
        for (const char* code : {"S1", "S2", "S3"})
            exec(QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE, SC_DESCR, SC_ACTIVE_OPT) values "
                                "(%1, '%2', '%2 longwall', 1)")
                     .arg(alpha)
                     .arg(code));
        for (const char* code : {"Summary", "Panels"})
            exec(QStringLiteral("insert into REPORTS (RE_CODE, RE_DESCR, RE_PR_ID, RE_PR_DATA, RE_SC_DATA, "
                                "RE_TYPE) values ('%1', '%1 of the project', %2, 1, 1, 0)")
                     .arg(code)
                     .arg(alpha));
        // Opening for writing creates an empty file, and the QFile closes it at the end of each
        // pass. Just the names are given, no video content.
        for (const char* video : {"Getting Started.mp4", "Calibration Walkthrough.mp4"}) {
            QFile f(context->programFolder + "Resources/" + video);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        g().CurrentProjectID = alpha;
        g().CurrentProjectCode = "Alpha";
    }

    /// Opens every form of the main form's menus, the project Alpha chosen since its first show
    /// left none current.
    void openEveryMenuForm(TfrmMain& main) {
        g().CurrentProjectID = int(scalar("select PR_ID from PROJECTS where PR_CODE = 'Alpha'"));
        for (const char* item : {"mnuDefineProject", "mnuSelectProject", "mnuInflFuncReports", "Settings1",
                                 "BackupRestoreDatabase1", "ResourceFiles1", "Disclaimer1", "About1"}) {
            // This assertion leaves the helper, not the test, so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop there too.
            QAction* action = main.menuItem(item);
            ASSERT_TRUE(action) << item;
            action->trigger();
        }
    }

    /// Runs the gallery on every page of \p widget as \p name and keeps what it found.
    void look(QWidget& widget, const QString& name) {
        const auto found = kelb::test::runFormGalleryOnEveryPage(widget, name);
        if (!found.empty())
            failures << name + ":\n" + describe(found);
        // The name is noted whether or not anything was found, so "was it opened" and "does it
        // look right" are checked separately.
        looked << name;
    }

    QStringList failures;
    QStringList looked;
};

} // namespace

TEST_F(ShellGalleryTest, TheMainFormAndEveryFormItsMenusOpenAtEverySize) {
    QCoreApplication::setApplicationName("KELB7");
    TfrmMain main(*context);
    // The gallery takes the place of the modal loop: each form is looked at inside the menu
    // command that opened it, and the command then goes on with result 0.
    main.execModal = [this](QDialog& form) {
        look(form, form.objectName());
        return 0;
    };
    main.openUrl = [](const QUrl&) { return true; };
    main.show();
    QCoreApplication::processEvents();
    look(main, "main");

    ASSERT_NO_FATAL_FAILURE(openEveryMenuForm(main));
    // About1 is triggered but has no form in this list, because it shows a message box; the boxes
    // are looked at further down.
    for (const char* form : {"frmProjects", "frmProjSelect", "frmReports", "frmSettings", "frmBackup",
                             "frmResources", "frmDisclaimer"})
        EXPECT_TRUE(looked.contains(form)) << form << " was not opened";

    // The main form with its log shown, as the debug setting has it.
    main.aLogMemo->setVisible(true);
    // The form gets a second name here, so findings with the log shown are not mixed up with those
    // of the plain form.
    look(main, "main-log");

    // This comes last so that the boxes gathered from all the menu commands above are included.
    for (const auto& f : kelb::test::runFormGalleryOnBoxesShown(dialogs, "shell"))
        failures << describe({f});
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

TEST_F(ShellGalleryTest, TheFormsOutsideTheMenusAtEverySize) {
    kelb::TfrmSplashScreen splash;
    look(splash, "splash");

    TfrmDownloadUpdates download(*context);
    look(download, "download-updates");

    kelb::HelpWindow help(*context);
    help.browser->setHtml("<h1>Calculations</h1><p>The calculation form lists the project's active "
                          "scenarios and runs the final and dynamic calculations of the one chosen.</p>");
    look(help, "help");

    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

TEST_F(ShellGalleryTest, TheMainFormAndEveryFormItsMenusOpenInsideALaptopScreen) {
    QCoreApplication::setApplicationName("KELB7");
    // The watch is set up before the first form exists, so no window can be shown ahead of it.
    const kelb::test::ScreenWatch watch;
    TfrmMain main(*context);
    // The form is placed before its first show, and the assertion on its screen below confirms
    // that it really opened on the laptop one.
    kelb::test::placeOnLaptop(main);
    // Here the form is shown for real and its events are processed, so that the watch can see it;
    // nothing is passed to look().
    main.execModal = [](QDialog& form) {
        form.show();
        QCoreApplication::processEvents();
        return 0;
    };
    main.openUrl = [](const QUrl&) { return true; };
    main.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(main.screen(), kelb::test::laptopScreen());
    ASSERT_NO_FATAL_FAILURE(openEveryMenuForm(main));
    const auto found = watch.findings();
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    // frmMain is in this list, unlike in the gallery test above, because the watch reports the
    // windows shown, not names handed to it.
    for (const char* form : {"frmMain", "frmProjects", "frmProjSelect", "frmReports", "frmSettings",
                             "frmBackup", "frmResources", "frmDisclaimer"})
        EXPECT_TRUE(watch.windowsShown().contains(form)) << form << " was not looked at";
}
