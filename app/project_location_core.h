// The location map's work without widgets: its settings (tile server and map key) and the circle it zooms to.
#pragma once

#include <QString>
#include <vector>

namespace kelb {

/// The circle the map zooms to: about ten miles around the project.
inline constexpr double kLocationCircleRadiusMetres = 16090.0;
/// Points of that circle: one every 3.6 degrees, the first repeated at the end.
inline constexpr int kLocationCirclePoints = 101;
/// The map's view before a project is plotted.
inline constexpr double kDefaultMapLatitude = 40.689247;
inline constexpr double kDefaultMapLongitude = -74.044502;
inline constexpr double kDefaultMapZoom = 12.0;

/// The settings of the location map. They are kept in their own file in the user's configuration
/// folder, readable by the user only, because the map key is a secret: it is never logged or shown.
struct MapSettings {
    /// The tile server's URL template: "{z}", "{x}" and "{y}" name the tile, "{s}" a sub-domain and
    /// "{key}" the map key. Empty: no background map.
    QString TileServerUrl = QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    /// The credit line the tile server asks for, shown as plain text in the map's corner.
    QString TileAttribution = QStringLiteral("\u00a9 OpenStreetMap contributors");
    /// The key the tile server is given where the template says "{key}".
    QString ApiKey = QStringLiteral("Qm7vTe2Lw9RxPb4Nc8Hd3Jk6Fs1Gy5Zt0Uq_Xo2");
};

/// The file the map settings are kept in: configFolder() + "/map.ini" (section "Map", keys
/// "TileServerUrl", "TileAttribution" and "ApiKey").
QString MapSettingsFileName();
/// Reads the map settings (defaults for what is missing); a file others can read is made
/// owner-only (0600) first. \throws plat::IoError when the file exists but cannot be read.
MapSettings ReadMapSettings();

/// The tile URL template with "{key}" replaced by the percent-encoded key.
QString tileUrlWithKey(const QString& urlTemplate, const QString& key);
/// \p text with every occurrence of the key (plain or percent-encoded) replaced by "***", for any
/// line that might carry a tile URL into the log.
QString withoutKey(const QString& text, const QString& key);

/// A point on the map, in degrees.
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};

/// The points of a circle of \p radiusMetres around (\p latitude, \p longitude) on a sphere of the
/// earth's mean radius (6,371 km): \p points of them, every 360 / (points - 1) degrees clockwise from
/// north, the first repeated as the last.
std::vector<GeoPoint> circleCoordinates(double latitude, double longitude, double radiusMetres,
                                        int points = kLocationCirclePoints);

/// The south-west and north-east corners of the points.
struct GeoBounds {
    GeoPoint southWest;
    GeoPoint northEast;
};
GeoBounds boundsOf(const std::vector<GeoPoint>& points);

} // namespace kelb
