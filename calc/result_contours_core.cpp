// The contour maps of final results as data.
#include "calc/result_contours_core.h"

#include "app/db_names.h"
#include "app/kelb_types.h"
#include "app/rounding_noise.h"
#include "platform/contour/contour_levels.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "platform/format/display_text.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <queue>
#include <utility>

namespace kelb {

namespace {

namespace GPD = kelb::schema::GRID_POINT_DETAILS;
namespace SP = kelb::schema::SCAT_POINTS;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

struct MapQuantity {
    const char* item;
    const char* title;
    bool lengthUnit; // the title ends with the length caption
    const char* column;
};

constexpr MapQuantity kGridQuantities[] = {
    {"Subsidence", "Subsidence", true, GPD::GPD_SU},
    {"Horizontal Displacement, Vx", "Horizontal Displacement X", true, GPD::GPD_VX},
    {"Horizontal Displacement, Vy", "Horizontal Displacement Y", true, GPD::GPD_VY},
    {"Horiz. Displacement (max), Vm", "Horizontal Displacement (Max)", true, GPD::GPD_VM},
    {"Slope, Tx", "Slope X (%)", false, GPD::GPD_TX},
    {"Slope, Ty", "Slope Y (%)", false, GPD::GPD_TY},
    {"Slope (max), Tm", "Slope (Max) (%)", false, GPD::GPD_TM},
    {"Horizontal Strain, Ex", "Horizontal Strain X (1/1000)", false, GPD::GPD_EX},
    {"Horizontal Strain, Ey", "Horizontal Strain Y (1/1000)", false, GPD::GPD_EY},
};

constexpr MapQuantity kScatQuantities[] = {
    {"Subsidence", "Subsidence", true, SP::SP_SU},
    {"Horiz Displacement, Vx", "Horizontal Displacement X", true, SP::SP_VX},
    {"Horizl Displacement, Vy", "Horizontal Displacement Y", true, SP::SP_VY},
    {"Horizl Displacement (max), Vm", "Horizontal Displacement (Max)", true, SP::SP_VM},
    {"Horiz Displacem. (corrected), VxSl", "Horizontal Displacement X (Slope Corrected)", true,
     SP::SP_VX_SLOPE},
    {"Horiz Displacem. (corrected), VySl", "Horizontal Displacement Y (Slope Corrected)", true,
     SP::SP_VY_SLOPE},
    {"Horiz Displacem. (corr., max), VmSl", "Horizontal Displacement (Max) (Slope Corrected)", true,
     SP::SP_VM_SLOPE},
    {"Slope, Tx", "Slope X (%)", false, SP::SP_TX},
    {"Slope, Ty", "Slope Y (%)", false, SP::SP_TY},
    {"Slope (max), Tm", "Slope (Max) (%)", false, SP::SP_TM},
    {"Horizontal Strain, Ex", "Horizontal Strain X (1/1000)", false, SP::SP_EX},
    {"Horizontal Strain, Ey", "Horizontal Strain Y (1/1000)", false, SP::SP_EY},
};

template <std::size_t N> const MapQuantity* at(const MapQuantity (&list)[N], int index) {
    return index >= 0 && index < int(N) ? &list[index] : nullptr;
}

template <std::size_t N> QStringList items(const MapQuantity (&list)[N]) {
    QStringList out;
    for (const MapQuantity& q : list)
        out << s(q.item);
    return out;
}

QString title(const MapQuantity* q, const QString& u) {
    return q ? s(q->title) + (q->lengthUnit ? u : QString()) : QString();
}

void reportLoaded(plat::Feedback* feedback, int count, const QString& text) {
    if (feedback)
        feedback->setProgressText(text + QString::number(count));
}

// The values as the map shows them (rounding noise as 0), and their range.
void finishRange(ContourPoints& p) {
    if (p.z.empty())
        return;
    const double largest = LargestMagnitude(p.z);
    for (double& v : p.z)
        v = NoiseFree(v, largest);
    p.minimum = std::numeric_limits<double>::infinity();
    p.maximum = -p.minimum;
    for (double v : p.z) {
        p.minimum = std::min(p.minimum, v);
        p.maximum = std::max(p.maximum, v);
    }
}

double parseLevel(const QString& text) {
    double v = 0.0;
    if (!plat::format::tryStrToFloat(text, &v))
        throw plat::Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

QString fixed(double v, int decimals) {
    return plat::format::format(u"%.*f", {decimals, v});
}

// A level's line that runs along an edge of two nodes exactly at the level is a contour only where
// the values fall below the level on one side of the edge and rise above it on the other. At the
// rim of a flat area at the level (the far field of a quantity, all 0 once its rounding noise is
// read as 0) the contourer, which counts a value at a level as above it, would draw one around
// every region below the level: those pieces are left out.
void dropFlatRims(plat::contour::ContourSet& set, const plat::contour::TriangleMesh& mesh) {
    if (mesh.x.empty())
        return;
    const auto [xmin, xmax] = std::minmax_element(mesh.x.begin(), mesh.x.end());
    const auto [ymin, ymax] = std::minmax_element(mesh.y.begin(), mesh.y.end());
    const double tolerance = 1e-9 * std::max({*xmax - *xmin, *ymax - *ymin, 1.0});
    // The corner by value: a lambda cannot capture the bindings themselves under clang 14.
    const double x0 = *xmin, y0 = *ymin;
    const auto spot = [&](double x, double y) {
        return qMakePair(std::llround((x - x0) / tolerance), std::llround((y - y0) / tolerance));
    };
    const auto edgeKey = [&](int a, int b) {
        return qint64(std::min(a, b)) * qint64(mesh.z.size()) + std::max(a, b);
    };
    for (plat::contour::LevelLines& level : set.lines) {
        const double at = level.level;
        QHash<QPair<qint64, qint64>, int> nodes; // the nodes exactly at the level, by position
        for (std::size_t i = 0; i < mesh.z.size(); ++i)
            if (mesh.z[i] == at)
                nodes.insert(spot(mesh.x[i], mesh.y[i]), int(i));
        if (nodes.isEmpty())
            continue;
        struct Sides {
            bool below = false, above = false;
        };
        QHash<qint64, Sides> flatEdges;
        for (const auto& t : mesh.triangles)
            for (int k = 0; k < 3; ++k) {
                const int a = t[k], b = t[(k + 1) % 3], c = t[(k + 2) % 3];
                if (mesh.z[a] != at || mesh.z[b] != at)
                    continue;
                Sides& sides = flatEdges[edgeKey(a, b)];
                sides.below = sides.below || mesh.z[c] < at;
                sides.above = sides.above || mesh.z[c] > at;
            }
        const auto onRim = [&](const QPointF& p, const QPointF& q) {
            const int a = nodes.value(spot(p.x(), p.y()), -1), b = nodes.value(spot(q.x(), q.y()), -1);
            if (a < 0 || b < 0)
                return false;
            const auto it = flatEdges.constFind(edgeKey(a, b));
            return it != flatEdges.constEnd() && !(it->below && it->above);
        };
        std::vector<plat::contour::Polyline> kept;
        const auto keep = [&](QList<QPointF>& run) {
            for (const QPointF& p : run)
                if (p != run.front()) {
                    kept.push_back({run, false});
                    break;
                }
            run.clear();
        };
        for (plat::contour::Polyline& line : level.polylines) {
            const QList<QPointF>& p = line.points;
            const int n = int(p.size());
            const int segments = line.closed ? n : n - 1;
            int rim = -1;
            for (int i = 0; i < segments && rim < 0; ++i)
                if (onRim(p[i], p[(i + 1) % n]))
                    rim = i;
            if (rim < 0) {
                kept.push_back(std::move(line));
                continue;
            }
            // An open walk that starts after a rim piece (a closed line goes once round), split at
            // every rim piece.
            const int first = line.closed ? rim + 1 : 0;
            QList<QPointF> run;
            for (int k = 0; k < n; ++k) {
                const QPointF& here = p[(first + k) % n];
                if (!run.isEmpty() && onRim(run.back(), here))
                    keep(run);
                run.push_back(here);
            }
            keep(run);
        }
        level.polylines = std::move(kept);
    }
}

// An area of values that read 0 at the map's decimals looks flat at 0, but holds what is left of
// the values on either side: tails far below the last decimal, or exact zeros where they have run
// out. Contoured as they are, the bands would change at 0 wherever those remainders happen to
// change sign or run out, along the cells and with no line of a sign change. Each such node takes
// instead the side of 0 of the values that do not read 0 nearest to it (by way of the area): an
// area next to values of one side only lies on that side, and one between values below and above
// 0 changes side, and draws its line at 0, midway between them. The values stay within a quarter
// of the last decimal and within half of the level nearest 0, so they still read 0 and reach no
// other level; an area next to no such value stays at 0.
std::vector<double> settleValuesThatReadZero(const plat::contour::TriangleMesh& mesh, int decimals,
                                             const std::vector<double>& levels) {
    std::vector<double> z = mesh.z;
    const std::size_t n = z.size();
    std::vector<char> zero(n, 0);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        zero[i] = plat::format::readsAsZero(z[i], decimals) ? 1 : 0;
        any = any || zero[i];
    }
    if (!any)
        return z;
    double size = 0.25 * std::pow(10.0, -std::max(decimals, 0));
    for (const double level : levels)
        if (level != 0.0 && std::isfinite(level))
            size = std::min(size, 0.5 * std::abs(level));
    std::vector<std::vector<int>> neighbours(n);
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k) {
            neighbours[std::size_t(t[k])].push_back(t[(k + 1) % 3]);
            neighbours[std::size_t(t[(k + 1) % 3])].push_back(t[k]);
        }
    // The straight distance of every node of the areas to the nearest value on one side of 0 that
    // can be reached through them: each node passes on the nearest such value it knows of.
    const auto distances = [&](bool above) {
        std::vector<double> d(n, std::numeric_limits<double>::infinity());
        std::vector<int> nearest(n, -1);
        using Entry = std::pair<double, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        for (std::size_t i = 0; i < n; ++i)
            if (!zero[i] && (above ? z[i] > 0 : z[i] < 0)) {
                d[i] = 0.0;
                nearest[i] = int(i);
                queue.emplace(0.0, int(i));
            }
        while (!queue.empty()) {
            const auto [at, i] = queue.top();
            queue.pop();
            if (at > d[std::size_t(i)])
                continue;
            const auto from = std::size_t(nearest[std::size_t(i)]);
            for (const int j : neighbours[std::size_t(i)]) {
                const auto k = std::size_t(j);
                if (!zero[k])
                    continue;
                const double to = std::hypot(mesh.x[k] - mesh.x[from], mesh.y[k] - mesh.y[from]);
                if (to < d[k]) {
                    d[k] = to;
                    nearest[k] = int(from);
                    queue.emplace(to, j);
                }
            }
        }
        return d;
    };
    const std::vector<double> toAbove = distances(true), toBelow = distances(false);
    for (std::size_t i = 0; i < n; ++i) {
        if (!zero[i])
            continue;
        const double a = toAbove[i], b = toBelow[i];
        if (std::isinf(a) && std::isinf(b))
            z[i] = 0.0;
        else if (std::isinf(a))
            z[i] = -size;
        else if (std::isinf(b))
            z[i] = size;
        else
            z[i] = size * (b - a) / (a + b);
    }
    return z;
}

} // namespace

QStringList GridContourItems() {
    return items(kGridQuantities);
}
QStringList ScatContourItems() {
    return items(kScatQuantities);
}
QString GridContourTitle(int index, const QString& u) {
    return title(at(kGridQuantities, index), u);
}
QString ScatContourTitle(int index, const QString& u) {
    return title(at(kScatQuantities, index), u);
}
QString GridContourColumn(int index) {
    const MapQuantity* q = at(kGridQuantities, index);
    return q ? s(q->column) : QString();
}
QString ScatContourColumn(int index) {
    const MapQuantity* q = at(kScatQuantities, index);
    return q ? s(q->column) : QString();
}

std::optional<QString> GridContourRefusal(int nodeCount) {
    if (nodeCount > 64000)
        return s(kGridTooLargeMessage);
    return std::nullopt;
}

std::optional<QString> ScatContourRefusal(int pointCount) {
    if (pointCount <= 2)
        return s("More points needed for contouring");
    if (pointCount > 64000)
        return s("There are more than 64000 points in this dataset and it is too large to be contoured by "
                 "this tool.");
    if (pointCount > 10000)
        return s("There are more than 10000 points in this dataset. The contouring tool may freeze.");
    return std::nullopt;
}

ContourPoints LoadGridContourPoints(plat::db::Transaction& transaction, int gridId, int index,
                                    plat::Feedback* feedback) {
    const QString column = GridContourColumn(index);
    if (column.isEmpty())
        throw plat::Error(QStringLiteral("Invalid deformation index %1").arg(index));
    return LoadGridColumnPoints(transaction, gridId, column, feedback);
}

ContourPoints LoadGridColumnPoints(plat::db::Transaction& transaction, int gridId, const QString& column,
                                   plat::Feedback* feedback, const QString& loadedText) {
    plat::db::Query q(&transaction);
    const QString row = s(GPD::GPD_ROW), col = s(GPD::GPD_COL);
    q.setSql(QStringLiteral("select %1, %2, %3, %4, %5 from %6 where %7 = :GP_ID order by %3, %4")
                 .arg(s(GPD::GPD_X), s(GPD::GPD_Y), row, col, column, s(GPD::kTable), s(GPD::GPD_GP_ID)));
    q.param(s("GP_ID")).setInteger(gridId);
    q.open();
    ContourPoints p;
    QHash<qint64, int> byNode; // (row, col) -> point index
    for (; !q.eof(); q.next()) {
        ++p.loaded;
        if (p.loaded % 1000 == 0)
            reportLoaded(feedback, p.loaded, loadedText);
        if (q.field(column).isNull() || q.field(row).isNull() || q.field(col).isNull())
            continue;
        const qint64 key = (qint64(q.field(row).asInteger()) << 32) + q.field(col).asInteger();
        byNode.insert(key, int(p.x.size()));
        p.x.push_back(q.field(s(GPD::GPD_X)).asDouble());
        p.y.push_back(q.field(s(GPD::GPD_Y)).asDouble());
        p.z.push_back(q.field(column).asDouble());
    }
    q.close();
    reportLoaded(feedback, p.loaded, loadedText);
    finishRange(p);
    p.mesh.x = p.x;
    p.mesh.y = p.y;
    p.mesh.z = p.z;
    auto node = [&](qint64 row, qint64 col) { return byNode.value((row << 32) + col, -1); };
    for (auto it = byNode.cbegin(); it != byNode.cend(); ++it) {
        const qint64 row = it.key() >> 32;
        const qint64 col = it.key() & 0xffffffff;
        const int a = it.value(), b = node(row, col + 1), c = node(row + 1, col + 1), d = node(row + 1, col);
        const int present = (b >= 0) + (c >= 0) + (d >= 0);
        if (present == 3) {
            p.mesh.triangles.push_back({a, b, c});
            p.mesh.triangles.push_back({a, c, d});
        } else if (present == 2) {
            // Three present corners still cover the triangle they span.
            if (b < 0)
                p.mesh.triangles.push_back({a, c, d});
            else if (c < 0)
                p.mesh.triangles.push_back({a, b, d});
            else
                p.mesh.triangles.push_back({a, b, c});
        }
    }
    // A cell whose lower-left node is missing can still hold the triangle of its other three.
    for (auto it = byNode.cbegin(); it != byNode.cend(); ++it) {
        const qint64 row = it.key() >> 32;
        const qint64 col = it.key() & 0xffffffff;
        // `it` is the upper-right corner of a cell without its lower-left node.
        if (node(row - 1, col - 1) >= 0)
            continue;
        const int b = node(row - 1, col), d = node(row, col - 1);
        if (b >= 0 && d >= 0)
            p.mesh.triangles.push_back({b, it.value(), d});
    }
    return p;
}

std::optional<QString> ContourMeshRefusal(const ContourPoints& points) {
    if (points.z.empty())
        return s("There are no calculated values of this quantity to contour.");
    if (points.z.size() < 3)
        return s("More points needed for contouring");
    if (points.mesh.triangles.empty())
        return PointsOnOneLineText();
    return std::nullopt;
}

QString PointsOnOneLineText() {
    return s("The points lie on one line and cannot be contoured.");
}

plat::contour::TriangleMesh TriangulatedMesh(const std::vector<double>& x, const std::vector<double>& y,
                                             const std::vector<double>& z) {
    plat::contour::TriangleMesh mesh;
    mesh.x = x;
    mesh.y = y;
    mesh.z = z;
    if (x.size() < 3)
        return mesh;
    std::vector<TPoint2D> points(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        points[i] = TPoint2D{x[i], y[i]};
    const std::vector<TTriangle> triangles = Triangulate(points);
    mesh.triangles.reserve(triangles.size());
    for (const TTriangle& t : triangles)
        mesh.triangles.push_back({t.V1, t.V2, t.V3});
    return mesh;
}

ContourPoints LoadScatContourPoints(plat::db::Transaction& transaction, int scenarioId, int index,
                                    plat::Feedback* feedback) {
    const QString column = ScatContourColumn(index);
    if (column.isEmpty())
        throw plat::Error(QStringLiteral("Invalid deformation index %1").arg(index));
    return LoadScatColumnPoints(transaction, scenarioId, column, true, s(SP::SP_ORDER), feedback);
}

ContourPoints LoadScatColumnPoints(plat::db::Transaction& transaction, int scenarioId, const QString& column,
                                   bool activeOnly, const QString& order, plat::Feedback* feedback,
                                   const QString& loadedText) {
    plat::db::Query q(&transaction);
    q.setSql(QStringLiteral("select %1, %2, %3 from %4 where %5 = :SC_ID%6 order by %7")
                 .arg(s(SP::SP_X), s(SP::SP_Y), column, s(SP::kTable), s(SP::SP_SC_ID),
                      activeOnly ? QStringLiteral(" and %1 = 1").arg(s(SP::SP_ACTIVE_OPT)) : QString(),
                      order));
    q.param(s("SC_ID")).setInteger(scenarioId);
    q.open();
    ContourPoints p;
    for (; !q.eof(); q.next()) {
        ++p.loaded;
        if (p.loaded % 1000 == 0)
            reportLoaded(feedback, p.loaded, loadedText);
        // A point without value is left out: drawing it as 0 would invent zero contours.
        if (q.field(column).isNull())
            continue;
        p.x.push_back(q.field(s(SP::SP_X)).asDouble());
        p.y.push_back(q.field(s(SP::SP_Y)).asDouble());
        p.z.push_back(q.field(column).asDouble());
    }
    q.close();
    reportLoaded(feedback, p.loaded, loadedText);
    finishRange(p);
    p.mesh = TriangulatedMesh(p.x, p.y, p.z);
    return p;
}

LevelChoice ChooseLevels(const LevelBox& box, double minimum, double maximum, int editDecimals) {
    const auto f4 = [editDecimals](double v) { return fixed(v, editDecimals); };
    LevelChoice c;
    const double interval = (maximum - minimum) / 10.0;
    const std::vector<double> automatic = plat::contour::autoLevels(minimum, maximum, 11);
    if (box.autoLevels) {
        c.zmin = f4(minimum);
        c.zmax = f4(maximum);
        c.zInterval = f4(interval);
        c.levels = automatic;
        return c;
    }
    c.zmin = box.zmin.trimmed().isEmpty() ? f4(minimum) : box.zmin;
    c.zmax = box.zmax.trimmed().isEmpty() ? f4(maximum) : box.zmax;
    c.zInterval = box.zInterval.trimmed().isEmpty() ? f4(interval) : box.zInterval;
    const double from = parseLevel(c.zmin);
    const double to = parseLevel(c.zmax);
    if (to > from)
        c.levels = plat::contour::levelsByStep(from, to, parseLevel(c.zInterval));
    // A step that gives no level (zero or negative) keeps the automatic levels.
    if (c.levels.empty())
        c.levels = automatic;
    return c;
}

QString LevelValueFormat(const QString& decimalsText) {
    int d = 0;
    if (!plat::format::tryStrToInt(decimalsText.trimmed(), &d))
        return {};
    return s("##0.") + QString(std::abs(d), QLatin1Char('0'));
}

plat::contour::ContourSet ContourMap(const ContourPoints& points, const std::vector<double>& levels,
                                     int decimals) {
    if (points.mesh.triangles.empty())
        return {};
    plat::contour::TriangleMesh mesh = points.mesh;
    mesh.z = settleValuesThatReadZero(points.mesh, decimals, levels);
    const plat::contour::Contourer contourer(mesh);
    plat::contour::ContourSet set = contourer.contour(levels, true, true);
    dropFlatRims(set, mesh);
    // When no value lies above the highest level, what the band at or above it holds is the flat
    // area exactly at that level: the top of the data, not a band of its own. Filled in its own
    // colour it would trace, cell by cell, where rounding noise turned into zeros.
    double highest = -std::numeric_limits<double>::infinity();
    for (const double z : mesh.z)
        if (std::isfinite(z))
            highest = std::max(highest, z);
    if (set.bands.size() >= 2 && !levels.empty() && highest <= levels.back()) {
        std::vector<plat::contour::BandPolygon>& top = set.bands.back().polygons;
        std::vector<plat::contour::BandPolygon>& below = set.bands[set.bands.size() - 2].polygons;
        below.insert(below.end(), std::make_move_iterator(top.begin()), std::make_move_iterator(top.end()));
        top.clear();
    }
    return set;
}

} // namespace kelb
