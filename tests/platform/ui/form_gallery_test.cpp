// Tests of the form gallery's checks on small made-up forms: each fault it looks for is found and
// named, and a sound form shows none at any size.
#include "tests/support/form_gallery.h"

#include <QCheckBox>
#include <QDialog>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using kelb::test::FormFinding;

namespace {

/// A dialog with a label, a memo that takes the room and a button, all in one layout.
std::unique_ptr<QDialog> soundForm() {
    // Every child gets the form as its parent, so deleting the form frees them all and a test may
    // add more widgets without keeping track of them.
    auto form = std::make_unique<QDialog>();
    // Cases whose fault belongs to the whole window look for a finding that ends in this name.
    form->setObjectName("frmSound");
    form->setWindowTitle("A Sound Form");
    auto* l = new QVBoxLayout(form.get());
    l->addWidget(new QLabel("Progress Log", form.get()));
    // The stretch of 1 hands spare height to the memo, so the label and the button row keep their
    // own heights when the form is resized.
    l->addWidget(new QPlainTextEdit(form.get()), 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new QPushButton("Close", form.get()));
    l->addLayout(row);
    form->resize(500, 300);
    return form;
}

// Compares only the end of the widget's path, so a case can give a bare name such as lblDepth or,
// where the parent matters, the last two steps such as pnlBoth/lblA.
bool has(const std::vector<FormFinding>& findings, FormFinding::Kind kind, const QString& widget) {
    for (const FormFinding& f : findings)
        if (f.kind == kind && f.widget.endsWith(widget))
            return true;
    return false;
}

} // namespace

// The run has to put the form back to the 500 by 300 it opened with and leave one picture for each
// size, named after the prefix it was given.
TEST(FormGallery, ASoundFormHasNoFindingsAtAnySizeAndLeavesItsPictures) {
    auto form = soundForm();
    const auto findings = kelb::test::runFormGallery(*form, "gallery-sound");
    EXPECT_TRUE(findings.empty()) << kelb::test::describe(findings).toStdString();
    EXPECT_EQ(form->size(), QSize(500, 300));
    for (const char* size : {"opening", "1366x728", "1920x1080"})
        EXPECT_TRUE(QFileInfo::exists(kelb::test::galleryFolder() + "/gallery-sound-" + size + ".png"))
            << size;
}

TEST(FormGallery, EachFaultIsFoundAndNamed) {
    // One fault: spoil adds it to a fresh sound form, and kind and widget say which finding must
    // come of it.
    struct Case {
        const char* what;
        std::function<void(QDialog&)> spoil;
        FormFinding::Kind kind;
        QString widget;
    };
    const std::vector<Case> cases = {
        {"a label narrower than its text",
         [](QDialog& f) {
             auto* label = new QLabel("Avg Panel Depth for Edge Effect (m)", &f);
             label->setObjectName("lblDepth");
             // A maximum holds whatever width the layout offers, so the text stays cut even on the
             // largest size.
             label->setMaximumWidth(60);
             f.layout()->addWidget(label);
         },
         FormFinding::Kind::TextCut, "lblDepth"},
        {"a check box narrower than its text",
         [](QDialog& f) {
             auto* check = new QCheckBox("Suppress Invalid Elevation Message", &f);
             check->setObjectName("chkInv");
             check->setFixedWidth(50);
             f.layout()->addWidget(check);
         },
         FormFinding::Kind::TextCut, "chkInv"},
        {"a group narrower than its title",
         [](QDialog& f) {
             auto* group = new QGroupBox("Options for Dynamic Calculations", &f);
             group->setObjectName("grpDyn");
             group->setFixedWidth(40);
             f.layout()->addWidget(group);
         },
         FormFinding::Kind::TextCut, "grpDyn"},
        {"tabs wider than their bar",
         [](QDialog& f) {
             auto* tabs = new QTabWidget(&f);
             tabs->setObjectName("pcPages");
             for (const char* t : {"Final Deformation Results", "Dynamic Deformation Results", "Calculate"})
                 tabs->addTab(new QWidget(tabs), t);
             // The three captions together need far more than 200 pixels. The finding names the
             // tab widget's inner bar, which Qt itself calls qt_tabwidget_tabbar, hence the
             // two-step path in this case.
             tabs->setFixedWidth(200);
             f.layout()->addWidget(tabs);
         },
         FormFinding::Kind::TextCut, "pcPages/qt_tabwidget_tabbar"},
        {"a control at a fixed position",
         [](QDialog& f) {
             auto* b = new QPushButton("Help", &f);
             b->setObjectName("btnHelp");
             // The button is a child of the form but is never added to its layout, so it stays at
             // 5, 5 however the form is resized.
             b->setGeometry(5, 5, 80, 25);
         },
         FormFinding::Kind::NotInLayout, "btnHelp"},
        {"a control beyond its parent",
         [](QDialog& f) {
             auto* b = new QPushButton("Far", &f);
             b->setObjectName("btnFar");
             // At x = 4000 the button lies outside the form even when that is 1920 wide. It is in
             // no layout either, so this case may bring more than one kind of finding.
             b->setGeometry(4000, 5, 80, 25);
         },
         FormFinding::Kind::Outside, "btnFar"},
        {"two controls on each other",
         [](QDialog& f) {
             auto* panel = new QWidget(&f);
             panel->setObjectName("pnlBoth");
             // The panel has no layout and so asks for no room of its own; without this minimum
             // the form's layout could squeeze it flat and hide the labels.
             panel->setMinimumHeight(40);
             auto* a = new QLabel("A", panel);
             a->setObjectName("lblA");
             a->setGeometry(0, 0, 60, 20);
             auto* b = new QLabel("B", panel);
             // Label A covers x from 0 to 59 and this one from 30 to 89, so they share 30 pixels.
             // The finding is expected under the name of A, as B has none.
             b->setGeometry(30, 0, 60, 20);
             f.layout()->addWidget(panel);
         },
         FormFinding::Kind::Overlap, "pnlBoth/lblA"},
        {"a page taller than a laptop screen",
         [](QDialog& f) {
             auto* page = new QWidget(&f);
             page->setObjectName("pnlTall");
             // The layout passes this minimum up to the form, whose own minimum then exceeds the
             // 728 pixels of the laptop size. That is why the form is named and not the page.
             page->setMinimumHeight(900);
             f.layout()->addWidget(page);
         },
         FormFinding::Kind::MinimumTooLarge, "frmSound"},
        {"a window too narrow for its title",
         [](QDialog& f) {
             f.setWindowTitle("Calculations for Final and Dynamic Deformations");
             // A fixed size also stops the run from widening the window, so the title never gets
             // more than 200 pixels.
             f.setFixedSize(200, 300);
         },
         FormFinding::Kind::TitleCut, "frmSound"},
        {"two buttons underlining the same letter",
         [](QDialog& f) {
             // Both captions claim Alt+P, which makes the key ambiguous. The clash belongs to no
             // single button, so the form is named.
             for (const char* caption : {"&Plot X-Section", "&Print"})
                 f.layout()->addWidget(new QPushButton(caption, &f));
         },
         FormFinding::Kind::DeadAccelerator, "frmSound"},
        {"a button whose letter another control takes",
         [](QDialog& f) {
             f.layout()->addWidget(new QPushButton("Plot &X-Section", &f));
             // The shortcut takes the same Alt+X as the button's underlined letter. The form is
             // its parent and deletes it.
             new QShortcut(QKeySequence(Qt::ALT | Qt::Key_X), &f);
         },
         FormFinding::Kind::DeadAccelerator, "frmSound"},
        {"a window taller than the screen leaves it", [](QDialog& f) { f.setMinimumHeight(1200); },
         FormFinding::Kind::OffScreen, "frmSound"},
    };
    // Numbers the pictures from gallery-spoilt-1 upwards, so that no case overwrites those of
    // another.
    int n = 0;
    for (const Case& c : cases) {
        // A new form for each case keeps one fault from showing up in the findings of the next.
        auto form = soundForm();
        c.spoil(*form);
        const auto findings = kelb::test::runFormGallery(*form, QString("gallery-spoilt-%1").arg(++n));
        // Only the expected finding has to be there. Others are allowed, since one change can
        // break several rules at once.
        EXPECT_TRUE(has(findings, c.kind, c.widget))
            << c.what << ": expected " << kelb::test::kindName(c.kind).toStdString() << " of "
            << c.widget.toStdString() << ", found:\n"
            << kelb::test::describe(findings).toStdString();
    }
}

// The pages without tabs of their own are Calculate, Chart and tsNarrow, and only the last has a
// fault. A page goes by its object name if it has one, otherwise by its tab caption, so "Data"
// appears nowhere.
TEST(FormGallery, EveryPageOfNestedTabsIsLookedAtAndNamed) {
    auto form = soundForm();
    auto* outer = new QTabWidget(form.get());
    // Created without a parent; addTab makes it a page of the outer tabs, which then own it.
    auto* inner = new QTabWidget;
    inner->setObjectName("pcInner");
    auto* narrow = new QWidget;
    narrow->setObjectName("tsNarrow");
    auto* label = new QLabel("Horizontal Distance to Face Location (m)", narrow);
    label->setObjectName("lblDistance");
    label->setMaximumWidth(40);
    (new QVBoxLayout(narrow))->addWidget(label);
    inner->addTab(new QWidget, "Chart");
    inner->addTab(narrow, "Data");
    outer->addTab(new QWidget, "Calculate");
    outer->addTab(inner, "Results");
    form->layout()->addWidget(outer);
    const auto findings = kelb::test::runFormGalleryOnEveryPage(*form, "gallery-pages");
    // One cut label at three sizes (opening, 1366x728 and 1920x1080) makes three findings. A
    // fourth would mean that a sound page was blamed or the same page was looked at twice.
    ASSERT_EQ(findings.size(), 3u) << kelb::test::describe(findings).toStdString();
    EXPECT_TRUE(has(findings, FormFinding::Kind::TextCut, "tsNarrow/lblDistance"));
    // The size text carries the page's name in front, and the opening size comes first.
    EXPECT_EQ(findings.front().size, "tsNarrow opening");
    for (const char* page : {"Calculate", "Chart", "tsNarrow"})
        EXPECT_TRUE(
            QFileInfo::exists(kelb::test::galleryFolder() + "/gallery-pages-" + page + "-1366x728.png"))
            << page;
    // Going through the pages switches tabs, so the run must return to the one that was open.
    EXPECT_EQ(outer->currentIndex(), 0);
}

TEST(FormGallery, ControlsInsideAScrollAreaMayLieBeyondIt) {
    auto form = soundForm();
    auto* scroll = new QScrollArea(form.get());
    auto* page = new QWidget;
    // Larger than the 500 by 300 form, so part of the page lies out of view at the opening size.
    // Scrolling can reach it, so neither Outside nor a minimum that is too large may be reported.
    page->setMinimumSize(900, 600);
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel("Avg Panel Depth for Edge Effect (m)", page));
    l->addStretch();
    scroll->setWidget(page);
    form->layout()->addWidget(scroll);
    const auto findings = kelb::test::runFormGallery(*form, "gallery-scroll");
    EXPECT_TRUE(findings.empty()) << kelb::test::describe(findings).toStdString();
}

TEST(FormGallery, AWindowTooTallForTheLaptopScreenInItsFrameIsFound) {
    // Declared before the dialogs because it is their parent: locals are destroyed in reverse
    // order, so the dialogs on the stack go first and the window never tries to delete them.
    const auto laptop = kelb::test::mainWindowOnLaptop();
    ASSERT_TRUE(kelb::test::laptopScreen());
    EXPECT_EQ(laptop->screen(), kelb::test::laptopScreen());
    // Has to exist before the first show(), since it reports on the windows shown while it
    // watches.
    const kelb::test::ScreenWatch watch;
    QDialog fits(laptop.get());
    fits.setObjectName("dlgFits");
    fits.resize(1200, 728);
    fits.show();
    QDialog tall(laptop.get());
    tall.setObjectName("dlgTall");
    // Both dialogs are 1200 wide, so only the height tells them apart: 728 still fits the laptop
    // screen, 760 does not.
    tall.resize(1200, 760);
    tall.show();
    const auto findings = watch.findings();
    EXPECT_TRUE(has(findings, FormFinding::Kind::OffScreen, "dlgTall"))
        << kelb::test::describe(findings).toStdString();
    EXPECT_FALSE(has(findings, FormFinding::Kind::OffScreen, "dlgFits"))
        << kelb::test::describe(findings).toStdString();
    EXPECT_EQ(watch.windowsShown(), QStringList({"dlgFits", "dlgTall"}));
}

TEST(FormGallery, AnEditThatCutsItsTextIsFoundUnlessItMayScroll) {
    auto form = soundForm();
    auto* descr = new QLineEdit("Longwall 101, 2.5 m seam, retreating east", form.get());
    descr->setObjectName("dbDescr");
    // All three edits are 120 pixels wide, so the outcome depends on their text alone: the
    // description is cut, the path is cut too but exempt, and the short code fits.
    descr->setFixedWidth(120);
    auto* path = new QLineEdit("/home/engineer/Documents/MyKELB7/data/exports/longwall_101.xlsx", form.get());
    path->setObjectName("edtPath");
    path->setFixedWidth(120);
    auto* code = new QLineEdit("LW101", form.get());
    code->setObjectName("dbCode");
    code->setFixedWidth(120);
    // The casts give the braced list one element type; three QLineEdit pointers would not convert
    // to QWidget pointers by themselves.
    for (QWidget* w :
         {static_cast<QWidget*>(descr), static_cast<QWidget*>(path), static_cast<QWidget*>(code)})
        form->layout()->addWidget(w);
    form->show();
    // Layouts settle their geometry when events are processed, so a check made earlier would
    // measure widths that are not final.
    QApplication::processEvents();
    // The list names the edits that may scroll; path is left out of the findings because of it.
    const auto findings = kelb::test::checkEditsShowTheirText(*form, {path});
    EXPECT_TRUE(has(findings, FormFinding::Kind::TextCut, "dbDescr"))
        << kelb::test::describe(findings).toStdString();
    EXPECT_EQ(findings.size(), 1u) << kelb::test::describe(findings).toStdString();
    descr->setFixedWidth(400);
    QApplication::processEvents();
    EXPECT_TRUE(kelb::test::checkEditsShowTheirText(*form, {path}).empty());
}

namespace {

// A parcel list on \p form whose first row's description is long and second row's short.
QTableView* parcelList(QWidget& form) {
    // The form owns the model, because a view does not take ownership of the model it is given.
    auto* model = new QStandardItemModel(2, 2, &form);
    model->setHorizontalHeaderLabels({"Parcel Code", "Description"});
    model->setItem(0, 0, new QStandardItem("P1"));
    model->setItem(0, 1, new QStandardItem("Longwall 101, 2.5 m seam, retreating east"));
    model->setItem(1, 0, new QStandardItem("P2"));
    model->setItem(1, 1, new QStandardItem("Second panel"));
    auto* list = new QTableView(&form);
    list->setObjectName("cxParcels");
    list->setModel(model);
    return list;
}

} // namespace

TEST(FormGallery, AListThatCutsItsTextIsFoundWhateverItsRoom) {
    auto form = soundForm();
    auto* list = parcelList(*form);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setColumnWidth(0, 100);
    // With 100 pixels for the codes, at most 120 remain for the stretched description, too few for
    // the long text in the first row.
    list->setFixedWidth(220);
    form->layout()->addWidget(list);
    form->show();
    QApplication::processEvents();
    // Without room of its own the cut is no finding of the form's check, but it is one here.
    EXPECT_TRUE(kelb::test::checkForm(*form).empty());
    const auto findings = kelb::test::checkListsShowTheirTexts(*form);
    EXPECT_TRUE(has(findings, FormFinding::Kind::TextCut, "cxParcels"))
        << kelb::test::describe(findings).toStdString();
    EXPECT_EQ(findings.size(), 1u) << kelb::test::describe(findings).toStdString();
    // The check also accepts the list itself as its starting point and must then name the fault in
    // the same words.
    EXPECT_EQ(kelb::test::describe(kelb::test::checkListsShowTheirTexts(*list)),
              kelb::test::describe(findings));
    // The description now gets the 240 pixels added, which is enough for its longest text.
    list->setFixedWidth(460);
    QApplication::processEvents();
    EXPECT_TRUE(kelb::test::checkListsShowTheirTexts(*form).empty())
        << kelb::test::describe(kelb::test::checkListsShowTheirTexts(*form)).toStdString();
}

TEST(FormGallery, AListThatCutsItsTextWhileItHasRoomIsFound) {
    auto form = soundForm();
    auto* list = parcelList(*form);
    list->setFixedWidth(460);
    list->setColumnWidth(0, 100);
    // The columns take 200 of the 460 pixels, so the description is cut although there is unused
    // space beside it.
    list->setColumnWidth(1, 100);
    form->layout()->addWidget(list);
    form->show();
    QApplication::processEvents();
    auto findings = kelb::test::checkForm(*form);
    EXPECT_TRUE(has(findings, FormFinding::Kind::TextCut, "cxParcels"))
        << kelb::test::describe(findings).toStdString();
    // The last column takes the room the list has and shows its text whole.
    list->horizontalHeader()->setStretchLastSection(true);
    QApplication::processEvents();
    findings = kelb::test::checkForm(*form);
    EXPECT_TRUE(findings.empty()) << kelb::test::describe(findings).toStdString();
    // A list without room may cut a text: a wider window gives it the room.
    list->setFixedWidth(200);
    QApplication::processEvents();
    findings = kelb::test::checkForm(*form);
    EXPECT_TRUE(findings.empty()) << kelb::test::describe(findings).toStdString();
    // Room a column does not use is room too: a code column far wider than its codes.
    list->horizontalHeader()->setStretchLastSection(false);
    list->setFixedWidth(460);
    list->setColumnWidth(0, 330);
    // Stretching had to be switched off first, or the last column would ignore this width. The two
    // columns now take 430 of 460 pixels, so the unused room is inside the code column, where P1
    // and P2 need only a fraction of 330.
    list->setColumnWidth(1, 100);
    QApplication::processEvents();
    findings = kelb::test::checkForm(*form);
    EXPECT_TRUE(has(findings, FormFinding::Kind::TextCut, "cxParcels"))
        << kelb::test::describe(findings).toStdString();
}
