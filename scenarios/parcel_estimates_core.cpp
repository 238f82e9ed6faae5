// The supercritical subsidence factor and the edge-effect offsets of the scenario editor.
#include "scenarios/parcel_estimates_core.h"

#include "app/kelb_utils.h"
#include "calc/panel_estimates.h"
#include "platform/format/delphi_format.h"

#include <cmath>

namespace kelb::parcel_estimates {

// The called function works with a fraction and takes 1 for room-and-pillar, 0 for longwall; a
// fraction of 0.62 comes back as 62.
double CalcSuperCritSF(double percentHardrock, bool roomAndPillar) {
    return 100.0 * SupercriticalSubsidenceFactor(percentHardrock, roomAndPillar ? 1 : 0);
}

std::optional<QString> superCritFactorText(const QString& percentText, bool roomAndPillar) {
    double h = 0.0;
    // Infinity and NaN are refused as well, so the text returned holds a finite percentage's
    // factor.
    if (!IsNumericValue(percentText.trimmed()) || !plat::format::tryStrToFloat(percentText.trimmed(), &h) ||
        !std::isfinite(h))
        return std::nullopt;
    return plat::format::format(u"%.2f", {CalcSuperCritSF(h, roomAndPillar)});
}

// With a stored average of 1000, an actual one of 1010 and a parcel at 400, the depths are 600 and
// 610: they differ, and the offset is taken at 610. Both depths are filled in even when no offset
// is given.
EdgeEffectEstimate AverageEdgeEffect(const EdgeEffectInput& in) {
    EdgeEffectEstimate e;
    e.actualDepth = in.actualAverageElevation - in.parcelElevation;
    e.storedDepth = in.storedAverageElevation - in.parcelElevation;
    // The comparison has no tolerance: a difference smaller than the two decimals of the message
    // also sets the flag.
    e.depthsDiffer = e.actualDepth != e.storedDepth;
    if (!in.estimate || (*in.estimate != 0 && *in.estimate != 1))
        return e;
    const double depth = e.actualDepth;
    // A depth of 0 or less gives an offset of 0, not an empty one, so the caller still fills the
    // four sides.
    e.offset = depth > 0 ? EdgeEffectOffset(in.east - in.west, depth, *in.estimate) : 0.0;
    return e;
}

QString overburdenMessage(const EdgeEffectEstimate& e) {
    return QStringLiteral("Overburden depth should be adjusted.\r\nCurrent depth is ") +
           plat::format::format(u"%.2f", {e.storedDepth}) + QStringLiteral("\r\n") +
           QStringLiteral("Actual depth is ") + plat::format::format(u"%.2f", {e.actualDepth});
}

// An average of 45.678 with conditions 0, 1, 0, -1 gives 45.68, 0.00, 45.68, 0.00; -1 is what a
// button group reports when nothing is checked.
std::array<QString, 4> autoEdgeOffsetTexts(double average, const std::array<int, 4>& ribConditions) {
    std::array<QString, 4> out;
    for (std::size_t k = 0; k < 4; ++k)
        out[k] = ribConditions[k] == 0 ? plat::format::format(u"%.2f", {average}) : QStringLiteral("0.00");
    return out;
}

} // namespace kelb::parcel_estimates
