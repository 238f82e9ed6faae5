// A small Bowyer-Watson triangulation for the contour tests' scattered-point fixtures.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace contour_fixture {

/// Delaunay triangles of the points (quadratic time: for fixtures of a few thousand points).
inline std::vector<std::array<int, 3>> delaunay(const std::vector<double>& x, const std::vector<double>& y) {
    // Both vectors need at least one point, and y must be as long as x, because element 0 is read
    // before any size check.
    const int n = int(x.size());
    double xmin = x[0], xmax = x[0], ymin = y[0], ymax = y[0];
    for (int i = 0; i < n; ++i) {
        xmin = std::min(xmin, x[i]);
        xmax = std::max(xmax, x[i]);
        ymin = std::min(ymin, y[i]);
        ymax = std::max(ymax, y[i]);
    }
    const double d = std::max(xmax - xmin, ymax - ymin);
    const double mx = (xmin + xmax) / 2, my = (ymin + ymax) / 2;
    std::vector<double> px = x, py = y;
    // Three helper corners get the indices n to n + 2, so that every point, at most d / 2 from the
    // centre on each axis, starts inside one triangle.
    px.insert(px.end(), {mx - 50 * d, mx + 50 * d, mx});
    py.insert(py.end(), {my - 30 * d, my - 30 * d, my + 50 * d});

    struct Tri {
        std::array<int, 3> v;
        double cx, cy, r2;
    };
    auto make = [&](int a, int b, int c) {
        const double ax = px[a], ay = py[a], bx = px[b], by = py[b], cx = px[c], cy = py[c];
        // Twice the cross product of the corners; its sign cancels in the divisions, so either
        // winding works, but collinear corners give 0. For (0,0), (1,0), (0,1) it is 2, the centre
        // (0.5, 0.5) and r2 0.5.
        const double dd = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        const double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) +
                           (cx * cx + cy * cy) * (ay - by)) /
                          dd;
        const double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) +
                           (cx * cx + cy * cy) * (bx - ax)) /
                          dd;
        return Tri{{a, b, c}, ux, uy, (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy)};
    };
    std::vector<Tri> tris{make(n, n + 1, n + 2)};
    for (int p = 0; p < n; ++p) {
        std::vector<std::array<int, 2>> edges;
        std::vector<Tri> keep;
        keep.reserve(tris.size() + 2);
        for (const Tri& t : tris) {
            const double dx = px[p] - t.cx, dy = py[p] - t.cy;
            if (dx * dx + dy * dy < t.r2) {
                for (int e = 0; e < 3; ++e) {
                    int a = t.v[e], b = t.v[(e + 1) % 3];
                    // The lower index goes first so that an edge met from two neighbouring
                    // triangles compares equal.
                    edges.push_back({std::min(a, b), std::max(a, b)});
                }
            } else {
                keep.push_back(t);
            }
        }
        std::sort(edges.begin(), edges.end());
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const bool shared =
                (i + 1 < edges.size() && edges[i] == edges[i + 1]) || (i > 0 && edges[i] == edges[i - 1]);
            // An edge of two removed triangles lies inside the hole and goes; the others bound it
            // and are joined to p. Two neighbours removed give six edges, one pair shared, hence
            // four new triangles.
            if (!shared)
                keep.push_back(make(edges[i][0], edges[i][1], p));
        }
        tris.swap(keep);
    }
    std::vector<std::array<int, 3>> out;
    // Triangles touching a helper corner are dropped. The rest list their indices in ascending
    // order, not by winding.
    for (const Tri& t : tris)
        if (t.v[0] < n && t.v[1] < n && t.v[2] < n)
            out.push_back(t.v);
    return out;
}

} // namespace contour_fixture
