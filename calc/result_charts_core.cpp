// The result charts of the calculation form as data, read from the database.
#include "calc/result_charts_core.h"

#include "app/db_names.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"

#include <cmath>
#include <vector>

namespace kelb {

namespace {

namespace sc = kelb::schema;
namespace SP = sc::SCAT_POINTS;
namespace SPD = sc::SCAT_POINTS_DYNAMIC;
namespace SPDR = sc::SCAT_POINTS_DYN_RESULTS;
namespace GPD = sc::GRID_POINT_DETAILS;
namespace GPDR = sc::GRID_POINT_DYN_RESULTS;

// Every caption, column name and parameter name in these functions passes through here. One byte
// becomes one character, so a literal with a character outside Latin-1, stored as several UTF-8
// bytes, would come out as several wrong characters.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

QString general(double value) {
    return plat::format::formatFloat(u"", value);
}

// A nullable column of the current row.
std::optional<double> value(plat::db::Query& q, const QString& column) {
    plat::db::Field f = q.field(column);
    // The null test comes before the conversion so that an empty column stays distinct from a real
    // 0.0. The builders depend on this to leave out points and to mark a chart incomplete.
    if (f.isNull())
        return std::nullopt;
    return f.asDouble();
}

// Length of the vector (a, b): 3 and 4 give 5. If either component is absent there is no result,
// because 3 with an unknown partner must not be charted as 3.
std::optional<double> magnitude(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b)
        return std::nullopt;
    return std::sqrt(*a * *a + *b * *b);
}

// Turns a list position into a quantity or stops the builder. The chart builders call it before
// they open a query, so an index such as -1 or 12 throws without reading the database.
ChartQuantity quantityOrThrow(int index) {
    const std::optional<ChartQuantity> q = ChartQuantityOfIndex(index);
    if (!q)
        throw plat::Error(QStringLiteral("Invalid deformation index %1").arg(index));
    return *q;
}

// Opens `sql` with one integer parameter.
void openWith(plat::db::Query& q, const QString& sql, const char* param, int value) {
    // The SQL must be set before its parameter can be bound, and the parameter bound before
    // opening. `param` is the bare name, such as "SC_ID", while the SQL text writes it with a
    // colon. The callers' loops read a row before they call next(), so they count on open()
    // leaving the query at the first row.
    q.setSql(sql);
    q.param(s(param)).setInteger(value);
    q.open();
}

// The calculated value of a scattered point for a profile member and component.
struct ProfileColumns {
    QString title;
    QString left;
    QString calculatedTitle;
    QString measuredTitle;
    QString calculated;
    QString measuredX; // or the only measured column
    QString measuredY; // set for the magnitude members
    QString rmseLabel;
};

// Picks the captions and database columns for one quantity of the final profile. The component is
// used as an array index without a check here, so it must come from ChartQuantityOfIndex: 1 to 6
// for displacement, 1 to 3 for slope, 1 or 2 for strain. The length caption `u` is added to
// subsidence and displacement; slope and strain carry their own fixed units.
ProfileColumns profileColumns(const ChartQuantity& q, const QString& u) {
    const QString suffix = ComponentSuffix(q.component);
    ProfileColumns c;
    switch (q.kind) {
    case ChartKind::Subsidence:
        // The braces fill ProfileColumns by position. All fields are strings, so reordering the
        // struct without changing each of these lists would still compile, but would swap captions
        // and column names.
        c = {s("Final Subsidence"),
             s("Subsidence") + u,
             s("Calculated"),
             s("Measured"),
             s(SP::SP_SU),
             s(SP::SP_SU_MEASURED),
             {},
             s("RMSE=")};
        break;
    case ChartKind::Displacement: {
        // Both arrays are indexed by component - 1 and must keep the same order: X, Y, max, then
        // the three slope-corrected counterparts.
        static const char* const calc[] = {SP::SP_VX,       SP::SP_VY,       SP::SP_VM,
                                           SP::SP_VX_SLOPE, SP::SP_VY_SLOPE, SP::SP_VM_SLOPE};
        static const char* const labels[] = {
            "RMSE_vx=", "; RMSE_vy=", "; RMSE_vm=", "RMSE_vxs=", "; RMSE_vys=", "; RMSE_vms="};
        const int i = q.component - 1;
        // Corrected components are compared with the same measured columns as the uncorrected
        // ones. Component 5 reads SP_VY_SLOPE against SP_VY_MEASURED; component 6 reads
        // SP_VM_SLOPE against the magnitude of SP_VX_MEASURED and SP_VY_MEASURED.
        const bool mag = q.component == 3 || q.component == 6;
        const bool y = q.component == 2 || q.component == 5;
        c = {s("Final Horizontal Displacement ") + suffix,
             s("Displacement") + u,
             s("Disp ") + suffix + s(" Calculated"),
             s("Disp ") + suffix + s(" Measured"),
             s(calc[i]),
             mag ? s(SP::SP_VX_MEASURED) : (y ? s(SP::SP_VY_MEASURED) : s(SP::SP_VX_MEASURED)),
             mag ? s(SP::SP_VY_MEASURED) : QString(),
             s(labels[i])};
        break;
    }
    case ChartKind::Slope: {
        static const char* const calc[] = {SP::SP_TX, SP::SP_TY, SP::SP_TM};
        static const char* const labels[] = {"RMSE_tx=", "; RMSE_ty=", "; RMSE_tm="};
        // Component 3 takes its calculated value from SP_TM, but its measured value is put
        // together from the X and Y slopes. That is why the X column serves components 1 and 3,
        // and the second column is filled for 3 alone.
        const int i = q.component - 1;
        c = {s("Final Slope ") + suffix,
             s("Slope (%)"),
             s("Slope ") + suffix + s(" Calculated"),
             s("Slope ") + suffix + s(" Measured"),
             s(calc[i]),
             q.component == 2 ? s(SP::SP_TY_MEASURED) : s(SP::SP_TX_MEASURED),
             q.component == 3 ? s(SP::SP_TY_MEASURED) : QString(),
             s(labels[i])};
        break;
    }
    case ChartKind::Strain: {
        // Strain has two components and no maximum, so the second measured column stays empty.
        const int i = q.component - 1;
        c = {s("Final Horizontal Strain ") + suffix,
             s("Horizontal Strain (x1000)"),
             s("Strain ") + suffix + s(" Calculated"),
             s("Strain ") + suffix + s(" Measured"),
             i == 0 ? s(SP::SP_EX) : s(SP::SP_EY),
             i == 0 ? s(SP::SP_EX_MEASURED) : s(SP::SP_EY_MEASURED),
             {},
             i == 0 ? s("RMSE_ex=") : s("; RMSE_ey=")};
        break;
    }
    }
    return c;
}

// The two columns (dynamic, final) of a dynamic-results row for a member and component; a
// magnitude member names both pairs.
struct DynamicColumns {
    // Both lists are filled in step and hold the same number of names: one for a plain component,
    // two (X then Y) for a magnitude.
    QStringList dynamic;
    QStringList final;
};

// One component's dynamic and final result columns in the scattered-point and the grid table.
struct DynamicResultColumns {
    // Keeping the four names of a component in one record lets the choice of component be written
    // once and shared by the scattered-point and grid charts.
    const char* scatDynamic;
    const char* scatFinal;
    const char* gridDynamic;
    const char* gridFinal;
};

constexpr DynamicResultColumns kDynamicSU{SPDR::SPDR_SU, SPDR::SPDR_SU_FINAL, GPDR::GPDR_SU,
                                          GPDR::GPDR_SU_FINAL};
constexpr DynamicResultColumns kDynamicVX{SPDR::SPDR_VX, SPDR::SPDR_VX_FINAL, GPDR::GPDR_VX,
                                          GPDR::GPDR_VX_FINAL};
constexpr DynamicResultColumns kDynamicVY{SPDR::SPDR_VY, SPDR::SPDR_VY_FINAL, GPDR::GPDR_VY,
                                          GPDR::GPDR_VY_FINAL};
// The grid table names its slope-corrected finals "..._SLOPE_FINAL".
constexpr DynamicResultColumns kDynamicVXSlope{SPDR::SPDR_VX_SLOPE, SPDR::SPDR_VX_FINAL_SLOPE,
                                               GPDR::GPDR_VX_SLOPE, GPDR::GPDR_VX_SLOPE_FINAL};
constexpr DynamicResultColumns kDynamicVYSlope{SPDR::SPDR_VY_SLOPE, SPDR::SPDR_VY_FINAL_SLOPE,
                                               GPDR::GPDR_VY_SLOPE, GPDR::GPDR_VY_SLOPE_FINAL};
constexpr DynamicResultColumns kDynamicTX{SPDR::SPDR_TX, SPDR::SPDR_TX_FINAL, GPDR::GPDR_TX,
                                          GPDR::GPDR_TX_FINAL};
constexpr DynamicResultColumns kDynamicTY{SPDR::SPDR_TY, SPDR::SPDR_TY_FINAL, GPDR::GPDR_TY,
                                          GPDR::GPDR_TY_FINAL};
constexpr DynamicResultColumns kDynamicEX{SPDR::SPDR_EX, SPDR::SPDR_EX_FINAL, GPDR::GPDR_EX,
                                          GPDR::GPDR_EX_FINAL};
constexpr DynamicResultColumns kDynamicEY{SPDR::SPDR_EY, SPDR::SPDR_EY_FINAL, GPDR::GPDR_EY,
                                          GPDR::GPDR_EY_FINAL};

// The components a member charts: one, or the two of a magnitude.
std::vector<DynamicResultColumns> dynamicComponents(const ChartQuantity& q) {
    switch (q.kind) {
    case ChartKind::Subsidence:
        return {kDynamicSU};
    case ChartKind::Displacement:
        // A maximum is returned as its X and Y parts, and columnsValue combines them row by row.
        // Components 1 to 3 use the plain columns, 4 to 6 the slope-corrected ones.
        switch (q.component) {
        case 1:
            return {kDynamicVX};
        case 2:
            return {kDynamicVY};
        case 3:
            return {kDynamicVX, kDynamicVY};
        case 4:
            return {kDynamicVXSlope};
        case 5:
            return {kDynamicVYSlope};
        // Component 6, the corrected maximum, arrives here.
        default:
            return {kDynamicVXSlope, kDynamicVYSlope};
        }
    case ChartKind::Slope:
        switch (q.component) {
        case 1:
            return {kDynamicTX};
        case 2:
            return {kDynamicTY};
        default:
            return {kDynamicTX, kDynamicTY};
        }
    case ChartKind::Strain:
        return {q.component == 1 ? kDynamicEX : kDynamicEY};
    }
    // A new ChartKind needs its own case above: an empty result would give empty column lists, and
    // columnsValue reads element 0 without checking.
    return {};
}

// Which table of dynamic results a chart reads.
enum class DynamicTable { Scattered, Grid };

// Resolves a quantity to column names of the chosen table. For displacement component 3 in the
// scattered table this gives dynamic {SPDR_VX, SPDR_VY} and final {SPDR_VX_FINAL, SPDR_VY_FINAL}.
DynamicColumns dynamicColumns(const ChartQuantity& q, DynamicTable table) {
    DynamicColumns c;
    for (const DynamicResultColumns& r : dynamicComponents(q)) {
        const bool grid = table == DynamicTable::Grid;
        c.dynamic << s(grid ? r.gridDynamic : r.scatDynamic);
        c.final << s(grid ? r.gridFinal : r.scatFinal);
    }
    return c;
}

// The number of names decides the calculation: two are combined into a magnitude, one is read as
// it stands. The list must hold at least one name. A null in either column of a pair leaves the
// whole value empty.
std::optional<double> columnsValue(plat::db::Query& q, const QStringList& columns) {
    if (columns.size() == 2)
        return magnitude(value(q, columns[0]), value(q, columns[1]));
    return value(q, columns[0]);
}

// The measured value of a dynamic measurement row for a displacement component.
std::optional<double> measuredDisplacement(plat::db::Query& q, int component) {
    // Measurements have no slope-corrected form, so components 4 and 5 share the columns of 1 and
    // 2. The default serves both maxima, 3 and 6. It would also catch component 0, so subsidence
    // has to be handled before this function is called.
    switch (component) {
    case 1:
    case 4:
        return value(q, s(SPD::SPD_VX));
    case 2:
    case 5:
        return value(q, s(SPD::SPD_VY));
    default:
        return magnitude(value(q, s(SPD::SPD_VX)), value(q, s(SPD::SPD_VY)));
    }
}

// Sets the captions and the legend and leaves the series alone. Callers add those themselves and
// later address them by position.
void startChart(ChartContent& c, const QString& title, const QString& left, const QString& bottom) {
    c.title = QStringList{title};
    c.leftTitle = left;
    c.bottomTitle = bottom;
    c.legendVisible = true;
}

} // namespace

// The position of an item is its quantity index, so this order must match the ranges in
// ChartQuantityOfIndex. Moving or inserting an item here alone would chart a different quantity
// from the one the user picked.
QStringList ChartQuantityItems() {
    return {s("Subsidence"),
            s("Horiz Displacement, Vx"),
            s("Horiz Displacement, Vy"),
            s("Horiz Displacement (max), Vm"),
            s("Horiz Displacem. (corrected), VxSl"),
            s("Horiz Displacem. (corrected), VySl"),
            s("Horiz Displacem. (corr., max), VmSl"),
            s("Slope, Tx"),
            s("Slope, Ty"),
            s("Slope (max), Tm"),
            s("Horizontal Strain, Ex"),
            s("Horizontal Strain, Ey")};
}

// Subtracting the offset makes components start at 1 within each kind. Index 5 is displacement
// component 5 (VySl), index 8 is slope 8 - 6 = 2 (Ty), and index 11 is strain 11 - 9 = 2 (Ey).
std::optional<ChartQuantity> ChartQuantityOfIndex(int index) {
    if (index == 0)
        return ChartQuantity{ChartKind::Subsidence, 0};
    if (index >= 1 && index <= 6)
        return ChartQuantity{ChartKind::Displacement, index};
    if (index >= 7 && index <= 9)
        return ChartQuantity{ChartKind::Slope, index - 6};
    if (index == 10 || index == 11)
        return ChartQuantity{ChartKind::Strain, index - 9};
    return std::nullopt;
}

// Components 4 to 6 get an empty suffix, so the series names of corrected displacements show no
// direction.
QString ComponentSuffix(int component) {
    switch (component) {
    case 1:
        return s("along X");
    case 2:
        return s("along Y");
    case 3:
        return s("max");
    default:
        return {};
    }
}

// Returns one distance per point, so the result can be indexed alongside the rows it was made
// from. Points (0,0), (3,4), (3,10) give 0, 5, 11. No points give an empty list.
std::vector<double> ProfileAbscissae(const std::vector<QPointF>& points) {
    std::vector<double> out;
    out.reserve(points.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The first point has no predecessor, so it keeps the starting sum of 0.
        if (i > 0)
            sum += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
        out.push_back(sum);
    }
    return out;
}

// Exactly 100 points pass without a question; 101 ask. Any option other than 0 skips the question
// whatever the count.
bool ProfileNeedsQuestion(int scatProfileOption, int pointCount) {
    return scatProfileOption == 0 && pointCount > 100;
}

QString RmseText(const QString& label, double sumOfSquares, int count, int minimumCount) {
    // The second test guards the division below even if a caller passes a minimum of 0. A sum of
    // 0.5 over 2 differences gives sqrt(0.25), shown as 0.500 after the label.
    if (count < minimumCount || count <= 0)
        return {};
    return label + plat::format::format(u"%.3f", {std::sqrt(sumOfSquares / count)});
}

// Works in two passes. The first reads the rows into memory and closes the query; the second needs
// the distances along the whole chain and builds the points, the incomplete flag and the RMSE from
// the stored rows.
ChartContent BuildFinalProfile(plat::db::Transaction& transaction, int scenarioId, int index,
                               const QString& u) {
    const ChartQuantity quantity = quantityOrThrow(index);
    const ProfileColumns cols = profileColumns(quantity, u);
    ChartContent c;
    startChart(c, cols.title, cols.left, s("Horizontal Distance Along Profile") + u);
    // The positions matter: the second pass writes calculated values to series 0 and measured
    // values to series 1.
    c.series.push_back({cols.calculatedTitle, SeriesColour::Red, 3, {}});
    c.series.push_back({cols.measuredTitle, SeriesColour::Black, 3, {}});

    plat::db::Query q(&transaction);
    // The sort order shapes the chart as well as the reading, because the horizontal axis is
    // accumulated from one row to the next. Inactive points are filtered out here and so do not
    // lengthen the path.
    openWith(q,
             QStringLiteral("select * from %1 where %2 = :SC_ID and %3 = 1 order by %4")
                 .arg(s(SP::kTable), s(SP::SP_SC_ID), s(SP::SP_ACTIVE_OPT), s(SP::SP_ORDER)),
             "SC_ID", scenarioId);
    std::vector<QPointF> xy;
    struct Row {
        std::optional<double> calculated, measured;
    };
    // Grows in step with `xy`, one entry per row even when both values are null, so that index i
    // means the same point in both vectors and in the distances.
    std::vector<Row> rows;
    for (; !q.eof(); q.next()) {
        xy.emplace_back(q.field(s(SP::SP_X)).asDouble(), q.field(s(SP::SP_Y)).asDouble());
        Row r;
        r.calculated = value(q, cols.calculated);
        // An empty second column name is the signal that the first column alone holds the
        // measurement; otherwise the two are combined and both must be present.
        r.measured = cols.measuredY.isEmpty() ? value(q, cols.measuredX)
                                              : magnitude(value(q, cols.measuredX), value(q, cols.measuredY));
        rows.push_back(r);
    }
    q.close();
    // Distances are taken over every active point, including those without values. A point that
    // cannot be drawn therefore still moves the later ones to their true place on the axis.
    const std::vector<double> distance = ProfileAbscissae(xy);
    double sum = 0.0;
    int pairs = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // A single point without a calculated value marks the whole profile incomplete. The other
        // points are still drawn, but the RMSE text stays empty.
        if (r.calculated)
            c.series[0].points << QPointF(distance[i], *r.calculated);
        else
            c.incomplete = true;
        // For displacement a measurement is drawn even where no calculated value exists. For the
        // other kinds it needs the calculated value at the same point.
        const bool drawMeasured = r.measured && (quantity.kind == ChartKind::Displacement || r.calculated);
        if (drawMeasured)
            c.series[1].points << QPointF(distance[i], *r.measured);
        // The error sum takes complete pairs alone: calculated 1.2 against measured 1.0 adds 0.04
        // and counts as one pair.
        if (r.measured && r.calculated) {
            sum += (*r.measured - *r.calculated) * (*r.measured - *r.calculated);
            ++pairs;
        }
    }
    // The mean runs over the measured pairs, so a profile measured at few points is not flattered.
    if (rows.size() >= 2 && !c.incomplete)
        c.rmseText = RmseText(cols.rmseLabel, sum, pairs);
    return c;
}

// Sets up captions and series first, then takes one of two reading paths. Mode 1 with a quantity
// that can be measured reads results and measurements joined row by row and may produce an RMSE.
// Everything else reads the results first and then the measurements in a separate query, with no
// RMSE because the two sets are not matched.
ChartContent BuildScatPointDynamic(plat::db::Transaction& transaction, int pointId, int index, int mode,
                                   int dynamicOption, bool chartFinal, const QString& u) {
    const ChartQuantity quantity = quantityOrThrow(index);
    const QString suffix = ComponentSuffix(quantity.component);
    const QString bottom = s("Horizontal Distance to Face Location") + u;
    ChartContent c;
    QString dynTitle, finTitle, measTitle, rmseLabel;
    // Stays false for slope and strain. Those have no measured series and use the unpaired path
    // even in mode 1.
    bool hasMeasured = false;
    switch (quantity.kind) {
    case ChartKind::Subsidence:
        startChart(c, s("Dynamic Subsidence"), s("Subsidence") + u, bottom);
        dynTitle = s("Dynamic");
        finTitle = s("Final");
        measTitle = s("Measured");
        rmseLabel = s("RMSE=");
        hasMeasured = true;
        break;
    case ChartKind::Displacement: {
        static const char* const labels[] = {
            "RMSE_vx=", "RMSE_vy=", "RMSE_vm=", "RMSE_vxs=", "RMSE_vys=", "RMSE_vms="};
        startChart(c, s("Dynamic and Final Displacements"), s("Displacement") + u, bottom);
        dynTitle = s("Dynamic Disp ") + suffix;
        finTitle = s("Final Disp ") + suffix;
        measTitle = s("Disp Measured");
        rmseLabel = s(labels[quantity.component - 1]);
        hasMeasured = true;
        break;
    }
    case ChartKind::Slope:
        startChart(c, s("Dynamic and Final Slope"), s("Slope (%)"), bottom);
        dynTitle = s("Dynamic Slope ") + suffix;
        finTitle = s("Final Slope ") + suffix;
        break;
    case ChartKind::Strain:
        startChart(c, s("Dynamic and Final Horizontal Strain"), s("Strain (1/1000)"), bottom);
        dynTitle = s("Dynamic Strain ") + suffix;
        finTitle = s("Final Strain ") + suffix;
        break;
    }
    // Series 0 is dynamic and 1 is final. The final series is added even when `chartFinal` is off
    // and then stays empty, which keeps the measured series at position 2.
    c.series.push_back({dynTitle, SeriesColour::Red, 3, {}});
    c.series.push_back({finTitle, SeriesColour::Black, 3, {}});
    // The measured values have their own series only for points marked as dynamically measured;
    // without it they are not drawn (and not counted).
    const bool measuredSeries = hasMeasured && dynamicOption == 1;
    // Series 2 exists only under this condition, so each later access to it has to sit behind the
    // same flag.
    if (measuredSeries)
        c.series.push_back({measTitle, SeriesColour::Next, 3, {}});
    const DynamicColumns cols = dynamicColumns(quantity, DynamicTable::Scattered);
    const bool subsidence = quantity.kind == ChartKind::Subsidence;

    // Sends subsidence to its own column, since measuredDisplacement would treat component 0 as a
    // magnitude.
    auto measuredOf = [&](plat::db::Query& q) {
        return subsidence ? value(q, s(SPD::SPD_SU)) : measuredDisplacement(q, quantity.component);
    };
    // The single place in this function where `chartFinal` takes effect; the reading loops below
    // call it without testing the flag.
    auto addFinal = [&](double d, double f) {
        if (chartFinal)
            c.series[1].points << QPointF(d, f);
    };

    plat::db::Query q(&transaction);
    if (mode == 1 && hasMeasured) {
        // The inner join keeps a result only if a measurement of the same point has an equal
        // distance to the face, so results at other distances do not appear. Two measurements at
        // one distance return the result row twice and yield two points at the same place. The
        // numbered markers %7 and %9 are used several times and are filled by one argument each.
        q.setSql(
            QStringLiteral("select R.*, M.%1, M.%2, M.%3 from %4 R join %5 M on M.%6 = R.%7 and M.%8 = R.%9 "
                           "where R.%7 = :SP_ID order by R.%9")
                .arg(s(SPD::SPD_SU), s(SPD::SPD_VX), s(SPD::SPD_VY), s(SPDR::kTable), s(SPD::kTable),
                     s(SPD::SPD_SP_ID), s(SPDR::SPDR_SP_ID), s(SPD::SPD_DIST_TO_FACE),
                     s(SPDR::SPDR_DIST_TO_FACE)));
        q.param(s("SP_ID")).setInteger(pointId);
        q.open();
        double sum = 0.0;
        // Counted separately because a row may have a dynamic value without a measured one.
        int measured = 0, dynamic = 0;
        for (; !q.eof(); q.next()) {
            const double d = q.field(s(SPDR::SPDR_DIST_TO_FACE)).asDouble();
            const std::optional<double> dyn = columnsValue(q, cols.dynamic);
            const std::optional<double> fin = columnsValue(q, cols.final);
            const std::optional<double> meas = measuredOf(q);
            // On this path the final value is drawn only together with a dynamic value.
            if (dyn) {
                c.series[0].points << QPointF(d, *dyn);
                ++dynamic;
                if (fin)
                    addFinal(d, *fin);
            }
            // A row lacking either value marks the chart incomplete, which suppresses the RMSE for
            // the whole chart while the loop goes on drawing the remaining rows.
            if (dyn && meas) {
                if (measuredSeries) {
                    c.series[2].points << QPointF(d, *meas);
                    sum += (*meas - *dyn) * (*meas - *dyn);
                    ++measured;
                }
            } else {
                c.incomplete = true;
            }
            // Absent values are logged as 0, so a zero in this log can mean either a real zero or
            // no value.
            if (subsidence)
                c.logLines << s("dist=") + general(d) + s(" -subs final=") + general(fin.value_or(0.0)) +
                                  s(" -subs dyn=") + general(dyn.value_or(0.0)) + s(" -subs meas=") +
                                  general(meas.value_or(0.0));
        }
        q.close();
        // At least two values of each sort and no gaps are required. Differences of 0.1 and 0.3
        // sum to 0.10 when squared; over 2 pairs the root is 0.2236, shown as 0.224.
        if (measured >= 2 && dynamic >= 2 && !c.incomplete)
            c.rmseText = RmseText(rmseLabel, sum, measured);
        return c;
    }

    openWith(q,
             QStringLiteral("select * from %1 where %2 = :SP_ID order by %3")
                 .arg(s(SPDR::kTable), s(SPDR::SPDR_SP_ID), s(SPDR::SPDR_DIST_TO_FACE)),
             "SP_ID", pointId);
    for (; !q.eof(); q.next()) {
        const double d = q.field(s(SPDR::SPDR_DIST_TO_FACE)).asDouble();
        const std::optional<double> dyn = columnsValue(q, cols.dynamic);
        const std::optional<double> fin = columnsValue(q, cols.final);
        // Subsidence draws its dynamic and final values independently. The other quantities need
        // both in a row, so a row with just one of them adds nothing, even if the final curve is
        // switched off.
        if (subsidence) {
            if (dyn)
                c.series[0].points << QPointF(d, *dyn);
            if (fin)
                addFinal(d, *fin);
            c.logLines << s("dist=") + general(d) + s(" -subs final=") + general(fin.value_or(0.0)) +
                              s(" -subs dyn=") + general(dyn.value_or(0.0));
        } else if (dyn && fin) {
            c.series[0].points << QPointF(d, *dyn);
            addFinal(d, *fin);
        }
    }
    q.close();
    if (measuredSeries) {
        // Reads active measurements alone. The date as second sort key puts repeated measurements
        // at one distance in time order.
        openWith(q,
                 QStringLiteral("select * from %1 where %2 = :SP_ID and %3 = 1 order by %4, %5")
                     .arg(s(SPD::kTable), s(SPD::SPD_SP_ID), s(SPD::SPD_ACTIVE_OPT), s(SPD::SPD_DIST_TO_FACE),
                          s(SPD::SPD_DATE)),
                 "SP_ID", pointId);
        for (; !q.eof(); q.next()) {
            const std::optional<double> meas = measuredOf(q);
            // A row without a value is skipped without setting the incomplete flag, since no RMSE
            // depends on it here.
            if (!meas)
                continue;
            const double d = q.field(s(SPD::SPD_DIST_TO_FACE)).asDouble();
            c.series[2].points << QPointF(d, *meas);
            c.logLines << s("dist=") + general(d) + s(" -subs meas=") + general(*meas);
        }
        q.close();
    }
    return c;
}

// Follows the unpaired path of the scattered-point chart, but with the grid table and without
// measurements. The row key is the node's id, and the sort by distance to the face gives the
// points in the order of the axis.
ChartContent BuildGridNodeDynamic(plat::db::Transaction& transaction, int nodeId, int index, bool chartFinal,
                                  const QString& u) {
    const ChartQuantity quantity = quantityOrThrow(index);
    const QString suffix = ComponentSuffix(quantity.component);
    const QString bottom = s("Horizontal Distance to Face Location") + u;
    ChartContent c;
    switch (quantity.kind) {
    case ChartKind::Subsidence:
        startChart(c, s("Dynamic Subsidence"), s("Subsidence") + u, bottom);
        // Assigning the whole list fixes the positions the loop uses: 0 dynamic, 1 final. Each
        // case below keeps the same order.
        c.series = {{s("Dynamic"), SeriesColour::Red, 3, {}}, {s("Final"), SeriesColour::Black, 3, {}}};
        break;
    case ChartKind::Displacement:
        startChart(c, s("Dynamic Displacement"), s("Displacement") + u, bottom);
        c.series = {{s("Dynamic Disp ") + suffix, SeriesColour::Red, 3, {}},
                    {s("Final Disp ") + suffix, SeriesColour::Black, 3, {}}};
        break;
    case ChartKind::Slope:
        startChart(c, s("Dynamic Slope"), s("Slope (%)"), bottom);
        c.series = {{s("Dynamic Slope ") + suffix, SeriesColour::Red, 3, {}},
                    {s("Final Slope ") + suffix, SeriesColour::Black, 3, {}}};
        break;
    case ChartKind::Strain:
        startChart(c, s("Dynamic Horizontal Strain"), s("Horizontal Strain (x1000)"), bottom);
        c.series = {{s("Dynamic Strain ") + suffix, SeriesColour::Red, 3, {}},
                    {s("Final Strain ") + suffix, SeriesColour::Black, 3, {}}};
        break;
    }
    const DynamicColumns cols = dynamicColumns(quantity, DynamicTable::Grid);
    plat::db::Query q(&transaction);
    openWith(q,
             QStringLiteral("select * from %1 where %2 = :GPD_ID order by %3")
                 .arg(s(GPDR::kTable), s(GPDR::GPDR_GPD_ID), s(GPDR::GPDR_DIST_TO_FACE)),
             "GPD_ID", nodeId);
    for (; !q.eof(); q.next()) {
        const double d = q.field(s(GPDR::GPDR_DIST_TO_FACE)).asDouble();
        const std::optional<double> dyn = columnsValue(q, cols.dynamic);
        const std::optional<double> fin = columnsValue(q, cols.final);
        // Both values are required for every quantity, subsidence included, and regardless of
        // `chartFinal`. Turning the final curve off therefore does not change which dynamic points
        // appear.
        if (!dyn || !fin)
            continue;
        c.series[0].points << QPointF(d, *dyn);
        if (chartFinal)
            c.series[1].points << QPointF(d, *fin);
        // Runs after the null test, so the logged numbers are real values and need no substitute
        // of 0.
        if (quantity.kind == ChartKind::Subsidence)
            c.logLines << s("dist=") + general(d) + s(" -subs final=") + general(*fin) + s(" -subs dyn=") +
                              general(*dyn);
    }
    q.close();
    return c;
}

namespace {
struct SectionQuantity {
    const char* item;
    const char* word;
    const char* column;
    // Selects the unit in BuildGridSection; a value other than 0 or 1 ends up with the strain unit
    // there.
    int axis; // 0 length unit, 1 " (%)", 2 " (x1000)"
};
// The position in this table is the section's quantity index, used for both the list items and the
// column lookup. It is not interchangeable with the index of the twelve-item list: 4 means Slope,
// Tx here but the corrected VxSl there.
constexpr SectionQuantity kSectionQuantities[] = {
    {"Subsidence", "Subsidence", GPD::GPD_SU, 0},
    {"Horizontal Displacement, Vx", "Horizontal Displacement X", GPD::GPD_VX, 0},
    {"Horizontal Displacement, Vy", "Horizontal Displacement Y", GPD::GPD_VY, 0},
    {"Horiz. Displacement (max), Vm", "Horizontal Displacement (Max)", GPD::GPD_VM, 0},
    {"Slope, Tx", "Slope X", GPD::GPD_TX, 1},
    {"Slope, Ty", "Slope Y", GPD::GPD_TY, 1},
    {"Slope (max), Tm", "Slope (Max)", GPD::GPD_TM, 1},
    {"Horizontal Strain, Ex", "Horizontal Strain X", GPD::GPD_EX, 2},
    {"Horizontal Strain, Ey", "Horizontal Strain Y", GPD::GPD_EY, 2},
};
} // namespace

QStringList SectionQuantityItems() {
    QStringList items;
    for (const SectionQuantity& q : kSectionQuantities)
        items << s(q.item);
    return items;
}

// Each coordinate is computed from the minimum, not from the previous item, so rounding errors do
// not build up. A count of 3 from 100 in steps of 50 gives "1 @ 100", "2 @ 150", "3 @ 200"; a
// count of 0 gives an empty list. ParseSectionItem relies on the single spaces around "@".
QStringList SectionItems(int count, double minimum, double step) {
    QStringList items;
    for (int n = 1; n <= count; ++n)
        items << QString::number(n) + s(" @ ") + general(minimum + (n - 1) * step);
    return items;
}

std::optional<SectionChoice> ParseSectionItem(const QString& item) {
    const int p = item.indexOf(QLatin1Char('@')) + 1; // 1-based, 0 when missing
    // The number needs at least one character and the space before "@", so position 3 is the
    // earliest that can work.
    if (p <= 2)
        return std::nullopt;
    bool ok = false;
    // For "12 @ 150" the "@" is at p = 4, so the first 2 characters, "12", are converted. Text
    // that is not an integer is rejected through `ok`.
    const int number = item.left(p - 2).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Skips "@" and the space after it: "12 @ 150" has 8 characters, and 8 - 4 - 1 = 3 leaves
    // "150". For "12 @" the count would be -1, and QString::right returns the entire string for a
    // negative count, hence the lower limit of 0.
    return SectionChoice{number, item.right(std::max(0, int(item.size()) - p - 1))};
}

// The nodes are found by `number` alone; `coordinateText` goes into the title as given and is not
// checked against the grid.
ChartContent BuildGridSection(plat::db::Transaction& transaction, int gridId, bool alongX, int number,
                              const QString& coordinateText, int index, const QString& u) {
    // Checked before the table is indexed and before any query, for negative values as well as
    // those past the end.
    if (index < 0 || index >= int(std::size(kSectionQuantities)))
        throw plat::Error(QStringLiteral("Invalid deformation index %1").arg(index));
    const SectionQuantity& sq = kSectionQuantities[index];
    ChartContent c;
    // A section along X runs at a fixed y, so the title names the other axis than the one plotted.
    c.title = QStringList{s(sq.word) + (alongX ? s(" @ y=") : s(" @ x=")) + coordinateText};
    c.leftTitle = s(sq.word) + (sq.axis == 0 ? u : sq.axis == 1 ? s(" (%)") : s(" (x1000)"));
    c.bottomTitle = (alongX ? s("Distance Along X Axis") : s("Distance Along Y Axis")) + u;
    c.legendVisible = false;
    c.series.push_back({s(sq.word), SeriesColour::Red, 3, {}});
    plat::db::Query q(&transaction);
    // Along X the section is one row of nodes in column order; along Y one column in row order.
    const QString line = alongX ? s(GPD::GPD_ROW) : s(GPD::GPD_COL);
    // Sorting by the crossing index lets the points follow the grid from one end of the section to
    // the other.
    const QString order = alongX ? s(GPD::GPD_COL) : s(GPD::GPD_ROW);
    q.setSql(
        QStringLiteral("select %1, %2, %3 from %4 where %5 = :GP_ID and %6 = :N order by %7")
            .arg(s(GPD::GPD_X), s(GPD::GPD_Y), s(sq.column), s(GPD::kTable), s(GPD::GPD_GP_ID), line, order));
    q.param(s("GP_ID")).setInteger(gridId);
    q.param(s("N")).setInteger(number);
    q.open();
    for (; !q.eof(); q.next()) {
        const std::optional<double> v = value(q, s(sq.column));
        // Nodes without a value add no point, and the incomplete flag is left as it was. The
        // plotted abscissa is the node's own X or Y coordinate, not its row or column number.
        if (v)
            c.series[0].points << QPointF(q.field(alongX ? s(GPD::GPD_X) : s(GPD::GPD_Y)).asDouble(), *v);
    }
    q.close();
    return c;
}

} // namespace kelb
