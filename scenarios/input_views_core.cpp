// The scenario editor's views of its input data: the elevation table, contour data and charts.
#include "scenarios/input_views_core.h"

#include "app/db_names.h"
#include "calc/result_charts_core.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/format/delphi_format.h"

#include <algorithm>

namespace kelb::input_views {

namespace {

namespace sc = kelb::schema;
namespace G = sc::GRID_POINTS;
namespace D = sc::GRID_POINT_DETAILS;
namespace SP = sc::SCAT_POINTS;
namespace SPD = sc::SCAT_POINTS_DYNAMIC;

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// Runs a query whose first column is a number and whose only parameter, at position 0, is the key.
// No row or a null result counts as 0.
qint64 count(plat::db::Transaction& transaction, const QString& sql, int key) {
    plat::db::Statement s(&transaction, sql);
    s.param(0).setInteger(key);
    s.open();
    const qint64 value = s.eof() || s.isNull(0) ? 0 : s.asInt64(0);
    s.close();
    return value;
}

} // namespace

// Reads the grid's size first, then places its nodes into a table of that size. An unknown grid
// leaves rows and columns at 0, which gives a single cell with "No".
GridTable readGridTable(plat::db::Transaction& transaction, int gridId, bool yminBottom) {
    GridTable t;
    {
        plat::db::Statement s(&transaction, QStringLiteral("select %1, %2, %3 from %4 where %5 = :GP_ID")
                                                .arg(n(G::GP_GRID_COLUMNS), n(G::GP_GRID_ROWS),
                                                     n(G::GP_DECIMALS), n(G::kTable), n(G::GP_ID)));
        s.param(QStringLiteral("GP_ID")).setInteger(gridId);
        s.open();
        if (!s.eof()) {
            // Null and negative sizes become 0, so the cell count computed below is at least 1.
            t.columns = s.isNull(0) ? 0 : int(std::max<qint64>(0, s.asInt64(0)));
            t.rows = s.isNull(1) ? 0 : int(std::max<qint64>(0, s.asInt64(1)));
            // Stored decimals outside the range are pulled in: 7 becomes 4 and -1 becomes 0.
            t.decimals = s.isNull(2) ? 0 : int(std::clamp<qint64>(s.asInt64(2), 0, 4));
        }
        s.close();
    }
    // The size must be final here, because the row length of t.columns + 1 is also the step from
    // one row to the next. With 3 columns and 2 rows there are 12 cells, and row 1, column 2 is at
    // 1 * 4 + 2 = 6.
    t.cells.assign(std::size_t(t.rows + 1) * std::size_t(t.columns + 1), QString());
    const auto at = [&](int row, int column) -> QString& {
        return t.cells[std::size_t(row) * std::size_t(t.columns + 1) + std::size_t(column)];
    };
    at(0, 0) = QStringLiteral("No");
    for (int c = 1; c <= t.columns; ++c)
        at(0, c) = QString::number(c);
    for (int r = 1; r <= t.rows; ++r)
        at(r, 0) = QString::number(r);
    // The position of a text comes from the node's own column and row, not from the order of
    // reading. Should two records name the same node, the one read later stays.
    plat::db::Statement s(&transaction,
                          QStringLiteral("select %1, %2, %3 from %4 where %5 = :GP_ID order by %1, %2")
                              .arg(n(D::GPD_COL), n(D::GPD_ROW), n(D::GPD_Z), n(D::kTable), n(D::GPD_GP_ID)));
    s.param(QStringLiteral("GP_ID")).setInteger(gridId);
    for (s.open(); !s.eof(); s.next()) {
        if (s.isNull(0) || s.isNull(1))
            continue;
        // Kept in 64 bits until the range test has passed, so a huge stored number can't wrap into
        // a valid index when it is cast to int.
        const qint64 col = s.asInt64(0), row = s.asInt64(1);
        // A node outside the grid's stored size has no cell (the table is never written past its end).
        if (col < 1 || col > t.columns || row < 1 || row > t.rows)
            continue;
        // Turns the rows upside down: with 5 rows, node row 1 goes to table row 5 and node row 5
        // to table row 1. Row 0 stays free for the column numbers, as the node's row is known to
        // lie between 1 and the row count.
        const int tableRow = yminBottom ? t.rows - int(row) + 1 : int(row);
        // The format takes its number of decimals from the first argument, so 12.5 is shown with
        // two places when the grid has 2 decimals.
        at(tableRow, int(col)) = s.isNull(2)
                                     ? QStringLiteral("N")
                                     : plat::format::format(u"%.*f", {qint64(t.decimals), s.asDouble(2)});
    }
    s.close();
    return t;
}

qint64 countGridNodes(plat::db::Transaction& transaction, int gridId) {
    return count(
        transaction,
        QStringLiteral("select count(*) from %1 where %2 = :GP_ID").arg(n(D::kTable), n(D::GPD_GP_ID)),
        gridId);
}

qint64 countScatPoints(plat::db::Transaction& transaction, int scenarioId) {
    return count(
        transaction,
        QStringLiteral("select count(*) from %1 where %2 = :SC_ID").arg(n(SP::kTable), n(SP::SP_SC_ID)),
        scenarioId);
}

std::optional<QString> gridContourRefusal(qint64 nodes) {
    // Exactly 64000 nodes still pass. There is no lower limit here; a grid with too few nodes for
    // a triangle is turned away in plotPrepared after loading.
    if (nodes > kMaxContourPoints)
        return QString::fromLatin1(kGridTooLargeMessage);
    return std::nullopt;
}

std::optional<QString> scatContourRefusal(qint64 points) {
    // The count includes points without an elevation, so passing doesn't promise a map: of 3
    // points with one elevation missing, 2 are left, and plotPrepared reports that after loading.
    if (points < 3)
        return QString::fromLatin1(kMsgMorePointsNeeded);
    if (points > kMaxContourPoints)
        return QString::fromLatin1(kMsgScatTooLarge);
    return std::nullopt;
}

ContourPoints loadGridElevations(plat::db::Transaction& transaction, int gridId, plat::Feedback* feedback) {
    return LoadGridColumnPoints(transaction, gridId, n(D::GPD_Z), feedback, QString::fromLatin1(kLoadedText));
}

ContourPoints loadScatElevations(plat::db::Transaction& transaction, int scenarioId,
                                 plat::Feedback* feedback) {
    // The sort order is passed as a ready SQL column list, X before Y.
    return LoadScatColumnPoints(transaction, scenarioId, n(SP::SP_Z), false,
                                n(SP::SP_X) + QStringLiteral(", ") + n(SP::SP_Y), feedback,
                                QString::fromLatin1(kLoadedText));
}

LevelChoice chooseInputLevels(const LevelBox& box, double minimum, double maximum) {
    return ChooseLevels(box, minimum, maximum, 2);
}

// Reads the points into three lists of equal length, turns the whole path into distances, and only
// then drops the points without a measured value.
ChartContent profileChart(plat::db::Transaction& transaction, int scenarioId, const QString& u) {
    ChartContent c;
    c.title = {QStringLiteral("Measured Subsidence Movements")};
    c.leftTitle = QStringLiteral("Subsidence") + u;
    c.bottomTitle = QStringLiteral("Horizontal Distance Along Profile") + u;
    c.legendVisible = false;
    c.valueDecimals = kMeasuredValueDecimals;
    ChartSeries series;
    // Takes the chart's title, which therefore has to be set before.
    series.title = c.title.front();
    series.penWidth = 3;
    series.pointMarkers = true;
    // The order of the rows decides the distances, since each one is measured from the point
    // before; another sort order would change the curve, not just the sequence of its labels.
    plat::db::Statement s(&transaction,
                          QStringLiteral("select %1, %2, %3, %4 from %5 where %6 = :SC_ID and %7 = 1 "
                                         "order by %8, %4")
                              .arg(n(SP::SP_X), n(SP::SP_Y), n(SP::SP_SU_MEASURED), n(SP::SP_CODE),
                                   n(SP::kTable), n(SP::SP_SC_ID), n(SP::SP_ACTIVE_OPT), n(SP::SP_ORDER)));
    s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    std::vector<QPointF> path;
    std::vector<std::optional<double>> measured;
    QStringList codes;
    for (s.open(); !s.eof(); s.next()) {
        // A point without a position has no place on the profile.
        if (s.isNull(0) || s.isNull(1))
            continue;
        // The three lists grow together for each point kept, so one index serves them all below.
        path.emplace_back(s.asDouble(0), s.asDouble(1));
        measured.push_back(s.isNull(2) ? std::nullopt : std::optional<double>(s.asDouble(2)));
        codes << (s.isNull(3) ? QString() : s.asString(3).trimmed());
    }
    s.close();
    // Computed over measured and unmeasured points alike. For (0,0), (3,4) and (3,10) the
    // distances are 0, 5 and 11; if the middle point has no value, the last one still lies at 11
    // rather than at the direct distance.
    const std::vector<double> distance = ProfileAbscissae(path);
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!measured[i])
            continue;
        // Point and label are added in the same step, so a skipped point leaves no label behind
        // that would shift the others.
        series.points << QPointF(distance[i], *measured[i]);
        series.pointLabels << codes[qsizetype(i)];
    }
    // The series is added even when it holds no points.
    c.series.push_back(series);
    return c;
}

// Unlike the profile, the horizontal value is stored with each measurement and isn't summed up
// here. The points follow the date, with SPD_ID deciding between equal dates, so the curve may run
// backwards where the distance shrinks.
ChartContent dynamicChart(plat::db::Transaction& transaction, int pointId, const QString& u) {
    ChartContent c;
    c.title = {QStringLiteral("Measured Dynamic Subsidence Movements")};
    c.leftTitle = QStringLiteral("Subsidence") + u;
    c.bottomTitle = QStringLiteral("Distance from Face Location") + u;
    c.legendVisible = false;
    c.valueDecimals = kMeasuredValueDecimals;
    ChartSeries series;
    series.title = c.title.front();
    series.penWidth = 3;
    plat::db::Statement s(
        &transaction, QStringLiteral("select %1, %2 from %3 where %4 = :SP_ID and %5 = 1 order by %6, %7")
                          .arg(n(SPD::SPD_DIST_TO_FACE), n(SPD::SPD_SU), n(SPD::kTable), n(SPD::SPD_SP_ID),
                               n(SPD::SPD_ACTIVE_OPT), n(SPD::SPD_DATE), n(SPD::SPD_ID)));
    s.param(QStringLiteral("SP_ID")).setInteger(pointId);
    for (s.open(); !s.eof(); s.next())
        if (!s.isNull(0) && !s.isNull(1))
            series.points << QPointF(s.asDouble(0), s.asDouble(1));
    s.close();
    c.series.push_back(series);
    return c;
}

} // namespace kelb::input_views
