// The time-dependent deformation under one rectangular panel whose face advances.
#include "calc/dynamic_model.h"

#include <algorithm>
#include <cmath>

namespace kelb {

namespace {

// Computes how the ground deforms under a rectangular panel while its face moves, by subtracting
// an exponentially weighted lagging panel from the final deformation of the current face position.
// The point parameters come first and must be accepted, since the deformation step divides by the
// radius. The edge helpers place the face and apply offsets or an advance, and the resulting edges
// feed the deformation step. The slope correction then works on its results. Nothing is shared
// between calls; state passes through arguments and return values.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586477;
// Above this exponent exp() leaves double range; the product is then formed in log form.
constexpr double kLargestSafeExponent = 700.0;

// g x value with g = exp(exponent), without overflowing when g alone would.
double scaled(double exponent, double g, double value) {
    if (exponent < kLargestSafeExponent)
        return g * value;
    if (value == 0.0)
        return 0.0;
    // The sum of logarithms stays in range where g would not: exponent 720 with value -1e-10 gives
    // exp(720 - 23.03), which is finite, and copysign restores the minus.
    return std::copysign(std::exp(exponent + std::log(std::fabs(value))), value);
}

} // namespace

// Checks run in order and stop at the first failure, so `out` then holds only what was computed so
// far: Smax is set even for a bad tanB, while u and d are set for InvalidU.
DynamicPointCheck dynamicPointParams(const DynamicPanel& panel, double Z, bool removeCheckU,
                                     DynamicPointParams& out) {
    out = DynamicPointParams{};
    out.Smax = -panel.thickness * panel.subsFactor / 100.0;
    // The negated comparison also rejects NaN, which `tanB <= 0.0` would let through.
    if (!(panel.tanB > 0.0))
        return DynamicPointCheck::TanB;
    if (!(panel.strainCoeff > 0.0))
        return DynamicPointCheck::StrainCoeff;
    out.r = (Z - panel.seamElevation) / panel.tanB;
    if (out.r < 0.0)
        return DynamicPointCheck::BelowSeam;
    if (out.r == 0.0)
        return DynamicPointCheck::AtSeam;
    out.Br = panel.strainCoeff * out.r;
    out.imult = (panel.direction == kAdvanceEast || panel.direction == kAdvanceNorth) ? 1 : -1;
    // With positive timeFactor, u is negative for east and north and positive for west and south.
    // This matches the sign of xt, so u * xt is negative behind the face in all four directions.
    out.u = -panel.timeFactor * out.r / std::fabs(panel.rate) * out.imult;
    out.d = out.r * out.u / kTwoPi;
    // A NaN elevation passes both radius comparisons and is caught here. NaN is refused even when
    // removeCheckU lifts the limit of 8.
    if (std::isnan(out.u) || (!removeCheckU && std::fabs(out.u) > 8.0))
        return DynamicPointCheck::InvalidU;
    return DynamicPointCheck::Ok;
}

PanelEdges faceEdges(const DynamicPanel& panel, double face) {
    PanelEdges edges{panel.west, panel.east, panel.south, panel.north};
    switch (panel.direction) {
    case kAdvanceWest:
        edges.west = face;
        break;
    case kAdvanceEast:
        edges.east = face;
        break;
    case kAdvanceSouth:
        edges.south = face;
        break;
    case kAdvanceNorth:
        edges.north = face;
        break;
    default:
        break;
    }
    return edges;
}

// Positive offsets shrink the panel on all four sides; negative ones widen it.
PanelEdges effectiveEdges(const DynamicPanel& panel, const PanelEdges& edges) {
    return PanelEdges{edges.west + panel.westEdge, edges.east - panel.eastEdge, edges.south + panel.southEdge,
                      edges.north - panel.northEdge};
}

PanelEdges advancedEdges(const PanelEdges& effective, int direction, double advance) {
    PanelEdges edges = effective;
    switch (direction) {
    case kAdvanceWest:
        edges.west -= advance;
        break;
    case kAdvanceEast:
        edges.east += advance;
        break;
    case kAdvanceSouth:
        edges.south -= advance;
        break;
    case kAdvanceNorth:
        edges.north += advance;
        break;
    default:
        break;
    }
    return edges;
}

// Tests only the advance axis, against the panel's own boundaries without edge offsets, and counts
// points exactly on a limit as outside. Advancing east from west 0 and faceStart 100 with 10 steps
// of 20, X is inside between 0 and 300.
bool outsideAdvanceRange(const DynamicPanel& panel, double X, double Y) {
    const double sweep = panel.steps * panel.increment;
    switch (panel.direction) {
    case kAdvanceWest:
        return X <= panel.faceStart - sweep || X >= panel.east;
    case kAdvanceEast:
        return X <= panel.west || X >= panel.faceStart + sweep;
    case kAdvanceSouth:
        return Y <= panel.faceStart - sweep || Y >= panel.north;
    case kAdvanceNorth:
        return Y <= panel.south || Y >= panel.faceStart + sweep;
    default:
        return false;
    }
}

// Positive behind the face, negative ahead of it. Going east from 100, step 3 of 20 puts the face
// at 160, so X = 130 gives 30.
double intervalDistanceToFace(const DynamicPanel& panel, int step, double X, double Y) {
    const double coordinate = advancesAlongX(panel.direction) ? X : Y;
    if (panel.direction == kAdvanceEast || panel.direction == kAdvanceNorth)
        return panel.faceStart + step * panel.increment - coordinate;
    return coordinate - (panel.faceStart - step * panel.increment);
}

DynamicValues dynamicDeformation(const PanelEdges& face, int direction, double X, double Y,
                                 const DynamicPointParams& p, double B) {
    DynamicValues v;
    v.final =
        RectPanelInfluence(face.west - X, face.east - X, face.south - Y, face.north - Y, p.r, p.Smax, B);

    // The lagging panel: the face edge moved back toward the opposite edge by |d|, never beyond it.
    double lag = std::fabs(p.d);
    PanelEdges lagging = face;
    const bool alongX = advancesAlongX(direction);
    const double length = alongX ? face.east - face.west : face.north - face.south;
    // At the cap the lagging panel has no width, its contribution vanishes apart from rounding,
    // and the result is the final deformation.
    lag = std::min(lag, length);
    switch (direction) {
    case kAdvanceWest:
        lagging.west = face.west + lag;
        v.xt = face.west - X;
        break;
    case kAdvanceEast:
        lagging.east = face.east - lag;
        v.xt = face.east - X;
        break;
    case kAdvanceSouth:
        lagging.south = face.south + lag;
        v.xt = face.south - Y;
        break;
    default:
        lagging.north = face.north - lag;
        v.xt = face.north - Y;
        break;
    }
    v.laggingEdges = lagging;
    const TPointDeformation& F = v.final;
    const TPointDeformation D = RectPanelInfluence(lagging.west - X, lagging.east - X, lagging.south - Y,
                                                   lagging.north - Y, p.r, p.Smax, B);
    v.lagging = D;

    const double aaExponent = p.u * p.u / (4.0 * kPi);
    const double bbExponent = p.u * v.xt / p.r;
    v.AA = std::exp(aaExponent);
    v.BB = std::exp(bbExponent);
    // The exponents are added before exp, because AA alone can overflow while the product with a
    // small BB is still finite.
    const double exponent = aaExponent + bbExponent;
    const double g = std::exp(exponent);
    const double q = p.u / p.r;
    const double Br = p.Br;
    const double gSU = scaled(exponent, g, D.SU);

    v.SU = F.SU - gSU;
    if (alongX) {
        const double gTX = scaled(exponent, g, D.TX);
        // g falls off with the distance behind the face: dg/dX = -q g.
        v.TX = F.TX - gTX + q * gSU;
        v.TY = F.TY - scaled(exponent, g, D.TY);
        // Product rule applied twice: the second derivative of g * D is g * (D'' - 2q D' + q² D),
        // and strain is -Br times curvature, which gives these signs. Across the advance g is
        // constant, so EY needs no extra terms.
        v.EX = F.EX - scaled(exponent, g, D.EX) - 2.0 * Br * q * gTX + Br * q * q * gSU;
        v.EY = F.EY - scaled(exponent, g, D.EY);
    } else {
        const double gTY = scaled(exponent, g, D.TY);
        v.TX = F.TX - scaled(exponent, g, D.TX);
        v.TY = F.TY - gTY + q * gSU;
        v.EX = F.EX - scaled(exponent, g, D.EX);
        v.EY = F.EY - scaled(exponent, g, D.EY) - 2.0 * Br * q * gTY + Br * q * q * gSU;
    }
    // Taken from the finished slopes, so the q terms carry over into the displacements.
    v.VX = -Br * v.TX;
    v.VY = -Br * v.TY;
    return v;
}

DynamicSlopeCorrection dynamicSlopeCorrection(const DynamicValues& values, bool corrected, double slopeCoeff,
                                              double aspectDegrees, double slopeDegrees) {
    DynamicSlopeCorrection c{values.VX, values.VY, values.final.VX, values.final.VY};
    if (!corrected)
        return c;
    // Aspect 0 turns into 90 degrees and pushes toward +Y; aspect 90 turns into 180 and pushes
    // toward -X.
    const double a = (aspectDegrees + 90.0) / 180.0 * kPi;
    const double sinSlope = std::sin(slopeDegrees / 180.0 * kPi);
    // The absolute value keeps the push in the same direction for subsidence and uplift.
    const double k = slopeCoeff * std::fabs(values.SU) * sinSlope;
    const double kFinal = slopeCoeff * std::fabs(values.final.SU) * sinSlope;
    c.VX += k * std::cos(a);
    c.VY += k * std::sin(a);
    c.finalVX += kFinal * std::cos(a);
    c.finalVY += kFinal * std::sin(a);
    return c;
}

} // namespace kelb
