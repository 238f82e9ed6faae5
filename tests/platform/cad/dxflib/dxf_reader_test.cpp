// Tests of the DXF reader: files written by ezdxf read back as ezdxf sees them, and damaged or
// hostile files give a clear error or a skipped entity, never a crash or a half-read drawing.
#include "platform/cad/dxf_reader.h"

#include "platform/cad/cad_file.h"
#include "platform/cad/dxf_writer.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "tests/platform/cad/ezdxf_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace plat::cad;
using kelb::test::cad::describe;
using kelb::test::cad::describeWithEzdxf;
using kelb::test::cad::differences;

namespace {

// A DXF file of only an ENTITIES section holding `entities` (group lines, LF-terminated).
QByteArray entitiesFile(const QByteArray& entities) {
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

// A feedback that keeps its lines and can stand cancelled from the start.
class RecordingFeedback : public plat::Feedback {
public:
    QStringList lines;

protected:
    void onInfo(const QString& line) override { lines << line; }
};

// The message of the error of kind E that \p read ends in; a read that ends well fails the test.
template <class E = plat::Error> QString refusalOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const E& e) {
        return e.message();
    }
    ADD_FAILURE() << "read";
    return {};
}

bool anyContains(const QStringList& lines, const QString& part) {
    for (const QString& l : lines)
        if (l.contains(part))
            return true;
    return false;
}

class DxfReaderEzdxf : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(DxfReaderEzdxf, ReadsLayersAndEntitiesAsEzdxfSeesThem) {
    if (!kelb::test::cad::ezdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    QTemporaryDir dir;
    const QString path = kelb::test::cad::makeEzdxfFixture(GetParam(), dir.path());
    const QJsonObject expected = describeWithEzdxf(path);
    ASSERT_FALSE(expected.isEmpty());

    RecordingFeedback feedback;
    const DxfReadResult result = readDxfFile(path, &feedback);
    const QJsonObject actual = describe(result.drawing);
    const QStringList layerDiffs = differences(expected["layers"], actual["layers"], "layers");
    EXPECT_TRUE(layerDiffs.isEmpty()) << layerDiffs.join('\n').toStdString();
    const QStringList entityDiffs = differences(expected["entities"], actual["entities"], "entities");
    EXPECT_TRUE(entityDiffs.isEmpty()) << entityDiffs.join('\n').toStdString();

    // What the model does not hold is left out, one warning per kind, and counted.
    int skipped = expected["paperspace"].toInt();
    const QJsonObject kinds = expected["skipped"].toObject();
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        const int count = it.value().toInt();
        skipped += count;
        EXPECT_TRUE(
            anyContains(result.warnings, QStringLiteral("Skipped %1 %2 entit").arg(count).arg(it.key())))
            << it.key().toStdString() << "\n"
            << result.warnings.join('\n').toStdString();
    }
    if (expected["paperspace"].toInt() > 0) {
        EXPECT_TRUE(anyContains(result.warnings, "paper-space")) << result.warnings.join('\n').toStdString();
    }
    EXPECT_EQ(result.skippedEntities, skipped);
    EXPECT_EQ(feedback.lines, result.warnings);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfReaderEzdxf,
                         ::testing::Values("kinds_r2000", "kinds_r12", "kinds_r2018", "cp1251"));

TEST(DxfReader, DecodesStringsInTheFilesEncoding) {
    if (!kelb::test::cad::ezdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    QTemporaryDir dir;
    const DxfReadResult utf8 = readDxfFile(kelb::test::cad::makeEzdxfFixture("kinds_r2018", dir.path()));
    EXPECT_EQ(utf8.encoding, "UTF-8");
    EXPECT_GE(utf8.drawing.findLayer(QString::fromUtf8("Пласт 1")), 0);
    const DxfReadResult cyrillic = readDxfFile(kelb::test::cad::makeEzdxfFixture("cp1251", dir.path()));
    EXPECT_EQ(cyrillic.encoding, "ANSI_1251");
    EXPECT_GE(cyrillic.drawing.findLayer(QString::fromUtf8("Пласт")), 0);
}

TEST(DxfReader, KeepsTheTypeClosedFlagAndVerticesThatLayerImportsUse) {
    // A layer with two closed polylines of 4 points, one open of 2, and points: what the mine-plan,
    // contour and point imports walk, in file order.
    const QByteArray file =
        entitiesFile("  0\nLWPOLYLINE\n  8\nPlan\n 90\n4\n 70\n1\n 10\n0\n 20\n0\n 10\n10\n 20\n0\n 10\n10\n "
                     "20\n10\n 10\n0\n 20\n10\n"
                     "  0\nPOLYLINE\n  8\nPlan\n 66\n1\n 70\n9\n"
                     "  0\nVERTEX\n  8\nPlan\n 10\n20\n 20\n0\n 30\n101.5\n  0\nVERTEX\n  8\nPlan\n 10\n30\n "
                     "20\n0\n 30\n102\n"
                     "  0\nVERTEX\n  8\nPlan\n 10\n30\n 20\n10\n 30\n103\n  0\nVERTEX\n  8\nPlan\n 10\n20\n "
                     "20\n10\n 30\n104\n"
                     "  0\nSEQEND\n  8\nPlan\n"
                     "  0\nLWPOLYLINE\n  8\nPlan\n 90\n2\n 70\n0\n 10\n5\n 20\n5\n 10\n6\n 20\n6\n"
                     "  0\nPOINT\n  8\nplan\n 10\n1.25\n 20\n2.5\n 30\n-3.75\n");
    const Drawing d = readDxf(file, "plan.dxf").drawing;
    const int plan = d.findLayer("Plan");
    ASSERT_GE(plan, 0);
    ASSERT_GE(d.findLayer("plan"), 0) << "layer names differing in case are two layers";
    const std::vector<int> onPlan = d.entitiesOnLayer(plan);
    ASSERT_EQ(onPlan.size(), 3u);
    const Entity& lw = d.entity(onPlan[0]);
    const Entity& poly = d.entity(onPlan[1]);
    const Entity& open = d.entity(onPlan[2]);
    EXPECT_EQ(lw.typeName(), "LWPOLYLINE");
    EXPECT_TRUE(lw.polyline()->closed);
    EXPECT_EQ(lw.polyline()->vertices.size(), 4u);
    EXPECT_EQ(poly.typeName(), "POLYLINE");
    EXPECT_TRUE(poly.polyline()->closed);
    ASSERT_EQ(poly.polyline()->vertices.size(), 4u);
    EXPECT_EQ(poly.polyline()->vertices[0].z, 101.5);
    EXPECT_EQ(poly.polyline()->vertices[3].z, 104);
    EXPECT_FALSE(open.polyline()->closed);
    const Entity& point = d.entity(d.entitiesOnLayer(d.findLayer("plan")).at(0));
    EXPECT_EQ(point.typeName(), "POINT");
    EXPECT_EQ(point.point()->position, (Point3{1.25, 2.5, -3.75}));
}

TEST(DxfReader, LayerTableGivesOrderFlagsAndColours) {
    const QByteArray file = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n4\n"
                            "  0\nLAYER\n  2\nZulu\n 70\n0\n 62\n1\n  6\nCONTINUOUS\n"
                            "  0\nLAYER\n  2\nAlpha\n 70\n1\n 62\n-3\n  6\nCONTINUOUS\n"
                            "  0\nLAYER\n  2\nZulu\n 70\n1\n 62\n5\n"
                            "  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n"
                            "  0\nENDTAB\n  0\nENDSEC\n"
                            "  0\nSECTION\n  2\nENTITIES\n"
                            "  0\nCIRCLE\n  8\nUnlisted\n 10\n0\n 20\n0\n 40\n1\n"
                            "  0\nENDSEC\n  0\nEOF\n";
    const DxfReadResult r = readDxf(file, "t.dxf");
    const Drawing& d = r.drawing;
    ASSERT_EQ(d.layerCount(), 4);
    EXPECT_EQ(d.layer(0).name, "Zulu");
    EXPECT_EQ(d.layer(1).name, "Alpha");
    EXPECT_EQ(d.layer(2).name, "0");
    EXPECT_TRUE(d.layer(1).frozen);
    EXPECT_FALSE(d.layer(1).visible) << "a negative colour marks a layer that is off";
    EXPECT_EQ(d.layer(1).color, Color::fromIndex(3));
    EXPECT_EQ(d.layer(0).color, Color::fromIndex(1)) << "the first entry of a repeated layer holds";
    EXPECT_FALSE(d.layer(0).frozen);
    EXPECT_EQ(d.layer(3).name, "Unlisted") << "a layer that entities use is added after the table's";
    EXPECT_TRUE(anyContains(r.warnings, "\"Zulu\" more than once"));
}

TEST(DxfReader, SkipsWhatItCannotUseWithOneWarningPerCause) {
    struct Case {
        const char* what;
        QByteArray entities;
        const char* warning;
    };
    const Case cases[] = {
        {"unknown kind", "  0\nWIDGET\n  8\n0\n 10\n1\n", "Skipped 1 WIDGET entity (the first at line 5)"},
        {"block reference", "  0\nINSERT\n  2\nB\n 10\n1\n 20\n1\n", "Skipped 1 INSERT entity"},
        {"coordinate beyond range", "  0\nPOINT\n 10\n1e300\n 20\n0\n",
         "coordinates or sizes are not usable"},
        {"circle without radius", "  0\nCIRCLE\n 10\n1\n 20\n1\n 40\n0\n",
         "not usable (the first at line 5)"},
        {"vertex outside a polyline", "  0\nVERTEX\n 10\n1\n 20\n1\n", "Skipped 1 VERTEX entity"},
        {"paper space", "  0\nLINE\n 67\n1\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n", "1 paper-space entities"},
        {"polyface mesh",
         "  0\nPOLYLINE\n 66\n1\n 70\n64\n  0\nVERTEX\n 10\n0\n 20\n0\n 70\n192\n  0\nVERTEX\n 70\n128\n "
         "71\n1\n"
         "  0\nSEQEND\n",
         "Skipped 1 POLYLINE (mesh) entity"},
        {"hatch arc edge without its direction",
         "  0\nHATCH\n  2\nSOLID\n 70\n1\n 91\n1\n 92\n1\n 93\n1\n 72\n2\n 10\n0\n 20\n0\n 40\n1\n 50\n0\n "
         "51\n90\n"
         " 97\n0\n 75\n0\n 76\n1\n 98\n0\n",
         "not usable (the first at line 5)"},
        {"hatch with fewer edges than it declares",
         "  0\nHATCH\n  2\nSOLID\n 70\n1\n 91\n1\n 92\n1\n 93\n3\n 72\n1\n 10\n0\n 20\n0\n 11\n1\n 21\n0\n"
         " 97\n0\n 75\n0\n 76\n1\n 98\n0\n",
         "not usable (the first at line 5)"},
        {"over-long text", "  0\nTEXT\n 10\n0\n 20\n0\n 40\n1\n  1\n" + QByteArray(5000, 'x') + "\n",
         "Shortened 1 values longer than 1000 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good line after the bad entity: the rest of the file is read all the same.
        const DxfReadResult r =
            readDxf(entitiesFile(c.entities + "  0\nLINE\n 10\n0\n 20\n0\n 11\n5\n 21\n5\n"), "x.dxf");
        EXPECT_TRUE(anyContains(r.warnings, c.warning)) << r.warnings.join('\n').toStdString();
        ASSERT_GE(r.drawing.entityCount(), 1);
        EXPECT_EQ(r.drawing.entities().back().typeName(), "LINE");
    }
}

TEST(DxfReader, TakesPolylineWidthsBulgesAndVertexCountFromTheData) {
    // The vertex count says 1 (dxflib would keep one vertex), the constant width applies to the
    // vertices without their own widths, and a spline frame's control point is not on the line.
    const QByteArray file =
        entitiesFile("  0\nLWPOLYLINE\n 90\n1\n 70\n0\n 43\n0.5\n 38\n12.5\n 10\n0\n 20\n0\n 42\n1\n "
                     "10\n10\n 20\n0\n 40\n2\n 41\n3\n"
                     " 10\n20\n 20\n0\n"
                     "  0\nPOLYLINE\n 66\n1\n 70\n4\n 40\n0.25\n 41\n0.75\n"
                     "  0\nVERTEX\n 10\n0\n 20\n0\n 70\n16\n  0\nVERTEX\n 10\n1\n 20\n1\n 70\n8\n 41\n2\n"
                     "  0\nVERTEX\n 10\n2\n 20\n0\n 70\n8\n 42\n-0.5\n  0\nSEQEND\n");
    const Drawing d = readDxf(file, "w.dxf").drawing;
    ASSERT_EQ(d.entityCount(), 2);
    const Polyline& lw = *d.entity(0).polyline();
    ASSERT_EQ(lw.vertices.size(), 3u);
    EXPECT_EQ(lw.vertices[0], (Vertex{0, 0, 12.5, 1.0, 0.5, 0.5}));
    EXPECT_EQ(lw.vertices[1], (Vertex{10, 0, 12.5, 0.0, 2.0, 3.0}));
    EXPECT_EQ(lw.vertices[2], (Vertex{20, 0, 12.5, 0.0, 0.5, 0.5}));
    const Polyline& fit = *d.entity(1).polyline();
    ASSERT_EQ(fit.vertices.size(), 2u);
    EXPECT_EQ(fit.vertices[0], (Vertex{1, 1, 0, 0.0, 0.25, 2.0}));
    EXPECT_EQ(fit.vertices[1], (Vertex{2, 0, 0, -0.5, 0.25, 0.75}));
}

TEST(DxfReader, HatchKeepsItsDeclaredLoopsAndPatternLines) {
    // dxflib reports an empty loop before each polyline path and appends the seed points to the
    // last loop; the reader keeps the two declared loops only.
    const QByteArray file =
        entitiesFile("  0\nHATCH\n  8\nSteps\n 62\n5\n  2\nANSI31\n 70\n0\n 71\n0\n 91\n2\n"
                     " 92\n3\n 72\n1\n 73\n1\n 93\n4\n 10\n0\n 20\n0\n 42\n0\n 10\n10\n 20\n0\n 42\n0\n "
                     "10\n10\n 20\n5\n 42\n0\n"
                     " 10\n0\n 20\n5\n 42\n0\n 97\n0\n"
                     " 92\n1\n 93\n2\n 72\n1\n 10\n2\n 20\n1\n 11\n8\n 21\n1\n 72\n2\n 10\n5\n 20\n1\n "
                     "40\n3\n 50\n0\n 51\n180\n 73\n1\n 97\n0\n"
                     " 75\n1\n 76\n1\n 52\n0\n 41\n1\n 77\n0\n 78\n2\n"
                     " 53\n-45\n 43\n0\n 44\n0\n 45\n25\n 46\n25\n 79\n0\n"
                     " 53\n45\n 43\n1\n 44\n2\n 45\n-0.5\n 46\n0.5\n 79\n2\n 49\n1.5\n 49\n-0.5\n"
                     " 98\n2\n 10\n1\n 20\n1\n 10\n3\n 20\n3\n");
    const Drawing d = readDxf(file, "h.dxf").drawing;
    ASSERT_EQ(d.entityCount(), 1);
    const Hatch& h = *d.entity(0).hatch();
    EXPECT_EQ(h.patternName, "ANSI31");
    EXPECT_FALSE(h.solid);
    ASSERT_EQ(h.loops.size(), 2u);
    EXPECT_EQ(h.loops[0].flags, 1) << "the polyline-path bit is the writer's, not the loop's";
    EXPECT_EQ(h.loops[0].vertices.size(), 4u);
    // The edge path: a line from (2,1) to (8,1), then a half circle back from (8,1) to (2,1).
    ASSERT_EQ(h.loops[1].vertices.size(), 2u);
    EXPECT_EQ(h.loops[1].vertices[0].x, 2);
    EXPECT_NEAR(h.loops[1].vertices[1].x, 8, 1e-12);
    EXPECT_NEAR(h.loops[1].vertices[1].bulge, 1.0, 1e-12);
    ASSERT_EQ(h.patternLines.size(), 2u);
    EXPECT_EQ(h.patternLines[0].angle, -45);
    EXPECT_EQ(h.patternLines[0].offsetX, 25);
    EXPECT_EQ(h.patternLines[1].baseY, 2);
    EXPECT_EQ(h.patternLines[1].dashes, (std::vector<double>{1.5, -0.5}));
}

TEST(DxfReader, RefusesDwgAndBinaryFilesAsUnsupported) {
    EXPECT_THROW(readDxf("AC1032\0\0\0\0\0\x01\x02", "site.dxf"), UnsupportedFormatError);
    try {
        readDxf(QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22) + QByteArray(40, '\0'), "b.dxf");
        FAIL() << "a binary DXF was read";
    } catch (const UnsupportedFormatError& e) {
        EXPECT_TRUE(e.message().contains("binary DXF")) << e.message().toStdString();
    }
}

TEST(DxfReader, CancelledReadThrowsAbort) {
    QByteArray many;
    for (int i = 0; i < 20000; ++i)
        many += "  0\nPOINT\n 10\n1\n 20\n2\n";
    RecordingFeedback feedback;
    feedback.cancel();
    EXPECT_THROW(readDxf(entitiesFile(many), "c.dxf", &feedback), plat::Abort);
}

TEST(DxfReader, FileThatCannotBeOpenedIsAnIoError) {
    EXPECT_THROW(readDxfFile("/nonexistent/folder/map.dxf"), plat::IoError);
}

TEST(DxfReader, ManyLayersAndRepeatsAreReadWithFewWarnings) {
    // A damaged or hostile layer table of 100,000 records, every layer listed twice.
    QByteArray table = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n";
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 50000; ++i)
            table += "  0\nLAYER\n  2\nL" + QByteArray::number(i) + "\n 70\n0\n 62\n1\n";
    table +=
        "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  8\nL49999\n 10\n1\n 20\n1\n"
        "  0\nENDSEC\n  0\nEOF\n";
    const DxfReadResult r = readDxf(table, "layers.dxf");
    EXPECT_EQ(r.drawing.layerCount(), 50000);
    EXPECT_EQ(r.drawing.entity(0).layer, r.drawing.findLayer("L49999"));
    ASSERT_EQ(r.warnings.size(), 21) << r.warnings.join("\n").toStdString();
    EXPECT_TRUE(r.warnings.first().contains("\"L0\" more than once"));
    EXPECT_TRUE(r.warnings.last().contains("49980 further layers more than once"))
        << r.warnings.last().toStdString();
}

TEST(DxfReader, MirroredTextReadsInPlaceAndTiltedEntitiesAreLeftOut) {
    // A TEXT mirrored by its downward extrusion is shown readable where it stands: from its other
    // end, turned the other way. A circle in an upright plane has no place in the plan.
    const QByteArray file = entitiesFile("  0\nTEXT\n 10\n5\n 20\n2\n 40\n1\n  1\nBorehole 7\n 50\n30\n"
                                         "210\n0\n220\n0\n230\n-1\n"
                                         "  0\nCIRCLE\n 10\n1\n 20\n1\n 40\n2\n210\n1\n220\n0\n230\n0\n");
    const DxfReadResult r = readDxf(file, "m.dxf");
    ASSERT_EQ(r.drawing.entityCount(), 1);
    const Text& t = *r.drawing.entity(0).text();
    EXPECT_EQ(t.position, (Point3{-5, 2, 0}));
    EXPECT_NEAR(t.rotation, -30, 1e-12);
    EXPECT_EQ(t.attachment, TextAttachment::BottomRight);
    EXPECT_TRUE(anyContains(
        r.warnings, "Skipped 1 entities that do not lie in the plane of the plan (the first at line 23)"))
        << r.warnings.join('\n').toStdString();
    EXPECT_EQ(r.skippedEntities, 1);
}

TEST(DxfReader, ACoordinateThatIsNoNumberLeavesItsEntityOutWithAWarning) {
    const QByteArray good = "  0\nLINE\n  8\nPLAN\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n";
    for (const char* bad : {"nan", "", "  ", "NaN", "1.5x", "inf"}) {
        SCOPED_TRACE(bad);
        const QByteArray odd = "  0\nPOINT\n  8\nPLAN\n 10\n" + QByteArray(bad) + "\n 20\n7\n" +
                               "  0\nLINE\n  8\nPLAN\n 10\n5\n 20\n5\n 11\n" + QByteArray(bad) + "\n 21\n9\n";
        const DxfReadResult r = readDxf(entitiesFile(good + odd), "odd.dxf");
        ASSERT_EQ(r.drawing.entities().size(), 1u);
        ASSERT_NE(r.drawing.entities()[0].line(), nullptr);
        EXPECT_EQ(r.drawing.entities()[0].line()->start.x, 1.0);
        EXPECT_EQ(r.skippedEntities, 2);
        EXPECT_TRUE(anyContains(r.warnings, "Skipped 2 entities whose coordinates or sizes are not usable"))
            << r.warnings.join('\n').toStdString();
    }
}

TEST(DxfReader, AByteOrderMarkIsNoPartOfTheFileAndUtf16IsRefusedByName) {
    const QByteArray file = entitiesFile("  0\nLINE\n  8\nPLAN\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n");
    const DxfReadResult plain = readDxf(file, "plan.dxf");
    const DxfReadResult marked = readDxf("\xEF\xBB\xBF" + file, "plan.dxf");
    EXPECT_EQ(describe(marked.drawing), describe(plain.drawing));
    EXPECT_EQ(marked.warnings, plain.warnings);
    for (const bool littleEndian : {true, false}) {
        QByteArray utf16 = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const char c : file)
            littleEndian ? utf16.append(c).append('\0') : utf16.append('\0').append(c);
        for (const QByteArray& bytes : {utf16, utf16.mid(2)})
            EXPECT_EQ(refusalOf<UnsupportedFormatError>([&] { readDxf(bytes, "plan.dxf"); }),
                      QStringLiteral("plan.dxf is a UTF-16 %1 text; a DXF file is read as ASCII or "
                                     "UTF-8 text. Save the drawing as ASCII DXF and load that file.")
                          .arg(littleEndian ? "little-endian" : "big-endian"));
    }
}

TEST(DxfReader, AFileLargerThanADrawingMayBeIsRefusedByNameBeforeItIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.dxf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxDxfBytes + 1));
    }
    const QString refused =
        QStringLiteral("Drawing huge.dxf is not read: it holds 257 MB, more than the 256 MB a DXF "
                       "drawing may hold to be read. Remove what is not needed from it (layers, "
                       "blocks) and save it again.");
    EXPECT_EQ(refusalOf([&] { readDxfFile(path); }), refused);
    EXPECT_EQ(refusalOf([&] { readDxf(QByteArray(kMaxDxfBytes + 1, ' '), "huge.dxf"); }), refused);
}

TEST(DxfReader, ADrawingThatWouldHoldMoreThanItsFileMayTakeIsRefused) {
    // A point takes some eighty bytes in the drawing however few the file gives it: 200,000 of them
    // in 1.6 MB pass what a file of that size may take with 2 MB beside it, and 20,000 do not.
    DxfReadLimits limits;
    limits.heldBaseBytes = qint64(2) << 20;
    QByteArray dense;
    for (int i = 0; i < 200000; ++i)
        dense += "0\nPOINT\n";
    EXPECT_EQ(refusalOf([&] { readDxf(entitiesFile(dense), "dense.dxf", limits); }),
              QStringLiteral("Drawing dense.dxf is not read: what it holds would take more "
                             "than the 5 MB of memory a drawing of 2 MB may take. Remove "
                             "what is not needed from it (layers, blocks) and save it again."));
    EXPECT_EQ(
        readDxf(entitiesFile(dense.left(dense.size() / 10)), "sparse.dxf", limits).drawing.entityCount(),
        20000);

    // A vertex takes 48 bytes: one outline of 200,000 in 2 MB is refused before it is made.
    QByteArray outline = "0\nLWPOLYLINE\n";
    for (int i = 0; i < 200000; ++i)
        outline += "10\n0\n20\n0\n";
    const QString refused = refusalOf([&] { readDxf(entitiesFile(outline), "outline.dxf", limits); });
    EXPECT_TRUE(refused.startsWith("Drawing outline.dxf is not read: what it holds would take more"))
        << refused.toStdString();
}

TEST(DxfReader, ADrawingThatIsReadWritesAFileThatIsReadAgainWithTheSameEntities) {
    // Files of lines, points, one polyline of many vertices and one of many VERTEX entities, each
    // as short as a file can give them, from a sixteenth of the largest file read up to it.
    DxfReadLimits limits;
    limits.maxFileBytes = qint64(1) << 20;
    const auto number = [](double v) { return QByteArray::number(v, 'f', 3); };
    struct Kind {
        const char* name;
        QByteArray head, tail;
        std::function<QByteArray(int)> item;
    };
    const Kind kinds[] = {
        {"lines", "", "",
         [&](int i) {
             return "0\nLINE\n8\nPLAN\n10\n" + number(i * 1.5) + "\n20\n" + number(i % 977 * 2.25) +
                    "\n11\n" + number(i * 1.5 + 10) + "\n21\n" + number(i % 977 * 2.25 + 5) + "\n";
         }},
        {"points", "", "",
         [&](int i) {
             return "0\nPOINT\n8\nPLAN\n10\n" + number(i * 1.5) + "\n20\n" + number(i % 977 * 2.25) +
                    "\n30\n" + number(i % 31) + "\n";
         }},
        {"one outline", "0\nLWPOLYLINE\n8\nPLAN\n70\n0\n", "",
         [&](int i) { return "10\n" + number(i * 1.5) + "\n20\n" + number(i % 977 * 2.25) + "\n"; }},
        {"one 3D polyline", "0\nPOLYLINE\n8\nPLAN\n66\n1\n70\n8\n", "0\nSEQEND\n8\nPLAN\n",
         [&](int i) {
             return "0\nVERTEX\n8\nPLAN\n10\n" + number(i * 1.5) + "\n20\n" + number(i % 977 * 2.25) +
                    "\n30\n" + number(i % 31) + "\n70\n32\n";
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const int most = int(limits.maxFileBytes / kind.item(1000).size());
        qint64 largestWritten = 0;
        for (double share = 1.0 / 16; share <= 1.0; share *= 1.2) {
            QByteArray entities = kind.head;
            for (int i = 0; i < int(most * share); ++i)
                entities += kind.item(i);
            const QByteArray file = entitiesFile(entities + kind.tail);
            if (file.size() > limits.maxFileBytes)
                break;
            DxfReadResult first;
            try {
                first = readDxf(file, "map.dxf", limits);
            } catch (const plat::Error& e) {
                EXPECT_TRUE(e.message().contains("written as DXF again it would take"))
                    << e.message().toStdString();
                continue;
            }
            const QByteArray written = writeDxf(first.drawing);
            try {
                const DxfReadResult again = readDxf(written, "export.dxf", limits);
                const QStringList diffs = differences(describe(first.drawing)["entities"],
                                                      describe(again.drawing)["entities"], "entities");
                EXPECT_TRUE(diffs.isEmpty()) << diffs.mid(0, 5).join('\n').toStdString();
                EXPECT_TRUE(again.warnings.isEmpty()) << again.warnings.join('\n').toStdString();
            } catch (const plat::Error& e) {
                ADD_FAILURE() << "a file of " << file.size() << " bytes was read, its export of "
                              << written.size() << " bytes was not: " << e.message().toStdString();
            }
            largestWritten = std::max<qint64>(largestWritten, written.size());
        }
        EXPECT_GT(largestWritten, limits.maxFileBytes * 3 / 4)
            << "drawings are read up to what their export may hold";
    }
}

TEST(DxfReader, AZeroByteInAValueLeavesItsEntityOutAndMessagesShowControlCharacters) {
    const QByteArray good = "  0\nLINE\n  8\nPLAN\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n";
    const QByteArray zero(1, '\0');
    struct Case {
        const char* what;
        QByteArray entity;
    };
    const Case cases[] = {
        {"a coordinate", "  0\nPOINT\n  8\nPLAN\n 10\n1" + zero + "00\n 20\n7\n"},
        {"a text", "  0\nTEXT\n  8\nPLAN\n 10\n0\n 20\n0\n 40\n1\n  1\nnul" + zero + "here\n"},
        {"a layer name", "  0\nCIRCLE\n  8\nPL" + zero + "AN\n 10\n0\n 20\n0\n 40\n1\n"},
        {"a vertex",
         "  0\nPOLYLINE\n 66\n1\n 70\n8\n  0\nVERTEX\n 10\n1\n 20\n1\n 30\n0\n  0\nVERTEX\n 10\n2" + zero +
             "\n 20\n2\n 30\n0\n  0\nSEQEND\n"},
        {"an outline's vertex", "  0\nLWPOLYLINE\n 90\n2\n 10\n0\n 20\n0\n 10\n5\n 20\n5" + zero + "5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DxfReadResult r = readDxf(entitiesFile(good + c.entity + good), "nul.dxf");
        QStringList kinds;
        for (const Entity& e : r.drawing.entities())
            kinds << e.typeName();
        EXPECT_EQ(kinds.join(QLatin1Char(' ')).toStdString(), "LINE LINE")
            << "the entity with the zero byte is left out";
        EXPECT_EQ(r.skippedEntities, 1);
        EXPECT_TRUE(anyContains(r.warnings,
                                "Skipped 1 entities whose coordinates or sizes are not usable (the "
                                "first at line 17)"))
            << r.warnings.join('\n').toStdString();
    }

    // What a message quotes from the file shows its control characters, never the bytes.
    EXPECT_EQ(
        refusalOf<plat::FormatError>([&] {
            readDxf(entitiesFile("  0\nLINE\n1" + zero + "\x01\t\n1\n"), "code.dxf");
        }).toStdString(),
        "code.dxf (line 7): \"1\\0\\x01\\t\" stands where a group code should be: the file is damaged.");
    const QString head =
        refusalOf<plat::FormatError>([&] { readDxf("\x02\x03 drawing" + zero, "head.dxf"); });
    EXPECT_TRUE(head.contains("it begins with \"\\x02\\x03 drawing\\0\"")) << head.toStdString();
    const DxfReadResult kinds = readDxf(entitiesFile("  0\nWID\x07GET\n 10\n1\n" + good), "k.dxf");
    EXPECT_TRUE(anyContains(kinds.warnings, "Skipped 1 WID\\x07GET entity"))
        << kinds.warnings.join('\n').toStdString();
}
