// Tests of drawing files by kind: DXF goes to the reader and writer, DWG is refused clearly.
#include "platform/cad/cad_file.h"

#include "tests/support/test_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::cad;

TEST(CadFile, KindFollowsTheFileNamesExtension) {
    // The last extension alone decides, in either case, and whatever is not .dxf counts as DWG:
    // "map.dxf.bak" and a name without an extension both land on the kind that is refused.
    const struct {
        const char* name;
        CadFormat format;
    } cases[] = {{"map.dxf", CadFormat::Dxf},     {"Site.DXF", CadFormat::Dxf},
                 {"/a.b/c.Dxf", CadFormat::Dxf},  {"Site.DWG", CadFormat::Dwg},
                 {"map.dxf.bak", CadFormat::Dwg}, {"noextension", CadFormat::Dwg}};
    for (const auto& c : cases)
        EXPECT_EQ(formatFromFileName(c.name), c.format) << c.name;
    // The explicit length keeps the two zero bytes in the array; without it the text would end
    // after "AC1018".
    EXPECT_TRUE(looksLikeDwg(QByteArray("AC1018\0\0", 8)));
    EXPECT_FALSE(looksLikeDwg("AC10"));
    EXPECT_FALSE(looksLikeDwg("  0\nSECTION"));
}

TEST(CadFile, DwgIsRefusedForReadingAndWritingWithAClearMessage) {
    QTemporaryDir dir;
    const QString dwg = dir.filePath("Site.DWG");
    kelb::test::writeFile(dwg, QByteArray("AC1027", 6) + QByteArray(100, '\x01'));
    try {
        readDrawingFile(dwg);
        // FAIL() returns from the test and throws nothing, so the catch below cannot swallow it.
        FAIL() << "a DWG drawing was read";
    } catch (const UnsupportedFormatError& e) {
        EXPECT_EQ(e.message(), dwgReadNotSupportedMessage());
        EXPECT_TRUE(e.message().contains("DWG")) << e.message().toStdString();
    }
    Drawing d;
    d.add("0", Point{});
    const QString target = dir.filePath("export.dwg");
    try {
        writeDrawingFile(d, target, CadFormat::Dwg);
        FAIL() << "a DWG file was written";
    } catch (const UnsupportedFormatError& e) {
        EXPECT_EQ(e.message(), dwgWriteNotSupportedMessage());
    }
    // A refused write must leave nothing behind at the target path.
    EXPECT_FALSE(QFile::exists(target));
}

TEST(CadFile, DxfGoesThroughTheReaderAndWriter) {
    QTemporaryDir dir;
    Drawing d;
    d.add("Walls", Circle{{1, 2, 0}, 3});
    const QString path = dir.filePath("map.DXF");
    writeDrawingFile(d, path, CadFormat::Dxf);
    // The writer was told its format, but the reader gets only the path, so the upper-case
    // extension and the content have to lead it to DXF.
    const DxfReadResult r = readDrawingFile(path);
    ASSERT_EQ(r.drawing.entityCount(), 1);
    EXPECT_EQ(r.drawing.entity(0).circle()->radius, 3);
    // A DWG file given a .dxf name is recognised by its content.
    kelb::test::writeFile(dir.filePath("renamed.dxf"), QByteArray("AC1032", 6) + QByteArray(50, '\0'));
    EXPECT_THROW(readDrawingFile(dir.filePath("renamed.dxf")), UnsupportedFormatError);
}
