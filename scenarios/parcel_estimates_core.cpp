// The supercritical subsidence factor and the edge-effect offsets of the scenario editor.
#include "scenarios/parcel_estimates_core.h"

#include "app/kelb_utils.h"
#include "platform/format/delphi_format.h"

#include <algorithm>
#include <cmath>

namespace kelb::parcel_estimates {

double CalcSuperCritSF(double percentHardrock, bool roomAndPillar) {
    const double h = percentHardrock;
    const double k = roomAndPillar ? 0.869 : 1.017;
    return 100.0 * (0.66 * std::exp(-0.00034 * h * h) + 0.12) * (k - 0.03 / (1.3 - 0.43));
}

std::optional<QString> superCritFactorText(const QString& percentText, bool roomAndPillar) {
    double h = 0.0;
    if (!IsNumericValue(percentText.trimmed()) || !plat::format::tryStrToFloat(percentText.trimmed(), &h) ||
        !std::isfinite(h))
        return std::nullopt;
    return plat::format::format(u"%.2f", {CalcSuperCritSF(h, roomAndPillar)});
}

EdgeEffectEstimate AverageEdgeEffect(const EdgeEffectInput& in) {
    EdgeEffectEstimate e;
    e.actualDepth = in.actualAverageElevation - in.parcelElevation;
    e.storedDepth = in.storedAverageElevation - in.parcelElevation;
    e.depthsDiffer = e.actualDepth != e.storedDepth;
    if (!in.estimate || (*in.estimate != 0 && *in.estimate != 1))
        return e;
    const double depth = e.actualDepth;
    if (!(depth > 0)) {
        e.offset = 0.0;
        return e;
    }
    const double r = (in.east - in.west) / depth;
    double f = 0.0;
    if (r >= 0.5)
        f = *in.estimate == 0 ? std::min(0.375 - 0.15 / r, 0.25) : std::min(0.32 - 0.144 / r, 0.2);
    e.offset = depth * f;
    return e;
}

QString overburdenMessage(const EdgeEffectEstimate& e) {
    return QStringLiteral("Overburden depth should be adjusted.\r\nCurrent depth is ") +
           plat::format::format(u"%.2f", {e.storedDepth}) + QStringLiteral("\r\n") +
           QStringLiteral("Actual depth is ") + plat::format::format(u"%.2f", {e.actualDepth});
}

std::array<QString, 4> autoEdgeOffsetTexts(double average, const std::array<int, 4>& ribConditions) {
    std::array<QString, 4> out;
    for (std::size_t k = 0; k < 4; ++k)
        out[k] = ribConditions[k] == 0 ? plat::format::format(u"%.2f", {average}) : QStringLiteral("0.00");
    return out;
}

} // namespace kelb::parcel_estimates
