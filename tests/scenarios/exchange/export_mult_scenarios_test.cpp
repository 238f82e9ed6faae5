// The multi-scenario export form headless: its list, search, colours, file names and memo lines.
#include "scenarios/exchange/export_mult_scenarios.h"

#include "app/grid_models.h"
#include "scenarios/exchange/export_mult_scenarios_core.h"
#include "tests/scenarios/exchange/krel_fixture.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

using kelb::ExportNaming;

namespace {

// Points the user directory at the fixture's file folder, which the form then offers as its export
// folder, so a test that leaves the folder alone exports there.
class ExportMultScenariosTest : public kelb::test::KrelTest {
protected:
    void SetUp() override {
        KrelTest::SetUp();
        g().UserDir = files.path() + "/";
    }
    // Shows the form and lets pending events run before returning it, so the tests see it as a
    // user would. With the default empty link the form still writes the files itself; a test
    // passes its own link to watch or replace the writing.
    std::unique_ptr<TfrmExportMultScenarios> open(kelb::ScenarioExchangeLink link = {}) {
        auto form = std::make_unique<TfrmExportMultScenarios>(*context, std::move(link));
        form->show();
        QApplication::processEvents();
        return form;
    }
    QStringList listed(TfrmExportMultScenarios& form) {
        QStringList out;
        for (int r = 0; r < form.cxGrid1->model()->rowCount(); ++r)
            out << form.cxGrid1->model()->index(r, 0).data().toString().trimmed();
        return out;
    }
    QStringList memo(TfrmExportMultScenarios& form) {
        return form.Memo1->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

// Characters unfit for a file name become "_", which can make different codes equal, so later ones
// get a number.
TEST(ExportMultScenariosCore, FileNamesFromCodesOrNumbersNeverCollide) {
    EXPECT_EQ(kelb::exportFileBases({"A.1", "B"}, ExportNaming::ScenarioCode), (QStringList{"A_1", "B"}));
    // "A.1" becomes A_1, so the code A_1 must move on to A_1_2. Names differing only in case also
    // collide, which sends a_1 to a_1_3. The four characters "/../" turn into four underscores,
    // and an empty code still yields a name.
    EXPECT_EQ(kelb::exportFileBases({"A.1", "A_1", "a_1", "x/../y", "..", ""}, ExportNaming::ScenarioCode),
              (QStringList{"A_1", "A_1_2", "a_1_3", "x____y", "__", "_"}));
    EXPECT_EQ(kelb::exportFileBases({"a", "b", "c", "d", "e"}, ExportNaming::Numbered),
              (QStringList{"Scenario1", "Scenario2", "Scenario3", "Scenario4", "Scenario5"}));
    // The number is padded to the width of the count: 5 names need one digit, 12 need two, so the
    // files also sort in list order.
    const QStringList twelve = kelb::exportFileBases(QStringList(12, "x"), ExportNaming::Numbered);
    EXPECT_EQ(twelve.first(), "Scenario01");
    EXPECT_EQ(twelve.last(), "Scenario12");
}

TEST_F(ExportMultScenariosTest, ShowsTheProjectsScenariosAllSelected) {
    // B is added first and as inactive, so the list below proves ordering by code and the colour
    // check has a red row.
    addScenario("B", 0, 0, 0);
    addScenario("A", 0, 0);
    const int other = addProject("OTHER");
    // A scenario of another project, which must not appear in the list.
    exec(QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE) values (%1, 'ELSEWHERE')").arg(other));
    auto form = open();
    EXPECT_EQ(listed(*form), (QStringList{"A", "B"}));
    EXPECT_EQ(form->cxGrid1->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(form->edtExportFolder->text(), g().UserDir);
    EXPECT_TRUE(form->rbUseScenarioName->isChecked());
    // The count tells the rows listed here, whatever the editor that opened the form lists.
    EXPECT_EQ(form->lblCountSC1->text(), "2");
    // Active green, inactive red.
    const QModelIndex a = form->cxGrid1->model()->index(0, 1), b = form->cxGrid1->model()->index(1, 1);
    // Only column 1 is coloured: row 0 is the active A, row 1 the inactive B, and column 0 has no
    // background.
    EXPECT_EQ(form->activeColours->colours(a, false).background, QColor(0, 128, 0));
    EXPECT_EQ(form->activeColours->colours(b, false).background, QColor(255, 0, 0));
    EXPECT_FALSE(form->activeColours->colours(form->cxGrid1->model()->index(0, 0), false).background);

    // The search holds any part of the code, in any case; "%" is no wildcard.
    addScenario("C%D", 0, 0);
    form->Edit2->setText("b");
    EXPECT_EQ(listed(*form), QStringList{"B"});
    EXPECT_EQ(form->lblCountSC1->text(), "1");
    // As a LIKE wildcard "%" would match all three codes; taken literally it finds only C%D.
    form->Edit2->setText("%");
    EXPECT_EQ(listed(*form), QStringList{"C%D"});
    form->Edit2->clear();
    // C%D was added after the form opened, so the list is read again from the database and not
    // merely filtered from the rows first loaded.
    EXPECT_EQ(listed(*form), (QStringList{"A", "B", "C%D"}));
    EXPECT_EQ(form->lblCountSC1->text(), "3");
}

// The scenarios are created as S3, S1, S2 but numbered in the list's order by code, so Scenario1
// is S1 with ids[1] and Scenario3 is S3 with ids[0].
TEST_F(ExportMultScenariosTest, NumberedExportWritesEveryChosenScenario) {
    QList<int> ids;
    for (const char* code : {"S3", "S1", "S2"})
        ids << addRichScenario(code, 0, 1);
    auto form = open();
    form->rbConsecutiveNumbering->setChecked(true);
    form->btnExportSelected->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"A total of 3 KELB Scenario file have been saved to an ASCII File"});
    EXPECT_EQ(memo(*form), (QStringList{QStringLiteral("Exported S1 as Scenario1 (%1)").arg(ids[1]),
                                        QStringLiteral("Exported S2 as Scenario2 (%1)").arg(ids[2]),
                                        QStringLiteral("Exported S3 as Scenario3 (%1)").arg(ids[0])}));
    for (const char* f : {"Scenario1.kelb", "Scenario2.kelb", "Scenario3.kelb", "Scenario1_1.map"})
        EXPECT_TRUE(QFile::exists(files.filePath(f))) << f;
    // Looks inside the file, since the names alone would not show whether number and scenario
    // match.
    EXPECT_TRUE(fileLines(files.filePath("Scenario2.kelb")).contains("WideString;SC_CODE;S2"));
}

// Both codes reduce to A_1, so the second export goes to A_1_2. The old file is deleted once,
// before the first export; were the names not kept apart, the second would replace the first one's
// file.
TEST_F(ExportMultScenariosTest, NamedExportReplacesAnOldFileAndKeepsCollidingNamesApart) {
    const int a = addScenario("A.1", 0, 0);
    const int b = addScenario("A_1", 0, 0);
    kelb::test::writeFile(files.filePath("A_1.kelb"), "old");
    int calls = 0;
    // The link's function does the writing here and is asked for no message per scenario; the form
    // still deletes the old file and fills the memo itself.
    auto form = open({[&](int id, const QString& file, bool message) {
                          ++calls;
                          EXPECT_FALSE(message);
                          kelb::krel::exportScenarioFile(db(), id, file);
                          return true;
                      },
                      {}});
    form->btnExportSelected->click();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(memo(*form), (QStringList{"File Deleted: " + files.filePath("A_1.kelb"),
                                        QStringLiteral("Exported A.1 as A_1 (%1)").arg(a),
                                        QStringLiteral("Exported A_1 as A_1_2 (%1)").arg(b)}));
    EXPECT_TRUE(fileLines(files.filePath("A_1.kelb")).contains("WideString;SC_CODE;A.1"));
    EXPECT_TRUE(fileLines(files.filePath("A_1_2.kelb")).contains("WideString;SC_CODE;A_1"));
}

// Tries to close the form from inside the link's export function, that is, while the run is in
// progress, and then checks that the same key works once it is over.
TEST_F(ExportMultScenariosTest, KeepsItsFormWhileTheExportRunsAndClosesAfterIt) {
    const int id = addScenario("A", 0, 0);
    // Every way the user can close the form, tried from inside the run; one that hid it is noted.
    const std::vector<std::pair<QString, std::function<void(QDialog&)>>> ways{
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"reject", [](QDialog& d) { d.reject(); }},
        {"close", [](QDialog& d) { d.close(); }},
    };
    // The link needs the form before the form exists, so it captures this pointer by reference; it
    // is set after open() and before the export starts.
    QDialog* running = nullptr;
    QStringList closedBy;
    auto form = open({[&](int scenario, const QString& file, bool) {
                          for (const auto& [name, attempt] : ways) {
                              attempt(*running);
                              if (!running->isVisible()) {
                                  closedBy << name;
                                  // Shown again so that the next way is tried on a visible form
                                  // and is not blamed for the previous one.
                                  running->show();
                              }
                          }
                          // The real export comes after all the attempts, so the memo line below
                          // shows that the run went on to its end despite them.
                          kelb::krel::exportScenarioFile(db(), scenario, file);
                          return true;
                      },
                      {}});
    running = form.get();
    form->btnExportSelected->click();
    EXPECT_EQ(closedBy, QStringList());
    EXPECT_EQ(memo(*form), QStringList{QStringLiteral("Exported A as A (%1)").arg(id)});

    // Once the run has ended Escape closes it again.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

// Walks through the refusals in turn: a blank folder, a folder that does not exist, then a valid
// folder with nothing selected. The dialogs are cleared between steps so that each comparison sees
// only its own message.
TEST_F(ExportMultScenariosTest, FolderAndSelectionAreChecked) {
    addScenario("A", 0, 0);
    auto form = open();
    form->edtExportFolder->setText("  ");
    form->btnExportSelected->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgExportFolderMissing});
    dialogs.clear();
    form->edtExportFolder->setText(files.filePath("missing"));
    form->btnExportSelected->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgExportFolderInvalid});
    dialogs.clear();
    form->edtExportFolder->setText(files.path());
    form->cxGrid1->clearSelection();
    form->btnExportSelected->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgScenariosNotSaved});
    // None of the three refused exports may leave a file behind.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList());

    // "Select Export Folder" starts in the edit's folder and takes the choice.
    dialogs.clear();
    dialogs.queuePath(files.filePath("chosen"));
    form->btnSelectExportFolder->click();
    EXPECT_EQ(form->edtExportFolder->text(), files.filePath("chosen"));
}
