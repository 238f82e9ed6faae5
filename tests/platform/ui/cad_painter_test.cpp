// Tests of the drawing painter: each kind lands where its coordinates say, in its colour, and what
// is too small, too dense or too far away is drawn simply and quickly.
#include "platform/ui/cad_painter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace plat::cad;
using plat::ui::DrawingMapping;
using plat::ui::DrawingPainter;

namespace {

// Paints the drawing on a white 200 x 200 image; drawing (0, 0) at the lower left, one pixel a unit.
QImage render(const std::shared_ptr<Drawing>& d, DrawingMapping m = {0, 200, 1}) {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawingPainter painter;
    painter.setDrawing(d);
    QPainter p(&image);
    painter.paint(p, m, QRectF(0, 0, 200, 200), Qt::white);
    return image;
}

// Number of pixels of that colour in the rectangle (device pixels, inclusive).
int count(const QImage& image, QColor color, QRect area = QRect(0, 0, 200, 200)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                ++n;
    return n;
}

Polyline outline(std::vector<Vertex> vertices, bool closed) {
    Polyline p;
    p.vertices = std::move(vertices);
    p.closed = closed;
    return p;
}

} // namespace

TEST(DrawingPainter, EachKindLandsAtItsCoordinatesInItsColour) {
    auto d = std::make_shared<Drawing>();
    d->add("0", Line{{10, 10, 0}, {10, 60, 0}}, Color::fromRgb(255, 0, 0)); // x = 10, y 140..190
    d->add("0", Circle{{100, 100, 0}, 30}, Color::fromRgb(0, 0, 255));      // ring around (100, 100)
    d->add("0", Point{{150, 20, 0}}, Color::fromRgb(0, 128, 0));            // pixel (150, 180)
    Polyline wide = outline({{20, 150, 0}, {80, 150, 0}}, false);
    wide.setWidths(10, 10);
    d->add("0", wide, Color::fromRgb(255, 0, 255)); // a band y 45..55
    Hatch solid;
    solid.loops = {HatchLoop{{{160, 160}, {190, 160}, {190, 190}, {160, 190}}, 1}};
    d->add("0", solid, Color::fromRgb(0, 200, 200));
    Text t;
    t.setPlainText("TEXT");
    t.position = {120, 70, 0};
    t.height = 12;
    t.attachment = TextAttachment::BottomLeft;
    d->add("0", t, Color::fromIndex(7));
    const QImage image = render(d);
    const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/cad");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + "/painter_kinds.png"));

    EXPECT_GT(count(image, Qt::red, QRect(10, 141, 1, 48)), 45);
    EXPECT_EQ(count(image, Qt::red, QRect(12, 0, 188, 200)), 0);
    EXPECT_GT(count(image, Qt::blue, QRect(69, 69, 63, 63)), 150) << "the circle's ring";
    EXPECT_EQ(count(image, Qt::blue, QRect(80, 80, 40, 40)), 0) << "nothing inside the circle";
    EXPECT_EQ(image.pixelColor(150, 180), QColor(0, 128, 0));
    EXPECT_GT(count(image, Qt::magenta, QRect(22, 46, 56, 8)), 56 * 8 * 9 / 10)
        << "the wide outline is filled";
    EXPECT_EQ(count(image, Qt::magenta, QRect(22, 30, 56, 10)), 0);
    EXPECT_GT(count(image, QColor(0, 200, 200), QRect(162, 12, 26, 26)), 26 * 26 * 9 / 10)
        << "a solid hatch is filled";
    EXPECT_GT(count(image, Qt::black, QRect(118, 115, 60, 16)), 20) << "colour 7 is black on white";
    EXPECT_EQ(count(image, Qt::black, QRect(118, 133, 60, 15)), 0) << "the text stands above its base point";
}

TEST(DrawingPainter, HiddenLayersAndDotsAndUnreadableTexts) {
    auto d = std::make_shared<Drawing>();
    d->add("Shown", Circle{{50, 50, 0}, 0.2}, Color::fromRgb(255, 0, 0)); // smaller than a pixel
    d->add("Hidden", Circle{{100, 100, 0}, 40}, Color::fromRgb(0, 0, 255));
    Text tiny;
    tiny.setPlainText("too small to read");
    tiny.position = {10, 180, 0};
    tiny.height = 1;
    d->add("Shown", tiny, Color::fromRgb(0, 0, 0));
    d->setLayerShown(d->findLayer("Hidden"), false);
    const QImage image = render(d);
    EXPECT_EQ(image.pixelColor(50, 150), QColor(Qt::red)) << "a dot where a tiny circle is";
    EXPECT_EQ(count(image, Qt::blue), 0);
    EXPECT_EQ(count(image, Qt::black), 0);

    d->setLayerShown(d->findLayer("Hidden"), true);
    EXPECT_GT(count(render(d), Qt::blue), 100) << "the painter follows the drawing's changes";
}

TEST(DrawingPainter, HatchLinesStayInsideTheBoundaryAndNeverHang) {
    auto d = std::make_shared<Drawing>();
    Hatch steps;
    steps.solid = false;
    steps.patternName = "ANSI31";
    steps.loops = {HatchLoop{{{20, 20}, {120, 20}, {120, 120}, {20, 120}}, 1},
                   HatchLoop{{{50, 50}, {90, 50}, {90, 90}, {50, 90}}, 0}};
    steps.patternLines = {HatchPatternLine::fromPatternFile(45, 0, 0, 0, 8)};
    d->add("0", steps, Color::fromRgb(0, 0, 255));
    const QImage image = render(d);
    EXPECT_GT(count(image, Qt::blue, QRect(20, 80, 100, 100)), 500);
    EXPECT_EQ(count(image, Qt::blue, QRect(122, 0, 78, 200)), 0) << "nothing right of the boundary";
    EXPECT_EQ(count(image, Qt::blue, QRect(52, 112, 36, 36)), 0) << "nothing in the hole";

    // Lines with no spacing (an offset along them) and lines far denser than pixels: no endless
    // loop and no million lines.
    steps.patternLines = {HatchPatternLine{45, 0, 0, 25, 25, {}},
                          HatchPatternLine{0, 0, 0, 0, 1e-9, {0.1, -0.1}}};
    auto dense = std::make_shared<Drawing>();
    dense->add("0", steps, Color::fromRgb(0, 0, 255));
    QElapsedTimer clock;
    clock.start();
    const QImage light = render(dense, DrawingMapping{0, 200, 1});
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(count(light, Qt::blue), 0) << "shown as a light fill";
    EXPECT_NE(light.pixelColor(30, 170), QColor(Qt::white));
}

TEST(DrawingPainter, FarZoomIntoLargeCoordinatesDrawsTheVisiblePart) {
    // Mine-grid coordinates, zoomed to a few millimetres per pixel: the line and the circle cross
    // the view with device coordinates in the billions.
    auto d = std::make_shared<Drawing>();
    d->add("0", Line{{2500000, 7000000, 0}, {2600000, 7000000, 0}}, Color::fromRgb(255, 0, 0));
    d->add("0", Circle{{2550000, 7000000, 0}, 50000}, Color::fromRgb(0, 0, 255));
    const DrawingMapping m{2549900 - 0.05, 7000000 + 0.05, 1000}; // 1000 pixels a unit
    QElapsedTimer clock;
    clock.start();
    const QImage image = render(d, m);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_GT(count(image, Qt::red, QRect(0, 48, 200, 5)), 190);
    EXPECT_EQ(count(image, Qt::blue), 0) << "the circle's ring lies 100 units off";
}

TEST(DrawingPainter, AViewOntoPartOfAManyThousandEntityDrawingPaintsAllThatLiesInItAndNothingElse) {
    // 40,000 points on a grid five units apart, in four colours, and lines across the whole
    // grid: the index finds every point of the view, those on its edges included, and the lines
    // whose boxes reach far outside it.
    auto d = std::make_shared<Drawing>();
    const Color colours[] = {Color::fromRgb(255, 0, 0), Color::fromRgb(200, 0, 0), Color::fromRgb(150, 0, 0),
                             Color::fromRgb(100, 0, 0)};
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j)
            d->add("0", Point{{i * 5 + 0.25, j * 5 - 0.25, 0}}, colours[(i * 7 + j) % 4]);
    // Along the grid's row y = 649.75 and its column x = 550.25, over their points.
    d->add("0", Line{{-100, 649.75, 0}, {1100, 649.75, 0}}, Color::fromRgb(0, 0, 255));
    d->add("0", Line{{550.25, -100, 0}, {550.25, 1100, 0}}, Color::fromRgb(0, 0, 255));
    // The view shows x 500..700 and y 500..700: points at x 500.25 ... 695.25, y 504.75 ... 699.75.
    const QImage image = render(d, DrawingMapping{500, 700, 1});
    int points = 0;
    for (const QColor c : {QColor(255, 0, 0), QColor(200, 0, 0), QColor(150, 0, 0), QColor(100, 0, 0)})
        points += count(image, c);
    EXPECT_EQ(points, 40 * 40 - 40 - 39) << "the grid's points in the view, less those under the lines";
    EXPECT_GT(count(image, Qt::blue, QRect(0, 50, 200, 1)), 195) << "the line along the view";
    EXPECT_GT(count(image, Qt::blue, QRect(50, 0, 1, 200)), 195) << "the line across it";
}

TEST(DrawingPainter, ATextIsPaintedWholeWhereverItsLettersReach) {
    // Wide digits reach further than the drawing's estimate of a text's box: the view that holds
    // only the text's end paints that end, and what the painter draws reaches as far.
    auto d = std::make_shared<Drawing>();
    Text t;
    t.setPlainText("Z=110.000");
    t.position = {10, 100, 0};
    t.height = 12;
    t.attachment = TextAttachment::BottomLeft;
    d->add("0", t, Color::fromIndex(7));
    const QImage whole = render(d);
    int right = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (whole.pixelColor(x, y) == Qt::black)
                right = std::max(right, x);
    const double estimate = 10 + 9 * 0.6 * 12;
    ASSERT_GT(right, estimate + 4) << "the digits reach beyond the estimate";

    QImage part(200, 200, QImage::Format_RGB32);
    part.fill(Qt::white);
    DrawingPainter painter;
    painter.setDrawing(d);
    {
        QPainter p(&part);
        painter.paint(p, DrawingMapping{0, 200, 1}, QRectF(estimate + 1, 0, 200 - estimate - 1, 200),
                      Qt::white);
    }
    EXPECT_GT(count(part, Qt::black, QRect(int(estimate) + 1, 80, right - int(estimate), 30)), 5)
        << "the end of the text in a view of its own";
    ASSERT_TRUE(painter.extents());
    EXPECT_GE(painter.extents()->xmax, right);
}
