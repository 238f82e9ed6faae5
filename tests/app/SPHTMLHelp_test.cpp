// Tests of kelb7's help routing: requests, F1 on forms, and the help pages that ship.
#include "app/SPHTMLHelp.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"
#include "tests/support/test_context.h"

#include <memory>
#include <ostream>

// Readable failure output for the Qt values compared below (texts: tests/support/qt_printers.h).
static void PrintTo(const QUrl& u, std::ostream* os) {
    *os << u.toString().toStdString();
}

namespace {

// Checks the help viewer, the F1 hook and the lookup of context numbers, first on a small help
// folder written by the fixture, then on the pages shipped with the program. A request starts from
// a number, keyword or topic, is turned into a page of the folder with an optional anchor, and
// ends as the source of the viewer's browser, which is where the tests read the outcome. The F1
// tests put one step before this: the number is looked up from the control with the focus towards
// its window. The viewer creates its window on demand, so a null window means that nothing was
// ever opened.
void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    // A failed ASSERT leaves just this function, which must return void for it; the calling test
    // runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QString page(const QString& title, const QString& keywords, const QString& body) {
    // Title and keywords are the parts the keyword requests search. Passing all three texts to one
    // arg call replaces them in a single pass, so a "%2" inside a title would stay as it is.
    return QStringLiteral("<html><head><title>%1</title><meta name=\"keywords\" content=\"%2\"></head>"
                          "<body>%3</body></html>")
        .arg(title, keywords, body);
}

/// Top-level widgets on screen other than \a except: a missing help folder must show none.
int visibleWindowsExcept(const QWidget* except) {
    int n = 0;
    // With a null except every visible top-level widget is counted.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != except)
            ++n;
    return n;
}

class HelpFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The table shows the accepted forms: a comment line, a number with a page, a page with an
        // anchor, and blanks around an entry. 7000 names a page that is deliberately not written
        // below.
        writeFile(path("contexts.txt"), QStringLiteral("# context  page\n"
                                                       "1100 projects.html\n"
                                                       "1110 projects.html#general\n"
                                                       "  5100   settings.html  \n"
                                                       "5120 settings.html#backup\n"
                                                       "7000 gone.html\n"));
        writeFile(path("contents.html"), page("Contents", "", "<a href=\"projects.html\">Projects</a>"));
        writeFile(path("projects.html"), page("Managing Projects", "project, clone project, delete project",
                                              "<p>Projects</p><a name=\"general\"></a><h2>General</h2>"));
        writeFile(path("settings.html"), page("Settings", "options, backup folder",
                                              "<p>Settings</p><a name=\"backup\"></a><h2>Backup</h2>"));
        viewer.setHelpFile(dir.path());
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QUrl url(const QString& name, const QString& anchor = QString()) const {
        QUrl u = QUrl::fromLocalFile(QFileInfo(path(name)).absoluteFilePath());
        // An empty fragment would still add a "#" and make the URL differ from that of the plain
        // page.
        if (!anchor.isEmpty())
            u.setFragment(anchor);
        return u;
    }
    // Without a window this gives an empty URL, so a comparison fails instead of following a null
    // pointer.
    QUrl shown() const { return viewer.window() ? viewer.window()->browser->source() : QUrl(); }
    bool windowVisible() const { return viewer.window() && viewer.window()->isVisible(); }

    // Members are destroyed in reverse order: the viewer goes first, then the context it was built
    // with, then the folder holding its pages.
    QTemporaryDir dir;
    kelb::test::TestContext app;
    TSPHelpViewer viewer{app.context};
};

// ---------------------------------------------------------------------------------------------
// Requests to the viewer

TEST_F(HelpFolder, ContextNumberOpensItsPage) {
    struct Case {
        int context;
        const char* page;
        const char* anchor;
    };
    const Case cases[] = {
        {1100, "projects.html", ""},
        {1110, "projects.html", "general"},
        {5100, "settings.html", ""},
        {5120, "settings.html", "backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_TRUE(viewer.DisplayHelpByContext(c.context));
        EXPECT_TRUE(windowVisible());
        EXPECT_EQ(shown(), url(QString::fromLatin1(c.page), QString::fromLatin1(c.anchor)));
    }
}

TEST_F(HelpFolder, OneWindowIsReusedAndCaptionedWithThePageTitle) {
    viewer.DisplayHelpByContext(1100);
    // Kept to compare addresses: the second request must change page and caption in this same
    // window.
    kelb::HelpWindow* first = viewer.window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("KELB7 Help - Managing Projects"));
    viewer.DisplayHelpByContext(5100);
    EXPECT_EQ(viewer.window(), first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("KELB7 Help - Settings"));
    // A modal help window would block the form the user needs help with.
    EXPECT_FALSE(first->isModal());
}

TEST_F(HelpFolder, TheWindowIsAFormOfTheProgramWhoseButtonsNavigateAndClose) {
    ASSERT_TRUE(viewer.DisplayHelpByContext(1100));
    kelb::HelpWindow* w = viewer.window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(&w->context(), &app.context);
    // A second request gives the browser a history of two pages, so Back has a target and Forward
    // has none yet.
    ASSERT_TRUE(viewer.DisplayHelpByContext(5120));
    EXPECT_TRUE(w->btnBack->isEnabled());
    EXPECT_FALSE(w->btnForward->isEnabled());

    w->btnBack->click();
    EXPECT_EQ(shown(), url("projects.html"));
    EXPECT_TRUE(w->btnForward->isEnabled());
    // Going forward has to restore the anchor as well, not just the page.
    w->btnForward->click();
    EXPECT_EQ(shown(), url("settings.html", "backup"));
    w->btnContents->click();
    EXPECT_EQ(shown(), url("contents.html"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("KELB7 Help - Contents"));

    w->btnClose->click();
    EXPECT_FALSE(w->isVisible());
    // Close hides the window but does not destroy it, so the viewer still returns the same
    // pointer.
    EXPECT_EQ(viewer.window(), w) << "closed, the window is kept for the next request";
    EXPECT_TRUE(app.dialogs.texts().isEmpty());
}

TEST_F(HelpFolder, UnlistedContextNumberShowsTheContents) {
    // 4242 is not in the table, which leads to the contents page; a listed number whose page is
    // missing, as 7000 in the next test, opens nothing.
    EXPECT_TRUE(viewer.DisplayHelpByContext(4242));
    EXPECT_EQ(shown(), url("contents.html"));
}

TEST_F(HelpFolder, ListedPageThatIsMissingOpensNothing) {
    EXPECT_FALSE(viewer.DisplayHelpByContext(7000));
    // The page is looked for before a window is made, so the failed request leaves no empty window
    // behind.
    EXPECT_EQ(viewer.window(), nullptr);
}

TEST_F(HelpFolder, TableOfContentsShowsTheContentsPage) {
    EXPECT_TRUE(viewer.CanShowTableOfContents());
    EXPECT_TRUE(viewer.ShowTableOfContents());
    EXPECT_EQ(shown(), url("contents.html"));
    EXPECT_TRUE(viewer.window()->btnContents->isEnabled());
}

// The match ignores case and takes parts of keywords: "backup" is found in "backup folder". A
// keyword without a match still succeeds, with the contents page.
TEST_F(HelpFolder, KeywordRequests) {
    struct Case {
        const char* keyword;
        const char* page;
    };
    const Case cases[] = {
        {"Clone Project", "projects.html"}, // a page's keyword, any case
        {"settings", "settings.html"},      // a page's title
        {"backup", "settings.html"},        // part of a keyword
        {"contour plot", "contents.html"},  // nothing matches: the contents
        {"", "contents.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_TRUE(viewer.ShowHelp(QString::fromLatin1(c.keyword)));
        EXPECT_EQ(shown(), url(QString::fromLatin1(c.page)));
    }
    // Even a word found on no page is understood, in line with ShowHelp, which then falls back to
    // the contents.
    EXPECT_EQ(viewer.UnderstandsKeyword(QStringLiteral("anything")), 1);
    EXPECT_EQ(viewer.GetHelpStrings(QStringLiteral("clone")), QStringList{QStringLiteral("HtmlHelp: clone")});
    EXPECT_EQ(viewer.GetViewerName(), QStringLiteral("HtmlHelp"));
}

TEST_F(HelpFolder, TopicRequests) {
    EXPECT_TRUE(viewer.UnderstandsTopic(QStringLiteral("settings.html")));
    EXPECT_TRUE(viewer.DisplayTopic(QStringLiteral("settings.html")));
    EXPECT_EQ(shown(), url("settings.html"));
    // A leading slash is accepted and read as relative to the help folder, not as the root of the
    // file system.
    EXPECT_TRUE(viewer.DisplayTopic(QStringLiteral("/projects.html#general")));
    EXPECT_EQ(shown(), url("projects.html", "general"));

    // Names that do not lead to a page of the folder show nothing and leave the window as it is.
    writeFile(QDir(dir.path()).filePath("../outside.html"), page("Outside", "", "x"));
    for (const char* topic : {"missing.html", "../outside.html", "sub/../../outside.html", ""}) {
        SCOPED_TRACE(topic);
        EXPECT_FALSE(viewer.DisplayTopic(QString::fromLatin1(topic)));
        // Still the page of the last successful topic: a refused one must not touch the window.
        EXPECT_EQ(shown(), url("projects.html", "general"));
    }
    // An absolute path is refused even though it names an existing page of the folder.
    EXPECT_FALSE(viewer.DisplayTopic(path("settings.html")));
    // Removed by hand, because it lies outside the folder that the temporary directory deletes.
    QFile::remove(QDir(dir.path()).filePath("../outside.html"));
}

TEST_F(HelpFolder, HelpFileGivenWithTheRequestComesFirst) {
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    writeFile(QDir(other.path()).filePath("contexts.txt"), "1100 other.html\n");
    writeFile(QDir(other.path()).filePath("other.html"), page("Other", "", "x"));
    // Both folders list 1100 but with different pages, so the page shown tells which folder was
    // used.
    EXPECT_TRUE(viewer.DisplayHelpByContext(1100, other.path()));
    EXPECT_EQ(shown(), QUrl::fromLocalFile(QDir(other.path()).filePath("other.html")));
    // The folder given with a request holds for that request; the viewer's own setting is
    // unchanged.
    EXPECT_EQ(viewer.ResolveHelpFile(), QFileInfo(dir.path()).absoluteFilePath());

    TSPHelpViewer plain(app.context);
    EXPECT_EQ(TSPHelpViewer::applicationHelpFile(), QCoreApplication::applicationDirPath() + "/help");
    // A viewer without a folder of its own uses the program's help folder, or an empty path when
    // that is no directory. The test allows both, as the folder need not exist beside the test
    // program.
    EXPECT_EQ(plain.ResolveHelpFile(), QFileInfo(TSPHelpViewer::applicationHelpFile()).isDir()
                                           ? TSPHelpViewer::applicationHelpFile()
                                           : QString());
}

TEST_F(HelpFolder, MissingHelpFolderOpensNothingAndShowsNoMessage) {
    viewer.setHelpFile(path("no-such-folder"));
    // Counted beforehand, as the result depends on the change and not on there being no other
    // windows.
    const int before = visibleWindowsExcept(nullptr);
    EXPECT_FALSE(viewer.DisplayHelpByContext(1100));
    EXPECT_FALSE(viewer.ShowTableOfContents());
    EXPECT_FALSE(viewer.ShowHelp(QStringLiteral("project")));
    EXPECT_FALSE(viewer.DisplayTopic(QStringLiteral("projects.html")));
    EXPECT_EQ(viewer.window(), nullptr);
    EXPECT_EQ(visibleWindowsExcept(nullptr), before);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The same through F1 on a hooked form.
    QDialog form;
    new THookHelpSystem(&form, &viewer);
    kelb::setHelpContext(&form, 1100);
    auto* edit = new QLineEdit(&form);
    form.show();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(viewer.window(), nullptr);
    // The form is itself on screen now and is left out, or the count would be one higher than
    // before.
    EXPECT_EQ(visibleWindowsExcept(&form), before);
}

TEST_F(HelpFolder, SoftShutDownClosesAndShutDownDestroysTheWindow) {
    viewer.DisplayHelpByContext(1100);
    // SoftShutDown hides the window and keeps it for later requests, while ShutDown below destroys
    // it and window() returns null.
    viewer.SoftShutDown();
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_FALSE(viewer.window()->isVisible());
    viewer.DisplayHelpByContext(5100);
    EXPECT_TRUE(windowVisible());
    viewer.ShutDown();
    EXPECT_EQ(viewer.window(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// F1 on forms

/// A small form as the program's forms build it: a hook, a form-wide number, a page with its own
/// number and controls with and without numbers.
class TestForm : public QDialog {
public:
    // Sets up the three outcomes of the lookup: btnSettings has its own 5100, edtOnGeneral finds
    // 1110 on its tab page, and edtPlain meets no number before the form's 1100.
    explicit TestForm(TSPHelpViewer* viewer, QWidget* parent = nullptr) : QDialog(parent) {
        hook = new THookHelpSystem(this, viewer);
        kelb::setHelpContext(this, 1100);
        tabs = new QTabWidget(this);
        // Created without a parent; addTab below puts it into the tab widget, which then owns it.
        tabGeneral = new QWidget;
        edtOnGeneral = new QLineEdit(tabGeneral);
        auto* pageLayout = new QVBoxLayout(tabGeneral);
        pageLayout->addWidget(edtOnGeneral);
        kelb::setHelpContext(tabGeneral, 1110);
        tabs->addTab(tabGeneral, QStringLiteral("General"));
        edtPlain = new QLineEdit(this);
        btnSettings = new QPushButton(QStringLiteral("Settings"), this);
        kelb::setHelpContext(btnSettings, 5100);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(tabs);
        layout->addWidget(edtPlain);
        layout->addWidget(btnSettings);
    }

    THookHelpSystem* hook = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* tabGeneral = nullptr;
    QLineEdit* edtOnGeneral = nullptr;
    QLineEdit* edtPlain = nullptr;
    QPushButton* btnSettings = nullptr;
};

TEST_F(HelpFolder, F1OnAFormOpensThePageOfTheNearestContext) {
    TestForm form(&viewer);
    form.show();
    struct Case {
        QWidget* focus;
        const char* page;
        const char* anchor;
    };
    const Case cases[] = {
        {form.edtOnGeneral, "projects.html", "general"}, // the page's number
        {form.btnSettings, "settings.html", ""},         // the control's own number wins
        {form.edtPlain, "projects.html", ""},            // the form-wide number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus->metaObject()->className());
        // Hides the window of the case before, so that a visible window proves this key press
        // opened it.
        viewer.SoftShutDown();
        c.focus->setFocus();
        QTest::keyClick(c.focus, Qt::Key_F1);
        EXPECT_TRUE(windowVisible());
        EXPECT_EQ(shown(), url(QString::fromLatin1(c.page), QString::fromLatin1(c.anchor)));
    }
}

TEST_F(HelpFolder, F1WithoutAnyContextShowsTheContents) {
    QDialog form;
    new THookHelpSystem(&form, &viewer);
    auto* edit = new QLineEdit(&form);
    form.show();
    QTest::keyClick(edit, Qt::Key_F1);
    // No widget on the way up has a number, and F1 then asks for the contents instead of doing
    // nothing.
    EXPECT_EQ(shown(), url("contents.html"));
}

TEST_F(HelpFolder, OtherKeysAndModifiedF1PassThrough) {
    TestForm form(&viewer);
    form.show();
    QTest::keyClick(form.edtPlain, Qt::Key_A);
    // Just the plain key asks for help; with Shift held, F1 is left to the form.
    QTest::keyClick(form.edtPlain, Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(viewer.window(), nullptr);
    // The letter has reached the edit, so the hook does not swallow other keys.
    EXPECT_EQ(form.edtPlain->text(), QStringLiteral("a"));
}

TEST_F(HelpFolder, F1TakesPrecedenceOverAnF1ShortcutInTheForm) {
    {
        // Without a hook the form's shortcut does take F1.
        QDialog bare;
        auto* edit = new QLineEdit(&bare);
        auto* action = new QAction(&bare);
        action->setShortcut(Qt::Key_F1);
        // A shortcut works only once its action belongs to a widget of the window.
        bare.addAction(action);
        int triggered = 0;
        QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
        bare.show();
        // A window shortcut fires just in the active window, so the form is activated explicitly.
        QApplication::setActiveWindow(&bare);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F1);
        // The counter-check: without it, the zero expected below could also mean that the shortcut
        // never worked in this setup.
        ASSERT_EQ(triggered, 1);
    }
    TestForm form(&viewer);
    auto* action = new QAction(&form);
    action->setShortcut(Qt::Key_F1);
    form.addAction(action);
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    form.show();
    QApplication::setActiveWindow(&form);
    form.edtPlain->setFocus();
    QTest::keyClick(form.edtPlain, Qt::Key_F1);
    // The same setup with a hook: the key opens help and does not reach the action.
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(shown(), url("projects.html"));
}

TEST_F(HelpFolder, F1OnAMenuItemShowsTheItemsContext) {
    TestForm form(&viewer);
    form.show();
    QMenu menu(&form);
    QAction* settings = menu.addAction(QStringLiteral("Settings"));
    menu.addAction(QStringLiteral("Exit Program"));
    kelb::setHelpContext(settings, 5100);
    // popup returns at once, where exec would wait here until the menu closes.
    menu.popup(QPoint(0, 0));
    // Selects the item as the arrow keys or the mouse would; its number is the one F1 has to use.
    menu.setActiveAction(settings);
    QTest::keyClick(&menu, Qt::Key_F1);
    EXPECT_EQ(shown(), url("settings.html"));

    // An item without a number falls back to the window the menu belongs to.
    menu.setActiveAction(menu.actions().at(1));
    QTest::keyClick(&menu, Qt::Key_F1);
    // "Exit Program" has no number, so the 1100 of the form the menu was created with applies.
    EXPECT_EQ(shown(), url("projects.html"));
    menu.close();
}

TEST_F(HelpFolder, WindowWithoutAHookIsAnsweredByTheNewestHook) {
    TestForm owner(&viewer);
    owner.show();
    // Has a number but no hook. The owner's hook answers, yet with the number of this window:
    // 5100, not the owner's 1100.
    QDialog plain(&owner);
    kelb::setHelpContext(&plain, 5100);
    auto* edit = new QLineEdit(&plain);
    plain.show();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(shown(), url("settings.html"));
}

TEST_F(HelpFolder, EachHookedFormAnswersItsOwnF1) {
    // With a viewer for each form, the window that opens tells which hook has answered.
    TSPHelpViewer second(app.context);
    second.setHelpFile(dir.path());
    TestForm older(&viewer);
    TestForm newer(&second);
    older.show();
    newer.show();
    QTest::keyClick(older.btnSettings, Qt::Key_F1);
    EXPECT_TRUE(windowVisible());
    // The newer hook must leave the key to the form's own hook; the newest one steps in just for
    // windows without a hook.
    EXPECT_EQ(second.window(), nullptr);
    QTest::keyClick(newer.edtPlain, Qt::Key_F1);
    ASSERT_NE(second.window(), nullptr);
    EXPECT_EQ(second.window()->browser->source(), url("projects.html"));
}

TEST_F(HelpFolder, DestroyingAFormWithAHookClosesTheHelpWindow) {
    // Held by pointer so that the form can be destroyed in the middle of the test, while the
    // viewer lives on.
    auto form = std::make_unique<TestForm>(&viewer);
    form->show();
    QTest::keyClick(form->edtPlain, Qt::Key_F1);
    ASSERT_TRUE(windowVisible());
    form.reset();
    EXPECT_FALSE(windowVisible());

    // Freeing the hook alone does the same, and F1 is no longer answered.
    TestForm other(&viewer);
    other.show();
    viewer.DisplayHelpByContext(1100);
    // The form stays alive here, so the closing and the end of F1 handling come from freeing the
    // hook.
    delete other.hook;
    EXPECT_FALSE(windowVisible());
    QTest::keyClick(other.edtPlain, Qt::Key_F1);
    EXPECT_FALSE(windowVisible());
}

TEST_F(HelpFolder, HelpOpenedFromAModalFormBelongsToIt) {
    auto form = std::make_unique<TestForm>(&viewer);
    // Set before show, as a change of modality on a visible window takes no effect until it is
    // shown again.
    form->setWindowModality(Qt::ApplicationModal);
    // show and not exec, which would hold the test here until the form closes.
    form->show();
    ASSERT_EQ(QApplication::activeModalWidget(), form.get());
    QTest::keyClick(form->edtPlain, Qt::Key_F1);
    ASSERT_TRUE(windowVisible());
    EXPECT_EQ(viewer.window()->parentWidget(), form.get());
    // It has a parent but is still a window of its own, not a control inside the form.
    EXPECT_TRUE(viewer.window()->isWindow());
    // Being a transient child of the modal window is what keeps it usable beside the form.
    ASSERT_NE(viewer.window()->windowHandle(), nullptr);
    EXPECT_EQ(viewer.window()->windowHandle()->transientParent(), form->windowHandle());
    form.reset();
    // The form destroyed its child window, and the viewer must notice this instead of keeping a
    // stale pointer.
    EXPECT_EQ(viewer.window(), nullptr);

    // With no modal form open the next window stands alone.
    EXPECT_TRUE(viewer.DisplayHelpByContext(5100));
    EXPECT_EQ(viewer.window()->parentWidget(), nullptr);
}

// 0 stands for no number: it is the default, the result for a null object, and the value that
// clears a number set before.
TEST(HelpContext, PropertyOnWidgetsAndActions) {
    QWidget w;
    QAction a(nullptr);
    EXPECT_EQ(kelb::helpContext(&w), 0);
    kelb::setHelpContext(&w, 51030);
    kelb::setHelpContext(&a, 6500);
    EXPECT_EQ(kelb::helpContext(&w), 51030);
    // The number is kept in a property that can be read under this name.
    EXPECT_EQ(w.property("helpContext").toInt(), 51030);
    EXPECT_EQ(kelb::helpContext(&a), 6500);
    kelb::setHelpContext(&w, 0);
    EXPECT_EQ(kelb::helpContext(&w), 0);
    EXPECT_EQ(kelb::helpContext(nullptr), 0);
    EXPECT_EQ(kelb::resolveHelpContext(nullptr), 0);
}

// A tab bar is not a child of any page, so going up through its parents would miss the page's
// number and find the form's. The page on show has to be asked first.
TEST(HelpContext, TabsOfAPageControlAskForThePageOnShow) {
    QWidget form;
    kelb::setHelpContext(&form, 5100);
    auto* tabs = new QTabWidget(&form);
    auto* general = new QWidget;
    auto* backup = new QWidget;
    auto* updates = new QWidget;
    kelb::setHelpContext(general, 5110);
    kelb::setHelpContext(backup, 5120);
    tabs->addTab(general, QStringLiteral("General"));
    tabs->addTab(backup, QStringLiteral("Backup"));
    tabs->addTab(updates, QStringLiteral("Updates"));
    QTabBar* bar = tabs->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // The first tab added becomes the current one, hence 5110 before any page is chosen.
    EXPECT_EQ(kelb::resolveHelpContext(bar), 5110);
    tabs->setCurrentWidget(backup);
    EXPECT_EQ(kelb::resolveHelpContext(bar), 5120);
    tabs->setCurrentWidget(updates); // a page without a number: the form's
    EXPECT_EQ(kelb::resolveHelpContext(bar), 5100);
}

TEST(HelpContext, ResolutionStopsAtTheWindow) {
    QWidget owner;
    kelb::setHelpContext(&owner, 1100);
    QDialog dialog(&owner);
    auto* edit = new QLineEdit(&dialog);
    // The dialog has the owner as its parent but is a window itself, so the search ends there with
    // 0 and does not reach 1100.
    EXPECT_EQ(kelb::resolveHelpContext(edit), 0);
    kelb::setHelpContext(&dialog, 6400);
    EXPECT_EQ(kelb::resolveHelpContext(edit), 6400);
}

// ---------------------------------------------------------------------------------------------
// The help pages that ship with the program

const QString kShippedHelp = QStringLiteral(KELB_SOURCE_DIR "/app/help");

QString readText(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty text, which the test of the context numbers
    // reports as a failure.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(ShippedHelp, EveryContextNumberOfTheFormsHasAPage) {
    // The numbers the program's forms, pages, controls and menu items carry, and the two topics
    // the Help menu asks for (10000 and 64000).
    const int numbers[] = {1100, 1110, 1120, 1130, 1200, 1211,  1212,  1243,  1244,  1300,  1400,
                           2100, 2200, 4100, 5100, 5110, 5120,  5130,  5140,  5150,  5200,  6100,
                           6200, 6250, 6300, 6400, 6500, 10000, 17132, 51000, 51010, 51030, 64000};
    for (const int n : numbers) {
        SCOPED_TRACE(n);
        const QString target = TSPHelpViewer::pageForContext(kShippedHelp, n);
        ASSERT_FALSE(target.isEmpty());
        // "projects.html#general" splits into "projects.html" and "general"; without a "#" the
        // anchor is empty and its check is left out.
        const QString file = target.section(QLatin1Char('#'), 0, 0);
        const QString anchor = target.section(QLatin1Char('#'), 1);
        const QString html = readText(QDir(kShippedHelp).filePath(file));
        ASSERT_FALSE(html.isEmpty()) << file.toStdString();
        // The title must not be empty, because the help window takes its caption from it.
        EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<title>[^<]+</title>"))))
            << file.toStdString();
        if (!anchor.isEmpty()) {
            // The anchor must exist in the page, or the request would open it without going to the
            // topic.
            EXPECT_TRUE(html.contains(QStringLiteral("name=\"%1\"").arg(anchor)))
                << file.toStdString() << "#" << anchor.toStdString();
        }
    }
}

TEST(ShippedHelp, ContentsListsEveryPageAndEveryLinkLeadsToAPage) {
    const QDir folder(kShippedHelp);
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("contents.html")));
    static const QRegularExpression linkRe(QStringLiteral("href=\"([^\"]+)\""));
    QSet<QString> linkedFromContents;
    for (const QString& name : pages) {
        SCOPED_TRACE(name.toStdString());
        const QString html = readText(folder.filePath(name));
        for (auto it = linkRe.globalMatch(html); it.hasNext();) {
            const QString link = it.next().captured(1);
            // Style sheets and web addresses are no pages of the folder, so they are not looked
            // up.
            if (link.endsWith(QStringLiteral(".css")) || link.startsWith(QStringLiteral("http")))
                continue;
            const QString file = link.section(QLatin1Char('#'), 0, 0);
            const QString anchor = link.section(QLatin1Char('#'), 1);
            // A link such as "#backup" has no file part and points into the page it stands on.
            const QString target = file.isEmpty() ? name : file;
            EXPECT_TRUE(pages.contains(target)) << link.toStdString();
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(
                    readText(folder.filePath(target)).contains(QStringLiteral("name=\"%1\"").arg(anchor)))
                    << link.toStdString();
            }
            if (name == QStringLiteral("contents.html"))
                linkedFromContents.insert(target);
        }
    }
    for (const QString& name : pages) {
        // The contents page need not link to itself; every other page has to be reachable from it.
        if (name != QStringLiteral("contents.html")) {
            EXPECT_TRUE(linkedFromContents.contains(name)) << name.toStdString();
        }
    }
}

TEST(ShippedHelp, ContextRequestOpensTheShippedPage) {
    kelb::test::TestContext app;
    TSPHelpViewer viewer(app.context);
    viewer.setHelpFile(kShippedHelp);
    ASSERT_TRUE(viewer.DisplayHelpByContext(1100));
    // Compares file names alone, since the source holds the full path and pageForContext may add
    // an anchor.
    EXPECT_EQ(viewer.window()->browser->source().fileName(),
              TSPHelpViewer::pageForContext(kShippedHelp, 1100).section(QLatin1Char('#'), 0, 0));
    // The source alone does not show that the page has any readable content, so the displayed text
    // is checked too.
    EXPECT_FALSE(viewer.window()->browser->toPlainText().trimmed().isEmpty());
}

} // namespace
