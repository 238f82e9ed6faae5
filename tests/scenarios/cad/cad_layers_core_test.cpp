// The base map's layer tools and the imports from a layer of an ezdxf-made map: codes, orders and
// counts with and without overwrite, parcels closed and turned counter-clockwise, exact layer
// names, and the refusals and failures that leave the scenario as it was.
#include "scenarios/cad/cad_layers_core.h"

#include "platform/cad/dxf_reader.h"
#include "platform/db/run_transaction.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/recording_feedback.h"
#include "tests/platform/cad/ezdxf_fixture.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

namespace cl = kelb::cad_layers;

class CadLayersTest : public kelb::test::FinalRunTest {
protected:
    void SetUp() override {
        FinalRunTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!kelb::test::cad::ezdxfAvailable())
            GTEST_SKIP() << "python3-ezdxf is not installed";
        ASSERT_TRUE(files.isValid());
        map =
            plat::cad::readDxfFile(kelb::test::cad::makeEzdxfFixture("layer_imports", files.path())).drawing;
        sc = addScenario("S1", 0, 0);
    }

    int count(const QString& sql) { return rows(sql.arg(sc))[0][0].toInt(); }

    QTemporaryDir files;
    plat::cad::Drawing map;
    int sc = 0;
};

TEST_F(CadLayersTest, ParcelsFromALayerAreNumberedClosedAndCounterClockwise) {
    // An existing parcel: without overwrite the numbering goes on from the count, whatever its code.
    addParcel(sc, "Mine", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    QStringList skippedLines;
    const auto outlines = cl::parcelOutlines(map, "Plan", [&](const QString& l) { skippedLines << l; });
    ASSERT_EQ(outlines.size(), 3u); // the 2-point line is left out, the open 3-point outline taken
    EXPECT_EQ(skippedLines.size(), 1);
    kelb::test::RecordingFeedback lines;
    const cl::ImportResult r = cl::importParcels(db(), {sc, "S1"}, outlines, false, &lines);
    const QStringList& log = lines.lines;
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(log, QStringList({"Total Panels Imported: 3"}));
    const auto parcels =
        rows(QStringLiteral("select PP_CODE, PP_DESCR, PP_ACTIVE_OPT, PP_ELEVATION, PP_ID from "
                            "POLY_PANELS where PP_SC_ID = %1 order by PP_CODE")
                 .arg(sc));
    ASSERT_EQ(parcels.size(), 4u);
    EXPECT_EQ(parcels[0][0], "Mine");
    EXPECT_EQ(parcels[1][0], "Parcel 002");
    EXPECT_EQ(parcels[1][1], "Parcel 002 Description");
    EXPECT_EQ(parcels[1][2].toInt(), 1);
    EXPECT_EQ(parcels[1][3].toDouble(), 310.5); // the average of its vertices
    EXPECT_EQ(parcels[2][0], "Parcel 003");
    EXPECT_EQ(parcels[2][3].toDouble(), 303);
    EXPECT_EQ(parcels[3][0], "Parcel 004");
    // Each is closed with the exact first vertex and runs counter-clockwise; the clockwise one was
    // turned round.
    for (int i : {1, 2, 3}) {
        SCOPED_TRACE(parcels[std::size_t(i)][0].toString().toStdString());
        const auto v =
            rows(QStringLiteral("select PPP_X, PPP_Y, PPP_Z from POLY_PANEL_POINTS where PPP_PP_ID = "
                                "%1 order by PPP_ORDER")
                     .arg(parcels[std::size_t(i)][4].toInt()));
        ASSERT_GE(v.size(), 4u);
        EXPECT_EQ(v.front(), v.back());
        double twiceArea = 0;
        for (std::size_t k = 0; k + 1 < v.size(); ++k)
            twiceArea += (v[k][0].toDouble() - 512000) * (v[k + 1][1].toDouble() - 5410000) -
                         (v[k + 1][0].toDouble() - 512000) * (v[k][1].toDouble() - 5410000);
        EXPECT_GT(twiceArea, 0);
    }
    EXPECT_EQ(count("select count(*) from POLY_PANEL_POINTS where PPP_PP_ID = (select PP_ID from POLY_PANELS "
                    "where PP_SC_ID = %1 and PP_CODE = 'Parcel 002')"),
              5);
    EXPECT_EQ(count("select SC_MINE_PLAN_OPT from SCENARIOS where SC_ID = %1"), 1);
    EXPECT_EQ(count("select SC_PP_COUNT from SCENARIOS where SC_ID = %1"), 4);

    // With overwrite the numbering starts again and the old parcels and vertices are gone.
    cl::importParcels(db(), {sc, "S1"}, cl::parcelOutlines(map, "plan"), true);
    const auto again = rows(QStringLiteral("select PP_CODE from POLY_PANELS where PP_SC_ID = %1").arg(sc));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0][0], "Parcel 001");
    EXPECT_EQ(count("select count(*) from POLY_PANEL_POINTS where PPP_SC_ID = %1"), 5);
}

TEST_F(CadLayersTest, PointsFromContoursAndPointEntities) {
    QStringList log;
    const auto contour = cl::contourPoints(map, "Contours", [&](const QString& l) { log << l; });
    EXPECT_EQ(log, QStringList({"Polyline points: 3", "LWPolyline points: 2"}));
    ASSERT_EQ(contour.size(), 5u);
    addPoint(sc, "Old", 0, 0, 0.0, 1);
    exec(QStringLiteral("update SCENARIOS set SC_PRED_POINTS_OPT = 2 where SC_ID = %1").arg(sc));
    cl::importPoints(db(), {sc, "S1"}, contour, true);
    const auto points = rows(
        QStringLiteral(
            "select SP_CODE, SP_ORDER, SP_X, SP_Z from SCAT_POINTS where SP_SC_ID = %1 order by SP_ORDER")
            .arg(sc));
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0][0], "Point 0000001");
    EXPECT_EQ(points[4][0], "Point 0000005");
    EXPECT_EQ(points[4][1].toInt(), 5);
    EXPECT_EQ(points[1][2].toDouble(), 512010.0);
    EXPECT_EQ(points[4][3].toDouble(), 405.0);
    EXPECT_EQ(count("select SC_SP_COUNT from SCENARIOS where SC_ID = %1"), 5);
    // Points with a surface grid keep their grid.
    EXPECT_EQ(count("select SC_PRED_POINTS_OPT from SCENARIOS where SC_ID = %1"), 2);

    // Without overwrite the point entities continue the numbering; the circle on their layer is
    // not a point.
    QStringList progress;
    const auto survey = cl::pointEntities(map, "Survey", [&](const QString& l) { progress << l; });
    ASSERT_EQ(survey.size(), 3u);
    EXPECT_EQ(progress, QStringList({"Processed 0 entities; imported 0 points"}));
    exec(QStringLiteral("update SCENARIOS set SC_PRED_POINTS_OPT = 0 where SC_ID = %1").arg(sc));
    const cl::ImportResult r = cl::importPoints(db(), {sc, "S1"}, survey, false);
    EXPECT_EQ(r.total, 8);
    EXPECT_EQ(count("select count(*) from SCAT_POINTS where SP_SC_ID = %1 and SP_CODE = 'Point 0000008' and "
                    "SP_ORDER = 8 and SP_Z = 392"),
              1);
    EXPECT_EQ(count("select SC_PRED_POINTS_OPT from SCENARIOS where SC_ID = %1"), 1);
    EXPECT_EQ(count("select SC_SP_COUNT from SCENARIOS where SC_ID = %1"), 8);
}

TEST_F(CadLayersTest, TheTotalsLineCountsWhatTheImportMadeWhereverTheNumberingGoesOn) {
    // The scenario holds two parcels and five points before each import.
    struct Case {
        const char* what;
        bool points;
        bool overwrite;
        const char* layer;
        const char* total;
    };
    const Case cases[] = {
        {"one parcel after two", false, false, "plan", "Total Panels Imported: 1"},
        {"three parcels over two", false, true, "Plan", "Total Panels Imported: 3"},
        {"three points after five", true, false, "Survey", "Total Points Imported: 3"},
        {"five contour points over five", true, true, "Contours", "Total Points Imported: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int s = addScenario(c.what, 0, 0);
        for (int k = 1; k <= 2; ++k)
            addParcel(s, QStringLiteral("Mine %1").arg(k), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
        for (int k = 1; k <= 5; ++k)
            addPoint(s, QStringLiteral("Old %1").arg(k), k, 0, 0.0, k);
        kelb::test::RecordingFeedback lines;
        if (c.points)
            cl::importPoints(db(), {s, c.what},
                             QString(c.layer) == "Survey" ? cl::pointEntities(map, c.layer)
                                                          : cl::contourPoints(map, c.layer),
                             c.overwrite, &lines);
        else
            cl::importParcels(db(), {s, c.what}, cl::parcelOutlines(map, c.layer), c.overwrite, &lines);
        EXPECT_EQ(lines.lines, QStringList{c.total});
    }
}

TEST_F(CadLayersTest, NothingUsableOnTheLayerOrAFailedWriteLeavesTheScenarioAsItWas) {
    addParcel(sc, "Mine", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    addPoint(sc, "Old", 0, 0, 0.0, 1);
    const QString before = dump();
    // Names compare exactly: "plan" is not "Plan", "PLAN" is no layer.
    EXPECT_EQ(cl::parcelOutlines(map, "PLAN").size(), 0u);
    EXPECT_EQ(cl::pointEntities(map, "plan").size(), 0u);
    EXPECT_THROW(cl::importParcels(db(), {sc, "S1"}, cl::parcelOutlines(map, "Empty"), true), plat::Error);
    EXPECT_THROW(cl::importPoints(db(), {sc, "S1"}, cl::pointEntities(map, "Empty"), true), plat::Error);
    EXPECT_THROW(cl::importPoints(db(), {sc, "S1"}, {{0, std::nan(""), 0}}, true), plat::Error);
    // A scenario another user deleted meanwhile: the overwrite's deletes are rolled back too.
    EXPECT_THROW(cl::importParcels(db(), {sc + 1000, "gone"}, cl::parcelOutlines(map, "Plan"), true),
                 plat::db::ConcurrentChangeError);
    EXPECT_EQ(dump(), before);
}

TEST_F(CadLayersTest, LayerToolsShowHideAndMoveOpenPolylinesAside) {
    kelb::test::RecordingFeedback lines;
    const int moved = cl::MoveOpenPolylines(map, &lines);
    const QStringList& log = lines.lines;
    // Open: the 2-point and the 3-point outline on "Plan", two contours, two on "Mixed".
    EXPECT_EQ(moved, 6);
    EXPECT_EQ(log.last(), "Moved Entities: 6");
    EXPECT_TRUE(log.first().startsWith("Number of Layers: "));
    auto on = [&](const char* layer) { return int(map.entitiesOnLayer(map.findLayer(layer)).size()); };
    EXPECT_EQ(on("_KELB_Open_LWPolyLines"), 3);
    EXPECT_EQ(on("_KELB_Open_PolyLines"), 3);
    EXPECT_EQ(on("Mixed"), 1);
    // A mine-plan import of the layer now finds only the closed ones.
    EXPECT_EQ(cl::parcelOutlines(map, "Plan").size(), 2u);

    cl::showOnlyLayer0(map);
    for (const plat::cad::Layer& l : map.layers())
        EXPECT_EQ(l.isShown(), l.name == "0") << l.name.toStdString();
    cl::showAllLayers(map);
    for (const plat::cad::Layer& l : map.layers())
        EXPECT_TRUE(l.isShown()) << l.name.toStdString();
    EXPECT_EQ(cl::layerNames(map).mid(0, 3), QStringList({"0", "Defpoints", "Plan"}));
    EXPECT_EQ(cl::parcelCode(12), "Parcel 012");
    EXPECT_EQ(cl::pointCode(12), "Point 0000012");
}

} // namespace
