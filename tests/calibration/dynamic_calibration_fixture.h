// Fixture of the dynamic-calibration tests: the calibration fixture's panel advancing east with
// one point whose time-dependent measurements come from the model written out here with known
// parameters.
#pragma once

#include "tests/calibration/calibration_fixture.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace kelb::test {

/// The dynamic subsidence of the fixture's panel advancing east with its face d from the point,
/// every side and the face moved in by e: the face area's subsidence minus the lagging area's
/// times exp(u^2 / (4 pi) + u xi / r), u = -TF r / v.
inline double independentEastSU(const IndependentPanel& base, double x, double y, double z, double d,
                                double tanb, double smax, double e, double tf, double rate) {
    const double r = (z - base.seam) / tanb;
    const double u = -tf * r / rate;
    const double lag = std::fabs(r * u / (2 * 3.141592653589793));
    IndependentPanel face = base;
    face.E = x + d;
    const double su = face.at(x, y, z, tanb, smax, e, e, e, e).SU;
    IndependentPanel lagging = base;
    // A lag longer than the mined length leaves no lagging area.
    lagging.E = std::max(x + d - lag, base.W + 2 * e);
    const double sud = lagging.at(x, y, z, tanb, smax, e, e, e, e).SU;
    const double xi = d - e;
    return su - std::exp(u * u / (4 * 3.141592653589793) + u * xi / r) * sud;
}

class DynamicCalibrationTest : public CalibrationTest {
protected:
    /// The fixture's panel advancing east at 20 a day; one point at (200, 600, 400) with 15
    /// measurements, the face from 100 behind to 600 past it, whose subsidence is the model's with
    /// TANB 2.0, SMAX 60 %, offset 20 and time factor 0.3; ranges of 5 x 5 x 3 x 5 = 375 sets.
    int dynamicScenario(const QString& code) {
        const int sc = addPanelScenario(code);
        exec(QStringLiteral("update RECT_PANELS set RP_DYNAMIC_OPT = 1, RP_DYNAMIC_RATE = 20, "
                            "RP_DYNAMIC_ADV_DIRECTION = 1, RP_DYNAMIC_TIME_FACTOR = 0.7 where RP_ID = %1")
                 .arg(rpId));
        spId = addPoint(sc, "D1", 200, 600, 400.0, 1, {{"SP_SU_MEASURED", -1.0}});
        for (int i = 0; i < 15; ++i) {
            insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
                   {{"SPD_SP_ID", spId},
                    {"SPD_SC_ID", sc},
                    {"SPD_ACTIVE_OPT", 1},
                    {"SPD_DATE", QDate(2024, 1, 1).addDays(15 - i)}, // stored newest first
                    {"SPD_DIST_TO_FACE", -100.0 + 50.0 * (14 - i)},
                    {"SPD_SU", independentEastSU(panel, 200, 600, 400, -100.0 + 50.0 * (14 - i), 2.0, 60.0,
                                                 20, 0.3, 20.0)},
                    {"SPD_VX", 0.01 * i},
                    {"SPD_VY", 0.0}});
        }
        setRange(sc, "TANB", 1.8, 2.2, 0.1);
        setRange(sc, "SMAX", 50, 70, 5);
        setRange(sc, "DEDGE_AVG", 10, 30, 10);
        setRange(sc, "TF", 0.1, 0.5, 0.1);
        setColumns(sc, {{"SC_SB_CALIB_OPT", 4}});
        // A result of the calculation engine the calibration must leave alone.
        insert("SCAT_POINTS_DYN_RESULTS", "SPDR_ID",
               {{"SPDR_SC_ID", sc}, {"SPDR_SP_ID", spId}, {"SPDR_DIST_TO_FACE", 12.5}});
        return sc;
    }
    /// dynamicScenario() searching only its model's TANB 2.0: 75 sets, a quick run.
    int dynamicScenarioAtItsTanb(const QString& code) {
        const int sc = dynamicScenario(code);
        setRange(sc, "TANB", 2.0, 2.0, 0.1);
        return sc;
    }
    /// The stored dynamic results of every set, calculated and measured, made movements within half
    /// a centimetre of 0 (which the lists show as 0.00).
    void dynamicResultsThatReadZero() {
        exec("update DYNAM_CALIB_RESULTS_DET set DBRD_SU = -0.004 * (DBRD_DIST_TO_FACE + 100) / 700, "
             "DBRD_SU_MEASURED = 0.003 - 0.006 * (DBRD_DIST_TO_FACE + 100) / 700");
    }
    int spId = 0;
};

} // namespace kelb::test
