// The percent hardrock of drillholes from their stored layers: a table of holes (hard and soft
// layers, none, of zero thickness), the percent stored with the hole or cleared, the report, the
// thickness of a new layer, and holes deleted by another user meanwhile.
#include "calibration/hardrock_core.h"

#include "platform/db/run_transaction.h"
#include "tests/calibration/case_tools_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Runs the percent calculation and the adding of layers against rows in a project database, then
// reads the tables back, so that the returned result and the stored columns are both compared. The
// database tests create a hole first, because its id ties the layers, the calculation and the
// checking queries together. The expected values in the case table are worked out by hand from the
// layer thicknesses. The report, the thickness parser and the filter pattern depend on their
// arguments alone and are checked without rows.
class PercentHardrockTest : public kelb::test::CaseToolsTest {
protected:
    // Further column values for the new hole go in extra, such as a percent that is already stored
    // before the calculation runs.
    int addHole(const QString& code, const QVariantMap& extra = {}) {
        return addCase(kelb::DrillholeCases(), code, extra);
    }
    // Inserts the row directly instead of through AddDrillholeLayer, so the caller picks the start
    // depth and the hard flag; nothing here checks that layers adjoin.
    void addLayer(int hole, double start, double thickness, int hard, const QString& description = "x") {
        insert("DRILLHOLE_DATA", "DD_ID",
               {{"DD_DH_ID", hole},
                {"DD_PR_ID", projectId},
                {"DD_START_DEPTH", start},
                {"DD_THICKNESS", thickness},
                {"DD_DESCRIPTION", description},
                {"DD_HR_OPT", hard}});
    }
    // A cleared percent is expected to read back as NaN, which keeps it apart from the 0 of a hole
    // with soft layers only.
    double storedPercent(int hole) {
        return number(QStringLiteral("select DH_HR from DRILLHOLES where DH_ID = %1").arg(hole));
    }
};

} // namespace

TEST_F(PercentHardrockTest, PercentOfHardLayersOverTheHoleIsStoredOrClearedPerHole) {
    struct Layer {
        double thickness;
        int hard;
    };
    // With defined false the percent member is not compared, but both lengths still are.
    struct Case {
        const char* code;
        std::vector<Layer> layers;
        bool defined;
        double percent, hard, hole;
    };
    // MIXED has 30 + 10 hard out of 10 + 30 + 10, so 40 / 50 gives 80. SOFT and ZERO mark the
    // border: a hole with length but no hard layer has a percent of 0, while a total length of 0
    // gives no percent at all, even with a layer flagged hard.
    const Case cases[] = {
        {"MIXED", {{10, 0}, {30, 1}, {10, 1}}, true, 80.0, 40.0, 50.0},
        {"ALLHARD", {{5, 1}, {7.5, 1}}, true, 100.0, 12.5, 12.5},
        {"SOFT", {{20, 0}}, true, 0.0, 0.0, 20.0},
        // 1/3 is stored as the 15-digit text of the value gives it.
        {"THIRD", {{1, 1}, {2, 0}}, true, 33.3333333333333, 1.0, 3.0},
        {"NOLAYERS", {}, false, 0.0, 0.0, 0.0},
        {"ZERO", {{0, 1}, {0, 0}}, false, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // An earlier percent must not survive a hole that no longer gives one.
        const int hole = addHole(c.code, {{"DH_HR", 55.0}});
        // Running start depth that stacks the layers without gaps: those of MIXED start at 0, 10
        // and 40.
        double depth = 0.0;
        for (const Layer& l : c.layers) {
            addLayer(hole, depth, l.thickness, l.hard);
            depth += l.thickness;
        }
        const kelb::PercentHardrockRun run = kelb::RunPercentHardrock(db(), hole);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.result.defined, c.defined);
        EXPECT_DOUBLE_EQ(run.result.hardLength, c.hard);
        EXPECT_DOUBLE_EQ(run.result.holeLength, c.hole);
        if (c.defined) {
            EXPECT_DOUBLE_EQ(run.result.percent, c.percent);
            EXPECT_DOUBLE_EQ(storedPercent(hole), c.percent);
        } else {
            EXPECT_TRUE(std::isnan(storedPercent(hole)));
        }
    }
}

TEST_F(PercentHardrockTest, TheReportListsHoleHardAndPercentWithTwoDecimals) {
    kelb::PercentHardrock r;
    r.defined = true;
    r.percent = 80.0;
    // The third decimal shows the rounding: 40.004 is printed as 40.00. Numbers are right-aligned
    // to seven characters, so 1250.50 fills the field and 40.00 gets two extra blanks.
    r.hardLength = 40.004;
    r.holeLength = 1250.5;
    EXPECT_EQ(kelb::PercentHardrockReport(r),
              (QStringList{"HARDROCK CALCULATIONS", "Total Length of Hole: 1250.50",
                           "Total Length of Hard Formations:   40.00", "Percent Hardrock:   80.00"}));
    r = {};
    const QStringList undefined = kelb::PercentHardrockReport(r);
    ASSERT_EQ(undefined.size(), 4);
    EXPECT_EQ(undefined[1], "Total Length of Hole:    0.00");
    // An undefined percent keeps its line in the report but must not print as 0.00, which would
    // read as a hole without hard rock.
    EXPECT_FALSE(undefined[3].contains("0.00"));
}

TEST_F(PercentHardrockTest, AHoleDeletedMeanwhileIsALostRaceAndNothingIsStored) {
    const int hole = addHole("GONE");
    // The id was taken before the delete, as with a form still showing a hole that is gone.
    exec(QStringLiteral("delete from DRILLHOLES where DH_ID = %1").arg(hole));
    EXPECT_THROW(kelb::RunPercentHardrock(db(), hole), plat::db::ConcurrentChangeError);
    EXPECT_THROW(kelb::AddDrillholeLayer(db(), {hole, projectId, "GONE"}, 5.0, "shale"),
                 plat::db::ConcurrentChangeError);
    // The refused add must leave no layer row pointing at the missing hole.
    EXPECT_EQ(scalar("select count(*) from DRILLHOLE_DATA"), 0);
}

TEST_F(PercentHardrockTest, ANewLayerGoesBelowTheDeepestOne) {
    const int hole = addHole("DH1");
    const int other = addHole("DH2");
    // A deep layer in another hole: if the deepest end were taken over the whole table, the first
    // new layer would start at 500 instead of 0.
    addLayer(other, 0, 500, 1);
    kelb::AddDrillholeLayer(db(), {hole, projectId, "DH1"}, 12.5, "shale");
    kelb::AddDrillholeLayer(db(), {hole, projectId, "DH1"}, 3.25, "sandstone");
    // The first layer of an empty hole starts at 0 and the second at 0 + 12.5. Both are stored
    // with the hard flag 0, so a new layer does not count as hard until it is flagged.
    EXPECT_EQ(
        rows(QStringLiteral("select DD_START_DEPTH, DD_THICKNESS, DD_DESCRIPTION, DD_HR_OPT, DD_PR_ID from "
                            "DRILLHOLE_DATA where DD_DH_ID = %1 order by DD_START_DEPTH")
                 .arg(hole)),
        (std::vector<QVariantList>{{0.0, 12.5, "shale", 0, projectId},
                                   {12.5, 3.25, "sandstone", 0, projectId}}));
}

// Blanks around the number are accepted, but a decimal comma, a trailing unit, nan and inf are
// not. A negative value still parses, so a caller that needs a thickness of zero or more must
// check the sign itself.
TEST(LayerThickness, ReadsNumbersWithAPointAndRefusesTheRest) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.5", 12.5},          {" 3 ", 3.0},          {"-1e2", -100.0},
        {"abc", std::nullopt},   {"", std::nullopt},    {"1,5", std::nullopt},
        {"12.5m", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(kelb::LayerThickness(QString::fromLatin1(text)), expected) << text;
}

// The pattern is upper-cased because the statement compares it with upper(DD_DESCRIPTION);
// changing one side alone would break the match in any case. Without a filter the statement has no
// :PATTERN parameter, so there is nothing to bind.
TEST(LayerFilter, PatternIsTheUpperCasedTextBetweenWildcards) {
    EXPECT_EQ(kelb::layerFilterPattern("sand"), "%SAND%");
    EXPECT_EQ(kelb::DrillholeLayersSql::QDD(false).contains(":PATTERN"), false);
    EXPECT_TRUE(kelb::DrillholeLayersSql::QDD(true).contains("upper(DD_DESCRIPTION) like :PATTERN"));
}
