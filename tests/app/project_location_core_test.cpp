// The location map's settings and circle, without the web engine.
#include "app/project_location_core.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/paths/user_folders.h"
#include "tests/support/test_files.h"

namespace {

// Great-circle distance by the haversine formula on a sphere of radius 6371000 m, worked out from
// finished coordinates so that the circle is checked by separate arithmetic. The sine of half the
// longitude difference is squared, so a longitude written 360 degrees off gives the same distance;
// the centre at 179.9 may have points beyond 180.
double haversineMetres(const kelb::GeoPoint& a, const kelb::GeoPoint& b) {
    constexpr double kDegree = std::numbers::pi / 180.0;
    const double dLat = (b.latitude - a.latitude) * kDegree, dLon = (b.longitude - a.longitude) * kDegree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kDegree) *
                                                                   std::cos(b.latitude * kDegree) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * 6371000.0 * std::asin(std::sqrt(h));
}

} // namespace

TEST(ProjectLocationCore, CircleHas101PointsAt16090MetresClosedOnItsFirst) {
    for (const kelb::GeoPoint centre :
         {kelb::GeoPoint{40.5, -80.25}, kelb::GeoPoint{0, 0}, kelb::GeoPoint{-64, 179.9}}) {
        const auto circle = kelb::circleCoordinates(centre.latitude, centre.longitude, 16090.0);
        ASSERT_EQ(circle.size(), 101u);
        // Compared exactly, not within a tolerance: the last point has to repeat the first to the
        // last bit for the ring to close.
        EXPECT_EQ(circle.front().latitude, circle.back().latitude);
        EXPECT_EQ(circle.front().longitude, circle.back().longitude);
        for (const kelb::GeoPoint& p : circle)
            EXPECT_NEAR(haversineMetres(centre, p), 16090.0, 0.01);
        // The first point lies due north, the 26th (90 degrees on) due east.
        EXPECT_NEAR(circle[0].longitude, centre.longitude, 1e-9);
        EXPECT_GT(circle[0].latitude, centre.latitude);
        // 101 points make 100 steps of 3.6 degrees, so index 25 is at 90. The tolerance is needed
        // because a great circle leaving due east bends slightly towards the equator.
        EXPECT_NEAR(circle[25].latitude, centre.latitude, 0.01);
        const kelb::GeoBounds b = kelb::boundsOf(circle);
        // The northernmost point is one radius away along the meridian: 16090 / 6371000 radians,
        // about 0.1447 degrees.
        EXPECT_NEAR(b.northEast.latitude - centre.latitude, 16090.0 / 6371000.0 * 180.0 / std::numbers::pi,
                    1e-9);
        EXPECT_LT(b.southWest.longitude, centre.longitude);
    }
}

TEST(ProjectLocationCore, SettingsHaveTheirDefaultsAndAreReadFromAnOwnerOnlyFile) {
    QTemporaryDir dir;
    plat::paths::setConfigFolderOverride(dir.path());
    // Read while the temporary folder is still empty, so these are the built-in values.
    const kelb::MapSettings defaults = kelb::ReadMapSettings();
    EXPECT_EQ(defaults.ApiKey, "Qm5cXm1Ap7EwXq9Fg8Qs0Gk7Ha1Bu7Og9Pd_Md6");
    EXPECT_EQ(defaults.TileServerUrl, "https://tile.openstreetmap.org/{z}/{x}/{y}.png");

    const QString path = kelb::MapSettingsFileName();
    EXPECT_EQ(path, dir.filePath("map.ini"));
    // The lower-case section and key and the blanks around the URL check that names match in any
    // case and values are trimmed. TileAttribution is left out, so it must keep its default.
    kelb::test::writeFile(path,
                          "[map]\ntileserverurl= https://tiles.example/{z}/{x}/{y}?k={key} \nApiKey=abc\n");
    // Opens the file to other users, so that the check below shows that reading the settings took
    // this right away.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const kelb::MapSettings read = kelb::ReadMapSettings();
    EXPECT_EQ(read.TileServerUrl, "https://tiles.example/{z}/{x}/{y}?k={key}");
    EXPECT_EQ(read.ApiKey, "abc");
    EXPECT_EQ(read.TileAttribution, defaults.TileAttribution);
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    plat::paths::clearConfigFolderOverride();
}

TEST(ProjectLocationCore, TheKeyGoesIntoTheUrlEncodedAndOutOfLogLines) {
    // Left as it is, the & in the key would start a new query parameter; it becomes %26 and the
    // space %20.
    EXPECT_EQ(kelb::tileUrlWithKey("https://t/{z}/{x}/{y}.png?key={key}", "a&b c"),
              "https://t/{z}/{x}/{y}.png?key=a%26b%20c");
    EXPECT_EQ(kelb::tileUrlWithKey("https://t/{z}/{x}/{y}.png", "a&b"), "https://t/{z}/{x}/{y}.png");
    // The key can turn up in a log line encoded or plain, and both forms have to be masked.
    EXPECT_EQ(kelb::withoutKey("GET https://t/1/2/3.png?key=a%26b%20c failed (a&b c)", "a&b c"),
              "GET https://t/1/2/3.png?key=*** failed (***)");
    // An empty key has to be a case of its own, as an empty search text matches at every position.
    EXPECT_EQ(kelb::withoutKey("nothing to hide", ""), "nothing to hide");
}
