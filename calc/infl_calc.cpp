// Influence edge integrals and parallel outline offset.
#include "calc/infl_calc.h"

#include "platform/error.h"

#include <cmath>
#include <numbers>

namespace kelb {

namespace {

// Turns distances from a panel's edges into influence values, and moves a closed outline parallel
// to itself. RectInfluence evaluates influenceG and influenceE at the four edge distances;
// OffsetPolygon takes edge directions from normalized and finds each new corner with
// IntersectLines. The functions share no state, so they can be called in any order.
constexpr double kPi = 3.141592653589793;

} // namespace

double influenceG(double u) {
    return std::exp(-kPi * u * u);
}

double influenceE(double u) {
    const double sqrtPi = std::sqrt(kPi);
    const double x = sqrtPi * u;
    const double z = std::fabs(x);
    const double t = 1.0 / (1.0 + 0.5 * z);
    const double erfc = t * std::exp(-z * z - 1.26551223 + erfcRationalTail(t));
    // The factor sqrt(pi) / 2 brought in here cancels with the 2 / sqrt(pi) of the return, which
    // leaves (1 - erfc) / 2.
    double a = (1.0 - erfc) / (2.0 / sqrtPi);
    if (x < 0.0)
        a = -a;
    return 0.5 * a * 2.0 / sqrtPi;
}

std::array<double, 8> RectInfluence(double u1, double u2, double u3, double u4) {
    return {influenceG(u1), influenceG(u3), influenceG(u2), influenceG(u4),
            influenceE(u1), influenceE(u2), influenceE(u3), influenceE(u4)};
}

double vectorLength(const TPoint2D& v) {
    return std::sqrt(v.X * v.X + v.Y * v.Y);
}

TPoint2D normalized(const TPoint2D& v) {
    const double length = vectorLength(v);
    if (length == 0.0)
        return v;
    return TPoint2D{v.X / length, v.Y / length};
}

bool IntersectLines(const TPoint2D& P1, const TPoint2D& D1, const TPoint2D& P2, const TPoint2D& D2,
                    TPoint2D& R) {
    const double c = D1.X * D2.Y - D1.Y * D2.X;
    // Negated so that a NaN cross product also counts as parallel and is never divided by.
    if (!(std::fabs(c) >= 1e-12))
        return false;
    const double t = ((P2.X - P1.X) * D2.Y - (P2.Y - P1.Y) * D2.X) / c;
    R = P1 + t * D1;
    return true;
}

TPolyline OffsetPolygon(const TPolyline& outline, double distance) {
    const std::size_t n = outline.size();
    if (n < 3)
        return {};
    if (!std::isfinite(distance))
        throw plat::Error(QStringLiteral("Outline offset distance is not a number"));
    for (const TPoint2D& p : outline) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            throw plat::Error(QStringLiteral("Outline vertex coordinate is not a number"));
    }
    TPolyline result(n);
    for (std::size_t i = 0; i < n; ++i) {
        const TPoint2D& previous = outline[(i + n - 1) % n];
        const TPoint2D& current = outline[i];
        const TPoint2D& next = outline[(i + 1) % n];
        const TPoint2D d1 = normalized(current - previous);
        const TPoint2D d2 = normalized(next - current);
        // Left-hand normals of the two edges. At corner (0, 0) of the square (0, 0), (10, 0), (10,
        // 10), (0, 10) with distance 1, the edge lines move to x = 1 and y = 1 and meet at (1, 1).
        const TPoint2D n1{-d1.Y, d1.X};
        const TPoint2D n2{-d2.Y, d2.X};
        const TPoint2D a1 = current + distance * n1;
        const TPoint2D a2 = current + distance * n2;
        TPoint2D r = a1;
        if (!IntersectLines(a1, d1, a2, d2, r))
            r = a1;
        result[i] = r;
    }
    return result;
}

} // namespace kelb
