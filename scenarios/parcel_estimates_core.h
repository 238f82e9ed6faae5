// The scenario editor's empirical estimates without widgets: the supercritical subsidence factor
// from the percentage of hard rock, and the average edge-effect offset of a rectangular parcel
// from its width and overburden depth with the offsets of its four sides.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace kelb::parcel_estimates {

inline constexpr char kMsgOptionNotReady[] = "Option not ready yet.";

/// The supercritical subsidence factor in percent for \p percentHardrock percent of hard rock in
/// the overburden (SupercriticalSubsidenceFactor of a room-and-pillar or a longwall panel, x 100).
/// Pure function.
double CalcSuperCritSF(double percentHardrock, bool roomAndPillar);
/// The factor's text ("%.2f"), or nothing when \p percentText is no number.
std::optional<QString> superCritFactorText(const QString& percentText, bool roomAndPillar);

/// What the average edge effect of a rectangular parcel reads.
struct EdgeEffectInput {
    double actualAverageElevation = 0.0; ///< the scenario's average point elevation, computed now
    double storedAverageElevation = 0.0; ///< SC_SP_ELEVATION_AVG as the editor holds it (NULL 0)
    double parcelElevation = 0.0;        ///< RP_ELEVATION (NULL 0)
    double west = 0.0, east = 0.0;       ///< RP_WEST_BOUNDARY, RP_EAST_BOUNDARY (NULL 0)
    /// "Edge Effect Estimate": 0 "Average", 1 "Conservative", nothing when no item is chosen.
    std::optional<int> estimate;
};
struct EdgeEffectEstimate {
    double actualDepth = 0.0;
    double storedDepth = 0.0;
    /// The overburden message is shown (the two depths differ); the actual depth is used.
    bool depthsDiffer = false;
    /// The average offset (a length); nothing without an estimate mode to take its rule from.
    std::optional<double> offset;
};
/// Depth = average point elevation - parcel elevation; the offset is EdgeEffectOffset of the
/// parcel's width (east - west) at that depth with the estimate, 0 for a depth not above 0.
/// Pure function.
EdgeEffectEstimate AverageEdgeEffect(const EdgeEffectInput& input);
/// The message when the two depths differ.
QString overburdenMessage(const EdgeEffectEstimate& estimate);

/// The four sides' auto offsets (west, east, south, north) as their edits show them: the average
/// ("%.2f") on a rigid side (condition 0), "0.00" otherwise.
std::array<QString, 4> autoEdgeOffsetTexts(double average, const std::array<int, 4>& ribConditions);

} // namespace kelb::parcel_estimates
