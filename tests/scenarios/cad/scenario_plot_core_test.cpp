// The scenario plot built from a fixture scenario: its layers, entity counts, colours and sizes,
// the face-step strips with their hatches, edge-effect outlines, the legend and the log's totals;
// the refusals; the DXF it writes, read back by ezdxf and by our reader; and the scenario as read
// from a temporary project database.
#include "scenarios/cad/scenario_plot_core.h"

#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_writer.h"
#include "platform/error.h"
#include "scenarios/cad/scenario_drawing_core.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/recording_feedback.h"
#include "tests/platform/cad/ezdxf_fixture.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace sp = kelb::scenario_plot;
namespace dr = kelb::scenario_drawing;
using plat::cad::Drawing;
using plat::cad::Entity;

// Entities per layer name.
QMap<QString, int> countsByLayer(const Drawing& d) {
    QMap<QString, int> out;
    for (const Entity& e : d.entities())
        ++out[d.layer(e.layer).name];
    return out;
}

std::vector<const Entity*> onLayer(const Drawing& d, const char* layer) {
    std::vector<const Entity*> out;
    const int index = d.findLayer(QString::fromLatin1(layer));
    for (const Entity& e : d.entities())
        if (e.layer == index)
            out.push_back(&e);
    return out;
}

std::vector<std::array<double, 2>> corners(const std::vector<plat::cad::Vertex>& vertices) {
    std::vector<std::array<double, 2>> out;
    for (const plat::cad::Vertex& v : vertices)
        out.push_back({v.x, v.y});
    return out;
}

sp::RectPanel panel(const char* code, double W, double E, double S, double N) {
    sp::RectPanel p;
    p.code = QString::fromLatin1(code);
    p.active = 1;
    p.west = W, p.east = E, p.south = S, p.north = N;
    return p;
}

// The fixture scenario: two panels (one advancing from the west boundary in three steps, one
// pillar with the average edge effect), a 3 x 2 grid, four scattered points of which one is
// inactive.
sp::PlotInput fixtureScenario(int predPointsOpt) {
    sp::PlotInput in;
    in.code = "FIX";
    in.minePlanOpt = 0;
    in.predPointsOpt = predPointsOpt;
    in.scatPointCount = 4;
    in.progressColumns = 3;
    in.grids.push_back({1, 1, 3, 2, 500, 100, 600, 50});
    in.grids.push_back({2, 0, 10, 10, 0, 1, 0, 1}); // inactive
    const char* codes[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i)
        in.points.push_back(
            {i + 1, i == 2 ? 0 : 1, 700.0 + 10 * i, 650.0, 12.5 + i, QString::fromLatin1(codes[i])});
    sp::RectPanel lw = panel("LW1", 600, 1000, 100, 300);
    lw.facePlotOpt = 1;
    lw.advanceDirection = 0;
    lw.faceStart = 1000;
    lw.increment = 50;
    lw.steps = 3;
    lw.edgeEffectOpt = 2;
    lw.westEdge = 10, lw.eastEdge = 20, lw.southEdge = 5, lw.northEdge = 15;
    in.panels.push_back(lw);
    sp::RectPanel pillar = panel("PIL", 1100, 1200, 100, 300);
    pillar.parcelOpt = 1;
    pillar.edgeEffectOpt = 3;
    pillar.edgeAverage = 10;
    in.panels.push_back(pillar);
    return in;
}

TEST(ScenarioPlot, TheFixtureScenarioGoesOnThePlotsLayersInItsColours) {
    sp::PlotOptions o;
    o.plotCodes = true;
    kelb::test::RecordingFeedback lines;
    const sp::PlotResult res = sp::buildScenarioPlot(fixtureScenario(0), o, &lines);
    const QStringList& progress = lines.lines;
    const Drawing& d = *res.drawing;
    QStringList layers;
    for (const plat::cad::Layer& l : d.layers())
        layers << l.name;
    // Created on first use, in drawing order; the face-step outlines go on the default layer.
    EXPECT_EQ(layers, (QStringList{"_KELB_Point_Circles", "_KELB_Points", "_KELB_Panels", "_KELB_Text", "0",
                                   "_KELB_Dynamic_Steps", "_KELB_Panel_EdgeEff", "_KELB_Pillars",
                                   "_KELB_Pillar_EdgeEff"}));
    const QMap<QString, int> expected{{"_KELB_Point_Circles", 6},
                                      {"_KELB_Points", 6},
                                      {"_KELB_Panels", 1},
                                      {"_KELB_Text", 2},
                                      {"0", 3},
                                      {"_KELB_Dynamic_Steps", 3},
                                      {"_KELB_Panel_EdgeEff", 1},
                                      {"_KELB_Pillars", 1},
                                      {"_KELB_Pillar_EdgeEff", 1}};
    EXPECT_EQ(countsByLayer(d), expected);

    // Grid nodes from the definition, column by column, circles of half the radius, black for a grid.
    const auto circles = onLayer(d, dr::kLayerPointCircles);
    ASSERT_EQ(circles.size(), 6u);
    EXPECT_EQ(circles[0]->circle()->center, (plat::cad::Point3{500, 600, 0}));
    EXPECT_EQ(circles[1]->circle()->center, (plat::cad::Point3{500, 650, 0}));
    EXPECT_EQ(circles[5]->circle()->center, (plat::cad::Point3{700, 650, 0}));
    EXPECT_EQ(circles[0]->circle()->radius, 5.0);
    EXPECT_EQ(circles[0]->color, dr::black());

    // Outlines: the panel green, the pillar black; the inner outlines red and grey.
    const Entity* lw = onLayer(d, dr::kLayerPanels)[0];
    EXPECT_EQ(lw->color, dr::green());
    EXPECT_EQ(corners(lw->polyline()->vertices),
              (std::vector<std::array<double, 2>>{{600, 100}, {1000, 100}, {1000, 300}, {600, 300}}));
    EXPECT_EQ(onLayer(d, dr::kLayerPillars)[0]->color, dr::black());
    const Entity* inner = onLayer(d, dr::kLayerPanelEdgeEff)[0];
    EXPECT_EQ(inner->color, dr::red());
    EXPECT_EQ(corners(inner->polyline()->vertices),
              (std::vector<std::array<double, 2>>{{610, 105}, {980, 105}, {980, 285}, {610, 285}}));
    const Entity* pillarInner = onLayer(d, dr::kLayerPillarEdgeEff)[0];
    EXPECT_EQ(pillarInner->color, dr::grey());
    EXPECT_EQ(corners(pillarInner->polyline()->vertices),
              (std::vector<std::array<double, 2>>{{1110, 110}, {1190, 110}, {1190, 290}, {1110, 290}}));

    // The panel's code at its centre, twice the radius high.
    const plat::cad::Text* code = onLayer(d, dr::kLayerText)[0]->text();
    EXPECT_EQ(code->plainText(), "LW1");
    EXPECT_EQ(code->position, (plat::cad::Point3{800, 200, 0}));
    EXPECT_EQ(code->height, 20.0);
    EXPECT_EQ(code->rotation, 0.0);

    EXPECT_EQ(res.totals, (QStringList{"TOTALS", "Processed a total of 6 grid surface points",
                                       "Processed a total of 0 scattered surface points",
                                       "Processed a total of 0 active scattered surface points",
                                       "Processed a total of 2 panels"}));
    // ProgressStep(3 columns) is 2.
    EXPECT_EQ(progress, (QStringList{"Processed 2 points", "Processed 4 points", "Processed 6 points"}));
}

TEST(ScenarioPlot, FaceStepsAreStripsFromTheStartingFaceHatchedAtAlternatingAngles) {
    struct Case {
        int direction;
        double start, increment;
        std::vector<std::array<double, 4>> strips; // x0, y0, x1, y1 of each strip's first and third corner
    } cases[] = {
        // From the west boundary the face moves west: 1000 to 950, 950 to 900, 900 to 850.
        {0, 1000, 50, {{1000, 100, 950, 300}, {950, 100, 900, 300}, {900, 100, 850, 300}}},
        {1, 600, 50, {{600, 100, 650, 300}, {650, 100, 700, 300}, {700, 100, 750, 300}}},
        {2, 300, 40, {{600, 300, 1000, 260}, {600, 260, 1000, 220}, {600, 220, 1000, 180}}},
        // From the north boundary: strips from y = s0 upward.
        {3, 100, 40, {{600, 100, 1000, 140}, {600, 140, 1000, 180}, {600, 180, 1000, 220}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        sp::PlotInput in;
        sp::RectPanel p = panel("LW1", 600, 1000, 100, 300);
        p.facePlotOpt = 1;
        p.advanceDirection = c.direction;
        p.faceStart = c.start;
        p.increment = c.increment;
        p.steps = 3;
        in.panels = {p};
        const sp::PlotResult res = sp::buildScenarioPlot(in, {});
        const auto outlines = onLayer(*res.drawing, dr::kDefaultLayer);
        const auto hatches = onLayer(*res.drawing, dr::kLayerDynamicSteps);
        ASSERT_EQ(outlines.size(), 3u);
        ASSERT_EQ(hatches.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const auto& s = c.strips[k];
            const std::vector<std::array<double, 2>> strip{
                {s[0], s[1]}, {s[2], s[1]}, {s[2], s[3]}, {s[0], s[3]}};
            EXPECT_EQ(corners(outlines[k]->polyline()->vertices), strip) << k;
            EXPECT_EQ(outlines[k]->color, dr::blue());
            const plat::cad::Hatch* h = hatches[k]->hatch();
            EXPECT_EQ(hatches[k]->color, dr::blue());
            EXPECT_EQ(h->patternName, "ANSI31");
            EXPECT_FALSE(h->solid);
            // The hatch boundary is the strip's outline.
            ASSERT_EQ(h->loops.size(), 1u);
            EXPECT_EQ(corners(h->loops[0].vertices), strip) << k;
            ASSERT_EQ(h->patternLines.size(), 1u);
            const plat::cad::HatchPatternLine& line = h->patternLines[0];
            EXPECT_EQ(line.angle, k % 2 == 0 ? -45.0 : 45.0) << k;
            EXPECT_EQ(line.baseX, 0.0);
            EXPECT_EQ(line.baseY, 0.0);
            EXPECT_TRUE(line.dashes.empty());
            // Lines |d| / 2 apart, each shifted |d| / 2 along itself.
            EXPECT_NEAR(line.spacing(), c.increment / 2, 1e-9);
            const double rad = line.angle * M_PI / 180;
            EXPECT_NEAR(line.offsetX * std::cos(rad) + line.offsetY * std::sin(rad), c.increment / 2, 1e-9);
        }
        EXPECT_FALSE(res.dynamicSteps.has_value()); // one panel only
    }
}

TEST(ScenarioPlot, EdgeEffectOutlinesAndTheLegend) {
    sp::PlotOptions legend;
    legend.legend = true;
    legend.pointRadius = 4;
    {
        // Only extracted parcels: one entry, 100 units wide from the westmost drawn point, 10r below
        // the southmost.
        sp::PlotInput in;
        in.panels = {panel("A", 600, 1000, 100, 300), panel("B", 200, 400, 50, 150)};
        const Drawing d = *sp::buildScenarioPlot(in, legend).drawing;
        const auto panels = onLayer(d, dr::kLayerPanels);
        ASSERT_EQ(panels.size(), 3u);
        EXPECT_EQ(corners(panels[2]->polyline()->vertices),
                  (std::vector<std::array<double, 2>>{{200, 9}, {300, 9}, {300, 10}, {200, 10}}));
        EXPECT_EQ(panels[2]->color, dr::green());
        const auto texts = onLayer(d, dr::kLayerText);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text()->plainText(), "Panel");
        EXPECT_EQ(texts[0]->text()->position, (plat::cad::Point3{300, 6, 0}));
        EXPECT_EQ(texts[0]->text()->height, 8.0);
        EXPECT_EQ(texts[0]->color, dr::green());
    }
    {
        // Offsets that leave an inner width of exactly 0 draw no inner outline; a panel's inner
        // outline gives "Edge Effect Panel", and "Edge Effect Pillar" needs a pillar's.
        sp::PlotInput in;
        sp::RectPanel flat = panel("FLAT", 0, 100, 0, 100);
        flat.edgeEffectOpt = 1;
        flat.westAuto = 50, flat.eastAuto = 50;
        sp::RectPanel panelWithInner = panel("IN", 200, 300, 0, 100);
        panelWithInner.edgeEffectOpt = 3;
        panelWithInner.edgeAverage = 5;
        sp::RectPanel pillar = panel("PIL", 400, 500, 0, 100);
        pillar.parcelOpt = 1;
        in.panels = {flat, panelWithInner, pillar};
        const Drawing d = *sp::buildScenarioPlot(in, legend).drawing;
        ASSERT_EQ(onLayer(d, dr::kLayerPanelEdgeEff).size(), 1u);
        EXPECT_EQ(onLayer(d, dr::kLayerPillarEdgeEff).size(), 0u);
        QStringList entries;
        for (const Entity* t : onLayer(d, dr::kLayerText))
            entries << t->text()->plainText();
        EXPECT_EQ(entries, (QStringList{"Panel", "Pillar", "Edge Effect Panel"}));
        // The entries step down by 10r each from the southmost outline.
        const auto boxes = onLayer(d, dr::kLayerPanels);
        ASSERT_EQ(boxes.size(), 5u);
        EXPECT_EQ(boxes[4]->polyline()->vertices[0].y, -121.0);
        EXPECT_EQ(boxes[4]->color, dr::red());
    }
    {
        // Polygonal parcels: outlines through the stored vertices with their Z, inner outlines
        // through the stored edge coordinates; the code at the vertices' mean.
        sp::PlotInput in;
        in.minePlanOpt = 1;
        sp::PolyParcel pillar;
        pillar.code = "P1";
        pillar.active = 1;
        pillar.parcelOpt = 1;
        pillar.edgeEffectOpt = 1;
        pillar.vertices = {{0, 0, 5, 2, 2}, {30, 0, 6, 28, 2}, {30, 60, 7, 28, 58}};
        in.parcels = {pillar};
        sp::PlotOptions o = legend;
        o.plotCodes = true;
        const Drawing d = *sp::buildScenarioPlot(in, o).drawing;
        const auto outline = onLayer(d, dr::kLayerPillars);
        ASSERT_EQ(outline.size(), 1u);
        EXPECT_TRUE(outline[0]->polyline()->closed);
        EXPECT_EQ(outline[0]->polyline()->vertices[1].z, 6.0);
        const auto inner = onLayer(d, dr::kLayerPillarEdgeEff);
        ASSERT_EQ(inner.size(), 1u);
        EXPECT_EQ(corners(inner[0]->polyline()->vertices),
                  (std::vector<std::array<double, 2>>{{2, 2}, {28, 2}, {28, 58}}));
        QStringList texts;
        for (const Entity* t : onLayer(d, dr::kLayerText))
            texts << t->text()->plainText();
        EXPECT_EQ(texts, (QStringList{"P1", "Pillar", "Edge Effect Pillar"}));
        EXPECT_EQ(onLayer(d, dr::kLayerText)[0]->text()->position, (plat::cad::Point3{20, 20, 0}));
    }
}

TEST(ScenarioPlot, WhatIsDrawnFollowsTheOptionsAndTheLogCountsIt) {
    {
        // Scattered points with a surface grid: the grid only with "Plot Surface Grid (Topo)",
        // then blue with half the radius.
        sp::PlotOptions o;
        o.what = sp::PlotWhat::PredictionPoints;
        const sp::PlotResult without = sp::buildScenarioPlot(fixtureScenario(2), o);
        EXPECT_EQ(without.gridNodes, 0);
        EXPECT_EQ(without.scatPoints, 3);
        EXPECT_EQ(countsByLayer(*without.drawing).value("_KELB_Panels"), 0);
        o.surfaceGrid = true;
        const sp::PlotResult with = sp::buildScenarioPlot(fixtureScenario(2), o);
        EXPECT_EQ(with.gridNodes, 6);
        const auto circles = onLayer(*with.drawing, dr::kLayerPointCircles);
        ASSERT_EQ(circles.size(), 9u);
        EXPECT_EQ(circles[0]->color, dr::blue());
        EXPECT_EQ(circles[0]->circle()->radius, 5.0);
        // Scattered points: radius r, black; the inactive one is not drawn.
        EXPECT_EQ(circles[6]->circle()->radius, 10.0);
        EXPECT_EQ(circles[6]->color, dr::black());
        EXPECT_EQ(onLayer(*with.drawing, dr::kLayerPoints)[6]->point()->position,
                  (plat::cad::Point3{700, 650, 12.5}));
    }
    {
        // "Plot Not Active": the inactive point in red, counted in the total but not among the active.
        sp::PlotOptions o;
        o.what = sp::PlotWhat::PredictionPoints;
        o.notActive = true;
        o.plotCodes = true;
        o.codeAngle = 30;
        const sp::PlotResult res = sp::buildScenarioPlot(fixtureScenario(1), o);
        EXPECT_EQ(res.scatPoints, 4);
        EXPECT_EQ(res.activeScatPoints, 3);
        const auto circles = onLayer(*res.drawing, dr::kLayerPointCircles);
        ASSERT_EQ(circles.size(), 4u);
        EXPECT_EQ(circles[2]->color, dr::red());
        const plat::cad::Text* label = onLayer(*res.drawing, dr::kLayerText)[2]->text();
        EXPECT_EQ(label->plainText(), "C");
        EXPECT_EQ(label->rotation, 30.0);
        EXPECT_EQ(label->height, 20.0);
    }
    {
        // Three parcels, one inactive: a polygonal plan counts all three, the same plan as
        // rectangles the two drawn.
        sp::PlotInput poly;
        poly.minePlanOpt = 1;
        for (int i = 0; i < 3; ++i) {
            sp::PolyParcel p;
            p.code = QStringLiteral("P%1").arg(i);
            p.active = i == 1 ? 0 : 1;
            p.vertices = {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {10, 10, 0, 0, 0}};
            poly.parcels.push_back(p);
        }
        sp::PlotOptions o;
        o.what = sp::PlotWhat::MinePlan;
        EXPECT_EQ(sp::buildScenarioPlot(poly, o).totals[4], "Processed a total of 3 panels");
        EXPECT_EQ(onLayer(*sp::buildScenarioPlot(poly, o).drawing, dr::kLayerPanels).size(), 2u);
        sp::PlotInput rect;
        rect.panels = {panel("R0", 0, 10, 0, 10), panel("R1", 20, 30, 0, 10), panel("R2", 40, 50, 0, 10)};
        rect.panels[1].active = 0;
        EXPECT_EQ(sp::buildScenarioPlot(rect, o).totals[4], "Processed a total of 2 panels");
    }
    {
        // With more than one panel, the last one's advancing steps on, the log names the steps
        // drawn; "Mine Plan" draws no point.
        sp::PlotInput in = fixtureScenario(0);
        in.panels[1].facePlotOpt = 1;
        in.panels[1].steps = 2;
        in.panels[1].increment = 10;
        sp::PlotOptions o;
        o.what = sp::PlotWhat::MinePlan;
        const sp::PlotResult res = sp::buildScenarioPlot(in, o);
        ASSERT_EQ(res.totals.size(), 6);
        EXPECT_EQ(res.totals[5], "Processed a total of 2 dynamic steps");
        EXPECT_EQ(res.gridNodes, 0);
        EXPECT_EQ(countsByLayer(*res.drawing).value("_KELB_Points"), 0);
    }
}

TEST(ScenarioPlot, AZeroFaceStepAndAnOversizedPlotAreRefused) {
    sp::PlotInput in = fixtureScenario(0);
    in.panels[0].increment = 0;
    const auto refusal = sp::plotRefusal(in, {});
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->contains("LW1")) << refusal->toStdString();
    EXPECT_THROW(sp::buildScenarioPlot(in, {}), plat::Error);
    // Without its steps drawn (option off, no steps, or the plan not drawn) the panel plots.
    for (auto change :
         {std::function<void(sp::PlotInput&, sp::PlotOptions&)>(
              [](sp::PlotInput&i, sp::PlotOptions&) { i.panels[0].facePlotOpt = 0; }),
          std::function<void(sp::PlotInput&, sp::PlotOptions&)>(
              [](sp::PlotInput&i, sp::PlotOptions&) { i.panels[0].steps = 0; }),
          std::function<void(sp::PlotInput&, sp::PlotOptions&)>(
              [](sp::PlotInput&, sp::PlotOptions&o) { o.what = sp::PlotWhat::PredictionPoints; })}) {
        sp::PlotInput i = in;
        sp::PlotOptions o;
        change(i, o);
        EXPECT_FALSE(sp::plotRefusal(i, o).has_value());
    }
    // Step counts and grid sizes that would fill the memory are counted without overflow and refused.
    sp::PlotInput huge = fixtureScenario(0);
    huge.panels[0].steps = 2000000000;
    EXPECT_GT(sp::plotEntityCount(huge, {}), sp::kMaxPlotEntities);
    EXPECT_TRUE(sp::plotRefusal(huge, {}).has_value());
    huge = fixtureScenario(0);
    huge.grids[0].columns = huge.grids[0].rows = 2000000000;
    EXPECT_GT(sp::plotEntityCount(huge, {}), sp::kMaxPlotEntities);
    // A grid of the largest size a grid may have still plots.
    sp::PlotInput largest;
    largest.grids.push_back({1, 1, 1000, 1000, 0, 1, 0, 1});
    EXPECT_FALSE(sp::plotRefusal(largest, {}).has_value());
}

TEST(ScenarioPlot, TheWrittenDxfReadsBackTheSameInEzdxfAndInOurReader) {
    if (!kelb::test::cad::ezdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    sp::PlotInput in = fixtureScenario(2);
    in.minePlanOpt = 0;
    sp::PlotOptions o;
    o.plotCodes = true;
    o.legend = true;
    o.notActive = true;
    o.surfaceGrid = true;
    const sp::PlotResult res = sp::buildScenarioPlot(in, o);
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.dxf");
    plat::cad::writeDxfFile(*res.drawing, path);
    const QJsonObject mine = kelb::test::cad::describe(*res.drawing);

    const QJsonObject ezdxf = kelb::test::cad::describeWithEzdxf(path);
    EXPECT_EQ(ezdxf["audit_errors"].toArray().size(), 0)
        << QJsonDocument(ezdxf["audit_errors"].toArray()).toJson().toStdString();
    const QStringList viaEzdxf =
        kelb::test::cad::differences(ezdxf["entities"], mine["entities"], "entities");
    EXPECT_TRUE(viaEzdxf.isEmpty()) << viaEzdxf.mid(0, 20).join('\n').toStdString();

    const Drawing back = plat::cad::readDxfFile(path).drawing;
    const QJsonObject ours = kelb::test::cad::describe(back);
    const QStringList viaReader =
        kelb::test::cad::differences(mine["entities"], ours["entities"], "entities");
    EXPECT_TRUE(viaReader.isEmpty()) << viaReader.mid(0, 20).join('\n').toStdString();
    EXPECT_EQ(back.entityCount(), res.drawing->entityCount());
    for (const plat::cad::Layer& l : res.drawing->layers())
        EXPECT_GE(back.findLayer(l.name), 0) << l.name.toStdString();
}

TEST(ScenarioPlot, OtherProgramsReadTheWrittenPlotWithoutRepairs) {
    if (!kelb::test::cad::ezdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    sp::PlotOptions o;
    o.plotCodes = true;
    o.legend = true;
    o.surfaceGrid = true;
    const sp::PlotResult res = sp::buildScenarioPlot(fixtureScenario(2), o);
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.dxf");
    plat::cad::writeDxfFile(*res.drawing, path);
    const QStringList findings = kelb::test::cad::ezdxfAuditFindings(path);
    EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
}

class ScenarioPlotInputTest : public kelb::test::FinalRunTest {};

TEST_F(ScenarioPlotInputTest, TheScenarioIsReadInTheEditorsListOrderWithNullsAsZero) {
    const int sc = addScenario("S1", 1, 2);
    exec(QStringLiteral("update SCENARIOS set SC_SP_COUNT = 2 where SC_ID = %1").arg(sc));
    addGrid(sc, "G2", 2, 2, 0, 0, 10, 5);
    addGrid(sc, "G1", 3, 1, 100, 200, 5, 5, {{"GP_XMIN", 100.0}, {"GP_XSTEP", 5.0}, {"GP_YMIN", 200.0}});
    addPoint(sc, "B", 1, 2, std::nullopt, 2);
    addPoint(sc, "A", 3, 4, 5.0, 1, {{"SP_ACTIVE_OPT", 0}});
    addRect(sc, "R2", 0, 10, 0, 10, {{"RP_DYNAMIC_STEPS", 4}, {"RP_DYNAMIC_INCREMENT", 2.5}});
    addRect(sc, "R1", 20, 30, 0, 10, {{"RP_PARCEL_OPT", 1}});
    const int p2 = addParcel(sc, "P2", {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}});
    addParcel(sc, "P1", {});
    exec(QStringLiteral("update POLY_PANEL_POINTS set PPP_X_EDGE = PPP_X + 1 where PPP_PP_ID = %1").arg(p2));
    // Another scenario's rows stay out.
    const int other = addScenario("S2", 1, 1);
    addPoint(other, "X", 0, 0, 0.0, 1);

    const sp::PlotInput in = sp::readPlotInput(db(), sc, 7);
    EXPECT_EQ(in.code, "S1");
    EXPECT_EQ(in.minePlanOpt, 1);
    EXPECT_EQ(in.predPointsOpt, 2);
    EXPECT_EQ(in.scatPointCount, 2);
    EXPECT_EQ(in.progressColumns, 7);
    ASSERT_EQ(in.grids.size(), 2u);
    EXPECT_EQ(in.grids[0].columns, 3); // G1 first, by code
    EXPECT_EQ(in.grids[0].xmin, 100.0);
    EXPECT_EQ(in.grids[0].xstep, 5.0);
    EXPECT_EQ(in.grids[0].ystep, 0.0); // NULL reads as 0
    ASSERT_EQ(in.points.size(), 2u);
    EXPECT_EQ(in.points[0].code, "A"); // by order
    EXPECT_EQ(in.points[0].active, 0);
    EXPECT_EQ(in.points[1].z, 0.0);
    ASSERT_EQ(in.panels.size(), 2u);
    EXPECT_EQ(in.panels[0].code, "R1");
    EXPECT_EQ(in.panels[0].parcelOpt, 1);
    EXPECT_EQ(in.panels[1].steps, 4);
    EXPECT_EQ(in.panels[1].increment, 2.5);
    ASSERT_EQ(in.parcels.size(), 2u);
    EXPECT_EQ(in.parcels[0].code, "P1");
    EXPECT_TRUE(in.parcels[0].vertices.empty());
    ASSERT_EQ(in.parcels[1].vertices.size(), 3u);
    EXPECT_EQ(in.parcels[1].vertices[2].z, 3.0);
    EXPECT_EQ(in.parcels[1].vertices[1].xEdge, 11.0);
    EXPECT_EQ(in.parcels[1].vertices[1].yEdge, 0.0);

    EXPECT_THROW(sp::readPlotInput(db(), 999999, 0), plat::Error);
}

} // namespace
