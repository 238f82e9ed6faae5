// The final calibration on temporary project databases: a synthetic scenario whose measurements
// come from known parameters, the stored fit measures against an independent evaluation, the run
// counts, the refusals before anything changes, Cancel and errors keeping the previous results.
#include "calibration/calibrate_core.h"

#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"
#include "tests/calibration/calibration_fixture.h"
#include "tests/support/recording_feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using kelb::CalibrationParameter;
using kelb::test::CalibrationTest;
using kelb::test::IndependentPanel;

class LineRecorder : public kelb::test::RecordingFeedback {
public:
    std::function<void(LineRecorder&)> onLine;

protected:
    void onInfo(const QString& line) override {
        RecordingFeedback::onInfo(line);
        if (onLine)
            onLine(*this);
    }
};

TEST(CalibrationKernel, MatchesTheInfluenceFunctionWithTheCalibrationsSigns) {
    IndependentPanel p;
    const double B = p.B;
    for (const auto& xy :
         {std::array<double, 2>{100, 600}, {390, 20}, {450, 1300}, {-200, 500}, {200, 1190}}) {
        const double tanb = 2.2, smax = 55.0, R = 400.0 / tanb, S = -p.thickness * smax / 100.0;
        const auto expected = p.at(xy[0], xy[1], 400.0, tanb, smax, 0, 0, 0, 0);
        const kelb::TPointDeformation d =
            kelb::CalibRectPanelInfluence(p.W - xy[0], p.E - xy[0], p.S - xy[1], p.N - xy[1], R, S, B);
        const double tol = 2e-6 * std::fabs(S);
        EXPECT_NEAR(d.SU, expected.SU, tol);
        EXPECT_NEAR(d.VX, expected.VX, tol);
        EXPECT_NEAR(d.VY, expected.VY, tol);
        EXPECT_NEAR(d.EX, expected.EX, tol / R);
        // Against the engine: the same subsidence, the opposite slopes.
        const kelb::TPointDeformation e =
            kelb::RectPanelInfluence(p.W - xy[0], p.E - xy[0], p.S - xy[1], p.N - xy[1], R, S, B);
        EXPECT_EQ(d.SU, e.SU);
        EXPECT_EQ(d.GXY, e.GXY);
        EXPECT_EQ(d.TX, -e.TX);
        EXPECT_EQ(d.EY, -e.EY);
    }
}

TEST(CalibrationKernel, FourDecimalsAsTheFormatterRoundsThem) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::vector<double> values{0.00005, -0.00005, 1.23445,      2.00015, 9.99995, -9.99995,
                               0.0,     -0.00001, 123456.78905, 1e-30,   7.5e15,  -0.49995};
    for (int i = 0; i < 20000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, double(i % 12) - 4));
    // Values next to a half of the fourth decimal, where the product by 10^4 could mislead.
    for (int i = 0; i < 20000; ++i) {
        const double half = (std::floor(mantissa(random) * 1e7) + 0.5) / 10000.0;
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(half);
        values.push_back(std::nextafter(half, 1e300));
    }
    for (double v : values) {
        const double expected = plat::format::roundToDecimals(v, 4);
        const double got = kelb::roundToFourDecimals(v);
        EXPECT_EQ(got, expected) << plat::format::format(u"%.17g", {v}).toStdString();
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << v;
    }
}

TEST(CalibrationRanges, RunCountsAndRefusedSteps) {
    struct Case {
        CalibrationParameter p;
        const char *min, *max, *step;
        std::optional<qint64> count;
    } cases[] = {
        {CalibrationParameter::Tanb, "1.5", "2.5", "0.1", 11},
        {CalibrationParameter::Tanb, "1.5", "2.45", "0.1", 10},  // values not above the maximum
        {CalibrationParameter::Tanb, "2", "2", "0", 1},          // one value whatever the step
        {CalibrationParameter::Tanb, "1.5", "2.5", "0.0004", 0}, // a step that rounds to zero never ends
        {CalibrationParameter::Tanb, "1.5", "2.5", "-0.1", 0},
        {CalibrationParameter::Tanb, "2.5", "1.5", "0.1", 0},
        {CalibrationParameter::EdgeAvg, "-20", "20", "0.004", 0}, // offsets count in hundredths
        {CalibrationParameter::EdgeAvg, "-20", "20", "0.01", 4001},
        {CalibrationParameter::Smax, "-2147483", "2147483", "0.001", 4294966001},
        {CalibrationParameter::Tanb, "1.5", "abc", "0.1", std::nullopt},
        {CalibrationParameter::Tanb, "", "2", "0.1", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto count = kelb::rangeCountFromTexts(c.p, c.min, c.max, c.step);
        EXPECT_EQ(count, c.count) << c.min << " " << c.max << " " << c.step;
    }
    EXPECT_EQ(kelb::countText(4294966001), "too many");
    EXPECT_EQ(kelb::countText(kelb::kMaxParameterSets), "2147483647");

    // The loop the run takes, with the refusal texts.
    auto loop = [](CalibrationParameter p, std::optional<double> min, std::optional<double> max,
                   std::optional<double> step) {
        kelb::CalibrationRangeSetting s;
        s.vary = true;
        s.min = min;
        s.max = max;
        s.step = step;
        return kelb::calibrationLoop(p, s, 0.0);
    };
    const auto tanb = loop(CalibrationParameter::Tanb, 1.5, 2.5, 0.1);
    ASSERT_TRUE(std::holds_alternative<kelb::ParameterLoop>(tanb));
    EXPECT_EQ(std::get<kelb::ParameterLoop>(tanb).first, 1500);
    EXPECT_EQ(std::get<kelb::ParameterLoop>(tanb).last, 2500);
    EXPECT_EQ(std::get<kelb::ParameterLoop>(tanb).step, 100);
    EXPECT_EQ(std::get<QString>(loop(CalibrationParameter::Tanb, 1.5, 2.5, 0.0004)),
              "TanB Step must be at least 0.001.");
    EXPECT_EQ(std::get<QString>(loop(CalibrationParameter::EdgeLeft, 0, 5, 0)),
              "Edge Effect Step - Left must be at least 0.01.");
    EXPECT_EQ(std::get<QString>(loop(CalibrationParameter::SlopeCoeff, 0.7, 0.2, 0.1)),
              "Minimum Slope Coefficient should be less than Maximum Slope Coefficient");
    EXPECT_EQ(std::get<QString>(loop(CalibrationParameter::Smax, 50, std::nullopt, 1)),
              "Enter Smax Minimum, Smax Maximum and Smax Step, or clear \"Range for Supercriti. Subs. Factor "
              "(%)\".");
    EXPECT_EQ(std::get<QString>(loop(CalibrationParameter::Tanb, 1, 3e6, 1)),
              "TanB Maximum is out of range.");
    // An unvaried value is quantised like the counters: 1.23456 runs as 1.235.
    const auto unvaried = kelb::calibrationLoop(CalibrationParameter::Tanb, {}, 1.23456);
    EXPECT_EQ(std::get<kelb::ParameterLoop>(unvaried).value(0), 1.235);
    EXPECT_EQ(std::get<kelb::ParameterLoop>(unvaried).count(), 1);
}

class FinalCalibrationDbTest : public CalibrationTest {
protected:
    kelb::FinalCalibrationResult run(int sc, kelb::FinalCalibrationOptions options = {}) {
        recorder.lines.clear();
        return kelb::RunFinalCalibration(db(), sc, options, &recorder);
    }

    LineRecorder recorder;
};

TEST_F(FinalCalibrationDbTest, TheKnownParametersRankFirstAndTheFitsAreTheIndependentOnes) {
    const int sc = syntheticScenario();
    const auto result = run(sc);
    ASSERT_EQ(result.end, kelb::CalibrationEnd::Completed) << result.message.toStdString();
    EXPECT_EQ(result.runs, 11 * 11 * 5);
    EXPECT_EQ(headerRows(sc), 605);
    EXPECT_EQ(detailRows(sc), 605 * 50);
    EXPECT_FALSE(
        rows(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc))[0][0]
            .isNull());
    EXPECT_TRUE(recorder.lines.contains("Completed Iterations: 600"));
    EXPECT_TRUE(recorder.lines.contains("Number of points: 50"));

    const auto best =
        rows(QStringLiteral("select first 2 SBR_TANB, SBR_SMAX, SBR_DEDGE_AVG, SBR_RMSE, SBR_ORDER, "
                            "SBR_RMSE_MODE, SBR_EDGE_MODE, SBR_ORIENT_MODE, SBR_DEDGE_LEFT "
                            "from STATIC_CALIB_RESULTS where SBR_SC_ID = %1 order by SBR_RMSE")
                 .arg(sc));
    EXPECT_DOUBLE_EQ(best[0][0].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(best[0][1].toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(best[0][2].toDouble(), 20.0);
    EXPECT_LT(best[0][3].toDouble(), 1e-5);
    EXPECT_GT(best[1][3].toDouble(), 100 * best[0][3].toDouble());
    // TANB 2.0 is the sixth value, SMAX 60 the sixth, offset 20 the third: set 5*55 + 5*5 + 2 + 1.
    EXPECT_EQ(best[0][4].toInt(), 5 * 55 + 5 * 5 + 3);
    EXPECT_EQ(best[0][5].toInt(), 1);
    EXPECT_EQ(best[0][6].toInt(), 0);
    EXPECT_EQ(best[0][7].toInt(), 0);
    EXPECT_TRUE(best[0][8].isNull());

    // Every stored fit and a sample of the detail rows against the evaluation here.
    const auto points =
        rows(QStringLiteral("select SP_ID, SP_X, SP_Y, SP_SU_MEASURED, SP_SLOPE_CORR_OPT, "
                            "SP_SLOPE_ANGLE, SP_SLOPE_ASPECT_ANGLE from SCAT_POINTS where SP_SC_ID = %1 "
                            "order by SP_ORDER")
                 .arg(sc));
    const auto sets =
        rows(QStringLiteral("select SBR_ID, SBR_TANB, SBR_SMAX, SBR_DEDGE_AVG, SBR_SLOPE_COEFF, SBR_RMSE, "
                            "SBR_RRMSE from STATIC_CALIB_RESULTS where SBR_SC_ID = %1 order by SBR_ORDER")
                 .arg(sc));
    ASSERT_EQ(sets.size(), 605u);
    int checkedDetails = 0, checkedCorrections = 0;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const double tanb = sets[k][1].toDouble(), smax = sets[k][2].toDouble(), e = sets[k][3].toDouble();
        EXPECT_DOUBLE_EQ(sets[k][4].toDouble(), 0.5); // the panel's slope coefficient, unvaried
        double q = 0, largest = 0;
        std::vector<IndependentPanel::Values> values;
        for (const auto& p : points) {
            const auto v = panel.at(p[1].toDouble(), p[2].toDouble(), 400, tanb, smax, e, e, e, e);
            values.push_back(v);
            q += std::pow(p[3].toDouble() - v.SU, 2);
            largest = std::max(largest, std::fabs(p[3].toDouble()));
        }
        const double rmse = std::sqrt(q / double(points.size()));
        EXPECT_NEAR(sets[k][5].toDouble(), rmse, 1e-6 + 1e-5 * rmse) << k;
        EXPECT_NEAR(sets[k][6].toDouble(), rmse / largest * 100, 1e-4 + 1e-5 * rmse / largest * 100) << k;
        if (k % 101 != 0)
            continue;
        const auto details =
            rows(QStringLiteral("select SBRD_SP_ID, SBRD_ORDER, SBRD_SU, SBRD_VX, SBRD_VX_SLOPE, "
                                "SBRD_VY, SBRD_VY_SLOPE, SBRD_EM, SBRD_EG, SBRD_SU_MEASURED "
                                "from STATIC_CALIB_RESULTS_DET where SBRD_SBR_ID = %1 order by SBRD_ORDER")
                     .arg(sets[k][0].toInt()));
        ASSERT_EQ(details.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto& d = details[i];
            const auto& v = values[i];
            EXPECT_EQ(d[0].toInt(), points[i][0].toInt());
            EXPECT_EQ(d[1].toInt(), int(i) + 1);
            EXPECT_NEAR(d[2].toDouble(), v.SU, 1.5e-4);
            EXPECT_NEAR(d[3].toDouble(), v.VX, 1.5e-4);
            EXPECT_NEAR(d[5].toDouble(), v.VY, 1.5e-4);
            EXPECT_NEAR(d[7].toDouble(), v.EX * 1000, 1.5e-4);
            EXPECT_EQ(d[7], d[8]);
            // Stored as "%15.4f" keeps them.
            EXPECT_EQ(d[2].toDouble(), plat::format::roundToDecimals(d[2].toDouble(), 4));
            // Without the steep-slope correction the slope terms are the displacements.
            if (points[i][4].toInt() != 1) {
                EXPECT_NEAR(d[4].toDouble(), v.VX, 1.5e-4);
                EXPECT_NEAR(d[6].toDouble(), v.VY, 1.5e-4);
            }
            if (k == 0 && i == 1) {
                // One corrected point worked out by hand: the first set (TANB 1.5, SMAX 50 %, no
                // edge offset) at P2 (162.5, 503, depth 400; slope 13 degrees, aspect 7 degrees;
                // SC 0.5, B 0.3, 2 m extracted). With R = 400 / 1.5 and S0 = -2 * 0.5, the
                // influence function gives SU = -0.923886, VX = -0.068603, VY = -0.000004, and
                // a = 97 degrees, b = 13 degrees: VX + cos(a) |SU| 0.5 sin(b) = -0.081267 and
                // VY + sin(a) |SU| 0.5 sin(b) = 0.103136 (evaluated with python3's math module).
                ASSERT_DOUBLE_EQ(tanb, 1.5);
                ASSERT_DOUBLE_EQ(smax, 50.0);
                ASSERT_DOUBLE_EQ(e, 0.0);
                ASSERT_EQ(points[i][5].toDouble(), 13.0);
                ASSERT_EQ(points[i][6].toDouble(), 7.0);
                EXPECT_NEAR(d[2].toDouble(), -0.9239, 1e-9);
                EXPECT_NEAR(d[3].toDouble(), -0.0686, 1e-9);
                EXPECT_NEAR(d[5].toDouble(), -0.0000, 1e-9);
                EXPECT_NEAR(d[4].toDouble(), -0.0813, 1e-9);
                EXPECT_NEAR(d[6].toDouble(), 0.1031, 1e-9);
                ++checkedCorrections;
            }
            EXPECT_NEAR(d[9].toDouble(), plat::format::roundToDecimals(points[i][3].toDouble(), 4), 1e-12);
            ++checkedDetails;
        }
    }
    EXPECT_EQ(checkedDetails, 6 * 50);
    EXPECT_EQ(checkedCorrections, 1);
}

TEST_F(FinalCalibrationDbTest, VariableEdgesAndDisplacementFitsFindTheirParameters) {
    struct Case {
        int option, orient;
        double left, right;
    } cases[] = {{1, 0, 10, 30}, {2, 1, 30, 10}};
    for (const Case& c : cases) {
        const int sc = addPanelScenario(QStringLiteral("V%1").arg(c.option));
        // Offsets by side: West - East moves the east side by the right offset, South - North the
        // north side; every other side takes the left offset.
        const double e = c.orient == 0 ? c.right : c.left, n = c.orient == 1 ? c.right : c.left;
        constexpr double kPi = 3.141592653589793;
        int i = 0;
        // The points cross the side the right offset moves.
        addLine(sc, 30, c.orient == 1, [&](double x, double y) {
            auto v = panel.at(x, y, 400, 2.0, 60.0, c.left, e, c.left, n);
            // Every third point (the second of each three) has its slope correction with SC 0.5.
            if (i++ % 3 == 1) {
                const int k = i - 1;
                const double a = (7.0 * k + 90) / 180 * kPi, b = (12.0 + k) / 180 * kPi;
                v.VX += std::cos(a) * std::fabs(v.SU) * 0.5 * std::sin(b);
                v.VY += std::sin(a) * std::fabs(v.SU) * 0.5 * std::sin(b);
            }
            return std::array<double, 3>{v.SU, v.VX, v.VY};
        });
        setRange(sc, "TANB", 1.8, 2.2, 0.2);
        setRange(sc, "DEDGE_LEFT", 0, 40, 10);
        setRange(sc, "DEDGE_RIGHT", 0, 40, 10);
        setRange(sc, "SC", 0.3, 0.7, 0.2);
        setColumns(
            sc,
            {{"SC_SB_CALIB_OPT", c.option}, {"SC_SB_DEDGE_VAR_OPT", 1}, {"SC_SB_DEDGE_MODE_OPT", c.orient}});
        const auto result = run(sc, {});
        ASSERT_EQ(result.end, kelb::CalibrationEnd::Completed) << result.message.toStdString();
        EXPECT_EQ(result.runs, 3 * 5 * 5 * 3);
        const auto best =
            rows(QStringLiteral("select first 1 SBR_TANB, SBR_SMAX, SBR_DEDGE_LEFT, SBR_DEDGE_RIGHT, "
                                "SBR_SLOPE_COEFF, SBR_RMSE_MODE, SBR_EDGE_MODE, SBR_ORIENT_MODE, "
                                "SBR_DEDGE_AVG, SBR_RMSE from STATIC_CALIB_RESULTS where SBR_SC_ID = %1 "
                                "order by SBR_RMSE")
                     .arg(sc));
        EXPECT_DOUBLE_EQ(best[0][0].toDouble(), 2.0) << c.option;
        EXPECT_DOUBLE_EQ(best[0][1].toDouble(), 60.0);
        EXPECT_DOUBLE_EQ(best[0][2].toDouble(), c.left);
        EXPECT_DOUBLE_EQ(best[0][3].toDouble(), c.right);
        EXPECT_DOUBLE_EQ(best[0][4].toDouble(), 0.5);
        EXPECT_EQ(best[0][5].toInt(), c.option + 1);
        EXPECT_EQ(best[0][6].toInt(), 1);
        EXPECT_EQ(best[0][7].toInt(), c.orient);
        EXPECT_TRUE(best[0][8].isNull());
        EXPECT_LT(best[0][9].toDouble(), 1e-5);
    }
}

TEST_F(FinalCalibrationDbTest, RefusalsChangeNothing) {
    const int sc = syntheticScenario();
    ASSERT_EQ(run(sc).end, kelb::CalibrationEnd::Completed);
    const QString before = results(sc);
    const QString stampBefore =
        text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc));
    const int spId =
        int(scalar(QStringLiteral("select min(SP_ID) from SCAT_POINTS where SP_SC_ID = %1").arg(sc)));

    struct Case {
        const char* what;
        std::function<void()> change, undo;
        QString message;
    } cases[] = {
        {"reversed", [&] { setRange(sc, "TANB", 2.5, 1.5, 0.1); },
         [&] { setRange(sc, "TANB", 1.5, 2.5, 0.1); }, "Minimum Tanb should be less than Maximum Tanb"},
        {"step rounds to zero", [&] { setRange(sc, "DEDGE_AVG", 0, 40, 0.004); },
         [&] { setRange(sc, "DEDGE_AVG", 0, 40, 10); }, "Edge Effect Step must be at least 0.01."},
        {"empty step",
         [&] {
             setColumns(sc, {{"SC_SB_SMAX_STEP", QVariant()}});
         },
         [&] {
             setColumns(sc, {{"SC_SB_SMAX_STEP", 2}});
         },
         "Enter Smax Minimum, Smax Maximum and Smax Step, or clear \"Range for Supercriti. Subs. Factor "
         "(%)\"."},
        {"too many", [&] { setRange(sc, "SC", 0, 2000, 0.001); },
         [&] {
             setColumns(sc, {{"SC_SB_SC_OPT", 0}});
         },
         "Too many parameter sets: the ranges make 1210000605 sets of 50 points each, more than the "
         "calibration "
         "results can hold. Narrow the ranges or take larger steps."},
        {"TANB zero", [&] { setRange(sc, "TANB", 0, 2.5, 0.1); },
         [&] { setRange(sc, "TANB", 1.5, 2.5, 0.1); }, "Tanb <= 0. Operation aborted"},
        {"TANB of the panel",
         [&] {
             setColumns(sc, {{"SC_SB_TANB_OPT", 0}});
             exec(QStringLiteral("update RECT_PANELS set RP_TANB = 0 where RP_ID = %1").arg(rpId));
         },
         [&] {
             setRange(sc, "TANB", 1.5, 2.5, 0.1);
             exec(QStringLiteral("update RECT_PANELS set RP_TANB = 2 where RP_ID = %1").arg(rpId));
         },
         "Tanb <= 0. Operation aborted"},
        {"two panels", [&] { addRect(sc, "R2", 600, 700, 0, 100); },
         [&] {
             exec(QStringLiteral("delete from RECT_PANELS where RP_SC_ID = %1 and RP_CODE = 'R2'").arg(sc));
         },
         "Only one rectangular panel is allowed in the calibration process"},
        {"no measured points",
         [&] {
             exec(QStringLiteral("update SCAT_POINTS set SP_ACTIVE_OPT = 0 where SP_SC_ID = %1").arg(sc));
         },
         [&] {
             exec(QStringLiteral("update SCAT_POINTS set SP_ACTIVE_OPT = 1 where SP_SC_ID = %1").arg(sc));
         },
         "Scenario SYN has no active scattered points to calibrate against."},
        {"null measurement",
         [&] {
             exec(QStringLiteral("update SCAT_POINTS set SP_SU_MEASURED = null where SP_ID = %1").arg(spId));
         },
         [&] {
             exec(QStringLiteral("update SCAT_POINTS set SP_SU_MEASURED = -0.5 where SP_ID = %1").arg(spId));
         },
         "These points have no measured subsidence: P1. Enter the measurements or make the points inactive, "
         "then "
         "run the calibration again."},
        {"no elevation",
         [&] { exec(QStringLiteral("update SCAT_POINTS set SP_Z = null where SP_ID = %1").arg(spId)); },
         [&] { exec(QStringLiteral("update SCAT_POINTS set SP_Z = 400 where SP_ID = %1").arg(spId)); },
         "These points have no elevation: P1. Enter their elevations or make them inactive, then run the "
         "calibration again."},
        {"below the seam",
         [&] {
             exec(QStringLiteral("update RECT_PANELS set RP_ELEVATION = 450 where RP_ID = %1").arg(rpId));
         },
         [&] { exec(QStringLiteral("update RECT_PANELS set RP_ELEVATION = 0 where RP_ID = %1").arg(rpId)); },
         "Error 101: Invalid condition: It seems that surface points are below the extracted horizon. "
         "Calculations "
         "can not continue."},
        {"at the seam",
         [&] {
             exec(QStringLiteral("update RECT_PANELS set RP_ELEVATION = 400 where RP_ID = %1").arg(rpId));
         },
         [&] { exec(QStringLiteral("update RECT_PANELS set RP_ELEVATION = 0 where RP_ID = %1").arg(rpId)); },
         "Error 102: Invalid condition: Surface elevation = seam elevation. Calculations can not continue."},
        {"no final option",
         [&] {
             setColumns(sc, {{"SC_SB_CALIB_OPT", 4}});
         },
         [&] {
             setColumns(sc, {{"SC_SB_CALIB_OPT", 0}});
         },
         "A calibration option for FINAL deformations NOT selected"},
    };
    for (const Case& c : cases) {
        c.change();
        const auto result = run(sc);
        EXPECT_EQ(result.end, kelb::CalibrationEnd::Refused) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        EXPECT_EQ(results(sc), before) << c.what;
        c.undo();
    }
    EXPECT_EQ(text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc)),
              stampBefore);
    // Grid prediction points: nothing to do.
    setColumns(sc, {{"SC_PRED_POINTS_OPT", 0}});
    EXPECT_EQ(run(sc).end, kelb::CalibrationEnd::NotRun);
    EXPECT_EQ(results(sc), before);
}

TEST_F(FinalCalibrationDbTest, CancelAndErrorsKeepThePreviousResults) {
    const int sc = syntheticScenario();
    ASSERT_EQ(run(sc).end, kelb::CalibrationEnd::Completed);
    const QString before = results(sc);
    setRange(sc, "SMAX", 40, 80, 2); // another search, so a kept half would show

    LineRecorder canceling;
    canceling.onLine = [](LineRecorder& r) {
        if (r.lines.last() == "Completed Iterations: 200")
            r.cancel();
    };
    const auto canceled = kelb::RunFinalCalibration(db(), sc, {}, &canceling);
    EXPECT_EQ(canceled.end, kelb::CalibrationEnd::Canceled);
    EXPECT_EQ(results(sc), before);

    LineRecorder failing;
    failing.onLine = [](LineRecorder& r) {
        if (r.lines.last() == "Completed Iterations: 300")
            throw plat::Error(QStringLiteral("the disk is full"));
    };
    EXPECT_THROW(kelb::RunFinalCalibration(db(), sc, {}, &failing), plat::Error);
    EXPECT_EQ(results(sc), before);

    // The same search runs to its end afterwards and replaces the results.
    const auto done = run(sc);
    EXPECT_EQ(done.end, kelb::CalibrationEnd::Completed);
    EXPECT_EQ(headerRows(sc), 11 * 21 * 5);
    EXPECT_EQ(detailRows(sc), 11 * 21 * 5 * 50);
}

TEST_F(FinalCalibrationDbTest, ThreadsGiveTheSameRowsAndLogTheStatements) {
    const int sc = syntheticScenario();
    setRange(sc, "SMAX", 58, 62, 2);
    exec(QStringLiteral("update SCAT_POINTS set SP_EM_MEASURED = 1.23456 where SP_SC_ID = %1").arg(sc));
    kelb::FinalCalibrationOptions one;
    one.threads = 1;
    one.verbose = true;
    one.silent = true;
    recorder.setWantsDebug(true);
    ASSERT_EQ(run(sc, one).end, kelb::CalibrationEnd::Completed);
    recorder.setWantsDebug(false);
    const QStringList log = recorder.debugLines;
    EXPECT_TRUE(recorder.lines.contains("Iteration: 165"));
    EXPECT_FALSE(recorder.lines.contains("Number of panels: 1"));
    EXPECT_EQ(log.size(), 165 * 51);
    EXPECT_TRUE(log[0].startsWith("insert into STATIC_CALIB_RESULTS_DET ("));
    EXPECT_TRUE(log[50].startsWith(" update STATIC_CALIB_RESULTS set  sbr_rmse = "));
    // The same values from every thread count, keys aside.
    auto values = [&] {
        return rows(
            QStringLiteral("select d.SBRD_ORDER, d.SBRD_SU, d.SBRD_VX_SLOPE, d.SBRD_EM, d.SBRD_EM_MEASURED, "
                           "d.SBRD_EG_MEASURED, h.SBR_ORDER, h.SBR_RMSE from STATIC_CALIB_RESULTS_DET d join "
                           "STATIC_CALIB_RESULTS h on h.SBR_ID = d.SBRD_SBR_ID where h.SBR_SC_ID = %1 "
                           "order by h.SBR_ORDER, d.SBRD_ORDER")
                .arg(sc));
    };
    const auto single = values();
    EXPECT_DOUBLE_EQ(single[0][4].toDouble(), 1.2346);
    EXPECT_TRUE(single[0][5].isNull()); // nothing measured stays nothing
    ASSERT_EQ(run(sc).end, kelb::CalibrationEnd::Completed);
    EXPECT_EQ(values(), single);
}

} // namespace
