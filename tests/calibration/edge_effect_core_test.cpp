// The edge-effect offset: the stored offsets of the worked examples exact to their 15 digits, the
// report with and without the ratio line, and the refusal of a depth of 0 or less.
#include "calibration/edge_effect_core.h"

#include "calibration/case_list_core.h"
#include "tests/calibration/case_tools_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the edge-effect calculation directly against the fixture's database, with no form: each
// test inserts a case row, hands its key to RunEdgeEffect and reads EF_EDGE_EFFECT back by that
// key. The returned result carries a refusal text, empty on success, and is what EdgeEffectReport
// turns into lines. Stored values are compared by plain equality with no tolerance, so a change in
// the last digit fails.
class EdgeEffectCoreTest : public kelb::test::CaseToolsTest {};

} // namespace

TEST_F(EdgeEffectCoreTest, StoresTheOffsetOfEachWorkedExampleToItsFifteenDigits) {
    const kelb::CaseListDefinition def = kelb::EdgeEffectCases();
    // At 800/600, mode 0 gives 150 and mode 1 gives 120, a quarter and a fifth of the depth.
    // 300/600 is exactly 0.5 and is still calculated, while 250/600 = 0.42 adds the ratio line and
    // stores 0.
    struct Case {
        double width, depth;
        int mode;
        double stored;
        QStringList report;
    } cases[] = {
        {800,
         600,
         0,
         150.0,
         {"EDGE EFFECT CALCULATIONS", "Width-to-Depth ratio:    1.33", "Panel Type: Supercritical",
          "Edge Effect Offset:  150.00"}},
        {800,
         600,
         1,
         120.0,
         {"EDGE EFFECT CALCULATIONS", "Width-to-Depth ratio:    1.33", "Panel Type: Supercritical",
          "Edge Effect Offset:  120.00"}},
        {300,
         600,
         1,
         19.2,
         {"EDGE EFFECT CALCULATIONS", "Width-to-Depth ratio:    0.50", "Panel Type: Subcritical",
          "Edge Effect Offset:   19.20"}},
        {250,
         600,
         0,
         0.0,
         {"EDGE EFFECT CALCULATIONS", "Width-to-Depth ratio:    0.42",
          "*Ratio < 0.5; edge effect not calculated. ", "Panel Type: Subcritical",
          "Edge Effect Offset:    0.00"}},
        {600,
         500,
         0,
         125.0,
         {"EDGE EFFECT CALCULATIONS", "Width-to-Depth ratio:    1.20", "Panel Type: Critical",
          "Edge Effect Offset:  125.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "/" << c.depth << " mode " << c.mode);
        // Each pass adds another row under the same code, so the query below goes by the returned
        // key.
        const int key =
            addCase(def, "EdgeEffect01",
                    {{"EF_PANEL_WIDTH", c.width}, {"EF_PANEL_DEPTH", c.depth}, {"EF_CALC_MODE_OPT", c.mode}});
        const kelb::EdgeEffectRun run = kelb::RunEdgeEffect(db(), key);
        ASSERT_TRUE(run.result.refusal.isEmpty());
        EXPECT_EQ(number(QStringLiteral("select EF_EDGE_EFFECT from EDGE_EFFECT where EF_ID = %1").arg(key)),
                  c.stored);
        EXPECT_EQ(kelb::EdgeEffectReport(run.result), c.report);
    }
}

TEST_F(EdgeEffectCoreTest, ADepthOfZeroOrLessIsRefusedAndNothingIsStored) {
    const kelb::CaseListDefinition def = kelb::EdgeEffectCases();
    for (double depth : {0.0, -600.0}) {
        SCOPED_TRACE(depth);
        // The row starts with an offset of 33, so a refused run that wrote 0 or cleared the column
        // would be caught.
        const int key =
            addCase(def, "EdgeEffect01",
                    {{"EF_PANEL_WIDTH", 800.0}, {"EF_PANEL_DEPTH", depth}, {"EF_EDGE_EFFECT", 33.0}});
        const kelb::EdgeEffectRun run = kelb::RunEdgeEffect(db(), key);
        EXPECT_EQ(run.result.refusal, QString::fromLatin1(kelb::kMsgPanelDepth));
        EXPECT_EQ(number(QStringLiteral("select EF_EDGE_EFFECT from EDGE_EFFECT where EF_ID = %1").arg(key)),
                  33.0);
    }
}
