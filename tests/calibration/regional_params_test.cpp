// The regional parameter presets, headless: the angle a tangent gives, pre-loaded presets that can
// be neither edited nor deleted, each post stored at once and copied into a project as the
// projects form copies it, new presets under the chosen region (refused without one), and the
// export writing the presets.
#include "calibration/regional_params.h"

#include "app/projects_core.h"
#include "calibration/regional_params_core.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/xlsx/sheet_reader.h"
#include "tests/calibration/case_tools_fixture.h"
#include "tests/support/peer_process.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QValidator>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

/// The preset form over a copy of the shipped master, with its presets.
class PresetFormTest : public kelb::test::CaseToolsTest {
protected:
    int addRegion(const QString& name, int order) {
        return insert("REGIONS", "RG_ID",
                      {{"RG_REGION", name}, {"RG_ORDER", order}, {"RG_PR_REG_GROUP_ID", 0}});
    }
    int addPreset(int region, const QString& state, int order, int preloaded, double tanb = 2.0) {
        return insert("STATE_PARAMS", "ST_ID",
                      {{"ST_RG_ID", region},
                       {"ST_STATE", state},
                       {"ST_ORDER", order},
                       {"ST_TANB", tanb},
                       {"ST_BS", 0.3},
                       {"ST_PRELOADED_OPT", preloaded}});
    }
    std::unique_ptr<TfrmRegional> open() {
        auto form = std::make_unique<TfrmRegional>(*context);
        form->show();
        QApplication::processEvents();
        return form;
    }
    /// The row of preset \p key in the form's list.
    static int rowOf(TfrmRegional& form, int key) {
        const int column = form.QST->fieldIndex("ST_ID");
        for (int row = 0; row < form.QST->recordCount(); ++row)
            if (form.QST->valueAt(row, column).toInt() == key)
                return row;
        return -1;
    }
    static QModelIndex cellOf(TfrmRegional& form, int key, const QString& field) {
        return form.cxGrid1QST->model()->index(rowOf(form, key), form.cxGrid1->columnOf(field));
    }
    /// The states the list shows under their regions, in order ("Region/State").
    static QStringList listed(TfrmRegional& form) {
        QStringList out;
        QAbstractItemModel* m = form.cxGrid1QST->model();
        for (int row = 0; row < m->rowCount(); ++row)
            out << m->index(row, 0).data().toString().trimmed() + "/" +
                       m->index(row, 1).data().toString().trimmed();
        return out;
    }
};

/// The form on a new database: a copy of the shipped master with its presets.
class ShippedPresetsTest : public PresetFormTest {};

/// The form on the presets a test makes itself: the ones the master ships are removed first.
class RegionalParamsTest : public PresetFormTest {
protected:
    void SetUp() override {
        PresetFormTest::SetUp();
        if (HasFatalFailure())
            return;
        plat::db::Transaction t(&db());
        t.executeImmediate(QStringLiteral("delete from STATE_PARAMS"));
        t.executeImmediate(QStringLiteral("delete from REGIONS"));
        t.commit();
    }
};

} // namespace

TEST(PresetAngle, IsTheArcTangentInDegrees) {
    EXPECT_DOUBLE_EQ(kelb::PresetAngle(1.0), 45.0);
    EXPECT_DOUBLE_EQ(kelb::PresetAngle(2.5), 68.19859051364818);
    EXPECT_DOUBLE_EQ(kelb::PresetAngle(0.0), 0.0);
    EXPECT_FALSE(kelb::PresetAngleOf(std::nullopt).has_value());
}

TEST_F(RegionalParamsTest, AnEditIsStoredAtOnceWithItsAngleAndCopiedIntoAProject) {
    const int east = addRegion("East", 1);
    const int key = addPreset(east, "Ohio", 1, 0);
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Regional Parameters");
    EXPECT_FALSE(form->Panel1->isVisibleTo(form.get()));
    QAbstractItemModel* m = form->cxGrid1QST->model();
    EXPECT_TRUE(form->cxGrid1QSTEditing(cellOf(*form, key, "ST_TANB")));
    EXPECT_TRUE(m->setData(cellOf(*form, key, "ST_TANB"), 2.5));
    EXPECT_TRUE(m->setData(cellOf(*form, key, "ST_HARDROCK"), 35.0));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    // Read in a fresh transaction: the posts were committed.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ST_ANGLE from STATE_PARAMS where ST_ID = %1").arg(key)),
                     68.19859051364818);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ST_HARDROCK from STATE_PARAMS where ST_ID = %1").arg(key)),
                     35.0);
    EXPECT_EQ(form->QST->state(), plat::db::DataSetState::Browse);
    EXPECT_FALSE(context->DMMain->IBTransAC1.writeTransaction() &&
                 context->DMMain->IBTransAC1.writeTransaction()->inTransaction());

    // The projects form copies the preset into a project's parameters.
    plat::db::Query state(&context->DMMain->IBTransAC1);
    state.setSql(kelb::ProjectsSql::QST2());
    plat::db::UpdateSql projectUpdate;
    kelb::setProjectUpdateSql(projectUpdate);
    plat::db::Query project(&context->DMMain->IBTransAC1);
    project.setUpdateObject(&projectUpdate);
    project.setSql(QStringLiteral("select * from PROJECTS where PR_ID = %1").arg(projectId));
    project.open();
    project.edit();
    ASSERT_TRUE(kelb::copyStatePreset(state, key, project));
    EXPECT_DOUBLE_EQ(project.field("PR_TANB").asDouble(), 2.5);
    EXPECT_DOUBLE_EQ(project.field("PR_ANGLE").asDouble(), 68.19859051364818);
    EXPECT_DOUBLE_EQ(project.field("PR_HARDROCK").asDouble(), 35.0);
    EXPECT_DOUBLE_EQ(project.field("PR_BS").asDouble(), 0.3);
    project.cancel();
    project.close();

    // An emptied tangent leaves no angle behind.
    EXPECT_TRUE(m->setData(cellOf(*form, key, "ST_TANB"), QVariant()));
    EXPECT_TRUE(
        std::isnan(number(QStringLiteral("select ST_ANGLE from STATE_PARAMS where ST_ID = %1").arg(key))));
}

TEST_F(RegionalParamsTest, APreLoadedPresetCanBeNeitherEditedNorDeleted) {
    const int west = addRegion("West", 1);
    const int shipped = addPreset(west, "Utah", 1, 1, 1.5);
    const int own = addPreset(west, "Idaho", 2, 0);
    auto form = open();
    const QModelIndex tanb = cellOf(*form, shipped, "ST_TANB");
    EXPECT_FALSE(form->cxGrid1QSTEditing(tanb));
    EXPECT_TRUE(form->cxGrid1QSTEditing(cellOf(*form, own, "ST_TANB")));
    EXPECT_EQ(form->cxGrid1QST->itemDelegate()->createEditor(form->cxGrid1QST->viewport(), {}, tanb),
              nullptr);
    // However the change arrives, it is refused with its message.
    EXPECT_FALSE(form->cxGrid1QST->model()->setData(tanb, 9.0));
    EXPECT_EQ(messages(), QStringList{kelb::kMsgPresetPreloadedEdit});
    dialogs.clearShown();

    form->cxGrid1->chooseRow(rowOf(*form, shipped));
    form->DBNavigator2->button(kelb::DataSetNavigator::Delete)->click();
    EXPECT_EQ(messages(), QStringList{kelb::kMsgPresetPreloadedDelete});
    dialogs.clearShown();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from STATE_PARAMS where ST_ID = %1").arg(shipped)), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select ST_TANB from STATE_PARAMS where ST_ID = %1").arg(shipped)),
                     1.5);

    // The user's own preset is deleted after the question, and that is stored.
    form->cxGrid1->chooseRow(rowOf(*form, own));
    dialogs.queueYes();
    form->DBNavigator2->button(kelb::DataSetNavigator::Delete)->click();
    EXPECT_EQ(messages(), QStringList{kelb::kMsgPresetDelete});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from STATE_PARAMS where ST_ID = %1").arg(own)), 0);
    EXPECT_EQ(listed(*form), QStringList{"West/Utah"});
}

TEST_F(RegionalParamsTest, ADeleteThatLosesARaceNamesThePresetAndKeepsIt) {
    const int west = addRegion("West", 1);
    const int own = addPreset(west, "Idaho", 1, 0);
    auto form = open();
    form->cxGrid1->chooseRow(rowOf(*form, own));
    // Another user's program edits the preset and has not committed yet.
    kelb::test::IsqlSession other(dbPath);
    const QString row = QStringLiteral("ST_ID = %1").arg(own);
    other.send(QStringLiteral("update STATE_PARAMS set ST_TANB = 2.5 where %1;").arg(row));
    ASSERT_TRUE(other.waitForLock("STATE_PARAMS", row));
    dialogs.clearShown();
    dialogs.queueYes();
    form->DBNavigator2->button(kelb::DataSetNavigator::Delete)->click();
    const QStringList shown = messages();
    ASSERT_EQ(shown.size(), 2) << shown.join("|").toStdString();
    EXPECT_TRUE(kelb::test::showsLostRace(shown[1], "Preset Idaho could not be deleted",
                                          "concurrent transaction number"));
    other.finish();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from STATE_PARAMS where %1").arg(row)), 1);
    EXPECT_EQ(listed(*form), QStringList{"West/Idaho"});
}

TEST_F(RegionalParamsTest, SelectAddsAnEmptyPresetUnderTheChosenRegion) {
    const int west = addRegion("West", 2);
    const int east = addRegion("East", 1);
    addPreset(west, "Utah", 1, 1);
    auto form = open();
    form->btnNew->click();
    ASSERT_TRUE(form->Panel1->isVisibleTo(form.get()));
    // Regions are listed by name: East first.
    form->cxGrid2->chooseRow(1);
    form->btnSelect->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_FALSE(form->Panel1->isVisibleTo(form.get()));
    EXPECT_EQ(form->SelectedRegionID, -1);
    const int added =
        int(scalar(QStringLiteral("select max(ST_ID) from STATE_PARAMS where ST_RG_ID = %1").arg(west)));
    ASSERT_GT(added, 0);
    EXPECT_EQ(
        rows(QStringLiteral("select ST_STATE, ST_TANB, ST_PRELOADED_OPT from STATE_PARAMS where ST_ID = %1")
                 .arg(added)),
        (std::vector<QVariantList>{{QVariant(), QVariant(), 0}}));
    // Listed under its region; without an order yet it comes first there.
    EXPECT_EQ(listed(*form), (QStringList{"West/", "West/Utah"}));
    EXPECT_EQ(form->QST->field("ST_ID").asInteger(), added);
    // Its state is then typed into the grid.
    EXPECT_TRUE(form->cxGrid1QST->model()->setData(cellOf(*form, added, "ST_STATE"), "Nevada"));
    EXPECT_EQ(text(QStringLiteral("select ST_STATE from STATE_PARAMS where ST_ID = %1").arg(added)),
              "Nevada");
    // The order takes whole numbers only.
    const QModelIndex order = cellOf(*form, added, "ST_ORDER");
    std::unique_ptr<QWidget> editor(
        form->cxGrid1QST->itemDelegate()->createEditor(form->cxGrid1QST->viewport(), {}, order));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    QString typed = QStringLiteral("x2");
    int pos = 0;
    EXPECT_EQ(edit->validator()->validate(typed, pos), QValidator::Invalid);
    edit->setText("3");
    form->cxGrid1QST->itemDelegate()->setModelData(edit, form->cxGrid1QST->model(), order);
    EXPECT_EQ(scalar(QStringLiteral("select ST_ORDER from STATE_PARAMS where ST_ID = %1").arg(added)), 3);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from STATE_PARAMS where ST_RG_ID = %1").arg(east)), 0);
}

TEST_F(RegionalParamsTest, SelectWithoutARegionAddsNothing) {
    auto form = open();
    form->btnNew->click();
    form->btnSelect->click();
    EXPECT_EQ(messages(), QStringList{kelb::kMsgPresetNoRegion});
    EXPECT_EQ(scalar("select count(*) from STATE_PARAMS"), 0);
}

TEST_F(RegionalParamsTest, ExportWritesThePresets) {
    const int west = addRegion("West", 1);
    addPreset(west, "Utah", 1, 1, 1.5);
    addPreset(west, "Idaho", 2, 0, 2.5);
    auto form = open();
    const QString chosen = g().DataDir + "presets";
    dialogs.queuePath(chosen);
    form->btnExport->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    const QString written = chosen + ".xlsx";
    ASSERT_TRUE(QFileInfo::exists(written));
    const plat::xlsx::SheetContent sheet = plat::xlsx::readSheet(written, 1);
    ASSERT_EQ(sheet.rowCount, 3);
    int stateColumn = -1, tanbColumn = -1;
    for (int c = 0; c < sheet.columnCount; ++c) {
        if (sheet.at(0, c).text == "ST_STATE")
            stateColumn = c;
        if (sheet.at(0, c).text == "ST_TANB")
            tanbColumn = c;
    }
    ASSERT_GE(stateColumn, 0);
    ASSERT_GE(tanbColumn, 0);
    EXPECT_EQ(sheet.at(1, stateColumn).text, "Utah");
    EXPECT_EQ(sheet.at(2, stateColumn).text, "Idaho");
    EXPECT_DOUBLE_EQ(sheet.at(2, tanbColumn).number, 2.5);
    savePicture(form.get(), "regional_params_form");
}

// The presets a new database ships are listed by region and order, every one Pre-Loaded and closed
// to edits, with the angle the form gives its tangent and values that pass the editor's checks.
TEST_F(ShippedPresetsTest, ANewDatabaseListsTheShippedPresetsClosedToEdits) {
    auto form = open();
    EXPECT_EQ(listed(*form),
              (QStringList{"Northern Appalachian/Pennsylvania", "Northern Appalachian/West Virginia",
                           "Northern Appalachian/Ohio", "Central Appalachian/Virginia",
                           "Central Appalachian/West Virginia", "Central Appalachian/Kentucky",
                           "Illinois Basin/Illinois", "Illinois Basin/Indiana", "Illinois Basin/Kentucky"}));
    plat::db::Query& q = *form->QST;
    const auto value = [&](int row, const char* field) { return q.valueAt(row, q.fieldIndex(field)); };
    for (int row = 0; row < q.recordCount(); ++row) {
        SCOPED_TRACE(value(row, "ST_STATE").toString().toStdString());
        EXPECT_TRUE(form->preloaded(row));
        const QModelIndex cell = form->cxGrid1QST->model()->index(row, form->cxGrid1->columnOf("ST_TANB"));
        EXPECT_FALSE(form->cxGrid1QSTEditing(cell));
        const double tanb = value(row, "ST_TANB").toDouble();
        // The usual range of the influence-function method, and the angle the form derives.
        EXPECT_GE(tanb, 1.5);
        EXPECT_LE(tanb, 3.0);
        EXPECT_EQ(value(row, "ST_ANGLE").toDouble(), kelb::PresetAngle(tanb));
        // Percent hard rock, a strain coefficient and a time factor that a parcel's checks accept.
        EXPECT_GE(value(row, "ST_HARDROCK").toDouble(), 0.0);
        EXPECT_LE(value(row, "ST_HARDROCK").toDouble(), 100.0);
        EXPECT_GT(value(row, "ST_BS").toDouble(), 0.0);
        EXPECT_LT(value(row, "ST_BS").toDouble(), 1.0);
        EXPECT_GE(value(row, "ST_SLOPE_COEFF").toDouble(), 0.0);
        EXPECT_GT(value(row, "ST_TIME_FACTOR").toDouble(), 0.0);
    }
    EXPECT_EQ(q.recordCount(), 9);

    // "Add Record" lists the shipped regions by name, and a preset of the user's own goes under the
    // chosen one, open to edits.
    form->btnNew->click();
    QStringList regions;
    for (int row = 0; row < form->cxGrid2QRG->model()->rowCount(); ++row)
        regions << form->cxGrid2QRG->model()->index(row, 0).data().toString().trimmed();
    EXPECT_EQ(regions, (QStringList{"Central Appalachian", "Illinois Basin", "Northern Appalachian"}));
    form->cxGrid2->chooseRow(1);
    form->btnSelect->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(scalar("select count(*) from STATE_PARAMS s join REGIONS r on r.RG_ID = s.ST_RG_ID where "
                     "r.RG_REGION = 'Illinois Basin' and s.ST_PRELOADED_OPT = 0"),
              1);
    const int added = int(scalar("select max(ST_ID) from STATE_PARAMS"));
    EXPECT_GT(added, 9);
    EXPECT_TRUE(form->cxGrid1QSTEditing(cellOf(*form, added, "ST_TANB")));
    savePicture(form.get(), "regional_params_shipped");
}
