// A pan-and-zoom view of a drawing with the drawing coordinates under the mouse.
#pragma once

#include "platform/cad/drawing.h"

#include "platform/ui/cad_painter.h"

#include <QGraphicsView>
#include <QImage>
#include <QPoint>
#include <QPointF>

#include <memory>

class QRubberBand;

namespace plat::ui {

/// Shows a drawing in plan, north up, and lets the user move around it:
/// - the mouse wheel zooms about the point under the cursor;
/// - dragging with the left button draws a rectangle and zooms to it (rectangle zooming; off with
///   setRectZooming(false));
/// - dragging with the middle or the right button pans;
/// - a double click of the middle button, or the Home key, zooms to the drawing's extents; "+" and
///   "-" zoom, the arrow keys pan.
/// A new drawing is shown whole; while the user has not zoomed or panned since, the view keeps it
/// fitted when it is resized (auto focus). cursorMoved() reports the drawing coordinates under the
/// mouse for a read-out.
///
/// The view shares the drawing with its owner, who may change it (show or hide layers, add or move
/// entities) and then calls refresh(). Entities of hidden or frozen layers are not drawn. Drawing
/// coordinates may be large (state-plane or mine-grid values): the view works relative to the
/// drawing's centre, so they keep their precision.
/// \note GUI thread only.
class CadView : public QGraphicsView {
    Q_OBJECT
public:
    explicit CadView(QWidget* parent = nullptr);
    ~CadView() override;

    /// Shows `drawing` (null shows nothing), zoomed to its extents, and emits drawingChanged().
    void setDrawing(std::shared_ptr<cad::Drawing> drawing);
    const std::shared_ptr<cad::Drawing>& drawing() const { return mDrawing; }
    /// Shows nothing any more (as setDrawing(nullptr)).
    void clearDrawing() { setDrawing(nullptr); }
    /// Draws the drawing again after its owner changed it; the zoom and position stay.
    void refresh();

    /// Zooms so that the extents of the shown layers fill the view, with a small margin.
    void zoomToExtents();
    /// Zooms so that `area` (drawing units) fills the view.
    void zoomToArea(const cad::Extents& area);
    /// Zooms by `factor` (above 1 magnifies) keeping the drawing point under `viewportPosition`
    /// where it is; the default keeps the centre.
    void zoomBy(double factor);
    void zoomBy(double factor, const QPoint& viewportPosition);
    /// Moves the drawing by `pixels` across the view.
    void panBy(const QPoint& pixels);

    /// Pixels per drawing unit.
    double pixelsPerUnit() const;
    /// The drawing coordinates (X east, Y north) of a point of the viewport.
    QPointF mapToDrawing(const QPointF& viewportPosition) const;
    /// The viewport position of a drawing point.
    QPointF mapFromDrawing(const QPointF& drawingPoint) const;
    /// The part of the drawing the viewport shows.
    cad::Extents visibleArea() const;

    void setRectZooming(bool on) { mRectZooming = on; }
    bool rectZooming() const { return mRectZooming; }
    /// Whether the view keeps the drawing fitted on resize until the user zooms or pans.
    void setAutoFocus(bool on) { mAutoFocus = on; }
    bool autoFocus() const { return mAutoFocus; }
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return mBackground; }

signals:
    /// The drawing coordinates under the mouse as it moves over the view; z is 0 in this plan view.
    void cursorMoved(double x, double y, double z);
    /// Another drawing (or none) is shown.
    void drawingChanged();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateSceneRect();
    // Brings the frame up to the mapping: drawn again after a zoom or a change, moved and
    // completed after a pan.
    void updateFrame(const DrawingMapping& mapping);
    // Draws the whole view into `image`, a band of rows per thread.
    void renderInBands(QImage& image, const DrawingMapping& mapping);
    void setScale(double pixelsPerUnit);
    void userMoved() { mFitted = false; }

    std::shared_ptr<cad::Drawing> mDrawing;
    std::unique_ptr<DrawingPainter> mPainter;
    // The viewport as last drawn, with what it was drawn from.
    struct Frame {
        QImage image;
        DrawingMapping mapping;
        const cad::Drawing* drawing = nullptr;
        quint64 revision = 0;
        QColor background;
    } mFrame;
    // Scene coordinates are drawing coordinates less this origin, with Y turned downwards.
    double mOriginX = 0.0;
    double mOriginY = 0.0;
    double mMinScale = 1e-12;
    double mMaxScale = 1e12;
    QColor mBackground = Qt::white;
    bool mRectZooming = true;
    bool mAutoFocus = true;
    bool mFitted = false;
    // Mouse gestures.
    enum class Gesture { None, Rectangle, Pan } mGesture = Gesture::None;
    QPoint mGestureStart;
    QPoint mLastPan;
    QRubberBand* mRubberBand = nullptr;
};

} // namespace plat::ui
