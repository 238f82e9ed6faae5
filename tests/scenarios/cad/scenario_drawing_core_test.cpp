// The shared pieces of scenario drawings: the cursor read-out's number form, the rectangle builder
// and the export's choice of file name and format.
#include "scenarios/cad/scenario_drawing_core.h"

#include <gtest/gtest.h>

namespace {

namespace dr = kelb::scenario_drawing;

TEST(ScenarioDrawing, CoordinatesTurnToTheExponentFormFromTenMillionUp) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "      0.00"},
        {1234.567, "   1234.57"},
        {9999999.99, "9999999.99"},
        {9999999.996, "10000000.00"}, // below the bound, so fixed, though it rounds up
        {10000000.0, "1.000000E+007"},
        {12345678.9, "1.234568E+007"},
        // Every negative value takes the fixed form, however large.
        {-12345678.9, "-12345678.90"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dr::FormatCoordinate(c.value), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(dr::cursorReadout(2500123.456, 12345678.9, 0),
              QStringLiteral("X:2500123.46  Y:1.234568E+007  Z:      0.00"));
}

TEST(ScenarioDrawing, RectanglesRunRoundFromTheSouthWestCornerAtZeroElevation) {
    const plat::cad::Polyline p = dr::CreateRectPolyline(10, 20, 30, 40);
    EXPECT_EQ(p.type, plat::cad::Polyline::Type::Polyline);
    EXPECT_TRUE(p.closed);
    ASSERT_EQ(p.vertices.size(), 4u);
    const double expected[4][2] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.vertices[i].x, expected[i][0]);
        EXPECT_EQ(p.vertices[i].y, expected[i][1]);
        EXPECT_EQ(p.vertices[i].z, 0.0);
    }
}

TEST(ScenarioDrawing, ExportsWriteDxfUnlessADwgNameIsChosen) {
    EXPECT_EQ(dr::exportFileName("/d/plot"), "/d/plot.dxf");
    EXPECT_EQ(dr::exportFileName("/d/plot.DXF"), "/d/plot.DXF");
    EXPECT_EQ(dr::exportFileName("/d.x/plot"), "/d.x/plot.dxf");
    EXPECT_EQ(dr::exportFormat("/d/plot.dxf"), plat::cad::CadFormat::Dxf);
    EXPECT_EQ(dr::exportFormat("/d/plot.Dwg"), plat::cad::CadFormat::Dwg);
    // "All Files" with another extension still gets a DXF file.
    EXPECT_EQ(dr::exportFormat("/d/plot.cad"), plat::cad::CadFormat::Dxf);
}

} // namespace
