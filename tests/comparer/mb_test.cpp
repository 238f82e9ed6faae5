// Tests of the comparer's message and input boxes: the buttons each type flag gives, their captions, results,
// rows and default, and the input box's lists and result.
#include "comparer/mb.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

/// What a shown box held; the runner presses the button a test names (by caption), or none.
struct Box {
    QString caption;
    QString text;
    QStringList buttons;
    // Runs parallel to buttons: the same index means the same button.
    QList<QRect> geometry;
    // The caption of the default button, taken from isDefault and not from the keyboard focus. It
    // stays empty if no button is the default.
    QString focused;
    // Tells whether the box has an imgIcon label at all, not what picture it holds.
    bool icon = false;
    QSize size;
};

// Replaces the showing of a box with a runner that records the box and then answers it, so no test
// waits for a user. A test sets press or drive before it calls the box function, and afterwards
// reads boxes, which holds one entry for each box in the order shown.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The runner's return value stands for the box's result. It captures this, so it must not
        // outlive the fixture.
        dravik::setBoxRunner([this](QDialog& d) {
            Box b;
            b.caption = d.windowTitle();
            if (auto* label = d.findChild<QLabel*>("lblMessage"))
                b.text = label->text();
            b.icon = d.findChild<QLabel*>("imgIcon") != nullptr;
            // Buttons are named Button1, Button2 and so on; the first missing number ends the
            // loop, so a gap would hide the buttons after it.
            for (int i = 1;; ++i) {
                auto* button = d.findChild<QPushButton*>(QString("Button%1").arg(i));
                if (!button)
                    break;
                b.buttons << button->text();
                b.geometry << button->geometry();
                if (button->isDefault())
                    b.focused = button->text();
            }
            b.size = d.size();
            // Recorded before any click, so the entry shows the box as it opened.
            boxes.push_back(b);
            // A drive function takes over completely; press is then ignored.
            if (drive)
                return drive(d);
            if (!press.isEmpty())
                for (auto* button : d.findChildren<QPushButton*>())
                    if (button->text() == press)
                        button->click();
            // A QDialog's result is 0 until something finishes it, so a box with no button pressed
            // answers 0.
            return d.result();
        });
    }
    // An empty runner takes out the lambda, which points into this fixture.
    void TearDown() override { dravik::setBoxRunner({}); }

    std::vector<Box> boxes;
    // Must match the whole caption, "&" included. Empty means no button is pressed.
    QString press;
    std::function<int(QDialog&)> drive;
};

TEST_F(BoxTest, TypeFlagsChooseTheButtonsTheirCaptionsResultsAndDefault) {
    struct Case {
        int flags;
        QStringList buttons;
        QString pressed;
        int result;
        QString focused;
        bool icon;
    };
    // The flags are sums. The low part picks the button set, 16, 32 and 64 bring an icon, and 256,
    // 512 and 768 move the default along the row. So 36 is 32 + 4: Ja and Nei with an icon, the
    // first being the default. With 2 + 512 the third button, Ignorere, is the default; with 3 +
    // 768 it is the last of the three.
    const Case cases[] = {
        {0, {"&OK"}, "&OK", dravik::mrOk, "&OK", false},
        {1, {"&OK", "&Avbryt"}, "&Avbryt", dravik::mrCancel, "&OK", false},
        {2 + 256,
         {"&Avbryt", "&Nytt forsøk", "Ignorere"},
         "Ignorere",
         dravik::mrIgnore,
         "&Nytt forsøk",
         false},
        {2 + 512, {"&Avbryt", "&Nytt forsøk", "Ignorere"}, "&Avbryt", dravik::mrAbort, "Ignorere", false},
        {3 + 768, {"&Ja", "&Nei", "&Avbryt"}, "&Nei", dravik::mrNo, "&Avbryt", false},
        {36, {"&Ja", "&Nei"}, "&Ja", dravik::mrYes, "&Ja", true},
        {5 + 16 + 65536, {"&Nytt forsøk", "&Avbryt"}, "&Nytt forsøk", dravik::mrRetry, "&Nytt forsøk", true},
        {4 + 64 + 256, {"&Ja", "&Nei"}, "&Nei", dravik::mrNo, "&Nei", true},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that index 0 is the box just shown.
        boxes.clear();
        press = c.pressed;
        EXPECT_EQ(dravik::ShowMsgBox("Text", "Caption", true, c.flags), c.result) << c.flags;
        ASSERT_EQ(boxes.size(), 1u) << c.flags;
        EXPECT_EQ(boxes[0].buttons, c.buttons) << c.flags;
        EXPECT_EQ(boxes[0].focused, c.focused) << c.flags;
        EXPECT_EQ(boxes[0].icon, c.icon) << c.flags;
        EXPECT_EQ(boxes[0].caption, "Caption");
        EXPECT_EQ(boxes[0].text, "Text");
    }
}

TEST_F(BoxTest, AnUnknownButtonSetShowsNothing) {
    EXPECT_EQ(dravik::ShowMsgBox("Text", "Caption", false, 7), 0);
    // An icon flag does not rescue a button set that does not exist.
    EXPECT_EQ(dravik::ShowMsgBox("Text", "Caption", false, 6 + 32), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BoxTest, ButtonsSitSideBySideCentredUnderALongText) {
    // One word of 200 characters, with no space at which a line could break.
    const QString text(200, QChar('x'));
    dravik::ShowMsgBox(text, "C", true, 36);
    ASSERT_EQ(boxes.size(), 1u);
    const Box& b = boxes[0];
    ASSERT_EQ(b.geometry.size(), 2);
    EXPECT_EQ(b.geometry[0].top(), b.geometry[1].top());
    EXPECT_LT(b.geometry[0].right(), b.geometry[1].left());
    // Centred: the gaps to the left and right edges differ by little.
    const int left = b.geometry[0].left();
    // QRect::right() is left + width - 1, so this gap comes out one pixel too large: a button at
    // 100, 80 wide, in a box 280 wide gives 280 - 179 = 101 against 100 on the left. The tolerance
    // below absorbs it.
    const int right = b.size.width() - b.geometry[1].right();
    EXPECT_LT(std::abs(left - right), b.geometry[0].height() * 2) << left << " " << right;
    EXPECT_GT(b.size.width(), b.geometry[1].right());
    EXPECT_GT(b.size.height(), b.geometry[1].bottom());
}

TEST_F(BoxTest, CustomButtonsAnswerTenPlusTheirPositionInRows) {
    // Counts rows as the number of different top edges, so buttons of one row must share exactly
    // the same top.
    const auto rows = [](const Box& b) {
        QList<int> tops;
        for (const QRect& r : b.geometry)
            if (!tops.contains(r.top()))
                tops << r.top();
        return tops.size();
    };
    press = "C";
    // C is the third button, so the answer is 10 + 3 = 13.
    EXPECT_EQ(dravik::BuildMsgBox("Four", "Cap", "", 0, QPixmap(), {"A", "B", "C", "D"}), 13);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(rows(boxes[0]), 2);
    EXPECT_EQ(boxes[0].geometry[0].top(), boxes[0].geometry[1].top());
    // The third button starts the second row, directly under the first: four buttons make two rows
    // of two.
    EXPECT_EQ(boxes[0].geometry[0].left(), boxes[0].geometry[2].left());

    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QString("B%1").arg(i);
    press = "B10";
    // The last argument, 2, makes the second button the default, and B10 answers 10 + 10 = 20.
    EXPECT_EQ(dravik::BuildMsgBox("Ten", "Cap", "", 0, QPixmap(), ten, {}, true,
                                  dravik::BoxPosition::ScreenCenter, false, false, QColor(), 2),
              20);
    // The list is not cleared between the calls of this test, so each new box is found at the next
    // index.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(rows(boxes[1]), 3); // 4 + 4 + 2
    EXPECT_EQ(boxes[1].focused, "B2");
    press = "B5";
    dravik::BuildMsgBox("Five", "Cap", "", 0, QPixmap(), ten.mid(0, 5));
    EXPECT_EQ(rows(boxes[2]), 2); // 3 + 2
    press.clear();
    // Custom answers begin at 11, so 0 cannot be mistaken for a button.
    EXPECT_EQ(dravik::BuildMsgBox("none pressed", "Cap", "", 0, QPixmap(), {"A"}), 0);
}

TEST_F(BoxTest, InputBoxListsDefaultsAndResults) {
    QString result;
    // Two prompts, two defaults: each edit its own; OK joins them with a line feed.
    drive = [](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("edtInput1")->text(), "one");
        EXPECT_EQ(d.findChild<QLineEdit*>("edtInput2")->text(), "two");
        EXPECT_EQ(d.findChild<QLabel*>("lblPrompt2")->text(), "Second");
        d.findChild<QLineEdit*>("edtInput2")->setText("changed");
        d.findChild<QPushButton*>("btnOK")->click();
        return d.result();
    };
    // The leading "|" makes the prompt text a list, First and Second. The defaults need no leading
    // "|" and are matched to the prompts by position.
    dravik::ShowInputBox("|First|Second", "Cap", "one|two", result);
    EXPECT_EQ(result, QString("one") + QChar(10) + "changed");

    // One prompt: the whole defaults text, "|" included.
    drive = [](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>("edtInput1")->text(), "a|b");
        EXPECT_EQ(d.findChildren<QLineEdit*>().size(), 1);
        d.findChild<QPushButton*>("btnOK")->click();
        return d.result();
    };
    dravik::ShowInputBox("Only", "Cap", "a|b", result);
    EXPECT_EQ(result, "a|b");

    // Cancelled: empty.
    drive = [](QDialog& d) {
        d.findChild<QPushButton*>("btnCancel")->click();
        return d.result();
    };
    // A value left from before, so the check shows that cancelling empties the result and does not
    // just leave it alone.
    result = "stale";
    dravik::ShowInputBox("Only", "Cap", "x", result);
    EXPECT_EQ(result, "");

    // Check items: a leading character 1 starts checked; their states follow a carriage return.
    drive = [](QDialog& d) {
        EXPECT_TRUE(d.findChild<QCheckBox*>("chkItem1")->isChecked());
        EXPECT_EQ(d.findChild<QCheckBox*>("chkItem1")->text(), "Keep");
        EXPECT_FALSE(d.findChild<QCheckBox*>("chkItem2")->isChecked());
        d.findChild<QPushButton*>("btnOK")->click();
        return d.result();
    };
    // The mark is the character with code 1, not the digit "1". It stands before Keep only, so
    // Drop starts unchecked.
    dravik::BuildInputBox("Name", "Cap", "n", result, 170, {}, {}, false, dravik::BoxPosition::ScreenCenter,
                          {}, {}, {}, {}, QString(QChar(1)) + "Keep|Drop", "*");
    // One digit for each item in list order: Keep checked gives 1, Drop unchecked gives 0.
    EXPECT_EQ(result, QString("n") + QChar(13) + "10");

    // Neither prompts nor check items: nothing is shown.
    drive = [](QDialog&) -> int {
        // Reaching the runner at all is the failure. ADD_FAILURE is used because FAIL returns
        // without a value, which this lambda cannot do.
        ADD_FAILURE() << "shown";
        return 0;
    };
    dravik::ShowInputBox("", "Cap", "", result);
    // The result still held the text and check states of the box before, so an empty string shows
    // that it was overwritten.
    EXPECT_EQ(result, "");
}

} // namespace
