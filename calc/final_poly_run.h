// The polygonal-parcel kernels of the final calculation: the edge sweep in angular sectors, the
// sector's closed-form radial integral, the parcel's contribution at one point, and the checks
// that prepare a parcel's stored outline (closing vertex, duplicates, orientation).
#pragma once

#include "calc/calculate_core.h"

#include <QString>

#include <array>
#include <cstddef>
#include <vector>

namespace kelb {

/// The six running sums of one parcel at one point that the sector kernel increases (unit-free):
/// Sigma0 the swept share of the influence, Sigma1/Sigma2 the slope terms along X/Y, Sigma3 to
/// Sigma5 the curvature and twist terms.
using PolySectorSums = std::array<double, 6>;

/// Adds one angular sector to `sums`, its terms taken in the direction `phi` (radians,
/// counter-clockwise from +X) over the signed width 0.02 w; dx, dy and cross describe the edge's
/// line as seen from the point (cross = (x1 - Xs) dy - (y1 - Ys) dx); `depth` is the point's
/// height above the seam in the sector, `tanB` the parcel's tangent of the angle of draw.
/// E(u) is the accurate erf(sqrt(pi) u)/2, so a square parcel agrees with the rectangle kernel.
/// The edge sweep calls it once per integration node, with the node's weight as the width.
/// Pure function, thread safe.
void PolyEdgeSectorKernel(double w, double phi, double dx, double dy, double cross, double depth, double tanB,
                          PolySectorSums& sums);

/// The direction from the point to a vertex, counter-clockwise from +X in [0, 2 pi), from the
/// vertex's Y and X differences; false when both differences are zero to one decimal place (the
/// direction is then undefined). Same values as AzimuthFromDeltas(1, 1, dy, dx), without its
/// text rounding on the common path. (The edge sweep takes a direction as undefined only where the
/// point coincides with the vertex.) Thread safe.
bool PolyVertexDirection(double deltaY, double deltaX, double& angle);

/// Sweeps the edge (x1, y1, z1) -> (x2, y2, z2) as seen from (Xs, Ys, Zs) in sectors of 0.02
/// radian and a remainder, and adds them to `sums` (seam elevations z, lengths in one unit). Each
/// sector keeps one seam depth and is integrated by Gauss-Legendre nodes, on pieces that grow
/// geometrically away from the direction of the edge's line where the point lies close to that
/// line, so the sums are accurate to about 1e-13 wherever the point lies off the edge's line.
/// Returns false when a sector's seam lies at or above the point: the rest of the edge is then
/// skipped. An edge seen edge-on, or from one of its vertices (the point coinciding with it),
/// adds nothing; a point merely near a vertex sees both its edges. A remainder sector without
/// positive depth is skipped. Deterministic and thread safe.
bool PolyEdgeInfluence(double x1, double y1, double z1, double x2, double y2, double z2, double Xs, double Ys,
                       double Zs, double tanB, PolySectorSums& sums);

/// One parcel as the point loop sees it, after its outline was prepared: the coefficients and,
/// per vertex in outline order (closing vertex included), the coordinates the sweep uses (the
/// edge coordinates when the parcel has an edge effect) and the seam elevation at the vertex.
struct ParcelKernel {
    QString code;
    double S = 0.0;         ///< subsidence coefficient: thickness x factor / 100, negative when extracted
    double B = 0.0;         ///< strain coefficient
    double tanB = 1.0;      ///< tangent of the angle of draw (> 0)
    double elevation = 0.0; ///< seam elevation of the parcel
    std::vector<double> x, y, z;
};

/// The line a point below a sector's seam gives (the values formatted "%.2f").
QString polyDepthMessage(double x1, double x2, double y1, double y2, double Xs, double Ys, double rp);
/// The line a point below one of the parcel's vertices (or its seam) gives.
QString polyInvalidElevationLine(const QString& code, double Xs, double Ys);

/// Adds the parcel's deformation at (Xs, Ys, Zs) to `sum`. Returns false, adding nothing, when the
/// point lies below the parcel's seam or one of its vertices. Lines for such cases (unless
/// `suppressInvalidElevation`) and for sectors below the point go to `messages` (may be null).
/// Thread safe.
bool addParcelInfluence(const ParcelKernel& parcel, double Xs, double Ys, double Zs, TPointDeformation& sum,
                        bool suppressInvalidElevation, std::vector<QString>* messages);

/// One stored vertex of a parcel.
struct ParcelVertex {
    int PPP_ID = 0;
    int PPP_ORDER = 0;
    double PPP_X = 0.0, PPP_Y = 0.0, PPP_Z = 0.0;
    double PPP_X_EDGE = 0.0, PPP_Y_EDGE = 0.0;
    /// The stored edge coordinates were null (PPP_X_EDGE / PPP_Y_EDGE then hold PPP_X / PPP_Y).
    bool xEdgeNull = false, yEdgeNull = false;
};

/// True unless the last vertex repeats the first exactly in X, Y and Z (an empty outline needs none).
bool parcelNeedsClosingVertex(const std::vector<ParcelVertex>& vertices);
/// Indices of the vertices whose X and Y equal those of the vertex kept before them, in order.
std::vector<std::size_t> duplicateParcelVertices(const std::vector<ParcelVertex>& vertices);
/// h = sum over consecutive vertices of (x[k+1] - x[k]) (y[k+1] + y[k]); positive for a clockwise outline.
double parcelOrientationSum(const std::vector<ParcelVertex>& vertices);

} // namespace kelb
