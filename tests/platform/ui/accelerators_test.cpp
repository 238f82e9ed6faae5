// Keyboard accelerators chosen from captions, and applied to a real window's menus and buttons.
#include "platform/ui/accelerators.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

using plat::ui::acceleratorOf;
using plat::ui::withAccelerators;

/// The captions' accelerator letters, upper case; "-" for a caption without one.
QString letters(const QStringList& captions) {
    QString out;
    for (const QString& c : captions) {
        const QChar a = acceleratorOf(c);
        out += a.isNull() ? QChar(u'-') : a;
    }
    return out;
}

QString plain(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&&"));
    return caption;
}

TEST(Accelerators, StandardLettersFirstThenFirstFreeLettersUniqueWithinTheScope) {
    struct Case {
        QStringList captions;
        QString reserved;
        QStringList expected;
    } cases[] = {
        {{"Projects", "Analysis", "Parameters", "Tools", "Reports", "Options", "Help"},
         "",
         {"&Projects", "&Analysis", "Pa&rameters", "&Tools", "R&eports", "&Options", "&Help"}},
        // Standard captions choose first, whatever their place.
        {{"Calculate", "Close", "Exit Program"}, "", {"C&alculate", "&Close", "E&xit Program"}},
        {{"OK", "Cancel", "Open Settings"}, "", {"&OK", "&Cancel", "Open &Settings"}},
        // First letters of the later words before the other letters of the first.
        {{"Close and Save", "Close without Saving"}, "", {"&Close and Save", "Close &without Saving"}},
        // A caption that has one keeps it, and its letter is taken before the others choose.
        {{"Select", "&Browse", "Setup"}, "", {"&Select", "&Browse", "S&etup"}},
        // "&&" is an ampersand, not an accelerator; a tab starts the shortcut column.
        {{"Backup && Restore", "Print\tCtrl+P"}, "", {"&Backup && Restore", "&Print\tCtrl+P"}},
        // Letters of an enclosing scope are not used.
        {{"Delete", "Edit"}, "DE", {"De&lete", "Ed&it"}},
        // One left without a letter gets one when another can move to its next choice.
        {{"Ab", "A"}, "", {"A&b", "&A"}},
        // Digits last; no letter at all, or none free: the caption stays as it is.
        {{"A", "A1", "...", "a"}, "", {"&A", "A&1", "...", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.captions.join("|").toStdString());
        QSet<QChar> taken;
        for (QChar r : c.reserved)
            taken.insert(r);
        const QStringList marked = withAccelerators(c.captions, taken);
        EXPECT_EQ(marked, c.expected);
        for (int i = 0; i < marked.size(); ++i)
            EXPECT_EQ(plain(marked[i]), plain(c.captions[i])); // the words stay as they were
        for (QChar a : letters(marked))
            EXPECT_TRUE(a == u'-' || taken.contains(a)) << QString(a).toStdString();
    }
}

TEST(Accelerators, AWindowsMenusCommandsAndButtonsGetThemPerMenuAndPerPage) {
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("Projects");
    QAction* manage = file->addAction("Manage Projects");
    file->addAction("Manage Scenarios");
    file->addSeparator();
    file->addAction("Exit Program");
    QMenu* sub = file->addMenu("Recent");
    sub->addAction("First");
    sub->addAction("Fourth");
    window.menuBar()->addMenu("Help")->addAction("About");
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* toggle = new QPushButton("Toggle");
    auto* hidden = new QPushButton("Hidden");
    hidden->hide();
    auto* tabs = new QTabWidget;
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    auto* p1 = new QVBoxLayout(page1);
    auto* p2 = new QVBoxLayout(page2);
    auto* browse = new QPushButton("Browse");
    auto* debug = new QCheckBox("Show Debug Info");
    auto* update = new QPushButton("Update Selected Database");
    auto* setup = new QPushButton("Setup a New Database");
    p1->addWidget(browse);
    p1->addWidget(debug);
    p2->addWidget(update);
    p2->addWidget(setup);
    tabs->addTab(page1, "General");
    tabs->addTab(page2, "Update Database");
    layout->addWidget(toggle);
    layout->addWidget(hidden);
    layout->addWidget(tabs);
    window.setCentralWidget(central);

    plat::ui::assignAccelerators(&window);
    QStringList menus;
    for (QAction* a : window.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Projects", "&Help"}));
    QStringList commands;
    for (QAction* a : file->actions())
        if (!a->isSeparator())
            commands << a->text();
    EXPECT_EQ(commands, (QStringList{"&Manage Projects", "Manage &Scenarios", "E&xit Program", "&Recent"}));
    EXPECT_EQ(sub->actions()[0]->text(), "&First");
    EXPECT_EQ(sub->actions()[1]->text(), "F&ourth");
    // The window's own buttons share the menu bar's letters; shown ones choose before hidden ones.
    EXPECT_EQ(toggle->text(), "&Toggle");
    EXPECT_EQ(hidden->text(), "H&idden");
    // Each page has its letters beside the window's; the pages may use the same ones.
    EXPECT_EQ(browse->text(), "&Browse");
    EXPECT_EQ(debug->text(), "&Show Debug Info");
    EXPECT_EQ(update->text(), "&Update Selected Database");
    EXPECT_EQ(setup->text(), "&Setup a New Database");
    // Tabs keep their words.
    EXPECT_EQ(tabs->tabText(1), "Update Database");
    // Run again (the window shown again), nothing changes.
    plat::ui::assignAccelerators(&window);
    EXPECT_EQ(manage->text(), "&Manage Projects");
    EXPECT_EQ(toggle->text(), "&Toggle");
}

TEST(Accelerators, InstalledTheyWorkFromTheKeyboardAndF10OpensTheMenuBar) {
    // Removed again at the end, so the tests after this one see plain captions.
    const std::unique_ptr<QObject> manager(plat::ui::installAcceleratorManager(*qApp));
    QMainWindow window;
    QMenu* projects = window.menuBar()->addMenu("Projects");
    QAction* manage = projects->addAction("Manage Projects");
    QMenu* help = window.menuBar()->addMenu("Help");
    QAction* about = help->addAction("About");
    auto* button = new QPushButton("Toggle");
    window.setCentralWidget(button);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QSignalSpy aboutChosen(about, &QAction::triggered);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QApplication::processEvents();
    EXPECT_EQ(manage->text(), "&Manage Projects");

    QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 5000)); // an animated click

    QTest::keyClick(&window, Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return projects->isVisible(); }, 5000));
    EXPECT_EQ(window.menuBar()->activeAction(), projects->menuAction());
    QTest::keyClick(projects, Qt::Key_Escape);
    QTest::keyClick(window.menuBar(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !projects->isVisible(); }, 5000));

    QTest::keyClick(&window, Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 5000));
    QTest::keyClick(help, Qt::Key_A);
    EXPECT_EQ(aboutChosen.count(), 1);

    // A dialog shown later gets its own, once its show has set its captions.
    QDialog dialog;
    auto* ok = new QPushButton("OK", &dialog);
    auto* cancel = new QPushButton(&dialog);
    auto* l = new QVBoxLayout(&dialog);
    l->addWidget(ok);
    l->addWidget(cancel);
    cancel->setText("Cancel");
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(cancel->text(), "&Cancel");
}

} // namespace
