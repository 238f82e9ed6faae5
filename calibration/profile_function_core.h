// The profile-function tool without widgets: a panel's final subsidence profile by the
// profile-function method, its stored rows, its report and the data of its chart.
#pragma once

#include "app/chart_content.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace kelb {

/// The refusals of the calculation, logged and shown; nothing is written after any of them (and
/// kMsgPanelDepth, case_list_core.h).
inline constexpr char kMsgWOverHBelowLimit[] = "Calculations can not be performed for woverh < 0.44";
inline constexpr char kMsgNoSubsidence[] = "Subsidence will not occur";
inline constexpr char kMsgProfileFactor[] =
    "Calculations can not be performed: the maximum subsidence factor (Smax/m) of this panel is not greater "
    "than 0";
inline constexpr char kMsgProfileX0[] =
    "Calculations can not be performed: the distance of the point of Smax from the inflection point is not "
    "greater than 0";
inline constexpr char kMsgProfileSpacing[] =
    "Calculations can not be performed: the point spacing must be greater than 0";
inline constexpr char kMsgProfileAutoSpacing[] = "Calculations can not be performed: the automatic point "
                                                 "spacing of this panel is 0 (0.8 x depth + width / 2 "
                                                 "is below 100). Enter a point spacing instead";
inline constexpr char kMsgProfileTooManyPoints[] =
    "Calculations can not be performed: the point spacing gives more than 100000 profile points";

/// The most points one profile stores.
inline constexpr long long kMaxProfilePoints = 100000;

/// The inputs of one panel (columns of PROF_FUNCTION; a null column reads 0).
struct ProfileInput {
    QString code;                 ///< PF_CODE
    double width = 0.0;           ///< PF_PANEL_WIDTH, W
    double depth = 0.0;           ///< PF_PANEL_DEPTH, H
    double thickness = 0.0;       ///< PF_PANEL_THICKNESS, m
    double percentHardrock = 0.0; ///< PF_PERCENT_HR, h
    int panelType = 0;            ///< PF_PANEL_TYPE_OPT: 0 longwall, 1 room-and-pillar
    double extractionRatio = 0.0; ///< PF_EXTR_RATIO, percent, for room-and-pillar panels
    int mode = 0;                 ///< PF_PREDICTION_MODE_OPT: 0 average, 1 conservative
    int zeroOption = 0;           ///< PF_ZERO_SUBS_OPT: 0 percent of Smax, 1 a value
    double zeroPercent = 0.0;     ///< PF_ZERO_SUBS_PERCENT
    double zeroValue = 0.0;       ///< PF_ZERO_SUBS_VALUE
    int spacingOption = 0;        ///< PF_POINT_SPACING_OPT: 1 automatic
    double spacing = 0.0;         ///< PF_POINT_SPACING
    int units = 0;                ///< PF_UNITS: 0 English, 1 metric
};

/// One stored profile point: the distance from the panel's centre line and the subsidence there
/// (negative downwards), both in the panel's length unit and rounded to 4 decimals as stored.
struct ProfilePoint {
    double distance = 0.0;
    double subsidence = 0.0;
};

/// The calculation of one panel. When `refusal` is not empty the inputs are outside the method's
/// range and the other members past the ones computed before the refusal are 0.
struct ProfileCalculation {
    QString refusal;
    double f = 0.0;       ///< hardrock factor
    double w = 0.0;       ///< width-to-depth ratio
    double a = 0.0;       ///< maximum subsidence factor Smax / m
    double e = 0.0;       ///< edge-effect ratio (offset over depth)
    double B = 0.0;       ///< shape constant
    double x0 = 0.0;      ///< distance of the point of maximum subsidence from the inflection point
    double d = 0.0;       ///< edge offset
    double c = 0.0;       ///< slope constant B / x0
    double b = 0.0;       ///< half width
    double S = 0.0;       ///< scale, so that the profile is -a m on the centre line
    long long Xmax = 0;   ///< profile length, a whole multiple of 100
    double spacing = 0.0; ///< distance between the points
    double z = 0.0;       ///< "zero" subsidence
    /// The points from the centre line outwards, every `spacing` up to Xmax.
    std::vector<ProfilePoint> points;
};

/// 1 - tanh(u), accurate and finite for every u (no exponential overflows, no cancellation for
/// large u). Pure function.
double OneMinusTanh(double u);

/// The profile of one panel:
/// f = 0.66 exp(-0.00034 h^2) + 0.12, w = W / H, r at most 85; refused for H <= 0 and w < 0.44;
/// a = MaxSubsidenceFactor (refused when a <= 0); e = EdgeEffectRatio(w, mode); B 1.8 from w 1.3,
/// 1.7 from 1.2, 1.5 from 1.1, 1.45 from 1.0, else 1.4; refused ("Subsidence will not occur") when
/// w < 2e; x0 = 0.6 H - e H from w 1.2, else W / 2 - e H (refused when x0 <= 0); d = e H, c = B / x0,
/// b = W / 2; S = 2 a m / (1 - tanh((d - b) c)); Xmax = Trunc((0.8 H + b) / 100) x 100; the spacing
/// Xmax / 50 (automatic) or the panel's (refused when not above 0, or when it gives more than
/// kMaxProfilePoints points); z = |a m| x percent / 100 or the value; and the points
/// s(x) = -0.5 S (1 - tanh((x - b + d) c)) for x = 0, spacing, ... up to Xmax. Pure function.
/// \throws plat::Error "Integer overflow" when Xmax does not fit 64 bits.
ProfileCalculation CalculateProfile(const ProfileInput& input);

/// The report of a calculated panel (Memo1), one entry per line; \p lengthSuffix is the panel's
/// length unit (" (ft)" or " (m)").
QStringList ProfileReport(const ProfileInput& input, const ProfileCalculation& calculation,
                          const QString& lengthSuffix);

/// What one press of Calculate did.
struct ProfileRun {
    ProfileInput input;
    ProfileCalculation calculation;
};

/// Calculates the panel \p panelId and stores its profile: in one transaction it reads the panel's
/// stored inputs (locking its row), computes, and unless the calculation is refused replaces the
/// panel's PROF_FUNCTION_RESULTS rows by the new points (with \p projectId as their project), then
/// commits. A refused calculation writes nothing. A panel deleted or changed by another user
/// meanwhile ends it with the lost-race message ("Panel <code> could not be calculated because
/// another user changed it at the same time. Nothing was stored."), nothing stored.
/// \throws plat::DbError, plat::db::ConcurrentChangeError, plat::Error.
ProfileRun RunProfileFunction(plat::db::Database& database, int panelId, int projectId);

/// The chart of a panel's stored profile.
struct ProfileChartData {
    /// (distance, subsidence) by distance.
    std::vector<QPointF> points;
    /// The level the gob and solid-coal lines are drawn at: the least subsidence less 0.5.
    double y0 = -0.5;
    /// The largest distance.
    double xEnd = 0.0;
};
/// Reads the stored profile of panel \p panelId in \p transaction.
/// \throws plat::DbError.
ProfileChartData LoadProfileChart(plat::db::Transaction& transaction, int panelId);

/// The decimals the profile's table shows its distances and subsidences with ("0.00").
inline constexpr int kProfileTableDecimals = 2;

/// What the chart of a stored profile shows: the title "Subsidence Distribution", the axis titles
/// "Distance from Panel Center Line" and "Subsidence" followed by \p lengthSuffix, the legend at the
/// bottom; the series "Subsidence" (red, width 3) through the points, "Gob" (brown, width 10) at y0
/// from the centre line to \p halfWidth and "Solid Coal" (black, width 10) at y0 from there to the
/// profile's end, both empty without points. Values are read at the table's decimals, with a tenth
/// of their range left free above and below. Pure function.
ChartContent BuildProfileChart(const ProfileChartData& data, double halfWidth, const QString& lengthSuffix);

/// The select of a panel's stored profile (QPFR): every column of its PROF_FUNCTION_RESULTS rows by
/// distance, the panel's key as the parameter :PF_ID (filled from the panel as its detail).
QString ProfileResultsSql();

/// The items of the calculation-mode radio group, for the values 0 and 1.
QStringList ProfileModeItems();

} // namespace kelb
