// Fixture of the calibration tests: a project database with a scenario of one rectangular panel
// and scattered points whose "measured" movements come from the influence function evaluated here,
// with known parameters; helpers set the calibration ranges and read the stored results.
#pragma once

#include "tests/calc/final_run_fixture.h"

#include <QVariantMap>
#include <cmath>
#include <optional>
#include <vector>

namespace kelb::test {

/// The influence function of one extracted rectangular panel in the calibration's convention,
/// written out on its own (exact error function), to check the stored values against.
struct IndependentPanel {
    double W = 0, E = 400, S = 0, N = 1200, seam = 0, thickness = 2.0, B = 0.3;

    struct Values {
        double SU, VX, VY, EX;
    };
    /// At (x, y, z) for TANB, SMAX (%) and the offsets of the west, east, south and north sides.
    Values at(double x, double y, double z, double tanb, double smax, double w, double e, double s,
              double n) const {
        constexpr double kPi = 3.141592653589793;
        const double R = (z - seam) / tanb;
        const double S0 = -thickness * smax / 100.0;
        auto Ef = [&](double u) { return 0.5 * std::erf(std::sqrt(kPi) * u); };
        auto Gf = [&](double u) { return std::exp(-kPi * u * u); };
        const double u1 = (W + w - x) / R, u2 = (E - e - x) / R, u3 = (S + s - y) / R, u4 = (N - n - y) / R;
        const double Dx = Ef(u1) - Ef(u2), Dy = Ef(u3) - Ef(u4);
        const double TX = S0 / R * (Gf(u1) - Gf(u2)) * Dy;
        const double TY = S0 / R * (Gf(u3) - Gf(u4)) * Dx;
        const double KX = 2 * kPi * S0 / (R * R) * (u1 * Gf(u1) - u2 * Gf(u2)) * Dy;
        return {S0 * Dx * Dy, -B * R * TX, -B * R * TY, -B * R * KX};
    }
};

class CalibrationTest : public FinalRunTest {
protected:
    /// A scenario of one panel (the IndependentPanel's geometry, seam at 0, TANB 2, 60 %,
    /// slope coefficient 0.5) and no points yet.
    int addPanelScenario(const QString& code) {
        const int sc = addScenario(code, 0, 1);
        rpId = addRect(sc, "R1", panel.W, panel.E, panel.S, panel.N,
                       {{"RP_EXTR_THICKNESS", panel.thickness}, {"RP_BS_STRAIN", panel.B}});
        return sc;
    }

    /// `count` points along a line across the panel's east edge (or its north edge) at depth 400,
    /// every third with a steep-slope correction; SP_*_MEASURED from `measured(x, y)` (SU, VX, VY).
    std::vector<int> addLine(int sc, int count, bool acrossNorth,
                             const std::function<std::array<double, 3>(double, double)>& measured) {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            const double x = acrossNorth ? 150.0 + i * 3.0 : 150.0 + i * 12.5;
            const double y = acrossNorth ? 1000.0 + i * 12.5 : 500.0 + i * 3.0;
            const auto m = measured(x, y);
            QVariantMap extra{{"SP_SU_MEASURED", m[0]}, {"SP_VX_MEASURED", m[1]}, {"SP_VY_MEASURED", m[2]}};
            if (i % 3 == 1)
                extra.insert({{"SP_SLOPE_CORR_OPT", 1},
                              {"SP_SLOPE_ANGLE", 12.0 + i},
                              {"SP_SLOPE_ASPECT_ANGLE", 7.0 * i}});
            ids.push_back(addPoint(sc, QStringLiteral("P%1").arg(i + 1), x, y, 400.0, i + 1, extra));
        }
        return ids;
    }

    /// Sets a parameter's range columns (SC_SB_<P>_OPT 1, MIN, MAX, STEP).
    void setRange(int sc, const QString& p, QVariant min, QVariant max, QVariant step) {
        setColumns(sc, {{"SC_SB_" + p + "_OPT", 1},
                        {"SC_SB_" + p + "_MIN", min},
                        {"SC_SB_" + p + "_MAX", max},
                        {"SC_SB_" + p + "_STEP", step}});
    }
    void setColumns(int sc, const QVariantMap& values) {
        QStringList sets;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << it.key() + " = :" + it.key();
        plat::db::Transaction t(&db());
        plat::db::Statement s(&t, "update SCENARIOS set " + sets.join(", ") + " where SC_ID = :ID");
        for (auto it = values.begin(); it != values.end(); ++it)
            s.param(it.key()).setValue(it.value());
        s.param("ID").setInteger(sc);
        s.execute();
        t.commit();
    }

    /// A scenario "SYN" whose 50 points measured what the panel gives with TANB 2.0, SMAX 60 % and
    /// an edge offset of 20 on every side; ranges TANB 1.5-2.5 by 0.1, SMAX 50-70 by 2, offset 0-40
    /// by 10 (605 parameter sets), fitted on the subsidence with the average edge effect.
    int syntheticScenario() {
        const int sc = addPanelScenario("SYN");
        addLine(sc, 50, false, [this](double x, double y) {
            const auto v = panel.at(x, y, 400, 2.0, 60.0, 20, 20, 20, 20);
            return std::array<double, 3>{v.SU, v.VX, v.VY};
        });
        setRange(sc, "TANB", 1.5, 2.5, 0.1);
        setRange(sc, "SMAX", 50, 70, 2);
        setRange(sc, "DEDGE_AVG", 0, 40, 10);
        setColumns(sc, {{"SC_SB_CALIB_OPT", 0}, {"SC_SB_DEDGE_VAR_OPT", 0}});
        return sc;
    }

    qint64 headerRows(int sc) {
        return scalar(
            QStringLiteral("select count(*) from STATIC_CALIB_RESULTS where SBR_SC_ID = %1").arg(sc));
    }
    qint64 detailRows(int sc) {
        return scalar(
            QStringLiteral("select count(*) from STATIC_CALIB_RESULTS_DET where SBRD_SC_ID = %1").arg(sc));
    }
    /// Every stored result row of the scenario, in full precision: equal dumps are equal results.
    QString results(int sc) {
        QString out;
        for (const auto& r :
             rows(QStringLiteral("select * from STATIC_CALIB_RESULTS where SBR_SC_ID = %1 order by 1")
                      .arg(sc)))
            for (const QVariant& v : r)
                out += v.isNull() ? QStringLiteral("<null>|") : v.toString() + '|';
        for (const auto& r :
             rows(QStringLiteral("select * from STATIC_CALIB_RESULTS_DET where SBRD_SC_ID = %1 order by 1")
                      .arg(sc)))
            for (const QVariant& v : r)
                out += v.isNull() ? QStringLiteral("<null>|") : v.toString() + '|';
        return out;
    }

    IndependentPanel panel;
    int rpId = 0;
};

} // namespace kelb::test
