// The final calibration of one polygonal parcel: the outline prepared in memory once, the checks
// that would otherwise fail every parameter set made before anything changes, and the parameter
// sets evaluated with the final calculation's parcel kernel.
#include "calibration/poly_calibration.h"

#include "app/kelb_utils.h"
#include "calc/infl_calc.h"
#include "calibration/calibration_rows.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace kelb {

namespace {

using P = CalibrationParameter;

// Plan position and seam elevation travel together here, so that dropping a repeated vertex or
// reversing the order can't pair an elevation with the wrong corner. They are split into outline
// and seam only at the end.
struct OutlineVertex {
    double x, y, z;
};

} // namespace

// The first failure returns at once, and later steps build on earlier ones: the TANB test needs
// the grid, the elevation test needs the cleaned outline's seam, and the reads of *p.SP_Z rely on
// missingElevationRefusal having found nothing. Without a parcel the settings and points are still
// checked.
std::variant<PolyCalibrationModel, QString> preparePolyCalibration(const FinalCalibrationInput& input,
                                                                   const std::vector<ParcelInput>& parcels) {
    PolyCalibrationModel m;
    const CalibrationSettings& s = input.settings;
    const std::optional<FinalFitMode> fit = finalFitMode(s.SC_SB_CALIB_OPT);
    if (!fit)
        return QString::fromLatin1(kMsgNoFinalCalibrationOption);
    m.fitMode = *fit;

    const ParcelInput none;
    const ParcelInput& parcel = parcels.empty() ? none : parcels.front();
    m.unvaried[std::size_t(P::Tanb)] = parcel.PP_TANB;
    m.unvaried[std::size_t(P::Smax)] = parcel.PP_SUBS_FACTOR;
    m.unvaried[std::size_t(P::EdgeAvg)] = parcel.PP_EDGE_EFFECT_AVERAGE;
    m.unvaried[std::size_t(P::SlopeCoeff)] = parcel.PP_SLOPE_COEFF;
    auto grid = calibrationGrid(CalibrationSearch::Poly, s, m.unvaried);
    if (auto* message = std::get_if<QString>(&grid))
        return *message;
    m.grid = std::get<ParameterGrid>(grid);
    if (parcels.size() >= 2)
        return QStringLiteral("Only one polygonal parcel is allowed in the calibration process");

    if (!parcels.empty()) {
        m.hasParcel = true;
        m.PP_ID = parcel.PP_ID;
        m.PP_CODE = parcel.PP_CODE.trimmed();
        m.seamElevation = parcel.PP_ELEVATION;
        m.thickness = parcel.PP_EXTR_THICKNESS;
        m.B = parcel.PP_BS_STRAIN;
        if (m.grid.loopOf(P::Tanb)->first <= 0)
            return QStringLiteral("Tanb <= 0. Operation aborted");
        // The negated comparison refuses zero and a NaN as well as negative values; a plain <= 0
        // would let a NaN through to the kernel.
        if (!(parcel.PP_BS_STRAIN > 0))
            return QStringLiteral("Strain Coefficient < 0. Operation aborted");

        // The outline as the sweep takes it: closed back to its first vertex, repeated vertices
        // dropped, counter-clockwise. Only this copy changes; the stored vertices stay as entered.
        std::vector<OutlineVertex> v;
        for (const ParcelVertex& p : parcel.vertices)
            v.push_back({p.PPP_X, p.PPP_Y, parcel.PP_ELEVATION_AVG_OPT == 1 ? parcel.PP_ELEVATION : p.PPP_Z});
        m.closed = parcelNeedsClosingVertex(parcel.vertices);
        std::vector<OutlineVertex> kept;
        for (const OutlineVertex& p : v) {
            // Only neighbours are compared, exactly and in plan: (0,0), (0,0), (10,0) keeps two
            // vertices and counts one removal. If the two elevations differ, the first one's
            // stays.
            if (!kept.empty() && kept.back().x == p.x && kept.back().y == p.y) {
                ++m.duplicatesRemoved;
                continue;
            }
            kept.push_back(p);
        }
        // A closing vertex (one repeating the first in plan) is the first again; only further
        // repeats of it are duplicates.
        for (bool closing = true;
             kept.size() > 1 && kept.back().x == kept.front().x && kept.back().y == kept.front().y;
             closing = false) {
            if (!closing)
                ++m.duplicatesRemoved;
            // The ring is stored open, so A B C A becomes A B C; the area loop and the kernel
            // close it again themselves. The size test in the loop condition also stops an empty
            // list before back() is called.
            kept.pop_back();
        }
        // The shoelace sum gives twice the signed area, positive for counter-clockwise order. The
        // square (0,0), (10,0), (10,10), (0,10) adds 0 + 100 + 100 + 0 = 200, so its area is 100;
        // taken the other way round it gives -200.
        double area2 = 0.0;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            const OutlineVertex& a = kept[k];
            const OutlineVertex& b = kept[(k + 1) % kept.size()];
            area2 += a.x * b.y - b.x * a.y;
        }
        // Three or more corners on one line can pass the count but enclose nothing, so a zero area
        // is refused too, as is a sum spoilt by an infinite or NaN coordinate. Past this test
        // front() and begin() + 1 exist.
        if (kept.size() < 3 || area2 == 0.0 || !std::isfinite(area2))
            return QStringLiteral(
                       "Parcel %1 has fewer than three distinct vertices: enter a closed outline of "
                       "at least three vertices, then run the calibration again.")
                .arg(m.PP_CODE.isEmpty() ? QString::number(parcel.PP_ID) : m.PP_CODE);
        // The reversal leaves the first vertex in place, so A B C D becomes A D C B and the
        // outline still starts where the stored one does. Each elevation moves with its corner.
        if (area2 < 0) {
            // Clockwise: the edge offset would grow it and the sweep would turn the subsidence's sign.
            std::reverse(kept.begin() + 1, kept.end());
            m.reversed = true;
        }
        for (const OutlineVertex& p : kept) {
            m.outline.push_back(TPoint2D{p.x, p.y});
            m.seam.push_back(p.z);
        }
        // seam ends one entry longer than outline, 5 for 4 corners: polyCalibrationKernel appends
        // the closing vertex to x and y itself but takes seam over as it is.
        m.seam.push_back(kept.front().z);
    }

    if (input.points.empty())
        return noPointsText(input.SC_CODE);
    if (auto refusal = missingElevationRefusal(input.points))
        return *refusal;
    if (m.hasParcel) {
        // A seam at or above a point ends every sector of every parameter set alike: refused once.
        const double highest = std::max(m.seamElevation, *std::max_element(m.seam.begin(), m.seam.end()));
        QStringList below;
        // Every failing point is gathered, so that one message names them all. A point exactly at
        // the highest seam elevation fails: with 100.0 as the highest, 100.0 is refused and 100.1
        // passes.
        for (const CalibrationPoint& p : input.points)
            if (!(*p.SP_Z > highest))
                below << calibrationPointCode(p);
        if (!below.isEmpty())
            return QStringLiteral(
                       "Point elevations less than parcel elevations. Check your input. Calculations "
                       "can not continue.\nPoints at or below the parcel's seam: %1")
                .arg(calibrationPointList(below));
    }
    if (auto refusal = completeFinalSearch(input.points, m.fitMode, m.grid, m))
        return *refusal;
    return m;
}

// Builds the closed ring for one TANB and offset from the prepared outline without changing the
// model. S stays at -1 and thickness and SMAX are left out; completeSet multiplies them in
// afterwards, which lets one sweep serve many sets.
ParcelKernel polyCalibrationKernel(const PolyCalibrationModel& model, double tanb, double offset) {
    ParcelKernel k;
    k.code = model.PP_CODE;
    k.S = -1.0;
    k.B = model.B;
    k.tanB = tanb;
    k.elevation = model.seamElevation;
    const TPolyline outline = OffsetPolygon(model.outline, offset);
    for (const TPoint2D& p : outline) {
        k.x.push_back(p.X);
        k.y.push_back(p.Y);
    }
    if (!outline.empty()) {
        k.x.push_back(outline.front().X);
        k.y.push_back(outline.front().Y);
    }
    // The elevations are those of the unmoved corners; the offset shifts the outline in plan only.
    k.z = model.seam;
    return k;
}

namespace {

// The unit deformation (S = -1) of every point for one TANB and edge offset.
void unitDeformations(const PolyCalibrationModel& model, double tanb, double offset,
                      std::span<TPointDeformation> out) {
    std::fill(out.begin(), out.end(), TPointDeformation{});
    if (!model.hasParcel)
        return;
    const ParcelKernel k = polyCalibrationKernel(model, tanb, offset);
    for (std::size_t i = 0; i < out.size(); ++i)
        addParcelInfluence(k, model.x[i], model.y[i], model.z[i], out[i], true, nullptr);
}

void completeSet(const PolyCalibrationModel& model, const ParameterValues& v,
                 std::span<const TPointDeformation> unit, std::span<StoredCalibrationPoint> points,
                 std::optional<FitMeasures>& fit) {
    // SMAX is a percentage: a thickness of 2 and an SMAX of 70 give 1.4, so a unit SU of 0.5
    // becomes 0.7 and a unit VX of 0.1 becomes -0.14.
    const double scale = model.thickness * v[std::size_t(P::Smax)] / 100.0;
    const double sc = v[std::size_t(P::SlopeCoeff)];
    FitAccumulator acc;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        const TPointDeformation& d = unit[i];
        const double SU = d.SU * scale, VX = -d.VX * scale, VY = -d.VY * scale, EX = -d.EX * scale;
        // Tested before the point is completed, so no bad value reaches acc or the stored points.
        // The number in the message is the position in the model's arrays counted from 1, not
        // SP_ID.
        if (!std::isfinite(SU) || !std::isfinite(VX) || !std::isfinite(VY) || !std::isfinite(EX))
            throw plat::Error(QStringLiteral("The parcel calibration computed a value that is not a number "
                                             "at point %1: check the parcel's outline and elevations.")
                                  .arg(i + 1));
        // The calibration's convention: the engine's displacements and strains change sign.
        completeCalibrationPoint(model, i, model.fitMode, sc, SU, VX, VY, EX, acc, points[i]);
    }
    // The parcel's fit divides by n - 1.
    fit = finiteFit(acc, 1);
}

} // namespace

void evaluatePolyCalibrationSet(const PolyCalibrationModel& model, qint64 index,
                                std::span<StoredCalibrationPoint> points, std::optional<FitMeasures>& fit) {
    const ParameterValues v = model.grid.valuesOf(index, model.unvaried);
    std::vector<TPointDeformation> unit(model.x.size());
    unitDeformations(model, v[std::size_t(P::Tanb)], v[std::size_t(P::EdgeAvg)], unit);
    completeSet(model, v, unit, points, fit);
}

// Works in three passes: assign each set to its TANB and offset pair, sweep each pair over the
// points, then scale and fit each set from its pair's block. With 2 TANB, 3 offsets, 10 SMAX and
// 100 points, 60 sets share 6 pairs, so 600 point sweeps replace 6000.
void evaluatePolyCalibrationSets(const PolyCalibrationModel& model, qint64 begin, qint64 end,
                                 std::span<StoredCalibrationPoint> points,
                                 std::span<std::optional<FitMeasures>> fits, unsigned threads) {
    const std::size_t count = model.x.size();
    // The sweep depends on TANB and the offset only: once per distinct pair of the range.
    std::map<std::pair<double, double>, std::size_t> pairIndex;
    std::vector<std::pair<double, double>> pairs;
    std::vector<std::size_t> setPair(std::size_t(end - begin));
    for (qint64 k = begin; k < end; ++k) {
        const ParameterValues v = model.grid.valuesOf(k, model.unvaried);
        const std::pair<double, double> key{v[std::size_t(P::Tanb)], v[std::size_t(P::EdgeAvg)]};
        // pairs.size() is the index the key will have once pushed. If the key is already in the
        // map, emplace changes nothing and the iterator leads to the earlier index. Keys compare
        // exactly, so values differing in the last digit are swept separately.
        auto [it, added] = pairIndex.emplace(key, pairs.size());
        if (added)
            pairs.push_back(key);
        setPair[std::size_t(k - begin)] = it->second;
    }
    // One block of count points per pair, pair p starting at p * count. The entries start at zero,
    // which is also the final result when there is no parcel.
    std::vector<TPointDeformation> unit(pairs.size() * count);
    std::vector<ParcelKernel> kernels;
    if (model.hasParcel)
        for (const auto& [tanb, offset] : pairs)
            kernels.push_back(polyCalibrationKernel(model, tanb, offset));
    if (model.hasParcel)
        parallelForRanges(
            pairs.size() * count, 1,
            [&](std::size_t b, std::size_t e) {
                for (std::size_t at = b; at < e; ++at) {
                    // Pairs and points are flattened into one range, so a single pair can still be
                    // spread over threads. With 100 points, at = 250 means pair 2 and point 50,
                    // and each index has its own slot in unit.
                    const std::size_t pair = at / count, i = at % count;
                    addParcelInfluence(kernels[pair], model.x[i], model.y[i], model.z[i], unit[at], true,
                                       nullptr);
                }
            },
            threads);
    // Has to come after the sweep, whose results it reads. Sets with the same pair read the same
    // block, while each writes its own slice of points and its own fit.
    parallelForRanges(
        std::size_t(end - begin), 16,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t at = b; at < e; ++at) {
                const ParameterValues v = model.grid.valuesOf(begin + qint64(at), model.unvaried);
                completeSet(model, v,
                            std::span<const TPointDeformation>(unit.data() + setPair[at] * count, count),
                            points.subspan(at * count, count), fits[at]);
            }
        },
        threads);
}

FinalSearchPlan polyCalibrationPlan(const PolyCalibrationModel& model, const FinalCalibrationInput& input,
                                    const FinalCalibrationOptions& options) {
    FinalSearchPlan plan;
    plan.fitMode = model.fitMode;
    plan.search = CalibrationSearch::Poly;
    plan.grid = model.grid;
    plan.unvaried = model.unvaried;
    plan.logDetailStatements = false;
    const std::size_t count = model.x.size();
    // Whole runs of SMAX and SC per sweep: a chunk spans many sets of one TANB and offset.
    plan.chunkSets = std::clamp<qint64>(qint64(262144 / std::max<std::size_t>(1, count)), 64, 4096);
    const unsigned threads = options.threads;
    // Only model is captured by reference, here and in setLines; the rest is copied, so input and
    // options may go once the plan is returned.
    plan.evaluate = [&model, threads](qint64 begin, qint64 end, std::span<StoredCalibrationPoint> points,
                                      std::span<std::optional<FitMeasures>> fits) {
        evaluatePolyCalibrationSets(model, begin, end, points, fits, threads);
    };
    const bool verbose = options.verbose, debug = options.debug;
    const QString parcels = QString::number(model.hasParcel ? 1 : 0);
    const QString pointCount = QString::number(input.points.size());
    std::vector<int> pointIds;
    for (const CalibrationPoint& p : input.points)
        pointIds.push_back(p.SP_ID);
    plan.setLines = [&model, verbose, debug, parcels, pointCount, pointIds](
                        qint64 k, const ParameterValues& v, std::span<const StoredCalibrationPoint> points,
                        const std::function<void(const QString&)>& line) {
        const auto general = [](double x) { return calibrationGeneralText(x); };
        // Turns a value back into its whole-number counter. The rounding matters: 0.29 at a scale
        // of 100 comes out just under 29 in binary, and a plain cast would give 28.
        const auto counter = [&](P p) {
            return QString::number(qint64(std::nearbyint(v[std::size_t(p)] * parameterScale(p))));
        };
        if (k == 0 && model.hasParcel) {
            const QString parcel = QStringLiteral("Parcel ") + model.PP_CODE + QStringLiteral(": ");
            if (model.closed)
                line(parcel + QStringLiteral("the outline was closed for the calibration (the stored "
                                             "vertices are unchanged)"));
            if (model.duplicatesRemoved > 0)
                line(parcel + QStringLiteral("repeated vertices left out: ") +
                     QString::number(model.duplicatesRemoved));
            if (model.reversed)
                line(parcel + QStringLiteral("the clockwise outline was taken counter-clockwise"));
        }
        const QString n = QString::number(k + 1);
        if (verbose)
            line(QStringLiteral("Iteration: ") + n +
                 QStringLiteral(". Edge Effect Update: New edge effect = ") + counter(P::EdgeAvg));
        // The set's outline, closed: one vertex per stored vertex row, the closing one last.
        const ParcelKernel kernel =
            debug && model.hasParcel
                ? polyCalibrationKernel(model, v[std::size_t(P::Tanb)], v[std::size_t(P::EdgeAvg)])
                : ParcelKernel{};
        const auto vertexLines = [&](const QString& x, const QString& y) {
            for (std::size_t j = 0; j < kernel.x.size(); ++j) {
                line(x + general(kernel.x[j]));
                line(y + general(kernel.y[j]));
            }
        };
        if (debug && model.hasParcel) {
            line(QStringLiteral("UpdatePolyEdgeEffect"));
            vertexLines(QStringLiteral("updated xi = "), QStringLiteral("updated yi = "));
        }
        if (verbose) {
            line(QStringLiteral("Iteration: ") + n + QStringLiteral(". Calculation of Deformations: ") +
                 QStringLiteral("Tanb: ") + counter(P::Tanb) + QStringLiteral(" Smax: ") + counter(P::Smax) +
                 QStringLiteral(" Dedge: ") + counter(P::EdgeAvg));
            line(QStringLiteral("Number of polygonal panels: ") + parcels);
            line(QStringLiteral("Number of surface points: ") + pointCount);
        }
        if (debug) {
            line(QStringLiteral("tanb = ") + general(v[std::size_t(P::Tanb)]));
            line(QStringLiteral("smax = ") + general(v[std::size_t(P::Smax)]));
            line(QStringLiteral("dEdge = ") + general(v[std::size_t(P::EdgeAvg)]));
            line(QStringLiteral("Slope Coeff = ") + general(v[std::size_t(P::SlopeCoeff)]));
            // The ring is repeated for every point: with 100 points and a four-corner parcel, each
            // point takes 13 lines and the loop writes 1300 per set.
            for (std::size_t i = 0; i < points.size(); ++i) {
                line(QStringLiteral("Point SP_ID=") + QString::number(pointIds[i]));
                if (model.hasParcel) {
                    line(QStringLiteral("Panel PP_ID=") + QString::number(model.PP_ID));
                    // Each edge's start as the sweep takes it.
                    vertexLines(QStringLiteral("used xi = "), QStringLiteral("used yi = "));
                }
                line(QStringLiteral("su = ") + general(points[i].SU));
            }
        }
    };
    return plan;
}

} // namespace kelb
