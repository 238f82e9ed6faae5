// The profile-function tool without widgets: the profile, its stored rows, report and chart data.
#include "calibration/profile_function_core.h"

#include "app/db_names.h"
#include "calc/panel_estimates.h"
#include "calibration/case_list_core.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"

#include <cmath>
#include <limits>

namespace kelb {

namespace {

namespace PF = schema::PROF_FUNCTION;
namespace PFR = schema::PROF_FUNCTION_RESULTS;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// The calculation comes in by value, so the figures worked out before the refusal stay in the
// result beside the message. A non-empty refusal is what RunProfileFunction tests before it
// writes.
ProfileCalculation refused(ProfileCalculation c, const char* message) {
    c.refusal = s(message);
    c.points.clear();
    return c;
}

// The tests run from the widest panel down and the first match wins, so a bound belongs to the
// band above it: a ratio of 1.2 gives 1.7, while 1.19 gives 1.5.
double shapeConstant(double w) {
    if (w >= 1.3)
        return 1.8;
    if (w >= 1.2)
        return 1.7;
    if (w >= 1.1)
        return 1.5;
    if (w >= 1.0)
        return 1.45;
    return 1.4;
}

// Stored values keep the "%15.4f" rounding the rows were written with.
double stored(double value) {
    // This ends the calculation with an exception and not a refusal. RunProfileFunction calculates
    // before it deletes, so the stored rows are still untouched at that point.
    if (!std::isfinite(value))
        throw plat::Error(QStringLiteral("The profile holds a value that is not a finite number."));
    return plat::format::roundToDecimals(value, 4);
}

} // namespace

double OneMinusTanh(double u) {
    // 1 - tanh(u) = 2 / (1 + e^(2u)); for u > 0 written with e^(-2u) so that nothing overflows and
    // the small difference of two numbers near 1 is never taken.
    if (u > 0.0) {
        // For u = 1, t is e^-2 = 0.1353 and the result 0.2707 / 1.1353 = 0.2384. For a large u, t
        // shrinks to 0 and so does the result.
        const double t = std::exp(-2.0 * u);
        return 2.0 * t / (1.0 + t);
    }
    // Here the exponent is at most 0, so the exponential is at most 1 and the result lies from 1
    // (at u = 0) up to 2.
    return 2.0 / (1.0 + std::exp(2.0 * u));
}

ProfileCalculation CalculateProfile(const ProfileInput& in) {
    ProfileCalculation c;
    c.f = HardrockFactor(in.percentHardrock);
    // Without depth the width-to-depth ratio, and everything after it, has no value.
    if (!(in.depth > 0.0))
        return refused(c, kMsgPanelDepth);
    // The depth is above 0 here, so the quotient is defined. The test is a negated comparison
    // because that also turns away a depth that is not a number. Width 600 over depth 500 gives
    // 1.2.
    c.w = in.width / in.depth;
    if (c.w < 0.44)
        return refused(c, kMsgWOverHBelowLimit);
    c.a = MaxSubsidenceFactor(in.percentHardrock, c.w, in.panelType, in.extractionRatio);
    // A factor of 0 or less would give no profile (0 / 0) or one that rises above the panel.
    if (!(c.a > 0.0))
        return refused(c, kMsgProfileFactor);
    c.e = EdgeEffectRatio(c.w, in.mode);
    c.B = shapeConstant(c.w);
    if (c.w < 2.0 * c.e)
        return refused(c, kMsgNoSubsidence);
    // The two forms meet at a ratio of 1.2, where half the width equals 0.6 x depth: width 600 and
    // depth 500 give 300 either way, before the edge offset is taken off. Beyond that ratio the
    // width itself no longer lengthens x0. A ratio of exactly twice e passes the test above, and
    // below 1.2 it is the x0 test that refuses it.
    c.x0 = c.w >= 1.2 ? 0.6 * in.depth - c.e * in.depth : in.width / 2.0 - c.e * in.depth;
    if (!(c.x0 > 0.0))
        return refused(c, kMsgProfileX0);
    c.d = c.e * in.depth;
    // Dividing by x0 is sound only after the test above, which leaves it greater than 0.
    c.c = c.B / c.x0;
    c.b = in.width / 2.0;
    // The divisor is the same term the profile has at x = 0, so the two cancel there and leave -a
    // x thickness: a factor of 0.5 and a thickness of 6 give -3. The ratio is at least 2e here, so
    // d does not exceed b and the divisor stays between 1 and 2.
    c.S = 2.0 * c.a * in.thickness / OneMinusTanh((c.d - c.b) * c.c);

    // Truncating cuts the length down to a full hundred: depth 500 and width 600 give 400 + 300 =
    // 700, but width 590 gives 695 and so 600.
    const double hundreds = std::trunc((0.8 * in.depth + c.b) / 100.0);
    if (!(std::fabs(hundreds) < double(std::numeric_limits<long long>::max() / 100)))
        throw plat::Error(QStringLiteral("Integer overflow"));
    // The range is tested before the cast because converting a double that does not fit is
    // undefined in C++. The bound is a hundredth of the largest value, so the multiplication fits
    // too.
    c.Xmax = static_cast<long long>(hundreds) * 100;
    // The automatic spacing makes 50 steps and so 51 points: a length of 700 gives 14. A length of
    // 0 gives a spacing of 0, which the next test refuses.
    c.spacing = in.spacingOption == 1 ? double(c.Xmax) / 50.0 : in.spacing;
    if (!(c.spacing > 0.0))
        return refused(c, in.spacingOption == 1 ? kMsgProfileAutoSpacing : kMsgProfileSpacing);
    const double xmax = double(c.Xmax);
    // The quotient counts steps, and the point at 0 comes on top, hence >= and not >: 99999 steps
    // give the 100000 points allowed. This also bounds the loop below.
    if (xmax / c.spacing >= double(kMaxProfilePoints))
        return refused(c, kMsgProfileTooManyPoints);

    // The points do not depend on this value; it goes to the report. A factor of 0.5, a thickness
    // of 6 and 5 percent give 0.15.
    c.z = in.zeroOption == 0 ? std::fabs(c.a * in.thickness) * in.zeroPercent / 100.0 : in.zeroValue;

    // Each distance is k x spacing, not a running sum, so the last point does not drift past Xmax; the
    // tolerance keeps a last point that lies on Xmax but for the rounding of the product.
    const double limit = xmax + c.spacing * 1e-9;
    for (long long k = 0;; ++k) {
        const double x = double(k) * c.spacing;
        if (x > limit)
            break;
        // At x = b - d the argument is 0 and the subsidence is half of S; further out it fades
        // towards 0.
        const double subsidence = -0.5 * c.S * OneMinusTanh((x - c.b + c.d) * c.c);
        c.points.push_back({stored(x), stored(subsidence)});
    }
    return c;
}

QStringList ProfileReport(const ProfileInput& in, const ProfileCalculation& c, const QString& U) {
    using plat::format::format;
    // The maximum and the "zero" subsidence are printed negated, to match the sign of the stored
    // points, and the factor as a percentage: 0.5 with a thickness of 6 prints -3.00 and 50.00.
    return {
        QStringLiteral("SUBSIDENCE CALCULATIONS"),
        QStringLiteral("Panel Geometry: ") + s(PanelGeometryWord(c.w)),
        QStringLiteral("Maximum subsidence (Smax): ") + format(u"%7.2f", {-c.a * in.thickness}) + U,
        QStringLiteral("Maximum subsidence factor (Smax/m): ") + format(u"%7.2f", {c.a * 100.0}),
        QStringLiteral("Estimate of edge effect offset: ") + s(EdgeEffectModeName(in.mode)),
        QStringLiteral("Estimate of edge effect offset (d): ") + format(u"%8.2f", {c.d}) + U,
        QStringLiteral("Distance of point of Smax from IP: ") + format(u"%7.2f", {c.x0}) + U,
        QStringLiteral("Estimate of \"zero\" subsidence: ") + format(u"%7.2f", {-c.z}) + U,
    };
}

ProfileRun RunProfileFunction(plat::db::Database& database, int panelId, int projectId) {
    plat::db::RunTransaction run(database, QStringLiteral("The panel could not be calculated"));
    return run.guard([&] {
        ProfileRun result;
        ProfileInput& in = result.input;
        plat::db::Transaction& t = run.transaction();
        // Locking the panel's row makes another user's change of it, or its deletion, since this
        // transaction began a lost race, and keeps the inputs as read until the profile is stored.
        plat::db::Statement read(
            &t, QStringLiteral("select %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14 from %15 "
                               "where %16 = :PF_ID with lock")
                    .arg(s(PF::PF_CODE), s(PF::PF_PANEL_WIDTH), s(PF::PF_PANEL_DEPTH),
                         s(PF::PF_PANEL_THICKNESS), s(PF::PF_PERCENT_HR), s(PF::PF_PANEL_TYPE_OPT),
                         s(PF::PF_EXTR_RATIO), s(PF::PF_PREDICTION_MODE_OPT), s(PF::PF_ZERO_SUBS_OPT))
                    .arg(s(PF::PF_ZERO_SUBS_PERCENT), s(PF::PF_ZERO_SUBS_VALUE), s(PF::PF_POINT_SPACING_OPT),
                         s(PF::PF_POINT_SPACING), s(PF::PF_UNITS), s(PF::kTable), s(PF::PF_ID)));
        read.param(QStringLiteral("PF_ID")).setInteger(panelId);
        read.open();
        if (read.eof())
            run.requireRows(0, 1, s(PF::kTable));
        // The column numbers follow the select list, from PF_CODE at 0 to PF_UNITS at 13, so a
        // column inserted there shifts the ones after it.
        in.code = read.asString(0).trimmed();
        // From here on a failure names the panel; until its code is read the general wording
        // applies.
        run.setSubject(QStringLiteral("Panel ") + in.code + QStringLiteral(" could not be calculated"));
        in.width = read.asDouble(1);
        in.depth = read.asDouble(2);
        in.thickness = read.asDouble(3);
        in.percentHardrock = read.asDouble(4);
        in.panelType = int(read.asInt64(5));
        in.extractionRatio = read.asDouble(6);
        in.mode = int(read.asInt64(7));
        in.zeroOption = int(read.asInt64(8));
        in.zeroPercent = read.asDouble(9);
        in.zeroValue = read.asDouble(10);
        in.spacingOption = int(read.asInt64(11));
        in.spacing = read.asDouble(12);
        in.units = int(read.asInt64(13));
        read.close();

        result.calculation = CalculateProfile(in);
        if (!result.calculation.refusal.isEmpty())
            return result; // the transaction rolls back: nothing was written

        // The old rows go as a whole, since a new profile may have fewer points or other distances
        // and leftovers would mix with it.
        plat::db::Statement clear(
            &t, QStringLiteral("delete from %1 where %2 = :PF_ID").arg(s(PFR::kTable), s(PFR::PFR_PF_ID)));
        clear.param(QStringLiteral("PF_ID")).setInteger(panelId);
        clear.execute();
        plat::db::BulkWriter rows(t, QStringLiteral("insert into %1 (%2, %3, %4, %5) values (:PF_ID, :PR_ID, "
                                                    ":DISTANCE, :SUBSIDENCE)")
                                         .arg(s(PFR::kTable), s(PFR::PFR_PF_ID), s(PFR::PFR_PR_ID),
                                              s(PFR::PFR_DISTANCE), s(PFR::PFR_SUBSIDENCE)));
        for (const ProfilePoint& p : result.calculation.points) {
            // The positions follow the order of the parameters in the insert.
            rows.setInt64(0, panelId);
            rows.setInt64(1, projectId);
            rows.setDouble(2, p.distance);
            rows.setDouble(3, p.subsidence);
            rows.addRow();
        }
        rows.flush();
        run.commit();
        return result;
    });
}

ProfileChartData LoadProfileChart(plat::db::Transaction& transaction, int panelId) {
    ProfileChartData chart;
    plat::db::Statement q(&transaction, QStringLiteral("select %1, %2 from %3 where %4 = :PF_ID order by %1")
                                            .arg(s(PFR::PFR_DISTANCE), s(PFR::PFR_SUBSIDENCE), s(PFR::kTable),
                                                 s(PFR::PFR_PF_ID)));
    q.param(QStringLiteral("PF_ID")).setInteger(panelId);
    double least = 0.0;
    for (q.open(); !q.eof(); q.next()) {
        const QPointF p(q.asDouble(0), q.asDouble(1));
        // The first row seeds both extremes, so the defaults do not take part in them.
        least = chart.points.empty() ? p.y() : std::min(least, p.y());
        chart.xEnd = chart.points.empty() ? p.x() : std::max(chart.xEnd, p.x());
        chart.points.push_back(p);
    }
    q.close();
    // A least value of -3 puts the lines at -3.5, below the profile. Without rows this gives -0.5.
    chart.y0 = least - 0.5;
    return chart;
}

ChartContent BuildProfileChart(const ProfileChartData& data, double halfWidth, const QString& lengthSuffix) {
    ChartContent c;
    c.title = QStringList{QStringLiteral("Subsidence Distribution")};
    c.bottomTitle = QStringLiteral("Distance from Panel Center Line") + lengthSuffix;
    c.leftTitle = QStringLiteral("Subsidence") + lengthSuffix;
    c.legendVisible = true;
    c.valueDecimals = kProfileTableDecimals;
    // The thick extraction lines at the bottom and the far field at 0 at the top stay inside.
    c.valueMargin = 0.1;
    ChartSeries profile{QStringLiteral("Subsidence"), SeriesColour::Red, 3, {}};
    profile.points = QList<QPointF>(data.points.begin(), data.points.end());
    c.series.push_back(std::move(profile));
    // Both series are added without points first, so they exist even when no profile is stored.
    // The indices 1 and 2 below rely on this order.
    c.series.push_back({QStringLiteral("Gob"), SeriesColour::Brown, 10, {}});
    c.series.push_back({QStringLiteral("Solid Coal"), SeriesColour::Black, 10, {}});
    // Without a stored profile there is no level to draw the extraction at.
    if (!data.points.empty()) {
        // With a half width of 300 and a profile end of 700, the gob runs from 0 to 300 and the
        // coal from 300 to 700.
        c.series[1].points = {{0.0, data.y0}, {halfWidth, data.y0}};
        c.series[2].points = {{halfWidth, data.y0}, {data.xEnd, data.y0}};
    }
    return c;
}

QString ProfileResultsSql() {
    return QStringLiteral("select * from %1 where %2 = :%3 order by %4")
        .arg(s(PFR::kTable), s(PFR::PFR_PF_ID), s(PF::PF_ID), s(PFR::PFR_DISTANCE));
}

QStringList ProfileModeItems() {
    return {QStringLiteral("Average Profile"), QStringLiteral("Conservative Profile")};
}

} // namespace kelb
