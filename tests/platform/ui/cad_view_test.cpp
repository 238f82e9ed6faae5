// Tests of the drawing view, headless: fitting, zooming, panning, the coordinate read-out and
// layer changes, with a picture of a fixture drawing saved for a person to look at.
#include "platform/ui/cad_view.h"

#include "platform/cad/dxf_reader.h"
#include "tests/platform/cad/ezdxf_fixture.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace plat::cad;
using plat::ui::CadView;

namespace {

// A folder that already exists is fine for mkpath. Its result is not looked at here: a folder that
// could not be made shows up when saving a picture into it fails.
QString pictureFolder() {
    const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/cad");
    QDir().mkpath(folder);
    return folder;
}

// Two points at opposite corners of a 100 x 50 rectangle, in mine-grid coordinates.
std::shared_ptr<Drawing> corners(double x0 = 2500000, double y0 = 7000000) {
    auto d = std::make_shared<Drawing>();
    d->add("0", Point{{x0, y0, 0}});
    d->add("0", Point{{x0 + 100, y0 + 50, 0}});
    return d;
}

// A view on screen with its drawing set. The order matters: the window is exposed at its size
// before setDrawing(), so the fit the tests measure is made for the real viewport. A constructor
// can't hold ASSERT_ macros, hence the EXPECT_TRUE.
struct ShownView {
    CadView view;
    explicit ShownView(std::shared_ptr<Drawing> d, QSize size = {800, 600}) {
        view.resize(size);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setDrawing(std::move(d));
        QApplication::processEvents();
    }
    // Pending events go first, so a resize or repaint still queued is in the picture. Only the
    // viewport is grabbed, so its pixels match the positions the mapping functions use.
    QImage picture() {
        QApplication::processEvents();
        return view.viewport()->grab().toImage();
    }
};

// Counts exact matches only; a pixel blended with its neighbour's colour is left out. That is why
// the callers ask for a lower bound, for zero or for a wholly white picture.
int countColour(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

// The tolerance holds for each axis by itself and is in the unit of the points given: pixels after
// mapFromDrawing(), drawing units after mapToDrawing().
void expectNear(const QPointF& a, const QPointF& b, double tolerance) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

} // namespace

TEST(CadView, FixtureDrawingIsShownWholeAndItsPictureSaved) {
    if (!kelb::test::cad::ezdxfAvailable())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    // The DXF files go into a folder that is deleted with this object; the pictures go to
    // pictureFolder() and stay.
    QTemporaryDir dir;
    auto d =
        std::make_shared<Drawing>(readDxfFile(kelb::test::cad::makeEzdxfFixture("many", dir.path())).drawing);
    // The test keeps its own pointer to the drawing the view shows, so the layer change made
    // through d further down reaches the view.
    ShownView shown(d, {900, 560});
    const QImage picture = shown.picture();
    EXPECT_TRUE(picture.save(pictureFolder() + "/cad_view_fixture.png"));
    EXPECT_GT(countColour(picture, QColor(0, 255, 0)), 1000) << "the parcels (colour 3)";
    EXPECT_GT(countColour(picture, QColor(255, 0, 0)), 100) << "the hatch (colour 1)";
    EXPECT_GT(countColour(picture, QColor(255, 0, 255)), 50) << "the circle (colour 6)";
    EXPECT_EQ(countColour(picture, QColor(0, 255, 255)), 0) << "the circle on the layer that is off";

    // Hiding a layer and refreshing takes its entities off the view.
    d->setLayerShown(d->findLayer("Parcels"), false);
    shown.view.refresh();
    EXPECT_EQ(countColour(shown.picture(), QColor(0, 255, 0)), 0);

    // Every kind of entity, for a person to compare with a CAD program's view of the same file.
    auto kinds = std::make_shared<Drawing>(
        readDxfFile(kelb::test::cad::makeEzdxfFixture("kinds_r2000", dir.path())).drawing);
    // Layers that are off in the file would be missing from the picture, so all are turned on
    // before the view gets the drawing.
    for (int i = 0; i < kinds->layerCount(); ++i)
        kinds->setLayerShown(i, true);
    shown.view.setDrawing(kinds);
    EXPECT_TRUE(shown.picture().save(pictureFolder() + "/cad_view_kinds.png"));
}

TEST(CadView, ZoomToExtentsShowsTheWholeDrawingNorthUp) {
    // The width decides the scale here: with the margin, 800 / 106 gives 7.55 pixels per unit,
    // where the height would allow 600 / 53 = 11.3. The 50 units of height so take about 377 of
    // the 600 pixels.
    ShownView shown(corners());
    CadView& v = shown.view;
    // Drawing y grows upwards and pixel y downwards, so the south-west corner must have the larger
    // pixel y.
    const QPointF sw = v.mapFromDrawing({2500000, 7000000}), ne = v.mapFromDrawing({2500100, 7000050});
    EXPECT_LT(sw.x(), ne.x());
    EXPECT_GT(sw.y(), ne.y()) << "north is up";
    const QRectF viewport(v.viewport()->rect());
    EXPECT_TRUE(viewport.contains(sw) && viewport.contains(ne));
    // The 100-unit width fills the 800 pixels but for the margin.
    EXPECT_NEAR(ne.x() - sw.x(), 800 / 1.06, 2);
    expectNear(v.mapToDrawing(viewport.center()), {2500050, 7000025}, 0.01);
}

TEST(CadView, CursorReadOutGivesDrawingCoordinatesAtFullPrecision) {
    ShownView shown(corners());
    CadView& v = shown.view;
    QSignalSpy spy(&v, &CadView::cursorMoved);
    const QPoint at(200, 150);
    QTest::mouseMove(v.viewport(), at);
    // Fatal, because takeLast() must not be called on an empty list. More than one signal may have
    // come; the last one belongs to the final position.
    ASSERT_GE(spy.count(), 1);
    const QList<QVariant> last = spy.takeLast();
    const QPointF expected = v.mapToDrawing(QPointF(at));
    EXPECT_DOUBLE_EQ(last.at(0).toDouble(), expected.x());
    EXPECT_DOUBLE_EQ(last.at(1).toDouble(), expected.y());
    EXPECT_EQ(last.at(2).toDouble(), 0.0);
    // A pixel is 0.13 units here: mine-grid coordinates keep far finer steps than that.
    expectNear(v.mapFromDrawing(v.mapToDrawing(QPointF(200.25, 150.75))), {200.25, 150.75}, 1e-6);
    // One pixel to the right is 1 / 7.55 = 0.13 units further east. At seven million a double
    // still has steps of about 1e-9, so 1e-6 is a fair limit.
    EXPECT_NEAR(v.mapToDrawing(QPointF(201, 150)).x() - expected.x(), 1.0 / v.pixelsPerUnit(), 1e-6);
}

TEST(CadView, WheelZoomsAboutThePointUnderTheCursor) {
    ShownView shown(corners());
    CadView& v = shown.view;
    const QPointF at(600, 200);
    const QPointF before = v.mapToDrawing(at);
    const double scale = v.pixelsPerUnit();
    // Qt counts wheel turns in eighths of a degree, 120 to a usual notch, so 240 is two notches.
    // Each multiplies the scale by 1.25, together 1.5625.
    QWheelEvent wheel(at, v.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v.viewport(), &wheel);
    EXPECT_NEAR(v.pixelsPerUnit(), scale * 1.25 * 1.25, 1e-9);
    expectNear(v.mapFromDrawing(before), at, 1.0);
}

TEST(CadView, DraggingARectangleZoomsToIt) {
    ShownView shown(corners());
    CadView& v = shown.view;
    // Taken before the drag, since the zoom changes the mapping. a is the upper left corner, so
    // a.y() is the larger y, and the height below is a.y() - b.y().
    const QPointF a = v.mapToDrawing(QPointF(100, 100)), b = v.mapToDrawing(QPointF(300, 250));
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(v.viewport(), QPoint(200, 180));
    QTest::mouseMove(v.viewport(), QPoint(300, 250));
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, QPoint(300, 250));
    // The rectangle and the view need not have the same shape: the view may show more along one
    // side, never less. The smaller of the two ratios belongs to the side that is filled and must
    // be 1.
    const Extents seen = v.visibleArea();
    EXPECT_LE(seen.xmin, a.x() + 1e-6);
    EXPECT_GE(seen.xmax, b.x() - 1e-6);
    EXPECT_NEAR(std::min(seen.width() / (b.x() - a.x()), seen.height() / (a.y() - b.y())), 1.0, 0.01)
        << "the rectangle fills the view along one side";
    // A click is no zoom.
    const double scale = v.pixelsPerUnit();
    // Press and release at one point span no rectangle, so the scale must stay exactly the same.
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(v.pixelsPerUnit(), scale);
}

TEST(CadView, MiddleButtonPansAndDoubleClickFitsAgain) {
    ShownView shown(corners());
    CadView& v = shown.view;
    const QPointF grabbed = v.mapToDrawing(QPointF(400, 300));
    QTest::mousePress(v.viewport(), Qt::MiddleButton, {}, QPoint(400, 300));
    QTest::mouseMove(v.viewport(), QPoint(430, 320));
    QTest::mouseRelease(v.viewport(), Qt::MiddleButton, {}, QPoint(430, 320));
    // The point grabbed at (400, 300) must have followed the cursor to (430, 320), to within one
    // pixel expressed in drawing units.
    expectNear(v.mapToDrawing(QPointF(430, 320)), grabbed, 1.0 / v.pixelsPerUnit());

    // Zoomed in first, so that the double click has something to undo. It is made near a corner,
    // which shows that the fit centres on the drawing and not on the cursor.
    v.zoomBy(8);
    QTest::mouseDClick(v.viewport(), Qt::MiddleButton, {}, QPoint(10, 10));
    expectNear(v.mapToDrawing(QPointF(v.viewport()->rect().center())), {2500050, 7000025}, 0.2);
}

TEST(CadView, KeepsTheDrawingFittedOnResizeUntilTheUserZooms) {
    ShownView shown(corners());
    CadView& v = shown.view;
    const double fitted = v.pixelsPerUnit();
    v.resize(400, 600);
    QApplication::processEvents();
    // At 400 pixels the width still decides: 400 / 106 = 3.77 pixels per unit, half of the scale
    // before.
    EXPECT_NEAR(v.pixelsPerUnit(), fitted / 2, fitted * 0.02);
    // A zoom by zoomBy() counts as the user's own: from here on a resize must leave the scale
    // alone.
    v.zoomBy(2);
    const double zoomed = v.pixelsPerUnit();
    v.resize(800, 600);
    QApplication::processEvents();
    EXPECT_EQ(v.pixelsPerUnit(), zoomed);
}

TEST(CadView, ClearedOrEmptyViewDrawsNothingAndSaysSo) {
    ShownView shown(corners());
    CadView& v = shown.view;
    // Made after the view got its first drawing, so only the signal from clearDrawing() is
    // counted.
    QSignalSpy changed(&v, &CadView::drawingChanged);
    v.clearDrawing();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(v.drawing(), nullptr);
    const QImage picture = shown.picture();
    EXPECT_EQ(countColour(picture, Qt::white), picture.width() * picture.height());
    // Without extents, or with all entities on one point, the view still gives sensible scales.
    v.setDrawing(std::make_shared<Drawing>());
    // An empty drawing is shown as if 100 units had to fit the shorter side, without a margin: 600
    // / 100 = 6 pixels per unit.
    EXPECT_NEAR(v.pixelsPerUnit(), 600 / 100.0, 1e-9);
    v.zoomBy(3);
    // Nothing is compared after this move: it only takes the view through a cursor read-out while
    // the drawing is empty.
    QTest::mouseMove(v.viewport(), QPoint(5, 5));
    auto single = std::make_shared<Drawing>();
    single->add("0", Point{{2500000, 7000000, 0}});
    v.setDrawing(single);
    // The new drawing is fitted afresh although the user had zoomed. A single point has no size,
    // so one unit plus the margin is fitted into the 600 pixels: about 566 pixels per unit.
    EXPECT_NEAR(v.pixelsPerUnit(), 600 / 1.06, 1.0) << "a unit around the point fills the view";
    expectNear(v.mapToDrawing(QPointF(v.viewport()->rect().center())), {2500000, 7000000}, 0.01);
}

TEST(CadView, PannedPictureMatchesOneDrawnAfresh) {
    // A pan reuses what was drawn and draws the uncovered strips; the result must be the picture
    // a full redraw gives (but for a few pixels that rounding puts on the other side).
    auto d = std::make_shared<Drawing>();
    // The remainders scatter the circles over 500 x 300 units, with radii from 5 to 24 and colours
    // 1 to 6 in turn. The lines all cross at (250, 150), as their end heights add up to 300.
    for (int i = 0; i < 200; ++i) {
        d->add("0", Circle{{std::fmod(i * 37.0, 500.0), std::fmod(i * 53.0, 300.0), 0}, 5.0 + i % 20},
               Color::fromIndex(1 + i % 6));
        d->add("0", Line{{0, i * 1.5, 0}, {500, 300 - i * 1.5, 0}}, Color::fromIndex(8));
    }
    ShownView shown(d);
    CadView& v = shown.view;
    // Zoomed in, the drawing reaches past the viewport, so the strips the pan uncovers have
    // something to show.
    v.zoomBy(2);
    // The picture itself is not needed, but the view must have drawn once at this scale, or the
    // pan would have nothing to reuse.
    shown.picture();
    v.panBy(QPoint(37, -23));
    const QImage panned = shown.picture();
    v.refresh(); // draws everything again
    const QImage fresh = shown.picture();
    // Fatal, because the loops below read both pictures at positions taken from the size of one.
    ASSERT_EQ(panned.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            differing += panned.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_LT(differing, 100) << "of " << fresh.width() * fresh.height();
    // Two blank pictures would match as well; the red circles show that something was drawn.
    EXPECT_GT(countColour(fresh, QColor(255, 0, 0)), 100);
}
