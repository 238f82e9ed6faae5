// The location map's work without widgets: its settings (tile server and map key) and the circle it zooms to.
#include "app/project_location_core.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ini/ini_file.h"
#include "platform/paths/user_folders.h"

namespace kelb {

// An empty configuration folder gives an empty name instead of "/map.ini" in the file system's
// root; ReadMapSettings takes the empty name as "no file".
QString MapSettingsFileName() {
    const QString folder = plat::paths::configFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/map.ini");
}

MapSettings ReadMapSettings() {
    MapSettings settings;
    const QString path = MapSettingsFileName();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    plat::paths::keepOwnerOnly(path);
    const plat::ini::IniFile ini = plat::ini::IniFile::load(path);
    const QString section = QStringLiteral("Map");
    // Each read passes the current value as its fallback, so an entry missing from the file keeps
    // the default of MapSettings. The URL and the key are trimmed because a stray blank would end
    // up in the tile address.
    settings.TileServerUrl =
        ini.readString(section, QStringLiteral("TileServerUrl"), settings.TileServerUrl).trimmed();
    settings.TileAttribution =
        ini.readString(section, QStringLiteral("TileAttribution"), settings.TileAttribution);
    settings.ApiKey = ini.readString(section, QStringLiteral("ApiKey"), settings.ApiKey).trimmed();
    return settings;
}

// The encoding keeps characters of the key from changing the URL's structure: "a/b" goes in as
// "a%2Fb". A template without "{key}" comes back unchanged.
QString tileUrlWithKey(const QString& urlTemplate, const QString& key) {
    QString url = urlTemplate;
    return url.replace(QStringLiteral("{key}"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
}

QString withoutKey(const QString& text, const QString& key) {
    // Replacing an empty string would put "***" around every character of the text.
    if (key.isEmpty())
        return text;
    QString out = text;
    out.replace(key, QStringLiteral("***"));
    out.replace(QString::fromLatin1(QUrl::toPercentEncoding(key)), QStringLiteral("***"));
    return out;
}

// Each point lies at its own bearing from the centre, at the angular distance radius / earth
// radius: 16,090 / 6,371,000 is about 0.0025 rad, or 0.145 degrees of latitude.
std::vector<GeoPoint> circleCoordinates(double latitude, double longitude, double radiusMetres, int points) {
    constexpr double kEarthRadius = 6371000.0;
    constexpr double kDegree = std::numbers::pi / 180.0;
    const double lat1 = latitude * kDegree;
    const double lon1 = longitude * kDegree;
    const double angular = radiusMetres / kEarthRadius;
    std::vector<GeoPoint> out;
    // With one point the step's divisor, points - 1, would be zero.
    if (points < 2)
        return out;
    out.reserve(size_t(points));
    for (int i = 0; i < points; ++i) {
        // The last point closes the circle exactly on the first.
        const double bearing = (i == points - 1 ? 0.0 : 360.0 * i / (points - 1)) * kDegree;
        const double lat2 = std::asin(std::sin(lat1) * std::cos(angular) +
                                      std::cos(lat1) * std::sin(angular) * std::cos(bearing));
        const double lon2 = lon1 + std::atan2(std::sin(bearing) * std::sin(angular) * std::cos(lat1),
                                              std::cos(angular) - std::sin(lat1) * std::sin(lat2));
        out.push_back({lat2 / kDegree, lon2 / kDegree});
    }
    return out;
}

GeoBounds boundsOf(const std::vector<GeoPoint>& points) {
    GeoBounds b;
    if (points.empty())
        return b;
    // Starting from the zeros of a new GeoBounds would stretch the box to (0, 0).
    b.southWest = b.northEast = points.front();
    for (const GeoPoint& p : points) {
        b.southWest.latitude = std::min(b.southWest.latitude, p.latitude);
        b.southWest.longitude = std::min(b.southWest.longitude, p.longitude);
        b.northEast.latitude = std::max(b.northEast.latitude, p.latitude);
        b.northEast.longitude = std::max(b.northEast.longitude, p.longitude);
    }
    return b;
}

} // namespace kelb
