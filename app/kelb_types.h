// Geometry records shared by the calculation and the scenario tools, Delaunay triangulation,
// least-squares plane, interpolation on triangles and small vector helpers.
#pragma once

#include <span>
#include <vector>

namespace kelb {

/// A vertex with elevation. Coordinates in the scenario's length unit, X east, Y north, Z up.
struct TPoint {
    double X_vert = 0.0;
    double Y_vert = 0.0;
    double Z_vert = 0.0;
};

/// A point of the plan (X east, Y north), in the scenario's length unit.
struct TPoint2D {
    double X = 0.0;
    double Y = 0.0;
};

/// A triangle as three indices into the point array that was triangulated.
struct TTriangle {
    int V1 = 0;
    int V2 = 0;
    int V3 = 0;
};

/// An edge as two point indices.
struct TEdge {
    int P1 = 0;
    int P2 = 0;
};

/// Three single-precision coordinates (the run-time library's record of that name).
struct TPoint3D {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

/// A triangle given by its corners with elevations.
struct TTrianglePts {
    TPoint3D P1;
    TPoint3D P2;
    TPoint3D P3;
};

/// A triangle given by its corners with elevations, in double precision.
struct TrianglePoints {
    TPoint P1;
    TPoint P2;
    TPoint P3;
};

/// A single-precision vector with a fourth (homogeneous) component.
struct TVector3D {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 0.0f;
};

using TPointArray = std::vector<TPoint>;
using TPolyline = std::vector<TPoint2D>;

inline bool operator==(const TPoint2D& a, const TPoint2D& b) {
    return a.X == b.X && a.Y == b.Y;
}
inline bool operator==(const TTriangle& a, const TTriangle& b) {
    return a.V1 == b.V1 && a.V2 == b.V2 && a.V3 == b.V3;
}
inline bool operator==(const TEdge& a, const TEdge& b) {
    return a.P1 == b.P1 && a.P2 == b.P2;
}

TPoint2D MakePoint2D(double x, double y);
/// The edge from index a to index b, in that order.
TEdge MakeEdge(int a, int b);

/// The Delaunay triangulation of the points (Bowyer-Watson insertion inside a super triangle whose
/// corners lie about 10^12 times the points' extent away, so no hull triangle is lost).
/// Every triangle is counter-clockwise and its indices refer to `points`. The orientation and
/// in-circle decisions are exact, so co-circular sets (grids) and near-degenerate sets give a valid
/// triangulation: no point lies strictly inside any triangle's circumcircle, and the triangles
/// cover the convex hull exactly. A point equal to an earlier one is left out (only the earlier
/// index is used); one or two distinct points, or all points on one line, give no triangle.
/// The triangles come in no particular order.
/// Throws plat::Error "Point array is empty" for an empty array, and plat::Error for a
/// coordinate that is not a finite number or exceeds 1e50 in magnitude. Thread safe (no shared state).
std::vector<TTriangle> Triangulate(std::span<const TPoint2D> points);

/// The plane z = A x + B y + C through the points by least squares, using every entry but the
/// last (callers pass closed outlines whose last entry repeats the first). Returns false, leaving
/// A, B, C unchanged, when fewer than three entries are used or the points do not span a plane
/// (all on one line). Computed in double precision about the points' mean. Thread safe.
bool FitPlane(std::span<const TPoint3D> points, double& A, double& B, double& C);
/// The same in double precision throughout (X_vert, Y_vert, Z_vert), for callers whose inputs do
/// not fit single precision (elevations and coordinates to a tenth of a millimetre).
bool FitPlane(std::span<const TPoint> points, double& A, double& B, double& C);

/// The elevation at (x, y) on the first triangle that contains the point (edges count as inside);
/// when none does, the nearest triangle's plane extended to (x, y). Triangles of zero area are
/// used only through their nearest corner. Returns false only when `triangles` is empty.
/// Computed in double precision. Thread safe.
bool InterpolateOnTriangles(std::span<const TTrianglePts> triangles, double x, double y, double& z);
/// The same for triangles whose corners are held in double precision.
bool InterpolateOnTriangles(std::span<const TrianglePoints> triangles, double x, double y, double& z);

/// Distance from P to the nearest point of the segment from A to B (to A when A equals B).
double DistanceToSegment(const TPoint2D& P, const TPoint2D& A, const TPoint2D& B);

/// The point rotated about the centre counter-clockwise by `angle` radians.
TPoint2D RotatePoint2D(const TPoint2D& centre, const TPoint2D& point, double angle);

/// The counter-clockwise angle from vector A to vector B in radians, from 0 up to but excluding 2 pi.
double VectorAngle2D(const TPoint2D& A, const TPoint2D& B);

/// The cross product A x B, with W = 0.
TVector3D CrossProduct3D(const TVector3D& A, const TVector3D& B);

/// The cosine of the angle between A and B (their dot product over the product of their lengths);
/// W is ignored. Callers never pass a zero vector.
double VectorAngleCos(const TVector3D& A, const TVector3D& B);

} // namespace kelb
