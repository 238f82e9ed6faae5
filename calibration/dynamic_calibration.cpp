// The dynamic calibration: snapshot, checks made once before anything changes, the calculation
// engine's dynamic model per parameter set and measurement, prepared writes and one commit.
#include "calibration/dynamic_calibration.h"

#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "app/transaction_guard.h"
#include "calibration/calibration_rows.h"
#include "calibration/calibration_store.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kelb {

namespace sc = kelb::schema;

namespace {

using P = CalibrationParameter;

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// |u| from here on makes the time function meaningless for the measurement.
constexpr double kLargestU = 8.0;

} // namespace

// Gathers the data without judging it. A point that is not among the scenario's points leaves
// in.point empty, and no measurements are read for it; prepareDynamicCalibration later turns such
// gaps into refusal texts.
DynamicCalibrationInput ReadDynamicCalibrationInput(plat::db::Transaction& transaction, int scenarioId,
                                                    int pointId) {
    namespace R = sc::RECT_PANELS;
    namespace SPD = sc::SCAT_POINTS_DYNAMIC;
    DynamicCalibrationInput in;
    {
        // The settings and points as the final calibration reads them.
        FinalCalibrationInput f = ReadFinalCalibrationInput(transaction, scenarioId);
        in.SC_ID = f.SC_ID;
        in.SC_CODE = f.SC_CODE;
        in.SC_MINE_PLAN_OPT = f.SC_MINE_PLAN_OPT;
        in.SC_PRED_POINTS_OPT = f.SC_PRED_POINTS_OPT;
        in.settings = f.settings;
        // This count serves the log lines. The calculation itself works with the single point
        // picked in the loop below.
        in.activePoints = int(f.points.size());
        for (const CalibrationPoint& p : f.points)
            if (p.SP_ID == pointId)
                in.point = p;
    }
    {
        // The order of this column list fixes the indices 0 to 19 read below, so a column put in
        // the middle shifts every index after it. Inactive panels are filtered out here, which
        // means the later limit of one panel counts active ones.
        plat::db::Statement s(&transaction,
                              QStringLiteral("select %1 from %2 where %3 = :SC_ID and %4 = 1 order by %5")
                                  .arg(columnList({R::RP_ID,
                                                   R::RP_CODE,
                                                   R::RP_DYNAMIC_OPT,
                                                   R::RP_DYNAMIC_RATE,
                                                   R::RP_DYNAMIC_TIME_FACTOR,
                                                   R::RP_DYNAMIC_ADV_DIRECTION,
                                                   R::RP_WEST_BOUNDARY,
                                                   R::RP_EAST_BOUNDARY,
                                                   R::RP_SOUTH_BOUNDARY,
                                                   R::RP_NORTH_BOUNDARY,
                                                   R::RP_ELEVATION,
                                                   R::RP_EXTR_THICKNESS,
                                                   R::RP_BS_STRAIN,
                                                   R::RP_TANB,
                                                   R::RP_SUBS_FACTOR,
                                                   R::RP_SLOPE_COEFF,
                                                   R::RP_WEST_BOUNDARY_EDGE,
                                                   R::RP_EAST_BOUNDARY_EDGE,
                                                   R::RP_SOUTH_BOUNDARY_EDGE,
                                                   R::RP_NORTH_BOUNDARY_EDGE}),
                                       n(R::kTable), n(R::RP_SC_ID), n(R::RP_ACTIVE_OPT), n(R::RP_ID)));
        s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
        for (s.open(); !s.eof(); s.next()) {
            DynamicCalibrationPanel p;
            p.RP_ID = intOrZero(s, 0);
            // A NULL code becomes an empty string, and padding is trimmed because the code is
            // shown in the refusal about the direction of advance.
            p.RP_CODE = s.isNull(1) ? QString() : s.asString(1).trimmed();
            p.RP_DYNAMIC_OPT = intOrZero(s, 2);
            p.RP_DYNAMIC_RATE = doubleOrZero(s, 3);
            p.RP_DYNAMIC_TIME_FACTOR = doubleOrZero(s, 4);
            p.RP_DYNAMIC_ADV_DIRECTION = intOrZero(s, 5);
            p.RP_WEST_BOUNDARY = doubleOrZero(s, 6);
            p.RP_EAST_BOUNDARY = doubleOrZero(s, 7);
            p.RP_SOUTH_BOUNDARY = doubleOrZero(s, 8);
            p.RP_NORTH_BOUNDARY = doubleOrZero(s, 9);
            p.RP_ELEVATION = doubleOrZero(s, 10);
            p.RP_EXTR_THICKNESS = doubleOrZero(s, 11);
            p.RP_BS_STRAIN = doubleOrZero(s, 12);
            p.RP_TANB = doubleOrZero(s, 13);
            p.RP_SUBS_FACTOR = doubleOrZero(s, 14);
            p.RP_SLOPE_COEFF = doubleOrZero(s, 15);
            p.RP_WEST_BOUNDARY_EDGE = doubleOrZero(s, 16);
            p.RP_EAST_BOUNDARY_EDGE = doubleOrZero(s, 17);
            p.RP_SOUTH_BOUNDARY_EDGE = doubleOrZero(s, 18);
            p.RP_NORTH_BOUNDARY_EDGE = doubleOrZero(s, 19);
            in.panels.push_back(p);
        }
    }
    // Without a point there is nothing to look up, and the measurement list stays empty. Rows come
    // by date and then by SPD_ID, so measurements of the same date keep a fixed order. That order
    // carries through to the results, where measurement i is stored with order number i + 1.
    if (in.point) {
        plat::db::Statement s(
            &transaction,
            QStringLiteral("select %1 from %2 where %3 = :SP_ID and %4 = 1 order by %5, %6")
                .arg(columnList({SPD::SPD_ID, SPD::SPD_DIST_TO_FACE, SPD::SPD_SU, SPD::SPD_VX, SPD::SPD_VY}),
                     n(SPD::kTable), n(SPD::SPD_SP_ID), n(SPD::SPD_ACTIVE_OPT), n(SPD::SPD_DATE),
                     n(SPD::SPD_ID)));
        s.param(QStringLiteral("SP_ID")).setInteger(pointId);
        for (s.open(); !s.eof(); s.next()) {
            DynamicMeasurement m;
            m.SPD_ID = intOrZero(s, 0);
            m.SPD_DIST_TO_FACE = doubleOrZero(s, 1);
            m.SPD_SU = doubleOrZero(s, 2);
            m.SPD_VX = doubleOrZero(s, 3);
            m.SPD_VY = doubleOrZero(s, 4);
            in.measurements.push_back(m);
        }
    }
    return in;
}

// Returns either a complete model or the text of the first refusal met. The order of the checks
// matters: several of them make a later access possible, such as the empty test before front(),
// the point test before *input.point and the elevation test before *SP_Z. Nothing is written here,
// so a refusal leaves the earlier results as they were.
std::variant<DynamicCalibrationModel, QString>
prepareDynamicCalibration(const DynamicCalibrationInput& input) {
    DynamicCalibrationModel m;
    const CalibrationSettings& s = input.settings;
    // A missing option reads as -1 and so falls into the same refusal as an option outside 4 to 6.
    const int option = s.SC_SB_CALIB_OPT.value_or(-1);
    if (option < 4 || option > 6)
        return QStringLiteral("A calibration option for DYNAMIC deformations was NOT selected");
    // Options 4, 5 and 6 become fit modes 1, 2 and 3. The same number is written to DBR_RMSE_MODE
    // of each header row, so renumbering the enum would change what stored results mean.
    m.fitMode = DynamicFitMode(option - 3);
    if (input.SC_MINE_PLAN_OPT != 0 || (input.SC_PRED_POINTS_OPT != 1 && input.SC_PRED_POINTS_OPT != 2))
        return QStringLiteral("Dynamic calibration not available for polygonal panels");
    if (input.panels.size() >= 2)
        return QStringLiteral("Only one rectangular panel is allowed in the dynamic calibration process");
    // The empty test has to come first, because front() on an empty vector is undefined.
    if (input.panels.empty() || input.panels.front().RP_DYNAMIC_OPT == 0)
        return QStringLiteral("Panel not enabled for dynamic analysis");
    m.panel = input.panels.front();
    if (!input.point)
        return QStringLiteral("Surface Point not selected or not available");
    m.point = *input.point;
    // Written as "not greater than zero" so that a NaN is refused together with zero and negative
    // rates.
    if (!(m.panel.RP_DYNAMIC_RATE > 0))
        return QStringLiteral("Mining Rate should be > 0");
    // Later code relies on this range: faceLine takes whatever is not west, east or south as
    // north, and dynamicDebugLines uses the direction as an index into arrays of four.
    if (m.panel.RP_DYNAMIC_ADV_DIRECTION < 0 || m.panel.RP_DYNAMIC_ADV_DIRECTION > 3)
        return QStringLiteral(
                   "Panel %1 has no valid direction of advance (0 west, 1 east, 2 south, 3 north).")
            .arg(m.panel.RP_CODE);

    const DynamicCalibrationPanel& p = m.panel;
    // These are the panel's own values, handed to the grid here and again to each valuesOf call,
    // where they stand in for the parameters the search does not vary.
    m.unvaried[std::size_t(P::Tanb)] = p.RP_TANB;
    m.unvaried[std::size_t(P::Smax)] = p.RP_SUBS_FACTOR;
    // The model works with one offset for the four sides, so uneven edges enter as their mean: 10,
    // 20, 30 and 40 give 25. setPanel then puts that one value on each side.
    m.unvaried[std::size_t(P::EdgeAvg)] = (p.RP_WEST_BOUNDARY_EDGE + p.RP_EAST_BOUNDARY_EDGE +
                                           p.RP_SOUTH_BOUNDARY_EDGE + p.RP_NORTH_BOUNDARY_EDGE) /
                                          4.0;
    m.unvaried[std::size_t(P::SlopeCoeff)] = p.RP_SLOPE_COEFF;
    m.unvaried[std::size_t(P::TimeFactor)] = p.RP_DYNAMIC_TIME_FACTOR;
    // The grid comes back as a variant as well, and its refusal text is passed on unchanged.
    auto grid = calibrationGrid(CalibrationSearch::Dynamic, s, m.unvaried);
    if (auto* message = std::get_if<QString>(&grid))
        return *message;
    m.grid = std::get<ParameterGrid>(grid);
    // A first value of exactly 0 is refused too, since the radius divides by Tanb. The elevation
    // checks further down build on Tanb being positive.
    if (m.grid.loopOf(P::Tanb)->first <= 0)
        return QStringLiteral("Tanb <= 0. Operation aborted");
    if (!(p.RP_BS_STRAIN > 0))
        return QStringLiteral("Strain Coefficient < 0. Operation aborted");
    // The two comparisons below dereference SP_Z, so a point without an elevation has to be turned
    // away first.
    if (auto refusal = missingElevationRefusal({m.point}))
        return *refusal;
    // The radius (elevation - seam) / TANB has the same sign for every TANB > 0.
    if (*m.point.SP_Z < p.RP_ELEVATION)
        return QStringLiteral(
            "Invalid condition: It seems that surface points are below the extracted horizon. "
            "Calculations can not continue.");
    if (*m.point.SP_Z == p.RP_ELEVATION)
        return QStringLiteral(
            "Invalid condition: Surface elevation = seam elevation. Calculations can not continue.");
    if (input.measurements.empty())
        return QStringLiteral("Point %1 has no active time-dependent measurements: enter them or choose "
                              "another point, then run the calibration again.")
            .arg(calibrationPointCode(m.point));
    m.measurements = input.measurements;

    // The same limit applies to the header rows (sets) and to the detail rows (sets times
    // measurements). With 2,000 sets and 30 measurements the second figure is 60,000, so many
    // measurements can refuse a grid that would pass by itself.
    const qint64 sets = m.grid.setCount();
    const qint64 rows = qint64(m.measurements.size());
    if (sets > kMaxParameterSets || countProduct(sets, rows) > kMaxParameterSets)
        return tooManyText(sets, rows);
    return m;
}

namespace {

// Applied after any scaling to a column's unit, because rounding first would lose digits: a TX of
// 0.0123456 is scaled to 1.23456 and stored as 1.2346, whereas rounding first would give 1.23.
double stored(double v) {
    return roundToFourDecimals(ZeroIfTiny(v));
}

// The panel as the calculation engine's model takes it for the set's values `v`.
DynamicPanel setPanel(const DynamicCalibrationModel& model, const ParameterValues& v) {
    // Geometry, rate, direction and strain coefficient come from the panel as read and are the
    // same for each set. The edge offset, time factor, subsidence factor, Tanb and slope
    // coefficient come from `v` and can differ between sets.
    const DynamicCalibrationPanel& rp = model.panel;
    const double e = v[std::size_t(P::EdgeAvg)];
    DynamicPanel panel;
    panel.RP_CODE = rp.RP_CODE;
    panel.dynamicOption = rp.RP_DYNAMIC_OPT;
    panel.rate = rp.RP_DYNAMIC_RATE;
    panel.timeFactor = v[std::size_t(P::TimeFactor)];
    panel.direction = rp.RP_DYNAMIC_ADV_DIRECTION;
    panel.west = rp.RP_WEST_BOUNDARY;
    panel.east = rp.RP_EAST_BOUNDARY;
    panel.south = rp.RP_SOUTH_BOUNDARY;
    panel.north = rp.RP_NORTH_BOUNDARY;
    // The same offset moves the four sides and the face line.
    panel.westEdge = panel.eastEdge = panel.southEdge = panel.northEdge = e;
    panel.subsFactor = v[std::size_t(P::Smax)];
    panel.thickness = rp.RP_EXTR_THICKNESS;
    panel.tanB = v[std::size_t(P::Tanb)];
    panel.seamElevation = rp.RP_ELEVATION;
    panel.strainCoeff = rp.RP_BS_STRAIN;
    panel.slopeCoeff = v[std::size_t(P::SlopeCoeff)];
    return panel;
}

// The face line at distance d from the point (X, Y) along the advance.
double faceLine(int direction, double X, double Y, double d) {
    // A positive d puts the face beyond the point in the direction of advance. For a point at X =
    // 1000 and d = 50 the face stands at 1050 when advancing east and at 950 when advancing west;
    // d = -50 swaps the two, which is a face that has not reached the point yet.
    switch (direction) {
    case kAdvanceWest:
        return X - d;
    case kAdvanceEast:
        return X + d;
    case kAdvanceSouth:
        return Y - d;
    default:
        return Y + d;
    }
}

// A face area holds something extracted: a face that has not yet entered the offset panel, or an
// offset wider than the panel, leaves no movement at all.
bool holdsExtraction(const PanelEdges& edges) {
    // Both comparisons are strict, so an area of zero width counts as empty, as does one whose
    // sides have crossed, such as west 60 and east 40.
    return edges.east > edges.west && edges.north > edges.south;
}

} // namespace

// Computes one parameter set against all measurements and writes measurement i to out[i], so `out`
// needs room for as many entries as the model has measurements. It reads the model without
// changing it and keeps its state in locals, which lets several threads evaluate different sets at
// once. For a skipped set `out` is left untouched and must not be read.
DynamicSetResult evaluateDynamicCalibrationSet(const DynamicCalibrationModel& model, qint64 index,
                                               std::span<StoredDynamicMeasurement> out) {
    const ParameterValues v = model.grid.valuesOf(index, model.unvaried);
    const DynamicPanel panel = setPanel(model, v);
    const CalibrationPoint& pt = model.point;
    // prepareDynamicCalibration has already refused a point without an elevation, so the 0.0 is a
    // formal fallback and not a value the calculation expects to use.
    const double X = pt.SP_X, Y = pt.SP_Y, Z = pt.SP_Z.value_or(0.0);
    DynamicSetResult result;
    DynamicPointParams params;
    // These parameters depend on the set and the point's elevation but not on the distance to the
    // face, so one check before the loop decides for all measurements of the set.
    const DynamicPointCheck check = dynamicPointParams(panel, Z, true, params);
    // Kept before the skip decision, because the log lines about a skipped set show u.
    result.u = params.u;
    // The limit itself is excluded: |u| = 7.99 is calculated, |u| = 8 is skipped. The size of u is
    // tested only when the check succeeded.
    if (check == DynamicPointCheck::InvalidU ||
        (check == DynamicPointCheck::Ok && std::fabs(params.u) >= kLargestU)) {
        // A skip is an ordinary outcome, not an error: the set still gets its header row later,
        // without detail rows.
        result.skipped = true;
        return result;
    }
    // Other failures depend on inputs already checked during preparation, so they stop the run
    // with an error instead of passing as a skipped set.
    if (check != DynamicPointCheck::Ok)
        throw plat::Error(
            QStringLiteral("The dynamic calibration's checks let an invalid parameter set through."));

    FitAccumulator fit;
    for (std::size_t i = 0; i < model.measurements.size(); ++i) {
        const DynamicMeasurement& m = model.measurements[i];
        const double d = m.SPD_DIST_TO_FACE;
        // Each measurement has its own face position and therefore its own extracted area. The
        // face line bounds the panel first, and the edge offset is applied to the result.
        const PanelEdges edges = effectiveEdges(panel, faceEdges(panel, faceLine(panel.direction, X, Y, d)));
        // The zeros are real results, not placeholders. If the face area holds no extraction they
        // are stored and also enter the fit, so a measured subsidence of 0.3 is then compared with
        // a computed 0.
        double SU = 0, TX = 0, TY = 0, VX = 0, VY = 0, VXS = 0, VYS = 0, EX = 0, EY = 0;
        if (holdsExtraction(edges)) {
            const DynamicValues dv =
                dynamicDeformation(edges, panel.direction, X, Y, params, panel.strainCoeff);
            // The correction yields a second pair of displacements next to the uncorrected VX and
            // VY. Both pairs are stored, while subsidence, TX, TY, EX and EY stay as the model
            // gave them.
            const DynamicSlopeCorrection slope = dynamicSlopeCorrection(
                dv, pt.SP_SLOPE_CORR_OPT == 1, panel.slopeCoeff, pt.SP_SLOPE_ASPECT_ANGLE, pt.SP_SLOPE_ANGLE);
            SU = dv.SU;
            TX = dv.TX;
            TY = dv.TY;
            VX = dv.VX;
            VY = dv.VY;
            VXS = slope.VX;
            VYS = slope.VY;
            EX = dv.EX;
            EY = dv.EY;
        }
        // Tested before the fit and the output are touched, so a NaN or infinity stops the run and
        // reaches neither the accumulated residuals nor a result row.
        for (double x : {SU, TX, TY, VX, VY, VXS, VYS, EX, EY})
            if (!std::isfinite(x))
                throw plat::Error(
                    QStringLiteral("The dynamic calibration computed a value that is not a number "
                                   "for the measurement at %1 from the face: check the panel and the "
                                   "point.")
                        .arg(plat::format::format(u"%.2f", {d})));
        // Added in every fit mode, also when a displacement is being fitted; the switch below
        // decides only which residual is taken.
        fit.addMeasuredSubsidence(m.SPD_SU);
        switch (model.fitMode) {
        case DynamicFitMode::Subsidence:
            fit.addResidual(m.SPD_SU, SU);
            break;
        case DynamicFitMode::DisplacementX:
            // Displacements are compared after the slope correction, so VXS is used here and not
            // VX. The Y mode does the same with VYS.
            fit.addResidual(m.SPD_VX, VXS);
            break;
        case DynamicFitMode::DisplacementY:
            fit.addResidual(m.SPD_VY, VYS);
            break;
        }
        StoredDynamicMeasurement& o = out[i];
        // Positive toward the advance's sense: east and north as measured, west and south turned.
        const bool turned = panel.direction == kAdvanceWest || panel.direction == kAdvanceSouth;
        // This equals the face line minus the point's coordinate along the axis of advance: d = 50
        // is stored as 50 for east and north and as -50 for west and south. It keeps 15
        // significant digits, while the other columns are rounded to four decimals.
        o.distance = plat::format::roundToSignificant(turned ? -d : d, 15);
        o.SU = stored(SU);
        // TX and TY are stored times 100, EX and EY times 1000. dynamicDebugLines uses the same
        // factors, so both places have to change together if a unit does.
        o.TX = stored(TX * 100.0);
        o.TY = stored(TY * 100.0);
        o.VX = stored(VX);
        o.VX_SLOPE = stored(VXS);
        o.VY = stored(VY);
        o.VY_SLOPE = stored(VYS);
        o.EX = stored(EX * 1000.0);
        o.EY = stored(EY * 1000.0);
        // Rounded for storage only. The fit above used the measurements as read, so recomputing it
        // from the stored rows can differ slightly.
        o.SU_MEASURED = stored(m.SPD_SU);
        o.VX_MEASURED = stored(m.SPD_VX);
        o.VY_MEASURED = stored(m.SPD_VY);
    }
    result.fit = finiteFit(fit, 0);
    return result;
}

// Builds text for the log; the row itself is written through the prepared insert in
// DynamicCalibrationStore. The sixteen values must follow the order of the sixteen column names
// below. The order number that the real insert also carries does not appear in this text.
QString dynamicDetailText(int dbrId, int spId, int scId, const StoredDynamicMeasurement& r) {
    QStringList values{QString::number(dbrId), QString::number(spId), QString::number(scId),
                       calibrationGeneralText(r.distance)};
    for (double v : {r.SU, r.SU_MEASURED, r.TX, r.TY, r.VX, r.VX_SLOPE, r.VX_MEASURED, r.VY, r.VY_SLOPE,
                     r.VY_MEASURED, r.EX, r.EY})
        values << calibrationFixedText(v);
    // Spelled as the debug log has always shown a detail row, mixed-case names included.
    return QStringLiteral(
               "Insert into Dynam_calib_Results_Det (DBRD_DBR_ID, DBRD_SP_ID, DBRD_SC_ID, "
               "DBRD_DIST_TO_FACE, DBRD_SU, DBRD_SU_measured, DBRD_TX, DBRD_TY, DBRD_VX, DBRD_VX_slope, "
               "DBRD_VX_measured, DBRD_VY, DBRD_VY_slope, DBRD_VY_measured, DBRD_EX, DBRD_EY ) values (") +
           values.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Log text as well: the fit is stored as part of the header row's insert, and no update statement
// is run for it.
QString dynamicFitText(int dbrId, const std::optional<FitMeasures>& fit) {
    // Spelled as the debug log has always shown the header's fit, mixed-case names included.
    return calibrationFitText(
        QStringLiteral(" update Dynam_CALIB_RESULTS set  dbr_rmse = %1, dbr_rrmse = %2 where dbr_id = %3"),
        dbrId, fit);
}

// Shared by the normal log and the debug log, so a skipped set reads the same in both. The
// fixed-width format pads on the left and is trimmed for use inside a sentence: 1.5 becomes
// 1.5000.
QStringList dynamicSkipLines(double timeFactor, double rate, double u) {
    const auto text = [](double x) { return plat::format::format(u"%8.4f", {x}).trimmed(); };
    return {
        QStringLiteral("Invalid combination of time factor and face advance (high time factor and low face "
                       "advance rate)."),
        QStringLiteral("time_factor=") + text(timeFactor) + QStringLiteral(", rate=") + text(rate) +
            QStringLiteral(", u=") + text(u) + QStringLiteral(" -- iteration skipped")};
}

// Tells how one set is calculated by working it out again from its index, since the intermediate
// values are not kept in the chunk. It has to go through the same steps as
// evaluateDynamicCalibrationSet, or the log would describe figures other than those stored. Each
// finished line is handed to the callback.
void dynamicDebugLines(const DynamicCalibrationInput& input, const DynamicCalibrationModel& model,
                       qint64 index, const std::function<void(const QString&)>& line) {
    const auto f = [](const char16_t* pattern, double x) {
        return plat::format::format(QStringView(pattern), {x});
    };
    const ParameterValues v = model.grid.valuesOf(index, model.unvaried);
    const DynamicPanel panel = setPanel(model, v);
    const DynamicCalibrationPanel& rp = model.panel;
    const CalibrationPoint& pt = model.point;
    const double X = pt.SP_X, Y = pt.SP_Y, Z = pt.SP_Z.value_or(0.0);
    const int dir = panel.direction;

    line(QStringLiteral("Number of panels: ") + QString::number(input.panels.size()));
    line(QStringLiteral("Rate of panel advance: ") + f(u"%6.2f", panel.rate));
    line(QStringLiteral("Time factor: ") + f(u"%6.2f", panel.timeFactor));
    line(QStringLiteral("Advance direction (0=west,1=east,2=south,3=north): ") + QString::number(dir));
    line(QStringLiteral("Number of active surface points: ") + QString::number(input.activePoints));
    line(QStringLiteral("Surface point used: ") + pt.SP_CODE);
    line(QStringLiteral("Surface Point X: ") + f(u"%12.2f", X));
    line(QStringLiteral("Surface Point Y: ") + f(u"%12.2f", Y));
    line(QStringLiteral("Surface Point Z: ") + f(u"%12.2f", Z));

    DynamicPointParams params;
    const DynamicPointCheck check = dynamicPointParams(panel, Z, true, params);
    // Matches the skip rule of the evaluation. Check results other than Ok and InvalidU need no
    // branch here, because the evaluation has already thrown for them before a set gets this far.
    const bool skipped = check == DynamicPointCheck::InvalidU || std::fabs(params.u) >= kLargestU;
    static const char* const kSides[] = {"West", "East", "South", "North"};
    // The skip concerns the whole set while the loop runs over its measurements; this flag keeps
    // the warning to one appearance per set.
    bool warned = false;
    for (const DynamicMeasurement& m : model.measurements) {
        const double d = m.SPD_DIST_TO_FACE;
        line(QStringLiteral("Dynamic Distance to Face (+/-): ") + f(u"%10.2f", d));
        line(QStringLiteral("time_factor (c): ") + f(u"%8.4f", panel.timeFactor));
        line(QStringLiteral("r: ") + f(u"%8.4f", params.r));
        line(QStringLiteral("rate: ") + f(u"%8.4f", panel.rate));
        line(QStringLiteral("imult: ") + QString::number(params.imult));
        line(QStringLiteral("u: ") + f(u"%8.4f", params.u));
        // West, east, south, north is the order of kSides and also of the direction numbers 0 to
        // 3, so one index serves the name and the value.
        const double original[] = {rp.RP_WEST_BOUNDARY, rp.RP_EAST_BOUNDARY, rp.RP_SOUTH_BOUNDARY,
                                   rp.RP_NORTH_BOUNDARY};
        for (int k = 0; k < 4; ++k)
            line(QStringLiteral("Original %1 Boundary: ").arg(QLatin1String(kSides[k])) +
                 f(u"%12.2f", original[k]));
        const PanelEdges face = effectiveEdges(panel, faceEdges(panel, faceLine(dir, X, Y, d)));
        line(QStringLiteral("Dynamic Simulation: Adjusted East Boundary: ") + f(u"%12.2f", face.east));
        line(QStringLiteral("Dynamic Simulation: Adjusted West Boundary: ") + f(u"%12.2f", face.west));
        line(QStringLiteral("Point X-Coordinate: ") + f(u"%12.2f", X));
        // A face area without extraction moves nothing: there is no lagging area to tell.
        if (!holdsExtraction(face))
            continue;
        // Calculated for skipped sets too, because the lines on the lagging area come before the
        // point where a skipped set breaks off.
        const DynamicValues dv = dynamicDeformation(face, dir, X, Y, params, panel.strainCoeff);
        const PanelEdges& lag = dv.laggingEdges;
        // A lag longer than the extracted length leaves the lagging area at the far side.
        if (std::fabs(params.d) > (advancesAlongX(dir) ? face.east - face.west : face.north - face.south)) {
            // The direction picks the side that is reported along with its name, for example index
            // 1 for east. With an extracted length of 200, a lag of 250 brings this line and a lag
            // of exactly 200 does not.
            const double side[] = {lag.west, lag.east, lag.south, lag.north};
            line(QStringLiteral("Dynamic Simulation: Adjusted %1 Dynamic Boundary: ")
                     .arg(QLatin1String(kSides[dir])) +
                 f(u"%12.2f", side[dir]));
        }
        // x1 to y2 are the sides of the face area, dynx1 to dyny2 those of the lagging area.
        line(QStringLiteral("x1=") + f(u"%8.2f", face.west) + QStringLiteral("; x2=") +
             f(u"%8.2f", face.east) + QStringLiteral("; y1=") + f(u"%8.2f", face.south) +
             QStringLiteral("; y2=") + f(u"%8.2f", face.north) + QStringLiteral("; dynx1=") +
             f(u"%8.2f", lag.west) + QStringLiteral("; dynx2=") + f(u"%8.2f", lag.east) +
             QStringLiteral("; dyny1=") + f(u"%8.2f", lag.south) + QStringLiteral("; dyny2=") +
             f(u"%8.2f", lag.north));
        line(QStringLiteral("xx =") + f(u"%8.4f", dv.xt) + QStringLiteral("; adj su = ") +
             f(u"%8.4f", dv.lagging.SU));
        // A skipped set ends here for each measurement: its geometry has been told, but the time
        // function and the totals that depend on it are left out.
        if (skipped) {
            if (!warned)
                for (const QString& l : dynamicSkipLines(panel.timeFactor, panel.rate, params.u))
                    line(l);
            warned = true;
            continue;
        }
        // The time function as one factor.
        line(QStringLiteral("AA=") + f(u"%8.4f", dv.AA * dv.BB) + QStringLiteral("; BB=") + f(u"%8.4f", 1.0) +
             QStringLiteral("; total su = ") + f(u"%8.4f", dv.SU));
        line(QStringLiteral("u=") + f(u"%8.4f", params.u) + QStringLiteral(",r= ") + f(u"%8.4f", params.r));
        // Each row holds the value for the face area, for the lagging area and the combined one,
        // scaled as in the stored rows: a total TX of 0.0125 is shown as 1.2500.
        const struct {
            const char* name;
            double scale, face, lagging, total;
        } movements[] = {{"tx", 100.0, dv.final.TX, dv.lagging.TX, dv.TX},
                         {"ty", 100.0, dv.final.TY, dv.lagging.TY, dv.TY},
                         {"ex", 1000.0, dv.final.EX, dv.lagging.EX, dv.EX},
                         {"ey", 1000.0, dv.final.EY, dv.lagging.EY, dv.EY}};
        for (const auto& mv : movements) {
            const QString name = QLatin1String(mv.name);
            line(name + QStringLiteral("_final=") + f(u"%8.4f", mv.face * mv.scale) + QStringLiteral("; ") +
                 name + QStringLiteral("=") + f(u"%8.4f", mv.lagging * mv.scale) +
                 QStringLiteral("; total_") + name + f(u"%8.4f", mv.total * mv.scale));
        }
    }
    // If no measurement had an extracted area, the loop left each one before the warning, so the
    // skip is told here instead.
    if (skipped && !warned)
        for (const QString& l : dynamicSkipLines(panel.timeFactor, panel.rate, params.u))
            line(l);
}

// ---------------------------------------------------------------------------------------------
// The run

namespace {

namespace DBR = sc::DYNAM_CALIB_RESULTS;
namespace DBRD = sc::DYNAM_CALIB_RESULTS_DET;

// sets x measurements, and each set's result.
using DynamicChunk = CalibrationChunk<StoredDynamicMeasurement, DynamicSetResult>;

// Supplies what is particular to the dynamic calibration: the two insert statements, the
// evaluation of a range of sets and the writing of its rows. The chunked search, the key drawing
// and the bulk writers it uses belong to the base class.
class DynamicCalibrationStore : public CalibrationStore {
public:
    DynamicCalibrationStore(plat::db::RunTransaction& run, const DynamicCalibrationInput& in,
                            const DynamicCalibrationModel& model, const DynamicCalibrationOptions& options,
                            plat::Feedback* feedback)
        : CalibrationStore(run, feedback), mIn(in), mModel(model), mOptions(options) {}

    bool run() override;

private:
    bool store(qint64 begin, qint64 end, const DynamicChunk& chunk);

    // Held by reference, so the input, the model and the options must outlive the store.
    // RunDynamicCalibration keeps the first two as locals declared ahead of it.
    const DynamicCalibrationInput& mIn;
    const DynamicCalibrationModel& mModel;
    const DynamicCalibrationOptions& mOptions;
};

// Writes the sets from `begin` up to but not including `end`. `begin` counts from the start of the
// grid, whereas the chunk's arrays start at 0, hence the repeated k - begin.
bool DynamicCalibrationStore::store(qint64 begin, qint64 end, const DynamicChunk& chunk) {
    // Header keys are taken for the whole chunk at once and follow the set order: with begin =
    // 2048 and a first key of 5001, set 2050 gets key 5003.
    const qint64 firstId = mKeys->draw(end - begin, mSets, qint64(mModel.measurements.size()));
    const std::size_t count = mModel.measurements.size();
    const double rate = mModel.panel.RP_DYNAMIC_RATE;
    // Asked once per chunk. It governs the statement texts sent to debug() and is separate from
    // mOptions.debug, which governs the calculation lines sent to info().
    const bool debugRows = debugWanted();
    for (qint64 k = begin; k < end; ++k) {
        const int dbrId = int(firstId + (k - begin));
        // The chunk carries results but no parameters; the index is enough to derive the same
        // values the evaluation used.
        const ParameterValues v = mModel.grid.valuesOf(k, mModel.unvaried);
        const DynamicSetResult& r = chunk.sets[std::size_t(k - begin)];
        // "Debug" tells the set's measurements, the skip among them; otherwise the skip alone.
        if (mOptions.debug)
            dynamicDebugLines(mIn, mModel, k, [this](const QString& text) { info(text); });
        else if (r.skipped)
            for (const QString& l : dynamicSkipLines(v[std::size_t(P::TimeFactor)], rate, r.u))
                info(l);
        // The calls must follow the column order of the header insert in run(), since values are
        // given by position. The order number k starts at 0 here, while the detail rows count from
        // 1.
        BulkWriterRow h(*mHeader);
        h.integer(dbrId).integer(mIn.SC_ID).integer(k).integer(int(mModel.fitMode));
        h.general(v[std::size_t(P::Tanb)])
            .general(v[std::size_t(P::Smax)])
            .general(v[std::size_t(P::EdgeAvg)])
            .general(mModel.panel.RP_BS_STRAIN)
            .general(v[std::size_t(P::TimeFactor)])
            .general(v[std::size_t(P::SlopeCoeff)])
            .integer(mModel.point.SP_SLOPE_CORR_OPT);
        // RMSE and RRMSE are the last two columns of the insert, so the fit is added after the
        // other values.
        addWithFit(h, r.fit);
        // The evaluation wrote no rows for a skipped set, so reading its part of the chunk would
        // store meaningless details.
        if (!r.skipped) {
            // The sets' rows lie one after another in a single array: with 5 measurements, the
            // third set of the chunk starts at element 10.
            const StoredDynamicMeasurement* rows = chunk.rows.data() + std::size_t(k - begin) * count;
            for (std::size_t i = 0; i < count; ++i) {
                const StoredDynamicMeasurement& s = rows[i];
                BulkWriterRow d(*mDetail);
                // Here too the position decides the column, so this chain has to match the detail
                // column list in run(), where each measured value follows its computed ones.
                d.integer(dbrId).integer(mModel.point.SP_ID).integer(mIn.SC_ID).integer(qint64(i) + 1);
                d.value(s.distance).value(s.SU).value(s.SU_MEASURED).value(s.TX).value(s.TY);
                d.value(s.VX).value(s.VX_SLOPE).value(s.VX_MEASURED);
                d.value(s.VY).value(s.VY_SLOPE).value(s.VY_MEASURED);
                d.value(s.EX).value(s.EY);
                if (debugRows)
                    debug(dynamicDetailText(dbrId, mModel.point.SP_ID, mIn.SC_ID, s));
                d.add();
            }
        }
        if (debugRows)
            debug(dynamicFitText(dbrId, r.fit));
        // A false result ends the chunk at once, and consume returns it to the search.
        if (!setStored(20))
            return false;
    }
    return true;
}

// Hands over both insert statements and the key generator before the search starts, because
// store() depends on the writers and keys. The search then gets two callbacks: evaluate fills a
// chunk, and consume writes it.
bool DynamicCalibrationStore::run() {
    // The previous results of this calibration only; the engine's dynamic results stay.
    prepare(
        mModel.grid.setCount(), mIn.SC_ID, {{DBRD::kTable, DBRD::DBRD_SC_ID}, {DBR::kTable, DBR::DBR_SC_ID}},
        QStringLiteral("insert into %1 (%2) values (:ID, :SC, :ORD, :FIT, :TANB, :SMAX, :DAVG, :BS, :TF, "
                       ":SLOPE, :CORR, :RMSE, :RRMSE)")
            .arg(n(DBR::kTable),
                 columnList({DBR::DBR_ID, DBR::DBR_SC_ID, DBR::DBR_ORDER, DBR::DBR_RMSE_MODE, DBR::DBR_TANB,
                             DBR::DBR_SMAX, DBR::DBR_DEDGE_AVG, DBR::DBR_BS, DBR::DBR_TIME_FACTOR,
                             DBR::DBR_SLOPE_COEFF, DBR::DBR_SLOPE_CORR_OPT, DBR::DBR_RMSE, DBR::DBR_RRMSE})),
        QStringLiteral(
            "insert into %1 (%2) values (:DBR, :SP, :SC, :ORD, :DIST, :SU, :SUM, :TX, :TY, :VX, :VXS, "
            ":VXM, :VY, :VYS, :VYM, :EX, :EY)")
            .arg(n(DBRD::kTable),
                 columnList({DBRD::DBRD_DBR_ID, DBRD::DBRD_SP_ID, DBRD::DBRD_SC_ID, DBRD::DBRD_ORDER,
                             DBRD::DBRD_DIST_TO_FACE, DBRD::DBRD_SU, DBRD::DBRD_SU_MEASURED, DBRD::DBRD_TX,
                             DBRD::DBRD_TY, DBRD::DBRD_VX, DBRD::DBRD_VX_SLOPE, DBRD::DBRD_VX_MEASURED,
                             DBRD::DBRD_VY, DBRD::DBRD_VY_SLOPE, DBRD::DBRD_VY_MEASURED, DBRD::DBRD_EX,
                             DBRD::DBRD_EY})),
        DBR::kGenerator);

    const std::size_t count = mModel.measurements.size();
    const unsigned threads = mOptions.threads;
    // The parallel part. Each set has its own entry in b.sets and its own slice of `count`
    // elements in b.rows, so the threads never write to the same element and need no lock.
    // Database work stays out of this callback and is left to store().
    auto evaluate = [&](qint64 from, qint64 to, DynamicChunk& b) {
        parallelForRanges(
            std::size_t(to - from), 4,
            [&](std::size_t first, std::size_t last) {
                for (std::size_t at = first; at < last; ++at)
                    b.sets[at] = evaluateDynamicCalibrationSet(mModel, from + qint64(at),
                                                               std::span(b.rows.data() + at * count, count));
            },
            threads);
    };
    auto consume = [&](qint64 from, qint64 to, const DynamicChunk& b) { return store(from, to, b); };
    // Aims at about 65,536 detail rows per chunk, within 16 to 2,048 sets. With 10 measurements
    // 6,553 is cut to 2,048, with 100 it is 655, and with 10,000 the 6 is raised to 16. The inner
    // max keeps the division defined for a count of 0.
    return search<DynamicChunk>(std::clamp<qint64>(qint64(65536 / std::max<std::size_t>(1, count)), 16, 2048),
                                count, evaluate, consume);
}

} // namespace

// Reads, checks, calculates and stores under one guarded transaction. A refusal comes back as a
// result with its message, before the store is created.
FinalCalibrationResult RunDynamicCalibration(plat::db::Database& database, int scenarioId, int pointId,
                                             const DynamicCalibrationOptions& options,
                                             plat::Feedback* feedback) {
    // Started before the transaction, so the time passed on at the end includes reading and
    // checking the input.
    QElapsedTimer timer;
    timer.start();
    plat::db::RunTransaction run(database, QStringLiteral("The scenario could not be calibrated"));
    return run.guard([&] {
        FinalCalibrationResult result;
        const DynamicCalibrationInput in =
            ReadDynamicCalibrationInput(run.transaction(), scenarioId, pointId);
        // The subject is replaced only if the scenario has a code; otherwise the run keeps the
        // general text given above.
        if (!in.SC_CODE.isEmpty())
            run.setSubject(ScenarioRunSubject(in.SC_CODE, QStringLiteral("calibrated")));
        // Set in advance so that both early returns below carry it. A run that gets past them
        // returns the result of completeCalibrationRun instead.
        result.end = CalibrationEnd::Refused;
        auto prepared = prepareDynamicCalibration(in);
        if (auto* message = std::get_if<QString>(&prepared)) {
            result.message = *message;
            return result;
        }
        const DynamicCalibrationModel model = std::move(std::get<DynamicCalibrationModel>(prepared));
        // The keys of the rows to come must fit their 32-bit columns.
        const qint64 sets = model.grid.setCount();
        if (!calibrationKeysFit(run.transaction(), DBR::kGenerator, DBRD::kGenerator, sets,
                                qint64(model.measurements.size()))) {
            // The same wording as for a grid that is too large, as fewer sets or measurements help
            // in either case.
            result.message = tooManyText(sets, qint64(model.measurements.size()));
            return result;
        }
        // Feedback is optional. These lines appear once per run, while dynamicDebugLines repeats
        // the same facts for each set when the debug option is on.
        if (feedback) {
            feedback->pushInfo(QStringLiteral("Number of panels: ") + QString::number(in.panels.size()));
            feedback->pushInfo(QStringLiteral("Rate of panel advance: ") +
                               plat::format::format(u"%6.2f", {model.panel.RP_DYNAMIC_RATE}));
            feedback->pushInfo(QStringLiteral("Advance direction (0=west,1=east,2=south,3=north): ") +
                               QString::number(model.panel.RP_DYNAMIC_ADV_DIRECTION));
            feedback->pushInfo(QStringLiteral("Number of active surface points: ") +
                               QString::number(in.activePoints));
            feedback->pushInfo(QStringLiteral("Surface point used: ") + model.point.SP_CODE);
        }
        DynamicCalibrationStore store(run, in, model, options, feedback);
        return completeCalibrationRun(run, scenarioId, timer, store, feedback);
    });
}

} // namespace kelb
