// The polygonal-parcel kernels of the final calculation and the checks of a parcel's outline.
#include "calc/final_poly_run.h"

#include "platform/format/delphi_format.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelb {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586477;
constexpr double kSqrtPi = 1.7724538509055160273;
constexpr double kSector = 0.02;
// Beyond this ratio of distance to influence radius the kernel's terms are their limits.
constexpr double kFlatU = 6.0;

// Zero to one decimal place, as the direction helper rounds: only values near zero need the
// formatter's exact rounding.
bool zeroAtOneDecimal(double v) {
    if (std::fabs(v) >= 0.06)
        return false;
    return plat::format::roundToDecimals(v, 1) == 0.0;
}

// The angular integration inside a sector. The kernel's terms depend on the direction through
// rho = h / sin(phi - alpha) (h the point's distance from the edge's line, alpha the line's
// direction): smooth where the sector is far from the line's direction, steep within an angle of
// about h / r of it. A sector is therefore cut into pieces whose length grows geometrically from
// the end nearer the line's direction, and each piece gets as many Gauss-Legendre nodes as its
// distance from that direction needs; every node is one call of the sector kernel with the
// node's weight as its width. A point far from every edge line needs three to six nodes per
// sector; a point close to a line needs more only in the sectors at the ends of that edge.
constexpr int kMaxNodes = 16;
// Wanted error of one piece per radian of its width, in the units of the sums (which are of
// order one): far below the fourth digit even where a component is 1e-7 of its largest value.
constexpr double kPieceTolerance = 1e-13;

struct GaussRule {
    std::array<double, kMaxNodes> x{}; // nodes on [-1, 1], ascending
    std::array<double, kMaxNodes> w{}; // weights, summing to 2
};

// The Legendre polynomial of degree `n` at `x` and its derivative there, by the recurrence.
struct LegendreValue {
    double p;
    double dp;
};

LegendreValue legendre(int n, double x) {
    double p0 = 1.0, p1 = x;
    for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
    }
    return {p1, n == 1 ? 1.0 : n * (x * p1 - p0) / (x * x - 1.0)};
}

// Gauss-Legendre rules of 1 to kMaxNodes nodes, by Newton's method on the Legendre recurrence.
const std::array<GaussRule, kMaxNodes + 1>& gaussRules() {
    static const std::array<GaussRule, kMaxNodes + 1> rules = [] {
        std::array<GaussRule, kMaxNodes + 1> out{};
        for (int n = 1; n <= kMaxNodes; ++n) {
            for (int i = 0; i < n; ++i) {
                double x = -std::cos(kPi * (i + 0.75) / (n + 0.5));
                for (int iteration = 0; iteration < 100; ++iteration) {
                    const LegendreValue l = legendre(n, x);
                    const double step = l.p / l.dp;
                    x -= step;
                    if (std::fabs(step) <= 1e-16)
                        break;
                }
                const double dp = legendre(n, x).dp;
                out[n].x[i] = x;
                out[n].w[i] = 2.0 / ((1.0 - x * x) * dp * dp);
            }
        }
        return out;
    }();
    return rules;
}

// Nodes that integrate the trigonometric factors (up to cos 2 phi) of a piece of `len` radians
// to the tolerance.
int trigonometricNodes(double len) {
    if (len <= 2e-7)
        return 1;
    if (len <= 1e-3)
        return 2;
    return 3;
}

// Nodes for a piece of `len` radians whose nearer end lies at the angle `d` (its sine) from the
// edge line's direction, for c = h / r. The error of a Gauss rule of k nodes falls like
// rho^-2k, rho the Bernstein ellipse parameter of the direction where the distance is infinite;
// the amplitude of the steep part is about pi u^2 for small u = c / d.
int pieceNodes(double len, double d, double c) {
    const int trig = trigonometricNodes(len);
    // On the edge's line the terms are constant; beyond u = 6 at their limits.
    if (!(c > 0.0) || c / (d + len) >= kFlatU)
        return trig;
    const double u = c / d;
    const double amplitude = std::min(1.0, kPi * u * u);
    if (!(amplitude > kPieceTolerance))
        return trig;
    const double R = 1.0 + 2.0 * d / len;
    const double rho = R + std::sqrt(R * R - 1.0);
    const double rho2 = rho * rho;
    const double wanted = amplitude / kPieceTolerance;
    int k = 1;
    for (double reached = rho2; reached < wanted && k < kMaxNodes; reached *= rho2)
        ++k;
    return std::max(trig, k);
}

// The edge's line as the sector integration sees it.
struct EdgeLine {
    double dx, dy, cross;
    double length; // of the edge
    double h;      // the point's distance from the edge's line
};

// The sector kernel's terms for one direction given by its cosine and sine, `delta` the signed
// width it stands for and invR = tanB / depth.
inline void addDirection(double delta, double c, double s, double dx, double dy, double cross, double invR,
                         PolySectorSums& sums) {
    double rho = cross / (dy * c - dx * s);
    if (!(rho > 0.0)) // negative, or undefined along the edge's own line
        rho = 0.0;
    const double u = rho * invR;
    const double q = kPi * u * u;
    // Beyond u = 6 the Gaussian is below 1e-49: the terms are their limits, and an infinite
    // distance (a direction along the edge's line) cannot turn into 0 x inf.
    double G = 0.0, E = 0.5, uG = 0.0, qG = 0.0;
    if (u <= kFlatU) {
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

// Cosines and sines of the node offsets of every rule over a whole sector (half-width 0.01), so
// that a whole sector's nodes need one sine and cosine, of its middle.
struct SectorOffsets {
    std::array<std::array<double, kMaxNodes>, kMaxNodes + 1> c{}, s{};
};

const SectorOffsets& sectorOffsets() {
    static const SectorOffsets offsets = [] {
        SectorOffsets o;
        for (int n = 1; n <= kMaxNodes; ++n)
            for (int j = 0; j < n; ++j) {
                o.c[n][j] = std::cos(0.5 * kSector * gaussRules()[n].x[j]);
                o.s[n][j] = std::sin(0.5 * kSector * gaussRules()[n].x[j]);
            }
        return o;
    }();
    return offsets;
}

// One Gauss rule over the piece [from, from + width] (width signed).
void addPiece(double from, double width, int nodes, const EdgeLine& e, double invR, PolySectorSums& sums) {
    const GaussRule& rule = gaussRules()[nodes];
    for (int j = 0; j < nodes; ++j) {
        const double phi = from + width * 0.5 * (1.0 + rule.x[j]);
        addDirection(width * 0.5 * rule.w[j], std::cos(phi), std::sin(phi), e.dx, e.dy, e.cross, invR, sums);
    }
}

// The length of the next piece whose nearer end lies at the angle d (its sine) from the edge
// line's direction, with `rest` radians of the sector left: the part where the terms are at their
// limits in one, then pieces as long as their distance from the direction, while the steep part
// still matters.
double nextPiece(double rest, double d, double c) {
    const double flat = c / kFlatU;
    double piece = rest;
    if (d < flat)
        piece = std::min(piece, flat - d);
    else if (kPi * (c / d) * (c / d) > kPieceTolerance)
        piece = std::min(piece, d);
    return piece > 0.0 ? piece : rest;
}

// The sector [from, from + width] (width signed, at most 0.02 radian) at the given depth.
void addSector(double from, double width, const EdgeLine& e, double depth, double tanB,
               PolySectorSums& sums) {
    const double len = std::fabs(width);
    const double invR = tanB / depth;
    const double c = e.h * invR;
    const double sign = width > 0 ? 1.0 : -1.0;
    const bool whole = len == kSector;
    const double mid = from + 0.5 * width;
    const double cm = std::cos(mid), sm = std::sin(mid);
    double cFrom, sFrom, cTo, sTo;
    if (whole) {
        static const double ch = std::cos(0.5 * kSector), sh = std::sin(0.5 * kSector);
        cFrom = cm * ch + sign * sm * sh;
        sFrom = sm * ch - sign * cm * sh;
        cTo = cm * ch - sign * sm * sh;
        sTo = sm * ch + sign * cm * sh;
    } else {
        cFrom = std::cos(from);
        sFrom = std::sin(from);
        cTo = std::cos(from + width);
        sTo = std::sin(from + width);
    }
    const double dFrom = std::fabs(e.dy * cFrom - e.dx * sFrom) / e.length;
    const double dTo = std::fabs(e.dy * cTo - e.dx * sTo) / e.length;
    double d = std::min(dFrom, dTo);
    if (whole && nextPiece(len, d, c) >= len) {
        // One piece over the whole sector: its nodes turned from the middle by the tabulated offsets.
        const int nodes = pieceNodes(len, d, c);
        const GaussRule& rule = gaussRules()[nodes];
        const SectorOffsets& o = sectorOffsets();
        for (int j = 0; j < nodes; ++j) {
            const double co = o.c[nodes][j], so = sign * o.s[nodes][j];
            addDirection(width * 0.5 * rule.w[j], cm * co - sm * so, sm * co + cm * so, e.dx, e.dy, e.cross,
                         invR, sums);
        }
        return;
    }
    // Pieces are laid out from the end nearer the line's direction, towards the other end.
    const bool fromNear = dFrom <= dTo;
    const double start = fromNear ? from : from + width;
    const double step = fromNear ? sign : -sign; // direction from start into the sector
    double t = 0.0;
    while (t < len) {
        const double piece = nextPiece(len - t, d, c);
        const int nodes = pieceNodes(piece, d, c);
        // The piece runs from start + step t over `piece` radians; its signed width follows the sweep.
        const double a = start + step * t;
        const double b = start + step * (t + piece);
        if (fromNear)
            addPiece(a, b - a, nodes, e, invR, sums);
        else
            addPiece(b, a - b, nodes, e, invR, sums);
        t += piece;
        d += piece;
    }
}

} // namespace

void PolyEdgeSectorKernel(double w, double phi, double dx, double dy, double cross, double depth, double tanB,
                          PolySectorSums& sums) {
    addDirection(kSector * w, std::cos(phi), std::sin(phi), dx, dy, cross, tanB / depth, sums);
}

namespace {

constexpr double kTiny = 1e-20;

// The direction of (deltaX, deltaY), counter-clockwise from +X in [0, 2 pi), the way the azimuth
// helper forms it; the differences must not both be (nearly) zero.
double directionOf(double deltaY, double deltaX) {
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
    return a;
}

// The sweep's direction to a vertex: undefined only where the point coincides with the vertex.
// A point a few centimetres from a vertex still sees its two edges (skipping them, as a direction
// undefined to one decimal place would, leaves out the ground next to the point and spoils its
// curvatures many times over).
bool sweepDirection(double deltaY, double deltaX, double& angle) {
    if (std::fabs(deltaY) < kTiny && std::fabs(deltaX) < kTiny)
        return false;
    angle = directionOf(deltaY, deltaX);
    return true;
}

} // namespace

bool PolyVertexDirection(double deltaY, double deltaX, double& angle) {
    if ((std::fabs(deltaY) < kTiny && std::fabs(deltaX) < kTiny) ||
        (zeroAtOneDecimal(deltaY) && zeroAtOneDecimal(deltaX)))
        return false;
    angle = directionOf(deltaY, deltaX);
    return true;
}

bool PolyEdgeInfluence(double x1, double y1, double z1, double x2, double y2, double z2, double Xs, double Ys,
                       double Zs, double tanB, PolySectorSums& sums) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double cross = (x1 - Xs) * dy - (y1 - Ys) * dx;
    double theta1 = 0.0, theta2 = 0.0;
    if (!sweepDirection(y1 - Ys, x1 - Xs, theta1) || !sweepDirection(y2 - Ys, x2 - Xs, theta2))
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
    const EdgeLine line{dx, dy, cross, std::hypot(dx, dy), std::fabs(cross) / std::hypot(dx, dy)};
    const int n = static_cast<int>(std::fabs(50.0 * delta));
    for (int i = 1; i <= n; ++i) {
        double z = z1 + (z2 - z1) * (i - 0.5) / n;
        if (z > z2)
            z = z2;
        if (z >= Zs)
            return false;
        addSector(theta1 + sign * (kSector * (i - 1)), sign * kSector, line, Zs - z, tanB, sums);
    }
    const double rest = delta - n * kSector * sign;
    const double depth = Zs - z2;
    if (depth > 0.0 && rest != 0.0)
        addSector(theta1 + sign * (kSector * n), rest, line, depth, tanB, sums);
    return true;
}

QString polyDepthMessage(double x1, double x2, double y1, double y2, double Xs, double Ys, double rp) {
    auto f = [](double v) { return plat::format::format(u"%.2f", {v}); };
    return QStringLiteral(
               "Point elevations less than parcel elevations.\r\nCheck your input. \r\nxEast1 = ") +
           f(x1) + QStringLiteral("\r\nxEast2 = ") + f(x2) + QStringLiteral("\r\nyNorth1 = ") + f(y1) +
           QStringLiteral("\r\nyNorth2 = ") + f(y2) + QStringLiteral("\r\nx_surf = ") + f(Xs) +
           QStringLiteral("\r\ny_surf = ") + f(Ys) + QStringLiteral("\r\nr = ") + f(rp) +
           QStringLiteral("\r\nCalculations can not continue.");
}

QString polyInvalidElevationLine(const QString& code, double Xs, double Ys) {
    return QStringLiteral("Invalid elevations: Panel: ") + code + QStringLiteral(" Point (x,y): ") +
           plat::format::format(u"%.2f", {Xs}) + QStringLiteral(",") + plat::format::format(u"%.2f", {Ys});
}

bool addParcelInfluence(const ParcelKernel& parcel, double Xs, double Ys, double Zs, TPointDeformation& sum,
                        bool suppressInvalidElevation, std::vector<QString>* messages) {
    cleanVectorState();
    const double rp = (Zs - parcel.elevation) / parcel.tanB;
    PolySectorSums s{};
    const std::size_t n = parcel.x.size();
    // Without an outline there is nothing to sweep, and the coefficients below could divide by a
    // zero radius and spoil the point's sum.
    if (n == 0)
        return true;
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

bool parcelNeedsClosingVertex(const std::vector<ParcelVertex>& vertices) {
    if (vertices.empty())
        return false;
    const ParcelVertex& a = vertices.front();
    const ParcelVertex& b = vertices.back();
    return !(a.PPP_X == b.PPP_X && a.PPP_Y == b.PPP_Y && a.PPP_Z == b.PPP_Z);
}

std::vector<std::size_t> duplicateParcelVertices(const std::vector<ParcelVertex>& vertices) {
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

double parcelOrientationSum(const std::vector<ParcelVertex>& vertices) {
    double h = 0.0;
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k)
        h += (vertices[k + 1].PPP_X - vertices[k].PPP_X) * (vertices[k + 1].PPP_Y + vertices[k].PPP_Y);
    return h;
}

} // namespace kelb
