// The Map page's layer tools driven headless on an ezdxf-made base map: the layer lists follow the
// shown map, layers are shown and hidden, open polylines moved aside, and parcels and points
// imported from a chosen layer into the scenario the editor then shows.
#include "scenarios/cad/cad_layers.h"

#include "app/radio_group.h"
#include "platform/ui/cad_view.h"
#include "scenarios/cad/base_map.h"
#include "scenarios/cad/cad_layers_core.h"
#include "tests/platform/cad/ezdxf_fixture.h"
#include "tests/scenarios/scenario_editor_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

namespace cl = kelb::cad_layers;

class CadLayerToolsTest : public kelb::test::ScenarioEditorTest {
protected:
    void SetUp() override {
        ScenarioEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!kelb::test::cad::ezdxfAvailable())
            GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_TRUE(files.isValid());
        path = kelb::test::cad::makeEzdxfFixture("layer_imports", files.path());
        sc = addScenario("S1", 0, 0);
        form = openEditor();
        map = kelb::BaseMapPage::of(*form);
        tools = form->findChild<kelb::CadLayerTools*>(QStringLiteral("CadLayerTools"));
        ASSERT_NE(tools, nullptr);
        form->PageControl1->setCurrentWidget(form->tsMap);
        dialogs.queuePath(path);
        map->btnLoadMapFromFile->click();
        QApplication::processEvents();
        ASSERT_NE(map->CADImageInputMap(), nullptr);
        dialogs.clearShown();
    }

    // The editor clears its entry in the program's context as it goes, so it must go before the
    // context does.
    void TearDown() override {
        form.reset();
        ScenarioEditorTest::TearDown();
    }

    static void choose(QComboBox* box, const QString& layer) {
        box->setCurrentIndex(box->findText(layer, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }

    int count(const QString& sql) { return rows(sql.arg(sc))[0][0].toInt(); }

    QTemporaryDir files;
    QString path;
    int sc = 0;
    std::unique_ptr<TfrmScenarios> form;
    kelb::BaseMapPage* map = nullptr;
    kelb::CadLayerTools* tools = nullptr;
};

TEST_F(CadLayerToolsTest, TheListsFollowTheMapAndTickBoxesShowAndHideLayers) {
    // Loading listed the layers in the drawing's order, in the log too.
    const QStringList names = cl::layerNames(*map->CADImageInputMap());
    EXPECT_EQ(tools->cmbMinePlanPoly->count(), names.size());
    EXPECT_EQ(tools->cxCheckListBox1->count(), names.size());
    EXPECT_EQ(tools->cmbMinePlanPoly->currentIndex(), -1);
    EXPECT_TRUE(tools->memProgress->toPlainText().contains(QStringLiteral("Layers: %1").arg(names.size())));
    EXPECT_EQ(tools->pgcImports->currentWidget(), tools->tabProgressLog);

    // Unticking "Survey" hides it in the shown drawing only.
    QListWidgetItem* survey = tools->cxCheckListBox1->findItems("Survey", Qt::MatchExactly).value(0);
    ASSERT_NE(survey, nullptr);
    survey->setCheckState(Qt::Unchecked);
    const auto d = map->CADImageInputMap();
    EXPECT_FALSE(d->layer(d->findLayer("Survey")).isShown());
    tools->RGLayerSelect->item(2)->click();
    for (int i = 0; i < tools->cxCheckListBox1->count(); ++i)
        EXPECT_EQ(tools->cxCheckListBox1->item(i)->checkState() == Qt::Checked,
                  tools->cxCheckListBox1->item(i)->text() == "0");
    tools->RGLayerSelect->item(1)->click();
    EXPECT_TRUE(d->layer(d->findLayer("Survey")).isShown());
    // "As in CAD file" shows the stored map again, with the file's own layer states.
    survey->setCheckState(Qt::Unchecked);
    tools->RGLayerSelect->item(0)->click();
    QApplication::processEvents();
    const auto stored = map->CADImageInputMap();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, d);
    EXPECT_TRUE(stored->layer(stored->findLayer("Survey")).isShown());
    EXPECT_EQ(tools->cxCheckListBox1->findItems("Survey", Qt::MatchExactly).value(0)->checkState(),
              Qt::Checked);
    tools->RGLayerSelect->item(1)->click();
    QApplication::processEvents();
    const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/scenarios");
    QDir().mkpath(folder);
    EXPECT_TRUE(form->tsMap->grab().save(QDir(folder).filePath("cad_layer_tools.png")));

    // Open polylines moved aside after the question; the lists gain the two layers.
    dialogs.clearShown();
    dialogs.queueYes();
    tools->btnEntities->click();
    EXPECT_EQ(dialogs.texts(), QStringList({cl::kMsgOpenPolylines}));
    EXPECT_TRUE(tools->memProgress->toPlainText().contains("Moved Entities: 6"));
    EXPECT_EQ(tools->cmbMinePlanPoly->findText("_KELB_Open_LWPolyLines"), names.size() + 1);

    // "Clear Map" empties every list.
    map->btnClearMap->click();
    EXPECT_EQ(tools->cmbPredPointPoints->count(), 0);
    EXPECT_EQ(tools->cxCheckListBox1->count(), 0);
}

TEST_F(CadLayerToolsTest, ImportsAskNeedALayerAndFillTheScenario) {
    // No layer chosen: the message names the import, nothing is written.
    const QString before = dump();
    dialogs.queueYes();
    tools->btnImportMinePlanEntities->click();
    EXPECT_EQ(dialogs.texts().last(), cl::kMsgChooseMinePlanLayer);
    // A layer without polylines: a clear message, nothing written.
    choose(tools->cmbMinePlanPoly, "Empty");
    dialogs.queueYes();
    tools->btnImportMinePlanEntities->click();
    EXPECT_TRUE(dialogs.texts().last().startsWith("The selected layer holds no polyline"))
        << dialogs.texts().last().toStdString();
    EXPECT_EQ(dump(), before);

    choose(tools->cmbMinePlanPoly, "Plan");
    tools->chkOverwriteMinePlan->setChecked(true);
    dialogs.clearShown();
    dialogs.queueYes();
    tools->btnImportMinePlanEntities->click();
    EXPECT_EQ(dialogs.texts(), QStringList({cl::kMsgImportAsk}));
    EXPECT_EQ(count("select count(*) from POLY_PANELS where PP_SC_ID = %1"), 3);
    EXPECT_EQ(count("select SC_MINE_PLAN_OPT from SCENARIOS where SC_ID = %1"), 1);
    EXPECT_TRUE(tools->memProgress->toPlainText().contains("Total Panels Imported: 3"));
    // The editor shows the new parcels.
    form->QPP_Grid->last();
    EXPECT_EQ(form->QPP_Grid->recordCount(), 3);

    choose(tools->cmbPredPointPoints, "Survey");
    dialogs.queueYes();
    tools->btnImportPointEntities->click();
    EXPECT_EQ(count("select SC_SP_COUNT from SCENARIOS where SC_ID = %1"), 3);
    choose(tools->cmbPredPointContours, "Contours");
    dialogs.queueYes();
    tools->btnImportContourEntities->click();
    EXPECT_EQ(count("select count(*) from SCAT_POINTS where SP_SC_ID = %1 and SP_CODE = 'Point 0000008'"), 1);
    EXPECT_EQ(count("select SC_PRED_POINTS_OPT from SCENARIOS where SC_ID = %1"), 1);

    // Without a map shown the imports say so.
    map->btnClearMap->click();
    dialogs.clearShown();
    tools->btnImportPointEntities->click();
    EXPECT_EQ(dialogs.texts(), QStringList({cl::kMsgNoMap}));
}

TEST_F(CadLayerToolsTest, TheProgressLogEndsWithWhatTheImportMade) {
    // Two parcels are there; the layer "plan" holds one closed outline, which goes on as the third.
    for (int k = 1; k <= 2; ++k)
        addParcel(sc, QStringLiteral("Mine %1").arg(k), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    choose(tools->cmbMinePlanPoly, "plan");
    ASSERT_EQ(tools->cmbMinePlanPoly->currentText(), "plan");
    tools->memProgress->clear();
    dialogs.queueYes();
    tools->btnImportMinePlanEntities->click();
    EXPECT_EQ(count("select count(*) from POLY_PANELS where PP_SC_ID = %1 and PP_CODE = 'Parcel 003'"), 1);
    QStringList log = tools->memProgress->toPlainText().split('\n');
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(log.size() - 2),
              QStringList({"Processed 0 entities; imported 0 panels", "Total Panels Imported: 1"}));

    // Three point entities after the five points the scenario holds.
    for (int k = 1; k <= 5; ++k)
        addPoint(sc, QStringLiteral("Old %1").arg(k), k, 0, 0.0, k);
    choose(tools->cmbPredPointPoints, "Survey");
    tools->memProgress->clear();
    dialogs.queueYes();
    tools->btnImportPointEntities->click();
    EXPECT_EQ(count("select count(*) from SCAT_POINTS where SP_SC_ID = %1 and SP_CODE = 'Point 0000008'"), 1);
    log = tools->memProgress->toPlainText().split('\n');
    EXPECT_EQ(log.last(), QStringLiteral("Total Points Imported: 3"));
}

} // namespace
