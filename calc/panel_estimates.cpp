// The empirical estimates of one panel: subsidence factors and edge-effect offsets.
#include "calc/panel_estimates.h"

#include <cmath>

namespace kelb {

// Estimates a panel's subsidence factors and edge-effect offset from closed formulas, without any
// state. HardrockFactor scales the result of MaxSubsidenceFactor, which
// SupercriticalSubsidenceFactor calls with a fixed ratio. EdgeEffectOffset forms the
// width-to-depth ratio and hands it to EdgeEffectRatio unless the panel is too narrow.
double HardrockFactor(double percentHardrock) {
    return 0.66 * std::exp(-0.00034 * percentHardrock * percentHardrock) + 0.12;
}

double MaxSubsidenceFactor(double percentHardrock, double widthToDepth, int panelType,
                           double extractionRatio) {
    const double f = HardrockFactor(percentHardrock);
    if (panelType == 0)
        return (1.017 - 0.03 / (widthToDepth - 0.43)) * f;
    const double r = extractionRatio > kFullExtractionRatio ? kFullExtractionRatio : extractionRatio;
    // Evaluated in this order (factor, then r, then / 85) so that stored factors keep their last digits.
    return (0.869 - 0.03 / (widthToDepth - 0.43)) * f * r / kFullExtractionRatio;
}

double SupercriticalSubsidenceFactor(double percentHardrock, int panelType) {
    return MaxSubsidenceFactor(percentHardrock, kSupercriticalRatio, panelType, kFullExtractionRatio);
}

// Both curves reach their cap at the ratio 1.2: 0.375 - 0.15 / 1.2 = 0.25 and 0.32 - 0.144 / 1.2 =
// 0.2.
double EdgeEffectRatio(double widthToDepth, int calcMode) {
    if (calcMode == 0) {
        const double e = 0.375 - 0.15 / widthToDepth;
        return e >= 0.25 ? 0.25 : e;
    }
    const double e = 0.32 - 0.144 / widthToDepth;
    return e >= 0.2 ? 0.2 : e;
}

double EdgeEffectOffset(double width, double depth, int calcMode) {
    const double w = width / depth;
    if (w < kMinEdgeEffectRatio)
        return 0.0;
    // Width 150 at depth 200 in mode 0 gives w = 0.75, ratio 0.375 - 0.2 = 0.175 and offset 35.
    return EdgeEffectRatio(w, calcMode) * depth;
}

const char* EdgeEffectModeName(int calcMode) {
    return calcMode == 0 ? "Average" : "Conservative";
}

const char* PanelGeometryWord(double widthToDepth) {
    if (widthToDepth > 1.2)
        return "Supercritical";
    if (widthToDepth == 1.2)
        return "Critical";
    return "Subcritical";
}

} // namespace kelb
