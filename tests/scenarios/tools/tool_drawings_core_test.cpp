// The scenario tools' plots of a fixture scenario read from the project database: what each form
// draws on which layer, the edge cases of inactive items, edge-effect outlines and one-vertex
// parcels, and the clearing of one layer. The level plot's picture is saved for a reviewer.
#include "scenarios/tools/tool_drawings_core.h"

#include "platform/ui/cad_view.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/recording_feedback.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <gtest/gtest.h>

namespace {

namespace td = kelb::tool_drawings;
namespace sd = kelb::scenario_drawing;
using kelb::scenario_plot::PlotWhat;

QMap<QString, int> byLayer(const plat::cad::Drawing& d) {
    QMap<QString, int> out;
    for (const plat::cad::Entity& e : d.entities())
        ++out[d.layer(e.layer).name];
    return out;
}

QStringList labels(const plat::cad::Drawing& d) {
    QStringList out;
    for (const plat::cad::Entity& e : d.entities())
        if (const plat::cad::Text* t = e.text())
            out << t->plainText();
    return out;
}

class ToolDrawingsTest : public kelb::test::FinalRunTest {
protected:
    void SetUp() override {
        FinalRunTest::SetUp();
        if (HasFatalFailure())
            return;
        poly = addScenario("POLY", 1, 1);
        // A panel with the average edge effect and no stored edge coordinates, a pillar, an
        // inactive parcel, a one-vertex parcel and one with manual edge effect.
        addParcel(poly, "A", {{0, 0, 100}, {100, 0, 101}, {100, 50, 102}, {0, 0, 100}},
                  {{"PP_EDGE_EFFECT_OPT", 1}});
        addParcel(poly, "B", {{200, 0, 90}, {300, 0, 90}, {300, 60, 90}, {200, 0, 90}},
                  {{"PP_PARCEL_OPT", 1}});
        addParcel(poly, "C", {{400, 0, 80}, {500, 0, 80}, {500, 60, 80}, {400, 0, 80}},
                  {{"PP_ACTIVE_OPT", 0}});
        addParcel(poly, "D", {{600, 10, 70}});
        addParcel(poly, "E", {{700, 0, 60}, {800, 0, 60}, {800, 60, 60}, {700, 0, 60}},
                  {{"PP_EDGE_EFFECT_OPT", 2}});
        addPoint(poly, "P1", 10, 200, 5.0, 1, {{"SP_SU_MEASURED", -0.125}});
        addPoint(poly, "P2", 60, 200, 6.0, 2, {{"SP_ACTIVE_OPT", 0}});

        rect = addScenario("RECT", 0, 0);
        addRect(rect, "R1", 0, 100, 0, 100, {{"RP_EDGE_EFFECT_OPT", 3}, {"RP_EDGE_EFFECT_AVERAGE", 50.0}});
        addRect(rect, "R2", 200, 300, 0, 100, {{"RP_EDGE_EFFECT_OPT", 3}, {"RP_EDGE_EFFECT_AVERAGE", 60.0}});
        addRect(rect, "R3", 400, 500, 0, 100,
                {{"RP_PARCEL_OPT", 1}, {"RP_EDGE_EFFECT_OPT", 2}, {"RP_WEST_BOUNDARY_EDGE", 10.0}});
        addGrid(rect, "G1", 3, 2, 0, 0, 50, 0,
                {{"GP_XMIN", 0.0}, {"GP_XSTEP", 50.0}, {"GP_YMIN", 0.0}, {"GP_YSTEP", 50.0}});
        addGrid(rect, "G2", 4, 4, 0, 0, 50, 0, {{"GP_ACTIVE_OPT", 0}});
    }
    int poly = 0, rect = 0;
};

TEST_F(ToolDrawingsTest, TheLevelPlotDrawsExtractedParcelsWithVertexLabels) {
    const td::ToolInput in = td::readToolInput(db(), poly);
    ASSERT_EQ(in.parcels.size(), 5u);
    const td::ToolPlot plot = td::plotLevelScenario(in, PlotWhat::Both, 10);
    // A (with its edge outline through (0, 0), its edge coordinates being empty), D and E; not the
    // pillar B or the inactive C. The inactive point is not drawn.
    const QMap<QString, int> expected{{"_KELB_Panels", 3},       {"_KELB_Panel_Points", 4 + 1 + 4},
                                      {"_KELB_Text", 1 + 3 + 3}, {"_KELB_Panel_EdgeEff", 1},
                                      {"_KELB_Points", 1},       {"_KELB_Point_Circles", 1}};
    EXPECT_EQ(byLayer(*plot.drawing), expected);
    const QStringList l = labels(*plot.drawing);
    EXPECT_EQ(l.first(), "Z=5.00");
    EXPECT_TRUE(l.contains("Z=101.00"));
    const auto& d = *plot.drawing;
    const plat::cad::Entity& edge = d.entity(d.entitiesOnLayer(d.findLayer("_KELB_Panel_EdgeEff"))[0]);
    EXPECT_EQ(edge.polyline()->vertices[1].x, 0.0);
    EXPECT_EQ(edge.color, sd::red());
    // The one-vertex parcel D: an outline of one vertex and its circle.
    EXPECT_EQ(d.entity(d.entitiesOnLayer(d.findLayer("_KELB_Panels"))[1]).polyline()->vertices.size(), 1u);
    EXPECT_EQ(plot.extent.xmin, 0);
    EXPECT_EQ(plot.extent.xmax, 800);

    EXPECT_EQ(byLayer(*td::plotLevelScenario(in, PlotWhat::MinePlan, 10).drawing).value("_KELB_Points"), 0);
    EXPECT_EQ(
        byLayer(*td::plotLevelScenario(in, PlotWhat::PredictionPoints, 10).drawing).value("_KELB_Panels"), 0);

    // A picture of the plot for a reviewer.
    plat::ui::CadView view;
    view.resize(800, 300);
    view.setDrawing(plot.drawing);
    view.show();
    view.zoomToExtents();
    QApplication::processEvents();
    const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/scenarios");
    QDir().mkpath(folder);
    EXPECT_TRUE(view.grab().save(QDir(folder).filePath("tool_level_plot.png")));
}

TEST_F(ToolDrawingsTest, TheAngleOfDrawPlotLabelsOrdersAndMeasuredSubsidence) {
    const td::ToolInput in = td::readToolInput(db(), poly);
    const td::ToolPlot plot = td::plotAngleOfDrawScenario(in, {in.points[0]}, PlotWhat::Both, 5);
    const QStringList l = labels(*plot.drawing);
    EXPECT_EQ(l.first(), "SU=-0.125");
    EXPECT_TRUE(l.contains("Ord=2;Z=101.000"));
    EXPECT_FALSE(l.contains("Ord=4;Z=100.000")); // the last vertex has no label
    const auto& d = *plot.drawing;
    const plat::cad::Text* t = d.entity(0).text() ? d.entity(0).text() : d.entity(2).text();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->height, 10);
    EXPECT_EQ(t->rotation, 45);
}

TEST_F(ToolDrawingsTest, TheDippingGridPlotDrawsActiveGridsAndTheRectanglesEdgeEffect) {
    const td::ToolInput in = td::readToolInput(db(), rect);
    kelb::test::RecordingFeedback lines;
    const td::ToolPlot plot = td::plotDippingGridScenario(in, 10, 3, &lines);
    const QStringList& progress = lines.lines;
    EXPECT_EQ(plot.gridNodes, 6); // the inactive grid draws nothing
    EXPECT_EQ(progress.last(), "Processed 6 points");
    const QMap<QString, int> expected{{"_KELB_Point_Circles", 6}, {"_KELB_Points", 6},
                                      {"_KELB_Panels", 2},        {"_KELB_Pillars", 1},
                                      {"_KELB_Panel_EdgeEff", 1}, {"_KELB_Pillar_EdgeEff", 1}};
    // R1's inner width is exactly 0: no inner outline; R2's is negative: drawn.
    EXPECT_EQ(byLayer(*plot.drawing), expected);
    const auto& d = *plot.drawing;
    const plat::cad::Entity& circle = d.entity(d.entitiesOnLayer(d.findLayer("_KELB_Point_Circles"))[0]);
    EXPECT_EQ(circle.color, sd::blue());
    EXPECT_EQ(circle.circle()->radius, 5);
    const plat::cad::Polyline* inner =
        d.entity(d.entitiesOnLayer(d.findLayer("_KELB_Panel_EdgeEff"))[0]).polyline();
    EXPECT_EQ(inner->vertices[0].x, 260);
    EXPECT_EQ(inner->vertices[1].x, 240);
}

TEST(ToolDrawings, ClearingALayerTracesEveryEntityFromTheLast) {
    plat::cad::Drawing d;
    td::addPoint(d, "Keep", 0, 0, 0);
    td::addCircle(d, "Gone", 0, 0, 1, sd::red());
    td::addLabel(d, "Gone", 0, 0, "x", 2);
    kelb::test::RecordingFeedback debug(true);
    EXPECT_EQ(td::DeleteAllEntities(d, "Gone", &debug), 2);
    const QStringList& trace = debug.debugLines;
    EXPECT_EQ(trace,
              QStringList({"Total entities:3", "Entity #:2:MTEXT; layer name:Gone",
                           "To be deleted:2:MTEXT; layer name:Gone", "Deleted:2",
                           "Entity #:1:CIRCLE; layer name:Gone", "To be deleted:1:CIRCLE; layer name:Gone",
                           "Deleted:1", "Entity #:0:POINT; layer name:Keep"}));
    EXPECT_EQ(d.entityCount(), 1);
    EXPECT_EQ(td::DeleteAllEntities(d, "None"), 0);
    EXPECT_EQ(td::turquoise(), plat::cad::Color::fromRgb(0, 225, 225));
}

} // namespace
