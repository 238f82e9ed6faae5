// The editor's "Scenario Plot" page driven headless: the plot of fixture scenarios from the project
// database (pictures saved), its log, the guards and the pending panel edit, refusals, the
// options' controls, the export to DXF read back by ezdxf and by our reader, and the scenario change.
#include "scenarios/cad/scenario_plot.h"

#include "app/kelb_utils.h"
#include "app/radio_group.h"
#include "platform/cad/cad_file.h"
#include "platform/cad/dxf_reader.h"
#include "platform/ui/cad_view.h"
#include "samples/longwall_sample.h"
#include "scenarios/cad/scenario_drawing_core.h"
#include "tests/platform/cad/ezdxf_fixture.h"
#include "tests/scenarios/scenario_editor_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

namespace dr = kelb::scenario_drawing;
using kelb::test::ScriptedDialogs;

class ScenarioPlotPageTest : public kelb::test::ScenarioEditorTest {
protected:
    void SetUp() override {
        ScenarioEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(files.isValid());
        // Rectangular panels over scattered points with a surface grid: a longwall advancing from
        // the east in four steps with manual edge-effect offsets, a second panel, a pillar.
        rect = addScenario("RECT", 0, 2);
        exec(QStringLiteral("update SCENARIOS set SC_SP_COUNT = 5 where SC_ID = %1").arg(rect));
        addRect(rect, "LW1", 1000, 1400, 500, 750,
                {{"RP_DYNAMIC_FACE_PLOT_OPT", 1},
                 {"RP_DYNAMIC_ADV_DIRECTION", 1},
                 {"RP_DYNAMIC_FACE_START_LOC", 1000.0},
                 {"RP_DYNAMIC_INCREMENT", 80.0},
                 {"RP_DYNAMIC_STEPS", 4},
                 {"RP_EDGE_EFFECT_OPT", 2},
                 {"RP_WEST_BOUNDARY_EDGE", 20.0},
                 {"RP_EAST_BOUNDARY_EDGE", 20.0},
                 {"RP_SOUTH_BOUNDARY_EDGE", 15.0},
                 {"RP_NORTH_BOUNDARY_EDGE", 15.0}});
        addRect(rect, "LW2", 1000, 1400, 800, 1050);
        addRect(rect, "PIL", 1450, 1550, 500, 1050,
                {{"RP_PARCEL_OPT", 1}, {"RP_EDGE_EFFECT_OPT", 3}, {"RP_EDGE_EFFECT_AVERAGE", 10.0}});
        addGrid(rect, "TOPO", 9, 7, 900, 400, 100, 250,
                {{"GP_XMIN", 900.0}, {"GP_XSTEP", 100.0}, {"GP_YMIN", 400.0}, {"GP_YSTEP", 120.0}});
        for (int i = 0; i < 5; ++i)
            addPoint(rect, QStringLiteral("SP%1").arg(i + 1), 950 + 150 * i, 460 + 140 * i, 250.0 + i, i + 1,
                     {{"SP_ACTIVE_OPT", i == 3 ? 0 : 1}});
        // Polygonal parcels (one a pillar, one with its edge-effect outline) over a grid.
        poly = addScenario("POLY", 1, 0);
        const int p1 = addParcel(poly, "P1", {{0, 0, 300}, {400, 0, 301}, {500, 300, 302}, {100, 350, 303}},
                                 {{"PP_EDGE_EFFECT_OPT", 1}});
        exec(QStringLiteral(
                 "update POLY_PANEL_POINTS set PPP_X_EDGE = PPP_X * 0.9 + 20, PPP_Y_EDGE = PPP_Y * 0.9 + "
                 "15 where PPP_PP_ID = %1")
                 .arg(p1));
        addParcel(poly, "P2", {{600, 0, 300}, {700, 0, 300}, {700, 350, 300}, {600, 350, 300}},
                  {{"PP_PARCEL_OPT", 1}});
        addGrid(poly, "G1", 9, 5, -50, -50, 100, 300,
                {{"GP_XMIN", -50.0}, {"GP_XSTEP", 100.0}, {"GP_YMIN", -50.0}, {"GP_YSTEP", 100.0}});
    }

    kelb::ScenarioPlotPage* page(TfrmScenarios& form) {
        kelb::ScenarioPlotPage* p = kelb::ScenarioPlotPage::of(form);
        EXPECT_NE(p, nullptr);
        return p;
    }

    QStringList boxes() {
        QStringList out;
        for (const ScriptedDialogs::Shown& shown : dialogs.shown())
            if (shown.kind == ScriptedDialogs::Shown::Kind::Message ||
                shown.kind == ScriptedDialogs::Shown::Kind::Error ||
                shown.kind == ScriptedDialogs::Shown::Kind::Dialog)
                out << shown.text;
        dialogs.clearShown();
        return out;
    }

    static QMap<QString, int> countsByLayer(const plat::cad::Drawing& d) {
        QMap<QString, int> out;
        for (const plat::cad::Entity& e : d.entities())
            ++out[d.layer(e.layer).name];
        return out;
    }

    static void savePicture(QWidget* widget, const QString& name) {
        QApplication::processEvents();
        const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/scenarios");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name))) << name.toStdString();
    }

    QTemporaryDir files;
    int rect = 0, poly = 0;
};

TEST_F(ScenarioPlotPageTest, TheRectangularScenarioIsPlottedOnItsLayersAndLogged) {
    auto form = openEditor();
    kelb::ScenarioPlotPage* p = page(*form);
    choose(form->cxGrid1, "RECT");
    form->PageControl1->setCurrentWidget(form->tsScenarioPlot);
    form->chkPlotSurfGrid->setChecked(true);
    p->chkPlotCodes->setChecked(true);
    p->chkPlotLegend->setChecked(true);
    p->chkPlotNotActive->setChecked(true);
    form->btnPlotScenario->click();
    EXPECT_EQ(boxes(), QStringList());
    const auto plot = p->CADImageScenarioMap();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(p->DNScenarioMap->drawing(), plot);
    // 63 nodes and 5 points, each a circle and a point; codes of 5 points and 3 panels and 4
    // legend labels; 2 panel outlines and 4 legend boxes; 4 steps, each an outline and a hatch;
    // 2 inner outlines.
    const QMap<QString, int> expected{
        {"_KELB_Point_Circles", 68}, {"_KELB_Points", 68},       {"_KELB_Text", 12},
        {"_KELB_Panels", 6},         {"_KELB_Pillars", 1},       {"0", 4},
        {"_KELB_Dynamic_Steps", 4},  {"_KELB_Panel_EdgeEff", 1}, {"_KELB_Pillar_EdgeEff", 1}};
    EXPECT_EQ(countsByLayer(*plot), expected);
    // The east-boundary face steps run eastward from the starting face, 80 wide, the hatches
    // alternating -45 and +45 degrees, 40 apart.
    const int steps = plot->findLayer(dr::kLayerDynamicSteps);
    std::vector<const plat::cad::Hatch*> hatches;
    for (int i : plot->entitiesOnLayer(steps))
        hatches.push_back(plot->entity(i).hatch());
    ASSERT_EQ(hatches.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const auto& v = hatches[k]->loops[0].vertices;
        EXPECT_EQ(v[0].x, 1000 + 80 * k);
        EXPECT_EQ(v[1].x, 1000 + 80 * (k + 1));
        EXPECT_EQ(v[0].y, 500);
        EXPECT_EQ(v[2].y, 750);
        EXPECT_EQ(hatches[k]->patternLines[0].angle, k % 2 == 0 ? -45.0 : 45.0);
        EXPECT_NEAR(hatches[k]->patternLines[0].spacing(), 40.0, 1e-9);
    }
    const QStringList log = form->memPlotProgress->toPlainText().split('\n');
    ASSERT_GE(log.size(), 5);
    EXPECT_EQ(log.mid(log.size() - 5), (QStringList{"TOTALS", "Processed a total of 63 grid surface points",
                                                    "Processed a total of 5 scattered surface points",
                                                    "Processed a total of 4 active scattered surface points",
                                                    "Processed a total of 3 panels"}));
    // Progress every ProgressStep(9 columns) = 2 nodes and every 2 of the 5 points.
    EXPECT_TRUE(log.contains("Processed 62 points"));
    EXPECT_TRUE(log.contains("Processed 4 surface points"));
    savePicture(form->tsScenarioPlot, "scenario_plot_rectangular.png");

    // "Clear Log" empties the log; without "Show Details in Log" only the totals come.
    form->btnClearLog->click();
    EXPECT_TRUE(form->memPlotProgress->toPlainText().isEmpty());
    p->chkShowLog->setChecked(false);
    form->btnPlotScenario->click();
    EXPECT_EQ(form->memPlotProgress->toPlainText().split('\n').size(), 5);
}

TEST_F(ScenarioPlotPageTest, TheParcelPlotIsExportedAndReadsBackTheSameEverywhere) {
    auto form = openEditor();
    kelb::ScenarioPlotPage* p = page(*form);
    choose(form->cxGrid1, "POLY");
    form->PageControl1->setCurrentWidget(form->tsScenarioPlot);
    p->chkPlotCodes->setChecked(true);
    p->chkPlotLegend->setChecked(true);
    p->cxSpinEdit1->setValue(8);
    form->btnPlotScenario->click();
    const auto plot = p->CADImageScenarioMap();
    ASSERT_NE(plot, nullptr);
    // The parcel's outline and three legend boxes; two codes and three legend labels.
    const QMap<QString, int> expected{{"_KELB_Point_Circles", 45}, {"_KELB_Points", 45},
                                      {"_KELB_Panels", 4},         {"_KELB_Pillars", 1},
                                      {"_KELB_Text", 5},           {"_KELB_Panel_EdgeEff", 1}};
    EXPECT_EQ(countsByLayer(*plot), expected);
    savePicture(form->tsScenarioPlot, "scenario_plot_parcels.png");

    const QString path = files.filePath("plot");
    dialogs.queuePath(path);
    p->btnExportPlot->click();
    EXPECT_EQ(boxes(), QStringList());
    ASSERT_TRUE(QFile::exists(path + ".dxf"));
    const QJsonObject mine = kelb::test::cad::describe(*plot);
    const plat::cad::Drawing back = plat::cad::readDxfFile(path + ".dxf").drawing;
    const QStringList viaReader = kelb::test::cad::differences(
        mine["entities"], kelb::test::cad::describe(back)["entities"], "entities");
    EXPECT_TRUE(viaReader.isEmpty()) << viaReader.mid(0, 10).join('\n').toStdString();
    if (kelb::test::cad::ezdxfAvailable()) {
        const QJsonObject ezdxf = kelb::test::cad::describeWithEzdxf(path + ".dxf");
        const QStringList viaEzdxf =
            kelb::test::cad::differences(ezdxf["entities"], mine["entities"], "entities");
        EXPECT_TRUE(viaEzdxf.isEmpty()) << viaEzdxf.mid(0, 10).join('\n').toStdString();
    }

    // A DWG name is refused and nothing is written.
    dialogs.queuePath(files.filePath("plot.dwg"));
    p->btnExportPlot->click();
    EXPECT_EQ(boxes(), QStringList{plat::cad::dwgWriteNotSupportedMessage()});
    EXPECT_FALSE(QFile::exists(files.filePath("plot.dwg")));
    // Another scenario clears the plot; exporting then says there is nothing to export.
    choose(form->cxGrid1, "RECT");
    EXPECT_EQ(p->CADImageScenarioMap(), nullptr);
    p->btnExportPlot->click();
    EXPECT_EQ(boxes(), QStringList{QString::fromLatin1(dr::kMsgNoImage)});
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
}

TEST_F(ScenarioPlotPageTest, GuardsAndTheCurrentPanelsPendingEdit) {
    auto form = openEditor();
    kelb::ScenarioPlotPage* p = page(*form);
    choose(form->cxGrid1, "RECT");
    choose(form->cxGrid2, "LW2");
    // Ticking "Plot Advancing Steps" of LW2 edits the panel; the plot posts it first and draws it.
    exec("update RECT_PANELS set RP_DYNAMIC_STEPS = 2, RP_DYNAMIC_INCREMENT = 50, RP_DYNAMIC_FACE_START_LOC "
         "= 1000 "
         "where RP_CODE = 'LW2'");
    form->ReopenDatasets();
    choose(form->cxGrid1, "RECT");
    choose(form->cxGrid2, "LW2");
    form->chkDBPlotAdvSteps->click();
    ASSERT_TRUE(editing(form->QRP));
    form->btnPlotScenario->click();
    EXPECT_FALSE(editing(form->QRP));
    EXPECT_EQ(scalar("select RP_DYNAMIC_FACE_PLOT_OPT from RECT_PANELS where RP_CODE = 'LW2'"), 1);
    ASSERT_NE(p->CADImageScenarioMap(), nullptr);
    EXPECT_EQ(countsByLayer(*p->CADImageScenarioMap()).value("_KELB_Dynamic_Steps"), 6);
    // The last panel's steps are not on; the log names no steps.
    EXPECT_FALSE(form->memPlotProgress->toPlainText().contains("dynamic steps"));

    // A scenario record being edited refuses the plot; the previous plot stays.
    const auto before = p->CADImageScenarioMap();
    type(form->dbSC_DESCR, "edited");
    form->btnPlotScenario->click();
    EXPECT_EQ(boxes(), QStringList{kelb::StandardMessageText(3).value()});
    EXPECT_EQ(p->CADImageScenarioMap(), before);
    form->cancelRecord(form->QSC);

    // A face step of 0 is refused with the panel named; nothing is drawn.
    exec("update RECT_PANELS set RP_DYNAMIC_INCREMENT = 0 where RP_CODE = 'LW1'");
    form->btnPlotScenario->click();
    const QStringList refused = boxes();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains("LW1")) << refused[0].toStdString();
    EXPECT_EQ(p->CADImageScenarioMap(), before);
}

TEST_F(ScenarioPlotPageTest, TheOptionsControls) {
    auto form = openEditor();
    kelb::ScenarioPlotPage* p = page(*form);
    EXPECT_TRUE(form->btnPlotScenario->isEnabled());
    EXPECT_EQ(p->RGPlotOptions->title(), "Plot Options (1)");
    EXPECT_EQ(p->RGPlotOptions->itemIndex(), 2);
    EXPECT_EQ(p->cxSpinEdit1->value(), 10);
    EXPECT_EQ(p->cxSpinEdit1->minimum(), 1);
    EXPECT_EQ(p->cxSpinEdit2->value(), 45);
    EXPECT_EQ(p->cxSpinEdit2->maximum(), 90);
    EXPECT_TRUE(p->chkShowLog->isChecked());
    for (QCheckBox* off : {p->chkPlotCodes, p->chkPlotLegend, p->chkPlotNotActive, form->chkPlotSurfGrid})
        EXPECT_FALSE(off->isChecked()) << off->objectName().toStdString();
    // "Code Angle" is there exactly while "Plot Codes" is ticked.
    EXPECT_FALSE(p->cxSpinEdit2->isEnabled());
    p->chkPlotCodes->click();
    EXPECT_TRUE(p->cxSpinEdit2->isEnabled());
    EXPECT_TRUE(p->lblCodeAngle->isEnabled());
    p->chkPlotNotActive->click();
    EXPECT_TRUE(p->cxSpinEdit2->isEnabled());
    p->chkPlotCodes->click();
    EXPECT_FALSE(p->cxSpinEdit2->isEnabled());

    // "Mine Plan" draws the panels alone.
    choose(form->cxGrid1, "RECT");
    p->RGPlotOptions->item(0)->click();
    form->btnPlotScenario->click();
    const QMap<QString, int> counts = countsByLayer(*p->CADImageScenarioMap());
    EXPECT_EQ(counts.value("_KELB_Points"), 0);
    EXPECT_EQ(counts.value("_KELB_Panels"), 2);

    // Without a scenario the plot says so.
    form.reset();
    g().CurrentProjectID = addProject("EMPTY");
    auto empty = openEditor();
    empty->btnPlotScenario->click();
    EXPECT_EQ(boxes(), QStringList{kelb::StandardMessageText(4, "Scenario").value()});
}

} // namespace

namespace {

/// What the plot view shows of a dense grid of prediction points under a panel.
struct PlotLook {
    double darkShare = 0;    ///< of the pixels inside the grid's rectangle, the black or near-black
    double outlineShown = 0; ///< of the pixels along the panel's outline, those drawn in its green
};

PlotLook lookAtPlot(plat::ui::CadView* view, const QRectF& grid, const QRectF& panel) {
    const QImage image = view->viewport()->grab().toImage();
    const auto pixel = [&](const QPointF& drawing) {
        const QPointF at = view->mapFromDrawing(drawing);
        return QPoint(int(std::floor(at.x() + 0.5)), int(std::floor(at.y() + 0.5)));
    };
    PlotLook look;
    const QRect inside =
        QRect(pixel(grid.topLeft()), pixel(grid.bottomRight())).normalized().adjusted(2, 2, -2, -2);
    int dark = 0, all = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            dark += c.red() < 100 && c.green() < 100 && c.blue() < 100 ? 1 : 0;
        }
    look.darkShare = all ? double(dark) / all : 1.0;
    // Points along the outline a pixel apart, corners left out; the line may fall on the pixel
    // beside, across it.
    const auto green = [&](QPoint p, QPoint across) {
        for (const QPoint d : {QPoint(0, 0), across, -across}) {
            const QColor c = image.pixelColor(p + d);
            if (c.green() > c.red() + 60 && c.green() > c.blue() + 60)
                return true;
        }
        return false;
    };
    const double step = 1.0 / view->pixelsPerUnit();
    int along = 0, shown = 0;
    const QPointF corners[] = {panel.topLeft(), panel.topRight(), panel.bottomRight(), panel.bottomLeft()};
    for (int k = 0; k < 4; ++k) {
        const QPointF a = corners[k], b = corners[(k + 1) % 4];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        for (double t = 3 * step; t < length - 3 * step; t += step) {
            ++along;
            const QPoint across = a.x() == b.x() ? QPoint(1, 0) : QPoint(0, 1);
            shown += green(pixel(a + (b - a) * (t / length)), across) ? 1 : 0;
        }
    }
    look.outlineShown = along ? double(shown) / along : 0.0;
    return look;
}

} // namespace

TEST_F(ScenarioPlotPageTest, ADenseGridLeavesThePanelOutlineInViewAboveItsPoints) {
    // The sample's longwall under its grid of 101 x 101 nodes, 23 m by 12 m apart; and the same
    // panel under a grid whose nodes lie on the panel's outline.
    const int sample = kelb::samples::buildLongwallSample(db());
    g().CurrentProjectID = sample;
    const int aligned = addScenario("ALIGNED", 0, 0);
    exec(QStringLiteral("update SCENARIOS set SC_PR_ID = %1 where SC_ID = %2").arg(sample).arg(aligned));
    addRect(aligned, "LW1", 0, 1500, 0, 250);
    addGrid(aligned, "G1", 101, 61, -500, -500, 25, 400,
            {{"GP_XMIN", -500.0}, {"GP_XSTEP", 25.0}, {"GP_YMIN", -500.0}, {"GP_YSTEP", 20.0}});
    struct Case {
        const char* scenario;
        QRectF grid;
    };
    const Case cases[] = {{"LW1", QRectF(QPointF(-400, -475), QPointF(1900, 725))},
                          {"ALIGNED", QRectF(QPointF(-500, -500), QPointF(2000, 700))}};
    auto form = openEditor();
    kelb::ScenarioPlotPage* p = page(*form);
    for (const Case& c : cases) {
        choose(form->cxGrid1, c.scenario);
        form->PageControl1->setCurrentWidget(form->tsScenarioPlot);
        form->btnPlotScenario->click();
        EXPECT_EQ(boxes(), QStringList());
        for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
            form->resize(size);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            const PlotLook look =
                lookAtPlot(p->DNScenarioMap, c.grid, QRectF(QPointF(0, 0), QPointF(1500, 250)));
            SCOPED_TRACE(QString("%1 at %2 x %3: %4 dark, outline %5 shown")
                             .arg(c.scenario)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(look.darkShare)
                             .arg(look.outlineShown)
                             .toStdString());
            EXPECT_LT(look.darkShare, 0.25);
            EXPECT_GT(look.outlineShown, 0.98);
            savePicture(form->tsScenarioPlot, QStringLiteral("scenario_plot_dense_%1_%2.png")
                                                  .arg(QString::fromLatin1(c.scenario).toLower())
                                                  .arg(size.width()));
        }
    }
}
