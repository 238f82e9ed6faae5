// The supercritical subsidence factor: the stored factor of each mining method exact to its 15
// digits, its independence of the panel's size, the report, and a case another user deleted.
#include "calibration/super_crit_sf_core.h"

#include "calibration/case_list_core.h"
#include "platform/db/run_transaction.h"
#include "platform/format/delphi_format.h"
#include "tests/calibration/case_tools_fixture.h"

#include <gtest/gtest.h>

namespace {

// Adds a case to the fixture's database, runs the calculation on the key addCase gives back, and
// checks what comes out. The outcome is seen in up to three places: the SF_SSF column, the factor
// in the returned run, and the report lines built from that result. The class adds nothing of its
// own; db(), addCase, exec and number come from its base. The case has to be added before the run,
// as the key is all that links the two.
class SuperCritSFCoreTest : public kelb::test::CaseToolsTest {};

} // namespace

TEST_F(SuperCritSFCoreTest, StoresTheFactorOfEachMiningMethodToItsFifteenDigits) {
    const kelb::CaseListDefinition def = kelb::SuperCritSFCases();
    struct Case {
        double h;
        int type;
        double width, depth;
        double stored;
        // The factor as the report prints it, padded on the left to seven characters.
        const char* printed;
    } cases[] = {
        {0, 0, 800, 600, 76.6363448275862, "  76.64"},
        {0, 1, 800, 600, 65.0923448275862, "  65.09"},
        // The panel's size only changes the report's ratio.
        {0, 0, 100, 900, 76.6363448275862, "  76.64"},
        {20, 0, 800, 600, 68.3906806350025, "  68.39"},
        {20, 1, 800, 600, 58.0887538008527, "  58.09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "h " << c.h << " type " << c.type << " " << c.width << "/" << c.depth);
        const int key = addCase(def, "SSF01",
                                {{"SF_PERCENT_HR", c.h},
                                 {"SF_PANEL_TYPE_OPT", c.type},
                                 {"SF_PANEL_WIDTH", c.width},
                                 {"SF_PANEL_DEPTH", c.depth}});
        const kelb::SuperCritSFRun run = kelb::RunSuperCritSF(db(), key);
        // Compared with no tolerance: a factor rounded on its way into the column would fail here,
        // even if the report still looked right.
        EXPECT_EQ(number(QStringLiteral("select SF_SSF from SUPER_CRIT_SF where SF_ID = %1").arg(key)),
                  c.stored);
        EXPECT_EQ(run.result.factor, c.stored);
        const QStringList report = kelb::SuperCritSFReport(run.result);
        // An assertion, so that a short report ends the test before the indexing below.
        ASSERT_EQ(report.size(), 4);
        EXPECT_EQ(report[0], "SUBSIDENCE CALCULATIONS");
        // 800 / 600 gives "   1.33" and 100 / 900 gives "   0.11", while the factor stays the same
        // for both.
        EXPECT_EQ(report[1], "Width-to-Depth ratio: " + plat::format::format(u"%7.2f", {c.width / c.depth}));
        EXPECT_EQ(report[2], "Panel Type: Supercritical");
        EXPECT_EQ(report[3], QStringLiteral("Supercritical subsidence factor (Smax/m): ") + c.printed);
    }
}

TEST_F(SuperCritSFCoreTest, DepthZeroStoresTheFactorAndSaysTheRatioIsNotDefined) {
    const int key = addCase(kelb::SuperCritSFCases(), "SSF01", {{"SF_PANEL_WIDTH", 800.0}});
    const kelb::SuperCritSFRun run = kelb::RunSuperCritSF(db(), key);
    EXPECT_EQ(run.result.factor, 76.6363448275862);
    // A ratio would need a division by the depth, so the line carries words in place of a number.
    EXPECT_EQ(kelb::SuperCritSFReport(run.result)[1],
              "Width-to-Depth ratio: not defined for a panel depth of 0");
}

TEST_F(SuperCritSFCoreTest, ACaseDeletedByAnotherUserIsALostRaceWithNothingStored) {
    const int key = addCase(kelb::SuperCritSFCases(), "SSF01");
    // The key stays in hand while its row is gone, which is the state the run must detect.
    exec(QStringLiteral("delete from SUPER_CRIT_SF where SF_ID = %1").arg(key));
    try {
        kelb::RunSuperCritSF(db(), key);
        // Reached only if the run returns normally; another exception type passes the catch and
        // fails the test as well.
        FAIL() << "no lost race";
    } catch (const plat::db::ConcurrentChangeError& e) {
        EXPECT_TRUE(e.message().contains("another user changed it at the same time. Nothing was stored."))
            << e.message().toStdString();
    }
}
