// Tests of the dynamic model against a time convolution, finite differences and full development.
#include "calc/dynamic_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kelb;

namespace {

constexpr double kR = 100.0;

// A wide panel, r = 100 at the surface, the face on the edge of `direction`; rate and time factor
// give u = -+ c r / v.
DynamicPanel panelFor(int direction, double timeFactor = 0.05, double rate = 5.0) {
    DynamicPanel p;
    p.RP_CODE = "P1";
    p.dynamicOption = 1;
    p.rate = rate;
    p.timeFactor = timeFactor;
    p.direction = direction;
    p.west = 0.0;
    p.east = 4000.0;
    p.south = -1500.0;
    p.north = 1500.0;
    p.subsFactor = 80.0;
    p.thickness = 2.0;
    p.tanB = 2.0;
    p.seamElevation = -100.0;
    p.strainCoeff = 0.3;
    p.slopeCoeff = 0.5;
    return p;
}

DynamicPointParams paramsFor(const DynamicPanel& panel, bool removeCheckU = false) {
    DynamicPointParams p;
    EXPECT_EQ(dynamicPointParams(panel, 100.0, removeCheckU, p), DynamicPointCheck::Ok);
    EXPECT_DOUBLE_EQ(p.r, kR);
    return p;
}

// The face panel: the stored panel with its face edge at `face` (no edge widths).
PanelEdges faceAt(const DynamicPanel& panel, double face) {
    return faceEdges(panel, face);
}

// The Knothe-type lag dS/dt = c (S_final - S) under a face that advanced at constant speed v from
// the start edge: S(t) = integral over tau in [0, mined / v] of c exp(-c tau) S_final(face - v tau).
double convolvedSubsidence(const DynamicPanel& panel, double face, double X, double Y) {
    const double Smax = -panel.thickness * panel.subsFactor / 100.0;
    const double c = panel.timeFactor;
    const double v = panel.rate;
    const bool forward = panel.direction == kAdvanceEast || panel.direction == kAdvanceNorth;
    const double start = forward ? (advancesAlongX(panel.direction) ? panel.west : panel.south)
                                 : (advancesAlongX(panel.direction) ? panel.east : panel.north);
    const double mined = std::fabs(face - start);
    const double T = mined / v;
    auto finalAt = [&](double tau) {
        const double f = forward ? face - v * tau : face + v * tau;
        PanelEdges e = faceAt(panel, f);
        return RectPanelInfluence(e.west - X, e.east - X, e.south - Y, e.north - Y, kR, Smax,
                                  panel.strainCoeff)
            .SU;
    };
    // Simpson's rule on a fine grid; the integrand is smooth.
    const int n = 20000;
    const double h = T / n;
    double sum = c * finalAt(0.0) + c * std::exp(-c * T) * finalAt(T);
    for (int i = 1; i < n; ++i) {
        const double tau = i * h;
        sum += (i % 2 ? 4.0 : 2.0) * c * std::exp(-c * tau) * finalAt(tau);
    }
    return sum * h / 3.0;
}

double dynamicSU(const DynamicPanel& panel, double face, double X, double Y, const DynamicPointParams& p) {
    return dynamicDeformation(faceAt(panel, face), panel.direction, X, Y, p, panel.strainCoeff).SU;
}

} // namespace

TEST(DynamicModel, SubsidenceEqualsTheTimeConvolutionOnceTheFaceIsPastThePanelStart) {
    struct Case {
        int direction;
        double face;
    };
    const Case cases[] = {{kAdvanceEast, 400.0},  {kAdvanceEast, 1200.0}, {kAdvanceWest, 3600.0},
                          {kAdvanceWest, 2500.0}, {kAdvanceNorth, 800.0}, {kAdvanceSouth, -300.0}};
    for (const Case& c : cases) {
        const DynamicPanel panel = panelFor(c.direction);
        const DynamicPointParams p = paramsFor(panel);
        const double Smax = -1.6;
        // Points behind the face, at it and ahead of it, along the advance axis.
        for (double offset : {-300.0, -120.0, -40.0, 0.0, 35.0, 150.0, 400.0}) {
            double X = 0.0, Y = 200.0;
            const bool forward = c.direction == kAdvanceEast || c.direction == kAdvanceNorth;
            const double along = c.face + (forward ? offset : -offset);
            if (advancesAlongX(c.direction))
                X = along;
            else {
                Y = along;
                X = 2000.0;
            }
            const double reference = convolvedSubsidence(panel, c.face, X, Y);
            const double su = dynamicSU(panel, c.face, X, Y, p);
            // Four significant digits of the value, or far below the panel's full subsidence.
            EXPECT_NEAR(su, reference, 5e-4 * std::fabs(reference) + 1e-6 * std::fabs(Smax))
                << "direction " << c.direction << " face " << c.face << " offset " << offset;
        }
    }
}

TEST(DynamicModel, TiltsAndStrainsAreFiniteDifferencesOfTheDynamicSubsidence) {
    for (int direction : {kAdvanceWest, kAdvanceEast, kAdvanceSouth, kAdvanceNorth}) {
        const DynamicPanel panel = panelFor(direction, 0.08, 4.0);
        const DynamicPointParams p = paramsFor(panel);
        const double face = advancesAlongX(direction) ? 2000.0 : 300.0;
        const PanelEdges edges = faceAt(panel, face);
        const double h = 0.05;
        // Not on the face edge itself: the erf approximation steps by 3e-8 there, which a second
        // difference would magnify.
        for (double offset : {-150.0, -60.0, -10.0, 3.0, 25.0, 90.0}) {
            const double X = advancesAlongX(direction) ? face + offset : 3950.0 + offset * 0.1;
            const double Y = advancesAlongX(direction) ? -1420.0 - offset * 0.2 : face + offset;
            auto su = [&](double x, double y) {
                return dynamicDeformation(edges, direction, x, y, p, panel.strainCoeff).SU;
            };
            const DynamicValues v = dynamicDeformation(edges, direction, X, Y, p, panel.strainCoeff);
            const double s0 = su(X, Y);
            const double tx = (su(X + h, Y) - su(X - h, Y)) / (2 * h);
            const double ty = (su(X, Y + h) - su(X, Y - h)) / (2 * h);
            const double h2 = 0.5;
            const double kx = (su(X + h2, Y) - 2 * s0 + su(X - h2, Y)) / (h2 * h2);
            const double ky = (su(X, Y + h2) - 2 * s0 + su(X, Y - h2)) / (h2 * h2);
            const double tiltScale = 1.6 / kR;
            const double strainScale = p.Br * 1.6 / (kR * kR);
            SCOPED_TRACE(testing::Message() << "direction " << direction << " offset " << offset);
            EXPECT_NEAR(v.TX, tx, 1e-4 * std::fabs(tx) + 1e-7 * tiltScale);
            EXPECT_NEAR(v.TY, ty, 1e-4 * std::fabs(ty) + 1e-7 * tiltScale);
            EXPECT_NEAR(v.EX, -p.Br * kx, 1e-3 * std::fabs(p.Br * kx) + 1e-5 * strainScale);
            EXPECT_NEAR(v.EY, -p.Br * ky, 1e-3 * std::fabs(p.Br * ky) + 1e-5 * strainScale);
            EXPECT_DOUBLE_EQ(v.VX, -p.Br * v.TX);
            EXPECT_DOUBLE_EQ(v.VY, -p.Br * v.TY);
        }
    }
}

TEST(DynamicModel, FarBehindTheFaceDynamicValuesEqualTheFinalOnesInSizeAndSign) {
    for (int direction : {kAdvanceWest, kAdvanceEast, kAdvanceSouth, kAdvanceNorth}) {
        const DynamicPanel panel = panelFor(direction);
        const DynamicPointParams p = paramsFor(panel);
        // Face 30 r from the point, which sits 0.3 r inside the panel's start edge and 0.4 r inside
        // a side edge, so that every component is well away from zero.
        double face = 0.0, X = 0.0, Y = 0.0;
        switch (direction) {
        case kAdvanceEast:
            face = 3030.0;
            X = 30.0;
            Y = -1460.0;
            break;
        case kAdvanceWest:
            face = 970.0;
            X = 3970.0;
            Y = 1460.0;
            break;
        case kAdvanceNorth:
            face = 1530.0;
            X = 3960.0;
            Y = -1470.0;
            break;
        default:
            face = -1530.0;
            X = 40.0;
            Y = 1470.0;
            break;
        }
        const DynamicValues v =
            dynamicDeformation(faceAt(panel, face), direction, X, Y, p, panel.strainCoeff);
        const TPointDeformation& F = v.final;
        SCOPED_TRACE(testing::Message() << "direction " << direction);
        const std::pair<double, double> pairs[] = {{v.SU, F.SU}, {v.TX, F.TX}, {v.TY, F.TY}, {v.VX, F.VX},
                                                   {v.VY, F.VY}, {v.EX, F.EX}, {v.EY, F.EY}};
        for (const auto& [dynamic, final] : pairs) {
            EXPECT_GT(std::fabs(final), 1e-6);
            EXPECT_NEAR(dynamic, final, 1e-6 * std::fabs(final));
        }
    }
}

TEST(DynamicModel, WithoutTimeFactorTheDynamicValuesVanish) {
    const DynamicPanel panel = panelFor(kAdvanceEast, 0.0);
    const DynamicPointParams p = paramsFor(panel);
    EXPECT_EQ(p.u, 0.0);
    EXPECT_EQ(p.d, 0.0);
    const DynamicValues v = dynamicDeformation(faceAt(panel, 800.0), kAdvanceEast, 700.0, 1450.0, p, 0.3);
    EXPECT_DOUBLE_EQ(v.AA, 1.0);
    EXPECT_DOUBLE_EQ(v.BB, 1.0);
    for (double value : {v.SU, v.TX, v.TY, v.VX, v.VY, v.EX, v.EY})
        EXPECT_NEAR(value, 0.0, 1e-15);
    EXPECT_LT(v.final.SU, -0.1);
}

TEST(DynamicModel, AFullLagLeavesTheFinalValues) {
    // |d| = 8 r / (2 pi) exceeds the mined length 50: the lagging panel has no length.
    const DynamicPanel panel = panelFor(kAdvanceEast, 0.4, 5.0);
    const DynamicPointParams p = paramsFor(panel);
    ASSERT_DOUBLE_EQ(p.u, -8.0);
    const DynamicValues v = dynamicDeformation(faceAt(panel, 50.0), kAdvanceEast, 25.0, 0.0, p, 0.3);
    EXPECT_DOUBLE_EQ(v.laggingEdges.east, v.laggingEdges.west);
    EXPECT_NEAR(v.SU, v.final.SU, 1e-12);
    EXPECT_NEAR(v.TY, v.final.TY, 1e-12);
    EXPECT_NEAR(v.EX, v.final.EX, 1e-12);
}

TEST(DynamicModel, HugeTimeFunctionTimesAVanishingLagStaysFinite) {
    // u = -40 (the check removed): exp(u^2 / 4 pi) alone is 1.5e55, and far ahead of the face
    // u xt / r passes 700.
    const DynamicPanel panel = panelFor(kAdvanceEast, 2.0, 5.0);
    DynamicPointParams p;
    ASSERT_EQ(dynamicPointParams(panel, 100.0, false, p), DynamicPointCheck::InvalidU);
    ASSERT_EQ(dynamicPointParams(panel, 100.0, true, p), DynamicPointCheck::Ok);
    for (double X : {200.0, 800.0, 1000.0, 1500.0, 3000.0, 3990.0}) {
        const DynamicValues v = dynamicDeformation(faceAt(panel, 900.0), kAdvanceEast, X, 0.0, p, 0.3);
        for (double value : {v.SU, v.TX, v.TY, v.VX, v.VY, v.EX, v.EY})
            EXPECT_TRUE(std::isfinite(value)) << X;
        // Ahead of the face nothing moves before the face itself arrives.
        if (X >= 1500.0) {
            for (double value : {v.SU, v.TX, v.VX, v.EX})
                EXPECT_LT(std::fabs(value), 1e-12) << X;
        }
    }
}

TEST(DynamicModel, PointChecksInTheirOrder) {
    struct Case {
        double tanB, B, Z, timeFactor;
        bool removeCheck;
        DynamicPointCheck expected;
    };
    // r = (Z + 100) / tanb; u = -c r / 5 for direction east.
    const Case cases[] = {
        {0.0, 0.3, 100.0, 0.05, false, DynamicPointCheck::TanB},
        {-1.0, 0.0, 100.0, 0.05, false, DynamicPointCheck::TanB},
        {2.0, 0.0, 100.0, 0.05, false, DynamicPointCheck::StrainCoeff},
        {2.0, 0.3, -150.0, 0.05, false, DynamicPointCheck::BelowSeam},
        {2.0, 0.3, -100.0, 0.05, false, DynamicPointCheck::AtSeam},
        {2.0, 0.3, 100.0, 0.4, false, DynamicPointCheck::Ok}, // |u| = 8 passes
        {2.0, 0.3, 100.0, 0.40000005, false, DynamicPointCheck::InvalidU},
        {2.0, 0.3, 100.0, 0.40000005, true, DynamicPointCheck::Ok},
    };
    for (const Case& c : cases) {
        DynamicPanel panel = panelFor(kAdvanceEast, c.timeFactor);
        panel.tanB = c.tanB;
        panel.strainCoeff = c.B;
        DynamicPointParams p;
        EXPECT_EQ(dynamicPointParams(panel, c.Z, c.removeCheck, p), c.expected)
            << c.tanB << " " << c.B << " " << c.Z << " " << c.timeFactor;
    }
    DynamicPointParams p;
    dynamicPointParams(panelFor(kAdvanceWest), 100.0, false, p);
    EXPECT_EQ(p.imult, -1);
    EXPECT_GT(p.u, 0.0);
    EXPECT_DOUBLE_EQ(p.Smax, -1.6);
    EXPECT_DOUBLE_EQ(p.Br, 30.0);
}

TEST(DynamicModel, FaceGeometryOfTheFourDirections) {
    DynamicPanel panel = panelFor(kAdvanceWest);
    panel.faceStart = 3000.0;
    panel.steps = 10;
    panel.increment = 100.0;
    panel.westEdge = 10.0;
    panel.eastEdge = 20.0;
    panel.southEdge = 30.0;
    panel.northEdge = 40.0;
    const PanelEdges e = effectiveEdges(panel, faceEdges(panel, panel.faceStart));
    EXPECT_DOUBLE_EQ(e.west, 3010.0);
    EXPECT_DOUBLE_EQ(e.east, 3980.0);
    EXPECT_DOUBLE_EQ(e.south, -1470.0);
    EXPECT_DOUBLE_EQ(e.north, 1460.0);
    EXPECT_DOUBLE_EQ(advancedEdges(e, kAdvanceWest, 300.0).west, 2710.0);
    EXPECT_DOUBLE_EQ(advancedEdges(e, kAdvanceEast, 300.0).east, 4280.0);
    EXPECT_DOUBLE_EQ(advancedEdges(e, kAdvanceSouth, 300.0).south, -1770.0);
    EXPECT_DOUBLE_EQ(advancedEdges(e, kAdvanceNorth, 300.0).north, 1760.0);

    // Direction west: the range is (f0 - n inc, E); the limits count as outside.
    EXPECT_TRUE(outsideAdvanceRange(panel, 2000.0, 0.0));
    EXPECT_FALSE(outsideAdvanceRange(panel, 2000.1, 0.0));
    EXPECT_TRUE(outsideAdvanceRange(panel, 4000.0, 0.0));
    // Positive distance once the face has passed the point, in all four directions.
    EXPECT_DOUBLE_EQ(intervalDistanceToFace(panel, 5, 2600.0, 0.0), 100.0);
    EXPECT_DOUBLE_EQ(intervalDistanceToFace(panel, 0, 3200.0, 0.0), 200.0);
    panel.direction = kAdvanceEast;
    panel.faceStart = 500.0;
    EXPECT_DOUBLE_EQ(intervalDistanceToFace(panel, 3, 700.0, 0.0), 100.0);
    EXPECT_TRUE(outsideAdvanceRange(panel, 1500.0, 0.0));
    EXPECT_FALSE(outsideAdvanceRange(panel, 1499.0, 0.0));
    EXPECT_TRUE(outsideAdvanceRange(panel, 0.0, 0.0));
    panel.direction = kAdvanceSouth;
    panel.faceStart = 0.0;
    EXPECT_DOUBLE_EQ(intervalDistanceToFace(panel, 2, 0.0, -300.0), -100.0);
    EXPECT_TRUE(outsideAdvanceRange(panel, 0.0, 1500.0));
    panel.direction = kAdvanceNorth;
    EXPECT_DOUBLE_EQ(intervalDistanceToFace(panel, 2, 0.0, 150.0), 50.0);
    EXPECT_TRUE(outsideAdvanceRange(panel, 0.0, -1500.0));
    EXPECT_FALSE(outsideAdvanceRange(panel, 0.0, 999.0));
}

TEST(DynamicModel, SlopeCorrectionUsesTheDynamicAndTheFinalSubsidenceEach) {
    DynamicValues v;
    v.SU = -0.2;
    v.VX = 0.01;
    v.VY = -0.02;
    v.final.SU = -1.0;
    v.final.VX = 0.05;
    v.final.VY = 0.03;
    // Aspect 0 (north-facing downhill to the west): a = 90 degrees, cos a = 0, sin a = 1.
    const DynamicSlopeCorrection c = dynamicSlopeCorrection(v, true, 0.5, 0.0, 30.0);
    EXPECT_NEAR(c.VX, 0.01, 1e-15);
    EXPECT_NEAR(c.VY, -0.02 + 0.5 * 0.2 * 0.5, 1e-12);
    EXPECT_NEAR(c.finalVX, 0.05, 1e-15);
    EXPECT_NEAR(c.finalVY, 0.03 + 0.5 * 1.0 * 0.5, 1e-12);
    const DynamicSlopeCorrection none = dynamicSlopeCorrection(v, false, 0.5, 0.0, 30.0);
    EXPECT_EQ(none.VX, 0.01);
    EXPECT_EQ(none.finalVY, 0.03);
}
