// Tests of the DXF writer: what it writes reads back the same in ezdxf and in our reader.
#include "platform/cad/dxf_writer.h"

#include "platform/cad/dxf_reader.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "tests/platform/cad/ezdxf_fixture.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::cad;
using kelb::test::cad::describe;
using kelb::test::cad::describeWithEzdxf;
using kelb::test::cad::differences;

namespace {

// ezdxf's audit finds fault with layer names holding "\U+" escapes, which AutoCAD writes for
// characters outside the code page; every other finding is a fault of the file.
QStringList auditErrors(const QJsonObject& description) {
    QStringList out;
    for (const QJsonValue& e : description["audit_errors"].toArray())
        if (!e.toString().startsWith("Invalid layer name"))
            out << e.toString();
    return out;
}

// The layers by name. A file always has a layer "0" (the writer adds it to a drawing without one)
// and ezdxf adds "Defpoints"; other layers must be alike on both sides.
QStringList layerDifferences(const QJsonObject& expected, const QJsonObject& actual, const QString& where) {
    QMap<QString, QJsonValue> left, right;
    for (const QJsonValue& l : expected["layers"].toArray())
        left[l["name"].toString()] = l;
    for (const QJsonValue& l : actual["layers"].toArray())
        right[l["name"].toString()] = l;
    QStringList out;
    for (const QString& name : left.keys() + right.keys()) {
        if (left.contains(name) && right.contains(name))
            out << differences(left[name], right[name], where + " layer " + name);
        else if (name != "0" && name != "Defpoints")
            out << where + ": layer " + name + " is on one side only";
    }
    return out;
}

void expectSameInEzdxfAndReader(const Drawing& drawing, const QString& path) {
    writeDxfFile(drawing, path);
    const QJsonObject mine = describe(drawing);
    const QJsonObject ezdxf = describeWithEzdxf(path);
    ASSERT_FALSE(ezdxf.isEmpty());
    QStringList diffs = layerDifferences(ezdxf, mine, "ezdxf");
    diffs << differences(ezdxf["entities"], mine["entities"], "ezdxf entities");
    EXPECT_TRUE(diffs.isEmpty()) << diffs.join('\n').toStdString();
    EXPECT_TRUE(auditErrors(ezdxf).isEmpty()) << auditErrors(ezdxf).join('\n').toStdString();
    EXPECT_TRUE(ezdxf["skipped"].toObject().isEmpty());

    const DxfReadResult again = readDxfFile(path);
    const QJsonObject reread = describe(again.drawing);
    diffs = layerDifferences(mine, reread, "reread");
    diffs << differences(mine["entities"], reread["entities"], "reread entities");
    diffs << differences(reread["entities"], mine["entities"], "written entities");
    EXPECT_TRUE(diffs.isEmpty()) << diffs.join('\n').toStdString();
    EXPECT_TRUE(again.warnings.isEmpty()) << again.warnings.join('\n').toStdString();
}

class DxfWriterEzdxf : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(DxfWriterEzdxf, FileReadAndWrittenAgainIsTheSameInEzdxfAndInTheReader) {
    if (!kelb::test::cad::ezdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    QTemporaryDir dir;
    const Drawing d = readDxfFile(kelb::test::cad::makeEzdxfFixture(GetParam(), dir.path())).drawing;
    ASSERT_GT(d.entityCount(), 0);
    expectSameInEzdxfAndReader(d, dir.filePath("written.dxf"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfWriterEzdxf,
                         ::testing::Values("kinds_r2000", "kinds_r12", "kinds_r2018"));

TEST(DxfWriter, DrawingBuiltInCodeKeepsLayersColoursHatchesAndTexts) {
    if (!kelb::test::cad::ezdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    // A plan as the editor builds one: named layers, colours given as Windows colour values,
    // circles and points, codes, outlines with widths, a hatched strip and a legend box.
    Drawing d;
    const Color black = Color::fromWindowsColor(0), red = Color::fromWindowsColor(255);
    const Color green = Color::fromWindowsColor(32768), blue = Color::fromWindowsColor(16711680);
    d.add("_KELB_Point_Circles", Circle{{100.5, 200.25, 0}, 10}, black);
    d.add("_KELB_Points", Point{{100.5, 200.25, 312.75}}, black);
    Text code;
    code.position = {100.5, 200.25, 0};
    code.setPlainText("SP-1 {north} 50% \\ \"Ärger\"\nŁódź");
    code.height = 20;
    code.rotation = 45;
    d.add("_KELB_Text", code, black);
    Polyline panel;
    panel.vertices = {{0, 0, 0}, {300, 0, 0}, {300, 150, 0}, {0, 150, 0}};
    panel.closed = true;
    d.add("_KELB_Panels", panel, green);
    Polyline edge;
    edge.vertices = {{0, 0, 0}, {50, 60, 0}};
    edge.setWidths(5, 5);
    d.add("_KELB_Curr_Edge", edge, red);
    Hatch step;
    step.patternName = "ANSI31";
    step.solid = false;
    step.loops = {HatchLoop{{{1000, 0}, {950, 0}, {950, 150}, {1000, 150}}, 1}};
    step.patternLines = {HatchPatternLine{-45, 0, 0, 25, 25, {}}};
    d.add("_KELB_Dynamic_Steps", step, blue);
    Polyline legend;
    legend.vertices = {{-10, -31, 0}, {90, -31, 0}, {90, -30, 0}, {-10, -30, 0}};
    legend.closed = true;
    d.add("_KELB_Panels", legend, green);
    d.setLayerShown(d.findLayer("_KELB_Points"), false);

    QTemporaryDir dir;
    expectSameInEzdxfAndReader(d, dir.filePath("plot.dxf"));
    const QJsonObject ezdxf = describeWithEzdxf(dir.filePath("plot.dxf"));
    EXPECT_EQ(ezdxf["layers"].toArray().first().toObject()["name"], "0") << "every DXF file has a layer 0";
    const Drawing reread = readDxfFile(dir.filePath("plot.dxf")).drawing;
    EXPECT_EQ(reread.entity(2).text()->plainText(), QString::fromUtf8("SP-1 {north} 50% \\ \"Ärger\"\nŁódź"));
    EXPECT_EQ(reread.entity(0).color, Color::fromRgb(0, 0, 0));
}

TEST(DxfWriter, OtherProgramsReadTheFileWithoutRepairs) {
    if (!kelb::test::cad::ezdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    // Every kind, on more layers and in more entities than the handles below the objects' fixed
    // ones would number.
    Drawing d;
    for (int i = 0; i < 40; ++i) {
        const QString layer = QStringLiteral("Layer %1").arg(i % 25);
        d.add(layer, Point{{double(i), 2, 3}});
        d.add(layer, Line{{0, 0, 0}, {5, double(i), 0}}, Color::fromIndex(3));
        d.add(layer, Arc{{2, 2, 0}, 3, 10, 200}, Color::fromRgb(10, 20, 30));
        Polyline p;
        p.type = i % 2 ? Polyline::Type::Polyline : Polyline::Type::LwPolyline;
        p.vertices = {{0, 0, 1}, {4, 0, 2}, {4, double(i), 3}};
        d.add(layer, p);
        Text t;
        t.setPlainText(QStringLiteral("Panel %1").arg(i));
        d.add(layer, t);
        Hatch h;
        h.loops = {HatchLoop{{{0, 0}, {4, 0}, {4, 4}}, 1}};
        d.add(layer, h, Color::byBlock());
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.dxf");
    writeDxfFile(d, path);
    const QStringList findings = kelb::test::cad::ezdxfAuditFindings(path);
    EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
}

TEST(DxfWriter, NumbersReadBackExactly) {
    Drawing d;
    const double values[] = {0.1 + 0.2, 1e-12, 12345678.123456789, -4.2e11, 1e-300, 2.0 / 3.0};
    for (double v : values)
        d.add("0", Point{{v, -v, v / 3}});
    const Drawing back = readDxf(writeDxf(d), "n.dxf").drawing;
    ASSERT_EQ(back.entityCount(), int(std::size(values)));
    for (int i = 0; i < back.entityCount(); ++i) {
        EXPECT_EQ(back.entity(i).point()->position, d.entity(i).point()->position) << i;
    }
}

TEST(DxfWriter, RefusesCoordinatesThatAreNoNumberAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.dxf");
    kelb::test::writeFile(path, "the user's earlier export");
    Drawing d;
    d.add("Plan", Line{{0, 0, 0}, {std::nan(""), 1, 0}});
    try {
        writeDxfFile(d, path);
        FAIL() << "a NaN coordinate was written";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains("LINE entity number 1 on layer \"Plan\""))
            << e.message().toStdString();
    }
    EXPECT_EQ(kelb::test::readFile(path), "the user's earlier export");
}

TEST(DxfWriter, WritesOnlyWhatItReadsBackAndRefusesALargerFileBeforeWritingAnything) {
    // Lines enough for the file to go out in several pieces.
    Drawing d;
    for (int i = 0; i < 30000; ++i)
        d.add("Plan", Line{{i * 1.25, i % 977 * 2.5, 0}, {i * 1.25 + 10, i % 977 * 2.5 + 5, 0}});
    const qint64 size = writtenDxfSize(d);
    ASSERT_GT(size, qint64(3) << 20);
    QTemporaryDir dir;

    // A file of just the size read is written whole, and read back under that size.
    const QString fits = dir.filePath("fits.dxf");
    writeDxfFile(d, fits, nullptr, size);
    EXPECT_EQ(kelb::test::readFile(fits), writeDxf(d));
    DxfReadLimits limits;
    limits.maxFileBytes = size;
    EXPECT_EQ(readDxfFile(fits, limits).drawing.entityCount(), 30000);

    // A byte more than that is refused with the reason; the earlier file stays, nothing else is left.
    const QString old = dir.filePath("old.dxf");
    kelb::test::writeFile(old, "the user's earlier export");
    try {
        writeDxfFile(d, old, nullptr, size - 1);
        FAIL() << "a file larger than the reader takes was written";
    } catch (const plat::IoError&) {
        FAIL() << "refused as a failure to write";
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Drawing old.dxf is not written: as a DXF file it would take %1 "
                                 "bytes, 1 more than the %2 MB (%3 bytes) a DXF drawing may hold to "
                                 "be read again. Remove what is not needed from it (layers, "
                                 "entities) and write it again.")
                      .arg(size)
                      .arg((size - 1) >> 20)
                      .arg(size - 1));
    }
    EXPECT_EQ(kelb::test::readFile(old), "the user's earlier export");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"fits.dxf", "old.dxf"}));
}

TEST(DxfWriter, FolderThatCannotTakeTheFileIsAnIoError) {
    QTemporaryDir dir;
    kelb::test::writeFile(dir.filePath("file"), "x");
    Drawing d;
    d.add("0", Point{});
    EXPECT_THROW(writeDxfFile(d, dir.filePath("file/sub.dxf")), plat::IoError);
}

TEST(DxfWriter, CancelledWriteThrowsAbort) {
    Drawing d;
    for (int i = 0; i < 10; ++i)
        d.add("0", Point{{double(i), 0, 0}});
    plat::Feedback feedback;
    feedback.cancel();
    EXPECT_THROW(writeDxf(d, &feedback), plat::Abort);
}
