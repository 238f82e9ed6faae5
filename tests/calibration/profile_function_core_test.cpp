// The profile-function calculation: worked examples against the method's formula evaluated here on
// its own, inputs outside the method's range, the stable 1 - tanh, and the report's lines.
#include "calibration/profile_function_core.h"

#include "calibration/case_list_core.h"

#include <gtest/gtest.h>

#include <cmath>

using kelb::ProfileCalculation;
using kelb::ProfileInput;

namespace {

ProfileInput panel(double W, double H, double m, double h) {
    ProfileInput in;
    in.width = W;
    in.depth = H;
    in.thickness = m;
    in.percentHardrock = h;
    in.spacingOption = 1;
    in.zeroPercent = 5.0;
    in.units = 1;
    return in;
}

/// The method written out from its definition (std::tanh, the profile as the scaled tanh curve),
/// independent of the library's arrangement of it.
struct Reference {
    double a, e, B, d, x0, c, b;
    explicit Reference(const ProfileInput& in) {
        const double f = 0.66 * std::exp(-0.00034 * in.percentHardrock * in.percentHardrock) + 0.12;
        const double w = in.width / in.depth;
        const double r = std::min(in.extractionRatio, 85.0);
        a = in.panelType == 0 ? (1.017 - 0.03 / (w - 0.43)) * f : (0.869 - 0.03 / (w - 0.43)) * f * r / 85.0;
        e = in.mode == 0 ? std::min(0.375 - 0.15 / w, 0.25) : std::min(0.32 - 0.144 / w, 0.2);
        B = w >= 1.3 ? 1.8 : w >= 1.2 ? 1.7 : w >= 1.1 ? 1.5 : w >= 1.0 ? 1.45 : 1.4;
        d = e * in.depth;
        x0 = w >= 1.2 ? 0.6 * in.depth - d : in.width / 2.0 - d;
        c = B / x0;
        b = in.width / 2.0;
    }
    /// Subsidence at distance x: -a m on the centre line, falling off through the inflection point
    /// at b - d.
    double at(double x, double m) const {
        return -a * m * (1.0 - std::tanh((x - b + d) * c)) / (1.0 - std::tanh((d - b) * c));
    }
};

} // namespace

TEST(ProfileFunction, WorkedExamplesMatchTheMethodEvaluatedOnItsOwnAtEveryStoredPoint) {
    struct Case {
        const char* name;
        ProfileInput in;
        double a, e, B, x0;
        long long Xmax;
        double spacing;
        std::size_t rows;
        double firstSubsidence; // as stored, 4 decimals
    };
    ProfileInput ex1 = panel(800, 600, 2, 20);
    ProfileInput ex2 = panel(400, 600, 2, 0);
    ProfileInput critical = panel(600, 500, 2, 0);
    ProfileInput conservative = panel(800, 600, 2, 20);
    conservative.mode = 1;
    ProfileInput manual = panel(800, 600, 2, 20);
    manual.spacingOption = 0;
    manual.spacing = 30;
    ProfileInput pillars = panel(800, 600, 2, 20);
    pillars.panelType = 1;
    pillars.extractionRatio = 60;
    const Case cases[] = {
        {"800 x 600, h 20", ex1, 0.684793, 0.25, 1.8, 210, 800, 16, 51, -1.3696},
        {"400 x 600, h 0", ex2, 0.694387, 0.15, 1.4, 110, 600, 12, 51, -1.3888},
        // A ratio of exactly 1.2 takes the 1.2 shape constant and x0 from the depth.
        {"600 x 500 (critical)", critical, 0.0, 0.25, 1.7, 175, 700, 14, 51, 0.0},
        {"conservative", conservative, 0.684793, 0.2, 1.8, 240, 800, 16, 51, -1.3696},
        // 800 / 30 points and one at 0; the last at 780.
        {"manual spacing 30", manual, 0.684793, 0.25, 1.8, 210, 800, 30, 27, -1.3696},
        {"room-and-pillar at 60 %", pillars, 0.0, 0.25, 1.8, 210, 800, 16, 51, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ProfileCalculation c = kelb::CalculateProfile(k.in);
        ASSERT_TRUE(c.refusal.isEmpty()) << c.refusal.toStdString();
        const Reference ref(k.in);
        EXPECT_NEAR(c.a, ref.a, 1e-15);
        if (k.a != 0.0) {
            EXPECT_NEAR(c.a, k.a, 5e-7);
        }
        EXPECT_NEAR(c.e, k.e, 1e-15);
        EXPECT_EQ(c.B, k.B);
        EXPECT_NEAR(c.x0, k.x0, 1e-9);
        EXPECT_EQ(c.Xmax, k.Xmax);
        EXPECT_EQ(c.spacing, k.spacing);
        ASSERT_EQ(c.points.size(), k.rows);
        EXPECT_EQ(c.points.front().distance, 0.0);
        EXPECT_LE(c.points.back().distance, double(k.Xmax));
        if (k.firstSubsidence != 0.0) {
            EXPECT_EQ(c.points.front().subsidence, k.firstSubsidence);
        }
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            const double x = double(i) * k.spacing;
            EXPECT_NEAR(c.points[i].distance, x, 1e-9);
            // Stored to 4 decimals: within half a unit of the last decimal of the exact value.
            EXPECT_NEAR(c.points[i].subsidence, ref.at(x, k.in.thickness), 0.5e-4 + 1e-12) << "x " << x;
        }
        // On the centre line the profile is the maximum subsidence.
        EXPECT_NEAR(ref.at(0, k.in.thickness), -ref.a * k.in.thickness, 1e-12);
    }
}

TEST(ProfileFunction, RoomAndPillarExtractionAbove85CalculatesAs85) {
    ProfileInput at95 = panel(800, 600, 2, 20);
    at95.panelType = 1;
    at95.extractionRatio = 95;
    ProfileInput at85 = at95;
    at85.extractionRatio = 85;
    const ProfileCalculation a = kelb::CalculateProfile(at95), b = kelb::CalculateProfile(at85);
    EXPECT_EQ(a.a, b.a);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t i = 0; i < a.points.size(); ++i)
        EXPECT_EQ(a.points[i].subsidence, b.points[i].subsidence);
}

TEST(ProfileFunction, InputsOutsideTheMethodsRangeAreRefusedWithTheirMessage) {
    struct Case {
        const char* name;
        ProfileInput in;
        const char* message;
    };
    ProfileInput noExtraction = panel(800, 600, 2, 20);
    noExtraction.panelType = 1; // room-and-pillar without an extraction ratio: a = 0
    ProfileInput manualZero = panel(800, 600, 2, 20);
    manualZero.spacingOption = 0;
    manualZero.spacing = 0;
    ProfileInput manualNegative = manualZero;
    manualNegative.spacing = -16;
    ProfileInput tooFine = manualZero;
    tooFine.spacing = 0.001;
    const Case cases[] = {
        {"w = 0.417", panel(250, 600, 2, 0), kelb::kMsgWOverHBelowLimit},
        {"no width", panel(0, 600, 2, 0), kelb::kMsgWOverHBelowLimit},
        {"depth 0", panel(800, 0, 2, 0), kelb::kMsgPanelDepth},
        {"negative depth", panel(800, -600, 2, 0), kelb::kMsgPanelDepth},
        // w = 0.44 passes the ratio check, but there the factor is negative: the profile would rise.
        {"w = 0.44", panel(264, 600, 2, 0), kelb::kMsgProfileFactor},
        {"room-and-pillar without extraction", noExtraction, kelb::kMsgProfileFactor},
        // 0.8 x 80 + 40 / 2 is below 100: no automatic spacing.
        {"automatic spacing 0", panel(40, 80, 2, 0), kelb::kMsgProfileAutoSpacing},
        {"spacing 0", manualZero, kelb::kMsgProfileSpacing},
        {"negative spacing", manualNegative, kelb::kMsgProfileSpacing},
        {"800000 points", tooFine, kelb::kMsgProfileTooManyPoints},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ProfileCalculation c = kelb::CalculateProfile(k.in);
        EXPECT_EQ(c.refusal, QString::fromLatin1(k.message));
        EXPECT_TRUE(c.points.empty());
    }
    // A ratio just above the limit where the factor is positive again is calculated.
    EXPECT_TRUE(kelb::CalculateProfile(panel(280, 600, 2, 0)).refusal.isEmpty());
}

TEST(ProfileFunction, OneMinusTanhStaysFiniteAndAccurateWhereTheDifferenceVanishes) {
    for (double u : {-800.0, -20.0, -1.0, 0.0, 0.5, 3.0}) {
        SCOPED_TRACE(u);
        // Within the rounding of the plain difference itself.
        EXPECT_NEAR(kelb::OneMinusTanh(u), 1.0 - std::tanh(u), 4e-16);
    }
    // 1 - tanh(20) is 0 in double precision; the stable form keeps its value 2 e^-40.
    EXPECT_NEAR(kelb::OneMinusTanh(20.0) / (2.0 * std::exp(-40.0)), 1.0, 1e-14);
    EXPECT_EQ(kelb::OneMinusTanh(800.0), 0.0);
    EXPECT_TRUE(std::isfinite(kelb::OneMinusTanh(1e308)) && std::isfinite(kelb::OneMinusTanh(-1e308)));
}

TEST(ProfileFunction, ReportOfTheWorkedExampleRightAlignsEachValueInItsFormat) {
    const ProfileInput in = panel(800, 600, 2, 20);
    const ProfileCalculation c = kelb::CalculateProfile(in);
    const QStringList expected{
        "SUBSIDENCE CALCULATIONS",
        "Panel Geometry: Supercritical",
        "Maximum subsidence (Smax):   -1.37 (m)",
        "Maximum subsidence factor (Smax/m):   68.48",
        "Estimate of edge effect offset: Average",
        "Estimate of edge effect offset (d):   150.00 (m)",
        "Distance of point of Smax from IP:  210.00 (m)",
        "Estimate of \"zero\" subsidence:   -0.07 (m)",
    };
    EXPECT_EQ(kelb::ProfileReport(in, c, " (m)"), expected);

    ProfileInput conservative = panel(600, 500, 2, 0);
    conservative.mode = 1;
    conservative.zeroOption = 1;
    conservative.zeroValue = 0.02;
    const QStringList lines =
        kelb::ProfileReport(conservative, kelb::CalculateProfile(conservative), " (ft)");
    EXPECT_EQ(lines[1], "Panel Geometry: Critical");
    EXPECT_EQ(lines[4], "Estimate of edge effect offset: Conservative");
    EXPECT_EQ(lines[7], "Estimate of \"zero\" subsidence:   -0.02 (ft)");
}
