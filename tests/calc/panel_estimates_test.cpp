// The shared panel estimates: the supercritical factor of each mining method, the edge-effect ratio's
// two estimates with their caps, the offset below and above the ratio 0.5, and the geometry words.
#include "calc/panel_estimates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The formulas written out here on their own, to check the library against.
double hardrock(double h) {
    return 0.66 * std::exp(-0.00034 * h * h) + 0.12;
}

} // namespace

TEST(PanelEstimates, SupercriticalFactorOfEachMiningMethodAtRatio1point3AndFullExtraction) {
    struct Case {
        double h;
        int type;
        double expected; // percent
    } cases[] = {
        {0.0, 0, 76.6363448275862},
        {0.0, 1, 65.0923448275862},
        {20.0, 0, 100.0 * 0.982517241379310 * hardrock(20.0)},
        {20.0, 1, 100.0 * 0.834517241379310 * hardrock(20.0)},
        // Any type other than longwall is room-and-pillar mining.
        {20.0, 7, 100.0 * 0.834517241379310 * hardrock(20.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " type " << c.type);
        EXPECT_NEAR(100.0 * kelb::SupercriticalSubsidenceFactor(c.h, c.type), c.expected, 1e-12);
    }
    EXPECT_NEAR(hardrock(20.0), 0.696076, 5e-7);
    EXPECT_NEAR(100.0 * kelb::SupercriticalSubsidenceFactor(20.0, 0), 68.39068, 5e-6);
}

TEST(PanelEstimates, MaxSubsidenceFactorTakesExtractionAbove85As85AndScalesBelow) {
    const double w = 1.5;
    EXPECT_DOUBLE_EQ(kelb::MaxSubsidenceFactor(10, w, 1, 95), kelb::MaxSubsidenceFactor(10, w, 1, 85));
    EXPECT_NEAR(kelb::MaxSubsidenceFactor(10, w, 1, 42.5), 0.5 * kelb::MaxSubsidenceFactor(10, w, 1, 85),
                1e-15);
    // The extraction ratio means nothing to a longwall panel.
    EXPECT_DOUBLE_EQ(kelb::MaxSubsidenceFactor(10, w, 0, 0), (1.017 - 0.03 / (w - 0.43)) * hardrock(10));
}

TEST(PanelEstimates, EdgeEffectOffsetOfBothEstimatesBelowAndAboveTheirCaps) {
    struct Case {
        double width, depth;
        int mode;
        double offset;
    } cases[] = {
        {800, 600, 0, 150.0},     // 0.2625 capped at 0.25
        {800, 600, 1, 120.0},     // 0.212 capped at 0.2
        {800, 600, 2, 120.0},     // any mode but 0 is the conservative estimate
        {300, 600, 1, 19.2},      // w = 0.5 is not below 0.5: e = 0.032
        {300, 600, 0, 45.0},      // e = 0.075
        {250, 600, 0, 0.0},       // w = 0.417: no offset
        {600, 500, 0, 125.0},     // w = 1.2: 0.25 reaches the cap exactly
        {600, 500, 1, 0.2 * 500}, // 0.2 reached as well
        {480, 600, 1, (0.32 - 0.144 / 0.8) * 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.depth << " mode " << c.mode);
        EXPECT_NEAR(kelb::EdgeEffectOffset(c.width, c.depth, c.mode), c.offset, 1e-11);
    }
}

TEST(PanelEstimates, GeometryWordsAndEstimateNames) {
    EXPECT_STREQ(kelb::PanelGeometryWord(600.0 / 500.0), "Critical");
    EXPECT_STREQ(kelb::PanelGeometryWord(1.2000001), "Supercritical");
    EXPECT_STREQ(kelb::PanelGeometryWord(1.1999999), "Subcritical");
    EXPECT_STREQ(kelb::EdgeEffectModeName(0), "Average");
    EXPECT_STREQ(kelb::EdgeEffectModeName(1), "Conservative");
}
