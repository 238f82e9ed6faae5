// The comparer's window and boxes in the gallery: the window with every page shown after a
// comparison of two real databases (logs, script and results filled), and its message and input
// boxes, each at its opening size, 1366 x 728 and 1920 x 1080 (a box of fixed size at its own).
#include "comparer/DataModCompare5.h"
#include "comparer/mb.h"
#include "comparer/uMain5.h"
#include "app/settings_core.h"
#include "platform/db/update_record.h"
#include "platform/ui/qt_dialog_service.h"
#include "tests/support/test_files.h"
#include "platform/paths/user_folders.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/form_gallery.h"
#include "tests/support/form_layout_checks.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using kelb::test::describe;

class DravikGalleryTest : public kelb::test::AppFormTest {
protected:
    void SetUp() override {
        AppFormTest::SetUp();
        if (HasFatalFailure())
            return;
        plat::paths::setDocumentsFolderOverride(home.filePath("Documents"));
        plat::paths::setConfigFolderOverride(home.filePath("config"));
        master = g().ExeDir + "KELB7_MASTER5.FDB";
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_MASTER5.FDB"), master));
        QFile::setPermissions(master, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Every box the comparer shows is looked at as it appears, then answered with its first
        // button. A box places its controls by its own pixel rules, at a fixed size worked out from
        // its texts and buttons, inside the bevel frame drawn behind them: so positions outside a
        // layout and the frame under the controls are its design; cut texts, controls outside the
        // box and controls over each other are not.
        dravik::setBoxRunner([this](QDialog& box) {
            const QString name = QStringLiteral("%1-%2").arg(boxPictures).arg(++boxes);
            if (auto* label = box.findChild<QLabel*>(QStringLiteral("lblMessage")))
                shown.push_back({label->text(), box.geometry(), label->geometry()});
            for (const kelb::test::FormFinding& f : kelb::test::runFormGallery(box, name)) {
                const bool design = f.kind == kelb::test::FormFinding::Kind::NotInLayout ||
                                    (f.kind == kelb::test::FormFinding::Kind::Overlap &&
                                     f.widget.endsWith(QStringLiteral("/Bevel")));
                if (!design)
                    boxFindings << name + QStringLiteral(": ") + describe({f});
            }
            return 1;
        });
    }
    void TearDown() override {
        dravik::setBoxRunner({});
        plat::paths::clearDocumentsFolderOverride();
        plat::paths::clearConfigFolderOverride();
        AppFormTest::TearDown();
    }

    QString master;
    dravik::TDataMod5 dataModule;
    kelb::test::GalleryLog gallery;
    int boxes = 0;
    /// The pictures' names of the boxes: this, "-" and the box's number.
    QString boxPictures = QStringLiteral("dravik-box");
    QStringList boxFindings;
    /// Each message box as it was about to show: its text, where it is and where its text is.
    struct Shown {
        QString text;
        QRect box;
        QRect label;
    };
    std::vector<Shown> shown;
};

TEST_F(DravikGalleryTest, TheWindowWithEveryPageAfterAComparison) {
    // An older target: a column and a table fewer than the master.
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    exec("DROP TABLE VERSION_DB");
    db().disconnect();
    auto window =
        std::make_unique<dravik::TfrmMain>(dataModule, QStringList{"-showinput", "-debug"}, g().ExeDir);
    window->show();
    QCoreApplication::processEvents();
    window->Timer1->stop();
    window->fnDatabaseMaster->setText(master);
    window->fnDatabaseTarget->setText(dbPath);
    window->BtnExtract->click();
    window->BtnCompare->click();
    gallery.look(*window, "dravik");
    EXPECT_TRUE(gallery.failures().isEmpty()) << gallery.failures().toStdString();
    EXPECT_TRUE(boxFindings.isEmpty()) << boxFindings.join("\n").toStdString();
    window->close();
}

TEST_F(DravikGalleryTest, ItsMessageAndInputBoxes) {
    // The button sets and icons of the type flags, a long text, custom buttons, and the input box.
    for (const int flags : {0, 1, 2, 3, 4, 5, 16, 32 + 4, 48 + 1, 64})
        dravik::ShowMsgBox(QStringLiteral("The update script was executed."), QStringLiteral("Dravik"), true,
                           flags);
    dravik::ShowMsgBox(QStringLiteral("Error: the target schema was read from a script file; a script read "
                                      "from a file is never run on a database. Choose the target database "
                                      "and compare again.\nNothing was changed."),
                       QStringLiteral("Dravik"), true, 16);
    QString answer;
    dravik::ShowInputBox(QStringLiteral("Password of the target database"), QStringLiteral("Dravik"),
                         QString(), answer);
    EXPECT_EQ(boxes, 12);
    EXPECT_TRUE(boxFindings.isEmpty()) << boxFindings.join("\n").toStdString();
}

TEST_F(DravikGalleryTest, TheWindowOpensInsideALaptopScreen) {
    db().disconnect();
    const kelb::test::ScreenWatch watch;
    auto window =
        std::make_unique<dravik::TfrmMain>(dataModule, QStringList{"-showinput", "-debug"}, g().ExeDir);
    kelb::test::placeOnLaptop(*window);
    window->show();
    QCoreApplication::processEvents();
    window->Timer1->stop();
    ASSERT_EQ(window->screen(), kelb::test::laptopScreen());
    const auto found = watch.findings();
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    EXPECT_TRUE(watch.windowsShown().contains(window->objectName()));
    window->close();
}

// The question after an interrupted update names the target and a backup path: on a laptop its text
// wraps as kelb7's message box wraps the same text, and the box lies inside the laptop's screen,
// where its window is.
TEST_F(DravikGalleryTest, TheInterruptedUpdateQuestionWrapsInsideALaptopScreen) {
    db().disconnect();
    const QString backupFolder = home.filePath("Documents") + "/MyKELB7/backup";
    QDir().mkpath(backupFolder);
    const QString backup = backupFolder + "/KELB7_before_update_20250301101500.gbak";
    kelb::test::writeFile(backup, "backup");
    const plat::db::UpdateRecord record =
        plat::db::beginUpdateRecord(dbPath, backup, QDateTime(QDate(2025, 3, 1), QTime(10, 15, 2)));
    const QString text = plat::db::interruptedUpdateMessage(record);
    const QString ini = g().TempDir + "KELB7Comp.Ini";
    kelb::WriteComparerIni(ini, master, dbPath);

    QScreen* laptop = kelb::test::laptopScreen();
    ASSERT_NE(laptop, nullptr);
    boxPictures = QStringLiteral("dravik-laptop-box");
    auto window = std::make_unique<dravik::TfrmMain>(dataModule, kelb::ComparerArguments(ini), g().ExeDir);
    kelb::test::placeOnLaptop(*window);
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    window->Timer1->stop();
    window->Timer1Timer();
    ASSERT_FALSE(shown.empty());
    const Shown& question = shown.front();
    ASSERT_EQ(question.text, text);
    EXPECT_TRUE(laptop->availableGeometry().contains(question.box))
        << question.box.x() << "," << question.box.y() << " " << question.box.width() << "x"
        << question.box.height();
    EXPECT_TRUE(boxFindings.isEmpty()) << boxFindings.join("\n").toStdString();

    // kelb7's box, on the same screen, with the same text.
    QWidget owner;
    owner.setScreen(laptop);
    owner.move(laptop->availableGeometry().topLeft());
    const auto kelb7 = plat::ui::makeMessageBox(text, plat::ui::MessageType::Warning,
                                                plat::ui::DialogButton::Yes | plat::ui::DialogButton::No,
                                                {"Run the update again", "Restore the backup"}, {}, &owner);
    kelb7->show();
    QCoreApplication::processEvents();
    const auto* kelb7Label = kelb7->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(kelb7Label, nullptr);
    const int lineHeight = question.label.height() / std::max(1, int(text.count('\n')) + 1);
    EXPECT_GE(question.label.height(), kelb7Label->height() - lineHeight / 2);
    EXPECT_LE(std::abs(question.label.width() - kelb7Label->width()), 60)
        << question.label.width() << " against " << kelb7Label->width();
    kelb7->hide();
}

} // namespace
