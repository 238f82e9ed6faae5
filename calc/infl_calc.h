// Closed-form edge integrals of the influence function for rectangular panels, and the parallel
// offset of parcel outlines with its small vector operations.
#pragma once

#include "app/kelb_types.h"

#include <array>

namespace kelb {

/// G(u) = exp(-pi u^2): the influence function's profile across an edge at the unit-free distance
/// u (edge distance divided by the influence radius). Thread safe.
double influenceG(double u);

/// The rational part of the Chebyshev-fitted erfc approximation at t = 1 / (1 + z / 2):
/// erfc(z) = t exp(-z^2 - 1.26551223 + erfcRationalTail(t)). Shared by influenceE and the batch
/// kernel so both use the same ten coefficients in the same order of operations. Thread safe.
inline double erfcRationalTail(double t) {
    return t *
           (1.00002368 +
            t * (0.37409196 +
                 t * (0.09678418 +
                      t * (-0.18628806 +
                           t * (0.27886807 + t * (-1.13520398 +
                                                  t * (1.48851587 + t * (-0.82215223 + t * 0.17087277))))))));
}

/// E(u) = erf(sqrt(pi) u) / 2, odd in u, between -0.5 and +0.5: the share of the influence that
/// lies beyond the edge. Uses the Chebyshev-fitted rational approximation of erfc (fractional
/// error below 1.2e-7), so E(0) is about -1.5e-8 rather than exactly 0. Thread safe.
double influenceE(double u);

/// The edge integrals at the four unit-free edge distances u1 (west), u2 (east), u3 (south) and
/// u4 (north), in this order: G(u1), G(u3), G(u2), G(u4), E(u1), E(u2), E(u3), E(u4).
/// Note the G values come in the order 1, 3, 2, 4, the E values in the order 1, 2, 3, 4.
/// Thread safe.
std::array<double, 8> RectInfluence(double u1, double u2, double u3, double u4);

inline TPoint2D operator+(const TPoint2D& a, const TPoint2D& b) {
    return TPoint2D{a.X + b.X, a.Y + b.Y};
}
inline TPoint2D operator-(const TPoint2D& a, const TPoint2D& b) {
    return TPoint2D{a.X - b.X, a.Y - b.Y};
}
inline TPoint2D operator*(const TPoint2D& a, double s) {
    return TPoint2D{a.X * s, a.Y * s};
}
inline TPoint2D operator*(double s, const TPoint2D& a) {
    return TPoint2D{a.X * s, a.Y * s};
}

/// The length sqrt(X^2 + Y^2) of a vector.
double vectorLength(const TPoint2D& v);

/// The vector divided by its length; a vector of length exactly 0 is returned unchanged.
TPoint2D normalized(const TPoint2D& v);

/// The intersection R of the line through P1 with direction D1 and the line through P2 with
/// direction D2. Returns false, leaving R unchanged, when the directions are parallel (the cross
/// product of D1 and D2 below 1e-12 in magnitude, which includes a zero direction).
bool IntersectLines(const TPoint2D& P1, const TPoint2D& D1, const TPoint2D& P2, const TPoint2D& D2,
                    TPoint2D& R);

/// The outline with every edge moved parallel to itself by `distance` to the left of its
/// direction: for a counter-clockwise outline a positive distance shrinks it, a negative one grows
/// it (and the reverse for a clockwise outline). The outline is open (no closing vertex); vertex i
/// of the result belongs to vertex i of the input. Where the two edge lines at a vertex are
/// parallel (collinear neighbours, or an edge of zero length) the vertex moves by `distance` along
/// the incoming edge's normal, so a vertex whose incoming edge has zero length stays in place.
/// A very sharp corner may move far beyond `distance` (the intersection is not limited).
/// A self-intersecting result (a shrink beyond the parcel's half-width) is not detected.
/// Returns an empty outline for fewer than three vertices. Throws plat::Error when a coordinate or
/// the distance is not a finite number. Thread safe.
TPolyline OffsetPolygon(const TPolyline& outline, double distance);

} // namespace kelb
