// Tests of the input guard: broken files are refused with the line at fault, and what reaches
// dxflib can no longer hang it, make it allocate what the file claims or overflow its arrays.
#include "platform/cad/dxflib/dxf_input_guard.h"

#include "platform/cad/cad_file.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_writer.h"
#include "platform/error.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace plat::cad;

namespace {

QByteArray entitiesFile(const QByteArray& entities) {
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

// A drawing with one entity of every kind, written by the writer.
QByteArray everyKind() {
    Drawing d;
    d.add("Plan", Point{{1, 2, 3}});
    d.add("Plan", Line{{0, 0, 0}, {5, 5, 0}}, Color::fromIndex(3));
    d.add("Plan", Circle{{2, 2, 0}, 1.5});
    d.add("Plan", Arc{{2, 2, 0}, 3, 10, 200});
    Polyline p;
    p.type = Polyline::Type::LwPolyline;
    p.vertices = {{0, 0, 0, 0.5, 0, 0}, {4, 0, 0, 0, 1, 1}, {4, 4, 0, 0, 0, 0}};
    p.closed = true;
    d.add("Plan", p);
    p.type = Polyline::Type::Polyline;
    d.add("Other", p, Color::fromRgb(10, 20, 30));
    Text t;
    t.setPlainText("Panel 7\nNorth");
    t.height = 2;
    d.add("Text", t);
    Hatch h;
    h.solid = false;
    h.patternName = "ANSI31";
    h.loops = {HatchLoop{{{0, 0}, {4, 0}, {4, 4}}, 1}};
    h.patternLines = {HatchPatternLine::fromPatternFile(45, 0, 0, 0, 0.5)};
    d.add("Steps", h);
    return writeDxf(d);
}

} // namespace

TEST(DxfInputGuard, BrokenFilesAreRefusedWithTheLineAtFault) {
    struct Case {
        const char* what;
        QByteArray bytes;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", 1, "The file is empty."},
        {"blank", " \r\n\n  \n", 1, "The file is empty."},
        {"text", "Hello, this is a letter.\nNot a drawing.\n", 1, "This is not a DXF file"},
        {"no section first", "  0\nLINE\n  0\nEOF\n", 1, "does not begin with a section"},
        {"no end marker", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1\n", 8,
         "before its end-of-file marker"},
        {"value missing", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n", 7, "without its value"},
        {"code not a number", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\nten\n1\n  0\nENDSEC\n  0\nEOF\n", 7,
         "stands where a group code should be"},
        {"code out of range", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n5000\n1\n  0\nENDSEC\n  0\nEOF\n", 7,
         "stands where a group code should be"},
        {"end marker inside a section", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  0\nEOF\n", 7,
         "ends inside a section"},
        {"section inside a section",
         "  0\nSECTION\n  2\nHEADER\n  0\nSECTION\n  2\nTABLES\n  0\nENDSEC\n  0\nEOF\n", 5,
         "starts inside the section that starts at line 1"},
        {"section without a name", "  0\nSECTION\n 70\n1\n  0\nENDSEC\n  0\nEOF\n", 3, "has no name"},
        {"end of a section never started", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nENDSEC\n  0\nEOF\n",
         7, "did not start"},
        {"data between sections", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n 10\n1\n  0\nEOF\n", 7,
         "outside any section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readDxf(c.bytes, "map.dxf");
            ADD_FAILURE() << "read without an error";
        } catch (const plat::FormatError& e) {
            EXPECT_EQ(e.file(), "map.dxf");
            EXPECT_EQ(e.line(), c.line);
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

TEST(DxfInputGuard, FileCutShortAnywhereIsRefusedWhole) {
    // Nothing is returned from a file that could not be read to its end, wherever it was cut.
    const QByteArray full = everyKind();
    const qsizetype end = full.lastIndexOf("EOF");
    ASSERT_GT(end, 0);
    EXPECT_NO_THROW(readDxf(full, "full.dxf"));
    int refused = 0;
    for (qsizetype cut = 0; cut < end; cut += 7) {
        try {
            readDxf(full.left(cut), "cut.dxf");
            ADD_FAILURE() << "a file cut after " << cut << " of " << full.size() << " bytes was read";
        } catch (const plat::FormatError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 100);
}

TEST(DxfInputGuard, CopyForDxflibCannotHangOrOverflowIt) {
    // dxflib loops for ever on a line longer than its buffer, allocates the vertex count it is
    // given, throws on a "dxflib" comment without a version and overflows its spline arrays.
    const QByteArray hostile = entitiesFile(
        "999\ndxflib\n"
        "  0\nLWPOLYLINE\n 90\n2000000000\n 10\n1\n 20\n2\n 10\n3\n 20\n4\n 10\n5\n 20\n6\n"
        "  0\nSPLINE\n 73\n1431655766\n 10\n1\n 20\n1\n"
        "  0\nLEADER\n 76\n-5\n 10\n1\n 20\n1\n"
        "  0\nMTEXT\n  1\n" +
        QByteArray(3000, 'a') + "\n 40\n1\n  0\nTEXT\n" + QByteArray("  1\nnul\0here\n", 13) + " 40\n1\n");
    const detail::GuardedDxf g = detail::guardDxf(hostile, "hostile.dxf");
    for (const QByteArray& line : QByteArray::fromStdString(g.text).split('\n'))
        EXPECT_LE(line.size(), detail::kMaxValueBytes);
    EXPECT_NE(g.text.find("LWPOLYLINE\n5\n1\n90\n0\n"), std::string::npos)
        << "dxflib is given no vertices to allocate";
    EXPECT_EQ(g.entities[0].vertices.size(), 3u) << "the vertices the file has are read";
    EXPECT_EQ(g.text.find("2000000000"), std::string::npos);
    EXPECT_EQ(g.text.find("999"), std::string::npos);
    EXPECT_EQ(g.text.find("SPLINE"), std::string::npos);
    EXPECT_EQ(g.text.find("LEADER"), std::string::npos);
    EXPECT_EQ(g.shortenedValues, 1);
    EXPECT_EQ(g.skippedKinds.at("SPLINE").first, 1);

    const DxfReadResult r = readDxf(hostile, "hostile.dxf");
    ASSERT_EQ(r.drawing.entityCount(), 2);
    EXPECT_EQ(r.drawing.entity(0).polyline()->vertices.size(), 3u);
    EXPECT_EQ(r.drawing.entity(1).text()->content.size(), detail::kMaxValueBytes);
    EXPECT_TRUE(
        r.warnings.join('\n').contains("Skipped 1 entities whose coordinates or sizes are not usable"))
        << "a text whose value holds a zero byte is left out";
    EXPECT_EQ(g.text.find(std::string(1, '\0')), std::string::npos) << "dxflib is given no zero byte";
}

TEST(DxfInputGuard, EntitiesAreNumberedByTheirHandles) {
    // The guard's handles number its notes; the file's own handles (here all alike) are dropped.
    const QByteArray file =
        entitiesFile("  0\nLWPOLYLINE\n  5\nAB\n 90\n2\n 43\n0.5\n 10\n0\n 20\n0\n 10\n1\n 20\n1\n"
                     "  0\nMTEXT\n  5\nAB\n 11\n0\n 21\n-1\n  1\nx\n"
                     "  0\nHATCH\n  5\nAB\n 91\n1\n 92\n2\n 93\n3\n 78\n1\n 53\n30\n 45\n1\n 46\n2\n");
    const detail::GuardedDxf g = detail::guardDxf(file, "n.dxf");
    ASSERT_EQ(g.entities.size(), 3u);
    EXPECT_NE(g.text.find("LWPOLYLINE\n5\n1\n"), std::string::npos);
    EXPECT_NE(g.text.find("MTEXT\n5\n2\n"), std::string::npos);
    EXPECT_NE(g.text.find("HATCH\n5\n3\n"), std::string::npos);
    EXPECT_EQ(g.text.find("AB"), std::string::npos);
    EXPECT_EQ(g.entities[0].constantWidth, 0.5);
    EXPECT_EQ(g.entities[1].rotation, -90.0) << "the direction vector gives the rotation";
    const detail::HatchNotes& hatch = g.entities[2].hatch;
    EXPECT_EQ(hatch.loops.size(), 1u);
    EXPECT_EQ(hatch.loops[0].count, 3);
    ASSERT_EQ(hatch.patternLines.size(), 1u);
    EXPECT_EQ(hatch.patternLines[0].offsetY, 2);
}

TEST(DxfInputGuard, ReadsLineEndsOfEveryKind) {
    const QByteArray lf = entitiesFile("  0\nCIRCLE\n  8\nA\n 10\n1\n 20\n2\n 40\n3\n");
    QByteArray crlf = lf, cr = lf;
    crlf.replace("\n", "\r\n");
    cr.replace("\n", "\r");
    for (const QByteArray& bytes : {lf, crlf, cr, QByteArray("\xEF\xBB\xBF") + lf}) {
        const DxfReadResult r = readDxf(bytes, "e.dxf");
        ASSERT_EQ(r.drawing.entityCount(), 1);
        EXPECT_EQ(r.drawing.layer(r.drawing.entity(0).layer).name, "A");
        EXPECT_EQ(r.drawing.entity(0).circle()->radius, 3);
    }
}
