// The dynamic calibration: measurements made from the time-dependent model written out here with
// known parameters are found again, the stored rows and fits, sets whose time function is out of
// range, the mirror symmetry of the advance directions, the refusals before anything changes,
// Cancel keeping the previous results, and the calculation engine's results never touched.
#include "calibration/dynamic_calibration.h"

#include "platform/feedback/feedback.h"
#include "tests/calibration/dynamic_calibration_fixture.h"
#include "tests/support/recording_feedback.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelb::CalibrationParameter;
using kelb::test::CalibrationTest;
using kelb::test::independentEastSU;
using kelb::test::IndependentPanel;

// Tests the dynamic calibration on two levels. The database tests run it on a scenario whose
// measurements come from an independent formula, then read the stored sets, their rows and the
// recorded log; the model test feeds a hand-made input to the evaluation and needs no database.
// The recorder defined here keeps the log lines and can react to one while the run is going, which
// is how a cancel in the middle is made. Refused and cancelled runs are judged by comparing a text
// snapshot of the result tables taken before and after.
class Lines : public kelb::test::RecordingFeedback {
public:
    std::function<void(Lines&)> onLine;

protected:
    void onInfo(const QString& line) override {
        // The line is recorded before the callback runs, so the callback finds the current line as
        // the last one and can call cancel() on the recorder it is given.
        RecordingFeedback::onInfo(line);
        if (onLine)
            onLine(*this);
    }
};

class DynamicCalibrationDbTest : public kelb::test::DynamicCalibrationTest {
protected:
    // The recorded lines are dropped before each run, so checks on them concern the latest run
    // only. The debug lines are not cleared here.
    kelb::FinalCalibrationResult run(int sc, int point, kelb::DynamicCalibrationOptions options = {}) {
        recorder.lines.clear();
        return kelb::RunDynamicCalibration(db(), sc, point, options, &recorder);
    }
    // Flattens the three result tables into one text, so a single comparison notices any changed,
    // added or lost value. Rows are ordered by their first column to make two snapshots
    // comparable, and a null gets its own mark so that it differs from an empty text.
    QString dynamicResults(int sc) {
        QString out;
        for (const char* table :
             {"DYNAM_CALIB_RESULTS where DBR_SC_ID", "DYNAM_CALIB_RESULTS_DET where DBRD_SC_ID",
              "SCAT_POINTS_DYN_RESULTS where SPDR_SC_ID"})
            for (const auto& r : rows(QStringLiteral("select * from %1 = %2 order by 1").arg(table).arg(sc)))
                for (const QVariant& v : r)
                    out += v.isNull() ? QStringLiteral("<null>|") : v.toString() + '|';
        return out;
    }

    Lines recorder;
};

// The measurements were computed with TANB 2.0, SMAX 60, offset 20 and time factor 0.3, all of
// which lie on the search grid. That set must come first, with an error close to zero.
TEST_F(DynamicCalibrationDbTest, TheKnownParametersRankFirstWithTheirRows) {
    const int sc = dynamicScenario("DYN");
    const auto result = run(sc, spId);
    ASSERT_EQ(result.end, kelb::CalibrationEnd::Completed) << result.message.toStdString();
    // The ranges give 5 x 5 x 3 x 5 sets.
    EXPECT_EQ(result.runs, 375);
    for (const char* line :
         {"Number of panels: 1", "Rate of panel advance:  20.00",
          "Advance direction (0=west,1=east,2=south,3=north): 1", "Number of active surface points: 1",
          "Surface point used: D1", "Completed Iterations: 360", "Completed Iterations: 375"})
        EXPECT_TRUE(recorder.lines.contains(line)) << line;
    EXPECT_FALSE(text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc))
                     .isEmpty());
    // The engine's results stay.
    EXPECT_EQ(
        scalar(
            QStringLiteral("select count(*) from SCAT_POINTS_DYN_RESULTS where SPDR_SP_ID = %1").arg(spId)),
        1);

    const auto sets =
        rows(QStringLiteral("select DBR_TANB, DBR_SMAX, DBR_DEDGE_AVG, DBR_TIME_FACTOR, DBR_RMSE, "
                            "DBR_RRMSE, DBR_ORDER, DBR_RMSE_MODE, DBR_BS, DBR_SLOPE_COEFF, "
                            "DBR_SLOPE_CORR_OPT, DBR_ID, DBR_DEDGE_LEFT from DYNAM_CALIB_RESULTS "
                            "where DBR_SC_ID = %1 order by DBR_RMSE nulls last")
                 .arg(sc));
    ASSERT_EQ(sets.size(), 375u);
    EXPECT_DOUBLE_EQ(sets[0][0].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(sets[0][1].toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(sets[0][2].toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(sets[0][3].toDouble(), 0.3);
    EXPECT_LT(sets[0][4].toDouble(), 1e-5);
    // The runner-up must be at least a hundred times worse, so the first place does not hang on
    // rounding.
    EXPECT_GT(sets[1][4].toDouble(), 100 * sets[0][4].toDouble());
    // TANB 2.0 third, SMAX 60 third, offset 20 second, TF 0.3 third; the first set is 0.
    EXPECT_EQ(sets[0][6].toInt(), 2 * 75 + 2 * 15 + 1 * 5 + 2);
    // Calibration option 4 is stored as mode 1; the model test at the end uses option 5, whose fit
    // compares Vx.
    EXPECT_EQ(sets[0][7].toInt(), 1);
    EXPECT_DOUBLE_EQ(sets[0][8].toDouble(), 0.3); // the panel's strain coefficient
    EXPECT_DOUBLE_EQ(sets[0][9].toDouble(), 0.5); // the panel's slope coefficient, unvaried
    EXPECT_EQ(sets[0][10].toInt(), 0);            // the point's slope correction
    // The search varies the average offset, so the separate left offset stays null.
    EXPECT_TRUE(sets[0][12].isNull());
    EXPECT_EQ(
        scalar(QStringLiteral("select min(DBR_ORDER) from DYNAM_CALIB_RESULTS where DBR_SC_ID = %1").arg(sc)),
        0);

    // The best set's rows in the measurements' order (oldest first), against the model here.
    const auto details =
        rows(QStringLiteral("select DBRD_ORDER, DBRD_DIST_TO_FACE, DBRD_SU, DBRD_SU_MEASURED, "
                            "DBRD_VX_MEASURED, DBRD_SP_ID, DBRD_EM, DBRD_SP_X from "
                            "DYNAM_CALIB_RESULTS_DET where DBRD_DBR_ID = %1 order by DBRD_ORDER")
                 .arg(sets[0][11].toInt()));
    ASSERT_EQ(details.size(), 15u);
    double q = 0, largest = 0;
    for (int i = 0; i < 15; ++i) {
        // The fixture inserts the newest measurement first, with the face farthest ahead. Reading
        // in DBRD_ORDER must reverse that, from -100 at the oldest to 600 at the newest.
        const double d = -100.0 + 50.0 * i; // the oldest measurement had the face farthest back
        const double su = independentEastSU(panel, 200, 600, 400, d, 2.0, 60.0, 20, 0.3, 20.0);
        EXPECT_EQ(details[i][0].toInt(), i + 1);
        EXPECT_DOUBLE_EQ(details[i][1].toDouble(), d);
        EXPECT_NEAR(details[i][2].toDouble(), su, 1.5e-4) << d;
        EXPECT_NEAR(details[i][3].toDouble(), su, 0.6e-4) << d;
        // The measured VX was written as 0.01 times the insertion index, so the oldest row has
        // 0.14 and the newest 0. This shows that each row kept its own measured values when the
        // order was turned round.
        EXPECT_NEAR(details[i][4].toDouble(), 0.01 * (14 - i), 1e-12);
        EXPECT_EQ(details[i][5].toInt(), spId);
        EXPECT_TRUE(details[i][6].isNull());
        EXPECT_TRUE(details[i][7].isNull());
        // The largest measured subsidence is the divisor of the relative error checked below.
        largest = std::max(largest, std::fabs(su));
    }
    // Every set's RMSE over n and RRMSE against the largest measured subsidence.
    const auto all =
        rows(QStringLiteral("select DBR_TANB, DBR_SMAX, DBR_DEDGE_AVG, DBR_TIME_FACTOR, DBR_RMSE, "
                            "DBR_RRMSE from DYNAM_CALIB_RESULTS where DBR_SC_ID = %1 and "
                            "mod(DBR_ORDER, 37) = 0")
                 .arg(sc));
    ASSERT_FALSE(all.empty());
    for (const auto& s : all) {
        q = 0;
        for (int i = 0; i < 15; ++i) {
            const double d = -100.0 + 50.0 * i;
            const double m = independentEastSU(panel, 200, 600, 400, d, 2.0, 60.0, 20, 0.3, 20.0);
            const double c = independentEastSU(panel, 200, 600, 400, d, s[0].toDouble(), s[1].toDouble(),
                                               s[2].toDouble(), s[3].toDouble(), 20.0);
            q += (m - c) * (m - c);
        }
        // The sum is divided by the number of measurements, 15, and not by 14.
        const double rmse = std::sqrt(q / 15.0);
        // The tolerance has a fixed and a relative part, because the errors range from almost zero
        // at the known parameters to large values at the edges of the grid.
        EXPECT_NEAR(s[4].toDouble(), rmse, 1e-6 + 1e-5 * rmse);
        EXPECT_NEAR(s[5].toDouble(), rmse / largest * 100, 1e-4 + 1e-5 * rmse / largest * 100);
    }
}

TEST_F(DynamicCalibrationDbTest, AnOutOfRangeTimeFunctionSkipsTheSetAndListsItLast) {
    const int sc = dynamicScenarioAtItsTanb("SKIP");
    setRange(sc, "SMAX", 60, 60, 1);
    setRange(sc, "DEDGE_AVG", 20, 20, 10);
    // Here r is 400 / 2.0 = 200 and the rate is 20, so u = -TF * 10. The first set can be
    // evaluated, and the other two fall outside the range of the time function.
    setRange(sc, "TF", 0.3, 1.5, 0.6); // u = -3, -9, -15
    kelb::DynamicCalibrationOptions options;
    // Switches on the recorder's debug channel, which receives the SQL statements. The debug
    // option of the next test is a different switch and writes its trace to the ordinary lines.
    recorder.setWantsDebug(true);
    ASSERT_EQ(run(sc, spId, options).end, kelb::CalibrationEnd::Completed);
    const QStringList& log = recorder.debugLines;
    // Fifteen rows and the fit of the first set, then the two skipped sets' fits.
    ASSERT_EQ(log.size(), 15 + 3);
    EXPECT_TRUE(log[0].startsWith("Insert into Dynam_calib_Results_Det (DBRD_DBR_ID, "));
    EXPECT_TRUE(log[0].contains(", -100, ")) << log[0].toStdString();
    EXPECT_TRUE(log[15].startsWith(" update Dynam_CALIB_RESULTS set  dbr_rmse = "));
    EXPECT_TRUE(log[16].contains("dbr_rmse = NULL, dbr_rrmse = NULL"));
    // Nulls come last, and DBR_ORDER then keeps the two skipped sets in search order, so the loop
    // below can take them as 1 and 2.
    const auto sets =
        rows(QStringLiteral("select DBR_TIME_FACTOR, DBR_RMSE, DBR_ID from DYNAM_CALIB_RESULTS where "
                            "DBR_SC_ID = %1 order by DBR_RMSE nulls last, DBR_ORDER")
                 .arg(sc));
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_DOUBLE_EQ(sets[0][0].toDouble(), 0.3);
    EXPECT_FALSE(sets[0][1].isNull());
    for (int k : {1, 2}) {
        EXPECT_TRUE(sets[k][1].isNull()) << k;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from DYNAM_CALIB_RESULTS_DET where DBRD_DBR_ID = %1")
                             .arg(sets[k][2].toInt())),
                  0);
    }
    // The warning is given once per skipped set, not once for each of its fifteen measurements.
    EXPECT_EQ(
        recorder.lines.count("Invalid combination of time factor and face advance (high time factor and low "
                             "face advance rate)."),
        2);
    EXPECT_TRUE(recorder.lines.contains("time_factor=0.9000, rate=20.0000, u=-9.0000 -- iteration skipped"));
}

// Builds the complete expected trace of a run with two sets and two measurements and compares it
// line by line, so an added, lost or moved line fails. The values in it follow from r = 200 and
// the two time factors.
TEST_F(DynamicCalibrationDbTest, DebugTellsEverySetsMeasurementsInOrder) {
    const int sc = dynamicScenarioAtItsTanb("DEBUG");
    setRange(sc, "SMAX", 60, 60, 1);
    setRange(sc, "DEDGE_AVG", 20, 20, 10);
    setRange(sc, "TF", 0.3, 0.9, 0.6); // u = -3, then -9: the second set is skipped
    // Two measurements: the face 100 short of the point (a lag longer than the extraction), and
    // 200 past it.
    exec(QStringLiteral("update SCAT_POINTS_DYNAMIC set SPD_ACTIVE_OPT = 0 where SPD_SP_ID = %1 and "
                        "SPD_DIST_TO_FACE not in (-100, 200)")
             .arg(spId));
    kelb::DynamicCalibrationOptions options;
    options.debug = true;
    ASSERT_EQ(run(sc, spId, options).end, kelb::CalibrationEnd::Completed);

    // "~" starts a pattern; the numbers nobody works out by hand are checked for their format.
    const QString num = QStringLiteral(" *-?\\d+\\.\\d{4}");
    // This block opens every set, not just the run; the time factor is the only line in it that
    // changes here.
    const auto header = [](const char* tf) {
        return QStringList{"Number of panels: 1",
                           "Rate of panel advance:  20.00",
                           QStringLiteral("Time factor:   ") + tf,
                           "Advance direction (0=west,1=east,2=south,3=north): 1",
                           "Number of active surface points: 1",
                           "Surface point used: D1",
                           "Surface Point X:       200.00",
                           "Surface Point Y:       600.00",
                           "Surface Point Z:       400.00"};
    };
    const auto measurement = [](const char* d, const char* tf, const char* u) {
        return QStringList{QStringLiteral("Dynamic Distance to Face (+/-): ") + d,
                           QStringLiteral("time_factor (c):   ") + tf,
                           "r: 200.0000",
                           "rate:  20.0000",
                           "imult: 1",
                           QStringLiteral("u:  ") + u,
                           "Original West Boundary:         0.00",
                           "Original East Boundary:       400.00",
                           "Original South Boundary:         0.00",
                           "Original North Boundary:      1200.00"};
    };
    // The east edge is the point's 200 plus the distance minus the offset of 20, so distance 200
    // gives 380. The lagging edge lies r * |u| / (2 pi) behind it: 95.49 for u = -3, which gives
    // 284.51. The last eight characters of the padded text are the number as the summary line
    // prints it.
    const auto areas = [](const char* east, const char* lagEast) {
        return QStringList{QStringLiteral("Dynamic Simulation: Adjusted East Boundary: ") + east,
                           "Dynamic Simulation: Adjusted West Boundary:        20.00",
                           "Point X-Coordinate:       200.00"} +
               QStringList{QStringLiteral("x1=   20.00; x2=%1; y1=   20.00; y2= 1180.00; dynx1=   20.00; "
                                          "dynx2=%2; dyny1=   20.00; dyny2= 1180.00")
                               .arg(QString::fromLatin1(east).right(8), QString::fromLatin1(lagEast))};
    };
    const QStringList composition{"~u= -3\\.0000,r= 200\\.0000",
                                  "~tx_final=" + num + "; tx=" + num + "; total_tx" + num,
                                  "~ty_final=" + num + "; ty=" + num + "; total_ty" + num,
                                  "~ex_final=" + num + "; ex=" + num + "; total_ex" + num,
                                  "~ey_final=" + num + "; ey=" + num + "; total_ey" + num};
    const QString clamp = QStringLiteral("Dynamic Simulation: Adjusted East Dynamic Boundary:        20.00");
    QStringList expected = header("0.30");
    expected += measurement("   -100.00", "0.3000", "-3.0000");
    expected += areas("       80.00", "   20.00");
    // At distance -100 the lagging edge would be 80 - 95.49, west of the panel's adjusted side at
    // 20, so it is held at 20 and an extra line says so. That line comes just before the summary
    // of the coordinates, hence the insert before the last entry.
    expected.insert(expected.size() - 1, clamp);
    // xx is the distance minus the offset, -120. AA is exp(u^2 / (4 pi) + u * xx / r) = exp(0.716
    // + 1.8) = 12.3814, the weight of the lagging area.
    expected << "~xx =-120\\.0000; adj su =" + num << "~AA= 12\\.3814; BB=  1\\.0000; total su =" + num;
    expected += composition;
    expected += measurement("    200.00", "0.3000", "-3.0000");
    expected += areas("      380.00", "  284.51");
    // With the face past the point, xx is 180 and the exponent becomes 0.716 - 2.7, so the weight
    // falls to 0.1375.
    expected << "~xx =180\\.0000; adj su =" + num << "~AA=  0\\.1375; BB=  1\\.0000; total su =" + num;
    expected += composition;
    expected += header("0.90");
    expected += measurement("   -100.00", "0.9000", "-9.0000");
    expected += areas("       80.00", "   20.00");
    expected.insert(expected.size() - 1, clamp);
    expected << "~xx =-120\\.0000; adj su =" + num
             << "Invalid combination of time factor and face advance (high time factor and low face advance "
                "rate)."
             << "time_factor=0.9000, rate=20.0000, u=-9.0000 -- iteration skipped";
    // After the skip the second measurement still has its areas traced, but no weight or total
    // follows and the warning is not repeated.
    expected += measurement("    200.00", "0.9000", "-9.0000");
    expected += areas("      380.00", "   93.52");
    expected << "~xx =180\\.0000; adj su =" + num << "Completed Iterations: 2";

    // The run's own header comes first.
    const QStringList lines = recorder.lines.mid(5);
    // The sizes are compared first because the loop indexes both lists by the same counter.
    ASSERT_EQ(lines.size(), expected.size()) << lines.join('\n').toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (expected[i].startsWith('~'))
            EXPECT_TRUE(QRegularExpression("^" + expected[i].mid(1) + "$").match(lines[i]).hasMatch())
                << i << ": " << lines[i].toStdString() << " against " << expected[i].toStdString();
        else
            EXPECT_EQ(lines[i], expected[i]) << i;
    }
    // The composed subsidence is the one stored.
    const auto stored = rows(QStringLiteral("select d.DBRD_SU from DYNAM_CALIB_RESULTS_DET d join "
                                            "DYNAM_CALIB_RESULTS h on h.DBR_ID = d.DBRD_DBR_ID where "
                                            "h.DBR_SC_ID = %1 order by d.DBRD_ORDER")
                                 .arg(sc));
    ASSERT_EQ(stored.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        // The totals in the trace are in measurement order, as are the stored rows. A missing line
        // gives an empty text here, which reads as 0 and fails the comparison instead of ending
        // the program.
        const QString total = lines.filter("total su = ").value(k);
        EXPECT_NEAR(total.section("total su = ", 1).toDouble(), stored[k][0].toDouble(), 1e-4) << k;
    }
    // Without "Debug" the set says nothing of its measurements.
    ASSERT_EQ(run(sc, spId).end, kelb::CalibrationEnd::Completed);
    EXPECT_FALSE(recorder.lines.join('\n').contains("Surface Point X: "));
}

// A completed run provides results to lose. Each refusal and then a cancel must leave the snapshot
// of all result rows exactly as it was, and the refusals must leave the calculation date too.
TEST_F(DynamicCalibrationDbTest, RefusalsAndCancelChangeNothing) {
    const int sc = dynamicScenario("REF");
    setRange(sc, "TANB", 1.9, 2.1, 0.1);
    ASSERT_EQ(run(sc, spId).end, kelb::CalibrationEnd::Completed);
    const QString before = dynamicResults(sc);
    const QString stamp =
        text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc));
    // The statement keeps its %1 for the assignment, so each case fills in the one column it
    // spoils and its undo puts the old value back.
    const QString panelSet =
        QStringLiteral("update RECT_PANELS set %1 where RP_ID = ") + QString::number(rpId);
    // An active point without measurements and an inactive point: the first has its own message,
    // while the second is refused in the same words as no point at all.
    const int other = addPoint(sc, "D2", 100, 100, 400.0, 2);
    const int inactive = addPoint(sc, "D3", 100, 100, 400.0, 3, {{"SP_ACTIVE_OPT", 0}});
    // Each case spoils one thing, runs, and repairs it again. Without the repair a later case
    // could be refused for the earlier reason and show the wrong message.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
        int point;
        QString message;
    };
    const auto none = [] {};
    const std::vector<Case> cases{
        {"final option",
         [&] {
             setColumns(sc, {{"SC_SB_CALIB_OPT", 0}});
         },
         [&] {
             setColumns(sc, {{"SC_SB_CALIB_OPT", 4}});
         },
         spId, "A calibration option for DYNAMIC deformations was NOT selected"},
        {"parcels",
         [&] {
             setColumns(sc, {{"SC_MINE_PLAN_OPT", 1}});
         },
         [&] {
             setColumns(sc, {{"SC_MINE_PLAN_OPT", 0}});
         },
         spId, "Dynamic calibration not available for polygonal panels"},
        {"two panels", [&] { addRect(sc, "R2", 600, 700, 0, 100); },
         [&] {
             exec(QStringLiteral("delete from RECT_PANELS where RP_SC_ID = %1 and RP_CODE = 'R2'").arg(sc));
         },
         spId, "Only one rectangular panel is allowed in the dynamic calibration process"},
        {"not enabled", [&] { exec(panelSet.arg("RP_DYNAMIC_OPT = 0")); },
         [&] { exec(panelSet.arg("RP_DYNAMIC_OPT = 1")); }, spId, "Panel not enabled for dynamic analysis"},
        {"no point", none, none, 0, "Surface Point not selected or not available"},
        {"inactive point", none, none, inactive, "Surface Point not selected or not available"},
        {"zero rate", [&] { exec(panelSet.arg("RP_DYNAMIC_RATE = 0")); },
         [&] { exec(panelSet.arg("RP_DYNAMIC_RATE = 20")); }, spId, "Mining Rate should be > 0"},
        {"reversed time factors", [&] { setRange(sc, "TF", 0.5, 0.1, 0.1); },
         [&] { setRange(sc, "TF", 0.1, 0.5, 0.1); }, spId,
         "Minimum Time Factor should be less than Maximum Time Factor"},
        {"TANB 0", [&] { setRange(sc, "TANB", 0, 0.2, 0.1); }, [&] { setRange(sc, "TANB", 1.9, 2.1, 0.1); },
         spId, "Tanb <= 0. Operation aborted"},
        {"no strain coefficient", [&] { exec(panelSet.arg("RP_BS_STRAIN = 0")); },
         [&] { exec(panelSet.arg("RP_BS_STRAIN = 0.3")); }, spId,
         "Strain Coefficient < 0. Operation aborted"},
        {"below the seam", [&] { exec(panelSet.arg("RP_ELEVATION = 450")); },
         [&] { exec(panelSet.arg("RP_ELEVATION = 0")); }, spId,
         "Invalid condition: It seems that surface points are below the extracted horizon. Calculations can "
         "not "
         "continue."},
        {"no measurements", none, none, other,
         "Point D2 has no active time-dependent measurements: enter them or choose another point, then run "
         "the "
         "calibration again."},
    };
    for (const Case& c : cases) {
        c.change();
        const auto result = run(sc, c.point);
        EXPECT_EQ(result.end, kelb::CalibrationEnd::Refused) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        // Compared before the undo, so the snapshot shows what the refused run itself left behind.
        EXPECT_EQ(dynamicResults(sc), before) << c.what;
        c.undo();
    }
    EXPECT_EQ(text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc)),
              stamp);

    setRange(sc, "TANB", 1.8, 2.2, 0.1); // another search, so a kept half would show
    // The callback cancels once 100 of the now 375 sets are reported, when part of the new search
    // has already been worked through.
    recorder.onLine = [](Lines& r) {
        if (r.lines.last() == "Completed Iterations: 100")
            r.cancel();
    };
    EXPECT_EQ(run(sc, spId).end, kelb::CalibrationEnd::Canceled);
    // Detaches the callback so that it cannot cancel a later run of the same recorder.
    recorder.onLine = nullptr;
    EXPECT_EQ(dynamicResults(sc), before);
}

// The model of one point without a database: a panel symmetric about x = 200 advancing east or
// west gives the same subsidence and mirrored displacements, and far behind the face the
// dynamic subsidence is the final one.
kelb::DynamicCalibrationModel model(int direction, std::vector<double> distances) {
    kelb::DynamicCalibrationInput in;
    in.SC_CODE = "M";
    in.SC_PRED_POINTS_OPT = 1;
    in.settings.SC_SB_CALIB_OPT = 5;
    // Only TANB (1.5, 2.0, 2.5) and the time factor (0.1, 0.3, 0.5) vary, which makes 9 sets. The
    // other parameters stay at the panel's own values.
    in.settings.range(CalibrationParameter::Tanb) = {true, 1.5, 2.5, 0.5};
    in.settings.range(CalibrationParameter::TimeFactor) = {true, 0.1, 0.5, 0.2};
    kelb::DynamicCalibrationPanel p;
    p.RP_CODE = "R1";
    p.RP_DYNAMIC_OPT = 1;
    p.RP_DYNAMIC_RATE = 40;
    p.RP_DYNAMIC_ADV_DIRECTION = direction;
    p.RP_EAST_BOUNDARY = 400;
    p.RP_NORTH_BOUNDARY = 1200;
    p.RP_EXTR_THICKNESS = 2;
    p.RP_BS_STRAIN = 0.3;
    p.RP_TANB = 2;
    p.RP_SUBS_FACTOR = 60;
    p.RP_SLOPE_COEFF = 0.4;
    p.RP_WEST_BOUNDARY_EDGE = p.RP_EAST_BOUNDARY_EDGE = 10;
    p.RP_SOUTH_BOUNDARY_EDGE = p.RP_NORTH_BOUNDARY_EDGE = 30; // the unvaried offset is their mean, 20
    in.panels = {p};
    kelb::CalibrationPoint pt;
    pt.SP_ID = 1;
    pt.SP_CODE = "P";
    pt.SP_X = 200;
    pt.SP_Y = 500;
    pt.SP_Z = 400;
    pt.SP_SLOPE_CORR_OPT = 1;
    pt.SP_SLOPE_ANGLE = 15;
    pt.SP_SLOPE_ASPECT_ANGLE = 0; // the correction acts along y only, the same for both directions
    in.point = pt;
    in.activePoints = 1;
    for (double d : distances)
        in.measurements.push_back({0, d, -0.5, 0.1, 0.0});
    auto prepared = kelb::prepareDynamicCalibration(in);
    if (auto* message = std::get_if<QString>(&prepared))
        ADD_FAILURE() << message->toStdString();
    return std::get<kelb::DynamicCalibrationModel>(prepared);
}

// The point lies at x = 200, halfway across the panel from 0 to 400, so an advance from either
// side sees the same geometry in mirror image. This checks the westward branch against the
// eastward one without a second formula.
TEST(DynamicCalibrationModel, MirroredAdvancesAndTheFinalSubsidenceFarBehindTheFace) {
    const std::vector<double> distances{-190, -175, 0, 35, 120, 185};
    const auto east = model(kelb::kAdvanceEast, distances);
    const auto west = model(kelb::kAdvanceWest, distances);
    ASSERT_EQ(east.grid.setCount(), 3 * 3);
    EXPECT_DOUBLE_EQ(east.grid.valuesOf(0, east.unvaried)[std::size_t(CalibrationParameter::EdgeAvg)], 20.0);
    for (qint64 k = 0; k < east.grid.setCount(); ++k) {
        // The evaluation writes one entry per measurement into the caller's vector, so both are
        // sized beforehand.
        std::vector<kelb::StoredDynamicMeasurement> e(distances.size()), w(distances.size());
        const auto re = kelb::evaluateDynamicCalibrationSet(east, k, e);
        const auto rw = kelb::evaluateDynamicCalibrationSet(west, k, w);
        ASSERT_FALSE(re.skipped);
        for (std::size_t i = 0; i < distances.size(); ++i) {
            EXPECT_EQ(e[i].distance, distances[i]);
            // The stored distance carries the sign of the advance axis: the same measurement is
            // kept as d eastward and as -d westward.
            EXPECT_EQ(w[i].distance, -distances[i]);
            EXPECT_NEAR(e[i].SU, w[i].SU, 1e-12) << k << " " << i;
            // Mirroring x turns the sign of TX and VX, while the subsidence, TY and EX stay the
            // same.
            EXPECT_NEAR(e[i].TX, -w[i].TX, 1e-12);
            EXPECT_NEAR(e[i].VX, -w[i].VX, 1e-12);
            EXPECT_NEAR(e[i].TY, w[i].TY, 1e-12);
            EXPECT_NEAR(e[i].EX, w[i].EX, 1e-12);
            // A face that has not reached the offset panel: nothing mined yet.
            if (distances[i] < -170) {
                EXPECT_EQ(e[i].SU, 0.0);
                EXPECT_EQ(e[i].VX_SLOPE, 0.0);
            }
        }
        // The fit of mode 2 compares the slope-corrected Vx.
        ASSERT_TRUE(re.fit && rw.fit);
        double q = 0;
        for (const auto& m : e)
            q += std::pow(0.1 - m.VX_SLOPE, 2);
        EXPECT_NEAR(re.fit->RMSE, std::sqrt(q / double(e.size())), 1e-4);
        // The relative error is taken against the measured subsidence of 0.5 even though this fit
        // compares Vx.
        EXPECT_NEAR(re.fit->RRMSE, re.fit->RMSE / 0.5 * 100, 1e-9);
    }

    // Far behind the face the lagging term vanishes: the face area's final subsidence.
    const auto far = model(kelb::kAdvanceEast, {8000});
    std::vector<kelb::StoredDynamicMeasurement> f(1);
    kelb::evaluateDynamicCalibrationSet(far, 0, f);
    IndependentPanel panel;
    panel.E = 8200;
    // Set 0 has the lowest TANB, 1.5. SMAX 60 and the mean offset of 20 on all four sides are the
    // panel's unvaried values.
    EXPECT_NEAR(f[0].SU, panel.at(200, 500, 400, 1.5, 60, 20, 20, 20, 20).SU, 1e-4);
}

} // namespace
