// Geometry records, Delaunay triangulation, plane fit and interpolation on triangles.
#include "app/kelb_types.h"

#include "platform/error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <type_traits>

namespace kelb {

// Turns a set of plane points into non-overlapping triangles and answers numeric questions about
// points, segments, triangles and vectors. Triangulate checks its input and hands it to
// DelaunayBuilder, which inserts the points one at a time and relies on two sign tests, orient and
// inCircle. Those tests run in plain doubles first and go over to Expansion arithmetic when the
// rounding error could hide the sign. The plane fit and the interpolation are templates over two
// record types, reached through the pointX, pointY and pointZ overloads and small public wrappers.
// Builder state lives for one run, and the other functions keep none.
TPoint2D MakePoint2D(double x, double y) {
    return TPoint2D{x, y};
}

TEdge MakeEdge(int a, int b) {
    return TEdge{a, b};
}

namespace {

// ---------------------------------------------------------------------------------------------
// Exact sign of the orientation and in-circle determinants. A floating-point evaluation with a
// proven error bound decides nearly every case; only when the result is too close to zero to
// trust is the determinant recomputed exactly in expansion arithmetic (sums of non-overlapping
// doubles). Without this, co-circular grids and nearly collinear points can give cavities that
// are not star-shaped, and the triangulation would fold over itself.

constexpr double kEpsilon = std::numeric_limits<double>::epsilon() / 2.0; // 2^-53
// Relative error limit of the plain evaluation in orient: multiplied by the summed size of its two
// products, it gives the largest error rounding can have put into the determinant. It holds only
// for that exact sequence of operations, so changing the formula there calls for a new constant.
constexpr double kOrientBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
// The same kind of limit for inCircle, larger because more roundings pile up there; it is tied to
// that function's formula in the same way.
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

// Splits a + b into the rounded sum x and its rounding error y, so that x + y equals a + b
// exactly, whichever operand is larger. With a = 1 and b = 2^-60, x is 1 and y is 2^-60. The steps
// look redundant algebraically, so a compiler mode that reorders floating-point arithmetic would
// reduce y to 0 and break the exact tests.
inline void twoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bVirtual = x - a;
    const double aVirtual = x - bVirtual;
    y = (a - aVirtual) + (b - bVirtual);
}

// Shorter form of twoSum that is exact only when a is zero or at least as large as b in magnitude.
inline void fastTwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    y = b - (x - a);
}

// The fused multiply-add rounds once, so y is exactly what rounding removed from a * b. For a = b
// = 1 + 2^-52, x is 1 + 2^-51 and y is 2^-104. This holds as long as the product neither overflows
// nor underflows.
inline void twoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    y = std::fma(a, b, -x);
}

// a - b as an expansion of at most two components; returns its length.
int differenceExpansion(double a, double b, double* h) {
    const double x = a - b;
    const double bVirtual = a - x;
    const double aVirtual = x + bVirtual;
    const double y = (a - aVirtual) + (bVirtual - b);
    // A difference without rounding error stays one component long, which lets multiply take its
    // short path.
    if (y == 0.0) {
        h[0] = x;
        return 1;
    }
    // Smallest component first: the sum and scale routines and Expansion::sign() count on
    // increasing magnitude.
    h[0] = y;
    h[1] = x;
    return 2;
}

// e + f; e and f hold at least one component. Zero components are dropped (a zero result keeps one).
int sumExpansions(int eLength, const double* e, int fLength, const double* f, double* h) {
    // Adds f to e one component at a time, carrying the rounded sum upwards in q and leaving each
    // error behind in h. h needs room for eLength + fLength values, since zeros are dropped only
    // at the end.
    double q = f[0];
    int last = 0;
    for (int i = 0; i < eLength; ++i) {
        double next = 0.0;
        twoSum(q, e[i], next, h[i]);
        q = next;
    }
    h[eLength] = q;
    last = eLength;
    for (int j = 1; j < fLength; ++j) {
        q = f[j];
        // Starts at j because the components of f grow, so the places below j are already settled.
        for (int i = j; i <= last; ++i) {
            double next = 0.0;
            twoSum(q, h[i], next, h[i]);
            q = next;
        }
        h[++last] = q;
    }
    // Compacts in place; the write position never passes the read position, so no component is
    // overwritten before it is read.
    int length = 0;
    for (int i = 0; i <= last; ++i) {
        if (h[i] != 0.0)
            h[length++] = h[i];
    }
    if (length == 0) {
        h[0] = 0.0;
        length = 1;
    }
    return length;
}

// Multiplies an expansion by one double. Each component of e yields up to two of the result, so h
// needs room for 2 * eLength values; e must hold at least one component.
int scaleExpansion(int eLength, const double* e, double b, double* h) {
    double q = 0.0;
    double low = 0.0;
    twoProduct(e[0], b, q, low);
    int length = 0;
    if (low != 0.0)
        h[length++] = low;
    for (int i = 1; i < eLength; ++i) {
        double high = 0.0;
        double product = 0.0;
        twoProduct(e[i], b, high, product);
        double sum = 0.0;
        twoSum(q, product, sum, low);
        if (low != 0.0)
            h[length++] = low;
        // The high part of the product dominates the carried sum here, which is the condition
        // fastTwoSum needs.
        fastTwoSum(high, sum, q, low);
        if (low != 0.0)
            h[length++] = low;
    }
    if (q != 0.0 || length == 0)
        h[length++] = q;
    return length;
}

// A fixed-capacity expansion; large enough for the in-circle determinant of four points.
// Copies move only the components in use, not the whole capacity.
struct Expansion {
    // Worst case in inCircleExact: a difference has 2 components, a product of two differences 2 *
    // 2 * 2 = 8, a lift or cross 16, lift times cross 2 * 16 * 16 = 512, and three such terms
    // 1536. One object takes about 16 KB, and the exact tests keep many of them on the stack.
    static constexpr int kCapacity = 2048;
    std::array<double, kCapacity> v;
    int n = 1;
    // Sets only the first component, so a new expansion is the value 0 and v beyond n is
    // uninitialised; read no further than n.
    Expansion() { v[0] = 0.0; }
    Expansion(const Expansion& other) : n(other.n) { std::copy_n(other.v.data(), other.n, v.data()); }
    Expansion& operator=(const Expansion& other) {
        n = other.n;
        std::copy_n(other.v.data(), other.n, v.data());
        return *this;
    }
    // The components do not overlap and the largest comes last, so that one outweighs all the
    // others together and carries the sign of the whole sum. The value returned is not the full
    // sum.
    double sign() const { return v[static_cast<std::size_t>(n - 1)]; }
};

// Scales e by each component of f and adds up the partial products. out must be a different object
// from e and f, because it is written while they are still being read.
void multiply(const Expansion& e, const Expansion& f, Expansion& out) {
    if (f.n == 1) {
        out.n = scaleExpansion(e.n, e.v.data(), f.v[0], out.v.data());
        return;
    }
    Expansion scaled;
    Expansion accumulated;
    for (int j = 0; j < f.n; ++j) {
        scaled.n = scaleExpansion(e.n, e.v.data(), f.v[static_cast<std::size_t>(j)], scaled.v.data());
        // The running sum swaps between out and accumulated so that source and target differ. With
        // f.n = 3 the last step, j = 2, writes to out; with f.n = 2 it is j = 1 and writes to
        // accumulated, hence the copy after the loop.
        Expansion& target = (j % 2 == 0) ? out : accumulated;
        const Expansion& source = (j % 2 == 0) ? accumulated : out;
        target.n = sumExpansions(source.n, source.v.data(), scaled.n, scaled.v.data(), target.v.data());
    }
    if (f.n % 2 == 0)
        out = accumulated;
}

void add(const Expansion& e, const Expansion& f, Expansion& out) {
    out.n = sumExpansions(e.n, e.v.data(), f.n, f.v.data(), out.v.data());
}

// Negation is exact for every component, so adding a negated expansion gives an exact subtraction.
void negate(Expansion& e) {
    for (int i = 0; i < e.n; ++i)
        e.v[static_cast<std::size_t>(i)] = -e.v[static_cast<std::size_t>(i)];
}

Expansion difference(double a, double b) {
    Expansion e;
    e.n = differenceExpansion(a, b, e.v.data());
    return e;
}

// Evaluates the determinant of orient without rounding, starting from exact coordinate
// differences. Callers may use the sign of the result, but its size is only approximate.
double orientExact(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c) {
    const Expansion acx = difference(a.X, c.X);
    const Expansion acy = difference(a.Y, c.Y);
    const Expansion bcx = difference(b.X, c.X);
    const Expansion bcy = difference(b.Y, c.Y);
    Expansion left;
    Expansion right;
    multiply(acx, bcy, left);
    multiply(acy, bcx, right);
    negate(right);
    Expansion det;
    add(left, right, det);
    return det.sign();
}

// Positive when c lies to the left of the line from a to b, negative to the right, 0 on it.
double orient(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c) {
    const double detLeft = (a.X - c.X) * (b.Y - c.Y);
    const double detRight = (a.Y - c.Y) * (b.X - c.X);
    const double det = detLeft - detRight;
    double detSum = 0.0;
    // If the two products differ in sign or one is zero, subtracting them cannot cancel digits and
    // the sign of det can be trusted at once. Only products of equal sign go on to the error
    // bound.
    if (detLeft > 0.0) {
        if (detRight <= 0.0)
            return det;
        detSum = detLeft + detRight;
    } else if (detLeft < 0.0) {
        if (detRight >= 0.0)
            return det;
        detSum = -detLeft - detRight;
    } else {
        return det;
    }
    const double bound = kOrientBound * detSum;
    // Outside the error band the rounded result has the true sign. Points exactly on a line give
    // det = 0 with a positive bound and so reach the exact routine.
    if (det >= bound || -det >= bound)
        return det;
    return orientExact(a, b, c);
}

double inCircleExact(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c, const TPoint2D& p) {
    const Expansion adx = difference(a.X, p.X);
    const Expansion ady = difference(a.Y, p.Y);
    const Expansion bdx = difference(b.X, p.X);
    const Expansion bdy = difference(b.Y, p.Y);
    const Expansion cdx = difference(c.X, p.X);
    const Expansion cdy = difference(c.Y, p.Y);

    // Squared distance from p to a corner, as an expansion.
    auto lift = [](const Expansion& dx, const Expansion& dy, Expansion& out) {
        Expansion xx;
        Expansion yy;
        multiply(dx, dx, xx);
        multiply(dy, dy, yy);
        add(xx, yy, out);
    };
    // Computes ux * vy - vx * uy; note that the second product is passed with its factors in the
    // order vx, uy.
    auto cross = [](const Expansion& ux, const Expansion& vy, const Expansion& vx, const Expansion& uy,
                    Expansion& out) {
        Expansion first;
        Expansion second;
        multiply(ux, vy, first);
        multiply(vx, uy, second);
        negate(second);
        add(first, second, out);
    };

    // The running total goes from det to partial and back to det, so add and multiply write to an
    // object they are not reading.
    Expansion det;
    Expansion term;
    Expansion liftValue;
    Expansion crossValue;
    Expansion partial;

    lift(adx, ady, liftValue);
    cross(bdx, cdy, cdx, bdy, crossValue);
    multiply(liftValue, crossValue, det);

    lift(bdx, bdy, liftValue);
    cross(cdx, ady, adx, cdy, crossValue);
    multiply(liftValue, crossValue, term);
    add(det, term, partial);

    lift(cdx, cdy, liftValue);
    cross(adx, bdy, bdx, ady, crossValue);
    multiply(liftValue, crossValue, term);
    add(partial, term, det);
    return det.sign();
}

// Positive when p lies strictly inside the circumcircle of the counter-clockwise triangle a, b, c.
double inCircle(const TPoint2D& a, const TPoint2D& b, const TPoint2D& c, const TPoint2D& p) {
    // Taking all coordinates relative to p turns the 4 by 4 determinant into a 3 by 3 one and
    // keeps the products small when the points lie far from the origin.
    const double adx = a.X - p.X;
    const double ady = a.Y - p.Y;
    const double bdx = b.X - p.X;
    const double bdy = b.Y - p.Y;
    const double cdx = c.X - p.X;
    const double cdy = c.Y - p.Y;

    const double bdxcdy = bdx * cdy;
    const double cdxbdy = cdx * bdy;
    const double aLift = adx * adx + ady * ady;
    const double cdxady = cdx * ady;
    const double adxcdy = adx * cdy;
    const double bLift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy;
    const double bdxady = bdx * ady;
    const double cLift = cdx * cdx + cdy * cdy;

    const double det = aLift * (bdxcdy - cdxbdy) + bLift * (cdxady - adxcdy) + cLift * (adxbdy - bdxady);
    // The determinant with every product taken as positive: it measures how large the terms were
    // before they cancelled, which is what the rounding error scales with.
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * aLift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * bLift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * cLift;
    const double bound = kInCircleBound * permanent;
    // The comparison is strict, so det = 0 with a zero bound is also left to the exact routine.
    // Four corners of a grid square end there and get exactly 0.
    if (det > bound || -det > bound)
        return det;
    return inCircleExact(a, b, c, p);
}

// ---------------------------------------------------------------------------------------------
// Bowyer-Watson insertion. Points are inserted in Hilbert-curve order, each one located by a walk
// from the triangle made last, and its cavity (the triangles whose circumcircle strictly holds it)
// grown across the adjacency links; so one insertion costs a few predicate calls, not a scan of
// every triangle.

struct Face {
    std::array<int, 3> v; // counter-clockwise corners
    std::array<int, 3> n; // neighbour across the edge opposite v[i], -1 on the super triangle's edges
};

// Position of cell (x, y) along a Hilbert curve over a grid of 2^order cells per side, so that
// cells close on the curve are close in the plane. For order 1 the cells (0,0), (0,1), (1,1),
// (1,0) get 0, 1, 2, 3.
std::uint64_t hilbertIndex(std::uint32_t x, std::uint32_t y, int order) {
    std::uint64_t d = 0;
    for (std::uint32_t s = 1u << (order - 1); s > 0; s >>= 1) {
        const std::uint32_t rx = (x & s) ? 1u : 0u;
        const std::uint32_t ry = (y & s) ? 1u : 0u;
        // Each quadrant of side 2s holds s * s cells, and (3 * rx) ^ ry is the quadrant's rank on
        // the curve: for rx = 1, ry = 1 it is 3 ^ 1 = 2.
        d += static_cast<std::uint64_t>(s) * s * ((3u * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                // The unsigned subtraction may wrap around. That does no harm, as later rounds
                // test only bits below s, and those come out as the mirrored ones.
                x = s - 1 - x;
                y = s - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// Serves a single run. Between insertions the live faces cover the super triangle without gaps or
// overlap, each has its corners counter-clockwise, and neighbour links agree from both sides. The
// walk and the cavity search depend on all three.
class DelaunayBuilder {
public:
    // Copies the points, because the super triangle's corners are appended to them. There must be
    // at least one point, and the count must fit an int; Triangulate checks both.
    explicit DelaunayBuilder(std::span<const TPoint2D> points) : mCount(static_cast<int>(points.size())) {
        mPoints.assign(points.begin(), points.end());
    }

    // The super triangle has to exist before the first insertion, since locate needs a face to
    // start from. Dead slots are skipped when the result is gathered.
    std::vector<TTriangle> run() {
        addSuperTriangle();
        for (int index : insertionOrder())
            insert(index);
        std::vector<TTriangle> result;
        result.reserve(mFaces.size());
        for (std::size_t f = 0; f < mFaces.size(); ++f) {
            if (!mAlive[f])
                continue;
            const Face& face = mFaces[f];
            // Indexes from mCount upwards are super triangle corners, so a face touching one lies
            // outside the wanted triangulation.
            if (face.v[0] < mCount && face.v[1] < mCount && face.v[2] < mCount)
                result.push_back(TTriangle{face.v[0], face.v[1], face.v[2]});
        }
        return result;
    }

private:
    int mCount;
    std::vector<TPoint2D> mPoints; // the points, then the super triangle's three corners
    std::vector<Face> mFaces;
    std::vector<char> mAlive;
    std::vector<int> mMark; // per face: insertion stamp; positive in the cavity, negative outside
    // Dead face slots waiting for newFace, which keeps mFaces from growing with every cavity.
    std::vector<int> mFree;
    // For each point, the new face whose cavity edge starts there, with mEndOf holding the one
    // whose edge ends there. Old entries are not cleared; insert reads only those it has just
    // written.
    std::vector<int> mStartOf;
    std::vector<int> mEndOf;
    // Face made last, where the next walk begins; the Hilbert order makes it likely to be near the
    // next point.
    int mLast = 0;
    int mStamp = 0;

    struct BoundaryEdge {
        int a;
        int b;
        int outside;
        int outsideLink; // which link of the outside face points back into the cavity
    };
    // These three are working lists of insert, kept as members so that their memory is reused from
    // one point to the next.
    std::vector<int> mCavity;
    std::vector<int> mStack;
    std::vector<BoundaryEdge> mBoundary;

    void addSuperTriangle() {
        double minX = mPoints[0].X;
        double maxX = minX;
        double minY = mPoints[0].Y;
        double maxY = minY;
        for (const TPoint2D& p : mPoints) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        const double cx = 0.5 * (minX + maxX);
        const double cy = 0.5 * (minY + maxY);
        double d = std::max(maxX - minX, maxY - minY);
        // The corners keep the classic shape but lie 2^40 (about 10^12) extents away. A hull
        // triangle is lost only when a corner falls inside its circumcircle, that is when three
        // hull points deviate from a straight line by less than about extent / 10^13, below the
        // resolution of the coordinates themselves; exact predicates keep the far corners harmless
        // to the arithmetic.
        const double scale = std::max({std::fabs(cx), std::fabs(cy), 1.0});
        // Coincident or nearly coincident points would give a super triangle without usable size,
        // so the extent gets a floor relative to the coordinates. For a single point at (500000,
        // 4000000) scale is 4e6, d becomes 0.004 and far about 4.4e9.
        if (!(d > scale * 1e-9))
            d = scale * 1e-9;
        const double far = d * 1099511627776.0;
        // The corners go counter-clockwise, as the sign tests require, and surround the centre of
        // the points.
        mPoints.push_back(TPoint2D{cx - 2.0 * far, cy - far});
        mPoints.push_back(TPoint2D{cx + 2.0 * far, cy - far});
        mPoints.push_back(TPoint2D{cx, cy + 2.0 * far});

        // Every inserted point adds two faces to the one at the start, so 2 * mCount + 1 is the
        // final number and the vectors need not reallocate.
        const std::size_t expected = 2 * static_cast<std::size_t>(mCount) + 8;
        mFaces.reserve(expected);
        mAlive.reserve(expected);
        mMark.reserve(expected);
        mFaces.push_back(Face{{mCount, mCount + 1, mCount + 2}, {-1, -1, -1}});
        mAlive.push_back(1);
        mMark.push_back(0);
        mStartOf.assign(static_cast<std::size_t>(mCount) + 3, -1);
        mEndOf.assign(static_cast<std::size_t>(mCount) + 3, -1);
    }

    std::vector<int> insertionOrder() const {
        double minX = mPoints[0].X;
        double maxX = minX;
        double minY = mPoints[0].Y;
        double maxY = minY;
        // Runs over the first mCount points only; the far corners already stand behind them and
        // would squeeze all the real points into a few cells.
        for (int i = 0; i < mCount; ++i) {
            minX = std::min(minX, mPoints[i].X);
            maxX = std::max(maxX, mPoints[i].X);
            minY = std::min(minY, mPoints[i].Y);
            maxY = std::max(maxY, mPoints[i].Y);
        }
        constexpr int kOrder = 16;
        const double cells = static_cast<double>((1u << kOrder) - 1);
        // A span of 1 for points on a vertical or horizontal line avoids dividing by zero; all of
        // them then get cell 0 on that axis.
        const double spanX = maxX > minX ? maxX - minX : 1.0;
        const double spanY = maxY > minY ? maxY - minY : 1.0;
        std::vector<std::pair<std::uint64_t, int>> keys(static_cast<std::size_t>(mCount));
        for (int i = 0; i < mCount; ++i) {
            // Scales to 0..65535, so the largest coordinate still fits 16 bits. An offset of 50 in
            // a span of 200 gives 16383.75 and thus cell 16383.
            const auto qx = static_cast<std::uint32_t>((mPoints[i].X - minX) / spanX * cells);
            const auto qy = static_cast<std::uint32_t>((mPoints[i].Y - minY) / spanY * cells);
            keys[static_cast<std::size_t>(i)] = {hilbertIndex(qx, qy, kOrder), i};
        }
        // Equal keys are ordered by index, so among repeated points the one with the lowest index
        // is inserted first and is the one that appears in the triangles.
        std::sort(keys.begin(), keys.end());
        std::vector<int> order;
        order.reserve(keys.size());
        for (const auto& key : keys)
            order.push_back(key.second);
        return order;
    }

    // Walks from face to face, crossing an edge that has p strictly on its outer side, until no
    // such edge is left. The face returned holds p inside or on its border.
    int locate(const TPoint2D& p) const {
        int face = mLast;
        int turn = 0;
        for (;;) {
            const Face& f = mFaces[static_cast<std::size_t>(face)];
            bool moved = false;
            // Starting at a rotating edge keeps the walk from cycling on degenerate layouts.
            for (int k = 0; k < 3; ++k) {
                const int e = (k + turn) % 3;
                const TPoint2D& a = mPoints[static_cast<std::size_t>(f.v[(e + 1) % 3])];
                const TPoint2D& b = mPoints[static_cast<std::size_t>(f.v[(e + 2) % 3])];
                // Edge e runs from corner e + 1 to corner e + 2, opposite corner e, to match the
                // numbering of n. The strict test makes a point on an edge stay where it is.
                if (orient(a, b, p) < 0.0 && f.n[e] >= 0) {
                    face = f.n[e];
                    moved = true;
                    break;
                }
            }
            if (!moved)
                return face;
            turn = (turn + 1) % 3;
        }
    }

    // Strict, so a point exactly on the circumcircle leaves the face alone. For four corners of a
    // square the diagonal already there is kept.
    bool conflicts(int face, const TPoint2D& p) const {
        const Face& f = mFaces[static_cast<std::size_t>(face)];
        return inCircle(mPoints[static_cast<std::size_t>(f.v[0])], mPoints[static_cast<std::size_t>(f.v[1])],
                        mPoints[static_cast<std::size_t>(f.v[2])], p) > 0.0;
    }

    // May enlarge mFaces, so a reference to a Face must not be held across this call. A reused
    // slot keeps its old contents and mark; the caller fills in the face.
    int newFace() {
        if (!mFree.empty()) {
            const int f = mFree.back();
            mFree.pop_back();
            mAlive[static_cast<std::size_t>(f)] = 1;
            return f;
        }
        mFaces.push_back(Face{});
        mAlive.push_back(1);
        mMark.push_back(0);
        return static_cast<int>(mFaces.size()) - 1;
    }

    // Adds one point: find its face, collect the cavity around it, remove those faces and join the
    // point to each edge of the hole. The order matters, because the hole's edges and links are
    // read from faces whose slots are then reused.
    void insert(int index) {
        const TPoint2D& p = mPoints[static_cast<std::size_t>(index)];
        const int start = locate(p);
        const Face& located = mFaces[static_cast<std::size_t>(start)];
        // A repeated point lies on a corner of the face the walk ends in, so these three
        // comparisons are enough to find it. Nothing has been changed yet when the function
        // returns here.
        for (int corner : located.v) {
            if (mPoints[static_cast<std::size_t>(corner)] == p)
                return; // a repeated point: the earlier one stands for both
        }

        // A new stamp makes all marks of earlier insertions invalid at once, without clearing
        // mMark.
        ++mStamp;
        mCavity.clear();
        mBoundary.clear();
        mStack.clear();
        // The located face joins the cavity untested, because it contains p and so its
        // circumcircle does too.
        mMark[static_cast<std::size_t>(start)] = mStamp;
        mStack.push_back(start);
        while (!mStack.empty()) {
            const int face = mStack.back();
            mStack.pop_back();
            mCavity.push_back(face);
            for (int k = 0; k < 3; ++k) {
                const Face& f = mFaces[static_cast<std::size_t>(face)];
                const int neighbour = f.n[k];
                bool outside = neighbour < 0;
                if (!outside) {
                    int& mark = mMark[static_cast<std::size_t>(neighbour)];
                    if (mark == mStamp)
                        continue;
                    // A neighbour reached a second time over another edge has its verdict in the
                    // mark already, which saves the circle test. Each edge it shares with the
                    // cavity is still recorded.
                    if (mark != -mStamp) {
                        if (conflicts(neighbour, p)) {
                            mark = mStamp;
                            mStack.push_back(neighbour);
                            continue;
                        }
                        mark = -mStamp;
                    }
                    outside = true;
                }
                // The link is found now, before cavity slots are reused for the new faces (a reused
                // slot number would otherwise be mistaken for a cavity face).
                int link = -1;
                if (neighbour >= 0) {
                    const Face& out = mFaces[static_cast<std::size_t>(neighbour)];
                    link = out.n[0] == face ? 0 : (out.n[1] == face ? 1 : 2);
                }
                // The edge keeps the direction it has in the cavity face, so the cavity lies on
                // its left and a new face with p as third corner is counter-clockwise.
                mBoundary.push_back(BoundaryEdge{f.v[(k + 1) % 3], f.v[(k + 2) % 3], neighbour, link});
            }
        }

        for (int face : mCavity) {
            mAlive[static_cast<std::size_t>(face)] = 0;
            mFree.push_back(face);
        }
        for (const BoundaryEdge& edge : mBoundary) {
            const int face = newFace();
            // The new point is corner 2, so the face beyond the old edge is neighbour 2. The other
            // two links wait until all new faces exist.
            mFaces[static_cast<std::size_t>(face)] = Face{{edge.a, edge.b, index}, {-1, -1, edge.outside}};
            if (edge.outside >= 0)
                mFaces[static_cast<std::size_t>(edge.outside)].n[static_cast<std::size_t>(edge.outsideLink)] =
                    face;
            mStartOf[static_cast<std::size_t>(edge.a)] = face;
            mEndOf[static_cast<std::size_t>(edge.b)] = face;
        }
        // The edges form a closed ring around p. For a face (a, b, p) the side b-p is shared with
        // the face whose edge starts at b, and the side p-a with the one whose edge ends at a.
        for (const BoundaryEdge& edge : mBoundary) {
            const int face = mStartOf[static_cast<std::size_t>(edge.a)];
            Face& f = mFaces[static_cast<std::size_t>(face)];
            f.n[0] = mStartOf[static_cast<std::size_t>(edge.b)];
            f.n[1] = mEndOf[static_cast<std::size_t>(edge.a)];
            mLast = face;
        }
    }
};

// Squared distance from p to the segment a-b, the projection limited to the segment.
double segmentDistanceSq(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double lengthSq = dx * dx + dy * dy;
    double t = 0.0;
    // A segment without length keeps t = 0, so the distance is measured to its single point.
    if (lengthSq > 0.0) {
        t = ((px - ax) * dx + (py - ay) * dy) / lengthSq;
        t = std::clamp(t, 0.0, 1.0);
    }
    const double qx = ax + t * dx - px;
    const double qy = ay + t * dy - py;
    return qx * qx + qy * qy;
}

} // namespace

// The triangles hold indexes into points and have counter-clockwise corners. One or two points, or
// points all on one line, give an empty list, because every face then still touches a super
// triangle corner.
std::vector<TTriangle> Triangulate(std::span<const TPoint2D> points) {
    if (points.empty())
        throw plat::Error(QStringLiteral("Point array is empty"));
    for (const TPoint2D& p : points) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            throw plat::Error(QStringLiteral("Point array holds a coordinate that is not a number"));
        // The far super triangle raised to the fourth power must stay within double range.
        if (std::fabs(p.X) > 1e50 || std::fabs(p.Y) > 1e50)
            throw plat::Error(QStringLiteral("Point array holds a coordinate too large to triangulate"));
    }
    // Faces are numbered with int and there are about two for every point; a quarter of the int
    // range leaves room for them.
    if (points.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 4))
        throw plat::Error(QStringLiteral("Point array is too large to triangulate"));
    DelaunayBuilder builder(points);
    return builder.run();
}

namespace {

// The coordinates of the single- and double-precision point records alike.
double pointX(const TPoint3D& p) {
    // Overloads chosen by record type, which let the templates below work on both sets of field
    // names.
    return p.X;
}
double pointY(const TPoint3D& p) {
    return p.Y;
}
double pointZ(const TPoint3D& p) {
    return p.Z;
}
double pointX(const TPoint& p) {
    return p.X_vert;
}
double pointY(const TPoint& p) {
    return p.Y_vert;
}
double pointZ(const TPoint& p) {
    return p.Z_vert;
}

// Least-squares fit of z = A * x + B * y + C. The outputs are written only when it returns true.
// Heights 0, 2 and 3 at (0,0), (1,0) and (0,1), followed by any fourth entry, give A = 2, B = 3, C
// = 0.
template <class Point> bool fitPlaneOf(std::span<const Point> points, double& A, double& B, double& C) {
    if (points.size() < 4)
        return false;
    // The last entry takes no part in the fit, which is why four are needed to have the three
    // points that a plane requires.
    const std::size_t used = points.size() - 1;
    double meanX = 0.0;
    double meanY = 0.0;
    double meanZ = 0.0;
    for (std::size_t i = 0; i < used; ++i) {
        meanX += pointX(points[i]);
        meanY += pointY(points[i]);
        meanZ += pointZ(points[i]);
    }
    const double count = static_cast<double>(used);
    meanX /= count;
    meanY /= count;
    meanZ /= count;
    // About the mean the normal equations decouple from the constant term, which keeps their
    // conditioning independent of where the points lie (state-plane and UTM coordinates).
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
    double sxz = 0.0;
    double syz = 0.0;
    for (std::size_t i = 0; i < used; ++i) {
        const double x = pointX(points[i]) - meanX;
        const double y = pointY(points[i]) - meanY;
        const double z = pointZ(points[i]) - meanZ;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
        sxz += x * z;
        syz += y * z;
    }
    const double det = sxx * syy - sxy * sxy;
    // Singular (collinear or coincident points) when the determinant vanishes relative to its
    // terms; a relative test works for any coordinate scale.
    if (!(sxx > 0.0) || !(syy > 0.0) || !(det > 1e-12 * sxx * syy) || !std::isfinite(det))
        return false;
    // Cramer's rule on the two equations sxx * a + sxy * b = sxz and sxy * a + syy * b = syz.
    const double a = (sxz * syy - syz * sxy) / det;
    const double b = (syz * sxx - sxz * sxy) / det;
    A = a;
    B = b;
    // Moves the plane back from the mean to the original origin.
    C = meanZ - a * meanX - b * meanY;
    return true;
}

// Uses the first triangle with area that contains (x, y), or else the nearest one. Outside all
// triangles the height is therefore extrapolated on the nearest triangle's plane. Returns false,
// leaving z alone, only for an empty list.
template <class Triangle>
bool interpolateOn(std::span<const Triangle> triangles, double x, double y, double& z) {
    if (triangles.empty())
        return false;
    double best = std::numeric_limits<double>::infinity();
    std::size_t bestIndex = 0;
    bool bestDegenerate = false;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        const double ax = pointX(t.P1), ay = pointY(t.P1), bx = pointX(t.P2), by = pointY(t.P2),
                     cx = pointX(t.P3), cy = pointY(t.P3);
        // Twice the signed area; 0 means the corners lie on one line, and the same value later
        // divides the weights.
        const double h = (by - cy) * (ax - cx) + (ay - cy) * (cx - bx);
        const bool degenerate = h == 0.0;
        if (!degenerate) {
            auto area2 = [](double px, double py, double qx, double qy, double rx, double ry) {
                return (px - rx) * (qy - ry) - (qx - rx) * (py - ry);
            };
            const double s1 = area2(x, y, ax, ay, bx, by);
            const double s2 = area2(x, y, bx, by, cx, cy);
            const double s3 = area2(x, y, cx, cy, ax, ay);
            // Accepts both corner directions. A point on the edge of a clockwise triangle fails
            // this test and is picked up by the distance search instead.
            const bool inside = (s1 >= 0.0 && s2 >= 0.0 && s3 >= 0.0) || (s1 < 0.0 && s2 < 0.0 && s3 < 0.0);
            if (inside) {
                best = 0.0;
                bestIndex = i;
                bestDegenerate = false;
                break;
            }
        }
        const double distance =
            std::min({segmentDistanceSq(x, y, ax, ay, bx, by), segmentDistanceSq(x, y, bx, by, cx, cy),
                      segmentDistanceSq(x, y, cx, cy, ax, ay)});
        // On equal distances the earlier triangle stays. A triangle further on that contains the
        // point still replaces it, as the containment test comes first.
        if (distance < best) {
            best = distance;
            bestIndex = i;
            bestDegenerate = degenerate;
        }
    }
    const Triangle& t = triangles[bestIndex];
    if (bestDegenerate) {
        // A triangle without area has no plane: take its nearest corner's elevation.
        const std::array<const std::remove_cvref_t<decltype(t.P1)>*, 3> corners{&t.P1, &t.P2, &t.P3};
        double nearest = std::numeric_limits<double>::infinity();
        for (const auto* c : corners) {
            const double d = (pointX(*c) - x) * (pointX(*c) - x) + (pointY(*c) - y) * (pointY(*c) - y);
            if (d < nearest) {
                nearest = d;
                z = pointZ(*c);
            }
        }
        return true;
    }
    const double ax = pointX(t.P1), ay = pointY(t.P1), bx = pointX(t.P2), by = pointY(t.P2),
                 cx = pointX(t.P3), cy = pointY(t.P3);
    const double h = (by - cy) * (ax - cx) + (ay - cy) * (cx - bx);
    // Barycentric weights; the third is 1 - wA - wB. For corners (0,0), (10,0), (0,10) with
    // heights 100, 110, 120 and the point (2,3), h is 100, the weights are 0.5, 0.2 and 0.3, and z
    // is 108. Outside the triangle a weight turns negative, which continues the plane.
    const double wA = ((by - cy) * (x - cx) + (cx - bx) * (y - cy)) / h;
    const double wB = ((cy - ay) * (x - cx) + (ax - cx) * (y - cy)) / h;
    z = wA * pointZ(t.P1) + wB * pointZ(t.P2) + (1.0 - wA - wB) * pointZ(t.P3);
    return true;
}

} // namespace

bool FitPlane(std::span<const TPoint3D> points, double& A, double& B, double& C) {
    return fitPlaneOf(points, A, B, C);
}

bool FitPlane(std::span<const TPoint> points, double& A, double& B, double& C) {
    return fitPlaneOf(points, A, B, C);
}

bool InterpolateOnTriangles(std::span<const TTrianglePts> triangles, double x, double y, double& z) {
    return interpolateOn(triangles, x, y, z);
}

bool InterpolateOnTriangles(std::span<const TrianglePoints> triangles, double x, double y, double& z) {
    return interpolateOn(triangles, x, y, z);
}

double DistanceToSegment(const TPoint2D& P, const TPoint2D& A, const TPoint2D& B) {
    const double dx = B.X - A.X;
    const double dy = B.Y - A.Y;
    const double lengthSq = dx * dx + dy * dy;
    // Without a direction to project on, the distance to A is the answer; this also avoids
    // dividing by zero.
    if (lengthSq == 0.0)
        return std::hypot(P.X - A.X, P.Y - A.Y);
    double t = ((P.X - A.X) * dx + (P.Y - A.Y) * dy) / lengthSq;
    // Very large coordinates can overflow to infinity over infinity. The check has to precede the
    // clamp, which would pass a NaN through.
    if (std::isnan(t))
        t = 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(P.X - (A.X + t * dx), P.Y - (A.Y + t * dy));
}

// The angle is in radians, counter-clockwise when Y points up: (2,1) turned by pi/2 around (1,1)
// becomes (1,2).
TPoint2D RotatePoint2D(const TPoint2D& centre, const TPoint2D& point, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double dx = point.X - centre.X;
    const double dy = point.Y - centre.Y;
    return TPoint2D{centre.X + c * dx - s * dy, centre.Y + s * dx + c * dy};
}

// Counter-clockwise angle from A to B in radians, from 0 up to but not including 2 pi. The order
// counts: from (0,1) to (1,0), cross is -1 and dot 0, so atan2 gives -pi/2 and the result is 3
// pi/2.
double VectorAngle2D(const TPoint2D& A, const TPoint2D& B) {
    const double cross = A.X * B.Y - A.Y * B.X;
    const double dot = A.X * B.X + A.Y * B.Y;
    double angle = std::atan2(cross, dot);
    if (angle < 0.0)
        angle += 2.0 * std::numbers::pi;
    // A tiny negative angle plus 2 pi rounds to 2 pi itself, which lies outside the range.
    if (angle >= 2.0 * std::numbers::pi)
        angle = 0.0;
    return angle;
}

// Swapping A and B reverses the result. The fourth member is set to 0.
TVector3D CrossProduct3D(const TVector3D& A, const TVector3D& B) {
    return TVector3D{A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X, 0.0f};
}

// Cosine of the angle between the vectors, not the angle itself. The members are widened to double
// before multiplying, which keeps digits in the sums. Both vectors need a length above zero, since
// the lengths form the divisor.
double VectorAngleCos(const TVector3D& A, const TVector3D& B) {
    const double dot = double(A.X) * B.X + double(A.Y) * B.Y + double(A.Z) * B.Z;
    const double lengthA = std::sqrt(double(A.X) * A.X + double(A.Y) * A.Y + double(A.Z) * A.Z);
    const double lengthB = std::sqrt(double(B.X) * B.X + double(B.Y) * B.Y + double(B.Z) * B.Z);
    return dot / (lengthA * lengthB);
}

} // namespace kelb
