// The case-list form in each of the tools, headless: new codes, the project-only case-insensitive
// search, clone and delete with their words, the colours of inactive cases, the guards while a case
// is edited or the list is empty, and the summary's export.
#include "calibration/case_list_form.h"

#include "app/kelb_utils.h"
#include "app/radio_group.h"
#include "calibration/edge_effect.h"
#include "calibration/hardrock.h"
#include "calibration/profile_function.h"
#include "calibration/super_crit_sf.h"
#include "platform/db/query.h"
#include "platform/xlsx/sheet_reader.h"
#include "tests/calibration/case_tools_fixture.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_files.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using kelb::CaseListDefinition;

// Drives the same list form as four tools by running each typed test once per form class. A test
// adds rows straight to the table, opens the form, clicks its controls and then compares three
// things: what the widgets show, which dialogs appeared and what the database holds. Table, column
// and message names come from the form's own definition, so no test body names a tool. Answers to
// questions and file pickers are queued before the click that needs them, because the click
// returns only after the dialog has been answered.
template <class Form> class CaseListFormTest : public kelb::test::CaseToolsTest {
protected:
    // The definition is read from a form that is built once, never shown, and dropped again. The
    // kept copy lets tests add rows before they open the form they examine.
    const CaseListDefinition& def() {
        if (!mDefinition) {
            Form probe(*context);
            mDefinition = probe.definition();
        }
        return *mDefinition;
    }
    int add(const QString& code, QVariantMap columns = {}, int project = -1) {
        return addCase(def(), code, columns, project);
    }
    // Counts the current project's cases only. The extra condition is joined with "and" and filled
    // in as the last argument, so a percent sign in it is not taken for a placeholder.
    qint64 count(const QString& where = {}) {
        const CaseListDefinition d = def();
        return scalar(QStringLiteral("select count(*) from %1 where %2 = %3%4")
                          .arg(d.table, d.column("PR_ID"))
                          .arg(projectId)
                          .arg(where.isEmpty() ? QString() : " and " + where));
    }
    // The text is taken from an optional without a check, so the code passed must be one that has
    // a standard message.
    QString standard(int code) { return *kelb::StandardMessageText(code, def().subject); }

private:
    std::optional<CaseListDefinition> mDefinition;
};

using Forms = ::testing::Types<TfrmProfileFunc, TfrmSSF, TfrmEdgeEffect, TfrmHardRock>;
TYPED_TEST_SUITE(CaseListFormTest, Forms);

} // namespace

TYPED_TEST(CaseListFormTest, AddGivesTheNextFreeCodeOfTheProjectAndShowsTheNewActiveCase) {
    const CaseListDefinition d = this->def();
    const int other = this->insert("PROJECTS", "PR_ID", {{"PR_CODE", "P2"}, {"PR_UNITS", 0}});
    // Project P1 holds 01 and P2 holds 02. The next code expected in P1 is therefore 02; a search
    // for free codes over both projects would give 03.
    this->add(d.codePrefix + "01");
    // Codes of another project do not count.
    this->add(d.codePrefix + "02", {}, other);
    auto form = this->template openForm<TypeParam>();
    EXPECT_EQ(form->windowTitle(), d.caption + " for project: P1");
    EXPECT_EQ(form->lblCount->text(), "1");
    form->btnNew->click();
    EXPECT_TRUE(this->dialogs.texts().isEmpty()) << this->dialogs.texts().join("|").toStdString();
    EXPECT_EQ(form->dbCode->text(), d.codePrefix + "02");
    EXPECT_EQ(form->dbDescr->text(), d.codePrefix + "02 Description");
    EXPECT_TRUE(form->dbActive->isChecked());
    // Item 1 of the unit choice stands for the stored value 1, which the count at the end looks
    // for in the new row.
    EXPECT_EQ(form->dbRGUnits->itemIndex(), 1);
    EXPECT_EQ(form->lblCount->text(), "2");
    EXPECT_EQ(this->count(
                  QStringLiteral("%1 = '%2' and %3 = 1 and %4 = 1")
                      .arg(d.column("CODE"), d.codePrefix + "02", d.column("UNITS"), d.column("ACTIVE_OPT"))),
              1);
}

TYPED_TEST(CaseListFormTest, SearchShowsOnlyThisProjectsCodesHoldingTheTextInAnyCaseAndDisablesAdd) {
    const int other = this->insert("PROJECTS", "PR_ID", {{"PR_CODE", "P2"}, {"PR_UNITS", 1}});
    this->add("ALPHA1");
    this->add("beta2");
    this->add("Alpha3");
    this->add("ALPHA9", {}, other);
    auto form = this->template openForm<TypeParam>();
    // The text matches neither spelling exactly: it has to find "ALPHA1" and "Alpha3", pass over
    // "beta2", and leave out "ALPHA9" because that one belongs to the other project.
    form->Edit1->setText("lPh");
    EXPECT_EQ(this->listedCodes(*form), (QStringList{"ALPHA1", "Alpha3"}));
    EXPECT_FALSE(form->btnNew->isEnabled());
    EXPECT_EQ(form->lblCount->text(), "2");
    // A pattern character typed by the user is searched for, not run as text.
    form->Edit1->setText("'");
    EXPECT_TRUE(this->listedCodes(*form).isEmpty());
    form->Edit1->clear();
    // The rows were added as ALPHA1, beta2, Alpha3, so this also shows that the list is ordered by
    // code and not by insertion.
    EXPECT_EQ(this->listedCodes(*form), (QStringList{"ALPHA1", "Alpha3", "beta2"}));
    EXPECT_TRUE(form->btnNew->isEnabled());
    // A quote that ended up inside the SQL text would break the statement and raise an error box,
    // so an empty dialog list is part of the search check.
    EXPECT_TRUE(this->dialogs.texts().isEmpty());
}

TYPED_TEST(CaseListFormTest, CloneLeavesTheListOnTheClonedCaseAndConfirms) {
    const CaseListDefinition d = this->def();
    this->add("A1");
    this->add("B1", {{d.column("DESCR"), "the source"}});
    auto form = this->template openForm<TypeParam>();
    // B1 is the second row. Had the refresh after cloning gone back to the top, the code field
    // would show A1 below.
    this->choose(*form, "B1");
    form->btnCopy->click();
    EXPECT_EQ(this->dialogs.texts(), QStringList{d.copiedMessage});
    EXPECT_EQ(this->logged(d.copiedMessage), d.copiedLogged);
    EXPECT_EQ(this->count(), 3);
    // The clone carries the description over, so source and copy both match and the count is two.
    EXPECT_EQ(this->count(d.column("DESCR") + " = 'the source'"), 2);
    EXPECT_EQ(form->dbCode->text(), "B1");
    EXPECT_EQ(form->lblCount->text(), "3");
}

TYPED_TEST(CaseListFormTest, DeleteAsksFirstAndRemovesTheCaseOnYesOnly) {
    const CaseListDefinition d = this->def();
    this->add("A1");
    this->add("B1");
    auto form = this->template openForm<TypeParam>();
    this->choose(*form, "B1");
    this->dialogs.queueNo();
    form->btnDelete->click();
    EXPECT_EQ(this->count(), 2);
    EXPECT_EQ(this->dialogs.texts(), QStringList{d.deleteQuestion});
    // The record of shown texts is emptied between the two attempts, so the second comparison sees
    // just its own question and the message that follows it.
    this->dialogs.clearShown();
    this->dialogs.queueYes();
    form->btnDelete->click();
    EXPECT_EQ(this->dialogs.texts(), (QStringList{d.deleteQuestion, d.deletedMessage}));
    EXPECT_EQ(this->logged(d.deletedMessage), d.deletedLogged);
    EXPECT_EQ(this->count(d.column("CODE") + " = 'B1'"), 0);
    EXPECT_EQ(this->listedCodes(*form), QStringList{"A1"});
}

// The buttons are looked up by the object names in the definition. Starting from one case, one
// clone gives two and one delete gives one again; a button connected twice would show its message
// twice and miss these counts.
TYPED_TEST(CaseListFormTest, TheToolsOwnCloneAndDeleteButtonsEachRunTheirCommandOnce) {
    const CaseListDefinition d = this->def();
    this->add("A1");
    auto form = this->template openForm<TypeParam>();
    auto* copy = form->template findChild<QPushButton*>(d.copyButtonName);
    auto* remove = form->template findChild<QPushButton*>(d.deleteButtonName);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(remove, nullptr);
    copy->click();
    EXPECT_EQ(this->dialogs.texts(), QStringList{d.copiedMessage});
    EXPECT_EQ(this->count(), 2);
    this->dialogs.clearShown();
    this->dialogs.queueYes();
    remove->click();
    EXPECT_EQ(this->dialogs.texts(), (QStringList{d.deleteQuestion, d.deletedMessage}));
    EXPECT_EQ(this->count(), 1);
}

// Each round opens the form first and lets a second database session interfere afterwards, so the
// form acts on a list that is out of date. The error must name the case and carry the detail text,
// and the table must hold what the other user left.
TYPED_TEST(CaseListFormTest, ACloneOrDeleteThatLosesARaceNamesTheCaseAndStoresNothing) {
    const CaseListDefinition d = this->def();
    const struct {
        const char* what;
        bool clone;
        bool pendingEdit;      // another user's edit of the case, not committed yet
        bool deletedMeanwhile; // another user deleted the case after it was listed
        const char* verb;
        const char* detail; // a part of the engine's or the layer's text
    } cases[] = {
        {"a delete while the case is being edited", false, true, false, "deleted",
         "concurrent transaction number"},
        {"a clone while the case is being edited", true, true, false, "copied",
         "concurrent transaction number"},
        {"a clone of a case deleted since it was listed", true, false, true, "copied", "0 of 1 rows of "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rounds share one database, so the case left by the round before is removed first;
        // otherwise the final count would include it.
        this->exec(QStringLiteral("delete from %1").arg(d.table));
        const int key = this->add("A1");
        auto form = this->template openForm<TypeParam>();
        this->dialogs.clear();
        const QString row = QStringLiteral("%1 = %2").arg(d.key()).arg(key);
        kelb::test::IsqlSession other(this->dbPath);
        if (c.pendingEdit) {
            other.send(
                QStringLiteral("update %1 set %2 = 'theirs' where %3;").arg(d.table, d.column("DESCR"), row));
            // The update runs in another process. Clicking before its lock is held would let the
            // command succeed, so the test waits until the row is really locked.
            ASSERT_TRUE(other.waitForLock(d.table, row));
        }
        if (c.deletedMeanwhile) {
            int code = 0;
            // This session commits and quits before the call returns, so no wait is needed: the
            // row is gone while the form still lists it.
            const QString out = kelb::test::runIsql(
                this->dbPath, QStringLiteral("delete from %1 where %2;\ncommit;\nquit;\n").arg(d.table, row),
                &code);
            ASSERT_EQ(code, 0) << out.toStdString();
        }
        if (c.clone) {
            form->btnCopy->click();
        } else {
            this->dialogs.queueYes();
            form->btnDelete->click();
        }
        const QStringList texts = this->dialogs.texts();
        // A delete shows its question and then the error, two texts; a clone asks nothing and
        // shows the error alone.
        ASSERT_EQ(texts.size(), c.clone ? 1 : 2) << texts.join("|").toStdString();
        EXPECT_TRUE(kelb::test::showsLostRace(
            texts.last(), QStringLiteral("%1 A1 could not be %2").arg(d.subject, c.verb), c.detail));
        // The other session is ended before the next round, whose delete of all rows would meet
        // the same conflict on a row with a pending update.
        other.finish();
        // Where the other user deleted the case nothing may come back; in the other rounds the one
        // row stays, neither removed nor doubled.
        EXPECT_EQ(this->count(), c.deletedMeanwhile ? 0 : 1);
    }
}

TYPED_TEST(CaseListFormTest, AnInactiveCaseHasARedFontInTheListAndARedActiveCellInTheSummary) {
    const CaseListDefinition d = this->def();
    this->add("A1", {{d.column("ACTIVE_OPT"), 1}});
    this->add("B1", {{d.column("ACTIVE_OPT"), 0}});
    auto form = this->template openForm<TypeParam>();
    QAbstractItemModel* list = form->cxGridTV1->model();
    const auto listText = [&](int row, bool selected) {
        return form->cxGrid1->delegate()->colours(list->index(row, 0), selected).text;
    };
    EXPECT_EQ(listText(0, false), QColor(Qt::black));
    EXPECT_EQ(listText(1, false), QColor(255, 0, 0));
    // The selected row's code shows black on the pale green.
    const kelb::CellColours selected = form->cxGrid1->delegate()->colours(list->index(1, 0), true);
    EXPECT_EQ(selected.background, kelb::kMoneyGreen);
    EXPECT_EQ(selected.text, QColor(Qt::black));

    QAbstractItemModel* summary = form->cxGrid2_QDD_Grid->model();
    const int active = form->cxGrid2->columnOf(d.column("ACTIVE_OPT"));
    // The column position is used as a model index below, so a column that is not found stops the
    // test here.
    ASSERT_GE(active, 0);
    EXPECT_EQ(summary->headerData(active, Qt::Horizontal).toString(), "Active");
    EXPECT_EQ(form->cxGrid2->delegate()->colours(summary->index(0, active), false).background,
              QColor(0, 128, 0));
    EXPECT_EQ(form->cxGrid2->delegate()->colours(summary->index(1, active), false).background,
              QColor(255, 0, 0));
    // The colour belongs to the active cell alone: the first cell of the same inactive row has no
    // background of its own.
    EXPECT_EQ(form->cxGrid2->delegate()->colours(summary->index(1, 0), false).background, std::nullopt);
}

// Add, search, moving to another row and closing are tried in turn during an edit, and each must
// give the same refusal once. The post then has to reach only the edited row.
TYPED_TEST(CaseListFormTest, WhileACaseIsEditedAddSearchMovesAndClosingAreRefusedAndItsPostStoresItAlone) {
    const CaseListDefinition d = this->def();
    this->add("A1", {{d.column("DESCR"), "first"}});
    this->add("B1", {{d.column("DESCR"), "second"}});
    auto form = this->template openForm<TypeParam>();
    this->type(*form, form->dbDescr, "changed");
    ASSERT_TRUE(form->editing());
    const QString refused = this->standard(3);

    form->btnNew->click();
    EXPECT_EQ(this->count(), 2);
    form->Edit1->setText("B");
    // The refused search text is taken back out of the field. Clearing it must not count as
    // another search, or a fifth refusal would appear in the list below.
    EXPECT_TRUE(form->Edit1->text().isEmpty());
    form->cxGrid1->chooseRow(1);
    EXPECT_EQ(form->dbCode->text(), "A1");
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(this->dialogs.texts(), (QStringList{refused, refused, refused, refused}));

    form->DBNavigator2->button(kelb::DataSetNavigator::Post)->click();
    EXPECT_FALSE(form->editing());
    EXPECT_EQ(this->text(QStringLiteral("select %1 from %2 where %3 = 'A1'")
                             .arg(d.column("DESCR"), d.table, d.column("CODE"))),
              "changed");
    // The second case keeps its text, which shows that the stored update was limited to the edited
    // row.
    EXPECT_EQ(this->text(QStringLiteral("select %1 from %2 where %3 = 'B1'")
                             .arg(d.column("DESCR"), d.table, d.column("CODE"))),
              "second");
    EXPECT_EQ(form->dbCode->text(), "A1");
    EXPECT_TRUE(form->close());
}

// Typing gets its own message, while clone, delete and export share the standard one. No answer is
// queued: with nothing to delete, the question must not come up at all.
TYPED_TEST(CaseListFormTest, AnEmptyListRefusesEditingCloningDeletingAndExportingWithItsMessages) {
    auto form = this->template openForm<TypeParam>();
    this->type(*form, form->dbDescr, "x");
    EXPECT_FALSE(form->editing());
    form->btnCopy->click();
    form->btnDelete->click();
    form->btnExport->click();
    const QString none = this->standard(4);
    EXPECT_EQ(this->dialogs.texts(), (QStringList{"Add new record first.", none, none, none}));
    EXPECT_EQ(this->count(), 0);
}

TYPED_TEST(CaseListFormTest, ExportWritesTheSummaryUnderItsFinalWorkbookNameAndAsksBeforeReplacingIt) {
    const CaseListDefinition d = this->def();
    this->add("A1");
    this->add("B1", {{d.column("ACTIVE_OPT"), 0}});
    auto form = this->template openForm<TypeParam>();
    const QString chosen = this->home.filePath("cases.csv");
    const QString written = this->home.filePath("cases.xlsx");
    this->dialogs.queuePath(chosen);
    form->btnExport->click();
    // The file picker did appear, so the check uses messages(), which leaves pickers out, instead
    // of the full list of texts.
    EXPECT_TRUE(this->messages().isEmpty()) << this->messages().join("|").toStdString();
    ASSERT_TRUE(QFileInfo::exists(written));
    EXPECT_FALSE(QFileInfo::exists(chosen));
    const plat::xlsx::SheetContent sheet = plat::xlsx::readSheet(written, 1);
    QAbstractItemModel* summary = form->cxGrid2_QDD_Grid->model();
    ASSERT_EQ(sheet.columnCount, summary->columnCount());
    // One header row and two cases. Row 0 is compared with the summary's headings, so the cases
    // start at row 1 in list order.
    ASSERT_EQ(sheet.rowCount, 3);
    for (int c = 0; c < sheet.columnCount; ++c)
        EXPECT_EQ(sheet.at(0, c).text, summary->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(sheet.at(1, 0).text, "A1");
    // B1 is the inactive case; its cell is read as a number, so the sheet must store 0 and not a
    // text.
    EXPECT_EQ(sheet.at(2, form->cxGrid2->columnOf(d.column("ACTIVE_OPT"))).number, 0.0);

    // The final name differs from the chosen one and exists: the user is asked, and No keeps it.
    kelb::test::writeFile(written, "keep me");
    this->dialogs.queuePath(chosen);
    this->dialogs.queueNo();
    // The path and the No queued above must survive this call, which only forgets the dialogs
    // already shown.
    this->dialogs.clearShown();
    form->btnExport->click();
    EXPECT_EQ(this->messages().size(), 1);
    // The question names the .xlsx file that would be replaced, not the .csv name the user picked.
    EXPECT_TRUE(this->messages().value(0).contains(written));
    EXPECT_EQ(kelb::test::readFile(written), "keep me");
}
