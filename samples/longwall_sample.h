// The sample project a newcomer imports and calculates: a longwall panel over a grid with a line of
// measured points, and two polygonal parcels, built in a project database and written as a project file.
#pragma once

#include <QString>

namespace plat::db {
class Database;
}

namespace kelb::samples {

/// The sample's first scenario: one longwall panel 1,500 m long (west 0 to east 1,500) and 250 m
/// wide (south 0 to north 250), its seam at elevation 0 under a flat surface at 400 m, extraction
/// 2.5 m, subsidence factor 60 %, tangent of the influence angle 2.0, strain coefficient 0.35, no
/// edge effect, under a 101 x 101 grid (X from -400 by 23 m, Y from -475 by 12 m) and a profile of
/// 49 points across the panel at X = 750 m (Y from -475 by 25 m) with synthetic measured subsidence.
struct LongwallPanel {
    static constexpr double west = 0, east = 1500, south = 0, north = 250;
    static constexpr double seam = 0, surface = 400, thickness = 2.5, factor = 60, tanB = 2.0, strain = 0.35;
    static constexpr int columns = 101, rows = 101;
    static constexpr double xMin = -400, xStep = 23, yMin = -475, yStep = 12;
};

/// Builds the sample project "LONGWALL-SAMPLE" (metric) with its scenarios "LW1" and "PARCELS" in
/// \p database (a project database with the master schema), every date fixed so that the project
/// file is the same on every run, and answers its PR_ID. \throws plat::DbError.
int buildLongwallSample(plat::db::Database& database);

/// Builds the sample in a temporary copy of \p masterDatabase and writes it with the exchange
/// writer to \p fileName. \throws plat::Error.
void writeLongwallSample(const QString& masterDatabase, const QString& fileName);

} // namespace kelb::samples
