// "Rotate Scenario" driven headless: plot, reference, rotation (picture saved), the save of the new
// scenario through the form, the commands that refuse without a plot or a rotation, and the parcel
// navigator.
#include "scenarios/tools/rotate_scenario.h"

#include "app/placeholder_form.h"
#include "app/radio_group.h"
#include "platform/ui/cad_view.h"
#include "scenarios/scenarios_forms.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/scenarios/scenario_editor_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

namespace rs = kelb::rotate_scenario;

// Prepares a scenario with an active and an inactive parcel and six points, and drives the real
// form through its buttons. The scenario id goes into the globals before a form is opened, because
// the form takes its scenario from there.
class RotateScenarioFormTest : public kelb::test::FinalRunTest {
protected:
    void SetUp() override {
        FinalRunTest::SetUp();
        if (HasFatalFailure())
            return;
        sc = addScenario("S1", 1, 1);
        // A parcel whose first edge runs north-east, a second one, points around them.
        addParcel(sc, "P1",
                  {{1000, 1000, 5}, {1300, 1300, 5}, {1200, 1400, 5}, {900, 1100, 5}, {1000, 1000, 5}});
        addParcel(sc, "P2", {{1400, 1000, 5}, {1500, 1000, 5}, {1500, 1100, 5}, {1400, 1000, 5}},
                  {{"PP_ACTIVE_OPT", 0}});
        // The points are SP1 to SP6 on a slanting line; the third, i = 2 at (1140, 1060), is the
        // inactive one.
        for (int i = 0; i < 6; ++i)
            addPoint(sc, QStringLiteral("SP%1").arg(i + 1), 900 + 120 * i, 900 + 80 * i, 2.0, i + 1,
                     {{"SP_ACTIVE_OPT", i == 2 ? 0 : 1}});
        context->globals.CurrentScenarioID = sc;
        context->globals.CfgDebug = true;
        // open() creates the form by its name, which works only once the forms are registered.
        kelb::registerScenariosForms();
    }

    // Creates the form as the application does and hands it over under its own type. Ownership
    // moves from the QDialog pointer to the typed one; without the release both would delete the
    // same form.
    std::unique_ptr<TfrmRotateScenario> open() {
        std::unique_ptr<QDialog> dialog(kelb::createFormByName("TfrmRotateScenario", *context, nullptr));
        auto* form = dynamic_cast<TfrmRotateScenario*>(dialog.get());
        EXPECT_NE(form, nullptr);
        dialog.release();
        std::unique_ptr<TfrmRotateScenario> out(form);
        out->show();
        QApplication::processEvents();
        return out;
    }

    // Gives 0 for a layer that does not exist, so a check for "nothing drawn" works whether or not
    // the layer was ever made.
    int layerCount(const plat::cad::Drawing& d, const char* layer) {
        const int l = d.findLayer(layer);
        return l < 0 ? 0 : int(d.entitiesOnLayer(l).size());
    }

    int sc = 0;
};

TEST_F(RotateScenarioFormTest, PlotRotateAndSaveMakeTheNewScenario) {
    auto form = open();
    EXPECT_EQ(form->windowTitle(), "Rotate Scenario-Scenario: S1");
    EXPECT_EQ(form->DBEdit9->text(), "P1");
    EXPECT_EQ(form->cxGrid7->rowCount(), 5);
    // Nothing to rotate or save before a plot.
    form->btnRotate->click();
    EXPECT_EQ(dialogs.texts(), QStringList({rs::kMsgNoPlot}));
    dialogs.clearShown();
    // Saving asks for confirmation before it looks for a rotation, so a Yes is needed to reach the
    // refusal and two texts are expected.
    dialogs.queueYes();
    form->btnSaveNewScenario->click();
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts().at(1), rs::kMsgNoRotation);
    dialogs.clearShown();

    form->btnPlotScenario->click();
    // The same drawing is counted again after the rotation: the tool adds its layers to the
    // plotted drawing instead of making a new one.
    const auto drawing = form->CADImageDBMap();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(layerCount(*drawing, "_KELB_Points"), 6);
    // The inactive P2 is left out of the plot, yet it appears among the rotated parcels below.
    EXPECT_EQ(layerCount(*drawing, "_KELB_Panels"), 1);

    // North-east edge turned onto "East".
    form->RGDir->item(1)->click();
    EXPECT_EQ(layerCount(*drawing, "_KELB_Rotation_Info"), 5);
    form->chkRotateAll->setChecked(true);
    form->btnRotate->click();
    ASSERT_TRUE(form->rotation().has_value());
    // P1's first edge points 45 degrees north of east. Turning it onto east takes -45 degrees,
    // given as 315 because angles are counted counter-clockwise from 0.
    EXPECT_NEAR(form->rotation()->angleDegrees(), 315, 1e-9);
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Rotation Angle=315"));
    EXPECT_EQ(layerCount(*drawing, "_KELB_Rotated_Panels"), 1);
    EXPECT_EQ(layerCount(*drawing, "_KELB_Rotated_Panels_not_active"), 1);
    EXPECT_EQ(layerCount(*drawing, "_KELB_Rotated_circles"), 6);
    form->DNDBMap->zoomToExtents();
    QApplication::processEvents();
    const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/scenarios");
    QDir().mkpath(folder);
    EXPECT_TRUE(form->ScrollBox1->grab().save(QDir(folder).filePath("rotate_scenario.png")));
    // The cursor read-out: "%.7e" from 10,000,000 up, "%10.2f" below (negative values included).
    emit form->DNDBMap->cursorMoved(10000000.0, -12345678.9, 9999999.99);
    EXPECT_EQ(form->StatusBar1->currentMessage(), "X:1.000000E+007  Y:-12345678.90  Z:9999999.99");

    dialogs.queueYes();
    form->btnSaveNewScenario->click();
    // The confirmation question comes before this text, so only the last one is compared.
    EXPECT_EQ(dialogs.texts().last(), "Scenario: Scenario01 created");
    const auto made =
        rows("select SC_ID, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT from SCENARIOS where SC_CODE = "
             "'Scenario01'");
    ASSERT_EQ(made.size(), 1u);
    const int id = made[0][0].toInt();
    EXPECT_EQ(
        rows(QStringLiteral("select count(*) from SCAT_POINTS where SP_SC_ID = %1").arg(id))[0][0].toInt(),
        6);
    const auto panels =
        rows(QStringLiteral("select RP_CODE, RP_ACTIVE_OPT, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, "
                            "RP_DYNAMIC_ADV_DIRECTION from RECT_PANELS where RP_SC_ID = %1 "
                            "order by RP_CODE")
                 .arg(id));
    // Both parcels are saved, the inactive one too, because the rotation covered all of them.
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0][1].toInt(), 0); // the inactive P2, drawn last
    EXPECT_EQ(panels[1][1].toInt(), 1);
    // P1's first edge, 300 sqrt(2) long, now runs east from (1000, 1000).
    EXPECT_NEAR(panels[1][2].toDouble(), 1000, 1e-6);
    EXPECT_NEAR(panels[1][3].toDouble(), 1000 + 300 * std::sqrt(2.0), 1e-6);
    EXPECT_EQ(panels[1][4].toInt(), 1);
    // The source scenario's points are as they were.
    EXPECT_TRUE(
        rows(QStringLiteral("select SP_X_ROT from SCAT_POINTS where SP_SC_ID = %1").arg(sc))[0][0].isNull());
}

TEST_F(RotateScenarioFormTest, ASaveTheUserDeclinesWritesNothing) {
    auto form = open();
    form->btnPlotScenario->click();
    form->btnRotate->click();
    ASSERT_TRUE(form->rotation().has_value());
    const QString before = dump();
    // The rotation is ready to be saved, so the declined question is the only thing that stops the
    // write.
    dialogs.queueNo();
    form->btnSaveNewScenario->click();
    EXPECT_EQ(dump(), before);
    // A new reference (another vertex) leaves no rotation to save.
    form->selectVertex(2);
    EXPECT_FALSE(form->rotation().has_value());
    EXPECT_EQ(layerCount(*form->CADImageDBMap(), "_KELB_Rotated_Panels"), 0);
}

TEST_F(RotateScenarioFormTest, TheNavigatorWalksTheParcelsAndStopsAtTheEnds) {
    auto form = open();
    // The parcels are loaded when the form opens, before any plot, and the inactive P2 counts as
    // well.
    ASSERT_EQ(form->input().parcels.size(), 2u);
    struct Step {
        QToolButton* button;
        const char* code;
    };
    // Each step starts where the last one ended. The second Next and the second Prior are pressed
    // at an end of the list and must leave the parcel as it is.
    const Step steps[] = {{form->btnNext, "P2"},  {form->btnNext, "P2"}, {form->btnPrior, "P1"},
                          {form->btnPrior, "P1"}, {form->btnLast, "P2"}, {form->btnFirst, "P1"}};
    for (const Step& step : steps) {
        step.button->click();
        EXPECT_EQ(form->DBEdit9->text(), step.code) << step.button->objectName().toStdString();
    }
    EXPECT_EQ(form->btnFirst->objectName(), "btnFirst");
    EXPECT_EQ(form->btnLast->text(), ">|");
    // The vertex grid follows the navigator: back on P1 it shows five rows, where P2 has four
    // vertices.
    EXPECT_EQ(form->cxGrid7->rowCount(), 5);
}

TEST_F(RotateScenarioFormTest, WithoutItsScenarioThePlotSaysSo) {
    // An id that matches no scenario, set before the form opens. Opening stays silent, and the
    // plot is the first step to report it.
    context->globals.CurrentScenarioID = sc + 1000;
    auto form = open();
    EXPECT_EQ(dialogs.texts(), QStringList());
    form->btnPlotScenario->click();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains("Scenario")) << dialogs.texts().first().toStdString();
    EXPECT_EQ(form->CADImageDBMap(), nullptr);
}

// Adds nothing to the editor fixture; it only gives the launcher test a suite name of its own.
class RotateLauncherTest : public kelb::test::ScenarioEditorTest {};

TEST_F(RotateLauncherTest, TheEditorOpensTheToolForParcelsOverScatteredPointsOnly) {
    // RECT and GRID each miss one of the two conditions: RECT has no polygonal parcels and GRID no
    // scattered points. POLY meets both.
    const int rect = addScenario("RECT", 0, 1);
    const int grid = addScenario("GRID", 1, 0);
    const int poly = addScenario("POLY", 1, 1);
    addParcel(poly, "P1", {{0, 0, 0}, {0, 100, 0}, {50, 100, 0}, {0, 0, 0}});
    addPoint(poly, "A", 10, 10, 1.0, 1);
    auto form = openEditor();
    int opened = 0;
    // Takes the place of the modal loop, which would block the test. The cast to a reference
    // throws if the editor opens any other dialog.
    form->execModal = [&](QDialog& dialog) {
        auto& tool = dynamic_cast<TfrmRotateScenario&>(dialog);
        tool.show();
        QApplication::processEvents();
        EXPECT_EQ(tool.input().scenarioId, poly);
        ++opened;
        return 0;
    };
    EXPECT_TRUE(form->btnRotateForDynamic->isEnabled());
    for (const auto& [code, id, message] :
         {std::tuple{"RECT", rect, "This process is only valid for mine plans defined as polygonal parcels"},
          std::tuple{"GRID", grid, "This process is only valid for scattered prediction points"}}) {
        choose(form->cxGrid1, code);
        dialogs.clearShown();
        form->btnRotateForDynamic->click();
        // The refusal is the only text, so the editor checks the scenario before it asks its
        // question.
        EXPECT_EQ(dialogs.texts(), QStringList({message})) << code;
    }
    choose(form->cxGrid1, "POLY");
    dialogs.clearShown();
    // Declining the question must not open the tool; the counter stays 0 until the second click is
    // answered with Yes.
    dialogs.queueNo();
    form->btnRotateForDynamic->click();
    EXPECT_EQ(opened, 0);
    dialogs.queueYes();
    form->btnRotateForDynamic->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(form->currentRecords().SC_ID, poly);
}

} // namespace
