// The projects form on a temporary project database: new, edit, clone, delete, search, presets, tangent,
// export and bad input.
#include "app/projects.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "app/SPHTMLHelp.h"
#include "app/grid_models.h"
#include "app/kelb_utils.h"
#include "app/projects_core.h"
#include "platform/db/query.h"
#include "samples/longwall_sample.h"
#include "scenarios/exchange/krel_exchange_core.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/form_gallery.h"
#include "tests/support/peer_process.h"

namespace {

using kelb::test::AppFormTest;
using plat::db::DataSetState;

// Tests compare this text in full, line break included, so it has to match the form's refusal
// character for character. It is expected where a command needs a project and the list holds none.
const QString kProjectMissing = "A Project was not selected or is not available.\r\n"
                                "Select an existing Project or create a new Project.";
// The form gives this one answer both to closing and to exporting while an edit is pending. The
// blank before the line break is part of the compared text.
const QString kSaveFirst = "This command cannot be executed! \r\nSave or Cancel changes first and try again.";

// The form reports outwards in two ways, a status callback and modal dialogs. This fixture records
// both in lists, so a test can check what left the form, and that nothing did, without a main
// window and without a dialog waiting for input.
class ProjectsFormTest : public AppFormTest {
protected:
    // The caller owns the form, but its two callbacks write into this fixture's lists. A form must
    // therefore not outlive the test that opened it.
    std::unique_ptr<TfrmProjects> open() {
        auto form =
            std::make_unique<TfrmProjects>(*context, [this](const QString& code) { statusCodes << code; });
        // A real modal dialog would block the test in its own event loop. The replacement only
        // notes which dialog was asked for and returns 0, which Qt reads as rejected, so the form
        // goes on as if the user had cancelled.
        form->execModal = [this](QDialog& d) {
            opened << d.objectName();
            return 0;
        };
        // The form is really shown because later checks ask for visibility, keyboard focus and
        // laid-out widths.
        form->show();
        return form;
    }
    /// Selects the list row of \p code.
    void select(TfrmProjects& form, const QString& code) {
        // Rows are matched by the trimmed code in column 0, so padding around a stored code does
        // not matter. The first match wins, so two projects with the same code cannot be told
        // apart here.
        for (int row = 0; row < form.cxGridTV1->model()->rowCount(); ++row) {
            if (form.cxGridTV1->model()->index(row, 0).data().toString().trimmed() == code) {
                form.cxGridTV1->selectRow(row);
                return;
            }
        }
        // This records a failure without ending the test. The lines after a failed selection still
        // run, on whatever project was current before.
        ADD_FAILURE() << "no list row " << code.toStdString();
    }
    // The code comes from the record set behind the edits, not from the list. Comparing it with
    // the selected row shows whether the two have stayed together.
    QString current(TfrmProjects& form) { return form.QPR->field("PR_CODE").asString().trimmed(); }
    /// "Clone Current Project", or "Delete Project and All Scenarios" answered with Yes.
    void cloneOrDelete(TfrmProjects& form, bool clone) {
        if (clone) {
            form.btnCopyProject->click();
        } else {
            // The answer has to be queued before the click, because the question is asked and
            // answered while the click is being handled.
            dialogs.queueYes();
            form.btnDelProject->click();
        }
    }
    // Gives each round of a table-driven test an empty project table, since the rounds share one
    // database.
    void deleteAllProjects() {
        // Takes the smallest key left and deletes that project, until the minimum is no longer
        // above zero. It relies on keys being positive and on an empty table giving a value that
        // is not.
        for (qint64 left; (left = scalar("select min(PR_ID) from PROJECTS")) > 0;)
            exec(QStringLiteral("execute procedure DELETE_PROJECT %1").arg(left));
    }
    // Returns the codes in the order shown, so a comparison checks the sorting as well as the
    // contents.
    QStringList listed(TfrmProjects& form) {
        QStringList codes;
        for (int row = 0; row < form.cxGridTV1->model()->rowCount(); ++row)
            codes << form.cxGridTV1->model()->index(row, 0).data().toString().trimmed();
        return codes;
    }
    // Sends real key presses, so the form reacts as it does to a user, including starting an edit
    // on the first key. Selecting the old text first makes that key replace it; without this the
    // new text would be mixed into the old.
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    /// A scenario with one rectangular panel, one scattered point and one grid under project \p projectId.
    int addScenario(int projectId, const QString& code) {
        exec(QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE) values (%1, '%2')")
                 .arg(projectId)
                 .arg(code));
        // The new key is read back by project and code together, because tests use the same
        // scenario code under different projects. The pair must be unique within a project for the
        // result to be the row just added.
        const int sc =
            int(scalar(QStringLiteral("select SC_ID from SCENARIOS where SC_PR_ID = %1 and SC_CODE = '%2'")
                           .arg(projectId)
                           .arg(code)));
        // One row in each of three child tables is enough for the clone, delete and import tests
        // to see whether child rows follow their scenario.
        exec(QStringLiteral("insert into RECT_PANELS (RP_SC_ID, RP_CODE) values (%1, 'RECT01')").arg(sc));
        exec(QStringLiteral("insert into SCAT_POINTS (SP_SC_ID, SP_CODE) values (%1, 'SCATPT01')").arg(sc));
        exec(QStringLiteral("insert into GRID_POINTS (GP_SC_ID, GP_CODE) values (%1, 'GRID01')").arg(sc));
        return sc;
    }

    // Codes passed to the status callback, in order. An empty string in it means the form
    // announced that no project is current, which is not the same as an empty list, where nothing
    // was announced.
    QStringList statusCodes;
    // Object names of the dialogs the form tried to open modally.
    QStringList opened;
};

// The angle is the arctangent in degrees with two decimals: 1 gives 45.00, and 2.5 gives 68.199,
// shown as 68.20. Blanks around the number are accepted.
TEST(ProjectsCore, TangentTextGivesTheAngleOrNothing) {
    EXPECT_EQ(kelb::angleTextFromTangent("1"), QString("45.00"));
    EXPECT_EQ(kelb::angleTextFromTangent(" 2.5 "), QString("68.20"));
    // Several of these are texts a user passes through while typing, such as a lone minus or an
    // unfinished exponent. A comma is not taken as the decimal sign, and infinity is refused
    // although it can be read as a number.
    for (const char* bad : {"", "-", "1e", "abc", "1,5", "inf"})
        EXPECT_FALSE(kelb::angleTextFromTangent(bad).has_value()) << bad;
}

TEST_F(ProjectsFormTest, AddProjectAsksForUnitsAndNumbersTheCodes) {
    auto form = open();
    // The three answers stand for the two unit systems and for giving up. They are queued one at a
    // time, each just before the click that uses it.
    dialogs.queueButton(plat::ui::DialogButton::Yes); // "English"
    form->btnNew->click();
    dialogs.queueButton(plat::ui::DialogButton::No); // "Metric"
    form->btnNew->click();
    dialogs.queueButton(plat::ui::DialogButton::Cancel);
    form->btnNew->click();

    // Three questions but only two projects: the cancelled one was asked and then stored nothing.
    // This is an ASSERT because the first entry is read next.
    ASSERT_EQ(dialogs.shown().size(), 3u);
    const auto& box = dialogs.shown()[0];
    EXPECT_EQ(box.text, kelb::kMsgProjectUnitsQuestion);
    EXPECT_EQ(box.title, kelb::kMsgNewProjectTitle);
    EXPECT_EQ(box.captions, (QStringList{"English", "Metric"}));

    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 2);
    // Units are stored as 0 for English and 1 for Metric, in line with the answers given above.
    EXPECT_EQ(scalar("select PR_UNITS from PROJECTS where PR_CODE = 'Project01'"), 0);
    EXPECT_EQ(scalar("select PR_UNITS from PROJECTS where PR_CODE = 'Project02'"), 1);
    EXPECT_EQ(scalar("select PR_ACTIVE_OPT from PROJECTS where PR_CODE = 'Project02'"), 1);
    EXPECT_EQ(text("select PR_DESCR from PROJECTS where PR_CODE = 'Project02'"), "Project02 Description");
    // The new project is the one shown, with the metric elevation and caption.
    EXPECT_EQ(current(*form), "Project02");
    EXPECT_EQ(form->lblCount->text(), "2");
    EXPECT_EQ(form->lblElevation->text(), "Elevation (m)");
    // There are two elevation edits, one per unit system, and the units of the shown project
    // decide which is visible. Asking relative to the form tests that choice alone.
    EXPECT_TRUE(form->dbElevationM->isVisibleTo(form.get()));
    EXPECT_FALSE(form->dbElevation->isVisibleTo(form.get()));

    // Going back to the English project must swap caption and edit again, so the choice follows
    // the current record and is not made just once when a project is added.
    select(*form, "Project01");
    EXPECT_EQ(form->lblElevation->text(), "Elevation (ft)");
    EXPECT_TRUE(form->dbElevation->isVisibleTo(form.get()));
}

TEST_F(ProjectsFormTest, EditedFieldsArePostedAndCommitted) {
    addProject("Alpha");
    auto form = open();
    type(form->dbDescr, "Longwall district");
    // No edit button was pressed: the first key alone took the record from browsing to editing.
    EXPECT_EQ(form->QPR->state(), DataSetState::Edit);
    type(form->dbLatitude, "40.5");
    // The project was added as active, so one click on the box turns it off and the stored flag
    // must become 0.
    form->dbActive->click();
    form->btnNavPost->click();
    EXPECT_EQ(form->QPR->state(), DataSetState::Browse);
    EXPECT_EQ(text("select PR_DESCR from PROJECTS where PR_CODE = 'Alpha'"), "Longwall district");
    EXPECT_EQ(text("select PR_LATITUDE from PROJECTS where PR_CODE = 'Alpha'").toDouble(), 40.5);
    EXPECT_EQ(scalar("select PR_ACTIVE_OPT from PROJECTS where PR_CODE = 'Alpha'"), 0);
    EXPECT_EQ(current(*form), "Alpha");
    // A successful post is silent, so any box here means that some step complained.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
}

TEST_F(ProjectsFormTest, CodeThatAlreadyExistsIsRefusedAndNothingIsWritten) {
    addProject("Alpha");
    addProject("Beta");
    auto form = open();
    select(*form, "Beta");
    // The text differs from the existing code in case and in a trailing blank and must still count
    // as the same code. An exact comparison would let it through.
    type(form->dbCode, "alpha ");
    form->btnNavPost->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgDuplicateProjectCode});
    // The refusal leaves the edit open, so the user can correct the code instead of typing
    // everything again.
    EXPECT_EQ(form->QPR->state(), DataSetState::Edit);
    EXPECT_EQ(scalar("select count(*) from PROJECTS where PR_CODE = 'Beta'"), 1);
    // Closing is refused while the edit is pending; cancel ends it.
    dialogs.clearShown();
    // The form ignores the close request and stays visible, since closing would silently drop the
    // pending edit.
    form->close();
    EXPECT_EQ(dialogs.texts(), QStringList{kSaveFirst});
    EXPECT_TRUE(form->isVisible());
    form->btnNavCancel->click();
    EXPECT_EQ(form->dbCode->text(), "Beta");
}

// "nan" and "inf" read as numbers but are none a column can keep: the post is refused as for any
// other text that is no number, and the stored value stays.
TEST_F(ProjectsFormTest, ANumberEditHoldingNoFiniteNumberRefusesThePost) {
    const int id = addProject("Alpha");
    exec(QStringLiteral("update PROJECTS set PR_LATITUDE = 40.5 where PR_ID = %1").arg(id));
    auto form = open();
    // Both texts convert to a floating point value, so a check that only asks whether the
    // conversion worked would accept them.
    for (const QString& bad : {QStringLiteral("nan"), QStringLiteral("-inf")}) {
        dialogs.clearShown();
        type(form->dbLatitude, bad);
        form->btnNavPost->click();
        EXPECT_EQ(dialogs.texts(), QStringList{"'" + bad + "' is not a valid floating point value"});
        EXPECT_EQ(form->QPR->state(), DataSetState::Edit);
        // The refused post leaves the record in editing. Cancelling brings back the stored 40.5,
        // shown with four decimals, so the second round starts from the same state as the first.
        form->btnNavCancel->click();
        EXPECT_EQ(form->dbLatitude->text(), "40.5000");
    }
    EXPECT_EQ(text("select PR_LATITUDE from PROJECTS where PR_ID = " + QString::number(id)).toDouble(), 40.5);
}

TEST_F(ProjectsFormTest, TangentShowsItsAngleAndNonNumericTangentIsRefusedOnPost) {
    const int id = addProject("Alpha");
    // The row is made consistent before the form opens: 63.43 degrees is the arctangent of 2.
    // Group 1 stands for custom values, which is why the tangent can be edited and the state list
    // cannot be used.
    exec(QStringLiteral(
             "update PROJECTS set PR_REG_GROUP_ID = 1, PR_TANB = 2, PR_ANGLE = 63.43 where PR_ID = %1")
             .arg(id));
    auto form = open();
    EXPECT_TRUE(form->rbCustom->isChecked());
    EXPECT_TRUE(form->dbTanb->isEnabled());
    EXPECT_FALSE(form->cmbStateProperties->isEnabled());

    type(form->dbTanb, "1");
    EXPECT_EQ(form->dbAngle->text(), "45.00");
    // Typing on through texts that are no number leaves the angle alone and shows no box.
    type(form->dbTanb, "abc");
    EXPECT_EQ(form->dbAngle->text(), "45.00");
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The check on the tangent happens at the post, not while typing. The record stays in editing
    // afterwards, which lets the next typing replace the bad text without a new start.
    form->btnNavPost->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"'abc' is not a valid floating point value"});
    // Still 2, so the refused post wrote nothing, not even the angle that had already changed on
    // the screen.
    EXPECT_EQ(text("select PR_TANB from PROJECTS where PR_ID = " + QString::number(id)).toDouble(), 2.0);

    dialogs.clearShown();
    type(form->dbTanb, "1");
    form->btnNavPost->click();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_DOUBLE_EQ(text("select PR_TANB from PROJECTS where PR_ID = " + QString::number(id)).toDouble(),
                     1.0);
    EXPECT_DOUBLE_EQ(text("select PR_ANGLE from PROJECTS where PR_ID = " + QString::number(id)).toDouble(),
                     45.0);
}

TEST_F(ProjectsFormTest, StatePresetsAreCopiedOnlyWhileTheProjectIsEdited) {
    // The test adds its own region and state under fixed keys, so the project can refer to the
    // region by number and the expected values do not depend on other rows.
    exec("insert into REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) values (901, 0, 1, 'Test "
         "Appalachia')");
    exec("insert into STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS, "
         "ST_SLOPE_COEFF, "
         "ST_TIME_FACTOR, ST_ORDER) values (907, 901, 'Pennsylvania', 2.1, 64.5, 30, 0.35, 0.6, 0.05, 1)");
    const int id = addProject("Alpha");
    // The project starts with a tangent of 1.5 while the preset holds 2.1, so the field itself
    // shows whether the preset was copied. Group 0 stands for regional values, which locks the
    // tangent edit.
    exec(QStringLiteral(
             "update PROJECTS set PR_REG_GROUP_ID = 0, PR_RG_ID = 901, PR_TANB = 1.5 where PR_ID = %1")
             .arg(id));
    auto form = open();
    ASSERT_TRUE(form->rbRegional->isChecked());
    EXPECT_TRUE(form->cmbStateProperties->isEnabled());
    EXPECT_FALSE(form->dbTanb->isEnabled());
    EXPECT_EQ(form->cmbRegionProperties->currentText(), "Test Appalachia");
    // The test region has a single state, so index 0 below is certain to be that preset. The
    // ASSERT stops the test if the list was filled otherwise.
    ASSERT_EQ(form->cmbStateProperties->count(), 1);

    // Browsing: choosing the state copies nothing.
    form->cmbStateProperties->setCurrentIndex(0);
    // Qt emits this signal only when a user picks an item, not when code sets the index. The test
    // has to emit it to reach the form's handler, also when the index does not change.
    emit form->cmbStateProperties->activated(0);
    EXPECT_DOUBLE_EQ(form->QPR->field("PR_TANB").asDouble(), 1.5);
    form->btnNavCancel->click();

    // Editing: the preset's six values go into the project and are posted with it.
    form->btnNavEdit->click();
    // Copying depends on this state. Without it the rest of the test would only repeat the
    // browsing case.
    ASSERT_EQ(form->QPR->state(), DataSetState::Edit);
    form->cmbStateProperties->setCurrentIndex(0);
    emit form->cmbStateProperties->activated(0);
    // The disabled edit still follows the record and shows 2.1 in its three-decimal format.
    EXPECT_EQ(form->dbTanb->text(), "2.100");
    form->btnNavPost->click();
    // The tail is shared so that the checks below read different columns of the same row.
    const QString where = " from PROJECTS where PR_ID = " + QString::number(id);
    EXPECT_DOUBLE_EQ(text("select PR_TANB" + where).toDouble(), 2.1);
    EXPECT_DOUBLE_EQ(text("select PR_ANGLE" + where).toDouble(), 64.5);
    EXPECT_DOUBLE_EQ(text("select PR_BS" + where).toDouble(), 0.35);
    EXPECT_DOUBLE_EQ(text("select PR_HARDROCK" + where).toDouble(), 30);
    // The slope column is spelt differently in the two tables, with a double F in the preset's and
    // a single one in the project's. The copy therefore cannot simply pair columns by their names.
    EXPECT_DOUBLE_EQ(text("select PR_SLOPE_COEF" + where).toDouble(), 0.6);
    EXPECT_DOUBLE_EQ(text("select PR_TIME_FACTOR" + where).toDouble(), 0.05);
    // The project also keeps the key of the preset it took its values from, not just the values.
    EXPECT_EQ(scalar("select PR_ST_ID" + where), 907);
}

// A new database (a copy of the shipped master) offers the shipped regions and their states to a
// new project, and the state chosen gives the project its six values.
TEST_F(ProjectsFormTest, ANewProjectTakesTheValuesOfAShippedStatePreset) {
    auto form = open();
    dialogs.queueButton(plat::ui::DialogButton::No); // "Metric"
    form->btnNew->click();
    ASSERT_EQ(current(*form), "Project01");
    const int id = int(scalar("select PR_ID from PROJECTS where PR_CODE = 'Project01'"));
    dialogs.clearShown();

    // Choosing the regional option is itself a change to the project, so the click starts the edit
    // that the preset needs.
    form->rbRegional->click();
    ASSERT_EQ(form->QPR->state(), DataSetState::Edit);
    EXPECT_TRUE(form->cmbRegionProperties->isEnabled());
    // What a box offers, and the choice of one of its items as the user makes it.
    const auto offered = [](QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    };
    // Does both halves of a user's choice: it sets the index and then emits the signal Qt leaves
    // out for changes made by code. The ASSERT inside returns from the lambda only, so a missing
    // item fails the test but does not stop it.
    const auto choose = [](QComboBox* box, const QString& item) {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    EXPECT_EQ(offered(form->cmbRegionProperties),
              (QStringList{"Northern Appalachian", "Central Appalachian", "Illinois Basin"}));
    // The region has to be chosen first, because it decides which states the second box offers.
    choose(form->cmbRegionProperties, "Central Appalachian");
    EXPECT_EQ(offered(form->cmbStateProperties), (QStringList{"Virginia", "West Virginia", "Kentucky"}));
    choose(form->cmbStateProperties, "Virginia");
    // The edits show the preset's values in the project's formats, the tangent's disabled.
    EXPECT_EQ(form->dbTanb->text(), "1.800");
    // The arctangent of 1.8 is 60.945 degrees, which two decimals show as 60.95.
    EXPECT_EQ(form->dbAngle->text(), "60.95");
    EXPECT_EQ(form->dbHardrock->text(), "45.0");
    EXPECT_FALSE(form->dbTanb->isEnabled());
    form->btnNavPost->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();

    // Each of the six values is the preset's, as stored, and the project names its region and state.
    const auto preset =
        rows("select ST_ID, ST_RG_ID, ST_TANB, ST_ANGLE, ST_BS, ST_HARDROCK, ST_SLOPE_COEFF, ST_TIME_FACTOR, "
             "ST_PRELOADED_OPT from STATE_PARAMS s join REGIONS r on r.RG_ID = s.ST_RG_ID where "
             "r.RG_REGION = 'Central Appalachian' and s.ST_STATE = 'Virginia'");
    ASSERT_EQ(preset.size(), 1u);
    // The columns are listed in the preset's order, so equal positions can be compared: keys at 0
    // and 1, the six values at 2 to 7. Only position 8 holds unrelated flags.
    const auto project = rows(
        QStringLiteral("select PR_ST_ID, PR_RG_ID, PR_TANB, PR_ANGLE, PR_BS, PR_HARDROCK, PR_SLOPE_COEF, "
                       "PR_TIME_FACTOR, PR_REG_GROUP_ID from PROJECTS where PR_ID = %1")
            .arg(id));
    ASSERT_EQ(project.size(), 1u);
    EXPECT_EQ(project[0][0].toInt(), preset[0][0].toInt());
    EXPECT_EQ(project[0][1].toInt(), preset[0][1].toInt());
    // The comparison is exact because the values should be copied as stored. A value taken from
    // the rounded text of an edit could differ and would fail here.
    for (int k = 2; k < 8; ++k)
        EXPECT_EQ(project[0][k].toDouble(), preset[0][k].toDouble()) << k;
    // The two entries at position 8 are no pair: the project's 0 says that it uses regional
    // values, the preset's 1 that it was preloaded.
    EXPECT_EQ(project[0][8].toInt(), 0);
    EXPECT_EQ(preset[0][8].toInt(), 1);
}

TEST_F(ProjectsFormTest, CloneCopiesTheProjectWithItsScenarios) {
    const int id = addProject("Alpha");
    addScenario(id, "Scenario01");
    auto form = open();
    form->btnCopyProject->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgProjectCopied});
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 2);
    // With two projects in the table, the one that is not the original must be the copy.
    const qint64 copy = scalar("select PR_ID from PROJECTS where PR_ID <> " + QString::number(id));
    EXPECT_EQ(text("select PR_CODE from PROJECTS where PR_ID = " + QString::number(copy)), "Alpha Copy");
    EXPECT_EQ(scalar("select count(*) from SCENARIOS where SC_PR_ID = " + QString::number(copy)), 1);
    // The join counts panels through the copy's own scenario. Panels still hanging on the
    // original's scenario would not be counted.
    EXPECT_EQ(scalar("select count(*) from RECT_PANELS r join SCENARIOS s on r.RP_SC_ID = s.SC_ID where "
                     "s.SC_PR_ID = " +
                     QString::number(copy)),
              1);
    // Cloning does not move the user to the copy. The original stays shown while the count already
    // includes the new row.
    EXPECT_EQ(current(*form), "Alpha");
    EXPECT_EQ(form->lblCount->text(), "2");
}

TEST_F(ProjectsFormTest, DeleteRemovesTheProjectWithEveryChildRowAndResetsTheCurrentProject) {
    const int keep = addProject("Alpha");
    const int gone = addProject("Beta");
    // The project that stays gets a scenario with the same code as one of the other project's, so
    // a delete that went by code instead of by key would be noticed.
    addScenario(keep, "Scenario01");
    const int sc1 = addScenario(gone, "Scenario01");
    const int sc2 = addScenario(gone, "Scenario02");
    // Set before the form opens, because the form starts on the current project. That is why Beta
    // is shown without being selected.
    g().CurrentProjectID = gone;
    auto form = open();
    ASSERT_EQ(current(*form), "Beta");
    EXPECT_EQ(form->lblScenarioCount->text(), "2");

    // Declining the question must leave both projects in place.
    dialogs.queueNo();
    form->btnDelProject->click();
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 2);

    dialogs.clearShown();
    dialogs.queueYes();
    form->btnDelProject->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{kelb::kMsgDeleteProjectQuestion, kelb::kMsgProjectDeleted}));
    EXPECT_EQ(scalar("select count(*) from PROJECTS where PR_ID = " + QString::number(gone)), 0);
    // The scenario keys were kept from when the rows were added. Once the scenarios are gone, the
    // child tables can no longer be searched through them.
    const QString scs = QStringLiteral("(%1, %2)").arg(sc1).arg(sc2);
    EXPECT_EQ(scalar("select count(*) from SCENARIOS where SC_PR_ID = " + QString::number(gone)), 0);
    EXPECT_EQ(scalar("select count(*) from RECT_PANELS where RP_SC_ID in " + scs), 0);
    EXPECT_EQ(scalar("select count(*) from SCAT_POINTS where SP_SC_ID in " + scs), 0);
    EXPECT_EQ(scalar("select count(*) from GRID_POINTS where GP_SC_ID in " + scs), 0);
    // The other project keeps its scenario.
    EXPECT_EQ(scalar("select count(*) from SCENARIOS where SC_PR_ID = " + QString::number(keep)), 1);
    // The value -1 means that no project is current. The empty code given to the callback lets
    // whatever displays the code clear it.
    EXPECT_EQ(g().CurrentProjectID, -1);
    EXPECT_EQ(statusCodes, QStringList{""});
    EXPECT_EQ(form->lblCount->text(), "1");
}

TEST_F(ProjectsFormTest, DeletingAnotherProjectKeepsTheCurrentOne) {
    const int alpha = addProject("Alpha");
    addProject("Beta");
    g().CurrentProjectID = alpha;
    auto form = open();
    // The shown project and the current one are now different. Deleting the shown one must neither
    // reset the current key nor report a status.
    select(*form, "Beta");
    dialogs.queueYes();
    form->btnDelProject->click();
    EXPECT_EQ(g().CurrentProjectID, alpha);
    EXPECT_TRUE(statusCodes.isEmpty());
}

TEST_F(ProjectsFormTest, SearchMatchesAnyPartOfTheCodeWithoutRegardToCase) {
    addProject("Alpha");
    addProject("beta");
    addProject("ALPHA2");
    auto form = open();
    EXPECT_EQ(form->lblCount->text(), "3");
    // Setting the text is enough to filter, with no key or button needed. The mixed case matches
    // both Alpha and ALPHA2 in the middle of the code.
    form->Edit1->setText("lPh");
    EXPECT_EQ(form->lblCount->text(), "2");
    // Adding is disabled while a search narrows the list and enabled again once the search is
    // cleared.
    EXPECT_FALSE(form->btnNew->isEnabled());
    // A quote would end a text literal in SQL. The search has to treat it as an ordinary character
    // and simply find nothing.
    form->Edit1->setText("o'brien%");
    EXPECT_EQ(form->lblCount->text(), "0");
    form->Edit1->clear();
    EXPECT_EQ(form->lblCount->text(), "3");
    EXPECT_TRUE(form->btnNew->isEnabled());
}

TEST_F(ProjectsFormTest, EmptyProjectTableRefusesEveryProjectCommand) {
    auto form = open();
    // Exactly one box is expected for each button. For the delete this means the refusal comes
    // before the question, for which no answer was queued.
    for (QPushButton* b : {form->btnCopyProject, form->btnDelProject, form->btnExport, form->btnShowMap}) {
        dialogs.clearShown();
        b->click();
        EXPECT_EQ(dialogs.texts(), QStringList{kProjectMissing}) << b->text().toStdString();
    }
    dialogs.clearShown();
    type(form->dbDescr, "x");
    // Reading entry 0 with a default gives an empty string if no box was shown, so the check fails
    // cleanly instead of reading past the end.
    EXPECT_EQ(dialogs.texts().value(0), "Add new record first.");
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ProjectsFormTest, ExportWritesTheProjectListAndReadsBack) {
    addProject("Alpha");
    addProject("Beta");
    auto form = open();
    const QString file = home.filePath("projects.csv");
    dialogs.queuePath(file);
    form->btnExport->click();
    // A CSV export is written under the name chosen.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << dialogs.texts().join("|").toStdString();
    // Splitting at either kind of line end and dropping empty parts keeps the final line break
    // from counting as a line. What remains is one heading line and two projects.
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("PR_CODE"));
    EXPECT_TRUE(lines[1].contains("Alpha"));
    EXPECT_TRUE(lines[2].contains("Beta"));
    // Writing the list walks over every project, yet the form must still stand on the one it
    // showed before.
    EXPECT_EQ(current(*form), "Alpha");

    // A workbook name without extension gets ".xlsx" and an existing file is replaced.
    dialogs.queuePath(home.filePath("list"));
    form->btnExport->click();
    EXPECT_TRUE(QFile::exists(home.filePath("list.xlsx")));
    EXPECT_GT(QFile(home.filePath("list.xlsx")).size(), 0);
}

TEST_F(ProjectsFormTest, MapNeedsALocationAndOpensTheMapForm) {
    const int id = addProject("Alpha");
    auto form = open();
    form->btnShowMap->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgNoLocation});
    // The location is written directly to the table, behind the form's back. Opening a new form
    // makes sure that the new values are read.
    form->close();
    exec(QStringLiteral("update PROJECTS set PR_LATITUDE = 40.5, PR_LONGITUDE = -80.25 where PR_ID = %1")
             .arg(id));
    auto again = open();
    again->btnShowMap->click();
    EXPECT_EQ(opened, QStringList{"TfrmProjLocation"});
    // The map form receives the place through the shared globals, so they can be checked even
    // though the dialog itself was never run.
    EXPECT_DOUBLE_EQ(g().MapLatitude, 40.5);
    EXPECT_DOUBLE_EQ(g().MapLongitude, -80.25);
    EXPECT_EQ(g().MapProjectCode, "Alpha");
}

TEST_F(ProjectsFormTest, SelectAndCloseMakesTheShownProjectCurrent) {
    addProject("Alpha");
    const int beta = addProject("Beta");
    auto form = open();
    select(*form, "Beta");
    // One click does three things that are checked below: it stores the key as current, reports
    // the code and closes the form.
    form->btnCloseSelect->click();
    EXPECT_EQ(g().CurrentProjectID, beta);
    EXPECT_EQ(statusCodes, QStringList{"Beta"});
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ProjectsFormTest, F1AsksForTheHelpOfTheFormAndItsPages) {
    auto form = open();
    EXPECT_EQ(kelb::resolveHelpContext(form.get()), 1100);
    // The tangent edit and the two grids give numbers of their own pages, while a button outside
    // those pages gives the same number as the form.
    EXPECT_EQ(kelb::resolveHelpContext(form->dbTanb), 1110);
    EXPECT_EQ(kelb::resolveHelpContext(form->cxGridSC), 1120);
    EXPECT_EQ(kelb::resolveHelpContext(form->cxGridSummary), 1130);
    EXPECT_EQ(kelb::resolveHelpContext(form->btnNew), 1100);
}

TEST_F(ProjectsFormTest, ColoursFollowActiveAndUnits) {
    addProject("Alpha", 1, 0);
    // The two projects differ in both flags, so the colour rules are seen in both of their states
    // with just two rows.
    addProject("Beta", 0, 1);
    auto form = open();
    const QModelIndex beta = form->cxGridTV1->model()->index(1, 0);
    EXPECT_EQ(form->listColours->colours(beta, false).text, QColor(255, 0, 0));
    EXPECT_EQ(form->listColours->colours(beta, true).background, kelb::kMoneyGreen);
    const QAbstractItemModel* summary = form->cxGridSummary->model();
    EXPECT_EQ(form->summaryColours->colours(summary->index(0, 4), false).background, QColor(0, 128, 0));
    EXPECT_EQ(form->summaryColours->colours(summary->index(1, 4), false).background, QColor(255, 0, 0));
    EXPECT_EQ(form->summaryColours->colours(summary->index(0, 9), false).background, kelb::kMoneyGreen);
    EXPECT_EQ(form->summaryColours->colours(summary->index(1, 9), false).background, QColor(233, 194, 166));
}

TEST_F(ProjectsFormTest, FailedCloneIsRolledBackAndTheListShownAgain) {
    addProject("Alpha");
    // The procedure is replaced by one that inserts a row and then raises an error. If the work
    // before the error were not undone, a project called Half would remain and the count below
    // would be 2.
    exec("alter procedure COPY_PROJECT (PR_ID integer) as begin insert into PROJECTS (PR_CODE) values "
         "('Half'); "
         "exception KELB_NOT_FOUND 'copy failed'; end");
    auto form = open();
    form->btnCopyProject->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith("Error: ")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 1);
    // The list's data set must be open again after the rollback; otherwise the user would be left
    // with an empty list.
    EXPECT_TRUE(form->QDD_Grid->active());
    EXPECT_EQ(form->lblCount->text(), "1");
    EXPECT_EQ(current(*form), "Alpha");
}

TEST_F(ProjectsFormTest, DatabaseGoneWhileOpenShowsTheErrorAndWritesNothing) {
    addProject("Alpha");
    auto form = open();
    // The connection is cut under the open form, so the failure comes in the middle of a command
    // and not at its start.
    db().disconnect();
    dialogs.queueButton(plat::ui::DialogButton::Yes);
    form->btnNew->click();
    ASSERT_FALSE(dialogs.texts().isEmpty());
    // Only the last box is checked, because the question about units may come before the error.
    EXPECT_TRUE(dialogs.texts().last().startsWith("Error: ")) << dialogs.texts().join("|").toStdString();
    db().connect();
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 1);
}

TEST_F(ProjectsFormTest, OneKeystrokeOnTheTangentPostsItsAngleToo) {
    const int id = addProject("Alpha");
    exec(QStringLiteral(
             "update PROJECTS set PR_REG_GROUP_ID = 1, PR_TANB = 2, PR_ANGLE = 63.43 where PR_ID = %1")
             .arg(id));
    auto form = open();
    ASSERT_EQ(form->QPR->state(), DataSetState::Browse);
    // The first keystroke starts the edit; the angle shown must be the one posted.
    type(form->dbTanb, "1");
    EXPECT_EQ(form->dbAngle->text(), "45.00");
    form->btnNavPost->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(text("select PR_TANB from PROJECTS where PR_ID = " + QString::number(id)).toDouble(),
                     1.0);
    EXPECT_DOUBLE_EQ(text("select PR_ANGLE from PROJECTS where PR_ID = " + QString::number(id)).toDouble(),
                     45.0);
}

TEST_F(ProjectsFormTest, ExportWhileTheProjectIsEditedKeepsTheEdit) {
    addProject("Alpha");
    auto form = open();
    type(form->dbDescr, "Longwall district");
    ASSERT_EQ(form->QPR->state(), DataSetState::Edit);
    dialogs.queuePath(home.filePath("projects.csv"));
    form->btnExport->click();
    // The only text is the refusal, so the export stopped before it asked for a file name.
    EXPECT_EQ(dialogs.texts(), QStringList{kSaveFirst});
    EXPECT_EQ(form->QPR->state(), DataSetState::Edit);
    EXPECT_EQ(form->dbDescr->text(), "Longwall district");
    // Posting afterwards shows that the edit was really kept, in the record and not just as text
    // in the widget.
    form->btnNavPost->click();
    EXPECT_EQ(text("select PR_DESCR from PROJECTS where PR_CODE = 'Alpha'"), "Longwall district");
}

TEST_F(ProjectsFormTest, SelectAndCloseWithNoProjectListedClearsTheCurrentProjectEverywhere) {
    const int alpha = addProject("Alpha");
    g().CurrentProjectID = alpha;
    g().CurrentProjectCode = "Alpha";
    auto form = open();
    // The search empties the list although the project still exists, which leaves nothing to
    // select when the form closes.
    form->Edit1->setText("no such code");
    ASSERT_EQ(form->lblCount->text(), "0");
    form->btnCloseSelect->click();
    EXPECT_EQ(g().CurrentProjectID, -1);
    // The main form's panel must not go on naming a project that is no longer current.
    EXPECT_TRUE(g().CurrentProjectCode.isEmpty());
    EXPECT_EQ(statusCodes, QStringList{""});
}

TEST_F(ProjectsFormTest, CancelRestoresEveryEditedFieldAndWritesNothing) {
    const int id = addProject("Alpha");
    exec(QStringLiteral("update PROJECTS set PR_LATITUDE = 40.25, PR_COMMENT = 'old' where PR_ID = %1")
             .arg(id));
    auto form = open();
    type(form->dbDescr, "Changed");
    type(form->dbLatitude, "12");
    // The comment box is set by code here. The edit was already started by the typing above, so
    // this tests the cancel and not how an edit begins.
    form->dbComment->setPlainText("new comment");
    form->dbActive->click();
    ASSERT_EQ(form->QPR->state(), DataSetState::Edit);
    form->btnNavCancel->click();
    EXPECT_EQ(form->QPR->state(), DataSetState::Browse);
    EXPECT_EQ(form->dbDescr->text(), "Alpha Description");
    EXPECT_EQ(form->dbLatitude->text(), "40.2500");
    EXPECT_EQ(form->dbComment->toPlainText(), "old");
    EXPECT_TRUE(form->dbActive->isChecked());
    // A later post of another edit carries none of the cancelled values.
    type(form->dbDescr, "Second");
    form->btnNavPost->click();
    const QString where = " from PROJECTS where PR_ID = " + QString::number(id);
    EXPECT_EQ(text("select PR_DESCR" + where), "Second");
    EXPECT_EQ(text("select PR_COMMENT" + where), "old");
    EXPECT_DOUBLE_EQ(text("select PR_LATITUDE" + where).toDouble(), 40.25);
    EXPECT_EQ(scalar("select PR_ACTIVE_OPT" + where), 1);
}

TEST_F(ProjectsFormTest, CommentTypedIsPostedWithTheProject) {
    const int id = addProject("Alpha");
    auto form = open();
    form->dbComment->setFocus();
    // The typing helper takes single-line edits only. The comment is empty at the start, so
    // nothing has to be selected first.
    QTest::keyClicks(form->dbComment, "Seam 3");
    form->btnNavPost->click();
    EXPECT_EQ(text("select PR_COMMENT from PROJECTS where PR_ID = " + QString::number(id)), "Seam 3");
}

TEST_F(ProjectsFormTest, DatabaseGoneWhileEditingSaysTheChangesAreLostAndTheFormCanBeLeft) {
    addProject("Alpha");
    auto form = open();
    type(form->dbDescr, "Changed");
    // The message is expected from the disconnect alone, since no button is pressed between this
    // line and the check.
    db().disconnect();
    // The edit cannot survive its transaction: the user is told at once, not left to find out.
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::kMsgProjectEditLost});
    EXPECT_TRUE(logged(kelb::kMsgProjectEditLost));
    EXPECT_EQ(form->dbDescr->text(), "");
    EXPECT_FALSE(form->btnNavPost->isEnabled());
    // Closing works now although it is refused during an edit: the edit ended with the connection,
    // so nothing is left to save or cancel.
    form->close();
    EXPECT_FALSE(form->isVisible());
    db().connect();
    EXPECT_EQ(text("select PR_DESCR from PROJECTS where PR_CODE = 'Alpha'"), "Alpha Description");
}

TEST_F(ProjectsFormTest, DatabaseGoneMakesEveryCommandSaySoAndChangeNothing) {
    addProject("Alpha");
    // Each entry pairs a name for the failure messages with one user action. Entries that need an
    // answer queue it themselves, just before their click.
    const std::pair<const char*, std::function<void(TfrmProjects&)>> commands[] = {
        {"clone", [](TfrmProjects& f) { f.btnCopyProject->click(); }},
        {"delete",
         [this](TfrmProjects& f) {
             dialogs.queueYes();
             f.btnDelProject->click();
         }},
        {"search", [](TfrmProjects& f) { f.Edit1->setText("A"); }},
        {"export",
         [this](TfrmProjects& f) {
             dialogs.queuePath(home.filePath("gone.csv"));
             f.btnExport->click();
         }},
    };
    for (const auto& [name, command] : commands) {
        // Each round needs a fresh form, because the connection was cut under the previous one and
        // its lists were closed.
        auto form = open();
        db().disconnect();
        dialogs.clearShown();
        command(*form);
        // Either the refusal of an empty list (the lists closed with the connection) or the error.
        ASSERT_FALSE(dialogs.texts().isEmpty()) << name;
        // The last box is the one that matters, since a question can come before it.
        const QString shown = dialogs.texts().last();
        EXPECT_TRUE(shown.startsWith("Error: ") || shown == kProjectMissing)
            << name << ": " << shown.toStdString();
        db().connect();
        EXPECT_EQ(scalar("select count(*) from PROJECTS"), 1) << name;
    }
}

TEST_F(ProjectsFormTest, TextEditsTakeNoMoreThanTheirColumnHolds) {
    const int id = addProject("Alpha");
    auto form = open();
    // Ten characters more than the column holds are typed. The edit ignores the surplus keys, so
    // the post succeeds with 30 characters and does not fail in the database.
    type(form->dbCode, QString(40, 'C'));
    EXPECT_EQ(form->dbCode->text().size(), 30);
    form->btnNavPost->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(text("select PR_CODE from PROJECTS where PR_ID = " + QString::number(id)), QString(30, 'C'));
}

TEST_F(ProjectsFormTest, ATextLongerThanItsEditShowsItsBeginning) {
    const QString alpha = "Sample project: a longwall panel and two parcels under one prediction grid";
    const QString beta = "Second district with a description longer than the edit is wide";
    addProject("Alpha");
    addProject("Beta");
    exec(QStringLiteral("update PROJECTS set PR_DESCR = '%1' where PR_CODE = 'Alpha'").arg(alpha));
    exec(QStringLiteral("update PROJECTS set PR_DESCR = '%1' where PR_CODE = 'Beta'").arg(beta));
    auto form = open();
    // Two projects are visited one after the other, because the position must be right after each
    // change of record and not only when the form opens.
    for (const auto& [code, description] : {std::pair{"Alpha", alpha}, std::pair{"Beta", beta}}) {
        select(*form, code);
        ASSERT_EQ(form->dbDescr->text(), description);
        // Setting a text in a Qt line edit leaves the cursor at the end, which scrolls a long text
        // so that only its tail is seen. The form has to move the cursor back to the start.
        EXPECT_EQ(form->dbDescr->cursorPosition(), 0) << code;
    }
}

TEST_F(ProjectsFormTest, TheGeneralPageShowsWhatTheSampleProjectHoldsAndGrowsWithTheWindow) {
    kelb::samples::buildLongwallSample(db());
    auto form = open();
    select(*form, "LONGWALL-SAMPLE");
    ASSERT_EQ(form->dbDescr->text(), "Sample project: a longwall panel and two parcels");
    // Codes, descriptions and numbers (of the elevations, the one of the project's units is shown):
    // each takes a share of the room a wider window gives.
    const std::vector<QLineEdit*> grow{form->dbCode,      form->dbDescr,      form->dbLatitude,
                                       form->dbElevation, form->dbElevationM, form->dbTanb,
                                       form->dbBS,        form->dbTimeFactor, form->dbHardrock};
    // Filled in the round named opening and read in the wide one, so the opening size has to come
    // first in the list. A missing entry would read as 0 and weaken the comparison.
    std::map<QLineEdit*, int> openingWidth;
    for (const kelb::test::GallerySize& size : kelb::test::gallerySizes(form->size())) {
        form->resize(size.size);
        // The layout is worked out by events, so they must be processed before any width is
        // measured.
        QApplication::processEvents();
        const auto found = kelb::test::checkEditsShowTheirText(*form->tsGeneral);
        EXPECT_TRUE(found.empty()) << size.name.toStdString() << "\n"
                                   << kelb::test::describe(found).toStdString();
        for (QLineEdit* edit : grow) {
            // Of the two elevation edits only the one for the project's units is visible. The
            // hidden one is skipped because its width says nothing.
            if (!edit->isVisible())
                continue;
            if (size.name == "opening") {
                openingWidth[edit] = edit->width();
            } else if (size.size.width() == 1920) {
                // At a width of 1920 each of these edits must be at least 100 pixels wider than at
                // the opening size. An edit that opened at 150 has to reach 250.
                EXPECT_GE(edit->width(), openingWidth[edit] + 100) << edit->objectName().toStdString();
            }
        }
    }
}

} // namespace

// Runs a full round trip: the file written by the first half is the one the second half imports,
// so the two directions are tested against each other.
TEST_F(ProjectsFormTest, ProjectExportAndImportThroughTheButtons) {
    g().UserDir = home.path() + "/";
    const int alpha = addProject("Alpha", 1, 1);
    addScenario(alpha, "S1");
    auto form = open();
    select(*form, "Alpha");

    // No asks nothing further.
    dialogs.queueNo();
    form->btnExportProject->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kelb::krel::kMsgExportProjectQuestion});

    dialogs.clear();
    dialogs.queueYes();
    dialogs.queuePath(home.filePath("alpha"));
    form->btnExportProject->click();
    // The three entries are the question, the file dialog and the final message. For the file
    // dialog the recorded text is the suggested path, built from the project's code.
    ASSERT_EQ(dialogs.shown().size(), 3u) << dialogs.texts().join("|").toStdString();
    EXPECT_EQ(dialogs.shown()[1].title, "Export Project File to ASCII");
    EXPECT_EQ(dialogs.shown()[1].text, home.filePath("Alpha.kelb"));
    EXPECT_EQ(dialogs.texts().value(2), kelb::krel::kMsgProjectSaved);
    // A name typed without extension gets the filter's.
    const QString file = home.filePath("alpha.kelb");
    ASSERT_TRUE(QFile::exists(file));
    // The line breaks are counted so that the import can be held to the exact number of lines it
    // reports. The inner block closes the file before the import opens it.
    int lines = 0;
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        lines = int(f.readAll().count('\n'));
    }

    dialogs.clear();
    dialogs.queueYes();
    dialogs.queuePath(file);
    form->btnImportProject->click();
    EXPECT_EQ(dialogs.shown().at(1).title, "Import ASCII File to Project");
    EXPECT_EQ(dialogs.texts(), (QStringList{"This procedure will import a KELB project and all related data "
                                            "from an ASCII file. \r\n\r\nAny map files should be in the "
                                            "same folder. \r\n\r\nContinue?",
                                            g().UserDir, QStringLiteral("Imported Lines: %1").arg(lines),
                                            kelb::krel::kMsgProjectImported}));
    // The import keeps the code from the file even though a project with that code exists. The new
    // project is recognised by its key, not by its name.
    EXPECT_EQ(scalar("select count(*) from PROJECTS where PR_CODE = 'Alpha'"), 2);
    EXPECT_EQ(scalar("select count(*) from RECT_PANELS"), 2);
    // The list shows the new project.
    EXPECT_EQ(form->lblCount->text(), "2");
    // The highest key belongs to the project added last, so the form must have moved to the
    // imported one.
    EXPECT_EQ(form->QPR->field("PR_ID").asInteger(), scalar("select max(PR_ID) from PROJECTS"));
    EXPECT_EQ(form->lblImportStatus->text(), QStringLiteral("Imported Lines: %1").arg(lines));
}

TEST_F(ProjectsFormTest, AProjectImportsIntoAnEmptyDatabaseAndADamagedOneChangesNothing) {
    g().UserDir = home.path() + "/";
    const int alpha = addProject("Alpha", 1, 0);
    addScenario(alpha, "S1");
    const QString file = home.filePath("alpha.kelb");
    // The file is made by the exchange function itself, without the form, because the project has
    // to be gone before the form opens.
    kelb::krel::exportProjectFile(db(), alpha, file);
    exec(QStringLiteral("execute procedure DELETE_PROJECT(%1)").arg(alpha));
    auto form = open();
    // Exporting needs a project; importing makes one.
    form->btnExportProject->click();
    EXPECT_EQ(dialogs.texts(), QStringList{kProjectMissing});

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const QString damaged = home.filePath("damaged.kelb");
    {
        QFile d(damaged);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        // The file is cut just before one table's heading. The tables before it are intact, so the
        // import gets well under way before it fails, and what it has stored by then must be
        // undone.
        d.write(bytes.left(bytes.indexOf("Table;Grid_Points")));
    }
    dialogs.clear();
    dialogs.queueYes();
    dialogs.queuePath(damaged);
    form->btnImportProject->click();
    const QStringList texts = dialogs.texts();
    // The five entries are the question, the file dialog, the error, the line count and the
    // closing message. The ASSERT protects the reads by index below.
    ASSERT_EQ(texts.size(), 5) << texts.join("|").toStdString();
    EXPECT_TRUE(
        texts[2].startsWith("Import aborted due to error: The file ends before the table Grid_Points"));
    EXPECT_TRUE(texts[3].startsWith("Imported Lines: "));
    EXPECT_EQ(texts[4], kelb::krel::kMsgProjectNotImported);
    // Projects and scenarios come earlier in the file than the missing table, so zero rows show
    // that the whole import was rolled back.
    EXPECT_EQ(scalar("select count(*) from PROJECTS"), 0);
    EXPECT_EQ(scalar("select count(*) from SCENARIOS"), 0);

    dialogs.clear();
    dialogs.queueYes();
    dialogs.queuePath(file);
    form->btnImportProject->click();
    // A successful import shows one box fewer, so its closing message is at index 3 and not 4.
    EXPECT_EQ(dialogs.texts().value(3), kelb::krel::kMsgProjectImported);
    EXPECT_EQ(current(*form), "Alpha");
    EXPECT_EQ(scalar("select count(*) from SCAT_POINTS"), 1);
}

namespace {

TEST_F(ProjectsFormTest, APostOverAProjectAnotherUserDeletedSaysSoAndKeepsWhatWasTyped) {
    const int id = addProject("Gone");
    addProject("Stays");
    auto form = open();
    select(*form, "Gone");
    type(form->dbDescr, "Typed while it went");
    ASSERT_EQ(form->QPR->state(), DataSetState::Edit);
    // Another user's program deletes the project meanwhile.
    int code = 0;
    // The delete runs and commits in a separate process, so the form still shows and edits a row
    // that no longer exists.
    const QString out = kelb::test::runIsql(
        dbPath, QStringLiteral("execute procedure DELETE_PROJECT %1;\ncommit;\nquit;\n").arg(id), &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    form->btnNavPost->click();
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 1) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("Error: The record was not saved: another user changed or deleted it"))
        << texts[0].toStdString();
    EXPECT_TRUE(logged(texts[0]));
    // After the failed post the record stays in editing, and both the widget and the field keep
    // the typed text. The user can still copy it before cancelling.
    EXPECT_EQ(form->QPR->state(), DataSetState::Edit);
    EXPECT_EQ(form->dbDescr->text(), "Typed while it went");
    EXPECT_EQ(form->QPR->field("PR_DESCR").asString(), "Typed while it went");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PROJECTS where PR_ID = %1").arg(id)), 0);
    // Cancel shows the list as it is now.
    form->btnNavCancel->click();
    EXPECT_EQ(form->QPR->state(), DataSetState::Browse);
}

TEST_F(ProjectsFormTest, ADeleteOrCloneThatLosesARaceNamesTheProjectAndStoresNothing) {
    // What another user's program is doing when the command runs: a change it has not committed yet
    // holds its rows (table, set, where), one it has committed is there before the command starts.
    const struct {
        const char* what;
        bool clone;
        const char* table; // %1 the project's key, %2 its scenario's
        const char* set;
        const char* where;
        const char* committed;
        const char* subject;
        const char* detail; // a part of the engine's or the layer's text
    } cases[] = {
        {"a delete while a run stores results of one of its scenarios", false, "GRID_POINT_DETAILS",
         "GPD_SU = -1", "GPD_SC_ID = %2", nullptr, "Project Alpha could not be deleted",
         "concurrent transaction number"},
        {"a delete while the project is being edited", false, "PROJECTS", "PR_DESCR = 'theirs'", "PR_ID = %1",
         nullptr, "Project Alpha could not be deleted", "concurrent transaction number"},
        {"a clone while the project is being edited", true, "PROJECTS", "PR_DESCR = 'theirs'", "PR_ID = %1",
         nullptr, "Project Alpha could not be copied", "concurrent transaction number"},
        {"a clone of a project deleted since it was listed", true, nullptr, nullptr, nullptr,
         "execute procedure DELETE_PROJECT %1;", "Project Alpha could not be copied",
         "0 of 1 rows of PROJECTS found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database and the last one deletes its project, so each round starts
        // by building its own data.
        deleteAllProjects();
        const int id = addProject("Alpha");
        const int sc = addScenario(id, "Scenario01");
        // Adds one result point for each grid of the scenario, taking the keys from the grid rows.
        // Without such a row the first case would have nothing to lock.
        exec(QStringLiteral("insert into GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y) "
                            "select GP_SC_ID, GP_ID, 0, 0 from GRID_POINTS where GP_SC_ID = %1")
                 .arg(sc));
        g().CurrentProjectID = id;
        const QString ofProject = QStringLiteral(" where SC_PR_ID = %1").arg(id);
        const qint64 nodes =
            scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1").arg(sc));
        ASSERT_GT(nodes, 0);
        auto form = open();
        dialogs.clear();
        statusCodes.clear();
        // A second session holds its transaction open while the form works. It is declared after
        // the form, so it is also destroyed before it.
        kelb::test::IsqlSession other(dbPath);
        // Replaces the two marks by the project's and the scenario's key; with scenario 7,
        // "GPD_SC_ID = %2" becomes "GPD_SC_ID = 7". Plain replacement suits texts that contain
        // only one of the marks.
        const auto fill = [&](const char* sql) {
            return QString::fromLatin1(sql)
                .replace(QLatin1String("%1"), QString::number(id))
                .replace(QLatin1String("%2"), QString::number(sc));
        };
        if (c.table) {
            const QString where = fill(c.where);
            other.send(QStringLiteral("update %1 set %2 where %3;").arg(c.table, c.set, where));
            // The command may start only once the other session really holds the row. Without the
            // wait it could get there first, and there would be no conflict to test.
            ASSERT_TRUE(other.waitForLock(c.table, where));
        }
        if (c.committed)
            ASSERT_NO_FATAL_FAILURE(commitAsAnotherUser(fill(c.committed)));
        cloneOrDelete(*form, c.clone);
        const QStringList texts = dialogs.texts();
        // A clone shows just the error, while a delete has asked its question first.
        ASSERT_EQ(texts.size(), c.clone ? 1 : 2) << texts.join("|").toStdString();
        EXPECT_TRUE(kelb::test::showsLostRace(texts.last(), QString::fromLatin1(c.subject),
                                              QString::fromLatin1(c.detail)));
        EXPECT_TRUE(logged(texts.last()));
        // The other session is ended only after the command has failed, so the row was held for
        // the command's whole run.
        other.finish();
        // Nothing of the command is stored: no copy, nothing deleted, the project still the current one.
        EXPECT_EQ(scalar("select count(*) from PROJECTS"), c.committed ? 0 : 1);
        if (!c.committed) {
            EXPECT_EQ(scalar("select count(*) from SCENARIOS" + ofProject), 1);
            EXPECT_EQ(
                scalar(
                    QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1").arg(sc)),
                nodes);
        }
        // A failed command leaves the current project alone, even where another user has already
        // deleted it. No status is reported either.
        EXPECT_EQ(g().CurrentProjectID, id);
        EXPECT_TRUE(statusCodes.isEmpty());
        EXPECT_TRUE(form->QDD_Grid->active());
    }
}

TEST_F(ProjectsFormTest, AfterALostRaceTheListShowsTheProjectsAsTheyAreNowOnTheSameProject) {
    // Another user's program adds a project while the form is open, then holds the project a delete
    // or clone works on, or has deleted it: once the race is lost the list is the one stored, and
    // it stays on that project where it is still there.
    const struct {
        // The two flags give four combinations, so delete and clone are both tried against a
        // project that is held and one that is gone.
        const char* what;
        bool clone;
        bool deleted; // the other user deleted the project; otherwise they hold it
    } cases[] = {
        {"a delete while the project is being edited", false, false},
        {"a clone while the project is being edited", true, false},
        {"a delete of a project deleted since it was listed", false, true},
        {"a clone of a project deleted since it was listed", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deleteAllProjects();
        const int id = addProject("Alpha");
        auto form = open();
        ASSERT_EQ(listed(*form), QStringList{"Alpha"});
        dialogs.clear();
        // The added code sorts before Alpha, so Alpha moves from row 0 to row 1. A form that
        // returned to the old row number instead of the old project would land on Aardvark.
        commitAsAnotherUser(
            "insert into PROJECTS (PR_CODE, PR_DESCR, PR_ACTIVE_OPT, PR_UNITS) values ('Aardvark', 'Theirs', "
            "1, "
            "0);\n" +
            (c.deleted ? QStringLiteral("execute procedure DELETE_PROJECT %1;").arg(id) : QString()));
        kelb::test::IsqlSession other(dbPath);
        if (!c.deleted) {
            other.send(QStringLiteral("update PROJECTS set PR_DESCR = 'theirs' where PR_ID = %1;").arg(id));
            // Only a held project needs a lock to wait for. In the other cases the deletion is
            // already committed and the session stays idle.
            ASSERT_TRUE(other.waitForLock("PROJECTS", QStringLiteral("PR_ID = %1").arg(id)));
        }
        cloneOrDelete(*form, c.clone);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        // The checked beginning stops before the verb, so it fits both a failed delete and a
        // failed copy.
        EXPECT_TRUE(dialogs.texts().last().startsWith("Error: Project Alpha could not be"))
            << dialogs.texts().last().toStdString();
        other.finish();
        // The list must show the other user's new project in either case, which the form can only
        // know by reading the table again after the failure.
        const QStringList now = c.deleted ? QStringList{"Aardvark"} : QStringList{"Aardvark", "Alpha"};
        const QString shown = c.deleted ? "Aardvark" : "Alpha";
        EXPECT_EQ(listed(*form), now);
        EXPECT_EQ(form->lblCount->text(), QString::number(now.size()));
        EXPECT_EQ(current(*form), shown);
        EXPECT_EQ(form->dbCode->text(), shown);
        // List, record and edits must agree on the project. Alpha is expected at row 1 where it
        // still exists; otherwise Aardvark, the only project left, at row 0.
        EXPECT_EQ(form->cxGridTV1->currentIndex().row(), int(now.indexOf(shown)));
    }
}

} // namespace
