// The calibration's settings, snapshot, checks and kernel, and the final calibration of one
// rectangular panel: parallel evaluation of the parameter sets, prepared writes, one commit.
#include "calibration/calibrate_core.h"

#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "app/transaction_guard.h"
#include "calc/final_run.h"
#include "calibration/calibration_rows.h"
#include "calibration/calibration_store.h"
#include "calibration/poly_calibration.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"

#include <QElapsedTimer>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <cmath>

namespace kelb {

namespace sc = kelb::schema;

namespace {

constexpr double kPi = 3.141592653589793;

// Wraps a column name, table name or caption as a QString. The table below keeps them as plain
// char pointers, so each one passes through here before it enters SQL or a message.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

using P = CalibrationParameter;

} // namespace

// Flips the sign of every horizontal component but leaves SU as the engine gives it.
// evaluateRectCalibrationSet does not come through here: it negates VX, VY and EX of the batch
// kernel's results itself, so a change of convention has to be made in both places.
TPointDeformation CalibRectPanelInfluence(double D1, double D2, double D3, double D4, double R, double S,
                                          double B) {
    TPointDeformation d = RectPanelInfluence(D1, D2, D3, D4, R, S, B);
    // The engine's slopes point the other way; everything derived from them follows.
    d.TX = -d.TX;
    d.TY = -d.TY;
    d.VX = -d.VX;
    d.VY = -d.VY;
    d.KX = -d.KX;
    d.KY = -d.KY;
    d.EX = -d.EX;
    d.EY = -d.EY;
    return d;
}

// The rows must stand in the order of the enum, because parameterInfo indexes the table by the
// enum's value. ReadFinalCalibrationInput also selects and reads four columns per row in this
// order, and countedParameters relies on Tanb and Smax being the first two. The table is built
// once, so references into it stay valid.
const std::array<CalibrationParameterInfo, kCalibrationParameterCount>& calibrationParameters() {
    namespace S = sc::SCENARIOS;
    static const std::array<CalibrationParameterInfo, kCalibrationParameterCount> table{{
        {P::Tanb, S::SC_SB_TANB_OPT, S::SC_SB_TANB_MIN, S::SC_SB_TANB_MAX, S::SC_SB_TANB_STEP,
         "Range for TanB", "TanB Minimum", "TanB Maximum", "TanB Step",
         "Minimum Tanb should be less than Maximum Tanb", 1.0},
        {P::Smax, S::SC_SB_SMAX_OPT, S::SC_SB_SMAX_MIN, S::SC_SB_SMAX_MAX, S::SC_SB_SMAX_STEP,
         "Range for Supercriti. Subs. Factor (%)", "Smax Minimum", "Smax Maximum", "Smax Step",
         "Minimum Smax should be less than Maximum Smax", 0.1},
        {P::EdgeAvg, S::SC_SB_DEDGE_AVG_OPT, S::SC_SB_DEDGE_AVG_MIN, S::SC_SB_DEDGE_AVG_MAX,
         S::SC_SB_DEDGE_AVG_STEP, "Range for Edge Effect Offset", "Edge Effect Minimum",
         "Edge Effect Maximum", "Edge Effect Step",
         "Minimum Edge Effect should be less than Maximum Edge Effect", 10.0},
        {P::EdgeLeft, S::SC_SB_DEDGE_LEFT_OPT, S::SC_SB_DEDGE_LEFT_MIN, S::SC_SB_DEDGE_LEFT_MAX,
         S::SC_SB_DEDGE_LEFT_STEP, "Range for Edge Effect Offset - Left", "Edge Effect Min - Left",
         "Edge Effect Max - Left", "Edge Effect Step - Left",
         "Minimum Edge Effect (left) should be less than Maximum Edge Effect (left)", 10.0},
        {P::EdgeRight, S::SC_SB_DEDGE_RIGHT_OPT, S::SC_SB_DEDGE_RIGHT_MIN, S::SC_SB_DEDGE_RIGHT_MAX,
         S::SC_SB_DEDGE_RIGHT_STEP, "Range for Edge Effect Offset Right", "Edge Effect Min - Right",
         "Edge Effect Max - Right", "Edge Effect Step - Right",
         "Minimum Edge Effect (right) should be less than Maximum Edge Effect (right)", 10.0},
        {P::StrainCoeff, S::SC_SB_BS_OPT, S::SC_SB_BS_MIN, S::SC_SB_BS_MAX, S::SC_SB_BS_STEP,
         "Range for Strain Coefficient", "Strain Coeff Minimum", "Strain Coeff Maximum", "Strain Coeff Step",
         "Minimum Strain Coefficient should be less than Maximum Strain Coefficient", 0.1},
        {P::TimeFactor, S::SC_SB_TF_OPT, S::SC_SB_TF_MIN, S::SC_SB_TF_MAX, S::SC_SB_TF_STEP,
         "Range for Time Factor", "Time Factor Minimum", "Time Factor Maximum", "Time Factor Step",
         "Minimum Time Factor should be less than Maximum Time Factor", 0.1},
        {P::SlopeCoeff, S::SC_SB_SC_OPT, S::SC_SB_SC_MIN, S::SC_SB_SC_MAX, S::SC_SB_SC_STEP,
         "Range for Slope Coefficient", "Slope Coeff Minimum", "Slope Coeff Maximum", "Slope Coeff Step",
         "Minimum Slope Coefficient should be less than Maximum Slope Coefficient", 0.1},
    }};
    return table;
}

const CalibrationParameterInfo& parameterInfo(CalibrationParameter parameter) {
    return calibrationParameters()[std::size_t(parameter)];
}

// The order of each list is the order of the loops in the grid, and also the order in which
// calibrationGrid reports a bad range. StrainCoeff is in no list: its range makes no loop, and the
// rectangle's sets take the strain coefficient from the panel row.
std::vector<CalibrationParameter> searchParameters(CalibrationSearch search) {
    switch (search) {
    case CalibrationSearch::RectAverage:
    case CalibrationSearch::Poly:
        return {P::Tanb, P::Smax, P::EdgeAvg, P::SlopeCoeff};
    case CalibrationSearch::RectVariable:
        return {P::Tanb, P::Smax, P::EdgeLeft, P::EdgeRight, P::SlopeCoeff};
    case CalibrationSearch::Dynamic:
        return {P::Tanb, P::Smax, P::EdgeAvg, P::SlopeCoeff, P::TimeFactor};
    }
    // Reached for a value that none of the cases covers; the grid then gets no loops.
    return {};
}

namespace {

// value x scale rounded as the loop counters are (halves to even); nothing when it does not fit
// the counter's 32 bits.
std::optional<qint64> scaled(double value, int scale) {
    // Under the default rounding mode nearbyint takes halves to the even number: 0.125 at a scale
    // of 100 gives 12.5 and becomes 12, where std::round would give 13.
    const double v = std::nearbyint(value * scale);
    // Written as a negated "inside the range" test so that NaN, for which both comparisons are
    // false, is refused as well.
    if (!(v >= double(INT_MIN) && v <= double(INT_MAX)))
        return std::nullopt;
    return qint64(v);
}

QString smallestStepText(int scale) {
    return scale == 100 ? QStringLiteral("0.01") : QStringLiteral("0.001");
}

} // namespace

// Turns one parameter's setting into whole-number counters, or answers the message to show the
// user. Counting in scaled integers keeps the values from drifting as repeated addition of a
// fraction would: 1 to 3 by 0.5 at a scale of 100 runs over 100, 150, 200, 250 and 300.
std::variant<ParameterLoop, QString>
calibrationLoop(CalibrationParameter parameter, const CalibrationRangeSetting& setting, double unvaried) {
    const CalibrationParameterInfo& info = parameterInfo(parameter);
    ParameterLoop loop;
    loop.parameter = parameter;
    loop.scale = parameterScale(parameter);
    // A parameter that is not varied still gets a loop, so every set has a value for it; its
    // stored limits are ignored, even when empty or reversed. In the message, mid(10) cuts the ten
    // characters "Range for " off the caption, leaving for instance "TanB".
    if (!setting.vary) {
        const auto value = scaled(unvaried, loop.scale);
        if (!value)
            return QStringLiteral("The scenario's value for %1 is out of range: %2")
                .arg(n(info.rangeCaption).mid(10), plat::format::format(u"%g", {unvaried}));
        loop.first = loop.last = *value;
        // The step adds no value here because first equals last. It is dereferenced without a test
        // since the table's steps are 0.1, 1 or 10, which fit 32 bits easily at a scale of 100 or
        // 1000.
        loop.step = *scaled(info.unvariedStep, loop.scale);
        return loop;
    }
    // Has to come before the comparison and the table of values below, which dereference all three
    // numbers.
    if (!setting.min || !setting.max || !setting.step)
        return QStringLiteral("Enter %1, %2 and %3, or clear \"%4\".")
            .arg(n(info.minCaption), n(info.maxCaption), n(info.stepCaption), n(info.rangeCaption));
    // Compares the numbers as entered, before scaling. Equal limits pass and make a range of a
    // single value.
    if (*setting.min > *setting.max)
        return n(info.reversedMessage);
    const std::pair<double, const char*> values[] = {
        {*setting.min, info.minCaption}, {*setting.max, info.maxCaption}, {*setting.step, info.stepCaption}};
    qint64 counters[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const auto value = scaled(values[i].first, loop.scale);
        if (!value)
            return QStringLiteral("%1 is out of range.").arg(n(values[i].second));
        counters[i] = *value;
    }
    // Limits that differ by less than the scale can show meet here: 1.001 and 1.002 at a scale of
    // 100 both become 100, so the range holds one value and its step no longer matters. In a wider
    // range a step of 0.004 rounds to 0 and is refused.
    loop.first = counters[0];
    loop.last = counters[1];
    loop.step = counters[2];
    // A step that is not positive after the rounding the counters get would never end the loop.
    if (loop.first < loop.last && loop.step <= 0)
        return QStringLiteral("%1 must be at least %2.")
            .arg(n(info.stepCaption), smallestStepText(loop.scale));
    return loop;
}

// Builds one loop per parameter of the search and stops at the first one that cannot be used, so
// the user gets one message at a time. Ranges of parameters outside the search are not looked at
// and cannot block a run.
std::variant<ParameterGrid, QString> calibrationGrid(CalibrationSearch search,
                                                     const CalibrationSettings& settings,
                                                     const ParameterValues& unvaried) {
    std::vector<ParameterLoop> loops;
    for (CalibrationParameter p : searchParameters(search)) {
        auto loop = calibrationLoop(p, settings.range(p), unvaried[std::size_t(p)]);
        if (auto* message = std::get_if<QString>(&loop))
            return *message;
        loops.push_back(std::get<ParameterLoop>(loop));
    }
    return ParameterGrid(std::move(loops));
}

// Counts the values of a range while it is still being typed. No value means that a text is not a
// number; 0 means that the three numbers make no usable range. Going through calibrationLoop gives
// the count the same rounding and the same refusals as the run itself.
std::optional<qint64> rangeCountFromTexts(CalibrationParameter parameter, const QString& minText,
                                          const QString& maxText, const QString& stepText) {
    CalibrationRangeSetting setting;
    setting.vary = true;
    double v[3] = {0, 0, 0};
    const QString* texts[3] = {&minText, &maxText, &stepText};
    for (int i = 0; i < 3; ++i)
        if (!plat::format::tryStrToFloat(*texts[i], &v[i]))
            return std::nullopt;
    setting.min = v[0];
    setting.max = v[1];
    setting.step = v[2];
    // The 0.0 is never read, because vary is set above.
    const auto loop = calibrationLoop(parameter, setting, 0.0);
    if (std::holds_alternative<QString>(loop))
        return 0;
    return std::get<ParameterLoop>(loop).count();
}

// Chooses the parameters whose counts multiply to the number of sets. Options 0 to 2 take the list
// of the final search and 4 to 6 that of the dynamic one, whatever is shown on the form. A missing
// option becomes -1 and, like 3, falls through to the list made from what is shown.
std::vector<CalibrationParameter>
countedParameters(std::optional<int> calibrationOption, int minePlanOption, int edgeVariableOption,
                  const std::array<bool, kCalibrationParameterCount>& shown) {
    const int option = calibrationOption.value_or(-1);
    if (option >= 0 && option <= 2) {
        if (minePlanOption == 1)
            return searchParameters(CalibrationSearch::Poly);
        return searchParameters(edgeVariableOption != 0 ? CalibrationSearch::RectVariable
                                                        : CalibrationSearch::RectAverage);
    }
    if (option >= 4 && option <= 6)
        return searchParameters(CalibrationSearch::Dynamic);
    std::vector<CalibrationParameter> out{P::Tanb, P::Smax};
    // Starts at 2 because Tanb and Smax hold places 0 and 1 of the enum and are already in the
    // list; their entries in `shown` are not consulted.
    for (int i = 2; i < kCalibrationParameterCount; ++i)
        if (shown[std::size_t(i)])
            out.push_back(CalibrationParameter(i));
    return out;
}

// The limit itself is still printed as a number; only a count above it becomes words. tooManyText
// puts this into its sentence, so it can read "the ranges make too many sets of 12 points each".
QString countText(qint64 count) {
    return count > kMaxParameterSets ? QStringLiteral("too many") : QString::number(count);
}

// ---------------------------------------------------------------------------------------------
// Snapshot

FinalCalibrationInput ReadFinalCalibrationInput(plat::db::Transaction& transaction, int scenarioId) {
    namespace S = sc::SCENARIOS;
    namespace R = sc::RECT_PANELS;
    namespace SP = sc::SCAT_POINTS;
    // Everything the run needs is read up front into plain values through the caller's one
    // transaction. The checks and the evaluation then work on this snapshot without touching the
    // database, which lets the sets be evaluated on several threads.
    FinalCalibrationInput in;
    in.SC_ID = scenarioId;
    {
        // The reads below go by position: six fixed columns, then option, minimum, maximum and
        // step for each parameter in table order. A column added to the first group moves all the
        // rest, so the 6 in `base` must change with it.
        QStringList columns{n(S::SC_CODE),         n(S::SC_MINE_PLAN_OPT),    n(S::SC_PRED_POINTS_OPT),
                            n(S::SC_SB_CALIB_OPT), n(S::SC_SB_DEDGE_VAR_OPT), n(S::SC_SB_DEDGE_MODE_OPT)};
        for (const CalibrationParameterInfo& p : calibrationParameters())
            columns << n(p.optColumn) << n(p.minColumn) << n(p.maxColumn) << n(p.stepColumn);
        plat::db::Statement s(&transaction,
                              QStringLiteral("select %1 from %2 where %3 = :SC_ID")
                                  .arg(columns.join(QStringLiteral(", ")), n(S::kTable), n(S::SC_ID)));
        s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
        s.open();
        // A scenario without a row is raised as a concurrent change and not returned as empty
        // settings, so the run ends with an error before anything is checked or written.
        if (s.eof()) {
            const QString text = QStringLiteral("Scenario %1 not found").arg(scenarioId);
            throw plat::db::ConcurrentChangeError(text, text);
        }
        in.SC_CODE = s.asString(0).trimmed();
        in.SC_MINE_PLAN_OPT = intOrZero(s, 1);
        in.SC_PRED_POINTS_OPT = intOrZero(s, 2);
        // Left without a value on NULL, unlike the options around it, because 0 is a valid choice
        // here: finalFitMode accepts 0 to 2, and a NULL read as 0 would start a run nobody chose.
        if (!s.isNull(3))
            in.settings.SC_SB_CALIB_OPT = int(s.asInt64(3));
        in.settings.SC_SB_DEDGE_VAR_OPT = intOrZero(s, 4);
        in.settings.SC_SB_DEDGE_MODE_OPT = intOrZero(s, 5);
        for (int p = 0; p < kCalibrationParameterCount; ++p) {
            // For the third parameter, p = 2, base is 14, so its option, minimum, maximum and step
            // are columns 14 to 17.
            const int base = 6 + 4 * p;
            CalibrationRangeSetting& r = in.settings.ranges[std::size_t(p)];
            // Only exactly 1 turns the range on; NULL and other numbers leave the parameter fixed.
            // The limits are kept as optional values so that calibrationLoop can tell an empty one
            // from zero.
            r.vary = intOrZero(s, base) == 1;
            r.min = optionalDouble(s, base + 1);
            r.max = optionalDouble(s, base + 2);
            r.step = optionalDouble(s, base + 3);
        }
    }
    {
        // Only active panels are read, ordered by key so that the first one is the same on each
        // read. prepareRectCalibration takes the values of the parameters that are not varied from
        // that first panel.
        plat::db::Statement s(
            &transaction,
            QStringLiteral("select %1 from %2 where %3 = :SC_ID and %4 = 1 order by %5")
                .arg(columnList({R::RP_ID, R::RP_WEST_BOUNDARY, R::RP_EAST_BOUNDARY, R::RP_SOUTH_BOUNDARY,
                                 R::RP_NORTH_BOUNDARY, R::RP_ELEVATION, R::RP_EXTR_THICKNESS, R::RP_BS_STRAIN,
                                 R::RP_TANB, R::RP_SUBS_FACTOR, R::RP_SLOPE_COEFF}),
                     n(R::kTable), n(R::RP_SC_ID), n(R::RP_ACTIVE_OPT), n(R::RP_ID)));
        s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
        for (s.open(); !s.eof(); s.next()) {
            CalibrationPanel p;
            p.RP_ID = intOrZero(s, 0);
            p.RP_WEST_BOUNDARY = doubleOrZero(s, 1);
            p.RP_EAST_BOUNDARY = doubleOrZero(s, 2);
            p.RP_SOUTH_BOUNDARY = doubleOrZero(s, 3);
            p.RP_NORTH_BOUNDARY = doubleOrZero(s, 4);
            p.RP_ELEVATION = doubleOrZero(s, 5);
            p.RP_EXTR_THICKNESS = doubleOrZero(s, 6);
            p.RP_BS_STRAIN = doubleOrZero(s, 7);
            p.RP_TANB = doubleOrZero(s, 8);
            p.RP_SUBS_FACTOR = doubleOrZero(s, 9);
            p.RP_SLOPE_COEFF = doubleOrZero(s, 10);
            in.panels.push_back(p);
        }
    }
    {
        // SP_ID breaks ties in SP_ORDER, which keeps the order fixed between runs.
        // FinalCalibrationStore::run numbers the points 1, 2, 3 in this order and stores that
        // number with each detail row.
        plat::db::Statement s(
            &transaction,
            QStringLiteral("select %1 from %2 where %3 = :SC_ID and %4 = 1 order by %5, %6")
                .arg(columnList({SP::SP_ID, SP::SP_CODE, SP::SP_X, SP::SP_Y, SP::SP_Z, SP::SP_SLOPE_CORR_OPT,
                                 SP::SP_SLOPE_ANGLE, SP::SP_SLOPE_ASPECT_ANGLE, SP::SP_SU_MEASURED,
                                 SP::SP_VX_MEASURED, SP::SP_VY_MEASURED, SP::SP_EM_MEASURED,
                                 SP::SP_EG_MEASURED}),
                     n(SP::kTable), n(SP::SP_SC_ID), n(SP::SP_ACTIVE_OPT), n(SP::SP_ORDER), n(SP::SP_ID)));
        s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
        for (s.open(); !s.eof(); s.next()) {
            CalibrationPoint p;
            p.SP_ID = intOrZero(s, 0);
            p.SP_CODE = s.isNull(1) ? QString() : s.asString(1).trimmed();
            p.SP_X = doubleOrZero(s, 2);
            p.SP_Y = doubleOrZero(s, 3);
            // The elevation and the five measurements stay optional, so the checks can name the
            // points that lack them and missing measurements can be stored as NULL. The slope
            // angles have no such check and go through doubleOrZero.
            p.SP_Z = optionalDouble(s, 4);
            p.SP_SLOPE_CORR_OPT = intOrZero(s, 5);
            p.SP_SLOPE_ANGLE = doubleOrZero(s, 6);
            p.SP_SLOPE_ASPECT_ANGLE = doubleOrZero(s, 7);
            p.SP_SU_MEASURED = optionalDouble(s, 8);
            p.SP_VX_MEASURED = optionalDouble(s, 9);
            p.SP_VY_MEASURED = optionalDouble(s, 10);
            p.SP_EM_MEASURED = optionalDouble(s, 11);
            p.SP_EG_MEASURED = optionalDouble(s, 12);
            in.points.push_back(p);
        }
    }
    return in;
}

// ---------------------------------------------------------------------------------------------
// Checks

QString calibrationPointList(const QStringList& codes) {
    // Keeps a message readable when many points are at fault: 13 codes give the first ten followed
    // by " and 3 more". Ten or fewer are listed in full.
    constexpr int kShown = 10;
    QStringList shown = codes.mid(0, kShown);
    QString text = shown.join(QStringLiteral(", "));
    if (codes.size() > kShown)
        text += QStringLiteral(" and %1 more").arg(codes.size() - kShown);
    return text;
}

// A point without a code is named by its key, so a refusal can still lead the user to it.
QString calibrationPointCode(const CalibrationPoint& p) {
    return p.SP_CODE.isEmpty() ? QStringLiteral("(id %1)").arg(p.SP_ID) : p.SP_CODE;
}

// Answers a reference into `p`, so the result must not outlive the point. Its cases have to agree
// with those of fittedQuantityName, which names the same measurement in the refusal.
const std::optional<double>& fittedMeasurement(const CalibrationPoint& p, FinalFitMode mode) {
    switch (mode) {
    case FinalFitMode::DisplacementX:
        return p.SP_VX_MEASURED;
    case FinalFitMode::DisplacementY:
        return p.SP_VY_MEASURED;
    case FinalFitMode::Subsidence:
        break;
    }
    return p.SP_SU_MEASURED;
}

QString fittedQuantityName(FinalFitMode mode) {
    switch (mode) {
    case FinalFitMode::DisplacementX:
        return QStringLiteral("measured Vx");
    case FinalFitMode::DisplacementY:
        return QStringLiteral("measured Vy");
    case FinalFitMode::Subsidence:
        break;
    }
    return QStringLiteral("measured subsidence");
}

QString tooManyText(qint64 sets, qint64 points) {
    return QStringLiteral("Too many parameter sets: the ranges make %1 sets of %2 points each, more than the "
                          "calibration results can hold. Narrow the ranges or take larger steps.")
        .arg(countText(sets))
        .arg(points);
}

// Gathers all the points at fault, not just the first, so that they can be put right in one go.
// prepareRectCalibration and FinalCalibrationStore::run dereference SP_Z without a test, so this
// check must have passed before them.
std::optional<QString> missingElevationRefusal(const std::vector<CalibrationPoint>& points) {
    QStringList noElevation;
    for (const CalibrationPoint& p : points)
        if (!p.SP_Z)
            noElevation << calibrationPointCode(p);
    if (noElevation.isEmpty())
        return std::nullopt;
    return QStringLiteral("These points have no elevation: %1. Enter their elevations or make them inactive, "
                          "then run the calibration again.")
        .arg(calibrationPointList(noElevation));
}

// Only the measurement that the mode fits is required. A run that fits Vx accepts points without
// measured subsidence, and fillCalibrationPoints then enters 0 for it.
std::optional<QString> missingMeasurementRefusal(const std::vector<CalibrationPoint>& points,
                                                 FinalFitMode mode) {
    QStringList missing;
    for (const CalibrationPoint& p : points)
        if (!fittedMeasurement(p, mode))
            missing << calibrationPointCode(p);
    if (missing.isEmpty())
        return std::nullopt;
    return QStringLiteral("These points have no %1: %2. Enter the measurements or make the points inactive, "
                          "then run the calibration again.")
        .arg(fittedQuantityName(mode), calibrationPointList(missing));
}

// Lays the points out as parallel arrays in which one index means one point. It appends and does
// not clear, so `out` must come in empty or the indexes no longer match the points. The sines and
// cosines are worked out here once per point and not again for each parameter set.
void fillCalibrationPoints(const std::vector<CalibrationPoint>& points, FinalFitMode mode,
                           CalibrationPointArrays& out) {
    for (const CalibrationPoint& p : points) {
        out.x.push_back(p.SP_X);
        out.y.push_back(p.SP_Y);
        out.z.push_back(p.SP_Z.value_or(0.0));
        out.slopeCorrection.push_back(p.SP_SLOPE_CORR_OPT);
        // The quarter turn changes which axis the aspect acts on: an aspect of 0 becomes 90
        // degrees, with cosine 0 and sine 1, so the correction goes wholly to VY; an aspect of 90
        // becomes 180 degrees and goes to VX with a minus sign.
        const double aspect = (p.SP_SLOPE_ASPECT_ANGLE + 90.0) / 180.0 * kPi;
        out.cosAspect.push_back(std::cos(aspect));
        out.sinAspect.push_back(std::sin(aspect));
        out.sinSlope.push_back(std::sin(p.SP_SLOPE_ANGLE / 180.0 * kPi));
        out.measuredFit.push_back(fittedMeasurement(p, mode).value_or(0.0));
        out.measuredSubsidence.push_back(p.SP_SU_MEASURED.value_or(0.0));
    }
}

// The checks that the final searches share, with the cheap refusals first. `out` is filled only
// once they have passed, so a refused search leaves it as it was.
std::optional<QString> completeFinalSearch(const std::vector<CalibrationPoint>& points, FinalFitMode mode,
                                           const ParameterGrid& grid, CalibrationPointArrays& out) {
    if (auto refusal = missingMeasurementRefusal(points, mode))
        return refusal;
    const qint64 sets = grid.setCount();
    const qint64 count = qint64(points.size());
    // Both tables are held to the limit: one header row per set and one detail row per set and
    // point. With 50 points, 1000 sets already mean 50000 detail rows.
    if (sets > kMaxParameterSets || countProduct(sets, count) > kMaxParameterSets)
        return tooManyText(sets, count);
    fillCalibrationPoints(points, mode, out);
    return std::nullopt;
}

// Finishes one point of one set: corrects the displacements for the slope, adds the point to the
// set's fit and rounds what will be stored. It expects VX, VY and EX with the calibration's signs
// already applied, and `i` must be the same point in the arrays and in `out`.
void completeCalibrationPoint(const CalibrationPointArrays& points, std::size_t i, FinalFitMode mode,
                              double sc, double SU, double VX, double VY, double EX, FitAccumulator& fit,
                              StoredCalibrationPoint& out) {
    double VX_SLOPE = VX, VY_SLOPE = VY;
    // Only the value 1 asks for the correction; otherwise the slope columns repeat VX and VY. With
    // SU = -1.2, a coefficient of 0.5, a slope of 30 degrees and an aspect of 0, VY grows by 1.2 x
    // 0.5 x 0.5 = 0.3 and VX does not change.
    if (points.slopeCorrection[i] == 1) {
        VX_SLOPE = VX + points.cosAspect[i] * std::fabs(SU) * sc * points.sinSlope[i];
        VY_SLOPE = VY + points.sinAspect[i] * std::fabs(SU) * sc * points.sinSlope[i];
    }
    fit.addMeasuredSubsidence(points.measuredSubsidence[i]);
    // The residual takes the computed value before rounding, and for a displacement the one
    // corrected for the slope. A fit worked out again from the stored four-decimal values can
    // therefore differ slightly from the stored one.
    switch (mode) {
    case FinalFitMode::Subsidence:
        fit.addResidual(points.measuredFit[i], SU);
        break;
    case FinalFitMode::DisplacementX:
        fit.addResidual(points.measuredFit[i], VX_SLOPE);
        break;
    case FinalFitMode::DisplacementY:
        fit.addResidual(points.measuredFit[i], VY_SLOPE);
        break;
    }
    out.SU = roundToFourDecimals(ZeroIfTiny(SU));
    out.VX = roundToFourDecimals(ZeroIfTiny(VX));
    out.VY = roundToFourDecimals(ZeroIfTiny(VY));
    out.VX_SLOPE = roundToFourDecimals(ZeroIfTiny(VX_SLOPE));
    out.VY_SLOPE = roundToFourDecimals(ZeroIfTiny(VY_SLOPE));
    out.EM = roundToFourDecimals(ZeroIfTiny(EX * 1000.0));
}

std::optional<FitMeasures> finiteFit(const FitAccumulator& fit, int divisorOffset) {
    std::optional<FitMeasures> out = fit.result(divisorOffset);
    // A fit that is no number compares nothing: the set stores no fit and never ranks first.
    if (out && !(std::isfinite(out->RMSE) && std::isfinite(out->RRMSE)))
        out.reset();
    return out;
}

// The options 0, 1 and 2 become the mode values 1, 2 and 3, and that mode number is what the
// header row stores. No option, or one outside 0 to 2, gives no mode, and prepareRectCalibration
// turns that into a refusal.
std::optional<FinalFitMode> finalFitMode(std::optional<int> option) {
    const int o = option.value_or(-1);
    if (o < 0 || o > 2)
        return std::nullopt;
    return FinalFitMode(o + 1);
}

// Checks the snapshot and builds the model, or answers the first reason not to run. Nothing is
// written here, so a refusal leaves the previous results alone. The order of the checks decides
// which message the user sees when several things are wrong.
std::variant<RectCalibrationModel, QString> prepareRectCalibration(const FinalCalibrationInput& input) {
    RectCalibrationModel m;
    const CalibrationSettings& s = input.settings;
    const std::optional<FinalFitMode> fit = finalFitMode(s.SC_SB_CALIB_OPT);
    if (!fit)
        return QString::fromLatin1(kMsgNoFinalCalibrationOption);
    m.fitMode = *fit;
    const bool variable = s.SC_SB_DEDGE_VAR_OPT != 0;
    m.search = variable ? CalibrationSearch::RectVariable : CalibrationSearch::RectAverage;
    m.edgeMode = variable ? 1 : 0;
    // The orientation counts only when the two edges vary separately; for an average edge a
    // leftover setting is ignored and 0 is stored.
    m.orientMode = variable && s.SC_SB_DEDGE_MODE_OPT != 0 ? 1 : 0;

    // Stands in for the panel when the scenario has none, so the grid can still be built. It must
    // be declared before `panel` and live as long, since that reference may point to it. A second
    // panel is refused only after the grid, so a bad range is reported first.
    const CalibrationPanel none;
    const CalibrationPanel& panel = input.panels.empty() ? none : input.panels.front();
    m.unvaried[std::size_t(P::Tanb)] = panel.RP_TANB;
    m.unvaried[std::size_t(P::Smax)] = panel.RP_SUBS_FACTOR;
    m.unvaried[std::size_t(P::SlopeCoeff)] = panel.RP_SLOPE_COEFF;
    auto grid = calibrationGrid(m.search, s, m.unvaried);
    if (auto* message = std::get_if<QString>(&grid))
        return *message;
    m.grid = std::get<ParameterGrid>(grid);
    if (input.panels.size() >= 2)
        return QStringLiteral("Only one rectangular panel is allowed in the calibration process");
    // Without a panel the model keeps none and the elevation tests below find nothing. The Tanb
    // test looks at the rounded counter and not at the number entered: at a scale of 100, a
    // minimum of 0.004 counts as 0 and is refused.
    if (!input.panels.empty()) {
        m.panel = panel;
        // The smallest TANB is the loop's first: a radius of zero or below has no influence.
        if (m.grid.loopOf(P::Tanb)->first <= 0)
            return QStringLiteral("Tanb <= 0. Operation aborted");
    }

    if (input.points.empty())
        return noPointsText(input.SC_CODE);
    if (auto refusal = missingElevationRefusal(input.points))
        return *refusal;
    // All the points are looked at before either message is chosen, so one point below the seam
    // wins over any number of points level with it, whatever their order. The elevations can be
    // dereferenced because missing ones were refused just above.
    bool below = false, level = false;
    for (const CalibrationPoint& p : input.points) {
        if (m.panel && *p.SP_Z < m.panel->RP_ELEVATION)
            below = true;
        else if (m.panel && *p.SP_Z == m.panel->RP_ELEVATION)
            level = true;
    }
    // The radius (elevation - seam) / TANB has the same sign for every TANB > 0: what would end
    // every parameter set ends the run once, before anything is changed.
    if (below)
        return QStringLiteral(
            "Error 101: Invalid condition: It seems that surface points are below the extracted "
            "horizon. Calculations can not continue.");
    if (level)
        return QStringLiteral("Error 102: Invalid condition: Surface elevation = seam elevation. "
                              "Calculations can not continue.");
    // Comes last because it fills the point arrays, which are part of the model itself. The
    // evaluation takes its number of points from them.
    if (auto refusal = completeFinalSearch(input.points, m.fitMode, m.grid, m))
        return *refusal;
    return m;
}

QString noPointsText(const QString& scenarioCode) {
    return QStringLiteral("Scenario %1 has no active scattered points to calibrate against.")
        .arg(scenarioCode);
}

// ---------------------------------------------------------------------------------------------
// One parameter set

double roundToFourDecimals(double value) {
    // Infinity and NaN have no decimals to round, and the digit search further down needs a
    // decimal point in the text.
    if (!std::isfinite(value))
        return value;
    // Away from a half the product's own rounding cannot change the side the value rounds to, and
    // the quotient of the whole number by 10^4 is the double the printed text reads back as.
    const double scaled = std::fabs(value) * 10000.0;
    if (scaled < 1073741824.0) { // 2^30: the product is off by less than 1.2e-7
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        // The ordinary case: 1.23456 gives 12345.6, the fraction 0.6 rounds up to 12346, and the
        // result is 1.2346. A value such as 2.00005 gives about 20000.5, too close to a half to
        // trust the product, and goes on to the exact digits below.
        if (std::fabs(fraction - 0.5) > 1e-6) {
            const double out = (whole + (fraction > 0.5 ? 1.0 : 0.0)) / 10000.0;
            return out == 0.0 ? 0.0 : (std::signbit(value) ? -out : out);
        }
    }
    // The exact expansion to 40 guard digits, then halves away from zero, as the formatter rounds.
    constexpr int kGuard = 40;
    // Large enough for any finite double: up to 309 digits before the point, the point, 44
    // decimals and the spare leading zero make 355 characters.
    char buffer[400];
    buffer[0] = '0'; // room for a carry into a new leading digit
    const auto res = std::to_chars(buffer + 1, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::fixed, 4 + kGuard);
    if (res.ec != std::errc())
        return plat::format::roundToDecimals(value, 4);
    // `end` lies just past the fourth decimal, so point[5] is the first digit dropped. That digit
    // alone decides: 5 or more means at least a half, which rounds away from zero because the text
    // holds the absolute value.
    char* const point = std::find(buffer + 1, res.ptr, '.');
    char* const end = point + 5;
    if (point[5] >= '5') {
        // Carries to the left through the nines, skipping the point. When the digits read 9.9999
        // and then a 5, all five nines become 0 and the spare zero at the front becomes 1, giving
        // 10.0000. Without that spare place the carry would be lost.
        for (char* d = point + 4; d >= buffer; --d) {
            if (*d == '.')
                continue;
            if (*d != '9') {
                ++*d;
                break;
            }
            *d = '0';
        }
    }
    // Reads from the spare digit on, so a carry into it counts; a plain leading zero changes
    // nothing. Parsing stops at `end`, which drops the guard digits.
    double out = 0.0;
    std::from_chars(buffer, end, out);
    // A value that rounds to zero prints without its sign.
    return out == 0.0 ? 0.0 : (std::signbit(value) ? -out : out);
}

// Works out all the points of the parameter set numbered `index`, with its fit. Several threads
// run this at once on one model, so it only reads the model and writes only to the buffers passed
// in. `points` must have room for every point of the model.
void evaluateRectCalibrationSet(const RectCalibrationModel& model, qint64 index,
                                std::span<StoredCalibrationPoint> points, std::optional<FitMeasures>& fit,
                                std::vector<TPointDeformation>& scratch) {
    const std::size_t count = model.x.size();
    const ParameterValues v = model.grid.valuesOf(index, model.unvaried);
    const bool variable = model.search == CalibrationSearch::RectVariable;
    // An average search has a single offset, which then serves both names. The code below needs no
    // second case for it.
    const double left = variable ? v[std::size_t(P::EdgeLeft)] : v[std::size_t(P::EdgeAvg)];
    const double right = variable ? v[std::size_t(P::EdgeRight)] : left;
    const double tanb = v[std::size_t(P::Tanb)];
    const double smax = v[std::size_t(P::Smax)];
    const double sc = v[std::size_t(P::SlopeCoeff)];

    // Must be set to zero for each set, because the kernel adds to what it finds and the buffer
    // still holds the set before. Without a panel these zeros are the result.
    scratch.assign(count, TPointDeformation{});
    if (model.panel) {
        const CalibrationPanel& p = *model.panel;
        // Offsets per side: all four the average one; a variable run gives the right offset to
        // the east side (West - East) or the north side (South - North), the left one elsewhere.
        const double w = left, s = left;
        const double e = model.edgeMode != 0 && model.orientMode == 0 ? right : left;
        const double nn = model.edgeMode != 0 && model.orientMode != 0 ? right : left;
        RectPanelKernel k;
        // A positive offset moves each side inwards: boundaries at 100 and 300 with an offset of
        // 10 on both sides leave a panel from 110 to 290. A negative offset widens the panel.
        k.west = p.RP_WEST_BOUNDARY + w;
        k.east = p.RP_EAST_BOUNDARY - e;
        k.south = p.RP_SOUTH_BOUNDARY + s;
        k.north = p.RP_NORTH_BOUNDARY - nn;
        // A final calibration always treats the panel as extracted.
        k.S = -p.RP_EXTR_THICKNESS * smax / 100.0;
        // Read from the panel for each set, since no search varies the strain coefficient.
        k.B = p.RP_BS_STRAIN;
        k.seamElevation = p.RP_ELEVATION;
        k.tanB = tanb;
        addRectPanelsInfluence(std::span<const RectPanelKernel>(&k, 1), model.x, model.y, model.z, scratch);
    }
    FitAccumulator acc;
    for (std::size_t i = 0; i < count; ++i) {
        const TPointDeformation& d = scratch[i];
        // The calibration's convention: the engine's displacements and strains change sign.
        completeCalibrationPoint(model, i, model.fitMode, sc, d.SU, -d.VX, -d.VY, -d.EX, acc, points[i]);
    }
    fit = finiteFit(acc, 0);
}

// ---------------------------------------------------------------------------------------------
// The run

namespace {

namespace SBR = sc::STATIC_CALIB_RESULTS;
namespace SBRD = sc::STATIC_CALIB_RESULTS_DET;

// The columns of a detail row, in the order its values are written.
QString detailColumns() {
    // Shared by the prepared insert and the debug text so that both name the same columns. A
    // change of order here must also be made in the placeholders in run(), in the values store()
    // writes and in detailText.
    return columnList({SBRD::SBRD_SBR_ID, SBRD::SBRD_SP_ID, SBRD::SBRD_SC_ID, SBRD::SBRD_ORDER, SBRD::SBRD_SU,
                       SBRD::SBRD_VX, SBRD::SBRD_VX_SLOPE, SBRD::SBRD_VY, SBRD::SBRD_VY_SLOPE, SBRD::SBRD_EM,
                       SBRD::SBRD_EG, SBRD::SBRD_SP_X, SBRD::SBRD_SP_Y, SBRD::SBRD_SP_Z,
                       SBRD::SBRD_SU_MEASURED, SBRD::SBRD_VX_MEASURED, SBRD::SBRD_VY_MEASURED,
                       SBRD::SBRD_EM_MEASURED, SBRD::SBRD_EG_MEASURED});
}

// What the run stores of each point in every set: its key, order and the coordinates and
// measurements as "%15.4f" keeps them (NULL measurements stay NULL).
struct PointConstants {
    int SP_ID = 0;
    int order = 0;
    double x = 0, y = 0, z = 0;
    std::array<std::optional<double>, 5> measured; // SU, VX, VY, EM, EG
};

// Keeps a missing measurement missing instead of making it 0, so the detail row stores NULL.
std::optional<double> rounded(const std::optional<double>& v) {
    if (!v)
        return std::nullopt;
    return roundToFourDecimals(ZeroIfTiny(*v));
}

// The buffers of one chunk of parameter sets: sets x points, and the fit of each set.
using ChunkSlot = CalibrationChunk<StoredCalibrationPoint, std::optional<FitMeasures>>;

// Stores a final search: the scenario's previous results deleted, then per set its header row
// with the fit and a detail row per point, while the next chunk of sets is being evaluated.
class FinalCalibrationStore : public CalibrationStore {
public:
    FinalCalibrationStore(plat::db::RunTransaction& run, const FinalCalibrationInput& in,
                          const FinalSearchPlan& plan, const FinalCalibrationOptions& options,
                          plat::Feedback* feedback)
        : CalibrationStore(run, feedback), mIn(in), mPlan(plan), mOptions(options) {}

    bool run() override;

private:
    bool store(qint64 begin, qint64 end, const ChunkSlot& slot);
    QString detailText(int sbrId, const PointConstants& p, const StoredCalibrationPoint& v) const;
    QString headerText(int sbrId, const std::optional<FitMeasures>& fit) const;

    // These are references, so the snapshot, the plan and the options must outlive the store.
    // RunFinalCalibration holds all three until the run has ended.
    const FinalCalibrationInput& mIn;
    const FinalSearchPlan& mPlan;
    const FinalCalibrationOptions& mOptions;
    std::vector<PointConstants> mPoints;
};

// Writes out for the debug log the statement that corresponds to one detail row; the row itself
// goes through the bulk writer. EM stands twice in the list because the same value fills both the
// EM and the EG column.
QString FinalCalibrationStore::detailText(int sbrId, const PointConstants& p,
                                          const StoredCalibrationPoint& v) const {
    QStringList values{QString::number(sbrId), QString::number(p.SP_ID), QString::number(mIn.SC_ID),
                       QString::number(p.order)};
    for (double d : {v.SU, v.VX, v.VX_SLOPE, v.VY, v.VY_SLOPE, v.EM, v.EM, p.x, p.y, p.z})
        values << calibrationFixedText(d);
    for (const auto& m : p.measured)
        values << calibrationFixedText(m);
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(n(SBRD::kTable), detailColumns(), values.join(QStringLiteral(", ")));
}

QString FinalCalibrationStore::headerText(int sbrId, const std::optional<FitMeasures>& fit) const {
    // Spelled as the debug log has always shown the header's fit, lower-case names included.
    return calibrationFitText(
        QStringLiteral(" update STATIC_CALIB_RESULTS set  sbr_rmse = %1, sbr_rrmse = %2 where sbr_id = %3"),
        sbrId, fit);
}

// Writes the sets from `begin` up to but not including `end`, each as a header row followed by one
// detail row per point. It answers false as soon as setStored does, leaving the rest of the chunk
// unwritten.
bool FinalCalibrationStore::store(qint64 begin, qint64 end, const ChunkSlot& slot) {
    // The keys of the chunk's header rows, drawn from their generator at once.
    const qint64 firstId = mKeys->draw(end - begin, mSets, qint64(mPoints.size()));
    const bool variable = mPlan.search == CalibrationSearch::RectVariable;
    const std::size_t count = mPoints.size();
    const auto line = [this](const QString& text) { info(text); };
    const bool debugDetails = mPlan.logDetailStatements && debugWanted();
    for (qint64 k = begin; k < end; ++k) {
        const qint64 runNumber = k + 1;
        // The keys of a chunk run on without gaps from firstId, so a set's key follows from its
        // place. The cast to 32 bits relies on calibrationKeysFit, which RunFinalCalibration asks
        // before any store is made.
        const int sbrId = int(firstId + (k - begin));
        const ParameterValues v = mPlan.grid.valuesOf(k, mPlan.unvaried);
        const std::optional<FitMeasures>& fit = slot.sets[std::size_t(k - begin)];
        // The chunk's points lie in one array, set after set: with 12 points, the third set of the
        // chunk starts at element 24.
        const StoredCalibrationPoint* values = slot.rows.data() + std::size_t(k - begin) * count;
        if (mPlan.setLines)
            mPlan.setLines(k, v, std::span<const StoredCalibrationPoint>(values, count), line);
        BulkWriterRow h(*mHeader);
        // The values go in by position, in the order of the placeholders of the header insert in
        // run(). The run number counts from 1 over the whole search and not within the chunk.
        h.integer(sbrId).integer(mIn.SC_ID).integer(runNumber).integer(int(mPlan.fitMode));
        if (mPlan.edgeMode)
            h.integer(*mPlan.edgeMode);
        else
            h.null();
        if (mPlan.orientMode)
            h.integer(*mPlan.orientMode);
        else
            h.null();
        h.general(v[std::size_t(P::Tanb)])
            .general(v[std::size_t(P::Smax)])
            .general(v[std::size_t(P::SlopeCoeff)]);
        // Two columns or one, matching the statement that run() prepared for the same search. If
        // the two tests differed, all the values after this point would land in the wrong columns.
        if (variable)
            h.general(v[std::size_t(P::EdgeLeft)]).general(v[std::size_t(P::EdgeRight)]);
        else
            h.general(v[std::size_t(P::EdgeAvg)]);
        addWithFit(h, fit);
        for (std::size_t i = 0; i < count; ++i) {
            const PointConstants& p = mPoints[i];
            const StoredCalibrationPoint& s = values[i];
            BulkWriterRow d(*mDetail);
            d.integer(sbrId).integer(p.SP_ID).integer(mIn.SC_ID).integer(p.order);
            // EM is given once although the row has two columns for it: the prepared statement
            // names :EM twice, so 18 values fill 19 columns.
            d.value(s.SU).value(s.VX).value(s.VX_SLOPE).value(s.VY).value(s.VY_SLOPE).value(s.EM);
            d.value(p.x).value(p.y).value(p.z);
            for (const auto& m : p.measured)
                d.value(m);
            if (debugDetails)
                debug(detailText(sbrId, p, s));
            d.add();
        }
        if (debugWanted())
            debug(headerText(sbrId, fit));
        if (!setStored(mOptions.verbose ? 0 : 50))
            return false;
    }
    return true;
}

// Rounds what is the same in every set once, prepares the statements and then hands the search its
// two steps, evaluating and storing. The point constants must be complete before the search
// starts, since their number sets the size of each chunk's buffers.
bool FinalCalibrationStore::run() {
    int order = 0;
    for (const CalibrationPoint& p : mIn.points) {
        PointConstants c;
        c.SP_ID = p.SP_ID;
        c.order = ++order;
        c.x = roundToFourDecimals(ZeroIfTiny(p.SP_X));
        c.y = roundToFourDecimals(ZeroIfTiny(p.SP_Y));
        // Dereferenced without a test: a point without an elevation must have been refused while
        // the model was prepared.
        c.z = roundToFourDecimals(ZeroIfTiny(*p.SP_Z));
        c.measured = {rounded(p.SP_SU_MEASURED), rounded(p.SP_VX_MEASURED), rounded(p.SP_VY_MEASURED),
                      rounded(p.SP_EM_MEASURED), rounded(p.SP_EG_MEASURED)};
        mPoints.push_back(c);
    }
    const bool variable = mPlan.search == CalibrationSearch::RectVariable;
    // The detail table is named before the header table because its rows refer to the header rows.
    // The edge columns and their placeholders depend on the search: left and right for a variable
    // edge, otherwise the average alone.
    prepare(
        mPlan.grid.setCount(), mIn.SC_ID, {{SBRD::kTable, SBRD::SBRD_SC_ID}, {SBR::kTable, SBR::SBR_SC_ID}},
        QStringLiteral("insert into %1 (%2, %3, %4) values (:SBR_ID, :SC_ID, :RUN, :FIT, :EDGE, :ORIENT, "
                       ":TANB, :SMAX, :SC, %5, :RMSE, :RRMSE)")
            .arg(n(SBR::kTable),
                 columnList({SBR::SBR_ID, SBR::SBR_SC_ID, SBR::SBR_ORDER, SBR::SBR_RMSE_MODE,
                             SBR::SBR_EDGE_MODE, SBR::SBR_ORIENT_MODE, SBR::SBR_TANB, SBR::SBR_SMAX,
                             SBR::SBR_SLOPE_COEFF}),
                 variable ? columnList({SBR::SBR_DEDGE_LEFT, SBR::SBR_DEDGE_RIGHT}) : n(SBR::SBR_DEDGE_AVG),
                 columnList({SBR::SBR_RMSE, SBR::SBR_RRMSE}),
                 variable ? QStringLiteral(":DLEFT, :DRIGHT") : QStringLiteral(":DAVG")),
        QStringLiteral(
            "insert into %1 (%2) values (:SBR, :SP, :SC, :ORD, :SU, :VX, :VXS, :VY, :VYS, :EM, :EM, "
            ":X, :Y, :Z, :SUM, :VXM, :VYM, :EMM, :EGM)")
            .arg(n(SBRD::kTable), detailColumns()),
        SBR::kGenerator);

    const std::size_t count = mPoints.size();
    // A chunk can hold fewer sets than its buffers have room for, as the last one often does, so
    // the spans are cut to the sets really asked for.
    auto evaluate = [&](qint64 from, qint64 to, ChunkSlot& s) {
        const std::size_t sets = std::size_t(to - from);
        mPlan.evaluate(from, to, std::span(s.rows.data(), sets * count), std::span(s.sets.data(), sets));
    };
    auto consume = [&](qint64 from, qint64 to, const ChunkSlot& s) { return store(from, to, s); };
    return search<ChunkSlot>(std::max<qint64>(1, mPlan.chunkSets), count, evaluate, consume);
}

// Sets per chunk: enough to keep every core busy, few enough that two chunks stay small.
qint64 rectChunkSets(std::size_t points) {
    // Aims at 262144 point results per chunk, within limits: 100 points give 2621 sets, 12 points
    // would give 21845 and are held to 4096, and 50000 points would give 5 and are raised to 16.
    // The inner max avoids a division by zero when there are no points.
    return std::clamp<qint64>(qint64(262144 / std::max<std::size_t>(1, points)), 16, 4096);
}

} // namespace

// Wraps the rectangle's model in the general plan that FinalCalibrationStore carries out. The
// evaluation keeps a reference to `model`, so the model must stay in place, neither moved nor
// destroyed, for as long as the plan is used.
FinalSearchPlan rectCalibrationPlan(const RectCalibrationModel& model, const FinalCalibrationInput& input,
                                    const FinalCalibrationOptions& options) {
    FinalSearchPlan plan;
    plan.fitMode = model.fitMode;
    plan.edgeMode = model.edgeMode;
    plan.orientMode = model.orientMode;
    plan.search = model.search;
    plan.grid = model.grid;
    plan.unvaried = model.unvaried;
    const std::size_t count = model.x.size();
    plan.chunkSets = rectChunkSets(count);
    const unsigned threads = options.threads;
    plan.evaluate = [&model, count, threads](qint64 begin, qint64 end,
                                             std::span<StoredCalibrationPoint> points,
                                             std::span<std::optional<FitMeasures>> fits) {
        // The sets are independent and each writes only its own part of `points` and its own entry
        // of `fits`, so no lock is needed and the result does not depend on the number of threads.
        parallelForRanges(
            std::size_t(end - begin), 1,
            [&](std::size_t b, std::size_t e) {
                // One buffer for each range of sets: it is reused from set to set, but never
                // shared between threads.
                std::vector<TPointDeformation> scratch;
                for (std::size_t at = b; at < e; ++at)
                    evaluateRectCalibrationSet(model, begin + qint64(at), points.subspan(at * count, count),
                                               fits[at], scratch);
            },
            threads);
    };
    const bool verbose = options.verbose, silent = options.silent;
    const QString panels = QString::number(input.panels.size());
    const QString pointCount = QString::number(input.points.size());
    // Takes copies of the texts and flags, so unlike the evaluation it depends on nothing outside
    // the plan. The two flags act separately: with both verbose and silent set, the iteration line
    // still appears.
    plan.setLines = [verbose, silent, panels, pointCount](qint64 k, const ParameterValues&,
                                                          std::span<const StoredCalibrationPoint>,
                                                          const std::function<void(const QString&)>& line) {
        if (verbose)
            line(QStringLiteral("Iteration: ") + QString::number(k + 1));
        if (!silent) {
            line(QStringLiteral("Number of panels: ") + panels);
            line(QStringLiteral("Number of points: ") + pointCount);
        }
    };
    return plan;
}

// Reads, checks, evaluates and stores within a single run transaction, so the old results are
// replaced as a whole or not at all. Unsuitable settings come back in the result with a message,
// while errors leave through the guard as exceptions.
FinalCalibrationResult RunFinalCalibration(plat::db::Database& database, int scenarioId,
                                           const FinalCalibrationOptions& options, plat::Feedback* feedback) {
    QElapsedTimer timer;
    timer.start();
    plat::db::RunTransaction run(database, QStringLiteral("The scenario could not be calibrated"));
    return run.guard([&] {
        FinalCalibrationResult result;
        const FinalCalibrationInput in = ReadFinalCalibrationInput(run.transaction(), scenarioId);
        if (!in.SC_CODE.isEmpty())
            run.setSubject(ScenarioRunSubject(in.SC_CODE, QStringLiteral("calibrated")));
        // Only scattered prediction points, options 1 and 2, and mine plans 0 and 1 can be
        // calibrated here. Anything else returns the result as it was created, with no message,
        // which the caller can tell apart from a refusal.
        const bool scattered = in.SC_PRED_POINTS_OPT == 1 || in.SC_PRED_POINTS_OPT == 2;
        if (!scattered || (in.SC_MINE_PLAN_OPT != 0 && in.SC_MINE_PLAN_OPT != 1))
            return result;
        // Set in advance so that each early return below needs only its message. Past the checks,
        // completeCalibrationRun supplies the result.
        result.end = CalibrationEnd::Refused;
        // The model the plan refers to lives as long as the run.
        std::optional<RectCalibrationModel> rect;
        std::optional<PolyCalibrationModel> poly;
        FinalSearchPlan plan;
        if (in.SC_MINE_PLAN_OPT == 1) {
            // The parcels are read only for mine plan 1, through the same transaction as the
            // scenario.
            const FinalRunInput plans = ReadFinalRunInput(run.transaction(), scenarioId);
            auto prepared = preparePolyCalibration(in, plans.parcels);
            if (auto* message = std::get_if<QString>(&prepared)) {
                result.message = *message;
                return result;
            }
            poly = std::move(std::get<PolyCalibrationModel>(prepared));
            plan = polyCalibrationPlan(*poly, in, options);
        } else {
            auto prepared = prepareRectCalibration(in);
            if (auto* message = std::get_if<QString>(&prepared)) {
                result.message = *message;
                return result;
            }
            // The model has to reach its final place before the plan is made from it. `prepared`
            // ends with this block, and a plan built on it would be left with a dangling
            // reference.
            rect = std::move(std::get<RectCalibrationModel>(prepared));
            plan = rectCalibrationPlan(*rect, in, options);
        }
        // The keys of the rows to come must fit their 32-bit columns.
        const qint64 sets = plan.grid.setCount();
        // Asked before the store exists, and so before any previous result is deleted. It looks at
        // both generators, because each set takes one header key and each of its points one detail
        // key.
        if (!calibrationKeysFit(run.transaction(), SBR::kGenerator, SBRD::kGenerator, sets,
                                qint64(in.points.size()))) {
            result.message = tooManyText(sets, qint64(in.points.size()));
            return result;
        }
        FinalCalibrationStore calibration(run, in, plan, options, feedback);
        // The parcel's search says its count at the end; the rectangle's lines said it as it went.
        return completeCalibrationRun(run, scenarioId, timer, calibration, poly ? feedback : nullptr);
    });
}

// Stamps the scenario in a short write transaction of its own, apart from any run. The commit is
// the last step, so a statement that throws never reaches it.
void StampCalibrationDate(plat::db::Database& database, int scenarioId) {
    plat::db::Transaction t(&database, plat::db::writeParams());
    TransactionGuard guard(t);
    plat::db::Statement stamp(&t, calibrationStampSql());
    stamp.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    stamp.execute();
    guard.commit();
}

} // namespace kelb
