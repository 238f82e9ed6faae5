// "Level Dipping Mine Plan in Scenario" driven as a user does, opened from the scenario editor:
// the closing question, the levelling, the save, the refusals and the parcel navigator.
#include "scenarios/tools/level_scenario.h"

#include "app/kelb_utils.h"
#include "scenarios/scenarios.h"
#include "tests/scenarios/tools/tool_form_fixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kelb::test::ToolFormTest;

// The fixture adds only the dipping parcel; the database, editor and dialog helpers come from
// ToolFormTest. Answers to questions are queued before the click that raises them, and takeShown
// hands over the messages raised since its last call, so its position decides which texts a check
// sees.
class LevelScenarioFormTest : public ToolFormTest {
protected:
    // A dipping square parcel: z = 200 + 0.2 x, Cz = 210; open (the closing vertex missing) or closed.
    int addDippingParcel(int sc, bool closed) {
        // At the centre of the square, x = 50, the plane gives 200 + 0.2 * 50 = 210, which is the
        // elevation the levelling is expected to reach.
        std::vector<std::array<double, 3>> v{{0, 0, 200}, {100, 0, 220}, {100, 100, 220}, {0, 100, 200}};
        if (closed)
            v.push_back(v.front());
        return addParcel(sc, "P1", v);
    }
};

TEST_F(LevelScenarioFormTest, LevelAnOpenParcelAndSaveTheNewScenario) {
    const int sc = addScenario("S1", 1, 1);
    const int pp = addDippingParcel(sc, false);
    // The point lies over the middle of the parcel, so the seam elevation below it is 210 while
    // its own surface elevation is 500. The log and the saved SP_Z are checked against these two
    // numbers.
    addPoint(sc, "A", 50, 50, 500.0, 1);
    g().CfgDebug = true; // the progress log is shown and filled
    auto editor = openEditor();
    // The answer has to be waiting before drive clicks the button, because the question comes up
    // while the tool is being opened.
    dialogs.queueYes(); // the launcher's question
    ASSERT_TRUE(drive<TfrmLevelScenario>(*editor, editor->btnAdjustDipping, [&](TfrmLevelScenario& form) {
        // Taking the launcher's question off the list here lets the exact comparisons below see
        // the form's own messages only.
        takeShown(); // the launcher's question
        EXPECT_EQ(form.windowTitle(), "Level Dipping Mine Plan in Scenario-Scenario: S1");
        EXPECT_EQ(form.DBEdit9->text(), "P1");
        EXPECT_TRUE(form.btnPlotUpdatedScenario->isEnabled());
        form.btnPlotScenario->click();
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Panels"), 1);
        // Four points, not five: the stored outline still lacks its closing vertex.
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Panel_Points"), 4);
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Points"), 1);
        // Saving before levelling is refused.
        form.btnSaveNewScenario->click();
        EXPECT_EQ(takeShown(), QStringList{"You need to perform the panel transformation first"});

        // The outline is open: declining the closing vertex refuses the levelling, nothing stored.
        const QString before = dump();
        dialogs.queueNo();
        form.btnFlatten->click();
        const QStringList refused = takeShown();
        // The question and the refusal are both expected; the size is asserted first because both
        // entries are indexed next.
        ASSERT_EQ(refused.size(), 2);
        EXPECT_EQ(refused[0], "The last vertex should be the same as the first vertex. Update Parcel?");
        EXPECT_TRUE(refused[1].startsWith("The outline of parcel P1 is not closed"))
            << refused[1].toStdString();
        EXPECT_FALSE(form.Leveled);
        EXPECT_EQ(dump(), before);

        // The same question is now answered with Yes, so the levelling goes through and the
        // question is the only text shown.
        dialogs.queueYes();
        form.chkUseCentroid->setChecked(true);
        form.btnFlatten->click();
        EXPECT_EQ(takeShown(),
                  QStringList{"The last vertex should be the same as the first vertex. Update Parcel?"});
        EXPECT_TRUE(form.Leveled);
        EXPECT_EQ(form.LevelParcelId, pp);
        EXPECT_NEAR(form.Geometry.Centroid.Z_vert, 210.0, 1e-9);
        // Four triangles means one for each side of the square; a split along a diagonal would
        // give two.
        EXPECT_EQ(form.Geometry.SeamTriangles.size(), 4u);
        EXPECT_EQ(form.PageControl1->currentWidget(), form.tsUpdated);
        // The levelled scenario: the parcel at Cz, its seam triangles, the point at its new elevation.
        EXPECT_EQ(onLayer(form.DNDBMap2, "_KELB_New_Panels"), 1);
        EXPECT_EQ(onLayer(form.DNDBMap2, "_KELB_New_Panel_Triangles"), 4);
        EXPECT_EQ(onLayer(form.DNDBMap2, "_KELB_New_Panel_Centroid"), 1);
        EXPECT_EQ(onLayer(form.DNDBMap2, "_KELB_New_Points"), 1);
        savePicture(*form.ScrollBox2, "level_scenario_updated");
        EXPECT_TRUE(form.lblStatus->text().contains("levelled to 210.00"))
            << form.lblStatus->text().toStdString();
        // The closing vertex is now in the list.
        EXPECT_EQ(form.cxGrid7_QPLP->model()->rowCount(), 5);

        // The first save is declined and the second confirmed. The messages of both clicks pile
        // up, so only the last one is compared.
        dialogs.queueNo();
        form.btnSaveNewScenario->click();
        dialogs.queueYes();
        form.btnSaveNewScenario->click();
        EXPECT_EQ(takeShown().last(), "Scenario: Scenario01 created");
        const QString log = form.Memo1->toPlainText();
        // These lines reach the memo because CfgDebug was switched on before the tool opened. The
        // panel has 5 vertices: the four corners and the closing vertex accepted above.
        for (const char* line :
             {"Centroid (x,y)=50.0000,50.0000", "Centroid Elevation = 210.0000",
              "X = 50.00,Y = 50.00,SeamElev = 210.00,SurfElev = 500.00", "Saving Scattered Points...",
              "Added Panel: 1 with 5 vertices", "Scenario: Scenario01 created"})
            EXPECT_TRUE(log.contains(line)) << line;
        savePicture(form, "level_scenario");
    }));
    // Exactly one row also shows that the declined save left no scenario with this code behind.
    const auto created = rows("select SC_ID, SC_DESCR from SCENARIOS where SC_CODE = 'Scenario01'");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0][1].toString(), "Level Mine Plan Scenario: S1");
    // Levelling moves the seam, not the surface: the copied point keeps its elevation of 500.
    EXPECT_DOUBLE_EQ(rows(QStringLiteral("select SP_Z from SCAT_POINTS where SP_SC_ID = %1")
                              .arg(created[0][0].toInt()))[0][0]
                         .toDouble(),
                     500.0);
    // The editor lists the new scenario and stays on the one it stood on.
    EXPECT_EQ(editor->currentRecords().SC_ID, sc);
    EXPECT_EQ(editor->QDD_Grid->recordCount(), 2);
}

TEST_F(LevelScenarioFormTest, ParcelsThatCannotBeLevelledAreRefusedWithAMessage) {
    const int sc = addScenario("S1", 1, 0);
    // The outline is closed, so no closing question comes first, but its three vertices include
    // the repeated one and do not meet the "more than 3" rule.
    addParcel(sc, "P1", {{0, 0, 1}, {10, 0, 2}, {0, 0, 1}});
    auto editor = openEditor();
    dialogs.queueYes();
    ASSERT_TRUE(drive<TfrmLevelScenario>(*editor, editor->btnAdjustDipping, [&](TfrmLevelScenario& form) {
        takeShown();
        form.btnFlatten->click();
        EXPECT_EQ(takeShown(), QStringList{"Polygonal mine plans should have more than 3 points"});
        // After a refusal -1 stands for "no parcel levelled".
        EXPECT_EQ(form.LevelParcelId, -1);
        EXPECT_FALSE(form.Leveled);
    }));
}

TEST_F(LevelScenarioFormTest, TheParcelNavigatorMovesThroughTheParcels) {
    const int sc = addScenario("S1", 1, 0);
    addParcel(sc, "P1", {{0, 0, 1}, {10, 0, 2}, {10, 10, 2}, {0, 0, 1}});
    addParcel(sc, "P2", {{20, 0, 1}, {30, 0, 2}, {30, 10, 2}, {20, 0, 1}});
    addParcel(sc, "P3", {{40, 0, 1}, {50, 0, 2}, {50, 10, 2}, {40, 0, 1}});
    auto editor = openEditor();
    dialogs.queueYes();
    ASSERT_TRUE(drive<TfrmLevelScenario>(*editor, editor->btnAdjustDipping, [&](TfrmLevelScenario& form) {
        takeShown();
        EXPECT_EQ(form.DBEdit9->text(), "P1");
        // ASSERT_NE returns from this lambda only, so a missing button is reported by name and the
        // loop still goes on to its next check.
        const auto click = [&](const char* name) {
            auto* button = form.DBNavigator1->findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            button->click();
        };
        // The steps build on each other: each starts from the parcel the one before left current.
        // The second Next is pressed on the last parcel and has to stay on P3.
        const std::pair<const char*, const char*> steps[] = {{"DBNavigator1Next", "P2"},
                                                             {"DBNavigator1Last", "P3"},
                                                             {"DBNavigator1Next", "P3"},
                                                             {"DBNavigator1Prior", "P2"},
                                                             {"DBNavigator1First", "P1"}};
        for (const auto& [name, code] : steps) {
            click(name);
            EXPECT_EQ(form.DBEdit9->text(), code) << name;
        }
        // Moving between parcels, even against the end of the list, raises no message.
        EXPECT_TRUE(takeShown().isEmpty());
    }));
}

} // namespace
