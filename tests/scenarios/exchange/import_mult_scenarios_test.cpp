// The multi-scenario import form headless: picking files, importing each with its own messages, and an end
// message that counts only what was imported.
#include "scenarios/exchange/import_mult_scenarios.h"

#include "scenarios/exchange/import_mult_scenarios_core.h"
#include "tests/scenarios/exchange/krel_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Drives the form that imports several scenario files in one go, with its dialogs answered from a
// queue. Set-up points the user folder at the test's own folder; this has to come before open()
// builds the form, which shows that folder as soon as it opens. The longest test exports two
// scenarios, picks them together with two files that cannot be imported, and follows the picks
// through the memo to the end message and the database.
class ImportMultScenariosTest : public kelb::test::KrelTest {
protected:
    void SetUp() override {
        KrelTest::SetUp();
        g().UserDir = files.path() + "/";
    }
    std::unique_ptr<TfrmImportMultScenarios> open() {
        auto form = std::make_unique<TfrmImportMultScenarios>(*context);
        form->show();
        // Handles the events that show() has posted, so a test starts from a form that has
        // finished opening.
        QApplication::processEvents();
        return form;
    }
};

} // namespace

TEST_F(ImportMultScenariosTest, AnEmptyListSaysSoAndNothingElse) {
    auto form = open();
    EXPECT_EQ(form->edtImportFolder->text(), g().UserDir);
    form->btnExportSelected->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgFilesNotSelected});
}

TEST_F(ImportMultScenariosTest, EachFileIsImportedAndTheEndMessageCountsOnlyTheImportedOnes) {
    const int a = addRichScenario("A", 0, 0);
    const int b = addRichScenario("B", 1, 1);
    kelb::krel::exportScenarioFile(db(), a, files.filePath("a.kelb"));
    kelb::krel::exportScenarioFile(db(), b, files.filePath("b.kelb"));
    kelb::test::writeFile(files.filePath("notes.kelb"), "some notes\r\n");
    // The last argument is the project's units: they must match those of the exported scenarios,
    // or both imports would be refused.
    const int target = addProject("TARGET", 1, 1);
    g().CurrentProjectID = target;

    auto form = open();
    // The two files that fail stand between the two good ones, so b.kelb arrives only if a failure
    // does not stop the run.
    const QStringList picked{files.filePath("a.kelb"), files.filePath("notes.kelb"),
                             files.filePath("gone.kelb"), files.filePath("b.kelb")};
    dialogs.queuePaths(picked);
    form->btnSelectExportFolder->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, kelb::kImportFilesTitle);
    EXPECT_EQ(dialogs.shown()[0].text, files.path() + "/");
    EXPECT_EQ(form->Memo1->toPlainText().split('\n'), picked);

    dialogs.clear();
    form->btnExportSelected->click();
    const QStringList texts = dialogs.texts();
    ASSERT_FALSE(texts.isEmpty());
    // Each file's own messages, then the count of the files really imported and the others' names.
    EXPECT_TRUE(texts.contains(kelb::krel::kMsgNotScenarioFile));
    EXPECT_EQ(texts.last(), "A total of 2 were imported\r\n\r\nNot imported:\r\n" +
                                files.filePath("notes.kelb") + "\r\n" + files.filePath("gone.kelb"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCENARIOS where SC_PR_ID = %1").arg(target)), 2);
    // The last line stays selected.
    EXPECT_EQ(form->Memo1->textCursor().selectedText(), files.filePath("b.kelb"));
}

TEST_F(ImportMultScenariosTest, SelectMemoLineSelectsOneWholeLine) {
    auto form = open();
    form->Memo1->setPlainText("first\nsecond line\nthird");
    form->SelectMemoLine(form->Memo1, 1);
    EXPECT_EQ(form->Memo1->textCursor().selectedText(), "second line");
    // Lines count from 0, so three lines end at index 2; index 3 is out of range and leaves the
    // earlier selection alone.
    form->SelectMemoLine(form->Memo1, 3);
    EXPECT_EQ(form->Memo1->textCursor().selectedText(), "second line");
    form->Memo1KeyPress();
    // A key press selects the whole memo. Qt's selectedText() separates lines with U+2029, not
    // with a newline.
    EXPECT_EQ(form->Memo1->textCursor().selectedText(), QString("first\u2029second line\u2029third"));
}
