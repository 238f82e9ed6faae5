// The time-dependent deformation under one rectangular panel whose face advances: the lagging
// panel, the time function and the face geometry of the four advance directions.
#pragma once

#include "calc/calculate_core.h"

#include <QString>

namespace kelb {

/// Which edge of the panel is the face, as RP_DYNAMIC_ADV_DIRECTION stores it; the face moves
/// outward from the opposite edge, so the mined rectangle grows.
enum DynamicDirection : int {
    kAdvanceWest = 0,  ///< face on the west edge, moving toward decreasing X
    kAdvanceEast = 1,  ///< face on the east edge, moving toward increasing X
    kAdvanceSouth = 2, ///< face on the south edge, moving toward decreasing Y
    kAdvanceNorth = 3, ///< face on the north edge, moving toward increasing Y
};

/// True for the two directions along X.
inline bool advancesAlongX(int direction) {
    return direction == kAdvanceWest || direction == kAdvanceEast;
}

/// A panel's dynamic inputs, read once per run. Lengths in the scenario's length unit.
struct DynamicPanel {
    QString RP_CODE;
    int dynamicOption = 0;   ///< RP_DYNAMIC_OPT (1: enabled)
    double rate = 0.0;       ///< v, RP_DYNAMIC_RATE, length per day
    double timeFactor = 0.0; ///< c, RP_DYNAMIC_TIME_FACTOR, per day
    int direction = 0;       ///< RP_DYNAMIC_ADV_DIRECTION (DynamicDirection)
    double faceStart = 0.0;  ///< f0, RP_DYNAMIC_FACE_START_LOC (X for 0 and 1, Y for 2 and 3)
    int steps = 0;           ///< n, RP_DYNAMIC_STEPS: steps 0 .. n
    double increment = 0.0;  ///< inc, RP_DYNAMIC_INCREMENT
    double west = 0.0, east = 0.0, south = 0.0, north = 0.0; ///< the panel's edges as stored
    /// Edge-effect widths of the run (edges move inward by them).
    double westEdge = 0.0, eastEdge = 0.0, southEdge = 0.0, northEdge = 0.0;
    double subsFactor = 0.0;    ///< SF in percent (automatic or entered, by RP_SUBS_FACTOR_OPT)
    double thickness = 0.0;     ///< t, RP_EXTR_THICKNESS
    double tanB = 0.0;          ///< RP_TANB
    double seamElevation = 0.0; ///< zs, RP_ELEVATION
    double strainCoeff = 0.0;   ///< B, RP_BS_STRAIN
    double slopeCoeff = 0.0;    ///< RP_SLOPE_COEFF
};

/// The panel's per-point quantities.
struct DynamicPointParams {
    double Smax = 0.0; ///< -t SF / 100: always extracted ground
    double r = 0.0;    ///< influence radius (Z - zs) / tanb
    double Br = 0.0;   ///< B r
    int imult = 0;     ///< -1 for directions 0 and 2, +1 for 1 and 3
    double u = 0.0;    ///< -c r / |v| imult, the unit-free time parameter
    double d = 0.0;    ///< r u / (2 pi), the dynamic edge offset (the lag is |d|)
};

/// The outcome of the per-point checks, in the order they are made.
enum class DynamicPointCheck { Ok, TanB, StrainCoeff, BelowSeam, AtSeam, InvalidU };

/// Computes the point's quantities for surface elevation Z and checks them: tanb > 0, B > 0,
/// r > 0 (r < 0 is BelowSeam, r = 0 AtSeam), and |u| <= 8 unless `removeCheckU` (a u that is not
/// a number always fails). `out` is filled as far as computed. Thread safe.
DynamicPointCheck dynamicPointParams(const DynamicPanel& panel, double Z, bool removeCheckU,
                                     DynamicPointParams& out);

/// The edges of a rectangle, west < east, south < north when well formed.
struct PanelEdges {
    double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
};

/// The stored edges with the face edge replaced by the coordinate `face` (f0 for the interval
/// runs; X - dist, X + dist, Y - dist or Y + dist at a measured face), not yet moved inward.
PanelEdges faceEdges(const DynamicPanel& panel, double face);

/// The edges moved inward by the run's edge-effect widths.
PanelEdges effectiveEdges(const DynamicPanel& panel, const PanelEdges& edges);

/// The effective edges with the face edge advanced by `advance` (i x inc at step i): outward,
/// toward decreasing X or Y for directions 0 and 2, increasing for 1 and 3.
PanelEdges advancedEdges(const PanelEdges& effective, int direction, double advance);

/// True when the point lies outside the range the face sweeps in the interval runs (a point on a
/// limit counts as outside); `panel`'s stored edges with f0 and the last step give the range.
bool outsideAdvanceRange(const DynamicPanel& panel, double X, double Y);

/// The interval runs' distance to the face at step i: positive once the face has passed the
/// point (face f0 +- i inc, without edge width, against X or Y along the advance).
double intervalDistanceToFace(const DynamicPanel& panel, int step, double X, double Y);

/// The final and dynamic deformation at one point and face position.
/// `final` is the face panel's deformation (F), `lagging` that of the lagging panel (D), both in
/// the X/Y frame of the final runs (TX = dSU/dX, TY = dSU/dY). The dynamic values are in the same
/// frame: SU = F.SU - g D.SU, the tilts and strains its true derivatives (g = AA BB does not
/// depend on the coordinate across the advance, so the strain across is F - g D), displacements
/// -Br times the tilts. Far behind the face the dynamic values tend to the final ones.
struct DynamicValues {
    TPointDeformation final;
    TPointDeformation lagging;
    double SU = 0.0, TX = 0.0, TY = 0.0, VX = 0.0, VY = 0.0, EX = 0.0, EY = 0.0;
    double xt = 0.0;           ///< effective face coordinate minus the point's along the advance
    double AA = 0.0, BB = 0.0; ///< the two factors of the time function (either may be infinite)
    PanelEdges laggingEdges;   ///< the lagging panel
};

/// The deformation at point (X, Y) of the face panel `face` (effective edges after the advance)
/// and of its lagging panel, for a panel advancing in `direction` with the point's quantities `p`
/// and strain coefficient B. The factor g = exp(u^2 / (4 pi) + u xt / r) is applied in log form
/// where it would overflow, so a huge g times a vanishing lagging term gives the finite product.
/// Thread safe.
DynamicValues dynamicDeformation(const PanelEdges& face, int direction, double X, double Y,
                                 const DynamicPointParams& p, double B);

/// The slope-corrected displacements of a point with slope aspect and slope angle in degrees:
/// V + C |SU| sin(slope) (cos a, sin a), a = (aspect + 90) degrees; the dynamic pair uses the
/// dynamic subsidence, the final pair the final subsidence.
struct DynamicSlopeCorrection {
    double VX = 0.0, VY = 0.0, finalVX = 0.0, finalVY = 0.0;
};
DynamicSlopeCorrection dynamicSlopeCorrection(const DynamicValues& values, bool corrected, double slopeCoeff,
                                              double aspectDegrees, double slopeDegrees);

} // namespace kelb
