// The final calibration of a polygonal parcel: a parcel drawn as the fixture's rectangle finds the
// same parameters and stores the rectangle's values, outlines stored open, closed, clockwise or
// with repeated vertices calibrate alike and stay as stored, and refusals change nothing.
#include "calibration/poly_calibration.h"

#include "platform/feedback/feedback.h"
#include "tests/calibration/calibration_fixture.h"
#include "tests/support/recording_feedback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelb::test::CalibrationTest;

using Lines = kelb::test::RecordingFeedback;

using Outline = std::vector<std::array<double, 3>>;

// The fixture's panel W 0, E 400, S 0, N 1200 as a counter-clockwise outline without its
// closing vertex.
const Outline kRectangle{{0, 0, 0}, {400, 0, 0}, {400, 1200, 0}, {0, 1200, 0}};

// Each test builds a scenario in the database, runs the final calibration on it through run() and
// compares what is stored afterwards. The measured values come from known parameters, so the set
// that must win is known beforehand. ppId is the parcel of the latest parcelScenario() call, so a
// test that needs an earlier parcel's id has to keep it itself.
class PolyCalibrationDbTest : public CalibrationTest {
protected:
    /// A parcel scenario with the synthetic scenario's points and ranges: measured what the
    /// fixture's rectangle gives with TANB 2.0, SMAX 60 % and an edge offset of 20.
    int parcelScenario(const QString& code, const Outline& outline, QVariantMap parcel = {}) {
        const int sc = addScenario(code, 1, 1);
        ppId = addParcel(sc, code, outline, parcel);
        // The measured movements are computed, not invented: 50 points take what the fixture's
        // panel gives for TANB 2.0, SMAX 60 and offset 20. One set of the ranges below therefore
        // reproduces them almost exactly, and its RMSE must come out near zero.
        addLine(sc, 50, false, [this](double x, double y) {
            const auto v = panel.at(x, y, 400, 2.0, 60.0, 20, 20, 20, 20);
            return std::array<double, 3>{v.SU, v.VX, v.VY};
        });
        // Steps count both ends: TANB has 11 values, SMAX 11 and the offset 5, which makes 11 x 11
        // x 5 = 605 sets. The true values 2.0, 60 and 20 lie on the grid; a range that stepped
        // over them would leave no exact fit to find.
        setRange(sc, "TANB", 1.5, 2.5, 0.1);
        setRange(sc, "SMAX", 50, 70, 2);
        setRange(sc, "DEDGE_AVG", 0, 40, 10);
        setColumns(sc, {{"SC_SB_CALIB_OPT", 0}, {"SC_SB_DEDGE_VAR_OPT", 0}});
        return sc;
    }
    /// Fewer sets for the comparisons of outlines: 3 x 3 x 3.
    void smallRanges(int sc) {
        // Replaces the ranges that parcelScenario() set, so it has to be called after it and
        // before run(). The true values stay in the middle of each range: 1.9, 2.0, 2.1 and 58,
        // 60, 62 and 10, 20, 30.
        setRange(sc, "TANB", 1.9, 2.1, 0.1);
        setRange(sc, "SMAX", 58, 62, 2);
        setRange(sc, "DEDGE_AVG", 10, 30, 10);
    }
    kelb::FinalCalibrationResult run(int sc, kelb::FinalCalibrationOptions options = {}) {
        // Emptied before each run, so that a line found afterwards belongs to this run and not to
        // an earlier scenario of the same test. Only lines is cleared here.
        recorder.lines.clear();
        return kelb::RunFinalCalibration(db(), sc, options, &recorder);
    }
    /// The stored values of every set and point, in run order.
    std::vector<QVariantList> values(int sc) {
        // expectSameValues() relies on this column order: 0 to 4 identify set and point, 5 to 10
        // are the point's movements and 11 is the RMSE of the set. No ids are selected, because
        // they differ between scenarios; the two order columns make row r the same set and point
        // in both results.
        return rows(
            QStringLiteral("select h.SBR_ORDER, h.SBR_TANB, h.SBR_SMAX, h.SBR_DEDGE_AVG, d.SBRD_ORDER, "
                           "d.SBRD_SU, d.SBRD_VX, d.SBRD_VX_SLOPE, d.SBRD_VY, d.SBRD_VY_SLOPE, d.SBRD_EM, "
                           "h.SBR_RMSE from STATIC_CALIB_RESULTS h join STATIC_CALIB_RESULTS_DET d on "
                           "d.SBRD_SBR_ID = h.SBR_ID where h.SBR_SC_ID = %1 order by h.SBR_ORDER, "
                           "d.SBRD_ORDER")
                .arg(sc));
    }
    // Joins every column of every vertex of the scenario into one text, so a changed coordinate, a
    // reordered or added row or a new id all show up in a plain comparison. Null gets its own
    // mark, otherwise it would read like an empty value.
    QString vertices(int sc) {
        QString out;
        for (const auto& r :
             rows(QStringLiteral("select * from POLY_PANEL_POINTS where PPP_SC_ID = %1 order by 1").arg(sc)))
            for (const QVariant& v : r)
                out += v.isNull() ? QStringLiteral("<null>|") : v.toString() + '|';
        return out;
    }
    /// Stored values equal up to one unit of their fourth decimal (values that lie on a rounding
    /// boundary may round apart); RMSE within `rmseRatio` of each other.
    void expectSameValues(const std::vector<QVariantList>& a, const std::vector<QVariantList>& b,
                          double rmseRatio, const char* what) {
        // The rows of b are read with a's index, so the sizes must agree first. A failing ASSERT
        // leaves only this helper; the calling test goes on with its next statement.
        ASSERT_EQ(a.size(), b.size()) << what;
        for (std::size_t r = 0; r < a.size(); ++r) {
            // Run order, the three parameters and the point order have to match exactly, since a
            // difference here means that different sets or points are being compared.
            for (int c = 0; c <= 4; ++c)
                ASSERT_EQ(a[r][c].toDouble(), b[r][c].toDouble()) << what << " row " << r;
            // Slightly more than 0.0001, because the difference of two decimals that are one unit
            // apart can come out a trace above 0.0001 in binary.
            for (int c = 5; c <= 10; ++c)
                ASSERT_NEAR(a[r][c].toDouble(), b[r][c].toDouble(), 1.0001e-4)
                    << what << " row " << r << " col " << c;
            // The absolute part of the tolerance serves the best set, whose RMSE is close to zero;
            // the relative part serves the poor fits, where the error grows with the value.
            const double ra = a[r][11].toDouble(), rb = b[r][11].toDouble();
            ASSERT_NEAR(ra, rb * rmseRatio, 1e-6 + 1e-6 * ra) << what << " row " << r;
        }
    }

    Lines recorder;
    int ppId = 0;
};

TEST_F(PolyCalibrationDbTest, ARectangularParcelFindsTheRectanglesParametersAndValues) {
    // The rectangular scenario is calibrated first and serves as the reference for the parcel's
    // rows.
    const int rect = syntheticScenario();
    ASSERT_EQ(run(rect).end, kelb::CalibrationEnd::Completed);
    const int sc = parcelScenario("SQ", kRectangle);
    const QString storedVertices = vertices(sc);
    const auto result = run(sc);
    ASSERT_EQ(result.end, kelb::CalibrationEnd::Completed) << result.message.toStdString();
    EXPECT_EQ(result.runs, 605);
    // The running count is written every 50 sets, so 600 is the last one before the end; the
    // closing line then gives the full 605.
    EXPECT_TRUE(recorder.lines.contains("Completed Iterations: 600"));
    EXPECT_EQ(recorder.lines.last(), "Completed Iterations: 605");
    EXPECT_FALSE(text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc))
                     .isEmpty());

    // The smallest RMSE comes first, so best[0] is the set that the calibration found.
    const auto best =
        rows(QStringLiteral("select first 1 SBR_TANB, SBR_SMAX, SBR_DEDGE_AVG, SBR_SLOPE_COEFF, "
                            "SBR_RMSE, SBR_EDGE_MODE, SBR_ORIENT_MODE, SBR_DEDGE_LEFT, SBR_ORDER "
                            "from STATIC_CALIB_RESULTS where SBR_SC_ID = %1 order by SBR_RMSE")
                 .arg(sc));
    EXPECT_DOUBLE_EQ(best[0][0].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(best[0][1].toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(best[0][2].toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(best[0][3].toDouble(), 0.5); // the parcel's slope coefficient, unvaried
    EXPECT_LT(best[0][4].toDouble(), 1e-5);
    EXPECT_TRUE(best[0][5].isNull());
    EXPECT_TRUE(best[0][6].isNull());
    EXPECT_TRUE(best[0][7].isNull());
    // The offset varies fastest, then SMAX, then TANB. TANB 2.0 is the sixth value, after 5 blocks
    // of 11 x 5 = 55 sets; SMAX 60 is the sixth, after 5 blocks of 5; offset 20 is the third. That
    // gives 275 + 25 + 3 = 303, counted from 1.
    EXPECT_EQ(best[0][8].toInt(), 5 * 55 + 5 * 5 + 3);

    // The rectangle's stored values; the parcel's RMSE divides by n - 1 instead of n.
    expectSameValues(values(sc), values(rect), std::sqrt(50.0 / 49.0), "square against rectangle");
    // The outline was closed and offset in memory only.
    EXPECT_EQ(vertices(sc), storedVertices);
}

TEST_F(PolyCalibrationDbTest, StoredOutlinesOfOneShapeCalibrateAlikeAndStayAsStored) {
    const int base = parcelScenario("BASE", kRectangle);
    smallRanges(base);
    ASSERT_EQ(run(base).end, kelb::CalibrationEnd::Completed);
    const auto expected = values(base);
    // 27 sets with one row for each of the 50 points, 1350 rows. Without this check two empty
    // results would compare as equal.
    ASSERT_EQ(expected.size(), 27u * 50u);

    // The text in what is also used as the code of the scenario and its parcel, so it appears in
    // the logged line and both must be changed together. A null line means that the log is not
    // checked for that case.
    struct Case {
        const char* what;
        Outline outline;
        const char* line; // a line the run logs about its outline
    };
    // All four describe the shape of kRectangle. In the repeated one, seven vertices hold four
    // distinct corners: one of the extra three closes the outline, and the other two, the second
    // (400, 0) and the second closing (0, 0), are the 2 that the log reports.
    const std::vector<Case> cases{
        {"closed", {{0, 0, 0}, {400, 0, 0}, {400, 1200, 0}, {0, 1200, 0}, {0, 0, 0}}, nullptr},
        {"clockwise",
         {{0, 0, 0}, {0, 1200, 0}, {400, 1200, 0}, {400, 0, 0}},
         "Parcel clockwise: the clockwise outline was taken counter-clockwise"},
        {"repeated vertices",
         {{0, 0, 0}, {400, 0, 0}, {400, 0, 0}, {400, 1200, 0}, {0, 1200, 0}, {0, 0, 0}, {0, 0, 0}},
         "Parcel repeated vertices: repeated vertices left out: 2"},
        {"another start", {{400, 1200, 0}, {0, 1200, 0}, {0, 0, 0}, {400, 0, 0}}, nullptr},
    };
    for (const Case& c : cases) {
        const int sc = parcelScenario(c.what, c.outline);
        smallRanges(sc);
        const QString stored = vertices(sc);
        const auto result = run(sc);
        ASSERT_EQ(result.end, kelb::CalibrationEnd::Completed)
            << c.what << ": " << result.message.toStdString();
        // The ratio is 1 because both sides are parcels and divide by n - 1 alike.
        expectSameValues(values(sc), expected, 1.0, c.what);
        EXPECT_EQ(vertices(sc), stored) << c.what;
        if (c.line) {
            EXPECT_TRUE(recorder.lines.contains(c.line))
                << c.what << ": " << recorder.lines.join('\n').toStdString();
        }
    }
}

TEST_F(PolyCalibrationDbTest, VerboseAndDebugLinesFollowEverySet) {
    const int sc = parcelScenario("LOG", kRectangle);
    smallRanges(sc);
    kelb::FinalCalibrationOptions options;
    options.verbose = true;
    options.debug = true;
    recorder.setWantsDebug(true);
    ASSERT_EQ(run(sc, options).end, kelb::CalibrationEnd::Completed);
    const QStringList& statements = recorder.debugLines;
    const QStringList& l = recorder.lines;
    // The values are logged as scaled whole numbers: the offset 10 of the first set appears as
    // 1000.
    const qsizetype at = l.indexOf("Iteration: 1. Edge Effect Update: New edge effect = 1000");
    ASSERT_GE(at, 0) << l.mid(0, 20).join('\n').toStdString();
    EXPECT_EQ(l.value(at + 1), "UpdatePolyEdgeEffect");
    EXPECT_EQ(l.value(at + 2), "updated xi = 10"); // the first vertex moved in by the offset
    EXPECT_EQ(l.value(at + 3), "updated yi = 10");
    // The last of the 27 sets holds the upper end of each range: TANB 2.1 times 1000, SMAX 62
    // times 1000 and offset 30 times 100.
    EXPECT_TRUE(l.contains("Iteration: 27. Calculation of Deformations: Tanb: 2100 Smax: 62000 Dedge: 3000"));
    EXPECT_TRUE(l.contains("Number of polygonal panels: 1"));
    EXPECT_TRUE(l.contains("Number of surface points: 50"));
    EXPECT_TRUE(l.contains("dEdge = 30"));
    // Each point's edges start at the set's outline, the closing vertex last: (10, 10) to (390,
    // 1190) in the first set.
    const qsizetype panel = l.indexOf("Panel PP_ID=" + QString::number(ppId));
    // indexOf gives -1 when the line is absent, and the lines below would then be taken from the
    // top of the log.
    ASSERT_GE(panel, 0);
    // Five vertices with two lines each, ten in all, so the point's result starts at panel + 11.
    EXPECT_EQ(
        l.mid(panel + 1, 10),
        (QStringList{"used xi = 10", "used yi = 10", "used xi = 390", "used yi = 10", "used xi = 390",
                     "used yi = 1190", "used xi = 10", "used yi = 1190", "used xi = 10", "used yi = 10"}));
    EXPECT_TRUE(l.value(panel + 11).startsWith("su = ")) << l.value(panel + 11).toStdString();
    // Verbose writes no count every 50 sets; the end's count is written all the same.
    EXPECT_EQ(l.last(), "Completed Iterations: 27");
    // Only the fits' statements go to the program log, not every point's row.
    EXPECT_EQ(statements.size(), 27);
    EXPECT_TRUE(statements[0].startsWith(" update STATIC_CALIB_RESULTS set  sbr_rmse = "));
}

TEST_F(PolyCalibrationDbTest, RefusalsChangeNothing) {
    const int sc = parcelScenario("REF", kRectangle);
    smallRanges(sc);
    // A completed run comes first, so that there are stored results and a calculation date which a
    // refused run could spoil.
    ASSERT_EQ(run(sc).end, kelb::CalibrationEnd::Completed);
    const QString before = results(sc);
    const QString storedVertices = vertices(sc);
    const QString stamp =
        text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc));
    // The lowest id is the first point of the line, the P1 that the message about missing
    // elevations names.
    const int spId =
        int(scalar(QStringLiteral("select min(SP_ID) from SCAT_POINTS where SP_SC_ID = %1").arg(sc)));
    // Works on the parcel in ppId. The condition goes into the statement as SQL text, so "1 = 1"
    // reaches all of its vertices.
    const auto setVertices = [&](const QString& set, const QString& condition) {
        exec(QStringLiteral("update POLY_PANEL_POINTS set %1 where PPP_PP_ID = %2 and %3")
                 .arg(set)
                 .arg(ppId)
                 .arg(condition));
    };
    // Writes X, Y and Z back by vertex order, which counts from 1, so it undoes any of the vertex
    // changes below.
    const auto restoreVertices = [&] {
        int order = 1;
        for (const auto& v : kRectangle)
            exec(QStringLiteral(
                     "update POLY_PANEL_POINTS set PPP_X = %1, PPP_Y = %2, PPP_Z = %3 where PPP_PP_ID = "
                     "%4 and PPP_ORDER = %5")
                     .arg(v[0])
                     .arg(v[1])
                     .arg(v[2])
                     .arg(ppId)
                     .arg(order++));
    };
    // A template: arg() returns a new string and leaves this one as it is, so each case can fill
    // it again.
    const QString parcel = QStringLiteral("update POLY_PANELS set %1 where PP_ID = %2");
    // Each case breaks one thing and must put back exactly that, because all cases share the one
    // scenario. The message is compared in full, so any change of wording has to be made here too.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
        QString message;
    };
    // The first case moves vertices 3 and 4 onto the first, leaving two distinct ones. The second
    // gives four different vertices at x = 100, 200, 300 and 400 on one line, which enclose no
    // area and are refused with the same text.
    const std::vector<Case> cases{
        {"two distinct vertices", [&] { setVertices("PPP_X = 0, PPP_Y = 0", "PPP_ORDER >= 3"); },
         restoreVertices,
         "Parcel REF has fewer than three distinct vertices: enter a closed outline of at least three "
         "vertices, "
         "then run the calibration again."},
        {"collinear vertices", [&] { setVertices("PPP_X = 100 * PPP_ORDER, PPP_Y = 0", "1 = 1"); },
         restoreVertices,
         "Parcel REF has fewer than three distinct vertices: enter a closed outline of at least three "
         "vertices, "
         "then run the calibration again."},
        {"a vertex above the points",
         [&] {
             // The option is switched together with the vertex's elevation, and the undo has to
             // reset both. The message lists ten points and counts the other 40 of the 50.
             exec(parcel.arg("PP_ELEVATION_AVG_OPT = 0").arg(ppId));
             setVertices("PPP_Z = 400", "PPP_ORDER = 2");
         },
         [&] {
             exec(parcel.arg("PP_ELEVATION_AVG_OPT = 1").arg(ppId));
             restoreVertices();
         },
         "Point elevations less than parcel elevations. Check your input. Calculations can not continue.\n"
         "Points at or below the parcel's seam: P1, P2, P3, P4, P5, P6, P7, P8, P9, P10 and 40 more"},
        {"TANB 0", [&] { setRange(sc, "TANB", 0, 0.2, 0.1); }, [&] { setRange(sc, "TANB", 1.9, 2.1, 0.1); },
         "Tanb <= 0. Operation aborted"},
        {"no strain coefficient", [&] { exec(parcel.arg("PP_BS_STRAIN = 0").arg(ppId)); },
         [&] { exec(parcel.arg("PP_BS_STRAIN = 0.3").arg(ppId)); },
         "Strain Coefficient < 0. Operation aborted"},
        {"two parcels", [&] { addParcel(sc, "PP2", kRectangle); },
         [&] {
             // The id is looked up by code because the change does not keep what addParcel()
             // returns; ppId still means the first parcel, as the other cases need.
             const int second = int(scalar(
                 QStringLiteral("select PP_ID from POLY_PANELS where PP_CODE = 'PP2' and PP_SC_ID = %1")
                     .arg(sc)));
             // The vertices go first, as they refer to the parcel by its id.
             exec(QStringLiteral("delete from POLY_PANEL_POINTS where PPP_PP_ID = %1").arg(second));
             exec(QStringLiteral("delete from POLY_PANELS where PP_ID = %1").arg(second));
         },
         "Only one polygonal parcel is allowed in the calibration process"},
        {"reversed range", [&] { setRange(sc, "DEDGE_AVG", 30, 10, 10); },
         [&] { setRange(sc, "DEDGE_AVG", 10, 30, 10); },
         "Minimum Edge Effect should be less than Maximum Edge Effect"},
        {"no elevation",
         [&] { exec(QStringLiteral("update SCAT_POINTS set SP_Z = null where SP_ID = %1").arg(spId)); },
         [&] { exec(QStringLiteral("update SCAT_POINTS set SP_Z = 400 where SP_ID = %1").arg(spId)); },
         "These points have no elevation: P1. Enter their elevations or make them inactive, then run the "
         "calibration again."},
        {"no points",
         [&] {
             exec(QStringLiteral("update SCAT_POINTS set SP_ACTIVE_OPT = 0 where SP_SC_ID = %1").arg(sc));
         },
         [&] {
             exec(QStringLiteral("update SCAT_POINTS set SP_ACTIVE_OPT = 1 where SP_SC_ID = %1").arg(sc));
         },
         "Scenario REF has no active scattered points to calibrate against."},
    };
    for (const Case& c : cases) {
        c.change();
        // Taken after the change, since some cases alter the vertices themselves; what is tested
        // is that the refused run leaves them as it found them.
        const QString changedVertices = vertices(sc);
        const auto result = run(sc);
        // EXPECT and not ASSERT from here on: a failing case must still reach its undo, or the
        // following ones would start from a broken scenario.
        EXPECT_EQ(result.end, kelb::CalibrationEnd::Refused) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        EXPECT_EQ(results(sc), before) << c.what;
        EXPECT_EQ(vertices(sc), changedVertices) << c.what;
        c.undo();
    }
    // Shows that the undo steps brought the original outline back, and below that no refused run
    // touched the date of the last calculation.
    EXPECT_EQ(vertices(sc), storedVertices);
    EXPECT_EQ(text(QStringLiteral("select SC_DATE_CALC_CAL_LAST from SCENARIOS where SC_ID = %1").arg(sc)),
              stamp);
}

// The in-memory model without a database.
kelb::PolyCalibrationModel model(const std::vector<std::array<double, 2>>& points, int parcelOption = 0) {
    kelb::FinalCalibrationInput in;
    in.SC_CODE = "M";
    in.SC_MINE_PLAN_OPT = 1;
    in.SC_PRED_POINTS_OPT = 1;
    in.settings.SC_SB_CALIB_OPT = 0;
    // Three parameters with three values each: TANB 1.5, 2.0, 2.5, SMAX 40, 60, 80 and slope
    // coefficient 0.2, 0.4, 0.6, hence 27 sets.
    auto& tanb = in.settings.range(kelb::CalibrationParameter::Tanb);
    tanb = {true, 1.5, 2.5, 0.5};
    auto& smax = in.settings.range(kelb::CalibrationParameter::Smax);
    smax = {true, 40, 80, 20};
    auto& sc = in.settings.range(kelb::CalibrationParameter::SlopeCoeff);
    sc = {true, 0.2, 0.6, 0.2};
    int id = 0;
    for (const auto& p : points) {
        kelb::CalibrationPoint c;
        c.SP_ID = ++id;
        c.SP_CODE = QStringLiteral("P%1").arg(id);
        c.SP_X = p[0];
        c.SP_Y = p[1];
        c.SP_Z = 300;
        // Odd ids get 1 and even ids 0, so one model holds points with both values of the option;
        // the aspect angle differs from point to point as well.
        c.SP_SLOPE_CORR_OPT = id % 2;
        c.SP_SLOPE_ANGLE = 20;
        c.SP_SLOPE_ASPECT_ANGLE = 30 * id;
        // Arbitrary values from -0.99 upwards. They need not fit any set, because these tests
        // check the arithmetic and not which set is best.
        c.SP_SU_MEASURED = -1.0 + 0.01 * id;
        in.points.push_back(c);
    }
    kelb::ParcelInput parcel;
    parcel.PP_ID = 7;
    parcel.PP_CODE = "W";
    parcel.PP_TANB = 2;
    parcel.PP_SUBS_FACTOR = 60;
    parcel.PP_EDGE_EFFECT_AVERAGE = 15;
    parcel.PP_SLOPE_COEFF = 0.4;
    parcel.PP_EXTR_THICKNESS = 3;
    parcel.PP_BS_STRAIN = 0.3;
    parcel.PP_ELEVATION_AVG_OPT = 1;
    parcel.PP_PARCEL_OPT = parcelOption;
    // A skewed outline about ten kilometres across, so that a point near its middle is far from
    // every edge.
    for (const auto& v :
         std::vector<std::array<double, 2>>{{-5000, -5000}, {5000, -5000}, {6000, 4000}, {-4000, 5000}}) {
        kelb::ParcelVertex x;
        x.PPP_X = v[0];
        x.PPP_Y = v[1];
        parcel.vertices.push_back(x);
    }
    // The result is either a refusal text or the model. On a refusal the text is recorded as a
    // failure, and std::get then throws, so no test goes on with a missing model.
    auto prepared = kelb::preparePolyCalibration(in, {parcel});
    if (auto* message = std::get_if<QString>(&prepared))
        ADD_FAILURE() << message->toStdString();
    return std::get<kelb::PolyCalibrationModel>(prepared);
}

TEST(PolyCalibrationModel, TheSharedSweepGivesEverySetsOwnValues) {
    // Both values of the parcel option have to give the same full subsidence in the middle.
    for (int option : {0, 1}) {
        // Points at different places: two well inside, one about 650 from the right edge, one 200
        // inside the lower edge, and (-200, 4950) outside, as the upper edge lies near y = 4620
        // there.
        const auto m = model({{0, 0}, {4900, 0}, {-200, 4950}, {300, -4800}, {1000, 1000}}, option);
        const qint64 sets = m.grid.setCount();
        ASSERT_EQ(sets, 3 * 3 * 3); // the unvaried edge offset runs once
        const std::size_t count = m.x.size();
        // One flat array, set after set: point i of set k is at k x count + i.
        std::vector<kelb::StoredCalibrationPoint> all(std::size_t(sets) * count);
        std::vector<std::optional<kelb::FitMeasures>> fits(static_cast<std::size_t>(sets));
        kelb::evaluatePolyCalibrationSets(m, 0, sets, all, fits, 3);
        for (qint64 k = 0; k < sets; ++k) {
            std::vector<kelb::StoredCalibrationPoint> one(count);
            std::optional<kelb::FitMeasures> fit;
            // The same set evaluated on its own is the reference for the sweep.
            kelb::evaluatePolyCalibrationSet(m, k, one, fit);
            ASSERT_TRUE(fit && fits[std::size_t(k)]);
            // Compared without a tolerance: sharing work between sets must not change even the
            // last bit of a result.
            EXPECT_EQ(fit->RMSE, fits[std::size_t(k)]->RMSE) << k;
            EXPECT_EQ(fit->RRMSE, fits[std::size_t(k)]->RRMSE) << k;
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(one[i].SU, all[std::size_t(k) * count + i].SU) << k;
                EXPECT_EQ(one[i].VX_SLOPE, all[std::size_t(k) * count + i].VX_SLOPE) << k;
                EXPECT_EQ(one[i].EM, all[std::size_t(k) * count + i].EM) << k;
            }
            // Deep inside the parcel, far from its edges, the whole subsidence: thickness x SMAX,
            // downwards for a pillar too (every parcel is calibrated as extracted).
            const auto v = m.grid.valuesOf(k, m.unvaried);
            // Point 4 is (1000, 1000). With thickness 3, SMAX 40 gives -1.2, 60 gives -1.8 and 80
            // gives -2.4, whatever TANB and the slope coefficient are.
            EXPECT_NEAR(one[4].SU, -3.0 * v[std::size_t(kelb::CalibrationParameter::Smax)] / 100.0, 1e-4);
            // RMSE over n - 1: five points, four degrees of freedom.
            double q = 0;
            for (std::size_t i = 0; i < count; ++i)
                q += std::pow(m.measuredFit[i] - one[i].SU, 2);
            EXPECT_NEAR(fit->RMSE, std::sqrt(q / 4.0), 1e-4);
        }
    }
}

TEST(PolyCalibrationModel, OnePointHasNoFit) {
    const auto m = model({{0, 0}});
    std::vector<kelb::StoredCalibrationPoint> one(1);
    // Starts out filled, so the check below proves that the evaluation emptied it.
    std::optional<kelb::FitMeasures> fit = kelb::FitMeasures{};
    kelb::evaluatePolyCalibrationSet(m, 0, one, fit);
    EXPECT_FALSE(fit); // nothing to compare over n - 1 = 0: stored NULL, listed last
    // The subsidence is still calculated without a fit. Set 0 has the lowest SMAX, 40, so 3 x 40 /
    // 100 = 1.2 downwards.
    EXPECT_NEAR(one[0].SU, -3.0 * 40 / 100.0, 1e-4);
}

} // namespace
