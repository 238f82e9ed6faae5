// A pan-and-zoom view of a drawing with the drawing coordinates under the mouse.
#include "platform/ui/cad_view.h"

#include "platform/ui/cad_painter.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <thread>

namespace plat::ui {

namespace {

// The view can be moved this many times the drawing's size beyond its extents.
constexpr double kPanMargin = 3.0;
// The most pixels the scene may span: scroll positions are int.
constexpr double kMaxScenePixels = 1e9;
// Zooming out stops when the drawing is this few pixels wide.
constexpr double kMinDrawingPixels = 8.0;
// One wheel notch or one press of the plus or minus key scales by this factor; part of a notch
// applies the matching power, so two half notches zoom as far as a whole one.
constexpr double kWheelStep = 1.25;
// A margin around the extents when zooming to them, per side.
constexpr double kExtentsMargin = 0.03;
// A full redraw is shared among at most this many threads.
constexpr int kMaxRenderThreads = 4;
// A rectangle smaller than this many pixels is a click, not a zoom.
constexpr int kMinRectangle = 5;

// The size the view fits: the extents' larger side, or 100 units for a drawing without extents and
// 1 unit for one whose entities all lie on one point (a single point has no size to fit).
double fitSize(const std::optional<cad::Extents>& e) {
    if (!e)
        return 100.0;
    const double size = std::max(e->width(), e->height());
    const double magnitude =
        std::max({1.0, std::abs(e->xmin), std::abs(e->ymin), std::abs(e->xmax), std::abs(e->ymax)});
    // The threshold grows with the coordinates, because rounding noise does too: at 5,000,000 a
    // size up to 0.005 still counts as a point. The result is above zero, so callers may divide by
    // it.
    return size > 1e-9 * magnitude ? size : 1.0;
}

} // namespace

CadView::CadView(QWidget* parent) : QGraphicsView(parent), mPainter(std::make_unique<DrawingPainter>()) {
    setScene(new QGraphicsScene(this));
    // Hidden, the scroll bars still hold the position of the view: zoomBy() and panBy() move it by
    // setting their values.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // zoomBy() corrects the position itself after a change of scale; an anchor would shift the
    // view a second time.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::NoDrag);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events arrive only while a button is held and the coordinate read-out
    // would stand still.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    updateSceneRect();
}

CadView::~CadView() = default;

// The order matters: the extents come from the synced painter, the origin from the extents, the
// scene rectangle and scale limits from both, and zoomToExtents() clamps to those limits.
void CadView::setDrawing(std::shared_ptr<cad::Drawing> drawing) {
    mDrawing = std::move(drawing);
    mPainter->setDrawing(mDrawing);
    mPainter->sync();
    const std::optional<cad::Extents> e = mPainter->extents();
    // Extents from 500000 to 501000 give the origin 500500, so scene coordinates stay within 500
    // of zero.
    mOriginX = e ? (e->xmin + e->xmax) / 2 : 0.0;
    mOriginY = e ? (e->ymin + e->ymax) / 2 : 0.0;
    updateSceneRect();
    zoomToExtents();
    // The frame remembers its drawing by raw pointer and revision, which a new drawing at a reused
    // address could match; dropping the image rules that out.
    mFrame.image = QImage(); // drawn afresh
    viewport()->update();
    emit drawingChanged();
}

void CadView::refresh() {
    // The origin stays where setDrawing() put it even if the centre of the extents has moved;
    // updateSceneRect() allows for the difference.
    mPainter->sync();
    updateSceneRect();
    // A view that is still fitted is fitted again to the new extents.
    if (mFitted)
        zoomToExtents();
    mFrame.image = QImage(); // drawn afresh
    viewport()->update();
}

void CadView::updateSceneRect() {
    const std::optional<cad::Extents> e = mPainter->extents();
    const double size = fitSize(e);
    const double cx = e ? (e->xmin + e->xmax) / 2 - mOriginX : 0.0;
    const double cy = e ? mOriginY - (e->ymin + e->ymax) / 2 : 0.0;
    // For a drawing 1000 units across, half is 500 + 3000 = 3500, so the scene spans 7000 units
    // and the scale may reach 1e9 / 7000, about 142857 pixels per unit.
    const double half = size / 2 + kPanMargin * size;
    scene()->setSceneRect(cx - half, cy - half, 2 * half, 2 * half);
    mMaxScale = kMaxScenePixels / (2 * half);
    // std::clamp in setScale() requires a lower limit no greater than the upper one.
    mMinScale = std::min(kMinDrawingPixels / size, mMaxScale);
}

// Replaces the whole transform, so the scale is equal in both directions and doesn't accumulate;
// the position lives in the scroll bars.
void CadView::setScale(double pixelsPerUnit) {
    const double s = std::clamp(pixelsPerUnit, mMinScale, mMaxScale);
    setTransform(QTransform::fromScale(s, s));
}

double CadView::pixelsPerUnit() const {
    return transform().m11();
}

QPointF CadView::mapToDrawing(const QPointF& viewportPosition) const {
    const QPointF scenePoint = viewportTransform().inverted().map(viewportPosition);
    return {scenePoint.x() + mOriginX, mOriginY - scenePoint.y()};
}

QPointF CadView::mapFromDrawing(const QPointF& drawingPoint) const {
    // The origin is taken off in double precision first, so the transform works on small numbers.
    return viewportTransform().map(QPointF(drawingPoint.x() - mOriginX, mOriginY - drawingPoint.y()));
}

cad::Extents CadView::visibleArea() const {
    const QPointF a = mapToDrawing(QPointF(0, 0));
    const QPointF b = mapToDrawing(QPointF(viewport()->width(), viewport()->height()));
    // The top left corner of the viewport has the largest Y of the drawing, hence the sorting.
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

void CadView::zoomToExtents() {
    const std::optional<cad::Extents> e = mPainter->extents();
    if (!e) {
        // With no extents the fitted size is 100 units, so a viewport whose shorter side is 600
        // pixels gets 6 pixels per unit.
        setScale(std::min(viewport()->width(), viewport()->height()) / fitSize(e));
        centerOn(0.0, 0.0);
        mFitted = true;
        return;
    }
    cad::Extents area = *e;
    // This exceeds the real extents only when they count as a point. A single point then gets 0.03
    // + 0.5 = 0.53 units per side, while a drawing 1000 units wide gets 30.
    const double size = fitSize(e);
    // A drawing of one point is shown as a square of one unit around it.
    const double mx = size * kExtentsMargin + (std::max(area.width(), area.height()) < size ? size / 2 : 0.0);
    area.xmin -= mx;
    area.xmax += mx;
    area.ymin -= mx;
    area.ymax += mx;
    zoomToArea(area);
    // Set last, since zoomToArea() clears the flag.
    mFitted = true;
}

void CadView::zoomToArea(const cad::Extents& area) {
    const double vw = std::max(1, viewport()->width()), vh = std::max(1, viewport()->height());
    // An area without width or height would otherwise divide by zero.
    const double w = std::max(area.width(), 1e-9), h = std::max(area.height(), 1e-9);
    // The smaller ratio lets the whole area fit: 100 by 100 units in 800 by 600 pixels gives 6,
    // not 8. The scale comes before centerOn(), which scrolls under the current transform.
    setScale(std::min(vw / w, vh / h));
    centerOn((area.xmin + area.xmax) / 2 - mOriginX, mOriginY - (area.ymin + area.ymax) / 2);
    mFitted = false;
}

void CadView::zoomBy(double factor) {
    zoomBy(factor, viewport()->rect().center());
}

void CadView::zoomBy(double factor, const QPoint& viewportPosition) {
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    // Notes the drawing point under the position, scales, then scrolls by as far as that point has
    // strayed: if it was at x 100 and lands at 130, the bar advances by 30. Scroll values are
    // whole pixels, so it may end up to half a pixel off.
    const QPointF fixed = mapToDrawing(QPointF(viewportPosition));
    setScale(pixelsPerUnit() * factor);
    const QPointF now = mapFromDrawing(fixed);
    const QPointF shift = now - QPointF(viewportPosition);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + int(std::lround(shift.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(shift.y())));
    userMoved();
}

void CadView::panBy(const QPoint& pixels) {
    // A larger scroll value moves the content left, so a drag to the right has to lower it.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - pixels.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - pixels.y());
    userMoved();
}

void CadView::setBackgroundColor(const QColor& color) {
    mBackground = color;
    // The old colour is in the cached pixels, both as the ground and in the choice of white or
    // black for colour index 7.
    mFrame.image = QImage(); // drawn afresh
    viewport()->update();
}

void CadView::drawBackground(QPainter* painter, const QRectF& rect) {
    const QTransform t = painter->worldTransform();
    const double s = t.m11();
    painter->save();
    // The frame is already in device pixels, so it is drawn without the view's transform.
    painter->setWorldTransform(QTransform());
    if (!(s > 0)) {
        painter->fillRect(t.mapRect(rect), mBackground);
        painter->restore();
        return;
    }
    // Scene (x - originX, originY - y) lands on device (sx * s + dx, sy * s + dy).
    DrawingMapping m;
    m.scale = s;
    // Folds the scroll offset into the origin. With mOriginX 1000, an offset of 400 and scale 2
    // the origin becomes 800, and x 1000 lands on (1000 - 800) * 2 = 400 as before. Y adds the
    // offset because its axis is turned.
    m.originX = mOriginX - t.dx() / s;
    m.originY = mOriginY + t.dy() / s;
    // The frame covers the whole viewport whatever part is exposed, so a repaint without a move or
    // change merely copies the image.
    updateFrame(m);
    painter->drawImage(QPointF(0, 0), mFrame.image);
    painter->restore();
}

void CadView::renderInBands(QImage& image, const DrawingMapping& m) {
    image.fill(mBackground);
    // Must precede the threads: a paint() that found the index out of date would rebuild it while
    // others read it.
    mPainter->sync();
    // Bands of the view drawn side by side, each on its own rows of the image: a zoom of a large
    // map redraws everything.
    const int bands = std::clamp(QThread::idealThreadCount(), 1, kMaxRenderThreads);
    // Rounded up so that the bands cover every row: 1000 rows in 3 bands make 334, 334 and 332. In
    // a very low image the last bands may be left empty: 5 rows in 4 bands give 2 each, and the
    // fourth would start at row 6.
    const int rows = (image.height() + bands - 1) / bands;
    // bits() detaches a shared image, so it is called once, before the threads start.
    uchar* const bits = image.bits();
    const auto band = [&](int k) {
        const int top = k * rows, height = std::min(rows, image.height() - top);
        if (height <= 0)
            return;
        // Wraps the rows in place without copying, so the image must outlive the bands; the joins
        // below see to that.
        QImage rowsOfBand(bits + qsizetype(top) * image.bytesPerLine(), image.width(), height,
                          image.bytesPerLine(), image.format());
        QPainter on(&rowsOfBand);
        DrawingMapping shifted = m;
        // Moves the band's first row to device y 0: with top at 250, row 260 of the view becomes
        // row 10 of the band.
        shifted.originY -= top / m.scale;
        mPainter->paint(on, shifted, QRectF(0, 0, image.width(), height), mBackground);
    };
    std::vector<std::thread> helpers;
    for (int k = 1; k < bands; ++k)
        helpers.emplace_back(band, k);
    // The calling thread draws the first band itself, then waits for the helpers, which use its
    // local variables.
    band(0);
    for (std::thread& t : helpers)
        t.join();
}

void CadView::updateFrame(const DrawingMapping& m) {
    const QSize size = viewport()->size();
    const quint64 revision = mDrawing ? mDrawing->revision() : 0;
    Frame& f = mFrame;
    // Leaves out the origin on purpose: if all this matches, the frame can differ from the request
    // by a shift at most.
    const bool same = !f.image.isNull() && f.image.size() == size && f.drawing == mDrawing.get() &&
                      f.revision == revision && f.background == mBackground && f.mapping.scale == m.scale;
    // The shift since the frame was drawn, in pixels; a pan moves by whole pixels.
    const double dx = (f.mapping.originX - m.originX) * m.scale,
                 dy = (m.originY - f.mapping.originY) * m.scale;
    const int shiftX = int(std::lround(dx)), shiftY = int(std::lround(dy));
    // A tiny rounding remainder fails this exact test and takes the pan branch below, which then
    // copies the image and draws no strips.
    if (same && dx == shiftX && dy == shiftY && shiftX == 0 && shiftY == 0)
        return;
    const auto render = [&](QPainter& on, const QRect& area) {
        on.fillRect(area, mBackground);
        mPainter->paint(on, m, area, mBackground);
    };
    QImage next(size, QImage::Format_RGB32);
    QPainter on(&next);
    // At scale 2, an origin going from 100 to 90 gives a shift of 20: the old image moves right
    // and columns 0 to 19 are drawn. A shift as large as the view leaves nothing to reuse.
    if (same && std::abs(dx - shiftX) < 1e-6 && std::abs(dy - shiftY) < 1e-6 &&
        std::abs(shiftX) < size.width() && std::abs(shiftY) < size.height()) {
        // A pan: what was drawn moves along, and only the strips it uncovers are drawn.
        on.drawImage(QPoint(shiftX, shiftY), f.image);
        const int w = size.width(), h = size.height();
        if (shiftX > 0)
            render(on, QRect(0, 0, shiftX, h));
        else if (shiftX < 0)
            render(on, QRect(w + shiftX, 0, -shiftX, h));
        if (shiftY > 0)
            render(on, QRect(0, 0, w, shiftY));
        else if (shiftY < 0)
            render(on, QRect(0, h + shiftY, w, -shiftY));
    } else {
        // No painter stays open on the image while the bands write into its memory; it is reopened
        // so that the end() below suits both branches.
        on.end();
        renderInBands(next, m);
        on.begin(&next);
    }
    on.end();
    f.image = std::move(next);
    f.mapping = m;
    f.drawing = mDrawing.get();
    f.revision = revision;
    f.background = mBackground;
}

void CadView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for a usual notch. Finer devices send less: 30 is a quarter notch and zooms
    // by about 1.057.
    const double notches = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll must not reach zoomBy(), which would end the fitting.
    if (notches != 0.0)
        zoomBy(std::pow(kWheelStep, notches), event->position().toPoint());
    event->accept();
}

void CadView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && mRectZooming) {
        mGesture = Gesture::Rectangle;
        mGestureStart = at;
        if (!mRubberBand)
            mRubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
        mRubberBand->setGeometry(QRect(at, QSize()));
        mRubberBand->show();
    } else if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
        mGesture = Gesture::Pan;
        mLastPan = at;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void CadView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (mGesture == Gesture::Rectangle && mRubberBand) {
        mRubberBand->setGeometry(QRect(mGestureStart, at).normalized());
    } else if (mGesture == Gesture::Pan) {
        panBy(at - mLastPan);
        // Each move pans by the step since the last one, not since the press.
        mLastPan = at;
    }
    // Taken after the pan, so the reported coordinates match the new position.
    const QPointF p = mapToDrawing(event->position());
    emit cursorMoved(p.x(), p.y(), 0.0);
    event->accept();
}

void CadView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (mGesture == Gesture::Rectangle) {
        if (mRubberBand)
            mRubberBand->hide();
        const QRect r = QRect(mGestureStart, at).normalized();
        // QRect counts both corner pixels: a drag from x 10 to 14 is 5 wide and passes.
        if (r.width() >= kMinRectangle && r.height() >= kMinRectangle) {
            const QPointF a = mapToDrawing(QPointF(r.topLeft())), b = mapToDrawing(QPointF(r.bottomRight()));
            zoomToArea({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                        std::max(a.y(), b.y())});
        }
    } else if (mGesture == Gesture::Pan) {
        viewport()->unsetCursor();
    }
    mGesture = Gesture::None;
    event->accept();
}

// The second press of a double click arrives here instead of in mousePressEvent(), so it starts no
// gesture.
void CadView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton)
        zoomToExtents();
    event->accept();
}

void CadView::keyPressEvent(QKeyEvent* event) {
    const int stepX = std::max(1, viewport()->width() / 8), stepY = std::max(1, viewport()->height() / 8);
    switch (event->key()) {
    case Qt::Key_Home:
        zoomToExtents();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(kWheelStep);
        break;
    case Qt::Key_Minus:
        zoomBy(1.0 / kWheelStep);
        break;
    case Qt::Key_Left:
        // The drawing moves opposite to the arrow, which brings what lies on that side into view.
        panBy(QPoint(stepX, 0));
        break;
    case Qt::Key_Right:
        panBy(QPoint(-stepX, 0));
        break;
    case Qt::Key_Up:
        panBy(QPoint(0, stepY));
        break;
    case Qt::Key_Down:
        panBy(QPoint(0, -stepY));
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CadView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    // The flag stays set after the fit, so later resizes fit again until the user zooms or pans.
    if (mFitted && mAutoFocus)
        zoomToExtents();
}

} // namespace plat::ui
