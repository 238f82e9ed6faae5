// "Angle of Draw Calculations" driven as a user does, opened from the scenario editor: the
// zero-subsidence defaults and filter, the edge from the selected vertex, the calculation lines and
// the stored result.
#include "scenarios/tools/angle_of_draw.h"

#include "app/dataset_list.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "tests/scenarios/tools/tool_form_fixture.h"
#include "tests/support/form_gallery.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kelb::test::ToolFormTest;

// Expected wording is fetched by message code, so the tests follow the standard texts instead of
// repeating them; value() needs a code that has a text.
QString msg(int code, const QString& subject = {}) {
    return kelb::StandardMessageText(code, subject).value();
}

class AngleOfDrawFormTest : public ToolFormTest {
protected:
    // The two options are set by a direct update after addScenario, so this has to run before the
    // editor is opened on the scenario.
    int profileScenario(const QString& code) {
        const int sc = addScenario(code, 1, 1);
        exec(QStringLiteral("update SCENARIOS set SC_SP_SCAT_PROFILE_OPT = 1, SC_UNITS = 1 where SC_ID = %1")
                 .arg(sc));
        return sc;
    }
    /// The form on a square parcel with one point enabled near its first edge, as the editor opens
    /// it; \p look sees it. Whether it opened.
    bool openOnOneNearPoint(const std::function<void(TfrmAngleOfDraw&)>& look) {
        const int sc = profileScenario("S1");
        addParcel(sc, "P1", {{0, 0, 300}, {100, 0, 300}, {100, 100, 300}, {0, 100, 300}, {0, 0, 300}});
        // The point lies 20 below the edge y = 0. SP_ANGLE_DRAW_OPT = 1 is what enables it: a
        // point stored without that option leaves the form with nothing to calculate.
        addPoint(sc, "NEAR", 50, -20, 500.0, 1,
                 {{"SP_ANGLE_DRAW_OPT", 1}, {"SP_Z_COAL", 300.0}, {"SP_SU_MEASURED", -0.8}});
        auto editor = openEditor();
        // Queued before drive, so that the answer is already waiting when the form opens.
        dialogs.queueYes();
        return drive<TfrmAngleOfDraw>(*editor, editor->btnCalcAngleofDraw, look);
    }
};

TEST_F(AngleOfDrawFormTest, FilterSelectAndCalculate) {
    const int sc = profileScenario("S1");
    // The edge from (0, 0) to (100, 0) is the second vertex's predecessor's: vertex 1 to vertex 2.
    addParcel(sc, "P1", {{0, 0, 300}, {100, 0, 300}, {100, 100, 300}, {0, 100, 300}, {0, 0, 300}});
    const QVariantMap on{{"SP_ANGLE_DRAW_OPT", 1}, {"SP_Z_COAL", 300.0}};
    // The map is taken by value, so each point gets its own copy with one more column and the
    // shared one stays unchanged.
    auto with = [](QVariantMap m, const char* k, QVariant v) {
        m[k] = v;
        return m;
    };
    // FAR lies 100 from the edge y = 0 with almost no subsidence, NEAR lies 20 from it with -0.8.
    // A limit of 0.05 therefore separates them and leaves FAR.
    addPoint(sc, "FAR", 50, -100, 500.0, 1, with(on, "SP_SU_MEASURED", -0.005));
    addPoint(sc, "NEAR", 50, -20, 500.0, 2, with(on, "SP_SU_MEASURED", -0.8));
    auto editor = openEditor();
    dialogs.queueYes();
    ASSERT_TRUE(drive<TfrmAngleOfDraw>(*editor, editor->btnCalcAngleofDraw, [&](TfrmAngleOfDraw& form) {
        // Discards what was shown while the form opened, so that each later check sees only the
        // messages of its own step.
        takeShown();
        EXPECT_EQ(form.lblZeroSubsidence->text(), "Zero Subsidence (m)");
        EXPECT_EQ(form.edtZeroS->text(), "0.01");
        // Both points are listed although NEAR's 0.8 is far beyond the default 0.01: the limit
        // takes effect when the filter button is clicked, not on opening.
        EXPECT_EQ(form.cxGrid1_QSP->model()->rowCount(), 2);
        form.edtZeroS->setText("abc");
        form.btnFilterZeroS->click();
        EXPECT_EQ(takeShown(), QStringList{"Zero Subsidence is not a number"});
        // A negative limit is accepted in the sign of the subsidences: -0.005 is within -0.05 and
        // stays, -0.8 is beyond it and goes.
        form.edtZeroS->setText("-0.05");
        form.btnFilterZeroS->click();
        ASSERT_EQ(form.cxGrid1_QSP->model()->rowCount(), 1);

        // Nothing selected yet in the point grid.
        form.cxGrid1_QSP->clearSelection();
        form.btnCalcAngle->click();
        EXPECT_EQ(takeShown(), QStringList{msg(4, "Scattered Prediction Points")});

        form.btnPlotScenario->click();
        // The plot follows the filtered list: one parcel, and one circle because NEAR is filtered
        // out.
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Panels"), 1);
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Point_Circles"), 1);
        form.cxGrid1->chooseRow(0);
        form.cxGrid1_QSP->selectRow(0);
        // Row 1 is chosen first so that choosing row 0 afterwards really changes the edge. The
        // count stays at 5 instead of growing to 10 because the old edge's entities are deleted
        // before the new ones are drawn.
        form.cxGrid7->chooseRow(1);
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Curr_Edge"), 5);
        form.cxGrid7->chooseRow(0);
        EXPECT_EQ(onLayer(form.DNDBMap, "_KELB_Curr_Edge"), 5);
        EXPECT_TRUE(form.Memo1->toPlainText().contains("Deleted:"));
        form.btnCalcAngle->click();
        EXPECT_EQ(takeShown(), QStringList{});
        // W is the distance from (50, -100) to the edge y = 0, H is surface 500 less seam 300. The
        // angle is atan(100 / 200) = 26.57 degrees.
        EXPECT_NEAR(form.LastResult.W, 100.0, 1e-12);
        EXPECT_NEAR(form.LastResult.H, 200.0, 1e-12);
        // The memo rounds to two decimals, which is why the stored subsidence of -0.005 reads
        // -0.01.
        EXPECT_EQ(form.Memo2->toPlainText().split('\n'),
                  (QStringList{"Point: FAR", "Surface Elevation (m): 500.00", "Seam Elevation (m): 300.00",
                               "Overburden (m): 200.00", "Distance to Rib (m): 100.00",
                               "Subsidence (m): -0.01", "Angle (deg):26.57"}));
        // The last vertex selected: its edge runs back to the first vertex (a zero-length edge for a
        // parcel stored closed), so the distance is to that vertex.
        form.cxGrid7->chooseRow(4);
        form.btnCalcAngle->click();
        // From (50, -100) to the vertex (0, 0) is about 111.80, no longer the perpendicular 100.
        EXPECT_NEAR(form.LastResult.W, std::hypot(50.0, 100.0), 1e-9);
        savePicture(form, "angle_of_draw");
        EXPECT_EQ(onLayer(form.DNDBMap2, "_KELB_Cross_Sect"), 8);
        savePicture(*form.ScrollBox2, "angle_of_draw_cross_section");
    }));
    // Read after the form has closed. The second calculation has replaced the first one's 100, and
    // NEAR, never selected for a calculation, keeps its null.
    const auto stored =
        rows("select SP_DIST_TO_RIB, SP_ANGLE_OF_DRAW from SCAT_POINTS where SP_CODE = 'FAR'");
    EXPECT_NEAR(stored[0][0].toDouble(), std::hypot(50.0, 100.0), 1e-9);
    EXPECT_TRUE(rows("select SP_DIST_TO_RIB from SCAT_POINTS where SP_CODE = 'NEAR'")[0][0].isNull());
}

TEST_F(AngleOfDrawFormTest, AScenarioWithoutEnabledPointsSaysSoAndRefusesTheCalculation) {
    const int sc = profileScenario("S1");
    addParcel(sc, "P1", {{0, 0, 300}, {100, 0, 300}, {100, 100, 300}, {0, 100, 300}, {0, 0, 300}});
    // Without SP_ANGLE_DRAW_OPT the point is in the scenario but does not count as enabled.
    addPoint(sc, "A", 50, -100, 500.0, 1);
    auto editor = openEditor();
    dialogs.queueYes();
    ASSERT_TRUE(drive<TfrmAngleOfDraw>(*editor, editor->btnCalcAngleofDraw, [&](TfrmAngleOfDraw& form) {
        // Only the last message is compared, since opening may show others before it.
        EXPECT_EQ(
            takeShown().last(),
            "There are no points in the dataset that are active and enabled for angle of draw calculations");
        // The form stays open after the message, so the button must still refuse, with the same
        // text as for a missing selection.
        form.btnCalcAngle->click();
        EXPECT_EQ(takeShown(), QStringList{msg(4, "Scattered Prediction Points")});
    }));
}

TEST_F(AngleOfDrawFormTest, TheActiveCellsOfTheVertexListAreReadableOnTheirGreen) {
    ASSERT_TRUE(openOnOneNearPoint(
        [](TfrmAngleOfDraw& form) { expectReadableActiveCell(form.cxGrid7, "PPP_ACTIVE_OPT"); }));
}

TEST_F(AngleOfDrawFormTest, ThePointListShowsItsColumnsWholeWhereTheWindowHasTheRoom) {
    ASSERT_TRUE(openOnOneNearPoint([](TfrmAngleOfDraw& form) {
        form.resize(1920, 1080);
        // Layout and column sizing run through posted events, and handling these can post more, so
        // several passes let the widths settle before they are measured.
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        const auto found = kelb::test::checkListsShowTheirTexts(*form.cxGrid1_QSP);
        EXPECT_TRUE(found.empty()) << kelb::test::describe(found).toStdString();
        // Every column is in view: the list does not scroll sideways.
        QHeaderView* header = form.cxGrid1_QSP->horizontalHeader();
        // length() is the sum of the column widths; once it exceeds the viewport the list would
        // need a horizontal scroll bar.
        EXPECT_LE(header->length(), form.cxGrid1_QSP->viewport()->width())
            << "the list's viewport is " << form.cxGrid1_QSP->viewport()->width() << " px wide";
    }));
}

} // namespace
