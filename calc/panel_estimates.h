// The empirical estimates of one panel that the single-panel tools and the scenario editor share: the
// maximum and the supercritical subsidence factor from the hardrock in the overburden, and the
// edge-effect ratio and offset from the width-to-depth ratio.
#pragma once

namespace kelb {

/// The width-to-depth ratio at which a panel is supercritical, where its subsidence factor is the
/// supercritical one.
inline constexpr double kSupercriticalRatio = 1.3;
/// The extraction ratio (percent) above which a room-and-pillar panel subsides as a fully extracted
/// one: larger ratios are taken as this one.
inline constexpr double kFullExtractionRatio = 85.0;
/// Below this width-to-depth ratio the edge-effect offset is 0.
inline constexpr double kMinEdgeEffectRatio = 0.5;

/// The hardrock factor 0.66 exp(-0.00034 h^2) + 0.12 of h percent of hardrock in the overburden
/// (0.78 without hardrock). Pure function; thread safe.
double HardrockFactor(double percentHardrock);

/// The maximum subsidence factor a = Smax / m (a fraction, not percent) of a panel with the
/// width-to-depth ratio w: (1.017 - 0.03 / (w - 0.43)) f for a longwall panel (type 0) and
/// (0.869 - 0.03 / (w - 0.43)) f r / 85 for a room-and-pillar panel (any other type), f the
/// hardrock factor and r the extraction ratio in percent, taken as 85 above 85. It is 0 or negative
/// for very narrow panels (w below about 0.46) and for a room-and-pillar panel without extraction:
/// callers refuse those. Pure function; thread safe.
double MaxSubsidenceFactor(double percentHardrock, double widthToDepth, int panelType,
                           double extractionRatio);

/// The supercritical subsidence factor (a fraction): the maximum subsidence factor at the ratio 1.3
/// and, for room-and-pillar mining, full extraction (85 percent); 0.982517 f for longwall
/// (type 0), 0.834517 f otherwise. Pure function; thread safe.
double SupercriticalSubsidenceFactor(double percentHardrock, int panelType);

/// The edge-effect ratio e (offset over depth) at the width-to-depth ratio w: for the average
/// estimate (mode 0) 0.375 - 0.15 / w, at most 0.25; for the conservative estimate (any other
/// mode) 0.32 - 0.144 / w, at most 0.2. Pure function; thread safe.
double EdgeEffectRatio(double widthToDepth, int calcMode);

/// The edge-effect offset of a panel, the distance by which its effective edges move inwards (in
/// the unit of \p width and \p depth): 0 when width / depth is below 0.5, else
/// EdgeEffectRatio(width / depth, mode) x depth. \p depth must be greater than 0 (callers refuse
/// other depths). Pure function; thread safe.
double EdgeEffectOffset(double width, double depth, int calcMode);

/// The estimate's name: "Average" for mode 0, "Conservative" for any other.
const char* EdgeEffectModeName(int calcMode);

/// The panel's geometry at the width-to-depth ratio w: "Supercritical" above 1.2, "Critical" at
/// 1.2 exactly, "Subcritical" below (the thresholds compared as the doubles they name).
const char* PanelGeometryWord(double widthToDepth);

} // namespace kelb
