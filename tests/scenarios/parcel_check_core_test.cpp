// The parcel checks' core: the elevation check's ratio on magnitudes and missing elevations, and
// a check whose parcel another user changed after it was read, which stores nothing.
#include "scenarios/parcel_check_core.h"

#include "tests/calc/final_run_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace pc = kelb::parcel_check;

pc::ParcelSnapshot parcel(double elevation, std::vector<std::optional<double>> z) {
    pc::ParcelSnapshot p;
    p.parcel = {1, "P1"};
    p.elevation = elevation;
    for (const auto& v : z) {
        kelb::StoredParcelVertex s;
        s.vertex.PPP_Z = v.value_or(0.0);
        s.zNull = !v;
        p.vertices.push_back(s);
    }
    return p;
}

TEST(ParcelCheckCore, TheElevationCheckComparesMagnitudes) {
    struct Case {
        double elevation;
        std::vector<std::optional<double>> z;
        double ratio;
        bool ask;
    } cases[] = {
        {1120, {1000, 1000, 1000}, 0.12, true},
        {1080, {900, 1100}, 0.08, false},
        {-1120, {-1000}, 0.12, true},
        {0, {10, -10}, 0.0, false},
        // Vertices without elevation do not count in the average, but they do not agree either.
        {1000, {1000, std::nullopt}, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elevation);
        const pc::ElevationCheck check = pc::checkElevations(parcel(c.elevation, c.z));
        EXPECT_NEAR(check.ratio, c.ratio, 1e-12);
        EXPECT_EQ(check.ask, c.ask);
    }
}

class ParcelCheckCoreDbTest : public kelb::test::FinalRunTest {};

TEST_F(ParcelCheckCoreDbTest, AParcelChangedAfterItWasReadIsALostRaceAndNothingIsStored) {
    const int sc = addScenario("S1", 1, 1);
    const int pp = addParcel(sc, "P1", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}});
    const pc::ParcelSnapshot snapshot = pc::readParcel(db(), {pp, "P1"});
    std::vector<pc::CheckPlan> plans{pc::planCheck(snapshot, {})};
    ASSERT_TRUE(plans.front().outline.closingAdded);
    // Another user moves a vertex meanwhile.
    exec(QStringLiteral("update POLY_PANEL_POINTS set PPP_X = 1 where PPP_PP_ID = %1 and PPP_ORDER = 2")
             .arg(pp));
    const QString before = dump();
    try {
        pc::writeChecks(db(), {sc, "S1"}, plans, "Parcel P1 could not be checked");
        ADD_FAILURE() << "the check was stored";
    } catch (const plat::db::ConcurrentChangeError& e) {
        EXPECT_TRUE(
            e.message().startsWith("Parcel P1 could not be checked because another user changed it at the "
                                   "same time. Nothing was stored."))
            << e.message().toStdString();
    }
    EXPECT_EQ(dump(), before);
}

} // namespace
