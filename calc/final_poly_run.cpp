// The polygonal-parcel kernels of the final calculation and the checks of a parcel's outline.
#include "calc/final_poly_run.h"

#include "platform/format/delphi_format.h"

#include <cmath>

namespace kelb {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586477;
constexpr double kSqrtPi = 1.7724538509055160273;
constexpr double kSector = 0.02;

// Zero to one decimal place, as the direction helper rounds: only values near zero need the
// formatter's exact rounding.
bool zeroAtOneDecimal(double v)
{
    if (std::fabs(v) >= 0.06)
        return false;
    return plat::format::roundToDecimals(v, 1) == 0.0;
}

} // namespace

void PolyEdgeSectorKernel(double w, double phi, double dx, double dy, double cross, double depth, double tanB,
                          PolySectorSums& sums)
{
    const double delta = kSector * w;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    double rho = cross / (dy * c - dx * s);
    if (!(rho > 0.0)) // negative, or undefined along the edge's own line
        rho = 0.0;
    const double r = depth / tanB;
    const double u = rho / r;
    const double q = kPi * u * u;
    double G = 0.0, E = 0.5, uG = 0.0, qG = 0.0;
    if (u <= 3.0) {
        G = std::exp(-q);
        E = 0.5 * std::erf(kSqrtPi * u);
        uG = u * G;
        qG = q * G;
    }
    const double H = uG - E;
    const double M = (1.0 - G) - qG;
    sums[0] += (1.0 - G) * delta;
    sums[1] += H * c * delta;
    sums[2] += H * s * delta;
    sums[3] += qG * delta;
    sums[4] += M * (c * c - s * s) * delta;
    sums[5] += M * (2.0 * s * c) * delta;
}

bool PolyVertexDirection(double deltaY, double deltaX, double& angle)
{
    constexpr double kTiny = 1e-20;
    if ((std::fabs(deltaY) < kTiny && std::fabs(deltaX) < kTiny) ||
        (zeroAtOneDecimal(deltaY) && zeroAtOneDecimal(deltaX)))
        return false;
    double a;
    if (std::fabs(deltaY) < kTiny)
        a = deltaX > 0 ? 0.0 : kPi;
    else if (std::fabs(deltaX) < kTiny)
        a = deltaY > 0 ? kPi / 2 : -kPi / 2;
    else {
        a = std::atan(deltaY / deltaX);
        if (deltaX < 0)
            a += kPi;
        if (deltaY < 0 && deltaX > 0)
            a += 2 * kPi;
    }
    if (a < 0)
        a += 2 * kPi;
    if (a >= 2 * kPi)
        a -= 2 * kPi;
    angle = a;
    return true;
}

bool PolyEdgeInfluence(double x1, double y1, double z1, double x2, double y2, double z2, double Xs, double Ys,
                       double Zs, double tanB, PolySectorSums& sums)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double cross = (x1 - Xs) * dy - (y1 - Ys) * dx;
    double theta1 = 0.0, theta2 = 0.0;
    if (!PolyVertexDirection(y1 - Ys, x1 - Xs, theta1) || !PolyVertexDirection(y2 - Ys, x2 - Xs, theta2))
        return true;
    double delta = theta2 - theta1;
    if (delta == kPi || delta == -kPi)
        return true;
    if (delta > kPi)
        delta -= 2 * kPi;
    else if (delta < -kPi)
        delta += 2 * kPi;
    if (delta == 0.0)
        return true;
    const double sign = delta > 0 ? 1.0 : -1.0;
    const int n = static_cast<int>(std::fabs(50.0 * delta));
    for (int i = 1; i <= n; ++i) {
        const double phi = (kSector * i - 0.01) * sign + theta1;
        double z = z1 + (z2 - z1) * (i - 0.5) / n;
        if (z > z2)
            z = z2;
        if (z >= Zs)
            return false;
        PolyEdgeSectorKernel(sign, phi, dx, dy, cross, Zs - z, tanB, sums);
    }
    const double rest = delta - n * kSector * sign;
    const double depth = Zs - z2;
    if (depth > 0.0)
        PolyEdgeSectorKernel(rest / kSector, theta2 - rest / 2, dx, dy, cross, depth, tanB, sums);
    return true;
}

QString polyDepthMessage(double x1, double x2, double y1, double y2, double Xs, double Ys, double rp)
{
    auto f = [](double v) { return plat::format::format(u"%.2f", {v}); };
    return QStringLiteral("Point elevations less than parcel elevations.\r\nCheck your input. \r\nxEast1 = ") + f(x1) +
           QStringLiteral("\r\nxEast2 = ") + f(x2) + QStringLiteral("\r\nyNorth1 = ") + f(y1) +
           QStringLiteral("\r\nyNorth2 = ") + f(y2) + QStringLiteral("\r\nx_surf = ") + f(Xs) +
           QStringLiteral("\r\ny_surf = ") + f(Ys) + QStringLiteral("\r\nr = ") + f(rp) +
           QStringLiteral("\r\nCalculations can not continue.");
}

QString polyInvalidElevationLine(const QString& code, double Xs, double Ys)
{
    return QStringLiteral("Invalid elevations: Panel: ") + code + QStringLiteral(" Point (x,y): ") +
           plat::format::format(u"%.2f", {Xs}) + QStringLiteral(",") + plat::format::format(u"%.2f", {Ys});
}

bool addParcelInfluence(const ParcelKernel& parcel, double Xs, double Ys, double Zs, TPointDeformation& sum,
                        bool suppressInvalidElevation, std::vector<QString>* messages)
{
    const double rp = (Zs - parcel.elevation) / parcel.tanB;
    PolySectorSums s{};
    const std::size_t n = parcel.x.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t next = k + 1 < n ? k + 1 : k; // the last vertex pairs with itself
        const double z1 = parcel.z[k];
        const double z2 = parcel.z[next];
        if (!(rp > 0.0 && Zs >= z1 && Zs >= z2)) {
            if (!suppressInvalidElevation && messages)
                messages->push_back(polyInvalidElevationLine(parcel.code, Xs, Ys));
            return false;
        }
        if (next == k)
            continue;
        if (!PolyEdgeInfluence(parcel.x[k], parcel.y[k], z1, parcel.x[next], parcel.y[next], z2, Xs, Ys, Zs,
                               parcel.tanB, s) &&
            messages)
            messages->push_back(
                polyDepthMessage(parcel.x[k], parcel.x[next], parcel.y[k], parcel.y[next], Xs, Ys, rp));
    }
    const double A1 = parcel.S / rp;
    const double A2 = parcel.S / (rp * rp);
    const double Br = parcel.B * rp;
    const double TX = -A1 * s[1];
    const double TY = -A1 * s[2];
    const double KX = -A2 * (s[3] - s[4]);
    const double KY = -A2 * (s[3] + s[4]);
    const double T = A2 * s[5];
    sum.SU += parcel.S * s[0] / kTwoPi;
    sum.TX += TX;
    sum.TY += TY;
    sum.VX -= Br * TX;
    sum.VY -= Br * TY;
    sum.KX += KX;
    sum.KY += KY;
    sum.EX -= Br * KX;
    sum.EY -= Br * KY;
    sum.GXY -= 2.0 * Br * T;
    return true;
}

bool parcelNeedsClosingVertex(const std::vector<ParcelVertex>& vertices)
{
    if (vertices.empty())
        return false;
    const ParcelVertex& a = vertices.front();
    const ParcelVertex& b = vertices.back();
    return !(a.PPP_X == b.PPP_X && a.PPP_Y == b.PPP_Y && a.PPP_Z == b.PPP_Z);
}

std::vector<std::size_t> duplicateParcelVertices(const std::vector<ParcelVertex>& vertices)
{
    std::vector<std::size_t> out;
    std::size_t kept = 0;
    for (std::size_t k = 1; k < vertices.size(); ++k) {
        if (vertices[k].PPP_X == vertices[kept].PPP_X && vertices[k].PPP_Y == vertices[kept].PPP_Y)
            out.push_back(k);
        else
            kept = k;
    }
    return out;
}

double parcelOrientationSum(const std::vector<ParcelVertex>& vertices)
{
    double h = 0.0;
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k)
        h += (vertices[k + 1].PPP_X - vertices[k].PPP_X) * (vertices[k + 1].PPP_Y + vertices[k].PPP_Y);
    return h;
}

} // namespace kelb
