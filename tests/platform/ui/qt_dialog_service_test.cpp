// Tests of the Qt dialog service: captions go to buttons in their fixed order; file dialogs start
// in a folder of the user's, not wherever the program was started from.
#include "platform/ui/qt_dialog_service.h"
#include "platform/paths/user_folders.h"
#include "tests/support/form_gallery.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using plat::ui::DialogButton;

namespace {

// Clicks the button captioned `caption` in the modal box once it is shown; records all captions.
void clickWhenShown(const QString& caption, QStringList* captions) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) {
            captions->append(b->text());
            if (b->text() == caption)
                b->click();
        }
    });
}

} // namespace

TEST(QtDialogService, CustomCaptionsFollowTheButtonOrder) {
    plat::ui::QtDialogService dialogs;
    QStringList captions;
    clickWhenShown("Overwrite", &captions);
    const DialogButton answer = dialogs.messageDialog(
        "File exists", plat::ui::MessageType::Confirmation,
        DialogButton::Cancel | DialogButton::Yes | DialogButton::No, {"Overwrite", "Keep"});
    EXPECT_EQ(answer, DialogButton::Yes);
    captions.sort();
    EXPECT_EQ(captions, QStringList({"Cancel", "Keep", "Overwrite"}));
}

TEST(QtDialogService, AskYesNoAnswersNo) {
    plat::ui::QtDialogService dialogs;
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Location of Database not found. Creating an empty Database");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(dialogs.askYesNo("Location of Database not found. Creating an empty Database"));
}

namespace {

/// The folder the file dialog shows once it is up; the dialog is then cancelled, or answered with
/// \p answer (a file name in the shown folder) when given.
void readFolderWhenShown(QString* folder, const QString& answer = {}) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *folder = dialog->directory().absolutePath();
        if (answer.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(dialog->directory().filePath(answer));
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

} // namespace

TEST(QtDialogService, AFileDialogWithoutAFolderStartsInTheDocumentsThenWhereTheUserWentLast) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    ASSERT_TRUE(QDir(home.path()).mkpath("exports"));
    plat::paths::setDocumentsFolderOverride(home.filePath("Documents"));
    // Not the documents: where the program happened to be started from.
    const QString started = QDir::currentPath();
    QDir::setCurrent(home.filePath("exports"));
    plat::ui::QtDialogService dialogs;
    QString shown;
    readFolderWhenShown(&shown);
    EXPECT_TRUE(dialogs.saveFileName("Export to CSV", "", "CSV files (*.csv)").isEmpty());
    EXPECT_EQ(shown, home.filePath("Documents"));

    // A file chosen in another folder makes that folder the next start.
    QDir::setCurrent(started);
    const QString other = home.filePath("exports");
    readFolderWhenShown(&shown, "grid.csv");
    EXPECT_EQ(dialogs.saveFileName("Export to CSV", other, "CSV files (*.csv)"), other + "/grid.csv");
    readFolderWhenShown(&shown);
    dialogs.openFileName("Import", "", "CSV files (*.csv)");
    EXPECT_EQ(shown, other);
    // A proposed name without a folder is proposed in that start folder.
    readFolderWhenShown(&shown);
    dialogs.saveFileName("Export", "Alpha.kelb", "Krel files (*.kelb)");
    EXPECT_EQ(shown, other);
    plat::paths::clearDocumentsFolderOverride();
}

TEST(QtDialogService, ABoxWithAShortTextIsWideEnoughForItsWholeTitle) {
    struct Case {
        const char* what;
        std::function<void(plat::ui::QtDialogService&)> show;
    };
    const std::vector<Case> cases = {
        {"message", [](plat::ui::QtDialogService& d) { d.showMessage("Procedure Aborted."); }},
        {"error", [](plat::ui::QtDialogService& d) { d.showError("No."); }},
        {"question",
         [](plat::ui::QtDialogService& d) {
             d.messageDialog("OK?", plat::ui::MessageType::Confirmation,
                             DialogButton::Yes | DialogButton::No);
         }},
        {"own title",
         [](plat::ui::QtDialogService& d) {
             d.messageDialog("Done.", plat::ui::MessageType::Custom, int(DialogButton::OK), {},
                             "Export Grid Points to Tolvane Grid File");
         }},
    };
    const QString program = QApplication::applicationName();
    QApplication::setApplicationName("KELB7");
    for (const Case& c : cases) {
        plat::ui::QtDialogService dialogs;
        std::vector<kelb::test::FormFinding> findings;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = true;
            findings = kelb::test::checkForm(*box);
            box->buttons().front()->click();
        });
        c.show(dialogs);
        EXPECT_TRUE(shown) << c.what;
        EXPECT_TRUE(findings.empty()) << c.what << ":\n" << kelb::test::describe(findings).toStdString();
    }
    QApplication::setApplicationName(program);
}
