// "Create Grid Elevations" driven as a user does, opened from the scenario editor: the plane typed
// and posted, the dip-direction choices, the calculation and its refusals.
#include "scenarios/tools/dipping_grid.h"

#include "app/dataset_list.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "tests/scenarios/tools/tool_form_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using kelb::test::ToolFormTest;

QString msg(int code, const QString& subject = {}) {
    return kelb::StandardMessageText(code, subject).value();
}

class DippingGridFormTest : public ToolFormTest {};

TEST_F(DippingGridFormTest, TypeThePlanePostItAndCalculate) {
    const int sc = addScenario("S1", 1, 0);
    const int gp = addGridWithExtent(sc, "GRID01", 3, 2, 1000, 2000, 10, 55.0, {{"GP_STRIKE", 300.0}});
    auto editor = openEditor();
    ASSERT_TRUE(drive<TfrmDippingGrid>(*editor, editor->btnCreateDipSurface, [&](TfrmDippingGrid& form) {
        EXPECT_EQ(form.windowTitle(), "Create Grid Elevations-Scenario: S1");
        // The stored strike's choices; the stored (empty) dip direction is kept.
        ASSERT_EQ(form.cxDBComboBox1->count(), 2);
        EXPECT_EQ(form.cxDBComboBox1->itemText(0), "390.00");
        EXPECT_EQ(form.cxDBComboBox1->currentText(), "");
        // A plane not yet defined is refused with what is missing.
        form.btnCalcElevations->click();
        const QStringList undefined = takeShown();
        ASSERT_EQ(undefined.size(), 1);
        EXPECT_TRUE(undefined[0].contains("Plane Dip Direction")) << undefined[0].toStdString();

        type(form.dbGP_X0, "1000");
        type(form.dbGP_Y0, "2000");
        type(form.dbGP_Z0, "100");
        type(form.dbGP_DIP, "45");
        type(form.DBEdit2, "30");
        EXPECT_EQ(form.cxDBComboBox1->itemText(0), "120.00");
        EXPECT_EQ(form.cxDBComboBox1->itemText(1), "300.00");
        EXPECT_EQ(form.cxDBComboBox1->currentText(), "120.00");
        // While the plane is being edited, the calculation and closing wait for it.
        form.btnCalcElevations->click();
        EXPECT_EQ(takeShown(), QStringList{msg(3)});
        EXPECT_FALSE(form.close());
        EXPECT_EQ(takeShown(), QStringList{msg(3)});
        // Due east instead; posting stores the plane at once.
        form.cxDBComboBox1->setEditText("90");
        form.DBNavigator13->button(kelb::DataSetNavigator::Post)->click();
        EXPECT_EQ(takeShown(), QStringList{});
        const auto plane =
            rows(QStringLiteral("select GP_STRIKE, GP_DIP_DIRECTION, GP_DIP, GP_Z0 from GRID_POINTS "
                                "where GP_ID = %1")
                     .arg(gp));
        EXPECT_DOUBLE_EQ(plane[0][0].toDouble(), 30.0);
        EXPECT_DOUBLE_EQ(plane[0][1].toDouble(), 90.0);
        EXPECT_DOUBLE_EQ(plane[0][2].toDouble(), 45.0);

        form.btnCalcElevations->click();
        EXPECT_EQ(takeShown(), QStringList{});
        EXPECT_TRUE(form.lblStatus->text().contains("6 points")) << form.lblStatus->text().toStdString();
        EXPECT_TRUE(form.btnCalcElevations->isEnabled());
        // Plotted first, then labelled: a label per node, the reference circle and the strike line.
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Point_Circles"), 6);
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Point_Elevations"), 6);
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Grid_Plane"), 2);
        // The trace: the plot's and the calculation's node counts, and the clearing of both layers.
        const QString trace = form.memPlotProgress->toPlainText();
        EXPECT_EQ(trace.count("Processed 6 points"),
                  4); // every ProgressStep(3) = 2 nodes and at the end, twice
        EXPECT_EQ(trace.count("Total entities:"), 2);
        savePicture(*form.ScrollBox1, "dipping_grid_drawing");
        savePicture(form, "dipping_grid");
    }));
    // Committed when the command completed: a node at X0 + 10 lies 10 lower.
    const auto nodes =
        rows(QStringLiteral("select GPD_X, GPD_Z from GRID_POINT_DETAILS where GPD_GP_ID = %1 order by "
                            "GPD_ROW, GPD_COL")
                 .arg(gp));
    ASSERT_EQ(nodes.size(), 6u);
    for (const auto& n : nodes)
        EXPECT_NEAR(n[1].toDouble(), 100.0 - (n[0].toDouble() - 1000.0), 1e-9);
}

TEST_F(DippingGridFormTest, TheActiveCellsOfTheGridListAreReadableOnTheirGreen) {
    const int sc = addScenario("S1", 1, 0);
    addGridWithExtent(sc, "GRID01", 3, 2, 1000, 2000, 10, 55.0);
    auto editor = openEditor();
    ASSERT_TRUE(drive<TfrmDippingGrid>(*editor, editor->btnCreateDipSurface, [&](TfrmDippingGrid& form) {
        expectReadableActiveCell(form.cxGrid1, "GP_ACTIVE_OPT");
    }));
}

TEST_F(DippingGridFormTest, ASteepDipIsRefusedAndNothingChanges) {
    const int sc = addScenario("S1", 1, 0);
    addGrid(sc, "GRID01", 2, 2, 0, 0, 10, 5.0,
            {{"GP_XMIN", 0.0},
             {"GP_YMIN", 0.0},
             {"GP_XSTEP", 10.0},
             {"GP_YSTEP", 10.0},
             {"GP_X0", 0.0},
             {"GP_Y0", 0.0},
             {"GP_Z0", 0.0},
             {"GP_DIP", -85.0},
             {"GP_DIP_DIRECTION", 0.0}});
    auto editor = openEditor();
    const QString before = dump();
    ASSERT_TRUE(drive<TfrmDippingGrid>(*editor, editor->btnCreateDipSurface, [&](TfrmDippingGrid& form) {
        form.btnCalcElevations->click();
        EXPECT_EQ(takeShown(), QStringList{"Dip should be less than 80 degrees"});
    }));
    EXPECT_EQ(dump(), before);
}

} // namespace
