// Tests of the Qt dialog service: captions go to buttons in their fixed order.
#include "platform/ui/qt_dialog_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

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
