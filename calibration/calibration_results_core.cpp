// The calibration charts as data, read from the stored results of one parameter set.
#include "calibration/calibration_results_core.h"

#include "app/db_names.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"

#include <cmath>

namespace kelb {

namespace {

// Turns the stored rows of one parameter set into a chart: captions first, then two or three
// series filled point by point while the query is read. Both builders pick a row of their column
// table by quantity, let startChart create the series in a fixed order and then address series and
// result columns by index, so these orders must change together. They read in the caller's
// transaction, whereas the set count opens a snapshot itself. The detail query is only composed
// here; whoever runs it must bind DBR_ID.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

// title and left are caption texts; the other three are column names that go straight into the SQL
// text.
struct ChartColumns {
    const char* title;
    const char* left;
    const char* calculated;
    const char* measured;
    const char* slope; // null for subsidence
};

namespace sc = kelb::schema;

// Position in c.series is a contract: 0 calculated, 1 measured, 2 slope effect. The builders pass
// slopeSeries the same condition they later test before touching c.series[2]; if the two differed,
// that index would lie past the end.
void startChart(ChartContent& c, const ChartColumns& k, const QString& bottom, const QString& u,
                bool slopeSeries) {
    c.title = QStringList{n(k.title)};
    c.leftTitle = n(k.left) + u;
    c.bottomTitle = bottom + u;
    c.legendVisible = true;
    c.series.push_back({QStringLiteral("Calculated"), SeriesColour::Red, 3, {}});
    c.series.push_back({QStringLiteral("Measured"), SeriesColour::Black, 3, {}});
    if (slopeSeries)
        c.series.push_back({QStringLiteral("Calculated (with slope effect)"), SeriesColour::Next, 3, {}});
}

// A null adds no point instead of a zero, so the series can differ in length and equal positions
// need not come from the same row.
void addPoint(ChartSeries& series, const plat::db::Statement& s, int column, double x) {
    if (!s.isNull(column))
        series.points.append(QPointF(x, s.asDouble(column)));
}

} // namespace

ChartContent BuildFinalCalibrationChart(plat::db::Transaction& transaction, int sbrId,
                                        CalibrationChartQuantity quantity, const QString& u) {
    namespace D = schema::STATIC_CALIB_RESULTS_DET;
    static const ChartColumns kinds[] = {
        {"Measured vs Calculated Final Subsidence", "Subsidence", D::SBRD_SU, D::SBRD_SU_MEASURED, nullptr},
        {"Measured vs Calculated Final Displacement X", "Displacement X", D::SBRD_VX, D::SBRD_VX_MEASURED,
         D::SBRD_VX_SLOPE},
        {"Measured vs Calculated Final Displacement Y", "Displacement Y", D::SBRD_VY, D::SBRD_VY_MEASURED,
         D::SBRD_VY_SLOPE},
    };
    // The enum starts at 1, so DisplacementX (2) picks kinds[1]. The table must keep the enum's
    // order.
    const ChartColumns& k = kinds[int(quantity) - 1];
    ChartContent c;
    startChart(c, k, QStringLiteral("Horizontal Distance Along Profile"), u, k.slope != nullptr);
    c.valueDecimals = kFinalResultDecimals;
    // Subsidence has no slope column, so its calculated column is selected twice to keep the
    // statement valid; the loop then leaves column 4 unread. SBRD_ID orders rows that share the
    // same SBRD_ORDER.
    plat::db::Statement s(&transaction,
                          QStringLiteral("select %1, %2, %3, %4, %5 from %6 where %7 = :ID order by %8, %9")
                              .arg(n(D::SBRD_SP_X), n(D::SBRD_SP_Y), n(k.calculated), n(k.measured),
                                   n(k.slope ? k.slope : k.calculated), n(D::kTable), n(D::SBRD_SBR_ID),
                                   n(D::SBRD_ORDER), n(D::SBRD_ID)));
    s.param(QStringLiteral("ID")).setInteger(sbrId);
    double x = 0.0, px = 0.0, py = 0.0;
    bool first = true;
    for (s.open(); !s.eof(); s.next()) {
        // A missing coordinate counts as 0, so the distance still advances for the next row.
        const double X = s.isNull(0) ? 0.0 : s.asDouble(0);
        const double Y = s.isNull(1) ? 0.0 : s.asDouble(1);
        // The first row has no predecessor and stays at 0; without the flag it would start at its
        // distance from the origin. Points (0,0), (3,4), (3,10) give x = 0, 5, 11. The distance
        // grows before the values are tested, so a row without measurements still moves the later
        // ones along.
        if (!first)
            x += std::hypot(X - px, Y - py);
        first = false;
        px = X;
        py = Y;
        addPoint(c.series[0], s, 2, x);
        addPoint(c.series[1], s, 3, x);
        if (k.slope)
            addPoint(c.series[2], s, 4, x);
    }
    return c;
}

ChartContent BuildDynamicCalibrationChart(plat::db::Transaction& transaction, int dbrId,
                                          CalibrationChartQuantity quantity, bool slopeCorrected,
                                          const QString& u) {
    namespace D = schema::DYNAM_CALIB_RESULTS_DET;
    static const ChartColumns kinds[] = {
        {"Measured vs Calculated Dynamic Subsidence", "Subsidence", D::DBRD_SU, D::DBRD_SU_MEASURED, nullptr},
        {"Measured vs Calculated Dynamic Displacement X", "Displacement X", D::DBRD_VX, D::DBRD_VX_MEASURED,
         D::DBRD_VX_SLOPE},
        {"Measured vs Calculated Dynamic Displacement Y", "Displacement Y", D::DBRD_VY, D::DBRD_VY_MEASURED,
         D::DBRD_VY_SLOPE},
    };
    const ChartColumns& k = kinds[int(quantity) - 1];
    // The third series needs both a slope column for the quantity and a set computed with the
    // correction.
    const bool slope = k.slope != nullptr && slopeCorrected;
    ChartContent c;
    startChart(c, k, QStringLiteral("Horizontal Distance From Face"), u, slope);
    c.valueDecimals = kDynamicResultDecimals;
    plat::db::Statement s(&transaction,
                          QStringLiteral("select %1, %2, %3, %4 from %5 where %6 = :ID order by %7, %8")
                              .arg(n(D::DBRD_DIST_TO_FACE), n(k.calculated), n(k.measured),
                                   n(k.slope ? k.slope : k.calculated), n(D::kTable), n(D::DBRD_DBR_ID),
                                   n(D::DBRD_ORDER), n(D::DBRD_ID)));
    s.param(QStringLiteral("ID")).setInteger(dbrId);
    for (s.open(); !s.eof(); s.next()) {
        // Without a distance the row has no place on the axis. Skipping it shifts nothing, as x is
        // read from each row here and not summed up.
        if (s.isNull(0))
            continue;
        const double x = s.asDouble(0);
        addPoint(c.series[0], s, 1, x);
        addPoint(c.series[1], s, 2, x);
        if (slope)
            addPoint(c.series[2], s, 3, x);
    }
    return c;
}

QString dynamicDetailSql() {
    namespace D = sc::DYNAM_CALIB_RESULTS_DET;
    namespace SP = sc::SCAT_POINTS;
    // The left join keeps result rows whose point is not found; their SP_Code is null.
    return QStringLiteral("select d.*, p.%1 as SP_Code from %2 d left join %3 p on p.%4 = d.%5 where d.%6 = "
                          ":DBR_ID order by d.%7, d.%8")
        .arg(n(SP::SP_CODE), n(D::kTable), n(SP::kTable), n(SP::SP_ID), n(D::DBRD_SP_ID), n(D::DBRD_DBR_ID),
             n(D::DBRD_ORDER), n(D::DBRD_ID));
}

qint64 countParameterSets(plat::db::Database& db, ParameterSets kind, int scenarioId) {
    const bool final = kind == ParameterSets::Final;
    const char* table = final ? sc::STATIC_CALIB_RESULTS::kTable : sc::DYNAM_CALIB_RESULTS::kTable;
    const char* scenarioColumn =
        final ? sc::STATIC_CALIB_RESULTS::SBR_SC_ID : sc::DYNAM_CALIB_RESULTS::DBR_SC_ID;
    // Declared before the statement, so the snapshot is destroyed after the statement that uses
    // its transaction.
    plat::db::ReadSnapshot read(db);
    plat::db::Statement s(
        &read.transaction(),
        QStringLiteral("select count(*) from %1 where %2 = :SC").arg(n(table), n(scenarioColumn)));
    s.param(QStringLiteral("SC")).setInteger(scenarioId);
    s.execute();
    // An aggregate without grouping yields one row even when nothing matches, so a scenario
    // without sets reads as 0.
    return s.asInt64(0);
}

} // namespace kelb
