// The polygonal-parcel kernel against the rectangle kernel: a rectangular parcel, a clockwise
// outline turned round, and a concave L-shaped parcel against two rectangles, at points inside,
// outside, close to each edge and corner, and far away, compared as the runs store the values.
#include "calc/final_poly_run.h"

#include "calc/calculate_core.h"
#include "platform/format/delphi_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Components = std::array<double, 10>;

const char* const kNames[10] = {"SU", "TX", "TY", "VX", "VY", "KX", "KY", "EX", "EY", "GXY"};

Components components(const kelb::TPointDeformation& d) {
    return {d.SU, d.TX, d.TY, d.VX, d.VY, d.KX, d.KY, d.EX, d.EY, d.GXY};
}

double stored(double v) {
    return plat::format::roundAsFormatted(u"%15.4e", v);
}

struct Rect {
    double W, E, S, N;
};

// Seam at elevation 0 under points at `Zs`; the coefficients of one extracted parcel.
struct Setting {
    double Zs = 500.0;
    double tanB = 2.0;
    double S = -1.2;
    double B = 0.3;
    double r() const { return Zs / tanB; }
};

kelb::ParcelKernel parcelOf(const std::vector<std::array<double, 2>>& outline, const Setting& s) {
    kelb::ParcelKernel p;
    p.code = "PP";
    p.S = s.S;
    p.B = s.B;
    p.tanB = s.tanB;
    for (const auto& v : outline) {
        p.x.push_back(v[0]);
        p.y.push_back(v[1]);
        p.z.push_back(0.0);
    }
    return p;
}

std::vector<std::array<double, 2>> counterClockwise(const Rect& r) {
    return {{r.W, r.S}, {r.E, r.S}, {r.E, r.N}, {r.W, r.N}, {r.W, r.S}};
}

// Points around a rectangle: inside, outside, at 0.01, 0.1, 1 and 5 from each edge on both sides
// (at a quarter and at the middle of the edge), as far diagonally off each corner (inside and
// outside), and far away.
std::vector<std::array<double, 2>> pointsAround(const Rect& r, double radius) {
    std::vector<std::array<double, 2>> p;
    const double cx = (r.W + r.E) / 2, cy = (r.S + r.N) / 2, wx = r.E - r.W, wy = r.N - r.S;
    p.push_back({cx + 0.137 * wx, cy - 0.211 * wy});
    p.push_back({cx - 0.3 * wx, cy + 0.05 * wy});
    for (double off : {0.01, 0.1, 1.0, 5.0})
        for (double side : {-1.0, 1.0})
            for (double along : {0.25, 0.5}) {
                p.push_back({r.W + side * off, r.S + along * wy}); // west edge
                p.push_back({r.E + side * off, r.N - along * wy}); // east edge
                p.push_back({r.E - along * wx, r.S + side * off}); // south edge
                p.push_back({r.W + along * wx, r.N + side * off}); // north edge
            }
    for (double off : {0.01, 0.1, 1.0, 5.0})
        for (double side : {-1.0, 1.0}) {
            p.push_back({r.W - side * off, r.S - side * off});
            p.push_back({r.E + side * off, r.S - side * off});
            p.push_back({r.E + side * off, r.N + side * off});
            p.push_back({r.W - side * off, r.N + side * off});
        }
    p.push_back({r.W - 0.7 * radius, cy + 0.1 * wy});
    p.push_back({r.E + 1.3 * radius, r.N + 0.4 * radius});
    p.push_back({cx, r.S - 2.0 * radius});
    return p;
}

// Components below this share of the largest value of their kind in the table are left out:
// both kernels form them by cancellation (a point on a symmetry line, far outside), and there
// the fourth digit of either is noise.
constexpr double kFloor = 1e-7;

// A sum of rectangles whose parts cancel to less than this share of their magnitude is left out
// of the comparison with the rectangle kernel: its error function is an approximation good to
// 1.2e-7 of each part, which there reaches the fourth digit of the sum. The comparison with the
// closed form on the accurate error function keeps these points.
constexpr double kCancellation = 1e-3;

// Every component of every point, as stored (four significant digits), must be equal. `parts`,
// when given, holds per point the summed magnitudes of the rectangles that form `rect`.
void expectStoredEqual(const std::vector<Components>& poly, const std::vector<Components>& rect,
                       const std::vector<std::array<double, 2>>& points, const std::string& what,
                       const std::vector<Components>* parts = nullptr) {
    ASSERT_EQ(poly.size(), rect.size());
    for (int c = 0; c < 10; ++c) {
        double largest = 0;
        for (const Components& v : rect)
            largest = std::max(largest, std::fabs(v[c]));
        for (std::size_t i = 0; i < rect.size(); ++i) {
            ASSERT_TRUE(std::isfinite(poly[i][c])) << what << " " << kNames[c] << " point " << i;
            if (std::max(std::fabs(rect[i][c]), std::fabs(poly[i][c])) < kFloor * largest)
                continue;
            if (parts && std::fabs(rect[i][c]) < kCancellation * (*parts)[i][c])
                continue;
            EXPECT_EQ(stored(poly[i][c]), stored(rect[i][c]))
                << what << " " << kNames[c] << " at (" << points[i][0] << ", " << points[i][1] << "): parcel "
                << poly[i][c] << ", rectangle " << rect[i][c];
        }
    }
}

Components parcelAt(const kelb::ParcelKernel& parcel, const std::array<double, 2>& p, const Setting& s) {
    kelb::TPointDeformation d;
    EXPECT_TRUE(kelb::addParcelInfluence(parcel, p[0], p[1], s.Zs, d, false, nullptr));
    return components(d);
}

Components rectanglesAt(const std::vector<Rect>& rects, const std::array<double, 2>& p, const Setting& s,
                        Components* magnitudes = nullptr) {
    kelb::TPointDeformation d;
    if (magnitudes)
        magnitudes->fill(0.0);
    for (const Rect& r : rects) {
        const kelb::TPointDeformation part =
            kelb::RectPanelInfluence(r.W - p[0], r.E - p[0], r.S - p[1], r.N - p[1], s.r(), s.S, s.B);
        d += part;
        if (magnitudes) {
            const Components c = components(part);
            for (int k = 0; k < 10; ++k)
                (*magnitudes)[k] += std::fabs(c[k]);
        }
    }
    return components(d);
}

// The rectangle's closed form with the accurate error function E(u) = erf(sqrt(pi) u) / 2.
Components closedFormAt(const std::vector<Rect>& rects, const std::array<double, 2>& p, const Setting& s) {
    constexpr double pi = 3.141592653589793;
    auto E = [](double u) { return 0.5 * std::erf(std::sqrt(pi) * u); };
    auto G = [](double u) { return std::exp(-pi * u * u); };
    const double r = s.r(), Br = s.B * r;
    kelb::TPointDeformation d;
    for (const Rect& q : rects) {
        const double u1 = (q.W - p[0]) / r, u2 = (q.E - p[0]) / r, u3 = (q.S - p[1]) / r,
                     u4 = (q.N - p[1]) / r;
        const double Dx = E(u1) - E(u2), Dy = E(u3) - E(u4);
        kelb::TPointDeformation t;
        t.SU = s.S * Dx * Dy;
        t.TX = -(s.S / r) * (G(u1) - G(u2)) * Dy;
        t.TY = -(s.S / r) * (G(u3) - G(u4)) * Dx;
        t.VX = -Br * t.TX;
        t.VY = -Br * t.TY;
        t.KX = -2 * pi * (s.S / (r * r)) * (u1 * G(u1) - u2 * G(u2)) * Dy;
        t.KY = -2 * pi * (s.S / (r * r)) * (u3 * G(u3) - u4 * G(u4)) * Dx;
        t.EX = -Br * t.KX;
        t.EY = -Br * t.KY;
        t.GXY = -2 * Br * (s.S / (r * r)) * (G(u1) - G(u2)) * (G(u3) - G(u4));
        d += t;
    }
    return components(d);
}

struct RectCase {
    const char* name;
    Rect rect;
    Setting setting;
};

void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

class ParcelAsRectangle : public ::testing::TestWithParam<RectCase> {};

TEST_P(ParcelAsRectangle, StoresTheRectanglesValues) {
    const RectCase& t = GetParam();
    const kelb::ParcelKernel parcel = parcelOf(counterClockwise(t.rect), t.setting);
    const auto points = pointsAround(t.rect, t.setting.r());
    std::vector<Components> poly, rect, closed;
    for (const auto& p : points) {
        poly.push_back(parcelAt(parcel, p, t.setting));
        rect.push_back(rectanglesAt({t.rect}, p, t.setting));
        closed.push_back(closedFormAt({t.rect}, p, t.setting));
    }
    expectStoredEqual(poly, rect, points, std::string(t.name) + " against the rectangle kernel");
    expectStoredEqual(poly, closed, points, std::string(t.name) + " against the accurate closed form");
}

INSTANTIATE_TEST_SUITE_P(
    FinalPolyRun, ParcelAsRectangle,
    ::testing::Values(RectCase{"WideParcel", {0, 1000, 0, 800}, {}},
                      RectCase{"SquareSmallerThanTheRadius", {-100, 100, 300, 500}, {400, 1.5, -2.0, 0.35}},
                      RectCase{"NarrowStrip", {0, 1500, 0, 60}, {300, 2.5, 0.8, 0.3}},
                      RectCase{
                          "FarFromTheOrigin", {250000, 250400, 4100000, 4100300}, {650, 2.2, -1.7, 0.25}}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST(FinalPolyRun, ClockwiseOutlineTurnedRoundGivesTheRectanglesValues) {
    const Rect r{0, 600, 0, 400};
    const Setting s{};
    std::vector<kelb::ParcelVertex> cw;
    for (const auto& v : std::vector<std::array<double, 2>>{{0, 0}, {0, 400}, {600, 400}, {600, 0}, {0, 0}}) {
        kelb::ParcelVertex pv;
        pv.PPP_X = v[0];
        pv.PPP_Y = v[1];
        cw.push_back(pv);
    }
    ASSERT_GT(kelb::parcelOrientationSum(cw), 0.0);
    std::vector<std::array<double, 2>> turned;
    for (auto it = cw.rbegin(); it != cw.rend(); ++it)
        turned.push_back({it->PPP_X, it->PPP_Y});
    const kelb::ParcelKernel parcel = parcelOf(turned, s);
    const auto points = pointsAround(r, s.r());
    std::vector<Components> poly, rect;
    for (const auto& p : points) {
        poly.push_back(parcelAt(parcel, p, s));
        rect.push_back(rectanglesAt({r}, p, s));
    }
    expectStoredEqual(poly, rect, points, "turned");
}

TEST(FinalPolyRun, ConcaveLShapeGivesTheSumOfItsTwoRectangles) {
    // The L is the rectangle [0, 600] x [0, 300] and the one [0, 300] x [300, 700] above it.
    const Setting s{};
    const std::vector<Rect> parts{{0, 600, 0, 300}, {0, 300, 300, 700}};
    const kelb::ParcelKernel parcel =
        parcelOf({{0, 0}, {600, 0}, {600, 300}, {300, 300}, {300, 700}, {0, 700}, {0, 0}}, s);
    std::vector<std::array<double, 2>> points;
    for (const Rect& r : parts)
        for (const auto& p : pointsAround(r, s.r()))
            if (!(p[1] > 299.0 && p[1] < 301.0 && p[0] > 1.0 && p[0] < 299.0)) // not along the inner seam
                points.push_back(p);
    // Around the re-entrant corner and along the inner seam, which is no edge of the parcel.
    for (double off : {0.01, 0.1, 1.0, 5.0, 40.0}) {
        points.push_back({300 + off, 300 + off});
        points.push_back({300 - off, 300 - off});
        points.push_back({300 + off, 300 - off});
        points.push_back({150, 300 + off});
    }
    std::vector<Components> poly, rect, magnitudes, closed;
    for (const auto& p : points) {
        poly.push_back(parcelAt(parcel, p, s));
        magnitudes.emplace_back();
        rect.push_back(rectanglesAt(parts, p, s, &magnitudes.back()));
        closed.push_back(closedFormAt(parts, p, s));
    }
    expectStoredEqual(poly, rect, points, "L against the rectangle kernel", &magnitudes);
    expectStoredEqual(poly, closed, points, "L against the accurate closed form");
}

TEST(FinalPolyRun, PointsAlongAnEdgeLineStayFinite) {
    // On the line of an edge, on the edge, at a vertex and just off it: the sweep sees the edge
    // edge-on or from a vertex, and every value stays finite.
    const Setting s{};
    const kelb::ParcelKernel parcel = parcelOf(counterClockwise({0, 100, 0, 100}), s);
    for (const auto& p : std::vector<std::array<double, 2>>{{50, 0},
                                                            {-30, 0},
                                                            {130, 100},
                                                            {100, 100},
                                                            {0, 0},
                                                            {1e-9, 50},
                                                            {50, 100 - 1e-12},
                                                            {0.04, 0.02}}) {
        const Components d = parcelAt(parcel, p, s);
        for (int c = 0; c < 10; ++c)
            EXPECT_TRUE(std::isfinite(d[c])) << kNames[c] << " at (" << p[0] << ", " << p[1] << ")";
    }
}

// An active parcel without vertices adds nothing, also at a point level with its seam, where its
// coefficients divide by a zero influence radius: the other parcels' sums stay as they were.
TEST(FinalPolyRun, ParcelWithoutVerticesAddsNothing) {
    kelb::ParcelKernel empty;
    empty.code = QStringLiteral("PP0");
    empty.S = -1.2;
    empty.B = 0.3;
    empty.tanB = 2.0;
    empty.elevation = 500.0;
    kelb::TPointDeformation sum;
    sum.SU = -0.5;
    sum.TX = 0.01;
    sum.GXY = 0.002;
    for (double Zs : {500.0, 400.0, 600.0}) {
        kelb::TPointDeformation s = sum;
        kelb::addParcelInfluence(empty, 10.0, 20.0, Zs, s, false, nullptr);
        const Components got = components(s), want = components(sum);
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(got[c], want[c]) << kNames[c] << " at Zs " << Zs;
    }
}

} // namespace
