// Contour lines and filled bands of a field sampled on a regular grid or on triangulated points.
#pragma once

#include <QList>
#include <QPointF>

#include <array>
#include <optional>
#include <vector>

namespace plat::contour {

/// A field sampled on the nodes of a regular grid.
/// Node (column c, row r), both counted from 0, lies at (xmin + c * xstep, ymin + r * ystep) and
/// its value is values[r * columns + c]: row 0 is the bottom row and the column varies fastest.
struct RegularGrid {
    int columns = 0;
    int rows = 0;
    double xmin = 0.0;
    double ymin = 0.0;
    double xstep = 1.0;
    double ystep = 1.0;
    /// columns * rows values; NaN marks a node without value.
    std::vector<double> values;
    /// Empty, or one flag per node (same order as values); non-zero marks a node without value.
    std::vector<unsigned char> missing;
};

/// A field sampled at scattered points joined into triangles (for instance a Delaunay
/// triangulation of the points). The triangles may be given in either winding.
struct TriangleMesh {
    std::vector<double> x;
    std::vector<double> y;
    /// One value per point; NaN marks a point without value.
    std::vector<double> z;
    /// Empty, or one flag per point; non-zero marks a point without value.
    std::vector<unsigned char> missing;
    /// Corner indices into x, y and z.
    std::vector<std::array<int, 3>> triangles;
};

/// A contour line: a chain of points. A closed line joins its last point back to its first; the
/// first point is not repeated at the end. Lines keep the higher values on their left.
struct Polyline {
    QList<QPointF> points;
    bool closed = false;
};

/// The lines of one contour level.
struct LevelLines {
    double level = 0.0;
    std::vector<Polyline> polylines;
};

/// One filled polygon: an outer ring (counterclockwise) and its holes (clockwise). Rings are not
/// closed by a repeated point.
struct BandPolygon {
    QList<QPointF> outer;
    std::vector<QList<QPointF>> holes;
};

/// The area whose values lie in [lower, upper). With n levels there are n + 1 bands: band 0 lies
/// below the first level (lower is -infinity), band n at or above the last (upper is +infinity).
struct Band {
    int index = 0;
    double lower = 0.0;
    double upper = 0.0;
    std::vector<BandPolygon> polygons;
};

/// Lines and bands of one set of levels.
struct ContourSet {
    /// The levels actually used: finite, ascending, without duplicates.
    std::vector<double> levels;
    /// One entry per level (empty when lines were not asked for).
    std::vector<LevelLines> lines;
    /// levels.size() + 1 entries (empty when bands were not asked for).
    std::vector<Band> bands;
};

/// Smallest and largest value of a field.
struct ValueRange {
    double minimum = 0.0;
    double maximum = 0.0;
};

/// Contours a field by marching triangles: each grid cell is split into two triangles along its
/// diagonal from the lower-left to the upper-right node; scattered points use the triangles given.
/// A triangle with a corner without value is left out, so no line or band crosses it. A node whose
/// value equals a level counts as lying above that level.
///
/// The topology (neighbours, outline) is built once in the constructor; lines and bands can then be
/// asked for any number of level sets.
/// \note The const members are thread safe.
class Contourer {
public:
    /// Throws plat::Error when the value or flag count does not match columns * rows.
    explicit Contourer(const RegularGrid& grid);
    /// Throws plat::Error when a triangle names a point that does not exist or the value or flag
    /// count does not match the point count. Triangles of zero area are ignored.
    explicit Contourer(const TriangleMesh& mesh);

    /// The lines of each level (levels are sorted, non-finite ones and duplicates dropped).
    std::vector<LevelLines> lines(const std::vector<double>& levels) const;
    /// The filled bands between the levels (see Band).
    std::vector<Band> bands(const std::vector<double>& levels) const;
    /// Lines and/or bands in one pass over the triangles.
    ContourSet contour(const std::vector<double>& levels, bool withLines, bool withBands) const;

    /// Range of the values of all nodes that have one; empty when none has.
    std::optional<ValueRange> valueRange() const;
    /// Number of triangles that take part (all corners with a value, non-zero area).
    int triangleCount() const { return static_cast<int>(mTriangles.size()); }
    /// Total area of the triangles that take part.
    double area() const;
    /// Smallest and largest coordinates of the nodes that have a value (for the map's extent), as
    /// {xmin, ymin, xmax, ymax}; empty when no node has one.
    std::optional<std::array<double, 4>> extent() const;

private:
    struct Trace;
    struct Loop {
        int firstEdge = 0;
        double zmin = 0.0;
        double zmax = 0.0;
    };

    void build(std::vector<std::array<int, 3>> triangles);
    void buildNeighbours();
    void buildOutline();
    std::vector<std::vector<Trace>> traceLevels(const std::vector<double>& levels) const;
    void traceLevel(double level, int stamp, const std::vector<int>& crossed, std::vector<int>& visited,
                    std::vector<Trace>& out) const;
    Band assembleBand(int index, const std::vector<double>& levels,
                      const std::vector<std::vector<Trace>>& traces) const;
    QPointF crossing(int a, int b, double level) const;

    std::vector<double> mX;
    std::vector<double> mY;
    std::vector<double> mZ;                     // NaN where a node has no value
    std::vector<std::array<int, 3>> mTriangles; // counterclockwise, all corners with a value
    std::vector<int> mNeighbour;    // per half-edge (3 * triangle + edge): opposite half-edge or -1
    std::vector<int> mOutlineEdges; // half-edges without a neighbour, interior on their left
    std::vector<int> mOutlineIndex; // per half-edge: its index in mOutlineEdges or -1
    std::vector<int> mOutlineNext;  // per outline edge: the next one along its loop
    std::vector<Loop> mLoops;
};

} // namespace plat::contour
